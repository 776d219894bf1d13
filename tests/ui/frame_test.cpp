// frame_test.cpp: the main frame: the option commands and their check marks, the compass
// option, the command bar of both states with the Macro popup, and the Macros dialog.
#include "tests/ui/app_fixture.h"
#include "ui/Settings.h"

using namespace resources;
using platform::HeadlessDialog;

// Drives the main frame on a headless backend: a test starts the program, sends commands or a
// dialog script, and then compares user_options, the command bar, the painted picture or the
// settings file with what it expects. The program and the tests share user_options, so a test may
// set an option by hand and watch the frame follow it. Settings have to be written before Start,
// which reads them. The story's command bar has to be up, through UpdateMenu(true) or a real
// story, before MacroPopup is called.
class FrameTest : public AppTest {
protected:
    // The bar that a story's start or end sets, without a story.
    void UpdateMenu(bool story_running) {
        // The flag has to be set before the message, since the frame chooses the bar by it.
        user_options.story_running = story_running;
        platform::SendMessage(app->Frame(), UM_UPDATE_MENU);
        // The flag goes back to 0 even after true. The story's bar stays up all the same, because
        // no second message follows.
        user_options.story_running = 0;
    }
    // Only the story's bar has the macros in popup 1. On the idle bar the same index holds the
    // options, so the bar is checked first.
    std::vector<std::string> MacroPopup() {
        EXPECT_EQ(backend.menu_bar, story_menu);
        return PopupTexts(1);
    }
    // Runs "Edit Macros" with a script for the dialog.
    void EditMacros(std::function<void(HeadlessDialog&)> script) {
        // The script has to be queued before the command, because the dialog opens, runs it and
        // closes while Command is still at work. This is why a script may capture the caller's
        // locals by reference.
        backend.dialog_scripts.push_back(std::move(script));
        backend.Command(command_edit_macros);
        EXPECT_EQ(backend.dialogs_shown.back(), 140);
    }
    // Fills both fields and presses Add. The dialog decides whether that adds a macro, changes one
    // or is refused, so callers look at the list or the message boxes afterwards.
    static void Add(HeadlessDialog& dialog, const std::string& name, const std::string& action) {
        dialog.SetText(macro_name, name);
        dialog.SetText(macro_action, action);
        dialog.Press(macro_add);
    }
    static void Select(HeadlessDialog& dialog, const std::string& name) {
        // The list is sorted, so a macro's place changes as others come and go, and it is looked
        // up by name here.
        const std::vector<std::string>& items = dialog.ListItems(macro_list);
        auto found = std::find(items.begin(), items.end(), name);
        // A failed ASSERT returns from this helper only: the calling script goes on with the
        // selection it had, and the test is marked as failed.
        ASSERT_NE(found, items.end()) << name;
        dialog.Select(macro_list, int(found - items.begin()));
    }
    using Texts = std::vector<std::string>;
};

// Height and width change together, and a command for the font in use sets both to 0. The steps
// are 14 by 8, 0 by 0, 14 by 8, then 13 by 3 with the first font's mark gone.
TEST_F(FrameTest, TheFontCommandsChooseOneFontOrNone) {
    ASSERT_TRUE(Start());
    backend.Command(command_small_font);
    EXPECT_EQ(user_options.font_height, 14);
    EXPECT_EQ(user_options.font_width, 8);
    EXPECT_TRUE(backend.Checked(command_small_font));
    backend.Command(command_small_font);
    EXPECT_EQ(user_options.font_height, 0);
    EXPECT_EQ(user_options.font_width, 0);
    EXPECT_FALSE(backend.Checked(command_small_font));

    backend.Command(command_small_font);
    backend.Command(command_terminal_font);
    EXPECT_EQ(user_options.font_height, 13);
    EXPECT_EQ(user_options.font_width, 3);
    EXPECT_TRUE(backend.Checked(command_terminal_font));
    EXPECT_FALSE(backend.Checked(command_small_font));
    backend.Command(command_small_font);  // from the terminal font: both cleared first
    EXPECT_EQ(user_options.font_height, 14);
    EXPECT_EQ(user_options.font_width, 8);
    // A width that the settings gave alone counts as the font being chosen.
    user_options.font_height = 0;
    user_options.font_width = 3;
    // The check mark is not satisfied by the width alone, but the command is: from 0 by 3 it
    // switches the font off and does not set 13 by 3.
    EXPECT_FALSE(backend.Checked(command_terminal_font));
    backend.Command(command_terminal_font);
    EXPECT_EQ(user_options.font_width, 0);
}

// Exactly one of the two member pointers must be set. Options that the story's thread reads are
// std::atomic<int>, which a pointer to a plain int member cannot name, so they need a pointer of
// their own. Rows for plain options leave it out and get nullptr.
struct ToggleCase {
    int command;
    int UserOptions::*field;
    int on;  // the value it has when checked
    std::atomic<int> UserOptions::*shared_field = nullptr;  // in place of field: one the story reads
};

// Follows whichever pointer the case has. With field null, shared_field is used without a check of
// its own.
int option_value(const ToggleCase& c) { return c.field ? user_options.*c.field : (user_options.*c.shared_field).load(); }

class OptionToggle : public FrameTest, public ::testing::WithParamInterface<ToggleCase> {};

// Takes the option from 0 to its "on" value and back with the same command, and asks for the mark
// after each step. For the bold font the values are 0, 2, 0.
TEST_P(OptionToggle, SwitchesTheOptionAndItsCheckMark) {
    ASSERT_TRUE(Start());
    const ToggleCase& c = GetParam();
    // Some options, such as text styles and the compass, are on after Start. Without this step the
    // first command would switch them off and the expectations would be the wrong way round.
    if (c.field) user_options.*c.field = 0;
    else user_options.*c.shared_field = 0;
    // No command or message comes between the write and this check, so the mark has to be taken
    // from the option itself and not from a remembered state.
    EXPECT_FALSE(backend.Checked(GetParam().command));
    backend.Command(GetParam().command);
    EXPECT_EQ(option_value(c), GetParam().on);
    EXPECT_TRUE(backend.Checked(GetParam().command));
    backend.Command(GetParam().command);
    EXPECT_EQ(option_value(c), 0);
    EXPECT_FALSE(backend.Checked(GetParam().command));
}

// Bold is 2 and not 1 because base_style holds style bits: it is the bit that the view's
// CurrentStyle shows once the command has run.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionToggle,
    ::testing::Values(ToggleCase{command_bold_font, &UserOptions::base_style, 2},
                      ToggleCase{command_text_styles, &UserOptions::use_styles, 1},
                      ToggleCase{command_colours, &UserOptions::use_colours, 1},
                      ToggleCase{command_expand_abbreviations, nullptr, 1, &UserOptions::expand_abbreviations},
                      ToggleCase{command_tandy_bit, nullptr, 1, &UserOptions::tandy_bit},
                      ToggleCase{command_ignore_errors, nullptr, 1, &UserOptions::ignore_errors},
                      ToggleCase{command_show_compass, &UserOptions::show_compass, 1}));

// The option starts at 1, so two switches bring it back to 1. A warning at either of them would be
// left in message_boxes.
TEST_F(FrameTest, TextStylesAreOnInAFreshInstallationAndSwitchWithoutAWarning) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(backend.Checked(command_text_styles));
    backend.Command(command_text_styles);
    backend.Command(command_text_styles);
    EXPECT_EQ(user_options.use_styles, 1);
    EXPECT_TRUE(backend.message_boxes.empty());
}

TEST_F(FrameTest, TheOptionsAreOfferedWhileAStoryRunsAndShowAtOnce) {
    ASSERT_TRUE(Start(lantern));
    ASSERT_TRUE(WaitForInput());
    // This has to be an ASSERT: popups 1 and 2 are indexed next, and a shorter bar would be read
    // past its end.
    ASSERT_GE(backend.command_bar.popups.size(), 3u);
    EXPECT_EQ(backend.command_bar.popups[1].title, "Macro");  // where the macros go
    EXPECT_EQ(PopupTexts(2).front(), "Use Small Font");
    CVorlixCEView& view = app->View();
    // Taken before the font changes, to compare with the grid afterwards.
    int rows = view.GetRows();

    backend.Command(command_bold_font);
    EXPECT_EQ(view.CurrentStyle() & 2, 2);  // text from now on is bold
    backend.Command(command_text_styles);
    EXPECT_EQ(user_options.use_styles, 0);
    backend.Command(command_colours);
    EXPECT_EQ(user_options.use_colours, 0);
    EXPECT_EQ(view.CurrentColour(), default_colour);  // the display's own colours
    // One switch each from a fresh start: the first two options go from 0 to 1, while
    // ignore_errors starts at 1 and goes to 0.
    for (int command : {command_expand_abbreviations, command_tandy_bit, command_ignore_errors})
        backend.Command(command);
    EXPECT_EQ(user_options.expand_abbreviations, 1);
    EXPECT_EQ(user_options.tandy_bit, 1);
    EXPECT_EQ(user_options.ignore_errors, 0);

    // A font of another cell size gives the grid another size at once, the story waiting.
    backend.Command(command_small_font);
    EXPECT_EQ(user_options.font_height, 14);
    // Waiting here lets the work that the font change sets off finish before the grid is read and
    // the next line is played.
    ASSERT_TRUE(WaitForInput());
    EXPECT_EQ(view.GetRows(), rows);  // the headless device's cells keep their size
    EXPECT_TRUE(Play("look"));
}

// The menu switches the options that the interpreter thread reads while the story computes,
// looking words up all the while: under ThreadSanitizer this shows that they are read safely.
// (Ignore Runtime Errors, read at each error, is shared the same way as Expand Abbreviations.)
TEST_F(FrameTest, OptionsSwitchedWhileTheStoryComputesAreReadSafely) {
    ASSERT_TRUE(Start(TELLMOOR_FIXTURES "/view/busy.z5"));
    ASSERT_TRUE(WaitForInput());
    backend.Type("x lamp\r");
    int switches = 0;
    // PumpUntil runs this condition again and again, and each run switches both options once. The
    // story must both wait for input and have printed "Done.": right after the typing it may still
    // look blocked from the prompt before.
    ASSERT_TRUE(backend.PumpUntil([&] {
        backend.Command(command_expand_abbreviations);
        backend.Command(command_tandy_bit);
        ++switches;
        return app->View().IsBlockedForInput() && Screen().find("Done.") != std::string::npos;
    })) << Screen();
    EXPECT_NE(Screen().find("Looked up."), std::string::npos) << Screen();
    // The option starts at 0 and each switch turns it over, so 7 switches leave 1 and 8 leave 0. A
    // lost switch would show as the wrong parity.
    EXPECT_EQ(user_options.expand_abbreviations, switches % 2);
}

// The choices are made while the story runs, and the file is read only after the story's thread
// has ended and ExitInstance has run, since options other than the macros are written at the exit.
TEST_F(FrameTest, ColoursChosenWhileAStoryRunsAreTheUsersOwnAtTheExit) {
    ASSERT_TRUE(Start(lantern));
    ASSERT_TRUE(WaitForInput());
    backend.Command(command_colours);
    backend.Command(command_small_font);
    backend.Command(command_exit);
    ASSERT_TRUE(WaitForEnd());
    ASSERT_TRUE(app->ExitInstance());
    EXPECT_NE(ReadSettings().find("UseCols=0"), std::string::npos) << ReadSettings();
    EXPECT_NE(ReadSettings().find("FontHeight=14"), std::string::npos) << ReadSettings();
}

TEST_F(FrameTest, WithoutAStoryTheScreenSaysHowToOpenOne) {
    ASSERT_TRUE(Start());
    backend.Invalidate(true);
    ASSERT_TRUE(backend.PaintIfInvalid());
    std::string screen;
    // The rows are joined with line ends so that a single search also proves that the two lines
    // stand on successive rows.
    for (int row = 0; row < 8; ++row) screen += backend.DrawnRow(row) + "\n";
    EXPECT_NE(screen.find(" To open a story: Ctrl+O, or File > Open Story File,\n"
                          " or start Tellmoor with it: tellmoor STORY\n"), std::string::npos) << screen;
}

TEST_F(FrameTest, HelpShowsWhatTheKeysAndTheMouseDo) {
    ASSERT_TRUE(Start());
    // On the idle bar popup 2 is the help. On the story's bar the options stand there, because the
    // Macro popup comes before them.
    EXPECT_EQ(PopupTexts(2), (Texts{"Keys", "Mouse", "-", "About"}));
    backend.Command(command_help_keys);
    backend.Command(command_help_mouse);
    ASSERT_EQ(backend.message_boxes.size(), 2u);
    EXPECT_NE(backend.message_boxes[0].find("Ctrl+Left, Ctrl+Right: by words"), std::string::npos);
    EXPECT_NE(backend.message_boxes[0].find("Page Up, Page Down"), std::string::npos);
    EXPECT_NE(backend.message_boxes[1].find("A click on a word types it"), std::string::npos);
}

TEST_F(FrameTest, ShowCompassRepaintsTheViewWithOrWithoutTheCompass) {
    ASSERT_TRUE(Start(lantern));
    ASSERT_TRUE(WaitForInput());
    backend.Resize(90, 25);
    // The compass takes 8 columns, so a device of 90 leaves the story 82.
    ASSERT_TRUE(backend.PumpUntil([&] { return int(app->View().GridText().at(0).size()) == 82; }));
    backend.FireTimers();
    // This paints what the resize left to do, so that the paints checked below come from the
    // compass command. The result is not checked, as there may be nothing left to paint.
    backend.PaintIfInvalid();
    EXPECT_EQ(backend.painted_bitmap, compass_bitmap);  // shown in a fresh installation
    backend.Command(command_show_compass);
    EXPECT_EQ(user_options.show_compass, 0);
    EXPECT_FALSE(backend.Checked(command_show_compass));
    EXPECT_TRUE(backend.PaintIfInvalid());
    // The test does not clear painted_bitmap here, so the 0 has to come from the command and its
    // repaint.
    EXPECT_EQ(backend.painted_bitmap, 0);
    backend.Command(command_show_compass);
    EXPECT_TRUE(backend.PaintIfInvalid());
    EXPECT_EQ(backend.painted_bitmap, compass_bitmap);
}

// Stories lay out their status lines for 80 columns: the compass takes no screen of 80 columns
// or more below 80, and stands beside a narrower one, which such stories do not fit anyway.
TEST_F(FrameTest, TheCompassStandsAsideWhereItWouldLeaveAStoryFewerThanEightyColumns) {
    struct Case {
        int device_columns, story_columns;
        bool compass;
    };
    ASSERT_TRUE(Start(lantern));
    ASSERT_TRUE(WaitForInput());
    // With 8 columns for the compass, 87 would leave 79, so the story keeps all 87 and the compass
    // goes. 88 leaves exactly 80 and the compass stays. 79 is below 80 to begin with, so the
    // compass stands there too and leaves 71.
    for (Case c : {Case{80, 80, false}, Case{87, 87, false}, Case{88, 80, true}, Case{100, 92, true},
                   Case{79, 71, true}, Case{40, 32, true}}) {
        SCOPED_TRACE(c.device_columns);
        backend.Resize(c.device_columns, 25);
        ASSERT_TRUE(backend.PumpUntil([&] { return int(app->View().GridText().at(0).size()) == c.story_columns; }))
            << app->View().GridText().at(0).size();
        // Cleared for each size, so that a compass painted at the size before cannot pass for one
        // painted now.
        backend.painted_bitmap = 0;
        backend.Invalidate(true);
        backend.PaintIfInvalid();
        EXPECT_EQ(backend.painted_bitmap, c.compass ? compass_bitmap : 0);
    }
}

// The settings text follows the "[Defaults]" line. The popup lists every item in order, the
// separator "-" included. The name becomes part of the test's name, so it must be unique and made
// of letters and digits.
struct MacroPopupCase {
    const char* name;
    const char* settings;
    std::vector<std::string> popup;
};

class MacroPopupOfSettings : public FrameTest, public ::testing::WithParamInterface<MacroPopupCase> {};

TEST_P(MacroPopupOfSettings, TheStoryBarComesWithTheMacrosOfTheSettings) {
    WriteSettings(std::string("[Defaults]\n") + GetParam().settings);
    ASSERT_TRUE(Start());
    UpdateMenu(true);
    EXPECT_EQ(MacroPopup(), GetParam().popup);
    EXPECT_EQ(PopupTexts(0).front(), "Exit Tellmoor");
    EXPECT_EQ(backend.command_bar.buttons.size(), 6u);
    const std::vector<platform::MenuItem>& items = backend.command_bar.popups[1].items;
    // The last two items are the separator and "Edit Macros"; those before them are macros, whose
    // commands count up from first_macro_command. Writing i + 2 < size keeps the unsigned size
    // from wrapping below zero, and with two items the loop does nothing.
    for (size_t i = 0; i + 2 < items.size(); ++i) EXPECT_EQ(items[i].command, first_macro_command + int(i));
    EXPECT_EQ(items.back().command, command_edit_macros);
    UpdateMenu(false);
    EXPECT_EQ(backend.menu_bar, idle_menu);
    EXPECT_EQ(PopupTexts(1).size(), 14u);  // Options as it was
}

// The count is held between 0 and 10: -3 gives no macro, and 15 gives ten, so MacroName11 is left
// out. Without a count there is one macro. Only the first macro gets a name of its own when the
// file has none; the others stay blank.
INSTANTIATE_TEST_SUITE_P(
    Table, MacroPopupOfSettings,
    ::testing::Values(
        MacroPopupCase{"Fresh", "", {"Macro1", "-", "Edit Macros"}},
        MacroPopupCase{"ThreeOfWhichTwoUnnamed", "NumMacros=3\n", {"Macro1", "", "", "-", "Edit Macros"}},
        MacroPopupCase{"NamedInTheFile", "NumMacros=2\nMacroName1=Look\nMacroName2=Score\n",
                       {"Look", "Score", "-", "Edit Macros"}},
        MacroPopupCase{"None", "NumMacros=0\n", {"-", "Edit Macros"}},
        MacroPopupCase{"BelowZero", "NumMacros=-3\n", {"-", "Edit Macros"}},
        MacroPopupCase{"AboveTen", "NumMacros=15\nMacroName10=Ten\nMacroName11=Eleven\n",
                       {"Macro1", "", "", "", "", "", "", "", "", "Ten", "-", "Edit Macros"}}),
    [](const auto& info) { return std::string(info.param.name); });

// OK writes the macros even when nothing was edited. Comparing the whole file also shows that no
// other setting is written with them.
TEST_F(FrameTest, OkOnAFreshInstallationGivesTheFirstMacroAndWritesItsKeys) {
    ASSERT_TRUE(Start());
    UpdateMenu(true);
    Texts listed;
    EditMacros([&](HeadlessDialog& dialog) {
        listed = dialog.ListItems(macro_list);
        dialog.Press(platform::dialog_ok);
    });
    EXPECT_EQ(listed, Texts{"Macro1"});
    EXPECT_EQ(MacroPopup(), (Texts{"Macro1", "-", "Edit Macros"}));
    EXPECT_EQ(ReadSettings(), "[Defaults]\nNumMacros=1\nMacroName1=Macro1\nMacroAction1=Macro1Action\n");
}

TEST_F(FrameTest, TheListIsSortedAndASelectedMacroShowsItsNameAndAction) {
    WriteSettings("[Defaults]\nNumMacros=3\nMacroName1=b\nMacroAction1=go north\nMacroName2=A\n"
                  "MacroAction2=look\nMacroName3=c\nMacroAction3=score\n");
    ASSERT_TRUE(Start());
    EditMacros([&](HeadlessDialog& dialog) {
        // The file has the order b, A, c, so list position 1 is the file's first macro. The name
        // and action shown have to follow the macro, not its place in the list.
        EXPECT_EQ(dialog.ListItems(macro_list), (Texts{"A", "b", "c"}));
        EXPECT_EQ(dialog.GetListSelection(macro_list), -1);
        dialog.Select(macro_list, 1);
        EXPECT_EQ(dialog.GetText(macro_name), "b");
        EXPECT_EQ(dialog.GetText(macro_action), "go north");
        dialog.Select(macro_list, 0);
        EXPECT_EQ(dialog.GetText(macro_action), "look");
    });
}

TEST_F(FrameTest, AddedMacrosAppearInThePopupAndComeBackInTheNextRun) {
    WriteSettings("[Defaults]\nFontHeight=13\n");
    ASSERT_TRUE(Start());
    UpdateMenu(true);
    user_options.font_height = 14;  // other settings wait for the exit
    EditMacros([&](HeadlessDialog& dialog) {
        // Blanks and line ends around both texts are cut off, so the macro is kept as "Score" with
        // the action "score".
        Add(dialog, "  Score ", " score\n");
        EXPECT_EQ(dialog.ListItems(macro_list), (Texts{"Macro1", "Score"}));
        EXPECT_EQ(dialog.GetListSelection(macro_list), 1);
        dialog.Press(platform::dialog_ok);
    });
    EXPECT_EQ(MacroPopup(), (Texts{"Macro1", "Score", "-", "Edit Macros"}));
    EXPECT_EQ(user_options.macro_count, 2);
    EXPECT_EQ(user_options.macro_actions[1], "score");
    // FontHeight stays 13 in the file although user_options holds 14: OK writes the macro keys
    // alone.
    EXPECT_EQ(ReadSettings(), "[Defaults]\nFontHeight=13\nNumMacros=2\nMacroName1=Macro1\n"
                              "MacroAction1=Macro1Action\nMacroName2=Score\nMacroAction2=score\n");

    // The options are reset first, so that the values checked below can only come from the file.
    reset_user_options();
    load_settings(platform::ProfileStore(SettingsPath()));
    EXPECT_EQ(user_options.macro_count, 2);
    EXPECT_EQ(user_options.macro_names[1], "Score");
    EXPECT_EQ(user_options.macro_actions[1], "score");
}

TEST_F(FrameTest, AddWithTheNameOfAMacroGivesItTheNewAction) {
    ASSERT_TRUE(Start());
    UpdateMenu(true);
    EditMacros([&](HeadlessDialog& dialog) {
        Add(dialog, "Look", "look");
        Select(dialog, "Macro1");
        // Selecting has put "Macro1" in the name field, so Add finds that name in use and replaces
        // the action; the list keeps its two entries.
        dialog.SetText(macro_action, "inventory");
        dialog.Press(macro_add);
        EXPECT_EQ(dialog.ListItems(macro_list), (Texts{"Look", "Macro1"}));
        dialog.Press(platform::dialog_ok);
    });
    // The popup keeps the order in which the macros were made, while the dialog's list is sorted.
    EXPECT_EQ(MacroPopup(), (Texts{"Macro1", "Look", "-", "Edit Macros"}));
    EXPECT_EQ(user_options.macro_actions[0], "inventory");
}

TEST_F(FrameTest, AMacroNeedsANameAndThereAreTenAtMost) {
    ASSERT_TRUE(Start());
    UpdateMenu(true);
    EditMacros([&](HeadlessDialog& dialog) {
        // A name of one blank is empty once it is trimmed, so it is refused like no name at all.
        Add(dialog, " ", "look");
        EXPECT_EQ(dialog.ListItems(macro_list).size(), 1u);
        // Macro1 is there from the start, so M2 to M10 fill the list to ten and the next one has
        // to be refused.
        for (int i = 2; i <= 10; ++i) Add(dialog, "M" + std::to_string(i), "x");
        EXPECT_EQ(dialog.ListItems(macro_list).size(), 10u);
        Add(dialog, "Eleventh", "x");
        EXPECT_EQ(dialog.ListItems(macro_list).size(), 10u);
        dialog.Press(platform::dialog_ok);
    });
    EXPECT_EQ(backend.message_boxes,
              (Texts{"A macro needs a name", "There can be no more than ten macros"}));
    EXPECT_EQ(user_options.macro_count, 10);
    // Ten macros, the separator and "Edit Macros" make 12.
    EXPECT_EQ(MacroPopup().size(), 12u);
}

TEST_F(FrameTest, DeletedMacrosLeaveThePopupAndTheirKeysTheFile) {
    WriteSettings("[Defaults]\nNumMacros=2\nMacroName1=Look\nMacroAction1=look\nMacroName2=Wait\n"
                  "MacroAction2=wait\n");
    ASSERT_TRUE(Start());
    UpdateMenu(true);
    EditMacros([&](HeadlessDialog& dialog) {
        dialog.Press(macro_delete);  // nothing selected: nothing deleted
        EXPECT_EQ(dialog.ListItems(macro_list).size(), 2u);
        Select(dialog, "Look");
        dialog.Press(macro_delete);
        EXPECT_EQ(dialog.ListItems(macro_list), Texts{"Wait"});
        EXPECT_EQ(dialog.GetText(macro_name), "");
        dialog.Press(platform::dialog_ok);
    });
    EXPECT_EQ(MacroPopup(), (Texts{"Wait", "-", "Edit Macros"}));
    // "Wait" moves from place 2 to place 1, and the keys numbered 2 are gone: the numbers run
    // without gaps and nothing stays behind beyond NumMacros.
    EXPECT_EQ(ReadSettings(), "[Defaults]\nNumMacros=1\nMacroName1=Wait\nMacroAction1=wait\n");
}

// Edits stay in the dialog until OK. Here one macro is added and another deleted, and neither
// reaches user_options, the popup or the file.
TEST_F(FrameTest, CancelChangesNothing) {
    ASSERT_TRUE(Start());
    UpdateMenu(true);
    EditMacros([&](HeadlessDialog& dialog) {
        Add(dialog, "Look", "look");
        Select(dialog, "Macro1");
        dialog.Press(macro_delete);
        dialog.Press(platform::dialog_cancel);
    });
    EXPECT_EQ(MacroPopup(), (Texts{"Macro1", "-", "Edit Macros"}));
    EXPECT_EQ(user_options.macro_count, 1);
    EXPECT_EQ(user_options.macro_names[0], "Macro1");
    // There was no settings file at the start. OK would have made one even without an edit, so its
    // absence shows that Cancel writes nothing.
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
    // A dialog closed otherwise is cancelled too.
    EditMacros([&](HeadlessDialog& dialog) { Add(dialog, "Look", "look"); });
    EXPECT_EQ(user_options.macro_count, 1);
}

TEST_F(FrameTest, TheMacrosOfAStoryStartSurviveTheDialogClosingAfterTheStoryEnded) {
    ASSERT_TRUE(Start());
    UpdateMenu(true);
    // The story ends while the dialog is open.
    EditMacros([&](HeadlessDialog& dialog) {
        // This runs inside the open dialog, so the idle bar is already up when OK is pressed.
        UpdateMenu(false);
        dialog.Press(platform::dialog_ok);
    });
    EXPECT_EQ(backend.menu_bar, idle_menu);
    // On the idle bar popup 1 holds the options. OK must not put the macros in their place, so the
    // font command has to be first still.
    EXPECT_EQ(PopupTexts(1).front(), "Use Small Font");
}
