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

void DrawCoverageThreshold(TBitmap32& bitmap, const TCoverageRows& cov, TColor32 colour) {
    for (size_t k = 0; k < cov.Rows.size(); ++k)
        for (size_t i = 0; i < cov.Coverage[k].size(); ++i)
            if (cov.Coverage[k][i] >= 128)
                bitmap.SetPixelS(cov.Rows[k].x() + int(i), cov.Rows[k].y(), colour);
}

void FillRects(TBitmap32& bitmap, const std::vector<QRect>& rects, TColor32 colour) {
    for (const QRect& r : rects)
        FillRectS(bitmap, r, colour);
}

void FillContours(TBitmap32& bitmap, const TArrayOfArrayOfFixedPoint& contours, TPolyFillMode mode,
                  TColor32 colour, bool antialiased) {
    // Past the budget of the drawing pass the outline shows as the frame of its box.
    if (!TRasterBudget::Take(CoverageWork(contours, bitmap.ClipRect()))) {
        std::vector<QRect> frame;
        PixelFrameRects(ContoursPixelBox(contours), frame);
        FillRects(bitmap, frame, colour);
        return;
    }
    TCoverageRows cov;
    RasterizeCoverage(contours, mode, bitmap.ClipRect(), cov);
    if (antialiased)
        DrawCoverage(bitmap, cov, colour);
    else
        DrawCoverageThreshold(bitmap, cov, colour);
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

void PolygonRegionRects(const QPolygonF& polygon, Qt::FillRule rule, const QRect& clip, std::vector<QRect>& rects) {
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
                edges.push_back({top.x(), top.y(), int64_t(bottom.x()) - top.x(), int64_t(bottom.y()) - top.y(),
                                 down ? 1 : -1});
        }
        prev = p;
    }
    if (edges.empty()) return;
    std::sort(edges.begin(), edges.end(), [](const TScanEdge& a, const TScanEdge& b) { return a.Top < b.Top; });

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

void TCoverageRuns::Assign(const std::vector<QPoint>& rows, const std::vector<std::vector<uint8_t>>& coverage,
                           const std::vector<QRect>& frames) {
    Clear();
    Frames = frames;
    const size_t n = std::min(rows.size(), coverage.size());
    for (size_t k = 0; k < n; ++k) {
        const std::vector<uint8_t>& bytes = coverage[k];
        size_t i = 0;
        while (i < bytes.size()) {
            while (i < bytes.size() && bytes[i] == 0)
                ++i;
            const size_t start = i;
            while (i < bytes.size() && bytes[i] != 0)
                ++i;
            if (i == start) break;
            Runs.push_back(
                {rows[k].x() + int(start), rows[k].y(), uint32_t(Bytes.size()), uint32_t(i - start)});
            Bytes.insert(Bytes.end(), bytes.begin() + std::ptrdiff_t(start),
                         bytes.begin() + std::ptrdiff_t(i));
        }
    }
}

void TCoverageRuns::Draw(TBitmap32& bitmap, TColor32 colour) const {
    const QRect clip = bitmap.ClipRect();
    for (const TRun& run : Runs)
        if (run.Y >= clip.top() && run.Y <= clip.bottom())
            DrawCoverageSpan(bitmap.ScanLine(run.Y), run.X, Bytes.data() + run.Offset, run.Length, clip,
                             colour);
    FillRects(bitmap, Frames, colour);
}

void TGR32Graphics::ClearCache() {
    ++CacheVersion;
    CachedRows.clear();
    CachedCoverage.clear();
    CachedRects.clear();
    CachedOutline.clear();
    CachedFrames.clear();
}

void TGR32Graphics::DrawCache(const std::vector<QPoint>& rows,
                              const std::vector<std::vector<uint8_t>>& coverage, TColor32 colour) {
    if (Bitmap) DrawCoverage(*Bitmap, rows, coverage, colour);
}

void TGR32Graphics::DrawCacheIn(TColor32 colour) {
    DrawCache(CachedRows, CachedCoverage, colour);
    if (Bitmap) FillRects(*Bitmap, CachedFrames, colour);
}

void TGR32Graphics::RasterizeToCache(const TArrayOfArrayOfFixedPoint& contours, TPolyFillMode mode) {
    ClearCache();
    if (!Bitmap) return;
    if (!TRasterBudget::Take(CoverageWork(contours, Bitmap->ClipRect()))) {
        PixelFrameRects(ContoursPixelBox(contours), CachedFrames);
        return;
    }
    TCoverageRows cov;
    RasterizeCoverage(contours, mode, Bitmap->ClipRect(), cov);
    CachedRows = std::move(cov.Rows);
    CachedCoverage = std::move(cov.Coverage);
}

bool TGR32Graphics::BeyondOneEdge(std::span<const TFixedPoint> points) const {
    if (!Bitmap || points.empty()) return false;
    const TFixed w = FixedFromInt(Bitmap->Width()), h = FixedFromInt(Bitmap->Height());
    auto all = [&points](auto pred) { return std::all_of(points.begin(), points.end(), pred); };
    return all([](TFixedPoint p) { return p.X < 0; }) || all([](TFixedPoint p) { return p.Y < 0; }) ||
           all([w](TFixedPoint p) { return p.X > w; }) || all([h](TFixedPoint p) { return p.Y > h; });
}

void TGR32Graphics::FillPolygon(const TArrayOfFixedPoint& points) {
    if (!UseCache) RasterizeToCache({points}, TPolyFillMode::Winding);
    DrawCacheIn(BrushColor);
}

void TGR32Graphics::FillBezier(const TArrayOfFixedPoint& points) {
    if (UseCache) {
        DrawCacheIn(BrushColor);
        return;
    }
    if (!IsBezierChain(points.size()) || BeyondOneEdge(points)) return;
    TArrayOfFixedPoint flat;
    FlattenBezier(points, flat);
    RasterizeToCache({flat}, TPolyFillMode::Alternate);
    DrawCacheIn(BrushColor);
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
        if (!UseCache) {
            ClearCache();
            const auto outline = BuildOutline({p1, p2}, false, FixedToFloat(PenWidth));
            RasterizeToCache(outline, TPolyFillMode::Winding);
        }
        DrawCacheIn(BrushColor);
        DrawCacheIn(PenColor);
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
        FillRectS(*Bitmap, QRect(QPoint(l, t), QPoint(r - 1, bt - 1)), PenColor);
        return;
    }
    if (!UseCache) {
        ClearCache();
        QPainterPath path;
        path.moveTo(a);
        path.lineTo(b);
        QPainterPathStroker stroker;
        stroker.setWidth(Antialiased ? w - 1 : w);
        stroker.setCapStyle(Qt::FlatCap);
        stroker.setJoinStyle(Qt::MiterJoin);
        const QPainterPath widened = stroker.createStroke(path);
        const QPolygonF outline = widened.toFillPolygon();
        if (Antialiased && !outline.isEmpty()) {
            for (const QPointF& p : outline)
                CachedOutline.push_back(p.toPoint());
            if (CachedOutline.front() != CachedOutline.back()) CachedOutline.push_back(CachedOutline.front());
        }
        PolygonRegionRects(outline, Qt::WindingFill, Bitmap->ClipRect(), CachedRects);
    }
    for (const QRect& r : CachedRects)
        FillRectS(*Bitmap, r, PenColor);
    if (Antialiased && !CachedOutline.empty()) {
        TArrayOfFixedPoint pts;
        for (const QPoint& p : CachedOutline)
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
    if (!UseCache) {
        TArrayOfFixedPoint work = points;
        bool closed = false;
        if (work.size() > 1 && work.front() == work.back()) {
            work.pop_back();
            closed = true;
        }
        const double width = PenWidth < FixedOne ? 1.25 : FixedToFloat(PenWidth);
        RasterizeToCache(BuildOutline(work, closed, width), TPolyFillMode::Winding);
    }
    DrawCacheIn(PenColor);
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
    if (!UseCache) {
        ClearCache();
        if (!IsBezierChain(fixedPts.size()) || BeyondOneEdge(fixedPts)) return;
        TArrayOfFixedPoint work;
        FlattenBezier(fixedPts, work);
        bool closed = false;
        if (work.size() > 1 && work.front() == work.back()) {
            work.pop_back();
            closed = true;
        }
        const double width = PenWidth < FixedOne ? 1.25 : FixedToFloat(PenWidth);
        RasterizeToCache(BuildOutline(work, closed, width), TPolyFillMode::Winding);
    }
    DrawCacheIn(BrushColor);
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
    if (!UseCache) {
        TArrayOfArrayOfFixedPoint contours;
        std::vector<bool> closed;
        BuildTypedPath(points, types, contours, closed);
        TArrayOfArrayOfFixedPoint outline;
        const double width = PenWidth < FixedOne ? 1.25 : FixedToFloat(PenWidth);
        for (const auto& c : contours) {
            auto o = BuildOutline(c, true, width);
            outline.insert(outline.end(), o.begin(), o.end());
        }
        RasterizeToCache(outline, TPolyFillMode::Winding);
    }
    DrawCacheIn(BrushColor);
}

void TGR32Graphics::PolyDrawFill(const std::vector<QPoint>& points, const std::vector<uint8_t>& types) {
    if (!UseCache) {
        TArrayOfArrayOfFixedPoint contours;
        std::vector<bool> closed;
        BuildTypedPath(points, types, contours, closed);
        RasterizeToCache(contours, TPolyFillMode::Winding);
    }
    DrawCacheIn(BrushColor);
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
    ++CacheVersion;
    // Frames become coverage, so that the mask clips them as it clips the rest.
    TCoverageRows frames;
    for (const QRect& r : CachedFrames)
        BoxCoverage(r, mask.BoundsRect(), frames);
    CachedFrames.clear();
    std::move(frames.Rows.begin(), frames.Rows.end(), std::back_inserter(CachedRows));
    std::move(frames.Coverage.begin(), frames.Coverage.end(), std::back_inserter(CachedCoverage));
    const size_t n = std::min(CachedRows.size(), CachedCoverage.size());
    std::vector<QPoint> rows;
    std::vector<std::vector<uint8_t>> coverage;
    for (size_t k = 0; k < n; ++k) {
        auto& bytes = CachedCoverage[k];
        const QPoint start = CachedRows[k];
        for (size_t i = 0; i < bytes.size(); ++i) {
            const int x = start.x() + int(i);
            const uint32_t alpha =
                mask.BoundsRect().contains(x, start.y()) ? AlphaComponent(mask.Pixel(x, start.y())) : 0;
            bytes[i] = uint8_t((bytes[i] * alpha + 127) / 255);
        }
        const auto first = std::find_if(bytes.begin(), bytes.end(), [](uint8_t c) { return c != 0; });
        if (first == bytes.end()) continue;
        const auto last = std::find_if(bytes.rbegin(), bytes.rend(), [](uint8_t c) { return c != 0; }).base();
        rows.push_back(QPoint(start.x() + int(first - bytes.begin()), start.y()));
        coverage.emplace_back(first, last);
    }
    CachedRows = std::move(rows);
    CachedCoverage = std::move(coverage);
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
