#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <QPoint>
#include <QPolygonF>
#include <QRect>
#include <QSize>

#include "platform/Bitmap32.h"
#include "platform/FixedPoint.h"
#include "platform/Polygons.h"

/// Coverage kept as runs of covered pixels: run k starts at pixel (X, Y) and has `Length` coverage
/// bytes in `Bytes` from `Offset`. Stretches of no coverage are left out, so an outline keeps
/// only its rim. `Frames` are whole pixels drawn after the runs (the frames of outlines drawn past
/// their pass's budget, see `TGR32Graphics::CachedFrames`).
struct TCoverageRuns {
    struct TRun {
        int X = 0;
        int Y = 0;
        uint32_t Offset = 0;
        uint32_t Length = 0;
    };
    std::vector<TRun> Runs;
    std::vector<uint8_t> Bytes;
    std::vector<QRect> Frames;
    void Clear() {
        Runs.clear();
        Bytes.clear();
        Frames.clear();
    }
    /// Replaces the runs by those of coverage rows and the frames by `frames` (the vectors keep
    /// their storage).
    void Assign(const std::vector<QPoint>& rows, const std::vector<std::vector<uint8_t>>& coverage,
                const std::vector<QRect>& frames = {});
    /// Blends the colour onto the bitmap as `DrawCoverage` does with the rows they came from.
    void Draw(TBitmap32& bitmap, TColor32 colour) const;
};

/// What a shape's last live drawing (not from the cache) was made from, and the coverage of its
/// fill and of its outline. A drawing made from the same points, pen, bitmap size and clip gives
/// the same coverage, so it is drawn from here without building the outline or rasterising.
struct TLiveDrawMemo {
    bool Valid = false;
    /// Which drawing made it (the shape class's own tag) and whether it had a fill.
    int Kind = 0;
    bool Filled = false;
    /// The points in view pixels, the pen and the bitmap the coverage was made for.
    TArrayOfFixedPoint Points;
    TFixed PenWidth = 0;
    QSize BitmapSize;
    QRect Clip;
    TCoverageRuns Fill;
    TCoverageRuns Outline;
    /// The context's `CacheVersion` once the drawing had filled the cache: while the version is
    /// unchanged the cache still holds what the drawing left there.
    uint64_t CacheVersion = 0;
};

/// The drawing context that every shape owns: it draws lines, polylines, polygons, Bezier curves,
/// rectangles and typed paths onto a 32-bit bitmap with a pen and a brush, and keeps the coverage of
/// the last outline it rasterised so that playback can recolour it without rasterising again.
/// Coordinates are 16.16 fixed values unless said otherwise; colours are ARGB (alpha on top).
class TGR32Graphics {
public:
    /// Target of all drawing, not owned.
    TBitmap32* Bitmap = nullptr;
    bool Antialiased = false;
    /// Pen width as a fixed value (1 means 1/65536 pixel).
    TFixed PenWidth = 1;
    TColor32 PenColor = clBlack32;
    TColor32 BrushColor = clWhite32;
    /// Cache: for each cached pixel row the x of its first pixel and the row's y, and one coverage
    /// byte per pixel from that first pixel.
    std::vector<QPoint> CachedRows;
    std::vector<std::vector<uint8_t>> CachedCoverage;
    /// Pixel rectangles of a wide line's region inside the bitmap's clip, and the outline that smooths
    /// its edges.
    std::vector<QRect> CachedRects;
    std::vector<QPoint> CachedOutline;
    /// Pixel rectangles drawn whole with the cached coverage: an outline whose fill would take more
    /// than what is left of its drawing pass's budget (`TRasterBudget`) is kept and drawn as the
    /// frame of its box, which costs no more than its edge pixels.
    std::vector<QRect> CachedFrames;
    /// On: the drawing operations skip rasterising and draw what is cached.
    bool UseCache = false;
    /// Counts the changes of the cache made through this context's operations.
    uint64_t CacheVersion = 0;
    /// The last live drawing of the shape's fill and outline (see `TLiveDrawMemo`).
    TLiveDrawMemo LiveMemo;

    /// Draws coverage rows in a colour: full coverage writes the colour unchanged, partial coverage
    /// c blends the colour with alpha c onto the pixel. Pixels outside the bitmap are skipped.
    void DrawCache(const std::vector<QPoint>& rows, const std::vector<std::vector<uint8_t>>& coverage,
                   TColor32 colour);
    /// Empties the cache.
    void ClearCache();

    /// Fills the closed polygon (non-zero rule) with `BrushColor`, rasterising unless `UseCache`.
    void FillPolygon(const TArrayOfFixedPoint& points);
    /// Fills a closed Bezier chain (even-odd rule) with `BrushColor`; nothing for a list that is not
    /// a chain or that lies wholly beyond one edge of the bitmap.
    void FillBezier(const TArrayOfFixedPoint& points);
    /// Fills the ellipse inscribed in the rectangle from p1 to p2 with `BrushColor`.
    void FillEllipse(TFixedPoint p1, TFixedPoint p2);
    void Line(TFixedPoint p1, TFixedPoint p2);
    void Polyline(const TArrayOfFixedPoint& points);
    void PolylineOutline(const TArrayOfFixedPoint& points);
    void PolyBezier(const std::vector<QPoint>& points);
    /// Typed paths with path point types: 6 starts a contour, 2 adds a point, 3 adds a point and
    /// closes, 4 (or 5) starts a Bezier triple, which closes when its third type is 5.
    void PolyDrawOutline(const std::vector<QPoint>& points, const std::vector<uint8_t>& types);
    void PolyDrawFill(const std::vector<QPoint>& points, const std::vector<uint8_t>& types);
    /// Five corner points (the last repeating the first).
    void Rectangle(const TArrayOfFixedPoint& points);
    void FillPathRegion(const TArrayOfFixedPoint& points);
    /// Multiplies the cached coverage by the alpha of the mask pixel at the same place (outside
    /// the mask counts as transparent), then trims zero bytes and drops empty rows.
    void ApplyMask(const TBitmap32& mask);

    /// 13 Bezier points of the ellipse inscribed in the rectangle from p1 to p2.
    static TArrayOfFixedPoint EllipsePoints(TFixedPoint p1, TFixedPoint p2);
    /// Appends the Bezier points of the arc of the ellipse in the box from p1 to p2, from angle
    /// `startAngle` to `endAngle` (radians, counter-clockwise on the screen).
    static void ArcPoints(TFixedPoint p1, TFixedPoint p2, double startAngle, double endAngle,
                          TArrayOfFixedPoint& points);
    /// The end points of a flattened Bezier chain (a list that is not a chain is copied).
    void FlattenBezier(const TArrayOfFixedPoint& points, TArrayOfFixedPoint& result) const;
    void BezierBounds(const TArrayOfFixedPoint& points, TFixedRect& rect) const;

    /// A list of 3n + 1 points, n at least 1.
    static bool IsBezierChain(size_t count) { return count > 1 && (count - 1) % 3 == 0; }
    /// True when every point lies beyond the same edge of the bitmap (false without a bitmap).
    bool BeyondOneEdge(std::span<const TFixedPoint> points) const;

private:
    void RasterizeToCache(const TArrayOfArrayOfFixedPoint& contours, TPolyFillMode mode);
    void DrawCacheIn(TColor32 colour);
    void BuildTypedPath(const std::vector<QPoint>& points, const std::vector<uint8_t>& types,
                        TArrayOfArrayOfFixedPoint& contours, std::vector<bool>& closed) const;
    void WideLine(TFixedPoint p1, TFixedPoint p2);
};

/// The smallest rectangle holding all points; the empty rectangle for none.
void PointsBounds(const TArrayOfFixedPoint& points, TFixedRect& rect);

/// The pixels inside the clip of a polygon made of whole pixels (its points rounded as
/// `QPointF::toPoint` does), exactly those of a `QRegion` built from it with the fill rule, as
/// rectangles in `rects`. Only the clip's lines are scanned, so an outline far larger than the
/// bitmap or crossing itself many times costs no more than its crossings of those lines.
void PolygonRegionRects(const QPolygonF& polygon, Qt::FillRule rule, const QRect& clip, std::vector<QRect>& rects);

/// The outline of a polyline grown by half `width` pixels on each side (flat ends, mitred corners),
/// as contours to fill with the non-zero rule.
TArrayOfArrayOfFixedPoint BuildOutline(const TArrayOfFixedPoint& points, bool closed, double width);

/// A thin (1 pixel) line along the points, drawn in the colour: antialiased, or plain through the
/// pixel centres (a point (x, y) stands for the centre of pixel (x, y); pixels at least half covered
/// get the colour).
void DrawThinPolyline(TBitmap32& bitmap, const TArrayOfFixedPoint& points, bool closed, TColor32 colour,
                      bool antialiased = true);

/// Point symbols: 0 circle, 1 square, 2 triangle (drawn by `options`: bit 2 fills with the even-odd
/// rule, otherwise the closed outline is drawn; bit 0 antialiases; all of bits 0-3 fill and then draw
/// the antialiased outline), 3 plus, 4 X, 5 X with a vertical bar; `size` is half the box side.
void DrawPointSymbol(TBitmap32& bitmap, TFixedPoint centre, int type, TFixed size, TColor32 colour,
                     int options);
