/*
 * Keeps the beats of a grid program and the operations on them. TFrameData holds one beat as
 * rows×cols cells of three channel bytes, with a counter that every change bumps. TLayer owns an
 * ordered list of beats and can copy, clear, paste over, paste as new beats and delete them. A
 * lone blank beat is remembered by its serial and write count as a placeholder: while it stays
 * unedited, the first beat added or pasted replaces it instead of following it. TLayers keeps the
 * layers and which one is selected, and the layer streams read and write the grid file format; on
 * reading, the 14-byte header is parsed and memory is checked before any beat is built.
 */
#include "forge/FrameDataUnit.h"

#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "platform/HostUi.h"
#include "platform/SystemMemory.h"
#include "studio/grid/BufferedStream.h"
#include "studio/grid/FrameDataLayer.h"

namespace forge {

namespace {

// Shared by GetFrame, DeleteFrame and TLayers::Layer for an index outside the list; it throws
// ERefused carrying the index.
[[noreturn]] void IndexError(int index) {
    throw ERefused(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// Takes the channel byte at a bit offset of 0, 8 or 16; for c = 0x00332211 and shift 8 it gives
// 0x22.
uint8_t Byte(TColor c, int shift) {
    return uint8_t(c >> shift);
}

} // namespace

// ---------------------------------------------------------------- TFrameData

TFrameData::TFrameData(int rows, int cols) : FCols(cols), FRows(rows) {
    // The buffer length is multiplied in size_t, so a grid as large as 40000×40000 does not
    // overflow int before the allocation.
    if (rows < 1 || cols < 1) throw EVexoError(QStringLiteral("行数:%1或列数:%2小于1").arg(rows).arg(cols));
    Cells.assign(size_t(rows) * size_t(cols) * 3, 0);
}

// fileCells must hold at least rows×cols×3 bytes, and each byte is converted by FileToLevel as it
// is stored.
TFrameData::TFrameData(int rows, int cols, const uint8_t* fileCells) : FCols(cols), FRows(rows) {
    if (rows < 1 || cols < 1) throw EVexoError(QStringLiteral("行数:%1或列数:%2小于1").arg(rows).arg(cols));
    // Filled straight from the file's bytes: a large program's beats are not cleared first.
    Cells.assign(fileCells, fileCells + size_t(rows) * size_t(cols) * 3);
    for (uint8_t& c : Cells)
        c = FileToLevel(c);
}

// Takes an existing buffer, which must match the geometry exactly; a mismatch throws instead of
// leaving a beat whose size and cells disagree.
TFrameData::TFrameData(int rows, int cols, TCellBuffer cells) : FCols(cols), Cells(std::move(cells)), FRows(rows) {
    if (rows < 1 || cols < 1) throw EVexoError(QStringLiteral("行数:%1或列数:%2小于1").arg(rows).arg(cols));
    if (Cells.size() != size_t(rows) * size_t(cols) * 3) throw ERefused(QStringLiteral("节拍的单元数与行列不符"));
}

// Copies the geometry and the cells only; the write count is not taken from the other beat.
TFrameData::TFrameData(const TFrameData& other)
    : FCols(other.FCols), Cells(other.Cells), FRows(other.FRows) {}

// The self-check avoids copying a beat onto itself. The bump counts as a write, so a placeholder
// that receives a beat no longer looks untouched.
void TFrameData::Assign(const TFrameData& source) {
    if (&source == this) return;
    FRows = source.FRows;
    FCols = source.FCols;
    Cells = source.Cells;
    ++Writes;
}

// Returns one TColor per cell, reading each cell's three channels from offset i×3.
std::vector<TColor> TFrameData::Data() const {
    std::vector<TColor> out(Cells.size() / 3);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = CellAt(i * 3);
    return out;
}

// Writes outside the grid are ignored. For value 0x00332211 the channels become 0x11, 0x22 and
// 0x33, and the write counter goes up.
void TFrameData::SetCell(int row, int col, TColor value) {
    if (!Contains(row, col)) return;
    uint8_t* p = &Cells[Index(row, col)];
    p[0] = Byte(value, 0);
    p[1] = Byte(value, 8);
    p[2] = Byte(value, 16);
    ++Writes;
}

// A cell outside the grid reads as 0 on every channel.
uint8_t TFrameData::GetChannel(int row, int col, TChannel ch) const {
    return Contains(row, col) ? Cells[Index(row, col) + size_t(ch)] : 0;
}

// The value is cut to its low byte, so 300 is stored as 44.
void TFrameData::SetChannel(int row, int col, TChannel ch, int value) {
    if (!Contains(row, col)) return;
    Cells[Index(row, col) + size_t(ch)] = uint8_t(value);
    ++Writes;
}

// Zeroing every cell counts as a write, so a cleared placeholder stops being one.
void TFrameData::Clear() {
    std::fill(Cells.begin(), Cells.end(), 0);
    ++Writes;
}

// The stream must supply exactly Cells.size() bytes.
void TFrameData::ReadCells(TStream& reader) {
    // The file's bytes are the cells' channels in the same order, at 7 bits each.
    reader.ReadBuffer(Cells.data(), int64_t(Cells.size()));
    // The conversion runs in place over the buffer it reads from; each byte is read before it is
    // replaced.
    SetFileCells(Cells.data());
}

// bytes must hold at least Cells.size() entries.
void TFrameData::SetFileCells(const uint8_t* bytes) {
    for (size_t i = 0; i < Cells.size(); ++i)
        Cells[i] = FileToLevel(bytes[i]);
    ++Writes;
}

// Converts through a separate buffer, so saving leaves the beat's levels unchanged.
void TFrameData::WriteCells(TStream& writer) const {
    std::vector<uint8_t> buf(Cells.size());
    for (size_t i = 0; i < Cells.size(); ++i)
        buf[i] = LevelToFile(Cells[i]);
    writer.WriteBuffer(buf.data(), int64_t(buf.size()));
}

// Each cell takes four stream bytes; the first three become its channels and the fourth is
// dropped. No level conversion is applied.
void TFrameData::ReadRaw(TStream& stream) {
    const size_t n = Cells.size() / 3;
    std::vector<uint8_t> buf(n * 4);
    stream.ReadBuffer(buf.data(), int64_t(buf.size()));
    for (size_t i = 0; i < n; ++i) {
        Cells[i * 3] = buf[i * 4];
        Cells[i * 3 + 1] = buf[i * 4 + 1];
        Cells[i * 3 + 2] = buf[i * 4 + 2];
    }
    ++Writes;
}

// Each cell's colour is stored as a 32-bit little-endian value, so channels 0, 1 and 2 come first,
// followed by the value's top byte.
void TFrameData::WriteRaw(TStream& stream) const {
    const size_t n = Cells.size() / 3;
    std::vector<uint8_t> buf(n * 4);
    for (size_t i = 0; i < n; ++i)
        ByteOrder::StoreLE32(&buf[i * 4], CellAt(i * 3));
    stream.WriteBuffer(buf.data(), int64_t(buf.size()));
}

// ---------------------------------------------------------------- TLayer

TLayer::TLayer() = default;

// Out-of-range indexes throw through IndexError rather than reaching the vector.
TFrameData& TLayer::GetFrame(int index) {
    if (index < 0 || index >= FrameCount()) IndexError(index);
    return *Frames[size_t(index)];
}

const TFrameData& TLayer::GetFrame(int index) const {
    if (index < 0 || index >= FrameCount()) IndexError(index);
    return *Frames[size_t(index)];
}

// True only while the flag is set, the layer has exactly one beat, that beat has the recorded
// serial and its write count is unchanged. Any edit to the blank beat therefore makes it a real
// beat.
bool TLayer::Placeholder() const {
    return PlaceholderFlag && Frames.size() == 1 && Frames[0]->Serial == PlaceholderFrame &&
           Frames[0]->WriteCount() == PlaceholderWrites;
}

// Records the marker only when the layer holds exactly one beat.
void TLayer::SetPlaceholder() {
    if (Frames.size() != 1) return;
    PlaceholderFlag = true;
    PlaceholderFrame = Frames[0]->Serial;
    PlaceholderWrites = Frames[0]->WriteCount();
}

// The new beat takes the layer's size, at least 1×1. It becomes the placeholder only if it is the
// only beat.
void TLayer::AddBlankFrame() {
    Frames.push_back(std::make_unique<TFrameData>(std::max(FRows, 1), std::max(FCols, 1)));
    PlaceholderFlag = false;
    SetPlaceholder();
}

// A null frame is ignored. A placeholder is overwritten in place and keeps its object; otherwise
// the frame is appended. Either way the layer then counts as edited.
void TLayer::AddFrame(std::unique_ptr<TFrameData> frame) {
    if (!frame) return;
    if (Placeholder()) {
        Frames[0]->Assign(*frame);
    } else {
        Frames.push_back(std::move(frame));
    }
    PlaceholderFlag = false;
}

// The frame goes after index `after`. With 5 beats, after = 1 puts it at position 2, after = -1 at
// position 0, and after ≥ 4 appends it.
void TLayer::InsertFrame(int after, std::unique_ptr<TFrameData> frame) {
    if (!frame) return;
    if (Placeholder()) {
        Frames[0]->Assign(*frame);
    } else if (after + 1 < FrameCount()) {
        Frames.insert(Frames.begin() + std::max(after + 1, 0), std::move(frame));
    } else {
        Frames.push_back(std::move(frame));
    }
    PlaceholderFlag = false;
}

// A placeholder takes the last beat of the list, and only the first n-1 copies are inserted. With
// a list of three and at = 0, the layer ends up holding list[0], list[1], list[2].
void TLayer::InsertFrames(int at, const TFrameList& list) {
    if (list.empty()) return;
    size_t n = list.size();
    if (Placeholder()) {
        Frames[0]->Assign(*list.back());
        --n;
    }
    PlaceholderFlag = false;
    // at is clamped to 0..count, so any value inserts somewhere.
    at = std::clamp(at, 0, FrameCount());
    TFrameList copies;
    copies.reserve(n);
    for (size_t i = 0; i < n; ++i)
        copies.push_back(std::make_unique<TFrameData>(*list[i]));
    Frames.insert(Frames.begin() + at, std::make_move_iterator(copies.begin()),
                  std::make_move_iterator(copies.end()));
}

// Never leaves a layer empty: deleting the only beat adds a blank placeholder.
void TLayer::DeleteFrame(int index) {
    if (index < 0 || index >= FrameCount()) IndexError(index);
    Frames.erase(Frames.begin() + index);
    PlaceholderFlag = false;
    if (Frames.empty()) AddBlankFrame();
}

// The range is clamped to existing beats. For example, 10 beats with from = -2 and count = 5
// delete beats 0 to 2.
void TLayer::DeleteFrames(int from, int count) {
    if (count < 1) return;
    // Only the beats that exist are deleted.
    const int first = std::max(from, 0);
    // Computed in 64 bits so that from + count cannot overflow int.
    const int last = std::min<int64_t>(int64_t(from) + count - 1, FrameCount() - 1);
    // Deletes from the back so that the indexes still to be deleted keep their positions.
    for (int i = last; i >= first; --i)
        DeleteFrame(i);
}

// Leaves the layer with no beats. Placeholder() stays false while it is empty, because it needs
// exactly one beat.
void TLayer::ClearFrames() {
    Frames.clear();
    PlaceholderFrame = 0;
}

// Both the beat range and the rectangle are clamped to what exists, so a rectangle partly off the
// grid clears only its part on the grid.
void TLayer::ClearRect(int from, int to, const QRect& rect) {
    from = std::max(from, 0);
    to = std::min(to, FrameCount() - 1);
    for (int f = from; f <= to; ++f) {
        TFrameData& beat = *Frames[size_t(f)];
        for (int r = std::max(rect.top(), 0); r <= std::min(rect.bottom(), beat.Rows() - 1); ++r)
            for (int c = std::max(rect.left(), 0); c <= std::min(rect.right(), beat.Cols() - 1); ++c)
                beat.SetCell(r, c, 0);
    }
}

// from may equal the count when count is 0, which copies nothing. Each copy has the rectangle's
// size and takes the cells that start at its top-left corner.
void TLayer::CopyBlock(int from, int count, const QRect& rect, TFrameList& list) const {
    list.clear();
    if (from < 0 || from > FrameCount() || int64_t(from) + count > FrameCount() || count < 0)
        throw ERefused(QStringLiteral("开始位置和数量不在原列表之中,From:%1,Count:%2").arg(from).arg(count));
    for (int f = from; f < from + count; ++f) {
        const TFrameData& beat = *Frames[size_t(f)];
        auto part = std::make_unique<TFrameData>(rect.height(), rect.width());
        for (int i = 0; i < rect.height(); ++i)
            for (int j = 0; j < rect.width(); ++j)
                part->SetCell(i, j, beat.GetCell(rect.top() + i, rect.left() + j));
        list.push_back(std::move(part));
    }
}

// Copies whole beats by using a rectangle that spans the layer's full grid.
void TLayer::CopyBeats(int from, int count, TFrameList& list) const {
    CopyBlock(from, count, CellRect(0, 0, FCols - 1, FRows - 1), list);
}

// Only an exact match of width and height passes. Otherwise the user is warned through Ui when one
// is set, and the paste is refused.
bool TLayer::CheckPasteSize(const QRect& rect, const TFrameData& clip) const {
    if (rect.width() == clip.Cols() && rect.height() == clip.Rows()) return true;
    if (Ui)
        Ui->MessageBox(QStringLiteral("块复制的行数:%1,列数%2\r块粘贴的行数:%3,列数:%4")
                           .arg(clip.Rows())
                           .arg(clip.Cols())
                           .arg(rect.height())
                           .arg(rect.width()),
                       QStringLiteral("警告"), TMsgIcon::Warning);
    return false;
}

// Mode 1 takes each channel's maximum and mode 2 its minimum. Mode 3 uses the source as a mask:
// black gives black, anything else keeps the destination. Every other mode copies the source. For
// example, mode 1 with source (200,10,0) and destination (50,80,0) gives (200,80,0).
TColor TLayer::CombineCell(TColor source, TColor dest, int mode) {
    switch (mode) {
    case 1:
        return RGB(std::max(Byte(source, 0), Byte(dest, 0)), std::max(Byte(source, 8), Byte(dest, 8)),
                   std::max(Byte(source, 16), Byte(dest, 16)));
    case 2:
        return RGB(std::min(Byte(source, 0), Byte(dest, 0)), std::min(Byte(source, 8), Byte(dest, 8)),
                   std::min(Byte(source, 16), Byte(dest, 16)));
    case 3:
        return source == 0 ? 0 : dest;
    default:
        return source;
    }
}

namespace {

/// The clipboard cell that lands on cell (i, j) of the rectangle in an orientation.
template <typename TOrientT>
TColor OrientedCell(const TFrameData& clip, int i, int j, TOrientT orient, TOrientT mirrored,
                    TOrientT flipped) {
    // Mirrored reads columns from the right and flipped reads rows from the bottom. Normal and
    // reversed read straight, because reversal changes only the order of the beats.
    if (orient == mirrored) return clip.GetCell(i, clip.Cols() - 1 - j);
    if (orient == flipped) return clip.GetCell(clip.Rows() - 1 - i, j);
    return clip.GetCell(i, j);
}

} // namespace

// Writes each clip onto a run of beats from `start`. Clips that do not fit on existing beats are
// written onto new copies of the last beat, which are then appended.
void TLayer::PasteOverImpl(int start, const TFrameList& list, const QRect& rect, TOrient orient,
                           const TOverCell& cell) {
    // Only the first clip's size is checked; the write loop clamps every clip to the rectangle.
    if (list.empty() || !CheckPasteSize(rect, *list[0])) return;
    std::vector<const TFrameData*> order;
    for (const auto& f : list)
        order.push_back(f.get());
    if (orient == TOrient::Reversed) std::reverse(order.begin(), order.end());

    // `appended` tells the cell rule whether the target is a fresh copy rather than an existing
    // beat.
    const auto write = [&](TFrameData& beat, const TFrameData& clip, bool appended) {
        const int h = std::min(clip.Rows(), rect.height());
        const int w = std::min(clip.Cols(), rect.width());
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j) {
                const int r = rect.top() + i, c = rect.left() + j;
                if (!beat.Contains(r, c)) continue;
                const TColor src = OrientedCell(clip, i, j, orient, TOrient::Mirrored, TOrient::Flipped);
                beat.SetCell(r, c, cell(src, beat.GetCell(r, c), appended));
            }
    };

    // An empty layer first gets a beat, because both the gap fill and the appended copies need a
    // last beat to copy.
    if (Frames.empty()) AddBlankFrame();
    start = std::max(start, 0);
    // A paste that starts beyond the last beat first fills the gap with copies of the last beat.
    while (FrameCount() < start)
        Frames.push_back(std::make_unique<TFrameData>(*Frames.back()));
    const int k = int(order.size());
    // d is the last beat's index minus start. A start beyond the old end was filled up to, so d
    // can be -1 here.
    const int d = FrameCount() - start - 1;
    // For example, with 10 beats and start 3, d is 6: up to six clips land on beats 3 to 8. With
    // seven clips, beats 3 to 9 are overwritten and nothing is appended.
    if (k <= d) {
        for (int i = 0; i < k; ++i)
            write(*Frames[size_t(start + i)], *order[size_t(i)], false);
    } else {
        int next = 0;
        // When start is the last beat (d = 0) or lies past it, no existing beat is written and
        // every clip goes onto a new beat.
        if (d > 0) {
            for (int i = 0; i <= d; ++i)
                write(*Frames[size_t(start + i)], *order[size_t(i)], false);
            next = d + 1;
        }
        // Fixed before the loop, so every appended beat copies the same original last beat and not
        // the beat appended just before it.
        const size_t lastBeat = Frames.size() - 1;
        for (int i = next; i < k; ++i) {
            auto beat = std::make_unique<TFrameData>(*Frames[lastBeat]);
            write(*beat, *order[size_t(i)], true);
            Frames.push_back(std::move(beat));
        }
    }
    // The placeholder marking ends once the layer holds more than one beat.
    if (Frames.size() > 1) PlaceholderFlag = false;
}

// Builds one beat per clip from a copy of the template, writes the clip at the rectangle and
// inserts the results. Cells that fall outside the template's grid are dropped by SetCell.
void TLayer::PasteInsertImpl(int start, const TFrameList& list, const TFrameData& templ, const QRect& rect,
                             TOrient orient, const TInsertCell& cell) {
    if (list.empty() || !CheckPasteSize(rect, *list[0])) return;
    std::vector<const TFrameData*> order;
    for (const auto& f : list)
        order.push_back(f.get());
    if (orient == TOrient::Reversed) std::reverse(order.begin(), order.end());

    // The template may be one of this layer's beats: every new beat is built before any change.
    TFrameList beats;
    for (const TFrameData* clip : order) {
        auto beat = std::make_unique<TFrameData>(templ);
        const int h = std::min(clip->Rows(), rect.height());
        const int w = std::min(clip->Cols(), rect.width());
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
                beat->SetCell(rect.top() + i, rect.left() + j,
                              cell(OrientedCell(*clip, i, j, orient, TOrient::Mirrored, TOrient::Flipped)));
        beats.push_back(std::move(beat));
    }

    start = std::max(start, 0);
    // With 5 beats, start 2 inserts the new beats before old beat 2, while start 4 or later
    // appends them after the last beat.
    if (start < FrameCount() - 1) {
        Frames.insert(Frames.begin() + start, std::make_move_iterator(beats.begin()),
                      std::make_move_iterator(beats.end()));
    } else {
        auto it = beats.begin();
        // A placeholder is replaced by the first new beat's object rather than copied into.
        if (Placeholder()) Frames[0] = std::move(*it++);
        Frames.insert(Frames.end(), std::make_move_iterator(it), std::make_move_iterator(beats.end()));
    }
    PlaceholderFlag = false;
}

// Transparent paste keeps the destination where the source is black, but only on existing beats.
// Appended copies always combine in the given mode.
void TLayer::PasteOver(int start, const TFrameList& list, const QRect& rect, bool transparent, int mode) {
    PasteOverImpl(start, list, rect, TOrient::Normal, [=](TColor s, TColor d, bool appended) {
        return (!appended && transparent && s == 0) ? d : CombineCell(s, d, mode);
    });
}

namespace {

// Beats appended by the mirrored, flipped and reversed pastes are written in mode 0.
auto OtherOrientationCell(bool transparent, int mode) {
    return [=](TColor s, TColor d, bool appended) {
        if (appended) return TLayer::CombineCell(s, d, 0);
        return (transparent && s == 0) ? d : TLayer::CombineCell(s, d, mode);
    };
}

} // namespace

void TLayer::PasteOverMirrored(int start, const TFrameList& list, const QRect& rect, bool transparent,
                               int mode) {
    PasteOverImpl(start, list, rect, TOrient::Mirrored, OtherOrientationCell(transparent, mode));
}

void TLayer::PasteOverFlipped(int start, const TFrameList& list, const QRect& rect, bool transparent,
                              int mode) {
    PasteOverImpl(start, list, rect, TOrient::Flipped, OtherOrientationCell(transparent, mode));
}

void TLayer::PasteOverReversed(int start, const TFrameList& list, const QRect& rect, bool transparent,
                               int mode) {
    PasteOverImpl(start, list, rect, TOrient::Reversed, OtherOrientationCell(transparent, mode));
}

// The rectangle comes from the first clip's size, so the size check always passes. On a smaller
// layer, cells beyond its grid are skipped by the Contains check.
void TLayer::PasteWholeGrid(int start, const TFrameList& list) {
    if (list.empty()) return;
    PasteOver(start, list, CellRect(0, 0, list[0]->Cols() - 1, list[0]->Rows() - 1), false, 0);
}

// The insert variants differ only in orientation; each clip cell is written unchanged.
void TLayer::PasteInsert(int start, const TFrameList& list, const TFrameData& templ, const QRect& rect) {
    PasteInsertImpl(start, list, templ, rect, TOrient::Normal, [](TColor s) { return s; });
}

void TLayer::PasteInsertMirrored(int start, const TFrameList& list, const TFrameData& templ,
                                 const QRect& rect) {
    PasteInsertImpl(start, list, templ, rect, TOrient::Mirrored, [](TColor s) { return s; });
}

void TLayer::PasteInsertFlipped(int start, const TFrameList& list, const TFrameData& templ,
                                const QRect& rect) {
    PasteInsertImpl(start, list, templ, rect, TOrient::Flipped, [](TColor s) { return s; });
}

void TLayer::PasteInsertReversed(int start, const TFrameList& list, const TFrameData& templ,
                                 const QRect& rect) {
    PasteInsertImpl(start, list, templ, rect, TOrient::Reversed, [](TColor s) { return s; });
}

// Pure white source cells become forWhite and pure red ones become forRed. Every other cell keeps
// the destination, which on an appended beat is the copied last beat.
void TLayer::PasteTwoColours(int start, const TFrameList& list, const QRect& rect, TColor forWhite,
                             TColor forRed) {
    PasteOverImpl(start, list, rect, TOrient::Normal, [=](TColor s, TColor d, bool) {
        if (s == RGB(255, 255, 255)) return forWhite;
        if (s == RGB(255, 0, 0)) return forRed;
        return d;
    });
}

// Each source cell's level is read from the channel chosen by levelKey and recoloured by
// outputKey. For example, levelKey (0,255,0) with source (10,200,30) gives 200, and outputKey
// (0,255,255) then gives (0,200,200).
void TLayer::InsertRecoloured(int start, const TFrameList& list, const TFrameData& templ, const QRect& rect,
                              TColor levelKey, TColor outputKey) {
    PasteInsertImpl(start, list, templ, rect, TOrient::Normal,
                    [=](TColor s) { return KeyedColour(outputKey, ChannelLevel(s, levelKey)); });
}

// Keys (255,0,0), (255,255,0) and (255,0,255) read channel byte 0. Keys (0,255,0) and (0,255,255)
// read byte 8, and keys (0,0,255) and (255,255,255) read byte 16. Any other key gives 0.
int TLayer::ChannelLevel(TColor colour, TColor key) {
    if (key == RGB(255, 0, 0) || key == RGB(255, 255, 0) || key == RGB(255, 0, 255)) return Byte(colour, 0);
    if (key == RGB(0, 255, 0) || key == RGB(0, 255, 255)) return Byte(colour, 8);
    if (key == RGB(0, 0, 255) || key == RGB(255, 255, 255)) return Byte(colour, 16);
    return 0;
}

// Every component that is 255 in the key becomes v; keys outside the seven listed give black.
TColor TLayer::KeyedColour(TColor key, int v) {
    if (key == RGB(255, 0, 0)) return RGB(v, 0, 0);
    if (key == RGB(255, 255, 0)) return RGB(v, v, 0);
    if (key == RGB(0, 255, 0)) return RGB(0, v, 0);
    if (key == RGB(0, 255, 255)) return RGB(0, v, v);
    if (key == RGB(0, 0, 255)) return RGB(0, 0, v);
    if (key == RGB(255, 0, 255)) return RGB(v, 0, v);
    if (key == RGB(255, 255, 255)) return RGB(v, v, v);
    return 0;
}

// ---------------------------------------------------------------- beat sequence

std::unique_ptr<IBeat> TFrameBeat::Clone() const {
    // Always makes an owned deep copy, whether the original wraps an owned or a borrowed beat.
    return std::make_unique<TFrameBeat>(std::make_unique<TFrameData>(*Frame));
}

// An owned frame is handed over and Frame is cleared so it no longer points at it. A borrowed
// frame is copied, so the layer that holds it is left untouched.
std::unique_ptr<TFrameData> TFrameBeat::TakeFrame() {
    if (Own) {
        Frame = nullptr;
        return std::move(Own);
    }
    return std::make_unique<TFrameData>(*Frame);
}

// Out-of-range indexes give null instead of throwing.
std::unique_ptr<IBeat> TLayer::Beat(int index) {
    if (index < 0 || index >= FrameCount()) return nullptr;
    return std::make_unique<TFrameBeat>(*Frames[size_t(index)]);
}

std::unique_ptr<IBeat> TLayer::NewBeat() const {
    return std::make_unique<TFrameBeat>(std::make_unique<TFrameData>(std::max(FRows, 1), std::max(FCols, 1)));
}

// Beats of another kind or another size are silently ignored. An empty layer just receives the
// beat; otherwise index -1 or lower inserts it at the front.
void TLayer::InsertAfter(int index, std::unique_ptr<IBeat> beat) {
    auto* frameBeat = dynamic_cast<TFrameBeat*>(beat.get());
    if (!frameBeat) return;
    // Every beat of a layer has the layer's size.
    if (frameBeat->Rows() != FRows || frameBeat->Cols() != FCols) return;
    std::unique_ptr<TFrameData> frame = frameBeat->TakeFrame();
    if (Frames.empty()) {
        Frames.push_back(std::move(frame));
        return;
    }
    InsertFrame(std::max(index, -1), std::move(frame));
}

// Unlike DeleteFrame, an out-of-range index is ignored instead of throwing.
void TLayer::DeleteBeat(int index) {
    if (index >= 0 && index < FrameCount()) DeleteFrame(index);
}

// ---------------------------------------------------------------- TLayers

TLayers::TLayers() {
    Reset();
}

// Starts over with a single selected layer and restarts numbering of unnamed layers at 1.
void TLayers::Reset() {
    Counter = 1;
    List.clear();
    AddLayer(QStringLiteral("底管"));
}

// An empty name gives a numbered name, and only then does the counter advance. The new layer
// becomes the only selected one and shares the list's Ui.
TLayer& TLayers::AddLayer(const QString& name) {
    auto layer = std::make_unique<TLayer>();
    if (name.isEmpty()) {
        layer->Name = QStringLiteral("第%1层").arg(Counter);
        ++Counter;
    } else {
        layer->Name = name;
    }
    for (auto& l : List)
        l->Selected = false;
    layer->Selected = true;
    layer->Ui = Ui;
    List.push_back(std::move(layer));
    return *List.back();
}

// Returns the first selected layer, or null when none is selected.
TLayer* TLayers::SelectedLayer() const {
    for (const auto& l : List)
        if (l->Selected) return l.get();
    return nullptr;
}

TLayer& TLayers::Layer(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return *List[size_t(index)];
}

// Layers and counters change owners, but each list keeps its own Ui, which is reassigned to the
// layers it now holds.
void TLayers::Swap(TLayers& other) {
    std::swap(Counter, other.Counter);
    List.swap(other.List);
    for (auto& l : List)
        l->Ui = Ui;
    for (auto& l : other.List)
        l->Ui = other.Ui;
}

void TLayers::SetHostUi(HostUi* ui) {
    Ui = ui;
    for (auto& l : List)
        l->Ui = ui;
}

// ---------------------------------------------------------------- layer streams

uint64_t ProgramMemory(int64_t beats, int rows, int cols) {
    // Counts rows×cols×3 bytes plus BeatOverhead per beat in 64 bits, and at least one beat so
    // that the blank beat of an empty program is included.
    const uint64_t beat = uint64_t(std::max(rows, 0)) * uint64_t(std::max(cols, 0)) * 3 + BeatOverhead;
    return uint64_t(std::max<int64_t>(beats, 1)) * beat;
}

QString ProgramMemoryMessage(int64_t beats, int rows, int cols, uint64_t needed, uint64_t available) {
    return QStringLiteral("内存不足: %1 拍 %2×%3 网格的程序需要 %4 MB, 可用 %5 MB")
        .arg(std::max<int64_t>(beats, 1))
        .arg(rows)
        .arg(cols)
        .arg(SystemMemory::Megabytes(needed), SystemMemory::Megabytes(available));
}

QString BlankBeatTooLargeMessage(int rows, int cols) {
    return QStringLiteral("文件中没有节拍,网格规格%1行X%2列超过能编辑的大小(最多%3个格子)")
        .arg(rows)
        .arg(cols)
        .arg(MaxBlankBeatCells);
}

void TCustomLayerStream::ReadLayers(TStream&) {}
void TCustomLayerStream::WriteLayers(TStream&) {}

// The file's size is kept in Size before reading, because ReadLayers derives the beat count from
// it.
void TCustomLayerStream::LoadFromFile(const QString& name) {
    TFileStream file(name, fmOpenRead | fmShareDenyWrite);
    Size = file.GetSize();
    file.SetPosition(0);
    TBufferedReader reader(file, 4096);
    ReadLayers(reader);
}

// The writer is closed in its own scope, so Finish has flushed everything before Commit is called.
void TCustomLayerStream::SaveToFile(const QString& name) {
    TSafeFileStream file(name);
    {
        TBufferedWriter writer(file, 4096);
        WriteLayers(writer);
        writer.Finish();
    }
    file.Commit();
}

// The header is 14 bytes: a big-endian 32-bit beat count, 16-bit rows, columns, cell height and
// cell width, then one byte of base colours and one of scan type. Everything goes into the single
// layer that Reset leaves.
void TOldLayerStream::ReadLayers(TStream& reader) {
    if (!Layers) return;
    Layers->Reset();
    TLayer& layer = *Layers->SelectedLayer();
    uint8_t h[14];
    reader.ReadBuffer(h, sizeof h);
    const uint32_t promised = ByteOrder::LoadBE32(h);
    const int rows = ByteOrder::LoadBE16(h + 4);
    const int cols = ByteOrder::LoadBE16(h + 6);
    // The beat count divides by the geometry.
    if (rows < 1 || cols < 1) throw EFormatError(QStringLiteral("文件格式错误"));
    // The count comes from the file size, not the header. For example, a 16×32 grid in a file of
    // 3086 bytes gives (3086−14)/3/16/32 = 2 beats.
    const int64_t n = std::max<int64_t>(Size - 14, 0) / 3 / rows / cols;
    // A file cut short gives the whole beats it holds; one whose header promises beats but that
    // holds not a single one is no program of that grid (a text file, a damaged header), and its
    // blank beat alone could take gigabytes.
    if (promised != 0 && n == 0) throw EFormatError(QStringLiteral("文件所说的节拍数超过它所含的数据"));
    // A file without beats costs the memory of the blank beat it opens with, which its bytes do
    // not hold: only a grid a user could make is opened so, whatever memory the machine has free.
    if (n == 0 && int64_t(rows) * cols > MaxBlankBeatCells)
        throw ERefused(BlankBeatTooLargeMessage(rows, cols));
    // Any grid the header's 16 bits hold is read when its beats fit in memory; that is checked
    // before the first beat is made, counting the blank beat a program without beats gets.
    const uint64_t budget = MemoryBudget ? MemoryBudget : SystemMemory::AvailableMemory();
    const uint64_t needed = ProgramMemory(n, rows, cols);
    if (budget && needed > budget) throw ERefused(ProgramMemoryMessage(n, rows, cols, needed, budget));
    layer.SetRows(rows);
    layer.SetCols(cols);
    layer.CellHeight = ByteOrder::LoadBE16(h + 8);
    layer.CellWidth = ByteOrder::LoadBE16(h + 10);
    layer.BaseColors = h[12];
    layer.ScanType = h[13];
    // This blank beat is a placeholder that the first beat read overwrites, so an empty file still
    // yields one beat.
    layer.AddBlankFrame();
    // The beats lie side by side in a few large blocks that the read fills; each piece is turned
    // into levels in place while it is fresh in the cache.
    const int64_t beatBytes = int64_t(rows) * cols * 3;
    // Returns how many beats were read. The callback gets each filled block with the byte offset,
    // the index of its first beat and the count of beats in it.
    const int64_t got = ReadIntoBlocks(
        reader, n, beatBytes,
        [&](const std::shared_ptr<TMemoryBlock>& block, int64_t offset, int64_t first, int64_t items) {
            uint8_t* p = block->Data() + offset;
            const int64_t e = items * beatBytes;
            int64_t i = 0;
            // Eight bytes at a time: each byte shifted left within its own byte, its low bit kept.
            for (; i + 8 <= e; i += 8) {
                uint64_t w;
                std::memcpy(&w, p + i, 8);
                // For byte 0x41 this gives 0x82 | 0x01 = 0x83. The mask drops the bit carried in
                // from the neighbouring byte, so each byte's top bit is lost.
                w = ((w << 1) & 0xFEFEFEFEFEFEFEFEull) | (w & 0x0101010101010101ull);
                std::memcpy(p + i, &w, 8);
            }
            for (; i < e; ++i)
                p[i] = TFrameData::FileToLevel(p[i]);
            // Each beat is built over its slice of the shared block at its offset.
            for (int64_t k = 0; k < items; ++k)
                layer.AddFrame(std::make_unique<TFrameData>(
                    rows, cols, TCellBuffer(block, size_t(offset + k * beatBytes), size_t(beatBytes))));
            // Reports the percentage of the counted beats done so far.
            if (OnProgress) OnProgress(int((first + items) * 100 / n));
        });
    // The file ended before the size it had when opened.
    if (got < n) throw EReadError(ReadErrorText());
}

// Every layer is checked before any byte is written, so a refusal leaves the output empty. Each
// layer's header and beats are then written one after another.
void TOldLayerStream::WriteLayers(TStream& writer) {
    if (!Layers) return;
    // The header holds 16-bit sizes: a larger one would be cut to its low bits and no longer
    // match the beats, so nothing is written.
    for (int l = 0; l < Layers->Count(); ++l) {
        const TLayer& layer = Layers->Layer(l);
        for (int v : {layer.Rows(), layer.Cols(), layer.CellHeight, layer.CellWidth})
            if (v < 0 || v > 0xFFFF) throw ERefused(TFrameDataLayer::TooLargeForGridFile());
    }
    for (int l = 0; l < Layers->Count(); ++l) {
        const TLayer& layer = Layers->Layer(l);
        writer.WriteInt32BE(layer.FrameCount());
        writer.WriteInt16BE(int16_t(layer.Rows() & 0xFFFF));
        writer.WriteInt16BE(int16_t(layer.Cols() & 0xFFFF));
        writer.WriteInt16BE(int16_t(layer.CellHeight & 0xFFFF));
        writer.WriteInt16BE(int16_t(layer.CellWidth & 0xFFFF));
        writer.WriteByte(uint8_t(layer.BaseColors));
        writer.WriteByte(layer.ScanType);
        for (int f = 0; f < layer.FrameCount(); ++f)
            layer.GetFrame(f).WriteCells(writer);
    }
}

} // namespace forge
