/*
 * The grid scaling dialog: two spin boxes, seeded from the editor's current layer, pick a new row
 * and column count, and the OK handler asks the grid engine to resize the frames, smoothly when
 * the box is ticked. Only a successful resize is followed by clamping the layer's cell size and
 * then, in order, telling the editor the layer geometry changed, updating the beat range and
 * redrawing the grid.
 */
#include "studio/app/ScaleCelUnit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ui/DialogKit.h"
#include "studio/app/GridDialogHost.h"
#include "studio/app/ProgramLogic.h"
#include "studio/grid/FrameDesign.h"

TScaleCelFrm::TScaleCelFrm(IGridDialogHost* editor, QWidget* parent) : QDialog(parent), Editor(editor) {
    setWindowTitle(QStringLiteral("网格缩放"));
    auto* form = new QFormLayout;
    SpinRows = new QSpinBox(this);
    SpinCols = new QSpinBox(this);
    for (QSpinBox* s : {SpinRows, SpinCols})
        s->setRange(1, 5000);
    // With no current layer both spin boxes stay at 1, the lowest value of their range.
    if (TFrameDataLayer* layer = editor->CurrentLayer()) {
        SpinRows->setValue(layer->Rows());
        SpinCols->setValue(layer->Cols());
    }
    form->addRow(QStringLiteral("行数"), SpinRows);
    form->addRow(QStringLiteral("列数"), SpinCols);
    CheckSmooth = new QCheckBox(QStringLiteral("平滑缩放"), this);
    form->addRow(CheckSmooth);
    DialogKit::AddButtons(this, form, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, &TScaleCelFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TScaleCelFrm::Button1Click() {
    TFrameDataLayer* layer = Editor->CurrentLayer();
    // A missing layer or a failed resize skips every follow-up step, yet the dialog still closes
    // with accept below.
    if (layer &&
        Editor->GridEngine().ResizeFrames(SpinRows->value(), SpinCols->value(), CheckSmooth->isChecked())) {
        ProgramLogic::ClampCellSize(*layer);
        Editor->LayerGeometryChanged();
        Editor->UpdateBeatRange();
        Editor->RedrawGrid();
    }
    accept();
}
