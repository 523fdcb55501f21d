#include "studio/vector/G32_Interface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <numbers>

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygon>

namespace {

constexpr double Pi = std::numbers::pi;
// Bezier halves whose control polygon is at most this long (|dx| + |dy| over three legs) are kept.
constexpr int64_t FlattenLimit = int64_t(8) * FixedOne;
// Splitting halves the control polygon; no sane chain needs more levels than this.
constexpr int MaxFlattenDepth = 32;
// The work, in sample line crossings, of each point a Bezier chain is flattened into, and of each
// point of a polyline whose pen outline is built (the stroker's joins and the polygon it makes):
// a curve as long as the canvas is wide has thousands of them, whatever few bytes describe it.
constexpr int64_t FlattenPointWork = 4;
constexpr int64_t OutlinePointWork = 16;

TFixedPoint Mid(TFixedPoint a, TFixedPoint b) {
    return {TFixed((int64_t(a.X) + b.X) / 2), TFixed((int64_t(a.Y) + b.Y) / 2)};
}

int64_t Manhattan(TFixedPoint a, TFixedPoint b) {
    return std::llabs(int64_t(a.X) - b.X) + std::llabs(int64_t(a.Y) - b.Y);
}

QPointF ToPointF(TFixedPoint p) {
    return QPointF(FixedToFloat(p.X), FixedToFloat(p.Y));
}

TFixedPoint FromInt(QPoint p) {
    return {FixedFromInt(p.x()), FixedFromInt(p.y())};
}

// The point rounded to whole pixels (halves upwards).
QPoint RoundFixed(TFixedPoint p) {
    return QPoint(int((int64_t(p.X) + FixedHalf) >> 16), int((int64_t(p.Y) + FixedHalf) >> 16));
}

// The contours of a Qt path, as fixed points.
TArrayOfArrayOfFixedPoint PathContours(const QPainterPath& path) {
    TArrayOfArrayOfFixedPoint contours;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        TArrayOfFixedPoint c;
        c.reserve(size_t(poly.size()));
        for (const QPointF& p : poly)
            c.push_back(FixedPoint(p.x(), p.y()));
        if (c.size() > 1 && c.front() == c.back()) c.pop_back();
        contours.push_back(std::move(c));
    }
    return contours;
}

// At most the points flattening the chain makes: each segment is halved until the control polygon
// of each half is at most `FlattenLimit` long.
int64_t FlattenedPoints(const TArrayOfFixedPoint& points) {
    int64_t n = 1;
    for (size_t i = 0; i + 3 < points.size(); i += 3) {
        const int64_t length = Manhattan(points[i], points[i + 1]) + Manhattan(points[i + 1], points[i + 2]) +
                               Manhattan(points[i + 2], points[i + 3]);
        n += 2 + 2 * (length / FlattenLimit);
    }
    return n;
}

// The one-pixel frame of a box as contours that fill it under either rule: the box and, inside
// it, the box a pixel smaller running the other way. What an outline past its pass's budget is
// drawn as, instead of being flattened or stroked.
TArrayOfArrayOfFixedPoint FrameContours(const QRect& box) {
    if (box.isEmpty()) return {};
    auto px = [](int x, int y) { return TFixedPoint{FixedFromInt(x), FixedFromInt(y)}; };
    const int l = box.left(), t = box.top(), r = box.right() + 1, b = box.bottom() + 1;
    TArrayOfArrayOfFixedPoint frame{{px(l, t), px(r, t), px(r, b), px(l, b)}};
    if (box.width() > 2 && box.height() > 2)
        frame.push_back({px(l + 1, t + 1), px(l + 1, b - 1), px(r - 1, b - 1), px(r - 1, t + 1)});
    return frame;
}

void FlattenSegment(const TGR32Graphics& g, TFixedPoint p0, TFixedPoint p1, TFixedPoint p2, TFixedPoint p3,
                    bool first, int depth, TArrayOfFixedPoint& out) {
    const bool coincide = p0 == p1 && p2 == p3;
    const bool shortEnough = Manhattan(p0, p1) + Manhattan(p1, p2) + Manhattan(p2, p3) <= FlattenLimit;
    if (coincide || g.BeyondOneEdge(std::array{p0, p1, p2, p3}) || (!first && shortEnough) ||
        depth >= MaxFlattenDepth) {
        out.push_back(p3);
        return;
    }
    const TFixedPoint q0 = Mid(p0, p1), q1 = Mid(p1, p2), q2 = Mid(p2, p3);
    const TFixedPoint r0 = Mid(q0, q1), r1 = Mid(q1, q2);
    const TFixedPoint s = Mid(r0, r1);
    FlattenSegment(g, p0, q0, r0, s, false, depth + 1, out);
    FlattenSegment(g, s, r1, q2, p3, false, depth + 1, out);
}

QRect UnitedRects(const std::vector<QRect>& rects) {
    QRect box;
    for (const QRect& r : rects)
        box |= r;
    return box;
}

// Fills the rectangles when the drawing pass can take their pixels; past its budget, the frame of
// their box.
void FillRects(TBitmap32& bitmap, const std::vector<QRect>& rects, TColor32 colour) {
    if (!FillRectsWithinPass(bitmap, rects, colour)) FillBoxFrame(bitmap, UnitedRects(rects), colour);
}

void FillContours(TBitmap32& bitmap, const TArrayOfArrayOfFixedPoint& contours, TPolyFillMode mode,
                  TColor32 colour, bool antialiased) {
    // Past the budget of the drawing pass the outline shows as the frame of its box.
    TCoverageRuns cov;
    if (!RasterizeWithinPass(contours, mode, bitmap.ClipRect(), cov)) {
        FillBoxFrame(bitmap, ContoursPixelBox(contours), colour);
        return;
    }
    if (!TRasterBudget::TakePixels(cov.Pixels()))
        FillBoxFrame(bitmap, cov.Bounds(), colour);
    else if (antialiased)
        DrawCoverage(bitmap, cov, colour);
    else
        DrawCoverageThreshold(bitmap, cov, colour);
}

// A stretch of pixels of one row: `Length` pixels from (X, Y), each of coverage `Value`, or each of
// its own byte from `Bytes` when that is not null.
struct TStretch {
    int X = 0;
    int Y = 0;
    uint32_t Length = 0;
    const uint8_t* Bytes = nullptr;
    uint8_t Value = 0;
    uint8_t At(uint32_t i) const { return Bytes ? Bytes[i] : Value; }
    void Skip(uint32_t n) {
        X += int(n);
        Length -= n;
        if (Bytes) Bytes += n;
    }
};

// Calls `out` with the stretches of the larger coverage of two lists of runs, pixel by pixel, row by
// row from the top and left to right. Where one list has no run the other's is passed on as it is;
// where both have, a stretch of whole coverage wins whole, so that the work follows the runs, not
// the pixels, except where two partly covered stretches meet.
template <class Out> void ForEachLargerStretch(const TCoverageRuns& a, const TCoverageRuns& b, Out out) {
    std::vector<uint8_t> larger;
    size_t ia = 0, ib = 0;
    auto next = [](const TCoverageRuns& c, size_t& i, TStretch& s) {
        if (i >= c.Runs.size()) return false;
        const TCoverageRuns::TRun& r = c.Runs[i++];
        s = {r.X, r.Y, r.Length, r.Value ? nullptr : c.Bytes.data() + r.Offset, r.Value};
        return true;
    };
    // Whether s ends on an earlier row, or on its row before t starts.
    auto before = [](const TStretch& s, const TStretch& t) {
        return s.Y < t.Y || (s.Y == t.Y && int64_t(s.X) + s.Length <= t.X);
    };
    TStretch sa, sb;
    bool hasA = next(a, ia, sa), hasB = next(b, ib, sb);
    while (hasA || hasB) {
        if (!hasB || (hasA && before(sa, sb))) {
            out(sa);
            hasA = next(a, ia, sa);
        } else if (!hasA || before(sb, sa)) {
            out(sb);
            hasB = next(b, ib, sb);
        } else if (sa.X != sb.X) {
            // The part of the one that starts first before the other starts.
            TStretch& first = sa.X < sb.X ? sa : sb;
            TStretch head = first;
            head.Length = uint32_t((sa.X < sb.X ? sb.X : sa.X) - first.X);
            out(head);
            first.Skip(head.Length);
        } else {
            const uint32_t n = std::min(sa.Length, sb.Length);
            TStretch both{sa.X, sa.Y, n, nullptr, 0};
            if (sa.Value == 255 || sb.Value == 255) {
                both.Value = 255;
            } else if (sa.Value != 0 && sb.Value != 0) {
                both.Value = std::max(sa.Value, sb.Value);
            } else {
                larger.resize(n);
                for (uint32_t i = 0; i < n; ++i)
                    larger[i] = std::max(sa.At(i), sb.At(i));
                both.Bytes = larger.data();
            }
            out(both);
            sa.Skip(n);
            sb.Skip(n);
            if (sa.Length == 0) hasA = next(a, ia, sa);
            if (sb.Length == 0) hasB = next(b, ib, sb);
        }
    }
}

int64_t FramePixels(const std::vector<QRect>& frames) {
    int64_t pixels = 0;
    for (const QRect& r : frames)
        pixels += RectPixels(r, r);
    return pixels;
}

// The pixels of the rectangles inside the clip as whole coverage, row by row.
TCoverageRuns FramesCoverage(const std::vector<QRect>& frames, const QRect& clip) {
    TCoverageRuns runs;
    const QRect box = UnitedRects(frames) & clip;
    std::vector<std::pair<int, int>> spans;
    for (int y = box.top(); y <= box.bottom() && !box.isEmpty(); ++y) {
        spans.clear();
        for (const QRect& frame : frames) {
            const QRect r = frame & clip;
            if (!r.isEmpty() && r.top() <= y && y <= r.bottom()) spans.push_back({r.left(), r.right()});
        }
        std::sort(spans.begin(), spans.end());
        for (size_t i = 0; i < spans.size();) {
            int right = spans[i].second;
            size_t j = i + 1;
            for (; j < spans.size() && spans[j].first <= right + 1; ++j)
                right = std::max(right, spans[j].second);
            runs.Add(spans[i].first, y, uint32_t(right - spans[i].first + 1), 255);
            i = j;
        }
    }
    return runs;
}

// One part of a kept coverage in a colour: its runs, then its frames whole.
void DrawPart(TBitmap32& bitmap, const TShapeCoverage::TPart& part, TColor32 colour) {
    DrawCoverage(bitmap, part.Runs, colour);
    for (const QRect& r : part.Frames)
        FillRectS(bitmap, r, colour);
}

// Takes the work of flattening the chain from the drawing pass.
bool TakeFlattening(const TArrayOfFixedPoint& points) {
    return TRasterBudget::Take(FlattenPointWork * FlattenedPoints(points));
}

// A polygon's pixels, filled over the bitmap's clip.
void FillPolygonPixels(TBitmap32& bitmap, const QPolygonF& polygon, Qt::FillRule rule, TColor32 colour) {
    std::vector<QRect> rects;
    PolygonRegionRects(polygon, rule, bitmap.ClipRect(), rects);
    FillRects(bitmap, rects, colour);
}

// The outline of a Bezier chain as a Qt path of whole pixels, closed.
QPainterPath BezierPath(const TArrayOfFixedPoint& points) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (points.empty()) return path;
    path.moveTo(RoundFixed(points[0]));
    const bool chain = TGR32Graphics::IsBezierChain(points.size());
    for (size_t i = 1; i < points.size();) {
        if (chain) {
            path.cubicTo(RoundFixed(points[i]), RoundFixed(points[i + 1]), RoundFixed(points[i + 2]));
            i += 3;
        } else {
            path.lineTo(RoundFixed(points[i]));
            ++i;
        }
    }
    path.closeSubpath();
    return path;
}

// An edge of a polygon of whole pixels that is not horizontal, from its upper end (X0, Top) to
// its lower end (X0 + Dx, Top + Dy); Dir is +1 for an edge running downwards, -1 upwards.
struct TScanEdge {
    int64_t X0, Top, Dx, Dy, Dir; // Dy > 0
};

// a / b rounded up, b > 0.
int64_t CeilDiv(int64_t a, int64_t b) {
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// A coordinate rounded to whole pixels as the platform's polygon rounding does, kept far inside
// the integer range.
int WholePixel(double v) {
    if (!std::isfinite(v)) return 0;
    return QPointF(std::clamp(v, -1e9, 1e9), 0).toPoint().x();
}

} // namespace

void PolygonRegionRects(const QPolygonF& polygon, Qt::FillRule rule, const QRect& clip,
                        std::vector<QRect>& rects) {
    rects.clear();
    if (polygon.size() <= 2 || clip.isEmpty()) return;
    std::vector<TScanEdge> edges;
    edges.reserve(size_t(polygon.size()));
    QPoint prev(WholePixel(polygon.last().x()), WholePixel(polygon.last().y()));
    for (const QPointF& f : polygon) {
        const QPoint p(WholePixel(f.x()), WholePixel(f.y()));
        if (p.y() != prev.y()) {
            const bool down = prev.y() < p.y();
            const QPoint top = down ? prev : p, bottom = down ? p : prev;
            // Edges wholly above or below the clip cross none of its lines.
            if (bottom.y() > clip.top() && top.y() <= clip.bottom())
                edges.push_back({top.x(), top.y(), int64_t(bottom.x()) - top.x(),
                                 int64_t(bottom.y()) - top.y(), down ? 1 : -1});
        }
        prev = p;
    }
    if (edges.empty()) return;
    std::sort(edges.begin(), edges.end(),
              [](const TScanEdge& a, const TScanEdge& b) { return a.Top < b.Top; });

    // Scan line y holds the edges whose upper end lies at or above it and whose lower end lies
    // below it; an edge crosses it at X0 + ceil(Dx * (y - Top) / Dy). The crossings sorted, the
    // even-odd rule fills between the first and second, the third and fourth and so on; the
    // non-zero rule fills where the directions of the crossings to the left do not cancel. A span
    // [left, right) runs to the left of the crossing that ends it.
    std::vector<const TScanEdge*> active;
    std::vector<std::pair<int64_t, int64_t>> crossings; // x, direction
    std::vector<std::pair<int64_t, int64_t>> spans, lastSpans;
    size_t waiting = 0, lastRow = 0;
    const int64_t first = std::max<int64_t>(clip.top(), edges.front().Top);
    for (int64_t y = first; y <= clip.bottom(); ++y) {
        while (waiting < edges.size() && edges[waiting].Top <= y)
            active.push_back(&edges[waiting++]);
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [y](const TScanEdge* e) { return e->Top + e->Dy <= y; }),
                     active.end());
        if (active.empty()) {
            if (waiting == edges.size()) break;
            lastSpans.clear();
            y = std::max(y, edges[waiting].Top - 1); // straight on to the next edge
            continue;
        }
        crossings.clear();
        for (const TScanEdge* e : active)
            crossings.push_back({e->X0 + CeilDiv(e->Dx * (y - e->Top), e->Dy), e->Dir});
        std::sort(crossings.begin(), crossings.end());
        spans.clear();
        auto addSpan = [&spans, &clip](int64_t left, int64_t right) {
            left = std::max<int64_t>(left, clip.left());
            right = std::min<int64_t>(right, int64_t(clip.right()) + 1);
            if (left >= right) return;
            if (!spans.empty() && spans.back().second == left)
                spans.back().second = right;
            else
                spans.push_back({left, right});
        };
        if (rule == Qt::OddEvenFill) {
            for (size_t i = 0; i + 1 < crossings.size(); i += 2)
                addSpan(crossings[i].first, crossings[i + 1].first);
        } else {
            int64_t winding = 0, left = 0;
            for (const auto& [x, dir] : crossings) {
                if (winding == 0) left = x;
                winding += dir;
                if (winding == 0) addSpan(left, x);
            }
        }
        // A line with the same spans as the line above lengthens its rectangles.
        if (!spans.empty() && spans == lastSpans) {
            for (size_t i = lastRow; i < rects.size(); ++i)
                rects[i].setBottom(int(y));
            continue;
        }
        lastRow = rects.size();
        for (const auto& [left, right] : spans)
            rects.push_back(QRect(QPoint(int(left), int(y)), QPoint(int(right - 1), int(y))));
        lastSpans.swap(spans);
    }
}

TArrayOfArrayOfFixedPoint BuildOutline(const TArrayOfFixedPoint& points, bool closed, double width) {
    if (points.empty() || width <= 0) return {};
    if (!TRasterBudget::Take(OutlinePointWork * int64_t(points.size()))) {
        const int grow = int(std::min(std::ceil(width / 2), 65536.0));
        TFixedRect r;
        PointsBounds(points, r);
        const QRect box(QPoint(r.Left >> 16, r.Top >> 16), QPoint(r.Right >> 16, r.Bottom >> 16));
        return FrameContours(box.adjusted(-grow, -grow, grow, grow));
    }
    QPainterPath path;
    path.moveTo(ToPointF(points[0]));
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(ToPointF(points[i]));
    if (closed) path.closeSubpath();
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(2.0);
    return PathContours(stroker.createStroke(path));
}

void DrawThinPolyline(TBitmap32& bitmap, const TArrayOfFixedPoint& points, bool closed, TColor32 colour,
                      bool antialiased) {
    if (antialiased) {
        FillContours(bitmap, BuildOutline(points, closed, 1.0), TPolyFillMode::Winding, colour, true);
        return;
    }
    // Plain lines run through pixel centres, so a line at a whole coordinate fills one pixel row.
    TArrayOfFixedPoint centred = points;
    for (auto& p : centred) {
        p.X = TFixed(std::clamp<int64_t>(int64_t(p.X) + FixedHalf, INT32_MIN, INT32_MAX));
        p.Y = TFixed(std::clamp<int64_t>(int64_t(p.Y) + FixedHalf, INT32_MIN, INT32_MAX));
    }
    FillContours(bitmap, BuildOutline(centred, closed, 1.0), TPolyFillMode::Winding, colour, false);
}

bool TakeBoxPixels(TBitmap32& bitmap, const QRect& box, TColor32 colour, int64_t weight, int64_t extra) {
    if (TRasterBudget::TakePixels(weight * RectPixels(box, bitmap.ClipRect()) + extra)) return true;
    FillBoxFrame(bitmap, box, colour);
    return false;
}

void PointsBounds(const TArrayOfFixedPoint& points, TFixedRect& rect) {
    rect = TFixedRect{};
    if (points.empty()) return;
    rect = {points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (const auto& p : points) {
        rect.Left = std::min(rect.Left, p.X);
        rect.Top = std::min(rect.Top, p.Y);
        rect.Right = std::max(rect.Right, p.X);
        rect.Bottom = std::max(rect.Bottom, p.Y);
    }
}

int64_t TShapeCoverage::MemoryBytes() const {
    int64_t bytes = int64_t(sizeof(TShapeCoverage));
    for (const TPart* part : {&Fill, &Outline})
        bytes += part->Runs.MemoryBytes() + int64_t(part->Frames.capacity() * sizeof(QRect));
    return bytes + int64_t(Rects.capacity() * sizeof(QRect) + RectsOutline.capacity() * sizeof(QPoint));
}

int64_t TShapeCoverage::Pixels() const {
    return Fill.Runs.Pixels() + Outline.Runs.Pixels() + FramePixels(Fill.Frames) +
           FramePixels(Outline.Frames);
}

QRect TShapeCoverage::Bounds() const {
    QRect box = Fill.Runs.Bounds() | Outline.Runs.Bounds() | UnitedRects(Fill.Frames) |
                UnitedRects(Outline.Frames) | UnitedRects(Rects);
    for (const QPoint& p : RectsOutline)
        box |= QRect(p, QSize(1, 1));
    return box;
}

void TShapeCoverage::DrawMerged(TBitmap32& bitmap, TColor32 colour) const {
    const QRect clip = bitmap.ClipRect();
    ForEachLargerStretch(Fill.Runs, Outline.Runs, [&](const TStretch& s) {
        if (s.Y >= clip.top() && s.Y <= clip.bottom())
            DrawCoverageSpan(bitmap.ScanLine(s.Y), s.X, s.Bytes, s.Length, clip, colour, s.Value);
    });
    for (const TPart* part : {&Fill, &Outline})
        for (const QRect& r : part->Frames)
            FillRectS(bitmap, r, colour);
}

void TGR32Graphics::ClearCache() {
    Cache.reset();
}

std::shared_ptr<TShapeCoverage> TGR32Graphics::TakeComposed() {
    return std::move(Composed);
}

void TGR32Graphics::DrawCoverageIn(const TShapeCoverage& coverage, TColor32 colour) {
    if (!Bitmap) return;
    // Past the budget of the drawing pass the outline shows as the frame of its box.
    if (!TRasterBudget::TakePixels(coverage.Pixels())) {
        FillBoxFrame(*Bitmap, coverage.Bounds(), colour);
        return;
    }
    coverage.DrawMerged(*Bitmap, colour);
}

void TGR32Graphics::DrawCache(TColor32 colour) {
    if (Cache) DrawCoverageIn(*Cache, colour);
}

void TGR32Graphics::DrawLiveParts(bool filled, TColor32 outlineColour) {
    if (!Bitmap || !Cache) return;
    const TShapeCoverage& c = *Cache;
    if (!TRasterBudget::TakePixels(c.Pixels())) {
        FillBoxFrame(*Bitmap, c.Bounds(), filled ? BrushColor : outlineColour);
        return;
    }
    if (filled) {
        DrawPart(*Bitmap, c.Fill, BrushColor);
        DrawPart(*Bitmap, c.Outline, outlineColour);
    } else {
        DrawPart(*Bitmap, c.Fill, outlineColour);
    }
}

void TGR32Graphics::Keep(std::shared_ptr<TShapeCoverage> made) {
    if (!made) return;
    made->Fill.Runs.ShrinkToFit();
    made->Outline.Runs.ShrinkToFit();
    if (Composing)
        Composed = std::move(made);
    else if (!UseCache && TRasterBudget::Keep(made->MemoryBytes()))
        Cache = std::move(made);
}

std::shared_ptr<TShapeCoverage> TGR32Graphics::Rasterized(const TArrayOfArrayOfFixedPoint& contours,
                                                          TPolyFillMode mode) {
    ClearCache();
    auto made = std::make_shared<TShapeCoverage>();
    if (!Bitmap) return made;
    if (!RasterizeWithinPass(contours, mode, Bitmap->ClipRect(), made->Fill.Runs))
        PixelFrameRects(ContoursPixelBox(contours), made->Fill.Frames);
    Keep(made);
    return made;
}

void TGR32Graphics::RasterizeAndDraw(const TArrayOfArrayOfFixedPoint& contours, TPolyFillMode mode,
                                     TColor32 colour) {
    const std::shared_ptr<TShapeCoverage> made = Rasterized(contours, mode);
    if (!ComposingQuietly) DrawCoverageIn(*made, colour);
}

bool TGR32Graphics::BeyondOneEdge(std::span<const TFixedPoint> points) const {
    if (!Bitmap || points.empty()) return false;
    const TFixed w = FixedFromInt(Bitmap->Width()), h = FixedFromInt(Bitmap->Height());
    auto all = [&points](auto pred) { return std::all_of(points.begin(), points.end(), pred); };
    return all([](TFixedPoint p) { return p.X < 0; }) || all([](TFixedPoint p) { return p.Y < 0; }) ||
           all([w](TFixedPoint p) { return p.X > w; }) || all([h](TFixedPoint p) { return p.Y > h; });
}

void TGR32Graphics::FillPolygon(const TArrayOfFixedPoint& points) {
    if (FromCache())
        DrawCache(BrushColor);
    else
        RasterizeAndDraw({points}, TPolyFillMode::Winding, BrushColor);
}

void TGR32Graphics::FillBezier(const TArrayOfFixedPoint& points) {
    if (FromCache()) {
        DrawCache(BrushColor);
        return;
    }
    if (!IsBezierChain(points.size()) || BeyondOneEdge(points)) return;
    TArrayOfArrayOfFixedPoint contours(1);
    if (TakeFlattening(points))
        FlattenBezier(points, contours[0]);
    else
        contours = FrameContours(ContoursPixelBox({points}));
    RasterizeAndDraw(contours, TPolyFillMode::Alternate, BrushColor);
}

void TGR32Graphics::FillEllipse(TFixedPoint p1, TFixedPoint p2) {
    FillBezier(EllipsePoints(p1, p2));
}

void TGR32Graphics::Line(TFixedPoint p1, TFixedPoint p2) {
    if (!Bitmap) return;
    if (PenWidth <= FixedOne) {
        DrawThinPolyline(*Bitmap, {p1, p2}, false, PenColor);
        return;
    }
    if ((PenWidth & 0xFFFF) != 0) {
        // The outline is filled in the brush colour, then drawn over in the pen colour, so its
        // partly covered edge pixels are blended twice. The cached outline is drawn the same way:
        // a playback shows the line exactly as the editor does, inside a mask too.
        std::shared_ptr<TShapeCoverage> coverage = UseCache ? Cache : nullptr;
        if (!coverage)
            coverage =
                Rasterized(BuildOutline({p1, p2}, false, FixedToFloat(PenWidth)), TPolyFillMode::Winding);
        DrawCoverageIn(*coverage, BrushColor);
        DrawCoverageIn(*coverage, PenColor);
        return;
    }
    WideLine(p1, p2);
}

void TGR32Graphics::WideLine(TFixedPoint p1, TFixedPoint p2) {
    const int w = PenWidth >> 16;
    const QPoint a = RoundFixed(p1), b = RoundFixed(p2);
    if (a.x() == b.x() || a.y() == b.y()) {
        const int l = std::min(a.x(), b.x()), t = std::min(a.y(), b.y());
        const int r = std::max(a.x(), b.x()) + w, bt = std::max(a.y(), b.y()) + w;
        FillRects(*Bitmap, {QRect(QPoint(l, t), QPoint(r - 1, bt - 1))}, PenColor);
        return;
    }
    std::shared_ptr<TShapeCoverage> region = FromCache() ? Cache : nullptr;
    if (!region) {
        ClearCache();
        region = std::make_shared<TShapeCoverage>();
        QPainterPath path;
        path.moveTo(a);
        path.lineTo(b);
        QPainterPathStroker stroker;
        stroker.setWidth(Antialiased ? w - 1 : w);
        stroker.setCapStyle(Qt::FlatCap);
        stroker.setJoinStyle(Qt::MiterJoin);
        const QPainterPath widened = stroker.createStroke(path);
        const QPolygonF outline = widened.toFillPolygon();
        std::vector<QPoint>& smoothing = region->RectsOutline;
        if (Antialiased && !outline.isEmpty()) {
            for (const QPointF& p : outline)
                smoothing.push_back(p.toPoint());
            if (smoothing.front() != smoothing.back()) smoothing.push_back(smoothing.front());
        }
        PolygonRegionRects(outline, Qt::WindingFill, Bitmap->ClipRect(), region->Rects);
        Keep(region);
    }
    FillRects(*Bitmap, region->Rects, PenColor);
    if (Antialiased && !region->RectsOutline.empty()) {
        TArrayOfFixedPoint pts;
        for (const QPoint& p : region->RectsOutline)
            pts.push_back(FromInt(p));
        DrawThinPolyline(*Bitmap, pts, false, PenColor);
    }
}

void TGR32Graphics::Polyline(const TArrayOfFixedPoint& points) {
    if (!Bitmap) return;
    if (PenWidth <= FixedOne)
        DrawThinPolyline(*Bitmap, points, false, PenColor);
    else
        PolylineOutline(points);
}

void TGR32Graphics::PolylineOutline(const TArrayOfFixedPoint& points) {
    if (!Bitmap) return;
    if (PenWidth <= 0) {
        DrawThinPolyline(*Bitmap, points, false, PenColor);
        return;
    }
    if (FromCache()) {
        DrawCache(PenColor);
        return;
    }
    DrawPenOutline(points, PenColor);
}

void TGR32Graphics::DrawPenOutline(TArrayOfFixedPoint points, TColor32 colour) {
    // A polyline whose last point is its first is closed.
    bool closed = false;
    if (points.size() > 1 && points.front() == points.back()) {
        points.pop_back();
        closed = true;
    }
    const double width = PenWidth < FixedOne ? 1.25 : FixedToFloat(PenWidth);
    RasterizeAndDraw(BuildOutline(points, closed, width), TPolyFillMode::Winding, colour);
}

void TGR32Graphics::PolyBezier(const std::vector<QPoint>& points) {
    if (!Bitmap) return;
    TArrayOfFixedPoint fixedPts;
    for (const QPoint& p : points)
        fixedPts.push_back(FromInt(p));
    if (!Antialiased) {
        if (!IsBezierChain(fixedPts.size())) return;
        TArrayOfFixedPoint flat;
        FlattenBezier(fixedPts, flat);
        DrawThinPolyline(*Bitmap, flat, false, PenColor, false);
        return;
    }
    if (FromCache()) {
        DrawCache(BrushColor);
        return;
    }
    ClearCache();
    if (!IsBezierChain(fixedPts.size()) || BeyondOneEdge(fixedPts)) return;
    if (!TakeFlattening(fixedPts)) {
        RasterizeAndDraw(FrameContours(ContoursPixelBox({fixedPts})), TPolyFillMode::Winding, BrushColor);
        return;
    }
    TArrayOfFixedPoint flat;
    FlattenBezier(fixedPts, flat);
    DrawPenOutline(std::move(flat), BrushColor);
}

void TGR32Graphics::BuildTypedPath(const std::vector<QPoint>& points, const std::vector<uint8_t>& types,
                                   TArrayOfArrayOfFixedPoint& contours, std::vector<bool>& closed) const {
    const size_t n = std::min(points.size(), types.size());
    TArrayOfFixedPoint current;
    bool currentClosed = false;
    auto flush = [&] {
        if (!current.empty()) {
            contours.push_back(std::move(current));
            closed.push_back(currentClosed);
        }
        current.clear();
        currentClosed = false;
    };
    for (size_t i = 0; i < n;) {
        const uint8_t t = types[i];
        if (t == 6) {
            flush();
            current.push_back(FromInt(points[i]));
            ++i;
        } else if (t == 2 || t == 3) {
            current.push_back(FromInt(points[i]));
            if (t == 3) currentClosed = true;
            ++i;
        } else if (t == 4 || t == 5) {
            if (i + 3 > n || current.empty())
                break; // an incomplete triple or one without a start point ends the path
            TArrayOfFixedPoint seg{current.back(), FromInt(points[i]), FromInt(points[i + 1]),
                                   FromInt(points[i + 2])};
            TArrayOfFixedPoint flat;
            FlattenBezier(seg, flat);
            current.insert(current.end(), flat.begin() + 1, flat.end());
            if (types[i + 2] == 5) currentClosed = true;
            i += 3;
        } else {
            ++i; // unknown type: the point is ignored
        }
    }
    flush();
}

void TGR32Graphics::PolyDrawOutline(const std::vector<QPoint>& points, const std::vector<uint8_t>& types) {
    DrawTypedPath(points, types, true);
}

void TGR32Graphics::PolyDrawFill(const std::vector<QPoint>& points, const std::vector<uint8_t>& types) {
    DrawTypedPath(points, types, false);
}

void TGR32Graphics::DrawTypedPath(const std::vector<QPoint>& points, const std::vector<uint8_t>& types,
                                  bool outline) {
    if (FromCache()) {
        DrawCache(BrushColor);
        return;
    }
    TArrayOfArrayOfFixedPoint contours;
    std::vector<bool> closed;
    BuildTypedPath(points, types, contours, closed);
    if (outline) {
        TArrayOfArrayOfFixedPoint pen;
        const double width = PenWidth < FixedOne ? 1.25 : FixedToFloat(PenWidth);
        for (const auto& c : contours) {
            auto o = BuildOutline(c, true, width);
            pen.insert(pen.end(), o.begin(), o.end());
        }
        contours = std::move(pen);
    }
    RasterizeAndDraw(contours, TPolyFillMode::Winding, BrushColor);
}

void TGR32Graphics::Rectangle(const TArrayOfFixedPoint& points) {
    if (!Bitmap || points.size() < 5) return;
    const auto& p = points;
    const TArrayOfFixedPoint edges(p.begin(), p.begin() + 5);
    if (p[0].Y == p[1].Y && p[1].X == p[2].X && p[0].X == p[4].X && p[2].Y == p[3].Y) {
        TFixedRect r;
        PointsBounds(edges, r);
        // Edges rounded inwards: left and top up, right and bottom down.
        const int l = int((int64_t(r.Left) + FixedOne - 1) >> 16),
                  t = int((int64_t(r.Top) + FixedOne - 1) >> 16);
        const int rt = r.Right >> 16, b = r.Bottom >> 16;
        if (rt > l && b > t) FillRectS(*Bitmap, QRect(l, t, rt - l, b - t), BrushColor);
    } else {
        QPolygonF poly;
        for (const auto& q : edges)
            poly << QPointF(RoundFixed(q));
        FillPolygonPixels(*Bitmap, poly, Qt::OddEvenFill, BrushColor);
    }
    DrawThinPolyline(*Bitmap, edges, false, BrushColor);
}

void TGR32Graphics::FillPathRegion(const TArrayOfFixedPoint& points) {
    if (!Bitmap || points.empty()) return;
    const QPainterPath path = BezierPath(points);
    FillPolygonPixels(*Bitmap, path.toFillPolygon(), Qt::OddEvenFill, BrushColor);
    if (IsBezierChain(points.size()) && !BeyondOneEdge(points)) {
        TArrayOfFixedPoint flat;
        FlattenBezier(points, flat);
        DrawThinPolyline(*Bitmap, flat, false, BrushColor);
    }
}

void TGR32Graphics::ApplyMask(const TBitmap32& mask) {
    if (!Cache) return;
    auto masked = std::make_shared<TShapeCoverage>();
    for (const auto& parts :
         {std::pair{&Cache->Fill, &masked->Fill}, std::pair{&Cache->Outline, &masked->Outline}}) {
        const TShapeCoverage::TPart* from = parts.first;
        TShapeCoverage::TPart* to = parts.second;
        // Frames become coverage, so that the mask clips them as it clips the rest.
        TCoverageRuns frames = FramesCoverage(from->Frames, mask.BoundsRect());
        ForEachLargerStretch(from->Runs, frames, [&](const TStretch& s) {
            for (uint32_t i = 0; i < s.Length; ++i) {
                const int x = s.X + int(i);
                const uint32_t alpha =
                    mask.BoundsRect().contains(x, s.Y) ? AlphaComponent(mask.Pixel(x, s.Y)) : 0;
                to->Runs.Add(x, s.Y, 1, uint8_t((s.At(i) * alpha + 127) / 255));
            }
        });
    }
    masked->Rects = Cache->Rects;
    masked->RectsOutline = Cache->RectsOutline;
    Cache = std::move(masked);
}

TArrayOfFixedPoint TGR32Graphics::EllipsePoints(TFixedPoint p1, TFixedPoint p2) {
    const int64_t l = p1.X, t = p1.Y, r = p2.X, b = p2.Y;
    const TFixed cx = TFixed((l + r) / 2), cy = TFixed((t + b) / 2);
    const TFixed dx = TFixed(std::trunc(double(r - l) * 0.26521648984));
    const TFixed dy = TFixed(std::trunc(double(b - t) * 0.26521648984));
    const TFixed L = p1.X, T = p1.Y, R = p2.X, B = p2.Y;
    return {{L, cy},      {L, cy - dy}, {cx - dx, T}, {cx, T},      {cx + dx, T}, {R, cy - dy}, {R, cy},
            {R, cy + dy}, {cx + dx, B}, {cx, B},      {cx - dx, B}, {L, cy + dy}, {L, cy}};
}

namespace {

void ArcPiece(double cx, double cy, double rx, double ry, double b, double a, TArrayOfFixedPoint& points) {
    if (std::abs(a - b) * (rx + ry) < 100) return;
    if (std::abs(a - b) >= Pi) {
        const double m = (a + b) / 2;
        ArcPiece(cx, cy, rx, ry, b, m, points);
        ArcPiece(cx, cy, rx, ry, m, a, points);
        return;
    }
    const double h = (a - b) / 2;
    const double k = 4.0 / 3.0 * (1 - std::cos(h)) / std::sin(h);
    auto pt = [](double x, double y) { return TFixedPoint{TFixed(std::lround(x)), TFixed(std::lround(y))}; };
    const double cb = std::cos(b), sb = std::sin(b), ca = std::cos(a), sa = std::sin(a);
    if (points.empty()) points.push_back(pt(cx + rx * cb, cy - ry * sb));
    points.push_back(pt(cx + rx * (cb - k * sb), cy - ry * (sb + k * cb)));
    points.push_back(pt(cx + rx * (ca + k * sa), cy - ry * (sa - k * ca)));
    points.push_back(pt(cx + rx * ca, cy - ry * sa));
}

} // namespace

void TGR32Graphics::ArcPoints(TFixedPoint p1, TFixedPoint p2, double startAngle, double endAngle,
                              TArrayOfFixedPoint& points) {
    const double rx = (double(p2.X) - p1.X) / 2, ry = (double(p2.Y) - p1.Y) / 2;
    const double cx = rx, cy = ry;
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle)) return;
    if (endAngle > startAngle) {
        ArcPiece(cx, cy, rx, ry, startAngle, endAngle, points);
    } else {
        ArcPiece(cx, cy, rx, ry, startAngle, 2 * Pi, points);
        ArcPiece(cx, cy, rx, ry, 0, endAngle, points);
    }
}

void TGR32Graphics::FlattenBezier(const TArrayOfFixedPoint& points, TArrayOfFixedPoint& result) const {
    result.clear();
    if (!IsBezierChain(points.size())) {
        result = points;
        return;
    }
    result.push_back(points[0]);
    for (size_t i = 0; i + 3 < points.size(); i += 3)
        FlattenSegment(*this, points[i], points[i + 1], points[i + 2], points[i + 3], true, 0, result);
}

void TGR32Graphics::BezierBounds(const TArrayOfFixedPoint& points, TFixedRect& rect) const {
    if (IsBezierChain(points.size())) {
        TArrayOfFixedPoint flat;
        FlattenBezier(points, flat);
        PointsBounds(flat, rect);
    } else {
        PointsBounds(points, rect);
    }
}

void DrawPointSymbol(TBitmap32& bitmap, TFixedPoint centre, int type, TFixed size, TColor32 colour,
                     int options) {
    const TFixed x = centre.X, y = centre.Y, c = size;
    const bool aa = (options & 1) != 0;
    auto line = [&](TFixed x1, TFixed y1, TFixed x2, TFixed y2) {
        DrawThinPolyline(bitmap, {{x1, y1}, {x2, y2}}, false, colour);
    };
    if (type >= 0 && type <= 2) {
        TArrayOfFixedPoint poly;
        if (type == 0) {
            TGR32Graphics g;
            g.Bitmap = &bitmap;
            g.FlattenBezier(TGR32Graphics::EllipsePoints({x - c, y - c}, {x + c, y + c}), poly);
        } else if (type == 1) {
            poly = {{x - c, y - c}, {x + c, y - c}, {x + c, y + c}, {x - c, y + c}};
        } else {
            poly = {{x - c, y + c}, {x, y - c}, {x + c, y + c}};
        }
        if ((options & 15) == 15) {
            FillContours(bitmap, {poly}, TPolyFillMode::Alternate, colour, true);
            DrawThinPolyline(bitmap, poly, true, colour);
        } else if (options & 4) {
            FillContours(bitmap, {poly}, TPolyFillMode::Alternate, colour, aa);
        } else {
            DrawThinPolyline(bitmap, poly, true, colour, aa);
        }
        return;
    }
    const TFixed one = FixedOne, half = FixedHalf;
    switch (type) {
    case 3:
        line(x - c, y - half, x + c, y - half);
        line(x - half, y - c, x - half, y + c);
        break;
    case 4:
    case 5:
        line(x - c + one, y - c + one, x + c, y + c);
        line(x - c + one, y + c - one, x + c, y - c);
        if (type == 5) line(x, y - c + one, x, y + c + one);
        break;
    default:
        break;
    }
}
