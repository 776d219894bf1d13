// fonts.cpp: making and measuring the window's fonts.
#include "platform/window/fonts.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace platform::window {

namespace {

// Letters whose ink reaches highest and lowest: accented capitals, descenders, the underscore.
const QString tall_letters = QStringLiteral(u"ÀÉÖÅ|[]{}()bdfhkl");
const QString deep_letters = QStringLiteral(u"g_jpqy|[]{}()");

QFont mono_font(int pixel_size, bool bold, bool italic) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // Kerning would make a letter's advance depend on its neighbour and break the grid.
    font.setKerning(false);
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

}  // namespace

// The cell takes the largest measure of the four styles, so bold or italic text keeps the same
// columns and rows. The reference stays good as more sizes are added, since a map does not move
// its entries.
const FontTable::Cell& FontTable::CellOf(int pixel_size) {
    auto found = m_cells.find(pixel_size);
    if (found != m_cells.end()) return found->second;
    int width = 1, ascent = 0, descent = 0;
    for (bool bold : {false, true})
        for (bool italic : {false, true}) {
            QFontMetricsF metrics(mono_font(pixel_size, bold, italic));
            width = std::max(width, int(std::ceil(metrics.horizontalAdvance(QChar(u'W')))));
            // The rectangle's top is negative above the baseline, hence the sign: ink up to -12.4
            // with an ascent of 12.1 gives 12.4, rounded up to 13 below.
            qreal top = std::max(metrics.ascent(), -metrics.tightBoundingRect(tall_letters).top());
            qreal bottom = std::max(metrics.descent(), metrics.tightBoundingRect(deep_letters).bottom());
            ascent = std::max(ascent, int(std::ceil(top)));
            descent = std::max(descent, int(std::ceil(bottom)));
        }
    return m_cells[pixel_size] = Cell{width, std::max(1, ascent + descent), ascent};
}

// A positive height is the cell's height, as the handheld's fonts take it: the largest size
// whose letters fit in it. A negative one is the characters' own height.
int FontTable::PixelSizeFor(int height) {
    constexpr int smallest = 6, largest = 96;
    if (height == 0) return default_pixel_size;
    // -20 gives 20, -3 gives 6 and -200 gives 96.
    if (height < 0) return std::clamp(-height, smallest, largest);
    auto known = m_sizes.find(height);
    if (known != m_sizes.end()) return known->second;
    // The search goes down from the height asked for and stops at the first size that fits, or at
    // 6 even if that does not. Each new size means measuring four fonts, so the answer is kept.
    int size = std::min(height, largest);
    while (size > smallest && CellOf(size).height > height) --size;
    m_sizes[height] = size;
    return size;
}

const FontFace& FontTable::FaceOf(FontHandle handle) {
    LogFont font = m_logFonts.Find(handle);
    int size = PixelSizeFor(font.height);
    // Faces are kept by the size arrived at, not by handle, so fonts whose different heights lead
    // to one size share a face.
    auto key = std::make_tuple(size, font.bold, font.italic);
    auto found = m_faces.find(key);
    if (found == m_faces.end()) {
        const Cell& cell = CellOf(size);
        found = m_faces.emplace(key, FontFace{mono_font(size, font.bold, font.italic), cell.width, cell.height, cell.ascent}).first;
    }
    return found->second;
}

Size FontTable::Measure(FontHandle font) {
    const FontFace& face = FaceOf(font);
    m_measured = {face.cell_width, face.cell_height};
    return m_measured;
}

Size FontTable::MeasuredCell() {
    // A measured cell is at least 1 wide, so a width of 0 means nothing has been measured yet.
    if (m_measured.width == 0) return Measure(0);
    return m_measured;
}

}  // namespace platform::window
