#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "forge/app/MainUnit.h"
#include "forge/app/NewUnit.h"
#include "forge/app/Unit3.h"
#include "platform/ScriptedHostUi.h"
#include "studio/app/ChangeUnit.h"
#include "support/TestFiles.h"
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
        Frm.resize(900, 700);
        Frm.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Frm));
        TNewFrm* n = Frm.NewForm();
        n->RowSpinEdit->setValue(1);
        n->ColSpinEdit->setValue(8);
        n->ComboBox1->setCurrentIndex(scanType);
        n->OkButtonClick();
        QApplication::processEvents();
        Frm.Wiring.Enter(1, 8);
        for (int c = 0; c < 8; ++c) {
            Frm.CurrentLayer()->GetFrame(0).SetCell(0, c, RGB(16 * (c + 1), 0, 0));
            Frm.WiringRecords().push_back(Record(0, c, 1));
        }
    }
    void Run(const char* caption, const QString& answer = {}) {
        if (!answer.isEmpty()) Ui.FileAnswers.push_back({answer});
        QAction* a = Frm.Action(QString::fromUtf8(caption));
        a->setEnabled(true); // the wiring confirmation enables the compile menu
        a->trigger();
        QApplication::processEvents();
    }
    QString Path(const char* name) { return Dir.filePath(QString::fromUtf8(name)); }
};

} // namespace

TEST(ChipWindow, OutputCommandsWriteTheirImages) {
    Window w;
    w.Run("27C512(芯片)", w.Path("a.obj"));
    EXPECT_EQ(w.Ui.Filters.back(), QStringLiteral("芯片文件(*.obj)|*.obj"));
    const std::vector<uint8_t> image = TestFiles::ReadAll(w.Path("a/a_001.obj"));
    ASSERT_EQ(image.size(), 65536u);
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 5),
              (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78, 0x12}));

    // The two-entry filter: a name ending in .bin gives .bin images.
    w.Run("27C64(芯片)", w.Path("b.bin"));
    EXPECT_EQ(w.Ui.Filters.back(), QStringLiteral("芯片文件(*.obj)|*.obj|芯片文件(*.bin)|*.bin"));
    EXPECT_TRUE(QFileInfo::exists(w.Path("b/b_001.bin")));

    w.Run("29C010芯片", w.Path("c.obj"));
    w.Run("渐变R5M1_128等级", w.Path("d.obj"));
    w.Run("渐变_128等级", w.Path("e.obj"));
    EXPECT_EQ(TestFiles::ReadAll(w.Path("c/c_001.obj")).size(), 131072u);
    EXPECT_EQ(QDir(w.Path("d")).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(TestFiles::ReadAll(w.Path("e/e_001.obj")).size(), 131072u);

    w.Run("序号跳", w.Path("f.dat"));
    EXPECT_EQ(TestFiles::ReadAll(w.Path("f.dat")).size(), 4u * 512);
    w.Run("RA32V256自走格式", w.Path("g.pps"));
    EXPECT_EQ(TestFiles::ReadAll(w.Path("g.pps")).size(), 3u * 512);
    EXPECT_TRUE(w.Ui.Messages.empty());

    // Cancelling the file dialog writes nothing.
    w.Run("29C010芯片");
    EXPECT_EQ(QDir(w.Dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 7);
}

TEST(ChipWindow, RefusalsAreShownAsWarnings) {
    Window w(0);
    w.Run("29C010芯片", w.Path("c.obj"));
    ASSERT_EQ(w.Ui.Messages.size(), 1u);
    EXPECT_EQ(w.Ui.Messages[0].Text, QStringLiteral("该输出只适用于渐变程序"));
    EXPECT_EQ(w.Ui.Messages[0].Caption, QStringLiteral("警告"));
    EXPECT_FALSE(QFileInfo::exists(w.Path("c")));
    w.Frm.WiringRecords().push_back(Record(0, 0, 1, 0x7fffffff));
    w.Run("27C64(芯片)", w.Path("a.obj"));
    EXPECT_EQ(w.Ui.LastText(), QStringLiteral("输出线路数不能超过147456路"));
    EXPECT_FALSE(QFileInfo::exists(w.Path("a")));
}

TEST(ChipWindow, LevelDialogOutputAndImportBack) {
    Window w;
    auto* levels = static_cast<TChangeFrm*>(w.Frm.LevelForm());
    for (int c = 0; c < 3; ++c)
        w.Frm.LevelTable(c).assign(16, 5);
    w.Run("128等级29C010");
    EXPECT_TRUE(levels->isVisible());
    EXPECT_FALSE(levels->isModal());
    EXPECT_EQ(w.Frm.LevelTable(0)[15], 110);
    EXPECT_EQ(w.Frm.LevelTable(2)[1], 11);

    // "确定" asks for the file, writes the images and the wiring file, and hides the dialog.
    w.Ui.FileAnswers.push_back({w.Path("lv.bin")});
    levels->OkClick();
    QApplication::processEvents();
    EXPECT_FALSE(levels->isVisible());
    EXPECT_TRUE(QFileInfo::exists(w.Path("lv/lv_001.bin")));
    const std::vector<uint8_t> lnf = TestFiles::ReadAll(w.Path("lv/lv.lnf"));
    ASSERT_EQ(lnf.size(), 19u + 8 * 53 + 8 + 8 * 4 + 4);
    EXPECT_EQ(std::vector<uint8_t>(lnf.begin(), lnf.begin() + 7),
              (std::vector<uint8_t>{'q', 'v', 'x', 1, 0, 0, 0}));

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
    EXPECT_FALSE(w.Frm.Action(QStringLiteral("保存文件"))->isEnabled());

    // The expanded entries carry no counts: an output now finds no channels.
    w.Run("29C010芯片", w.Path("x.obj"));
    EXPECT_EQ(w.Ui.LastText(), QStringLiteral("没有可输出的线路"));
    w.Ui.Messages.clear();
    w.Run("序号连续", w.Path("x.dat"));
    w.Run("RA32V256自走格式", w.Path("x.pps"));
    EXPECT_EQ(w.Ui.Messages.size(), 2u);
    EXPECT_FALSE(QFileInfo::exists(w.Path("x.dat")));
    EXPECT_FALSE(QFileInfo::exists(w.Path("x.pps")));
    EXPECT_FALSE(QFileInfo::exists(w.Path("x")));
}

TEST(ChipWindow, ConfirmedWiringOpensTheCompileMenu) {
    Window w;
    const std::vector<TLineData> records = w.Frm.WiringRecords();
    w.Frm.LineDefineCommand();
    w.Frm.WiringRecords() = records;
    EXPECT_FALSE(w.Frm.Action(QStringLiteral("编译并输出(&O)"))->isEnabled());
    w.Frm.LineConfirmCommand();
    EXPECT_TRUE(w.Frm.Action(QStringLiteral("编译并输出(&O)"))->isEnabled());
    EXPECT_TRUE(w.Frm.Action(QStringLiteral("新渐变"))->isEnabled());
    QAction* item = w.Frm.Action(QStringLiteral("29C010芯片"));
    ASSERT_TRUE(item->isEnabled());
    w.Ui.FileAnswers.push_back({w.Path("z.obj")});
    item->trigger();
    EXPECT_EQ(TestFiles::ReadAll(w.Path("z/z_001.obj")).size(), 131072u);
}
