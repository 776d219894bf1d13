// web_screen.cpp: the page's grid and the device context that paints into it.
#include "platform/web/web_screen.h"

#include "platform/web/page.h"
#include "resources/resources.h"

namespace platform::web {

// All four vectors have one entry for each column, so Draw can use one index for them and
// SendChanged one count.
WebScreen::Row WebScreen::BlankRow() const {
    size_t columns = size_t(m_columns);
    return {std::vector<char16_t>(columns, u' '), std::vector<uint32_t>(columns, colour_default_foreground),
            std::vector<uint32_t>(columns, colour_default_background), std::vector<uint8_t>(columns, 0)};
}

void WebScreen::Resize(int columns, int rows) {
    m_columns = columns;
    m_rows = rows;
    m_cells.assign(size_t(rows), BlankRow());
    // An empty row equals no row that has columns, so the next SendChanged sends every row, blank
    // ones too.
    m_sent.assign(size_t(rows), Row{});
}

// The record of what was sent stays, so a view that paints the same text again causes no sending.
void WebScreen::Clear() { m_cells.assign(size_t(m_rows), BlankRow()); }

void WebScreen::Draw(int row, int column, std::u16string_view text, Colour foreground, Colour background,
                     FontLook look) {
    if (row < 0 || row >= m_rows) return;
    Row& cells = m_cells[size_t(row)];
    // Bold is 1 and italic 2, so both together give 3.
    uint8_t style = uint8_t((look.bold ? 1 : 0) | (look.italic ? 2 : 0));
    for (size_t i = 0; i < text.size(); ++i) {
        int c = column + int(i);
        // Text is clipped cell by cell: "abcd" at column -2 puts c and d in columns 0 and 1.
        if (c < 0 || c >= m_columns) continue;
        // A cell never written holds 0, which the page could not show.
        cells.text[size_t(c)] = text[i] ? text[i] : u' ';
        cells.foreground[size_t(c)] = foreground;
        cells.background[size_t(c)] = background;
        cells.style[size_t(c)] = style;
    }
}

void WebScreen::SendChanged() {
    for (size_t r = 0; r < m_cells.size(); ++r) {
        const Row& row = m_cells[r];
        if (row == m_sent[r]) continue;
        page_row(int(r), row.text.data(), row.foreground.data(), row.background.data(), row.style.data(), m_columns);
        m_sent[r] = row;
    }
}

void WebDC::DrawBitmapAnd(BitmapId bitmap, int x, int y) {
    // The picture touches no cells; its place is noted for Present to send, and other bitmaps are
    // ignored.
    if (bitmap == resources::compass_bitmap) m_compass = {true, x, y};
}

}  // namespace platform::web
