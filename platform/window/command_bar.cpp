// command_bar.cpp: the bar's buttons and popup menus.
#include "platform/window/command_bar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <cctype>

#include "platform/window/pictures.h"
#include "platform/window/qt_text.h"
#include "resources/resources.h"

namespace platform::window {

// Builds a row of buttons from a CommandBar and turns clicks and menu choices into command numbers
// for the sink. Set copies the bar and makes the buttons anew; popup buttons remember only an
// index, which OpenPopup looks up in that copy, so the copy and the button list must stay in step.
// Menus are built at opening and ask the check query for each item. A stretch added here stays
// last in the layout and keeps the buttons to the left.
CommandBarWidget::CommandBarWidget(CommandSink run_command, CheckQuery is_checked, QWidget* parent)
    : QWidget(parent), m_runCommand(std::move(run_command)), m_isChecked(std::move(is_checked)),
      m_layout(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("commandBar"));
    m_layout->setContentsMargins(2, 1, 2, 1);
    m_layout->setSpacing(1);
    m_layout->addStretch(1);
    // As tall as a button with a picture or a title, whichever bar it holds.
    QToolButton probe;
    probe.setAutoRaise(true);
    probe.setIconSize(QSize(16, 16));
    probe.setIcon(tool_button_icon(resources::command_about));
    probe.setText(QStringLiteral("Options"));
    probe.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QMargins margins = m_layout->contentsMargins();
    setFixedHeight(probe.sizeHint().height() + margins.top() + margins.bottom());
}

void CommandBarWidget::Clear() {
    // The menu was built from the old bar, so it is closed before its buttons go.
    if (m_menu) m_menu->close();
    for (std::vector<QToolButton*>* buttons : {&m_popupButtons, &m_toolButtons}) {
        for (QToolButton* button : *buttons) {
            m_layout->removeWidget(button);
            button->hide();
            // Deletion waits for the event loop, because a button may still be emitting the click
            // that led here; hiding it takes it off the screen meanwhile.
            button->deleteLater();
        }
        buttons->clear();
    }
}

QToolButton* CommandBarWidget::AddButton(const QString& name) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    // The last layout item is the stretch, so inserting at count - 1 puts the button after the
    // earlier ones and before the stretch.
    m_layout->insertWidget(m_layout->count() - 1, button);
    return button;
}

void CommandBarWidget::Set(const CommandBar& bar) {
    Clear();
    m_bar = bar;
    for (size_t i = 0; i < bar.popups.size(); ++i) {
        const Popup& popup = bar.popups[i];
        QToolButton* button = AddButton(QStringLiteral("popup:") + qt_text(popup.title));
        button->setText(qt_text(popup.title));
        button->setToolTip(qt_text(popup.tool_tip));
        // Position i here is also the button's position in m_popupButtons, which OpenPopup relies
        // on to place the menu.
        connect(button, &QToolButton::clicked, this, [this, i] { OpenPopup(int(i)); });
        m_popupButtons.push_back(button);
    }
    for (const ToolButton& tool : bar.buttons) {
        QToolButton* button = AddButton(QStringLiteral("button:%1").arg(tool.command));
        QIcon icon = tool_button_icon(tool.command);
        // A command without a picture shows its label instead, so the button is not blank.
        if (icon.isNull()) button->setText(qt_text(tool.label));
        else button->setIcon(icon);
        button->setIconSize(QSize(16, 16));
        button->setToolTip(qt_text(tool.tool_tip));
        button->setAccessibleName(qt_text(tool.label));
        // The command is captured by value, since the tool belongs to the caller's bar and may be
        // gone by the time of a click.
        connect(button, &QToolButton::clicked, this, [this, command = tool.command] { Run(command); });
        m_toolButtons.push_back(button);
    }
}

void CommandBarWidget::OpenPopup(int index) {
    // An index outside the current bar does nothing, which also covers a bar without popups.
    if (index < 0 || size_t(index) >= m_bar.popups.size()) return;
    if (m_menu) m_menu->close();
    const Popup& popup = m_bar.popups[size_t(index)];
    auto* menu = new QMenu(this);
    // Closing the menu deletes it, and the QPointer m_menu then becomes null by itself.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("menu:") + qt_text(popup.title));
    for (const MenuItem& item : popup.items) {
        // Command 0 marks a separator, so it is never sent to the sink.
        if (item.command == 0) {
            menu->addSeparator();
            continue;
        }
        // Only a checked item shows a mark, and the options answer afresh at each opening.
        QAction* action = menu->addAction(qt_text(item.text));
        bool checked = m_isChecked(item.command);
        // Must come before setChecked, which has no effect on an action that is not checkable.
        action->setCheckable(checked);
        action->setChecked(checked);
        connect(action, &QAction::triggered, this, [this, command = item.command] { Run(command); });
    }
    m_menu = menu;
    QToolButton* button = m_popupButtons[size_t(index)];
    // The menu's lower edge meets the button's top: a button at y 700 and a menu 120 high give y
    // 580.
    QPoint above = button->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height());
    // Returns at once, unlike exec, so the choice arrives later through the triggered signal.
    menu->popup(above);
}

bool CommandBarWidget::OpenPopupByLetter(char letter) {
    for (size_t i = 0; i < m_bar.popups.size(); ++i) {
        const std::string& title = m_bar.popups[i].title;
        // The first matching title wins and empty titles are passed over. The casts matter because
        // tolower is undefined for negative char values.
        if (!title.empty() && std::tolower((unsigned char)title[0]) == std::tolower((unsigned char)letter)) {
            OpenPopup(int(i));
            return true;
        }
    }
    return false;
}

void CommandBarWidget::Run(int command) { m_runCommand(command); }

}  // namespace platform::window
