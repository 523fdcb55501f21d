/*
 * Builds, composes, inverts and applies the 3 × 3 affine matrices that are kept column by column.
 * `MatrixThen` multiplies in double precision and stores singles, and the translate, scale, skew
 * and rotate makers give it its factors. `InvertMatrix` and `ReverseTransform` both invert through
 * the determinant of the 2 × 2 part. `RoundInt` and `TruncInt` turn doubles into ints clamped to
 * the int range.
 */
#include "studio/vector/ShapeTransform.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Element (row, col) of the column-major layout lies at index col·3 + row.
double At(const TFloatMatrix& m, int row, int col) {
    return double(m[size_t(col * 3 + row)]);
}

// Converting a NaN or an out-of-range double to int is undefined behaviour in C++, so both cases
// are settled here first.
int ClampToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(v);
}

} // namespace

TFloatMatrix MatrixThen(const TFloatMatrix& first, const TFloatMatrix& then) {
    TFloatMatrix r{};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += At(then, row, k) * At(first, k, col);
            r[size_t(col * 3 + row)] = float(s);
        }
    return r;
}

TFloatMatrix TranslateMatrix(double dx, double dy) {
    return {1, 0, 0, 0, 1, 0, float(dx), float(dy), 1};
}

TFloatMatrix ScaleMatrix(double sx, double sy) {
    return {float(sx), 0, 0, 0, float(sy), 0, 0, 0, 1};
}

TFloatMatrix SkewMatrix(double sx, double sy) {
    return {1, float(sy), 0, float(sx), 1, 0, 0, 0, 1};
}

TFloatMatrix RotateMatrix(double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // Example: 90 degrees sends (1, 0) to about (0, −1). The cosine of 90 degrees in floating
    // point is not exactly 0.
    return {float(c), float(-s), 0, float(s), float(c), 0, 0, 0, 1};
}

bool InvertMatrix(const TFloatMatrix& m, TFloatMatrix& result) {
    const double a = m[0], b = m[1], c = m[3], d = m[4], e = m[6], f = m[7];
    const double det = a * d - b * c;
    // A zero or non-finite determinant leaves `result` as it was.
    if (det == 0 || !std::isfinite(det)) return false;
    // The 2 × 2 inverse, then the translation −A⁻¹·(e, f). Example: a translation by (5, 7)
    // inverts to a translation by (−5, −7).
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    result = {float(ia),
              float(ib),
              0,
              float(ic),
              float(id),
              0,
              float(-(ia * e + ic * f)),
              float(-(ib * e + id * f)),
              1};
    return true;
}

TFloatPoint TShapeTransformation::Transform(TFloatPoint p) const {
    const auto& m = Matrix;
    return {double(m[0]) * p.X + double(m[3]) * p.Y + double(m[6]),
            double(m[1]) * p.X + double(m[4]) * p.Y + double(m[7])};
}

TFloatPoint TShapeTransformation::ReverseTransform(TFloatPoint p) const {
    // The inverse in double precision, so that a point mapped forth and back comes home.
    const double a = Matrix[0], b = Matrix[1], c = Matrix[3], d = Matrix[4], e = Matrix[6], f = Matrix[7];
    const double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return {0, 0};
    const double x = p.X - e, y = p.Y - f;
    // Cramer's rule on the point moved back by the translation (e, f).
    return {(d * x - c * y) / det, (a * y - b * x) / det};
}

int RoundInt(double value) {
    // `nearbyint` in the default rounding mode sends halves to even: 2.5 gives 2 and 3.5 gives 4.
    return ClampToInt(std::nearbyint(value));
}

int TruncInt(double value) {
    return ClampToInt(std::trunc(value));
}
