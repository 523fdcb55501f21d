/*
 * Moves colours inside a rectangle of one beat of a beat sequence, one step in one of four
 * directions (0..3). Each effect fetches the beat at an index and clones it. It then moves colours
 * along a path: straight shifts go through ShiftInto, cell paths such as snakes and spirals
 * through PathStep, and whole stripes or rings through ListShift, with an optional colour entering
 * at the start. TVexoCommand owns one object per effect and picks Step, StepFill or Cycle by its
 * flags. It then inserts the result after the source beat or copies it over existing beats.
 */
#include "studio/grid/VexoActionUnit.h"

#include <algorithm>

namespace {

// Cells are packed into 32 bits with 16 bits per coordinate; larger grids are refused by the
// rectangle check rather than packed wrongly.
constexpr int kMaxCoordinate = 32767;

// Coordinates are at most kMaxCoordinate, so the sign bit stays clear and the shift gives the row.
int CellRow(int32_t cell) {
    return cell >> 16;
}
int CellCol(int32_t cell) {
    return cell & 0xFFFF;
}

// Half rounded up: 5 gives 3, 4 gives 2 and 0 gives 0.
int CeilHalf(int n) {
    return (n + 1) / 2;
}

bool ValidDirection(int direction) {
    return direction >= 0 && direction <= 3;
}

} // namespace

// Both corners are inclusive, as QRect's point constructor takes them, so (2, 3, 5, 3) is 4 cells
// wide and 1 high.
QRect RectLTRB(int left, int top, int right, int bottom) {
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Row 3, column 5 packs to 196613; the column must stay below 65536 or it runs into the row.
int32_t PackCell(int row, int col) {
    return int32_t(row) * 65536 + col;
}

QString DirectionGlyph(int effect, int direction) {
    // Rows: the effects; columns: right, left, down, up.
    static const char* const glyphs[8][4] = {
        {"→", "←", "↓", "↑"},       // shift
        {"←→", "→←", "↑↓", "↓↑"},   // halves apart or together
        {"⇄", "⇆", "⇅", "⇵"},       // alternate rows or columns
        {"↗", "↖", "↘", "↙"},       // from the corner the colour enters at
        {"↻", "↺", "↻", "↺"},       // spiral inwards or outwards
        {"S→", "S←", "S↓", "S↑"},   // snake
        {"→·←", "←·→", "↖↗", "↘↙"}, // rings inwards, outwards; to or from the corners
        {"V→", "V←", "V↓", "V↑"},
    };
    // Kinds or directions outside the table give an empty string.
    if (effect < 0 || effect >= 8 || direction < 0 || direction > 3) return {};
    return QString::fromUtf8(glyphs[effect][direction]);
}

// ---------------------------------------------------------------------------------------------
// TVexoAction

TVexoAction::TVexoAction(IBeatSequence* layer) : Layer(layer) {}

TVexoAction::~TVexoAction() = default;

// Returns false without a layer. Otherwise the rectangle must be non-empty, lie inside the layer's
// grid, and keep its right and bottom edges within the packing limit.
bool TVexoAction::CheckRect(const QRect& rect) const {
    if (!Layer) return false;
    return rect.left() >= 0 && rect.top() >= 0 && rect.left() <= rect.right() &&
           rect.top() <= rect.bottom() && rect.right() < Layer->Cols() && rect.bottom() < Layer->Rows() &&
           rect.right() <= kMaxCoordinate && rect.bottom() <= kMaxCoordinate;
}

// Gives null when the rectangle is refused or the layer has no beats, and otherwise whatever the
// layer returns for `index`; callers stop on null.
std::unique_ptr<IBeat> TVexoAction::SourceBeat(int index, const QRect& rect) const {
    if (!CheckRect(rect) || !Layer->HasBeats()) return nullptr;
    return Layer->Beat(index);
}

// Walks rows (directions 0 and 1) or columns (2 and 3), turning at each line. Direction 0 starts
// the top row left to right, 1 right to left, 2 the left column downwards and 3 upwards. A 3-wide,
// 2-high rectangle at the origin in direction 0 gives (0,0) (0,1) (0,2) (1,2) (1,1) (1,0).
TCellList TVexoAction::SnakePath(int direction, const QRect& rect) {
    TCellList path;
    if (rect.isEmpty()) return path;
    path.reserve(size_t(rect.width()) * size_t(rect.height()));
    if (direction == 0 || direction == 1) {
        for (int r = rect.top(); r <= rect.bottom(); ++r) {
            // Even rows go left to right exactly when the direction is 0.
            const bool leftToRight = ((r - rect.top()) % 2 == 0) == (direction == 0);
            for (int k = 0; k < rect.width(); ++k)
                path.push_back(PackCell(r, leftToRight ? rect.left() + k : rect.right() - k));
        }
    } else {
        for (int c = rect.left(); c <= rect.right(); ++c) {
            const bool downwards = ((c - rect.left()) % 2 == 0) == (direction == 2);
            for (int k = 0; k < rect.height(); ++k)
                path.push_back(PackCell(downwards ? rect.top() + k : rect.bottom() - k, c));
        }
    }
    return path;
}

// Walks ring by ring from the outside: down the left column, along the bottom row, up the right
// column and back along the top row, visiting each cell once. A 3 x 3 rectangle at the origin
// gives (0,0) (1,0) (2,0) (2,1) (2,2) (1,2) (0,2) (0,1), then the centre (1,1).
TCellList TVexoAction::SpiralA(const QRect& rect) {
    TCellList path;
    int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    while (l <= r && t <= b) {
        for (int y = t; y <= b; ++y)
            path.push_back(PackCell(y, l));
        for (int x = l + 1; x <= r; ++x)
            path.push_back(PackCell(b, x));
        // These guards skip the return legs of a ring that is one column or one row thick, because
        // the first legs already covered those cells.
        if (r > l)
            for (int y = b - 1; y >= t; --y)
                path.push_back(PackCell(y, r));
        if (b > t)
            for (int x = r - 1; x > l; --x)
                path.push_back(PackCell(t, x));
        ++l, ++t, --r, --b;
    }
    return path;
}

// Walks the same rings as SpiralA the other way round: along the top row, down the right column,
// back along the bottom and up the left column.
TCellList TVexoAction::SpiralB(const QRect& rect) {
    TCellList path;
    int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    while (l <= r && t <= b) {
        for (int x = l; x <= r; ++x)
            path.push_back(PackCell(t, x));
        for (int y = t + 1; y <= b; ++y)
            path.push_back(PackCell(y, r));
        if (b > t)
            for (int x = r - 1; x >= l; --x)
                path.push_back(PackCell(b, x));
        if (r > l)
            for (int y = b - 1; y > t; --y)
                path.push_back(PackCell(y, l));
        ++l, ++t, --r, --b;
    }
    return path;
}

// Going forward, each path cell takes the colour the previous cell had in `beat`; because moves
// read only the source, they never cascade. The last cell's colour drops out, and the first cell
// keeps its colour unless `fill` sets it. Cells A, B, C holding a, b, c become x, a, b going
// forward with fill x; going backward mirrors this toward the start.
std::unique_ptr<IBeat> TVexoAction::PathStep(const IBeat& beat, const TCellList& path, bool forward,
                                             bool fill, uint32_t colour) {
    auto out = beat.Clone();
    const size_t n = path.size();
    if (n == 0) return out;
    if (forward) {
        for (size_t k = 1; k < n; ++k)
            out->SetColor(CellRow(path[k]), CellCol(path[k]),
                          beat.GetColor(CellRow(path[k - 1]), CellCol(path[k - 1])));
        if (fill) out->SetColor(CellRow(path[0]), CellCol(path[0]), colour);
    } else {
        for (size_t k = 0; k + 1 < n; ++k)
            out->SetColor(CellRow(path[k]), CellCol(path[k]),
                          beat.GetColor(CellRow(path[k + 1]), CellCol(path[k + 1])));
        if (fill) out->SetColor(CellRow(path[n - 1]), CellCol(path[n - 1]), colour);
    }
    return out;
}

// Stripe d holds the cells whose row offset plus column offset is d, from the top-left corner (d =
// 0) to the bottom-right (d = h + w). Cells run top-down while d <= h and bottom-up after that.
// Two rows by three columns at the origin give [(0,0)] [(0,1) (1,0)] [(1,1) (0,2)] [(1,2)].
TCellLists TVexoAction::AntiDiagonalStripes(const QRect& rect) const {
    TCellLists lists;
    if (!CheckRect(rect)) return lists;
    const int h = rect.bottom() - rect.top(), w = rect.right() - rect.left();
    lists.resize(size_t(h + w + 1));
    for (int d = 0; d <= h + w; ++d) {
        TCellList& list = lists[size_t(d)];
        // Rows of the stripe: row - top = i, column - left = d - i, with 0 <= i <= h, 0 <= d - i <= w.
        const int iFirst = std::max(0, d - w), iLast = std::min(h, d);
        if (d <= h)
            for (int i = iFirst; i <= iLast; ++i)
                list.push_back(PackCell(rect.top() + i, rect.left() + d - i));
        else
            for (int i = iLast; i >= iFirst; --i)
                list.push_back(PackCell(rect.top() + i, rect.left() + d - i));
    }
    return lists;
}

// Mirrors AntiDiagonalStripes: d counts columns from the right, so stripe 0 is the top-right
// corner and the last stripe the bottom-left.
TCellLists TVexoAction::DiagonalStripes(const QRect& rect) const {
    TCellLists lists;
    if (!CheckRect(rect)) return lists;
    const int h = rect.bottom() - rect.top(), w = rect.right() - rect.left();
    lists.resize(size_t(h + w + 1));
    for (int d = 0; d <= h + w; ++d) {
        TCellList& list = lists[size_t(d)];
        // row - top = i, right - column = d - i.
        const int iFirst = std::max(0, d - w), iLast = std::min(h, d);
        if (d <= h)
            for (int i = iFirst; i <= iLast; ++i)
                list.push_back(PackCell(rect.top() + i, rect.right() - (d - i)));
        else
            for (int i = iLast; i >= iFirst; --i)
                list.push_back(PackCell(rect.top() + i, rect.right() - (d - i)));
    }
    return lists;
}

// Each list gets one colour. Going forward, list k is painted whole with list k - 1's colour, and
// going backward with list k + 1's. The list at the end the colours come from keeps its cells.
// Lists whose first cells hold a, b, c become unchanged, all a and all b going forward.
std::unique_ptr<IBeat> TVexoAction::ListShift(const IBeat& beat, const TCellLists& lists, bool forward) {
    auto out = beat.Clone();
    const size_t n = lists.size();
    if (n == 0) return out;
    std::vector<uint32_t> colours(n, 0);
    // A list's colour is its first cell's colour in `beat`; an empty list passes on the colour
    // before it, so the chain is not broken.
    for (size_t k = 0; k < n; ++k) {
        if (!lists[k].empty())
            colours[k] = beat.GetColor(CellRow(lists[k][0]), CellCol(lists[k][0]));
        else
            colours[k] = k > 0 ? colours[k - 1] : 0;
    }
    for (size_t k = 0; k < n; ++k) {
        if (forward && k == 0) continue;
        if (!forward && k + 1 == n) continue;
        const uint32_t colour = forward ? colours[k - 1] : colours[k + 1];
        for (int32_t cell : lists[k])
            out->SetColor(CellRow(cell), CellCol(cell), colour);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// TCustomVexoAction

void TCustomVexoAction::ShiftInto(const IBeat& beat, IBeat& target, const QRect& rect, int side,
                                  TEntering entering, uint32_t colour) {
    // Reads only `beat` and writes only `target`, so when `target` is a clone the moves do not
    // cascade. Keep leaves the entering line as `target` had it, Fill paints it with `colour`, and
    // Wrap gives it the leaving line's colour. One row a, b, c shifted right gives a, a, b with
    // Keep, x, a, b with Fill x and c, a, b with Wrap; an unknown side changes nothing.
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    if (l > r || t > b) return;
    switch (side) {
    case 0: // right: the left column enters, the right column leaves
        for (int y = t; y <= b; ++y) {
            for (int x = r; x > l; --x)
                target.SetColor(y, x, beat.GetColor(y, x - 1));
            if (entering == TEntering::Fill) target.SetColor(y, l, colour);
            if (entering == TEntering::Wrap) target.SetColor(y, l, beat.GetColor(y, r));
        }
        break;
    case 1: // left
        for (int y = t; y <= b; ++y) {
            for (int x = l; x < r; ++x)
                target.SetColor(y, x, beat.GetColor(y, x + 1));
            if (entering == TEntering::Fill) target.SetColor(y, r, colour);
            if (entering == TEntering::Wrap) target.SetColor(y, r, beat.GetColor(y, l));
        }
        break;
    case 2: // down: the top row enters
        for (int y = b; y > t; --y)
            for (int x = l; x <= r; ++x)
                target.SetColor(y, x, beat.GetColor(y - 1, x));
        for (int x = l; x <= r; ++x) {
            if (entering == TEntering::Fill) target.SetColor(t, x, colour);
            if (entering == TEntering::Wrap) target.SetColor(t, x, beat.GetColor(b, x));
        }
        break;
    case 3: // up
        for (int y = t; y < b; ++y)
            for (int x = l; x <= r; ++x)
                target.SetColor(y, x, beat.GetColor(y + 1, x));
        for (int x = l; x <= r; ++x) {
            if (entering == TEntering::Fill) target.SetColor(b, x, colour);
            if (entering == TEntering::Wrap) target.SetColor(b, x, beat.GetColor(t, x));
        }
        break;
    default:
        break;
    }
}

// Clones the source and shifts into the clone, leaving `beat` as it was.
std::unique_ptr<IBeat> TCustomVexoAction::Shift(const IBeat& beat, const QRect& rect, int side,
                                                TEntering entering, uint32_t colour) {
    auto out = beat.Clone();
    ShiftInto(beat, *out, rect, side, entering, colour);
    return out;
}

// Sides are 0 right, 1 left, 2 down and 3 up; the plain shifts repeat the entering line's old
// colour.
std::unique_ptr<IBeat> TCustomVexoAction::ShiftRight(const IBeat& beat, const QRect& rect) const {
    return Shift(beat, rect, 0, TEntering::Keep, 0);
}
std::unique_ptr<IBeat> TCustomVexoAction::ShiftLeft(const IBeat& beat, const QRect& rect) const {
    return Shift(beat, rect, 1, TEntering::Keep, 0);
}
std::unique_ptr<IBeat> TCustomVexoAction::ShiftDown(const IBeat& beat, const QRect& rect) const {
    return Shift(beat, rect, 2, TEntering::Keep, 0);
}
std::unique_ptr<IBeat> TCustomVexoAction::ShiftUp(const IBeat& beat, const QRect& rect) const {
    return Shift(beat, rect, 3, TEntering::Keep, 0);
}
// The Fill forms paint the entering line with `colour`.
std::unique_ptr<IBeat> TCustomVexoAction::ShiftRightFill(const IBeat& beat, const QRect& rect,
                                                         uint32_t colour) const {
    return Shift(beat, rect, 0, TEntering::Fill, colour);
}
std::unique_ptr<IBeat> TCustomVexoAction::ShiftLeftFill(const IBeat& beat, const QRect& rect,
                                                        uint32_t colour) const {
    return Shift(beat, rect, 1, TEntering::Fill, colour);
}
std::unique_ptr<IBeat> TCustomVexoAction::ShiftDownFill(const IBeat& beat, const QRect& rect,
                                                        uint32_t colour) const {
    return Shift(beat, rect, 2, TEntering::Fill, colour);
}
std::unique_ptr<IBeat> TCustomVexoAction::ShiftUpFill(const IBeat& beat, const QRect& rect,
                                                      uint32_t colour) const {
    return Shift(beat, rect, 3, TEntering::Fill, colour);
}
// The Cycle forms rotate the rectangle: the leaving line re-enters on the other side.
std::unique_ptr<IBeat> TCustomVexoAction::ShiftRightCycle(const IBeat& beat, const QRect& rect) const {
    return Shift(beat, rect, 0, TEntering::Wrap, 0);
}
std::unique_ptr<IBeat> TCustomVexoAction::ShiftLeftCycle(const IBeat& beat, const QRect& rect) const {
    return Shift(beat, rect, 1, TEntering::Wrap, 0);
}
std::unique_ptr<IBeat> TCustomVexoAction::ShiftDownCycle(const IBeat& beat, const QRect& rect) const {
    return Shift(beat, rect, 2, TEntering::Wrap, 0);
}
std::unique_ptr<IBeat> TCustomVexoAction::ShiftUpCycle(const IBeat& beat, const QRect& rect) const {
    return Shift(beat, rect, 3, TEntering::Wrap, 0);
}

// ---------------------------------------------------------------------------------------------
// TCustomFangGuangAction

TCustomFangGuangAction::TCustomFangGuangAction(IBeatSequence* layer)
    : TVexoAction(layer), XieXiang(std::make_unique<TCustomXieXiangAction>(layer)) {}

TCustomFangGuangAction::~TCustomFangGuangAction() = default;

// Builds concentric rings, ring 0 on the border, ceil(min(height, width) / 2) of them, each
// running clockwise from its top-left cell. A 5-wide, 3-high rectangle gives a 12-cell outer ring
// and a 3-cell inner ring, the middle row, whose return legs are skipped.
TCellLists TCustomFangGuangAction::RingLists(const QRect& rect) const {
    TCellLists rings;
    if (!CheckRect(rect)) return rings;
    const int m = std::min(rect.height(), rect.width());
    for (int i = 0; i < CeilHalf(m); ++i) {
        const int l = rect.left() + i, t = rect.top() + i, r = rect.right() - i, b = rect.bottom() - i;
        TCellList ring;
        for (int x = l; x <= r; ++x)
            ring.push_back(PackCell(t, x));
        for (int y = t + 1; y <= b; ++y)
            ring.push_back(PackCell(y, r));
        if (b > t)
            for (int x = r - 1; x >= l; --x)
                ring.push_back(PackCell(b, x));
        if (r > l)
            for (int y = b - 1; y > t; --y)
                ring.push_back(PackCell(y, l));
        rings.push_back(std::move(ring));
    }
    return rings;
}

// Halves are rounded up, so the middle line of an odd size belongs to the quarter: 5 x 4 gives 3 x
// 2.
QRect TCustomFangGuangAction::TopLeftQuarter(const QRect& rect) {
    return QRect(rect.left(), rect.top(), CeilHalf(rect.width()), CeilHalf(rect.height()));
}

// Copies each quarter cell into its three mirror images across the rectangle's centre lines. Each
// write lands outside the quarter or on the cell being read, so later reads still see the
// quarter's own colours.
void TCustomFangGuangAction::QuarterMirror(IBeat& beat, const QRect& rect) {
    const QRect q = TopLeftQuarter(rect);
    for (int y = q.top(); y <= q.bottom(); ++y)
        for (int x = q.left(); x <= q.right(); ++x) {
            const uint32_t colour = beat.GetColor(y, x);
            const int my = rect.bottom() - (y - rect.top()), mx = rect.right() - (x - rect.left());
            beat.SetColor(y, mx, colour);
            beat.SetColor(my, mx, colour);
            beat.SetColor(my, x, colour);
        }
}

// ---------------------------------------------------------------------------------------------
// Effect 0: TVexoMove

std::unique_ptr<IBeat> TVexoMove::Run(int direction, int index, const QRect& rect, TEntering entering,
                                      uint32_t colour) {
    // Each effect's Run checks the direction, fetches the source beat and returns null on any
    // refusal.
    if (!ValidDirection(direction)) return nullptr;
    auto beat = SourceBeat(index, rect);
    if (!beat) return nullptr;
    // The direction is passed straight through as the side.
    return Shift(*beat, rect, direction, entering, colour);
}

std::unique_ptr<IBeat> TVexoMove::Step(int direction, int index, const QRect& rect) {
    return Run(direction, index, rect, TEntering::Keep, 0);
}
std::unique_ptr<IBeat> TVexoMove::StepFill(int direction, int index, uint32_t colour, const QRect& rect) {
    return Run(direction, index, rect, TEntering::Fill, colour);
}
std::unique_ptr<IBeat> TVexoMove::Cycle(int direction, int index, const QRect& rect) {
    return Run(direction, index, rect, TEntering::Wrap, 0);
}

// ---------------------------------------------------------------------------------------------
// Effect 1: TVexoCenterTwo

std::unique_ptr<IBeat> TVexoCenterTwo::Run(int direction, int index, const QRect& rect, TEntering entering,
                                           uint32_t colour) {
    if (!ValidDirection(direction)) return nullptr;
    auto beat = SourceBeat(index, rect);
    if (!beat) return nullptr;
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    // kh and kv are half the distances between the edges, rounded up. Columns 0..5 give kh = 3, so
    // the left part is columns 0..2 and the right part 3..5; columns 0..4 give kh = 2, and both
    // parts share column 2.
    const int kh = CeilHalf(r - l), kv = CeilHalf(b - t);
    const bool step = entering == TEntering::Keep;
    std::unique_ptr<IBeat> a, bb;
    switch (direction) {
    case 0:
        // Apart: the left part shifts left and the right part shifts right, so entering colours
        // come in at the middle; bb's right part then overwrites a's.
        a = Shift(*beat, RectLTRB(l, t, r - kh, b), 1, entering, colour);
        bb = Shift(*beat, RectLTRB(l + kh, t, r, b), 0, entering, colour);
        TVexoCommand::CopyRectTo(*bb, *a, RectLTRB(l + kh, t, r, b));
        return a;
    case 1:
        // Together: the right part shifts left and the left part right, so colours enter at the
        // outer edges; a's right part is copied over bb.
        a = Shift(*beat, RectLTRB(l + kh, t, r, b), 1, entering, colour);
        bb = Shift(*beat, RectLTRB(l, t, l + kh, b), 0, entering, colour);
        TVexoCommand::CopyRectTo(*a, *bb, RectLTRB(l + kh, t, r, b));
        return bb;
    case 2:
        // When stepping, the upper part ends at t + kv, and otherwise at b - kv. These differ for
        // an even height: rows 0..5 give rows 0..3 when stepping and 0..2 otherwise.
        a = Shift(*beat, RectLTRB(l, t, r, step ? t + kv : b - kv), 3, entering, colour);
        bb = Shift(*beat, RectLTRB(l, t + kv, r, b), 2, entering, colour);
        if (step) {
            TVexoCommand::CopyRectTo(*bb, *a, RectLTRB(l, t + kv, r, b));
            return a;
        }
        // Fill and wrap keep bb and take the upper rows from a.
        TVexoCommand::CopyRectTo(*a, *bb, RectLTRB(l, t, r, b - kv));
        return bb;
    default:
        a = Shift(*beat, RectLTRB(l, t, r, step ? t + kv : b - kv), 2, entering, colour);
        // The stepping part B starts one row above the middle; on a rectangle one row high that
        // row lies outside the rectangle, so B is kept inside it (its rows above the middle are
        // not used by the result anyway).
        bb = Shift(*beat, RectLTRB(l, step ? std::max(t, t + kv - 1) : t + kv, r, b), 3, entering, colour);
        // The rows from the middle down come from bb, and the rows above from a.
        TVexoCommand::CopyRectTo(*bb, *a, RectLTRB(l, t + kv, r, b));
        return a;
    }
}

std::unique_ptr<IBeat> TVexoCenterTwo::Step(int direction, int index, const QRect& rect) {
    return Run(direction, index, rect, TEntering::Keep, 0);
}
std::unique_ptr<IBeat> TVexoCenterTwo::StepFill(int direction, int index, uint32_t colour,
                                                const QRect& rect) {
    return Run(direction, index, rect, TEntering::Fill, colour);
}
std::unique_ptr<IBeat> TVexoCenterTwo::Cycle(int direction, int index, const QRect& rect) {
    return Run(direction, index, rect, TEntering::Wrap, 0);
}

// ---------------------------------------------------------------------------------------------
// Effect 2: TVexoJiaoCuo

std::unique_ptr<IBeat> TVexoJiaoCuo::Run(int direction, int index, const QRect& rect, TEntering entering,
                                         uint32_t colour) {
    if (!ValidDirection(direction)) return nullptr;
    auto beat = SourceBeat(index, rect);
    if (!beat) return nullptr;
    // All lines read the unchanged source and write into one clone.
    auto out = beat->Clone();
    // Sides: 0 right, 1 left, 2 down, 3 up; even lines take the first, odd lines the second.
    static const int sides[4][2] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}};
    // Lines alternate: direction 0 moves rows 0, 2, 4 of the rectangle right and rows 1, 3 left.
    if (direction <= 1) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            ShiftInto(*beat, *out, RectLTRB(rect.left(), y, rect.right(), y),
                      sides[direction][(y - rect.top()) % 2], entering, colour);
    } else {
        for (int x = rect.left(); x <= rect.right(); ++x)
            ShiftInto(*beat, *out, RectLTRB(x, rect.top(), x, rect.bottom()),
                      sides[direction][(x - rect.left()) % 2], entering, colour);
    }
    return out;
}

std::unique_ptr<IBeat> TVexoJiaoCuo::Step(int direction, int index, const QRect& rect) {
    return Run(direction, index, rect, TEntering::Keep, 0);
}
std::unique_ptr<IBeat> TVexoJiaoCuo::StepFill(int direction, int index, uint32_t colour, const QRect& rect) {
    return Run(direction, index, rect, TEntering::Fill, colour);
}
// There is no cycle form; a null result makes TVexoCommand::Execute do nothing.
std::unique_ptr<IBeat> TVexoJiaoCuo::Cycle(int, int, const QRect&) {
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Effect 3: TVexoXieXiang

std::unique_ptr<IBeat> TVexoXieXiang::Run(int direction, int index, const QRect& rect, bool fill,
                                          uint32_t colour) {
    if (!ValidDirection(direction)) return nullptr;
    auto beat = SourceBeat(index, rect);
    if (!beat) return nullptr;
    // Each direction maps to a stripe family and order. Direction 0 moves colours from the
    // bottom-left toward the top-right, 1 from the bottom-right, 2 from the top-left and 3 from
    // the top-right.
    const bool antiDiagonal = direction == 1 || direction == 2;
    const bool forward = direction >= 2;
    auto out = ListShift(*beat, antiDiagonal ? AntiDiagonalStripes(rect) : DiagonalStripes(rect), forward);
    if (fill) {
        // The corner the colour flows from: bottom-left, bottom-right, top-left, top-right.
        static const bool atBottom[4] = {true, true, false, false};
        static const bool atLeft[4] = {true, false, true, false};
        // The corner cell is the whole of its one-cell stripe, so painting it is the colour
        // entering.
        out->SetColor(atBottom[direction] ? rect.bottom() : rect.top(),
                      atLeft[direction] ? rect.left() : rect.right(), colour);
    }
    return out;
}

std::unique_ptr<IBeat> TVexoXieXiang::Step(int direction, int index, const QRect& rect) {
    return Run(direction, index, rect, false, 0);
}
std::unique_ptr<IBeat> TVexoXieXiang::StepFill(int direction, int index, uint32_t colour, const QRect& rect) {
    return Run(direction, index, rect, true, colour);
}
std::unique_ptr<IBeat> TVexoXieXiang::Cycle(int, int, const QRect&) {
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Effect 4: TVexoLuoXuan

std::unique_ptr<IBeat> TVexoLuoXuan::Run(int direction, int index, const QRect& rect, bool fill,
                                         uint32_t colour) {
    if (!ValidDirection(direction)) return nullptr;
    auto beat = SourceBeat(index, rect);
    if (!beat) return nullptr;
    // Directions 0 and 1 use SpiralB and 2 and 3 use SpiralA. Even directions move colours from
    // the outer start toward the centre, and odd ones outward. A one-cell rectangle has no step
    // and gives null.
    const TCellList path = direction <= 1 ? SpiralB(rect) : SpiralA(rect);
    if (path.size() < 2) return nullptr;
    return PathStep(*beat, path, direction % 2 == 0, fill, colour);
}

std::unique_ptr<IBeat> TVexoLuoXuan::Step(int direction, int index, const QRect& rect) {
    return Run(direction, index, rect, false, 0);
}
std::unique_ptr<IBeat> TVexoLuoXuan::StepFill(int direction, int index, uint32_t colour, const QRect& rect) {
    return Run(direction, index, rect, true, colour);
}
std::unique_ptr<IBeat> TVexoLuoXuan::Cycle(int, int, const QRect&) {
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Effect 5: TVexoSType

std::unique_ptr<IBeat> TVexoSType::Run(int direction, int index, const QRect& rect, bool fill,
                                       uint32_t colour) {
    if (!ValidDirection(direction)) return nullptr;
    auto beat = SourceBeat(index, rect);
    if (!beat) return nullptr;
    // Colours always run forward along the snake and enter at its first cell: top-left for 0 and
    // 2, top-right for 1, bottom-left for 3.
    return PathStep(*beat, SnakePath(direction, rect), true, fill, colour);
}

std::unique_ptr<IBeat> TVexoSType::Step(int direction, int index, const QRect& rect) {
    return Run(direction, index, rect, false, 0);
}
std::unique_ptr<IBeat> TVexoSType::StepFill(int direction, int index, uint32_t colour, const QRect& rect) {
    return Run(direction, index, rect, true, colour);
}
std::unique_ptr<IBeat> TVexoSType::Cycle(int, int, const QRect&) {
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Effect 6: TVexoFangGuang

std::unique_ptr<IBeat> TVexoFangGuang::Run(int direction, int index, const QRect& rect, bool fill,
                                           uint32_t colour) {
    if (!ValidDirection(direction)) return nullptr;
    auto beat = SourceBeat(index, rect);
    if (!beat) return nullptr;
    // Directions 0 and 1 move colours from ring to ring. Direction 0 moves them inward, and a fill
    // paints the whole outer ring; direction 1 moves them outward, and a fill paints the innermost
    // ring.
    if (direction <= 1) {
        const TCellLists rings = RingLists(rect);
        auto out = ListShift(*beat, rings, direction == 0);
        if (fill && !rings.empty())
            for (int32_t cell : direction == 0 ? rings.front() : rings.back())
                out->SetColor(CellRow(cell), CellCol(cell), colour);
        return out;
    }
    const QRect quarter = TopLeftQuarter(rect);
    // Directions 2 and 3 work on the top-left quarter's stripes. Stripe 0 is the rectangle's
    // corner and the last stripe the quarter's inner corner. Direction 3 moves colours inward from
    // the corner and 2 moves them outward; the mirror then repeats the quarter in all four.
    auto out = XieXiang->ListShift(*beat, XieXiang->AntiDiagonalStripes(quarter), direction == 3);
    QuarterMirror(*out, rect);
    if (fill) {
        const int H = quarter.height(), W = quarter.width();
        const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
        // Direction 2 fills the four inner-corner cells: a 6 x 6 rectangle at the origin gives the
        // centre cells (2,2), (2,3), (3,3) and (3,2), and for 5 x 5 all four are the centre (2,2).
        if (direction == 2) {
            out->SetColor(t + H - 1, l + W - 1, colour);
            out->SetColor(t + H - 1, r - W + 1, colour);
            out->SetColor(b - H + 1, r - W + 1, colour);
            out->SetColor(b - H + 1, l + W - 1, colour);
        } else {
            // Direction 3 fills the rectangle's four corners.
            out->SetColor(t, l, colour);
            out->SetColor(t, r, colour);
            out->SetColor(b, r, colour);
            out->SetColor(b, l, colour);
        }
    }
    return out;
}

std::unique_ptr<IBeat> TVexoFangGuang::Step(int direction, int index, const QRect& rect) {
    return Run(direction, index, rect, false, 0);
}
std::unique_ptr<IBeat> TVexoFangGuang::StepFill(int direction, int index, uint32_t colour,
                                                const QRect& rect) {
    return Run(direction, index, rect, true, colour);
}
std::unique_ptr<IBeat> TVexoFangGuang::Cycle(int, int, const QRect&) {
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Effect 7: TVexoVType

std::unique_ptr<IBeat> TVexoVType::Run(int direction, int index, const QRect& rect, bool fill,
                                       uint32_t colour) {
    if (!ValidDirection(direction)) return nullptr;
    auto beat = SourceBeat(index, rect);
    if (!beat) return nullptr;
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    const int H = CeilHalf(rect.height()), W = CeilHalf(rect.width());
    QRect half;
    bool antiDiagonal = true, forward = false;
    // The direction picks the half and its stripes. Directions 0 and 1 use the top half, with
    // colours running from its bottom-left (0) or bottom-right (1) corner. Direction 2 uses the
    // right half from its top-left, and 3 the left half from its bottom-right.
    switch (direction) {
    case 0:
        half = RectLTRB(l, t, r, t + H - 1);
        antiDiagonal = false;
        break;
    case 1:
        half = RectLTRB(l, t, r, t + H - 1);
        break;
    case 2:
        half = RectLTRB(r - W + 1, t, r, b);
        forward = true;
        break;
    default:
        half = RectLTRB(l, t, l + W - 1, b);
        break;
    }
    auto out = XieXiang->ListShift(
        *beat, antiDiagonal ? XieXiang->AntiDiagonalStripes(half) : XieXiang->DiagonalStripes(half), forward);
    // Mirror the half about the rectangle's centre line into the other half.
    const bool rowsMirrored = direction <= 1;
    // Rows are mirrored to t + b - y and columns to l + r - x. With rows 0..4, H = 3, and rows 0,
    // 1, 2 go to 4, 3, 2, the middle row onto itself.
    for (int y = half.top(); y <= half.bottom(); ++y)
        for (int x = half.left(); x <= half.right(); ++x) {
            const uint32_t c = out->GetColor(y, x);
            if (rowsMirrored)
                out->SetColor(t + b - y, x, c);
            else
                out->SetColor(y, l + r - x, c);
        }
    if (fill) {
        // The fill goes into the half's source corner and its mirror image.
        switch (direction) {
        case 0:
            out->SetColor(t + H - 1, l, colour);
            out->SetColor(b - H + 1, l, colour);
            break;
        case 1:
            out->SetColor(t + H - 1, r, colour);
            out->SetColor(b - H + 1, r, colour);
            break;
        case 2:
            out->SetColor(t, r - W + 1, colour);
            out->SetColor(t, l + W - 1, colour);
            break;
        default:
            out->SetColor(b, r - W + 1, colour);
            out->SetColor(b, l + W - 1, colour);
            break;
        }
    }
    return out;
}

std::unique_ptr<IBeat> TVexoVType::Step(int direction, int index, const QRect& rect) {
    return Run(direction, index, rect, false, 0);
}
std::unique_ptr<IBeat> TVexoVType::StepFill(int direction, int index, uint32_t colour, const QRect& rect) {
    return Run(direction, index, rect, true, colour);
}
std::unique_ptr<IBeat> TVexoVType::Cycle(int, int, const QRect&) {
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TMoveColorAction

void TMoveColorAction::Push(int index, const QRect& rect, int side, uint32_t colour) {
    // Inserts the filled shift after the source beat; a refused rectangle or an empty layer
    // inserts nothing.
    auto beat = SourceBeat(index, rect);
    if (!beat) return;
    Layer->InsertAfter(index, Shift(*beat, rect, side, TEntering::Fill, colour));
}

void TMoveColorAction::PushFromBottom(int index, const QRect& rect, uint32_t colour) {
    // Each method is named by the entering edge: from the bottom shifts up, from the left shifts
    // right, and so on.
    Push(index, rect, 3, colour);
}
void TMoveColorAction::PushFromLeft(int index, const QRect& rect, uint32_t colour) {
    Push(index, rect, 0, colour);
}
void TMoveColorAction::PushFromRight(int index, const QRect& rect, uint32_t colour) {
    Push(index, rect, 1, colour);
}
void TMoveColorAction::PushFromTop(int index, const QRect& rect, uint32_t colour) {
    Push(index, rect, 2, colour);
}

// ---------------------------------------------------------------------------------------------
// TVexoCommand

TVexoCommand::TVexoCommand(IBeatSequence* layer) : Layer(layer) {
    // Without a layer no effects are made, so EffectByKind yields null and Execute returns at
    // once.
    if (!layer) return;
    CenterTwo = std::make_unique<TVexoCenterTwo>(layer);
    FangGuang = std::make_unique<TVexoFangGuang>(layer);
    JiaoCuo = std::make_unique<TVexoJiaoCuo>(layer);
    LuoXuan = std::make_unique<TVexoLuoXuan>(layer);
    Move = std::make_unique<TVexoMove>(layer);
    SType = std::make_unique<TVexoSType>(layer);
    VType = std::make_unique<TVexoVType>(layer);
    XieXiang = std::make_unique<TVexoXieXiang>(layer);
}

TVexoCommand::~TVexoCommand() = default;

// Kinds follow the rows of DirectionGlyph's table: 0 Move, 1 CenterTwo, 2 JiaoCuo, 3 XieXiang, 4
// LuoXuan, 5 SType, 6 FangGuang, 7 VType.
IVexoCommand* TVexoCommand::EffectByKind(int kind) const {
    IVexoCommand* const byKind[] = {Move.get(),    CenterTwo.get(), JiaoCuo.get(),   XieXiang.get(),
                                    LuoXuan.get(), SType.get(),     FangGuang.get(), VType.get()};
    return kind >= 0 && kind < 8 ? byKind[kind] : nullptr;
}

void TVexoCommand::DoKind(int kind, int direction, int index, int count, const QRect& rect) {
    if (IVexoCommand* effect = EffectByKind(kind)) Execute(direction, index, effect, count, rect);
}

void TVexoCommand::DoMove(int direction, int index, int count, const QRect& rect) {
    Execute(direction, index, Move.get(), count, rect);
}
void TVexoCommand::DoCenterTwo(int direction, int index, int count, const QRect& rect) {
    Execute(direction, index, CenterTwo.get(), count, rect);
}
void TVexoCommand::DoJiaoCuo(int direction, int index, int count, const QRect& rect) {
    Execute(direction, index, JiaoCuo.get(), count, rect);
}
void TVexoCommand::DoXieXiang(int direction, int index, int count, const QRect& rect) {
    Execute(direction, index, XieXiang.get(), count, rect);
}
void TVexoCommand::DoLuoXuan(int direction, int index, int count, const QRect& rect) {
    Execute(direction, index, LuoXuan.get(), count, rect);
}
void TVexoCommand::DoSType(int direction, int index, int count, const QRect& rect) {
    Execute(direction, index, SType.get(), count, rect);
}
void TVexoCommand::DoFangGuang(int direction, int index, int count, const QRect& rect) {
    Execute(direction, index, FangGuang.get(), count, rect);
}
void TVexoCommand::DoVType(int direction, int index, int count, const QRect& rect) {
    Execute(direction, index, VType.get(), count, rect);
}

void TVexoCommand::Execute(int direction, int index, IVexoCommand* effect, int count, const QRect& rect) {
    if (!Layer || !effect || !Layer->HasBeats()) return;
    std::unique_ptr<IBeat> beat;
    // UseCycle wins over UseFill, which wins over a plain step; the result is computed once from
    // the beat at `index`.
    if (UseCycle)
        beat = effect->Cycle(direction, index, rect);
    else if (UseFill)
        beat = effect->StepFill(direction, index, FillColor, rect);
    else
        beat = effect->Step(direction, index, rect);
    if (!beat) return;
    if (Apply) {
        if (Insert) {
            // Count clones go in after `index`; a count of 0 or less inserts none.
            for (int k = 0; k < count; ++k)
                Layer->InsertAfter(index, beat->Clone());
        } else if (auto target = Layer->Beat(index)) {
            // Without Insert, the whole result, not only the rectangle, replaces the beat at
            // `index`.
            CopyRectTo(*beat, *target, RectLTRB(0, 0, beat->Cols() - 1, beat->Rows() - 1));
        }
        return;
    }
    // Overwrite mode: only the rectangle is copied, and only when the beats it goes to exist.
    if (count < 0 || int64_t(index) + count >= Layer->BeatCount()) return;
    // Reaching here means index + count lies inside the sequence. Index 2 and count 3 copy into
    // beats 3, 4 and 5 when there are 6 beats, and into nothing when there are 5.
    if (Insert) {
        for (int k = 1; k <= count; ++k)
            if (auto target = Layer->Beat(index + k)) CopyRectTo(*beat, *target, rect);
    } else if (auto target = Layer->Beat(index)) {
        CopyRectTo(*beat, *target, rect);
    }
}

// The rectangle must lie inside both beats; cells are copied one by one.
void TVexoCommand::CopyRectTo(const IBeat& source, IBeat& target, const QRect& rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            target.SetColor(y, x, source.GetColor(y, x));
}
