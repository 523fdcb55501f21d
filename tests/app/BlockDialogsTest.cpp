/*
 * Tests the block editing of the beat program at three levels. The first is the plain geometry of
 * BlockAction, where tags 1 to 8 name the directions clockwise from up-left and each mask holds
 * one bit per tag still usable. The second is the block and beat dialogs, run over TestHost, a
 * host that counts its change notices and records its messages in a scripted UI. The third is the
 * program window, whose copy, cut and paste commands switch between the beat and block groups and
 * open those dialogs modally. Beat fills every cell with its beat, row and column, so a pasted
 * cell still shows where it came from.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "platform/ScriptedHostUi.h"
#include "platform/ui/ImgView.h"
#include "editors/BlockActionUnit.h"
#include "studio/app/BlockClearUnit.h"
#include "studio/app/BlockCopyUnit.h"
#include "editors/BlockHost.h"
#include "studio/app/BlockPasteUnit.h"
#include "studio/app/CuoWeiPaste.h"
#include "studio/app/FramePasteUnit.h"
#include "editors/HBlockActionUnit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "support/WindowCheck.h"

namespace {

// ---------------------------------------------------------------- block geometry

TGridRect R(int l, int t, int r, int b) {
    // Left, top, right and bottom cells, all inclusive: R(0, 0, 31, 7) is the whole grid of 8 rows
    // and 32 columns.
    return TGridRect{l, t, r, b};
}
// Bit t stands for tag t, so bit 0 stays unused and kAll sets bits 1 to 8.
unsigned Tags(std::initializer_list<int> tags) {
    unsigned m = 0;
    for (int t : tags)
        m |= 1u << t;
    return m;
}
const unsigned kAll = Tags({1, 2, 3, 4, 5, 6, 7, 8});

// Grid of 8 rows x 32 columns throughout.
TEST(BlockGeometry, GrowClampsToTheGridAndDisablesButtonsAtItsEdges) {
    // With Centre set, Grow widens both sides of the tag's axis: R(5, 3, 6, 4) grown by 2 on tag 4
    // becomes columns 3 to 8.
    struct Case {
        TGridRect From;
        int Tag, D;
        bool Centre;
        TGridRect To;
        unsigned Mask;
        bool CentreEnabled;
    };
    // In the first case, growing up-left by 3 clamps both the left and top edges at 0, which
    // disables every tag that grows up or left (1, 2, 3, 7 and 8).
    const Case cases[] = {
        {R(2, 2, 5, 5), 1, 3, false, R(0, 0, 5, 5), kAll & ~Tags({1, 2, 3, 7, 8}), false},
        {R(5, 5, 6, 6), 2, 1, true, R(5, 4, 6, 7), kAll & ~Tags({5, 6, 7}), false},
        {R(5, 3, 6, 4), 2, 1, false, R(5, 2, 6, 4), kAll, true},
        {R(5, 3, 6, 4), 4, 2, true, R(3, 3, 8, 4), kAll, true},
        {R(5, 3, 6, 4), 4, 30, false, R(5, 3, 31, 4), kAll & ~Tags({3, 4, 5}), false},
        {R(5, 3, 6, 4), 5, 1, false, R(5, 3, 7, 5), kAll, true},
        {R(5, 3, 6, 4), 6, 1, true, R(5, 2, 6, 5), kAll, true},
        {R(5, 3, 6, 4), 7, 9, false, R(0, 3, 6, 7), kAll & ~Tags({1, 8, 7, 6, 5}), false},
        {R(5, 3, 6, 4), 8, 1, true, R(4, 3, 7, 4), kAll, true},
        {R(0, 0, 31, 7), 3, 1, false, R(0, 0, 31, 7), 0, false},
    };
    for (const Case& c : cases) {
        TGridRect r = c.From;
        // The grid size is passed as rows, then columns.
        BlockAction::Grow(r, c.Tag, c.D, c.Centre, 8, 32);
        EXPECT_EQ(r, c.To) << "tag " << c.Tag;
        EXPECT_EQ(BlockAction::GrowMask(r, 8, 32), c.Mask) << "tag " << c.Tag;
        // Across these cases the centre button stays enabled only while the block touches no edge
        // of the grid.
        EXPECT_EQ(BlockAction::GrowCentreEnabled(r, 8, 32), c.CentreEnabled) << "tag " << c.Tag;
    }
}

TEST(BlockGeometry, ShrinkStopsAtTheOppositeEdge) {
    struct Case {
        TGridRect From;
        int Tag, D;
        TGridRect To;
        unsigned Mask;
    };
    // A block one column wide keeps only the vertical shrinks, tags 2 and 6; a block one row wide
    // keeps only 4 and 8.
    const unsigned oneColumn = kAll & ~Tags({1, 3, 4, 5, 7, 8});
    const unsigned oneRow = kAll & ~Tags({1, 2, 3, 5, 6, 7});
    // Shrink moves the edge on the tag's side inward and stops when it meets the opposite edge:
    // shrinking right inward by 10 from column 6 stops at the left column, 3.
    const Case cases[] = {
        {R(3, 1, 6, 5), 4, 10, R(3, 1, 3, 5), oneColumn}, // right inward: one column at the left edge
        {R(3, 1, 6, 5), 8, 10, R(6, 1, 6, 5), oneColumn}, // left inward
        {R(3, 1, 6, 5), 2, 1, R(3, 2, 6, 5), kAll},
        {R(3, 1, 6, 5), 6, 9, R(3, 1, 6, 1), oneRow},
        {R(3, 1, 6, 5), 1, 1, R(4, 2, 6, 5), kAll},
        {R(3, 1, 6, 5), 3, 2, R(3, 3, 4, 5), kAll},
        {R(3, 1, 6, 5), 5, 3, R(3, 1, 3, 2), oneColumn},
        {R(3, 1, 6, 5), 7, 20, R(6, 1, 6, 1), oneColumn & oneRow},
    };
    for (const Case& c : cases) {
        TGridRect r = c.From;
        // Shrink takes no grid size, since the block only gets smaller.
        BlockAction::Shrink(r, c.Tag, c.D);
        EXPECT_EQ(r, c.To) << "tag " << c.Tag;
        EXPECT_EQ(BlockAction::ShrinkMask(r), c.Mask) << "tag " << c.Tag;
    }
}

TEST(BlockGeometry, MoveKeepsTheSizeAndStaysInsideTheGrid) {
    struct Case {
        TGridRect From;
        int Tag, D;
        TGridRect To;
        unsigned Mask;
    };
    // Move keeps the size and clamps each axis on its own: tag 5 by 10 from R(5, 2, 7, 3) moves 10
    // columns right but only 4 rows down, to R(15, 6, 17, 7).
    const Case cases[] = {
        {R(0, 0, 3, 3), 8, 1, R(0, 0, 3, 3), kAll & ~Tags({1, 2, 3, 7, 8})},
        {R(0, 2, 31, 4), 4, 1, R(0, 2, 31, 4), kAll & ~Tags({1, 7, 8, 3, 4, 5})},
        {R(0, 2, 31, 4), 8, 5, R(0, 2, 31, 4), kAll & ~Tags({1, 7, 8, 3, 4, 5})},
        {R(5, 2, 7, 3), 1, 1, R(4, 1, 6, 2), kAll},
        {R(5, 2, 7, 3), 5, 10, R(15, 6, 17, 7), kAll & ~Tags({5, 6, 7})},
        {R(25, 2, 27, 3), 4, 10, R(29, 2, 31, 3), kAll & ~Tags({3, 4, 5})},
        {R(5, 2, 7, 3), 2, 1, R(5, 1, 7, 2), kAll},
        {R(5, 2, 7, 3), 6, 1, R(5, 3, 7, 4), kAll},
        {R(5, 2, 7, 3), 3, 1, R(6, 1, 8, 2), kAll},
        {R(5, 2, 7, 3), 7, 200, R(0, 6, 2, 7), kAll & ~Tags({1, 8, 7, 6, 5})},
    };
    // A block that spans the full width can move only vertically, so every tag with a horizontal
    // part drops out of its mask.
    for (const Case& c : cases) {
        TGridRect r = c.From;
        BlockAction::Move(r, c.Tag, c.D, 8, 32);
        EXPECT_EQ(r, c.To) << "tag " << c.Tag;
        EXPECT_EQ(BlockAction::MoveMask(r, 8, 32), c.Mask) << "tag " << c.Tag;
    }
}

// ---------------------------------------------------------------- dialogs over a test host

// A beat whose cells say which beat (R), row (G) and column (B) they are.
std::unique_ptr<TFrameData> Beat(int rows, int cols, int marker) {
    // The markers 'a', 'b' and so on follow beat order, so after a delete or a paste the R channel
    // shows which beat a cell came from.
    auto f = TFrameData::Create(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            f->SetRaw(r, c, TCellRGB{uint8_t(marker), uint8_t(r), uint8_t(c)});
    return f;
}

// Stub host for the dialogs. It hands out its own design helper and scripted UI, keeps the block
// area and current beat in plain fields that tests set directly, and counts the change notices the
// dialogs send.
struct TestHost : IBlockHost {
    ScriptedHostUi Ui;
    std::unique_ptr<TFrameDesignHelper> E = std::make_unique<TFrameDesignHelper>(&Ui);
    // A 0-based beat index; the dialogs show it plus one.
    int Current = 0;
    TGridRect Rect{0, 0, 0, 0};
    // Answers BlockDefinitionArmed; while it is false, the staggered paste accepts without
    // pasting.
    bool Armed = true;
    int BeatsChangedCount = 0;
    int GridChangedCount = 0;

    TFrameDesignHelper* BlockEngine() override { return E.get(); }
    HostUi* BlockUi() override { return &Ui; }
    int BlockCurrentBeat() const override { return Current; }
    TGridRect BlockArea() const override { return Rect; }
    void SetBlockArea(const TGridRect& rect) override { Rect = rect; }
    bool BlockDefinitionArmed() const override { return Armed; }
    void BeatsChanged() override { ++BeatsChangedCount; }
    void GridChanged() override { ++GridChangedCount; }
    void ShowBlockActionWindow(bool) override {}
};

struct Dialogs : ::testing::Test {
    TestHost Host;
    int Rows = 8, Cols = 12;

    TSection& Section() { return *Host.E->CurrentLayer()->CurrentSection(); }
    // Each call makes a new layer in the helper and fills the section that Section reads, so a
    // second Make in the same test works on the new layer.
    void Make(int beats, int rows = 8, int cols = 12) {
        Rows = rows, Cols = cols;
        Host.E->NewLayer(rows, cols);
        for (int i = 0; i < beats; ++i)
            Section().Add(Beat(rows, cols, 'a' + i));
    }
    TCellRGB Cell(int beat, int r, int c) { return Section().GetFrame(beat)->GetRaw(r, c); }
    // The clipboard is read only after WaitForCopy, as with every copy in these tests.
    void ClipBlock(int start, int count, const TGridRect& rect) {
        ASSERT_TRUE(Host.E->CopyBlock(start, count, rect));
        Host.E->WaitForCopy();
        ASSERT_EQ(Host.E->Clipboard->Count(), count);
    }
};

TEST_F(Dialogs, BeatRangeShowsTheCurrentBeatAndRefusesAnEndBeforeTheStart) {
    Make(12);
    // Current beat index 4 shows as beat 5 in both range fields, and the end may go up to the 12
    // beats.
    Host.Current = 4;
    TBlockCopyFrm dlg(&Host);
    // Mode 5 is beat delete; the captions test covers all six modes.
    dlg.SetMode(5);
    EXPECT_EQ(dlg.windowTitle(), "节拍删除");
    EXPECT_EQ(dlg.StartEdit->value(), 5);
    EXPECT_EQ(dlg.EndEdit->value(), 5);
    EXPECT_EQ(dlg.EndEdit->maximum(), 12);
    EXPECT_EQ(dlg.StartEdit->minimum(), 1);
    dlg.LastClick();
    EXPECT_EQ(dlg.EndEdit->value(), 12);
    dlg.FirstClick();
    EXPECT_EQ(dlg.StartEdit->value(), 1);

    // An end before the start is refused with a warning, and the dialog stays open with nothing
    // deleted.
    dlg.StartEdit->setValue(7);
    dlg.EndEdit->setValue(6);
    dlg.OkClick();
    ASSERT_EQ(Host.Ui.Messages.size(), 1u);
    EXPECT_EQ(Host.Ui.Messages[0].Text, "起始节拍小于结束节拍,请重新选择");
    EXPECT_EQ(Host.Ui.Messages[0].Caption, "警告");
    EXPECT_EQ(Host.Ui.Messages[0].Icon, TMsgIcon::Warning);
    EXPECT_EQ(dlg.result(), QDialog::Rejected); // stays open
    EXPECT_EQ(Section().Count(), 12);

    // Beats 7..9 go; the beat range follows.
    dlg.EndEdit->setValue(9);
    dlg.OkClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(Section().Count(), 9);
    // Beats 7 to 9 (indices 6 to 8) are gone, so index 6 now holds what was beat 10, with marker
    // 'a' + 9.
    EXPECT_EQ(Cell(6, 0, 0).R, 'a' + 9);
    EXPECT_EQ(Host.BeatsChangedCount, 1);
    // The delete is recorded for undo, and the host is told once.
    EXPECT_EQ(Host.E->UndoStore->GetRecord(0).Kind, ukDelete);
}

TEST_F(Dialogs, BeatRangeCaptionsAndTheirOperations) {
    const char* const captions[] = {"块复制", "块剪切", "块清除", "节拍复制", "节拍剪切", "节拍删除"};
    Make(6);
    // Block area: columns 1 to 3 and rows 2 to 4, a 3 x 3 block.
    Host.Rect = R(1, 2, 3, 4);
    for (int mode = 0; mode < 6; ++mode) {
        TBlockCopyFrm dlg(&Host);
        dlg.SetMode(mode);
        EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(captions[mode]));
    }
    // Block copy of beats 2..3: the clipboard holds the block of those beats.
    TBlockCopyFrm copy(&Host);
    copy.SetMode(0);
    copy.StartEdit->setValue(2);
    copy.EndEdit->setValue(3);
    copy.OkClick();
    Host.E->WaitForCopy();
    ASSERT_EQ(Host.E->Clipboard->Count(), 2);
    EXPECT_EQ(Host.E->Clipboard->GetFrame(0)->Rows(), 3);
    EXPECT_EQ(Host.E->Clipboard->GetFrame(0)->Cols(), 3);
    // Clipboard beat 1 comes from beat 3 ('c'), and its top-left cell was grid row 2, column 1.
    EXPECT_EQ(Host.E->Clipboard->GetFrame(1)->GetRaw(0, 0), (TCellRGB{'c', 2, 1}));

    // Beat cut of beats 5..6 leaves four beats.
    TBlockCopyFrm cut(&Host);
    cut.SetMode(4);
    cut.StartEdit->setValue(5);
    cut.EndEdit->setValue(6);
    cut.OkClick();
    Host.E->WaitForCopy();
    EXPECT_EQ(Section().Count(), 4);
    EXPECT_EQ(Host.E->Clipboard->Count(), 2);
    // Only the cut notified the host; the block copy before it changed no beats.
    EXPECT_EQ(Host.BeatsChangedCount, 1);
}

TEST_F(Dialogs, BeatRangeOnAnEmptySectionDoesNothing) {
    Make(0);
    for (int mode : {0, 1, 3, 4, 5}) {
        TBlockCopyFrm dlg(&Host);
        dlg.SetMode(mode);
        // With no beats the range still allows beat 1, and OK accepts without copying, deleting or
        // recording anything.
        EXPECT_EQ(dlg.StartEdit->maximum(), 1);
        dlg.OkClick();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Section().Count(), 0);
    EXPECT_FALSE(Host.E->CopyRunning());
    EXPECT_FALSE(Host.E->UndoStore->CanUndo());
    // A section that lost beats after the dialog was opened: the range past its end is refused.
    Make(5);
    Host.Current = 4;
    TBlockCopyFrm dlg(&Host);
    dlg.SetMode(5);
    // DeleteFrames(2, 3) removes three beats from index 2 and leaves 2 of the 5, so the beat 5 the
    // dialog still shows lies past the end; OK then deletes nothing more.
    ASSERT_TRUE(Host.E->DeleteFrames(2, 3));
    dlg.OkClick();
    EXPECT_EQ(Section().Count(), 2);
}

TEST_F(Dialogs, BlockClearFillsTheBlockOfTheRangeWithTheFillColour) {
    Make(5);
    Host.Rect = R(2, 1, 4, 3);
    TBlockClearFrm dlg(&Host);
    EXPECT_EQ(dlg.windowTitle(), "块清除");
    // The fill colour starts at black before 0x0000FE is chosen.
    EXPECT_EQ(dlg.FillColorLabel->Color(), 0u);
    dlg.FillColorLabel->SetColor(0x0000FE); // red
    dlg.StartEdit->setValue(2);
    dlg.EndEdit->setValue(1);
    dlg.OkClick();
    EXPECT_EQ(Host.Ui.LastText(), "起始节拍小于结束节拍,请重新选择");
    // The refused range leaves beat 1's block cells holding their marker.
    EXPECT_EQ(Cell(1, 1, 2).R, 'b');

    dlg.EndEdit->setValue(3);
    dlg.OkClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The range 2 to 3 covers indices 1 and 2. Only the block (columns 2 to 4, rows 1 to 3) takes
    // the fill, which the test expects as the raw cell {127, 0, 0}; cells in row 0 or column 5 lie
    // outside it and keep their markers.
    for (int beat = 0; beat < 5; ++beat) {
        const bool inRange = beat == 1 || beat == 2;
        EXPECT_EQ(Cell(beat, 2, 3) == (TCellRGB{127, 0, 0}), inRange) << beat;
        EXPECT_EQ(Cell(beat, 0, 3).R, 'a' + beat); // outside the block
        EXPECT_EQ(Cell(beat, 2, 5).R, 'a' + beat);
    }
    // Block clear leaves no undo record.
    EXPECT_FALSE(Host.E->UndoStore->CanUndo());
}

TEST_F(Dialogs, BlockPasteLimitsAndOverwriteOnlyControls) {
    Make(4);
    Host.Current = 2;
    TBlockPasteFrm dlg(&Host);
    EXPECT_EQ(dlg.windowTitle(), "块粘贴");
    dlg.Prepare();
    // Current beat index 2 makes the start 3.
    EXPECT_EQ(dlg.StartEdit->value(), 3);
    EXPECT_EQ(dlg.TimesEdit->value(), 1);
    EXPECT_EQ(dlg.TimesEdit->minimum(), 1);
    EXPECT_EQ(dlg.TimesEdit->maximum(), 500);
    EXPECT_EQ(dlg.StartEdit->minimum(), 1); // no negative start
    // Insert is the default. The transparent check and the combine group show only while overwrite
    // is chosen.
    EXPECT_TRUE(dlg.InsertChosen());
    EXPECT_EQ(dlg.Direction(), 0);
    EXPECT_EQ(dlg.CombineMode(), 0);
    EXPECT_TRUE(dlg.TransparentCheck->isHidden());
    EXPECT_TRUE(dlg.CombineGroup->isHidden());
    dlg.OverwriteRadio->setChecked(true);
    EXPECT_FALSE(dlg.TransparentCheck->isHidden());
    EXPECT_FALSE(dlg.CombineGroup->isHidden());
    dlg.InsertRadio->setChecked(true);
    EXPECT_TRUE(dlg.CombineGroup->isHidden());
}

TEST_F(Dialogs, BlockPasteInsertsOnTheStartBeatAndOverwritesWithoutRecord) {
    Make(4);
    // This area serves only the copy; the paste goes to the area set next, columns 5 to 6 and rows
    // 2 to 3.
    Host.Rect = R(0, 0, 1, 1);
    ClipBlock(3, 1, R(0, 0, 1, 1)); // the 2 x 2 corner of beat 'd'
    Host.Rect = R(5, 2, 6, 3);
    TBlockPasteFrm dlg(&Host);
    dlg.Prepare();
    // Inserting twice at beat 2 puts two new beats at indices 1 and 2. Each is a copy of beat 'b'
    // with the block's top-left cell at row 2, column 5, and the original 'b' moves to index 3
    // untouched.
    dlg.StartEdit->setValue(2);
    dlg.TimesEdit->setValue(2);
    dlg.OkClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(Section().Count(), 6);
    // The two new beats are copies of beat 'b' with the block pasted in.
    for (int i : {1, 2}) {
        EXPECT_EQ(Cell(i, 2, 5), (TCellRGB{'d', 0, 0})) << i;
        EXPECT_EQ(Cell(i, 0, 0).R, 'b') << i;
    }
    EXPECT_EQ(Cell(3, 2, 5).R, 'b');
    EXPECT_EQ(Host.BeatsChangedCount, 1);

    // The undo count is noted to show that the block overwrite below adds no record.
    const int records = Host.E->UndoStore->Count;
    dlg.Prepare();
    dlg.OverwriteRadio->setChecked(true);
    dlg.SetDirection(0);
    // Overwriting at beat 5 (index 4, now 'c') puts block cell (1, 1) at row 3, column 6; column 7
    // lies past the 2 x 2 block.
    dlg.StartEdit->setValue(5);
    dlg.OkClick();
    EXPECT_EQ(Section().Count(), 6);
    EXPECT_EQ(Cell(4, 3, 6), (TCellRGB{'d', 1, 1}));
    EXPECT_EQ(Cell(4, 3, 7).R, 'c');
    EXPECT_EQ(Host.E->UndoStore->Count, records);
}

TEST_F(Dialogs, BeatPasteOverwriteRecordsOneUndoRecord) {
    Make(10, 2, 3);
    // CopyFrames(0, 3) takes beats 'a' to 'c'.
    ASSERT_TRUE(Host.E->CopyFrames(0, 3));
    Host.E->WaitForCopy();
    TFramePasteFrm dlg(&Host);
    EXPECT_EQ(dlg.windowTitle(), "节拍复制");
    EXPECT_EQ(dlg.TransparentColorLabel->Color(), 0u);
    dlg.Prepare();
    dlg.OverwriteRadio->setChecked(true);
    // Overwriting twice from beat 4 covers indices 3 to 8 with a, b, c, a, b, c and leaves index 9
    // ('j') alone. The whole run is one undo record with start 3 and count 6.
    dlg.StartEdit->setValue(4);
    dlg.TimesEdit->setValue(2);
    dlg.OkClick();
    ASSERT_EQ(Host.E->UndoStore->Count, 1);
    const TUndoRecord& r = Host.E->UndoStore->GetRecord(0);
    EXPECT_EQ(r.Start, 3);
    EXPECT_EQ(r.Count, 6);
    EXPECT_EQ(r.Kind, ukOverwrite);
    EXPECT_EQ(Section().Count(), 10);
    EXPECT_EQ(Cell(3, 0, 0).R, 'a');
    EXPECT_EQ(Cell(8, 0, 0).R, 'c');
    EXPECT_EQ(Cell(9, 0, 0).R, 'j');
    // Undo brings the overwritten beats back.
    ASSERT_TRUE(Host.E->Undo());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Cell(i, 0, 0).R, 'a' + i) << i;
}

TEST_F(Dialogs, BeatPasteWithAnEmptyClipboardRecordsNothing) {
    Make(4, 2, 3);
    TFramePasteFrm dlg(&Host);
    dlg.Prepare();
    dlg.OverwriteRadio->setChecked(true);
    // Overwriting with an empty clipboard changes nothing and records nothing.
    dlg.OkClick();
    EXPECT_FALSE(Host.E->UndoStore->CanUndo());
    EXPECT_EQ(Section().Count(), 4);
    // Inserting at the start of the section, reversed.
    ASSERT_TRUE(Host.E->CopyFrames(1, 2));
    Host.E->WaitForCopy();
    dlg.Prepare();
    dlg.InsertRadio->setChecked(true);
    // Direction 1 pastes the copied 'b' and 'c' in reverse, and start 1 puts them before 'a',
    // giving c, b, a.
    dlg.SetDirection(1);
    dlg.StartEdit->setValue(1);
    dlg.OkClick();
    ASSERT_EQ(Section().Count(), 6);
    EXPECT_EQ(Cell(0, 0, 0).R, 'c');
    EXPECT_EQ(Cell(1, 0, 0).R, 'b');
    EXPECT_EQ(Cell(2, 0, 0).R, 'a');
}

TEST_F(Dialogs, StaggeredPasteMessagesLeaveEverythingAlone) {
    Make(8);
    Host.Rect = R(1, 2, 4, 5);
    TCuoWeiPasteFrm dlg(&Host);
    EXPECT_EQ(dlg.windowTitle(), "错位粘贴");
    EXPECT_EQ(dlg.DirectionBox->itemText(0), "从上到下");
    EXPECT_EQ(dlg.DirectionBox->itemText(1), "从下到上");
    // Mode 1 pastes by columns and relabels the direction list; direction 0 stays chosen after the
    // switch.
    dlg.ModeBox->setCurrentIndex(1);
    EXPECT_EQ(dlg.DirectionBox->itemText(0), "从左到右");
    EXPECT_EQ(dlg.DirectionBox->itemText(1), "从右到左");
    EXPECT_EQ(dlg.DirectionBox->currentIndex(), 0);
    EXPECT_EQ(dlg.StartEdit->value(), 1);
    EXPECT_EQ(dlg.IntervalEdit->value(), 1);
    dlg.ModeBox->setCurrentIndex(0);

    // With an empty block clipboard, the dialog warns without an icon and stays open.
    dlg.OkClick();
    ASSERT_EQ(Host.Ui.Messages.size(), 1u);
    EXPECT_EQ(Host.Ui.Messages[0].Text, "块剪贴板为空");
    EXPECT_EQ(Host.Ui.Messages[0].Caption, "警告");
    EXPECT_EQ(Host.Ui.Messages[0].Icon, TMsgIcon::None);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);

    // Row mode takes a clipboard of one row, so a two-row block is refused. Column mode takes one
    // column, so a row of two columns is refused there.
    ClipBlock(0, 1, R(1, 0, 4, 1)); // two rows
    dlg.OkClick();
    EXPECT_EQ(Host.Ui.LastText(), "块剪贴板的大小必须小于一行");
    ClipBlock(0, 1, R(1, 0, 2, 0)); // one row of two columns
    dlg.ModeBox->setCurrentIndex(1);
    dlg.OkClick();
    EXPECT_EQ(Host.Ui.LastText(), "块剪贴板的大小必须小于一列");
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // None of the refusals touched column 1 in any beat.
    for (int b = 0; b < 8; ++b)
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ(Cell(b, r, 1), (TCellRGB{uint8_t('a' + b), uint8_t(r), 1}));

    // Without block definition nothing is pasted.
    Host.Armed = false;
    // While unarmed, OK accepts and adds no message and no paste.
    const size_t messages = Host.Ui.Messages.size();
    dlg.OkClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Host.Ui.Messages.size(), messages);
}

TEST_F(Dialogs, StaggeredPasteRowsTopToBottom) {
    Make(10);
    ClipBlock(0, 1, R(1, 0, 4, 0)); // row 0, columns 1..4 of beat 'a'
    Host.Rect = R(1, 2, 4, 5);
    TCuoWeiPasteFrm dlg(&Host);
    dlg.StartEdit->setValue(1);
    dlg.IntervalEdit->setValue(2);
    dlg.OkClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(Host.Ui.Messages.empty());
    // Row r of the block is pasted at beat 2 * (r - 2): rows 3, 4, 5 at beats 2, 4, 6.
    for (int b = 0; b < 10; ++b)
        for (int r = 0; r < 8; ++r) {
            // Row 2, the first row of the area, keeps its own cells even at beat 0. Every cell not
            // listed must still carry its own beat, row and column.
            const bool pasted = (r == 3 && b == 2) || (r == 4 && b == 4) || (r == 5 && b == 6);
            // A pasted cell reads {'a', 0, 2}: clipboard column 1 came from grid column 2 of beat
            // 'a'.
            const TCellRGB want = pasted ? TCellRGB{'a', 0, 2} : TCellRGB{uint8_t('a' + b), uint8_t(r), 2};
            EXPECT_EQ(Cell(b, r, 2), want) << "beat " << b << " row " << r;
        }
    // The whole staggered paste notifies the host once.
    EXPECT_EQ(Host.BeatsChangedCount, 1);
}

TEST_F(Dialogs, StaggeredPasteColumnsRightToLeft) {
    Make(8);
    ClipBlock(7, 1, R(0, 1, 0, 3)); // column 0, rows 1..3 of beat 'h'
    Host.Rect = R(4, 1, 9, 3);
    TCuoWeiPasteFrm dlg(&Host);
    // Column mode, right to left, with the default start 1 and interval 1.
    dlg.ModeBox->setCurrentIndex(1);
    dlg.DirectionBox->setCurrentIndex(1);
    dlg.OkClick();
    // Columns 8 down to 4 at beats 1 .. 5; column 9 is the source.
    for (int b = 0; b < 8; ++b)
        for (int c = 0; c < 12; ++c) {
            // Beat b takes column 9 - b, so columns 8 down to 4 are pasted at beats 1 to 5. Each
            // pasted cell is clipboard row 1, which came from row 2, column 0 of 'h'.
            const bool pasted = c >= 4 && c <= 8 && b == 9 - c;
            const TCellRGB want = pasted ? TCellRGB{'h', 2, 0} : TCellRGB{uint8_t('a' + b), 2, uint8_t(c)};
            EXPECT_EQ(Cell(b, 2, c), want) << "beat " << b << " column " << c;
        }
}

TEST_F(Dialogs, StaggeredPasteOfTheWrongWidthWarnsOnce) {
    Make(8);
    ClipBlock(0, 1, R(1, 0, 2, 0)); // one row of two columns
    Host.Rect = R(1, 2, 4, 7);      // four columns
    TCuoWeiPasteFrm dlg(&Host);
    // A clipboard row two columns wide against an area four columns wide warns once and pastes
    // nothing, so beat 1 keeps its own marker.
    dlg.OkClick();
    EXPECT_EQ(Host.Ui.Messages.size(), 1u);
    EXPECT_EQ(Cell(1, 3, 1).R, 'b');
}

// ---------------------------------------------------------------- the block-action window

TEST_F(Dialogs, BlockActionWindowEnablesAGroupOnlyWhenItsButtonIsPressed) {
    // The grid is 8 x 32, as in the geometry tests, so the window's steps can be checked against
    // those cases.
    Make(1, 8, 32);
    Host.Rect = R(2, 2, 5, 5);
    TBlockActionFrm frm(&Host);
    EXPECT_EQ(frm.windowTitle(), "块操作");
    EXPECT_TRUE(frm.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(frm.Horizontal());
    EXPECT_EQ(frm.SpinEdit1->minimum(), 1);
    EXPECT_EQ(frm.SpinEdit1->maximum(), 200);
    EXPECT_EQ(frm.SpinEdit1->value(), 1);
    // No direction button works until its group's button is pressed.
    for (int tag = 1; tag <= 8; ++tag)
        EXPECT_FALSE(frm.GrowButtons[tag]->isEnabled() || frm.ShrinkButtons[tag]->isEnabled() ||
                     frm.MoveButtons[tag]->isEnabled());
    EXPECT_EQ(frm.GrowButtons[1]->objectName(), "SpeedBDUL");
    EXPECT_EQ(frm.ShrinkButtons[1]->objectName(), "SpeedBXDR");
    EXPECT_EQ(frm.MoveButtons[8]->objectName(), "SpeedBMLeft");

    frm.GrowGroupButton->click();
    EXPECT_TRUE(frm.SpeedBDCenter->isEnabled());
    frm.SpinEdit1->setValue(3);
    // Growing up-left by 3 repeats the first geometry case: the block clamps to R(0, 0, 5, 5), the
    // host is told once, and only tags 4 to 6 stay enabled.
    frm.GrowButtons[1]->click();
    EXPECT_EQ(Host.Rect, R(0, 0, 5, 5));
    EXPECT_EQ(Host.GridChangedCount, 1);
    for (int tag = 1; tag <= 8; ++tag)
        EXPECT_EQ(frm.GrowButtons[tag]->isEnabled(), tag >= 4 && tag <= 6) << tag;
    EXPECT_FALSE(frm.SpeedBDCenter->isEnabled());
    // The move group still waits for its own button.
    EXPECT_FALSE(frm.MoveButtons[4]->isEnabled());
    frm.MoveGroupButton->click();
    // Moving right by 3 keeps the 6 x 6 size, now at columns 3 to 8.
    frm.MoveButtons[4]->click();
    EXPECT_EQ(Host.Rect, R(3, 0, 8, 5));
    EXPECT_FALSE(frm.SpeedBMCent->isEnabled());
    frm.ShrinkGroupButton->click();
    frm.SpinEdit1->setValue(10);
    // Shrinking right by 10 stops at the left column, 3. The horizontal shrink is then disabled
    // while the vertical one stays enabled.
    frm.ShrinkButtons[4]->click();
    EXPECT_EQ(Host.Rect, R(3, 0, 3, 5));
    EXPECT_FALSE(frm.ShrinkButtons[4]->isEnabled());
    EXPECT_TRUE(frm.ShrinkButtons[2]->isEnabled());
    EXPECT_FALSE(frm.SpeedBXcent->isEnabled());

    // The horizontal kind shares the title.
    THBlockActionFrm h(&Host);
    EXPECT_TRUE(h.Horizontal());
    EXPECT_EQ(h.windowTitle(), "块操作");

    // Both layouts leave the title bar room for the whole title, in a large font too.
    const QFont before = QApplication::font();
    // 0 keeps the application's font as it is. The font is put back after the loop, so later tests
    // see it unchanged.
    for (int points : {0, 24}) {
        QFont font = before;
        if (points) font.setPointSize(points);
        QApplication::setFont(font);
        for (QWidget* w : {static_cast<QWidget*>(&frm), static_cast<QWidget*>(&h)}) {
            w->show();
            QApplication::processEvents();
            EXPECT_GE(w->width(), WindowCheck::TitleBarWidth(w->windowTitle()))
                << points << " " << w->metaObject()->className();
        }
    }
    QApplication::setFont(before);
}

// ---------------------------------------------------------------- the editor window

struct BlockWindow : ::testing::Test {
    ScriptedHostUi ui;
    TProgramFrm frm;
    TFrameDataLayer* layer = nullptr;

    // The window is shown and made active before the layer is made. Six beats of 4 x 5 cells, 10
    // pixels each, give the dialogs something to act on.
    void SetUp() override {
        frm.SetHostUi(&ui);
        frm.resize(900, 700);
        frm.show();
        Activate();
        layer = frm.Engine->NewLayer(4, 5);
        layer->CellWidth = layer->CellHeight = 10;
        for (int i = 0; i < 6; ++i)
            layer->CurrentSection()->Add(Beat(4, 5, 'a' + i));
        frm.LayerGeometryChanged();
        frm.UpdateBeatRange();
    }
    // Makes the window the active one, so that its shortcuts apply.
    void Activate() {
        frm.activateWindow();
        // Up to 100 rounds of 10 ms each give the window time to become active; the loop stops as
        // soon as it is.
        for (int i = 0; i < 100 && QApplication::activeWindow() != &frm; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Runs action while noting the caption of the modal dialog it opens (then cancelled).
    QString ModalCaption(const std::function<void()>& action) {
        // The zero timer fires inside the modal loop that the action starts, so it must be started
        // before the action runs. If no modal widget opens, the caption stays empty.
        QString caption;
        QTimer closer; // stops with this function, so it never outlives caption
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [&caption] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                caption = w->windowTitle();
                static_cast<QDialog*>(w)->reject();
            }
        });
        closer.start(0);
        action();
        return caption;
    }
    // A single entry means no other enabled action shares the shortcut.
    QList<QAction*> EnabledWith(const QKeySequence& key) {
        QList<QAction*> out;
        for (QAction* a : frm.findChildren<QAction*>())
            if (a->isEnabled() && a->shortcut() == key) out << a;
        return out;
    }
};

TEST_F(BlockWindow, BeatAndBlockGroupsEnableExclusively) {
    const QKeySequence copy(Qt::CTRL | Qt::Key_C), cut(Qt::CTRL | Qt::Key_X), paste(Qt::CTRL | Qt::Key_V);
    // Either state enables one group and disables the other, and each of Ctrl+C, Ctrl+X and Ctrl+V
    // lands on exactly one enabled action.
    for (bool active : {true, false}) {
        frm.SetBlockActive(active);
        for (QAction* a : {frm.ActionCopy, frm.ActionCut, frm.ActionPaste, frm.ActionDel})
            EXPECT_EQ(a->isEnabled(), !active) << a->text().toStdString();
        for (QAction* a : {frm.BlockCopyAction, frm.BlockCutAction, frm.BlockPasteAction,
                           frm.BlockClearAction, frm.BlockCuoWeiAction})
            EXPECT_EQ(a->isEnabled(), active) << a->text().toStdString();
        EXPECT_EQ(EnabledWith(copy), QList<QAction*>{active ? frm.BlockCopyAction : frm.ActionCopy});
        EXPECT_EQ(EnabledWith(cut), QList<QAction*>{active ? frm.BlockCutAction : frm.ActionCut});
        EXPECT_EQ(EnabledWith(paste), QList<QAction*>{active ? frm.BlockPasteAction : frm.ActionPaste});
    }
}

TEST_F(BlockWindow, CtrlCReachesTheEnabledGroup) {
    auto ctrlC = [this] {
        // The key press goes to the focused widget, or to the image view when nothing has focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frm.ImgView;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
        QApplication::sendEvent(target, &press);
    };
    frm.SetBlockActive(false);
    Activate();
    EXPECT_EQ(ModalCaption(ctrlC), "节拍复制");
    // With a block set and block mode on, the same key opens the block copy dialog.
    frm.BlockRect = R(1, 1, 2, 2);
    frm.SetBlockActive(true);
    Activate();
    EXPECT_EQ(ModalCaption(ctrlC), "块复制");
}

TEST_F(BlockWindow, CommandsOpenTheirDialogs) {
    // Each command opens a modal dialog that its caption identifies; the beat paste dialog's
    // caption is 节拍复制.
    frm.SetCurrentBeat(2);
    EXPECT_EQ(ModalCaption([this] { frm.ActionCutExecute(); }), "节拍剪切");
    EXPECT_EQ(ModalCaption([this] { frm.ActionDelExecute(); }), "节拍删除");
    EXPECT_EQ(ModalCaption([this] { frm.ActionPasteExecute(); }), "节拍复制");
    EXPECT_EQ(ModalCaption([this] { frm.BlockCutActionExecute(); }), "块剪切");
    EXPECT_EQ(ModalCaption([this] { frm.BlockPasteActionExecute(); }), "块粘贴");
    EXPECT_EQ(ModalCaption([this] { frm.BlockCuoWeiActionExecute(); }), "错位粘贴");
    EXPECT_EQ(ModalCaption([this] { frm.BlockClearActionExecute(); }), "块清除");
    // The paste dialogs are kept and show the current beat again on every showing.
    TBlockPasteFrm* paste = nullptr;
    // The beat paste dialog is itself a TBlockPasteFrm, so the block one is found as the child
    // that is not a TFramePasteFrm.
    for (TBlockPasteFrm* d : frm.findChildren<TBlockPasteFrm*>())
        if (!qobject_cast<TFramePasteFrm*>(d)) paste = d;
    ASSERT_NE(paste, nullptr);
    paste->StartEdit->setValue(6);
    // Current beat index 1 shows as start 2 when the dialog opens again, replacing the 6 typed
    // before.
    frm.SetCurrentBeat(1);
    EXPECT_EQ(ModalCaption([this] { frm.BlockPasteActionExecute(); }), "块粘贴");
    EXPECT_EQ(paste->StartEdit->value(), 2);
    EXPECT_EQ(frm.findChildren<TBlockPasteFrm*>().size(), 2); // the block one and the beat one
    // The beat-range dialogs are freed when closed.
    EXPECT_EQ(frm.findChildren<TBlockCopyFrm*>().size(), 0);
}

TEST_F(BlockWindow, StaggeredPasteFollowsTheBlockDefinitionCommand) {
    // Presses "确定" in the staggered paste dialog the command opens, then cancels what stays open.
    auto run = [this] {
        QTimer ok;
        ok.setSingleShot(true);
        QObject::connect(&ok, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<TCuoWeiPasteFrm*>(QApplication::activeModalWidget())) {
                d->OkButton->click();
                // A refused OK leaves the dialog open, so it is rejected to end the modal loop.
                if (d->isVisible()) d->reject();
            }
        });
        ok.start(0);
        frm.BlockCuoWeiActionExecute();
    };
    frm.BlockRect = R(0, 0, 4, 3);
    frm.SetBlockActive(true);
    run(); // block definition not armed: nothing is pasted, no message
    EXPECT_TRUE(ui.Messages.empty());
    // BlockSetActionExecute arms block definition, so the same OK now reaches the clipboard check.
    frm.BlockSetActionExecute();
    run();
    EXPECT_EQ(ui.LastText(), "块剪贴板为空");
}

TEST_F(BlockWindow, BlockActionWindowSwitchesLayoutAndMovesTheBlock) {
    frm.BlockModeActionExecute(); // no block: nothing
    EXPECT_EQ(frm.findChild<TBlockActionFrm*>(), nullptr);
    frm.BlockRect = R(1, 1, 2, 2);
    frm.SetBlockActive(true);
    frm.BlockModeActionExecute();
    auto* v = frm.findChild<TBlockActionFrm*>();
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->Horizontal());
    EXPECT_TRUE(v->isVisible());
    frm.BlockModeActionExecute(); // still one
    EXPECT_EQ(frm.findChildren<TBlockActionFrm*>().size(), 1);

    // The layout button swaps the window for the other layout. Once the deferred deletion runs,
    // one window remains, now the horizontal kind.
    v->LayoutButton->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto windows = frm.findChildren<TBlockActionFrm*>();
    ASSERT_EQ(windows.size(), 1);
    TBlockActionFrm* h = windows[0];
    EXPECT_TRUE(h->Horizontal());
    EXPECT_NE(qobject_cast<THBlockActionFrm*>(h), nullptr);
    h->MoveGroupButton->click();
    // Tag 5 moves down-right by the default step of 1, from R(1, 1, 2, 2) to R(2, 2, 3, 3).
    h->MoveButtons[5]->click();
    EXPECT_EQ(frm.BlockRect, R(2, 2, 3, 3));

    h->LayoutButton->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(frm.findChildren<TBlockActionFrm*>().size(), 1);
    EXPECT_FALSE(frm.findChild<TBlockActionFrm*>()->Horizontal());
    // Closing frees the window once the deferred deletes run.
    frm.findChild<TBlockActionFrm*>()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frm.findChild<TBlockActionFrm*>(), nullptr);
}

} // namespace
