// sync.cpp: the automatic-reset event.
#include "platform/sync.h"

#include <chrono>

namespace platform {

// A flag under a mutex keeps a signal sent before anyone waits; repeated sets merge into one.
void AutoResetEvent::Set() {
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    m_signal.notify_one();
}

bool AutoResetEvent::Wait(int timeout_ms) {
    std::unique_lock lock(m_mutex);
    if (timeout_ms < 0) {
        m_signal.wait(lock, [this] { return m_set; });
    } else if (!m_signal.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                  [this] { return m_set; })) {
        return false;
    }
    // Cleared while the lock is still held, so one Set releases only one waiter.
    m_set = false;
    return true;
}

}  // namespace platform
