/*
 * A dialog for the current layer's cell width and height (1 to 150, starting at 22 by 35). On OK
 * the layer takes the values and ClampCellSize may shrink them. The host's canvas is then resized
 * to columns times cell width by rows times cell height, and the grid is redrawn.
 */
#include "studio/app/ChangeSizeUnit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ui/DialogKit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDataLayer.h"

TchangeSizeFrm::TchangeSizeFrm(TProgramFrm* editor, QWidget* parent) : QDialog(parent), Editor(editor) {
    setWindowTitle(QStringLiteral("调整网格大小"));
    auto* form = new QFormLayout;
    SpinWidth = DialogKit::Spin(this, 1, 150, 22);
    SpinHeight = DialogKit::Spin(this, 1, 150, 35);
    form->addRow(QStringLiteral("网格宽"), SpinWidth);
    form->addRow(QStringLiteral("网格高"), SpinHeight);
    DialogKit::AddButtons(this, form, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, &TchangeSizeFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TchangeSizeFrm::Button1Click() {
    TFrameDataLayer* layer = Editor->CurrentLayer();
    if (layer) {
        layer->CellWidth = SpinWidth->value();
        layer->CellHeight = SpinHeight->value();
        // A large grid gets smaller cells, so that the canvas can still be made.
        TProgramFrm::ClampCellSize(*layer);
        // Uses the sizes after clamping: 40 columns of 22-wide cells give a canvas width of 880.
        Editor->SetCanvasSize(layer->Cols() * layer->CellWidth, layer->Rows() * layer->CellHeight);
        Editor->RedrawGrid();
    }
    // Closes with OK even when there is no current layer and nothing changed.
    accept();
}
