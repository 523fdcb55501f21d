/*
 * Tests the grid editor's dialogs by driving TProgramFrm's commands against one 4 x 5 layer. The
 * fixture's DialogHook takes the place of showing each dialog: it counts the dialog, hands it to
 * the test's Answer, and returns the dialog's result. A dialog therefore counts as accepted only
 * when Answer clicks its OK button. ScriptedHostUi records each message box, so refusals are
 * checked through the last message's text and caption. Each test sets Answer before the command
 * that opens the dialog; the lambdas check the defaults and spin-box limits, then click.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include "platform/ScriptedHostUi.h"
#include "studio/app/BianXingUnit.h"
#include "studio/app/CaoZuoUnit.h"
#include "studio/app/ChangeColorUnit.h"
#include "editors/ChangeSizeUnit.h"
#include "studio/app/FrameFontSize.h"
#include "studio/app/FrameLayerUnit.h"
#include "studio/app/FramesUnit.h"
#include "editors/NewUnit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/app/ScaleCelUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/PaletteFile.h"

namespace {

// The editor over one layer of 4 rows x 5 columns; its dialogs are answered by `Answer`.
struct GridDialogs : ::testing::Test {
    // Collects the message boxes the editor shows, read back through LastText and Messages.
    ScriptedHostUi ui;
    TProgramFrm frm;
    TFrameDataLayer* layer = nullptr;
    // Left empty, the dialog is returned untouched, so its result is not Accepted and the command
    // acts as though it was cancelled.
    std::function<void(QDialog&)> Answer;
    // Counts every dialog that reaches the hook, including ones whose OK click was refused.
    int Shown = 0;

    void SetUp() override {
        frm.SetHostUi(&ui);
        layer = frm.Engine->NewLayer(4, 5);
        layer->CellWidth = layer->CellHeight = 10;
        layer->ColorCount = 3;
        // Called after the cell size and colour count are set, so that the editor works from the
        // layer's new values.
        frm.LayerGeometryChanged();
        // Returns d.result() instead of running a modal loop, so a test never blocks on a dialog.
        frm.DialogHook = [this](QDialog& d) {
            ++Shown;
            if (Answer) Answer(d);
            return d.result();
        };
    }
    TSection& Section() { return *layer->CurrentSection(); }
    // Appends beats whose cell (0, 0) has red level 2 * i + 2 (raw i + 1).
    void AddBeats(int n) {
        for (int i = 0; i < n; ++i) {
            auto beat = TFrameData::Create(4, 5);
            // Count() is read before Add, so beats added to an empty section get raw 1, 2, 3 in
            // turn; Marks reads these back to tell beats apart.
            beat->SetRaw(0, 0, TCellRGB{uint8_t(Section().Count() + 1), 0, 0});
            Section().Add(std::move(beat));
        }
        // The frame list and beat range are refreshed after adding, so the scroll bar covers the
        // new beats; seven beats give a maximum of 6.
        layer->RebuildFrameList();
        frm.UpdateBeatRange();
    }
    // Lists the red raw value of cell (0, 0) for each beat in order, which shows where copies were
    // inserted and which beat an undo removed.
    std::vector<int> Marks() {
        std::vector<int> m;
        for (int i = 0; i < Section().Count(); ++i)
            m.push_back(Section().GetFrame(i)->GetRaw(0, 0).R);
        return m;
    }
    template <class T> static T& As(QDialog& d) {
        // Fails the test when the dialog shown is not a T.
        T* t = dynamic_cast<T*>(&d);
        EXPECT_NE(t, nullptr);
        return *t;
    }
};

} // namespace

TEST_F(GridDialogs, NewGridFieldsLimitsAndCellsWithinTheCanvas) {
    Answer = [this](QDialog& d) {
        auto& f = As<TNewFrm>(d);
        EXPECT_EQ(f.windowTitle(), "网格规格");
        EXPECT_EQ(f.RowSpinEdit->value(), 8);
        EXPECT_EQ(f.ColSpinEdit->value(), 32);
        EXPECT_EQ(f.CelWSpinEdit->value(), 10);
        EXPECT_EQ(f.ColorsSpinEdit->value(), 3);
        EXPECT_EQ(f.ComboBox1->currentText(), "渐变扫描");
        EXPECT_EQ(f.GridColour(), RGBColor(128, 128, 128));
        f.RowSpinEdit->setValue(9999); // limited to 3000
        f.ColSpinEdit->setValue(3000);
        f.CelHSpinEdit->setValue(500); // limited to 150
        EXPECT_EQ(f.RowSpinEdit->value(), 3000);
        EXPECT_EQ(f.CelHSpinEdit->value(), 150);
        f.ChooseColor = [](TColor& c) {
            c = RGBColor(1, 2, 3);
            return true;
        };
        f.BorderColourClick();
        f.ComboBox1->setCurrentIndex(0);
        f.ColorsSpinEdit->setValue(2);
        f.OkButtonClick();
    };
    // An undo record made beforehand, so the check below shows that creating a layer empties the
    // undo store.
    frm.Engine->UndoStore->Push(0, 1, ukAppend);
    frm.N36Click(); // "新建图层": added beside the existing layer
    ASSERT_EQ(frm.Engine->LayerCount(), 2);
    TFrameDataLayer* made = frm.CurrentLayer();
    EXPECT_EQ(made, frm.Engine->Layers.GetLayer(1));
    EXPECT_EQ(made->Rows(), 3000);
    EXPECT_EQ(made->CellWidth, 1); // 4096 div 3000
    EXPECT_EQ(made->CellHeight, 1);
    EXPECT_EQ(made->ColorCount, 2);
    EXPECT_EQ(made->ScanType, 0);
    EXPECT_EQ(made->GridColor, RGBColor(1, 2, 3));
    EXPECT_EQ(frm.Edit1->text(), "0");
    EXPECT_FALSE(frm.Engine->UndoStore->CanUndo());

    // "新建动画层" replaces every layer (the layers made so far count as saved: no question).
    Answer = [](QDialog& d) { As<TNewFrm>(d).OkButtonClick(); };
    // Marked as saved so that N2Click replaces the layers without asking first.
    frm.MarkGridSaved();
    frm.N2Click();
    ASSERT_EQ(frm.Engine->LayerCount(), 1);
    // Answer only clicks OK here, so the new layer takes the dialog's defaults of 8 rows and 32
    // columns.
    EXPECT_EQ(frm.CurrentLayer()->Rows(), 8);
    EXPECT_EQ(frm.CurrentLayer()->Cols(), 32);

    // Cancelling changes nothing.
    Answer = nullptr;
    frm.N36Click();
    EXPECT_EQ(frm.Engine->LayerCount(), 1);
}

TEST_F(GridDialogs, CellSizeWithinTheCanvas) {
    Answer = [](QDialog& d) {
        auto& f = As<TchangeSizeFrm>(d);
        EXPECT_EQ(f.windowTitle(), "调整网格大小");
        EXPECT_EQ(f.celw->value(), 22);
        EXPECT_EQ(f.celh->value(), 35);
        f.celw->setValue(0); // limited to 1
        EXPECT_EQ(f.celw->value(), 1);
        f.celh->setValue(150);
        f.OkButtonClick();
    };
    frm.N15Click();
    EXPECT_EQ(layer->CellWidth, 1);
    EXPECT_EQ(layer->CellHeight, 150);

    // The same Answer runs again; with 1000 rows the height limit falls, so the 150 it enters ends
    // up as 4.
    layer->SetCols(1000);
    layer->SetRows(1000);
    frm.N15Click();
    EXPECT_EQ(layer->CellHeight, 4); // 4096 div 1000
}

TEST_F(GridDialogs, ScalingPresetAndResize) {
    AddBeats(2);
    Answer = [](QDialog& d) {
        auto& f = As<TScaleCelFrm>(d);
        // The dialog starts from the layer's current size, and rows are limited to 5000.
        EXPECT_EQ(f.SpinRows->value(), 4);
        EXPECT_EQ(f.SpinCols->value(), 5);
        f.SpinRows->setValue(9000);
        EXPECT_EQ(f.SpinRows->value(), 5000);
        f.SpinRows->setValue(8);
        f.SpinCols->setValue(10);
        f.CheckSmooth->setChecked(true);
        f.Button1Click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    };
    frm.RowColResizeClick();
    EXPECT_EQ(layer->Rows(), 8);
    EXPECT_EQ(layer->Cols(), 10);
    // The resize reaches every beat of the section, not only the layer.
    EXPECT_EQ(Section().GetFrame(1)->Cols(), 10);
}

TEST_F(GridDialogs, DeformRefusesAnEndBeforeTheStart) {
    AddBeats(3);
    frm.Engine->UndoStore->Push(0, 1, ukBeat);
    Answer = [this](QDialog& d) {
        auto& f = As<TBianXingFrm>(d);
        EXPECT_EQ(f.ComboKind->count(), 9);
        EXPECT_EQ(f.ComboKind->currentText(), "漩涡");
        EXPECT_EQ(f.SpinEnd->maximum(), 3);
        EXPECT_EQ(f.SpinStart->value(), 1);
        // A start of 3 after an end of 2 is refused: an error box appears and the dialog stays
        // open, which is why only one dialog is counted.
        f.SpinStart->setValue(3);
        f.SpinEnd->setValue(2);
        f.Button1Click();
        EXPECT_EQ(ui.LastText(), "开始节拍必须小于结束节拍");
        EXPECT_EQ(ui.Messages.back().Caption, "错误");
        EXPECT_NE(f.result(), QDialog::Accepted);
        // These reset the range to the first and last beat, 1 and 3.
        f.FirstClick();
        f.LastClick();
        EXPECT_EQ(f.SpinStart->value(), 1);
        EXPECT_EQ(f.SpinEnd->value(), 3);
        // The amount slider is shown in LabAmount as the same number.
        f.TrackBar1->setValue(40);
        EXPECT_EQ(f.LabAmount->text(), "40");
        f.ComboKind->setCurrentIndex(1);
        f.Button1Click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    };
    frm.N20Click();
    EXPECT_EQ(Shown, 1);
    EXPECT_FALSE(frm.Engine->UndoStore->CanUndo()); // the journals were forgotten
}

TEST_F(GridDialogs, BeatDoublingRangeChecks) {
    frm.FrameJiaBeiClick(); // no beats: no dialog
    EXPECT_EQ(Shown, 0);
    AddBeats(3); // A B C
    struct Case {
        int start, end, times;
        const char* message;
    };
    for (const Case& c :
         {Case{2, 1, 1, "起始节拍小于结束节拍,请重新选择"}, Case{0, 2, 1, "节拍范围应在1到3之间,请重新选择"},
          Case{2, 4, 1, "节拍范围应在1到3之间,请重新选择"}}) {
        // Answer takes c by reference and is rebuilt on every pass. The cases are a start after
        // the end, a start of 0 below 1, and an end of 4 past the three beats.
        Answer = [&](QDialog& d) {
            auto& f = As<TFramesFrm>(d);
            EXPECT_EQ(f.SpinStart->value(), 0);
            f.SpinStart->setValue(c.start);
            f.SpinEnd->setValue(c.end);
            f.Button1Click();
            EXPECT_NE(f.result(), QDialog::Accepted);
        };
        frm.FrameJiaBeiClick();
        EXPECT_EQ(ui.LastText(), c.message);
        // Each refused range leaves all three beats as they were.
        EXPECT_EQ(Section().Count(), 3);
    }
    // Beats 1 to 2, each repeated 2 times, give A B A B A B C? No: each is followed by its own
    // copies, so the marks read 1 1 1 2 2 2 3. The times box is limited to 200.
    Answer = [](QDialog& d) {
        auto& f = As<TFramesFrm>(d);
        f.FirstClick();
        f.SpinEnd->setValue(2);
        f.SpinTimes->setValue(500);
        EXPECT_EQ(f.SpinTimes->value(), 200);
        f.SpinTimes->setValue(2);
        f.Button1Click();
    };
    frm.FrameJiaBeiClick();
    EXPECT_EQ(Marks(), (std::vector<int>{1, 1, 1, 2, 2, 2, 3}));
    EXPECT_EQ(frm.ScrollBar1->maximum(), 6);
}

TEST_F(GridDialogs, RepeatStopsAtTheLastBeatInOverwriteMode) {
    AddBeats(1);
    Answer = [](QDialog& d) {
        auto& f = As<TCaozuoFrm>(d);
        // The repeat count defaults to 100 and is limited to 1000.
        EXPECT_EQ(f.SpinCount->value(), 100);
        f.SpinCount->setValue(5000);
        EXPECT_EQ(f.SpinCount->value(), 1000);
        f.SpinCount->setValue(4);
        f.Button1Click();
    };
    frm.LastDirection = 2;
    frm.N33Click();
    EXPECT_EQ(Section().Count(), 5); // four inserting steps
    EXPECT_EQ(frm.LastDirection, 2);

    frm.SpeedBoverwrite->setChecked(true);
    frm.SpinEdit3->setValue(100); // steps change the current beat in place
    // With five beats, beat 4 is the last, so overwriting has no later beat to step on to.
    frm.SetCurrentBeat(4);
    Answer = [](QDialog& d) { As<TCaozuoFrm>(d).Button1Click(); };
    frm.N33Click();
    EXPECT_EQ(frm.StepCounter, 1); // stopped after the first of 100 steps
}

TEST_F(GridDialogs, ColourChangeChecksAndPastesTheChannel) {
    AddBeats(2);
    // The clipboard: a beat whose cell (1, 1) is red level 254.
    Section().GetFrame(0)->SetColor(1, 1, RGBColor(254, 0, 0));
    // The copy is awaited before any dialog opens, so the paste in the accepted case has data.
    ASSERT_TRUE(frm.Engine->CopyBlock(0, 1, layer->WholeRect()));
    frm.Engine->WaitForCopy();

    for (auto [oldIndexValue, newIndexValue, message] :
         {std::tuple{-1, 6, "你没有选择颜色"}, std::tuple{3, 3, "你选择颜色重复"}}) {
        // Copied into plain locals because the lambda captures them by reference, and capturing
        // structured bindings is ill-formed before C++20.
        const int oldIndex = oldIndexValue, newIndex = newIndexValue;
        Answer = [&](QDialog& d) {
            auto& f = As<TChangeColorFrm>(d);
            // Index -1 selects no old colour; 3 and 3 select the same colour twice. Both are
            // refused with a warning.
            f.ComboOld->setCurrentIndex(oldIndex);
            f.ComboNew->setCurrentIndex(newIndex);
            f.Button1Click();
            EXPECT_NE(f.result(), QDialog::Accepted);
        };
        frm.ChangeColorClick();
        EXPECT_EQ(ui.LastText(), message);
        EXPECT_EQ(ui.Messages.back().Caption, "警告");
    }
    // Neither refusal added a beat.
    EXPECT_EQ(Section().Count(), 2);

    Answer = [](QDialog& d) {
        auto& f = As<TChangeColorFrm>(d);
        EXPECT_EQ(f.ComboMode->currentText(), "插入");
        EXPECT_EQ(f.ComboOld->currentText(), "红");
        EXPECT_EQ(f.ComboNew->currentText(), "白");
        EXPECT_EQ(f.SpinStart->value(), 2); // the beat count
        f.ComboNew->setCurrentIndex(3);     // 青
        f.SpinStart->setValue(1);           // the last beat: appended after it
        f.Button1Click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    };
    frm.ChangeColorClick();
    ASSERT_EQ(Section().Count(), 3);
    // The clipboard's red 254 was stored as raw 127; changing red to cyan moves that value into
    // green and blue.
    EXPECT_EQ(Section().GetFrame(2)->GetRaw(1, 1), (TCellRGB{0, 127, 127}));
    EXPECT_EQ(Section().GetFrame(2)->GetRaw(0, 0), (TCellRGB{0, 1, 1})); // red level 2 becomes cyan 2
    // The record names the beat really inserted: undo removes it and only it.
    frm.ActionUndoExecute();
    EXPECT_EQ(Marks(), (std::vector<int>{1, 2}));

    // A start outside the beats pastes nothing and records nothing.
    Answer = [](QDialog& d) {
        auto& f = As<TChangeColorFrm>(d);
        f.ComboNew->setCurrentIndex(3);
        f.SpinStart->setValue(-4);
        f.Button1Click();
    };
    // Nothing is pasted and no undo record is added, so the record count stays the same.
    const int records = frm.Engine->UndoStore->Count;
    frm.ChangeColorClick();
    EXPECT_EQ(Section().Count(), 2);
    EXPECT_EQ(frm.Engine->UndoStore->Count, records);
}

TEST(GridDialogsWithoutALayer, ColourChangeSaysWhyItCannotInsert) {
    ScriptedHostUi ui;
    TProgramFrm frm;
    frm.SetHostUi(&ui);
    int shown = 0;
    // Counts the dialogs without answering them, so any dialog that opened would show up in shown.
    frm.DialogHook = [&shown](QDialog& d) {
        ++shown;
        return d.result();
    };
    ASSERT_EQ(frm.CurrentLayer(), nullptr);
    // The command: the reason, and no dialog whose "确定" could do nothing.
    frm.Command(TProgramCommand::ChangeColor)->trigger();
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.LastText(), "请先新建网格程序或打开网格文件");
    EXPECT_EQ(ui.Messages.back().Caption, "警告");
    // The dialog's "确定" with no layer (it went while the dialog was open) says the same and
    // stays open.
    TChangeColorFrm dialog(&frm);
    // A dialog made directly here, with frm holding no layer, has its OK click refused with the
    // same warning.
    dialog.Button1Click();
    EXPECT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(ui.LastText(), "请先新建网格程序或打开网格文件");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(frm.Engine->LayerCount(), 0);
}

TEST_F(GridDialogs, BeatLayerListAndDeletingTheOnlyLayer) {
    // Opens the layer list as a window kept on frm, not through DialogHook; only the new-layer
    // dialog inside it goes through the hook.
    frm.N41Click();
    ASSERT_NE(frm.FrameLayerFrm, nullptr);
    TFrameLayerFrm* f = frm.FrameLayerFrm;
    EXPECT_EQ(f->windowTitle(), "节拍图层");
    ASSERT_EQ(f->ListBox1->count(), 1);
    EXPECT_EQ(f->ListBox1->item(0)->text(), "第1层");
    EXPECT_TRUE(f->ListBox1->item(0)->isSelected());

    Answer = [](QDialog& d) { As<TNewFrm>(d).OkButtonClick(); };
    // The added layer is selected in the list and the first one is deselected.
    f->AddClick();
    ASSERT_EQ(f->ListBox1->count(), 2);
    EXPECT_TRUE(f->ListBox1->item(1)->isSelected());
    EXPECT_FALSE(f->ListBox1->item(0)->isSelected());

    f->ListBox1->clearSelection();
    f->ListBox1->item(0)->setSelected(true);
    // Choosing row 0 makes the fixture's original layer current again.
    f->ListBox1Click();
    EXPECT_EQ(frm.CurrentLayer(), layer);

    int deleted = -1;
    frm.OnDataLayerDeleted = [&](int i) { deleted = i; };
    f->DeleteClick();
    // The current layer, index 0, is the one deleted and reported.
    EXPECT_EQ(deleted, 0);
    ASSERT_EQ(frm.Engine->LayerCount(), 1);
    EXPECT_EQ(f->ListBox1->count(), 1);
    // The only layer goes: no file holds the program, and the status describes no cell.
    frm.ShowGridFileName("a.tol");
    frm.SetPanelText(6, "红路:1-1,绿路:2-2,蓝路:3-3");
    f->DeleteClick();
    EXPECT_EQ(frm.Engine->LayerCount(), 0);
    EXPECT_EQ(frm.CurrentLayer(), nullptr);
    EXPECT_EQ(f->ListBox1->count(), 0);
    EXPECT_EQ(frm.windowTitle(), "网格程序");
    EXPECT_EQ(frm.PanelText(6), QString());
    f->DeleteClick(); // nothing left: nothing happens
    f->close();
    // Runs the deferred deletion the close queued; only after that does frm's FrameLayerFrm read
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frm.FrameLayerFrm, nullptr);
}

TEST_F(GridDialogs, TextSizeDialog) {
    // Built on its own, with no editor; its result reaches the caller only through OnResize.
    TFrameFontSizeFrm f;
    EXPECT_EQ(f.windowTitle(), "FrameFontSizeFrm");
    EXPECT_EQ(f.SpinWidth->value(), 100);
    EXPECT_EQ(f.SpinHeight->value(), 50);
    f.SpinWidth->setValue(2000);
    EXPECT_EQ(f.SpinWidth->value(), 1000);
    int w = 0, h = 0;
    f.OnResize = [&](int a, int b) { w = a, h = b; };
    // Passes the width, already clamped to 1000, and the unchanged height of 50 to OnResize, then
    // accepts.
    f.Button1Click();
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 50);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}
