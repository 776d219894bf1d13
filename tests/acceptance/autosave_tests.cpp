// autosave_tests.cpp: positions kept in batch: only with --resume, the end of the input
// keeping them, a run without it leaving them alone, and a position that cannot be written, which the game plays on without.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/acceptance/batch_run.h"

namespace fs = std::filesystem;

namespace {

const fs::path lantern = fs::path(TELLMOOR_STORIES) / "lantern.z5";

// The positions under a folder of the test's own while it lives.
struct StateHome {
    ScratchDir dir;
    fs::path path = dir.path / "state";
    StateHome() { setenv("XDG_STATE_HOME", path.c_str(), 1); }
    ~StateHome() { unsetenv("XDG_STATE_HOME"); }
    StateHome(const StateHome&) = delete;
    StateHome& operator=(const StateHome&) = delete;
};

TEST(BatchPositions, AreKeptOnlyWithResumeAndTheNextRunGoesOnFromThere) {
    StateHome state;
    BatchRun plain = play_batch(lantern, "take note\n");
    EXPECT_EQ(plain.exit_status, 0) << plain.err;
    EXPECT_FALSE(fs::exists(state.path / "tellmoor"));

    BatchRun first = play_batch(lantern, "take note\nnorth\n", {"--resume"});
    EXPECT_EQ(first.exit_status, 0) << first.err;
    // A run without --resume that plays the story to its end leaves the position alone.
    BatchRun ended = play_batch(lantern, "quit\n");
    EXPECT_TRUE(shows(ended.out, "You have scored 0")) << ended.out;
    BatchRun second = play_batch(lantern, "look\n", {"--resume"});
    EXPECT_EQ(second.exit_status, 0) << second.err;
    // The screen as it was, and then the reply in the garden.
    EXPECT_TRUE(shows(second.out, ">look Garden An overgrown garden")) << second.out;

    BatchRun anew = play_batch(lantern, "look\n", {"--no-resume"});
    EXPECT_TRUE(shows(anew.out, ">look Kitchen A low kitchen")) << anew.out;
}

TEST(BatchPositions, ThatCannotBeWrittenAreToldOnceAndTheGameGoesOn) {
    StateHome state;
    std::ofstream(state.path) << "a file where the folder would be";
    BatchRun run = play_batch(lantern, read_file(fs::path(TELLMOOR_STORIES) / "lantern.walkthrough"), {"--resume"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_TRUE(shows(run.out, "You have scored 50 out of a possible 50")) << last_lines(run.out);
    size_t first = run.err.find("Cannot keep the position in " + state.path.string() + "/tellmoor: ");
    EXPECT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Cannot keep the position", first + 1), std::string::npos) << run.err;
}

}  // namespace
