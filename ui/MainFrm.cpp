// MainFrm.cpp: the command bar of the idle and running states, the window title, the option
// commands and their check marks, the Help popup's texts, and the macros. Everything here but the HostFrame calls runs
// on the user-interface thread.
#include "ui/MainFrm.h"

#include <algorithm>

#include "host/host_view.h"
#include "host/user_options.h"
#include "resources/resources.h"
#include "ui/MacroDialog.h"
#include "ui/VorlixCE.h"

using platform::backend;
using namespace resources;

namespace {

template <class Flag>
void toggle(Flag& flag) {
    flag = flag ? 0 : 1;
}

// A font option: chosen again (or after the other font), it goes back to the system's font.
void toggle_font(int height, int width) {
    UserOptions& options = user_options;
    bool on = options.font_height == height || options.font_width == width;
    options.font_height = on ? 0 : height;
    options.font_width = on ? 0 : width;
}

int used_macros() { return std::clamp(user_options.macro_count, 0, max_macros); }

}  // namespace

void CMainFrame::UpdateMenu() { platform::SendMessage(*this, UM_UPDATE_MENU); }

void CMainFrame::SetTitle(const char* title) {
    std::string text = title;
    backend().Send([&] {
        m_title = text;
        backend().SetTitle(text);
    });
}

void CMainFrame::ResetDocument() { m_app.Document().OnNewDocument(); }

void CMainFrame::BringToForeground() {
    backend().Send([] { backend().BringToForeground(); });
}

// The Macro popup of the story's bar: the macros, a separator and "Edit Macros". False when
// the bar has none (the idle bar's second popup is Options).
bool CMainFrame::FillMacroPopup() {
    if (m_bar.menu != story_menu || m_bar.popups.size() < 2) return false;
    std::vector<platform::MenuItem>& items = m_bar.popups[1].items;
    items.clear();
    for (int i = 0; i < used_macros(); ++i)
        items.push_back({first_macro_command + i, user_options.macro_names[i]});
    items.push_back({});
    items.push_back({command_edit_macros, "Edit Macros"});
    return true;
}

void CMainFrame::RebuildMacroMenu() {
    if (FillMacroPopup()) backend().SetCommandBar(m_bar);
}

// The bar comes fresh from the resources; the story's bar gets its macros at once.
void CMainFrame::OnUpdateMenu() {
    m_bar = command_bar(user_options.story_running ? story_menu : idle_menu);
    FillMacroPopup();
    backend().SetCommandBar(m_bar);
}

void CMainFrame::OnCommand(int command) {
    if (OnOptionCommand(command) || OnHelpCommand(command) || OnMacro(command)) return;
    if (command == command_show_compass) OnShowCompass();
    else if (command == command_edit_macros) OnEditMacros();
    else if (!m_app.View().OnViewCommand(command)) m_app.OnAppCommand(command);
}

// The options change at once, also while a story runs: the view shows the display options
// from now on, and the story finds the header's flags (text styles, colours, the Tandy bit)
// at its next start. A colour or font chosen here is the user's own, kept after a story whose
// known-story entry changed it.
bool CMainFrame::OnOptionCommand(int command) {
    if (command < command_small_font || command > command_resume) return false;
    UserOptions& options = user_options;
    switch (command) {
    case command_small_font: toggle_font(14, 8); break;
    case command_terminal_font: toggle_font(13, 3); break;
    case command_bold_font: options.base_style = options.base_style ? 0 : 2; break;
    case command_text_styles: toggle(options.use_styles); break;
    case command_colours: toggle(options.use_colours); break;
    case command_expand_abbreviations: toggle(options.expand_abbreviations); break;
    case command_tandy_bit: toggle(options.tandy_bit); break;
    case command_ignore_errors: toggle(options.ignore_errors); break;
    case command_resume: toggle(options.resume); break;
    default: break;
    }
    if (command <= command_colours) {
        host_keep_user_display_options();
        m_app.View().ApplyDisplayOptions();
    }
    return true;
}

bool CMainFrame::OnHelpCommand(int command) {
    if (command == command_help_keys) backend().MessageBox(help_keys_text, "Keys");
    else if (command == command_help_mouse) backend().MessageBox(help_mouse_text, "Mouse");
    else return false;
    return true;
}

bool CMainFrame::IsChecked(int command) {
    const UserOptions& options = user_options;
    switch (command) {
    case command_small_font: return options.font_height == 14 && options.font_width == 8;
    case command_terminal_font: return options.font_width == 3 && options.font_height == 13;
    case command_bold_font: return options.base_style != 0;
    case command_text_styles: return options.use_styles != 0;
    case command_colours: return options.use_colours != 0;
    case command_expand_abbreviations: return options.expand_abbreviations == 1;
    case command_tandy_bit: return options.tandy_bit != 0;
    case command_ignore_errors: return options.ignore_errors == 1;
    case command_resume: return options.resume != 0;
    case command_show_compass: return options.show_compass != 0;
    default: return false;
    }
}

void CMainFrame::OnShowCompass() {
    toggle(user_options.show_compass);
    m_app.View().CompassShownOrHidden();
    backend().Invalidate(true);
}

void CMainFrame::OnEditMacros() {
    CMacroDialog dialog;
    if (backend().RunDialog(macro_dialog, dialog) != platform::dialog_ok) return;
    dialog.Keep(m_app.Store());
    RebuildMacroMenu();
}

// Macro i types its action as a whole line, in place of what was typed.
bool CMainFrame::OnMacro(int command) {
    int index = command - first_macro_command;
    if (index < 0 || index >= used_macros()) return false;
    CVorlixCEView& view = m_app.View();
    if (view.AcceptsInput())
        view.SendText(user_options.macro_actions[index].c_str(), true, true);
    return true;
}

intptr_t CMainFrame::OnMessage(unsigned message, intptr_t wparam, intptr_t) {
    switch (message) {
    case UM_UPDATE_MENU:
        OnUpdateMenu();
        return 1;
    case UM_STORY_ENDED:
        m_app.OnStoryEnded(int(wparam));
        return 1;
    case platform::WM_TIMER:
        if (wparam != exit_timer) return 0;
        m_app.Quit();
        return 1;
    default:
        return 0;
    }
}
