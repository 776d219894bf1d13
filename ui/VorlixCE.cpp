// VorlixCE.cpp: the application object.
#include "ui/VorlixCE.h"

CVorlixCEApp::CVorlixCEApp() {
    platform::backend().AttachView(&m_view);
    host_attach(&m_view, &m_frame);
}

CVorlixCEApp::~CVorlixCEApp() {
    host_attach(nullptr, nullptr);
    platform::backend().AttachView(nullptr);
}
