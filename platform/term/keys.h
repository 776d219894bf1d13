// keys.h: what the terminal reads: curses' key codes, control sequences and characters turned
// into one kind of key with its modifiers, the window message that a key makes for the view,
// the mouse's reports and pasted text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::term {

enum class KeyKind {
    none,       // nothing that the program uses
    character,  // a character, code holds it
    control,    // Ctrl and a letter, code holds the letter in lower case
    enter, backspace, tab, back_tab, escape,
    up, down, left, right, home, end, delete_key, insert, page_up, page_down,
    function,  // F1 to F12, code holds the number
    keypad,    // a digit of the keypad, told apart from the other digits; code holds it
    resize,
};

struct Key {
    KeyKind kind = KeyKind::none;
    char32_t code = 0;
    int modifiers = 0;  // platform's key_shift, key_ctrl and key_alt
    bool operator==(const Key&) const = default;
};

// A key as wget_wch gave it: a curses key code when function_key is set, else a character.
// A key code beyond curses' own comes with the name that the terminal's description gives it
// ("kLFT5": Ctrl+Left).
Key translate_key(bool function_key, unsigned code, std::string_view name = {});

// The key of a control sequence that curses left alone: ESC [ parameters final, as xterm
// sends the cursor block and function keys with their modifiers ("1;5D": Ctrl+Left).
Key control_sequence_key(std::u32string_view parameters, char32_t final);
// The key of ESC O and a character: F1 to F4, the keypad's digits in its application mode,
// the arrows and Enter.
Key single_shift_key(char32_t final);

// F10 alone takes the command bar.
bool is_bar_key(const Key& key);

struct ViewKey {
    unsigned message;  // WM_CHAR or WM_KEYDOWN
    int wparam;        // the character code or the virtual key
    int lparam = 0;    // the modifiers of a WM_KEYDOWN
    bool operator==(const ViewKey&) const = default;
};

// The message that a key makes for the view: printable characters (ASCII and beyond), the
// editing keys and Ctrl and a letter (1 to 26) as characters, the cursor block, the function
// keys and the keypad's digits as virtual keys with their modifiers; nothing for the others.
std::optional<ViewKey> view_key(const Key& key);

// A mouse report of xterm's SGR kind: ESC [ < button ; column ; row, then M when a button
// went down or the pointer moved, m when a button came up.
struct MouseReport {
    enum Kind { press, release, motion, wheel_up, wheel_down, other };  // press and release: of the first button
    Kind kind = other;
    int row = 0, column = 0;  // the cell, from 0
    bool operator==(const MouseReport&) const = default;
};

// The report in a control sequence's parameters and final character, if it is one.
std::optional<MouseReport> parse_mouse_report(std::u32string_view parameters, char32_t final);
// The older kind that a terminal without SGR reports sends: ESC [ M and three characters,
// each 32 more than the button and 33 more than the column and row.
MouseReport old_mouse_report(char32_t button, char32_t column, char32_t row);

// Bracketed paste: ESC [ 200 ~, the text, ESC [ 201 ~.
bool is_paste_start(std::u32string_view parameters, char32_t final);

// The characters of a bracketed paste as they come, up to the sequence that ends it. A paste
// longer than max_length characters keeps its beginning.
class PastedText {
public:
    static constexpr size_t max_length = 65536;
    // Takes the next character; true when it completed the end of the paste.
    bool Add(char32_t c);
    // The text pasted, in UTF-8; the collector is empty again.
    std::string Take();

private:
    std::wstring m_text;
};

}  // namespace platform::term
