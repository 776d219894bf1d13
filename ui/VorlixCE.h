// VorlixCE.h: the application object: the document, the main frame and the view, joined to
// the host layer; the start and end of the interactive front ends and the application's own
// commands (About, open, exit).
#pragma once

#include <string>

#include "platform/profile_store.h"
#include "ui/MainFrm.h"
#include "ui/VorlixCEDoc.h"
#include "ui/VorlixCEView.h"

class CVorlixCEApp {
public:
    CVorlixCEApp();
    ~CVorlixCEApp();
    CVorlixCEApp(const CVorlixCEApp&) = delete;
    CVorlixCEApp& operator=(const CVorlixCEApp&) = delete;

    // The interactive front ends' start (the batch front end opens its story itself): the
    // settings from the store (without one the options stay as they are and nothing is
    // written), the idle bar and the title, and the story named on the command line, if any,
    // whose end then ends the program. False when that story cannot be opened.
    bool InitInstance(platform::ProfileStore* store, const std::string& story);
    // Writes the settings; false when they could not be written.
    bool ExitInstance();

    // The application's commands; false when the command is not one of them.
    bool OnAppCommand(int command);
    // User-interface thread: the interpreter thread has ended its story with the exit code.
    void OnStoryEnded(int exit_code);
    // The exit code of the story named on the command line (0 until it has ended).
    int ExitCode() const { return m_exitCode; }
    // Ends the user-interface loop.
    void Quit();

    CVorlixCEDoc& Document() { return m_document; }
    CMainFrame& Frame() { return m_frame; }
    CVorlixCEView& View() { return m_view; }
    platform::ProfileStore* Store() { return m_store; }

private:
    void OnAbout();
    void OnFileOpen();
    void OnExit();
    bool LeaveTheGame();

    CVorlixCEDoc m_document;
    CMainFrame m_frame{*this};
    CVorlixCEView m_view;
    platform::ProfileStore* m_store = nullptr;
    bool m_storyFromCommandLine = false;
    bool m_exitPending = false;  // the program ends when the running story has
    int m_exitCode = 0;
};
