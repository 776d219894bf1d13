// AboutDlg.cpp: the About box's text.
#include "ui/AboutDlg.h"

#include <cstring>

#include "core/machine.h"
#include "host/known_stories.h"
#include "host/user_options.h"
#include "resources/resources.h"

// A story without a title of its own (the window shows its file name) is named by its file
// name cut after its first ".", which stays: tale.dat gives "tale.".
static std::string story_name(const std::string& path) {
    std::string name = story_file_name(path);
    size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot + 1);
}

std::string CAboutDlg::StoryText() const {
    const std::string& path = user_options.story_path;
    bool untitled = m_title == "Tellmoor" || m_title == story_file_name(path);
    std::string name = untitled ? story_name(path) : m_title;
    return "Story: " + name + "\nRelease: " + std::to_string(header.release) + "  SerialNo: " +
           std::string(header.serial, strnlen(header.serial, 6));
}

void CAboutDlg::OnInitDialog(platform::Dialog& dialog) {
    // __DATE__ reads "Mmm dd yyyy", with a blank before a day of one digit.
    std::string text =
        user_options.story_running ? StoryText() : std::string("Compiled: ") + __DATE__;
    dialog.SetText(resources::about_story_text, text);
}
