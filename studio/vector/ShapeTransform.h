#pragma once

#include <array>

#include "platform/FixedPoint.h"
#include "platform/Transformations.h"

/// A 3 × 3 matrix of singles kept column by column: a point (x, y) maps to
/// x' = m0·x + m3·y + m6, y' = m1·x + m4·y + m7 (m2, m5, m8 are 0, 0, 1).
using TFloatMatrix = std::array<float, 9>;

constexpr TFloatMatrix IdentityMatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};

/// Two singles: positions, pivots, scales and skews of shapes.
struct TSinglePoint {
    float X = 0;
    float Y = 0;
    friend bool operator==(const TSinglePoint&, const TSinglePoint&) = default;
};

/// `first` followed by `then`: the matrix that applies `first` to a point and then `then`.
TFloatMatrix MatrixThen(const TFloatMatrix& first, const TFloatMatrix& then);
TFloatMatrix TranslateMatrix(double dx, double dy);
TFloatMatrix ScaleMatrix(double sx, double sy);
/// x' = x + sx·y, y' = sy·x + y.
TFloatMatrix SkewMatrix(double sx, double sy);
/// Rotation about the origin by the angle in degrees: x' = x·cos a + y·sin a, y' = −x·sin a + y·cos a
/// (counter-clockwise on the screen, y growing downwards).
TFloatMatrix RotateMatrix(double degrees);
/// The inverse of an affine matrix; false (and `result` untouched) when it is singular.
bool InvertMatrix(const TFloatMatrix& m, TFloatMatrix& result);

/// The affine transformation of a shape: a matrix that operations append to in the order in
/// which they apply to a point.
class TShapeTransformation : public TTransformation {
public:
    TFloatMatrix Matrix = IdentityMatrix;

    /// Back to the identity.
    void Clear() { Matrix = IdentityMatrix; }
    /// Appends a matrix (applied after what the transformation already does).
    void Append(const TFloatMatrix& m) { Matrix = MatrixThen(Matrix, m); }
    void Translate(double dx, double dy) { Append(TranslateMatrix(dx, dy)); }
    void Scale(double sx, double sy) { Append(ScaleMatrix(sx, sy)); }

    TFloatPoint Transform(TFloatPoint source) const override;
    /// Through the inverse; a singular matrix maps every point to the origin.
    TFloatPoint ReverseTransform(TFloatPoint destination) const override;
};

/// The image view a shape is shown in: its scale and shift, which view-mapped shapes append to
/// their transformation. The designer window keeps them up to date; shapes only read them.
struct TLayerCollection {
    float ScaleX = 1;
    float ScaleY = 1;
    float ShiftX = 0;
    float ShiftY = 0;
};

/// The nearest whole number (halves to even), clamped to the int range; NaN gives 0.
int RoundInt(double value);
/// Truncated towards zero, clamped to the int range; NaN gives 0.
int TruncInt(double value);
