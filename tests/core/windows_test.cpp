// windows_test.cpp: splitting, selecting and erasing windows, the cursor, styles, colours,
// fonts, window properties and the other screen opcodes.
#include <gtest/gtest.h>

#include <string>

#include "core/output.h"
#include "core/windows.h"
#include "tests/core/machine_test.h"

namespace {

Code print_text(const std::string& text) {
    Code code;
    for (unsigned char c : text) code = code + opv(5, {small(c)});
    return code;
}
Code split_window(int lines) { return opv(10, {small(lines)}); }
Code set_window(int w) { return opv(11, {small(w)}); }
Code erase_window(int w) { return opv(13, {large(w & 0xFFFF)}); }
Code erase_line(int value) { return opv(14, {small(value)}); }
Code set_cursor(int y, int x) { return opv(15, {large(y & 0xFFFF), small(x)}); }
Code set_text_style(int style) { return opv(17, {small(style)}); }
Code set_colour(int fg, int bg) { return op2v(27, {large(fg & 0xFFFF), large(bg & 0xFFFF)}); }
Code store_global(int g, int value) { return op2(13, small(g), small(value)); }

}  // namespace

class WindowsTest : public MachineTest {
protected:
    RunEnd run_code(int version, const Code& body, int rows = 10, int columns = 20) {
        StoryBuilder story(version);
        story.code(body + quit);
        start_story(story.save(dir), rows, columns);
        return finish();
    }
    // Runs print_table with the table at 0x400 and the other operands (width, height, skip)
    // after the code given, on a screen of 20 columns.
    RunEnd print_table(const std::string& table, const Code& before, const std::vector<int>& operands, int rows) {
        StoryBuilder story(5);
        for (size_t i = 0; i < table.size(); ++i) story.byte(uint32_t(0x400 + i), table[i]);
        std::vector<Operand> all = {large(0x400)};
        for (int operand : operands) all.push_back(small(operand));
        story.code(before + opv(30, all) + quit);
        start_story(story.save(dir), rows, 20);
        return finish();
    }
    // Runs to the end; the last word is still in the buffer then, so it is flushed.
    static RunEnd finish() {
        RunEnd end = continue_story();
        flush_word_buffer();
        return end;
    }
};

TEST_F(WindowsTest, VersionThreeSplitKeepsTheStatusLineAndErasesTheOldUpperWindow) {
    Code body = split_window(2) + set_window(1) + print_text("upper") + set_window(0) +
                split_window(1);
    ASSERT_EQ(run_code(3, body), RunEnd::quit);
    EXPECT_EQ(fake.row(2), "");  // erased before the new split
    EXPECT_EQ(windows[1].y_pos, 2);
    EXPECT_EQ(windows[1].y_size, 1);
    EXPECT_EQ(windows[0].y_pos, 3);
    EXPECT_EQ(windows[0].y_size, 8);
    EXPECT_EQ(windows[0].y_cursor, 8);  // text of version 3 stays on the bottom line

    ASSERT_EQ(run_code(3, split_window(3) + split_window(0)), RunEnd::quit);
    EXPECT_EQ(windows[0].y_pos, 2);
    EXPECT_EQ(windows[0].y_size, 9);
}

// A split of more rows than the screen has leaves the lower window its last line; one of
// exactly the screen's height leaves it none.
TEST_F(WindowsTest, ASplitNeverReachesBelowTheScreen) {
    for (int version : {5, 6}) {
        ASSERT_EQ(run_code(version, split_window(200)), RunEnd::quit);
        EXPECT_EQ(windows[1].y_size, 9) << version;
        EXPECT_EQ(windows[0].y_pos, 10);
        EXPECT_EQ(windows[0].y_size, 1);
        free_story();
    }
    ASSERT_EQ(run_code(5, split_window(10)), RunEnd::quit);
    EXPECT_EQ(windows[1].y_size, 10);
    EXPECT_EQ(windows[0].y_size, 0);
}

TEST_F(WindowsTest, TheUpperWindowOfVersionsFourAndFive) {
    for (int version : {4, 5}) {
        // set_window 1 always starts at the top-left; set_cursor moves window 1's cursor even
        // while window 0 is current, and leaves the screen cursor alone.
        Code body = split_window(3) + set_window(1) + set_cursor(2, 5) + print_text("ab") +
                    set_window(0) + print_text("low") + set_cursor(3, 7);
        ASSERT_EQ(run_code(version, body), RunEnd::quit);
        EXPECT_EQ(fake.row(2), "    ab") << version;
        EXPECT_EQ(windows[1].y_cursor, 3);
        EXPECT_EQ(windows[1].x_cursor, 7);
        EXPECT_EQ(current_window, 0);
        EXPECT_EQ(fake.cursor_row, windows[0].y_pos + windows[0].y_cursor - 1);
        EXPECT_EQ(fake.cursor_column, 4);

        ASSERT_EQ(run_code(version, split_window(3) + set_window(1) + print_text("xy") +
                                        set_window(0) + set_window(1) + print_text("z")),
                  RunEnd::quit);
        EXPECT_EQ(fake.row(1), "zy") << version;
        free_story();
    }
}

TEST_F(WindowsTest, ACursorBeyondTheRightMarginGoesToTheLeftMargin) {
    ASSERT_EQ(run_code(5, split_window(3) + set_window(1) + set_cursor(2, 30)), RunEnd::quit);
    EXPECT_EQ(windows[1].y_cursor, 2);
    EXPECT_EQ(windows[1].x_cursor, 1);
}

TEST_F(WindowsTest, EraseLine) {
    struct Case {
        int value;
        const char* left;
    };
    for (Case c : {Case{0, "abc"}, Case{1, "abc"}, Case{3, "abc  fghij"}}) {
        Code body = print_text("abcdefghij") + set_cursor(1, 4) + erase_line(c.value);
        ASSERT_EQ(run_code(4, split_window(1) + set_window(1) + body), RunEnd::quit);
        EXPECT_EQ(fake.row(1), c.left) << c.value;
        EXPECT_EQ(windows[1].x_cursor, 4);
        free_story();
    }
}

TEST_F(WindowsTest, EraseWindowMinusOneUnsplitsAndMinusTwoKeepsTheSplit) {
    Code setup = split_window(3) + set_window(1) + print_text("top") + set_window(0) +
                 print_text("bottom");
    ASSERT_EQ(run_code(4, setup + erase_window(-2)), RunEnd::quit);
    EXPECT_EQ(fake.screen(), "");
    EXPECT_EQ(windows[1].y_size, 3);
    EXPECT_EQ(windows[0].x_cursor, 7);

    ASSERT_EQ(run_code(4, setup + erase_window(-1)), RunEnd::quit);
    EXPECT_EQ(fake.screen(), "");
    EXPECT_EQ(windows[1].y_size, 0);
    EXPECT_EQ(windows[0].y_pos, 1);
    EXPECT_EQ(windows[0].x_cursor, 1);
}

TEST_F(WindowsTest, TextStylesAccumulateUntilStyleZero) {
    Code body = set_text_style(2) + print_text("a") + set_text_style(4) + print_text("b") +
                set_text_style(0) + print_text("c");
    ASSERT_EQ(run_code(5, body), RunEnd::quit);
    EXPECT_EQ(fake.row(1), "abc");
    EXPECT_EQ(fake.styles[0][0], 2);
    EXPECT_EQ(fake.styles[0][1], 6);
    EXPECT_EQ(fake.styles[0][2], 0);
    EXPECT_EQ(windows[0].text_style, 0);
}

TEST_F(WindowsTest, TheUpperWindowIsFixedPitch) {
    ASSERT_EQ(run_code(5, split_window(1) + set_window(1) + set_text_style(2) + print_text("a")),
              RunEnd::quit);
    EXPECT_EQ(fake.styles[0][0], 2 | 8);
}

// Bit 1 of flags 2 asks for fixed pitch in the lower window; a story may clear it again.
TEST_F(WindowsTest, TheFixedPitchBitOfFlagsTwoTurnsOnAndOff) {
    Code storeb_flags2 = opv(2, {small(0), small(17), small(2)});
    Code clearb_flags2 = opv(2, {small(0), small(17), small(0)});
    ASSERT_EQ(run_code(5, storeb_flags2 + print_text("a") + clearb_flags2 + print_text("b")), RunEnd::quit);
    EXPECT_EQ(fake.row(1), "ab");
    EXPECT_EQ(fake.styles[0][0], 8);
    EXPECT_EQ(fake.styles[0][1], 0);
    EXPECT_EQ(header.flags2 & 2, 0);
    EXPECT_EQ(get_byte(17) & 2, 0);
}

// buffer_mode 0 places text character by character, breaking words at the margin; 1 wraps
// whole words again.
TEST_F(WindowsTest, BufferModeSwitchesBetweenWordWrapAndBreakingInsideWords) {
    struct Case {
        int flag;
        const char* first_row;
        const char* second_row;
    };
    for (Case c : {Case{0, "12345678 a", "bcd"}, Case{1, "12345678", "abcd"}}) {
        Code body = opv(18, {small(1 - c.flag)}) + opv(18, {small(c.flag)}) + print_text("12345678 abcd");
        ASSERT_EQ(run_code(5, body, 10, 10), RunEnd::quit);
        EXPECT_EQ(fake.row(1), c.first_row) << c.flag;
        EXPECT_EQ(fake.row(2), c.second_row) << c.flag;
        EXPECT_EQ(buffering, c.flag == 1);
        free_story();
    }
}

TEST_F(WindowsTest, ColoursZeroKeepOneDefaultsMinusOneActsLikeZero) {
    struct Case {
        int fg, bg;
        int colour_data;
    };
    for (Case c : {Case{0, 0, 0x0504}, Case{1, 1, 0}, Case{-1, -1, 0x0504}, Case{7, 0, 0x0507}}) {
        ASSERT_EQ(run_code(5, set_colour(4, 5) + set_colour(c.fg, c.bg)), RunEnd::quit);
        EXPECT_EQ(windows[0].colour_data, c.colour_data) << c.fg << " " << c.bg;
        EXPECT_EQ(fake.foreground, c.colour_data & 0xFF);
        EXPECT_EQ(fake.background, c.colour_data >> 8);
        free_story();
    }
}

TEST_F(WindowsTest, SetFontFourAnswersThePreviousFontAndTextGoesOn) {
    ASSERT_EQ(run_code(5, opext(4, {small(4)}) + Code{g0} + print_text("x")), RunEnd::quit);
    EXPECT_EQ(global(g0), 1);
    EXPECT_EQ(windows[0].font_number, 4);
    EXPECT_EQ(fake.row(1), "x");
}

TEST_F(WindowsTest, SoundNumbersBelowThreeBeep) {
    ASSERT_EQ(run_code(5, opv(21, {small(1)}) + opv(21, {small(2)})), RunEnd::quit);
    EXPECT_EQ(fake.beeps, 2);
    EXPECT_FALSE(sample_started);
}

TEST_F(WindowsTest, ThereAreNoPictures) {
    // picture_data 1 0x400 ?(skip the store); the store must run.
    Code body = opext(6, {small(1), large(0x400)}) + Code{0xC0 | 5} + store_global(g0, 1);
    StoryBuilder story(6);
    story.byte(0x400, 0x77);
    story.byte(0x403, 0x77);
    story.code(body + quit);
    start_story(story.save(dir), 10, 20);
    ASSERT_EQ(finish(), RunEnd::quit);
    EXPECT_EQ(global(g0), 1);
    EXPECT_EQ(get_word(0x400), 0);
    EXPECT_EQ(get_word(0x402), 0);
}

TEST_F(WindowsTest, WindowPropertiesInVersionSix) {
    Code body = opext(25, {small(2), small(6), small(3)}) +           // put_wind_prop 2 6 3
                opext(19, {small(2), small(6)}) + Code{g0} +           // get_wind_prop 2 6
                opext(19, {small(9), small(6)}) + Code{g1} +           // window 9: 0
                opext(19, {small(0), small(16)}) + Code{g2} +          // property 16: 0
                opext(25, {small(12), small(6), small(3)}) +           // ignored
                opext(18, {large(0xFFFD), small(4), small(2)}) +       // window_style -3: clear 4
                opext(19, {large(0xFFFD), small(14)}) + Code{g3};      // attributes of window 0
    StoryBuilder story(6);
    story.code(body + quit);
    start_story(story.save(dir), 10, 20);
    ASSERT_EQ(finish(), RunEnd::quit);
    EXPECT_EQ(global(g0), 3);
    EXPECT_EQ(global(g1), 0);
    EXPECT_EQ(global(g2), 0);
    EXPECT_EQ(global(g3), 11);
    EXPECT_FALSE(transcripting);
}

TEST_F(WindowsTest, PrintTablePrintsRowsUnderEachOther) {
    // print_table 0x400 3 2 1, in the upper window at column 4.
    ASSERT_EQ(print_table("abcXdefX", split_window(3) + set_window(1) + set_cursor(1, 4), {3, 2, 1}, 10),
              RunEnd::quit);
    EXPECT_EQ(fake.row(1), "   abc");
    EXPECT_EQ(fake.row(2), "   def");
}

// A table printed on the lower window's last line goes on on a fresh line below it: the
// window scrolls.
TEST_F(WindowsTest, PrintTableScrollsAtTheFootOfAScrollingWindow) {
    ASSERT_EQ(print_table("ABCabc", print_text("\r\r\r"), {3, 2}, 4), RunEnd::quit);
    EXPECT_EQ(fake.row(3), "ABC");
    EXPECT_EQ(fake.row(4), "abc");
}

// Text printed where a window has no line: in version 6 it shows nowhere, and erasing there
// erases nothing (a window of no rows, or the cursor set below a window's foot). The upper
// window of the other versions from 4 on shows it on the screen below its foot, over the
// lower window, as stories' menus and boards expect.
TEST_F(WindowsTest, TextOutsideAWindowIsClippedOnlyInVersionSix) {
    struct Case {
        int version, upper_rows, cursor_row;
    };
    for (Case c : {Case{5, 0, 1}, Case{5, 2, 3}, Case{4, 1, 8}, Case{7, 1, 3}, Case{8, 2, 4}, Case{6, 0, 1},
                   Case{6, 2, 3}}) {
        Code body = print_text("lower 1\rlower 2\rlower 3\rlower 4") + split_window(c.upper_rows) +
                    set_window(1) + set_cursor(c.cursor_row, 1) + print_text("upper") + erase_line(1) +
                    set_window(0);
        ASSERT_EQ(run_code(c.version, body), RunEnd::quit);
        int first_lower = c.version == 4 ? 7 : 1;  // version 4 writes on the bottom line
        bool shown = c.version != 6;
        for (int line = 1; line <= 4; ++line) {
            int row = first_lower + line - 1;
            if (row <= c.upper_rows) continue;
            std::string expected = shown && row == c.cursor_row ? "upper" : "lower " + std::to_string(line);
            EXPECT_EQ(fake.row(row), expected) << "version " << c.version << ", row " << row;
        }
        free_story();
    }
}

// A scrolling window given text below its foot shows it on its last line; a window that does
// not scroll, or has no rows, does not.
TEST_F(WindowsTest, ScrollingWindowsShowTextBelowTheirFootOnTheirLastLine) {
    ASSERT_EQ(run_code(6, set_cursor(30, 1) + print_text("shown") + split_window(3) + set_window(1) +
                              set_cursor(8, 1) + print_text("hidden")),
              RunEnd::quit);
    EXPECT_EQ(fake.row(10), "shown");
    EXPECT_EQ(fake.row(3), "");
}

TEST_F(WindowsTest, MarginsNarrowTheLine) {
    StoryBuilder story(6);
    story.code(opext(8, {small(2), small(3)}) + print_text("aaaa bbbb cccc dddd") + quit);
    start_story(story.save(dir), 10, 20);
    ASSERT_EQ(finish(), RunEnd::quit);
    EXPECT_EQ(fake.row(1), "  aaaa bbbb cccc");
    EXPECT_EQ(fake.row(2), "  dddd");
}

TEST_F(WindowsTest, VersionSixWindowsMoveResizeAndScroll) {
    StoryBuilder story(6);
    Code body = opext(16, {small(1), small(3), small(5)}) +   // move_window 1 to row 3, column 5
                opext(17, {small(1), small(2), small(6)}) +   // window_size 1: 2 rows, 6 columns
                opext(18, {small(1), small(1), small(1)}) +   // window_style 1: add wrapping
                set_window(1) + print_text("abc defg") +
                opext(20, {small(1), small(1)});              // scroll_window 1 up by one row
    story.code(body + quit);
    start_story(story.save(dir), 10, 20);
    ASSERT_EQ(finish(), RunEnd::quit);
    EXPECT_EQ(fake.row(3), "    defg");
    EXPECT_EQ(fake.row(4), "");
    EXPECT_EQ(windows[1].y_cursor, 2);
}

TEST_F(WindowsTest, ASplitCoversTheTopOfTheLowerWindowAndLeavesItsTextInPlace) {
    ASSERT_EQ(run_code(5, print_text("one\rtwo\rthree") + split_window(1), 5, 20), RunEnd::quit);
    EXPECT_EQ(fake.screen(), "one\ntwo\nthree");
    EXPECT_TRUE(fake.scrolled_off.empty());
    EXPECT_EQ(windows[0].y_pos, 2);
    EXPECT_EQ(windows[0].y_cursor, 2);  // still screen row 3
}

struct ResizeCase {
    int version, rows, columns;
    int lower_pos, lower_size, lower_cursor, upper_size;
};

class ResizeScreenTest : public WindowsTest, public ::testing::WithParamInterface<ResizeCase> {};

// A screen of 10 x 20 with an upper window of 2 rows and the lower window's cursor on its last
// row, then resized: the lower window keeps its rows from the bottom, the cursor with them.
TEST_P(ResizeScreenTest, TheHeaderAndTheWindowsFollowANewSize) {
    const ResizeCase& c = GetParam();
    ASSERT_EQ(run_code(c.version, split_window(2)), RunEnd::quit);
    windows[0].y_cursor = windows[0].y_size;
    resize_screen(c.rows, c.columns);
    EXPECT_EQ(header.screen_rows, c.rows);
    EXPECT_EQ(header.screen_cols, c.columns);
    if (c.version >= 4) {
        EXPECT_EQ(story_image[32], c.rows);
        EXPECT_EQ(story_image[33], c.columns);
    }
    if (c.version >= 5) {
        EXPECT_EQ(story_image[35], c.columns);  // the width in units
    }
    EXPECT_EQ(windows[1].y_size, c.upper_size);
    EXPECT_EQ(windows[0].y_pos, c.lower_pos);
    EXPECT_EQ(windows[0].y_size, c.lower_size);
    EXPECT_EQ(windows[0].y_cursor, c.lower_cursor);
    EXPECT_EQ(windows[0].x_size, c.columns);
    EXPECT_EQ(windows[1].x_size, c.columns);
}

INSTANTIATE_TEST_SUITE_P(Table, ResizeScreenTest,
                         ::testing::Values(ResizeCase{5, 20, 40, 3, 18, 18, 2},
                                           ResizeCase{5, 6, 30, 3, 4, 4, 2},
                                           ResizeCase{3, 8, 20, 4, 5, 5, 2},  // under the status line
                                           ResizeCase{5, 1, 20, 2, 0, 1, 1}));  // the upper window is cut
