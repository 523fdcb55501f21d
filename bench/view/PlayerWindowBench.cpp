// VexoView's window with a 64 x 64-cell grid program of 20,000 beats (about 246 MB): the window's
// open command beside the grid engine's reader of the same file, the resident growth of the open
// beside the beat bytes, and one playback step at 1X beside its 30 ms tick. The window runs on the
// offscreen platform.
#include "platform/ScriptedHostUi.h"
#include "support/LargeProgram.h"
#include "view/app/Unit1.h"

namespace {
using namespace LargeProgram;

struct Window {
    ScriptedHostUi Ui;
    view::TMainFrm Frm{&Ui};
    Window() {
        Frm.show();
        QApplication::processEvents();
    }
    // The open command (which starts playing), stopped once the window shows the program.
    void Open() {
        Ui.FileAnswers.push_back({FileName()});
        Frm.openClick();
        Frm.StopClick();
        QApplication::processEvents();
    }
    bool Loaded() const { return Frm.Document() != nullptr; }
    // Playing at 1X in a loop, so that every step draws the next beat.
    void BeginSteps() {
        Frm.CustomItem18Click(1);
        Frm.XunhuanClick();
    }
    void Step() { Frm.Timer1Timer(); }
    void EndSteps() { Frm.StopClick(); }
};
} // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks<Window, false>(argc, argv, "VexoView", 0.030);
}
