/*
 * Keeps the undo and redo journals as compressed records in two files per journal, with an
 * in-memory table of each record's offset, length and placeholder flag. Push writes a record
 * before an edit and empties the partner journal. PopRecord reads back the newest record, and
 * Replay applies it to the bound layer while recording the inverse on the partner, so undo and
 * redo feed each other; PopRecord then truncates the record away. Kinds 2 and 3 carry the raw
 * beats they save, kinds 0 and 1 only start and count.
 */
#include "forge/UndoUnit.h"

#include <algorithm>

#include <QFile>

#include "forge/FrameDataUnit.h"
#include "forge/VRCompressUnit.h"
#include "platform/WorkFolder.h"

namespace forge {

namespace {

bool ReadExactly(TStream& s, void* buffer, int64_t count) {
    return s.Read(buffer, count) == count;
}

bool ReadInt32(TStream& s, int32_t& v) {
    uint8_t b[4];
    if (!ReadExactly(s, b, 4)) return false;
    // Little-endian, matching WriteInt32LE in PushRecord.
    v = int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
    return true;
}

/// Reads `count` beats of the layer's size; false when the record holds fewer or more bytes.
bool ReadFrames(TStream& s, const TLayer& layer, int count, TFrameList& frames) {
    // Four bytes per cell, the size WriteRaw writes per beat.
    const size_t bytes = size_t(layer.Rows()) * size_t(layer.Cols()) * 4;
    std::vector<uint8_t> buf(bytes);
    for (int i = 0; i < count; ++i) {
        if (!ReadExactly(s, buf.data(), int64_t(bytes))) return false;
        auto frame = std::make_unique<TFrameData>(layer.Rows(), layer.Cols());
        TMemoryStream m(buf);
        frame->ReadRaw(m);
        frames.push_back(std::move(frame));
    }
    uint8_t extra;
    // Trying one more byte after the last beat is how leftover data is detected.
    return s.Read(&extra, 1) == 0;
}

} // namespace

// ---------------------------------------------------------------- TUndo

TUndo::TUndo(const QString& firstFile, const QString& secondFile)
    : FirstFile(firstFile), SecondFile(secondFile) {}

void TUndo::InitFiles() {
    for (const QString* name : {&FirstFile, &SecondFile})
        TFileStream(*name, fmCreate);
}

void TUndo::Push(int start, int count, int kind) {
    if (!Enabled) return;
    PushRecord(start, count, kind);
    // The partner only forgets its count; its files stay until overwritten.
    if (Partner) Partner->Reset();
}

void TUndo::PushRecord(int start, int count, int kind) {
    if (!Enabled) return;
    const bool saves = kind == ukDeleting || kind == ukOverwriting;
    if (saves) {
        // Only beats that exist can be saved.
        const int beats = Layer ? Layer->FrameCount() : 0;
        // With 5 beats, start 3 and count 10 save 2 beats; start 5 saves none.
        count = (start < 0 || start >= beats) ? 0 : std::clamp(count, 0, beats - start);
    }

    TMemoryStream record;
    {
        // Record layout: kind byte, start and count as 32-bit little-endian, then the saved beats;
        // Finish flushes the last block before the record's bytes are copied out.
        TVRCompressStream packer(record);
        packer.WriteByte(uint8_t(kind));
        packer.WriteInt32LE(start);
        packer.WriteInt32LE(count);
        if (saves)
            for (int i = 0; i < count; ++i)
                Layer->GetFrame(start + i).WriteRaw(packer);
        packer.Finish();
    }

    // At 200 records the count drops to 100 and the tables and file names swap, so the file that
    // held records 0..99 becomes the second file and is rewritten from offset 0 by the next
    // record, index 100.
    if (RecordCount >= MaxRecords) {
        // The oldest 100 records go; their file takes the next ones.
        RecordCount = TableSize;
        FirstTable = SecondTable;
        SecondTable = {};
        std::swap(FirstFile, SecondFile);
    }
    // The first record of each file starts at 0; any other follows the previous record's end.
    const bool fileStart = RecordCount == 0 || RecordCount == TableSize;
    const int64_t offset =
        fileStart ? 0 : int64_t(Entry(RecordCount - 1).Offset) + Entry(RecordCount - 1).Length;
    const QString& name = FileOf(RecordCount);
    {
        // An existing file is opened, not recreated, to keep earlier records; SetSize then cuts
        // off anything left past this record.
        TFileStream file(name, QFile::exists(name) ? fmOpenReadWrite | fmShareExclusive : fmCreate);
        file.SetPosition(offset);
        file.WriteBuffer(record.Memory(), record.GetSize());
        file.SetSize(offset + record.GetSize());
    }
    Entry(RecordCount) = TEntry{int32_t(offset), int32_t(record.GetSize()), Layer && Layer->Placeholder()};
    ++RecordCount;
}

void TUndo::PopRecord() {
    if (!Enabled || RecordCount <= 0) return;
    // Decremented first, so the index names the newest record.
    --RecordCount;
    const QString& name = FileOf(RecordCount);
    // With its file gone the record is dropped and the layer left as is.
    if (!QFile::exists(name)) return;
    const TEntry entry = Entry(RecordCount);
    TFileStream file(name, fmOpenReadWrite | fmShareExclusive);
    TMemoryStream record;
    record.SetSize(entry.Length);
    file.SetPosition(entry.Offset);
    file.ReadBuffer(record.Memory(), entry.Length);
    {
        TVRUnCompressStream unpacker(record);
        Replay(unpacker, entry.Placeholder);
    }
    // The file is cut at the record's offset, removing it whatever Replay returned.
    file.SetSize(entry.Offset);
}

bool TUndo::Replay(TStream& stream, bool placeholder) {
    uint8_t kind;
    int32_t start, count;
    if (!Layer || !ReadExactly(stream, &kind, 1) || !ReadInt32(stream, start) || !ReadInt32(stream, count))
        return false;
    const int beats = Layer->FrameCount();
    if (start < 0 || count < 0) return false;
    switch (kind) {
    case ukAppended:
    case ukInserted:
        if (int64_t(start) + count > beats) return false;
        // The inverse is recorded before the beats go, so the partner can still save them;
        // PushRecord, unlike Push, leaves this journal's records alone.
        if (Partner) Partner->PushRecord(start, count, ukDeleting);
        Layer->DeleteFrames(start, count);
        // The beat before the removed ones, floored to 0 below.
        BeatToShow = start - 1;
        break;
    case ukDeleting: {
        if (start > beats) return false;
        TFrameList frames;
        if (!ReadFrames(stream, *Layer, count, frames)) return false;
        if (Partner) Partner->PushRecord(start, count, ukInserted);
        Layer->InsertFrames(start, frames);
        // A saved blank placeholder comes back as the blank, not as a beat of the user's.
        if (placeholder) Layer->SetPlaceholder();
        BeatToShow = start;
        break;
    }
    case ukOverwriting: {
        if (int64_t(start) + count > beats) return false;
        TFrameList frames;
        if (!ReadFrames(stream, *Layer, count, frames)) return false;
        // The partner saves the current beats before they are replaced by the saved ones.
        if (Partner) Partner->PushRecord(start, count, ukOverwriting);
        for (int i = 0; i < count; ++i)
            Layer->GetFrame(start + i).Assign(*frames[size_t(i)]);
        // Restoring counts as a write; the blank it restores is the untouched one again.
        if (placeholder) Layer->SetPlaceholder();
        BeatToShow = start;
        break;
    }
    default:
        return false;
    }
    BeatToShow = std::max(BeatToShow, 0);
    return true;
}

// ---------------------------------------------------------------- TJournals

TJournals::TJournals() {
    const QString folder = WorkFolder::ProcessFolder();
    Undo =
        std::make_unique<TUndo>(folder + QStringLiteral("undo00.dat"), folder + QStringLiteral("undo01.dat"));
    Redo =
        std::make_unique<TUndo>(folder + QStringLiteral("redo00.dat"), folder + QStringLiteral("redo01.dat"));
    // Linked both ways, so an undo pop fills redo and a redo pop fills undo.
    Undo->Partner = Redo.get();
    Redo->Partner = Undo.get();
}

void TJournals::Bind(TLayer* layer) {
    Undo->Layer = layer;
    Redo->Layer = layer;
    // Records of another layer would not fit this one, so both are emptied.
    Reset();
}

void TJournals::Reset() {
    Undo->Reset();
    Redo->Reset();
}

void TJournals::InitUndoFiles() {
    Undo->InitFiles();
    Redo->InitFiles();
}

void TJournals::SetEnabled(bool on) {
    Undo->Enabled = on;
    Redo->Enabled = on;
    if (!on) Reset();
}

} // namespace forge
