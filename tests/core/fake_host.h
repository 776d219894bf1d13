// fake_host.h: a host for the core tests: a small character grid, scripted input and
// scripted file dialogs. Everything it sees is public, so tests can inspect it.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct FatalError {
    std::string message;
};

// Thrown by the input operations when the script has no more input: it ends a test run.
struct InputExhausted {};

struct FakeInput {
    bool is_line;
    std::string text;  // the typed text of a line
    int key;           // the key that ends a line, or the key itself
};

struct FakeHost {
    int rows = 25;
    int columns = 80;
    std::vector<std::string> grid;           // rows × columns cells
    std::vector<std::vector<int>> styles;    // the style each cell was written with
    int cursor_row = 1;                      // 1-based
    int cursor_column = 1;
    int style = 0;
    int foreground = 0;
    int background = 0;
    bool cursor_visible = true;
    std::string output;                      // every character displayed, in order
    std::vector<std::string> scrolled_off;   // rows scrolled out of an area, without trailing blanks
    std::deque<FakeInput> input;
    std::vector<int> line_maximums;          // the max of every host_read_line
    std::vector<int> read_timeouts;          // the timeout of every read
    std::deque<std::optional<std::string>> file_answers;  // nullopt: cancel; "": the default
    std::vector<std::string> offered_names;  // default names shown by file dialogs
    std::vector<int> dialog_modes;
    std::vector<std::string> fatal_messages;
    int more_prompts = 0;
    bool has_more_prompts = true;  // host_has_more_prompts
    int beeps = 0;
    int yields = 0;
    int stop_at_yield = 0;  // host_yield requests a stop at this call (0: never)
    unsigned random_seed = 4242;
    // Called as each read begins to wait, with the line as it stands (where the host keeps
    // the story's position).
    std::function<void(const char* line)> at_wait;

    void reset(int rows = 25, int columns = 80);
    void type_line(const std::string& text, int key = 13) { input.push_back({true, text, key}); }
    void press(int key) { input.push_back({false, "", key}); }
    // The text of a screen row (1-based) without trailing blanks.
    std::string row(int row) const;
    std::string screen() const;  // all rows joined by newlines, trailing blank rows removed
};

extern FakeHost fake;
