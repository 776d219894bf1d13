// MainFrm.cpp: the command bar of the idle and running states, and the window title.
#include "ui/MainFrm.h"

#include "host/user_options.h"
#include "resources/resources.h"
#include "ui/VorlixCEDoc.h"

using platform::backend;

void CMainFrame::UpdateMenu() { platform::SendMessage(*this, UM_UPDATE_MENU); }

void CMainFrame::SetTitle(const char* title) {
    std::string text = title;
    backend().Send([&] { backend().SetTitle(text); });
}

void CMainFrame::ResetDocument() { m_document.OnNewDocument(); }

void CMainFrame::BringToForeground() {
    backend().Send([] { backend().BringToForeground(); });
}

void CMainFrame::OnUpdateMenu() {
    backend().SetCommandBar(resources::command_bar(user_options.story_running ? resources::story_menu
                                                                                : resources::idle_menu));
}

intptr_t CMainFrame::OnMessage(unsigned message, intptr_t, intptr_t) {
    if (message != UM_UPDATE_MENU) return 0;
    OnUpdateMenu();
    return 1;
}
