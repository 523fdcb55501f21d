// libFuzzer target for VexoStudio's wiring file (.lnf) and level-table file readers, and the
// wiring block copy and paste that use what a wiring file holds. The first byte chooses the
// reader (even: wiring file, odd: level tables); the rest is the file.
// - A refused wiring file leaves the layer's wiring as it was; an accepted one holds exactly the
//   records its header counts, and is written back byte for byte. The records are then copied as a
//   block and pasted at offsets taken from the file's last bytes: either refused whole or moved.
// - A refused level-table file leaves the tables as they were; an accepted one holds the counted
//   entries (at most 127 each) and reads back the same after saving.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/ScriptedHostUi.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/LineWiring.h"
#include "support/FuzzCheck.h"

namespace {

std::vector<uint8_t> RecordBytes(const TCustomObjectList<TLineData>& list) {
    TMemoryStream out;
    for (const TLineData* d : list)
        d->SaveToStream(out);
    return out.Data();
}

void WiringFile(const std::vector<uint8_t>& file) {
    ScriptedHostUi ui;
    TFrameDesignHelper engine(&ui);
    TFrameDataLayer layer;
    layer.SetRows(2);
    layer.SetCols(3);
    layer.ColorCount = 3;
    layer.AddSection(std::make_unique<TSection>());
    LineWiring::StartDefinition(layer);
    auto kept = std::make_unique<TLineData>();
    kept->Row = 42;
    kept->Flags = 1;
    layer.Wiring.Add(std::move(kept));
    const std::vector<uint8_t> before = RecordBytes(layer.Wiring);

    TMemoryStream in(file);
    const QString message = LineWiring::ReadLnf(layer, in);
    if (!message.isEmpty()) {
        FUZZ_CHECK(RecordBytes(layer.Wiring) == before && layer.NextLine == 1);
        return;
    }
    FUZZ_CHECK(file.size() >= size_t(LineWiring::LnfHeaderSize));
    const int64_t n = int32_t(ByteOrder::LoadLE32(file.data() + 15));
    FUZZ_CHECK(layer.Wiring.Count() == n);
    // Lines numbered after the loaded wiring come after every wired line of it.
    FUZZ_CHECK(layer.NextLine >= 1);
    for (const TLineData* d : layer.Wiring)
        FUZZ_CHECK(d->LastWiredLine() < layer.NextLine || layer.NextLine == INT32_MAX);
    const size_t used = size_t(LineWiring::LnfHeaderSize + n * TLineData::StreamSize);
    FUZZ_CHECK(used <= file.size());
    TMemoryStream saved;
    LineWiring::WriteLnf(layer, saved);
    FUZZ_CHECK(saved.Data() == std::vector<uint8_t>(file.begin(), file.begin() + ptrdiff_t(used)));

    // The whole wiring as a block, pasted at offsets from the bytes after the records.
    engine.WireBlockFrom = 0;
    engine.LineBlockFrom = 1;
    layer.NextLine = int32_t(n + 1);
    if (!LineWiring::CopyLineBlock(engine, layer)) {
        FUZZ_CHECK(engine.WiringClipboard->Count() == 0);
        return;
    }
    FUZZ_CHECK(engine.WiringClipboard->Count() == n);
    const TLineData* head = engine.WiringClipboard->GetItem(0);
    FUZZ_CHECK(!(head->Flags & 7) || (head->Row == 0 && head->Col == 0));
    uint8_t tail[8] = {};
    std::copy(file.begin() + ptrdiff_t(used), file.begin() + ptrdiff_t(std::min(used + 8, file.size())), tail);
    const int rowOffset = int32_t(ByteOrder::LoadLE32(tail)), colOffset = int32_t(ByteOrder::LoadLE32(tail + 4));
    const int32_t nextLine = layer.NextLine;
    if (LineWiring::PasteLineBlock(engine, layer, rowOffset, colOffset)) {
        FUZZ_CHECK(layer.Wiring.Count() == 2 * n);
    } else {
        FUZZ_CHECK(layer.Wiring.Count() == n && layer.NextLine == nextLine);
    }
}

void LevelTables(const std::vector<uint8_t>& file) {
    const LineWiring::TLevelTables defaults = LineWiring::DefaultLevelTables();
    LineWiring::TLevelTables tables = defaults;
    TMemoryStream in(file);
    if (!LineWiring::ReadLevelTables(in, tables)) {
        FUZZ_CHECK(tables == defaults);
        return;
    }
    const int32_t n = int32_t(ByteOrder::LoadLE32(file.data()));
    FUZZ_CHECK(n >= 16 && tables.Red.size() == size_t(n) && tables.Green.size() == size_t(n) &&
               tables.Blue.size() == size_t(n));
    size_t at = 4;
    for (const std::vector<uint8_t>* t : {&tables.Red, &tables.Green, &tables.Blue})
        for (uint8_t v : *t)
            FUZZ_CHECK(v == std::min<uint8_t>(file[at++], 127));
    TMemoryStream saved;
    LineWiring::WriteLevelTables(tables, saved);
    saved.SetPosition(0);
    LineWiring::TLevelTables again;
    FUZZ_CHECK(LineWiring::ReadLevelTables(saved, again) && again == tables);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::vector<uint8_t> file(data + 1, data + size);
    if (data[0] % 2 == 0)
        WiringFile(file);
    else
        LevelTables(file);
    return 0;
}
