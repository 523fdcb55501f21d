/*
 * Tests TJumpFlames when it writes flames straight into a beat sequence, appending one beat per
 * frame and returning how many it added. Most tests read the beats back and compare them with
 * TReference, a scratch-array model of the pattern. The model seeds a fresh generator like the one
 * given to TJumpFlames, lets each line draw all its frames in turn, applies group copies
 * afterwards and drops 50 warm-up frames. Further tests check heights, direction, black lines,
 * existing beats, clipping of oversized areas and the zero results for empty input, on TPlainBeats
 * and TStudioBeats.
 */
#include <gtest/gtest.h>

#include "EffectBeats.h"

#include "studio/grid/JumpFlames.h"

using namespace EffectBeats;

namespace {

// Multiples of 0x10, so ColumnText maps P0 to P3 onto 'a' to 'd'; Cap is kept apart as 'C'.
const uint32_t P0 = 0x000010, P1 = 0x000020, P2 = 0x000030, P3 = 0x000040, Cap = 0xFFFFFF;

using TScratch = std::vector<std::vector<std::vector<uint32_t>>>;

// The flames as the scratch array of the pattern: every line draws its frames one after the
// other from the generator, a peak h = random(M) per cycle, the old kinds rising from 1 to
// h + 1, every kind falling from h + 1 to 0.
struct TReference {
    // Area size, and the number of frames kept once the 50 warm-up frames are gone.
    int Rows, Cols, Beats;
    bool ByRow, New, CapKind;
    std::vector<uint32_t> Palette;
    // [frame][row][col], the same shape Beats builds from a sequence.
    TScratch Scratch;

    // Line length: Cols for a row, Rows for a column.
    int Length() const { return ByRow ? Cols : Rows; }
    int Total() const { return Beats + 50; }
    // Position i on line p; i = 0 is the left of a row or the top of a column.
    void Set(int f, int p, int i, uint32_t colour) {
        if (ByRow)
            Scratch[size_t(f)][size_t(p)][size_t(i)] = colour;
        else
            Scratch[size_t(f)][size_t(i)][size_t(p)] = colour;
    }
    // Draws a flame of k cells ending at L - 1, with palette[0] on its tip at L - k; the cap lands
    // at L - k - 2. With L = 6 and k = 2, cells 4 and 5 are lit, cell 3 is black and cell 2 holds
    // the cap.
    void Show(int f, int p, int k, bool cap) {
        const int L = Length();
        for (int j = 0; j < k; ++j)
            Set(f, p, L - k + j, Palette[size_t(j)]);
        if (cap) Set(f, p, L - k - 2, Cap);
    }
    void Line(int p, TRandom& rng) {
        // Peaks are limited by both the line length and the palette size; with four colours on six
        // cells the tallest flame is 4.
        const int L = Length(), M = std::min(L, int(Palette.size()));
        int f = 0;
        while (f < Total()) {
            // One draw per cycle. An old cycle takes 2h + 3 frames and a new one h + 2, so one
            // colour gives 3 and 2, and the 50 warm-up frames end mid-cycle for the old kinds.
            const int h = rng.Random(M);
            if (!New)
                for (int k = 1; k <= h + 1 && f < Total(); ++k, ++f)
                    Show(f, p, k, false);
            // k runs down to 0, so each cycle ends on an empty frame; the cap needs k < L - 1 to
            // stay on the line.
            for (int k = h + 1; k >= 0 && f < Total(); --k, ++f)
                Show(f, p, k, CapKind && k < L - 1);
        }
    }
    void CopyLine(int from, int to) {
        // Called after all lines are drawn, so each copy takes the finished source line.
        for (int f = 0; f < Total(); ++f)
            for (int i = 0; i < Length(); ++i) {
                if (ByRow)
                    Scratch[size_t(f)][size_t(to)][size_t(i)] = Scratch[size_t(f)][size_t(from)][size_t(i)];
                else
                    Scratch[size_t(f)][size_t(i)][size_t(to)] = Scratch[size_t(f)][size_t(i)][size_t(from)];
            }
    }
    // lines: the order in which lines draw from the generator; copies: (from, to) afterwards.
    TScratch Run(uint32_t seed, const std::vector<int>& lines,
                 const std::vector<std::pair<int, int>>& copies = {}) {
        Scratch.assign(size_t(Total()), std::vector<std::vector<uint32_t>>(
                                            size_t(Rows), std::vector<uint32_t>(size_t(Cols), 0)));
        // Same seed as the generator passed to TJumpFlames; the lines must draw in the same order
        // for the beats to match.
        TRandom rng(seed);
        for (int p : lines)
            Line(p, rng);
        for (auto [from, to] : copies)
            CopyLine(from, to);
        // Only frames 50 onward are compared with the beats.
        return TScratch(Scratch.begin() + 50, Scratch.end());
    }
};

// Reads beats from index first onward as [row][col] colour grids; first = 1 skips a beat that
// existed before the call.
TScratch Beats(TPlainBeats& seq, int first = 0) {
    TScratch out;
    for (int i = first; i < seq.BeatCount(); ++i) {
        auto beat = seq.Beat(i);
        std::vector<std::vector<uint32_t>> grid(size_t(beat->Rows()),
                                                std::vector<uint32_t>(size_t(beat->Cols())));
        for (int r = 0; r < beat->Rows(); ++r)
            for (int c = 0; c < beat->Cols(); ++c)
                grid[size_t(r)][size_t(c)] = beat->GetColor(r, c);
        out.push_back(grid);
    }
    return out;
}

// Column c of every beat, top to bottom, as letters: '.' black, 'C' cap, 'a'.. palette 0...
std::vector<std::string> ColumnText(TPlainBeats& seq, int c) {
    std::vector<std::string> out;
    for (int i = 0; i < seq.BeatCount(); ++i) {
        auto beat = seq.Beat(i);
        std::string s;
        for (int r = 0; r < beat->Rows(); ++r) {
            const uint32_t v = beat->GetColor(r, c);
            // Cap is checked before the letter formula, which fits only colours that are multiples
            // of 0x10.
            s += v == 0 ? '.' : v == Cap ? 'C' : char('a' + (v >> 4) - 1);
        }
        out.push_back(s);
    }
    return out;
}

// Half-open: Range(0, 6, 2) yields 0, 2, 4.
std::vector<int> Range(int from, int to, int step = 1) {
    std::vector<int> v;
    for (int i = from; i < to; i += step)
        v.push_back(i);
    return v;
}

} // namespace

// Runs all 16 combinations of direction, kind, cap and whether odd lines draw, each against the
// reference.
TEST(JumpFlames, EveryKindAndDirectionMatchesTheScratchPattern) {
    const std::vector<uint32_t> palette = {P0, P1, P2};
    for (bool byRow : {false, true})
        for (bool isNew : {false, true})
            for (bool cap : {false, true})
                for (bool all : {false, true}) {
                    TRandom rng(1234);
                    TJumpFlames flames(rng, palette, Cap);
                    // Cleared wherever exact colours are expected; the reference replays only the
                    // seed.
                    flames.ReseedFromClock = false;
                    TPlainBeats seq(6, 5);
                    // Left, Top, Right, Bottom with inclusive ends: columns 0 to 4 and rows 0 to
                    // 5, the whole 6-row, 5-column grid.
                    const TGridRect area{0, 0, 4, 5};
                    const int added = byRow ? flames.FlamesByRow(seq, area, 30, isNew, cap, all)
                                            : flames.FlamesByColumn(seq, area, 30, isNew, cap, all);
                    // The return value is the beat count asked for.
                    EXPECT_EQ(added, 30);
                    TReference ref{6, 5, 30, byRow, isNew, cap, palette, {}};
                    const int n = byRow ? 6 : 5;
                    // Even lines draw first, then odd ones when all is set: rows 0, 2, 4, 1, 3, 5.
                    std::vector<int> lines = Range(0, n, 2);
                    if (all)
                        for (int p : Range(1, n, 2))
                            lines.push_back(p);
                    EXPECT_EQ(Beats(seq), ref.Run(1234, lines))
                        << "row " << byRow << " new " << isNew << " cap " << cap << " all " << all;
                }
}

TEST(JumpFlames, OneColourFlamesFollowTheCycleExactly) {
    // With one palette colour every peak is 0: the old kinds show 1, 1, 0 (the peak twice), the
    // new kinds 1, 0; the cap sits one free cell beyond the tip and only while falling.
    struct Case {
        bool New, CapKind;
        std::vector<std::string> Column; // the first beats of a 4-row column
    };
    const Case cases[] = {
        // 50 warm-up frames = 16 cycles of 3 and 2 frames: the first beat is the cycle's last.
        {false, false, {"....", "...a", "...a", "....", "...a"}},
        {false, true, {"..C.", "...a", ".C.a", "..C.", "...a"}},
        // 50 = 25 cycles of 2: the first beat starts a cycle.
        {true, false, {"...a", "....", "...a", "...."}},
        {true, true, {".C.a", "..C.", ".C.a", "..C."}},
    };
    for (const Case& c : cases) {
        TRandom rng(7);
        TJumpFlames flames(rng, {P0}, Cap);
        flames.ReseedFromClock = false;
        TPlainBeats seq(4, 1);
        // A single column of four rows; the number of beats is the number of expected strings.
        flames.FlamesByColumn(seq, TGridRect{0, 0, 0, 3}, int(c.Column.size()), c.New, c.CapKind, true);
        EXPECT_EQ(ColumnText(seq, 0), c.Column) << c.New << c.CapKind;
    }
}

TEST(JumpFlames, RowFlamesGrowFromTheRightEdgeWithTheTipColourFirst) {
    TRandom rng(99);
    TJumpFlames flames(rng, {P0, P1, P2, P3}, Cap);
    flames.ReseedFromClock = false;
    TPlainBeats seq(1, 6);
    flames.FlamesByRow(seq, TGridRect{0, 0, 5, 0}, 200, true, false, true);
    int tallest = 0;
    for (int i = 0; i < seq.BeatCount(); ++i) {
        auto beat = seq.Beat(i);
        int k = 0;
        // Counts the lit cells from the right edge. Everything left of them must then be black,
        // and the leftmost lit cell must be P0.
        while (k < 6 && beat->GetColor(0, 5 - k) != 0)
            ++k;
        for (int c = 0; c < 6 - k; ++c)
            ASSERT_EQ(beat->GetColor(0, c), 0u) << "beat " << i;
        for (int j = 0; j < k; ++j)
            ASSERT_EQ(beat->GetColor(0, 6 - k + j), (std::vector<uint32_t>{P0, P1, P2, P3})[size_t(j)]);
        tallest = std::max(tallest, k);
    }
    EXPECT_EQ(tallest, 4); // heights reach the palette size, never more
}

TEST(JumpFlames, PaletteShorterThanTheLineLimitsTheFlames) {
    TRandom rng(5);
    TJumpFlames flames(rng, {P0, P1, P2}, Cap);
    flames.ReseedFromClock = false;
    TPlainBeats seq(10, 4);
    // Ten rows but three colours: no flame may climb above row 7, so 10 - top never exceeds 3.
    flames.FlamesByColumn(seq, TGridRect{0, 0, 3, 9}, 300, false, false, true);
    int tallest = 0;
    for (int c = 0; c < 4; ++c)
        for (const std::string& s : ColumnText(seq, c)) {
            const size_t top = s.find_first_not_of('.');
            if (top != std::string::npos) tallest = std::max(tallest, int(10 - top));
        }
    EXPECT_EQ(tallest, 3);
}

TEST(JumpFlames, NewKindsNeverRise) {
    TRandom rng(11);
    TJumpFlames flames(rng, {P0, P1, P2, P3}, Cap);
    flames.ReseedFromClock = false;
    TPlainBeats seq(6, 3);
    flames.FlamesByColumn(seq, TGridRect{0, 0, 2, 5}, 200, true, true, true);
    for (int c = 0; c < 3; ++c) {
        const auto col = ColumnText(seq, c);
        auto height = [](const std::string& s) {
            // Counts lower-case letters only, leaving out the cap.
            return int(std::count_if(s.begin(), s.end(), [](char x) { return x >= 'a' && x <= 'z'; }));
        };
        for (size_t i = 1; i < col.size(); ++i) {
            const int before = height(col[i - 1]), now = height(col[i]);
            // Either one cell lower, or a new cycle after the empty frame.
            EXPECT_TRUE(now == before - 1 || (before == 0 && now >= 1)) << c << ":" << i;
        }
    }
}

TEST(JumpFlames, OddColumnsLeaveTheOthersBlack) {
    TRandom rng(3);
    TJumpFlames flames(rng, {P0, P1, P2}, Cap);
    flames.ReseedFromClock = false;
    TPlainBeats seq(5, 5);
    // all is false, so only columns 0, 2 and 4 get flames.
    flames.FlamesByColumn(seq, TGridRect{0, 0, 4, 4}, 100, false, true, false);
    for (int c = 0; c < 5; ++c) {
        bool lit = false;
        for (const std::string& s : ColumnText(seq, c))
            lit = lit || s != ".....";
        EXPECT_EQ(lit, c % 2 == 0) << "column " << c;
    }
}

TEST(JumpFlames, CustomGroupsCopyTheirFirstLine) {
    TRandom rng(42);
    TJumpFlames flames(rng, {P0, P1, P2}, Cap);
    flames.ReseedFromClock = false;
    TPlainBeats seq(4, 7);
    // Counts 1 and 2 give groups of three columns: one draws, the next copies it and the third
    // stays black. Column 6 draws alone.
    EXPECT_EQ(flames.CustomFlamesByColumn(seq, TGridRect{0, 0, 6, 3}, 100, 1, 2, false, false), 100);
    EXPECT_EQ(ColumnText(seq, 0), ColumnText(seq, 1));
    EXPECT_EQ(ColumnText(seq, 3), ColumnText(seq, 4));
    EXPECT_NE(ColumnText(seq, 0), ColumnText(seq, 3));
    for (int c : {2, 5})
        EXPECT_EQ(ColumnText(seq, c), std::vector<std::string>(100, "....")) << c;
    // Lines 0, 3 and 6 draw one after the other from one generator, then copies follow.
    TReference ref{4, 7, 100, false, false, false, {P0, P1, P2}, {}};
    EXPECT_EQ(Beats(seq), ref.Run(42, {0, 3, 6}, {{0, 1}, {3, 4}}));
}

TEST(JumpFlames, CustomRowsAndTheDegenerateCounts) {
    // Rows 0-2 carry one flame, row 3 stays black, row 4 starts the next group.
    TRandom rng(8);
    TJumpFlames flames(rng, {P0, P1}, Cap);
    flames.ReseedFromClock = false;
    TPlainBeats seq(5, 4);
    // Counts 1 and 3 give groups of four rows, three lit and one black; only rows 0 and 4 draw.
    flames.CustomFlamesByRow(seq, TGridRect{0, 0, 3, 4}, 40, 1, 3, true, true);
    TReference ref{5, 4, 40, true, true, true, {P0, P1}, {}};
    EXPECT_EQ(Beats(seq), ref.Run(8, {0, 4}, {{0, 1}, {0, 2}}));

    // A lit count below 1 counts as 1; a negative unlit count gives every line its own flame,
    // rows even ones first.
    TRandom rng2(8);
    TJumpFlames degenerate(rng2, {P0, P1}, Cap);
    degenerate.ReseedFromClock = false;
    TPlainBeats seq2(5, 4);
    degenerate.CustomFlamesByRow(seq2, TGridRect{0, 0, 3, 4}, 40, -1, 0, true, true);
    EXPECT_EQ(Beats(seq2), ref.Run(8, {0, 2, 4, 1, 3}));
}

TEST(JumpFlames, IndependentGroupsGiveEveryLitLineItsOwnFlame) {
    TRandom rng(21);
    TJumpFlames flames(rng, {P0, P1, P2}, Cap);
    flames.ReseedFromClock = false;
    TPlainBeats seq(4, 6);
    // Same grouping as the copy test, but each lit column draws for itself, in column order.
    flames.IndependentGroupsByColumn(seq, TGridRect{0, 0, 5, 3}, 60, 1, 2, false, true);
    TReference ref{4, 6, 60, false, false, true, {P0, P1, P2}, {}};
    EXPECT_EQ(Beats(seq), ref.Run(21, {0, 1, 3, 4}));
}

TEST(JumpFlames, BlockAreaAppendsAfterTheExistingBeats) {
    TRandom rng(2);
    TJumpFlames flames(rng, {P0, P1}, Cap);
    flames.ReseedFromClock = false;
    TPlainBeats seq(6, 6);
    AddBeat(seq, {"zzzzzz", "zzzzzz", "zzzzzz", "zzzzzz", "zzzzzz", "zzzzzz"});
    // Columns 2 to 4 and rows 1 to 4 of the 6 by 6 grid; 25 beats follow the existing one.
    EXPECT_EQ(flames.FlamesByColumn(seq, TGridRect{2, 1, 4, 4}, 25, false, true, true), 25);
    ASSERT_EQ(seq.BeatCount(), 26);
    EXPECT_EQ(GridOf(*seq.Beat(0))[0], "zzzzzz");
    TReference ref{4, 3, 25, false, false, true, {P0, P1}, {}};
    const TScratch expected = ref.Run(2, {0, 2, 1});
    const TScratch got = Beats(seq, 1);
    for (size_t f = 0; f < got.size(); ++f)
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c) {
                // Outside the area each appended beat stays black instead of repeating the
                // existing beat.
                const bool inside = r >= 1 && r <= 4 && c >= 2 && c <= 4;
                EXPECT_EQ(got[f][size_t(r)][size_t(c)],
                          inside ? expected[f][size_t(r - 1)][size_t(c - 2)] : 0u)
                    << f << ":" << r << "," << c;
            }
}

TEST(JumpFlames, NothingForAnEmptyPaletteAreaOrBeatCount) {
    TRandom rng(1);
    TPlainBeats seq(3, 3);
    TJumpFlames none(rng, {}, Cap);
    // An empty palette returns 0 and adds no beats.
    EXPECT_EQ(none.FlamesByColumn(seq, TGridRect{0, 0, 2, 2}, 10, true, true, true), 0);
    TJumpFlames flames(rng, {P0}, Cap);
    // A default TGridRect also yields 0.
    EXPECT_EQ(flames.FlamesByRow(seq, TGridRect{}, 10, true, true, true), 0);
    EXPECT_EQ(flames.CustomFlamesByColumn(seq, TGridRect{0, 0, 2, 2}, 0, 0, 1, true, true), 0);
    // None of the three calls appended anything.
    EXPECT_EQ(seq.BeatCount(), 0);
}

TEST(JumpFlames, StudioBeatsReceiveTheFlames) {
    TRandom rng(4);
    TJumpFlames flames(rng, {0x0000FE, 0x00FE00}, 0xFFFFFF);
    flames.ReseedFromClock = false;
    // Three rows of two columns, the area's exact size.
    TStudioBeats seq(3, 2);
    EXPECT_EQ(flames.FlamesByColumn(seq, TGridRect{0, 0, 1, 2}, 200, true, false, true), 200);
    // All the appended beats land in the layer's current section.
    EXPECT_EQ(seq.Layer().CurrentSection()->Count(), 200);
    // Somewhere a flame of two cells stands with the tip colour above the edge colour.
    bool two = false;
    for (int i = 0; i < seq.BeatCount() && !two; ++i) {
        auto beat = seq.Beat(i);
        // A two-cell flame in a three-row column fills rows 1 and 2, with palette[0] on top.
        two = beat->GetColor(1, 0) == 0x0000FE && beat->GetColor(2, 0) == 0x00FE00;
    }
    EXPECT_TRUE(two);
}

TEST(JumpFlames, AreaIsClippedToTheGrid) {
    TRandom rng(6);
    TJumpFlames flames(rng, {P0, P1}, Cap);
    flames.ReseedFromClock = false;
    TPlainBeats seq(3, 3);
    // The area runs far past the 3 by 3 grid. It is cut to rows and columns 1 to 2, and all 20
    // beats are still added.
    EXPECT_EQ(flames.FlamesByColumn(seq, TGridRect{1, 1, 1000000, 1000000}, 20, false, true, true), 20);
    TReference ref{2, 2, 20, false, false, true, {P0, P1}, {}};
    // Two columns of two rows, so column 0 draws before column 1.
    const TScratch expected = ref.Run(6, {0, 1});
    const TScratch got = Beats(seq);
    ASSERT_EQ(got.size(), expected.size());
    // Row 0 and column 0 lie outside the clipped area and stay black.
    for (size_t f = 0; f < got.size(); ++f)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(got[f][size_t(r)][size_t(c)],
                          r >= 1 && c >= 1 ? expected[f][size_t(r - 1)][size_t(c - 1)] : 0u);
}
