/*
 * Runs the main player window, which plays a grid program or movie document drawn into a frame
 * bitmap, or an AVI video through a media player. One static command table feeds both the menus
 * and the tool bar: BuildComponents turns each row into actions that call the row's handler on the
 * window. UpdateCommands enables those actions from a TViewState built from the loaded, playing,
 * AVI and looping flags. OpenMovieFile reads a new document, or probes the AVI, before anything
 * changes; ShowDocument or the AVI branch then switches mode and calls PlayClick. Timer1 then
 * ticks either the playback control, whose position callback renders into TPaintBox, or the media
 * player, whose display callback refreshes TAviPanel. LayoutWidget sizes the window around the
 * picture, and its Laying flag stops the resize events it causes from laying out again.
 */
#include "view/app/Unit1.h"

#include <cstdio>
#include <map>
#include <limits>
#include <new>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/ui/QtHostUi.h"
#include "view/app/AviAudioOutput.h"
#include "view/app/ExportAviSelStepRange.h"
#include "view/app/Unit6.h"

namespace view {

// Each row gives an id, a UTF-8 caption, its menu, a tool-bar slot (0 for none) and the handler
// called on the window, then optionally checkable, initially checked, the submenu it opens and the
// states that enable it. The vector is a function-local static built once and never changed, so
// row addresses kept by PlayerCommand and by action lambdas stay valid for the program's life.
// Forward/FastForward and Back/FastBack share handlers: one pair sits in the Control menu, the
// other in tool-bar slots 7 and 8.
const std::vector<TViewCmdRow>& PlayerCommands() {
    using M = EViewMenu;
    using F = TMainFrm;
    using E = EViewEnable;
    // speed(tag) makes a handler bound to a fixed tag; for example speed(3) calls
    // CustomItem18Click(3), which checks "3X" and sets the step edit to 3.
    const auto speed = [](int tag) { return [tag](F& f) { f.CustomItem18Click(tag); }; };
    // clang-format off
    static const std::vector<TViewCmdRow> rows = {
        // id                    caption         menu        bar slot  handler, check item, checked, submenu, enabling
        {EViewCmd::OpenMovie,   "打开动画",     M::File,    1, [](F& f) { f.openClick(); }},
        {EViewCmd::Exit,        "退出",         M::File,    0, [](F& f) { f.CustomItem7Click(); }},
        {EViewCmd::Play,        "播放",         M::Control, 3, [](F& f) { f.PlayClick(); }, false, false, M::None, E::Stopped | E::Loaded},
        {EViewCmd::Stop,        "停止",         M::Control, 4, [](F& f) { f.StopClick(); }, false, false, M::None, E::Playing},
        {EViewCmd::SpeedMenu,   "快放倍数",     M::Control, 0, {}, false, false, M::Speed},
        {EViewCmd::Speed1,      "1X",           M::Speed,   0, speed(1), true},
        {EViewCmd::Speed2,      "2X",           M::Speed,   0, speed(2), true, true},
        {EViewCmd::Speed3,      "3X",           M::Speed,   0, speed(3), true},
        {EViewCmd::Speed4,      "4X",           M::Speed,   0, speed(4), true},
        {EViewCmd::Speed5,      "5X",           M::Speed,   0, speed(5), true},
        {EViewCmd::Speed6,      "6X",           M::Speed,   0, speed(6), true},
        {EViewCmd::Speed7,      "7X",           M::Speed,   0, speed(7), true},
        {EViewCmd::Speed8,      "8X",           M::Speed,   0, speed(8), true},
        {EViewCmd::Forward,     "前进",         M::Control, 0, [](F& f) { f.NextClick(); }, false, false, M::None, E::Loaded},
        {EViewCmd::Back,        "后退",         M::Control, 0, [](F& f) { f.priorClick(); }, false, false, M::None, E::Loaded},
        {EViewCmd::MakeAvi,     "制作AVI文件",  M::Tools,   2, [](F& f) { f.SeSkinSpeedButton3Click(); }, false, false, M::None, E::NotVideo | E::Loaded},
        {EViewCmd::About,       "关于",         M::Help,    0, [](F& f) { f.CustomItem17Click(); }},
        {EViewCmd::Loop,        "循环开关",     M::None,    5, [](F& f) { f.XunhuanClick(); }, true, false, M::None, E::NotLooping | E::Loaded},
        {EViewCmd::First,       "开始",         M::None,    6, [](F& f) { f.FristClick(); }, false, false, M::None, E::Loaded},
        {EViewCmd::FastForward, "快进",         M::None,    7, [](F& f) { f.NextClick(); }, false, false, M::None, E::Loaded},
        {EViewCmd::FastBack,    "快退",         M::None,    8, [](F& f) { f.priorClick(); }, false, false, M::None, E::Loaded},
        {EViewCmd::Last,        "结束",         M::None,    9, [](F& f) { f.lastClick(); }, false, false, M::None, E::Loaded},
        {EViewCmd::FullScreen,  "全屏",         M::None,    0, [](F& f) { f.SeSkinButton2Click(); }, false, false, M::None, E::Loaded},
    };
    // clang-format on
    return rows;
}

// The id must have a row in the table: byId.at throws std::out_of_range for values at or past
// Count, and ids without a row hold nullptr.
const TViewCmdRow& PlayerCommand(EViewCmd id) {
    // Built once on first call; if two rows shared an id, the later row would take the slot.
    static const std::vector<const TViewCmdRow*> byId = [] {
        std::vector<const TViewCmdRow*> rows(size_t(EViewCmd::Count), nullptr);
        for (const TViewCmdRow& row : PlayerCommands())
            rows[size_t(row.Id)] = &row;
        return rows;
    }();
    return *byId.at(size_t(id));
}

// Menus are added to the bar in this order. A row's Menu must be one of these or a submenu opened
// by an earlier row, because BuildComponents looks it up with menus.at, which throws on a missing
// key.
const std::vector<TViewMenuRow>& PlayerMenus() {
    static const std::vector<TViewMenuRow> menus = {{EViewMenu::File, "  文件  "},
                                                    {EViewMenu::Control, "  控制  "},
                                                    {EViewMenu::Tools, "  工具  "},
                                                    {EViewMenu::Help, "  帮助  "}};
    return menus;
}

void TMainFrm::CheckSpeedItem(int tag) {
    for (int t = 1; t <= 8; ++t)
        MenuAction(EViewCmd(int(EViewCmd::Speed1) + t - 1))->setChecked(t == tag);
}

const char* const TMainFrm::LinkAddress = "http://www.vexoshow.com/";

namespace {

const QString kCaption = QStringLiteral("专用播放器               ");
// Alternates a description with its semicolon-separated patterns, each part split by '|'; handed
// to Ui->OpenFileNames.
const QString kFilter =
    QStringLiteral("所有播放文件(*.AVI,*.CTL,*.TOL)|*.AVI;*.CTL;*.TOL;*.cbt|AVI文件(*.AVI)|*.AVI|"
                   "动画文件(*.CTL)|*.CTL|网格文件(*.TOL)|*.TOL");

// Writes to stderr with a fixed prefix; used where an error is swallowed by Guard or already shown
// to the user in another form.
void LogDropped(const char* what, const char* text) {
    std::fprintf(stderr, "VexoView: %s: %s\n", what, text);
}

/// Why a movie that was read cannot be played; empty when it can.
QString MovieUnplayable(const TPlayerDocument& doc) {
    // A frame count of zero is the only condition checked here.
    return doc.FrameCount() == 0 ? QStringLiteral("文件中没有节拍") : QString();
}

} // namespace

// Returns the picture unchanged when it is empty or already fits. Otherwise it scales keeping the
// aspect ratio: 800x600 into 400x400 gives 400x300. Both the room and the result are kept at least
// 1x1, so an empty room or a side rounded to zero still yields a drawable size.
QSize FitInside(QSize picture, QSize room) {
    if (picture.isEmpty() || (picture.width() <= room.width() && picture.height() <= room.height()))
        return picture;
    return picture.scaled(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// ---------------------------------------------------------------- TPaintBox

TPaintBox::TPaintBox(TFrameRenderer& renderer, QWidget* parent) : QWidget(parent), Renderer(renderer) {
    // Opaque paint means Qt does not erase the background first, which is why paintEvent fills
    // every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Whatever the frame bitmap does not cover is black: the box paints every pixel it shows.
    p.fillRect(rect(), Qt::black);
    if (Renderer.Frame.IsEmpty()) return;
    const QImage& frame = Renderer.Frame.Bitmap();
    // A picture larger than the room the window has for it is shown scaled down whole.
    const QSize shown = FitInside(frame.size(), size());
    // A picture that fits is drawn 1:1 at the top-left; only a scaled one pays for smooth
    // filtering.
    if (shown == frame.size()) {
        p.drawImage(0, 0, frame);
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), shown), frame);
    }
}

// Any mouse button emits Clicked; the main window uses it to leave full screen.
void TPaintBox::mousePressEvent(QMouseEvent*) {
    emit Clicked();
}

// ---------------------------------------------------------------- TAviPanel

TAviPanel::TAviPanel(TMediaPlayer& player, QWidget* parent)
    : QWidget(parent), Player(player), RefreshTimer(new QTimer(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The timer repaints while the player plays and stops on the first tick after playback ends;
    // that tick still repaints, so the last frame is shown.
    connect(RefreshTimer, &QTimer::timeout, this, [this] {
        update();
        if (!Player.Playing()) RefreshTimer->stop();
    });
}

// Called through MediaPlayer1.OnDisplay with AviInterval. The interval is kept at least 1 ms, so a
// zero or negative value never starts a 0 ms timer.
void TAviPanel::Refresh(int interval) {
    update();
    if (Player.Playing())
        RefreshTimer->start(std::max(interval, 1));
    else
        RefreshTimer->stop();
}

// The frame is stretched over the whole panel; LayoutAviPanel sizes the panel to the video's width
// and height, or fits it inside the room, so the aspect ratio holds.
void TAviPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage frame = Player.CurrentFrame();
    if (frame.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    p.drawImage(rect(), frame);
}

void TAviPanel::mousePressEvent(QMouseEvent*) {
    emit Clicked();
}

// ---------------------------------------------------------------- TMainFrm

template <class F> void TMainFrm::Guard(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        LogDropped("operation ended", e.what());
    }
}

// Without a HostUi the window makes and owns a QtHostUi, so Ui is never null afterwards. RangeDlg
// is built before OutputDlg, which takes a reference to it, and is then linked back through
// RangeDlg->Output.
TMainFrm::TMainFrm(HostUi* ui, QWidget* parent) : QWidget(parent), Ui(ui) {
    if (!Ui) {
        OwnUi = std::make_unique<QtHostUi>(this);
        Ui = OwnUi.get();
    }
    BuildComponents();
    RangeDlg = std::make_unique<TExportAviSelStepRangeDlg>(Ui, this);
    OutputDlg = std::make_unique<TForm6>(Ui, *this, *RangeDlg, this);
    RangeDlg->Output = OutputDlg.get();
    // Every position the playback control reports is rendered and shown through PositionChanged.
    Playback.OnPositionChange = [this](int p) { PositionChanged(p); };
    MediaPlayer1.OnDisplay = [this] { AviPanel->Refresh(AviInterval); };
    MediaPlayer1.Audio = std::make_unique<TQtAudioOutput>();
}

// The timer stops and the display callback is detached first, so no tick or display call reaches
// the window's widgets while the player closes.
TMainFrm::~TMainFrm() {
    Timer1->stop();
    MediaPlayer1.OnDisplay = nullptr;
    MediaPlayer1.Close();
    Frames.ClearMovie();
}

// Builds three stacked panels: top (menu bar, tool bar, frame scroll bar and speed controls),
// client (the picture widgets, placed by hand) and bottom (status bar and link button). It then
// creates menus and tool bar from the command tables, connects signals, and sets the initial
// command enabling.
void TMainFrm::BuildComponents() {
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(kCaption);
    resize(486, 425);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    TopPanel = new QWidget(this);
    auto* top = new QVBoxLayout(TopPanel);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    Menu = new QMenuBar(TopPanel);
    top->addWidget(Menu);
    Tools = new QToolBar(TopPanel);
    top->addWidget(Tools);
    auto* row = new QWidget(TopPanel);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(4, 2, 4, 2);
    rowLayout->addWidget(new QLabel(QStringLiteral("影像"), row));
    FrameBar = new QScrollBar(Qt::Horizontal, row);
    // Frame positions are 1-based; PlayClick sets the range to 1..Playback.Max().
    FrameBar->setMinimum(1);
    rowLayout->addWidget(FrameBar, 1);
    FrameLabel = new QLabel(QStringLiteral("0帧  "), row);
    rowLayout->addWidget(FrameLabel);
    SpeedLabel = new QLabel(QStringLiteral("速度"), row);
    rowLayout->addWidget(SpeedLabel);
    SpeedBar = new QSlider(Qt::Horizontal, row);
    // Set before any connect, so this first value reaches no handler and the interval label keeps
    // its static text.
    SpeedBar->setRange(1, 100);
    SpeedBar->setValue(5);
    rowLayout->addWidget(SpeedBar);
    IntervalLabel = new QLabel(QStringLiteral("50ms"), row);
    rowLayout->addWidget(IntervalLabel);
    top->addWidget(row);
    root->addWidget(TopPanel);

    ClientPanel = new QWidget(this);
    ClientPanel->setAutoFillBackground(true);
    QPalette pal = ClientPanel->palette();
    pal.setColor(QPalette::Window, Qt::black);
    ClientPanel->setPalette(pal);
    // Through the filter, a click on the client panel leaves full screen and a resize lays the
    // picture out again.
    ClientPanel->installEventFilter(this);
    Box = new TPaintBox(Frames, ClientPanel);
    // The picture widgets have no layout; LayoutWidget and the full-screen code size and place
    // them.
    Box->resize(0, 0);
    AviPanel = new TAviPanel(MediaPlayer1, ClientPanel);
    AviPanel->resize(0, 0);
    AviPanel->hide();
    // The corner picture is shown only in grid full screen, below and to the right of the picture;
    // CornerSize and CornerPicture expose it.
    Image2 = new QLabel(ClientPanel);
    Image2->resize(32, 32);
    Image2->hide();
    root->addWidget(ClientPanel, 1);

    BottomPanel = new QWidget(this);
    auto* bottom = new QHBoxLayout(BottomPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    Status = new QStatusBar(BottomPanel);
    Status->setSizeGripEnabled(false);
    Status0 = new QLabel(QStringLiteral("   就绪"), Status);
    Status1 = new QLabel(Status);
    Status->addWidget(Status0, 1);
    Status->addWidget(Status1, 1);
    bottom->addWidget(Status, 1);
    LinkButton = new QPushButton(BottomPanel);
    LinkButton->setFlat(true);
    LinkButton->setFixedWidth(60);
    LinkButton->setCursor(Qt::PointingHandCursor);
    bottom->addWidget(LinkButton);
    root->addWidget(BottomPanel);

    // Menus and tool bar, from the command rows.
    std::map<EViewMenu, QMenu*> menus;
    for (const TViewMenuRow& m : PlayerMenus())
        menus[m.Id] = Menu->addMenu(QString::fromUtf8(m.Caption));
    // Keyed by slot, so tool-bar actions come out in slot order rather than table order; a later
    // row with the same slot would replace an earlier one.
    std::map<int, const TViewCmdRow*> barRows;
    for (const TViewCmdRow& row : PlayerCommands()) {
        const QString caption = QString::fromUtf8(row.Caption);
        if (row.BarSlot > 0) barRows[row.BarSlot] = &row;
        // A row with no menu appears only on the tool bar.
        if (row.Menu == EViewMenu::None) continue;
        QMenu* menu = menus.at(row.Menu);
        QAction* a = nullptr;
        // A row that opens a submenu gets no handler; its action is the submenu's own, recorded so
        // UpdateCommands can enable and disable it.
        if (row.Opens != EViewMenu::None) {
            QMenu* sub = menu->addMenu(caption);
            menus[row.Opens] = sub;
            a = sub->menuAction();
        } else {
            a = menu->addAction(caption);
            a->setCheckable(row.Checkable);
            a->setChecked(row.Checked);
            // The row is captured by reference; it lives in the static table for the program's
            // life.
            connect(a, &QAction::triggered, this, [this, &row] { row.Handler(*this); });
        }
        MenuActions[size_t(row.Id)] = a;
    }
    for (const auto& [place, row] : barRows) {
        QAction* a = Tools->addAction(QString::fromUtf8(row->Caption));
        a->setCheckable(row->Checkable);
        // Tool-bar actions are separate QActions from the menu ones, so the loop check shown on
        // the bar is BarAction(Loop), which PlayClick, StopClick and XunhuanClick set.
        connect(a, &QAction::triggered, this, [this, r = row] { r->Handler(*this); });
        BarActions[size_t(row->Id)] = a;
    }
    auto* speedBox = new QWidget(Tools);
    auto* speedLayout = new QHBoxLayout(speedBox);
    speedLayout->setContentsMargins(4, 0, 4, 0);
    // Mirrors the eight speed items in the submenu.
    StepEdit = new QSpinBox(speedBox);
    StepEdit->setRange(1, 8);
    StepEdit->setValue(1);
    speedLayout->addWidget(StepEdit);
    StepLabel = new QLabel(QStringLiteral(" 倍速   "), speedBox);
    speedLayout->addWidget(StepLabel);
    const TViewCmdRow& full = PlayerCommand(EViewCmd::FullScreen);
    FullButton = new QPushButton(QString::fromUtf8(full.Caption), speedBox);
    speedLayout->addWidget(FullButton);
    Tools->addWidget(speedBox);
    // The tool bar never folds its controls behind its overflow button: the window is never
    // narrower than the whole bar.
    Tools->setMinimumWidth(Tools->sizeHint().width());

    Timer1 = new QTimer(this);
    // The default interval holds until the speed slider or an AVI file sets another.
    Timer1->setInterval(30);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // In AVI mode the bar only labels the frame that AviShowPosition put there. Otherwise moving
    // it seeks playback, whose callback sets the bar again with signals blocked, so the change
    // does not loop.
    connect(FrameBar, &QScrollBar::valueChanged, this, [this](int v) {
        if (AviMode)
            FrameLabel->setText(QStringLiteral(" %1 帧").arg(v));
        else
            Guard([&] { Playback.SetPosition(v); });
    });
    // The clamp keeps CheckSpeedItem within its eight items whatever value arrives.
    connect(StepEdit, &QSpinBox::valueChanged, this, [this](int v) {
        CheckSpeedItem(std::clamp(v, 1, 8));
        Playback.SetStep(v);
    });
    // The timer takes the new interval at once, even mid-playback.
    connect(SpeedBar, &QSlider::valueChanged, this, [this](int v) {
        Playback.SetSpeedPosition(v);
        Timer1->setInterval(Playback.Interval);
        IntervalLabel->setText(QStringLiteral(" %1ms").arg(Playback.Interval));
    });
    // full refers to a row of the static table, so the reference stays valid.
    connect(FullButton, &QPushButton::clicked, this, [this, &full] { full.Handler(*this); });
    connect(Box, &TPaintBox::Clicked, this, [this] { RestoreWindow(); });
    connect(AviPanel, &TAviPanel::Clicked, this, [this] { RestoreWindow(); });
    connect(LinkButton, &QPushButton::clicked, this, [this] { LinkClick(); });
    // Sets enabling for the start state, with nothing loaded and nothing playing.
    UpdateCommands();
}

// Only the first argument is tested, by substring and case-insensitively, for ".ctl" or ".tol".
// Any other argument, or none, makes the window look for a movie embedded in the running
// executable.
void TMainFrm::FormCreate(const QStringList& arguments) {
    // The window waits centred on its screen while a long file loads.
    CentreOnScreen();
    const QString first = arguments.isEmpty() ? QString() : arguments.first();
    const QString lower = first.toLower();
    if (lower.contains(QStringLiteral(".ctl")) || lower.contains(QStringLiteral(".tol")))
        OpenMovieFile(first);
    else
        LoadEmbeddedMovie(QCoreApplication::applicationFilePath());
    // A loaded file centres the window; with nothing to play it is centred all the same.
    if (!Doc && !AviMode) CentreOnScreen();
}

// Dismisses both export dialogs before the content they work on is replaced.
void TMainFrm::CloseExport() {
    if (RangeDlg->isVisible()) RangeDlg->reject();
    OutputDlg->close();
}

// doc must be non-null. The previous AVI is closed and the picture box shown before the old movie
// state is cleared and the new document taken over. Frame count, blank bitmap and movie shapes
// follow, then playback starts and the window is centred.
void TMainFrm::ShowDocument(std::unique_ptr<TPlayerDocument> doc) {
    CloseExport();
    // An AVI open in the media player is closed.
    MediaPlayer1.Close();
    AviPanel->hide();
    Box->show();
    AviMode = false;
    MovieMode = doc->MovieMode;
    SetSpeedControlsVisible(true);
    Frames.ClearMovie();
    Doc = std::move(doc);
    Playback.SetFrameCount(Doc->FrameCount());
    // The new document starts from an empty picture: a program without beats draws none, and
    // must not go on showing the cells of the one before it in a bitmap of the same size.
    Frames.Frame.Fill(0);
    if (MovieMode) Frames.PrepareMovieShapes(*Doc);
    // Shapes are cleared only after PrepareMovieShapes has used them in movie mode; in grid mode
    // they are dropped unused.
    Doc->Shapes.Clear();
    UpdateCommands();
    // A positive HeaderBeats adds the header's frame count to the status: 120 frames read with
    // HeaderBeats 200 shows 120 frames plus a note naming 200.
    Status1->setText(QStringLiteral("  %1帧").arg(Doc->FrameCount()) +
                     (Doc->HeaderBeats > 0 ? QStringLiteral("（文件不完整，文件头说明%1帧）").arg(Doc->HeaderBeats)
                                           : QString()));
    PlayClick();
    CentreOnScreen();
}

// Returns true only when the file became the shown one. CurrentFile is set first because the AVI
// path reads it again in PlayClick, and it is put back when opening fails. The type is chosen by
// substring: ".avi" anywhere means video, ".ctl" a movie, anything else a grid program.
bool TMainFrm::OpenMovieFile(const QString& name) {
    // A file that does not open leaves the shown one, and Play keeps playing that one.
    const QString previous = CurrentFile;
    bool opened = false;
    Guard([&] {
        CurrentFile = name;
        update();
        const QString lower = name.toLower();
        if (lower.contains(QStringLiteral(".avi"))) {
            // The video is read before anything changes, so a refused file leaves the shown one.
            try {
                // TAviFile::Open is OpenAviFile's first step, so an EAviOpenError there comes
                // before any window state changes.
                OpenAviFile(name);
                MediaPlayer1.FileName = name;
                MediaPlayer1.Open();
            } catch (const EAviOpenError& e) {
                // Said as the other files that cannot be played are; the reader's own text goes to the log.
                LogDropped("AVI video not opened", qPrintable(name + QStringLiteral(": ") + e.Message()));
                Ui->MessageBox(QStringLiteral("无法播放视频文件 %1：\n%2").arg(name, e.Reason()),
                               QStringLiteral("错误"), TMsgIcon::Error);
                // This return leaves only the Guard lambda; opened stays false, so CurrentFile is
                // restored.
                return;
            }
            // The previous document's timer stops before the window switches to video.
            Timer1->stop();
            CloseExport();
            SetSpeedControlsVisible(false);
            AviMode = true;
            update();
            PlayClick();
            UpdateCommands();
            opened = true;
            return;
        }
        std::unique_ptr<TPlayerDocument> doc;
        if (lower.contains(QStringLiteral(".ctl"))) {
            // A movie that cannot be played says why and changes nothing.
            QString reason;
            try {
                TBusyCursor busy(Ui);
                doc = LoadMovieFile(name, &Frames.Frame);
                reason = MovieUnplayable(*doc);
            } catch (const EMovieSignatureError& e) {
                Ui->MessageBox(e.Message(), QStringLiteral("错误"), TMsgIcon::Error);
                return;
            } catch (const std::exception& e) {
                reason = MovieRefusal(e);
            }
            if (!reason.isEmpty()) {
                Ui->MessageBox(QStringLiteral("无法播放动画文件 %1：\n%2").arg(name, reason),
                               QStringLiteral("错误"), TMsgIcon::Error);
                return;
            }
        } else {
            // A grid program that cannot be played says why and changes nothing.
            QString reason;
            try {
                TBusyCursor busy(Ui);
                TProgressDisplay progress(Ui);
                // Before the window is on a screen, the grid is loaded for 1024x768.
                const QSize screenSize = screen() ? screen()->size() : QSize(1024, 768);
                doc = LoadGridProgram(name, screenSize, [&](int percent) { progress.Report(percent); });
            } catch (const EFOpenError& e) {
                reason = e.Message();
            } catch (const EReadError&) {
                reason = QStringLiteral("文件比它的文件头所说的短");
            } catch (const EVexoError& e) {
                reason = e.Message();
            }
            if (!reason.isEmpty()) {
                Ui->MessageBox(QStringLiteral("无法播放网格文件 %1：\n%2").arg(name, reason),
                               QStringLiteral("错误"), TMsgIcon::Error);
                return;
            }
        }
        ShowDocument(std::move(doc));
        opened = true;
    });
    if (!opened) CurrentFile = previous;
    return opened;
}

// A null document with no exception means the executable carries no movie, and the window stays as
// it is without a message.
void TMainFrm::LoadEmbeddedMovie(const QString& exeName) {
    Guard([&] {
        std::unique_ptr<TPlayerDocument> doc;
        QString reason;
        try {
            TBusyCursor busy(Ui);
            doc = view::LoadEmbeddedMovie(exeName, &Frames.Frame);
            if (doc) reason = MovieUnplayable(*doc);
        } catch (const EMovieSignatureError& e) {
            Ui->MessageBox(e.Message(), QStringLiteral("错误"), TMsgIcon::Error);
            return;
        } catch (const std::exception& e) {
            reason = MovieRefusal(e);
        }
        if (!reason.isEmpty()) {
            Ui->MessageBox(QStringLiteral("无法播放 %1 所带的动画：\n%2").arg(exeName, reason),
                           QStringLiteral("错误"), TMsgIcon::Error);
            return;
        }
        if (doc) ShowDocument(std::move(doc));
    });
}

// The first matching check wins: a short read and std::bad_alloc get fixed texts, an EVexoError
// its own message, and anything else its what() decoded in the local 8-bit encoding.
QString TMainFrm::MovieRefusal(const std::exception& e) {
    if (dynamic_cast<const EReadError*>(&e)) return QStringLiteral("文件比它所说的短");
    if (dynamic_cast<const std::bad_alloc*>(&e)) return QStringLiteral("内存不足");
    if (const auto* v = dynamic_cast<const EVexoError*>(&e)) return v->Message();
    return QString::fromLocal8Bit(e.what());
}

// The dialog opens in the executable's folder. Only the first chosen file opens now; the whole
// list goes to Playback's queue, from which Timer1Timer takes the next file when a document
// finishes.
void TMainFrm::openClick() {
    // Playback stops here, whatever the dialog gives, and the commands say so ("播放" on).
    StopClick();
    const QStringList names = Ui->OpenFileNames(
        QString(), kFilter, QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
    if (names.isEmpty()) return;
    // A first file that does not open leaves the caption and the queue as they were.
    if (!OpenMovieFile(names.first())) return;
    Playback.SetQueue(names);
    setWindowTitle(QStringLiteral("专用播放器   ") + names.first());
}

// Clears the movie state before closing the window.
void TMainFrm::CustomItem7Click() {
    Frames.ClearMovie();
    close();
}

// Every change of the playing flag updates the enabling of all commands.
void TMainFrm::SetPlaying(bool playing) {
    Running = playing;
    UpdateCommands();
}

// A document or an open AVI both count as loaded.
TViewState TMainFrm::CommandState() const {
    return {Doc != nullptr || AviMode, Running, AviMode, Looping};
}

bool TMainFrm::CommandEnabled(EViewCmd id) const {
    return CommandOn(PlayerCommand(id).Enable, CommandState());
}

// Each row's menu and tool-bar actions are enabled together; a row without one of them has no
// action there and is skipped. The full-screen button is a plain button, so it is set on its own.
void TMainFrm::UpdateCommands() {
    const TViewState state = CommandState();
    for (const TViewCmdRow& row : PlayerCommands()) {
        const bool on = CommandOn(row.Enable, state);
        for (QAction* a : {MenuAction(row.Id), BarAction(row.Id)})
            if (a) a->setEnabled(on);
    }
    FullButton->setEnabled(CommandOn(PlayerCommand(EViewCmd::FullScreen).Enable, state));
}

// Only the file's header information is kept; the file closes when the pointer leaves scope. The
// bar maximum is the length over the interval, rounded to nearest: 10000 over 40 gives (10000 +
// 20) / 40 = 250. It is clamped between the bar minimum and INT_MAX, with signals blocked so no
// relabel fires.
void TMainFrm::OpenAviFile(const QString& name) {
    const std::unique_ptr<TAviFile> file = TAviFile::Open(name);
    const TAviFileInfo& info = file->Info();
    AviWidth = info.Width;
    AviHeight = info.Height;
    AviInterval = info.FrameIntervalMs();
    Timer1->setInterval(AviInterval);
    const QSignalBlocker block(FrameBar);
    const int64_t max = (info.LengthMs() + AviInterval / 2) / AviInterval;
    FrameBar->setMaximum(int(std::clamp<int64_t>(max, FrameBar->minimum(), std::numeric_limits<int>::max())));
    Status1->setText(AviTotalTimeText(info.LengthMs()));
}

// Starting playback clears looping; XunhuanClick sets it again after calling this. Both branches
// lay out before and after resizing to SmallSize, since the resize changes the client room the
// picture is fitted into.
void TMainFrm::PlayClick() {
    // Play clears the loop flag: the loop switch is on and up again.
    Looping = false;
    BarAction(EViewCmd::Loop)->setChecked(false);
    UpdateCommands();
    Guard([&] {
        if (AviMode) {
            Playback.Loop = false;
            OpenAviFile(CurrentFile);
            Box->hide();
            AviPanel->show();
            LayoutAviPanel();
            MediaPlayer1.FileName = CurrentFile;
            MediaPlayer1.Open();
            MediaPlayer1.Play();
            // The bar minimum is 1, so this value is clamped to 1.
            FrameBar->setValue(0);
            Timer1->start(AviInterval);
            SetPlaying(true);
            resize(SmallSize());
            LayoutAviPanel();
            return;
        }
        if (!Doc) return;
        AviPanel->hide();
        Box->show();
        // In grid mode the frame bitmap is sized to the document before the first frame is drawn.
        if (!MovieMode) Frames.SizeForGrid(*Doc);
        Playback.SetFrameCount(Doc->FrameCount());
        // Blocked so setRange and the value change below do not seek playback a second time.
        const QSignalBlocker block(FrameBar);
        FrameBar->setRange(1, Playback.Max());
        // Not blocked: the slider handler runs, setting Playback.Interval, the timer interval and
        // its label before the timer starts.
        SpeedBar->setValue(3);
        LayoutPicture();
        // Play returns false when nothing can be played, such as a document without frames.
        const bool playing = Playback.Play();
        FrameBar->setValue(Playback.Position);
        // The first frame is drawn even when the position was already 1.
        PositionChanged(Playback.Position);
        // A program without beats does not play; neither does the timer of the one before run on.
        if (playing)
            Timer1->start(Playback.Interval);
        else
            Timer1->stop();
        SetPlaying(playing);
        resize(SmallSize());
        LayoutPicture();
    });
}

// Stops the media player, the timer and the playback control, and turns looping off in both the
// flag and the tool-bar check.
void TMainFrm::StopClick() {
    if (AviMode) MediaPlayer1.Stop();
    Timer1->stop();
    Playback.Stop();
    Looping = false;
    BarAction(EViewCmd::Loop)->setChecked(false);
    SetPlaying(false);
}

// Restarts playback, then turns the loop on; PlayClick must run first because it clears both loop
// flags.
void TMainFrm::XunhuanClick() {
    PlayClick();
    Playback.Loop = true;
    // Only running playback loops: a program without beats leaves the switch on and up, where
    // it would otherwise stay off with "停止" off too.
    Looping = Running;
    BarAction(EViewCmd::Loop)->setChecked(Looping);
    UpdateCommands();
}

// Besides CheckSpeedItem and SetStep here, setting the spin box fires its handler, which does both
// again with the same value.
void TMainFrm::CustomItem18Click(int tag) {
    CheckSpeedItem(tag);
    StepEdit->setValue(tag);
    Playback.SetStep(tag);
}

// In AVI mode the player moves and the bar follows. In document mode Playback moves, and its
// callback renders through PositionChanged.
void TMainFrm::NextClick() {
    Guard([&] { AviMode ? (AviNext(), AviShowPosition()) : Playback.Next(); });
}
void TMainFrm::priorClick() {
    Guard([&] { AviMode ? (AviPrior(), AviShowPosition()) : Playback.Prior(); });
}
void TMainFrm::FristClick() {
    Guard([&] { AviMode ? (AviFirst(), AviShowPosition()) : Playback.First(); });
}
void TMainFrm::lastClick() {
    Guard([&] { AviMode ? (AviLast(), AviShowPosition()) : Playback.Last(); });
}

// The player position divided by the frame interval gives the bar value, on the same scale as the
// bar maximum: 4000 over 40 puts the bar at 100. At or past the end the bar goes to its maximum.
void TMainFrm::AviShowPosition() {
    const int64_t position = MediaPlayer1.Position();
    if (position >= MediaPlayer1.Length())
        FrameBar->setValue(FrameBar->maximum());
    else
        FrameBar->setValue(int(std::min<int64_t>(position / AviInterval, std::numeric_limits<int>::max())));
    AviPanel->update();
}

// Seeks to the start and then stops playback.
void TMainFrm::AviFirst() {
    MediaPlayer1.Seek(0);
    StopClick();
}

void TMainFrm::AviLast() {
    MediaPlayer1.Seek(MediaPlayer1.Length());
}

// After one step, playback restarts from the new position if it is still before the end; otherwise
// the player is parked at the end.
void TMainFrm::AviNext() {
    MediaPlayer1.Step();
    if (MediaPlayer1.Position() < MediaPlayer1.Length()) {
        MediaPlayer1.SetStartPos(MediaPlayer1.Position());
        MediaPlayer1.Open();
        MediaPlayer1.Play();
    } else {
        MediaPlayer1.Seek(MediaPlayer1.Length());
    }
}

// When stepping back would reach zero or below, the player seeks to the start instead; otherwise
// it steps back and plays from there.
void TMainFrm::AviPrior() {
    if (MediaPlayer1.Position() - MediaPlayer1.Frames() <= 0) {
        MediaPlayer1.Seek(0);
    } else {
        MediaPlayer1.Back();
        MediaPlayer1.SetStartPos(MediaPlayer1.Position());
        MediaPlayer1.Play();
    }
}

// Restarts playback and the timer from the current position; used after entering or leaving full
// screen.
void TMainFrm::ReplayAvi() {
    MediaPlayer1.SetStartPos(MediaPlayer1.Position());
    MediaPlayer1.Open();
    MediaPlayer1.Play();
    Timer1->start(AviInterval);
}

void TMainFrm::SeSkinSpeedButton3Click() {
    // Only a loaded program or movie converts.
    if (!CommandEnabled(EViewCmd::MakeAvi)) return;
    // Playback stops for the export, which draws its frames into the player's frame bitmap, and
    // the commands say so: "播放" starts it again.
    StopClick();
    RangeDlg->ShowFor(Doc ? Doc->FrameCount() : 0);
}

// Movie size comes from the document bounds, grid size from the rendered bitmap; with no document
// it is empty.
QSize TMainFrm::PictureSize() const {
    if (!Doc) return {};
    if (MovieMode) return QSize(Doc->Right - Doc->Left, Doc->Bottom - Doc->Top);
    return QSize(Frames.Frame.Width(), Frames.Frame.Height());
}

// Draws the current bar position again without moving playback.
void TMainFrm::RedrawPosition() {
    if (Doc && !AviMode) PositionChanged(FrameBar->value());
}

QSize TMainFrm::CornerSize() const {
    return Image2->size();
}

QImage TMainFrm::CornerPicture() const {
    const QPixmap pixmap = Image2->pixmap();
    return pixmap.isNull() ? QImage() : pixmap.toImage();
}

// Positions are 1-based and frames 0-based: position 1 renders frame 0. The bar is set with
// signals blocked so it does not call SetPosition again.
void TMainFrm::PositionChanged(int position) {
    {
        const QSignalBlocker block(FrameBar);
        FrameBar->setValue(position);
    }
    if (Doc) {
        if (MovieMode)
            Frames.RenderMovieFrame(*Doc, position - 1);
        else
            Frames.RenderGridFrame(*Doc, position - 1);
        Frames.Frame.EndPaint();
    }
    Box->update();
    FrameLabel->setText(QStringLiteral(" %1 帧").arg(position));
}

// While the position is before the end it only syncs the bar. At the end it either restarts from
// the start (loop on) or finishes: bar to its maximum, timer stopped, full screen left, playing
// flag cleared.
void TMainFrm::AviTick() {
    if (MediaPlayer1.Position() < MediaPlayer1.Length()) {
        AviShowPosition();
        return;
    }
    if (Playback.Loop) {
        MediaPlayer1.Seek(0);
        FrameBar->setValue(0);
        MediaPlayer1.Play();
        return;
    }
    FrameBar->setValue(FrameBar->maximum());
    Timer1->stop();
    RestoreWindow();
    SetPlaying(false);
}

// When the document finishes, the next queued file is opened 100 ms later, outside this tick; a
// file that opens sets the title to its path alone. With an empty queue the window only leaves
// full screen.
void TMainFrm::Timer1Timer() {
    Guard([&] {
        if (AviMode) {
            AviTick();
            return;
        }
        if (!Doc) return;
        if (Playback.Tick() != TPlaybackControl::TTick::Finished) return;
        Timer1->stop();
        SetPlaying(false);
        QTimer::singleShot(100, this, [this] {
            const QString next = Playback.QueuedFile();
            if (!next.isEmpty()) {
                if (OpenMovieFile(next)) setWindowTitle(next);
            } else {
                RestoreWindow();
            }
        });
    });
}

// AVI playback hides the step and speed controls, since its own frame interval drives the timer.
void TMainFrm::SetSpeedControlsVisible(bool on) {
    StepEdit->setVisible(on);
    StepLabel->setVisible(on);
    SpeedLabel->setVisible(on);
    SpeedBar->setVisible(on);
    IntervalLabel->setVisible(on);
}

// Grid cells sit one pixel apart: CellWidth 20 and 10 columns give 21 * 10 - 1 = 209 pixels.
void TMainFrm::LayoutPicture() {
    if (AviMode) {
        LayoutAviPanel();
        return;
    }
    if (!Doc) return;
    int w, h;
    if (MovieMode) {
        w = Doc->Right - Doc->Left;
        h = Doc->Bottom - Doc->Top;
    } else {
        w = (Doc->CellWidth + 1) * Doc->Cols - 1;
        h = (Doc->CellHeight + 1) * Doc->Rows - 1;
    }
    LayoutWidget(Box, w, h);
}

void TMainFrm::LayoutAviPanel() {
    LayoutWidget(AviPanel, AviWidth, AviHeight);
}

// Laying blocks re-entry, because resize fires resizeEvent and the filter, which call
// LayoutPicture again. Maximized or full-screen windows are left alone. Example: a 486x425 window
// with 100 of chrome and a 640x480 picture grows to 690x630; the picture fits unscaled at left 25,
// top 10.
void TMainFrm::LayoutWidget(QWidget* picture, int w, int h) {
    if (Laying || isMaximized() || isFullScreen()) return;
    Laying = true;
    w = std::max(w, 0), h = std::max(h, 0);
    // The panels above and below take their natural heights; the client panel the rest.
    const int chrome = (TopPanel->isHidden() ? 0 : TopPanel->sizeHint().height()) +
                       (BottomPanel->isHidden() ? 0 : BottomPanel->sizeHint().height());
    QSize wanted = size();
    const bool grownH = wanted.height() - chrome < h + 50;
    if (wanted.width() < w + 50) wanted.setWidth(w + 50);
    if (grownH) wanted.setHeight(chrome + h + 50);
    // The window never grows past the screen it is on.
    wanted = wanted.boundedTo(AvailableWindowSize()).expandedTo(minimumSize());
    if (wanted != size()) {
        resize(wanted);
        KeepOnScreen();
    }
    const QSize client(width(), height() - chrome);
    // A picture larger than the room left is scaled down whole.
    const QSize shown = FitInside(QSize(w, h), (client - QSize(50, 50)).expandedTo(QSize(1, 1)));
    picture->resize(shown);
    const int left = (client.width() - shown.width()) / 2;
    // A picture that grew the window and was not scaled sits 10 pixels from the top; otherwise it
    // is centred vertically.
    const int topPos = grownH && shown.height() == h ? 10 : (client.height() - shown.height()) / 2;
    picture->move(std::max(left, 0), std::max(topPos, 0));
    Laying = false;
}

// Without a screen there is no limit. The frame size is frameGeometry minus geometry, kept
// non-negative.
QSize TMainFrm::AvailableWindowSize() const {
    if (!screen()) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The window manager's frame comes off the screen's room for the window.
    const QSize frame = (frameGeometry().size() - geometry().size()).expandedTo(QSize(0, 0));
    return (screen()->availableGeometry().size() - frame).expandedTo(QSize(1, 1));
}

// Pulls the frame inside the available area. The max() pins a window larger than the area to its
// left or top edge, so the clamp's bounds never invert.
void TMainFrm::KeepOnScreen() {
    if (!screen()) return;
    const QRect area = screen()->availableGeometry();
    const QRect f = frameGeometry();
    const int x = std::clamp(f.left(), area.left(), std::max(area.left(), area.right() + 1 - f.width()));
    const int y = std::clamp(f.top(), area.top(), std::max(area.top(), area.bottom() + 1 - f.height()));
    if (x != f.left() || y != f.top()) move(x, y);
}

// At least 520x300, and never below the layout's minimum.
QSize TMainFrm::SmallSize() const {
    return QSize(520, 300).expandedTo(minimumSizeHint());
}

void TMainFrm::CentreOnScreen() {
    if (!screen()) return;
    const QRect s = screen()->availableGeometry();
    move(s.left() + (s.width() - frameGeometry().width()) / 2,
         s.top() + (s.height() - frameGeometry().height()) / 2);
    KeepOnScreen();
}

// After hiding the panels and going full screen, the AVI panel is centred and restarted. The grid
// picture is fitted into the client panel and centred, with the corner picture set below and to
// its right. resizeEvent and the filter recentre again once the full-screen size reaches the
// panels.
void TMainFrm::SeSkinButton2Click() {
    if (!CommandEnabled(EViewCmd::FullScreen)) return;
    TopPanel->hide();
    BottomPanel->hide();
    showFullScreen();
    if (AviMode) {
        AviPanel->move((ClientPanel->width() - AviPanel->width()) / 2,
                       (ClientPanel->height() - AviPanel->height()) / 2);
        Guard([&] { ReplayAvi(); });
        return;
    }
    const QSize s = FitInside(QSize(Frames.Frame.Width(), Frames.Frame.Height()), ClientPanel->size());
    Box->setGeometry((ClientPanel->width() - s.width()) / 2, (ClientPanel->height() - s.height()) / 2,
                     s.width(), s.height());
    Image2->move(Box->x() + Box->width() - Image2->width() + 15, Box->y() + Box->height() + 20);
    Image2->show();
}

// Does nothing unless the window is full screen or maximized, so every click and key can call it.
void TMainFrm::RestoreWindow() {
    if (!isFullScreen() && !isMaximized()) return;
    TopPanel->show();
    BottomPanel->show();
    showNormal();
    resize(SmallSize());
    CentreOnScreen();
    if (AviMode)
        Guard([&] { ReplayAvi(); });
    else
        Image2->hide();
    LayoutPicture();
}

// Opens LinkAddress with the desktop's default handler.
void TMainFrm::LinkClick() {
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(LinkAddress)));
}

// In full screen the picture keeps its size and is only recentred; otherwise it is laid out again.
void TMainFrm::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (isFullScreen()) {
        QWidget* picture = AviMode ? static_cast<QWidget*>(AviPanel) : Box;
        picture->move((ClientPanel->width() - picture->width()) / 2,
                      (ClientPanel->height() - picture->height()) / 2);
        return;
    }
    LayoutPicture();
}

// Any key first leaves full screen, then goes on to normal handling.
void TMainFrm::keyPressEvent(QKeyEvent* e) {
    RestoreWindow();
    QWidget::keyPressEvent(e);
}

// The filter never consumes an event. The Laying check skips client-panel resizes caused by
// LayoutWidget itself.
bool TMainFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ClientPanel && event->type() == QEvent::MouseButtonPress) RestoreWindow();
    if (watched == ClientPanel && event->type() == QEvent::Resize && !Laying) {
        if (isFullScreen()) {
            QWidget* picture = AviMode ? static_cast<QWidget*>(AviPanel) : Box;
            picture->move((ClientPanel->width() - picture->width()) / 2,
                          (ClientPanel->height() - picture->height()) / 2);
        } else
            LayoutPicture();
    }
    return QWidget::eventFilter(watched, event);
}

// Stops the timer so no tick runs during closing.
void TMainFrm::closeEvent(QCloseEvent* e) {
    Timer1->stop();
    QWidget::closeEvent(e);
}

} // namespace view
