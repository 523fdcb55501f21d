// One movie frame drawn by the player: a version-1 movie with 1,000 mapped shapes on a 64 × 64
// grid, beside one QPainter::drawImage of a frame-sized picture measured in the same run.
// The frame must stay well inside the 30 ms playback tick.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "MovieBytes.h"
#include "view/PlayerFiles.h"
#include "view/PlayerRenderer.h"

namespace {

// A kGrid by kGrid grid of cells, kFrames frames cycled by the benchmark, kShapes shapes, and a
// frame of kW by kH pixels.
constexpr int kGrid = 64, kFrames = 4, kShapes = 1000, kW = 1280, kH = 960;

// Writes the body head, then kGrid * kGrid 16-bit cell values per frame, then the shape list, and
// wraps the body as a version-1 movie.
std::vector<uint8_t> BigMovie() {
    MovieBytes::TBytes b = MovieBytes::BodyHead(kFrames, kGrid, kGrid, 0, 0, kW, kH);
    // The cell value depends on the frame index, so consecutive frames differ.
    for (int f = 0; f < kFrames; ++f)
        for (int c = 0; c < kGrid * kGrid; ++c)
            b.u16(uint16_t((c * 7 + f * 13) & 0xFFF) | 0x111);
    b.i32(1).i32(kShapes);
    for (int i = 0; i < kShapes; ++i) {
        // Maps each shape to a grid cell. For example, i = 70 gives row 6 and column (5 + 70) % 64
        // = 11.
        const int row = i % kGrid, col = (i / kGrid * 5 + i) % kGrid;
        // The positions keep 60 pixels clear of the right and bottom edges, more than the largest
        // shape extent of 50 used below.
        const int x = (i * 37) % (kW - 60), y = (i * 53) % (kH - 60);
        // Cycles through the four shape kinds, so each kind gets a quarter of the shapes.
        switch (i % 4) {
        case 0: // filled rectangle
            // The rectangle and Bezier points are written scaled by 100, while the line's ends are
            // written as they are.
            b.add(MovieBytes::Header(2, 0xFF, 1, 0xFF, 1, row, col)).i32(5);
            // Five points, with the last repeating the first to close the rectangle.
            for (auto [px, py] : {std::pair{x, y}, {x + 40, y}, {x + 40, y + 30}, {x, y + 30}, {x, y}})
                b.i32(px * 100).i32(py * 100);
            break;
        case 1: // star
            b.add(MovieBytes::Header(5, 0xFF, 1, 0xFF, 1, row, col))
                .add(MovieBytes::Outline(x, y, 50, 50, 5, 50, 2));
            break;
        case 2: // line, 3 pixels wide
            b.add(MovieBytes::Header(1, 0xFF, 3, 0, 0, row, col)).i32(x).i32(y).i32(x + 50).i32(y + 40);
            break;
        default: { // filled Bezier closed curve
            b.add(MovieBytes::Header(6, 0xFF, 1, 0xFF, 1, row, col)).i32(7);
            // Seven points, with the first and last equal, so the curve closes where it starts.
            for (auto [px, py] : {std::pair{x, y + 20},
                                  {x, y},
                                  {x + 40, y},
                                  {x + 40, y + 20},
                                  {x + 40, y + 40},
                                  {x, y + 40},
                                  {x, y + 20}})
                b.i32(px * 100).i32(py * 100);
        }
        }
    }
    return MovieBytes::V1(b.B);
}

// Parses the movie and prepares its shapes once, so the benchmark times only rendering.
struct TLoaded {
    std::unique_ptr<view::TPlayerDocument> Doc;
    view::TFrameRenderer Renderer;
    TLoaded() {
        const std::vector<uint8_t> file = BigMovie();
        TMemoryStream s(file);
        Doc = view::ReadMovie(s, int64_t(file.size()), nullptr);
        // Must run after ReadMovie and before the first RenderMovieFrame.
        Renderer.PrepareMovieShapes(*Doc);
    }
};

void BM_RenderMovieFrame(benchmark::State& state) {
    // Static, so the movie is built and loaded on the first call, before the timed loop begins.
    static TLoaded loaded;
    int i = 0;
    for (auto _ : state) {
        // Cycles through the frames 0 to 3, so the cell colours change on every iteration.
        loaded.Renderer.RenderMovieFrame(*loaded.Doc, i++ % kFrames);
        // Ends the frame's painting before its pixels are read below.
        loaded.Renderer.Frame.EndPaint();
        benchmark::DoNotOptimize(loaded.Renderer.Frame.Bitmap().constBits());
    }
    // Reports how many display-list entries the renderer produced, so a load that lost shapes
    // shows up in the counter.
    state.counters["shapes"] = double(loaded.Renderer.DisplayList().size());
}
BENCHMARK(BM_RenderMovieFrame)->Unit(benchmark::kMillisecond);

/// The raw reference: one frame-sized picture drawn with QPainter::drawImage.
void BM_DrawImageReference(benchmark::State& state) {
    // The same size and format for both images, so the copy has no scaling or conversion.
    QImage target(kW, kH, QImage::Format_RGB32);
    QImage picture(kW, kH, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    for (auto _ : state) {
        // The painter is created and ended inside the timed loop, so its setup counts on each
        // iteration.
        QPainter p(&target);
        p.drawImage(0, 0, picture);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_DrawImageReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
