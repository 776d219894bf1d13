// web_backend.h: the backend on a web page. The page (web/page.js) draws the grid, the
// command bar, the compass and the dialogs that this backend gives it and queues the player's
// keys, taps and choices; everything else happens here, in the same front end as at the
// terminal. The page has one thread: the loop runs the interpreter's "thread" when it starts
// one, and every wait (for input, or in a modal dialog) runs the loop's turns, which let the
// browser draw and take input.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/web/page.h"
#include "platform/web/web_screen.h"

namespace platform::web {

class WebBackend final : public CellGridBackend {
public:
    WebBackend();
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    // The loop, until Quit: started threads run from here.
    void Run();
    // Takes what the page has queued so far (its size first of all) without waiting.
    void TakeEvents();

    // What the program around the backend wants to hear of: a wait for input with nothing
    // queued; a story the page opens (dropped or linked); a command or dialog done.
    void OnInputWanted(std::function<void(bool reading_line)> listener) { m_inputWanted = std::move(listener); }
    void OnOpenStory(std::function<void(const std::string& path)> listener) { m_openStory = std::move(listener); }
    void OnCommandDone(std::function<void()> listener) { m_commandDone = std::move(listener); }
    // The rows at the top that the page shows as the status line.
    void TellUpperRows(std::function<int()> rows) { m_upperRows = std::move(rows); }
    // The folder a file dialog opens when the one asked for does not exist.
    void SetFileFolder(const std::string& folder) { m_fileFolder = folder; }

    void Send(const std::function<void()>& handler) override { handler(); }
    Rect ClientRect() override;
    std::unique_ptr<DeviceContext> GetDC() override;
    void Invalidate(bool) override { m_invalid = true; }
    void SetTimer(MessageTarget& target, int id, int period_ms) override;
    void KillTimer(MessageTarget& target, int id) override;
    void SetFocusToView() override {}
    void SetTitle(const std::string& title) override { page_title(title); }
    void BringToForeground() override {}
    void SetCommandBar(const CommandBar& bar) override { m_bar = bar; }
    void Quit() override { m_quit = true; }
    void MessageBox(const std::string& text, const std::string& caption) override;
    std::optional<std::string> FileDialog(bool open, const std::string& default_name,
                                          const std::string& folder) override;
    int RunDialog(const DialogTemplate& dialog, DialogHandler& handler) override;
    void Beep() override { page_beep(); }
    bool GetSipInfo(SipInfo&) override { return false; }
    bool SetSipInfo(const SipInfo&) override { return false; }
    void InputWanted(bool reading_line) override;
    void InterpreterEnded(int) override { m_invalid = true; }
    void BetweenSlices() override;
    bool ShowsCharacter(char32_t c) override;

private:
    struct Timer {
        MessageTarget* target;
        int id;
        double period, due;  // milliseconds
    };
    // An open dialog, message box or file dialog; the page shows them stacked, the last on top.
    struct Modal {
        DialogHandler* handler = nullptr;  // none for a file dialog
        Dialog* dialog = nullptr;
        bool ended = false;
        int result = dialog_cancel;
        std::string name;  // the file chosen
    };
    class PageDialog;

    void ChangeCaret(const std::function<void()>& change) override { change(); }
    void Turn(int timeout_ms);
    int RunModal(Modal& modal);
    int MillisecondsToNextTimer() const;
    void FireTimers();
    void Present();
    std::string BarJson();
    void Dispatch(const PageEvent& event);
    void OnViewEvent(const PageEvent& event);
    void OnSize(int columns, int rows);
    void OnControl(int letter);
    void RunCommand(int command);

    WebScreen m_screen;
    CompassPlace m_compass, m_compassSent;
    CommandBar m_bar;
    std::string m_barSent;
    std::optional<std::pair<int, int>> m_caretSent;  // row, column; empty: hidden
    std::vector<Timer> m_timers;
    std::vector<Modal*> m_modals;
    int m_upperRowsSent = -1;
    bool m_invalid = true;
    bool m_quit = false;
    double m_lastTurn = 0;  // when the loop last ran, in milliseconds
    std::string m_fileFolder = "/";

    std::function<void(bool)> m_inputWanted;
    std::function<void(const std::string&)> m_openStory;
    std::function<void()> m_commandDone;
    std::function<int()> m_upperRows;
};

}  // namespace platform::web
