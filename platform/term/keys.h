// keys.h: what the terminal reads: curses' key codes and characters turned into one kind of
// key, the window message that a key makes for the view, and the mouse's reports.
#pragma once

#include <optional>
#include <string_view>

namespace platform::term {

enum class KeyKind {
    none,       // nothing that the program uses
    character,  // a character, code holds it
    control,    // Ctrl and a letter, code holds the letter in lower case
    enter, backspace, tab, back_tab, escape,
    up, down, left, right, home, end, delete_key, insert, page_up, page_down,
    f10, resize,
};

struct Key {
    KeyKind kind = KeyKind::none;
    char32_t code = 0;
    bool operator==(const Key&) const = default;
};

// A key as wget_wch gave it: a curses key code when function_key is set, else a character.
Key translate_key(bool function_key, unsigned code);

struct ViewKey {
    unsigned message;  // WM_CHAR or WM_KEYDOWN
    int wparam;        // the character code or the virtual key
    bool operator==(const ViewKey&) const = default;
};

// The message that a key makes for the view: printable characters (ASCII and beyond) and the
// editing keys as characters, the cursor block as virtual keys; nothing for the others.
std::optional<ViewKey> view_key(const Key& key);

// A mouse report of xterm's SGR kind: ESC [ < button ; column ; row, then M when a button
// went down or the pointer moved, m when a button came up.
struct MouseReport {
    enum Kind { press, release, motion, other };  // press and release: of the first button
    Kind kind = other;
    int row = 0, column = 0;  // the cell, from 0
    bool operator==(const MouseReport&) const = default;
};

// The report in a control sequence's parameters and final character, if it is one.
std::optional<MouseReport> parse_mouse_report(std::u32string_view parameters, char32_t final);
// The older kind that a terminal without SGR reports sends: ESC [ M and three characters,
// each 32 more than the button and 33 more than the column and row.
MouseReport old_mouse_report(char32_t button, char32_t column, char32_t row);

}  // namespace platform::term
