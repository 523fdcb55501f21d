#pragma once

#include <QPoint>

// The designer's mouse gestures of the point tools (arc, Bézier, polyline, node editing,
// perspective) and the painter of point entry are `TDesign` members declared in Design.h and
// defined in DesignGestures.cpp; this header holds the ellipse geometry the arc tool works with.

/// Angle of q on the ellipse in the box of p1 and p2 (view points): degrees in [0, 360),
/// counter-clockwise with y pointing up.
float ArcAngleOf(QPoint p1, QPoint p2, QPoint q);
/// The point of the ellipse in the box of p1 and p2 towards q (view points).
QPoint ArcPointTowards(QPoint p1, QPoint p2, QPoint q);
