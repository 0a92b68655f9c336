#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace tavrel::voice {

// `PendingVoiceText`: the one text waiting to be spoken. The window writes it, the voice
// thread takes it; a text written before the last one was taken replaces it, so a burst of
// records speaks only its latest person instead of falling ever further behind.
//
// Writing and taking exclude each other, so a text is never taken half written.
class PendingVoiceText {
public:
    // Replaces a text not yet taken. An empty text empties the slot.
    void put(const QString& text);
    // The text, leaving the slot empty; empty when none waits.
    QString take();
    // As take, but waits up to `timeout` for a text to arrive; returns early (empty) once
    // `stop` is requested.
    QString waitTake(std::stop_token stop, std::chrono::milliseconds timeout);
    void clear() { put(QString()); }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_written;
    QString m_text;
};

} // namespace tavrel::voice
