// VorlixCEDoc.cpp: starting the interpreter thread, and its normal and fatal ends.
#include "ui/VorlixCEDoc.h"

#include <cstdio>
#include <thread>

#include "core/files.h"
#include "core/interpreter.h"
#include "core/machine.h"
#include "host/host_view.h"
#include "host/user_options.h"
#include "platform/files.h"
#include "ui/MainFrm.h"

// The absolute folder of a story, so that the file dialogs open there whatever the path's form.
static std::string folder_of_story(const std::string& path) {
    return platform::parent_folder(platform::absolute_path(path));
}

bool CVorlixCEDoc::OnOpenDocument(const std::string& path) {
    // The thread sets story_running only once it runs: until then its own flag refuses.
    if (user_options.story_running || m_threadRunning) return false;
    std::FILE* file = open_regular_file(path);
    if (!file) return false;
    std::fclose(file);
    user_options.current_dir = folder_of_story(path);
    // Kept as given: the default names of the story's files, which the story shows, come from it.
    user_options.story_path = path;
    JoinEndedThread();
    m_threadRunning = true;
    stop_requested = false;
    m_thread = std::thread([this] { RunInterpreter(); });
    return true;
}

void CVorlixCEDoc::JoinEndedThread() {
    if (m_thread.joinable() && !m_threadRunning) m_thread.join();
}

CVorlixCEDoc::~CVorlixCEDoc() {
    JoinEndedThread();
    if (m_thread.joinable()) m_thread.detach();
}

void CVorlixCEDoc::RunInterpreter() {
    int exit_code;
    try {
        exit_code = interpreter_main();
    } catch (const InterpreterThreadEnd& end) {
        exit_code = end.exit_code;
    }
    // The frame hears of the end first: a join from the user-interface thread then never
    // waits for a message that only that thread could handle.
    if (m_endTarget) platform::SendMessage(*m_endTarget, UM_STORY_ENDED, exit_code);
    m_threadRunning = false;
    platform::backend().InterpreterEnded(exit_code);
}
