/*
 * Tests the dialog that selects shapes by position in the layer. It starts at a 1-based position,
 * selects Run shapes, skips Gap shapes, and repeats to the end. The result is checked both through
 * the engine's selection list and through each shape's own flag. Values that reach past the
 * layer's shapes give one message and reject the dialog. A second test checks how the mode word
 * fills the captions and which defaults the spin boxes start with.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "studio/app/SelectUnit.h"
#include "studio/vector/GraphicsExt.h"
#include "tests/app/DesignDialogTestHost.h"

// With nine lines, start 2, run 3 and gap 2 select 2,3,4, skip 5,6, then select 7,8,9. Start 10,
// or a run of 10, is out of range. Shape 2 is selected beforehand and is absent from the first
// case's result.
TEST(SelectTest, RunsOfShapesByPosition) {
    struct TCase {
        int Start, Run, Gap;
        std::vector<int> Selected; // 1-based
        QString Message;
    };
    const std::vector<TCase> cases = {
        {1, 1, 1, {1, 3, 5, 7, 9}, {}},        {2, 3, 2, {2, 3, 4, 7, 8, 9}, {}},     {9, 1, 0, {9}, {}},
        {10, 1, 1, {}, "数字越界,请重新输入"}, {1, 10, 0, {}, "数字越界,请重新输入"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Start);
        TDesignDialogTestHost host;
        std::vector<TGraphicBase*> shapes;
        for (int i = 0; i < 9; ++i) {
            auto line = std::make_unique<TLine>();
            shapes.push_back(line.get());
            host.Layer().Add(std::move(line));
        }
        // Whatever was selected before is dropped.
        host.Engine.SetSelected(shapes[1], true);
        TSelectFrm frm(&host);
        frm.StartEdit->setValue(c.Start);
        frm.RunEdit->setValue(c.Run);
        frm.GapEdit->setValue(c.Gap);
        frm.Button1Click();
        std::vector<int> selected, flagged;
        // The list's order is compared as well, so the selection must follow layer order.
        for (TGraphicBase* s : host.Engine.GetSelectionList())
            selected.push_back(host.Layer().IndexOf(s) + 1);
        for (int i = 0; i < 9; ++i)
            if (shapes[size_t(i)]->GetSelected()) flagged.push_back(i + 1);
        // Both views must agree, so no shape may be flagged without being listed, or listed
        // without being flagged.
        EXPECT_EQ(selected, c.Selected);
        EXPECT_EQ(flagged, c.Selected);
        EXPECT_EQ(host.Messages(), c.Message.isEmpty() ? QStringList() : QStringList{c.Message});
        EXPECT_EQ(frm.result(), c.Message.isEmpty() ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST(SelectTest, ModeWordNamesCaptionGroupAndLabel) {
    TDesignDialogTestHost host;
    TSelectFrm frm(&host);
    frm.SetMode(QStringLiteral("连续"));
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("连续选择"));
    EXPECT_EQ(frm.GroupBox->title(), QStringLiteral("连续选择"));
    EXPECT_EQ(frm.RunLabel->text(), QStringLiteral("连续数量"));
    EXPECT_EQ(frm.StartEdit->value(), 1);
    EXPECT_EQ(frm.RunEdit->value(), 1);
    EXPECT_EQ(frm.GapEdit->value(), 1);
    EXPECT_EQ(frm.GapEdit->minimum(), 0);
}
