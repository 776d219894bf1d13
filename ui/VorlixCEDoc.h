// VorlixCEDoc.h: the document. It holds no data; opening a story file starts the interpreter
// thread on it, and the thread's end is sent to the frame.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "platform/platform.h"

class CVorlixCEDoc {
public:
    CVorlixCEDoc() = default;
    CVorlixCEDoc(const CVorlixCEDoc&) = delete;
    CVorlixCEDoc& operator=(const CVorlixCEDoc&) = delete;
    // Joins a thread that has ended its story; one still running is left to the process's end.
    ~CVorlixCEDoc();

    // The target that the thread's end is sent to (UM_STORY_ENDED), on the user-interface
    // thread, before the backend hears of it.
    void TellEndTo(platform::MessageTarget* target) { m_endTarget = target; }

    // False when a story runs already or the file cannot be opened.
    bool OnOpenDocument(const std::string& path);
    void OnNewDocument() {}
    // From the start of the interpreter thread until it has ended its story and the frame
    // has heard of it.
    bool ThreadRunning() const { return m_threadRunning; }
    // Waits for the end of a thread whose story has ended: after that nothing of it touches
    // the view, the host layer or the backend.
    void JoinEndedThread();

private:
    void RunInterpreter();

    platform::MessageTarget* m_endTarget = nullptr;
    std::atomic<bool> m_threadRunning{false};
    std::thread m_thread;
};
