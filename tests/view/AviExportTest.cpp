/*
 * Drives the player's AVI export end to end through a scripted host UI. Each test opens a
 * generated movie or grid program, clicks the export button to bring up the range dialog, fills in
 * and confirms a range, then presses the output window's start button. The written file is parsed
 * back into RIFF chunks, and its header fields and bottom-up pixel rows are checked. Other tests
 * reopen the result in the player and check that loading another file closes both export windows.
 * The last test uses Qt's real message boxes and checks that they sit over the output window.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "AviChunks.h"
#include "MovieBytes.h"
#include "platform/ScriptedHostUi.h"
#include "support/MessageCheck.h"
#include "support/TestFiles.h"
#include "view/app/ExportAviSelStepRange.h"
#include "view/app/Unit1.h"
#include "view/app/Unit6.h"

using namespace view;
using namespace AviChunks;

namespace {

// A movie of `n` frames on a 1 × 1 grid, picture rectangle 200 × 100: one filled rectangle
// (20,20 - 60,50) mapped to the cell, which is red in even frames and black in odd ones.
std::vector<uint8_t> BlinkingMovie(int n) {
    using namespace MovieBytes;
    TBytes b = BodyHead(n, 1, 1, 0, 0, 200, 100);
    // One 16-bit cell value per frame follows the head: a nonzero value in even frames and 0 in
    // odd ones, which makes the rectangle blink.
    for (int i = 0; i < n; ++i)
        b.u16(i % 2 == 0 ? 0x0F00 : 0);
    b.i32(1).i32(1);
    b.add(Header(2, 0xFF, 1, 0xFF, 1, 0, 0)).i32(5);
    // The outline closes back on its first corner, giving the five points counted just before, and
    // each coordinate is written multiplied by 100.
    for (auto [x, y] : {std::pair{20, 20}, {60, 20}, {60, 50}, {20, 50}, {20, 20}})
        b.i32(x * 100).i32(y * 100);
    return V1(b.B);
}

// Members are initialised in declaration order. Ui must exist before Frm is built on it, and Range
// and Output bind to Frm's export windows only after Frm is constructed, so reordering these
// fields would bind the references to an unbuilt form.
struct TExport : ::testing::Test {
    QTemporaryDir Dir;
    // Records the message boxes, file dialog filters and queued file answers, so tests read what
    // the user would have seen without a real dialog.
    ScriptedHostUi Ui;
    TMainFrm Frm{&Ui};
    TExportAviSelStepRangeDlg& Range = *Frm.ExportRange();
    TForm6& Output = *Frm.ExportOutput();

    void SetUp() override {
        const QString movie = Dir.filePath("m.ctl");
        // Each test starts from a 100-frame blinking movie, which is why the range dialog defaults
        // to 1 and 100.
        TestFiles::WriteAll(movie, BlinkingMovie(100));
        Frm.OpenMovieFile(movie);
        ASSERT_NE(Frm.Document(), nullptr);
    }
    // Fills both edits and presses OK, leaving validation to the dialog. A refused range shows a
    // warning and keeps the dialog open; an accepted one hides it and shows the output window.
    void Choose(const QString& start, const QString& end) {
        Range.Edit1->setText(start);
        Range.Edit2->setText(end);
        Range.OKBtnClick();
    }
    QStringList AviFiles() const {
        // The ".*" pattern with QDir::Hidden also lists hidden files, so a leftover dot-file would
        // break the empty and single-file expectations as well as a stray AVI.
        return QDir(Dir.path()).entryList({"*.avi", ".*"}, QDir::Files | QDir::Hidden);
    }
};

// The pixel (x, y) of a bottom-up 24-bit frame.
QRgb Pixel(const TChunk& frame, int width, int height, int x, int y) {
    // Rows of a 24-bit bitmap are padded to a multiple of 4 bytes: width 200 gives 600 bytes, and
    // width 21 gives 63 rounded up to 64.
    const size_t row = size_t((width * 3 + 3) / 4 * 4);
    // Data row 0 is the bottom of the picture, so picture row y sits at data row height - 1 - y.
    const uint8_t* p = &frame.Data[size_t(height - 1 - y) * row + size_t(3 * x)];
    // Pixels are stored blue, green, red, hence the reversed order.
    return qRgb(p[2], p[1], p[0]);
}

} // namespace

// Both windows of the export open centred on the player, which stands away from the screen's centre.
TEST_F(TExport, TheRangeDialogChecksTheRangeAndStaysOpenOnAMessage) {
    // Placing the player 30, 20 from the available area's corner moves its centre away from the
    // screen's, so a dialog centred on the screen instead would fail the checks below.
    Frm.show();
    const QRect area = Frm.screen()->availableGeometry();
    Frm.move(area.topLeft() + QPoint(30, 20));
    QCoreApplication::processEvents();
    // A one-pixel tolerance allows for integer rounding of the centres. The window must also lie
    // wholly inside the available area.
    const auto expectCentredOnPlayer = [&](QWidget& w) {
        const QPoint off = w.frameGeometry().center() - Frm.frameGeometry().center();
        EXPECT_LE(std::abs(off.x()), 1) << w.windowTitle().toStdString();
        EXPECT_LE(std::abs(off.y()), 1) << w.windowTitle().toStdString();
        EXPECT_TRUE(area.contains(w.frameGeometry())) << w.windowTitle().toStdString();
    };
    EXPECT_TRUE(Frm.TimerActive());
    // The export button stops the playback timer and opens the range dialog, and the play button
    // becomes enabled so playback can be resumed.
    Frm.SeSkinSpeedButton3Click();
    EXPECT_FALSE(Frm.TimerActive());
    EXPECT_TRUE(Frm.PlayEnabled());
    EXPECT_TRUE(Range.isVisible());
    expectCentredOnPlayer(Range);
    EXPECT_EQ(Range.windowTitle(), QStringLiteral("设置节拍范围"));
    EXPECT_EQ(Range.Edit1->text(), QStringLiteral("1"));
    EXPECT_EQ(Range.Edit2->text(), QStringLiteral("100"));
    EXPECT_EQ(Range.Label4->text(), QStringLiteral("100 帧"));
    // With this default choice the written frames are 8-bit, as the splitting test shows from
    // strf's bit count. Split starts unchecked.
    EXPECT_EQ(Range.Quality(), 0);
    EXPECT_FALSE(Range.Split());

    const struct {
        const char *start, *end, *message;
    } refused[] = {
        {"0", "5", "开始帧太小"},
        {"-3", "5", "开始帧太小"},
        {"5", "5", "开始帧大于或等于结束帧"},
        {"7", "6", "开始帧大于或等于结束帧"},
        {"1", "101", "结束帧大于动画的最大帧"},
        {"abc", "5", "“abc”不是有效的整数"},
        {"1", "", "“”不是有效的整数"},
    };
    // Each refused range must leave a warning captioned 警告, keep the range dialog shown and keep
    // the output window hidden, so the user can correct the numbers in place.
    for (const auto& c : refused) {
        Choose(c.start, c.end);
        ASSERT_FALSE(Ui.Messages.empty());
        EXPECT_EQ(Ui.LastText(), QString::fromUtf8(c.message)) << c.start << " " << c.end;
        EXPECT_EQ(Ui.Messages.back().Caption, QStringLiteral("警告"));
        EXPECT_EQ(Ui.Messages.back().Icon, TMsgIcon::Warning);
        EXPECT_TRUE(Range.isVisible());
        EXPECT_FALSE(Output.isVisible());
    }
    // The full range 1 to 100 is accepted, which hides the range dialog and shows the output
    // window with a speed of 20.
    Choose("1", "100");
    EXPECT_FALSE(Range.isVisible());
    EXPECT_TRUE(Output.isVisible());
    EXPECT_EQ(Output.windowTitle(), QStringLiteral("AVI输出"));
    EXPECT_EQ(Output.SpinEdit1->value(), 20);
    QCoreApplication::processEvents();
    // Processing events first lets the newly shown output window settle its geometry before its
    // centre is measured.
    expectCentredOnPlayer(Output);
}

TEST_F(TExport, StartWritesTheRangeAsFramesOfThePictureWithRoomBelow) {
    // RadioGroup1Item1 selects 24-bit output, checked below through strf's bit count. Frames 5 to
    // 6 give two frames.
    Frm.SeSkinSpeedButton3Click();
    Range.RadioGroup1Item1->setChecked(true);
    Choose("5", "6");

    // No file name: a warning and nothing written.
    Output.Button2Click();
    EXPECT_EQ(Ui.LastText(), QStringLiteral("你没有选择AVI文件"));
    EXPECT_EQ(Ui.Messages.back().Caption, QStringLiteral("警告"));
    EXPECT_TRUE(AviFiles().isEmpty());

    // "浏览" puts the chosen name into the edit.
    const QString name = Dir.filePath("out.avi");
    // The queued answer is what the browse button's file dialog returns, and the filter it asked
    // with is recorded in Ui.Filters.
    Ui.FileAnswers.push_back({name});
    Output.Button1Click();
    EXPECT_EQ(Output.LabeledEdit1->text(), name);
    EXPECT_EQ(Output.LabeledEdit1->toolTip(), name);
    EXPECT_EQ(Ui.Filters.back(), QStringLiteral("AVI文件(*.avi)|*.avi"));

    Output.Button2Click();
    EXPECT_EQ(Ui.LastText(), QStringLiteral("AVI文件制作完成"));
    EXPECT_EQ(Ui.Messages.back().Caption, QStringLiteral("信息"));
    EXPECT_EQ(Ui.Messages.back().Icon, TMsgIcon::Information);
    // The progress gauge ends at 100 once writing finishes.
    EXPECT_EQ(Output.Gauge1->value(), 100);
    EXPECT_EQ(AviFiles(), QStringList{"out.avi"});
    // The player shows its own frame again (the first, red), not the last one exported.
    EXPECT_GT(qRed(Frm.Renderer().Frame.Bitmap().pixel(40, 35)), 200);

    const std::vector<uint8_t> bytes = TestFiles::ReadAll(name);
    std::vector<TChunk> chunks;
    // ParseChunks records each chunk with a slash-separated path of its RIFF and LIST parents,
    // which Find and the loop below match against.
    ParseChunks(bytes, 0, bytes.size(), "", chunks);
    const TChunk avih = Find(chunks, "/RIFF:AVI /LIST:hdrl/avih");
    // avih holds the standard AVI main header, whose fields at 16, 32 and 36 are the total frame
    // count, width and height.
    EXPECT_EQ(U32(avih.Data, 16), 2u);   // frames
    EXPECT_EQ(U32(avih.Data, 32), 200u); // width
    EXPECT_EQ(U32(avih.Data, 36), 147u); // 100 + 32 + 15
    const TChunk strh = Find(chunks, "/RIFF:AVI /LIST:hdrl/LIST:strl/strh");
    // strh's scale and rate, at 20 and 24, give the frame time as scale / rate seconds: 50 / 1000
    // is 50 ms.
    EXPECT_EQ(U32(strh.Data, 20), 50u); // 20 frames per second
    EXPECT_EQ(U32(strh.Data, 24), 1000u);
    const TChunk strf = Find(chunks, "/RIFF:AVI /LIST:hdrl/LIST:strl/strf");
    // strf holds a bitmap info header, whose bit count is at byte 14.
    EXPECT_EQ(strf.Data[14], 24);

    std::vector<TChunk> frames;
    for (const auto& c : chunks)
        if (c.Path == "/RIFF:AVI /LIST:movi/00db") frames.push_back(c);
    // Video frames are the 00db chunks under the movi list, and there are exactly two for the
    // range 5 to 6.
    ASSERT_EQ(frames.size(), 2u);
    // Frame 5 (red cell), then frame 6 (black cell); the lowest 47 rows are black.
    const QRgb lit = Pixel(frames[0], 200, 147, 40, 35);
    EXPECT_GT(qRed(lit), 200);
    EXPECT_NE(Pixel(frames[1], 200, 147, 40, 35), lit);
    // The picture is 100 rows high but the frame is 147, so rows 100 to 146 lie below it. Each
    // sampled pixel there must be black in both frames.
    for (int y : {100, 120, 146})
        for (int x : {0, 100, 199}) {
            EXPECT_EQ(Pixel(frames[0], 200, 147, x, y), qRgb(0, 0, 0));
            EXPECT_EQ(Pixel(frames[1], 200, 147, x, y), qRgb(0, 0, 0));
        }
}

TEST_F(TExport, SplittingSmallFramesKeepsOneFileAndSlowSpeedsRoundDown) {
    Frm.SeSkinSpeedButton3Click();
    // CheckBox1 is the dialog's Split option. With frames this small the whole range still fits in
    // one file.
    Range.CheckBox1->setChecked(true);
    Choose("1", "100");
    // A speed of 3 frames per second gives a scale of 1000 / 3 = 333.33, stored rounded down as
    // 333 over a rate of 1000.
    Output.SpinEdit1->setValue(3);
    Output.LabeledEdit1->setText(Dir.filePath("whole.avi"));
    Output.Button2Click();
    EXPECT_EQ(Ui.LastText(), QStringLiteral("AVI文件制作完成"));
    EXPECT_EQ(AviFiles(), QStringList{"whole.avi"});
    const std::vector<uint8_t> bytes = TestFiles::ReadAll(Dir.filePath("whole.avi"));
    std::vector<TChunk> chunks;
    ParseChunks(bytes, 0, bytes.size(), "", chunks);
    EXPECT_EQ(U32(Find(chunks, "/RIFF:AVI /LIST:hdrl/avih").Data, 16), 100u);
    EXPECT_EQ(U32(Find(chunks, "/RIFF:AVI /LIST:hdrl/LIST:strl/strh").Data, 20), 333u);
    // Quality left at its default writes 8-bit frames.
    EXPECT_EQ(Find(chunks, "/RIFF:AVI /LIST:hdrl/LIST:strl/strf").Data[14], 8);
}

// A file that cannot be written says so in the user's words, naming the file, and nothing else:
// the writer's own text goes to the log.
TEST_F(TExport, AFailedFileSaysWhyInChineseAndNoSuccess) {
    // Both paths fail: the first is under a directory that does not exist, and the second is a
    // directory created just below.
    Frm.SeSkinSpeedButton3Click();
    Choose("1", "10");
    QDir(Dir.path()).mkdir("folder.avi");
    for (const char* name : {"missing/out.avi", "folder.avi"}) {
        SCOPED_TRACE(name);
        const QString path = Dir.filePath(name);
        Ui.Messages.clear();
        Output.LabeledEdit1->setText(path);
        Output.Button2Click();
        // Exactly one message is allowed: the error, with no success box after it.
        ASSERT_EQ(Ui.Messages.size(), 1u);
        const QString prefix = QStringLiteral("无法制作AVI文件 %1：\n").arg(path);
        EXPECT_TRUE(Ui.LastText().startsWith(prefix)) << Ui.LastText().toStdString();
        EXPECT_GT(Ui.LastText().size(), prefix.size()) << "no reason given";
        // Apart from the path and "AVI", the text must contain no English words.
        EXPECT_EQ(EnglishWords(Ui.LastText(), {path, QStringLiteral("AVI")}), QStringList())
            << Ui.LastText().toStdString();
        EXPECT_EQ(Ui.Messages.back().Icon, TMsgIcon::Error);
    }
    // Neither failed attempt leaves a file behind.
    EXPECT_TRUE(AviFiles().isEmpty());
}

TEST_F(TExport, AGridProgramExportsItsGridFrames) {
    // The same six bytes are repeated for each of the three frames.
    std::vector<uint8_t> cells;
    for (int i = 0; i < 3; ++i)
        cells.insert(cells.end(), {127, 0, 0, 0, 127, 0});
    const QString grid = Dir.filePath("g.tol");
    TestFiles::WriteAll(grid, MovieBytes::GridProgram(3, 1, 2, 10, 10, cells));
    Frm.OpenMovieFile(grid);
    // A grid program does not open in movie mode, yet the export still takes it.
    ASSERT_FALSE(Frm.IsMovieMode());
    Frm.SeSkinSpeedButton3Click();
    // 24-bit output lets the pixel colours be compared exactly.
    Range.RadioGroup1Item1->setChecked(true);
    Choose("1", "3");
    Output.LabeledEdit1->setText(Dir.filePath("grid.avi"));
    Output.Button2Click();
    EXPECT_EQ(Ui.LastText(), QStringLiteral("AVI文件制作完成"));
    const std::vector<uint8_t> bytes = TestFiles::ReadAll(Dir.filePath("grid.avi"));
    std::vector<TChunk> chunks;
    ParseChunks(bytes, 0, bytes.size(), "", chunks);
    const TChunk avih = Find(chunks, "/RIFF:AVI /LIST:hdrl/avih");
    EXPECT_EQ(U32(avih.Data, 16), 3u);
    EXPECT_EQ(U32(avih.Data, 32), 21u);
    EXPECT_EQ(U32(avih.Data, 36), 57u); // 10 + 32 + 15
    const TChunk frame = Find(chunks, "/RIFF:AVI /LIST:movi/00db");
    // The frame is 21 × 57. The samples check one cell on each side and a black pixel in the rows
    // below the picture.
    EXPECT_EQ(Pixel(frame, 21, 57, 5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(Pixel(frame, 21, 57, 15, 5), qRgb(0, 255, 0));
    EXPECT_EQ(Pixel(frame, 21, 57, 15, 40), qRgb(0, 0, 0));
}

TEST_F(TExport, TheExportPlaysBackInThePlayer) {
    // A clock stuck at 0 keeps the player from advancing after opening, so the panel shows the
    // first frame when grabbed.
    Frm.MediaPlayer().Clock = [] { return int64_t(0); };
    // The 100-frame movie is written first in 8-bit, then in 24-bit, and each file must play back
    // alike.
    for (bool trueColour : {false, true}) {
        SCOPED_TRACE(trueColour);
        // Reopening the movie each pass is needed because the previous pass left the player
        // showing the AVI.
        Frm.OpenMovieFile(Dir.filePath("m.ctl"));
        Frm.SeSkinSpeedButton3Click();
        (trueColour ? Range.RadioGroup1Item1 : Range.RadioGroup1Item0)->setChecked(true);
        Choose("1", "100");
        const QString name = Dir.filePath(trueColour ? "true.avi" : "small.avi");
        Output.LabeledEdit1->setText(name);
        Output.Button2Click();
        ASSERT_EQ(Ui.LastText(), QStringLiteral("AVI文件制作完成"));

        Frm.OpenMovieFile(name);
        ASSERT_TRUE(Frm.IsAviMode());
        EXPECT_EQ(Frm.StatusText(1), QStringLiteral("总时间0分5秒")); // 100 frames at 20 per second
        // The timer interval is the stored frame time of 50 ms, and the frame bar runs to 100
        // frames.
        EXPECT_EQ(Frm.TimerInterval(), 50);
        EXPECT_EQ(Frm.FrameBarMaximum(), 100);
        // The panel takes the full 200 × 147 frame, including the black rows below the picture.
        EXPECT_EQ(Frm.AviPanelWidget()->size(), QSize(200, 147));
        const QImage shown = Frm.AviPanelWidget()->grab().toImage();
        EXPECT_GT(qRed(shown.pixel(40, 35)), 200); // the first frame's lit rectangle
        EXPECT_EQ(shown.pixel(100, 120), qRgb(0, 0, 0));
    }
}

// The output window, left open, writes only what it was opened for: loading another file closes
// it (and the range dialog), so that "开始" cannot write the program before an AVI or another
// program. A file the player refuses changes nothing, the window included.
TEST_F(TExport, LoadingAnotherFileClosesTheExportsWindows) {
    // out1.avi is written first so that one case can load an AVI the export itself produced.
    const QString first = Dir.filePath("out1.avi");
    Frm.SeSkinSpeedButton3Click();
    Choose("1", "10");
    Output.LabeledEdit1->setText(first);
    Output.Button2Click();
    ASSERT_EQ(Ui.LastText(), QStringLiteral("AVI文件制作完成"));
    std::vector<uint8_t> cells;
    for (int i = 0; i < 3; ++i)
        cells.insert(cells.end(), {127, 0, 0, 0, 127, 0});
    const QString grid = Dir.filePath("g.tol");
    TestFiles::WriteAll(grid, MovieBytes::GridProgram(3, 1, 2, 10, 10, cells));

    const struct {
        const char* name;
        QString file;
        bool loaded;
    } cases[] = {
        {"a file the player refuses", Dir.filePath("missing.tol"), false},
        {"the AVI just written", first, true},
        {"another program", grid, true},
    };
    // Each case runs twice, first with the range dialog open and then with the output window open,
    // reopening the movie before each run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frm.OpenMovieFile(Dir.filePath("m.ctl"));
        Frm.SeSkinSpeedButton3Click();
        ASSERT_TRUE(Range.isVisible());
        // The range dialog, still open when the file is loaded, follows too.
        EXPECT_EQ(Frm.OpenMovieFile(c.file), c.loaded);
        // A loaded file hides the range dialog. A refused one leaves it shown, and it is then
        // confirmed so the next step starts from the usual state.
        EXPECT_EQ(Range.isVisible(), !c.loaded);
        if (Range.isVisible()) Choose("1", "10");
        Frm.OpenMovieFile(Dir.filePath("m.ctl"));
        Frm.SeSkinSpeedButton3Click();
        Choose("1", "10");
        ASSERT_TRUE(Output.isVisible());

        EXPECT_EQ(Frm.OpenMovieFile(c.file), c.loaded);
        EXPECT_EQ(Output.isVisible(), !c.loaded);
        // Only the AVI puts the player in AVI mode; the grid program opens in its own mode.
        EXPECT_EQ(Frm.IsAviMode(), c.file == first);
        // "开始" pressed all the same writes nothing of the program before.
        const QString second = Dir.filePath("out2.avi");
        Output.LabeledEdit1->setText(second);
        Ui.Messages.clear();
        // With an AVI loaded, start must write nothing and show nothing. For the other cases the
        // outcome is not checked.
        Output.Button2Click();
        if (Frm.IsAviMode()) {
            EXPECT_FALSE(QFile::exists(second));
            EXPECT_TRUE(Ui.Messages.empty());
        }
        // Removing out2.avi keeps the next case from seeing a file written earlier.
        QFile::remove(second);
    }
}

// Its boxes stand over the output window, which is in front of the player again once each is
// answered: the real boxes, over a player with Qt's own host.
TEST(ExportWindow, ItsBoxesStandOverItAndItStaysInFront) {
    // TMainFrm's default host is used here, so real QMessageBox dialogs appear and must be
    // answered from a timer.
    QTemporaryDir dir;
    const QString movie = dir.filePath("m.ctl");
    TestFiles::WriteAll(movie, BlinkingMovie(4));
    TMainFrm frm;
    frm.show();
    ASSERT_TRUE(frm.OpenMovieFile(movie));
    frm.SeSkinSpeedButton3Click();
    TExportAviSelStepRangeDlg& range = *frm.ExportRange();
    TForm6& output = *frm.ExportOutput();
    // OK with the dialog's default range of 1 to 4 opens the output window.
    range.OKBtnClick();
    ASSERT_TRUE(output.isVisible());

    // An empty name gives the warning box and a real path the success box. Both must be parented
    // to the output window.
    for (const QString& name : {QString(), dir.filePath("out.avi")}) {
        SCOPED_TRACE(name.toStdString());
        output.LabeledEdit1->setText(name);
        // The player comes in front, as a click on it would bring it.
        frm.activateWindow();
        // Activation is asynchronous, so events are pumped for up to about a second until the
        // player is reported active.
        for (int i = 0; i < 100 && QApplication::activeWindow() != &frm; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        output.activateWindow();
        QString text;
        QWidget* over = nullptr;
        // Button2Click blocks inside the modal box's event loop, so this zero-delay timer runs
        // while the box is shown. It reads the box's text and parent and accepts it, letting
        // Button2Click return.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            text = box->text();
            over = box->parentWidget();
            box->accept();
        });
        output.Button2Click();
        EXPECT_EQ(text,
                  name.isEmpty() ? QStringLiteral("你没有选择AVI文件") : QStringLiteral("AVI文件制作完成"));
        EXPECT_EQ(over, &output);
        // After the box closes, activation must return to the output window, not to the player
        // brought forward earlier.
        for (int i = 0; i < 100 && QApplication::activeWindow() != &output; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(QApplication::activeWindow(), &output);
    }
    // Escape closes it, as "退出" does, from the control that has the focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key is sent to the spin box, not the window, to show that Escape works from whichever
    // control has the focus.
    QApplication::sendEvent(output.SpinEdit1, &escape);
    EXPECT_FALSE(output.isVisible());
}
