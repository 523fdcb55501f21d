/*
 * GoogleTest checks of the flame window opened from the main form's menu command on a new program.
 * Each test builds a seeded FireWindow, sets the window's radio groups and spin boxes, and clicks
 * OK or Cancel. It then reads the current layer's beats, the undo command and the host UI's
 * recorded messages.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "PatternTestUtil.h"
#include "editors/FireUnit.h"
#include "forge/app/MainUnit.h"
#include "tests/forge/ForgeWindowTestUtil.h"
#include "platform/ScriptedHostUi.h"

using namespace forge;
using namespace PatternTestUtil;

namespace {

/// A window with a new rows x cols program and its flame window, seeded.
struct FireWindow {
    // Records the messages the form shows, so tests can read LastText and Messages.
    ScriptedHostUi Ui;
    TMainFrm Frm{&Ui};
    TFireFrm* Fire = nullptr;

    FireWindow(int rows, int cols) {
        ForgeWindowTestUtil::ShowWithNewProgram(Frm, [&](TNewFrm& n) {
            n.RowSpinEdit->setValue(rows);
            n.ColSpinEdit->setValue(cols);
        });
        Fire = Frm.FireForm();
        // The clock reseed is off and the seed is fixed at 17, so every run draws the same flame
        // beats.
        Fire->ReseedFromClock = false;
        Fire->Random.SetSeed(17);
    }
    TLayer& Layer() { return *Frm.CurrentLayer(); }
    // processEvents lets the click's handlers update the window before the test reads it.
    void Choose(QButtonGroup* group, int id) {
        group->button(id)->click();
        QApplication::processEvents();
    }
    // A column counts as lit at a beat when any of its cells is nonzero.
    bool ColumnLit(int beat, int col) {
        for (int r = 0; r < Layer().Rows(); ++r)
            if (Layer().GetFrame(beat).GetCell(r, col) != 0) return true;
        return false;
    }
    std::vector<TColor> Column(int beat, int col) {
        std::vector<TColor> v;
        for (int r = 0; r < Layer().Rows(); ++r)
            v.push_back(Layer().GetFrame(beat).GetCell(r, col));
        return v;
    }
};

} // namespace

TEST(FireWindow, IsKeptAndShownModelessByItsMenuCommandWithItsDefaults) {
    FireWindow w(5, 6);
    TFireFrm* fire = w.Fire;
    w.Frm.Action(ECmd::FireAuto)->trigger();
    EXPECT_TRUE(fire->isVisible());
    EXPECT_FALSE(fire->isModal());
    EXPECT_EQ(fire->windowTitle(), "跳动火焰设置");
    EXPECT_EQ(fire->RadioGroup1->checkedId(), 1);
    EXPECT_EQ(fire->RadioGroup1->button(2)->text(), "自定义列");
    EXPECT_EQ(fire->RadioGroup2->checkedId(), 3);
    EXPECT_EQ(fire->RadioGroup3->checkedId(), 1);
    EXPECT_EQ(fire->CapColor(), W);
    EXPECT_EQ(fire->SpinEdit1->value(), 200);
    EXPECT_FALSE(fire->SpinEdit2->isVisible());
    fire->BtnCancel->click();
    EXPECT_FALSE(fire->isVisible());
    w.Frm.Action(ECmd::FireAuto)->trigger();
    // Triggering the command again gives back the same window object rather than a new one.
    EXPECT_EQ(w.Frm.FireForm(), fire);
}

TEST(FireWindow, CustomCountsFollowTheDirectionAtOnce) {
    FireWindow w(4, 9);
    w.Frm.Action(ECmd::FireAuto)->trigger();
    w.Choose(w.Fire->RadioGroup1, 2);
    EXPECT_TRUE(w.Fire->SpinEdit2->isVisible());
    EXPECT_TRUE(w.Fire->Label3->isVisible());
    // The expected maxima are one less than the grid: 9 columns give 8, and after direction 0, 4
    // rows give 3.
    EXPECT_EQ(w.Fire->SpinEdit2->minimum(), 1);
    EXPECT_EQ(w.Fire->SpinEdit2->maximum(), 8);
    EXPECT_EQ(w.Fire->SpinEdit3->minimum(), 0);
    EXPECT_EQ(w.Fire->SpinEdit3->maximum(), 8);
    w.Choose(w.Fire->RadioGroup3, 0);
    EXPECT_EQ(w.Fire->SpinEdit2->maximum(), 3);
    EXPECT_EQ(w.Fire->SpinEdit3->maximum(), 3);
    w.Choose(w.Fire->RadioGroup1, 0);
    EXPECT_FALSE(w.Fire->SpinEdit2->isVisible());
}

TEST(FireWindow, CustomGroupsGiveEveryLitColumnItsOwnFlameAsOneUndoStep) {
    FireWindow w(8, 6);
    w.Frm.SetPalette({R, G, B, W});
    w.Frm.Action(ECmd::FireAuto)->trigger();
    w.Choose(w.Fire->RadioGroup1, 2);
    w.Fire->SpinEdit2->setValue(2);
    w.Fire->SpinEdit3->setValue(1);
    // SpinEdit1 sets the number of beats built, so 60 here gives the 60 beats asserted below.
    w.Fire->SpinEdit1->setValue(60);
    w.Fire->BtnOK->click();
    EXPECT_FALSE(w.Fire->isVisible());
    // The placeholder beat was replaced by the first flame beat.
    ASSERT_EQ(w.Layer().FrameCount(), 60);
    bool differ01 = false, differ34 = false;
    std::vector<bool> lit(6, false);
    for (int b = 0; b < 60; ++b) {
        for (int c = 0; c < 6; ++c)
            if (w.ColumnLit(b, c)) lit[size_t(c)] = true;
        // Columns in one group differ at some beat, so each column has its own flame rather than a
        // copy.
        differ01 = differ01 || w.Column(b, 0) != w.Column(b, 1);
        differ34 = differ34 || w.Column(b, 3) != w.Column(b, 4);
    }
    // Groups of 2 lit columns with a gap of 1 across 6 columns: 0 and 1 lit, 2 dark, 3 and 4 lit,
    // 5 dark.
    EXPECT_EQ(lit, (std::vector<bool>{true, true, false, true, true, false}));
    EXPECT_TRUE(differ01);
    EXPECT_TRUE(differ34);
    EXPECT_TRUE(w.Frm.Action(ECmd::SaveFile)->isEnabled());
    // A single undo brings back the placeholder, so the whole run was one undo step.
    w.Frm.Action(ECmd::Undo)->trigger();
    EXPECT_TRUE(w.Layer().Placeholder());
}

TEST(FireWindow, AnEmptyPaletteWarnsAndCloses) {
    FireWindow w(4, 4);
    w.Frm.Action(ECmd::FireAuto)->trigger();
    w.Fire->BtnOK->click();
    EXPECT_EQ(w.Ui.LastText(), "调色板中颜色为空");
    EXPECT_EQ(w.Ui.Messages.back().Caption, "警告");
    EXPECT_FALSE(w.Fire->isVisible());
    // The refused run leaves the single starting beat untouched.
    EXPECT_EQ(w.Layer().FrameCount(), 1);
}
