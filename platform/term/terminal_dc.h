// terminal_dc.h: the terminal's device context, whose pixels are those of a cell of 8 x 16.
// A device context may be taken on any thread; it draws only on the user-interface thread.
#pragma once

#include "platform/cell_dc.h"
#include "platform/term/terminal_screen.h"

namespace platform::term {

class TerminalDC final : public CellGridDC {
public:
    TerminalDC(TerminalScreen& screen, CellFontTable& fonts) : CellGridDC(fonts), m_screen(screen) {}

    void DrawBitmapAnd(BitmapId bitmap, int x, int y) override;

private:
    void DrawCells(int row, int column, std::u16string_view text, Colour foreground, Colour background,
                   FontLook look) override;

    TerminalScreen& m_screen;
};

}  // namespace platform::term
