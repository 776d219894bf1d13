// view_widget.h: the widget of the view window. It keeps what the view draws on a canvas, in
// the view's own units: a unit is a logical pixel times the zoom, and the canvas is made at the
// screen's pixel ratio times the zoom, so that bigger text is drawn afresh, not enlarged.
// Painting brings the canvas up to date when it was invalidated (the view's OnDraw), the echo
// draws on it at once, and the caret, a solid block that inverts what is under it, and the
// selection are put over it on the screen. The canvas may be narrower than the widget: it is
// centred between white margins.
#pragma once

#include <QImage>
#include <QWidget>

namespace platform::window {

class WindowBackend;

struct Caret {
    bool exists = false;
    int hides = 0;  // made hidden; shown when every hide is undone
    QRect place;    // in view units
    bool Visible() const { return exists && hides == 0; }
};

// Cells of the story's text that the player selected, from the cell where the drag began to
// the one where it is now, in either order.
struct Selection {
    bool exists = false;
    QPoint from, to;  // x a column, y a row
    // The two ends in reading order.
    std::pair<QPoint, QPoint> Ordered() const;
};

class ViewWidget final : public QWidget {
public:
    ViewWidget(WindowBackend& backend, QWidget* parent);

    // The zoom, and the widest that the view may be in its units (0: the widget's width).
    void SetLayout(qreal zoom, int widest);
    qreal Zoom() const { return m_zoom; }
    // The view's size in its own units.
    QSize Area() const { return m_area; }
    // Composes the canvas afresh at the next painting.
    void MarkStale();
    bool Stale() const { return m_stale; }
    // The canvas for drawing at once; a null image while the widget has no size.
    QImage& Canvas() { return m_canvas; }
    Caret& CaretState() { return m_caret; }
    // Repaints where the caret is, or was.
    void CaretMoved(const QRect& before);
    const Selection& CurrentSelection() const { return m_selection; }
    void ClearSelection();
    // What the screen shows now in the view's units: the canvas brought up to date, with the
    // caret and the selection.
    QImage Picture();
    // A point of the widget in the view's units.
    QPointF ToView(QPointF point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }  // Tab is typed, not a move

private:
    void Layout();
    void Compose();
    void MakeCanvas();
    // Draws the caret and the selection with a painter in the view's units.
    void DrawOverlay(QPainter& painter) const;
    QRectF ToWidget(const QRectF& rect) const;
    QRectF CanvasPlace() const;
    // The cell under a point in the view's units.
    QPoint CellAt(QPointF point) const;

    WindowBackend& m_backend;
    qreal m_zoom = 1;
    int m_widest = 0;
    QSize m_area;      // in view units
    QPoint m_origin;   // the canvas's top-left corner in the widget
    QImage m_canvas;
    bool m_stale = true;
    Caret m_caret;
    Selection m_selection;
    bool m_pressed = false;  // the left button, pressed on the view
    QPointF m_pressedAt;     // in view units
    int m_wheelRest = 0;     // the wheel's turn not yet given as rows
};

}  // namespace platform::window
