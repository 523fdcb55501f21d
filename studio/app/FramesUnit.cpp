/*
 * Multiplies a range of beats in the current section of the current grid layer. Start and end are
 * 1-based beat numbers, typed or set by the first and last buttons from the section's beat count.
 * OK checks the order and the bounds, then asks the host whether the added beats fit. It then
 * multiplies the beats and refreshes the journals, the frame list, the beat range and the drawing.
 */
#include "studio/app/FramesUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ui/DialogKit.h"
#include "platform/HostUi.h"
#include "studio/app/CommandIds.h"
#include "studio/app/GridDialogHost.h"
#include "studio/grid/FrameDesign.h"

TFramesFrm::TFramesFrm(IGridDialogHost* editor, QWidget* parent) : QDialog(parent), Editor(editor) {
    setWindowTitle(Caption(TProgramCommand::Doubling));
    auto* grid = new QGridLayout;
    SpinStart = new QSpinBox(this);
    SpinEnd = new QSpinBox(this);
    for (QSpinBox* s : {SpinStart, SpinEnd}) {
        // The wide range lets any number be typed, so that Button1Click, not the spin box, refuses
        // a bad range with a message.
        s->setRange(-999999, 999999);
        s->setValue(0);
    }
    auto* first = new QPushButton(QStringLiteral("首拍"), this);
    auto* last = new QPushButton(QStringLiteral("末拍"), this);
    grid->addWidget(new QLabel(QStringLiteral("起始节拍"), this), 0, 0);
    grid->addWidget(SpinStart, 0, 1);
    grid->addWidget(first, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("结束节拍"), this), 1, 0);
    grid->addWidget(SpinEnd, 1, 1);
    grid->addWidget(last, 1, 2);
    SpinTimes = DialogKit::Spin(this, 1, 200, 1);
    grid->addWidget(new QLabel(QStringLiteral("加"), this), 2, 0);
    grid->addWidget(SpinTimes, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("倍"), this), 2, 2);
    DialogKit::AddButtons(this, grid, Button1, Button2);
    connect(first, &QPushButton::clicked, this, &TFramesFrm::FirstClick);
    connect(last, &QPushButton::clicked, this, &TFramesFrm::LastClick);
    connect(Button1, &QPushButton::clicked, this, &TFramesFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

int TFramesFrm::BeatCount() const {
    TFrameDataLayer* layer = Editor->CurrentLayer();
    TSection* section = layer ? layer->CurrentSection() : nullptr;
    // No layer or no current section counts as 0 beats, which makes every range fail the bounds
    // check.
    return section ? section->Count() : 0;
}

void TFramesFrm::FirstClick() {
    SpinStart->setValue(1);
}

void TFramesFrm::LastClick() {
    SpinEnd->setValue(BeatCount());
}

void TFramesFrm::Button1Click() {
    const int start = SpinStart->value(), end = SpinEnd->value(), beats = BeatCount();
    if (end < start) {
        Editor->Ui()->MessageBox(QStringLiteral("起始节拍小于结束节拍,请重新选择"), QStringLiteral("警告"),
                                 TMsgIcon::Warning);
        return;
    }
    // With 0 beats any start of at least 1 has an end above 0 and is refused, so the layer read
    // below is non-null.
    if (start < 1 || end > beats) {
        Editor->Ui()->MessageBox(QStringLiteral("节拍范围应在1到%1之间,请重新选择").arg(beats),
                                 QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    TFrameDataLayer* layer = Editor->CurrentLayer();
    // The product is taken in 64 bits: beats 2 to 4 with 3 copies ask for 3 × 3 = 9 added beats.
    if (!Editor->BeatsFit(int64_t(end - start + 1) * SpinTimes->value())) return;
    // The copies are inserted without a record, so the journals no longer describe the beats.
    layer->MultiplyFrames(start - 1, end - 1, SpinTimes->value());
    Editor->GridEngine().GridSizeChanged();
    layer->RebuildFrameList();
    Editor->UpdateBeatRange();
    Editor->RedrawGrid();
    accept();
}
