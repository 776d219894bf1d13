// AboutDlg.h: the About box (dialog 100): the running story's name, release and serial
// number, or the program's build date while no story runs.
#pragma once

#include <string>
#include <utility>

#include "platform/platform.h"

class CAboutDlg final : public platform::DialogHandler {
public:
    // The main window's title: a known story's own, or "Tellmoor".
    explicit CAboutDlg(std::string title) : m_title(std::move(title)) {}

    void OnInitDialog(platform::Dialog& dialog) override;

private:
    std::string StoryText() const;

    std::string m_title;
};
