// The grid editing engine's two heavy paths, each beside the same bytes moved raw in the same run:
// - recording and undoing an overwrite of 1,000 beats of 64 x 64 (the journal writes the beats to
//   its bank file, the undo reads them back and writes the present ones to the redo journal),
//   beside fwrite + fread + fwrite of the same bytes;
// - copying 1,000 beats into the mapped clipboard on the worker thread, beside fwrite of the same
//   bytes into a file and beside a plain memcpy. The first copy of an engine maps pages that
//   are all new: its fair reference is a memcpy into fresh memory (the same page faults).
// The figures are bytes per second; the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/mman.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "studio/grid/FrameDesign.h"

namespace {

constexpr int kBeats = 1000;
constexpr int kSide = 64;
constexpr int64_t kBytes = int64_t(kBeats) * kSide * kSide * 3;

std::unique_ptr<TFrameDesignHelper> MakeEngine() {
    auto e = std::make_unique<TFrameDesignHelper>();
    e->NewLayer(kSide, kSide);
    TSection* s = e->CurrentLayer()->CurrentSection();
    for (int i = 0; i < kBeats; ++i) {
        auto f = TFrameData::Create(kSide, kSide);
        f->Fill(TColor(i * 2654435761u));
        s->Add(std::move(f));
    }
    return e;
}

std::vector<uint8_t> SameBytes() {
    std::vector<uint8_t> bytes(static_cast<size_t>(kBytes));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 31);
    return bytes;
}

void BM_UndoPushAndUndo(benchmark::State& state) {
    auto e = MakeEngine();
    for (auto _ : state) {
        if (!e->UndoStore->Push(0, kBeats, ukOverwrite) || !e->Undo()) state.SkipWithError("not recorded");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes * 3);
}

void BM_RawWriteReadWrite(benchmark::State& state) {
    QTemporaryDir dir;
    const auto bytes = SameBytes();
    std::vector<uint8_t> back(bytes.size());
    const QByteArray a = dir.filePath("a.bin").toLocal8Bit(), b = dir.filePath("b.bin").toLocal8Bit();
    for (auto _ : state) {
        FILE* f = std::fopen(a.constData(), "wb");
        std::setvbuf(f, nullptr, _IOFBF, 8192);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        f = std::fopen(a.constData(), "rb");
        std::setvbuf(f, nullptr, _IOFBF, 8192);
        if (std::fread(back.data(), 1, back.size(), f) != back.size()) state.SkipWithError("short read");
        std::fclose(f);
        f = std::fopen(b.constData(), "wb");
        std::setvbuf(f, nullptr, _IOFBF, 8192);
        std::fwrite(back.data(), 1, back.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes * 3);
}

void BM_ClipboardCopy(benchmark::State& state) {
    auto e = MakeEngine();
    e->CopyFrames(0, kBeats); // the clipboard's map stays open for the engine's life
    e->WaitForCopy();
    for (auto _ : state) {
        if (!e->CopyFrames(0, kBeats)) state.SkipWithError("not started");
        e->WaitForCopy();
        if (e->Clipboard->Count() != kBeats) state.SkipWithError("clipboard incomplete");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}

/// The first copy of an engine: the clipboard file is made and all its pages are new.
void BM_ClipboardFirstCopy(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto e = MakeEngine();
        state.ResumeTiming();
        if (!e->CopyFrames(0, kBeats)) state.SkipWithError("not started");
        e->WaitForCopy();
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}

/// Copies of alternating sizes: the map is resized (and its pages made anew) on every copy.
void BM_ClipboardCopyResized(benchmark::State& state) {
    auto e = MakeEngine();
    e->CopyFrames(0, kBeats);
    e->WaitForCopy();
    int64_t bytes = 0;
    int count = kBeats;
    for (auto _ : state) {
        count = count == kBeats ? kBeats - 1 : kBeats;
        if (!e->CopyFrames(0, count)) state.SkipWithError("not started");
        e->WaitForCopy();
        bytes += int64_t(count) * kSide * kSide * 3;
    }
    state.SetBytesProcessed(bytes);
}

void BM_RawFileWrite(benchmark::State& state) {
    QTemporaryDir dir;
    const auto bytes = SameBytes();
    const QByteArray a = dir.filePath("c.bin").toLocal8Bit();
    for (auto _ : state) {
        FILE* f = std::fopen(a.constData(), "wb");
        std::setvbuf(f, nullptr, _IOFBF, 8192);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}

void BM_RawMemcpy(benchmark::State& state) {
    const auto bytes = SameBytes();
    std::vector<uint8_t> to(bytes.size());
    for (auto _ : state) {
        std::memcpy(to.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}

/// Fresh memory for the same bytes each time: the page faults a first copy cannot avoid.
void BM_RawFreshMemory(benchmark::State& state) {
    const auto bytes = SameBytes();
    for (auto _ : state) {
        void* p = ::mmap(nullptr, bytes.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) state.SkipWithError("no memory");
        std::memcpy(p, bytes.data(), bytes.size());
        benchmark::DoNotOptimize(p);
        benchmark::ClobberMemory();
        ::munmap(p, bytes.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}

/// Prints each run as usual and, at the end, each engine figure as a share of its raw reference.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const auto it = r.counters.find("bytes_per_second");
            if (it != r.counters.end()) Rates[r.run_name.function_name] = it->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        Ratio("BM_UndoPushAndUndo", "BM_RawWriteReadWrite");
        Ratio("BM_ClipboardCopy", "BM_RawFileWrite");
        Ratio("BM_ClipboardCopyResized", "BM_RawFileWrite");
        Ratio("BM_ClipboardFirstCopy", "BM_RawFileWrite");
        Ratio("BM_ClipboardFirstCopy", "BM_RawFreshMemory");
        Ratio("BM_ClipboardCopy", "BM_RawMemcpy");
    }

private:
    void Ratio(const std::string& mine, const std::string& raw) {
        if (!Rates.count(mine) || !Rates.count(raw) || Rates[raw] <= 0) return;
        std::printf("%s / %s = %.2f\n", mine.c_str(), raw.c_str(), Rates[mine] / Rates[raw]);
    }
    std::map<std::string, double> Rates;
};

} // namespace

BENCHMARK(BM_UndoPushAndUndo)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_RawWriteReadWrite)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_ClipboardCopy)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_ClipboardFirstCopy)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_ClipboardCopyResized)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_RawFileWrite)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_RawMemcpy)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_RawFreshMemory)->Unit(benchmark::kMillisecond)->MinTime(0.3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the copy worker hands its result over through the event queue
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter; // plain text: the runs go to logs
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
