// cell_dc.h: a device context whose unit is one character cell, for backends without pixels:
// a text's extent is its length by one, colours are kept as they are, and nothing is drawn.
#pragma once

#include "platform/platform.h"

namespace platform {

class CellDeviceContext : public DeviceContext {
public:
    void SetTextColour(Colour) override {}
    void SetBackColour(Colour) override {}
    Colour NearestColour(Colour colour) override { return colour; }
    FontHandle SelectFont(FontHandle font) override {
        FontHandle previous = m_font;
        m_font = font;
        return previous;
    }
    Size TextExtent(const char16_t*, int length) override { return {length, 1}; }
    void TextOut(int, int, const char16_t*, int) override {}
    void DrawBitmapAnd(BitmapId, int, int) override {}

private:
    FontHandle m_font = 0;
};

}  // namespace platform
