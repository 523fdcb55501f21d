/*
 * Keeps the wiring list, its next line number, the undo steps and the display frame consistent
 * across dialog steps, wiring blocks, moves and wiring files. `DefineStep` pushes a `TWiringStep`
 * before appending records, and `UndoStep` cuts the list back to that step's count. `EndBlock`
 * copies a block into `Clipboard` relative to its first record, and `PasteBlock` re-anchors those
 * copies at `NextLine`. Every operation that can grow the list or push numbers past 32 bits checks
 * all of its records first and changes nothing when refused.
 */
#include "forge/WiringUnit.h"

#include <algorithm>
#include <climits>

#include "studio/grid/FrameDataUnit.h"
#include "studio/grid/LineWiring.h"

namespace forge {

namespace {

// True when `v` is representable as `int32_t`; used to test sums before they are stored.
bool FitsInt32(int64_t v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}

// Clamps to the `int32_t` range; for example `INT32_MAX + 1` becomes `INT32_MAX`.
int32_t Saturate(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

/// The highest line any record of `list` drives. Whichever colour order a record has (blue's lines
/// come first under "蓝绿红"), lines numbered after it must follow every one of them.
int32_t HighestLine(const TLineList& list) {
    // Starts at 0, so an empty list, or one whose lines are all zero or negative, yields 0.
    int32_t highest = 0;
    for (const TLineData& d : list)
        highest = std::max(highest, d.LastWiredLine());
    return highest;
}

} // namespace

TWiring::TWiring() = default;
TWiring::~TWiring() = default;

int TWiring::Count() const {
    // `MaxRecords` keeps the list small enough for this cast to stay in range.
    return int(Lines.size());
}

// ---------------------------------------------------------------- cell orders and ranges

std::vector<QPoint> TWiring::CellOrder(const QRect& rect, int order) {
    std::vector<QPoint> cells;
    // Orders 0-11 only; any other order, like an empty rectangle, gives no cells.
    if (rect.isEmpty() || order < 0 || order > 11) return cells;
    if (order <= 9) {
        // The ten orders VexoStudio's wiring window offers too.
        const TGridRect area{rect.left(), rect.top(), rect.right(), rect.bottom()};
        // The grid helper returns (row, column) pairs; they are swapped into (x = column, y = row)
        // points.
        const auto pairs = LineWiring::CellOrder(area, order);
        cells.reserve(pairs.size());
        for (const auto& [row, col] : pairs)
            cells.emplace_back(col, row);
        return cells;
    }
    // 10 and 11: columns right to left; in each column rows top to bottom (10) or bottom to top.
    cells.reserve(size_t(int64_t(rect.width()) * rect.height()));
    // Order 10 on a 2 x 2 rectangle at (0, 0) gives (1,0), (1,1), (0,0), (0,1); order 11 gives
    // (1,1), (1,0), (0,1), (0,0).
    const bool down = order == 10;
    for (int col = rect.right(); col >= rect.left(); --col)
        for (int row = down ? rect.top() : rect.bottom(); down ? row <= rect.bottom() : row >= rect.top();
             down ? ++row : --row)
            cells.emplace_back(col, row);
    return cells;
}

int TWiring::LinesPerCell(const TLineSetup& setup) {
    int n = 0;
    // Counts of unticked colours are ignored; red 3 and blue 2 ticked with green unticked gives 5.
    for (int i = 0; i < 3; ++i)
        if (setup.Ticked[i]) n += setup.Counts[i];
    return n;
}

int64_t TWiring::RangeEnd(const QRect& rect, const TLineSetup& setup, int64_t from) {
    const int64_t cells = rect.isEmpty() ? 0 : int64_t(rect.width()) * rect.height();
    // A `Doubling` below 1 counts as 1. Example: a 4 x 2 rectangle, 3 lines per cell, doubling 0,
    // from 1 gives 8 x 3 x 1 + 1 - 1 = 24; an empty rectangle gives from - 1.
    return cells * LinesPerCell(setup) * std::max(1, setup.Doubling) + from - 1;
}

TColor TWiring::IndicatorColor(const TLineSetup& setup) {
    return LineWiring::IndicatorColor(setup.Ticked);
}

// ---------------------------------------------------------------- wiring mode

void TWiring::Enter(int rows, int cols) {
    Continue = false;
    Lines.clear();
    NextLine = 1;
    // The new frame replaces any earlier one, so nothing from a previous wiring stays shown.
    Display = std::make_unique<TFrameData>(rows, cols);
    Steps.clear();
    Clipboard.clear();
    BlockStart = BlockEnd = 0;
    BlockStartLine = BlockEndLine = 0;
    OfShownProgram = true;
}

void TWiring::Confirm() {
    // Records stay; only the undo history goes, so these steps can no longer be taken back.
    Steps.clear();
}

void TWiring::Discard() {
    Steps.clear();
    // `NextLine` and the display frame are left as they are.
    Lines.clear();
}

TStepResult TWiring::DefineStep(const QRect& rect, const TLineSetup& setup, int32_t from, int baseColors) {
    // An unknown order counts as no cells, so the step is still pushed and `NextLine` still set to
    // `from`, but no record is added.
    const int64_t cellCount =
        rect.isEmpty() || setup.Order < 0 || setup.Order > 11 ? 0 : int64_t(rect.width()) * rect.height();
    const int doubling = std::max(1, setup.Doubling);
    const int64_t records = cellCount * doubling;
    // Checked before anything changes: the list stays bounded and every line number, including
    // the next one after the step, stays a 32-bit integer.
    if (int64_t(Count()) + records > MaxRecords) return TStepResult::TooLarge;
    if (!FitsInt32(int64_t(from) + records * LinesPerCell(setup)) || from < 0) return TStepResult::TooLarge;

    const std::vector<QPoint> cells = CellOrder(rect, setup.Order);
    // The count and line number from before the step are saved, so `UndoStep` can restore them.
    Steps.push_back(TWiringStep{Count(), NextLine, rect});
    NextLine = from;
    LineWiring::TLineSetup lines;
    lines.ColorOrder = std::clamp(setup.ColorOrder, 1, 6);
    for (int i = 0; i < 3; ++i) {
        lines.Ticked[i] = setup.Ticked[i];
        lines.Counts[i] = setup.Counts[i];
    }
    for (const QPoint& cell : cells)
        for (int k = 0; k < doubling; ++k) {
            TLineData d;
            d.Row = cell.y();
            d.Col = cell.x();
            // All three counts are copied whether or not their colour is ticked; the ticks travel
            // only in `lines`.
            d.RedCount = setup.Counts[0];
            d.GreenCount = setup.Counts[1];
            d.BlueCount = setup.Counts[2];
            d.ColorOrder = lines.ColorOrder;
            d.ColorCount = baseColors;
            LineWiring::AssignLines(d, lines, NextLine);
            Lines.push_back(d);
        }
    FillRect(rect, IndicatorColor(setup));
    return TStepResult::Done;
}

bool TWiring::UndoStep() {
    // Steps left over after the list was emptied, for example by `Discard`, are not undone.
    if (Steps.empty() || Lines.empty()) return false;
    const TWiringStep step = Steps.back();
    Steps.pop_back();
    NextLine = step.NextLine;
    // Everything after the step's start goes, line-block pastes made since included.
    if (step.Count >= 0 && step.Count < Count()) Lines.resize(size_t(step.Count));
    // Only the step's rectangle is blackened; cells painted by later pastes outside it keep their
    // colours.
    FillRect(step.Rect, 0);
    return true;
}

// ---------------------------------------------------------------- display frame

void TWiring::FillRect(const QRect& rect, TColor colour) {
    if (!Display) return;
    // Clipping to the frame makes cells outside it, and any rectangle wholly outside, paint
    // nothing.
    const QRect r = rect.intersected(QRect(0, 0, Display->Cols(), Display->Rows()));
    for (int row = r.top(); row <= r.bottom(); ++row)
        for (int col = r.left(); col <= r.right(); ++col)
            Display->SetCell(row, col, colour);
}

void TWiring::ShowRecord(const TLineData& d) {
    if (!Display || !Display->Contains(d.Row, d.Col)) return;
    TColor c = Display->GetCell(d.Row, d.Col);
    // Flag bits 1, 2 and 4 add red, green and blue to the cell's current colour, so earlier
    // colours are kept.
    if (d.Flags & 1) c |= RGB(255, 0, 0);
    if (d.Flags & 2) c |= RGB(0, 255, 0);
    if (d.Flags & 4) c |= RGB(0, 0, 255);
    Display->SetCell(d.Row, d.Col, c);
}

void TWiring::ShowWiredCells() {
    for (const TLineData& d : Lines)
        ShowRecord(d);
}

void TWiring::Move(int rows, int cols) {
    if (Display) {
        // The content is copied first, because the shifted cells are written into the same frame.
        const TFrameData old(*Display);
        Display->Clear();
        for (int r = 0; r < old.Rows(); ++r)
            for (int c = 0; c < old.Cols(); ++c)
                if (Display->Contains(r + rows, c + cols))
                    Display->SetCell(r + rows, c + cols, old.GetCell(r, c));
    }
    // Records with no primary flag set keep their cell.
    for (TLineData& d : Lines)
        if (d.Flags & 7) {
            // A record read from a file may sit anywhere; its cell stops at the integer range.
            d.Row = Saturate(int64_t(d.Row) + rows);
            d.Col = Saturate(int64_t(d.Col) + cols);
        }
}

// ---------------------------------------------------------------- information

QStringList TWiring::CellInfo(int row, int col) const {
    QStringList lines;
    // Every record at the cell is scanned, so a doubled cell yields one line per record.
    for (const TLineData& d : Lines)
        if (d.Row == row && d.Col == col)
            lines << QStringLiteral("红路:%1-%2,绿路:%3-%4,蓝路:%5-%6")
                         .arg(d.RedFirst)
                         .arg(d.RedLast)
                         .arg(d.GreenFirst)
                         .arg(d.GreenLast)
                         .arg(d.BlueFirst)
                         .arg(d.BlueLast);
    return lines;
}

QString TWiring::InfoPanel(const QStringList& lines) const {
    QString text = lines.isEmpty() ? QStringLiteral("红路:未定义,绿路:未定义,蓝路:未定义") : lines.last();
    // The total is `NextLine - 1`, computed in 64 bits so an extreme `NextLine` cannot overflow.
    text += QStringLiteral("  共") + QString::number(int64_t(NextLine) - 1) + QStringLiteral("路 ");
    if (!Lines.empty()) {
        const TLineData& last = Lines.back();
        // The cell is shown numbered from 1; the 64-bit addition keeps `INT32_MAX` from wrapping.
        text += QStringLiteral("最后网格行:%1,列:%2").arg(int64_t(last.Row) + 1).arg(int64_t(last.Col) + 1);
    }
    return text;
}

// ---------------------------------------------------------------- wiring blocks

void TWiring::BeginBlock() {
    // Bounds are list indexes, so records appended from now on make up the block.
    BlockStart = BlockEnd = Count();
    BlockStartLine = BlockEndLine = NextLine;
    Clipboard.clear();
}

bool TWiring::EndBlock() {
    BlockEnd = Count();
    BlockEndLine = NextLine;
    // An empty or reversed block (an undo after `BeginBlock` can shrink the list) is refused. A
    // start line of `INT32_MIN` is refused because negating it overflows.
    if (BlockStart < 0 || BlockStart >= BlockEnd || BlockStartLine == INT32_MIN) return false;
    // The first record of the block becomes the origin of every copy's cell.
    const TLineData& head = Lines[size_t(BlockStart)];
    for (int i = BlockStart; i < BlockEnd; ++i)
        if (!LineWiring::MovesSafely(Lines[size_t(i)], -int64_t(head.Row), -int64_t(head.Col),
                                     -int64_t(BlockStartLine)))
            return false;
    // The clipboard is replaced only after every record passed the check, so a refused end keeps
    // what it held.
    Clipboard.clear();
    // The moves fit in 32 bits: checked above.
    const int row = int(-int64_t(head.Row)), col = int(-int64_t(head.Col));
    const int shift = int(-int64_t(BlockStartLine));
    for (int i = BlockStart; i < BlockEnd; ++i) {
        TLineData d;
        d.Assign(Lines[size_t(i)]);
        d.MoveCell(row, col);
        d.ShiftChannels(shift);
        Clipboard.push_back(d);
    }
    return true;
}

bool TWiring::PasteBlock(int rows, int cols) {
    if (Clipboard.empty()) return false;
    // A paste whose cells or lines would pass the 32-bit range is refused whole.
    if (!FitsInt32(int64_t(NextLine) + BlockEndLine - BlockStartLine)) return false;
    if (int64_t(Count()) + int64_t(Clipboard.size()) > MaxRecords) return false;
    // Every copy is checked before the first one is appended, so a refused paste adds nothing.
    for (const TLineData& source : Clipboard)
        if (!LineWiring::MovesSafely(source, rows, cols, NextLine)) return false;
    for (const TLineData& source : Clipboard) {
        TLineData d;
        d.Assign(source);
        d.MoveCell(rows, cols);
        d.ShiftChannels(NextLine);
        // A cell outside the grid stays wired; only its showing is skipped.
        ShowRecord(d);
        Lines.push_back(d);
    }
    NextLine += BlockEndLine - BlockStartLine;
    return true;
}

// ---------------------------------------------------------------- files

void TWiring::WriteLnf(TStream& stream, int rows, int cols, int baseColors) const {
    // The header carries the record count, and the records follow it in list order.
    LineWiring::WriteLnfHeader(stream, rows, cols, baseColors, Count());
    for (const TLineData& d : Lines)
        d.SaveToStream(stream);
}

void TWiring::WriteLnfWithFrame(TStream& stream, int rows, int cols, int baseColors) const {
    WriteLnf(stream, rows, cols, baseColors);
    // Before wiring mode was ever entered there is no display frame: it is written as 0 x 0.
    stream.WriteInt32LE(Display ? Display->Rows() : 0);
    stream.WriteInt32LE(Display ? Display->Cols() : 0);
    if (Display) Display->WriteRaw(stream);
    stream.WriteInt32LE(NextLine);
}

QString TWiring::LoadWiringFile(TStream& stream, int rows, int cols, int baseColors, TLineList& list,
                                int32_t& offset) {
    LineWiring::TLnfHeader header;
    if (!LineWiring::ReadLnfHeader(stream, header)) return LineWiring::LnfFormatError();
    const QString mismatch = LineWiring::LnfMismatch(header, rows, cols, baseColors);
    if (!mismatch.isEmpty()) return mismatch;
    const int32_t n = LineWiring::ReadLnfCount(stream);
    // A negative count, or one that would take the list past `MaxRecords`, is reported as a format
    // error before any record is read.
    if (n < 0 || int64_t(list.size()) + n > MaxRecords) return LineWiring::LnfFormatError();
    TLineList read(static_cast<size_t>(n));
    for (TLineData& d : read)
        d.LoadFromStream(stream);
    // Raising a primary's lines by the offset must stay within 32 bits, for every record,
    // before any record is changed.
    for (const TLineData& d : read)
        for (const auto& [first, last] :
             {std::pair{d.RedFirst, d.RedLast}, std::pair{d.GreenFirst, d.GreenLast},
              std::pair{d.BlueFirst, d.BlueLast}})
            if (first != 0 && last != 0 &&
                (!FitsInt32(int64_t(first) + offset) || !FitsInt32(int64_t(last) + offset)))
                return LineWiring::LnfFormatError();
    // A primary with a zero first or last line is left unshifted.
    for (TLineData& d : read)
        for (auto [first, last] : {std::pair{&d.RedFirst, &d.RedLast}, std::pair{&d.GreenFirst, &d.GreenLast},
                                   std::pair{&d.BlueFirst, &d.BlueLast}})
            if (*first != 0 && *last != 0) {
                *first += offset;
                *last += offset;
            }
    // The next file numbers on after every line this one drives.
    if (!read.empty()) offset = std::max(offset, HighestLine(read));
    // Records are appended only here, so every earlier return leaves `list` and `offset`
    // unchanged, though the stream has moved on.
    list.insert(list.end(), read.begin(), read.end());
    return {};
}

void TWiring::TakeLoaded(TLineList&& list, int rows, int cols) {
    TakeRecords(std::move(list));
    // The frame is built before `ShowWiredCells`, which draws nothing without one.
    Display = std::make_unique<TFrameData>(rows, cols);
    ShowWiredCells();
}

void TWiring::TakeRecords(TLineList&& list) {
    Lines = std::move(list);
    // One past the highest line of all records (1 for an empty list), held at `INT32_MAX` at the
    // top.
    NextLine = Saturate(int64_t(HighestLine(Lines)) + 1);
    Steps.clear();
    OfShownProgram = true;
}

} // namespace forge
