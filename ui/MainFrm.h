// MainFrm.h: the main frame: title and command bar, as the host layer changes them.
#pragma once

#include "host/host_view.h"
#include "platform/platform.h"

enum : unsigned { UM_UPDATE_MENU = platform::WM_USER + 1 };

class CVorlixCEDoc;

class CMainFrame final : public platform::MessageTarget, public HostFrame {
public:
    explicit CMainFrame(CVorlixCEDoc& document) : m_document(document) {}

    void UpdateMenu() override;
    void SetTitle(const char* title) override;
    void ResetDocument() override;
    void BringToForeground() override;

    intptr_t OnMessage(unsigned message, intptr_t wparam, intptr_t lparam) override;

private:
    void OnUpdateMenu();

    CVorlixCEDoc& m_document;
};
