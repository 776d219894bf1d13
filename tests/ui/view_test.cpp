// view_test.cpp: the view's grid, styles, colours, scrolling and painting.
#include "tests/ui/view_fixture.h"

// A tab takes two cells and code 11 takes three, so a is in column 0, b in 3 and c in 7, which
// leaves the cursor at 8.
TEST_F(ViewTest, TabsAndCode11FillTwoAndThreeCells) {
    view().PutString("a\tb\vc");
    EXPECT_EQ(Row(0), "a  b   c");
    int row, column;
    view().GetCursor(row, column);
    EXPECT_EQ(column, 8);
}

// The two output paths treat the right edge differently. PutString drops what does not fit and
// leaves the cursor at 20, one past the last cell, while PutChar goes on counting columns without
// storing anything there.
TEST_F(ViewTest, PutStringStopsAtTheEdgeButPutCharRunsPastIt) {
    view().PutString("abcdefghijklmnopqrstuvwxyz");
    int row, column;
    view().GetCursor(row, column);
    EXPECT_EQ(Row(0), "abcdefghijklmnopqrst");
    EXPECT_EQ(column, columns);

    // x lands in the last column, 19, and moves the cursor to 20. y has no cell, yet the cursor
    // still moves on to 21, and nothing wraps into row 2.
    view().SetCursor(1, columns - 1, false);
    view().PutChar('x', false);
    view().PutChar('y', false);
    view().GetCursor(row, column);
    EXPECT_EQ(Row(1), std::string(columns - 1, ' ') + "x");
    EXPECT_EQ(column, columns + 1);
    EXPECT_EQ(Row(2), "");
}

TEST_F(ViewTest, SubstitutesAccentedCharactersWithOneOrTwoLetters) {
    // 155 is a-umlaut, shown as "ae"; 169 is a-acute, shown as "a".
    view().PutString("\x9b|\xa9|");
    // The bars show where each substitute ends: the first character fills two cells, the second
    // only one.
    EXPECT_EQ(Row(0), "ae|a|");
}

// Code 1 takes the next byte as a style and code 2 takes it as a font; neither pair fills a cell.
// The literals are split because b and c are hex digits and would otherwise be read as part of the
// escape before them.
TEST_F(ViewTest, StyleCodesInAStringChangeTheCellsAfterThem) {
    view().PutString("a\x01\x01" "b\x02\x04" "c");
    EXPECT_EQ(Row(0), "abc");
    EXPECT_EQ(view().CellAttr(0, 0) & 15, 0);
    EXPECT_EQ(view().CellAttr(0, 1) & 15, 1);
    // The font change leaves the style bits alone, so c still has style 1.
    EXPECT_EQ(view().CellAttr(0, 2) & 15, 1);
    EXPECT_EQ(view().CurrentStyle(), 1);
}

// The pair is foreground + 16 * background, the form in which the view keeps both colours in one
// number.
struct ColourCase {
    int use_colours, foreground, background, pair;
};

// ViewTest is already a gtest Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class ColourTest : public ViewTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourTest, KeepsTheZMachineColoursOfTheStory) {
    user_options.use_colours = GetParam().use_colours;
    // SetUp has already prepared a grid with colours on, so it is released and prepared again
    // under the option of this case.
    view().ReleaseGrid();
    view().PrepareGrid();
    view().SetColours(GetParam().foreground, GetParam().background);
    EXPECT_EQ(view().CurrentColour(), GetParam().pair);
    view().PutChar('x', false);
    // A cell's attribute holds the style in its low four bits and the colour pair above them: 9 on
    // 2 gives 9 + 32 = 41 after the shift.
    EXPECT_EQ(view().CellAttr(0, 0) >> 4, GetParam().pair);
}

// Codes 0 and 1 both end up as 0 in the pair. Each half is judged by itself: with 13 on 5 the
// foreground falls back to 0 and the background stays, giving 80.
INSTANTIATE_TEST_SUITE_P(Table, ColourTest,
                         ::testing::Values(ColourCase{0, 3, 6, 0},          // colours off: the defaults
                                           ColourCase{1, 9, 2, 9 + 16 * 2}, // white on black
                                           ColourCase{1, 0, 0, 0},          // the defaults
                                           ColourCase{1, 1, 1, 0},
                                           ColourCase{1, 3, 4, 3 + 16 * 4}, // red on green, not two greys
                                           ColourCase{1, 12, 10, 12 + 16 * 10},
                                           ColourCase{1, 13, 5, 16 * 5})); // beyond the table: the default

TEST_F(ViewTest, PaintsTheStandardsColoursAndTheDisplaysOwnForTheDefaults) {
    using platform::DrawnColours, platform::Rgb;
    view().PutString("d");
    view().SetColours(3, 4);
    view().PutString("r");
    view().SetColours(7, 6);
    view().PutString("m");
    // Style 1 swaps the two colours when painting, so with the default pair the display's own
    // background colour becomes the text colour.
    view().SetStyle(1);
    view().SetColours(0, 0);
    view().PutString("v");
    view().SetStyle(0);
    view().SetColours(5, 5);
    view().PutString("y");
    // Invalidating directly makes the paint due at once, without a tick of the repaint timer.
    backend.Invalidate(true);
    backend.PaintIfInvalid();
    const DrawnColours expected[] = {
        {platform::colour_default_foreground, platform::colour_default_background},
        {Rgb(239, 0, 0), Rgb(0, 214, 0)},      // red on green
        {Rgb(255, 0, 255), Rgb(0, 107, 181)},  // magenta on blue
        {platform::colour_default_background, platform::colour_default_foreground},  // reversed
        {Rgb(239, 239, 0), Rgb(239, 239, 0)},  // yellow on yellow: asked to be invisible
    };
    // Each letter was written with its own settings, so column c is matched with entry c of the
    // table.
    for (int c = 0; c < 5; ++c) EXPECT_EQ(backend.ColoursAt(0, c), expected[c]) << c;
}

// SetUp turns text styles off, so they are turned on and the grid is prepared again. Style bits 2
// and 4 mean bold and italic, and 6 is both; ending with style 0 checks that both requests are
// withdrawn.
TEST_F(ViewTest, ItalicTextAsksForAnItalicFontAndBoldItalicOnlyForBoth) {
    user_options.use_styles = 1;
    view().ReleaseGrid();
    view().PrepareGrid();
    struct Case {
        int style;
        bool bold, italic;
    };
    for (Case c : {Case{4, false, true}, Case{2, true, false}, Case{6, true, true}, Case{0, false, false}}) {
        SCOPED_TRACE(c.style);
        view().SetStyle(c.style);
        EXPECT_EQ(backend.last_font.bold, c.bold);
        EXPECT_EQ(backend.last_font.italic, c.italic);
    }
}

// With styles off, a story's request for bold gives style 0. Once base_style is 2, a request for
// italic gives 2: the italic bit is dropped and the base bold stays, in the current style and in
// the cells written.
TEST_F(ViewTest, StylesOffDropBoldButTheBoldFontOptionStillApplies) {
    view().SetStyle(2);
    EXPECT_EQ(view().CurrentStyle(), 0);
    user_options.base_style = 2;
    view().ReleaseGrid();
    view().PrepareGrid();
    view().SetStyle(4);
    EXPECT_EQ(view().CurrentStyle(), 2);
    view().PutChar('x', false);
    EXPECT_EQ(view().CellAttr(0, 0) & 15, 2);
}

// Each row starts with its own number, so after scrolling by one, rows 0 to 4 show 1 to 5. The
// bounds are inclusive, hence rows - 1 and columns - 1.
TEST_F(ViewTest, ScrollMovesRowsUpAndBlanksTheFreedRowInTheCurrentColour) {
    for (int r = 0; r < rows; ++r) {
        view().SetCursor(r, 0, false);
        view().PutString(std::string(1, char('0' + r)).c_str());
    }
    view().SetColours(9, 2);
    view().ScrollArea(0, 0, rows - 1, columns - 1, 1);
    for (int r = 0; r < rows - 1; ++r) EXPECT_EQ(Row(r), std::string(1, char('1' + r)));
    EXPECT_EQ(Row(rows - 1), "");
    // The colours were set after the digits were written, so the pair 41 in the last row can only
    // come from the scroll's blanking.
    EXPECT_EQ(view().CellAttr(rows - 1, 0) >> 4, 9 + 16 * 2);
}

TEST_F(ViewTest, ScrollWithinColumnsAndByTheWholeHeight) {
    view().PutString("abcd");
    view().SetCursor(1, 0, false);
    view().PutString("efgh");
    // The arguments are top, left, bottom, right and count. The f and g of row 1 replace b and c,
    // and blanks take their place, while the outer columns stay.
    view().ScrollArea(0, 1, 1, 2, 1);  // only columns 1 and 2 move
    EXPECT_EQ(Row(0), "afgd");
    EXPECT_EQ(Row(1), "e  h");
    view().ScrollArea(0, 0, 1, columns - 1, 99);  // a count beyond the height blanks
    EXPECT_EQ(Row(0), "");
    EXPECT_EQ(Row(1), "");
}

// Whole rows below the top ones scroll on their own, and what is written afterwards, or
// scrolled within columns, lands in the rows as they now stand.
TEST_F(ViewTest, ScrollOfLowerRowsLeavesTheUpperOnes) {
    for (int r = 0; r < rows; ++r) {
        view().SetCursor(r, 0, false);
        view().PutString(std::string(3, char('0' + r)).c_str());
    }
    // Rows 2 to 5 move up by two: 444 and 555 land in rows 2 and 3, and rows 4 and 5 become blank.
    view().ScrollArea(2, 0, rows - 1, columns - 1, 2);
    EXPECT_EQ(Row(0), "000");
    EXPECT_EQ(Row(1), "111");
    for (int r = 2; r < rows - 2; ++r) EXPECT_EQ(Row(r), std::string(3, char('0' + r + 2)));
    EXPECT_EQ(Row(rows - 2), "");
    EXPECT_EQ(Row(rows - 1), "");
    view().SetCursor(rows - 1, 0, false);
    view().PutString("xyz");
    // The y of the new text moves from row 5 to row 4 and leaves a gap between x and z, which
    // shows that writing and partial scrolling agree on where the rows are after the earlier
    // scroll.
    view().ScrollArea(rows - 2, 1, rows - 1, 1, 1);  // column 1 only
    EXPECT_EQ(Row(rows - 2), " y");
    EXPECT_EQ(Row(rows - 1), "x z");
    EXPECT_EQ(Row(2), "444");
}

TEST_F(ViewTest, EraseClampsToTheGridAndAnEmptyRectangleErasesNothing) {
    view().PutString("abcdef");
    // The right column, 1, lies before the left one, 2, so the rectangle is empty.
    view().EraseArea(0, 2, 0, 1);
    EXPECT_EQ(Row(0), "abcdef");
    // Top, bottom and right lie outside the grid and are cut to its edges; the left column, 4, is
    // kept, so a to d remain.
    view().EraseArea(-5, 4, 99, 99);
    EXPECT_EQ(Row(0), "abcd");
    int row, column;
    view().GetCursor(row, column);
    EXPECT_EQ(column, 6);  // erasing never moves the cursor
}

// Writing changes the cells but does not make a paint due; the timer's tick does that if something
// has changed. PaintIfInvalid returns whether it painted.
TEST_F(ViewTest, OutputWaitsForTheRepaintTimer) {
    view().PutString("hello");
    EXPECT_FALSE(backend.PaintIfInvalid());
    EXPECT_EQ(backend.DrawnRow(0), "");
    backend.FireTimers();
    EXPECT_TRUE(backend.PaintIfInvalid());
    EXPECT_EQ(backend.DrawnRow(0), "hello");
    backend.FireTimers();  // nothing changed since: no repaint
    EXPECT_FALSE(backend.PaintIfInvalid());
}

TEST_F(ViewTest, PaintingDrawsEveryCellWithItsOwnAttribute) {
    view().PutString("ab\x01\x01" "cd");
    // Style 0 is restored before ef, so the row has plain, reversed and plain stretches, and
    // painting cd needs a style other than the current one.
    view().SetStyle(0);
    view().PutString("ef");
    backend.FireTimers();
    backend.PaintIfInvalid();
    EXPECT_EQ(backend.DrawnRow(0), "abcdef");
    EXPECT_EQ(view().CurrentStyle(), 0);  // painting leaves the current style alone
}

// Every call here must cope with a missing grid, including a second ReleaseGrid, and the column
// count is then 0. The last PrepareGrid shows that a grid can still be made afterwards.
TEST_F(ViewTest, WithoutAGridTheCellOperationsDoNothing) {
    view().ReleaseGrid();
    EXPECT_FALSE(view().HasGrid());
    view().PutString("abc");
    view().PutChar('x', false);
    view().EraseArea(0, 0, 5, 5);
    view().ScrollArea(0, 0, 5, 5, 1);
    view().ClearScreen();
    view().SetColours(9, 2);
    view().ReleaseGrid();
    EXPECT_EQ(view().GetColumns(), 0);
    view().PrepareGrid();
}

TEST_F(ViewTest, CaretFollowsTheCursorAndItsVisibility) {
    view().SetCursor(2, 5, true);
    // The fixture's default cells are one unit wide and high, so the caret's x and y equal the
    // column and the row.
    EXPECT_EQ(backend.CaretX(), 5);
    EXPECT_EQ(backend.CaretY(), 2);
    view().SetCaretVisible(true);
    EXPECT_TRUE(backend.CaretVisible());
    view().SetCaretVisible(false);
    EXPECT_FALSE(backend.CaretVisible());
}
