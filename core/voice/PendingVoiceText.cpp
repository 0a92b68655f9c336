/*
 * A one-text slot guarded by a single mutex. put overwrites the slot and wakes any waiter, and
 * both takes empty it by exchange, so each stored text is handed out at most once.
 */
#include "PendingVoiceText.h"

namespace tavrel::voice {

void PendingVoiceText::put(const QString& text) {
    {
        const std::lock_guard lock(m_mutex);
        m_text = text;
    }
    m_written.notify_all();
}

QString PendingVoiceText::take() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_text, QString());
}

QString PendingVoiceText::waitTake(std::stop_token stop, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // Whatever woke the wait (a text, a stop or the timeout), the slot's current contents are
    // taken, which may be nothing.
    m_written.wait_for(lock, stop, timeout, [this] { return !m_text.isEmpty(); });
    return std::exchange(m_text, QString());
}

} // namespace tavrel::voice
