// exit_signals.cpp: the handlers of the exit signals; they only keep a number, write a byte
// and arm an alarm, all safe in a signal handler.
#include "platform/exit_signals.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace platform {

namespace {

// Turns exit signals into a stored number and a wake-up byte, which the user-interface loop acts
// on later. Installing saves the earlier actions by index in this array's order, and releasing
// puts them back.
constexpr int exit_signals[] = {SIGINT, SIGHUP, SIGTERM};
struct sigaction previous_actions[3];
bool caught = false;

std::atomic<int> first_signal{0};
volatile std::sig_atomic_t wake_descriptor = -1;
volatile std::sig_atomic_t grace = 0;

extern "C" void on_exit_signal(int signal) {
    int none = 0;
    // Only a stored 0 is replaced: SIGINT (2) followed by SIGTERM (15) keeps 2, giving status 130,
    // and the alarm is not armed again.
    if (first_signal.compare_exchange_strong(none, signal) && grace > 0) alarm(unsigned(grace));
    write_wake_byte(wake_descriptor);
}

extern "C" void on_grace_alarm(int) { _exit(128 + first_signal.load()); }

}  // namespace

void catch_exit_signals(int descriptor, unsigned grace_seconds) {
    // Releasing first keeps a second call from saving our own handler as the previous action.
    release_exit_signals();
    first_signal = 0;
    wake_descriptor = descriptor;
    grace = std::sig_atomic_t(grace_seconds);
    struct sigaction action = {};
    action.sa_handler = on_exit_signal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(exit_signals[i], &action, &previous_actions[i]);
    if (grace_seconds > 0) {
        action.sa_handler = on_grace_alarm;
        sigaction(SIGALRM, &action, nullptr);
    }
    caught = true;
}

void release_exit_signals() {
    if (!caught) return;
    caught = false;
    for (int i = 0; i < 3; ++i) sigaction(exit_signals[i], &previous_actions[i], nullptr);
    wake_descriptor = -1;
}

int exit_signal() { return first_signal.load(); }

void add_exit_signals(sigset_t& set) {
    for (int signal : exit_signals) sigaddset(&set, signal);
}

void write_wake_byte(int descriptor) {
    if (descriptor < 0) return;
    // A handler can interrupt code that is about to read errno, so write must not leave its own
    // value there.
    int saved = errno;
    char byte = 0;
    ssize_t ignored = write(descriptor, &byte, 1);
    (void)ignored;
    errno = saved;
}

}  // namespace platform
