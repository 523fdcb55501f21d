// VexoForge's automatic patterns window: the shared window over the main window, each run one
// undo step, the placeholder beat replaced by the first generated beat, the window kept.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "DialogTestUtil.h"
#include "editors/AutoFrmunit.h"
#include "studio/grid/AutoProgram.h"

using namespace forge;

namespace {

constexpr TColor kRed = RGB(254, 0, 0);
const std::vector<TColor> kPalette = {RGB(10, 0, 0), RGB(0, 20, 0), RGB(0, 0, 30)};

struct AutoWindow : DialogTestUtil::Window {
    TAutoFrm* Auto = nullptr;
    AutoWindow(int rows, int cols) : Window(rows, cols) {
        Frm.Action(ECmd::AutoPatterns)->trigger();
        QApplication::processEvents();
        Auto = Frm.AutoFrm;
    }
    void Undo() { Frm.Action(ECmd::Undo)->trigger(); }
    /// Row r of beat i: '#' for `lit`, '.' for black, '?' otherwise.
    std::string Row(int i, int r, TColor lit = kRed) {
        std::string out;
        for (int c = 0; c < Layer().Cols(); ++c) {
            const TColor v = Layer().GetFrame(i).GetCell(r, c);
            out += v == lit ? '#' : v == 0 ? '.' : '?';
        }
        return out;
    }
};

} // namespace

TEST(ForgeAutoPatterns, KeptForTheProgramsLifeWithTheVTypePageFirst) {
    AutoWindow w(6, 7);
    ASSERT_NE(w.Auto, nullptr);
    EXPECT_TRUE(w.Auto->isVisible());
    EXPECT_EQ(w.Auto->windowTitle(), "自动花样");
    EXPECT_EQ(w.Auto->PageControl->currentIndex(), 4);
    EXPECT_EQ(w.Auto->PageControl->tabText(4), "v型花样");
    for (TAutoFrm::TAreaFields* f : {&w.Auto->LaMu, &w.Auto->BaiYe, &w.Auto->DuiJiMu, &w.Auto->DiShui}) {
        EXPECT_EQ(f->Rows->value(), 6);
        EXPECT_EQ(f->Cols->value(), 7);
    }
    // "取消" only hides: the page, the fields and the palette cursor stay for the next opening.
    w.Auto->PageControl->setCurrentIndex(0);
    w.Auto->LaMuStep->setValue(3);
    w.Auto->PaletteCursor = 2;
    w.Auto->CancelButtons[0]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w.Auto->isVisible());
    w.Frm.Action(ECmd::AutoPatterns)->trigger();
    EXPECT_EQ(w.Frm.AutoFrm, w.Auto);
    EXPECT_TRUE(w.Auto->isVisible());
    EXPECT_EQ(w.Auto->PageControl->currentIndex(), 0);
    EXPECT_EQ(w.Auto->LaMuStep->value(), 3);
    EXPECT_EQ(w.Auto->PaletteCursor, 2);
}

TEST(ForgeAutoPatterns, TheFirstBeatReplacesThePlaceholderAndEachRunIsOneUndoStep) {
    AutoWindow w(4, 5);
    ASSERT_TRUE(w.Layer().Placeholder());
    TAutoFrm& a = *w.Auto;
    a.LaMu.StartRow->setValue(2);
    a.LaMu.StartCol->setValue(2);
    a.LaMu.Rows->setValue(2);
    a.LaMu.Cols->setValue(3);
    a.LaMuStep->setValue(2);
    a.BtnLaMu->click();
    // Two curtain beats, the blank placeholder beat gone.
    ASSERT_EQ(w.Layer().FrameCount(), 2);
    EXPECT_EQ(w.Row(0, 1), ".##..");
    EXPECT_EQ(w.Row(1, 2), ".###.");
    EXPECT_EQ(w.Row(1, 0), ".....");
    EXPECT_TRUE(w.Frm.Action(ECmd::Undo)->isEnabled());
    EXPECT_TRUE(w.Frm.Files.Modified);

    // A second run: blinds twice over the whole grid, a step of its own.
    a.BaiYeRepeat->setValue(2);
    a.BaiYeStep->setValue(5);
    a.BtnBaiYe->click();
    TAutoProgram program;
    TFrameArray blinds;
    program.BlindsLeftToRight(4, 5, 1, 5, 0, kRed, blinds);
    ASSERT_EQ(w.Layer().FrameCount(), 2 + 2 * int(blinds.size()));
    w.Undo();
    EXPECT_EQ(w.Layer().FrameCount(), 2);
    EXPECT_EQ(w.Row(1, 2), ".###.");
    // Undo of the first run leaves the blank placeholder beat again.
    w.Undo();
    EXPECT_EQ(w.Layer().FrameCount(), 1);
    EXPECT_TRUE(w.Layer().Placeholder());
    EXPECT_EQ(w.Row(0, 1), ".....");
    EXPECT_TRUE(w.Ui.Messages.empty());
}

TEST(ForgeAutoPatterns, RefusalsShowTheMessagesAndJournalNothing) {
    AutoWindow w(4, 4);
    TAutoFrm& a = *w.Auto;
    struct Case {
        std::function<void()> Run;
        QString Text;
        TMsgIcon Icon;
    };
    const Case cases[] = {
        {[&] {
             a.LaMu.Back->setCurrentText("红");
             a.BtnLaMu->click();
             a.LaMu.Back->setCurrentText("黑");
         },
         "前景色和背景色相同", TMsgIcon::Warning},
        {[&] {
             a.DiShui.StartRow->setValue(3);
             a.DiShui.Rows->setValue(3);
             a.BtnDrink->click();
         },
         "块不在节拍内", TMsgIcon::Warning},
        {[&] { a.BtnVType->click(); }, "调色板中颜色为空", TMsgIcon::None},
        {[&] {
             a.RanWidth->setValue(4);
             a.BtnRanBlock->click();
         },
         "矩形的宽度太大,请重新输入", TMsgIcon::None},
    };
    for (const Case& c : cases) {
        w.Ui.Messages.clear();
        c.Run();
        ASSERT_EQ(w.Ui.Messages.size(), 1u) << c.Text.toStdString();
        EXPECT_EQ(w.Ui.LastText(), c.Text);
        EXPECT_EQ(w.Ui.Messages.back().Caption, "警告");
        EXPECT_EQ(w.Ui.Messages.back().Icon, c.Icon);
    }
    // The V type without a palette leaves the window open; nothing was generated or journalled.
    EXPECT_TRUE(a.isVisible());
    EXPECT_TRUE(w.Layer().Placeholder());
    EXPECT_FALSE(w.Frm.Action(ECmd::Undo)->isEnabled());
    EXPECT_FALSE(w.Frm.Files.Modified);
}

TEST(ForgeAutoPatterns, VTypeRandomBlocksAndGraphicFillAreJournalled) {
    AutoWindow w(6, 6);
    TAutoFrm& a = *w.Auto;
    w.Frm.SetPalette(kPalette);
    // V type over the whole grid: beats appended, the window hidden, one undo step.
    a.VKind->setCurrentText("上四边形");
    a.BtnVType->click();
    const int vBeats = w.Layer().FrameCount();
    EXPECT_GT(vBeats, 1);
    EXPECT_FALSE(a.isVisible());
    EXPECT_NE(w.Layer().GetFrame(0).GetCell(0, 0), 0u); // the band starts in the placeholder's place
    w.Undo();
    EXPECT_TRUE(w.Layer().Placeholder());

    // Random blocks on the grid's beats, cells of the palette only.
    a.ReseedOnRun = false;
    a.Random.SetSeed(5);
    a.RanWidth->setValue(1);
    a.RanHeight->setValue(1);
    a.RanCount->setValue(2);
    a.RanBeats->setValue(7);
    a.BtnRanBlock->click();
    ASSERT_EQ(w.Layer().FrameCount(), 7);
    for (int b = 0; b < 7; ++b) {
        int lit = 0;
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c) {
                const TColor v = w.Layer().GetFrame(b).GetCell(r, c);
                if (v == 0) continue;
                ++lit;
                EXPECT_NE(std::find(kPalette.begin(), kPalette.end(), v), kPalette.end());
            }
        EXPECT_EQ(lit, 2 * 4) << b;
    }
    // Graphic fill, shrink: each beat a copy of the layer's last beat with one more outline.
    a.FigShrink->setChecked(true);
    a.FigWidth->setValue(6);
    a.FigHeight->setValue(6);
    a.FigKind->setCurrentIndex(0);
    a.PaletteCursor = 0;
    a.BtnGraphicFill->click();
    ASSERT_EQ(w.Layer().FrameCount(), 10);
    EXPECT_EQ(w.Row(7, 1, kPalette[0]).substr(1, 4), "####");
    EXPECT_EQ(w.Layer().GetFrame(8).GetCell(2, 2), kPalette[1]);
    w.Undo();
    EXPECT_EQ(w.Layer().FrameCount(), 7);
    w.Undo();
    EXPECT_TRUE(w.Layer().Placeholder());
}
