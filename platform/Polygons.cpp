#include "platform/Polygons.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>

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

    /// Where the edge first meets a sample line of the pixel row from `rowTop`, or its upper end
    /// when it meets none there: its place among the row's edges when it enters.
    void Enter(int64_t rowTop) {
        const int64_t first = rowTop + SampleCentre, last = first + (Samples - 1) * SampleSize;
        const int64_t sy =
            E->Y0 <= first ? first : first + (E->Y0 - first + SampleSize - 1) / SampleSize * SampleSize;
        if (sy <= last && sy < E->Y1)
            At(sy);
        else
            X = E->X0;
    }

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

bool TCoverageRuns::ContinueBytes(int x, int y) {
    if (Runs.empty()) return false;
    TRun& last = Runs.back();
    const int64_t end = int64_t(last.X) + last.Length;
    if (last.Y != y || x < end || x - end >= MinRun) return false;
    // A short run of one coverage becomes bytes first.
    if (last.Value != 0) {
        if (last.Length >= MinRun) return false;
        last.Offset = uint32_t(Bytes.size());
        Bytes.insert(Bytes.end(), last.Length, last.Value);
        last.Value = 0;
    }
    Bytes.insert(Bytes.end(), size_t(x - end), 0);
    last.Length += uint32_t(x - end);
    return true;
}

void TCoverageRuns::Add(int x, int y, uint32_t count, uint8_t coverage) {
    if (coverage == 0 || count == 0) return;
    PixelCount += count;
    if (!Runs.empty()) {
        TRun& last = Runs.back();
        if (last.Y == y && int64_t(last.X) + last.Length == x) {
            if (last.Value == coverage) {
                last.Length += count;
                return;
            }
            if (count >= MinRun && last.Value == 0) {
                // Bytes of the same coverage just before a long stretch join its run.
                while (last.Length > 0 && Bytes.back() == coverage) {
                    Bytes.pop_back();
                    --last.Length;
                    --x;
                    ++count;
                }
                if (last.Length == 0) Runs.pop_back();
            }
        }
    }
    if (count >= MinRun) {
        Runs.push_back({x, y, count, 0, coverage});
        return;
    }
    // A short stretch joins the bytes before it, with the few uncovered pixels between them.
    if (!ContinueBytes(x, y)) Runs.push_back({x, y, 0, uint32_t(Bytes.size()), 0});
    Bytes.insert(Bytes.end(), count, coverage);
    Runs.back().Length += count;
}

void TCoverageRuns::AddBytes(int x, int y, const uint8_t* coverage, size_t count) {
    // The length of the stretch of equal bytes from i.
    auto stretch = [coverage, count](size_t i) {
        size_t j = i + 1;
        while (j < count && coverage[j] == coverage[i])
            ++j;
        return j - i;
    };
    for (size_t i = 0; i < count;) {
        const size_t first = stretch(i);
        if (coverage[i] == 0 || first >= MinRun) {
            Add(x + int(i), y, uint32_t(first), coverage[i]);
            i += first;
            continue;
        }
        // Short stretches up to the next long one (of some coverage or none) go in at once as
        // bytes, without the uncovered pixels at their end.
        size_t next = i + first;
        for (size_t n; next < count && (n = stretch(next)) < MinRun;)
            next += n;
        size_t end = next;
        while (coverage[end - 1] == 0)
            --end;
        for (size_t k = i; k < end; ++k)
            PixelCount += coverage[k] != 0 ? 1 : 0;
        if (!ContinueBytes(x + int(i), y)) Runs.push_back({x + int(i), y, 0, uint32_t(Bytes.size()), 0});
        Bytes.insert(Bytes.end(), coverage + i, coverage + end);
        Runs.back().Length += uint32_t(end - i);
        i = next;
    }
}

QRect TCoverageRuns::Bounds() const {
    if (Runs.empty()) return {};
    int left = Runs.front().X, right = left;
    for (const TRun& r : Runs) {
        left = std::min(left, r.X);
        right = std::max<int>(right, int(int64_t(r.X) + r.Length - 1));
    }
    return QRect(QPoint(left, Runs.front().Y), QPoint(right, Runs.back().Y));
}

int64_t RasterizeCoverage(const TArrayOfArrayOfFixedPoint& contours, TPolyFillMode mode, const QRect& clip,
                          TCoverageRuns& result, int64_t crossingWork) {
    if (clip.isEmpty()) return 0;
    const int64_t allowed = crossingWork < 0 ? INT64_MAX : crossingWork;
    int64_t swaps = 0;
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
    if (edges.empty()) return 0;
    // Edges enter the sweep by their upper ends.
    std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.Y0 < b.Y0; });
    int64_t minY = edges[0].Y0, maxY = edges[0].Y1, minX = edges[0].X0, maxX = minX;
    for (const auto& e : edges) {
        minY = std::min(minY, e.Y0);
        maxY = std::max(maxY, e.Y1);
        minX = std::min({minX, e.X0, e.X1});
        maxX = std::max({maxX, e.X0, e.X1});
    }
    const int top = std::max<int64_t>(clip.top(), FloorDiv(minY, FixedOne));
    const int bottom = std::min<int64_t>(clip.bottom(), FloorDiv(maxY, FixedOne));
    const int64_t sampleLeft = int64_t(clip.left()) * Samples;
    const int64_t sampleEnd = int64_t(clip.right() + 1) * Samples; // exclusive
    // The spans of a pixel row as changes of its sample counts: `counts[i]` samples in pixel i
    // alone and `steps[i]` samples from pixel i on, and the pixels they change. Indices count from
    // the first pixel the outline can reach inside the clip, and the arrays are zero again after
    // each row. A row is summed pixel by pixel over the range of its changes when they lie that
    // close together, and otherwise from change to change, so that a row costs its crossings,
    // however wide its spans are, and a small outline on a large bitmap costs its own size.
    const int64_t left = std::max<int64_t>(clip.left(), FloorDiv(minX, FixedOne));
    const int64_t right = std::min<int64_t>(int64_t(clip.right()) + 1, FloorDiv(maxX, FixedOne) + 1);
    if (left > right) return 0;
    std::vector<int> counts(size_t(right - left) + 1, 0), steps(size_t(right - left) + 1, 0);
    std::vector<int> changed;
    std::vector<uint8_t> row;
    std::vector<TCrossing> crossings;
    // The edges that reach into the current pixel row, kept in the order of their last crossings:
    // from one sample line to the next that order changes only where edges cross each other, so
    // sorting by insertion costs a pass plus one step per crossing of two edges. Edges entering a
    // row are merged in at their first crossings, so that entering costs no steps. The steps are
    // the work `CoverageWork` cannot foresee: past `allowed` of them the rasteriser stops.
    std::vector<TActiveEdge> active;
    const auto byCrossing = [](const TActiveEdge& a, const TActiveEdge& b) { return a.X < b.X; };
    size_t entering = 0;
    for (int y = top; y <= bottom; ++y) {
        const int64_t rowTop = int64_t(y) * FixedOne, rowBottom = rowTop + FixedOne;
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [rowTop](const TActiveEdge& a) { return a.E->Y1 <= rowTop; }),
                     active.end());
        const size_t kept = active.size();
        for (; entering < edges.size() && edges[entering].Y0 < rowBottom; ++entering)
            if (edges[entering].Y1 > rowTop) active.emplace_back(&edges[entering]).Enter(rowTop);
        if (active.size() > kept) {
            const auto entered = active.begin() + std::ptrdiff_t(kept);
            std::sort(entered, active.end(), byCrossing);
            std::inplace_merge(active.begin(), entered, active.end(), byCrossing);
        }
        changed.clear();
        for (int s = 0; s < Samples; ++s) {
            const int64_t sy = rowTop + s * SampleSize + SampleCentre;
            crossings.clear();
            for (TActiveEdge& a : active)
                if (sy >= a.E->Y0 && sy < a.E->Y1) a.At(sy);
            // Edges the line misses keep their last crossing for the order; only those it meets
            // are counted.
            for (size_t i = 1; i < active.size(); ++i)
                for (size_t j = i; j > 0 && active[j].X < active[j - 1].X; --j) {
                    if (++swaps > allowed) return -1;
                    std::swap(active[j], active[j - 1]);
                }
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
                if (from >= to) continue;
                // Partial samples go to the end pixels; whole pixels between them get 8 each
                // through the running count.
                const int64_t pf = FloorDiv(from, Samples), pt = FloorDiv(to, Samples);
                const int f = int(pf - left), t = int(pt - left);
                if (pf == pt) {
                    counts[size_t(f)] += int(to - from);
                    changed.push_back(f);
                } else {
                    counts[size_t(f)] += int(pf * Samples + Samples - from);
                    steps[size_t(f) + 1] += Samples;
                    steps[size_t(t)] -= Samples;
                    counts[size_t(t)] += int(to - pt * Samples);
                    changed.insert(changed.end(), {f, f + 1, t});
                }
            }
        }
        if (changed.empty()) continue;
        const auto [lowest, highest] = std::minmax_element(changed.begin(), changed.end());
        const size_t first = size_t(*lowest), last = size_t(*highest);
        if (last - first < 4 * changed.size()) {
            row.clear();
            int running = 0;
            for (size_t i = first; i <= last; ++i) {
                running += steps[i];
                row.push_back(uint8_t(((counts[i] + running) * 255 + 32) / 64));
                counts[i] = steps[i] = 0;
            }
            result.AddBytes(int(left + int64_t(first)), y, row.data(), row.size());
            continue;
        }
        std::sort(changed.begin(), changed.end());
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        int running = 0;
        for (size_t k = 0; k < changed.size(); ++k) {
            const size_t i = size_t(changed[k]);
            running += steps[i];
            // The pixel of the changes, then the pixels up to the next change at the running count.
            const int x = int(left + int64_t(i));
            result.Add(x, y, 1, uint8_t(((counts[i] + running) * 255 + 32) / 64));
            counts[i] = steps[i] = 0;
            const size_t next = k + 1 < changed.size() ? size_t(changed[k + 1]) : i + 1;
            if (next > i + 1)
                result.Add(x + 1, y, uint32_t(next - i - 1), uint8_t((running * 255 + 32) / 64));
        }
    }
    return swaps;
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

void BoxCoverage(const QRect& box, const QRect& clip, TCoverageRuns& result) {
    const QRect r = box.intersected(clip);
    for (int y = r.top(); y <= r.bottom() && !r.isEmpty(); ++y)
        result.Add(r.left(), y, uint32_t(r.width()), 255);
}

namespace {

// The drawing pass of this thread, if any.
thread_local TRasterBudget* Pass = nullptr;

std::atomic<int64_t> WorkDivisor{1};

// Takes `amount` from what is left when it is all there.
bool Spend(int64_t& left, int64_t amount) {
    if (amount > left) return false;
    left -= amount;
    return true;
}

} // namespace

TRasterBudget::TRasterBudget(int64_t work, int64_t memory)
    : Remaining(work / WorkDivisor.load(std::memory_order_relaxed)), MemoryRemaining(memory) {
    if (Pass) return;
    Pass = this;
    Outermost = true;
}

TRasterBudget::~TRasterBudget() {
    if (Outermost) Pass = nullptr;
}

bool TRasterBudget::Take(int64_t work) {
    return !Pass || Spend(Pass->Remaining, work);
}

int64_t TRasterBudget::Left() {
    return Pass ? Pass->Remaining : -1;
}

bool TRasterBudget::Keep(int64_t bytes) {
    return !Pass || Spend(Pass->MemoryRemaining, bytes);
}

int64_t TRasterBudget::MemoryLeft() {
    return Pass ? Pass->MemoryRemaining : -1;
}

void TRasterBudget::SetWorkDivisor(int64_t divisor) {
    WorkDivisor.store(std::max<int64_t>(divisor, 1), std::memory_order_relaxed);
}

bool RasterizeWithinPass(const TArrayOfArrayOfFixedPoint& contours, TPolyFillMode mode, const QRect& clip,
                         TCoverageRuns& result) {
    if (!TRasterBudget::Take(CoverageWork(contours, clip))) return false;
    const int64_t left = TRasterBudget::Left();
    const int64_t crossings = RasterizeCoverage(contours, mode, clip, result, left);
    if (crossings >= 0) {
        TRasterBudget::Take(crossings);
        return true;
    }
    // The work it did before it stopped was all that was left.
    TRasterBudget::Take(left);
    result.Clear();
    return false;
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

void DrawCoverage(TBitmap32& bitmap, const TCoverageRuns& coverage, TColor32 colour) {
    const QRect clip = bitmap.ClipRect();
    for (const TCoverageRuns::TRun& run : coverage.Runs)
        if (run.Y >= clip.top() && run.Y <= clip.bottom())
            DrawCoverageSpan(bitmap.ScanLine(run.Y), run.X,
                             run.Value ? nullptr : coverage.Bytes.data() + run.Offset, run.Length, clip,
                             colour, run.Value);
}

void DrawCoverageThreshold(TBitmap32& bitmap, const TCoverageRuns& coverage, TColor32 colour) {
    for (const TCoverageRuns::TRun& run : coverage.Runs) {
        // A run of one coverage is written whole or not at all.
        if (run.Value != 0) {
            if (run.Value >= 128) FillRectS(bitmap, QRect(run.X, run.Y, int(run.Length), 1), colour);
            continue;
        }
        for (uint32_t i = 0; i < run.Length; ++i)
            if (coverage.Bytes[run.Offset + i] >= 128) bitmap.SetPixelS(run.X + int(i), run.Y, colour);
    }
}

void DrawCoverageSpan(TColor32* line, int x0, const uint8_t* bytes, size_t count, const QRect& clip,
                      TColor32 colour, uint8_t value) {
    const TColor32 rgb = colour & 0x00FFFFFFu;
    const int64_t from = std::max<int64_t>(x0, clip.left());
    const int64_t to = std::min<int64_t>(int64_t(x0) + int64_t(count) - 1, clip.right());
    if (from > to) return;
    if (!bytes) {
        // One coverage for the whole span: whole coverage is a plain fill.
        if (value == 255) {
            std::fill(line + from, line + to + 1, colour);
        } else if (value != 0) {
            const TColor32 c = rgb | (TColor32(value) << 24);
            for (int64_t x = from; x <= to; ++x)
                line[x] = BlendColor(c, line[x]);
        }
        return;
    }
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

int64_t RectPixels(const QRect& rect, const QRect& clip) {
    const QRect r = rect & clip;
    return r.isEmpty() ? 0 : (int64_t(r.width()) + 16) * r.height();
}

bool FillRectsWithinPass(TBitmap32& bitmap, const std::vector<QRect>& rects, TColor32 colour) {
    int64_t pixels = 0;
    for (const QRect& r : rects)
        pixels += RectPixels(r, bitmap.ClipRect());
    if (!TRasterBudget::TakePixels(pixels)) return false;
    for (const QRect& r : rects)
        FillRectS(bitmap, r, colour);
    return true;
}

void FillBoxFrame(TBitmap32& bitmap, const QRect& box, TColor32 colour) {
    std::vector<QRect> rects;
    PixelFrameRects(box, rects);
    FillRectsWithinPass(bitmap, rects, colour);
}
