// terminal_backend.h: the backend on a real terminal, through ncursesw. The whole terminal is
// the handheld's screen: the view's grid on every row but the last, the command bar on the
// last. A cell is 8 x 16 pixels of the view, so the front end's pixel geometry holds. Every
// curses call is made on the user-interface thread, the one that constructs the backend and
// runs its loop; other threads reach it through sent messages and a pipe that wakes the loop.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/sent_messages.h"
#include "platform/wake_pipe.h"
#include "platform/term/dialog_box.h"
#include "platform/term/keys.h"
#include "platform/term/menu_bar.h"
#include "platform/term/terminal_dc.h"
#include "platform/term/terminal_screen.h"

namespace platform {

class TerminalBackend final : public CellGridBackend {
public:
    // The terminal on the two streams (standard input and output unless given); touches
    // nothing of it yet.
    explicit TerminalBackend(std::FILE* in = stdin, std::FILE* out = stdout);
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    // Takes over the terminal; false, with the reason, when it cannot.
    bool Start(std::string& error);
    // The user-interface loop, until Quit.
    int Run();
    // Gives the terminal back as it was; again or from the destructor it does nothing.
    void Stop();
    // The interrupt, hang-up or termination signal that ended the program (a terminal gone
    // away counts as a hang-up), or 0.
    int ExitSignal() const;
    bool ShowsCharacter(char32_t c) override;

    // The smallest terminal that shows the screen; a smaller one shows only a notice.
    static constexpr int min_columns = 20, min_rows = 5;

    void Send(const std::function<void()>& handler) override { m_messages.Send(handler); }
    Rect ClientRect() override;
    std::unique_ptr<DeviceContext> GetDC() override;
    void Invalidate(bool erase) override;
    void SetTimer(MessageTarget& target, int id, int period_ms) override;
    void KillTimer(MessageTarget& target, int id) override;
    void SetFocusToView() override {}
    void SetTitle(const std::string& title) override;
    void BringToForeground() override {}
    void SetCommandBar(const CommandBar& bar) override;
    void Quit() override;
    void MessageBox(const std::string& text, const std::string& caption) override;
    std::optional<std::string> FileDialog(bool open, const std::string& default_name,
                                          const std::string& folder) override;
    int RunDialog(const DialogTemplate& dialog, DialogHandler& handler) override;
    void Beep() override;
    bool GetSipInfo(SipInfo&) override { return false; }
    bool SetSipInfo(const SipInfo&) override { return false; }
    void InterpreterEnded(int) override { Wake(); }

private:
    using Clock = std::chrono::steady_clock;

    void ChangeCaret(const std::function<void()>& change) override;

    struct Timer {
        MessageTarget* target;
        int id;
        Clock::duration period;
        Clock::time_point due;
    };

    bool OnUiThread() const { return std::this_thread::get_id() == m_uiThread; }
    void Wake();
    void Changed();

    // One turn of the loop: the screen brought up to date, a wait, then keys, sent messages,
    // signals and timers. Modal dialogs run the same turns until they end.
    void LoopOnce();
    int RunModal(term::DialogBox& box);
    void WaitForEvents();
    int MillisecondsToNextTimer() const;
    void FireTimers();
    void TakeSignals();

    void Present();
    void Compose();
    void DrawOverlays();
    void PlaceCursor(const std::vector<term::CellRect>& covered);
    bool TooSmall() const;
    std::vector<term::BarSlot> Slots() const;
    term::PopupBox OpenPopupBox(const std::vector<term::BarSlot>& slots) const;
    int ToolTipButton() const;

    void ReadKeys();
    void OnEscape();
    void ReadControlSequence();
    void ReadOldMouseReport();
    bool TopDialogEnded() const;
    void OnKey(const term::Key& key);
    void OnAlt(char32_t letter);
    bool OnControl(char32_t letter);
    void StartPaste();
    void OnPaste();
    void OnMouse(const term::MouseReport& report);
    void OnWheel(term::MouseReport::Kind direction);
    void OnPress(int row, int column);
    void OnMotion(int row, int column);
    void PressSlot(const term::BarSlot* slot);
    void OnResize();
    void RunCommand(int command);
    bool IsChecked(int command) { return m_frame && m_frame->IsChecked(command); }

    std::FILE* m_in;
    std::FILE* m_out;
    SentMessages m_messages;
    std::thread::id m_uiThread;
    term::TerminalScreen m_screen;
    term::MenuBar m_menu;
    std::string m_title = "Tellmoor";
    std::vector<Timer> m_timers;
    std::vector<term::DialogBox*> m_dialogs;  // the open dialogs, the top one last
    int m_hoverButton = -1;  // the button under the pointer, for its tool tip
    bool m_overlaysStale = false;
    bool m_pasting = false;  // between the two control sequences of a bracketed paste
    term::PastedText m_pasted;

    WakePipe m_wake;
    bool m_started = false;
    bool m_inputOpen = true;
    bool m_hungUp = false;
    bool m_exitSent = false;
    std::atomic<bool> m_invalid{true};
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_beep{false};
    std::atomic<int> m_columns{0}, m_rows{0};
};

}  // namespace platform
