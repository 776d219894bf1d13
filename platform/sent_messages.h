// sent_messages.h: messages sent to the user-interface thread. The sender waits until the
// handler has run there; on the user-interface thread itself a message runs at once.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class SentMessages {
public:
    // The constructing thread is the user-interface thread.
    SentMessages() : m_uiThread(std::this_thread::get_id()) {}

    void Send(const std::function<void()>& handler);
    // User-interface thread: runs every message queued so far.
    void RunQueued();
    // Runs change under the queue's lock and wakes the user-interface thread.
    void Update(const std::function<void()>& change);
    // User-interface thread: waits at most timeout_ms (negative: no limit) until a message is
    // queued or ready() holds; ready() runs under the queue's lock.
    void Wait(const std::function<bool()>& ready, int timeout_ms);
    // Called, on the sending thread, after each message is queued: for a user-interface loop
    // that waits on something else than Wait (a terminal's input, say). Set it before other
    // threads send.
    void SetWaker(std::function<void()> waker) { m_waker = std::move(waker); }

private:
    std::thread::id m_uiThread;
    std::function<void()> m_waker;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    struct Message {
        const std::function<void()>* handler;
        bool handled;
    };
    std::deque<Message*> m_queue;
};

}  // namespace platform
