// streams_test.cpp: output stream 3, the transcript, interpreter messages, and the recording
// of input with its playback.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/input.h"
#include "core/interpreter.h"
#include "core/output.h"
#include "core/streams.h"
#include "core/text.h"
#include "core/windows.h"
#include "tests/core/machine_test.h"

namespace {

Code print_text(const std::string& text) {
    Code code;
    for (unsigned char c : text) code = code + opv(5, {small(c)});
    return code;
}
Code new_line() { return op0(11); }
Code output_stream(int n) { return opv(19, {large(n & 0xFFFF)}); }
Code redirect(int table) { return opv(19, {small(3), large(table)}); }
Code redirect(int table, int width) { return opv(19, {small(3), large(table), large(width & 0xFFFF)}); }

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The bytes of a stream 3 table: its count word, then that many bytes.
std::string table_text(zword table) {
    std::string text;
    for (int i = 0; i < get_word(table); ++i) text += char(get_byte(zword(table + 2 + i)));
    return text;
}

}  // namespace

class StreamsTest : public MachineTest {
protected:
    RunEnd run_code(int version, const Code& body, int rows = 10, int columns = 20) {
        StoryBuilder story(version);
        story.byte(0x500, 0x77);
        story.code(body + quit);
        start_story(story.save(dir), rows, columns);
        RunEnd end = continue_story();
        flush_word_buffer();
        return end;
    }
    void start(int version) {
        StoryBuilder story(version);
        story.code(quit);
        start_story(story.save(dir), 10, 40);
    }
    // Starts playback of a recording with these contents, answering the [MORE] question.
    void open_playback(const std::string& contents, char more_answer = 'y') {
        std::string path = dir.file("playback.rec");
        write_file(path, contents);
        fake.file_answers.push_back(path);
        fake.press(more_answer);
        replay_open();
    }
};

TEST_F(StreamsTest, UnformattedTableHoldsTheTextWithLineEnds) {
    Code body = redirect(0x400) + print_text("ab") + new_line() + print_text("c") + output_stream(-3);
    ASSERT_EQ(run_code(5, body), RunEnd::quit);
    EXPECT_EQ(get_word(0x400), 4);
    EXPECT_EQ(table_text(0x400), "ab\rc");
    EXPECT_EQ(fake.screen(), "");
}

TEST_F(StreamsTest, FormattedTableAtWidthZeroFollowsTheLowerWindow) {
    Code body = redirect(0x400, 0) + print_text("aaaa bbbb cccc dddd eeee") + output_stream(-3);
    ASSERT_EQ(run_code(5, body), RunEnd::quit);
    EXPECT_EQ(table_text(0x400), "aaaa bbbb cccc dddd");
    EXPECT_EQ(table_text(0x400 + 2 + 19), "eeee");
    EXPECT_EQ(get_word(0x400 + 2 + 19 + 2 + 4), 0);  // the list of lines ends
}

// A word that ends exactly at the width stays on its line; only one that would pass it breaks.
TEST_F(StreamsTest, FormattedTableBreaksOnlyPastTheWidth) {
    struct Case {
        int width;  // of the stream, or 0: the lower window's 20 columns
        const char* text;
        const char* first_line;
        const char* second_line;
    };
    for (Case c : {Case{0, "aaaa bbbb cccc ddddd eeee", "aaaa bbbb cccc ddddd", "eeee"},
                   Case{10, "12345 7890 next", "12345 7890", "next"}}) {
        ASSERT_EQ(run_code(5, redirect(0x400, c.width) + print_text(c.text) + output_stream(-3)), RunEnd::quit);
        std::string first = table_text(0x400);
        EXPECT_EQ(first, c.first_line) << c.text;
        EXPECT_EQ(table_text(zword(0x400 + 2 + first.size())), c.second_line) << c.text;
        free_story();
    }
}

TEST_F(StreamsTest, VersionSixKeepsTheWidthOfTheLastLine) {
    Code body = redirect(0x400, 0) + print_text("aaaa bbbb cccc dddd eeee") + output_stream(-3);
    ASSERT_EQ(run_code(6, body), RunEnd::quit);
    EXPECT_EQ(get_word(48), 4);
}

TEST_F(StreamsTest, StreamThreeNestsAndReturnsToTheOuterTable) {
    Code body = redirect(0x400) + print_text("a") + redirect(0x500) + print_text("b") +
                output_stream(-3) + print_text("c") + output_stream(-3) + print_text("d");
    ASSERT_EQ(run_code(5, body), RunEnd::quit);
    EXPECT_EQ(table_text(0x400), "ac");
    EXPECT_EQ(table_text(0x500), "b");
    EXPECT_EQ(fake.screen(), "d");
}

TEST_F(StreamsTest, StreamThreeNestsSixteenDeep) {
    Code sixteen;
    for (int level = 0; level < 16; ++level) sixteen = sixteen + redirect(0x400 + 0x20 * level) + print_text("x");
    ASSERT_EQ(run_code(5, sixteen), RunEnd::quit);
    EXPECT_EQ(table_text(0x400 + 0x20 * 15), "x");

    user_options.ignore_errors = 0;
    EXPECT_EQ(run_code(5, sixteen + redirect(0x600)), RunEnd::fatal);
    EXPECT_EQ(last_fatal(), "Output stream 3 nested too deeply");
}

// A story that measures a string through stream 3 counts its letters only, and a table
// printed back leaves the style as it was.
TEST_F(StreamsTest, StreamThreeHoldsTheTextWithoutStyleCodes) {
    Code bold = opv(17, {small(2)});
    Code roman = opv(17, {small(0)});
    for (int width : {no_width_limit, 0}) {
        Code body = redirect(0x400, width) + bold + print_text("xy") + roman + print_text("z") + output_stream(-3);
        ASSERT_EQ(run_code(6, body), RunEnd::quit);
        EXPECT_EQ(table_text(0x400), "xyz") << width;
        EXPECT_EQ(fake.style, 0);
    }
}

TEST_F(StreamsTest, StreamThreeStopsAtTheEndOfDynamicMemory) {
    user_options.ignore_errors = 0;
    Code body = redirect(StoryBuilder::dynamic_end - 3) + print_text("abc") + output_stream(-3);
    EXPECT_EQ(run_code(5, body), RunEnd::fatal);
    EXPECT_EQ(last_fatal(), "Store out of dynamic memory");
}

TEST_F(StreamsTest, ScreenOffHidesTheStory) {
    ASSERT_EQ(run_code(5, output_stream(-1) + print_text("hidden ") + output_stream(1) +
                              print_text("shown")),
              RunEnd::quit);
    EXPECT_EQ(fake.row(1), "shown");
}

TEST_F(StreamsTest, InterpreterMessagesReachTheScreenWhileStreamThreeIsOn) {
    start(5);
    redirect_open(0x400, no_width_limit);
    begin_interpreter_message();
    print_cstring("watching");
    end_interpreter_message();
    print_cstring("story");
    flush_word_buffer();
    redirect_close();
    EXPECT_EQ(fake.row(1), "  watching");
    EXPECT_EQ(table_text(0x400), "story");
}

TEST_F(StreamsTest, AfterAMessageTheWindowStyleReturnsToTheScreenNotTheTable) {
    start(5);
    windows[0].text_style = 2;
    redirect_open(0x400, no_width_limit);
    begin_interpreter_message();
    print_cstring("watching");
    end_interpreter_message();
    EXPECT_EQ(fake.style, 2);
    EXPECT_EQ(get_word(0x400), 0);
}

// Sixteen words of four letters take 79 columns; a word that ends exactly at the 80th stays on
// the line.
TEST_F(StreamsTest, TranscriptWrapsAtEightyColumnsBetweenWords) {
    std::string sixteen = "word";
    for (int i = 1; i < 16; ++i) sixteen += " word";
    struct Case {
        std::string text;
        std::string transcript;
    };
    for (const Case& c : {Case{sixteen + " word word word word end", sixteen + "\nword word word word end\n"},
                          Case{sixteen + "s next", sixteen + "s\nnext\n"}}) {
        std::string path = dir.file("play.scr");
        std::remove(path.c_str());
        StoryBuilder story(5);
        story.code(output_stream(2) + print_text(c.text) + new_line() + output_stream(-2) + quit);
        start_story(story.save(dir), 10, 120);
        fake.file_answers.push_back(path);
        ASSERT_EQ(continue_story(), RunEnd::quit);
        EXPECT_EQ(read_file(path), c.transcript);
        EXPECT_FALSE(transcript_active);
        EXPECT_EQ(get_byte(17) & 1, 0);
        free_story();
    }
}

TEST_F(StreamsTest, TranscriptHeaderBitAndFileNameReuse) {
    for (int version : {3, 5}) {
        std::string path = dir.file("game.scr");
        StoryBuilder story(version);
        // on, a word, off, on again, another word.
        story.code(output_stream(2) + print_text("one") + new_line() + output_stream(-2) +
                   output_stream(2) + print_text("two") + new_line() + quit);
        start_story(story.save(dir), 10, 40);
        transcript_name_chosen = false;  // as in a fresh run of the program
        fake.file_answers = {path, path};
        ASSERT_EQ(continue_story(), RunEnd::quit);
        EXPECT_EQ(fake.dialog_modes.size(), version == 3 ? 1u : 2u) << version;
        EXPECT_EQ(get_byte(17) & 1, 1);
        free_story();  // closes the transcript, so all of it is on disk
        EXPECT_EQ(read_file(path), "one\ntwo\n");
        std::remove(path.c_str());
    }
}

TEST_F(StreamsTest, ATranscriptThatCannotBeOpenedSaysSo) {
    start(5);
    fake.file_answers.push_back(dir.file("missing/folder/x.scr"));
    transcript_open();
    flush_word_buffer();
    EXPECT_FALSE(transcript_active);
    EXPECT_EQ(get_byte(17) & 1, 0);
    std::string shown = fake.screen();
    std::erase_if(shown, [](char c) { return c == ' ' || c == '\n'; });
    EXPECT_EQ(shown, "Cannotwriteto" + dir.file("missing/folder/x.scr") + ":Nosuchfileordirectory");
}

// Every write to /dev/full fails once it reaches the device, as on a full disk.
constexpr const char* full_disk = "/dev/full";

static int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

struct TranscriptFailureCase {
    const char* name;
    Code body;  // the story after it turns the transcript on
};

class TranscriptFailure : public StreamsTest, public ::testing::WithParamInterface<TranscriptFailureCase> {};

// The transcript goes to a full disk: its first failed write closes it with one message, and
// the story goes on, with its recording.
TEST_P(TranscriptFailure, SaysSoOnceAndTheStoryGoesOn) {
    std::string recording = dir.file("game.rec");
    StoryBuilder story(5);
    story.code(output_stream(2) + output_stream(4) + GetParam().body + print_text("go on") + new_line() + quit);
    start_story(story.save(dir), 10, 40);
    fake.file_answers = {full_disk, recording};
    ASSERT_EQ(continue_story(), RunEnd::quit);
    record_line("look", 13);
    free_story();  // a failure found only now is said now
    const char* message = "Error writing transcript file";
    EXPECT_EQ(count_of(fake.output, message), 1) << fake.output;
    EXPECT_NE(fake.output.find("go on"), std::string::npos);
    EXPECT_FALSE(transcript_active);
    EXPECT_EQ(read_file(recording), "look\n");
}

// Prints the text the given number of times, in a loop on global g0.
static Code print_repeated(const std::string& text, int times) {
    Code body = print_text(text);
    // dec_chk g0 1, back to the loop's start unless g0 is now below 1.
    int back = -int(body.size() + 5) + 2;
    Code loop = body + op2(4, small(g0), small(1)) + Code{(back >> 8) & 0x3F, back & 0xFF};
    return op2(13, small(g0), large(times)) + loop;
}

INSTANTIATE_TEST_SUITE_P(
    FullDisk, TranscriptFailure,
    ::testing::Values(
        // Found when the story closes the transcript.
        TranscriptFailureCase{"AtTheClose", print_text("hello") + new_line() + output_stream(-2)},
        // Found while a word is handed on: said at the next line end.
        TranscriptFailureCase{"InAWord", print_repeated("abcdefgh ", 1000) + new_line()},
        // Found when the story ends.
        TranscriptFailureCase{"AtTheEnd", Code{}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamsTest, ARecordingOnAFullDiskSaysSoOnceAndTheTranscriptGoesOn) {
    start(5);
    std::string transcript = dir.file("game.scr");
    fake.file_answers = {transcript, full_disk};
    transcript_open();
    record_open();
    ASSERT_TRUE(record_active);
    record_line("look", 13);
    EXPECT_FALSE(record_active);
    record_line("again", 13);
    record_key(129);
    print_cstring("more\n");
    transcript_close();
    EXPECT_EQ(count_of(fake.output, "Error writing recording file"), 1) << fake.output;
    EXPECT_EQ(read_file(transcript), "Error writing recording file\nmore\n");
}

TEST_F(StreamsTest, ErasedInputIsWrittenAgainWhole) {
    start(5);
    std::string path = dir.file("t.scr");
    fake.file_answers.push_back(path);
    transcript_open();
    transcript_word(">look");
    transcript_erase_input("look");
    transcript_write_input("look at me", 13);
    transcript_close();
    EXPECT_EQ(read_file(path), ">look at me\n");
}

TEST_F(StreamsTest, RecordingRoundTripsThroughPlayback) {
    start(5);
    std::string path = dir.file("moves.rec");
    fake.file_answers.push_back(path);
    record_open();
    ASSERT_TRUE(record_active);
    record_line("look", 13);
    record_key(129);   // cursor up
    record_key(13);    // Enter
    record_key(0);     // a timeout
    record_key(1003);  // a hot key
    mouse_x = 5;
    mouse_y = 17;
    record_key(254);   // a click
    record_line("x[y", 0);
    record_close();
    EXPECT_EQ(read_file(path), "look\n[129]\n\n[0]\n[1003]\n[254][5][17]\nx[91]y[0]\n");

    mouse_x = mouse_y = 0;
    fake.file_answers.push_back(path);
    fake.press('y');
    replay_open();
    ASSERT_TRUE(replay_active);
    char line[200];
    EXPECT_EQ(replay_line(line, 199), 13);
    EXPECT_STREQ(line, "look");
    EXPECT_EQ(replay_key(), 129);
    EXPECT_EQ(replay_key(), 13);
    EXPECT_EQ(replay_key(), 0);
    EXPECT_EQ(replay_key(), 1003);
    EXPECT_EQ(replay_key(), 254);
    EXPECT_EQ(mouse_x, 5);
    EXPECT_EQ(mouse_y, 17);
    EXPECT_EQ(replay_line(line, 199), 0);
    EXPECT_STREQ(line, "x[y");
    EXPECT_TRUE(replay_active);
    EXPECT_EQ(replay_key(), key_aborted);  // the end of the file
    EXPECT_FALSE(replay_active);
}

TEST_F(StreamsTest, PlaybackAsksAboutMorePrompts) {
    start(5);
    open_playback("look\n", 'n');
    EXPECT_TRUE(replay_active);
    EXPECT_FALSE(more_prompts);
    replay_close();
    EXPECT_TRUE(more_prompts);
}

TEST_F(StreamsTest, DamagedPlaybackLinesEndPlayback) {
    struct Case {
        const char* file;
        bool line_input;
        int key;
        const char* line;
    };
    // A line without its newline keeps what was read; a key without one is not used; a
    // bracketed value above 65535 is damaged too.
    for (Case c : {Case{"ab", true, key_aborted, "ab"}, Case{"x", false, key_aborted, ""},
                   Case{"[99999]\nq\n", false, key_aborted, ""}, Case{"[65535]\n", false, 65535, ""}}) {
        start(5);
        open_playback(c.file);
        char line[200] = "";
        int key = c.line_input ? replay_line(line, 199) : replay_key();
        EXPECT_EQ(key, c.key) << c.file;
        EXPECT_STREQ(line, c.line) << c.file;
        EXPECT_EQ(replay_active, key != key_aborted) << c.file;
        free_story();
    }
}

TEST_F(StreamsTest, AReplayedLineIsCutAtTheCallersMaximum) {
    start(5);
    open_playback("abcdefgh\nz\n");
    char line[5];
    EXPECT_EQ(replay_line(line, 4), 13);
    EXPECT_STREQ(line, "abcd");
    EXPECT_EQ(replay_key(), 'z');
}

TEST_F(StreamsTest, CancelledDialogsLeaveTheStreamsOff) {
    start(5);
    fake.file_answers = {std::nullopt, std::nullopt, std::nullopt};
    transcript_open();
    record_open();
    replay_open();
    flush_word_buffer();
    EXPECT_FALSE(transcript_active || record_active || replay_active);
    EXPECT_EQ(fake.screen(), "");
}

// Praxix, a test suite written by others, checks stream 3 round trips and selection.
TEST_F(StreamsTest, PraxixStreamTests) {
    std::string path = std::string(TELLMOOR_SHARED) + "/corpus/tests/praxix/praxix.z5";
    if (!std::ifstream(path)) GTEST_SKIP() << "the shared corpus is absent: " << path;
    fake.reset(25, 80);
    fake.type_line("streamtrip");
    fake.type_line("streamop");
    EXPECT_EQ(run_story(path), RunEnd::input_exhausted);
    size_t first = fake.output.find("Passed.");
    ASSERT_NE(first, std::string::npos) << fake.output;
    EXPECT_NE(fake.output.find("Passed.", first + 1), std::string::npos) << fake.output;
    EXPECT_NE(fake.output.find("Number of characters read: 166"), std::string::npos);
}

// scriptbit sets and clears the transcript bit of the header with storeb, between words.
TEST_F(StreamsTest, ScriptbitSwitchesTheTranscriptThroughTheHeader) {
    std::string path = std::string(TELLMOOR_SHARED) + "/corpus/tests/dannii/scriptbit.z5";
    if (!std::ifstream(path)) GTEST_SKIP() << "the shared corpus is absent: " << path;
    fake.reset(25, 80);
    std::string transcript = dir.file("scriptbit.scr");
    fake.file_answers = {transcript, transcript, transcript};
    for (int i = 0; i < 4; ++i) fake.press(' ');
    run_story(path);
    // The screen shows AAAABBBB twice; the transcript only what came after the bit was set.
    EXPECT_NE(fake.screen().find("AAAABBBB"), std::string::npos);
    std::string text = read_file(transcript);
    EXPECT_EQ(text.find("AAAABBBB\n"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("BBBB\n", 0), 0u) << text;
    EXPECT_NE(text.find("BBBB", 1), std::string::npos) << text;
}
