/*
 * Collects a width and a height and, on OK, passes them to OnResize before accepting. The owner
 * sets OnResize, as TFrameFontFrm::N2Click does; with no callback set, OK only closes the dialog.
 */
#include "studio/app/FrameFontSize.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ui/DialogKit.h"

TFrameFontSizeFrm::TFrameFontSizeFrm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("FrameFontSizeFrm"));
    auto* form = new QFormLayout;
    SpinWidth = DialogKit::Spin(this, 1, 1000, 100);
    SpinHeight = DialogKit::Spin(this, 1, 1000, 50);
    form->addRow(QStringLiteral("宽度"), SpinWidth);
    form->addRow(QStringLiteral("高度"), SpinHeight);
    // "取消" does nothing; the close box closes the dialog.
    DialogKit::AddButtons(this, form, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, &TFrameFontSizeFrm::Button1Click);
}

void TFrameFontSizeFrm::Button1Click() {
    if (OnResize) OnResize(SpinWidth->value(), SpinHeight->value());
    accept();
}
