/*
 * Runs the TFrameAuto pattern generators (quads, moves, flips, radiate and contract) on a sequence
 * built from letter grids, then compares every beat afterwards. Most tables run on both the plain
 * beats and a real grid layer, so the two must agree. The tests check beat counts and chosen
 * beats, cells outside the block, that existing beats stay as they were, and that nothing is added
 * without layer, colours, beats or a valid rectangle and direction. The last test covers
 * PasteSection overwriting beats and then appending.
 */
#include <gtest/gtest.h>

#include "EffectBeats.h"

#include "studio/grid/FrameAuto.h"

using namespace EffectBeats;

namespace {

using TPattern = void (TFrameAuto::*)(const QRect&, const std::vector<uint32_t>&, int, int);

// Maps each letter to its colour, in order; "AB" gives two colours.
std::vector<uint32_t> Colours(const std::string& letters) {
    std::vector<uint32_t> colours;
    for (char c : letters)
        colours.push_back(Colour(c));
    return colours;
}

// Reads back every beat, including the starting ones.
std::vector<TGrid> Beats(IBeatSequence& seq) {
    std::vector<TGrid> beats;
    for (int i = 0; i < seq.BeatCount(); ++i)
        beats.push_back(GridOf(*seq.Beat(i)));
    return beats;
}

/// The two implementations of the beat sequence every pattern runs on.
const std::pair<const char*, TSequenceFactory> kFactories[] = {{"plain beats", PlainFactory},
                                                               {"grid layer", StudioFactory}};

// Builds a rows x cols sequence, appends the start beats, points the generator at it and calls the
// pattern through the member pointer. automat is declared after seq, so it is destroyed before the
// sequence it points to.
std::vector<TGrid> RunPattern(const TSequenceFactory& factory, TPattern pattern,
                              const std::vector<TGrid>& start, int rows, int cols, const QRect& rect,
                              const std::string& colours, int step, int direction) {
    auto seq = factory(rows, cols);
    for (const TGrid& g : start)
        AddBeat(*seq, g);
    TFrameAuto automat;
    automat.Layer = seq.get();
    (automat.*pattern)(rect, Colours(colours), step, direction);
    return Beats(*seq);
}

// Runs on the plain implementation only.
std::vector<TGrid> RunPattern(TPattern pattern, const std::vector<TGrid>& start, int rows, int cols,
                              const QRect& rect, const std::string& colours, int step, int direction) {
    return RunPattern(PlainFactory, pattern, start, rows, cols, rect, colours, step, direction);
}

// The whole 2 x 2 grid: columns 0..1, rows 0..1.
const QRect k22 = RectLTRB(0, 0, 1, 1);
const TGrid kBlack = {"..", ".."};

} // namespace

// Every pattern and direction on a 2 x 2 grid that holds one black beat, colours A and B,
// step 1: the beat count and the first new and the last beat, worked out by hand.
TEST(FrameAuto, EveryPatternAndDirection) {
    // count includes the starting black beat; first is beats[1], the first beat a pattern appends.
    struct Case {
        const char* name;
        TPattern pattern;
        int direction;
        int count;
        TGrid first, last;
    } cases[] = {
        {"upper quad 0", &TFrameAuto::UpperQuad, 0, 6, {"A.", ".."}, kBlack},
        {"upper quad 1", &TFrameAuto::UpperQuad, 1, 6, {".A", ".."}, kBlack},
        {"upper quad 2", &TFrameAuto::UpperQuad, 2, 6, {"A.", ".."}, kBlack},
        {"upper quad 3", &TFrameAuto::UpperQuad, 3, 6, {"..", "A."}, kBlack},
        {"lower quad 0", &TFrameAuto::LowerQuad, 0, 6, {"..", "A."}, kBlack},
        {"lower quad 1", &TFrameAuto::LowerQuad, 1, 6, {"..", ".A"}, kBlack},
        {"lower quad 2", &TFrameAuto::LowerQuad, 2, 6, {".A", ".."}, kBlack},
        {"lower quad 3", &TFrameAuto::LowerQuad, 3, 6, {"..", ".A"}, kBlack},
        {"v move 0", &TFrameAuto::VMove, 0, 5, {"A.", "A."}, kBlack},
        {"v move 1", &TFrameAuto::VMove, 1, 5, {".A", ".A"}, kBlack},
        {"v move 2", &TFrameAuto::VMove, 2, 5, {"AA", ".."}, kBlack},
        {"v move 3", &TFrameAuto::VMove, 3, 5, {"..", "AA"}, kBlack},
        {"v flip 0", &TFrameAuto::VFlip, 0, 7, {"A.", "A."}, kBlack},
        {"v flip 1", &TFrameAuto::VFlip, 1, 7, {".A", ".A"}, kBlack},
        {"v flip 2", &TFrameAuto::VFlip, 2, 7, {"AA", ".."}, kBlack},
        {"v flip 3", &TFrameAuto::VFlip, 3, 7, {"AA", "AA"}, kBlack},
        {"v double flip 0", &TFrameAuto::VDoubleFlip, 0, 5, {"AA", "AA"}, kBlack},
        {"v double flip 1", &TFrameAuto::VDoubleFlip, 1, 5, {"AA", "AA"}, kBlack},
        {"v double flip 2", &TFrameAuto::VDoubleFlip, 2, 5, {"AA", "AA"}, kBlack},
        {"v double flip 3", &TFrameAuto::VDoubleFlip, 3, 5, {"AA", "AA"}, kBlack},
        {"radiate out 0", &TFrameAuto::RadiateOut, 0, 5, kBlack, kBlack},
        {"radiate out 1", &TFrameAuto::RadiateOut, 1, 5, kBlack, kBlack},
        {"radiate out 2", &TFrameAuto::RadiateOut, 2, 4, {"AA", "AA"}, kBlack},
        {"radiate out 3", &TFrameAuto::RadiateOut, 3, 4, {"AA", "AA"}, kBlack},
        {"contract in 0", &TFrameAuto::ContractIn, 0, 4, {"AA", "AA"}, kBlack},
        {"contract in 1", &TFrameAuto::ContractIn, 1, 4, {"AA", "AA"}, kBlack},
        {"contract in 2", &TFrameAuto::ContractIn, 2, 4, {"AA", "AA"}, kBlack},
        {"contract in 3", &TFrameAuto::ContractIn, 3, 4, {"AA", "AA"}, kBlack},
    };
    // Each case runs on both implementations with the same expected beats.
    for (const auto& [kind, factory] : kFactories)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind) + ": " + c.name);
            const std::vector<TGrid> beats =
                RunPattern(factory, c.pattern, {kBlack}, 2, 2, k22, "AB", 1, c.direction);
            // The size check stops the case before beats[1] or back() is read out of range.
            ASSERT_EQ(int(beats.size()), c.count);
            EXPECT_EQ(beats[0], kBlack);
            EXPECT_EQ(beats[1], c.first);
            EXPECT_EQ(beats.back(), c.last);
        }
}

// Whole runs where the mirrors, flips and transparent pastes decide the middle beats.
TEST(FrameAuto, WholeRuns) {
    struct Case {
        const char* name;
        TPattern pattern;
        int direction;
        std::vector<TGrid> beats;
    } cases[] = {
        {"upper quad 0",
         &TFrameAuto::UpperQuad,
         0,
         {kBlack, {"A.", ".."}, {"BA", "A."}, {".B", "BA"}, {"..", ".B"}, kBlack}},
        {"upper quad 3",
         &TFrameAuto::UpperQuad,
         3,
         {kBlack, {"..", "A."}, {"A.", "BA"}, {"BA", ".B"}, {".B", ".."}, kBlack}},
        {"lower quad 2",
         &TFrameAuto::LowerQuad,
         2,
         {kBlack, {".A", ".."}, {"AB", ".A"}, {"B.", "AB"}, {"..", "B."}, kBlack}},
        {"v flip 0: the mirrored run comes back two beats later over it",
         &TFrameAuto::VFlip,
         0,
         {kBlack, {"A.", "A."}, {"BA", "BA"}, {".A", ".A"}, {"AB", "AB"}, {"B.", "B."}, kBlack}},
        {"v flip 2",
         &TFrameAuto::VFlip,
         2,
         {kBlack, {"AA", ".."}, {"BB", "AA"}, {"..", "AA"}, {"AA", "BB"}, {"BB", ".."}, kBlack}},
        {"v flip 3: each new beat over its own flip",
         &TFrameAuto::VFlip,
         3,
         {kBlack, {"AA", "AA"}, {"AA", "BB"}, {"AA", "AA"}, {"BB", "AA"}, {"BB", "BB"}, kBlack}},
        {"v double flip 0",
         &TFrameAuto::VDoubleFlip,
         0,
         {kBlack, {"AA", "AA"}, {"AA", "AA"}, {"BB", "BB"}, kBlack}},
        {"radiate out 0: the band enters one column early",
         &TFrameAuto::RadiateOut,
         0,
         {kBlack, kBlack, {"AA", "AA"}, {"BB", "BB"}, kBlack}},
    };
    // Compares every beat of each run, not only the count and the ends.
    for (const auto& [kind, factory] : kFactories)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind) + ": " + c.name);
            EXPECT_EQ(RunPattern(factory, c.pattern, {kBlack}, 2, 2, k22, "AB", 1, c.direction), c.beats);
        }
}

// The band enters the middle row first and reaches the outer rows one beat later, as the expected
// beats 1 and 2 show.
TEST(FrameAuto, VMoveOnThreeRowsRunsTheBandOnTheMiddleRow) {
    const TGrid black = {"..", "..", ".."};
    const std::vector<TGrid> expected = {
        black, {"..", "A.", ".."}, {"A.", ".A", "A."}, {".A", "..", ".A"}, black};
    EXPECT_EQ(RunPattern(&TFrameAuto::VMove, {black}, 3, 2, RectLTRB(0, 0, 1, 2), "A", 1, 0), expected);
}

// Direction 2 starts at the middle column of the top row and spreads to both sides one row lower
// on the next beat.
TEST(FrameAuto, VMoveDownOnThreeColumnsRunsAVee) {
    const TGrid black = {"...", "..."};
    const std::vector<TGrid> expected = {black, {".A.", "..."}, {"A.A", ".A."}, {"...", "A.A"}, black};
    EXPECT_EQ(RunPattern(&TFrameAuto::VMove, {black}, 2, 3, RectLTRB(0, 0, 2, 1), "A", 1, 2), expected);
}

// Inside a block, every new beat keeps the user's last beat outside the block.
TEST(FrameAuto, CellsOutsideTheBlockFollowTheLastBeat) {
    // The block is columns 1..2 of every row, so columns 0 and 3 must match last in every beat,
    // including the starting one.
    const TGrid last = {"abcd", "efgh", "ijkl"};
    const QRect block = RectLTRB(1, 0, 2, 2);
    for (TPattern pattern :
         {&TFrameAuto::UpperQuad, &TFrameAuto::LowerQuad, &TFrameAuto::VMove, &TFrameAuto::VFlip,
          &TFrameAuto::VDoubleFlip, &TFrameAuto::RadiateOut, &TFrameAuto::ContractIn})
        for (int direction = 0; direction < 4; ++direction) {
            SCOPED_TRACE(direction);
            // A step of 2 with two colours; the counts differ per pattern, but each appends at
            // least two beats.
            const std::vector<TGrid> beats = RunPattern(pattern, {last}, 3, 4, block, "AB", 2, direction);
            ASSERT_GT(beats.size(), 2u);
            for (const TGrid& beat : beats)
                for (int r = 0; r < 3; ++r) {
                    EXPECT_EQ(beat[size_t(r)][0], last[size_t(r)][0]);
                    EXPECT_EQ(beat[size_t(r)][3], last[size_t(r)][3]);
                }
            // The band has run out: the block of the last beat is black.
            EXPECT_EQ(beats.back(), (TGrid{"a..d", "e..h", "i..l"}));
        }
}

TEST(FrameAuto, UpperQuadStaggersTheBandOverTheRows) {
    // 5 beats, 3 colours over a 2 x 4 rectangle: 4 + 3 pushes (beats 5..11), the second row
    // one beat later, which appends one beat.
    std::vector<TGrid> start(5, {"....", "...."});
    const std::vector<TGrid> beats =
        RunPattern(&TFrameAuto::UpperQuad, start, 2, 4, RectLTRB(0, 0, 3, 1), "ABC", 1, 0);
    // 5 start beats, plus 7 beats (5..11) as the band crosses 4 columns with 3 colours, plus one
    // more because the second row lags a beat: 13.
    ASSERT_EQ(beats.size(), 13u);
    EXPECT_EQ(beats[5], (TGrid{"A...", "...."}));
    EXPECT_EQ(beats[6], (TGrid{"BA..", "A..."}));
    // The second row lags one beat, so C reaches its last column at beat 11.
    EXPECT_EQ(beats[11], (TGrid{"....", "...C"}));
    EXPECT_EQ(beats[12], (TGrid{"....", "...."}));

    // A step of 2 delays the second row by two beats.
    const std::vector<TGrid> slow =
        RunPattern(&TFrameAuto::UpperQuad, start, 2, 4, RectLTRB(0, 0, 3, 1), "ABC", 2, 0);
    // A lag of two beats adds one more beat than step 1: 14. In beat 6 the second row is still
    // black, and A enters it in beat 7.
    ASSERT_EQ(slow.size(), 14u);
    EXPECT_EQ(slow[6], (TGrid{"BA..", "...."}));
    EXPECT_EQ(slow[7], (TGrid{"CBA.", "A..."}));
}

// With no start beat, UpperQuad gives 5 beats, one fewer than the 6 it gives with a black start
// beat. VFlip direction 3 likewise gives 6 instead of 7.
TEST(FrameAuto, AnEmptySectionEndsWithoutItsBlackStartingBeat) {
    const std::vector<TGrid> beats = RunPattern(&TFrameAuto::UpperQuad, {}, 2, 2, k22, "AB", 1, 0);
    const std::vector<TGrid> expected = {{"A.", ".."}, {"BA", "A."}, {".B", "BA"}, {"..", ".B"}, kBlack};
    EXPECT_EQ(beats, expected);
    EXPECT_EQ(RunPattern(&TFrameAuto::VFlip, {}, 2, 2, k22, "AB", 1, 3).size(), 6u);
}

// Patterns append and keep no undo record: the beats that were there stay as they were, also
// under the in-place mirrors and flips.
TEST(FrameAuto, ExistingBeatsAreNeverChanged) {
    // Two distinct start beats, so a pattern that mirrored or flipped an existing beat in place
    // would show up here.
    const std::vector<TGrid> start = {{"pq", "rs"}, {"tu", "vw"}};
    for (TPattern pattern :
         {&TFrameAuto::UpperQuad, &TFrameAuto::LowerQuad, &TFrameAuto::VMove, &TFrameAuto::VFlip,
          &TFrameAuto::VDoubleFlip, &TFrameAuto::RadiateOut, &TFrameAuto::ContractIn})
        for (int direction = 0; direction < 4; ++direction) {
            SCOPED_TRACE(direction);
            const std::vector<TGrid> beats = RunPattern(pattern, start, 2, 2, k22, "AB", 1, direction);
            ASSERT_GT(beats.size(), 2u);
            EXPECT_EQ(beats[0], start[0]);
            EXPECT_EQ(beats[1], start[1]);
        }
}

// Without a layer the call returns without doing anything.
TEST(FrameAuto, NothingHappensWithoutLayerSectionColoursOrRoom) {
    TFrameAuto automat;
    automat.UpperQuad(k22, Colours("AB"), 1, 0); // no layer

    TPlainBeats seq(2, 2);
    AddBeat(seq, kBlack);
    automat.Layer = &seq;
    // Each of these is refused in turn: no colours, a rectangle 3 columns wide on a 2-column grid,
    // and direction 4.
    automat.UpperQuad(k22, {}, 1, 0);
    automat.VFlip(RectLTRB(0, 0, 2, 1), Colours("AB"), 1, 0);
    automat.VMove(k22, Colours("AB"), 1, 4);
    EXPECT_EQ(seq.BeatCount(), 1);
    // HasBeats now reports false, so the pattern adds nothing even though a beat is stored.
    seq.Present = false;
    automat.ContractIn(k22, Colours("AB"), 1, 0);
    EXPECT_EQ(seq.BeatCount(), 1);
}

TEST(FrameAuto, OverwritePasteOfASection) {
    // Two one-cell beats pasted three times from beat 0 into 5: the third repetition starts on
    // the last beat, leaves it, and appends both.
    TPlainBeats seq(1, 1);
    for (char c : std::string("abcde"))
        AddBeat(seq, {std::string(1, c)});
    TFrameAuto automat;
    automat.Layer = &seq;
    // Two one-cell blocks, coloured X and Y.
    const TBlockSection clip = {{1, 1, {Colour('X')}}, {1, 1, {Colour('Y')}}};
    automat.PasteSection(0, RectLTRB(0, 0, 0, 0), clip, 3, TBlockOrientation::AsIs);
    std::string cells;
    for (const TGrid& g : Beats(seq))
        cells += g[0];
    // The first two repetitions overwrite beats 0..3 with XYXY, beat 4 keeps 'e', and the third
    // repetition's X and Y are appended: 7 beats.
    EXPECT_EQ(cells, "XYXYeXY");
}
