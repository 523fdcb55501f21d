/*
 * Paints and drives the palette window: a library image of colours derived from the host's palette
 * layer, and a strip showing the palette being built. InitLibrary, SizeLibrary and DrawLibrary run
 * in that order whenever the layer, level count, mode or start and end colours change, sharing
 * Levels, BaseColors and Library. Clicks on the library read back the pixel under the cursor, set
 * the three colour bars and append to EditPalette, and moving the bars rewrites the picked library
 * cell. The host's palette changes only when "隐藏" hands EditPalette over.
 */
#include "editors/ColorUnit.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/Errors.h"
#include "editors/Unit5.h"

using namespace PaletteFile;

namespace {

// Converts a TColor to a Qt colour channel by channel; FromRgb below goes the other way for pixels
// read back from the library image.
QColor ToQColor(TColor c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

TColor FromRgb(QRgb rgb) {
    return RGBColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// Pixels of this colour are the library's rules and frame: no colour.
const QColor NoColour(253, 253, 253);
// Compared with colours read back from the library image: a pixel equal to it is a rule, the frame
// or a gap, never a colour to pick.
constexpr TColor NoColourValue = 0xFDFDFD;

// The level counts of ComboBox1 in item order; index 1, 16 levels, is the item shown.
const int LevelItems[] = {8, 16, 32, 64, 128};

// Size of the palette image "色盘".
constexpr int PaletteImageWidth = 640;
constexpr int PaletteImageHeight = 34;

} // namespace

void DrawEmptyPalette(QImage& image) {
    if (image.isNull()) return;
    image.fill(QGuiApplication::palette().color(QPalette::Button));
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, image.width() - 1, image.height() - 1);
    QFont font = p.font();
    font.setPixelSize(16); // 12 points on a 96 dpi screen
    p.setFont(font);
    p.setPen(QColor(253, 0, 0));
    p.drawText(QRect(0, 0, image.width(), image.height()), Qt::AlignCenter,
               QStringLiteral("--------------空--------------"));
}

void DrawPalette(const std::vector<TColor>& colours, QImage& image) {
    if (colours.empty()) {
        DrawEmptyPalette(image);
        return;
    }
    if (image.isNull()) return;
    const int width = image.width(), height = image.height();
    image.fill(QColor(212, 208, 200));
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, width - 1, height - 1);
    // The count is capped so that it fits the int arithmetic of the slot helpers.
    const int count = int(std::min<size_t>(colours.size(), size_t(INT32_MAX)));
    const int w = PaletteSlotWidth(width, count);
    // With a slot at least one pixel wide, each colour gets a full-height strip starting at w * i;
    // pixels right of the last strip keep the grey fill.
    if (w >= 1) {
        for (int i = 0; i < count; ++i)
            p.fillRect(w * i, 0, w, height, ToQColor(colours[size_t(i)]));
        return;
    }
    // More colours than pixels: the palette squeezed, one column per pixel.
    for (int x = 0; x < width; ++x)
        p.fillRect(x, 0, 1, height, ToQColor(colours[size_t(PaletteIndexAt(x, width, count))]));
}

TColorImage::TColorImage(int width, int height, QWidget* parent) : QWidget(parent) {
    SetPictureSize(width, height);
    setMouseTracking(true);
}

void TColorImage::SetPictureSize(int width, int height) {
    if (Picture.width() != width || Picture.height() != height) {
        // The picture is reallocated only when its size changes, so a call with the same size
        // keeps what was drawn; a zero or negative size becomes one pixel, and a new picture
        // starts white.
        Picture = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
        Picture.fill(Qt::white);
    }
    // The widget is fixed to the picture's size, so layouts follow each resize of the image.
    setFixedSize(Picture.size());
    update();
}

void TColorImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, Picture);
}

void TColorImage::mousePressEvent(QMouseEvent* event) {
    // Forwarded as signals; the event pointer is valid only while the connected handlers run, so
    // they copy out the position, button and modifiers.
    emit MouseDown(event);
}

void TColorImage::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMove(event);
}

TColorFrm::TColorFrm(IPaletteHost* host, HostUi* ui, QWidget* parent)
    : QDialog(parent), StartColor(RGBColor(255, 0, 0)), EndColor(RGBColor(255, 255, 0)), FHost(host),
      FUi(ui) {
    setWindowTitle(QStringLiteral("调色盘"));
    // The chooser for the start and end swatches; a cancelled colour dialog returns false and
    // leaves the colour untouched.
    ChooseColor = [this](TColor& color) {
        const QColor c = QColorDialog::getColor(ToQColor(color), this);
        if (!c.isValid()) return false;
        color = RGBColor(c.red(), c.green(), c.blue());
        return true;
    };

    auto* main = new QVBoxLayout(this);

    // "色盘": the palette being edited, and a count beside it that the window does not use.
    GroupBox1 = new QGroupBox(QStringLiteral("色盘"), this);
    auto* paletteRow = new QHBoxLayout(GroupBox1);
    ImageColor = new TColorImage(PaletteImageWidth, PaletteImageHeight, GroupBox1);
    SpinEdit1 = new QSpinBox(GroupBox1);
    SpinEdit1->setRange(1, 8);
    paletteRow->addWidget(ImageColor);
    paletteRow->addWidget(SpinEdit1);
    paletteRow->addStretch();
    main->addWidget(GroupBox1);

    // "颜料库": the library, the colour bars and the library settings.
    GroupBox2 = new QGroupBox(QStringLiteral("颜料库"), this);
    GroupBox2->setMouseTracking(true);
    // The filter lets mouse movement over the group box and the image frame clear the status-bar
    // readout.
    GroupBox2->installEventFilter(this);
    auto* libraryRow = new QHBoxLayout(GroupBox2);
    auto* imageBox = new QWidget(GroupBox2);
    imageBox->setFixedSize(640, 129);
    imageBox->setMouseTracking(true);
    imageBox->installEventFilter(this);
    Image1 = new TColorImage(640, 129, imageBox);
    libraryRow->addWidget(imageBox, 0, Qt::AlignTop);

    auto* side = new QGridLayout();
    auto makeBar = [&](const QString& caption, QLabel*& label, QScrollBar*& bar, QLineEdit*& edit, int row) {
        label = new QLabel(caption, GroupBox2);
        bar = new QScrollBar(Qt::Horizontal, GroupBox2);
        // Each bar holds a 4-bit channel, 0-15: ScrollBarChange multiplies by 17 to reach 0-255
        // and Image1MouseDown shifts right by 4 to come back, so 255 becomes 15 and 15 becomes 255
        // again.
        bar->setRange(0, 15);
        bar->setPageStep(1);
        bar->setMinimumWidth(120);
        edit = new QLineEdit(QStringLiteral("0"), GroupBox2);
        edit->setFixedWidth(40);
        side->addWidget(label, row, 0);
        side->addWidget(bar, row, 1, 1, 3);
        side->addWidget(edit, row, 4);
    };
    makeBar(QStringLiteral("红"), LabRed, ScrollBarRed, EditRed, 0);
    makeBar(QStringLiteral("绿"), LabGreen, ScrollBarGreen, EditGreen, 1);
    makeBar(QStringLiteral("蓝"), LabBlue, ScrollBarBlue, EditBlue, 2);

    LabBase = new QLabel(QStringLiteral("基色"), GroupBox2);
    LabJS1 = new TSwatch(GroupBox2);
    LabJS2 = new TSwatch(GroupBox2);
    LabJS3 = new TSwatch(GroupBox2);
    side->addWidget(LabBase, 3, 0);
    side->addWidget(LabJS1, 3, 1);
    side->addWidget(LabJS2, 3, 2);
    side->addWidget(LabJS3, 3, 3);
    ShowColourLabel(LabJS1, RGBColor(255, 0, 0));
    ShowColourLabel(LabJS2, RGBColor(0, 255, 0));
    ShowColourLabel(LabJS3, RGBColor(0, 0, 255));

    BtnDefault = new QPushButton(QStringLiteral("默认值"), GroupBox2);
    ComboBox2 = new QComboBox(GroupBox2);
    ComboBox2->addItems({QStringLiteral("纯色"), QStringLiteral("混合色"), QStringLiteral("自定义")});
    ComboBox1 = new QComboBox(GroupBox2);
    for (int l : LevelItems)
        ComboBox1->addItem(QStringLiteral("%1等级").arg(l));
    ComboBox1->setCurrentIndex(1);
    side->addWidget(BtnDefault, 4, 0, 1, 2);
    side->addWidget(ComboBox2, 4, 2, 1, 2);
    side->addWidget(ComboBox1, 4, 4);

    LabStart = new QLabel(QStringLiteral("开始色"), GroupBox2);
    lblStart = new TSwatch(GroupBox2);
    LabEnd = new QLabel(QStringLiteral("结束色"), GroupBox2);
    LblEnd = new TSwatch(GroupBox2);
    for (TSwatch* l : {lblStart, LblEnd}) {
        // Filtered so that a press on either swatch opens the colour chooser for that end of the
        // custom range.
        l->installEventFilter(this);
        l->setCursor(Qt::PointingHandCursor);
    }
    ShowColourLabel(lblStart, StartColor);
    ShowColourLabel(LblEnd, EndColor);
    side->addWidget(LabStart, 5, 0);
    side->addWidget(lblStart, 5, 1);
    side->addWidget(LabEnd, 5, 2);
    side->addWidget(LblEnd, 5, 3);
    side->setRowStretch(6, 1);
    libraryRow->addLayout(side);
    main->addWidget(GroupBox2);

    // "设置": palette commands.
    GroupBox3 = new QGroupBox(QStringLiteral("设置"), this);
    auto* settingsRow = new QHBoxLayout(GroupBox3);
    BtnOpen = new QPushButton(QStringLiteral("打开"), GroupBox3);
    BtnHide = new QPushButton(QStringLiteral("隐藏"), GroupBox3);
    BtnClear = new QPushButton(QStringLiteral("清空"), GroupBox3);
    BtnDelete = new QPushButton(QStringLiteral("删除"), GroupBox3);
    BtnDelete->setToolTip(QStringLiteral("删除最后一种颜色"));
    SpinEditDelCount = new QSpinBox(GroupBox3);
    SpinEditDelCount->setRange(1, 256);
    BtnSave = new QPushButton(QStringLiteral("保存"), GroupBox3);
    RadioGroup1 = new QGroupBox(QStringLiteral("删除顺序"), GroupBox3);
    auto* radios = new QHBoxLayout(RadioGroup1);
    RadioStart = new QRadioButton(QStringLiteral("开始"), RadioGroup1);
    RadioEnd = new QRadioButton(QStringLiteral("结束"), RadioGroup1);
    RadioEnd->setChecked(true);
    radios->addWidget(RadioStart);
    radios->addWidget(RadioEnd);
    for (QWidget* w : std::initializer_list<QWidget*>{BtnOpen, BtnHide, BtnClear, BtnDelete, SpinEditDelCount,
                                                      RadioGroup1, BtnSave})
        settingsRow->addWidget(w);
    settingsRow->addStretch();
    main->addWidget(GroupBox3);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    main->addWidget(StatusBar1);

    connect(Image1, &TColorImage::MouseDown, this, [this](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        Image1MouseDown(e->button(), e->modifiers(), p.x(), p.y());
    });
    connect(Image1, &TColorImage::MouseMove, this, [this](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        Image1MouseMove(p.x(), p.y());
    });
    const std::pair<QScrollBar*, QLineEdit*> bars[] = {
        {ScrollBarRed, EditRed}, {ScrollBarGreen, EditGreen}, {ScrollBarBlue, EditBlue}};
    for (const auto& pair : bars) {
        QScrollBar* bar = pair.first;
        QLineEdit* edit = pair.second;
        // Each line edit mirrors its bar; typing goes through EditChange, which moves the bar and
        // so comes back here.
        connect(bar, &QScrollBar::valueChanged, this, [this, bar, edit] { ScrollBarChange(bar, edit); });
        connect(edit, &QLineEdit::textEdited, this, [this, bar, edit] { EditChange(edit, bar); });
    }
    connect(BtnDefault, &QPushButton::clicked, this, &TColorFrm::BtnDefaultClick);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TColorFrm::ComboBox2Change);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TColorFrm::ComboBox1Change);
    connect(BtnOpen, &QPushButton::clicked, this, &TColorFrm::BtnOpenClick);
    connect(BtnHide, &QPushButton::clicked, this, &TColorFrm::BtnHideClick);
    connect(BtnClear, &QPushButton::clicked, this, &TColorFrm::BtnClearClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TColorFrm::BtnDeleteClick);
    connect(BtnSave, &QPushButton::clicked, this, &TColorFrm::BtnSaveClick);

    // The strip shows the empty drawing and the start and end controls stay hidden until the first
    // show fills them in.
    DrawEmptyPalette(ImageColor->Picture);
    LabStart->hide();
    LabEnd->hide();
    lblStart->hide();
    LblEnd->hide();
}

TColorFrm::~TColorFrm() = default;

TPaletteLayer TColorFrm::Layer() const {
    return FHost ? FHost->PaletteLayer() : TPaletteLayer{};
}

void TColorFrm::SetLevels(int levelValue) {
    Levels = ClampLevels(levelValue);
    // Blocked so that ComboBox1Change does not run and replace the clamped Levels with the 16 of
    // item 1.
    const QSignalBlocker block(ComboBox1);
    ComboBox1->setCurrentIndex(1);
}

int TColorFrm::Execute(int levelValue) {
    SetLevels(levelValue);
    // exec shows the dialog with a non-spontaneous show event, so FormShow loads the library and
    // the palette before it appears.
    return exec();
}

void TColorFrm::InitLibrary() {
    const TPaletteLayer layer = Layer();
    BaseColors =
        layer.Present ? PaletteFile::BaseColors(layer.ColorCount, layer.Gradient) : std::vector<TColor>{};
    if (BaseColors.empty()) {
        Library.clear();
        return;
    }
    const int item = ComboBox2->currentIndex();
    // Item 0 of ComboBox2 is pure colours, 1 mixed and 2 custom; the start and end colours are
    // passed in every mode.
    const TLibraryMode mode = item == 2   ? TLibraryMode::Custom
                              : item == 1 ? TLibraryMode::Mix
                                          : TLibraryMode::Pure;
    Library = BuildLibrary(BaseColors, layer.Gradient, Levels, mode, StartColor, EndColor);
}

int TColorFrm::LibraryRows() const {
    // A gradient layer draws one grid row per library row; otherwise one band per base colour,
    // taken from the library's first row.
    return Layer().Gradient ? int(Library.size()) : int(BaseColors.size());
}

void TColorFrm::SizeLibrary() {
    const TLibrarySize size = LibrarySize(Levels, LibraryRows(), Layer().Gradient);
    Image1->SetPictureSize(size.Width, size.Height);
}

void TColorFrm::DrawLibrary() {
    QImage& img = Image1->Picture;
    const int width = img.width(), height = img.height();
    // The fill also forms the rules and any leftover margin, so every pixel that is not a library
    // colour reads back as NoColourValue.
    img.fill(NoColour);
    QPainter p(&img);
    const int rows = LibraryRows();
    if (Layer().Gradient && rows > 0) {
        // Example: a 640×129 image with 16 levels and 4 rows gives 40×32 cells, and the bottom
        // pixel row, below 4 × 32, keeps the fill.
        const int w = width / Levels, h = height / rows;
        for (int i = 0; i < rows; ++i) {
            const auto& row = Library[size_t(i)];
            for (int j = 0; j < Levels && j < int(row.size()); ++j)
                p.fillRect(w * j, h * i, w, h, ToQColor(row[size_t(j)]));
        }
        // One-pixel rules at each inner cell boundary are drawn over the first column and row of
        // the cells.
        for (int d = 1; d < Levels; ++d)
            p.fillRect(w * d, 0, 1, height, NoColour);
        for (int b = 1; b < rows; ++b)
            p.fillRect(0, h * b, width, 1, NoColour);
    } else if (rows > 0 && !Library.empty()) {
        // Band height is height / rows; band i is colour i of the first library row, and a rule is
        // drawn under every band, the last included.
        const int b = height / rows;
        const auto& colours = Library.front();
        for (int i = 0; i < rows && i < int(colours.size()); ++i)
            p.fillRect(0, b * i, width, b, ToQColor(colours[size_t(i)]));
        for (int k = 1; k <= rows; ++k)
            p.fillRect(0, b * k, width, 1, NoColour);
    }
    p.setPen(NoColour);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, width - 1, height - 1);
    // The painter is ended before Changed, so the image is complete when it is handed on.
    p.end();
    Image1->Changed();
}

void TColorFrm::RefreshLibrary() {
    InitLibrary();
    SizeLibrary();
    DrawLibrary();
    // The start and end swatches and their captions show only in custom mode.
    const bool custom = ComboBox2->currentIndex() == 2;
    for (QWidget* w : std::initializer_list<QWidget*>{LabStart, LabEnd, lblStart, LblEnd})
        w->setVisible(custom);
}

void TColorFrm::FormShow() {
    InitLibrary();
    SizeLibrary();
    DrawLibrary();
    // The host's palette is copied in, so edits stay local until "隐藏".
    EditPalette = FHost ? FHost->Palette() : std::vector<TColor>{};
    DrawEditPalette();
    const TPaletteLayer layer = Layer();
    const int pure = layer.Present ? PureColorCount(layer.ColorCount) : 0;
    // The red bar needs at least one pure colour, green three and blue seven, and all three stay
    // hidden on a layer that is not a gradient.
    const bool red = layer.Gradient && pure >= 1, green = layer.Gradient && pure >= 3,
               blue = layer.Gradient && pure >= 7;
    for (QWidget* w : std::initializer_list<QWidget*>{LabRed, ScrollBarRed, EditRed})
        w->setVisible(red);
    for (QWidget* w : std::initializer_list<QWidget*>{LabGreen, ScrollBarGreen, EditGreen})
        w->setVisible(green);
    for (QWidget* w : std::initializer_list<QWidget*>{LabBlue, ScrollBarBlue, EditBlue})
        w->setVisible(blue);
    RefreshLibrary();
    LabJS1->setVisible(true);
    LabJS2->setVisible(pure >= 3);
    LabJS3->setVisible(pure >= 7);
}

void TColorFrm::DrawEditPalette() {
    DrawPalette(EditPalette, ImageColor->Picture);
    ImageColor->Changed();
}

void TColorFrm::SetEditPalette(const std::vector<TColor>& colours) {
    EditPalette = colours;
    DrawEditPalette();
}

TPaletteRead TColorFrm::LoadFromFile(const QString& fileName) const {
    const TPaletteLayer layer = Layer();
    // Only a normal program refuses gradient palettes.
    return LoadColFile(fileName, !layer.Present || layer.Gradient);
}

void TColorFrm::DrawPickIndicator() {
    QImage& img = Image1->Picture;
    const int rows = LibraryRows();
    if (rows <= 0) return;
    int cx, cy, half;
    if (Layer().Gradient) {
        const int w = img.width() / Levels, h = img.height() / rows;
        cx = PickCol * w + w / 2;
        cy = PickRow * h + h / 2;
        half = std::max(h / 4, 1);
    } else {
        const int b = img.height() / rows;
        cx = img.width() / 2;
        cy = PickRow * b + b / 2;
        half = std::max(b / 4, 1);
    }
    QPainter p(&img);
    // Drawn into the image itself, so the next DrawLibrary erases it.
    p.fillRect(cx, cy - half, 1, 2 * half + 1, Qt::white);
    p.end();
    Image1->Changed();
}

void TColorFrm::Image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
    // Redrawing first removes the previous indicator, so the pixel read below is a library colour
    // and not its white line.
    DrawLibrary();
    const QImage& img = Image1->Picture;
    const TLibraryCell cell = LibraryCellAt(x, y, img.width(), img.height(), LibraryRows(), Levels);
    PickRow = cell.Row;
    PickCol = cell.Col;
    const bool inside = img.rect().contains(x, y);
    // A click outside the image counts as no colour.
    const TColor pixel = inside ? FromRgb(img.pixel(x, y)) : NoColourValue;
    const bool isColour = pixel != NoColourValue;
    if (isColour) {
        // The flag lets ScrollBarChange update the number boxes without writing the bars back into
        // the picked library cell.
        BarsUpdating = true;
        // Example: a red channel of 136 sets the bar to 8, which ScrollBarChange would turn back
        // into 136.
        ScrollBarRed->setValue(RedOf(pixel) >> 4);
        ScrollBarGreen->setValue(GreenOf(pixel) >> 4);
        ScrollBarBlue->setValue(BlueOf(pixel) >> 4);
        BarsUpdating = false;
    }
    // A plain left click appends the picked colour; a rule or gap adds nothing.
    if (button == Qt::LeftButton && !(modifiers & Qt::ControlModifier)) {
        if (isColour) {
            EditPalette.push_back(pixel);
            DrawEditPalette();
        }
    } else if (button == Qt::LeftButton && Layer().Gradient) {
        if (!RangePending) {
            RangeStartCol = PickCol;
            RangeStartRow = PickRow;
        } else {
            RangeEndCol = PickCol;
            RangeEndRow = PickRow;
            const std::vector<TColor> range =
                LibraryRange(Library, Levels, RangeStartCol, RangeStartRow, RangeEndCol, RangeEndRow);
            EditPalette.insert(EditPalette.end(), range.begin(), range.end());
            DrawEditPalette();
        }
        RangePending = !RangePending;
    } else if (button != Qt::LeftButton && button != Qt::RightButton) {
        return;
    }
    DrawPickIndicator();
}

void TColorFrm::Image1MouseMove(int x, int y) {
    const QImage& img = Image1->Picture;
    if (!img.rect().contains(x, y)) {
        StatusBar1->clearMessage();
        return;
    }
    const TColor pixel = FromRgb(img.pixel(x, y));
    if (pixel == NoColourValue) {
        StatusBar1->clearMessage();
        return;
    }
    // Example: 16 levels give a step of 17, so a channel of 255 shows as 15; 128 levels give 2,
    // and 255 shows as 127.
    const int step = std::max(255 / (Levels - 1), 1);
    StatusBar1->showMessage(QStringLiteral("红:%1,绿:%2,蓝:%3")
                                .arg(RedOf(pixel) / step)
                                .arg(GreenOf(pixel) / step)
                                .arg(BlueOf(pixel) / step));
}

void TColorFrm::ScrollBarChange(QScrollBar* bar, QLineEdit* edit) {
    edit->setText(QString::number(bar->value()));
    // The text is set first so the box follows the bar even while the bars are set from a pick.
    if (BarsUpdating) return;
    // With no valid picked cell, only the box changes.
    if (PickRow < 0 || PickRow >= int(Library.size())) return;
    auto& row = Library[size_t(PickRow)];
    if (PickCol < 0 || PickCol >= int(row.size())) return;
    // The picked cell takes all three bars at once, each scaled by 17; the redraw that follows
    // also removes the pick indicator.
    row[size_t(PickCol)] =
        RGBColor(ScrollBarRed->value() * 17, ScrollBarGreen->value() * 17, ScrollBarBlue->value() * 17);
    DrawLibrary();
}

void TColorFrm::EditChange(QLineEdit* edit, QScrollBar* bar) {
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    // Text that is not a number is reported, and the bar keeps its value.
    if (!ok) {
        if (FUi) FUi->MessageBox(QStringLiteral("非法数字"), QStringLiteral("错误"), TMsgIcon::Error);
        return;
    }
    // A number outside the bar's range moves it to its nearest end, which the box then shows.
    bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
    // setValue emits nothing when the bar already has that value, so the text is set here for that
    // case; setText does not fire textEdited, so this does not loop.
    edit->setText(QString::number(bar->value()));
}

void TColorFrm::BtnDefaultClick() {
    RefreshLibrary();
}

void TColorFrm::ComboBox2Change() {
    MixMode = ComboBox2->currentIndex() == 1;
    RefreshLibrary();
}

void TColorFrm::ComboBox1Change() {
    const int i = ComboBox1->currentIndex();
    // An index outside the item table is ignored; for example, item 2 gives 32 levels.
    if (i < 0 || i >= int(std::size(LevelItems))) return;
    Levels = LevelItems[i];
    RefreshLibrary();
}

void TColorFrm::LabelColorClick(TSwatch* label) {
    TColor& target = label == lblStart ? StartColor : EndColor;
    TColor color = target;
    if (!ChooseColor || !ChooseColor(color)) return;
    target = color;
    ShowColourLabel(label, color);
    RefreshLibrary();
}

void TColorFrm::BtnOpenClick() {
    TForm5 chooser(this, FUi, this);
    chooser.exec();
}

void TColorFrm::BtnSaveClick() {
    if (!FUi) return;
    const QString name = FUi->SaveFileName(QString(), QStringLiteral("调色盘文件(*.col)|*.col"), QString(),
                                           QStringLiteral("col"));
    // An empty name means the file dialog was cancelled.
    if (name.isEmpty()) return;
    try {
        // Write errors are shown through the host UI rather than leaving the click handler.
        SaveColFile(name, EditPalette, Layer().Gradient);
    } catch (const EVexoError& e) {
        FUi->Error(e.Message());
    }
}

void TColorFrm::BtnHideClick() {
    if (FHost) {
        // The host takes the edited palette and redraws its strip before the dialog closes with
        // OK.
        FHost->SetPalette(EditPalette);
        FHost->DrawPaletteStrip();
    }
    accept();
}

void TColorFrm::BtnClearClick() {
    EditPalette.clear();
    DrawEditPalette();
}

void TColorFrm::BtnDeleteClick() {
    // The count comes from the 1-256 box, and "开始" in "删除顺序" sets the start flag.
    DeleteColours(EditPalette, SpinEditDelCount->value(), RadioStart->isChecked());
    DrawEditPalette();
}

void TColorFrm::ShowColourLabel(TSwatch* label, TColor color) {
    label->setFixedSize(28, 18);
    label->SetColour(ToQColor(color));
}

void TColorFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as a restore by the window system, skip FormShow so the edit palette
    // is not reloaded from the host.
    if (!event->spontaneous()) FormShow();
}

bool TColorFrm::eventFilter(QObject* watched, QEvent* event) {
    // Movement over any filtered widget clears the colour readout that Image1MouseMove writes.
    if (event->type() == QEvent::MouseMove && watched != Image1) StatusBar1->clearMessage();
    if (event->type() == QEvent::MouseButtonPress && (watched == lblStart || watched == LblEnd)) {
        LabelColorClick(static_cast<TSwatch*>(watched));
        // The press is consumed, so the swatch gets no further handling.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
