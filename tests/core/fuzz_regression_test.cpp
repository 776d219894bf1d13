// Regression tests for the faults that the fuzz targets found: each story below is the
// smallest form of an input that once read or wrote outside the machine's memory.
#include "core/interpreter.h"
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

}  // namespace
