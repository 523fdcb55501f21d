/*
 * Tests the grid effects on plain beat sequences: each test builds a sequence from letter grids
 * through MakeSequence with PlainFactory, runs a TVexoAction, TVexoCommand, TVexoMove or
 * TMoveColorAction on it, and compares the beats read back as letters. Effect cases go through
 * CheckEffect, while the cell-list tests compare packed cells directly. Every case starts from a
 * fresh sequence, so no state carries between cases.
 */
#include <gtest/gtest.h>

#include "EffectBeats.h"

#include "studio/grid/VexoActionUnit.h"

using namespace EffectBeats;

namespace {

// Every test here works on the same plain sequence kind, so helpers and tests can cast it to
// TPlainBeats.
std::unique_ptr<IBeatSequence> Plain(const std::vector<TGrid>& beats) {
    return MakeSequence(PlainFactory, beats);
}

/// Ten one-row beats "0xyz" .. "9xyz": the first cell tells the beat.
std::unique_ptr<IBeatSequence> TenBeats() {
    // Each one-row beat starts with its own index digit, so after an insert or overwrite the row
    // strings show which beat went where.
    std::vector<TGrid> beats;
    for (int i = 0; i < 10; ++i)
        beats.push_back({std::string(1, char('0' + i)) + "xyz"});
    return Plain(beats);
}

// Only the first row of each beat is taken, which covers every beat of the one-row sequences
// compared with it.
std::vector<std::string> Rows(IBeatSequence& seq) {
    std::vector<std::string> rows;
    for (int i = 0; i < seq.BeatCount(); ++i)
        rows.push_back(GridOf(*seq.Beat(i)).front());
    return rows;
}

} // namespace

TEST(VexoAction, EveryEffectDirectionAndVariant) {
    for (const TEffectCase& c : EffectTable())
        CheckEffect(PlainFactory, c);
}

TEST(VexoAction, WorkedExamples) {
    // Worked trace for the first three cases: "abcd" moved right gives "aabc" when the entry cell
    // keeps its colour, "Xabc" with the fill, and "dabc" when the cell that leaves wraps in. The
    // last two cases expect no output because that effect and direction give nothing.
    const TEffectCase cases[] = {
        {"move right", 0, 0, 'S', QRect(), {"abcd"}, {"aabc"}},
        {"move right, fill", 0, 0, 'F', QRect(), {"abcd"}, {"Xabc"}},
        {"move right, cycle", 0, 0, 'C', QRect(), {"abcd"}, {"dabc"}},
        {"halves together, fill", 1, 1, 'F', QRect(), {"abcd"}, {"XadX"}},
        {"halves apart up and down", 1, 2, 'S', QRect(), {"a", "b", "c", "d"}, {"b", "c", "c", "c"}},
        {"halves together up and down", 1, 3, 'S', QRect(), {"a", "b", "c", "d"}, {"a", "a", "d", "d"}},
        {"alternate rows, fill", 2, 0, 'F', QRect(), {"abc", "def"}, {"Xab", "efX"}},
        {"snake", 5, 0, 'S', QRect(), {"abc", "def"}, {"aab", "efc"}},
        {"spiral", 4, 0, 'S', QRect(), {"ab", "cd"}, {"aa", "db"}},
        {"stripes", 3, 2, 'S', QRect(), {"ab", "cd"}, {"aa", "ab"}},
        {"stripes, fill", 3, 2, 'F', QRect(), {"ab", "cd"}, {"Xa", "ab"}},
        {"rings inwards, fill", 6, 0, 'F', QRect(), {"abc", "def", "ghi"}, {"XXX", "XaX", "XXX"}},
        {"direction 4", 0, 4, 'S', QRect(), {"abcd"}, {}},
        {"no wrap-around for stripes", 3, 0, 'C', QRect(), {"ab", "cd"}, {}},
    };
    for (const TEffectCase& c : cases)
        CheckEffect(PlainFactory, c);
}

TEST(VexoAction, StripesAreListedFromTheCellThatPassesTheColourOn) {
    TPlainBeats seq(3, 2);
    TVexoAction action(&seq);
    // "/" over 3 rows x 2 columns (h = 2): d = 0..3; d = 3 > h is listed from its lowest cell.
    const TCellLists anti = action.AntiDiagonalStripes(RectLTRB(0, 0, 1, 2));
    // Anti-diagonal d holds the cells with row + column = d, listed top row first; PackCell's
    // first argument is the row, which runs 0 to 2 here.
    const TCellLists expectedAnti = {{PackCell(0, 0)},
                                     {PackCell(0, 1), PackCell(1, 0)},
                                     {PackCell(1, 1), PackCell(2, 0)},
                                     {PackCell(2, 1)}};
    EXPECT_EQ(anti, expectedAnti);
    const TCellLists diag = action.DiagonalStripes(RectLTRB(0, 0, 1, 2));
    // These stripes start at the top-right cell (0, 1) and each one runs down and to the right.
    const TCellLists expectedDiag = {{PackCell(0, 1)},
                                     {PackCell(0, 0), PackCell(1, 1)},
                                     {PackCell(1, 0), PackCell(2, 1)},
                                     {PackCell(2, 0)}};
    EXPECT_EQ(diag, expectedDiag);
    // Right edge 2 lies past the two columns of the grid, so no stripe is listed.
    EXPECT_TRUE(action.AntiDiagonalStripes(RectLTRB(0, 0, 2, 2)).empty()); // wider than the grid
}

TEST(VexoAction, SpiralsAndRingsCoverEveryCellOnce) {
    for (const QRect& r :
         {RectLTRB(0, 0, 4, 2), RectLTRB(1, 0, 1, 3), RectLTRB(0, 2, 4, 2), RectLTRB(0, 0, 3, 3)}) {
        // Both spirals must visit each cell once: the sizes equal the area, and after sorting the
        // lists match and hold no neighbouring duplicates.
        TCellList a = TVexoAction::SpiralA(r), b = TVexoAction::SpiralB(r);
        EXPECT_EQ(int(a.size()), r.width() * r.height());
        EXPECT_EQ(int(b.size()), r.width() * r.height());
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b);
        EXPECT_EQ(std::adjacent_find(a.begin(), a.end()), a.end());
    }
    // Spiral A over 2 x 3: down the left column, along the bottom, up the right, back along the top.
    const TCellList a = TVexoAction::SpiralA(RectLTRB(0, 0, 2, 1));
    const TCellList expected = {PackCell(0, 0), PackCell(1, 0), PackCell(1, 1),
                                PackCell(1, 2), PackCell(0, 2), PackCell(0, 1)};
    EXPECT_EQ(a, expected);

    TPlainBeats seq(4, 5);
    TCustomFangGuangAction rays(&seq);
    // A 5 x 4 area has an outer ring of 2 x (5 + 4) - 4 = 14 cells and an inner ring of 3 x 2 = 6
    // cells, listed clockwise from its top-left cell.
    const TCellLists rings = rays.RingLists(RectLTRB(0, 0, 4, 3));
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].size(), 14u);
    const TCellList inner = {PackCell(1, 1), PackCell(1, 2), PackCell(1, 3),
                             PackCell(2, 3), PackCell(2, 2), PackCell(2, 1)};
    EXPECT_EQ(rings[1], inner);
}

TEST(VexoCommand, ExecuteInsertsOrOverwrites) {
    // Columns 1 to 3 of row 0 hold "xyz", so a moved beat shows as "Nyzz" and keeps its index
    // digit.
    const QRect rect = RectLTRB(1, 0, 3, 0);
    struct Case {
        const char* name;
        bool apply, insert;
        int index, count;
        std::vector<std::string> expected;
    } cases[] = {
        {"insert three after beat 5",
         true,
         true,
         5,
         3,
         {"0xyz", "1xyz", "2xyz", "3xyz", "4xyz", "5xyz", "5yzz", "5yzz", "5yzz", "6xyz", "7xyz", "8xyz",
          "9xyz"}},
        {"replace beat 5",
         true,
         false,
         5,
         3,
         {"0xyz", "1xyz", "2xyz", "3xyz", "4xyz", "5yzz", "6xyz", "7xyz", "8xyz", "9xyz"}},
        {"rectangle into the next two beats",
         false,
         true,
         5,
         2,
         {"0xyz", "1xyz", "2xyz", "3xyz", "4xyz", "5xyz", "6yzz", "7yzz", "8xyz", "9xyz"}},
        {"rectangle into beat 5 itself",
         false,
         false,
         5,
         2,
         {"0xyz", "1xyz", "2xyz", "3xyz", "4xyz", "5yzz", "6xyz", "7xyz", "8xyz", "9xyz"}},
        {"overwrite running past the end",
         false,
         true,
         8,
         2,
         {"0xyz", "1xyz", "2xyz", "3xyz", "4xyz", "5xyz", "6xyz", "7xyz", "8xyz", "9xyz"}},
        {"last beat that fits",
         false,
         true,
         7,
         2,
         {"0xyz", "1xyz", "2xyz", "3xyz", "4xyz", "5xyz", "6xyz", "7xyz", "8yzz", "9yzz"}},
        {"beat past the end",
         true,
         true,
         10,
         1,
         {"0xyz", "1xyz", "2xyz", "3xyz", "4xyz", "5xyz", "6xyz", "7xyz", "8xyz", "9xyz"}},
        {"beat before the start",
         true,
         false,
         -1,
         1,
         {"0xyz", "1xyz", "2xyz", "3xyz", "4xyz", "5xyz", "6xyz", "7xyz", "8xyz", "9xyz"}},
    };
    // With Apply set, count shifted copies go in after beat index (Insert) or replace it;
    // otherwise the rectangle is moved in the next count beats (Insert) or in beat index alone. A
    // run past the last beat changes nothing: 8 + 2 goes past beat 9, while 7 + 2 still fits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto seq = TenBeats();
        TVexoCommand cmd(seq.get());
        cmd.Apply = c.apply;
        cmd.Insert = c.insert;
        cmd.DoMove(1, c.index, c.count, rect);
        EXPECT_EQ(Rows(*seq), c.expected);
    }
}

TEST(VexoCommand, FlagsChooseTheVariant) {
    // Each DoMove inserts after beat 0, so the later cycled beat "dabc" ends up before the filled
    // "Xabc".
    auto seq = Plain({{"abcd"}});
    TVexoCommand cmd(seq.get());
    cmd.Apply = true;
    cmd.Insert = true;
    cmd.FillColor = Colour('X');
    cmd.UseFill = true;
    cmd.DoMove(0, 0, 1, RectLTRB(0, 0, 3, 0));
    cmd.UseCycle = true; // wins over UseFill
    cmd.DoMove(0, 0, 1, RectLTRB(0, 0, 3, 0));
    EXPECT_EQ(Rows(*seq), (std::vector<std::string>{"abcd", "dabc", "Xabc"}));
    // An effect without wrap-around gives nothing to put in.
    cmd.DoXieXiang(0, 0, 1, RectLTRB(0, 0, 3, 0));
    cmd.DoVType(0, 0, 1, RectLTRB(0, 0, 3, 0));
    // The two effects above add no beat, so the count stays at three.
    EXPECT_EQ(seq->BeatCount(), 3);
}

TEST(VexoCommand, NothingHappensWithoutLayerOrSection) {
    // Without a sequence, Move is null and the calls below must simply return.
    TVexoCommand none(nullptr);
    EXPECT_EQ(none.Move, nullptr);
    none.Apply = true;
    none.Insert = true;
    none.DoMove(0, 0, 1, RectLTRB(0, 0, 0, 0));
    none.Execute(0, 0, nullptr, 1, RectLTRB(0, 0, 0, 0));

    auto seq = Plain({{"abcd"}});
    // A sequence that is not present acts as a layer without a section: nothing is inserted and
    // Step yields nullptr.
    static_cast<TPlainBeats&>(*seq).Present = false;
    TVexoCommand cmd(seq.get());
    cmd.Apply = true;
    cmd.Insert = true;
    cmd.DoMove(0, 0, 1, RectLTRB(0, 0, 3, 0));
    EXPECT_EQ(seq->BeatCount(), 1);
    EXPECT_EQ(TVexoMove(seq.get()).Step(0, 0, RectLTRB(0, 0, 3, 0)), nullptr);
    EXPECT_EQ(TVexoMove(nullptr).Step(0, 0, RectLTRB(0, 0, 3, 0)), nullptr);
}

TEST(MoveColorAction, PushesInsertTheShiftedBeatAfterTheBeat) {
    auto seq = Plain({{"0abc", "0def"}, {"1abc", "1def"}, {"2abc", "2def"}, {"3abc", "3def"}});
    TMoveColorAction push(seq.get());
    // The shifted copy of beat 2 goes in at index 3 with X entering at the left edge; beat 2 stays
    // as it was and the old beat 3 moves to index 4.
    push.PushFromLeft(2, RectLTRB(1, 0, 3, 1), Colour('X'));
    ASSERT_EQ(seq->BeatCount(), 5);
    EXPECT_EQ(GridOf(*seq->Beat(3)), (TGrid{"2Xab", "2Xde"}));
    EXPECT_EQ(GridOf(*seq->Beat(2)), (TGrid{"2abc", "2def"}));
    EXPECT_EQ(GridOf(*seq->Beat(4)), (TGrid{"3abc", "3def"}));

    // Each push at beat 0 puts its result at index 1, so only the newest is checked and the count
    // grows from 5 to 8.
    push.PushFromRight(0, RectLTRB(0, 0, 3, 0), Colour('X'));
    EXPECT_EQ(GridOf(*seq->Beat(1)), (TGrid{"abcX", "0def"}));
    // Column 1 holds a over d; pushed from the top, X enters at row 0 and a moves down to row 1.
    push.PushFromTop(0, RectLTRB(1, 0, 1, 1), Colour('X'));
    EXPECT_EQ(GridOf(*seq->Beat(1)), (TGrid{"0Xbc", "0aef"}));
    push.PushFromBottom(0, RectLTRB(1, 0, 1, 1), Colour('X'));
    EXPECT_EQ(GridOf(*seq->Beat(1)), (TGrid{"0dbc", "0Xef"}));
    EXPECT_EQ(seq->BeatCount(), 8);

    // Both pushes are refused, one for the area and one for the beat index, and the count stays at
    // 8.
    push.PushFromLeft(0, RectLTRB(0, 0, 4, 0), Colour('X')); // wider than the grid
    push.PushFromLeft(8, RectLTRB(0, 0, 3, 0), Colour('X')); // no such beat
    EXPECT_EQ(seq->BeatCount(), 8);
}
