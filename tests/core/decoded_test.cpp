// Tests of decoded code: code above dynamic memory runs from decoded instructions, code in
// dynamic memory from its bytes, and both must do exactly the same.
#include "core/decoded.h"

#include "tests/core/machine_test.h"

namespace {

// Where a routine runs from its bytes (inside dynamic memory) and where it is decoded.
constexpr uint32_t in_dynamic_memory = 0x600;
constexpr uint32_t in_code = 0x2000;
// A routine that the snippets call: it returns its first local less its second plus its third.
constexpr uint32_t helper = 0x3000;
constexpr int helper_packed = helper / 4;

struct Outcome {
    RunEnd end;
    std::vector<std::string> fatal;
    std::string output;
    zword globals[4];
    uint32_t sp;
};

// A byte of the branch that follows an instruction: on true, to the given offset.
int on_true(int offset) { return 0xC0 | offset; }

struct Snippet {
    const char* name;
    Code body;  // a routine's body, with two locals; it returns
};

const Snippet snippets[] = {
    {"arithmetic of every kind",
     opv(8, {small(7)}) + op2(13, small(1), large(-32768)) + op2(20, var(sp_var), var(1)) + Code{g0} +
         op2v(22, {var(g0), large(3)}) + Code{2} + op2v(23, {var(1), large(-1)}) + Code{g1} +
         op2(24, var(2), small(5)) + Code{g2} + op2(9, var(g0), var(2)) + Code{sp_var} +
         op2(8, var(sp_var), small(0x40)) + Code{g3} + op0(0)},
    {"division by zero", op2(23, var(g0), small(0)) + Code{g1} + op2(13, small(g2), small(9)) + op0(0)},
    {"a remainder by zero from the stack",
     opv(8, {small(0)}) + opv(8, {small(7)}) + op2(24, var(sp_var), var(sp_var)) + Code{g1} + op0(0)},
    {"an underflow", opv(8, {small(3)}) + op2(20, var(sp_var), var(sp_var)) + Code{g0} + op0(0)},
    {"ret_popped on an empty stack", op2(13, small(1), small(5)) + op0(8)},
    {"branches each way, and to a return",
     op2(2, small(1), small(2)) + Code{on_true(4)} + op1(5, small(g0)) + op2(3, small(1), small(2)) +
         Code{on_true(4)} + op1(5, small(g1)) + op1(0, small(0)) + Code{on_true(1)} + op0(1)},
    {"inc_chk and dec_chk on locals, globals and the stack",
     op2(5, small(1), small(0)) + Code{on_true(4)} + op1(5, small(g0)) + op2(4, small(g1), small(0)) +
         Code{on_true(4)} + op1(5, small(g2)) + opv(8, {small(4)}) + op2(5, small(sp_var), small(4)) +
         Code{on_true(4)} + op1(5, small(g3)) + op0(0)},
    {"je with more operands", op2v(1, {small(3), small(1), small(2), small(3)}) + Code{on_true(1)} + op0(1)},
    {"loads and stores that wrap or are guarded",
     op2v(15, {large(0xFFFF), small(1)}) + Code{g0} + op2(16, large(0xFFFF), small(2)) + Code{g1} +
         opv(1, {small(0), small(1), large(0x1234)}) + opv(2, {small(16), small(0), small(0)}) +
         opv(1, {large(0x7FE), small(0), large(0x5678)}) + op2(15, large(0x7FE), small(0)) + Code{g2} + op0(0)},
    {"calls to nothing, outside the story and to a non-routine",
     opv(0, {small(0), small(1)}) + Code{g0} + op1(8, large(0x3FFF)) + Code{g1} + op1(8, large(0x0100)) +
         Code{g2} + op0(0)},
    {"inc, dec, load and store of a named variable",
     op1(5, small(1)) + op1(6, small(g0)) + op1(14, small(1)) + Code{g1} + op2(13, small(g2), var(1)) +
         op1(14, small(sp_var)) + Code{g3} + op0(0)},
    {"a stack overflow", opv(8, {small(1)}) + op1(12, large(-3 + 2 - 3))},
    {"calls with arguments of each kind",
     opv(8, {small(40)}) + op2(13, small(g0), small(7)) + op2(13, small(g2), small(5)) +
         op2(13, small(1), small(100)) + opv(0, {large(helper_packed), var(1), var(sp_var), var(g2)}) + Code{g1} +
         op2(25, large(helper_packed), small(9)) + Code{g2} + opv(25, {large(helper_packed), var(g0), var(g0)}) +
         op2(16, large(helper_packed), var(1)) + Code{g3} + opv(8, {small(0)}) +
         opv(0, {var(sp_var), small(1)}) + Code{g3} +
         opv(12, {large(helper_packed), small(1), small(2), small(3), small(4), small(5), small(6), small(7)}) +
         Code{2} + op1(11, var(2))},
};

// The routine's first instruction, as the dispatch loop found it.
const DecodedInstruction* decoded_routine_start(uint32_t address) {
    uint32_t pc = address + 1;
    return decoded_pages[pc >> 8][pc & 0xFF];
}

class DecodedCode : public MachineTest {
protected:
    // Runs the snippet as a routine at the address, called from code that is decoded.
    Outcome run_from(const Snippet& snippet, uint32_t address) {
        StoryBuilder story(5);
        zword routine = story.routine(address, 2, snippet.body);
        story.routine(helper, 3, op2(21, var(1), var(2)) + Code{sp_var} + op2(20, var(sp_var), var(3)) + Code{sp_var} + op0(8));
        story.code(opv(0, {large(routine)}) + Code{sp_var} + quit);
        story.byte(0x400, 16);  // not a routine: more than 15 locals
        Outcome outcome;
        outcome.end = run(story);
        outcome.fatal = fake.fatal_messages;
        outcome.output = fake.output;
        for (int g = 0; g < 4; ++g) outcome.globals[g] = story_image ? global(g0 + g) : 0;  // gone after a fatal error
        outcome.sp = machine.sp;
        return outcome;
    }
};

TEST_F(DecodedCode, DoesWhatTheBytesDo) {
    for (int ignore : {1, 0}) {
        for (const Snippet& snippet : snippets) {
            SCOPED_TRACE(std::string(snippet.name) + (ignore ? ", errors ignored" : ""));
            user_options.ignore_errors = ignore;
            Outcome bytes = run_from(snippet, in_dynamic_memory);
            if (story_image) {
                EXPECT_EQ(decoded_routine_start(in_dynamic_memory), &undecodable);
            }
            Outcome decoded = run_from(snippet, in_code);
            if (story_image && decoded_labels) {  // no labels: a build that dispatches through a switch
                const DecodedInstruction* start = decoded_routine_start(in_code);
                EXPECT_TRUE(start && start != &undecodable);
            }
            EXPECT_EQ(int(decoded.end), int(bytes.end));
            EXPECT_EQ(decoded.fatal, bytes.fatal);
            EXPECT_EQ(decoded.output, bytes.output);
            for (int g = 0; g < 4; ++g) EXPECT_EQ(decoded.globals[g], bytes.globals[g]) << "global " << g;
            EXPECT_EQ(decoded.sp, bytes.sp);
        }
    }
}

// An instruction that has run once is changed by a store into its code (an ignored error):
// it runs as changed, whichever way the store was made.
TEST_F(DecodedCode, RunsCodeAsAStoreChangedIt) {
    constexpr uint32_t add = StoryBuilder::code_start;  // add g1 1 -> g1, its constant at add + 2
    constexpr int ten_at = 0x700;
    const std::pair<const char*, Code> writers[] = {
        {"storeb", opv(2, {large(add + 2), small(0), small(10)})},
        {"storew", opv(1, {large(add + 1), small(0), large(g1 << 8 | 10)})},
        {"copy_table", opv(29, {large(ten_at), large(add + 2), small(1)})},
        {"a global numbered past 255", op2(13, large((add + 2 - StoryBuilder::globals) / 2 + 16), large(10 << 8 | g1))},
    };
    for (const auto& [name, writer] : writers) {
        SCOPED_TRACE(name);
        StoryBuilder story(5);
        story.byte(ten_at, 10);
        story.code(op2(20, var(g1), small(1)) + Code{g1} + op1(5, small(g2)) + op2(1, var(g2), small(2)) +
                   Code{on_true(int(writer.size()) + 3 + 2)} + writer);
        uint32_t jump = story.code_at;
        story.code(op1(12, large(int(add) - int(jump + 3) + 2)) + quit);
        ASSERT_EQ(run(story), RunEnd::quit);
        EXPECT_EQ(global(g1), 1 + 10);
    }
}

// More instructions in a row than one run of decoded code holds, entered again in the middle.
TEST_F(DecodedCode, RunsALongRunOfCodeAndEntersItAnywhere) {
    StoryBuilder story(5);
    Code increments;
    for (int k = 0; k < 600; ++k) increments = increments + op1(5, small(g0));
    uint32_t first = story.code(increments);
    // The second time round, jump to the 450th increment (each is 2 bytes).
    uint32_t check = story.code(op2(5, small(g1), small(1)) + Code{on_true(3 + 2)});
    story.code(op1(12, large(int(first + 2 * 449) - int(check + 4 + 3) + 2)) + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 600 + 151);
}

}  // namespace
