// VorlixCEDoc.h: the document. It holds no data; opening a story file starts the interpreter
// thread on it.
#pragma once

#include <string>

class CVorlixCEDoc {
public:
    // False when a story runs already or the file cannot be opened.
    bool OnOpenDocument(const std::string& path);
    void OnNewDocument() {}
};

// The interpreter thread's entry: runs the story and tells the backend how it ended.
void interpreter_thread_main();
