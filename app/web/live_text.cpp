// live_text.cpp: the turns' text for the live region.
#include "app/web/live_text.h"

#include <algorithm>

#include "core/text.h"
#include "core/windows.h"

// Collects the lower window's new text between two waits for input. m_row and m_column mark where
// the untold text begins; rows about to scroll away or be erased go through Keep into m_kept, and
// the mark moves with them. TakeTurn adds the rows up to the cursor, moves the mark there and
// hands out the trimmed text. InputEnded puts the mark below the cursor's row, so the input line
// is not told.
int LiveText::LowerTop() const { return std::clamp(windows[0].y_pos - 1, 0, m_view.GetRows()); }

// The row's cells from from_column to to_column - 1 as a line of UTF-8, blanks at its end left out.
void LiveText::Keep(int row, int from_column, int to_column) {
    if (row < 0 || row >= m_view.GetRows()) return;
    const char16_t* cells = m_view.RowCells(row);
    std::string line;
    for (int c = std::max(from_column, 0); c < std::min(to_column, m_view.GetColumns()); ++c) {
        char bytes[4];
        line.append(bytes, size_t(utf8_encode(cells[c] ? cells[c] : u' ', bytes)));
    }
    line.erase(line.find_last_not_of(' ') + 1);
    m_kept += line + '\n';
}

void LiveText::BeforeScroll(int top, int, int, int, int count) {
    if (top < LowerTop()) return;
    for (int r = std::max(top, m_row); r < top + count; ++r) {
        Keep(r, r == m_row ? m_column : 0, m_view.GetColumns());
    }
    // With top 5 and count 1, a mark on row 20 moves to 19 and keeps its column; a mark on row 5
    // has lost its row, so it restarts at column 0.
    if (m_row - count < top) m_column = 0;
    m_row = std::max(m_row - count, top);
}

void LiveText::BeforeErase(int top, int left, int bottom, int) {
    if (left > 0 || bottom < m_row || bottom < LowerTop()) return;
    for (int r = std::max(top, m_row); r <= bottom; ++r) {
        Keep(r, r == m_row ? m_column : 0, m_view.GetColumns());
    }
    if (top <= m_row) {
        m_row = std::max(top, LowerTop());
        m_column = 0;
    }
}

void LiveText::InputEnded() {
    int row, column;
    m_view.GetCursor(row, column);
    m_row = row + 1;
    m_column = 0;
}

std::string LiveText::TakeTurn() {
    if (!m_view.HasGrid()) return {};
    int row, column;
    m_view.GetCursor(row, column);
    for (int r = std::max(m_row, LowerTop()); r <= row; ++r)
        Keep(r, r == m_row ? m_column : 0, r == row ? column : m_view.GetColumns());
    m_row = row;
    m_column = column;
    std::string text;
    std::swap(text, m_kept);
    text.erase(0, text.find_first_not_of('\n'));
    text.erase(text.find_last_not_of(" \n") + 1);
    return text;
}
