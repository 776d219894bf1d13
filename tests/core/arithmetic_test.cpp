// Tests of comparisons, arithmetic, shifts, random numbers, tables and variable opcodes.
#include "core/arithmetic.h"

#include "tests/core/machine_test.h"

namespace {

using Arithmetic = MachineTest;

struct StoreCase {
    int opcode;  // 2OP number, or 0x100 + EXT number
    int a;
    int b;
    int result;
};

TEST_F(Arithmetic, StoredResults) {
    const StoreCase cases[] = {
        {20, 0xFFFF, 2, 1},             // add wraps
        {21, 0, 1, 0xFFFF},             // sub wraps
        {22, -3 & 0xFFFF, 7, -21 & 0xFFFF},
        {22, 300, 300, (300 * 300) & 0xFFFF},
        {23, -7 & 0xFFFF, 2, -3 & 0xFFFF},   // div truncates toward zero
        {24, -7 & 0xFFFF, 2, -1 & 0xFFFF},   // mod takes the sign of a
        {24, 7, -2 & 0xFFFF, 1},
        {23, 0x8000, 0xFFFF, 0x8000},        // -32768 / -1
        {23, 5, 0, 0},                       // ignored division by zero stores 0
        {24, 5, 0, 0},
        {8, 0xF0F0, 0x0FF0, 0xFFF0},         // or
        {9, 0xF0F0, 0x0FF0, 0x00F0},         // and
        {0x103, 0xFFFF, 0xFFFF, 0xFFFF},     // art_shift -1 by -1
        {0x103, 0x8000, 0xFFF1, 0xFFFF},     // art_shift by -15
        {0x103, 0x8000, 0xFFF0, 0xFFFF},     // art_shift a negative value right by 16
        {0x103, 0x4000, 0xFFF0, 0},
        {0x103, 1, 16, 0},
        {0x102, 0xFFFF, 0xFFFF, 0x7FFF},     // log_shift right fills zeros
        {0x102, 0x8001, 1, 0x0002},          // shifting left loses bit 15
        {0x102, 1, 15, 0x8000},
        {0x102, 0xFFFF, 0xFFF0, 0},
        {0x102, 0xFFFF, 100, 0},
    };
    for (const StoreCase& c : cases) {
        StoryBuilder story(5);
        Code instruction = c.opcode >= 0x100 ? opext(c.opcode - 0x100, {large(c.a), large(c.b)})
                                             : op2(c.opcode, large(c.a), large(c.b));
        story.code(instruction + Code{g0} + quit);
        ASSERT_EQ(run(story), RunEnd::quit);
        EXPECT_EQ(global(g0), c.result) << "opcode " << c.opcode << " " << c.a << " " << c.b;
    }
}

TEST_F(Arithmetic, DivisionByZeroIsFatalUnlessIgnored) {
    StoryBuilder story(5);
    story.code(op2(24, small(5), small(0)) + Code{g0} + quit);
    user_options.ignore_errors = 0;
    EXPECT_EQ(run(story), RunEnd::fatal);
    EXPECT_EQ(last_fatal(), "Division by zero");
}

struct BranchCase {
    Code instruction;
    bool branches;
};

TEST_F(Arithmetic, Comparisons) {
    const BranchCase cases[] = {
        {op2v(1, {small(1)}), false},  // je with one operand never branches
        {op2v(1, {small(3), small(4), small(3)}), true},
        {op2v(1, {small(3), small(4), small(5), small(3)}), true},
        {op2v(1, {small(3), small(4), small(5), small(6)}), false},
        {op2(2, large(0xFFFF), small(1)), true},   // jl is signed
        {op2(3, large(0x8000), small(1)), false},  // jg is signed
        {op2(7, large(0xF0F0), large(0x00F0)), true},
        {op2(7, large(0xF0F0), large(0x0F0F)), false},
        {op1(0, small(0)), true},
        {op1(0, large(0x100)), false},
    };
    for (const BranchCase& c : cases) {
        StoryBuilder story(5);
        // branch ?+3 over "store g0 1"
        story.code(c.instruction + Code{0xC5} + op2(13, small(g0), small(1)) + quit);
        ASSERT_EQ(run(story), RunEnd::quit);
        EXPECT_EQ(global(g0), c.branches ? 0 : 1);
    }
}

// Runs random with each range in turn, storing the results in consecutive globals.
std::vector<zword> random_results(MachineTest& test, const std::vector<int>& ranges, const Code& before = {}) {
    StoryBuilder story(5);
    Code code = before;
    for (size_t i = 0; i < ranges.size(); ++i) code = code + opv(7, {large(ranges[i])}) + Code{int(g0 + i)};
    story.code(code + quit);
    TempDir dir;
    start_story(story.save(dir));
    continue_story();
    std::vector<zword> results;
    for (size_t i = 0; i < ranges.size(); ++i) results.push_back(get_word(zword(StoryBuilder::globals + 2 * i)));
    (void)test;
    return results;
}

TEST_F(Arithmetic, RandomPredictableModeCycles) {
    std::vector<zword> results = random_results(*this, {-5, 10, 10, 10, 10, 10, 10, 3});
    EXPECT_EQ(results, (std::vector<zword>{0, 1, 2, 3, 4, 5, 1, 2}));  // the last: 1 % 3 + 1
}

TEST_F(Arithmetic, RandomSeedsRepeatAndStayInRange) {
    std::vector<int> ranges = {-1000};
    for (int i = 0; i < 20; ++i) ranges.push_back(i % 2 ? 551 : 6);
    std::vector<zword> first = random_results(*this, ranges);
    std::vector<zword> second = random_results(*this, ranges);
    EXPECT_EQ(first, second);
    for (size_t i = 1; i < first.size(); ++i) {
        EXPECT_GE(first[i], 1);
        EXPECT_LE(first[i], ranges[i]);
    }
    EXPECT_EQ(random_results(*this, {1, 1, 1}), (std::vector<zword>{1, 1, 1}));
    EXPECT_EQ(random_results(*this, {0})[0], 0);
}

TEST_F(Arithmetic, RandomZeroReseedsFromTheClock) {
    fake.random_seed = 77;
    std::vector<int> ranges = {0, 30000, 30000, 30000};
    std::vector<zword> first = random_results(*this, ranges);
    fake.random_seed = 77;
    EXPECT_EQ(random_results(*this, ranges), first);
}

TEST_F(Arithmetic, LoadsAndStores) {
    StoryBuilder story(5);
    story.word(0x400, 0x1234);
    story.code(opv(1, {large(0x3FE), small(1), large(0xBEEF)}) +  // storew 0x400 <- 0xBEEF
               opv(2, {large(0x402), small(1), large(0x1A7)}) +   // storeb 0x403 <- 0xA7
               op2(15, large(0x3FE), small(1)) + Code{g0} +       // loadw
               op2(16, large(0x400), small(3)) + Code{g1} +       // loadb
               op2(15, large(0xFFFF), small(0)) + Code{g2} +      // a word at the top of memory
               quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 0xBEEF);
    EXPECT_EQ(global(g1), 0xA7);
    EXPECT_EQ(global(g2), 0);
}

TEST_F(Arithmetic, StoresOutsideDynamicMemory) {
    // Far past dynamic memory, and its first byte past it (dynamic memory ends at 0x800).
    for (int address : {0x900, int(StoryBuilder::dynamic_end)}) {
        SCOPED_TRACE(address);
        StoryBuilder story(5);
        story.code(opv(2, {large(address), small(0), small(5)}) + quit);
        user_options.ignore_errors = 0;
        EXPECT_EQ(run(story), RunEnd::fatal);
        EXPECT_EQ(last_fatal(), "Store out of dynamic memory");
        user_options.ignore_errors = 1;
        ASSERT_EQ(run(story), RunEnd::quit);
        EXPECT_EQ(story_image[address], 5) << "an ignored error lets the store go ahead";
    }
    StoryBuilder story(5);
    story.code(opv(2, {large(StoryBuilder::dynamic_end - 1), small(0), small(5)}) + quit);
    user_options.ignore_errors = 0;
    EXPECT_EQ(run(story), RunEnd::quit) << "the last byte of dynamic memory takes stores";
}

// Of the header a story may write Flags 2 only; other stores there end the story when errors
// are not ignored, and otherwise go ahead.
TEST_F(Arithmetic, StoresIntoTheHeader) {
    struct Case {
        const char* what;
        Code store;
        int address;
        int value;  // what the byte holds after the store, which goes ahead when ignored
        bool allowed;
    };
    const Case cases[] = {
        {"storeb to the release", opv(2, {small(2), small(0), small(7)}), 2, 7, false},
        {"storew to the serial", opv(1, {small(18), small(0), large(0x4142)}), 18, 0x41, false},
        {"copy_table over byte 63", opv(29, {large(0x400), small(63), small(1)}), 63, 0x41, false},
        {"storeb to Flags 2", opv(2, {small(16), small(0), small(7)}), 16, 7, true},
        {"storew to Flags 2", opv(1, {small(16), small(0), large(0x0700)}), 16, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoryBuilder story(5);
        story.byte(0x400, 0x41);
        story.code(c.store + quit);
        user_options.ignore_errors = 0;
        EXPECT_EQ(run(story), c.allowed ? RunEnd::quit : RunEnd::fatal);
        if (!c.allowed) {
            EXPECT_EQ(last_fatal(), "Store into the header");
        }
        user_options.ignore_errors = 1;
        ASSERT_EQ(run(story), RunEnd::quit);
        EXPECT_EQ(story_image[c.address], c.value);
    }
    // The interpreter's own write-back of the header is no story store.
    StoryBuilder v6(6);
    v6.code(quit);
    user_options.ignore_errors = 0;
    EXPECT_EQ(run(v6), RunEnd::quit);
}

TEST_F(Arithmetic, CopyTable) {
    StoryBuilder story(5);
    for (int i = 0; i < 8; ++i) story.byte(0x400 + i, i + 1);
    story.code(opv(29, {large(0x400), large(0x402), small(4)}) +      // overlapping, copies backwards
               opv(29, {large(0x500), small(0), small(3)}) +          // zero fill
               quit);
    for (int i = 0; i < 3; ++i) story.byte(0x500 + i, 9);
    ASSERT_EQ(run(story), RunEnd::quit);
    const zbyte expected[] = {1, 2, 1, 2, 3, 4, 7, 8};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(story_image[0x400 + i], expected[i]) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(story_image[0x500 + i], 0);

    StoryBuilder forward(5);
    for (int i = 0; i < 8; ++i) forward.byte(0x400 + i, i + 1);
    forward.code(opv(29, {large(0x400), large(0x402), large(-4 & 0xFFFF)}) + quit);
    ASSERT_EQ(run(forward), RunEnd::quit);
    const zbyte smeared[] = {1, 2, 1, 2, 1, 2, 7, 8};  // a negative size forces a forward copy
    for (int i = 0; i < 8; ++i) EXPECT_EQ(story_image[0x400 + i], smeared[i]) << i;
}

TEST_F(Arithmetic, ScanTable) {
    StoryBuilder story(5);
    for (int i = 0; i < 4; ++i) story.word(0x400 + 2 * i, 100 + i);
    story.word(0x408, 104);  // just past the table's four words
    story.word(StoryBuilder::globals + 2 * (g3 - 16), 0x7777);
    story.code(opv(23, {small(102), large(0x400), small(4)}) + Code{g0, 0xC2} +  // words, found
               opv(23, {small(103), large(0x400), small(8), small(1)}) + Code{g1, 0x42} +  // bytes
               opv(23, {small(7), large(0x400), small(4)}) + Code{g2, 0x42} +
               opv(23, {small(104), large(0x400), small(4)}) + Code{g3, 0x42} + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 0x404);
    EXPECT_EQ(global(g1), 0x407);
    EXPECT_EQ(global(g2), 0);
    EXPECT_EQ(global(g3), 0) << "the word after the table is not in it";
}

TEST_F(Arithmetic, VariableZeroInPlace) {
    StoryBuilder story(5);
    story.code(opv(8, {small(10)}) + opv(8, {small(20)}) +
               op1(5, small(sp_var)) +                  // inc: top becomes 21, no push
               op1(14, small(sp_var)) + Code{g0} +      // load: reads 21 without popping
               op2(13, small(sp_var), small(50)) +      // store: top becomes 50
               opv(9, {small(g1)}) +                    // pull into g1: pops 50
               opv(9, {small(sp_var)}) +                // pull 0: pops 10 and writes it over... nothing left
               quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 21);
    EXPECT_EQ(global(g1), 50);
    EXPECT_EQ(machine.sp, uint32_t(stack_size - 1));
    EXPECT_EQ(machine.stack()[machine.sp], 10);
}

// Opcodes that take a variable's number as an operand may be given any number: above 255 it
// names a global whose address wraps at 16 bits, and nothing is read or written outside.
TEST_F(Arithmetic, VariableNumbersAbove255NameWrappedGlobals) {
    struct Case {
        zword variable;
        zword address;  // globals at 0x100 + 2 * (variable - 16), cut to 16 bits
    };
    for (Case c : {Case{784, 0x700}, Case{0xFFFF, 0xDE}}) {
        SCOPED_TRACE(c.variable);
        StoryBuilder story(5);
        story.code(op2(13, large(c.variable), small(41)) +   // store
                   op1(5, large(c.variable)) +               // inc
                   op1(14, large(c.variable)) + Code{g0} +   // load
                   opv(9, {large(c.variable)}) +             // pull: the stack is empty, 0
                   op2(15, large(c.address), small(0)) + Code{g1} + quit);
        ASSERT_EQ(run(story), RunEnd::quit);
        EXPECT_EQ(global(g0), 42);
        EXPECT_EQ(global(g1), 0);
        free_story();
    }
}

TEST_F(Arithmetic, PullZeroReplacesTheNextWord) {
    StoryBuilder story(5);
    story.code(opv(8, {small(1)}) + opv(8, {small(2)}) + opv(8, {small(3)}) + opv(9, {small(sp_var)}) + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(machine.sp, uint32_t(stack_size - 2));
    EXPECT_EQ(machine.stack()[machine.sp], 3);
    EXPECT_EQ(machine.stack()[machine.sp + 1], 1);
}

TEST_F(Arithmetic, IncChkAndDecChk) {
    StoryBuilder story(5);
    story.code(op2(13, small(g0), small(5)) +
               op2(5, small(g0), small(5)) + Code{0xC5} + op2(13, small(g1), small(1)) +   // 6 > 5: skip
               op2(4, small(g0), small(3)) + Code{0xC5} + op2(13, small(g2), small(1)) +   // 5 < 3: no
               quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 5);
    EXPECT_EQ(global(g1), 0);
    EXPECT_EQ(global(g2), 1);
}

TEST_F(Arithmetic, EmptyStackPopsGiveZero) {
    StoryBuilder story(5);
    story.code(op2(20, var(sp_var), small(1)) + Code{g0} + op0(9) /* catch: v5 */ + Code{g1} + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 1);
    EXPECT_EQ(machine.sp, uint32_t(stack_size));
}

TEST_F(Arithmetic, UserStacksInVersion6) {
    StoryBuilder story(6);
    story.word(0x400, 2);  // two free slots
    story.code(opext(24, {small(11), large(0x400)}) + Code{0xC3} + quit +   // push_stack 11, skip the quit
               opext(24, {small(12), large(0x400)}) + Code{0xC3} + quit +
               opext(24, {small(13), large(0x400)}) + Code{0xC5} +             // full: no branch
               op2(13, small(g1), small(1)) +
               opv(9, {large(0x400)}) + Code{g0} +                               // pull from the user stack
               opext(21, {small(1), large(0x400)}) +                             // pop_stack one item
               quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 12);
    EXPECT_EQ(global(g1), 1);
    EXPECT_EQ(get_word(0x400), 2);
    EXPECT_EQ(get_word(0x404), 11);  // pushing fills the highest free slot first
}

}  // namespace
