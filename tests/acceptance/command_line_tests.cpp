// command_line_tests.cpp: the tellmoor command's options and its messages about the story file.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "tests/acceptance/batch_run.h"

namespace fs = std::filesystem;

namespace {

// Checks the command line by running the real program through a shell in a fresh scratch folder
// and comparing its exit status and both output streams. Each test puts the story files it needs
// in the folder first, then names them relative to it, so the expected messages hold no temporary
// path. The tests tell status 1, a story that cannot be played, from status 2, a command line that
// is refused.
const fs::path lantern = fs::path(TELLMOOR_STORIES) / "lantern.z5";

// A status of -1 means the shell did not exit normally. Reaching the time limit shows as timeout's
// 124 instead, which no test here expects.
struct CommandRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs tellmoor with the given arguments (shell words) in the folder, with no input.
CommandRun run_tellmoor(const ScratchDir& dir, const std::string& arguments) {
    // The arguments go in unquoted so that the shell splits them into words; one with spaces or
    // special characters must bring its own quotes.
    std::string command = "cd '" + dir.path.string() + "' && HOME=. XDG_CONFIG_HOME=. timeout -k 5 60 " +
                          TELLMOOR_BINARY + " " + arguments + " </dev/null >output 2>errors";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(dir.path / "output"),
            read_file(dir.path / "errors")};
}

void patch(const fs::path& file, long offset, std::initializer_list<int> bytes) {
    // Opening for both reading and writing keeps the existing contents; writing alone would
    // truncate the file. The bytes then replace those at the offset.
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(offset);
    for (int b : bytes) out.put(char(b));
}

TEST(StoryFileMessages, NameTheFileAndTheFault) {
    ScratchDir dir;
    fs::copy_file(lantern, dir.path / "lantern.z5");
    // Stored high byte first, these make the address 0xFFF0, or 65520, which lies beyond the
    // story's dynamic memory.
    patch(dir.path / "lantern.z5", 10, {0xFF, 0xF0});  // the object table's address
    CommandRun run = run_tellmoor(dir, "--batch lantern.z5");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tellmoor: lantern.z5: Object table outside dynamic memory\n");
    EXPECT_EQ(run.out, "");

    // Forty bytes are fewer than the 64 of a Z-machine header, though the first one still gives
    // version 5.
    std::ofstream(dir.path / "short.z5") << std::string(40, '\x05');
    run = run_tellmoor(dir, "--batch short.z5");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tellmoor: short.z5: Story file read error\n");

    run = run_tellmoor(dir, "--batch absent.z5");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tellmoor: absent.z5: cannot open the story file\n");
}

TEST(CommandLine, AnOptionsNumberMayFollowAnEqualsSign) {
    ScratchDir dir;
    fs::copy_file(lantern, dir.path / "lantern.z5");
    CommandRun spaced = run_tellmoor(dir, "--batch --width 30 --seed 5 lantern.z5");
    CommandRun joined = run_tellmoor(dir, "--batch --width=30 --seed=5 lantern.z5");
    EXPECT_EQ(joined.status, 0) << joined.err;
    EXPECT_EQ(joined.out, spaced.out);
    // Without this comparison the test would also pass if both spellings of the width were
    // ignored.
    EXPECT_NE(joined.out, run_tellmoor(dir, "--batch lantern.z5").out) << "the width took effect";

    // In turn: no number, one below the minimum of 20, not a number, and a value for an option
    // that takes none.
    for (const char* bad : {"--width=", "--width=19", "--width=x", "--batch=1"}) {
        CommandRun refused = run_tellmoor(dir, std::string(bad) + " --batch lantern.z5");
        EXPECT_EQ(refused.status, 2) << bad;
        EXPECT_NE(refused.err.find("Try 'tellmoor --help'"), std::string::npos) << bad;
    }
}

TEST(CommandLine, TwoDashesEndTheOptions) {
    ScratchDir dir;
    fs::copy_file(lantern, dir.path / "--odd.z5");
    CommandRun run = run_tellmoor(dir, "--batch -- --odd.z5");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(shows(run.out, "A cold morning")) << run.out;
    // The file is still there, so only the missing "--" can account for the refusal.
    EXPECT_EQ(run_tellmoor(dir, "--batch --odd.z5").status, 2) << "an unknown option without them";
}

TEST(CommandLine, HelpGivesTheRangesOfTheNumbers) {
    ScratchDir dir;
    CommandRun run = run_tellmoor(dir, "--help");
    EXPECT_EQ(run.status, 0);
    // These are matched exactly, without squeezing blanks, so realigning the help text's columns
    // fails the test. The upper limit 4294967295 is 2^32 - 1.
    for (const char* range : {"--width N     batch: screen width in characters, 20 to 255",
                              "--height N    batch: screen height in lines, 5 to 255", "0 to 4294967295",
                              "--width=100"})
        EXPECT_NE(run.out.find(range), std::string::npos) << range;
}

}  // namespace
