// text_test.cpp: text on the terminal: UTF-8 and back, wrapping, what is shown of controls,
// the title's escape sequence and the cells of pixels.
#include <gtest/gtest.h>

#include "platform/cell_dc.h"
#include "platform/term/terminal_screen.h"
#include "platform/term/text.h"

using namespace platform;
using namespace platform::term;

// Checks the text helpers on fixed inputs, without a terminal. Bytes pass through widen, which
// keeps those that are not UTF-8 so that narrow can restore them, while printable shows them as
// question marks.
TEST(Utf8, WidensAndNarrowsBackEvenBytesThatAreNotUtf8) {
    EXPECT_EQ(widen("Caf\xC3\xA9 \xE2\x9C\x93"), L"Caf\u00E9 \u2713");
    for (std::string text : {std::string("plain"), std::string("caf\xC3\xA9"), std::string("\xF0\x9F\x94\x94 bell"),
                             std::string("latin1 caf\xE9"), std::string("cut \xE2\x9C"), std::string("\xC0\xAF overlong"),
                             std::string("\xED\xA0\x80 surrogate")})
        EXPECT_EQ(narrow(widen(text)), text);
    // E9 would lead a three-byte sequence in UTF-8, but z cannot continue it, so E9 stands alone
    // and z is kept.
    EXPECT_EQ(widen("a\xE9z").size(), 3u);
}

TEST(Printable, ShowsControlsAsBlanksAndStrayBytesAsQuestionMarks) {
    // Each control gives one blank, so the length holds. 9B is one too: terminals may read it as
    // ESC [.
    EXPECT_EQ(printable(L"a\x18z\x19\x1B[1m\x7F\x9B!"), L"a z  [1m  !");
    EXPECT_EQ(printable(widen("x\xE9y")), L"x?y");
    EXPECT_EQ(printable(L"\u00E9\u2713"), L"\u00E9\u2713");
}

TEST(WrapText, BreaksAtBlanksAndInsideWordsTooLongForALine) {
    // The first line is 19 wide; "may" would make it 23.
    EXPECT_EQ(wrap_text(L"Setting this option may result in irregular spacing", 20),
              (std::vector<std::wstring>{L"Setting this option", L"may result in", L"irregular spacing"}));
    EXPECT_EQ(wrap_text(L"Story: tale.\nRelease: 3", 30), (std::vector<std::wstring>{L"Story: tale.", L"Release: 3"}));
    EXPECT_EQ(wrap_text(L"abcdefghij", 4), (std::vector<std::wstring>{L"abcd", L"efgh", L"ij"}));
    EXPECT_EQ(wrap_text(L"a\n\nb", 4), (std::vector<std::wstring>{L"a", L"", L"b"}));
    // Empty text still gives one empty line; width 0 gives none.
    EXPECT_EQ(wrap_text(L"", 4), (std::vector<std::wstring>{L""}));
    EXPECT_TRUE(wrap_text(L"text", 0).empty());
}

TEST(TitleSequence, GoesOnlyToTerminalsThatTakeItWithoutControls) {
    EXPECT_EQ(title_sequence("xterm-256color", "Zork I"), "\033]0;Zork I\007");
    // Controls are dropped here, not blanked: a BEL left inside would end the title early.
    EXPECT_EQ(title_sequence("tmux-256color", "a\033]0;b\007c\n"), "\033]0;a]0;bc\007");
    EXPECT_EQ(title_sequence("screen", "T\x7F"), "\033]0;T\007");
    EXPECT_EQ(title_sequence("rxvt-unicode", "T"), "\033]0;T\007");
    EXPECT_EQ(title_sequence("linux", "T"), "");
    EXPECT_EQ(title_sequence("", "T"), "");
}

TEST(CellOf, RoundsPixelsDownToCells) {
    EXPECT_EQ(cell_of(0, cell_width), 0);
    EXPECT_EQ(cell_of(7, cell_width), 0);
    EXPECT_EQ(cell_of(180, cell_width), 22);
    EXPECT_EQ(cell_of(20, cell_height), 1);
    // Plain division would truncate -1 to cell 0. With cells 8 wide, -8 is still in cell -1 and -9
    // in -2.
    EXPECT_EQ(cell_of(-1, cell_width), -1);
    EXPECT_EQ(cell_of(-8, cell_width), -1);
    EXPECT_EQ(cell_of(-9, cell_width), -2);
}
