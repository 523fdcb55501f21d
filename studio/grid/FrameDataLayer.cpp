/*
 * Holds one grid layer as a list of sections of beats, along with the layer-wide size and display
 * settings, and reads, writes and exports it. Beat access, block copy, multiply and paste act on
 * the section flagged Current. FrameList is a flat view of the beats of all sections in order; it
 * is rebuilt on demand and padded by repetition, or wrapped by RepeatedLength, so layers of
 * different lengths play together. Loading reads into a separate layer and only then moves it in,
 * so a stream that throws leaves the layer as it was; TFrameDataLayers does the same for the whole
 * set of layers.
 */
#include "studio/grid/FrameDataLayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Errors.h"
#include "studio/grid/GridDocument.h"

namespace {
// Message used for the format errors thrown in this file.
const char* const kCorrupt = "文件格式错误";

// Smallest stream forms, used to bound counts before anything is allocated.
constexpr int64_t kMinSectionBytes = 1 + 4 + 4;
// Fewest bytes a section or a layer can occupy. A layer is five 32-bit values, two bytes, three
// more 32-bit values and the wiring flag, 35 bytes in all, matching what ReadLayer reads around
// its sections.
constexpr int64_t kMinLayerBytes = 5 * 4 + 1 + 1 + 4 + 4 + 4 + 1;

// Rejects a negative count, or a count whose smallest stream form is larger than what the stream
// holds; for example, 1000 sections need 9000 bytes. A unit size of 0 checks only the sign.
void CheckCount(int64_t count, int64_t unitBytes, TStream& stream) {
    if (count < 0 || (unitBytes > 0 && !StreamHolds(stream, count * unitBytes))) throw EFormatError(kCorrupt);
}
} // namespace

// ---------------------------------------------------------------- TFrameDataLayer

TFrameDataLayer::TFrameDataLayer() = default;

// FrameList holds pointers to the sections' beats, so it is emptied before the sections are
// destroyed.
TFrameDataLayer::~TFrameDataLayer() {
    FrameList.Clear();
}

// Negative sizes become 0. Only the blank frame is resized; beats already in sections keep their
// size, which SaveToStream and ExportToStream later check.
void TFrameDataLayer::SetRows(int n) {
    n = std::max(n, 0);
    if (n == FRows) return;
    FRows = n;
    BlankFrame.SetSize(FRows, FCols);
}

void TFrameDataLayer::SetCols(int n) {
    n = std::max(n, 0);
    if (n == FCols) return;
    FCols = n;
    BlankFrame.SetSize(FRows, FCols);
}

// Returns the first section flagged Current, or null when none is. GetFrame therefore counts
// within that section, unlike FrameCount, which sums all sections.
TSection* TFrameDataLayer::CurrentSection() const {
    for (TSection* s : *this)
        if (s->Current) return s;
    return nullptr;
}

TFrameData* TFrameDataLayer::GetFrame(int index) const {
    TSection* s = CurrentSection();
    return s ? s->GetFrame(index) : nullptr;
}

int TFrameDataLayer::FrameCount() const {
    int n = 0;
    for (TSection* s : *this)
        n += s->Count();
    return n;
}

void TFrameDataLayer::DeselectSections() {
    for (TSection* s : *this)
        s->Current = false;
}

void TFrameDataLayer::ResetBlankFrame() {
    BlankFrame = TFrameData(FRows, FCols);
}

// Lists the beats of all sections in order, dropping any repetition padding added earlier.
void TFrameDataLayer::RebuildFrameList() {
    ClearFrameList();
    for (TSection* s : *this)
        for (TFrameData* f : *s)
            FrameList.Add(f);
}

// Appends repeats of the list until it reaches n. With m = 3 and n = 8, one full pass adds 3
// entries, then the first 8 % 3 = 2 are added, for 8 in all. An empty list stays empty. The added
// entries are the same beat pointers again.
void TFrameDataLayer::RepeatToCount(int n) {
    const int m = FrameList.Count();
    if (m == 0) return;
    for (int k = 1; k < n / m; ++k)
        for (int i = 0; i < m; ++i)
            FrameList.Add(FrameList.GetFrame(i));
    for (int i = 0; i < n % m; ++i)
        FrameList.Add(FrameList.GetFrame(i));
}

// Returns the beat played at an index, wrapping round the list: with 4 beats and RepeatedLength
// 10, beat 9 plays entry 1. Indexes at or past the larger of the two give null.
const TFrameData* TFrameDataLayer::PlayedBeat(int beat) const {
    const int n = FrameList.Count();
    if (beat < 0 || n == 0 || beat >= std::max(n, RepeatedLength)) return nullptr;
    return FrameList.GetFrame(beat % n);
}

// Copies the rectangle from beats start to start + count − 1 of the current section. The bound is
// tested as count > Count − start, so no sum can overflow. If any CopyRect fails, the blocks
// already copied are discarded and null is returned; count 0 gives an empty section.
std::unique_ptr<TSection> TFrameDataLayer::CopyBlock(int start, int count, const TGridRect& rect) const {
    TSection* s = CurrentSection();
    if (!s || start < 0 || count < 0 || count > s->Count() - start) return nullptr;
    auto block = std::make_unique<TSection>();
    for (int i = start; i < start + count; ++i) {
        auto part = s->GetFrame(i)->CopyRect(rect);
        if (!part) return nullptr;
        block->Add(std::move(part));
    }
    return block;
}

// Returns true when the rectangle matches the beat's size. Otherwise it warns through ui, when one
// is given, passing the beat's rows and columns and the rectangle's height and width, and returns
// false.
bool TFrameDataLayer::CheckBlockSize(const TGridRect& rect, const TFrameData& frame, HostUi* ui) const {
    if (rect.Width() == frame.Cols() && rect.Height() == frame.Rows()) return true;
    if (ui)
        ui->Warning(QStringLiteral("块复制的行数:%1,列数%2\r块粘贴的行数:%3,列数:%4")
                        .arg(frame.Rows())
                        .arg(frame.Cols())
                        .arg(rect.Height())
                        .arg(rect.Width()));
    return false;
}

// Counts three units per cell over the beats of all sections, computed in 64 bits.
int64_t TFrameDataLayer::DataSize() const {
    return int64_t(FrameCount()) * FRows * FCols * 3;
}

// Inserts count clones after each beat from first to last of the current section. Working from
// last downwards keeps the indexes of beats still to be handled unchanged: with first 2, last 3
// and count 2, the result is 2 2 2 3 3 3. A count of 0 or less adds nothing.
void TFrameDataLayer::MultiplyFrames(int first, int last, int count) {
    TSection* s = CurrentSection();
    if (!s || s->Count() == 0 || last < first || first < 0 || last >= s->Count()) return;
    for (int i = last; i >= first; --i)
        for (int k = 0; k < count; ++k)
            s->InsertAfter(i, s->GetFrame(i)->Clone());
}

// Pastes the clipboard over the current section from start, times repetitions, each k beats after
// the previous one, in the given orientation. With reversed, the clipboard is taken from its last
// beat backwards. Only the first clipboard beat's size is checked against the rectangle.
void TFrameDataLayer::PasteSectionOriented(int start, const TGridRect& rect, const TSection* section,
                                           int times, int mode, TColor transparent, bool transparentOn,
                                           TPasteOrientation orientation, bool reversed, HostUi* ui) {
    if (!section || section->Count() == 0) return;
    if (!CheckBlockSize(rect, *section->GetFrame(0), ui)) return;
    TSection* target = CurrentSection();
    if (!target || start < 0) return;
    const int k = section->Count();

    // A clipboard beat combined in the given mode, without transparency.
    auto putOnAppended = [&](TFrameData& beat, const TFrameData& clip) {
        switch (orientation) {
        case TPasteOrientation::AsIs:
            beat.Paste(clip, rect, transparent, mode);
            break;
        case TPasteOrientation::Mirrored:
            beat.PasteMirrored(clip, rect, transparent, mode);
            break;
        case TPasteOrientation::Flipped:
            beat.PasteFlipped(clip, rect, transparent, mode);
            break;
        }
    };
    // A clipboard beat put on an existing beat: transparent when asked for.
    auto putOn = [&](TFrameData& beat, const TFrameData& clip) {
        // Without transparency, an existing beat is combined just as an appended one would be.
        // With it, the as-is case goes through Paste with mode 4 instead of mode, while the
        // mirrored and flipped forms keep mode.
        if (!transparentOn) return putOnAppended(beat, clip);
        switch (orientation) {
        case TPasteOrientation::AsIs:
            beat.Paste(clip, rect, transparent, 4);
            break;
        case TPasteOrientation::Mirrored:
            beat.PasteMirroredTransparent(clip, rect, transparent, mode);
            break;
        case TPasteOrientation::Flipped:
            beat.PasteFlippedTransparent(clip, rect, transparent, mode);
            break;
        }
    };
    // Clipboard beat j, counted from the end when reversed: with k = 3 and reversed, j = 0 gives
    // beat 2.
    auto clipAt = [&](int j) -> const TFrameData& { return *section->GetFrame(reversed ? k - 1 - j : j); };

    for (int i = 0; i < times; ++i) {
        const int n = target->Count();
        const int64_t e64 = int64_t(start) + int64_t(i) * k;
        // A repetition whose start would pass the int range is dropped, together with all the ones
        // after it.
        if (e64 > std::numeric_limits<int>::max()) break;
        const int e = int(e64);
        // With 10 beats, start 8 and k = 3, f = 1, so beats 8 and 9 are overwritten and one beat
        // is appended. When f is 0, meaning start is at or past the last beat, nothing is
        // overwritten and all k beats are appended after the end rather than at start.
        const int f = std::max(n - e - 1, 0); // beats after beat e
        int overwritten = 0;
        if (k <= f)
            overwritten = k;
        else if (f > 0)
            overwritten = f + 1; // beat e through the last beat
        for (int j = 0; j < overwritten; ++j)
            putOn(*target->GetFrame(e + j), clipAt(j));
        if (overwritten == k) continue;
        // The rest is appended: clones of the beat that was last when the repetition began, as
        // it stands now, or black beats when the section was empty.
        TFrameData* last = n > 0 ? target->GetFrame(n - 1) : nullptr;
        // The clones are collected first and appended afterwards, so every clone in this
        // repetition comes from the same last beat.
        std::vector<std::unique_ptr<TFrameData>> added;
        for (int j = overwritten; j < k; ++j) {
            auto beat = last ? last->Clone() : TFrameData::Create(FRows, FCols);
            putOnAppended(*beat, clipAt(j));
            added.push_back(std::move(beat));
        }
        for (auto& beat : added)
            target->Add(std::move(beat));
    }
}

void TFrameDataLayer::PasteSection(int start, const TGridRect& rect, const TSection* section, int times,
                                   int mode, TColor transparent, bool transparentOn, HostUi* ui) {
    PasteSectionOriented(start, rect, section, times, mode, transparent, transparentOn,
                         TPasteOrientation::AsIs, false, ui);
}

void TFrameDataLayer::PasteSectionMirroredEx(int start, const TGridRect& rect, const TSection* section,
                                             int times, int mode, TColor transparent, bool transparentOn,
                                             HostUi* ui) {
    PasteSectionOriented(start, rect, section, times, mode, transparent, transparentOn,
                         TPasteOrientation::Mirrored, false, ui);
}

void TFrameDataLayer::PasteSectionFlippedEx(int start, const TGridRect& rect, const TSection* section,
                                            int times, int mode, TColor transparent, bool transparentOn,
                                            HostUi* ui) {
    PasteSectionOriented(start, rect, section, times, mode, transparent, transparentOn,
                         TPasteOrientation::Flipped, false, ui);
}

// A plain mirrored paste: mode 0, colour 0, no transparency.
void TFrameDataLayer::PasteSectionMirrored(int start, const TGridRect& rect, const TSection* section,
                                           int times, HostUi* ui) {
    PasteSectionMirroredEx(start, rect, section, times, 0, 0, false, ui);
}

// A plain flipped paste: mode 0, colour 0, no transparency.
void TFrameDataLayer::PasteSectionFlipped(int start, const TGridRect& rect, const TSection* section,
                                          int times, HostUi* ui) {
    PasteSectionFlippedEx(start, rect, section, times, 0, 0, false, ui);
}

// Reads one layer in the order SaveToStream writes it. Rows and columns are checked against
// MaxGridCells before any section is read at that size, and each count is checked against the
// bytes left before its loop runs. emptyBeatsLeft is a budget shared with the caller and handed to
// each section.
std::unique_ptr<TFrameDataLayer> TFrameDataLayer::ReadLayer(TStream& stream, int64_t& emptyBeatsLeft) {
    auto layer = std::make_unique<TFrameDataLayer>();
    layer->CellWidth = stream.ReadInt32LE();
    layer->CellHeight = stream.ReadInt32LE();
    layer->FRows = stream.ReadInt32LE();
    layer->FCols = stream.ReadInt32LE();
    if (layer->FRows < 0 || layer->FCols < 0 || int64_t(layer->FRows) * layer->FCols > MaxGridCells)
        throw EFormatError(kCorrupt);
    layer->ColorCount = stream.ReadInt32LE();
    layer->ScanType = stream.ReadByte();
    layer->Current = stream.ReadByte() != 0;
    layer->Reserved = stream.ReadInt32LE();
    layer->GridColor = stream.ReadUInt32LE();
    const int32_t sections = stream.ReadInt32LE();
    CheckCount(sections, kMinSectionBytes, stream);
    for (int32_t i = 0; i < sections; ++i) {
        auto s = std::make_unique<TSection>();
        s->LoadFromStream(stream, layer->FRows, layer->FCols, &emptyBeatsLeft);
        layer->Add(std::move(s));
    }
    // A nonzero flag byte means wiring records follow; SaveToStream writes 0 when there are none.
    if (stream.ReadByte() != 0) {
        const int32_t count = stream.ReadInt32LE();
        CheckCount(count, TLineData::StreamSize, stream);
        for (int32_t i = 0; i < count; ++i) {
            auto d = std::make_unique<TLineData>();
            d->LoadFromStream(stream);
            layer->Wiring.Add(std::move(d));
        }
        // The file holds the wiring, not a definition under way: the layer shows its beats, and
        // the wiring frame waits black for the next definition.
        layer->ShowWiringFrame = false;
        layer->WiringFrame = TFrameData::Create(layer->FRows, layer->FCols);
        layer->NextLineAfterWiring();
    }
    return layer;
}

void TFrameDataLayer::NextLineAfterWiring() {
    int64_t last = 0;
    for (const TLineData* d : Wiring)
        last = std::max<int64_t>(last, d->LastWiredLine());
    NextLine = int32_t(std::min<int64_t>(last + 1, std::numeric_limits<int32_t>::max()));
}

// Moves a freshly read layer's settings and sections into this one. Wiring, NextLine and the
// wiring frame move only when read has a wiring frame, which ReadLayer creates only when the
// stream holds wiring; otherwise this layer keeps its own wiring.
void TFrameDataLayer::TakeFrom(TFrameDataLayer& read) {
    ClearFrameList(); // the old beats go: no view of them may stay
    CellWidth = read.CellWidth;
    CellHeight = read.CellHeight;
    FRows = read.FRows;
    FCols = read.FCols;
    ColorCount = read.ColorCount;
    ScanType = read.ScanType;
    Current = read.Current;
    Reserved = read.Reserved;
    GridColor = read.GridColor;
    static_cast<TCustomObjectList<TSection>&>(*this) =
        std::move(static_cast<TCustomObjectList<TSection>&>(read));
    if (read.WiringFrame) {
        Wiring = std::move(read.Wiring);
        NextLine = read.NextLine;
        ShowWiringFrame = false;
        WiringFrame = std::move(read.WiringFrame);
    }
}

// Reading into a separate layer first means an exception from a bad stream leaves this layer
// untouched. The empty-beat budget starts full for this single layer.
void TFrameDataLayer::LoadFromStream(TStream& stream) {
    int64_t emptyBeatsLeft = TSection::MaxEmptyBeats;
    auto read = ReadLayer(stream, emptyBeatsLeft);
    TakeFrom(*read);
}

// Beat sizes are checked before anything is written, so a refusal leaves no partial layer in the
// stream.
void TFrameDataLayer::SaveToStream(TStream& stream) const {
    for (TSection* s : *this)
        for (TFrameData* f : *s)
            if (f->Rows() != FRows || f->Cols() != FCols)
                throw ERefused("网格层中有节拍的大小与网格不一致");
    stream.WriteInt32LE(CellWidth);
    stream.WriteInt32LE(CellHeight);
    stream.WriteInt32LE(FRows);
    stream.WriteInt32LE(FCols);
    stream.WriteInt32LE(ColorCount);
    stream.WriteByte(ScanType);
    stream.WriteByte(Current ? 1 : 0);
    stream.WriteInt32LE(Reserved);
    stream.WriteUInt32LE(GridColor);
    stream.WriteInt32LE(Count());
    for (TSection* s : *this)
        s->SaveToStream(stream);
    if (Wiring.Count() == 0) {
        stream.WriteByte(0);
        return;
    }
    stream.WriteByte(1);
    stream.WriteInt32LE(Wiring.Count());
    for (TLineData* d : Wiring)
        d->SaveToStream(stream);
}

QString TFrameDataLayer::TooLargeForGridFile() {
    return QStringLiteral("网格程序文件的行数、列数和格子大小不能超过65535");
}

// Writes the grid file: a header, then each beat of all sections in order, reporting progress
// after each one. FrameList is rebuilt first, so repetition padding is not exported.
void TFrameDataLayer::ExportToStream(TStream& stream) {
    RebuildFrameList();
    const int n = FrameList.Count();
    // The header stores rows, columns and cell sizes as 16-bit values, so each must lie between 0
    // and 65535; ColorCount is cast to 8 bits.
    for (int v : {FRows, FCols, CellHeight, CellWidth})
        if (v < 0 || v > 0xFFFF) throw ERefused(TooLargeForGridFile());
    for (TFrameData* f : FrameList)
        if (f->Rows() != FRows || f->Cols() != FCols)
            throw ERefused("网格层中有节拍的大小与网格不一致");
    TGridFileHeader h;
    h.Beats = uint32_t(n);
    h.Rows = uint16_t(FRows);
    h.Cols = uint16_t(FCols);
    h.CellHeight = uint16_t(CellHeight);
    h.CellWidth = uint16_t(CellWidth);
    h.ColorCount = uint8_t(ColorCount);
    h.ScanType = ScanType;
    TBufferedWriter writer(stream, 8192);
    h.Write(writer);
    for (int i = 0; i < n; ++i) {
        FrameList.GetFrame(i)->WriteToWriter(writer);
        // Progress is i/n rounded to a percent, so 3 beats report 0, 33 and 67; n is above 0
        // whenever the loop runs.
        if (OnProgress) OnProgress(int(std::nearbyint(double(i) / n * 100.0)));
    }
    writer.Finish();
}

// Commit is reached only when the export returns normally; the busy cursor lasts for the whole
// call.
void TFrameDataLayer::ExportToFile(const QString& name, HostUi* ui) {
    TBusyCursor busy(ui);
    TSafeFileStream file(name);
    ExportToStream(file);
    file.Commit();
}

// ---------------------------------------------------------------- TFrameDataLayers

TFrameDataLayer* TFrameDataLayers::CurrentLayer() const {
    for (TFrameDataLayer* l : *this)
        if (l->Current) return l;
    return nullptr;
}

// Leaves exactly one layer, holding one empty section.
void TFrameDataLayers::Reset() {
    FreeAll();
    auto layer = std::make_unique<TFrameDataLayer>();
    layer->AddSection(std::make_unique<TSection>());
    Add(std::move(layer));
}

// Pads each layer's FrameList by repetition to the longest layer's length; layers without beats
// stay empty.
void TFrameDataLayers::EqualizeFrameCounts() {
    int longest = 0;
    for (TFrameDataLayer* l : *this) {
        l->RebuildFrameList();
        longest = std::max(longest, l->FrameList.Count());
    }
    for (TFrameDataLayer* l : *this)
        l->RepeatToCount(longest);
}

// Instead of padding, stores the longest length in each layer's RepeatedLength, which PlayedBeat
// wraps against, and returns that length.
int TFrameDataLayers::RebuildFrameLists() {
    int longest = 0;
    for (TFrameDataLayer* l : *this) {
        l->RebuildFrameList();
        longest = std::max(longest, l->FrameList.Count());
    }
    for (TFrameDataLayer* l : *this)
        l->RepeatedLength = longest;
    return longest;
}

void TFrameDataLayers::LoadFromStream(TStream& stream) {
    const int32_t count = stream.ReadInt32LE();
    // Each layer needs at least its 4-byte data size plus the 35-byte layer minimum, so the count
    // is checked at 39 bytes apiece.
    CheckCount(count, 4 + kMinLayerBytes, stream);
    for (int32_t i = 0; i < count; ++i)
        stream.ReadInt32LE(); // the layers' data sizes are not needed
    // All layers are read into a separate list, and the current ones are freed only after the last
    // read succeeds, so a bad stream leaves the set unchanged.
    TCustomObjectList<TFrameDataLayer> read;
    // One budget of beats without cells for the whole stream: their sections cost no bytes.
    int64_t emptyBeatsLeft = TSection::MaxEmptyBeats;
    for (int32_t i = 0; i < count; ++i)
        read.Add(TFrameDataLayer::ReadLayer(stream, emptyBeatsLeft));
    FreeAll();
    static_cast<TCustomObjectList<TFrameDataLayer>&>(*this) = std::move(read);
}

void TFrameDataLayers::SaveToStream(TStream& stream) const {
    stream.WriteInt32LE(Count());
    for (TFrameDataLayer* l : *this)
        stream.WriteInt32LE(int32_t(uint32_t(uint64_t(l->DataSize()))));
    for (TFrameDataLayer* l : *this)
        l->SaveToStream(stream);
}
