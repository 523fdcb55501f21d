/*
 * Implements the cell codec and the beat, frame list, section and wiring record types declared in
 * the header. Colours pass through `EncodeCell`/`DecodeCell` into three-byte, 7-bit cells stored
 * row-major in a `TCellBuffer` that a beat owns, or that a view reaches only through `FData`.
 * Every place and paste goes through `FitsPaste` and `ForPasteCells` with an orientation and a
 * per-cell operation, most of them built on `CombineCell`. A section reads its beats into a
 * scratch section after checking the promised bytes, or the empty-beat budget, and only then
 * replaces its contents. Wiring records use a fixed 53-byte little-endian layout given by a table
 * of member pointers.
 */
#include "studio/grid/FrameDataUnit.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "platform/ByteOrder.h"
#include "platform/Errors.h"

// ---------------------------------------------------------------- cells

TCellRGB EncodeCell(TColor color) {
    // Each channel keeps bits 1-7 of its byte; the mask drops the next channel's low bit that the
    // shift brings in. Example: 0x00FF8040 gives R 32, G 64, B 127.
    return TCellRGB{uint8_t((color >> 1) & 0x7F), uint8_t((color >> 9) & 0x7F),
                    uint8_t((color >> 17) & 0x7F)};
}

TColor DecodeCell(const TCellRGB& cell) {
    // Bit 0 of each channel comes back as 0, so red 0x41 encodes to 32 and decodes to 64; the
    // largest stored level, 127, reads 254.
    return TColor(cell.R * 2) | (TColor(cell.G * 2) << 8) | (TColor(cell.B * 2) << 16);
}

TColor Decode12Bit(uint16_t value) {
    // Times 17 spreads a nibble over the full byte: 0xF gives 255, 0x8 gives 136.
    const TColor r = ((value >> 8) & 0xF) * 17, g = ((value >> 4) & 0xF) * 17, b = (value & 0xF) * 17;
    return r | (g << 8) | (b << 16);
}

uint16_t Encode12Bit(const TCellRGB& cell) {
    // Doubling restores the 8-bit scale and >> 4 keeps its top nibble: stored 127 gives 254 >> 4 =
    // 15, stored 32 gives 64 >> 4 = 4.
    return uint16_t((((cell.R * 2) >> 4) << 8) | (((cell.G * 2) >> 4) << 4) | ((cell.B * 2) >> 4));
}

void CombineCell(TCellRGB& dest, int mode, TColor transparent, const TCellRGB& source) {
    switch (mode) {
    case 0:
        dest = source;
        break;
    case 1:
        dest.R = std::max(dest.R, source.R);
        dest.G = std::max(dest.G, source.G);
        dest.B = std::max(dest.B, source.B);
        break;
    case 2:
        // The source's red level scales all three channels.
        dest.R = uint8_t((dest.R * source.R) >> 7);
        dest.G = uint8_t((dest.G * source.R) >> 7);
        dest.B = uint8_t((dest.B * source.R) >> 7);
        break;
    case 3:
        // Mode 3 only darkens: a source that is not black leaves the destination as it was.
        if (source.R == 0 && source.G == 0 && source.B == 0) dest = TCellRGB{};
        break;
    case 4:
        // Two colours that differ only in bit 0 of a channel encode alike, so both count as
        // transparent.
        if (!(source == EncodeCell(transparent))) dest = source;
        break;
    default:
        break;
    }
}

int64_t StreamBytesLeft(TStream& stream) {
    try {
        // A stream that cannot report what it holds throws; it is then taken as unbounded, so size
        // checks let the read go ahead.
        return stream.Remaining();
    } catch (const EVexoError&) {
        return std::numeric_limits<int64_t>::max();
    }
}

bool StreamHolds(TStream& stream, int64_t bytes) {
    try {
        return stream.Holds(bytes);
    } catch (const EVexoError&) {
        // As in `StreamBytesLeft`, a stream that cannot tell passes the check.
        return true;
    }
}

// ---------------------------------------------------------------- TFrameData

namespace {
// Bytes are taken in R, G, B order, matching the field order of `TCellRGB`, at any 3-byte offset.
inline TCellRGB LoadCell(const uint8_t* p) {
    return TCellRGB{p[0], p[1], p[2]};
}
inline void StoreCell(uint8_t* p, const TCellRGB& c) {
    p[0] = c.R;
    p[1] = c.G;
    p[2] = c.B;
}
// Orientations that `ForPasteCells` takes; the public paste methods pick one.
enum { kAsIs = 0, kMirrored = 1, kFlipped = 2 };

// Beats beyond a trillion cells are refused before any size arithmetic can overflow.
void CheckBeatSize(int rows, int cols) {
    if (int64_t(rows) * int64_t(cols) > (int64_t(1) << 40))
        throw ERefused("节拍太大，内存不够");
}
} // namespace

// Negative sizes are clamped before the check; a beat of no cells allocates nothing and keeps a
// null `FData`.
TFrameData::TFrameData(int rows, int cols) : FCols(std::max(cols, 0)), FRows(std::max(rows, 0)) {
    CheckBeatSize(FRows, FCols);
    if (ByteSize() > 0) {
        FCells = TCellBuffer(size_t(ByteSize()));
        FData = FCells.data();
    }
}

TFrameData::TFrameData(TFrameData&& other) noexcept
    : FCols(other.FCols), FRows(other.FRows), FOwnsBuffer(other.FOwnsBuffer), FData(other.FData),
      FCells(std::move(other.FCells)) {
    // The moved-from beat becomes an owning 0 x 0 beat with null data, so it no longer points at
    // the moved cells.
    other.FCols = other.FRows = 0;
    other.FOwnsBuffer = true;
    other.FData = nullptr;
}

TFrameData& TFrameData::operator=(TFrameData&& other) noexcept {
    if (this != &other) {
        FCols = other.FCols;
        FRows = other.FRows;
        FOwnsBuffer = other.FOwnsBuffer;
        FData = other.FData;
        FCells = std::move(other.FCells);
        other.FCols = other.FRows = 0;
        other.FOwnsBuffer = true;
        other.FData = nullptr;
    }
    return *this;
}

std::unique_ptr<TFrameData> TFrameData::Create(int rows, int cols) {
    return std::make_unique<TFrameData>(rows, cols);
}

std::unique_ptr<TFrameData> TFrameData::CreateEx(int rows, bool owns, int cols) {
    // A view gets no buffer: `FData` stays null until `SetData`, and `FOwnsBuffer` false makes
    // every `RequireOwner` call refuse.
    if (owns) return Create(rows, cols);
    auto f = std::make_unique<TFrameData>();
    f->FRows = std::max(rows, 0);
    f->FCols = std::max(cols, 0);
    CheckBeatSize(f->FRows, f->FCols);
    f->FOwnsBuffer = false;
    return f;
}

std::unique_ptr<TFrameData> TFrameData::CreateForRead(int rows, int cols) {
    auto f = std::make_unique<TFrameData>();
    f->FRows = std::max(rows, 0);
    f->FCols = std::max(cols, 0);
    CheckBeatSize(f->FRows, f->FCols);
    if (f->ByteSize() > 0) {
        // Left unzeroed because each caller (a stream read, `Clone`, `CopyRect`) writes every byte
        // before any is read.
        f->FCells = TCellBuffer::Uninitialized(size_t(f->ByteSize()));
        f->FData = f->FCells.data();
    }
    return f;
}

std::unique_ptr<TFrameData> TFrameData::CreateInBlock(int rows, int cols, std::shared_ptr<TMemoryBlock> block,
                                                      int64_t offset) {
    auto f = std::make_unique<TFrameData>();
    f->FRows = std::max(rows, 0);
    f->FCols = std::max(cols, 0);
    CheckBeatSize(f->FRows, f->FCols);
    if (f->ByteSize() > 0) {
        // The beat holds a share of the block, so the block lives as long as any beat cut from it.
        f->FCells = TCellBuffer(std::move(block), size_t(offset), size_t(f->ByteSize()));
        f->FData = f->FCells.data();
    }
    return f;
}

void TFrameData::RequireOwner(const char* what) const {
    if (!FOwnsBuffer) throw ERefused(std::string("A beat view cannot be ") + what);
}

void TFrameData::SetData(uint8_t* data, int64_t size) {
    if (FOwnsBuffer) throw ERefused("An owning beat cannot be bound to other cells");
    // A null pointer is accepted only for a view of no cells; otherwise `size` must reach
    // `ByteSize`.
    if (size < ByteSize() || (data == nullptr && ByteSize() > 0))
        throw ERefused("The cells given to a beat view are too few");
    FData = data;
}

void TFrameData::Assign(const TFrameData& source) {
    if (&source == this) return;
    RequireOwner("assigned to");
    // The copy is built before any field changes, so a failed allocation leaves the beat with its
    // old size and cells.
    TCellBuffer buf;
    if (source.ByteSize() > 0) {
        buf = TCellBuffer::Uninitialized(size_t(source.ByteSize()));
        std::memcpy(buf.data(), source.FData, size_t(source.ByteSize()));
    }
    FRows = source.FRows;
    FCols = source.FCols;
    FCells = std::move(buf);
    FData = FCells.data();
}

std::unique_ptr<TFrameData> TFrameData::Clone() const {
    // `CreateForRead` suffices because the memcpy overwrites every byte.
    auto f = CreateForRead(FRows, FCols);
    if (ByteSize() > 0) std::memcpy(f->FData, FData, size_t(ByteSize()));
    return f;
}

void TFrameData::SetSize(int rows, int cols) {
    RequireOwner("resized");
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    CheckBeatSize(rows, cols);
    // Bytes are copied flat, not by cell position: a 2 x 3 beat set to 2 x 2 keeps its first 12
    // bytes, so new row 0 is old (0,0),(0,1) and new row 1 is old (0,2),(1,0).
    const int64_t bytes = int64_t(rows) * cols * 3;
    TCellBuffer buf;
    if (bytes > 0) {
        buf = TCellBuffer(size_t(bytes));
        if (FData) std::memcpy(buf.data(), FData, size_t(std::min(bytes, ByteSize())));
    }
    FRows = rows;
    FCols = cols;
    FCells = std::move(buf);
    FData = FCells.data();
}

void TFrameData::SetRows(int n) {
    if (n != FRows) SetSize(n, FCols);
}

void TFrameData::SetCols(int n) {
    if (n != FCols) SetSize(FRows, n);
}

void TFrameData::ResizeKeepingCells(int rows, int cols) {
    RequireOwner("resized");
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    if (rows == FRows && cols == FCols) return;
    TFrameData resized(rows, cols);
    // Only the overlap r1 x c1 is copied, row by row. Example: 3 x 4 to 2 x 6 copies 12 bytes into
    // each of two rows; columns 4 and 5 stay black.
    const int r1 = std::min(rows, FRows), c1 = std::min(cols, FCols);
    // A grid without columns on either side has no cell buffer to copy from or to.
    if (c1 > 0)
        for (int r = 0; r < r1; ++r)
            std::memcpy(resized.RawPtr(r, 0), RawPtr(r, 0), size_t(c1) * 3);
    *this = std::move(resized);
}

bool TFrameData::ContainsRect(const TGridRect& rect) const {
    // Empty rectangles are rejected, so a beat of no cells contains none.
    return !rect.IsEmpty() && rect.Left >= 0 && rect.Top >= 0 && rect.Right < FCols && rect.Bottom < FRows;
}

TCellRGB TFrameData::GetRaw(int r, int c) const {
    return ContainsCell(r, c) ? LoadCell(RawPtr(r, c)) : TCellRGB{};
}

void TFrameData::SetRaw(int r, int c, const TCellRGB& cell) {
    if (ContainsCell(r, c)) StoreCell(RawPtr(r, c), cell);
}

TColor TFrameData::GetColor(int r, int c) const {
    return DecodeCell(GetRaw(r, c));
}

void TFrameData::SetColor(int r, int c, TColor color) {
    SetRaw(r, c, EncodeCell(color));
}

uint8_t TFrameData::GetRed7(int r, int c) const {
    return GetRaw(r, c).R;
}
uint8_t TFrameData::GetGreen7(int r, int c) const {
    return GetRaw(r, c).G;
}
uint8_t TFrameData::GetBlue7(int r, int c) const {
    return GetRaw(r, c).B;
}

uint8_t* TFrameData::CellPtr(int r, int c) {
    return ContainsCell(r, c) ? RawPtr(r, c) : nullptr;
}

const uint8_t* TFrameData::CellPtr(int r, int c) const {
    return ContainsCell(r, c) ? RawPtr(r, c) : nullptr;
}

void TFrameData::Fill(TColor color) {
    FillRect(WholeRect(), color);
}

void TFrameData::FillRect(const TGridRect& rect, TColor color) {
    if (!ContainsRect(rect)) return;
    // The first row cell by cell, the following rows copied from it.
    const TCellRGB cell = EncodeCell(color);
    uint8_t* first = RawPtr(rect.Top, rect.Left);
    for (int c = 0; c < rect.Width(); ++c)
        StoreCell(first + c * 3, cell);
    const size_t rowBytes = size_t(rect.Width()) * 3;
    for (int r = rect.Top + 1; r <= rect.Bottom; ++r)
        std::memcpy(RawPtr(r, rect.Left), first, rowBytes);
}

std::unique_ptr<TFrameData> TFrameData::CopyRect(const TGridRect& rect) const {
    if (!ContainsRect(rect)) return nullptr;
    auto f = CreateForRead(rect.Height(), rect.Width());
    const size_t rowBytes = size_t(rect.Width()) * 3;
    for (int r = 0; r < rect.Height(); ++r)
        std::memcpy(f->RawPtr(r, 0), RawPtr(rect.Top + r, rect.Left), rowBytes);
    return f;
}

void TFrameData::Crop(const TGridRect& rect) {
    // The rectangle is checked before ownership, so a view given a rectangle outside it just
    // returns; once it is checked, `CopyRect` cannot give null.
    if (!ContainsRect(rect)) return;
    RequireOwner("cropped");
    *this = std::move(*CopyRect(rect));
}

void TFrameData::Transpose() {
    RequireOwner("transposed");
    // `t` has the swapped size: a 2 x 3 beat becomes 3 x 2 with t(r, c) taken from (c, r).
    TFrameData t(FCols, FRows);
    for (int r = 0; r < t.FRows; ++r)
        for (int c = 0; c < t.FCols; ++c)
            std::memcpy(t.RawPtr(r, c), RawPtr(c, r), 3);
    *this = std::move(t);
}

void TFrameData::Shear45() {
    // The size stays the same and the result is written back into `FData` in place, so no owner
    // check is made.
    const int R = FRows, C = FCols;
    if (R == 0 || C == 0) return;
    // T1: the beat below its own first rows mirrored upwards (zeros where they run out).
    TFrameData t1(R + C, C);
    for (int i = 0; i < C; ++i) {
        const int src = C - i - 1;
        if (src < R) std::memcpy(t1.RawPtr(i, 0), RawPtr(src, 0), size_t(C) * 3);
    }
    // `t1` has R + C rows of C columns, so the original R x C bytes fit from row C on.
    std::memcpy(t1.RawPtr(C, 0), FData, size_t(ByteSize()));
    // T2: column j moved down by j rows; a target one past the end is clamped to the last row.
    TFrameData t2(R + C, C);
    const int n = R + C;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < C; ++j) {
            int g = i + j;
            // Targets past the clamped one are dropped by the `g < n` test. Example R = C = 2:
            // t2(3,1) first gets the original (0,1), then, through the clamp, the original (1,1).
            if (g == n) g = n - 1;
            if (g < n) std::memcpy(t2.RawPtr(g, j), t1.RawPtr(i, j), 3);
        }
    // Rows C to C + R - 1 of `t2` hold the sheared beat.
    std::memcpy(FData, t2.RawPtr(C, 0), size_t(ByteSize()));
}

bool TFrameData::FitsPaste(const TFrameData& source, const TGridRect& rect) const {
    // No clipping: the rectangle must lie inside and match the source exactly.
    return ContainsRect(rect) && rect.Width() == source.FCols && rect.Height() == source.FRows;
}

template <class Op>
void TFrameData::ForPasteCells(const TFrameData& source, const TGridRect& rect, int orientation, Op op) {
    if (!FitsPaste(source, rect)) return;
    for (int r = rect.Top; r <= rect.Bottom; ++r) {
        // Flipped reads source row Bottom - r: with Top 2 and Bottom 4, target row 2 reads source
        // row 2, which is Height - 1.
        const int sr = orientation == kFlipped ? rect.Bottom - r : r - rect.Top;
        for (int c = rect.Left; c <= rect.Right; ++c) {
            const int sc = orientation == kMirrored ? rect.Right - c : c - rect.Left;
            op(RawPtr(r, c), source.RawPtr(sr, sc));
        }
    }
}

void TFrameData::Place(const TFrameData& source, const TGridRect& rect) {
    if (!FitsPaste(source, rect)) return;
    const size_t rowBytes = size_t(rect.Width()) * 3;
    for (int r = 0; r < rect.Height(); ++r)
        std::memmove(RawPtr(rect.Top + r, rect.Left), source.RawPtr(r, 0), rowBytes);
}

void TFrameData::PlaceMirrored(const TFrameData& source, const TGridRect& rect) {
    ForPasteCells(source, rect, kMirrored, [](uint8_t* d, const uint8_t* s) { std::memmove(d, s, 3); });
}

void TFrameData::PlaceFlipped(const TFrameData& source, const TGridRect& rect) {
    ForPasteCells(source, rect, kFlipped, [](uint8_t* d, const uint8_t* s) { std::memmove(d, s, 3); });
}

namespace {
auto Combiner(int mode, TColor transparent) {
    // Each target cell is loaded, combined and stored back as a `TCellRGB`.
    return [mode, transparent](uint8_t* d, const uint8_t* s) {
        TCellRGB cell = LoadCell(d);
        CombineCell(cell, mode, transparent, LoadCell(s));
        StoreCell(d, cell);
    };
}
auto TransparentCombiner(int mode, TColor transparent) {
    // The comparison is made in 7-bit form, as mode 4 does, so that every colour can be transparent.
    const TCellRGB key = EncodeCell(transparent);
    return [mode, transparent, key](uint8_t* d, const uint8_t* s) {
        const TCellRGB src = LoadCell(s);
        // A cell equal to the key is skipped whatever the mode; any other cell is combined
        // normally.
        if (src == key) return;
        TCellRGB cell = LoadCell(d);
        CombineCell(cell, mode, transparent, src);
        StoreCell(d, cell);
    };
}
} // namespace

void TFrameData::Paste(const TFrameData& source, const TGridRect& rect, TColor transparent, int mode) {
    // Here transparency acts only through mode 4; the `Transparent` variants skip key cells in
    // every mode.
    ForPasteCells(source, rect, kAsIs, Combiner(mode, transparent));
}

void TFrameData::PasteMirrored(const TFrameData& source, const TGridRect& rect, TColor transparent,
                               int mode) {
    ForPasteCells(source, rect, kMirrored, Combiner(mode, transparent));
}

void TFrameData::PasteFlipped(const TFrameData& source, const TGridRect& rect, TColor transparent, int mode) {
    ForPasteCells(source, rect, kFlipped, Combiner(mode, transparent));
}

void TFrameData::PasteMirroredTransparent(const TFrameData& source, const TGridRect& rect, TColor transparent,
                                          int mode) {
    ForPasteCells(source, rect, kMirrored, TransparentCombiner(mode, transparent));
}

void TFrameData::PasteFlippedTransparent(const TFrameData& source, const TGridRect& rect, TColor transparent,
                                         int mode) {
    ForPasteCells(source, rect, kFlipped, TransparentCombiner(mode, transparent));
}

void TFrameData::ReadFromStream(TStream& stream) {
    // Exactly `ByteSize` bytes go to `FData`, which for a view are the bound cells; a beat of no
    // cells reads nothing.
    if (ByteSize() > 0) stream.ReadBuffer(FData, ByteSize());
}

void TFrameData::WriteToStream(TStream& stream) const {
    if (ByteSize() > 0) stream.WriteBuffer(FData, ByteSize());
}

void TFrameData::ReadFromReader(TBufferedReader& reader) {
    ReadFromStream(reader);
}

void TFrameData::WriteToWriter(TBufferedWriter& writer) const {
    WriteToStream(writer);
}

void TFrameData::ReadRect(TStream& reader, const TGridRect& rect) {
    if (rect.IsEmpty()) return;
    // The refusal comes before any byte is read.
    if (!ContainsRect(rect)) throw ERefused("The rectangle does not lie inside the beat");
    // The whole beat is read in one call; the bytes are the same as row by row.
    if (rect == WholeRect()) {
        ReadFromStream(reader);
        return;
    }
    for (int r = rect.Top; r <= rect.Bottom; ++r)
        reader.ReadBuffer(RawPtr(r, rect.Left), int64_t(rect.Width()) * 3);
}

void TFrameData::WriteRect(TStream& stream, const TGridRect& rect) const {
    if (rect.IsEmpty()) return;
    if (!ContainsRect(rect)) throw ERefused("The rectangle does not lie inside the beat");
    if (rect == WholeRect()) {
        WriteToStream(stream);
        return;
    }
    for (int r = rect.Top; r <= rect.Bottom; ++r)
        stream.WriteBuffer(RawPtr(r, rect.Left), int64_t(rect.Width()) * 3);
}

void TFrameData::Read12Bit(TStream& stream) {
    if (ByteSize() == 0) return;
    // One row of Cols * 2 bytes is read, then decoded cell by cell. Full scale 0xF becomes 255,
    // stored as 127.
    std::vector<uint8_t> line(size_t(FCols) * 2);
    for (int r = 0; r < FRows; ++r) {
        stream.ReadBuffer(line.data(), int64_t(line.size()));
        for (int c = 0; c < FCols; ++c)
            SetColor(r, c, Decode12Bit(ByteOrder::LoadLE16(&line[size_t(c) * 2])));
    }
}

void TFrameData::Write12Bit(TStream& stream) const {
    if (ByteSize() == 0) return;
    std::vector<uint8_t> line(size_t(FCols) * 2);
    for (int r = 0; r < FRows; ++r) {
        for (int c = 0; c < FCols; ++c)
            ByteOrder::StoreLE16(&line[size_t(c) * 2], Encode12Bit(GetRaw(r, c)));
        stream.WriteBuffer(line.data(), int64_t(line.size()));
    }
}

// ---------------------------------------------------------------- TFrameList

TFrameData* TFrameList::GetFrame(int index) const {
    // `RaiseListIndexError` is expected to throw `EListError`, so no out-of-range index reaches
    // `Items`.
    if (index < 0 || index >= Count()) RaiseListIndexError(index, Count());
    return Items[size_t(index)];
}

int TFrameList::Add(TFrameData* frame) {
    Items.push_back(frame);
    return Count() - 1;
}

// ---------------------------------------------------------------- TSection

void TSection::InsertAfter(int index, std::unique_ptr<TFrameData> frame) {
    // Count 3: index 2 or more appends, index 0 inserts at 1, index -1 inserts at 0.
    if (Count() == 0 || index >= Count() - 1)
        Add(std::move(frame));
    else
        Insert(index + 1, std::move(frame));
}

QString TSection::TooManyEmptyBeats() {
    return QStringLiteral("文件格式错误：没有格子的节拍超过%1拍").arg(MaxEmptyBeats);
}

void TSection::LoadFromStream(TStream& stream, int rows, int cols, int64_t* emptyBeatsLeft) {
    // Field order: current byte, level count, beat count, then rows and columns only when there
    // are beats.
    const bool current = stream.ReadByte() != 0;
    const int32_t levelCount = stream.ReadInt32LE();
    const int32_t n = stream.ReadInt32LE();
    if (n < 0) throw EFormatError("文件格式错误");
    TSection beats;
    if (n > 0) {
        const int32_t r = stream.ReadInt32LE();
        const int32_t c = stream.ReadInt32LE();
        if (r < 0 || c < 0 || int64_t(r) * c > MaxGridCells) throw EFormatError("文件格式错误");
        // The defaults of -1 skip the match against the layer's grid.
        if (rows >= 0 && cols >= 0 && (r != rows || c != cols)) throw EFormatError("文件格式错误");
        // A stream may promise more beats than it holds: check before allocating anything.
        const __int128 bytes = __int128(r) * c * 3 * n;
        if (r > 0 && c > 0) {
            if (bytes > std::numeric_limits<int64_t>::max() || !StreamHolds(stream, int64_t(bytes)))
                throw EFormatError("文件格式错误");
        } else {
            // Beats of zero rows or columns take no bytes, so a budget bounds them. Example: with
            // 65536 left, 70000 such beats are refused before any is made, and 1000 leave 64536
            // for later sections.
            int64_t own = MaxEmptyBeats;
            int64_t& left = emptyBeatsLeft ? *emptyBeatsLeft : own;
            if (n > left) throw EFormatError(TooManyEmptyBeats());
            left -= n;
        }
        for (int32_t i = 0; i < n; ++i) {
            auto f = TFrameData::CreateForRead(r, c);
            f->ReadFromStream(stream);
            beats.Add(std::move(f));
        }
    }
    // Old beats are freed only after every new beat was read, so an exception above leaves the
    // section unchanged.
    FreeAll();
    for (auto& f : beats.Clear())
        Add(std::move(f));
    // The flags are set last, for the same reason.
    Current = current;
    LevelCount = levelCount;
}

void TSection::SaveToStream(TStream& stream) const {
    const int n = Count();
    // Sizes are checked before any byte is written, so a refused section writes nothing.
    if (n > 0) {
        const TFrameData* first = GetFrame(0);
        for (const TFrameData* f : *this)
            if (f->Rows() != first->Rows() || f->Cols() != first->Cols())
                throw ERefused("The beats of a section differ in size");
    }
    stream.WriteByte(Current ? 1 : 0);
    stream.WriteInt32LE(LevelCount);
    stream.WriteInt32LE(n);
    if (n == 0) return;
    // Rows and columns are written once, from beat 0, matching what `LoadFromStream` expects.
    stream.WriteInt32LE(GetFrame(0)->Rows());
    stream.WriteInt32LE(GetFrame(0)->Cols());
    for (const TFrameData* f : *this)
        f->WriteToStream(stream);
}

// ---------------------------------------------------------------- TLineData

void TLineData::Assign(const TLineData& source) {
    *this = source;
}

void TLineData::ShiftChannels(int offset) {
    // Unwired channels keep their numbers: Flags 5 with offset 10 shifts red and blue, not green.
    if (Flags & 1) RedFirst += offset, RedLast += offset;
    if (Flags & 2) GreenFirst += offset, GreenLast += offset;
    if (Flags & 4) BlueFirst += offset, BlueLast += offset;
}

void TLineData::MoveCell(int dRow, int dCol) {
    if (Flags & 7) Row += dRow, Col += dCol;
}

int32_t TLineData::LastWiredLine() const {
    // Starting at 0, negative line numbers never lower the result, and Flags 0 gives 0.
    int32_t last = 0;
    if (Flags & 1) last = std::max({last, RedFirst, RedLast});
    if (Flags & 2) last = std::max({last, GreenFirst, GreenLast});
    if (Flags & 4) last = std::max({last, BlueFirst, BlueLast});
    return last;
}

namespace {
// Stream order of the twelve integer fields; the flags byte follows at offset 52.
int32_t TLineData::*const kLineStreamOrder[] = {
    &TLineData::BlueLast,   &TLineData::BlueFirst,  &TLineData::Col,       &TLineData::ColorCount,
    &TLineData::RedCount,   &TLineData::GreenCount, &TLineData::BlueCount, &TLineData::GreenLast,
    &TLineData::GreenFirst, &TLineData::RedLast,    &TLineData::RedFirst,  &TLineData::Row,
    &TLineData::ColorOrder};
// Thirteen fields of 4 bytes plus the flags byte make 53.
static_assert(sizeof(kLineStreamOrder) / sizeof(kLineStreamOrder[0]) * 4 + 1 == TLineData::StreamSize);
} // namespace

void TLineData::LoadFromStream(TStream& stream) {
    uint8_t b[StreamSize];
    // All 53 bytes are read first, so if the read throws, no field has changed.
    stream.ReadBuffer(b, StreamSize);
    int i = 0;
    for (auto field : kLineStreamOrder)
        this->*field = int32_t(ByteOrder::LoadLE32(b + 4 * i++));
    Flags = b[52];
}

void TLineData::SaveToStream(TStream& stream) const {
    uint8_t b[StreamSize];
    int i = 0;
    for (auto field : kLineStreamOrder)
        ByteOrder::StoreLE32(b + 4 * i++, uint32_t(this->*field));
    b[52] = Flags;
    stream.WriteBuffer(b, StreamSize);
}
