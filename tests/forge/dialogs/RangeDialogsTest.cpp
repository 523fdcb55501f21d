/*
 * Drives the beat and block range dialogs of the main form end to end, on a test Window whose
 * beats are numbered by their red level. Modal dialogs go through RunModal, which triggers the
 * menu action and hands the open dialog to a callback. The callback sets spin boxes and radio
 * groups and clicks buttons. Modeless dialogs are fetched from Dialogs() after their action is
 * triggered. Each test then checks the beat numbers, the scroll bar, which actions became enabled,
 * the clipboards and the messages the scripted UI recorded. Where Undo is used, it must restore
 * the earlier beats.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QScrollBar>
#include <QSpinBox>

#include "DialogTestUtil.h"
#include "forge/app/BlockClearUnit.h"
#include "forge/app/BlockCopyUnit.h"
#include "forge/app/BlockCutUnit.h"
#include "forge/app/BlockPasteUnit.h"
#include "forge/app/FrameCopyUnit.h"
#include "forge/app/FrameCutUnit.h"
#include "forge/app/FrameDeleteUnit.h"
#include "forge/app/FramePasteUnit.h"
#include "forge/app/FramesUnit.h"
#include "forge/app/JIOUUnit.h"
#include "forge/app/QuColorUnit.h"
#include "forge/app/RadioGroup.h"

using namespace forge;
using namespace DialogTestUtil;
using V = std::vector<int>;

TEST(RangeDialogs, DeleteRefusesAReversedRangeAndStaysOpen) {
    Window w;
    w.Numbered(6);
    w.Frm.BeatBar()->setValue(3);
    bool openAfterWarning = false;
    auto* d = RunModal<TFrameDeleteFrm>(w.Frm.Action(ECmd::BeatDelete), [&](TFrameDeleteFrm* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("节拍删除"));
        // The spin boxes are one-based: scroll position 3 shows beat 4 as both start and end.
        EXPECT_EQ(d->SpinEdit1->value(), 4);
        EXPECT_EQ(d->SpinEdit2->value(), 4);
        d->SpinEdit1->setValue(5);
        d->SpinEdit2->setValue(3);
        // A start of 5 after an end of 3 is refused with a warning, and the dialog stays open.
        // FirstButtonClick then moves the start to beat 1, so the second OK deletes beats 1 to 3.
        d->OkButtonClick();
        openAfterWarning = d->isVisible();
        d->FirstButtonClick();
        d->OkButtonClick();
    });
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(openAfterWarning);
    ASSERT_FALSE(w.Ui.Messages.empty());
    EXPECT_EQ(w.Ui.Messages.front().Text, QStringLiteral("起始节拍小于结束节拍,请重新选择"));
    EXPECT_EQ(w.Ui.Messages.front().Caption, QStringLiteral("警告"));
    EXPECT_EQ(w.Numbers(), (V{4, 5, 6}));
    EXPECT_FALSE(d->isVisible());
    // Save becomes enabled after the change. Three beats remain, so the old position 3 is clamped
    // to the last index, 2.
    EXPECT_TRUE(w.Frm.Action(ECmd::SaveFile)->isEnabled());
    // The scroll bar keeps its position inside the new range.
    EXPECT_EQ(w.Frm.Position(), 2);
    w.Frm.Action(ECmd::Undo)->trigger();
    EXPECT_EQ(w.Numbers(), (V{1, 2, 3, 4, 5, 6}));
}

TEST(RangeDialogs, CopiedBeatsArePastedThroughTheBeatPasteDialog) {
    Window w;
    w.Numbered(4);
    EXPECT_FALSE(w.Frm.Action(ECmd::BeatPaste)->isEnabled());
    w.Frm.BeatBar()->setValue(1);
    // From position 1 the range starts at beat 2, and LastButtonClick stretches it to beat 4, so
    // three beats are copied. Copying also enables beat paste and colour replace.
    RunModal<TFrameCopyFrm>(w.Frm.Action(ECmd::BeatCopy), [](TFrameCopyFrm* d) {
        d->LastButtonClick();
        d->OkButtonClick();
    });
    EXPECT_EQ(w.Frm.BeatClipboard.size(), 3u);
    EXPECT_TRUE(w.Frm.Action(ECmd::BeatPaste)->isEnabled());
    EXPECT_TRUE(w.Frm.Action(ECmd::ColourReplace)->isEnabled());

    w.Frm.BeatBar()->setValue(0);
    // Pasting at beat 1 in reverse order, twice, puts 4, 3, 2, 4, 3, 2 in front of the four
    // original beats, ten beats in all.
    RunModal<TFramePasteFrm>(w.Frm.Action(ECmd::BeatPaste), [](TFramePasteFrm* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("节拍复制"));
        EXPECT_EQ(d->SpinEdit1->value(), 1);
        // The check box is hidden in the beat paste dialog, unlike in the block paste dialog
        // below.
        EXPECT_FALSE(d->CheckBox1->isVisibleTo(d));
        d->RadioGroup2->SetItemIndex(1); // "相反方向"
        d->SpinEdit2->setValue(2);
        d->OkButtonClick();
    });
    EXPECT_EQ(w.Numbers(), (V{4, 3, 2, 4, 3, 2, 1, 2, 3, 4}));
    EXPECT_EQ(w.Frm.BeatBar()->maximum(), 9);
    w.Frm.Action(ECmd::Undo)->trigger();
    EXPECT_EQ(w.Numbers(), (V{1, 2, 3, 4}));
}

TEST(RangeDialogs, CutMovesTheScrollBarOneBackAndDoublingIsOneMenuCommand) {
    Window w;
    w.Numbered(4);
    w.Frm.BeatBar()->setValue(2);
    // With the default single-beat range at position 2, only beat 3 is cut. The cut beat fills the
    // beat clipboard, so paste becomes enabled and the position moves back to 1.
    RunModal<TFrameCutFrm>(w.Frm.Action(ECmd::BeatCut), [](TFrameCutFrm* d) { d->OkButtonClick(); });
    EXPECT_EQ(w.Numbers(), (V{1, 2, 4}));
    EXPECT_EQ(w.Frm.Position(), 1);
    EXPECT_TRUE(w.Frm.Action(ECmd::BeatPaste)->isEnabled());

    // Start 1, with the end left at beat 2 and one extra copy each, doubles beats 1 and 2, giving
    // 1, 1, 2, 2, 4.
    RunModal<TFramesFrm>(w.Frm.Action(ECmd::BeatDouble), [](TFramesFrm* d) {
        d->SpinEdit1->setValue(1);
        d->SpinEdit3->setValue(1);
        d->OkButtonClick();
    });
    EXPECT_EQ(w.Numbers(), (V{1, 1, 2, 2, 4}));
    EXPECT_EQ(w.Frm.BeatBar()->maximum(), 4);
}

TEST(RangeDialogs, BlockCommandsWorkOnTheDefinedBlock) {
    Window w(2, 3);
    w.Numbered(3);
    w.Layer().GetFrame(0).SetCell(1, 2, RGB(200, 100, 0));
    w.DefineBlock(CellRect(1, 1, 2, 1));
    ASSERT_EQ(w.Frm.BlockRect, CellRect(1, 1, 2, 1));
    EXPECT_FALSE(w.Frm.Action(ECmd::BlockPaste)->isEnabled());

    // Only the current beat is copied, so the clipboard holds one block and both block paste
    // actions become enabled.
    RunModal<TBlockCopyFrm>(w.Frm.Action(ECmd::BlockCopy), [](TBlockCopyFrm* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("块复制"));
        d->OkButtonClick();
    });
    ASSERT_EQ(w.Frm.BlockClipboard.size(), 1u);
    EXPECT_TRUE(w.Frm.Action(ECmd::BlockPaste)->isEnabled());
    EXPECT_TRUE(w.Frm.Action(ECmd::BlockOffsetPaste)->isEnabled());

    // Over beat 2 with "相加运算": the brighter of each channel.
    w.Layer().GetFrame(1).SetCell(1, 2, RGB(10, 150, 3));
    RunModal<TBlockPasteFrm>(w.Frm.Action(ECmd::BlockPaste), [](TBlockPasteFrm* d) {
        d->RadioGroup1->SetItemIndex(1);
        EXPECT_TRUE(d->CheckBox1->isVisibleTo(d));
        EXPECT_TRUE(d->RadioGroup3->isVisibleTo(d));
        d->SpinEdit1->setValue(2);
        d->RadioGroup3->SetItemIndex(1);
        d->OkButtonClick();
    });
    // Channel by channel, (200, 100, 0) and (10, 150, 3) give (200, 150, 3). The beat count stays
    // at 3, so the paste overwrote beat 2 rather than inserting.
    EXPECT_EQ(w.Layer().GetFrame(1).GetCell(1, 2), RGB(200, 150, 3));
    EXPECT_EQ(w.Layer().GetFrame(1).GetCell(0, 2), RGB(2, 0, 0)); // outside the block
    EXPECT_EQ(w.Layer().FrameCount(), 3);

    RunModal<TBlockClearFrm>(w.Frm.Action(ECmd::BlockClear), [](TBlockClearFrm* d) {
        // First and last widen the range to all three beats. Only the cell inside the block is
        // blanked, and the cell beside it keeps beat number i + 1.
        d->FirstButtonClick();
        d->LastButtonClick();
        d->OkButtonClick();
    });
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.Layer().GetFrame(i).GetCell(1, 1), 0u) << i;
        EXPECT_EQ(w.Layer().GetFrame(i).GetCell(1, 0), RGB(i + 1, 0, 0)) << i;
    }

    // Cutting the block refills the block clipboard with one block.
    RunModal<TBlockCutFrm>(w.Frm.Action(ECmd::BlockCut), [](TBlockCutFrm* d) { d->OkButtonClick(); });
    EXPECT_EQ(w.Frm.BlockClipboard.size(), 1u);
}

TEST(RangeDialogs, EmptyClipboardAndWrongSizeAreReported) {
    Window w(2, 3);
    w.Numbered(2);
    w.DefineBlock(CellRect(0, 0, 1, 0));
    // The block clipboard holds a 2 x 2 block; the block is 1 x 2.
    w.Frm.BlockClipboard.push_back(std::make_unique<TFrameData>(2, 2));
    // The clipboard was filled directly rather than through the copy dialog, so the paste action
    // is enabled by hand.
    w.Frm.EnableBlockPaste(true);
    RunModal<TBlockPasteFrm>(w.Frm.Action(ECmd::BlockPaste), [](TBlockPasteFrm* d) { d->OkButtonClick(); });
    // The mismatch is reported with both sizes, and no beat is added.
    EXPECT_EQ(w.Ui.LastText(), QStringLiteral("块复制的行数:2,列数2\r块粘贴的行数:1,列数:2"));
    EXPECT_EQ(w.Layer().FrameCount(), 2);

    w.Frm.BlockClipboard.clear();
    // Clicking OK on dialogs that were never opened still checks the clipboard first. It reports
    // the clipboard empty and leaves the beats alone.
    w.Dialogs().BlockPaste->OkButtonClick();
    EXPECT_EQ(w.Ui.LastText(), QStringLiteral("块剪贴板为空"));
    w.Dialogs().FramePaste->OkButtonClick();
    EXPECT_EQ(w.Ui.LastText(), QStringLiteral("节拍剪贴板为空"));
    EXPECT_EQ(w.Layer().FrameCount(), 2);
}

TEST(RangeDialogs, OddEvenAndColourRemovalAreModeless) {
    Window w(1, 2);
    w.Numbered(6);
    w.Frm.Action(ECmd::DeleteOddEven)->trigger();
    TJIouFrm* j = w.Dialogs().JIou;
    ASSERT_TRUE(j->isVisible());
    EXPECT_FALSE(j->isModal());
    // The range covers all six beats, and option 1 removes the even-numbered ones. That leaves 1,
    // 3 and 5 and a scroll maximum of 2.
    j->FirstButtonClick();
    j->LastButtonClick();
    j->RadioGroup1->SetItemIndex(1);
    j->OkButtonClick();
    EXPECT_EQ(w.Numbers(), (V{1, 3, 5}));
    EXPECT_EQ(w.Frm.BeatBar()->maximum(), 2);

    w.Layer().GetFrame(0).SetCell(0, 1, RGB(250, 3, 9));
    w.Frm.Action(ECmd::ColourRemove)->trigger();
    TQuColorFrm* q = w.Dialogs().QuColor;
    ASSERT_TRUE(q->isVisible());
    EXPECT_FALSE(q->isModal());
    q->Bars[0]->setValue(15); // the scroll bar and its spin box stay equal
    EXPECT_EQ(q->Spins[0]->value(), 15);
    q->Spins[4]->setValue(15);
    EXPECT_EQ(q->Bars[4]->value(), 15);
    // With the range starting at the first beat, the cell (250, 3, 9) matches the settings and
    // becomes (0, 255, 0). The cell (1, 0, 0) in the same beat does not match and stays.
    q->FirstButtonClick();
    q->OkButtonClick();
    EXPECT_EQ(w.Layer().GetFrame(0).GetCell(0, 1), RGB(0, 255, 0));
    EXPECT_EQ(w.Layer().GetFrame(0).GetCell(0, 0), RGB(1, 0, 0));
    // A reversed range does nothing and shows nothing.
    const size_t messages = w.Ui.Messages.size();
    w.Frm.Action(ECmd::ColourRemove)->trigger();
    q->SpinEdit1->setValue(3);
    q->SpinEdit2->setValue(1);
    q->OkButtonClick();
    EXPECT_EQ(w.Ui.Messages.size(), messages);
}
