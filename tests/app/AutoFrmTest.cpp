// The automatic patterns window: opening, the area checks, each page's run and its refusals.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "platform/ScriptedHostUi.h"
#include "editors/AutoFrmunit.h"
#include "studio/app/ProgramAutoHost.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/AutoProgram.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "support/WindowCheck.h"

namespace {

// The colour the area pages are expected to draw with. The colour-name checks below keep red in
// the low byte, as 黄 gives 0x00FEFE and 青 gives 0xFEFE00.
constexpr uint32_t kRed = 0x0000FE;
// Three distinct non-black colours, none equal to kRed, so Grid marks them '?' unless one is
// passed as the lit colour. The palette pages take them in this order.
const std::vector<TColor> kPalette = {0x000002, 0x000400, 0x060000};

// Each test builds a fresh program window over the scripted UI, so the messages the window raises
// can be read back from ui.Messages. layer stays null until Open runs.
struct AutoPatterns : ::testing::Test {
    ScriptedHostUi ui;
    TProgramFrm frm;
    TFrameDataLayer* layer = nullptr;

    // Open must come first in every test. It makes a rows x cols layer with 4-pixel cells, reports
    // the new geometry so the window's area limits can follow the grid, and only then opens the
    // patterns window through N18Click, which sets AutoFrm. A failing ASSERT here ends only this
    // helper, not the calling test.
    void Open(int rows, int cols) {
        frm.SetHostUi(&ui);
        layer = frm.Engine->NewLayer(rows, cols);
        layer->CellWidth = layer->CellHeight = 4;
        frm.LayerGeometryChanged();
        frm.N18Click();
        ASSERT_NE(AutoFrm, nullptr);
    }
    // Closing only schedules the window's deletion; delivering the deferred deletes here frees it
    // while frm still exists.
    void TearDown() override {
        if (AutoFrm) AutoFrm->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TSection& Section() { return *layer->CurrentSection(); }
    // Beats are counted in the layer's current section, which each pattern run appends to.
    int Beats() { return Section().Count(); }
    /// Beat i as rows of '#' (the colour given), '.' (black) and '?' (anything else).
    std::vector<std::string> Grid(int i, uint32_t lit = kRed) {
        std::vector<std::string> out;
        const TFrameData* beat = Section().GetFrame(i);
        for (int r = 0; r < layer->Rows(); ++r) {
            std::string row;
            for (int c = 0; c < layer->Cols(); ++c) {
                const uint32_t colour = beat->GetColor(r, c);
                // A lit colour that no cell has, such as 1, turns every coloured cell into '?', so
                // a grid of dots proves a beat wholly black.
                row += colour == lit ? '#' : colour == 0 ? '.' : '?';
            }
            out.push_back(row);
        }
        return out;
    }
    // Starts are set before sizes because a new start resets the size to the rest of the grid, as
    // the opening test shows; sizes set first would be lost.
    static void Area(TAutoFrm::TAreaFields& f, int startRow, int startCol, int rows, int cols) {
        f.StartRow->setValue(startRow);
        f.StartCol->setValue(startCol);
        f.Rows->setValue(rows);
        f.Cols->setValue(cols);
    }
};

} // namespace

TEST_F(AutoPatterns, OpeningSetsTheAreaAndTheLimitsAndClosingFreesTheWindow) {
    Open(10, 12);
    // On a 10 x 12 grid every area page starts with the whole grid, and its start spins run up to
    // the grid size, so starts count from 1.
    for (TAutoFrm::TAreaFields* f : {&AutoFrm->LaMu, &AutoFrm->BaiYe, &AutoFrm->DuiJiMu, &AutoFrm->DiShui}) {
        EXPECT_EQ(f->Rows->value(), 10);
        EXPECT_EQ(f->Cols->value(), 12);
        EXPECT_EQ(f->StartRow->maximum(), 10);
        EXPECT_EQ(f->StartCol->maximum(), 12);
    }
    EXPECT_EQ(AutoFrm->FigHeight->value(), 10);
    EXPECT_EQ(AutoFrm->FigWidth->value(), 12);
    // Page 1 is the one shown on opening.
    EXPECT_EQ(AutoFrm->PageControl->currentIndex(), 1);
    EXPECT_EQ(AutoFrm->windowTitle(), QStringLiteral("自动花样"));
    // A new start leaves the rest of the grid as the area.
    AutoFrm->BaiYe.StartRow->setValue(3);
    EXPECT_EQ(AutoFrm->BaiYe.Rows->value(), 8);
    AutoFrm->BaiYe.StartCol->setValue(5);
    EXPECT_EQ(AutoFrm->BaiYe.Cols->value(), 8);
    // A second opening keeps the window and its palette cursor.
    TAutoFrm* first = AutoFrm;
    first->PaletteCursor = 2;
    // A second N18Click reuses the open window but puts the area back to all 10 rows, undoing the
    // start of 3 set above.
    frm.N18Click();
    EXPECT_EQ(AutoFrm, first);
    EXPECT_EQ(AutoFrm->BaiYe.Rows->value(), 10);
    // Cancel on page 4 closes the window; once its deferred deletion runs, AutoFrm reads null.
    AutoFrm->CancelButtons[4]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(AutoFrm, nullptr);
    frm.N18Click();
    ASSERT_NE(AutoFrm, nullptr);
    // A new window starts its palette cursor at 0, so the cursor lasts only as long as one window.
    EXPECT_EQ(AutoFrm->PaletteCursor, 0);
}

TEST_F(AutoPatterns, ColourAndAreaChecksComeFirst) {
    Open(10, 10);
    TAutoFrm& w = *AutoFrm;
    // Equal colour texts are refused before the area is looked at.
    w.LaMu.Back->setCurrentText(QStringLiteral("红"));
    // The foreground combo already reads 红, so this background trips the equal-colour warning even
    // though the area (rows 3 to 11 on a 10-row grid) is also out of range.
    Area(w.LaMu, 3, 1, 9, 10);
    w.BtnLaMu->click();
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.LastText(), QStringLiteral("前景色和背景色相同"));
    EXPECT_EQ(ui.Messages.back().Icon, TMsgIcon::Warning);
    w.LaMu.Back->setCurrentText(QStringLiteral("黑"));
    w.BtnLaMu->click();
    // With black as the background the colours pass, and the area check reports the block lying
    // outside the beat.
    EXPECT_EQ(ui.LastText(), QStringLiteral("块不在节拍内"));
    EXPECT_EQ(ui.Messages.back().Caption, QStringLiteral("警告"));
    // The message takes the fourth argument as the row count and the third as the column count; a
    // count below 1 is refused.
    EXPECT_FALSE(w.CheckArea(1, 1, 0, 3));
    EXPECT_EQ(ui.LastText(), QStringLiteral("行数:3,或列数:0小于1"));
    // Rows 3 to 10 and columns 1 to 10 fit a 10 x 10 grid exactly, so this passes without a
    // message.
    EXPECT_TRUE(w.CheckArea(3, 1, 10, 8));
    // Neither the refused clicks nor direct CheckArea calls append beats.
    EXPECT_EQ(Beats(), 0);
    // Colours by their text; other texts give black.
    EXPECT_EQ(TAutoFrm::ComboColor(QStringLiteral("黄")), 0x00FEFEu);
    EXPECT_EQ(TAutoFrm::ComboColor(QStringLiteral("青")), 0xFEFE00u);
    EXPECT_EQ(TAutoFrm::ComboColor(QStringLiteral("紫")), 0xFE00FEu);
    EXPECT_EQ(TAutoFrm::ComboColor(QStringLiteral("橙")), 0u);
}

TEST_F(AutoPatterns, AreaPagesAppendTheirFramesInsideTheArea) {
    Open(4, 5);
    TAutoFrm& w = *AutoFrm;
    // Starting at row 2, column 2 (1-based), the 2 x 3 area covers grid rows 1 to 2 and columns 1
    // to 3. With step 2 the page fills two columns in beat 0 and all three in beat 1.
    Area(w.LaMu, 2, 2, 2, 3);
    w.LaMuStep->setValue(2);
    w.BtnLaMu->click();
    ASSERT_EQ(Beats(), 2);
    EXPECT_EQ(Grid(0), (std::vector<std::string>{".....", ".##..", ".##..", "....."}));
    EXPECT_EQ(Grid(1), (std::vector<std::string>{".....", ".###.", ".###.", "....."}));
    // Blinds repeated: the pattern twice in a row.
    w.BaiYeRepeat->setValue(2);
    // The blinds area is still the whole 4 x 5 grid, and each pass adds 4 beats, so beat 6 repeats
    // beat 2.
    w.BaiYeStep->setValue(3);
    w.BaiYe.Back->setCurrentText(QStringLiteral("白"));
    w.BtnBaiYe->click();
    ASSERT_EQ(Beats(), 2 + 2 * 4);
    EXPECT_EQ(Grid(2), Grid(6));
    // White is neither kRed nor black, so the background cells still shown in the first row read
    // '?'.
    EXPECT_EQ(Grid(2)[0], "###??"); // red opening over the white background
    EXPECT_EQ(Grid(3)[0], "#####");
    // Stacking by the chosen text: a diagonal kind.
    w.DuiJiMuMode->setCurrentText(QStringLiteral("右下到左上堆积木"));
    w.BtnDuijuMu->click();
    // The expected frames come straight from TAutoProgram for the same grid and colour, so only
    // the count and two corner cells are compared.
    TAutoProgram program;
    TFrameArray expected;
    program.StackDiagonal(4, 5, 1, 1, 0, kRed, expected);
    ASSERT_EQ(Beats(), 10 + int(expected.size()));
    // The first new beat lights the bottom-right cell and leaves the top-left one black.
    EXPECT_EQ(Section().GetFrame(10)->GetColor(3, 4), kRed);
    EXPECT_EQ(Section().GetFrame(10)->GetColor(0, 0), 0u);
    // A stacking that gives nothing appends nothing; a text typed by hand runs nothing.
    w.DuiJiMuStep->setValue(10);
    // Step 10 gives no frames on this grid, and an unknown mode text is ignored, so the count
    // stays where the first stacking left it.
    w.BtnDuijuMu->click();
    w.DuiJiMuStep->setValue(1);
    w.DuiJiMuMode->setCurrentText(QStringLiteral("斜着"));
    w.BtnDuijuMu->click();
    EXPECT_EQ(Beats(), 10 + int(expected.size()));
    // Drips.
    const int before = Beats();
    w.BtnDrink->click();
    EXPECT_EQ(Beats(), before + 4 * 5 / 2 + 4 * 2); // 10 drops + 8 spreads
    w.DiShuiMode->setCurrentText(QStringLiteral("倒V形滴水花样"));
    w.BtnDrink->click();
    EXPECT_EQ(Beats(), before + 18 + 28);
    // No run above raised a message, not even the two that appended nothing.
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(AutoPatterns, AnOversizedPatternIsRefusedWithAMessage) {
    Open(200, 200);
    // On 200 x 200 the drip page is refused with a message before it appends any beat.
    AutoFrm->BtnDrink->click();
    EXPECT_EQ(ui.LastText(), QStringLiteral("花样的节拍太多,无法生成"));
    EXPECT_EQ(Beats(), 0);
}

TEST_F(AutoPatterns, VTypeNeedsAPaletteAndClosesAfterItsRun) {
    Open(4, 4);
    // Without a palette the V page refuses with a message that has no icon and, unlike a
    // successful run, leaves the window open.
    AutoFrm->BtnVType->click();
    EXPECT_EQ(ui.LastText(), QStringLiteral("调色板中颜色为空"));
    EXPECT_EQ(ui.Messages.back().Icon, TMsgIcon::None);
    EXPECT_TRUE(AutoFrm->isVisible());
    EXPECT_EQ(Beats(), 0);
    // Once the program has a palette, the run appends beats and the window closes itself; after
    // the deferred deletion AutoFrm is null again.
    frm.SetPalette(kPalette);
    AutoFrm->VCycles->setValue(2);
    AutoFrm->VKind->setCurrentText(QStringLiteral("V型移动"));
    AutoFrm->BtnVType->click();
    EXPECT_GT(Beats(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(AutoFrm, nullptr);
}

TEST_F(AutoPatterns, RandomBlocks) {
    Open(10, 10);
    TAutoFrm& w = *AutoFrm;
    // With reseeding off and a fixed seed, the placement is the same on every run, so counts and
    // pictures can be checked.
    w.ReseedOnRun = false;
    w.Random.SetSeed(7);
    // A width of 10 on a 10-column grid is already refused as too wide, and a height of 10
    // likewise as too tall.
    w.RanWidth->setValue(10);
    w.BtnRanBlock->click();
    EXPECT_EQ(ui.LastText(), QStringLiteral("矩形的宽度太大,请重新输入"));
    w.RanWidth->setValue(3);
    w.RanHeight->setValue(10);
    w.BtnRanBlock->click();
    EXPECT_EQ(ui.LastText(), QStringLiteral("矩形的高度太大,请重新输入"));
    // Blocks of 3 x 3 fill 4 x 4 cells: at most (11 div 4)^2 = 4 pass the check.
    w.RanHeight->setValue(3);
    w.RanCount->setValue(5);
    w.BtnRanBlock->click();
    EXPECT_EQ(ui.LastText(), QStringLiteral("矩形的数量太多,请重新输入"));
    EXPECT_EQ(ui.Messages.back().Icon, TMsgIcon::None);
    EXPECT_EQ(Beats(), 0);
    // Without a palette the blocks are black and keep no others away.
    w.RanCount->setValue(4);
    // One attempt per block is enough here because black blocks keep no others away, so all 5
    // beats are made and each is wholly black.
    w.MaxAttempts = 1;
    w.RanBeats->setValue(5);
    w.BtnRanBlock->click();
    ASSERT_EQ(Beats(), 5);
    EXPECT_EQ(Grid(4), std::vector<std::string>(10, ".........."));
    // Four coloured blocks fit only in the corners: placement gives up after its attempts; the
    // beats completed before stay.
    frm.SetPalette(kPalette);
    // FreeAll empties the section and RebuildFrameList brings the layer's beat list in line, so
    // the count below starts from 0.
    layer->CurrentSection()->FreeAll();
    layer->RebuildFrameList();
    w.RanBeats->setValue(50);
    ui.Messages.clear();
    w.BtnRanBlock->click();
    EXPECT_EQ(ui.LastText(), QStringLiteral("矩形的数量太多,请重新输入"));
    EXPECT_LT(Beats(), 50);
    // BusyDepth back at 0 shows that the give-up path leaves no busy state open.
    EXPECT_EQ(ui.BusyDepth, 0);
}

TEST_F(AutoPatterns, RandomBlocksKeepAGapAndTakeThePaletteInTurn) {
    Open(20, 20);
    TAutoFrm& w = *AutoFrm;
    // A 20 x 20 grid with a fixed seed leaves room for three coloured blocks in every beat.
    w.ReseedOnRun = false;
    w.Random.SetSeed(11);
    frm.SetPalette(kPalette);
    w.RanCount->setValue(3);
    w.RanBeats->setValue(6);
    w.BtnRanBlock->click();
    ASSERT_EQ(Beats(), 6);
    EXPECT_TRUE(ui.Messages.empty());
    for (int b = 0; b < 6; ++b) {
        int lit = 0;
        std::vector<int> perColour(3, 0);
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 20; ++c) {
                const uint32_t colour = Section().GetFrame(b)->GetColor(r, c);
                if (colour == 0) continue;
                ++lit;
                const auto it = std::find(kPalette.begin(), kPalette.end(), colour);
                ASSERT_NE(it, kPalette.end());
                ++perColour[size_t(it - kPalette.begin())];
                // A neighbour in another colour would mean two blocks touch.
                for (auto [dr, dc] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}, std::pair{1, -1}}) {
                    // Right, down and both lower diagonals are checked from each lit cell; every
                    // touching pair is met from its upper or left cell, so all eight directions
                    // are covered.
                    const uint32_t n = Section().GetFrame(b)->GetColor(r + dr, c + dc);
                    EXPECT_TRUE(n == 0 || n == colour) << b << " " << r << " " << c;
                }
            }
        // Each beat holds three blocks of 16 cells each, with each palette colour used exactly
        // once.
        EXPECT_EQ(lit, 3 * 16);
        EXPECT_EQ(perColour, (std::vector<int>{16, 16, 16})); // three colours, one block each
    }
}

TEST_F(AutoPatterns, GraphicFillGrowsRingsAndShrinksOutlines) {
    Open(8, 8);
    TAutoFrm& w = *AutoFrm;
    frm.SetPalette(kPalette);
    // m = 0: no beats.
    w.FigWidth->setValue(1);
    w.BtnGraphicFill->click();
    EXPECT_EQ(Beats(), 0);
    // Grow, rectangles 8 x 8: 8 beats; in the last one ring n has palette colour n mod 3.
    w.FigWidth->setValue(8);
    w.FigHeight->setValue(8);
    w.BtnGraphicFill->click();
    ASSERT_EQ(Beats(), 8);
    // Lit colour 1 matches no cell, so eight rows of dots mean beat 0 is all black.
    EXPECT_EQ(Grid(0, 1), std::vector<std::string>(8, "........"));
    const TFrameData* last = Section().GetFrame(7);
    // Ring n is the set of cells n steps in from the nearest edge. (6, 1) is one step in from the
    // left, so it is ring 1 with colour 1; (7, 7) lies on the edge, so it is ring 0.
    EXPECT_EQ(last->GetColor(0, 0), kPalette[0]);
    EXPECT_EQ(last->GetColor(1, 1), kPalette[1]);
    EXPECT_EQ(last->GetColor(2, 2), kPalette[2]);
    EXPECT_EQ(last->GetColor(3, 3), kPalette[0]);
    EXPECT_EQ(last->GetColor(7, 7), kPalette[0]);
    EXPECT_EQ(last->GetColor(6, 1), kPalette[1]);
    // Shrink from the last beat: outlines of (k, k)-(W - k, H - k), one colour per beat.
    layer->CurrentSection()->FreeAll();
    layer->RebuildFrameList();
    w.FigWidth->setValue(6);
    w.FigHeight->setValue(6);
    w.FigShrink->setChecked(true);
    w.PaletteCursor = 0;
    w.BtnGraphicFill->click();
    ASSERT_EQ(Beats(), 3);
    // Beat 0 outlines cells (1, 1) to (4, 4) in colour 0.
    EXPECT_EQ(Grid(0, kPalette[0]),
              (std::vector<std::string>{"........", ".####...", ".#..#...", ".#..#...", ".####...",
                                        "........", "........", "........"}));
    EXPECT_EQ(Grid(1, kPalette[0])[1], ".####...");
    // Beat 1 keeps that outline and adds the next one inward, (2, 2) to (3, 3), in colour 1; beat
    // 2 leaves the colour-0 cells as they were.
    EXPECT_EQ(Section().GetFrame(1)->GetColor(2, 2), kPalette[1]);
    EXPECT_EQ(Section().GetFrame(1)->GetColor(3, 3), kPalette[1]);
    EXPECT_EQ(Grid(2, kPalette[0]), Grid(1, kPalette[0]));
    EXPECT_EQ(w.PaletteCursor, 0); // three beats took the three colours
    // Every figure kind runs; the pentagon and the star draw something.
    for (int kind = 1; kind < 5; ++kind) {
        // Kinds 1 to 4 each add 8 beats on 8 x 8, and the check with lit colour 1 only asks that
        // the last of them is not wholly black.
        w.FigKind->setCurrentIndex(kind);
        const int before = Beats();
        w.FigShrink->setChecked(false);
        w.FigGrow->setChecked(true);
        w.FigWidth->setValue(8);
        w.FigHeight->setValue(8);
        w.BtnGraphicFill->click();
        ASSERT_EQ(Beats(), before + 8) << kind;
        EXPECT_NE(Grid(before + 7, 1), std::vector<std::string>(8, "........")) << kind;
    }
    EXPECT_EQ(w.CornerCount, 5);
}

TEST_F(AutoPatterns, EveryTabIsInSightAtAnyFontSize) {
    Open(10, 12);
    for (int pointSize : {0, 12, 24}) {
        SCOPED_TRACE(pointSize);
        TAutoFrm window(std::make_unique<TProgramAutoHost>(&frm), nullptr, TAutoFrmOptions{});
        // Each font size gets its own window built directly on a TProgramAutoHost. Delete-on-close
        // is turned off because the window lives on the stack.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        WindowCheck::SetPointSize(window, pointSize);
        window.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(window.PageControl->count(), 7);
        // All seven tabs must be in sight, so HiddenTabs is expected to name none.
        EXPECT_EQ(WindowCheck::HiddenTabs(window, *window.PageControl), QStringList());
        window.hide();
    }
}

TEST_F(AutoPatterns, APatternInAnEmptyProgramShowsItsFirstBeatInTheBeatBox) {
    Open(4, 5);
    // With no beats the beat box reads 0, and the first pattern run makes it show beat 1.
    frm.UpdateBeatRange();
    EXPECT_EQ(frm.Edit1->text(), "0");
    AutoFrm->BtnLaMu->click();
    ASSERT_GT(Beats(), 0);
    EXPECT_EQ(frm.Edit1->text(), "1");
}
