// scrollback_view_test.cpp: the view scrolled back over the rows that left the lower window:
// the keys, the wheel and the scroll bar's calls that scroll it, what it shows and selects,
// and what returns it to the newest text.
#include <filesystem>
#include <fstream>

#include "core/windows.h"
#include "tests/ui/app_fixture.h"
#include "tests/ui/view_fixture.h"

namespace {

constexpr int vk_page_up = 0x21, vk_page_down = 0x22;

}  // namespace

// A status row over five rows of the lower window, which has scrolled twenty lines: "line 15"
// to "line 19" are on the screen, and "line 0" to "line 14" are kept (the blank rows that
// scrolled off before them are not).
class ScrollbackViewTest : public ViewTest {
protected:
    // The grid's width, read under its lock while the interpreter thread may resize it.
    int GridColumns() {
        std::vector<std::u16string> rows = view().GridText();
        return rows.empty() ? 0 : int(rows[0].size());
    }
    void SetUp() override {
        ViewTest::SetUp();
        current = &windows[0];
        windows[0].y_pos = 2;
        view().PutString("status");
        for (int i = 0; i < 20; ++i) AddLine("line " + std::to_string(i));
    }
    void AddLine(const std::string& text) {
        view().ScrollArea(1, 0, rows - 1, columns - 1, 1);
        view().SetCursor(rows - 1, 0, false);
        view().PutString(text.c_str());
    }
    void Key(int virtual_key, intptr_t modifiers = 0) {
        view().OnMessage(platform::WM_KEYDOWN, virtual_key, modifiers);
    }
    // What the device shows after the view has painted.
    std::string Shown(int row) {
        backend.FireTimers();
        backend.PaintIfInvalid();
        return backend.DrawnRow(row);
    }
};

TEST_F(ScrollbackViewTest, PageUpShowsTheOlderRowsUnderANoticeAndPageDownComesBack) {
    Key(vk_page_up);
    EXPECT_EQ(Shown(0), "status");
    EXPECT_EQ(Shown(1), "line 12");
    EXPECT_EQ(Shown(4), "line 15");  // the top row before the page stays in sight
    EXPECT_EQ(Shown(5), std::string("[Scrolled back 3 lines]").substr(0, columns));  // too narrow for how to return
    Key(vk_page_up, platform::key_shift);
    EXPECT_EQ(Shown(1), "line 9");
    Key(vk_page_down);
    Key(vk_page_down, platform::key_shift);
    EXPECT_FALSE(view().IsScrolledBack());
    EXPECT_EQ(Shown(1), "line 15");
    EXPECT_EQ(Shown(5), "line 19");
}

TEST_F(ScrollbackViewTest, TheCaretHidesWhileScrolledBackAndShowsAgainAtTheNewestText) {
    view().SetCaretVisible(true);
    StartLine(40);
    backend.Pump();
    ASSERT_TRUE(backend.CaretVisible());
    for (int key : {vk_page_up, vk_page_down}) {
        Key(key);
        Shown(0);
        backend.Pump();
        EXPECT_EQ(backend.CaretVisible(), key == vk_page_down);
    }
    view().OnMessage(platform::WM_MOUSEWHEEL, 3, 0);
    Shown(0);
    EXPECT_FALSE(backend.CaretVisible());
    Type("l");
    Shown(0);
    backend.Pump();
    EXPECT_TRUE(backend.CaretVisible()) << "typing returns, and the caret with it";
}

TEST_F(ScrollbackViewTest, TheWheelScrollsAndStopsAtBothEnds) {
    view().OnMessage(platform::WM_MOUSEWHEEL, 2, 0);
    EXPECT_EQ(Shown(1), "line 13");
    view().OnMessage(platform::WM_MOUSEWHEEL, 1000, 0);
    EXPECT_EQ(Shown(1), "line 0");
    EXPECT_EQ(view().GetScrollState().first_visible, 0);
    view().OnMessage(platform::WM_MOUSEWHEEL, -1000, 0);
    EXPECT_FALSE(view().IsScrolledBack());
}

TEST_F(ScrollbackViewTest, TheScrollBarsStateAndMoves) {
    platform::ScrollState state = view().GetScrollState();
    EXPECT_EQ(state.total_rows, 20);
    EXPECT_EQ(state.visible_rows, 5);
    EXPECT_EQ(state.first_visible, 15);
    view().ScrollTo(5);
    EXPECT_EQ(Shown(1), "line 5");
    EXPECT_EQ(view().GetScrollState().first_visible, 5);
    view().ScrollTo(-3);
    EXPECT_EQ(view().GetScrollState().first_visible, 0);
    view().ScrollTo(99);
    EXPECT_FALSE(view().IsScrolledBack());
}

TEST_F(ScrollbackViewTest, TheSelectionTakesTheTextAsShown) {
    view().ScrollTo(5);
    EXPECT_EQ(view().TextBetween(1, 5, 3, 3), "5\nline 6\nline");
    EXPECT_EQ(view().TextBetween(3, 3, 1, 5), "5\nline 6\nline");  // dragged upwards
    EXPECT_EQ(view().TextBetween(0, 0, 0, columns - 1), "status");
    view().ScrollTo(99);
    EXPECT_EQ(view().TextBetween(5, 0, 5, columns - 1), "line 19");
}

TEST_F(ScrollbackViewTest, TypingAPasteAndANewLineReturnToTheNewestText) {
    StartLine(40);
    Key(vk_page_up);
    Type("go");
    EXPECT_FALSE(view().IsScrolledBack());
    EXPECT_EQ(Shown(5), "line 19go");
    Key(vk_page_up);
    std::string pasted = "!";
    view().OnMessage(platform::WM_PASTE, 0, reinterpret_cast<intptr_t>(&pasted));
    EXPECT_FALSE(view().IsScrolledBack());
    Type("\r");
    FinishRead();
    EXPECT_STREQ(line, "go!");

    Key(vk_page_up);
    AddLine("the story's reply");
    EXPECT_FALSE(view().IsScrolledBack());
    EXPECT_EQ(Shown(5), "the story's reply");
}

TEST_F(ScrollbackViewTest, ATapWhileScrolledBackOnlyReturns) {
    StartLine(40);
    Key(vk_page_up);
    backend.Tap(1, 2);  // on "line 13" as shown
    WaitUntilBlocked();
    EXPECT_FALSE(view().IsScrolledBack());
    backend.Tap(1, 2);  // on "line 16": the word is typed
    Type("\r");
    FinishRead();
    EXPECT_STREQ(line, "line ");
}

TEST_F(ScrollbackViewTest, PageKeysScrollAlsoWhileAStoryReadsAKey) {
    StartRead([this] { return view().ReadKey(0); });
    Key(vk_page_up, platform::key_shift);
    EXPECT_TRUE(view().IsScrolledBack());
    Key(vk_page_down);
    EXPECT_FALSE(view().IsScrolledBack());
    Key(vk_page_up);
    EXPECT_TRUE(view().IsScrolledBack());
    EXPECT_FALSE(reader_done) << "the story has no code for a page key";
    Type("y");
    EXPECT_EQ(FinishRead(), 'y');
    EXPECT_FALSE(view().IsScrolledBack());
}

TEST_F(ScrollbackViewTest, AWiderScreenWrapsTheKeptParagraphsAgain) {
    AddLine("the quick brown fox");
    AddLine("jumps over the dog");  // "jumps" did not fit after "fox"
    for (int i = 0; i < 5; ++i) AddLine("");
    StartLine(40);
    Key(vk_page_up);
    view().OnSize(40, rows);
    ASSERT_TRUE(backend.PumpUntil([&] { return GridColumns() == 40; }));
    WaitUntilBlocked();
    view().ScrollTo(view().GetScrollState().total_rows - 6);
    EXPECT_EQ(view().TextBetween(1, 0, 2, 39), "the quick brown fox jumps over the dog\n");
}

TEST_F(ScrollbackViewTest, AResizeWhileScrolledBackKeepsTheTopParagraphInSight) {
    AddLine("the quick brown fox");
    AddLine("jumps over the dog");
    for (int i = 0; i < 8; ++i) AddLine("line " + std::to_string(20 + i));
    StartLine(40);
    platform::ScrollState state = view().GetScrollState();
    view().ScrollTo(state.total_rows - state.visible_rows - 4);  // "jumps" at the top
    ASSERT_EQ(view().TextBetween(1, 0, 1, columns - 1), "jumps over the dog");
    view().OnSize(40, rows);
    ASSERT_TRUE(backend.PumpUntil([&] { return GridColumns() == 40; }));
    WaitUntilBlocked();
    EXPECT_TRUE(view().IsScrolledBack());
    EXPECT_EQ(view().TextBetween(1, 0, 1, 39), "the quick brown fox jumps over the dog");
}

TEST_F(ScrollbackViewTest, AShorterScreenKeepsTheRowsItNoLongerHolds) {
    StartLine(40);
    view().OnSize(columns, rows - 2);
    ASSERT_TRUE(backend.PumpUntil([&] { return int(view().GridText().size()) == rows - 2; }));
    WaitUntilBlocked();
    Key(vk_page_up);
    EXPECT_EQ(view().TextBetween(1, 0, 2, columns - 1), "line 16\nline 17");  // a page of one row
    EXPECT_EQ(Shown(0), "status");
    Key(vk_page_up);
    EXPECT_EQ(view().TextBetween(1, 0, 2, columns - 1), "line 15\nline 16");
}

TEST_F(ScrollbackViewTest, AShorterScreenWhileScrolledBackShowsTheSameRows) {
    StartLine(40);
    Key(vk_page_up);
    ASSERT_EQ(view().TextBetween(1, 0, 1, columns - 1), "line 12");
    view().OnSize(columns, rows - 2);
    ASSERT_TRUE(backend.PumpUntil([&] { return int(view().GridText().size()) == rows - 2; }));
    WaitUntilBlocked();
    EXPECT_TRUE(view().IsScrolledBack());
    EXPECT_EQ(view().TextBetween(1, 0, 2, columns - 1), "line 12\nline 13");
}

// The screen as the position file keeps it, with the scrollback after the cells: an older
// file without it loads with an empty scrollback, and a damaged one is refused whole, the
// grid and the scrollback left as they were.
TEST_F(ScrollbackViewTest, TheKeptScreenHoldsTheScrollbackAndADamagedOneIsRefusedWhole) {
    constexpr size_t scrollback_at = 12 + 4 * columns * rows;
    constexpr size_t first_paragraph = scrollback_at + 10;
    struct Case {
        const char* name;
        void (*spoil)(std::vector<uint8_t>& bytes);
        bool taken;
        int kept_rows;  // in the scrollback afterwards
    } cases[] = {
        {"as kept", [](std::vector<uint8_t>&) {}, true, 15},
        {"an older file, without the scrollback", [](std::vector<uint8_t>& bytes) { bytes.resize(scrollback_at); }, true, 0},
        {"a format to come", [](std::vector<uint8_t>& bytes) { bytes[scrollback_at + 1] = 2; }, false, 16},
        {"cut inside the last paragraph", [](std::vector<uint8_t>& bytes) { bytes.resize(bytes.size() - 2); }, false, 16},
        {"a word after the end", [](std::vector<uint8_t>& bytes) { bytes.insert(bytes.end(), {0, 0}); }, false, 16},
        {"a paragraph longer than the file",
         [](std::vector<uint8_t>& bytes) { bytes[first_paragraph] = bytes[first_paragraph + 1] = 0xFF; }, false, 16},
        {"more paragraphs than the file holds", [](std::vector<uint8_t>& bytes) { bytes[scrollback_at + 8] = 0x40; }, false, 16},
        {"a screen going on from a paragraph it does not hold",
         [](std::vector<uint8_t>& bytes) { bytes[scrollback_at + 2] = 0x40; }, false, 16},
        {"a paragraph of no rows", [](std::vector<uint8_t>& bytes) { bytes[first_paragraph + 3] = 0; }, false, 16},
        {"attribute runs that do not cover the paragraph",
         [](std::vector<uint8_t>& bytes) { bytes[first_paragraph + 9] = 1; }, false, 16},
    };
    std::vector<uint8_t> kept;
    view().KeepScreen(kept);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AddLine("line 20");
        std::vector<uint8_t> bytes = kept;
        c.spoil(bytes);
        EXPECT_EQ(view().PutBackScreen(bytes.data(), bytes.size(), 1), c.taken);
        EXPECT_EQ(Row(rows - 1), c.taken ? "line 19" : "line 20");
        platform::ScrollState state = view().GetScrollState();
        EXPECT_EQ(state.total_rows - state.visible_rows, c.kept_rows);
        if (c.kept_rows == 0) continue;
        view().ScrollTo(0);
        EXPECT_EQ(view().TextBetween(1, 0, 1, columns - 1), "line 0");
    }
}

// Every byte of the scrollback's part spoilt in turn, and the part cut at every length: each
// is taken or refused, and the screen that stays is one that the view can show and scroll.
TEST_F(ScrollbackViewTest, AKeptScreenSpoiltAnywhereIsTakenOrRefused) {
    constexpr size_t scrollback_at = 12 + 4 * columns * rows;
    std::vector<uint8_t> kept;
    view().KeepScreen(kept);
    auto put_back = [&](const std::vector<uint8_t>& bytes) {
        view().PutBackScreen(bytes.data(), bytes.size(), 1);
        platform::ScrollState state = view().GetScrollState();
        view().ScrollTo(0);
        EXPECT_LE(state.visible_rows, state.total_rows);
        EXPECT_FALSE(view().TextBetween(0, 0, rows - 1, columns - 1).empty());
        view().ScrollTo(state.total_rows);
    };
    for (size_t at = scrollback_at; at < kept.size(); ++at)
        for (uint8_t value : {uint8_t(0x00), uint8_t(0x01), uint8_t(0xFF)}) {
            std::vector<uint8_t> bytes = kept;
            bytes[at] = value;
            put_back(bytes);
        }
    for (size_t size = scrollback_at; size < kept.size(); ++size)
        put_back(std::vector<uint8_t>(kept.begin(), kept.begin() + std::ptrdiff_t(size)));
}

class ScrollbackStoryTest : public AppTest {};

// Zork I after thirty moves: its opening has long left the screen, and scrolling back to the
// oldest rows finds it, above the moves that followed.
TEST_F(ScrollbackStoryTest, ZorkIsOpeningIsFoundAfterThirtyMoves) {
    const std::filesystem::path corpus = std::filesystem::path(TELLMOOR_SHARED) / "corpus";
    if (!std::filesystem::exists(corpus / "games/jericho/zork1.z5")) GTEST_SKIP() << "no corpus at " << corpus;
    ASSERT_TRUE(Start());
    Open((corpus / "games/jericho/zork1.z5").string());
    ASSERT_TRUE(WaitForInput());
    std::ifstream walkthrough(corpus / "walkthroughs/zork1.txt");
    std::string move;
    for (int i = 0; i < 30 && std::getline(walkthrough, move); ++i) ASSERT_TRUE(Play(move));
    CVorlixCEView& view = app->View();
    EXPECT_EQ(Screen().find("West of House"), std::string::npos);

    view.OnMessage(platform::WM_MOUSEWHEEL, 100000, 0);
    platform::ScrollState state = view.GetScrollState();
    EXPECT_EQ(state.first_visible, 0);
    EXPECT_GT(state.total_rows, 60);
    std::string oldest = view.TextBetween(0, 0, view.GetRows() - 1, view.GetColumns() - 1);
    EXPECT_NE(oldest.find("ZORK I: The Great Underground Empire"), std::string::npos) << oldest;
    EXPECT_NE(oldest.find("West of House"), std::string::npos) << oldest;
    EXPECT_LT(oldest.find("West of House"), oldest.find(">N"));

    backend.Type("l");  // typing returns to the newest text
    EXPECT_FALSE(view.IsScrolledBack());
}
