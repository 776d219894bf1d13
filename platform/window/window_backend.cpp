// window_backend.cpp: the window backend: the main window, sent messages, the canvas's device
// contexts, timers, the caret, keys, clicks, the scrollback's bar, copy and paste, the text's
// size, the command bar and the modal dialogs.
#include "platform/window/window_backend.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QRawFont>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/exit_signals.h"
#include "platform/files.h"
#include "platform/profile_store.h"
#include "platform/window/command_bar.h"
#include "platform/window/keys.h"
#include "platform/window/pictures.h"
#include "platform/window/qt_text.h"
#include "platform/window/template_dialog.h"
#include "platform/window/view_widget.h"
#include "platform/window/window_dc.h"
#include "resources/resources.h"

namespace platform::window {

namespace {

// The view's size in cells when the window opens.
constexpr int start_columns = 80, start_rows = 25;
// How long the program may take to end after an exit signal.
constexpr unsigned exit_grace_seconds = 5;
const char* const settings_section = "Defaults";

}  // namespace

MainWindow::MainWindow(WindowBackend& backend)
    : m_backend(backend),
      m_view(new ViewWidget(backend, this)),
      m_scrollBar(new QScrollBar(Qt::Vertical, this)),
      m_bar(new CommandBarWidget([&backend](int command) { backend.RunCommand(command); },
                                 [&backend](int command) { return backend.IsChecked(command); }, this)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Tellmoor"));
    setWindowIcon(program_icon_set());
    // The scroll bar keeps its place while hidden: the view's width does not change with it.
    m_scrollBar->setObjectName(QStringLiteral("scrollback"));
    QSizePolicy policy = m_scrollBar->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_scrollBar->setSizePolicy(policy);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_scrollBar->hide();
    // The text's side of the window is white where the bar is hidden, as the view's margins are.
    auto* text = new QWidget(this);
    QPalette white = text->palette();
    white.setColor(QPalette::Window, qt_colour(window_background));
    text->setPalette(white);
    text->setAutoFillBackground(true);
    auto* text_layout = new QHBoxLayout(text);
    text_layout->setContentsMargins(0, 0, 0, 0);
    text_layout->setSpacing(0);
    m_view->setParent(text);
    m_scrollBar->setParent(text);
    text_layout->addWidget(m_view, 1);
    text_layout->addWidget(m_scrollBar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(text, 1);
    layout->addWidget(m_bar);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window stays open whatever was asked. The program ends by way of the frame's close
    // command, or of Quit when there is no frame.
    event->ignore();
    m_backend.OnCloseRequested();
}

WindowBackend::WindowBackend() : m_uiThread(std::this_thread::get_id()), m_window(std::make_unique<MainWindow>(*this)) {
    m_messages.SetWaker([this] { Post([this] { m_messages.RunQueued(); }); });
    QObject::connect(&m_window->ScrollBar(), &QScrollBar::valueChanged, [this](int first_visible) {
        m_window->View().ClearSelection();
        if (m_view) m_view->ScrollTo(first_visible);
    });
    ApplyLayout();
    SizeForStart();
}

WindowBackend::~WindowBackend() {
    // The notifier exists only if the signals were caught. This body runs before the members are
    // destroyed, while the pipe given to catch_exit_signals is still there.
    if (m_signalNotifier) release_exit_signals();
}

void WindowBackend::EndStoryOnSignals() {
    // A second call, or a pipe that could not be opened, changes nothing.
    if (m_signalNotifier || !m_signals.IsOpen()) return;
    m_signalNotifier = new QSocketNotifier(m_signals.ReadEnd(), QSocketNotifier::Read, m_window.get());
    QObject::connect(m_signalNotifier, &QSocketNotifier::activated, [this] { OnExitSignal(); });
    // Comes last, so that the reading end is already watched when the first signal can arrive.
    catch_exit_signals(m_signals.WriteEnd(), exit_grace_seconds);
}

int WindowBackend::ExitSignal() const { return exit_signal(); }

// Nobody is left to answer a dialog: each is cancelled, and then the frame exits.
void WindowBackend::OnExitSignal() {
    m_signals.Drain();
    // Only the first signal is handled here; later ones no longer wake the loop, so the exit
    // command is not given twice.
    m_signalNotifier->setEnabled(false);
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isModal() && widget->isVisible()) widget->close();
    OnCloseRequested();
}

bool WindowBackend::ShowsCharacter(char32_t c) {
    // This test also keeps the index into m_shown within its 0x10000 entries.
    if (c < 32 || (c >= 127 && c < 160) || c > 0xFFFF) return false;  // a cell holds 16 bits
    // Marks that combine with another character, format characters, surrogates and unassigned
    // codes have no cell of their own, so they are refused even if the font knows them.
    QChar::Category category = QChar::category(c);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing || category == QChar::Other_Format ||
        category == QChar::Other_Surrogate || category == QChar::Other_NotAssigned)
        return false;
    // The whole plane is looked up at the first question, in one message: a story's start asks
    // for every character of its table.
    std::call_once(m_shownLookedUp, [this] {
        // call_once lets every caller go on only when the table is full, and nothing changes it
        // afterwards, so the read below needs no lock.
        Send([this] {
            // The font itself, not the fonts that would stand in for it.
            QRawFont font = QRawFont::fromFont(m_fonts.FaceOf(0).font);
            m_shown.resize(0x10000);
            for (char32_t code = 0; code < 0x10000; ++code) m_shown[code] = font.supportsCharacter(code);
        });
    });
    return m_shown[c];
}

void WindowBackend::Post(std::function<void()> function) {
    // A queued call is never made at once, even from the user-interface thread. The window is its
    // context: the call runs on the window's thread, and is dropped if the window is destroyed
    // first.
    QMetaObject::invokeMethod(m_window.get(), std::move(function), Qt::QueuedConnection);
}

void WindowBackend::Show() {
    m_window->show();
    m_window->View().setFocus();
}

int WindowBackend::Run() {
    // Quit may have come before the loop started. exit() has no effect on a loop that is not
    // running yet, so without this test exec() would wait with nothing left to end it.
    if (m_quit) return 0;
    m_running = true;
    int status = QApplication::exec();
    m_running = false;
    return status;
}

void WindowBackend::Quit() {
    m_quit = true;
    // exit() is left to the user-interface thread, where the posted call comes through here again
    // and goes on to the next line.
    if (!OnUiThread()) return Post([this] { Quit(); });
    if (m_running) QApplication::exit(0);
}

// The sizes are atomic copies kept by OnViewResized, so a thread can ask without sending a
// message. They are 0 by 0 until the view's first resize event.
Rect WindowBackend::ClientRect() { return {0, 0, m_viewWidth.load(), m_viewHeight.load()}; }

std::unique_ptr<DeviceContext> WindowBackend::GetDC() {
    auto on_ui_thread = [this](const std::function<void()>& measure) { Measure(measure); };
    ViewWidget& view = m_window->View();
    if (!OnUiThread() || view.Canvas().isNull()) return std::make_unique<RecordingDC>(m_fonts, on_ui_thread);
    QImage& canvas = view.Canvas();
    return std::make_unique<PainterDC>(canvas, m_fonts, canvas.devicePixelRatio(), [&view] { view.update(); });
}

void WindowBackend::Measure(const std::function<void()>& measure) {
    Send([&] {
        measure();
        Size cell = m_fonts.MeasuredCell();
        if (cell.width != m_laidOutCell.width || cell.height != m_laidOutCell.height) Post([this] { ApplyLayout(); });
    });
}

void WindowBackend::DrawView(QPainter& painter) {
    if (!m_view) return;
    PainterDC dc(painter, m_fonts, m_window->View().Canvas().devicePixelRatio());
    m_view->OnDraw(dc);
}

// After the painting: the bar may show or hide, which lays the window out again.
void WindowBackend::ViewComposed() {
    Post([this] { UpdateScrollBar(); });
}

QSize WindowBackend::ViewCell() {
    Size cell = m_fonts.MeasuredCell();
    return {cell.width, cell.height};
}

// The bar shows only when there is history to scroll back to.
void WindowBackend::UpdateScrollBar() {
    QScrollBar& bar = m_window->ScrollBar();
    ScrollState state = m_view ? m_view->GetScrollState() : ScrollState{};
    bool history = state.total_rows > state.visible_rows;
    // Text that moved under a selection (Page keys, a new reply) is no longer what was selected.
    if (history && bar.value() != state.first_visible) m_window->View().ClearSelection();
    if (history) {
        QSignalBlocker quiet(bar);
        bar.setRange(0, state.total_rows - state.visible_rows);
        bar.setPageStep(state.visible_rows);
        bar.setValue(state.first_visible);
    }
    bar.setVisible(history);
}

void WindowBackend::UseSettings(ProfileStore& store) {
    m_store = &store;
    int cell_height = store.GetInt(settings_section, "CellHeight", 0);
    m_cellHeight = cell_height > 0 ? std::clamp(cell_height, zoom_steps[0], std::end(zoom_steps)[-1]) : 0;
    m_wideText = store.GetInt(settings_section, "WideText", 0) != 0;
    m_startsWithCompass = store.GetInt(settings_section, "ShowComp", 1) != 0;
    ApplyLayout();
    SizeForStart();
}

// The zoom enlarges every font alike: the default font's cell takes the height chosen.
void WindowBackend::ApplyLayout() {
    m_laidOutCell = m_fonts.MeasuredCell();
    qreal zoom = m_cellHeight > 0 ? qreal(m_cellHeight) / m_fonts.FaceOf(0).cell_height : 1.0;
    m_window->View().SetLayout(zoom, m_wideText ? 0 : widest_columns * m_laidOutCell.width);
}

// Room for the story's columns, and the compass beside them when it is shown.
void WindowBackend::SizeForStart() {
    qreal zoom = m_window->View().Zoom();
    Size cell = m_fonts.MeasuredCell();
    int width = start_columns * cell.width + (m_startsWithCompass ? resources::compass_room(cell.width) : 0);
    m_window->resize(int(std::ceil(width * zoom)) + m_window->ScrollBar().sizeHint().width(),
                     int(std::ceil(start_rows * cell.height * zoom)) + m_window->Bar().minimumHeight());
}

void WindowBackend::Zoom(int direction) {
    int normal = m_fonts.FaceOf(0).cell_height;
    int now = m_cellHeight > 0 ? m_cellHeight : normal;
    int next = normal;
    if (direction > 0) {
        const int* step = std::upper_bound(std::begin(zoom_steps), std::end(zoom_steps), now);
        next = step == std::end(zoom_steps) ? now : *step;
    } else if (direction < 0) {
        const int* step = std::lower_bound(std::begin(zoom_steps), std::end(zoom_steps), now);
        next = step == std::begin(zoom_steps) ? now : step[-1];
    }
    int setting = next == normal ? 0 : next;
    if (setting == m_cellHeight) return;
    m_cellHeight = setting;
    SaveSetting("CellHeight", setting);
    ApplyLayout();
}

// At once, over the file as it is now; a failure is said at the exit, when the store is saved
// again.
void WindowBackend::SaveSetting(const char* key, int value) {
    if (!m_store) return;
    m_store->WriteInt(settings_section, key, value);
    m_store->Save();
}

// The erase flag has no effect, because Compose fills the canvas with white each time.
void WindowBackend::Invalidate(bool) {
    if (!OnUiThread()) return Post([this] { m_window->View().MarkStale(); });
    m_window->View().MarkStale();
}

void WindowBackend::SetTimer(MessageTarget& target, int id, int period_ms) {
    Send([&] {
        // A target has one timer for each id, so setting it again replaces the old one. This
        // nested Send relies on running at once when already on the user-interface thread.
        KillTimer(target, id);
        auto* timer = new QTimer(m_window.get());
        // A period of 0 would make Qt fire the timer on every pass of the loop.
        timer->setInterval(std::max(period_ms, 1));
        // The target is held by reference, so its timers must be killed before it is destroyed.
        QObject::connect(timer, &QTimer::timeout, [&target, id] { target.OnMessage(WM_TIMER, id, 0); });
        timer->start();
        m_timers[{&target, id}] = timer;
    });
}

// A timer killed by its own handler is deleted once that has returned.
void WindowBackend::KillTimer(MessageTarget& target, int id) {
    Send([&] {
        auto found = m_timers.find({&target, id});
        if (found == m_timers.end()) return;
        // The QPointer is null if Qt has already deleted the timer; the entry is removed in either
        // case.
        if (QTimer* timer = found->second) {
            timer->stop();
            timer->deleteLater();
        }
        m_timers.erase(found);
    });
}

void WindowBackend::ChangeCaret(const std::function<void()>& change) {
    Send([&] {
        ViewWidget& view = m_window->View();
        // The old place is copied before the change, so that CaretMoved repaints both where the
        // caret was and where it is now.
        QRect before = view.CaretState().place;
        change();
        view.CaretMoved(before);
    });
}

void WindowBackend::CreateCaret(int width, int height) {
    ChangeCaret([&] {
        Caret& caret = m_window->View().CaretState();
        caret.exists = true;
        // A new caret starts hidden, and one ShowCaret(true) brings it out. Two hides after that
        // count to 2, so a single show leaves it at 1, still hidden.
        caret.hides = 1;
        caret.place.setSize(QSize(width, height));
    });
}

void WindowBackend::SetCaretPos(int x, int y) {
    ChangeCaret([&] { m_window->View().CaretState().place.moveTo(x, y); });
}

void WindowBackend::ShowCaret(bool visible) {
    ChangeCaret([&] {
        Caret& caret = m_window->View().CaretState();
        if (!caret.exists) return;
        // Surplus shows are not counted: a negative count would never equal 0, and the caret would
        // stay invisible.
        if (visible && caret.hides > 0) --caret.hides;
        if (!visible) ++caret.hides;
    });
}

void WindowBackend::DestroyCaret() {
    ChangeCaret([&] { m_window->View().CaretState().exists = false; });
}

void WindowBackend::SetFocusToView() {
    Send([&] { m_window->View().setFocus(); });
}

void WindowBackend::SetTitle(const std::string& title) {
    Send([&] { m_window->setWindowTitle(qt_text(title)); });
}

void WindowBackend::BringToForeground() {
    Send([&] {
        m_window->raise();
        m_window->activateWindow();
    });
}

void WindowBackend::SetCommandBar(const CommandBar& bar) {
    Send([&] { m_window->Bar().Set(bar); });
}

void WindowBackend::MessageBox(const std::string& text, const std::string& caption) {
    Send([&] {
        QMessageBox box(QMessageBox::NoIcon, qt_text(caption), qt_text(text), QMessageBox::Ok, m_window.get());
        // exec() runs a loop of its own, so the view still repaints while the sender waits for the
        // answer.
        box.exec();
    });
}

// A default name with a folder opens there; a folder that is none gives the working folder.
std::optional<std::string> WindowBackend::FileDialog(bool open, const std::string& default_name,
                                                     const std::string& folder) {
    std::optional<std::string> chosen;
    Send([&] {
        QFileInfo name(qt_text(default_name));
        std::string start = is_folder(folder) ? folder : working_folder();
        // The name's own folder wins over the one given: "/a/b/x" with the folder "/c" opens in
        // "/a/b" if that exists.
        if (name.isAbsolute() && is_folder(name.absolutePath().toStdString())) start = name.absolutePath().toStdString();
        QFileDialog dialog(m_window.get(), open ? QStringLiteral("Open") : QStringLiteral("Save As"), qt_text(start));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        // Only the last part of the name is selected, as the folder is already settled by start.
        if (!default_name.empty()) dialog.selectFile(name.fileName());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().front().toStdString();
    });
    return chosen;
}

int WindowBackend::RunDialog(const DialogTemplate& dialog, DialogHandler& handler) {
    int result = dialog_cancel;
    Send([&] {
        // The dialog lives on the user-interface thread for the length of this message, so the
        // handler's calls are made there, whichever thread asked.
        TemplateDialog shown(dialog, handler, m_window.get());
        result = shown.Run();
    });
    return result;
}

void WindowBackend::Beep() {
    // Posted, not sent, so the caller does not wait for the sound.
    Post([] { QApplication::beep(); });
}

bool WindowBackend::OnViewKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    WindowKey meaning = translate_key(key, modifiers, text);
    switch (meaning.kind) {
    case WindowKey::view_message:
        if (m_view) m_view->OnMessage(meaning.message, meaning.value, meaning.modifiers);
        return true;
    case WindowKey::copy:
        CopySelection();
        return true;
    case WindowKey::paste:
        PasteFromClipboard(false);
        return true;
    case WindowKey::zoom_in:
        Zoom(1);
        return true;
    case WindowKey::zoom_out:
        Zoom(-1);
        return true;
    case WindowKey::zoom_reset:
        Zoom(0);
        return true;
    case WindowKey::control_letter:
        for (const resources::Accelerator& accelerator : resources::accelerators)
            if (accelerator.letter == meaning.value) RunCommand(accelerator.command);
        return true;
    case WindowKey::alt_letter:
        if (!m_window->Bar().OpenPopupByLetter(char(meaning.value)) && m_view)
            m_view->OnMessage(WM_SYSCHAR, meaning.value, 0);
        return true;
    case WindowKey::f10:
        m_window->Bar().OpenPopup(0);
        return true;
    case WindowKey::none:
        return false;
    }
    return false;
}

void WindowBackend::OnViewTap(int x, int y) {
    if (m_view) m_view->OnMessage(WM_LBUTTONDOWN, x, y);
}

// A selection is of cells on the screen: it goes when their text scrolls.
void WindowBackend::OnViewWheel(int rows) {
    m_window->View().ClearSelection();
    if (m_view) m_view->OnMessage(WM_MOUSEWHEEL, rows, 0);
}

std::string WindowBackend::SelectedText() {
    const Selection& selection = m_window->View().CurrentSelection();
    if (!m_view || !selection.exists) return {};
    auto [first, last] = selection.Ordered();
    return m_view->TextBetween(first.y(), first.x(), last.y(), last.x());
}

// Where the system keeps a primary selection, a selection made is it, as is usual there.
void WindowBackend::SelectionMade() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    std::string text = SelectedText();
    if (clipboard->supportsSelection() && !text.empty()) clipboard->setText(qt_text(text), QClipboard::Selection);
}

// With no selection Ctrl+C stays the accelerator it was.
void WindowBackend::CopySelection() {
    if (!m_window->View().CurrentSelection().exists) return RunCommand(resources::command_copy);
    std::string text = SelectedText();
    if (!text.empty()) QGuiApplication::clipboard()->setText(qt_text(text));
}

void WindowBackend::PasteFromClipboard(bool primary) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    QString text;
    if (primary && clipboard->supportsSelection()) text = clipboard->text(QClipboard::Selection);
    if (text.isEmpty()) text = clipboard->text();
    if (text.isEmpty() || !m_view) return;
    std::string pasted = text.toStdString();
    m_view->OnMessage(WM_PASTE, 0, intptr_t(&pasted));
}

void WindowBackend::OnViewResized(int width, int height) {
    // Stored before the view is told, so that ClientRect already gives the new size while it
    // answers WM_SIZE.
    m_viewWidth = width;
    m_viewHeight = height;
    if (m_view) m_view->OnMessage(WM_SIZE, width, height);
}

void WindowBackend::OnCloseRequested() {
    // With a frame, the close command lets it decide; without one there is nobody to ask, and the
    // loop ends directly.
    if (m_frame) RunCommand(resources::command_close);
    else Quit();
}

// A command runs after the event that chose it, from the loop: it may show a modal dialog or
// replace the command bar.
void WindowBackend::RunCommand(int command) {
    Post([this, command] {
        // The frame is tested when the command runs, not when it was chosen, as it may have
        // changed in between. Command 0 does nothing.
        if (m_frame && command) m_frame->OnCommand(command);
    });
}

}  // namespace platform::window
