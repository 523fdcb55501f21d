// VexoForge's main window with a 64 x 64-cell program of 20,000 beats (about 246 MB): the window's
// open command beside the grid engine's reader of the same file, the resident growth of the open
// beside the beat bytes, the window's save beside fwrite of the same bytes, and one playback step
// beside its timer's 20 ms at the fastest speed. Windows run on the offscreen platform.
#include <QApplication>

#include "forge/app/MainUnit.h"
#include "platform/ScriptedHostUi.h"
#include "studio/grid/GridDocument.h"
#include "support/LargeProgram.h"

namespace {
using namespace LargeProgram;

struct Window {
    ScriptedHostUi Ui;
    forge::TMainFrm Frm{&Ui};
    Window() {
        Frm.resize(1000, 700);
        Frm.show();
        QApplication::processEvents();
    }
    // The open command, until the window shows its result.
    void Open() {
        Ui.FileAnswers.push_back({FileName()});
        Frm.OpenCommand();
        QApplication::processEvents();
    }
};

// The window the benchmarks share; it goes before the application does.
std::unique_ptr<Window> SharedWindow;
Window& Shared() {
    if (!SharedWindow) SharedWindow = std::make_unique<Window>();
    return *SharedWindow;
}

// Run first, on a window that has not opened anything yet.
void BM_ResidentGrowth(benchmark::State& state) {
    for (auto _ : state) {
        Window w;
        const int64_t before = ResidentBytes();
        w.Open();
        state.counters["growth_per_beat_byte"] = double(ResidentBytes() - before) / double(kBeatBytes);
    }
}

void BM_WindowOpen(benchmark::State& state) {
    Window& w = Shared();
    for (auto _ : state)
        w.Open();
}

void BM_EngineRead(benchmark::State& state) {
    for (auto _ : state) {
        auto doc = std::make_unique<TGridDocument>();
        doc->NewLayer(0, 0);
        doc->LoadGridFile(FileName());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

void BM_Fread(benchmark::State& state) {
    for (auto _ : state)
        ReadRaw();
}

void BM_WindowSave(benchmark::State& state) {
    Window& w = Shared();
    if (w.Frm.CurrentLayer()->FrameCount() < kBeats) w.Open();
    for (auto _ : state) {
        w.Ui.FileAnswers.push_back({ScratchName("forge-save.tol")});
        w.Ui.Answers.push_back(TMsgResult::Yes);
        w.Frm.SaveAsCommand();
    }
    RemoveScratch("forge-save.tol");
}

void BM_Fwrite(benchmark::State& state) {
    for (auto _ : state)
        WriteRaw(ScratchName("raw-save.tol"));
    RemoveScratch("raw-save.tol");
}

void BM_PlaybackTick(benchmark::State& state) {
    Window& w = Shared();
    if (w.Frm.CurrentLayer()->FrameCount() < kBeats) w.Open();
    // The first step also lays out and fills the window's buffers.
    w.Frm.Timer1Tick();
    QApplication::processEvents();
    for (auto _ : state) {
        w.Frm.Timer1Tick();
        QApplication::processEvents();
    }
}

void BM_TickBudget(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(0.020);
}
} // namespace

BENCHMARK(BM_ResidentGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EngineRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fwrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaybackTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickBudget)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FileName();
    const int rc = RunWithRatios(argc, argv, [](RatioReporter& r) {
        r.Counter("BM_ResidentGrowth", "growth_per_beat_byte", "VexoForge: resident growth / beat bytes", 1.3);
        r.Ratio("BM_WindowOpen", "BM_EngineRead", "VexoForge: open command / engine reader", 2.0);
        r.Ratio("BM_WindowSave", "BM_Fwrite", "VexoForge: save command / fwrite", 2.0);
        r.Ratio("BM_PlaybackTick", "BM_TickBudget", "VexoForge: playback step / 20 ms tick", 1.0);
    });
    SharedWindow.reset();
    return rc;
}
