// autosave_test.cpp: leaving a story at the terminal and coming back to it, under tmux: the
// same screen, the line half typed, the game going on; the ways out that keep the position,
// a new game, damaged and foreign positions set aside, and two stories kept apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/terminal/tmux.h"
#include "tests/ui/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr int status_row = 0;

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AutosaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* story : {"lantern.z5", "lantern.z3"})
            fs::copy_file(std::string(TELLMOOR_STORIES) + "/" + story, folder.path / story);
    }

    // Tellmoor with the arguments in the test's folder, its positions under state/.
    Tmux& Start(const std::string& arguments, int columns = 80, int rows = 25) {
        tmux.reset();
        std::string dir = shell_quoted(folder.path.string());
        std::string command = "cd " + dir + " && env TERM=xterm-256color LANG=C.UTF-8 HOME=" + dir +
                              " XDG_CONFIG_HOME=" + dir + "/config XDG_STATE_HOME=" + dir + "/state " +
                              TELLMOOR_EXECUTABLE + " " + arguments + "; echo \"[exit $?]\"; sleep 600";
        tmux = std::make_unique<Tmux>(columns, rows, command);
        return *tmux;
    }
    ::testing::AssertionResult Shows(const std::string& text) {
        if (tmux->WaitFor(text)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the screen does not show \"" << text << "\":\n" << tmux->Screen();
    }
    ::testing::AssertionResult Command(const std::string& command) {
        if (!tmux->WaitForPrompt()) return ::testing::AssertionFailure() << "no prompt:\n" << tmux->Screen();
        tmux->Type(command);
        tmux->Keys("Enter");
        return ::testing::AssertionSuccess();
    }
    // Three moves, "loo" typed after the prompt, and the program left with the keys or signal.
    void PlayThreeMovesAndLeave(const std::string& story, const std::string& leave) {
        Start(story);
        for (const char* command : {"take note", "read note", "north"}) ASSERT_TRUE(Command(command));
        ASSERT_TRUE(Shows("Moves: 3"));
        ASSERT_TRUE(tmux->WaitForPrompt());
        tmux->Type("loo");
        ASSERT_TRUE(Shows(">loo"));
        if (leave.starts_with("SIG"))
            tmux->Signal(leave.substr(3));
        else
            tmux->Keys(leave);
        ASSERT_TRUE(Shows("[exit "));
    }
    void Leave() {
        tmux->Keys("C-q");
        ASSERT_TRUE(Shows("[exit "));
    }
    std::vector<fs::path> Positions() {
        std::vector<fs::path> found;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder.path / "state/tellmoor", ignored))
            found.push_back(entry.path());
        return found;
    }

    TempFolder folder;
    std::unique_ptr<Tmux> tmux;
};

TEST_F(AutosaveTest, EachWayOutKeepsTheScreenAndTheHalfTypedLine) {
    for (const char* leave : {"C-q", "SIGTERM", "SIGHUP"}) {
        SCOPED_TRACE(leave);
        std::error_code ignored;
        fs::remove_all(folder.path / "state", ignored);
        PlayThreeMovesAndLeave("lantern.z5", leave);
        ASSERT_EQ(Positions().size(), 1u);
        Start("lantern.z5");
        ASSERT_TRUE(Shows("Resumed"));
        EXPECT_NE(tmux->Row(status_row).find("Moves: 3"), std::string::npos) << tmux->Screen();
        EXPECT_TRUE(Shows("and a cracked flowerpot stands\nbeside it."));
        EXPECT_TRUE(Shows("\n>loo\n"));
        tmux->Type("k");
        tmux->Keys("Enter");
        EXPECT_TRUE(Shows("Moves: 4"));
        EXPECT_TRUE(Shows("An overgrown garden"));
        Leave();
    }
}

// The terminal is smaller now: the lower window's text is wrapped again at the bottom, and the
// line goes on where it stood.
TEST_F(AutosaveTest, AScreenOfAnotherSizeIsFittedToTheTerminal) {
    PlayThreeMovesAndLeave("lantern.z5", "C-q");
    Start("lantern.z5", 60, 18);
    ASSERT_TRUE(Shows("\n>loo\n"));
    // The paragraph wrapped again at the narrower width, not cut.
    EXPECT_TRUE(Shows("\nAn overgrown garden. Nettles crowd a stone bench,\nand a cracked flowerpot stands beside it. The\n"
                      "kitchen door is to the south.\n\n>loo\n"));
    EXPECT_EQ(tmux->CursorRow(), 16);
    EXPECT_EQ(tmux->CursorColumn(), 4);
    tmux->Type("k");
    tmux->Keys("Enter");
    EXPECT_TRUE(Shows("Moves: 4"));
    Leave();
}

// The scrollback is kept with the screen: after enough moves that the opening has scrolled
// away, the story comes back at a narrower terminal and Page Up finds the first room's text,
// wrapped at the new width.
TEST_F(AutosaveTest, TheScrollbackComesBackWithThePosition) {
    Start("lantern.z5");
    for (const char* command : {"take note", "read note", "open drawer", "take matches", "east", "take lantern",
                                "light lantern", "look", "inventory"})
        ASSERT_TRUE(Command(command));
    ASSERT_TRUE(Shows("Moves: 9"));
    ASSERT_TRUE(tmux->WaitWithout("A cold morning")) << tmux->Screen();
    Leave();
    Start("lantern.z5", 60, 25);
    ASSERT_TRUE(Shows("\n>inventory\nYou are carrying a brass lantern, a box of matches\nand a note.\n"));
    for (int i = 0; i < 6 && !tmux->WaitFor("A cold morning", 300); ++i) tmux->Keys("PPage");
    EXPECT_TRUE(Shows("A cold morning, and the house is silent."));
    EXPECT_TRUE(Shows("\nKitchen\nA low kitchen under blackened beams. The hearth is\ncold. A trapdoor is set into the flagstones. A door\n"));
    EXPECT_TRUE(Shows("[Scrolled back "));
    tmux->Keys("NPage NPage NPage NPage NPage NPage");
    ASSERT_TRUE(tmux->WaitWithout("[Scrolled back ")) << tmux->Screen();
    ASSERT_TRUE(Command("west"));
    EXPECT_TRUE(Shows("Moves: 10"));
    Leave();
}

TEST_F(AutosaveTest, NewGameStartsAnewAndAStoryThatEndsRemovesItsPosition) {
    PlayThreeMovesAndLeave("lantern.z5", "C-q");
    Start("lantern.z5");
    ASSERT_TRUE(Shows("Resumed"));
    tmux->Keys("M-n");
    ASSERT_TRUE(Shows("Do you wish to restart?"));
    tmux->Keys("y");
    ASSERT_TRUE(Shows("Moves: 0"));
    ASSERT_TRUE(Command("quit"));
    ASSERT_TRUE(Shows("[MORE]"));
    tmux->Keys("Space");
    ASSERT_TRUE(Shows("[exit 0]"));
    EXPECT_TRUE(Positions().empty());
    Start("lantern.z5");
    EXPECT_TRUE(Shows("A cold morning"));
}

TEST_F(AutosaveTest, ADamagedOrForeignPositionIsSetAsideAndTheStoryStartsAnew) {
    struct Case {
        const char* name;
        void (*spoil)(std::string& bytes);
    };
    const Case cases[] = {
        {"cut short", [](std::string& bytes) { bytes.resize(bytes.size() / 2); }},
        {"another build", [](std::string& bytes) { bytes[4] = char(bytes[4] + 1); }},
        {"a length past the end", [](std::string& bytes) { bytes[292] = char(0x7F); }},
        {"a window off the screen", [](std::string& bytes) { bytes[29] = char(0x7F); }},
        {"a random generator it never reaches", [](std::string& bytes) { bytes[288] = char(0x10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove_all(folder.path / "state", ignored);
        PlayThreeMovesAndLeave("lantern.z5", "C-q");
        std::vector<fs::path> kept = Positions();
        ASSERT_EQ(kept.size(), 1u);
        std::string bytes;
        {
            std::ifstream in(kept[0], std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        c.spoil(bytes);
        std::ofstream(kept[0], std::ios::binary | std::ios::trunc) << bytes;
        Start("lantern.z5");
        ASSERT_TRUE(Shows("The kept position could not be used and was set aside."));
        tmux->Keys("Enter");
        EXPECT_TRUE(Shows("A cold morning"));
        EXPECT_TRUE(fs::exists(kept[0].string() + ".set-aside"));
        ASSERT_TRUE(Command("look"));
        EXPECT_TRUE(Shows("Moves: 1"));
        Leave();
    }
}

TEST_F(AutosaveTest, TwoStoriesKeepPositionsOfTheirOwn) {
    PlayThreeMovesAndLeave("lantern.z5", "C-q");
    Start("lantern.z3");
    ASSERT_TRUE(Shows("A cold morning"));
    ASSERT_TRUE(Command("take note"));
    ASSERT_TRUE(Shows("Moves: 1"));
    Leave();
    EXPECT_EQ(Positions().size(), 2u);
    Start("lantern.z5");
    EXPECT_TRUE(Shows("Moves: 3"));
    EXPECT_TRUE(Shows("\n>loo\n"));
    Leave();
    Start("lantern.z3");
    EXPECT_TRUE(Shows("Moves: 1"));
    EXPECT_TRUE(Shows("Taken."));
}

TEST_F(AutosaveTest, NoResumeStartsFromTheBeginningAndKeepsNothing) {
    PlayThreeMovesAndLeave("lantern.z5", "C-q");
    std::vector<fs::path> kept = Positions();
    Start("--no-resume lantern.z5");
    ASSERT_TRUE(Shows("A cold morning"));
    ASSERT_TRUE(Command("look"));
    ASSERT_TRUE(Shows("Moves: 1"));
    Leave();
    Start("lantern.z5");
    EXPECT_TRUE(Shows("Moves: 3"));
}

TEST_F(AutosaveTest, WithTheOptionOffLeavingAsksAndKeepsNothing) {
    fs::create_directories(folder.path / "config/Vorlix");
    std::ofstream(folder.path / "config/Vorlix/Tellmoor.ini") << "[Defaults]\nResume=0\n";
    Start("lantern.z5");
    ASSERT_TRUE(Command("take note"));
    ASSERT_TRUE(Shows("Moves: 1"));
    auto answer = [&](const std::string& button) {
        tmux->Keys("C-q");
        ASSERT_TRUE(Shows("Leave the game? It is not saved."));
        int column, row;
        ASSERT_TRUE(tmux->Find("[ " + button, column, row)) << tmux->Screen();
        tmux->Click(column + 2, row);
    };
    answer("Cancel");
    ASSERT_TRUE(tmux->WaitWithout("Leave the game?")) << tmux->Screen();
    ASSERT_TRUE(Command("look"));  // the game goes on
    ASSERT_TRUE(Shows("Moves: 2"));
    answer("Leave");
    ASSERT_TRUE(Shows("[exit 0]"));
    EXPECT_TRUE(Positions().empty());
    EXPECT_NE(read_file(folder.path / "config/Vorlix/Tellmoor.ini").find("Resume=0"), std::string::npos);
}

}  // namespace
