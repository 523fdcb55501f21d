/*
 * Tests the palette stacking command, which opens the TDuijiMUFrm dialog over a fresh 3-row by
 * 8-column layer and plays it through a callback that returns the dialog's result. Choose is the
 * shared path for picking a direction by its list text, setting the stack count and pressing
 * Button1. Each case then checks the frames the command appended to the current section, any
 * warning the scripted UI collected and whether the dialog closed. Refused input leaves the dialog
 * open with a rejected result, so those callbacks must press Button2 themselves to end the run.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QScrollBar>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "EditorDialogTest.h"
#include "platform/ScriptedHostUi.h"
#include "studio/app/ProgramUnit.h"
#include "studio/app/duijiMuUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"

namespace {

// Distinct non-zero colours, so comparing a cell against 0 tells a lit cell from an unlit one.
const TColor Red = 0x0000FE, Green = 0x00FE00, Blue = 0xFE0000;

// The editor over one layer of 3 rows x 8 columns, and the palette stacking command.
struct PaletteStackDialog : EditorDialogTest<TDuijiMUFrm> {
    void SetUp() override { OpenLayer(3, 8); }
    // The callback plays the dialog once it is up and returns the code the dialog ends with.
    void Run(const std::function<int(TDuijiMUFrm&)>& answer) {
        RunCommand(TProgramCommand::PaletteStack, answer);
    }
    // Looks the direction up by its exact list text and expects one match. A rejected result here
    // means the dialog refused the input and is still open.
    static int Choose(TDuijiMUFrm& d, const QString& kind, int count) {
        const auto items = d.ListBox1->findItems(kind, Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1);
        d.ListBox1->setCurrentItem(items.front());
        d.SpinEdit1->setValue(count);
        d.Button1->click();
        return d.result();
    }
};

TEST_F(PaletteStackDialog, StartsWithItsDefaultsAndTheFirstWayChosen) {
    Run([](TDuijiMUFrm& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("调色板堆积木"));
        EXPECT_EQ(d.ListBox1->count(), 8);
        EXPECT_EQ(d.ListBox1->item(0)->text(), QStringLiteral("从左到右"));
        EXPECT_EQ(d.ListBox1->item(7)->text(), QStringLiteral("右下到左上"));
        // The entry the list shows in hand is the one chosen.
        EXPECT_EQ(d.ListBox1->currentRow(), 0);
        // The selection must hold exactly the first entry, not merely have it as the current row.
        EXPECT_EQ(d.ListBox1->selectedItems(), QList<QListWidgetItem*>{d.ListBox1->item(0)});
        EXPECT_EQ(d.SpinEdit1->minimum(), 1);
        EXPECT_EQ(d.SpinEdit1->maximum(), 500);
        EXPECT_EQ(d.SpinEdit1->value(), 1);
        d.Button2->click();
        return d.result();
    });
    // Button2 closes the dialog without stacking, so the section stays empty.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Section().Count(), 0);
}

TEST_F(PaletteStackDialog, EmptyPaletteIsRefusedAndTheDialogStaysOpen) {
    Run([](TDuijiMUFrm& d) {
        const int result = Choose(d, QStringLiteral("从左到右"), 1);
        EXPECT_EQ(result, QDialog::Rejected); // not closed with OK
        // The refusal left the dialog open, so it is cancelled here to end the run.
        d.Button2->click();
        return d.result();
    });
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, QStringLiteral("调色板为空,请选择颜色"));
    EXPECT_EQ(ui.Messages[0].Caption, QStringLiteral("警告"));
    EXPECT_EQ(ui.Messages[0].Icon, TMsgIcon::Warning);
    EXPECT_EQ(Section().Count(), 0);
}

TEST_F(PaletteStackDialog, OkRunsTheWayShownChosenAndNothingWhenNoneIs) {
    // Both passes share one section, so frames are counted against the total taken before each
    // run.
    for (bool deselected : {false, true}) {
        SCOPED_TRACE(deselected ? "nothing chosen" : "as opened");
        frm.SetPalette({Red, Green});
        const int before = Section().Count();
        Run([deselected](TDuijiMUFrm& d) {
            if (deselected) d.ListBox1->clearSelection();
            d.Button1->click();
            return d.result();
        });
        // Left to right over 8 columns: 8 fill beats, then 7 passes of one step.
        EXPECT_EQ(Section().Count() - before, deselected ? 0 : 8 + 7);
        EXPECT_TRUE(ui.Messages.empty());
    }
}

TEST_F(PaletteStackDialog, BlockRightToLeftEntersAtTheBlocksRightEdge) {
    frm.SetPalette({Red, Green, Blue});
    // Left, top, right, bottom: columns 5 to 7 on rows 1 and 2, giving 3 columns and 3 fill beats.
    frm.BlockRect = TGridRect{5, 1, 7, 2};
    frm.SetBlockActive(true);
    int result = -1;
    Run([&](TDuijiMUFrm& d) { return result = Choose(d, QStringLiteral("从右到左"), 1); });
    EXPECT_EQ(result, QDialog::Accepted);
    // 3 fill beats, then passes c = 2 and c = 1 of 2 steps each.
    ASSERT_EQ(Section().Count(), 3 + 2 * 2);
    const TFrameData& first = *Section().GetFrame(0);
    // Red enters at column 7, the block's right edge, on both block rows.
    EXPECT_EQ(first.GetColor(1, 7), Red);
    EXPECT_EQ(first.GetColor(2, 7), Red);
    EXPECT_EQ(first.GetColor(1, 6), 0u);
    EXPECT_EQ(first.GetColor(0, 7), 0u); // outside the block
    const TFrameData& third = *Section().GetFrame(2);
    // By the third beat red has moved on to column 5 and blue has entered at 7, while column 4 is
    // outside the block and stays dark.
    EXPECT_EQ(third.GetColor(1, 7), Blue);
    EXPECT_EQ(third.GetColor(1, 5), Red);
    EXPECT_EQ(third.GetColor(1, 4), 0u);
    // Seven frames give a scroll range ending at 7 - 1 = 6.
    EXPECT_EQ(frm.ScrollBar1->maximum(), 6);
}

TEST_F(PaletteStackDialog, DiagonalOverTheWholeGridLightsTheCornerFirst) {
    frm.SetPalette({Red, Green});
    Run([&](TDuijiMUFrm& d) { return Choose(d, QStringLiteral("左上到右下"), 1); });
    // 10 diagonals: 10 fill beats and 9 passes of one step.
    ASSERT_EQ(Section().Count(), 10 + 9);
    const TFrameData& first = *Section().GetFrame(0);
    EXPECT_EQ(first.GetColor(0, 0), Red);
    int lit = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 8; ++c)
            lit += first.GetColor(r, c) != 0;
    // Only the top-left corner is lit on the first beat.
    EXPECT_EQ(lit, 1);
}

TEST_F(PaletteStackDialog, TooManyBeatsAreRefusedWithTheDialogOpen) {
    // A palette of 2000 colours over 1000 columns with stack count 1 asks for
    // 1000 + 999 * 1999 beats of 1000 x 1000 cells: far more than a section holds.
    layer = frm.Engine->NewLayer(1000, 1000);
    std::vector<TColor> palette(2000, Red);
    frm.SetPalette(palette);
    int result = -1;
    Run([&](TDuijiMUFrm& d) {
        result = Choose(d, QStringLiteral("从左到右"), 1);
        d.Button2->click();
        return d.result();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(ui.LastText(), QStringLiteral("节拍太多,无法生成"));
    EXPECT_EQ(layer->CurrentSection()->Count(), 0);
}

} // namespace
