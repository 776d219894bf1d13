// Tests of routine calls, frames, stores, branches, catch and throw.
#include "core/calls.h"

#include <fstream>

#include "core/interpreter.h"
#include "tests/core/machine_test.h"

namespace {

using Calls = MachineTest;

TEST_F(Calls, Version3LocalsTakeArgumentsThenTheirInitialValues) {
    StoryBuilder story(3);
    uint32_t at = 0x2000;
    story.byte(at, 3);
    story.word(at + 1, 100);
    story.word(at + 3, 200);
    story.word(at + 5, 300);
    // g0 = local1, g1 = local2, g2 = local3
    story.code_at = at + 7;
    story.code(op2(13, small(g0), var(1)) + op2(13, small(g1), var(2)) + op2(13, small(g2), var(3)) + op0(0));
    story.code_at = StoryBuilder::code_start;
    story.code(opv(0, {large(story.packed(at)), small(9)}) + Code{g3} + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 9);
    EXPECT_EQ(global(g1), 200);
    EXPECT_EQ(global(g2), 300);
    EXPECT_EQ(global(g3), 1);
}

TEST_F(Calls, Version5ExtraArgumentsAreDroppedButCounted) {
    StoryBuilder story(5);
    // g0 = local3; check_arg_count 5 ?(rtrue) ; rfalse
    zword routine = story.routine(0x2000, 3, op2(13, small(g0), var(3)) + opv(31, {small(5)}) + Code{0xC1} + op0(1));
    story.code(opv(12, {large(routine), small(1), small(2), small(3), small(4)}) + Code{g1} +
               opv(12, {large(routine), small(1), small(2), small(3), small(4), small(5)}) + Code{g2} + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 3);
    EXPECT_EQ(global(g1), 0) << "four arguments: check_arg_count 5 fails";
    EXPECT_EQ(global(g2), 1) << "five arguments: check_arg_count 5 holds";
}

TEST_F(Calls, RoutineAddressesUnpackByVersion) {
    // Versions 6 and 7 add eight times the routines offset (header word 40), not the strings
    // offset (word 42); the others ignore both.
    for (int version : {3, 5, 7, 8}) {
        StoryBuilder story(version);
        story.word(40, 0x100);
        story.word(42, 0x200);
        uint32_t at = 0x3000;
        story.routine(at, 0, op2(13, small(g0), small(7)) + op0(0));
        int scale = version <= 3 ? 2 : version <= 7 ? 4 : 8;
        uint32_t base = version == 7 ? 8 * 0x100 : 0;
        story.code(opv(0, {large(int((at - base) / scale))}) + Code{g1} + quit);
        ASSERT_EQ(run(story), RunEnd::quit) << version;
        EXPECT_EQ(global(g0), 7) << version;
        EXPECT_EQ(global(g1), 1) << version;
    }
}

TEST_F(Calls, CallToAddressZero) {
    StoryBuilder story(5);
    story.code(op2(13, small(g0), small(9)) + opv(0, {small(0)}) + Code{g0} + opv(25, {small(0)}) + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 0);
    EXPECT_EQ(machine.sp, uint32_t(stack_size));
}

TEST_F(Calls, ShortBranchOffsetsZeroAndOneReturn) {
    StoryBuilder story(5);
    // je 1 1 ?(rfalse) with branch byte 0xC0; jz 1 with 0x41: the condition fails, branch on false: rtrue.
    zword returns_false = story.routine(0x2000, 0, op2(1, small(1), small(1)) + Code{0xC0} + op0(0));
    zword returns_true = story.routine(0x2100, 0, op1(0, small(1)) + Code{0x41} + op0(1));
    story.code(opv(0, {large(returns_false)}) + Code{g0} + opv(0, {large(returns_true)}) + Code{g1} + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 0);
    EXPECT_EQ(global(g1), 1);
}

TEST_F(Calls, LongBranchWithNegativeOffset) {
    StoryBuilder story(5);
    // inc g0; jl g0 3 ?(-8 bytes: back to inc); quit.  The jl is 4 bytes plus 2 branch bytes.
    Code loop = op1(5, small(g0)) + op2(2, var(g0), small(3));
    int offset = -int(loop.size()) + 2 - 2;  // pc after the branch bytes + offset - 2 == loop start
    story.code(loop + Code{0x80 | ((offset >> 8) & 0x3F), offset & 0xFF} + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 3);

    // 0xBF 0xFF is offset -1: pc lands three bytes before the end of the branch bytes.
    machine.pc = 0x3000;
    story_image[0x3000] = 0xBF;
    story_image[0x3001] = 0xFF;
    branch_on(true);
    EXPECT_EQ(machine.pc, 0x3002u - 3);
}

TEST_F(Calls, StoreToVariableZeroPushesAndSixteenWritesTheFirstGlobal) {
    StoryBuilder story(5);
    story.code(op2(20, small(2), small(3)) + Code{sp_var} + op2(20, small(4), small(4)) + Code{g0} + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 8);
    EXPECT_EQ(machine.sp, uint32_t(stack_size - 1));
    EXPECT_EQ(machine.stack()[machine.sp], 5);
}

TEST_F(Calls, ThrowReturnsFromTheRoutineThatCaught) {
    StoryBuilder story(5);
    // deep(frame): throw 42 frame.  middle(frame): call deep(frame); g1 = 1 (never reached).
    zword deep = story.routine(0x2300, 1, op2(28, small(42), var(1)));
    zword middle = story.routine(0x2200, 1, opv(0, {large(deep), var(1)}) + Code{sp_var} + op2(13, small(g1), small(1)) + op0(0));
    // outer: catch -> local1; call middle(local1) -> g2; g0 = 7 (reached after the throw); rtrue
    zword outer = story.routine(0x2100, 1, Code{0xB9, 1} + opv(0, {large(middle), var(1)}) + Code{sp_var} + op2(13, small(g2), small(5)) + op0(0));
    // The throw returns 42 from outer, stored in g0.
    story.code(opv(0, {large(outer)}) + Code{g0} + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 42);
    EXPECT_EQ(global(g1), 0);
    EXPECT_EQ(global(g2), 0);
    EXPECT_EQ(machine.fp, uint32_t(stack_size));
    EXPECT_EQ(machine.sp, uint32_t(stack_size));
}

TEST_F(Calls, FailedCallsPushNoFrameAndStoreZero) {
    struct Case {
        const char* message;
        int locals_byte;
        bool beyond_story;
    };
    for (Case c : {Case{"Call to illegal address", 0, true}, Case{"Call to non-routine", 16, false}}) {
        StoryBuilder story(5);
        story.byte(0x2000, c.locals_byte);
        zword routine = c.beyond_story ? zword(0xFFFF) : story.packed(0x2000);
        story.code(op2(13, small(g0), small(9)) + opv(0, {large(routine)}) + Code{g0} + quit);
        user_options.ignore_errors = 0;
        EXPECT_EQ(run(story), RunEnd::fatal);
        EXPECT_EQ(last_fatal(), c.message);
        user_options.ignore_errors = 1;
        ASSERT_EQ(run(story), RunEnd::quit);
        EXPECT_EQ(global(g0), 0);
        EXPECT_EQ(machine.sp, uint32_t(stack_size));
        EXPECT_EQ(machine.fp, uint32_t(stack_size));
    }
}

// A call that does not fit the stack, and a push past its end, end the story whether or not
// errors are ignored: going on would corrupt the game.
TEST_F(Calls, StackOverflowEndsTheStory) {
    struct Case {
        const char* what;
        int pushes;  // 0: recurse instead
        RunEnd end;
    };
    for (Case c : {Case{"deep recursion", 0, RunEnd::fatal}, Case{"1024 pushes fill the stack", 1024, RunEnd::quit},
                   Case{"1025 pushes", 1025, RunEnd::fatal}}) {
        for (int ignore : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + (ignore ? ", errors ignored" : ""));
            StoryBuilder story(5);
            if (c.pushes == 0) {
                // f(): call f() -> sp; rtrue.
                zword f = story.packed(0x2000);
                story.routine(0x2000, 0, opv(0, {large(f)}) + Code{sp_var} + op0(0));
                story.code(opv(0, {large(f)}) + Code{g0} + quit);
            } else {
                // loop: push 7; inc_chk g0 (pushes - 1) ?~loop; quit
                uint32_t loop = story.code(opv(8, {small(7)}));
                uint32_t check = story.code(op2(5, small(g0), large(c.pushes - 1)));
                int offset = int(loop) - int(check + 7) + 2;
                story.code({(offset >> 8) & 0x3F, offset & 0xFF});
                story.code(quit);
            }
            user_options.ignore_errors = ignore;
            EXPECT_EQ(run(story), c.end);
            if (c.end == RunEnd::fatal) {
                EXPECT_EQ(last_fatal(), "Stack overflow");
            }
        }
    }
}

// A pop of a word that the routine did not push is a runtime error, reported once a story;
// ignored, the pop goes ahead (0 from an empty stack).
TEST_F(Calls, PopsOfWordsNotPushedAreUnderflows) {
    struct Case {
        const char* what;
        bool in_routine;  // in a routine with two locals, whose evaluation stack is empty
        zword read;
    };
    for (Case c : {Case{"empty stack", false, 0}, Case{"a routine's locals", true, 22}}) {
        SCOPED_TRACE(c.what);
        StoryBuilder story(5);
        // g0 = sp + 0 twice (add sp 0 -> g0; add sp 0 -> g1)
        Code pops = op2(20, var(sp_var), small(0)) + Code{g0} + op2(20, var(sp_var), small(0)) + Code{g1};
        if (c.in_routine) {
            zword routine = story.routine(0x2000, 2, pops + op0(0));
            story.code(opv(25, {large(routine), small(11), small(22)}) + quit);
        } else {
            story.code(pops + quit);
        }
        user_options.ignore_errors = 0;
        EXPECT_EQ(run(story), RunEnd::fatal);
        EXPECT_EQ(last_fatal(), "Stack underflow");
        user_options.ignore_errors = 1;
        ASSERT_EQ(run(story), RunEnd::quit);
        EXPECT_TRUE(underflow_reported);
        EXPECT_EQ(global(g0), c.read);
        EXPECT_EQ(machine.sp, uint32_t(stack_size));
    }
}

// Deja Vu pops its own locals when the clover is taken.
TEST_F(Calls, DejaVuUnderflowsTheStackAtTakeAll) {
    std::string path = std::string(TELLMOOR_SHARED) + "/corpus/games/large/dejavu.z3";
    if (!std::ifstream(path)) GTEST_SKIP() << "the shared corpus is absent: " << path;
    for (int ignore : {0, 1}) {
        fake.reset(25, 80);
        fake.type_line("south");
        fake.type_line("take all");
        user_options.ignore_errors = ignore;
        EXPECT_EQ(run_story(path), ignore ? RunEnd::input_exhausted : RunEnd::fatal);
        EXPECT_EQ(fake.output.find("Taken.") != std::string::npos, bool(ignore)) << fake.output;
        if (!ignore) {
            EXPECT_EQ(last_fatal(), "Stack underflow");
        }
    }
}

// A call fits when the four frame words and every local do: a routine with 15 locals called
// at the bottom of the stack writes them all without touching the frames above.
TEST_F(Calls, TheDeepestCallThatFitsKeepsTheOuterFrames) {
    StoryBuilder story(5);
    Code writes;
    for (int local = 1; local <= 15; ++local) writes = writes + op2(13, small(local), large(0x1234));
    zword deepest = story.routine(0x2000, 15, writes + op2(13, small(g0), small(1)) + op0(0));
    zword outer = story.routine(0x2200, 3, opv(25, {large(deepest)}) + op2(13, small(g1), var(1)) +
                                               op2(13, small(g2), var(2)) + op2(13, small(g3), var(3)) + op0(0));
    // Fill the stack so that the outer frame (4 + 3 words) leaves exactly 4 + 15 free.
    int fill = stack_size - 7 - 19;
    uint32_t loop = story.code(opv(8, {small(7)}));
    uint32_t check = story.code(op2(5, small(g0), large(fill - 1)));
    int offset = int(loop) - int(check + 7) + 2;
    story.code({(offset >> 8) & 0x3F, offset & 0xFF});
    story.code(op2(13, small(g0), small(0)) + opv(25, {large(outer), small(11), small(22), small(33)}) + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 1) << "the deepest frame wrote its locals";
    EXPECT_EQ(global(g1), 11);
    EXPECT_EQ(global(g2), 22);
    EXPECT_EQ(global(g3), 33);
}

TEST_F(Calls, EveryVersion8PcSurvivesACallAndReturn) {
    StoryBuilder story(8, 0x80000);
    zword routine = story.routine(0x2000, 0, op0(0));
    story.code(quit);
    start_story(story.save(dir));
    for (uint32_t pc = 0; pc < uint32_t(story_size); ++pc) {
        machine.pc = pc;
        call_routine(routine, 0, nullptr, call_discard);
        ASSERT_EQ(machine.pc, 0x2001u);
        return_from_routine(0);
        ASSERT_EQ(machine.pc, pc);
    }
    EXPECT_EQ(machine.sp, uint32_t(stack_size));
}

TEST_F(Calls, DirectCallRunsTheRoutineAndKeepsTheOperands) {
    StoryBuilder story(5);
    zword routine = story.routine(0x2000, 0, op2(13, small(g0), small(3)) + op1(11, small(17)));
    story.code(quit);
    start_story(story.save(dir));
    machine.operands[0] = 0xAAAA;
    machine.operand_count = 1;
    EXPECT_EQ(direct_call(routine), 17);
    EXPECT_EQ(global(g0), 3);
    EXPECT_EQ(machine.operands[0], 0xAAAA);
    EXPECT_EQ(machine.operand_count, 1);
    EXPECT_EQ(machine.exit_level, 0);
    EXPECT_EQ(machine.sp, uint32_t(stack_size));
    EXPECT_EQ(direct_call(0), 0);
}

TEST_F(Calls, QuitInsideADirectCallEndsTheStory) {
    StoryBuilder story(5);
    zword routine = story.routine(0x2000, 0, quit);
    story.code(quit);
    start_story(story.save(dir));
    direct_call(routine);
    EXPECT_NE(machine.exit_level, 0);
}

TEST_F(Calls, JumpOutsideTheStoryIsRefused) {
    StoryBuilder story(5);
    story.code(op1(12, large(0x8000)) + op2(13, small(g0), small(1)) + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 1);
}

TEST_F(Calls, ReturnWithoutAFrameStaysInsideTheStack) {
    StoryBuilder story(5);
    story.code(quit);
    start_story(story.save(dir));
    machine.pc = StoryBuilder::code_start;
    Registers regs = registers_of_machine();
    op_ret_popped(regs);
    save_registers(regs);
    EXPECT_LE(machine.sp, uint32_t(stack_size));
    EXPECT_LE(machine.fp, uint32_t(stack_size));
    EXPECT_LT(machine.pc, uint32_t(story_size));
}

// Recursion fills the stack until a call is refused; the deepest frame, near the bottom of
// the stack, then writes every local number although it has none. Those it lacks lie below
// the stack's first word, and must not reach the words of the outer frames at its top.
}  // namespace
