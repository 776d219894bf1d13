// sync.cpp: the automatic-reset event and deadlines.
#include "platform/sync.h"

#include <chrono>

namespace platform {

// An event built from a flag under a mutex, and a deadline on the steady clock whose remaining
// milliseconds use the same negative-for-no-limit value that Wait takes.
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
    // Cleared under the lock that saw it set, so one Set lets one wait through; two Sets before a
    // wait count as one.
    m_set = false;
    return true;
}

Deadline Deadline::After(int timeout_ms) {
    Deadline deadline;
    if (timeout_ms < 0) return deadline;
    deadline.m_none = false;
    deadline.m_end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    return deadline;
}

int Deadline::RemainingMs() const {
    if (m_none) return infinite;
    auto left = m_end - std::chrono::steady_clock::now();
    if (left <= left.zero()) return 0;
    // Rounding up turns 0.3 ms left into 1, since 0 would read as passed.
    return int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

bool Deadline::Passed() const { return !m_none && std::chrono::steady_clock::now() >= m_end; }

}  // namespace platform
