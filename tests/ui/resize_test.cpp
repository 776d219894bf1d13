// resize_test.cpp: the grid takes a new size at the interpreter's wait for input, the upper
// window's rows kept from the top and the lower window's from the bottom, with the line that
// is being typed; at another width the lower window's text is wrapped again.
#include <string>
#include <vector>

#include "core/machine.h"
#include "core/windows.h"
#include "tests/ui/view_fixture.h"

class ResizeTest : public ViewTest {
protected:
    // An upper window of one row over five rows of the lower window, the cursor after "l5".
    void SetUp() override {
        ViewTest::SetUp();
        windows[0].y_pos = 2;
        view().PutString("upper");
        for (int r = 1; r < rows; ++r) {
            view().SetCursor(r, 0, false);
            view().PutString(("l" + std::to_string(r)).c_str());
        }
    }
    void Resize(int new_columns, int new_rows) {
        view().OnSize(new_columns, new_rows);
        // The interpreter thread resizes the grid: its size is read under the grid's lock.
        ASSERT_TRUE(backend.PumpUntil([&] { return int(view().GridText().size()) == new_rows; }));
        WaitUntilBlocked();
    }
};

TEST_F(ResizeTest, AShorterScreenKeepsTheTopAndTheBottomAndTheTypedLine) {
    StartLine(20);
    Type("abc");
    Resize(columns, 4);
    EXPECT_EQ(Row(0), "upper");
    EXPECT_EQ(Row(1), "l3");
    EXPECT_EQ(Row(2), "l4");
    EXPECT_EQ(Row(3), "l5abc");
    Type("d\r");
    EXPECT_EQ(FinishRead(), 13);
    EXPECT_STREQ(line, "abcd");
    EXPECT_EQ(Row(3), "l5abcd");
}

// At another width the upper window is blank, for the story to draw again.
TEST_F(ResizeTest, ATallerNarrowerScreenOpensBlankRowsAboveTheLowerWindow) {
    StartLine(20);
    Resize(3, 8);
    EXPECT_EQ(view().GetColumns(), 3);
    EXPECT_EQ(Row(0), "");
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(Row(3), "l1");
    EXPECT_EQ(Row(7), "l5");
    int row, column;
    view().GetCursor(row, column);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(column, 2);
}

// The lower window's text wrapped again at another width: a status row over five rows, 20
// columns wide, whose rows go on from the top of the lower window; the line read starts
// after the last row.
class RewrapTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        current = &windows[0];
        windows[0].y_pos = 2;
        view().PutString("status");
    }
    void Write(const std::vector<std::string>& lower_rows) {
        for (size_t r = 0; r < lower_rows.size(); ++r) {
            view().SetCursor(int(r) + 1, 0, false);
            view().PutString(lower_rows[r].c_str());
        }
    }
    void Resize(int new_columns) {
        view().OnSize(new_columns, rows);
        ASSERT_TRUE(backend.PumpUntil([&] { return int(view().GridText().at(0).size()) == new_columns; }));
        WaitUntilBlocked();
    }
    // The lower window's text, a row at a time ("|" after each): the rows kept in the
    // scrollback, oldest first, then the screen's.
    std::string Text() {
        platform::ScrollState state = view().GetScrollState();
        int kept = state.total_rows - state.visible_rows;
        std::string text;
        for (int i = 0; i < kept; ++i) {
            view().ScrollTo(i);
            text += view().TextBetween(1, 0, 1, view().GetColumns() - 1) + "|";
        }
        view().ScrollTo(state.total_rows);
        for (int r = 1; r < rows; ++r) text += Row(r) + "|";
        return text;
    }
};

// The upper window's rows come back when the width does, unless the story drew there meanwhile.
TEST_F(RewrapTest, TheUpperWindowComesBackWithItsWidthUntilTheStoryDrawsThere) {
    Write({"l1"});
    StartLine(20);
    Resize(columns + 4);
    EXPECT_EQ(Row(0), "");
    Resize(columns + 8);
    Resize(columns);
    EXPECT_EQ(Row(0), "status");
    Resize(columns - 2);
    view().SetCursor(0, 0, false);
    view().PutString("new");
    Resize(columns);
    EXPECT_EQ(Row(0), "");  // what the story drew at the other width is not cut or widened either
}

TEST_F(RewrapTest, TheLowerWindowIsWrappedAgainAsParagraphsAtAnotherWidth) {
    struct Case {
        const char* name;
        std::vector<std::string> lower_rows;  // written at 20 columns
        std::string typed;
        std::vector<int> widths;  // the screen's widths in turn
        std::string text;         // then: the scrollback's rows and the screen's
        int cursor_row, cursor_column;
    } cases[] = {
        // The prompt's row stays where it was, and what no longer fits above it is kept.
        {"a paragraph cut mid-word", {"An old brass lamp", "lies here, unlit.", ">"}, "", {12},
         "An old brass|lamp lies|here, unlit.|>|||", 3, 1},
        {"a prompt with typed text", {"You see a lamp.", ">"}, "take la", {10},
         "You see a|lamp.|>take la||||", 2, 8},
        // The line being typed is laid out as its echo is, a character a cell.
        {"a typed line longer than the new width", {"Dark.", ">"}, "take the lamp", {8},
         "Dark.|>take th|e lamp|||", 3, 6},
        {"an empty row between paragraphs", {"A cold morning in", "the garden.", "", "Taken.", ">"}, "",
         {11}, "A cold|morning in|the garden.||Taken.|>|", 5, 1},
        // A wider screen takes rows back from the scrollback.
        {"a hyphen at the edge", {"A path runs north-", "south here.", ">"}, "", {30},
         "|A path runs north-south here.|>|||", 3, 1},
        {"narrower, then wider again", {"An old brass lamp", "lies here, unlit.", ">"}, "", {12, 20},
         "An old brass lamp|lies here, unlit.|>|||", 3, 1},
        // Text before the cursor that is wider than the screen is wrapped with the rest,
        // and the cursor follows it, after the blank.
        {"a prompt wider than the new width", {"Well?", "What now, friend? "}, "", {12},
         "Well?|What now,|friend?||||", 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Write(c.lower_rows);
        StartLine(40);
        Type(c.typed);
        for (int width : c.widths) Resize(width);
        EXPECT_EQ(Text(), c.text);
        int row, column;
        view().GetCursor(row, column);
        EXPECT_EQ(row, c.cursor_row);
        EXPECT_EQ(column, c.cursor_column);
        Type("\r");
        EXPECT_EQ(FinishRead(), 13);
        EXPECT_EQ(line, c.typed);
    }
}

// A paragraph that scrolled off in part is one paragraph with its rows on the screen.
TEST_F(RewrapTest, AParagraphPartlyInTheScrollbackIsWrappedWhole) {
    Write({"Rain falls on the", "roofs of the town", "and on the river", "that runs by it.", ">"});
    view().ScrollArea(1, 0, rows - 1, columns - 1, 2);  // its first two rows leave the screen
    view().SetCursor(3, 1, false);
    StartLine(40);
    Resize(40);
    EXPECT_EQ(Text(), "Rain falls on the roofs of the town and|on the river that runs by it.|>|||");
    Resize(20);
    EXPECT_EQ(Text(), "Rain falls on the|roofs of the town|and on the river|that runs by it.|>|||");
}

// A line read in the upper window: the upper window is blank at the new width, the line is
// echoed again where it starts, and the lower window's text ends at its own cursor.
TEST_F(RewrapTest, ALineReadInTheUpperWindowIsEchoedAgainWhereItStarts) {
    Write({"A cold morning.", "You see a lamp."});
    windows[0].y_cursor = 3;  // the lower window's cursor after its text
    windows[0].x_cursor = 1;
    windows[1].y_pos = 1;
    current = &windows[1];
    view().SetCursor(0, 7, false);
    StartLine(40);
    Type("ab");
    ASSERT_EQ(Row(0), "status ab");
    Resize(12);
    EXPECT_EQ(Row(0), "       ab");
    EXPECT_EQ(Text(), "A cold|morning.|You see a|lamp.||||");
    Type("c\r");
    EXPECT_EQ(FinishRead(), 13);
    EXPECT_STREQ(line, "abc");
    current = &windows[0];
}

// Text from before the lower window was erased is kept, but a wider screen does not bring it
// back onto the screen above what the story wrote since.
TEST_F(RewrapTest, AWiderScreenAfterAnEraseTakesNoRowsFromBeforeIt) {
    Write({"An old brass lamp", "lies here, unlit."});
    view().ScrollArea(1, 0, rows - 1, columns - 1, 2);
    view().EraseArea(1, 0, rows - 1, columns - 1);
    Write({"You are in a dark", "room.", ">"});
    view().SetCursor(3, 1, false);
    StartLine(40);
    Resize(30);
    EXPECT_EQ(Text(), "An old brass lamp lies here,|unlit.||You are in a dark room.|>|||");
    Resize(10);
    EXPECT_EQ(Text(), "An old|brass lamp|lies here,|unlit.|You are in|a dark|room.|>|||");
}

// A version 6 story lays out its own windows: at another width its cells stay where they
// were, cut to the new width, and its upper window too.
TEST_F(RewrapTest, AVersion6StorysCellsStayWhereTheyAre) {
    int version = header.version;
    header.version = 6;
    Write({"An old brass lamp", "lies here, unlit.", ">"});
    view().SetCursor(3, 1, false);
    StartLine(40);
    Resize(12);
    EXPECT_EQ(Row(0), "status");
    EXPECT_EQ(Text(), "An old brass|lies here, u|>|||");
    Type("\r");
    EXPECT_EQ(FinishRead(), 13);
    header.version = zbyte(version);
}
