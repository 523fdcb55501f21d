#pragma once

#include <vector>

#include "platform/Bitmap32.h"
#include "platform/FixedPoint.h"

/// A mapping between the plane of a source picture and the plane of a destination picture.
/// `Transform` maps a source position to its destination position (forward); `ReverseTransform`
/// maps a destination position back to the source (reverse), which is what a picture drawn
/// through the transformation samples. Positions are in pixels, pixel centres on whole numbers.
class TTransformation {
public:
    virtual ~TTransformation() = default;

    /// The part of the source picture that the transformation maps (left, top, right, bottom of
    /// pixel centres, inclusive).
    TFloatRect SrcRect;

    virtual TFloatPoint Transform(TFloatPoint source) const = 0;
    virtual TFloatPoint ReverseTransform(TFloatPoint destination) const = 0;
    /// The same two mappings on fixed-point positions (each result rounded to 1/65536).
    TFixedPoint TransformFixed(TFixedPoint source) const;
    TFixedPoint ReverseTransformFixed(TFixedPoint destination) const;
};

/// Wraps the source rectangle around a circle inscribed in the destination rectangle: the
/// source's columns run around the circle and its rows along the radius.
///
/// With the source rectangle (sl, st, sr, sb) and the destination rectangle (dl, dt, dr, db):
///   centre (cx, cy) = ((dl + dr) / 2, (dt + db) / 2), rim radius R = min(dr - dl, db - dt) / 2,
///   column span U = sr - sl + 1 (a whole turn, so the last column meets the first again),
///   row span V = sb - st.
/// Forward, source (u, v) to destination (x, y):
///   θ = 2π (u - sl) / U, ρ = R (v - st) / V (ρ = 0 when V = 0),
///   x = cx + ρ cos θ, y = cy + ρ sin θ.
/// So angle 0 (column sl) points right from the centre (3 o'clock) and the angle grows clockwise
/// on the screen, y growing downwards; row st lies at the centre and row sb on the rim.
/// Reverse, destination (x, y) to source (u, v):
///   ρ = |(x - cx, y - cy)|, θ = atan2(y - cy, x - cx) taken in [0, 2π),
///   u = sl + θ U / 2π, v = st + ρ V / R (v = st when R = 0).
/// Positions beyond the rim map below row sb; a sampler that clamps gives them the rim's colour.
class TPolarTransformation : public TTransformation {
public:
    TFloatRect DstRect;

    TFloatPoint Transform(TFloatPoint source) const override;
    TFloatPoint ReverseTransform(TFloatPoint destination) const override;
};

/// One fixed-point source position per destination pixel, row-major.
class TVectorMap {
public:
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    /// New size (negatives become 0; a side above TBitmap32::MaxSide raises ERefused); every entry
    /// points at the source's origin.
    void SetSize(int width, int height);
    /// Every entry points at the source's origin (0, 0).
    void Clear();
    /// The entry of destination pixel (x, y), which must lie inside the map.
    TFixedPoint FixedVector(int x, int y) const { return FVectors[size_t(y) * size_t(FWidth) + size_t(x)]; }
    void SetFixedVector(int x, int y, TFixedPoint p) { FVectors[size_t(y) * size_t(FWidth) + size_t(x)] = p; }

    /// Every pixel of the destination that the map covers takes the source's bilinear sample
    /// (clamped at the edges) at its entry; other pixels are left as they are.
    void Apply(const TBitmap32& source, TBitmap32& destination) const;

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<TFixedPoint> FVectors;
};
