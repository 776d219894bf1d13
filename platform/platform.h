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
    WM_KEYDOWN = 0x0100,
    WM_CHAR = 0x0102,
    WM_TIMER = 0x0113,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_USER = 0x0400,
};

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

using Colour = uint32_t;  // 0xRRGGBB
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

struct ToolButtons {
    int bar = 0;                        // tool bar resource
    std::vector<std::string> tool_tips;
};

// The view window: a message target that paints itself.
class ViewWindow : public MessageTarget {
public:
    virtual void OnDraw(DeviceContext& dc) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    void AttachView(ViewWindow* view) { m_view = view; }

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
    virtual void SetMenuBar(int menu, const ToolButtons& buttons) = 0;

    // Modal dialogs, run on the calling thread.
    virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
    // The chosen full path, or nothing when cancelled.
    virtual std::optional<std::string> FileDialog(bool open, const std::string& default_name,
                                                  const std::string& folder) = 0;

    virtual void Beep() = 0;
    virtual bool GetSipInfo(SipInfo& info) = 0;
    virtual bool SetSipInfo(const SipInfo& info) = 0;

    // Called by the view whenever the interpreter is about to wait for input with nothing
    // queued; reading_line tells a line read from a key read.
    virtual void InputWanted(bool reading_line) { (void)reading_line; }
    // Called when the interpreter thread has ended.
    virtual void InterpreterEnded(int exit_code) { (void)exit_code; }
    // A scripted backend answers every read at once: timed input never expires, and codes
    // of a scripted line that the read left unused are dropped when it ends.
    virtual bool ScriptedInput() { return false; }
    // A backend without a caret: the view then sends no caret messages at all, which would
    // otherwise cost a round trip to the user-interface thread for every echoed character.
    virtual bool HasCaret() { return true; }
    // A backend that shows nothing: the view does not draw the echo of typed characters.
    virtual bool Paints() { return true; }

protected:
    ViewWindow* m_view = nullptr;
};

Backend& backend();
void set_backend(Backend* backend);

// Sends a message to a target on the user-interface thread and returns its result.
intptr_t SendMessage(MessageTarget& target, unsigned message, intptr_t wparam = 0,
                     intptr_t lparam = 0);

}  // namespace platform
