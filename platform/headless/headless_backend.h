// headless_backend.h: a backend for tests: a device of fixed size in character cells, each
// cell_width x cell_height units (one unit a cell unless told otherwise), whose user-interface
// thread is the test's own thread. The test pumps the messages that the interpreter thread
// sends, fires the timers, types keys, taps, issues commands, answers dialogs and reads back
// what was drawn.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sent_messages.h"

namespace platform {

// The text and background colours that a cell was drawn with.
struct DrawnColours {
    Colour text = 0, back = 0;
    bool operator==(const DrawnColours&) const = default;
};

// A dialog while a test's script plays the user on it.
class HeadlessDialog final : public Dialog {
public:
    HeadlessDialog(const DialogTemplate& dialog, DialogHandler& handler);

    std::string GetText(int control) override;
    void SetText(int control, const std::string& text) override;
    void SetListItems(int control, const std::vector<std::string>& items) override;
    int GetListSelection(int control) override;
    void SetListSelection(int control, int index) override;
    void End(int result) override;

    // The user's part: selecting a list entry and pressing a button tell the handler.
    void Select(int list, int index);
    void Press(int button);
    const std::vector<std::string>& ListItems(int list) { return m_lists[list]; }
    int Id() const { return m_id; }
    std::optional<int> Result() const { return m_result; }

private:
    int m_id;
    DialogHandler& m_handler;
    std::map<int, std::string> m_texts;
    std::map<int, std::vector<std::string>> m_lists;
    std::map<int, int> m_selections;
    std::optional<int> m_result;
};

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend(int columns, int rows, int cell_width = 1, int cell_height = 1);

    // Runs the messages that other threads have sent so far.
    void Pump();
    // Pumps until done() holds; false if that took longer than timeout_ms.
    bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 5000);
    void FireTimers();          // one tick of every running timer
    bool PaintIfInvalid();      // paints the view when it was invalidated; true if it did
    void Type(const std::string& text);  // a character message for each byte
    void Resize(int columns, int rows);  // a new client area, told to the view
    void PressKey(int virtual_key);      // a key-down message
    void Tap(int x, int y);              // a tap at a point of the view, in units
    void AltKey(char letter);            // a letter typed with Alt
    void Command(int command);           // a menu item, tool button or accelerator chosen
    bool Checked(int command);           // the check mark its menu item would show

    // What has been drawn on the device, one row of cells, and a cell's colours.
    std::string DrawnRow(int row);
    DrawnColours ColoursAt(int row, int column);
    bool CaretVisible() const { return m_caretVisible; }
    int CaretX() const { return m_caretX; }
    int CaretY() const { return m_caretY; }
    std::vector<std::string> message_boxes;
    std::deque<std::optional<std::string>> file_answers;  // nothing: cancel
    std::vector<std::string> file_dialog_folders;         // the folder each dialog opened in
    // Each dialog shown takes the next script, which plays the user; a dialog without one,
    // or that its script leaves open, is cancelled. User-interface thread only.
    std::deque<std::function<void(HeadlessDialog&)>> dialog_scripts;
    std::vector<int> dialogs_shown;
    std::string title = "Tellmoor";
    int menu_bar = 128;
    CommandBar command_bar;
    int painted_bitmap = 0;  // the bitmap that the last paint drew, 0 for none
    LogFont last_font;       // the font made last
    bool quit = false;
    int beeps = 0;
    std::atomic<int> ended_threads{0};
    std::atomic<int> last_exit_code{-1};

    void Send(const std::function<void()>& handler) override { m_messages.Send(handler); }
    Rect ClientRect() override { return {0, 0, m_columns * m_cellWidth, m_rows * m_cellHeight}; }
    std::unique_ptr<DeviceContext> GetDC() override;
    void Invalidate(bool) override { m_invalid = true; }
    void SetTimer(MessageTarget& target, int id, int period_ms) override;
    void KillTimer(MessageTarget& target, int id) override;
    FontHandle CreateFont(const LogFont& font) override {
        last_font = font;
        return ++m_fonts;
    }
    void DeleteFont(FontHandle) override {}
    void CreateCaret(int, int) override {}
    void SetCaretPos(int x, int y) override;
    void ShowCaret(bool visible) override { m_caretVisible = visible; }
    void DestroyCaret() override { m_caretVisible = false; }
    void SetFocusToView() override {}
    void SetTitle(const std::string& text) override { title = text; }
    void BringToForeground() override {}
    void SetCommandBar(const CommandBar& bar) override {
        menu_bar = bar.menu;
        command_bar = bar;
    }
    void Quit() override { quit = true; }
    void MessageBox(const std::string& text, const std::string& caption) override;
    std::optional<std::string> FileDialog(bool open, const std::string& default_name,
                                          const std::string& folder) override;
    int RunDialog(const DialogTemplate& dialog, DialogHandler& handler) override;
    void Beep() override;
    bool GetSipInfo(SipInfo&) override { return false; }
    bool SetSipInfo(const SipInfo&) override { return false; }
    void InterpreterEnded(int exit_code) override;

    // Draws into the surface at a point in units; safe from any thread.
    void DrawText(int x, int y, const char16_t* text, int length, DrawnColours colours);
    void DrewBitmap(BitmapId bitmap) { painted_bitmap = bitmap; }
    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }

private:
    struct Timer {
        MessageTarget* target;
        int id;
    };

    std::atomic<int> m_columns;
    std::atomic<int> m_rows;
    int m_cellWidth;
    int m_cellHeight;
    FontHandle m_fonts = 0;
    bool m_invalid = false;
    bool m_caretVisible = false;
    int m_caretX = 0, m_caretY = 0;
    std::vector<Timer> m_timers;

    SentMessages m_messages;
    std::mutex m_mutex;  // guards the surface and what other threads record
    std::vector<std::u16string> m_surface;
    std::vector<std::vector<DrawnColours>> m_colours;
};

}  // namespace platform
