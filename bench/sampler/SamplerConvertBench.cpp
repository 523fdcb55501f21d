// Converting a full recording (3000 captured frames of 320 × 200) to a 32 × 20 grid, beside
// QImage::scaled with the fast transformation over the same frames. The frames are 30 distinct
// pictures repeated, so the run does not need the 768 MB of 3000 distinct ones; each conversion
// reads only the 640 sampled pixels of its frame either way.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>

#include "sampler/FrameConvert.h"

namespace {

constexpr int kFrames = 3000;
constexpr int kDistinct = 30;
constexpr int kRows = 20;
constexpr int kCols = 32;

const std::vector<QImage>& Frames() {
    static const std::vector<QImage> frames = [] {
        std::vector<QImage> distinct;
        for (int i = 0; i < kDistinct; ++i) {
            QImage image(320, 200, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    line[x] = qRgb((x + i) & 0xFF, (y * 3 + i) & 0xFF, (x ^ y) & 0xFF);
            }
            distinct.push_back(image);
        }
        std::vector<QImage> all;
        for (int i = 0; i < kFrames; ++i)
            all.push_back(distinct[size_t(i % kDistinct)]);
        return all;
    }();
    return frames;
}

void BM_ConvertRecording(benchmark::State& state) {
    const auto& frames = Frames();
    for (auto _ : state) {
        auto layers = sampler::ConvertPictures(frames, kFrames, kRows, kCols);
        benchmark::DoNotOptimize(layers->CurrentLayer()->Frames.back()->Cell(0, 0));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void BM_QImageScaledFast(benchmark::State& state) {
    const auto& frames = Frames();
    for (auto _ : state) {
        for (const QImage& f : frames) {
            const QImage small = f.scaled(kCols, kRows, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            benchmark::DoNotOptimize(small.constBits());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

/// Prints the usual table, then the conversion's time as a multiple of the reference's.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    TRatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) Times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto ours = Times.find("BM_ConvertRecording");
        const auto reference = Times.find("BM_QImageScaledFast");
        if (ours != Times.end() && reference != Times.end() && reference->second > 0)
            std::printf(
                "conversion of %d frames 320x200 -> %dx%d: %.2f x the time of QImage::scaled (fast)\n",
                kFrames, kCols, kRows, ours->second / reference->second);
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> Times;
};

} // namespace

BENCHMARK(BM_ConvertRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QImageScaledFast)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
