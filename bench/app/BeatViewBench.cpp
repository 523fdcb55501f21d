// Painting one beat of a 128 x 128 grid at 800 % into a view's back buffer, beside one
// QPainter::drawImage of a picture of the same size scaled the same way.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/FrameLayer.h"

namespace {
// Times one frame of the grid engine's view, painting a 128 x 128-cell beat at 4-pixel cells
// scaled by 8 into a 1280 x 1024 buffer, against QPainter scaling a 512 x 512 picture the same
// way.
constexpr int kSide = 128, kCell = 4;
constexpr double kScale = 8.0;
const QSize kView(1280, 1024);

void BM_FrameLayerPaint(benchmark::State& state) {
    TFrameDesignHelper engine;
    TFrameDataLayer* layer = engine.NewLayer(kSide, kSide);
    layer->CellWidth = layer->CellHeight = kCell;
    layer->GridColor = 0x808080;
    auto beat = TFrameData::Create(kSide, kSide);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            beat->SetColor(r, c, uint32_t((r * 2) | ((c * 2) << 8)));
    layer->CurrentSection()->Add(std::move(beat));
    TFrameLayer view(&engine);
    // Always beat 0, the single beat added above, so each Paint draws the same data.
    view.BeatSource = [] { return 0; };
    QImage buffer(kView, QImage::Format_RGB32);
    // Same 8x scale and 15-pixel offset as the target rectangle in BM_DrawImageScaled, so both
    // draw the same area.
    const QTransform t(kScale, 0, 0, kScale, 15, 15);
    for (auto _ : state) {
        view.Paint(buffer, t);
        benchmark::DoNotOptimize(buffer.bits());
    }
}

void BM_DrawImageScaled(benchmark::State& state) {
    QImage picture(kSide * kCell, kSide * kCell, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QImage buffer(kView, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&buffer);
        p.drawImage(QRectF(15, 15, picture.width() * kScale, picture.height() * kScale), picture);
        p.end();
        benchmark::DoNotOptimize(buffer.bits());
    }
}
} // namespace

BENCHMARK(BM_FrameLayerPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawImageScaled)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Must precede QGuiApplication, which picks its platform when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
