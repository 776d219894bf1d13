// ViewScreen.cpp: the view's screen as bytes and back, for the autosave: the grid's size, the
// cursor, the style and colour, then each cell's character and attribute, all 16-bit big-endian.
// A screen of another size goes back as the grid was when it had that size, and is then
// resized to the grid's own.
#include "ui/VorlixCEView.h"

#include <memory>
#include <mutex>
#include <new>

namespace {

constexpr size_t screen_fields = 6;

void append_word(std::vector<uint8_t>& out, unsigned value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

unsigned word_at(const uint8_t* p) { return unsigned(p[0] << 8 | p[1]); }

}  // namespace

void CVorlixCEView::KeepScreen(std::vector<uint8_t>& out) {
    std::lock_guard lock(m_gridLock);
    for (int value : {m_columns, m_rows, m_cursorRow, m_cursorColumn, m_style, m_colour})
        append_word(out, unsigned(value));
    for (int row = 0; row < m_rows; ++row) {
        const char16_t* chars = RowCells(row);
        const CellAttribute* attrs = &m_attrs[m_rowStart[row]];
        for (int column = 0; column < m_columns; ++column) {
            append_word(out, chars[column]);
            append_word(out, attrs[column]);
        }
    }
}

bool CVorlixCEView::PutBackScreen(const uint8_t* data, size_t size, int lower_top) {
    if (size < 2 * screen_fields || !m_chars) return false;
    int columns = int(word_at(data)), rows = int(word_at(data + 2));
    int cursor_row = int(word_at(data + 4)), cursor_column = int(word_at(data + 6));
    int style = int(word_at(data + 8)), colour = int(word_at(data + 10));
    size_t cells = size_t(columns) * size_t(rows);
    if (columns < 1 || rows < 1 || columns > 255 || rows > 255 || size != 2 * screen_fields + 4 * cells ||
        cursor_row >= rows || cursor_column >= columns || style > 15 || colour > 255)
        return false;
    std::unique_ptr<char16_t[]> chars(new (std::nothrow) char16_t[cells]);
    std::unique_ptr<CellAttribute[]> attrs(new (std::nothrow) CellAttribute[cells]);
    if (!chars || !attrs) return false;
    const uint8_t* cell = data + 2 * screen_fields;
    for (size_t i = 0; i < cells; ++i, cell += 4) {
        chars[i] = char16_t(word_at(cell));
        attrs[i] = CellAttribute(word_at(cell + 2));
    }
    int grid_columns = m_columns, grid_rows = m_rows;
    {
        std::lock_guard lock(m_gridLock);
        m_chars = std::move(chars);
        m_attrs = std::move(attrs);
        SetRows(columns, rows);
        m_cursorRow = cursor_row;
        m_cursorColumn = cursor_column;
        std::unique_ptr<platform::DeviceContext> dc = platform::backend().GetDC();
        ApplyColour(*dc, colour);
        SelectStyleFont(*dc, style, false);
        m_dirty = true;
    }
    if (columns != grid_columns || rows != grid_rows) {
        size_t grid_cells = size_t(grid_columns) * size_t(grid_rows);
        MoveCells(std::unique_ptr<char16_t[]>(new char16_t[grid_cells]),
                  std::unique_ptr<CellAttribute[]>(new CellAttribute[grid_cells]), grid_columns, grid_rows, lower_top);
    }
    return true;
}
