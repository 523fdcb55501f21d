#include <QElapsedTimer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include <QMenu>

#include "MovieBytes.h"
#include "platform/ScriptedHostUi.h"
#include "support/MessageCheck.h"
#include "support/TestFiles.h"
#include "support/WindowCheck.h"
#include "view/app/ExportAviSelStepRange.h"
#include "view/app/Unit1.h"
#include "view/app/Unit6.h"

using namespace view;

namespace {

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct TWindow : ::testing::Test {
    QTemporaryDir Dir;
    ScriptedHostUi Ui;
    TMainFrm Frm{&Ui};

    QString Write(const QString& name, const std::vector<uint8_t>& bytes) {
        const QString path = Dir.filePath(name);
        TestFiles::WriteAll(path, bytes);
        return path;
    }
    QString Grid(const QString& name, int beats) {
        std::vector<uint8_t> cells;
        for (int i = 0; i < beats; ++i)
            cells.insert(cells.end(), {127, 0, 0, 0, 127, 0});
        return Write(name, MovieBytes::GridProgram(uint32_t(beats), 1, 2, 10, 10, cells));
    }

    /// A file the player refuses, and the end of the reason it gives.
    struct TRefusedFile {
        const char* Name;
        std::vector<uint8_t> Bytes; // empty: the file does not exist
        QString Reason;             // empty: any reason
    };
    /// Opens a three-beat grid program, then each file through "打开动画": each says in one error
    /// box "无法播放<kind>文件 <path>：" and why, in Chinese, and leaves the shown program as it was.
    void ExpectRefusedAndNothingChanged(const std::vector<TRefusedFile>& cases, const QString& kind) {
        Ui.FileAnswers.push_back({Grid("good.tol", 3), Grid("next.tol", 2)});
        Frm.openClick();
        const TPlayerDocument* before = Frm.Document();
        ASSERT_NE(before, nullptr);
        const QString title = Frm.windowTitle();
        const QStringList queue = Frm.Control().Queue;
        const QImage picture = Frm.Renderer().Frame.Bitmap().copy();
        for (const TRefusedFile& c : cases) {
            SCOPED_TRACE(c.Name);
            Ui.Messages.clear();
            const QString path = c.Bytes.empty() ? Dir.filePath(c.Name) : Write(c.Name, c.Bytes);
            Ui.FileAnswers.push_back({path, Grid("other.tol", 2)});
            Frm.openClick();
            ASSERT_EQ(Ui.Messages.size(), 1u);
            EXPECT_EQ(Ui.Messages[0].Caption, QStringLiteral("错误"));
            EXPECT_EQ(Ui.Messages[0].Icon, TMsgIcon::Error);
            const QString prefix = QStringLiteral("无法播放%1文件 %2：\n").arg(kind, path);
            EXPECT_TRUE(Ui.Messages[0].Text.startsWith(prefix)) << Ui.Messages[0].Text.toStdString();
            EXPECT_GT(Ui.Messages[0].Text.size(), prefix.size()) << "no reason given";
            if (!c.Reason.isEmpty()) {
                EXPECT_TRUE(Ui.Messages[0].Text.endsWith(c.Reason)) << Ui.Messages[0].Text.toStdString();
            }
            // In the user's language: only the file's name and the format's may be in Latin letters.
            EXPECT_EQ(EnglishWords(Ui.Messages[0].Text, {path, QStringLiteral("AVI")}), QStringList())
                << Ui.Messages[0].Text.toStdString();
            EXPECT_EQ(Frm.Document(), before);
            EXPECT_EQ(Frm.windowTitle(), title);
            EXPECT_EQ(Frm.Control().Queue, queue);
            EXPECT_EQ(Frm.StatusText(1), QStringLiteral("  3帧"));
            EXPECT_EQ(Frm.Renderer().Frame.Bitmap(), picture);
        }
    }
};

} // namespace

TEST_F(TWindow, NoControlOfTheWindowOrItsDialogsIsCutOff) {
    Frm.resize(640, 480);
    EXPECT_EQ(WindowCheck::CutControls(Frm), "") << "player";
    for (QWidget* dialog :
         {static_cast<QWidget*>(Frm.ExportRange()), static_cast<QWidget*>(Frm.ExportOutput())}) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(WindowCheck::CutControls(*dialog), "") << dialog->metaObject()->className();
        dialog->hide();
    }
}

TEST_F(TWindow, OpensAGridProgramAndPlaysIt) {
    Frm.OpenMovieFile(Grid("a.TOL", 3));
    ASSERT_NE(Frm.Document(), nullptr);
    EXPECT_EQ(Frm.StatusText(1), QStringLiteral("  3帧"));
    EXPECT_TRUE(Frm.TimerActive());
    EXPECT_FALSE(Frm.PlayEnabled());
    EXPECT_TRUE(Frm.StopEnabled());
    EXPECT_EQ(Frm.FrameLabelText(), QStringLiteral(" 1 帧"));
    const QImage img = Frm.Renderer().Frame.Bitmap();
    EXPECT_EQ(img.size(), QSize(21, 10));
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(15, 5), qRgb(0, 255, 0));
    // The picture area shows the last frame when it is exposed while stopped.
    Frm.StopClick();
    EXPECT_FALSE(Frm.TimerActive());
    const QImage shown = Frm.PaintBox()->grab().toImage();
    EXPECT_EQ(shown.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_TRUE(Frm.ExportEnabled());
    // "循环开关" plays in a loop and is off until the next stop.
    QAction* loop = Frm.BarAction(EViewCmd::Loop);
    loop->trigger();
    EXPECT_TRUE(Frm.TimerActive());
    EXPECT_FALSE(loop->isEnabled());
    EXPECT_FALSE(Frm.PlayEnabled());
    Frm.StopClick();
    EXPECT_TRUE(loop->isEnabled());
    EXPECT_TRUE(Frm.PlayEnabled());
}

TEST_F(TWindow, RefusedFilesLeaveTheShownDocumentPlaying) {
    Frm.OpenMovieFile(Grid("a.tol", 3));
    const TPlayerDocument* before = Frm.Document();
    // A version no program of the suite reads.
    std::vector<uint8_t> v7 = MovieBytes::V1(MovieBytes::SampleBody());
    v7[5] = 7;
    Frm.OpenMovieFile(Write("seven.ctl", v7));
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.Messages[0].Text, QStringLiteral("文件格式不正确"));
    EXPECT_EQ(Ui.Messages[0].Caption, QStringLiteral("错误"));
    EXPECT_EQ(Ui.Messages[0].Icon, TMsgIcon::Error);
    EXPECT_EQ(Frm.Document(), before);
    EXPECT_EQ(Frm.StatusText(1), QStringLiteral("  3帧"));
    EXPECT_TRUE(Frm.TimerActive());
}

TEST_F(TWindow, OpensAMovieAndTheOpenDialogQueuePlaysInTurn) {
    const QString movie = Write("m.CTL", MovieBytes::V1(MovieBytes::SampleBody()));
    const QString grid = Grid("g.tol", 2);
    Ui.FileAnswers.push_back({movie, grid});
    Frm.openClick();
    ASSERT_NE(Frm.Document(), nullptr);
    EXPECT_TRUE(Frm.Document()->MovieMode);
    EXPECT_EQ(Frm.windowTitle(), QStringLiteral("专用播放器   ") + movie);
    EXPECT_EQ(Frm.Renderer().Frame.Bitmap().pixel(30, 25), qRgb(255, 0, 0));
    Frm.Timer1Timer(); // the second and last frame
    EXPECT_FALSE(Frm.TimerActive());
    QElapsedTimer t;
    t.start();
    while (Frm.Document()->MovieMode && t.elapsed() < 3000)
        Wait(20);
    EXPECT_FALSE(Frm.Document()->MovieMode);
    EXPECT_EQ(Frm.windowTitle(), grid);
    EXPECT_TRUE(Frm.TimerActive());
}

TEST_F(TWindow, StartUpArgumentRule) {
    // An .avi or .cbt argument falls through to the appended-movie check, which finds nothing in
    // the test program.
    Frm.FormCreate({Grid("x.cbt", 2)});
    EXPECT_EQ(Frm.Document(), nullptr);
    Frm.FormCreate({QStringLiteral("clip.avi")});
    EXPECT_EQ(Frm.Document(), nullptr);
    Frm.FormCreate({Grid("x.Tol", 2)});
    EXPECT_NE(Frm.Document(), nullptr);
    EXPECT_TRUE(Ui.Messages.empty());
}

TEST_F(TWindow, UpperCaseMovieArgumentLoopAndFullScreen) {
    Frm.show();
    Frm.FormCreate({Write("M.CTL", MovieBytes::V0(MovieBytes::SampleBody()))});
    ASSERT_NE(Frm.Document(), nullptr);
    EXPECT_TRUE(Frm.Document()->MovieMode);
    Frm.XunhuanClick();
    EXPECT_TRUE(Frm.Control().Loop);
    Frm.Timer1Timer();
    Frm.Timer1Timer(); // past the last of two frames: back to the first, still playing
    EXPECT_EQ(Frm.Control().Position, 1);
    EXPECT_TRUE(Frm.TimerActive());
    Frm.SeSkinButton2Click();
    EXPECT_TRUE(Frm.isFullScreen());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&Frm, &key);
    EXPECT_FALSE(Frm.isFullScreen());
    Frm.StopClick();
    EXPECT_FALSE(Frm.TimerActive());
    EXPECT_TRUE(Frm.PlayEnabled());
}

TEST_F(TWindow, GridProgramsThatCannotBePlayedSayWhyAndChangeNothing) {
    ExpectRefusedAndNothingChanged({
        {"short.tol", {0, 0, 0, 1, 0, 1, 0, 1, 0, 10}, QStringLiteral("文件比它的文件头所说的短")},
        {"cut.cbt", {0, 0, 0, 3, 0, 1, 0, 2, 0, 10, 0, 10, 3, 0, 127, 0, 0}, // not one whole beat
         QStringLiteral("文件所说的节拍数超过它所含的数据")},
        {"norows.tol", MovieBytes::GridProgram(2, 0, 2, 10, 10, {}), QStringLiteral("行数:0或列数:2小于1")},
        {"nocols.cbt", MovieBytes::GridProgram(2, 3, 0, 10, 10, {}), QStringLiteral("行数:3或列数:0小于1")},
        {"zeros.tol", std::vector<uint8_t>(14, 0), QStringLiteral("行数:0或列数:0小于1")}, // no beat, no cell
        {"absurd.tol", MovieBytes::GridProgram(0xFFFFFFFF, 1000, 1000, 10, 10, {1, 2, 3}),
         QStringLiteral("文件所说的节拍数超过它所含的数据")},
        {"missing.tol", {}, QString()},
    }, QStringLiteral("网格"));
}

TEST_F(TWindow, MoviesThatCannotBePlayedSayWhyAndChangeNothing) {
    // Bodies of one frame of 1 × 1 with no shapes, each with one fault.
    auto body = [](int32_t n, int32_t rows, int32_t cols, int32_t right, int32_t bottom) {
        MovieBytes::TBytes b = MovieBytes::BodyHead(n, rows, cols, 0, 0, right, bottom);
        for (int i = 0; i < n; ++i)
            b.u16(0x0F00);
        b.i32(0);
        return b.B;
    };
    std::vector<uint8_t> cut = MovieBytes::V0(MovieBytes::SampleBody());
    cut.resize(cut.size() / 2);
    std::vector<uint8_t> v6 = MovieBytes::V1(MovieBytes::SampleBody());
    v6[5] = 6;
    std::vector<uint8_t> badZlib = MovieBytes::V1(MovieBytes::SampleBody());
    for (size_t i = 12; i < badZlib.size(); i += 7)
        badZlib[i] ^= 0x5A;
    ExpectRefusedAndNothingChanged({
        {"cut.ctl", cut, {}},
        {"six.ctl", v6, {}},
        {"zlib.ctl", badZlib, {}},
        {"canvas.ctl", MovieBytes::V0(body(1, 1, 1, 20000, 10)), {}},
        {"huge.ctl", MovieBytes::V1(body(1, 1, 1, 5000, 5000)), {}},
        {"negative.ctl", MovieBytes::V0(body(-1, 1, 1, 10, 10)), {}},
        {"norows.ctl", MovieBytes::V0(body(1, 0, 1, 10, 10)), QStringLiteral("行数:0或列数:1小于1")},
        {"promises.ctl", MovieBytes::V0(body(1, 1000, 1000, 10, 10)), {}},
        {"nobeats.ctl", MovieBytes::V0(body(0, 1, 1, 10, 10)), QStringLiteral("文件中没有节拍")},
        {"missing.ctl", {}, {}},
    }, QStringLiteral("动画"));
    EXPECT_EQ(Ui.BusyDepth, 0);
    const TPlayerDocument* before = Frm.Document();

    // A movie appended to a player that cannot be played says so too.
    for (const auto& [name, movie] : {std::pair{"canvas", MovieBytes::V0(body(1, 1, 1, 20000, 10))},
                                      std::pair{"nobeats", MovieBytes::V0(body(0, 1, 1, 10, 10))}}) {
        SCOPED_TRACE(name);
        Ui.Messages.clear();
        std::vector<uint8_t> exe(100, 0x90);
        const auto at = uint32_t(exe.size());
        exe.insert(exe.end(), movie.begin(), movie.end());
        MovieBytes::TBytes trailer;
        trailer.i32(0x51565800).i32(int32_t(at)).i32(int32_t(movie.size()));
        exe.insert(exe.end(), trailer.B.begin(), trailer.B.end());
        const QString path = Write(QStringLiteral("player-%1").arg(name), exe);
        Frm.LoadEmbeddedMovie(path);
        ASSERT_EQ(Ui.Messages.size(), 1u);
        EXPECT_EQ(Ui.Messages[0].Caption, QStringLiteral("错误"));
        EXPECT_TRUE(Ui.Messages[0].Text.contains(path)) << Ui.Messages[0].Text.toStdString();
        EXPECT_EQ(Frm.Document(), before);
    }
}

TEST_F(TWindow, VideosThatCannotBePlayedSayWhyAndChangeNothing) {
    const std::vector<uint8_t> wave = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    ExpectRefusedAndNothingChanged(
        {
            {"wave.avi", wave, QStringLiteral("这个文件不是AVI视频")},
            {"short.avi", {'R', 'I', 'F', 'F'}, QStringLiteral("文件太短，不是完整的AVI视频")},
            {"missing.avi", {}, QString()},
        },
        QStringLiteral("视频"));
}

TEST_F(TWindow, ProgramsCutShortOrEmptyPlayWhatTheyHold) {
    // Three beats announced, one held: it plays, and the status bar says the file was cut short.
    Frm.OpenMovieFile(Write("cut.cbt", MovieBytes::GridProgram(3, 1, 2, 10, 10, {127, 0, 0, 0, 127, 0})));
    EXPECT_TRUE(Ui.Messages.empty());
    ASSERT_NE(Frm.Document(), nullptr);
    EXPECT_EQ(Frm.Document()->FrameCount(), 1);
    EXPECT_EQ(Frm.StatusText(1), QStringLiteral("  1帧（文件不完整，文件头说明3帧）"));
    Frm.Timer1Timer();
    // No beats, on a grid of the same size while the one before still plays: an empty list,
    // nothing to play, and an empty picture rather than the cells of the program before.
    ASSERT_EQ(Frm.PaintBox()->grab().toImage().pixel(5, 5), qRgb(255, 0, 0));
    Frm.OpenMovieFile(Write("nobeats.tol", MovieBytes::GridProgram(0, 1, 2, 10, 10, {})));
    EXPECT_TRUE(Ui.Messages.empty());
    ASSERT_NE(Frm.Document(), nullptr);
    EXPECT_EQ(Frm.Document()->FrameCount(), 0);
    EXPECT_EQ(Frm.StatusText(1), QStringLiteral("  0帧"));
    EXPECT_FALSE(Frm.TimerActive());
    EXPECT_TRUE(Frm.PlayEnabled());
    EXPECT_FALSE(Frm.StopEnabled());
    const QImage shown = Frm.PaintBox()->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(21, 10));
    for (QPoint p : {QPoint(5, 5), QPoint(15, 5), QPoint(0, 0), QPoint(20, 9)}) {
        EXPECT_EQ(shown.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
        EXPECT_EQ(Frm.Renderer().Frame.Bitmap().pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    }
    Frm.Timer1Timer();
    Frm.StopClick();
}

TEST_F(TWindow, LoopShowsEveryBeatTheLastIncluded) {
    // Three beats of one cell: red, green, blue.
    const QString path =
        Write("rgb.tol", MovieBytes::GridProgram(3, 1, 1, 10, 10, {127, 0, 0, 0, 127, 0, 0, 0, 127}));
    Frm.OpenMovieFile(path);
    Frm.XunhuanClick();
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    std::vector<int> shown{Frm.Control().Position};
    for (int tick = 0; tick < 7; ++tick) {
        Frm.Timer1Timer();
        shown.push_back(Frm.Control().Position);
        // What the picture holds after the tick is what the screen shows until the next one.
        EXPECT_EQ(Frm.Renderer().Frame.Bitmap().pixel(5, 5), colours[shown.back() - 1]) << tick;
        EXPECT_EQ(Frm.FrameLabelText(), QStringLiteral(" %1 帧").arg(shown.back()));
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2}));
    EXPECT_TRUE(Frm.TimerActive());
}

TEST_F(TWindow, EveryToolBarControlStaysVisibleAtTheSmallSize) {
    Frm.show();
    Frm.OpenMovieFile(Grid("a.tol", 3));
    Frm.PlayClick();
    QCoreApplication::processEvents();
    EXPECT_LT(Frm.width(), 1000); // the small size, not a maximised window
    QToolBar* bar = Frm.ToolBar();
    for (QAction* a : bar->actions()) {
        QWidget* w = bar->widgetForAction(a);
        ASSERT_NE(w, nullptr) << a->text().toStdString();
        EXPECT_TRUE(w->isVisible()) << a->text().toStdString();
        EXPECT_TRUE(bar->rect().contains(w->geometry())) << a->text().toStdString();
    }
    for (QToolButton* b : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        EXPECT_FALSE(b->isVisible()) << "the overflow button hides controls";
    // The step box, the speed controls and "全屏" lie whole inside the window.
    for (QWidget* w : Frm.PlaybackControls()) {
        EXPECT_TRUE(w->isVisible()) << w->metaObject()->className();
        const QRect inWindow(w->mapTo(&Frm, QPoint(0, 0)), w->size());
        EXPECT_TRUE(Frm.rect().contains(inWindow)) << w->metaObject()->className();
    }
}

TEST_F(TWindow, WithNothingToPlayTheWindowIsCentred) {
    Frm.show();
    Frm.move(0, 0);
    Frm.FormCreate({});
    ASSERT_EQ(Frm.Document(), nullptr);
    const QRect screen = Frm.screen()->geometry();
    EXPECT_LE(std::abs(Frm.frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(Frm.frameGeometry().center().y() - screen.center().y()), 1);
}

TEST_F(TWindow, ThePictureAreaPaintsEveryPixelItShows) {
    Frm.OpenMovieFile(Grid("a.tol", 3));
    QWidget* box = Frm.PaintBox();
    ASSERT_EQ(box->size(), QSize(21, 10));
    // A frame bitmap smaller than the box: the rest must be painted black, not left as it was.
    Frm.Renderer().Frame.SetSize(5, 5);
    Frm.Renderer().Frame.Fill(0x0000FF);
    QPixmap shown(box->size());
    shown.fill(Qt::magenta);
    box->render(&shown);
    const QImage img = shown.toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ASSERT_EQ(img.pixel(x, y), x < 5 && y < 5 ? qRgb(255, 0, 0) : qRgb(0, 0, 0)) << x << "," << y;
}

TEST_F(TWindow, AMoviePictureLargerThanTheScreenIsScaledIntoAWindowThatFits) {
    Frm.show();
    const QRect area = Frm.screen()->availableGeometry();
    // One red cell under a rectangle that covers the whole picture, wider and taller than the screen.
    const int w = area.width() + 400, h = area.height() + 200;
    MovieBytes::TBytes b = MovieBytes::BodyHead(1, 1, 1, 0, 0, w, h);
    b.u16(0x0F00).i32(1).i32(1);
    b.add(MovieBytes::Header(2, 0xFF, 1, 0xFF, 1, 0, 0)).i32(5);
    for (auto [x, y] : {std::pair{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}})
        b.i32(x * 100).i32(y * 100);
    Frm.OpenMovieFile(Write("big.ctl", MovieBytes::V1(b.B)));
    ASSERT_NE(Frm.Document(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.contains(Frm.frameGeometry()))
        << Frm.frameGeometry().width() << " x " << Frm.frameGeometry().height();
    QWidget* status = Frm.findChild<QStatusBar*>();
    ASSERT_NE(status, nullptr);
    for (QWidget* widget : {status, Frm.PaintBox()})
        EXPECT_TRUE(Frm.rect().contains(QRect(widget->mapTo(&Frm, QPoint(0, 0)), widget->size())))
            << widget->metaObject()->className();
    // The box shows the whole picture scaled down: red up to its far corner.
    QWidget* box = Frm.PaintBox();
    EXPECT_LT(box->width(), w);
    EXPECT_NEAR(double(box->width()) / box->height(), double(w) / h, 0.02);
    const QImage shown = box->grab().toImage();
    EXPECT_EQ(shown.pixel(box->width() / 2, box->height() / 2), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(box->width() - 3, box->height() - 3), qRgb(255, 0, 0));
    // The export still writes the picture at its own size.
    EXPECT_EQ(Frm.PictureSize(), QSize(w, h));
}

TEST_F(TWindow, DuringALongCommandLineLoadTheWindowWaitsCentredOnTheScreen) {
    // The window as a window manager may first place it: partly off the screen.
    struct TWatchUi : ScriptedHostUi {
        std::function<void()> OnProgress;
        void Progress(int percent) override {
            ScriptedHostUi::Progress(percent);
            if (OnProgress && percent >= 0) OnProgress();
        }
    } ui;
    TMainFrm frm(&ui);
    frm.show();
    const QRect area = frm.screen()->availableGeometry();
    frm.move(area.right() - 100, area.bottom() - 100);
    int seen = 0;
    ui.OnProgress = [&] {
        ++seen;
        EXPECT_TRUE(area.contains(frm.frameGeometry()));
        EXPECT_LE(std::abs(frm.frameGeometry().center().x() - area.center().x()), 1);
        EXPECT_LE(std::abs(frm.frameGeometry().center().y() - area.center().y()), 1);
    };
    frm.FormCreate({Grid("long.tol", 300)});
    ASSERT_NE(frm.Document(), nullptr);
    EXPECT_GT(seen, 0);
    EXPECT_TRUE(area.contains(frm.frameGeometry()));
}

// A long open shows the busy cursor and how far it has come, and takes the progress away at the end.
TEST_F(TWindow, OpeningAGridProgramShowsBusyCursorAndProgress) {
    Frm.OpenMovieFile(Grid("long.tol", 300));
    ASSERT_NE(Frm.Document(), nullptr);
    EXPECT_GT(Ui.BusyCount, 0);
    EXPECT_EQ(Ui.BusyDepth, 0);
    ASSERT_GE(Ui.ProgressShown.size(), 2u);
    EXPECT_EQ(Ui.ProgressShown[Ui.ProgressShown.size() - 2], 100);
    EXPECT_EQ(Ui.ProgressShown.back(), -1);
}

// Every command of the table has a caption and a handler and sits where its row says: in its
// menu (below the menu-bar menu or submenu its row names) and at its slot on the tool bar; at
// start, with nothing loaded, only what needs no program, movie or video is on.
TEST(PlayerWindow, EveryCommandOfTheTableHasItsCaptionHandlerAndPlace) {
    ScriptedHostUi ui;
    TMainFrm frm(&ui);
    std::map<EViewMenu, QMenu*> menus;
    const QList<QAction*> bar = frm.MenuBar()->actions();
    ASSERT_EQ(size_t(bar.size()), PlayerMenus().size());
    for (size_t i = 0; i < PlayerMenus().size(); ++i) {
        EXPECT_EQ(bar[qsizetype(i)]->text(), QString::fromUtf8(PlayerMenus()[i].Caption));
        menus[PlayerMenus()[i].Id] = bar[qsizetype(i)]->menu();
    }
    for (const TViewCmdRow& row : PlayerCommands())
        if (row.Opens != EViewMenu::None) menus[row.Opens] = frm.MenuAction(row.Id)->menu();
    std::vector<int> seen(size_t(EViewCmd::Count), 0);
    std::map<int, EViewCmd> barOrder;
    // With nothing to act on these would do nothing or export a range of no beats.
    const std::set<EViewCmd> offAtStart = {EViewCmd::Play,  EViewCmd::Stop,        EViewCmd::Forward,
                                           EViewCmd::Back,  EViewCmd::MakeAvi,     EViewCmd::Loop,
                                           EViewCmd::First, EViewCmd::FastForward, EViewCmd::FastBack,
                                           EViewCmd::Last,  EViewCmd::FullScreen};
    for (const TViewCmdRow& row : PlayerCommands()) {
        ++seen[size_t(row.Id)];
        const QString caption = QString::fromUtf8(row.Caption);
        EXPECT_FALSE(caption.isEmpty()) << int(row.Id);
        EXPECT_TRUE(row.Handler || row.Opens != EViewMenu::None) << row.Caption;
        QAction* menuAction = frm.MenuAction(row.Id);
        EXPECT_EQ(menuAction != nullptr, row.Menu != EViewMenu::None) << row.Caption;
        if (menuAction) {
            EXPECT_EQ(menuAction->text(), caption);
            ASSERT_TRUE(menus.count(row.Menu) && menus[row.Menu]) << row.Caption;
            EXPECT_TRUE(menus[row.Menu]->actions().contains(menuAction)) << row.Caption;
        }
        QAction* barAction = frm.BarAction(row.Id);
        EXPECT_EQ(barAction != nullptr, row.BarSlot > 0) << row.Caption;
        if (barAction) {
            EXPECT_EQ(barAction->text(), caption);
            barOrder[row.BarSlot] = row.Id;
        }
        const bool onAtStart = offAtStart.count(row.Id) == 0;
        EXPECT_EQ(CommandOn(row.Enable, TViewState{}), onAtStart) << row.Caption;
        for (QAction* a : {menuAction, barAction})
            if (a) {
                EXPECT_EQ(a->isEnabled(), onAtStart) << row.Caption;
            }
    }
    // "全屏" is the push button after the step box.
    EXPECT_EQ(frm.FullScreenButton()->text(), QString::fromUtf8(PlayerCommand(EViewCmd::FullScreen).Caption));
    EXPECT_FALSE(frm.FullScreenButton()->isEnabled());
    for (int n : seen)
        EXPECT_EQ(n, 1);
    // The tool bar's commands stand in slot order, before its speed controls.
    const QList<QAction*> tools = frm.ToolBar()->actions();
    ASSERT_GE(size_t(tools.size()), barOrder.size());
    int at = 0;
    for (const auto& [place, id] : barOrder)
        EXPECT_EQ(tools[at++], frm.BarAction(id)) << place;
}
