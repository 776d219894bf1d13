// Tests of saved games: the file format, restoring, refusing damaged files, what a save may
// replace and what a failure says, and auxiliary tables.
#include "core/savegame.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/calls.h"
#include "core/input.h"
#include "core/interpreter.h"
#include "core/story.h"
#include "core/windows.h"
#include "tests/core/machine_test.h"

namespace {

using Bytes = std::vector<zbyte>;

// Reads raw bytes, whitespace included. A path that can't be opened gives an empty vector, not an
// error, so callers that depend on the content check its size or compare it with known bytes.
Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates and rewrites a file in place, so an existing file keeps its permission bits. The
// damage tests depend on the truncation when a shorter file follows a longer one.
void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

using Names = std::vector<std::string>;

// The names in a folder, sorted.
Names files_in(const std::string& folder) {
    Names names;
    // The iterator yields entries in no defined order, hence the sort below. It doesn't descend,
    // so a subfolder counts as one name, and links, sockets and pipes are listed as well.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The text shown, as the fake host keeps it, without the blanks that the lines broke at.
std::string without_blanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

// Decodes a big-endian word, as the save file stores them: the bytes 0x03, 0xFE give 0x03FE, which
// is 1022.
zword word_at_of(const Bytes& bytes, size_t at) { return zword(bytes[at] << 8 | bytes[at + 1]); }

// A copy, so that a test can go on changing story_image and compare afterwards. Its length follows
// header.dynamic_size at the time of the call.
Bytes dynamic_memory() { return Bytes(story_image, story_image + header.dynamic_size); }

// Calls the save and restore opcodes directly, without running story code: a test queues the path
// that the fake file dialog will answer, points pc at a result byte and reads the outcome from g0,
// or from pc in versions 1-3. A queued answer is used by the next dialog, so each call that asks
// for a file needs exactly one.
class SaveGames : public MachineTest {
protected:
    static constexpr uint32_t result_byte = StoryBuilder::code_start;
    // In versions 1-3 the result byte is a branch: true, short form, offset 10.
    static constexpr uint32_t branch_target = result_byte + 1 + 10 - 2;

    std::string game_file() const { return dir.file("game.sav"); }

    // A story whose header already holds what the interpreter writes into it, so that its
    // dynamic memory starts equal to the file's.
    void start_settled(StoryBuilder& story) {
        // The byte after the opcode means different things by version. Up to version 3 it is
        // branch data: 0x80 for branch on true, 0x40 for the one-byte form, and the offset 10,
        // which lands at the byte after it plus 10 - 2. From version 4 on it names the variable
        // that takes the result, here g0.
        story.byte(result_byte, story.version <= 3 ? 0xC0 | 10 : g0);
        start_story(story.save(dir));
        // The first start lets the interpreter fill in its header fields; copying those 64 bytes
        // back into the builder and starting again makes file and memory agree. Without this, the
        // header's differences would show up as extra pairs in the saved memory.
        std::copy(story_image, story_image + 64, story.bytes.begin());
        free_story();
        start_story(story.save(dir));
    }
    void start(int version) {
        StoryBuilder story(version);
        start_settled(story);
    }

    // Runs save or restore (operands give the auxiliary form) with pc at the result byte.
    void run_opcode(void (*opcode)(), std::initializer_list<zword> operands = {}) {
        // The opcode sees pc where it would be after decoding the instruction, so it reads its
        // store or branch byte itself. Operands are set by hand, and a count of zero selects the
        // save of the whole game.
        machine.pc = result_byte;
        machine.operand_count = 0;
        for (zword operand : operands) machine.operands[machine.operand_count++] = operand;
        opcode();
    }
    // Returns g0, which holds the result only from version 4 on. In versions 1-3 save branches and
    // leaves g0 alone, so the value returned there says nothing about success.
    zword save(const std::string& path) {
        fake.file_answers.push_back(path);
        run_opcode(op_save);
        return global(g0);
    }
    // Gives 2 for a restored game and 0 for a refused or cancelled one from version 4 on. The 2 is
    // stored through the result byte of the save, whose address comes from the file; the 0 goes
    // through restore's own. Here both are the same address.
    zword restore(const std::string& path) {
        fake.file_answers.push_back(path);
        run_opcode(op_restore);
        return global(g0);
    }

    // Two nested frames with values pushed in each: the outer one at 1016, the inner one at
    // 1004, and sp at 1000. In a file saved so, stack index i is at byte 11 + 2 * (i - 1000).
    static void lay_two_frames() {
        machine.sp = 1000;
        // A different value in each word makes a shifted or swapped stack visible. The frames are
        // laid over this pattern afterwards, outer one first, because the inner one links to it.
        for (uint32_t i = machine.sp; i < stack_size; ++i) machine.stack()[i] = zword(i * 37);
        lay_frame(1016, stack_size, StoryBuilder::code_start + 0x20, 2);
        lay_frame(1004, 1016, StoryBuilder::code_start + 0x240, 1);
        machine.fp = 1004;
    }
};

// Bytes 11 on of a file saved with an empty stack: the (run, value) pairs.
Bytes pairs_of(const Bytes& file) { return Bytes(file.begin() + 11, file.end()); }

TEST_F(SaveGames, HeaderHoldsReleaseChecksumPcSpAndFpThenTheStackWords) {
    StoryBuilder story(5);
    story.word(2, 0x0102);  // release
    start_settled(story);
    // The stack grows down from stack_size, so sp = 1022 means two live words, 1022 and 1023. They
    // follow the 11 header bytes in that order, which makes the 15 bytes compared below.
    machine.sp = stack_size - 2;
    machine.stack()[stack_size - 2] = 0xABCD;
    machine.stack()[stack_size - 1] = 0x1234;
    // An fp equal to stack_size means that no routine is active, so the file holds 0x0400 for it
    // and no frame is looked for.
    machine.fp = stack_size;
    ASSERT_EQ(save(game_file()), 1);
    Bytes file = read_file(game_file());
    ASSERT_GE(file.size(), 15u);
    Bytes expected = {0x01, 0x02, zbyte(header.checksum >> 8), zbyte(header.checksum),
                      0x00, 0x10, 0x00,  // pc: the save's own store byte
                      0x03, 0xFE, 0x04, 0x00, 0xAB, 0xCD, 0x12, 0x34};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 15), expected);
    EXPECT_EQ(fake.dialog_modes, std::vector<int>{file_mode_save});
    EXPECT_EQ(save_name, game_file());
}

TEST_F(SaveGames, UnchangedMemoryIsFullRunsAndOneFinalPair) {
    StoryBuilder story(3);
    // 600 bytes make two full steps and a remainder. Each pair skips a run of up to 255 unchanged
    // bytes and then gives one byte literally, so it covers run + 1 bytes: 256 + 256 + 88 = 600.
    story.word(14, 600);    // dynamic size
    story.word(12, 0x40);   // globals and objects inside it
    story.word(10, 0x200);
    start_settled(story);
    // A precondition for the expected pairs: any byte that differed from the story file would
    // break a run early.
    ASSERT_EQ(dynamic_memory(), Bytes(story.bytes.begin(), story.bytes.begin() + 600));
    save(game_file());
    // The values are the bytes of memory themselves, not differences from the story file. The last
    // pair ends on byte 599 although that byte is unchanged, so the runs add up to the whole of
    // dynamic memory.
    EXPECT_EQ(pairs_of(read_file(game_file())),
              (Bytes{255, story_image[255], 255, story_image[511], 87, story_image[599]}));
}

TEST_F(SaveGames, OneChangedByteInThreeHundred) {
    start(5);
    // Smaller than the globals of a story that loads: the encoder takes the first 300 bytes
    // as if they were all of dynamic memory.
    header.dynamic_size = 300;
    // Only the copy in memory changes, not the file that the encoder compares it with. The pairs
    // then run: 10 skipped and byte 10 given, 255 skipped and byte 266 given, 32 skipped and byte
    // 299 given, which is 11 + 256 + 33 = 300 bytes.
    story_image[10] ^= 0x5A;
    save(game_file());
    EXPECT_EQ(pairs_of(read_file(game_file())),
              (Bytes{10, story_image[10], 255, story_image[266], 32, story_image[299]}));
}

TEST_F(SaveGames, RestoreGivesBackPcStackFramesAndMemory) {
    start(5);
    lay_two_frames();
    for (uint32_t a = 0x400; a < 0x480; ++a) story_image[a] = zbyte(a * 7);
    // The last byte of dynamic memory, where an encoder or decoder that stopped one byte short
    // would show.
    story_image[StoryBuilder::dynamic_end - 1] = 0xEE;
    // Taken before the save stores its 1 in g0, as is the memory in the file, because the result
    // is stored only after the file is written.
    Bytes memory = dynamic_memory();
    Bytes stack(reinterpret_cast<zbyte*>(machine.stack() + 1000), reinterpret_cast<zbyte*>(machine.stack() + stack_size));
    ASSERT_EQ(save(game_file()), 1);

    // Everything that the file should bring back is spoiled first, so that no value can match
    // merely because it was left over. Addresses below 0x100 are spared, which keeps the header in
    // use valid.
    machine.sp = 1020;
    machine.fp = stack_size;
    std::fill(machine.stack(), machine.stack() + stack_size, zword(0x5555));
    for (uint32_t a = 0x100; a < StoryBuilder::dynamic_end; ++a) story_image[a] = 0x99;

    // 2 rather than 1 lets a story tell a return through restore from the save itself, since both
    // continue at the same store byte.
    EXPECT_EQ(restore(game_file()), 2);
    EXPECT_EQ(machine.pc, result_byte + 1);
    EXPECT_EQ(machine.sp, 1000u);
    EXPECT_EQ(machine.fp, 1004u);
    EXPECT_EQ(Bytes(reinterpret_cast<zbyte*>(machine.stack() + 1000), reinterpret_cast<zbyte*>(machine.stack() + stack_size)),
              stack);
    memory[StoryBuilder::globals] = 0;  // g0 now holds restore's result, 2
    memory[StoryBuilder::globals + 1] = 2;
    EXPECT_EQ(dynamic_memory(), memory);
    EXPECT_EQ(fake.dialog_modes, (std::vector<int>{file_mode_save, file_mode_restore}));
}

TEST_F(SaveGames, SaveRightAfterRestartRestoresTheStart) {
    StoryBuilder story(5);
    // save -> g0; je g0 2 ?(to the quit); storew 0x400 0 0x4242; push 7; restore -> g0; quit
    story.code(opext(0, {}) + Code{g0} + op2(1, var(g0), small(2)) + Code{0xC0 | 16} +
               opv(1, {large(0x400), small(0), large(0x4242)}) + opv(8, {small(7)}) + opext(1, {}) +
               Code{g0} + quit);
    start_story(story.save(dir));
    std::string path = game_file();
    fake.file_answers = {path, path};
    ASSERT_EQ(continue_story(), RunEnd::quit);
    EXPECT_EQ(global(g0), 2);
    // The storew and the push came after the save, so both must be undone: the word is 0 again and
    // the stack is empty.
    EXPECT_EQ(get_word(0x400), 0);
    EXPECT_EQ(machine.sp, uint32_t(stack_size));
    EXPECT_EQ(machine.fp, uint32_t(stack_size));
}

TEST_F(SaveGames, ResultsByVersion) {
    struct Case {
        int version;
        bool restore_first;
        bool cancel;
        int expected;  // stored value, or 1/0 for a branch taken or not in versions 1-3
    };
    const Case cases[] = {
        {3, false, false, 1}, {3, false, true, 0}, {3, true, false, 1}, {3, true, true, 0},
        {4, false, false, 1}, {4, true, false, 2}, {5, false, false, 1}, {5, false, true, 0},
        {5, true, false, 2},  {5, true, true, 0},  {8, true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << (c.restore_first ? " restore" : " save")
                                        << (c.cancel ? " cancelled" : ""));
        start(c.version);
        // A value that neither opcode stores, so a g0 left untouched can be told from a result of
        // 0, 1 or 2.
        put_word_raw(StoryBuilder::globals, 0xFFFF);
        if (c.restore_first) {
            // In version 3 the helper returns the untouched 0xFFFF, because success there is a
            // branch.
            ASSERT_EQ(save(game_file()), c.version <= 3 ? 0xFFFF : 1);
        }
        // A missing path stands for a dialog that the player cancelled. It counts as a failure: 0
        // is stored, or the branch isn't taken.
        fake.file_answers.push_back(c.cancel ? std::nullopt : std::optional<std::string>(game_file()));
        // The save made first has put 1 in g0 from version 4 on, so the marker is set again before
        // the call under test.
        put_word_raw(StoryBuilder::globals, 0xFFFF);
        run_opcode(c.restore_first ? op_restore : op_save);
        if (c.version <= 3)
            EXPECT_EQ(machine.pc, c.expected ? branch_target : result_byte + 1);
        else
            EXPECT_EQ(global(g0), c.expected);
        free_story();
    }
}

TEST_F(SaveGames, RestoreInVersion3RemovesTheUpperWindow) {
    start(3);
    save(game_file());
    ASSERT_EQ(machine.pc, branch_target) << "version 3 branches on success";
    // The split comes after the save, and restore has to remove it by itself: the file's layout
    // has no place for window sizes.
    split_screen(3);
    ASSERT_EQ(windows[1].y_size, 3);
    restore(game_file());
    EXPECT_EQ(machine.pc, branch_target);
    EXPECT_EQ(windows[1].y_size, 0);
}

// A game saved from another build of the story (the same release, another checksum) or
// from another release is not restored.
TEST_F(SaveGames, AnotherReleaseOrChecksumIsRefused) {
    start(5);
    ASSERT_EQ(save(game_file()), 1);
    const Bytes valid = read_file(game_file());
    // Shows that the untouched file is accepted, so each refusal below comes from the one flipped
    // bit.
    ASSERT_EQ(restore(game_file()), 2);
    for (size_t changed : {0, 1, 2, 3}) {
        SCOPED_TRACE(changed < 2 ? "release" : "checksum");
        Bytes file = valid;
        file[changed] ^= 0x01;
        write_file(game_file(), file);
        // A mark that the file doesn't hold. If it survives, memory wasn't written before the
        // check failed.
        story_image[0x400] = 0x77;
        fake.output.clear();
        EXPECT_EQ(restore(game_file()), 0);
        EXPECT_EQ(story_image[0x400], 0x77);
        EXPECT_NE(fake.output.find("Invalid save file"), std::string::npos);
    }
}

TEST_F(SaveGames, DamagedFilesAreRefusedWithTheGameIntact) {
    // Each damage edits a copy of the same valid file. With sp at 1000, the inner frame's four
    // words start at byte 19: call type and argument count, link, then the low 9 bits and the high
    // part of the return address. The outer frame, at index 1016, starts at byte 43 in the same
    // order.
    struct Damage {
        const char* what;
        void (*apply)(Bytes& file);
    };
    const Damage damages[] = {
        {"empty", [](Bytes& f) { f.clear(); }},
        {"cut in the header", [](Bytes& f) { f.resize(6); }},
        {"cut in the stack", [](Bytes& f) { f.resize(11 + 3); }},
        {"cut in a pair", [](Bytes& f) { f.pop_back(); }},
        {"last pair missing", [](Bytes& f) { f.resize(f.size() - 2); }},
        {"runs past dynamic memory", [](Bytes& f) { f.insert(f.end() - 2, {255, 0}); }},
        {"bytes after the last pair", [](Bytes& f) { f.insert(f.end(), {0, 0}); }},
        {"pc past the image", [](Bytes& f) { f[4] = 0x01; }},
        {"sp past the stack", [](Bytes& f) { f[7] = 0x04, f[8] = 0x01; }},
        {"fp past the stack", [](Bytes& f) { f[9] = 0x04, f[10] = 0x01; }},
        {"pc in the header", [](Bytes& f) { f[4] = 0, f[5] = 0, f[6] = 63; }},
        {"fp below sp", [](Bytes& f) { f[9] = 0x03, f[10] = 0xE7; }},
        {"fp's frame cut by the top of the stack", [](Bytes& f) { f[9] = 0x03, f[10] = 0xFE; }},
        {"fp's frame cut by the top of the stack, the file by its end", [](Bytes& f) {
             // 0x03FE is 1022, which leaves two words below the top where a frame needs four. The
             // 24 stack words end at byte 59, and cutting the file there also removes the memory
             // pairs, so a check that reads the frame's missing words has no bytes behind them.
             f[9] = 0x03, f[10] = 0xFE;
             f.erase(f.begin() + 11 + 2 * 24, f.end());
         }},
        {"fp on no frame", [](Bytes& f) { f[10] = 0xEE; }},
        {"eight arguments", [](Bytes& f) { f[20] = 8; }},
        {"the interpreter's own call", [](Bytes& f) { f[19] = call_direct; }},
        {"call type 3", [](Bytes& f) { f[19] = 3; }},
        {"link into its own frame", [](Bytes& f) { f[21] = 0x03, f[22] = 0xEE; }},
        {"link past the stack", [](Bytes& f) { f[21] = 0x04, f[22] = 0x00; }},
        {"return address's low part over 9 bits", [](Bytes& f) { f[23] = 0x02; }},
        {"return address in the header", [](Bytes& f) { f[23] = 0, f[24] = 63, f[25] = 0, f[26] = 0; }},
        {"return address past the story", [](Bytes& f) { f[25] = 0x01; }},
        {"outer frame's return address past the story", [](Bytes& f) { f[49] = 0x01; }},
        {"outer frame's link below the top", [](Bytes& f) { f[45] = 0x03, f[46] = 0xFB; }},
    };
    start(5);
    lay_two_frames();
    ASSERT_EQ(save(game_file()), 1);
    const Bytes valid = read_file(game_file());
    ASSERT_EQ(restore(game_file()), 2) << "the undamaged file";
    // Named damages and plain cuts share one list, so both go through the same checks of the state
    // that must survive.
    std::vector<std::pair<std::string, Bytes>> damaged;
    for (const Damage& damage : damages) {
        Bytes file = valid;
        damage.apply(file);
        damaged.emplace_back(damage.what, file);
    }
    // Every shorter length is tried, from the empty file to one byte missing. Even a cut between
    // two pairs must be refused, since the remaining pairs no longer reach the end of dynamic
    // memory.
    for (size_t length = 0; length < valid.size(); ++length)
        damaged.emplace_back("cut after " + std::to_string(length) + " bytes", Bytes(valid.begin(), valid.begin() + length));
    for (const auto& [what, file] : damaged) {
        SCOPED_TRACE(what);
        write_file(game_file(), file);
        // State that differs from the saved one: word 1000 was saved as 1000 * 37 = 0x9088, so
        // finding 0x1111 afterwards shows that the stack wasn't loaded, even in part.
        machine.sp = 1000;
        machine.fp = 1004;
        machine.stack()[1000] = 0x1111;
        story_image[0x400] = 0x42;
        Bytes memory = dynamic_memory();
        fake.output.clear();
        EXPECT_EQ(restore(game_file()), 0);
        // A refused restore carries on after its own store byte, and that stored 0 is the only
        // change to memory allowed here.
        EXPECT_EQ(machine.pc, result_byte + 1);
        EXPECT_EQ(machine.sp, 1000u);
        EXPECT_EQ(machine.fp, 1004u);
        EXPECT_EQ(machine.stack()[1000], 0x1111);
        memory[StoryBuilder::globals] = 0;  // the stored result
        memory[StoryBuilder::globals + 1] = 0;
        EXPECT_EQ(dynamic_memory(), memory);
        EXPECT_NE(fake.output.find("Invalid save file"), std::string::npos);
        EXPECT_TRUE(fake.fatal_messages.empty());
    }
}

TEST_F(SaveGames, AFileThatCannotBeReadIsNamedWithTheReason) {
    start(5);
    // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
    // here, so a restore that simply opened it would hang the test.
    mkfifo(dir.file("fifo").c_str(), 0600);
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {dir.file("no such file"), "No such file or directory"},
        {dir.file("no folder/game.sav"), "No such file or directory"},
        {dir.path, "Is a directory"},
        {dir.file("fifo"), "Not a regular file"},  // with no writer: refused, not waited for
        {"/dev/zero", "Not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fake.output.clear();
        EXPECT_EQ(restore(c.path), 0);
        EXPECT_EQ(without_blanks(fake.output), without_blanks("Cannot restore from " + c.path + ": " + c.reason));
        fake.output.clear();
        fake.file_answers.push_back(c.path);
        // Two operands, a table address and a length, select the auxiliary form, which must report
        // the same reason as a whole game does.
        run_opcode(op_restore, {0x400, 16});
        EXPECT_EQ(global(g0), 0) << "an auxiliary table";
        EXPECT_EQ(without_blanks(fake.output), without_blanks("Cannot restore from " + c.path + ": " + c.reason));
    }
    EXPECT_TRUE(fake.fatal_messages.empty());
}

// A write that fails on the way (here a file size limit, as a full disk would) leaves the
// earlier file as it was and no temporary file beside it.
TEST_F(SaveGames, AFailedSaveLeavesTheEarlierFileIntact) {
    start(5);
    ASSERT_EQ(save(game_file()), 1);
    const Bytes earlier = read_file(game_file());
    ASSERT_GT(earlier.size(), 8u);
    // Makes the next save differ from the earlier one, so the comparisons below can tell whether
    // the file was replaced.
    story_image[0x400] = 0x31;

    struct rlimit unlimited;
    getrlimit(RLIMIT_FSIZE, &unlimited);
    struct rlimit small = unlimited;
    // Eight bytes are fewer than the 11-byte header, so no save can be completed. Only the soft
    // limit is lowered, because a process without privileges can't raise its hard limit again.
    small.rlim_cur = 8;
    // By default SIGXFSZ ends the process. When it is ignored, the write fails with EFBIG instead,
    // whose text is the "File too large" expected below.
    auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    fake.output.clear();
    zword result = save(game_file());
    // Lifted before any expectation runs, since the limit applies to the whole process, including
    // test output that goes to a file.
    setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, previous_handler);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(without_blanks(fake.output), without_blanks("Cannot save to " + game_file() + ": File too large"));
    EXPECT_EQ(read_file(game_file()), earlier);
    EXPECT_EQ(files_in(dir.path), (Names{"game.sav", "story.z5"})) << "no temporary file is left";

    // The story file cannot be read back: nothing is written.
    FILE* story = story_file;
    // A stream opened only for writing makes reads from the story file fail, and the encoder needs
    // those bytes to find what has changed. Opening it also creates the file "unreadable", which
    // is why that name appears in the last listing.
    story_file = std::fopen(dir.file("unreadable").c_str(), "wb");
    fake.output.clear();
    EXPECT_EQ(save(game_file()), 0);
    std::fclose(story_file);
    // The real stream goes back before the expectations, so the save below can read the story
    // again.
    story_file = story;
    EXPECT_EQ(fake.output, "Error writing save file");
    EXPECT_EQ(read_file(game_file()), earlier);

    // A save that succeeds replaces the earlier file.
    EXPECT_EQ(save(game_file()), 1);
    EXPECT_NE(read_file(game_file()), earlier);
    EXPECT_EQ(files_in(dir.path), (Names{"game.sav", "story.z5", "unreadable"}));
}

// A name that holds something other than a regular file is refused, and it is left alone.
TEST_F(SaveGames, ASaveNeverReplacesWhatIsNotARegularFile) {
    namespace fs = std::filesystem;
    start(5);
    fs::create_directories(dir.file("folder/inside"));
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socket_path = dir.file("socket");
    // Strictly less, because strcpy also writes the terminating zero into sun_path.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_path.c_str());
    // Binding is what creates the socket's entry in the folder; no connection is needed for the
    // test.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A device node where one may be made (as root); the null device's numbers.
    bool device = mknod(dir.file("device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    fs::create_symlink(dir.file("fifo"), dir.file("link to fifo"));
    struct Case {
        const char* name;
        const char* reason;
        fs::file_type type;
    };
    std::vector<Case> cases = {
        {"folder", "Is a directory", fs::file_type::directory},
        {"fifo", "Not a regular file", fs::file_type::fifo},
        {"socket", "Not a regular file", fs::file_type::socket},
        {"link to fifo", "Not a regular file", fs::file_type::fifo},
    };
    if (device) cases.push_back({"device", "Not a regular file", fs::file_type::character});
    // Listed after all the special entries are made, so an added temporary file or a removed entry
    // shows as a difference.
    const Names before = files_in(dir.path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Saving a whole game and saving a table must refuse alike, with the same text.
        for (bool table : {false, true}) {
            fake.output.clear();
            fake.file_answers.push_back(dir.file(c.name));
            run_opcode(op_save, table ? std::initializer_list<zword>{0x400, 16} : std::initializer_list<zword>{});
            EXPECT_EQ(global(g0), 0);
            EXPECT_EQ(without_blanks(fake.output), without_blanks("Cannot save to " + dir.file(c.name) + ": " + c.reason));
            // The check by type follows links, so the entry for the link expects the type of the
            // pipe it points to.
            EXPECT_EQ(fs::status(dir.file(c.name)).type(), c.type);
        }
    }
    EXPECT_TRUE(fs::is_directory(dir.file("folder/inside")));
    EXPECT_EQ(files_in(dir.path), before) << "no temporary file is left";
    close(listener);
}

TEST_F(SaveGames, ASaveOverAnotherKeepsItsPermissionBits) {
    namespace fs = std::filesystem;
    start(5);
    // 0664 is the telling case: a newly created file commonly loses its group write bit to the
    // umask, so the bits have to be taken over from the file being replaced.
    for (fs::perms perms : {fs::perms(0600), fs::perms(0640), fs::perms(0664)}) {
        SCOPED_TRACE(int(perms));
        write_file(game_file(), Bytes{1});
        fs::permissions(game_file(), perms);
        ASSERT_EQ(save(game_file()), 1);
        EXPECT_EQ(fs::status(game_file()).permissions(), perms);
        EXPECT_EQ(restore(game_file()), 2);
    }
}

// The temporary file's name is short, so that any name the folder allows can be saved to.
TEST_F(SaveGames, TheLongestNameAFolderAllows) {
    start(5);
    // Common Linux file systems allow 255 bytes in a name. At that length, a temporary name made
    // by adding a suffix to the target's own name would no longer fit.
    for (size_t length : {200, 249, 250, 255}) {
        SCOPED_TRACE(length);
        std::string path = dir.file(std::string(length - 4, 'n') + ".sav");
        ASSERT_EQ(save(path), 1) << fake.output;
        EXPECT_EQ(restore(path), 2);
        std::remove(path.c_str());
    }
}

// A save inside a routine that the interpreter calls itself, here a timed input's routine,
// cannot be restored: it is refused when it is made, and nothing is written.
TEST_F(SaveGames, ASaveInATimedRoutineIsRefusedWhenItIsMade) {
    for (const char* name : {"timed.sav", "timed.qzl"}) {
        SCOPED_TRACE(name);
        StoryBuilder story(5);
        // save -> g1; rtrue
        zword routine = story.routine(0x2000, 0, opext(0, {}) + Code{g1} + op0(0));
        // read_char 1 3 routine -> g0; save -> g2; je g2 2 ?(to the quit); restore -> g3; quit
        story.code(opv(22, {small(1), small(3), large(routine)}) + Code{g0} + opext(0, {}) + Code{g2} +
                   op2(1, var(g2), small(2)) + Code{0xC0 | 6} + opext(1, {}) + Code{g3} + quit);
        start_story(story.save(dir));
        fake.output.clear();
        // The fake host reports a timeout instead of a key, which makes the interpreter call the
        // routine. Its rtrue then ends the input, and the story goes on to the second save.
        fake.press(key_timeout);
        std::string after = dir.file(std::string("after-") + name);
        // The first answer belongs to the save in the routine, the other two to the later save and
        // restore. The separate name keeps the later save from creating the file whose absence is
        // checked.
        fake.file_answers = {dir.file(name), after, after};
        ASSERT_EQ(continue_story(), RunEnd::quit);
        EXPECT_EQ(global(g1), 0) << "the save in the routine";
        EXPECT_EQ(fake.output, "Cannot save inside an interrupt routine");
        EXPECT_FALSE(std::filesystem::exists(dir.file(name)));
        EXPECT_EQ(global(g2), 2) << "the save after it, restored";
        free_story();
    }
}

TEST_F(SaveGames, ASaveWritesThroughNoPlantedLinkAndKeepsALinkAtItsName) {
    namespace fs = std::filesystem;
    start(5);
    // A link planted where a temporary file of the save might go.
    write_file(dir.file("victim"), Bytes{1, 2, 3});
    // Opening this name for writing would follow the link and overwrite the victim. The save must
    // leave both the link and the file behind it as they are.
    fs::create_symlink(dir.file("victim"), game_file() + ".tmp");
    ASSERT_EQ(save(game_file()), 1);
    EXPECT_EQ(read_file(dir.file("victim")), (Bytes{1, 2, 3}));
    EXPECT_TRUE(fs::is_symlink(game_file() + ".tmp"));
    EXPECT_FALSE(fs::is_symlink(game_file()));

    // A target that is a link: the file it points to is replaced, the link stays.
    fs::create_directories(dir.file("real"));
    write_file(dir.file("real/kept.sav"), Bytes{9});
    // A relative target is resolved from the folder that holds the link, not from the current
    // directory, and the save has to find the file in the same way.
    fs::create_symlink("real/kept.sav", dir.file("link.sav"));
    ASSERT_EQ(save(dir.file("link.sav")), 1);
    EXPECT_TRUE(fs::is_symlink(dir.file("link.sav")));
    // The two files can be compared byte by byte because g0 already holds 1 from the first save in
    // this test, and each later save stores the same 1 again.
    ASSERT_EQ(save(game_file()), 1) << "the same game, to a plain file";
    EXPECT_EQ(read_file(dir.file("real/kept.sav")), read_file(game_file()));
    EXPECT_EQ(files_in(dir.file("real")), Names{"kept.sav"}) << "no temporary file is left";
    EXPECT_EQ(restore(dir.file("link.sav")), 2);
}

TEST_F(SaveGames, AuxiliaryNames) {
    struct Case {
        const char* name;  // nullptr: no name operand
        std::string offered;
    };
    const Case cases[] = {
        {"DATA", "DATA.AUX"},
        {"DATA.BIN", "DATA.BIN"},
        {nullptr, ""},  // the story's own auxiliary name
        {"../elsewhere/DATA", "DATA.AUX"},
        {"C:\\up\\DATA.BIN", "DATA.BIN"},
    };
    start(5);
    const std::string story_aux = aux_name;
    EXPECT_EQ(story_aux, dir.file("story.aux"));
    constexpr zword name_at = 0x500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "no name");
        std::string expected = c.name ? c.offered : story_aux;
        std::string name = c.name ? c.name : "";
        // The name is passed in the story's memory as a length byte followed by the characters,
        // with no terminator.
        story_image[name_at] = zbyte(name.size());
        std::copy(name.begin(), name.end(), story_image + name_at + 1);
        // Cancelling ends the call after the dialog, so only the offered name is tested and no
        // file is written. The cases show that folders are dropped with either kind of slash, and
        // that .AUX is added only to a name without an extension.
        fake.file_answers.push_back(std::nullopt);
        if (c.name)
            run_opcode(op_save, {0x400, 4, name_at});
        else
            run_opcode(op_save, {0x400, 4});
        EXPECT_EQ(fake.offered_names.back(), expected);
        EXPECT_EQ(fake.dialog_modes.back(), file_mode_save_aux);
        EXPECT_EQ(global(g0), 0) << "cancelled";
        // The next case starts from the story's own name, whatever this one left in aux_name; the
        // case without a name operand depends on that.
        aux_name = story_aux;
    }
}

TEST_F(SaveGames, AuxiliaryTablesRoundTripAndStopAtTheImageEnd) {
    start(5);
    for (int i = 0; i < 16; ++i) story_image[0x400 + i] = zbyte(0xA0 + i);
    fake.file_answers.push_back(dir.file("table.bin"));
    run_opcode(op_save, {0x400, 16});
    EXPECT_EQ(global(g0), 1);
    // A table is saved as its bare bytes, with no header and no compression.
    EXPECT_EQ(read_file(dir.file("table.bin")), Bytes(story_image + 0x400, story_image + 0x410));
    EXPECT_EQ(aux_name, dir.file("story.aux")) << "the default name, not the chosen path";

    fake.file_answers.push_back(dir.file("table.bin"));
    // 100 bytes are asked for but the file holds 16, and the result is the number read, not the
    // number asked for.
    run_opcode(op_restore, {0x600, 100});
    EXPECT_EQ(global(g0), 16) << "the number of bytes read";
    EXPECT_EQ(Bytes(story_image + 0x600, story_image + 0x610), Bytes(story_image + 0x400, story_image + 0x410));
    EXPECT_EQ(fake.dialog_modes.back(), file_mode_load_aux);

    // Only 4 bytes of the image lie from here on, so the length 100 is cut to 4, and the result is
    // still 1.
    zword near_end = zword(story_size - 4);
    fake.file_answers.push_back(dir.file("end.bin"));
    run_opcode(op_save, {near_end, 100});
    EXPECT_EQ(global(g0), 1);
    EXPECT_EQ(read_file(dir.file("end.bin")).size(), 4u);

    // Longer than the room left and filled with a value other than zero, so a read past the image
    // would change the zero byte checked just after it.
    write_file(dir.file("long.bin"), Bytes(50, 0x7E));
    fake.file_answers.push_back(dir.file("long.bin"));
    run_opcode(op_restore, {near_end, 50});
    EXPECT_EQ(global(g0), 4);
    EXPECT_EQ(story_image[story_size], 0) << "nothing is read past the image";

    fake.file_answers.push_back(dir.file("empty.bin"));
    run_opcode(op_save, {0x400, 0});
    EXPECT_EQ(global(g0), 0) << "a table of no bytes is not saved";
}

TEST_F(SaveGames, ARealStoryRestoresTheSavedRoom) {
    std::string story = std::string(TELLMOOR_SHARED) + "/corpus/games/catalog-infocom/minizork-r34-s871124.z3";
    if (!std::filesystem::exists(story)) GTEST_SKIP() << "the shared corpus is absent: " << story;
    start_story(story);
    // One answer for the save and one for the restore, in the order in which the commands reach
    // them.
    fake.file_answers = {game_file(), game_file()};
    for (const char* command : {"north", "save", "east", "open window", "restore", "east"}) fake.type_line(command);
    // The story asking for more after the last line means that all six commands were played and
    // nothing ended the game.
    ASSERT_EQ(continue_story(), RunEnd::input_exhausted);
    size_t opened = fake.output.find("you open the window");
    ASSERT_NE(opened, std::string::npos) << fake.output;
    // Searching from the opened window on skips the "Ok." of the save, so the one found belongs to
    // the restore. The last "east" then has to show the window as it was before it was opened.
    size_t after_restore = fake.output.find("Ok.", opened);
    ASSERT_NE(after_restore, std::string::npos) << fake.output;
    std::string restored = fake.output.substr(after_restore);
    EXPECT_NE(restored.find("Behind House"), std::string::npos) << restored;
    EXPECT_NE(restored.find("slightly ajar"), std::string::npos) << "the window opened after the save is shut again";
}

// A real game saved in play, then restored with each of its bytes flipped in turn. A damaged
// header or stack is refused or restores a game that plays on. A damaged byte of memory can
// only be taken as the story's own: what the story then does with it is its own, and a fatal
// end that its code reaches there is counted, not failed.
TEST_F(SaveGames, EveryFlippedByteOfARealSaveIsRefusedOrPlaysOn) {
    const std::string corpus = std::string(TELLMOOR_SHARED) + "/corpus";
    const std::string story = corpus + "/games/jericho/zork1.z5";
    const std::string walkthrough = corpus + "/walkthroughs/zork1.txt";
    if (!std::filesystem::exists(story) || !std::filesystem::exists(walkthrough))
        GTEST_SKIP() << "the shared corpus is absent: " << story;
    std::ifstream commands(walkthrough);
    start_story(story);
    std::string command;
    // The count is tested before getline, so exactly 22 lines are taken if the walkthrough has
    // them. They bring the game to a point with some play behind it before it is saved.
    for (int i = 0; i < 22 && std::getline(commands, command); ++i) fake.type_line(command);
    fake.type_line("save");
    fake.file_answers = {game_file()};
    ASSERT_EQ(continue_story(), RunEnd::input_exhausted);
    const Bytes valid = read_file(game_file());
    ASSERT_GT(valid.size(), 11u);
    // Two bytes for each live stack word after the 11 header bytes, with sp read from the file
    // itself. An sp of 1000, for example, would put the first pair at 11 + 2 * 24 = 59.
    const size_t memory_pairs_start = 11 + 2 * (stack_size - word_at_of(valid, 7));
    ASSERT_LT(memory_pairs_start, valid.size());

    // How the game ends and what it shows from the restore on.
    auto play_restored = [&](const Bytes& file) {
        write_file(game_file(), file);
        start_story(story);
        fake.file_answers = {game_file()};
        for (const char* line : {"restore", "look", "inventory", "west", "east", "down"}) fake.type_line(line);
        RunEnd end = continue_story();
        return std::make_pair(end, fake.output);
    };
    // The undamaged file sets the text that the others are compared with, and also proves that the
    // command list runs to its end.
    const auto [intact_end, intact] = play_restored(valid);
    ASSERT_EQ(intact_end, RunEnd::input_exhausted) << last_fatal();
    ASSERT_NE(intact.find("Ok."), std::string::npos) << intact;

    int refused = 0, same = 0, different = 0, ended_by_the_story = 0;
    for (size_t i = 0; i < valid.size(); ++i) {
        SCOPED_TRACE("byte " + std::to_string(i) + " flipped");
        Bytes file = valid;
        // Flipping all eight bits changes every possible value. A run length r becomes 255 - r,
        // which can't equal r, so the pairs no longer add up to the size of dynamic memory: a run
        // of 10 becomes 245 and covers 235 bytes too many.
        file[i] ^= 0xFF;
        const auto [end, shown] = play_restored(file);
        // Tested first, since a fatal end matters whatever was shown before it. It is accepted
        // only from the first memory pair on; in the header or stack it fails the test.
        if (end == RunEnd::fatal) {
            EXPECT_GE(i, memory_pairs_start) << "a damaged header or stack ended the game: " << last_fatal();
            ++ended_by_the_story;
        } else if (shown.find("Invalid save file") != std::string::npos) {
            ++refused;
        } else if (shown == intact) {
            // A changed byte of memory need not show in these few commands, so the same text is a
            // valid outcome.
            ++same;
        } else {
            ++different;
        }
    }
    // The counts are only reported, because how they divide depends on the story. The rule
    // enforced in the loop is that no damaged header or stack byte leads to a fatal end.
    std::printf("%zu bytes flipped in turn (memory from byte %zu): %d refused, %d restored the same, "
                "%d restored otherwise, %d restored memory on which the story's own code ended it\n",
                valid.size(), memory_pairs_start, refused, same, different, ended_by_the_story);
}

}  // namespace
