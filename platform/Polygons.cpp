#include "platform/Polygons.h"

#include <algorithm>
#include <climits>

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

// An edge crossing the sample lines, with where it crossed the last one it was asked about: the
// next line's crossing follows from it by one addition, without a division.
struct TActiveEdge {
    const TEdge* E;
    int64_t Sy = INT64_MIN;       // the sample line of X, R
    int64_t X = 0;                // crossing: E->X0 + (Sy - Y0) × dx / dy, truncated toward zero
    int64_t Q = 0, R = 0;         // (Sy - Y0) × |dx| = Q × dy + R, 0 <= R < dy
    int64_t StepQ = 0, StepR = 0; // SampleSize × |dx| = StepQ × dy + StepR

    explicit TActiveEdge(const TEdge* e) : E(e) {
        const int64_t dy = e->Y1 - e->Y0;
        const __int128 step = __int128(SampleSize) * Abs(e->X1 - e->X0);
        StepQ = int64_t(step / dy);
        StepR = int64_t(step % dy);
    }

    static int64_t Abs(int64_t v) { return v < 0 ? -v : v; }

    /// The crossing with sample line sy (Y0 <= sy < Y1).
    int64_t At(int64_t sy) {
        const int64_t dy = E->Y1 - E->Y0;
        if (sy == Sy + SampleSize) {
            Q += StepQ;
            R += StepR;
            if (R >= dy) {
                ++Q;
                R -= dy;
            }
        } else {
            // The product may pass 64 bits for edges spanning the whole fixed range (shapes read
            // from files); the quotient is at most the edge's width.
            const __int128 n = __int128(sy - E->Y0) * Abs(E->X1 - E->X0);
            Q = int64_t(n / dy);
            R = int64_t(n % dy);
        }
        Sy = sy;
        X = E->X0 + (E->X1 >= E->X0 ? Q : -Q);
        return X;
    }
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
    // Edges enter the sweep by their upper ends.
    std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.Y0 < b.Y0; });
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
    // The edges that reach into the current pixel row, kept in the order of their last crossings:
    // from one sample line to the next that order changes only where edges cross each other, so
    // sorting by insertion costs a pass plus one step per crossing of two edges.
    std::vector<TActiveEdge> active;
    size_t entering = 0;
    for (int y = top; y <= bottom; ++y) {
        const int64_t rowTop = int64_t(y) * FixedOne, rowBottom = rowTop + FixedOne;
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [rowTop](const TActiveEdge& a) { return a.E->Y1 <= rowTop; }),
                     active.end());
        for (; entering < edges.size() && edges[entering].Y0 < rowBottom; ++entering)
            if (edges[entering].Y1 > rowTop) active.emplace_back(&edges[entering]);
        int64_t firstCol = sampleEnd, lastCol = sampleLeft - 1;
        for (int s = 0; s < Samples; ++s) {
            const int64_t sy = rowTop + s * SampleSize + SampleCentre;
            crossings.clear();
            for (TActiveEdge& a : active)
                if (sy >= a.E->Y0 && sy < a.E->Y1) a.At(sy);
            // Edges the line misses keep their last crossing for the order; only those it meets
            // are counted.
            for (size_t i = 1; i < active.size(); ++i)
                for (size_t j = i; j > 0 && active[j].X < active[j - 1].X; --j)
                    std::swap(active[j], active[j - 1]);
            for (const TActiveEdge& a : active)
                if (sy >= a.E->Y0 && sy < a.E->Y1) crossings.push_back({a.X, a.E->Dir});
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

int64_t CoverageWork(const TArrayOfArrayOfFixedPoint& contours, const QRect& clip) {
    if (clip.isEmpty()) return 0;
    int64_t work = 0;
    for (const auto& c : contours) {
        if (c.size() < 3) continue;
        for (size_t i = 0; i < c.size(); ++i) {
            const int64_t ya = c[i].Y, yb = c[(i + 1) % c.size()].Y;
            if (ya == yb) continue;
            // The pixel rows whose tops lie above the lower end and whose bottoms lie below the
            // upper end, as the scan takes the edge into a row.
            const int64_t first = std::max<int64_t>(clip.top(), FloorDiv(std::min(ya, yb), FixedOne));
            const int64_t last = std::min<int64_t>(clip.bottom(), FloorDiv(std::max(ya, yb) - 1, FixedOne));
            if (last >= first) work += (last - first + 1) * Samples;
        }
    }
    return work;
}

QRect ContoursPixelBox(const TArrayOfArrayOfFixedPoint& contours) {
    bool any = false;
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    for (const auto& c : contours) {
        if (c.size() < 3) continue;
        for (const TFixedPoint& p : c) {
            if (!any) left = right = p.X, top = bottom = p.Y;
            any = true;
            left = std::min<int64_t>(left, p.X);
            top = std::min<int64_t>(top, p.Y);
            right = std::max<int64_t>(right, p.X);
            bottom = std::max<int64_t>(bottom, p.Y);
        }
    }
    if (!any || right == left || bottom == top) return {};
    return QRect(QPoint(int(FloorDiv(left, FixedOne)), int(FloorDiv(top, FixedOne))),
                 QPoint(int(FloorDiv(right + FixedOne - 1, FixedOne)) - 1,
                        int(FloorDiv(bottom + FixedOne - 1, FixedOne)) - 1));
}

void PixelFrameRects(const QRect& box, std::vector<QRect>& rects) {
    if (box.isEmpty()) return;
    rects.push_back(QRect(box.left(), box.top(), box.width(), 1));
    if (box.height() > 1) rects.push_back(QRect(box.left(), box.bottom(), box.width(), 1));
    if (box.height() > 2) {
        rects.push_back(QRect(box.left(), box.top() + 1, 1, box.height() - 2));
        if (box.width() > 1) rects.push_back(QRect(box.right(), box.top() + 1, 1, box.height() - 2));
    }
}

void BoxCoverage(const QRect& box, const QRect& clip, TCoverageRows& result) {
    const QRect r = box.intersected(clip);
    for (int y = r.top(); y <= r.bottom() && !r.isEmpty(); ++y) {
        result.Rows.push_back(QPoint(r.left(), y));
        result.Coverage.emplace_back(size_t(r.width()), uint8_t(255));
    }
}

namespace {

// The drawing pass of this thread, if any.
thread_local TRasterBudget* Pass = nullptr;

} // namespace

TRasterBudget::TRasterBudget(int64_t work, int64_t memory) : Remaining(work), MemoryRemaining(memory) {
    if (Pass) return;
    Pass = this;
    Outermost = true;
}

TRasterBudget::~TRasterBudget() {
    if (Outermost) Pass = nullptr;
}

bool TRasterBudget::Take(int64_t work) {
    if (!Pass) return true;
    if (work > Pass->Remaining) return false;
    Pass->Remaining -= work;
    return true;
}

int64_t TRasterBudget::Left() {
    return Pass ? Pass->Remaining : -1;
}

bool TRasterBudget::Keep(int64_t bytes) {
    if (!Pass) return true;
    if (bytes > Pass->MemoryRemaining) return false;
    Pass->MemoryRemaining -= bytes;
    return true;
}

int64_t TRasterBudget::MemoryLeft() {
    return Pass ? Pass->MemoryRemaining : -1;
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

void FillBoxFrame(TBitmap32& bitmap, const QRect& box, TColor32 colour) {
    std::vector<QRect> rects;
    PixelFrameRects(box, rects);
    const QRect clip = bitmap.ClipRect();
    int64_t pixels = 0;
    for (QRect& r : rects) {
        r &= clip;
        if (!r.isEmpty()) pixels += int64_t(r.width()) * r.height();
    }
    if (!TRasterBudget::TakePixels(pixels)) return;
    for (const QRect& r : rects)
        FillRectS(bitmap, r, colour);
}
