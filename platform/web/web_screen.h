// web_screen.h: the grid as the page shows it. The view paints into these cells through the
// device context; the rows that differ from what the page has are sent to it. A cell is 8 x 16
// pixels of the view, as on the terminal, so the front end's pixel geometry holds.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/cell_dc.h"

namespace platform::web {

class WebScreen {
public:
    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    // A new size blanks every cell and makes every row new to the page.
    void Resize(int columns, int rows);
    void Clear();
    void Draw(int row, int column, std::u16string_view text, Colour foreground, Colour background, FontLook look);
    // The rows that changed since the last call, to the page.
    void SendChanged();

private:
    struct Row {
        std::vector<char16_t> text;
        std::vector<uint32_t> foreground, background;
        std::vector<uint8_t> style;
        bool operator==(const Row&) const = default;
    };
    Row BlankRow() const;

    int m_columns = 0, m_rows = 0;
    std::vector<Row> m_cells, m_sent;
};

// Where the compass picture is drawn, in the view's pixels.
struct CompassPlace {
    bool shown = false;
    int x = 0, y = 0;
    bool operator==(const CompassPlace&) const = default;
};

class WebDC final : public CellGridDC {
public:
    WebDC(WebScreen& screen, CellFontTable& fonts, CompassPlace& compass)
        : CellGridDC(fonts), m_screen(screen), m_compass(compass) {}

    void DrawBitmapAnd(BitmapId bitmap, int x, int y) override;

private:
    void DrawCells(int row, int column, std::u16string_view text, Colour foreground, Colour background,
                   FontLook look) override {
        m_screen.Draw(row, column, text, foreground, background, look);
    }

    WebScreen& m_screen;
    CompassPlace& m_compass;
};

}  // namespace platform::web
