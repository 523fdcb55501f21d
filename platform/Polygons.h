#pragma once

#include <cstdint>
#include <vector>

#include <QPoint>
#include <QRect>

#include "platform/Bitmap32.h"
#include "platform/FixedPoint.h"

/// Polygon filling with per-pixel coverage. Pixel (x, y) is the square from (x, y) to (x + 1, y + 1)
/// in fixed-point coordinates; antialiasing takes 8 × 8 samples per pixel, at the centres of the
/// 1/8-pixel cells (x + (2i + 1)/16, y + (2j + 1)/16). Everything is integer arithmetic, so every
/// machine computes the same coverage.

using TArrayOfFixedPoint = std::vector<TFixedPoint>;
using TArrayOfArrayOfFixedPoint = std::vector<TArrayOfFixedPoint>;

/// How overlapping contours fill: even-odd (alternate) or non-zero winding.
enum class TPolyFillMode { Alternate, Winding };

/// A rectangle with fixed-point coordinates: left, top, right, bottom.
struct TFixedRect {
    TFixed Left = 0;
    TFixed Top = 0;
    TFixed Right = 0;
    TFixed Bottom = 0;
    friend bool operator==(const TFixedRect&, const TFixedRect&) = default;
};

/// Coverage of a filled outline as runs along pixel rows: rows from top to bottom and, within a
/// row, runs from left to right, never overlapping. Run k covers `Length` pixels from (X, Y): a run
/// of one coverage for all its pixels keeps it in `Value` (1-255) and no bytes; any other keeps one
/// byte per pixel in `Bytes` from `Offset` (`Value` 0), its first and last covered. Stretches of no
/// coverage are left out (a few pixels of them between bytes are kept as bytes 0), so a filled
/// outline costs entries along its edges and its rows, not its area.
struct TCoverageRuns {
    struct TRun {
        int32_t X = 0;
        int32_t Y = 0;
        uint32_t Length = 0;
        uint32_t Offset = 0;
        uint8_t Value = 0;
    };
    std::vector<TRun> Runs;
    std::vector<uint8_t> Bytes;
    /// Stretches of one coverage at least this long become runs of their own; shorter ones join
    /// the bytes of their neighbours.
    static constexpr uint32_t MinRun = 16;

    void Clear() {
        Runs.clear();
        Bytes.clear();
        PixelCount = 0;
    }
    bool Empty() const { return Runs.empty(); }
    /// Appends `count` pixels of one coverage from (x, y), right of or below every run added so far;
    /// coverage 0 adds nothing.
    void Add(int x, int y, uint32_t count, uint8_t coverage);
    /// Appends pixels from (x, y) with a coverage byte each, as `Add` does.
    void AddBytes(int x, int y, const uint8_t* coverage, size_t count);
    /// The coverage of pixel i of a run.
    uint8_t At(const TRun& run, uint32_t i) const { return run.Value ? run.Value : Bytes[run.Offset + i]; }
    /// The pixels of some coverage: what drawing the runs writes.
    int64_t Pixels() const { return PixelCount; }
    /// The bytes the runs hold.
    int64_t MemoryBytes() const { return int64_t(Runs.capacity() * sizeof(TRun) + Bytes.capacity()); }
    /// The smallest rectangle holding every run; empty for none.
    QRect Bounds() const;
    /// Gives back what the vectors hold beyond the runs, before they are kept.
    void ShrinkToFit() {
        Runs.shrink_to_fit();
        Bytes.shrink_to_fit();
    }

private:
    // Makes the last run bytes that pixels from (x, y) continue, with the few uncovered pixels
    // between them as bytes 0; false when they cannot (another row, too far, a long run).
    bool ContinueBytes(int x, int y);
    int64_t PixelCount = 0;
};

/// Scan-converts the contours (each closed implicitly; those with fewer than 3 points are
/// skipped) inside `clip` with 8 × 8 samples per pixel and the given fill rule, and appends the
/// runs of every pixel row that has any coverage. A sample counts when its centre lies inside;
/// coverage = (samples × 255 + 32) div 64. The work follows the edges crossing each row
/// (`CoverageWork`), not the pixels between them, and one unit more each time two edges change
/// places between sample lines (edges crossing each other), which no count of edges foresees:
/// past `crossingWork` units of that (none for a negative one) it stops, leaving the runs of the
/// rows done, and returns -1; otherwise it returns the units taken.
int64_t RasterizeCoverage(const TArrayOfArrayOfFixedPoint& contours, TPolyFillMode mode, const QRect& clip,
                          TCoverageRuns& result, int64_t crossingWork = -1);

/// The scan-line work of `RasterizeCoverage` for the contours inside `clip`: for every edge it
/// fills along, the sample lines of the pixel rows of the clip that the edge reaches into. Found
/// edge by edge, so that a fill can be weighed before it is made.
int64_t CoverageWork(const TArrayOfArrayOfFixedPoint& contours, const QRect& clip);

/// The pixels that the contours `RasterizeCoverage` fills (those of 3 points or more) can touch:
/// from the pixel of their smallest coordinates to the pixel before their largest ones; empty for
/// none or no area.
QRect ContoursPixelBox(const TArrayOfArrayOfFixedPoint& contours);

/// The edge pixels of a rectangle (its frame, one pixel wide) as at most four rectangles; nothing
/// for an empty one.
void PixelFrameRects(const QRect& box, std::vector<QRect>& rects);

/// The coverage of a whole rectangle inside the clip: every pixel 255, one run per pixel row.
void BoxCoverage(const QRect& box, const QRect& clip, TCoverageRuns& result);

/// While one lives, the drawing made on this thread shares one budget: one drawing pass (a repaint,
/// a beat, the preparation of a playback). The budget has two parts. Work: a fill whose
/// `CoverageWork` is more than what is left takes nothing and is drawn by its caller in a cheap way
/// instead (its box), so that outlines crossing each scan line thousands of times cost a pass a
/// bounded time, however many of them a small file holds; the pixels a pass writes take their
/// share of the same work (`TakePixels`), so that thousands of fills over the canvas do too.
/// Memory: whatever the pass makes that outlives it (coverage caches, the parts of a divided
/// outline, bulb masks, stretched pictures) is kept only while the pass's allowance lasts; past it
/// the caller keeps nothing and draws without a cache. A pass begun inside another shares the
/// outer one.
class TRasterBudget {
public:
    /// A pass that may take `work` (see `ForBitmap`) and keep `memory` bytes (see `MemoryForBitmap`).
    explicit TRasterBudget(int64_t work, int64_t memory = MaxPassMemory);
    /// A pass drawing on the bitmap: `ForBitmap` work and `MemoryForBitmap` bytes.
    explicit TRasterBudget(const TBitmap32& bitmap)
        : TRasterBudget(ForBitmap(bitmap), MemoryForBitmap(bitmap)) {}
    ~TRasterBudget();
    TRasterBudget(const TRasterBudget&) = delete;
    TRasterBudget& operator=(const TRasterBudget&) = delete;
    /// The fixed part of a pass's budget, about a seventh of a second of work.
    static constexpr int64_t MaxPassWork = int64_t(1) << 24;
    /// The fixed part of a pass's memory allowance.
    static constexpr int64_t MaxPassMemory = int64_t(64) << 20;
    /// The budget of a pass drawing on the bitmap: the fixed part and one sample line crossing per
    /// pixel. Ordinary drawings, even a panel of thousands of lamps over the largest canvas, take
    /// a fraction of it.
    static int64_t ForBitmap(const TBitmap32& bitmap) {
        return MaxPassWork + int64_t(bitmap.Width()) * bitmap.Height();
    }
    /// The memory a pass drawing on the bitmap may keep: the fixed part and two bytes per pixel,
    /// so that caches together cost at most about what two canvas-sized coverage maps would.
    static int64_t MemoryForBitmap(const TBitmap32& bitmap) {
        return MaxPassMemory + 2 * int64_t(bitmap.Width()) * bitmap.Height();
    }
    /// Takes the work from the budget of this thread's pass: false, taking nothing, when it is more
    /// than what is left; true outside a pass.
    static bool Take(int64_t work);
    /// What is left of this thread's pass; -1 outside a pass.
    static int64_t Left();
    /// Pixels written for one unit of work: writing a pixel costs a small part of what a sample
    /// line crossing does, so that a pass over the largest canvas may cover it a few dozen times.
    static constexpr int64_t PixelsPerWork = 64;
    /// The work of writing `pixels` pixels.
    static int64_t PixelWork(int64_t pixels) { return (pixels + PixelsPerWork - 1) / PixelsPerWork; }
    /// Takes the work of writing `pixels` pixels, as `Take` does.
    static bool TakePixels(int64_t pixels) { return Take(PixelWork(pixels)); }
    /// Takes `bytes` from the memory allowance of this thread's pass for something made in it that
    /// is kept after it: false, taking nothing, when it is more than what is left (the caller then
    /// keeps nothing); true outside a pass.
    static bool Keep(int64_t bytes);
    /// What is left of the memory allowance of this thread's pass; -1 outside a pass.
    static int64_t MemoryLeft();
    /// Every pass begun from now on may take its work divided by `divisor` (1, the default, is
    /// the whole). Checks that run the drawing many times slower than a release build (under
    /// sanitizers and coverage) give each pass a share, so that a pass stays well within their
    /// time limit while work the budget does not count still shows against it.
    static void SetWorkDivisor(int64_t divisor);

private:
    int64_t Remaining = MaxPassWork;
    int64_t MemoryRemaining = MaxPassMemory;
    bool Outermost = false;
};

/// `RasterizeCoverage` within this thread's drawing pass: takes the fill's `CoverageWork` and then
/// the work of its edges crossing each other as it goes. False, with `result` emptied, when the
/// pass cannot take it all (the caller then draws the fill's box as past the budget).
bool RasterizeWithinPass(const TArrayOfArrayOfFixedPoint& contours, TPolyFillMode mode, const QRect& clip,
                         TCoverageRuns& result);

/// `fg` laid over `bg` with the alpha of `fg`: alpha 255 gives `fg`, 0 gives `bg`; otherwise each
/// colour channel is (f × a + b × (255 − a)) / 255 rounded to nearest and the alpha becomes
/// ab + (255 − ab) × a / 255, rounded.
TColor32 BlendColor(TColor32 fg, TColor32 bg);

/// Blends the colour onto every pixel of the coverage runs that lies inside the bitmap's clip:
/// coverage 255 writes the colour unchanged (its own alpha included), coverage c below 255 blends
/// the colour with its alpha replaced by c.
void DrawCoverage(TBitmap32& bitmap, const TCoverageRuns& coverage, TColor32 colour);
/// Writes the colour into the pixels of the runs at least half covered (plain drawing).
void DrawCoverageThreshold(TBitmap32& bitmap, const TCoverageRuns& coverage, TColor32 colour);
/// Blends the colour onto pixels x0 … x0 + count − 1 of one bitmap row (`line`) as `DrawCoverage`
/// does, one coverage byte each, or `bytes` null and every pixel of coverage `value`; pixels
/// outside the clip's columns are left alone.
void DrawCoverageSpan(TColor32* line, int x0, const uint8_t* bytes, size_t count, const QRect& clip,
                      TColor32 colour, uint8_t value = 0);

/// Writes the colour into every pixel of the rectangle (right and bottom excluded) inside the bitmap.
void FillRectS(TBitmap32& bitmap, const QRect& rect, TColor32 colour);

/// The pixels writing the rectangle inside the clip costs, each row counted 16 pixels longer than
/// it is: a row of one pixel costs more than one pixel of a long row.
int64_t RectPixels(const QRect& rect, const QRect& clip);

/// Writes the colour into the rectangles inside the bitmap's clip when the drawing pass can take
/// their pixels (`RectPixels`); false, writing nothing, when it cannot.
bool FillRectsWithinPass(TBitmap32& bitmap, const std::vector<QRect>& rects, TColor32 colour);

/// What a shape past its drawing pass's budget shows: the frame of its box (`PixelFrameRects`)
/// inside the bitmap's clip in the colour, when the pass can still take the frame's pixels, and
/// nothing otherwise.
void FillBoxFrame(TBitmap32& bitmap, const QRect& box, TColor32 colour);
