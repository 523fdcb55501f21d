#include <QCoreApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <random>

#include "AviBytes.h"
#include "MovieBytes.h"
#include "platform/ScriptedHostUi.h"
#include "support/TestFiles.h"
#include "view/app/ExportAviSelStepRange.h"
#include "view/app/Unit1.h"

using namespace view;

namespace {

// The player window with an AVI of 50 frames of 4 × 3 pixels at 25 frames per second (2 s);
// frame i is red i. The media player runs on a clock the test moves.
struct TAviWindow : ::testing::Test {
    QTemporaryDir Dir;
    ScriptedHostUi Ui;
    TMainFrm Frm{&Ui};
    int64_t Now = 5000;

    void SetUp() override {
        Frm.MediaPlayer().Clock = [this] { return Now; };
    }

    QString Avi(const QString& name, uint32_t compression = 0) {
        AviBytes::TVideo s;
        s.Width = 4, s.Height = 3, s.Scale = 40, s.Rate = 1000, s.Compression = compression;
        for (int i = 0; i < 50; ++i) {
            AviBytes::Bytes f;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x)
                    f.insert(f.end(), {0, 0, uint8_t(i)});
            s.Frames.push_back(f);
        }
        const QString path = Dir.filePath(name);
        TestFiles::WriteAll(path, AviBytes::Build(s));
        return path;
    }
    QString Grid(const QString& name, int beats) {
        std::vector<uint8_t> cells;
        for (int i = 0; i < beats; ++i)
            cells.insert(cells.end(), {127, 0, 0, 0, 127, 0});
        const QString path = Dir.filePath(name);
        TestFiles::WriteAll(path, MovieBytes::GridProgram(uint32_t(beats), 1, 2, 10, 10, cells));
        return path;
    }
    int ShownRed() { return qRed(Frm.AviPanelWidget()->grab().toImage().pixel(1, 1)); }
};

} // namespace

TEST_F(TAviWindow, OpensAnAviAndPlaysItToTheEnd) {
    Frm.OpenMovieFile(Avi("clip.AVI"));
    ASSERT_TRUE(Frm.IsAviMode());
    EXPECT_TRUE(Ui.Messages.empty());
    EXPECT_EQ(Frm.StatusText(1), QStringLiteral("总时间0分2秒"));
    EXPECT_EQ(Frm.TimerInterval(), 40);
    EXPECT_EQ(Frm.FrameBarMaximum(), 50);
    EXPECT_FALSE(Frm.SpeedControlsVisible());
    EXPECT_FALSE(Frm.ExportEnabled());
    EXPECT_TRUE(Frm.TimerActive());
    EXPECT_TRUE(Frm.StopEnabled());
    EXPECT_FALSE(Frm.PlayEnabled());
    EXPECT_TRUE(Frm.MediaPlayer().Playing());
    EXPECT_EQ(Frm.AviPanelWidget()->size(), QSize(4, 3));
    EXPECT_FALSE(Frm.AviPanelWidget()->isHidden());
    EXPECT_TRUE(Frm.PaintBox()->isHidden());

    Now += 400;
    Frm.Timer1Timer();
    EXPECT_EQ(Frm.FrameBarPosition(), 10);
    EXPECT_EQ(Frm.FrameLabelText(), QStringLiteral(" 10 帧"));
    EXPECT_EQ(ShownRed(), 10);

    Now += 5000;
    Frm.Timer1Timer();
    EXPECT_EQ(Frm.FrameBarPosition(), 50);
    EXPECT_FALSE(Frm.TimerActive());
    EXPECT_TRUE(Frm.PlayEnabled());
    EXPECT_FALSE(Frm.StopEnabled());
    EXPECT_EQ(ShownRed(), 49);

    // Play again starts from the beginning.
    Frm.PlayClick();
    EXPECT_EQ(Frm.MediaPlayer().Position(), 0);
    EXPECT_TRUE(Frm.TimerActive());
}

TEST_F(TAviWindow, LoopRestartsAndStopHolds) {
    Frm.OpenMovieFile(Avi("clip.avi"));
    Frm.XunhuanClick();
    Now += 3000;
    Frm.Timer1Timer();
    EXPECT_TRUE(Frm.TimerActive());
    EXPECT_EQ(Frm.MediaPlayer().Position(), 0);
    EXPECT_TRUE(Frm.MediaPlayer().Playing());
    Now += 120;
    Frm.StopClick();
    Now += 1000;
    EXPECT_EQ(Frm.MediaPlayer().Position(), 120);
    EXPECT_FALSE(Frm.MediaPlayer().Playing());
    EXPECT_FALSE(Frm.TimerActive());
}

TEST_F(TAviWindow, NavigationActsOnTheMediaPlayer) {
    Frm.OpenMovieFile(Avi("clip.avi"));
    TMediaPlayer& m = Frm.MediaPlayer();
    EXPECT_EQ(m.Frames(), 200); // a tenth of the length
    Now += 500;
    Frm.NextClick(); // "快进": on by the step count and playing from there
    EXPECT_EQ(m.Position(), 700);
    EXPECT_TRUE(m.Playing());
    Frm.priorClick(); // "快退": back by the step count, playing
    EXPECT_EQ(m.Position(), 500);
    EXPECT_TRUE(m.Playing());
    m.Seek(150);
    Frm.priorClick(); // not above 0 after the step: to the start
    EXPECT_EQ(m.Position(), 0);
    Frm.lastClick(); // "结束"
    EXPECT_EQ(m.Position(), 2000);
    m.Seek(1900);
    Frm.NextClick(); // past the end: at the length
    EXPECT_EQ(m.Position(), 2000);
    EXPECT_FALSE(m.Playing());
    Frm.FristClick(); // "开始": to 0 and stopped
    EXPECT_EQ(m.Position(), 0);
    EXPECT_FALSE(Frm.TimerActive());
    EXPECT_TRUE(Frm.PlayEnabled());
    // "快进" while stopped plays the video on its panel without the playback timer.
    const QTimer* refresh = Frm.AviPanelWidget()->findChild<QTimer*>();
    ASSERT_NE(refresh, nullptr);
    EXPECT_FALSE(refresh->isActive());
    Frm.NextClick();
    EXPECT_TRUE(m.Playing());
    EXPECT_TRUE(refresh->isActive());
    EXPECT_EQ(refresh->interval(), 40);
}

TEST_F(TAviWindow, TheFrameBarFollowsEveryNavigationCommand) {
    Frm.OpenMovieFile(Avi("clip.avi"));
    Now += 5000;
    Frm.Timer1Timer(); // played to the end
    ASSERT_EQ(Frm.FrameBarPosition(), 50);
    const struct {
        const char* Name;
        void (TMainFrm::*Command)();
        int64_t Ms;
        int Bar;
    } steps[] = {
        {"开始", &TMainFrm::FristClick, 0, 1}, // frame 0: the bar's least position
        {"快进", &TMainFrm::NextClick, 200, 5},    {"结束", &TMainFrm::lastClick, 2000, 50},
        {"快退", &TMainFrm::priorClick, 1800, 45}, {"开始", &TMainFrm::FristClick, 0, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        (Frm.*step.Command)();
        EXPECT_EQ(Frm.MediaPlayer().Position(), step.Ms);
        EXPECT_EQ(Frm.FrameBarPosition(), step.Bar);
        EXPECT_EQ(Frm.FrameLabelText(), QStringLiteral(" %1 帧").arg(step.Bar));
        EXPECT_EQ(ShownRed(), std::min(int(step.Ms / 40), 49));
    }
}

TEST_F(TAviWindow, AVideoLargerThanTheScreenIsScaledIntoAWindowThatFits) {
    Frm.show();
    const QRect area = Frm.screen()->availableGeometry();
    // One frame wider and taller than the screen's room: red left half, blue right half.
    AviBytes::TVideo s;
    s.Width = area.width() + 320, s.Height = area.height() + 120;
    AviBytes::Bytes f;
    const int stride = (s.Width * 3 + 3) / 4 * 4;
    for (int y = 0; y < s.Height; ++y) {
        for (int x = 0; x < s.Width; ++x)
            f.insert(f.end(), x < s.Width / 2 ? std::initializer_list<uint8_t>{0, 0, 255}
                                              : std::initializer_list<uint8_t>{255, 0, 0});
        f.resize(f.size() + size_t(stride - s.Width * 3));
    }
    s.Frames = {f, f};
    const QString path = Dir.filePath(QStringLiteral("big.avi"));
    TestFiles::WriteAll(path, AviBytes::Build(s));
    Frm.OpenMovieFile(path);
    ASSERT_TRUE(Frm.IsAviMode());
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.contains(Frm.frameGeometry()))
        << Frm.frameGeometry().width() << " x " << Frm.frameGeometry().height();
    // The status bar and the whole video panel lie inside the window.
    for (QWidget* w : {static_cast<QWidget*>(Frm.findChild<QStatusBar*>()), Frm.AviPanelWidget()}) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(Frm.rect().contains(QRect(w->mapTo(&Frm, QPoint(0, 0)), w->size())))
            << w->metaObject()->className();
    }
    // The picture keeps its shape and shows both halves.
    const QSize panel = Frm.AviPanelWidget()->size();
    EXPECT_LT(panel.width(), s.Width);
    EXPECT_NEAR(double(panel.width()) / panel.height(), double(s.Width) / s.Height, 0.02);
    const QImage shown = Frm.AviPanelWidget()->grab().toImage();
    EXPECT_EQ(shown.pixel(2, panel.height() / 2), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(panel.width() - 3, panel.height() / 2), qRgb(0, 0, 255));
}

TEST_F(TAviWindow, RefusedAviKeepsTheShownProgramAndOtherFilesCloseTheVideo) {
    Frm.OpenMovieFile(Grid("a.tol", 3));
    const TPlayerDocument* before = Frm.Document();
    Frm.OpenMovieFile(Avi("xvid.avi", 0x44495658));
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_TRUE(Ui.Messages[0].Text.startsWith(
        QStringLiteral("无法播放视频文件 %1：\n").arg(Dir.filePath("xvid.avi"))))
        << Ui.Messages[0].Text.toStdString();
    // The decoder's own reason follows the message.
    EXPECT_TRUE(Ui.Messages[0].Text.contains(QStringLiteral("视频数据已损坏")))
        << Ui.Messages[0].Text.toStdString();
    EXPECT_EQ(Ui.Messages[0].Caption, QStringLiteral("错误"));
    EXPECT_EQ(Ui.Messages[0].Icon, TMsgIcon::Error);
    EXPECT_FALSE(Frm.IsAviMode());
    EXPECT_EQ(Frm.Document(), before);
    EXPECT_EQ(Frm.StatusText(1), QStringLiteral("  3帧"));
    EXPECT_TRUE(Frm.TimerActive());

    Frm.OpenMovieFile(Avi("clip.avi"));
    ASSERT_TRUE(Frm.IsAviMode());
    // A refused file while the video plays leaves the video, and Play plays it again.
    Frm.OpenMovieFile(Dir.filePath(QStringLiteral("missing.avi")));
    EXPECT_EQ(Ui.Messages.size(), 2u);
    Frm.StopClick();
    Frm.PlayClick();
    EXPECT_TRUE(Frm.MediaPlayer().Playing());
    EXPECT_EQ(Frm.MediaPlayer().FileName, Dir.filePath(QStringLiteral("clip.avi")));

    Frm.OpenMovieFile(Grid("b.tol", 3));
    EXPECT_FALSE(Frm.IsAviMode());
    EXPECT_FALSE(Frm.MediaPlayer().IsOpen());
    EXPECT_TRUE(Frm.SpeedControlsVisible());
    EXPECT_TRUE(Frm.ExportEnabled());
    EXPECT_TRUE(Frm.AviPanelWidget()->isHidden());
    EXPECT_FALSE(Frm.PaintBox()->isHidden());
    EXPECT_EQ(Frm.StatusText(1), QStringLiteral("  3帧"));
    EXPECT_EQ(Frm.TimerInterval(), 30);
}

TEST_F(TAviWindow, FullScreenAndRestoreKeepPlayingFromThePosition) {
    Frm.show();
    Frm.OpenMovieFile(Avi("clip.avi"));
    Now += 600;
    Frm.SeSkinButton2Click();
    EXPECT_TRUE(Frm.isFullScreen());
    EXPECT_TRUE(Frm.MediaPlayer().Playing());
    EXPECT_EQ(Frm.MediaPlayer().Position(), 600);
    Now += 200;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&Frm, &key);
    EXPECT_FALSE(Frm.isFullScreen());
    EXPECT_TRUE(Frm.MediaPlayer().Playing());
    EXPECT_EQ(Frm.MediaPlayer().Position(), 800);
    EXPECT_TRUE(Frm.TimerActive());
}

// The commands against a plain model of what they look at (loaded, playing, video, looping and
// the position of a program), through seeded runs of opens, refused opens, cancelled open
// dialogs, the export and the playback commands given by their own menu items and tool buttons:
// after every step each command is on exactly when its rule holds, the timer runs exactly while
// playing, and a program without beats shows an empty picture.
TEST_F(TAviWindow, CommandsFollowTheirRulesThroughSeededRunsOfOpensAndCommands) {
    struct TModel {
        bool Loaded = false, Playing = false, Video = false, Looping = false;
        int Beats = 0, Position = 1;
    };
    const auto expectedOn = [](EViewCmd id, const TModel& m) {
        switch (id) {
        case EViewCmd::Play:
            return m.Loaded && !m.Playing;
        case EViewCmd::Stop:
            return m.Playing;
        case EViewCmd::MakeAvi:
            return m.Loaded && !m.Video;
        case EViewCmd::Loop:
            return m.Loaded && !m.Looping;
        case EViewCmd::Forward:
        case EViewCmd::Back:
        case EViewCmd::First:
        case EViewCmd::FastForward:
        case EViewCmd::FastBack:
        case EViewCmd::Last:
        case EViewCmd::FullScreen:
            return m.Loaded;
        default:
            return true;
        }
    };
    const QString two = Grid("two.tol", 2);
    const QString none = Grid("none.tol", 0); // the same grid size as two.tol
    const QString clip = Avi("clip.avi");
    const QStringList refused = {Dir.filePath("missing.tol"), Dir.filePath("missing.ctl"),
                                 Dir.filePath("missing.avi"), Avi("xvid.avi", 0x44495658)};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        TMainFrm frm(&Ui);
        frm.MediaPlayer().Clock = [this] { return Now; };
        TModel m;
        std::mt19937 random(seed);
        // Each run starts with nothing loaded and every refused file, opened by its name and
        // through the open dialog; then random steps.
        const int fixed = 2 * int(refused.size());
        for (int step = 0; step < fixed + 60; ++step) {
            const int op = step < fixed ? 3 + step % 2 : int(random() % 12);
            const QString bad = refused[step < fixed ? step / 2 : int(random() % uint32_t(refused.size()))];
            SCOPED_TRACE(::testing::Message() << "step " << step << " op " << op);
            const auto on = [&](EViewCmd id) { return expectedOn(id, m); };
            // A command is given by its tool button, or its menu item where it has none; one that
            // is off does nothing.
            const auto press = [&](EViewCmd id) {
                QAction* a = frm.BarAction(id) ? frm.BarAction(id) : frm.MenuAction(id);
                a->trigger();
            };
            switch (op) {
            case 0: // a program of two beats
                frm.OpenMovieFile(two);
                m = {true, true, false, false, 2, 1};
                break;
            case 1: // a program without beats
                frm.OpenMovieFile(none);
                m = {true, false, false, false, 0, 1};
                break;
            case 2:
                frm.OpenMovieFile(clip);
                m = {true, true, true, false, m.Beats, m.Position};
                break;
            case 3: // refused: nothing changes
                frm.OpenMovieFile(bad);
                break;
            case 4: // the open dialog, cancelled or given a refused file: a program stops
                if (step < fixed || random() % 2) Ui.FileAnswers.push_back({bad});
                frm.openClick();
                m.Playing = m.Looping = false;
                break;
            case 5:
                if (on(EViewCmd::Play)) {
                    m.Playing = m.Video || m.Beats > 0;
                    m.Looping = false;
                    m.Position = 1;
                }
                press(EViewCmd::Play);
                break;
            case 6:
                if (on(EViewCmd::Stop)) m.Playing = m.Looping = false;
                press(EViewCmd::Stop);
                break;
            case 7:
                if (on(EViewCmd::Loop)) {
                    m.Playing = m.Video || m.Beats > 0;
                    m.Looping = m.Playing;
                    m.Position = 1;
                }
                press(EViewCmd::Loop);
                break;
            case 8: { // navigation; "开始" of a video stops it
                const EViewCmd nav[] = {EViewCmd::First, EViewCmd::FastForward, EViewCmd::FastBack,
                                        EViewCmd::Last,  EViewCmd::Forward,     EViewCmd::Back};
                const EViewCmd id = nav[random() % 6];
                if (on(id) && m.Video && id == EViewCmd::First) m.Playing = m.Looping = false;
                if (on(id) && !m.Video) {
                    const int last = std::max(1, m.Beats);
                    if (id == EViewCmd::First) m.Position = 1;
                    if (id == EViewCmd::Last) m.Position = last;
                    if (id == EViewCmd::FastForward || id == EViewCmd::Forward)
                        m.Position = std::min(m.Position + 10, last);
                    if (id == EViewCmd::FastBack || id == EViewCmd::Back)
                        m.Position = std::max(m.Position - 10, 1);
                }
                press(id);
                break;
            }
            case 9: // the export stops playback; its range dialog is cancelled
                if (on(EViewCmd::MakeAvi)) m.Playing = m.Looping = false;
                press(EViewCmd::MakeAvi);
                frm.ExportRange()->reject();
                break;
            default: // a tick of the playback timer while it runs a program (a video's ticks are
                     // tested above)
                if (!frm.TimerActive() || m.Video) break;
                frm.Timer1Timer();
                if (m.Looping && m.Position >= m.Beats) {
                    m.Position = 1;
                } else {
                    m.Position = std::min(m.Position + 1, m.Beats);
                    if (m.Position >= m.Beats && !m.Looping) m.Playing = false;
                }
                break;
            }
            ASSERT_EQ(frm.IsAviMode(), m.Video);
            ASSERT_EQ(frm.TimerActive(), m.Playing);
            for (int i = 0; i < int(EViewCmd::Count); ++i) {
                const auto id = EViewCmd(i);
                for (QAction* a : {frm.MenuAction(id), frm.BarAction(id)})
                    if (a) {
                        ASSERT_EQ(a->isEnabled(), on(id)) << a->text().toStdString();
                    }
            }
            ASSERT_EQ(frm.FullScreenButton()->isEnabled(), on(EViewCmd::FullScreen));
            if (!m.Video && m.Loaded) {
                ASSERT_EQ(frm.Control().Position, m.Position);
                const QImage picture = frm.Renderer().Frame.Bitmap();
                if (m.Beats == 0)
                    ASSERT_EQ(picture.pixel(5, 5), qRgb(0, 0, 0));
                else
                    ASSERT_EQ(picture.pixel(15, 5), qRgb(0, 255, 0));
            }
        }
    }
}
