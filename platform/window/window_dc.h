// window_dc.h: the window's device contexts. A painter context draws on the view's canvas and
// lives only on the user-interface thread; a recording context, for the interpreter thread,
// only keeps its colours and font, and measures text by asking the user-interface thread.
#pragma once

#include <QColor>
#include <QPainter>
#include <functional>
#include <memory>

#include "platform/platform.h"
#include "platform/window/fonts.h"

namespace platform::window {

// The window's own colours, for which the display's default colours stand: black on white.
constexpr Colour window_foreground = Rgb(0, 0, 0), window_background = Rgb(255, 255, 255);

class PainterDC final : public DeviceContext {
public:
    // compass_ratio: the pixel ratio that the compass picture is drawn for.
    PainterDC(QPainter& painter, FontTable& fonts, qreal compass_ratio)
        : m_painter(painter), m_fonts(fonts), m_compassRatio(compass_ratio) {}
    // A context with a painter of its own on the device; finished runs when it is released.
    PainterDC(QPaintDevice& device, FontTable& fonts, qreal compass_ratio, std::function<void()> finished)
        : m_owned(std::make_unique<QPainter>(&device)), m_painter(*m_owned), m_fonts(fonts),
          m_compassRatio(compass_ratio), m_finished(std::move(finished)) {}
    ~PainterDC() override;

    void SetTextColour(Colour colour) override { m_text = colour; }
    void SetBackColour(Colour colour) override { m_back = colour; }
    Colour NearestColour(Colour colour) override { return colour; }
    FontHandle SelectFont(FontHandle font) override;
    Size TextExtent(const char16_t* text, int length) override;
    // Each character at its own cell, over the cells' background.
    void TextOut(int x, int y, const char16_t* text, int length) override;
    void DrawBitmapAnd(BitmapId bitmap, int x, int y) override;

private:
    std::unique_ptr<QPainter> m_owned;
    QPainter& m_painter;
    FontTable& m_fonts;
    qreal m_compassRatio;
    std::function<void()> m_finished;
    Colour m_text = window_foreground;
    Colour m_back = window_background;
    FontHandle m_font = 0;
};

class RecordingDC final : public DeviceContext {
public:
    // measure runs a function on the user-interface thread and returns when it has run.
    RecordingDC(FontTable& fonts, std::function<void(const std::function<void()>&)> on_ui_thread)
        : m_fonts(fonts), m_onUiThread(std::move(on_ui_thread)) {}

    void SetTextColour(Colour) override {}
    void SetBackColour(Colour) override {}
    Colour NearestColour(Colour colour) override { return colour; }
    FontHandle SelectFont(FontHandle font) override;
    Size TextExtent(const char16_t* text, int length) override;
    void TextOut(int, int, const char16_t*, int) override {}
    void DrawBitmapAnd(BitmapId, int, int) override {}

private:
    FontTable& m_fonts;
    std::function<void(const std::function<void()>&)> m_onUiThread;
    FontHandle m_font = 0;
};

// A colour in true colour; the display's default colours are the window's own.
QColor qt_colour(Colour colour);

}  // namespace platform::window
