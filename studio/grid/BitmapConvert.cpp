/*
 * Remaps a beat picture into other shapes, with one class per transform kind picked by
 * `CreateBitmapConvert`. Kinds 2 to 4 build a vector map once for each pair of source and target
 * sizes. In that map, ring d of target cells around the centre reads one source row, spread along
 * the ring, and each `Convert` then only applies the map. Kinds 5 and 6 sample through a polar
 * transformation; kind 5 goes through a square work picture that is larger than the target. Kinds
 * 7 and 8 stretch the source onto a work picture, read each ring into one row of a line picture,
 * and stretch that onto the target.
 */
#include "studio/grid/BitmapConvert.h"

#include <algorithm>
#include <cmath>

#include "platform/Resamplers.h"

namespace {

/// Real sizes rounded to the nearest whole number, halves to even.
int RoundEven(double value) {
    // The result relies on the floating-point rounding mode being the default round-to-nearest, so
    // 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

QSize SizeOf(const TBitmap32& b) {
    return QSize(b.Width(), b.Height());
}

} // namespace

std::unique_ptr<IBitmapConvert> CreateBitmapConvert(int kind) {
    switch (kind) {
    case 2:
        return std::make_unique<TRectBitmapConvert>();
    case 3:
        return std::make_unique<TLingXingBitmapConvert>();
    case 4:
        return std::make_unique<TSanJiaogBitmapConvert>();
    case 5:
        return std::make_unique<TPolarBitmapConvert>();
    case 6:
        return std::make_unique<TPolarToPingMianBitmapConvert>();
    case 7:
        return std::make_unique<TInvertRectBitmapConvert>();
    case 8:
        return std::make_unique<TInvertSanJiaogBitmapConvert>();
    // Kinds below 2 or above 8 have no remap, so callers must check for null.
    default:
        return nullptr;
    }
}

namespace BitmapRings {

// For d = 1 the ring is eight cells: (cx-1,cy-1), (cx,cy-1), (cx+1,cy-1), (cx+1,cy), (cx+1,cy+1),
// (cx,cy+1), (cx-1,cy+1), (cx-1,cy). Each corner appears once, as the first cell of a side. A d of
// 0 gives an empty ring.
std::vector<QPoint> Square(QPoint c, int d) {
    std::vector<QPoint> cells;
    cells.reserve(size_t(8 * d));
    for (int k = 0; k < 2 * d; ++k)
        cells.emplace_back(c.x() - d + k, c.y() - d);
    for (int k = 0; k < 2 * d; ++k)
        cells.emplace_back(c.x() + d, c.y() - d + k);
    for (int k = 0; k < 2 * d; ++k)
        cells.emplace_back(c.x() + d - k, c.y() + d);
    for (int k = 0; k < 2 * d; ++k)
        cells.emplace_back(c.x() - d, c.y() + d - k);
    return cells;
}

// For d = 1 the ring is (cx-1,cy), (cx,cy-1), (cx+1,cy), (cx,cy+1), so each corner opens its edge.
std::vector<QPoint> Diamond(QPoint c, int d) {
    std::vector<QPoint> cells;
    cells.reserve(size_t(4 * d));
    for (int k = 0; k < d; ++k)
        cells.emplace_back(c.x() - d + k, c.y() - k);
    for (int k = 0; k < d; ++k)
        cells.emplace_back(c.x() + k, c.y() - d + k);
    for (int k = 0; k < d; ++k)
        cells.emplace_back(c.x() + d - k, c.y() + k);
    for (int k = 0; k < d; ++k)
        cells.emplace_back(c.x() - k, c.y() + d - k);
    return cells;
}

// For d = 1 the ring is (cx,cy-1), (cx+1,cy), then (cx+2..cx-1, cy+1) leftwards, then (cx-2,cy+1),
// (cx-1,cy): eight cells, with the sides moving one column per row.
std::vector<QPoint> Triangle(QPoint c, int d) {
    std::vector<QPoint> cells;
    cells.reserve(size_t(8 * d));
    for (int k = 0; k < 2 * d; ++k)
        cells.emplace_back(c.x() + k, c.y() - d + k);
    for (int k = 0; k < 4 * d; ++k)
        cells.emplace_back(c.x() + 2 * d - k, c.y() + d);
    for (int k = 0; k < 2 * d; ++k)
        cells.emplace_back(c.x() - 2 * d + k, c.y() + d - k);
    return cells;
}

} // namespace BitmapRings

// Polygon remaps (kinds 2 to 4) ------------------------------------------------------------------

void TCustomPolygonBitmapConvert::Convert(const TBitmap32& source, TBitmap32& target) {
    // The map depends on both sizes, so a change in either one rebuilds it.
    if (!FBuilt || FSourceSize != SizeOf(source) || FTargetSize != SizeOf(target)) {
        BuildMap(source, target);
        FSourceSize = SizeOf(source);
        FTargetSize = SizeOf(target);
    }
    // The target is cleared before the empty-source check, so an empty source leaves a cleared
    // target.
    target.Clear();
    if (source.Empty()) return;
    FMap.Apply(source, target);
}

void TCustomPolygonBitmapConvert::BuildMap(const TBitmap32& /*source*/, const TBitmap32& target) {
    FMap.SetSize(target.Width(), target.Height());
    FMap.Clear();
    FBuilt = true;
}

void TCustomPolygonBitmapConvert::MapRing(const std::vector<QPoint>& cells, double sourceY, double step) {
    for (size_t k = 0; k < cells.size(); ++k) {
        const QPoint& p = cells[k];
        // Rings are sized by the longer side, so on a non-square target part of each outer ring
        // falls outside and is skipped.
        if (p.x() < 0 || p.y() < 0 || p.x() >= FMap.Width() || p.y() >= FMap.Height()) continue;
        // Positions are computed in reals and stored rounded to the nearest 1/65536.
        FMap.SetFixedVector(p.x(), p.y(), FixedPoint(double(k) * step, sourceY));
    }
}

namespace {
struct TRingFrame {
    QPoint Centre;
    int M;
    double W1, H1; // source width - 1 and height - 1
};

// Integer halves: a 10 × 6 target has its centre at (4, 2) and M = 10.
TRingFrame RingFrame(const TBitmap32& source, const TBitmap32& target) {
    return {QPoint((target.Width() - 1) / 2, (target.Height() - 1) / 2),
            std::max(target.Width(), target.Height()), double(source.Width() - 1),
            double(source.Height() - 1)};
}
} // namespace

void TRectBitmapConvert::BuildMap(const TBitmap32& source, const TBitmap32& target) {
    TCustomPolygonBitmapConvert::BuildMap(source, target);
    TRingFrame f = RingFrame(source, target);
    int q;
    // Odd M = 5 gives q = 3 and rings d = 1, 2, which reach the grid's edges and read rows H1/3
    // and 2·H1/3. Even M = 6 on a 6 × 6 grid gives q = 4 and centre (3, 3); its ring 3 spans
    // columns 0 to 6, and column 6 is skipped. The centre cell lies on no ring.
    if (f.M % 2 != 0) {
        q = (f.M + 1) / 2;
    } else {
        // An even grid has no middle cell: the rings go around the cell below and right of it.
        q = f.M / 2 + 1;
        f.Centre += QPoint(1, 1);
    }
    for (int d = 1; d < q; ++d)
        MapRing(BitmapRings::Square(f.Centre, d), f.H1 / q * d, f.W1 / (8.0 * d));
}

void TLingXingBitmapConvert::BuildMap(const TBitmap32& source, const TBitmap32& target) {
    TCustomPolygonBitmapConvert::BuildMap(source, target);
    const TRingFrame f = RingFrame(source, target);
    // Rings d = 1..M read rows H1·d/(M+1), so the last ring stops short of row H1. Column k of
    // ring d is k·W1/(4d), over 4d cells.
    const int q = f.M + 1;
    for (int d = 1; d <= f.M; ++d)
        MapRing(BitmapRings::Diamond(f.Centre, d), f.H1 / q * d, f.W1 / (4.0 * d));
}

void TSanJiaogBitmapConvert::BuildMap(const TBitmap32& source, const TBitmap32& target) {
    TCustomPolygonBitmapConvert::BuildMap(source, target);
    const TRingFrame f = RingFrame(source, target);
    // As for diamonds, but the step is W1/(8d) because a triangle ring has 8d cells.
    const int q = f.M + 1;
    for (int d = 1; d <= f.M; ++d)
        MapRing(BitmapRings::Triangle(f.Centre, d), f.H1 / q * d, f.W1 / (8.0 * d));
}

// Circle (kind 5) and back (kind 6) --------------------------------------------------------------

void TPolarBitmapConvert::Convert(const TBitmap32& source, TBitmap32& target) {
    if (target.Empty()) return;
    const int w = target.Width(), h = target.Height();
    if (!FBuilt || FTargetSize != SizeOf(target)) {
        // For example, 10 × 10 gives a = round(14.3) = 14 and window (2, 2, 10, 10), and 100 × 60
        // gives a = 143 and window (21, 41, 100, 60).
        const int a = std::max(RoundEven(std::max(w, h) * 1.43), 1);
        FSource.SetSize(a, a);
        FDest.SetSize(a, a);
        FDest.Clear();
        FPolar.SrcRect = {0, 0, double(a - 1), double(a - 1)};
        FPolar.DstRect = FPolar.SrcRect;
        FWindow = QRect(a / 2 - w / 2, a / 2 - h / 2, w, h);
        FTargetSize = SizeOf(target);
        FBuilt = true;
    }
    target.Clear();
    if (source.Empty()) return;
    // The source is stretched onto the whole square on every call, whatever its own size.
    StretchTransfer(FSource, FSource.BoundsRect(), source, source.BoundsRect(), TResamplerKind::Linear);
    // Every window pixel samples the plane picture where the polar transformation's reverse
    // mapping puts it: bilinear, points beyond the rim taking the last row's colours.
    const QRect window = FWindow.intersected(FDest.BoundsRect());
    for (int y = window.top(); y <= window.bottom(); ++y)
        for (int x = window.left(); x <= window.right(); ++x) {
            const TFixedPoint p = FPolar.ReverseTransformFixed({FixedFromInt(x), FixedFromInt(y)});
            FDest.SetPixel(x, y, FSource.PixelX(p.X, p.Y, TEdgeMode::Clamp));
        }
    // Only the window is stretched back, so the square's area outside it never reaches the target.
    StretchTransfer(target, target.BoundsRect(), FDest, FWindow, TResamplerKind::Linear);
}

void TPolarToPingMianBitmapConvert::Convert(const TBitmap32& source, TBitmap32& target) {
    if (target.Empty()) return;
    if (!FBuilt || FTargetSize != SizeOf(target)) {
        // The transformation works in the target's frame, so a source of another size is read in
        // target coordinates, clamped at its own edges. Only a change of target size resets this
        // frame.
        FPolar.SrcRect = {0, 0, double(target.Width() - 1), double(target.Height() - 1)};
        FPolar.DstRect = FPolar.SrcRect;
        FTargetSize = SizeOf(target);
        FBuilt = true;
    }
    target.Clear();
    if (source.Empty()) return;
    for (int y = 0; y < target.Height(); ++y)
        for (int x = 0; x < target.Width(); ++x) {
            const TFixedPoint p = FPolar.TransformFixed({FixedFromInt(x), FixedFromInt(y)});
            target.SetPixel(x, y, source.PixelX(p.X, p.Y, TEdgeMode::Clamp));
        }
}

// Inverse squares (kind 7) and triangles (kind 8) ------------------------------------------------

void TInvertRectBitmapConvert::BuildTable(const TBitmap32& /*source*/, const TBitmap32& target) {
    // Ring i spans centre ± i, and i ≤ m/2 - 1, so every cell lies inside the m × m work picture.
    // For m = 4 there is one ring around (2, 2); for m ≤ 3 there are none.
    const int m = std::max(target.Width(), target.Height());
    FWork.SetSize(m, m);
    FRings.clear();
    const QPoint centre(m / 2, m / 2);
    for (int i = 1; i <= m / 2 - 1; ++i)
        FRings.push_back(BitmapRings::Square(centre, i));
    FinishTable(target);
}

void TInvertSanJiaogBitmapConvert::BuildTable(const TBitmap32& /*source*/, const TBitmap32& target) {
    const int m = std::max(target.Width(), target.Height());
    // For m = 4, side = 10 and c = 5. Ring 3 then spans columns -1 to 11, which is past both sides
    // of the work picture.
    const int side = RoundEven(m * 2.5), c = RoundEven(m * 1.25);
    FWork.SetSize(side, side);
    FRings.clear();
    for (int i = 1; i <= m - 1; ++i)
        FRings.push_back(BitmapRings::Triangle(QPoint(c, c), i));
    FinishTable(target);
}

void TInvertRectBitmapConvert::FinishTable(const TBitmap32& target) {
    FLine.SetSize(target.Width(), int(FRings.size()));
    // The outer triangles reach beyond the sides of their work picture; cells there read black.
    FWork.OuterColor = clBlack32;
    FBuilt = true;
}

void TInvertRectBitmapConvert::Convert(const TBitmap32& source, TBitmap32& target) {
    if (target.Empty()) return;
    // Only the target size matters here, because the source is stretched onto the work picture on
    // each call.
    if (!FBuilt || FTargetSize != SizeOf(target)) {
        BuildTable(source, target);
        FTargetSize = SizeOf(target);
    }
    target.Clear();
    // Grids too small for a ring stay black rather than stretching an empty line picture.
    if (FRings.empty() || source.Empty()) return;
    StretchTransfer(FWork, FWork.BoundsRect(), source, source.BoundsRect(), TResamplerKind::Linear);
    const int w = FLine.Width();
    for (size_t i = 0; i < FRings.size(); ++i) {
        const std::vector<QPoint>& ring = FRings[i];
        const int n = int(ring.size());
        auto cell = [&](int k) { return FWork.PixelS(ring[size_t(k)].x(), ring[size_t(k)].y()); };
        TColor32* line = FLine.ScanLine(int(i));
        line[0] = cell(0);
        for (int x = 1; x < w; ++x) {
            // Position along the ring, x × (n - 1) / W, split into a cell and a fraction in 1/255
            // (rounded, halves up); a fraction of 0 reads the cell alone.
            const double p = double(x) * (n - 1) / w;
            // For example, n = 8 and W = 10 at x = 5 give p = 3.5, k = 3 and f = 128, so cells 3
            // and 4 are combined with weight 127. Since x < W, p stays below n - 1, and the ring's
            // last stretch back to cell 0 is not read.
            const int k = int(p);
            const int f = int(std::lround((p - k) * 255));
            line[x] =
                f == 0 ? cell(k) : CombinePixels(cell(k), cell(std::min(k + 1, n - 1)), uint8_t(255 - f));
        }
    }
    // The line picture has W columns and one row per ring; only this stretch brings the ring count
    // up to the target's height.
    StretchTransfer(target, target.BoundsRect(), FLine, FLine.BoundsRect(), TResamplerKind::Linear);
}
