#include "VoiceThread.h"

namespace tavrel::voice {
namespace {

// How long one wait for a text lasts before the loop looks at its stop again; a stop wakes
// the wait at once, so this only bounds it.
constexpr std::chrono::milliseconds kWait{500};

} // namespace

VoiceThread::VoiceThread(PendingVoiceText& pending, SpeakerFactory makeSpeaker)
    : m_pending(pending), m_makeSpeaker(std::move(makeSpeaker)) {}

void VoiceThread::start() {
    if (!running())
        m_thread = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
}

void VoiceThread::stop() {
    if (!running())
        return;
    m_thread.request_stop();
    m_thread.join();
}

void VoiceThread::run(std::stop_token stop) {
    std::unique_ptr<Speaker> speaker = m_makeSpeaker ? m_makeSpeaker() : nullptr;
    while (!stop.stop_requested()) {
        const QString text = m_pending.waitTake(stop, kWait);
        if (!text.isEmpty() && speaker && !stop.stop_requested())
            speaker->speak(text);
    }
}

} // namespace tavrel::voice
