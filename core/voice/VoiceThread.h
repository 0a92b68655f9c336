#pragma once

#include "PendingVoiceText.h"
#include "Speaker.h"

#include <thread>

namespace tavrel::voice {

// `TVoiceThread`: speaks what is written into the pending text, from start until stop. The
// speaker is made and released on the thread. A stopped thread speaks nothing more; start
// after stop runs a fresh one. Owned and switched by the window's thread.
class VoiceThread {
public:
    VoiceThread(PendingVoiceText& pending, SpeakerFactory makeSpeaker);
    ~VoiceThread() { stop(); }
    VoiceThread(const VoiceThread&) = delete;
    VoiceThread& operator=(const VoiceThread&) = delete;

    // Nothing when one already runs.
    void start();
    // Waits for the thread to end: at most one text being handed to the speaker delays it.
    void stop();
    bool running() const { return m_thread.joinable(); }

private:
    void run(std::stop_token stop);

    PendingVoiceText& m_pending;
    SpeakerFactory m_makeSpeaker;
    std::jthread m_thread;
};

} // namespace tavrel::voice
