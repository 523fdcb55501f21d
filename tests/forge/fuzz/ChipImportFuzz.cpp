// libFuzzer target for VexoForge's chip import: a wiring file and 128-level 29C010 chip images
// turned back into a grid program. Input: the wiring file's length (2 bytes, little-endian), the
// wiring file, then the number of chip files (1 byte, 1 to 3) and their bytes, cut into that many
// equal parts (short images: their missing bytes contribute nothing).
// - A refused wiring file or import leaves the layer as it was; an accepted wiring file is written
//   back and read again to the same records.
// - An accepted import holds 16384 beats of the wiring's grid with the import's cell size, colours
//   and scan type. Its channels are written out again as chip images by the 128-level writer; they
//   import to the same beats.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "forge/ChannelUnit.h"
#include "forge/ChipImportUnit.h"
#include "forge/ChipOutputUnit.h"
#include "forge/WiringUnit.h"
#include "platform/ByteOrder.h"
#include "support/FuzzCheck.h"

namespace {

std::vector<uint8_t> RecordBytes(const std::vector<TLineData>& records) {
    TMemoryStream out;
    for (const TLineData& d : records)
        d.SaveToStream(out);
    return out.Data();
}

TFuzzSnapshot Snapshot(const forge::TLayer& l) {
    TFuzzSnapshot s;
    for (int64_t v : {int64_t(l.Rows()), int64_t(l.Cols()), int64_t(l.CellHeight), int64_t(l.CellWidth),
                      int64_t(l.BaseColors), int64_t(l.ScanType), int64_t(l.FrameCount())})
        s.Add(v);
    for (int f = 0; f < l.FrameCount(); ++f)
        s.AddBytes(l.GetFrame(f).Data().data(), l.GetFrame(f).Data().size() * sizeof(forge::TColor));
    return s;
}

/// Largest grid and channel count imported here: every import builds 16384 beats, so large grids
/// would make each input take seconds without reaching other code.
constexpr int64_t MaxFuzzCells = 16;
constexpr size_t MaxFuzzChannels = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const size_t wiringLength = std::min<size_t>(ByteOrder::LoadLE16(data), size - 2);
    const std::vector<uint8_t> wiringBytes(data + 2, data + 2 + wiringLength);
    const uint8_t* rest = data + 2 + wiringLength;
    const size_t restSize = size - 2 - wiringLength;

    forge::TWiringFile wiring;
    wiring.Rows = 7;
    TMemoryStream in(wiringBytes);
    if (!forge::ReadWiringHeader(in, wiring).isEmpty()) {
        FUZZ_CHECK(wiring.Rows == 7 && wiring.Records.empty());
        return 0;
    }
    FUZZ_CHECK(wiringLength >= 19);
    FUZZ_CHECK(int64_t(wiring.Records.size()) == int32_t(ByteOrder::LoadLE32(wiringBytes.data() + 15)));
    FUZZ_CHECK(RecordBytes(wiring.Records) ==
               std::vector<uint8_t>(wiringBytes.begin() + 19,
                                    wiringBytes.begin() + 19 + ptrdiff_t(wiring.Records.size()) * 53));
    // Written back as VexoForge writes its wiring, and read again.
    forge::TWiring lines;
    lines.Lines = wiring.Records;
    TMemoryStream saved;
    lines.WriteLnf(saved, wiring.Rows, wiring.Cols, wiring.BaseColors);
    saved.SetPosition(0);
    forge::TWiringFile again;
    FUZZ_CHECK(forge::ReadWiringHeader(saved, again).isEmpty());
    FUZZ_CHECK(again.Rows == wiring.Rows && again.Cols == wiring.Cols && again.BaseColors == wiring.BaseColors);
    FUZZ_CHECK(RecordBytes(again.Records) == RecordBytes(wiring.Records));

    if (int64_t(wiring.Rows) * wiring.Cols > MaxFuzzCells) return 0;
    std::vector<std::vector<uint8_t>> chips;
    const size_t files = restSize > 0 ? 1 + rest[0] % 3 : 1;
    const size_t part = restSize > 1 ? (restSize - 1) / files : 0;
    for (size_t k = 0; k < files; ++k)
        chips.emplace_back(rest + 1 + k * part, rest + 1 + (k + 1) * part);
    const forge::TLevelMaps maps = forge::TLevelMaps::Defaults();

    forge::TLayer layer;
    layer.SetRows(1);
    layer.SetCols(2);
    layer.AddBlankFrame();
    layer.GetFrame(0).SetCell(0, 1, forge::RGB(1, 2, 3));
    const TFuzzSnapshot before = Snapshot(layer);
    const forge::TChipImport result = forge::ImportChipImages(wiring, chips, maps, layer);
    if (!result.Message.isEmpty()) {
        FUZZ_CHECK(Snapshot(layer) == before);
        return 0;
    }
    FUZZ_CHECK(layer.Rows() == wiring.Rows && layer.Cols() == wiring.Cols);
    FUZZ_CHECK(layer.FrameCount() == forge::ChipImageBeats);
    FUZZ_CHECK(layer.CellHeight == 20 && layer.CellWidth == 20 && layer.BaseColors == 3 && layer.ScanType == 1);
    std::vector<TLineData> channels;
    FUZZ_CHECK(forge::ExpandWiring(wiring.Records, channels));
    FUZZ_CHECK(RecordBytes(channels) == RecordBytes(result.Channels));
    if (channels.empty() || channels.size() > MaxFuzzChannels) return 0;

    // The imported program written as 128-level images, one per group of 8 channels, imports to
    // the same beats.
    const forge::TBeatStrings strings = forge::BuildMappedStrings(layer, channels, 8, maps);
    std::vector<std::vector<uint8_t>> images;
    for (size_t g = 0; g < channels.size(); g += 8)
        images.push_back(forge::Build128LevelImage(strings, int(g)));
    forge::TLayer reread;
    FUZZ_CHECK(forge::ImportChipImages(wiring, images, maps, reread).Message.isEmpty());
    FUZZ_CHECK(Snapshot(reread) == Snapshot(layer));
    return 0;
}
