/*
 * A dialog that pastes the block clipboard as newly inserted beats, with the channel of one named
 * colour replaced by another, starting at a chosen beat. The two colour lists share the names in
 * ColorNames, and ColorByName maps a chosen name back to its RGB value by its index. On OK the
 * colours are checked first; a warning leaves the dialog open. Then, only in insert mode, the
 * engine pastes, the insertion is recorded for undo, and the layer's frame list and the host's
 * view are refreshed.
 */
#include "studio/app/ChangeColorUnit.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ui/DialogKit.h"
#include "platform/HostUi.h"
#include "studio/app/CommandIds.h"
#include "studio/app/GridDialogHost.h"
#include "studio/app/ProgramLogic.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/PaletteFile.h"

namespace {

// Order matters: ColorByName pairs entry i with colours[i], and the new-colour list starts at
// index 6, the last name.
const char* const ColorNames[] = {"红", "黄", "绿", "青", "蓝", "紫", "白"};

} // namespace

TChangeColorFrm::TChangeColorFrm(IGridDialogHost* editor, QWidget* parent) : QDialog(parent), Editor(editor) {
    setWindowTitle(Caption(TProgramCommand::ChangeColor));
    auto* form = new QFormLayout;
    ComboMode = new QComboBox(this);
    ComboMode->addItems({QStringLiteral("插入"), QStringLiteral("覆盖")});
    ComboMode->setCurrentIndex(0);
    form->addRow(QStringLiteral("插入模式"), ComboMode);
    auto* colours = new QGroupBox(QStringLiteral("颜色选择"), this);
    auto* colourForm = new QFormLayout(colours);
    ComboOld = new QComboBox(colours);
    ComboNew = new QComboBox(colours);
    for (QComboBox* c : {ComboOld, ComboNew})
        for (const char* name : ColorNames)
            c->addItem(QString::fromUtf8(name));
    ComboOld->setCurrentIndex(0);
    // Old and new start on different names (first and last), so an immediate OK does not hit the
    // duplicate warning.
    ComboNew->setCurrentIndex(6);
    colourForm->addRow(QStringLiteral("原来颜色"), ComboOld);
    colourForm->addRow(QStringLiteral("新的颜色"), ComboNew);
    form->addRow(colours);
    SpinStart = new QSpinBox(this);
    // Negative starts are allowed; the value goes unchanged to PasteChannel.
    SpinStart->setRange(-999999999, 999999999);
    form->addRow(QStringLiteral("开始的位置"), SpinStart);
    DialogKit::AddButtons(this, form, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, &TChangeColorFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TColor TChangeColorFrm::ColorByName(const QString& name) {
    static const TColor colours[] = {RGBColor(255, 0, 0),    RGBColor(255, 255, 0), RGBColor(0, 255, 0),
                                     RGBColor(0, 255, 255),  RGBColor(0, 0, 255),   RGBColor(255, 0, 255),
                                     RGBColor(255, 255, 255)};
    for (int i = 0; i < 7; ++i)
        if (name == QString::fromUtf8(ColorNames[i])) return colours[i];
    // Any text not in ColorNames yields the colour value 0.
    return 0;
}

void TChangeColorFrm::Button1Click() {
    const QString oldName = ComboOld->currentText(), newName = ComboNew->currentText();
    if (oldName.isEmpty() || newName.isEmpty()) {
        Editor->Ui()->MessageBox(QStringLiteral("你没有选择颜色"), QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    if (oldName == newName) {
        Editor->Ui()->MessageBox(QStringLiteral("你选择颜色重复"), QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    // Index 1 (overwrite) does nothing but close the dialog.
    if (ComboMode->currentIndex() == 0) {
        TFrameDesignHelper& engine = Editor->GridEngine();
        TFrameDataLayer* layer = Editor->CurrentLayer();
        // The layer went while the dialog was open: say why nothing can be inserted.
        if (!layer) {
            Editor->Ui()->MessageBox(ProgramLogic::NoGridLayerText(), QStringLiteral("警告"),
                                     TMsgIcon::Warning);
            return;
        }
        TSection* section = layer->CurrentSection();
        // An empty clipboard leaves the dialog open.
        if (!section || !engine.Clipboard || engine.Clipboard->Count() == 0) return;
        const TGridRect rect = Editor->DefinedBlockOrGrid();
        const int start = SpinStart->value();
        const int before = section->Count();
        // The base beat is the section's last beat, or null for an empty section.
        const TFrameData* base = before > 0 ? section->GetFrame(before - 1) : nullptr;
        const int count = engine.Clipboard->Count();
        if (engine.PasteChannel(start, rect, ColorByName(newName), ColorByName(oldName), base)) {
            // The paste appends after the last beat when the start is the last beat; the record
            // names the beats as they were really inserted.
            const int first = start + 1 == before ? start + 1 : start;
            // The undo record is pushed only when the section grew by exactly the clipboard's beat
            // count. For example, with 10 beats, start 9 and 3 clipboard beats, the section must
            // reach 13 and the record names beats 10 to 12.
            if (section->Count() == before + count) engine.UndoStore->Push(first, count, ukAppend);
            layer->RebuildFrameList();
        }
        // Beat range and grid are refreshed even when PasteChannel reports failure.
        Editor->UpdateBeatRange();
        Editor->RedrawGrid();
    }
    accept();
}
