// AboutDlg.cpp: the About box's text.
#include "ui/AboutDlg.h"

#include <cstring>

#include "core/machine.h"
#include "host/user_options.h"
#include "resources/resources.h"

// A story without a known title is named by its file name cut after its first ".", which
// stays: tale.dat gives "tale.".
static std::string story_name(const std::string& path) {
    size_t separator = path.find_last_of("\\/");
    std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot + 1);
}

std::string CAboutDlg::StoryText() const {
    std::string name = m_title == "Tellmoor" ? story_name(user_options.story_path) : m_title;
    return "Story: " + name + "\nRelease: " + std::to_string(header.release) + "  SerialNo: " +
           std::string(header.serial, strnlen(header.serial, 6));
}

void CAboutDlg::OnInitDialog(platform::Dialog& dialog) {
    // __DATE__ reads "Mmm dd yyyy", with a blank before a day of one digit.
    std::string text =
        user_options.story_running ? StoryText() : std::string("Compiled: ") + __DATE__;
    dialog.SetText(resources::about_story_text, text);
}
