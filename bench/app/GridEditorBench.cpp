// VexoStudio's grid editor with a 64 x 64-cell program of 20,000 beats (about 246 MB): the window's
// open command beside the engine's reader of the same file, the resident growth of the open beside
// the beat bytes, the window's save beside fwrite of the same bytes, and one 30 ms playback tick.
// Windows run on the offscreen platform.
#include <QApplication>
#include <QScrollBar>

#include "platform/ScriptedHostUi.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/GridDocument.h"
#include "support/LargeProgram.h"

namespace {
using namespace LargeProgram;

struct Editor {
    ScriptedHostUi Ui;
    TProgramFrm Frm;
    Editor() {
        Frm.SetHostUi(&Ui);
        Frm.resize(1000, 700);
        Frm.show();
        QApplication::processEvents();
    }
    // The open command, until the window shows its result.
    void Open() {
        Ui.FileAnswers.push_back({FileName()});
        Frm.OpenFileClick();
        QApplication::processEvents();
    }
};

// The window the benchmarks share; it goes before the application does.
std::unique_ptr<Editor> SharedWindow;
Editor& Shared() {
    if (!SharedWindow) SharedWindow = std::make_unique<Editor>();
    return *SharedWindow;
}

// Run first, on a window that has not opened anything yet.
void BM_ResidentGrowth(benchmark::State& state) {
    for (auto _ : state) {
        Editor e;
        const int64_t before = ResidentBytes();
        e.Open();
        state.counters["growth_per_beat_byte"] = double(ResidentBytes() - before) / double(kBeatBytes);
    }
}

void BM_WindowOpen(benchmark::State& state) {
    Editor& e = Shared();
    for (auto _ : state)
        e.Open();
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
    Editor& e = Shared();
    if (!e.Frm.CurrentLayer()) e.Open();
    for (auto _ : state) {
        e.Ui.FileAnswers.push_back({ScratchName("studio-save.tol")});
        e.Frm.ActionSaveFrameExecute();
    }
    RemoveScratch("studio-save.tol");
}

void BM_Fwrite(benchmark::State& state) {
    for (auto _ : state)
        WriteRaw(ScratchName("raw-save.tol"));
    RemoveScratch("raw-save.tol");
}

// One step of the editor's beat animation (its timer runs every 30 ms at speed 3).
void BM_PlaybackTick(benchmark::State& state) {
    Editor& e = Shared();
    if (!e.Frm.CurrentLayer()) e.Open();
    // The first step also lays out and fills the window's buffers.
    e.Frm.Timer1Timer();
    QApplication::processEvents();
    for (auto _ : state) {
        e.Frm.Timer1Timer();
        QApplication::processEvents();
    }
}

void BM_TickBudget(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(0.030);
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
        r.Counter("BM_ResidentGrowth", "growth_per_beat_byte", "grid editor: resident growth / beat bytes", 1.3);
        r.Ratio("BM_WindowOpen", "BM_EngineRead", "grid editor: open command / engine reader", 2.0);
        r.Ratio("BM_WindowSave", "BM_Fwrite", "grid editor: save command / fwrite", 2.0);
        r.Ratio("BM_PlaybackTick", "BM_TickBudget", "grid editor: playback step / 30 ms tick", 1.0);
    });
    SharedWindow.reset();
    return rc;
}
