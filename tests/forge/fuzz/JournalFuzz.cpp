// libFuzzer target for VexoForge's undo journal replay and the block-compressed stream its
// records are kept in. The first byte chooses the form of the rest: even, a plain record; odd, a
// compressed stream holding the record, read the way a pop reads it.
// - A record that does not fit the layer is dropped: the layer and the partner journal stay as
//   they were. One that is replayed records its inverse in the partner journal, and popping that
//   record gives the layer back exactly as it was before the replay.
// - A compressed stream either raises one of our own errors or yields bytes that, compressed again
//   and read back, are the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QTemporaryDir>

#include "forge/FrameDataUnit.h"
#include "forge/UndoUnit.h"
#include "forge/VRCompressUnit.h"
#include "platform/Errors.h"
#include "support/FuzzCheck.h"

namespace {

TFuzzSnapshot Snapshot(const forge::TLayer& l) {
    TFuzzSnapshot s;
    for (int64_t v : {int64_t(l.Rows()), int64_t(l.Cols()), int64_t(l.CellHeight), int64_t(l.CellWidth),
                      int64_t(l.BaseColors), int64_t(l.ScanType), int64_t(l.FrameCount())})
        s.Add(v);
    for (int f = 0; f < l.FrameCount(); ++f)
        s.AddBytes(l.GetFrame(f).Data().data(), l.GetFrame(f).Data().size() * sizeof(forge::TColor));
    return s;
}

/// Everything an uncompress stream yields, up to a limit.
std::vector<uint8_t> Unpack(TStream& packed) {
    forge::TVRUnCompressStream in(packed);
    std::vector<uint8_t> out;
    uint8_t buffer[4096];
    while (out.size() < (size_t(1) << 24)) {
        const int64_t got = in.Read(buffer, sizeof buffer);
        if (got <= 0) break;
        out.insert(out.end(), buffer, buffer + got);
    }
    return out;
}

void RoundTrip(const std::vector<uint8_t>& packed) {
    std::vector<uint8_t> plain;
    try {
        TMemoryStream in(packed);
        plain = Unpack(in);
    } catch (const EVexoError&) {
        return;
    }
    TMemoryStream repacked;
    {
        forge::TVRCompressStream out(repacked, 1 + int(plain.size() % 3));
        out.WriteBuffer(plain.data(), int64_t(plain.size()));
        out.Finish();
    }
    repacked.SetPosition(0);
    FUZZ_CHECK(Unpack(repacked) == plain);
}

struct TJournalPair {
    QTemporaryDir Dir;
    forge::TUndo Undo{Dir.filePath("undo00.dat"), Dir.filePath("undo01.dat")};
    forge::TUndo Redo{Dir.filePath("redo00.dat"), Dir.filePath("redo01.dat")};
    TJournalPair() {
        Undo.Partner = &Redo;
        Redo.Partner = &Undo;
    }
};

void Replay(const std::vector<uint8_t>& record, bool packed) {
    static TJournalPair journals;
    forge::TLayer layer;
    layer.SetRows(2);
    layer.SetCols(3);
    for (int f = 0; f < 3; ++f) {
        auto frame = std::make_unique<forge::TFrameData>(2, 3);
        frame->SetCell(f % 2, f, forge::RGB(f * 40, 255 - f, 7));
        layer.AddFrame(std::move(frame));
    }
    for (forge::TUndo* j : {&journals.Undo, &journals.Redo}) {
        j->Layer = &layer;
        j->Reset();
        j->InitFiles();
    }
    const TFuzzSnapshot before = Snapshot(layer);
    TMemoryStream in(record);
    bool replayed = false;
    try {
        if (packed) {
            forge::TVRUnCompressStream unpacker(in);
            replayed = journals.Undo.Replay(unpacker);
        } else {
            replayed = journals.Undo.Replay(in);
        }
    } catch (const EVexoError&) {
        replayed = false;
    }
    if (!replayed) {
        FUZZ_CHECK(Snapshot(layer) == before && journals.Redo.Count() == 0);
        return;
    }
    FUZZ_CHECK(journals.Redo.Count() == 1 && journals.Undo.BeatToShow >= 0);
    for (int f = 0; f < layer.FrameCount(); ++f)
        FUZZ_CHECK(layer.GetFrame(f).Rows() == 2 && layer.GetFrame(f).Cols() == 3);
    journals.Redo.PopRecord();
    FUZZ_CHECK(Snapshot(layer) == before);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::vector<uint8_t> rest(data + 1, data + size);
    if (data[0] % 2 == 0) {
        Replay(rest, false);
    } else {
        Replay(rest, true);
        RoundTrip(rest);
    }
    return 0;
}
