// sync_web.cpp: threads and the automatic-reset event on the page, which has one thread and
// no shared memory. A started thread runs when the loop next comes round at its top; a wait
// on the event runs the loop's turns until the event is set or the time is up, so that the
// browser draws and takes input meanwhile.
#include <emscripten.h>
#include <pthread.h>

#include <cerrno>
#include <deque>
#include <set>

#include "platform/sync.h"
#include "platform/web/event_loop.h"

namespace platform {

namespace {

std::function<void(int)> loop_turn;
std::deque<std::function<void()>> started_threads;

}  // namespace

void web::set_loop_turn(std::function<void(int timeout_ms)> turn) { loop_turn = std::move(turn); }

void web::run_loop_turn(int timeout_ms) {
    if (loop_turn) loop_turn(timeout_ms);
}

std::function<void()> web::take_started_thread() {
    if (started_threads.empty()) return {};
    std::function<void()> thread = std::move(started_threads.front());
    started_threads.pop_front();
    return thread;
}

void AutoResetEvent::Set() { m_set = true; }

bool AutoResetEvent::Wait(int timeout_ms) {
    double deadline = emscripten_get_now() + timeout_ms;
    while (!m_set) {
        int left = timeout_ms < 0 ? -1 : int(deadline - emscripten_get_now() + 0.999);
        if (timeout_ms >= 0 && left <= 0) return false;
        web::run_loop_turn(left);
    }
    m_set = false;
    return true;
}

}  // namespace platform

// std::thread's start: the page has no second thread, so the thread's function is kept for the
// loop to run (the emscripten library's own version only fails). A join finds it ended, or
// would wait for ever.
namespace {

std::set<pthread_t> ended_threads;

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t*, void* (*start)(void*), void* argument) {
    static pthread_t last = 1;
    pthread_t id = *thread = ++last;
    platform::started_threads.push_back([id, start, argument] {
        start(argument);
        ended_threads.insert(id);
    });
    return 0;
}

extern "C" int pthread_join(pthread_t thread, void** result) {
    if (!ended_threads.erase(thread)) return EDEADLK;
    if (result) *result = nullptr;
    return 0;
}
