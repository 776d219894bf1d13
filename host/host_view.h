// host_view.h: what the host layer needs of the front end, and how it ends the interpreter
// thread. The view and the main frame implement these; the host layer forwards to them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The most bytes that HostView::KeepScreen appends: the screen and its scrollback.
constexpr size_t longest_kept_screen = size_t(8) << 20;

// The view's operations, 0-based cells.
class HostView {
public:
    virtual ~HostView() = default;
    virtual void PrepareGrid() = 0;
    virtual void ReleaseGrid() = 0;
    virtual int GetColumns() const = 0;
    virtual int GetRows() const = 0;
    virtual void ClearScreen() = 0;
    virtual void EraseArea(int top, int left, int bottom, int right) = 0;
    virtual void ScrollArea(int top, int left, int bottom, int right, int count) = 0;
    virtual void GetCursor(int& row, int& column) const = 0;
    virtual void SetCursor(int row, int column, bool move_caret) = 0;
    virtual void SetCaretVisible(bool visible) = 0;
    virtual void PutChar(int code, bool move_caret) = 0;
    virtual void PutString(const char* text) = 0;
    virtual void SetStyle(int style) = 0;
    virtual void SetColours(int foreground, int background) = 0;
    virtual int ReadKey(int timeout) = 0;
    virtual int ReadLine(char* buffer, int max, int timeout) = 0;
    // The next read takes this code first, before what is queued.
    virtual void KeepForNextRead(int code) = 0;
    // Draws at once what was written since the last repaint (before a dialog).
    virtual void ShowPendingOutput() = 0;
    // UM_TAKE_FOCUS and then UM_CREATE_CARET, after a file dialog has closed.
    virtual void RegainFocus() = 0;
    // Gives the grid the size that the window or terminal now has; the rows above lower_top
    // stay at the top, the others at the bottom.
    virtual void ResizeGrid(int lower_top) = 0;
    // The screen as it stands: its cells with their attributes, the cursor, the style and the
    // colour, appended to out; and put back (false, the grid unchanged, for data that cannot
    // be a screen). A screen of another size is fitted to the grid as ResizeGrid fits it.
    virtual void KeepScreen(std::vector<uint8_t>& out) = 0;
    virtual bool PutBackScreen(const uint8_t* data, size_t size, int lower_top) = 0;
    // The input has been closed: the program is leaving the story.
    virtual bool InputClosed() const = 0;
    // The next read takes an escape, which erases the line it starts with, and then the
    // characters of text, as if typed.
    virtual void TypeAgain(const char* text) = 0;
};

// The main frame and the document, as the screen set-up and tear-down use them.
class HostFrame {
public:
    virtual ~HostFrame() = default;
    virtual void UpdateMenu() = 0;  // sends UM_UPDATE_MENU
    virtual void SetTitle(const char* title) = 0;
    virtual const std::string& Title() const = 0;
    virtual void ResetDocument() = 0;
    virtual void BringToForeground() = 0;
};

void host_attach(HostView* view, HostFrame* frame);

// Interpreter thread, at a wait for input: the view's size has changed, and the grid, the
// header and the windows take the new size.
void host_fit_screen();

// Choices of the front end that change how the host layer behaves.
struct HostSettings {
    bool more_prompts = true;           // off in batch mode
    std::optional<unsigned> fixed_seed; // the random seed at every restart, when set
    // Whether positions are kept and resumed: off where a front end does not say (batch, unless
    // --resume); nothing for the option Resume to decide.
    std::optional<bool> resume = false;
};
extern HostSettings host_settings;

// The user's own colour and font choices: while a story runs, those from before the
// known-story table changed them for that story.
void host_user_display_options(int& use_colours, int& font_height, int& font_width);
// The user has chosen the colour and font options while a story runs: those are the user's
// own from now on, also after the story.
void host_keep_user_display_options();

// Thrown to end the interpreter thread; caught only by the thread's entry.
struct InterpreterThreadEnd {
    int exit_code;
};

// Closes the story's files, frees it, resets the screen and ends the interpreter thread.
[[noreturn]] void host_end_story(int exit_code);

// The input has ended: the story stops before its next instruction, as if it quit, and the
// read in progress gives key_aborted. The story then ends the usual way.
int host_input_ended();
