// VorlixCE.cpp: the application object. Exiting while a story runs ends the story as the end
// of its input would, also one that computes and never reads again (its interpreter stops at
// the next instruction), so that its transcript and recording are closed whole; the program
// ends when the story has, or two seconds later if it is stuck elsewhere.
#include "ui/VorlixCE.h"

#include "core/machine.h"
#include "host/host_view.h"
#include "host/user_options.h"
#include "platform/exit_signals.h"
#include "resources/resources.h"
#include "ui/AboutDlg.h"
#include "ui/Settings.h"

using platform::backend;
using namespace resources;

namespace {

constexpr int exit_wait_ms = 2000;

// The Save button ends the dialog with its own result.
class LeaveQuestion final : public platform::DialogHandler {
public:
    void OnButton(platform::Dialog& dialog, int control) override {
        if (control == leave_save) dialog.End(leave_save);
        else DialogHandler::OnButton(dialog, control);
    }
};

void show_input_panel(bool on) {
    platform::SipInfo sip;
    if (!backend().GetSipInfo(sip) || sip.panel_on == on) return;
    sip.panel_on = on;
    backend().SetSipInfo(sip);
}

}  // namespace

CVorlixCEApp::CVorlixCEApp() {
    backend().AttachView(&m_view);
    backend().AttachFrame(&m_frame);
    host_attach(&m_view, &m_frame);
    m_document.TellEndTo(&m_frame);
}

CVorlixCEApp::~CVorlixCEApp() {
    m_document.JoinEndedThread();
    host_attach(nullptr, nullptr);
    backend().AttachFrame(nullptr);
    backend().AttachView(nullptr);
}

bool CVorlixCEApp::InitInstance(platform::ProfileStore* store, const std::string& story) {
    m_store = store;
    if (store) {
        std::string problem = settings_read_message(*store);
        if (!problem.empty()) backend().MessageBox(problem, "Tellmoor");
        load_settings(*store);
    }
    m_frame.UpdateMenu();
    m_frame.SetTitle("Tellmoor");
    show_input_panel(true);
    if (story.empty()) return true;
    m_storyFromCommandLine = true;
    return m_document.OnOpenDocument(story);
}

bool CVorlixCEApp::ExitInstance() {
    bool saved = true;
    if (m_store) {
        save_settings(*m_store);
        saved = m_store->Save();
    }
    show_input_panel(false);
    return saved;
}

bool CVorlixCEApp::OnAppCommand(int command) {
    switch (command) {
    case command_about: OnAbout(); return true;
    case command_open: OnFileOpen(); return true;
    case command_close:
    case command_exit: OnExit(); return true;
    case command_new: m_document.OnNewDocument(); return true;
    // The document holds nothing, so a save writes nothing (never the story file); the edit
    // keys have nothing to act on.
    case command_save:
    case command_undo_edit:
    case command_cut:
    case command_copy:
    case command_paste: return true;
    default: return false;
    }
}

void CVorlixCEApp::OnAbout() {
    CAboutDlg dialog(m_frame.Title());
    backend().RunDialog(about_dialog, dialog);
}

// A running story is not replaced: the file chosen meanwhile is refused without a word.
void CVorlixCEApp::OnFileOpen() {
    std::optional<std::string> path = backend().FileDialog(true, "", user_options.current_dir);
    if (!path || m_document.ThreadRunning()) return;
    if (!m_document.OnOpenDocument(*path)) backend().MessageBox("Cannot open " + *path, "Tellmoor");
}

// A player who left the option Resume off is asked before the game in progress is lost; not
// at a signal, and not where the command line chose for the option.
bool CVorlixCEApp::LeaveTheGame() {
    if (user_options.resume || host_settings.resume.has_value() || platform::exit_signal()) return true;
    LeaveQuestion question;
    int answer = backend().RunDialog(leave_dialog, question);
    if (answer == leave_save) m_view.OnViewCommand(command_save_game);
    return answer == platform::dialog_ok;
}

void CVorlixCEApp::OnExit() {
    if (!m_document.ThreadRunning()) {
        Quit();
        return;
    }
    if (!m_exitPending && !LeaveTheGame()) return;
    m_exitPending = true;
    m_view.CloseInput();
    request_stop();
    backend().SetTimer(m_frame, CMainFrame::exit_timer, exit_wait_ms);
}

void CVorlixCEApp::OnStoryEnded(int exit_code) {
    if (m_storyFromCommandLine) m_exitCode = exit_code;
    if (m_exitPending || m_storyFromCommandLine) Quit();
    m_storyFromCommandLine = false;
}

void CVorlixCEApp::Quit() {
    backend().KillTimer(m_frame, CMainFrame::exit_timer);
    backend().Quit();
}
