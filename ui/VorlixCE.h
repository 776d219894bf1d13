// VorlixCE.h: the application object: the document, the main frame and the view, joined to
// the host layer.
#pragma once

#include "ui/MainFrm.h"
#include "ui/VorlixCEDoc.h"
#include "ui/VorlixCEView.h"

class CVorlixCEApp {
public:
    CVorlixCEApp();
    ~CVorlixCEApp();
    CVorlixCEApp(const CVorlixCEApp&) = delete;
    CVorlixCEApp& operator=(const CVorlixCEApp&) = delete;

    CVorlixCEDoc& Document() { return m_document; }
    CMainFrame& Frame() { return m_frame; }
    CVorlixCEView& View() { return m_view; }

private:
    CVorlixCEDoc m_document;
    CMainFrame m_frame{m_document};
    CVorlixCEView m_view;
};
