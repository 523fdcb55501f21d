/*
 * Tests the RangeEdit functions directly on a small layer, with no dialog: doubling, cutting,
 * deleting, odd/even removal, block cutting, colour removal and pasting. Each test builds an
 * Editor whose beats carry their number in the red of the first cell. It calls one RangeEdit
 * function with the Undo journal, then compares Numbers() and pops journal records to see what was
 * recorded. Refused calls must return false or a refusal outcome and leave both the layer and the
 * journal count unchanged.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ForgeTestUtil.h"
#include "forge/RangeEditUnit.h"
#include "forge/UndoUnit.h"
#include "platform/ScriptedHostUi.h"

using namespace forge;
using namespace ForgeTestUtil;

namespace {

/// A 1 x 2 layer whose beats are numbered by the red of their first cell, with its journals.
struct Editor {
    // Dir is declared before Undo and Redo because members are initialised in declaration order,
    // and their file paths come from it.
    QTemporaryDir Dir;
    TUndo Undo{Dir.filePath("undo00.dat"), Dir.filePath("undo01.dat")};
    TUndo Redo{Dir.filePath("redo00.dat"), Dir.filePath("redo01.dat")};
    TLayer Layer;
    ScriptedHostUi Ui;

    explicit Editor(int beats, int rows = 1, int cols = 2) {
        TBeats b;
        for (int i = 1; i <= beats; ++i)
            b.push_back(TBeat(size_t(rows * cols), RGB(i, 0, 0)));
        Fill(Layer, rows, cols, b);
        // With no beats, the layer gets one blank placeholder, so it is never empty.
        if (beats == 0) Layer.AddBlankFrame();
        // Undo and Redo are each other's partner and both work on this layer, so popping Redo
        // replays what Undo took back.
        Undo.Partner = &Redo;
        Redo.Partner = &Undo;
        Undo.Layer = Redo.Layer = &Layer;
        Layer.Ui = &Ui;
    }
    /// The number of each beat (red of its first cell).
    std::vector<int> Numbers() const {
        std::vector<int> out;
        // The first cell's low byte holds the number i that the constructor wrote with RGB(i, 0,
        // 0).
        for (int i = 0; i < Layer.FrameCount(); ++i)
            out.push_back(int(Layer.GetFrame(i).GetCell(0, 0) & 0xFF));
        return out;
    }
    // Pops one Undo record and returns the numbers afterwards, so each call takes back exactly one
    // journalled step.
    std::vector<int> UndoLast() {
        Undo.PopRecord();
        return Numbers();
    }
};

using V = std::vector<int>;

} // namespace

TEST(RangeEdit, DoublingFollowsEachBeatByItsCopiesAndTwoUndosTakeItBack) {
    Editor e(4);
    // Beats 2 and 3 (indices 1 to 2) are each followed by two copies. The edit is journalled as
    // two records. Taking back the insertion of the six new beats leaves 1, 4, and taking back the
    // deletion restores 1 to 4.
    ASSERT_TRUE(RangeEdit::DoubleBeats(e.Layer, e.Undo, 1, 2, 2));
    EXPECT_EQ(e.Numbers(), (V{1, 2, 2, 2, 3, 3, 3, 4}));
    EXPECT_EQ(e.UndoLast(), (V{1, 4}));
    EXPECT_EQ(e.UndoLast(), (V{1, 2, 3, 4}));
    // Two Redo pops replay both records and give the doubled beats again.
    e.Redo.PopRecord();
    e.Redo.PopRecord();
    EXPECT_EQ(e.Numbers(), (V{1, 2, 2, 2, 3, 3, 3, 4}));
}

TEST(RangeEdit, DoublingTheBlankPlaceholderInsertsCopiesInsteadOfReplacingIt) {
    Editor e(0);
    ASSERT_TRUE(e.Layer.Placeholder());
    // The placeholder is kept and three copies are inserted, making four beats. Two undos bring
    // back the single placeholder.
    ASSERT_TRUE(RangeEdit::DoubleBeats(e.Layer, e.Undo, 0, 0, 3));
    EXPECT_EQ(e.Layer.FrameCount(), 4);
    e.UndoLast();
    EXPECT_EQ(e.UndoLast().size(), 1u);
}

TEST(RangeEdit, DeletingAndCuttingBeats) {
    Editor e(5);
    TFrameList clip;
    // Indices 1 to 2 are beats 2 and 3, and they reach the clipboard in order, so clip[1] is beat
    // 3.
    ASSERT_TRUE(RangeEdit::CutBeats(e.Layer, e.Undo, 1, 2, clip));
    EXPECT_EQ(e.Numbers(), (V{1, 4, 5}));
    ASSERT_EQ(clip.size(), 2u);
    EXPECT_EQ(clip[1]->GetCell(0, 1), RGB(3, 0, 0));
    EXPECT_EQ(e.UndoLast(), (V{1, 2, 3, 4, 5}));

    // Every beat: one blank beat stays; undo gives all of them back.
    ASSERT_TRUE(RangeEdit::DeleteBeats(e.Layer, e.Undo, 0, 4));
    EXPECT_EQ(e.Layer.FrameCount(), 1);
    EXPECT_TRUE(e.Layer.Placeholder());
    EXPECT_EQ(e.UndoLast(), (V{1, 2, 3, 4, 5}));

    // Ranges the layer does not hold change nothing and journal nothing.
    const int records = e.Undo.Count();
    EXPECT_FALSE(RangeEdit::DeleteBeats(e.Layer, e.Undo, 3, 2));
    EXPECT_FALSE(RangeEdit::DeleteBeats(e.Layer, e.Undo, 4, 5));
    EXPECT_FALSE(RangeEdit::CopyBeats(e.Layer, -1, 0, clip));
    EXPECT_EQ(e.Undo.Count(), records);
    EXPECT_EQ(clip.size(), 2u);
}

TEST(RangeEdit, OddOrEvenBeatsAreCountedFromOneAndUndoRestoresThem) {
    Editor e(7);
    // Over indices 0 to 5, counting from one, false removes beats 2, 4 and 6. Beat 7 lies outside
    // the range and stays.
    ASSERT_TRUE(RangeEdit::DeleteOddEven(e.Layer, e.Undo, 0, 5, false));
    EXPECT_EQ(e.Numbers(), (V{1, 3, 5, 7}));
    // An earlier edit's record still finds its beats after the deletion was taken back.
    EXPECT_EQ(e.UndoLast(), (V{7}));
    // The first undo above left only beat 7, and this second one restores all seven.
    EXPECT_EQ(e.UndoLast(), (V{1, 2, 3, 4, 5, 6, 7}));

    // Indices 2 to 4 hold beats 3, 4 and 5, and true removes the odd ones, 3 and 5.
    ASSERT_TRUE(RangeEdit::DeleteOddEven(e.Layer, e.Undo, 2, 4, true));
    EXPECT_EQ(e.Numbers(), (V{1, 2, 4, 6, 7}));
    EXPECT_FALSE(RangeEdit::DeleteOddEven(e.Layer, e.Undo, 1, 1, true)); // beat 2 is even
}

TEST(RangeEdit, BlockCutCopiesTheRectangleAndBlanksIt) {
    Editor e(3, 2, 3);
    e.Layer.GetFrame(1).SetCell(1, 2, RGB(9, 9, 9));
    TFrameList clip;
    const QRect rect = CellRect(1, 1, 2, 1);
    // The rectangle is one row, columns 1 to 2, on beats 2 and 3. Layer cell (1, 2) lands at clip
    // cell (0, 1) and is blanked in the layer, while row 0 and beat 1 keep their values.
    ASSERT_TRUE(RangeEdit::CutBlock(e.Layer, e.Undo, 1, 2, rect, clip));
    ASSERT_EQ(clip.size(), 2u);
    EXPECT_EQ(clip[0]->Rows(), 1);
    EXPECT_EQ(clip[0]->Cols(), 2);
    EXPECT_EQ(clip[0]->GetCell(0, 1), RGB(9, 9, 9));
    EXPECT_EQ(e.Layer.GetFrame(1).GetCell(1, 2), 0u);
    EXPECT_EQ(e.Layer.GetFrame(1).GetCell(0, 2), RGB(2, 0, 0));
    EXPECT_EQ(e.Layer.GetFrame(0).GetCell(1, 2), RGB(1, 0, 0));
    e.UndoLast();
    EXPECT_EQ(e.Layer.GetFrame(1).GetCell(1, 2), RGB(9, 9, 9));
}

TEST(RangeEdit, ColourRemovalComparesFourBitLevels) {
    Editor e(2, 1, 4);
    TFrameData& b = e.Layer.GetFrame(0);
    b.SetCell(0, 0, RGB(240, 0, 0));
    b.SetCell(0, 1, RGB(255, 15, 15));
    b.SetCell(0, 2, RGB(255, 16, 0));
    b.SetCell(0, 3, RGB(239, 0, 0));
    e.Layer.GetFrame(1).SetCell(0, 0, RGB(250, 0, 0));
    // Each channel is compared by its level, the value divided by 16. Both (240, 0, 0) and (255,
    // 15, 15) give (15, 0, 0) and match. (255, 16, 0) gives (15, 1, 0) and 239 gives 14, so those
    // cells stay. The replacement levels 0, 1, 2 become 0, 17, 34, at 17 per level.
    ASSERT_TRUE(RangeEdit::RemoveColour(e.Layer, e.Undo, 0, 0, {15, 0, 0}, {0, 1, 2}));
    const TColor to = RGB(0, 17, 34);
    EXPECT_EQ(Dump(e.Layer)[0], (TBeat{to, to, RGB(255, 16, 0), RGB(239, 0, 0)}));
    EXPECT_EQ(e.Layer.GetFrame(1).GetCell(0, 0), RGB(250, 0, 0)); // outside the range
    e.UndoLast();
    EXPECT_EQ(e.Layer.GetFrame(0).GetCell(0, 0), RGB(240, 0, 0));
}

TEST(RangeEdit, InsertPasteJournalsExactlyTheInsertedBeats) {
    struct Case {
        int Beats;
        int Start;
        int Times;
        V Expected;
    };
    // Clipboard beats are 8 and 9; a 0 beat count means the blank placeholder.
    const Case cases[] = {
        {3, 0, 1, {8, 9, 1, 2, 3}},
        {3, 1, 2, {1, 8, 9, 8, 9, 2, 3}},
        {3, 2, 2, {1, 2, 3, 8, 9, 8, 9}},
        {0, 0, 2, {8, 9, 8, 9}},
    };
    // Each case starts from a fresh editor. A single undo must give back exactly the earlier
    // beats, the placeholder included, so each insertion is one record.
    for (const Case& c : cases) {
        Editor e(c.Beats);
        const TFrameList clip = List(1, 2, {{RGB(8, 0, 0), RGB(8, 0, 0)}, {RGB(9, 0, 0), RGB(9, 0, 0)}});
        const V before = e.Numbers();
        RangeEdit::TPasteOptions o;
        o.Start = c.Start;
        o.Times = c.Times;
        EXPECT_EQ(RangeEdit::Paste(e.Layer, e.Undo, clip, CellRect(0, 0, 1, 0), o),
                  RangeEdit::TPasteOutcome::Pasted);
        EXPECT_EQ(e.Numbers(), c.Expected) << c.Beats << " beats, start " << c.Start;
        EXPECT_EQ(e.UndoLast(), before) << c.Beats << " beats, start " << c.Start;
    }
}

TEST(RangeEdit, OverwritePasteCombinesAndUndoAlsoRemovesAppendedBeats) {
    Editor e(3, 1, 2);
    e.Layer.GetFrame(1).SetCell(0, 0, RGB(100, 50, 0));
    // The second clip beat is black. The third clip beat would land past the last of the three
    // layer beats.
    const TFrameList clip = List(1, 1, {{RGB(50, 80, 7)}, {0}, {RGB(1, 1, 1)}});
    RangeEdit::TPasteOptions o;
    o.Insert = false;
    o.Start = 1;
    o.Operation = 1; // "相加运算": the brighter of each channel
    o.Transparent = true;
    const QRect cell = CellRect(0, 0, 0, 0);
    // From beat 2, (100, 50, 0) and (50, 80, 7) give (100, 80, 7). The black clip beat is skipped
    // because Transparent is set. The third clip beat has no beat under it, so a copy of the last
    // beat, (3, 0, 0), is appended and combined into (3, 1, 1).
    ASSERT_EQ(RangeEdit::Paste(e.Layer, e.Undo, clip, cell, o), RangeEdit::TPasteOutcome::Pasted);
    ASSERT_EQ(e.Layer.FrameCount(), 4);
    EXPECT_EQ(e.Layer.GetFrame(1).GetCell(0, 0), RGB(100, 80, 7));
    EXPECT_EQ(e.Layer.GetFrame(2).GetCell(0, 0), RGB(3, 0, 0)); // black skipped
    EXPECT_EQ(e.Layer.GetFrame(3).GetCell(0, 0), RGB(3, 1, 1)); // appended copy of the last beat
    // The appended beat has its own record. The first undo removes it, and the second restores the
    // overwritten cells.
    e.UndoLast();
    EXPECT_EQ(e.Layer.FrameCount(), 3);
    e.UndoLast();
    EXPECT_EQ(e.Layer.GetFrame(1).GetCell(0, 0), RGB(100, 50, 0));
    EXPECT_EQ(e.Numbers(), (V{1, 100, 3}));
}

TEST(RangeEdit, PasteRefusalsChangeNothing) {
    Editor e(2, 2, 2);
    const TFrameList clip = List(1, 2, {{RGB(8, 0, 0), RGB(8, 0, 0)}});
    RangeEdit::TPasteOptions o;
    EXPECT_EQ(RangeEdit::Paste(e.Layer, e.Undo, {}, CellRect(0, 0, 1, 0), o),
              RangeEdit::TPasteOutcome::EmptyClipboard);
    // The clipboard is one row by two columns and the rectangle is two by two. The sizes are
    // reported, and nothing is pasted.
    EXPECT_EQ(RangeEdit::Paste(e.Layer, e.Undo, clip, CellRect(0, 0, 1, 1), o),
              RangeEdit::TPasteOutcome::WrongSize);
    EXPECT_EQ(e.Ui.LastText(), QStringLiteral("块复制的行数:1,列数2\r块粘贴的行数:2,列数:2"));
    // Start 2 is past the last of the two beats.
    o.Start = 2;
    EXPECT_EQ(RangeEdit::Paste(e.Layer, e.Undo, clip, CellRect(0, 0, 1, 0), o),
              RangeEdit::TPasteOutcome::NotPasted);
    o.Start = 0;
    // 2001 clip beats pasted 500 times exceed the limit and are refused before any beat is added.
    o.Times = 500;
    TFrameList many;
    for (int i = 0; i < 2001; ++i)
        many.push_back(std::make_unique<TFrameData>(1, 2));
    EXPECT_EQ(RangeEdit::Paste(e.Layer, e.Undo, many, CellRect(0, 0, 1, 0), o),
              RangeEdit::TPasteOutcome::TooLarge);
    EXPECT_EQ(e.Layer.FrameCount(), 2);
    // Doubling is held to the same limit.
    EXPECT_FALSE(RangeEdit::DoubleBeats(e.Layer, e.Undo, 0, 1, 500000));
    EXPECT_EQ(e.Layer.FrameCount(), 2);
    // None of the refused calls wrote a journal record.
    EXPECT_EQ(e.Undo.Count(), 0);
}
