// Tests of Quetzal saved games: the file written, files laid out as other interpreters write
// them, round trips through our own format, damaged files, the choice of format by name, and
// real games saved here and by another interpreter.
#include "core/quetzal.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/calls.h"
#include "core/interpreter.h"
#include "core/savegame.h"
#include "core/story.h"
#include "tests/core/machine_test.h"

namespace {

using Bytes = std::vector<zbyte>;

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void append_number(Bytes& out, uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(zbyte(value >> shift));
}

struct Chunk {
    std::string type;
    Bytes contents;
};

Bytes iff_file(const std::vector<Chunk>& chunks) {
    Bytes body = {'I', 'F', 'Z', 'S'};
    for (const Chunk& chunk : chunks) {
        body.insert(body.end(), chunk.type.begin(), chunk.type.end());
        append_number(body, uint32_t(chunk.contents.size()), 4);
        body.insert(body.end(), chunk.contents.begin(), chunk.contents.end());
        if (chunk.contents.size() & 1) body.push_back(0);
    }
    Bytes file = {'F', 'O', 'R', 'M'};
    append_number(file, uint32_t(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// The chunks of an IFZS file, in order.
std::vector<Chunk> chunks_of(const Bytes& file) {
    std::vector<Chunk> chunks;
    for (size_t at = 12; at + 8 <= file.size();) {
        size_t length = size_t(file[at + 4]) << 24 | size_t(file[at + 5]) << 16 | size_t(file[at + 6]) << 8 | file[at + 7];
        chunks.push_back({std::string(file.begin() + long(at), file.begin() + long(at) + 4),
                          Bytes(file.begin() + long(at) + 8, file.begin() + long(at + 8 + length))});
        at += 8 + length + (length & 1);
    }
    return chunks;
}

Bytes& contents_of(std::vector<Chunk>& chunks, const std::string& type) {
    for (Chunk& chunk : chunks)
        if (chunk.type == type) return chunk.contents;
    throw std::runtime_error("no chunk " + type);
}

Bytes dynamic_memory() { return Bytes(story_image, story_image + header.dynamic_size); }

class QuetzalGames : public MachineTest {
protected:
    static constexpr uint32_t result_byte = 0x2000;
    static constexpr uint32_t store_call_byte = 0x2100;    // a call's store byte: g1
    static constexpr uint32_t discard_return = 0x2200;

    std::string file(const std::string& name) const { return dir.file(name); }

    // A story whose header already holds what the interpreter writes into it, so that its
    // dynamic memory starts equal to the file's.
    void start(int version) {
        StoryBuilder story(version);
        story.byte(result_byte, version <= 3 ? 0xC0 | 10 : g0);
        story.byte(store_call_byte, g1);
        start_story(story.save(dir));
        std::copy(story_image, story_image + 64, story.bytes.begin());
        free_story();
        start_story(story.save(dir));
    }

    void run_opcode(void (*opcode)(), const std::string& path) {
        fake.file_answers.push_back(path);
        machine.pc = result_byte;
        machine.operand_count = 0;
        opcode();
    }
    // The stored result in versions 4 and later; in 1 to 3, when the branch was taken, the
    // result it stands for.
    zword save(const std::string& path) {
        put_word_raw(StoryBuilder::globals, 0xFFFF);
        run_opcode(op_save, path);
        return header.version <= 3 ? machine.pc != result_byte + 1 : global(g0);
    }
    zword restore(const std::string& path) {
        put_word_raw(StoryBuilder::globals, 0xFFFF);
        uint32_t pc_before = result_byte + 1;
        run_opcode(op_restore, path);
        if (header.version <= 3) return machine.pc != pc_before ? 2 : 0;
        return global(g0);
    }

    // Values pushed outside any routine (in version 6 the main routine's frame instead), then
    // a frame whose result is stored, one whose result is discarded, and a frame with more
    // than fifteen words of locals and pushed values under it, and ten more under the
    // innermost.
    static void lay_frames() {
        machine.sp = 960;
        for (uint32_t i = machine.sp; i < stack_size; ++i) machine.stack()[i] = zword(i * 37 + 5);
        uint32_t outer = 1016;
        if (header.version == 6) {
            lay_frame(1020, stack_size, uint32_t(story_size), 0, call_store);
            outer = 1020;
            lay_frame(1000, outer, store_call_byte, 3, call_store);
        } else {
            lay_frame(outer, stack_size, store_call_byte, 2, call_store);
            lay_frame(1000, outer, discard_return, 1, call_discard);
        }
        lay_frame(970, 1000, store_call_byte, 7, call_store);
        machine.fp = 970;
    }
    static void scramble() {
        machine.sp = 1020;
        machine.fp = stack_size;
        std::fill(machine.stack(), machine.stack() + stack_size, zword(0x5555));
        for (uint32_t a = 0x400; a < StoryBuilder::dynamic_end; ++a) story_image[a] = 0x99;
    }
};

// own -> Quetzal -> own: a game restored from our own file and saved as Quetzal restores
// from that into the same game, which saves into the same file of our own again.
class QuetzalRoundTrips : public QuetzalGames, public testing::WithParamInterface<int> {};

TEST_P(QuetzalRoundTrips, GiveTheSameGameBack) {
    start(GetParam());
    lay_frames();
    story_image[0x400] ^= 0x5A;
    story_image[0x401] ^= 0x01;
    story_image[0x7F0] ^= 0xFF;  // after a run of more than 256 unchanged bytes
    ASSERT_EQ(save(file("first.sav")), 1);
    ASSERT_EQ(restore(file("first.sav")), 2);
    ASSERT_EQ(save(file("game.qzl")), 1);
    ASSERT_EQ(save(file("second.sav")), 1);
    const Bytes memory = dynamic_memory();
    const std::vector<zword> stack(machine.stack() + 960, machine.stack() + stack_size);

    scramble();
    ASSERT_EQ(restore(file("game.qzl")), 2);
    EXPECT_EQ(machine.sp, 960u);
    EXPECT_EQ(machine.fp, 970u);
    EXPECT_EQ(std::vector<zword>(machine.stack() + 960, machine.stack() + stack_size), stack);
    ASSERT_EQ(save(file("third.sav")), 1);
    EXPECT_EQ(read_file(file("third.sav")), read_file(file("second.sav")));
    EXPECT_EQ(dynamic_memory(), memory);
}

INSTANTIATE_TEST_SUITE_P(Versions, QuetzalRoundTrips, testing::Values(3, 5, 6, 8),
                         [](const testing::TestParamInfo<int>& info) { return "V" + std::to_string(info.param); });

// Two words pushed outside any routine, then one routine with two locals, called with two
// arguments to store into g1; one byte of memory changed.
class QuetzalFiles : public QuetzalGames {
protected:
    void lay_small_game() {
        start(5);
        zword* stack = machine.stack();
        stack[1023] = 0x2222;
        stack[1022] = 0x1111;
        lay_frame(1018, stack_size, store_call_byte, 2, call_store);
        stack[1017] = 0xAAAA;
        stack[1016] = 0xBBBB;
        machine.sp = 1016;
        machine.fp = 1018;
        story_image[0x400] ^= 0xFF;
    }
};

TEST_F(QuetzalFiles, HoldTheHeaderTheMemoryAgainstTheStoryAndTheFrames) {
    lay_small_game();
    ASSERT_EQ(save(file("game.qzl")), 1);
    Bytes saved = read_file(file("game.qzl"));
    std::vector<Chunk> chunks = chunks_of(saved);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IFhd");
    EXPECT_EQ(chunks[1].type, "CMem");
    EXPECT_EQ(chunks[2].type, "Stks");
    EXPECT_EQ(iff_file(chunks), saved) << "lengths, padding and the FORM";

    Bytes ifhd;
    append_number(ifhd, header.release, 2);
    ifhd.insert(ifhd.end(), header.serial, header.serial + 6);
    append_number(ifhd, header.checksum, 2);
    append_number(ifhd, result_byte, 3);
    EXPECT_EQ(chunks[0].contents, ifhd);
    // Unchanged bytes in runs of at most 256, changed ones XORed (g0 at 0x100 holds 0xFFFF
    // while the game is saved, 0x400 is changed); the unchanged rest is left out.
    EXPECT_EQ(chunks[1].contents, (Bytes{0, 255, 0xFF, 0xFF, 0, 255, 0, 255, 0, 253, 0xFF}));
    EXPECT_EQ(chunks[2].contents, (Bytes{0, 0, 0, 0, 0, 0, 0, 2, 0x22, 0x22, 0x11, 0x11,                 //
                                         0x00, 0x21, 0x01, 2, g1, 0x03, 0, 0, 0xAA, 0xAA, 0xBB, 0xBB}));  //
}

// As another interpreter may write it: a chunk of its own first, memory uncompressed, and
// a routine whose result is discarded, called inside one whose result is stored.
TEST_F(QuetzalFiles, LaidOutByAnotherInterpreterRestoreIntoTheirPosition) {
    start(5);
    Bytes memory = dynamic_memory();
    memory[0x450] = 0x12;
    Bytes ifhd;
    append_number(ifhd, header.release, 2);
    ifhd.insert(ifhd.end(), header.serial, header.serial + 6);
    append_number(ifhd, header.checksum, 2);
    append_number(ifhd, result_byte, 3);
    Bytes stks = {0, 0, 0, 0, 0, 0, 0, 1, 0x0C, 0x0D,                   // dummy frame: one word
                  0x00, 0x21, 0x01, 0x01, g1, 0x01, 0, 1, 0x0A, 0x0A, 0x0E, 0x0E,   // 1 local, 1 word
                  0x00, 0x22, 0x00, 0x13, 0, 0x07, 0, 0, 0x01, 0x01, 0x02, 0x02, 0x03, 0x03}; // 3 locals
    write_file(file("other.qzl"),
               iff_file({{"ANNO", {'h', 'i', '!'}}, {"IFhd", ifhd}, {"UMem", memory}, {"Stks", stks}}));
    ASSERT_EQ(restore(file("other.qzl")), 2);
    EXPECT_EQ(machine.pc, result_byte + 1);
    zword* stack = machine.stack();
    EXPECT_EQ(stack[1023], 0x0C0D);
    // The first frame at 1019: stored into g1 at 0x2100, one argument.
    EXPECT_EQ(std::vector<zword>(stack + 1019, stack + 1023),
              (std::vector<zword>{1 | call_store << 8, 1023, store_call_byte & 0x1FF, store_call_byte >> 9}));
    EXPECT_EQ(stack[1018], 0x0A0A);
    EXPECT_EQ(stack[1017], 0x0E0E);
    // The second at 1013: discarded, three arguments, three locals.
    EXPECT_EQ(machine.fp, 1013u);
    EXPECT_EQ(std::vector<zword>(stack + 1013, stack + 1017),
              (std::vector<zword>{3 | call_discard << 8, 1018, discard_return & 0x1FF, discard_return >> 9}));
    EXPECT_EQ(std::vector<zword>(stack + 1010, stack + 1013), (std::vector<zword>{0x0303, 0x0202, 0x0101}));
    EXPECT_EQ(machine.sp, 1010u);
    memory[StoryBuilder::globals] = 0;  // g0 holds the result
    memory[StoryBuilder::globals + 1] = 2;
    EXPECT_EQ(dynamic_memory(), memory);
    EXPECT_EQ(fake.output, "");
}

TEST_F(QuetzalFiles, DamagedOrForeignFilesAreRefusedWithTheGameIntact) {
    struct Damage {
        const char* what;
        void (*apply)(std::vector<Chunk>& chunks);
    };
    const Damage damages[] = {
        {"another release", [](std::vector<Chunk>& c) { contents_of(c, "IFhd")[1] ^= 1; }},
        {"another serial", [](std::vector<Chunk>& c) { contents_of(c, "IFhd")[7] ^= 1; }},
        {"another checksum", [](std::vector<Chunk>& c) { contents_of(c, "IFhd")[9] ^= 1; }},
        {"header cut short", [](std::vector<Chunk>& c) { contents_of(c, "IFhd").pop_back(); }},
        {"pc in the header", [](std::vector<Chunk>& c) { contents_of(c, "IFhd")[11] = 0, contents_of(c, "IFhd")[12] = 0x30; }},
        {"pc past the story", [](std::vector<Chunk>& c) { contents_of(c, "IFhd")[10] = 0x7F; }},
        {"no header", [](std::vector<Chunk>& c) { c[0].type = "IFhx"; }},
        {"no memory", [](std::vector<Chunk>& c) { c[1].type = "XMem"; }},
        {"no stack", [](std::vector<Chunk>& c) { c[2].type = "Stkz"; }},
        {"memory past dynamic memory", [](std::vector<Chunk>& c) {
             Bytes& cmem = contents_of(c, "CMem");
             for (int i = 0; i < 8; ++i) cmem.insert(cmem.end(), {0, 255});
         }},
        {"memory ends inside a run", [](std::vector<Chunk>& c) { contents_of(c, "CMem").push_back(0); }},
        {"a changed byte just past dynamic memory", [](std::vector<Chunk>& c) {
             Bytes& cmem = contents_of(c, "CMem");
             cmem.clear();
             for (size_t left = header.dynamic_size; left > 0; left -= std::min<size_t>(left, 256))
                 cmem.insert(cmem.end(), {0, zbyte(std::min<size_t>(left, 256) - 1)});
             cmem.push_back(0x01);
         }},
        {"compressed memory longer than any honest one", [](std::vector<Chunk>& c) {
             Bytes& cmem = contents_of(c, "CMem");
             cmem.assign(2 * header.dynamic_size + 4, 0);
         }},
        {"uncompressed memory too short", [](std::vector<Chunk>& c) { c[1] = {"UMem", Bytes(100, 0)}; }},
        {"frame cut short", [](std::vector<Chunk>& c) { contents_of(c, "Stks").pop_back(); }},
        {"frame head cut short", [](std::vector<Chunk>& c) { contents_of(c, "Stks").resize(18); }},
        {"store variable not the call's", [](std::vector<Chunk>& c) { contents_of(c, "Stks")[16] = g2; }},
        {"return pc 0", [](std::vector<Chunk>& c) {
             Bytes& s = contents_of(c, "Stks");
             s[12] = s[13] = s[14] = 0;
         }},
        {"return pc past the story", [](std::vector<Chunk>& c) { contents_of(c, "Stks")[12] = 0x70; }},
        {"return pc into the header", [](std::vector<Chunk>& c) {
             Bytes& s = contents_of(c, "Stks");
             s[12] = s[13] = 0, s[14] = 0x11;
             s[16] = 0;
         }},
        {"reserved flag bits", [](std::vector<Chunk>& c) { contents_of(c, "Stks")[15] |= 0x20; }},
        {"arguments with a gap", [](std::vector<Chunk>& c) { contents_of(c, "Stks")[17] = 0x05; }},
        {"eight arguments", [](std::vector<Chunk>& c) { contents_of(c, "Stks")[17] = 0xFF; }},
        {"a dummy frame with locals", [](std::vector<Chunk>& c) {
             Bytes& s = contents_of(c, "Stks");
             s[3] = 1, s[7] = 1;
         }},
        {"more words than the stack holds", [](std::vector<Chunk>& c) {
             Bytes& s = contents_of(c, "Stks");
             s[6] = 0x04, s[7] = 0x02;
             s.insert(s.begin() + 8, 2 * 0x400, 0);
         }},
    };
    lay_small_game();
    ASSERT_EQ(save(file("game.qzl")), 1);
    const Bytes valid = read_file(file("game.qzl"));
    ASSERT_EQ(restore(file("game.qzl")), 2) << "the undamaged file";
    std::vector<std::pair<std::string, Bytes>> damaged;
    for (const Damage& damage : damages) {
        std::vector<Chunk> chunks = chunks_of(valid);
        damage.apply(chunks);
        damaged.emplace_back(damage.what, iff_file(chunks));
    }
    Bytes form_too_long = valid;
    form_too_long[7] += 2;
    damaged.emplace_back("FORM past the file", form_too_long);
    Bytes chunk_too_long = valid;
    chunk_too_long[12 + 4] = 0x7F;
    damaged.emplace_back("chunk past the FORM", chunk_too_long);
    // The file goes on, but the FORM ends inside the stack chunk, its last one.
    Bytes form_ends_inside = valid;
    form_ends_inside[7] -= 2;
    damaged.emplace_back("last chunk past the FORM, inside the file", form_ends_inside);
    for (size_t length = 0; length < valid.size(); ++length)
        damaged.emplace_back("cut after " + std::to_string(length) + " bytes", Bytes(valid.begin(), valid.begin() + long(length)));

    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        write_file(file("damaged.qzl"), bytes);
        machine.sp = 1000;
        machine.fp = stack_size;
        machine.stack()[1000] = 0x1111;
        story_image[0x400] = 0x42;
        Bytes memory = dynamic_memory();
        fake.output.clear();
        EXPECT_EQ(restore(file("damaged.qzl")), 0);
        EXPECT_EQ(machine.pc, result_byte + 1);
        EXPECT_EQ(machine.sp, 1000u);
        EXPECT_EQ(machine.fp, uint32_t(stack_size));
        EXPECT_EQ(machine.stack()[1000], 0x1111);
        memory[StoryBuilder::globals] = 0;  // the stored result
        memory[StoryBuilder::globals + 1] = 0;
        EXPECT_EQ(dynamic_memory(), memory);
        EXPECT_NE(fake.output.find("Invalid save file"), std::string::npos);
        EXPECT_TRUE(fake.fatal_messages.empty());
    }
}

// Chunks that a restore does not use are passed over, whatever their size: another
// interpreter's history of the text grows with play.
TEST_F(QuetzalFiles, ChunksOfOtherKindsOfAnySizeArePassedOver) {
    lay_small_game();
    ASSERT_EQ(save(file("game.qzl")), 1);
    std::vector<Chunk> chunks = chunks_of(read_file(file("game.qzl")));
    Bytes history(300 * 1024);
    for (size_t i = 0; i < history.size(); ++i) history[i] = zbyte(i * 7);
    struct Case {
        const char* what;
        std::vector<Chunk> chunks;
    };
    const Case cases[] = {
        {"a large chunk first", {{"TEXT", history}, chunks[0], chunks[1], chunks[2]}},
        {"between and after", {chunks[0], {"ANNO", Bytes(100 * 1024, 'a')}, chunks[1], chunks[2], {"TEXT", history}}},
        {"odd lengths", {{"AUTH", {'x'}}, chunks[0], {"(c) ", {1, 2, 3}}, chunks[1], chunks[2], {"ANNO", {'y'}}}},
        {"a second of each kind after the first", {chunks[0], chunks[1], chunks[2], {"IFhd", Bytes(13, 0)},
                                                   {"CMem", {1, 2, 3}}, {"Stks", {9}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(file("long.qzl"), iff_file(c.chunks));
        scramble();
        fake.output.clear();
        EXPECT_EQ(restore(file("long.qzl")), 2) << fake.output;
        EXPECT_EQ(machine.sp, 1016u);
        EXPECT_EQ(machine.fp, 1018u);
        EXPECT_EQ(machine.stack()[1017], 0xAAAA);
    }
}

TEST_F(QuetzalFiles, TheNameChoosesTheFormatAndTheContentsAreRecognisedOnRestore) {
    lay_small_game();
    EXPECT_EQ(save_name, dir.file("story.sav")) << "the default name";
    ASSERT_EQ(save(""), 1) << "the default name";
    const Bytes own = read_file(dir.file("story.sav"));
    ASSERT_FALSE(own.empty());
    EXPECT_FALSE(is_quetzal(own));
    for (const char* name : {"a.qzl", "b.QZL", "c.Qzl"}) {
        ASSERT_EQ(save(file(name)), 1);
        EXPECT_TRUE(is_quetzal(read_file(file(name)))) << name;
    }
    for (const char* name : {"d.sav", "e.qzl.sav", "qzl", "f.qz"}) {
        ASSERT_EQ(save(file(name)), 1);
        EXPECT_EQ(read_file(file(name)), own) << name;
    }
    // Whatever the names say, each restores.
    std::filesystem::rename(file("a.qzl"), file("quetzal.sav"));
    std::filesystem::rename(file("d.sav"), file("own.qzl"));
    for (const char* name : {"quetzal.sav", "own.qzl"}) {
        scramble();
        EXPECT_EQ(restore(file(name)), 2) << name;
        EXPECT_EQ(machine.fp, 1018u) << name;
    }
}

// The flags byte (discard bit and locals) and the number of evaluation words of each frame of
// a Stks chunk, oldest first.
std::vector<std::pair<int, int>> frames_of(const Bytes& stks) {
    std::vector<std::pair<int, int>> frames;
    for (size_t at = 0; at + 8 <= stks.size();) {
        int locals = stks[at + 3] & 0x0F, words = stks[at + 6] << 8 | stks[at + 7];
        frames.emplace_back(stks[at + 3], words);
        at += 8 + 2 * size_t(locals + words);
    }
    return frames;
}

// The number of locals of a frame is read from the call that made it, where the call names
// its routine by a constant or by a local of the calling routine. A routine of two locals
// pushes three values and saves: its five words are two locals and three pushed values.
TEST_F(QuetzalFiles, TheLocalsOfAFrameAreThoseOfTheRoutineItsCallNames) {
    struct Case {
        const char* how;
        int locals;  // as the file gives them: all five words when the call does not say
        Code (*main)(zword routine, zword caller);
    };
    const Case cases[] = {
        {"by a constant", 2, [](zword routine, zword) { return opv(0, {large(routine)}) + Code{sp_var}; }},
        {"by a local of the caller", 2,
         [](zword routine, zword caller) { return opv(0, {large(caller), large(routine)}) + Code{sp_var}; }},
        {"by the stack", 5,
         [](zword routine, zword) { return opv(8, {large(routine)}) + opv(0, {var(sp_var)}) + Code{sp_var}; }},
        {"discarding its result, by a constant", 2, [](zword routine, zword) { return opv(25, {large(routine)}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        StoryBuilder story(5);
        // push 1; push 2; push 3; save -> sp; quit
        zword routine = story.routine(0x3000, 2,
                                      opv(8, {small(1)}) + opv(8, {small(2)}) + opv(8, {small(3)}) +
                                          opext(0, {}) + Code{sp_var} + quit);
        // The caller of the "by a local" case: calls its first local.
        zword caller = story.routine(0x3100, 1, opv(0, {var(1)}) + Code{sp_var} + quit);
        story.code(c.main(routine, caller) + quit);
        start_story(story.save(dir));
        fake.file_answers.push_back(file("game.qzl"));
        ASSERT_EQ(continue_story(), RunEnd::quit);
        std::vector<Chunk> chunks = chunks_of(read_file(file("game.qzl")));
        std::vector<std::pair<int, int>> frames = frames_of(contents_of(chunks, "Stks"));
        ASSERT_FALSE(frames.empty());
        int discard = std::string(c.how).starts_with("discarding") ? 0x10 : 0;
        EXPECT_EQ(frames.back(), std::make_pair(discard | c.locals, 5 - c.locals));
    }
}

TEST_F(QuetzalFiles, AGameInsideTheInterpretersOwnCallIsNotSavedAsQuetzal) {
    lay_small_game();
    machine.stack()[1018] = zword(2 | call_direct << 8);
    EXPECT_EQ(save(file("game.qzl")), 0);
    EXPECT_EQ(fake.output, "Cannot save inside an interrupt routine");
    EXPECT_FALSE(std::filesystem::exists(file("game.qzl")));
}

}  // namespace

namespace {

// Saves of real stories at two points each, made by another interpreter (with its own chunks,
// among them a history of the text that grows with play) and by this one, and what a look
// shows after each: the same room, whichever made the save.
struct RealSave {
    const char* story;
    const char* walkthrough;
    const char* name;
    int commands;  // of the walkthrough, played before the save
    int key_waits;  // lines that the story's opening takes as keys
    const char* room_elsewhere;
    const char* room_here;  // the walkthrough may go otherwise under our random numbers
};

const RealSave real_saves[] = {
    {"zork1.z5", "zork1.txt", "zork1-22", 22, 0, "Living Room", "Living Room"},
    {"zork1.z5", "zork1.txt", "zork1-120", 120, 0, "Entrance to Hades", "End of Rainbow"},
    {"curses.z5", "curses.fixed.txt", "curses-40", 40, 1, "Old Winery", "Old Winery"},
    {"curses.z5", "curses.fixed.txt", "curses-200", 200, 1, "Consulting Room", "Consulting Room"},
    {"anchor.z8", "anchor.fixed.txt", "anchor-30", 30, 3, "Outside the House", "Outside the House"},
    {"anchor.z8", "anchor.fixed.txt", "anchor-150", 150, 3, "Death Records", "Death Records"},
};

const std::string corpus = std::string(TELLMOOR_SHARED) + "/corpus";
const std::string saves = std::string(TELLMOOR_FIXTURES) + "/quetzal";

class RealSaves : public MachineTest, public testing::WithParamInterface<std::tuple<RealSave, const char*>> {
protected:
    const RealSave& game() const { return std::get<0>(GetParam()); }
    bool made_here() const { return std::string(std::get<1>(GetParam())) == "here"; }
    std::string save_file() const { return saves + "/" + std::get<1>(GetParam()) + "/" + game().name + ".qzl"; }
    std::string room() const { return made_here() ? game().room_here : game().room_elsewhere; }
    std::string story_file_path() const { return corpus + "/games/jericho/" + game().story; }
    // The walkthrough's commands that follow the save.
    std::vector<std::string> commands_after(int count) const {
        std::ifstream in(corpus + "/walkthroughs/" + game().walkthrough);
        std::vector<std::string> commands;
        std::string line;
        for (int i = 0; std::getline(in, line) && int(commands.size()) < count; ++i)
            if (i >= game().commands) commands.push_back(line);
        return commands;
    }
};

TEST_P(RealSaves, RestoreAndPlayOn) {
    if (!std::filesystem::exists(story_file_path())) GTEST_SKIP() << "the shared corpus is absent";
    start_story(story_file_path());
    for (int i = 0; i < game().key_waits; ++i) fake.type_line("");
    fake.type_line("restore");
    fake.file_answers = {save_file()};
    fake.type_line("look");
    for (const std::string& command : commands_after(8)) fake.type_line(command);
    EXPECT_EQ(continue_story(), RunEnd::input_exhausted) << last_fatal();
    size_t restored = fake.output.find("Ok.");
    ASSERT_NE(restored, std::string::npos) << fake.output;
    EXPECT_EQ(fake.output.find("Invalid save file"), std::string::npos);
    std::string after = fake.output.substr(restored);
    EXPECT_NE(after.find(room()), std::string::npos) << after.substr(0, 400);
}

class OurRealSaves : public RealSaves {};

// Our saves restore in the other interpreter, where it is installed (run as a black box).
TEST_P(OurRealSaves, RestoreInTheOtherInterpreter) {
    const std::string other = "/usr/games/fizmo-console";
    if (!std::filesystem::exists(story_file_path()) || !std::filesystem::exists(other))
        GTEST_SKIP() << "the shared corpus or the other interpreter is absent";
    std::ofstream(dir.file("input")) << std::string(size_t(game().key_waits), '\n') << "restore\n"
                                     << save_file() << "\nlook\nquit\ny\n";
    std::string command = "HOME=" + dir.path + " timeout 60 " + other + " " + story_file_path() + " < " + dir.file("input") +
                          " > " + dir.file("output") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir.file("output"));
    std::string output((std::istreambuf_iterator<char>(in)), {});
    size_t restored = output.find("Ok.", output.find("savegame filename"));
    ASSERT_NE(restored, std::string::npos) << output;
    EXPECT_NE(output.find(room(), restored), std::string::npos) << output.substr(restored, 400);
}

std::string test_name(const testing::TestParamInfo<RealSaves::ParamType>& info) {
    std::string name = std::string(std::get<1>(info.param)) + "_" + std::get<0>(info.param).name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Stories, RealSaves,
                         testing::Combine(testing::ValuesIn(real_saves), testing::Values("elsewhere", "here")), test_name);

INSTANTIATE_TEST_SUITE_P(Stories, OurRealSaves, testing::Combine(testing::ValuesIn(real_saves), testing::Values("here")),
                         test_name);

}  // namespace
