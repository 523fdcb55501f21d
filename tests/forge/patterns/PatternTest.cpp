/*
 * Tests the Patterns functions that append generated beats (palette, transparent, jumping blocks,
 * random block), reshape a layer (level conversions, swapping rows and columns) and paste raw
 * frame arrays. Editor pairs a layer with undo and redo journals stored in a temporary folder.
 * Each generator that takes the undo journal should leave one record that PopRecord rolls back.
 * The random generators take a seeded TRandom, so the tests check properties of the run rather
 * than exact beats, apart from one same-seed comparison.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "PatternTestUtil.h"
#include "forge/PatternUnit.h"
#include "forge/UndoUnit.h"
#include "platform/Random.h"

using namespace forge;
using namespace PatternTestUtil;

namespace {

/// A layer with its undo and redo journals over a temporary folder.
struct Editor {
    // Declared first so the folder exists before the journals are built from its paths, and is
    // destroyed after them.
    QTemporaryDir Dir;
    TUndo Undo{Dir.filePath("undo00.dat"), Dir.filePath("undo01.dat")};
    TUndo Redo{Dir.filePath("redo00.dat"), Dir.filePath("redo01.dat")};
    TLayer Layer;

    Editor(int rows, int cols, const std::vector<std::string>& beats = {}) {
        Load(Layer, rows, cols, beats);
        // Each journal is given the other as its Partner, and both work on the same layer.
        Undo.Partner = &Redo;
        Redo.Partner = &Undo;
        Undo.Layer = Redo.Layer = &Layer;
    }
};

/// Row of the lit cell of a column in a frame, -1 when none, -2 when more than one.
int LitRow(const std::vector<std::vector<TColor>>& frame, int col) {
    int row = -1;
    for (size_t r = 0; r < frame.size(); ++r)
        if (frame[r][size_t(col)] != 0) row = row == -1 ? int(r) : -2;
    return row;
}

} // namespace

TEST(PatternBeats, PaletteBeatsAppendFilledCopiesOfTheLastBeatAndUndoRemovesThem) {
    std::vector<std::string> beats;
    for (int i = 0; i < 9; ++i)
        beats.push_back(i % 2 ? "R..|..." : "...|..G");
    beats.push_back("W.B|.G.");
    Editor e(2, 3, beats);
    // The block covers the middle column; outside it the copies keep beat 9.
    ASSERT_TRUE(Patterns::PaletteBeats(e.Layer, e.Undo, {R, G, B}, CellRect(1, 0, 1, 1)));
    std::vector<std::string> expected = beats;
    for (const char* b : {"WRB|.R.", "WGB|.G.", "WBB|.B."})
        expected.push_back(b);
    EXPECT_EQ(Show(e.Layer), expected);
    // The whole grid.
    ASSERT_TRUE(Patterns::PaletteBeats(e.Layer, e.Undo, {B}, CellRect(0, 0, 2, 1)));
    EXPECT_EQ(Show(e.Layer).back(), "BBB|BBB");

    // Each PopRecord undoes one generator call, newest first, ending at the original ten beats.
    e.Undo.PopRecord();
    EXPECT_EQ(Show(e.Layer), expected);
    e.Undo.PopRecord();
    EXPECT_EQ(Show(e.Layer), beats);
}

TEST(PatternBeats, OnAPlaceholderTheFirstBeatReplacesItAndUndoLeavesABlankPlaceholder) {
    Editor e(1, 2);
    // Two colours give two beats in all: the first replaces the placeholder instead of following
    // it.
    ASSERT_TRUE(Patterns::TransparentBeats(e.Layer, e.Undo, {R, G}));
    // A blank beat has no lit cells: the copies stay black.
    EXPECT_EQ(Show(e.Layer), (std::vector<std::string>{"..", ".."}));
    // Undo brings back a blank placeholder beat, not an empty layer.
    e.Undo.PopRecord();
    EXPECT_EQ(Show(e.Layer), (std::vector<std::string>{".."}));
    EXPECT_TRUE(e.Layer.Placeholder());

    ASSERT_TRUE(Patterns::PaletteBeats(e.Layer, e.Undo, {R, G}, CellRect(0, 0, 1, 0)));
    EXPECT_EQ(Show(e.Layer), (std::vector<std::string>{"RR", "GG"}));
    e.Undo.PopRecord();
    EXPECT_EQ(Show(e.Layer), (std::vector<std::string>{".."}));
    EXPECT_TRUE(e.Layer.Placeholder());
}

TEST(PatternBeats, TransparentBeatsRecolourOnlyTheLitCells) {
    Editor e(2, 2, {"RR|RR", "G.|.W"});
    // The copies come from the last beat "G.|.W". Only its lit cells take each palette colour, and
    // the earlier beats are left alone.
    ASSERT_TRUE(Patterns::TransparentBeats(e.Layer, e.Undo, {B, R}));
    EXPECT_EQ(Show(e.Layer), (std::vector<std::string>{"RR|RR", "G.|.W", "B.|.B", "R.|.R"}));
    e.Undo.PopRecord();
    // The single record removes both appended beats.
    EXPECT_EQ(e.Layer.FrameCount(), 2);
}

TEST(PatternBeats, AnEmptyPaletteGeneratesNothing) {
    Editor e(1, 2, {"R."});
    EXPECT_FALSE(Patterns::PaletteBeats(e.Layer, e.Undo, {}, CellRect(0, 0, 1, 0)));
    EXPECT_FALSE(Patterns::TransparentBeats(e.Layer, e.Undo, {}));
    TRandom random(1);
    EXPECT_FALSE(Patterns::JumpingBlocks(e.Layer, e.Undo, {}, 10, true, random));
    EXPECT_EQ(Show(e.Layer), (std::vector<std::string>{"R."}));
    // A refused call returns false and leaves no undo record.
    EXPECT_EQ(e.Undo.Count(), 0);
}

TEST(JumpingBlocks, ColumnsTakeTheirPaletteIndicesAndEachHoldsOneClimbingCell) {
    struct TCase {
        const char* Name;
        int Cols;
        std::vector<TColor> Palette;
        bool All;
        std::vector<TColor> PerColumn; ///< 0: the column stays black
    };
    // Each entry of PerColumn gives the colour a column must show whenever it is lit. With
    // odd-only runs, every second column stays black.
    const TCase cases[] = {
        {"all, three colours", 7, {R, G, B}, true, {R, G, B, G, R, G, B}},
        {"odd, three colours", 7, {R, G, B}, false, {R, 0, G, 0, B, 0, R}},
        // One colour: the odd columns start again at index 0 instead of reading index 1.
        {"all, one colour", 4, {W}, true, {W, W, W, W}},
        // Fewer columns than colours: indices stay below the column count.
        {"all, two columns", 2, {R, G, B, W}, true, {R, G}},
    };
    for (const TCase& c : cases) {
        TRandom random(7);
        // Arguments are rows, columns, palette, frame count, all-columns flag and generator. Each
        // frame is a grid of rows by columns.
        const TFrameArray frames = Patterns::JumpingFrames(6, c.Cols, c.Palette, 200, c.All, random);
        ASSERT_EQ(frames.size(), 200u) << c.Name;
        for (int col = 0; col < c.Cols; ++col) {
            bool lit = false;
            int previous = -1;
            for (const auto& frame : frames) {
                const int row = LitRow(frame, col);
                // A column must never hold more than one lit cell in a frame.
                ASSERT_NE(row, -2) << c.Name << " column " << col;
                if (row >= 0) {
                    lit = true;
                    EXPECT_EQ(frame[size_t(row)][size_t(col)], c.PerColumn[size_t(col)]) << c.Name;
                    // The cell moves one row at a time.
                    if (previous >= 0) {
                        EXPECT_LE(std::abs(row - previous), 1) << c.Name;
                    }
                }
                // previous is set to -1 on unlit frames, so a column that goes dark and lights
                // again is not counted as a jump.
                previous = row;
            }
            // A column with a colour of 0 in the table must never light. Every other column must
            // light at least once in 200 frames.
            EXPECT_EQ(lit, c.PerColumn[size_t(col)] != 0) << c.Name << " column " << col;
        }
    }
}

TEST(JumpingBlocks, OnTwoRowsTheCellStaysInThoseRowsAndTheRunIsRepeatableFromItsSeed) {
    TRandom first(42), second(42);
    const TFrameArray a = Patterns::JumpingFrames(2, 3, {R, G}, 120, true, first);
    const TFrameArray b = Patterns::JumpingFrames(2, 3, {R, G}, 120, true, second);
    // Equal seeds must give identical frame arrays.
    EXPECT_EQ(a, b);
    bool top = false;
    for (const auto& frame : a) {
        ASSERT_EQ(frame.size(), 2u);
        for (int col = 0; col < 3; ++col)
            if (LitRow(frame, col) == 0) top = true;
    }
    // Heights of 1 take the cell up to row 0 some of the time.
    EXPECT_TRUE(top);
}

TEST(JumpingBlocks, AppendsTheBeatsOverTheWholeGridAsOneUndoStep) {
    Editor e(4, 3, {"RRR|...|...|GGG"});
    TRandom random(3);
    ASSERT_TRUE(Patterns::JumpingBlocks(e.Layer, e.Undo, {R, G}, 25, false, random));
    // The existing lit beat is not a placeholder, so the 25 beats follow it: 26 in all.
    EXPECT_EQ(e.Layer.FrameCount(), 26);
    EXPECT_EQ(e.Undo.Count(), 1);
    e.Undo.PopRecord();
    EXPECT_EQ(Show(e.Layer), (std::vector<std::string>{"RRR|...|...|GGG"}));
    // Counts that are not positive or do not fit generate nothing.
    EXPECT_FALSE(Patterns::JumpingBlocks(e.Layer, e.Undo, {R}, 0, true, random));
    EXPECT_FALSE(Patterns::JumpingBlocks(e.Layer, e.Undo, {R}, 2000000, true, random));
    EXPECT_EQ(e.Layer.FrameCount(), 1);
}

TEST(RandomBlock, TheBlockBouncesInsideTheGridAndCarriesTheClipboardFrame) {
    Editor e(6, 8);
    TRandom random(11);
    const QRect block = CellRect(2, 1, 3, 2);
    // Arguments are grid columns, grid rows, block width, block height and generator. They match
    // the 6-row, 8-column editor and the 2 x 2 block.
    Patterns::TBounce bounce = Patterns::RandomBlockStart(8, 6, 2, 2, random);
    const auto clip = Beat(2, 2, "RG|BW");
    // The 40 beats replace the placeholder. The returned rectangle is where the block ends up.
    const QRect last = Patterns::RandomBlock(e.Layer, e.Undo, bounce, *clip, block, 40, random);
    ASSERT_EQ(e.Layer.FrameCount(), 40);
    for (int i = 0; i < 40; ++i) {
        const TFrameData& beat = e.Layer.GetFrame(i);
        int lit = 0;
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 8; ++c)
                if (beat.GetCell(r, c) == R) {
                    ++lit;
                    EXPECT_EQ(beat.GetCell(r, c + 1), G);
                    EXPECT_EQ(beat.GetCell(r + 1, c), B);
                    EXPECT_EQ(beat.GetCell(r + 1, c + 1), W);
                }
        EXPECT_EQ(lit, 1) << i;
    }
    // The block keeps its size while it moves.
    EXPECT_EQ(last.size(), block.size());
    EXPECT_EQ(e.Layer.GetFrame(39).GetCell(last.top(), last.left()), R);
    e.Undo.PopRecord();
    // One PopRecord removes all 40 beats and leaves the placeholder.
    EXPECT_TRUE(e.Layer.Placeholder());
}

TEST(RandomBlock, ABlockAsWideAsTheGridStaysAtColumnZero) {
    Editor e(5, 4);
    TRandom random(5);
    // The block is 4 wide on a 4-column grid, so it has no room to move sideways.
    Patterns::TBounce bounce = Patterns::RandomBlockStart(4, 5, 4, 1, random);
    const auto clip = Beat(1, 4, "RGBW");
    Patterns::RandomBlock(e.Layer, e.Undo, bounce, *clip, CellRect(0, 0, 3, 0), 30, random);
    ASSERT_EQ(e.Layer.FrameCount(), 30);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(bounce.X, 0);
        int rows = 0;
        for (int r = 0; r < 5; ++r)
            if (Show(e.Layer.GetFrame(i)).substr(size_t(r) * 5, 4) == "RGBW") ++rows;
        EXPECT_EQ(rows, 1) << i;
    }
}

TEST(RandomBlock, AClipboardFrameOfAnotherSizeCopiesOnlyTheCellsBothCover) {
    // A 1 x 1 block with a 3 x 3 frame, and a 3 x 3 block with a 1 x 2 frame.
    Editor e(4, 4);
    TRandom random(9);
    Patterns::TBounce bounce = Patterns::RandomBlockStart(4, 4, 1, 1, random);
    const auto big = Beat(3, 3, "RRR|RRR|RRR");
    // The 3 x 3 frame is cut to the 1 x 1 block, so each beat holds exactly one R.
    Patterns::RandomBlock(e.Layer, e.Undo, bounce, *big, CellRect(0, 0, 0, 0), 10, random);
    for (int i = 0; i < 10; ++i) {
        const std::string s = Show(e.Layer.GetFrame(i));
        EXPECT_EQ(std::count(s.begin(), s.end(), 'R'), 1) << s;
    }
    bounce = Patterns::RandomBlockStart(4, 4, 3, 3, random);
    const auto small = Beat(1, 2, "GB");
    // The 1 x 2 frame covers only two of the nine block cells. The other 14 of the 16 grid cells
    // must be black.
    Patterns::RandomBlock(e.Layer, e.Undo, bounce, *small, CellRect(0, 0, 2, 2), 10, random);
    // The first run replaced the placeholder, so two runs of 10 give 20 beats.
    ASSERT_EQ(e.Layer.FrameCount(), 20);
    for (int i = 10; i < 20; ++i) {
        const std::string s = Show(e.Layer.GetFrame(i));
        EXPECT_EQ(std::count(s.begin(), s.end(), 'G'), 1) << s;
        EXPECT_EQ(std::count(s.begin(), s.end(), 'B'), 1) << s;
        EXPECT_EQ(std::count(s.begin(), s.end(), '.'), 14) << s;
    }
}

TEST(LevelTransforms, EachTransitionBecomesSteppedBeats) {
    // Reads the red channel of cell (0, 0) in every beat.
    const auto red = [](const TLayer& l) {
        std::vector<int> v;
        for (int i = 0; i < l.FrameCount(); ++i)
            v.push_back(l.GetFrame(i).GetChannel(0, 0, TChannel::Red));
        return v;
    };
    TLayer layer;
    layer.SetRows(1);
    layer.SetCols(2);
    // Level 2 to level 5 in red; green stays at level 9 in the second cell.
    auto first = std::make_unique<TFrameData>(1, 2);
    first->SetCell(0, 0, RGB(0x2F, 0, 0));
    first->SetCell(0, 1, RGB(0, 0x90, 0));
    auto second = std::make_unique<TFrameData>(1, 2);
    second->SetCell(0, 0, RGB(0x51, 0, 0));
    second->SetCell(0, 1, RGB(0, 0x9A, 0));
    layer.AddFrame(std::make_unique<TFrameData>(*first));
    layer.AddFrame(std::make_unique<TFrameData>(*second));
    Patterns::ConvertLevels16To64(layer);
    // Two source beats give eight, so the 64-level conversion expands each transition into four
    // beats.
    EXPECT_EQ(red(layer), (std::vector<int>{32, 36, 40, 44, 92, 88, 84, 80}));
    // The green cell does not change between the beats, so every output beat keeps it at 9 * 17 =
    // 153.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(layer.GetFrame(i).GetCell(0, 1), RGB(0, 9 * 17, 0)) << i;

    layer.ClearFrames();
    layer.AddFrame(std::make_unique<TFrameData>(*first));
    layer.AddFrame(std::make_unique<TFrameData>(*second));
    Patterns::ConvertLevels16To32(layer);
    // The 32-level conversion expands each transition into two beats.
    EXPECT_EQ(red(layer), (std::vector<int>{32, 40, 88, 80}));

    // One beat: its transition to itself, every channel at its level times 17.
    layer.ClearFrames();
    layer.AddFrame(std::make_unique<TFrameData>(*second));
    Patterns::ConvertLevels16To64(layer);
    // A single beat becomes four equal beats.
    EXPECT_EQ(red(layer), (std::vector<int>{85, 85, 85, 85}));
}

TEST(SwapRowsCols, TransposesEveryBeatAndTwiceGivesTheProgramBack) {
    TLayer layer;
    Load(layer, 3, 5, {"RG...|....B|W....", ".....|..R..|....G"});
    const std::vector<std::string> before = Show(layer);
    Patterns::SwapRowsCols(layer);
    EXPECT_EQ(layer.Rows(), 5);
    EXPECT_EQ(layer.Cols(), 3);
    // Cell (r, c) moves to (c, r). For example, W at row 2, column 0 lands at row 0, column 2 in
    // "R.W".
    EXPECT_EQ(Show(layer), (std::vector<std::string>{"R.W|G..|...|...|.B.", "...|...|.R.|...|..G"}));
    Patterns::SwapRowsCols(layer);
    EXPECT_EQ(Show(layer), before);

    // A blank program stays a placeholder of the new size.
    TLayer blank;
    Load(blank, 2, 4);
    Patterns::SwapRowsCols(blank);
    // The placeholder keeps its placeholder status and takes the swapped size of 4 rows.
    EXPECT_TRUE(blank.Placeholder());
    EXPECT_EQ(blank.GetFrame(0).Rows(), 4);
}

TEST(AddFrames, FramesOfAnyShapeWriteOnlyInsideTheRectangleAndTheGrid) {
    TLayer layer;
    Load(layer, 3, 3);
    const TFrameArray frames = {
        {{R, R, R, R}, {R}, {R, R}, {R, R}}, // too wide, short rows, too many rows
        {},                                  // no rows: a black beat
    };
    // In the 2 x 2 rectangle, the first row of the frame writes only two R cells and its short
    // second row writes one. Extra rows are dropped, and the empty frame becomes a black beat. The
    // call returns the number of beats added, and the placeholder is replaced.
    EXPECT_EQ(Patterns::AddFrames(layer, frames, CellRect(1, 1, 2, 2)), 2);
    EXPECT_EQ(Show(layer), (std::vector<std::string>{"...|.RR|.R.", "...|...|..."}));
    // A rectangle reaching past the grid.
    Patterns::AddFrames(layer, {{{G, G, G}, {G, G, G}}}, CellRect(2, 2, 4, 3));
    EXPECT_EQ(Show(layer).back(), "...|...|..G");
}
