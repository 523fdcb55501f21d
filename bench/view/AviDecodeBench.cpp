// Playing an AVI: decoding and showing 1,000 frames of a 640 × 480 MJPEG video (4:2:2, as
// cameras write it) with the player's reader, each frame converted and drawn as the AVI panel
// draws it, beside the ffmpeg tool decoding the same file to nothing in the same run. After the
// run the player's speed as a share of the tool's is printed, by CPU time (the tool's measured
// as its process's) and by wall time; it should be at least 0.8.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <map>

#include "FfmpegTool.h"
#include "view/AviFile.h"

namespace {

constexpr int kFrames = 1000, kW = 640, kH = 480;

/// The test video, made once with the ffmpeg tool.
const QString& Video() {
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString name = dir.filePath(QStringLiteral("mjpeg640.avi"));
        if (!FfmpegTool::Make(name, {"-f", "lavfi", "-i",
                                     QStringLiteral("testsrc=size=%1x%2:rate=25").arg(kW).arg(kH),
                                     "-frames:v", QString::number(kFrames), "-c:v", "mjpeg", "-pix_fmt",
                                     "yuvj422p", "-q:v", "3"}))
            std::fprintf(stderr, "the ffmpeg tool could not make the test video\n");
        return name;
    }();
    return file;
}

void BM_PlayerDecodesAndShows(benchmark::State& state) {
    QImage panel(kW, kH, QImage::Format_RGB32);
    // The video is made before the clock starts: making it is no part of playing it.
    (void)Video();
    for (auto _ : state) {
        auto file = view::TAviFile::Open(Video());
        if (file->Info().Length != kFrames) state.SkipWithError("the test video has the wrong length");
        QPainter p(&panel);
        for (int i = 0; i < file->Info().Length; ++i)
            p.drawImage(panel.rect(), file->DecodeFrame(i));
        p.end();
        benchmark::DoNotOptimize(panel.constBits());
    }
}
BENCHMARK(BM_PlayerDecodesAndShows)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3);

/// The reference: `ffmpeg -i video -f null -`, the decoder's own speed.
double ToolCpuMs = 0; // CPU time of one run of the tool

double ChildCpuMs() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

void BM_FfmpegToolDecodesToNothing(benchmark::State& state) {
    (void)Video();
    const double before = ChildCpuMs();
    for (auto _ : state)
        if (FfmpegTool::Run("ffmpeg", {"-i", Video(), "-f", "null", "-"}).isNull())
            state.SkipWithError("the ffmpeg tool failed");
    ToolCpuMs = (ChildCpuMs() - before) / double(state.iterations());
    state.counters["tool_cpu_ms"] = ToolCpuMs;
}
BENCHMARK(BM_FfmpegToolDecodesToNothing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// The console output, keeping each run's time for the ratio.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    TRatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            Times[r.benchmark_name()] = {r.GetAdjustedCPUTime(), r.GetAdjustedRealTime()};
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::pair<double, double>> Times; // CPU and wall time per run
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto player = reporter.Times.find("BM_PlayerDecodesAndShows/iterations:3/process_time/real_time");
    const auto tool = reporter.Times.find("BM_FfmpegToolDecodesToNothing/iterations:3/real_time");
    if (player != reporter.Times.end() && tool != reporter.Times.end() && player->second.first > 0 &&
        player->second.second > 0)
        std::printf(
            "player decode+show speed / ffmpeg tool decode speed, %d frames of %d x %d MJPEG: %.2f by CPU "
            "time, %.2f by wall time (target >= 0.8)\n",
            kFrames, kW, kH, ToolCpuMs / player->second.first, tool->second.second / player->second.second);
    benchmark::Shutdown();
    return 0;
}
