/*
 * Asks for a picture transform over a range of beats and applies it through the host editor's grid
 * engine. The combo's index, the slider's 0 to 100 value and the 1-based beats, made 0-based, go
 * to TransformFrames. The host is then told the layer geometry changed and the grid is redrawn,
 * and the dialog closes with OK.
 */
#include "studio/app/BianXingUnit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ui/DialogKit.h"
#include "platform/HostUi.h"
#include "studio/app/CommandIds.h"
#include "studio/app/GridDialogHost.h"
#include "studio/grid/FrameDesign.h"

TBianXingFrm::TBianXingFrm(IGridDialogHost* editor, QWidget* parent) : QDialog(parent), Editor(editor) {
    setWindowTitle(Caption(TProgramCommand::Deform));
    auto* grid = new QGridLayout;
    ComboKind = new QComboBox(this);
    // The item order is the transform number: the current index goes to the engine as it stands.
    for (const char* k : {"漩涡", "倾斜45度", "正方形", "菱形", "正三角形", "圆形", "极坐标转换成平面坐标",
                          "反正方形", "反三角形"})
        ComboKind->addItem(QString::fromUtf8(k));
    ComboKind->setCurrentIndex(0);
    grid->addWidget(new QLabel(QStringLiteral("变形"), this), 0, 0);
    grid->addWidget(ComboKind, 0, 1, 1, 2);
    SpinStart = new QSpinBox(this);
    SpinEnd = new QSpinBox(this);
    auto* first = new QPushButton(QStringLiteral("首拍"), this);
    auto* last = new QPushButton(QStringLiteral("末拍"), this);
    grid->addWidget(new QLabel(QStringLiteral("开始节拍"), this), 1, 0);
    grid->addWidget(SpinStart, 1, 1);
    grid->addWidget(first, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("结束节拍"), this), 2, 0);
    grid->addWidget(SpinEnd, 2, 1);
    grid->addWidget(last, 2, 2);
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setRange(0, 100);
    TrackBar1->setValue(0);
    LabAmount = new QLabel(QStringLiteral("0"), this);
    grid->addWidget(TrackBar1, 3, 0, 1, 2);
    grid->addWidget(LabAmount, 3, 2);
    // Until the host sets the beat count, both fields hold 1 to 1.
    SetBeatCount(1);
    DialogKit::AddButtons(this, grid, Button1, Button2);
    connect(TrackBar1, &QSlider::valueChanged, this,
            [this](int v) { LabAmount->setText(QString::number(v)); });
    connect(first, &QPushButton::clicked, this, &TBianXingFrm::FirstClick);
    connect(last, &QPushButton::clicked, this, &TBianXingFrm::LastClick);
    connect(Button1, &QPushButton::clicked, this, &TBianXingFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TBianXingFrm::SetBeatCount(int beats) {
    for (QSpinBox* s : {SpinStart, SpinEnd}) {
        // Zero beats still gives 1 to 1, and each call sets both fields back to 1.
        s->setRange(1, std::max(beats, 1));
        s->setValue(1);
    }
}

void TBianXingFrm::FirstClick() {
    SpinStart->setValue(SpinStart->minimum());
}

void TBianXingFrm::LastClick() {
    SpinEnd->setValue(SpinEnd->maximum());
}

void TBianXingFrm::Button1Click() {
    // Equal beats pass, so a one-beat range is allowed.
    if (SpinEnd->value() < SpinStart->value()) {
        Editor->Ui()->MessageBox(QStringLiteral("开始节拍必须小于结束节拍"), QStringLiteral("错误"),
                                 TMsgIcon::Warning);
        return;
    }
    // The engine refuses a range outside the section. The journals hold the beats as they were
    // before the transform, so they are forgotten.
    if (Editor->GridEngine().TransformFrames(SpinStart->value() - 1, SpinEnd->value() - 1, TrackBar1->value(),
                                        ComboKind->currentIndex()))
        Editor->GridEngine().GridSizeChanged();
    // These run whether or not the transform was accepted.
    Editor->LayerGeometryChanged();
    Editor->RedrawGrid();
    accept();
}
