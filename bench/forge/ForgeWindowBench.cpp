// VexoForge's main window with a 64 x 64-cell program of 20,000 beats (about 246 MB): the window's
// open command beside the grid engine's reader of the same file, the resident growth of the open
// beside the beat bytes, the window's save beside fwrite of the same bytes, and one playback step
// beside its timer's 20 ms at the fastest speed. The window runs on the offscreen platform.
#include "forge/app/MainUnit.h"
#include "platform/ScriptedHostUi.h"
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
    void Open() {
        Ui.FileAnswers.push_back({FileName()});
        Frm.OpenCommand();
        QApplication::processEvents();
    }
    bool Loaded() const { return Frm.CurrentLayer()->FrameCount() == kBeats; }
    // "文件另存为", answering yes to replacing the file.
    void Save(const QString& name) {
        Ui.FileAnswers.push_back({name});
        Ui.Answers.push_back(TMsgResult::Yes);
        Frm.SaveAsCommand();
    }
    void BeginSteps() {}
    void Step() { Frm.Timer1Tick(); }
    void EndSteps() {}
};
} // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks<Window>(argc, argv, "VexoForge", 0.020);
}
