/*
 * Drives the frame-design engine through its edit, paste, clipboard and undo calls, then checks
 * the beats byte for byte. The Engine fixture owns a scripted UI that records every message box,
 * plus an engine built on that UI. Make creates a layer and fills its current section with
 * letter-marked beats. Clip fills the clipboard and leaves the section as it was, and Letters and
 * Bytes read the result back. Copies and cuts run on a worker, so tests call WaitForCopy before
 * reading the clipboard, and hooks on the engine hold the worker to probe what happens while it
 * runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <csignal>
#include <sys/resource.h>

#include <QFileInfo>

#include "platform/Errors.h"
#include "platform/ScriptedHostUi.h"
#include "studio/grid/FrameDesign.h"
#include "support/TestFiles.h"

namespace {

/// Beats are told apart by a marker in the red level of cell (0, 0); 'A' is 65.
std::unique_ptr<TFrameData> Beat(int rows, int cols, char marker) {
    // Each cell gets the marker in red, its row in green and its column in blue, so a cell read
    // back from the clipboard shows both which beat and which cell it came from.
    auto f = TFrameData::Create(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            f->SetRaw(r, c, TCellRGB{uint8_t(marker), uint8_t(r), uint8_t(c)});
    return f;
}

// The scripted UI outlives every engine a test makes, so a test that rebuilds E keeps collecting
// messages in the same list.
struct Engine : ::testing::Test {
    ScriptedHostUi Ui;
    std::unique_ptr<TFrameDesignHelper> E = std::make_unique<TFrameDesignHelper>(&Ui);

    // Dereferences without checks, so a layer must exist first, made by Make or NewLayer.
    TSection& Section() { return *E->CurrentLayer()->CurrentSection(); }
    /// A layer of rows x cols whose current section holds one beat per letter.
    void Make(const std::string& letters, int rows = 2, int cols = 3) {
        E->NewLayer(rows, cols);
        for (char m : letters)
            Section().Add(Beat(rows, cols, m));
    }
    // Reads only the red level of cell (0, 0), so two beats with the same marker look alike here;
    // Bytes is the exact comparison.
    std::string Letters() {
        std::string s;
        for (TFrameData* f : Section())
            s += char(f->GetRaw(0, 0).R);
        return s;
    }
    /// Every cell byte of the section, beat after beat.
    std::vector<uint8_t> Bytes() {
        std::vector<uint8_t> out;
        for (TFrameData* f : Section())
            out.insert(out.end(), f->Data(), f->Data() + f->ByteSize());
        return out;
    }
    /// Copies beats start..start+count-1 (whole grid) into the clipboard.
    void Copy(int start, int count) {
        // CopyFrames only starts the worker, so the count can be checked only after WaitForCopy.
        ASSERT_TRUE(E->CopyFrames(start, count));
        E->WaitForCopy();
        ASSERT_EQ(E->Clipboard->Count(), count);
    }
    /// A clipboard of the given letters, taken from the front of the section and removed again.
    void Clip(const std::string& letters) {
        // Builds 2 x 3 beats, so it fits only sections made with Make's default size. For example,
        // Clip("XY") on ABC gives XYABC, copies beats 0..1, then deletes index 0 twice to get back
        // to ABC.
        for (size_t i = 0; i < letters.size(); ++i)
            Section().Insert(int(i), Beat(2, 3, letters[i]));
        Copy(0, int(letters.size()));
        for (size_t i = 0; i < letters.size(); ++i)
            Section().Delete(0);
    }
};

} // namespace

// Start 2 is the last beat of ABC, so the copies follow C, just as with Start 3 (one past the end,
// base null). Any other start puts them before that beat: two repetitions of XY give XYXY, and
// reversed give YXYX.
TEST_F(Engine, InsertPastesPutEveryRepetitionBeforeTheStartOrAfterTheLastBeat) {
    struct Case {
        int Form; // 0 plain, 1 reversed
        int Start;
        const char* Expected;
    };
    const Case cases[] = {
        {0, 1, "AXYXYBC"}, {0, 2, "ABCXYXY"}, {1, 1, "AYXYXBC"}, {0, 0, "XYXYABC"}, {0, 3, "ABCXYXY"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        // A fresh engine per case keeps the journal empty, so GetRecord(0) at the end is this
        // paste's record.
        E = std::make_unique<TFrameDesignHelper>(&Ui);
        Make("ABC");
        Clip("XY");
        const auto before = Bytes();
        // At Start 3 there is no beat to pass as base, so null stands for the end.
        const TFrameData* base = c.Start < Section().Count() ? Section().GetFrame(c.Start) : nullptr;
        if (c.Form == 0)
            ASSERT_TRUE(E->PasteInsertFrames(c.Start, base, 2));
        else
            ASSERT_TRUE(E->PasteInsertReversedFrames(c.Start, base, 2));
        EXPECT_EQ(Letters(), c.Expected);
        // The record names the beats where they went, also after the last beat.
        ASSERT_TRUE(E->Undo());
        // Undo must give back the exact bytes, not just the markers.
        EXPECT_EQ(Bytes(), before);
        ASSERT_TRUE(E->Redo());
        EXPECT_EQ(Letters(), c.Expected);
        // After Redo the undo journal holds the paste again as an insert record.
        EXPECT_EQ(E->UndoStore->GetRecord(0).Kind, ukInsert);
    }
}

TEST_F(Engine, InsertPasteRefusesStartsPastTheEndAndOtherBlockSizes) {
    Make("ABC");
    Clip("X");
    // Start 4 lies past the three beats and -1 before them; neither raises a message, as the count
    // of one below shows.
    EXPECT_FALSE(E->PasteInsertFrames(4, nullptr, 1));
    EXPECT_FALSE(E->PasteInsertFrames(-1, nullptr, 1));
    // The clipboard holds whole 2 x 3 beats but the target block is 1 x 1; this refusal is the
    // single message checked next.
    EXPECT_FALSE(E->PasteInsert(0, TGridRect{0, 0, 1, 1}, 1, nullptr));
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.Messages[0].Caption, "警告");
    // Repetitions that would make the section absurdly large are refused before anything is made.
    EXPECT_FALSE(E->PasteInsertFrames(0, nullptr, 2000000000));
    EXPECT_FALSE(E->PasteOverwrite(0, E->CurrentLayer()->WholeRect(), 2000000000, 0, 0, false));
    // Each huge-repetition refusal adds one message, bringing the total from 1 to 3.
    EXPECT_EQ(Ui.Messages.size(), 3u);
    EXPECT_EQ(Letters(), "ABC");
    // None of the refusals left a record.
    EXPECT_FALSE(E->UndoStore->CanUndo());
}

TEST_F(Engine, MirroredAndFlippedInsertPastesPlaceTheBlock) {
    Make("B", 5, 6);
    // A 1 x 3 block a b c from row 0, columns 0..2 of a beat whose cells are marked by column.
    auto src = TFrameData::Create(5, 6);
    for (int c = 0; c < 6; ++c)
        src->SetRaw(0, c, TCellRGB{uint8_t(10 + c), 0, 0});
    for (int c = 0; c < 6; ++c)
        src->SetRaw(1, c, TCellRGB{uint8_t(20 + c), 0, 0});
    Section().Insert(0, std::move(src));
    // The rectangle reads left, top, right, bottom, inclusive: columns 0..2 of row 0 make the 1 x
    // 3 block checked below.
    ASSERT_TRUE(E->CopyBlock(0, 1, TGridRect{0, 0, 2, 0}));
    E->WaitForCopy();
    // Removing the source beat leaves the section as the single B beat; the clipboard keeps its
    // copy.
    Section().Delete(0);
    ASSERT_EQ(E->Clipboard->GetFrame(0)->Rows(), 1);
    ASSERT_EQ(E->Clipboard->GetFrame(0)->Cols(), 3);

    // On the only (last) beat the new beat follows it.
    const TFrameData* b = Section().GetFrame(0);
    // Start 0 is the only and so the last beat, so the new beat goes to index 1. It is built from
    // base b with columns 2..4 of row 0 overwritten mirrored: 10 11 12 become 12 11 10.
    ASSERT_TRUE(E->PasteInsertMirrored(0, TGridRect{2, 0, 4, 0}, 1, b));
    const TFrameData* m = Section().GetFrame(1);
    EXPECT_EQ(m->GetRaw(0, 2).R, 12);
    EXPECT_EQ(m->GetRaw(0, 3).R, 11);
    EXPECT_EQ(m->GetRaw(0, 4).R, 10);
    const TFrameData* base = Section().GetFrame(0);
    // Every cell outside the pasted block matches the base beat.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c)
            if (r != 0 || c < 2 || c > 4) {
                EXPECT_EQ(m->GetRaw(r, c), base->GetRaw(r, c)) << r << "," << c;
            }

    // A 2-row block into rows 3..4, flipped: its last row lands in row 3.
    auto two = TFrameData::Create(5, 6);
    two->SetRaw(0, 0, TCellRGB{1, 0, 0});
    two->SetRaw(1, 0, TCellRGB{2, 0, 0});
    Section().Insert(0, std::move(two));
    // Columns 0..5 of rows 0..1 make a 2 x 6 block whose column 0 holds 1 above 2.
    ASSERT_TRUE(E->CopyBlock(0, 1, TGridRect{0, 0, 5, 1}));
    E->WaitForCopy();
    Section().Delete(0);
    // With two beats, start 0 is not the last, so the new beat is inserted at index 0.
    ASSERT_TRUE(E->PasteInsertFlipped(0, TGridRect{0, 3, 5, 4}, 1, nullptr));
    EXPECT_EQ(Section().GetFrame(0)->GetRaw(3, 0).R, 2);
    EXPECT_EQ(Section().GetFrame(0)->GetRaw(4, 0).R, 1);
}

TEST_F(Engine, OverwritePastes) {
    Make("ABCD");
    Clip("XY");
    // Reversed, the clipboard XY is written as YX over beats 0 and 1.
    ASSERT_TRUE(E->PasteOverwriteReversed(0, E->CurrentLayer()->WholeRect(), 1, 0, 0, false));
    EXPECT_EQ(Letters(), "YXCD");
    // From start 1, X lands on X and Y on C.
    ASSERT_TRUE(E->PasteOverwriteSimple(1, E->CurrentLayer()->WholeRect(), 1));
    EXPECT_EQ(Letters(), "YXYD");
    // A repetition that starts on the last beat appends and leaves the last beat alone.
    ASSERT_TRUE(E->PasteOverwrite(3, E->CurrentLayer()->WholeRect(), 1, 0, 0, false));
    EXPECT_EQ(Letters(), "YXYDXY");
}

TEST_F(Engine, ChannelByColorAndLevelColor) {
    const TColor red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000, yellow = 0x00FFFF, cyan = 0xFFFF00,
                 magenta = 0xFF00FF, white = 0xFFFFFF, grey = 0x808080;
    const TColor cell = 0x30A0FE; // red 254, green 160, blue 48
    struct Case {
        TColor Source;
        int Level;
    };
    // Red, yellow and magenta pick the cell's red level; green and cyan pick its green; blue and
    // white pick its blue; grey and black give 0.
    for (const Case& c : {Case{red, 254}, Case{yellow, 254}, Case{magenta, 254}, Case{green, 160},
                          Case{cyan, 160}, Case{blue, 48}, Case{white, 48}, Case{grey, 0}, Case{0, 0}})
        EXPECT_EQ(TFrameDesignHelper::ChannelByColor(c.Source, cell), c.Level) << std::hex << c.Source;
    struct Target {
        TColor Colour;
        TColor Result;
    };
    // Level 100 (0x64) goes into each channel that is full in the target colour and 0 elsewhere,
    // so grey yields 0.
    for (const Target& t :
         {Target{red, 0x000064}, Target{yellow, 0x006464}, Target{green, 0x006400}, Target{cyan, 0x646400},
          Target{blue, 0x640000}, Target{magenta, 0x640064}, Target{white, 0x646464}, Target{grey, 0}})
        EXPECT_EQ(TFrameDesignHelper::LevelColor(t.Colour, 100), t.Result) << std::hex << t.Colour;
}

TEST_F(Engine, ChannelPasteTurnsRedIntoCyanOnNewBeats) {
    Make("AB");
    auto x = TFrameData::Create(2, 3);
    x->SetColor(0, 0, 0x0064FE); // (254, 100, 0)
    Section().Insert(0, std::move(x));
    // A 1 x 1 block from cell (0, 0), whose red level is 254.
    ASSERT_TRUE(E->CopyBlock(0, 1, TGridRect{0, 0, 0, 0}));
    E->WaitForCopy();
    Section().Delete(0);
    // Start 0 with base beat A, not the last of two, inserts a new beat at index 0. Its cell (1,
    // 1) gets the block's red level 254 in both green and blue, giving 0xFEFE00.
    ASSERT_TRUE(E->PasteChannel(0, TGridRect{1, 1, 1, 1}, 0xFFFF00, 0x0000FF, Section().GetFrame(0)));
    ASSERT_EQ(Section().Count(), 3);
    const TFrameData* n = Section().GetFrame(0);
    EXPECT_EQ(n->GetColor(1, 1), 0xFEFE00u); // (0, 254, 254)
    EXPECT_EQ(n->GetRaw(0, 0).R, 'A');       // the rest is the base beat
    // On the last beat the new beat follows it.
    ASSERT_TRUE(E->PasteChannel(2, TGridRect{1, 1, 1, 1}, 0xFFFF00, 0x0000FF, nullptr));
    EXPECT_EQ(Section().Count(), 4);
    EXPECT_EQ(Section().GetFrame(3)->GetColor(1, 1), 0xFEFE00u);
}

TEST_F(Engine, DeleteFramesEmptiesTheSectionAndBlackensTheBlankFrame) {
    Make("ABC");
    // The white fill makes the blackening below visible.
    E->CurrentLayer()->BlankFrame.Fill(0xFFFFFF);
    // 1 + 3 reaches past the three beats.
    EXPECT_FALSE(E->DeleteFrames(1, 3)); // past the end: refused
    EXPECT_FALSE(E->DeleteFrames(-1, 1));
    EXPECT_EQ(Letters(), "ABC");
    ASSERT_TRUE(E->DeleteFrames(0, 3));
    EXPECT_EQ(Section().Count(), 0);
    // Emptying the section paints the layer's blank frame black.
    EXPECT_EQ(E->CurrentLayer()->BlankFrame.GetColor(1, 2), 0u);
    EXPECT_FALSE(E->DeleteFrames(0, 1));
    // Deleting all three beats made one record, so a single undo restores them.
    ASSERT_TRUE(E->Undo());
    EXPECT_EQ(Letters(), "ABC");
}

TEST_F(Engine, ClearBlockPaintsBlackWithoutARecord) {
    Make("ABC");
    // Covers beats 1..2, columns 1..2 of rows 0..1. Cell (1, 2) of beat 1 is inside, its cell (0,
    // 0) is not, and beat 0 lies before the range.
    ASSERT_TRUE(E->ClearBlock(1, 2, TGridRect{1, 0, 2, 1}));
    EXPECT_EQ(Section().GetFrame(1)->GetRaw(1, 2), TCellRGB{});
    EXPECT_EQ(Section().GetFrame(1)->GetRaw(0, 0).R, 'B');
    EXPECT_EQ(Section().GetFrame(0)->GetRaw(1, 2).R, 'A');
    EXPECT_FALSE(E->UndoStore->CanUndo());
}

// ---------------------------------------------------------------- undo and redo

TEST_F(Engine, EveryRecordKindUndoesAndRedoesOnRealBytes) {
    // Each case edits ten beats A..J with XY in the clipboard, and must leave exactly one record
    // of the given kind whose undo and redo restore every byte.
    struct Case {
        const char* Name;
        std::function<void(Engine&)> Edit;
        int Kind;
    };
    auto whole = [](Engine& t) { return t.E->CurrentLayer()->WholeRect(); };
    const Case cases[] = {
        {"delete middle", [](Engine& t) { t.E->DeleteFrames(2, 2); }, ukDelete},
        {"delete the last two", [](Engine& t) { t.E->DeleteFrames(8, 2); }, ukDelete},
        {"insert paste inside", [](Engine& t) { t.E->PasteInsertFrames(3, t.Section().GetFrame(3), 2); },
         ukInsert},
        {"insert paste on the last beat",
         [](Engine& t) { t.E->PasteInsertFrames(9, t.Section().GetFrame(9), 1); }, ukInsert},
        {"append",
         [](Engine& t) {
             // The record is pushed before the beats exist, at start 10 which equals the beat
             // count; Add then appends them.
             t.E->UndoStore->Push(10, 2, ukAppend);
             t.Section().Add(Beat(2, 3, 'p'));
             t.Section().Add(Beat(2, 3, 'q'));
         },
         ukAppend},
        {"overwrite inside",
         [whole](Engine& t) {
             // RecordOverwrite and PasteOverwrite together leave one record, as the loop asserts.
             t.E->RecordOverwrite(1, 2);
             t.E->PasteOverwrite(1, whole(t), 2, 0, 0, false);
         },
         ukOverwrite},
        {"overwrite on the last beats",
         [whole](Engine& t) {
             t.E->RecordOverwrite(8, 1);
             t.E->PasteOverwrite(8, whole(t), 1, 0, 0, false);
         },
         ukOverwrite},
        {"overwrite past the end",
         [whole](Engine& t) {
             t.E->RecordOverwrite(0, 6);
             // Six repetitions of two beats from start 0 reach past the ten beats, so the record
             // kind becomes ukOverwritePast.
             t.E->PasteOverwrite(0, whole(t), 6, 1, 0, false);
         },
         ukOverwritePast},
        {"overwrite from the end",
         [whole](Engine& t) {
             // Start 10 equals the beat count, so the whole paste lies past the end.
             t.E->RecordOverwrite(10, 2);
             t.E->PasteOverwriteReversed(10, whole(t), 2, 0, 0, false);
         },
         ukOverwritePast},
        {"plain kind 3 on the last beat",
         [](Engine& t) {
             t.E->UndoStore->Push(9, 1, ukOverwrite);
             // Fill changes beat 9 after the push, so the record holds its old bytes.
             t.Section().GetFrame(9)->Fill(0x102030);
         },
         ukOverwrite},
        {"one beat",
         [](Engine& t) {
             t.E->UndoStore->Push(9, 1, ukBeat);
             t.Section().GetFrame(9)->SetColor(1, 1, 0xFFFFFF);
         },
         ukBeat},
        {"cut",
         [](Engine& t) {
             // A cut records a delete; WaitForCopy lets the worker finish before the bytes are
             // compared.
             t.E->CutFrames(4, 3);
             t.E->WaitForCopy();
         },
         ukDelete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        E = std::make_unique<TFrameDesignHelper>(&Ui);
        Make("ABCDEFGHIJ");
        Clip("XY");
        const auto before = Bytes();
        c.Edit(*this);
        const auto after = Bytes();
        // An edit that changed nothing would make the undo checks below prove nothing.
        ASSERT_NE(after, before);
        ASSERT_EQ(E->UndoStore->Count, 1);
        EXPECT_EQ(E->UndoStore->GetRecord(0).Kind, c.Kind);
        // Two rounds show that each undo and redo writes the reverse record, so the cycle can
        // repeat.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(E->Undo());
            EXPECT_EQ(Bytes(), before);
            EXPECT_FALSE(E->UndoStore->CanUndo());
            ASSERT_TRUE(E->Redo());
            EXPECT_EQ(Bytes(), after);
            // The redo journal answers the same CanUndo query; after a redo it is empty again.
            EXPECT_FALSE(E->RedoStore->CanUndo());
        }
    }
}

TEST_F(Engine, DeleteRecordsItsBeatsInTheFirstBankFile) {
    Make("ABCDEFGHIJ");
    ASSERT_TRUE(E->DeleteFrames(2, 2));
    const TUndoRecord& r = E->UndoStore->GetRecord(0);
    EXPECT_EQ(r.Kind, ukDelete);
    EXPECT_EQ(r.Start, 2);
    EXPECT_EQ(r.Count, 2);
    EXPECT_EQ(r.BeatTotal, 10);
    // The whole 2 x 3 grid: columns 0..2, rows 0..1.
    EXPECT_EQ(r.Rect, (TGridRect{0, 0, 2, 1}));
    EXPECT_TRUE(E->UndoStore->FileName1.endsWith("/Data/undo001.tmp"));
    // Two beats of 2 x 3 cells at 3 bytes each: 2 * 2 * 3 * 3 = 36 bytes.
    EXPECT_EQ(QFileInfo(E->UndoStore->FileName1).size(), 2 * 2 * 3 * 3);
    ASSERT_TRUE(E->Undo());
    EXPECT_EQ(Letters(), "ABCDEFGHIJ");
    // LastStart keeps the start of the record just replayed.
    EXPECT_EQ(E->UndoStore->LastStart, 2);
    const TUndoRecord& redo = E->RedoStore->GetRecord(0);
    // Undoing a delete leaves an insert record with the same start and count on the redo journal.
    EXPECT_EQ(redo.Kind, ukInsert);
    EXPECT_EQ(redo.Start, 2);
    EXPECT_EQ(redo.Count, 2);
    ASSERT_TRUE(E->Redo());
    EXPECT_EQ(Letters(), "ABEFGHIJ");
    EXPECT_EQ(E->UndoStore->GetRecord(0).Kind, ukDelete);
}

// A full disk, as far as the journal sees it: files may not grow past `bytes` while it lives (the
// write that would pass the limit stops there, the next one fails with "file too large").
struct TFileSizeLimit {
    // The limits in force before, restored on destruction.
    rlimit Before{};
    void (*Signal)(int) = SIG_DFL;
    explicit TFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &Before);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the
        // process.
        Signal = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit changes; the hard limit stays, so the destructor can raise the soft
        // one again.
        const rlimit limit{bytes, Before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the old limit before the old handler.
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &Before);
        std::signal(SIGXFSZ, Signal);
    }
};

// A journal write that fails halfway says why and records nothing; the bank file ends where the
// record would have begun, so the disk gets back what the failed write took and the records
// before it still undo.
TEST_F(Engine, AJournalWriteThatFailsSaysWhyAndTakesBackWhatItWrote) {
    Make("ABCDEFGH", 20, 30);
    // One 20 x 30 beat takes 1800 bytes in the bank file.
    constexpr int64_t beat = 20 * 30 * 3;
    ASSERT_TRUE(E->DeleteFrames(0, 1));
    const QString bank = E->UndoStore->FileName1;
    ASSERT_EQ(QFileInfo(bank).size(), beat);
    try {
        // The limit is 2700 bytes. The 3-beat delete needs 5400 more on top of 1800, so its write
        // stops partway. The limit object dies while the exception unwinds, before the checks
        // below run.
        const TFileSizeLimit full(rlim_t(beat + beat / 2));
        E->DeleteFrames(0, 3);
        ADD_FAILURE() << "the write did not fail";
    } catch (const EWriteError& e) {
        EXPECT_TRUE(e.Message().endsWith(SystemErrorText(EFBIG))) << e.Message().toStdString();
    }
    // The bank is cut back to the 1800 bytes of the first record.
    EXPECT_EQ(QFileInfo(bank).size(), beat);
    // The failed delete removed no beats and left just the first record.
    EXPECT_EQ(Letters(), "BCDEFGH");
    EXPECT_EQ(E->UndoStore->Count, 1);
    ASSERT_TRUE(E->Undo());
    EXPECT_EQ(Letters(), "ABCDEFGH");
}

TEST_F(Engine, ANewEditEmptiesTheRedoJournal) {
    Make("ABCDE");
    E->DeleteFrames(0, 1);
    E->DeleteFrames(0, 1);
    E->Undo();
    ASSERT_TRUE(E->RedoStore->CanUndo());
    // A new delete after an undo clears the redo journal; the undo journal holds the first delete
    // and this one.
    E->DeleteFrames(3, 1);
    EXPECT_FALSE(E->RedoStore->CanUndo());
    EXPECT_EQ(E->UndoStore->Count, 2);
}

TEST_F(Engine, TheSixtyFirstRecordDropsTheOlderBank) {
    std::string letters;
    // Markers 40..109, one per beat, all distinct.
    for (int i = 0; i < 70; ++i)
        letters += char(40 + i);
    Make(letters);
    const QString first = E->UndoStore->FileName1, second = E->UndoStore->FileName2;
    // Each delete of one 2 x 3 beat writes an 18-byte record.
    for (int i = 0; i < 61; ++i)
        ASSERT_TRUE(E->DeleteFrames(0, 1));
    // Of 61 records, 31 remain: the offsets show records 0..29 in one file and record 30 starting
    // the other at offset 0, with the two file names swapped.
    EXPECT_EQ(E->UndoStore->Count, 31);
    EXPECT_EQ(E->UndoStore->FileName1, second);
    EXPECT_EQ(E->UndoStore->FileName2, first);
    EXPECT_EQ(E->UndoStore->GetRecord(30).Offset, 0);
    EXPECT_EQ(E->UndoStore->GetRecord(29).Offset, 29 * 18);
    EXPECT_EQ(QFileInfo(first).size(), 18); // the new bank started its file afresh
    int undone = 0;
    while (E->Undo())
        ++undone;
    EXPECT_EQ(undone, 31);
    // Only the last 31 deletes undo, restoring the beats from index 30 on.
    EXPECT_EQ(Letters(), letters.substr(30));
}

TEST_F(Engine, SixtyOneSingleBeatEditsKeepSixtyCopies) {
    Make("A");
    for (int i = 0; i < 61; ++i) {
        // Each push records cell (1, 1) before it is set to i + 1, so push i holds the value i.
        ASSERT_TRUE(E->UndoStore->Push(0, 1, ukBeat));
        Section().GetFrame(0)->SetRaw(1, 1, TCellRGB{uint8_t(i + 1), 0, 0});
    }
    // The copy queue holds 60 entries while the journal counts 31 records.
    EXPECT_EQ(E->UndoStore->Queue.Items.size(), 60u);
    EXPECT_EQ(E->UndoStore->Count, 31);
    int undone = 0;
    while (E->Undo())
        ++undone;
    EXPECT_EQ(undone, 31);
    // Undoing the 31 surviving records, pushes 30..60, ends at the value before push 30, which is
    // 30.
    EXPECT_EQ(Section().GetFrame(0)->GetRaw(1, 1).R, 30);
}

TEST_F(Engine, AReplayMakesTheRecordsLayerCurrent) {
    E->NewLayer(2, 3);
    E->NewLayer(2, 3);
    E->NewLayer(2, 3);
    for (char m : std::string("ABC"))
        Section().Add(Beat(2, 3, m));
    // The third NewLayer left layer 2 current.
    ASSERT_EQ(E->CurrentLayerIndex(), 2);
    E->DeleteFrames(1, 1);
    E->DeselectLayers();
    // Moves the current mark away, so the undo has to bring it back.
    E->Layers.GetLayer(0)->Current = true;
    ASSERT_TRUE(E->Undo());
    EXPECT_EQ(E->CurrentLayerIndex(), 2);
    EXPECT_FALSE(E->Layers.GetLayer(0)->Current);
    EXPECT_EQ(Letters(), "ABC");
}

TEST_F(Engine, RecordsOfAnotherGridSizeAreDropped) {
    Make("ABCD");
    E->DeleteFrames(0, 1);
    E->DeleteFrames(0, 1);
    // The grid changes without the journals hearing of it: the replay refuses.
    for (TFrameData* f : Section())
        f->SetSize(3, 3);
    // Beats and layer now claim three rows while the journals still hold 2 x 3 records.
    E->CurrentLayer()->SetRows(3);
    EXPECT_FALSE(E->Undo());
    // The refused undo left both beats in place.
    EXPECT_EQ(Section().Count(), 2);
    // Told of it, both journals forget.
    E->GridSizeChanged();
    EXPECT_FALSE(E->UndoStore->CanUndo());
    EXPECT_FALSE(E->RedoStore->CanUndo());
}

TEST_F(Engine, GuardsOfPush) {
    Make("ABCDE");
    struct Case {
        int Start, Count, Kind;
        bool Recorded;
    };
    // On five beats, a delete must fit inside them. An insert may start at 5 (the end) but not at
    // 6, and a beat record needs an existing beat. Count 0 and kind 7 are refused, while an
    // overwrite may reach past the end.
    const Case cases[] = {{0, 5, ukDelete, true},     {3, 3, ukDelete, false}, {-1, 1, ukDelete, false},
                          {5, 1, ukInsert, true},     {6, 1, ukInsert, false}, {4, 1, ukBeat, true},
                          {5, 1, ukBeat, false},      {0, 0, ukDelete, false}, {4, 3, ukOverwrite, true},
                          {6, 1, ukOverwrite, false}, {0, 1, 7, false}};
    for (const Case& c : cases) {
        const int before = E->UndoStore->Count;
        EXPECT_EQ(E->UndoStore->Push(c.Start, c.Count, c.Kind), c.Recorded)
            << c.Start << " " << c.Count << " " << c.Kind;
        // Push only journals and never changes the beats, so every case is judged against the same
        // five.
        EXPECT_EQ(E->UndoStore->Count, before + (c.Recorded ? 1 : 0));
    }
    // Records 0..3 are the four accepted pushes; the overwrite of beats 4..6 passes the fifth
    // beat, so it was stored as ukOverwritePast.
    EXPECT_EQ(E->UndoStore->GetRecord(3).Kind, ukOverwritePast);
}

// ---------------------------------------------------------------- the block clipboard

TEST_F(Engine, ClipboardSizes) {
    E->NewLayer(16, 32);
    for (int i = 0; i < 12; ++i)
        Section().Add(Beat(16, 32, char('a' + i)));
    // Copies beats 1..10, so frame 9 is beat 10, marker 'a' + 10 = 'k'.
    ASSERT_TRUE(E->CopyFrames(1, 10));
    E->WaitForCopy();
    EXPECT_EQ(E->Clipboard->Count(), 10);
    EXPECT_EQ(E->Clipboard->GetFrame(9)->Rows(), 16);
    EXPECT_EQ(E->Clipboard->GetFrame(9)->Cols(), 32);
    EXPECT_EQ(E->Clipboard->GetFrame(9)->GetRaw(0, 0).R, 'k');
    // Clipboard frames read from the mapped file rather than owning a buffer.
    EXPECT_FALSE(E->Clipboard->GetFrame(0)->OwnsBuffer());
    // 10 beats x 16 x 32 cells x 3 bytes = 15360.
    EXPECT_EQ(QFileInfo(E->ClipFileName).size(), 15360);
    EXPECT_TRUE(E->ClipFileName.endsWith("/Data/FrameCopyFile.Dat"));

    // Columns 3..10 and rows 2..5 of beats 2..5 give four 4 x 8 blocks.
    ASSERT_TRUE(E->CopyBlock(2, 4, TGridRect{3, 2, 10, 5}));
    E->WaitForCopy();
    ASSERT_EQ(E->Clipboard->Count(), 4);
    EXPECT_EQ(E->Clipboard->GetFrame(0)->Rows(), 4);
    EXPECT_EQ(E->Clipboard->GetFrame(0)->Cols(), 8);
    // 4 x 4 x 8 x 3 = 384; both the map and the file shrink to the new size.
    EXPECT_EQ(E->ClipMap->Size, 384);
    EXPECT_EQ(QFileInfo(E->ClipFileName).size(), 384);
    // Cell (0, 0) of the block is cell (2, 3) of the beat.
    EXPECT_EQ(E->Clipboard->GetFrame(3)->GetRaw(0, 0), (TCellRGB{'f', 2, 3}));
    EXPECT_TRUE(Ui.Messages.empty());
}

TEST_F(Engine, CutDetachesAtOnceFillsTheClipboardAndUndoes) {
    Make("ABCDEF");
    int done = 0;
    E->OnCopyDone = [&] { ++done; };
    // Beats 3..4 (D, E) leave the section at once, before the worker has copied them.
    ASSERT_TRUE(E->CutFrames(3, 2));
    EXPECT_EQ(Letters(), "ABCF");
    E->WaitForCopy();
    // A cut calls OnCopyDone once, when the worker ends.
    EXPECT_EQ(done, 1);
    ASSERT_EQ(E->Clipboard->Count(), 2);
    EXPECT_EQ(E->Clipboard->GetFrame(1)->GetRaw(0, 0).R, 'E');
    ASSERT_TRUE(E->Undo());
    EXPECT_EQ(Letters(), "ABCDEF");
    // A plain copy signals nothing.
    ASSERT_TRUE(E->CopyFrames(0, 1));
    E->WaitForCopy();
    EXPECT_EQ(done, 1);
}

TEST_F(Engine, BlockCutPaintsTheBlockBlackAndSignals) {
    Make("ABC");
    int done = 0;
    E->OnCopyDone = [&] { ++done; };
    // Covers beats 0..1, columns 1..2 of rows 0..1.
    ASSERT_TRUE(E->CutBlock(0, 2, TGridRect{1, 0, 2, 1}));
    E->WaitForCopy();
    EXPECT_EQ(done, 1);
    ASSERT_EQ(E->Clipboard->Count(), 2);
    // Block cell (0, 0) of beat 1 is its cell (0, 1): marker B, row 0, column 1.
    EXPECT_EQ(E->Clipboard->GetFrame(1)->GetRaw(0, 0), (TCellRGB{'B', 0, 1}));
    EXPECT_EQ(Section().GetFrame(1)->GetRaw(0, 1), TCellRGB{});
    EXPECT_EQ(Section().GetFrame(1)->GetRaw(0, 0).R, 'B');
    EXPECT_EQ(Section().GetFrame(2)->GetRaw(0, 1).R, 'C');
    // Unlike a frame cut, a block cut leaves no record.
    EXPECT_FALSE(E->UndoStore->CanUndo());
}

TEST_F(Engine, RequestsWhileACopyRunsAreRefusedWithANote) {
    Make("ABCD");
    Clip("X");
    std::atomic<bool> release{false};
    // Keeps the worker inside the copy until release is set.
    E->CopyHoldHook = [&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::vector<bool> busy;
    E->OnCopyBusy = [&](bool b) { busy.push_back(b); };
    // Leaves BCD and one record.
    E->DeleteFrames(0, 1); // one record to try undoing
    ASSERT_TRUE(E->CopyFrames(0, 2));
    EXPECT_TRUE(E->CopyRunning());
    const auto before = Bytes();
    const TGridRect whole = E->CurrentLayer()->WholeRect();
    const std::vector<std::pair<const char*, std::function<bool()>>> refused = {
        {"copy", [&] { return E->CopyFrames(0, 1); }},
        {"cut", [&] { return E->CutFrames(0, 1); }},
        {"block cut", [&] { return E->CutBlock(0, 1, whole); }},
        {"insert paste", [&] { return E->PasteInsertFrames(0, nullptr, 1); }},
        {"overwrite paste", [&] { return E->PasteOverwrite(0, whole, 1, 0, 0, false); }},
        {"channel paste", [&] { return E->PasteChannel(0, whole, 0xFF, 0xFF, nullptr); }},
        {"delete", [&] { return E->DeleteFrames(0, 1); }},
        {"clear", [&] { return E->ClearBlock(0, 1, whole); }},
        {"undo", [&] { return E->Undo(); }},
        {"read a file",
         [&] {
             E->LoadGridFile(TestFiles::Fixture("tol/two_beats_1x2.tol"));
             // LoadGridFile returns nothing, so the refusal shows as the section still holding
             // three beats.
             return Section().Count() != 3;
         }},
    };
    for (const auto& [name, op] : refused) {
        Ui.Messages.clear();
        EXPECT_FALSE(op()) << name;
        ASSERT_EQ(Ui.Messages.size(), 1u) << name;
        // Each refused request returns false with exactly one information message.
        EXPECT_EQ(Ui.Messages[0].Icon, TMsgIcon::Information);
    }
    EXPECT_EQ(Bytes(), before);
    EXPECT_TRUE(E->UndoStore->CanUndo());
    release = true;
    E->WaitForCopy();
    // The busy callback fires true when the copy starts and false when it ends.
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(E->Clipboard->Count(), 2);
    EXPECT_TRUE(E->Undo());
}

TEST_F(Engine, AFailedCopyLeavesTheClipboardEmptyAndAFailedCutPutsItsBeatsBack) {
    Make("ABCD");
    Clip("X");
    E->ClipMap.reset();
    // The clipboard file is placed under the current file as if that file were a folder, so the
    // worker cannot create it.
    E->ClipFileName = E->ClipFileName + "/missing/FrameCopyFile.Dat";
    // CopyFrames only starts the worker and returns true; the failure shows after WaitForCopy.
    ASSERT_TRUE(E->CopyFrames(0, 2));
    E->WaitForCopy();
    EXPECT_EQ(E->Clipboard->Count(), 0);
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.Messages[0].Caption, "错误");
    // The user reads why, in Chinese (the clipboard's file stands where a folder should be); the
    // map's English text goes to the log.
    EXPECT_EQ(Ui.Messages[0].Text,
              QStringLiteral("节拍复制失败:无法写入临时文件“%1”：路径中的文件夹不存在").arg(E->ClipFileName));

    int done = 0;
    E->OnCopyDone = [&] { ++done; };
    // The cut takes B and C out at once. When the copy fails, they go back, OnCopyDone still runs,
    // and the cut's record is dropped.
    ASSERT_TRUE(E->CutFrames(1, 2));
    EXPECT_EQ(Letters(), "AD");
    E->WaitForCopy();
    EXPECT_EQ(Letters(), "ABCD");
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(E->UndoStore->CanUndo());
}

namespace {

/// Holds the copy's worker until something shows the busy cursor, which is what waiting for the
/// copy does; so a caller that frees beats without waiting frees them before the worker reads.
struct TCopyGate : ScriptedHostUi {
    // The gate; the hook polls it and BeginBusy opens it.
    std::atomic<bool> Release{false};
    bool ReleasedByWait = false;
    void BeginBusy() override {
        ScriptedHostUi::BeginBusy();
        // Set only when the gate was still closed, meaning the busy cursor is what let the worker
        // go.
        if (!Release) ReleasedByWait = true;
        Release = true;
    }
    void Hold(TFrameDesignHelper& e) {
        // Resets both flags, so one gate can serve several holds.
        Release = false;
        ReleasedByWait = false;
        e.CopyHoldHook = [this] {
            // Not for ever: a caller that neither waits nor frees must not hang the test.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!Release && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }
};

} // namespace

TEST(EngineLayers, FreeingOrReplacingLayersWaitsForARunningCopyOrCut) {
    // Another document's layer list, as a movie read from a file brings it.
    TMemoryStream other;
    {
        TFrameDataLayers layers;
        layers.Reset();
        layers.GetLayer(0)->SetRows(2);
        layers.GetLayer(0)->SetCols(3);
        layers.GetLayer(0)->CurrentSection()->Add(Beat(2, 3, 'Z'));
        // Saves to a stream so LoadFromStream below has a real layer list to read.
        layers.SaveToStream(other);
    }
    const std::vector<std::pair<const char*, std::function<void(TFrameDataLayers&)>>> ops = {
        {"free all", [](TFrameDataLayers& l) { l.FreeAll(); }},
        {"delete", [](TFrameDataLayers& l) { l.Delete(0); }},
        {"reset", [](TFrameDataLayers& l) { l.Reset(); }},
        {"clear", [](TFrameDataLayers& l) { auto gone = l.Clear(); }},
        {"remove", [](TFrameDataLayers& l) { auto gone = l.Remove(l.GetLayer(0)); }},
        {"delete range", [](TFrameDataLayers& l) { auto gone = l.DeleteRange(0, 1); }},
        {"read a movie's layers",
         [&](TFrameDataLayers& l) {
             TMemoryStream in(other.Data());
             l.LoadFromStream(in);
         }},
    };
    for (const auto& [name, op] : ops)
        for (const bool cut : {false, true}) {
            SCOPED_TRACE(std::string(name) + (cut ? ", cut" : ", copy"));
            TCopyGate ui;
            TFrameDesignHelper e(&ui);
            e.NewLayer(2, 3);
            TSection* s = e.CurrentLayer()->CurrentSection();
            for (char m : std::string("ABCDEF"))
                s->Add(Beat(2, 3, m));
            ui.Hold(e);
            // The cut copies whole beats 1..4. The block copy takes columns 1..2 of rows 0..1, so
            // its cell (0, 0) is the beat's column 1, as checked below.
            ASSERT_TRUE(cut ? e.CutFrames(1, 4) : e.CopyBlock(1, 4, TGridRect{1, 0, 2, 1}));
            op(e.Layers);
            // Each layer operation must have shown the busy cursor and so opened the gate, waiting
            // for the worker before the beats it reads go away.
            EXPECT_TRUE(ui.ReleasedByWait) << "the layers went while the worker still had to read them";
            EXPECT_FALSE(e.CopyRunning());
            // The busy cursor was ended again.
            EXPECT_EQ(ui.BusyDepth, 0);
            ui.Release = true;
            e.WaitForCopy();
            ASSERT_EQ(e.Clipboard->Count(), 4);
            for (int i = 0; i < 4; ++i) {
                const TFrameData& f = *e.Clipboard->GetFrame(i);
                EXPECT_EQ(f.GetRaw(0, 0), (TCellRGB{uint8_t('B' + i), 0, uint8_t(cut ? 0 : 1)})) << i;
            }
            EXPECT_TRUE(ui.Messages.empty());
        }
}

TEST(EngineLayers, AFailedCutWhoseSectionIsGoneDropsItsBeatsAndItsRecord) {
    TCopyGate ui;
    TFrameDesignHelper e(&ui);
    TFrameDataLayer* layer = e.NewLayer(2, 3);
    for (char m : std::string("ABCD"))
        layer->CurrentSection()->Add(Beat(2, 3, m));
    // The clipboard file cannot be made: the cut fails and would put its beats back.
    e.ClipFileName = e.ClipFileName + "/missing/FrameCopyFile.Dat";
    ui.Hold(e);
    ASSERT_TRUE(e.CutFrames(1, 2));
    ASSERT_TRUE(e.UndoStore->CanUndo());
    // The cut's section goes from its layer, and a new one takes its place.
    layer->Delete(0);
    layer->AddSection(std::make_unique<TSection>());
    layer->CurrentSection()->Add(Beat(2, 3, 'X'));
    ui.Release = true;
    e.WaitForCopy();
    // The failed cut puts nothing into the new section; its beats and record are dropped and one
    // error message is shown.
    ASSERT_EQ(layer->CurrentSection()->Count(), 1);
    EXPECT_EQ(layer->CurrentSection()->GetFrame(0)->GetRaw(0, 0).R, 'X');
    EXPECT_FALSE(e.UndoStore->CanUndo());
    EXPECT_EQ(e.Clipboard->Count(), 0);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Caption, "错误");
}

TEST_F(Engine, DestroyingTheEngineDuringACopyJoinsTheWorker) {
    Make("ABCD");
    std::atomic<bool> entered{false};
    E->CopyHoldHook = [&] {
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    ASSERT_TRUE(E->CutFrames(0, 2));
    // Waits until the worker is inside the hook, so the reset happens mid-copy.
    while (!entered)
        std::this_thread::yield();
    const QString dir = QFileInfo(E->ClipFileName).path();
    // Destroying the engine joins the worker; afterwards the clipboard's folder is gone.
    E.reset();
    EXPECT_FALSE(QFileInfo::exists(dir));
}

TEST_F(Engine, ReadingAGridProgramFileMakesBothJournalsForget) {
    Make("ABCD");
    E->DeleteFrames(0, 1);
    E->DeleteFrames(0, 1);
    E->Undo();
    ASSERT_TRUE(E->UndoStore->CanUndo());
    ASSERT_TRUE(E->RedoStore->CanUndo());
    // The file replaces the section with its two beats of one row and clears both journals.
    E->LoadGridFile(TestFiles::Fixture("tol/two_beats_1x2.tol"));
    EXPECT_EQ(Section().Count(), 2);
    EXPECT_EQ(E->CurrentLayer()->Rows(), 1);
    EXPECT_FALSE(E->UndoStore->CanUndo());
    EXPECT_FALSE(E->RedoStore->CanUndo());
}
