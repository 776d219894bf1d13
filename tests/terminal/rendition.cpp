// rendition.cpp: a small reader of a terminal's output, for the tests.
#include "tests/terminal/rendition.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

// Turns captured terminal output into plain text plus a look for each byte. The constructor walks
// the bytes once, carrying a current look that apply_rendition changes at each rendition sequence;
// LookOf then searches the text and uses the offset found as the index into the looks.
std::ostream& operator<<(std::ostream& out, const Look& look) {
    return out << (look.bold ? "bold " : "") << (look.italic ? "italic " : "") << (look.reverse ? "reverse " : "")
               << "[" << look.foreground << "] on [" << look.background << "]";
}

namespace {

void apply_rendition(Look& look, const std::string& parameters) {
    std::vector<std::string> numbers;
    std::stringstream split(parameters);
    // An empty parameter counts as 0, so "1;;3" sets bold, resets, then ends as italic alone.
    for (std::string number; std::getline(split, number, ';');) numbers.push_back(number.empty() ? "0" : number);
    if (numbers.empty()) numbers.push_back("0");
    for (size_t i = 0; i < numbers.size(); ++i) {
        int n = std::atoi(numbers[i].c_str());
        if (n == 0) look = {};
        else if (n == 1) look.bold = true;
        else if (n == 22) look.bold = false;
        else if (n == 3) look.italic = true;
        else if (n == 23) look.italic = false;
        else if (n == 7) look.reverse = true;
        else if (n == 27) look.reverse = false;
        else if (n == 39) look.foreground.clear();
        else if (n == 49) look.background.clear();
        else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) look.foreground = numbers[i];
        else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) look.background = numbers[i];
        else if (n == 38 || n == 48) {
            // Form 2 has four parameters after the 38 or 48, other forms two: "38;5;196" gives
            // "5;196;".
            size_t count = i + 1 < numbers.size() && numbers[i + 1] == "2" ? 4 : 2;
            std::string colour;
            for (size_t k = 1; k <= count && i + k < numbers.size(); ++k) colour += numbers[i + k] + ";";
            (n == 38 ? look.foreground : look.background) = colour;
            // Skips the colour's parameters; otherwise the 1 of "38;5;1" would turn on bold.
            i += count;
        }
    }
}

}  // namespace

Rendition::Rendition(const std::string& output) {
    Look look;
    for (size_t i = 0; i < output.size(); ++i) {
        if (output[i] != '\033') {
            m_text += output[i];
            // Pushed together with the byte, newlines included, so both members keep equal
            // lengths.
            m_looks.push_back(look);
            continue;
        }
        char kind = i + 1 < output.size() ? output[i + 1] : 0;
        if (kind == '[') {
            size_t end = i + 2;
            while (end < output.size() && (output[end] < 0x40 || output[end] > 0x7E)) ++end;
            // A sequence cut off before its final byte changes nothing, and the loop ends.
            if (end < output.size() && output[end] == 'm') apply_rendition(look, output.substr(i + 2, end - i - 2));
            i = end;
        } else if (kind == ']') {
            // Without a BEL, find gives npos, which the loop's ++i would wrap to 0; min stops at
            // the end instead.
            i = std::min(output.find('\a', i), output.size());
        } else {
            i += kind == '(' ? 2 : 1;
        }
    }
}

bool Rendition::LookOf(const std::string& text, Look& look) const {
    size_t at = m_text.find(text);
    if (at == std::string::npos) return false;
    look = m_looks[at];
    return true;
}
