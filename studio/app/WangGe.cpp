/*
 * Shows the designer canvas size on one tab and lets the user enter a new one. SetCurrentSize
 * fills the two labels and both spin boxes, OK passes the spin values to the host's ResizeCanvas
 * before accepting, and Cancel only rejects.
 */
#include "studio/app/WangGe.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/ui/DialogKit.h"
#include "studio/app/DesignDialogHost.h"

TWanggeOptionFrm::TWanggeOptionFrm(IDesignDialogHost* host, QWidget* parent) : QDialog(parent), Host(host) {
    setWindowTitle(QStringLiteral("选项设定"));
    PageControl = new QTabWidget(this);
    auto* page = new QWidget(PageControl);
    auto* pageLayout = new QVBoxLayout(page);

    auto* current = new QGroupBox(QStringLiteral("当前大小"), page);
    auto* currentLayout = new QVBoxLayout(current);
    CurrentWidth = new QLabel(current);
    CurrentHeight = new QLabel(current);
    currentLayout->addWidget(CurrentWidth);
    currentLayout->addWidget(CurrentHeight);
    pageLayout->addWidget(current);

    auto* fresh = new QGroupBox(QStringLiteral("新建画布大小"), page);
    auto* form = new QFormLayout(fresh);
    // 800 × 600 is shown only until SetCurrentSize overwrites it; both boxes allow 1 …
    // MaxCanvasSide.
    WidthEdit = DialogKit::Spin(fresh, 1, MaxCanvasSide, 800);
    HeightEdit = DialogKit::Spin(fresh, 1, MaxCanvasSide, 600);
    WidthEdit->setSuffix(QStringLiteral(" 像素"));
    HeightEdit->setSuffix(QStringLiteral(" 像素"));
    form->addRow(QStringLiteral("宽度(W)"), WidthEdit);
    form->addRow(QStringLiteral("高度(H)"), HeightEdit);
    pageLayout->addWidget(fresh);
    PageControl->addTab(page, QStringLiteral("画布大小"));

    auto* body = new QVBoxLayout;
    body->addWidget(PageControl);
    DialogKit::AddButtons(this, body, Button3, Button4);
    connect(Button3, &QPushButton::clicked, this, &TWanggeOptionFrm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
}

void TWanggeOptionFrm::SetCurrentSize(int width, int height) {
    CurrentWidth->setText(QStringLiteral("宽度  %1  像素  ").arg(width));
    CurrentHeight->setText(QStringLiteral("高度  %1  像素  ").arg(height));
    // The spin box clamps a size outside 1 … MaxCanvasSide, while the labels show the value as
    // given.
    WidthEdit->setValue(width);
    HeightEdit->setValue(height);
    PageControl->setCurrentIndex(0);
}

void TWanggeOptionFrm::Button3Click() {
    // Host is used without a check, so the dialog must be made with a non-null host before OK is
    // pressed.
    Host->ResizeCanvas(WidthEdit->value(), HeightEdit->value());
    accept();
}
