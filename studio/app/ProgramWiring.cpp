// The wiring, wiring-block, level-table and chip output commands of the grid-program editor window.
#include <QAction>
#include <QMenu>

#include "platform/Errors.h"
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
    explicit TProgramWiringHost(TProgramFrm* frm) : Frm(frm) {}

    std::vector<uint8_t>& LevelTable(int colour) override {
        return colour == 0 ? Frm->RedLevels : colour == 1 ? Frm->GreenLevels : Frm->BlueLevels;
    }
    void Compile128Level() override { Frm->Compile128Level(); }
    void PasteLineBlock(int rowOffset, int colOffset) override { Frm->PasteLineBlock(rowOffset, colOffset); }
    void WiringInfoClosed() override {
        Frm->ShowWiringInfo->setChecked(false);
        if (Frm->Form2) {
            Frm->Form2->deleteLater();
            Frm->Form2 = nullptr;
        }
    }
    HostUi* WiringUi() override { return Frm->Ui(); }

private:
    TProgramFrm* Frm;
};

QString Lnf() {
    return QStringLiteral("线路文件(*.lnf)|*.lnf");
}

} // namespace

void TProgramFrm::InitWiring() {
    const LineWiring::TLevelTables d = LineWiring::DefaultLevelTables();
    RedLevels = d.Red;
    GreenLevels = d.Green;
    BlueLevels = d.Blue;
    WiringHost = std::make_unique<TProgramWiringHost>(this);
    SetWiringEnabled(QStringLiteral("线路修改(&P)"), false);
    SetWiringEnabled(QStringLiteral("线路确认(&O)"), false);
}

void TProgramFrm::WiringCommand(const QString& caption) {
    static const std::vector<std::pair<QString, void (TProgramFrm::*)()>> handlers = {
        {QStringLiteral("线路定义(&A)"), &TProgramFrm::LineDefineClick},
        {QStringLiteral("线路设置"), &TProgramFrm::LineSetActionExecute},
        {QStringLiteral("定义线路块"), &TProgramFrm::N45Click},
        {QStringLiteral("复制线路块"), &TProgramFrm::N46Click},
        {QStringLiteral("线路块粘贴"), &TProgramFrm::N47Click},
        {QStringLiteral("线路块修改"), &TProgramFrm::N48Click},
        {QStringLiteral("线路修改(&P)"), &TProgramFrm::LineModifyClick},
        {QStringLiteral("线路确认(&O)"), &TProgramFrm::LineOKClick},
        {QStringLiteral("线路保存"), &TProgramFrm::LineSaveFileClick},
        {QStringLiteral("线路加载"), &TProgramFrm::LineFromFileClick},
        {QStringLiteral("128等级29C010"), &TProgramFrm::N12829C0101Click},
    };
    for (const auto& [c, handler] : handlers)
        if (c == caption) return (this->*handler)();
    if (caption == QStringLiteral("27C64(芯片)"))
        CompileToChip(0);
    else if (caption == QStringLiteral("27C512(芯片)"))
        CompileToChip(1);
    else if (caption == QStringLiteral("29C010芯片"))
        CompileToChip(2);
    else if (caption == QStringLiteral("渐变R5M1_128等级"))
        CompileToChip(4);
}

void TProgramFrm::SetWiringEnabled(const QString& caption, bool enabled) {
    for (QAction* a : findChildren<QAction*>())
        if (a->text() == caption) a->setEnabled(enabled);
}

bool TProgramFrm::WiringEnabled(const QString& caption) const {
    for (QAction* a : findChildren<QAction*>())
        if (a->text() == caption && a->isEnabled()) return true;
    return false;
}

// ---------------------------------------------------------------- wiring definition

void TProgramFrm::LineDefineClick() {
    TFrameDataLayer* layer = CurrentLayer();
    TSection* section = layer ? layer->CurrentSection() : nullptr;
    if (!section || section->Count() == 0) return;
    MouseMode = 1;
    LineWiring::StartDefinition(*layer);
    SetWiringEnabled(QStringLiteral("线路定义(&A)"), false);
    for (const char* c : {"线路确认(&O)", "线路修改(&P)", "线路设置"})
        SetWiringEnabled(QString::fromUtf8(c), true);
    SetWiringEnabled(QStringLiteral("编译并输出(&O)"), false);
    RedrawGrid();
}

void TProgramFrm::LineSetActionExecute() {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return;
    if (!LineFrm) LineFrm = new TLineFrm(this);
    LineFrm->Ui = Ui();
    if (LineFrm->Execute(layer) == QDialog::Accepted) RedrawGrid();
}

void TProgramFrm::LineModifyClick() {
    for (const char* c : {"线路定义(&A)", "线路确认(&O)", "定义线路块", "复制线路块"})
        SetWiringEnabled(QString::fromUtf8(c), true);
    for (const char* c : {"查看代码(&V)", "编译并输出(&O)", "渐变扫描", "普通扫描(&N)", "编码另存为"})
        SetWiringEnabled(QString::fromUtf8(c), false);
}

void TProgramFrm::LineOKClick() {
    TFrameDataLayer* layer = CurrentLayer();
    if (layer) layer->ShowWiringFrame = false;
    MouseMode = 0;
    RedrawGrid();
    SetWiringEnabled(QStringLiteral("线路确认(&O)"), false);
    for (const char* c : {"查看代码(&V)", "编译并输出(&O)", "编码另存为"})
        SetWiringEnabled(QString::fromUtf8(c), true);
    const bool gradient = layer && layer->ScanType == 1;
    SetWiringEnabled(QStringLiteral("渐变扫描"), gradient);
    SetWiringEnabled(QStringLiteral("新渐变"), gradient);
    SetWiringEnabled(QStringLiteral("普通扫描(&N)"), !gradient);
    SetWiringEnabled(QStringLiteral("线路设置"), false);
    BlockSetAction->setEnabled(true);
}

void TProgramFrm::LineSaveFileClick() {
    const QString name = Ui()->SaveFileName(QString(), Lnf(), QString(), QStringLiteral("lnf"));
    if (name.isEmpty()) return;
    RedrawGrid();
    TFrameDataLayer* layer = CurrentLayer();
    // Only a confirmed wiring with records is written; otherwise nothing is said.
    if (!layer || WiringEnabled(QStringLiteral("线路确认(&O)")) || layer->Wiring.Count() == 0) return;
    try {
        LineWiring::SaveLnfFile(*layer, name);
    } catch (const EVexoError& e) {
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
        message = LineWiring::LoadLnfFile(*layer, name);
    } catch (const EVexoError& e) {
        message = e.Message();
    }
    if (!message.isEmpty()) {
        Ui()->MessageBox(message, QStringLiteral("错误"), TMsgIcon::Error);
        return;
    }
    SetWiringEnabled(QStringLiteral("线路定义(&A)"), false);
    SetWiringEnabled(QStringLiteral("线路修改(&P)"), true);
}

// ---------------------------------------------------------------- wiring blocks

void TProgramFrm::N45Click() {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return;
    LineWiring::BeginLineBlock(*Engine, *layer);
    SetWiringEnabled(QStringLiteral("定义线路块"), false);
}

void TProgramFrm::N46Click() {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return;
    if (LineWiring::CopyLineBlock(*Engine, *layer)) SetWiringEnabled(QStringLiteral("复制线路块"), false);
}

void TProgramFrm::N47Click() {
    if (!LineBlockPasteFrm) LineBlockPasteFrm = new TLineBlockPasteFrm(WiringHost.get(), this);
    LineBlockPasteFrm->exec();
}

void TProgramFrm::N48Click() {
    SetWiringEnabled(QStringLiteral("定义线路块"), true);
    SetWiringEnabled(QStringLiteral("复制线路块"), true);
}

void TProgramFrm::PasteLineBlock(int rowOffset, int colOffset) {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return;
    if (LineWiring::PasteLineBlock(*Engine, *layer, rowOffset, colOffset)) RedrawGrid();
}

void TProgramFrm::ShowWiringInfoWindow(int row, int col) {
    if (!ShowWiringInfo->isChecked()) {
        if (Form2) Form2->hide();
        return;
    }
    if (!Form2) Form2 = new TForm2(WiringHost.get(), this);
    Form2->setWindowTitle(QStringLiteral("行数%1列数%2").arg(row + 1).arg(col + 1));
    Form2->ShowList(WiringLines);
    Form2->show();
}

// ---------------------------------------------------------------- level tables and chip output

void TProgramFrm::N12829C0101Click() {
    // Every opening starts from the default tables; the dialog goes when it closes.
    TChangeFrm dialog(WiringHost.get(), this);
    ChangeFrm = &dialog;
    dialog.DefaultClick();
    dialog.exec();
    ChangeFrm = nullptr;
}

void TProgramFrm::Compile128Level() {
    CompileToChip(3);
}

void TProgramFrm::CompileToChip(int kind) {
    TFrameDataLayer* layer = CurrentLayer();
    TSection* section = layer ? layer->CurrentSection() : nullptr;
    if (!section || section->Count() == 0) return;
    TChipHelper helper(Ui());
    if (kind == 3) {
        helper.RedLevels = RedLevels;
        helper.GreenLevels = GreenLevels;
        helper.BlueLevels = BlueLevels;
    }
    helper.SelectChip(kind);
    if (!helper.Chip) return;
    helper.Chip->Layer = layer;
    helper.Chip->Wiring = &layer->Wiring;
    helper.Export();
}
