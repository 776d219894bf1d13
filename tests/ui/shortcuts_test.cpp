// shortcuts_test.cpp: taps on the compass and on words, the command shortcuts, the hot-key
// commands, the Alt letters and the macro items, on a device of 8 x 16 pixel cells. The
// compass's geometry is the handheld's, its picture at (180, 20); the view places it at its
// right edge.
#include "resources/resources.h"
#include "tests/ui/view_fixture.h"

using namespace resources;

// The point is in pixels of the handheld's geometry. EXPECT_STREQ takes two null pointers as equal
// and a null pointer and a text as different, so the cases without a direction need no test of
// their own.
struct CompassCase {
    int x, y;
    const char* direction;  // nullptr: no direction
};

class CompassGeometry : public ::testing::TestWithParam<CompassCase> {};

TEST_P(CompassGeometry, GivesTheDirectionOfTheCellUnderThePoint) {
    EXPECT_STREQ(CVorlixCEView::CompassText(GetParam().x, GetParam().y), GetParam().direction);
}

// The cases pin both sides of the borders. The columns run from x 179 to 195, 196 to 212 and 213
// to 229, the rows from y 19 to 33, 34 to 48 and 49 to 63, so a cell is 17 by 15 pixels. The area
// begins one pixel left of and above the picture at (180, 20).
INSTANTIATE_TEST_SUITE_P(Table, CompassGeometry,
                         ::testing::Values(CompassCase{190, 25, "NorthWest"},
                                           CompassCase{179, 19, "NorthWest"},
                                           CompassCase{195, 33, "NorthWest"},
                                           CompassCase{196, 19, "North"},
                                           CompassCase{212, 33, "North"},
                                           CompassCase{213, 33, "NorthEast"},
                                           CompassCase{229, 19, "NorthEast"},
                                           CompassCase{185, 34, "West"},
                                           CompassCase{200, 40, nullptr},  // the centre
                                           CompassCase{212, 48, nullptr},
                                           CompassCase{220, 40, "East"},
                                           CompassCase{179, 49, "SouthWest"},
                                           CompassCase{200, 63, "South"},
                                           CompassCase{229, 63, "SouthEast"},
                                           CompassCase{178, 25, nullptr},  // the left edge
                                           CompassCase{230, 25, nullptr},
                                           CompassCase{190, 18, nullptr},  // the top edge
                                           CompassCase{190, 64, nullptr}));

// The middle of a cell, in pixels.
constexpr int X(int column) { return column * 8 + 4; }
// Row 2 covers the pixels 32 to 47, and Y(2) is 40.
constexpr int Y(int row) { return row * 16 + 8; }

// A test puts words on the grid, starts a read, and sends taps, keys or commands through backend.
// WaitUntilBlocked lets the reader use up what was queued, and FinishRead gives the code that
// ended the read, with the text in line.
class TapTest : public ViewTest {
protected:
    // At 8 x 16 pixels a cell, 40 columns and 6 rows make a device of 320 x 96 pixels.
    static constexpr int device_columns = 40;
    static constexpr int device_rows = 6;

    TapTest() : ViewTest(device_columns, device_rows, 8, 16) {}

    void SetUp() override {
        ViewTest::SetUp();
        user_options.show_compass = 0;
    }
    // The options outlive the fixture, so the compass and the macros a test switched on are taken
    // back here.
    void TearDown() override {
        user_options.show_compass = 0;
        user_options.macro_count = 0;
        ViewTest::TearDown();
    }

    // Puts text on the grid; what is typed is echoed on the last row.
    void Put(int row, int column, const char* text) {
        view().SetCursor(row, column, false);
        view().PutString(text);
        // The cursor leaves the text just written, since an echo on top of it would change the
        // words that later taps look up.
        view().SetCursor(device_rows - 1, 0, false);
    }
    // Once the reader has taken what was queued: whether that ended the line, and the line
    // (ended with a return if it was not).
    void ExpectLine(const char* expected, bool ended) {
        // Without this wait reader_done could be looked at before the queued input was handled,
        // and a line about to end would count as open.
        WaitUntilBlocked();
        EXPECT_EQ(reader_done.load(), ended);
        if (!reader_done) Type("\r");
        // The result is 13 both for a line the input itself ended and for one ended by the return
        // above.
        EXPECT_EQ(FinishRead(), 13);
        EXPECT_STREQ(line, expected);
    }
};

struct CompassTapCase {
    int show_compass;
    int x, y;
    const char* line;
    bool tap_ends_line;
};

class CompassTap : public TapTest, public ::testing::WithParamInterface<CompassTapCase> {};

TEST_P(CompassTap, TypesADirectionOnlyWhileTheCompassIsShown) {
    user_options.show_compass = GetParam().show_compass;
    // The compass takes columns away from the grid, so the grid has to be made again after the
    // option changes.
    view().ReleaseGrid();
    view().PrepareGrid();
    // The word covers the pixels 176 to 207 in row 1. The point (190, 25) therefore lies on it
    // when the compass is hidden, and on NorthWest when it is shown.
    Put(1, 22, "lamp");
    StartLine(40);
    Type("go ");
    // The point in the compass's geometry, where the compass is shown.
    int shift = GetParam().show_compass ? view().CompassLeft() - 180 : 0;
    // With the compass shown its left edge is at 269, so the shift is 89 and a tap at 190 becomes
    // one at 279. Hidden, the point is used as it is.
    backend.Tap(GetParam().x + shift, GetParam().y);
    ExpectLine(GetParam().line, GetParam().tap_ends_line);
}

// The same point sends a direction with the compass shown and types lamp with a blank after it
// when hidden. A tap on the centre leaves the line open, while one just left of the compass finds
// no word and sends the line as it stands.
INSTANTIATE_TEST_SUITE_P(Table, CompassTap,
                         ::testing::Values(CompassTapCase{1, 190, 25, "go NorthWest", true},
                                           CompassTapCase{1, 200, 40, "go ", false},  // centre
                                           CompassTapCase{1, 178, 25, "go ", true},  // beside it: no word
                                           CompassTapCase{0, 190, 25, "go lamp ", false}));

TEST_F(TapTest, TheCompassStandsAtTheRightEdgeOutsideTheStorysScreen) {
    user_options.show_compass = 1;
    view().ReleaseGrid();
    view().PrepareGrid();
    // 40 columns of 8 pixels: the picture's 49 pixels, 2 from the edge, and a blank cell.
    EXPECT_EQ(view().CompassLeft(), 320 - 49 - 2);
    // Left of the compass at 269 there is room for 33 whole columns, and one stays blank, which
    // leaves 32. The check below says the same in pixels: 33 * 8 = 264, not beyond 269.
    EXPECT_EQ(view().GetColumns(), 32);
    EXPECT_GE(view().CompassLeft(), (view().GetColumns() + 1) * 8);
    user_options.show_compass = 0;
    view().ReleaseGrid();
    view().PrepareGrid();
    EXPECT_EQ(view().GetColumns(), 40);
}

struct WordCase {
    int x, y;
    const char* word;
};

class WordSearch : public TapTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(WordSearch, FindsTheWordOfLettersAroundThePoint) {
    // In this row lantern takes the columns 6 to 12, self 15 to 18, portrait 20 to 27 and x2y 29
    // to 31.
    Put(2, 0, "brass lantern, self-portrait x2y");
    Put(3, 36, "word");
    // This word begins right after the last cell of row 3 in reading order, so a search that ran
    // on past the row's end would join it to word.
    Put(4, 0, "next");
    EXPECT_EQ(view().WordAt(GetParam().x, GetParam().y), GetParam().word);
}

// The word is taken from the blank before it up to the first character that is not a letter,
// wherever in it the point lies. So column 22, inside portrait, gives self, and column 31, on the
// y, gives x. At -3 the bounds must be checked before dividing: -3 / 8 is 0 in C++, which would
// find brass in column 0.
INSTANTIATE_TEST_SUITE_P(Table, WordSearch,
                         ::testing::Values(WordCase{X(3), Y(2), "brass"},
                                           WordCase{X(11), Y(2), "lantern"},  // its second half
                                           WordCase{X(13), Y(2), "lantern"},  // the comma after it
                                           WordCase{X(14), Y(2), "lantern"},  // the blank after it
                                           WordCase{X(33), Y(2), ""},  // a blank after a blank
                                           WordCase{X(22), Y(2), "self"},  // cut at the hyphen
                                           WordCase{X(31), Y(2), "x"},     // cut at the digit
                                           WordCase{X(39), Y(3), "word"},  // not into row 4
                                           WordCase{X(2), Y(6), ""},       // below the grid
                                           WordCase{X(40), Y(2), ""},      // right of it
                                           WordCase{-3, Y(2), ""}));

struct TypedShortcutCase {
    int command;
    const char* line;
    bool ends_line;
};

class TypedShortcut : public TapTest, public ::testing::WithParamInterface<TypedShortcutCase> {};

TEST_P(TypedShortcut, ReplacesTheTypedLineWithItsText) {
    StartLine(40);
    // These letters must be gone from the result, which shows that the command replaces the line
    // and does not add to it.
    Type("xyz");
    backend.Command(GetParam().command);
    ExpectLine(GetParam().line, GetParam().ends_line);
}

// Texts with a blank at the end wait for an object, and Inventory, Save and Restore are sent at
// once. Look is whole but stays open, because a tapped word can still make it Look at.
INSTANTIATE_TEST_SUITE_P(Table, TypedShortcut,
                         ::testing::Values(TypedShortcutCase{command_look, "Look", false},
                                           TypedShortcutCase{command_take, "Take ", false},
                                           TypedShortcutCase{command_drop, "Drop ", false},
                                           TypedShortcutCase{command_inventory, "Inventory", true},
                                           TypedShortcutCase{command_go_to, "Go to ", false},
                                           TypedShortcutCase{command_open_object, "Open ", false},
                                           TypedShortcutCase{command_save_game, "Save", true},
                                           TypedShortcutCase{command_restore_game, "Restore", true},
                                           TypedShortcutCase{command_examine, "Examine ", false}));

struct ShortcutTapCase {
    int command;
    bool on_word;
    const char* line;
    bool tap_ends_line;
};

class ShortcutTap : public TapTest, public ::testing::WithParamInterface<ShortcutTapCase> {};

TEST_P(ShortcutTap, ATappedWordCompletesThePendingShortcut) {
    Put(1, 0, "lamp");
    StartLine(40);
    backend.Command(GetParam().command);
    // The command is used up before the tap is sent, so the tap meets a shortcut that is already
    // pending.
    WaitUntilBlocked();
    if (GetParam().on_word) backend.Tap(X(2), Y(1));
    else backend.Tap(X(30), Y(4));
    ExpectLine(GetParam().line, GetParam().tap_ends_line);
}

// A tap on a word adds it and sends the line, with at put in for Look. A tap on an empty cell
// sends a stand-by text: Open Door, Drop all, Take all, or Look and Go to as they are.
INSTANTIATE_TEST_SUITE_P(Table, ShortcutTap,
                         ::testing::Values(ShortcutTapCase{command_look, true, "Look at lamp", true},
                                           ShortcutTapCase{command_look, false, "Look", true},
                                           ShortcutTapCase{command_open_object, false, "Open Door", true},
                                           ShortcutTapCase{command_open_object, true, "Open lamp", true},
                                           ShortcutTapCase{command_drop, false, "Drop all", true},
                                           ShortcutTapCase{command_take, true, "Take lamp", true},
                                           ShortcutTapCase{command_take, false, "Take all", true},
                                           ShortcutTapCase{command_go_to, false, "Go to ", true},
                                           ShortcutTapCase{command_go_to, true, "Go to lamp", true},
                                           // Examine leaves no shortcut pending.
                                           ShortcutTapCase{command_examine, true, "Examine lamp ", false}));

// A tapped word brings its own blank, so two taps build brass lamp with a blank at the end. The
// line stays open until the tap on an empty cell, which adds nothing.
TEST_F(TapTest, WithoutAShortcutAWordIsTypedAndABlankTapSendsTheLine) {
    Put(1, 0, "brass lamp");
    StartLine(40);
    backend.Tap(X(1), Y(1));
    WaitUntilBlocked();
    backend.Tap(X(8), Y(1));
    WaitUntilBlocked();
    EXPECT_FALSE(reader_done);
    backend.Tap(X(30), Y(4));
    EXPECT_EQ(FinishRead(), 13);
    EXPECT_STREQ(line, "brass lamp ");
}

TEST_F(TapTest, AShortcutIsPendingForOneLineOnly) {
    Put(1, 0, "lamp");
    StartLine(40);
    backend.Command(command_look);
    WaitUntilBlocked();
    backend.Tap(X(1), Y(1));
    EXPECT_EQ(FinishRead(), 13);
    EXPECT_STREQ(line, "Look at lamp");
    StartLine(40);
    // The same tap that completed Look at before now types the bare word and leaves the line open,
    // so the shortcut ended with the first line.
    backend.Tap(X(1), Y(1));
    WaitUntilBlocked();
    EXPECT_FALSE(reader_done);
    Type("\r");
    EXPECT_EQ(FinishRead(), 13);
    EXPECT_STREQ(line, "lamp ");
}

struct HotKeyCase {
    int command;  // 0: the letter typed with Alt
    char letter;
    int code;     // 0: none, and the line goes on
};

class HotKeyInput : public TapTest, public ::testing::WithParamInterface<HotKeyCase> {};

TEST_P(HotKeyInput, EndsTheLineWithTheHotKeysCode) {
    StartLine(40);
    Type("half");
    // A command of 0 selects the Alt letter, and the letter of the command cases is not used.
    if (GetParam().command) backend.Command(GetParam().command);
    else backend.AltKey(GetParam().letter);
    WaitUntilBlocked();
    // Without a hot key the line is still open, so the test sends the return itself and expects
    // the ordinary 13.
    if (!GetParam().code) {
        EXPECT_FALSE(reader_done);
        Type("\r");
    }
    EXPECT_EQ(FinishRead(), GetParam().code ? GetParam().code : 13);
}

// The three commands give the same codes as Alt with x, u and n. Alt with q belongs to no hot key
// and leaves the line open.
INSTANTIATE_TEST_SUITE_P(Table, HotKeyInput,
                         ::testing::Values(HotKeyCase{command_quit_story, 0, 1005},
                                           HotKeyCase{command_undo_turn, 0, 1003},
                                           HotKeyCase{command_new_game, 0, 1004},
                                           HotKeyCase{0, 'd', 1006}, HotKeyCase{0, 'h', 1007},
                                           HotKeyCase{0, 'n', 1004}, HotKeyCase{0, 'p', 1001},
                                           HotKeyCase{0, 'r', 1000}, HotKeyCase{0, 's', 1002},
                                           HotKeyCase{0, 'u', 1003}, HotKeyCase{0, 'x', 1005},
                                           HotKeyCase{0, 'q', 0}));

TEST_F(TapTest, AnAltLetterDuringAKeyReadIsTheHotKey) {
    // This read waits for a single key instead of a line, and the Alt letter ends it with the same
    // 1003 as in a line.
    StartRead([this] { return view().ReadKey(0); });
    backend.AltKey('u');
    EXPECT_EQ(FinishRead(), 1003);
}

TEST_F(TapTest, TapsAndCommandsWhileTheInterpreterIsBusyWaitForItsNextRead) {
    user_options.macro_count = 1;
    user_options.macro_actions[0] = "wait";
    Put(1, 0, "lamp");
    // No read is running yet, so everything down to the Alt letter is queued. The first tap types
    // lamp, the Look command replaces that, and the second tap completes it: three inputs make the
    // first line.
    backend.Tap(X(1), Y(1));
    backend.Command(command_look);
    backend.Tap(X(1), Y(1));
    backend.Command(command_inventory);
    backend.Command(first_macro_command);
    backend.AltKey('u');
    const char* lines[] = {"Look at lamp", "Inventory", "wait"};
    for (const char* expected : lines) {
        // A read takes input up to the end of its own line and leaves the rest. The next reads
        // therefore find Inventory, then the macro's text, and last the Alt letter with 1003.
        StartLine(40);
        EXPECT_EQ(FinishRead(), 13);
        EXPECT_STREQ(line, expected);
    }
    StartLine(40);
    EXPECT_EQ(FinishRead(), 1003);
}

TEST_F(TapTest, AMacroItemTypesItsActionAsAWholeLine) {
    user_options.macro_count = 2;
    user_options.macro_actions[0] = "look";
    user_options.macro_actions[1] = "inventory";
    StartLine(40);
    Type("xyz");
    // The offset from first_macro_command is the index of the macro, so + 1 runs the second
    // action. It replaces the typed letters and sends the line.
    backend.Command(first_macro_command + 1);
    EXPECT_EQ(FinishRead(), 13);
    EXPECT_STREQ(line, "inventory");
    // An item beyond the macros does nothing.
    StartLine(40);
    // With a count of 2 the valid offsets are 0 and 1. An offset of 2 leaves the line open and
    // empty.
    backend.Command(first_macro_command + 2);
    WaitUntilBlocked();
    EXPECT_FALSE(reader_done);
    Type("\r");
    EXPECT_EQ(FinishRead(), 13);
    EXPECT_STREQ(line, "");
}
