#include "forge/app/XianluMove.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "forge/app/MainUnit.h"

namespace forge {

TXianLuMoveFrm::TXianLuMoveFrm(TMainFrm* main) : QDialog(main), Main(main) {
    setWindowTitle(QStringLiteral("线路移动"));
    auto* form = new QFormLayout;
    SpinEdit1 = new QSpinBox;
    SpinEdit2 = new QSpinBox;
    for (QSpinBox* s : {SpinEdit1, SpinEdit2}) {
        s->setRange(1, 500);
        s->setValue(1);
    }
    form->addRow(QStringLiteral("行数    "), SpinEdit1);
    form->addRow(QStringLiteral("列数    "), SpinEdit2);
    OkButton = new QPushButton(QStringLiteral("确定"));
    CancelButton = new QPushButton(QStringLiteral("取消"));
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

void TXianLuMoveFrm::OkButtonClick() {
    Main->RunCommand([this] { Main->MoveWiring(SpinEdit1->value() - 1, SpinEdit2->value() - 1); });
    accept();
}

} // namespace forge
