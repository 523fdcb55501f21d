// VexoForge main window: the wiring commands.
#include <cstdio>

#include <QAction>
#include <QMenu>

#include "forge/app/ForgeHosts.h"
#include "forge/app/LineUnit.h"
#include "forge/app/MainUnit.h"
#include "forge/app/XianluMove.h"
#include "platform/Errors.h"
#include "platform/HostUi.h"
#include "platform/Stream.h"
#include "platform/ui/ImgView.h"
#include "editors/LineBlockpaste.h"
#include "editors/Unit2.h"
#include "editors/WiringHost.h"
#include "studio/grid/FrameDataUnit.h"

namespace forge {

namespace {

const QString LnfFilter = QStringLiteral("线路文件(*.lnf)|*.lnf");
const QString ErrorCaption = QStringLiteral("错误");

/// The main window as the shared wiring-block paste and wiring information windows see it.
/// Those two only paste, report their closing and ask for the host UI; the level tables and
/// the 128-level output belong to the chip output commands, which give the level-table dialog
/// a host of their own.
class TForgeWiringHost : public QObject, public IWiringHost {
public:
    TForgeWiringHost(TMainFrm* frm, HostUi* ui) : QObject(frm), DialogHost(frm), Frm(frm), Ui(ui) {}

    std::vector<uint8_t>& LevelTable(int colour) override {
        return Unused[colour == 0 ? 0 : colour == 1 ? 1 : 2];
    }
    void Compile128Level() override {}
    void PasteLineBlock(int rowOffset, int colOffset) override {
        Frm->RunCommand([=, this] { Frm->PasteLineBlock(rowOffset, colOffset); });
    }
    void WiringInfoClosed() override { Frm->Action(ECmd::WiringInfo)->setChecked(false); }
    HostUi* WiringUi() override { return Ui; }

    /// The window as the wiring dialog and the wiring move dialog see it.
    TForgeWiringDialogHost DialogHost;

private:
    TMainFrm* Frm;
    HostUi* Ui;
    std::vector<uint8_t> Unused[3];
};

} // namespace

void TMainFrm::MakeWiringWindows() {
    auto* host = new TForgeWiringHost(this, Ui);
    LineFrm = new TLineFrm(&host->DialogHost, this);
    XianLuMoveFrm = new TXianLuMoveFrm(&host->DialogHost, this);
    LineBlockPasteFrm = new ::TLineBlockPasteFrm(host, this);
    auto* info = new ::TForm2(host, this);
    info->setWindowTitle(QStringLiteral("线路信息"));
    // It follows the mouse: showing it must not take the focus from the grid.
    info->setAttribute(Qt::WA_ShowWithoutActivating);
    info->setWindowFlag(Qt::Tool);
    Form2 = info;

    DisableCompileMenus();
}

namespace {

/// Commands that work on the wiring being defined, open from wiring mode on.
const ECmd WiringTools[] = {ECmd::LineContinuous, ECmd::LineBlockBegin, ECmd::LineBlockEnd,
                            ECmd::LineBlockPaste, ECmd::LineMove,       ECmd::LineBlockModify,
                            ECmd::LineSave};

} // namespace

// ---------------------------------------------------------------- wiring mode

void TMainFrm::LineDefineCommand() {
    if (!HasProgram()) return;
    const TFrameData& beat = CurrentLayer()->GetFrame(0);
    WiringMode = true;
    Wiring.Enter(beat.Rows(), beat.Cols());
    WiringRect = QRect();
    Canvas->Repaint();
    States.Set(ECmd::LineDefine, false);
    for (ECmd c : {ECmd::LineModify, ECmd::LineConfirm, ECmd::LineSet})
        States.Set(c, true);
    for (ECmd c : WiringTools)
        States.Set(c, true);
    // The block goes as by "块取消", and the block actions with it.
    CancelBlock();
    EnableBlockActions(false);
}

void TMainFrm::LineSetCommand() {
    // The dialog numbers the rectangle dragged in wiring mode; outside it there is none.
    if (!WiringMode || !HasProgram()) return;
    LineFrm->Execute();
}

bool TMainFrm::WiringStep(const TLineSetup& setup, int32_t from) {
    if (!WiringMode || !HasProgram()) return false;
    if (Wiring.DefineStep(WiringRect, setup, from, CurrentLayer()->BaseColors) == TStepResult::TooLarge) {
        Ui->Warning(QStringLiteral("线路数超出范围"));
        return false;
    }
    States.Set(ECmd::Undo, true);
    ApplyStates();
    Canvas->Repaint();
    if (Action(ECmd::LineContinuous)->isChecked()) Wiring.Continue = true;
    return true;
}

void TMainFrm::WiringRectChosen() {
    const QRect o = Geometry.Outline(WiringRect);
    Canvas->DrawNotXorRect(Canvas->BitmapToViewPoint(o.topLeft()),
                           Canvas->BitmapToViewPoint(o.bottomRight()));
    if (!Action(ECmd::LineContinuous)->isChecked()) Wiring.Continue = false;
    if (Wiring.Continue) WiringStep(LineFrm->Setup(), Wiring.NextLine);
}

void TMainFrm::WiringUndo() {
    if (Wiring.UndoStep()) Canvas->Repaint();
}

void TMainFrm::LineConfirmCommand() {
    if (!WiringMode) return;
    WiringMode = false;
    ShowBeat(Position());
    States.Set(ECmd::LineConfirm, false);
    for (ECmd c : {ECmd::ViewCode, ECmd::OutputMenu, ECmd::SaveCode})
        States.Set(c, true);
    if (CurrentLayer()->ScanType == 1) {
        States.Set(ECmd::GradientScanMenu, true);
        States.Set(ECmd::NewGradientMenu, true);
    } else {
        States.Set(ECmd::NormalScanMenu, true);
        States.Set(ECmd::NewGradientMenu, false);
    }
    States.Set(ECmd::LineSet, false);
    States.Set(ECmd::BlockDefine, true);
    Wiring.Confirm();
    ApplyStates();
}

void TMainFrm::LineModifyCommand() {
    States.Set(ECmd::LineDefine, true);
    States.Set(ECmd::LineConfirm, true);
    DisableCompileMenus();
    Wiring.Discard();
    Canvas->Repaint();
}

void TMainFrm::DisableCompileMenus() {
    for (ECmd c :
         {ECmd::ViewCode, ECmd::OutputMenu, ECmd::GradientScanMenu, ECmd::NormalScanMenu, ECmd::SaveCode})
        States.Set(c, false);
    ApplyStates();
}

// ---------------------------------------------------------------- display frame and information

void TMainFrm::FillWiringRect(const QRect& rect, TColor colour) {
    Wiring.FillRect(rect, colour);
    Canvas->Repaint();
}

void TMainFrm::ShowWiredCells() {
    Wiring.ShowWiredCells();
    Canvas->Repaint();
}

void TMainFrm::ShowWiringInfo(int row, int col) {
    Wiring.InfoLines = Wiring.CellInfo(row, col);
    SetStatus(6, Wiring.InfoPanel(Wiring.InfoLines));
    if (!Action(ECmd::WiringInfo)->isChecked()) return;
    auto* info = static_cast<::TForm2*>(Form2);
    info->setWindowTitle(QStringLiteral("行数%1列数%2").arg(row + 1).arg(col + 1));
    info->ShowList(Wiring.InfoLines);
    info->ShowOver(Canvas);
}

void TMainFrm::ForgetWiringInfo() {
    Wiring.OfShownProgram = false;
    Wiring.InfoLines.clear();
    SetStatus(6, {});
    if (auto* info = static_cast<::TForm2*>(Form2)) info->ShowList({});
}

// ---------------------------------------------------------------- blocks and moves

void TMainFrm::BeginLineBlockCommand() {
    Wiring.BeginBlock();
    States.Set(ECmd::LineBlockBegin, false);
    ApplyStates();
}

void TMainFrm::EndLineBlockCommand() {
    Wiring.EndBlock();
    States.Set(ECmd::LineBlockEnd, false);
    ApplyStates();
}

void TMainFrm::LineBlockModifyCommand() {
    States.Set(ECmd::LineBlockBegin, true);
    States.Set(ECmd::LineBlockEnd, true);
    ApplyStates();
}

void TMainFrm::PasteLineBlockCommand() {
    LineBlockPasteFrm->show();
    LineBlockPasteFrm->raise();
}

void TMainFrm::PasteLineBlock(int rows, int cols) {
    if (!Wiring.PasteBlock(rows, cols)) return;
    States.Set(ECmd::Undo, true);
    ApplyStates();
    Canvas->Repaint();
}

void TMainFrm::LineMoveCommand() {
    XianLuMoveFrm->exec();
}

void TMainFrm::MoveWiring(int rows, int cols) {
    Wiring.Move(rows, cols);
    Canvas->Repaint();
}

// ---------------------------------------------------------------- wiring files

void TMainFrm::LineSaveCommand() {
    if (!HasProgram()) return;
    // Only a confirmed, non-empty wiring of the program's grid is written: the user hears why
    // before a name is asked for.
    if (States.Enabled(ECmd::LineConfirm) || Wiring.Count() == 0) {
        Ui->Warning(Wiring.Count() == 0 ? QStringLiteral("没有可保存的线路")
                                        : QStringLiteral("线路还没有确认,请先“线路确认”再保存"));
        return;
    }
    if (!WiringFitsGrid()) return;
    const QString name =
        Ui->SaveFileName(QStringLiteral("线路保存"), LnfFilter, QString(), QStringLiteral("lnf"));
    if (name.isEmpty()) return;
    repaint();
    try {
        TSafeFileStream file(name);
        Wiring.WriteLnf(file, Geometry.Rows, Geometry.Cols, CurrentLayer()->BaseColors);
        file.Commit();
    } catch (const EVexoError& e) {
        // The old file stays as it was.
        Ui->MessageBox(QString::fromUtf8(e.what()), ErrorCaption, TMsgIcon::Error);
    }
}

namespace {

/// Reads one wiring file into `list` (see `TWiring::LoadWiringFile`); a file that cannot be
/// opened or read is reported like a bad one. False when the file was rejected.
bool LoadOneFile(HostUi* ui, const QString& name, int rows, int cols, int baseColors, TLineList& list,
                 int32_t& offset) {
    QString message;
    try {
        TFileStream file(name, fmOpenRead | fmShareDenyWrite);
        message = TWiring::LoadWiringFile(file, rows, cols, baseColors, list, offset);
    } catch (const EVexoError& e) {
        message = QString::fromUtf8(e.what());
    }
    if (message.isEmpty()) return true;
    ui->MessageBox(message, ErrorCaption, TMsgIcon::Error);
    return false;
}

} // namespace

void TMainFrm::LineLoadCommand() {
    if (!HasProgram()) return;
    const QString name = Ui->OpenFileName(QStringLiteral("线路加载"), LnfFilter);
    if (name.isEmpty()) return;
    repaint();
    TLineList list;
    int32_t offset = 0;
    // A rejected file leaves the wiring, and the next line number, as they were.
    if (!LoadOneFile(Ui, name, Geometry.Rows, Geometry.Cols, CurrentLayer()->BaseColors, list, offset))
        return;
    EnterLoadedWiring(std::move(list));
}

void TMainFrm::LineMultiLoadCommand() {
    if (!HasProgram()) return;
    const QStringList names = Ui->OpenFileNames(QStringLiteral("线路多文件加载"), LnfFilter);
    if (names.isEmpty()) return;
    repaint();
    TLineList list;
    int32_t offset = 0;
    bool loaded = false;
    for (const QString& name : names)
        loaded |=
            LoadOneFile(Ui, name, Geometry.Rows, Geometry.Cols, CurrentLayer()->BaseColors, list, offset);
    // Files that were all rejected leave the wiring as it was.
    if (loaded) EnterLoadedWiring(std::move(list));
}

void TMainFrm::EnterLoadedWiring(TLineList&& list) {
    States.Set(ECmd::LineDefine, false);
    for (ECmd c : {ECmd::LineModify, ECmd::LineSet, ECmd::LineConfirm})
        States.Set(c, true);
    for (ECmd c : WiringTools)
        States.Set(c, true);
    ApplyStates();
    WiringMode = true;
    const TFrameData& beat = CurrentLayer()->GetFrame(0);
    Wiring.TakeLoaded(std::move(list), beat.Rows(), beat.Cols());
    Canvas->Repaint();
}

} // namespace forge
