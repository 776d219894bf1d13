// cell_dc.h: device contexts for backends that show character cells rather than pixels.
// CellDeviceContext, whose unit is one cell, draws nothing (batch, headless). CellGridDC
// paints a grid of cells of cell_width x cell_height pixels (the terminal, the web page), so
// that the front end's pixel geometry holds there too; CellGridBackend is what those backends
// share.
#pragma once

#include <functional>
#include <string_view>

#include "platform/font_handles.h"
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

constexpr int cell_width = 8, cell_height = 16;

// The cell of a pixel, rounding towards minus infinity.
inline int cell_of(int pixel, int cell_size) {
    return pixel >= 0 ? pixel / cell_size : -((-pixel + cell_size - 1) / cell_size);
}

// A font in a cell is only bold and italic.
struct FontLook {
    bool bold = false;
    bool italic = false;
};

// The fonts made so far: the interpreter thread makes them, painting reads them.
class CellFontTable {
public:
    FontHandle Create(const LogFont& font) { return m_looks.Add({font.bold, font.italic}); }
    void Delete(FontHandle font) { m_looks.Remove(font); }
    FontLook LookOf(FontHandle font) { return m_looks.Find(font); }

private:
    FontHandles<FontLook> m_looks;
};

// What the terminal's and the web page's backends share: their fonts are those looks, in a
// table that their device contexts read, and the caret is a cell of the grid.
class CellGridBackend : public Backend {
public:
    FontHandle CreateFont(const LogFont& font) override { return m_fonts.Create(font); }
    void DeleteFont(FontHandle font) override { m_fonts.Delete(font); }
    // A caret is made hidden, and shows when each hide has been undone.
    void CreateCaret(int, int) override {
        ChangeCaret([this] {
            m_caret.exists = true;
            m_caret.hides = 1;
        });
    }
    void SetCaretPos(int x, int y) override {
        ChangeCaret([this, x, y] {
            m_caret.x = x;
            m_caret.y = y;
        });
    }
    void ShowCaret(bool visible) override {
        ChangeCaret([this, visible] {
            if (!m_caret.exists) return;
            if (visible && m_caret.hides > 0) --m_caret.hides;
            if (!visible) ++m_caret.hides;
        });
    }
    void DestroyCaret() override {
        ChangeCaret([this] { m_caret.exists = false; });
    }

protected:
    struct Caret {
        bool exists = false;
        int hides = 0;
        int x = 0, y = 0;  // pixels
        bool Shown() const { return exists && hides == 0; }
        int Row() const { return cell_of(y, cell_height); }
        int Column() const { return cell_of(x, cell_width); }
    };
    // Makes a change to the caret where the backend keeps it, and takes note of it.
    virtual void ChangeCaret(const std::function<void()>& change) = 0;

    CellFontTable m_fonts;
    Caret m_caret;
};

// The text's colours and font as the view sets them; the backend puts the text in its cells.
class CellGridDC : public DeviceContext {
public:
    explicit CellGridDC(CellFontTable& fonts) : m_fonts(fonts) {}

    void SetTextColour(Colour colour) override { m_text = colour; }
    void SetBackColour(Colour colour) override { m_back = colour; }
    Colour NearestColour(Colour colour) override { return colour; }
    FontHandle SelectFont(FontHandle font) override {
        FontHandle previous = m_font;
        m_font = font;
        m_look = m_fonts.LookOf(font);
        return previous;
    }
    Size TextExtent(const char16_t*, int length) override { return {cell_width * length, cell_height}; }
    void TextOut(int x, int y, const char16_t* text, int length) override {
        if (length <= 0) return;
        DrawCells(cell_of(y, cell_height), cell_of(x, cell_width), std::u16string_view(text, size_t(length)), m_text,
                  m_back, m_look);
    }

protected:
    virtual void DrawCells(int row, int column, std::u16string_view text, Colour foreground, Colour background,
                           FontLook look) = 0;

private:
    CellFontTable& m_fonts;
    Colour m_text = Rgb(0, 0, 0);
    Colour m_back = Rgb(255, 255, 255);
    FontHandle m_font = 0;
    FontLook m_look;
};

}  // namespace platform
