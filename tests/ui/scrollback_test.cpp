// scrollback_test.cpp: the scrolled-off rows kept as paragraphs, wrapped again at other widths,
// and the bound on what is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/Scrollback.h"

namespace {

constexpr CellAttribute plain = 12 * 16;

void add(Scrollback& scrollback, const std::string& text, int columns, CellAttribute attr = plain) {
    std::u16string row(size_t(columns), u' ');
    for (size_t i = 0; i < text.size() && i < row.size(); ++i) row[i] = char16_t(text[i]);
    std::vector<CellAttribute> attrs(size_t(columns), attr);
    scrollback.AddRow(row.data(), attrs.data(), columns);
}

// All rows at a width, trailing blanks removed, one per line.
std::string rows(Scrollback& scrollback, int columns) {
    std::string text;
    std::u16string row(size_t(columns), u' ');
    std::vector<CellAttribute> attrs(static_cast<size_t>(columns));
    for (int i = 0; i < scrollback.RowCount(columns); ++i) {
        scrollback.GetRow(i, columns, row.data(), attrs.data());
        std::string line(row.begin(), row.end());
        text += line.erase(line.find_last_not_of(' ') + 1) + "|";
    }
    return text;
}

}  // namespace

TEST(Scrollback, RowsThatTheWordWrapBrokeAreOneParagraphAtAnotherWidth) {
    struct Case {
        std::vector<const char*> added;  // rows 16 cells wide
        int columns;
        const char* shown;
    } cases[] = {
        // "lamp." did not fit after "the old brass"; "Taken." would have fitted after "lamp.".
        {{"the old brass", "lamp.", "Taken."}, 20, "the old brass lamp.|Taken.|"},
        {{"the old brass", "lamp.", "Taken."}, 16, "the old brass|lamp.|Taken.|"},
        {{"the old brass", "lamp.", "Taken."}, 8, "the old|brass|lamp.|Taken.|"},
        // An empty row, and a row that begins with a blank, begin paragraphs of their own.
        {{"the old", "", "brass"}, 20, "the old||brass|"},
        {{"a long line", "  indented"}, 30, "a long line|  indented|"},
        // A word longer than the row is cut at the row's end.
        {{"abcdefghijkl"}, 5, "abcde|fghij|kl|"},
        // A row that the wrap broke after a hyphen goes on without a blank.
        {{"a path north-", "south here"}, 30, "a path north-south here|"},
        // Blanks inside a row stay as they were.
        {{"Score: 0    ", "Moves: 3"}, 30, "Score: 0|Moves: 3|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Scrollback scrollback;
        for (const char* row : c.added) add(scrollback, row, 16);
        EXPECT_EQ(rows(scrollback, c.columns), c.shown);
    }
}

TEST(Scrollback, RowsAddedAfterAWrapAreWrappedAtTheSameWidth) {
    Scrollback scrollback;
    add(scrollback, "one", 12);
    EXPECT_EQ(scrollback.RowCount(6), 1);
    add(scrollback, "two three", 12);
    add(scrollback, "four", 12);  // goes on from "two three"
    EXPECT_EQ(rows(scrollback, 6), "one|two|three|four|");
    EXPECT_EQ(rows(scrollback, 12), "one|two three|four|");
}

TEST(Scrollback, ARowIsFoundAgainAsItsParagraphsFirstRowAtAnotherWidth) {
    Scrollback scrollback;
    for (const char* row : {"first", "the old brass", "lamp.", "Taken."}) add(scrollback, row, 16);
    EXPECT_EQ(rows(scrollback, 8), "first|the old|brass|lamp.|Taken.|");
    EXPECT_EQ(scrollback.RowAfterRewrap(2, 8, 20), 1);  // "brass": "the old brass lamp."
    EXPECT_EQ(scrollback.RowAfterRewrap(4, 8, 20), 2);
    EXPECT_EQ(scrollback.RowAfterRewrap(1, 20, 8), 1);
}

TEST(Scrollback, TheCellsAfterARowsTextKeepTheAttributeOfItsLastCell) {
    Scrollback scrollback;
    add(scrollback, "bar", 4, 12 * 16 + 1);
    std::u16string row(8, u'x');
    std::vector<CellAttribute> attrs(8, 0);
    scrollback.GetRow(0, 8, row.data(), attrs.data());
    EXPECT_EQ(row, u"bar     ");
    EXPECT_EQ(attrs, std::vector<CellAttribute>(8, 12 * 16 + 1));
}

TEST(Scrollback, KeepsTheLastFiveThousandRowsAndNoMore) {
    Scrollback scrollback;
    for (int i = 0; i < 12000; ++i) add(scrollback, "row " + std::to_string(i), 20);
    ASSERT_EQ(scrollback.RowCount(20), Scrollback::kept_rows);
    std::u16string row(20, u' ');
    std::vector<CellAttribute> attrs(20);
    scrollback.GetRow(0, 20, row.data(), attrs.data());
    EXPECT_EQ(row.substr(0, 8), u"row 7000");
    scrollback.GetRow(Scrollback::kept_rows - 1, 20, row.data(), attrs.data());
    EXPECT_EQ(row.substr(0, 9), u"row 11999");
}

TEST(Scrollback, AParagraphThatNeverEndsIsClosedSoTheBoundHolds) {
    Scrollback scrollback;
    // Every row would go on from the one before it: the story's text has no line break.
    for (int i = 0; i < 12000; ++i) add(scrollback, "abcdefghi" + std::to_string(i % 10), 10);
    EXPECT_GE(scrollback.RowCount(10), Scrollback::kept_rows);
    EXPECT_LE(scrollback.RowCount(10), Scrollback::kept_rows + Scrollback::paragraph_rows);
}

// The last rows taken back onto a screen, and added again as it scrolls: the paragraph that
// they were cut from goes on with them. Rows erased from the screen are never taken back.
TEST(Scrollback, RowsTakenBackAreOneParagraphAgainWhenTheyAreAdded) {
    struct Case {
        const char* name;
        std::vector<const char*> added;  // rows 16 cells wide
        bool erased_after_first;         // the lower window erased after the first row added
        int taken, columns;
        const char* taken_rows;  // the rows given, the last of those asked for
        const char* kept;        // at the width, after the take
    } cases[] = {
        {"a paragraph cut", {"the old brass", "lamp lies here", "unlit."}, false, 2, 10,
         "lies here|unlit.|", "the old|brass lamp|"},
        {"a word longer than the row", {"abcdefghijklmnop", "qrstu"}, false, 2, 8, "ijklmnop|qrstu|", "abcdefgh|"},
        {"more rows asked for than kept", {"one", "two"}, false, 3, 10, "|one|two|", ""},
        {"rows from before an erase", {"old text", "new text"}, true, 3, 10, "||new text|", "old text|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scrollback scrollback;
        add(scrollback, c.added[0], 16);
        if (c.erased_after_first) scrollback.EndScreen();
        for (size_t i = 1; i < c.added.size(); ++i) add(scrollback, c.added[i], 16);
        std::string before = rows(scrollback, c.columns);
        std::u16string chars(size_t(c.taken * c.columns), u' ');
        std::vector<CellAttribute> attrs(chars.size(), plain);
        int taken = scrollback.TakeLastRows(c.taken, c.columns, chars.data(), attrs.data());
        std::string given;
        for (int r = 0; r < c.taken; ++r) {
            std::string row(chars.begin() + r * c.columns, chars.begin() + (r + 1) * c.columns);
            given += row.erase(row.find_last_not_of(' ') + 1) + "|";
        }
        EXPECT_EQ(given, c.taken_rows);
        EXPECT_EQ(rows(scrollback, c.columns), c.kept);
        for (int r = c.taken - taken; r < c.taken; ++r) {
            std::string row(chars.begin() + r * c.columns, chars.begin() + (r + 1) * c.columns);
            add(scrollback, row, c.columns);
        }
        EXPECT_EQ(rows(scrollback, c.columns), before);
    }
}
