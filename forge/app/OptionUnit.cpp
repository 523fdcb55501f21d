/*
 * Builds a one-checkbox options dialog. "确定" passes the box's state to the host's `SetUndoEnabled`
 * inside `RunCommand`, then accepts. The box is not set from the host here, so it starts unticked
 * unless the caller ticks it.
 */
#include "forge/app/OptionUnit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "forge/app/ForgeDialogHost.h"

namespace forge {

TOptionFrm::TOptionFrm(IOptionsHost* host, QWidget* parent) : QDialog(parent), Host(host) {
    setWindowTitle(QStringLiteral("选项"));
    CheckBox1 = new QCheckBox(QStringLiteral("撤消功能"), this);
    OkButton = new QPushButton(QStringLiteral("确定"), this);
    OkButton->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    layout->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
}

void TOptionFrm::OkButtonClick() {
    Host->RunCommand([this] { Host->SetUndoEnabled(CheckBox1->isChecked()); });
    accept();
}

} // namespace forge
