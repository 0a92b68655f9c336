#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace tavrel::voice {

// A speech synthesizer as the voice thread uses it. speak returns at once: the text is
// queued behind what is still being spoken, so the thread is free for the next one.
class Speaker {
public:
    virtual ~Speaker() = default;
    virtual void speak(const QString& text) = 0;
};

// Makes the speaker on the voice thread, which alone uses it.
using SpeakerFactory = std::function<std::unique_ptr<Speaker>()>;

} // namespace tavrel::voice
