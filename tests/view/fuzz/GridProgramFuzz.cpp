// libFuzzer target for VexoView's grid-program reader (.tol, .cbt). Any bytes either load or raise
// one of our own errors; a loaded program holds exactly the header's grid, which has cells, and its
// beats (those the file holds whole when it was cut short), each cell the top four bits of its file
// channels, and every frame is then drawn.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ByteOrder.h"
#include "support/FuzzCheck.h"
#include "view/PlayerFiles.h"
#include "view/PlayerRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream stream(std::vector<uint8_t>(data, data + size));
    std::unique_ptr<view::TPlayerDocument> doc;
    try {
        doc = view::ReadGridProgram(stream, int64_t(size), QSize(1024, 768));
    } catch (const EVexoError&) {
        return 0;
    }
    FUZZ_CHECK(size >= 14);
    const int rows = ByteOrder::LoadBE16(data + 4), cols = ByteOrder::LoadBE16(data + 6);
    FUZZ_CHECK(!doc->MovieMode && doc->Rows == rows && doc->Cols == cols && rows > 0 && cols > 0);
    // The header's beats, or the whole beats the file holds when it was cut short (at least one).
    const uint32_t announced = ByteOrder::LoadBE32(data);
    const uint64_t held = rows > 0 && cols > 0 ? (size - 14) / (uint64_t(rows) * cols * 3) : 0;
    FUZZ_CHECK(uint64_t(doc->FrameCount()) == std::min<uint64_t>(announced, held));
    FUZZ_CHECK(doc->HeaderBeats == (uint32_t(doc->FrameCount()) < announced ? announced : 0));
    FUZZ_CHECK(announced == 0 || doc->FrameCount() > 0);
    FUZZ_CHECK(doc->CellWidth >= 1 && doc->CellHeight >= 1);
    const uint8_t* p = data + 14;
    for (const auto& f : doc->Frames) {
        FUZZ_CHECK(f->Rows() == rows && f->Cols() == cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c, p += 3)
                FUZZ_CHECK(f->Cell(r, c) == (((p[0] >> 3) & 0xF) << 8 | ((p[1] >> 3) & 0xF) << 4 | ((p[2] >> 3) & 0xF)));
    }
    view::TFrameRenderer renderer;
    renderer.SizeForGrid(*doc);
    for (int i = -1; i <= doc->FrameCount(); ++i)
        renderer.RenderGridFrame(*doc, i);
    return 0;
}
