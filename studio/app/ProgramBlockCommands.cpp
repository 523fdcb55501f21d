// The beat-range, paste and block-action windows of the grid-program editor and the commands
// that open them.
#include <QAction>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "editors/BlockActionUnit.h"
#include "studio/app/BlockClearUnit.h"
#include "studio/app/BlockCopyUnit.h"
#include "editors/BlockHost.h"
#include "studio/app/BlockPasteUnit.h"
#include "studio/app/CuoWeiPaste.h"
#include "studio/app/FramePasteUnit.h"
#include "editors/HBlockActionUnit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDesign.h"

/// The editor window behind the block dialogs; keeps the kept dialogs and the block-action
/// windows (each of the two layouts at most once).
class TProgramFrm::TBlockHost : public QObject, public IBlockHost {
public:
    // The host is a child QObject of the editor, so it is deleted with the editor.
    explicit TBlockHost(TProgramFrm* frm) : QObject(frm), Frm(frm) {}

    TFrameDesignHelper* BlockEngine() override { return Frm->Engine.get(); }
    HostUi* BlockUi() override { return Frm->Ui(); }
    int BlockCurrentBeat() const override { return Frm->CurrentBeat(); }
    TGridRect BlockArea() const override { return Frm->BlockRect; }
    void SetBlockArea(const TGridRect& rect) override { Frm->BlockRect = rect; }
    // A definition counts as armed while the block-definition action is disabled, which the editor
    // does while a definition is armed or done.
    bool BlockDefinitionArmed() const override { return !Frm->BlockSetAction->isEnabled(); }
    void BeatsChanged() override { Frm->UpdateBeatRange(); }
    void GridChanged() override { Frm->RedrawGrid(Frm->CurrentBeat()); }

    // Each layout's window is made and placed on first use, then reused; showing one layout closes
    // the other's window.
    void ShowBlockActionWindow(bool horizontal) override {
        TBlockActionFrm* shown =
            horizontal ? static_cast<TBlockActionFrm*>(HorizontalWindow.data()) : VerticalWindow.data();
        if (!shown) {
            if (horizontal) {
                HorizontalWindow = new THBlockActionFrm(this, Frm);
                shown = HorizontalWindow;
            } else {
                VerticalWindow = new TBlockActionFrm(this, Frm);
                shown = VerticalWindow;
            }
            shown->adjustSize();
            // At the right of the screen, vertically centred.
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                const QRect area = screen->geometry();
                // Example: a 1920×1080 screen and a 300×400 window put it at x 1920 - 300 - 20 =
                // 1600, y (1080 - 400) / 2 = 340.
                shown->move(area.width() - shown->width() - 20, (area.height() - shown->height()) / 2);
            }
        }
        shown->show();
        shown->raise();
        TBlockActionFrm* other =
            horizontal ? VerticalWindow.data() : static_cast<TBlockActionFrm*>(HorizontalWindow.data());
        if (other) other->close();
    }

    // The two paste dialogs are made only while their QPointer is null, so the same dialog object
    // is reused from one paste to the next.
    TBlockPasteFrm* BlockPaste() {
        if (!BlockPasteFrm) BlockPasteFrm = new TBlockPasteFrm(this, Frm);
        return BlockPasteFrm;
    }
    TFramePasteFrm* FramePaste() {
        if (!FramePasteFrm) FramePasteFrm = new TFramePasteFrm(this, Frm);
        return FramePasteFrm;
    }

    TProgramFrm* Frm;
    QPointer<TBlockActionFrm> VerticalWindow;
    QPointer<THBlockActionFrm> HorizontalWindow;
    QPointer<TBlockPasteFrm> BlockPasteFrm;
    QPointer<TFramePasteFrm> FramePasteFrm;
};

// Made lazily by the first block command and kept for the editor's lifetime.
TProgramFrm::TBlockHost* TProgramFrm::BlockHost() {
    if (!FBlockHost) FBlockHost = new TBlockHost(this);
    return FBlockHost;
}

// mode selects what the copy dialog does: the beat commands pass 3, 4 and 5, the block commands 0
// and 1.
void TProgramFrm::ShowBlockCopyDialog(int mode) {
    TBlockCopyFrm dialog(BlockHost(), this);
    dialog.SetMode(mode);
    dialog.exec();
}

void TProgramFrm::ShowBlockClearDialog() {
    TBlockClearFrm dialog(BlockHost(), this);
    dialog.exec();
}

void TProgramFrm::ActionCopyExecute() {
    if (CurrentLayer()) ShowBlockCopyDialog(3);
}

void TProgramFrm::ActionCutExecute() {
    if (CurrentLayer()) ShowBlockCopyDialog(4);
}

void TProgramFrm::ActionDelExecute() {
    if (CurrentLayer()) ShowBlockCopyDialog(5);
}

void TProgramFrm::ActionPasteExecute() {
    TFramePasteFrm* dialog = BlockHost()->FramePaste();
    dialog->Prepare();
    dialog->exec();
}

void TProgramFrm::BlockModeActionExecute() {
    // Without a defined block the command does nothing.
    if (!BlockActive) return;
    TBlockHost* host = BlockHost();
    // The window of either layout that is open stays; otherwise the vertical one is made.
    if (host->HorizontalWindow && !host->VerticalWindow)
        host->ShowBlockActionWindow(true);
    else
        host->ShowBlockActionWindow(false);
}

void TProgramFrm::BlockCopyActionExecute() {
    if (CurrentLayer()) ShowBlockCopyDialog(0);
}

void TProgramFrm::BlockCutActionExecute() {
    if (CurrentLayer()) ShowBlockCopyDialog(1);
}

void TProgramFrm::BlockPasteActionExecute() {
    TBlockPasteFrm* dialog = BlockHost()->BlockPaste();
    dialog->Prepare();
    dialog->exec();
}

void TProgramFrm::BlockCuoWeiActionExecute() {
    // The staggered-paste dialog, unlike the other two paste dialogs, is made anew for each use.
    TCuoWeiPasteFrm dialog(BlockHost(), this);
    dialog.exec();
}

void TProgramFrm::BlockClearActionExecute() {
    if (CurrentLayer()) ShowBlockClearDialog();
}
