// Regression tests for the faults that the fuzz targets found: each story below is the
// smallest form of an input that once read or wrote outside the machine's memory.
#include <fstream>

#include "core/interpreter.h"
#include "core/streams.h"
#include "tests/core/machine_test.h"

namespace {

using FuzzRegression = MachineTest;

Code push(int value) { return opv(8, {large(value)}); }

// throw makes the words pushed at the stack's end the current frame, so that the return
// takes the pc words from them: here a return address far past the story.
TEST_F(FuzzRegression, ReturnToAnAddressPastTheStoryStopsTheStory) {
    StoryBuilder story(5);
    story.code(push(0xFFFF) + push(0x1FF) + push(0) + push(0) + op2(28, small(0), large(1020)) + quit);
    EXPECT_EQ(run(story), RunEnd::fatal);
    EXPECT_EQ(last_fatal(), "Jump to illegal address");
}

// A routine that calls itself until the stack is full. With one local each frame takes five
// words, and the 204th call finds exactly four words and its local left: the call that does
// not fit ends the story, never pushed below the stack, whatever the number of locals.
TEST_F(FuzzRegression, ACallThatDoesNotFitTheStackEndsTheStory) {
    for (int version : {3, 5}) {
        for (int locals = 0; locals <= 15; ++locals) {
            SCOPED_TRACE(testing::Message() << "version " << version << ", " << locals << " locals");
            StoryBuilder story(version);
            // routine: call_vs itself -> sp; rtrue   main: call_vs routine -> g0; quit
            zword routine = story.routine(0x2000, locals, Code{});
            story.routine(0x2000, locals, opv(0, {large(routine)}) + Code{sp_var} + op0(0));
            story.code(opv(0, {large(routine)}) + Code{g0} + quit);
            EXPECT_EQ(run(story), RunEnd::fatal);
            EXPECT_EQ(last_fatal(), "Stack overflow");
            EXPECT_LE(machine.sp, uint32_t(stack_size));
            free_story();
        }
    }
}

// A version 6 main routine that cannot be called, with pc left far past the story by an
// earlier run: the refused call's result byte was read there.
TEST_F(FuzzRegression, Version6MainRoutineAtAnIllegalAddressStopsTheStory) {
    StoryBuilder story(6);
    story.word(6, 0xFFFF);
    machine.pc = 0xFFFFFF;
    EXPECT_EQ(run(story), RunEnd::fatal);
    EXPECT_EQ(last_fatal(), "Jump to illegal address");
}

// print_table of 65535 rows of 65535 characters printed for minutes; a table is at most the
// 64 KB of memory.
TEST_F(FuzzRegression, PrintTableLargerThanMemoryPrintsAtMostMemory) {
    StoryBuilder story(5);
    story.code(opv(30, {small(0x10), large(0xFFFF), large(0xFFFF)}) + quit);
    EXPECT_EQ(run(story), RunEnd::quit);
    EXPECT_LE(fake.output.size(), 2 * 0x10000u);
}

// A string of four thousand abbreviations, each of which runs on without an end mark to the
// end of memory, printed for hours; a string and its abbreviations now share one bound.
TEST_F(FuzzRegression, AbbreviationsThatRunOnShareTheBoundOfTheirString) {
    StoryBuilder story(3, 0x10000);
    story.word(0x18, 0x200);
    story.word(0x200, 0x4000 / 2);
    for (uint32_t at = 0x4000; at < 0x10000; at += 2) story.word(at, 0x18C6);  // "aaa", no end
    for (uint32_t at = 0x2000; at < 0x4000; at += 2) story.word(at, 0x0405);   // abbreviation 0
    story.code(op1(13, large(0x2000 / 2)) + quit);
    EXPECT_EQ(run(story), RunEnd::quit);
    EXPECT_LT(fake.output.size(), 4 * 0x8000u);
}

// Window numbers outside the eight (and -5, which means nothing) on every opcode that takes
// one, and a scroll by a negative amount: each is ignored or reported and the story goes on.
TEST_F(FuzzRegression, WindowOpcodesTakeAnyWindowNumber) {
    for (int window : {8, 0xFFFB, 0x7FFF}) {
        StoryBuilder story(6);
        Operand w = large(window);
        story.code(opext(8, {small(2), small(2), w}) + opext(16, {w, small(3), small(5)}) +
                   opext(17, {w, small(2), small(6)}) + opext(18, {w, small(1), small(1)}) +
                   opext(19, {w, small(3)}) + Code{g0} + opext(20, {w, large(0xFFFE)}) +
                   opext(25, {w, small(3), small(9)}) + opv(11, {w}) + opv(13, {w}) +
                   opv(15, {small(1), small(1), w}) + opext(20, {small(0), large(0xFFFE)}) + quit);
        EXPECT_EQ(run(story), RunEnd::quit) << window;
        EXPECT_EQ(global(g0), 0) << window;
        free_story();
    }
}

// A damaged recording ends the playback where it is damaged, and the story reads its next
// line from the keyboard.
TEST_F(FuzzRegression, InputGoesOnFromTheKeyboardAfterADamagedRecording) {
    StoryBuilder story(5);
    for (uint32_t buffer : {0x400u, 0x440u, 0x480u}) story.byte(buffer, 20);
    Code read_three;
    for (int buffer : {0x400, 0x440, 0x480}) read_three = read_three + opv(4, {large(buffer), small(0)}) + Code{g0};
    story.code(read_three + quit);
    std::string recording = dir.file("damaged.rec");
    std::ofstream(recording) << "look\n[123456789]\nnever read\n";
    start_story(story.save(dir));
    fake.file_answers.push_back(recording);
    fake.press('n');
    replay_open();
    fake.type_line("north");
    fake.type_line("south");
    EXPECT_EQ(continue_story(), RunEnd::quit);
    EXPECT_FALSE(replay_active);
    auto text_at = [](uint32_t buffer) { return std::string(reinterpret_cast<char*>(story_image + buffer + 2), story_image[buffer + 1]); };
    EXPECT_EQ(text_at(0x400), "look");
    EXPECT_EQ(text_at(0x440), "north") << "the damaged line is dropped, the same read goes on";
    EXPECT_EQ(text_at(0x480), "south");
}

}  // namespace
