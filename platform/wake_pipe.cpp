// wake_pipe.cpp: the pipe that wakes a user-interface loop.
#include "platform/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/exit_signals.h"

namespace platform {

// One pipe2 call fills both ends or leaves both at -1, so testing the read end is enough for the
// destructor.
WakePipe::WakePipe() {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;
    m_read = ends[0];
    m_write = ends[1];
}

WakePipe::~WakePipe() {
    if (m_read < 0) return;
    close(m_read);
    close(m_write);
}

void WakePipe::Wake() const { write_wake_byte(m_write); }

void WakePipe::Drain() const {
    char bytes[64];
    // Being non-blocking, an empty pipe makes read return -1, which ends the loop instead of
    // waiting.
    while (m_read >= 0 && read(m_read, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace platform
