// status_test.cpp: the status line of versions 1 to 3, in its long, short and time forms.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/output.h"
#include "core/windows.h"
#include "tests/core/machine_test.h"

// The tests that build their own story run it once through status_row and then read the fake
// host's grid, so they check what was drawn and not how it was put together.
class StatusTest : public MachineTest {
protected:
    // A story whose location, object 1, is called "hall"; it shows the status line and quits.
    std::string status_row(int version, int columns, int first, int second, bool time_game) {
        StoryBuilder story(version);
        uint32_t object = StoryBuilder::objects + 62;  // after 31 default property words
        // In version 3 an object entry is 9 bytes: 4 of attributes, 3 for parent, sibling and
        // child, and then the property table address at offset 7.
        story.word(object + 7, 0x380);                 // property table
        story.byte(0x380, 2);                          // two words of name
        // Three five-bit letters fill a word: h = 13, a = 6 and l = 17 give 0x34D1. The next word
        // sets bit 15 to end the text.
        story.word(0x381, 0x34D1);                     // "hal"
        story.word(0x383, 0xC4A5);                     // "l" and padding, last word
        // Global 0 holds the object number of the location; the next two hold score and moves, or
        // hours and minutes.
        story.word(StoryBuilder::globals, 1);
        story.word(StoryBuilder::globals + 2, first);
        story.word(StoryBuilder::globals + 4, second);
        if (time_game) story.byte(1, 0x02);
        story.code(op0(12) + quit);
        // The story stays loaded after it quits; the next start_story, or free_story in the test,
        // releases it.
        start_story(story.save(dir), 10, columns);
        EXPECT_EQ(continue_story(), RunEnd::quit);
        return fake.grid[0];
    }
};

TEST_F(StatusTest, LabelsStandAtFixedDistancesFromTheRightEdge) {
    std::string wide = status_row(3, 80, 5, 7, false);
    EXPECT_EQ(wide.substr(0, 5), " hall");
    EXPECT_EQ(wide.find("Score: 5"), 80u - 30);
    EXPECT_EQ(wide.find("Moves: 7"), 80u - 14);
    EXPECT_EQ(wide.size(), 80u);
    free_story();

    std::string narrow = status_row(3, 40, 5, 7, false);
    EXPECT_EQ(narrow.find("S: 5"), 40u - 15);
    EXPECT_EQ(narrow.find("M: 7"), 40u - 8);
}

TEST_F(StatusTest, TheLineIsReverseVideoAndTheLowerWindowGetsItsStyleBack) {
    status_row(3, 80, 5, 7, false);
    EXPECT_EQ(fake.styles[0][0], 9);
    EXPECT_EQ(fake.styles[0][79], 9);
    EXPECT_EQ(current_window, 0);
    flush_word_buffer();  // plain style goes out with the text that follows it
    EXPECT_EQ(fake.style, 0);
}

TEST_F(StatusTest, TimeOfDayOnATwelveHourClock) {
    struct Case {
        int hours, minutes;
        const char* shown;
    };
    // Hours 0 and 12 both show as 12, and 13 becomes 1. A one-digit hour is padded with a space,
    // minutes with a zero, so the text keeps its width and starts at column 60 in all cases.
    for (Case c : {Case{0, 5, "Time: 12:05 am"}, Case{13, 30, "Time:  1:30 pm"},
                   Case{11, 59, "Time: 11:59 am"}, Case{12, 0, "Time: 12:00 pm"},
                   Case{12, 9, "Time: 12:09 pm"}, Case{0, 0, "Time: 12:00 am"},
                   Case{23, 59, "Time: 11:59 pm"}, Case{9, 10, "Time:  9:10 am"}}) {
        std::string row = status_row(3, 80, c.hours, c.minutes, true);
        EXPECT_EQ(row.find(c.shown), 80u - 20) << c.shown;
        free_story();
    }
}

TEST_F(StatusTest, ANegativeScoreKeepsItsSign) {
    // 0xFFFB is -5 as a signed 16-bit word.
    EXPECT_NE(status_row(3, 80, 0xFFFB, 0, false).find("Score: -5"), std::string::npos);
}

TEST_F(StatusTest, ALongLocationNameIsClippedAndPushesTheLabels) {
    // The short labels would start 15 columns from the right edge, which is left of column 0 here.
    // They follow the name instead: " hall" takes 5 columns, "S: 5" takes 4, and only the "M"
    // still fits.
    std::string row = status_row(3, 10, 5, 7, false);
    EXPECT_EQ(row, " hallS: 5M");
}

TEST_F(StatusTest, VersionFiveHasNoStatusLine) {
    EXPECT_EQ(status_row(5, 80, 5, 7, false), std::string(80, ' '));
    EXPECT_EQ(fake.output, "");
}

// A real story of version 3, four moves in: the status line follows the moves.
TEST_F(StatusTest, MiniZorkAfterFourMoves) {
    std::string path =
        std::string(TELLMOOR_SHARED) + "/corpus/games/catalog-infocom/minizork-r34-s871124.z3";
    if (!std::ifstream(path)) GTEST_SKIP() << "the shared corpus is absent: " << path;
    // The screen size and the four commands must be in place before run_story, which ends when the
    // story asks for a fifth line.
    fake.reset(25, 80);
    for (const char* command : {"north", "east", "open window", "in"}) fake.type_line(command);
    EXPECT_EQ(run_story(path), RunEnd::input_exhausted);
    std::string status = fake.row(1);
    EXPECT_EQ(status.substr(0, 8), " Kitchen");
    EXPECT_EQ(status.find("Score: 10"), 80u - 30);
    EXPECT_EQ(status.find("Moves: 4"), 80u - 14);
    EXPECT_NE(fake.screen().find("\nthe preparation of food. A passage leads west and a dark staircase leads upward.\n"),
              std::string::npos)
        << fake.screen();
}
