// platform.h: the small windowing layer that the front end is written against. A backend
// (batch, headless, terminal) implements Backend; the front end reaches it through backend().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Window messages that the backends deliver and the front end sends.
enum : unsigned {
    WM_SIZE = 0x0005,         // wparam, lparam: the client area's new width and height
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_KEYDOWN = 0x0100,      // wparam: the virtual key
    WM_CHAR = 0x0102,         // wparam: the character code
    WM_SYSCHAR = 0x0106,      // wparam: the letter typed with Alt, lower case
    WM_TIMER = 0x0113,        // wparam: the timer's id
    WM_LBUTTONDOWN = 0x0201,  // wparam, lparam: x and y in client pixels (a tap)
    WM_MOUSEWHEEL = 0x020A,   // wparam: rows to scroll, positive towards older text
    WM_PASTE = 0x0302,        // lparam: a const std::string* of UTF-8 text for the command line
    WM_USER = 0x0400,
};

// WM_KEYDOWN's lparam: the modifiers held with the key. Control letters arrive as WM_CHAR
// with codes 1 to 26 (Ctrl+A is 1); Enter, Backspace, Tab and Escape as 13, 8, 9 and 27.
constexpr intptr_t key_shift = 1, key_ctrl = 2, key_alt = 4;

// Virtual keys beyond the cursor block (0x21-0x28, 0x2D, 0x2E) that the backends deliver.
enum : int {
    vk_numpad0 = 0x60,  // to 0x69: the keypad's digits, where the terminal or window tells them apart
    vk_f1 = 0x70,       // to 0x7B: F1 to F12
};

// Colours that stand for the display's own foreground and background (the terminal's theme,
// the window's palette) rather than for a colour of their own.
constexpr uint32_t colour_default_foreground = 0x01000000;
constexpr uint32_t colour_default_background = 0x02000000;

// Something that handles window messages; the view and the main frame are targets.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual intptr_t OnMessage(unsigned message, intptr_t wparam, intptr_t lparam) = 0;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct Size {
    int width = 0, height = 0;
};

using Colour = uint32_t;  // 0xRRGGBB, or one of the colour_default_ values above
constexpr Colour Rgb(int r, int g, int b) { return Colour((r << 16) | (g << 8) | b); }

enum FontFamily { family_dont_care = 0, family_modern = 3 };

struct LogFont {
    int height = 0;  // 0: the system's size
    int width = 0;
    bool bold = false;
    bool italic = false;
    bool fixed_pitch = false;
    FontFamily family = family_dont_care;
};

using FontHandle = int;  // 0: none
using BitmapId = int;

// Measures and draws in the backend's own units.
class DeviceContext {
public:
    virtual ~DeviceContext() = default;
    virtual void SetTextColour(Colour colour) = 0;
    virtual void SetBackColour(Colour colour) = 0;
    virtual Colour NearestColour(Colour colour) = 0;
    virtual FontHandle SelectFont(FontHandle font) = 0;  // returns the font selected before
    virtual Size TextExtent(const char16_t* text, int length) = 0;
    // Draws the text with its top-left corner at (x, y), filling its cells' background.
    virtual void TextOut(int x, int y, const char16_t* text, int length) = 0;
    // Combines a bitmap with what is drawn, by a bitwise AND of the pixels.
    virtual void DrawBitmapAnd(BitmapId bitmap, int x, int y) = 0;
};

struct SipInfo {
    bool panel_on = false;
    Rect visible_desktop;
};

// The command bar: a menu bar of popups and, after them, tool buttons.
struct MenuItem {
    int command = 0;  // 0: a separator
    std::string text;
};

struct Popup {
    std::string title;
    std::vector<MenuItem> items;
    std::string tool_tip;  // may be empty
};

struct ToolButton {
    int command = 0;
    std::string label;
    std::string tool_tip;
};

struct CommandBar {
    int menu = 0;  // the menu resource it was made from
    std::vector<Popup> popups;
    std::vector<ToolButton> buttons;
};

// Where the command bar's items and the accelerators go, on the user-interface thread.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual void OnCommand(int command) = 0;
    // The check mark of a menu item, asked each time its popup is shown.
    virtual bool IsChecked(int command) = 0;
};

// Dialogs: a template of controls, laid out in dialog units, and a handler that the backend
// calls while the dialog is shown modally.
enum class ControlKind { label, edit, list, button };

struct Control {
    ControlKind kind = ControlKind::label;
    int id = 0;  // 0 for labels that nobody changes
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;
    bool is_default = false;  // the button that Enter presses
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    int width = 0, height = 0;
    std::vector<Control> controls;
};

constexpr int dialog_ok = 1;
constexpr int dialog_cancel = 2;

// A dialog while it is shown.
class Dialog {
public:
    virtual ~Dialog() = default;
    virtual std::string GetText(int control) = 0;
    virtual void SetText(int control, const std::string& text) = 0;
    virtual void SetListItems(int control, const std::vector<std::string>& items) = 0;
    virtual int GetListSelection(int control) = 0;  // -1: none
    virtual void SetListSelection(int control, int index) = 0;
    // Closes the dialog; RunDialog returns result.
    virtual void End(int result) = 0;
};

class DialogHandler {
public:
    virtual ~DialogHandler() = default;
    virtual void OnInitDialog(Dialog&) {}
    // A button was pressed; OK and Cancel end the dialog unless the handler says otherwise.
    virtual void OnButton(Dialog& dialog, int control) {
        if (control == dialog_ok || control == dialog_cancel) dialog.End(control);
    }
    virtual void OnSelectionChange(Dialog&, int list) { (void)list; }
};

// Where the view's scrollback stands, in rows of the lower window's history.
struct ScrollState {
    int total_rows = 0;     // the rows kept, those on the screen included
    int visible_rows = 0;   // the rows that the lower window shows
    int first_visible = 0;  // the top row shown: total_rows - visible_rows at the bottom
};

// The view window: a message target that paints itself.
class ViewWindow : public MessageTarget {
public:
    virtual void OnDraw(DeviceContext& dc) = 0;
    // User-interface thread: the scrollback's position, and a move to another one.
    virtual ScrollState GetScrollState() { return {}; }
    virtual void ScrollTo(int first_visible) { (void)first_visible; }
    // User-interface thread: the text shown from cell (row1, column1) to cell (row2, column2)
    // inclusive, in reading order, rows joined by newlines, trailing blanks removed (a
    // selection); cells are those of the screen as it is drawn now, scrolled back or not.
    virtual std::string TextBetween(int row1, int column1, int row2, int column2) {
        (void)row1, (void)column1, (void)row2, (void)column2;
        return {};
    }
};

class Backend {
public:
    virtual ~Backend() = default;

    void AttachView(ViewWindow* view) { m_view = view; }
    void AttachFrame(CommandTarget* frame) { m_frame = frame; }

    // Runs handler on the user-interface thread and returns when it has run; on that thread
    // itself it runs at once. This is how window messages are sent, never posted.
    virtual void Send(const std::function<void()>& handler) = 0;

    // The one view window.
    virtual Rect ClientRect() = 0;
    virtual std::unique_ptr<DeviceContext> GetDC() = 0;
    virtual void Invalidate(bool erase) = 0;
    virtual void SetTimer(MessageTarget& target, int id, int period_ms) = 0;
    virtual void KillTimer(MessageTarget& target, int id) = 0;
    virtual FontHandle CreateFont(const LogFont& font) = 0;  // 0 when it fails
    virtual void DeleteFont(FontHandle font) = 0;

    // The caret: a solid block.
    virtual void CreateCaret(int width, int height) = 0;
    virtual void SetCaretPos(int x, int y) = 0;
    virtual void ShowCaret(bool visible) = 0;
    virtual void DestroyCaret() = 0;
    virtual void SetFocusToView() = 0;

    // The main window.
    virtual void SetTitle(const std::string& title) = 0;
    virtual void BringToForeground() = 0;
    // User-interface thread: shows the bar from now on.
    virtual void SetCommandBar(const CommandBar& bar) = 0;
    // User-interface thread: ends the user-interface loop.
    virtual void Quit() {}

    // Modal dialogs, from either thread; a backend that draws runs them on the user-interface
    // thread, and the caller waits until they are closed.
    virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
    // The chosen full path, or nothing when cancelled. A folder that does not exist opens the
    // dialog in the working directory.
    virtual std::optional<std::string> FileDialog(bool open, const std::string& default_name,
                                                  const std::string& folder) = 0;
    // Returns the result that the handler passed to Dialog::End (Cancel when the user
    // closed the dialog otherwise).
    virtual int RunDialog(const DialogTemplate& dialog, DialogHandler& handler) = 0;

    virtual void Beep() = 0;
    virtual bool GetSipInfo(SipInfo& info) = 0;
    virtual bool SetSipInfo(const SipInfo& info) = 0;

    // Called by the view whenever the interpreter is about to wait for input with nothing
    // queued; reading_line tells a line read from a key read.
    virtual void InputWanted(bool reading_line) { (void)reading_line; }
    // Called when the interpreter thread has ended.
    virtual void InterpreterEnded(int exit_code) { (void)exit_code; }
    // Called on the interpreter thread between slices of the story's instructions: a backend
    // whose user interface shares that thread (a web page) lets it run now and then.
    virtual void BetweenSlices() {}
    // A scripted backend answers every read at once: timed input never expires, and codes
    // of a scripted line that the read left unused are dropped when it ends.
    virtual bool ScriptedInput() { return false; }
    // A backend without a caret: the view then sends no caret messages at all, which would
    // otherwise cost a round trip to the user-interface thread for every echoed character.
    virtual bool HasCaret() { return true; }
    // A backend that shows nothing: the view does not draw the echo of typed characters.
    virtual bool Paints() { return true; }
    // Whether the view's cells show the character, in one cell; a backend that says nothing
    // shows ASCII only (and the two-letter substitutes for the accented letters).
    virtual bool ShowsCharacter(char32_t c) { return c >= 32 && c < 127; }

protected:
    ViewWindow* m_view = nullptr;
    CommandTarget* m_frame = nullptr;
};

Backend& backend();
void set_backend(Backend* backend);

// Sends a message to a target on the user-interface thread and returns its result.
intptr_t SendMessage(MessageTarget& target, unsigned message, intptr_t wparam = 0,
                     intptr_t lparam = 0);

}  // namespace platform
