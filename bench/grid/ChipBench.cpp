// Writing every chip image of a 10,000-beat 32 x 32 program whose cells are all wired (red,
// green, blue, one line each: 3072 channels), for each chip kind, each run into a new folder.
// Kinds 0 and 4 hold fewer beats (8192 and 2645), so their program is cut to the chip's limit.
// Beside it, in the same run: the writer's own work into memory (no disk) and fwrite of the same
// files with the same byte counts. The lines at the end give the writer's speed as a fraction of
// the raw figure.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/HostUi.h"
#include "studio/grid/ChipConstants.h"
#include "studio/grid/ChipUnit.h"

namespace {

constexpr int kRows = 32;
constexpr int kCols = 32;
constexpr int kBeats = 10000;

/// A host that answers nothing: the benchmark never shows a dialog.
class TSilentUi : public HostUi {
public:
    TMsgResult MessageBox(const QString&, const QString&, TMsgIcon, TMsgButtons) override {
        return TMsgResult::Ok;
    }
    QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList OpenFileNames(const QString&, const QString&, const QString&) override { return {}; }
    QString ChooseSaveFileName(const QString&, const QString&, const QString&, const QString&,
                               int*) override {
        return {};
    }
    void BeginBusy() override {}
    void EndBusy() override {}
};

/// The program of a kind: min(10000, the chip's limit) beats of varying colours, fully wired.
std::unique_ptr<TFrameDataLayer> MakeProgram(int beats) {
    auto layer = std::make_unique<TFrameDataLayer>();
    layer->SetRows(kRows);
    layer->SetCols(kCols);
    auto section = std::make_unique<TSection>();
    for (int b = 0; b < beats; ++b) {
        auto f = std::make_unique<TFrameData>(kRows, kCols);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                f->SetColor(r, c,
                            TColor((b + r * 7 + c) * 5 & 0xFF) | TColor((b * 3 + r) & 0xFF) << 8 |
                                TColor((c * 11 + b) & 0xFF) << 16);
        section->Add(std::move(f));
    }
    layer->AddSection(std::move(section));
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            auto rec = std::make_unique<TLineData>();
            rec->Row = r;
            rec->Col = c;
            rec->Flags = 7;
            rec->ColorOrder = 1;
            rec->RedCount = rec->GreenCount = rec->BlueCount = 1;
            layer->Wiring.Add(std::move(rec));
        }
    return layer;
}

struct TKindSetup {
    std::unique_ptr<TFrameDataLayer> Layer;
    int Files = 0;
    int ImageSize = 0;
};

/// One program per kind, built once for the whole run.
TKindSetup& Setup(int kind) {
    static std::map<int, TKindSetup> setups;
    TKindSetup& s = setups[kind];
    if (!s.Layer) {
        TChipHelper probe(nullptr);
        probe.SelectChip(kind);
        s.Layer = MakeProgram(std::min(kBeats, probe.Chip->MaxBeats));
        const int channels = kRows * kCols * 3;
        s.Files = (channels + probe.Chip->ChannelsPerFile - 1) / probe.Chip->ChannelsPerFile;
        s.ImageSize = probe.Chip->ImageSize;
    }
    return s;
}

void BM_ChipImages(benchmark::State& state) {
    const int kind = int(state.range(0));
    TKindSetup& s = Setup(kind);
    TSilentUi ui;
    QTemporaryDir dir;
    TChipHelper helper(&ui);
    helper.RedLevels.assign(ChipConstants::DefaultRedLevels.begin(), ChipConstants::DefaultRedLevels.end());
    helper.GreenLevels.assign(ChipConstants::DefaultGreenLevels.begin(),
                              ChipConstants::DefaultGreenLevels.end());
    helper.BlueLevels.assign(ChipConstants::DefaultBlueLevels.begin(),
                             ChipConstants::DefaultBlueLevels.end());
    helper.SelectChip(kind);
    helper.Chip->Layer = s.Layer.get();
    helper.Chip->Wiring = &s.Layer->Wiring;
    // One export before timing, as in a session that has exported before: the writer's buffers
    // and its thread's first memory are in place, as fwrite's are in the raw figure.
    int run = 0;
    helper.WriteImages(dir.filePath(QStringLiteral("run%1/prog.obj").arg(++run)));
    QDir(dir.filePath(QStringLiteral("run%1").arg(run))).removeRecursively();
    for (auto _ : state) {
        // Every run writes into a new folder, as an export to a new name does.
        helper.WriteImages(dir.filePath(QStringLiteral("run%1/prog.obj").arg(++run)));
        state.PauseTiming();
        QDir(dir.filePath(QStringLiteral("run%1").arg(run))).removeRecursively();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * s.Files * s.ImageSize);
}

/// The writer's own work without the disk: channels, beat strings and every image into memory.
void BM_ChipImagesInMemory(benchmark::State& state) {
    const int kind = int(state.range(0));
    TKindSetup& s = Setup(kind);
    TChipHelper helper(nullptr);
    helper.RedLevels.assign(ChipConstants::DefaultRedLevels.begin(), ChipConstants::DefaultRedLevels.end());
    helper.GreenLevels.assign(ChipConstants::DefaultGreenLevels.begin(),
                              ChipConstants::DefaultGreenLevels.end());
    helper.BlueLevels.assign(ChipConstants::DefaultBlueLevels.begin(),
                             ChipConstants::DefaultBlueLevels.end());
    helper.SelectChip(kind);
    helper.Chip->Layer = s.Layer.get();
    helper.Chip->Wiring = &s.Layer->Wiring;
    const auto build = [&] {
        std::vector<TLineData> channels;
        for (const TLineData* record : s.Layer->Wiring)
            TChipHelper::ExpandChannels(*record, channels);
        helper.BuildImages(channels,
                           [](int, std::vector<uint8_t>& image) { benchmark::DoNotOptimize(image.data()); });
    };
    build(); // before timing, as for the files
    for (auto _ : state)
        build();
    state.SetBytesProcessed(int64_t(state.iterations()) * s.Files * s.ImageSize);
}

/// The same files and byte counts written with fopen, fwrite and fclose into a new folder.
void BM_RawFwrite(benchmark::State& state) {
    const int kind = int(state.range(0));
    TKindSetup& s = Setup(kind);
    QTemporaryDir dir;
    std::vector<uint8_t> image(size_t(s.ImageSize), 0x5A);
    int run = 0;
    for (auto _ : state) {
        const QString folder = dir.filePath(QStringLiteral("run%1/prog").arg(++run));
        QDir().mkpath(folder);
        for (int f = 1; f <= s.Files; ++f) {
            const QString target = QStringLiteral("%1/prog_%2.obj").arg(folder, TChipHelper::FileNumber(f));
            FILE* fp = std::fopen(QFile::encodeName(target).constData(), "wb");
            std::fwrite(image.data(), 1, image.size(), fp);
            std::fclose(fp);
        }
        state.PauseTiming();
        QDir(dir.filePath(QStringLiteral("run%1").arg(run))).removeRecursively();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * s.Files * s.ImageSize);
}

/// Prints the usual table, then the writer's bytes per second over the raw figure per kind.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    explicit TRatioReporter(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // With repetitions only the medians are compared.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            const auto it = r.counters.find("bytes_per_second");
            if (it == r.counters.end()) continue;
            const std::string name = r.benchmark_name();
            const size_t slash = name.find('/');
            const std::string kind = name.substr(slash + 1, name.find('/', slash + 1) - slash - 1);
            const std::string bench = name.substr(0, slash);
            if (bench == "BM_ChipImages") Chip[kind] = it->second.value;
            if (bench == "BM_ChipImagesInMemory") Memory[kind] = it->second.value;
            if (bench == "BM_RawFwrite") Raw[kind] = it->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [kind, chip] : Chip) {
            const double raw = Raw[kind], memory = Memory[kind];
            if (raw <= 0) continue;
            std::printf("kind %s: chip writer %.1f MB/s; raw fwrite %.1f MB/s, ratio %.2f (target 0.5); "
                        "writer in memory %.1f MB/s, ratio to raw fwrite %.2f\n",
                        kind.c_str(), chip / 1e6, raw / 1e6, chip / raw, memory / 1e6, memory / raw);
        }
    }

private:
    std::map<std::string, double> Chip, Memory, Raw;
};

} // namespace

BENCHMARK(BM_ChipImages)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChipImagesInMemory)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawFwrite)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // Colours only on a terminal and unless --benchmark_color=false asks for none.
    bool colour = isatty(STDOUT_FILENO) != 0;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--benchmark_color=false") colour = false;
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter(colour ? benchmark::ConsoleReporter::OO_ColorTabular
                                   : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
