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

/// Coverage of a filled outline, row by row: `Rows[k]` holds the x of the first pixel of row k and
/// the row's y, `Coverage[k]` one byte per pixel from that first pixel (0 none, 255 full).
struct TCoverageRows {
    std::vector<QPoint> Rows;
    std::vector<std::vector<uint8_t>> Coverage;
    void Clear() {
        Rows.clear();
        Coverage.clear();
    }
    bool Empty() const { return Rows.empty(); }
};

/// Scan-converts the contours (each closed implicitly; those with fewer than 3 points are
/// skipped) inside `clip` with 8 × 8 samples per pixel and the given fill rule, and appends one
/// entry per pixel row that has any coverage: the row runs from its first to its last covered
/// pixel. A sample counts when its centre lies inside; coverage = (samples × 255 + 32) div 64.
void RasterizeCoverage(const TArrayOfArrayOfFixedPoint& contours, TPolyFillMode mode, const QRect& clip,
                       TCoverageRows& result);

/// `fg` laid over `bg` with the alpha of `fg`: alpha 255 gives `fg`, 0 gives `bg`; otherwise each
/// colour channel is (f × a + b × (255 − a)) / 255 rounded to nearest and the alpha becomes
/// ab + (255 − ab) × a / 255, rounded.
TColor32 BlendColor(TColor32 fg, TColor32 bg);

/// Blends the colour onto every pixel of the coverage rows that lies inside the bitmap: coverage
/// 255 writes the colour unchanged (its own alpha included), coverage c below 255 blends the colour
/// with its alpha replaced by c.
void DrawCoverage(TBitmap32& bitmap, const TCoverageRows& coverage, TColor32 colour);
/// The same for coverage rows held apart (`rows[k]` and `coverage[k]` as in `TCoverageRows`).
void DrawCoverage(TBitmap32& bitmap, const std::vector<QPoint>& rows,
                  const std::vector<std::vector<uint8_t>>& coverage, TColor32 colour);
/// Blends the colour onto pixels x0 … x0 + count − 1 of one bitmap row (`line`) as `DrawCoverage`
/// does, one coverage byte each; pixels outside the clip's columns are left alone.
void DrawCoverageSpan(TColor32* line, int x0, const uint8_t* bytes, size_t count, const QRect& clip,
                      TColor32 colour);

/// Writes the colour into every pixel of the rectangle (right and bottom excluded) inside the bitmap.
void FillRectS(TBitmap32& bitmap, const QRect& rect, TColor32 colour);
