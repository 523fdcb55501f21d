#include "platform/ui/DialogKit.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace DialogKit {

QSpinBox* Spin(QWidget* parent, int min, int max, int value) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(min, max);
    spin->setValue(value);
    return spin;
}

void AddButtons(QDialog* dialog, QLayout* body, QPushButton*& ok, QPushButton*& cancel, const QString& cancelText) {
    ok = new QPushButton(QStringLiteral("确定"), dialog);
    ok->setDefault(true);
    cancel = new QPushButton(cancelText, dialog);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* all = new QVBoxLayout(dialog);
    all->addLayout(body);
    all->addLayout(buttons);
}

} // namespace DialogKit
