// host_test.cpp: the host operations over the view: widths, the file-name dialog, the screen
// set-up and tear-down, the [MORE] prompt and the fatal-error path.
#include "core/machine.h"
#include "host/host.h"
#include "tests/ui/view_fixture.h"

using HostTest = ViewTest;

struct WidthCase {
    int substitutes;
    // The bytes are the host's own character codes, not UTF-8: "\x9b" is code 155, the one
    // DisplayCharSubstitutesAndCoordinatesAreOneBased passes as a number.
    const char* text;
    int width;
};

class HostWidthTest : public HostTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(HostWidthTest, CountsCellsAndSkipsEmbeddedCodes) {
    user_options.ascii_substitutes = GetParam().substitutes;
    view().ReleaseGrid();
    view().PrepareGrid();  // which builds the character map for the setting
    EXPECT_EQ(host_string_width(GetParam().text), GetParam().width);
}

// In "a\tb\v" the two letters take two cells, so the tab and \v together must account for the
// other five. The last literal is split because b is a hex digit: unsplit, "\x02b" would be read
// as one escape. Its four control bytes add nothing, which leaves 2.
INSTANTIATE_TEST_SUITE_P(Table, HostWidthTest,
                         ::testing::Values(WidthCase{1, "abc", 3},
                                           WidthCase{1, "a\tb\v", 7},
                                           WidthCase{1, "\x9b", 2},          // "ae"
                                           WidthCase{1, "\xa9", 1},          // "a "
                                           WidthCase{0, "\x9b", 1},
                                           WidthCase{1, "a\x01\x02" "b\x02\x01", 2}));

// Column 3 leaves two blanks in front, then code 155 gives "ae" and 169 gives "a", hence "  aea"
// in view row 1, which is host row 2.
TEST_F(HostTest, DisplayCharSubstitutesAndCoordinatesAreOneBased) {
    host_set_cursor(2, 3);
    host_display_char(155);
    host_display_char(169);
    EXPECT_EQ(Row(1), "  aea");
    // The area runs from column 4 to column 20 of row 2, both counted from one, so the "a" in
    // column 3 is the last character left.
    host_erase_area(2, 4, 2, 20);
    EXPECT_EQ(Row(1), "  a");
}

// Displayed strings wait in the host until another operation needs the view. Row 0 is therefore
// still empty after the first call and is filled by host_set_cursor, before the cursor moves.
TEST_F(HostTest, StringsReachTheViewTogetherAndInOrderAtTheNextOperation) {
    host_display_string("ab");
    EXPECT_EQ(Row(0), "");
    host_display_string("\x01");  // a style code that lost its argument
    host_display_string("cd");
    host_set_cursor(3, 1);
    EXPECT_EQ(Row(0), "abcd");  // the lone code took no byte of the next string

    // A code whose argument ends a string takes effect for the next string.
    host_display_string("e\x01\x01");  // reverse video
    host_display_string("f");
    host_flush_display();
    EXPECT_EQ(Row(2), "ef");
    // Bit 0 of a cell's attribute is reverse video. The "e" stands before the code and stays
    // plain, while the "f" from the following string has the bit set.
    EXPECT_EQ(view().CellAttr(2, 0) & 1, 0);
    EXPECT_EQ(view().CellAttr(2, 1) & 1, 1);

    // More than the waiting room holds still arrives whole and in order.
    host_set_cursor(5, 1);
    host_display_string("12");
    // The temporary string is gone once this call returns, yet its text is compared only after the
    // flush. Row 4 holds "12" and as many y as fit in the remaining columns - 2 cells.
    host_display_string(std::string(1500, 'y').c_str());
    host_flush_display();
    EXPECT_EQ(Row(4), "12" + std::string(size_t(columns - 2), 'y'));
}

struct DialogCase {
    // An empty optional stands for a dialog that was cancelled.
    std::optional<std::string> answer;
    bool chosen;
    std::string folder;
};

class FileDialogTest : public HostTest, public ::testing::WithParamInterface<DialogCase> {};

// A chosen path sets the folder to what precedes its last separator, and a cancelled dialog must
// leave both the path and the folder as they were. The caret has to be visible again in either
// case.
TEST_P(FileDialogTest, TheChosenFileSetsTheCurrentFolder) {
    user_options.current_dir = "/before";
    backend.file_answers.push_back(GetParam().answer);
    std::string path = "unchanged";
    EXPECT_EQ(host_read_file_name(path, "story.sav", file_mode_save), GetParam().chosen);
    EXPECT_EQ(path, GetParam().chosen ? *GetParam().answer : "unchanged");
    EXPECT_EQ(user_options.current_dir, GetParam().folder);
    EXPECT_TRUE(backend.CaretVisible());
}

// Both slash and backslash count as separators. A file directly under the root keeps the separator
// as its folder, and a bare name gives an empty folder instead of leaving "/before".
INSTANTIATE_TEST_SUITE_P(Table, FileDialogTest,
                         ::testing::Values(DialogCase{"/games/zork/save1", true, "/games/zork"},
                                           DialogCase{"\\save1", true, "\\"},
                                           DialogCase{"/save1", true, "/"},
                                           DialogCase{"save1", true, ""},
                                           DialogCase{std::nullopt, false, "/before"}));

struct ScreenCase {
    int version, use_styles, use_colours, tandy, flags1;
};

class InitScreenTest : public HostTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(InitScreenTest, FillsTheHeaderAndResetRestoresTheIdleState) {
    view().ReleaseGrid();
    header = StoryHeader{};
    header.version = zbyte(GetParam().version);
    // With all bits set beforehand, each bit that the set-up clears shows in the comparison below.
    header.flags2 = 0xFFFF;
    user_options.use_styles = GetParam().use_styles;
    user_options.use_colours = GetParam().use_colours;
    user_options.tandy_bit = GetParam().tandy;
    user_options.story_running = 1;
    host_init_screen();
    EXPECT_EQ(user_options.screen_ready, 1);
    EXPECT_EQ(backend.menu_bar, 131);
    EXPECT_EQ(header.screen_cols, columns);
    EXPECT_EQ(header.screen_rows, rows);
    EXPECT_EQ(header.screen_width, columns);
    EXPECT_EQ(header.interpreter_number, 6);
    EXPECT_EQ(header.interpreter_version, 69);
    EXPECT_EQ(header.config_flags, GetParam().flags1);
    // Version 3 loses one bit more than the others: the mask is 0x01B8 and flags2 ends as 0xFE47,
    // against 0x01A8 and 0xFE57 for later versions.
    zword cleared = 0x01A8 | (GetParam().version == 3 ? 0x10 : 0);
    EXPECT_EQ(header.flags2, zword(0xFFFF & ~cleared));

    user_options.story_running = 0;
    // These are the values in force while the story runs. The changes that follow must all be
    // undone by host_reset_screen, which goes back to what held before.
    int font_height = user_options.font_height, font_width = user_options.font_width;
    user_options.use_colours = 0;  // changed while the story ran
    user_options.font_height = font_height + 3;
    user_options.font_width = font_width + 2;
    user_options.ascii_substitutes = 0;
    host_reset_screen();
    EXPECT_EQ(user_options.screen_ready, 0);
    EXPECT_EQ(user_options.use_colours, GetParam().use_colours);
    EXPECT_EQ(user_options.font_height, font_height);
    EXPECT_EQ(user_options.font_width, font_width);
    EXPECT_EQ(user_options.ascii_substitutes, 1);
    EXPECT_EQ(backend.menu_bar, 128);
    EXPECT_EQ(backend.title, "Tellmoor");
    EXPECT_FALSE(view().HasGrid());
    // The reset has left the view without a grid, so one is made again before the fixture's
    // tear-down. The tandy bit of the first row is cleared by hand so that it does not outlive the
    // test.
    user_options.tandy_bit = 0;
    view().PrepareGrid();
}

// Rows 4 to 6 separate the bits: styles add 0x0C, colours add 0x01, and 0x90 is there either way.
// Version 4 gets 0x9C although colours are on, since the colour bit belongs to version 5 and
// later.
INSTANTIATE_TEST_SUITE_P(Table, InitScreenTest,
                         ::testing::Values(ScreenCase{3, 1, 1, 1, 0x28},
                                           ScreenCase{3, 0, 1, 0, 0x20},
                                           ScreenCase{4, 1, 1, 0, 0x9C},
                                           ScreenCase{5, 0, 1, 0, 0x91},
                                           ScreenCase{5, 1, 0, 0, 0x9C},
                                           ScreenCase{8, 1, 1, 0, 0x9D}));

TEST_F(HostTest, TheKeyThatDismissesMoreIsConsumedAndThePromptErased) {
    view().SetCursor(rows - 1, 0, false);
    // The function shows the prompt and then reads one key. If the space that dismisses the prompt
    // stayed in the input, the read would return it instead of the "k".
    StartRead([] {
        host_more_prompt();
        return host_read_key(0);
    });
    EXPECT_EQ(Row(rows - 1), "[MORE]");
    EXPECT_EQ(view().CellAttr(rows - 1, 0) & 1, 1);
    Type(" ");
    backend.Type("k");
    EXPECT_EQ(FinishRead(), 'k');
    EXPECT_EQ(Row(rows - 1), "");
    // The prompt is drawn in reverse video, and that style must not carry over into the story's
    // text.
    EXPECT_EQ(view().CurrentStyle(), 0);
}

TEST_F(HostTest, WithoutMorePromptsTheStoryGoesOn) {
    host_settings.more_prompts = false;
    // No key is supplied here, so the call has to return without waiting for one.
    host_more_prompt();
    // The setting is shared with the other tests, so it is put back.
    host_settings.more_prompts = true;
    EXPECT_EQ(Row(0), "");
}

TEST_F(HostTest, AFixedSeedIsGivenAtEveryRestart) {
    host_settings.fixed_seed = 1234;
    EXPECT_EQ(host_random_seed(), 1234u);
    EXPECT_EQ(host_random_seed(), 1234u);
    host_settings.fixed_seed.reset();
}

TEST_F(HostTest, AFatalErrorShowsItsMessageAndEndsTheThreadWithCodeOne) {
    user_options.story_running = 0;
    try {
        host_fatal_error("Stack overflow");
        // FAIL leaves the test by a return, not by an exception, so the handler below sees only
        // the thread's end.
        FAIL() << "host_fatal_error returned";
    } catch (const InterpreterThreadEnd& end) {
        EXPECT_EQ(end.exit_code, 1);
    }
    // The assertion stops the test before an empty list could be indexed.
    ASSERT_EQ(backend.message_boxes.size(), 1u);
    EXPECT_EQ(backend.message_boxes[0], "Stack overflow");
}

// With a story running, the message gains the program's name and the story's path in front, and
// the running flag is cleared on the way out. The test before this one has no story running and
// expects the bare text.
TEST_F(HostTest, AnErrorWhileTheStoryLoadsNamesItsFile) {
    user_options.story_running = 1;
    user_options.story_path = "zork1.z5";
    EXPECT_THROW(host_fatal_error("Story file read error"), InterpreterThreadEnd);
    ASSERT_EQ(backend.message_boxes.size(), 1u);
    EXPECT_EQ(backend.message_boxes[0], "tellmoor: zork1.z5: Story file read error");
    EXPECT_EQ(user_options.story_running, 0);
}
