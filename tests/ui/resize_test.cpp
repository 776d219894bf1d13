// resize_test.cpp: the grid takes a new size at the interpreter's wait for input, the upper
// window's rows kept from the top and the lower window's from the bottom, with the line that
// is being typed.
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
    Resize(15, 4);
    EXPECT_EQ(view().GetColumns(), 15);
    EXPECT_EQ(Row(0), "upper");
    EXPECT_EQ(Row(1), "l3");
    EXPECT_EQ(Row(2), "l4");
    EXPECT_EQ(Row(3), "l5abc");
    Type("d\r");
    EXPECT_EQ(FinishRead(), 13);
    EXPECT_STREQ(line, "abcd");
    EXPECT_EQ(Row(3), "l5abcd");
}

TEST_F(ResizeTest, ATallerNarrowerScreenOpensBlankRowsAboveTheLowerWindow) {
    StartLine(20);
    Resize(3, 8);
    EXPECT_EQ(Row(0), "upp");
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(Row(3), "l1");
    EXPECT_EQ(Row(7), "l5");
    int row, column;
    view().GetCursor(row, column);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(column, 2);
}
