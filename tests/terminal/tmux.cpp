// tmux.cpp: driving a tmux server through its command line.
#include "tests/terminal/tmux.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <cstdio>
#include <sstream>
#include <thread>

// Drives a program in a terminal by running one tmux command for each step. Run adds the object's
// socket name to each command, so all calls reach the same server, whose session is named play.
// Input goes in through send-keys and a paste buffer; the state comes back through capture-pane
// and display. The program paints in its own time, so the waiting methods poll those reads until
// they match. Text passes through a shell on the way, hence shell_quoted: it closes the quotes
// around an inner quote, so it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

// Joined with the process id in the socket name, this keeps apart the servers of several objects
// in one process and of test processes running side by side.
static std::atomic<int> servers{0};

Tmux::Tmux(int columns, int rows, const std::string& command)
    : m_socket("tellmoor-test-" + std::to_string(getpid()) + "-" + std::to_string(servers++)) {
    // The empty configuration keeps the user's own tmux settings out of the test.
    Run("-f /dev/null new-session -d -s play -x " + std::to_string(columns) + " -y " +
        std::to_string(rows) + " " + shell_quoted(command));
}

// The server outlives the commands that talk to it, so it has to be ended explicitly.
Tmux::~Tmux() { Run("kill-server"); }

std::string Tmux::Run(const std::string& arguments) {
    // Error messages are dropped: a command that fails without output gives an empty string, which
    // the numeric readers turn into 0.
    std::string command = "tmux -u -L " + m_socket + " " + arguments + " 2>/dev/null";
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// The keys stay unquoted so that the shell splits them: "C-q Enter" becomes two arguments.
void Tmux::Keys(const std::string& keys) { Run("send-keys -t play " + keys); }

// With -l the text is taken literally: "Enter" types five letters instead of pressing the key.
void Tmux::Type(const std::string& text) { Run("send-keys -t play -l " + shell_quoted(text)); }

void Tmux::Paste(const std::string& text) {
    Run("set-buffer -b pasted " + shell_quoted(text));
    // -d deletes the buffer once it is pasted.
    Run("paste-buffer -p -d -b pasted -t play");
}

void Tmux::Click(int column, int row) {
    // Mouse reports count cells from 1, so cell (0, 0) is sent as "1;1". The final M is the press,
    // the m the release.
    std::string at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
    Run("send-keys -t play -l " + shell_quoted("\033[<0;" + at + "M"));
    Run("send-keys -t play -l " + shell_quoted("\033[<0;" + at + "m"));
}

void Tmux::Resize(int columns, int rows) {
    Run("resize-window -t play -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

void Tmux::Signal(const std::string& name) {
    std::string shell = Run("display -p -t play '#{pane_pid}'");
    // pane_pid is the window's own process; -P picks its children, so that process itself gets no
    // signal. atoi drops the newline after the number.
    std::system(("pkill -" + name + " -P " + std::to_string(std::atoi(shell.c_str()))).c_str());
}

std::string Tmux::Screen() { return Run("capture-pane -p -t play"); }

std::string Tmux::ScreenWithAttributes() { return Run("capture-pane -p -e -t play"); }

std::string Tmux::Row(int row) {
    std::istringstream lines(Screen());
    std::string line;
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is empty,
    // as it is for a row beyond the screen.
    for (int r = 0; std::getline(lines, line); ++r)
        if (r == row) return line.substr(0, line.find_last_not_of(' ') + 1);
    return "";
}

int Tmux::CursorColumn() { return std::atoi(Run("display -p -t play '#{cursor_x}'").c_str()); }
int Tmux::CursorRow() { return std::atoi(Run("display -p -t play '#{cursor_y}'").c_str()); }

std::string Tmux::Title() {
    std::string title = Run("display -p -t play '#{pane_title}'");
    if (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
}

// Polls the condition until it holds or the time is up.
static bool poll_until(const std::function<bool()>& done, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // The condition comes before the clock, so it is tested at least once, even with a timeout
        // of 0.
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool Tmux::WaitForCursor(bool shown, int timeout_ms) {
    return poll_until([&] { return (std::atoi(Run("display -p -t play '#{cursor_flag}'").c_str()) != 0) == shown; },
                      timeout_ms);
}

bool Tmux::WaitFor(const std::string& text, int timeout_ms) {
    return poll_until([&] { return Screen().find(text) != std::string::npos; }, timeout_ms);
}

bool Tmux::WaitWithout(const std::string& text, int timeout_ms) {
    return poll_until([&] { return Screen().find(text) == std::string::npos; }, timeout_ms);
}

bool Tmux::WaitForPrompt(const std::string& prompt, int timeout_ms) {
    bool shown = poll_until(
        [&] {
            int row = CursorRow();
            // Row cuts trailing blanks, so a prompt that ends in a blank never matches. The size
            // counts bytes, which equals columns for ASCII prompts.
            return Row(row) == prompt && CursorColumn() == int(prompt.size());
        },
        timeout_ms);
    // The prompt is painted a moment after the story has asked for input.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return shown;
}

// The column of a byte of a line of UTF-8: the characters before it, not their bytes.
static int column_of(const std::string& line, size_t byte) {
    int column = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted: in "é>" the > is at
    // byte 2 but in column 1.
    for (size_t i = 0; i < byte; ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
    return column;
}

bool Tmux::Find(const std::string& text, int& column, int& row) {
    std::istringstream lines(Screen());
    std::string line;
    // The caller's row is the loop counter, so it changes even when nothing is found; column is
    // set only on a match.
    for (row = 0; std::getline(lines, line); ++row) {
        size_t at = line.find(text);
        if (at != std::string::npos) {
            column = column_of(line, at);
            return true;
        }
    }
    return false;
}

bool Tmux::FindOnRow(const std::string& text, int row, int& column) {
    std::string line = Row(row);
    size_t at = line.find(text);
    if (at == std::string::npos) return false;
    column = column_of(line, at);
    return true;
}
