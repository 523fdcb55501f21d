#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>

#include "DialogTestUtil.h"
#include "forge/BeatToolsUnit.h"
#include "forge/UndoUnit.h"
#include "forge/app/CaoZuoUnit.h"
#include "forge/app/ChangeColorUnit.h"
#include "forge/app/CodeUnit.h"
#include "forge/app/CuoWeiPaste.h"
#include "forge/app/DesignerWindow.h"
#include "forge/app/OptionUnit.h"
#include "forge/app/RadioGroup.h"
#include "forge/app/Unit1.h"

using namespace forge;
using namespace DialogTestUtil;
using namespace ForgeTestUtil;

TEST(BeatTools, BrightnessRoundsHalvesToEvenAndStopsAt255) {
    struct Case {
        TColor In;
        int Percent;
        TColor Out;
    };
    const Case cases[] = {
        {RGB(255, 101, 3), 50, RGB(128, 50, 2)},
        {RGB(200, 100, 0), 200, RGB(255, 200, 0)},
        {RGB(7, 9, 255), 100, RGB(7, 9, 255)},
        {RGB(1, 3, 5), 50, RGB(0, 2, 2)},
    };
    for (const Case& c : cases) {
        TLayer layer;
        Fill(layer, 1, 1, {{c.In}});
        BeatTools::Brightness(layer, c.Percent, c.Percent, c.Percent);
        EXPECT_EQ(layer.GetFrame(0).GetCell(0, 0), c.Out) << c.Percent;
    }
    TLayer layer;
    Fill(layer, 1, 1, {{RGB(100, 100, 100)}, {RGB(10, 20, 30)}});
    BeatTools::Brightness(layer, 10, 100, 200);
    EXPECT_EQ(layer.GetFrame(0).GetCell(0, 0), RGB(10, 100, 200));
    EXPECT_EQ(layer.GetFrame(1).GetCell(0, 0), RGB(1, 20, 60));
}

TEST(BeatTools, StaggerOffsets) {
    EXPECT_EQ(BeatTools::EqualOffsets(3, 2), (std::vector<int64_t>{2, 4, 6}));
    std::vector<int64_t> offsets;
    EXPECT_EQ(BeatTools::DifferentOffsets({"1", " 3", "2", "x"}, 3, offsets), BeatTools::TOffsets::Ok);
    EXPECT_EQ(offsets, (std::vector<int64_t>{1, 4, 6}));
    EXPECT_EQ(BeatTools::DifferentOffsets({"1", "3"}, 3, offsets), BeatTools::TOffsets::TooFewLines);
    EXPECT_EQ(BeatTools::DifferentOffsets({"1", "a", "2"}, 3, offsets), BeatTools::TOffsets::NotANumber);
}

TEST(BeatTools, StaggeredRowsLandIntervalBeatsApart) {
    // Rows 3-6 (1-based) of a 6 x 1 grid; the clipboard row is lit.
    TLayer layer;
    Fill(layer, 6, 1, TBeats(8, TBeat(6, 0)));
    const TFrameList clip = List(1, 1, {{RGB(9, 9, 9)}});
    BeatTools::TStaggerOptions o;
    o.Offsets = BeatTools::EqualOffsets(3, 2);
    ASSERT_EQ(BeatTools::StaggeredPaste(layer, clip, CellRect(0, 2, 0, 5), o), BeatTools::TStagger::Pasted);
    for (int beat = 0; beat < 8; ++beat)
        for (int row = 0; row < 6; ++row) {
            const bool lit = (row == 3 && beat == 2) || (row == 4 && beat == 4) || (row == 5 && beat == 6);
            EXPECT_EQ(layer.GetFrame(beat).GetCell(row, 0), lit ? RGB(9, 9, 9) : 0u) << beat << "," << row;
        }
    // Upwards, column mode, wrong shapes, and a gap far beyond the end.
    EXPECT_EQ(BeatTools::StaggeredPaste(layer, {}, CellRect(0, 2, 0, 5), o),
              BeatTools::TStagger::EmptyClipboard);
    o.RowMode = false;
    EXPECT_EQ(BeatTools::StaggeredPaste(layer, List(1, 2, {{1, 2}}), CellRect(0, 0, 0, 5), o),
              BeatTools::TStagger::NotOneColumn);
    o.RowMode = true;
    o.Offsets = {900000000};
    EXPECT_EQ(BeatTools::StaggeredPaste(layer, clip, CellRect(0, 2, 0, 5), o), BeatTools::TStagger::TooLarge);
    EXPECT_EQ(layer.FrameCount(), 8);
}

TEST(BeatTools, ColourReplacementInsertsAndOverwrites) {
    QTemporaryDir dir;
    TUndo undo(dir.filePath("u0"), dir.filePath("u1"));
    TLayer layer;
    undo.Layer = &layer;
    Fill(layer, 1, 2, {{1, 1}, {2, 2}, {3, 3}});
    const TFrameList clip = List(1, 2, {{RGB(200, 0, 0), RGB(255, 255, 255)}});
    // Insert: red levels shown in green, on a copy of the last beat.
    ASSERT_TRUE(BeatTools::ReplaceColours(layer, undo, clip, CellRect(0, 0, 1, 0), true, 1, RGB(255, 0, 0),
                                          RGB(0, 255, 0)));
    EXPECT_EQ(Dump(layer)[1], (TBeat{RGB(0, 200, 0), RGB(0, 255, 0)}));
    EXPECT_EQ(layer.FrameCount(), 4);
    undo.PopRecord();
    EXPECT_EQ(Dump(layer), (TBeats{{1, 1}, {2, 2}, {3, 3}}));
    // Overwrite: white takes the new colour, red the original one, other cells stay.
    const TFrameList two = List(1, 2, {{RGB(255, 0, 0), RGB(255, 255, 255)}, {RGB(5, 5, 5), RGB(255, 0, 0)}});
    ASSERT_TRUE(BeatTools::ReplaceColours(layer, undo, two, CellRect(0, 0, 1, 0), false, 1, RGB(0, 0, 255),
                                          RGB(255, 255, 0)));
    EXPECT_EQ(Dump(layer), (TBeats{{1, 1}, {RGB(0, 0, 255), RGB(255, 255, 0)}, {3, RGB(0, 0, 255)}}));
    undo.PopRecord();
    EXPECT_EQ(Dump(layer), (TBeats{{1, 1}, {2, 2}, {3, 3}}));
}

TEST(OtherDialogs, MenuCommandsOpenTheirDialogs) {
    Window w(2, 3);
    w.Numbered(3);
    // Colour replacement needs beats in the clipboard it will use.
    w.Frm.EnableBeatPaste(true);
    bool opened = false;
    RunModal<TChangeColorFrm>(w.Frm.Action(ECmd::ColourReplace), [&](TChangeColorFrm*) { opened = true; });
    EXPECT_FALSE(opened);
    w.Frm.BeatClipboard.push_back(std::make_unique<TFrameData>(2, 3));
    w.Frm.BeatClipboard.back()->SetCell(0, 0, RGB(255, 255, 255));
    w.Frm.EnableBeatPaste(true);
    RunModal<TChangeColorFrm>(w.Frm.Action(ECmd::ColourReplace), [&](TChangeColorFrm* d) {
        EXPECT_EQ(d->SpinEdit1->value(), 3);
        d->ComboBox2->setCurrentIndex(0);
        d->OkButtonClick();
        EXPECT_EQ(w.Ui.LastText(), QStringLiteral("你选择颜色重复"));
        d->ComboBox2->setCurrentIndex(6);
        d->OkButtonClick();
    });
    EXPECT_EQ(w.Layer().FrameCount(), 4);
    EXPECT_EQ(w.Layer().GetFrame(3).GetCell(0, 0), RGB(255, 255, 255)); // white keeps its blue level as white

    // Brightness is not modal and changes every beat.
    w.Frm.Action(ECmd::BeatBrightness)->trigger();
    TForm1* b = w.Dialogs().Brightness;
    ASSERT_TRUE(b->isVisible());
    EXPECT_FALSE(b->isModal());
    b->Bars[0]->setValue(200);
    EXPECT_EQ(b->Spins[0]->value(), 200);
    b->OkButtonClick();
    EXPECT_EQ(w.Layer().GetFrame(0).GetCell(0, 0), RGB(2, 0, 0));
    EXPECT_EQ(w.Layer().GetFrame(2).GetCell(1, 2), RGB(6, 0, 0));

    // Options: "确定" without the tick switches undo off and empties the journals.
    ASSERT_GT(w.Frm.Journals.Undo->Count(), 0);
    RunModal<TOptionFrm>(w.Frm.Action(ECmd::Options), [](TOptionFrm* d) {
        EXPECT_FALSE(d->CheckBox1->isChecked());
        d->OkButtonClick();
    });
    EXPECT_EQ(w.Frm.Journals.Undo->Count(), 0);
    EXPECT_FALSE(w.Frm.Journals.Undo->Enabled);
    EXPECT_FALSE(w.Frm.Action(ECmd::Undo)->isEnabled());
}

TEST(OtherDialogs, RepeatAndStaggeredPaste) {
    Window w(2, 4);
    w.Numbered(1);
    w.Layer().GetFrame(0).SetCell(0, 0, RGB(50, 0, 0));
    // Five presses to the right in insert mode, each a step of one beat.
    RunModal<TCaozuoFrm>(w.Frm.Action(ECmd::RepeatAction), [](TCaozuoFrm* d) {
        EXPECT_EQ(d->SpinEdit1->value(), 100);
        d->SpinEdit1->setValue(5);
        d->OkButtonClick();
    });
    EXPECT_EQ(w.Layer().FrameCount(), 6);
    // Every press is one undo step; nothing else is journalled.
    for (int i = 0; i < 5; ++i)
        w.Frm.Action(ECmd::Undo)->trigger();
    EXPECT_EQ(w.Layer().FrameCount(), 1);
    EXPECT_EQ(w.Layer().GetFrame(0).GetCell(0, 0), RGB(50, 0, 0));
    EXPECT_FALSE(w.Frm.Action(ECmd::Undo)->isEnabled());

    // Staggered paste: rows 2-4 of the block get the one-row clipboard 1, 2 and 3 beats on.
    Window s(4, 1);
    s.Numbered(4);
    s.DefineBlock(CellRect(0, 0, 0, 3));
    s.Frm.BlockClipboard.push_back(std::make_unique<TFrameData>(1, 1));
    s.Frm.BlockClipboard.back()->SetCell(0, 0, RGB(9, 9, 9));
    s.Frm.EnableBlockPaste(true);
    s.Frm.Action(ECmd::BlockOffsetPaste)->trigger();
    TCuoWeiPasteFrm* c = s.Dialogs().CuoWeiPaste;
    ASSERT_TRUE(c->isVisible());
    EXPECT_FALSE(c->isModal());
    c->RadioGroup3->SetItemIndex(1);
    EXPECT_TRUE(c->Memo1->isVisibleTo(c));
    c->Memo1->setPlainText(QStringLiteral("1\n2"));
    c->OkButtonClick();
    EXPECT_EQ(s.Ui.LastText(), QStringLiteral("所输入的数据行数太少"));
    c->Memo1->setPlainText(QStringLiteral("1\nx\n1"));
    c->OkButtonClick();
    EXPECT_EQ(s.Ui.LastText(), QStringLiteral("非法数字"));
    c->Memo1->setPlainText(QStringLiteral("1\n1\n1"));
    c->OkButtonClick();
    EXPECT_TRUE(c->isVisible()); // stays open
    EXPECT_EQ(s.Layer().GetFrame(1).GetCell(1, 0), RGB(9, 9, 9));
    EXPECT_EQ(s.Layer().GetFrame(2).GetCell(2, 0), RGB(9, 9, 9));
    // Offset 3 is the last beat: the paste over it appends instead, as every overwrite paste does.
    EXPECT_EQ(s.Layer().GetFrame(3).GetCell(3, 0), RGB(4, 0, 0));
    ASSERT_EQ(s.Layer().FrameCount(), 5);
    EXPECT_EQ(s.Layer().GetFrame(4).GetCell(3, 0), RGB(9, 9, 9));
    EXPECT_EQ(s.Layer().GetFrame(1).GetCell(3, 0), RGB(2, 0, 0));
    EXPECT_EQ(s.Layer().GetFrame(0).GetCell(1, 0), RGB(1, 0, 0));
    // Reopening resets the interval mode.
    s.Frm.Action(ECmd::BlockOffsetPaste)->trigger();
    EXPECT_EQ(c->RadioGroup3->ItemIndex(), 0);
}

TEST(OtherDialogs, RepeatStopsAtTheLastBeatWhileOverwriting) {
    Window w(2, 4);
    w.Numbered(3);
    w.Frm.Action(ECmd::OverwriteBeats)->trigger();
    const int messages = int(w.Ui.Messages.size());
    // From the first of three beats: two presses overwrite beats 2 and 3, then the repeat stops
    // on the last beat before a press could run past it (no "覆盖到节拍末尾").
    RunModal<TCaozuoFrm>(w.Frm.Action(ECmd::RepeatAction), [](TCaozuoFrm* d) {
        d->SpinEdit1->setValue(10);
        d->OkButtonClick();
    });
    EXPECT_EQ(w.Layer().FrameCount(), 3);
    EXPECT_EQ(w.Frm.Position(), 2);
    EXPECT_EQ(int(w.Ui.Messages.size()), messages);
    int steps = 0;
    while (w.Frm.Action(ECmd::Undo)->isEnabled() && steps < 10) {
        w.Frm.Action(ECmd::Undo)->trigger();
        ++steps;
    }
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(w.Numbers(), (std::vector<int>{1, 2, 3}));

    // At the last beat already: nothing is pressed.
    w.Frm.BeatBar()->setValue(2);
    RunModal<TCaozuoFrm>(w.Frm.Action(ECmd::RepeatAction), [](TCaozuoFrm* d) { d->OkButtonClick(); });
    EXPECT_FALSE(w.Frm.Action(ECmd::Undo)->isEnabled());
    EXPECT_EQ(int(w.Ui.Messages.size()), messages);
}

TEST(OtherDialogs, DesignerAndHelpAreLookedUpBesideTheProgram) {
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    EXPECT_TRUE(TMainDialogs::DesignerProgram(folder).isEmpty());
    QFile exe(folder + "VexoStudio");
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    EXPECT_TRUE(TMainDialogs::DesignerProgram(folder).isEmpty()); // not executable
    exe.setPermissions(exe.permissions() | QFile::ExeOwner);
    EXPECT_EQ(TMainDialogs::DesignerProgram(folder), folder + "VexoStudio");
    EXPECT_EQ(TMainDialogs::HelpFile(folder), folder + "Help.chm");

    // "动画制作" starts the designer only when no window of it can be brought forward.
    Window w;
    QStringList started;
    int raised = 0;
    w.Dialogs().StartProgram = [&](const QString& p) { started << p; };
    w.Dialogs().RaiseDesigner = [&] { return ++raised, true; };
    w.Frm.Action(ECmd::Designer)->trigger();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(started.isEmpty());
}

TEST(OtherDialogs, TheDesignerIsKnownByTheTitlesVexoStudioGivesIt) {
    const std::pair<const char*, bool> titles[] = {
        {"MainFrm", true},   {"动画设计[show.ctl]", true},  {"动画设计[]", true},
        {"动画设计", false}, {"网格编程[show.tol]", false}, {"VexoCraft", false},
        {"mainfrm", false},  {"MainFrm - 2", false},        {"", false},
    };
    for (const auto& [title, designer] : titles)
        EXPECT_EQ(forge::IsDesignerTitle(QString::fromUtf8(title)), designer) << title;
    EXPECT_EQ(forge::FindDesignerWindow({{7, "网格编程[a.tol]"}, {9, "动画设计[a.ctl]"}, {11, "MainFrm"}}),
              9u);
    EXPECT_EQ(forge::FindDesignerWindow({{7, "网格编程[a.tol]"}, {0, "MainFrm"}}), 0u);
    EXPECT_EQ(forge::FindDesignerWindow({}), 0u);
    // Offscreen, as under Wayland, no other program's window can be looked up: one is started.
    EXPECT_FALSE(forge::RaiseDesignerWindow());
}
