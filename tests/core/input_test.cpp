// Tests of line and key input: text buffers, preloaded text, timed input, terminating
// characters, clicks, recording and playback, and the line counts after input.
#include "core/input.h"

#include <fstream>
#include <sstream>

#include "core/hotkeys.h"
#include "core/windows.h"
#include "tests/core/machine_test.h"

namespace {

// Runs small hand-assembled stories that read lines, keys and clicks, and checks what the input
// code leaves behind. Most tests build a story, save and start it, queue typed text, key presses
// or expiries on the fake host, and let continue_story run to the quit opcode. They then look at
// story memory, the global variables and what the fake host recorded. Input has to be queued
// before the story continues, because the run stops when it waits for input that is not there.
// Some tests skip the opcodes and call the input functions directly on a started story.
constexpr int text_buffer = 0x400;
constexpr int parse_buffer = 0x500;
constexpr int dictionary = 0x600;

// A file that cannot be opened gives an empty string, so a recording or transcript that was not
// written shows up as a failed comparison.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Input : public MachineTest {
protected:
    // A story with a text buffer of the given size, a parse buffer for 10 words and a
    // dictionary with the separator ',' and no words.
    static StoryBuilder story_with_buffers(int version, int buffer_size) {
        StoryBuilder story(version);
        // The first byte is the size the story declares. In version 3 it counts the closing zero
        // as well, so 80 leaves room for 79 characters.
        story.byte(text_buffer, buffer_size);
        story.byte(parse_buffer, 10);
        // The header word at 8 holds the dictionary's address, which the tokeniser needs to find
        // the separators.
        story.word(8, dictionary);
        story.byte(dictionary, 1);
        story.byte(dictionary + 1, ',');
        // The length of one entry: 4 bytes of encoded word up to version 3 and 6 from version 4,
        // each with 3 bytes of data. The entry count after it stays 0.
        story.byte(dictionary + 2, version <= 3 ? 7 : 9);
        return story;
    }
    // Assembles the read instruction. The extra operands follow the two buffers and are the
    // timeout and the routine to call when it expires. From version 5 the instruction stores its
    // terminating character, so a result byte for g0 is added; in version 4 that byte would be run
    // as the next instruction.
    static Code read_line(int version, std::vector<Operand> extra = {}) {
        std::vector<Operand> operands = {large(text_buffer), large(parse_buffer)};
        operands.insert(operands.end(), extra.begin(), extra.end());
        return version <= 4 ? opv(4, operands) : opv(4, operands) + Code{g0};
    }
    // Runs a story that reads one line into a buffer of the given size, and types the text.
    void read_typed_line(int version, int buffer_size, const std::string& typed) {
        // The helper has to return void because it uses ASSERT_EQ, and a failure there leaves only
        // the helper: the calling test still runs its own checks.
        StoryBuilder story = story_with_buffers(version, buffer_size);
        story.code(read_line(version) + quit);
        start_story(story.save(dir));
        fake.type_line(typed);
        ASSERT_EQ(continue_story(), RunEnd::quit);
    }
    // Copies by count rather than up to a zero, so a closing zero can be part of the comparison.
    // It reads the running story's memory, so call it before free_story.
    static std::string buffer_text(int from, int count) {
        return std::string(story_image + from, story_image + from + count);
    }
};

TEST_F(Input, Version3BufferIsLowerCaseZeroEndedAndTokenised) {
    read_typed_line(3, 80, "Open the DOOR,now");
    EXPECT_EQ(fake.line_maximums, std::vector<int>{79});
    // Version 3 text starts at byte 1, with no count before it. The 18 bytes are 17 characters and
    // the closing zero, which is added by hand because a std::string made from a literal leaves it
    // out.
    EXPECT_EQ(buffer_text(text_buffer + 1, 18), std::string("open the door,now") + '\0');
    EXPECT_EQ(get_byte(parse_buffer + 1), 5) << "four words and the separator";
    EXPECT_NE(fake.row(1).find("Score:"), std::string::npos) << "the status line is drawn";
}

TEST_F(Input, Version5BufferHoldsTheCountAndTheKeyIsStored) {
    read_typed_line(5, 250, "Hello World");
    // The buffer would take 250 characters, but the line asked of the host is capped at
    // max_input_line.
    EXPECT_EQ(fake.line_maximums, std::vector<int>{max_input_line});
    // From version 5, byte 1 holds the number of characters, the text starts at byte 2 and no zero
    // is needed to end it.
    EXPECT_EQ(get_byte(text_buffer + 1), 11);
    EXPECT_EQ(buffer_text(text_buffer + 2, 11), "hello world");
    EXPECT_EQ(global(g0), 13);
    EXPECT_EQ(get_byte(parse_buffer + 1), 2);
}

TEST_F(Input, ExtraCharactersAreLowerCasedThroughTheTable) {
    // 158 becomes 155 and 221 becomes 220, so the distance between the cases is not constant and a
    // fixed offset would not do. 155, 161 and 224 stay as they are.
    read_typed_line(5, 20, std::string{char(158), char(221), char(155), char(161), char(224), 'Q'});
    EXPECT_EQ(buffer_text(text_buffer + 2, 6), (std::string{char(155), char(220), char(155), char(161), char(224), 'q'}));
}

TEST_F(Input, PreloadedTextStaysInTheLineAndIsCutToTheMaximum) {
    struct Case {
        int size;
        std::string preloaded;
        std::string typed;
        std::string result;
    };
    // In the first case 3 preloaded and 2 typed characters fit into 20. In the second the story
    // claims 9 preloaded characters in a buffer of 5: the text is cut to "abcde" and no room is
    // left for "xy".
    const Case cases[] = {
        {20, "abc", "de", "abcde"},
        {5, "abcdefghi", "xy", "abcde"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preloaded);
        StoryBuilder story = story_with_buffers(5, c.size);
        // In version 5 a count that is not 0 before the read tells the interpreter how much text
        // is already in the line.
        story.byte(text_buffer + 1, int(c.preloaded.size()));
        for (size_t i = 0; i < c.preloaded.size(); ++i) story.byte(text_buffer + 2 + int(i), c.preloaded[i]);
        story.code(read_line(5) + quit);
        start_story(story.save(dir));
        fake.type_line(c.typed);
        ASSERT_EQ(continue_story(), RunEnd::quit);
        EXPECT_EQ(get_byte(text_buffer + 1), c.result.size());
        EXPECT_EQ(buffer_text(text_buffer + 2, int(c.result.size())), c.result);
        EXPECT_NE(fake.screen().find(c.result), std::string::npos) << "the preloaded text is shown";
        free_story();
    }
}

TEST_F(Input, TextAlreadyInTheLineIsShownAndErasedOnlyWhereItCanBe) {
    struct Case {
        int cursor;      // x_cursor with left margin 2 and the line "abc"
        bool on_screen;  // whether the text fits between the margin and the cursor
    };
    // The text ends just before the cursor, so it starts at column cursor - 3, which must lie
    // beyond the margin of 2. Cursor 6 gives column 3 and just fits; cursor 5 gives column 2,
    // inside the margin.
    for (Case c : {Case{5, false}, Case{6, true}, Case{12, true}}) {
        SCOPED_TRACE(c.cursor);
        StoryBuilder story(5);
        start_story(story.save(dir));
        windows[0].left_margin = 2;
        windows[0].x_cursor = zword(c.cursor);
        char line[max_input_line + 1] = "abc";
        fake.type_line("");
        screen_read_line(10, line, 0, true);
        EXPECT_EQ(fake.output.find("abc") != std::string::npos, !c.on_screen) << "written again";

        // Puts the text on the screen by hand, just before the cursor. Window positions count from
        // 1 and the grid from 0: with cursor 6 the text covers columns 3 to 5, so it starts at
        // index 2.
        fake.grid[windows[0].y_pos + windows[0].y_cursor - 2].replace(c.cursor - 4, 3, "abc");
        // Sets the cursor right after the placed text again, since the read above may have moved
        // it.
        windows[0].x_cursor = zword(c.cursor);
        erase_preloaded_input(line);
        EXPECT_EQ(fake.screen().empty(), c.on_screen) << "erased";
        // Erasing moves the cursor back over the 3 characters; where the text cannot be on the
        // screen, the cursor must not move.
        EXPECT_EQ(windows[0].x_cursor, c.on_screen ? c.cursor - 3 : c.cursor);
        free_story();
    }
}

TEST_F(Input, TimedReadCallsItsRoutineAtEachExpiryAndKeepsTheTypedText) {
    StoryBuilder story = story_with_buffers(5, 20);
    // inc g1; jg g1 1 ?(rtrue); rfalse
    zword routine = story.routine(0x2000, 0, op1(5, small(g1)) + op2(3, var(g1), small(1)) + Code{0xC1} + op0(1));
    story.code(read_line(5, {small(5), large(routine)}) + quit);
    start_story(story.save(dir));
    // Each of these lines is cut off by an expiry instead of a return key. The routine returns
    // false after "ab", so the read goes on, and true after "cd", which ends it with "abcd" in the
    // buffer.
    fake.type_line("ab", key_timeout);
    fake.type_line("cd", key_timeout);
    fake.type_line("never read");
    ASSERT_EQ(continue_story(), RunEnd::quit);
    EXPECT_EQ(global(g1), 2) << "0 the first time, 1 the second";
    EXPECT_EQ(global(g0), 0) << "the input ended by the timeout";
    EXPECT_EQ(get_byte(text_buffer + 1), 4);
    EXPECT_EQ(buffer_text(text_buffer + 2, 4), "abcd");
    EXPECT_EQ(fake.read_timeouts, (std::vector<int>{5, 5}));
    // The third line is still queued, which shows that the read did not ask the host again after
    // the routine ended it.
    EXPECT_EQ(fake.input.size(), 1u);
}

TEST_F(Input, AnInterruptThatPrintsANewPromptShowsTheTypedLineAgainAfterIt) {
    StoryBuilder story = story_with_buffers(5, 20);
    // new_line; print_char 'T'; print_char '>'; rfalse
    zword prompts = story.routine(0x2000, 0, op0(11) + opv(5, {small('T')}) + opv(5, {small('>')}) + op0(1));
    zword silent = story.routine(0x2100, 0, op0(1));
    // The storeb between the reads sets the count byte back to 0. Otherwise the 11 characters of
    // the first line would count as preloaded text in the second read.
    story.code(opv(5, {small('>')}) + read_line(5, {small(5), large(prompts)}) +
               opv(2, {large(text_buffer), small(1), small(0)}) + opv(5, {small('>')}) +
               read_line(5, {small(5), large(silent)}) + quit);
    start_story(story.save(dir));
    fake.type_line("hello wor", key_timeout);
    fake.type_line("ld");
    fake.type_line("ab", key_timeout);
    fake.type_line("c");
    ASSERT_EQ(continue_story(), RunEnd::quit);
    // The first row keeps what was typed before the interrupt. After the new prompt "T>" the same
    // text is written again, and "ld" continues it there.
    EXPECT_NE(fake.screen().find(">hello wor\nT>hello world\n"), std::string::npos) << fake.screen();
    // An interrupt that prints nothing leaves the typed text where it is, not shown twice.
    EXPECT_NE(fake.screen().find("\n>abc"), std::string::npos) << fake.screen();
}

TEST_F(Input, TimedKeyAndARoutineThatQuits) {
    StoryBuilder story = story_with_buffers(5, 20);
    zword quits = story.routine(0x2000, 0, quit);
    zword returns_true = story.routine(0x2100, 0, op0(0));
    // 0x7777 in g0 is a marker that the later read would overwrite if it stored a result. The
    // store into g2 after the read shows whether the story ran on.
    story.code(op2(13, small(g0), large(0x7777)) + opv(22, {small(1), small(3), large(returns_true)}) + Code{g1} +
               read_line(5, {small(3), large(quits)}) + op2(13, small(g2), small(1)) + quit);
    start_story(story.save(dir));
    // The first expiry goes to read_char, whose routine returns true; the second, after "x", goes
    // to the line read, whose routine quits.
    fake.press(key_timeout);
    fake.type_line("x", key_timeout);
    fake.type_line("never read");
    ASSERT_EQ(continue_story(), RunEnd::quit);
    EXPECT_EQ(global(g1), 0) << "read_char stores 0 when its routine ends the input";
    EXPECT_EQ(global(g0), 0x7777) << "a routine that quits leaves nothing stored";
    EXPECT_EQ(global(g2), 0) << "and the story stops";
    EXPECT_EQ(get_byte(text_buffer + 1), 0) << "nor is the text buffer written";
    EXPECT_EQ(fake.input.size(), 1u);
}

TEST_F(Input, TerminatingCharacters) {
    struct Case {
        std::vector<int> table;  // empty: no table
        std::vector<int> ending;
        std::vector<int> not_ending;
    };
    // Without a table the return key still ends a line. An entry of 255 stands for all function
    // keys, 129 to 154 and 252 to 254, but not for their neighbours such as 128, 155 or 251. Any
    // other table lets in just the keys it names.
    const Case cases[] = {
        {{}, {0, 13, 1000, 1007}, {129, 154, 252, 253, 254, 27, 'a', 999, 1008}},
        {{255}, {13, 129, 140, 154, 252, 253, 254}, {128, 155, 200, 251, 255, 'a'}},
        {{130, 253}, {130, 253}, {129, 131, 252, 254}},
    };
    for (const Case& c : cases) {
        StoryBuilder story(5);
        if (!c.table.empty()) {
            // Header word 46 holds the table's address. Using 0x600 is possible because this story
            // does not come from story_with_buffers, which puts its dictionary there.
            story.word(46, 0x600);
            for (size_t i = 0; i < c.table.size(); ++i) story.byte(0x600 + uint32_t(i), c.table[i]);
        }
        start_story(story.save(dir));
        for (int key : c.ending) EXPECT_TRUE(is_terminator(key)) << key;
        for (int key : c.not_ending) EXPECT_FALSE(is_terminator(key)) << key;
        free_story();
    }
}

TEST_F(Input, ClicksAreAcceptedOnlyInsideTheMouseWindow) {
    StoryBuilder story(5);
    story.word(54, 0x680);  // header extension table
    // The extension table starts with the number of words that follow. With 3, words 1 and 2 at
    // 0x682 and 0x684 exist and can take the click's column and row.
    story.word(0x680, 3);
    start_story(story.save(dir));
    struct Case {
        int window, x, y;
        bool accepted;
    };
    windows[1].y_pos = 1;
    windows[1].y_size = 3;
    windows[1].x_pos = 11;
    windows[1].x_size = 20;
    // Window -1 stands for the whole screen. Window 1 covers columns 11 to 30 (11 + 20 - 1) and
    // rows 1 to 3, so the cases lie on its edges and one step beyond them.
    const Case cases[] = {
        {-1, 1, 1, true},   {-1, 79, 24, true}, {-1, 0, 5, false},  {-1, 80, 5, false},
        {-1, 5, 25, false}, {1, 11, 1, true},   {1, 30, 3, true},   {1, 10, 2, false},
        {1, 31, 2, false},  {1, 15, 4, false},  {9, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.window << " at " << c.x << "," << c.y);
        mouse_window = c.window;
        mouse_x = c.x;
        mouse_y = c.y;
        // 0xFFFF is no column used here, so finding it afterwards proves that a refused click left
        // the table alone.
        put_word_raw(0x682, 0xFFFF);
        EXPECT_EQ(check_click(), c.accepted);
        EXPECT_EQ(get_word(0x682), c.accepted ? c.x : 0xFFFF) << "extension table word 1";
        if (c.accepted) {
            EXPECT_EQ(get_word(0x684), c.y);
        }
    }
}

TEST_F(Input, AClickOutsideTheMouseWindowIsSkipped) {
    for (int x : {0, 7}) {
        SCOPED_TRACE(x);
        StoryBuilder story(5);
        // read_char stores the key in g0, then read_mouse writes four words at 0x700.
        story.code(opv(22, {small(1)}) + Code{g0} + opext(22, {large(0x700)}) + quit);
        start_story(story.save(dir));
        mouse_window = -1;
        mouse_x = x;  // 0 lies outside the screen
        mouse_y = 3;
        fake.press(253);
        fake.press('a');
        ASSERT_EQ(continue_story(), RunEnd::quit);
        // The refused click at column 0 is passed over and the read waits for the next key, 'a'.
        // read_mouse still reports the position of that click, as the column check below shows.
        EXPECT_EQ(global(g0), x == 0 ? 'a' : 253);
        EXPECT_EQ(get_word(0x700), 3) << "read_mouse: row";
        EXPECT_EQ(get_word(0x702), x) << "column";
        EXPECT_EQ(get_word(0x704), 1) << "button 1";
        EXPECT_EQ(get_word(0x706), 0) << "no menu";
        free_story();
    }
}

TEST_F(Input, UndoHotKeyInReadCharIsIgnoredInVersion4Only) {
    for (int version : {4, 5}) {
        SCOPED_TRACE(version);
        StoryBuilder story(version);
        story.code(opv(22, {small(1)}) + Code{g0} + quit);
        start_story(story.save(dir));
        // The key that asks for undo. Version 5 acts on it and prints "Undo one turn", version 4
        // drops it; in both the read goes on and takes 'x'.
        fake.press(hot_key_first + 3);
        fake.press('x');
        ASSERT_EQ(continue_story(), RunEnd::quit);
        EXPECT_EQ(global(g0), 'x');
        bool undo_ran = fake.output.find("Undo one turn") != std::string::npos;
        EXPECT_EQ(undo_ran, version != 4);
        free_story();
    }
}

TEST_F(Input, LineCountsRestartAfterEveryKeyButATimeout) {
    StoryBuilder story(5);
    start_story(story.save(dir));
    // Gives each window a count of at least 3, so that a cleared count can be told from one left
    // alone.
    auto set_counts = [] {
        for (int w = 0; w < window_count; ++w) windows[w].line_count = zword(w + 3);
    };
    // Window 0 may count the line break that ends the input itself.
    auto counts_cleared = [] {
        for (int w = 0; w < window_count; ++w)
            if (windows[w].line_count > (w == 0 ? 1 : 0)) return false;
        return true;
    };
    char line[max_input_line + 1] = "";
    // The four events answer the four reads below in this order: an expiry and a finished line,
    // then an expiry and a key.
    fake.press(key_timeout);
    fake.type_line("go");
    fake.press(key_timeout);
    fake.press('k');
    set_counts();
    EXPECT_EQ(screen_read_line(10, line, 5, false), key_timeout);
    EXPECT_FALSE(counts_cleared());
    EXPECT_EQ(screen_read_line(10, line, 5, true), 13);
    EXPECT_TRUE(counts_cleared());
    // The finished line has just cleared the counts, so they are set again; without this the check
    // after the next expiry would fail.
    set_counts();
    EXPECT_EQ(screen_read_key(5), key_timeout);
    EXPECT_FALSE(counts_cleared());
    EXPECT_EQ(screen_read_key(5), 'k');
    EXPECT_TRUE(counts_cleared());
}

TEST_F(Input, RecordingThenPlaybackGivesTheSameInput) {
    StoryBuilder story = story_with_buffers(5, 40);
    // output_stream 4; aread; read_char; output_stream -4; quit
    story.code(opv(19, {small(4)}) + read_line(5) + opv(22, {small(1)}) + Code{g1} + opv(19, {large(0xFFFC)}) + quit);
    start_story(story.save(dir));
    std::string recording = dir.file("session.rec");
    fake.file_answers.push_back(recording);
    fake.type_line("Look [here]");
    fake.press(129);
    ASSERT_EQ(continue_story(), RunEnd::quit);
    // A typed '[' is recorded as its code, [91], because a bracket opens the notation for keys
    // without a printable form, such as [129]. The ']' needs no such care. Each input ends with a
    // line break.
    EXPECT_EQ(read_file(recording), "Look [91]here]\n[129]\n");
    free_story();

    StoryBuilder replay = story_with_buffers(5, 40);
    // input_stream 1; aread; read_char; quit
    replay.code(opv(20, {small(1)}) + read_line(5) + opv(22, {small(1)}) + Code{g1} + quit);
    start_story(replay.save(dir));
    fake.file_answers.push_back(recording);
    fake.press('n');  // no MORE prompts
    ASSERT_EQ(continue_story(), RunEnd::quit);
    // The buffer gets the text in lower case with [91] turned back into a bracket, while the echo
    // on the screen keeps the capital of the recording.
    EXPECT_EQ(buffer_text(text_buffer + 2, get_byte(text_buffer + 1)), "look [here]");
    EXPECT_EQ(global(g0), 13);
    EXPECT_EQ(global(g1), 129);
    EXPECT_NE(fake.screen().find("Look [here]"), std::string::npos) << "the replayed line is echoed";
    EXPECT_TRUE(fake.line_maximums.empty()) << "nothing read from the keyboard";
}

TEST_F(Input, TheTypedLineGoesToTheTranscript) {
    StoryBuilder story = story_with_buffers(5, 40);
    // 0xFFFE is -2 as a signed word and turns the transcript off again before the story quits.
    story.code(opv(19, {small(2)}) + read_line(5) + opv(19, {large(0xFFFE)}) + quit);
    start_story(story.save(dir));
    std::string transcript = dir.file("game.scr");
    fake.file_answers.push_back(transcript);
    fake.type_line("open the box");
    ASSERT_EQ(continue_story(), RunEnd::quit);
    EXPECT_NE(read_file(transcript).find("open the box\n"), std::string::npos);
}

// tests/fixtures/input/inputs.inf: what a real compiler writes for these opcodes.
TEST_F(Input, AStoryCompiledByInform) {
    start_story(std::string(TELLMOOR_FIXTURES) + "/input/inputs.z5");
    // The story's own table decides these answers. 131 does not end a line, yet the story can
    // still read it as a single key at the end.
    EXPECT_TRUE(is_terminator(129));
    EXPECT_TRUE(is_terminator(254));
    EXPECT_FALSE(is_terminator(131));
    // The story saves a table and then restores it, and is asked for a file name both times, so
    // the same path is given twice.
    fake.file_answers = {dir.file("table.bin"), dir.file("table.bin")};
    // The first expiry lets the line go on and the second ends it. That gives "ticks 2" and the
    // result 0 in the expected screen, and "look north" is still split into 2 words.
    fake.type_line("look n", key_timeout);
    fake.type_line("orth", key_timeout);
    fake.press(131);
    ASSERT_EQ(continue_story(), RunEnd::quit);
    EXPECT_EQ(fake.offered_names, (std::vector<std::string>{"DATA.BIN", "DATA.BIN"}));
    EXPECT_EQ(read_file(dir.file("table.bin")), "abcdefghij");
    // The line typed before the expiry stays on the screen once; an input ended by its
    // routine breaks no line.
    EXPECT_EQ(fake.screen(), "save 1\nrestore 10 abcdefghij\nlook northread 0 ticks 2 words 2\nkey 131");
}

}  // namespace
