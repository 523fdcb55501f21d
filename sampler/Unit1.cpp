/*
 * Runs the sampler window: a fixed-size form whose mask cuts a hole at CapturePoint, so the screen
 * beneath shows through, and the recorder grabs exactly that hole's screen rectangle. Starting
 * checks for an off-screen part and lets MayDropFrames guard unsaved frames. It then starts the
 * recorder, reshapes the hole to columns × scale by rows × scale and starts the timer, whose ticks
 * feed the recorder until it reports the last frame or throws. Saving and loading go through
 * HostUi dialogs under a busy cursor and report percent to Gauge1. SetRecording starts and stops
 * the timer and locks the grid fields while it runs.
 */
#include "sampler/Unit1.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegion>
#include <QSpinBox>
#include <QTimer>

#include "platform/Errors.h"

namespace {

// Title of the information boxes shown after stopping and after the last frame.
const QString kProgramName = QStringLiteral("VexoSampler");

QSpinBox* NewSpinEdit(QWidget* parent, int x, int y, int min, int max, int value) {
    auto* s = new QSpinBox(parent);
    s->setGeometry(x, y, 90, 24);
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

QLabel* NewLabel(QWidget* parent, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, 80, 24);
    return l;
}

QPushButton* NewButton(QWidget* parent, const QString& text, QRect r) {
    auto* b = new QPushButton(text, parent);
    b->setGeometry(r);
    return b;
}

} // namespace

QString TForm1::OffScreenQuestion() {
    return QStringLiteral("采集区域有一部分在屏幕之外，这部分会录成黑色。\n"
                          "可以先移动窗口，让采集区域完全在屏幕之内。\n"
                          "仍然开始采集吗？");
}

QString TForm1::UnsavedQuestion() {
    return QStringLiteral("采集数据还没有保存,是否保存文件?");
}

// The window has no maximize button and a fixed 671 × 462 size, so the hole at CapturePoint keeps
// its place inside it; mouse tracking lets mouseMoveEvent fire without a pressed button.
TForm1::TForm1(HostUi& ui, sampler::TScreenGrabber& grabber, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      Recorder(grabber), Ui(ui) {
    setWindowTitle(QStringLiteral("采样工具"));
    setFixedSize(671, 462);
    setMouseTracking(true);

    GroupBox1 = new QGroupBox(QStringLiteral("采集选项"), this);
    GroupBox1->setGeometry(10, 8, 200, 90);
    NewLabel(GroupBox1, QStringLiteral("帧/秒   "), 10, 24);
    SpinEdit1 = NewSpinEdit(GroupBox1, 96, 24, 1, 60, 25);
    NewLabel(GroupBox1, QStringLiteral("帧   "), 10, 56);
    SpinEdit2 = NewSpinEdit(GroupBox1, 96, 56, 1, 3000, 500);

    // Rows and columns stay within what the file's 16-bit header fields hold.
    GroupBox2 = new QGroupBox(QStringLiteral("程序文件选项"), this);
    GroupBox2->setGeometry(220, 8, 200, 90);
    NewLabel(GroupBox2, QStringLiteral("行数        "), 10, 24);
    SpinEditRows = NewSpinEdit(GroupBox2, 96, 24, 1, sampler::TSampleRecorder::MaxGridSize, 30);
    NewLabel(GroupBox2, QStringLiteral("列数        "), 10, 56);
    SpinEditCols = NewSpinEdit(GroupBox2, 96, 56, 1, sampler::TSampleRecorder::MaxGridSize, 50);

    NewLabel(this, QStringLiteral("比例      "), 20, 106);
    SpinEdit3 = NewSpinEdit(this, 106, 106, 1, 10, 1);

    Button1 = NewButton(this, QStringLiteral("开始"), QRect(10, 140, 76, 28));
    Button2 = NewButton(this, QStringLiteral("停止"), QRect(92, 140, 76, 28));
    Button4 = NewButton(this, QStringLiteral("测试数据"), QRect(174, 140, 76, 28));
    Button5 = NewButton(this, QStringLiteral("打开文件"), QRect(256, 140, 76, 28));
    Button3 = NewButton(this, QStringLiteral("转换并保存"), QRect(338, 140, 82, 28));

    Gauge1 = new QProgressBar(this);
    Gauge1->setGeometry(10, 184, 410, 22);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);

    Panel1 = new QWidget(this);
    Panel1->setGeometry(430, 8, 232, 152);
    Panel1->setAutoFillBackground(true);
    QPalette black = Panel1->palette();
    black.setColor(QPalette::Window, Qt::black);
    Panel1->setPalette(black);
    Image1 = new QLabel(Panel1);
    Image1->setGeometry(1, 1, 230, 150);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Backing picture of the preview: Button4 paints each test grab over it at the top-left, so a
    // grab larger than 230 × 150 is clipped and a smaller one leaves older contents around it.
    Image1Picture = QImage(230, 150, QImage::Format_RGB32);
    Image1Picture.fill(Qt::black);
    Image1->setPixmap(QPixmap::fromImage(Image1Picture));

    Button7 = NewButton(this, QStringLiteral("上"), QRect(521, 166, 50, 22));
    Button6 = NewButton(this, QStringLiteral("左"), QRect(467, 182, 50, 22));
    Button8 = NewButton(this, QStringLiteral("右"), QRect(575, 182, 50, 22));
    Button9 = NewButton(this, QStringLiteral("下"), QRect(521, 198, 50, 22));

    Timer1 = new QTimer(this);
    Timer1->setInterval(30);
    Timer1->setTimerType(Qt::PreciseTimer);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
    connect(Button9, &QPushButton::clicked, this, &TForm1::Button9Click);
    // A change of rows or columns reshapes the hole at once; SetRecording disables both while
    // recording, so the hole cannot change under a running grab.
    connect(SpinEditRows, &QSpinBox::valueChanged, this, &TForm1::SpinEditWChange);
    connect(SpinEditCols, &QSpinBox::valueChanged, this, &TForm1::SpinEditWChange);
    connect(SpinEdit3, &QSpinBox::valueChanged, this, &TForm1::SpinEdit3Change);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    // The first hole takes the recorder's capture bitmap size; the spin boxes decide it only once
    // one of them changes or a recording starts.
    CutCaptureHole(Recorder.CaptureBitmap.width(), Recorder.CaptureBitmap.height());
}

TForm1::~TForm1() {
    Timer1->stop();
}

void TForm1::CutCaptureHole(int w, int h) {
    // HoleRect is in window coordinates, and the mask is the window less the hole, so the window
    // neither paints nor takes the mouse there. Example: 50 × 30 covers x 32 to 81 and y 230 to
    // 259. A hole taller than the 232 pixels below CapturePoint ends at the window's edge in the
    // mask, while the grab still uses the full size.
    HoleRect = QRect(CapturePoint, QSize(w, h));
    setMask(QRegion(rect()) - QRegion(HoleRect));
}

void TForm1::ResizeFrameList() {
    Recorder.ResizeFrameList(SpinEdit2->value());
}

QPoint TForm1::CaptureScreenPoint() const {
    // Mapped afresh on every call, so moving the window, by the arrow buttons or otherwise, moves
    // the grab with it.
    return mapToGlobal(HoleRect.topLeft());
}

void TForm1::ShowException(const std::exception& e) {
    Ui.MessageBox(UserMessage(e), QStringLiteral("错误"), TMsgIcon::Error);
}

bool TForm1::MayDropFrames() {
    // The frames asked about hold still while the user answers.
    SetRecording(false);
    // With no unsaved frames the answer is yes and no question is asked; otherwise ConfirmSave's
    // answer decides, with SaveFrames, passed as the save step, returning whether the frames were
    // saved.
    return !Recorder.HasUnsavedFrames() || Ui.ConfirmSave(UnsavedQuestion(), [this] { return SaveFrames(); });
}

void TForm1::Button1Click() {
    SetRecording(false);
    const int scale = SpinEdit3->value();
    // Capture size in screen pixels: 50 columns and 30 rows at scale 2 give 100 × 60.
    const QSize capture(SpinEditCols->value() * scale, SpinEditRows->value() * scale);
    // The screen has nothing to show beyond its edges: the user hears of it before a recording
    // with black strips, and may move the window first.
    if (!Recorder.OffScreenPart(QRect(CaptureScreenPoint(), capture)).isEmpty() &&
        Ui.MessageBox(OffScreenQuestion(), QStringLiteral("警告"), TMsgIcon::Warning, TMsgButtons::YesNo) !=
            TMsgResult::Yes)
        return;
    // A new recording starts from the first frame: the frames held go.
    if (!MayDropFrames()) return;
    try {
        // On a throw nothing has changed here: the timer stays stopped, and the hole and the
        // progress keep their earlier state.
        Recorder.Start(SpinEdit1->value(), SpinEdit2->value(), capture);
    } catch (const std::exception& e) {
        Ui.Warning(UserMessage(e));
        return;
    }
    Gauge1->setValue(0);
    // The hole always shows what is recorded.
    CutCaptureHole(capture.width(), capture.height());
    Timer1->setInterval(Recorder.Interval);
    SetRecording(true);
}

void TForm1::SetRecording(bool on) {
    // The grid size fixes the hole and the grab; it stays put while a recording runs.
    SpinEditRows->setEnabled(!on);
    SpinEditCols->setEnabled(!on);
    SpinEdit3->setEnabled(!on);
    if (on)
        Timer1->start();
    else
        Timer1->stop();
}

void TForm1::Button2Click() {
    SetRecording(false);
    Ui.MessageBox(QString::asprintf("成功采样%d 帧", Recorder.Counter), kProgramName, TMsgIcon::None);
}

void TForm1::Button3Click() {
    SaveFrames();
}

bool TForm1::SaveFrames() {
    if (Recorder.Counter == 0) {
        Ui.MessageBox(QStringLiteral("没有采集数据"), QStringLiteral("警告"), TMsgIcon::Warning);
        return false;
    }
    const QString fileName =
        Ui.SaveFileName({}, QStringLiteral("程序文件(*.tol)|*.tol"), {}, QStringLiteral("tol"));
    if (fileName.isEmpty()) return false;
    try {
        TBusyCursor busy(&Ui);
        // Rows and columns are read at save time; the spin boxes are unlocked once a recording
        // stops, so they may differ from the recorded hole.
        Recorder.ConvertAndSave(fileName, SpinEditRows->value(), SpinEditCols->value(),
                                [this](int percent) { Gauge1->setValue(percent); });
    } catch (const std::exception& e) {
        // A failed conversion ends as any long operation does: the progress goes back to 0.
        Gauge1->setValue(0);
        ShowException(e);
        return false;
    }
    return true;
}

void TForm1::Button4Click() {
    try {
        // Grabs the current hole at its present screen position; an error shows as a warning and
        // leaves the preview as it was.
        const QImage& grab = Recorder.Grab(QRect(CaptureScreenPoint(), HoleRect.size()));
        QPainter p(&Image1Picture);
        p.drawImage(0, 0, grab);
        p.end();
        Image1->setPixmap(QPixmap::fromImage(Image1Picture));
    } catch (const std::exception& e) {
        Ui.Warning(UserMessage(e));
    }
}

void TForm1::Button5Click() {
    // The pictures replace the frames held.
    if (!MayDropFrames()) return;
    const QStringList names = Ui.OpenFileNames({}, {});
    if (names.isEmpty()) return;
    try {
        TBusyCursor busy(&Ui);
        Recorder.LoadPictures(names, [this](int percent) { Gauge1->setValue(percent); });
    } catch (const std::exception& e) {
        Gauge1->setValue(0);
        ShowException(e);
    }
}

// Each arrow button moves the window by one pixel, and the hole and the next grab move with it.
void TForm1::Button6Click() {
    move(pos() + QPoint(-1, 0));
}
void TForm1::Button7Click() {
    move(pos() + QPoint(0, -1));
}
void TForm1::Button8Click() {
    move(pos() + QPoint(1, 0));
}
void TForm1::Button9Click() {
    move(pos() + QPoint(0, 1));
}

void TForm1::SpinEditWChange() {
    // The hole is columns × scale by rows × scale, the same size Button1Click passes to Start.
    CutCaptureHole(SpinEditCols->value() * SpinEdit3->value(), SpinEditRows->value() * SpinEdit3->value());
}

void TForm1::SpinEdit3Change() {
    SpinEditWChange();
}

void TForm1::Timer1Timer() {
    try {
        // Tick grabs at the hole's present screen position; true means the recording is complete,
        // so the timer stops and the gauge shows 100.
        if (Recorder.Tick(CaptureScreenPoint())) {
            SetRecording(false);
            Gauge1->setValue(100);
            Ui.MessageBox(QStringLiteral("采样数据成功"), kProgramName, TMsgIcon::None);
            return;
        }
        Gauge1->setValue(Recorder.Progress());
    } catch (const std::exception& e) {
        // A failed tick ends the recording; the frames already taken are not dropped here.
        SetRecording(false);
        Gauge1->setValue(0);
        Ui.Warning(UserMessage(e));
    }
}

void TForm1::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->globalPosition().toPoint();
    const QPoint c = QCursor::pos();
    setWindowTitle(QString::asprintf("x1:%d,y1:%d,x2:%d,x2:%d", p.x(), p.y(), c.x(), c.y()));
    QWidget::mouseMoveEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open when the unsaved frames are to stay.
    if (!MayDropFrames()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
