#include "studio/app/FrameFontSize.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFrameFontSizeFrm::TFrameFontSizeFrm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("FrameFontSizeFrm"));
    auto* form = new QFormLayout;
    SpinWidth = new QSpinBox(this);
    SpinWidth->setRange(1, 1000);
    SpinWidth->setValue(100);
    SpinHeight = new QSpinBox(this);
    SpinHeight->setRange(1, 1000);
    SpinHeight->setValue(50);
    form->addRow(QStringLiteral("宽度"), SpinWidth);
    form->addRow(QStringLiteral("高度"), SpinHeight);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setDefault(true);
    // "取消" does nothing; the close box closes the dialog.
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TFrameFontSizeFrm::Button1Click);
}

void TFrameFontSizeFrm::Button1Click() {
    if (OnResize) OnResize(SpinWidth->value(), SpinHeight->value());
    accept();
}
