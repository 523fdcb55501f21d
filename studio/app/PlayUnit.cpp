#include "studio/app/PlayUnit.h"

#include <algorithm>
#include <functional>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include "studio/app/ProgramLogic.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "studio/vector/GraphicLayers.h"

namespace {

QString FrameText(int position) {
    return QStringLiteral("当前帧数 %1    ").arg(position);
}

QString SpeedText(int ms) {
    return QStringLiteral("当前速度 %1 ms    ").arg(ms);
}

// Keeps a label as wide as its text with the widest number of up to as many digits as `largest`,
// in the label's own font, so that the controls after it stay in place while the number gains
// digits.
void FixLabelWidth(QLabel* label, const std::function<QString(int)>& text, int largest) {
    const QFontMetrics metrics(label->font());
    const int digits = int(QString::number(std::max(largest, 0)).size());
    int width = 0;
    for (int digit = 0; digit <= 9; ++digit) {
        const QString number(digits, QChar(u'0' + digit));
        width = std::max(width, metrics.horizontalAdvance(text(0).replace(QStringLiteral("0"), number)));
    }
    const QMargins m = label->contentsMargins();
    label->setFixedWidth(width + m.left() + m.right() + 2 * label->margin());
}
// While a beat is drawn, only the stop button and the play window's closing get the user's input:
// everything else acts on a drawing that is in the middle of a beat. Repaints of other windows wait
// too (the designer paints the same shapes through the same mask bitmap); they are asked for again
// once the events are handled. The closing of another window (the designer's title-bar close) waits
// for the end of the beat: it would ask its questions in the middle of it. A modal box that opens
// while the events are handled (work of another window reporting a failure) is nested in the beat
// whatever is done: it gets its input, paints and closing, or it could never be answered.
class TRenderGate : public QObject {
public:
    TRenderGate(QWidget* play, QWidget* stop, std::function<void(QWidget*)> holdClose)
        : Play(play), Stop(stop), HoldClose(std::move(holdClose)) {}
    ~TRenderGate() override {
        for (const QPointer<QWidget>& w : Held)
            if (w) w->update();
    }
    bool eventFilter(QObject* receiver, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
            if (InModalBox(receiver)) return false;
            // The play window's own native window passes its input on to the button under it.
            return receiver != Stop && receiver != Play->windowHandle();
        case QEvent::Paint:
        case QEvent::UpdateRequest:
            // The play window's own picture waits as well: its demo bitmap holds half a beat. Its
            // buttons paint, so that the stop button is seen pressed.
            if (auto* w = qobject_cast<QWidget*>(receiver);
                w && !InModalBox(w) &&
                (w->window() != Play || (w == Play && event->type() == QEvent::Paint))) {
                Held.push_back(w);
                return true;
            }
            return false;
        case QEvent::Close:
            // Refused for now (the native window then stays open too) and asked again after the beat.
            if (auto* w = qobject_cast<QWidget*>(receiver);
                w && w->isWindow() && w != Play && !InModalBox(w)) {
                event->ignore();
                HoldClose(w);
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    // Every modal window up while a beat is drawn opened during it: no events are let through
    // while one is up before (see `TPlayFrm::RenderFrame`).
    static bool InModalBox(QObject* receiver) {
        if (auto* w = qobject_cast<QWidget*>(receiver)) return w->window()->isModal();
        if (auto* native = qobject_cast<QWindow*>(receiver)) return native->modality() != Qt::NonModal;
        return false;
    }

    QWidget* Play;
    QWidget* Stop;
    std::function<void(QWidget*)> HoldClose;
    std::vector<QPointer<QWidget>> Held;
};

} // namespace

TPlayFrm::TPlayFrm(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setWindowTitle(QStringLiteral("演示窗口"));
    // The window is black where it shows the frames: `paintEvent` fills it. It keeps the ordinary
    // palette, so that the panel's labels and buttons inherit readable colours.
    setAttribute(Qt::WA_OpaquePaintEvent);

    Panel = new QWidget(this);
    Panel->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(Panel);
    Label1 = new QLabel(FrameText(0), Panel);
    ScrollBar1 = new QScrollBar(Qt::Horizontal, Panel);
    ScrollBar1->setPageStep(10);
    ScrollBar1->setRange(1, 1);
    ScrollBar1->setMinimumWidth(200);
    Label2 = new QLabel(SpeedText(30), Panel);
    ScrollBar2 = new QScrollBar(Qt::Horizontal, Panel);
    ScrollBar2->setRange(1, 100);
    ScrollBar2->setValue(3);
    ScrollBar2->setMinimumWidth(120);
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_MediaStop), QStringLiteral("停止"), Panel);
    BackToDesign = new QPushButton(QStringLiteral("返回设计区"), Panel);
    BackToGrid = new QPushButton(QStringLiteral("返回网格区"), Panel);
    for (QWidget* w :
         {static_cast<QWidget*>(Label1), static_cast<QWidget*>(ScrollBar1), static_cast<QWidget*>(Label2),
          static_cast<QWidget*>(ScrollBar2), static_cast<QWidget*>(BitBtn1),
          static_cast<QWidget*>(BackToDesign), static_cast<QWidget*>(BackToGrid)})
        row->addWidget(w);
    row->addStretch();
    FixLabelWidth(Label1, FrameText, ScrollBar1->maximum());
    FixLabelWidth(Label2, SpeedText, ScrollBar2->maximum() * 10);
    Panel->adjustSize();

    Timer1 = new QTimer(this);
    Timer1->setInterval(30);
    connect(Timer1, &QTimer::timeout, this, &TPlayFrm::Timer1Timer);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TPlayFrm::ScrollBar1Change);
    connect(ScrollBar2, &QScrollBar::valueChanged, this, &TPlayFrm::ScrollBar2Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TPlayFrm::BitBtn1Click);
    connect(BackToDesign, &QPushButton::clicked, this, [this] {
        close();
        emit ShowDesigner();
    });
    connect(BackToGrid, &QPushButton::clicked, this, [this] {
        close();
        emit ShowGrid();
    });
}

TPlayFrm::~TPlayFrm() {
    // The shapes outlive the window: they must not keep drawing through its demo bitmap.
    StopPlayback();
}

void TPlayFrm::BindProgramFrm(TProgramFrm& program) {
    GridLayers = &program.Engine->Layers;
    SetHostUi(program.Ui());
    // F6 in the grid editor refuses a drawing of one empty layer before it asks for playback.
    program.DrawingIsEmpty = [this] {
        TControlLayer* control = GetControlLayer ? GetControlLayer() : nullptr;
        return control && control->GetCount() == 1 && control->GetLayer(0)->GetCount() == 0;
    };
    connect(&program, &TProgramFrm::PlayDocument, this, [this] { StartPlayback(); });
    connect(&program, &TProgramFrm::ProgramReplaced, this, &TPlayFrm::DocumentReplaced);
    // Shown as F11 shows it, also when it was never shown before.
    connect(this, &TPlayFrm::ShowGrid, &program, [&program] { program.ShowEditor(); });
}

void TPlayFrm::ComputeOffsets() {
    const int panelHeight = Panel->height();
    const QSize canvas(Frames.DemoBitmap.Width(), Frames.DemoBitmap.Height());
    const QSize room(width(), height() - panelHeight);
    // A canvas larger than the room below the panel is shown scaled down whole; one that fits is
    // shown pixel for pixel.
    QSize shown = canvas;
    if (!canvas.isEmpty() && (canvas.width() > room.width() || canvas.height() > room.height()))
        shown = canvas.scaled(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    DrawOffset.setX((width() - shown.width()) / 2);
    DrawOffset.setY((room.height() - shown.height()) / 2 + panelHeight);
    ShownRect = QRect(DrawOffset, shown);
}

void TPlayFrm::StartPlayback(TControlLayer* controlLayer, TFrameDataLayers* gridLayers, QSize canvasSize) {
    GetControlLayer = [controlLayer] { return controlLayer; };
    GetCanvasSize = [canvasSize] { return canvasSize; };
    GridLayers = gridLayers;
    StartPlayback();
}

void TPlayFrm::StartPlayback() {
    // A new start while playing first gives the shapes back their ordinary drawing.
    if (Frames.Playing) StopPlayback();
    TControlLayer* controlLayer = GetControlLayer ? GetControlLayer() : nullptr;
    const QSize canvasSize = GetCanvasSize ? GetCanvasSize() : QSize();
    // Every shape is rasterised once for the playback: a while on a large canvas.
    TBusyCursor busy(FHost);
    if (!Frames.Prepare(controlLayer, GridLayers, canvasSize)) {
        FHost->MessageBox(QStringLiteral("没有图元"), QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    ComputeOffsets();
    const int count = Frames.Start();
    if (count == 0) {
        FHost->MessageBox(QStringLiteral("网格程序的节拍数为零,请增加节拍"), QStringLiteral("警告"),
                          TMsgIcon::Warning);
        return;
    }
    {
        const QSignalBlocker block(ScrollBar1);
        ScrollBar1->setRange(1, count);
    }
    // Sized anew at every start: for this program's beat count and the font the window has now.
    FixLabelWidth(Label1, FrameText, count);
    FixLabelWidth(Label2, SpeedText, ScrollBar2->maximum() * 10);
    ComputeOffsets();
    // This playback's first position stands for the beat shown until one is drawn: a stop during
    // the first beat keeps the bar there and shows beat 0 whole, not what an earlier playback showed.
    ShownPosition = ScrollBar1->minimum();
    ShownStale = true;
    showMaximized();
    Timer1->start();
    // A playback stopped by the button before the window was left plays again: the button says so.
    ShowPlayButton();
    // Beat 0 is rendered even when the bar already stands at its minimum.
    if (ScrollBar1->value() == ScrollBar1->minimum())
        ScrollBar1Change();
    else
        ScrollBar1->setValue(ScrollBar1->minimum());
}

bool TPlayFrm::RenderFrame(int n) {
    if (FRendering) return false;
    FStopAsked = false;
    QElapsedTimer sincePump;
    sincePump.start();
    bool drawn = false;
    try {
        // The busy flag and the interruption hook hold for this beat only: an error that ends it
        // clears them too, or no beat could be drawn again and no close could end the playback.
        FRendering = true;
        const auto beatEnds = qScopeGuard([this] {
            Frames.Interrupted = nullptr;
            FRendering = false;
        });
        Frames.Interrupted = [this, &sincePump] {
            // While a modal box waits for an answer the stop button cannot be reached, and the box's
            // own input must not be lost: the beat is drawn through, the events wait for its end.
            if (sincePump.elapsed() >= PumpEveryMs && !QApplication::activeModalWidget()) {
                LetStopThrough();
                sincePump.restart();
            }
            return FStopAsked;
        };
        drawn = Frames.RenderFrame(n);
    } catch (...) {
        // The demo bitmap holds part of the beat; what was asked while it was drawn is still done.
        ShownStale = true;
        FBeatFailed = true;
        AfterBeat();
        throw;
    }
    if (!drawn) ShownStale = true;
    AfterBeat();
    return drawn;
}

void TPlayFrm::AfterBeat() {
    // The window was closed (or played anew) while the beat was drawn: the shapes get their
    // ordinary drawing back now that nothing draws them any more.
    if (FStopDeferred) {
        FStopDeferred = false;
        StopPlayback();
    }
    // Other windows closed while the beat was drawn close now, from the event loop: their questions
    // are then asked outside of any beat and of the caller's tick.
    for (const QPointer<QWidget>& w : std::exchange(FHeldCloses, {}))
        if (w) QMetaObject::invokeMethod(w.data(), &QWidget::close, Qt::QueuedConnection);
}

void TPlayFrm::LetStopThrough() {
    TRenderGate gate(this, BitBtn1, [this](QWidget* w) {
        // The beat is abandoned, as by the stop button, so that the close is not kept waiting.
        FStopAsked = true;
        if (std::find(FHeldCloses.begin(), FHeldCloses.end(), w) == FHeldCloses.end())
            FHeldCloses.emplace_back(w);
    });
    qApp->installEventFilter(&gate);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(&gate);
}

void TPlayFrm::ScrollBar1Change() {
    const int position = ScrollBar1->value();
    Label1->setText(FrameText(position));
    if (!Frames.Playing || FRendering) return;
    bool drawn = false;
    try {
        drawn = RenderFrame(position - 1);
    } catch (...) {
        BackToShownBeat();
        throw;
    }
    if (drawn) {
        ShownPosition = position;
        ShownStale = false;
        update();
        return;
    }
    BackToShownBeat();
}

void TPlayFrm::BackToShownBeat() {
    // The beat was abandoned (by the stop button or an error): the bar and its label go back to the
    // beat shown.
    if (Frames.Playing && ShownPosition >= ScrollBar1->minimum()) {
        const QSignalBlocker block(ScrollBar1);
        ScrollBar1->setValue(ShownPosition);
        Label1->setText(FrameText(ShownPosition));
    }
}

void TPlayFrm::ScrollBar2Change() {
    const int ms = ScrollBar2->value() * 10;
    Timer1->setInterval(ms);
    Label2->setText(SpeedText(ms));
}

void TPlayFrm::Timer1Timer() {
    // A tick that comes while a beat is drawn (its events are handled then) is skipped.
    if (FRendering) return;
    // After a beat failed, the ticks wait while its error is shown (in a modal box): a beat that
    // fails every time would otherwise raise another box at every tick.
    if (FBeatFailed) {
        if (QApplication::activeModalWidget()) return;
        FBeatFailed = false;
    }
    // Each tick shows one beat: the next one, and the first after the last, so that every beat is
    // seen on every pass (a program of one beat stays on it).
    const int first = ScrollBar1->minimum();
    ScrollBar1->setValue(first + ProgramLogic::NextPlaybackPosition(ScrollBar1->value() - first,
                                                                    ScrollBar1->maximum() - first));
}

void TPlayFrm::BitBtn1Click() {
    if (Timer1->isActive()) {
        // Stops at once: a beat being drawn is abandoned.
        FStopAsked = FRendering;
        Timer1->stop();
    } else {
        Timer1->start();
    }
    ShowPlayButton();
}

void TPlayFrm::ShowPlayButton() {
    const bool running = Timer1->isActive();
    BitBtn1->setIcon(style()->standardIcon(running ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    BitBtn1->setText(running ? QStringLiteral("停止") : QStringLiteral("播放"));
}

void TPlayFrm::StopPlayback() {
    if (Timer1) Timer1->stop();
    if (FRendering) {
        // The beat being drawn is abandoned first; the drawing is given back after it.
        FStopAsked = true;
        FStopDeferred = true;
        return;
    }
    Frames.Stop();
}

void TPlayFrm::DocumentReplaced() {
    if (isVisible() || Frames.Prepared) close();
}

void TPlayFrm::closeEvent(QCloseEvent* event) {
    StopPlayback();
    event->accept();
}

void TPlayFrm::paintEvent(QPaintEvent* event) {
    // A beat abandoned halfway left part of it in the demo bitmap: the beat shown is drawn again.
    if (ShownStale && Frames.Playing && !FRendering && ShownPosition >= ScrollBar1->minimum() &&
        ShownPosition <= ScrollBar1->maximum()) {
        ShownStale = false;
        Frames.RenderFrame(ShownPosition - 1);
    }
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    const TBitmap32& demo = Frames.DemoBitmap;
    if (demo.Empty()) return;
    // The demo bitmap's opaque pixel words are shown as they stand, and only where the window needs
    // them: a canvas of 8192 x 8192 pixels is not copied for every beat.
    const QImage image(reinterpret_cast<const uchar*>(demo.Bits()), demo.Width(), demo.Height(),
                       qsizetype(demo.Width()) * 4, QImage::Format_RGB32);
    if (ShownRect.size() == image.size()) {
        const QRect shown = ShownRect & event->rect();
        if (!shown.isEmpty()) painter.drawImage(shown, image, shown.translated(-ShownRect.topLeft()));
        return;
    }
    // Scaled down, the painter samples the bitmap for the window's pixels in the repainted part
    // only: the cost follows the window, not the canvas.
    painter.setClipRect(event->rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(ShownRect), image, QRectF(image.rect()));
}

void TPlayFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Panel->setGeometry(0, 0, width(), Panel->sizeHint().height());
    ComputeOffsets();
}
