/*
 * Builds the two-tab split dialog and runs its two actions. The "线段分割" page collects a colour,
 * size, spacing or count and a strip kind, and Button1Click hands them to a TDengDaiHelper working
 * on the designer's drawing. The "多线段组" page reads the grid editor's layer and Ctrl selection
 * through the host, checks the selected shapes against them with ShapeMapping::Check, then maps
 * each shape onto its own cell range with ShapeMapping::MapShape. Both actions repaint the canvas
 * through the host before accepting, while each page's second button only rejects.
 */
#include "studio/app/DengDaiUnit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/HostUi.h"
#include "platform/ui/DialogKit.h"
#include "studio/app/BlockCopyUnit.h"
#include "studio/app/CommandIds.h"
#include "studio/app/DesignDialogHost.h"
#include "studio/vector/Design.h"
#include "studio/vector/ShapeMapping.h"

namespace {

// Builds a captioned group box of radio buttons and writes each new button through the matching
// pointer in buttons, so the caller's fields are set by this call. The QButtonGroup is owned by
// the box, and vertical stacks the buttons in a column instead of a row.
QGroupBox* Radios(QWidget* parent, const QString& caption, std::initializer_list<QRadioButton**> buttons,
                  std::initializer_list<const char*> texts, bool vertical = false) {
    auto* box = new QGroupBox(caption, parent);
    // The cast gives both branches of the conditional the common QBoxLayout type.
    QBoxLayout* layout = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(box)) : new QHBoxLayout(box);
    auto* group = new QButtonGroup(box);
    // The text iterator advances once per button, so texts must hold at least as many entries as
    // buttons.
    auto text = texts.begin();
    for (QRadioButton** b : buttons) {
        *b = new QRadioButton(QString::fromUtf8(*text++), box);
        group->addButton(*b);
        layout->addWidget(*b);
    }
    return box;
}

} // namespace

TDengDaiFrm::TDengDaiFrm(IDesignDialogHost* host, QWidget* parent) : QDialog(parent), Host(host) {
    setWindowTitle(Caption(TMainCommand::Split));
    PageControl = new QTabWidget(this);
    auto* all = new QVBoxLayout(this);
    all->addWidget(PageControl);

    {
        auto* body = new QVBoxLayout;
        auto* form = new QFormLayout;
        ColorLabel = new TDialogColorLabel(this);
        ColorLabel->SetColor(0x00FFFF);
        SizeEdit = DialogKit::Spin(this, 1, 30, 2);
        form->addRow(QStringLiteral("颜色"), ColorLabel);
        form->addRow(QStringLiteral("大小"), SizeEdit);
        body->addLayout(form);
        auto* split = new QGroupBox(QStringLiteral("分割类型"), this);
        auto* grid = new QFormLayout(split);
        auto* group = new QButtonGroup(split);
        BySpacing = new QRadioButton(QStringLiteral("分割间距"), split);
        ByCount = new QRadioButton(QStringLiteral("分割数量"), split);
        group->addButton(BySpacing);
        group->addButton(ByCount);
        // Spacing is the starting split type, so Button1Click passes SpacingEdit's value unless
        // "分割数量" is chosen.
        BySpacing->setChecked(true);
        SpacingEdit = DialogKit::Spin(split, 1, 2000, 15);
        CountEdit = DialogKit::Spin(split, 1, 65536, 15);
        grid->addRow(BySpacing, SpacingEdit);
        grid->addRow(ByCount, CountEdit);
        body->addWidget(split);
        // Radios fills KindCircle, KindSquare and KindSegment in that order; they are null until
        // this call returns, so the setChecked below must follow it.
        body->addWidget(Radios(this, QStringLiteral("灯带类形"), {&KindCircle, &KindSquare, &KindSegment},
                               {"圆形", "方形", "线段"}));
        KindSegment->setChecked(true);
        DialogKit::AddTabPage(PageControl, QStringLiteral("线段分割"), body, Button1, Button2);
    }
    {
        auto* body = new QVBoxLayout;
        body->addWidget(Radios(this, QStringLiteral("图元类型"),
                               {&ShapeSegment, &ShapeRectangle, &ShapeCircle}, {"线段", "矩形", "圆"}));
        ShapeSegment->setChecked(true);
        // Passing true stacks the three long mapping choices in a column.
        body->addWidget(Radios(this, QStringLiteral("网格分割类型"), {&MapRows, &MapCols, &MapSingle},
                               {"行数为图元数", "列数为图元数", "所有图元对应同一个网格"}, true));
        MapRows->setChecked(true);
        auto* form = new QFormLayout;
        RepeatEdit = DialogKit::Spin(this, 1, 256, 1);
        form->addRow(QStringLiteral("重复次数"), RepeatEdit);
        body->addLayout(form);
        ForwardCheck = new QCheckBox(QStringLiteral("正向程序"), this);
        ForwardCheck->setChecked(true);
        body->addWidget(ForwardCheck);
        DialogKit::AddTabPage(PageControl, QStringLiteral("多线段组"), body, Button3, Button4);
    }

    // The connections come after both pages are built, so all four buttons exist when they are
    // wired.
    connect(Button1, &QPushButton::clicked, this, &TDengDaiFrm::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TDengDaiFrm::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
}

void TDengDaiFrm::Button1Click() {
    const bool bySpacing = BySpacing->isChecked();
    // Strip kind codes: circle 0, square 1, segment 2, the last also taken when neither of the
    // others is checked.
    const int kind = KindCircle->isChecked() ? 0 : KindSquare->isChecked() ? 1 : 2;
    {
        // The helper lives in its own block, so it is destroyed before the canvas repaints. With
        // "分割数量" checked and CountEdit at 15, SplitSelected receives 15 with bySpacing false, so
        // the value is read as a count.
        TDengDaiHelper helper(Host->Design());
        helper.SplitSelected(bySpacing ? SpacingEdit->value() : CountEdit->value(), SizeEdit->value(),
                             bySpacing, kind, ColorLabel->Color());
    }
    Host->RedrawCanvas();
    accept();
}

void TDengDaiFrm::Button3Click() {
    HostUi* ui = Host->DialogUi();
    const TGridTarget target = Host->GridTarget();
    // Without a grid layer there is nothing to map onto, so the dialog stays open after the
    // warning.
    if (!target.HasLayer) {
        ui->Warning(QStringLiteral("请先新建网格程序或打开网格文件"));
        return;
    }
    // The layer is recorded before the checks, so DataLayer() reports it even when a check then
    // stops the run.
    FDataLayer = target.LayerIndex;
    // Rows is the fallback when neither the columns nor the single-grid choice is checked.
    const ShapeMapping::TMapMode mode = MapCols->isChecked()     ? ShapeMapping::mmCols
                                        : MapSingle->isChecked() ? ShapeMapping::mmSingle
                                                                 : ShapeMapping::mmRows;
    const int repeat = RepeatEdit->value();
    std::vector<TGraphicBase*> shapes = ShapePointers(Host->Design()->GetSelectionList());
    const int n = int(shapes.size());
    // Check fills expected with the figure it compared against. For example, with the message's
    // selected rows × repeat, 4 rows and a repeat of 2 give 8; with 5 shapes selected, the warning
    // shows 8 and 5.
    int expected = 0;
    switch (ShapeMapping::Check(mode, target.Selection, target.Rows, target.Cols, n, repeat, expected)) {
    case ShapeMapping::TMapCheck::OutsideGrid:
        ui->Warning(QStringLiteral("所选择网格不在范围内,请选择网格"));
        // Unlike the other failures, a selection outside the grid closes the dialog.
        accept();
        return;
    case ShapeMapping::TMapCheck::RowMismatch:
        ui->Warning(
            QStringLiteral("所选择网格的行数*重复次数是%1\n所选择的图元数是%2 ").arg(expected).arg(n));
        return;
    case ShapeMapping::TMapCheck::ColMismatch:
        ui->Warning(
            QStringLiteral("所选择网格的列数*重复次数是%1\n所选择的图元数是%2 ").arg(expected).arg(n));
        return;
    case ShapeMapping::TMapCheck::NotSingle:
        ui->Warning(QStringLiteral("所选择的图元数大于1"));
        return;
    case ShapeMapping::TMapCheck::Ok:
        break;
    }
    // "图元类型": segments 2, rectangles 1, circles 0.
    const int elementKind = ShapeCircle->isChecked() ? 0 : ShapeRectangle->isChecked() ? 1 : 2;
    // Shape i takes the i-th cell range of the selection, in selection order, with the repeat
    // count applied by CellRange.
    for (int i = 0; i < n; ++i)
        ShapeMapping::MapShape(ShapeMapping::CellRange(mode, target.Selection, i, repeat), *shapes[size_t(i)],
                               FDataLayer, elementKind, ForwardCheck->isChecked());
    Host->RedrawCanvas();
    accept();
}
