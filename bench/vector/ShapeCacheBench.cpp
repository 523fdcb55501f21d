// One filled ellipse of 200 x 120 pixels on a 256 x 256 canvas: drawn from scratch (flattened and
// scan-converted) and recoloured from the cached coverage as playback does, beside Qt's own
// antialiased ellipse fill of the same size on an image of the same size.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "studio/vector/G32_Interface.h"

namespace {

void BM_EllipseRasterised(benchmark::State& state) {
    TBitmap32 bitmap(256, 256, clBlack32);
    TGR32Graphics g;
    g.Bitmap = &bitmap;
    g.Antialiased = true;
    for (auto _ : state) {
        g.FillEllipse(FixedPoint(20.5, 60.25), FixedPoint(220.5, 180.25));
        benchmark::DoNotOptimize(bitmap.Bits());
    }
}

void BM_EllipseFromCache(benchmark::State& state) {
    TBitmap32 bitmap(256, 256, clBlack32);
    TGR32Graphics g;
    g.Bitmap = &bitmap;
    g.Antialiased = true;
    g.FillEllipse(FixedPoint(20.5, 60.25), FixedPoint(220.5, 180.25));
    g.UseCache = true;
    uint8_t shade = 0;
    for (auto _ : state) {
        g.BrushColor = Color32(shade++, 128, 64);
        g.FillEllipse(FixedPoint(20.5, 60.25), FixedPoint(220.5, 180.25));
        benchmark::DoNotOptimize(bitmap.Bits());
    }
}

void BM_QPainterEllipseReference(benchmark::State& state) {
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(Qt::black);
    for (auto _ : state) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(20.5, 60.25, 200, 120));
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(BM_EllipseRasterised);
BENCHMARK(BM_EllipseFromCache);
BENCHMARK(BM_QPainterEllipseReference);
BENCHMARK_MAIN();
