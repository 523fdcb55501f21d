// The frame-array pattern generators: frame counts and whole patterns written out by hand.

#include <gtest/gtest.h>

#include "EffectBeats.h"

#include "platform/Errors.h"
#include "studio/grid/AutoProgram.h"

#include <functional>
#include <string>
#include <vector>

using namespace EffectBeats;

namespace {

// Both colours differ from each other and from 0, so Render can tell foreground, background and
// never-written cells apart; a generator that mixed them up would show '.' where '#' is expected.
constexpr uint32_t kFg = 0x0000FE; // red
constexpr uint32_t kBg = 0x00FE00; // green

/// A frame as its rows joined by '/': '#' foreground, '.' background, '0' never written.
std::string Render(const std::vector<std::vector<uint32_t>>& frame) {
    // Any colour other than these two and 0 becomes '?', so a stray value shows up in the failure
    // text instead of passing as one of the expected characters.
    std::string text;
    for (size_t r = 0; r < frame.size(); ++r) {
        // The separator goes only between rows, so a one-row frame has no '/' and a 2 x 3 frame
        // reads like "##./..#".
        if (r > 0) text += '/';
        for (uint32_t c : frame[r])
            text += c == kFg ? '#' : c == kBg ? '.' : c == 0 ? '0' : '?';
    }
    return text;
}

// One string per frame, in order, so a whole pattern compares as a single vector and a wrong frame
// count fails as well as a wrong frame.
std::vector<std::string> Render(const TFrameArray& frames) {
    std::vector<std::string> out;
    for (const auto& f : frames)
        out.push_back(Render(f));
    return out;
}

using TFourArgs = void (TAutoProgram::*)(int, int, int, uint32_t, uint32_t, TFrameArray&) const;

// The background goes before the foreground, matching the pointer type above; passing them the
// other way round would swap every '#' with '.'.
std::vector<std::string> RunOp(TFourArgs op, int rows, int cols, int step) {
    TAutoProgram program;
    TFrameArray frames{{{1}}}; // a stale result must be replaced
    (program.*op)(rows, cols, step, kBg, kFg, frames);
    return Render(frames);
}

using TBlindsOp = void (TAutoProgram::*)(int, int, int, int, uint32_t, uint32_t, TFrameArray&) const;

// The block count comes before the step here, unlike the block-less ops that RunOp calls.
std::vector<std::string> RunBlinds(TBlindsOp op, int rows, int cols, int blocks, int step) {
    TAutoProgram program;
    TFrameArray frames;
    (program.*op)(rows, cols, blocks, step, kBg, kFg, frames);
    return Render(frames);
}

// Kind picks the stripe direction; the tests use 0 to 3 and expect nothing for 4.
std::vector<std::string> RunDiagonal(int rows, int cols, int kind, int step) {
    TAutoProgram program;
    TFrameArray frames;
    program.StackDiagonal(rows, cols, kind, step, kBg, kFg, frames);
    return Render(frames);
}

using TDripOp = void (TAutoProgram::*)(int, int, uint32_t, uint32_t, TFrameArray&) const;

// The drip ops take no step, only the area size and the two colours.
std::vector<std::string> RunDrip(TDripOp op, int rows, int cols) {
    TAutoProgram program;
    TFrameArray frames;
    (program.*op)(rows, cols, kBg, kFg, frames);
    return Render(frames);
}

/// Rows turned into columns: the frames of a 1 x n pattern as an n x 1 pattern.
std::vector<std::string> Transposed(const std::vector<std::string>& oneRow) {
    std::vector<std::string> out;
    for (const std::string& f : oneRow) {
        std::string t;
        for (size_t i = 0; i < f.size(); ++i) {
            // The separator goes between characters, so "##." becomes "#/#/."; the input must be a
            // one-row frame with no '/' of its own.
            if (i > 0) t += '/';
            t += f[i];
        }
        out.push_back(t);
    }
    return out;
}

/// The rows of a rendered frame in reverse order, as a frame again.
std::vector<std::vector<uint32_t>> FlipRows(const std::string& text) {
    // Starts with one empty row and opens a new one at each '/'; any character other than '#' and
    // '.' becomes 0, which Render turns back into '0'.
    std::vector<std::vector<uint32_t>> frame(1);
    for (char ch : text) {
        if (ch == '/')
            frame.emplace_back();
        else
            frame.back().push_back(ch == '#' ? kFg : ch == '.' ? kBg : 0);
    }
    // Only the order of the rows is reversed; each row keeps its cells in place.
    std::reverse(frame.begin(), frame.end());
    return frame;
}

// For one-row frames, reversing the text mirrors the frame left to right, which is what the
// right-to-left and bottom-to-top ops are expected to produce.
std::vector<std::string> Reversed(std::vector<std::string> frames) {
    for (auto& f : frames)
        std::reverse(f.begin(), f.end());
    return frames;
}

} // namespace

TEST(AutoProgram, StackFrameCounts) {
    struct Case {
        int size, step;
        int64_t frames;
    };
    // Each block of step cells slides from the start onto the pile, as the next test's frames
    // show: size 7 step 2 gives 6 + 4 + 2 frames plus 1 for the last single cell, 13; size 5 step
    // 1 gives 5 + 4 + 3 + 2 + 1, 15; size 7 step 6 gives 2 + 1, 3. A step at or over the size, a
    // zero size and a zero or negative step give 0.
    const Case cases[] = {{7, 2, 13}, {5, 1, 15}, {7, 6, 3}, {7, 7, 0},
                          {7, 9, 0},  {0, 1, 0},  {5, 0, 0}, {3, -1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TAutoProgram::StackFrameCount(c.size, c.step), c.frames) << c.size << " step " << c.step;
}

TEST(AutoProgram, StackingOneRowOfSevenWithStepTwo) {
    const std::vector<std::string> expected = {"##.....", ".##....", "..##...", "...##..",
                                               "....##.", ".....##", // the first block slides
                                               "##...##", ".##..##", "..##.##", "...####", // onto a pile of 2
                                               "##.####", ".######",                       // onto a pile of 4
                                               "#######"};
    EXPECT_EQ(RunOp(&TAutoProgram::StackLeftToRight, 1, 7, 2), expected);
    // The other directions are checked against the same frames: mirrored for right to left, turned
    // into a 7 x 1 column for top to bottom, and both for bottom to top.
    EXPECT_EQ(RunOp(&TAutoProgram::StackRightToLeft, 1, 7, 2), Reversed(expected));
    EXPECT_EQ(RunOp(&TAutoProgram::StackTopToBottom, 7, 1, 2), Transposed(expected));
    EXPECT_EQ(RunOp(&TAutoProgram::StackBottomToTop, 7, 1, 2), Transposed(Reversed(expected)));
    // Every row of a taller area is the same.
    const auto tall = RunOp(&TAutoProgram::StackLeftToRight, 2, 7, 2);
    // Assert rather than expect, so the loop below never indexes past the shorter vector.
    ASSERT_EQ(tall.size(), expected.size());
    for (size_t i = 0; i < tall.size(); ++i)
        EXPECT_EQ(tall[i], expected[i] + "/" + expected[i]);
}

TEST(AutoProgram, StackingWithStepOfTheSizeGivesNothingInEveryDirection) {
    const TFourArgs ops[] = {&TAutoProgram::StackLeftToRight,    &TAutoProgram::StackRightToLeft,
                             &TAutoProgram::StackTopToBottom,    &TAutoProgram::StackBottomToTop,
                             &TAutoProgram::StackSidesToMiddleH, &TAutoProgram::StackMiddleToSidesH,
                             &TAutoProgram::StackSidesToMiddleV, &TAutoProgram::StackMiddleToSidesV};
    for (size_t i = 0; i < std::size(ops); ++i) {
        EXPECT_TRUE(RunOp(ops[i], 6, 6, 6).empty()) << i;
        // The halves are 3 wide: nothing from the sides or the middle either.
        if (i >= 4) {
            EXPECT_TRUE(RunOp(ops[i], 6, 6, 3).empty()) << i;
        }
        // Zero rows and a zero step must also give an empty array, and RunOp's stale frame proves
        // that the array is cleared rather than left as it was.
        EXPECT_TRUE(RunOp(ops[i], 0, 6, 1).empty()) << i;
        EXPECT_TRUE(RunOp(ops[i], 6, 6, 0).empty()) << i;
    }
    // A 2 x 3 area has 4 stripes in either direction, so a step of 4 leaves no block to slide for
    // any of the four kinds.
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_TRUE(RunDiagonal(2, 3, kind, 4).empty()) << kind; // 4 stripes
    // Kind 4 lies outside the four directions and yields nothing even with step 1.
    EXPECT_TRUE(RunDiagonal(2, 3, 4, 1).empty());
    // The stale 1 x 1 frame must go: mirroring an empty array leaves an empty array, not the
    // previous contents.
    TFrameArray mirrored{{{1}}};
    TAutoProgram::MirrorFramesHorizontally(TFrameArray{}, mirrored);
    EXPECT_TRUE(mirrored.empty());
}

TEST(AutoProgram, StackingFromTheSidesAndFromTheMiddle) {
    // Odd width: the middle column lights exactly when the first column of the right half does.
    EXPECT_EQ(RunOp(&TAutoProgram::StackMiddleToSidesH, 1, 5, 1),
              (std::vector<std::string>{".###.", "#...#", "#####"}));
    // The sides version runs the same frames in the opposite order: the outer cells first, then
    // the inner ones, then the full row.
    EXPECT_EQ(RunOp(&TAutoProgram::StackSidesToMiddleH, 1, 5, 1),
              (std::vector<std::string>{"#...#", ".###.", "#####"}));
    // Even width 4 splits into two halves of 2 with no middle column; each half stacks 2 cells
    // with step 1, giving 2 + 1 = 3 frames.
    EXPECT_EQ(RunOp(&TAutoProgram::StackSidesToMiddleH, 1, 4, 1),
              (std::vector<std::string>{"#..#", ".##.", "####"}));
    // The vertical ops do the same along the rows: in a 5 x 1 column, row 2 lights together with
    // row 3.
    EXPECT_EQ(RunOp(&TAutoProgram::StackMiddleToSidesV, 5, 1, 1),
              (std::vector<std::string>{"./#/#/#/.", "#/./././#", "#/#/#/#/#"}));
    // With 2 columns, each row is written in the same colour across its whole width.
    EXPECT_EQ(RunOp(&TAutoProgram::StackSidesToMiddleV, 4, 2, 1),
              (std::vector<std::string>{"##/../../##", "../##/##/..", "##/##/##/##"}));
}

TEST(AutoProgram, DiagonalStackingFollowsTheStripes) {
    // "/" stripes from the top-left: {(0,0)}, {(0,1),(1,0)}, {(1,1)}; "\" from the top-right:
    // {(0,1)}, {(0,0),(1,1)}, {(1,0)}.
    EXPECT_EQ(RunDiagonal(2, 2, 0, 1),
              (std::vector<std::string>{"#./..", ".#/#.", "../.#", "#./.#", ".#/##", "##/##"}));
    // Kind 1 walks the same "/" stripes from the other end, so its first frame lights (1,1).
    EXPECT_EQ(RunDiagonal(2, 2, 1, 1),
              (std::vector<std::string>{"../.#", ".#/#.", "#./..", "#./.#", "##/#.", "##/##"}));
    // Kind 2 walks the "\" stripes starting from the top-right cell (0,1).
    EXPECT_EQ(RunDiagonal(2, 2, 2, 1),
              (std::vector<std::string>{".#/..", "#./.#", "../#.", ".#/#.", "#./##", "##/##"}));
    // Kind 3 walks the "\" stripes starting from the bottom-left cell (1,0).
    EXPECT_EQ(RunDiagonal(2, 2, 3, 1),
              (std::vector<std::string>{"../#.", "#./.#", ".#/..", ".#/#.", "##/.#", "##/##"}));
    // One row: the stripes are the columns.
    EXPECT_EQ(RunDiagonal(1, 7, 0, 2), RunOp(&TAutoProgram::StackLeftToRight, 1, 7, 2));
    EXPECT_EQ(RunDiagonal(1, 7, 1, 2), RunOp(&TAutoProgram::StackRightToLeft, 1, 7, 2));
}

TEST(AutoProgram, Curtain) {
    const std::vector<std::string> seven = {"###....", "######.", "#######"};
    // Unlike stacking, the curtain adds step columns per frame without sliding: 7 columns in steps
    // of 3 fill 3, then 6, then 7, giving three frames.
    EXPECT_EQ(RunOp(&TAutoProgram::CurtainLeftToRight, 1, 7, 3), seven);
    EXPECT_EQ(RunOp(&TAutoProgram::CurtainRightToLeft, 1, 7, 3), Reversed(seven));
    EXPECT_EQ(RunOp(&TAutoProgram::CurtainTopToBottom, 7, 1, 3), Transposed(seven));
    EXPECT_EQ(RunOp(&TAutoProgram::CurtainBottomToTop, 7, 1, 3), Transposed(Reversed(seven)));
    // Every row of a taller area matches: 6 columns in steps of 3 give two frames.
    EXPECT_EQ(RunOp(&TAutoProgram::CurtainLeftToRight, 2, 6, 3),
              (std::vector<std::string>{"###.../###...", "######/######"}));
    // A step larger than the width still gives one full frame, where stacking would give none.
    EXPECT_EQ(RunOp(&TAutoProgram::CurtainLeftToRight, 1, 3, 5), (std::vector<std::string>{"###"}));
    EXPECT_TRUE(RunOp(&TAutoProgram::CurtainLeftToRight, 1, 3, 0).empty());
}

TEST(AutoProgram, Blinds) {
    // Block width 3, half 2: the last block is one column wide and closes from frame 1.
    const std::vector<std::string> fourBlocks = {"##.##.##.#", "#########.", "..#..#..#.", ".........."};
    // Frame 0 lights the first half of each block, frame 1 the whole block, frame 2 only the part
    // past the half and frame 3 nothing; the one-column last block at column 9 is lit only in
    // frame 0.
    EXPECT_EQ(RunBlinds(&TAutoProgram::BlindsLeftToRight, 1, 10, 4, 2), fourBlocks);
    EXPECT_EQ(RunBlinds(&TAutoProgram::BlindsRightToLeft, 1, 10, 4, 2), Reversed(fourBlocks));
    EXPECT_EQ(RunBlinds(&TAutoProgram::BlindsTopToBottom, 10, 1, 4, 2), Transposed(fourBlocks));
    EXPECT_EQ(RunBlinds(&TAutoProgram::BlindsBottomToTop, 10, 1, 4, 2), Transposed(Reversed(fourBlocks)));
    // Block width 2: the sixth block would start past the area and is skipped.
    EXPECT_EQ(RunBlinds(&TAutoProgram::BlindsLeftToRight, 1, 10, 6, 1),
              (std::vector<std::string>{"#.#.#.#.#.", "##########", ".#.#.#.#.#", ".........."}));
    // Block width 2 over 7 columns: the fourth block starts on the last column and keeps its
    // width; its second column lies outside the area and is dropped.
    EXPECT_EQ(RunBlinds(&TAutoProgram::BlindsLeftToRight, 1, 7, 5, 1),
              (std::vector<std::string>{"#.#.#.#", "#######", ".#.#.#.", "......."}));
    // Zero blocks give an empty array.
    EXPECT_TRUE(RunBlinds(&TAutoProgram::BlindsLeftToRight, 1, 7, 0, 1).empty());
}

TEST(AutoProgram, DripFrames) {
    EXPECT_EQ(TAutoProgram::DripFrameCount(4, 5, true), 18);
    EXPECT_EQ(TAutoProgram::DripFrameCount(3, 4, false), 9);
    EXPECT_EQ(TAutoProgram::DripFrameCount(5, 1, true), 15);
    // Each generated array has the length DripFrameCount gives for the same size, so the counter
    // and the generator have to change together.
    EXPECT_EQ(RunDrip(&TAutoProgram::Drip, 4, 5).size(), 18u);
    EXPECT_EQ(RunDrip(&TAutoProgram::Drip, 3, 4).size(), 9u);
    EXPECT_EQ(RunDrip(&TAutoProgram::Drip, 5, 1).size(), 15u);
    // In a 2 x 3 area the middle cell falls one row per frame, and the bottom row fills when it
    // lands; the next drop then falls onto the filled row and the area is full after five frames.
    EXPECT_EQ(RunDrip(&TAutoProgram::Drip, 2, 3),
              (std::vector<std::string>{".#./...", ".../.#.", ".../###", ".#./###", "###/###"}));
    // Even widths drop the two middle cells together.
    EXPECT_EQ(RunDrip(&TAutoProgram::Drip, 2, 4),
              (std::vector<std::string>{".##./....", "..../.##.", "..../####", ".##./####", "####/####"}));
    // With 2 columns the drop is the whole row.
    EXPECT_EQ(RunDrip(&TAutoProgram::Drip, 2, 2), (std::vector<std::string>{"##/..", "../##", "##/##"}));
}

TEST(AutoProgram, InvertedVDrip) {
    // The count's second argument is not the column count: a 4 x 5 area matches a count of (4, 3),
    // and 2 x 9 and 2 x 10 both match (2, 5), which is (cols + 1) / 2 in each case.
    EXPECT_EQ(TAutoProgram::InvertedVDripFrameCount(4, 3), 28);
    EXPECT_EQ(TAutoProgram::InvertedVDripFrameCount(2, 5), 16);
    EXPECT_EQ(RunDrip(&TAutoProgram::InvertedVDrip, 4, 5).size(), 28u);
    EXPECT_EQ(RunDrip(&TAutoProgram::InvertedVDrip, 2, 9).size(), 16u);
    EXPECT_EQ(RunDrip(&TAutoProgram::InvertedVDrip, 2, 10).size(), 16u);
    // The top row widens from the middle to full and holds for one frame. It then shrinks back to
    // the middle while the bottom row fills from both ends inward. Once the bottom row is full,
    // the top row widens again until both rows are full, ten frames in all.
    EXPECT_EQ(RunDrip(&TAutoProgram::InvertedVDrip, 2, 5),
              (std::vector<std::string>{"..#../.....", ".###./.....", "#####/.....", "#####/.....",
                                        ".###./#...#", "..#../##.##", "...../#####", "..#../#####",
                                        ".###./#####", "#####/#####"}));
    // Even width: the two halves meet without a middle column.
    const auto even = RunDrip(&TAutoProgram::InvertedVDrip, 2, 4);
    ASSERT_FALSE(even.empty());
    // With even width, the first frame lights the two middle cells of the top row.
    EXPECT_EQ(even.front(), ".##./....");
    EXPECT_EQ(even.back(), "####/####");
    for (const auto& frames :
         {RunDrip(&TAutoProgram::InvertedVDrip, 4, 5), RunDrip(&TAutoProgram::InvertedVDrip, 5, 8),
          RunDrip(&TAutoProgram::InvertedVDrip, 6, 3)}) {
        ASSERT_FALSE(frames.empty());
        // The last frame must be entirely foreground.
        EXPECT_EQ(frames.back().find('.'), std::string::npos);
        // Every frame is written in full and is its own mirror image: reversing the whole text
        // reverses each row and the row order, so it equals the frame upside down.
        for (const auto& f : frames) {
            EXPECT_EQ(f.find('0'), std::string::npos) << f;
            std::string reversed(f.rbegin(), f.rend());
            EXPECT_EQ(Render(FlipRows(f)), reversed) << f;
        }
    }
}

TEST(AutoProgram, OversizedPatternsAreRefusedBeforeAllocating) {
    TAutoProgram program;
    // The stale 1 x 1 frame lets the check below see that refused calls still leave the array
    // cleared.
    TFrameArray frames{{{1}}};
    EXPECT_THROW(program.Drip(500, 500, kBg, kFg, frames), ERefused);
    EXPECT_THROW(program.InvertedVDrip(500, 500, kBg, kFg, frames), ERefused);
    EXPECT_THROW(program.StackLeftToRight(500, 500, 1, kBg, kFg, frames), ERefused);
    EXPECT_THROW(program.StackDiagonal(500, 500, 0, 1, kBg, kFg, frames), ERefused);
    // At least one of the refused calls must have cleared the array before raising.
    EXPECT_TRUE(frames.empty());
    // A 20 x 500 curtain with step 1 makes one frame per column, 500 frames, and is not refused.
    EXPECT_NO_THROW(program.CurtainLeftToRight(20, 500, 1, kBg, kFg, frames));
    EXPECT_EQ(frames.size(), 500u);
}

TEST(AutoProgram, AppendFramesPutsEachFrameIntoItsAreaOfANewBeat) {
    for (const auto& factory : {TSequenceFactory(PlainFactory), TSequenceFactory(StudioFactory)}) {
        // Both sequence kinds must behave the same; each starts as 3 rows of 4.
        auto seq = factory(3, 4);
        AddBeat(*seq, {"aaaa", "aaaa", "aaaa"});
        const uint32_t b = Colour('b'), c = Colour('c');
        const TFrameArray frames = {{{b, c}, {c, b}}, {{c, c}, {c, c}}};
        // The result is the number of beats added, one per frame. The area's right and bottom
        // edges are inclusive, so columns 1 to 2 and rows 1 to 2 take each 2 x 2 frame, and every
        // other cell of the new beat reads '.'.
        EXPECT_EQ(AppendFrames(*seq, frames, RectLTRB(1, 1, 2, 2)), 2);
        // The original beat stays first and is left untouched.
        ASSERT_EQ(seq->BeatCount(), 3);
        EXPECT_EQ(GridOf(*seq->Beat(0)), (TGrid{"aaaa", "aaaa", "aaaa"}));
        EXPECT_EQ(GridOf(*seq->Beat(1)), (TGrid{"....", ".bc.", ".cb."}));
        EXPECT_EQ(GridOf(*seq->Beat(2)), (TGrid{"....", ".cc.", ".cc."}));
        // An area reaching past the grid keeps the frame's place; the outside is dropped.
        EXPECT_EQ(AppendFrames(*seq, {frames[0]}, RectLTRB(3, 2, 4, 3)), 1);
        // Only the frame's top-left cell lands inside the grid, at column 3, row 2.
        EXPECT_EQ(GridOf(*seq->Beat(3)), (TGrid{"....", "....", "...b"}));
    }
    TPlainBeats none(2, 2);
    // A sequence with Present false takes no beats, and AppendFrames reports 0.
    none.Present = false;
    EXPECT_EQ(AppendFrames(none, {{{1}}}, RectLTRB(0, 0, 0, 0)), 0);
}
