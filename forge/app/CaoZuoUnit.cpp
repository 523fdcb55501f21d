/*
 * Repeat dialog that calls the host's RepeatLastStep up to the spin box's count (1 to 1000, preset
 * 100), then closes.
 */
#include "forge/app/CaoZuoUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "forge/app/ForgeDialogHost.h"
#include "platform/ui/DialogKit.h"

namespace forge {

TCaozuoFrm::TCaozuoFrm(IRepeatStepHost* host, QWidget* parent) : QDialog(parent), Host(host) {
    setWindowTitle(QStringLiteral("重复操作"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("重复操作次数     "), this));
    row->addWidget(SpinEdit1 = DialogKit::Spin(this, 1, 1000, 100));
    row->addWidget(new QLabel(QStringLiteral("次    "), this));
    DialogKit::AddButtons(this, row, OkButton, CancelButton);
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TCaozuoFrm::OkButtonClick() {
    const int count = SpinEdit1->value();
    // The loop stops once no program is loaded, and before each step when the host is at the last
    // overwritten beat; count 100 at that beat performs no step.
    for (int i = 0; i < count && Host->HasProgram(); ++i) {
        if (Host->AtLastOverwrittenBeat()) break;
        Host->RepeatLastStep();
    }
    accept();
}

} // namespace forge
