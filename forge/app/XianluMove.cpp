/*
 * Builds the "线路移动" dialog: two spin boxes from 1 to 500, for rows and columns. "确定" subtracts one
 * from each and passes the results to the host's `MoveWiring` inside `RunCommand`, then accepts.
 */
#include "forge/app/XianluMove.h"

#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

#include "forge/app/MainCommands.h"
#include "forge/app/ForgeDialogHost.h"
#include "platform/ui/DialogKit.h"

namespace forge {

TXianLuMoveFrm::TXianLuMoveFrm(IWiringDialogHost* host, QWidget* parent) : QDialog(parent), Host(host) {
    setWindowTitle(Caption(ECmd::LineMove));
    auto* form = new QFormLayout;
    SpinEdit1 = DialogKit::Spin(this, 1, 500, 1);
    SpinEdit2 = DialogKit::Spin(this, 1, 500, 1);
    form->addRow(QStringLiteral("行数    "), SpinEdit1);
    form->addRow(QStringLiteral("列数    "), SpinEdit2);
    DialogKit::AddButtons(this, form, OkButton, CancelButton);
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TXianLuMoveFrm::OkButtonClick() {
    // Both values are counted from 1 and sent counted from 0. For example, rows 3 and columns 1
    // move the wiring by 2 rows and 0 columns.
    Host->RunCommand([this] { Host->MoveWiring(SpinEdit1->value() - 1, SpinEdit2->value() - 1); });
    accept();
}

} // namespace forge
