#pragma once

// What the window benchmarks share: the large grid program they open (64 x 64 cells, 20,000
// beats, about 246 MB), written once into the build tree and reused by every later run; the
// resident size of the process; the benchmarks every window runs beside their references; the
// open as a user meets it, in a fresh process of the same program; and a reporter that keeps each
// benchmark's time so that the ratios can be printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include "studio/grid/GridDocument.h"

namespace LargeProgram {

constexpr int kRows = 64, kCols = 64, kBeats = 20000;
constexpr int64_t kBeatBytes = int64_t(kBeats) * kRows * kCols * 3;
constexpr int64_t kFileBytes = 14 + kBeatBytes;

/// The program's file; written on first use (beat i, byte b holds (b + i) & 0x7F).
inline QString FileName() {
    static const QString name = [] {
        QDir().mkpath(QStringLiteral(VEXO_BENCH_DATA));
        const QString n = QStringLiteral(VEXO_BENCH_DATA "/large-64x64x20000.tol");
        if (QFileInfo(n).size() == kFileBytes) return n;
        const QString part = n + QStringLiteral(".part");
        FILE* f = std::fopen(part.toLocal8Bit().constData(), "wb");
        if (!f) return n;
        const uint8_t header[14] = {uint8_t(kBeats >> 24), uint8_t(kBeats >> 16), uint8_t(kBeats >> 8),
                                    uint8_t(kBeats),       0, kRows, 0, kCols, 0, 8, 0, 8, 3, 0};
        std::fwrite(header, 1, sizeof header, f);
        std::vector<uint8_t> beat(size_t(kRows) * kCols * 3);
        for (int i = 0; i < kBeats; ++i) {
            for (size_t b = 0; b < beat.size(); ++b)
                beat[b] = uint8_t((b + size_t(i)) & 0x7F);
            std::fwrite(beat.data(), 1, beat.size(), f);
        }
        std::fclose(f);
        std::rename(part.toLocal8Bit().constData(), n.toLocal8Bit().constData());
        return n;
    }();
    return name;
}

/// A scratch file beside the program for saves.
inline QString ScratchName(const char* base) {
    return QStringLiteral(VEXO_BENCH_DATA "/") + QString::fromLatin1(base);
}

/// Removes a scratch file and its backup, so that saves leave no copies of the program behind.
inline void RemoveScratch(const char* base) {
    QFile::remove(ScratchName(base));
    QFile::remove(ScratchName(base) + QStringLiteral(".bak"));
}

/// Resident bytes of this process.
inline int64_t ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return int64_t(resident) * sysconf(_SC_PAGESIZE);
}

/// fread of the whole file into one buffer: the floor of any reader.
inline void ReadRaw() {
    FILE* f = std::fopen(FileName().toLocal8Bit().constData(), "rb");
    // One buffer for every run, its pages mapped by the first (see KeepFreedMemory).
    static std::unique_ptr<uint8_t[]> buf(new uint8_t[size_t(kFileBytes)]);
    benchmark::DoNotOptimize(std::fread(buf.get(), 1, size_t(kFileBytes), f));
    std::fclose(f);
}

/// Memory freed stays with the process, so that after the first run the engine reader, fread
/// and the window's open all fill pages already mapped. Otherwise which of them pays the system
/// for fresh pages (a second per 246 MB on some virtual machines) depends on what the allocator
/// happened to give back, and the ratios measure that instead of the code. The resident growth
/// is measured first, on memory not yet mapped.
inline void KeepFreedMemory() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20); // the largest the allocator takes; beats are far smaller
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}

/// fwrite of the program's bytes from one buffer per beat: the floor of any writer.
inline void WriteRaw(const QString& name) {
    static std::vector<uint8_t> beat(size_t(kRows) * kCols * 3, 0x33);
    FILE* f = std::fopen(name.toLocal8Bit().constData(), "wb");
    uint8_t header[14] = {};
    std::fwrite(header, 1, sizeof header, f);
    for (int i = 0; i < kBeats; ++i)
        std::fwrite(beat.data(), 1, beat.size(), f);
    std::fclose(f);
}

/// The engine's reader of the same program, into a document of its own.
inline void EngineRead(benchmark::State& state) {
    for (auto _ : state) {
        auto doc = std::make_unique<TGridDocument>();
        doc->NewLayer(0, 0);
        doc->LoadGridFile(FileName());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

/// Seconds of a read() of the whole file into `buffer`, from its start; with `wrap` > 0 the
/// buffer holds only `wrap` bytes, read into again and again.
inline double TimedRead(uint8_t* buffer, int64_t wrap = 0) {
    const int fd = ::open(FileName().toLocal8Bit().constData(), O_RDONLY);
    if (fd < 0) return 0;
    const auto start = std::chrono::steady_clock::now();
    int64_t got = 0;
    while (got < kFileBytes) {
        const int64_t at = wrap > 0 ? got % wrap : got;
        const int64_t want = wrap > 0 ? std::min(wrap - at, kFileBytes - got) : kFileBytes - got;
        const ssize_t n = ::read(fd, buffer + at, size_t(want));
        if (n <= 0) break;
        got += n;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(fd);
    return seconds;
}

/// The argument that makes a window benchmark's program one fresh run of the open as a user
/// meets it: "open" (the window's open command), "read" (read() into fresh memory) or "cached"
/// (the whole file read through one small buffer in use: the page cache's own speed, whatever
/// memory the system hands out). The run prints its seconds,
/// measured past start-up, and ends.
constexpr const char* kFreshArg = "--fresh-run";

/// One fresh run, in a process that has done nothing else (no allocator settings of the benchmarks).
template <class W> int FreshRun(int argc, char** argv, const std::string& what) {
    double seconds = 0;
    if (what == "read") {
        auto* buffer = static_cast<uint8_t*>(std::malloc(size_t(kFileBytes)));
        const auto start = std::chrono::steady_clock::now();
        TimedRead(buffer);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::free(buffer);
    } else if (what == "cached") {
        constexpr int64_t kWrap = int64_t(4) << 20;
        std::vector<uint8_t> buffer(size_t(kWrap), 1);
        seconds = TimedRead(buffer.data(), kWrap);
    } else {
        QApplication app(argc, argv);
        W w;
        const auto start = std::chrono::steady_clock::now();
        w.Open();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("%.9f\n", seconds);
    std::fflush(stdout);
    return 0;
}

/// Runs this program again as one fresh run of `what` and returns the seconds it printed.
inline double SpawnFreshRun(const char* what) {
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kFreshArg), QString::fromLatin1(what)});
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toDouble();
}

/// The open in a fresh process beside read() of the file into fresh memory and read() from the
/// page cache, each also in a fresh process; one child per iteration.
inline void RegisterFreshOpen() {
    for (const char* what : {"open", "read", "cached"}) {
        const std::string name = std::string("BM_Fresh_") + what;
        benchmark::RegisterBenchmark(name.c_str(), [what](benchmark::State& state) {
            for (auto _ : state)
                state.SetIterationTime(SpawnFreshRun(what));
        })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    }
}

/// The benchmarks of one program's window `W`, which offers `Open()` (its open command until
/// the window shows the result), `Loaded()`, `Save(name)` (its save command) and `Step()` (one
/// step of its playback timer) with `BeginSteps()` and `EndSteps()` around a run of steps.
/// Every benchmark is registered in the order it runs.
template <class W> class WindowBench {
public:
    static W& Shared() {
        if (!Window) Window = std::make_unique<W>();
        return *Window;
    }
    /// The shared window goes before the application does.
    static void Release() { Window.reset(); }

    /// Resident growth of a first open (on a window of its own, run first and once: a repeated
    /// open would reuse memory the first one freed), the engine reader, fread, and the window's
    /// open command.
    static void RegisterOpen() {
        benchmark::RegisterBenchmark("BM_ResidentGrowth", [](benchmark::State& state) {
            for (auto _ : state) {
                W w;
                const int64_t before = ResidentBytes();
                w.Open();
                state.counters["growth_per_beat_byte"] = double(ResidentBytes() - before) / double(kBeatBytes);
            }
        })->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
        benchmark::RegisterBenchmark("BM_EngineRead", EngineRead)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Fread", [](benchmark::State& state) {
            for (auto _ : state)
                ReadRaw();
        })->Unit(benchmark::kMillisecond);
        // Like the engine reader, each open goes into an empty window: the previous program is
        // closed with the timing paused.
        benchmark::RegisterBenchmark("BM_WindowOpen", [](benchmark::State& state) {
            for (auto _ : state) {
                state.PauseTiming();
                Window = std::make_unique<W>();
                state.ResumeTiming();
                Window->Open();
            }
        })->Unit(benchmark::kMillisecond);
    }

    /// fwrite of the program's bytes and the window's save command.
    static void RegisterSave() {
        benchmark::RegisterBenchmark("BM_Fwrite", [](benchmark::State& state) {
            for (auto _ : state)
                WriteRaw(ScratchName("raw-save.tol"));
            RemoveScratch("raw-save.tol");
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_WindowSave", [](benchmark::State& state) {
            W& w = Shared();
            if (!w.Loaded()) w.Open();
            for (auto _ : state)
                w.Save(ScratchName("window-save.tol"));
            RemoveScratch("window-save.tol");
        })->Unit(benchmark::kMillisecond);
    }

    /// One playback step of the window, and the timer's interval as the reference.
    static void RegisterStep(double tickSeconds) {
        benchmark::RegisterBenchmark("BM_PlaybackTick", [](benchmark::State& state) {
            W& w = Shared();
            if (!w.Loaded()) w.Open();
            w.BeginSteps();
            // The first step also lays out and fills the window's buffers.
            w.Step();
            QApplication::processEvents();
            for (auto _ : state) {
                w.Step();
                QApplication::processEvents();
            }
            w.EndSteps();
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_TickBudget", [tickSeconds](benchmark::State& state) {
            for (auto _ : state)
                state.SetIterationTime(tickSeconds);
        })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(1);
    }

private:
    static inline std::unique_ptr<W> Window;
};

/// Keeps the time per iteration and the counters of every benchmark for the closing ratios.
/// A benchmark run in several repetitions (--benchmark_repetitions) is kept by the median of its
/// repetitions: single short runs of a window's commands move by a third with the machine's load.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Plain text: the closing lines and CI logs read better without colour codes.
    RatioReporter() : benchmark::ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> Seconds, CpuSeconds;
    std::map<std::string, double> Counters;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // The library reports a benchmark's repetitions before their median, which replaces them.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!median && (r.run_type != Run::RT_Iteration || r.iterations == 0)) continue;
            const std::string name = r.run_name.function_name;
            Seconds[name] = r.GetAdjustedRealTime();
            CpuSeconds[name] = r.GetAdjustedCPUTime();
            for (const auto& [key, c] : r.counters)
                Counters[name + "." + key] = c.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    /// Prints ours / reference in wall time with both times, the same in processor time (which a
    /// busy machine disturbs less), and the limit the wall-time ratio must stay within.
    /// A limit of 0 prints the ratio for information only. Runs in other processes (manual time)
    /// have no processor time of their own here.
    void Ratio(const char* ours, const char* reference, const char* what, double limit) {
        auto a = Seconds.find(ours), b = Seconds.find(reference);
        if (a == Seconds.end() || b == Seconds.end() || b->second <= 0) return;
        const double r = a->second / b->second;
        const double cpuRef = CpuSeconds[reference];
        char limitText[32] = "no limit";
        if (limit > 0) std::snprintf(limitText, sizeof limitText, "limit %.1fx", limit);
        std::printf("%-46s %5.2fx of %s (%.1f vs %.1f ms; processor time %.2fx; %s)%s\n", what, r, reference,
                    a->second, b->second, cpuRef > 0 ? CpuSeconds[ours] / cpuRef : 0.0, limitText,
                    limit <= 0 || r <= limit ? "" : "  OVER");
    }
    /// Prints a counter's value against its limit.
    void Counter(const char* bench, const char* key, const char* what, double limit) {
        auto c = Counters.find(std::string(bench) + "." + key);
        if (c == Counters.end()) return;
        std::printf("%-46s %5.2f (limit %.2f)%s\n", what, c->second, limit, c->second <= limit ? "" : "  OVER");
    }
};

/// The closing lines of a window's benchmarks, named by the program.
inline void PrintWindowRatios(RatioReporter& r, const std::string& program) {
    auto line = [&](const char* what) { return program + ": " + what; };
    r.Counter("BM_ResidentGrowth", "growth_per_beat_byte", line("resident growth / beat bytes").c_str(), 1.3);
    r.Ratio("BM_WindowOpen", "BM_EngineRead", line("open command / engine reader").c_str(), 2.0);
    r.Ratio("BM_WindowSave", "BM_Fwrite", line("save command / fwrite").c_str(), 2.0);
    r.Ratio("BM_PlaybackTick", "BM_TickBudget", line("playback step / timer tick").c_str(), 1.0);
    r.Ratio("BM_Fresh_open", "BM_Fresh_cached", line("open in a fresh process / page-cache read").c_str(), 4.0);
    r.Ratio("BM_Fresh_open", "BM_Fresh_read", line("open in a fresh process / read() into fresh memory").c_str(),
            0);
}

/// Runs the benchmarks with the reporter and hands it to `ratios` for the closing lines.
template <class F> int RunWithRatios(int argc, char** argv, F ratios) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    ratios(reporter);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}

/// The whole benchmark program of one window, offscreen: open, save (when `Saves`) and
/// playback steps against a timer tick of `tickSeconds`, then the closing ratios.
template <class W, bool Saves = true>
int RunWindowBenchmarks(int argc, char** argv, const std::string& program, double tickSeconds) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], kFreshArg) == 0) return FreshRun<W>(argc, argv, argv[2]);
    KeepFreedMemory();
    QApplication app(argc, argv);
    FileName();
    // The fresh runs go first, while the machine's memory is as the other benchmarks found it.
    RegisterFreshOpen();
    WindowBench<W>::RegisterOpen();
    if constexpr (Saves) WindowBench<W>::RegisterSave();
    WindowBench<W>::RegisterStep(tickSeconds);
    const int rc = RunWithRatios(argc, argv, [&](RatioReporter& r) { PrintWindowRatios(r, program); });
    WindowBench<W>::Release();
    return rc;
}

} // namespace LargeProgram
