/*
 * Tests the sampler window TForm1 by driving it through a scripted host UI and a fake screen
 * grabber. Each test builds a fresh form in SetUp, clicks its buttons and calls Timer1Timer
 * directly rather than waiting for the timer. It then checks the widgets, the messages the
 * scripted UI recorded, the rectangles the grabber was asked for and the .tol files written into a
 * temporary folder. Scripted replies (Answers for questions, FileAnswers for file dialogs) are
 * queued before the click that asks for them and are used in the order they are asked.
 */
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

#include "FakeGrabber.h"
#include "platform/ByteOrder.h"
#include "platform/ScriptedHostUi.h"
#include "platform/ui/QtHostUi.h"
#include "sampler/Unit1.h"
#include "support/MessageCheck.h"
#include "support/TestFiles.h"
#include "support/WindowCheck.h"

namespace {

// The header of a written .tol file as the tests read it: a 32-bit beat count, four 16-bit values,
// then the colour and scan bytes, 4 + 4×2 + 1 + 1 = 14 bytes in all.
struct TolHeader {
    uint32_t Beats;
    int Rows, Cols, CellHeight, CellWidth, Colours, Scan;
};

// Reads fixed big-endian offsets without a size check, so `b` must hold at least the 14 header
// bytes; callers check the file size first where it matters.
TolHeader ReadHeader(const std::vector<uint8_t>& b) {
    return {ByteOrder::LoadBE32(b.data()),
            ByteOrder::LoadBE16(b.data() + 4),
            ByteOrder::LoadBE16(b.data() + 6),
            ByteOrder::LoadBE16(b.data() + 8),
            ByteOrder::LoadBE16(b.data() + 10),
            b[12],
            b[13]};
}

// Members are constructed in declaration order and destroyed in reverse, so Form is destroyed
// before the Ui and Screen it was built with, and before Dir removes the folder.
class SamplerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm1>(Ui, Screen);
        // A fixed position puts the capture hole at known global coordinates, which the grab
        // rectangles are compared against.
        Form->move(100, 50);
    }
    /// Records `ticks` timer ticks after "开始".
    void Record(int ticks) {
        // Ticks are called directly, so a test runs without an event loop and gets the same frame
        // count every time.
        Form->Button1->click();
        for (int i = 0; i < ticks; ++i)
            Form->Timer1Timer();
    }
    // Every file a test writes or reads lives in the temporary folder and goes with the fixture.
    QString Target(const QString& name) { return Dir.filePath(name); }

    QTemporaryDir Dir;
    ScriptedHostUi Ui;
    TFakeGrabber Screen;
    std::unique_ptr<TForm1> Form;
};

} // namespace

TEST_F(SamplerWindow, StartsIdleWithTheDefaults) {
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("采样工具"));
    EXPECT_EQ(Form->size(), QSize(671, 462));
    EXPECT_EQ(Form->SpinEdit1->value(), 25);
    EXPECT_EQ(Form->SpinEdit1->maximum(), 60);
    EXPECT_EQ(Form->SpinEdit2->value(), 500);
    EXPECT_EQ(Form->SpinEdit2->maximum(), 3000);
    EXPECT_EQ(Form->SpinEditRows->value(), 30);
    EXPECT_EQ(Form->SpinEditCols->value(), 50);
    EXPECT_EQ(Form->SpinEditRows->minimum(), 1);
    EXPECT_EQ(Form->SpinEditCols->maximum(), 65535);
    EXPECT_EQ(Form->SpinEdit3->value(), 1);
    EXPECT_EQ(Form->SpinEdit3->maximum(), 10);
    EXPECT_FALSE(Form->Timer1->isActive());
    // 30 ms is only the interval before a start; starting sets it from the frame rate (40 ms at
    // the default 25).
    EXPECT_EQ(Form->Timer1->interval(), 30);
    EXPECT_EQ(Form->Button3->text(), QStringLiteral("转换并保存"));
}

TEST_F(SamplerWindow, NoControlIsCutOff) {
    EXPECT_EQ(WindowCheck::CutControls(*Form), "");
}

// At first the hole is 230×150 rather than the 50×30 grid; once rows, columns or scale change, it
// becomes columns×scale by rows×scale, e.g. 40×3 = 120 by 20×3 = 60.
TEST_F(SamplerWindow, MaskIsTheWindowLessTheHole) {
    EXPECT_EQ(Form->CaptureHole(), QRect(32, 230, 230, 150));
    EXPECT_EQ(Form->mask(), QRegion(Form->rect()) - QRegion(QRect(32, 230, 230, 150)));

    Form->SpinEditRows->setValue(20);
    Form->SpinEditCols->setValue(40);
    EXPECT_EQ(Form->mask(), QRegion(Form->rect()) - QRegion(QRect(32, 230, 40, 20)));
    Form->SpinEdit3->setValue(3);
    EXPECT_EQ(Form->CaptureHole(), QRect(32, 230, 120, 60));
    EXPECT_EQ(Form->mask(), QRegion(Form->rect()) - QRegion(QRect(32, 230, 120, 60)));
    // The mask's boundary checks: the hole's top-left pixel is cut out, while the pixels just left
    // of it and just above it stay in the window.
    EXPECT_FALSE(Form->mask().contains(QPoint(32, 230)));
    EXPECT_TRUE(Form->mask().contains(QPoint(31, 230)));
    EXPECT_TRUE(Form->mask().contains(QPoint(32, 229)));
}

TEST_F(SamplerWindow, RecordsTheTotalAtTheChosenRate) {
    Record(0);
    EXPECT_TRUE(Form->Timer1->isActive());
    // 1000 ms / 25 frames per second = 40 ms.
    EXPECT_EQ(Form->Timer1->interval(), 40);
    EXPECT_FALSE(Form->SpinEditRows->isEnabled());
    for (int i = 0; i < 499; ++i)
        Form->Timer1Timer();
    EXPECT_TRUE(Ui.Messages.empty());
    // After 499 of 500 frames the progress shows 499×100/500 = 99.8, truncated to 99; only the
    // 500th tick finishes, stops and reports.
    EXPECT_EQ(Form->Gauge1->value(), 99);
    Form->Timer1Timer();
    EXPECT_FALSE(Form->Timer1->isActive());
    EXPECT_TRUE(Form->SpinEditRows->isEnabled());
    EXPECT_EQ(Form->Gauge1->value(), 100);
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.LastText(), QStringLiteral("采样数据成功"));
    EXPECT_EQ(Form->Recorder.Counter, 500);
    // Every grab is the hole, on the screen.
    ASSERT_EQ(Screen.Rects.size(), 500u);
    // The grab is in global coordinates, at the hole's corner, and the size of the default grid
    // (50 columns by 30 rows at scale 1).
    EXPECT_EQ(Screen.Rects.back(), QRect(Form->mapToGlobal(QPoint(32, 230)), QSize(50, 30)));

    // The 500 frames are dropped, as the answer says.
    Ui.Answers.push_back(TMsgResult::No);
    Form->SpinEdit1->setValue(60);
    Form->Button1->click();
    // 1000 / 60 = 16.67, truncated to 16 ms; at 1 frame per second the interval is 1000 ms.
    EXPECT_EQ(Form->Timer1->interval(), 16);
    Form->SpinEdit1->setValue(1);
    Form->Button1->click();
    EXPECT_EQ(Form->Timer1->interval(), 1000);
}

TEST_F(SamplerWindow, ScaledGridGrabsScaledAndConvertsToTheGrid) {
    Form->SpinEdit3->setValue(2);
    Form->SpinEdit2->setValue(3);
    Record(3);
    // At scale 2 each grab covers 50×2 by 30×2 pixels, but the file below still holds the 30×50
    // grid.
    EXPECT_EQ(Screen.Rects.back().size(), QSize(100, 60));
    EXPECT_EQ(Form->CaptureHole().size(), QSize(100, 60));

    Ui.FileAnswers.push_back({Target(QStringLiteral("scaled.tol"))});
    Form->Button3->click();
    const auto bytes = TestFiles::ReadAll(Target(QStringLiteral("scaled.tol")));
    // 14 header bytes plus 3 beats × 30 rows × 50 columns × 3 colour bytes = 13514 bytes.
    ASSERT_EQ(bytes.size(), 14u + 3 * 30 * 50 * 3);
    const TolHeader h = ReadHeader(bytes);
    EXPECT_EQ(h.Beats, 3u);
    EXPECT_EQ(h.Rows, 30);
    EXPECT_EQ(h.Cols, 50);
    EXPECT_EQ(h.CellHeight, 10);
    EXPECT_EQ(h.CellWidth, 10);
    EXPECT_EQ(h.Colours, 3);
    EXPECT_EQ(h.Scan, 1);
    // The fake screen is one colour, so every cell of every beat holds the same three converted
    // bytes.
    for (size_t i = 14; i < bytes.size(); i += 3) {
        ASSERT_EQ(bytes[i], 102);
        ASSERT_EQ(bytes[i + 1], 51);
        ASSERT_EQ(bytes[i + 2], 8);
    }
    EXPECT_EQ(Ui.Filters, QStringList{QStringLiteral("程序文件(*.tol)|*.tol")});
    EXPECT_EQ(Form->Gauge1->value(), 100);
    // Converting and saving adds no message of its own; the single one is from the end of the
    // recording.
    EXPECT_TRUE(Ui.Messages.size() == 1u); // only "采样数据成功"
}

TEST_F(SamplerWindow, StopKeepsTheFramesRecordedSoFar) {
    Record(10);
    Form->Button2->click();
    EXPECT_FALSE(Form->Timer1->isActive());
    // Stopping early reports the number of frames recorded so far.
    EXPECT_EQ(Ui.LastText(), QStringLiteral("成功采样10 帧"));

    Ui.FileAnswers.push_back({Target(QStringLiteral("ten.tol"))});
    Form->Button3->click();
    const auto bytes = TestFiles::ReadAll(Target(QStringLiteral("ten.tol")));
    ASSERT_EQ(bytes.size(), 14u + 10 * 30 * 50 * 3);
    EXPECT_EQ(ReadHeader(bytes).Beats, 10u);

    // Converting again gives the same file.
    Ui.FileAnswers.push_back({Target(QStringLiteral("again.tol"))});
    Form->Button3->click();
    // Conversion leaves the frames in place, so a second save writes the same bytes.
    EXPECT_EQ(TestFiles::ReadAll(Target(QStringLiteral("again.tol"))), bytes);
}

TEST_F(SamplerWindow, ConvertWithoutFramesWarnsAndWritesNothing) {
    // This file answer is never used, because no save dialog opens without frames; it is cleared
    // below so that the next save sees an empty queue.
    Ui.FileAnswers.push_back({Target(QStringLiteral("none.tol"))});
    Form->Button3->click();
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.Messages[0].Text, QStringLiteral("没有采集数据"));
    EXPECT_EQ(Ui.Messages[0].Caption, QStringLiteral("警告"));
    EXPECT_EQ(Ui.Messages[0].Icon, TMsgIcon::Warning);
    EXPECT_TRUE(Ui.Filters.isEmpty()); // no save dialog
    EXPECT_FALSE(QFile::exists(Target(QStringLiteral("none.tol"))));

    // A cancelled save dialog writes nothing either.
    Ui.FileAnswers.clear();
    Record(1);
    Ui.Messages.clear();
    // With no file answer queued, the scripted save dialog comes back cancelled.
    Form->Button3->click();
    EXPECT_TRUE(Ui.Messages.empty());
    EXPECT_TRUE(QDir(Dir.path()).isEmpty());
}

TEST_F(SamplerWindow, RecordingAgainFollowsTheFrameCount) {
    Record(3);
    // Starting sizes the frame store to the whole frame count at once, before any tick.
    EXPECT_EQ(Form->Recorder.Frames.size(), 500u);
    Form->SpinEdit2->setValue(100);
    // Answers the question about the 3 unsaved frames that the restart asks.
    Ui.Answers.push_back(TMsgResult::No);
    Record(2);
    EXPECT_EQ(Form->Recorder.Frames.size(), 100u);
    EXPECT_EQ(Form->Recorder.Counter, 2);
}

TEST_F(SamplerWindow, ScreenThatCannotBeReadStopsWithAMessage) {
    Screen.Fail = true;
    Record(1);
    EXPECT_FALSE(Form->Timer1->isActive());
    // A failed grab is not counted, and the error message names the display system the grab
    // needed.
    EXPECT_EQ(Form->Recorder.Counter, 0);
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_TRUE(Ui.LastText().contains(QStringLiteral("X11"))) << Ui.LastText().toStdString();

    // A test grab on the failing screen reports its own message.
    Form->Button4->click();
    EXPECT_EQ(Ui.Messages.size(), 2u);
}

TEST_F(SamplerWindow, RecordingThatDoesNotFitInMemoryIsRefused) {
    // 1 MiB is too little for 500 frames of the default grid, so the start is refused before the
    // timer runs.
    Form->Recorder.MemoryLimit = 1 << 20;
    Form->Button1->click();
    EXPECT_FALSE(Form->Timer1->isActive());
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_TRUE(Ui.LastText().startsWith(QStringLiteral("内存不足")));
    EXPECT_EQ(Ui.Messages[0].Caption, QStringLiteral("警告"));

    // "测试数据" of a hole whose one grab does not fit says so too, before the screen is read.
    Form->SpinEditRows->setValue(300);
    Form->SpinEditCols->setValue(300);
    Form->SpinEdit3->setValue(2);
    Form->Button4->click();
    ASSERT_EQ(Ui.Messages.size(), 2u);
    EXPECT_TRUE(Ui.LastText().startsWith(QStringLiteral("内存不足: 1 帧 600×600 像素")))
        << Ui.LastText().toStdString();
    EXPECT_TRUE(Screen.Rects.empty());
}

TEST_F(SamplerWindow, TestGrabShowsTheHoleWithoutCounting) {
    Form->Button4->click();
    ASSERT_EQ(Screen.Rects.size(), 1u);
    // A test grab uses the hole as it stands (230×150 at first) and shows the picture without
    // recording a frame or a message.
    EXPECT_EQ(Screen.Rects[0], QRect(Form->mapToGlobal(QPoint(32, 230)), QSize(230, 150)));
    EXPECT_EQ(Form->Recorder.Counter, 0);
    EXPECT_EQ(Form->Image1->pixmap().toImage().pixel(0, 0), qRgb(200, 100, 20));
    EXPECT_TRUE(Ui.Messages.empty());
}

TEST_F(SamplerWindow, LoadsPicturesAllOrNothing) {
    QImage red(8, 4, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    QImage blue(3, 3, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    const QString a = Target(QStringLiteral("a.bmp")), b = Target(QStringLiteral("b.bmp"));
    const QString broken = Target(QStringLiteral("c.bmp"));
    ASSERT_TRUE(red.save(a, "BMP"));
    ASSERT_TRUE(blue.save(b, "BMP"));
    // Three bytes that are no picture, to make the load fail on this file.
    TestFiles::WriteAll(broken, {'n', 'o', 't'});

    // A bad file after good ones: the load is refused whole, names that file, and the five
    // recorded frames stay.
    Record(5);
    Ui.Answers.push_back(TMsgResult::No);
    // No answers the question about the five recorded frames; then four files are chosen, with the
    // broken one third.
    Ui.FileAnswers.push_back({a, b, broken, a});
    Form->Button5->click();
    ASSERT_EQ(Ui.Messages.size(), 2u);
    EXPECT_EQ(Ui.Messages[0].Text, TForm1::UnsavedQuestion());
    EXPECT_EQ(Ui.Messages[1].Icon, TMsgIcon::Error);
    EXPECT_TRUE(Ui.LastText().contains(QStringLiteral("c.bmp")));
    EXPECT_EQ(Form->Recorder.Counter, 5);
    // The kept frames are still the recorded screen frames, not the good pictures that were read
    // before the failure.
    EXPECT_EQ(Form->Recorder.Frames[0].pixel(0, 0), Screen.Colour.rgb());

    Ui.Answers.push_back(TMsgResult::No);
    Ui.FileAnswers.push_back({a, b});
    Form->Button5->click();
    EXPECT_EQ(Form->Recorder.Counter, 2);
    // A 1×1 grid makes the file small enough to compare byte for byte.
    Form->SpinEditRows->setValue(1);
    Form->SpinEditCols->setValue(1);
    Ui.FileAnswers.push_back({Target(QStringLiteral("pictures.tol"))});
    Form->Button3->click();
    // The header gives 2 beats, 1×1 grid, 10×10 cells, 3 colours and scan 1, followed by one cell
    // per picture: red from a.bmp first, then blue from b.bmp.
    EXPECT_EQ(TestFiles::ReadAll(Target(QStringLiteral("pictures.tol"))),
              (std::vector<uint8_t>{0, 0, 0, 2, 0, 1, 0, 1, 0, 10, 0, 10, 3, 1, 127, 0, 0, 0, 0, 127}));
    // Every busy indicator shown during the loads and the save was taken down again.
    EXPECT_EQ(Ui.BusyDepth, 0);
}

TEST_F(SamplerWindow, MoveButtonsShiftTheWindowByOnePixel) {
    const QPoint start = Form->pos();
    // Button6 moves left, Button7 up, Button8 right and Button9 down, one pixel per click.
    Form->Button6->click();
    EXPECT_EQ(Form->pos(), start + QPoint(-1, 0));
    Form->Button7->click();
    EXPECT_EQ(Form->pos(), start + QPoint(-1, -1));
    Form->Button8->click();
    Form->Button8->click();
    EXPECT_EQ(Form->pos(), start + QPoint(1, -1));
    Form->Button9->click();
    EXPECT_EQ(Form->pos(), start + QPoint(1, 0));
}

TEST_F(SamplerWindow, MouseMoveShowsThePositionsInTheCaption) {
    // The event's global position (105, 56) is what the caption shows after x1 and y1, not the
    // local (5, 6).
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 6), QPointF(105, 56), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &move);
    EXPECT_TRUE(Form->windowTitle().startsWith(QStringLiteral("x1:105,y1:56,x2:")))
        << Form->windowTitle().toStdString();
    EXPECT_TRUE(Form->windowTitle().contains(QStringLiteral(",x2:")));
}

TEST_F(SamplerWindow, AHoleReachingPastTheScreenIsNamedBeforeRecording) {
    // The default grid is 50 × 30 pixels; the hole's left edge 20 pixels before the screen's right.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Placing the form this way puts the hole's left edge 20 pixels before the screen's right
    // edge, so the 50-pixel-wide grid reaches 30 pixels past it.
    Form->move(screen.right() + 1 - 20 - TForm1::CapturePoint.x(), 50);
    // Checks that the window sits where it was moved, with no frame offset, so the arithmetic
    // above holds.
    ASSERT_EQ(Form->mapToGlobal(TForm1::CapturePoint).x(), screen.right() + 1 - 20);
    Ui.Answers.push_back(TMsgResult::No);
    Form->Button1->click();
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.Messages[0].Text, TForm1::OffScreenQuestion());
    EXPECT_EQ(Ui.Messages[0].Buttons, TMsgButtons::YesNo);
    // Answering No leaves the recording unstarted, and nothing is grabbed.
    EXPECT_FALSE(Form->Timer1->isActive()) << "answered No, nothing is recorded";
    EXPECT_TRUE(Screen.Rects.empty());

    Ui.Answers.push_back(TMsgResult::Yes);
    Form->Button1->click();
    EXPECT_TRUE(Form->Timer1->isActive()) << "answered Yes, the recording starts";
    // Stops with no frames, so the next start has nothing unsaved to ask about.
    Form->Button2->click();

    // Above the screen's top, and then wholly on it again: a question only for the first.
    for (const auto& [where, asked] : {std::pair{QPoint(100, screen.top() - TForm1::CapturePoint.y() - 5), true},
                                       std::pair{QPoint(100, 50), false}}) {
        Ui.Messages.clear();
        Form->move(where);
        Ui.Answers.push_back(TMsgResult::Yes);
        Form->Button1->click();
        EXPECT_EQ(!Ui.Messages.empty(), asked) << where.y();
        EXPECT_TRUE(Form->Timer1->isActive());
        // Stopped directly on the timer, so the loop's next start begins from a stopped recording.
        Form->Timer1->stop();
    }
}

TEST_F(SamplerWindow, TheSuccessBoxShowsItsWholeTitle) {
    // The real message box, at a small, a usual and a large font: its width leaves room for the
    // caption in the title bar beside the close button.
    QtHostUi qtUi;
    // A real QtHostUi shows a modal QMessageBox, so the box is read from a zero-delay timer that
    // runs once its event loop is running; the timer then accepts the box to let the click return.
    TForm1 form(qtUi, Screen);
    form.move(100, 50);
    // One frame, so a single tick finishes the recording and shows the success box.
    form.SpinEdit2->setValue(1);
    const QFont before = QApplication::font();
    for (int points : {7, 10, 22}) {
        SCOPED_TRACE(points);
        QFont font = before;
        font.setPointSize(points);
        QApplication::setFont(font);
        QString title, text;
        int width = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            width = box->width();
            box->accept();
        });
        form.Button1->click();
        form.Timer1Timer();
        EXPECT_EQ(text, QStringLiteral("采样数据成功"));
        // Saved, the frame goes without a question at the next recording.
        form.Recorder.ConvertAndSave(Target(QStringLiteral("title.tol")), 1, 1);
        EXPECT_GE(width, WindowCheck::TitleBarWidth(title)) << title.toStdString();
    }
    // The application font is global, so it is set back for the tests that follow.
    QApplication::setFont(before);
}

TEST_F(SamplerWindow, FileErrorsAreToldInChinese) {
    // Two frames are recorded and the recording is stopped, so every case below starts with frames
    // that are held and not yet saved.
    Record(2);
    Form->Button2->click();
    QDir().mkpath(Target(QStringLiteral("locked")));
    // Read and execute without write: the folder can be entered, but no file can be made in it.
    QFile::setPermissions(Target(QStringLiteral("locked")), QFile::ReadOwner | QFile::ExeOwner);
    const QString picture = Target(QStringLiteral("broken.bmp"));
    // Starts like a BMP but is cut off, so reading it fails as a damaged picture.
    TestFiles::WriteAll(picture, {'B', 'M', 1, 2});
    struct Case {
        const char* name;
        QString path;
        bool save;
    };
    const Case cases[] = {
        {"save into a folder that does not exist", Target(QStringLiteral("missing/a.tol")), true},
        {"save into a folder nobody may write to", Target(QStringLiteral("locked/a.tol")), true},
        {"save over a folder", Target(QStringLiteral("locked")), true},
        {"load a damaged picture", picture, false},
        {"load a picture that does not exist", Target(QStringLiteral("gone.bmp")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Permissions do not stop the superuser.
        if (c.path.contains(QStringLiteral("locked/")) && ::geteuid() == 0) continue;
        Ui.Messages.clear();
        // A load first asks about the two frames not yet saved.
        if (!c.save) Ui.Answers.push_back(TMsgResult::No);
        Ui.FileAnswers.push_back({c.path});
        (c.save ? Form->Button3 : Form->Button5)->click();
        // A save gives only its error message; a load gives the unsaved question and then the
        // error.
        ASSERT_EQ(Ui.Messages.size(), c.save ? 1u : 2u);
        // The message may quote the file path, which may hold English letters, so the path is left
        // out before looking for English words.
        EXPECT_EQ(EnglishWords(Ui.LastText(), {c.path}), QStringList()) << Ui.LastText().toStdString();
        // The progress a failure leaves goes back to 0.
        EXPECT_EQ(Form->Gauge1->value(), 0);
        // The caption is Chinese, as the boxes of errors that escape a command.
        EXPECT_EQ(Ui.Messages.back().Caption, QStringLiteral("错误"));
        EXPECT_EQ(Form->Recorder.Counter, 2) << "a refused file keeps the frames";
    }
    // Gives back write permission so that the temporary folder can be removed.
    QFile::setPermissions(Target(QStringLiteral("locked")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Frames recorded or loaded and not yet saved go only after one question, the same for "开始",
// "打开文件" and closing the window: "是" converts and saves them first, "否" drops them, "取消"
// or a cancelled save keeps them. A picture refused by the load keeps them too, also after good
// ones. A running recording stops while the user is asked.
TEST_F(SamplerWindow, UnsavedFramesGoOnlyAfterAQuestion) {
    // Runs every combination of what is held, the command given and the answer to the unsaved
    // question, each on its own fresh form and scripted UI so that no state passes between cases.
    enum class Held { Recording, Recorded, Loaded, Saved };
    enum class Command { Record, Load, LoadRefused, LoadGoodThenRefused, Close };
    enum class Answer { Save, DontSave, Cancel, SaveCancelled };
    const char* held[] = {"recording under way", "recorded", "pictures loaded", "saved"};
    const char* commands[] = {"开始", "打开文件", "打开文件, refused file",
                              "打开文件, good then refused file", "close"};
    const char* answers[] = {"save", "don't save", "cancel", "save, dialog cancelled"};

    const QString blue = SavedPicture(Target(QStringLiteral("blue.bmp")), QSize(4, 2), qRgb(0, 0, 255));
    const QString red = SavedPicture(Target(QStringLiteral("red.bmp")), QSize(4, 2), qRgb(255, 0, 0));
    ASSERT_FALSE(blue.isEmpty() || red.isEmpty());
    // A grid program: no picture, so the load refuses it.
    const QString program = Target(QStringLiteral("program.tol"));
    // A 14-byte header for one beat of a 1×1 grid plus one cell: a grid program rather than a
    // picture, so the picture load refuses it.
    TestFiles::WriteAll(program, {0, 0, 0, 1, 0, 1, 0, 1, 0, 10, 0, 10, 3, 1, 127, 127, 127});
    const QRgb recorded = Screen.Colour.rgb();

    int row = 0;
    for (Held h : {Held::Recording, Held::Recorded, Held::Loaded, Held::Saved})
        for (Command c : {Command::Record, Command::Load, Command::LoadRefused, Command::LoadGoodThenRefused,
                          Command::Close})
            for (Answer a : {Answer::Save, Answer::DontSave, Answer::Cancel, Answer::SaveCancelled}) {
                // Saved frames raise no question, so for the saved state only the first answer
                // runs, and the other answers would only repeat it.
                const bool asked = h != Held::Saved;
                if (!asked && a != Answer::Save) continue;
                SCOPED_TRACE(std::string(held[int(h)]) + ", " + commands[int(c)] + ", " + answers[int(a)]);
                ScriptedHostUi ui;
                TForm1 form(ui, Screen);
                form.move(100, 50);
                // Closing is checked on a shown window, so that whether it was hidden can be seen
                // afterwards.
                if (c == Command::Close) form.show();
                // Five frames: three ticks leave a recording running, and five finish it.
                form.SpinEdit2->setValue(5);
                if (h == Held::Loaded) {
                    // Three blue pictures give three loaded frames.
                    ui.FileAnswers.push_back({blue, blue, blue});
                    form.Button5->click();
                } else {
                    form.Button1->click();
                    for (int i = 0; i < (h == Held::Recording ? 3 : 5); ++i)
                        form.Timer1Timer();
                }
                if (h == Held::Saved) {
                    ui.FileAnswers.push_back({Target(QStringLiteral("before.tol"))});
                    form.Button3->click();
                }
                const int count = form.Recorder.Counter;
                const QRgb colour = h == Held::Loaded ? qRgb(0, 0, 255) : recorded;
                ASSERT_EQ(count, h == Held::Recorded || h == Held::Saved ? 5 : 3);
                ASSERT_EQ(form.Timer1->isActive(), h == Held::Recording);
                ui.Messages.clear();

                // Each case writes its own file numbers, so a file found later comes only from
                // this case.
                const QString saved = Target(QStringLiteral("saved%1.tol").arg(++row));
                if (asked) {
                    // Indexed by Answer: the cancelled save answers Yes as well, and then its
                    // dialog gets an empty file list.
                    const TMsgResult reply[] = {TMsgResult::Yes, TMsgResult::No, TMsgResult::Cancel,
                                                TMsgResult::Yes};
                    ui.Answers.push_back(reply[int(a)]);
                    if (a == Answer::Save) ui.FileAnswers.push_back({saved});
                    if (a == Answer::SaveCancelled) ui.FileAnswers.push_back({});
                }
                // The command's file answers come after the save dialog's, because the question
                // and the save come before the load dialog.
                if (c == Command::Load) ui.FileAnswers.push_back({red});
                if (c == Command::LoadRefused) ui.FileAnswers.push_back({program});
                if (c == Command::LoadGoodThenRefused) ui.FileAnswers.push_back({red, program, red});
                const bool loads =
                    c == Command::Load || c == Command::LoadRefused || c == Command::LoadGoodThenRefused;
                bool closed = false;
                if (c == Command::Record) form.Button1->click();
                if (loads) form.Button5->click();
                if (c == Command::Close) closed = form.close();

                const int questions =
                    int(std::count_if(ui.Messages.begin(), ui.Messages.end(),
                                      [](const auto& m) { return m.Text == TForm1::UnsavedQuestion(); }));
                ASSERT_EQ(questions, asked ? 1 : 0);
                if (asked) {
                    EXPECT_EQ(ui.Messages[0].Text, TForm1::UnsavedQuestion());
                    EXPECT_EQ(ui.Messages[0].Buttons, TMsgButtons::YesNoCancel);
                }
                // "是" wrote the frames held, all of them.
                EXPECT_EQ(QFile::exists(saved), asked && a == Answer::Save);
                if (QFile::exists(saved)) {
                    EXPECT_EQ(ReadHeader(TestFiles::ReadAll(saved)).Beats, uint32_t(count));
                }
                // The held frames went when nothing was asked or the answer was yes or no; a
                // cancel, or a save whose dialog was cancelled, keeps them.
                const bool went = !asked || a == Answer::Save || a == Answer::DontSave;
                if (went && c == Command::Record) {
                    EXPECT_TRUE(form.Timer1->isActive()) << "a new recording runs";
                    EXPECT_EQ(form.Recorder.Counter, 0);
                } else if (went && c == Command::Load) {
                    EXPECT_EQ(form.Recorder.Counter, 1);
                    EXPECT_EQ(form.Recorder.Frames[0].pixel(0, 0), qRgb(255, 0, 0));
                } else {
                    // Kept: the refused file (which says why), a cancelled question, a closed window.
                    EXPECT_FALSE(form.Timer1->isActive()) << "the recording stopped for the question";
                    EXPECT_EQ(form.Recorder.Counter, count);
                    EXPECT_EQ(form.Recorder.Frames[0].pixel(0, 0), colour);
                    // The frames went, but the refused load kept them; its error names the grid
                    // file.
                    if (went && loads) {
                        EXPECT_TRUE(ui.LastText().contains(QStringLiteral("program.tol")))
                            << ui.LastText().toStdString();
                    }
                }
                EXPECT_EQ(closed, went && c == Command::Close);
                if (c == Command::Close) {
                    EXPECT_EQ(form.isVisible(), !closed);
                }
                // Whatever is held still converts.
                ui.Messages.clear();
                ui.FileAnswers = {{Target(QStringLiteral("after%1.tol").arg(row))}};
                // A recording that was restarted has no frames yet; one tick gives it one frame,
                // so that the save below does not warn about missing data.
                if (form.Timer1->isActive()) form.Timer1Timer();
                form.Button3->click();
                // Either the file is written and no message is shown, or the check fails with the
                // unexpected text.
                EXPECT_EQ(ui.LastText(), QString()) << ui.LastText().toStdString();
            }
}
