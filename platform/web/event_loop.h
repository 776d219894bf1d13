// event_loop.h: the page's one thread. The interpreter's "thread" runs on it too, started by
// the loop and waiting by running the loop's turns; so does every modal dialog.
#pragma once

#include <functional>

namespace platform::web {

// One turn of the loop: the screen brought to the page, a wait of at most timeout_ms
// (negative: until the page has something), then the page's events and the timers.
// The backend sets it; nothing runs the turns before then.
void set_loop_turn(std::function<void(int timeout_ms)> turn);
void run_loop_turn(int timeout_ms);

// A thread that was started and has not run yet, taken from the list; empty when none.
std::function<void()> take_started_thread();

}  // namespace platform::web
