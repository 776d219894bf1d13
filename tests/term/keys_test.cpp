// keys_test.cpp: what the terminal reads, as keys with their modifiers, what the keys make for
// the view, the mouse's reports and pasted text.
#include <gtest/gtest.h>

#include <curses.h>

#include "platform/platform.h"
#include "platform/term/keys.h"

using namespace platform::term;
using platform::key_alt;
using platform::key_ctrl;
using platform::key_shift;
using platform::vk_f1;
using platform::vk_numpad0;
using platform::WM_CHAR;
using platform::WM_KEYDOWN;

// Checks how terminal input becomes keys, what message a key makes for the view, how mouse reports
// become cells, and how a paste is collected. Most of it is tables: a struct holds one input with
// its expected result, an empty fixture carries it, and one parameterised test runs the function
// on each row. These functions get their whole input as arguments, while PastedText gathers
// characters over many calls until its text is taken. An empty Key stands for input that is no
// key, and an empty optional for no message or no report.
struct KeyCase {
    bool function_key;
    // A curses key code when function_key is true, else a character. The flag is needed because
    // the number alone does not tell which.
    unsigned code;
    // Written as kind, code, modifiers. Kinds that need no code have 0 there when modifiers
    // follow.
    Key key;
    // Matters for codes above KEY_MAX, whose numbers are not fixed by curses. The default lets the
    // other tables leave it out.
    const char* name = "";
};

// Shared by the five tables below, each with its own prefix, which googletest needs to tell their
// tests apart.
class KeyTranslation : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslation, GivesTheKey) {
    EXPECT_EQ(translate_key(GetParam().function_key, GetParam().code, GetParam().name), GetParam().key)
        << (GetParam().function_key ? "key code " : "character ") << GetParam().code << " " << GetParam().name;
}

// Codes 1 to 26 are Ctrl with the letter at that place in the alphabet: 3 gives 'c' and 17 gives
// 'q'. Those with a key of their own come first: 8 is backspace, 9 tab, 10 and 13 enter. Both 8
// and 127 are backspace, since terminals differ in what that key sends. 0, 28, 31 and the control
// character 0x9B give no key, while 0xE9 is an ordinary letter.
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

// Back tab has a kind of its own and is not tab with Shift. KEY_MOUSE gives no key, because it
// announces a report that has to be read separately. KEY_RESIZE does come through as a key, so the
// reader of keys learns of a new screen size.
INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, KeyTranslation,
    ::testing::Values(KeyCase{true, KEY_ENTER, {KeyKind::enter}}, KeyCase{true, KEY_BACKSPACE, {KeyKind::backspace}},
                      KeyCase{true, KEY_BTAB, {KeyKind::back_tab}}, KeyCase{true, KEY_UP, {KeyKind::up}},
                      KeyCase{true, KEY_DOWN, {KeyKind::down}}, KeyCase{true, KEY_LEFT, {KeyKind::left}},
                      KeyCase{true, KEY_RIGHT, {KeyKind::right}}, KeyCase{true, KEY_HOME, {KeyKind::home}},
                      KeyCase{true, KEY_END, {KeyKind::end}}, KeyCase{true, KEY_DC, {KeyKind::delete_key}},
                      KeyCase{true, KEY_IC, {KeyKind::insert}}, KeyCase{true, KEY_PPAGE, {KeyKind::page_up}},
                      KeyCase{true, KEY_NPAGE, {KeyKind::page_down}}, KeyCase{true, KEY_RESIZE, {KeyKind::resize}},
                      KeyCase{true, KEY_MOUSE, {}}));

// F13 and beyond are the twelve again with Shift, Ctrl, both, Alt, Alt and Shift.
INSTANTIATE_TEST_SUITE_P(
    NumberedFunctionKeys, KeyTranslation,
    ::testing::Values(KeyCase{true, unsigned(KEY_F(1)), {KeyKind::function, 1}},
                      KeyCase{true, unsigned(KEY_F(10)), {KeyKind::function, 10}},
                      KeyCase{true, unsigned(KEY_F(12)), {KeyKind::function, 12}},
                      KeyCase{true, unsigned(KEY_F(13)), {KeyKind::function, 1, key_shift}},
                      KeyCase{true, unsigned(KEY_F(24)), {KeyKind::function, 12, key_shift}},
                      KeyCase{true, unsigned(KEY_F(25)), {KeyKind::function, 1, key_ctrl}},
                      KeyCase{true, unsigned(KEY_F(38)), {KeyKind::function, 2, key_ctrl | key_shift}},
                      KeyCase{true, unsigned(KEY_F(49)), {KeyKind::function, 1, key_alt}},
                      KeyCase{true, unsigned(KEY_F(63)), {KeyKind::function, 3, key_alt | key_shift}}));

// Curses has separate codes for these keys with Shift, and they come back as the plain kind plus
// key_shift. KEY_SR and KEY_SF, by name the scrolling keys, serve as Shift with up and down. The
// keypad's codes name a place, turned into its digit: upper left is 7, the centre 5, lower right
// 3.
INSTANTIATE_TEST_SUITE_P(
    ShiftedAndKeypadKeys, KeyTranslation,
    ::testing::Values(KeyCase{true, KEY_SLEFT, {KeyKind::left, 0, key_shift}},
                      KeyCase{true, KEY_SRIGHT, {KeyKind::right, 0, key_shift}},
                      KeyCase{true, KEY_SR, {KeyKind::up, 0, key_shift}},
                      KeyCase{true, KEY_SF, {KeyKind::down, 0, key_shift}},
                      KeyCase{true, KEY_SHOME, {KeyKind::home, 0, key_shift}},
                      KeyCase{true, KEY_SEND, {KeyKind::end, 0, key_shift}},
                      KeyCase{true, KEY_SDC, {KeyKind::delete_key, 0, key_shift}},
                      KeyCase{true, KEY_SIC, {KeyKind::insert, 0, key_shift}},
                      KeyCase{true, KEY_SPREVIOUS, {KeyKind::page_up, 0, key_shift}},
                      KeyCase{true, KEY_SNEXT, {KeyKind::page_down, 0, key_shift}},
                      KeyCase{true, KEY_A1, {KeyKind::keypad, 7}}, KeyCase{true, KEY_B2, {KeyKind::keypad, 5}},
                      KeyCase{true, KEY_C3, {KeyKind::keypad, 3}}));

// Key codes beyond curses' own, by the names of the terminal's description.
INSTANTIATE_TEST_SUITE_P(
    NamedKeys, KeyTranslation,
    ::testing::Values(KeyCase{true, KEY_MAX + 1, {KeyKind::left, 0, key_ctrl}, "kLFT5"},
                      KeyCase{true, KEY_MAX + 1, {KeyKind::right, 0, key_ctrl | key_shift}, "kRIT6"},
                      KeyCase{true, KEY_MAX + 1, {KeyKind::up, 0, key_alt}, "kUP3"},
                      KeyCase{true, KEY_MAX + 1, {KeyKind::down, 0, key_ctrl}, "kDN5"},
                      KeyCase{true, KEY_MAX + 1, {KeyKind::home, 0, key_ctrl}, "kHOM5"},
                      KeyCase{true, KEY_MAX + 1, {KeyKind::end, 0, key_ctrl | key_alt}, "kEND7"},
                      KeyCase{true, KEY_MAX + 1, {KeyKind::page_up, 0, key_ctrl}, "kPRV5"},
                      KeyCase{true, KEY_MAX + 1, {KeyKind::page_down, 0, key_shift | key_alt | key_ctrl}, "kNXT8"},
                      KeyCase{true, KEY_MAX + 1, {KeyKind::delete_key, 0, key_ctrl}, "kDC5"},
                      KeyCase{true, KEY_MAX + 1, {KeyKind::insert, 0, key_alt}, "kIC3"},
                      KeyCase{true, KEY_MAX + 1, {KeyKind::keypad, 0}, "kpZRO"},
                      KeyCase{true, KEY_MAX + 1, {KeyKind::keypad, 2}, "kc2"},
                      KeyCase{true, KEY_MAX + 1, {KeyKind::keypad, 8}, "ka2"},
                      KeyCase{true, KEY_MAX + 1, {}, "kUP"}, KeyCase{true, KEY_MAX + 1, {}, "kLFT9"},
                      KeyCase{true, KEY_MAX + 1, {}, "kxIN"}, KeyCase{true, KEY_MAX + 1, {}, ""}));

// One control sequence, split as the function takes it: the text between the introducer and the
// closing character, then that character.
struct SequenceCase {
    std::u32string parameters;
    char32_t final;
    Key key;
};

// Adds nothing to the base: it gives the table and the test a common name.
class ControlSequenceKeys : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(ControlSequenceKeys, AreTheCursorBlockAndFunctionKeysWithModifiers) {
    EXPECT_EQ(control_sequence_key(GetParam().parameters, GetParam().final), GetParam().key);
}

// The number after the semicolon is 1 plus the modifiers: Shift 1, Alt 2, Ctrl 4. So 5 is Ctrl and
// 3 is Alt, while 1 and 9 are refused. With a letter at the end, the first number must be 1 or
// absent, so "2;5" gives nothing. With "~" the first number picks the key, and the numbers have
// gaps: 15 is F5 and 17 is F6, but 16 is no key. A third number, a leading "?" and a huge value
// also give no key.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlSequenceKeys,
    ::testing::Values(SequenceCase{U"1;5", U'D', {KeyKind::left, 0, key_ctrl}},
                      SequenceCase{U"1;2", U'C', {KeyKind::right, 0, key_shift}},
                      SequenceCase{U"1;3", U'A', {KeyKind::up, 0, key_alt}},
                      SequenceCase{U"", U'B', {KeyKind::down}}, SequenceCase{U"1;5", U'H', {KeyKind::home, 0, key_ctrl}},
                      SequenceCase{U"1;2", U'F', {KeyKind::end, 0, key_shift}},
                      SequenceCase{U"1;2", U'P', {KeyKind::function, 1, key_shift}},
                      SequenceCase{U"1;5", U'S', {KeyKind::function, 4, key_ctrl}},
                      SequenceCase{U"5;2", U'~', {KeyKind::page_up, 0, key_shift}},
                      SequenceCase{U"6;5", U'~', {KeyKind::page_down, 0, key_ctrl}},
                      SequenceCase{U"3;5", U'~', {KeyKind::delete_key, 0, key_ctrl}},
                      SequenceCase{U"2", U'~', {KeyKind::insert}}, SequenceCase{U"1", U'~', {KeyKind::home}},
                      SequenceCase{U"8", U'~', {KeyKind::end}}, SequenceCase{U"15", U'~', {KeyKind::function, 5}},
                      SequenceCase{U"17", U'~', {KeyKind::function, 6}},
                      SequenceCase{U"21;2", U'~', {KeyKind::function, 10, key_shift}},
                      SequenceCase{U"24", U'~', {KeyKind::function, 12}},
                      SequenceCase{U"16", U'~', {}}, SequenceCase{U"200", U'~', {}},    // not a key; a paste begins
                      SequenceCase{U"1;9", U'D', {}}, SequenceCase{U"1;1", U'D', {}},  // no modifiers of xterm's
                      SequenceCase{U"2;5", U'D', {}}, SequenceCase{U"1;5;5", U'D', {}},
                      SequenceCase{U"?1", U'~', {}}, SequenceCase{U"99999999", U'~', {}},
                      SequenceCase{U"", U'Z', {}}));

// One letter tells the key. 'P' to 'S' are F1 to F4, and 'p' to 'y' are the keypad's digits, so
// 'y' is 'p' plus 9. The next letter, 'z', is already no key.
TEST(SingleShiftKeys, AreFunctionKeysTheKeypadAndArrows) {
    EXPECT_EQ(single_shift_key(U'P'), (Key{KeyKind::function, 1}));
    EXPECT_EQ(single_shift_key(U'S'), (Key{KeyKind::function, 4}));
    EXPECT_EQ(single_shift_key(U'p'), (Key{KeyKind::keypad, 0}));
    EXPECT_EQ(single_shift_key(U'y'), (Key{KeyKind::keypad, 9}));
    EXPECT_EQ(single_shift_key(U'A'), (Key{KeyKind::up}));
    EXPECT_EQ(single_shift_key(U'M'), (Key{KeyKind::enter}));
    EXPECT_EQ(single_shift_key(U'z'), (Key{}));
    EXPECT_EQ(single_shift_key(U'j'), (Key{}));  // the keypad's "*": no code of its own
}

// The whole key is compared. With Shift it does not count, and a character with code 10 differs
// from F10 by its kind alone.
TEST(BarKey, IsF10Alone) {
    EXPECT_TRUE(is_bar_key({KeyKind::function, 10}));
    EXPECT_FALSE(is_bar_key({KeyKind::function, 10, key_shift}));
    EXPECT_FALSE(is_bar_key({KeyKind::function, 9}));
    EXPECT_FALSE(is_bar_key({KeyKind::character, 10}));
}

struct ViewKeyCase {
    Key key;
    // Empty when the key makes no message for the view.
    std::optional<ViewKey> message;
};

// Holds no state, since view_key works from the key alone.
class ViewKeys : public ::testing::TestWithParam<ViewKeyCase> {};

TEST_P(ViewKeys, MakeTheirMessage) {
    // The kind and the code are printed as numbers, so a failing row can be found even for keys
    // that have no visible character.
    EXPECT_EQ(view_key(GetParam().key), GetParam().message) << int(GetParam().key.kind) << " " << uint32_t(GetParam().key.code);
}

// Keys that stand for a character go as WM_CHAR, with 13, 8, 9 and 27 for enter, backspace, tab
// and escape. The others go as WM_KEYDOWN with a virtual key code and keep their modifiers.
// Function key n is vk_f1 + n - 1, so F12 is vk_f1 + 11, and a keypad digit is added to
// vk_numpad0. Ctrl with a letter turns back into the control character: 'w' is the 23rd letter and
// gives 23. Back tab and a resize make no message.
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
                      ViewKeyCase{{KeyKind::left, 0, key_ctrl}, ViewKey{WM_KEYDOWN, 0x25, key_ctrl}},
                      ViewKeyCase{{KeyKind::page_up, 0, key_shift}, ViewKey{WM_KEYDOWN, 0x21, key_shift}},
                      ViewKeyCase{{KeyKind::delete_key, 0, key_ctrl | key_alt}, ViewKey{WM_KEYDOWN, 0x2E, key_ctrl | key_alt}},
                      ViewKeyCase{{KeyKind::function, 1}, ViewKey{WM_KEYDOWN, vk_f1}},
                      ViewKeyCase{{KeyKind::function, 12, key_shift}, ViewKey{WM_KEYDOWN, vk_f1 + 11, key_shift}},
                      ViewKeyCase{{KeyKind::keypad, 0}, ViewKey{WM_KEYDOWN, vk_numpad0}},
                      ViewKeyCase{{KeyKind::keypad, 9}, ViewKey{WM_KEYDOWN, vk_numpad0 + 9}},
                      ViewKeyCase{{KeyKind::control, 'a'}, ViewKey{WM_CHAR, 1}},    // line editing's own
                      ViewKeyCase{{KeyKind::control, 'w'}, ViewKey{WM_CHAR, 23}},
                      ViewKeyCase{{KeyKind::control, 'z'}, ViewKey{WM_CHAR, 26}},
                      ViewKeyCase{{KeyKind::back_tab}, std::nullopt},
                      ViewKeyCase{{KeyKind::resize}, std::nullopt}));

struct MouseCase {
    std::u32string parameters;
    char32_t final;
    // A report is kind, row, column, while the terminal sends the column before the row. Empty
    // when the sequence is no well-formed report.
    std::optional<MouseReport> report;
};

// An empty fixture again, so a new sequence is tested by adding a row to the table.
class MouseReports : public ::testing::TestWithParam<MouseCase> {};

TEST_P(MouseReports, AreReadFromTheirControlSequence) {
    EXPECT_EQ(parse_mouse_report(GetParam().parameters, GetParam().final), GetParam().report);
}

// Positions count from 1 and become cells from 0: "11;3" is row 2, column 10, and a position of 0
// is refused. In the first number 32 marks motion, 64 the wheel and 16 Ctrl. Ctrl is ignored, so
// 16 is still a press and 80 = 64 + 16 still turns the wheel up. A small 'm' at the end makes it a
// release. A missing, extra, empty or too large number, another final character or no "<" gives no
// report.
INSTANTIATE_TEST_SUITE_P(
    Table, MouseReports,
    ::testing::Values(MouseCase{U"<0;11;3", U'M', MouseReport{MouseReport::press, 2, 10}},
                      MouseCase{U"<0;11;3", U'm', MouseReport{MouseReport::release, 2, 10}},
                      MouseCase{U"<0;1;1", U'M', MouseReport{MouseReport::press, 0, 0}},
                      MouseCase{U"<16;5;6", U'M', MouseReport{MouseReport::press, 5, 4}},    // with Ctrl
                      MouseCase{U"<35;200;50", U'M', MouseReport{MouseReport::motion, 49, 199}},
                      MouseCase{U"<32;2;2", U'M', MouseReport{MouseReport::motion, 1, 1}},   // a drag
                      MouseCase{U"<2;5;5", U'M', MouseReport{MouseReport::other, 4, 4}},     // the right button
                      MouseCase{U"<64;5;5", U'M', MouseReport{MouseReport::wheel_up, 4, 4}},
                      MouseCase{U"<65;5;5", U'M', MouseReport{MouseReport::wheel_down, 4, 4}},
                      MouseCase{U"<80;5;5", U'M', MouseReport{MouseReport::wheel_up, 4, 4}},    // with Ctrl
                      MouseCase{U"<66;5;5", U'M', MouseReport{MouseReport::other, 4, 4}},       // sideways
                      MouseCase{U"<128;5;5", U'M', MouseReport{MouseReport::other, 4, 4}},      // an extra button
                      MouseCase{U"<0;0;5", U'M', std::nullopt}, MouseCase{U"<0;5", U'M', std::nullopt},
                      MouseCase{U"<0;5;5;5", U'M', std::nullopt}, MouseCase{U"<0;;5", U'M', std::nullopt},
                      MouseCase{U"<0;5;5", U'~', std::nullopt}, MouseCase{U"0;5;5", U'M', std::nullopt},
                      MouseCase{U"<0;99999999999;5", U'M', std::nullopt}, MouseCase{U"<", U'M', std::nullopt}));

// Here each number comes as a character with 32 added, in the order button, column, row. Positions
// also count from 1, so 33 is taken off: 43 is column 10 and 35 is row 2.
TEST(OldMouseReports, CarryTheirNumbersAsCharacters) {
    EXPECT_EQ(old_mouse_report(32, 33 + 10, 33 + 2), (MouseReport{MouseReport::press, 2, 10}));
    // Button 3 is the release in this form, which has no separate closing character for it.
    EXPECT_EQ(old_mouse_report(32 + 3, 33, 33), (MouseReport{MouseReport::release, 0, 0}));
    // 35 is 32 for motion plus 3 for no button held. The cell is row 50 - 33 = 17, column 40 - 33
    // = 7.
    EXPECT_EQ(old_mouse_report(32 + 35, 40, 50), (MouseReport{MouseReport::motion, 17, 7}));
    EXPECT_EQ(old_mouse_report(32 + 64, 40, 50).kind, MouseReport::wheel_up);
    EXPECT_EQ(old_mouse_report(32 + 65, 40, 50).kind, MouseReport::wheel_down);
    EXPECT_EQ(old_mouse_report(32 + 2, 40, 50).kind, MouseReport::other);
    // Values below the offset would give negative cells. They come out as row 0, column 0, of a
    // kind that is neither press nor wheel.
    EXPECT_EQ(old_mouse_report(10, 0, 0), (MouseReport{MouseReport::other, 0, 0}));
}

// Feeds the characters to a paste; true when one of them ended it.
static bool paste(PastedText& pasted, std::u32string_view characters) {
    bool ended = false;
    // Each answer replaces the one before, so the result is that of the last character. Callers
    // therefore put the end sequence at the end of their text.
    for (char32_t c : characters) ended = pasted.Add(c);
    return ended;
}

TEST(PastedText, IsTheTextUpToTheEndOfThePasteInUtf8) {
    PastedText pasted;
    EXPECT_FALSE(paste(pasted, U"take l\u00e4mp\r\u001bOA\u0011"));  // keys and controls are only text here
    // The end sequence is split over two calls, so what has been matched of it must be kept
    // between characters.
    EXPECT_FALSE(paste(pasted, U"\u001b[201"));
    EXPECT_TRUE(paste(pasted, U"~"));
    // The end sequence is not part of the text. The earlier escape stays, as what followed it was
    // not that sequence, and the accented letter becomes two bytes.
    EXPECT_EQ(pasted.Take(), "take l\xc3\xa4mp\r\x1bOA\x11");
    // The same object takes a second paste, and nothing of the first may show in it. A paste that
    // ends at once is an empty text.
    EXPECT_TRUE(paste(pasted, U"\u001b[201~"));
    EXPECT_EQ(pasted.Take(), "");
}

TEST(PastedText, ALongPasteKeepsItsBeginningAndStillEnds) {
    PastedText pasted;
    // 1000 characters more than are kept. The first is made different so that the test can tell
    // the beginning kept from the end kept.
    std::u32string text(PastedText::max_length + 1000, U'a');
    text[0] = U'b';
    EXPECT_FALSE(paste(pasted, text));
    // The end must be recognised although the text is full. Otherwise later typing would go on
    // being swallowed as part of the paste.
    EXPECT_TRUE(paste(pasted, U"\u001b[201~"));
    std::string taken = pasted.Take();
    EXPECT_EQ(taken.size(), PastedText::max_length);
    EXPECT_EQ(taken[0], 'b');
    EXPECT_EQ(taken.back(), 'a');
}

// Number and final character must both match: 201 ends a paste, and 'M' closes other sequences.
TEST(PasteStart, IsTheSequence200Tilde) {
    EXPECT_TRUE(is_paste_start(U"200", U'~'));
    EXPECT_FALSE(is_paste_start(U"201", U'~'));
    EXPECT_FALSE(is_paste_start(U"200", U'M'));
}
