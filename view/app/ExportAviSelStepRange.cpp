/*
 * Builds and checks the AVI export's range dialog: a start and end frame, a quality choice and a
 * splitting box. ShowFor fills the edits with the whole movie and stores the frame count. On the
 * confirm button, OKBtnClick first reads both edits as integers (ReadRange), then tests them
 * against the stored count (RangeMessage). It shows a warning and keeps the dialog open on the
 * first failure; only a valid range opens the output dialog and accepts.
 */
#include "view/app/ExportAviSelStepRange.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "view/app/Unit6.h"

namespace view {

TExportAviSelStepRangeDlg::TExportAviSelStepRangeDlg(HostUi* ui, QWidget* parent) : QDialog(parent), Ui(ui) {
    setObjectName(QStringLiteral("ExportAviSelStepRangeDlg"));
    setWindowTitle(QStringLiteral("设置节拍范围"));
    auto* grid = new QGridLayout;
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Label4 = new QLabel(this);
    grid->addWidget(new QLabel(QStringLiteral("开始节拍："), this), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("结束节拍："), this), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("最大节拍数："), this), 2, 0);
    grid->addWidget(Label4, 2, 1);

    auto* group = new QGroupBox(QStringLiteral("动画质量"), this);
    auto* groupLayout = new QVBoxLayout(group);
    RadioGroup1Item0 = new QRadioButton(QStringLiteral("大小优先（256色）"), group);
    RadioGroup1Item1 = new QRadioButton(QStringLiteral("画质优先（24位真彩）"), group);
    // The 256-colour choice is the default, so Quality() is 0 until the user picks the other
    // button.
    RadioGroup1Item0->setChecked(true);
    groupLayout->addWidget(RadioGroup1Item0);
    groupLayout->addWidget(RadioGroup1Item1);
    CheckBox1 = new QCheckBox(QStringLiteral("AVI大于640M分割   "), this);

    OKBtn = new QPushButton(QStringLiteral("确认"), this);
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(group);
    layout->addWidget(CheckBox1);
    layout->addLayout(buttons);
}

// Must run before the confirm button is pressed, since FrameCount stays 0 until then and
// RangeMessage would refuse every end frame.
void TExportAviSelStepRangeDlg::ShowFor(int frameCount) {
    FrameCount = frameCount;
    Edit1->setText(QStringLiteral("1"));
    Edit2->setText(QString::number(frameCount));
    Label4->setText(QString::number(frameCount) + QStringLiteral(" 帧"));
    setModal(true);
    show();
}

bool TExportAviSelStepRangeDlg::ReadRange(int& start, int& end) {
    for (QLineEdit* edit : {Edit1, Edit2}) {
        bool ok = false;
        // Leading and trailing spaces are dropped before parsing, so " 12 " reads as 12, but "12a"
        // or an empty edit fails.
        const int v = edit->text().trimmed().toInt(&ok);
        if (!ok) {
            Ui->MessageBox(QStringLiteral("“%1”不是有效的整数").arg(edit->text()), QStringLiteral("警告"),
                           TMsgIcon::Warning);
            return false;
        }
        (edit == Edit1 ? start : end) = v;
    }
    return true;
}

// The checks run in order and the first that fails gives the message. With 100 frames: 0..50 is
// too small, 50..50 is not ordered, 1..101 passes the end, and 1..100 gives an empty text.
QString TExportAviSelStepRangeDlg::RangeMessage(int start, int end, int frameCount) {
    if (start <= 0) return QStringLiteral("开始帧太小");
    if (start >= end) return QStringLiteral("开始帧大于或等于结束帧");
    if (end > frameCount) return QStringLiteral("结束帧大于动画的最大帧");
    return {};
}

void TExportAviSelStepRangeDlg::OKBtnClick() {
    int start = 0, end = 0;
    if (!ReadRange(start, end)) return;
    const QString message = RangeMessage(start, end, FrameCount);
    if (!message.isEmpty()) {
        Ui->MessageBox(message, QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    // No output dialog is attached unless the caller sets Output; the dialog still closes with
    // acceptance.
    if (Output) Output->ShowOutput();
    accept();
}

} // namespace view
