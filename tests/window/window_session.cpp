// window_session.cpp: driving the window as a person does.
#include "tests/window/window_session.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "host/host_view.h"
#include "host/user_options.h"
#include "platform/window/view_widget.h"

// Drives the application through its real window: Qt mouse and key events go in, and the grid's
// text, the painted picture or the global options are polled until the story has reacted. The
// constructor installs the backend, and Start then makes the settings store and the application,
// which the helpers that read the grid or open a story need. The story runs on a thread of its
// own, so a wait repeats its check while the event loop runs. A modal dialog holds up the click
// that opens it, so its answer is armed on a timer beforehand. Options and backend are global, and
// the destructor resets them.
WindowSession::WindowSession() {
    reset_user_options();
    host_settings.more_prompts = false;
    QFile::copy(QStringLiteral(TELLMOOR_STORIES "/lantern.z5"), Lantern());
    m_backend = std::make_unique<platform::window::WindowBackend>();
    platform::set_backend(m_backend.get());
}

WindowSession::~WindowSession() {
    // A thread that still runs ends after this call; those of the stories opened have ended.
    int ends_due = m_backend->ThreadsEnded();
    // The session may never have been started, in which case there is no application to ask. The
    // count of ended threads was read before CloseInput, so the end that this call brings about is
    // still to come and adds one.
    if (m_app && m_app->Document().ThreadRunning()) {
        ++ends_due;
        m_app->View().CloseInput();
    }
    // Covers a thread that has stopped running but whose end the backend has not yet counted: with
    // one story opened, none counted and none running, 0 is raised to 1 and the wait below still
    // happens.
    ends_due = std::max(ends_due, m_storiesOpened);
    // The interpreter threads' last messages.
    WaitUntil([&] { return m_backend->ThreadsEnded() >= ends_due; });
    // The application goes first, while the backend and the store it was given still exist. The
    // global pointer is cleared before the backend it points to is destroyed.
    m_app.reset();
    platform::set_backend(nullptr);
    m_backend.reset();
    reset_user_options();
    host_settings.more_prompts = true;
}

// Only the file name is kept, so "tests/etude/gntests.z5" becomes gntests.z5 directly in the
// session's folder. The path is returned whether or not the copy succeeded.
QString WindowSession::CorpusStory(const QString& path) {
    QString copy = m_folder.filePath(QFileInfo(path).fileName());
    QFile::copy(QStringLiteral(TELLMOOR_SHARED "/corpus/") + path, copy);
    return copy;
}

QString WindowSession::SettingsPath() const { return m_folder.filePath(QStringLiteral("config/Vorlix/Tellmoor.ini")); }

void WindowSession::Start(const QString& settings_text) {
    // Empty text writes no file at all, which is how a test gets a fresh installation. The folder
    // has to be made first, since opening a QFile does not create it, and the file is closed at
    // the end of this block, before the store gets its path.
    if (!settings_text.isEmpty()) {
        QDir().mkpath(m_folder.filePath(QStringLiteral("config/Vorlix")));
        QFile file(SettingsPath());
        file.open(QIODevice::WriteOnly);
        file.write(settings_text.toUtf8());
    }
    m_store = std::make_unique<platform::ProfileStore>(SettingsPath().toStdString());
    m_backend->UseSettings(*m_store);
    m_app = std::make_unique<CVorlixCEApp>();
    m_backend->Show();
    m_app->InitInstance(m_store.get(), "");
    if (!QTest::qWaitForWindowExposed(&m_backend->Window())) qWarning("the window was not exposed");
}

QWidget& WindowSession::ViewWidget() { return m_backend->Window().View(); }

QString WindowSession::Screen() {
    CVorlixCEView& view = m_app->View();
    if (!view.IsBlockedForInput() || !view.HasGrid()) return {};
    QStringList rows;
    // Rows keep their full width, blanks included, so an index into a row is also its grid column;
    // Find relies on that.
    for (int r = 0; r < view.GetRows(); ++r) rows << QString::fromUtf16(view.RowCells(r), view.GetColumns());
    return rows.join(u'\n');
}

bool WindowSession::WaitFor(const QString& text) {
    return WaitUntil([&] { return Screen().contains(text); });
}

bool WindowSession::WaitForPrompt() {
    return WaitUntil([&] {
        CVorlixCEView& view = m_app->View();
        QString screen = Screen();
        if (screen.isEmpty()) return false;
        int row, column;
        view.GetCursor(row, column);
        QString line = screen.split(u'\n').value(row);
        // The text left of the cursor must be the prompt alone, blanks aside: "> " counts, but
        // ">take" does not, so a half-typed line is no fresh prompt.
        return column > 0 && line.left(column).trimmed() == QStringLiteral(">");
    });
}

QImage WindowSession::Picture() {
    QTest::qWait(600);
    return static_cast<platform::window::ViewWidget&>(ViewWidget()).Picture();
}

// Takes the first match from the top, within a single row, so text broken across two rows is not
// found. When nothing matches, point is left as it was.
bool WindowSession::Find(const QString& text, QPoint& point) {
    QStringList rows = Screen().split(u'\n');
    CVorlixCEView& view = m_app->View();
    for (int r = 0; r < rows.size(); ++r) {
        int column = int(rows[r].indexOf(text));
        if (column < 0) continue;
        // With cells of 8 by 16, column 3 and row 2 give (3 * 8 + 4, 2 * 16 + 8), that is (28,
        // 40).
        point = QPoint(column * view.CellWidth() + view.CellWidth() / 2, r * view.CellHeight() + view.CellHeight() / 2);
        return true;
    }
    return false;
}

void WindowSession::Type(const QString& text) { QTest::keyClicks(&ViewWidget(), text); }

void WindowSession::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(&ViewWidget(), key, modifiers); }

void WindowSession::Tap(QPoint point) { QTest::mouseClick(&ViewWidget(), Qt::LeftButton, Qt::NoModifier, point); }

bool WindowSession::TapText(const QString& text) {
    QPoint point;
    if (!Find(text, point)) return false;
    Tap(point);
    return true;
}

QToolButton* WindowSession::PopupButton(const QString& title) {
    return m_backend->Window().findChild<QToolButton*>(QStringLiteral("popup:") + title);
}

QToolButton* WindowSession::ToolButton(int command) {
    return m_backend->Window().findChild<QToolButton*>(QStringLiteral("button:%1").arg(command));
}

QMenu* WindowSession::OpenPopup(const QString& title) {
    QToolButton* button = PopupButton(title);
    if (!button) return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    QMenu* menu = nullptr;
    WaitUntil([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->isVisible();
    });
    return menu;
}

QAction* WindowSession::Item(QMenu* menu, const QString& text) {
    if (!menu) return nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == text) return action;
    return nullptr;
}

bool WindowSession::Choose(const QString& popup, const QString& item) {
    QMenu* menu = OpenPopup(popup);
    QAction* action = Item(menu, item);
    if (!action) {
        // A menu left open would take the next click or key of the test.
        if (menu) menu->close();
        return false;
    }
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    return true;
}

bool WindowSession::OpenStory(const QString& path, const QString& first_text,
                              const std::function<void(QFileDialog*)>& inspect) {
    // Armed before the menu click, because the dialog's own loop may run inside that click. The
    // path and inspect are captured by copy, since the timer outlives this call when Choose fails.
    WhenShown<QFileDialog>([path, inspect](QFileDialog* dialog) {
        if (inspect) inspect(dialog);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Set whole: typed, a path opens the completer's popup, which takes the Enter.
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    if (!Choose(QStringLiteral("File"), QStringLiteral("Open Story File"))) return false;
    if (!WaitUntil([&] { return m_app->Document().ThreadRunning() || user_options.story_running; })) return false;
    // Counted only once the story was seen to start, as the destructor waits for at least this
    // many thread ends.
    ++m_storiesOpened;
    return WaitFor(first_text);
}

void WindowSession::WhenModal(std::function<bool(QWidget*)> act) {
    auto* timer = new QTimer(&m_backend->Window());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        // Stopped before act runs: act may itself run the event loop, and another tick would then
        // call it a second time. The timer is deleted later because this code runs from its own
        // signal.
        timer->stop();
        timer->deleteLater();
        // act may close the dialog and so destroy it; the guarded pointer turns null in that case.
        QPointer<QWidget> shown = modal;
        if (!act(modal)) qWarning("the modal dialog shown is not the one expected: %s", qPrintable(modal->objectName()));
        // A dialog left open (a check in act failed) is closed, so that the test goes on to fail
        // instead of waiting in the dialog for ever.
        if (shown && shown->isVisible()) shown->close();
    });
    timer->start();
}

bool WindowSession::WaitUntil(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, wait_limit_ms);
}
