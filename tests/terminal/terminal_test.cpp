// terminal_test.cpp: Tellmoor at a real terminal, as a player uses it: keys typed, words and
// buttons clicked, menus, dialogs, a resize and the way out, each run in tmux. A failing
// test shows the screen it saw.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "tests/terminal/rendition.h"
#include "tests/terminal/tmux.h"
#include "tests/ui/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr int bar_row = 24;  // the command bar of an 80 x 25 terminal

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> walkthrough() {
    std::ifstream in(std::string(TELLMOOR_STORIES) + "/lantern.walkthrough");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(std::string(TELLMOOR_STORIES) + "/lantern.z5", folder.path / "lantern.z5");
    }

    // Tellmoor with the arguments, in the test's folder, with settings of its own. When it
    // ends, the shell says how, and whether the terminal's modes are as they were before.
    Tmux& Start(const std::string& arguments, int columns = 80, int rows = 25,
                const std::string& terminal_type = "xterm-256color") {
        std::string dir = shell_quoted(folder.path.string());
        std::string command = "cd " + dir + " && saved=$(stty -g); env TERM=" + terminal_type + " LANG=C.UTF-8 HOME=" + dir +
                              " XDG_CONFIG_HOME=" + dir + "/config " + TELLMOOR_EXECUTABLE + " " + arguments +
                              "; status=$?; if [ \"$saved\" = \"$(stty -g)\" ]; then echo \"[exit $status, terminal restored]\";"
                              " else echo \"[exit $status]\"; fi; sleep 600";
        tmux = std::make_unique<Tmux>(columns, rows, command);
        return *tmux;
    }

    ::testing::AssertionResult Shows(const std::string& text) {
        if (tmux->WaitFor(text)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the screen does not show \"" << text << "\":\n" << tmux->Screen();
    }
    ::testing::AssertionResult Hides(const std::string& text) {
        if (tmux->WaitWithout(text)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the screen still shows \"" << text << "\":\n" << tmux->Screen();
    }
    ::testing::AssertionResult Prompt() {
        if (tmux->WaitForPrompt()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no prompt with the cursor after it:\n" << tmux->Screen();
    }
    // Types a command when the story waits for one.
    ::testing::AssertionResult Command(const std::string& command) {
        ::testing::AssertionResult ready = Prompt();
        if (ready) {
            tmux->Type(command);
            tmux->Keys("Enter");
        }
        return ready;
    }
    // Clicks the first place that shows the text (on the given row, or anywhere).
    ::testing::AssertionResult ClickOn(const std::string& text, int on_row = -1) {
        int column, row;
        bool found = on_row < 0 ? tmux->Find(text, column, row) : tmux->FindOnRow(text, on_row, column);
        if (!found) return ::testing::AssertionFailure() << "nothing to click: \"" << text << "\":\n" << tmux->Screen();
        tmux->Click(column, on_row < 0 ? row : on_row);
        return ::testing::AssertionSuccess();
    }

    TempFolder folder;
    std::unique_ptr<Tmux> tmux;
};

TEST_F(TerminalTest, LanternIsWonByTypedKeysAndTheProgramEndsWithIt) {
    Start("lantern.z5");
    ASSERT_TRUE(Shows("A cold morning"));
    std::string bar = tmux->Row(bar_row);
    for (const char* item : {"File", "Macro", "Look", "Take", "Drop", "Inventory", "Go To", "Open"})
        EXPECT_NE(bar.find(item), std::string::npos) << item << " not in the bar: " << bar;

    // The cursor keys recall the history, and are never typed into the line.
    ASSERT_TRUE(Command("take note"));
    ASSERT_TRUE(Prompt());
    tmux->Keys("Up");
    EXPECT_TRUE(Shows(">take note\n"));
    tmux->Keys("Escape");
    ASSERT_TRUE(Prompt());
    tmux->Keys("Left Right Home End");
    EXPECT_TRUE(Prompt());
    ASSERT_TRUE(Command("drop note"));

    for (const std::string& line : walkthrough()) ASSERT_TRUE(Command(line));
    ASSERT_TRUE(Shows("You have scored 50 out of a possible 50"));
    tmux->Keys("Space");  // the last [MORE]
    EXPECT_TRUE(Shows("[exit 0, terminal restored]"));
}

TEST_F(TerminalTest, ButtonsAndWordsClickedMakeTheCommands) {
    Start("lantern.z5");
    ASSERT_TRUE(Prompt());
    ASSERT_TRUE(ClickOn("Look", bar_row));
    EXPECT_TRUE(Shows(">Look"));
    ASSERT_TRUE(ClickOn("note here"));  // "You can see a note here."
    EXPECT_TRUE(Shows("Someone left you a note"));
    EXPECT_TRUE(Shows("pitch.\""));

    ASSERT_TRUE(Prompt());
    ASSERT_TRUE(ClickOn("Take", bar_row));
    ASSERT_TRUE(Shows(">Take"));
    ASSERT_TRUE(ClickOn("note here"));
    EXPECT_TRUE(Shows("Taken."));

    ASSERT_TRUE(Prompt());
    ASSERT_TRUE(ClickOn("Inventory", bar_row));
    EXPECT_TRUE(Shows("You are carrying a note."));

    // A word with no shortcut pending is typed with a blank; a click on nothing sends the line.
    ASSERT_TRUE(Prompt());
    tmux->Type("drop");
    tmux->Keys("Space");
    ASSERT_TRUE(ClickOn("note."));
    ASSERT_TRUE(Shows(">drop note\n"));
    EXPECT_EQ(tmux->CursorColumn(), 11);  // after the blank
    tmux->Click(70, 20);
    EXPECT_TRUE(Shows("Dropped."));
}

// At 80 columns the compass stands aside, leaving the story all 80; at 90 it stands beside them.
TEST_F(TerminalTest, TheCompassIsTappedAndHiddenFromTheMenu) {
    Start("lantern.z5");
    ASSERT_TRUE(Prompt());
    EXPECT_TRUE(Hides("NW N NE"));
    tmux->Resize(90, 25);
    ASSERT_TRUE(Shows("NW N NE"));
    tmux->Click(86, 1);  // the compass stands at the right edge
    EXPECT_TRUE(Shows(">North"));
    EXPECT_TRUE(Shows("An overgrown garden."));

    // By keyboard: F10 takes the bar, Enter opens "File", Up goes round to its last item.
    ASSERT_TRUE(Prompt());
    tmux->Keys("F10");
    tmux->Keys("Enter");
    ASSERT_TRUE(Shows("Quit Story File"));
    tmux->Keys("Up");
    tmux->Keys("Enter");
    EXPECT_TRUE(Hides("NW N NE"));
    EXPECT_TRUE(Hides("Quit Story File"));

    // By click, and the setting is kept at the exit.
    ASSERT_TRUE(ClickOn("File", bar_row));
    ASSERT_TRUE(ClickOn("Show Compass"));
    EXPECT_TRUE(Shows("NW N NE"));
    tmux->Keys("C-q");
    ASSERT_TRUE(Shows("[exit 0, terminal restored]"));
    EXPECT_NE(read_file(folder.path / "config/Vorlix/Tellmoor.ini").find("ShowComp=1"), std::string::npos);
}

TEST_F(TerminalTest, AGameIsSavedAndRestoredThroughTheFileDialog) {
    Start("lantern.z5");
    ASSERT_TRUE(Command("take note"));
    ASSERT_TRUE(Command("save"));
    ASSERT_TRUE(Shows("lantern.sav"));
    tmux->Keys("Enter");
    ASSERT_TRUE(Shows("Ok."));
    EXPECT_TRUE(fs::exists(folder.path / "lantern.sav"));

    ASSERT_TRUE(Command("drop note"));
    ASSERT_TRUE(Shows("Dropped."));
    ASSERT_TRUE(Prompt());
    tmux->Keys("M-f");  // File > Restore Game types the command
    ASSERT_TRUE(ClickOn("Restore Game"));
    ASSERT_TRUE(Shows("lantern.sav"));
    tmux->Keys("Enter");
    ASSERT_TRUE(Command("inventory"));
    EXPECT_TRUE(Shows("You are carrying a note."));
}

TEST_F(TerminalTest, TheAboutBoxIdleAndWhileAStoryRuns) {
    Start("");
    ASSERT_TRUE(Shows("Options"));
    tmux->Keys("M-h");
    ASSERT_TRUE(ClickOn("About"));
    EXPECT_TRUE(Shows("Tellmoor Version 0.1b"));
    EXPECT_TRUE(Shows("Compiled: "));
    tmux->Keys("Enter");
    EXPECT_TRUE(Hides("Compiled: "));

    // Open Story File from the idle menu, then the About box of the story.
    // (The idle screen names "File > Open Story File" too: the popup's first item is chosen.)
    tmux->Keys("M-f");
    tmux->Keys("Enter");
    ASSERT_TRUE(ClickOn("lantern.z5"));
    tmux->Keys("Enter");
    ASSERT_TRUE(Shows("A cold morning"));
    ASSERT_TRUE(Prompt());
    tmux->Keys("M-f");
    ASSERT_TRUE(ClickOn("About Tellmoor"));
    EXPECT_TRUE(Shows("Story: lantern."));
    EXPECT_TRUE(Shows("Release: "));
    tmux->Keys("Escape");
    EXPECT_TRUE(Hides("Release: "));

    // A story opened from the menu ends into the idle state, not out of the program.
    ASSERT_TRUE(Command("quit"));
    ASSERT_TRUE(Shows("You have scored"));
    tmux->Keys("Space");
    EXPECT_TRUE(Shows("Options"));
    tmux->Keys("C-q");
    EXPECT_TRUE(Shows("[exit 0, terminal restored]"));
}

struct HotKeyCase {
    const char* keys;    // tmux's names
    const char* answer;  // typed to the hot key's question, if it asks one
    const char* shown;   // what the hot key shows
};

void PrintTo(const HotKeyCase& c, std::ostream* out) { *out << c.keys; }

class HotKeyReturn : public TerminalTest, public ::testing::WithParamInterface<HotKeyCase> {};

// After a hot key's messages the story's prompt stands again before the half-typed command,
// and the command goes on.
TEST_P(HotKeyReturn, ShowsThePromptAndTheTypedLineAgain) {
    Start("lantern.z5");
    ASSERT_TRUE(Prompt());
    tmux->Type("take no");
    ASSERT_TRUE(Shows(">take no"));
    tmux->Keys(GetParam().keys);
    ASSERT_TRUE(Shows(GetParam().shown));
    if (*GetParam().answer) tmux->Type(GetParam().answer);
    ASSERT_TRUE(Shows("Continue input...\n>take no\n"));
    EXPECT_TRUE(tmux->WaitForPrompt(">take no")) << tmux->Screen();
    tmux->Type("te");
    tmux->Keys("Enter");
    EXPECT_TRUE(Shows("Taken."));
}

INSTANTIATE_TEST_SUITE_P(Keys, HotKeyReturn,
                         ::testing::Values(HotKeyCase{"M-h", "", "Alt-X  exit game"},
                                           HotKeyCase{"M-x", "n", "Do you wish to quit? (y/n) >"},
                                           HotKeyCase{"M-d", "nnnn", "Watch attribute assignment"}));

TEST_F(TerminalTest, ATerminationSignalClosesTheStoryAndItsTranscript) {
    Start("lantern.z5");
    ASSERT_TRUE(Prompt());
    tmux->Keys("M-r");  // recording on: the file dialog offers lantern.rec
    ASSERT_TRUE(Shows("lantern.rec"));
    tmux->Keys("Enter");
    ASSERT_TRUE(Shows("Continue input..."));  // the same read goes on, with no new prompt
    tmux->Type("take note");
    tmux->Keys("Enter");
    ASSERT_TRUE(Shows("Taken."));
    ASSERT_TRUE(Prompt());
    tmux->Signal("TERM");
    EXPECT_TRUE(Shows("[exit 143, terminal restored]"));
    EXPECT_NE(read_file(folder.path / "lantern.rec").find("take note"), std::string::npos);
}

struct ExitSignal {
    const char* name;
    int status;
};

void PrintTo(const ExitSignal& signal, std::ostream* out) { *out << "SIG" << signal.name; }

class TerminalSignal : public TerminalTest, public ::testing::WithParamInterface<ExitSignal> {};

// The story computes for ever once it has read its line: the signal still ends it with its
// transcript and recording whole.
TEST_P(TerminalSignal, EndsAStoryThatNeverReadsAgainWithItsFilesWhole) {
    fs::copy_file(std::string(TELLMOOR_STORIES) + "/../tests/fixtures/signal/busy.z5", folder.path / "busy.z5");
    Start("busy.z5");
    ASSERT_TRUE(Shows("busy.scr"));  // the transcript's file dialog
    tmux->Keys("Enter");
    ASSERT_TRUE(Shows("busy.rec"));
    tmux->Keys("Enter");
    ASSERT_TRUE(Shows("Type a line."));
    tmux->Type("hello");
    tmux->Keys("Enter");
    ASSERT_TRUE(Shows("Computing."));
    tmux->Signal(GetParam().name);
    EXPECT_TRUE(Shows("[exit " + std::to_string(GetParam().status) + ", terminal restored]"));
    EXPECT_NE(read_file(folder.path / "busy.scr").find("Computing."), std::string::npos);
    EXPECT_EQ(read_file(folder.path / "busy.rec"), "hello\n");
}

INSTANTIATE_TEST_SUITE_P(EachSignal, TerminalSignal,
                         ::testing::Values(ExitSignal{"INT", 130}, ExitSignal{"HUP", 129}, ExitSignal{"TERM", 143}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalTest, AMacroIsAddedKeptAndUsed) {
    Start("lantern.z5");
    ASSERT_TRUE(Prompt());
    tmux->Keys("M-m");
    ASSERT_TRUE(ClickOn("Edit Macros"));
    ASSERT_TRUE(Shows("Action:"));  // the dialog (the popup also shows "Macros")
    int column, row;
    ASSERT_TRUE(tmux->Find("Name:", column, row)) << tmux->Screen();
    tmux->Click(column + 8, row);
    tmux->Type("inv");
    ASSERT_TRUE(tmux->Find("Action:", column, row)) << tmux->Screen();
    tmux->Click(column + 9, row);
    tmux->Type("inventory");
    ASSERT_TRUE(ClickOn("Add"));
    ASSERT_TRUE(ClickOn("OK"));
    ASSERT_TRUE(Hides("Action:"));
    std::string settings = read_file(folder.path / "config/Vorlix/Tellmoor.ini");
    EXPECT_NE(settings.find("MacroAction2=inventory"), std::string::npos) << settings;

    ASSERT_TRUE(Command("take note"));
    ASSERT_TRUE(Prompt());
    tmux->Type("xyz");
    tmux->Keys("M-m");
    ASSERT_TRUE(ClickOn("inv"));
    EXPECT_TRUE(Shows(">inventory"));
    EXPECT_TRUE(Shows("You are carrying a note."));
}

TEST_F(TerminalTest, AResizeReachesTheStoryAndATinyTerminalShowsANotice) {
    Start("lantern.z5");
    ASSERT_TRUE(Prompt());
    tmux->Resize(60, 20);
    ASSERT_TRUE(Prompt());
    ASSERT_TRUE(Command("look"));
    // The story wraps its text at the new width, less the compass's columns.
    EXPECT_TRUE(Shows("\ncold. A trapdoor is set into the flagstones. A door\n"));
    EXPECT_TRUE(Prompt());

    tmux->Resize(15, 4);
    EXPECT_TRUE(Hides("flagstones"));
    tmux->Resize(80, 25);
    EXPECT_TRUE(Prompt());
    ASSERT_TRUE(Command("inventory"));
    EXPECT_TRUE(Shows("You are empty-handed."));
}

// A story of the known-story table: its title stands in the bar and the terminal's title.
TEST_F(TerminalTest, AKnownStorysTitleIsShownWhileItRuns) {
    fs::path story = fs::path(TELLMOOR_SHARED) / "corpus/games/jericho/ballyhoo.z3";
    if (!fs::exists(story)) GTEST_SKIP() << "no corpus at " << TELLMOOR_SHARED;
    Start("");
    ASSERT_TRUE(Shows("Options"));
    EXPECT_EQ(tmux->Title(), "Tellmoor");
    tmux->Keys("C-o");
    ASSERT_TRUE(Shows("Open"));
    tmux->Type(story.string());
    tmux->Keys("Enter");
    ASSERT_TRUE(Shows("[Open]  Ballyhoo\n"));  // the bar's title, whole in the room left
    EXPECT_EQ(tmux->Title(), "Ballyhoo");
    tmux->Keys("M-x");  // the exit-game hot key asks first
    ASSERT_TRUE(Shows("Do you wish to quit"));
    tmux->Type("y");
    // The player's own exit leaves no last [MORE]: the idle screen comes back at once.
    ASSERT_TRUE(Shows("To open a story: Ctrl+O"));
    EXPECT_EQ(tmux->Screen().find("[MORE]"), std::string::npos) << tmux->Screen();
    EXPECT_TRUE(Shows(" File  Options  Help  [About]"));
    EXPECT_EQ(tmux->Title(), "Tellmoor");
}

// A title longer than the room left loses its subtitle.
TEST_F(TerminalTest, AKnownStorysLongTitleIsShortenedToItsName) {
    fs::path story = fs::path(TELLMOOR_SHARED) / "corpus/games/catalog-infocom/sherlock-r26-s880127.z5";
    if (!fs::exists(story)) GTEST_SKIP() << "no corpus at " << TELLMOOR_SHARED;
    Start(story.string());
    ASSERT_TRUE(Shows("not properly supported"));
    tmux->Keys("Enter");
    EXPECT_TRUE(Shows("[Open]  Sherlock\n"));
    EXPECT_EQ(tmux->Title(), "Sherlock - Riddle of the Crown Jewels");
}

struct BeyondZorkCase {
    const char* release;
    const char* path;  // in the corpus
};

void PrintTo(const BeyondZorkCase& c, std::ostream* out) { *out << "release " << c.release; }

class BeyondZork : public TerminalTest, public ::testing::WithParamInterface<BeyondZorkCase> {
protected:
    void SetUp() override {
        TerminalTest::SetUp();
        if (!fs::exists(Story())) GTEST_SKIP() << "no corpus at " << TELLMOOR_SHARED;
    }
    fs::path Story() const { return fs::path(TELLMOOR_SHARED) / "corpus/games" / GetParam().path; }
    // Starts the release and plays its opening up to the menu of the character's set-up.
    ::testing::AssertionResult ReachCharacterSetup() {
        Start(Story().string());
        for (auto [text, keys] : {std::pair{"not properly supported", "Enter"}, {"[Type BEGIN, RESTORE or QUIT.] >", ""},
                                  {"[MORE]", "Space"}, {"beyond Science ...", "Space"}, {"B  E  Y  O  N  D", "Space"}}) {
            if (!tmux->WaitFor(text)) return ::testing::AssertionFailure() << "no \"" << text << "\":\n" << tmux->Screen();
            if (*keys) tmux->Keys(keys);
            else tmux->Type("begin\r");
        }
        return Shows("Character Setup");
    }
};

// Both releases are told the same machine: their menus take the arrow keys...
TEST_P(BeyondZork, TakesTheArrowKeysInItsMenus) {
    ASSERT_TRUE(ReachCharacterSetup());
    tmux->Keys("Down");  // from "Begin using a preset character"
    tmux->Keys("Enter");
    EXPECT_TRUE(Shows("select the character you want"));
}

// ... and they draw their boxes with lines, not with accented letters.
TEST_P(BeyondZork, DrawsItsBoxesWithLines) {
    ASSERT_TRUE(ReachCharacterSetup());
    tmux->Keys("Enter");
    ASSERT_TRUE(Shows("Press any key to begin the story."));
    tmux->Keys("Space");
    ASSERT_TRUE(Shows("Hilltop"));
    EXPECT_TRUE(Shows("\u250c\u2500\u2500\u2500\u2500"));  // the box's top left corner and its top
    EXPECT_TRUE(Shows("\u2502The horizon is lost"));
    EXPECT_EQ(tmux->Screen().find("\u00c2\u00c2"), std::string::npos) << tmux->Screen();
}

INSTANTIATE_TEST_SUITE_P(Releases, BeyondZork,
                         ::testing::Values(BeyondZorkCase{"57", "zifmia/infocom/beyond_zork.z5"},
                                           BeyondZorkCase{"60", "catalog-infocom/beyondzork-r60-s880610.z5"}));

TEST_F(TerminalTest, NoKeyEndsTheGameByAccidentAndCtrlQLeavesTheTerminalUsable) {
    Start("lantern.z5");
    ASSERT_TRUE(Prompt());
    tmux->Keys("C-c");
    tmux->Keys("C-z");
    tmux->Keys("C-s");
    ASSERT_TRUE(Command("inventory"));
    EXPECT_TRUE(Shows("You are empty-handed."));
    tmux->Keys("C-q");
    EXPECT_TRUE(Shows("[exit 0, terminal restored]"));
}

TEST_F(TerminalTest, ATerminalThatCannotMoveItsCursorIsSaidAndPlaysLineByLine) {
    Start("lantern.z5", 80, 25, "dumb");
    EXPECT_TRUE(Shows("tellmoor: TERM=dumb cannot move the cursor; the story is played line by line"));
    EXPECT_TRUE(Shows("You can see a note here."));
    tmux->Type("read note");
    tmux->Keys("Enter");
    EXPECT_TRUE(Shows("The note reads, in a hurried hand"));
    EXPECT_TRUE(Hides("File  Options"));  // no command bar: the terminal's own lines
    tmux->Keys("C-d");  // the end of the input ends the story
    EXPECT_TRUE(Shows("[exit 0, terminal restored]"));
}

TEST_F(TerminalTest, TheSaveDialogFitsTheScreenAndIsLaidOutAgainOnAResize) {
    Start("lantern.z5");
    ASSERT_TRUE(Prompt());
    tmux->Resize(40, 12);
    tmux->Type("save");
    tmux->Keys("Enter");
    ASSERT_TRUE(Shows("Name: lantern.sav"));
    EXPECT_TRUE(Shows("[ Save ] [ Cancel ]"));
    tmux->Keys("Escape");
    ASSERT_TRUE(Shows("Failed."));

    tmux->Resize(80, 25);
    ASSERT_TRUE(Shows("[Inventory]"));  // the bar at the new width
    ASSERT_TRUE(Command("save"));
    int column = -1, row = -1;
    ASSERT_TRUE(Shows("Name: lantern.sav"));
    ASSERT_TRUE(tmux->Find("Name: lantern.sav", column, row));
    EXPECT_EQ(column, 6);  // a box of 72 columns, centred
    // Each new size lays the box out again: it fits, and stands in the middle.
    for (auto [columns, rows, name_column, name_row] : {std::tuple{40, 12, 2, 9}, std::tuple{100, 30, 16, 23}}) {
        tmux->Resize(columns, rows);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(tmux->Find("Name: lantern.sav", column, row) && column == name_column && row == name_row) &&
               std::chrono::steady_clock::now() < deadline) {
        }
        EXPECT_EQ(column, name_column) << tmux->Screen();
        EXPECT_EQ(row, name_row) << tmux->Screen();
        EXPECT_TRUE(Shows("[ Save ] [ Cancel ]"));
    }
    tmux->Keys("Enter");
    EXPECT_TRUE(Shows("Ok."));
    EXPECT_TRUE(fs::exists(folder.path / "lantern.sav"));
}

TEST_F(TerminalTest, AMessageTallerThanTheScreenScrollsAboveItsOkButton) {
    Start("", 40, 12);
    ASSERT_TRUE(Shows("Options"));
    tmux->Keys("M-h");
    ASSERT_TRUE(Shows("Mouse"));
    tmux->Keys("Enter");  // Keys, the popup's first item
    ASSERT_TRUE(Shows("Ctrl+U, Ctrl+K: erase to the start v"));  // more below
    EXPECT_TRUE(Shows("[ OK ]"));
    tmux->Keys("Down");
    EXPECT_TRUE(Shows("Left, Right: move in the command;  ^"));
    for (int i = 0; i < 5; ++i) tmux->Keys("PageDown");
    EXPECT_TRUE(Shows("ends Tellmoor"));
    EXPECT_TRUE(Hides("erase to the start"));
    EXPECT_TRUE(Shows("[ OK ]"));
    tmux->Keys("Up");
    EXPECT_TRUE(Hides("ends Tellmoor"));
    tmux->Keys("PageUp");  // a page is a line short of the box's rows
    EXPECT_TRUE(Shows("Tab: completes the word from the   ^"));
    EXPECT_TRUE(Hides("Up, Down: the last five commands"));
    // A screen that holds it all shows it all, from the top.
    tmux->Resize(80, 25);
    EXPECT_TRUE(Shows("Enter: ends the command"));
    EXPECT_TRUE(Shows("Ctrl+O: Open Story File; Ctrl+Q: ends Tellmoor"));
    tmux->Keys("Enter");
    EXPECT_TRUE(Hides("Ctrl+Q: ends Tellmoor"));
}

TEST_F(TerminalTest, PastedTextIsNeverTakenForKeysOrShortcuts) {
    Start("lantern.z5");
    ASSERT_TRUE(Prompt());
    tmux->Paste("quit\x11\x0f\r\x1b[21~");  // Ctrl+Q, Ctrl+O, Enter and F10 inside
    tmux->Keys("Escape");                    // whatever the line holds now is erased
    ASSERT_TRUE(Command("inventory"));
    EXPECT_TRUE(Shows("You are empty-handed."));
    EXPECT_TRUE(Hides("[exit"));
    EXPECT_TRUE(Hides("Open Story File"));
}

class StylesTest : public TerminalTest {
protected:
    // The screen of the styles fixture with the settings given, the compass hidden.
    Rendition StylesShown(const std::string& settings) {
        if (!fs::exists(folder.path / "styles.z5"))
            fs::copy_file(fs::path(TELLMOOR_FIXTURES) / "terminal/fixtures/styles.z5", folder.path / "styles.z5");
        fs::create_directories(folder.path / "config/Vorlix");
        std::ofstream(folder.path / "config/Vorlix/Tellmoor.ini") << "[Defaults]\nShowComp=0\n" << settings;
        Start("styles.z5");
        EXPECT_TRUE(Shows("redtext"));
        EXPECT_TRUE(Prompt());
        return Rendition(tmux->ScreenWithAttributes());
    }
};

// Each style as the terminal shows it: italic alone is not bold.
TEST_F(StylesTest, EachTextStyleIsShownAsItself) {
    Rendition shown = StylesShown("UseStyles=1\n");
    struct Case {
        const char* word;
        bool bold, italic;
    };
    for (Case expected : {Case{"roman", false, false}, Case{"slanted", false, true}, Case{"heavy", true, false},
                          Case{"boldslant", true, true}}) {
        Look look;
        ASSERT_TRUE(shown.LookOf(expected.word, look)) << shown.Text();
        EXPECT_EQ(look.bold, expected.bold) << expected.word << ": " << look;
        EXPECT_EQ(look.italic, expected.italic) << expected.word << ": " << look;
    }
}

// A story that reads single keys gets the Z-machine's codes of what the terminal sends.
TEST_F(TerminalTest, FunctionKeysTheKeypadAndModifiedKeysReachAStoryAsTheirCodes) {
    fs::copy_file(fs::path(TELLMOOR_FIXTURES) / "fixtures/view/play.z5", folder.path / "play.z5");
    Start("play.z5");
    ASSERT_TRUE(Shows("[MORE]"));
    tmux->Keys("Space");
    ASSERT_TRUE(Shows("First line?"));
    ASSERT_TRUE(Command("a"));
    ASSERT_TRUE(Shows("Second line?"));
    ASSERT_TRUE(Command("b"));
    ASSERT_TRUE(Shows("Keys?"));
    tmux->Keys("F1 F12 S-F1 KP0 KP9 C-Left F5 a Enter");
    EXPECT_TRUE(Shows("\n133 144 133 145 154 131 137 97 13"));
}

// The command line edited as a player does: a letter forgotten, put in with Left, then words
// moved to and erased.
TEST_F(TerminalTest, TheCommandIsEditedAtTheCaret) {
    Start("lantern.z5");
    ASSERT_TRUE(Prompt());
    tmux->Type("nrth");
    tmux->Keys("Left Left Left");
    tmux->Type("o");
    ASSERT_TRUE(Shows(">north\n"));
    EXPECT_EQ(tmux->CursorColumn(), 3);  // on the "r"
    tmux->Keys("Home");
    tmux->Type("go to the ");
    tmux->Keys("C-Left C-w End");
    ASSERT_TRUE(Shows(">go the north\n"));
    tmux->Keys("C-Left C-Left C-w Enter");
    EXPECT_TRUE(Shows(">the north\n"));
}

// Zork I after thirty moves: its opening is found again with Page Up, stays found when the
// terminal is resized, and typing comes back to the newest text.
TEST_F(TerminalTest, ZorkIsOpeningIsReadAgainAfterThirtyMoves) {
    fs::path story = fs::path(TELLMOOR_SHARED) / "corpus/games/jericho/zork1.z5";
    if (!fs::exists(story)) GTEST_SKIP() << "no corpus at " << TELLMOOR_SHARED;
    std::ifstream moves(fs::path(TELLMOOR_SHARED) / "corpus/walkthroughs/zork1.txt");
    Start(story.string());
    std::string move;
    for (int i = 0; i < 30 && std::getline(moves, move); ++i) ASSERT_TRUE(Command(move));
    ASSERT_TRUE(Prompt());
    ASSERT_TRUE(Hides("The Great Underground Empire"));
    for (int i = 0; i < 12; ++i) tmux->Keys("PPage");
    EXPECT_TRUE(Shows("ZORK I: The Great Underground Empire"));
    EXPECT_TRUE(Shows("[Scrolled back "));
    tmux->Resize(60, 25);
    // The paragraph at the top stays there, wrapped at the new width (the compass keeps its
    // columns beside the story's).
    EXPECT_TRUE(Shows("ZORK I: The Great Underground Empire"));
    EXPECT_TRUE(Shows("You are standing in an open field west of a white\nhouse, with a boarded front door."));
    EXPECT_TRUE(Shows("[Scrolled back "));
    tmux->Type("l");
    EXPECT_TRUE(Hides("[Scrolled back "));
    EXPECT_TRUE(Hides("The Great Underground Empire"));
}

// Lantern at 80 x 25, narrowed to 50 columns while a line is typed: the paragraphs on the
// screen and in the scrollback are wrapped again at the new width (the compass keeps its
// columns beside the story's), and the line goes on where it stands.
TEST_F(TerminalTest, ANarrowerTerminalWrapsTheParagraphsAgainWhileALineIsTyped) {
    Start("lantern.z5");
    for (const char* command : {"take note", "read note", "open drawer", "take matches"}) ASSERT_TRUE(Command(command));
    ASSERT_TRUE(Prompt());
    tmux->Type("take la");
    ASSERT_TRUE(Shows("black as\npitch.\""));
    tmux->Resize(50, 25);
    EXPECT_TRUE(Shows("\nThe note reads, in a hurried hand: \"The\nbell is in the chest in the cellar. Ring\n"
                      "it under the open sky and all will be\nwell. Take a light: the cellar is black as\npitch.\"\n"));
    EXPECT_TRUE(Shows("\nYou open the drawer. Inside you find a box\nof matches.\n"));
    EXPECT_TRUE(tmux->WaitForPrompt(">take la")) << tmux->Screen();
    tmux->Keys("PPage");
    EXPECT_TRUE(Shows("\nA low kitchen under blackened beams. The\nhearth is cold. A trapdoor is set into the\n"
                      "flagstones. A door leads north into the\ngarden and another east to the shed.\n"));
    EXPECT_TRUE(Shows("A cold morning, and the house is silent."));
    tmux->Keys("NPage");
    ASSERT_TRUE(Hides("[Scrolled back "));
    tmux->Keys("Enter");
    EXPECT_TRUE(Shows(">take la\nI don't know the word \"la\".\n"));
}

// Curses draws its status line over what stands there, without erasing it first: at another
// width the upper window starts blank, so that the next turn's status line is the story's
// own at that width, as on a terminal that had the width from the start, with no pieces of
// the old one.
TEST_F(TerminalTest, AStatusLineDrawnAgainAfterANarrowerTerminalKeepsNoStalePieces) {
    fs::path story = fs::path(TELLMOOR_SHARED) / "corpus/games/jericho/curses.z5";
    if (!fs::exists(story)) GTEST_SKIP() << "no corpus at " << TELLMOOR_SHARED;
    auto status_after = [&](int columns, int narrower, const char* command) {
        Start("--no-resume " + story.string(), columns);
        EXPECT_TRUE(Shows("[Please press SPACE to begin.]"));
        for (int i = 0; i < 3 && !tmux->WaitForPrompt(">", 1000); ++i) tmux->Keys("Space");  // and [MORE]
        EXPECT_TRUE(Command("north"));
        for (int i = 0; i < 3 && !tmux->WaitForPrompt(">", 1000); ++i) tmux->Keys("Space");
        EXPECT_TRUE(Prompt());
        if (narrower) {
            tmux->Resize(narrower, 25);
            EXPECT_TRUE(Hides("Score:")) << "the status line of " << columns << " columns, cut";
        }
        EXPECT_TRUE(Command(command));
        EXPECT_TRUE(Shows("June 3rd, 1993"));
        return tmux->Row(0) + "\n" + tmux->Row(1);
    };
    std::string from_the_start = status_after(50, 0, "south");
    EXPECT_EQ(status_after(80, 50, "south"), from_the_start);
    EXPECT_NE(from_the_start.find("Score: 0"), std::string::npos) << from_the_start;
}

// Zork I at 80 x 25: a shorter terminal hands the replies that no longer fit to the
// scrollback, and Page Up finds them in order.
TEST_F(TerminalTest, AShorterTerminalKeepsTheRowsItNoLongerHolds) {
    fs::path story = fs::path(TELLMOOR_SHARED) / "corpus/games/jericho/zork1.z5";
    if (!fs::exists(story)) GTEST_SKIP() << "no corpus at " << TELLMOOR_SHARED;
    Start(story.string());
    for (int i = 1; i <= 12; ++i) ASSERT_TRUE(Command("say line" + std::to_string(i)));
    ASSERT_TRUE(Prompt());
    tmux->Resize(60, 18);
    ASSERT_TRUE(Hides(">say line7"));
    for (int i = 0; i < 5 && !tmux->WaitFor(">say line6", 300); ++i) tmux->Keys("PageUp");
    EXPECT_TRUE(Shows("I don't know the word \"line6\".\n\n>say line7\nI don't know the word \"line7\".\n\n>say line8"));
}

// The story's default colours are the terminal's own, whatever its theme, also with "Use
// Colors" off; a colour that the story asks for is the nearest the terminal has.
TEST_F(StylesTest, TheStorysDefaultColoursAreTheTerminalsOwn) {
    struct Case {
        const char* word;
        Look look;
    };
    const Look plain, reversed{false, false, true, "", ""}, red{false, false, false, "5;196;", ""};
    for (auto [settings, red_text] : {std::pair{"UseCols=1\n", red}, std::pair{"UseCols=0\n", plain}}) {
        Rendition shown = StylesShown(settings);
        for (Case expected : {Case{"roman", plain}, Case{"defaults", plain}, Case{"reversed", reversed},
                              Case{"redtext", red_text}, Case{">", plain}}) {
            Look look;
            ASSERT_TRUE(shown.LookOf(expected.word, look)) << shown.Text();
            EXPECT_EQ(look, expected.look) << settings << expected.word;
        }
    }
}

// Tellmoor keeps its own scrollback on the terminal's alternate screen: Page Up, Shift+Page Up
// and the wheel read the opening text again, typing returns to the newest.
TEST_F(TerminalTest, PageUpAndTheWheelScrollBackToTheOpeningText) {
    Start("lantern.z5");
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(Command("look"));
    ASSERT_TRUE(Prompt());
    ASSERT_TRUE(Hides("A cold morning"));
    for (int i = 0; i < 10 && !tmux->WaitFor("A cold morning", 300); ++i) tmux->Keys("PageUp");
    EXPECT_TRUE(Shows("A cold morning"));
    EXPECT_TRUE(Shows("[Scrolled back"));
    EXPECT_TRUE(tmux->WaitForCursor(false));
    tmux->Type("i");  // typing returns
    EXPECT_TRUE(Hides("[Scrolled back"));
    EXPECT_TRUE(Hides("A cold morning"));
    EXPECT_TRUE(tmux->WaitForCursor(true)) << "the cursor is back on the command line";

    tmux->Keys("S-PageUp");
    EXPECT_TRUE(Shows("[Scrolled back"));
    tmux->Keys("S-PageDown");
    EXPECT_TRUE(Hides("[Scrolled back"));

    for (int i = 0; i < 30 && !tmux->WaitFor("A cold morning", 300); ++i) tmux->Type("\033[<64;10;10M");
    EXPECT_TRUE(Shows("A cold morning"));
    for (int i = 0; i < 30 && !tmux->WaitWithout("[Scrolled back", 300); ++i) tmux->Type("\033[<65;10;10M");
    EXPECT_TRUE(Hides("[Scrolled back"));
    tmux->Keys("Enter");
    EXPECT_TRUE(Shows(">i\nYou are empty-handed."));  // the key that returned was typed
}

// A paste is text for the command line: a newline in it is a blank, and it ends nothing.
TEST_F(TerminalTest, APasteGoesIntoTheCommandLineAsText) {
    Start("lantern.z5");
    ASSERT_TRUE(Prompt());
    tmux->Paste("take\nnote");
    EXPECT_TRUE(Shows(">take note"));
    tmux->Keys("Enter");
    EXPECT_TRUE(Shows("Taken."));
}
