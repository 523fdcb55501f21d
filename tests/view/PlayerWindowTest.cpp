#include <QElapsedTimer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "MovieBytes.h"
#include "platform/ScriptedHostUi.h"
#include "support/TestFiles.h"
#include "view/app/Unit1.h"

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
};

} // namespace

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
}

TEST_F(TWindow, RefusedFilesLeaveTheShownDocumentPlaying) {
    Frm.OpenMovieFile(Grid("a.tol", 3));
    const TPlayerDocument* before = Frm.Document();
    std::vector<uint8_t> v6 = MovieBytes::V1(MovieBytes::SampleBody());
    v6[5] = 6;
    Frm.OpenMovieFile(Write("six.ctl", v6));
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.Messages[0].Text, QStringLiteral("文件格式不正确"));
    EXPECT_EQ(Ui.Messages[0].Caption, QStringLiteral("错误"));
    EXPECT_EQ(Ui.Messages[0].Icon, TMsgIcon::Error);
    std::vector<uint8_t> cut = MovieBytes::V0(MovieBytes::SampleBody());
    cut.resize(cut.size() / 2);
    Frm.OpenMovieFile(Write("cut.ctl", cut));
    Frm.OpenMovieFile(Dir.filePath("missing.tol"));
    EXPECT_EQ(Ui.Messages.size(), 1u); // other failures are dropped without a message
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
