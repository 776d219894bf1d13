// window_dc.cpp: drawing text cell by cell and the compass on the canvas; measuring.
#include "platform/window/window_dc.h"

#include <QString>

#include "platform/window/pictures.h"
#include "resources/resources.h"

namespace platform::window {

// Paints text cell by cell and the compass, and measures text from the selected font's cell for
// both kinds of context. Selecting a font only stores its handle, which later calls look up.
// Default colours become the window's before the bytes are split: 0x102030 gives red 16, green 32,
// blue 48.
QColor qt_colour(Colour colour) {
    if (colour == colour_default_foreground) colour = window_foreground;
    if (colour == colour_default_background) colour = window_background;
    return QColor(int(colour >> 16) & 255, int(colour >> 8) & 255, int(colour) & 255);
}

PainterDC::~PainterDC() {
    // An owned painter ends before the callback runs, which may then use the device; a borrowed
    // painter stays active.
    if (m_owned) m_owned->end();
    if (m_finished) m_finished();
}

FontHandle PainterDC::SelectFont(FontHandle font) {
    FontHandle previous = m_font;
    m_font = font;
    return previous;
}

Size PainterDC::TextExtent(const char16_t*, int length) {
    Size cell = m_fonts.Measure(m_font);
    return {cell.width * length, cell.height};
}

void PainterDC::TextOut(int x, int y, const char16_t* text, int length) {
    if (length <= 0) return;
    const FontFace& face = m_fonts.FaceOf(m_font);
    // The fill covers blanks too, so the loop can skip them.
    m_painter.fillRect(x, y, face.cell_width * length, face.cell_height, qt_colour(m_back));
    m_painter.setFont(face.font);
    m_painter.setPen(qt_colour(m_text));
    for (int i = 0; i < length; ++i) {
        if (text[i] == u' ') continue;
        m_painter.drawText(QPointF(x + i * face.cell_width, y + face.ascent), QString(QChar(text[i])));
    }
}

void PainterDC::DrawBitmapAnd(BitmapId bitmap, int x, int y) {
    if (bitmap != resources::compass_bitmap) return;
    QPainter::CompositionMode mode = m_painter.compositionMode();
    // ANDing leaves the canvas unchanged under white and turns it black under black.
    m_painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    m_painter.drawImage(QRectF(x, y, 49, 49), compass_picture(m_compassRatio));
    m_painter.setCompositionMode(mode);
}

FontHandle RecordingDC::SelectFont(FontHandle font) {
    FontHandle previous = m_font;
    m_font = font;
    return previous;
}

Size RecordingDC::TextExtent(const char16_t*, int length) {
    Size cell;
    // The lambda refers to locals, so the call must not return before it has run.
    m_onUiThread([&] { cell = m_fonts.Measure(m_font); });
    return {cell.width * length, cell.height};
}

}  // namespace platform::window
