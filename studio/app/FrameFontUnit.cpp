/*
 * Implements the text-to-beats window. Text is rendered, or a picture loaded, into a TFontPicture,
 * edited with the mouse, then written into the grid editor's current layer as beats.
 * TFontPictureView holds no editing state: it maps screen points to picture pixels through the
 * form's Zoom and forwards mouse and wheel input to the form's Picture* handlers, which share
 * DragMode, DragStart, DragRect, Pressed, SelStart and SelEnd. Button3Click or Button4Click
 * enables Button1Click, which flattens any floating piece and hands the picture to FrameFontBeats.
 * Messages go through the editor's Ui.
 */
#include "studio/app/FrameFontUnit.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QColorDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/HostUi.h"
#include "platform/ui/Swatch.h"
#include "studio/app/FrameFontSize.h"
#include "studio/app/GridDialogHost.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDataUnit.h"
#include "studio/grid/FrameFontBeats.h"

namespace {

const QString kWarning = QStringLiteral("警告");
// Shown both when the converted picture is larger than the layer and when a marquee conversion
// reports failure.
const QString kTooTall = QStringLiteral("字体的高度太大,请从新输入字体高度");
const QString kTooLarge = QStringLiteral("图片太大,无法编辑");

/// Screen pixels around the piece's edges that grab a handle.
constexpr int kHandle = 3;

} // namespace

/// The picture of the text-to-beats window, drawn at the window's zoom with the nearest pixel,
/// with the floating piece's outline and the selection rectangle over it.
class TFontPictureView : public QWidget {
public:
    // Mouse tracking lets plain moves update the cursor panel with no button held. A strong focus
    // policy lets the view take focus on a click, so the Delete key reaches the form's
    // keyPressEvent.
    explicit TFontPictureView(TFrameFontFrm* form) : Form(form) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    // floor keeps points left of or above the picture negative instead of rounding them to 0. At
    // zoom 2, screen x -1 gives -1 and screen x 5 gives 2.
    QPoint ToPicture(const QPointF& p) const {
        return QPoint(int(std::floor(p.x() / Form->Zoom)), int(std::floor(p.y() / Form->Zoom)));
    }
    // ceil shows a partly covered last pixel: 10 pixels at zoom 1.1 need 11 screen pixels. The 1x1
    // minimum keeps an empty picture's view a valid size.
    void UpdateSize() {
        const QSize size(int(std::ceil(Form->Picture.Width() * Form->Zoom)),
                         int(std::ceil(Form->Picture.Height() * Form->Zoom)));
        setFixedSize(size.expandedTo(QSize(1, 1)));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::darkGray);
        const QImage image = Form->Picture.Composite();
        if (image.isNull()) return;
        // The picture is drawn under the zoom transform, which is then reset so the outlines below
        // stay one screen pixel wide and are placed through Scaled instead.
        painter.scale(Form->Zoom, Form->Zoom);
        painter.drawImage(QPoint(0, 0), image);
        painter.resetTransform();
        QPen pen(Qt::white, 1, Qt::DashLine);
        painter.setPen(pen);
        if (const auto& piece = Form->Picture.Piece()) painter.drawRect(Scaled(piece->Location));
        // The rubber band appears only during a press in select or cut mode.
        if (Form->Pressed && (Form->SelectButton->isChecked() || Form->CutButton->isChecked())) {
            // The rubber band: drawn inverted so it shows on any colour.
            painter.setCompositionMode(QPainter::RasterOp_NotDestination);
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(Scaled(QRect(Form->SelStart, Form->SelEnd).normalized()));
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) Form->PictureMouseDown(ToPicture(e->position()), e->modifiers());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        Form->PictureMouseMove(ToPicture(e->position()), e->modifiers());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) Form->PictureMouseUp(ToPicture(e->position()));
    }
    void wheelEvent(QWheelEvent* e) override {
        // A downward wheel turn zooms in and an upward one resets the zoom.
        Form->Wheel(e->angleDelta().y() < 0);
        e->accept();
    }

private:
    // Each coordinate and size is scaled and truncated on its own, so the outline can fall a pixel
    // short of the drawn image at fractional zooms.
    QRect Scaled(const QRect& r) const {
        return QRect(int(r.left() * Form->Zoom), int(r.top() * Form->Zoom), int(r.width() * Form->Zoom),
                     int(r.height() * Form->Zoom));
    }
    TFrameFontFrm* Form;
};

TFrameFontFrm::TFrameFontFrm(IGridDialogHost* editor, QWidget* parent) : QDialog(parent), Editor(editor) {
    setWindowTitle(QStringLiteral("字输入"));
    auto* menu = new QMenuBar(this);
    PropertyAction = menu->addMenu(QStringLiteral("图像"))->addAction(QStringLiteral("属性"));
    connect(PropertyAction, &QAction::triggered, this, &TFrameFontFrm::N2Click);

    auto* form = new QFormLayout;
    Edit1 = new QLineEdit(this);
    form->addRow(QStringLiteral("输入文本"), Edit1);
    FontBox = new QFontComboBox(this);
    // The font box starts on "宋体".
    FontBox->setCurrentFont(QFont(QStringLiteral("宋体")));
    form->addRow(QStringLiteral("字体"), FontBox);
    FontHeight = new QSpinBox(this);
    FontHeight->setRange(1, 1000);
    FontHeight->setValue(16);
    form->addRow(QStringLiteral("字体宽"), FontHeight);
    TextColourLabel = new TSwatch(this);
    BackColourLabel = new TSwatch(this);
    TextColourLabel->setMinimumSize(40, 16);
    BackColourLabel->setMinimumSize(40, 16);
    // The form's eventFilter turns a press on either swatch into a colour choice.
    TextColourLabel->installEventFilter(this);
    BackColourLabel->installEventFilter(this);
    form->addRow(QStringLiteral("字体颜色"), TextColourLabel);
    form->addRow(QStringLiteral("背景颜色"), BackColourLabel);
    auto* arrange = new QGroupBox(QStringLiteral("排列方式"), this);
    auto* arrangeLayout = new QVBoxLayout(arrange);
    ArrangeH = new QRadioButton(QStringLiteral("水平排列"), arrange);
    ArrangeV = new QRadioButton(QStringLiteral("竖直排列"), arrange);
    ArrangeD = new QRadioButton(QStringLiteral("斜向"), arrange);
    ArrangeH->setChecked(true);
    for (QRadioButton* b : {ArrangeH, ArrangeV, ArrangeD})
        arrangeLayout->addWidget(b);
    form->addRow(arrange);

    // "选择" and "剪切": one group in which both may be up.
    SelectButton = new QToolButton(this);
    SelectButton->setText(QStringLiteral("选择"));
    SelectButton->setCheckable(true);
    CutButton = new QToolButton(this);
    CutButton->setText(QStringLiteral("剪切"));
    CutButton->setCheckable(true);
    // Checking one tool unchecks the other, so at most one is down; unchecking a tool leaves both
    // up.
    connect(SelectButton, &QToolButton::toggled, this, [this](bool down) {
        if (down) CutButton->setChecked(false);
    });
    connect(CutButton, &QToolButton::toggled, this, [this](bool down) {
        if (down) SelectButton->setChecked(false);
    });
    auto* tools = new QHBoxLayout;
    tools->addWidget(SelectButton);
    tools->addWidget(CutButton);
    tools->addStretch();

    Button3 = new QPushButton(QStringLiteral("编辑"), this);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button4 = new QPushButton(QStringLiteral("加载图片"), this);
    // OK stays disabled until a render or a load gives the picture something to convert.
    Button1->setEnabled(false);
    connect(Button3, &QPushButton::clicked, this, &TFrameFontFrm::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TFrameFontFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button4, &QPushButton::clicked, this, &TFrameFontFrm::Button4Click);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Button3, Button4, Button1, Button2})
        buttons->addWidget(b);

    View = new TFontPictureView(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(View);
    scroll->setMinimumSize(320, 200);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    // The panels are used as picture size [0], rubber band size [1] and cursor position [2].
    for (QLabel*& panel : Panels) {
        panel = new QLabel(status);
        status->addWidget(panel, 1);
    }

    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addLayout(tools);
    left->addStretch();
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(scroll, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    layout->addWidget(status);
    // The swatches take the starting colours, and the view is sized to the still-empty picture.
    ShowColours();
    RefreshPicture();
}

// Does nothing without a current layer. An existing direct child window of the owner is reused, so
// the picture and settings survive between showings; a new window stays a child of the owner and
// is not deleted here.
void ShowFrameFontFrm(IGridDialogHost* editor, QWidget* owner) {
    if (!editor->CurrentLayer()) return;
    auto* window = owner->findChild<TFrameFontFrm*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) window = new TFrameFontFrm(editor, owner);
    editor->ExecDialog(*window);
}

// ---------------------------------------------------------------- small services

void TFrameFontFrm::Warn(const QString& text) {
    Editor->Ui()->MessageBox(text, kWarning, TMsgIcon::Warning);
}

void TFrameFontFrm::ShowColours() {
    // Copies both colours into their swatches; it is called after any colour change.
    for (auto [label, colour] :
         {std::pair{TextColourLabel, TextColour}, std::pair{BackColourLabel, BackColour}}) {
        label->SetColour(colour);
    }
}

void TFrameFontFrm::ChooseColour(QColor& colour, QLabel*) {
    // ColourHook, when set, replaces the colour dialog. An invalid result, as from cancelling,
    // leaves the colour unchanged.
    const QColor chosen = ColourHook ? ColourHook(colour) : QColorDialog::getColor(colour, this);
    if (!chosen.isValid()) return;
    colour = chosen;
    ShowColours();
}

// Returning true consumes the press, so the swatch itself never receives it.
bool TFrameFontFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == TextColourLabel) {
            ChooseColour(TextColour, TextColourLabel);
            return true;
        }
        if (watched == BackColourLabel) {
            ChooseColour(BackColour, BackColourLabel);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrameFontFrm::keyPressEvent(QKeyEvent* event) {
    // Delete clears the whole picture, except while Edit1 has focus, where the key edits the text
    // instead.
    if (event->key() == Qt::Key_Delete && !Edit1->hasFocus()) {
        DeleteKey();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrameFontFrm::RefreshPicture() {
    View->UpdateSize();
    Panels[0]->setText(QStringLiteral("W:%1H:%2").arg(Picture.Width()).arg(Picture.Height()));
}

// ---------------------------------------------------------------- render, convert, load, size

void TFrameFontFrm::Button3Click() {
    // Renders the text into the picture with the layer's rows and columns as bounds. On Empty or
    // TooLarge it warns and leaves OK as it was.
    const TFrameDataLayer* layer = Editor->CurrentLayer();
    if (!layer) return;
    const TFontPicture::TArrange arrange = ArrangeH->isChecked()   ? TFontPicture::TArrange::Horizontal
                                           : ArrangeV->isChecked() ? TFontPicture::TArrange::Vertical
                                                                   : TFontPicture::TArrange::Diagonal;
    // A positive Dpi overrides the widget's logical DPI for the font size.
    const int dpi = Dpi > 0 ? Dpi : logicalDpiY();
    switch (Picture.RenderText(Edit1->text(), FontBox->currentFont().family(), FontHeight->value(), dpi,
                               arrange, TextColour.rgb(), BackColour.rgb(), layer->Rows(), layer->Cols())) {
    case TFontPicture::TRender::Empty:
        Warn(QStringLiteral("请输入文字"));
        return;
    case TFontPicture::TRender::TooLarge:
        Warn(kTooLarge);
        return;
    case TFontPicture::TRender::Done:
        break;
    }
    RefreshPicture();
    Button1->setEnabled(true);
}

// Needs a current layer with a current section; otherwise it returns silently and leaves the
// dialog open.
void TFrameFontFrm::Button1Click() {
    TFrameDataLayer* layer = Editor->CurrentLayer();
    if (!layer || !layer->CurrentSection()) return;
    // Any floating piece is merged into the picture first, so it is part of what is converted.
    Picture.Flatten();
    RefreshPicture();
    if (ArrangeD->isChecked()) {
        // The beat count is checked with the editor before anything is written; a refusal keeps
        // the dialog open with the layer unchanged.
        if (!Editor->BeatsFit(FrameFontBeats::SlideBeatCount(*layer, Picture.Picture()))) return;
        FrameFontBeats::ScrollImageIntoBeats(*layer, Picture.Picture());
    } else {
        const bool horizontal = ArrangeH->isChecked();
        const std::unique_ptr<TFrameData> beat = FrameFontBeats::PictureToFrame(Picture.Picture());
        // The size check comes first; a picture that fits may still make too many beats.
        if (horizontal ? beat->Rows() > layer->Rows() : beat->Cols() > layer->Cols()) {
            Warn(kTooTall);
            return;
        }
        // The count is computed for the layer and beat before BeatsFit decides, so no beats are
        // written unless they fit.
        const int64_t count = horizontal ? FrameFontBeats::HorizontalBeatCount(*layer, *beat)
                                         : FrameFontBeats::VerticalBeatCount(*layer, *beat);
        if (!Editor->BeatsFit(count)) return;
        const bool done = horizontal ? FrameFontBeats::MarqueeHorizontal(*layer, *beat)
                                     : FrameFontBeats::MarqueeVertical(*layer, *beat);
        // A failed marquee gives the same message as a picture that is too large, and the dialog
        // stays open.
        if (!done) {
            Warn(kTooTall);
            return;
        }
    }
    // The beat range is refreshed before the redraw, so the grid can show the new beats from the
    // current beat.
    Editor->UpdateBeatRange();
    Editor->RedrawGrid(Editor->CurrentBeat());
    accept();
}

void TFrameFontFrm::Button4Click() {
    const QString file = Editor->Ui()->OpenFileName(
        QStringLiteral("加载图片"),
        QStringLiteral("图片文件(*.bmp;*.jpg;*.jpeg;*.png;*.gif)|*.bmp;*.jpg;*.jpeg;*.png;*.gif|*.*|*.*"));
    if (file.isEmpty()) return;
    QString error;
    const QImage loaded = TFontPicture::LoadPicture(file, &error);
    if (loaded.isNull()) {
        Editor->Ui()->MessageBox(QStringLiteral("图片加载失败:%1").arg(error), kWarning, TMsgIcon::Warning);
        return;
    }
    // With nothing drawn yet there is no picture to fit it into: one of the grid's size is made,
    // in the background colour.
    if (Picture.Width() == 0 || Picture.Height() == 0) {
        const TFrameDataLayer* layer = Editor->CurrentLayer();
        if (!layer || layer->Rows() < 1 || layer->Cols() < 1) return;
        if (!Picture.NewPicture(layer->Cols(), layer->Rows(), BackColour.rgb())) {
            Warn(kTooLarge);
            return;
        }
    }
    // The loaded image is placed into the existing picture.
    Picture.PlaceLoadedPicture(loaded);
    RefreshPicture();
    // The loaded picture can run through the grid as a rendered text can.
    Button1->setEnabled(true);
}

// Opens the size dialog modally through the editor. A failed resize warns, and the view is
// refreshed either way.
void TFrameFontFrm::N2Click() {
    TFrameFontSizeFrm dialog(this);
    dialog.OnResize = [this](int w, int h) {
        if (!Picture.Resize(w, h)) Warn(kTooLarge);
        RefreshPicture();
    };
    Editor->ExecDialog(dialog);
}

// ---------------------------------------------------------------- mouse editing

int TFrameFontFrm::HitPiece(const QPoint& p) const {
    // Returns a mask of edge bits, Move, or None. The reach is ceil(kHandle / Zoom), at least 1
    // picture pixel: 3 at zoom 1 and 1 at zoom 4. Right and bottom are tested at right()+1 and
    // bottom()+1 because QRect's right and bottom are inclusive. For a 20x20 piece at (10,10) at
    // zoom 1, the point (11,20) hits Left, while (20,20) hits Move.
    const auto& piece = Picture.Piece();
    if (!piece) return None;
    const QRect r = piece->Location;
    // Handles reach a few screen pixels, at least one picture pixel, beyond the edges.
    const int reach = std::max(1, int(std::ceil(kHandle / Zoom)));
    if (!r.adjusted(-reach, -reach, reach, reach).contains(p)) return None;
    int mode = None;
    if (std::abs(p.x() - r.left()) < reach) mode |= Left;
    if (std::abs(p.x() - (r.right() + 1)) < reach) mode |= Right;
    if (std::abs(p.y() - r.top()) < reach) mode |= Top;
    if (std::abs(p.y() - (r.bottom() + 1)) < reach) mode |= Bottom;
    if (mode == None) return r.contains(p) ? Move : None;
    return mode;
}

void TFrameFontFrm::DragPiece(const QPoint& p, bool symmetric) {
    // The offset is always taken from the press point and the rectangle saved at press, so each
    // move applies the total offset and rounding does not build up.
    const QPoint d = p - DragStart;
    QRect r = DragRect;
    if (DragMode == Move) {
        r.translate(d);
    } else if (symmetric) {
        // Resizing about the centre: both sides move, each half at least 2 pixels.
        const QPointF centre = QRectF(DragRect).center();
        double halfW = DragRect.width() / 2.0, halfH = DragRect.height() / 2.0;
        if (DragMode & Left) halfW -= d.x();
        if (DragMode & Right) halfW += d.x();
        if (DragMode & Top) halfH -= d.y();
        if (DragMode & Bottom) halfH += d.y();
        halfW = std::max(halfW, 2.0);
        halfH = std::max(halfH, 2.0);
        r = QRectF(centre.x() - halfW, centre.y() - halfH, 2 * halfW, 2 * halfH).toRect();
    } else {
        // Each edge is clamped so it cannot pass the opposite one, which keeps the piece at least
        // one pixel wide and high.
        if (DragMode & Left) r.setLeft(std::min(r.left() + d.x(), r.right()));
        if (DragMode & Right) r.setRight(std::max(r.right() + d.x(), r.left()));
        if (DragMode & Top) r.setTop(std::min(r.top() + d.y(), r.bottom()));
        if (DragMode & Bottom) r.setBottom(std::max(r.bottom() + d.y(), r.top()));
    }
    Picture.SetPieceLocation(r);
    View->update();
}

void TFrameFontFrm::PictureMouseDown(const QPoint& p, Qt::KeyboardModifiers) {
    // A press on the piece or one of its handles starts a move or resize and does nothing else.
    DragMode = HitPiece(p);
    if (DragMode != None) {
        DragStart = p;
        DragRect = Picture.Piece()->Location;
        return;
    }
    // A press beside the piece lays it down.
    if (Picture.Piece()) {
        Picture.Flatten();
        RefreshPicture();
    }
    // The rubber band starts as a single point at the press.
    if (SelectButton->isChecked() || CutButton->isChecked()) SelStart = SelEnd = p;
    Pressed = true;
    // The move handler runs once at the press, so a click in drawing mode paints one pixel.
    PictureMouseMove(p);
}

void TFrameFontFrm::PictureMouseMove(const QPoint& p, Qt::KeyboardModifiers modifiers) {
    const int w = Picture.Width(), h = Picture.Height();
    Panels[2]->setText(p.x() > 0 && p.x() < w && p.y() > 0 && p.y() < h
                           ? QStringLiteral("x:%1y:%2").arg(p.x()).arg(p.y())
                           : QString());
    if (DragMode != None) {
        DragPiece(p, modifiers.testFlag(Qt::ControlModifier));
    } else if (Pressed) {
        if (SelectButton->isChecked() || CutButton->isChecked()) {
            SelEnd = p;
            Panels[1]->setText(QStringLiteral("W:%1H:%2")
                                   .arg(std::abs(SelEnd.x() - SelStart.x()))
                                   .arg(std::abs(SelEnd.y() - SelStart.y())));
            View->update();
        } else if (!Picture.Piece()) {
            // Freehand drawing in the text colour happens only with both tools up and no floating
            // piece.
            Picture.SetPixel(p.x(), p.y(), TextColour.rgb());
            View->update();
        }
    }
    // The size panel is refreshed on every move, since drawing can follow a resize.
    Panels[0]->setText(QStringLiteral("W:%1H:%2").arg(w).arg(h));
}

void TFrameFontFrm::PictureMouseUp(const QPoint& p) {
    // Ending a drag leaves the selection and tools untouched.
    if (DragMode != None) {
        DragMode = None;
        return;
    }
    if (!Pressed) return;
    Pressed = false;
    const bool select = SelectButton->isChecked(), cut = CutButton->isChecked();
    if (!select && !cut) return;
    SelEnd = p;
    // Corners in order; the pixels from the first corner up to the second, inside the picture.
    const QRect r =
        QRect(QPoint(std::min(SelStart.x(), SelEnd.x()), std::min(SelStart.y(), SelEnd.y())),
              QPoint(std::max(SelStart.x(), SelEnd.x()) - 1, std::max(SelStart.y(), SelEnd.y()) - 1))
            .intersected(QRect(0, 0, Picture.Width(), Picture.Height()));
    if (r.isEmpty()) {
        View->update();
        return;
    }
    if (select) {
        // The selection is lifted into a floating piece, with the background colour as fill,
        // presumably where it was taken from. Each tool pops up after a single use.
        Picture.LiftSelection(r, BackColour.rgb());
        SelectButton->setChecked(false);
    } else {
        Picture.Crop(r);
        CutButton->setChecked(false);
    }
    RefreshPicture();
}

void TFrameFontFrm::DeleteKey() {
    // Clears the whole picture, not a selection.
    Picture.ClearAll();
    RefreshPicture();
}

void TFrameFontFrm::Wheel(bool down) {
    // Each downward notch multiplies the zoom by 1.1, from 1.0 to 1.1 to 1.21 and so on, up to 16;
    // any upward notch returns straight to 1.0.
    Zoom = down ? std::min(Zoom * 1.1, 16.0) : 1.0;
    RefreshPicture();
}
