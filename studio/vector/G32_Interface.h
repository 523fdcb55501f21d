#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <QPoint>
#include <QPolygonF>
#include <QRect>
#include <QSize>

#include "platform/Bitmap32.h"
#include "platform/FixedPoint.h"
#include "platform/Polygons.h"

/// What a drawing context keeps of an outline it rasterised, so that it is drawn again without
/// being rasterised: its coverage as runs, the whole-pixel frames of outlines drawn past their
/// pass's budget, and the pixel rectangles of a wide line's region with the outline that smooths
/// their edges. A shape drawn with a fill and an outline keeps both parts apart: the designer draws
/// the fill in the brush colour and the outline over it, the playback draws the larger coverage of
/// the two in one colour. Made once and never changed afterwards: the context and its live-drawing
/// memo share one copy.
struct TShapeCoverage {
    struct TPart {
        TCoverageRuns Runs;
        std::vector<QRect> Frames;
    };
    /// The fill, or the one outline of a drawing that has no other part.
    TPart Fill;
    /// The outline drawn over the fill.
    TPart Outline;
    std::vector<QRect> Rects;
    std::vector<QPoint> RectsOutline;

    /// The bytes it holds.
    int64_t MemoryBytes() const;
    /// The pixels drawing it writes, at most.
    int64_t Pixels() const;
    /// The pixel box of everything it covers.
    QRect Bounds() const;
    /// Per pixel the larger coverage of both parts in the colour, then their frames whole.
    void DrawMerged(TBitmap32& bitmap, TColor32 colour) const;
};

/// What a shape's last live drawing (not from the cache) was made from. A drawing made from the
/// same points, pen, bitmap size and clip gives the same coverage, so while the context still holds
/// the coverage that drawing left (`Coverage`), it is drawn from there without building the
/// outline or rasterising.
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
    /// The context's cache once the drawing had filled it; not owned, so that a cache the context
    /// replaces or drops is not kept alive here.
    std::weak_ptr<const TShapeCoverage> Coverage;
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
    /// What the context keeps of the last outline it rasterised (see `TShapeCoverage`); null when
    /// it keeps nothing: the drawing pass that made it could not keep it (`TRasterBudget::Keep`),
    /// or nothing was drawn since it was emptied.
    std::shared_ptr<TShapeCoverage> Cache;
    /// On: the drawing operations skip rasterising and draw what is cached. A context that keeps
    /// nothing draws as without it, rasterising each time and keeping nothing.
    bool UseCache = false;
    /// The last live drawing of the shape's fill and outline (see `TLiveDrawMemo`).
    TLiveDrawMemo LiveMemo;

    /// Whether the drawing operations draw the cache rather than rasterising.
    bool FromCache() const { return UseCache && Cache; }
    /// Draws the cache in a colour (`TShapeCoverage::DrawMerged`) when the drawing pass can take
    /// its pixels, and otherwise the frame of its box.
    void DrawCache(TColor32 colour);
    /// Draws a coverage as `DrawCache` draws the cache.
    void DrawCoverageIn(const TShapeCoverage& coverage, TColor32 colour);
    /// Draws the cache as the live drawing that made it drew: a shape's fill in the brush colour
    /// and its outline over it, or its outline alone; past the pass's budget, the frame of its box.
    void DrawLiveParts(bool filled, TColor32 outlineColour);
    /// Empties the cache.
    void ClearCache();
    /// On: a drawing made of several operations (a fill and the outline over it) is being made,
    /// and each operation hands what it rasterised to `TakeComposed` instead of keeping it;
    /// `ComposingQuietly` also leaves it undrawn, for the drawing to draw it whole.
    bool Composing = false;
    bool ComposingQuietly = false;
    /// What the last operation rasterised while composing (null for none).
    std::shared_ptr<TShapeCoverage> TakeComposed();
    /// Keeps what a drawing made as the cache, when the drawing pass can keep it and the cache is
    /// not in use (while a playback uses the cache, what is drawn without it is not kept, so that
    /// every beat costs what it draws and no more); otherwise the context keeps nothing.
    void Keep(std::shared_ptr<TShapeCoverage> coverage);

    /// Fills the closed polygon (non-zero rule) with `BrushColor`, rasterising unless it draws the
    /// cache (`FromCache`).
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
    /// the mask counts as transparent); pixels left without coverage drop out.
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
    // Rasterises the contours (within the pass's budget; past it, the frame of their box) and
    // keeps the coverage as the cache when it can (`Keep`); returns it, kept or not.
    std::shared_ptr<TShapeCoverage> Rasterized(const TArrayOfArrayOfFixedPoint& contours, TPolyFillMode mode);
    // `Rasterized`, then drawn in the colour.
    void RasterizeAndDraw(const TArrayOfArrayOfFixedPoint& contours, TPolyFillMode mode, TColor32 colour);
    // The pen's outline along the polyline (closed when its last point is its first), rasterised
    // and drawn in the colour.
    void DrawPenOutline(TArrayOfFixedPoint points, TColor32 colour);
    void BuildTypedPath(const std::vector<QPoint>& points, const std::vector<uint8_t>& types,
                        TArrayOfArrayOfFixedPoint& contours, std::vector<bool>& closed) const;
    // A typed path filled, or its contours' pen outlines filled, in the brush colour.
    void DrawTypedPath(const std::vector<QPoint>& points, const std::vector<uint8_t>& types, bool outline);
    void WideLine(TFixedPoint p1, TFixedPoint p2);
    std::shared_ptr<TShapeCoverage> Composed;
};

/// What writing one pixel costs, counted in pixels of a plain fill, for drawings that do more for
/// each: blending it, stretching a picture onto it, transforming (turning or skewing) one onto it.
constexpr int64_t BlendedPixel = 16;
constexpr int64_t StretchedPixel = 32;
constexpr int64_t TransformedPixel = 128;

/// Takes from the drawing pass the work of writing the pixels of the box inside the bitmap's clip,
/// each costing `weight` (see `BlendedPixel`), and `extra` pixels more; past the pass's budget
/// draws the frame of the box in the colour instead (`FillBoxFrame`) and says false. Pictures and
/// panels drawn over a box ask it first.
bool TakeBoxPixels(TBitmap32& bitmap, const QRect& box, TColor32 colour, int64_t weight, int64_t extra = 0);

/// The smallest rectangle holding all points; the empty rectangle for none.
void PointsBounds(const TArrayOfFixedPoint& points, TFixedRect& rect);

/// The pixels inside the clip of a polygon made of whole pixels (its points rounded as
/// `QPointF::toPoint` does), exactly those of a `QRegion` built from it with the fill rule, as
/// rectangles in `rects`. Only the clip's lines are scanned, so an outline far larger than the
/// bitmap or crossing itself many times costs no more than its crossings of those lines.
void PolygonRegionRects(const QPolygonF& polygon, Qt::FillRule rule, const QRect& clip,
                        std::vector<QRect>& rects);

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
