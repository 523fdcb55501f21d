#pragma once

#include <memory>
#include <vector>

#include <QPoint>
#include <QRect>

#include "platform/Bitmap32.h"
#include "platform/Transformations.h"

/// A remap of a beat drawn as a picture (one pixel per cell) into another shape. `Convert`
/// reads the source and overwrites the target, which keeps its size (the beat's size). Work
/// tables are built on the first `Convert` and reused; they are built again when the source or
/// target size differs from the one they were built for.
class IBitmapConvert {
public:
    virtual ~IBitmapConvert() = default;
    virtual void Convert(const TBitmap32& source, TBitmap32& target) = 0;
};

/// The remap of a transform kind: 2 squares, 3 diamonds, 4 triangles, 5 circle, 6 circle back to
/// plane, 7 inverse squares, 8 inverse triangles; null for any other kind.
std::unique_ptr<IBitmapConvert> CreateBitmapConvert(int kind);

/// Rings of target cells in clockwise order, as the remaps walk them.
namespace BitmapRings {
/// The square at distance d around c: top side from (cx - d, cy - d) rightwards, right side from
/// (cx + d, cy - d) downwards, bottom side from (cx + d, cy + d) leftwards, left side from
/// (cx - d, cy + d) upwards; 2d cells per side.
std::vector<QPoint> Square(QPoint c, int d);
/// The diamond |dx| + |dy| = d from its left corner up to the top corner, down to the right
/// corner, down to the bottom corner and back up; d cells per edge.
std::vector<QPoint> Diamond(QPoint c, int d);
/// The triangle with its apex at (cx, cy - d) and its base on row cy + d from column cx - 2d to
/// cx + 2d: 2d cells from the apex down to the right, 4d cells along the base from right to left,
/// 2d cells from the base's left end up to the apex.
std::vector<QPoint> Triangle(QPoint c, int d);
} // namespace BitmapRings

/// Lines of the source onto concentric rings of the target: ring d takes one source row and
/// spreads it along the ring's cells. The vector map holds one source position per target pixel;
/// pixels on no ring (the centre among them) keep the source's origin.
class TCustomPolygonBitmapConvert : public IBitmapConvert {
public:
    void Convert(const TBitmap32& source, TBitmap32& target) override;
    const TVectorMap& Map() const { return FMap; }

protected:
    /// Sizes the map to the target and points every entry at the source's origin; subclasses
    /// call it first and then fill their rings.
    virtual void BuildMap(const TBitmap32& source, const TBitmap32& target);
    /// Ring d of `rings` rings takes source row (h - 1) / rings × d; its cells in list order take
    /// source columns 0, s, 2s, ... Entries outside the target are skipped.
    void MapRing(const std::vector<QPoint>& cells, double sourceY, double step);

    TVectorMap FMap;
    bool FBuilt = false;

private:
    QSize FSourceSize, FTargetSize;
};

/// Kind 2 "正方形": lines onto concentric squares.
class TRectBitmapConvert : public TCustomPolygonBitmapConvert {
protected:
    void BuildMap(const TBitmap32& source, const TBitmap32& target) override;
};

/// Kind 3 "菱形": lines onto concentric diamonds.
class TLingXingBitmapConvert : public TCustomPolygonBitmapConvert {
protected:
    void BuildMap(const TBitmap32& source, const TBitmap32& target) override;
};

/// Kind 4 "正三角形": lines onto concentric triangles.
class TSanJiaogBitmapConvert : public TCustomPolygonBitmapConvert {
protected:
    void BuildMap(const TBitmap32& source, const TBitmap32& target) override;
};

/// Kind 5 "圆形": columns of the source around a circle, rows along its radius. The source is
/// stretched (linear) onto a square work picture a × a with a = max(W, H) × 1.43 rounded (halves
/// to even), wrapped through the polar transformation onto a second one, and the W × H window at
/// the square's centre becomes the target. The square's diagonal leaves the window's corners
/// just inside the circle.
class TPolarBitmapConvert : public IBitmapConvert {
public:
    void Convert(const TBitmap32& source, TBitmap32& target) override;
    /// Side of the square work pictures (0 before the first `Convert`).
    int WorkSize() const { return FSource.Width(); }
    QRect Window() const { return FWindow; }

private:
    TBitmap32 FSource, FDest;
    TPolarTransformation FPolar;
    QRect FWindow;
    bool FBuilt = false;
    QSize FTargetSize;
};

/// Kind 6 "极坐标转换成平面坐标": the circle of the source unrolled back into the plane; each
/// target pixel takes the source at the polar transformation's forward mapping of the pixel.
class TPolarToPingMianBitmapConvert : public IBitmapConvert {
public:
    void Convert(const TBitmap32& source, TBitmap32& target) override;

private:
    TPolarTransformation FPolar;
    bool FBuilt = false;
    QSize FTargetSize;
};

/// Kind 7 "反正方形": concentric squares of the source unrolled into lines. The source is stretched
/// (linear) onto a square work picture, each ring is read into one row of a line picture, and the
/// line picture is stretched (linear) onto the target. Without a ring the target becomes black.
class TInvertRectBitmapConvert : public IBitmapConvert {
public:
    void Convert(const TBitmap32& source, TBitmap32& target) override;
    const std::vector<std::vector<QPoint>>& Rings() const { return FRings; }
    int WorkSize() const { return FWork.Width(); }

protected:
    /// Work picture and rings: squares at distance 1..M div 2 - 1 around (M div 2, M div 2) of an
    /// M × M picture, M = max(W, H).
    virtual void BuildTable(const TBitmap32& source, const TBitmap32& target);
    /// Sizes the line picture to W × one row per ring and sets the flag.
    void FinishTable(const TBitmap32& target);

    std::vector<std::vector<QPoint>> FRings;
    TBitmap32 FWork, FLine;
    bool FBuilt = false;

private:
    QSize FTargetSize;
};

/// Kind 8 "反三角形": as kind 7 with the triangles 1..M - 1 of kind 4 around (m, m) of a square work
/// picture of side M × 2.5, m = M × 1.25 (both rounded, halves to even).
class TInvertSanJiaogBitmapConvert : public TInvertRectBitmapConvert {
protected:
    void BuildTable(const TBitmap32& source, const TBitmap32& target) override;
};
