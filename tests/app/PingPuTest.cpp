/*
 * Tests the TPingPuFrm dialog through a design-dialog test host that records the layer it draws
 * on, undo steps, redraws, shown windows and warning messages. Each page has its own run button:
 * Button1 for horizontal, Button5 for vertical, Button3 for cross, Button7 for fan and Button9 for
 * triangle. A run either adds its shapes to the host's layer in one undo step and accepts the
 * dialog, or shows a warning, adds nothing and leaves the result rejected. The selection passed to
 * SetSelection sets the grid cells and data layer the new shapes are mapped to, and the read-only
 * row and column counts shown on the pages.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "studio/app/PingPuUnit.h"
#include "studio/vector/GraphicsExt.h"
#include "studio/vector/LEDGraphic.h"
#include "tests/app/DesignDialogTestHost.h"
#include "support/WindowCheck.h"

namespace {

struct PingPuTest : ::testing::Test {
    // Declared before frm, so the host is built first and frm can take its address. Members are
    // destroyed in reverse order, so the dialog goes before the host.
    TDesignDialogTestHost host;
    TPingPuFrm frm{&host};

    // Three rows (1 … 3) by four columns (2 … 5) of grid layer 2.
    void SetUp() override { frm.SetSelection(TGridRect{2, 1, 5, 3}, 2); }
    // Copies the layer's items in their stored order, so indices follow creation order.
    std::vector<TGraphicBase*> Shapes() {
        std::vector<TGraphicBase*> shapes;
        for (int i = 0; i < host.Layer().GetCount(); ++i)
            shapes.push_back(host.Layer().GetItem(i));
        return shapes;
    }
};

} // namespace

TEST_F(PingPuTest, OpensOnTheVerticalPageWithTheSelectionCounts) {
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("平铺"));
    EXPECT_EQ(frm.PageControl->tabText(frm.PageControl->currentIndex()), QStringLiteral("竖直平铺"));
    // Every page shows the same counts for rows 1 to 3 (3 rows) and columns 2 to 5 (4 columns),
    // and the row fields are read-only.
    for (QLineEdit* rows : {frm.HRows, frm.VRows, frm.CRows}) {
        EXPECT_EQ(rows->text(), "3");
        EXPECT_TRUE(rows->isReadOnly());
    }
    for (QLineEdit* cols : {frm.HCols, frm.VCols, frm.CCols})
        EXPECT_EQ(cols->text(), "4");
}

TEST_F(PingPuTest, HorizontalTilingMakesMappedRedShapesInOneUndoStep) {
    frm.Button1Click();
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    const auto shapes = Shapes();
    // 3 rows x 4 columns = 12 shapes, all selected after the run.
    ASSERT_EQ(shapes.size(), 12u);
    EXPECT_EQ(host.Engine.GetSelectionList().size(), 12u);
    EXPECT_EQ(host.UndoCount(), 1);
    EXPECT_EQ(host.Redraws, 1);
    QRect all;
    for (size_t i = 0; i < shapes.size(); ++i) {
        TGraphicBase* s = shapes[i];
        SCOPED_TRACE(i);
        ASSERT_NE(dynamic_cast<TRectangle*>(s), nullptr);
        // Shapes come in row-major order: i = 5 lands on row 1 + 5 / 4 = 2 and column 2 + 5 % 4 =
        // 3.
        EXPECT_EQ(s->GetGridRow(), 1 + int(i) / 4);
        EXPECT_EQ(s->GetGridCol(), 2 + int(i) % 4);
        EXPECT_EQ(s->GetDataLayer(), 2);
        EXPECT_EQ(s->GetPenColor(), 0x123456u);
        EXPECT_EQ(s->GetBrushColor(), 0x0000FFu);
        EXPECT_TRUE(s->GetFilled());
        EXPECT_EQ(s->GetRedColor(), 0x0000FFu);
        EXPECT_EQ(s->GetGreenColor(), 0x00FF00u);
        EXPECT_EQ(s->GetBlueColor(), 0xFF0000u);
        QRect b;
        s->GetBoundsRect(b);
        all = all.united(b);
    }
    // The union of all shape bounds, which fixes both the placement and the spacing of the tiles.
    EXPECT_EQ(all, QRect(388, 224, 23, 152));
}

TEST_F(PingPuTest, FieldsAndOverflowKeepTheDialogOpen) {
    struct TCase {
        const char* Name;
        // A pointer to member lets one loop write a different line edit for each case.
        QLineEdit* TPingPuFrm::*Field;
        const char* Text;
        bool Vertical;
        const char* Message;
    };
    const std::vector<TCase> cases = {
        {"no number", &TPingPuFrm::HWidth, "5a", false, "请输入正确数字"},
        {"empty", &TPingPuFrm::VHGap, "", true, "请输入正确数字"},
        {"zero size", &TPingPuFrm::HHeight, "0", false, "请输入正确数字"},
        {"too wide", &TPingPuFrm::HWidth, "200", false, "水平范围越界，无法平铺粘贴"},
        {"too high", &TPingPuFrm::VHeight, "150", true, "竖直范围越界，无法平铺粘贴"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh host and dialog for each case, so messages, shapes and undo counts do not carry
        // over between cases.
        TDesignDialogTestHost h;
        TPingPuFrm dlg(&h);
        dlg.SetSelection(TGridRect{2, 1, 5, 3}, 0);
        (dlg.*c.Field)->setText(QString::fromUtf8(c.Text));
        c.Vertical ? dlg.Button5Click() : dlg.Button1Click();
        EXPECT_EQ(h.Messages(), QStringList{QString::fromUtf8(c.Message)});
        EXPECT_EQ(h.Ui.Messages.back().Caption, QStringLiteral("警告"));
        EXPECT_EQ(h.Ui.Messages.back().Icon, TMsgIcon::Warning);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(h.Layer().GetCount(), 0);
        EXPECT_EQ(h.UndoCount(), 0);
    }

    // An LED panel whose picture would be too large is refused before the undo step is taken.
    TDesignDialogTestHost h;
    TPingPuFrm dlg(&h);
    dlg.SetSelection(TGridRect{2, 1, 5, 3}, 0);
    // Checking HLed swaps the tiling for one LED panel. With 5000 x 5000 cells it is still refused
    // by the horizontal range check.
    dlg.HLed->setChecked(true);
    dlg.HWidth->setText("5000");
    dlg.HHeight->setText("5000");
    dlg.Button1Click();
    EXPECT_EQ(h.Messages(), QStringList{QStringLiteral("水平范围越界，无法平铺粘贴")});
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(h.Layer().GetCount(), 0);
    EXPECT_EQ(h.UndoCount(), 0);
}

TEST_F(PingPuTest, KindsOfTheBlockPages) {
    // Vertical circles with the single-cell rule.
    frm.SetSelection(TGridRect{7, 4, 7, 4}, 1);
    frm.VCircle->setChecked(true);
    frm.Button5Click();
    ASSERT_EQ(Shapes().size(), 1u);
    auto* ellipse = dynamic_cast<TEllipse*>(Shapes()[0]);
    ASSERT_NE(ellipse, nullptr);
    QRect b;
    ellipse->GetBoundsRect(b);
    EXPECT_EQ(b, QRect(10, 10, 50, 5));
    EXPECT_EQ(ellipse->GetGridRow(), 4);
    EXPECT_EQ(ellipse->GetGridCol(), 7);
    EXPECT_EQ(ellipse->GetDataLayer(), 1);
    EXPECT_EQ(frm.result(), QDialog::Accepted);

    // One LED panel covering the whole selection.
    TDesignDialogTestHost h;
    TPingPuFrm dlg(&h);
    dlg.SetSelection(TGridRect{2, 1, 5, 3}, 2);
    dlg.HLed->setChecked(true);
    dlg.HWidth->setText("5");
    dlg.HHeight->setText("5");
    dlg.Button1Click();
    ASSERT_EQ(h.Layer().GetCount(), 1);
    auto* panel = dynamic_cast<TLEDGraphic*>(h.Layer().GetItem(0));
    ASSERT_NE(panel, nullptr);
    // The panel spans the whole selection: first and last column, then first and last row.
    EXPECT_EQ((std::vector<int>{panel->FirstCol, panel->FirstRow, panel->LastCol, panel->LastRow}),
              (std::vector<int>{2, 1, 5, 3}));
    EXPECT_EQ((std::vector<int>{panel->CellWidth, panel->CellHeight, panel->GapX, panel->GapY}),
              (std::vector<int>{5, 5, 1, 1}));
    EXPECT_EQ(panel->Width, 26);
    EXPECT_EQ(panel->Height, 20);
    EXPECT_EQ(panel->Position, (TSinglePoint{387, 290}));
    EXPECT_EQ(panel->GetDataLayer(), 2);
}

TEST_F(PingPuTest, CrossFanAndTriangleMakeLines) {
    // Cross: two selected rows give both sets of red integer lines.
    frm.SetSelection(TGridRect{3, 0, 6, 1}, 0);
    frm.Button3Click();
    ASSERT_EQ(Shapes().size(), 8u);
    auto* first = dynamic_cast<TLine*>(Shapes()[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPenColor(), 0x0000FFu);
    EXPECT_EQ(first->GetGridCol(), 3);
    EXPECT_EQ(dynamic_cast<TLine*>(Shapes()[4])->GetGridRow(), 1);
    EXPECT_EQ(host.Shown, 0); // the designer comes up only for a single row
    EXPECT_EQ(host.UndoCount(), 1);

    struct TCase {
        const char* Name;
        std::function<void(TPingPuFrm&)> Run;
        QStringList Messages;
        size_t Shapes;
    };
    // An empty message list means the run must accept and take exactly one undo step. Otherwise it
    // must reject and take none.
    const std::vector<TCase> cases = {
        {"cross, one row",
         [](TPingPuFrm& d) {
             // The comma operator runs the selection before the click.
             d.SetSelection({0, 0, 3, 0}, 0), d.Button3Click();
         },
         {},
         4},
        {"cross, three rows",
         [](TPingPuFrm& d) {
             d.SetSelection({0, 0, 3, 2}, 0), d.Button3Click();
         },
         {"选中的行数必须小于两行"},
         0},
        {"cross, no number",
         [](TPingPuFrm& d) { d.CHeight->setText("x"), d.Button3Click(); },
         {"“x”不是有效的整数"},
         0},
        {"cross, no room",
         [](TPingPuFrm& d) {
             // 41 columns with 10 x 10 cells is refused for too many line segments.
             d.SetSelection({0, 0, 40, 0}, 0), d.CWidth->setText("10"), d.CHeight->setText("10"),
                 d.Button3Click();
         },
         {"线段数量过多，无法交叉平铺"},
         0},
        {"fan of segments",
         [](TPingPuFrm& d) { d.FEnd->setValue(90), d.FCount->setValue(3), d.Button7Click(); },
         {},
         3},
        {"fan of circles",
         [](TPingPuFrm& d) { d.FCircle->setChecked(true), d.FCount->setValue(1), d.Button7Click(); },
         {},
         1},
        {"fan out of reach",
         [](TPingPuFrm& d) { d.FInner->setValue(60000), d.Button7Click(); },
         {"图元超出绘图范围，无法平铺"},
         0},
        {"triangle", [](TPingPuFrm& d) { d.TCount->setValue(4), d.Button9Click(); }, {}, 4},
        {"triangle opened flat",
         [](TPingPuFrm& d) { d.TGap->setValue(180), d.Button9Click(); },
         {"图元超出绘图范围，无法平铺"},
         0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDesignDialogTestHost h;
        TPingPuFrm dlg(&h);
        c.Run(dlg);
        EXPECT_EQ(h.Messages(), c.Messages);
        EXPECT_EQ(size_t(h.Layer().GetCount()), c.Shapes);
        // Pass or fail follows from the messages alone, for every case.
        EXPECT_EQ(dlg.result(), c.Messages.isEmpty() ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(h.UndoCount(), c.Messages.isEmpty() ? 1 : 0);
    }

    // A single selected row brings the designer window up.
    {
        TDesignDialogTestHost h;
        TPingPuFrm dlg(&h);
        dlg.SetSelection({0, 0, 3, 0}, 0);
        dlg.Button3Click();
        EXPECT_EQ(h.Shown, 1);
    }

    // The fan's segments turn from 0 to 90 degrees about the canvas centre and map to cell (0, 0).
    TDesignDialogTestHost h;
    TPingPuFrm dlg(&h);
    dlg.FEnd->setValue(90);
    dlg.FCount->setValue(3);
    dlg.Button7Click();
    ASSERT_EQ(h.Layer().GetCount(), 3);
    auto* last = dynamic_cast<TLine*>(h.Layer().GetItem(2));
    ASSERT_NE(last, nullptr);
    TArrayOfFixedPoint points;
    last->GetFixedPoints(points);
    ASSERT_EQ(points.size(), 2u);
    // The last of three segments ends at the fan's 90-degree end angle: it starts at (400, 250)
    // and ends at y 200.
    EXPECT_EQ(FixedToIntRound(points[0].X), 400);
    EXPECT_EQ(FixedToIntRound(points[0].Y), 250);
    EXPECT_EQ(FixedToIntRound(points[1].Y), 200);
    EXPECT_EQ(last->GetGridRow(), 0);
    EXPECT_EQ(last->GetGridCol(), 0);
}

// Each point size is checked in a new dialog. Size 0 is the first value tried.
TEST(PingPuTabs, EveryTabIsInSightAtAnyFontSize) {
    for (int pointSize : {0, 12, 24}) {
        SCOPED_TRACE(pointSize);
        TDesignDialogTestHost host;
        TPingPuFrm frm{&host};
        WindowCheck::SetPointSize(frm, pointSize);
        frm.show();
        // Lets layout run after show, so tab geometry is settled before the tabs are checked for
        // being in sight.
        QApplication::processEvents();
        ASSERT_EQ(frm.PageControl->count(), 5);
        EXPECT_EQ(WindowCheck::HiddenTabs(frm, *frm.PageControl), QStringList());
        frm.hide();
    }
}
