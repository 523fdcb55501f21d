// libFuzzer target for VexoForge's wiring files (.lnf) and the wiring steps that use what they
// hold. Input: a starting line offset (4 bytes, little-endian), cell moves (4 bytes: rows and
// columns of the move, then of the block paste, as signed bytes), then the wiring file of a 2 x 3
// grid of 3 base colours.
// - A refused file changes neither the list nor the offset; an accepted one appends exactly its
//   counted records with the wired lines raised by the offset, and the offset becomes the highest
//   wired line of those records when that is above it.
// - The list taken as the wiring is written and read again to the same records, then moved, copied
//   as a block and pasted: each either refused or done, within the display frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "forge/WiringUnit.h"
#include "studio/grid/FrameDataUnit.h"
#include "platform/ByteOrder.h"
#include "support/FuzzCheck.h"

namespace {

std::vector<uint8_t> RecordBytes(const forge::TLineList& records) {
    TMemoryStream out;
    for (const TLineData& d : records)
        d.SaveToStream(out);
    return out.Data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    const int32_t startOffset = int32_t(ByteOrder::LoadLE32(data));
    const int moveRows = int8_t(data[4]), moveCols = int8_t(data[5]);
    const int pasteRows = int8_t(data[6]), pasteCols = int8_t(data[7]);
    const std::vector<uint8_t> file(data + 8, data + size);

    forge::TLineList list(1);
    list[0].Row = 1;
    list[0].Flags = 4;
    list[0].BlueFirst = list[0].BlueLast = 3;
    const std::vector<uint8_t> before = RecordBytes(list);
    int32_t offset = startOffset;
    TMemoryStream in(file);
    if (!forge::TWiring::LoadWiringFile(in, 2, 3, 3, list, offset).isEmpty()) {
        FUZZ_CHECK(RecordBytes(list) == before && offset == startOffset);
        return 0;
    }
    const int64_t n = int32_t(ByteOrder::LoadLE32(file.data() + 15));
    FUZZ_CHECK(int64_t(list.size()) == 1 + n);
    TMemoryStream records(std::vector<uint8_t>(file.begin() + 19, file.begin() + 19 + ptrdiff_t(n) * 53));
    for (int64_t i = 0; i < n; ++i) {
        TLineData raw;
        raw.LoadFromStream(records);
        const TLineData& d = list[size_t(1 + i)];
        FUZZ_CHECK(d.Row == raw.Row && d.Col == raw.Col && d.Flags == raw.Flags);
        for (auto [a, b, ra, rb] : {std::tuple{d.RedFirst, d.RedLast, raw.RedFirst, raw.RedLast},
                                    std::tuple{d.GreenFirst, d.GreenLast, raw.GreenFirst, raw.GreenLast},
                                    std::tuple{d.BlueFirst, d.BlueLast, raw.BlueFirst, raw.BlueLast}}) {
            const bool raised = ra != 0 && rb != 0;
            FUZZ_CHECK(int64_t(a) == ra + (raised ? int64_t(startOffset) : 0));
            FUZZ_CHECK(int64_t(b) == rb + (raised ? int64_t(startOffset) : 0));
        }
    }
    int32_t highest = startOffset;
    for (int64_t i = 0; i < n; ++i)
        highest = std::max(highest, list[size_t(1 + i)].LastWiredLine());
    FUZZ_CHECK(offset == highest);

    forge::TWiring wiring;
    wiring.Enter(2, 3);
    wiring.TakeLoaded(std::move(list), 2, 3);
    FUZZ_CHECK(wiring.Display && wiring.Display->Rows() == 2 && wiring.Display->Cols() == 3);
    TMemoryStream saved;
    wiring.WriteLnf(saved, 2, 3, 3);
    saved.SetPosition(0);
    forge::TLineList again;
    int32_t zero = 0;
    FUZZ_CHECK(forge::TWiring::LoadWiringFile(saved, 2, 3, 3, again, zero).isEmpty());
    FUZZ_CHECK(RecordBytes(again) == RecordBytes(wiring.Lines));

    wiring.Move(moveRows, moveCols);
    wiring.BlockStart = 0;
    wiring.BlockStartLine = 1;
    const size_t count = wiring.Lines.size();
    if (wiring.EndBlock()) {
        FUZZ_CHECK(wiring.Clipboard.size() == count);
        const int32_t next = wiring.NextLine;
        if (wiring.PasteBlock(pasteRows, pasteCols))
            FUZZ_CHECK(wiring.Lines.size() == 2 * count);
        else
            FUZZ_CHECK(wiring.Lines.size() == count && wiring.NextLine == next);
    } else {
        FUZZ_CHECK(wiring.Clipboard.empty());
    }
    return 0;
}
