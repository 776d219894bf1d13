// VorlixCEDoc.h: the document. It holds no data; opening a story file starts the interpreter
// thread on it, and the thread's end is sent to the frame.
#pragma once

#include <atomic>
#include <string>

#include "platform/platform.h"

class CVorlixCEDoc {
public:
    // The target that the thread's end is sent to (UM_STORY_ENDED), on the user-interface
    // thread, before the backend hears of it.
    void TellEndTo(platform::MessageTarget* target) { m_endTarget = target; }

    // False when a story runs already or the file cannot be opened.
    bool OnOpenDocument(const std::string& path);
    void OnNewDocument() {}
    // From the start of the interpreter thread until it has ended its story.
    bool ThreadRunning() const { return m_threadRunning; }

private:
    void RunInterpreter();

    platform::MessageTarget* m_endTarget = nullptr;
    std::atomic<bool> m_threadRunning{false};
};
