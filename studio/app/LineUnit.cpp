/*
 * Runs the wiring dialog for one grid layer and turns its choices into a `LineWiring::TLineSetup`.
 * The constructor lays out the cell-order radio group, three colour ticks each with a 1–1000
 * multiplier, the colour-order combo and two read-only boxes for the resulting line range.
 * `Execute` binds the layer only for the length of the modal loop, and `FormShow` enables the
 * ticks by the layer's colour count. Every tick or multiplier change reruns `UpdateRange`, which
 * asks `LineWiring::RangeEnd` where the range that starts at the layer's next line ends. OK passes
 * the same setup to `LineWiring::DefineArea` and closes only when that result is not negative.
 */
#include "studio/app/LineUnit.h"

#include <algorithm>
#include <climits>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/HostUi.h"
#include "studio/grid/FrameDataLayer.h"

TLineFrm::TLineFrm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("线路定义"));
    auto* main = new QVBoxLayout(this);

    auto* orders = new QGroupBox(QStringLiteral("线路定义"), this);
    auto* orderGrid = new QGridLayout(orders);
    // Button ids are the caption indices, so `checkedId()` is the setup's `Order` directly; the
    // captions fill two columns, so index 5 lands at row 2, column 1.
    RadioGroup1 = new QButtonGroup(this);
    const auto& captions = LineWiring::OrderCaptions();
    for (int i = 0; i < int(captions.size()); ++i) {
        auto* b = new QRadioButton(captions[size_t(i)], orders);
        RadioGroup1->addButton(b, i);
        orderGrid->addWidget(b, i / 2, i % 2);
    }
    // A choice is present from the start, so `Setup` normally reads a real id rather than -1.
    RadioGroup1->button(0)->setChecked(true);
    main->addWidget(orders);

    auto* colours = new QGroupBox(QStringLiteral("线路基色"), this);
    auto* colourGrid = new QGridLayout(colours);
    CheckRed = new QCheckBox(QStringLiteral("红"), colours);
    CheckGreen = new QCheckBox(QStringLiteral("绿"), colours);
    CheckBlue = new QCheckBox(QStringLiteral("蓝"), colours);
    SpinEdit4 = new QSpinBox(colours);
    SpinEdit5 = new QSpinBox(colours);
    SpinEdit6 = new QSpinBox(colours);
    QCheckBox* checks[3] = {CheckRed, CheckGreen, CheckBlue};
    QSpinBox* spins[3] = {SpinEdit4, SpinEdit5, SpinEdit6};
    for (int i = 0; i < 3; ++i) {
        // The value is set before the signals are connected, so building the dialog triggers no
        // range update.
        spins[i]->setRange(1, 1000);
        spins[i]->setValue(1);
        colourGrid->addWidget(checks[i], i, 0);
        colourGrid->addWidget(new QLabel(QStringLiteral("乘以"), colours), i, 1);
        colourGrid->addWidget(spins[i], i, 2);
        colourGrid->addWidget(new QLabel(QStringLiteral("倍"), colours), i, 3);
        // Both signals rerun the range; `UpdateRange` returns at once while no layer is bound, so
        // changes made outside `Execute` are harmless.
        connect(checks[i], &QCheckBox::toggled, this, &TLineFrm::UpdateRange);
        connect(spins[i], &QSpinBox::valueChanged, this, &TLineFrm::UpdateRange);
    }
    main->addWidget(colours);

    auto* order = new QGroupBox(QStringLiteral("红绿蓝顺序"), this);
    auto* orderRow = new QHBoxLayout(order);
    ComboBox1 = new QComboBox(order);
    for (const QString& c : LineWiring::ColorOrderCaptions())
        ComboBox1->addItem(c);
    ComboBox1->setCurrentIndex(0);
    orderRow->addWidget(ComboBox1);
    main->addWidget(order);

    auto* range = new QHBoxLayout;
    SpinEdit1 = new QSpinBox(this);
    SpinEdit2 = new QSpinBox(this);
    for (QSpinBox* s : {SpinEdit1, SpinEdit2}) {
        // The full int range lets any clamped end be shown; these two boxes only display results.
        s->setRange(INT_MIN, INT_MAX);
        s->setReadOnly(true);
        s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    }
    range->addWidget(new QLabel(QStringLiteral("从"), this));
    range->addWidget(SpinEdit1);
    range->addWidget(new QLabel(QStringLiteral("路"), this));
    range->addWidget(new QLabel(QStringLiteral("到"), this));
    range->addWidget(SpinEdit2);
    range->addWidget(new QLabel(QStringLiteral("路"), this));
    main->addLayout(range);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(ok, &QPushButton::clicked, this, &TLineFrm::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    main->addLayout(buttons);
}

int TLineFrm::Execute(TFrameDataLayer* layer) {
    Layer = layer;
    // These resets run after `Layer` is set, so each one already recomputes the range against the
    // new layer.
    for (QSpinBox* s : {SpinEdit4, SpinEdit5, SpinEdit6})
        s->setValue(1);
    FormShow();
    const int r = exec();
    // Cleared so that later signals from the controls do not reach a layer that may no longer
    // exist.
    Layer = nullptr;
    return r;
}

void TLineFrm::FormShow() {
    // With no layer bound, all three colours are enabled and ticked.
    const int colours = Layer ? Layer->ColorCount : 3;
    QCheckBox* checks[3] = {CheckRed, CheckGreen, CheckBlue};
    for (int i = 0; i < 3; ++i) {
        const bool on = i < colours;
        // Signals are blocked so that the three ticks do not each recompute the range from a
        // half-updated state; a single `UpdateRange` follows the loop.
        checks[i]->blockSignals(true);
        checks[i]->setEnabled(on);
        checks[i]->setChecked(on);
        checks[i]->blockSignals(false);
    }
    UpdateRange();
}

LineWiring::TLineSetup TLineFrm::Setup() const {
    LineWiring::TLineSetup s;
    // Guards the -1 that `checkedId()` returns when no button is checked.
    s.Order = std::max(RadioGroup1->checkedId(), 0);
    const QCheckBox* checks[3] = {CheckRed, CheckGreen, CheckBlue};
    const QSpinBox* spins[3] = {SpinEdit4, SpinEdit5, SpinEdit6};
    for (int i = 0; i < 3; ++i) {
        // A ticked but disabled colour counts as unticked.
        s.Ticked[i] = checks[i]->isEnabled() && checks[i]->isChecked();
        s.Counts[i] = spins[i]->value();
    }
    // The combo's first entry becomes `ColorOrder` 1.
    s.ColorOrder = ComboBox1->currentIndex() + 1;
    return s;
}

void TLineFrm::UpdateRange() {
    if (!Layer) return;
    const int from = Layer->NextLine;
    // The end is computed in 64 bits, so it can exceed int; the clamp only limits what is shown,
    // e.g. an end of 3000000000 displays as 2147483647.
    const int64_t to = LineWiring::RangeEnd(Layer->WiringRect, Setup(), from);
    SpinEdit1->setValue(from);
    SpinEdit2->setValue(int(std::clamp<int64_t>(to, INT_MIN, INT_MAX)));
}

void TLineFrm::Button1Click() {
    // Without a layer OK simply accepts; a negative result keeps the dialog open, and without `Ui`
    // the refusal is silent.
    if (Layer && LineWiring::DefineArea(*Layer, Setup()) < 0) {
        if (Ui) Ui->Warning(QStringLiteral("线路数超出范围"));
        return;
    }
    accept();
}
