// headless_backend.h: a backend for tests: a device of fixed size in character cells (one
// unit per cell), whose user-interface thread is the test's own thread. The test pumps the
// messages that the interpreter thread sends, fires the timers, types keys and reads back
// what was drawn.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sent_messages.h"

namespace platform {

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend(int columns, int rows);

    // Runs the messages that other threads have sent so far.
    void Pump();
    // Pumps until done() holds; false if that took longer than timeout_ms.
    bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 5000);
    void FireTimers();          // one tick of every running timer
    bool PaintIfInvalid();      // paints the view when it was invalidated; true if it did
    void Type(const std::string& text);  // a character message for each byte
    void PressKey(int virtual_key);      // a key-down message

    // What has been drawn on the device, one row of cells.
    std::string DrawnRow(int row);
    bool CaretVisible() const { return m_caretVisible; }
    int CaretX() const { return m_caretX; }
    int CaretY() const { return m_caretY; }
    std::vector<std::string> message_boxes;
    std::deque<std::optional<std::string>> file_answers;  // nothing: cancel
    std::string title = "Tellmoor";
    int menu_bar = 128;
    CommandBar command_bar;
    int beeps = 0;
    std::atomic<int> ended_threads{0};
    std::atomic<int> last_exit_code{-1};

    void Send(const std::function<void()>& handler) override { m_messages.Send(handler); }
    Rect ClientRect() override { return {0, 0, m_columns, m_rows}; }
    std::unique_ptr<DeviceContext> GetDC() override;
    void Invalidate(bool) override { m_invalid = true; }
    void SetTimer(MessageTarget& target, int id, int period_ms) override;
    void KillTimer(MessageTarget& target, int id) override;
    FontHandle CreateFont(const LogFont&) override { return ++m_fonts; }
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
    void MessageBox(const std::string& text, const std::string& caption) override;
    std::optional<std::string> FileDialog(bool open, const std::string& default_name,
                                          const std::string& folder) override;
    int RunDialog(const DialogTemplate&, DialogHandler&) override { return dialog_cancel; }
    void Beep() override;
    bool GetSipInfo(SipInfo&) override { return false; }
    bool SetSipInfo(const SipInfo&) override { return false; }
    void InterpreterEnded(int exit_code) override;

    // Draws into the surface; safe from any thread.
    void DrawText(int x, int y, const char16_t* text, int length);

private:
    struct Timer {
        MessageTarget* target;
        int id;
    };

    int m_columns;
    int m_rows;
    FontHandle m_fonts = 0;
    bool m_invalid = false;
    bool m_caretVisible = false;
    int m_caretX = 0, m_caretY = 0;
    std::vector<Timer> m_timers;

    SentMessages m_messages;
    std::mutex m_mutex;  // guards the surface and what other threads record
    std::vector<std::u16string> m_surface;
};

}  // namespace platform
