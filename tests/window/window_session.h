// window_session.h: the application in its window, as a person uses it, for the window's
// tests and the screenshot program: a folder of its own with a copy of Lantern and the
// settings file, clicks on the bar's buttons and menu items, keys, taps on the words shown,
// and modal dialogs answered from inside their own loops.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "platform/profile_store.h"
#include "platform/window/window_backend.h"
#include "ui/VorlixCE.h"

class QAction;
class QFileDialog;
class QMenu;
class QToolButton;

class WindowSession {
public:
    // The generous limit of every wait on a condition.
    static constexpr int wait_limit_ms = 20000;

    WindowSession();
    ~WindowSession();

    // Starts idle, the settings file in the session's folder holding settings_text.
    void Start(const QString& settings_text = {});
    QString Folder() const { return m_folder.path(); }
    QString Lantern() const { return m_folder.filePath(QStringLiteral("lantern.z5")); }
    // A story of the shared corpus, copied into the session's folder.
    QString CorpusStory(const QString& path);
    QString SettingsPath() const;

    platform::window::WindowBackend& Backend() { return *m_backend; }
    CVorlixCEApp& App() { return *m_app; }
    QWidget& ViewWidget();

    // What the grid shows, its rows joined by newlines; only while the story waits for input.
    QString Screen();
    // Waits until the story waits for input with the text on the screen.
    bool WaitFor(const QString& text);
    // Waits until the story waits for a line, the prompt ">" before the caret.
    bool WaitForPrompt();
    // What the view shows once the text on the grid is painted: the repaint timer has ticked.
    QImage Picture();
    // Where a text is shown on the grid, as a point at the middle of its first character's cell.
    bool Find(const QString& text, QPoint& point);

    void Type(const QString& text);
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void Tap(QPoint point);
    bool TapText(const QString& text);

    QToolButton* PopupButton(const QString& title);
    QToolButton* ToolButton(int command);
    // Clicks the popup's button and returns the menu that opens.
    QMenu* OpenPopup(const QString& title);
    static QAction* Item(QMenu* menu, const QString& text);
    // Opens the popup and clicks the item; false when either is missing.
    bool Choose(const QString& popup, const QString& item);
    // Opens the story from the File menu, typing its path (or name) into the file dialog,
    // and waits for its first text; inspect looks at the dialog first.
    bool OpenStory(const QString& path, const QString& first_text,
                   const std::function<void(QFileDialog*)>& inspect = {});
    bool OpenLantern() { return OpenStory(Lantern(), QStringLiteral("A cold morning")); }

    // Runs act on the next modal dialog of the type once it shows, inside its own loop.
    template <class Modal>
    void WhenShown(std::function<void(Modal*)> act) {
        WhenModal([act](QWidget* widget) {
            auto* modal = qobject_cast<Modal*>(widget);
            if (!modal) return false;
            act(modal);
            return true;
        });
    }
    // Waits until done holds, running the loop (and so the dialogs) meanwhile.
    static bool WaitUntil(const std::function<bool()>& done);

private:
    void WhenModal(std::function<bool(QWidget*)> act);

    QTemporaryDir m_folder;
    std::unique_ptr<platform::window::WindowBackend> m_backend;
    std::unique_ptr<platform::ProfileStore> m_store;
    std::unique_ptr<CVorlixCEApp> m_app;
    int m_storiesOpened = 0;
};
