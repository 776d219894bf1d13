// view_widget.h: the widget of the view window. It keeps what the view draws on a canvas at
// the screen's pixel ratio, in logical pixels: painting brings the canvas up to date when it
// was invalidated (the view's OnDraw), the echo draws on it at once, and the caret, a solid
// block that inverts what is under it, is put over it on the screen.
#pragma once

#include <QImage>
#include <QWidget>

namespace platform::window {

class WindowBackend;

struct Caret {
    bool exists = false;
    int hides = 0;  // made hidden; shown when every hide is undone
    QRect place;
    bool Visible() const { return exists && hides == 0; }
};

class ViewWidget final : public QWidget {
public:
    ViewWidget(WindowBackend& backend, QWidget* parent);

    // Composes the canvas afresh at the next painting.
    void MarkStale();
    bool Stale() const { return m_stale; }
    // The canvas for drawing at once; a null image while the widget has no size.
    QImage& Canvas() { return m_canvas; }
    Caret& CaretState() { return m_caret; }
    // Repaints where the caret is, or was.
    void CaretMoved(const QRect& before);
    // What the screen shows now: the canvas brought up to date, with the caret.
    QImage Picture();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }  // Tab is typed, not a move

private:
    void Compose();
    void MakeCanvas();

    WindowBackend& m_backend;
    QImage m_canvas;
    bool m_stale = true;
    Caret m_caret;
};

}  // namespace platform::window
