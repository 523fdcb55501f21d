// libFuzzer target: the first byte chooses what the rest is. 0: a plain version-6 body, 1: a plain
// legacy body (both deflated here, so that the readers rather than zlib see the bytes), 2: a whole
// self-playing file for the layout search. Every input either loads or raises one of our own
// errors, and a refused or damaged movie leaves the bound document as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QGuiApplication>

#include <zlib.h>

#include "platform/Errors.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/MovieFile.h"
#include "studio/vector/SelfPlaying.h"

namespace {

// Text shapes need the font machinery of a GUI application. It is never destroyed: it lives until
// the process ends, after libFuzzer's own exit handlers.
void EnsureApplication() {
    static QGuiApplication* app = nullptr;
    if (app) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "vector_movie_fuzz";
    static char* argv[] = {name, nullptr};
    app = new QGuiApplication(argc, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    EnsureApplication();
    const std::vector<uint8_t> rest(data + 1, data + size);
    if (data[0] % 3 == 2) {
        SelfPlaying::ElfImageSize(rest);
        SelfPlaying::FindMovieOffset(rest);
        return 0;
    }
    std::vector<uint8_t> file = {0x51, 0x00, 0x56, 0x00, 0x58, uint8_t(data[0] % 3 == 0 ? 6 : 3)};
    uLongf packed = compressBound(uLong(rest.size()));
    std::vector<uint8_t> z(packed);
    compress2(z.data(), &packed, rest.data(), uLong(rest.size()), 1);
    file.insert(file.end(), z.begin(), z.begin() + ptrdiff_t(packed));

    TLayerCollection collection;
    TControlLayer control(&collection);
    TFrameDataLayers grid;
    TBitmap32 canvas(32, 32);
    TMovieFile movie;
    movie.ControlLayer = &control;
    movie.GridLayers = &grid;
    movie.LayerCollection = &collection;
    movie.CanvasBitmap = &canvas;
    TMemoryStream stream(std::move(file));
    try {
        // The attached file is left out: extracting it would write into the work folder.
        movie.LoadFromStream(stream, false);
    } catch (const EVexoError&) {
        if (control.GetCount() != 0 || grid.Count() != 0) std::abort();
    }
    return 0;
}
