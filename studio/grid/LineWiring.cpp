#include "studio/grid/LineWiring.h"

#include <algorithm>
#include <cstdint>

#include "platform/Errors.h"
#include "studio/grid/ChipConstants.h"
#include "studio/grid/FrameDesign.h"

namespace LineWiring {

// Index i is the caption of cell order i in CellOrder; the function-local static is built once, on
// the first call, and returned by reference.
const std::vector<QString>& OrderCaptions() {
    static const std::vector<QString> captions = {
        QStringLiteral("按列从左到右优先"),   QStringLiteral("按列从右到左优先"),
        QStringLiteral("按行优先列从上到下"), QStringLiteral("按行优先列从下到上"),
        QStringLiteral("W型定义线路"),        QStringLiteral("M型定义线路"),
        QStringLiteral("上反S形定义线路"),    QStringLiteral("上S形定义线路"),
        QStringLiteral("下反S形定义线路"),    QStringLiteral("下S形定义线路")};
    return captions;
}

// Index i is colour order i + 1, matching the clamp to 1-6 and the rows of the orders table in
// AssignLines.
const std::vector<QString>& ColorOrderCaptions() {
    static const std::vector<QString> captions = {QStringLiteral("红绿蓝"), QStringLiteral("红蓝绿"),
                                                  QStringLiteral("绿红蓝"), QStringLiteral("绿蓝红"),
                                                  QStringLiteral("蓝红绿"), QStringLiteral("蓝绿红")};
    return captions;
}

// Example with rows 0-1 and columns 0-2: order 6 gives (0,0),(0,1),(0,2) and then
// (1,2),(1,1),(1,0), while order 9 starts on the bottom row and runs right to left.
std::vector<std::pair<int, int>> CellOrder(const TGridRect& area, int order) {
    std::vector<std::pair<int, int>> cells;
    // Orders outside 0-9 give no cells rather than falling back to a default order.
    if (area.IsEmpty() || order < 0 || order > 9) return cells;
    const int t = area.Top, b = area.Bottom, l = area.Left, r = area.Right;
    // The product is taken in 64 bits, so a large area cannot overflow int before the reserve.
    cells.reserve(size_t(int64_t(area.Width()) * area.Height()));
    // Orders 0, 1 and 6-9 run over rows outside, 2-5 over columns; the inner loop's direction is
    // fixed (0-3) or alternates with the outer step k (4-9).
    const bool rowsOuter = order <= 1 || order >= 6;
    // Only orders 8 and 9 walk rows upward; orders 0, 1, 6 and 7 start at Top, and the
    // column-outer orders always go from Left to Right.
    const bool outerUp = order >= 8; // rows bottom to top
    int k = 0;
    if (rowsOuter) {
        // k counts outer steps from 0, so the first row or column visited is always an even step
        // whatever its index, which anchors the alternating pattern to where the walk starts.
        for (int row = outerUp ? b : t; outerUp ? row >= t : row <= b; outerUp ? --row : ++row, ++k) {
            bool leftToRight = true;
            // Order 0 takes the default and always runs left to right, order 1 always right to
            // left; orders 6 and 8 run left to right on even steps, and 7 and 9 on odd steps.
            switch (order) {
            case 1:
                leftToRight = false;
                break;
            case 6:
            case 8:
                leftToRight = k % 2 == 0;
                break;
            case 7:
            case 9:
                leftToRight = k % 2 != 0;
                break;
            default:
                break;
            }
            for (int col = leftToRight ? l : r; leftToRight ? col <= r : col >= l;
                 leftToRight ? ++col : --col)
                cells.emplace_back(row, col);
        }
    } else {
        for (int col = l; col <= r; ++col, ++k) {
            bool topToBottom = true;
            // Order 2 always runs top to bottom and order 3 always bottom to top; order 4 starts
            // downward and order 5 upward, and both then alternate with each column.
            switch (order) {
            case 3:
                topToBottom = false;
                break;
            case 4:
                topToBottom = k % 2 == 0;
                break;
            case 5:
                topToBottom = k % 2 != 0;
                break;
            default:
                break;
            }
            for (int row = topToBottom ? t : b; topToBottom ? row <= b : row >= t;
                 topToBottom ? ++row : --row)
                cells.emplace_back(row, col);
        }
    }
    return cells;
}

// An unticked colour adds nothing even with a nonzero count: counts 3, 2, 1 with only red and blue
// ticked give 4.
int LinesPerCell(const TLineSetup& setup) {
    int n = 0;
    for (int i = 0; i < 3; ++i)
        if (setup.Ticked[i]) n += setup.Counts[i];
    return n;
}

int64_t RangeEnd(const TGridRect& area, const TLineSetup& setup, int from) {
    // An area with Bottom above Top counts as zero cells. Example: a 2x3 area with 4 lines per
    // cell, numbered from 10, ends at 6*4 + 10 - 1 = 33; the 64-bit result lets DefineArea compare
    // it with INT32_MAX without overflow.
    const int64_t cells = area.Bottom < area.Top ? 0 : int64_t(area.Height()) * area.Width();
    return cells * LinesPerCell(setup) + from - 1;
}

// Colours are taken in the row of the chosen colour order. With order 2 (red, blue, green), all
// ticked, counts red 2, green 3, blue 1 and counter 5: red gets 5-6, blue 7, green 8-10, and the
// counter ends at 11.
void AssignLines(TLineData& record, const TLineSetup& setup, int32_t& counter) {
    // Colour indexes (0 red, 1 green, 2 blue) of the six colour orders.
    static constexpr int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    // An out-of-range colour order is clamped, so 0 or less uses the first row and 7 or more the
    // last.
    const int o = std::clamp(setup.ColorOrder, 1, 6) - 1;
    for (int colour : orders[o]) {
        if (!setup.Ticked[colour]) continue;
        const int c = setup.Counts[colour];
        const int32_t first = counter;
        // A count of 0 or 1 still gives the colour one line, with First equal to Last.
        const int32_t last = c >= 2 ? first + c - 1 : first;
        counter = c >= 2 ? first + c : first + 1;
        switch (colour) {
        case 0:
            record.RedFirst = first, record.RedLast = last;
            break;
        case 1:
            record.GreenFirst = first, record.GreenLast = last;
            break;
        default:
            record.BlueFirst = first, record.BlueLast = last;
            break;
        }
        // Bit k marks colour k as wired; MovesSafely and PasteLineBlock act only on the colours
        // whose bit is set.
        record.Flags |= uint8_t(1 << colour);
    }
}

TColor IndicatorColor(const bool ticked[3]) {
    // Red sits in the low byte, green in the next and blue in the third, so all three ticked give
    // 0xFFFFFF and none gives 0.
    return (ticked[0] ? 0xFFu : 0u) | (ticked[1] ? 0xFF00u : 0u) | (ticked[2] ? 0xFF0000u : 0u);
}

int DefineArea(TFrameDataLayer& layer, const TLineSetup& setup) {
    // Line numbers are 32-bit: an area that would number past the largest is refused whole.
    if (RangeEnd(layer.WiringRect, setup, layer.NextLine) >= INT32_MAX) return -1;
    // Records are appended rather than replacing earlier ones, so several areas defined after one
    // StartDefinition number on consecutively through NextLine.
    const std::vector<std::pair<int, int>> cells = CellOrder(layer.WiringRect, setup.Order);
    for (const auto& [row, col] : cells) {
        auto r = std::make_unique<TLineData>();
        r->Row = row;
        r->Col = col;
        r->RedCount = setup.Counts[0];
        r->GreenCount = setup.Counts[1];
        r->BlueCount = setup.Counts[2];
        r->ColorOrder = std::clamp(setup.ColorOrder, 1, 6);
        // AssignLines advances layer.NextLine itself, so each cell's lines begin where the
        // previous cell's ended.
        AssignLines(*r, setup, layer.NextLine);
        r->ColorCount = layer.ColorCount;
        layer.Wiring.Add(std::move(r));
    }
    // The frame is painted over the whole WiringRect, and only when a frame exists.
    if (layer.WiringFrame) layer.WiringFrame->FillRect(layer.WiringRect, IndicatorColor(setup.Ticked));
    // The count of cells equals the count of records added; it is 0 when CellOrder yields no
    // cells.
    return int(cells.size());
}

void StartDefinition(TFrameDataLayer& layer) {
    layer.ShowWiringFrame = true;
    layer.Wiring.FreeAll();
    layer.NextLine = 1;
    // A new frame starts at 1x1; Assign or SetSize below gives it its real size.
    if (!layer.WiringFrame) layer.WiringFrame = TFrameData::Create(1, 1);
    // A copy of the first beat made black: a frame of the grid's size.
    TSection* section = layer.CurrentSection();
    if (section && section->Count() > 0)
        layer.WiringFrame->Assign(*section->GetFrame(0));
    else
        layer.WiringFrame->SetSize(layer.Rows(), layer.Cols());
    // Fill(0) blacks out whatever the copied beat held, so only later DefineArea and paste calls
    // light cells.
    layer.WiringFrame->Fill(0);
    layer.WiringRect = TGridRect{0, 0, 0, 0};
}

// ---------------------------------------------------------------- wiring file

QString LnfFormatError() {
    return QStringLiteral("文件格式错误");
}

// Three signature bytes plus four little-endian 32-bit fields make 19 bytes, which is
// LnfHeaderSize; ReadLnfHeader reads back the first three fields and ReadLnfCount the fourth.
void WriteLnfHeader(TStream& stream, int32_t rows, int32_t cols, int32_t colours, int32_t count) {
    stream.WriteBuffer("qvx", 3);
    stream.WriteInt32LE(rows);
    stream.WriteInt32LE(cols);
    stream.WriteInt32LE(colours);
    stream.WriteInt32LE(count);
}

void WriteLnf(const TFrameDataLayer& layer, TStream& stream) {
    WriteLnfHeader(stream, layer.Rows(), layer.Cols(), layer.ColorCount, layer.Wiring.Count());
    for (const TLineData* d : layer.Wiring)
        d->SaveToStream(stream);
}

void SaveLnfFile(const TFrameDataLayer& layer, const QString& fileName) {
    TMemoryStream bytes;
    WriteLnf(layer, bytes);
    // The whole file is built in memory first, so the target file is not touched until every
    // record has been written.
    TSafeFileStream f(fileName);
    f.WriteBuffer(bytes.Memory(), bytes.GetSize());
    f.Commit();
}

bool ReadLnfHeader(TStream& stream, TLnfHeader& header) {
    // The size is measured before the signature is consumed, so the later LnfHeaderSize check also
    // covers the record count.
    const int64_t size = stream.Remaining();
    if (size < 3) return false;
    char signature[3];
    stream.ReadBuffer(signature, 3);
    if (signature[0] != 'q' || signature[1] != 'v' || signature[2] != 'x') return false;
    if (size < LnfHeaderSize) return false;
    header.Rows = stream.ReadInt32LE();
    header.Cols = stream.ReadInt32LE();
    header.Colours = stream.ReadInt32LE();
    return true;
}

QString LnfMismatch(const TLnfHeader& file, int32_t rows, int32_t cols, int32_t colours) {
    // Only the first differing field is reported, with the file's value first.
    if (file.Rows != rows)
        return QStringLiteral("线路文件的行数是:%1\r程序文件的行数是:%2").arg(file.Rows).arg(rows);
    if (file.Cols != cols)
        return QStringLiteral("线路文件的列数是:%1\r程序文件的列数是:%2").arg(file.Cols).arg(cols);
    if (file.Colours != colours)
        return QStringLiteral("线路文件的基色数是:%1\r程序文件的基色数是:%2").arg(file.Colours).arg(colours);
    return {};
}

int32_t ReadLnfCount(TStream& stream) {
    if (stream.Remaining() < 4) return -1;
    // The product below is taken in 64 bits, so a huge count cannot wrap past the check; a count
    // of 2 needs two StreamSize blocks left.
    const int32_t n = stream.ReadInt32LE();
    // The count is outside input: the records must all be there before anything is made.
    // Bytes after them are allowed (a wiring file may carry more after its records).
    if (n < 0 || int64_t(n) * TLineData::StreamSize > stream.Remaining()) return -1;
    return n;
}

QString ReadLnf(TFrameDataLayer& layer, TStream& stream) {
    TLnfHeader header;
    // Every check comes before any change to the layer, so a bad or mismatched file leaves the old
    // wiring as it was.
    if (!ReadLnfHeader(stream, header)) return LnfFormatError();
    const QString mismatch = LnfMismatch(header, layer.Rows(), layer.Cols(), layer.ColorCount);
    if (!mismatch.isEmpty()) return mismatch;
    const int32_t n = ReadLnfCount(stream);
    if (n < 0) return LnfFormatError();
    // Records go into a separate list and are moved in only after all n are read.
    TCustomObjectList<TLineData> read;
    for (int32_t i = 0; i < n; ++i) {
        auto d = std::make_unique<TLineData>();
        d->LoadFromStream(stream);
        read.Add(std::move(d));
    }
    layer.Wiring = std::move(read);
    // Lines added or pasted after a loaded wiring follow its last line.
    layer.NextLineAfterWiring();
    return {};
}

QString LoadLnfFile(TFrameDataLayer& layer, const QString& fileName) {
    // The file is opened read-only while other writers are denied; an open failure raises instead
    // of returning a message.
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    return ReadLnf(layer, f);
}

// ---------------------------------------------------------------- level tables

TLevelTables DefaultLevelTables() {
    using namespace ChipConstants;
    return TLevelTables{{DefaultRedLevels.begin(), DefaultRedLevels.end()},
                        {DefaultGreenLevels.begin(), DefaultGreenLevels.end()},
                        {DefaultBlueLevels.begin(), DefaultBlueLevels.end()}};
}

void WriteLevelTables(const TLevelTables& tables, TStream& stream) {
    // N comes from the red table alone: longer green or blue tables are cut to N bytes and shorter
    // ones padded with zeros, so each table takes exactly N bytes.
    const size_t n = tables.Red.size();
    stream.WriteInt32LE(int32_t(n));
    for (const std::vector<uint8_t>* t : {&tables.Red, &tables.Green, &tables.Blue}) {
        std::vector<uint8_t> bytes(n, 0);
        std::copy_n(t->begin(), std::min(n, t->size()), bytes.begin());
        stream.WriteBuffer(bytes.data(), int64_t(n));
    }
}

void SaveLevelTableFile(const TLevelTables& tables, const QString& fileName) {
    TMemoryStream bytes;
    WriteLevelTables(tables, bytes);
    TSafeFileStream f(fileName);
    f.WriteBuffer(bytes.Memory(), bytes.GetSize());
    f.Commit();
}

QString LevelTableFileError() {
    return QStringLiteral("等级表文件格式错误");
}

bool ReadLevelTables(TStream& stream, TLevelTables& tables) {
    const int64_t size = stream.Remaining();
    if (size < 4) return false;
    const int32_t n = stream.ReadInt32LE();
    // At least 16 entries are needed and 3*N bytes must follow the count; the 64-bit product keeps
    // a large N from wrapping. Bytes after the three tables are ignored.
    if (n < 16 || int64_t(n) * 3 > size - 4) return false;
    TLevelTables read;
    for (std::vector<uint8_t>* t : {&read.Red, &read.Green, &read.Blue}) {
        t->assign(size_t(n), 0);
        stream.ReadBuffer(t->data(), n);
        for (uint8_t& v : *t)
            v = std::min<uint8_t>(v, 127);
    }
    // The tables change only after all three reads, so a false result leaves them untouched.
    tables = std::move(read);
    return true;
}

bool LoadLevelTableFile(const QString& fileName, TLevelTables& tables) {
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    return ReadLevelTables(f, tables);
}

// ---------------------------------------------------------------- wiring block

namespace {

bool FitsInt32(int64_t v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}

} // namespace

bool MovesSafely(const TLineData& d, int64_t dRow, int64_t dCol, int64_t offset) {
    // The move itself must be a 32-bit value: negating the first record's cell or line of a block
    // read from a file may not be one (-(-2147483648)).
    if (!FitsInt32(dRow) || !FitsInt32(dCol) || !FitsInt32(offset)) return false;
    // The int64_t offsets widen Row and Col, so these sums cannot overflow before they are
    // range-checked.
    if (!FitsInt32(d.Row + dRow) || !FitsInt32(d.Col + dCol)) return false;
    const int32_t lines[3][2] = {
        {d.RedFirst, d.RedLast}, {d.GreenFirst, d.GreenLast}, {d.BlueFirst, d.BlueLast}};
    // Line fields of unflagged colours are not checked.
    for (int k = 0; k < 3; ++k)
        if ((d.Flags & (1 << k)) && (!FitsInt32(lines[k][0] + offset) || !FitsInt32(lines[k][1] + offset)))
            return false;
    return true;
}

void BeginLineBlock(TFrameDesignHelper& engine, const TFrameDataLayer& layer) {
    // From and To start out equal at the current end, so the block is whatever records and lines
    // are added between this call and CopyLineBlock.
    engine.WireBlockFrom = engine.WireBlockTo = layer.Wiring.Count();
    engine.LineBlockFrom = engine.LineBlockTo = layer.NextLine;
    // Clearing here means a paste made after Begin but before Copy finds nothing.
    engine.WiringClipboard->FreeAll();
}

bool CopyLineBlock(TFrameDesignHelper& engine, const TFrameDataLayer& layer) {
    engine.WireBlockTo = layer.Wiring.Count();
    engine.LineBlockTo = layer.NextLine;
    // No records added since BeginLineBlock, or wiring that has since shrunk below WireBlockFrom,
    // gives false.
    if (engine.WireBlockFrom >= engine.WireBlockTo || engine.WireBlockFrom < 0) return false;
    // The head fixes the origin. Every record moves by minus the head's cell and its lines by
    // minus LineBlockFrom: with the head at (5, 7) and LineBlockFrom 40, a record at (6, 7) with
    // red 42-43 becomes (1, 0) with red 2-3.
    const TLineData& head = *layer.Wiring.GetItem(engine.WireBlockFrom);
    for (int i = engine.WireBlockFrom; i < engine.WireBlockTo; ++i)
        if (!MovesSafely(*layer.Wiring.GetItem(i), -int64_t(head.Row), -int64_t(head.Col),
                         -int64_t(engine.LineBlockFrom)))
            return false;
    // All records are checked before the clipboard is cleared, so a refused copy leaves the
    // clipboard as it was.
    engine.WiringClipboard->FreeAll();
    for (int i = engine.WireBlockFrom; i < engine.WireBlockTo; ++i) {
        auto d = std::make_unique<TLineData>();
        d->Assign(*layer.Wiring.GetItem(i));
        engine.WiringClipboard->Add(std::move(d));
    }
    // The moves fit in 32 bits: checked above.
    const int r = int(-int64_t(head.Row)), c = int(-int64_t(head.Col));
    const int shift = int(-int64_t(engine.LineBlockFrom));
    for (TLineData* d : *engine.WiringClipboard) {
        d->MoveCell(r, c);
        d->ShiftChannels(shift);
    }
    return true;
}

bool PasteLineBlock(const TFrameDesignHelper& engine, TFrameDataLayer& layer, int rowOffset, int colOffset) {
    if (!engine.WiringClipboard || engine.WiringClipboard->Count() == 0) return false;
    // A paste whose cells or lines would pass the 32-bit range is refused whole.
    if (!FitsInt32(int64_t(layer.NextLine) + engine.LineBlockTo - engine.LineBlockFrom)) return false;
    for (const TLineData* source : *engine.WiringClipboard)
        if (!MovesSafely(*source, rowOffset, colOffset, layer.NextLine)) return false;
    for (const TLineData* source : *engine.WiringClipboard) {
        auto d = std::make_unique<TLineData>();
        d->Assign(*source);
        d->MoveCell(rowOffset, colOffset);
        // Lines rebased to 0 now follow the layer's counter: with NextLine 100, clipboard red 2-3
        // becomes 102-103.
        d->ShiftChannels(layer.NextLine);
        // A cell outside the grid stays wired (its channels read dark); only its lighting is skipped.
        if (layer.WiringFrame && layer.WiringFrame->ContainsCell(d->Row, d->Col)) {
            uint8_t* cell = layer.WiringFrame->CellPtr(d->Row, d->Col);
            // Each wired colour's channel is set to 127, the top level; unwired colours keep their
            // current value.
            if (d->Flags & 1) cell[0] = 127;
            if (d->Flags & 2) cell[1] = 127;
            if (d->Flags & 4) cell[2] = 127;
        }
        layer.Wiring.Add(std::move(d));
    }
    // Advancing by the span stops repeated pastes from overlapping: a block with a span of 10,
    // pasted twice from 100, takes 100-109 and then 110-119.
    layer.NextLine += engine.LineBlockTo - engine.LineBlockFrom;
    return true;
}

} // namespace LineWiring
