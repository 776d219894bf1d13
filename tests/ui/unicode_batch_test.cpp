// unicode_batch_test.cpp: characters beyond ASCII through the tellmoor command in batch: the
// story's characters in UTF-8, "?" for what cannot be shown, font 3's pictures, the answers of
// check_unicode and set_font, UTF-8 input, and --ascii's substitutes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/ui/temp_folder.h"

namespace {

struct UnicodeRun {
    const char* name;
    const char* options;
    const char* input;  // each line read prints the ZSCII codes of its characters
    const char* expected;
};

void PrintTo(const UnicodeRun& run, std::ostream* out) { *out << run.name; }

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Plays the story in batch with the arguments and input; the output and errors together.
std::string play(const TempFolder& folder, const std::string& arguments, const std::string& input) {
    std::ofstream(folder.path / "input", std::ios::binary) << input;
    std::string command = std::string(TELLMOOR_EXECUTABLE) + " --batch " + arguments + " < " +
                          (folder.path / "input").string() + " > " + (folder.path / "out").string() + " 2>&1";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return read_file(folder.path / "out");
}

class UnicodeBatch : public ::testing::TestWithParam<UnicodeRun> {
protected:
    TempFolder folder;
};

}  // namespace

TEST_P(UnicodeBatch, ShowsWhatTheStoryPrintsAndReadsWhatIsTyped) {
    std::string arguments = std::string(GetParam().options) + " " TELLMOOR_FIXTURES "/unicode/unicode.z5";
    EXPECT_EQ(play(folder, arguments, GetParam().input), GetParam().expected);
}

// The fixture prints ZSCII 155, 169, 219 (ä á £ by the default table) and 224 (no character);
// print_unicode of é (ZSCII 170), Ж (no ZSCII code) and U+0007 (a control: not shown);
// check_unicode of the same three; set_font 2, 4, 3 and then 1; a box in font 3.
INSTANTIATE_TEST_SUITE_P(
    Table, UnicodeBatch,
    ::testing::Values(
        UnicodeRun{"Utf8", "", "\xC3\xA4\xE2\x82\xAC\xC3\xA9\xFF" "a\n\n",
                   "default: äá£?\n"
                   "unicode: éЖ?\n"
                   "check: 3 1 0\n"
                   "fonts: 0 1 4 3\n"
                   "┌─┐\n"
                   "└─┘\n"
                   // € has no ZSCII code in the story and the byte FF is no UTF-8: both dropped.
                   ">äéa\n"
                   "155 170 97\n"
                   ">\n"},
        UnicodeRun{"AsciiOnly", "--ascii", "\xC3\xA4\n\n",
                   "default: aeaL?\n"
                   "unicode: e??\n"
                   "check: 2 0 0\n"
                   "fonts: 0 1 0 4\n"
                   "/&0\n"
                   ".'1\n"
                   ">ae\n"
                   "155\n"
                   ">\n"}));

// A story's own Unicode table decides a code's character, and so its substitute under --ascii.
TEST(StoryTable, GivesTheCharacterThatIsSubstituted) {
    TempFolder folder;
    const std::string story = TELLMOOR_FIXTURES "/unicode/table.z5";
    EXPECT_EQ(play(folder, story, ""), "table: ©ä€\n");
    EXPECT_EQ(play(folder, "--ascii " + story, ""), "table: ?ae?\n");
}

// Stories of the corpus whose text was lost or changed: each shows its characters whole.
struct CorpusText {
    const char* story;
    const char* input;
    const char* shown;
};

void PrintTo(const CorpusText& c, std::ostream* out) { *out << c.story; }

class UnicodeCorpus : public ::testing::TestWithParam<CorpusText> {
protected:
    TempFolder folder;
};

TEST_P(UnicodeCorpus, ShowsTheStorysCharacters) {
    std::filesystem::path story = std::filesystem::path(TELLMOOR_SHARED) / "corpus" / GetParam().story;
    if (!std::filesystem::exists(story)) GTEST_SKIP() << "the corpus is not here: " << story;
    // --strict: print_unicode and check_unicode are no illegal opcodes.
    std::string out = play(folder, "--strict --seed 1 " + story.string(), GetParam().input);
    EXPECT_NE(out.find(GetParam().shown), std::string::npos) << out;
    EXPECT_EQ(out.find("Illegal opcode"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnicodeCorpus,
    ::testing::Values(CorpusText{"tests/unicode/unicode.z5", "[27]\n", "trademark symbols € © ™"},
                      CorpusText{"tests/unicode/unicode.z5", "[27]\n", "0400 : ЀЁЂЃЄЅІЇЈЉЊЋЌЍЎЏАБВГДЕЖЗИЙКЛМНОП"},
                      CorpusText{"games/zifmia/advent/advent.z8", "no\n", "Welcome to Adventure!!"},
                      CorpusText{"games/zifmia/advent/advent.z8", "no\n", "You are standing at the end of a road"},
                      CorpusText{"games/large/ChildsPlay.z5", "look\ninventory\nnorth\nsouth\n",
                                 "Copyright © 2007-2008 by Stephen Granade"},
                      CorpusText{"games/large/FishBowl.z5", "look\n", "own a…\""}));
