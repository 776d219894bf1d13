// ViewScreen.cpp: the view's screen as bytes and back, for the autosave: the grid's size, the
// cursor, the style and colour, then each cell's character and attribute, all 16-bit big-endian.
#include "ui/VorlixCEView.h"

#include <mutex>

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

bool CVorlixCEView::PutBackScreen(const uint8_t* data, size_t size) {
    if (size < 2 * screen_fields) return false;
    std::lock_guard lock(m_gridLock);
    int columns = int(word_at(data)), rows = int(word_at(data + 2));
    int cursor_row = int(word_at(data + 4)), cursor_column = int(word_at(data + 6));
    int style = int(word_at(data + 8)), colour = int(word_at(data + 10));
    size_t cells = size_t(columns) * size_t(rows);
    if (!m_chars || columns != m_columns || rows != m_rows || size != 2 * screen_fields + 4 * cells ||
        cursor_row >= rows || cursor_column >= columns || style > 15 || colour > 255)
        return false;
    const uint8_t* cell = data + 2 * screen_fields;
    for (int row = 0; row < rows; ++row) {
        char16_t* chars = CharRow(row);
        CellAttribute* attrs = AttrRow(row);
        for (int column = 0; column < columns; ++column, cell += 4) {
            chars[column] = char16_t(word_at(cell));
            attrs[column] = CellAttribute(word_at(cell + 2));
        }
    }
    m_cursorRow = cursor_row;
    m_cursorColumn = cursor_column;
    std::unique_ptr<platform::DeviceContext> dc = platform::backend().GetDC();
    ApplyColour(*dc, colour);
    SelectStyleFont(*dc, style, false);
    m_dirty = true;
    return true;
}
