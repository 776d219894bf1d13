// Shortcuts.cpp: taps, the command shortcuts, the compass and the hot keys (to be written).
#include "ui/VorlixCEView.h"

void CVorlixCEView::OnLButtonDown(int, int) {}
bool CVorlixCEView::OnViewCommand(int) { return false; }
void CVorlixCEView::OnSysChar(int) {}
const char* CVorlixCEView::CompassText(int, int) { return nullptr; }
std::string CVorlixCEView::WordAt(int, int) const { return ""; }
