/*
 * The wiring definition dialog. It collects an order, the ticked base colours with their
 * multipliers, a colour order and an optional doubling into a TLineSetup. It shows, read-only, the
 * first and last line numbers the step would use. Each change of a choice calls ResetFrom, which
 * fetches the next line from the host again and recomputes the last line through UpdateTo. Execute
 * runs FormShow before the dialog opens, so the colour boxes follow the current layer. OK runs the
 * step inside the host's RunCommand and closes the dialog only when the step succeeds.
 */
#include "forge/app/LineUnit.h"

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

#include "forge/app/ForgeDialogHost.h"
#include "studio/grid/LineWiring.h"

namespace forge {

// Built once, on first use: the shared wiring's order captions followed by two right-to-left
// orders, so the radio button ids here run past that shared list.
const QStringList& TLineFrm::OrderCaptions() {
    static const QStringList captions = [] {
        QStringList c;
        for (const QString& s : LineWiring::OrderCaptions())
            c << s;
        c << QStringLiteral("从上到下从右到左") << QStringLiteral("从下到上从右到左");
        return c;
    }();
    return captions;
}

TLineFrm::TLineFrm(IWiringDialogHost* host, QWidget* parent) : QDialog(parent), Host(host) {
    setWindowTitle(QStringLiteral("线路定义"));
    auto* layout = new QVBoxLayout(this);

    auto* orders = new QGroupBox(QStringLiteral("线路定义"));
    auto* orderGrid = new QGridLayout(orders);
    RadioGroup1 = new QButtonGroup(this);
    for (int i = 0; i < OrderCaptions().size(); ++i) {
        auto* b = new QRadioButton(OrderCaptions()[i]);
        // A button's id is its caption index, which Setup reads as Order. The buttons go two to a
        // row, so index 5 sits in row 2, column 1.
        RadioGroup1->addButton(b, i);
        orderGrid->addWidget(b, i / 2, i % 2);
    }
    RadioGroup1->button(0)->setChecked(true);
    layout->addWidget(orders);

    auto* colours = new QGroupBox(QStringLiteral("线路基色"));
    auto* colourGrid = new QGridLayout(colours);
    CheckRed = new QCheckBox(QStringLiteral("红"));
    CheckGreen = new QCheckBox(QStringLiteral("绿"));
    CheckBlue = new QCheckBox(QStringLiteral("蓝"));
    SpinEdit4 = new QSpinBox;
    SpinEdit5 = new QSpinBox;
    SpinEdit6 = new QSpinBox;
    QCheckBox* checks[3] = {CheckRed, CheckGreen, CheckBlue};
    QSpinBox* spins[3] = {SpinEdit4, SpinEdit5, SpinEdit6};
    for (int i = 0; i < 3; ++i) {
        spins[i]->setRange(1, 1000);
        spins[i]->setValue(1);
        colourGrid->addWidget(checks[i], i, 0);
        colourGrid->addWidget(new QLabel(QStringLiteral("乘以")), i, 1);
        colourGrid->addWidget(spins[i], i, 2);
        colourGrid->addWidget(new QLabel(QStringLiteral("倍")), i, 3);
        // The last line depends on every colour choice, so each tick or multiplier change
        // recomputes it.
        connect(checks[i], &QCheckBox::toggled, this, [this] { ResetFrom(); });
        connect(spins[i], &QSpinBox::valueChanged, this, [this] { ResetFrom(); });
    }
    colourGrid->addWidget(new QLabel(QStringLiteral("红绿蓝顺序")), 3, 0, 1, 2);
    ComboBox1 = new QComboBox;
    for (const QString& c : LineWiring::ColorOrderCaptions())
        ComboBox1->addItem(c);
    ComboBox1->setCurrentIndex(0);
    colourGrid->addWidget(ComboBox1, 3, 2, 1, 2);
    CheckDouble = new QCheckBox(QStringLiteral("RGB加倍"));
    DoubleLabel = new QLabel(QStringLiteral("RGB加倍次数     "));
    SpinEdit3 = new QSpinBox;
    SpinEdit3->setRange(1, 1000);
    SpinEdit3->setValue(1);
    colourGrid->addWidget(CheckDouble, 4, 0, 1, 2);
    colourGrid->addWidget(DoubleLabel, 5, 0, 1, 2);
    colourGrid->addWidget(SpinEdit3, 5, 2, 1, 2);
    // The doubling count is shown only while "RGB加倍" is ticked.
    DoubleLabel->setVisible(false);
    SpinEdit3->setVisible(false);
    connect(CheckDouble, &QCheckBox::toggled, this, [this](bool on) {
        DoubleLabel->setVisible(on);
        SpinEdit3->setVisible(on);
        ResetFrom();
    });
    connect(SpinEdit3, &QSpinBox::valueChanged, this, [this] { ResetFrom(); });
    layout->addWidget(colours);

    // "从" and "到" show the range of lines the step will use: the first is the window's next line
    // number, the last follows from the choices above. Neither takes typing.
    auto* range = new QHBoxLayout;
    SpinEdit1 = new QSpinBox;
    SpinEdit1->setRange(0, 100000);
    SpinEdit2 = new QSpinBox;
    // Spans every int, the range UpdateTo clamps its result to.
    SpinEdit2->setRange(INT_MIN, INT_MAX);
    for (QSpinBox* box : {SpinEdit1, SpinEdit2}) {
        box->setReadOnly(true);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    }
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { UpdateTo(); });
    range->addWidget(new QLabel(QStringLiteral("从")));
    range->addWidget(SpinEdit1);
    range->addWidget(new QLabel(QStringLiteral("路")));
    range->addWidget(new QLabel(QStringLiteral("到")));
    range->addWidget(SpinEdit2);
    range->addWidget(new QLabel(QStringLiteral("路")));
    layout->addLayout(range);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"));
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    ok->setDefault(true);
    // The step runs as one command, so an exception from it reaches the emergency save.
    connect(ok, &QPushButton::clicked, this, [this] { Host->RunCommand([this] { Button1Click(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

int TLineFrm::Execute() {
    // FormShow runs before the modal loop, so the colour boxes and the first line match the
    // current layer and wiring.
    FormShow();
    return exec();
}

void TLineFrm::FormShow() {
    const TLayer* layer = Host->CurrentLayer();
    // Without a layer, all three colours are offered. With 2 base colours, red and green are
    // enabled and ticked, and blue is disabled and unticked.
    const int colours = layer ? layer->BaseColors : 3;
    QCheckBox* checks[3] = {CheckRed, CheckGreen, CheckBlue};
    for (int i = 0; i < 3; ++i) {
        // Red always; green from two base colours on, blue with three.
        const bool on = i == 0 || i < colours;
        // Signals are blocked so that ticking a box does not call ResetFrom once per box;
        // ResetFrom runs once after the loop.
        const QSignalBlocker block(checks[i]);
        checks[i]->setEnabled(on);
        checks[i]->setChecked(on);
    }
    ResetFrom();
}

void TLineFrm::ResetFrom() {
    const int32_t next = Host->NextLine();
    // Blocked so that setValue does not also trigger UpdateTo through the signal; UpdateTo is
    // called once below instead.
    const QSignalBlocker block(SpinEdit1);
    // A wiring loaded from a file may already number past the box's usual top.
    SpinEdit1->setRange(std::max(0, next), std::max(100000, next));
    // The range raises a negative next line to 0.
    SpinEdit1->setValue(next);
    UpdateTo();
}

void TLineFrm::UpdateTo() {
    // RangeEnd works in 64 bits, and its result is clamped into int for the box.
    const int64_t to = TWiring::RangeEnd(Host->WiringRect(), Setup(), SpinEdit1->value());
    SpinEdit2->setValue(int(std::clamp<int64_t>(to, INT_MIN, INT_MAX)));
}

TLineSetup TLineFrm::Setup() const {
    TLineSetup s;
    // With no button checked, checkedId returns -1, which is read as order 0.
    s.Order = std::max(RadioGroup1->checkedId(), 0);
    const QCheckBox* checks[3] = {CheckRed, CheckGreen, CheckBlue};
    const QSpinBox* spins[3] = {SpinEdit4, SpinEdit5, SpinEdit6};
    for (int i = 0; i < 3; ++i) {
        // A disabled colour box never counts as ticked, even if it is checked.
        s.Ticked[i] = checks[i]->isEnabled() && checks[i]->isChecked();
        s.Counts[i] = spins[i]->value();
    }
    // The colour order is one-based: the first combo item gives 1.
    s.ColorOrder = ComboBox1->currentIndex() + 1;
    // Doubling is 1 while the box is unticked, so the hidden count has no effect then.
    s.Doubling = CheckDouble->isChecked() ? SpinEdit3->value() : 1;
    return s;
}

void TLineFrm::Button1Click() {
    // On failure the host has already warned and nothing has changed, so the dialog stays open for
    // other choices.
    if (!Host->WiringStep(Setup(), SpinEdit1->value())) return;
    accept();
}

} // namespace forge
