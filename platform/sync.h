// sync.h: the synchronisation objects of the platform: an automatic-reset event and a
// critical section.
#pragma once

#include <condition_variable>
#include <mutex>

namespace platform {

constexpr int infinite = -1;

// Set wakes one waiter (or the next one to wait) and resets itself when a wait returns.
class AutoResetEvent {
public:
    void Set();
    // Waits at most timeout_ms (infinite: no limit); false when the time ran out.
    bool Wait(int timeout_ms);

private:
    std::mutex m_mutex;
    std::condition_variable m_signal;
    bool m_set = false;
};

// Usable with std::lock_guard.
class CriticalSection {
public:
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};

}  // namespace platform
