// Scrollback.h: the lower window's rows that scrolled off the screen, kept as paragraphs so
// that a screen of another width wraps them again, and bounded to the last few thousand rows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// One cell's attribute: bits 11-4 the colour pair (background × 16 + foreground), bits 3-0
// the style. A colour is a Z-machine colour number from 2 (black) to 12 (dark grey), or 0 for
// the story's default, which is the display's own foreground or background.
using CellAttribute = uint16_t;

class Scrollback {
public:
    // Rows kept at least, as they scrolled off; older paragraphs are dropped whole.
    static constexpr int kept_rows = 5000;
    // A paragraph that grows longer than this is closed, so that one paragraph stays small.
    static constexpr int paragraph_rows = 100;
    // The widest row that a paragraph takes, in cells.
    static constexpr int widest_row = 255;

    struct Paragraph {
        std::u16string chars;
        std::vector<CellAttribute> attrs;
        CellAttribute blank;  // the attribute of the cells after its text
        int rows;             // rows it came in
    };

    // A row as it leaves the lower window, columns cells wide. A row that goes on with the
    // word that did not fit on the row before it (as the story's word wrap leaves it)
    // continues that row's paragraph, after a blank unless the row before ends with a hyphen; an empty row, or one that starts with a blank, begins
    // a new one. Empty rows before the first text of a screen (EndScreen) are not kept.
    void AddRow(const char16_t* chars, const CellAttribute* attrs, int columns);
    // The rows kept, wrapped at the width.
    int RowCount(int columns);
    // The first row at new_columns of the paragraph that row index shows at columns.
    int RowAfterRewrap(int index, int columns, int new_columns);
    // Row index (0 the oldest) wrapped at columns, filled with blanks to that width.
    void GetRow(int index, int columns, char16_t* chars, CellAttribute* attrs);
    // Takes the last count rows at columns (fewer when fewer are kept) out of the scrollback,
    // into chars and attrs, which hold count rows of columns cells: the rows taken fill the
    // last of them. The paragraph that the first row taken starts inside keeps its earlier
    // rows and goes on with the next row added, as it would have before. Gives the rows taken.
    int TakeLastRows(int count, int columns, char16_t* chars, CellAttribute* attrs);
    // The lower window was erased: the rows kept so far are not part of what the screen shows
    // now. TakeLastRows takes none of them, and the next row added begins a paragraph.
    void EndScreen();
    void Clear();

    // What is kept, as a position file keeps it: the paragraphs, the first of them that the
    // screen goes on from (EndScreen), and the length and width of the last row added, which
    // the next row may continue.
    const std::deque<Paragraph>& Paragraphs() const { return m_paragraphs; }
    int ScreenStart() const { return int(std::max(m_screenStart, m_dropped) - m_dropped); }
    int LastLength() const { return m_lastLength; }
    int LastColumns() const { return m_lastColumns; }
    // Puts back what those gave; false, and nothing changed, for paragraphs that AddRow could
    // not have left (more rows than the bound, a paragraph longer than its rows hold).
    bool PutBack(std::deque<Paragraph> paragraphs, int screen_start, int last_length, int last_columns);

private:
    struct WrappedRow {
        size_t paragraph;  // counted from the first paragraph ever kept
        int start, length;
    };

    void Wrap(size_t paragraph);
    void DropOldest();
    void DropRowsFrom(int index);
    int FirstRowOf(size_t paragraph) const;

    std::deque<Paragraph> m_paragraphs;
    size_t m_dropped = 0;    // paragraphs dropped so far: the number of m_paragraphs.front()
    size_t m_screenStart = 0;  // the number of the first paragraph that TakeLastRows may take
    int m_storedRows = 0;    // rows kept, as they came
    int m_lastLength = 0;    // cells of text on the last row added; 0 closes its paragraph
    int m_lastColumns = 0;   // the width of the last row added
    std::deque<WrappedRow> m_wrapped;  // every paragraph's rows at m_wrapColumns
    int m_wrapColumns = 0;             // 0: not wrapped yet
};
