/*
 * Collects tiling parameters on five tab pages and turns each page's OK into shapes in the
 * designer's drawing. SetSelection stores the grid selection and the grid layer index before use;
 * the selection fills the read-only row and column fields and feeds the layout calls. Each OK
 * handler reads its page, asks a TileLayout function for the pieces or an LED panel, and on any
 * refusal shows a warning and keeps the dialog open. Otherwise it saves undo, places the result
 * through a TTilePlacement bound to the stored layer and pen colour, repaints the canvas and
 * accepts.
 */
#include "studio/app/PingPuUnit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/Errors.h"
#include "platform/HostUi.h"
#include "platform/ui/DialogKit.h"
#include "studio/app/CommandIds.h"
#include "studio/app/DesignDialogHost.h"
#include "studio/vector/Design.h"
#include "studio/vector/LEDGraphic.h"
#include "studio/vector/TilePlacement.h"

namespace {

// Each message is shown for the layout result or input failure its name refers to; kTooWide also
// serves an LED panel that cannot be made.
const char* const kBadNumber = "请输入正确数字";
const char* const kTooWide = "水平范围越界，无法平铺粘贴";
const char* const kTooHigh = "竖直范围越界，无法平铺粘贴";
const char* const kTooManyRows = "选中的行数必须小于两行";
const char* const kNoSpacing = "线段数量过多，无法交叉平铺";
const char* const kOutOfReach = "图元超出绘图范围，无法平铺";
const char* const kTooMany = "图元数量过多，无法平铺";

// Sizes and gaps a tiling takes: beyond them no block fits any canvas.
constexpr int kMaxSize = 65536;

// The read-only form is used for the row and column fields, which only SetSelection fills.
QLineEdit* Edit(QWidget* parent, const QString& text, bool readOnly = false) {
    auto* edit = new QLineEdit(text, parent);
    edit->setReadOnly(readOnly);
    return edit;
}

// Buttons and texts are paired by position, so texts needs at least as many entries as buttons.
// The QButtonGroup makes the buttons exclusive, and the first one is checked so that a choice
// always exists. Any extra widget goes on the same row after them.
QGroupBox* RadioGroup(QWidget* parent, const QString& caption, std::initializer_list<QRadioButton**> buttons,
                      std::initializer_list<const char*> texts, QWidget* extra = nullptr) {
    auto* box = new QGroupBox(caption, parent);
    auto* row = new QHBoxLayout(box);
    auto* group = new QButtonGroup(box);
    auto text = texts.begin();
    for (QRadioButton** b : buttons) {
        *b = new QRadioButton(QString::fromUtf8(*text++), box);
        group->addButton(*b);
        row->addWidget(*b);
    }
    if (extra) row->addWidget(extra);
    (*buttons.begin())[0]->setChecked(true);
    return box;
}

/// An integer field within the limits.
bool ReadInt(const QLineEdit* edit, int min, int max, int& value) {
    // The value is written even when the result is false. Example: "  12 " with limits 1 to 65536
    // gives true, while "0" with a minimum of 1, or "1x", gives false.
    bool ok = false;
    value = edit->text().trimmed().toInt(&ok);
    return ok && value >= min && value <= max;
}

} // namespace

TPingPuFrm::TPingPuFrm(IDesignDialogHost* host, QWidget* parent) : QDialog(parent), Host(host) {
    setWindowTitle(Caption(TMainCommand::Tile));
    PageControl = new QTabWidget(this);
    // Every tab stays in sight: no scroll arrows or shortened captions, so the tab bar's full
    // width (in whatever font the dialog has) becomes the dialog's least width.
    PageControl->setUsesScrollButtons(false);
    PageControl->setElideMode(Qt::ElideNone);
    auto* all = new QVBoxLayout(this);
    all->addWidget(PageControl);

    // Builds either block page, binding references to the H or V members so that one body fills
    // both sets. The default width and height are swapped between the pages: 5 by 50 horizontal,
    // 50 by 5 vertical.
    auto blockPage = [this](bool horizontal) {
        auto* body = new QVBoxLayout;
        auto* form = new QFormLayout;
        QLineEdit*& w = horizontal ? HWidth : VWidth;
        QLineEdit*& h = horizontal ? HHeight : VHeight;
        QLineEdit*& hs = horizontal ? HHGap : VHGap;
        QLineEdit*& vs = horizontal ? HVGap : VVGap;
        QLineEdit*& rows = horizontal ? HRows : VRows;
        QLineEdit*& cols = horizontal ? HCols : VCols;
        w = Edit(this, horizontal ? "5" : "50");
        h = Edit(this, horizontal ? "50" : "5");
        hs = Edit(this, "1");
        vs = Edit(this, "1");
        rows = Edit(this, "1", true);
        cols = Edit(this, "1", true);
        form->addRow(QStringLiteral("宽度"), w);
        form->addRow(QStringLiteral("高度"), h);
        form->addRow(QStringLiteral("水平间距"), hs);
        form->addRow(QStringLiteral("竖直间距"), vs);
        form->addRow(QStringLiteral("行"), rows);
        form->addRow(QStringLiteral("列"), cols);
        body->addLayout(form);
        QSpinBox*& count = horizontal ? HCount : VCount;
        // The doubling count, 1 to 10, sits on the same row as the row/column choice it
        // multiplies.
        count = DialogKit::Spin(this, 1, 10, 1);
        body->addWidget(
            RadioGroup(this, QStringLiteral("图元加倍"),
                       {horizontal ? &HDoubleRows : &VDoubleRows, horizontal ? &HDoubleCols : &VDoubleCols},
                       {"行", "列"}, count));
        QCheckBox*& reverse = horizontal ? HReverse : VReverse;
        reverse = new QCheckBox(QStringLiteral("反向"), this);
        body->addWidget(reverse);
        // Only the horizontal page offers the LED dot panel; BlockClick checks HLed only when
        // horizontal is true.
        if (horizontal)
            body->addWidget(
                RadioGroup(this, QString(), {&HRectangle, &HCircle, &HLed}, {"矩形", "圆形", "LED点阵"}));
        else
            body->addWidget(RadioGroup(this, QString(), {&VRectangle, &VCircle}, {"矩形", "圆形"}));
        return body;
    };

    // The order of AddTabPage calls sets the tab indices: horizontal 0, vertical 1, cross 2, fan
    // 3, triangle 4.
    DialogKit::AddTabPage(PageControl, QStringLiteral("水平平铺"), blockPage(true), Button1, Button2);
    DialogKit::AddTabPage(PageControl, QStringLiteral("竖直平铺"), blockPage(false), Button5, Button6);

    {
        auto* form = new QFormLayout;
        CWidth = Edit(this, "280");
        CHeight = Edit(this, "150");
        CRows = Edit(this, "1", true);
        CCols = Edit(this, "1", true);
        CCount = DialogKit::Spin(this, 1, 10, 1);
        form->addRow(QStringLiteral("宽度"), CWidth);
        form->addRow(QStringLiteral("高度"), CHeight);
        form->addRow(QStringLiteral("行"), CRows);
        form->addRow(QStringLiteral("列"), CCols);
        form->addRow(QStringLiteral("图元加倍"), CCount);
        DialogKit::AddTabPage(PageControl, QStringLiteral("交叉平铺"), form, Button3, Button4);
    }
    {
        auto* body = new QVBoxLayout;
        auto* form = new QFormLayout;
        FStart = DialogKit::Spin(this, 0, 360, 0);
        FEnd = DialogKit::Spin(this, 0, 360, 15);
        FInner = DialogKit::Spin(this, 0, 65536, 50);
        FSize = DialogKit::Spin(this, 1, 65536, 50);
        FCount = DialogKit::Spin(this, 1, 65536, 50);
        form->addRow(QStringLiteral("起始角度"), FStart);
        form->addRow(QStringLiteral("结束角度"), FEnd);
        form->addRow(QStringLiteral("内半径"), FInner);
        form->addRow(QStringLiteral("大小"), FSize);
        form->addRow(QStringLiteral("线段数量"), FCount);
        body->addLayout(form);
        body->addWidget(RadioGroup(this, QStringLiteral("类型"), {&FSegment, &FSquare, &FCircle},
                                   {"线段", "矩形", "圆"}));
        DialogKit::AddTabPage(PageControl, QStringLiteral("扇形排列"), body, Button7, Button8);
    }
    {
        auto* form = new QFormLayout;
        TStart = DialogKit::Spin(this, 0, 360, 0);
        TGap = DialogKit::Spin(this, 0, 360, 15);
        TSpacing = DialogKit::Spin(this, 0, 65536, 8);
        TCount = DialogKit::Spin(this, 1, 65536, 50);
        form->addRow(QStringLiteral("起始角度"), TStart);
        form->addRow(QStringLiteral("间隔角度"), TGap);
        form->addRow(QStringLiteral("水平间距"), TSpacing);
        form->addRow(QStringLiteral("线段数量"), TCount);
        DialogKit::AddTabPage(PageControl, QStringLiteral("三角水平排布"), form, Button9, Button10);
    }
    // Index 1 opens the dialog on the vertical page.
    PageControl->setCurrentIndex(1);

    connect(Button1, &QPushButton::clicked, this, &TPingPuFrm::Button1Click);
    connect(Button5, &QPushButton::clicked, this, &TPingPuFrm::Button5Click);
    connect(Button3, &QPushButton::clicked, this, &TPingPuFrm::Button3Click);
    connect(Button7, &QPushButton::clicked, this, &TPingPuFrm::Button7Click);
    connect(Button9, &QPushButton::clicked, this, &TPingPuFrm::Button9Click);
    // Every page's second button rejects the dialog; nothing is placed.
    for (QPushButton* cancel : {Button2, Button6, Button4, Button8, Button10})
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TPingPuFrm::SetSelection(const TGridRect& selection, int layerIndex) {
    FSelection = selection;
    FDataLayer = layerIndex;
    // Height gives rows and Width gives columns. Example: a selection 3 cells tall and 8 wide
    // shows "3" in every 行 field and "8" in every 列 field.
    const QString rows = QString::number(selection.Height()), cols = QString::number(selection.Width());
    for (QLineEdit* edit : {HRows, VRows, CRows})
        edit->setText(rows);
    for (QLineEdit* edit : {HCols, VCols, CCols})
        edit->setText(cols);
}

bool TPingPuFrm::ReadBlock(bool horizontal, TileLayout::TBlockParams& p) {
    // The && chain stops at the first bad field, and any failure gives the same single message.
    // Gaps may be 0; sizes must be at least 1.
    const bool ok = ReadInt(horizontal ? HWidth : VWidth, 1, kMaxSize, p.Width) &&
                    ReadInt(horizontal ? HHeight : VHeight, 1, kMaxSize, p.Height) &&
                    ReadInt(horizontal ? HHGap : VHGap, 0, kMaxSize, p.HGap) &&
                    ReadInt(horizontal ? HVGap : VVGap, 0, kMaxSize, p.VGap);
    if (!ok) {
        Host->DialogUi()->Warning(QString::fromUtf8(kBadNumber));
        return false;
    }
    // With only two radio buttons, DoubleRows false means columns are doubled. Circle false means
    // rectangles, or the LED panel, which BlockClick decides separately.
    p.DoubleRows = (horizontal ? HDoubleRows : VDoubleRows)->isChecked();
    p.Count = (horizontal ? HCount : VCount)->value();
    p.Reverse = (horizontal ? HReverse : VReverse)->isChecked();
    p.Circle = (horizontal ? HCircle : VCircle)->isChecked();
    return true;
}

bool TPingPuFrm::CheckReach(const std::vector<TTilePiece>& pieces) {
    if (TileLayout::FitsDrawing(pieces)) return true;
    Host->DialogUi()->Warning(QString::fromUtf8(kOutOfReach));
    return false;
}

void TPingPuFrm::BlockClick(bool horizontal) {
    TileLayout::TBlockParams p;
    if (!ReadBlock(horizontal, p)) return;
    TDesign* design = Host->Design();
    const QSize canvas = Host->CanvasSize();
    TTilePlacement place(*design, FDataLayer, Host->CanvasPenColor());

    if (horizontal && HLed->isChecked()) {
        TTilePiece panel;
        const TileLayout::TFit fit = TileLayout::LedPanel(p, FSelection, canvas, panel);
        // Any result other than Fits and horizontal overflow is reported as too high.
        if (fit != TileLayout::TFit::Fits) {
            Host->DialogUi()->Warning(
                QString::fromUtf8(fit == TileLayout::TFit::HorizontalOverflow ? kTooWide : kTooHigh));
            return;
        }
        // The panel is made first: one it refuses leaves the drawing, the selection and the undo
        // stack as they were.
        std::unique_ptr<TLEDGraphic> made;
        try {
            made = place.LedPanel(panel, FSelection, p);
        } catch (const EVexoError&) {
            // More dots than a panel picture may hold.
            Host->DialogUi()->Warning(QString::fromUtf8(kTooWide));
            return;
        }
        // Undo is saved only once the panel exists and just before the drawing changes, so a
        // refusal adds no undo step.
        design->SaveUndo();
        design->ClearSelection();
        place.AddLedPanel(std::move(made));
    } else {
        std::vector<TTilePiece> pieces;
        const TileLayout::TFit fit = horizontal ? TileLayout::Horizontal(p, FSelection, canvas, pieces)
                                                : TileLayout::Vertical(p, FSelection, canvas, pieces);
        if (fit != TileLayout::TFit::Fits) {
            // Horizontal overflow gives the too-wide text, vertical overflow the too-high text,
            // and any other refusal the too-many text.
            Host->DialogUi()->Warning(QString::fromUtf8(fit == TileLayout::TFit::HorizontalOverflow ? kTooWide
                                                        : fit == TileLayout::TFit::VerticalOverflow
                                                            ? kTooHigh
                                                            : kTooMany));
            return;
        }
        // The reach check also comes before SaveUndo, so a layout beyond the drawing leaves the
        // undo stack untouched.
        if (!CheckReach(pieces)) return;
        design->SaveUndo();
        design->ClearSelection();
        place.Place(pieces);
    }
    Host->RedrawCanvas();
    accept();
}

void TPingPuFrm::Button1Click() {
    BlockClick(true);
}

void TPingPuFrm::Button5Click() {
    BlockClick(false);
}

void TPingPuFrm::Button3Click() {
    int width = 0, height = 0;
    // Each field is checked in turn: text that is not an integer gets an error quoting the text,
    // and a number outside 1 to 65536 gets the number warning.
    for (auto [edit, value] : {std::pair{CWidth, &width}, std::pair{CHeight, &height}}) {
        bool ok = false;
        *value = edit->text().trimmed().toInt(&ok);
        if (!ok) {
            Host->DialogUi()->Error(QStringLiteral("“%1”不是有效的整数").arg(edit->text()));
            return;
        }
        if (*value < 1 || *value > kMaxSize) {
            Host->DialogUi()->Warning(QString::fromUtf8(kBadNumber));
            return;
        }
    }
    std::vector<TTilePiece> pieces;
    // Every TCross result is handled; only Done continues to the reach check.
    switch (TileLayout::Cross(width, height, FSelection, CCount->value(), Host->CanvasSize(), pieces)) {
    case TileLayout::TCross::TooManyRows:
        Host->DialogUi()->Warning(QString::fromUtf8(kTooManyRows));
        return;
    case TileLayout::TCross::NoSpacing:
        Host->DialogUi()->Warning(QString::fromUtf8(kNoSpacing));
        return;
    case TileLayout::TCross::Done:
        break;
    }
    if (!CheckReach(pieces)) return;
    TDesign* design = Host->Design();
    design->SaveUndo();
    TTilePlacement(*design, FDataLayer, Host->CanvasPenColor()).Place(pieces);
    Host->RedrawCanvas();
    // After a tiling of a single-row selection, the host also shows the designer.
    if (FSelection.Height() == 1) Host->ShowDesigner();
    accept();
}

void TPingPuFrm::Button7Click() {
    // The segment type is the fallback when neither the square nor the circle is checked.
    const TileLayout::TFanKind kind = FSquare->isChecked()   ? TileLayout::fkSquare
                                      : FCircle->isChecked() ? TileLayout::fkCircle
                                                             : TileLayout::fkSegment;
    std::vector<TTilePiece> pieces;
    // The spin boxes already bound these values, so the reach check is the only refusal.
    TileLayout::Fan(FStart->value(), FEnd->value(), FInner->value(), FSize->value(), FCount->value(), kind,
                    Host->CanvasSize(), pieces);
    if (!CheckReach(pieces)) return;
    TDesign* design = Host->Design();
    design->SaveUndo();
    design->ClearSelection();
    TTilePlacement(*design, FDataLayer, Host->CanvasPenColor()).Place(pieces);
    Host->RedrawCanvas();
    accept();
}

void TPingPuFrm::Button9Click() {
    std::vector<TTilePiece> pieces;
    // As with the fan, the spin box ranges stand in for parsing, and only the reach check can
    // refuse.
    TileLayout::Triangle(TStart->value(), TGap->value(), TSpacing->value(), TCount->value(),
                         Host->CanvasSize(), pieces);
    if (!CheckReach(pieces)) return;
    TDesign* design = Host->Design();
    design->SaveUndo();
    TTilePlacement(*design, FDataLayer, Host->CanvasPenColor()).Place(pieces);
    Host->RedrawCanvas();
    accept();
}
