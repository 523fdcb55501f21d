/*
 * Geometry helpers on TDoublePoint: rounding and conversion to and from QPoint, vector angles from
 * 0 to 2π, distances, rotation about the origin or a centre, and moves by distance and angle.
 * FitKeepingRatio shrinks a size into a box while keeping its ratio. GetTempDir returns the
 * process work folder.
 */
#include "studio/grid/Functs.h"

#include <cmath>
#include <numbers>

#include "platform/WorkFolder.h"

namespace Functs {

TDoublePoint DoublePoint(double x, double y) { return {x, y}; }

QPoint RoundPoint(const TDoublePoint& p) {
    // nearbyint rounds halves to even in the default rounding mode.
    return QPoint(int(std::nearbyint(p.X)), int(std::nearbyint(p.Y)));
}

TDoublePoint ToDoublePoint(const QPoint& p) { return {double(p.x()), double(p.y())}; }

double VectorAngle(const TDoublePoint& v) {
    constexpr double pi = std::numbers::pi;
    double t;
    if (v.X != 0)
        t = std::atan(v.Y / v.X);
    else
        t = v.Y > 0 ? pi / 2 : (v.Y < 0 ? -pi / 2 : 0.0);
    // atan only covers -π/2..π/2, so vectors pointing left are moved by π. For (-1, 1), atan gives
    // -π/4, minus π gives -5π/4, and adding 2π gives 3π/4.
    if (v.X < 0) t = v.Y >= 0 ? t - pi : t + pi;
    if (t < 0) t += 2 * pi;
    return t;
}

double VectorLength(const TDoublePoint& v) { return std::sqrt(v.X * v.X + v.Y * v.Y); }

double PointAngle(const TDoublePoint& a, const TDoublePoint& b) { return VectorAngle(SubPoints(b, a)); }

double PointDistance(const TDoublePoint& a, const TDoublePoint& b) { return VectorLength(SubPoints(b, a)); }

void RotateVector(TDoublePoint& v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double x = v.X * c - v.Y * s;
    const double y = v.X * s + v.Y * c;
    v = {x, y};
}

void RotatePoint(TDoublePoint& p, const TDoublePoint& centre, double angle) {
    TDoublePoint v = SubPoints(p, centre);
    RotateVector(v, angle);
    p = AddPoints(v, centre);
}

void MovePolar(TDoublePoint& p, double distance, double angle) {
    p.X += std::cos(angle) * distance;
    p.Y += std::sin(angle) * distance;
}

TDoublePoint AddPoints(const TDoublePoint& a, const TDoublePoint& b) { return {a.X + b.X, a.Y + b.Y}; }

TDoublePoint SubPoints(const TDoublePoint& a, const TDoublePoint& b) { return {a.X - b.X, a.Y - b.Y}; }

QSize FitKeepingRatio(int w, int h, int W, int H) {
    // A size that already fits is returned unchanged, even when it is zero or negative.
    if (w <= W && h <= H) return QSize(w, h);
    if (w <= 0 || h <= 0) return QSize(W, H);
    const double x = double(w) / h;
    auto trunc = [](double v) { return int(std::trunc(v)); };
    int w2 = 0, h2 = 0;
    // Wide sizes fill the box width first. For 400x200 in 100x100, the ratio is 2 and the result
    // is 100x50. Square sizes take the else branch.
    if (h < w) {
        w2 = W;
        h2 = trunc(W / x);
        // If the picture is still too tall, the height limits it instead. For 400x200 in 100x40,
        // the height would be 50, so the result becomes 80x40. Truncation keeps both sides within
        // the box.
        if (h2 > H) {
            w2 = trunc(x * H);
            h2 = H;
        }
    } else {
        w2 = trunc(x * H);
        h2 = H;
        if (w2 > W) {
            w2 = W;
            h2 = trunc(W / x);
        }
    }
    return QSize(w2, h2);
}

QString GetTempDir() { return WorkFolder::ProcessFolder(); }

} // namespace Functs
