// echo_wrap_test.cpp: the echo of a typed line wider than its row goes on on the next row,
// and the window scrolls at the foot of the screen.
#include "core/windows.h"
#include "tests/ui/view_fixture.h"

// The lower window covers the whole screen, whatever stories ran before.
class EchoWrapTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        current = &windows[0];
        windows[0].y_pos = 1;
    }
};

TEST_F(EchoWrapTest, ALineWiderThanTheRowWrapsAndBackspaceReturnsAcrossTheWrap) {
    view().SetCursor(1, 0, false);
    view().PutString(">");
    StartLine(60);
    Type(std::string(columns + 4, 'x'));
    EXPECT_EQ(Row(1), ">" + std::string(columns - 1, 'x'));
    EXPECT_EQ(Row(2), std::string(5, 'x'));
    Type("\b\b\b\b\b\b");
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(Row(1), ">" + std::string(columns - 2, 'x'));
    Type("yz\r");
    FinishRead();
    EXPECT_EQ(std::string(line), std::string(columns - 2, 'x') + "yz");
    EXPECT_EQ(Row(2), "z");
}

TEST_F(EchoWrapTest, AtTheFootOfTheScreenTheRowsScrollUp) {
    view().PutString("top line");
    view().SetCursor(rows - 1, 0, false);
    view().PutString(">");
    StartLine(60);
    Type(std::string(columns + 2, 'x') + "\r");
    FinishRead();
    EXPECT_EQ(Row(0), "");  // the top line scrolled away
    EXPECT_EQ(Row(rows - 2), ">" + std::string(columns - 1, 'x'));
    EXPECT_EQ(Row(rows - 1), "xxx");
}
