// sent_messages.cpp: the queue of sent messages.
#include "platform/sent_messages.h"

#include <chrono>

namespace platform {

void SentMessages::Send(const std::function<void()>& handler) {
    if (std::this_thread::get_id() == m_uiThread) {
        handler();
        return;
    }
    // Each message has its own mark: a handler that runs a loop of its own (a modal dialog)
    // may run later messages before it returns.
    Message message{&handler, false};
    std::unique_lock lock(m_mutex);
    m_queue.push_back(&message);
    m_changed.notify_all();
    if (m_waker) {
        lock.unlock();
        m_waker();
        lock.lock();
    }
    m_changed.wait(lock, [&] { return message.handled; });
}

void SentMessages::RunQueued() {
    std::unique_lock lock(m_mutex);
    while (!m_queue.empty()) {
        Message* message = m_queue.front();
        m_queue.pop_front();
        lock.unlock();
        (*message->handler)();
        lock.lock();
        message->handled = true;
        m_changed.notify_all();
    }
}

void SentMessages::Update(const std::function<void()>& change) {
    std::lock_guard lock(m_mutex);
    change();
    m_changed.notify_all();
}

void SentMessages::Wait(const std::function<bool()>& ready, int timeout_ms) {
    std::unique_lock lock(m_mutex);
    auto woken = [&] { return !m_queue.empty() || ready(); };
    if (timeout_ms < 0) m_changed.wait(lock, woken);
    else m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), woken);
}

}  // namespace platform
