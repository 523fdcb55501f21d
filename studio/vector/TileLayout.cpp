/*
 * Computes where the LED tiling's shapes go and records each as a `TTilePiece`; nothing here
 * creates a shape. `Horizontal` and `Vertical` choose the block's shape counts and a cell mapping,
 * then hand them to `Block`, which checks the fit and centres the block. `LedPanel` sizes one
 * panel picture. `Cross`, `Fan` and `Triangle` compute line or dot layouts inside a centred
 * rectangle or around the canvas centre. Positions are worked out in 64 bits, and `FitsDrawing`
 * can then reject coordinates a drawing cannot hold.
 */
#include "studio/vector/TileLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Bitmap32.h"
#include "studio/grid/Functs.h"

namespace TileLayout {

namespace {

// Degrees to radians.
constexpr double kDeg = std::numbers::pi / 180.0;

/// Extent of n shapes of `size` with `gap` between neighbours.
int64_t Span(int64_t n, int64_t size, int64_t gap) {
    // Example: 3 shapes of width 5 with gap 1 span 5 + 2·6 = 17.
    return size + (n - 1) * (size + gap);
}

TTilePiece Shape(bool circle, int64_t x, int64_t y, int w, int h, int row, int col) {
    TTilePiece piece;
    piece.Kind = circle ? TTilePiece::tkEllipse : TTilePiece::tkRectangle;
    piece.Rect = QRect(int(x), int(y), w, h);
    piece.Row = row;
    piece.Col = col;
    return piece;
}

TTilePiece Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int row, int col) {
    TTilePiece piece;
    piece.Kind = TTilePiece::tkLine;
    piece.P1 = QPoint(int(x1), int(y1));
    piece.P2 = QPoint(int(x2), int(y2));
    piece.Row = row;
    piece.Col = col;
    return piece;
}

TTilePiece FixedLine(TDoublePoint a, TDoublePoint b) {
    TTilePiece piece;
    piece.Kind = TTilePiece::tkLineFixed;
    piece.F1 = {a.X, a.Y};
    piece.F2 = {b.X, b.Y};
    return piece;
}

/// The block of nx × ny shapes centred on the canvas, each mapped by `cell`(i, j).
template <class TCell>
TFit Block(const TBlockParams& p, int64_t nx, int64_t ny, QSize canvas, std::vector<TTilePiece>& out,
           TCell cell) {
    // The block must be strictly smaller than the canvas. `out` stays untouched on any refusal,
    // and the callers have cleared it before.
    if (Span(nx, p.Width, p.HGap) >= canvas.width()) return TFit::HorizontalOverflow;
    if (Span(ny, p.Height, p.VGap) >= canvas.height()) return TFit::VerticalOverflow;
    if (nx * ny > MaxPieces) return TFit::TooMany;
    // This equals (W − span) / 2, which is not negative once the span check passed. Example: a
    // canvas 100 wide with a span of 17 gives left 41.
    const int64_t left = (canvas.width() + p.HGap - nx * (p.Width + p.HGap)) / 2;
    const int64_t top = (canvas.height() + p.VGap - ny * (p.Height + p.VGap)) / 2;
    // Reserved only after the `MaxPieces` check, so the reservation stays bounded.
    out.reserve(size_t(nx * ny));
    for (int64_t j = 0; j < ny; ++j)
        for (int64_t i = 0; i < nx; ++i) {
            int row = 0, col = 0;
            // `i` counts across the canvas and `j` counts down it.
            cell(i, j, row, col);
            out.push_back(Shape(p.Circle, left + i * (p.Width + p.HGap), top + j * (p.Height + p.VGap),
                                p.Width, p.Height, row, col));
        }
    return TFit::Fits;
}

// Starts a row or column tiling: true when it is already complete, with nothing for an empty
// selection and a single shape at (10, 10) for a selection of one cell.
bool TrivialTiling(const TBlockParams& p, const TGridRect& selection, std::vector<TTilePiece>& out) {
    out.clear();
    if (selection.IsEmpty()) return true;
    if (selection.Height() == 1 && selection.Width() == 1) {
        out.push_back(Shape(p.Circle, 10, 10, p.Width, p.Height, selection.Top, selection.Left));
        return true;
    }
    return false;
}

} // namespace

TFit Horizontal(const TBlockParams& p, const TGridRect& selection, QSize canvas,
                std::vector<TTilePiece>& out) {
    if (TrivialTiling(p, selection, out)) return TFit::Fits;
    const int64_t rows = selection.Height(), cols = selection.Width();
    // Example: 2 rows × 3 columns with k = 2. With `DoubleRows`, nx = 3 and ny = 4, and canvas
    // rows 0 and 1 both map to grid row `Top`. Without it, nx = 6 and ny = 2, and columns pair up
    // as `mi / k`.
    const int64_t k = std::clamp(p.Count, 1, 10);
    const int64_t nx = p.DoubleRows ? cols : cols * k;
    const int64_t ny = p.DoubleRows ? rows * k : rows;
    return Block(p, nx, ny, canvas, out, [&](int64_t i, int64_t j, int& row, int& col) {
        // Mirrors the column order, so the rightmost shape takes the first column or column group.
        const int64_t mi = p.Reverse ? nx - 1 - i : i;
        row = int(selection.Top + (p.DoubleRows ? j / k : j));
        col = int(selection.Left + (p.DoubleRows ? mi : mi / k));
    });
}

TFit Vertical(const TBlockParams& p, const TGridRect& selection, QSize canvas, std::vector<TTilePiece>& out) {
    if (TrivialTiling(p, selection, out)) return TFit::Fits;
    const int64_t rows = selection.Height(), cols = selection.Width();
    const int64_t k = std::clamp(p.Count, 1, 10);
    // Turned by 90 degrees: `i` runs over the grid rows across the canvas and `j` over the columns
    // down it. `Reverse` mirrors the vertical order instead.
    const int64_t nx = p.DoubleRows ? rows : rows * k;
    const int64_t ny = p.DoubleRows ? cols * k : cols;
    return Block(p, nx, ny, canvas, out, [&](int64_t i, int64_t j, int& row, int& col) {
        const int64_t mj = p.Reverse ? ny - 1 - j : j;
        row = int(selection.Top + (p.DoubleRows ? i : i / k));
        col = int(selection.Left + (p.DoubleRows ? mj / k : mj));
    });
}

TFit LedPanel(const TBlockParams& p, const TGridRect& selection, QSize canvas, TTilePiece& out) {
    // The + 2 is the one-pixel margin on each side. Example: 4 columns of width 5 with gap 1 give
    // 26. An empty selection counts as 0 cells.
    const int64_t w = int64_t(std::max(0, selection.Width())) * (int64_t(p.Width) + p.HGap) + 2;
    const int64_t h = int64_t(std::max(0, selection.Height())) * (int64_t(p.Height) + p.VGap) + 2;
    // Checked before `out` is written, so an overflow leaves it as it was.
    if (w > TBitmap32::MaxSide) return TFit::HorizontalOverflow;
    if (h > TBitmap32::MaxSide) return TFit::VerticalOverflow;
    out = TTilePiece();
    out.Kind = TTilePiece::tkLedPanel;
    // A picture larger than the canvas gets a negative corner.
    out.Rect = QRect(int((canvas.width() - w) / 2), int((canvas.height() - h) / 2), int(w), int(h));
    out.Row = selection.Top;
    out.Col = selection.Left;
    return TFit::Fits;
}

TCross Cross(int width, int height, const TGridRect& selection, int doubling, QSize canvas,
             std::vector<TTilePiece>& out) {
    out.clear();
    const int rowsSelected = selection.Height();
    // Checked before the empty test: three or more rows are refused even when nothing else would
    // be drawn.
    if (rowsSelected >= 3) return TCross::TooManyRows;
    if (selection.IsEmpty()) return TCross::Done;
    // n segments per set: the selected columns times the doubling.
    const int64_t k = std::max(1, doubling);
    const int64_t n = int64_t(selection.Width()) * k;
    int64_t r = width, s = height;
    const int64_t left = (canvas.width() - r) / 2, top = (canvas.height() - s) / 2;
    const TDoublePoint tl = Functs::DoublePoint(double(left), double(top));
    const TDoublePoint br = Functs::DoublePoint(double(left + r), double(top + s));
    const double theta = Functs::PointAngle(tl, br);
    const double d = Functs::PointDistance(tl, br);
    // Rounding to the nearest, halves to even (the default rounding mode).
    const int64_t m = int64_t(std::nearbyint(d)) / (n + 1);
    const double quarter = std::numbers::pi / 4;
    const int64_t u = int64_t(std::nearbyint(double(m) * std::sin(theta + quarter) / std::sin(quarter)));
    // More segments than the rectangle has room for: no spacing is left between them.
    if (u <= 0) return TCross::NoSpacing;

    // The side with fewer whole spacings keeps them; the other takes the rest of the segments.
    int64_t a;
    // The sides are reset to whole multiples of u that add up to n + 1 spacings. Example: r 100, s
    // 60, u 20, n 4 keep s at 3 spacings (60) and make r 2 spacings (40).
    if (r / u < s / u) {
        a = r / u;
        r = u * a;
        s = u * (n + 1 - a);
    } else {
        a = s / u;
        s = u * a;
        r = u * (n + 1 - a);
    }
    const int64_t right = left + r, bottom = top + s;
    // Segments between the two corner groups. When this is negative, the middle loops run no
    // times.
    const int64_t middle = n - 2 * a;

    // Each `k` consecutive segments of a set take the next column of their row.
    int64_t index = 0;
    int row = selection.Top;
    auto add = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        // Example with k = 2: segments 0 and 1 take column `Left`, and 2 and 3 take `Left + 1`.
        out.push_back(Line(x1, y1, x2, y2, row, int(selection.Left + index / k)));
        ++index;
    };

    // Every segment has equal horizontal and vertical extent. When r < s, the segments run from
    // the top edge to the left edge, then from the right edge to the left edge, then from the
    // bottom edge to the right edge. Otherwise the middle ones run from the bottom edge to the top
    // edge.
    if (r < s) {
        for (int64_t i = 1; i <= r / u; ++i)
            add(left + u * i, top, left, top + u * i);
        for (int64_t e = 1; e <= middle; ++e)
            add(right, top + u * e, left, top + r + u * e);
        for (int64_t e = 0; e <= r / u - 1; ++e)
            add(left + u * e, bottom, right, bottom + u * e - r);
    } else {
        for (int64_t i = 1; i <= s / u; ++i)
            add(left + u * i, top, left, top + u * i);
        for (int64_t e = 1; e <= middle; ++e)
            add(left + u * e, bottom, left + s + u * e, top);
        for (int64_t e = 0; e <= s / u - 1; ++e)
            add(right, top + u * e, left + r + u * e - s, bottom);
    }
    // With one selected row, only the first set is made.
    if (rowsSelected != 2) return TCross::Done;

    // The mirrored set restarts its columns at `Left` on the next row. Its segments go down to the
    // right instead of down to the left.
    index = 0;
    row = selection.Top + 1;
    if (r < s) {
        for (int64_t j = 1; j <= r / u; ++j)
            add(right - u * j, top, right, top + u * j);
        for (int64_t e = 1; e <= middle; ++e)
            add(left, top + u * e, right, top + r + u * e);
        for (int64_t e = 0; e <= r / u - 1; ++e)
            add(right - u * e, bottom, left, bottom + u * e - r);
    } else {
        for (int64_t j = 1; j <= s / u; ++j)
            add(right - u * j, top, right, top + u * j);
        for (int64_t e = 1; e <= middle; ++e)
            add(right - u * e, bottom, right - s - u * e, top);
        for (int64_t e = 0; e <= s / u - 1; ++e)
            add(left, top + u * e, left + s - u * e, bottom);
    }
    return TCross::Done;
}

void Fan(int startDeg, int endDeg, int innerRadius, int size, int count, TFanKind kind, QSize canvas,
         std::vector<TTilePiece>& out) {
    out.clear();
    if (count < 1) return;
    // The centre uses integer halves of the canvas size.
    const TDoublePoint centre = Functs::DoublePoint(canvas.width() / 2, canvas.height() / 2);
    // A single shape stands at the start angle (there is no step between shapes).
    const double step = count > 1 ? double(endDeg - startDeg) / (count - 1) : 0.0;
    out.reserve(size_t(count));
    for (int b = 0; b < count; ++b) {
        const double angle = (startDeg + b * step) * kDeg;
        // Each shape is placed by turning a point left of the centre by the shape's angle about
        // the centre.
        TDoublePoint inner = Functs::DoublePoint(centre.X - innerRadius, centre.Y);
        Functs::RotatePoint(inner, centre, angle);
        if (kind == fkSegment) {
            // The outer end lies `size` further out on the same line, so after the same turn the
            // segment runs outwards from the inner end.
            TDoublePoint outer = Functs::DoublePoint(centre.X - size - double(innerRadius), centre.Y);
            Functs::RotatePoint(outer, centre, angle);
            out.push_back(FixedLine(inner, outer));
        } else {
            const QPoint c = Functs::RoundPoint(inner);
            // A square or circle of side 2·size centred on the rounded inner point.
            out.push_back(Shape(kind == fkCircle, int64_t(c.x()) - size, int64_t(c.y()) - size, 2 * size,
                                2 * size, 0, 0));
        }
    }
}

void Triangle(int startDeg, int gapDeg, int spacing, int count, QSize canvas, std::vector<TTilePiece>& out) {
    out.clear();
    if (count < 1) return;
    const double alpha = gapDeg * kDeg, beta = startDeg * kDeg;
    // Kept as a real number: near 180 degrees the chord length grows without bound, and
    // `FitsDrawing` turns such a layout down.
    const double step = std::nearbyint(spacing / std::cos(alpha / 2));
    const TDoublePoint centre = Functs::DoublePoint(canvas.width() / 2, canvas.height() / 2);
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        TDoublePoint p = centre;
        // Chord i lies (i + 1) steps out, so none starts at the centre. Its second end is the same
        // point turned by the opening angle. Example: a gap of 60 degrees and spacing 10 give a
        // step of 12.
        Functs::MovePolar(p, (i + 1) * step, -beta);
        TDoublePoint q = p;
        Functs::RotatePoint(q, centre, -alpha);
        out.push_back(FixedLine(p, q));
    }
}

bool FitsDrawing(const std::vector<TTilePiece>& pieces) {
    // A value passes when it is finite and within ±32000.
    auto ok = [](double v) { return std::isfinite(v) && std::abs(v) <= MaxCoord; };
    for (const TTilePiece& piece : pieces) {
        switch (piece.Kind) {
        case TTilePiece::tkLine:
            if (!ok(piece.P1.x()) || !ok(piece.P1.y()) || !ok(piece.P2.x()) || !ok(piece.P2.y()))
                return false;
            break;
        case TTilePiece::tkLineFixed:
            if (!ok(piece.F1.X) || !ok(piece.F1.Y) || !ok(piece.F2.X) || !ok(piece.F2.Y)) return false;
            break;
        default:
            // Rectangles, ellipses and panels: both corners are checked, and the far one is summed
            // in double so that it cannot overflow int.
            if (!ok(piece.Rect.x()) || !ok(piece.Rect.y()) ||
                !ok(double(piece.Rect.x()) + piece.Rect.width()) ||
                !ok(double(piece.Rect.y()) + piece.Rect.height()))
                return false;
            break;
        }
    }
    return true;
}

} // namespace TileLayout
