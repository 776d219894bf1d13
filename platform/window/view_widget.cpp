// view_widget.cpp: the view's canvas, painting, the caret and the selection, and the keys,
// clicks, drags, the wheel and size changes that the widget hands to the backend.
#include "platform/window/view_widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "platform/window/window_backend.h"
#include "platform/window/window_dc.h"

namespace platform::window {

namespace {

// A wheel's notch (120 eighths of a degree) scrolls three rows.
constexpr int wheel_turn_per_row = 40;

// The alpha of 110 out of 255 tints the selected cells and leaves their text readable under the
// fill.
const QColor selection_colour(51, 153, 255, 110);

}  // namespace

std::pair<QPoint, QPoint> Selection::Ordered() const {
    // Rows decide first, and columns only within one row: a drag from column 5 of row 2 back to
    // column 3 of row 1 comes out swapped, with (3, 1) first.
    bool forward = from.y() < to.y() || (from.y() == to.y() && from.x() <= to.x());
    return forward ? std::pair(from, to) : std::pair(to, from);
}

ViewWidget::ViewWidget(WindowBackend& backend, QWidget* parent) : QWidget(parent), m_backend(backend) {
    setObjectName(QStringLiteral("view"));
    setFocusPolicy(Qt::StrongFocus);
    // Qt erases nothing before a paint event, so paintEvent has to cover the whole widget itself,
    // margins included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setMinimumSize(160, 80);
}

void ViewWidget::SetLayout(qreal zoom, int widest) {
    m_zoom = zoom;
    m_widest = widest;
    Layout();
}

// The view takes the widget's size in its units, at most the widest; a narrower view is centred.
void ViewWidget::Layout() {
    // Whole units only: a widget 805 pixels wide at a zoom of 1.5 gives 536.
    QSize area(int(width() / m_zoom), int(height() / m_zoom));
    if (m_widest > 0) area.setWidth(std::min(area.width(), m_widest));
    bool changed = area != m_area;
    // Set before MakeCanvas, which sizes the canvas from it. The backend hears of a new size last,
    // so a view that draws in answer finds the new canvas.
    m_area = area;
    ClearSelection();
    MakeCanvas();
    if (changed) m_backend.OnViewResized(area.width(), area.height());
}

// The inverse of ToWidget. A point in a margin comes out negative or beyond m_area, so callers
// must clamp or reject it.
QPointF ViewWidget::ToView(QPointF point) const { return (point - QPointF(m_origin)) / m_zoom; }

QRectF ViewWidget::ToWidget(const QRectF& rect) const {
    return QRectF(QPointF(m_origin) + rect.topLeft() * m_zoom, rect.size() * m_zoom);
}

// Divided by the screen's ratio alone, since the zoom is already in the canvas's pixels: 400 units
// at zoom 1.5 and ratio 2 are 1200 device pixels, shown 600 logical pixels wide.
QRectF ViewWidget::CanvasPlace() const { return QRectF(m_origin, QSizeF(m_canvas.size()) / devicePixelRatioF()); }

void ViewWidget::MarkStale() {
    m_stale = true;
    update();
}

// In whole device pixels, so that the canvas is put on the screen pixel for pixel.
void ViewWidget::MakeCanvas() {
    qreal ratio = devicePixelRatioF();
    QSize pixels(int(std::round(m_area.width() * m_zoom * ratio)), int(std::round(m_area.height() * m_zoom * ratio)));
    if (pixels.isEmpty()) {
        m_canvas = QImage();
        return;
    }
    // Halved in device pixels, then turned into logical ones: at ratio 2, a widget of 1000 and a
    // canvas of 1600 device pixels leave 200 on each side, an origin of 100.
    int margin = (int(std::round(width() * ratio)) - pixels.width()) / 2;
    m_origin = QPoint(int(std::max(margin, 0) / ratio), 0);
    m_canvas = QImage(pixels, QImage::Format_RGB32);
    // With the zoom in the ratio, a painter on the canvas works in view units. A new image's
    // pixels are uninitialised, hence the stale mark that makes Compose fill them.
    m_canvas.setDevicePixelRatio(ratio * m_zoom);
    m_stale = true;
    update();
}

// The framework's view draws a white window; the program's view draws its cells over it.
void ViewWidget::Compose() {
    // The screen's ratio can change without a call to Layout, so it is compared here before
    // drawing.
    if (m_canvas.isNull() || m_canvas.devicePixelRatio() != devicePixelRatioF() * m_zoom) MakeCanvas();
    if (m_canvas.isNull()) return;
    // Cleared before the drawing, so that an invalidation made while the view draws still counts.
    m_stale = false;
    m_canvas.fill(qt_colour(window_background));
    QPainter painter(&m_canvas);
    m_backend.DrawView(painter);
    painter.end();
    m_backend.ViewComposed();
}

void ViewWidget::DrawOverlay(QPainter& painter) const {
    if (m_selection.exists) {
        QSize cell = m_backend.ViewCell();
        auto [first, last] = m_selection.Ordered();
        int columns = m_area.width() / cell.width();
        for (int row = first.y(); row <= last.y(); ++row) {
            // Both ends are inclusive. With 80 columns, a selection from (70, 2) to (5, 4) fills
            // columns 70 to 79, then 0 to 79, then 0 to 5.
            int left = row == first.y() ? first.x() : 0;
            int right = row == last.y() ? last.x() : columns - 1;
            painter.fillRect(QRect(left * cell.width(), row * cell.height(), (right - left + 1) * cell.width(), cell.height()),
                             selection_colour);
        }
    }
    if (m_caret.Visible()) {
        // XOR with white flips each colour bit, so black becomes white and white black.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(m_caret.place, Qt::white);
    }
}

QImage ViewWidget::Picture() {
    if (m_stale) Compose();
    // The overlay goes on a copy: drawn on the canvas itself, the caret would stay there after it
    // moved.
    QImage picture = m_canvas.copy();
    picture.setDevicePixelRatio(m_canvas.devicePixelRatio());
    QPainter painter(&picture);
    DrawOverlay(painter);
    painter.end();
    return picture;
}

void ViewWidget::CaretMoved(const QRect& before) {
    // Both the old and the new place are repainted; toAlignedRect rounds outwards, so a fractional
    // zoom leaves no sliver behind.
    update(ToWidget(before).toAlignedRect());
    update(ToWidget(m_caret.place).toAlignedRect());
}

void ViewWidget::ClearSelection() {
    if (!m_selection.exists) return;
    m_selection.exists = false;
    update();
}

void ViewWidget::paintEvent(QPaintEvent*) {
    if (m_stale) Compose();
    QPainter painter(this);
    painter.fillRect(rect(), qt_colour(window_background));
    if (m_canvas.isNull()) return;
    painter.drawImage(CanvasPlace(), m_canvas);
    // From here the painter works in view units, as DrawOverlay needs; the canvas above was placed
    // in widget coordinates.
    painter.translate(m_origin);
    painter.scale(m_zoom, m_zoom);
    DrawOverlay(painter);
}

void ViewWidget::resizeEvent(QResizeEvent*) { Layout(); }

void ViewWidget::keyPressEvent(QKeyEvent* event) {
    if (!m_backend.OnViewKey(event->key(), event->modifiers(), event->text())) QWidget::keyPressEvent(event);
}

QPoint ViewWidget::CellAt(QPointF point) const {
    QSize cell = m_backend.ViewCell();
    // At least one column and row, because std::clamp needs an upper bound not below the lower. A
    // drag past an edge selects up to the nearest edge cell.
    int columns = std::max(m_area.width() / cell.width(), 1), rows = std::max(m_area.height() / cell.height(), 1);
    return QPoint(std::clamp(int(std::floor(point.x() / cell.width())), 0, columns - 1),
                  std::clamp(int(std::floor(point.y() / cell.height())), 0, rows - 1));
}

// A press is a tap once the button is released where it was pressed; a drag to another cell
// selects.
void ViewWidget::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::MiddleButton) return m_backend.PasteFromClipboard(true);
    if (event->button() != Qt::LeftButton) return;
    ClearSelection();
    m_pressed = true;
    m_pressedAt = ToView(event->position());
}

void ViewWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) return;
    QPoint from = CellAt(m_pressedAt), to = CellAt(ToView(event->position()));
    // Once a selection exists, going back to the first cell leaves that one cell selected, so the
    // release does not become a tap.
    if (!m_selection.exists && from == to) return;
    m_selection = {true, from, to};
    update();
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) return;
    m_pressed = false;
    if (m_selection.exists) return m_backend.SelectionMade();
    QPointF at = m_pressedAt;
    if (at.x() < 0 || at.y() < 0 || at.x() >= m_area.width() || at.y() >= m_area.height()) return;  // a margin
    m_backend.OnViewTap(int(std::floor(at.x())), int(std::floor(at.y())));
}

void ViewWidget::wheelEvent(QWheelEvent* event) {
    // Small turns add up until they make a row: a turn of 50 gives one row and keeps 10, and -50
    // gives -1 and keeps -10, as the division truncates towards zero.
    m_wheelRest += event->angleDelta().y();
    int rows = m_wheelRest / wheel_turn_per_row;
    m_wheelRest -= rows * wheel_turn_per_row;
    if (rows) m_backend.OnViewWheel(rows);
    event->accept();
}

}  // namespace platform::window
