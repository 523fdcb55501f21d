/*
 * A dialog that asks for a repeat count (1 to 1000, 100 at start). On OK it asks the host to
 * repeat its last step that many times, then closes.
 */
#include "studio/app/CaoZuoUnit.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/DialogKit.h"
#include "studio/app/GridDialogHost.h"

TCaozuoFrm::TCaozuoFrm(IGridDialogHost* editor, QWidget* parent) : QDialog(parent), Editor(editor) {
    setWindowTitle(QStringLiteral("重复操作"));
    auto* row = new QHBoxLayout;
    SpinCount = DialogKit::Spin(this, 1, 1000, 100);
    row->addWidget(new QLabel(QStringLiteral("重复操作次数"), this));
    row->addWidget(SpinCount);
    row->addWidget(new QLabel(QStringLiteral("次"), this));
    DialogKit::AddButtons(this, row, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, &TCaozuoFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TCaozuoFrm::Button1Click() {
    // Clamped again to the spin range. The loop ends early the first time RepeatLastStep reports
    // false, so a count of 100 may run fewer steps.
    const int n = std::clamp(SpinCount->value(), 1, 1000);
    for (int i = 0; i < n; ++i) {
        if (!Editor->RepeatLastStep()) break;
    }
    accept();
}
