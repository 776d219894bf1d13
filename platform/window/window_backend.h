// window_backend.h: the backend in a desktop window, on Qt Widgets. The window holds the
// view above the command bar, as the handheld's screen does. Every Qt call is made on the
// user-interface thread, the one that constructs the backend (after the QApplication) and
// runs its loop; other threads reach it through sent messages, which a queued call carries
// into the loop, and their device contexts only record and measure.
#pragma once

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <thread>
#include <utility>

#include "platform/platform.h"
#include "platform/sent_messages.h"
#include "platform/wake_pipe.h"
#include "platform/window/fonts.h"

class QSocketNotifier;
class QTimer;

namespace platform::window {

class CommandBarWidget;
class ViewWidget;
class WindowBackend;

// The main window: the view and the command bar; its close button is "Exit Tellmoor".
class MainWindow final : public QWidget {
public:
    explicit MainWindow(WindowBackend& backend);
    ViewWidget& View() { return *m_view; }
    CommandBarWidget& Bar() { return *m_bar; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WindowBackend& m_backend;
    ViewWidget* m_view;
    CommandBarWidget* m_bar;
};

class WindowBackend final : public Backend {
public:
    // The window is made at a size whose view holds 80 x 25 cells of the default font.
    WindowBackend();
    ~WindowBackend() override;
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    void Show();
    // The user-interface loop, until Quit.
    int Run();
    // From now on an interrupt, hang-up or termination signal closes the dialogs and gives
    // the frame the exit command, which ends the story with its files closed; a program that
    // has not ended five seconds later ends anyway.
    void EndStoryOnSignals();
    // The first of those signals, or 0.
    int ExitSignal() const;
    MainWindow& Window() { return *m_window; }

    void Send(const std::function<void()>& handler) override { m_messages.Send(handler); }
    Rect ClientRect() override;
    std::unique_ptr<DeviceContext> GetDC() override;
    void Invalidate(bool erase) override;
    void SetTimer(MessageTarget& target, int id, int period_ms) override;
    void KillTimer(MessageTarget& target, int id) override;
    FontHandle CreateFont(const LogFont& font) override { return m_fonts.Create(font); }
    void DeleteFont(FontHandle font) override { m_fonts.Delete(font); }
    void CreateCaret(int width, int height) override;
    void SetCaretPos(int x, int y) override;
    void ShowCaret(bool visible) override;
    void DestroyCaret() override;
    void SetFocusToView() override;
    void SetTitle(const std::string& title) override;
    void BringToForeground() override;
    void SetCommandBar(const CommandBar& bar) override;
    void Quit() override;
    void MessageBox(const std::string& text, const std::string& caption) override;
    std::optional<std::string> FileDialog(bool open, const std::string& default_name,
                                          const std::string& folder) override;
    int RunDialog(const DialogTemplate& dialog, DialogHandler& handler) override;
    void Beep() override;
    bool GetSipInfo(SipInfo&) override { return false; }
    bool SetSipInfo(const SipInfo&) override { return false; }
    // The interpreter thread's last call: after it, the thread touches nothing of the program.
    void InterpreterEnded(int) override { ++m_threadsEnded; }
    int ThreadsEnded() const { return m_threadsEnded; }
    // A character that DejaVu Sans Mono has, of one cell. Either thread.
    bool ShowsCharacter(char32_t c) override;

    // From the widgets, on the user-interface thread.
    void DrawView(QPainter& painter);
    bool OnViewKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    void OnViewTap(int x, int y);
    void OnViewResized(int width, int height);
    void OnCloseRequested();
    void RunCommand(int command);
    bool IsChecked(int command) { return m_frame && m_frame->IsChecked(command); }

private:
    bool OnUiThread() const { return std::this_thread::get_id() == m_uiThread; }
    // Runs the function on the user-interface thread later, from any thread.
    void Post(std::function<void()> function);
    void ChangeCaret(const std::function<void()>& change);
    void OnExitSignal();

    std::thread::id m_uiThread;
    SentMessages m_messages;
    FontTable m_fonts;
    std::unique_ptr<MainWindow> m_window;
    std::map<std::pair<MessageTarget*, int>, QPointer<QTimer>> m_timers;
    std::atomic<int> m_viewWidth{0}, m_viewHeight{0};
    std::atomic<int> m_threadsEnded{0};
    std::once_flag m_shownLookedUp;
    std::vector<bool> m_shown;  // by character: the font has it
    WakePipe m_signals;  // the exit signals wake the loop through it
    QPointer<QSocketNotifier> m_signalNotifier;
    bool m_running = false;
    bool m_quit = false;
};

}  // namespace platform::window
