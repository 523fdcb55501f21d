/*
 * Drives the main window's pattern commands through their actions. Each test checks the layer, the
 * beat bar range, undo and save availability, and the messages recorded by the scripted host UI.
 * Window builds a TMainFrm on a ScriptedHostUi and opens a new program of the given size. Its
 * beat-count input hook counts each request, checks the caption, the prompt and an empty starting
 * value, and answers Answer. The random-block test seeds the window's generator, so its run is
 * repeatable.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include "PatternTestUtil.h"
#include "forge/app/MainUnit.h"
#include "tests/forge/ForgeWindowTestUtil.h"
#include "platform/ScriptedHostUi.h"

using namespace forge;
using namespace PatternTestUtil;

namespace {

/// A window with a new program of 10 x 10 cells, shown, whose input box answers `Answer`.
struct Window {
    ScriptedHostUi Ui;
    TMainFrm Frm{&Ui};
    QString Answer;
    int Asked = 0;

    explicit Window(int rows = 4, int cols = 5) {
        // Arguments after the size are the cell width and height, 10 and 12, which the swap test
        // reads back.
        ForgeWindowTestUtil::ShowWithNewProgram(Frm, rows, cols, 10, 12);
        Frm.PatternInputHook = [this](const QString& caption, const QString& prompt, QString& value) {
            ++Asked;
            EXPECT_EQ(caption, "输入节拍数");
            EXPECT_EQ(prompt, "请输入生成多少节拍");
            EXPECT_TRUE(value.isEmpty());
            value = Answer;
            return true;
        };
    }
    TLayer& Layer() { return *Frm.CurrentLayer(); }
    void Trigger(ECmd id) { Frm.Action(id)->trigger(); }
    /// Beats 0..count-1 of the layer, each with its own colour in cell (0, 0).
    void Beats(int count) {
        for (int i = 0; i < count; ++i) {
            auto beat = std::make_unique<TFrameData>(Layer().Rows(), Layer().Cols());
            // Red 16 * (i + 1) tells the beats apart. For example, beat 9 carries 160, which the
            // undo check looks for.
            beat->SetCell(0, 0, RGB(16 * (i + 1), 0, 0));
            Layer().AddFrame(std::move(beat));
        }
        // Beats are added straight to the layer, so the window is told to refresh its beat range.
        Frm.UpdateBeatRange();
    }
};

} // namespace

TEST(PatternWindow, PaletteBeatsNeedAPaletteAndAreOneUndoStep) {
    Window w;
    w.Beats(10);
    w.Trigger(ECmd::PaletteBeats);
    ASSERT_EQ(w.Ui.Messages.size(), 1u);
    EXPECT_EQ(w.Ui.LastText(), "调色板中颜色为空");
    EXPECT_EQ(w.Ui.Messages.back().Caption, "警告");
    // With an empty palette, the command shows the warning and adds nothing.
    EXPECT_EQ(w.Layer().FrameCount(), 10);

    w.Frm.SetPalette({R, G, B});
    w.Trigger(ECmd::PaletteBeats);
    ASSERT_EQ(w.Layer().FrameCount(), 13);
    // The expected text is 23 copies of the colour letter, with '|' put at 5, 11 and 17. That is
    // the whole 4 x 5 grid filled with one colour.
    for (int i = 10; i < 13; ++i)
        EXPECT_EQ(
            Show(w.Layer().GetFrame(i)),
            std::string(4 * 6 - 1, "RGB"[i - 10]).replace(5, 1, "|").replace(11, 1, "|").replace(17, 1, "|"))
            << i;
    // 13 beats give a last index of 12.
    EXPECT_EQ(w.Frm.BeatBar()->maximum(), 12);
    EXPECT_TRUE(w.Frm.Action(ECmd::Undo)->isEnabled());
    EXPECT_TRUE(w.Frm.Action(ECmd::SaveFile)->isEnabled());

    w.Trigger(ECmd::Undo);
    EXPECT_EQ(w.Layer().FrameCount(), 10);
    EXPECT_EQ(w.Layer().GetFrame(9).GetCell(0, 0), RGB(160, 0, 0));
}

TEST(PatternWindow, TransparentBeatsRecolourTheLastBeatsLitCells) {
    Window w(2, 2);
    w.Beats(1);
    w.Frm.SetPalette({G, B});
    w.Trigger(ECmd::TransparentBeats);
    // Beat 0 holds RGB(16, 0, 0), which has no letter and shows as '?'. Only its lit cell (0, 0)
    // takes each palette colour.
    EXPECT_EQ(Show(w.Layer()), (std::vector<std::string>{"?.|..", "G.|..", "B.|.."}));
    w.Trigger(ECmd::Undo);
    EXPECT_EQ(w.Layer().FrameCount(), 1);
}

TEST(PatternWindow, JumpingBlocksAskForTheCountAndEndSilentlyOnAnythingElse) {
    Window w(6, 4);
    w.Frm.SetPalette({R, G});
    w.Answer = "30";
    w.Trigger(ECmd::JumpingAllCols);
    EXPECT_EQ(w.Asked, 1);
    // The placeholder beat was the first one replaced.
    ASSERT_EQ(w.Layer().FrameCount(), 30);
    w.Trigger(ECmd::JumpingOddCols);
    ASSERT_EQ(w.Layer().FrameCount(), 60);
    // Odd-column runs must leave columns 1 and 3 black in every new beat.
    for (int i = 30; i < 60; ++i)
        for (int r = 0; r < 6; ++r)
            for (int c : {1, 3})
                EXPECT_EQ(w.Layer().GetFrame(i).GetCell(r, c), 0u);
    w.Trigger(ECmd::Undo);
    EXPECT_EQ(w.Layer().FrameCount(), 30);
    w.Trigger(ECmd::Undo);
    EXPECT_TRUE(w.Layer().Placeholder());

    // Text that is not a positive number ends the command with no beats and no message.
    for (const char* answer : {"abc", "", "0", "-5"}) {
        w.Answer = answer;
        w.Trigger(ECmd::JumpingAllCols);
        EXPECT_EQ(w.Layer().FrameCount(), 1) << answer;
    }
    EXPECT_TRUE(w.Ui.Messages.empty());
    // A count that is too large shows a message and adds nothing.
    w.Answer = "99999999";
    w.Trigger(ECmd::JumpingAllCols);
    EXPECT_EQ(w.Ui.LastText(), "生成的节拍太多,无法生成");
    EXPECT_EQ(w.Layer().FrameCount(), 1);

    // No palette: the message and no input box.
    w.Frm.SetPalette({});
    const int asked = w.Asked;
    // The empty-palette warning comes before the input box, so Asked does not change.
    w.Trigger(ECmd::JumpingOddCols);
    EXPECT_EQ(w.Ui.LastText(), "调色板中颜色为空");
    EXPECT_EQ(w.Asked, asked);
}

TEST(PatternWindow, RandomBlockMovesTheBlockClipboardFrameAndTheBlock) {
    Window w(6, 8);
    w.Answer = "12";
    // No frame in the block clipboard: nothing.
    w.Trigger(ECmd::RandomBlock);
    // With the block clipboard empty, the command does nothing and never asks for a count.
    EXPECT_EQ(w.Asked, 0);
    EXPECT_EQ(w.Layer().FrameCount(), 1);

    w.Frm.BlockClipboard.push_back(Beat(2, 3, "RRR|RRR"));
    w.Frm.BlockRect = CellRect(1, 1, 3, 2);
    // Seeding the window's generator makes the run repeatable.
    w.Frm.PatternRandom.SetSeed(4);
    w.Trigger(ECmd::RandomBlock);
    ASSERT_EQ(w.Layer().FrameCount(), 12);
    // After the run, BlockRect holds the block's final place, keeps its 3 x 2 size and lies inside
    // the 8 x 6 grid.
    const QRect block = w.Frm.BlockRect;
    EXPECT_EQ(block.size(), QSize(3, 2));
    EXPECT_TRUE(CellRect(0, 0, 7, 5).contains(block));
    const TFrameData& last = w.Layer().GetFrame(11);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(last.GetCell(r, c), block.contains(c, r) ? R : 0u) << r << " " << c;
    w.Trigger(ECmd::Undo);
    EXPECT_TRUE(w.Layer().Placeholder());
}

TEST(PatternWindow, SwappingRowsAndColumnsReshapesTheViewAtZoomOne) {
    Window w(3, 5);
    w.Layer().GetFrame(0).SetCell(0, 4, R);
    w.Beats(1);
    // The zoom is changed before swapping, so the test can check that the swap resets the scale to
    // 1.
    w.Frm.ZoomLargerCommand();
    w.Trigger(ECmd::SwapRowsCols);
    EXPECT_EQ(w.Layer().Rows(), 5);
    EXPECT_EQ(w.Layer().Cols(), 3);
    EXPECT_EQ(w.Layer().GetFrame(0).GetCell(4, 0), R);
    EXPECT_EQ(w.Frm.Geometry.Rows, 5);
    EXPECT_EQ(w.Frm.Geometry.Cols, 3);
    EXPECT_EQ(w.Frm.ScaleValue, 1.0);
    // The cell size stays as it was.
    EXPECT_EQ(w.Frm.Geometry.CellWidth, 10);
    EXPECT_EQ(w.Frm.Geometry.CellHeight, 12);
    EXPECT_EQ(w.Frm.StatusPanel(0)->text(), "网格规格5行X3列");
    EXPECT_TRUE(w.Frm.Action(ECmd::SaveFile)->isEnabled());
    w.Trigger(ECmd::SwapRowsCols);
    EXPECT_EQ(w.Layer().Rows(), 3);
    EXPECT_EQ(w.Layer().GetFrame(0).GetCell(0, 4), R);
}

// The palette adds one beat to the two, giving 3. The 64-level conversion makes 12, and the
// 32-level conversion then doubles them to 24. After the conversion, undo is no longer available.
TEST(PatternWindow, LevelExpansionsMultiplyTheBeatsAndDropStaleUndoRecords) {
    Window w(2, 2);
    w.Beats(2);
    w.Frm.SetPalette({R});
    w.Trigger(ECmd::PaletteBeats);
    ASSERT_TRUE(w.Frm.Action(ECmd::Undo)->isEnabled());
    w.Trigger(ECmd::Levels16To64);
    EXPECT_EQ(w.Layer().FrameCount(), 12);
    EXPECT_EQ(w.Frm.BeatBar()->maximum(), 11);
    EXPECT_FALSE(w.Frm.Action(ECmd::Undo)->isEnabled());
    w.Trigger(ECmd::Levels16To32);
    EXPECT_EQ(w.Layer().FrameCount(), 24);
    // Red 16 to 32 became 16, 20, 24, 28; from 16 to 20 the level stays 1, which reads 17.
    EXPECT_EQ(w.Layer().GetFrame(0).GetCell(0, 0), RGB(17, 0, 0));
}
