// output_test.cpp: the word buffer, word wrap, line breaks, [MORE] and newline interrupts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/output.h"
#include "core/streams.h"
#include "core/windows.h"
#include "tests/core/machine_test.h"

class OutputTest : public MachineTest {
protected:
    // Starts a story that only quits, on a screen of the given size, at its first instruction.
    void start(int version, int rows, int columns) {
        StoryBuilder story(version);
        story.code(quit);
        start_story(story.save(dir), rows, columns);
    }
    static void print(const std::string& text) {
        for (unsigned char c : text) buffer_char(c);
    }
};

TEST_F(OutputTest, HyphensEndTheWordBeforeThem) {
    struct Case {
        const char* text;
        const char* first_row;
        const char* second_row;
    };
    // A 10-column screen: where the text breaks shows where one word ended.
    for (Case c : {Case{"aaaaaaa-bbbb", "aaaaaaa-", "bbbb"}, Case{"aaaaaa--bbbb", "aaaaaa--", "bbbb"},
                   Case{"aaaaa-b-cccc", "aaaaa-b-", "cccc"}}) {
        start(5, 10, 10);
        print(c.text);
        flush_word_buffer();
        EXPECT_EQ(fake.row(1), c.first_row) << c.text;
        EXPECT_EQ(fake.row(2), c.second_row) << c.text;
        free_story();
    }
}

TEST_F(OutputTest, AWordThatExactlyFillsTheLineStaysOnIt) {
    start(5, 10, 10);
    print("12345 7890 next");
    flush_word_buffer();
    // The break drops the leading space of the word that moved.
    EXPECT_EQ(fake.row(1), "12345 7890");
    EXPECT_EQ(fake.row(2), "next");
}

TEST_F(OutputTest, UnbufferedWindowsBreakInsideWordsAndKeepSpaces) {
    start(5, 10, 10);
    windows[0].attributes &= zword(~8);
    load_window_flags();
    print("12345678 abcd");
    flush_word_buffer();
    EXPECT_EQ(fake.row(1), "12345678 a");
    EXPECT_EQ(fake.row(2), "bcd");
}

// A run of spaces goes out as one word only where it is placed space by space all the same.
TEST_F(OutputTest, ARunOfSpacesAtTheMarginLandsAsSpaceBySpace) {
    struct Case {
        zword attributes;  // of the lower window: 1 wrapping, 8 buffering
        const char* second_row;
    };
    // Buffered text drops the space that meets the margin and keeps the one after it;
    // unbuffered text keeps every space, on the next line or clipped.
    for (Case c : {Case{1 | 8, " ab"}, Case{1, "  ab"}, Case{0, ""}}) {
        start(5, 10, 10);
        windows[0].attributes = c.attributes;
        load_window_flags();
        print("12345678    ab");
        flush_word_buffer();
        EXPECT_EQ(fake.row(1), "12345678") << c.attributes;
        EXPECT_EQ(fake.row(2), c.second_row) << c.attributes;
        free_story();
    }
}

// A word wider than the line is broken at the margin and goes on on the next line, whether it
// starts a line or not.
TEST_F(OutputTest, AWordWiderThanTheLineIsBrokenAtTheMargin) {
    struct Case {
        const char* text;
        std::vector<std::string> rows;
    };
    const std::string x10(10, 'x');
    for (const Case& c : {Case{"xxxxxxxxxxxxxxxxxxxxxxxxx", {x10, x10, "xxxxx"}},
                          Case{"ab xxxxxxxxxxxxxxxxxxxxxxxxx cd", {"ab", x10, x10, "xxxxx cd"}}}) {
        start(5, 10, 10);
        print(c.text);
        flush_word_buffer();
        for (size_t row = 0; row < c.rows.size(); ++row) EXPECT_EQ(fake.row(int(row) + 1), c.rows[row]) << c.text;
        free_story();
    }
}

// "a", then "b" in bold and "." in plain style make one word: it moves to the next line whole.
TEST_F(OutputTest, AStyleChangeInsideAWordIsNoPlaceToBreak) {
    StoryBuilder story(5);
    Code body;
    for (char c : std::string("1234567 a")) body = body + opv(5, {small(c)});
    body = body + opv(17, {small(2)}) + opv(5, {small('b')}) + opv(17, {small(0)}) + opv(5, {small('.')});
    story.code(body + quit);
    start_story(story.save(dir), 10, 10);
    ASSERT_EQ(continue_story(), RunEnd::quit);
    flush_word_buffer();
    EXPECT_EQ(fake.row(1), "1234567");
    EXPECT_EQ(fake.row(2), "ab.");
    EXPECT_EQ(fake.styles[1][0], 0);
    EXPECT_EQ(fake.styles[1][1], 2);
    EXPECT_EQ(fake.styles[1][2], 0);
    EXPECT_EQ(fake.style, 0);
}

TEST_F(OutputTest, NewLineAndZero) {
    start(5, 10, 20);
    print(std::string("ab\0c", 4) + "\rd");
    flush_word_buffer();
    EXPECT_EQ(fake.row(1), "abc");
    EXPECT_EQ(fake.row(2), "d");
}

TEST_F(OutputTest, StyleCodesTravelWithTheTextAndTakeNoWidth) {
    start(5, 10, 10);
    print("12345 78");
    buffer_code(style_code, 2);
    print("90");
    flush_word_buffer();
    EXPECT_EQ(fake.row(1), "12345 7890");
    EXPECT_EQ(fake.styles[0][7], 0);
    EXPECT_EQ(fake.styles[0][8], 2);
}

// A story's codes below 32 that stand for no character print nothing and take nothing with
// them: 1 and 2 are no style or font codes. Under --strict each is an error.
TEST_F(OutputTest, AStorysControlCodesPrintNothing) {
    start(5, 10, 40);
    user_options.ignore_errors = 1;
    print("a\x01Hello \x02World\x03\x1F!\x18");
    flush_word_buffer();
    EXPECT_EQ(fake.row(1), "aHello World!");
    EXPECT_EQ(fake.style, 0);

    start(5, 10, 40);
    user_options.ignore_errors = 0;
    EXPECT_THROW(print("\x01"), FatalError);
    EXPECT_EQ(last_fatal(), "Illegal character code");
}

TEST_F(OutputTest, TheNineteenthLineBreakOfATwentyLineWindowShowsMore) {
    start(5, 20, 40);
    for (int i = 0; i < 18; ++i) buffer_new_line();
    EXPECT_EQ(fake.more_prompts, 0);
    buffer_new_line();
    EXPECT_EQ(fake.more_prompts, 1);
    for (int i = 0; i < 18; ++i) buffer_new_line();
    EXPECT_EQ(fake.more_prompts, 1);
    buffer_new_line();
    EXPECT_EQ(fake.more_prompts, 2);
}

TEST_F(OutputTest, MorePromptsCanBeTurnedOff) {
    start(5, 20, 40);
    set_more_prompts(false);
    for (int i = 0; i < 40; ++i) buffer_new_line();
    EXPECT_EQ(fake.more_prompts, 0);
}

TEST_F(OutputTest, TextScrollsUpAtTheBottom) {
    start(5, 3, 10);
    print("one\rtwo\rthree\rfour");
    flush_word_buffer();
    EXPECT_EQ(fake.screen(), "two\nthree\nfour");
    EXPECT_EQ(fake.scrolled_off, std::vector<std::string>{"one"});
}

TEST_F(OutputTest, WithoutScrollingTheLineAfterTheLastIsTheFirst) {
    start(5, 3, 10);
    windows[0].attributes &= zword(~2);
    load_window_flags();
    print("one\rtwo\rthree\rfour");
    flush_word_buffer();
    EXPECT_EQ(fake.row(1), "four");
    EXPECT_EQ(fake.row(2), "two");
}

TEST_F(OutputTest, WithoutWrappingTextIsClippedAtTheMargin) {
    start(5, 5, 10);
    windows[0].attributes = 0;
    load_window_flags();
    print("abcdefghijklmn");
    flush_word_buffer();
    EXPECT_EQ(fake.row(1), "abcdefghij");
    EXPECT_EQ(windows[0].y_cursor, 1);
}

TEST_F(OutputTest, AnOverlongWordIsAnError) {
    start(5, 10, 80);
    user_options.ignore_errors = 1;
    print(std::string(250, 'x'));
    flush_word_buffer();
    // 200 bytes left as one word (the plain style that the start sets, and 198 letters),
    // broken over three lines, and the rest as the next word, on a line of its own.
    EXPECT_EQ(fake.output, std::string(250, 'x'));
    EXPECT_EQ(fake.row(3), std::string(38, 'x'));
    EXPECT_EQ(windows[0].y_cursor, 4);
    EXPECT_EQ(windows[0].x_cursor, 1 + 52);

    start(5, 10, 80);
    user_options.ignore_errors = 0;
    EXPECT_THROW(print(std::string(250, 'x')), FatalError);
    EXPECT_EQ(last_fatal(), "Text buffer overflow");
}

TEST_F(OutputTest, AStyleCodeCutOffByAnOverflowIsDropped) {
    start(5, 10, 80);
    print(std::string(199, 'x'));
    buffer_code(style_code, 4);
    print("y");
    flush_word_buffer();
    EXPECT_EQ(fake.output, std::string(199, 'x') + "y");
}

// The start's plain style (two bytes), bold (two more) and 195 letters fill the buffer but for
// one byte: the plain style code that comes next goes to the next word with its argument.
TEST_F(OutputTest, APlainStyleCodeKeptBackByAnOverflowTakesEffectInTheNextWord) {
    start(5, 10, 80);
    buffer_code(style_code, 2);
    print(std::string(195, 'x'));
    buffer_code(style_code, plain_style_mark);
    print("y");
    flush_word_buffer();
    EXPECT_EQ(fake.output, std::string(195, 'x') + "y");
    EXPECT_EQ(fake.styles[2][34], 2);  // the last x
    EXPECT_EQ(fake.styles[2][35], 0);  // y
    EXPECT_EQ(fake.style, 0);
}

TEST_F(OutputTest, NewlineInterruptRunsAfterTheCountedBreak) {
    StoryBuilder story(5);
    // The routine keeps the cursor it sees at 0x400: get_cursor 0x400; rtrue.
    zword routine = story.routine(0x2000, 0, opv(16, {large(0x400)}) + op0(0));
    story.code(quit);
    start_story(story.save(dir), 10, 20);
    windows[0].newline_routine = routine;
    windows[0].newline_countdown = 2;
    buffer_new_line();
    EXPECT_EQ(get_word(0x400), 0);
    buffer_new_line();
    EXPECT_EQ(get_word(0x400), 3);  // the row after the second break
    EXPECT_EQ(windows[0].newline_countdown, 0);
}

TEST_F(OutputTest, InterpreterMessagesStartOnAFreshIndentedLine) {
    start(5, 10, 40);
    print("story text");
    begin_interpreter_message();
    print("message");
    end_interpreter_message();
    print("more");
    flush_word_buffer();
    EXPECT_EQ(fake.row(1), "story text");
    EXPECT_EQ(fake.row(2), "  message");
    EXPECT_EQ(fake.row(3), "more");
}

TEST_F(OutputTest, InterpreterMessagesStayOffTheUpperWindow) {
    start(5, 10, 40);
    split_screen(2);
    select_window(1);
    begin_interpreter_message();
    print("message");
    end_interpreter_message();
    print("upper");
    flush_word_buffer();
    EXPECT_EQ(fake.screen(), "upper");
}
