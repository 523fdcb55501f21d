#pragma once

#include "studio/grid/BeatSequence.h"
#include "studio/grid/VexoActionUnit.h"

#include <QRect>

#include <cstdint>
#include <vector>

/// Beats of a pattern as colour grids [frame][row][column], each as large as the area the pattern
/// is made for. Colours are Windows colour values (red in the low byte); every cell of a freshly
/// sized array is 0 (black). An array without frames is the empty result.
using TFrameArray = std::vector<std::vector<std::vector<uint32_t>>>;

/// Computes the beats of the automatic patterns: curtain, blinds, stacking blocks in twelve
/// directions, drip and inverted-V drip. Knows nothing of grid layers or windows; each pattern
/// comes in one base direction and the others are that pattern mirrored.
///
/// Rows and cols are the area's size in cells; step is the number of columns or rows that move
/// per beat. Every generator writes its result into `frames` (emptied first) and leaves it empty
/// where it produces nothing: a size or step below 1, or stacking with step >= the size.
/// A lit cell takes the foreground colour, a dark cell the background colour; rectangles are
/// inclusive on all four sides (QRect's left/right = columns, top/bottom = rows).
///
/// A pattern whose array would exceed `kMaxCells` cells raises ERefused before anything is
/// allocated (a 500 x 500 drip would otherwise take hundreds of gigabytes).
class TAutoProgram {
public:
    /// Largest number of cells (frames x rows x cols) one pattern may hold.
    static constexpr int64_t kMaxCells = int64_t(1) << 27;

    // ---- curtain: the lit part grows by step columns (rows) per beat
    void CurtainLeftToRight(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                            TFrameArray& frames) const;
    void CurtainRightToLeft(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                            TFrameArray& frames) const;
    void CurtainTopToBottom(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                            TFrameArray& frames) const;
    void CurtainBottomToTop(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                            TFrameArray& frames) const;

    // ---- blinds: `blocks` small curtains side by side that open, then close
    void BlindsLeftToRight(int rows, int cols, int blocks, int step, uint32_t background, uint32_t foreground,
                           TFrameArray& frames) const;
    void BlindsRightToLeft(int rows, int cols, int blocks, int step, uint32_t background, uint32_t foreground,
                           TFrameArray& frames) const;
    void BlindsTopToBottom(int rows, int cols, int blocks, int step, uint32_t background, uint32_t foreground,
                           TFrameArray& frames) const;
    void BlindsBottomToTop(int rows, int cols, int blocks, int step, uint32_t background, uint32_t foreground,
                           TFrameArray& frames) const;

    // ---- stacking: a block of step columns (rows) slides onto a growing pile
    void StackLeftToRight(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                          TFrameArray& frames) const;
    void StackRightToLeft(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                          TFrameArray& frames) const;
    void StackTopToBottom(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                          TFrameArray& frames) const;
    void StackBottomToTop(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                          TFrameArray& frames) const;
    /// "水平从两边到中间", "水平从中间到两边", "竖直从两边到中间", "竖直从中间到两边".
    void StackSidesToMiddleH(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                             TFrameArray& frames) const;
    void StackMiddleToSidesH(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                             TFrameArray& frames) const;
    void StackSidesToMiddleV(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                             TFrameArray& frames) const;
    void StackMiddleToSidesV(int rows, int cols, int step, uint32_t background, uint32_t foreground,
                             TFrameArray& frames) const;
    /// Stacking along the diagonal stripes: kind 0 top-left to bottom-right, 1 bottom-right to
    /// top-left (both over the "/" stripes), 2 top-right to bottom-left, 3 bottom-left to
    /// top-right (both over the "\" stripes). Another kind gives nothing.
    void StackDiagonal(int rows, int cols, int kind, int step, uint32_t background, uint32_t foreground,
                       TFrameArray& frames) const;

    // ---- drips: drops fall one row per beat and spread over the water below
    void Drip(int rows, int cols, uint32_t background, uint32_t foreground, TFrameArray& frames) const;
    void InvertedVDrip(int rows, int cols, uint32_t background, uint32_t foreground,
                       TFrameArray& frames) const;

    // ---- helpers
    /// Beats of a stacking over `size` columns (rows, paths): 0 when size <= 0, step <= 0 or
    /// step >= size; else 1 + the sum over g = step, 2 step, ... < size of (size - g + 1).
    static int64_t StackFrameCount(int size, int step);
    /// Beats of a drip: rows (rows + 1) / 2 plus rows x (cols div 2) for odd cols, rows x
    /// (cols div 2 - 1) for even cols. `odd` tells whether cols is odd.
    static int64_t DripFrameCount(int rows, int cols, bool odd);
    /// Beats of the half pattern of an inverted-V drip of `halfWidth` columns.
    static int64_t InvertedVDripFrameCount(int rows, int halfWidth);
    /// The left half of an inverted-V drip: its last column is the middle of the area.
    void InvertedVDripHalf(int rows, int halfWidth, uint32_t background, uint32_t foreground,
                           TFrameArray& frames) const;
    /// One blinds block over the columns (rows) of the rectangle: its curtain opening in the
    /// foreground from frame 0, then closing in the background. The array holds 2 x half frames.
    void BlindColumns(TFrameArray& frames, const QRect& rect, uint32_t background, uint32_t foreground,
                      int step) const;
    void BlindRows(TFrameArray& frames, const QRect& rect, uint32_t background, uint32_t foreground,
                   int step) const;

    /// Sizes the array to frames x rows x cols of black cells (ERefused above `kMaxCells`).
    static void SizeFrames(TFrameArray& frames, int64_t count, int rows, int cols);
    /// Every cell of the frame (cols x rows).
    static void FillFrame(TFrameArray& frames, int frame, uint32_t colour, int cols, int rows);
    /// The cells of the inclusive rectangle, clipped to the frame.
    static void FillRect(TFrameArray& frames, int frame, uint32_t colour, const QRect& rect);
    /// Every cell of the first `count` paths.
    static void FillPaths(TFrameArray& frames, int frame, uint32_t colour, const TCellLists& paths,
                          int count);
    /// Every cell of the paths first ... last; nothing when last < first.
    static void FillPathRange(TFrameArray& frames, const TCellLists& paths, uint32_t colour, int last,
                              int first, int frame);
    /// Every row reversed (left-right mirror); an empty input gives an empty result.
    static void MirrorFramesHorizontally(const TFrameArray& frames, TFrameArray& result);
    /// Row order reversed (upside down); an empty input gives an empty result.
    static void MirrorFramesVertically(const TFrameArray& frames, TFrameArray& result);

private:
    /// Stacking over `size` lines of which `lit(frame, first, last)` lights lines first..last.
    template <typename LitLines> static void StackLines(int size, int step, LitLines lit);
    /// The two halves side by side (columns) or one above the other (rows), as the stacking from
    /// the sides or the middle puts them.
    static void JoinHalves(const TFrameArray& first, const TFrameArray& second, int rows, int cols,
                           bool columns, TFrameArray& frames);
    void StackHalves(int rows, int cols, int step, uint32_t background, uint32_t foreground, bool columns,
                     bool fromSides, TFrameArray& frames) const;
    void Blinds(int rows, int cols, int blocks, int step, uint32_t background, uint32_t foreground,
                bool columns, TFrameArray& frames) const;
    void Curtain(int rows, int cols, int step, uint32_t background, uint32_t foreground, bool columns,
                 TFrameArray& frames) const;
};

/// Appends one beat per frame to the sequence: a black beat of the sequence's size whose cells
/// inside `area` take the frame's colours (frames[f][row - top][col - left]). The area is clipped
/// to the grid; cells a frame does not hold stay black. Nothing happens for a sequence without
/// beats to work on. Returns the number of beats appended.
int AppendFrames(IBeatSequence& beats, const TFrameArray& frames, const QRect& area);
