/*
 * Holds two dialog parts: a colour label keeping a 24-bit colour with red in the low byte, and the
 * beat-range dialog that reads a 1-based range and runs the block or beat operation its mode names
 * on the host's engine. SetMode sets the title and resets both fields to the current beat.
 * ReadRange turns the fields into a 0-based start and count and sorts the range into valid,
 * reversed or outside. OkClick acts only on a valid range.
 */
#include "studio/app/BlockCopyUnit.h"

#include <algorithm>

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/HostUi.h"
#include "studio/app/CommandIds.h"
#include "editors/BlockHost.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"

// ---------------------------------------------------------------- colour label

TDialogColorLabel::TDialogColorLabel(QWidget* parent) : QLabel(parent) {
    setFixedSize(40, 20);
    setAutoFillBackground(true);
    SetColor(0);
}

void TDialogColorLabel::SetColor(TColor color) {
    // The top byte is dropped; 0x0000FF shows as rgb(255,0,0).
    FColor = color & 0xFFFFFF;
    setStyleSheet(QStringLiteral("background-color: rgb(%1,%2,%3); border: 1px solid gray;")
                      .arg(FColor & 0xFF)
                      .arg((FColor >> 8) & 0xFF)
                      .arg((FColor >> 16) & 0xFF));
}

void TDialogColorLabel::mousePressEvent(QMouseEvent* event) {
    // A cancelled colour dialog gives an invalid colour, and the colour stays as it was.
    QLabel::mousePressEvent(event);
    const QColor c = QColorDialog::getColor(
        QColor(int(FColor & 0xFF), int((FColor >> 8) & 0xFF), int((FColor >> 16) & 0xFF)), this);
    // Packs the channels back in the same order, with red in the low byte.
    if (c.isValid()) SetColor(TColor(c.red()) | TColor(c.green()) << 8 | TColor(c.blue()) << 16);
}

// ---------------------------------------------------------------- beat-range dialog

namespace {
// Modes 0 to 4 are titled by their commands; the delete dialog's title is its own (the command's
// caption carries its key).
QString ModeTitle(int mode) {
    using C = TProgramCommand;
    constexpr C kCommands[5] = {C::BlockCopy, C::BlockCut, C::BlockClear, C::BeatCopy, C::BeatCut};
    // Mode 5 lies past the table, so after SetMode's clamp the index never leaves it.
    return mode < 5 ? Caption(kCommands[mode]) : QStringLiteral("节拍删除");
}
} // namespace

TBlockCopyFrm::TBlockCopyFrm(IBlockHost* host, QWidget* parent) : QDialog(parent), FHost(host) {
    StartEdit = new QSpinBox(this);
    EndEdit = new QSpinBox(this);
    StartEdit->setRange(1, 1);
    EndEdit->setRange(1, 1);
    FirstButton = new QPushButton(QStringLiteral("首拍"), this);
    LastButton = new QPushButton(QStringLiteral("末拍"), this);
    OkButton = new QPushButton(QStringLiteral("确定"), this);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    OkButton->setDefault(true);
    Fields = new QGridLayout;
    Fields->addWidget(new QLabel(QStringLiteral("起始节拍"), this), 0, 0);
    Fields->addWidget(StartEdit, 0, 1);
    Fields->addWidget(FirstButton, 0, 2);
    Fields->addWidget(new QLabel(QStringLiteral("结束节拍"), this), 1, 0);
    Fields->addWidget(EndEdit, 1, 1);
    Fields->addWidget(LastButton, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(Fields);
    outer->addLayout(buttons);
    connect(FirstButton, &QPushButton::clicked, this, [this] { FirstClick(); });
    connect(LastButton, &QPushButton::clicked, this, [this] { LastClick(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog is a beat copy until a caller picks another mode.
    SetMode(3);
}

TSection* TBlockCopyFrm::CurrentSection() const {
    TFrameDesignHelper* engine = FHost ? FHost->BlockEngine() : nullptr;
    TFrameDataLayer* layer = engine ? engine->CurrentLayer() : nullptr;
    return layer ? layer->CurrentSection() : nullptr;
}

int TBlockCopyFrm::BeatCount() const {
    TSection* s = CurrentSection();
    return s ? s->Count() : 0;
}

void TBlockCopyFrm::SetMode(int mode) {
    // Out-of-range modes are clamped: 9 becomes 5 and −1 becomes 0.
    FMode = std::clamp(mode, 0, 5);
    setWindowTitle(ModeTitle(FMode));
    // Like the beat scroll bar: 1 .. beats, 1 .. 1 for an empty section.
    const int last = std::max(BeatCount(), 1);
    // The host's 0-based current beat plus one: beat index 4 in a 3-beat section shows 3, and with
    // no host both fields show 1.
    const int current = std::clamp((FHost ? FHost->BlockCurrentBeat() : 0) + 1, 1, last);
    for (QSpinBox* e : {StartEdit, EndEdit}) {
        e->setRange(1, last);
        e->setValue(current);
    }
}

void TBlockCopyFrm::FirstClick() {
    StartEdit->setValue(1);
}

void TBlockCopyFrm::LastClick() {
    EndEdit->setValue(EndEdit->maximum());
}

TBlockCopyFrm::TRange TBlockCopyFrm::ReadRange(int& s, int& n) {
    // Start 2 and end 4 give s 1 and n 3.
    s = StartEdit->value() - 1;
    const int e = EndEdit->value() - 1;
    n = e - s + 1;
    // Only a reversed range shows a message, and with no host it returns without one.
    if (e < s) {
        if (FHost)
            FHost->BlockUi()->MessageBox(QStringLiteral("起始节拍小于结束节拍,请重新选择"),
                                         QStringLiteral("警告"), TMsgIcon::Warning);
        return TRange::Reversed;
    }
    // The section may have changed since the dialog was opened: only beats it holds.
    return s >= 0 && e < BeatCount() ? TRange::Valid : TRange::Outside;
}

void TBlockCopyFrm::OkClick() {
    int s, n;
    const TRange range = ReadRange(s, n);
    if (range == TRange::Reversed) return;
    // Valid needs a beat count above zero, which holds only with a host, an engine and a section,
    // so FHost is used unchecked.
    if (range == TRange::Valid) {
        TFrameDesignHelper* engine = FHost->BlockEngine();
        const TGridRect rect = FHost->BlockArea();
        switch (FMode) {
        case 0:
            engine->CopyBlock(s, n, rect);
            break;
        case 1:
            engine->CutBlock(s, n, rect);
            break;
        case 2:
            engine->ClearBlock(s, n, rect);
            FHost->GridChanged();
            break;
        case 3:
            engine->CopyFrames(s, n);
            break;
        case 4:
            engine->CutFrames(s, n);
            // Cutting or deleting beats changes the beat count, which is reported before the grid.
            FHost->BeatsChanged();
            FHost->GridChanged();
            break;
        case 5:
            engine->DeleteFrames(s, n);
            FHost->BeatsChanged();
            FHost->GridChanged();
            break;
        }
    }
    // An outside range closes the dialog with nothing done.
    accept();
}
