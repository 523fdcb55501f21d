/*
 * Paste dialog that turns its controls into RangeEdit::TPasteOptions and runs RangeEdit::Paste on
 * the current layer inside the host's command wrapper. Prepare must run before each showing so the
 * start beat is bounded by the layer's frame count. UpdateModeControls hides the overwrite-only
 * controls in insert mode. Clipboard, PasteRect and EmptyText are virtual, so a subclass can paste
 * another clipboard over another rectangle through the same OK flow.
 */
#include "forge/app/BlockPasteUnit.h"

#include <algorithm>

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "forge/RangeEditUnit.h"
#include "forge/app/ForgeDialogHost.h"
#include "forge/app/RadioGroup.h"
#include "platform/HostUi.h"
#include "platform/ui/DialogKit.h"

namespace forge {

TBlockPasteFrm::TBlockPasteFrm(IBeatDialogHost* host, QWidget* parent, const QString& caption)
    : QDialog(parent), Host(host) {
    setWindowTitle(caption);
    auto* body = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    RadioGroup1 = new TRadioGroup(QStringLiteral("粘贴模式"),
                                  {QStringLiteral("插入"), QStringLiteral("覆盖")}, 0, 1, this);
    RadioGroup2 = new TRadioGroup(QStringLiteral("粘贴方向"),
                                  {QStringLiteral("原来方向"), QStringLiteral("相反方向"),
                                   QStringLiteral("水平翻转"), QStringLiteral("竖直翻转")},
                                  0, 2, this);
    top->addWidget(RadioGroup1);
    top->addWidget(RadioGroup2);
    body->addLayout(top);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("起始节拍    "), SpinEdit1 = DialogKit::Spin(this, 1, 1, 1));
    form->addRow(QStringLiteral("粘贴次数    "), SpinEdit2 = DialogKit::Spin(this, 1, 500, 1));
    body->addLayout(form);
    CheckBox1 = new QCheckBox(QStringLiteral("透明粘贴"), this);
    body->addWidget(CheckBox1);
    RadioGroup3 = new TRadioGroup(QString(),
                                  {QStringLiteral("正常覆盖"), QStringLiteral("相加运算"),
                                   QStringLiteral("相减运算"), QStringLiteral("蒙板运算")},
                                  0, 2, this);
    body->addWidget(RadioGroup3);
    DialogKit::AddButtons(this, body, OkButton, CancelButton);
    connect(RadioGroup1, &TRadioGroup::Changed, this, [this] { UpdateModeControls(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    UpdateModeControls();
}

void TBlockPasteFrm::Prepare() {
    const TLayer* layer = Host->CurrentLayer();
    // A missing or empty layer still gives the range 1..1, because setRange needs max >= min; 0
    // frames gives count 1.
    const int count = std::max(layer ? layer->FrameCount() : 1, 1);
    SpinEdit1->setRange(1, count);
    // The spin box is 1-based and Position is 0-based; position 9 in a 5-beat layer clamps to beat
    // 5.
    SpinEdit1->setValue(std::clamp(Host->Position() + 1, 1, count));
    SpinEdit2->setValue(1);
    UpdateModeControls();
}

void TBlockPasteFrm::UpdateModeControls() {
    // Index 1 is "覆盖"; in "插入" mode OkButtonClick forces transparency off and operation 0, so
    // those controls are hidden.
    const bool over = RadioGroup1->ItemIndex() == 1;
    CheckBox1->setVisible(over);
    RadioGroup3->setVisible(over);
}

TFrameList& TBlockPasteFrm::Clipboard() const {
    return Host->BlockClipboard();
}

QRect TBlockPasteFrm::PasteRect() const {
    return Host->BlockRect();
}

void TBlockPasteFrm::OkButtonClick() {
    HostUi* ui = Host->DialogUi();
    const TFrameList& clip = Clipboard();
    // An empty clipboard is reported, but the dialog still closes with accept.
    if (clip.empty()) {
        ui->MessageBox(EmptyText(), QStringLiteral("警告"), TMsgIcon::None, TMsgButtons::Ok);
        accept();
        return;
    }
    if (!Host->HasProgram()) {
        reject();
        return;
    }
    RangeEdit::TPasteOptions o;
    o.Insert = RadioGroup1->ItemIndex() == 0;
    o.Direction = RadioGroup2->ItemIndex();
    // The 1-based spin value becomes a 0-based beat index.
    o.Start = SpinEdit1->value() - 1;
    o.Times = SpinEdit2->value();
    o.Transparent = !o.Insert && CheckBox1->isChecked();
    // Transparency and the operation apply only when overwriting; insert always sends false and 0.
    o.Operation = o.Insert ? 0 : RadioGroup3->ItemIndex();
    // Preset here because the lambda sets outcome by reference.
    RangeEdit::TPasteOutcome outcome = RangeEdit::TPasteOutcome::NotPasted;
    Host->RunCommand(
        [&] { outcome = RangeEdit::Paste(*Host->CurrentLayer(), Host->Undo(), clip, PasteRect(), o); });
    // Too large: the warning is shown and the dialog stays open so the options can be changed.
    if (outcome == RangeEdit::TPasteOutcome::TooLarge) {
        ui->MessageBox(QString::fromUtf8(RangeEdit::TooManyBeatsText), QStringLiteral("警告"),
                       TMsgIcon::Warning);
        return;
    }
    if (outcome == RangeEdit::TPasteOutcome::Pasted) {
        Host->SetModified();
        Host->UpdateBeatRange();
    }
    // Every outcome except TooLarge redraws the current beat and closes; only Pasted marks the
    // document modified and updates the beat range.
    Host->ShowBeat(Host->Position());
    accept();
}

} // namespace forge
