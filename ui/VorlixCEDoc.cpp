// VorlixCEDoc.cpp: starting the interpreter thread, and its normal and fatal ends.
#include "ui/VorlixCEDoc.h"

#include <cstdio>
#include <thread>

#include "core/interpreter.h"
#include "host/host_view.h"
#include "host/user_options.h"
#include "platform/platform.h"

// The path without its last component; a path without a separator stays whole.
static std::string folder_of_story(const std::string& path) {
    size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(0, separator);
}

bool CVorlixCEDoc::OnOpenDocument(const std::string& path) {
    if (user_options.story_running) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    user_options.current_dir = folder_of_story(path);
    user_options.story_path = path;
    // The thread tells the backend when it ends; nothing waits for it here.
    std::thread(interpreter_thread_main).detach();
    return true;
}

void interpreter_thread_main() {
    int exit_code;
    try {
        exit_code = interpreter_main();
    } catch (const InterpreterThreadEnd& end) {
        exit_code = end.exit_code;
    }
    platform::backend().InterpreterEnded(exit_code);
}
