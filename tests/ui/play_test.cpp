// play_test.cpp: a story of our own played as a player meets it: the [MORE] prompt, keys
// typed while the story computes, and the codes that keys give a story.
#include <string>

#include "tests/ui/app_fixture.h"

namespace {

// Runs a story through the whole application and checks the text and caret on the screen. A test
// changes the host settings first if it needs to, starts the story, then waits until it asks for
// input before typing, since the story computes between reads. The [MORE] prompts are on by
// default here, so a test either passes them or turns them off before the start. Checks on text
// that appears without a wait for input pump the backend until the text is there.
class PlayTest : public AppTest {
protected:
    static constexpr const char* play = TELLMOOR_FIXTURES "/view/play.z5";

    void SetUp() override {
        AppTest::SetUp();
        host_settings.more_prompts = true;
        WriteSettings("[Defaults]\nShowComp=0\n");  // all 80 columns for the story
    }
    // The grid's rows, while the story waits.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        std::string screen = Screen();
        // Only text closed by a line break becomes a row: "a\nb\n" gives two rows, "a\nb" just the
        // first.
        for (size_t start = 0, end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1)
            rows.push_back(screen.substr(start, end - start));
        return rows;
    }
    // Answers every [MORE] until the story asks for something else (a few screens at most).
    void PassMorePrompts() {
        // The bound ends the loop even if the prompt never goes away, and the caller's own checks
        // then fail on it.
        for (int screens = 0; screens < 5 && Screen().find("[MORE]") != std::string::npos; ++screens) {
            backend.Type(" ");
            // A failed assertion returns from this helper alone; the test that called it goes on.
            ASSERT_TRUE(WaitForInput());
        }
    }
    bool WaitForText(const std::string& text) {
        return backend.PumpUntil([&] { return Screen().find(text) != std::string::npos; });
    }
};

TEST_F(PlayTest, MoreLeavesNoTraceOnTheLinesAfterIt) {
    ASSERT_TRUE(Start(play));
    ASSERT_TRUE(WaitForInput());
    EXPECT_NE(Screen().find("[MORE]"), std::string::npos);
    PassMorePrompts();
    std::vector<std::string> rows = Rows();
    for (const std::string& row : rows)
        if (!row.empty()) EXPECT_NE(row[0], ' ') << "a row starts where it would have: " << row;
    EXPECT_EQ(rows.back(), ">");
    EXPECT_EQ(rows[rows.size() - 2], "First line?");
    // Cells are 8 pixels wide and 16 high, so column 1, just after ">", is at x = 8.
    EXPECT_EQ(backend.CaretX(), 1 * 8) << "the caret follows the prompt";
    EXPECT_EQ(backend.CaretY(), int(rows.size() - 1) * 16);
    backend.Type("abc");
    ASSERT_TRUE(WaitForInput());
    EXPECT_EQ(Rows().back(), ">abc");
}

TEST_F(PlayTest, AHotKeyThatAnswersMoreIsStillCarriedOut) {
    ASSERT_TRUE(Start(play));
    ASSERT_TRUE(WaitForInput());
    ASSERT_NE(Screen().find("[MORE]"), std::string::npos);
    backend.AltKey('x');
    EXPECT_TRUE(WaitForText("Do you wish to quit")) << Screen();
}

// The screen resized while [MORE] waits: the prompt moved with its row, and is erased there.
TEST_F(PlayTest, AResizeWhileMoreWaitsLeavesNoTraceEither) {
    ASSERT_TRUE(Start(play));
    ASSERT_TRUE(WaitForInput());
    ASSERT_NE(Screen().find("[MORE]"), std::string::npos);
    // The size is in pixels: 480 by 480 gives 60 columns and 30 rows.
    app->View().OnSize(60 * 8, 30 * 16);
    // The new row count has to show before the prompt is answered, or the resize might come after
    // [MORE] has gone.
    ASSERT_TRUE(backend.PumpUntil([&] { return Rows().size() == 30; }));
    PassMorePrompts();
    std::string screen = Screen();
    EXPECT_EQ(screen.find("[MORE]"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Line 30 of the text.\nFirst line?\n>"), std::string::npos) << screen;
    for (const std::string& row : Rows())
        if (!row.empty()) EXPECT_NE(row[0], ' ') << "a row starts where it would have: " << row;
}

TEST_F(PlayTest, KeysTypedWhileTheStoryComputesReachItsNextRead) {
    host_settings.more_prompts = false;
    ASSERT_TRUE(Start(play));
    ASSERT_TRUE(WaitForInput());
    backend.Type("first\r");
    ASSERT_TRUE(backend.PumpUntil([&] { return Screen().find("Computing.") != std::string::npos; }));
    // This must hold before the next line is typed, or the keys would go to a waiting read and not
    // be typed ahead.
    EXPECT_FALSE(app->View().IsWaitingForInput()) << "the story computes";
    backend.Type("typed ahead\r");
    ASSERT_TRUE(WaitForText("Keys?"));
    EXPECT_NE(Screen().find("You typed: typed ahead"), std::string::npos) << Screen();
}

TEST_F(PlayTest, KeysGiveTheStoryTheirZMachineCodesAndKeysWithoutOneGiveNothing) {
    host_settings.more_prompts = false;
    ASSERT_TRUE(Start(play));
    ASSERT_TRUE(WaitForInput());
    // The story reads two lines before it asks for keys.
    ASSERT_TRUE(Play("first"));
    ASSERT_TRUE(Play("second"));
    ASSERT_TRUE(WaitForText("Keys?"));
    // The codes are F1, Home, End, Delete, Insert, F12, keypad 3 and Up. Four of them give 133,
    // 144, 148 and 129; Home, End, Delete and Insert add nothing between those.
    for (int key : {0x70, 0x24, 0x23, 0x2E, 0x2D, 0x7B, 0x63, 0x26}) backend.PressKey(key);
    backend.Type("a\r");
    ASSERT_TRUE(WaitForText("Done."));
    EXPECT_NE(Screen().find("133 144 148 129 97 13"), std::string::npos) << Screen();
}

TEST_F(PlayTest, TheStatusLineIsLaidOutAgainAtOnceAfterAResize) {
    ASSERT_TRUE(Start(TELLMOOR_STORIES "/lantern.z3"));
    ASSERT_TRUE(WaitForInput());
    PassMorePrompts();
    std::string status = Rows().at(0);
    // Past column 40, the long form cannot fit the narrower screen set below.
    ASSERT_GT(status.find("Moves: 0"), 40u) << status;
    // Half a word stays in the open read across the resize; "ok" later completes it to "look".
    backend.Type("lo");
    ASSERT_TRUE(WaitForInput());
    app->View().OnSize(40 * 8, 25 * 16);  // 40 columns
    ASSERT_TRUE(backend.PumpUntil([&] { return app->View().GridText().at(0).size() == 40; }));
    ASSERT_TRUE(WaitForInput());
    status = Rows().at(0);
    EXPECT_NE(status.find("S: 0   M: 0"), std::string::npos) << "before any key, in its short form: " << status;
    backend.Type("ok\r");
    ASSERT_TRUE(WaitForInput());
    EXPECT_NE(Screen().find(">look"), std::string::npos) << "the typed line goes on: " << Screen();
}

}  // namespace
