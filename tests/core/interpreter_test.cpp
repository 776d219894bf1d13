// Tests of the dispatch loop, the opcode tables, runtime errors and the default file names.
#include "core/interpreter.h"

#include "tests/core/machine_test.h"

namespace {

using Dispatch = MachineTest;

TEST_F(Dispatch, Opcode0xB9PopsInVersion3AndCatchesInVersion5) {
    StoryBuilder v3(3);
    v3.code(opv(8, {small(7)}) + opv(8, {small(9)}) + Code{0xB9} + opv(9, {small(g0)}) + quit);
    ASSERT_EQ(run(v3), RunEnd::quit);
    EXPECT_EQ(global(g0), 7);  // the 9 was popped by 0xB9

    StoryBuilder v5(5);
    v5.code(Code{0xB9, g0} + quit);
    ASSERT_EQ(run(v5), RunEnd::quit);
    EXPECT_EQ(global(g0), stack_size);  // catch outside any routine stores the empty frame index
}

TEST_F(Dispatch, Opcode0x8FIsNotBeforeVersion5AndCallsFromVersion5) {
    StoryBuilder v4(4);
    v4.code(op1(15, large(0x00FF)) + Code{g0} + quit);
    ASSERT_EQ(run(v4), RunEnd::quit);
    EXPECT_EQ(global(g0), 0xFF00);

    StoryBuilder v5(5);
    zword routine = v5.routine(0x2000, 0, op2(13, small(g0), small(5)) + op0(0));  // g0 = 5; rtrue
    v5.code(op1(15, large(routine)) + quit);
    ASSERT_EQ(run(v5), RunEnd::quit);
    EXPECT_EQ(global(g0), 5);
    EXPECT_EQ(machine.sp, uint32_t(stack_size));  // call_1n discards the result
}

TEST_F(Dispatch, VarOpcode24IsNotInEveryVersion) {
    for (int version : {3, 5, 8}) {
        StoryBuilder story(version);
        story.code(opv(24, {large(0x1234)}) + Code{g0} + quit);
        ASSERT_EQ(run(story), RunEnd::quit) << version;
        EXPECT_EQ(global(g0), 0xEDCB) << version;
    }
}

TEST_F(Dispatch, IllegalOpcodesAreFatalUnlessErrorsAreIgnored) {
    const Code illegal[] = {
        opext(13, {}),
        Code{0x00, 1, 2},
        op2v(0, {small(1), small(2)}),
        op2v(29, {small(1), small(2)}),
    };
    for (const Code& code : illegal) {
        StoryBuilder story(5);
        story.code(code + op2(13, small(g0), small(1)) + quit);
        user_options.ignore_errors = 0;
        EXPECT_EQ(run(story), RunEnd::fatal);
        EXPECT_EQ(last_fatal(), "Illegal opcode");

        user_options.ignore_errors = 1;
        EXPECT_EQ(run(story), RunEnd::quit);
        EXPECT_EQ(global(g0), 1) << "execution goes on after the operands";
    }
}

TEST_F(Dispatch, ExtendedNumbersAbove28AreSkippedSilently) {
    for (int number : {29, 30, 40, 255}) {
        SCOPED_TRACE(number);
        StoryBuilder story(5);
        story.code(opext(number, {large(0x1234), small(3)}) + op2(13, small(g0), small(1)) + quit);
        user_options.ignore_errors = 0;
        ASSERT_EQ(run(story), RunEnd::quit) << last_fatal();
        EXPECT_EQ(global(g0), 1);
    }
}

TEST_F(Dispatch, CheckUnicodeStoresItsAnswerAndGoesOn) {
    StoryBuilder story(5);
    story.code(opext(12, {small(65)}) + Code{g1} + op2(13, small(g0), small(1)) + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 1);
    EXPECT_EQ(global(g1), 3);  // 'A' can be printed and typed
}

// A stop asked for from another thread or a signal handler ends even a story that loops for
// ever, as quit would: no fatal error. Asked for before the story starts, it is kept.
TEST_F(Dispatch, AStopRequestedEndsALoopingStoryAsQuitDoes) {
    StoryBuilder story(5);
    story.code(Code{0x8C, 0xFF, 0xFF});  // jump to itself
    request_stop();
    EXPECT_EQ(run(story), RunEnd::quit);
    stop_requested = false;
    EXPECT_TRUE(fake.fatal_messages.empty()) << last_fatal();
}

// The loop returns to the host between slices of instructions, and goes on where it was.
TEST_F(Dispatch, ALoopingStoryYieldsBetweenSlicesUntilStopped) {
    StoryBuilder story(5);
    // loop: inc g0; jz g0 ?~loop; inc g1; jump loop (a control move a round; g1 counts g0's wraps)
    story.code(op1(5, small(g0)) + op1(0, var(g0)) + Code{0x3F, 0xFC} + op1(5, small(g1)) + Code{0x8C, 0xFF, 0xF7});
    start_story(story.save(dir));
    fake.stop_at_yield = 3;
    EXPECT_EQ(continue_story(), RunEnd::quit);
    stop_requested = false;
    EXPECT_EQ(fake.yields, 3);
    EXPECT_EQ(global(g1) * 0x10000 + global(g0), 3 * MachineState::slice_moves) << "no round lost or run twice";
    EXPECT_TRUE(fake.fatal_messages.empty()) << last_fatal();
}

TEST_F(Dispatch, CallVs2TakesSevenArgumentsFromTwoTypeBytes) {
    StoryBuilder story(5);
    // The routine stores its seventh local into g0.
    zword routine = story.routine(0x2000, 7, op2(13, small(g0), var(7)) + op0(0));
    story.code(opv(12, {large(routine), small(1), small(2), small(3), small(4), small(5), small(6), small(77)}) +
               Code{g1} + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 77);
    EXPECT_EQ(global(g1), 1);
}

TEST_F(Dispatch, PcOutsideTheStoryIsFatal) {
    StoryBuilder story(5, 0x1100);
    story.code({0xB4, 0xB4});  // nop, nop, then zeros until the end of the story
    user_options.ignore_errors = 1;
    EXPECT_EQ(run(story), RunEnd::fatal);
    EXPECT_EQ(last_fatal(), "Jump to illegal address");
}

// The story's last byte may start an instruction; the byte after it may not.
TEST_F(Dispatch, TheLastInstructionStartsOnTheStorysLastByte) {
    struct Case {
        int last_byte;
        RunEnd end;
        const char* fatal;
    };
    // quit ends the story there; after a nop pc is at the end, with the padding's zeros (an
    // illegal opcode) after it.
    for (Case c : {Case{0xBA, RunEnd::quit, ""}, Case{0xB4, RunEnd::fatal, "Jump to illegal address"}}) {
        StoryBuilder story(5, 0x1100);
        story.code(op1(12, large(0x10FF - (StoryBuilder::code_start + 3) + 2)));  // jump to 0x10FF
        story.byte(0x10FF, c.last_byte);
        user_options.ignore_errors = 0;
        EXPECT_EQ(run(story), c.end) << c.last_byte;
        EXPECT_EQ(last_fatal(), c.fatal) << c.last_byte;
    }
}

// The loop tests pc against the story's end where control moves, not after an instruction such
// as add, which runs on: code that runs on past the end must still stop there, whether it meets
// the padding's zeros or a byte that the story stored past its end (an ignored error): quit.
TEST_F(Dispatch, CodeRunningOnPastTheStorysEndStopsThere) {
    for (bool quit_stored : {false, true}) {
        SCOPED_TRACE(quit_stored ? "quit stored past the end" : "the padding's zeros");
        StoryBuilder story(5, 0x1100);
        Code store = quit_stored ? opv(2, {large(0x1100), small(0), small(0xBA)}) : Code{};  // storeb
        uint32_t jump = story.code(store) + uint32_t(store.size());
        story.code(op1(12, large(int(0x10FC - (jump + 3) + 2))));  // jump to add 2 3 -> g0, the last 4 bytes
        for (int k = 0; k < 4; ++k) story.byte(0x10FC + k, Code{0x14, 2, 3, g0}[k]);
        user_options.ignore_errors = 1;
        EXPECT_EQ(run(story), RunEnd::fatal);
        EXPECT_EQ(last_fatal(), "Jump to illegal address");
    }
}

// An underflow is reported before the next instruction runs, even one that runs on and fails.
TEST_F(Dispatch, AnUnderflowIsReportedBeforeTheNextInstructionsError) {
    StoryBuilder story(5);
    story.code(op2(20, var(sp_var), small(1)) + Code{g0} + op2(23, small(1), small(0)) + Code{g1} + quit);
    user_options.ignore_errors = 0;
    EXPECT_EQ(run(story), RunEnd::fatal);
    EXPECT_EQ(last_fatal(), "Stack underflow");
}

TEST_F(Dispatch, PiracyBranchesAndMakeMenuDoesNot) {
    StoryBuilder story(5);
    // piracy ?+3 skips the store of 1; make_menu never branches, so 2 is stored.
    story.code(Code{0xBF, 0xC5} + op2(13, small(g0), small(1)) + opext(27, {small(0), small(0)}) + Code{0xC5} +
               op2(13, small(g1), small(2)) + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 0);
    EXPECT_EQ(global(g1), 2);
}

struct FileNameCase {
    const char* story;
    const char* saved_game;
};

TEST(DefaultFileNames, ReplaceTheFileNamesOwnExtension) {
    const FileNameCase cases[] = {
        {"./stories/tale.dat", "./stories/tale.sav"},
        {"/home/me/.games/zork1.z5", "/home/me/.games/zork1.sav"},
        {"../games/anchor.z8", "../games/anchor.sav"},
        {"README", "README.sav"},
        {"/x/.story", "/x/.story.sav"},
        {"\\My.Files\\game.z5", "\\My.Files\\game.sav"},
        {"a.b.c", "a.b.sav"},
    };
    for (const FileNameCase& c : cases) {
        derive_file_names(c.story);
        EXPECT_EQ(save_name, c.saved_game) << c.story;
    }
    derive_file_names("/games/tale.z5");
    EXPECT_EQ(transcript_name, "/games/tale.scr");
    EXPECT_EQ(record_name, "/games/tale.rec");
    EXPECT_EQ(aux_name, "/games/tale.aux");
}

TEST(DefaultFileNames, LongPathsAreKeptWhole) {
    std::string folder(300, 'd');
    derive_file_names("/" + folder + "/tale.z5");
    EXPECT_EQ(save_name, "/" + folder + "/tale.sav");
}

}  // namespace
