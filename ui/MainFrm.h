// MainFrm.h: the main frame: the window title and the command bar as the host layer changes
// them, the option commands with their check marks, the Help popup, the Macro popup, and the routing of every
// other command to the view or the application.
#pragma once

#include <string>

#include "host/host_view.h"
#include "platform/platform.h"

// Private window messages of the frame.
enum : unsigned {
    UM_UPDATE_MENU = platform::WM_USER + 1,
    UM_STORY_ENDED = platform::WM_USER + 2,  // wparam: the interpreter thread's exit code
};

class CVorlixCEApp;

class CMainFrame final : public platform::MessageTarget,
                         public platform::CommandTarget,
                         public HostFrame {
public:
    // The timer that ends the program when a story does not end soon after the user exits.
    static constexpr int exit_timer = 1;

    explicit CMainFrame(CVorlixCEApp& app) : m_app(app) {}

    // HostFrame: from the interpreter thread, carried to the user-interface thread.
    void UpdateMenu() override;
    void SetTitle(const char* title) override;
    void ResetDocument() override;
    void BringToForeground() override;

    void OnCommand(int command) override;
    bool IsChecked(int command) override;
    intptr_t OnMessage(unsigned message, intptr_t wparam, intptr_t lparam) override;

    // The Macro popup (the bar's second popup) made afresh from the macros.
    void RebuildMacroMenu();
    const platform::CommandBar& Bar() const { return m_bar; }
    const std::string& Title() const override { return m_title; }

private:
    void OnUpdateMenu();
    bool FillMacroPopup();
    bool OnOptionCommand(int command);
    bool OnHelpCommand(int command);
    void OnShowCompass();
    void OnEditMacros();
    bool OnMacro(int command);

    CVorlixCEApp& m_app;
    platform::CommandBar m_bar;
    std::string m_title = "Tellmoor";
};
