/*
 * Drives the jumping flames dialog through the grid editor's Flames command on a 4 x 5 layer. The
 * tests cover the defaults, the count fields of the custom line choice, the empty-palette warning
 * and the beats generated for a block and for column groups. They also check the cap colour and a
 * run too large to generate. Every test answers the dialog inside Run's callback. Generate fixes
 * the random seed and turns off reseeding from the clock, so the beats can be compared with
 * TJumpFlames run directly.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

#include "grid/EffectBeats.h"
#include "EditorDialogTest.h"
#include "platform/ScriptedHostUi.h"
#include "editors/FireUnit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/JumpFlames.h"

namespace {

// A palette holding only Green gives raw cells {0, 127, 0} in CapTakesTheChosenColour, so the
// first raw channel comes from the low byte.
const TColor Red = 0x0000FE, Green = 0x00FE00, Blue = 0xFE0000;

// The editor over one layer of 4 rows x 5 columns, and the jumping flames command.
struct FireDialog : EditorDialogTest<TFireFrm> {
    void SetUp() override { OpenLayer(4, 5); }
    void Run(const std::function<int(TFireFrm&)>& answer) {
        RunCommand(TProgramCommand::Flames, answer);
    }
    // Buttons are picked by id within each group, not by text. The return value is the dialog's
    // result after OK, which stays Rejected when a run is refused and the dialog stays open.
    static int Generate(TFireFrm& d, int lines, int kind, int direction, int beats, uint32_t seed) {
        d.Random.SetSeed(seed);
        d.ReseedFromClock = false;
        d.RadioGroup3->button(direction)->click();
        d.RadioGroup2->button(kind)->click();
        d.RadioGroup1->button(lines)->click();
        d.SpinEdit1->setValue(beats);
        d.BtnOK->click();
        return d.result();
    }
    // Reads raw cells from top to bottom, so two columns compare equal only when every row matches
    // in that beat.
    std::vector<TCellRGB> Column(int beat, int c) {
        std::vector<TCellRGB> col;
        for (int r = 0; r < layer->Rows(); ++r)
            col.push_back(Section().GetFrame(beat)->GetRaw(r, c));
        return col;
    }
};

TEST_F(FireDialog, StartsWithItsDefaultsAndTheCountsHidden) {
    Run([](TFireFrm& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("跳动火焰设置"));
        EXPECT_EQ(d.RadioGroup1->checkedButton()->text(), QStringLiteral("所有列"));
        EXPECT_EQ(d.RadioGroup2->checkedButton()->text(), QStringLiteral("颜色块新跳动"));
        EXPECT_EQ(d.RadioGroup3->checkedButton()->text(), QStringLiteral("列方向"));
        EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("白色"));
        EXPECT_EQ(d.ComboBox1->count(), 7);
        EXPECT_EQ(d.CapColor(), 0xFFFFFFu);
        EXPECT_EQ(d.SpinEdit1->value(), 200);
        EXPECT_EQ(d.SpinEdit1->minimum(), 1);
        EXPECT_EQ(d.SpinEdit1->maximum(), 1000);
        EXPECT_EQ(d.SpinEdit2->value(), 1);
        EXPECT_EQ(d.SpinEdit3->value(), 0);
        EXPECT_TRUE(d.SpinEdit2->isHidden());
        EXPECT_TRUE(d.Label3->isHidden());
        // Cancelling must add no beats, which the section count checks after the dialog returns.
        d.BtnCancel->click();
        return d.result();
    });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Section().Count(), 0);
}

TEST_F(FireDialog, CustomShowsTheCountsLimitedToTheLinesOfTheDirection) {
    struct Case {
        int Direction;
        bool Block;
        int Max;
    };
    // Max is the line count minus one: 5 columns give 4, 4 rows give 3, and a block covering
    // columns 1 to 2 gives 1.
    const Case cases[] = {
        {1, false, 4}, // columns of the 5-column grid
        {0, false, 3}, // rows of the 4-row grid
        {1, true, 1},  // a block 2 columns wide
    };
    for (const Case& c : cases) {
        // The block rectangle is set on every pass but is only made active in the third case.
        frm.BlockRect = TGridRect{1, 0, 2, 3};
        frm.SetBlockActive(c.Block);
        Run([&](TFireFrm& d) {
            d.RadioGroup3->button(c.Direction)->click();
            d.RadioGroup1->button(2)->click();
            EXPECT_FALSE(d.SpinEdit2->isHidden());
            EXPECT_FALSE(d.Label2->isHidden());
            EXPECT_EQ(d.SpinEdit2->minimum(), 1);
            EXPECT_EQ(d.SpinEdit2->maximum(), c.Max);
            EXPECT_EQ(d.SpinEdit3->minimum(), 0);
            EXPECT_EQ(d.SpinEdit3->maximum(), c.Max);
            // Switching the lines group back to id 0 hides the count fields again.
            d.RadioGroup1->button(0)->click();
            EXPECT_TRUE(d.SpinEdit2->isHidden());
            EXPECT_TRUE(d.Label2->isHidden());
            d.BtnCancel->click();
            return d.result();
        });
    }
}

TEST_F(FireDialog, EmptyPaletteWarnsAndCloses) {
    int result = -1;
    // No palette has been set, so the run is refused with a warning, yet the dialog still returns
    // Accepted.
    Run([&](TFireFrm& d) { return result = Generate(d, 1, 3, 1, 10, 1); });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, QStringLiteral("调色板中颜色为空"));
    EXPECT_EQ(ui.Messages[0].Caption, QStringLiteral("警告"));
    EXPECT_EQ(ui.Messages[0].Icon, TMsgIcon::None);
    EXPECT_EQ(Section().Count(), 0);
}

TEST_F(FireDialog, BlockRunAppendsTheGeneratorsBeatsInsideTheBlock) {
    using namespace EffectBeats;
    frm.SetPalette({Red, Green, Blue});
    frm.BlockRect = TGridRect{1, 1, 3, 3};
    frm.SetBlockActive(true);
    int result = -1;
    // "奇数列", "颜色块老跳动", "列方向", 30 beats.
    Run([&](TFireFrm& d) { return result = Generate(d, 0, 1, 1, 30, 77); });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(Section().Count(), 30);
    // 30 beats give a scroll bar whose last position is 29.
    EXPECT_EQ(frm.ScrollBar1->maximum(), 29);

    // The expected beats are rebuilt with the same seed 77, the same three colours and a cap of
    // 0xFFFFFF, so every cell must match what the generator makes for the block.
    TRandom rng(77);
    TJumpFlames flames(rng, {Red, Green, Blue}, 0xFFFFFF);
    flames.ReseedFromClock = false;
    TStudioBeats expected(4, 5);
    TFrameArray frames;
    flames.FlamesByColumn(TGridRect{1, 1, 3, 3}, 30, false, true, false, frames);
    // AppendFrames places the block-sized frames at the block's position in 4 x 5 beats, leaving
    // the cells outside the block dark.
    AppendFrames(expected, frames, RectLTRB(1, 1, 3, 3));
    for (int i = 0; i < 30; ++i)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c)
                ASSERT_EQ(Section().GetFrame(i)->GetColor(r, c), expected.Beat(i)->GetColor(r, c))
                    << i << ":" << r << "," << c;
    // Column 2 of the block (an odd line) and everything outside the block stay black.
    for (int i = 0; i < 30; ++i)
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(Section().GetFrame(i)->GetColor(r, 2), 0u);
            EXPECT_EQ(Section().GetFrame(i)->GetColor(0, r), 0u);
        }
}

TEST_F(FireDialog, CustomGroupsCopyTheirFirstColumn) {
    frm.SetPalette({Red, Green, Blue});
    Run([&](TFireFrm& d) {
        d.RadioGroup1->button(2)->click();
        // Per the checks below, a count of 2 and an offset of 1 give groups at columns 0 to 1 and
        // 3 to 4, each repeating its first column, with column 2 dark between them.
        d.SpinEdit2->setValue(2);
        d.SpinEdit3->setValue(1);
        return Generate(d, 2, 0, 1, 60, 5);
    });
    ASSERT_EQ(Section().Count(), 60);
    bool differ = false;
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(Column(i, 0), Column(i, 1));
        EXPECT_EQ(Column(i, 3), Column(i, 4));
        EXPECT_EQ(Column(i, 2), std::vector<TCellRGB>(4));
        // This proves the two groups are not the same copy in every beat.
        differ = differ || Column(i, 0) != Column(i, 3);
    }
    EXPECT_TRUE(differ);
}

TEST_F(FireDialog, CapTakesTheChosenColour) {
    frm.SetPalette({Green});
    Run([&](TFireFrm& d) {
        d.ComboBox1->setCurrentText(QStringLiteral("红色"));
        // Choosing the entry changes CapColor at once, before OK is pressed.
        EXPECT_EQ(d.CapColor(), 0x0000FFu);
        // "颜色块新跳动" in rows: every cycle is a one-cell flame at the right edge with the
        // cap two cells to its left, then the cap alone one cell further right.
        return Generate(d, 1, 3, 0, 2, 9);
    });
    ASSERT_EQ(Section().Count(), 2);
    // Both the palette's 0xFE and the cap's 0xFF read as 127 in a raw channel here; dark{} is all
    // zero.
    const TCellRGB red{127, 0, 0}, green{0, 127, 0}, dark{};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(Section().GetFrame(0)->GetRaw(r, 4), green);
        EXPECT_EQ(Section().GetFrame(0)->GetRaw(r, 2), red);
        EXPECT_EQ(Section().GetFrame(1)->GetRaw(r, 4), dark);
        EXPECT_EQ(Section().GetFrame(1)->GetRaw(r, 3), red);
    }
}

TEST_F(FireDialog, RunTooLargeForItsFramesIsRefusedWithTheDialogOpen) {
    // 1000 beats of 1000 x 1000 cells fit a section, but not one frame array.
    layer = frm.Engine->NewLayer(1000, 1000);
    frm.SetPalette({Red});
    int result = -1;
    Run([&](TFireFrm& d) {
        // Generate returns Rejected because the refusal leaves the dialog open; Cancel then closes
        // it so RunCommand can return.
        result = Generate(d, 1, 3, 1, 1000, 1);
        d.BtnCancel->click();
        return d.result();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    // LastText is the text of the last message the UI showed.
    EXPECT_EQ(ui.LastText(), QStringLiteral("花样的节拍太多,无法生成"));
    EXPECT_EQ(layer->CurrentSection()->Count(), 0);
}

} // namespace
