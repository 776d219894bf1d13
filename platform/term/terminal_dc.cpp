// terminal_dc.cpp: drawing the view's text and the compass in cells.
#include "platform/term/terminal_dc.h"

#include "resources/resources.h"

namespace platform::term {

FontHandle TerminalDC::SelectFont(FontHandle font) {
    FontHandle previous = m_font;
    m_font = font;
    // LookOf hands back the look by value, so text drawn from here on keeps it until the next
    // selection.
    m_look = m_fonts.LookOf(font);
    return previous;
}

void TerminalDC::TextOut(int x, int y, const char16_t* text, int length) {
    if (length <= 0) return;
    // Pixels become cells by rounding down: y 40 and x 20 give row 2, column 2, and x -1 gives
    // column -1, whose character Put later cuts off.
    m_screen.DrawViewText(cell_of(y, cell_height), cell_of(x, cell_width), std::u16string_view(text, size_t(length)),
                          m_text, m_back, m_look.bold, m_look.italic);
}

void TerminalDC::DrawBitmapAnd(BitmapId bitmap, int x, int y) {
    if (bitmap != resources::compass_bitmap) return;
    m_screen.DrawPicture(cell_of(y, cell_height), cell_of(x, cell_width), resources::compass_cells, 3);
}

}  // namespace platform::term
