// fonts.h: the window's fonts. The view asks for them by a logical font on either thread; they
// are made as QFonts of DejaVu Sans Mono, and measured, only on the user-interface thread. A
// cell is a whole number of pixels, at least as wide as a glyph's (fractional) advance and as
// tall as the ink of every style reaches above and below the baseline, so that each character
// is drawn whole at its own cell's place. The four styles of a size share one cell.
#pragma once

#include <QFont>
#include <map>
#include <tuple>

#include "platform/font_handles.h"
#include "platform/platform.h"

namespace platform::window {

// The pixel size of the font that a height of 0 gives: a readable 80 x 25 grid in 640 x 425.
constexpr int default_pixel_size = 13;

struct FontFace {
    QFont font;
    int cell_width = 1, cell_height = 1;
    int ascent = 0;  // from the cell's top to the baseline
};

class FontTable {
public:
    // Any thread.
    FontHandle Create(const LogFont& font) { return m_logFonts.Add(font); }
    void Delete(FontHandle font) { m_logFonts.Remove(font); }
    // User-interface thread: the face of a font; the default face for 0 or one deleted.
    const FontFace& FaceOf(FontHandle font);
    // User-interface thread: the cell of a font, as the view measures it; the view's cell is
    // the one measured last.
    Size Measure(FontHandle font);
    // User-interface thread: the cell measured last, the default face's until the view
    // measures one.
    Size MeasuredCell();

private:
    struct Cell {
        int width = 1, height = 1, ascent = 0;
    };
    int PixelSizeFor(int height);
    const Cell& CellOf(int pixel_size);

    FontHandles<LogFont> m_logFonts;
    // User-interface thread only: the faces made so far, by pixel size, bold and italic; the
    // cell of each pixel size; the pixel size of each cell height asked for.
    std::map<std::tuple<int, bool, bool>, FontFace> m_faces;
    std::map<int, Cell> m_cells;
    std::map<int, int> m_sizes;
    Size m_measured;
};

}  // namespace platform::window
