// Resizing a 64 x 64 beat picture to 128 x 128 with the linear resampler, beside QImage::scaled
// with smooth transformation of the same picture; and one beat remap of each kind (2 to 8) on a
// 64 x 64 beat, beside a plain copy of the same picture.
#include <benchmark/benchmark.h>

#include <cstring>

#include <QImage>

#include "platform/Resamplers.h"
#include "studio/grid/BitmapConvert.h"

namespace {

TBitmap32 Beat64() {
    TBitmap32 b(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            b.SetPixel(x, y, Color32(uint8_t(x * 4), uint8_t(y * 4), uint8_t((x * y) & 0xFE)));
    return b;
}

void BM_LinearResize64To128(benchmark::State& state) {
    const TBitmap32 src = Beat64();
    TBitmap32 dst(128, 128);
    for (auto _ : state) {
        StretchTransfer(dst, dst.BoundsRect(), src, src.BoundsRect(), TResamplerKind::Linear);
        benchmark::DoNotOptimize(dst.Bits());
    }
}

void BM_QImageSmoothScale64To128(benchmark::State& state) {
    const QImage src = Beat64().ToImage();
    for (auto _ : state) {
        QImage dst = src.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(dst.constBits());
    }
}

void BM_Remap64(benchmark::State& state) {
    const TBitmap32 src = Beat64();
    TBitmap32 dst(64, 64);
    std::unique_ptr<IBitmapConvert> convert = CreateBitmapConvert(int(state.range(0)));
    convert->Convert(src, dst); // tables are built on first use
    for (auto _ : state) {
        convert->Convert(src, dst);
        benchmark::DoNotOptimize(dst.Bits());
    }
}

void BM_CopyBeat64(benchmark::State& state) {
    const TBitmap32 src = Beat64();
    TBitmap32 dst(64, 64);
    for (auto _ : state) {
        std::memcpy(dst.Bits(), src.Bits(), 64 * 64 * sizeof(TColor32));
        benchmark::DoNotOptimize(dst.Bits());
    }
}

} // namespace

BENCHMARK(BM_LinearResize64To128);
BENCHMARK(BM_QImageSmoothScale64To128);
BENCHMARK(BM_Remap64)->DenseRange(2, 8)->ArgName("kind");
BENCHMARK(BM_CopyBeat64);
BENCHMARK_MAIN();
