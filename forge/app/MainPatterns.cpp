// VexoForge main window: the automatic patterns and whole-program transforms.
#include "forge/app/MainUnit.h"

#include <QInputDialog>

#include "forge/BeatEditUnit.h"
#include "editors/FireUnit.h"
#include "forge/app/ForgeAutoHost.h"
#include "forge/app/ForgeHosts.h"
#include "editors/AutoFrmunit.h"
#include "platform/HostUi.h"

namespace forge {

namespace {

const QString EmptyPalette = QStringLiteral("调色板中颜色为空");
const QString TooManyBeats = QStringLiteral("生成的节拍太多,无法生成");
const QString Warning = QStringLiteral("警告");

} // namespace

void TMainFrm::MakePatternWindows() {
    // Kept for the program's life and shown modeless; its custom groups jump line by line.
    FireFrm = new ::TFireFrm(std::make_unique<TForgeFireHost>(this), this,
                             TFireFrmOptions{true, QStringLiteral("自定义列"), true});
    // Kept for the program's life: the V-type page first, "取消" only hides it.
    AutoFrm = new ::TAutoFrm(std::make_unique<TForgeAutoHost>(this), this, TAutoFrmOptions{true, 4});
}

void TMainFrm::AutoPatternsCommand() {
    if (!HasProgram()) return;
    const TLayer& layer = *CurrentLayer();
    AutoFrm->SetAreaSize(layer.Rows(), layer.Cols());
    AutoFrm->show();
    AutoFrm->raise();
}

void TMainFrm::AddFrames(const TFrameArray& frames, const QRect& r) {
    if (!HasProgram()) return;
    Patterns::AddFrames(*CurrentLayer(), frames, r);
    UpdateBeatRange();
    ShowBeat(Position());
}

bool TMainFrm::AskBeatCount(int& beats) {
    const QString caption = QStringLiteral("输入节拍数"), prompt = QStringLiteral("请输入生成多少节拍");
    QString text;
    bool answered = false;
    if (PatternInputHook) {
        answered = PatternInputHook(caption, prompt, text);
    } else {
        text = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, QString(), &answered);
    }
    if (!answered) return false;
    bool number = false;
    const int n = text.trimmed().toInt(&number);
    // Nothing to generate for a count below 1.
    if (!number || n < 1) return false;
    if (!Patterns::GeneratedBeatsFit(*CurrentLayer(), n)) {
        Ui->MessageBox(TooManyBeats, Warning, TMsgIcon::Warning);
        return false;
    }
    beats = n;
    return true;
}

void TMainFrm::PaletteBeatsCommand(bool transparent) {
    if (!HasProgram()) return;
    if (Palette.empty()) {
        Ui->MessageBox(EmptyPalette, Warning, TMsgIcon::Warning);
        return;
    }
    TLayer& layer = *CurrentLayer();
    if (!Patterns::GeneratedBeatsFit(layer, int64_t(Palette.size()))) {
        Ui->MessageBox(TooManyBeats, Warning, TMsgIcon::Warning);
        return;
    }
    if (transparent)
        Patterns::TransparentBeats(layer, *Journals.Undo, Palette);
    else
        Patterns::PaletteBeats(layer, *Journals.Undo, Palette,
                               BeatEdit::WorkRect(layer, States.BlockFlag, BlockRect));
    UpdateBeatRange();
    SetModified();
    ShowBeat(Position());
}

void TMainFrm::JumpingBlocksCommand(bool allColumns) {
    if (!HasProgram()) return;
    if (Palette.empty()) {
        Ui->MessageBox(EmptyPalette, Warning, TMsgIcon::Warning);
        return;
    }
    int beats = 0;
    if (!AskBeatCount(beats)) return;
    JumpingBlocks(beats, allColumns);
}

void TMainFrm::JumpingBlocks(int beats, bool allColumns) {
    if (!HasProgram() || Palette.empty()) return;
    // Seeded once per run: columns seeded apart within one clock tick would all jump alike.
    PatternRandom.Randomize();
    if (!Patterns::JumpingBlocks(*CurrentLayer(), *Journals.Undo, Palette, beats, allColumns, PatternRandom))
        return;
    UpdateBeatRange();
    SetModified();
    ShowBeat(Position());
}

void TMainFrm::RandomBlock() {
    // The block clipboard's first frame is what moves; without one there is nothing to generate.
    if (!HasProgram() || BlockClipboard.empty()) return;
    TLayer& layer = *CurrentLayer();
    Patterns::TBounce bounce = Patterns::RandomBlockStart(layer.Cols(), layer.Rows(), BlockRect.width(),
                                                          BlockRect.height(), PatternRandom);
    int beats = 0;
    if (!AskBeatCount(beats)) return;
    BlockRect = Patterns::RandomBlock(layer, *Journals.Undo, bounce, *BlockClipboard[0], BlockRect, beats,
                                      PatternRandom);
    UpdateBeatRange();
    SetModified();
    ShowBeat(Position());
}

void TMainFrm::SwapRowsColsCommand() {
    if (!HasProgram()) return;
    TLayer& layer = *CurrentLayer();
    Patterns::SwapRowsCols(layer);
    Geometry.Rows = layer.Rows();
    Geometry.Cols = layer.Cols();
    // The block keeps to the new grid.
    BlockRect = BlockRect.intersected(BeatEdit::WholeGrid(layer));
    if (BlockRect.isEmpty()) BlockRect = CellRect(0, 0, 0, 0);
    SetStatus(0, QStringLiteral("网格规格%1行X%2列").arg(layer.Rows()).arg(layer.Cols()));
    // The journals' records describe beats of the old shape.
    Journals.InitUndoFiles();
    Journals.Reset();
    SetModified();
    ScaleValue = 1.0;
    ApplyZoom();
}

void TMainFrm::ConvertLevelsCommand(int steps) {
    if (!HasProgram()) return;
    TLayer& layer = *CurrentLayer();
    if (!Patterns::GeneratedBeatsFit(layer, int64_t(layer.FrameCount()) * steps)) {
        Ui->MessageBox(TooManyBeats, Warning, TMsgIcon::Warning);
        return;
    }
    {
        TBusyCursor busy(Ui);
        if (steps == 4)
            Patterns::ConvertLevels16To64(layer);
        else
            Patterns::ConvertLevels16To32(layer);
    }
    // Every beat changed and the count grew: the journals' records no longer fit the program.
    Journals.InitUndoFiles();
    Journals.Reset();
    UpdateBeatRange();
    SetModified();
    ShowBeat(Position());
}

} // namespace forge
