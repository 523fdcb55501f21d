/*
 * Tests for the code-listing window over wired channels. It checks the listing's rows, that it
 * follows edits and undo while shown, and saving it as a text file. It also checks refusal when
 * the wiring has too many channels, and scrolling through a listing of 8400 beats. The window
 * comes from DialogTestUtil, whose ScriptedHostUi records messages and busy indications and
 * supplies queued answers to file dialogs.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>

#include "DialogTestUtil.h"
#include "forge/ChannelUnit.h"
#include "forge/ChipOutputUnit.h"
#include "forge/CodeListUnit.h"
#include "forge/app/CodeUnit.h"

using DialogTestUtil::Window;

namespace {

/// Every row of the code window's listing.
QStringList Rows(const forge::TCodeFrm& code) {
    // One string per model row, read with the default display role.
    QStringList rows;
    for (int r = 0; r < code.Model->rowCount(); ++r)
        rows << code.Model->data(code.Model->index(r)).toString();
    return rows;
}

} // namespace

TEST(CodeListingWindow, CodeListingOfTheWiredChannelsIsShownAndSaved) {
    Window w(1, 2);
    w.Layer().ScanType = 1;
    w.Layer().GetFrame(0).SetCell(0, 0, forge::RGB(0xF0, 0x2F, 0x81));
    w.Layer().GetFrame(0).SetCell(0, 1, forge::RGB(0x3C, 0, 0));
    w.Layer().AddFrame(std::make_unique<forge::TFrameData>(1, 2));
    w.Layer().GetFrame(1).SetCell(0, 1, forge::RGB(0xFE, 0, 0));
    // Cell (0,1) red first, then cell (0,0) green and blue, then cell (0,0) red.
    TLineData a;
    // A wires only the red of cell (0,1); b wires all three colours of cell (0,0), in the order
    // the comment above states.
    a.Row = 0, a.Col = 1, a.Flags = 1, a.RedCount = 1, a.ColorOrder = 1;
    TLineData b;
    b.Row = 0, b.Col = 0, b.Flags = 7, b.RedCount = 1, b.GreenCount = 1, b.BlueCount = 1, b.ColorOrder = 4;
    w.Frm.WiringRecords() = {a, b};
    for (ECmd c : {ECmd::ViewCode, ECmd::SaveCode})
        w.Frm.Action(c)->setEnabled(true); // as after the wiring is confirmed
    const int busy = w.Ui.BusyCount;
    w.Frm.Action(ECmd::ViewCode)->trigger();
    forge::TCodeFrm* code = w.Dialogs().Code;
    ASSERT_TRUE(code->isVisible());
    // Each channel shows the high hex digit of its level. Beat 1: red 0x3C gives 3, green 0x2F
    // gives 2, blue 0x81 gives 8, red 0xF0 gives F. Beat 2: only cell (0,1) red 0xFE, so F000.
    EXPECT_EQ(Rows(*code), QStringList({QStringLiteral("328F"), QStringLiteral("F000")}));
    // Building the listing counts as one busy period, and BusyDepth at 0 means it was ended.
    EXPECT_EQ(w.Ui.BusyCount, busy + 1);
    EXPECT_EQ(w.Ui.BusyDepth, 0);
    // While shown, the listing follows the program's edits.
    w.Frm.Action(ECmd::DeleteBeat)->trigger();
    // Deleting beat 1 drops its row, and undo brings it back.
    EXPECT_EQ(Rows(*code), QStringList({QStringLiteral("F000")}));
    w.Frm.Action(ECmd::Undo)->trigger();
    EXPECT_EQ(Rows(*code), QStringList({QStringLiteral("328F"), QStringLiteral("F000")}));
    code->close();
    // Closing the window empties the model.
    EXPECT_EQ(code->Model->rowCount(), 0);
    w.Frm.Action(ECmd::SaveCode)->setEnabled(true); // the edits applied the window's own states

    // A normal-scan program lists 0 or 1 per channel; the file holds one line per beat.
    w.Layer().ScanType = 0;
    w.Layer().GetFrame(0).SetCell(0, 0, forge::RGB(0xFD, 0xFF, 0xFE));
    QTemporaryDir dir;
    const QString name = dir.filePath("code.txt");
    w.Ui.FileAnswers.push_back({name});
    w.Frm.Action(ECmd::SaveCode)->trigger();
    EXPECT_EQ(w.Ui.Filters.back(), QStringLiteral("文本文件(*.txt)|*.txt"));
    EXPECT_EQ(w.Ui.BusyCount, busy + 2);
    EXPECT_EQ(w.Ui.BusyDepth, 0);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Beat 1: red 0x3C gives 0, green 0xFF and blue 0xFE give 1, red 0xFD gives 0. Beat 2: 0xFE
    // gives 1. Each line ends in CR LF.
    EXPECT_EQ(f.readAll(), QByteArray("0110\r\n1000\r\n"));
    f.close();

    // Cancelling writes nothing; a file that cannot be written is reported.
    w.Frm.Action(ECmd::SaveCode)->trigger();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("code.txt")});
    const int messages = int(w.Ui.Messages.size());
    // The subdirectory does not exist, so the write fails; one message is expected and the busy
    // state must still unwind.
    w.Ui.FileAnswers.push_back({dir.filePath("missing/code.txt")});
    w.Frm.Action(ECmd::SaveCode)->trigger();
    ASSERT_EQ(int(w.Ui.Messages.size()), messages + 1);
    EXPECT_EQ(w.Ui.BusyDepth, 0);
}

TEST(CodeListingWindow, CodeListingOfAnOversizedWiringIsRefused) {
    Window w(1, 2);
    TLineData r;
    // One channel over forge::MaxOutputChannels is enough to refuse both viewing and saving.
    r.Row = 0, r.Col = 0, r.Flags = 1, r.RedCount = forge::MaxOutputChannels + 1, r.ColorOrder = 1;
    w.Frm.WiringRecords() = {r};
    for (ECmd c : {ECmd::ViewCode, ECmd::SaveCode})
        w.Frm.Action(c)->setEnabled(true);
    w.Frm.Action(ECmd::ViewCode)->trigger();
    EXPECT_FALSE(w.Dialogs().Code->isVisible());
    ASSERT_FALSE(w.Ui.Messages.empty());
    EXPECT_EQ(w.Ui.Messages.back().Text, forge::TooManyChannelsMessage());

    QTemporaryDir dir;
    const QString name = dir.filePath("code.txt");
    w.Ui.FileAnswers.push_back({name});
    w.Frm.Action(ECmd::SaveCode)->trigger();
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_EQ(w.Ui.BusyDepth, 0);
}

TEST(CodeListingWindow, ALargeListingScrollsFromTheFirstBeatToTheLast) {
    // 1000 channels (the red, green and blue of 333 cells and one more red) over 8400 beats.
    Window w(1, 334);
    ForgeTestUtil::TBeats beats;
    for (int b = 0; b < 8400; ++b)
        beats.push_back(ForgeTestUtil::TBeat(334, forge::RGB(b % 16 * 16, 0, 0)));
    ForgeTestUtil::Fill(w.Layer(), 1, 334, beats);
    w.Layer().ScanType = 1;
    // Fill adds 8400 beats, so the main window's beat range must be brought up to date before the
    // listing is built.
    w.Frm.UpdateBeatRange();
    std::vector<TLineData> records;
    for (int c = 0; c < 334; ++c) {
        TLineData r;
        r.Row = 0, r.Col = c, r.Flags = c < 333 ? 7 : 1, r.RedCount = 1, r.ColorOrder = 1;
        r.GreenCount = r.BlueCount = c < 333 ? 1 : 0;
        records.push_back(r);
    }
    w.Frm.WiringRecords() = records;
    w.Frm.Action(ECmd::ViewCode)->setEnabled(true);
    w.Frm.Action(ECmd::ViewCode)->trigger();
    forge::TCodeFrm* code = w.Dialogs().Code;
    ASSERT_TRUE(code->isVisible());
    ASSERT_EQ(code->Model->rowCount(), 8400);
    // Lets the list lay out its rows before indexAt and visualRect are asked.
    QApplication::processEvents();

    QListView* list = code->List;
    const QPoint topLeft(4, 4);
    EXPECT_EQ(list->indexAt(topLeft).row(), 0);
    // Scrolled to the end, the last beat's row is on screen and the first is not.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const QModelIndex last = code->Model->index(8399);
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(last)));
    EXPECT_FALSE(list->viewport()->rect().intersects(list->visualRect(code->Model->index(0))));
    EXPECT_EQ(list->indexAt(list->visualRect(last).center()), last);
    const QString line = last.data().toString();
    EXPECT_EQ(line.size(), 1000);
    // 8399 % 16 is 15, so every red is 0xF0. Cell 0 gives F, 0, 0 for its red, green and blue, and
    // cell 1's red gives the fourth F.
    EXPECT_EQ(line.left(4), QStringLiteral("F00F")); // beat 8399: red 15 in every cell
    code->close();
}
