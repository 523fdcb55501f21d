#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "forge/app/CodeUnit.h"
#include "forge/app/ColorUnit.h"
#include "forge/app/MainDialogs.h"
#include "forge/app/MainUnit.h"
#include "tests/forge/ForgeWindowTestUtil.h"
#include "forge/app/Unit3.h"
#include "platform/ScriptedHostUi.h"
#include "platform/ui/ImgView.h"
#include "platform/Stream.h"
#include "editors/ChangeUnit.h"
#include "support/TestFiles.h"
#include "support/WindowCheck.h"
#include "tests/forge/ChipTestUtil.h"

using namespace forge;
using ChipTestUtil::Record;

namespace {

/// A window with a new 1 x 8 program (scan type 1 gradient, 0 normal) whose eight cells are
/// wired red, one line each, and whose one beat has the red levels 16, 32, ..., 128.
struct Window {
    ScriptedHostUi Ui;
    TMainFrm Frm{&Ui};
    QTemporaryDir Dir;

    explicit Window(int scanType = 1) {
        ForgeWindowTestUtil::ShowWithNewProgram(Frm, [&](TNewFrm& n) {
            n.RowSpinEdit->setValue(1);
            n.ColSpinEdit->setValue(8);
            n.ComboBox1->setCurrentIndex(scanType);
        });
        Frm.Wiring.Enter(1, 8);
        for (int c = 0; c < 8; ++c) {
            Frm.CurrentLayer()->GetFrame(0).SetCell(0, c, RGB(16 * (c + 1), 0, 0));
            Frm.WiringRecords().push_back(Record(0, c, 1));
        }
    }
    void Run(ECmd id, const QString& answer = {}) {
        if (!answer.isEmpty()) Ui.FileAnswers.push_back({answer});
        QAction* a = Frm.Action(id);
        a->setEnabled(true); // the wiring confirmation enables the compile menu
        a->trigger();
        QApplication::processEvents();
    }
    QString Path(const char* name) { return Dir.filePath(QString::fromUtf8(name)); }
    /// The word after an output: the files written and their folder.
    static QString Written(int files, const QString& folder) {
        return QStringLiteral("已输出%1个芯片文件,保存在文件夹:\n%2").arg(files).arg(folder);
    }
};

} // namespace

// "芯片文件转成程序" shows its hint to the chip files whole, and every control, at the size it opens
// with in any font size, whole or not: glyph advances are fractional.
TEST(ChipWindow, TheChipImportShowsItsHintWholeAtAnyFontSize) {
    for (double points : {0.0, 8.0, 9.0, 10.5, 12.0, 20.0}) {
        TForm3 form(nullptr);
        ASSERT_EQ(form.Edit2->placeholderText(), QStringLiteral("用“浏览”选择芯片文件"));
        if (points > 0) {
            QFont font = form.font();
            font.setPointSizeF(points);
            form.setFont(font);
        }
        EXPECT_EQ(WindowCheck::CutControls(form), "") << points;
        EXPECT_EQ(WindowCheck::ShownPlaceholder(*form.Edit2), form.Edit2->placeholderText())
            << points;
    }
}

TEST(ChipWindow, OutputCommandsWriteTheirImages) {
    Window w;
    w.Run(ECmd::Chip27C512, w.Path("a.obj"));
    EXPECT_EQ(w.Ui.Filters.back(), QStringLiteral("芯片文件(*.obj)|*.obj"));
    const std::vector<uint8_t> image = TestFiles::ReadAll(w.Path("a/a_001.obj"));
    ASSERT_EQ(image.size(), 65536u);
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 5),
              (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78, 0x12}));

    ASSERT_EQ(w.Ui.Messages.size(), 1u);
    EXPECT_EQ(w.Ui.Messages[0].Text, Window::Written(1, w.Path("a")));
    EXPECT_EQ(w.Ui.Messages[0].Icon, TMsgIcon::Information);

    // The two-entry filter: the entry the dialog ended on decides, not the name's ending.
    w.Ui.FilterAnswers.push_back(1);
    w.Run(ECmd::Chip27C64, w.Path("b.obj"));
    EXPECT_EQ(w.Ui.Filters.back(), QStringLiteral("芯片文件(*.obj)|*.obj|芯片文件(*.bin)|*.bin"));
    EXPECT_TRUE(QFileInfo::exists(w.Path("b/b_001.bin")));
    w.Ui.FilterAnswers.push_back(0);
    w.Run(ECmd::Chip27C64, w.Path("b2.bin"));
    EXPECT_TRUE(QFileInfo::exists(w.Path("b2/b2_001.obj")));
    EXPECT_FALSE(QFileInfo::exists(w.Path("b2/b2_001.bin")));

    w.Run(ECmd::Chip29C010, w.Path("c.obj"));
    w.Run(ECmd::R5M1Images, w.Path("d.obj"));
    w.Run(ECmd::Gradient128Images, w.Path("e.obj"));
    EXPECT_EQ(TestFiles::ReadAll(w.Path("c/c_001.obj")).size(), 131072u);
    EXPECT_EQ(QDir(w.Path("d")).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(TestFiles::ReadAll(w.Path("e/e_001.obj")).size(), 131072u);

    ASSERT_EQ(w.Ui.Messages.size(), 6u);
    EXPECT_EQ(w.Ui.Messages[4].Text, Window::Written(3, w.Path("d")));

    w.Run(ECmd::PXNumberedJump, w.Path("f.dat"));
    EXPECT_EQ(TestFiles::ReadAll(w.Path("f.dat")).size(), 4u * 512);
    w.Run(ECmd::PXSelfRun, w.Path("g.pps"));
    EXPECT_EQ(TestFiles::ReadAll(w.Path("g.pps")).size(), 3u * 512);
    ASSERT_EQ(w.Ui.Messages.size(), 8u);
    for (const auto& m : w.Ui.Messages)
        EXPECT_EQ(m.Icon, TMsgIcon::Information) << m.Text.toStdString();
    EXPECT_EQ(w.Ui.LastText(), Window::Written(1, w.Dir.path()));

    // Cancelling the file dialog writes nothing and says nothing.
    w.Run(ECmd::Chip29C010);
    EXPECT_EQ(QDir(w.Dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 8);
    EXPECT_EQ(w.Ui.Messages.size(), 8u);
}

TEST(ChipWindow, RefusalsAreShownAsWarnings) {
    Window w(0);
    w.Run(ECmd::Chip29C010, w.Path("c.obj"));
    ASSERT_EQ(w.Ui.Messages.size(), 1u);
    EXPECT_EQ(w.Ui.Messages[0].Text, QStringLiteral("该输出只适用于渐变程序"));
    EXPECT_EQ(w.Ui.Messages[0].Caption, QStringLiteral("警告"));
    EXPECT_FALSE(QFileInfo::exists(w.Path("c")));
    w.Frm.WiringRecords().push_back(Record(0, 0, 1, 0x7fffffff));
    w.Run(ECmd::Chip27C64, w.Path("a.obj"));
    EXPECT_EQ(w.Ui.LastText(), QStringLiteral("输出线路数不能超过147456路"));
    EXPECT_FALSE(QFileInfo::exists(w.Path("a")));
    // Every refusal comes before the file dialog: no name was asked for.
    EXPECT_TRUE(w.Ui.Filters.isEmpty());
    w.Ui.FileAnswers.clear();

    // A wiring that expands to no channel says so.
    w.Frm.WiringRecords() = {Record(0, 0, 0)};
    w.Run(ECmd::Chip27C64, w.Path("n.obj"));
    w.Run(ECmd::PXNumberedRun, w.Path("n.dat"));
    EXPECT_EQ(w.Ui.Messages.size(), 4u);
    EXPECT_EQ(w.Ui.Messages[2].Text, QStringLiteral("没有可输出的线路"));
    EXPECT_EQ(w.Ui.Messages[3].Text, QStringLiteral("没有可输出的线路"));
    EXPECT_TRUE(w.Ui.Filters.isEmpty());
}

// Opening a program keeps the wiring. One that names cells outside the new grid is refused by
// every output and by "线路保存", naming both sizes, before a name is asked for; a program of the
// wiring's grid takes it again.
TEST(ChipWindow, AWiringOutsideTheGridIsRefusedByEveryOutput) {
    Window w;
    const QString square = w.Path("square.tol");
    std::vector<uint8_t> program = {0, 0, 0, 1, 0, 4, 0, 4, 0, 10, 0, 10, 3, 1}; // one gradient beat of 4 x 4
    program.resize(14 + 4 * 4 * 3, 100);
    TestFiles::WriteAll(square, program);
    ASSERT_TRUE(w.Frm.OpenProgram(square));
    ASSERT_EQ(w.Frm.WiringRecords().size(), 8u);
    const QString refusal = QStringLiteral("线路超出了程序的网格:\n线路需要1行8列的网格,程序的网格是4行4列");
    auto* levels = static_cast<TChangeFrm*>(w.Frm.LevelForm());
    for (ECmd c : {ECmd::Chip27C64, ECmd::Chip27C512, ECmd::Chip29C010, ECmd::Level128Dialog,
                   ECmd::R5M1Images, ECmd::Gradient128Images, ECmd::PXNumberedJump, ECmd::PXNumberedLoop,
                   ECmd::PXNumberedRun, ECmd::PXSelfRun, ECmd::ViewCode, ECmd::SaveCode, ECmd::LineSave}) {
        w.Ui.Messages.clear();
        w.Ui.FileAnswers = {{w.Path("out.obj")}};
        w.Run(c);
        if (c == ECmd::Level128Dialog) levels->OkClick(); // its "确定" writes
        ASSERT_EQ(w.Ui.Messages.size(), 1u) << c;
        EXPECT_EQ(w.Ui.LastText(), refusal) << c;
        EXPECT_EQ(w.Ui.Messages[0].Caption, QStringLiteral("警告"));
    }
    EXPECT_TRUE(w.Ui.Filters.isEmpty()) << w.Ui.Filters.join(" ").toStdString();
    EXPECT_FALSE(w.Frm.Dialogs->Code->isVisible());
    EXPECT_EQ(QDir(w.Dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"square.tol"});

    // The wiring's own grid: it writes again.
    std::vector<uint8_t> row = {0, 0, 0, 1, 0, 1, 0, 8, 0, 10, 0, 10, 3, 1};
    row.resize(14 + 8 * 3, 100);
    TestFiles::WriteAll(w.Path("row.tol"), row);
    ASSERT_TRUE(w.Frm.OpenProgram(w.Path("row.tol")));
    w.Ui.Messages.clear();
    w.Run(ECmd::Level128Dialog);
    w.Ui.FileAnswers = {{w.Path("lv.obj")}};
    levels->OkClick();
    EXPECT_EQ(w.Ui.LastText(),
              QStringLiteral("已输出1个芯片文件和线路文件lv.lnf,保存在文件夹:\n%1").arg(w.Path("lv")));
}

TEST(ChipWindow, TooManyBeatsAreRefusedBeforeTheFileDialog) {
    Window w;
    TLayer& layer = *w.Frm.CurrentLayer();
    while (layer.FrameCount() < 65536)
        layer.AddFrame(std::make_unique<forge::TFrameData>(1, 8));
    const struct {
        ECmd command;
        const char* message;
    } cases[] = {
        {ECmd::Chip27C512, "渐变程序节拍必须小于16384拍"},   // 27C images
        {ECmd::Chip29C010, "渐变程序节拍必须小于32768拍"},   // 29C010 images
        {ECmd::R5M1Images, "LED渐变程序节拍必须小于2645拍"}, // R5M1 images
        {ECmd::PXNumberedJump, "程序节拍必须小于65536拍"},   // RA32V256 numbered file
        {ECmd::PXSelfRun, "程序节拍必须小于65536拍"},        // RA32V256 self-running file
    };
    for (const auto& c : cases) {
        w.Ui.FileAnswers.clear();
        w.Run(c.command, w.Path("long.obj"));
        EXPECT_EQ(w.Ui.LastText(), QString::fromUtf8(c.message)) << c.command;
        EXPECT_EQ(w.Ui.FileAnswers.size(), 1u) << c.command; // the dialog never came
    }
    EXPECT_TRUE(w.Ui.Filters.isEmpty());
    EXPECT_TRUE(QDir(w.Dir.path()).isEmpty());
}

TEST(ChipWindow, LevelDialogOutputAndImportBack) {
    Window w;
    auto* levels = static_cast<TChangeFrm*>(w.Frm.LevelForm());
    for (int c = 0; c < 3; ++c)
        w.Frm.LevelTable(c).assign(16, 5);
    w.Run(ECmd::Level128Dialog);
    EXPECT_TRUE(levels->isVisible());
    EXPECT_FALSE(levels->isModal());
    EXPECT_EQ(w.Frm.LevelTable(0)[15], 110);
    EXPECT_EQ(w.Frm.LevelTable(2)[1], 11);

    // "确定" asks for the file, writes the images and the wiring file, and hides the dialog.
    w.Ui.FileAnswers.push_back({w.Path("lv.bin")});
    w.Ui.FilterAnswers.push_back(1);
    levels->OkClick();
    QApplication::processEvents();
    EXPECT_FALSE(levels->isVisible());
    EXPECT_TRUE(QFileInfo::exists(w.Path("lv/lv_001.bin")));
    const std::vector<uint8_t> lnf = TestFiles::ReadAll(w.Path("lv/lv.lnf"));
    ASSERT_EQ(lnf.size(), 19u + 8 * 53 + 8 + 8 * 4 + 4);
    EXPECT_EQ(std::vector<uint8_t>(lnf.begin(), lnf.begin() + 7),
              (std::vector<uint8_t>{'q', 'v', 'x', 1, 0, 0, 0}));
    // One image and the wiring file beside it, each counted as what it is.
    EXPECT_EQ(w.Ui.LastText(),
              QStringLiteral("已输出1个芯片文件和线路文件lv.lnf,保存在文件夹:\n%1").arg(w.Path("lv")));

    // The chip import: both names are needed.
    auto* form = static_cast<TForm3*>(w.Frm.ChipImportForm());
    form->OkClick();
    EXPECT_EQ(w.Ui.LastText(), QStringLiteral("请选择线路文件"));
    w.Ui.FileAnswers.push_back({w.Path("lv/lv.lnf")});
    form->BrowseWiringClick();
    EXPECT_EQ(form->Edit1->text(), w.Path("lv/lv.lnf"));
    form->OkClick();
    EXPECT_EQ(w.Ui.LastText(), QStringLiteral("请选择芯片文件"));
    w.Ui.FileAnswers.push_back({w.Path("lv/lv_001.bin")});
    form->BrowseChipsClick();
    EXPECT_EQ(w.Ui.Filters.back(), QStringLiteral("芯片文件(*.obj,*.bin)|*.obj;*.bin"));
    // The chip files are chosen, not typed: the box lists them all, in order, read only.
    EXPECT_TRUE(form->Edit2->isReadOnly());
    EXPECT_EQ(form->Edit2->text(), w.Path("lv/lv_001.bin"));
    // They go, and show, in the order of their numbered names, not the dialog's.
    w.Ui.FileAnswers.push_back({w.Path("lv/lv_010.bin"), w.Path("lv/lv_2.bin"), w.Path("lv/lv_001.bin")});
    form->BrowseChipsClick();
    EXPECT_EQ(form->ChipFiles,
              QStringList({w.Path("lv/lv_001.bin"), w.Path("lv/lv_2.bin"), w.Path("lv/lv_010.bin")}));
    EXPECT_EQ(form->Edit2->text(), form->ChipFiles.join("; "));
    w.Ui.FileAnswers.push_back({w.Path("x/none.obj"), w.Path("lv/lv_001.bin")});
    form->BrowseChipsClick();
    EXPECT_EQ(form->Edit2->text(), w.Path("lv/lv_001.bin") + "; " + w.Path("x/none.obj"));
    // Every named file must be there; a typed or edited wiring name is the one used.
    form->OkClick();
    EXPECT_EQ(w.Ui.LastText(), QStringLiteral("文件%1不存在").arg(w.Path("x/none.obj")));
    w.Ui.FileAnswers.push_back({w.Path("lv/lv_001.bin")});
    form->BrowseChipsClick();
    QTest::keyClicks(form->Edit1, "x");
    form->OkClick();
    EXPECT_EQ(w.Ui.LastText(), QStringLiteral("文件%1x不存在").arg(w.Path("lv/lv.lnf")));
    form->Edit1->clear();
    QTest::keyClicks(form->Edit1, w.Path("lv/lv.lnf"));

    // Edited maps go back to the defaults before the import.
    w.Frm.LevelTable(0).assign(16, 0);
    w.Frm.CurrentLayer()->CellWidth = 7;
    const size_t messages = w.Ui.Messages.size();
    form->OkClick();
    EXPECT_EQ(w.Ui.Messages.size(), messages);
    const TLayer& layer = *w.Frm.CurrentLayer();
    ASSERT_EQ(layer.FrameCount(), 16384);
    EXPECT_EQ(layer.CellWidth, 20);
    EXPECT_EQ(layer.ScanType, 1);
    for (int i : {0, 9999})
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(layer.GetFrame(i).GetCell(0, c), RGB(17 * (c + 1), 0, 0)) << i << " " << c;
    EXPECT_EQ(w.Frm.WiringRecords().size(), 8u);
    EXPECT_FALSE(w.Frm.Action(ECmd::SaveFile)->isEnabled());

    // The wiring still expands to the program's channels: the outputs write them.
    w.Run(ECmd::Chip29C010, w.Path("x.obj"));
    EXPECT_EQ(w.Ui.LastText(), Window::Written(1, w.Path("x")));
    w.Run(ECmd::PXNumberedRun, w.Path("x.dat"));
    EXPECT_TRUE(QFileInfo::exists(w.Path("x.dat")));
}

TEST(ChipWindow, ConfirmedWiringOpensTheCompileMenu) {
    Window w;
    const std::vector<TLineData> records = w.Frm.WiringRecords();
    w.Frm.LineDefineCommand();
    w.Frm.WiringRecords() = records;
    EXPECT_FALSE(w.Frm.Action(ECmd::OutputMenu)->isEnabled());
    w.Frm.LineConfirmCommand();
    EXPECT_TRUE(w.Frm.Action(ECmd::OutputMenu)->isEnabled());
    EXPECT_TRUE(w.Frm.Action(ECmd::NewGradientMenu)->isEnabled());
    QAction* item = w.Frm.Action(ECmd::Chip29C010);
    ASSERT_TRUE(item->isEnabled());
    w.Ui.FileAnswers.push_back({w.Path("z.obj")});
    item->trigger();
    EXPECT_EQ(TestFiles::ReadAll(w.Path("z/z_001.obj")).size(), 131072u);
}

TEST(ChipWindow, ImportGivesBackTheProgramTheChipsWereWrittenFrom) {
    // A 2 x 4 gradient program of one base colour and three beats, every cell wired red, green
    // and blue in colour orders 1 to 6: 24 channels, three chip files.
    ScriptedHostUi ui;
    TMainFrm frm{&ui};
    QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
    ForgeWindowTestUtil::ShowWithNewProgram(frm, [](TNewFrm& n) {
        n.RowSpinEdit->setValue(2);
        n.ColSpinEdit->setValue(4);
        n.ColorsSpinEdit->setValue(1);
        n.ComboBox1->setCurrentIndex(1);
    });
    TLayer& layer = *frm.CurrentLayer();
    for (int b = 0; b < 3; ++b) {
        auto beat = std::make_unique<forge::TFrameData>(2, 4);
        for (int i = 0; i < 8; ++i)
            beat->SetCell(i / 4, i % 4, RGB(37 * i + 80 * b, 255 - 29 * i - b, (90 * b + 23 * i) % 256));
        layer.AddFrame(std::move(beat));
    }
    // A named program, so the title has a file to leave behind.
    ui.FileAnswers.push_back({path("named.tol")});
    ASSERT_TRUE(frm.SaveAsCommand());
    ASSERT_TRUE(frm.OpenProgram(path("named.tol")));
    const TLayer& opened = *frm.CurrentLayer();
    std::vector<std::vector<TColor>> program;
    for (int b = 0; b < opened.FrameCount(); ++b)
        program.push_back(opened.GetFrame(b).Data());
    ASSERT_EQ(program.size(), 3u);

    std::vector<TLineData> records;
    for (int i = 0; i < 8; ++i) {
        TLineData r = Record(i / 4, i % 4, 7, 1, 1, 1, 1 + i % 6);
        // Lines 1 to 24, three a cell.
        r.RedFirst = r.RedLast = 3 * i + 1;
        r.GreenFirst = r.GreenLast = 3 * i + 2;
        r.BlueFirst = r.BlueLast = 3 * i + 3;
        records.push_back(r);
    }
    frm.LineDefineCommand();
    frm.WiringRecords() = records;
    frm.LineConfirmCommand();
    std::vector<TLineData> channels;
    ASSERT_TRUE(frm.ExpandChannelList(channels));
    ASSERT_EQ(channels.size(), 24u);

    frm.Action(ECmd::Level128Dialog)->setEnabled(true);
    frm.Action(ECmd::Level128Dialog)->trigger();
    ui.FileAnswers.push_back({path("lv.obj")});
    static_cast<TChangeFrm*>(frm.LevelForm())->OkClick();
    ASSERT_EQ(ui.LastText(),
              QStringLiteral("已输出3个芯片文件和线路文件lv.lnf,保存在文件夹:\n%1").arg(path("lv")));

    frm.ShowPaletteWindow();
    ui.Messages.clear();
    auto* form = static_cast<TForm3*>(frm.ChipImportForm());
    ui.FileAnswers.push_back({path("lv/lv.lnf")});
    form->BrowseWiringClick();
    // The dialog lists them sorted descending: the import still takes them by their numbers.
    ui.FileAnswers.push_back({path("lv/lv_003.obj"), path("lv/lv_002.obj"), path("lv/lv_001.obj")});
    form->BrowseChipsClick();
    form->OkClick();
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastText().toStdString();

    // Every beat repeats the program at sixteen steps a channel.
    const TLayer& imported = *frm.CurrentLayer();
    ASSERT_EQ(imported.FrameCount(), 16384);
    ASSERT_EQ(imported.Rows(), 2);
    ASSERT_EQ(imported.Cols(), 4);
    const auto step = [](TColor c, int shift) { return int((c >> shift) & 0xFF) / 16 * 17; };
    for (int i = 0; i < imported.FrameCount(); ++i) {
        const std::vector<TColor>& want = program[size_t(i) % 3];
        for (int c = 0; c < 8; ++c)
            ASSERT_EQ(imported.GetFrame(i).Data()[size_t(c)],
                      RGB(step(want[size_t(c)], 0), step(want[size_t(c)], 8), step(want[size_t(c)], 16)))
                << "beat " << i << " cell " << c;
    }
    // The title no longer names the file the program came from, and a save would not go there.
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("网格编程"));
    EXPECT_TRUE(frm.Files.FileName.isEmpty());
    // The open palette window's library follows the three base colours of the import.
    EXPECT_EQ(frm.Dialogs->Color->Library.size(), 7u);
    // The wiring under the mouse counts the file's 24 lines.
    QMouseEvent move(QEvent::MouseMove, QPointF(frm.CellCentre(1, 3)),
                     frm.View()->mapToGlobal(QPointF(frm.CellCentre(1, 3))), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(frm.View()->viewport(), &move);
    EXPECT_EQ(frm.StatusPanel(6)->text(),
              QStringLiteral("红路:22-22,绿路:23-23,蓝路:24-24  共24路 最后网格行:2,列:4"));

    // The wiring expands to the same channels, also once saved and loaded again.
    EXPECT_EQ(frm.WiringRecords(), records);
    std::vector<TLineData> after;
    ASSERT_TRUE(frm.ExpandChannelList(after));
    EXPECT_EQ(after, channels);
    ui.FileAnswers.push_back({path("again.lnf")});
    frm.LineSaveCommand();
    frm.LineModifyCommand();
    ui.FileAnswers.push_back({path("again.lnf")});
    frm.LineLoadCommand();
    frm.LineConfirmCommand();
    ASSERT_TRUE(frm.ExpandChannelList(after));
    EXPECT_EQ(after, channels);
    frm.Action(ECmd::Chip27C512)->setEnabled(true);
    ui.FileAnswers.push_back({path("again.obj")});
    frm.Action(ECmd::Chip27C512)->trigger();
    EXPECT_EQ(ui.LastText(), Window::Written(3, path("again")));

    // A wiring file that expands to no channel is refused: the program stays.
    TMemoryStream none;
    none.WriteBuffer("qvx", 3);
    for (int v : {2, 4, 3, 1})
        none.WriteInt32LE(v);
    Record(0, 0, 0).SaveToStream(none);
    none.SaveToFile(path("none.lnf"));
    form->Edit1->setText(path("none.lnf"));
    frm.CurrentLayer()->GetFrame(5).SetCell(0, 0, RGB(1, 2, 3));
    form->OkClick();
    EXPECT_EQ(ui.LastText(), QStringLiteral("没有可输出的线路"));
    EXPECT_EQ(frm.CurrentLayer()->GetFrame(5).GetCell(0, 0), RGB(1, 2, 3));
}
