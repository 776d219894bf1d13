// autosave_test.cpp: leaving a story at the terminal and coming back to it, under tmux: the
// same screen, the line half typed, the game going on; the ways out that keep the position,
// a new game, damaged and foreign positions set aside, and two stories kept apart; and a timed
// read, left and resumed with its clock going on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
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
        fs::copy_file(std::string(TELLMOOR_FIXTURES) + "/fixtures/timed/clock.z5", folder.path / "clock.z5");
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
        Leave(leave);
    }
    // The ticks that the clock fixture shows on its top row, -1 where it shows none.
    int Clock() {
        std::string row = tmux->Row(0);
        return row.starts_with("Clock: ") ? std::atoi(row.c_str() + 7) : -1;
    }
    // Waits for the clock's next tick, and a moment for the routine's own text after it.
    ::testing::AssertionResult NextTick() {
        int now = Clock();
        for (int i = 0; i < 100 && Clock() <= now; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (Clock() <= now) return ::testing::AssertionFailure() << "the clock stands at " << now << ":\n" << tmux->Screen();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return ::testing::AssertionSuccess();
    }
    // The screen without its last row, where the menu bar shows the notice of a resumed story.
    std::string StoryScreen() {
        std::string screen = tmux->Screen();
        screen.pop_back();
        return screen.substr(0, screen.rfind('\n'));
    }
    // By the keys, or by the signal ("SIGTERM").
    void Leave(const std::string& leave = "C-q") {
        if (leave.starts_with("SIG"))
            tmux->Signal(leave.substr(3));
        else
            tmux->Keys(leave);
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
    // The file kept at an empty line: the identity (15 bytes), the read (10) and its line (2),
    // the prompt ">" as drawn (4 + 1), the current window (1), the screen's size (2) and the
    // windows (256), the random generator (8), then the saved game's length.
    constexpr size_t windows_at = 15 + 10 + 2 + 5 + 1 + 2, random_at = windows_at + 256, game_at = random_at + 8;
    const Case cases[] = {
        {"cut short", [](std::string& bytes) { bytes.resize(bytes.size() / 2); }},
        {"another build", [](std::string& bytes) { bytes[4] = char(bytes[4] + 1); }},
        {"a length past the end", [](std::string& bytes) { bytes[game_at] = char(0x7F); }},
        {"a window off the screen", [](std::string& bytes) { bytes[windows_at + 1] = char(0x7F); }},
        {"a random generator it never reaches", [](std::string& bytes) { bytes[random_at + 4] = char(0x10); }},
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

// The story's prompt is kept with the position: a hot key's messages end with it again, before
// the half-typed command, at the first read after a resume too.
TEST_F(AutosaveTest, AHotKeyAtTheResumedReadShowsThePromptAgain) {
    PlayThreeMovesAndLeave("lantern.z5", "C-q");
    Start("lantern.z5");
    ASSERT_TRUE(Shows("Resumed"));
    tmux->Keys("M-h");
    EXPECT_TRUE(Shows("Continue input...\n>loo\n"));
    EXPECT_TRUE(tmux->WaitForPrompt(">loo")) << tmux->Screen();
    tmux->Type("k");
    tmux->Keys("Enter");
    EXPECT_TRUE(Shows("Moves: 4"));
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

// Left at a timed read after its routine has run since the line was begun: the same screen
// comes back, the line in it once, and the routine goes on at each expiry.
TEST_F(AutosaveTest, ATimedReadComesBackWithItsLineOnceAndItsTimerGoingOn) {
    const std::string wrapped = std::string(60, 'a') + " " + std::string(34, 'b');
    struct Case {
        const char* name;
        const char* command;  // before the read that is left
        std::string typed;
        std::string line;  // the whole line once Enter ends it
        const char* leave;
    };
    const Case cases[] = {
        {"the clock only", "", "ab", "ab", "C-q"},
        {"a signal to end", "", "ab", "ab", "SIGTERM"},
        {"a hang-up", "", "ab", "ab", "SIGHUP"},
        {"the routine's own lines", "loud", "ab", "ab", "C-q"},
        {"a preloaded line", "preload", "", "open door", "C-q"},
        {"a line wider than the screen", "", wrapped, wrapped, "C-q"},
        {"the routine's own lines and a line wider than the screen", "loud", wrapped, wrapped, "C-q"},
    };
    // The line ends just before the cursor, on its last row.
    auto line_before_cursor = [&](const std::string& line) {
        std::string tail = line.substr(line.size() - std::min<size_t>(line.size(), 10));
        return tmux->Row(tmux->CursorRow()).ends_with(tail);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove_all(folder.path / "state", ignored);
        Start("clock.z5");
        if (*c.command) {
            ASSERT_TRUE(Command(c.command));
        }
        ASSERT_TRUE(tmux->WaitForPrompt(*c.command == 'p' ? ">open door" : ">"));
        tmux->Type(c.typed);
        ASSERT_TRUE(NextTick());
        int ticks = Clock();
        EXPECT_TRUE(line_before_cursor(c.line)) << tmux->Screen();
        std::string screen = StoryScreen();
        Leave(c.leave);
        Start("clock.z5");
        ASSERT_TRUE(Shows("Resumed"));
        EXPECT_EQ(StoryScreen(), screen);
        ASSERT_TRUE(NextTick());
        EXPECT_EQ(Clock(), ticks + 1);
        EXPECT_TRUE(line_before_cursor(c.line)) << tmux->Screen();
        tmux->Type("c");
        tmux->Keys("Enter");
        EXPECT_TRUE(Shows(c.line.substr(c.line.size() - std::min<size_t>(c.line.size(), 24)) + "c."));
        Leave();
    }
}

// A timed routine that computes, or reads a key of its own, when the player leaves: the
// position is the last wait's, before the routine began, with the line typed in it.
TEST_F(AutosaveTest, LeftWhileTheTimedRoutineRunsItComesBackAtTheLastWait) {
    struct Case {
        const char* command;
        const char* routine_shows;  // in the lower window, once it has begun
    };
    for (const Case& c : {Case{"slow", ""}, Case{"ask", "Answer a key."}}) {
        SCOPED_TRACE(c.command);
        std::error_code ignored;
        fs::remove_all(folder.path / "state", ignored);
        Start("clock.z5");
        ASSERT_TRUE(Command(c.command));
        ASSERT_TRUE(tmux->WaitForPrompt());
        tmux->Type("ab");
        ASSERT_TRUE(NextTick());
        ASSERT_TRUE(Shows(c.routine_shows));
        int ticks = Clock();
        Leave();
        Start("clock.z5");
        ASSERT_TRUE(Shows("Resumed"));
        EXPECT_EQ(Clock(), ticks - 1) << tmux->Screen();
        if (*c.routine_shows) {
            EXPECT_EQ(tmux->Screen().find(c.routine_shows), std::string::npos) << tmux->Screen();
        }
        EXPECT_TRUE(tmux->WaitForPrompt(">ab"));
        ASSERT_TRUE(NextTick());
        EXPECT_EQ(Clock(), ticks);
        Leave();
    }
}

TEST_F(AutosaveTest, ATimedKeyComesBackWithItsTimer) {
    Start("clock.z5");
    ASSERT_TRUE(Command("key"));
    ASSERT_TRUE(Shows("Press a key."));
    ASSERT_TRUE(NextTick());
    Leave();
    Start("clock.z5");
    ASSERT_TRUE(Shows("Resumed"));
    EXPECT_TRUE(Shows("Press a key."));
    ASSERT_TRUE(NextTick());
    int ticks = Clock();
    tmux->Type("x");
    EXPECT_TRUE(Shows("Key 120 at tick " + std::to_string(ticks) + "."));
    Leave();
}

// A real story's timed line, whose routine prints every third second, and its preloaded
// line: each comes back once, and the timed one goes on printing.
TEST_F(AutosaveTest, EtudesTimedAndPreloadedLinesComeBackOnce) {
    fs::path story = fs::path(TELLMOOR_SHARED) / "corpus/tests/etude/etude.z5";
    if (!fs::exists(story)) GTEST_SKIP() << "no corpus at " << TELLMOOR_SHARED;
    const std::string tick = "[Every three seconds....]";
    auto ticks_shown = [&] {
        std::string screen = tmux->Screen();
        int count = 0;
        for (size_t at = screen.find(tick); at != std::string::npos; at = screen.find(tick, at + 1)) ++count;
        return count;
    };
    auto next_tick = [&] {
        int shown = ticks_shown();
        for (int i = 0; i < 100 && ticks_shown() <= shown; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return ticks_shown() > shown;
    };
    struct Case {
        const char* test;     // the menu's number
        const char* line;     // the line that is left, as the prompt's row shows it
        const char* typed;    // after resuming
        const char* replied;
        bool timed;
    };
    for (const Case& c : {Case{"11", "TimedString> hello", " world", "You just typed \"hello world\".", true},
                          Case{"12", "Preload> Given", "X", "You just typed \"givenx\".", false}}) {
        SCOPED_TRACE(c.test);
        std::error_code ignored;
        fs::remove_all(folder.path / "state", ignored);
        Start(story.string());
        ASSERT_TRUE(Shows("[MORE]"));
        tmux->Keys("Space");
        ASSERT_TRUE(Shows("14: Printing before quitting\n\n>"));  // the menu's prompt, "> "
        tmux->Type(c.test);
        tmux->Keys("Enter");
        if (c.timed) {
            ASSERT_TRUE(Shows("any other key to begin the test."));
            tmux->Type("x");
            ASSERT_TRUE(Shows("Beginning test..."));
            tmux->Type("hello");
            ASSERT_TRUE(next_tick()) << tmux->Screen();
        }
        ASSERT_TRUE(tmux->WaitForPrompt(c.line));
        std::string screen = StoryScreen();
        Leave();
        Start(story.string());
        ASSERT_TRUE(Shows("Resumed"));
        EXPECT_EQ(StoryScreen(), screen);
        if (c.timed) {
            EXPECT_TRUE(next_tick()) << tmux->Screen();
        }
        EXPECT_TRUE(tmux->WaitForPrompt(c.line));
        tmux->Type(c.typed);
        tmux->Keys("Enter");
        EXPECT_TRUE(Shows(c.replied));
        Leave();
    }
}

}  // namespace
