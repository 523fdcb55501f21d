// Writing many small pieces (one beat row of 32 cells at a time) through TBufferedWriter,
// beside one fwrite per piece into a stdio buffer of the same size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include <QTemporaryDir>

#include "studio/grid/BufferedStream.h"

namespace {
constexpr int kPiece = 96;
constexpr int kPieces = 100000;

void BM_BufferedWriter(benchmark::State& state) {
    QTemporaryDir dir;
    std::vector<uint8_t> piece(kPiece, 0x55);
    for (auto _ : state) {
        TFileStream f(dir.filePath("w.bin"), fmCreate);
        TBufferedWriter w(f, 8192);
        for (int i = 0; i < kPieces; ++i) w.WriteBuffer(piece.data(), kPiece);
        w.Finish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPiece * kPieces);
}

void BM_RawFwrite(benchmark::State& state) {
    QTemporaryDir dir;
    std::vector<uint8_t> piece(kPiece, 0x55);
    const QByteArray name = dir.filePath("r.bin").toLocal8Bit();
    for (auto _ : state) {
        FILE* f = std::fopen(name.constData(), "wb");
        std::setvbuf(f, nullptr, _IOFBF, 8192);
        for (int i = 0; i < kPieces; ++i) std::fwrite(piece.data(), 1, kPiece, f);
        std::fclose(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPiece * kPieces);
}
} // namespace

BENCHMARK(BM_BufferedWriter);
BENCHMARK(BM_RawFwrite);
BENCHMARK_MAIN();
