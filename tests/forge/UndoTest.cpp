/*
 * Tests the undo and redo journals: two TUndo objects, each the other's Partner, bound to one
 * layer. Push saves the beats an edit is about to change, before the edit runs. PopRecord puts
 * those beats back, records the inverse in the partner and cuts its own record from the file.
 * Replay applies one compressed record read from a stream and returns false for a record that does
 * not fit the layer. The tests cover inserts, paints, deletes, the record limit, bad records,
 * damaged or missing files and where the journal files live.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ForgeTestUtil.h"
#include "forge/FrameDataUnit.h"
#include "forge/UndoUnit.h"
#include "forge/VRCompressUnit.h"
#include "platform/Errors.h"
#include "platform/WorkFolder.h"
#include "support/TestFiles.h"

using namespace forge;
using namespace ForgeTestUtil;

namespace {

using TBytes = std::vector<uint8_t>;

/// An undo and a redo journal over files of a temporary folder, bound to one layer.
struct Journal {
    QTemporaryDir Dir;
    // Each journal writes to its own two files in the temporary folder, so the tests can read,
    // damage or remove them.
    TUndo Undo{Dir.filePath("undo00.dat"), Dir.filePath("undo01.dat")};
    TUndo Redo{Dir.filePath("redo00.dat"), Dir.filePath("redo01.dat")};
    TLayer Layer;

    explicit Journal(const TBeats& beats, int rows = 1, int cols = 1) {
        Fill(Layer, rows, cols, beats);
        // The partner links let a pop on one journal add a record to the other, which is what the
        // Redo counts check.
        Undo.Partner = &Redo;
        Redo.Partner = &Undo;
        Undo.Layer = Redo.Layer = &Layer;
    }
};

// Builds n single-cell beats numbered from `from`; Numbered(3, 1) gives {1}, {2}, {3}.
TBeats Numbered(int n, int from = 0) {
    TBeats b;
    for (int i = 0; i < n; ++i)
        b.push_back({TColor(from + i)});
    return b;
}

/// A record as the journal stores it, built from the record table.
TBytes Record(uint8_t kind, int32_t start, int32_t count, const std::vector<TColor>& cells = {}) {
    // A kind byte, then start and count as little-endian 32-bit values, then the cell values, all
    // written through the compressing stream; the bytes are read back only after Finish.
    TMemoryStream m;
    TVRCompressStream c(m);
    c.WriteByte(kind);
    c.WriteInt32LE(start);
    c.WriteInt32LE(count);
    for (TColor v : cells)
        c.WriteUInt32LE(v);
    c.Finish();
    return m.Data();
}

bool ReplayBytes(TUndo& undo, const TBytes& record) {
    TMemoryStream m(record);
    TVRUnCompressStream u(m);
    return undo.Replay(u);
}

} // namespace

TEST(ForgeUndo, InsertUndoneAndRedone) {
    Journal j(Numbered(10));
    TBeats before = Dump(j.Layer);
    // Push comes before the edit it guards; undoing the three-beat insert at 5 shows beat 4, and
    // redoing it shows beat 5.
    j.Undo.Push(5, 3, TUndo::ukInserted);
    j.Layer.InsertFrames(5, List(1, 1, {{100}, {101}, {102}}));
    const TBeats after = Dump(j.Layer);

    j.Undo.PopRecord();
    EXPECT_EQ(Dump(j.Layer), before);
    EXPECT_EQ(j.Undo.BeatToShow, 4);
    EXPECT_EQ(j.Undo.Count(), 0);
    EXPECT_EQ(j.Redo.Count(), 1);

    j.Redo.PopRecord();
    EXPECT_EQ(Dump(j.Layer), after);
    EXPECT_EQ(j.Redo.BeatToShow, 5);
    EXPECT_EQ(j.Undo.Count(), 1);
    j.Undo.PopRecord();
    EXPECT_EQ(Dump(j.Layer), before);
    // Each pop cut its record from the file.
    EXPECT_EQ(QFile(j.Undo.FirstFileName()).size(), 0);
}

TEST(ForgeUndo, PaintingUndoneAndRedone) {
    Journal j(TBeats{{1, 2, 3, 4}, {5, 6, 7, 8}}, 2, 2);
    const TBeats before = Dump(j.Layer);
    j.Undo.Push(0, 1, TUndo::ukOverwriting);
    j.Layer.GetFrame(0).SetCell(1, 0, RGB(255, 0, 0));
    const TBeats after = Dump(j.Layer);
    j.Undo.PopRecord();
    EXPECT_EQ(Dump(j.Layer), before);
    EXPECT_EQ(j.Undo.BeatToShow, 0);
    j.Redo.PopRecord();
    EXPECT_EQ(Dump(j.Layer), after);
}

TEST(ForgeUndo, DeletingEveryBeatUndoneIntoThePlaceholder) {
    Journal j(Numbered(3, 1));
    // Deleting all three beats leaves the single blank placeholder beat {0}; undo must restore the
    // real beats from it.
    j.Undo.Push(0, 3, TUndo::ukDeleting);
    j.Layer.DeleteFrames(0, 3);
    ASSERT_TRUE(j.Layer.Placeholder());
    j.Undo.PopRecord();
    EXPECT_EQ(Dump(j.Layer), Numbered(3, 1));
    // Redo deletes them again and leaves the blank beat.
    j.Redo.PopRecord();
    EXPECT_EQ(Dump(j.Layer), (TBeats{{0}}));
    EXPECT_TRUE(j.Layer.Placeholder());
    EXPECT_EQ(j.Redo.BeatToShow, 0);
}

TEST(ForgeUndo, TwoHundredRecordsRotateAndANewEditEmptiesRedo) {
    Journal j(TBeats{{0}});
    // Push i saves the value i - 1; 150 of the 250 records remain, the oldest from push 101, so
    // popping them all ends at value 100.
    for (int i = 1; i <= 250; ++i) {
        j.Undo.Push(0, 1, TUndo::ukOverwriting);
        j.Layer.GetFrame(0).SetCell(0, 0, TColor(i));
    }
    EXPECT_EQ(j.Undo.Count(), 150);
    for (int i = 0; i < 150; ++i)
        j.Undo.PopRecord();
    EXPECT_EQ(Dump(j.Layer), (TBeats{{100}}));
    EXPECT_EQ(j.Redo.Count(), 150);
    j.Undo.PopRecord(); // nothing left
    EXPECT_EQ(Dump(j.Layer), (TBeats{{100}}));
    EXPECT_EQ(j.Undo.Count(), 0);

    j.Redo.PopRecord();
    EXPECT_EQ(Dump(j.Layer), (TBeats{{101}}));
    // A fresh Push after a redo empties the redo journal, so the next redo pop changes nothing.
    j.Undo.Push(0, 1, TUndo::ukOverwriting);
    EXPECT_EQ(j.Redo.Count(), 0);
    j.Redo.PopRecord();
    EXPECT_EQ(Dump(j.Layer), (TBeats{{101}}));
}

TEST(ForgeUndo, RecordsThatDoNotFitAreDropped) {
    Journal j(Numbered(3), 1, 1);
    const TBeats before = Dump(j.Layer);
    // The labels pair kind 0 with deleting, 2 with inserting and 3 with overwriting; the layer has
    // three 1 x 1 beats, so two cell values per beat means a larger grid.
    const std::pair<const char*, TBytes> records[] = {
        {"deleting past the end", Record(0, 2, 2)},
        {"negative start", Record(1, -1, 1)},
        {"negative count", Record(1, 0, -1)},
        {"inserting past the end", Record(2, 4, 1, {7})},
        {"missing frames", Record(2, 0, 2, {7})},
        {"frames of a larger grid", Record(3, 0, 1, {7, 8})},
        {"overwriting past the end", Record(3, 2, 2, {7, 8})},
        {"unknown kind", Record(9, 0, 1, {7})},
        {"short record", {0x00, 0x04, 0x00, 0, 0, 0, 0}},
    };
    // Every rejected record must leave the layer as it was and add nothing to Redo.
    for (const auto& [what, bytes] : records) {
        EXPECT_FALSE(ReplayBytes(j.Undo, bytes)) << what;
        EXPECT_EQ(Dump(j.Layer), before) << what;
        EXPECT_EQ(j.Redo.Count(), 0) << what;
    }
    // A record that fits, from the record table: overwrite beat 1 with cell value 7.
    EXPECT_TRUE(ReplayBytes(j.Undo, Record(3, 1, 1, {7})));
    // Only beat 1 changes; beats 0 and 2 keep their numbers.
    EXPECT_EQ(Dump(j.Layer), (TBeats{{0}, {7}, {2}}));
    EXPECT_EQ(j.Redo.Count(), 1);
}

TEST(ForgeUndo, PushClampsSwitchOffAndDamage) {
    Journal j(Numbered(3));
    // Saving beats past the end saves only those that exist.
    j.Undo.Push(1, 10, TUndo::ukOverwriting);
    j.Layer.GetFrame(1).SetCell(0, 0, 50);
    j.Layer.GetFrame(2).SetCell(0, 0, 60);
    j.Undo.PopRecord();
    EXPECT_EQ(Dump(j.Layer), Numbered(3));

    // While disabled, Push records nothing.
    j.Undo.Enabled = j.Redo.Enabled = false;
    j.Undo.Push(0, 1, TUndo::ukOverwriting);
    EXPECT_EQ(j.Undo.Count(), 0);
    j.Undo.Enabled = j.Redo.Enabled = true;

    // A damaged record stops the pop with the stream's error and leaves the file as it was.
    j.Undo.Push(0, 1, TUndo::ukOverwriting);
    j.Layer.GetFrame(0).SetCell(0, 0, 9);
    TBytes file = TestFiles::ReadAll(j.Undo.FirstFileName());
    // Flips one byte near the end of the record file; the pop throws EVexoError, keeps the file
    // and leaves the painted 9 in place.
    file[file.size() - 3] ^= 0x5A;
    TestFiles::WriteAll(j.Undo.FirstFileName(), file);
    EXPECT_THROW(j.Undo.PopRecord(), EVexoError);
    EXPECT_EQ(TestFiles::ReadAll(j.Undo.FirstFileName()), file);
    EXPECT_EQ(Dump(j.Layer)[0], (TBeat{9}));

    // A missing file: the record is forgotten and nothing is applied.
    j.Undo.Push(0, 1, TUndo::ukOverwriting);
    QFile::remove(j.Undo.FirstFileName());
    j.Undo.PopRecord();
    EXPECT_EQ(j.Undo.Count(), 0);
    EXPECT_EQ(Dump(j.Layer)[0], (TBeat{9}));
}

TEST(ForgeUndo, JournalFilesLiveInTheProcessWorkFolder) {
    // TJournals names its four files inside the process work folder; InitUndoFiles empties them
    // and SetEnabled(false) clears the undo count and turns Redo off.
    TJournals journals;
    const QString folder = WorkFolder::ProcessFolder();
    EXPECT_EQ(journals.Undo->FirstFileName(), folder + "undo00.dat");
    EXPECT_EQ(journals.Undo->SecondFileName(), folder + "undo01.dat");
    EXPECT_EQ(journals.Redo->FirstFileName(), folder + "redo00.dat");
    EXPECT_EQ(journals.Redo->SecondFileName(), folder + "redo01.dat");
    TLayer layer;
    Fill(layer, 1, 1, {{1}});
    journals.Bind(&layer);
    journals.InitUndoFiles();
    journals.Undo->Push(0, 1, TUndo::ukOverwriting);
    EXPECT_GT(QFile(folder + "undo00.dat").size(), 0);
    journals.InitUndoFiles();
    EXPECT_EQ(QFile(folder + "undo00.dat").size(), 0);
    journals.SetEnabled(false);
    EXPECT_EQ(journals.Undo->Count(), 0);
    EXPECT_FALSE(journals.Redo->Enabled);
}
