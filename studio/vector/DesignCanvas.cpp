#include "studio/vector/DesignCanvas.h"

#include <cmath>
#include <numbers>

#include <QPainter>

namespace {

// Every figure is drawn with the same pen: red, one pixel, not-xor, no brush, no smoothing (a
// smoothed edge would not cancel out when drawn twice).
template <class Draw> void WithPen(QImage* image, Draw draw) {
    if (!image || image->isNull()) return;
    QPainter painter(image);
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::red, 0));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
}

QRect BoxOf(QPoint p1, QPoint p2) {
    QRect box = QRect(p1, p2).normalized();
    // QRect(p1, p2) includes p2; the system's boxes stop one pixel short of the second corner.
    return box.adjusted(0, 0, -1, -1);
}

} // namespace

void TXorCanvas::Line(QPoint p1, QPoint p2) {
    WithPen(Image, [&](QPainter& p) { p.drawLine(p1, p2); });
}

void TXorCanvas::Rect(QPoint p1, QPoint p2) {
    WithPen(Image, [&](QPainter& p) { p.drawRect(BoxOf(p1, p2)); });
}

void TXorCanvas::Ellipse(QPoint p1, QPoint p2) {
    WithPen(Image, [&](QPainter& p) { p.drawEllipse(BoxOf(p1, p2)); });
}

void TXorCanvas::Polygon(const std::vector<QPoint>& points) {
    if (points.empty()) return;
    WithPen(Image, [&](QPainter& p) { p.drawPolygon(points.data(), int(points.size())); });
}

void TXorCanvas::Polyline(const std::vector<QPoint>& points) {
    if (points.size() < 2) return;
    WithPen(Image, [&](QPainter& p) { p.drawPolyline(points.data(), int(points.size())); });
}

void TXorCanvas::Bezier(const std::vector<QPoint>& points) {
    if (points.size() < 4) return;
    QPainterPath path(points[0]);
    for (size_t i = 1; i + 2 < points.size(); i += 3) path.cubicTo(points[i], points[i + 1], points[i + 2]);
    Path(path);
}

void TXorCanvas::Arc(QPoint p1, QPoint p2, QPoint start, QPoint end) {
    const QRect box = BoxOf(p1, p2);
    if (box.width() <= 0 || box.height() <= 0) return;
    const QPointF c = QRectF(box).center();
    // Angles of the two rays, counter-clockwise with y up, in degrees.
    auto angleOf = [&](QPoint q) { return std::atan2(-(q.y() - c.y()), q.x() - c.x()) * 180.0 / std::numbers::pi; };
    const double a0 = angleOf(start);
    double span = angleOf(end) - a0;
    if (span <= 0) span += 360;
    WithPen(Image, [&](QPainter& p) { p.drawArc(box, int(std::lround(a0 * 16)), int(std::lround(span * 16))); });
}

void TXorCanvas::Square(QPoint p, int half) {
    WithPen(Image, [&](QPainter& painter) {
        painter.drawRect(QRect(QPoint(p.x() - half, p.y() - half), QPoint(p.x() + half - 1, p.y() + half - 1)));
    });
}

void TXorCanvas::Path(const QPainterPath& path) {
    WithPen(Image, [&](QPainter& p) { p.drawPath(path); });
}
