// view_widget.cpp: the view's canvas, painting, the caret, and the keys, taps and size
// changes that the widget hands to the backend.
#include "platform/window/view_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "platform/window/window_backend.h"

namespace platform::window {

namespace {

// The caret inverts the cell under it.
void draw_caret(QPainter& painter, const Caret& caret) {
    if (!caret.Visible()) return;
    // XOR with white flips every colour bit, so black turns white and white turns black. The
    // painter is left in this mode, so the caret has to be the last thing drawn with it.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(caret.place, Qt::white);
}

}  // namespace

ViewWidget::ViewWidget(WindowBackend& backend, QWidget* parent) : QWidget(parent), m_backend(backend) {
    setObjectName(QStringLiteral("view"));
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the widget before painting, so paintEvent has to cover all of it, with
    // white when there is no canvas.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setMinimumSize(160, 80);
}

void ViewWidget::MarkStale() {
    m_stale = true;
    update();
}

void ViewWidget::MakeCanvas() {
    qreal ratio = devicePixelRatioF();
    // Rounded up so that the canvas covers a partial last pixel: 101 logical pixels at a ratio of
    // 1.5 are 151.5, which makes 152.
    QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    if (pixels.isEmpty()) {
        m_canvas = QImage();
        return;
    }
    m_canvas = QImage(pixels, QImage::Format_RGB32);
    m_canvas.setDevicePixelRatio(ratio);
    // The new image's pixels are undefined until Compose fills them.
    m_stale = true;
}

// The framework's view draws a white window; the program's view draws its cells over it.
void ViewWidget::Compose() {
    if (m_canvas.isNull() || m_canvas.devicePixelRatio() != devicePixelRatioF()) MakeCanvas();
    if (m_canvas.isNull()) return;
    // Cleared before the drawing, so that an invalidation made during it is kept for the next
    // painting.
    m_stale = false;
    m_canvas.fill(Qt::white);
    QPainter painter(&m_canvas);
    m_backend.DrawView(painter);
}

QImage ViewWidget::Picture() {
    if (m_stale) Compose();
    // The caret goes on a copy; on the canvas itself it would stay behind when it moves.
    QImage picture = m_canvas.copy();
    picture.setDevicePixelRatio(m_canvas.devicePixelRatio());
    QPainter painter(&picture);
    draw_caret(painter, m_caret);
    painter.end();
    return picture;
}

void ViewWidget::CaretMoved(const QRect& before) {
    update(before);
    update(m_caret.place);
}

void ViewWidget::paintEvent(QPaintEvent*) {
    if (m_stale) Compose();
    QPainter painter(this);
    if (m_canvas.isNull()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    painter.drawImage(QPointF(0, 0), m_canvas);
    draw_caret(painter, m_caret);
}

void ViewWidget::resizeEvent(QResizeEvent*) {
    // The canvas comes first, because the view may draw on it at once while answering the size
    // message.
    MakeCanvas();
    m_backend.OnViewResized(width(), height());
}

void ViewWidget::keyPressEvent(QKeyEvent* event) {
    if (!m_backend.OnViewKey(event->key(), event->modifiers(), event->text())) QWidget::keyPressEvent(event);
}

void ViewWidget::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) return;
    QPointF point = event->position();
    // floor, unlike a plain cast, takes -0.5 to -1 and not to 0, so a point just outside stays
    // outside.
    m_backend.OnViewTap(int(std::floor(point.x())), int(std::floor(point.y())));
}

}  // namespace platform::window
