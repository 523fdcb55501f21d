// libFuzzer target for VexoStudio's grid-program reader (.tol). The bytes are read into the
// current section of a layer that has another section; a refused file leaves the layer exactly as
// it was, an accepted one holds the header's grid and beats and resizes the other section's beats.
// What was read is then saved and read again into a new document, which must hold the same, and a
// second block is appended to it the way the multi-file open does (all beats or none).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "studio/grid/GridDocument.h"
#include "support/FuzzCheck.h"

namespace {

/// Every field the reader may change and every beat of every section, in order.
TFuzzSnapshot Snapshot(const TFrameDataLayer& l) {
    TFuzzSnapshot s;
    for (int64_t v : {int64_t(l.Rows()), int64_t(l.Cols()), int64_t(l.CellHeight), int64_t(l.CellWidth),
                      int64_t(l.ColorCount), int64_t(l.ScanType), int64_t(l.Count())})
        s.Add(v);
    for (int i = 0; i < l.Count(); ++i) {
        const TSection* section = l.GetSection(i);
        s.Add(section->Current);
        s.Add(section->Count());
        for (const TFrameData* f : *section) {
            s.Add(f->Rows());
            s.Add(f->Cols());
            s.AddBytes(f->Data(), size_t(f->ByteSize()));
        }
    }
    return s;
}

/// Largest grid read here.
constexpr int64_t MaxFuzzCells = int64_t(1) << 20;
/// Largest grid saved and read again.
constexpr int64_t MaxRoundTripCells = int64_t(1) << 16;

std::unique_ptr<TFrameData> Beat(int rows, int cols, uint8_t fill) {
    auto f = TFrameData::Create(rows, cols);
    for (int64_t i = 0; i < f->ByteSize(); ++i)
        f->Data()[i] = uint8_t((fill + i) & 0x7F);
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    // Grids of millions of cells are within the reader's limits, but every beat of one takes
    // seconds to make and free under the sanitizers: they are left out. Larger claims are still
    // read, since the reader must refuse them before allocating.
    if (size >= TGridFileHeader::Size) {
        const int64_t cells = int64_t(ByteOrder::LoadBE16(data + 4)) * ByteOrder::LoadBE16(data + 6);
        if (cells > MaxFuzzCells && cells <= MaxGridCells) return 0;
    }
    // A 2 x 3 layer: a section before the current one, which the read resizes, and a current
    // section of two beats, which it replaces.
    TGridDocument doc;
    TFrameDataLayer* layer = doc.NewLayer(2, 3);
    layer->CellHeight = layer->CellWidth = 10;
    layer->ColorCount = 3;
    layer->CurrentSection()->Add(Beat(2, 3, 1));
    layer->CurrentSection()->Add(Beat(2, 3, 40));
    auto other = std::make_unique<TSection>();
    other->Current = false;
    other->Add(Beat(2, 3, 90));
    layer->AddSection(std::move(other));
    const TFuzzSnapshot before = Snapshot(*layer);
    TMemoryStream in(bytes);
    try {
        doc.ReadGridStream(in);
    } catch (const EVexoError&) {
        FUZZ_CHECK(Snapshot(*layer) == before);
        return 0;
    }

    // Accepted: the header's grid, cell size, colours and scan type, and exactly its beats.
    FUZZ_CHECK(size >= TGridFileHeader::Size);
    const uint32_t beats = ByteOrder::LoadBE32(data);
    const int rows = ByteOrder::LoadBE16(data + 4), cols = ByteOrder::LoadBE16(data + 6);
    FUZZ_CHECK(layer->Rows() == rows && layer->Cols() == cols);
    FUZZ_CHECK(layer->CellHeight == ByteOrder::LoadBE16(data + 8));
    FUZZ_CHECK(layer->CellWidth == ByteOrder::LoadBE16(data + 10));
    FUZZ_CHECK(layer->ColorCount == data[12] && layer->ScanType == data[13]);
    const int64_t beatBytes = int64_t(rows) * cols * 3;
    const int64_t n = beatBytes == 0 ? 0 : beats;
    FUZZ_CHECK(layer->Count() == 2);
    const TSection* read = layer->CurrentSection();
    FUZZ_CHECK(read == layer->GetSection(0) && read->Count() == n);
    for (int64_t i = 0; i < n; ++i) {
        const TFrameData* f = read->GetFrame(int(i));
        FUZZ_CHECK(f->Rows() == rows && f->Cols() == cols);
        FUZZ_CHECK(std::equal(f->Data(), f->Data() + beatBytes, data + TGridFileHeader::Size + i * beatBytes));
    }
    for (const TFrameData* f : *layer->GetSection(1))
        FUZZ_CHECK(f->Rows() == rows && f->Cols() == cols);

    // Saved and read again into a new document: the same layer. Large empty grids are left out
    // here: each of the copies below would take seconds under the sanitizers.
    if (int64_t(rows) * cols > MaxRoundTripCells) return 0;
    TGridDocument again;
    again.NewLayer(0, 0);
    TMemoryStream first(bytes);
    again.ReadGridStream(first);
    TMemoryStream saved;
    again.CurrentLayer()->ExportToStream(saved);
    const TFuzzSnapshot written = Snapshot(*again.CurrentLayer());
    TGridDocument third;
    third.NewLayer(0, 0);
    saved.SetPosition(0);
    third.ReadGridStream(saved);
    FUZZ_CHECK(Snapshot(*third.CurrentLayer()) == written);

    // The rest of the file as a further block of the multi-file open: all of its beats or none.
    TSection* section = again.CurrentLayer()->CurrentSection();
    const int count = section->Count();
    TMemoryStream rest(std::vector<uint8_t>(bytes.begin() + TGridFileHeader::Size + n * beatBytes, bytes.end()));
    if (TGridDocument::SameGridSize(rest, rows, cols)) {
        rest.SetPosition(0);
        again.CurrentLayer()->ClearFrameList();
        try {
            TGridDocument::AppendGridStream(rest, *section);
        } catch (const EVexoError&) {
            FUZZ_CHECK(section->Count() == count);
        }
        for (const TFrameData* f : *section)
            FUZZ_CHECK(f->Rows() == rows && f->Cols() == cols);
    }
    // Playback: every layer's frame list, repeated to the longest.
    again.EqualizeFrameCounts();
    return 0;
}
