// web_screen.h: the grid as the page shows it. The view paints into these cells through the
// device context; the rows that differ from what the page has are sent to it. A cell is 8 x 16
// pixels of the view, as on the terminal, so the front end's pixel geometry holds.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/font_handles.h"
#include "platform/platform.h"

namespace platform::web {

constexpr int cell_width = 8, cell_height = 16;

struct FontLook {
    bool bold = false;
    bool italic = false;
};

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

// The fonts made so far: on the page a font is only bold and italic.
class FontTable {
public:
    FontHandle Create(const LogFont& font) { return m_looks.Add({font.bold, font.italic}); }
    void Delete(FontHandle font) { m_looks.Remove(font); }
    FontLook LookOf(FontHandle font) { return m_looks.Find(font); }

private:
    FontHandles<FontLook> m_looks;
};

// Where the compass picture is drawn, in the view's pixels.
struct CompassPlace {
    bool shown = false;
    int x = 0, y = 0;
    bool operator==(const CompassPlace&) const = default;
};

class WebDC final : public DeviceContext {
public:
    WebDC(WebScreen& screen, FontTable& fonts, CompassPlace& compass)
        : m_screen(screen), m_fonts(fonts), m_compass(compass) {}

    void SetTextColour(Colour colour) override { m_text = colour; }
    void SetBackColour(Colour colour) override { m_back = colour; }
    Colour NearestColour(Colour colour) override { return colour; }
    FontHandle SelectFont(FontHandle font) override;
    Size TextExtent(const char16_t*, int length) override { return {cell_width * length, cell_height}; }
    void TextOut(int x, int y, const char16_t* text, int length) override;
    void DrawBitmapAnd(BitmapId bitmap, int x, int y) override;

private:
    WebScreen& m_screen;
    FontTable& m_fonts;
    CompassPlace& m_compass;
    Colour m_text = Rgb(0, 0, 0);
    Colour m_back = Rgb(255, 255, 255);
    FontHandle m_font = 0;
    FontLook m_look;
};

}  // namespace platform::web
