/*
 * Tests TJumpFlames, which fills a TFrameArray with flame animations for a grid area. Most tests
 * compare its frames with TReference, a scratch-array model of the pattern. The model is seeded
 * like the generator given to TJumpFlames. Each line draws all its frames before the next one
 * starts, grouped lines are copied afterwards, and 50 warm-up frames are dropped, so a change in
 * draw order, cycle length or cap position shows up as a mismatched frame. Other tests check
 * single properties through ColumnText letters or raw colours.
 */
#include <gtest/gtest.h>

#include "EffectBeats.h"

#include "platform/Errors.h"
#include "studio/grid/JumpFlames.h"

using namespace EffectBeats;

namespace {

// Palette colours are multiples of 0x10, so ColumnText turns them back into letters: P0 is 'a' and
// P3 is 'd'. Cap matches none of them.
const uint32_t P0 = 0x000010, P1 = 0x000020, P2 = 0x000030, P3 = 0x000040, Cap = 0xFFFFFF;

using TScratch = std::vector<std::vector<std::vector<uint32_t>>>;

// The flames as the scratch array of the pattern: every line draws its frames one after the
// other from the generator, a peak h = random(M) per cycle, the old kinds rising from 1 to
// h + 1, every kind falling from h + 1 to 0.
struct TReference {
    // Rows and Cols are the area's size; Beats counts the frames kept after the 50 warm-up frames.
    int Rows, Cols, Beats;
    // New skips the rising half of each cycle; CapKind draws a cap only while the flame falls.
    bool ByRow, New, CapKind;
    std::vector<uint32_t> Palette;
    // Indexed [frame][row][col] like TFrameArray, so Run's result compares with EXPECT_EQ
    // directly.
    TScratch Scratch;

    int Length() const { return ByRow ? Cols : Rows; }
    int Total() const { return Beats + 50; }
    void Set(int f, int p, int i, uint32_t colour) {
        if (ByRow)
            Scratch[size_t(f)][size_t(p)][size_t(i)] = colour;
        else
            Scratch[size_t(f)][size_t(i)][size_t(p)] = colour;
    }
    // Lights the last k cells, palette[0] at the tip L - k and palette[k - 1] at L - 1, and puts
    // the cap at L - k - 2, one black cell beyond the tip. With L = 4, k = 1 gives ".C.a" and k =
    // 0 gives "..C.".
    void Show(int f, int p, int k, bool cap) {
        const int L = Length();
        for (int j = 0; j < k; ++j)
            Set(f, p, L - k + j, Palette[size_t(j)]);
        // Callers set cap only for k < L - 1, which keeps L - k - 2 at 0 or more.
        if (cap) Set(f, p, L - k - 2, Cap);
    }
    void Line(int p, TRandom& rng) {
        // M bounds the peak by both the line length and the palette size, since Show reads
        // palette[k - 1].
        const int L = Length(), M = std::min(L, int(Palette.size()));
        int f = 0;
        while (f < Total()) {
            // One draw per cycle. An old cycle lasts (h + 1) + (h + 2) frames and a new one h + 2;
            // with h = 0 the heights are 1, 1, 0 and 1, 0.
            const int h = rng.Random(M);
            if (!New)
                for (int k = 1; k <= h + 1 && f < Total(); ++k, ++f)
                    Show(f, p, k, false);
            // Both halves stop at Total, so the last cycle may be cut off; the next line continues
            // from the generator state this one left.
            for (int k = h + 1; k >= 0 && f < Total(); --k, ++f)
                Show(f, p, k, CapKind && k < L - 1);
        }
    }
    void CopyLine(int from, int to) {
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
        // A fresh generator with the same seed as the one given to TJumpFlames; the frames match
        // only if the draws come in the same order.
        TRandom rng(seed);
        for (int p : lines)
            Line(p, rng);
        for (auto [from, to] : copies)
            CopyLine(from, to);
        // Drops the 50 warm-up frames: with Beats = 30, frames 50 to 79 of 80 remain.
        return TScratch(Scratch.begin() + 50, Scratch.end());
    }
};

// Reads beats from index first onward as [row][col] grids of GetColor values, the layout
// TReference returns.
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

// Column c of every frame, top to bottom, as letters: '.' black, 'C' cap, 'a'.. palette 0...
std::vector<std::string> ColumnText(const TFrameArray& frames, int c) {
    std::vector<std::string> out;
    for (const auto& frame : frames) {
        std::string s;
        for (const auto& row : frame) {
            const uint32_t v = row[size_t(c)];
            // Black and Cap are checked first; any other colour maps through (v >> 4) - 1, so only
            // P0 to P3 give meaningful letters.
            s += v == 0 ? '.' : v == Cap ? 'C' : char('a' + (v >> 4) - 1);
        }
        out.push_back(s);
    }
    return out;
}

// Half-open and stepped: Range(0, 5, 2) is {0, 2, 4} and Range(1, 5, 2) is {1, 3}.
std::vector<int> Range(int from, int to, int step = 1) {
    std::vector<int> v;
    for (int i = from; i < to; i += step)
        v.push_back(i);
    return v;
}

} // namespace

TEST(JumpFlames, EveryKindAndDirectionMatchesTheScratchPattern) {
    const std::vector<uint32_t> palette = {P0, P1, P2};
    for (bool byRow : {false, true})
        for (bool isNew : {false, true})
            for (bool cap : {false, true})
                for (bool all : {false, true}) {
                    TRandom rng(1234);
                    TJumpFlames flames(rng, palette, Cap);
                    // Cleared in every test that expects exact colours; the reference replays
                    // nothing but the seed.
                    flames.ReseedFromClock = false;
                    // TGridRect is Left, Top, Right, Bottom with inclusive ends: columns 3 to 7
                    // and rows 2 to 7.
                    const TGridRect area{3, 2, 7, 7}; // 6 rows x 5 columns; only its size counts
                    TFrameArray frames;
                    if (byRow)
                        flames.FlamesByRow(area, 30, isNew, cap, all, frames);
                    else
                        flames.FlamesByColumn(area, 30, isNew, cap, all, frames);
                    TReference ref{6, 5, 30, byRow, isNew, cap, palette, {}};
                    // Even lines draw first, for example columns 0, 2, 4, then 1 and 3 when all is
                    // set.
                    const int n = byRow ? 6 : 5;
                    std::vector<int> lines = Range(0, n, 2);
                    if (all)
                        for (int p : Range(1, n, 2))
                            lines.push_back(p);
                    EXPECT_EQ(frames, ref.Run(1234, lines))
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
        TFrameArray frames;
        // One column of rows 0 to 3, so L = 4 and the cap fits for k of 0 or 1.
        flames.FlamesByColumn(TGridRect{0, 0, 0, 3}, int(c.Column.size()), c.New, c.CapKind, true, frames);
        EXPECT_EQ(ColumnText(frames, 0), c.Column) << c.New << c.CapKind;
    }
}

TEST(JumpFlames, RowFlamesGrowFromTheRightEdgeWithTheTipColourFirst) {
    TRandom rng(99);
    const std::vector<uint32_t> palette = {P0, P1, P2, P3};
    TJumpFlames flames(rng, palette, Cap);
    flames.ReseedFromClock = false;
    TFrameArray frames;
    flames.FlamesByRow(TGridRect{0, 0, 5, 0}, 200, true, false, true, frames);
    ASSERT_EQ(frames.size(), 200u);
    int tallest = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::vector<uint32_t>& row = frames[i][0];
        int k = 0;
        // Measures the lit run leftward from column 5. Cells left of it must be black and cell 6 -
        // k + j must hold palette[j], so the tip colour is leftmost.
        while (k < 6 && row[size_t(5 - k)] != 0)
            ++k;
        for (int c = 0; c < 6 - k; ++c)
            ASSERT_EQ(row[size_t(c)], 0u) << "beat " << i;
        for (int j = 0; j < k; ++j)
            ASSERT_EQ(row[size_t(6 - k + j)], palette[size_t(j)]);
        tallest = std::max(tallest, k);
    }
    EXPECT_EQ(tallest, 4); // heights reach the palette size, never more
}

TEST(JumpFlames, PaletteShorterThanTheLineLimitsTheFlames) {
    TRandom rng(5);
    TJumpFlames flames(rng, {P0, P1, P2}, Cap);
    flames.ReseedFromClock = false;
    TFrameArray frames;
    // Ten rows but three colours give M = 3; with no cap the first lit character is the tip, so 10
    // - top is the height.
    flames.FlamesByColumn(TGridRect{0, 0, 3, 9}, 300, false, false, true, frames);
    int tallest = 0;
    for (int c = 0; c < 4; ++c)
        for (const std::string& s : ColumnText(frames, c)) {
            const size_t top = s.find_first_not_of('.');
            if (top != std::string::npos) tallest = std::max(tallest, int(10 - top));
        }
    EXPECT_EQ(tallest, 3);
}

TEST(JumpFlames, NewKindsNeverRise) {
    TRandom rng(11);
    TJumpFlames flames(rng, {P0, P1, P2, P3}, Cap);
    flames.ReseedFromClock = false;
    TFrameArray frames;
    flames.FlamesByColumn(TGridRect{0, 0, 2, 5}, 200, true, true, true, frames);
    auto height = [](const std::string& s) {
        // Only lower-case letters count, so the 'C' cap adds nothing to the height.
        return int(std::count_if(s.begin(), s.end(), [](char x) { return x >= 'a' && x <= 'z'; }));
    };
    for (int c = 0; c < 3; ++c) {
        const auto col = ColumnText(frames, c);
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
    TFrameArray frames;
    // With all false only the even columns 0, 2 and 4 draw; columns 1 and 3 stay black in every
    // frame.
    flames.FlamesByColumn(TGridRect{0, 0, 4, 4}, 100, false, true, false, frames);
    for (int c = 0; c < 5; ++c) {
        bool lit = false;
        for (const std::string& s : ColumnText(frames, c))
            lit = lit || s != ".....";
        EXPECT_EQ(lit, c % 2 == 0) << "column " << c;
    }
}

TEST(JumpFlames, CustomGroupsCopyTheirFirstLine) {
    TRandom rng(42);
    TJumpFlames flames(rng, {P0, P1, P2}, Cap);
    flames.ReseedFromClock = false;
    TFrameArray frames;
    // Seven columns with counts 1 and 2 form groups of three: the first column draws, the second
    // copies it and the third stays black. Column 6 draws, and its copy would lie outside the
    // area.
    flames.CustomFlamesByColumn(TGridRect{0, 0, 6, 3}, 100, 1, 2, false, false, frames);
    ASSERT_EQ(frames.size(), 100u);
    EXPECT_EQ(ColumnText(frames, 0), ColumnText(frames, 1));
    EXPECT_EQ(ColumnText(frames, 3), ColumnText(frames, 4));
    EXPECT_NE(ColumnText(frames, 0), ColumnText(frames, 3));
    for (int c : {2, 5})
        EXPECT_EQ(ColumnText(frames, c), std::vector<std::string>(100, "....")) << c;
    // Lines 0, 3 and 6 draw one after the other from one generator, then copies follow.
    TReference ref{4, 7, 100, false, false, false, {P0, P1, P2}, {}};
    EXPECT_EQ(frames, ref.Run(42, {0, 3, 6}, {{0, 1}, {3, 4}}));
}

TEST(JumpFlames, CustomRowsAndTheDegenerateCounts) {
    // Rows 0-2 carry one flame, row 3 stays black, row 4 starts the next group.
    TRandom rng(8);
    TJumpFlames flames(rng, {P0, P1}, Cap);
    flames.ReseedFromClock = false;
    TFrameArray frames;
    // Counts 1 and 3 over five rows: only rows 0 and 4 draw, and rows 1 and 2 copy row 0.
    flames.CustomFlamesByRow(TGridRect{0, 0, 3, 4}, 40, 1, 3, true, true, frames);
    TReference ref{5, 4, 40, true, true, true, {P0, P1}, {}};
    EXPECT_EQ(frames, ref.Run(8, {0, 4}, {{0, 1}, {0, 2}}));

    // A lit count below 1 counts as 1; a negative unlit count gives every line its own flame,
    // rows even ones first.
    TRandom rng2(8);
    TJumpFlames degenerate(rng2, {P0, P1}, Cap);
    degenerate.ReseedFromClock = false;
    // frames still holds the first call's 40 frames; matching a 40-frame reference shows that the
    // call replaces them.
    degenerate.CustomFlamesByRow(TGridRect{0, 0, 3, 4}, 40, -1, 0, true, true, frames);
    EXPECT_EQ(frames, ref.Run(8, {0, 2, 4, 1, 3}));
}

TEST(JumpFlames, IndependentGroupsGiveEveryLitLineItsOwnFlame) {
    TRandom rng(21);
    TJumpFlames flames(rng, {P0, P1, P2}, Cap);
    flames.ReseedFromClock = false;
    TFrameArray frames;
    // Again groups of three over six columns, but each lit column draws its own flame, in column
    // order.
    flames.IndependentGroupsByColumn(TGridRect{0, 0, 5, 3}, 60, 1, 2, false, true, frames);
    TReference ref{4, 6, 60, false, false, true, {P0, P1, P2}, {}};
    EXPECT_EQ(frames, ref.Run(21, {0, 1, 3, 4}));
}

TEST(JumpFlames, BlockAreaFramesAppendAfterTheExistingBeats) {
    TRandom rng(2);
    TJumpFlames flames(rng, {P0, P1}, Cap);
    flames.ReseedFromClock = false;
    TPlainBeats seq(6, 6);
    AddBeat(seq, {"zzzzzz", "zzzzzz", "zzzzzz", "zzzzzz", "zzzzzz", "zzzzzz"});
    const TGridRect area{2, 1, 4, 4};
    TFrameArray frames;
    flames.FlamesByColumn(area, 25, false, true, true, frames);
    // AppendFrames writes each frame at the area's offset into a new beat after the existing one
    // and returns the number of beats added.
    EXPECT_EQ(AppendFrames(seq, frames, RectLTRB(area.Left, area.Top, area.Right, area.Bottom)), 25);
    ASSERT_EQ(seq.BeatCount(), 26);
    EXPECT_EQ(GridOf(*seq.Beat(0))[0], "zzzzzz");
    TReference ref{4, 3, 25, false, false, true, {P0, P1}, {}};
    const TScratch expected = ref.Run(2, {0, 2, 1});
    const TScratch got = Beats(seq, 1);
    for (size_t f = 0; f < got.size(); ++f)
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c) {
                // Cells outside the area are black in the appended beats; the existing beat's
                // contents are not carried over.
                const bool inside = r >= 1 && r <= 4 && c >= 2 && c <= 4;
                EXPECT_EQ(got[f][size_t(r)][size_t(c)],
                          inside ? expected[f][size_t(r - 1)][size_t(c - 2)] : 0u)
                    << f << ":" << r << "," << c;
            }
}

TEST(JumpFlames, NothingForAnEmptyPaletteAreaOrBeatCount) {
    TRandom rng(1);
    // Starts with one frame, so an empty result shows that the first call clears frames.
    TFrameArray frames(1);
    TJumpFlames none(rng, {}, Cap);
    none.FlamesByColumn(TGridRect{0, 0, 2, 2}, 10, true, true, true, frames);
    EXPECT_TRUE(frames.empty());
    TJumpFlames flames(rng, {P0}, Cap);
    flames.FlamesByRow(TGridRect{}, 10, true, true, true, frames);
    EXPECT_TRUE(frames.empty());
    flames.CustomFlamesByColumn(TGridRect{0, 0, 2, 2}, 0, 0, 1, true, true, frames);
    EXPECT_TRUE(frames.empty());
}

TEST(JumpFlames, TooLargeARunIsRefusedBeforeAnythingIsMade) {
    TRandom rng(1);
    TJumpFlames flames(rng, {P0}, Cap);
    TFrameArray frames;
    // A run of 10000 by 10000 cells over 1000 beats must throw ERefused and leave frames empty.
    EXPECT_THROW(flames.FlamesByColumn(TGridRect{0, 0, 9999, 9999}, 1000, true, true, true, frames),
                 ERefused);
    EXPECT_TRUE(frames.empty());
}

TEST(JumpFlames, StudioBeatsReceiveTheFlames) {
    TRandom rng(4);
    TJumpFlames flames(rng, {0x0000FE, 0x00FE00}, 0xFFFFFF);
    flames.ReseedFromClock = false;
    TStudioBeats seq(3, 2);
    TFrameArray frames;
    flames.FlamesByColumn(TGridRect{0, 0, 1, 2}, 200, true, false, true, frames);
    EXPECT_EQ(AppendFrames(seq, frames, RectLTRB(0, 0, 1, 2)), 200);
    EXPECT_EQ(seq.Layer().CurrentSection()->Count(), 200);
    // Somewhere a flame of two cells stands with the tip colour above the edge colour.
    bool two = false;
    for (int i = 0; i < seq.BeatCount() && !two; ++i) {
        auto beat = seq.Beat(i);
        // A two-cell flame in a three-row column fills rows 1 and 2, with the tip colour on row 1.
        two = beat->GetColor(1, 0) == 0x0000FE && beat->GetColor(2, 0) == 0x00FE00;
    }
    EXPECT_TRUE(two);
}
