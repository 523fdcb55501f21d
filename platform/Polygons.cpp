#include "platform/Polygons.h"

#include <algorithm>

namespace {

constexpr int Samples = 8;                         // samples per pixel on each axis
constexpr int64_t SampleSize = FixedOne / Samples; // 8192: one sample cell in fixed units
constexpr int64_t SampleCentre = SampleSize / 2;   // 4096: centre of a cell from its start

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Index of the first sample column whose centre lies at or right of x (fixed units).
int64_t FirstSampleAtOrAfter(int64_t x) {
    return FloorDiv(x - SampleCentre + SampleSize - 1, SampleSize);
}

struct TEdge {
    int64_t X0, Y0, X1, Y1; // Y0 < Y1
    int Dir;                // 1 when the contour runs downwards along it, -1 upwards
};

struct TCrossing {
    int64_t X;
    int Dir;
};

} // namespace

void RasterizeCoverage(const TArrayOfArrayOfFixedPoint& contours, TPolyFillMode mode, const QRect& clip,
                       TCoverageRows& result) {
    if (clip.isEmpty()) return;
    // Every non-horizontal edge, top end first, with its direction.
    std::vector<TEdge> edges;
    for (const auto& c : contours) {
        if (c.size() < 3) continue;
        for (size_t i = 0; i < c.size(); ++i) {
            const TFixedPoint& a = c[i];
            const TFixedPoint& b = c[(i + 1) % c.size()];
            if (a.Y == b.Y) continue;
            if (a.Y < b.Y)
                edges.push_back({a.X, a.Y, b.X, b.Y, 1});
            else
                edges.push_back({b.X, b.Y, a.X, a.Y, -1});
        }
    }
    if (edges.empty()) return;
    int64_t minY = edges[0].Y0, maxY = edges[0].Y1;
    for (const auto& e : edges) {
        minY = std::min(minY, e.Y0);
        maxY = std::max(maxY, e.Y1);
    }
    const int top = std::max<int64_t>(clip.top(), FloorDiv(minY, FixedOne));
    const int bottom = std::min<int64_t>(clip.bottom(), FloorDiv(maxY, FixedOne));
    const int64_t sampleLeft = int64_t(clip.left()) * Samples;
    const int64_t sampleEnd = int64_t(clip.right() + 1) * Samples; // exclusive
    // Samples per pixel of the row being built: partial counts, and the steps of the running sum.
    std::vector<int> counts(size_t(clip.width()) + 1, 0);
    std::vector<int> running(size_t(clip.width()) + 1, 0);
    std::vector<TCrossing> crossings;
    std::vector<const TEdge*> active;
    for (int y = top; y <= bottom; ++y) {
        // Edges that reach into this pixel row.
        const int64_t rowTop = int64_t(y) * FixedOne, rowBottom = rowTop + FixedOne;
        active.clear();
        for (const auto& e : edges)
            if (e.Y0 < rowBottom && e.Y1 > rowTop) active.push_back(&e);
        int64_t firstCol = sampleEnd, lastCol = sampleLeft - 1;
        for (int s = 0; s < Samples; ++s) {
            const int64_t sy = rowTop + s * SampleSize + SampleCentre;
            crossings.clear();
            for (const TEdge* e : active) {
                if (sy < e->Y0 || sy >= e->Y1) continue;
                // The product may pass 64 bits for edges spanning the whole fixed range (shapes
                // read from files); the quotient is at most the edge's width.
                const int64_t x = e->X0 + int64_t(__int128(sy - e->Y0) * (e->X1 - e->X0) / (e->Y1 - e->Y0));
                crossings.push_back({x, e->Dir});
            }
            std::sort(crossings.begin(), crossings.end(),
                      [](const TCrossing& l, const TCrossing& r) { return l.X < r.X; });
            int winding = 0;
            for (size_t k = 0; k + 1 < crossings.size(); ++k) {
                winding += mode == TPolyFillMode::Winding ? crossings[k].Dir : 1;
                const bool inside = mode == TPolyFillMode::Winding ? winding != 0 : (winding & 1) != 0;
                if (!inside) continue;
                // Sample columns whose centres lie in [x(k), x(k+1)), clamped to the clip.
                const int64_t from = std::max(FirstSampleAtOrAfter(crossings[k].X), sampleLeft);
                const int64_t to = std::min(FirstSampleAtOrAfter(crossings[k + 1].X), sampleEnd);
                if (from < to) {
                    // Partial samples go to the end pixels; whole pixels between them get 8 each
                    // through the running sum.
                    const int64_t pf = FloorDiv(from, Samples), pt = FloorDiv(to, Samples);
                    const size_t f = size_t(pf - clip.left()), t = size_t(pt - clip.left());
                    if (pf == pt) {
                        counts[f] += int(to - from);
                    } else {
                        counts[f] += int(pf * Samples + Samples - from);
                        running[f + 1] += Samples;
                        running[t] -= Samples;
                        counts[t] += int(to - pt * Samples);
                    }
                    firstCol = std::min(firstCol, from);
                    lastCol = std::max(lastCol, to - 1);
                }
            }
        }
        if (firstCol > lastCol) continue;
        const int x0 = int(FloorDiv(firstCol, Samples)), x1 = int(FloorDiv(lastCol, Samples));
        std::vector<uint8_t> row;
        row.reserve(size_t(x1 - x0 + 1));
        int sum = 0;
        for (int x = x0; x <= x1; ++x) {
            const size_t i = size_t(x - clip.left());
            sum += running[i];
            row.push_back(uint8_t(((counts[i] + sum) * 255 + 32) / 64));
            counts[i] = 0;
            running[i] = 0;
        }
        const size_t end = size_t(x1 - clip.left()) + 1;
        counts[end] = 0;
        running[end] = 0;
        result.Rows.push_back(QPoint(x0, y));
        result.Coverage.push_back(std::move(row));
    }
}

TColor32 BlendColor(TColor32 fg, TColor32 bg) {
    const uint32_t a = AlphaComponent(fg);
    if (a == 255) return fg;
    if (a == 0) return bg;
    auto mix = [a](uint32_t f, uint32_t b) { return (f * a + b * (255 - a) + 127) / 255; };
    const uint32_t ab = AlphaComponent(bg);
    return Color32(uint8_t(mix(RedComponent(fg), RedComponent(bg))),
                   uint8_t(mix(GreenComponent(fg), GreenComponent(bg))),
                   uint8_t(mix(BlueComponent(fg), BlueComponent(bg))),
                   uint8_t(ab + ((255 - ab) * a + 127) / 255));
}

void DrawCoverage(TBitmap32& bitmap, const TCoverageRows& coverage, TColor32 colour) {
    DrawCoverage(bitmap, coverage.Rows, coverage.Coverage, colour);
}

void DrawCoverage(TBitmap32& bitmap, const std::vector<QPoint>& rows,
                  const std::vector<std::vector<uint8_t>>& coverage, TColor32 colour) {
    const size_t n = std::min(rows.size(), coverage.size());
    const QRect clip = bitmap.ClipRect();
    for (size_t k = 0; k < n; ++k) {
        const QPoint start = rows[k];
        if (start.y() < clip.top() || start.y() > clip.bottom()) continue;
        DrawCoverageSpan(bitmap.ScanLine(start.y()), start.x(), coverage[k].data(), coverage[k].size(), clip,
                         colour);
    }
}

void DrawCoverageSpan(TColor32* line, int x0, const uint8_t* bytes, size_t count, const QRect& clip,
                      TColor32 colour) {
    const TColor32 rgb = colour & 0x00FFFFFFu;
    const int64_t from = std::max<int64_t>(x0, clip.left());
    const int64_t to = std::min<int64_t>(int64_t(x0) + int64_t(count) - 1, clip.right());
    for (int64_t x = from; x <= to; ++x) {
        const uint8_t c = bytes[x - x0];
        if (c == 255)
            line[x] = colour;
        else if (c != 0)
            line[x] = BlendColor(rgb | (TColor32(c) << 24), line[x]);
    }
}

void FillRectS(TBitmap32& bitmap, const QRect& rect, TColor32 colour) {
    const QRect r = rect.intersected(bitmap.ClipRect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        TColor32* line = bitmap.ScanLine(y);
        std::fill(line + r.left(), line + r.right() + 1, colour);
    }
}
