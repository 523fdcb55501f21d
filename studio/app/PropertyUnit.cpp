/*
 * A property sheet that edits the shapes picked in a vector design: a tabbed dialog built once by
 * BuildPages, whose page indices the pg constants address. FillFromSelection keeps the non-null
 * shapes in Selection, loads the first shape's values into the widgets, and shows only the pages
 * that fit the selection. Each apply button calls NoteChange (the BeforeChange callback), writes
 * the widgets back into every fitting shape, then calls Repaint (the OnViewChanged callback). Grid
 * mapping goes through CheckGridIncrement and ApplyGridIncrement, so a mapping that does not fit
 * is refused before any shape changes. done clears Selection, so no shape pointer is kept between
 * showings.
 */
#include "studio/app/PropertyUnit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <numbers>

#include "platform/ui/DialogKit.h"
#include "platform/Errors.h"
#include "platform/HostUi.h"
#include "studio/app/ColorLabel.h"
#include "studio/app/CommandIds.h"
#include "studio/app/XSpinEdit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/Functs.h"
#include "studio/grid/PaletteFile.h"
#include "studio/vector/CustomState.h"
#include "studio/vector/DesignCommands.h"
#include "studio/vector/GraphicBitmap.h"
#include "studio/vector/GraphicGroup.h"
#include "studio/vector/GraphicsExt.h"
#include "studio/vector/LEDGraphic.h"

namespace {

// The two warnings CheckGridIncrement returns, one for the row modes and one for the column modes.
// An empty result means the mapping fits.
const QString RowsOut = QStringLiteral("行数范围越界");
const QString ColsOut = QStringLiteral("列数范围越界");

/// Side of the polygon and star previews.
constexpr int PreviewSize = 120;
/// Size the picture preview takes when a picture fills the sheet.
constexpr int PictureWidth = 194;
constexpr int PictureHeight = 144;
/// The grid layer is stored in 16 bits: the page offers the layers that field can hold.
constexpr int MaxGridLayer = 32768;
/// The widest pen a 16.16 fixed pen width holds, in pixels.
constexpr int MaxPenWidth = 32767;

/// Rounds to the nearest integer (halves away from zero), limited to the int range; not-a-number
/// gives 0. Shape fields read from files may hold any float.
int SafeRound(double v) {
    if (std::isnan(v)) return 0;
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    // The range checks run before lround, because a value beyond int would not survive the
    // conversion. For example, 2.5 gives 3, −2.5 gives −3, and 1e12 gives INT_MAX.
    return int(std::lround(v));
}

// Takes a 64-bit value, so callers can add 1 to any int without overflow. For example, INT_MAX + 1
// against a maximum of 65535 gives 65535.
int Clamp(int64_t v, int low, int high) {
    return int(std::clamp<int64_t>(v, low, high));
}

// Takes the three channels of the colour; the result is fully opaque.
QColor ToQColor(TColor c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

using DialogKit::Spin;

/// A colour control with its caption to the left.
QHBoxLayout* Captioned(QWidget* caption, QWidget* control) {
    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(control);
    // The trailing stretch keeps the control next to its caption instead of spreading across the
    // row.
    row->addStretch();
    return row;
}

QHBoxLayout* Captioned(QWidget* parent, const QString& caption, QWidget* control) {
    return Captioned(new QLabel(caption, parent), control);
}

/// A page's apply button at the bottom right.
QHBoxLayout* ButtonRow(QPushButton* button) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    return row;
}

} // namespace

// ---- picture preview --------------------------------------------------------------------------

TPropertyImage::TPropertyImage(QWidget* parent) : QWidget(parent) {
    // The fixed size is the frame that BitmapPixelAt scales bitmap coordinates against.
    setFixedSize(PictureWidth, PictureHeight);
}

// Scales proportionally, with integer division truncating. On a 194-pixel-wide preview of a
// 388-pixel-wide bitmap, x = 100 maps to pixel 200. The products are taken in 64 bits so large
// bitmaps do not overflow. An empty bitmap, or a point outside the widget, gives (−1, −1).
QPoint TPropertyImage::BitmapPixelAt(QPoint pos) const {
    if (Bitmap.Empty() || width() <= 0 || height() <= 0) return {-1, -1};
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= width() || pos.y() >= height()) return {-1, -1};
    return {int(int64_t(pos.x()) * Bitmap.Width() / width()),
            int(int64_t(pos.y()) * Bitmap.Height() / height())};
}

QImage TPropertyImage::Render() const {
    QImage image(width(), height(), QImage::Format_RGB32);
    // The window colour stays visible where no bitmap pixel is drawn: everywhere when the bitmap
    // is empty, and at keyed pixels otherwise.
    image.fill(palette().color(QPalette::Window));
    if (Bitmap.Empty()) return image;
    const bool keyed = Bitmap.DrawMode == dmTransparent;
    const TColor32 key = Bitmap.OuterColor & 0x00FFFFFFu;
    for (int y = 0; y < image.height(); ++y) {
        // Format_RGB32 stores one 32-bit value per pixel, so a scan line can be addressed as QRgb
        // values.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QPoint p = BitmapPixelAt({x, y});
            const TColor32 c = Bitmap.Pixel(p.x(), p.y());
            // In transparent mode, a pixel whose RGB equals the key's RGB is skipped; alpha is
            // masked off on both sides.
            if (keyed && (c & 0x00FFFFFFu) == key) continue;
            line[x] = qRgb(RedComponent(c), GreenComponent(c), BlueComponent(c));
        }
    }
    return image;
}

void TPropertyImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The whole image is rendered again on every paint.
    painter.drawImage(0, 0, Render());
}

void TPropertyImage::mousePressEvent(QMouseEvent* event) {
    // The press is only forwarded, when a callback is set; it goes no further.
    if (OnMouseDown) OnMouseDown(event->position().toPoint());
}

// ---- grid increments ----------------------------------------------------------------------------

QString CheckGridIncrement(const TGridIncrementParams& p, int count) {
    // Zero or fewer shapes always fit.
    if (count <= 0) return {};
    // Shape i is placed k times per step, so the last shape, at index count − 1, sets the furthest
    // row or column. The values are held in 64 bits so the products below cannot overflow.
    const int64_t k = p.Repeat, last = count - 1;
    switch (p.Mode) {
    case giRowUp:
        // The last shape lands on row Row + last/k, which must be below Rows. Row 2, repeat 3,
        // seven shapes and four rows give 2 + 6/3 = 4, which is out. A repeat of 0 is refused.
        if (k <= 0 || p.Row + last / k >= p.Rows) return RowsOut;
        break;
    case giColUp:
        if (k <= 0 || p.Col + last / k >= p.Cols) return ColsOut;
        break;
    case giRowDown:
        // Counting down from Row to row 0 leaves k·(Row+1) places. Row 1 with repeat 2 holds at
        // most 4 shapes. A repeat of 0 holds none, so it fails here too.
        if (k * (int64_t(p.Row) + 1) < count) return RowsOut;
        break;
    case giColDown:
        if (k * (int64_t(p.Col) + 1) < count) return ColsOut;
        break;
    case giColCycle:
        // Columns Col up to Col + Cycle − 1 must exist. A cycle of 0 always passes.
        if (int64_t(p.Cols) < int64_t(p.Col) + p.Cycle) return ColsOut;
        break;
    // The same-cell and keep-row/keep-column modes never warn.
    default:
        break;
    }
    return {};
}

QString ApplyGridIncrement(const std::vector<TGraphicBase*>& shapes, const TGridIncrementParams& p) {
    const QString warning = CheckGridIncrement(p, int(std::min<size_t>(shapes.size(), INT_MAX)));
    // The whole set is checked before any shape changes, so a refusal leaves every shape as it
    // was.
    if (!warning.isEmpty()) return warning;
    // A repeat of 0 only reaches here in the modes that do not divide by it.
    const int k = std::max(p.Repeat, 1);
    for (size_t n = 0; n < shapes.size(); ++n) {
        TGraphicBase* shape = shapes[n];
        // A null entry still uses up its index, so the shapes after it keep the cells they would
        // have had.
        if (!shape) continue;
        const int i = int(std::min<size_t>(n, INT_MAX));
        switch (p.Mode) {
        case giRowUp:
            TPropertyFrm::SetGraphicCell(shape, p.Row + i / k, p.Col, p.Layer);
            break;
        case giColUp:
            TPropertyFrm::SetGraphicCell(shape, p.Row, p.Col + i / k, p.Layer);
            break;
        case giRowDown:
            // Rows go down one step for every k shapes: Row 5 with repeat 2 gives rows 5, 5, 4, 4,
            // 3.
            TPropertyFrm::SetGraphicCell(shape, p.Row - i / k, p.Col, p.Layer);
            break;
        case giColDown:
            TPropertyFrm::SetGraphicCell(shape, p.Row, p.Col - i / k, p.Layer);
            break;
        case giColCycle:
            // Columns wrap around the cycle: Col 2 with cycle 3 gives 2, 3, 4, 2, 3, … A cycle of
            // 0 keeps every shape in Col.
            TPropertyFrm::SetGraphicCell(shape, p.Row, p.Cycle > 0 ? p.Col + i % p.Cycle : p.Col, p.Layer);
            break;
        case giKeepRows:
        case giKeepCols:
            // Grid layer 0 on the page unmaps the shapes here too, rather than storing layer −1.
            if (p.Layer < 0) {
                TPropertyFrm::SetGraphicCell(shape, p.Row, p.Col, p.Layer);
            } else {
                // Only the named coordinate and the layer are written. The other coordinate keeps
                // each shape's own value.
                if (p.Mode == giKeepRows)
                    shape->SetGridRow(p.Row);
                else
                    shape->SetGridCol(p.Col);
                shape->SetDataLayer(p.Layer);
            }
            break;
        default:
            break;
        }
    }
    return {};
}

// ---- the sheet ----------------------------------------------------------------------------------

TPropertyFrm::TPropertyFrm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Caption(TMainCommand::Property));
    resize(486, 324);
    BuildPages();
    // The default colour picker, kept in a member so PickColor goes through it. A cancelled dialog
    // returns an invalid colour, which answers false and leaves the caller's colour untouched.
    ChooseColor = [this](TColor& color) {
        const QColor c = QColorDialog::getColor(ToQColor(color), this);
        if (!c.isValid()) return false;
        color = RGBColor(c.red(), c.green(), c.blue());
        return true;
    };
}

TPropertyFrm::~TPropertyFrm() = default;

// Tabs are indexed in the order they are added here. FillFromSelection shows and hides them by
// index through the pg constants, so the order here and those constants must agree.
void TPropertyFrm::BuildPages() {
    auto* top = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    top->addWidget(PageControl1);
    // The close button sits below the tabs, so it stays available whichever pages are hidden.
    Button9 = new QPushButton(QStringLiteral("关闭"), this);
    top->addLayout(ButtonRow(Button9));
    connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });

    auto page = [this](const QString& caption) {
        auto* w = new QWidget(PageControl1);
        PageControl1->addTab(w, caption);
        return w;
    };

    // 0 "大小"
    {
        QWidget* w = page(QStringLiteral("大小"));
        auto* l = new QVBoxLayout(w);
        SpinEditW = Spin(w, 1, 65535, 1);
        SpinEditH = Spin(w, 1, 65535, 1);
        // Besides keeping proportions, this box serves as a guard: the two size handlers clear it
        // while they set the other spin box, so they do not call each other back and forth.
        CheckBox6 = new QCheckBox(QStringLiteral("成比例"), w);
        CheckBox6->setChecked(true);
        Button1 = new QPushButton(QStringLiteral("应用"), w);
        l->addLayout(Captioned(w, QStringLiteral("宽度  W："), SpinEditW));
        l->addLayout(Captioned(w, QStringLiteral("高度 H："), SpinEditH));
        l->addWidget(CheckBox6);
        l->addStretch();
        l->addLayout(ButtonRow(Button1));
        connect(SpinEditW, &QSpinBox::valueChanged, this, [this] { SpinEditWChange(); });
        connect(SpinEditH, &QSpinBox::valueChanged, this, [this] { SpinEditHChange(); });
        connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    }
    // 1 "对应网格"
    {
        QWidget* w = page(QStringLiteral("对应网格"));
        auto* l = new QHBoxLayout(w);
        auto* grid = new QGroupBox(QStringLiteral("网格"), w);
        auto* gl = new QVBoxLayout(grid);
        // The page shows 1-based row, column and layer. Every reader subtracts 1, so 0 on the page
        // stands for −1.
        SpinEditRow = Spin(grid, 0, 65535, 0);
        SpinEditCol = Spin(grid, 0, 65535, 0);
        SpinEdit2 = Spin(grid, 0, 20, 1);
        SpinEdit6 = Spin(grid, 0, MaxGridLayer, 0);
        gl->addLayout(Captioned(grid, QStringLiteral("行数 "), SpinEditRow));
        gl->addLayout(Captioned(grid, QStringLiteral("列数 "), SpinEditCol));
        gl->addLayout(Captioned(grid, QStringLiteral("网格重复   "), SpinEdit2));
        gl->addLayout(Captioned(grid, QStringLiteral("网格层数   "), SpinEdit6));
        gl->addStretch();
        GroupBoxIncrement = new QGroupBox(QStringLiteral("网格增量"), w);
        auto* il = new QGridLayout(GroupBoxIncrement);
        IncrementGroup = new QButtonGroup(this);
        // Each button's id is its index here, and IncrementMode returns that id as a gi mode, so
        // this order must follow those constants.
        const QString texts[giModeCount] = {QStringLiteral("所有图元的网格相同   "),
                                            QStringLiteral("行数不变"),
                                            QStringLiteral("列数不变"),
                                            QStringLiteral("行数增1"),
                                            QStringLiteral("列数增1"),
                                            QStringLiteral("行数减1"),
                                            QStringLiteral("列数减1"),
                                            QStringLiteral("列循环增1")};
        for (int i = 0; i < giModeCount; ++i) {
            IncrementButtons[i] = new QRadioButton(texts[i], GroupBoxIncrement);
            IncrementGroup->addButton(IncrementButtons[i], i);
            il->addWidget(IncrementButtons[i], i, 0);
            // Every toggle runs RadioButton10Click again, which shows the cycle length only in
            // column-cycle mode.
            connect(IncrementButtons[i], &QRadioButton::toggled, this, [this] { RadioButton10Click(); });
        }
        // The cycle length sits in the column-cycle row: 0 to 300, 3 to start.
        SpinEdit1 = Spin(GroupBoxIncrement, 0, 300, 3);
        il->addWidget(SpinEdit1, giColCycle, 1);
        IncrementButtons[giColUp]->setChecked(true);
        Button2 = new QPushButton(QStringLiteral("应用"), w);
        auto* right = new QVBoxLayout;
        right->addWidget(GroupBoxIncrement);
        right->addLayout(ButtonRow(Button2));
        l->addWidget(grid);
        l->addLayout(right);
        connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
        // Run once so the cycle box starts hidden under the default column mode.
        RadioButton10Click();
    }
    // 2 "外框"
    {
        QWidget* w = page(QStringLiteral("外框"));
        auto* l = new QVBoxLayout(w);
        SpinEditPenWidth = new TXSpinEdit(w);
        // The width moves in half-pixel steps; LoadFromGraphic converts from the 16.16 field.
        SpinEditPenWidth->Increment = 0.5;
        // A pen is never narrower than nothing, and no wider than its 16.16 field holds.
        SpinEditPenWidth->MinValue = 0;
        SpinEditPenWidth->MaxValue = MaxPenWidth;
        SpinEditPenWidth->SetValue(1);
        Panel5 = new TColorLabel(w);
        CheckBox4 = new QCheckBox(QStringLiteral("实心"), w);
        LabelBrush = new QLabel(QStringLiteral("实心颜色   "), w);
        Panel6 = new TColorLabel(w);
        Button3 = new QPushButton(QStringLiteral("确定"), w);
        l->addLayout(Captioned(w, QStringLiteral("宽度  "), SpinEditPenWidth));
        l->addLayout(Captioned(w, QStringLiteral("外框颜色   "), Panel5));
        l->addWidget(CheckBox4);
        l->addLayout(Captioned(LabelBrush, Panel6));
        l->addStretch();
        l->addLayout(ButtonRow(Button3));
        connect(Panel5, &TColorLabel::Clicked, this, [this](TColorLabel* p) { Panel5Click(p); });
        // Both colour panels share one handler, which picks a colour for the panel that sent the
        // click.
        connect(Panel6, &TColorLabel::Clicked, this, [this](TColorLabel* p) { Panel5Click(p); });
        connect(CheckBox4, &QCheckBox::clicked, this, [this] { CheckBox4Click(); });
        connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
        // Run once so the brush colour starts hidden while the filled box is unchecked.
        CheckBox4Click();
    }
    // 3 "动态色"
    {
        QWidget* w = page(QStringLiteral("动态色"));
        auto* l = new QVBoxLayout(w);
        auto* box = new QGroupBox(QStringLiteral("填色"), w);
        auto* bl = new QVBoxLayout(box);
        CheckBoxR = new QCheckBox(QStringLiteral("红"), box);
        CheckBoxG = new QCheckBox(QStringLiteral("绿"), box);
        CheckBoxB = new QCheckBox(QStringLiteral("蓝"), box);
        LabelR = new TColorLabel(box);
        LabelG = new TColorLabel(box);
        LabelB = new TColorLabel(box);
        // Starting colours only; LoadFromGraphic replaces them with the shape's own.
        LabelR->SetColor(RGBColor(255, 0, 0));
        LabelG->SetColor(RGBColor(0, 255, 0));
        LabelB->SetColor(RGBColor(0, 0, 255));
        bl->addLayout(Captioned(CheckBoxR, LabelR));
        bl->addLayout(Captioned(CheckBoxG, LabelG));
        bl->addLayout(Captioned(CheckBoxB, LabelB));
        CheckBox7 = new QCheckBox(QStringLiteral("全选"), box);
        bl->addWidget(CheckBox7);
        Button5 = new QPushButton(QStringLiteral("应用"), w);
        l->addWidget(box);
        l->addStretch();
        l->addLayout(ButtonRow(Button5));
        for (TColorLabel* label : {LabelR, LabelG, LabelB})
            connect(label, &TColorLabel::Clicked, this, [this](TColorLabel* c) { LabelRClick(c); });
        connect(CheckBox7, &QCheckBox::clicked, this, [this] { CheckBox7Click(); });
        connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    }
    // 4 "灯带"
    {
        QWidget* w = page(QStringLiteral("灯带"));
        auto* l = new QVBoxLayout(w);
        ComboBox1 = new QComboBox(w);
        // Index 0 stands for chaser kind 3 and index 1 for kind 4, in both FillLightStrip and
        // Button4Click.
        ComboBox1->addItems({QStringLiteral("３路跑马灯"), QStringLiteral("４路跑马灯")});
        ComboBox1->setCurrentIndex(0);
        SpinEdit3 = Spin(w, 1, 10, 2);
        SpinEdit4 = Spin(w, 1, 100, 1);
        ComboBox2 = new QComboBox(w);
        ComboBox2->addItems({QStringLiteral("正方向"), QStringLiteral("反方向"), QStringLiteral("双向")});
        // The direction index is stored as the strip's Direction value.
        ComboBox2->setCurrentIndex(2);
        Label22 = new TColorLabel(w);
        Label22->SetColor(RGBColor(255, 255, 0));
        SpinEdit5 = Spin(w, INT_MIN, INT_MAX, 1);
        Button4 = new QPushButton(QStringLiteral("应用"), w);
        l->addLayout(Captioned(w, QStringLiteral("灯带数量　　"), ComboBox1));
        l->addLayout(Captioned(w, QStringLiteral("灯泡大小　　"), SpinEdit3));
        l->addLayout(Captioned(w, QStringLiteral("灯泡间距　"), SpinEdit4));
        l->addLayout(Captioned(w, QStringLiteral("灯带方向　　"), ComboBox2));
        l->addLayout(Captioned(w, QStringLiteral("灯带颜色    "), Label22));
        l->addLayout(Captioned(w, QStringLiteral("跑动速度     "), SpinEdit5));
        l->addStretch();
        l->addLayout(ButtonRow(Button4));
        connect(Label22, &TColorLabel::Clicked, this, [this] { Label22Click(); });
        connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    }
    // 5 "多边形"
    {
        QWidget* w = page(QStringLiteral("多边形"));
        auto* l = new QHBoxLayout(w);
        auto* left = new QVBoxLayout;
        // Corner counts run from 3 to 100. The preview is drawn only from the change handler.
        SpinEditPolygonCount = Spin(w, 3, 100, 5);
        Button6 = new QPushButton(QStringLiteral("应用"), w);
        left->addLayout(Captioned(w, QStringLiteral("点/边数(N)      "), SpinEditPolygonCount));
        left->addStretch();
        left->addLayout(ButtonRow(Button6));
        ImagePolygon = new TClickImage(PreviewSize, PreviewSize, w);
        l->addLayout(left);
        l->addWidget(ImagePolygon);
        connect(SpinEditPolygonCount, &QSpinBox::valueChanged, this,
                [this] { SpinEditPolygonCountChange(); });
        connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    }
    // 6 "多角星形"
    {
        QWidget* w = page(QStringLiteral("多角星形"));
        auto* l = new QHBoxLayout(w);
        auto* left = new QVBoxLayout;
        SpinEditPolyStarCount = Spin(w, 3, 100, 5);
        TrackBarSharp = new QSlider(Qt::Horizontal, w);
        TrackBarSharp->setRange(0, 100);
        // Sharpness runs from 0 to 100. Both the count and the slider redraw the star preview.
        TrackBarSharp->setValue(38);
        Button7 = new QPushButton(QStringLiteral("应用"), w);
        left->addLayout(Captioned(w, QStringLiteral("点/边数(N)      "), SpinEditPolyStarCount));
        left->addLayout(Captioned(w, QStringLiteral("锐利程度     "), TrackBarSharp));
        left->addStretch();
        left->addLayout(ButtonRow(Button7));
        ImageStar = new TClickImage(PreviewSize, PreviewSize, w);
        l->addLayout(left);
        l->addWidget(ImageStar);
        connect(SpinEditPolyStarCount, &QSpinBox::valueChanged, this,
                [this] { SpinEditPolyStarCountChange(); });
        connect(TrackBarSharp, &QSlider::valueChanged, this, [this] { SpinEditPolyStarCountChange(); });
        connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    }
    // 7 "弧形"
    {
        QWidget* w = page(QStringLiteral("弧形"));
        auto* l = new QVBoxLayout(w);
        SpinEdit1StartDegree = Spin(w, 0, 360, 0);
        SpinEdit1EndDegree = Spin(w, 0, 360, 0);
        Button8 = new QPushButton(QStringLiteral("应用"), w);
        l->addLayout(Captioned(w, QStringLiteral("起始角度：  "), SpinEdit1StartDegree));
        l->addLayout(Captioned(w, QStringLiteral("结束角度：  "), SpinEdit1EndDegree));
        l->addStretch();
        l->addLayout(ButtonRow(Button8));
        connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
    }
    // 8 "图形"
    {
        QWidget* w = page(QStringLiteral("图形"));
        auto* l = new QHBoxLayout(w);
        auto* left = new QVBoxLayout;
        Panel4 = new TColorLabel(w);
        Panel4->SetColor(RGBColor(255, 255, 255));
        CheckBox5 = new QCheckBox(QStringLiteral("透明"), w);
        Button11 = new QPushButton(QStringLiteral("打开图片"), w);
        Button10 = new QPushButton(QStringLiteral("应用"), w);
        left->addLayout(Captioned(w, QStringLiteral("透明色"), Panel4));
        left->addWidget(CheckBox5);
        left->addWidget(Button11);
        left->addStretch();
        left->addLayout(ButtonRow(Button10));
        Image1 = new TPropertyImage(w);
        // A click on the preview picks the transparent key colour from that pixel.
        Image1->OnMouseDown = [this](QPoint pos) { Image1MouseDown(pos); };
        l->addLayout(left);
        l->addWidget(Image1);
        connect(Panel4, &TColorLabel::Clicked, this, [this](TColorLabel* p) { Panel5Click(p); });
        connect(Button11, &QPushButton::clicked, this, [this] { Button11Click(); });
        connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
    }
    // 9 "空中玫瑰"
    {
        QWidget* w = page(QStringLiteral("空中玫瑰"));
        auto* l = new QHBoxLayout(w);
        auto* left = new QVBoxLayout;
        Edit1 = new QLineEdit(w);
        Edit2 = new QLineEdit(w);
        // The angles are free text, parsed by Button12Click in the user's locale. Steps and speed
        // take any int.
        SpinEdit7 = Spin(w, INT_MIN, INT_MAX, 0);
        SpinEdit8 = Spin(w, INT_MIN, INT_MAX, 0);
        Button12 = new QPushButton(QStringLiteral("确定"), w);
        left->addLayout(Captioned(w, QStringLiteral("起始角度      "), Edit1));
        left->addLayout(Captioned(w, QStringLiteral("结束角度       "), Edit2));
        left->addLayout(Captioned(w, QStringLiteral("多少步     "), SpinEdit7));
        left->addLayout(Captioned(w, QStringLiteral("速度   "), SpinEdit8));
        left->addStretch();
        auto* box = new QGroupBox(QStringLiteral("旋转点"), w);
        auto* bl = new QGridLayout(box);
        RadioGroup1 = new QButtonGroup(this);
        for (int i = 0; i < 9; ++i) {
            // Filled column by column, as the anchors are numbered.
            RotationButtons[i] = new QRadioButton(box);
            RadioGroup1->addButton(RotationButtons[i], i);
            // Id i goes to row i % 3 and column i / 3, so id 4 is the centre and id 5 the bottom
            // of the middle column.
            bl->addWidget(RotationButtons[i], i % 3, i / 3);
        }
        // The centre anchor is the default, and the fallback for out-of-range rotation points.
        RotationButtons[4]->setChecked(true);
        auto* right = new QVBoxLayout;
        right->addWidget(box);
        right->addStretch();
        right->addLayout(ButtonRow(Button12));
        l->addLayout(left);
        l->addLayout(right);
        connect(Button12, &QPushButton::clicked, this, [this] { Button12Click(); });
    }
}

void TPropertyFrm::done(int result) {
    // The shapes may be freed once the sheet is closed: no pointer to them outlives the showing.
    Selection.clear();
    QDialog::done(result);
}

void TPropertyFrm::Repaint() {
    // Nothing is repainted when no callback is set.
    if (OnViewChanged) OnViewChanged();
}

int TPropertyFrm::IncrementMode() const {
    const int id = IncrementGroup->checkedId();
    // When no mode is checked, the same-cell mapping applies.
    return id < 0 ? giSameCell : id;
}

// ---- filling ------------------------------------------------------------------------------------

void TPropertyFrm::LoadFromGraphic(TGraphicBase* shape) {
    if (!shape) return;
    // The transformation is updated first, so the bounds reflect the shape's current geometry.
    shape->UpdateTransformation();
    QRect bounds;
    shape->GetBoundsRect(bounds);
    // Proportions are turned off while both sizes load, so neither change handler rescales the
    // other value; they come back on afterwards.
    CheckBox6->setChecked(false);
    SpinEditW->setValue(bounds.width());
    SpinEditH->setValue(bounds.height());
    CheckBox6->setChecked(true);

    // A shape with either coordinate negative counts as unmapped, and its layer shows as 0.
    const bool unmapped = shape->GetGridRow() < 0 || shape->GetGridCol() < 0;
    // −1 shows as 0. The sum is made in 64 bits and clamped to the spin box's range, so a large
    // stored row cannot overflow.
    SpinEditRow->setValue(Clamp(int64_t(shape->GetGridRow()) + 1, 0, SpinEditRow->maximum()));
    SpinEditCol->setValue(Clamp(int64_t(shape->GetGridCol()) + 1, 0, SpinEditCol->maximum()));
    SpinEdit6->setValue(unmapped ? 0 : Clamp(int64_t(shape->GetDataLayer()) + 1, 0, SpinEdit6->maximum()));

    // The pen width is 16.16 fixed point: 98304 shows as 1.5.
    SpinEditPenWidth->SetValue(static_cast<long double>(shape->GetPenWidth()) / 65536.0L);
    Panel5->SetColor(shape->GetPenColor());
    Panel6->SetColor(shape->GetBrushColor());
    CheckBox4->setChecked(shape->GetFilled());
    LabelR->SetColor(shape->GetRedColor());
    LabelG->SetColor(shape->GetGreenColor());
    LabelB->SetColor(shape->GetBlueColor());
    // Bit 1 is red, bit 2 green and bit 4 blue, the same bits Button5Click writes.
    const uint8_t mode = shape->GetChannelMode();
    CheckBoxR->setChecked(mode & 1);
    CheckBoxG->setChecked(mode & 2);
    CheckBoxB->setChecked(mode & 4);
}

void TPropertyFrm::FillLightStrip(TGraphicBase* shape) {
    auto* strip = dynamic_cast<TDengDaiState*>(shape->State.get());
    // Only a TDengDaiState state fills the strip page.
    if (!strip) return;
    // A damaged record may carry any kind or direction: the nearest entry is shown.
    ComboBox1->setCurrentIndex(Clamp(int64_t(strip->ChaserKind) - 3, 0, 1));
    SpinEdit3->setValue(strip->BulbSize);
    SpinEdit4->setValue(strip->Spacing);
    ComboBox2->setCurrentIndex(std::min<int>(strip->Direction, 2));
    SpinEdit5->setValue(strip->Speed);
    Label22->SetColor(strip->BulbColor);
}

/// The type page of a shape type code, or -1; a picture has its page only when it is alone.
static int TypePage(int code, bool alone) {
    switch (code) {
    case tcArc:
        return TPropertyFrm::pgArc;
    case tcPolygon:
        return TPropertyFrm::pgPolygon;
    case tcPolyStar:
        return TPropertyFrm::pgStar;
    case tcGraphicBitmap:
        return alone ? TPropertyFrm::pgPicture : -1;
    case tcLightGraphic:
        return TPropertyFrm::pgLight;
    default:
        return -1;
    }
}

void TPropertyFrm::FillFromSelection(const std::vector<TGraphicBase*>& selection) {
    Selection.clear();
    for (TGraphicBase* shape : selection)
        if (shape) Selection.push_back(shape);

    // Pages before pgLightStrip stay visible for every selection; the rest are shown below only
    // when they fit.
    for (int i = pgLightStrip; i < pgCount; ++i)
        PageControl1->setTabVisible(i, false);
    GroupBoxIncrement->setVisible(true);
    setWindowTitle(Caption(TMainCommand::Property));
    // An empty selection loads no values and opens the size page.
    if (Selection.empty()) {
        PageControl1->setCurrentIndex(pgSize);
        return;
    }
    TGraphicBase* first = Selection.front();
    LoadFromGraphic(first);
    // setChecked does not emit clicked, so brush visibility is synchronised with the loaded filled
    // flag by hand.
    CheckBox4Click();

    // Only the low seven bits of the type code are compared.
    auto code = [](TGraphicBase* s) { return s->GetTypeCode() & 0x7F; };
    int typePage = -1;
    if (Selection.size() == 1) {
        // The increment box shows for a single shape only when that shape is a group. Its members
        // are what get incremented.
        GroupBoxIncrement->setVisible(dynamic_cast<TGroup*>(first) != nullptr);
        typePage = TypePage(code(first), true);
    } else if (std::all_of(Selection.begin(), Selection.end(),
                           [&](TGraphicBase* s) { return code(s) == code(first); })) {
        typePage = TypePage(code(first), false);
    }

    // Each page is filled from the first shape, when it is of the page's class.
    switch (typePage) {
    case pgArc:
        if (auto* arc = dynamic_cast<TArc*>(first)) {
            setWindowTitle(QStringLiteral("弧形属性"));
            SpinEdit1StartDegree->setValue(SafeRound(arc->StartAngle));
            SpinEdit1EndDegree->setValue(SafeRound(arc->EndAngle));
        } else
            typePage = -1;
        break;
    case pgPolygon:
        if (auto* polygon = dynamic_cast<TPolygon*>(first)) {
            setWindowTitle(QStringLiteral("多边形属性"));
            SpinEditPolygonCount->setValue(polygon->CornerCount);
        } else
            typePage = -1;
        break;
    case pgStar:
        if (auto* star = dynamic_cast<TPolyStar*>(first)) {
            setWindowTitle(QStringLiteral("多角星属性"));
            SpinEditPolyStarCount->setValue(star->PointCount);
            TrackBarSharp->setValue(star->Sharpness);
        } else
            typePage = -1;
        break;
    case pgPicture:
        if (auto* picture = dynamic_cast<TGraphicBitmap*>(first)) {
            Image1->Bitmap = picture->Picture;
            Image1->setFixedSize(PictureWidth, PictureHeight);
            Image1->update();
            Panel4->SetColor(WinColor(picture->Picture.OuterColor));
            CheckBox5->setChecked(picture->Picture.DrawMode == dmTransparent);
        } else
            typePage = -1;
        break;
    case pgLight:
        if (auto* light = dynamic_cast<TLightGraphic*>(first)) {
            setWindowTitle(PageControl1->tabText(pgLight));
            const QLocale locale;
            // Fifteen significant digits in the user's locale, matching the locale parsing in
            // Button12Click.
            Edit1->setText(locale.toString(double(light->StartAngle), 'g', 15));
            Edit2->setText(locale.toString(double(light->EndAngle), 'g', 15));
            SpinEdit7->setValue(light->StepCount);
            SpinEdit8->setValue(light->Speed);
            const int point =
                light->RotationPoint >= 0 && light->RotationPoint < 9 ? light->RotationPoint : 4;
            RotationButtons[point]->setChecked(true);
        } else
            typePage = -1;
        break;
    default:
        break;
    }
    if (typePage >= 0) PageControl1->setTabVisible(typePage, true);

    // The strip page is independent of the type page and depends on the first shape alone.
    if (first->StateKind == skDengDai) {
        PageControl1->setTabVisible(pgLightStrip, true);
        FillLightStrip(first);
    }
    // If the open tab was just hidden, the sheet falls back to the size page.
    if (!PageControl1->isTabVisible(PageControl1->currentIndex())) PageControl1->setCurrentIndex(pgSize);
}

// ---- "大小" -------------------------------------------------------------------------------------

void TPropertyFrm::NoteChange() {
    // Each apply step calls this once, before its first shape changes.
    if (BeforeChange) BeforeChange();
}

void TPropertyFrm::Button1Click() {
    if (!Selection.empty()) NoteChange();
    // The resize runs even on an empty selection. accept closes the sheet.
    ResizeShapesTo(Selection, SpinEditW->value(), SpinEditH->value());
    Repaint();
    accept();
}

void TPropertyFrm::SpinEditWChange() {
    if (Selection.empty() || !CheckBox6->isChecked()) return;
    CheckBox6->setChecked(false);
    QRect bounds;
    Selection.front()->GetBoundsRect(bounds);
    if (bounds.width() > 0)
        SpinEditH->setValue(SafeRound(double(SpinEditW->value()) * bounds.height() / bounds.width()));
    CheckBox6->setChecked(true);
}

void TPropertyFrm::SpinEditHChange() {
    if (Selection.empty() || !CheckBox6->isChecked()) return;
    CheckBox6->setChecked(false);
    QRect box;
    Selection.front()->GetRegionBox(box);
    if (box.height() > 0)
        SpinEditW->setValue(SafeRound(double(SpinEditH->value()) * box.width() / box.height()));
    CheckBox6->setChecked(true);
}

// ---- "对应网格" ---------------------------------------------------------------------------------

void TPropertyFrm::SetGraphicCell(TGraphicBase* shape, int row, int col, int layer) {
    if (!shape) return;
    // A negative layer unmaps the shape: layer 0 with row and column −1, which LoadFromGraphic
    // reads back as unmapped.
    if (layer < 0) {
        shape->SetDataLayer(0);
        shape->SetGridRow(-1);
        shape->SetGridCol(-1);
    } else {
        shape->SetDataLayer(layer);
        shape->SetGridRow(row);
        shape->SetGridCol(col);
    }
}

bool TPropertyFrm::ApplyIncrementMapping(const std::vector<TGraphicBase*>& shapes) {
    const TFrameDataLayer* grid = CurrentGridLayer ? CurrentGridLayer() : nullptr;
    TGridIncrementParams p;
    p.Mode = IncrementMode();
    p.Row = SpinEditRow->value() - 1;
    p.Col = SpinEditCol->value() - 1;
    p.Layer = SpinEdit6->value() - 1;
    p.Repeat = SpinEdit2->value();
    p.Cycle = SpinEdit1->value();
    // Without a grid layer the size counts as 0×0, so every row-up and column-up mapping is
    // refused.
    p.Rows = grid ? grid->Rows() : 0;
    p.Cols = grid ? grid->Cols() : 0;
    const QString warning = ApplyGridIncrement(shapes, p);
    // On a refusal the warning is shown and false tells the caller to keep the sheet open.
    if (warning.isEmpty()) return true;
    if (Ui) Ui->Warning(warning);
    return false;
}

void TPropertyFrm::Button2Click() {
    const TFrameDataLayer* grid = CurrentGridLayer ? CurrentGridLayer() : nullptr;
    // Mapping needs a grid layer to check against; without one the user is warned and nothing
    // changes.
    if (!grid) {
        if (Ui) Ui->Warning(QStringLiteral("请先编程序,在对应网格"));
        return;
    }
    if (Selection.empty()) return;
    NoteChange();
    const int r0 = SpinEditRow->value() - 1, c0 = SpinEditCol->value() - 1, l0 = SpinEdit6->value() - 1;
    if (Selection.size() == 1) {
        TGraphicBase* shape = Selection.front();
        if (auto* group = dynamic_cast<TGroup*>(shape)) {
            std::vector<TGraphicBase*> members;
            for (int i = 0; i < group->GetChildCount(); ++i)
                members.push_back(group->GetChild(i));
            // The members' mapping is checked before the group passes its cell on, so that a
            // mapping that does not fit leaves every shape as it was.
            TGridIncrementParams p;
            p.Mode = IncrementMode();
            p.Row = r0, p.Col = c0, p.Layer = l0;
            p.Repeat = SpinEdit2->value(), p.Cycle = SpinEdit1->value();
            p.Rows = grid->Rows(), p.Cols = grid->Cols();
            const QString warning = CheckGridIncrement(p, int(members.size()));
            if (!warning.isEmpty()) {
                if (Ui) Ui->Warning(warning);
                return;
            }
            // The group takes the start cell, and its members are then spread from that same cell.
            SetGraphicCell(group, r0, c0, l0);
            if (!ApplyIncrementMapping(members)) return;
        } else {
            SetGraphicCell(shape, r0, c0, l0);
        }
    } else {
        // In same-cell mode every shape gets the one cell. Other modes spread the shapes in
        // selection order.
        if (IncrementMode() == giSameCell)
            for (TGraphicBase* shape : Selection)
                SetGraphicCell(shape, r0, c0, l0);
        else if (!ApplyIncrementMapping(Selection))
            return;
    }
    // A refused mapping returns early, so the sheet stays open for correction.
    Repaint();
    accept();
}

void TPropertyFrm::RadioButton10Click() {
    SpinEdit1->setVisible(IncrementButtons[giColCycle]->isChecked());
}

// ---- "外框" and "动态色" --------------------------------------------------------------------------

void TPropertyFrm::Button3Click() {
    // The width is clamped before scaling, so the largest value, 32767 × 65536 = 2147418112, still
    // fits an int. For example, 1.5 becomes 98304.
    const double width = std::clamp<double>(double(SpinEditPenWidth->Value()), 0, MaxPenWidth);
    NoteChange();
    // All four outline values are written to every shape, whether or not the user changed them.
    for (TGraphicBase* shape : Selection) {
        shape->SetPenColor(Panel5->Color());
        shape->SetPenWidth(TFixed(std::lround(width * 65536.0)));
        shape->SetBrushColor(Panel6->Color());
        shape->SetFilled(CheckBox4->isChecked());
    }
    Repaint();
}

void TPropertyFrm::CheckBox4Click() {
    const bool filled = CheckBox4->isChecked();
    // The brush colour means something only for a filled shape.
    Panel6->setVisible(filled);
    LabelBrush->setVisible(filled);
}

void TPropertyFrm::Button5Click() {
    // All three channels checked give 7; red with blue gives 5.
    const uint8_t mode = uint8_t((CheckBoxR->isChecked() ? 1 : 0) + (CheckBoxG->isChecked() ? 2 : 0) +
                                 (CheckBoxB->isChecked() ? 4 : 0));
    NoteChange();
    for (TGraphicBase* shape : Selection) {
        shape->SetRedColor(LabelR->Color());
        shape->SetGreenColor(LabelG->Color());
        shape->SetBlueColor(LabelB->Color());
        shape->SetChannelMode(mode);
    }
    Repaint();
}

void TPropertyFrm::CheckBox7Click() {
    const bool on = CheckBox7->isChecked();
    // Only a click on the select-all box reaches this, so setting the three boxes does not call
    // back.
    for (QCheckBox* box : {CheckBoxR, CheckBoxG, CheckBoxB})
        box->setChecked(on);
}

void TPropertyFrm::PickColor(TColorLabel* label) {
    if (!label) return;
    TColor color = label->Color();
    // The label keeps its colour unless the chooser reports a pick.
    if (ChooseColor && ChooseColor(color)) label->SetColor(color);
}

void TPropertyFrm::LabelRClick(TColorLabel* label) {
    PickColor(label);
}

void TPropertyFrm::Panel5Click(TColorLabel* panel) {
    PickColor(panel);
}

void TPropertyFrm::Label22Click() {
    PickColor(Label22);
}

// ---- "灯带" -------------------------------------------------------------------------------------

void TPropertyFrm::Button4Click() {
    NoteChange();
    for (TGraphicBase* shape : Selection) {
        // Only strip shapes with a TDengDaiState state change; the others are skipped.
        if (shape->StateKind != skDengDai) continue;
        auto* strip = dynamic_cast<TDengDaiState*>(shape->State.get());
        if (!strip) continue;
        strip->BulbSize = SpinEdit3->value();
        strip->Spacing = SpinEdit4->value();
        strip->Speed = SpinEdit5->value();
        strip->BulbColor = Label22->Color();
        strip->ChaserKind = ComboBox1->currentIndex() == 1 ? 4 : 3;
        // A combo box with nothing selected reports −1, which is stored as 0.
        strip->Direction = uint8_t(std::max(ComboBox2->currentIndex(), 0));
    }
    Repaint();
}

// ---- type pages ---------------------------------------------------------------------------------

void TPropertyFrm::Button6Click() {
    NoteChange();
    for (TGraphicBase* shape : Selection)
        if (auto* polygon = dynamic_cast<TPolygon*>(shape)) {
            polygon->CornerCount = SpinEditPolygonCount->value();
            // The outline is rebuilt from the new corner count; shapes of other classes are
            // untouched.
            polygon->UpdatePoints();
        }
    Repaint();
}

void TPropertyFrm::Button7Click() {
    NoteChange();
    for (TGraphicBase* shape : Selection)
        if (auto* star = dynamic_cast<TPolyStar*>(shape)) {
            star->PointCount = SpinEditPolyStarCount->value();
            star->Sharpness = TrackBarSharp->value();
            star->UpdatePoints();
        }
    Repaint();
}

void TPropertyFrm::Button8Click() {
    NoteChange();
    for (TGraphicBase* shape : Selection)
        if (auto* arc = dynamic_cast<TArc*>(shape)) {
            // Whole degrees from 0 to 360 are stored as floats.
            arc->StartAngle = float(SpinEdit1StartDegree->value());
            arc->EndAngle = float(SpinEdit1EndDegree->value());
            arc->UpdatePoints();
        }
    Repaint();
}

void TPropertyFrm::Button12Click() {
    // Both angles are read before any light changes: a text that is no number changes nothing.
    const QLocale locale;
    bool okStart = false, okEnd = false;
    // Surrounding spaces are ignored, and the decimal separator follows the user's locale.
    const double start = locale.toDouble(Edit1->text().trimmed(), &okStart);
    const double end = locale.toDouble(Edit2->text().trimmed(), &okEnd);
    if (!okStart || !okEnd || !std::isfinite(start) || !std::isfinite(end)) {
        // The message names the first field that failed.
        const QString bad = !okStart || !std::isfinite(start) ? Edit1->text() : Edit2->text();
        if (Ui) Ui->Error(QStringLiteral("“%1”不是有效的数值").arg(bad));
        return;
    }
    // With no anchor checked, anchor 0 is used.
    const int point = std::max(RadioGroup1->checkedId(), 0);
    NoteChange();
    for (TGraphicBase* shape : Selection)
        if (auto* light = dynamic_cast<TLightGraphic*>(shape)) {
            light->StartAngle = float(start);
            light->EndAngle = float(end);
            light->StepCount = SpinEdit7->value();
            light->Speed = SpinEdit8->value();
            light->SetRotationPoint(point);
        }
    Repaint();
}

// ---- "图形" -------------------------------------------------------------------------------------

void TPropertyFrm::Button10Click() {
    // Only a single selected picture takes the key.
    if (Selection.size() != 1) return;
    auto* picture = dynamic_cast<TGraphicBitmap*>(Selection.front());
    if (!picture) return;
    TBusyCursor busy(Ui);
    NoteChange();
    // The key keeps RGB only. In opaque mode it is stored but not applied to the pixels.
    const TColor32 key = Color32FromWinColor(Panel4->Color()) & 0x00FFFFFFu;
    picture->Picture.OuterColor = key;
    if (CheckBox5->isChecked()) {
        picture->Picture.DrawMode = dmTransparent;
        ApplyColourKey(picture->Picture, key);
    } else {
        picture->Picture.DrawMode = dmOpaque;
    }
    Repaint();
}

void TPropertyFrm::Button11Click() {
    // Loading needs the callback, and a picture as the first selected shape.
    if (Selection.empty() || !LoadPictureInto) return;
    auto* picture = dynamic_cast<TGraphicBitmap*>(Selection.front());
    if (!picture || !Ui) return;
    const QString file = Ui->OpenFileName(
        QString(), QStringLiteral("图片文件(*.bmp;*.png;*.jpg;*.jpeg)|*.bmp;*.png;*.jpg;*.jpeg"));
    if (file.isEmpty()) return;
    try {
        // Loaded into a copy first: a file that cannot be read leaves the picture as it was.
        TBitmap32 loaded;
        LoadPictureInto(file, loaded);
        // The change is noted only after the file has loaded, so a failed load reports nothing as
        // changed.
        NoteChange();
        // The assignment goes through the TBitmap32 base.
        static_cast<TBitmap32&>(picture->Picture) = loaded;
    } catch (const std::exception& e) {
        Ui->Error(UserMessage(e));
        return;
    }
    // The shape is told its picture changed, then the preview is refreshed.
    picture->PictureChanged();
    Image1->Bitmap = picture->Picture;
    Image1->update();
    Repaint();
}

void TPropertyFrm::Image1MouseDown(QPoint pos) {
    const QPoint p = Image1->BitmapPixelAt(pos);
    // A click outside the bitmap, or on an empty one, does nothing.
    if (p.x() < 0) return;
    const TColor32 pixel = Image1->Bitmap.Pixel(p.x(), p.y());
    Panel4->SetColor(WinColor(pixel));
    // Only the preview and Panel4 change here; Button10Click later reads the key from Panel4.
    Image1->Bitmap.OuterColor = pixel & 0x00FFFFFFu;
    Image1->Bitmap.DrawMode = CheckBox5->isChecked() ? dmTransparent : dmOpaque;
    Image1->update();
}

// ---- previews -----------------------------------------------------------------------------------

void TPropertyFrm::DrawPreview(TClickImage* image) {
    QImage& canvas = image->Picture();
    canvas.fill(Qt::white);
    // At least two points are needed for an outline; otherwise the preview is left blank.
    if (PreviewPoints.size() >= 2) {
        QPainter painter(&canvas);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        painter.drawPolygon(PreviewPoints.data(), int(PreviewPoints.size()));
    }
    image->Refresh();
}

void TPropertyFrm::SpinEditPolygonCountChange() {
    // The outline is drawn in the preview's own pixels.
    const QImage& canvas = ImagePolygon->Picture();
    const int n = std::max(SpinEditPolygonCount->value(), 3);
    const TDoublePoint centre{double(canvas.width() / 2),
                              double(std::min(canvas.height(), canvas.width()) / 2)};
    const TDoublePoint first{centre.X, 5.0};
    PreviewPoints.assign(size_t(n) + 1, QPoint());
    for (int i = 0; i < n; ++i) {
        TDoublePoint p = first;
        // Vertex i is the top vertex turned by 2πi/n: with n = 4 they lie 90° apart.
        Functs::RotatePoint(p, centre, 2 * std::numbers::pi * i / n);
        PreviewPoints[size_t(i)] = Functs::RoundPoint(p);
    }
    // The extra point repeats the first, closing the outline.
    PreviewPoints[size_t(n)] = PreviewPoints[0];
    DrawPreview(ImagePolygon);
}

void TPropertyFrm::SpinEditPolyStarCountChange() {
    const QImage& canvas = ImageStar->Picture();
    const int n = std::max(SpinEditPolyStarCount->value(), 3);
    const int a = std::min(canvas.height(), canvas.width()) / 2;
    const double sharpness = TrackBarSharp->value();
    const TDoublePoint centre{double(canvas.width() / 2), double(a)};
    const TDoublePoint tip{centre.X, 5.0};
    // The inner corners sit at height 5 + (a − 5)(100 − s)/100. With a = 60 and sharpness 38, that
    // is 39.1, a radius of about 20.9. Sharpness 100 puts them on the tips' radius, and 0 puts
    // them at the centre.
    const TDoublePoint inner{centre.X, 5.0 + (a - 5) * (100.0 - sharpness) / 100.0};
    PreviewPoints.assign(size_t(2 * n) + 1, QPoint());
    for (int i = 0; i < 2 * n; ++i) {
        TDoublePoint p = i % 2 == 0 ? tip : inner;
        // Even indices are tips and odd ones inner corners, each turned by πi/n, so 2n points
        // alternate around the centre.
        Functs::RotatePoint(p, centre, std::numbers::pi * i / n);
        PreviewPoints[size_t(i)] = Functs::RoundPoint(p);
    }
    PreviewPoints[size_t(2 * n)] = PreviewPoints[0];
    DrawPreview(ImageStar);
}

void TPropertyFrm::Button9Click() {
    // Closing applies nothing; each page's own button has already written its changes.
    accept();
}
