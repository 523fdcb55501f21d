/*
 * Tests the TDengDaiFrm dialog over a scripted design host. Button3Click maps the selected shapes
 * onto the cells of the host's grid selection, and Button1Click splits a selected line into a
 * group of parts. Each test adds lines to the host's drawing layer and selects them, sets the
 * host's grid target and the dialog's controls, then clicks. It then reads the shapes' states and
 * grid cells, the dialog's result, and the host's warnings and redraw count. A refused mapping
 * leaves every shape plain with no grid row.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "studio/app/BlockCopyUnit.h"
#include "studio/app/DengDaiUnit.h"
#include "studio/vector/CustomState.h"
#include "studio/vector/GraphicGroup.h"
#include "studio/vector/GraphicsExt.h"
#include "tests/app/DesignDialogTestHost.h"

namespace {

// Each test gets a fresh host and a dialog bound to it; the dialog is declared after the host, so
// the host already exists when its address is passed in.
struct DengDaiTest : ::testing::Test {
    TDesignDialogTestHost host;
    TDengDaiFrm frm{&host};

    /// n lines in the current drawing layer, all selected in layer order.
    std::vector<TGraphicBase*> SelectedLines(int n) {
        std::vector<TGraphicBase*> lines;
        for (int i = 0; i < n; ++i) {
            auto line = std::make_unique<TLine>();
            // Every line runs from x 10 to x 200 at y 10, 20, 30 and so on, so the lines stack
            // downward in the order they are added.
            line->SetEndPoints(TFixedPoint{FixedFromInt(10), FixedFromInt(10 + 10 * i)},
                               TFixedPoint{FixedFromInt(200), FixedFromInt(10 + 10 * i)});
            lines.push_back(line.get());
            host.Layer().Add(std::move(line));
            host.Engine.SetSelected(lines.back(), true);
        }
        return lines;
    }
    /// A grid of 10 rows by 8 columns, grid layer 1 current, with the selection.
    void Grid(const TGridRect& selection) { host.Grid = TGridTarget{true, 1, 10, 8, selection}; }
};

} // namespace

TEST_F(DengDaiTest, Defaults) {
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("图元分割"));
    EXPECT_EQ(frm.ColorLabel->Color(), 0x00FFFFu);
    EXPECT_EQ(frm.SizeEdit->value(), 2);
    EXPECT_TRUE(frm.BySpacing->isChecked());
    EXPECT_EQ(frm.SpacingEdit->value(), 15);
    EXPECT_EQ(frm.CountEdit->value(), 15);
    EXPECT_TRUE(frm.KindSegment->isChecked());
    EXPECT_TRUE(frm.ShapeSegment->isChecked());
    EXPECT_TRUE(frm.MapRows->isChecked());
    EXPECT_EQ(frm.RepeatEdit->value(), 1);
    EXPECT_TRUE(frm.ForwardCheck->isChecked());
}

TEST_F(DengDaiTest, RepeatedShapesMapTwoToARow) {
    // TGridRect is left, top, right, bottom, as CopyRect shows in the copy test. So {1, 2, 4, 4}
    // is columns 1..4 and rows 2..4: three rows times a repeat of 2 makes six slots for six lines.
    const auto lines = SelectedLines(6);
    Grid(TGridRect{1, 2, 4, 4});
    frm.RepeatEdit->setValue(2);
    frm.ShapeRectangle->setChecked(true);
    frm.ForwardCheck->setChecked(false);
    frm.Button3Click();
    EXPECT_TRUE(host.Messages().isEmpty());
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    EXPECT_EQ(host.Redraws, 1);
    EXPECT_EQ(frm.DataLayer(), 1);
    // With a repeat of 2 each row takes two consecutive shapes. For example, shapes 2 and 3 both
    // map to row 3, and each spans columns 1..4.
    const int rows[] = {2, 2, 3, 3, 4, 4};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        auto* state = dynamic_cast<TPolyLineGroupState*>(lines[size_t(i)]->State.get());
        ASSERT_NE(state, nullptr);
        EXPECT_EQ((std::vector<int>{state->FirstCol, state->FirstRow, state->LastCol, state->LastRow}),
                  (std::vector<int>{1, rows[i], 4, rows[i]}));
        EXPECT_EQ(state->PartKind, 1);
        // Unchecking ForwardCheck before the click is what gives Forward 0 here; the circle case
        // below keeps the default and gets 1.
        EXPECT_EQ(state->Forward, 0);
        EXPECT_EQ(lines[size_t(i)]->GetDataLayer(), 1);
    }
}

TEST_F(DengDaiTest, ColumnsAndTheSingleCell) {
    // Columns mode onto one row: each shape gets a single cell and stays plain.
    const auto lines = SelectedLines(3);
    // Columns 5..7 of the single row 7 give exactly three cells, one per line. A one-cell target
    // gets no group state, only a grid row and column.
    Grid(TGridRect{5, 7, 7, 7});
    frm.MapCols->setChecked(true);
    frm.Button3Click();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[size_t(i)]->StateKind, skPlain);
        EXPECT_EQ(lines[size_t(i)]->GetGridRow(), 7);
        EXPECT_EQ(lines[size_t(i)]->GetGridCol(), 5 + i);
    }

    // One shape for the whole selection: its first column, all its rows.
    TDesignDialogTestHost h;
    TDengDaiFrm dlg(&h);
    auto line = std::make_unique<TLine>();
    TGraphicBase* shape = line.get();
    h.Layer().Add(std::move(line));
    h.Engine.SetSelected(shape, true);
    // In single mode one shape takes the whole selection, columns 3..6 by rows 2..5. It is kept at
    // its first column, 3, across all four rows.
    h.Grid = TGridTarget{true, 0, 10, 8, TGridRect{3, 2, 6, 5}};
    dlg.MapSingle->setChecked(true);
    dlg.ShapeCircle->setChecked(true);
    dlg.Button3Click();
    auto* state = dynamic_cast<TPolyLineGroupState*>(shape->State.get());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ((std::vector<int>{state->FirstCol, state->FirstRow, state->LastCol, state->LastRow}),
              (std::vector<int>{3, 2, 3, 5}));
    EXPECT_EQ(state->PartKind, 0);
    EXPECT_EQ(state->Forward, 1);
}

TEST_F(DengDaiTest, ChecksBeforeMapping) {
    struct TCase {
        const char* Name;
        TGridTarget Grid;
        int Shapes;
        std::function<void(TDengDaiFrm&)> Setup;
        QString Message;
        bool Closes;
    };
    // Counts use inclusive bounds. Rect {0, 0, 3, 2} has 3 rows and 4 columns: 3 rows times repeat
    // 2 is 6 against 4 shapes, and 4 columns times 1 is 4 against 3 shapes. Right edge 8 falls
    // outside a grid of 8 columns (0..7). The expected texts must match exactly, trailing space
    // included.
    const std::vector<TCase> cases = {
        {"no grid layer", TGridTarget{}, 1, nullptr, "请先新建网格程序或打开网格文件", false},
        {"outside the grid", TGridTarget{true, 0, 10, 8, {0, 0, 8, 0}}, 1, nullptr,
         "所选择网格不在范围内,请选择网格", true},
        {"rows differ", TGridTarget{true, 0, 10, 8, {0, 0, 3, 2}}, 4,
         [](TDengDaiFrm& d) { d.RepeatEdit->setValue(2); },
         "所选择网格的行数*重复次数是6\n所选择的图元数是4 ", false},
        {"columns differ", TGridTarget{true, 0, 10, 8, {0, 0, 3, 2}}, 3,
         [](TDengDaiFrm& d) { d.MapCols->setChecked(true); },
         "所选择网格的列数*重复次数是4\n所选择的图元数是3 ", false},
        {"single needs one", TGridTarget{true, 0, 10, 8, {0, 0, 3, 2}}, 2,
         [](TDengDaiFrm& d) { d.MapSingle->setChecked(true); }, "所选择的图元数大于1", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDesignDialogTestHost h;
        TDengDaiFrm dlg(&h);
        std::vector<TGraphicBase*> shapes;
        for (int i = 0; i < c.Shapes; ++i) {
            auto line = std::make_unique<TLine>();
            shapes.push_back(line.get());
            h.Layer().Add(std::move(line));
            h.Engine.SetSelected(shapes.back(), true);
        }
        h.Grid = c.Grid;
        if (c.Setup) c.Setup(dlg);
        dlg.Button3Click();
        EXPECT_EQ(h.Messages(), QStringList{c.Message});
        EXPECT_EQ(h.Ui.Messages.back().Icon, TMsgIcon::Warning);
        // Only the out-of-range selection closes the dialog with Accepted after its warning; every
        // other refusal leaves it Rejected.
        EXPECT_EQ(dlg.result(), c.Closes ? QDialog::Accepted : QDialog::Rejected);
        for (TGraphicBase* s : shapes) {
            // A refusal must leave each shape plain with grid row -1, as it was before the click.
            EXPECT_EQ(s->StateKind, skPlain);
            EXPECT_EQ(s->GetGridRow(), -1);
        }
    }
}

TEST_F(DengDaiTest, SplitTurnsTheSelectionIntoStripsOfTheChosenKind) {
    struct TCase {
        const char* Name;
        bool ByCount;
        int Amount;
        // A pointer to member picks which radio button of the dialog each case checks.
        QRadioButton* TDengDaiFrm::*Kind;
        int Size;
        int Parts;
        bool Dots; // dots or squares: filled in the strip colour
    };
    const std::vector<TCase> cases = {
        {"count of segments", true, 4, &TDengDaiFrm::KindSegment, 2, 4, false},
        {"count of squares", true, 5, &TDengDaiFrm::KindSquare, 3, 5, true},
        {"spacing of dots", false, 50, &TDengDaiFrm::KindCircle, 4, 5, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDesignDialogTestHost h;
        TDengDaiFrm dlg(&h);
        auto line = std::make_unique<TLine>();
        line->SetEndPoints(TFixedPoint{FixedFromInt(10), FixedFromInt(10)},
                           TFixedPoint{FixedFromInt(210), FixedFromInt(10)});
        // The source line is given grid row 3 so the test can check that every part inherits it.
        line->SetGridRow(3);
        TGraphicBase* source = line.get();
        h.Layer().Add(std::move(line));
        h.Engine.SetSelected(source, true);
        (c.ByCount ? dlg.ByCount : dlg.BySpacing)->setChecked(true);
        (c.ByCount ? dlg.CountEdit : dlg.SpacingEdit)->setValue(c.Amount);
        (dlg.*c.Kind)->setChecked(true);
        dlg.SizeEdit->setValue(c.Size);
        dlg.ColorLabel->SetColor(0x00FF80);
        dlg.Button1Click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(h.Redraws, 1);
        ASSERT_EQ(h.Layer().GetCount(), 1);
        auto* group = dynamic_cast<TGroup*>(h.Layer().GetItem(0));
        ASSERT_NE(group, nullptr);
        // The split replaces the source with one group, which is left as the layer's only item and
        // the whole selection.
        EXPECT_EQ(h.Engine.GetSelectionList(), std::vector<TGraphicBase*>{group});
        // By spacing the divider decides how the ends of the outline are lit: about 200 / 50 parts.
        if (c.ByCount) {
            ASSERT_EQ(group->GetChildCount(), c.Parts);
        } else {
            // By spacing, a 200-unit line at spacing 50 gives about four or five parts, depending
            // on how the ends fall. The bounds 4..6 allow for both.
            ASSERT_GE(group->GetChildCount(), c.Parts - 1);
            ASSERT_LE(group->GetChildCount(), c.Parts + 1);
        }
        for (int i = 0; i < group->GetChildCount(); ++i) {
            TGraphicBase* part = group->GetChild(i);
            EXPECT_EQ(part->GetGridRow(), 3);
            if (c.Dots) {
                EXPECT_EQ(part->GetBrushColor(), 0x00FF80u);
                QRect b;
                part->GetBoundsRect(b);
                // Dot and square parts are filled in the chosen colour, and their bounds are about
                // SizeEdit wide, within one unit.
                EXPECT_NEAR(b.width(), c.Size, 1);
            } else {
                EXPECT_NE(dynamic_cast<TLine*>(part), nullptr);
            }
        }
    }
}
