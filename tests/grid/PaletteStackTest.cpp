#include <gtest/gtest.h>

#include "EffectBeats.h"

#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/PaletteStack.h"

using namespace EffectBeats;

namespace {

std::vector<TColor> Palette(const std::string& letters) {
    std::vector<TColor> p;
    for (char c : letters)
        p.push_back(Colour(c));
    return p;
}

std::string LineText(const TFrameData& line) {
    std::string s;
    for (int c = 0; c < line.Cols(); ++c)
        s += Letter(line.GetColor(0, c));
    return s;
}

std::vector<std::string> Lines(const TStackLines& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines)
        out.push_back(LineText(*line));
    return out;
}

// The beats of the layer's current section from the first new one on, in letters.
std::vector<TGrid> BeatsFrom(TStudioBeats& beats, int first) {
    std::vector<TGrid> out;
    for (int i = first; i < beats.BeatCount(); ++i)
        out.push_back(GridOf(*beats.Beat(i)));
    return out;
}

} // namespace

TEST(PaletteStack, FlowFillsThenFreezesGroupsAtTheFarEnd) {
    TPaletteStack stack(Palette("abc"));
    TStackLines lines = stack.BuildStackLines(6, 2);
    // Six fill steps, then one step each for the passes c = 4 and c = 2.
    const std::vector<std::string> expected = {"a.....", "ba....", "cba...", "acba..",
                                               "bacba.", "cbacba", "acbaba", "bababa"};
    EXPECT_EQ(Lines(lines), expected);
    TPaletteStack::FreeLines(lines);
    EXPECT_TRUE(lines.empty());
}

TEST(PaletteStack, LineCountFollowsPassesAndPaletteSize) {
    struct Case {
        int N, S;
        std::string Palette;
        int64_t Count;
    };
    const Case cases[] = {
        {6, 2, "abc", 8}, // the example of two passes of one step
        {6, 3, "abc", 6}, // stack count = palette size: only the fill
        {6, 5, "abc", 6}, // stack count above the palette size
        {7, 2, "abcde", 7 + 3 * 3},
        {5, 1, "abcd", 5 + 4 * 3},
        {1, 1, "abcd", 1}, // no pass for a single cell
        {0, 1, "abc", 0},
        {4, 0, "abc", 0},
        {4, 1, "", 4}, // an empty palette still flows black
    };
    for (const Case& c : cases) {
        TPaletteStack stack(Palette(c.Palette));
        EXPECT_EQ(TPaletteStack::StackLineCount(c.N, c.S, int(c.Palette.size())), c.Count)
            << c.N << "/" << c.S << "/" << c.Palette;
        EXPECT_EQ(int64_t(stack.BuildStackLines(c.N, c.S).size()), c.Count) << c.N << "/" << c.S;
    }
}

TEST(PaletteStack, ColourCursorRestartsWithEveryBuild) {
    TPaletteStack stack(Palette("ab"));
    EXPECT_EQ(Lines(stack.BuildStackLines(3, 3)), (std::vector<std::string>{"a..", "ba.", "aba"}));
    EXPECT_EQ(Lines(stack.BuildStackLines(2, 1)), (std::vector<std::string>{"a.", "ba", "aa"}));
}

TEST(PaletteStack, HorizontalBackwardEntersAtTheBlocksRightEdge) {
    TStudioBeats beats(2, 8);
    AddBeat(beats, {"zzzzzzzz", "zzzzzzzz"}); // an existing beat stays untouched
    TPaletteStack stack(Palette("ab"));
    // A block of columns 5-7 in row 1.
    EXPECT_EQ(stack.StackHorizontal(beats.Layer(), TGridRect{5, 1, 7, 1}, 1, false), 3 + 2 * 1);
    const std::vector<TGrid> expected = {
        {"........", ".......a"}, {"........", "......ab"}, {"........", ".....aba"},
        {"........", ".....aab"}, {"........", ".....aaa"},
    };
    EXPECT_EQ(BeatsFrom(beats, 1), expected);
    EXPECT_EQ(GridOf(*beats.Beat(0)), (TGrid{"zzzzzzzz", "zzzzzzzz"}));
    EXPECT_EQ(beats.Layer().FrameList.Count(), 6); // the flat list sees the new beats
}

TEST(PaletteStack, VerticalFillsWholeRowsOfTheArea) {
    TStudioBeats beats(3, 2);
    TPaletteStack stack(Palette("abc"));
    EXPECT_EQ(stack.StackVertical(beats.Layer(), TGridRect{0, 0, 1, 2}, 2, true), 3 + 1);
    const std::vector<TGrid> forward = {
        {"aa", "..", ".."}, {"bb", "aa", ".."}, {"cc", "bb", "aa"}, {"aa", "bb", "aa"}};
    EXPECT_EQ(BeatsFrom(beats, 0), forward);

    TStudioBeats up(3, 2);
    stack.StackVertical(up.Layer(), TGridRect{0, 0, 1, 2}, 2, false);
    EXPECT_EQ(GridOf(*up.Beat(0)), (TGrid{"..", "..", "aa"}));
    EXPECT_EQ(GridOf(*up.Beat(3)), (TGrid{"aa", "bb", "aa"}));
}

TEST(PaletteStack, DiagonalsEnterAtTheNamedCorner) {
    struct Case {
        bool Main, Forward;
        TGrid First, Second;
    };
    // 3 x 4 area: 6 diagonals; the first beat lights only the entry corner, the second the
    // corner and the diagonal next to it.
    const Case cases[] = {
        {true, true, {"a...", "....", "...."}, {"ba..", "a...", "...."}},   // 左上到右下
        {true, false, {"....", "....", "...a"}, {"....", "...a", "..ab"}},  // 右下到左上
        {false, true, {"...a", "....", "...."}, {"..ab", "...a", "...."}},  // 右上到左下
        {false, false, {"....", "....", "a..."}, {"....", "a...", "ba.."}}, // 左下到右上
    };
    for (const Case& c : cases) {
        TStudioBeats beats(3, 4);
        TPaletteStack stack(Palette("ab"));
        const TGridRect area{0, 0, 3, 2};
        const int added = c.Main ? stack.StackMainDiagonal(beats.Layer(), area, 1, c.Forward)
                                 : stack.StackAntiDiagonal(beats.Layer(), area, 1, c.Forward);
        EXPECT_EQ(added, 6 + 5 * 1);
        EXPECT_EQ(added, stack.BeatCount(area, 1, true, false));
        EXPECT_EQ(GridOf(*beats.Beat(0)), c.First) << c.Main << c.Forward;
        EXPECT_EQ(GridOf(*beats.Beat(1)), c.Second) << c.Main << c.Forward;
    }
}

TEST(PaletteStack, DiagonalCellsOfOnePathShareTheirColour) {
    TStudioBeats beats(3, 4);
    TPaletteStack stack(Palette("abcdefg"));
    stack.StackMainDiagonal(beats.Layer(), TGridRect{0, 0, 3, 2}, 1, true);
    // After the six fill steps diagonal d (row + column = d) holds colour 6 - d.
    EXPECT_EQ(GridOf(*beats.Beat(5)), (TGrid{"fedc", "edcb", "dcba"}));
}

TEST(PaletteStack, AreaIsClippedToTheGridAndNothingRunsWithoutASection) {
    TStudioBeats beats(2, 3);
    TPaletteStack stack(Palette("a"));
    EXPECT_EQ(stack.StackHorizontal(beats.Layer(), TGridRect{1, -4, 9, 9}, 1, true), 2);
    EXPECT_EQ(GridOf(*beats.Beat(1)), (TGrid{".aa", ".aa"}));
    EXPECT_EQ(stack.StackVertical(beats.Layer(), TGridRect{5, 5, 9, 9}, 1, true), 0);

    TFrameDataLayer bare;
    bare.SetRows(2);
    bare.SetCols(2);
    EXPECT_EQ(stack.StackHorizontal(bare, TGridRect{0, 0, 1, 1}, 1, true), 0);
}
