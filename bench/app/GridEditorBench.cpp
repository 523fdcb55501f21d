// VexoStudio's grid editor with a 64 x 64-cell program of 20,000 beats (about 246 MB): the window's
// open command beside the engine's reader of the same file, the resident growth of the open beside
// the beat bytes, the window's save beside fwrite of the same bytes, and one step of its beat
// animation beside the animation timer's 30 ms. The window runs on the offscreen platform.
#include "platform/ScriptedHostUi.h"
#include "studio/app/ProgramUnit.h"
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
    void Open() {
        Ui.FileAnswers.push_back({FileName()});
        Frm.OpenFileClick();
        QApplication::processEvents();
    }
    bool Loaded() const { return Frm.CurrentLayer() != nullptr; }
    void Save(const QString& name) {
        Ui.FileAnswers.push_back({name});
        Frm.ActionSaveFrameExecute();
    }
    void BeginSteps() {}
    void Step() { Frm.Timer1Timer(); }
    void EndSteps() {}
};
} // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks<Editor>(argc, argv, "grid editor", 0.030);
}
