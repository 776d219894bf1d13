// Tests of story loading, the header cache and write-back, quirks, stores, undo, restart and
// verify.
#include "core/story.h"

#include <filesystem>
#include <fstream>

#include "core/interpreter.h"
#include "tests/core/machine_test.h"

namespace {

using Loading = MachineTest;

// Opening for both input and output keeps the bytes already in the file; output alone would empty
// it. The values replace bytes in place from the offset, so the length and checksum that save
// wrote stay as they were unless the patch covers them.
void patch_file(const std::string& path, long offset, std::initializer_list<int> values) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(offset);
    for (int v : values) file.put(char(v));
}

// Shortens the file but leaves the header's length word alone, so the two disagree afterwards.
void truncate_file(const std::string& path, size_t size) {
    std::filesystem::resize_file(path, size);
}


// The word at 26 counts units of 2 bytes in version 3, 4 in version 5 and 8 in version 8. The
// three sizes are picked so that each gives the same word: 32768 / 2 = 65536 / 4 = 131072 / 8 =
// 0x4000.
TEST_F(Loading, TheLengthWordIsScaledByVersion) {
    struct Case {
        int version;
        int32_t size;
    };
    for (Case c : {Case{3, 32768}, Case{5, 65536}, Case{8, 131072}}) {
        StoryBuilder story(c.version, uint32_t(c.size));
        story.code(quit);
        std::string path = story.save(dir);
        ASSERT_EQ(try_start_story(path), RunEnd::quit);
        EXPECT_EQ(story_size, c.size);
        EXPECT_EQ(get_word(26), 0x4000);
    }
}

// The word is cleared after saving because save fills it in. With zero there, the size has to come
// from the file itself, here 0x1234 bytes.
TEST_F(Loading, ALengthWordOfZeroLoadsTheWholeFile) {
    StoryBuilder story(3, 0x1234);
    story.code(quit);
    std::string path = story.save(dir);
    patch_file(path, 26, {0, 0});
    ASSERT_EQ(try_start_story(path), RunEnd::quit);
    EXPECT_EQ(story_size, 0x1234);
}

// The first byte past the stated length must read as 0 and not as the appended 'x', so the tail
// never reaches memory.
TEST_F(Loading, FilesLongerThanTheHeaderSaysAreCut) {
    StoryBuilder story(5, 0x2000);
    story.code(quit);
    std::string path = story.save(dir);
    std::ofstream(path, std::ios::app | std::ios::binary) << std::string(100, 'x');
    ASSERT_EQ(try_start_story(path), RunEnd::quit);
    EXPECT_EQ(story_size, 0x2000);
    EXPECT_EQ(get_byte(0x2000), 0);
}

// One damaged file: make writes it into the folder and returns its path, and message is the exact
// text of the fatal error expected. The lambdas below capture nothing, so they convert to a plain
// function pointer.
struct RefusedCase {
    const char* what;
    std::string (*make)(const TempDir&);
    const char* message;
};

// Takes the builder by value, so the quit added here does not show up in the caller's copy.
std::string saved(StoryBuilder story, const TempDir& dir) {
    story.code(quit);
    return story.save(dir);
}

TEST_F(Loading, DamagedFilesAreRefusedWithTheirMessage) {
    const RefusedCase cases[] = {
        {"missing", [](const TempDir& d) { return d.file("absent.z5"); }, "Cannot open story file"},
        {"empty", [](const TempDir& d) { std::ofstream(d.file("empty.z5")); return d.file("empty.z5"); },
         "Story file read error"},
        {"shorter than its header says",
         [](const TempDir& d) {
             // The builder's default size is 0x4000 and the header says so, but only 0x3000 bytes
             // are left to read.
             std::string path = saved(StoryBuilder(5), d);
             truncate_file(path, 0x3000);
             return path;
         },
         "Story file read error"},
        {"shorter than a header",
         [](const TempDir& d) {
             std::string path = saved(StoryBuilder(5), d);
             // The length word 10 is scaled by 4 in version 5, which is less than the 64 bytes of
             // a header.
             patch_file(path, 26, {0, 10});  // 40 bytes
             return path;
         },
         "Story file read error"},
        {"dynamic memory beyond the story",
         [](const TempDir& d) {
             std::string path = saved(StoryBuilder(5), d);
             // The word at 14 is where dynamic memory ends; 0x5000 lies past the story's 0x4000
             // bytes.
             patch_file(path, 14, {0x50, 0});
             return path;
         },
         "Story file read error"},
        {"version 0",
         [](const TempDir& d) {
             std::string path = saved(StoryBuilder(5), d);
             // Versions 0 and 9 are the nearest values on either side of the valid range 1 to 8.
             patch_file(path, 0, {0});
             return path;
         },
         "Unknown Z-code version"},
        {"version 9",
         [](const TempDir& d) {
             std::string path = saved(StoryBuilder(5), d);
             patch_file(path, 0, {9});
             return path;
         },
         "Unknown Z-code version"},
        {"byte-swapped version 3",
         [](const TempDir& d) {
             std::string path = saved(StoryBuilder(3), d);
             // Bit 0 of the flags byte at 1 means byte-swapped only in version 3;
             // Version5WithFlagBitZeroLoads checks that the same bit does no harm in version 5.
             patch_file(path, 1, {1});
             return path;
         },
         "Byte swapped story file"},
    };
    for (const RefusedCase& c : cases) {
        std::string path = c.make(dir);
        EXPECT_EQ(try_start_story(path), RunEnd::fatal) << c.what;
        EXPECT_EQ(last_fatal(), c.message) << c.what;
        // A refused load must leave no story image behind.
        EXPECT_EQ(story_image, nullptr) << c.what;
    }
}

// Header tables must lie inside the story (objects and globals inside dynamic memory, which
// ends at 0x800 in these stories of 0x4000 bytes), to their last byte; one past it is refused.
TEST_F(Loading, HeaderTablesPastTheirLimitAreRefusedByName) {
    // place edits the header or a table in the builder before saving, so length and checksum are
    // set over the edited bytes.
    struct Case {
        const char* what;
        int version;
        void (*place)(StoryBuilder& story);
        const char* message;  // nullptr: the story loads
    };
    constexpr const char* objects = "Object table outside dynamic memory";
    constexpr const char* globals = "Global variables outside dynamic memory";
    constexpr const char* dictionary = "Dictionary past the end of the story file";
    constexpr const char* abbreviations = "Abbreviation table past the end of the story file";
    constexpr const char* alphabet = "Alphabet table past the end of the story file";
    constexpr const char* extension = "Header extension past the end of the story file";
    constexpr const char* terminators = "Terminating characters past the end of the story file";
    // Three separators, entries of 9 bytes, and the given count of them.
    static auto place_dictionary = [](StoryBuilder& story, int at, int count) {
        // The word at 8 points to the dictionary. Its head takes 7 bytes: the separator count,
        // three separators, the entry length at +4 and the entry count at +5. With 100 entries of
        // 9 bytes the table is 7 + 900 = 907 bytes long. A negative count marks an unsorted
        // dictionary and its size is taken without the sign: -1000 needs 9007 bytes, too many
        // after 0x3000.
        story.word(8, at);
        story.byte(uint32_t(at), 3);
        story.byte(uint32_t(at) + 4, 9);
        story.word(uint32_t(at) + 5, count);
    };
    // Smallest sizes behind the numbers: objects need 63 default words and one 14-byte entry, 126
    // + 14 = 140, or in version 3 31 words and 9 bytes, 62 + 9 = 71. Globals are 240 words, 480
    // bytes. Abbreviations are 96 words, 192 bytes, but 32 words in version 2. An alphabet table
    // is 3 rows of 26. An extension of 127 words plus its count word fills the 256 bytes from
    // 0x3F00. Terminators run to a zero byte, so a lone zero at 0x3FFF is a complete list.
    const Case cases[] = {
        {"objects ending at dynamic memory's end", 5, [](StoryBuilder& s) { s.word(10, 0x800 - 140); }, nullptr},
        {"objects one past it", 5, [](StoryBuilder& s) { s.word(10, 0x800 - 139); }, objects},
        {"objects of version 3 ending there", 3, [](StoryBuilder& s) { s.word(10, 0x800 - 71); }, nullptr},
        {"objects of version 3 one past it", 3, [](StoryBuilder& s) { s.word(10, 0x800 - 70); }, objects},
        {"objects at 0xFFF0", 5, [](StoryBuilder& s) { s.word(10, 0xFFF0); }, objects},
        {"globals ending at dynamic memory's end", 5, [](StoryBuilder& s) { s.word(12, 0x800 - 480); }, nullptr},
        {"globals one past it", 5, [](StoryBuilder& s) { s.word(12, 0x800 - 479); }, globals},
        {"dictionary ending at the story's end", 5, [](StoryBuilder& s) { place_dictionary(s, 0x4000 - 907, 100); },
         nullptr},
        {"dictionary one past it", 5, [](StoryBuilder& s) { place_dictionary(s, 0x4000 - 906, 100); }, dictionary},
        {"unsorted dictionary too long", 5, [](StoryBuilder& s) { place_dictionary(s, 0x3000, -1000); }, dictionary},
        {"abbreviations ending at the story's end", 3, [](StoryBuilder& s) { s.word(24, 0x4000 - 192); }, nullptr},
        {"abbreviations one past it", 3, [](StoryBuilder& s) { s.word(24, 0x4000 - 191); }, abbreviations},
        {"abbreviations of version 2, one bank", 2, [](StoryBuilder& s) { s.word(24, 0x4000 - 64); }, nullptr},
        {"abbreviations of version 2 one past it", 2, [](StoryBuilder& s) { s.word(24, 0x4000 - 63); }, abbreviations},
        {"abbreviations of version 1, which has none", 1, [](StoryBuilder& s) { s.word(24, 0xFFF0); }, nullptr},
        {"alphabet ending at the story's end", 5, [](StoryBuilder& s) { s.word(52, 0x4000 - 78); }, nullptr},
        {"alphabet one past it", 5, [](StoryBuilder& s) { s.word(52, 0x4000 - 77); }, alphabet},
        {"extension ending at the story's end", 5, [](StoryBuilder& s) { s.word(54, 0x3F00), s.word(0x3F00, 127); },
         nullptr},
        {"extension one word past it", 5, [](StoryBuilder& s) { s.word(54, 0x3F00), s.word(0x3F00, 128); }, extension},
        {"terminators ending in the story's last byte", 5, [](StoryBuilder& s) { s.word(46, 0x3FFF); }, nullptr},
        {"terminators without their end", 5, [](StoryBuilder& s) { s.word(46, 0x3FFF), s.byte(0x3FFF, 129); },
         terminators},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoryBuilder story(c.version);
        c.place(story);
        // Without this, a message left by an earlier case could pass for this one's, since several
        // cases expect the same text.
        fake.fatal_messages.clear();
        if (c.message) {
            EXPECT_EQ(try_start_story(saved(story, dir)), RunEnd::fatal);
            EXPECT_EQ(last_fatal(), c.message);
            EXPECT_EQ(story_image, nullptr);
        } else {
            EXPECT_EQ(try_start_story(saved(story, dir)), RunEnd::quit) << last_fatal();
        }
    }
}

TEST_F(Loading, Version5WithFlagBitZeroLoads) {
    StoryBuilder story(5);
    story.byte(1, 1);
    EXPECT_EQ(try_start_story(saved(story, dir)), RunEnd::quit);
}

// The release is the word at 2 and the serial the six characters from 18. Releases 47 and 60 each
// appear with a second serial one higher that gets no quirk, so a match on the release alone would
// fail.
TEST_F(Loading, QuirksAreChosenByReleaseAndSerial) {
    struct Case {
        int release;
        const char* serial;
        StoryQuirk quirk;
    };
    const Case cases[] = {
        {47, "870915", quirk_beyond_zork}, {47, "870916", quirk_none}, {57, "871221", quirk_beyond_zork},
        {21, "871214", quirk_sherlock},    {26, "880127", quirk_sherlock}, {60, "880610", quirk_beyond_zork},
        {60, "880611", quirk_none},
    };
    for (const Case& c : cases) {
        StoryBuilder story(5);
        story.word(2, c.release);
        for (int i = 0; i < 6; ++i) story.byte(18 + i, c.serial[i]);
        ASSERT_EQ(try_start_story(saved(story, dir)), RunEnd::quit);
        EXPECT_EQ(story_quirk, c.quirk) << c.release << "/" << c.serial;
    }
}

TEST_F(Loading, WriteBackDependsOnTheVersion) {
    for (int version : {3, 4, 5, 6}) {
        StoryBuilder story(version);
        // 0xEE marks bytes the loader has not touched; it differs from each value expected below.
        for (int i = 30; i <= 45; ++i) story.byte(i, 0xEE);
        // The compiler's own bytes (Inform writes its version at 60 to 63) stay in every version.
        for (int i = 56; i <= 63; ++i) story.byte(i, 0xEE);
        ASSERT_EQ(try_start_story(saved(story, dir)), RunEnd::quit);
        for (int i = 56; i <= 63; ++i) EXPECT_EQ(get_byte(zword(i)), 0xEE) << "version " << version << " byte " << i;
        for (int i = 30; i <= 45; ++i) {
            // Bytes 30 to 33 may be written from version 4, and 34 to 39 and 44 to 45 from version
            // 5. Bytes 40 to 43 must stay in all four versions, and in version 3 the whole range
            // must. The flag only excuses a byte from the check; the values written are checked
            // below.
            bool written = (version >= 4 && i <= 33) || (version >= 5 && (i <= 39 || i >= 44));
            if (!written) {
                EXPECT_EQ(get_byte(zword(i)), 0xEE) << "version " << version << " byte " << i;
            }
        }
        if (version == 4) {
            EXPECT_EQ(get_byte(30), 6);
        }
        // The screen is the default 25 rows by 80 columns. A character is 1 unit wide and high, so
        // the sizes in units at 34 (width) and 36 (height) equal those in characters.
        if (version == 5) {
            EXPECT_EQ(get_byte(31), 69);
            EXPECT_EQ(get_byte(32), 25);
            EXPECT_EQ(get_byte(33), 80);
            EXPECT_EQ(get_word(34), 80);
            EXPECT_EQ(get_word(36), 25);
            EXPECT_EQ(get_byte(38), 1);
            EXPECT_EQ(get_byte(39), 1);
            EXPECT_EQ(get_byte(44), 0);
        }
        // The standard revision, 0 and 2, is expected in each version tried, even version 3.
        EXPECT_EQ(get_byte(50), 0);
        EXPECT_EQ(get_byte(51), 2);
    }
}

// The story has only 0x1100 bytes, yet a story can form any 16-bit address. Reads there must give
// 0, including a word at 0xFFFF, whose second byte would lie beyond the 16-bit range.
TEST_F(Loading, SixteenBitAddressesStayInsideASmallImage) {
    StoryBuilder story(3, 0x1100);
    ASSERT_EQ(try_start_story(saved(story, dir)), RunEnd::quit);
    EXPECT_EQ(get_word(0xFFFF), 0);
    EXPECT_EQ(get_byte(0xFFFF), 0);
}

TEST_F(Loading, FixedPitchBitSurvivesRestart) {
    StoryBuilder story(5);
    story.byte(0x400, 1);
    // Two storeb instructions: the first sets bit 1, fixed pitch, in the low byte of flags 2 at
    // 17, the second changes an ordinary byte from 1 to 9. Restart must undo only the second.
    story.code(opv(2, {small(0), small(17), small(2)}) + opv(2, {large(0x400), small(0), small(9)}) + quit);
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(header.flags2 & 2, 2);
    EXPECT_EQ(get_byte(0x400), 9);
    restart_story();
    EXPECT_EQ(get_byte(0x400), 1) << "restart reads dynamic memory again";
    EXPECT_EQ(get_byte(17) & 2, 2) << "the cached flags 2 are written back";
    EXPECT_EQ(machine.pc, StoryBuilder::code_start);
}

TEST_F(Loading, TheFirstRestartDoesNotReadTheFile) {
    StoryBuilder story(5);
    story.code(quit);
    start_story(story.save(dir));
    // Poked into memory only, so the file still holds 0 there. The 3 survives the first restart,
    // and the second one reads the file and brings back the 0.
    story_image[0x400] = 3;
    first_restart = true;
    restart_story();
    EXPECT_EQ(get_byte(0x400), 3);
    restart_story();
    EXPECT_EQ(get_byte(0x400), 0);
}

TEST_F(Loading, Version6RestartCallsTheMainRoutine) {
    StoryBuilder story(6);
    // The branch byte 0xC5 means branch when true with a one-byte offset of 5, which skips 5 - 2 =
    // 3 bytes, exactly the store that follows. So g0 becomes 1 only when the check is false.
    story.code(opv(31, {small(1)}) + Code{0xC5} + op2(13, small(g0), small(1)) + quit);  // check_arg_count 1
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 1) << "the main routine has no arguments";
    // A frame takes four stack words, as lay_frame describes, so the main routine's frame is the
    // first thing on the stack.
    EXPECT_EQ(machine.fp, uint32_t(stack_size - 4));
}

TEST_F(Loading, VerifySumsTheFileOnDisk) {
    StoryBuilder story(5);
    // storeb into dynamic memory does not matter to verify
    story.code(opv(2, {large(0x400), small(0), small(9)}) + op0(13) + Code{0xC5} + op2(13, small(g0), small(1)) + quit);
    std::string path = story.save(dir);
    start_story(path);
    ASSERT_EQ(continue_story(), RunEnd::quit);
    EXPECT_EQ(global(g0), 0) << "an intact file branches";

    // The checksum in the header is not updated, so the sum no longer agrees with it. The story is
    // started again to load a fresh g0 as well.
    patch_file(path, 0x3000, {1});
    start_story(path);
    ASSERT_EQ(continue_story(), RunEnd::quit);
    EXPECT_EQ(global(g0), 1) << "a changed byte fails the check";
}

using Undo = MachineTest;

// Brings a story with nothing but a quit to its first instruction, so that the tests can change
// memory, stack and registers by hand and call the undo functions directly.
void start_plain(MachineTest&, TempDir& dir) {
    StoryBuilder story(5);
    story.code(quit);
    start_story(story.save(dir));
}

// Five states are kept, so the sixth save pushes out state 1. Restores then give 6, 5, 4, 3, 2,
// and the next returns 0 for nothing left. Memory and pc carry the same number, which shows that
// both come from the same snapshot.
TEST_F(Undo, SixSavesTakeBackTheLastFive) {
    start_plain(*this, dir);
    for (int i = 1; i <= 6; ++i) {
        story_image[0x400] = zbyte(i);
        machine.pc = 0x1000 + i;
        ASSERT_EQ(save_undo(), 1);
    }
    for (int expected = 6; expected >= 2; --expected) {
        ASSERT_EQ(restore_undo(), 2);
        EXPECT_EQ(get_byte(0x400), expected);
        EXPECT_EQ(machine.pc, 0x1000u + expected);
    }
    EXPECT_EQ(restore_undo(), 0);
}

TEST_F(Undo, TheRingIsUsedAsAStack) {
    start_plain(*this, dir);
    for (int state : {1, 2, 3}) {
        story_image[0x400] = zbyte(state);
        save_undo();
        // Restoring state 1 uses it up before 2 and 3 are saved. The restores at the end must then
        // find 3 and 2, the newest first, although the position in the ring has moved back once.
        if (state == 1) {
            story_image[0x400] = 9;
            restore_undo();
            EXPECT_EQ(get_byte(0x400), 1);
        }
    }
    restore_undo();
    EXPECT_EQ(get_byte(0x400), 3);
    restore_undo();
    EXPECT_EQ(get_byte(0x400), 2);
}

TEST_F(Undo, RestoreUndoStoresTwoThroughTheSaveUndoInstruction) {
    StoryBuilder story(5);
    // First pass: save_undo stores 1, g2 becomes 1, je fails and restore_undo runs. That goes back
    // to the save with g2 at 0 again and stores 2 in g0, so g2 is raised to 1 once more and je now
    // holds. Its offset 9 skips 7 bytes: the 4 of restore_undo and the 3 of the store to g3. The
    // last restore_undo replaces the 5 in g1 with 0.
    story.code(op2(13, small(g1), small(5)) +
               opext(9, {}) + Code{g0} +                   // save_undo -> g0
               op1(5, small(g2)) +                         // inc g2
               op2(1, var(g0), small(2)) + Code{0xC0 | 9} + // je g0 2 ?(skip the next two)
               opext(10, {}) + Code{g1} +                  // restore_undo -> g1
               op2(13, small(g3), small(99)) +
               opext(10, {}) + Code{g1} + quit);           // nothing left: stores 0
    ASSERT_EQ(run(story), RunEnd::quit);
    EXPECT_EQ(global(g0), 2);
    EXPECT_EQ(global(g2), 1) << "memory went back to before the increment";
    EXPECT_EQ(global(g3), 0);
    EXPECT_EQ(global(g1), 0);
}

TEST_F(Undo, SnapshotsKeepTheStackAndRegisters) {
    start_plain(*this, dir);
    push_value(11);
    push_value(22);
    uint32_t sp = machine.sp;
    save_undo();
    // After this pop, 33 lands in the slot that held 22. Putting back only the stack pointer would
    // therefore give 33, so the test needs the stack's contents to be saved too.
    pop_value();
    push_value(33);
    push_value(44);
    restore_undo();
    EXPECT_EQ(machine.sp, sp);
    EXPECT_EQ(pop_value(), 22);
    EXPECT_EQ(pop_value(), 11);
}

}  // namespace
