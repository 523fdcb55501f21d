/*
 * A modal dialog that reads a cell width and height from two spin boxes and, on OK, passes both to
 * the callback it was built with.
 */
#include "editors/ChangeSizeUnit.h"

#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

#include "platform/ui/DialogKit.h"

TchangeSizeFrm::TchangeSizeFrm(TApply apply, QWidget* parent) : QDialog(parent), Apply(std::move(apply)) {
    setWindowTitle(QStringLiteral("调整网格大小"));
    auto* form = new QFormLayout;
    celw = DialogKit::Spin(this, 1, 150, 22);
    celh = DialogKit::Spin(this, 1, 150, 35);
    form->addRow(QStringLiteral("网格宽"), celw);
    form->addRow(QStringLiteral("网格高"), celh);
    DialogKit::AddButtons(this, form, OkButton, CancelButton);
    connect(OkButton, &QPushButton::clicked, this, &TchangeSizeFrm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TchangeSizeFrm::OkButtonClick() {
    // An empty callback is skipped, so the dialog still closes with OK without applying anything.
    if (Apply) Apply(celw->value(), celh->value());
    accept();
}
