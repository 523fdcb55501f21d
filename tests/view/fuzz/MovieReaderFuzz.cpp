// libFuzzer target: any bytes given to the movie reader either load or raise one of our own
// errors; a loaded movie is then prepared and drawn.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "view/PlayerFiles.h"
#include "view/PlayerRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream stream(std::vector<uint8_t>(data, data + size));
    std::unique_ptr<view::TPlayerDocument> doc;
    try {
        doc = view::ReadMovie(stream, int64_t(size), nullptr);
    } catch (const EVexoError&) {
        return 0;
    }
    const int64_t w = int64_t(doc->Right) - doc->Left, h = int64_t(doc->Bottom) - doc->Top;
    if (w * h > (int64_t(1) << 20)) return 0;
    view::TFrameRenderer renderer;
    renderer.PrepareMovieShapes(*doc);
    for (int i = -1; i <= doc->FrameCount(); ++i)
        renderer.RenderMovieFrame(*doc, i);
    return 0;
}
