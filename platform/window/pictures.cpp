// pictures.cpp: the tool-button pictures, the compass and the icon, as strokes on a grid of
// logical pixels. Every picture is painted afresh at the pixel ratio asked for.
#include "platform/window/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <functional>

#include "resources/resources.h"

namespace platform::window {

namespace {

using Drawing = std::function<void(QPainter&)>;

QPixmap draw_pixmap(int width, int height, qreal pixel_ratio, const Drawing& draw, QColor ground = Qt::transparent) {
    QPixmap pixmap(int(std::ceil(width * pixel_ratio)), int(std::ceil(height * pixel_ratio)));
    pixmap.setDevicePixelRatio(pixel_ratio);
    pixmap.fill(ground);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return pixmap;
}

QPen ink(qreal width = 1.5) { return QPen(QColor(0x20, 0x20, 0x20), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

void arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    QPointF d = to - from;
    qreal length = std::hypot(d.x(), d.y());
    QPointF u = d / length, n(-u.y(), u.x());
    p.drawPolyline(QPolygonF{to - 3.5 * u + 3 * n, to, to - 3.5 * u - 3 * n});
}

// An eye: Look.
void draw_look(QPainter& p) {
    p.setPen(ink());
    QPainterPath eye;
    eye.moveTo(1.5, 8);
    eye.quadTo(8, 1.5, 14.5, 8);
    eye.quadTo(8, 14.5, 1.5, 8);
    p.drawPath(eye);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawEllipse(QPointF(8, 8), 2.3, 2.3);
}

// A box with an arrow going up out of it: Take.
void draw_take(QPainter& p) {
    p.setPen(ink());
    p.drawPolyline(QPolygonF{{2, 9}, {2, 14.5}, {14, 14.5}, {14, 9}});
    arrow(p, {8, 12}, {8, 1.5});
}

// An arrow going down into a box: Drop.
void draw_drop(QPainter& p) {
    p.setPen(ink());
    p.drawPolyline(QPolygonF{{2, 9}, {2, 14.5}, {14, 14.5}, {14, 9}});
    arrow(p, {8, 1.5}, {8, 12});
}

// A satchel: Inventory.
void draw_inventory(QPainter& p) {
    p.setPen(ink());
    p.drawRoundedRect(QRectF(2, 5.5, 12, 9), 2, 2);
    p.drawArc(QRectF(5, 1.5, 6, 8), 0, 180 * 16);
    p.drawLine(QPointF(2, 9), QPointF(14, 9));
    p.drawRect(QRectF(7, 8, 2, 2.5));
}

// A signpost: Go to.
void draw_go_to(QPainter& p) {
    p.setPen(ink());
    p.drawLine(QPointF(5, 2), QPointF(5, 14.5));
    p.drawLine(QPointF(2.5, 14.5), QPointF(8, 14.5));
    p.drawPolygon(QPolygonF{{5, 3}, {12, 3}, {14.5, 5.5}, {12, 8}, {5, 8}});
}

// A door standing open: Open.
void draw_open(QPainter& p) {
    p.setPen(ink());
    p.drawRect(QRectF(3, 1.5, 10, 13));
    p.setBrush(QColor(0x20, 0x20, 0x20, 60));
    p.drawPolygon(QPolygonF{{3, 1.5}, {8.5, 3.5}, {8.5, 15.5}, {3, 14.5}});
    p.setBrush(Qt::NoBrush);
    p.drawPoint(QPointF(7.2, 9));
}

// A lowercase i in a circle: About.
void draw_about(QPainter& p) {
    p.setPen(ink(1.3));
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setPen(ink(1.8));
    p.drawLine(QPointF(8, 7), QPointF(8, 11.5));
    p.drawPoint(QPointF(8, 4.5));
}

Drawing drawing_of(int command) {
    using namespace resources;
    switch (command) {
    case command_look: return draw_look;
    case command_take: return draw_take;
    case command_drop: return draw_drop;
    case command_inventory: return draw_inventory;
    case command_go_to: return draw_go_to;
    case command_open_object: return draw_open;
    case command_about: return draw_about;
    default: return nullptr;
    }
}

// A lantern with a lit flame on a dark-blue tile, drawn on a grid of 32.
void draw_icon(QPainter& p, int size) {
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1d, 0x2b, 0x4a));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    p.setBrush(QColor(0xff, 0xd2, 0x6a, 90));
    p.drawEllipse(QPointF(16, 18), 10, 10);
    QPen frame(QColor(0xe8, 0xe2, 0xd0), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(frame);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(12.5, 3.5, 7, 6), 0, 180 * 16);
    p.drawLine(QPointF(11, 9.5), QPointF(21, 9.5));
    p.drawRoundedRect(QRectF(11.5, 9.5, 9, 14), 2, 2);
    p.drawLine(QPointF(10, 25), QPointF(22, 25));
    QPainterPath flame;
    flame.moveTo(16, 12);
    flame.cubicTo(19.5, 16, 18.5, 21, 16, 21.5);
    flame.cubicTo(13.5, 21, 12.5, 16, 16, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xb3, 0x2e));
    p.drawPath(flame);
}

// A compass rose centred in its 49 x 49 square: the eight directions' points lie in the
// eight outer cells of the taps' 3 x 3 grid, the centre cell holds only the hub.
void draw_compass(QPainter& p) {
    const QPointF centre(24.5, 24.5);
    p.setPen(QPen(Qt::black, 1));
    p.drawEllipse(centre, 21.5, 21.5);
    for (int i = 0; i < 8; ++i) {
        qreal angle = i * M_PI / 4;
        qreal reach = i % 2 == 0 ? 19.5 : 14;
        QPointF u(std::sin(angle), -std::cos(angle)), n(-u.y(), u.x());
        QPointF tip = centre + reach * u;
        QPolygonF point{centre + 3.5 * n, tip, centre - 3.5 * n};
        p.setBrush(i % 2 == 0 ? QBrush(Qt::black) : QBrush(Qt::white));
        p.drawPolygon(point);
    }
    p.setBrush(Qt::white);
    p.drawEllipse(centre, 3, 3);
}

}  // namespace

QIcon tool_button_icon(int command) {
    Drawing drawing = drawing_of(command);
    QIcon icon;
    if (!drawing) return icon;
    for (qreal ratio : {1.0, 2.0}) icon.addPixmap(draw_pixmap(16, 16, ratio, drawing));
    return icon;
}

// Kept for the ratio it was last drawn for: the view paints it four times a second.
QImage compass_picture(qreal pixel_ratio) {
    static QImage picture;
    static qreal drawn_for = 0;
    if (picture.isNull() || drawn_for != pixel_ratio) {
        picture = draw_pixmap(49, 49, pixel_ratio, draw_compass, Qt::white).toImage().convertToFormat(QImage::Format_RGB32);
        drawn_for = pixel_ratio;
    }
    return picture;
}

QPixmap program_icon(int size, qreal pixel_ratio) {
    return draw_pixmap(size, size, pixel_ratio, [size](QPainter& p) { draw_icon(p, size); });
}

QIcon program_icon_set() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128}) icon.addPixmap(program_icon(size, 1.0));
    return icon;
}

}  // namespace platform::window
