// Writing and reading a 64 x 64-cell program of 10,000 beats (about 117 MiB) as a .tol file,
// beside plain fwrite/fread of the same bytes in the same run. The program prints each figure and
// the ratio of the .tol writer and reader to the raw reference (1.0 = as fast as raw stdio).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include <QTemporaryDir>

#include "studio/grid/GridDocument.h"

namespace {
// The header's 14 bytes plus 10,000 beats of 64 x 64 cells at 3 bytes each come to 122,880,014
// bytes, about 117 MiB.
constexpr int kRows = 64, kCols = 64, kBeats = 10000;

// One layer with one section of every beat, built once; TolName holds its .tol export for the
// readers, and every writer overwrites RawName instead.
struct Program {
    QTemporaryDir Dir;
    TFrameDataLayer Layer;
    QString TolName, RawName;
    int64_t Bytes = 0;
    Program() {
        Layer.SetRows(kRows);
        Layer.SetCols(kCols);
        Layer.CellHeight = Layer.CellWidth = 8;
        Layer.ColorCount = 3;
        auto s = std::make_unique<TSection>();
        for (int i = 0; i < kBeats; ++i) {
            auto f = TFrameData::Create(kRows, kCols);
            // Each beat is offset by its index, so no two neighbouring beats hold the same bytes.
            for (int64_t b = 0; b < f->ByteSize(); ++b)
                f->Data()[b] = uint8_t((b + i) & 0x7F);
            s->Add(std::move(f));
        }
        Layer.AddSection(std::move(s));
        TolName = Dir.filePath("bench.tol");
        RawName = Dir.filePath("raw.bin");
        // The figure every benchmark reports, writers and readers alike: the 14-byte header
        // WriteRaw writes plus all beat bytes.
        Bytes = 14 + int64_t(kBeats) * kRows * kCols * 3;
        // Written here so that the readers have a file before any of them runs.
        Layer.ExportToFile(TolName);
    }
};

// Built on the first call, which each benchmark makes before its timed loop, so the 10,000 beats
// and the export are never timed.
Program& Shared() {
    static Program p;
    return p;
}

// A zeroed 14-byte header, then each beat straight from the layer's memory; with `sync` the bytes
// are flushed and fsynced, the reference for ExportToFile in main.
void WriteRaw(Program& p, bool sync) {
    FILE* f = std::fopen(p.RawName.toLocal8Bit().constData(), "wb");
    uint8_t header[14] = {};
    std::fwrite(header, 1, sizeof header, f);
    for (TFrameData* beat : *p.Layer.CurrentSection())
        std::fwrite(beat->Data(), 1, size_t(beat->ByteSize()), f);
    // Flushing first moves stdio's buffer into the kernel; fsync on the descriptor alone would
    // miss bytes still buffered.
    std::fflush(f);
    if (sync) ::fsync(fileno(f));
    std::fclose(f);
}

void BM_TolExportToStream(benchmark::State& state) {
    Program& p = Shared();
    for (auto _ : state) {
        TFileStream f(p.RawName, fmCreate);
        p.Layer.ExportToStream(f);
    }
    state.SetBytesProcessed(state.iterations() * p.Bytes);
}

void BM_RawFwrite(benchmark::State& state) {
    Program& p = Shared();
    for (auto _ : state)
        WriteRaw(p, false);
    state.SetBytesProcessed(state.iterations() * p.Bytes);
}

void BM_TolExportToFile(benchmark::State& state) {
    Program& p = Shared();
    // Writes to RawName, so the file the readers use stays unchanged.
    for (auto _ : state)
        p.Layer.ExportToFile(p.RawName);
    state.SetBytesProcessed(state.iterations() * p.Bytes);
}

void BM_RawFwriteFsync(benchmark::State& state) {
    Program& p = Shared();
    for (auto _ : state)
        WriteRaw(p, true);
    state.SetBytesProcessed(state.iterations() * p.Bytes);
}

void BM_TolLoadGridFile(benchmark::State& state) {
    Program& p = Shared();
    for (auto _ : state) {
        // Building and destroying the document are paused, so only LoadGridFile is timed.
        state.PauseTiming();
        auto doc = std::make_unique<TGridDocument>();
        doc->NewLayer(0, 0);
        state.ResumeTiming();
        doc->LoadGridFile(p.TolName);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * p.Bytes);
}

void BM_RawFread(benchmark::State& state) {
    Program& p = Shared();
    for (auto _ : state) {
        FILE* f = std::fopen(p.TolName.toLocal8Bit().constData(), "rb");
        // A fresh buffer each pass, so fread fills unmapped pages; its release is left out of the
        // timing, like the document's in BM_TolLoadGridFile.
        std::unique_ptr<uint8_t[]> buf(new uint8_t[size_t(p.Bytes)]);
        benchmark::DoNotOptimize(std::fread(buf.get(), 1, size_t(p.Bytes), f));
        std::fclose(f);
        state.PauseTiming();
        buf.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * p.Bytes);
}

// Keeps the time per iteration of every run so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by the full benchmark name, including the "/min_time:2.000" suffix that MinTime adds,
    // which is why main looks up those names.
    std::map<std::string, double> Seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                Seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

BENCHMARK(BM_TolExportToStream)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawFwrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TolExportToFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawFwriteFsync)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TolLoadGridFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawFread)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Prints raw time over ours, so 1.0 is as fast as raw and the target 0.50 means twice raw's
    // time, e.g. 200 ms against 100 ms; a pair missing from the run is skipped.
    auto ratio = [&](const char* ours, const char* raw, const char* what) {
        auto a = reporter.Seconds.find(ours), b = reporter.Seconds.find(raw);
        if (a == reporter.Seconds.end() || b == reporter.Seconds.end() || a->second <= 0) return;
        std::printf("%-40s %.2f of raw (%.1f ms vs %.1f ms; target >= 0.50)\n", what, b->second / a->second,
                    a->second, b->second);
    };
    std::printf("\n");
    // Each writer is paired with the raw write that matches its syncing.
    ratio("BM_TolExportToStream/min_time:2.000", "BM_RawFwrite/min_time:2.000", ".tol writer (stream)");
    ratio("BM_TolExportToFile/min_time:2.000", "BM_RawFwriteFsync/min_time:2.000",
          ".tol writer (safe file, synced)");
    ratio("BM_TolLoadGridFile/min_time:2.000", "BM_RawFread/min_time:2.000", ".tol reader");
    benchmark::Shutdown();
    return 0;
}
