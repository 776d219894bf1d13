// keys.cpp: the translation of terminal keys and mouse reports.
#include "platform/term/keys.h"

#include <curses.h>

#include <algorithm>

#include "platform/platform.h"

namespace platform::term {

namespace {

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
    case KEY_F(10): return {KeyKind::f10};
    case KEY_RESIZE: return {KeyKind::resize};
    default: return {};
    }
}

// Ctrl and a letter arrives as the codes 1 to 26, which also hold backspace, tab and the two line
// ends. Those are picked out first, so Ctrl+I, code 9, comes out as tab and Ctrl+M, code 13, as
// enter.
Key character_key_of(char32_t code) {
    switch (code) {
    case '\r': case '\n': return {KeyKind::enter};
    case 8: case 127: return {KeyKind::backspace};
    case '\t': return {KeyKind::tab};
    case 27: return {KeyKind::escape};
    default: break;
    }
    // Code 3 gives 'a' + 3 - 1, which is 'c'.
    if (code >= 1 && code <= 26) return {KeyKind::control, char32_t('a' + code - 1)};
    // The control characters left over, 0, 28 to 31 and 128 to 159, become a key of kind none, for
    // which view_key has no message.
    if (code < 32 || (code >= 128 && code < 160)) return {};
    return {KeyKind::character, code};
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

// A button's number: 0 the first, 3 none; 4, 8 and 16 the modifiers; 32 a motion; 64 and
// more the wheel and the extra buttons.
MouseReport::Kind mouse_kind(int button, bool released) {
    // The order matters: 64 has the low bits of the first button and must not count as a press,
    // and 35, a motion with no button held, must be seen as motion before its low bits make it
    // other. A press with Ctrl, 16, still passes as the first button.
    if (button >= 64) return MouseReport::other;
    if (button & 32) return MouseReport::motion;
    if ((button & 3) != 0) return MouseReport::other;
    return released ? MouseReport::release : MouseReport::press;
}

}  // namespace

Key translate_key(bool function_key, unsigned code) {
    return function_key ? function_key_of(code) : character_key_of(char32_t(code));
}

std::optional<ViewKey> view_key(const Key& key) {
    switch (key.kind) {
    case KeyKind::character:
        // Characters beyond ASCII too: the view gives them the story's codes.
        if (key.code >= 32 && key.code != 127) return ViewKey{WM_CHAR, int(key.code)};
        return std::nullopt;
    case KeyKind::enter: return ViewKey{WM_CHAR, 13};
    case KeyKind::backspace: return ViewKey{WM_CHAR, 8};
    case KeyKind::tab: return ViewKey{WM_CHAR, 9};
    case KeyKind::escape: return ViewKey{WM_CHAR, 27};
    default: break;
    }
    // Kinds without a virtual key, such as back_tab, f10 and resize, end up with no message.
    if (std::optional<int> virtual_key = virtual_key_of(key.kind)) return ViewKey{WM_KEYDOWN, *virtual_key};
    return std::nullopt;
}

std::optional<MouseReport> parse_mouse_report(std::u32string_view parameters, char32_t final) {
    if ((final != U'M' && final != U'm') || parameters.empty() || parameters[0] != U'<') return std::nullopt;
    int numbers[3] = {0, 0, 0};
    int count = 0;
    bool digits = false;
    for (char32_t c : parameters.substr(1)) {
        // A semicolon counts only behind a digit and only twice, so an empty number or a fourth
        // one rejects the report.
        if (c == U';' && digits && count < 2) {
            ++count;
            digits = false;
        } else if (c >= U'0' && c <= U'9' && numbers[count] < 100000) {
            // The test above stops a number once it has reached 100000, so it ends at 999999 at
            // most and cannot overflow.
            numbers[count] = numbers[count] * 10 + int(c - U'0');
            digits = true;
        } else {
            return std::nullopt;
        }
    }
    if (count != 2 || !digits || numbers[1] < 1 || numbers[2] < 1) return std::nullopt;
    // The report has the column before the row and counts both from 1: "<0;12;5" with M is a press
    // at row 4, column 11.
    return MouseReport{mouse_kind(numbers[0], final == U'm'), numbers[2] - 1, numbers[1] - 1};
}

MouseReport old_mouse_report(char32_t button, char32_t column, char32_t row) {
    int number = int(button) - 32;
    // Here low bits of 3 mean that some button came up, without telling which. With 32 added they
    // belong to a motion, so 35 is left to mouse_kind.
    MouseReport::Kind kind = (number & 3) == 3 && number < 32 ? MouseReport::release : mouse_kind(number, false);
    return {number < 0 ? MouseReport::other : kind, std::max(int(row) - 33, 0), std::max(int(column) - 33, 0)};
}

}  // namespace platform::term
