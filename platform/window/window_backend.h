// window_backend.h: the backend in a desktop window, on Qt Widgets. The window holds the
// view, with the scrollback's bar beside it, above the command bar, as the handheld's screen
// does. Every Qt call is made on the user-interface thread, the one that constructs the
// backend (after the QApplication) and runs its loop; other threads reach it through sent
// messages, which a queued call carries into the loop, and their device contexts only record
// and measure.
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

class QScrollBar;
class QSocketNotifier;
class QTimer;

namespace platform {
class ProfileStore;
}

namespace platform::window {

class CommandBarWidget;
class ViewWidget;
class WindowBackend;

// The main window: the view and the command bar; its close button is "Exit Tellmoor".
class MainWindow final : public QWidget {
public:
    explicit MainWindow(WindowBackend& backend);
    ViewWidget& View() { return *m_view; }
    QScrollBar& ScrollBar() { return *m_scrollBar; }
    CommandBarWidget& Bar() { return *m_bar; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WindowBackend& m_backend;
    ViewWidget* m_view;
    QScrollBar* m_scrollBar;
    CommandBarWidget* m_bar;
};

// The text's size: the cell heights that bigger and smaller text step through (in logical
// pixels, at the default font), and the width that the story's text keeps in a wide window.
constexpr int zoom_steps[] = {13, 14, 15, 17, 19, 21, 24, 27, 30, 34, 38, 43, 48};
constexpr int widest_columns = 100;

class WindowBackend final : public Backend {
public:
    // The window is made at a size whose view holds 80 x 25 cells of the default font.
    WindowBackend();
    ~WindowBackend() override;
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    // The window's own settings in the store: the text's size ("CellHeight", the default
    // font's cell height in logical pixels, 0 for the font's own) and "WideText" (1: the
    // story's text takes the window's whole width). Read now; written at each change.
    void UseSettings(ProfileStore& store);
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
    void ViewComposed();
    // The view's cell in its own units.
    QSize ViewCell();
    bool OnViewKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    // Points and sizes in the view's units.
    void OnViewTap(int x, int y);
    void OnViewResized(int width, int height);
    void OnViewWheel(int rows);
    void SelectionMade();
    // The clipboard's text, or the primary selection's where the system has one with text, to
    // the command line.
    void PasteFromClipboard(bool primary);
    void OnCloseRequested();
    void RunCommand(int command);
    bool IsChecked(int command) { return m_frame && m_frame->IsChecked(command); }

private:
    bool OnUiThread() const { return std::this_thread::get_id() == m_uiThread; }
    // Runs the function on the user-interface thread later, from any thread.
    void Post(std::function<void()> function);
    void ChangeCaret(const std::function<void()>& change);
    void OnExitSignal();
    std::string SelectedText();
    void CopySelection();
    // One step bigger or smaller text, or the font's own size again (0).
    void Zoom(int direction);
    void ApplyLayout();
    // A measure of the view's cell on the user-interface thread; a new cell lays the view out
    // again, as its widest depends on it.
    void Measure(const std::function<void()>& measure);
    // The window's size for 80 x 25 cells.
    void SizeForStart();
    void SaveSetting(const char* key, int value);
    void UpdateScrollBar();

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
    ProfileStore* m_store = nullptr;
    int m_cellHeight = 0;  // of the zoomed text; 0 for the font's own
    bool m_wideText = false;
    bool m_startsWithCompass = true;  // the setting as the window opens
    Size m_laidOutCell;  // the view's cell when the view was last laid out
};

}  // namespace platform::window
