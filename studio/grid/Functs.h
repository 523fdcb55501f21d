#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

/// A point with double-precision coordinates. Angles are radians from the positive x axis
/// towards the positive y axis (clockwise on screen, where y grows downwards).
struct TDoublePoint {
    double X = 0;
    double Y = 0;
};

/// Small plane-geometry helpers on points, and the user's temporary folder.
namespace Functs {

TDoublePoint DoublePoint(double x, double y);
/// Each coordinate rounded to the nearest integer, halves to even.
QPoint RoundPoint(const TDoublePoint& p);
TDoublePoint ToDoublePoint(const QPoint& p);
/// Angle of the vector in [0, 2π); the zero vector gives 0.
double VectorAngle(const TDoublePoint& v);
double VectorLength(const TDoublePoint& v);
/// The direction from a to b.
double PointAngle(const TDoublePoint& a, const TDoublePoint& b);
double PointDistance(const TDoublePoint& a, const TDoublePoint& b);
/// Rotates v by the angle, in place.
void RotateVector(TDoublePoint& v, double angle);
/// Rotates p about the centre by the angle, in place.
void RotatePoint(TDoublePoint& p, const TDoublePoint& centre, double angle);
/// Moves p by the distance in the direction of the angle, in place.
void MovePolar(TDoublePoint& p, double distance, double angle);
TDoublePoint AddPoints(const TDoublePoint& a, const TDoublePoint& b);
TDoublePoint SubPoints(const TDoublePoint& a, const TDoublePoint& b);
/// The size a piece of w x h takes in a box of W x H: unchanged when it fits, else scaled down
/// to fit keeping its ratio (truncated), or the box's size when a side is 0 or less.
QSize FitKeepingRatio(int w, int h, int W, int H);
/// The private per-process work folder that stands in for the user's temporary folder, with
/// its trailing '/'. The system's base file names are used inside it as they are.
QString GetTempDir();

} // namespace Functs
