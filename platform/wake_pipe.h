// wake_pipe.h: a pipe that wakes a user-interface loop waiting in poll: another thread, a sent
// message or a signal handler writes a byte, the loop drains them.
#pragma once

namespace platform {

class WakePipe {
public:
    // Both ends non-blocking and closed on exec; not open when no pipe could be made.
    WakePipe();
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    bool IsOpen() const { return m_read >= 0; }
    int ReadEnd() const { return m_read; }
    int WriteEnd() const { return m_write; }
    // Safe in a signal handler; a full pipe means the loop is awake already.
    void Wake() const;
    // Reads every byte written so far.
    void Drain() const;

private:
    int m_read = -1, m_write = -1;
};

}  // namespace platform
