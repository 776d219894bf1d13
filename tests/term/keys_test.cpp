// keys_test.cpp: what the terminal reads, as keys, and what the keys make for the view.
#include <gtest/gtest.h>

#include <curses.h>

#include "platform/platform.h"
#include "platform/term/keys.h"

using namespace platform::term;
using platform::WM_CHAR;
using platform::WM_KEYDOWN;

struct KeyCase {
    // Tells curses key codes from characters. The two ranges overlap: KEY_DOWN is 258, which is
    // also a letter's code point.
    bool function_key;
    unsigned code;
    // The code in a key is filled in for characters and control letters; for the other kinds it
    // stays at its default.
    Key key;
};

class KeyTranslation : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslation, GivesTheKey) {
    // The message names the kind of input and its number, since the same number can stand in both
    // tables.
    EXPECT_EQ(translate_key(GetParam().function_key, GetParam().code), GetParam().key)
        << (GetParam().function_key ? "key code " : "character ") << GetParam().code;
}

// Codes 1 to 26 become Ctrl and a letter by adding 96: 3 gives 99, 'c'. The exceptions are 8, 9,
// 10 and 13, which are Backspace, Tab and Enter and must be tested for first. 27 is Escape. What
// is left of the control codes, such as 0, 28, 31 and 0x9B, gives the empty key, while 0xE9 above
// them is a letter again.
INSTANTIATE_TEST_SUITE_P(
    Characters, KeyTranslation,
    ::testing::Values(KeyCase{false, 'a', {KeyKind::character, 'a'}}, KeyCase{false, ' ', {KeyKind::character, ' '}},
                      KeyCase{false, 0xE9, {KeyKind::character, 0xE9}}, KeyCase{false, '\r', {KeyKind::enter}},
                      KeyCase{false, '\n', {KeyKind::enter}}, KeyCase{false, 127, {KeyKind::backspace}},
                      KeyCase{false, 8, {KeyKind::backspace}}, KeyCase{false, '\t', {KeyKind::tab}},
                      KeyCase{false, 27, {KeyKind::escape}}, KeyCase{false, 1, {KeyKind::control, 'a'}},
                      KeyCase{false, 3, {KeyKind::control, 'c'}}, KeyCase{false, 17, {KeyKind::control, 'q'}},
                      KeyCase{false, 19, {KeyKind::control, 's'}}, KeyCase{false, 26, {KeyKind::control, 'z'}},
                      KeyCase{false, 0, {}}, KeyCase{false, 28, {}}, KeyCase{false, 31, {}},
                      KeyCase{false, 0x9B, {}}));

// Codes without a use here, such as F1, give the empty key and not an error. KEY_MOUSE is among
// them: it carries no key. KEY_RESIZE does get a kind, although nobody pressed it, so that a
// change of size arrives in the same stream as the keys.
INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, KeyTranslation,
    ::testing::Values(KeyCase{true, KEY_ENTER, {KeyKind::enter}}, KeyCase{true, KEY_BACKSPACE, {KeyKind::backspace}},
                      KeyCase{true, KEY_BTAB, {KeyKind::back_tab}}, KeyCase{true, KEY_UP, {KeyKind::up}},
                      KeyCase{true, KEY_DOWN, {KeyKind::down}}, KeyCase{true, KEY_LEFT, {KeyKind::left}},
                      KeyCase{true, KEY_RIGHT, {KeyKind::right}}, KeyCase{true, KEY_HOME, {KeyKind::home}},
                      KeyCase{true, KEY_END, {KeyKind::end}}, KeyCase{true, KEY_DC, {KeyKind::delete_key}},
                      KeyCase{true, KEY_IC, {KeyKind::insert}}, KeyCase{true, KEY_PPAGE, {KeyKind::page_up}},
                      KeyCase{true, KEY_NPAGE, {KeyKind::page_down}}, KeyCase{true, unsigned(KEY_F(10)), {KeyKind::f10}},
                      KeyCase{true, unsigned(KEY_F(1)), {}}, KeyCase{true, KEY_RESIZE, {KeyKind::resize}},
                      KeyCase{true, KEY_MOUSE, {}}));

struct ViewKeyCase {
    Key key;
    // Empty when the key means nothing to the view and no message is to be sent.
    std::optional<ViewKey> message;
};

class ViewKeys : public ::testing::TestWithParam<ViewKeyCase> {};

TEST_P(ViewKeys, MakeTheirMessage) {
    // The kind and code are printed as numbers, which identify the failing row.
    EXPECT_EQ(view_key(GetParam().key), GetParam().message) << int(GetParam().key.kind) << " " << uint32_t(GetParam().key.code);
}

// Characters and the four keys with an ASCII code go as WM_CHAR, movement and editing keys as
// WM_KEYDOWN with a virtual-key code. The message has to travel with the number: 0x26 is Up in a
// WM_KEYDOWN but '&' in a WM_CHAR. Ctrl letters, Shift+Tab and F10 make no message.
INSTANTIATE_TEST_SUITE_P(
    Table, ViewKeys,
    ::testing::Values(ViewKeyCase{{KeyKind::character, 'a'}, ViewKey{WM_CHAR, 'a'}},
                      ViewKeyCase{{KeyKind::character, ' '}, ViewKey{WM_CHAR, ' '}},
                      ViewKeyCase{{KeyKind::character, '~'}, ViewKey{WM_CHAR, '~'}},
                      ViewKeyCase{{KeyKind::character, 0xE9}, ViewKey{WM_CHAR, 0xE9}},  // the view finds its code
                      ViewKeyCase{{KeyKind::enter}, ViewKey{WM_CHAR, 13}},
                      ViewKeyCase{{KeyKind::backspace}, ViewKey{WM_CHAR, 8}},
                      ViewKeyCase{{KeyKind::tab}, ViewKey{WM_CHAR, 9}},
                      ViewKeyCase{{KeyKind::escape}, ViewKey{WM_CHAR, 27}},
                      ViewKeyCase{{KeyKind::up}, ViewKey{WM_KEYDOWN, 0x26}},
                      ViewKeyCase{{KeyKind::down}, ViewKey{WM_KEYDOWN, 0x28}},
                      ViewKeyCase{{KeyKind::left}, ViewKey{WM_KEYDOWN, 0x25}},
                      ViewKeyCase{{KeyKind::right}, ViewKey{WM_KEYDOWN, 0x27}},
                      ViewKeyCase{{KeyKind::home}, ViewKey{WM_KEYDOWN, 0x24}},
                      ViewKeyCase{{KeyKind::end}, ViewKey{WM_KEYDOWN, 0x23}},
                      ViewKeyCase{{KeyKind::delete_key}, ViewKey{WM_KEYDOWN, 0x2E}},
                      ViewKeyCase{{KeyKind::insert}, ViewKey{WM_KEYDOWN, 0x2D}},
                      ViewKeyCase{{KeyKind::page_up}, ViewKey{WM_KEYDOWN, 0x21}},
                      ViewKeyCase{{KeyKind::page_down}, ViewKey{WM_KEYDOWN, 0x22}},
                      ViewKeyCase{{KeyKind::control, 'q'}, std::nullopt},
                      ViewKeyCase{{KeyKind::back_tab}, std::nullopt},
                      ViewKeyCase{{KeyKind::f10}, std::nullopt}));

struct MouseCase {
    // The part of the sequence before its final character, with the leading '<' still on it.
    std::u32string parameters;
    // 'M' for a press or a movement and 'm' for a release; in this form the button number does not
    // tell the two apart.
    char32_t final;
    // Empty when the sequence is not a well-formed mouse report.
    std::optional<MouseReport> report;
};

class MouseReports : public ::testing::TestWithParam<MouseCase> {};

TEST_P(MouseReports, AreReadFromTheirControlSequence) {
    EXPECT_EQ(parse_mouse_report(GetParam().parameters, GetParam().final), GetParam().report);
}

// The numbers are button, column and row counted from 1, while the report has row first and counts
// from 0: "<0;11;3" becomes row 2, column 10. In the button number 16 is Ctrl and is ignored, 32
// means movement and 64 the wheel, so 35 is movement with no button held. A column of 0, a missing
// or extra number, one too large for an int, another final character or no '<' are all refused.
INSTANTIATE_TEST_SUITE_P(
    Table, MouseReports,
    ::testing::Values(MouseCase{U"<0;11;3", U'M', MouseReport{MouseReport::press, 2, 10}},
                      MouseCase{U"<0;11;3", U'm', MouseReport{MouseReport::release, 2, 10}},
                      MouseCase{U"<0;1;1", U'M', MouseReport{MouseReport::press, 0, 0}},
                      MouseCase{U"<16;5;6", U'M', MouseReport{MouseReport::press, 5, 4}},    // with Ctrl
                      MouseCase{U"<35;200;50", U'M', MouseReport{MouseReport::motion, 49, 199}},
                      MouseCase{U"<32;2;2", U'M', MouseReport{MouseReport::motion, 1, 1}},   // a drag
                      MouseCase{U"<2;5;5", U'M', MouseReport{MouseReport::other, 4, 4}},     // the right button
                      MouseCase{U"<64;5;5", U'M', MouseReport{MouseReport::other, 4, 4}},    // the wheel
                      MouseCase{U"<0;0;5", U'M', std::nullopt}, MouseCase{U"<0;5", U'M', std::nullopt},
                      MouseCase{U"<0;5;5;5", U'M', std::nullopt}, MouseCase{U"<0;;5", U'M', std::nullopt},
                      MouseCase{U"<0;5;5", U'~', std::nullopt}, MouseCase{U"0;5;5", U'M', std::nullopt},
                      MouseCase{U"<0;99999999999;5", U'M', std::nullopt}, MouseCase{U"<", U'M', std::nullopt}));

TEST(OldMouseReports, CarryTheirNumbersAsCharacters) {
    // Each number has 32 added to make it printable, and positions start at 1, so 33 is the first
    // column or row. The arguments are button, column, row; the report turns the last two round.
    EXPECT_EQ(old_mouse_report(32, 33 + 10, 33 + 2), (MouseReport{MouseReport::press, 2, 10}));
    // The old form has no separate final character: button value 3 is the release, and it does not
    // say which button.
    EXPECT_EQ(old_mouse_report(32 + 3, 33, 33), (MouseReport{MouseReport::release, 0, 0}));
    // 35 has the movement bit, 32, set, so its 3 is not taken for a release. Row and column are 50
    // - 33 = 17 and 40 - 33 = 7.
    EXPECT_EQ(old_mouse_report(32 + 35, 40, 50), (MouseReport{MouseReport::motion, 17, 7}));
    EXPECT_EQ(old_mouse_report(32 + 64, 40, 50).kind, MouseReport::other);
    EXPECT_EQ(old_mouse_report(32 + 2, 40, 50).kind, MouseReport::other);
    // Values below the offset would come out negative; the report has kind other and stays at 0,
    // 0.
    EXPECT_EQ(old_mouse_report(10, 0, 0), (MouseReport{MouseReport::other, 0, 0}));
}
