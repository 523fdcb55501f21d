/*
 * Asks for the rows, columns, cell size, base colour count, grid colour and scan type of a grid
 * layer, and on OK builds that layer in the grid editor's engine. Button1Click waits out any block
 * copy, deletes the existing layers when the editor asks for that, and fills the new layer. It
 * then resets the editor's canvas size, colour panel, frame scroll bar and undo store before
 * showing the editor. The grid colour comes from ChooseColor, a replaceable function that the
 * constructor points at a colour dialog.
 */
#include "studio/app/NewUnit.h"

#include <algorithm>

#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ui/DialogKit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/PaletteFile.h"

namespace {

QSpinBox* Spin(QWidget* parent, int low, int high, int value) {
    auto* s = new QSpinBox(parent);
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

} // namespace

TNewFrm::TNewFrm(TProgramFrm* editor, QWidget* parent) : QDialog(parent), Editor(editor) {
    setWindowTitle(QStringLiteral("网格规格"));
    auto* form = new QFormLayout;
    // The spin box ranges bound every value Button1Click reads: 1 to 3000 rows and columns, 1 to
    // 150 pixel cells, and 1 to 3 base colours.
    SpinRows = Spin(this, 1, 3000, 8);
    SpinCols = Spin(this, 1, 3000, 32);
    SpinCellWidth = Spin(this, 1, 150, 10);
    SpinCellHeight = Spin(this, 1, 150, 10);
    SpinColorCount = Spin(this, 1, 3, 3);
    LabBorder = new TColorLabel(this);
    LabBorder->SetColor(RGBColor(128, 128, 128));
    ComboScan = new QComboBox(this);
    ComboScan->addItems({QStringLiteral("普通扫描"), QStringLiteral("渐变扫描")});
    // The second entry is the default; Button1Click stores index 1 as ScanType 1 and index 0 as 0.
    ComboScan->setCurrentIndex(1);
    form->addRow(QStringLiteral("行数"), SpinRows);
    form->addRow(QStringLiteral("列数"), SpinCols);
    form->addRow(QStringLiteral("网格宽"), SpinCellWidth);
    form->addRow(QStringLiteral("网格高"), SpinCellHeight);
    form->addRow(QStringLiteral("基色数"), SpinColorCount);
    form->addRow(QStringLiteral("边框颜色"), LabBorder);
    form->addRow(QStringLiteral("扫描方式"), ComboScan);
    DialogKit::AddButtons(this, form, Button1, Button2, QStringLiteral("取消(&C)"));
    connect(Button1, &QPushButton::clicked, this, &TNewFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(LabBorder, &TColorLabel::Clicked, this, [this] { LabBorderClick(); });
    ChooseColor = [this](TColor& color) {
        const QColor c = QColorDialog::getColor(QColor(RedOf(color), GreenOf(color), BlueOf(color)), this);
        // A cancelled colour dialog returns an invalid colour, so the result is false and
        // LabBorderClick keeps the label's colour.
        if (!c.isValid()) return false;
        color = RGBColor(c.red(), c.green(), c.blue());
        return true;
    };
}

void TNewFrm::LabBorderClick() {
    TColor color = LabBorder->Color();
    if (ChooseColor && ChooseColor(color)) LabBorder->SetColor(color);
}

void TNewFrm::Button1Click() {
    const int rows = SpinRows->value(), cols = SpinCols->value();
    if (rows < 1 || cols < 1) return;
    // Cells no larger than the 4096-pixel canvas allows.
    const int w = std::min(SpinCellWidth->value(), 4096 / cols);
    const int h = std::min(SpinCellHeight->value(), 4096 / rows);
    TFrameDesignHelper& engine = *Editor->Engine;
    // A running block copy reads the layers: it finishes before they change.
    engine.WaitForCopy();
    // With ReplaceLayer set, every layer is deleted, last first, before the new one is added.
    if (Editor->ReplaceLayer)
        while (engine.Layers.Count() > 0)
            engine.Layers.Delete(engine.Layers.Count() - 1);
    TFrameDataLayer* layer = engine.NewLayer(rows, cols);
    layer->ResetBlankFrame();
    layer->CellWidth = w;
    layer->CellHeight = h;
    layer->ColorCount = SpinColorCount->value();
    layer->ScanType = ComboScan->currentIndex() == 1 ? 1 : 0;
    layer->GridColor = LabBorder->Color();
    TProgramFrm::ClampCellSize(*layer);
    // The canvas size uses the cell size after ClampCellSize, so it matches the layer's cells.
    Editor->SetCanvasSize(cols * layer->CellWidth, rows * layer->CellHeight);
    Editor->ResetColorPanel();
    Editor->ScrollBar1->setMaximum(0);
    Editor->ScrollBar1->setValue(0);
    Editor->Edit1->setText(QStringLiteral("0"));
    Editor->RedrawGrid();
    Editor->RefreshLayerList();
    // The undo store is reset after every change, so no undo step reaches the layers that stood
    // before.
    engine.UndoStore->Reset();
    Editor->show();
    accept();
}
