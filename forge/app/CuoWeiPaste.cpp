/*
 * Non-modal staggered-paste dialog. Its choices fill BeatTools::TStaggerOptions, and
 * BeatTools::StaggeredPaste pastes the block clipboard into the block rectangle of the current
 * layer. The offsets come either from one interval (EqualOffsets) or from the memo's lines
 * (DifferentOffsets), with as many offsets as StaggerCount gives for the block and mode.
 * StaggeredPaste's result selects the message to show. After a paste, the host's beat range, view
 * and modified flag are updated, and the dialog stays open.
 */
#include "forge/app/CuoWeiPaste.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "forge/BeatToolsUnit.h"
#include "forge/RangeEditUnit.h"
#include "forge/app/ForgeDialogHost.h"
#include "forge/app/RadioGroup.h"
#include "platform/HostUi.h"
#include "platform/ui/DialogKit.h"

namespace forge {

TCuoWeiPasteFrm::TCuoWeiPasteFrm(IBeatDialogHost* host, QWidget* parent) : QDialog(parent), Host(host) {
    setWindowTitle(QStringLiteral("错位粘贴"));
    setModal(false);
    auto* body = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    RadioGroup1 = new TRadioGroup(QStringLiteral("模式"),
                                  {QStringLiteral("行模式"), QStringLiteral("列模式")}, 0, 1, this);
    RadioGroup2 = new TRadioGroup(QStringLiteral("方向"),
                                  {QStringLiteral("从上到下"), QStringLiteral("从下到上")}, 0, 1, this);
    top->addWidget(RadioGroup1);
    top->addWidget(RadioGroup2);
    body->addLayout(top);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("起始节拍     "), SpinEdit1 = DialogKit::Spin(this, 1, 1000000, 1));
    body->addLayout(form);
    RadioGroup3 =
        new TRadioGroup(QString(), {QStringLiteral("相同间隔"), QStringLiteral("不同间隔")}, 0, 2, this);
    body->addWidget(RadioGroup3);
    auto* interval = new QFormLayout;
    interval->addRow(QStringLiteral("节拍间隔     "), SpinEdit2 = DialogKit::Spin(this, 1, 1000000, 1));
    body->addLayout(interval);
    Memo1 = new QPlainTextEdit(this);
    body->addWidget(Memo1);
    DialogKit::AddButtons(this, body, OkButton, CancelButton);
    connect(RadioGroup1, &TRadioGroup::Changed, this, [this] { ModeChange(); });
    connect(RadioGroup3, &TRadioGroup::Changed, this, [this] { IntervalModeChange(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Shows the spin box or the memo to match the initial "相同间隔" choice.
    IntervalModeChange();
}

void TCuoWeiPasteFrm::Prepare() {
    // Each opening starts again in single-interval mode, with the memo hidden.
    RadioGroup3->SetItemIndex(0);
    IntervalModeChange();
}

void TCuoWeiPasteFrm::ModeChange() {
    // Only the labels change; in both label sets index 0 is the forward direction, which is how
    // OkButtonClick reads it.
    if (RadioGroup1->ItemIndex() == 0)
        RadioGroup2->SetItems({QStringLiteral("从上到下"), QStringLiteral("从下到上")});
    else
        RadioGroup2->SetItems({QStringLiteral("从左到右"), QStringLiteral("从右到左")});
}

void TCuoWeiPasteFrm::IntervalModeChange() {
    const bool same = RadioGroup3->ItemIndex() == 0;
    SpinEdit2->setVisible(same);
    Memo1->setVisible(!same);
}

void TCuoWeiPasteFrm::OkButtonClick() {
    // Only while a block is defined.
    if (!Host->HasProgram() || !Host->BlockDefined()) return;
    HostUi* ui = Host->DialogUi();
    const QString warn = QStringLiteral("警告");
    const TFrameList& clip = Host->BlockClipboard();
    BeatTools::TStaggerOptions o;
    o.RowMode = RadioGroup1->ItemIndex() == 0;
    o.Forward = RadioGroup2->ItemIndex() == 0;
    o.Start = SpinEdit1->value() - 1;
    // The count StaggerCount gives for the block and the mode sets how many offsets are built.
    const int count = BeatTools::StaggerCount(Host->BlockRect(), o.RowMode);
    // Offsets are built only when the clipboard's first frame is one row in row mode, or one
    // column in column mode; otherwise they stay empty and the paste's outcome decides the
    // message.
    if (!clip.empty() && ((o.RowMode && clip[0]->Rows() == 1) || (!o.RowMode && clip[0]->Cols() == 1))) {
        if (RadioGroup3->ItemIndex() == 0) {
            o.Offsets = BeatTools::EqualOffsets(count, SpinEdit2->value());
        } else {
            // The text is split on newlines only; DifferentOffsets checks the line count and the
            // numbers.
            const QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
            switch (BeatTools::DifferentOffsets(lines, count, o.Offsets)) {
            case BeatTools::TOffsets::TooFewLines:
                // Both input errors return before any paste and leave the dialog open.
                ui->MessageBox(QStringLiteral("所输入的数据行数太少"), warn, TMsgIcon::Warning);
                return;
            case BeatTools::TOffsets::NotANumber:
                ui->MessageBox(QStringLiteral("非法数字"), QStringLiteral("错误"), TMsgIcon::Error);
                return;
            case BeatTools::TOffsets::Ok:
                break;
            }
        }
    }
    // Preset to EmptyClipboard; the lambda overwrites it by reference.
    BeatTools::TStagger outcome = BeatTools::TStagger::EmptyClipboard;
    Host->RunCommand(
        [&] { outcome = BeatTools::StaggeredPaste(*Host->CurrentLayer(), clip, Host->BlockRect(), o); });
    // Every failing outcome returns early, without touching the beat range or the modified flag.
    switch (outcome) {
    case BeatTools::TStagger::EmptyClipboard:
        ui->MessageBox(QStringLiteral("块剪贴板为空"), warn, TMsgIcon::None, TMsgButtons::Ok);
        return;
    case BeatTools::TStagger::NotOneRow:
        ui->MessageBox(QStringLiteral("块剪贴板的大小必须小于一行"), warn, TMsgIcon::None, TMsgButtons::Ok);
        return;
    case BeatTools::TStagger::NotOneColumn:
        ui->MessageBox(QStringLiteral("块剪贴板的大小必须小于一列"), warn, TMsgIcon::None, TMsgButtons::Ok);
        return;
    case BeatTools::TStagger::TooLarge:
        ui->MessageBox(QString::fromUtf8(RangeEdit::TooManyBeatsText), warn, TMsgIcon::Warning);
        return;
    case BeatTools::TStagger::Pasted:
        break;
    }
    Host->UpdateBeatRange();
    Host->ShowBeat(Host->Position());
    Host->SetModified();
}

} // namespace forge
