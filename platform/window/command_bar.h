// command_bar.h: the command bar along the window's bottom edge: a button for each popup of
// the menu bar, whose menu is made afresh, with its check marks, each time it opens, then the
// tool buttons with their pictures and tool tips. A command chosen goes to the sink, which
// runs it after the menu or button has finished (it may replace the bar).
#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/platform.h"

class QHBoxLayout;
class QToolButton;

namespace platform::window {

class CommandBarWidget final : public QWidget {
public:
    using CommandSink = std::function<void(int command)>;
    using CheckQuery = std::function<bool(int command)>;

    CommandBarWidget(CommandSink run_command, CheckQuery is_checked, QWidget* parent);

    void Set(const CommandBar& bar);
    const CommandBar& Bar() const { return m_bar; }

    // Opens the popup at an index, above its button; the open menu stays until chosen from or
    // dismissed.
    void OpenPopup(int index);
    // Opens the popup whose title begins with the letter, in any case; false if none does.
    bool OpenPopupByLetter(char letter);
    // The popup open now, if any.
    QMenu* OpenMenu() const { return m_menu; }

private:
    void Clear();
    QToolButton* AddButton(const QString& name);
    void Run(int command);

    CommandSink m_runCommand;
    CheckQuery m_isChecked;
    CommandBar m_bar;
    QHBoxLayout* m_layout;
    std::vector<QToolButton*> m_popupButtons;
    std::vector<QToolButton*> m_toolButtons;
    QPointer<QMenu> m_menu;
};

}  // namespace platform::window
