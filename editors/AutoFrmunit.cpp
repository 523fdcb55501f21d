/*
 * Builds a tool dialog with seven tabbed pages, each of which generates beats of a grid program
 * through the IAutoHost held in Host. The four area pages share TAreaFields and RunAreaPage, which
 * checks the colours and the area, lets TAutoProgram build frames and hands them to the host over
 * one rectangle. The V-type page passes repeated palette colours to the host, while random blocks
 * and graphic fill write cells into beats that they append themselves. Each run button goes
 * through Host->AutoCommand, and runs that pass their checks are bracketed by BeginAutoRun and
 * EndAutoRun. PaletteCursor carries the palette position from one TakePaletteColour call to the
 * next, across runs.
 */
#include "editors/AutoFrmunit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/Errors.h"
#include "platform/Polygons.h"
#include "platform/ui/DialogKit.h"
#include "platform/HostUi.h"
#include "studio/grid/Functs.h"
#include "studio/vector/G32_Interface.h"

// The destructor clears this pointer when it names the dialog being destroyed.
TAutoFrm* AutoFrm = nullptr;

namespace {

constexpr double Pi = std::numbers::pi;

// Parallel to kColourValues: ComboColor pairs a name with the value at the same index, so both
// arrays must keep the same length and order.
const char* const kColourNames[] = {"红", "黄", "绿", "青", "蓝", "紫", "白", "黑"};
const uint32_t kColourValues[] = {0x0000FE, 0x00FEFE, 0x00FE00, 0xFEFE00, 0xFE0000, 0xFE00FE, 0xFEFEFE, 0};

// The order must match the ops tables in BtnLaMuClick and BtnBaiYeClick, because the text's
// position in this list picks the operation.
const char* const kDirections[] = {"从左到右", "从右到左", "从上到下", "从下到上"};
// Entries 0 to 7 index the ops table in BtnDuijuMuClick, and entries 8 to 11 are passed to
// StackDiagonal as 0 to 3, so inserting an entry shifts every later mode.
const char* const kStackModes[] = {"从左到右",         "从右到左",         "从上到下",
                                   "从下到上",         "水平从两边到中间", "水平从中间到两边",
                                   "竖直从两边到中间", "竖直从中间到两边", "左上到右下堆积木",
                                   "右下到左上堆积木", "右上到左下堆积木", "左下到右上堆积木"};
// The position is passed to AutoRunVType as the direction. The box built from this list is not
// editable, so its current index is always one of these.
const char* const kVDirections[] = {"水平从左到右", "水平从右到左", "竖直从上到下", "竖直从下到上"};
// The position, found by text, is passed to AutoRunVType as the kind.
const char* const kVKinds[] = {"上四边形",    "下四边形",   "V型移动", "V型翻转",
                               "V型双倍翻转", "外放光移动", "内收移动"};
// The position is DrawFigure's kind: 0 to 4 select its five cases in this order.
const char* const kFigures[] = {"矩形", "椭圆", "圆角矩形", "五边形", "五角星"};

const QString kWarning = QStringLiteral("警告");

// Builds a fresh list on each call. TextIndex compares a box's text against such a list, so the
// list must hold the same texts the box was filled with.
template <size_t N> QStringList Items(const char* const (&texts)[N]) {
    QStringList list;
    for (const char* t : texts)
        list << QString::fromUtf8(t);
    return list;
}

/// A box of fixed items whose text may also be typed in; runs go by the text.
QComboBox* TextBox(QWidget* parent, const QStringList& items, int selected, bool editable = true) {
    auto* box = new QComboBox(parent);
    box->addItems(items);
    box->setEditable(editable);
    // Set after the items are added, so an editable box starts with that item's text.
    box->setCurrentIndex(selected);
    return box;
}

/// Position of the box's text among its items, or -1 for a text typed by hand that is none.
int TextIndex(const QComboBox* box, const QStringList& items) {
    // An exact, case-sensitive match, so typed text that spells an item selects that item's
    // operation.
    return int(items.indexOf(box->currentText()));
}

TFixedPoint CentrePoint(double x, double y) {
    return FixedPoint(x, y);
}

} // namespace

// ---------------------------------------------------------------- construction

QWidget* TAutoFrm::AreaPage(TAreaFields& f, QPushButton*& ok, QWidget* options) {
    // Fills f with the start row, start column, row count and column count spins and the fore and
    // back colour boxes. It places the caller's options box beside them, returns the page's OK
    // button through ok and records its cancel button.
    auto* page = new QWidget;
    auto* form = new QFormLayout;
    f.StartRow = DialogKit::Spin(page, 1, 500, 1);
    f.StartCol = DialogKit::Spin(page, 1, 500, 1);
    f.Rows = DialogKit::Spin(page, 1, 500, 1);
    f.Cols = DialogKit::Spin(page, 1, 500, 1);
    f.Fore = TextBox(page, Items(kColourNames), 0);
    f.Back = TextBox(page, Items(kColourNames), 7);
    form->addRow(QStringLiteral("起始行数"), f.StartRow);
    form->addRow(QStringLiteral("起始列数"), f.StartCol);
    form->addRow(QStringLiteral("行数"), f.Rows);
    form->addRow(QStringLiteral("列数"), f.Cols);
    form->addRow(QStringLiteral("前景色"), f.Fore);
    form->addRow(QStringLiteral("背景色"), f.Back);
    // A new start leaves the rest of the grid as the area.
    QSpinBox* rows = f.Rows;
    QSpinBox* cols = f.Cols;
    // A new start row resizes the area to reach the layer's last row. For example, with 20 layer
    // rows and a start of 5, Rows becomes 16. Without a layer size, Rows is left as it was.
    connect(f.StartRow, &QSpinBox::valueChanged, this, [this, rows](int start) {
        int layerRows = 0, layerCols = 0;
        if (Host->AutoLayerSize(layerRows, layerCols)) rows->setValue(layerRows - start + 1);
    });
    connect(f.StartCol, &QSpinBox::valueChanged, this, [this, cols](int start) {
        int layerRows = 0, layerCols = 0;
        if (Host->AutoLayerSize(layerRows, layerCols)) cols->setValue(layerCols - start + 1);
    });
    auto* body = new QHBoxLayout;
    auto* area = new QGroupBox(page);
    area->setLayout(form);
    body->addWidget(area);
    // The options box was made without a parent, so the page takes ownership of it here.
    options->setParent(page);
    body->addWidget(options);
    QPushButton* cancel = nullptr;
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(body);
    auto* buttons = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("确定"), page);
    cancel = new QPushButton(QStringLiteral("取消"), page);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Collected so that BuildPages can connect every cancel button to Dismiss once all the pages
    // exist.
    CancelButtons.push_back(cancel);
    return page;
}

namespace {

/// A page of options: its form and the page widget.
struct TOptions {
    // Created without a parent until the page it is added to adopts it.
    QGroupBox* Box;
    QFormLayout* Form;
    // The form is installed as the box's layout, so rows added to Form appear inside Box.
    explicit TOptions(const QString& title = {}) : Box(new QGroupBox(title)), Form(new QFormLayout(Box)) {}
};

// Gives a page the same OK and cancel row as AreaPage but no area fields, for pages that work on
// the whole layer or the host's rectangle.
QWidget* PlainPage(QLayout* body, QPushButton*& ok, std::vector<QPushButton*>& cancels) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(body);
    auto* buttons = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("确定"), page);
    auto* cancel = new QPushButton(QStringLiteral("取消"), page);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    cancels.push_back(cancel);
    return page;
}

} // namespace

TAutoFrm::TAutoFrm(std::unique_ptr<IAutoHost> host, QWidget* parent, const TAutoFrmOptions& options)
    : QDialog(parent, Qt::Tool), OwnHost(std::move(host)), Host(OwnHost.get()), Options(options) {
    BuildPages();
}

void TAutoFrm::BuildPages() {
    setWindowTitle(QStringLiteral("自动花样"));
    // A dialog that is not kept is deleted when it closes, which is why Dismiss closes it rather
    // than hiding it.
    if (!Options.Kept) setAttribute(Qt::WA_DeleteOnClose);
    PageControl = new QTabWidget(this);
    // Every tab stays in sight: no scroll arrows or shortened captions, so the tab bar's full
    // width (in whatever font the dialog has) becomes the dialog's least width.
    PageControl->setUsesScrollButtons(false);
    PageControl->setElideMode(Qt::ElideNone);

    // Each options box is filled first and then handed to AreaPage or PlainPage, which reparents
    // it into the page.
    TOptions laMu;
    LaMuStep = DialogKit::Spin(laMu.Box, 1, 10, 1);
    LaMuMode = TextBox(laMu.Box, Items(kDirections), 0);
    laMu.Form->addRow(QStringLiteral("每次几个"), LaMuStep);
    laMu.Form->addRow(QStringLiteral("拉幕的方式"), LaMuMode);
    // The addTab order gives the tab indices that Options.FirstPage selects from.
    PageControl->addTab(AreaPage(LaMu, BtnLaMu, laMu.Box), QStringLiteral("拉幕"));

    TOptions baiYe;
    BaiYeStep = DialogKit::Spin(baiYe.Box, 1, 10, 1);
    BaiYeBlocks = DialogKit::Spin(baiYe.Box, 1, 10, 1);
    BaiYeRepeat = DialogKit::Spin(baiYe.Box, 1, 500, 1);
    BaiYeMode = TextBox(baiYe.Box, Items(kDirections), 0);
    baiYe.Form->addRow(QStringLiteral("每次几个"), BaiYeStep);
    baiYe.Form->addRow(QStringLiteral("块数"), BaiYeBlocks);
    baiYe.Form->addRow(QStringLiteral("花样重复次数"), BaiYeRepeat);
    baiYe.Form->addRow(QStringLiteral("百叶窗方式"), BaiYeMode);
    PageControl->addTab(AreaPage(BaiYe, BtnBaiYe, baiYe.Box), QStringLiteral("百叶窗"));

    TOptions duiJiMu;
    DuiJiMuStep = DialogKit::Spin(duiJiMu.Box, 1, 10, 1);
    DuiJiMuMode = TextBox(duiJiMu.Box, Items(kStackModes), 0);
    duiJiMu.Form->addRow(QStringLiteral("每次几个"), DuiJiMuStep);
    duiJiMu.Form->addRow(QStringLiteral("堆积木方式"), DuiJiMuMode);
    PageControl->addTab(AreaPage(DuiJiMu, BtnDuijuMu, duiJiMu.Box), QStringLiteral("堆积木"));

    TOptions diShui;
    DiShuiMode =
        TextBox(diShui.Box, QStringList{QStringLiteral("普通滴水花样"), QStringLiteral("倒V形滴水花样")}, 0);
    diShui.Form->addRow(QStringLiteral("滴水花样方式"), DiShuiMode);
    PageControl->addTab(AreaPage(DiShui, BtnDrink, diShui.Box), QStringLiteral("滴水"));

    TOptions vType;
    // Not editable, so BtnVTypeClick reads the index rather than the text.
    VDirection = TextBox(vType.Box, Items(kVDirections), 0, false);
    VKind = TextBox(vType.Box, Items(kVKinds), 0);
    VOffset = DialogKit::Spin(vType.Box, 1, 10, 1);
    VCycles = DialogKit::Spin(vType.Box, 1, 10, 1);
    vType.Form->addRow(QString(), VDirection);
    vType.Form->addRow(QString(), VKind);
    vType.Form->addRow(QStringLiteral("错位间隔"), VOffset);
    vType.Form->addRow(QStringLiteral("色板循环次数"), VCycles);
    auto* vBody = new QHBoxLayout;
    vBody->addWidget(vType.Box);
    PageControl->addTab(PlainPage(vBody, BtnVType, CancelButtons), QStringLiteral("v型花样"));

    TOptions ran;
    RanWidth = DialogKit::Spin(ran.Box, 1, 50, 3);
    RanHeight = DialogKit::Spin(ran.Box, 1, 50, 3);
    RanBeats = DialogKit::Spin(ran.Box, 1, 1000, 100);
    RanCount = DialogKit::Spin(ran.Box, 1, 50, 8);
    ran.Form->addRow(QStringLiteral("矩形宽度"), RanWidth);
    ran.Form->addRow(QStringLiteral("矩形高度"), RanHeight);
    ran.Form->addRow(QStringLiteral("节拍数"), RanBeats);
    ran.Form->addRow(QStringLiteral("矩形数"), RanCount);
    auto* ranBody = new QHBoxLayout;
    ranBody->addWidget(ran.Box);
    PageControl->addTab(PlainPage(ranBody, BtnRanBlock, CancelButtons), QStringLiteral("随机块"));

    TOptions fig;
    FigWidth = DialogKit::Spin(fig.Box, 1, 200, 3);
    FigHeight = DialogKit::Spin(fig.Box, 1, 200, 3);
    // Not editable: its current index is passed straight to DrawFigure as the kind.
    FigKind = TextBox(fig.Box, Items(kFigures), 0, false);
    FigGrow = new QRadioButton(QStringLiteral("放大"), fig.Box);
    FigShrink = new QRadioButton(QStringLiteral("缩小"), fig.Box);
    // Only FigShrink is read when running, so this default makes growing the initial mode.
    FigGrow->setChecked(true);
    auto* scale = new QGroupBox(QStringLiteral("缩放"), fig.Box);
    auto* scaleLayout = new QVBoxLayout(scale);
    scaleLayout->addWidget(FigGrow);
    scaleLayout->addWidget(FigShrink);
    fig.Form->addRow(QStringLiteral("图形宽度"), FigWidth);
    fig.Form->addRow(QStringLiteral("图形高度"), FigHeight);
    fig.Form->addRow(QStringLiteral("图形类别"), FigKind);
    fig.Form->addRow(scale);
    auto* figBody = new QHBoxLayout;
    figBody->addWidget(fig.Box);
    PageControl->addTab(PlainPage(figBody, BtnGraphicFill, CancelButtons), QStringLiteral("图形填充"));

    PageControl->setCurrentIndex(Options.FirstPage);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);

    // Pairs each page's OK button with its handler.
    const std::pair<QPushButton*, void (TAutoFrm::*)()> buttons[] = {
        {BtnLaMu, &TAutoFrm::BtnLaMuClick},
        {BtnBaiYe, &TAutoFrm::BtnBaiYeClick},
        {BtnDuijuMu, &TAutoFrm::BtnDuijuMuClick},
        {BtnDrink, &TAutoFrm::BtnDrinkClick},
        {BtnVType, &TAutoFrm::BtnVTypeClick},
        {BtnRanBlock, &TAutoFrm::BtnRanBlockClick},
        {BtnGraphicFill, &TAutoFrm::BtnGraphicFillClick}};
    for (const auto& entry : buttons) {
        const auto run = entry.second;
        // The handler runs only inside the callable given to Host->AutoCommand, so whether and
        // when it runs is up to the host.
        connect(entry.first, &QPushButton::clicked, this,
                [this, run] { Host->AutoCommand([this, run] { (this->*run)(); }); });
    }
    // Includes the cancel buttons collected by both AreaPage and PlainPage.
    for (QPushButton* cancel : CancelButtons)
        connect(cancel, &QPushButton::clicked, this, &TAutoFrm::Dismiss);
}

// A kept dialog is only hidden, so its fields keep their values for the next showing. Otherwise
// close deletes it through WA_DeleteOnClose.
void TAutoFrm::Dismiss() {
    if (Options.Kept)
        hide();
    else
        close();
}

// Setting Rows and Cols does not fire the start-field handlers, so the start values stay as they
// were.
void TAutoFrm::SetAreaSize(int rows, int cols) {
    for (TAreaFields* f : {&LaMu, &BaiYe, &DuiJiMu, &DiShui}) {
        f->Rows->setValue(rows);
        f->Cols->setValue(cols);
    }
}

TAutoFrm::~TAutoFrm() {
    if (AutoFrm == this) AutoFrm = nullptr;
}

void TAutoFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shows that come from the window system, such as a restore, skip FormShow, so the figure size
    // the user entered is not reset.
    if (event->spontaneous()) return;
    FormShow();
    // A tool window is not given the keyboard by the window system when it appears: opened, it
    // takes it, so that its keys (Escape closes it) reach it rather than the editor behind it.
    activateWindow();
}

// Runs on each programmatic show. It limits the start fields to the layer size and resets the
// figure size to the whole layer. Without a layer size, nothing changes.
void TAutoFrm::FormShow() {
    int layerRows = 0, layerCols = 0;
    if (!Host->AutoLayerSize(layerRows, layerCols)) return;
    // Clamped to at least 1, so the maximum never falls below the spins' lowest value on an empty
    // layer.
    const int rows = std::max(layerRows, 1), cols = std::max(layerCols, 1);
    for (TAreaFields* f : {&LaMu, &BaiYe, &DuiJiMu, &DiShui}) {
        // Only the limit changes here; the area itself stays as the opening set it.
        const QSignalBlocker blockRow(f->StartRow), blockCol(f->StartCol);
        f->StartRow->setMaximum(rows);
        f->StartCol->setMaximum(cols);
    }
    FigHeight->setMaximum(rows);
    FigWidth->setMaximum(cols);
    FigHeight->setValue(rows);
    FigWidth->setValue(cols);
}

// ---------------------------------------------------------------- colours and checks

uint32_t TAutoFrm::ComboColor(const QString& text) {
    for (size_t i = 0; i < std::size(kColourNames); ++i)
        if (text == QString::fromUtf8(kColourNames[i])) return kColourValues[i];
    return 0;
}

// Hands out the host palette round-robin. For example, with 3 colours and the cursor at 2, it
// returns palette[2] and moves the cursor to 0. An empty palette gives 0 and leaves the cursor
// alone.
uint32_t TAutoFrm::TakePaletteColour() {
    const std::vector<uint32_t> palette = Host->AutoPalette();
    if (palette.empty()) return 0;
    // The palette may have shrunk since the last call, so a cursor past its end restarts at 0.
    if (PaletteCursor < 0 || size_t(PaletteCursor) >= palette.size()) PaletteCursor = 0;
    const uint32_t colour = palette[size_t(PaletteCursor)];
    PaletteCursor = size_t(PaletteCursor) + 1 >= palette.size() ? 0 : PaletteCursor + 1;
    return colour;
}

// Note the parameter order: cols comes before rows. The start is 1-based. With 20 layer rows and a
// start of 5, 16 rows fit (21 < 21 is false) and 17 rows are refused (21 < 22).
bool TAutoFrm::CheckArea(int startRow, int startCol, int cols, int rows) {
    int layerRows = 0, layerCols = 0;
    const bool layer = Host->AutoLayerSize(layerRows, layerCols);
    // Checked before the layer, so a zero size gets its own message even when there is no layer.
    if (rows <= 0 || cols <= 0) {
        Host->AutoUi()->MessageBox(QStringLiteral("行数:%1,或列数:%2小于1").arg(rows).arg(cols), kWarning,
                                   TMsgIcon::Warning);
        return false;
    }
    if (!layer || startRow < 1 || startCol < 1 || layerRows + 1 < rows + startRow ||
        layerCols + 1 < cols + startCol) {
        Host->AutoUi()->MessageBox(QStringLiteral("块不在节拍内"), kWarning, TMsgIcon::Warning);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- curtain, blinds, stacking, drip

template <typename Build> void TAutoFrm::RunAreaPage(const TAreaFields& f, int repeat, Build build) {
    // Compares the box texts, not the colours they map to.
    if (f.Fore->currentText() == f.Back->currentText()) {
        Host->AutoUi()->MessageBox(QStringLiteral("前景色和背景色相同"), kWarning, TMsgIcon::Warning);
        return;
    }
    const int startRow = f.StartRow->value(), startCol = f.StartCol->value();
    const int rows = f.Rows->value(), cols = f.Cols->value();
    if (!CheckArea(startRow, startCol, cols, rows)) return;
    const uint32_t fg = ComboColor(f.Fore->currentText()), bg = ComboColor(f.Back->currentText());
    // Inclusive, 0-based cell corners. A start column of 3 with 4 columns gives a left of 2 and a
    // right of 5.
    const QRect area(QPoint(startCol - 1, startRow - 1), QPoint(startCol + cols - 2, startRow + rows - 2));
    TFrameArray frames;
    try {
        // A new program for each run. Only ERefused is caught and shown; other exceptions
        // propagate to the caller.
        TAutoProgram program;
        build(program, rows, cols, bg, fg, frames);
    } catch (const ERefused& e) {
        Host->AutoUi()->MessageBox(e.Message(), kWarning, TMsgIcon::Warning);
        return;
    }
    // The fit check counts every repetition: 12 frames repeated 3 times needs 36 beats. On failure
    // nothing is started.
    if (frames.empty() || !Host->AutoBeatsFit(int64_t(frames.size()) * repeat)) return;
    Host->BeginAutoRun();
    for (int i = 0; i < repeat; ++i)
        Host->AutoAddFrames(frames, area);
    Host->EndAutoRun(TAutoRun::Area);
}

void TAutoFrm::BtnLaMuClick() {
    // A typed mode that is not in the list gives -1, and the click then does nothing.
    const int mode = TextIndex(LaMuMode, Items(kDirections)), step = LaMuStep->value();
    if (mode < 0) return;
    RunAreaPage(LaMu, 1,
                [&](TAutoProgram& p, int rows, int cols, uint32_t bg, uint32_t fg, TFrameArray& out) {
                    using Op = void (TAutoProgram::*)(int, int, int, uint32_t, uint32_t, TFrameArray&) const;
                    // Indexed by mode, so the order must follow kDirections.
                    const Op ops[] = {&TAutoProgram::CurtainLeftToRight, &TAutoProgram::CurtainRightToLeft,
                                      &TAutoProgram::CurtainTopToBottom, &TAutoProgram::CurtainBottomToTop};
                    (p.*ops[mode])(rows, cols, step, bg, fg, out);
                });
}

void TAutoFrm::BtnBaiYeClick() {
    const int mode = TextIndex(BaiYeMode, Items(kDirections));
    const int step = BaiYeStep->value(), blocks = BaiYeBlocks->value();
    if (mode < 0) return;
    // Only this page repeats its frames, using BaiYeRepeat.
    RunAreaPage(BaiYe, BaiYeRepeat->value(),
                [&](TAutoProgram& p, int rows, int cols, uint32_t bg, uint32_t fg, TFrameArray& out) {
                    using Op =
                        void (TAutoProgram::*)(int, int, int, int, uint32_t, uint32_t, TFrameArray&) const;
                    const Op ops[] = {&TAutoProgram::BlindsLeftToRight, &TAutoProgram::BlindsRightToLeft,
                                      &TAutoProgram::BlindsTopToBottom, &TAutoProgram::BlindsBottomToTop};
                    (p.*ops[mode])(rows, cols, blocks, step, bg, fg, out);
                });
}

void TAutoFrm::BtnDuijuMuClick() {
    const int mode = TextIndex(DuiJiMuMode, Items(kStackModes)), step = DuiJiMuStep->value();
    if (mode < 0) return;
    RunAreaPage(DuiJiMu, 1,
                [&](TAutoProgram& p, int rows, int cols, uint32_t bg, uint32_t fg, TFrameArray& out) {
                    // The four diagonal modes share one operation, which takes the corner as 0 to
                    // 3.
                    if (mode >= 8) {
                        p.StackDiagonal(rows, cols, mode - 8, step, bg, fg, out);
                        return;
                    }
                    using Op = void (TAutoProgram::*)(int, int, int, uint32_t, uint32_t, TFrameArray&) const;
                    const Op ops[] = {&TAutoProgram::StackLeftToRight,    &TAutoProgram::StackRightToLeft,
                                      &TAutoProgram::StackTopToBottom,    &TAutoProgram::StackBottomToTop,
                                      &TAutoProgram::StackSidesToMiddleH, &TAutoProgram::StackMiddleToSidesH,
                                      &TAutoProgram::StackSidesToMiddleV, &TAutoProgram::StackMiddleToSidesV};
                    (p.*ops[mode])(rows, cols, step, bg, fg, out);
                });
}

void TAutoFrm::BtnDrinkClick() {
    // This list must match the items given to DiShuiMode in BuildPages, since the mode is found by
    // text.
    const int mode = TextIndex(DiShuiMode, {QStringLiteral("普通滴水花样"), QStringLiteral("倒V形滴水花样")});
    if (mode < 0) return;
    RunAreaPage(DiShui, 1,
                [&](TAutoProgram& p, int rows, int cols, uint32_t bg, uint32_t fg, TFrameArray& out) {
                    if (mode == 0)
                        p.Drip(rows, cols, bg, fg, out);
                    else
                        p.InvertedVDrip(rows, cols, bg, fg, out);
                });
}

// ---------------------------------------------------------------- V type

void TAutoFrm::BtnVTypeClick() {
    // Checked first, so an empty palette warns before the layer or rectangle is consulted.
    const std::vector<uint32_t> palette = Host->AutoPalette();
    if (palette.empty()) {
        Host->AutoUi()->MessageBox(QStringLiteral("调色板中颜色为空"), kWarning, TMsgIcon::None);
        return;
    }
    int rows = 0, cols = 0;
    // Without a layer size, nothing runs and the dialog stays open.
    if (!Host->AutoLayerSize(rows, cols)) return;
    std::vector<uint32_t> colours;
    // The palette is repeated VCycles times: 4 colours with 3 cycles give 12 colours.
    for (int i = 0; i < VCycles->value(); ++i)
        colours.insert(colours.end(), palette.begin(), palette.end());
    const QRect rect = Host->AutoCommandRect();
    const int kind = TextIndex(VKind, Items(kVKinds));
    // max keeps the direction at least 0 if the box has no current item.
    const int direction = std::max(VDirection->currentIndex(), 0), offset = VOffset->value();
    Host->BeginAutoRun();
    // The run is opened and closed even when the kind or rectangle rules out any work, and the
    // dialog is dismissed afterwards.
    if (kind >= 0 && !rect.isEmpty()) Host->AutoRunVType(kind, direction, rect, colours, offset);
    Host->EndAutoRun(TAutoRun::VType);
    Dismiss();
}

// ---------------------------------------------------------------- random blocks

void TAutoFrm::AppendBeat(IBeatSequence& beats, std::unique_ptr<IBeat> beat) {
    // Inserting after the last index adds the beat at the end of the sequence.
    beats.InsertAfter(beats.BeatCount() - 1, std::move(beat));
}

void TAutoFrm::BtnRanBlockClick() {
    if (ReseedOnRun) Random.Randomize();
    IBeatSequence* beats = Host->AutoBeats();
    if (!beats || !beats->HasBeats()) return;
    const int rows = beats->Rows(), cols = beats->Cols();
    const int w = RanWidth->value(), h = RanHeight->value(), count = RanCount->value();
    HostUi* ui = Host->AutoUi();
    // Refusing w >= cols keeps cols - w at least 1 for the random column, and h >= rows does the
    // same for the random row.
    if (w >= cols) {
        ui->MessageBox(QStringLiteral("矩形的宽度太大,请重新输入"), kWarning, TMsgIcon::None);
        return;
    }
    if (h >= rows) {
        ui->MessageBox(QStringLiteral("矩形的高度太大,请重新输入"), kWarning, TMsgIcon::None);
        return;
    }
    // Counts blocks per row and per column: with 20 columns and w = 3, (21 / 4) = 5, and with 10
    // rows and h = 3, (11 / 4) = 2, giving 10. Asking for more is refused before any beat is made.
    const int64_t maxRectCount = int64_t((cols + 1) / (w + 1)) * ((rows + 1) / (h + 1));
    if (maxRectCount < count) {
        ui->MessageBox(QStringLiteral("矩形的数量太多,请重新输入"), kWarning, TMsgIcon::None);
        return;
    }
    const int beatCount = RanBeats->value();
    if (!Host->AutoBeatsFit(beatCount)) return;
    Host->BeginAutoRun();
    bool gaveUp = false;
    {
        TBusyCursor busy(ui);
        // Once a block cannot be placed, no further beats are made.
        for (int b = 0; b < beatCount && !gaveUp; ++b) {
            std::unique_ptr<IBeat> beat = beats->NewBeat();
            for (int placed = 0; placed < count && !gaveUp; ++placed) {
                int attempts = 0;
                for (;;) {
                    // Bounds the random tries for one block. Running out gives up the whole run
                    // instead of looping on a crowded beat.
                    if (++attempts > MaxAttempts) {
                        gaveUp = true;
                        break;
                    }
                    const int left = Random.Random(cols - w), top = Random.Random(rows - h);
                    // Every earlier block keeps at least one black cell between it and this one.
                    const int r0 = std::max(top - 1, 0), r1 = std::min(top + h + 1, rows - 1);
                    const int c0 = std::max(left - 1, 0), c1 = std::min(left + w + 1, cols - 1);
                    bool free = true;
                    for (int r = r0; r <= r1 && free; ++r)
                        for (int c = c0; c <= c1 && free; ++c)
                            free = beat->GetColor(r, c) == 0;
                    if (!free) continue;
                    // A palette colour is taken only once a free spot is found, so failed tries do
                    // not advance the cursor.
                    const uint32_t colour = TakePaletteColour();
                    // The block covers rows top to top + h and columns left to left + w, that is h
                    // + 1 by w + 1 cells.
                    for (int r = top; r <= std::min(top + h, rows - 1); ++r)
                        for (int c = left; c <= std::min(left + w, cols - 1); ++c)
                            beat->SetColor(r, c, colour);
                    break;
                }
            }
            // The unfinished beat of a run that gave up is dropped.
            if (!gaveUp) AppendBeat(*beats, std::move(beat));
        }
    }
    // Closed even after giving up, so the beats already appended stay in the program.
    Host->EndAutoRun(TAutoRun::RandomBlocks);
    if (gaveUp) ui->MessageBox(QStringLiteral("矩形的数量太多,请重新输入"), kWarning, TMsgIcon::None);
}

// ---------------------------------------------------------------- graphic fill

void TAutoFrm::DrawFigure(TBitmap32& surface, int kind, int x1, int y1, int x2, int y2, TColor32 pen,
                          bool filled, TColor32 brush) const {
    // Corners are pixel centres; the box covers pixels x1 .. x2 - 1 and y1 .. y2 - 1.
    const double l = x1, t = y1, r = x2 - 1, b = y2 - 1;
    // A box with no pixels, such as x2 = x1, draws nothing.
    if (r < l || b < t) return;
    TArrayOfFixedPoint points;
    switch (kind) {
    case 0:
        // The outline is closed by DrawThinPolyline's closed flag, so the first corner is not
        // repeated.
        points = {CentrePoint(l, t), CentrePoint(r, t), CentrePoint(r, b), CentrePoint(l, b)};
        break;
    case 1: {
        TGR32Graphics g;
        g.Bitmap = &surface;
        // The ellipse's Bezier control points are flattened into the outline. The graphics object
        // is bound only so it has a surface to work against.
        g.FlattenBezier(TGR32Graphics::EllipsePoints(CentrePoint(l, t), CentrePoint(r, b)), points);
        break;
    }
    case 2: {
        // Corners rounded by an ellipse of half the width and half the height.
        const double rx = ((x2 - x1) / 2) / 2.0, ry = ((y2 - y1) / 2) / 2.0;
        const double centres[4][2] = {{r - rx, t + ry}, {r - rx, b - ry}, {l + rx, b - ry}, {l + rx, t + ry}};
        constexpr int pieces = 8;
        // Four arcs of 9 points each, 36 points in all. Corner 0 runs from -90 to 0 degrees around
        // the top-right centre, and the later corners follow on.
        for (int corner = 0; corner < 4; ++corner)
            for (int i = 0; i <= pieces; ++i) {
                const double a = (corner - 1 + double(i) / pieces) * Pi / 2; // from -90 degrees, clockwise
                points.push_back(CentrePoint(centres[corner][0] + rx * std::cos(a),
                                             centres[corner][1] + ry * std::sin(a)));
            }
        break;
    }
    case 3:
    case 4: {
        // CornerCount is at least 1, so the angle step never divides by zero.
        const int n = std::max(CornerCount, 1);
        const int radius = std::min(x2 - x1, y2 - y1) / 2;
        // The centre sits midway across and one radius below the top edge, so the first vertex
        // lies at the top, directly above the centre.
        const TDoublePoint centre{double(x1 + (x2 - x1) / 2), double(y1 + radius)};
        // A star alternates outer and inner points, so it needs twice as many points and half the
        // angle step.
        const int corners = kind == 3 ? n : 2 * n;
        for (int i = 0; i < corners; ++i) {
            // The star's inner points lie at half the radius below the top vertex.
            TDoublePoint p{double(x1 + (x2 - x1) / 2),
                           double(kind == 4 && i % 2 != 0 ? y1 + radius * 50 / 100 : y1)};
            Functs::RotatePoint(p, centre, kind == 3 ? 2 * Pi * i / n : Pi * i / n);
            // Vertices are rounded to whole pixels before becoming fixed points.
            points.push_back(CentrePoint(std::round(p.X), std::round(p.Y)));
        }
        break;
    }
    default:
        return;
    }
    if (points.empty()) return;
    if (filled) {
        // Filled without blending: a pixel takes the brush when its centre lies inside.
        TArrayOfFixedPoint shifted = points;
        // Moving the points by half a pixel lines the coverage up with pixel centres rather than
        // pixel corners.
        for (auto& p : shifted) {
            p.X += FixedHalf;
            p.Y += FixedHalf;
        }
        TCoverageRuns cov;
        RasterizeCoverage({shifted}, TPolyFillMode::Winding, surface.BoundsRect(), cov);
        DrawCoverageThreshold(surface, cov, brush);
    }
    // Drawn after the fill, so the pen's outline lies over the brush.
    DrawThinPolyline(surface, points, true, pen, false);
}

void TAutoFrm::BtnGraphicFillClick() {
    IBeatSequence* beats = Host->AutoBeats();
    if (!beats || !beats->HasBeats()) return;
    const int rows = beats->Rows(), cols = beats->Cols();
    // m is half the smaller side: W = 9 and H = 6 give m = 3, so shrinking adds 3 beats and
    // growing adds 6.
    const int W = FigWidth->value(), H = FigHeight->value(), m = std::min(W, H) / 2;
    const int kind = FigKind->currentIndex();
    // Fixed at 5 for every run, so the polygon and star always use the same count here.
    CornerCount = 5;
    const bool shrink = FigShrink->isChecked();
    Host->BeginAutoRun();
    // The run is opened and closed even when m is 0 or the beats do not fit, leaving the program
    // unchanged.
    if (m > 0 && Host->AutoBeatsFit(shrink ? m : 2 * int64_t(m))) {
        TBitmap32 surface(cols, rows, clWhite32);
        // Each shrink beat inset by k paints its outline cells onto a copy of the previous beat,
        // so the rings add up from beat to beat.
        if (shrink) {
            for (int k = 1; k <= m; ++k) {
                // Each beat starts from the last one; with no beat at all, from a black beat.
                const int last = beats->BeatCount() - 1;
                std::unique_ptr<IBeat> stored = beats->Beat(last);
                std::unique_ptr<IBeat> beat = stored ? stored->Clone() : beats->NewBeat();
                stored.reset();
                // Drawn in black on white, so only the outline's pixels are black and are then
                // painted with the next palette colour.
                DrawFigure(surface, kind, k, k, W - k, H - k, clBlack32, false, clWhite32);
                const uint32_t colour = TakePaletteColour();
                for (int r = 0; r < rows; ++r)
                    for (int c = 0; c < cols; ++c)
                        if ((surface.Pixel(c, r) & 0xFFFFFF) == 0) beat->SetColor(r, c, colour);
                surface.Clear(clWhite32);
                AppendBeat(*beats, std::move(beat));
            }
        } else {
            // Drawn at twice the beat size. Each beat reads the centre window of this bitmap,
            // offset by half the columns and half the rows.
            TBitmap32 twice(2 * cols, 2 * rows, clBlack32);
            // Beat v draws rings 0 to 2m - v, so the first beat has one ring and the last has 2m.
            for (int v = 2 * m; v >= 1; --v) {
                // Resetting the cursor gives ring n the same palette colour in every beat.
                PaletteCursor = 0;
                twice.Clear(clBlack32);
                // Ring n of every beat takes palette colour n.
                for (int n = 0; n <= 2 * m - v; ++n) {
                    const TColor32 colour = Color32FromWinColor(TakePaletteColour());
                    // Filled and outlined in the same colour, each ring inset one more step than
                    // the last, so it covers the middle of the previous ring.
                    DrawFigure(twice, kind, n + v, n + v, 2 * W - v - n, 2 * H - v - n, colour, true, colour);
                }
                std::unique_ptr<IBeat> beat = beats->NewBeat();
                for (int r = 0; r < rows; ++r)
                    for (int c = 0; c < cols; ++c)
                        beat->SetColor(r, c, WinColor(twice.Pixel(c + cols / 2, r + rows / 2)));
                AppendBeat(*beats, std::move(beat));
            }
        }
    }
    Host->EndAutoRun(TAutoRun::GraphicFill);
}
