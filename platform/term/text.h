// text.h: text as the terminal shows it: UTF-8 to wide characters and back (bytes that are
// not UTF-8 survive the round trip), and words wrapped to a width.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::term {

// A byte that is not part of a UTF-8 sequence becomes 0xDC00 + byte, and back again, so that a
// file name in another encoding is shown and returned unchanged.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view text);

// The text broken into lines of at most width characters, at blanks where it can and inside
// a word that is longer than a line; '\n' ends a line.
std::vector<std::wstring> wrap_text(std::wstring_view text, int width);

// Whether the terminal shows the character in one cell: in a UTF-8 locale (as the terminal's
// set-up chose it), one of width 1; in any other, printable ASCII only, since what a byte
// beyond it shows is not known.
bool shows_in_one_cell(char32_t c);

// The text with characters that a terminal would take as controls shown as blanks, and those
// that are no characters (a byte that is not UTF-8) as "?".
std::wstring printable(std::wstring_view text);

}  // namespace platform::term
