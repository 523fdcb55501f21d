#include "studio/app/ChangeSizeUnit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDataLayer.h"

TchangeSizeFrm::TchangeSizeFrm(TProgramFrm* editor, QWidget* parent) : QDialog(parent), Editor(editor) {
    setWindowTitle(QStringLiteral("调整网格大小"));
    auto* form = new QFormLayout;
    SpinWidth = new QSpinBox(this);
    SpinWidth->setRange(1, 150);
    SpinWidth->setValue(22);
    SpinHeight = new QSpinBox(this);
    SpinHeight->setRange(1, 150);
    SpinHeight->setValue(35);
    form->addRow(QStringLiteral("网格宽"), SpinWidth);
    form->addRow(QStringLiteral("网格高"), SpinHeight);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addLayout(buttons);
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
        Editor->SetCanvasSize(layer->Cols() * layer->CellWidth, layer->Rows() * layer->CellHeight);
        Editor->RedrawGrid();
    }
    accept();
}
