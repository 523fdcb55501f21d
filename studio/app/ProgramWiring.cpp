// The wiring, wiring-block, level-table and chip output commands of the grid-program editor window.
#include <QAction>
#include <QMenu>

#include "platform/Errors.h"
#include "platform/ui/ImgView.h"
#include "editors/ChangeUnit.h"
#include "editors/LineBlockpaste.h"
#include "studio/app/LineUnit.h"
#include "studio/app/ProgramUnit.h"
#include "editors/Unit2.h"
#include "studio/grid/ChipUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/LineWiring.h"

namespace {

/// The editor window as the shared wiring dialogs see it.
class TProgramWiringHost : public IWiringHost {
public:
    // Keeps a non-owning pointer to the window. InitWiring makes this host and stores it in the
    // window's own WiringHost member, so the host goes away with the window.
    explicit TProgramWiringHost(TProgramFrm* frm) : Frm(frm) {}

    // Colour 0 selects the red table and 1 the green one; any other value, including negatives,
    // falls through to blue. A reference is returned, so a dialog edits the window's tables in
    // place and later chip output sees those edits.
    std::vector<uint8_t>& LevelTable(int colour) override {
        return colour == 0 ? Frm->RedLevels : colour == 1 ? Frm->GreenLevels : Frm->BlueLevels;
    }
    // Routes to the window, whose Compile128Level runs CompileToChip(3), the one kind that copies
    // the three level tables into the chip helper.
    void Compile128Level() override { Frm->Compile128Level(); }
    void PasteLineBlock(int rowOffset, int colOffset) override { Frm->PasteLineBlock(rowOffset, colOffset); }
    // Unchecking the toggle first means the next ShowWiringInfoWindow call hides the window
    // instead of showing it.
    void WiringInfoClosed() override {
        Frm->ShowWiringInfo->setChecked(false);
        if (Frm->Form2) {
            // deleteLater defers the deletion to the event loop, so a call made from within
            // Form2's own handling does not free it under itself. Clearing the pointer makes
            // ShowWiringInfoWindow build a new one.
            Frm->Form2->deleteLater();
            Frm->Form2 = nullptr;
        }
    }
    HostUi* WiringUi() override { return Frm->Ui(); }

private:
    TProgramFrm* Frm;
};

// A filter in "caption|pattern" form, handed to both the save and the open dialog so the two offer
// the same files.
QString Lnf() {
    return QStringLiteral("线路文件(*.lnf)|*.lnf");
}

} // namespace

// Must run before N47Click, ShowWiringInfoWindow and N12829C0101Click, which all hand
// WiringHost.get() to their dialogs. Before this call that pointer is null.
void TProgramFrm::InitWiring() {
    const LineWiring::TLevelTables d = LineWiring::DefaultLevelTables();
    RedLevels = d.Red;
    GreenLevels = d.Green;
    BlueLevels = d.Blue;
    WiringHost = std::make_unique<TProgramWiringHost>(this);
    // Modify and Confirm stay off until a definition starts in LineDefineClick or a file loads in
    // LineFromFileClick.
    Command(TProgramCommand::LineModify)->setEnabled(false);
    Command(TProgramCommand::LineConfirm)->setEnabled(false);
}

// Enables or disables the submenu's own action, which greys the entry in its parent menu. A place
// with no submenu is ignored.
void TProgramFrm::SetSubMenuEnabled(TCommandPlaces place, bool enabled) {
    if (QMenu* menu = SubMenu(place)) menu->menuAction()->setEnabled(enabled);
}

// ---------------------------------------------------------------- wiring definition

void TProgramFrm::LineDefineClick() {
    TFrameDataLayer* layer = CurrentLayer();
    TSection* section = layer ? layer->CurrentSection() : nullptr;
    // Wiring needs cells. With no layer, no current section or an empty section, nothing changes,
    // including the command states.
    if (!section || section->Count() == 0) return;
    // Mouse mode 1 holds for the whole definition; LineOKClick sets it back to 0.
    MouseMode = 1;
    LineWiring::StartDefinition(*layer);
    Command(TProgramCommand::LineDefine)->setEnabled(false);
    Command(TProgramCommand::LineConfirm)->setEnabled(true);
    Command(TProgramCommand::LineModify)->setEnabled(true);
    Command(TProgramCommand::LineSet)->setEnabled(true);
    // Output stays unavailable while a wiring is being defined. LineOKClick turns it back on.
    SetSubMenuEnabled(ProgramPlace::OutputMenu, false);
    RedrawGrid();
}

void TProgramFrm::LineSetActionExecute() {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return;
    // Created once with this window as parent and reused. Its Ui is refreshed on every opening.
    if (!LineFrm) LineFrm = new TLineFrm(this);
    LineFrm->Ui = Ui();
    // The grid is redrawn only when the dialog is accepted; a cancel leaves the view as it was.
    if (LineFrm->Execute(layer) == QDialog::Accepted) RedrawGrid();
}

// Reopens definition and the block commands. It shuts every route to code or output, so nothing is
// produced from a wiring that is being edited.
void TProgramFrm::LineModifyClick() {
    Command(TProgramCommand::LineDefine)->setEnabled(true);
    Command(TProgramCommand::LineConfirm)->setEnabled(true);
    Command(TProgramCommand::LineBlockDefine)->setEnabled(true);
    Command(TProgramCommand::LineBlockCopy)->setEnabled(true);
    Command(TProgramCommand::ViewCode)->setEnabled(false);
    SetSubMenuEnabled(ProgramPlace::OutputMenu, false);
    SetSubMenuEnabled(ProgramPlace::GradientMenu, false);
    SetSubMenuEnabled(ProgramPlace::NormalScanMenu, false);
    Command(TProgramCommand::CodeSaveAs)->setEnabled(false);
}

void TProgramFrm::LineOKClick() {
    TFrameDataLayer* layer = CurrentLayer();
    if (layer) layer->ShowWiringFrame = false;
    MouseMode = 0;
    RedrawGrid();
    Command(TProgramCommand::LineConfirm)->setEnabled(false);
    Command(TProgramCommand::ViewCode)->setEnabled(true);
    SetSubMenuEnabled(ProgramPlace::OutputMenu, true);
    Command(TProgramCommand::CodeSaveAs)->setEnabled(true);
    // A missing layer counts as a normal scan. ScanType 1 enables the two gradient menus; every
    // other value enables the normal-scan menu instead.
    const bool gradient = layer && layer->ScanType == 1;
    SetSubMenuEnabled(ProgramPlace::GradientMenu, gradient);
    SetSubMenuEnabled(ProgramPlace::NewGradientMenu, gradient);
    SetSubMenuEnabled(ProgramPlace::NormalScanMenu, !gradient);
    Command(TProgramCommand::LineSet)->setEnabled(false);
    BlockSetAction->setEnabled(true);
}

void TProgramFrm::LineSaveFileClick() {
    const QString name = Ui()->SaveFileName(QString(), Lnf(), QString(), QStringLiteral("lnf"));
    if (name.isEmpty()) return;
    // The redraw runs before the check below, so the grid is refreshed even when nothing is
    // written.
    RedrawGrid();
    TFrameDataLayer* layer = CurrentLayer();
    // Only a confirmed wiring with records is written; otherwise nothing is said.
    if (!layer || Command(TProgramCommand::LineConfirm)->isEnabled() || layer->Wiring.Count() == 0) return;
    try {
        LineWiring::SaveLnfFile(*layer, name);
    } catch (const EVexoError& e) {
        // Only EVexoError is reported here; any other exception leaves this handler.
        Ui()->Error(e.Message());
    }
}

void TProgramFrm::LineFromFileClick() {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return;
    const QString name = Ui()->OpenFileName(QString(), Lnf());
    if (name.isEmpty()) return;
    RedrawGrid();
    QString message;
    try {
        // An empty returned message means success. A thrown error is turned into a message, so
        // both failures reach the same box below and leave the command states unchanged.
        message = LineWiring::LoadLnfFile(*layer, name);
    } catch (const EVexoError& e) {
        message = e.Message();
    }
    if (!message.isEmpty()) {
        Ui()->MessageBox(message, QStringLiteral("错误"), TMsgIcon::Error);
        return;
    }
    // After a successful load the wiring counts as defined and can be reopened through Modify.
    Command(TProgramCommand::LineDefine)->setEnabled(false);
    Command(TProgramCommand::LineModify)->setEnabled(true);
}

// ---------------------------------------------------------------- wiring blocks

void TProgramFrm::N45Click() {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return;
    LineWiring::BeginLineBlock(*Engine, *layer);
    // The command stays off until N48Click turns it back on.
    Command(TProgramCommand::LineBlockDefine)->setEnabled(false);
}

void TProgramFrm::N46Click() {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return;
    // The copy command is disabled only when CopyLineBlock reports success, so a failed copy can
    // be tried again.
    if (LineWiring::CopyLineBlock(*Engine, *layer)) Command(TProgramCommand::LineBlockCopy)->setEnabled(false);
}

void TProgramFrm::N47Click() {
    // Built once with the shared host. The dialog's paste requests come back through the host's
    // PasteLineBlock to this window's PasteLineBlock.
    if (!LineBlockPasteFrm) LineBlockPasteFrm = new TLineBlockPasteFrm(WiringHost.get(), this);
    LineBlockPasteFrm->exec();
}

void TProgramFrm::N48Click() {
    Command(TProgramCommand::LineBlockDefine)->setEnabled(true);
    Command(TProgramCommand::LineBlockCopy)->setEnabled(true);
}

void TProgramFrm::PasteLineBlock(int rowOffset, int colOffset) {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return;
    // Offsets are passed through unchanged. The grid is redrawn only when the paste reports that
    // it did something.
    if (LineWiring::PasteLineBlock(*Engine, *layer, rowOffset, colOffset)) RedrawGrid();
}

void TProgramFrm::ShowWiringInfoWindow(int row, int col) {
    if (!ShowWiringInfo->isChecked()) {
        // When the toggle is off, an existing window is hidden, not destroyed, and is reused next
        // time.
        if (Form2) Form2->hide();
        return;
    }
    if (!Form2) Form2 = new TForm2(WiringHost.get(), this);
    // The title shows the cell 1-based: row 0, column 4 appear as 1 and 5.
    Form2->setWindowTitle(QStringLiteral("行数%1列数%2").arg(row + 1).arg(col + 1));
    Form2->ShowList(WiringLines);
    Form2->ShowOver(ImgView);
}

// ---------------------------------------------------------------- level tables and chip output

void TProgramFrm::N12829C0101Click() {
    // Every opening starts from the default tables; the dialog goes when it closes.
    TChangeFrm dialog(WiringHost.get(), this);
    ChangeFrm = &dialog;
    dialog.DefaultClick();
    dialog.exec();
    // Cleared before the stack dialog is destroyed at the end of the scope, so ChangeFrm never
    // points at a freed dialog.
    ChangeFrm = nullptr;
}

void TProgramFrm::Compile128Level() {
    CompileToChip(3);
}

void TProgramFrm::CompileToChip(int kind) {
    TFrameDataLayer* layer = CurrentLayer();
    TSection* section = layer ? layer->CurrentSection() : nullptr;
    // Uses the same guard as LineDefineClick: with no cells there is nothing to compile.
    if (!section || section->Count() == 0) return;
    TChipHelper helper(Ui());
    // Only kind 3 carries the window's level tables into the helper. Other kinds leave the
    // helper's own tables as they are.
    if (kind == 3) {
        helper.RedLevels = RedLevels;
        helper.GreenLevels = GreenLevels;
        helper.BlueLevels = BlueLevels;
    }
    helper.SelectChip(kind);
    // SelectChip may leave no chip; in that case nothing is exported.
    if (!helper.Chip) return;
    helper.Chip->Layer = layer;
    helper.Chip->Wiring = &layer->Wiring;
    helper.Export();
}
