// The wiring, wiring-block, level-table and chip commands of the grid-program editor window, driven
// through the window's own menu commands. Chip images are compared with bytes written out by hand
// from the chip layouts.
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include "platform/ScriptedHostUi.h"
#include "platform/Stream.h"
#include "platform/ui/ImgView.h"
#include "editors/ChangeUnit.h"
#include "editors/LineBlockpaste.h"
#include "studio/app/LineUnit.h"
#include "studio/app/ProgramUnit.h"
#include "editors/Unit2.h"
#include "studio/grid/ChipConstants.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "support/TestFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends `block` to the result `times` times, so Repeat({0x8C, 0x3E}, 4096) is 8192 bytes; an
// empty block or zero times gives an empty vector.
Bytes Repeat(const Bytes& block, size_t times) {
    Bytes r;
    for (size_t i = 0; i < times; ++i)
        r.insert(r.end(), block.begin(), block.end());
    return r;
}

/// Undoes the board's address order in every 4096-byte block: bit table[i] of a stored offset
/// is bit 11 - i of the program offset.
Bytes Unpermute(const Bytes& file) {
    const auto& table = ChipConstants::AddressLineOrder;
    // The output has the input's size. Bytes of a trailing part shorter than 4096 are never
    // visited, so they stay zero.
    Bytes data(file.size());
    // Each whole 4096-byte block is unpermuted on its own, so offsets never cross a block
    // boundary.
    for (size_t b = 0; b + 4096 <= file.size(); b += 4096)
        for (int j = 0; j < 4096; ++j) {
            // r collects the program offset for stored offset j: for each set bit named by
            // table[i], bit 11 - i of r is set.
            int r = 0;
            for (int i = 0; i < 12; ++i)
                if (j & (1 << table[size_t(i)])) r |= 1 << (11 - i);
            // Each stored byte is moved to its program offset. The result inverts the board order
            // only while the table names each of bits 0 to 11 once, so that every r in 0..4095 is
            // hit exactly once.
            data[b + size_t(r)] = file[b + size_t(j)];
        }
    return data;
}

/// Runs `inside` once the next modal dialog is shown by `trigger`.
void WithModal(const std::function<void()>& inside, const std::function<void()>& trigger) {
    // The callback is queued first because `trigger` returns only after its modal dialog closes.
    // The queued call runs inside the dialog's own event loop, so `inside` must close the dialog
    // itself, or `trigger` never returns.
    QTimer::singleShot(0, inside);
    trigger();
}

// Every test gets a fresh scripted UI, window and temporary directory. `ui` is declared before
// `frm`, so it outlives the window that holds a pointer to it; `dir` and the chip files written
// into it go away with the fixture.
struct ProgramWiring : ::testing::Test {
    ScriptedHostUi ui;
    TProgramFrm frm;
    QTemporaryDir dir;

    void SetUp() override {
        // The scripted UI is attached before anything can ask a question, so file dialogs take
        // their answers from FileAnswers and message boxes land in Messages instead of blocking.
        frm.SetHostUi(&ui);
        frm.resize(900, 700);
        // The window is shown so the image view has a real viewport for BitmapToViewPoint and
        // mapToGlobal.
        frm.show();
    }
    // Returns the window's current grid layer. Before a program is opened there is none, which
    // MenuStatesFollowTheDefinition relies on.
    TFrameDataLayer* Layer() { return frm.CurrentLayer(); }
    /// Opens the 1 x 2 program of two beats (3 colours, normal scan).
    void OpenFixture() {
        ASSERT_TRUE(frm.OpenGridFiles({TestFiles::Fixture("tol/two_beats_1x2.tol")}));
        frm.ImgView->SetScale(0.05);
    }
    QPoint CellPoint(int row, int col) {
        // The cell's centre in bitmap pixels is mapped to viewport coordinates. For row 0, column
        // 1 that is (1.5 × CellWidth, 0.5 × CellHeight) before mapping.
        const TFrameDataLayer* l = Layer();
        return frm.ImgView->BitmapToViewPoint(
            QPointF((col + 0.5) * l->CellWidth, (row + 0.5) * l->CellHeight));
    }
    void Drag(QPoint from, QPoint to) {
        // Press, one move and release are passed straight to the window's handlers rather than
        // through the event queue, so the selection is complete when Drag returns. Dragging from a
        // cell to itself selects that one cell.
        QMouseEvent down(QEvent::MouseButtonPress, from, frm.ImgView->viewport()->mapToGlobal(from),
                         Qt::LeftButton, Qt::LeftButton, {});
        frm.ImgViewMouseDown(&down);
        // During the move no button changes state, but the left button is still held, which is how
        // Qt describes a drag.
        QMouseEvent move(QEvent::MouseMove, to, frm.ImgView->viewport()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, {});
        frm.ImgViewMouseMove(&move);
        QMouseEvent up(QEvent::MouseButtonRelease, to, frm.ImgView->viewport()->mapToGlobal(to),
                       Qt::LeftButton, Qt::NoButton, {});
        frm.ImgViewMouseUp(&up);
    }
    /// "线路设置" with the dialog answered by `choose` and "确定".
    void DefineArea(const std::function<void(TLineFrm&)>& choose) {
        // `choose` runs inside the dialog before Button1Click, so its settings are the ones
        // Button1Click applies.
        WithModal(
            [&] {
                choose(*frm.LineFrm);
                frm.LineFrm->Button1Click();
            },
            [&] { frm.RunCommand(TProgramCommand::LineSet); });
    }
    bool Enabled(TProgramCommand id) { return frm.Command(id)->isEnabled(); }
    // Reads the enabled state of the submenu's own menu entry, which gates every command under it.
    bool MenuEnabled(TCommandPlaces place) { return frm.SubMenu(place)->menuAction()->isEnabled(); }
    Bytes Read(const QString& rel) { return TestFiles::ReadAll(dir.filePath(rel)); }
    /// Wires cell (0, 0) red-green-blue and cell (0, 1) blue-green-red with two green lines, and
    /// confirms: channels c0R c0G c0B c1B c1G c1G c1R.
    void WireFixture() {
        frm.RunCommand(TProgramCommand::LineDefine);
        Drag(CellPoint(0, 0), CellPoint(0, 0));
        DefineArea([](TLineFrm&) {});
        Drag(CellPoint(0, 1), CellPoint(0, 1));
        DefineArea([](TLineFrm& f) {
            f.ComboBox1->setCurrentIndex(5); // 蓝绿红
            // Two green lines for this cell, which is why c1G appears twice among the seven
            // channels.
            f.SpinEdit5->setValue(2);
        });
        // Leaves the definition. Output commands are enabled only after this step, and the wiring
        // frame is hidden.
        frm.RunCommand(TProgramCommand::LineConfirm);
    }
};

} // namespace

TEST_F(ProgramWiring, OpenedProgramWiredAndCompiledToEveryChipKind) {
    OpenFixture();
    WireFixture();
    ASSERT_EQ(Layer()->Wiring.Count(), 2);
    EXPECT_EQ(Layer()->NextLine, 8);
    EXPECT_FALSE(Layer()->ShowWiringFrame);
    // Components (stored level x 2): beat 0 c0 (254, 0, 0), c1 (0, 254, 0);
    // beat 1 c0 (0, 0, 254), c1 (254, 254, 254).
    // Channel values: beat 0: 254 0 0 0 254 254 0; beat 1: 0 0 254 254 254 254 254.
    const struct {
        TProgramCommand Command;
        const char* Name;
    } kinds[] = {{TProgramCommand::Chip27C64, "k0"},
                 {TProgramCommand::Chip27C512, "k1"},
                 {TProgramCommand::Chip29C010, "k2"},
                 {TProgramCommand::ChipR5M1, "k4"}};
    for (const auto& k : kinds) {
        // One answer is queued per command for its save dialog. Each output goes into a folder
        // named after the chosen file, as k0/k0_001.obj shows.
        ui.FileAnswers.push_back({dir.filePath(QStringLiteral("%1.obj").arg(k.Name))});
        frm.RunCommand(k.Command);
    }
    // Kind 3 through the level-table dialog's "确定", with the default tables.
    ui.FileAnswers.push_back({dir.filePath("k3.obj")});
    // Chip128Level first opens the level-table dialog. OkClick accepts it and the output runs with
    // the tables the dialog opened with.
    WithModal([&] { frm.ChangeFrm->OkClick(); }, [&] { frm.RunCommand(TProgramCommand::Chip128Level); });
    // Each output ends with the word of how many files it wrote and where.
    ASSERT_EQ(ui.Messages.size(), std::size(kinds) + 1);
    for (const auto& m : ui.Messages) EXPECT_TRUE(m.Text.startsWith(QStringLiteral("已输出"))) << m.Text.toStdString();

    // 27C64: one bit per channel, first channel highest, 8 channels a byte: 10001100, 00111110.
    EXPECT_EQ(Read("k0/k0_001.obj"), Repeat({0x8C, 0x3E}, 4096));
    // 27C512: 16 levels (component >> 4), first channel in the high nibble, 4 bytes a beat.
    const Bytes nibbles = {0xF0, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xF0};
    EXPECT_EQ(Read("k1/k1_001.obj"), Repeat(nibbles, 8192));
    // 29C010: the same bytes in the board's address order, repeated to 32768 beats.
    const Bytes k2 = Read("k2/k2_001.obj");
    // 32768 beats × 4 bytes = 131072.
    ASSERT_EQ(k2.size(), 131072u);
    EXPECT_EQ(Unpermute(k2), Repeat(nibbles, 16384));
    // 128-level 29C010: steps through the default tables, red 15 -> 110, green and blue 15 -> 127.
    const Bytes k3 = Read("k3/k3_001.obj");
    ASSERT_EQ(k3.size(), 131072u);
    // One byte per channel and eight per beat, the eighth being 0. Step 15 (254 >> 4) gives 110
    // for red cells and 127 for green and blue; 16 bytes × 8192 = 131072.
    EXPECT_EQ(Unpermute(k3), Repeat({110, 0, 0, 0, 127, 127, 0, 0, 0, 0, 127, 127, 127, 127, 110, 0}, 8192));
    // R5M1: three channels a file after the 256-byte header, 7-bit levels.
    const Bytes data[3] = {{127, 0, 0, 0, 0, 127}, {0, 127, 127, 127, 127, 127}, {0, 0, 0, 127, 0, 0}};
    for (int f = 1; f <= 3; ++f) {
        // Each expected file is 8192 zero bytes, with an 8-byte head at offset 0, a 4-byte tail at
        // 252 and the channel data from 256. Byte 3 of both head and tail is the file's number.
        Bytes expected(8192, 0);
        const Bytes head = {0x55, 0xAA, 0x00, uint8_t(f), 0x01, 0x00, 0x00, 0x02};
        std::copy(head.begin(), head.end(), expected.begin());
        const Bytes tail = {0x55, 0xAA, 0x00, uint8_t(f)};
        std::copy(tail.begin(), tail.end(), expected.begin() + 252);
        std::copy(data[f - 1].begin(), data[f - 1].end(), expected.begin() + 256);
        EXPECT_EQ(Read(QStringLiteral("k4/k4_00%1.obj").arg(f)), expected) << f;
    }
}

TEST_F(ProgramWiring, LevelsEditedInTheDialogReachTheChip) {
    OpenFixture();
    WireFixture();
    ui.FileAnswers.push_back({dir.filePath("edited.obj")});
    WithModal(
        [&] {
            // A bar shows 127 minus the level, so bar 15 at 27 makes red step 15 become 100. Only
            // the two red channel bytes change from the defaults.
            frm.ChangeFrm->ScrollBars[15]->setValue(27); // red step 15 -> 100
            frm.ChangeFrm->OkClick();
        },
        [&] { frm.RunCommand(TProgramCommand::Chip128Level); });
    const Bytes k3 = Read("edited/edited_001.obj");
    ASSERT_EQ(k3.size(), 131072u);
    EXPECT_EQ(Unpermute(k3), Repeat({100, 0, 0, 0, 127, 127, 0, 0, 0, 0, 127, 127, 127, 127, 100, 0}, 8192));
}

// No cell is wired, so nothing is written.
TEST_F(ProgramWiring, EmptyWiringTellsThatNothingWasWritten) {
    OpenFixture();
    ui.FileAnswers.push_back({dir.filePath("none.obj")});
    frm.RunCommand(TProgramCommand::Chip27C512);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Caption, QStringLiteral("警告"));
    // Not even the output folder named after the file is created.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none")));
}

TEST_F(ProgramWiring, MenuStatesFollowTheDefinition) {
    // With no program open, LineDefine is enabled but does nothing and leaves the menu state as it
    // was.
    EXPECT_TRUE(Enabled(TProgramCommand::LineDefine));
    EXPECT_FALSE(Enabled(TProgramCommand::LineModify));
    EXPECT_FALSE(Enabled(TProgramCommand::LineConfirm));
    EXPECT_TRUE(MenuEnabled(ProgramPlace::OutputMenu));
    frm.RunCommand(TProgramCommand::LineDefine); // no layer: nothing
    EXPECT_TRUE(Enabled(TProgramCommand::LineDefine));

    OpenFixture();
    frm.RunCommand(TProgramCommand::LineDefine);
    EXPECT_TRUE(Layer()->ShowWiringFrame);
    // Mouse mode 1 makes drags in the image view select cells for wiring.
    EXPECT_EQ(frm.MouseMode, 1);
    EXPECT_FALSE(Enabled(TProgramCommand::LineDefine));
    EXPECT_TRUE(Enabled(TProgramCommand::LineConfirm));
    EXPECT_TRUE(Enabled(TProgramCommand::LineSet));
    // Output is disabled while a definition is open, so an unfinished wiring cannot be compiled.
    EXPECT_FALSE(MenuEnabled(ProgramPlace::OutputMenu));

    frm.RunCommand(TProgramCommand::LineConfirm);
    EXPECT_FALSE(Layer()->ShowWiringFrame);
    EXPECT_EQ(frm.MouseMode, 0);
    EXPECT_FALSE(Enabled(TProgramCommand::LineConfirm));
    EXPECT_TRUE(MenuEnabled(ProgramPlace::OutputMenu));
    // Only the scan menu matching the program's kind is enabled; the fixture is a normal-scan
    // program, so both gradient menus stay disabled.
    EXPECT_TRUE(MenuEnabled(ProgramPlace::NormalScanMenu)); // a normal-scan program
    EXPECT_FALSE(MenuEnabled(ProgramPlace::GradientMenu));
    EXPECT_FALSE(MenuEnabled(ProgramPlace::NewGradientMenu));
    EXPECT_FALSE(Enabled(TProgramCommand::LineSet));

    // Modify reopens the definition and returns the menus to their defining state.
    frm.RunCommand(TProgramCommand::LineModify);
    EXPECT_TRUE(Enabled(TProgramCommand::LineDefine));
    EXPECT_TRUE(Enabled(TProgramCommand::LineConfirm));
    EXPECT_FALSE(MenuEnabled(ProgramPlace::OutputMenu));
    EXPECT_FALSE(MenuEnabled(ProgramPlace::NormalScanMenu));
}

TEST_F(ProgramWiring, WiringDialogRangeAndColoursByBaseColourCount) {
    OpenFixture();
    // The dialog is built directly rather than opened by the window. FormShow fills it from the
    // layer it is given.
    TLineFrm dialog;
    dialog.Layer = Layer();
    Layer()->NextLine = 5;
    // The corners are inclusive, so the area is 4 × 4 = 16 cells.
    Layer()->WiringRect = TGridRect{0, 0, 3, 3};
    dialog.SpinEdit5->setValue(2);
    dialog.FormShow();
    EXPECT_EQ(dialog.SpinEdit1->value(), 5);
    // 16 cells × 4 lines (red 1, green 2, blue 1) = 64 lines, so the range runs 5 to 5 + 64 - 1 =
    // 68.
    EXPECT_EQ(dialog.SpinEdit2->value(), 68);
    dialog.CheckGreen->setChecked(false); // recomputed on the change
    // Without green, 16 × 2 = 32 lines, so the range ends at 5 + 32 - 1 = 36.
    EXPECT_EQ(dialog.SpinEdit2->value(), 36);
    // The range is shown, not chosen: typing, the arrow keys and the wheel change nothing.
    for (QSpinBox* range : {dialog.SpinEdit1, dialog.SpinEdit2}) {
        const int shown = range->value();
        // A digit with text, the two step keys and Enter are tried, which covers typing, stepping
        // and committing.
        for (auto [key, text] : {std::pair{Qt::Key_9, QStringLiteral("9")}, std::pair{Qt::Key_Up, QString()},
                                 std::pair{Qt::Key_PageUp, QString()}, std::pair{Qt::Key_Enter, QString()}}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(range, &press);
        }
        QWheelEvent wheel(QPointF(5, 5), range->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(range, &wheel);
        EXPECT_EQ(range->value(), shown);
        EXPECT_EQ(range->text(), QString::number(shown));
    }

    // With two base colours, blue is unticked and disabled. Each cell takes red 1 and green 2
    // lines, so 16 × 3 lines end at 52.
    Layer()->ColorCount = 2;
    dialog.FormShow();
    EXPECT_TRUE(dialog.CheckRed->isChecked() && dialog.CheckGreen->isChecked());
    EXPECT_FALSE(dialog.CheckBlue->isChecked() || dialog.CheckBlue->isEnabled());
    EXPECT_EQ(dialog.SpinEdit2->value(), 5 + 16 * 3 - 1);
    Layer()->ColorCount = 1;
    dialog.FormShow();
    EXPECT_FALSE(dialog.CheckGreen->isEnabled());
    // A disabled colour is also reported unticked in the setup the dialog returns.
    EXPECT_FALSE(dialog.Setup().Ticked[1]);
}

TEST_F(ProgramWiring, LnfSavedOnlyWhenConfirmedAndLoadedWithChecks) {
    OpenFixture();
    frm.RunCommand(TProgramCommand::LineDefine);
    Drag(CellPoint(0, 0), CellPoint(0, 1));
    DefineArea([](TLineFrm&) {});
    const QString name = dir.filePath("w.lnf");
    ui.FileAnswers.push_back({name});
    frm.RunCommand(TProgramCommand::LineSave); // not confirmed yet
    EXPECT_FALSE(QFile::exists(name));
    // The save dialog was still asked, with this filter, even though nothing was written.
    EXPECT_EQ(ui.Filters.back(), QStringLiteral("线路文件(*.lnf)|*.lnf"));
    frm.RunCommand(TProgramCommand::LineConfirm);
    ui.FileAnswers.push_back({name});
    frm.RunCommand(TProgramCommand::LineSave);
    // The size is 19 + 2 × 53, where the 2 matches the two wired cells.
    ASSERT_EQ(QFileInfo(name).size(), 19 + 2 * 53);
    EXPECT_TRUE(ui.Messages.empty());

    // A file of another grid: the row message, caption "错误", the wiring kept.
    Bytes other = Read("w.lnf");
    // Byte 3 is read as the file's row count: the message below shows 9 against the program's 1.
    other[3] = 9;
    TestFiles::WriteAll(dir.filePath("rows.lnf"), other);
    ui.FileAnswers.push_back({dir.filePath("rows.lnf")});
    frm.RunCommand(TProgramCommand::LineLoad);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, QStringLiteral("线路文件的行数是:9\r程序文件的行数是:1"));
    EXPECT_EQ(ui.Messages[0].Caption, QStringLiteral("错误"));
    EXPECT_EQ(ui.Messages[0].Icon, TMsgIcon::Error);
    // A refused file leaves the existing wiring as it was.
    EXPECT_EQ(Layer()->Wiring.Count(), 2);

    // The saved file into a fresh definition.
    frm.RunCommand(TProgramCommand::LineDefine);
    EXPECT_EQ(Layer()->Wiring.Count(), 0);
    ui.FileAnswers.push_back({name});
    frm.RunCommand(TProgramCommand::LineLoad);
    EXPECT_EQ(Layer()->Wiring.Count(), 2);
    // Record 1 is cell (0, 1), whose default lines are 4-6, so its last blue line is 6.
    EXPECT_EQ(Layer()->Wiring.GetItem(1)->BlueLast, 6);
    EXPECT_FALSE(Enabled(TProgramCommand::LineDefine));
    // Loading a file ends the definition as if it had been confirmed.
    EXPECT_TRUE(Enabled(TProgramCommand::LineModify));
}

TEST_F(ProgramWiring, TheWiringTotalAndNextLineFollowTheWiringRead) {
    // Seven lines; the highest, 7, is the last record's red line (its blue line is 4).
    OpenFixture();
    WireFixture();
    const QString lnf = dir.filePath("w.lnf");
    ui.FileAnswers.push_back({lnf});
    frm.RunCommand(TProgramCommand::LineSave);
    TMemoryStream movie;
    // The whole layer list, wiring included, is kept in memory so it can be read back into a
    // freshly opened program.
    frm.Engine->Layers.SaveToStream(movie);
    enum class Read { Movie, WiringFile };
    for (Read read : {Read::Movie, Read::WiringFile}) {
        SCOPED_TRACE(read == Read::Movie ? "the grid layers of a movie" : "a wiring file");
        // Neither stores the next line. The wiring file goes into a new layer never wired.
        OpenFixture();
        ASSERT_EQ(Layer()->NextLine, 0);
        if (read == Read::Movie) {
            TMemoryStream in(movie.Data());
            frm.Engine->Layers.LoadFromStream(in);
        } else {
            ui.FileAnswers.push_back({lnf});
            frm.RunCommand(TProgramCommand::LineLoad);
        }
        ASSERT_EQ(Layer()->Wiring.Count(), 2);
        // Both routes rebuild NextLine from the highest line read: 7 + 1 = 8.
        EXPECT_EQ(Layer()->NextLine, 8);
        // Showing a cell writes the wiring total into status panel 6.
        frm.ShowCellWiring(0, 1);
        EXPECT_TRUE(frm.PanelText(6).contains(QStringLiteral("  共7路 "))) << frm.PanelText(6).toStdString();
    }
}

TEST_F(ProgramWiring, LevelTableDialogBarsAndDefaultsAtEveryOpening) {
    OpenFixture();
    WithModal(
        [&] {
            TChangeFrm& d = *frm.ChangeFrm;
            // Bar 15 starts at 127 - 110 = 17 from the default red table.
            EXPECT_EQ(d.ScrollBars[15]->value(), 127 - 110); // red shown
            // With CheckBox1 off, a bar edits only the colour chosen in RadioGroup1: red becomes
            // 127 - 60 = 67 and green step 5 keeps its 31.
            d.ScrollBars[5]->setValue(60);                   // red only
            EXPECT_EQ(frm.RedLevels[5], 67);
            EXPECT_EQ(frm.GreenLevels[5], 31);
            EXPECT_EQ(d.StaticTexts[5]->text(), "67");
            d.CheckBox1->setChecked(true);
            // With CheckBox1 on, one bar sets all three tables: 127 - 64 = 63.
            d.ScrollBars[5]->setValue(64); // all three
            EXPECT_EQ(frm.RedLevels[5], 63);
            EXPECT_EQ(frm.GreenLevels[5], 63);
            EXPECT_EQ(frm.BlueLevels[5], 63);
            d.CheckBox1->setChecked(false);
            // Switching colour moves the bars to that colour's table: green step 15 is 127 (bar 0)
            // and step 1 is 10 (bar 117).
            d.RadioGroup1->button(1)->click(); // green: bars follow its table
            EXPECT_EQ(d.ScrollBars[15]->value(), 0);
            EXPECT_EQ(d.ScrollBars[1]->value(), 127 - 10);
            // Saved tables: 4 + 3 x 16 bytes.
            ui.FileAnswers.push_back({dir.filePath("levels")});
            d.SaveClick();
            // Rejecting does not undo edits already made, since the levels live on the window
            // (RedLevels[5] is still 63 below).
            d.reject();
        },
        [&] { frm.RunCommand(TProgramCommand::Chip128Level); });
    // 4 + 3 × 16 = 52 bytes.
    EXPECT_EQ(QFileInfo(dir.filePath("levels")).size(), 52);
    EXPECT_EQ(frm.RedLevels[5], 63);
    // The dialog exists only while it is open.
    EXPECT_EQ(frm.ChangeFrm, nullptr);

    // A second opening starts from the defaults again; a bad file changes nothing.
    TestFiles::WriteAll(dir.filePath("bad"), {8, 0, 0, 0, 1, 2, 3});
    WithModal(
        [&] {
            // A new opening resets the tables to their defaults, so step 5 is back to 31.
            EXPECT_EQ(frm.RedLevels[5], 31);
            ui.FileAnswers.push_back({dir.filePath("bad")});
            frm.ChangeFrm->OpenClick();
            frm.ChangeFrm->reject();
        },
        [&] { frm.RunCommand(TProgramCommand::Chip128Level); });
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Caption, QStringLiteral("错误"));
    // After the refused file each table still has its 16 steps and its old values.
    EXPECT_EQ(frm.RedLevels.size(), 16u);
    EXPECT_EQ(frm.RedLevels[5], 31);
}

TEST_F(ProgramWiring, WiringBlockCopiedAndPastedThroughThePasteWindow) {
    ASSERT_TRUE(frm.OpenGridFiles({TestFiles::Fixture("tol/five_beats_2x2.tol")}));
    frm.ImgView->SetScale(0.05);
    // Three base colours are set directly, so each pasted cell takes three lines.
    Layer()->ColorCount = 3;
    frm.RunCommand(TProgramCommand::LineDefine);
    frm.RunCommand(TProgramCommand::LineBlockDefine);
    EXPECT_FALSE(Enabled(TProgramCommand::LineBlockDefine));
    // Copying an empty block leaves Copy enabled, so a later copy can still be made.
    frm.RunCommand(TProgramCommand::LineBlockCopy); // empty block: nothing copied, stays enabled
    EXPECT_TRUE(Enabled(TProgramCommand::LineBlockCopy));
    Drag(CellPoint(0, 0), CellPoint(0, 1));
    DefineArea([](TLineFrm&) {}); // lines 1-3 and 4-6
    frm.RunCommand(TProgramCommand::LineBlockCopy);
    EXPECT_FALSE(Enabled(TProgramCommand::LineBlockCopy));

    // "开始的行数" 2, "开始的列数" 1: row 1, column 0 from line 7.
    WithModal(
        [&] {
            TLineBlockPasteFrm& p = *frm.LineBlockPasteFrm;
            p.SpinEdit1->setValue(2);
            p.SpinEdit3->setValue(1);
            p.SpinEdit4->setValue(0);
            // Three pastes: 2 + 3 × 2 = 8 records and 3 × 6 = 18 new lines, 7 to 24, so NextLine
            // becomes 25.
            p.SpinEdit5->setValue(3);
            p.Button1Click();
            // After pasting at rows 2, 3 and 4, counted from 1, the start row moves on to 5.
            EXPECT_EQ(p.SpinEdit1->value(), 5);
            EXPECT_EQ(p.SpinEdit2->value(), 1);
            p.reject();
        },
        [&] { frm.RunCommand(TProgramCommand::LineBlockPaste); });
    ASSERT_EQ(Layer()->Wiring.Count(), 8);
    const TLineData& a = *Layer()->Wiring.GetItem(2);
    const TLineData& b = *Layer()->Wiring.GetItem(3);
    EXPECT_EQ(std::make_tuple(a.Row, a.Col, a.RedFirst, a.GreenFirst, a.BlueFirst),
              std::make_tuple(1, 0, 7, 8, 9));
    EXPECT_EQ(std::make_tuple(b.Row, b.Col, b.RedFirst, b.BlueLast), std::make_tuple(1, 1, 10, 12));
    // Pastes go one row down each time: rows 1, 2 and 3. The grid has two rows, so the third paste
    // lies outside it but is still recorded.
    EXPECT_EQ(Layer()->Wiring.GetItem(7)->Row, 3); // the third paste lies below the grid
    EXPECT_EQ(Layer()->NextLine, 25);
    EXPECT_EQ(Layer()->WiringFrame->GetRaw(1, 0), (TCellRGB{127, 127, 127}));

    // Ending the block re-enables both block define and copy.
    frm.RunCommand(TProgramCommand::LineBlockModify);
    EXPECT_TRUE(Enabled(TProgramCommand::LineBlockDefine));
    EXPECT_TRUE(Enabled(TProgramCommand::LineBlockCopy));
}

TEST_F(ProgramWiring, WiringInformationWindowFollowsTheCheckItem) {
    TForm2 form(nullptr);
    // Three texts take three labels and one more is made spare. The labels are stacked 20 pixels
    // apart from y 20.
    form.ShowList({"a", "b", "c"});
    ASSERT_EQ(form.LabelCount, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(form.Labels[size_t(i)]->y(), 20 + 20 * i) << i;
        EXPECT_EQ(form.Labels[size_t(i)]->isVisibleTo(&form), i < 3) << i;
    }
    EXPECT_EQ(form.Labels[0]->text(), QStringLiteral("a     "));
    // A shorter list hides the spare labels but does not delete them.
    form.ShowList({"x"});
    EXPECT_EQ(form.LabelCount, 4);
    EXPECT_FALSE(form.Labels[1]->isVisibleTo(&form));

    OpenFixture();
    WireFixture();
    // With the check item on, showing a cell opens the information window. Its title counts row
    // and column from 1, so cell (0, 1) is 行数1列数2.
    frm.ShowWiringInfo->setChecked(true);
    frm.ShowCellWiring(0, 1);
    ASSERT_NE(frm.Form2, nullptr);
    EXPECT_EQ(frm.Form2->windowTitle(), QStringLiteral("行数1列数2"));
    EXPECT_EQ(frm.Form2->Labels[0]->text(), QStringLiteral("红路:7-7,绿路:5-6,蓝路:4-4     "));
    EXPECT_TRUE(frm.PanelText(6).startsWith(QStringLiteral("红路:7-7,绿路:5-6,蓝路:4-4  共7路 ")));
    // Closing the window unchecks the item and clears the window's pointer to it.
    frm.Form2->close();
    EXPECT_FALSE(frm.ShowWiringInfo->isChecked());
    EXPECT_EQ(frm.Form2, nullptr);
}
