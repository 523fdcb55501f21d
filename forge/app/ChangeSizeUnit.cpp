/*
 * Cell-size dialog for the main window. Two spin boxes, 1 to 150 and preset to 22 by 35, are
 * handed to TMainFrm::ChangeCellSize inside the main window's command wrapper.
 */
#include "forge/app/ChangeSizeUnit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "forge/app/MainUnit.h"

namespace forge {

TchangeSizeFrm::TchangeSizeFrm(TMainFrm* main) : QDialog(main), Main(main) {
    setWindowTitle(QStringLiteral("调整网格大小"));
    auto* form = new QFormLayout;
    celw = new QSpinBox;
    celw->setRange(1, 150);
    celw->setValue(22);
    celh = new QSpinBox;
    celh->setRange(1, 150);
    celh->setValue(35);
    form->addRow(QStringLiteral("网格宽"), celw);
    form->addRow(QStringLiteral("网格高"), celh);
    OkButton = new QPushButton(QStringLiteral("确定"));
    CancelButton = new QPushButton(QStringLiteral("取消"));
    // OK is the default button, so Enter applies the size.
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void TchangeSizeFrm::OkButtonClick() {
    // The lambda reads the spin boxes itself, so the dialog must still exist when RunCommand calls
    // it.
    Main->RunCommand([this] { Main->ChangeCellSize(celw->value(), celh->value()); });
    accept();
}

} // namespace forge
