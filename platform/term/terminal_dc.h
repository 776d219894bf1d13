// terminal_dc.h: the terminal's device context, whose pixels are those of a cell of 8 x 16,
// and the fonts it knows: a font on the terminal is only bold and italic. A device context
// may be taken on any thread; it draws only on the user-interface thread.
#pragma once

#include "platform/font_handles.h"
#include "platform/platform.h"
#include "platform/term/terminal_screen.h"

namespace platform::term {

constexpr int cell_width = 8, cell_height = 16;

struct FontLook {
    bool bold = false;
    bool italic = false;
};

// The fonts made so far; the interpreter thread makes them, painting reads them.
class FontTable {
public:
    FontHandle Create(const LogFont& font) { return m_looks.Add({font.bold, font.italic}); }
    void Delete(FontHandle font) { m_looks.Remove(font); }
    FontLook LookOf(FontHandle font) { return m_looks.Find(font); }

private:
    FontHandles<FontLook> m_looks;
};

class TerminalDC final : public DeviceContext {
public:
    TerminalDC(TerminalScreen& screen, FontTable& fonts) : m_screen(screen), m_fonts(fonts) {}

    void SetTextColour(Colour colour) override { m_text = colour; }
    void SetBackColour(Colour colour) override { m_back = colour; }
    Colour NearestColour(Colour colour) override { return colour; }
    FontHandle SelectFont(FontHandle font) override;
    Size TextExtent(const char16_t*, int length) override { return {cell_width * length, cell_height}; }
    void TextOut(int x, int y, const char16_t* text, int length) override;
    void DrawBitmapAnd(BitmapId bitmap, int x, int y) override;

private:
    TerminalScreen& m_screen;
    FontTable& m_fonts;
    Colour m_text = Rgb(0, 0, 0);
    Colour m_back = Rgb(255, 255, 255);
    FontHandle m_font = 0;
    FontLook m_look;
};

// The cell of a pixel, rounding towards minus infinity.
inline int cell_of(int pixel, int cell_size) {
    return pixel >= 0 ? pixel / cell_size : -((-pixel + cell_size - 1) / cell_size);
}

}  // namespace platform::term
