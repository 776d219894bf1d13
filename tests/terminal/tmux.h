// tmux.h: a program run in a terminal of its own, under a tmux server of its own: keys typed,
// mouse clicks sent as xterm reports, the screen read back.
#pragma once

#include <string>

class Tmux {
public:
    // Runs the shell command in a detached window of columns x rows.
    Tmux(int columns, int rows, const std::string& command);
    ~Tmux();
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // Keys by tmux's names ("Enter", "C-q", "M-f", "F10", "Up"), each a separate argument.
    void Keys(const std::string& keys);
    // Text typed as it stands.
    void Type(const std::string& text);
    // Text pasted as the terminal pastes it: bracketed, where the program asked for that.
    void Paste(const std::string& text);
    // A click of the left button on a cell (0-based column and row).
    void Click(int column, int row);
    void Resize(int columns, int rows);
    // Sends the signal to the programs that the window's shell runs.
    void Signal(const std::string& name);

    // The screen as text, one line a row, and the cursor.
    std::string Screen();
    // The screen with the sequences of its attributes and colours (capture-pane -e).
    std::string ScreenWithAttributes();
    std::string Row(int row);
    int CursorColumn();
    int CursorRow();
    // Waits until the terminal's cursor is shown, or hidden.
    bool WaitForCursor(bool shown, int timeout_ms = 3000);
    std::string Title();

    // Waits until the screen shows the text (at most timeout_ms: the program is alive and
    // answering, or the test fails showing the screen).
    bool WaitFor(const std::string& text, int timeout_ms = 10000);
    bool WaitWithout(const std::string& text, int timeout_ms = 10000);
    // Waits until the cursor's row holds exactly the prompt, the cursor right after it.
    bool WaitForPrompt(const std::string& prompt = ">", int timeout_ms = 10000);
    // Column and row of the first place where the text shows, or false.
    bool Find(const std::string& text, int& column, int& row);
    bool FindOnRow(const std::string& text, int row, int& column);

private:
    std::string Run(const std::string& arguments);

    std::string m_socket;
};

// The text in single quotes for the shell.
std::string shell_quoted(const std::string& text);
