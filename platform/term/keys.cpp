// keys.cpp: the translation of terminal keys, control sequences, mouse reports and pastes.
#include "platform/term/keys.h"

#include <curses.h>

#include <algorithm>

#include "platform/platform.h"
#include "platform/term/text.h"

namespace platform::term {

namespace {

// xterm's modifier parameter: 1 and the sum of 1 for Shift, 2 for Alt and 4 for Ctrl.
int xterm_modifiers(int parameter) {
    // A parameter of 5 leaves bits 4, Ctrl; 8 leaves 7, all three. 0 comes back both for 1, which
    // means no modifier, and for anything outside 1 to 8, so a caller cannot tell the two apart.
    int bits = parameter - 1;
    if (bits < 0 || bits > 7) return 0;
    return (bits & 1 ? key_shift : 0) | (bits & 2 ? key_alt : 0) | (bits & 4 ? key_ctrl : 0);
}

// The key is a copy, and its modifiers are replaced, not added to. A key of kind none gets them
// too, so the kind alone tells that there is no key.
Key with_modifiers(Key key, int modifiers) {
    key.modifiers = modifiers;
    return key;
}

// F13 and beyond are F1 to F12 again with modifiers, as xterm's description numbers them.
Key numbered_function_key(int number) {
    // The order is that of the blocks of twelve: F17 gives group 16 / 12 = 1 and number 16 % 12 +
    // 1 = 5, so Shift+F5. Six groups reach up to F72.
    static const int groups[] = {0, key_shift, key_ctrl, key_ctrl | key_shift, key_alt, key_alt | key_shift};
    int group = (number - 1) / 12;
    if (number < 1 || group >= int(std::size(groups))) return {};
    return {KeyKind::function, char32_t((number - 1) % 12 + 1), groups[group]};
}

// Kind none for an unknown code is what makes translate_key go on to the key's name.
Key function_key_of(unsigned code) {
    switch (code) {
    case KEY_ENTER: return {KeyKind::enter};
    case KEY_BACKSPACE: return {KeyKind::backspace};
    case KEY_BTAB: return {KeyKind::back_tab};
    case KEY_UP: return {KeyKind::up};
    case KEY_DOWN: return {KeyKind::down};
    case KEY_LEFT: return {KeyKind::left};
    case KEY_RIGHT: return {KeyKind::right};
    case KEY_HOME: return {KeyKind::home};
    case KEY_END: return {KeyKind::end};
    case KEY_DC: return {KeyKind::delete_key};
    case KEY_IC: return {KeyKind::insert};
    case KEY_PPAGE: return {KeyKind::page_up};
    case KEY_NPAGE: return {KeyKind::page_down};
    // Terminal descriptions commonly give the scroll keys KEY_SR and KEY_SF to Shift+Up and
    // Shift+Down, as curses has no codes of its own for those two.
    case KEY_SR: return {KeyKind::up, 0, key_shift};
    case KEY_SF: return {KeyKind::down, 0, key_shift};
    case KEY_SLEFT: return {KeyKind::left, 0, key_shift};
    case KEY_SRIGHT: return {KeyKind::right, 0, key_shift};
    case KEY_SHOME: return {KeyKind::home, 0, key_shift};
    case KEY_SEND: return {KeyKind::end, 0, key_shift};
    case KEY_SDC: return {KeyKind::delete_key, 0, key_shift};
    case KEY_SIC: return {KeyKind::insert, 0, key_shift};
    case KEY_SPREVIOUS: return {KeyKind::page_up, 0, key_shift};
    case KEY_SNEXT: return {KeyKind::page_down, 0, key_shift};
    // The keypad's keys that the terminal's description names, by their place.
    case KEY_A1: return {KeyKind::keypad, 7};
    case KEY_A3: return {KeyKind::keypad, 9};
    case KEY_B2: return {KeyKind::keypad, 5};
    case KEY_C1: return {KeyKind::keypad, 1};
    case KEY_C3: return {KeyKind::keypad, 3};
    case KEY_RESIZE: return {KeyKind::resize};
    default: break;
    }
    // KEY_F(n) is KEY_F0 + n, so the difference is the key's number. F63 falls in the last group
    // of numbered_function_key, as Alt+Shift+F3.
    if (code >= unsigned(KEY_F(1)) && code <= unsigned(KEY_F(63))) return numbered_function_key(int(code - KEY_F0));
    return {};
}

// A key by its name in the terminal's description: a keypad key beyond curses' own, or a
// modified key of the cursor block (kLFT5 is Left with xterm's modifier parameter 5, Ctrl).
Key named_key(std::string_view name) {
    static const std::pair<std::string_view, int> keypad[] = {
        {"kpZRO", 0}, {"kc2", 2}, {"kb1", 4}, {"kb3", 6}, {"ka2", 8},
    };
    for (auto [keypad_name, digit] : keypad)
        if (name == keypad_name) return {KeyKind::keypad, char32_t(digit)};
    static const std::pair<std::string_view, KeyKind> bases[] = {
        {"kUP", KeyKind::up},     {"kDN", KeyKind::down},       {"kLFT", KeyKind::left},
        {"kRIT", KeyKind::right}, {"kHOM", KeyKind::home},      {"kEND", KeyKind::end},
        {"kPRV", KeyKind::page_up}, {"kNXT", KeyKind::page_down}, {"kDC", KeyKind::delete_key},
        {"kIC", KeyKind::insert},
    };
    // translate_key's name is empty by default, and back() must not be called on an empty view.
    if (name.size() < 2) return {};
    char digit = name.back();
    // A name that does not end in 2 to 8 leaves 0 here, and the loop below then matches nothing.
    int modifiers = digit >= '2' && digit <= '8' ? xterm_modifiers(digit - '0') : 0;
    for (auto [base, kind] : bases)
        if (modifiers && name.substr(0, name.size() - 1) == base) return {kind, 0, modifiers};
    return {};
}

// Enter, Backspace, Tab and Escape are control codes themselves, so they are taken before the
// range of Ctrl and a letter. Ctrl+H, Ctrl+I, Ctrl+J and Ctrl+M therefore arrive as those keys and
// not as kind control.
Key character_key_of(char32_t code) {
    switch (code) {
    case '\r': case '\n': return {KeyKind::enter};
    case 8: case 127: return {KeyKind::backspace};
    case '\t': return {KeyKind::tab};
    case 27: return {KeyKind::escape};
    default: break;
    }
    if (code >= 1 && code <= 26) return {KeyKind::control, char32_t('a' + code - 1)};
    // Drops 0, 28 to 31 and the second block of control codes, 128 to 159, none of which is
    // printable.
    if (code < 32 || (code >= 128 && code < 160)) return {};
    return {KeyKind::character, code};
}

// The number in ESC [ n ~ of the cursor block and the function keys.
Key tilde_key(int number) {
    switch (number) {
    case 1: case 7: return {KeyKind::home};
    case 2: return {KeyKind::insert};
    case 3: return {KeyKind::delete_key};
    case 4: case 8: return {KeyKind::end};
    case 5: return {KeyKind::page_up};
    case 6: return {KeyKind::page_down};
    // The numbering skips 16 and 22, so the offset grows by one after each gap: 15 is F5, 17 is
    // F6, 21 is F10 and 23 is F11.
    case 11: case 12: case 13: case 14: case 15: return {KeyKind::function, char32_t(number - 10)};
    case 17: case 18: case 19: case 20: case 21: return {KeyKind::function, char32_t(number - 11)};
    case 23: case 24: return {KeyKind::function, char32_t(number - 12)};
    default: return {};
    }
}

// The key of the final character of ESC [ 1 ; m x or ESC O x.
Key lettered_key(char32_t final) {
    switch (final) {
    case U'A': return {KeyKind::up};
    case U'B': return {KeyKind::down};
    case U'C': return {KeyKind::right};
    case U'D': return {KeyKind::left};
    case U'H': return {KeyKind::home};
    case U'F': return {KeyKind::end};
    case U'P': case U'Q': case U'R': case U'S': return {KeyKind::function, char32_t(final - U'P' + 1)};
    default: return {};
    }
}

// The platform's virtual keys of the cursor block.
std::optional<int> virtual_key_of(KeyKind kind) {
    switch (kind) {
    case KeyKind::page_up: return 0x21;
    case KeyKind::page_down: return 0x22;
    case KeyKind::end: return 0x23;
    case KeyKind::home: return 0x24;
    case KeyKind::left: return 0x25;
    case KeyKind::up: return 0x26;
    case KeyKind::right: return 0x27;
    case KeyKind::down: return 0x28;
    case KeyKind::insert: return 0x2D;
    case KeyKind::delete_key: return 0x2E;
    default: return std::nullopt;
    }
}

// A button's number: 0 the first, 3 none; 4, 8 and 16 the modifiers; 32 a motion; 64 and 65
// the wheel, away from and towards the user; more the extra buttons.
MouseReport::Kind mouse_kind(int button, bool released) {
    // The wheel has to be tested first: 64 has neither bit 32 nor the low two bits set and would
    // pass for a press of the first button. With the modifiers masked out, 80 (64 + 16) is still
    // the wheel moving up.
    if (button >= 64) {
        int wheel = button & ~(4 | 8 | 16);
        return wheel == 64 ? MouseReport::wheel_up : wheel == 65 ? MouseReport::wheel_down : MouseReport::other;
    }
    if (button & 32) return MouseReport::motion;
    // Only the low two bits are compared, so a click with Shift (4) still counts as the first
    // button.
    if ((button & 3) != 0) return MouseReport::other;
    return released ? MouseReport::release : MouseReport::press;
}

}  // namespace

Key translate_key(bool function_key, unsigned code, std::string_view name) {
    if (!function_key) return character_key_of(char32_t(code));
    Key key = function_key_of(code);
    return key.kind == KeyKind::none ? named_key(name) : key;
}

// Reads at most two numbers, the key's and the modifiers'. A second semicolon or any other
// character makes the whole sequence no key.
Key control_sequence_key(std::u32string_view parameters, char32_t final) {
    int numbers[2] = {0, 0};
    int count = 0;
    for (char32_t c : parameters) {
        if (c == U';' && count == 0) {
            count = 1;
        } else if (c >= U'0' && c <= U'9' && numbers[count] < 1000) {
            numbers[count] = numbers[count] * 10 + int(c - U'0');
        } else {
            return {};
        }
    }
    int modifiers = count == 1 ? xterm_modifiers(numbers[1]) : 0;
    // A second number has to name at least one modifier; outside 2 to 8 the sequence is refused.
    if (count == 1 && !modifiers) return {};
    if (final == U'~') return with_modifiers(tilde_key(numbers[0]), modifiers);
    // Lettered keys come bare or with a first number of 1: "1;5D" passes, while "5D" gives no key.
    bool plain = parameters.empty() || (count == 1 && numbers[0] == 1);
    return plain ? with_modifiers(lettered_key(final), modifiers) : Key{};
}

Key single_shift_key(char32_t final) {
    // The ten letters run in step with the digits: 'w' is 7.
    if (final >= U'p' && final <= U'y') return {KeyKind::keypad, char32_t(final - U'p')};
    if (final == U'M') return {KeyKind::enter};
    return lettered_key(final);
}

// MenuBar::HandleKey uses the same test to leave the bar, so F10 with a modifier does neither.
bool is_bar_key(const Key& key) { return key.kind == KeyKind::function && key.code == 10 && key.modifiers == 0; }

std::optional<ViewKey> view_key(const Key& key) {
    switch (key.kind) {
    case KeyKind::character:
        // Characters beyond ASCII too: the view gives them the story's codes.
        if (key.code >= 32 && key.code != 127) return ViewKey{WM_CHAR, int(key.code)};
        return std::nullopt;
    // Reverses character_key_of: 'c' becomes 3 again.
    case KeyKind::control: return ViewKey{WM_CHAR, int(key.code - U'a' + 1)};
    case KeyKind::enter: return ViewKey{WM_CHAR, 13};
    case KeyKind::backspace: return ViewKey{WM_CHAR, 8};
    case KeyKind::tab: return ViewKey{WM_CHAR, 9};
    case KeyKind::escape: return ViewKey{WM_CHAR, 27};
    case KeyKind::function: return ViewKey{WM_KEYDOWN, vk_f1 + int(key.code) - 1, key.modifiers};
    case KeyKind::keypad: return ViewKey{WM_KEYDOWN, vk_numpad0 + int(key.code), key.modifiers};
    default: break;
    }
    // Back tab, resize and none have no virtual key and so make no message.
    if (std::optional<int> virtual_key = virtual_key_of(key.kind))
        return ViewKey{WM_KEYDOWN, *virtual_key, key.modifiers};
    return std::nullopt;
}

std::optional<MouseReport> parse_mouse_report(std::u32string_view parameters, char32_t final) {
    // The leading '<' tells this kind of report from other sequences ending in M or m; the test
    // for empty comes before the first character is read.
    if ((final != U'M' && final != U'm') || parameters.empty() || parameters[0] != U'<') return std::nullopt;
    int numbers[3] = {0, 0, 0};
    int count = 0;
    bool digits = false;
    for (char32_t c : parameters.substr(1)) {
        // A semicolon needs a digit before it, so an empty field as in "<0;;5" is refused.
        if (c == U';' && digits && count < 2) {
            ++count;
            digits = false;
        } else if (c >= U'0' && c <= U'9' && numbers[count] < 100000) {
            numbers[count] = numbers[count] * 10 + int(c - U'0');
            digits = true;
        } else {
            return std::nullopt;
        }
    }
    if (count != 2 || !digits || numbers[1] < 1 || numbers[2] < 1) return std::nullopt;
    // The report counts from 1 and gives the column first, while MouseReport takes the row first:
    // "<0;10;5" with M is a press at row 4, column 9.
    return MouseReport{mouse_kind(numbers[0], final == U'm'), numbers[2] - 1, numbers[1] - 1};
}

MouseReport old_mouse_report(char32_t button, char32_t column, char32_t row) {
    int number = int(button) - 32;
    // In this kind the low bits 3 mean a release without saying of which button. The bound of 32
    // keeps motion with no button held, 35, from being read as one.
    MouseReport::Kind kind = (number & 3) == 3 && number < 32 ? MouseReport::release : mouse_kind(number, false);
    // A negative number's bits mislead, as -1 ends in 3 like a release, so it becomes other.
    // Characters below 33 are held at cell 0.
    return {number < 0 ? MouseReport::other : kind, std::max(int(row) - 33, 0), std::max(int(column) - 33, 0)};
}

namespace {

constexpr std::wstring_view paste_end_marker = L"\033[201~";

}  // namespace

bool is_paste_start(std::u32string_view parameters, char32_t final) { return final == U'~' && parameters == U"200"; }

// Beyond 65536 + 6 characters, each new one pushes out the character at index 65536, the oldest of
// the tail. The last six thus stay in sequence and the end marker is still recognised after a
// paste of any length.
bool PastedText::Add(char32_t c) {
    m_text += wchar_t(c);
    // Past the limit only the last characters are kept, in case they end the paste.
    if (m_text.size() > max_length + paste_end_marker.size()) m_text.erase(max_length, 1);
    return m_text.ends_with(paste_end_marker);
}

std::string PastedText::Take() {
    // The marker is cut off if it has come; otherwise the text so far is taken. The limit then
    // drops what is left of the tail kept by Add.
    size_t end = m_text.ends_with(paste_end_marker) ? m_text.size() - paste_end_marker.size() : m_text.size();
    m_text.resize(std::min(end, max_length));
    std::string text = narrow(m_text);
    // Without this the next paste would be appended to this one.
    m_text.clear();
    return text;
}

}  // namespace platform::term
