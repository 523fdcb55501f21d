#include "forge/app/CaoZuoUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

#include "forge/app/MainUnit.h"
#include "platform/ui/DialogKit.h"

namespace forge {

TCaozuoFrm::TCaozuoFrm(TMainFrm* main) : QDialog(main), Main(main) {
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
    for (int i = 0; i < count && Main->HasProgram(); ++i) {
        if (!Main->InsertMode() && Main->BeatBar()->value() >= Main->BeatBar()->maximum()) break;
        Main->RunCommand(
            [this] { Main->ApplyMoveAction(Main->LastDirection, Main->EffectSelector()->currentIndex()); });
    }
    accept();
}

} // namespace forge
