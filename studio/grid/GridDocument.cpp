/*
 * Reads grid-program blocks (a 14-byte big-endian header followed by beats of Rows × Cols × 3
 * bytes) into the current layer of a layer list, and manages the document's layers and progress.
 * The readers build on each other: ReadBeats checks and reads the beats into a new list,
 * ReadGridStream swaps them into the current section and resizes the layer, and LoadGridFiles
 * loads the first file before appending the beats of each further file through SameGridSize and
 * AppendGridStream. Each reader finishes reading before it changes a layer or section, so a short
 * or broken file leaves them as they were.
 */
#include "studio/grid/GridDocument.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QFileInfo>

#include "platform/ByteOrder.h"
#include "platform/Errors.h"

// ---------------------------------------------------------------- TGridFileHeader

TGridFileHeader TGridFileHeader::Read(TStream& stream) {
    // Header layout: beats at offset 0 (4 bytes); rows, columns, cell height and cell width at 4,
    // 6, 8 and 10 (2 bytes each); colour count at 12 and scan type at 13, which makes 14 bytes.
    uint8_t b[Size];
    stream.ReadBuffer(b, Size);
    TGridFileHeader h;
    // The fields are stored most significant byte first.
    h.Beats = ByteOrder::LoadBE32(b);
    h.Rows = ByteOrder::LoadBE16(b + 4);
    h.Cols = ByteOrder::LoadBE16(b + 6);
    h.CellHeight = ByteOrder::LoadBE16(b + 8);
    h.CellWidth = ByteOrder::LoadBE16(b + 10);
    h.ColorCount = b[12];
    h.ScanType = b[13];
    return h;
}

// Uses the same layout as Read, so a written header reads back field for field.
void TGridFileHeader::Write(TStream& stream) const {
    uint8_t b[Size];
    ByteOrder::StoreBE32(b, Beats);
    ByteOrder::StoreBE16(b + 4, Rows);
    ByteOrder::StoreBE16(b + 6, Cols);
    ByteOrder::StoreBE16(b + 8, CellHeight);
    ByteOrder::StoreBE16(b + 10, CellWidth);
    b[12] = ColorCount;
    b[13] = ScanType;
    stream.WriteBuffer(b, Size);
}

// ---------------------------------------------------------------- TGridDocument

TFrameDataLayer* TGridDocument::NewLayer(int rows, int cols) {
    auto layer = std::make_unique<TFrameDataLayer>();
    layer->SetRows(rows);
    layer->SetCols(cols);
    layer->AddSection(std::make_unique<TSection>());
    // Clearing every layer's flag first leaves the new layer as the only current one.
    DeselectLayers();
    layer->Current = true;
    // The pointer is taken before the move, because Layers takes ownership of the layer.
    TFrameDataLayer* added = layer.get();
    Layers.Add(std::move(layer));
    return added;
}

int TGridDocument::CurrentLayerIndex() const {
    TFrameDataLayer* l = CurrentLayer();
    return l ? Layers.IndexOf(l) : -1;
}

void TGridDocument::DeselectLayers() {
    for (TFrameDataLayer* l : Layers)
        l->Current = false;
}

bool TGridDocument::CheckBlockSize(const TGridRect& rect, const TFrameData& frame) const {
    TFrameDataLayer* l = CurrentLayer();
    return l && l->CheckBlockSize(rect, frame, Ui);
}

void TGridDocument::ReportProgress(int64_t first, int64_t last, int64_t current) {
    // A call with no handler or an empty range reports nothing, which also avoids dividing by
    // zero. For example, first 10, last 30 and current 15 give 5 / 20 × 100 = 25.
    if (!OnProgress || first >= last) return;
    OnProgress(int(std::nearbyint(double(current - first) / double(last - first) * 100.0)));
}

void TGridDocument::ProgressDone() {
    if (OnProgress) OnProgress(0);
}

uint32_t TGridDocument::SwapInt32(uint32_t value) {
    // Moves each byte to the mirrored position, so 0x11223344 becomes 0x44332211.
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

uint16_t TGridDocument::SwapInt16(uint16_t value) {
    return uint16_t((value >> 8) | (value << 8));
}

std::vector<std::unique_ptr<TFrameData>>
TGridDocument::ReadBeats(TStream& stream, const TGridFileHeader& header,
                         const std::function<void(int64_t)>& progress) {
    std::vector<std::unique_ptr<TFrameData>> beats;
    const int64_t beatBytes = header.BeatBytes();
    // ReadGridStream also sets its beat count to 0 in this case, so its progress range and the
    // returned list agree.
    if (beatBytes == 0) return beats; // 0 rows or columns: a program without beats
    const int64_t n = header.Beats;
    // Compares the whole beats the stream holds with the count in the header. For example, 32 × 64
    // cells give 6144 bytes per beat, and 500,000 bytes left hold 81 beats, so a header that
    // promises 100 beats is refused before anything is read.
    const int64_t left = StreamBytesLeft(stream);
    // A file may promise more beats than it holds: nothing is allocated for beats it lacks.
    if (n > left / beatBytes || n > std::numeric_limits<int32_t>::max())
        throw EFormatError(
            QStringLiteral("网格文件不完整: 文件头说明有%1拍, 文件只包含%2拍").arg(n).arg(left / beatBytes));
    // A stream that cannot tell its size gets its list grown as the beats arrive.
    if (left != std::numeric_limits<int64_t>::max()) beats.reserve(size_t(n));
    // The beats lie side by side in a few large blocks that the read fills in place.
    int64_t got = 0;
    try {
        // The callback runs for each filled block with the block, the byte offset of its first
        // beat, that beat's overall index and the number of beats in the block. Each beat is a
        // view into the shared block at its own offset.
        got = ReadIntoBlocks(stream, n, beatBytes,
                             [&](const std::shared_ptr<TMemoryBlock>& block, int64_t offset, int64_t first,
                                 int64_t items) {
                                 for (int64_t k = 0; k < items; ++k)
                                     beats.push_back(TFrameData::CreateInBlock(header.Rows, header.Cols, block,
                                                                               offset + k * beatBytes));
                                 if (progress)
                                     for (int64_t k = 0; k < items; ++k)
                                         progress(first + k);
                             });
    } catch (const EReadError&) {
        // A stream that ends early counts as short, so it reaches the same incomplete-file error
        // as a short count.
        got = -1;
    }
    if (got < n)
        throw EFormatError(QStringLiteral("网格文件不完整: 文件头说明有%1拍, 读取时文件提前结束").arg(n));
    return beats;
}

namespace {
// Works out the same percentage as ReportProgress, for the static readers that have no document.
void Report(const TProgressEvent& onProgress, int64_t first, int64_t last, int64_t current) {
    if (!onProgress || first >= last) return;
    onProgress(int(std::nearbyint(double(current - first) / double(last - first) * 100.0)));
}
} // namespace

void TGridDocument::ReadGridStream(TStream& stream) {
    ReadGridStream(Layers, stream, OnProgress);
}

void TGridDocument::LoadGridFile(const QString& name) {
    LoadGridFile(Layers, name, OnProgress);
}

QStringList TGridDocument::LoadGridFiles(const QStringList& names) {
    return LoadGridFiles(Layers, names, OnProgress, Ui);
}

void TGridDocument::ReadGridStream(TFrameDataLayers& layers, TStream& stream,
                                   const TProgressEvent& onProgress) {
    TFrameDataLayer* layer = layers.CurrentLayer();
    // Without a current layer there is nowhere to put the beats, so the read stops before it
    // touches the stream.
    if (!layer) throw ERefused(QStringLiteral("没有当前网格层"));
    TGridFileHeader h;
    try {
        h = TGridFileHeader::Read(stream);
    } catch (const EReadError&) {
        throw EFormatError(QStringLiteral("网格文件不完整: 文件头不足14字节"));
    }
    // Checked before ReadBeats, so an oversized grid is refused before any beat memory is set
    // aside.
    if (int64_t(h.Rows) * h.Cols > MaxGridCells)
        throw EFormatError(QStringLiteral("网格文件的网格太大: %1行, %2列").arg(h.Rows).arg(h.Cols));
    TSection* section = layer->CurrentSection();
    const int64_t n = h.BeatBytes() == 0 ? 0 : int64_t(h.Beats);
    // m is the number of beats already in the section; the first m read beats overwrite them and
    // later ones are appended.
    const int64_t m = section ? section->Count() : 0;
    // Everything is read into new beats first, so that a failed read leaves the layer untouched.
    auto beats = ReadBeats(stream, h, [&](int64_t i) {
        // The percentage is split at m. With n = 10 and m = 4, beat 2 reports 20 (of 0..10) and
        // beat 6 reports 33 (of 4..10).
        if (!section || i < m)
            Report(onProgress, 0, n, i);
        else
            Report(onProgress, m, n, i);
    });

    // From here on nothing can fail on a short file, because ReadBeats has already thrown for one.
    layer->ClearFrameList(); // beats may be freed below: no view of them may stay
    layer->SetRows(h.Rows);
    layer->SetCols(h.Cols);
    layer->CellHeight = h.CellHeight;
    layer->CellWidth = h.CellWidth;
    layer->ColorCount = h.ColorCount;
    layer->ScanType = h.ScanType;
    if (!section) {
        auto fresh = std::make_unique<TSection>();
        for (auto& b : beats)
            fresh->Add(std::move(b));
        layer->DeselectSections();
        section = fresh.get();
        layer->AddSection(std::move(fresh));
    } else {
        // Beats beyond the file's count are removed, so the section ends with exactly n beats.
        if (n < m) {
            auto dropped = section->DeleteRange(int(n), int(m - n)); // freed on return
        }
        // Existing beat objects get the new contents by move assignment, so pointers to them held
        // elsewhere stay valid. Only the surplus beats are added as new objects.
        for (int64_t i = 0; i < int64_t(beats.size()); ++i) {
            if (i < m)
                *section->GetFrame(int(i)) = std::move(*beats[size_t(i)]); // the beat object stays
            else
                section->Add(std::move(beats[size_t(i)]));
        }
    }
    // Every beat of a layer has the layer's size.
    for (TSection* s : *layer)
        if (s != section)
            for (TFrameData* f : *s)
                f->ResizeKeepingCells(h.Rows, h.Cols);
}

void TGridDocument::LoadGridFile(TFrameDataLayers& layers, const QString& name,
                                 const TProgressEvent& onProgress) {
    // The stream closes when this function returns, including when ReadGridStream throws.
    TFileStream file(name, fmOpenRead | fmShareDenyWrite);
    ReadGridStream(layers, file, onProgress);
}

bool TGridDocument::SameGridSize(TStream& stream, int rows, int cols) {
    try {
        // Skips the 4-byte beat count. The read leaves the position at 8, so callers must rewind
        // before reading the header.
        stream.SetPosition(4);
        uint8_t b[4];
        stream.ReadBuffer(b, 4);
        return ByteOrder::LoadBE16(b) == rows && ByteOrder::LoadBE16(b + 2) == cols;
    } catch (const EVexoError&) {
        // Any library error, for example a stream shorter than 8 bytes, counts as a different
        // size, so the file is skipped rather than aborting the load.
        return false;
    }
}

void TGridDocument::AppendGridStream(TStream& stream, TSection& section) {
    TGridFileHeader h;
    try {
        h = TGridFileHeader::Read(stream);
    } catch (const EReadError&) {
        throw EFormatError(QStringLiteral("网格文件不完整: 文件头不足14字节"));
    }
    // ReadBeats throws before it returns any beat, so the section receives all the beats or none.
    for (auto& b : ReadBeats(stream, h, nullptr))
        section.Add(std::move(b));
}

QStringList TGridDocument::LoadGridFiles(TFrameDataLayers& layers, const QStringList& names,
                                         const TProgressEvent& onProgress, HostUi* ui) {
    QStringList skipped;
    if (names.isEmpty()) return skipped;
    // A pipe or a device among the files refuses the whole open, before any file is read (the
    // files that cannot be added are otherwise skipped).
    for (qsizetype i = 1; i < names.size(); ++i)
        if (const QFileInfo info(names[i]); info.exists() && !info.isFile() && !info.isDir())
            RequireOrdinaryFile(names[i]);
    // Errors from the first file are not caught, so they reach the caller and no further file is
    // tried.
    LoadGridFile(layers, names.front(), onProgress);
    if (names.size() == 1) {
        if (onProgress) onProgress(0);
        return skipped;
    }
    TFrameDataLayer* layer = layers.CurrentLayer();
    // The layer is non-null here because LoadGridFile would have thrown without one. Its size is
    // now the first file's grid size.
    const int rows = layer->Rows(), cols = layer->Cols();
    for (qsizetype i = 1; i < names.size(); ++i) {
        try {
            TFileStream file(names[i], fmOpenRead | fmShareDenyWrite);
            if (!SameGridSize(file, rows, cols)) {
                skipped << names[i];
                continue;
            }
            // Rewinds after SameGridSize moved the position to offset 8, so that the header is
            // read from its start.
            file.SetPosition(0);
            // The frame list is cleared before the section grows, as ReadGridStream does before it
            // changes beats.
            layer->ClearFrameList();
            AppendGridStream(file, *layer->CurrentSection());
        } catch (const EVexoError&) {
            skipped << names[i];
        }
    }
    if (onProgress) onProgress(0);
    if (!skipped.isEmpty() && ui) {
        QStringList shown;
        // The warning shows only file names without their folders, one per line separated by '\r'.
        // The returned list keeps the full paths.
        for (const QString& s : skipped)
            shown << QFileInfo(s).fileName();
        ui->Warning(QStringLiteral("以下文件的网格大小不同或文件不完整, 没有添加:\r%1")
                        .arg(shown.join(QStringLiteral("\r"))));
    }
    return skipped;
}
