/*
 * A modeless dialog that appends jumping-flame beats to the current layer. The constructor builds
 * three radio groups (which lines, flame kind, direction), a cap colour list and the beat and
 * group counts, hiding the group counts until "自定义列" is chosen. ApplyLimits then bounds those
 * counts by the lines of the working area. BtnOKClick runs one command on the main window: it
 * takes the area from Area, lets a TJumpFlames generator fill a frame array by the chosen method,
 * appends the frames and pushes a single undo step covering every beat added.
 */
#include "forge/app/FireUnit.h"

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

#include "forge/BeatEditUnit.h"
#include "forge/PatternUnit.h"
#include "forge/app/MainUnit.h"
#include "platform/HostUi.h"
#include "studio/grid/JumpFlames.h"

namespace forge {

namespace {

// Builds a titled box of radio buttons whose ids are their indices and checks the one at `checked`
// (none when it is out of range). It adds the box to `into` and returns the group, which is
// parented to `owner` so it lives as long as the dialog.
QButtonGroup* RadioGroup(QWidget* owner, const QString& title, const QStringList& items, int checked,
                         QVBoxLayout* into) {
    auto* box = new QGroupBox(title);
    auto* column = new QVBoxLayout(box);
    auto* group = new QButtonGroup(owner);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i]);
        group->addButton(button, i);
        column->addWidget(button);
        if (i == checked) button->setChecked(true);
    }
    into->addWidget(box);
    return group;
}

struct TCap {
    const char* Name;
    TColor Colour;
};
// Cap colours in the order of ComboBox1's items; CapColor indexes this table by the combo's
// current index.
const TCap Caps[] = {{"白色", RGB(255, 255, 255)}, {"红色", RGB(255, 0, 0)},   {"绿色", RGB(0, 255, 0)},
                     {"蓝色", RGB(0, 0, 255)},     {"黄色", RGB(255, 255, 0)}, {"青色", RGB(0, 255, 255)},
                     {"紫色", RGB(255, 0, 255)}};

} // namespace

TFireFrm::TFireFrm(TMainFrm* host) : QDialog(host), Host(host) {
    setWindowTitle(QStringLiteral("跳动火焰设置"));
    setModal(false);
    auto* left = new QVBoxLayout;
    // The defaults are "所有列", "颜色块新跳动" and "列方向". Because "自定义列" is not the checked item, the
    // count fields are hidden at the end of the constructor.
    RadioGroup1 =
        RadioGroup(this, QStringLiteral("列数"),
                   {QStringLiteral("奇数列"), QStringLiteral("所有列"), QStringLiteral("自定义列")}, 1, left);
    RadioGroup2 = RadioGroup(this, QStringLiteral("跳动种类"),
                             {QStringLiteral("老跳动"), QStringLiteral("颜色块老跳动"),
                              QStringLiteral("新跳动"), QStringLiteral("颜色块新跳动")},
                             3, left);
    auto* right = new QVBoxLayout;
    RadioGroup3 = RadioGroup(this, QStringLiteral("跳动方向"),
                             {QStringLiteral("行方向"), QStringLiteral("列方向")}, 1, right);

    auto* form = new QFormLayout;
    ComboBox1 = new QComboBox;
    for (const TCap& cap : Caps)
        ComboBox1->addItem(QString::fromUtf8(cap.Name));
    ComboBox1->setCurrentIndex(0);
    form->addRow(QStringLiteral("帽颜色"), ComboBox1);
    SpinEdit1 = new QSpinBox;
    SpinEdit1->setRange(1, 1000);
    SpinEdit1->setValue(200);
    form->addRow(QStringLiteral("节拍数"), SpinEdit1);
    SpinEdit2 = new QSpinBox;
    SpinEdit2->setRange(1, 1000);
    SpinEdit2->setValue(1);
    Label2 = new QLabel(QStringLiteral("个亮"));
    form->addRow(Label2, SpinEdit2);
    SpinEdit3 = new QSpinBox;
    // The unlit count may be 0, while the lit count starts at 1.
    SpinEdit3->setRange(0, 1000);
    SpinEdit3->setValue(0);
    Label3 = new QLabel(QStringLiteral("个灭"));
    form->addRow(Label3, SpinEdit3);
    right->addLayout(form);
    right->addStretch();

    BtnOK = new QPushButton(QStringLiteral("确定"));
    BtnCancel = new QPushButton(QStringLiteral("取消"));
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    // Cancel only hides the dialog, so every choice is still there the next time it is shown.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::hide);
    // Only the line and direction groups are connected, because only they change the count limits;
    // the flame kind, colour and counts are read when "确定" is pressed.
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    connect(RadioGroup3, &QButtonGroup::idClicked, this, [this] { RadioGroup3Click(); });

    auto* options = new QHBoxLayout;
    options->addLayout(left);
    options->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(buttons);

    // Hidden to match the initial "所有列" choice; ApplyLimits shows them again when "自定义列" is
    // clicked.
    Label2->setVisible(false);
    SpinEdit2->setVisible(false);
    Label3->setVisible(false);
    SpinEdit3->setVisible(false);
}

TColor TFireFrm::CapColor() const {
    const int i = ComboBox1->currentIndex();
    // An index outside the table, such as -1 for no selection, falls back to the first colour.
    return i >= 0 && i < int(std::size(Caps)) ? Caps[i].Colour : Caps[0].Colour;
}

QRect TFireFrm::Area() const {
    const TLayer& layer = *Host->CurrentLayer();
    const QRect grid = BeatEdit::WholeGrid(layer);
    // Clipped to the grid so generation only addresses cells of the layer; the result can be
    // empty, which BtnOKClick treats as nothing to do.
    return BeatEdit::WorkRect(layer, Host->States.BlockFlag, Host->BlockRect).intersected(grid);
}

void TFireFrm::ApplyLimits() {
    const bool custom = RadioGroup1->checkedId() == 2;
    Label2->setVisible(custom);
    SpinEdit2->setVisible(custom);
    Label3->setVisible(custom);
    SpinEdit3->setVisible(custom);
    // The fields are shown or hidden even without a program; only their ranges need the current
    // layer.
    if (!custom || !Host->CurrentLayer()) return;
    const QRect area = Area();
    // By row the lines run across the area's height, by column across its width. A 10-line area
    // limits the lit count to 1..9 and the unlit count to 0..9, and a 1-line area gives 1..1 and
    // 0..0.
    const int lines = RadioGroup3->checkedId() == 0 ? area.height() : area.width();
    SpinEdit2->setRange(1, std::max(lines - 1, 1));
    SpinEdit3->setRange(0, std::max(lines - 1, 0));
}

void TFireFrm::RadioGroup1Click() {
    ApplyLimits();
}

void TFireFrm::RadioGroup3Click() {
    ApplyLimits();
}

void TFireFrm::BtnOKClick() {
    // All work runs inside the host's command wrapper, and the dialog hides afterwards whether or
    // not anything was appended.
    Host->RunCommand([this] {
        if (!Host->HasProgram()) return;
        if (Host->Palette.empty()) {
            Host->PatternUi()->MessageBox(QStringLiteral("调色板中颜色为空"), QStringLiteral("警告"),
                                          TMsgIcon::None);
            return;
        }
        TLayer& layer = *Host->CurrentLayer();
        const QRect r = Area();
        if (r.isEmpty()) return;
        // The append start is taken before generating so that the undo step below spans exactly
        // the beats AddFrames adds.
        const int start = Patterns::AppendStart(layer);
        const TGridRect area{r.left(), r.top(), r.right(), r.bottom()};
        const int kind = RadioGroup2->checkedId();
        // Kinds 2 and 3 are the new jump, and kinds 1 and 3 add the colour-block cap; for example,
        // kind 3 makes both isNew and cap true.
        const bool isNew = kind >= 2, cap = kind == 1 || kind == 3;
        const bool byRow = RadioGroup3->checkedId() == 0;
        const int beats = SpinEdit1->value();
        TJumpFlames flames(Random, Host->Palette, CapColor());
        // Passes the test hook on, so a seeded Random gives repeatable frames.
        flames.ReseedFromClock = ReseedFromClock;
        TFrameArray frames;
        if (RadioGroup1->checkedId() == 2) {
            // The generator takes the unlit count before the lit count.
            const int lit = SpinEdit2->value(), unlit = SpinEdit3->value();
            if (byRow)
                flames.IndependentGroupsByRow(area, beats, unlit, lit, isNew, cap, frames);
            else
                flames.IndependentGroupsByColumn(area, beats, unlit, lit, isNew, cap, frames);
        } else {
            const bool all = RadioGroup1->checkedId() == 1;
            if (byRow)
                flames.FlamesByRow(area, beats, isNew, cap, all, frames);
            else
                flames.FlamesByColumn(area, beats, isNew, cap, all, frames);
        }
        Patterns::AddFrames(layer, frames, r);
        // The number of beats actually added, measured from the append start; when it is 0, no
        // undo step is pushed.
        const int count = layer.FrameCount() - start;
        if (count > 0) Host->Journals.Undo->Push(start, count, TUndo::ukAppended);
        // The beat range, the modified flag and the shown beat are refreshed even when nothing was
        // appended.
        Host->UpdateBeatRange();
        Host->SetModified();
        Host->ShowBeat(Host->Position());
    });
    hide();
}

} // namespace forge
