// terminal_dc.cpp: drawing the view's text and the compass in cells.
#include "platform/term/terminal_dc.h"

#include "resources/resources.h"

namespace platform::term {

void TerminalDC::DrawCells(int row, int column, std::u16string_view text, Colour foreground, Colour background,
                           FontLook look) {
    m_screen.DrawViewText(row, column, text, foreground, background, look.bold, look.italic);
}

void TerminalDC::DrawBitmapAnd(BitmapId bitmap, int x, int y) {
    if (bitmap != resources::compass_bitmap) return;
    m_screen.DrawPicture(cell_of(y, cell_height), cell_of(x, cell_width), resources::compass_cells, 3);
}

}  // namespace platform::term
