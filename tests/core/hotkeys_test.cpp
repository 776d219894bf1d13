// Tests of the hot keys and the prompts they use.
#include "core/hotkeys.h"

#include "core/input.h"
#include "core/objects.h"
#include "core/streams.h"
#include "tests/core/machine_test.h"

namespace {

// Runs small stories whose reads are interrupted by hot keys, then checks the displayed text, the
// globals and the input buffers. Each test assembles a story, starts it, queues keys and lines in
// the fake host, and lets continue_story consume them in order. A hot key, the answers to its
// questions and the input that finishes the interrupted read therefore stand in one queue, and a
// missing or extra entry shifts all that follow. File dialogs take their answers from a separate
// queue. Tests that start several stories free each one before the next.
constexpr int text_buffer = 0x400;
constexpr int parse_buffer = 0x500;
// The keys are told apart by their distance from hot_key_first, so these offsets must follow the
// order in which the core numbers them.
constexpr int recording_key = hot_key_first;
constexpr int playback_key = hot_key_first + 1;
constexpr int seed_key = hot_key_first + 2;
constexpr int undo_key = hot_key_first + 3;
constexpr int new_game_key = hot_key_first + 4;
constexpr int exit_key = hot_key_first + 5;
constexpr int debugging_key = hot_key_first + 6;
constexpr int help_key = hot_key_first + 7;

class HotKeys : public MachineTest {
protected:
    // The first byte of each buffer is its capacity: 40 characters of text and 4 parsed words. The
    // text buffer ends well before the parse buffer at 0x500.
    static StoryBuilder story(int version) {
        StoryBuilder story(version);
        story.byte(text_buffer, 40);
        story.byte(parse_buffer, 4);
        return story;
    }
    static Code read_line(int version) {
        Code read = opv(4, {large(text_buffer), large(parse_buffer)});
        // From version 5 the read stores its ending key and needs a variable byte. In earlier
        // versions it stores nothing, and an added byte would be run as the next instruction.
        return version <= 4 ? read : read + Code{g0};
    }
    static Code read_key(int variable = g0) { return opv(22, {small(1)}) + Code{variable}; }
    // The variable is passed as a small constant because the store instruction takes its number,
    // not its value.
    static Code set(int variable, int value) { return op2(13, small(variable), large(value)); }
    // Uses the version 5 layout, with the length in byte 1 and the text from byte 2. Version 3
    // text starts at byte 1 and ends with a zero, so that test reads memory itself.
    std::string typed_text() const {
        int count = get_byte(text_buffer + 1);
        return std::string(story_image + text_buffer + 2, story_image + text_buffer + 2 + count);
    }
    // Whether the texts appear in the output in this order.
    static bool output_has(std::initializer_list<const char*> texts) {
        size_t at = 0;
        for (const char* text : texts) {
            at = fake.output.find(text, at);
            if (at == std::string::npos) return false;
            // Continues after the match, so a text listed twice must appear twice, as "Recording
            // on" does in the recording test.
            at += std::string(text).size();
        }
        return true;
    }
};

TEST_F(HotKeys, QuitQuestionDuringLineInput) {
    struct Case {
        int answer;
        bool quits;
    };
    for (Case c : {Case{'y', true}, Case{'Y', true}, Case{'n', false}, Case{'x', false}}) {
        SCOPED_TRACE(char(c.answer));
        StoryBuilder s = story(5);
        // The value 0x7777 shows whether the read stored anything, and g1 is set only if the story
        // goes on past the read. Both outcomes end in RunEnd::quit, so these globals tell them
        // apart.
        s.code(set(g0, 0x7777) + read_line(5) + set(g1, 1) + quit);
        start_story(s.save(dir));
        // The line ends with the hot key instead of Enter, so "ta" is already in the buffer when
        // the question appears. If the answer is no, the resumed read appends "ke" to it.
        fake.type_line("ta", exit_key);
        fake.press(c.answer);
        fake.type_line("ke");
        ASSERT_EQ(continue_story(), RunEnd::quit);
        EXPECT_TRUE(output_has({"Hot key -- ", "Exit game", "Do you wish to quit? (y/n) >", c.quits ? "y" : "n"}));
        if (c.quits) {
            EXPECT_EQ(global(g0), 0x7777) << "nothing stored";
            EXPECT_EQ(global(g1), 0) << "the story stopped";
            EXPECT_FALSE(output_has({"Continue input..."}));
        } else {
            EXPECT_TRUE(output_has({"Continue input..."}));
            EXPECT_EQ(typed_text(), "take") << "what was typed stays in the line";
            EXPECT_EQ(global(g0), 13);
            EXPECT_EQ(global(g1), 1);
        }
        free_story();
    }
}

TEST_F(HotKeys, UndoInVersion5ReturnsToTheLastSaveUndo) {
    // A branch offset counts two more than the bytes it skips: 14 skips 12, which are the five of
    // the store to g3 and the seven of the read with its result byte. A change to either
    // instruction must change the 14 too.
    StoryBuilder s = story(5);
    // save_undo -> g0; je g0 2 ?(to the quit); g3 = 5; aread -> g1; quit
    s.code(opext(9, {}) + Code{g0} + op2(1, var(g0), small(2)) + Code{0xC0 | 14} + set(g3, 5) +
           opv(4, {large(text_buffer), large(parse_buffer)}) + Code{g1} + quit);
    start_story(s.save(dir));
    fake.press(undo_key);
    // Stays in the queue: after the undo the branch goes straight to quit. If the read went on
    // instead, it would take this line and store to g1.
    fake.type_line("never read");
    ASSERT_EQ(continue_story(), RunEnd::quit);
    EXPECT_EQ(global(g0), 2) << "save_undo returns 2 the second time";
    EXPECT_EQ(global(g3), 0) << "memory as it was";
    EXPECT_EQ(global(g1), 0) << "the read stored nothing";
    EXPECT_TRUE(output_has({"Undo one turn"}));
    EXPECT_FALSE(output_has({"Continue input..."}));
}

// Three lines serve two reads. "one" ends the first read, and g3 becomes 1. The undo in the second
// read brings back g3 as 0 and the position after the first read, while the input goes on and
// takes "two". The story then increments g3 to 1 again, and the second read takes "three".
TEST_F(HotKeys, UndoInVersion3TakesBackTheLastLineAndTheInputGoesOn) {
    StoryBuilder s = story(3);
    // sread; inc g3; sread; quit
    s.code(read_line(3) + op1(5, small(g3)) + read_line(3) + quit);
    start_story(s.save(dir));
    fake.press(undo_key);  // nothing to take back yet
    fake.type_line("one");
    fake.press(undo_key);  // back to just after the first line
    fake.type_line("two");
    fake.type_line("three");
    ASSERT_EQ(continue_story(), RunEnd::quit);
    EXPECT_TRUE(output_has({"Undo one turn", "No more undo information available.", "Continue input...",
                            "Undo one turn", "Continue input..."}));
    EXPECT_EQ(global(g3), 1) << "the increment after the first line ran once more, from the restored state";
    // Six bytes are compared, so the terminating zero after the five letters is checked too.
    EXPECT_EQ(std::string(story_image + text_buffer + 1, story_image + text_buffer + 7), std::string("three") + '\0');
    EXPECT_TRUE(fake.input.empty());
}

TEST_F(HotKeys, AHotKeyWhileTheUpperWindowIsCurrentDoesNothing) {
    StoryBuilder s = story(5);
    s.code(opv(10, {small(1)}) + opv(11, {small(1)}) + read_key() + quit);  // split_window 1; set_window 1
    start_story(s.save(dir));
    fake.press(help_key);
    // If this key asked its question, it would take 'a' as the answer and the story's read would
    // find no input left.
    fake.press(exit_key);
    fake.press('a');
    ASSERT_EQ(continue_story(), RunEnd::quit);
    EXPECT_EQ(global(g0), 'a');
    EXPECT_EQ(fake.output, "");
}

TEST_F(HotKeys, ReadNumberKeepsOnlyTheDigits) {
    StoryBuilder s = story(5);
    start_story(s.save(dir));
    struct Case {
        const char* typed;
        int value;
    };
    // Characters that are not digits are skipped, not taken as the end: "12a3" gives 123. Input
    // without digits gives 0, and the long number is cut to its first five digits.
    for (Case c : {Case{"12a3", 123}, Case{"", 0}, Case{"5", 5}, Case{"x", 0}, Case{"1234567", 12345}}) {
        SCOPED_TRACE(c.typed);
        fake.type_line(c.typed);
        EXPECT_EQ(read_number(), c.value);
    }
}

TEST_F(HotKeys, SeedPromptSelectsThePredictableCycle) {
    StoryBuilder s = story(5);
    Code draws;
    // Six draws are one more than the seed of 5, so the return from 5 to 1 shows. The range of 10
    // is wider than the seed, so it is not the range that limits the cycle. The results go to six
    // consecutive globals from g1.
    for (int g = g1; g < g1 + 6; ++g) draws = draws + opv(7, {small(10)}) + Code{g};  // random 10 -> g
    s.code(read_key() + draws + quit);
    start_story(s.save(dir));
    fake.press(seed_key);
    fake.type_line("5");
    fake.press('a');
    ASSERT_EQ(continue_story(), RunEnd::quit);
    EXPECT_TRUE(output_has({"Seed random numbers", "Enter seed value (or return to randomize): ", "Continue input..."}));
    std::vector<int> drawn;
    for (int g = g1; g < g1 + 6; ++g) drawn.push_back(global(g));
    EXPECT_EQ(drawn, (std::vector<int>{1, 2, 3, 4, 5, 1}));
    EXPECT_EQ(global(g0), 'a');
}

TEST_F(HotKeys, RecordingKeyTogglesRecordingAndStopsPlayback) {
    StoryBuilder s = story(5);
    s.code(read_key() + quit);
    start_story(s.save(dir));
    // Two names are enough for three presses, since only the presses that turn recording on ask
    // for a file. The last press leaves recording on, which is why the test closes it before
    // freeing the story.
    fake.file_answers = {dir.file("one.rec"), dir.file("two.rec")};
    for (int i = 0; i < 3; ++i) fake.press(recording_key);
    fake.press('a');
    ASSERT_EQ(continue_story(), RunEnd::quit);
    EXPECT_TRUE(output_has({"Recording on", "Recording off", "Recording on"}));
    EXPECT_TRUE(record_active);
    record_close();
    free_story();

    {
        FILE* file = std::fopen(dir.file("play.rec").c_str(), "w");
        // The recorded z and the typed k differ, so g0 shows which source gave the story its key.
        std::fputs("[1000]\nz\n", file);
        std::fclose(file);
    }
    start_story(s.save(dir));
    fake.file_answers = {dir.file("play.rec")};
    fake.press(playback_key);
    fake.press('n');  // no MORE prompts
    fake.press('k');
    ASSERT_EQ(continue_story(), RunEnd::quit);
    EXPECT_TRUE(output_has({"Playback on", "Do you want MORE prompts", "Continue input...", "Playback off"}));
    EXPECT_FALSE(replay_active);
    EXPECT_EQ(global(g0), 'k') << "after playback stops, the keyboard gives the key";
}

TEST_F(HotKeys, NewGameRestartsOnlyWhenConfirmed) {
    for (int answer : {'y', 'n'}) {
        SCOPED_TRACE(char(answer));
        StoryBuilder s = story(5);
        // When confirmed, g3 goes to 1, is reset by the restart and goes to 1 again; a value of 2
        // would mean that memory survived. When refused, the increment has run once and the same
        // read goes on. In both cases 'z' ends the read.
        s.code(op1(5, small(g3)) + read_key() + quit);  // inc g3; read_char -> g0; quit
        start_story(s.save(dir));
        fake.press(new_game_key);
        fake.press(answer);
        fake.press('z');
        ASSERT_EQ(continue_story(), RunEnd::quit);
        EXPECT_TRUE(output_has({"New game", "Do you wish to restart? (y/n) >"}));
        EXPECT_EQ(global(g3), 1) << "restarted memory is incremented once";
        EXPECT_EQ(global(g0), 'z');
        free_story();
    }
}

TEST_F(HotKeys, DebuggingAsksFourQuestionsInOrder) {
    StoryBuilder s = story(5);
    s.code(read_key() + quit);
    start_story(s.save(dir));
    fake.press(debugging_key);
    // One answer for each question; the 'a' queued after them is left for the story's read. The
    // capital Y counts as yes and is shown as y.
    for (int answer : {'y', 'n', 'n', 'Y'}) fake.press(answer);
    fake.press('a');
    ASSERT_EQ(continue_story(), RunEnd::quit);
    EXPECT_TRUE(output_has({"Debugging options", "Watch attribute assignment? (y/n) >y",
                            "Watch attribute testing? (y/n) >n", "Watch object movement? (y/n) >n",
                            "Watch object locating? (y/n) >y", "Continue input..."}));
    EXPECT_TRUE(watch_attribute_assignment);
    EXPECT_FALSE(watch_attribute_testing);
    EXPECT_FALSE(watch_object_movement);
    EXPECT_TRUE(watch_object_locating);
}

TEST_F(HotKeys, HelpTextWordForWord) {
    StoryBuilder s = story(5);
    s.code(read_key() + quit);
    start_story(s.save(dir));
    fake.press(help_key);
    fake.press('a');
    ASSERT_EQ(continue_story(), RunEnd::quit);
    // The screen is compared rather than the output because screen() marks the row ends and keeps
    // the empty rows between texts. All twelve rows must still be in the grid at the end.
    EXPECT_NE(fake.screen().find("Hot key -- Help\n\n"
                                 "Alt-D  debugging options\nAlt-H  help\nAlt-N  new game\nAlt-P  playback on\n"
                                 "Alt-R  recording on/off\nAlt-S  seed random numbers\nAlt-U  undo one turn\n"
                                 "Alt-X  exit game\n\nContinue input..."),
              std::string::npos)
        << fake.screen();
}

// After a hot key's messages the story's prompt stands again before the line typed so far.
// Text that the story placed otherwise on the line (after clearing the window) is no prompt.
TEST_F(HotKeys, ThePromptIsShownAgainAfterTheMessages) {
    struct Case {
        const char* name;
        Code before_read;
        bool shown_again;
    };
    Code prompt = opv(5, {small('>')}) + opv(5, {small(' ')});
    Code bold_prompt = op1(15, small(2)) + prompt + op1(15, small(0));  // set_text_style
    // The x is on the line before the window is cleared, and the same two characters as in the
    // plain prompt follow. Only the way they came to stand there differs.
    Code cleared = opv(5, {small('x')}) + opv(13, {large(0xFFFF)}) + prompt;  // erase_window -1
    for (const Case& c : {Case{"a prompt", prompt, true}, Case{"a prompt in bold", bold_prompt, true},
                          Case{"after a cleared window", cleared, false}}) {
        SCOPED_TRACE(c.name);
        StoryBuilder s = story(5);
        s.code(c.before_read + read_line(5) + quit);
        start_story(s.save(dir));
        fake.type_line("ta", help_key);
        fake.type_line("ke");
        ASSERT_EQ(continue_story(), RunEnd::quit);
        // The prompt also stands before the messages, so the search ties it to the row after
        // "Continue input...". The blank after > survives the trimming of rows only because typed
        // text follows it.
        bool shown_again = fake.screen().find("Continue input...\n> ") != std::string::npos;
        EXPECT_EQ(shown_again, c.shown_again) << fake.screen();
        EXPECT_EQ(typed_text(), "take");
        free_story();
    }
}

}  // namespace
