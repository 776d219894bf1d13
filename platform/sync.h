// sync.h: the synchronisation objects of the platform: an automatic-reset event and a
// critical section.
#pragma once

#include <chrono>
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

// The moment at which a wait ends, or none: a read's time limit that keys and wake-ups do not
// extend.
class Deadline {
public:
    // timeout_ms infinite (or negative): no deadline.
    static Deadline After(int timeout_ms);
    // The milliseconds left, rounded up (0 once passed); infinite without a deadline.
    int RemainingMs() const;
    bool Passed() const;

private:
    std::chrono::steady_clock::time_point m_end;
    bool m_none = true;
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
