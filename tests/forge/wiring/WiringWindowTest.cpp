// VexoForge's wiring commands on the offscreen platform: wiring mode, the wiring dialog, undo,
// confirmation and modification, continuous wiring, the information under the mouse, blocks,
// moves and the wiring files.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QButtonGroup>

#include "forge/app/LineUnit.h"
#include "forge/app/MainUnit.h"
#include "tests/forge/ForgeWindowTestUtil.h"
#include "forge/app/XianluMove.h"
#include "platform/ScriptedHostUi.h"
#include "platform/ui/ImgView.h"
#include "editors/LineBlockpaste.h"
#include "editors/Unit2.h"
#include "studio/grid/FrameDataUnit.h"

using forge::ECmd;

namespace {

using forge::RGB;
using forge::TColor;
using forge::TMainFrm;
using Bytes = std::vector<uint8_t>;

void SendMouse(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)),
                  type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void PutLE(Bytes& b, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

/// One record in its 53-byte form, field by field in the order of the stream table.
void PutRecord(Bytes& b, int row, int col, int flags, std::array<int, 6> lines) {
    const auto [rf, rl, gf, gl, bf, bl] = lines;
    for (int32_t v : {bl, bf, col, 3, 1, 1, 1, gl, gf, rl, rf, row, 1})
        PutLE(b, v);
    b.push_back(uint8_t(flags));
}

Bytes Header(int rows, int cols, int colours, int count) {
    Bytes b = {'q', 'v', 'x'};
    for (int32_t v : {rows, cols, colours, count})
        PutLE(b, v);
    return b;
}

void WriteFile(const QString& name, const Bytes& b) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(b.data()), qint64(b.size()));
}

Bytes ReadFile(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray a = f.readAll();
    return Bytes(a.begin(), a.end());
}

/// A window with a new program of rows x cols cells of 10 x 10 pixels, shown.
struct Window {
    ScriptedHostUi Ui;
    TMainFrm Frm{&Ui};

    explicit Window(int rows = 4, int cols = 5, int baseColors = 3, bool gradient = true) {
        ForgeWindowTestUtil::ShowWithNewProgram(Frm, [&](TNewFrm& n) {
            n.RowSpinEdit->setValue(rows);
            n.ColSpinEdit->setValue(cols);
            n.CelWSpinEdit->setValue(10);
            n.CelHSpinEdit->setValue(10);
            n.ColorsSpinEdit->setValue(baseColors);
            n.ComboBox1->setCurrentIndex(gradient ? 1 : 0);
        });
    }
    QWidget* Viewport() { return Frm.View()->viewport(); }
    bool Enabled(ECmd id) { return Frm.Action(id)->isEnabled(); }
    void Trigger(ECmd id) { Frm.Action(id)->trigger(); }
    /// Drags from one cell to another in the grid.
    void Drag(int row0, int col0, int row1, int col1) {
        SendMouse(Viewport(), QEvent::MouseButtonPress, Frm.CellCentre(row0, col0));
        SendMouse(Viewport(), QEvent::MouseMove, Frm.CellCentre(row1, col1));
        SendMouse(Viewport(), QEvent::MouseButtonRelease, Frm.CellCentre(row1, col1));
    }
    void Move(int row, int col) { SendMouse(Viewport(), QEvent::MouseMove, Frm.CellCentre(row, col)); }
    /// Colour shown on the canvas at a cell's centre.
    TColor Shown(int row, int col) {
        return forge::FromQColor(Frm.View()->Canvas().pixelColor(Frm.CellCentre(row, col)));
    }
    /// One dialog step as "确定" does it, after the dialog was prepared for showing.
    void Step() {
        Frm.LineFrm->FormShow();
        Frm.LineFrm->Button1Click();
    }
};

} // namespace

TEST(ForgeWiringWindow, DefinitionDialogAndConfirmation) {
    Window w;
    // Without a wiring the compile commands are closed.
    for (ECmd c :
         {ECmd::ViewCode, ECmd::OutputMenu, ECmd::SaveCode, ECmd::NormalScanMenu, ECmd::GradientScanMenu})
        EXPECT_FALSE(w.Enabled(c)) << c;
    EXPECT_TRUE(w.Enabled(ECmd::LineDefine));
    EXPECT_FALSE(w.Enabled(ECmd::LineConfirm));
    w.Frm.CurrentLayer()->GetFrame(0).SetCell(0, 0, RGB(0, 0, 200));

    w.Trigger(ECmd::LineDefine);
    EXPECT_TRUE(w.Frm.WiringMode);
    EXPECT_FALSE(w.Enabled(ECmd::LineDefine));
    for (ECmd c : {ECmd::LineModify, ECmd::LineConfirm, ECmd::LineSet})
        EXPECT_TRUE(w.Enabled(c)) << c;
    EXPECT_EQ(w.Frm.Wiring.NextLine, 1);
    // The canvas shows the black display frame instead of the beat.
    EXPECT_EQ(w.Shown(0, 0), 0u);

    w.Drag(2, 2, 1, 0); // rows 1..2, columns 0..2
    EXPECT_EQ(w.Frm.WiringRect, forge::CellRect(0, 1, 2, 2));
    forge::TLineFrm& dlg = *w.Frm.LineFrm;
    dlg.FormShow();
    EXPECT_TRUE(dlg.CheckRed->isChecked() && dlg.CheckGreen->isChecked() && dlg.CheckBlue->isChecked());
    EXPECT_EQ(dlg.SpinEdit1->value(), 1);
    EXPECT_EQ(dlg.SpinEdit2->value(), 18);
    // Multipliers and doubling move the range.
    dlg.SpinEdit4->setValue(2);
    EXPECT_EQ(dlg.SpinEdit2->value(), 24);
    EXPECT_FALSE(dlg.SpinEdit3->isVisibleTo(&dlg));
    dlg.CheckDouble->setChecked(true);
    EXPECT_TRUE(dlg.SpinEdit3->isVisibleTo(&dlg));
    dlg.SpinEdit3->setValue(2);
    EXPECT_EQ(dlg.SpinEdit2->value(), 48);
    // "从" and "到" only show the range: typing or stepping changes neither.
    for (QSpinBox* box : {dlg.SpinEdit1, dlg.SpinEdit2}) {
        box->selectAll();
        QTest::keyClicks(box, "11");
        QTest::keyClick(box, Qt::Key_Up);
    }
    EXPECT_EQ(dlg.SpinEdit1->value(), 1);
    EXPECT_EQ(dlg.SpinEdit2->value(), 48);
    // A colour change sets "从" back to the next line.
    dlg.CheckGreen->setChecked(false);
    EXPECT_EQ(dlg.SpinEdit1->value(), 1);
    EXPECT_EQ(dlg.SpinEdit2->value(), 36);
    dlg.CheckDouble->setChecked(false);
    dlg.CheckGreen->setChecked(true);
    dlg.SpinEdit4->setValue(1);

    // "线路设置" shows the dialog modally; "确定" numbers the rectangle and closes it.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(dlg.isVisible());
        dlg.RadioGroup1->button(10)->setChecked(true);
        dlg.Button1Click();
    });
    w.Trigger(ECmd::LineSet);
    EXPECT_FALSE(dlg.isVisible());
    ASSERT_EQ(w.Frm.Wiring.Count(), 6);
    // Order 10: columns right to left, rows top to bottom; first cell (1, 2).
    const TLineData& first = w.Frm.Wiring.Lines.at(size_t(0));
    EXPECT_EQ(QPoint(first.Col, first.Row), QPoint(2, 1));
    EXPECT_EQ(first.RedFirst, 1);
    EXPECT_EQ(w.Frm.Wiring.NextLine, 19);
    EXPECT_TRUE(w.Enabled(ECmd::Undo));
    EXPECT_EQ(w.Shown(2, 0), RGB(255, 255, 255));
    EXPECT_EQ(w.Shown(0, 0), 0u);

    w.Trigger(ECmd::LineConfirm);
    EXPECT_FALSE(w.Frm.WiringMode);
    EXPECT_EQ(w.Shown(0, 0), RGB(0, 0, 200)); // the beat again
    for (ECmd c : {ECmd::ViewCode, ECmd::OutputMenu, ECmd::SaveCode, ECmd::GradientScanMenu,
                   ECmd::NewGradientMenu, ECmd::BlockDefine})
        EXPECT_TRUE(w.Enabled(c)) << c;
    for (ECmd c : {ECmd::LineConfirm, ECmd::LineSet, ECmd::NormalScanMenu})
        EXPECT_FALSE(w.Enabled(c)) << c;
    EXPECT_TRUE(w.Frm.Wiring.Steps.empty());

    w.Trigger(ECmd::LineModify);
    EXPECT_EQ(w.Frm.Wiring.Count(), 0);
    EXPECT_TRUE(w.Enabled(ECmd::LineDefine));
    EXPECT_TRUE(w.Enabled(ECmd::LineConfirm));
    for (ECmd c :
         {ECmd::ViewCode, ECmd::OutputMenu, ECmd::SaveCode, ECmd::GradientScanMenu, ECmd::NormalScanMenu})
        EXPECT_FALSE(w.Enabled(c)) << c;
}

TEST(ForgeWiringWindow, NormalScanConfirmationAndBaseColours) {
    for (int colours = 1; colours <= 3; ++colours) {
        Window w(3, 3, colours, false);
        w.Trigger(ECmd::LineDefine);
        w.Drag(0, 0, 0, 1);
        forge::TLineFrm& dlg = *w.Frm.LineFrm;
        dlg.FormShow();
        const QCheckBox* checks[3] = {dlg.CheckRed, dlg.CheckGreen, dlg.CheckBlue};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(checks[i]->isEnabled(), i < colours) << colours << i;
            EXPECT_EQ(checks[i]->isChecked(), i < colours) << colours << i;
        }
        EXPECT_EQ(dlg.SpinEdit2->value(), 2 * colours);
        dlg.Button1Click();
        const TLineData& d = w.Frm.Wiring.Lines.at(size_t(0));
        EXPECT_EQ(d.Flags, (1 << colours) - 1);
        EXPECT_EQ(d.ColorCount, colours);
        w.Trigger(ECmd::LineConfirm);
        EXPECT_TRUE(w.Enabled(ECmd::NormalScanMenu));
        EXPECT_FALSE(w.Enabled(ECmd::NewGradientMenu));
        EXPECT_FALSE(w.Enabled(ECmd::GradientScanMenu));
    }
}

TEST(ForgeWiringWindow, UndoTakesBackDialogStepsAndPastes) {
    Window w;
    w.Trigger(ECmd::LineDefine);
    w.Drag(0, 0, 0, 1);
    w.Step();
    w.Trigger(ECmd::LineBlockBegin);
    EXPECT_FALSE(w.Enabled(ECmd::LineBlockBegin));
    w.Drag(1, 0, 1, 2);
    w.Step();
    w.Trigger(ECmd::LineBlockEnd);
    EXPECT_FALSE(w.Enabled(ECmd::LineBlockEnd));
    ASSERT_EQ(int(w.Frm.Wiring.Clipboard.size()), 3);

    // The paste window pastes three times, one row lower each time, from row 3 column 1.
    auto* paste = static_cast<TLineBlockPasteFrm*>(w.Frm.LineBlockPasteFrm);
    w.Trigger(ECmd::LineBlockPaste);
    EXPECT_TRUE(paste->isVisible());
    paste->SpinEdit1->setValue(3);
    paste->SpinEdit2->setValue(1);
    paste->SpinEdit3->setValue(1);
    paste->SpinEdit4->setValue(0);
    paste->SpinEdit5->setValue(2);
    paste->Button1Click();
    paste->close();
    ASSERT_EQ(w.Frm.Wiring.Count(), 11);
    const TLineData& pasted = w.Frm.Wiring.Lines.at(size_t(5));
    EXPECT_EQ(QPoint(pasted.Col, pasted.Row), QPoint(0, 2));
    EXPECT_EQ(pasted.RedFirst, 16);
    EXPECT_EQ(w.Frm.Wiring.NextLine, 34);
    EXPECT_EQ(w.Shown(3, 2), RGB(255, 255, 255));

    // "撤消" takes the pastes with the second step; then the first; then nothing.
    w.Trigger(ECmd::Undo);
    EXPECT_EQ(w.Frm.Wiring.Count(), 2);
    EXPECT_EQ(w.Frm.Wiring.NextLine, 7);
    EXPECT_EQ(w.Shown(1, 1), 0u);
    w.Trigger(ECmd::Undo);
    EXPECT_EQ(w.Frm.Wiring.Count(), 0);
    EXPECT_EQ(w.Shown(0, 0), 0u);
    w.Trigger(ECmd::Undo);
    EXPECT_EQ(w.Frm.Wiring.NextLine, 1);
    // The beat journal was not touched.
    EXPECT_EQ(w.Frm.Journals.Undo->Count(), 0);

    w.Trigger(ECmd::LineBlockModify);
    EXPECT_TRUE(w.Enabled(ECmd::LineBlockBegin));
    EXPECT_TRUE(w.Enabled(ECmd::LineBlockEnd));
}

TEST(ForgeWiringWindow, ContinuousWiringNumbersEachNewRectangle) {
    Window w;
    w.Trigger(ECmd::LineDefine);
    w.Frm.Action(ECmd::LineContinuous)->setChecked(true);
    w.Drag(0, 0, 0, 4);
    w.Frm.LineFrm->FormShow();
    w.Frm.LineFrm->CheckBlue->setChecked(false);
    w.Frm.LineFrm->Button1Click();
    EXPECT_TRUE(w.Frm.Wiring.Continue);
    w.Drag(1, 4, 1, 0);
    ASSERT_EQ(w.Frm.Wiring.Count(), 10);
    const TLineData& d = w.Frm.Wiring.Lines.at(size_t(9));
    EXPECT_EQ(QPoint(d.Col, d.Row), QPoint(4, 1));
    EXPECT_EQ(d.Flags, 3);
    EXPECT_EQ(d.GreenLast, 20);
    EXPECT_EQ(w.Shown(1, 2), RGB(255, 255, 0));
    // Unticked, the next rectangle is only chosen.
    w.Frm.Action(ECmd::LineContinuous)->setChecked(false);
    w.Drag(2, 0, 2, 0);
    EXPECT_FALSE(w.Frm.Wiring.Continue);
    EXPECT_EQ(w.Frm.Wiring.Count(), 10);
}

TEST(ForgeWiringWindow, InformationUnderTheMouse) {
    Window w;
    w.Trigger(ECmd::LineDefine);
    w.Drag(1, 1, 1, 2);
    w.Step();
    w.Move(1, 2);
    EXPECT_EQ(w.Frm.StatusPanel(6)->text(), "红路:4-4,绿路:5-5,蓝路:6-6  共6路 最后网格行:2,列:3");
    auto* info = static_cast<TForm2*>(w.Frm.Form2);
    EXPECT_FALSE(info->isVisible());

    w.Frm.Action(ECmd::WiringInfo)->trigger();
    ASSERT_TRUE(w.Frm.Action(ECmd::WiringInfo)->isChecked());
    w.Move(0, 0);
    EXPECT_EQ(w.Frm.StatusPanel(6)->text(), "红路:未定义,绿路:未定义,蓝路:未定义  共6路 最后网格行:2,列:3");
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->windowTitle(), "行数1列数1");
    w.Move(1, 1);
    EXPECT_EQ(info->windowTitle(), "行数2列数2");
    ASSERT_GE(info->Labels.size(), 1u);
    EXPECT_EQ(info->Labels[0]->text(), "红路:1-1,绿路:2-2,蓝路:3-3     ");
    // Closing the window unticks the item and only hides the window.
    info->close();
    EXPECT_FALSE(w.Frm.Action(ECmd::WiringInfo)->isChecked());
    EXPECT_FALSE(info->isVisible());
    EXPECT_EQ(w.Frm.Form2, info);
}

// Opening or creating another program: the cell, colour and wiring panels empty, and the wiring
// kept from the program before (16 x 24 cells, 1152 lines) no longer answers the mouse over the
// new 8 x 8 one, in the panel or the floating window; a wiring defined on the new one does.
TEST(ForgeWiringWindow, TheStatusBarAndWiringInformationFollowTheProgramShown) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.tol");
    {
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\0\0\0\1\0\x08\0\x08\0\x0c\0\x0c\3\1", 14) + QByteArray(8 * 8 * 3, '\x7f'));
    }
    Window w(16, 24);
    auto* info = static_cast<TForm2*>(w.Frm.Form2);
    const auto shownLines = [&] {
        int n = 0;
        for (QLabel* l : info->Labels)
            n += l->isVisibleTo(info) ? 1 : 0;
        return n;
    };
    w.Frm.Action(ECmd::WiringInfo)->trigger();
    for (ECmd command : {ECmd::OpenFile, ECmd::NewFile}) {
        // The whole grid of the program shown wired, three lines a cell.
        const int rows = w.Frm.CurrentLayer()->Rows(), cols = w.Frm.CurrentLayer()->Cols();
        w.Trigger(ECmd::LineDefine);
        w.Drag(0, 0, rows - 1, cols - 1);
        w.Step();
        w.Trigger(ECmd::LineConfirm);
        w.Move(0, 1);
        const QString total =
            QStringLiteral("共%1路 最后网格行:%2,列:%3").arg(rows * cols * 3).arg(rows).arg(cols);
        ASSERT_FALSE(w.Frm.StatusPanel(1)->text().isEmpty()) << command;
        ASSERT_FALSE(w.Frm.StatusPanel(2)->text().isEmpty()) << command;
        ASSERT_TRUE(w.Frm.StatusPanel(6)->text().endsWith(total)) << command;
        ASSERT_EQ(shownLines(), 1) << command;
        const int records = w.Frm.Wiring.Count();

        w.Frm.Files.Modified = false;
        if (command == ECmd::NewFile) {
            w.Frm.NewForm()->RowSpinEdit->setValue(8);
            w.Frm.NewForm()->ColSpinEdit->setValue(8);
            w.Frm.NewForm()->OkButtonClick(); // the dialog's "确定"
        } else {
            w.Ui.FileAnswers = {{a}};
            w.Trigger(command);
            ASSERT_EQ(w.Frm.Files.FileName, a);
        }
        ASSERT_EQ(w.Frm.CurrentLayer()->Rows(), 8) << command;
        for (int panel : {1, 2, 6})
            EXPECT_EQ(w.Frm.StatusPanel(panel)->text(), QString()) << command << " panel " << panel;
        EXPECT_FALSE(w.Frm.StatusPanel(0)->text().isEmpty()) << command;
        EXPECT_EQ(shownLines(), 0) << command;
        for (const auto& [row, col] : {std::pair{0, 1}, {7, 7}}) {
            w.Move(row, col);
            EXPECT_EQ(w.Frm.StatusPanel(6)->text(), QString()) << command << " " << row << "," << col;
            EXPECT_EQ(shownLines(), 0) << command;
        }
        // The wiring itself stays for the outputs.
        EXPECT_EQ(w.Frm.Wiring.Count(), records) << command;
    }
    // A wiring of the program shown answers again.
    w.Trigger(ECmd::LineDefine);
    w.Drag(0, 0, 7, 7);
    w.Step();
    w.Move(7, 7);
    EXPECT_TRUE(w.Frm.StatusPanel(6)->text().endsWith("共192路 最后网格行:8,列:8"));
    EXPECT_EQ(shownLines(), 1);
}

TEST(ForgeWiringWindow, MoveDialogShiftsTheWiring) {
    Window w;
    w.Trigger(ECmd::LineDefine);
    w.Drag(0, 0, 0, 0);
    w.Step();
    forge::TXianLuMoveFrm& dlg = *w.Frm.XianLuMoveFrm;
    QTimer::singleShot(0, [&] {
        dlg.SpinEdit1->setValue(3);
        dlg.SpinEdit2->setValue(2);
        dlg.OkButtonClick();
    });
    w.Trigger(ECmd::LineMove);
    const TLineData& d = w.Frm.Wiring.Lines.at(size_t(0));
    EXPECT_EQ(QPoint(d.Col, d.Row), QPoint(1, 2));
    EXPECT_EQ(w.Shown(2, 1), RGB(255, 255, 255));
    EXPECT_EQ(w.Shown(0, 0), 0u);
}

TEST(ForgeWiringWindow, SaveWritesOnlyAConfirmedWiring) {
    QTemporaryDir dir;
    const QString name = dir.filePath("a.lnf");
    Window w(2, 3, 2);
    w.Trigger(ECmd::LineDefine);
    w.Drag(0, 1, 0, 1);
    w.Step(); // red 1, green 2 at (0, 1)
    w.Ui.FileAnswers = {{name}};
    w.Trigger(ECmd::LineSave);
    // Not confirmed: the user hears so before a name is asked for, and nothing is written.
    EXPECT_FALSE(QFile::exists(name));
    ASSERT_EQ(w.Ui.Messages.size(), 1u);
    EXPECT_EQ(w.Ui.LastText(), QStringLiteral("线路还没有确认,请先“线路确认”再保存"));
    EXPECT_TRUE(w.Ui.Filters.isEmpty());
    w.Trigger(ECmd::LineConfirm);
    w.Ui.FileAnswers = {{name}};
    w.Trigger(ECmd::LineSave);
    EXPECT_EQ(w.Ui.Filters.back(), "线路文件(*.lnf)|*.lnf");
    Bytes expected = Header(2, 3, 2, 1);
    for (int32_t v : {0, 0, 1, 2, 1, 1, 1, 2, 2, 1, 1, 0, 1})
        PutLE(expected, v);
    expected.push_back(3);
    EXPECT_EQ(ReadFile(name), expected);

    // After "线路修改(&P)" the list is empty: the file stays as it was, and no name is asked for.
    w.Trigger(ECmd::LineModify);
    w.Ui.FileAnswers = {{name}};
    w.Trigger(ECmd::LineSave);
    EXPECT_EQ(ReadFile(name), expected);
    EXPECT_EQ(w.Ui.LastText(), QStringLiteral("没有可保存的线路"));
    EXPECT_EQ(w.Ui.Filters.size(), 1);
}

TEST(ForgeWiringWindow, LoadEntersWiringModeAndRejectsOtherGrids) {
    QTemporaryDir dir;
    Bytes good = Header(4, 5, 3, 2);
    PutRecord(good, 0, 0, 7, {1, 1, 2, 2, 3, 3});
    PutRecord(good, 3, 4, 2, {0, 0, 4, 9, 0, 0});
    WriteFile(dir.filePath("good.lnf"), good);
    WriteFile(dir.filePath("rows.lnf"), Header(5, 5, 3, 0));
    WriteFile(dir.filePath("bad.lnf"), Bytes{'x', 'v', 'q', 0});

    Window w;
    w.Trigger(ECmd::LineDefine);
    w.Drag(0, 0, 0, 0);
    w.Step();
    const int32_t next = w.Frm.Wiring.NextLine;

    const std::pair<const char*, const char*> rejected[] = {
        {"rows.lnf", "线路文件的行数是:5\r程序文件的行数是:4"},
        {"bad.lnf", "文件格式错误"},
        {"missing.lnf", nullptr},
    };
    for (const auto& [file, text] : rejected) {
        w.Ui.FileAnswers = {{dir.filePath(file)}};
        w.Ui.Messages.clear();
        w.Trigger(ECmd::LineLoad);
        ASSERT_EQ(w.Ui.Messages.size(), 1u) << file;
        if (text) {
            EXPECT_EQ(w.Ui.LastText(), QString::fromUtf8(text));
        }
        EXPECT_EQ(w.Ui.Messages[0].Caption, "错误");
        EXPECT_EQ(w.Ui.Messages[0].Icon, TMsgIcon::Error);
        // The wiring and its next line number stay.
        EXPECT_EQ(w.Frm.Wiring.Count(), 1);
        EXPECT_EQ(w.Frm.Wiring.NextLine, next);
    }

    w.Trigger(ECmd::LineConfirm);
    w.Ui.Messages.clear();
    w.Ui.FileAnswers = {{dir.filePath("good.lnf")}};
    w.Trigger(ECmd::LineLoad);
    EXPECT_TRUE(w.Ui.Messages.empty());
    EXPECT_TRUE(w.Frm.WiringMode);
    EXPECT_EQ(w.Frm.Wiring.Count(), 2);
    EXPECT_EQ(w.Frm.Wiring.NextLine, 10); // the last record's green last + 1
    EXPECT_FALSE(w.Enabled(ECmd::LineDefine));
    for (ECmd c : {ECmd::LineModify, ECmd::LineSet, ECmd::LineConfirm})
        EXPECT_TRUE(w.Enabled(c)) << c;
    EXPECT_EQ(w.Shown(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(w.Shown(3, 4), RGB(0, 255, 0));
    EXPECT_EQ(w.Shown(1, 1), 0u);
}

TEST(ForgeWiringWindow, MultiFileLoadRenumbersAndSkipsBadFiles) {
    QTemporaryDir dir;
    Bytes one = Header(4, 5, 3, 8);
    for (int i = 0; i < 8; ++i)
        PutRecord(one, 0, i % 5, 7, {3 * i + 1, 3 * i + 1, 3 * i + 2, 3 * i + 2, 3 * i + 3, 3 * i + 3});
    Bytes two = Header(4, 5, 3, 16);
    for (int i = 0; i < 16; ++i)
        PutRecord(two, 1 + i / 5, i % 5, 1, {i + 1, i + 1, 0, 0, 0, 0});
    WriteFile(dir.filePath("1.lnf"), one);
    WriteFile(dir.filePath("2.lnf"), two);
    WriteFile(dir.filePath("cols.lnf"), Header(4, 6, 3, 0));

    Window w;
    w.Ui.FileAnswers = {{dir.filePath("1.lnf"), dir.filePath("cols.lnf"), dir.filePath("2.lnf")}};
    w.Trigger(ECmd::LineMultiLoad);
    ASSERT_EQ(w.Ui.Messages.size(), 1u);
    EXPECT_EQ(w.Ui.LastText(), "线路文件的列数是:6\r程序文件的列数是:5");
    EXPECT_TRUE(w.Frm.WiringMode);
    ASSERT_EQ(w.Frm.Wiring.Count(), 24);
    EXPECT_EQ(w.Frm.Wiring.Lines.at(size_t(8)).RedFirst, 25);
    EXPECT_EQ(w.Frm.Wiring.Lines.at(size_t(23)).RedLast, 40);
    EXPECT_EQ(w.Frm.Wiring.NextLine, 41);
    EXPECT_EQ(w.Shown(1, 0), RGB(255, 0, 0));
}

TEST(ForgeWiringWindow, WiringOutsideWiringModeOrBeyondTheDisplayFrame) {
    Window w(2, 2);
    // No wiring rectangle exists outside wiring mode: "线路设置" does nothing.
    w.Trigger(ECmd::LineSet);
    EXPECT_FALSE(w.Frm.LineFrm->isVisible());
    EXPECT_EQ(w.Frm.Wiring.Count(), 0);

    // A larger program made while wiring starts in the normal view; back in wiring mode the
    // display frame takes the new program's size, and a rectangle over all of it is wired.
    w.Trigger(ECmd::LineDefine);
    ::TNewFrm* n = w.Frm.NewForm();
    n->RowSpinEdit->setValue(4);
    n->ColSpinEdit->setValue(5);
    n->OkButtonClick();
    EXPECT_FALSE(w.Frm.WiringMode);
    w.Trigger(ECmd::LineDefine);
    ASSERT_TRUE(w.Frm.WiringMode);
    w.Drag(1, 1, 3, 4);
    w.Step();
    EXPECT_EQ(w.Frm.Wiring.Count(), 12);
    EXPECT_EQ(w.Frm.Wiring.Display->Rows(), 4);
    EXPECT_EQ(w.Shown(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(w.Shown(3, 4), RGB(255, 255, 255));
    w.Trigger(ECmd::Undo);
    EXPECT_EQ(w.Frm.Wiring.Count(), 0);
    EXPECT_EQ(w.Shown(1, 1), 0u);
}
