/*
 * A modal dialog that collects how the block clipboard is pasted (insert or overwrite, one of four
 * directions, a 1-based start beat and a repeat count) and on OK hands these to the host's engine.
 * Prepare sets the start field from the host's current beat before each showing.
 * UpdateModeControls hides the overwrite-only controls while insert is chosen. OkClick reads the
 * radio indices through Direction and CombineMode, turns the start into a 0-based beat, and picks
 * one of eight engine paste calls. It then tells the host that both beats and grid changed.
 */
#include "studio/app/BlockPasteUnit.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editors/BlockHost.h"
#include "studio/app/CommandIds.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"

namespace {
// Farthest start beat a field offers; a start past the section's end only appends.
constexpr int kMaxStart = 1000000;

// Builds a titled box with one radio button per text and fills radios[0..n-1], so the caller's
// array must hold at least texts.size() entries. The button group makes the buttons exclusive and
// gives each its index as id. The first button is checked, so each group has a choice from the
// start.
QGroupBox* RadioGroup(QWidget* parent, const QString& title, const QStringList& texts,
                      QRadioButton** radios) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < texts.size(); ++i) {
        radios[i] = new QRadioButton(texts[i], box);
        group->addButton(radios[i], i);
        layout->addWidget(radios[i]);
    }
    radios[0]->setChecked(true);
    return box;
}
} // namespace

TBlockPasteFrm::TBlockPasteFrm(IBlockHost* host, QWidget* parent) : QDialog(parent), FHost(host) {
    setWindowTitle(Caption(TProgramCommand::BlockPaste));
    // Two slots because the mode box gets exactly two texts; they are copied into the named
    // members right after.
    QRadioButton* modes[2] = {};
    QGroupBox* modeGroup =
        RadioGroup(this, QStringLiteral("粘贴模式"), {QStringLiteral("插入"), QStringLiteral("覆盖")}, modes);
    InsertRadio = modes[0];
    OverwriteRadio = modes[1];
    QGroupBox* directionGroup = RadioGroup(this, QStringLiteral("粘贴方向"),
                                           {QStringLiteral("原来方向"), QStringLiteral("相反方向"),
                                            QStringLiteral("水平翻转"), QStringLiteral("竖直翻转")},
                                           DirectionRadios);
    StartEdit = new QSpinBox(this);
    // The field is 1-based, so its minimum of 1 becomes beat 0 in OkClick.
    StartEdit->setRange(1, kMaxStart);
    TimesEdit = new QSpinBox(this);
    TimesEdit->setRange(1, 500);
    TransparentCheck = new QCheckBox(QStringLiteral("透明粘贴"), this);
    CombineGroup = RadioGroup(this, QString(),
                              {QStringLiteral("正常覆盖"), QStringLiteral("相加运算"),
                               QStringLiteral("相减运算"), QStringLiteral("蒙板运算")},
                              CombineRadios);
    OkButton = new QPushButton(QStringLiteral("确定"), this);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    OkButton->setDefault(true);

    Fields = new QGridLayout;
    Fields->addWidget(new QLabel(QStringLiteral("起始节拍"), this), 0, 0);
    Fields->addWidget(StartEdit, 0, 1);
    Fields->addWidget(new QLabel(QStringLiteral("粘贴次数"), this), 1, 0);
    Fields->addWidget(TimesEdit, 1, 1);
    Fields->addWidget(TransparentCheck, 2, 0, 1, 2);
    auto* groups = new QHBoxLayout;
    groups->addWidget(modeGroup);
    groups->addWidget(directionGroup);
    groups->addWidget(CombineGroup);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(groups);
    outer->addLayout(Fields);
    outer->addLayout(buttons);

    // Only the overwrite radio is watched: because the two mode radios are exclusive, its toggled
    // signal fires on every change of mode.
    connect(OverwriteRadio, &QRadioButton::toggled, this, [this] { UpdateModeControls(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Insert is checked at start, so this hides the transparent check and the combine box from the
    // first showing.
    UpdateModeControls();
}

void TBlockPasteFrm::Prepare() {
    // Shows the beat 1-based: current beat 4 gives 5, and with no host the field shows 1.
    StartEdit->setValue((FHost ? FHost->BlockCurrentBeat() : 0) + 1);
    TimesEdit->setValue(1);
    UpdateModeControls();
}

void TBlockPasteFrm::UpdateModeControls() {
    const bool overwrite = OverwriteRadio->isChecked();
    TransparentCheck->setVisible(overwrite);
    CombineGroup->setVisible(overwrite);
}

bool TBlockPasteFrm::InsertChosen() const {
    return InsertRadio->isChecked();
}

int TBlockPasteFrm::Direction() const {
    // Returns the index of the checked radio; RadioGroup checks one from the start, so the
    // fallback 0 matches the initial choice.
    for (int i = 0; i < 4; ++i)
        if (DirectionRadios[i]->isChecked()) return i;
    return 0;
}
void TBlockPasteFrm::SetDirection(int direction) {
    // Out-of-range values go to the nearest end: -2 selects direction 0 and 7 selects 3.
    DirectionRadios[std::clamp(direction, 0, 3)]->setChecked(true);
}

int TBlockPasteFrm::CombineMode() const {
    for (int i = 0; i < 4; ++i)
        if (CombineRadios[i]->isChecked()) return i;
    return 0;
}
void TBlockPasteFrm::SetCombineMode(int mode) {
    CombineRadios[std::clamp(mode, 0, 3)]->setChecked(true);
}

// Walks engine, current layer and current section; any missing step, or an s outside 0..Count()-1,
// yields null. For example, a section of 3 beats gives beat 2 for s=2 and null for s=3.
const TFrameData* TBlockPasteFrm::BaseBeat(int s) const {
    TFrameDesignHelper* engine = FHost->BlockEngine();
    TFrameDataLayer* layer = engine ? engine->CurrentLayer() : nullptr;
    TSection* section = layer ? layer->CurrentSection() : nullptr;
    return section && s >= 0 && s < section->Count() ? section->GetFrame(s) : nullptr;
}

void TBlockPasteFrm::OkClick() {
    TFrameDesignHelper* engine = FHost ? FHost->BlockEngine() : nullptr;
    // Back to 0-based: a field value of 5 gives s=4.
    const int s = StartEdit->value() - 1;
    const int k = TimesEdit->value();
    // Without a reachable engine nothing is pasted, but the dialog still closes with OK.
    if (engine && s >= 0 && k >= 1 && k <= 500) {
        const TGridRect rect = FHost->BlockArea();
        if (InsertChosen()) {
            const TFrameData* base = BaseBeat(s);
            // Indices 0 to 3 choose the plain, reversed, mirrored or flipped insert; base is the
            // existing beat at s, or null past the section's end.
            switch (Direction()) {
            case 0:
                engine->PasteInsert(s, rect, k, base);
                break;
            case 1:
                engine->PasteInsertReversed(s, rect, k, base);
                break;
            case 2:
                engine->PasteInsertMirrored(s, rect, k, base);
                break;
            case 3:
                engine->PasteInsertFlipped(s, rect, k, base);
                break;
            }
        } else {
            const int mode = CombineMode();
            const bool transparent = TransparentCheck->isChecked();
            switch (Direction()) {
            case 0:
                // The overwrite calls take the combine index and the transparent flag; the fifth
                // argument is 0 in every case.
                engine->PasteOverwrite(s, rect, k, mode, 0, transparent);
                break;
            case 1:
                engine->PasteOverwriteReversed(s, rect, k, mode, 0, transparent);
                break;
            case 2:
                engine->PasteOverwriteMirrored(s, rect, k, mode, 0, transparent);
                break;
            case 3:
                engine->PasteOverwriteFlipped(s, rect, k, mode, 0, transparent);
                break;
            }
        }
        // Both notifications follow any paste, so the host refreshes its beat range and redraws
        // the grid.
        FHost->BeatsChanged();
        FHost->GridChanged();
    }
    accept();
}
