// autosave_tests.cpp: positions kept in batch: only with --resume, the end of the input
// keeping them, a run without it leaving them alone, a position that cannot be written, which
// the game plays on without, and damaged positions, each set aside.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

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

// Where the parts of a position file begin: the identity, the read and the line that stood in
// it, the lower window's line as drawn, the current window, the screen's size and the windows,
// the random generator, and the saved game, the screen and the line typed, each after its length.
struct PositionLayout {
    size_t lower_line, windows, random, game, screen, line;
};

size_t number_at(const std::string& bytes, size_t at, int size) {
    size_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + size_t(i)));
    return value;
}

PositionLayout layout_of(const std::string& bytes) {
    PositionLayout layout;
    size_t shown = 15 + 10;
    layout.lower_line = shown + 2 + number_at(bytes, shown, 2);
    layout.windows = layout.lower_line + 4 + number_at(bytes, layout.lower_line, 4);
    layout.random = layout.windows + 1 + 2 + 8 * 16 * 2;
    layout.game = layout.random + 8;
    layout.screen = layout.game + 4 + number_at(bytes, layout.game, 4);
    layout.line = layout.screen + 4 + number_at(bytes, layout.screen, 4);
    return layout;
}

void put_line(std::string& bytes, const PositionLayout& at, const std::string& line) {
    bytes.resize(at.line);
    bytes += char(line.size() >> 8);
    bytes += char(line.size());
    bytes += line;
}

// Each part's counts, sizes and fields out of their bounds, one at a time: the file is set
// aside with the notice and the story starts anew, its position kept again from there.
TEST(BatchPositions, ThatAreDamagedAreSetAsideAndTheStoryStartsAnew) {
    StateHome state;
    BatchRun first = play_batch(lantern, "take note\n", {"--resume"});
    ASSERT_EQ(first.exit_status, 0) << first.err;
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(state.path / "tellmoor")) kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    const fs::path path = kept[0];
    const std::string whole = read_file(path);
    const PositionLayout at = layout_of(whole);
    ASSERT_EQ(at.line + 2, whole.size()) << "the line typed is empty";
    const size_t window_0 = at.windows + 3, game_pc = at.game + 4 + 4, game_sp = at.game + 4 + 7;
    struct Case {
        const char* name;
        std::function<void(std::string&)> spoil;
    };
    const Case cases[] = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"cut in the identity", [](std::string& b) { b.resize(10); }},
        {"cut in the windows", [&](std::string& b) { b.resize(at.windows + 100); }},
        {"cut in the saved game", [&](std::string& b) { b.resize(at.game + 20); }},
        {"cut in the screen", [&](std::string& b) { b.resize(at.screen + 20); }},
        {"a byte past the line", [](std::string& b) { b += 'x'; }},
        {"longer than any position", [](std::string& b) { b.append(1 << 20, '\0'); }},
        {"another format", [](std::string& b) { b[4] = char(b[4] + 1); }},
        {"another story's serial", [](std::string& b) { b[7] = char(b[7] ^ 1); }},
        {"a read of a third kind", [](std::string& b) { b[15] = 2; }},
        {"five operands", [](std::string& b) { b[16] = 5; }},
        {"a line longer than a read takes", [&](std::string& b) { put_line(b, at, std::string(200, 'a')); }},
        {"a line that ends itself", [&](std::string& b) { put_line(b, at, "loo\rk"); }},
        {"a line that recalls the history", [&](std::string& b) { put_line(b, at, "\x81"); }},
        {"a drawn line longer than the core keeps", [&](std::string& b) { b[at.lower_line + 2] = 2; }},
        {"a window that does not exist", [&](std::string& b) { b[at.windows] = 8; }},
        {"a screen of no rows", [&](std::string& b) { b[at.windows + 1] = 0; }},
        {"a window off the screen", [&](std::string& b) { b[window_0 + 1] = char(0x7F); }},
        {"margins, which only version 6 sets", [&](std::string& b) { b[window_0 + 2 * 6 + 1] = 5; }},
        {"a random generator it never reaches", [&](std::string& b) { b[at.random + 4] = char(0x10); }},
        {"a saved game longer than the file", [&](std::string& b) { b[at.game] = char(0x7F); }},
        {"a pc past the story", [&](std::string& b) { b.replace(game_pc, 3, "\xFF\xFF\xFF"); }},
        {"a stack pointer past the stack", [&](std::string& b) { b.replace(game_sp, 2, "\xFF\xFF"); }},
        {"a screen whose cells do not fill it", [&](std::string& b) { b[at.screen + 4 + 1] = char(b[at.screen + 4 + 1] + 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path.string() + ".set-aside");
        std::string bytes = whole;
        c.spoil(bytes);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        BatchRun run = play_batch(lantern, "look\n", {"--resume"});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_NE(run.err.find("The kept position could not be used and was set aside."), std::string::npos) << run.err;
        EXPECT_TRUE(shows(run.out, ">look Kitchen A low kitchen")) << run.out;
        EXPECT_EQ(read_file(path.string() + ".set-aside"), bytes);
        EXPECT_TRUE(fs::exists(path)) << "kept again from the new start";
    }
    // The file as it was goes on from the note taken.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole;
    BatchRun resumed = play_batch(lantern, "inventory\n", {"--resume"});
    EXPECT_EQ(resumed.err.find("set aside"), std::string::npos) << resumed.err;
    EXPECT_TRUE(shows(resumed.out, ">take note Taken. >inventory You are carrying a note.")) << resumed.out;
}

}  // namespace
