/*
 * Tests the two canvas-size dialogs against a test host that records what they ask of it. The
 * option dialog shows the current size, and Button3Click sends a size clamped to 1..8192 to the
 * host. The new-movie dialog reads trimmed text and rejects non-numbers or out-of-range sizes with
 * one message. Otherwise it asks for a canvas in colour 0xFF000000 and clears undo and music.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "studio/app/NewMovieUnit.h"
#include "studio/app/WangGe.h"
#include "studio/vector/GraphicsExt.h"
#include "tests/app/DesignDialogTestHost.h"

TEST(CanvasSizeTest, ShowsTheCurrentSizeAndResizesWithinTheLimits) {
    TDesignDialogTestHost host;
    TWanggeOptionFrm frm(&host);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("选项设定"));
    frm.SetCurrentSize(1024, 768);
    EXPECT_EQ(frm.CurrentWidth->text(), QStringLiteral("宽度  1024  像素  "));
    EXPECT_EQ(frm.CurrentHeight->text(), QStringLiteral("高度  768  像素  "));
    EXPECT_EQ(frm.WidthEdit->value(), 1024);
    EXPECT_EQ(frm.HeightEdit->value(), 768);

    struct TCase {
        int Width, Height;
        QSize Result;
    };
    for (const TCase& c :
         {TCase{640, 480, {640, 480}}, TCase{0, -5, {1, 1}}, TCase{100000, 9000, {8192, 8192}}}) {
        frm.WidthEdit->setValue(c.Width);
        frm.HeightEdit->setValue(c.Height);
        frm.Button3Click();
        EXPECT_EQ(host.Resized, c.Result);
        // Every click accepts the dialog, even when the size had to be clamped.
        EXPECT_EQ(frm.result(), QDialog::Accepted);
    }
}

TEST(NewMovieTest, ANewCanvasOfTheSizeForgetsUndoAndMusic) {
    struct TCase {
        const char* Width;
        const char* Height;
        QString Message;
    };
    const std::vector<TCase> cases = {
        {"800", "600", {}},
        {" 1024", "768 ", {}},
        {"abc", "600", "请输入数字"},
        {"800", "", "请输入数字"},
        {"0", "600", "画布大小必须在1到8192像素之间"},
        {"800", "100000", "画布大小必须在1到8192像素之间"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Width);
        // Each case gets a fresh host and dialog, so counters such as MusicCleared start at zero.
        TDesignDialogTestHost host;
        TNewMovieFrm frm(&host);
        EXPECT_EQ(frm.windowTitle(), QStringLiteral("新建动画"));
        EXPECT_EQ(frm.NameEdit->text(), QStringLiteral("未命名"));
        // One saved undo step lets the test tell the outcomes apart: a count of 1 means a
        // rejection left history alone, and 0 means acceptance cleared it.
        host.Engine.SaveUndo();
        frm.WidthEdit->setText(c.Width);
        frm.HeightEdit->setText(c.Height);
        frm.BtnOKClick();
        if (c.Message.isEmpty()) {
            ASSERT_EQ(host.NewCanvases.size(), 1u);
            // Surrounding spaces are ignored, so " 1024" gives 1024.
            EXPECT_EQ(host.NewCanvases[0].Width, QString(c.Width).trimmed().toInt());
            EXPECT_EQ(host.NewCanvases[0].Height, QString(c.Height).trimmed().toInt());
            EXPECT_EQ(host.NewCanvases[0].Colour, 0xFF000000u);
            EXPECT_EQ(host.UndoCount(), 0);
            EXPECT_EQ(host.MusicCleared, 1);
            EXPECT_TRUE(host.Messages().isEmpty());
            EXPECT_EQ(frm.result(), QDialog::Accepted);
        } else {
            // Each bad input yields exactly one message and rejects the dialog.
            EXPECT_EQ(host.Messages(), QStringList{c.Message});
            EXPECT_TRUE(host.NewCanvases.empty());
            EXPECT_EQ(host.UndoCount(), 1);
            EXPECT_EQ(host.MusicCleared, 0);
            EXPECT_EQ(frm.result(), QDialog::Rejected);
        }
    }
}
