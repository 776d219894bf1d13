// rendition.h: what a terminal shows, read back from the text and the select-graphic-rendition
// sequences sent to it (or that tmux's capture-pane -e gives): each character with its look.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct Look {
    bool bold = false, italic = false, reverse = false;
    std::string foreground, background;  // the colour's parameters ("5;196;"); empty: the terminal's own
    bool operator==(const Look&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Look& look);

class Rendition {
public:
    // Reads the output: escape sequences other than a rendition's are passed over.
    explicit Rendition(const std::string& output);
    const std::string& Text() const { return m_text; }
    // The look of the first character of the first place that shows the text, if it shows.
    bool LookOf(const std::string& text, Look& look) const;

private:
    std::string m_text;
    std::vector<Look> m_looks;  // one a byte of the text
};
