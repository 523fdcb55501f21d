/*
 * Implements the fixed-point wrappers that every transformation shares, the two polar mappings and
 * the vector map that resamples a picture through stored source positions. Both polar mappings
 * rebuild their frame from `SrcRect` and `DstRect` on each call, so a change to either rectangle
 * takes effect on the next call.
 */
#include "platform/Transformations.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Errors.h"

TFixedPoint TTransformation::TransformFixed(TFixedPoint source) const {
    // The position is mapped in floating point through the subclass's virtual `Transform`, and
    // `FixedPoint` converts the result back.
    const TFloatPoint p = Transform({FixedToFloat(source.X), FixedToFloat(source.Y)});
    return FixedPoint(p.X, p.Y);
}

TFixedPoint TTransformation::ReverseTransformFixed(TFixedPoint destination) const {
    const TFloatPoint p = ReverseTransform({FixedToFloat(destination.X), FixedToFloat(destination.Y)});
    return FixedPoint(p.X, p.Y);
}

namespace {
struct TPolarFrame {
    double Cx, Cy, Radius, Turn, Span;
};

// Turn counts one column beyond the width: columns 0..99 give Turn 100, so column 100 would land
// on the angle of column 0.
TPolarFrame PolarFrame(const TFloatRect& src, const TFloatRect& dst) {
    return {(dst.Left + dst.Right) / 2, (dst.Top + dst.Bottom) / 2,
            std::min(dst.Right - dst.Left, dst.Bottom - dst.Top) / 2, src.Right - src.Left + 1,
            src.Bottom - src.Top};
}
} // namespace

TFloatPoint TPolarTransformation::Transform(TFloatPoint source) const {
    const TPolarFrame f = PolarFrame(SrcRect, DstRect);
    // A zero column or row span gives an angle or radius of 0 instead of a division by zero.
    const double theta = f.Turn != 0 ? 2 * std::numbers::pi * (source.X - SrcRect.Left) / f.Turn : 0;
    const double rho = f.Span != 0 ? f.Radius * (source.Y - SrcRect.Top) / f.Span : 0;
    return {f.Cx + rho * std::cos(theta), f.Cy + rho * std::sin(theta)};
}

TFloatPoint TPolarTransformation::ReverseTransform(TFloatPoint destination) const {
    const TPolarFrame f = PolarFrame(SrcRect, DstRect);
    const double dx = destination.X - f.Cx, dy = destination.Y - f.Cy;
    double theta = std::atan2(dy, dx);
    // atan2 returns values in (-π, π]. A point straight above the centre (dy = -1) gives -π/2,
    // which becomes 3π/2, so u = sl + 0.75·U.
    if (theta < 0) theta += 2 * std::numbers::pi;
    const double rho = std::hypot(dx, dy);
    return {SrcRect.Left + theta * f.Turn / (2 * std::numbers::pi),
            f.Radius != 0 ? SrcRect.Top + rho * f.Span / f.Radius : SrcRect.Top};
}

void TVectorMap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width > TBitmap32::MaxSide || height > TBitmap32::MaxSide)
        throw ERefused(QStringLiteral("变形图%1×%2太大").arg(width).arg(height));
    FWidth = width;
    FHeight = height;
    // The product is taken in size_t so that two sides up to MaxSide cannot overflow int.
    FVectors.assign(size_t(width) * size_t(height), TFixedPoint{});
}

void TVectorMap::Clear() {
    std::fill(FVectors.begin(), FVectors.end(), TFixedPoint{});
}

void TVectorMap::Apply(const TBitmap32& source, TBitmap32& destination) const {
    // Only the overlap of the map and the destination is written.
    const int w = std::min(FWidth, destination.Width()), h = std::min(FHeight, destination.Height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TFixedPoint p = FixedVector(x, y);
            destination.SetPixel(x, y, source.PixelX(p.X, p.Y, TEdgeMode::Clamp));
        }
}
