/*
 * A text-to-beats dialog. A text in a chosen font, or the first beat of a loaded file, becomes a
 * small grid of cells held in EditGrid, which TFontPaintBox draws; the paint box reports mouse
 * positions, and PaintDown, PaintMove and PaintUp paint cells in the host's current colour. "编辑"
 * and "打开文件" replace the grid through SetGrid, which also points the paint box at the new grid and
 * resizes it. After Prepare, "确定" stays disabled until a grid has been made, loaded or painted,
 * and then appends scrolling beats to the current layer through TextBeats::AppendScroll.
 */
#include "forge/app/FontUnit.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include "forge/MainRules.h"
#include "forge/RangeEditUnit.h"
#include "forge/TextBeatsUnit.h"
#include "forge/app/ForgeDialogHost.h"
#include "forge/app/RadioGroup.h"
#include "platform/Errors.h"
#include "platform/HostUi.h"
#include "platform/ui/DialogKit.h"

namespace forge {

namespace {
constexpr int Pitch = 11; // a 10-pixel cell and its grid line
}

// ---------------------------------------------------------------- paint box

void TFontPaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The background is filled first, so the gaps between cells show in button colour; with no
    // grid, only the background is drawn.
    p.fillRect(rect(), palette().color(QPalette::Button));
    if (!Grid) return;
    for (int r = 0; r < Grid->Rows(); ++r)
        for (int c = 0; c < Grid->Cols(); ++c)
            p.fillRect(c * Pitch, r * Pitch, Pitch - 1, Pitch - 1, ToQColor(Grid->GetCell(r, c)));
}

void TFontPaintBox::mousePressEvent(QMouseEvent* event) {
    // Only pixel positions are reported; the dialog turns them into cells.
    emit MouseDown(event->position().toPoint());
}

void TFontPaintBox::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMove(event->position().toPoint());
}

void TFontPaintBox::mouseReleaseEvent(QMouseEvent*) {
    emit MouseUp();
}

// ---------------------------------------------------------------- dialog

TFontFrm::TFontFrm(IBeatDialogHost* host, QWidget* parent)
    : QDialog(parent), Host(host), EditGrid(std::make_unique<TFrameData>(1, 1)) {
    setWindowTitle(QStringLiteral("字属性"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("输入文本   "), Edit1 = new QLineEdit(this));
    form->addRow(QStringLiteral("字间距离"), SpinEdit1 = DialogKit::Spin(this, -5, 50, 0));
    ComboBoxFontName = new QFontComboBox(this);
    // Both the font and the edit text are set, so currentText(), which EditButtonClick reads as
    // the font name, is "宋体" even if the combo matched a different installed font.
    ComboBoxFontName->setCurrentFont(QFont(QStringLiteral("宋体")));
    ComboBoxFontName->setEditText(QStringLiteral("宋体"));
    form->addRow(QStringLiteral("字体"), ComboBoxFontName);
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({QStringLiteral("正常"), QStringLiteral("粗体")});
    form->addRow(QStringLiteral("字体类型"), ComboBox1);
    RadioGroup1 = new TRadioGroup(QStringLiteral("排列方式"),
                                  {QStringLiteral("水平排列"), QStringLiteral("竖直排列")}, 0, 2, this);
    auto* size = new QGroupBox(QStringLiteral("字体大小"), this);
    auto* sizeForm = new QFormLayout(size);
    sizeForm->addRow(QStringLiteral("字体宽"), SpinEditW = DialogKit::Spin(size, 1, 512, 16));
    sizeForm->addRow(QStringLiteral("字体高"), SpinEditH = DialogKit::Spin(size, 1, 512, 16));
    auto* buttons = new QHBoxLayout;
    EditButton = new QPushButton(QStringLiteral("编辑"), this);
    OkButton = new QPushButton(QStringLiteral("确定"), this);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    OpenButton = new QPushButton(QStringLiteral("打开文件"), this);
    ClearButton = new QPushButton(QStringLiteral("清屏"), this);
    for (QPushButton* b : {EditButton, OkButton, CancelButton, OpenButton, ClearButton})
        buttons->addWidget(b);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setMinimumSize(420, 220);
    ScrollBox1->setAlignment(Qt::AlignCenter);
    PaintBox1 = new TFontPaintBox;
    // The paint box only borrows the grid, so SetGrid must repoint it whenever EditGrid is
    // replaced; otherwise it would keep pointing at the destroyed grid.
    PaintBox1->Grid = EditGrid.get();
    ScrollBox1->setWidget(PaintBox1);

    auto* top = new QHBoxLayout;
    top->addLayout(form);
    auto* side = new QVBoxLayout;
    side->addWidget(RadioGroup1);
    side->addWidget(size);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(ScrollBox1, 1);

    connect(EditButton, &QPushButton::clicked, this, [this] { EditButtonClick(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(OpenButton, &QPushButton::clicked, this, [this] { OpenButtonClick(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { ClearButtonClick(); });
    connect(PaintBox1, &TFontPaintBox::MouseDown, this, [this](QPoint p) { PaintDown(p); });
    connect(PaintBox1, &TFontPaintBox::MouseMove, this, [this](QPoint p) { PaintMove(p); });
    connect(PaintBox1, &TFontPaintBox::MouseUp, this, [this] { PaintUp(); });
    ShowGrid();
}

TFontFrm::~TFontFrm() = default;

void TFontFrm::Prepare() {
    OkButton->setEnabled(false);
}

void TFontFrm::SetGrid(std::unique_ptr<TFrameData> grid) {
    EditGrid = std::move(grid);
    PaintBox1->Grid = EditGrid.get();
    ShowGrid();
}

void TFontFrm::ShowGrid() {
    // Larger than the panel: at the corner with the scroll range grown; else centred.
    PaintBox1->setFixedSize(EditGrid->Cols() * Pitch - 1, EditGrid->Rows() * Pitch - 1);
    PaintBox1->update();
}

void TFontFrm::EditButtonClick() {
    // A text of only spaces counts as empty.
    if (Edit1->text().trimmed().isEmpty()) {
        Host->DialogUi()->MessageBox(QStringLiteral("请输入文字"), QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    TextBeats::TTextStyle style;
    style.Name = ComboBoxFontName->currentText();
    style.Bold = ComboBox1->currentIndex() == 1;
    style.Width = SpinEditW->value();
    style.Height = SpinEditH->value();
    style.Spacing = SpinEdit1->value();
    style.Horizontal = RadioGroup1->ItemIndex() == 0;
    style.Colour = Host->CurrentColour();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The primary screen's logical DPI is used to size the rendered text, with 96 when there is no
    // screen.
    style.Dpi = screen ? int(screen->logicalDotsPerInchY()) : 96;
    const QImage picture = TextBeats::RenderPicture(TextBeats::SplitCharacters(Edit1->text()), style);
    // A null grid is reported with the too-many-beats text and leaves both the old grid and the
    // state of "确定" unchanged.
    auto grid = TextBeats::PictureToGrid(picture, style.Colour);
    if (!grid) {
        Host->DialogUi()->MessageBox(QString::fromUtf8(RangeEdit::TooManyBeatsText), QStringLiteral("警告"),
                                     TMsgIcon::Warning);
        return;
    }
    SetGrid(std::move(grid));
    OkButton->setEnabled(true);
}

void TFontFrm::OpenButtonClick() {
    HostUi* ui = Host->DialogUi();
    const QString name = ui->OpenFileName(QStringLiteral("打开文件"), QStringLiteral("*.*|*.*"));
    if (name.isEmpty()) return;
    TLayers layers;
    try {
        // The file is read into a scratch set of layers; only the first beat of its selected layer
        // is kept.
        TOldLayerStream stream(&layers);
        stream.LoadFromFile(name);
    } catch (const ERefused& e) {
        // A file whose beats would not fit, or without beats on a grid too large: it says so.
        ui->MessageBox(e.Message(), QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    } catch (const EFOpenError& e) {
        // A file that cannot be opened (a pipe or a device is never opened) says why.
        ui->MessageBox(e.Message(), QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    } catch (const std::exception&) {
        ui->MessageBox(QStringLiteral("文件格式错误"), QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    const TLayer* layer = layers.SelectedLayer();
    // A file that loads but has no selected layer, or no beats, is also reported as a format
    // error.
    if (!layer || layer->FrameCount() == 0) {
        ui->MessageBox(QStringLiteral("文件格式错误"), QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    // The grid is a new TFrameData built from beat 0, so the scratch layers can go when this
    // method returns.
    SetGrid(std::make_unique<TFrameData>(layer->GetFrame(0)));
    OkButton->setEnabled(true);
}

void TFontFrm::ClearButtonClick() {
    // Clearing does not change whether "确定" is enabled.
    EditGrid->Clear();
    PaintBox1->update();
}

bool TFontFrm::PaintCell(const QPoint& pos) {
    // Pixels map to cells by integer division, so a click on the grid line to the right of a cell
    // (x = 10 for column 0) counts as that cell.
    const QPoint cell(pos.x() / Pitch, pos.y() / Pitch);
    // Negative positions are rejected first, because integer division turns -5/11 into 0, which
    // would otherwise hit cell 0.
    if (pos.x() < 0 || pos.y() < 0 || !EditGrid->Contains(cell.y(), cell.x())) return false;
    // A drag that stays within one cell paints it only once; returning true keeps the stroke
    // going.
    if (cell == LastCell) return true;
    LastCell = cell;
    // SetCell takes the row before the column, the reverse of the point's x, y.
    EditGrid->SetCell(cell.y(), cell.x(), Host->CurrentColour());
    PaintBox1->update();
    OkButton->setEnabled(true);
    return true;
}

void TFontFrm::PaintDown(const QPoint& pos) {
    // Resetting LastCell makes every press paint its cell, even when it is the cell where the last
    // stroke ended.
    LastCell = QPoint(-1, -1);
    // A press outside the grid starts no stroke, so dragging onto the grid afterwards paints
    // nothing until the next press.
    Painting = PaintCell(pos);
}

void TFontFrm::PaintMove(const QPoint& pos) {
    if (Painting) PaintCell(pos);
}

void TFontFrm::PaintUp() {
    Painting = false;
}

void TFontFrm::OkButtonClick() {
    // Does nothing without a program, and the dialog stays open afterwards so that more scrolls
    // can be appended.
    Host->RunCommand([this] {
        if (!Host->HasProgram()) return;
        const bool horizontal = RadioGroup1->ItemIndex() == 0;
        // AppendScroll appends the beats and records them in the host's undo journal itself.
        // TooLarge and TooMany return before the beat range, display and modified flag are
        // updated.
        switch (TextBeats::AppendScroll(*Host->CurrentLayer(), Host->Undo(), *EditGrid, horizontal)) {
        case TextBeats::TAppend::TooLarge:
            Host->DialogUi()->MessageBox(QStringLiteral("字体的高度太大,请从新输入字体高度"),
                                         QStringLiteral("警告"), TMsgIcon::Warning);
            return;
        case TextBeats::TAppend::TooMany:
            Host->DialogUi()->MessageBox(QString::fromUtf8(RangeEdit::TooManyBeatsText),
                                         QStringLiteral("警告"), TMsgIcon::Warning);
            return;
        case TextBeats::TAppend::Appended:
            break;
        }
        Host->UpdateBeatRange();
        Host->ShowBeat(Host->Position());
        Host->SetModified();
    });
}

} // namespace forge
