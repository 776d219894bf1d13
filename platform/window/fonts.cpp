// fonts.cpp: making and measuring the window's fonts.
#include "platform/window/fonts.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace platform::window {

namespace {

QFont mono_font(int pixel_size, bool bold, bool italic) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setKerning(false);
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

FontFace face_of(QFont font) {
    QFontMetricsF metrics(font);
    FontFace face;
    face.cell_width = std::max(1, int(std::ceil(metrics.horizontalAdvance(QChar(u'W')))));
    face.cell_height = std::max(1, int(std::ceil(metrics.height())));
    face.ascent = int(std::ceil(metrics.ascent()));
    face.font = std::move(font);
    return face;
}

}  // namespace

// A positive height is the cell's height, as the handheld's fonts take it: the largest size
// whose lines fit in it. A negative one is the characters' own height.
int FontTable::PixelSizeFor(int height) {
    constexpr int smallest = 6, largest = 96;
    if (height == 0) return default_pixel_size;
    if (height < 0) return std::clamp(-height, smallest, largest);
    auto known = m_sizes.find(height);
    if (known != m_sizes.end()) return known->second;
    int size = std::min(height, largest);
    while (size > smallest && face_of(mono_font(size, false, false)).cell_height > height) --size;
    m_sizes[height] = size;
    return size;
}

const FontFace& FontTable::FaceOf(FontHandle handle) {
    LogFont font = m_logFonts.Find(handle);
    int size = PixelSizeFor(font.height);
    auto key = std::make_tuple(size, font.bold, font.italic);
    auto found = m_faces.find(key);
    if (found == m_faces.end()) found = m_faces.emplace(key, face_of(mono_font(size, font.bold, font.italic))).first;
    return found->second;
}

}  // namespace platform::window
