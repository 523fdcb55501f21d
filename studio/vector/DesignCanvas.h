#pragma once

#include <vector>

#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>

/// Feedback drawing of the designer's gestures on a view's back buffer: a red one-pixel pen with
/// the not-xor raster operation and no brush, so drawing the same figure twice leaves the buffer
/// as it was (that is how previews are erased). All coordinates are view pixels.
class TXorCanvas {
public:
    /// A canvas without an image draws nothing.
    explicit TXorCanvas(QImage* image) : Image(image) {}

    bool IsValid() const { return Image && !Image->isNull(); }

    void Line(QPoint p1, QPoint p2);
    /// The outline of the box of two corners (in any order), as the system draws rectangles: the
    /// right and bottom edges one pixel inside the second corner.
    void Rect(QPoint p1, QPoint p2);
    void Ellipse(QPoint p1, QPoint p2);
    /// A closed outline through the points.
    void Polygon(const std::vector<QPoint>& points);
    /// An open line through the points.
    void Polyline(const std::vector<QPoint>& points);
    /// Cubic Bezier segments: points 0, 3, 6, … are anchors with two control points between
    /// each pair; a trailing incomplete segment is left out.
    void Bezier(const std::vector<QPoint>& points);
    /// The arc of the ellipse in the box from the ray through `start` to the ray through `end`,
    /// counter-clockwise on screen (y down), as a Windows arc is drawn.
    void Arc(QPoint p1, QPoint p2, QPoint start, QPoint end);
    /// The 6 × 6 square around a point (from p − 3 to p + 3), the mark of an entered point.
    void Square(QPoint p, int half = 3);
    void Path(const QPainterPath& path);

private:
    QImage* Image;
};
