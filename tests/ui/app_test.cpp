// app_test.cpp: the application's life cycle: start-up with its settings, stories opened from
// the command line and from the menu, their ends, the exit while a story runs, and the
// settings written at the exit.
#include <cstring>
#include <regex>

#include "core/machine.h"
#include "tests/ui/app_fixture.h"

namespace fs = std::filesystem;
using namespace resources;

// Drives the whole application through the headless backend: tests send commands and keys, queue
// answers for file dialogs, then look at the menu bar, the title, the message boxes and the
// settings. Start reads the settings file as it stands, so a test that needs particular settings
// writes them first. A story runs on a thread of its own, so its effects are checked only after
// the backend has been pumped, through WaitForInput, Play, WaitForEnd or PumpUntil. Answers and
// dialog scripts are queued before the command that uses them.
TEST_F(AppTest, AFreshInstallationStartsIdleWithTheDefaultChecks) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(backend.menu_bar, idle_menu);
    EXPECT_EQ(app->Frame().Bar().menu, idle_menu);
    // Popup 1 tells the two bars apart: it begins with the font entry when idle and holds the
    // macros while a story runs.
    EXPECT_EQ(PopupTexts(1).front(), "Use Small Font");
    EXPECT_EQ(backend.title, "Tellmoor");
    EXPECT_TRUE(backend.message_boxes.empty());
    for (int command : {command_colours, command_text_styles, command_show_compass, command_ignore_errors})
        EXPECT_TRUE(backend.Checked(command)) << command;
    for (int command : {command_small_font, command_terminal_font, command_bold_font,
                        command_expand_abbreviations, command_tandy_bit})
        EXPECT_FALSE(backend.Checked(command)) << command;
    EXPECT_FALSE(fs::exists(SettingsPath()));  // written only at the exit
}

TEST_F(AppTest, AStoryThatCannotBeOpenedFailsTheStart) {
    // The temporary folder has no such file, so InitInstance itself reports the failure and no
    // story thread is started.
    EXPECT_FALSE(Start((folder.path / "missing.z5").string()));
    EXPECT_FALSE(app->Document().ThreadRunning());
}

TEST_F(AppTest, TheEndOfAStoryNamedOnTheCommandLineEndsTheProgram) {
    ASSERT_TRUE(Start(lantern));
    ASSERT_TRUE(WaitForInput());
    EXPECT_EQ(backend.menu_bar, story_menu);
    // The story's bar has the macros of the settings from its start.
    EXPECT_EQ(PopupTexts(1), (std::vector<std::string>{"Macro1", "-", "Edit Macros"}));
    EXPECT_FALSE(backend.quit);
    backend.Type("quit\r");
    // The quit follows from the story's end on the other thread, so it has to be pumped for;
    // checking right after the typing would be too early.
    ASSERT_TRUE(backend.PumpUntil([&] { return backend.quit; }));
    EXPECT_TRUE(WaitForEnd());
    EXPECT_EQ(backend.menu_bar, idle_menu);
}

TEST_F(AppTest, TheEndOfAStoryOpenedFromTheMenuReturnsToIdle) {
    ASSERT_TRUE(Start());
    Open(lantern);
    ASSERT_TRUE(WaitForInput());
    // Without a settings file the current folder is a single backslash, and the first dialog is
    // opened with it.
    EXPECT_EQ(backend.file_dialog_folders, std::vector<std::string>{"\\"});
    EXPECT_EQ(backend.menu_bar, story_menu);
    backend.Type("quit\r");
    ASSERT_TRUE(WaitForEnd());
    // Only a story named at the start takes the program down with it; one opened from the menu
    // leaves it running.
    EXPECT_FALSE(backend.quit);
    EXPECT_EQ(backend.menu_bar, idle_menu);
    EXPECT_EQ(backend.title, "Tellmoor");
    // A second story may follow.
    Open(lantern);
    EXPECT_TRUE(WaitForInput());
}

TEST_F(AppTest, OpeningAStoryKeepsItsPathAndMakesItsFolderAbsolute) {
    // The path is made relative to the working directory of the test, and the assertion below
    // makes sure that it really is relative, or the test would prove nothing.
    std::string relative = fs::relative(lantern).string();
    ASSERT_FALSE(fs::path(relative).is_absolute());
    ASSERT_TRUE(Start(relative));
    EXPECT_EQ(user_options.story_path, relative);
    EXPECT_TRUE(fs::path(user_options.current_dir).is_absolute()) << user_options.current_dir;
    // equivalent compares the folders themselves, so a different spelling of the same path still
    // passes.
    EXPECT_TRUE(fs::equivalent(user_options.current_dir, TELLMOOR_STORIES));
    ASSERT_TRUE(WaitForInput());
    // The next file dialog opens there.
    backend.file_answers.push_back(std::nullopt);
    // The empty answer queued above cancels the recording's dialog, after which the story waits
    // for input again.
    backend.AltKey('r');
    ASSERT_TRUE(WaitForInput());
    EXPECT_EQ(backend.file_dialog_folders.back(), user_options.current_dir);
}

TEST_F(AppTest, QuitStoryFileAsksFirstAndNoReturnsToTheSameLine) {
    ASSERT_TRUE(Start());
    Open(lantern);
    ASSERT_TRUE(WaitForInput());
    // No return is sent, so "lo" is still an unfinished line when the question interrupts it.
    backend.Type("lo");
    backend.Command(command_quit_story);
    ASSERT_TRUE(WaitForInput());
    EXPECT_NE(Screen().find("Do you wish to quit? (y/n) >"), std::string::npos) << Screen();
    backend.Type("n");
    ASSERT_TRUE(WaitForInput());
    // "ok" completes the interrupted "lo" to "look", which the story then answers with the room's
    // description. Had the first letters been lost, the story would have received "ok" alone.
    ASSERT_TRUE(Play("ok"));  // after the prompt shown again and the "lo" typed before
    EXPECT_NE(Screen().find("Continue input...\n>look\n\nKitchen"), std::string::npos) << Screen();
    backend.Command(command_quit_story);
    ASSERT_TRUE(WaitForInput());
    backend.Type("y");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(backend.menu_bar, idle_menu);
    EXPECT_FALSE(backend.quit);
}

TEST_F(AppTest, AStoryIsNotOpenedWhileOneRuns) {
    ASSERT_TRUE(Start(lantern));
    ASSERT_TRUE(WaitForInput());
    std::string other = (folder.path / "other.z5").string();
    // A real copy of the story, so that a refusal can only come from the story already running and
    // not from an unusable file.
    fs::copy_file(lantern, other);
    backend.file_answers.push_back(other);
    Ctrl('o');
    EXPECT_EQ(backend.file_dialog_folders.size(), 1u);  // the dialog is shown
    EXPECT_EQ(user_options.story_path, lantern);
    EXPECT_TRUE(backend.message_boxes.empty());
    EXPECT_TRUE(app->View().IsBlockedForInput());
    // The running story is undisturbed: it still takes a line and asks for the next.
    EXPECT_TRUE(Play("look"));
}

TEST_F(AppTest, AFileThatCannotBeOpenedIsReported) {
    ASSERT_TRUE(Start());
    std::string missing = (folder.path / "missing.z5").string();
    Open(missing);
    EXPECT_FALSE(app->Document().ThreadRunning());
    EXPECT_EQ(backend.message_boxes, std::vector<std::string>{"Cannot open " + missing});
    // A cancelled dialog opens nothing and says nothing.
    backend.file_answers.push_back(std::nullopt);
    backend.Command(command_open);
    EXPECT_FALSE(app->Document().ThreadRunning());
    // The count is still the 1 of the missing file above.
    EXPECT_EQ(backend.message_boxes.size(), 1u);
}

TEST_F(AppTest, ExitWithoutAStoryEndsTheProgramAtOnce) {
    ASSERT_TRUE(Start());
    backend.Command(command_close);
    // With no story thread to wait for, the command sets quit itself and nothing needs to be
    // pumped.
    EXPECT_TRUE(backend.quit);
}

class ExitWhileRunning : public AppTest, public ::testing::WithParamInterface<int> {};

// Runs once for each of the two exit commands. The two lines played before the exit must both be
// in the recording, which shows that the story was ended in an orderly way and not cut off.
TEST_P(ExitWhileRunning, EndsTheStoryWithItsRecordingWholeAndThenTheProgram) {
    ASSERT_TRUE(Start());
    Open(lantern);
    ASSERT_TRUE(WaitForInput());
    std::string recording = (folder.path / "game.rec").string();
    // The answer for the recording's file dialog must be queued before Alt+R opens it.
    backend.file_answers.push_back(recording);
    backend.AltKey('r');
    ASSERT_TRUE(WaitForInput());
    ASSERT_TRUE(Play("read note"));
    ASSERT_TRUE(Play("open drawer"));
    backend.Command(GetParam());
    EXPECT_FALSE(backend.quit);  // not before the story has ended
    ASSERT_TRUE(backend.PumpUntil([&] { return backend.quit; }));
    // The file is read only after the thread has ended, when the story can no longer write to it.
    EXPECT_TRUE(WaitForEnd());
    std::ifstream in(recording);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "read note\nopen drawer\n");
}

INSTANTIATE_TEST_SUITE_P(ExitAndCtrlQ, ExitWhileRunning,
                         ::testing::Values(int(command_close), int(command_exit)));

TEST_F(AppTest, TheExitTimerEndsTheProgramWhenTheStoryHasNotEndedByThen) {
    ASSERT_TRUE(Start());
    Open(lantern);
    ASSERT_TRUE(WaitForInput());
    // While a story runs the command only asks for its end, so quit stays false until the story
    // has ended or the timer fires.
    backend.Command(command_close);
    // Nothing is pumped from here on, so the story cannot finish its tear-down.
    EXPECT_FALSE(backend.quit);
    // Fires the timers by hand in place of waiting for the time to pass. TearDown afterwards pumps
    // the story to its end.
    backend.FireTimers();
    EXPECT_TRUE(backend.quit);
}

TEST_F(AppTest, TheCommandsWithoutEffectDoNothing) {
    ASSERT_TRUE(Start());
    // Ctrl looks the letter up in the accelerator table, and a letter without an entry sends
    // nothing.
    for (char letter : {'n', 's', 'z', 'x', 'c', 'v'}) Ctrl(letter);
    EXPECT_FALSE(backend.quit);
    EXPECT_TRUE(backend.message_boxes.empty());
    EXPECT_TRUE(backend.dialogs_shown.empty());
    EXPECT_TRUE(backend.file_dialog_folders.empty());
    // The counterpart: a letter with an effect does get through by the same route.
    Ctrl('q');
    EXPECT_TRUE(backend.quit);
}

TEST_F(AppTest, TheExitWritesTheUsersSettings) {
    ASSERT_TRUE(Start());
    // The commands toggle: small font and bold start unchecked and are switched on, colours start
    // checked and are switched off. That gives the 14 by 8 font, style 2 and UseCols 0 below,
    // while the untouched ShowComp keeps its 1.
    backend.Command(command_small_font);
    backend.Command(command_bold_font);
    backend.Command(command_colours);
    EXPECT_TRUE(app->ExitInstance());
    // A second store reads the file afresh, so the values come from what was written. The default
    // of -1 differs from each expected number, so a missing key fails the test.
    platform::ProfileStore written(SettingsPath());
    EXPECT_EQ(written.GetInt("Defaults", "FontHeight", -1), 14);
    EXPECT_EQ(written.GetInt("Defaults", "FontWidth", -1), 8);
    EXPECT_EQ(written.GetInt("Defaults", "Style", -1), 2);
    EXPECT_EQ(written.GetInt("Defaults", "UseCols", -1), 0);
    EXPECT_EQ(written.GetInt("Defaults", "ShowComp", -1), 1);
    EXPECT_EQ(written.GetString("Defaults", "CurrentDir", ""), "\\");
}

// One settings file with a single line that cannot be understood, and what must survive of the
// others.
struct DamagedCase {
    const char* name;
    std::string text;
    std::string bad_line;  // as the message names it
    int font_height;       // as read from the other lines
};

class DamagedSettings : public AppTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedSettings, NameTheBadLineTakeTheOthersAndKeepItAtTheExit) {
    WriteSettings(GetParam().text);
    ASSERT_TRUE(Start());
    // A bad line does not make the store damaged; that state is for a file that cannot be read at
    // all.
    EXPECT_FALSE(store->Damaged());
    ASSERT_EQ(backend.message_boxes.size(), 1u);
    EXPECT_NE(backend.message_boxes[0].find(SettingsPath()), std::string::npos);
    EXPECT_NE(backend.message_boxes[0].find(GetParam().bad_line), std::string::npos) << backend.message_boxes[0];
    EXPECT_EQ(user_options.font_height, GetParam().font_height);
    // None of the texts defines a macro, so this is the one macro that is there by default.
    EXPECT_EQ(user_options.macro_count, 1);
    backend.Command(command_bold_font);
    EXPECT_TRUE(app->ExitInstance());
    std::string written = ReadSettings();
    // The whole original text must appear in one piece, bad line included, so new keys may be
    // added around it but not inside it. The style set by the bold command is such a new key.
    EXPECT_NE(written.find(GetParam().text), std::string::npos) << "every line as it was: " << written;
    platform::ProfileStore again(SettingsPath());
    EXPECT_EQ(again.GetInt("Defaults", "Style", -1), 2);
    EXPECT_EQ(again.GetInt("Defaults", "FontHeight", -1), GetParam().font_height);
}

// The zero byte's text needs its length spelled out, or the string would end at the NUL: 11 bytes
// for the section, 14 for the height and 8 for the style line make 33. With the section unclosed,
// FontHeight=14 belongs to no section, so the height is 0 and not 14.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedSettings,
    ::testing::Values(DamagedCase{"StrayLine", "[Defaults]\nFontHeight=14\nnot a setting\n",
                                  "line 3 is not understood: not a setting", 14},
                      DamagedCase{"NoKey", "[Defaults]\nFontHeight=14\n=3\n", "line 3 is not understood: =3", 14},
                      DamagedCase{"ZeroByte", std::string("[Defaults]\nFontHeight=14\nStyle=\0\n", 33),
                                  "line 3 is not understood: Style=", 14},
                      DamagedCase{"UnclosedSection", "[Defaults\nFontHeight=14\n",
                                  "line 1 is not understood: [Defaults", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppTest, AnUnreadableSettingsFileIsReportedAndCannotBeWritten) {
    // A folder at that path makes both reading and writing fail, whatever rights the test runs
    // with.
    fs::create_directories(SettingsPath());  // a folder where the file should be
    ASSERT_TRUE(Start());
    EXPECT_TRUE(store->Damaged());
    EXPECT_EQ(backend.message_boxes.size(), 1u);
    // The start goes on with the default settings despite the unreadable file.
    EXPECT_EQ(user_options.show_compass, 1);
    // The failed write shows in the result of ExitInstance, and the folder is left in place.
    EXPECT_FALSE(app->ExitInstance());
    EXPECT_TRUE(fs::is_directory(SettingsPath()));
}

// The About box's text while a story runs, from the title and the story's header.
struct AboutCase {
    // Shown in the frame's title bar; it decides whether the box names the title or the file.
    const char* title;
    const char* story_path;
    const char* text;
};

class AboutBox : public AppTest, public ::testing::WithParamInterface<AboutCase> {
protected:
    std::string AboutText() {
        std::string text;
        // The script is queued first because it runs while the command shows the dialog. It fills
        // text by reference, reading the field before OK closes the box.
        backend.dialog_scripts.push_back([&](platform::HeadlessDialog& dialog) {
            text = dialog.GetText(about_story_text);
            dialog.Press(platform::dialog_ok);
        });
        backend.Command(command_about);
        EXPECT_EQ(backend.dialogs_shown.back(), 100);
        return text;
    }
};

TEST_F(AboutBox, WithoutAStoryShowsTheBuildDate) {
    ASSERT_TRUE(Start());
    // The class [ 123] allows for a day below 10, which is padded with a blank instead of a zero.
    EXPECT_TRUE(std::regex_match(AboutText(), std::regex("Compiled: [A-Z][a-z]{2} [ 123][0-9] [0-9]{4}")))
        << AboutText();
}

TEST_P(AboutBox, NamesTheRunningStory) {
    ASSERT_TRUE(Start());
    app->Frame().SetTitle(GetParam().title);
    user_options.story_path = GetParam().story_path;
    // No story is started here: the header and the running flag are set by hand. The global header
    // is saved and put back before the check, so that nothing of it reaches later tests; TearDown
    // resets the user options.
    StoryHeader saved = header;
    header.release = 7;
    // Seven bytes: the six digits and the terminating NUL.
    std::memcpy(header.serial, "880429", 7);
    user_options.story_running = 1;
    std::string text = AboutText();
    user_options.story_running = 0;
    header = saved;
    EXPECT_EQ(text, GetParam().text);
}

// With the title "Tellmoor" or the file's own name, the box names the file: the part after the
// last slash or backslash, cut behind its dot, so /games/tale.dat gives "tale." and noext stays
// whole. Another title, as "Zork I", is shown instead of the file name.
INSTANTIATE_TEST_SUITE_P(
    Table, AboutBox,
    ::testing::Values(AboutCase{"Tellmoor", "/games/tale.dat", "Story: tale.\nRelease: 7  SerialNo: 880429"},
                      AboutCase{"Tellmoor", "\\games\\old.z3", "Story: old.\nRelease: 7  SerialNo: 880429"},
                      AboutCase{"Tellmoor", "tale.dat", "Story: tale.\nRelease: 7  SerialNo: 880429"},
                      AboutCase{"Tellmoor", "/games/noext", "Story: noext\nRelease: 7  SerialNo: 880429"},
                      AboutCase{"tale.dat", "/games/tale.dat", "Story: tale.\nRelease: 7  SerialNo: 880429"},
                      AboutCase{"Zork I", "/games/zork1.z5", "Story: Zork I\nRelease: 7  SerialNo: 880429"}));
