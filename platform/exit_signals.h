// exit_signals.h: the interrupt, hang-up and termination signals, which end the program in
// every front end the same way: the handler keeps the first one's number and wakes the
// user-interface loop through a pipe; the loop gives the frame the exit command, which ends
// the story (a computing one too) with its files closed, and the program ends with status
// 128 + that number.
#pragma once

#include <signal.h>

namespace platform {

// Installs the handlers, without SA_RESTART, so that a blocking read in progress returns, and
// forgets a signal kept before. Each signal writes a byte to wake_descriptor; later ones
// change nothing else. With grace_seconds, the first one also arms an alarm that ends the
// program that much later with the same status, whatever it is doing: for a backend that has
// nothing to put back (a terminal has).
void catch_exit_signals(int wake_descriptor, unsigned grace_seconds = 0);
// Puts back the actions from before catch_exit_signals; an alarm armed already still ends the
// program.
void release_exit_signals();
// The first exit signal's number since catch_exit_signals, or 0.
int exit_signal();
// Adds the exit signals to the set: for a thread that leaves them to the others.
void add_exit_signals(sigset_t& set);
// A byte in the pipe wakes the loop; when the pipe is full, the loop is awake already. Safe
// in a signal handler.
void write_wake_byte(int descriptor);

}  // namespace platform
