// Pushing a block of 64 x 64 beats onto VexoForge's undo journal and popping it back (compress,
// file write, file read, inflate, replay), beside zlib's compress2 at level 1 and uncompress of
// the same bytes in memory. After the run the ratio journal / zlib is printed per block size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <zlib.h>

#include "forge/FrameDataUnit.h"
#include "forge/UndoUnit.h"

namespace {

constexpr int kSide = 64;

/// A layer of `beats` beats of 64 x 64 cells holding a colour gradient that moves per beat.
void FillLayer(forge::TLayer& layer, int beats) {
    layer.SetRows(kSide);
    layer.SetCols(kSide);
    layer.ClearFrames();
    for (int b = 0; b < beats; ++b) {
        auto f = std::make_unique<forge::TFrameData>(kSide, kSide);
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                f->SetCell(r, c, forge::RGB((r * 4 + b) & 255, (c * 4) & 255, (r + c) & 255));
        layer.AddFrame(std::move(f));
    }
}

void BM_JournalPushPop(benchmark::State& state) {
    const int beats = int(state.range(0));
    QTemporaryDir dir;
    forge::TLayer layer;
    FillLayer(layer, beats);
    forge::TUndo undo(dir.filePath("undo00.dat"), dir.filePath("undo01.dat"));
    undo.Layer = &layer;
    for (auto _ : state) {
        undo.Push(0, beats, forge::TUndo::ukOverwriting);
        undo.PopRecord();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * beats * kSide * kSide * 4);
}

void BM_ZlibCompressUncompress(benchmark::State& state) {
    const int beats = int(state.range(0));
    forge::TLayer layer;
    FillLayer(layer, beats);
    std::vector<uint8_t> raw;
    for (int b = 0; b < beats; ++b) {
        TMemoryStream m;
        layer.GetFrame(b).WriteRaw(m);
        raw.insert(raw.end(), m.Data().begin(), m.Data().end());
    }
    std::vector<uint8_t> packed(compressBound(uLong(raw.size())));
    std::vector<uint8_t> back(raw.size());
    for (auto _ : state) {
        uLongf n = uLongf(packed.size());
        compress2(packed.data(), &n, raw.data(), uLong(raw.size()), 1);
        uLongf m = uLongf(back.size());
        uncompress(back.data(), &m, packed.data(), n);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw.size()));
}

/// The console output, keeping each run's time per iteration for the ratios.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    TRatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            Times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Times;
};

} // namespace

BENCHMARK(BM_JournalPushPop)->Arg(1)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZlibCompressUncompress)->Arg(1)->Arg(64)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* beats : {"1", "64"}) {
        const auto j = reporter.Times.find(std::string("BM_JournalPushPop/") + beats);
        const auto z = reporter.Times.find(std::string("BM_ZlibCompressUncompress/") + beats);
        if (j == reporter.Times.end() || z == reporter.Times.end() || z->second <= 0) continue;
        std::printf("journal push+pop / zlib compress2(1)+uncompress, %s beat(s) of 64 x 64: %.2f\n", beats,
                    j->second / z->second);
    }
    benchmark::Shutdown();
    return 0;
}
