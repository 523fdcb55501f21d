/*
 * Builds the jumping-flames options dialog and turns its choices into calls on `TJumpFlames`. The
 * constructor lays out three radio groups, the cap-colour list and the beat and group-count boxes,
 * then wires Cancel according to `Options.Kept`. Clicking "列数" or "跳动方向" runs `ApplyLimits`, which
 * shows the two count boxes only for the custom choice and caps them by the host's area. "确定" asks
 * the host to run; the host calls `Generate` back, which reads the controls and picks one of six
 * generator methods.
 */
#include "editors/FireUnit.h"

#include <algorithm>
#include <iterator>

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ui/DialogKit.h"
#include "studio/grid/JumpFlames.h"

namespace {

/// A titled group of radio buttons; the button of `checked` starts selected.
QButtonGroup* RadioGroup(QWidget* parent, QVBoxLayout* body, const QString& title, const QStringList& items,
                         int checked) {
    // Each button's id is its index in `items`, so `checkedId()` returns a position in that list;
    // a `checked` outside the list leaves no button selected.
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(parent);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        group->addButton(button, i);
        layout->addWidget(button);
        button->setChecked(i == checked);
    }
    body->addWidget(box);
    return group;
}

// Entries of `CapColours` appear in `ComboBox1` in array order, so a combo index is also an index
// into this table.
struct TCapColour {
    const char* Text;
    TColor Colour;
};
// RGB(r, g, b) as colour values, red in the low byte.
const TCapColour CapColours[] = {
    {"白色", 0xFFFFFF}, {"红色", 0x0000FF}, {"绿色", 0x00FF00}, {"蓝色", 0xFF0000},
    {"黄色", 0x00FFFF}, {"青色", 0xFFFF00}, {"紫色", 0xFF00FF},
};

} // namespace

// Starts on "所有列" (id 1), kind 3, column direction, the first cap colour and 200 beats; the count
// boxes start hidden and keep their 1-1000 and 0-1000 ranges until `ApplyLimits` first runs.
TFireFrm::TFireFrm(std::unique_ptr<IFireHost> host, QWidget* parent, const TFireFrmOptions& options)
    : QDialog(parent), Host(std::move(host)), Options(options) {
    setWindowTitle(QStringLiteral("跳动火焰设置"));
    auto* left = new QVBoxLayout;
    RadioGroup1 = RadioGroup(this, left, QStringLiteral("列数"),
                             {QStringLiteral("奇数列"), QStringLiteral("所有列"), Options.CustomText}, 1);
    RadioGroup2 = RadioGroup(this, left, QStringLiteral("跳动种类"),
                             {QStringLiteral("老跳动"), QStringLiteral("颜色块老跳动"),
                              QStringLiteral("新跳动"), QStringLiteral("颜色块新跳动")},
                             3);
    auto* right = new QVBoxLayout;
    RadioGroup3 = RadioGroup(this, right, QStringLiteral("跳动方向"),
                             {QStringLiteral("行方向"), QStringLiteral("列方向")}, 1);
    auto* form = new QFormLayout;
    ComboBox1 = new QComboBox(this);
    for (const TCapColour& c : CapColours)
        ComboBox1->addItem(QString::fromUtf8(c.Text));
    ComboBox1->setCurrentIndex(0);
    SpinEdit1 = DialogKit::Spin(this, 1, 1000, 200);
    SpinEdit2 = DialogKit::Spin(this, 1, 1000, 1);
    SpinEdit3 = DialogKit::Spin(this, 0, 1000, 0);
    Label2 = new QLabel(QStringLiteral("个亮"), this);
    Label3 = new QLabel(QStringLiteral("个灭"), this);
    form->addRow(QStringLiteral("帽颜色"), ComboBox1);
    form->addRow(QStringLiteral("节拍数"), SpinEdit1);
    form->addRow(Label2, SpinEdit2);
    form->addRow(Label3, SpinEdit3);
    right->addLayout(form);
    right->addStretch();
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right);
    DialogKit::AddButtons(this, body, BtnOK, BtnCancel);
    for (QWidget* w : {static_cast<QWidget*>(SpinEdit2), static_cast<QWidget*>(SpinEdit3),
                       static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3)})
        w->setVisible(false);
    connect(BtnOK, &QPushButton::clicked, this, &TFireFrm::BtnOKClick);
    // A kept window only hides on Cancel, so it survives with its settings for the next showing;
    // otherwise `reject` ends the dialog with Cancel.
    if (Options.Kept)
        connect(BtnCancel, &QPushButton::clicked, this, &QDialog::hide);
    else
        connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The lambdas drop the clicked id; both handlers read `checkedId()` themselves.
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    connect(RadioGroup3, &QButtonGroup::idClicked, this, [this] { RadioGroup3Click(); });
}

TFireFrm::~TFireFrm() = default;

// An index outside the table, such as -1 from an empty combo, falls back to the first entry.
TColor TFireFrm::CapColor() const {
    const int i = ComboBox1->currentIndex();
    return i >= 0 && i < int(std::size(CapColours)) ? CapColours[i].Colour : CapColours[0].Colour;
}

void TFireFrm::ApplyLimits() {
    const bool custom = RadioGroup1->checkedId() == 2;
    for (QWidget* w : {static_cast<QWidget*>(SpinEdit2), static_cast<QWidget*>(SpinEdit3),
                       static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3)})
        w->setVisible(custom);
    // Hidden boxes keep their last ranges, which is harmless because `Generate` reads them only
    // for the custom choice.
    if (!custom) return;
    const TGridRect area = Host->FireArea();
    const bool byRow = RadioGroup3->checkedId() == 0;
    // Row direction counts rows, column direction columns; e.g. an area of 10 rows by 6 columns by
    // row gives 10 lines, so lit 1..9 and unlit 0..9, while an empty area gives 0 lines and ranges
    // 1..1 and 0..0.
    const int lines = area.IsEmpty() ? 0 : byRow ? area.Height() : area.Width();
    // An area of one line leaves no room for a group: the lit count then stays at 1.
    SpinEdit2->setRange(1, std::max(lines - 1, 1));
    SpinEdit3->setRange(0, std::max(lines - 1, 0));
}

void TFireFrm::RadioGroup1Click() {
    ApplyLimits();
}

void TFireFrm::RadioGroup3Click() {
    ApplyLimits();
}

void TFireFrm::Generate(const std::vector<uint32_t>& palette, const TGridRect& area, TFrameArray& frames) {
    const int kind = RadioGroup2->checkedId();
    // Kinds 2 and 3 are the "新跳动" pair and kinds 1 and 3 the colour-block pair; e.g. kind 2 gives
    // new jumping without a cap.
    const bool isNew = kind >= 2, cap = kind == 1 || kind == 3;
    const bool byRow = RadioGroup3->checkedId() == 0;
    const int beats = SpinEdit1->value();
    // A fresh generator per run shares the window's `Random`; copying `ReseedFromClock` lets a
    // cleared flag give repeatable output.
    TJumpFlames flames(Random, palette, CapColor());
    flames.ReseedFromClock = ReseedFromClock;
    if (RadioGroup1->checkedId() == 2) {
        // Note that every custom call below takes the unlit count before the lit count.
        const int lit = SpinEdit2->value(), unlit = SpinEdit3->value();
        // The host's option chooses between groups whose lines jump each on their own and groups
        // that jump together.
        if (Options.IndependentGroups) {
            if (byRow)
                flames.IndependentGroupsByRow(area, beats, unlit, lit, isNew, cap, frames);
            else
                flames.IndependentGroupsByColumn(area, beats, unlit, lit, isNew, cap, frames);
        } else {
            if (byRow)
                flames.CustomFlamesByRow(area, beats, unlit, lit, isNew, cap, frames);
            else
                flames.CustomFlamesByColumn(area, beats, unlit, lit, isNew, cap, frames);
        }
    } else {
        // Id 1 is "所有列"; id 0, "奇数列", passes false.
        const bool all = RadioGroup1->checkedId() == 1;
        if (byRow)
            flames.FlamesByRow(area, beats, isNew, cap, all, frames);
        else
            flames.FlamesByColumn(area, beats, isNew, cap, all, frames);
    }
}

void TFireFrm::BtnOKClick() {
    // A false result leaves the window open and unchanged.
    if (!Host->FireRun(*this)) return;
    if (Options.Kept)
        hide();
    else
        accept();
}
