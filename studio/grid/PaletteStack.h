#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "studio/grid/FrameDataUnit.h"

class TFrameDataLayer;

/// The steps of the palette flow: each a beat of 1 row x n cells, cell 0 being the entry end.
using TStackLines = std::vector<std::unique_ptr<TFrameData>>;

/// Palette stacking: the colours of a palette flow into an area one cell per beat, like a
/// conveyor, and freeze group by group at the far end, so that the area fills with stacked
/// palette colours. Works along columns, rows or the two diagonal families of the area and
/// appends the beats at the end of the current section of a grid layer.
class TPaletteStack {
public:
    explicit TPaletteStack(std::vector<TColor> palette);

    /// The palette colours in turn: the cursor starts before colour 0, advances by one and wraps
    /// to colour 0 after the last. Black for an empty palette.
    TColor NextColour();

    /// Number of stack lines of n cells with stack count s over a palette of p colours:
    /// n + (ceiling(n / s) - 1) * max(0, p - s); 0 when n <= 0 or s <= 0.
    static int64_t StackLineCount(int n, int s, int p);

    /// The flow over n cells with stack count s: n fill steps, then a pass of P - s steps for
    /// every c = n - s, n - 2s, ... while c > 0, each pass moving only cells 0 .. c - 1 and so
    /// freezing s more cells at the far end. Nothing when n <= 0 or s <= 0. The colour cursor
    /// starts afresh.
    TStackLines BuildStackLines(int n, int s);
    /// Frees the stack lines.
    static void FreeLines(TStackLines& lines);

    /// One beat per stack line over the columns of the area ("从左到右" forward, "从右到左"
    /// backward): column x of the area takes stack-line cell x - left, or n - 1 - (x - left)
    /// backward. The area is clipped to the layer's grid. Returns the beats appended.
    int StackHorizontal(TFrameDataLayer& layer, const TGridRect& area, int s, bool forward);
    /// The same over the rows ("从上到下" forward, "从下到上" backward).
    int StackVertical(TFrameDataLayer& layer, const TGridRect& area, int s, bool forward);
    /// Over the "/" diagonals (row + column constant), path 0 the top-left corner: forward
    /// "左上到右下", backward "右下到左上".
    int StackMainDiagonal(TFrameDataLayer& layer, const TGridRect& area, int s, bool forward);
    /// Over the "\" diagonals (column - row constant), path 0 the top-right corner: forward
    /// "右上到左下", backward "左下到右上".
    int StackAntiDiagonal(TFrameDataLayer& layer, const TGridRect& area, int s, bool forward);

    /// The number of beats a run over the area would append: the stack-line count for the
    /// area's width (horizontal), height (vertical) or diagonal count (diagonal kinds).
    int64_t BeatCount(const TGridRect& area, int s, bool diagonal, bool vertical) const;

private:
    /// Appends one beat per stack line of n cells to the layer's current section: cell k of the
    /// line paints path k (path n - 1 - k backward) of a new black beat.
    int AppendBeats(TFrameDataLayer& layer, int n, int s, bool forward,
                    const std::function<void(TFrameData&, int, TColor)>& paintPath);
    /// `AppendBeats` over lists of packed cells (row in the high 16 bits, column in the low 16).
    int AppendPaths(TFrameDataLayer& layer, const std::vector<std::vector<int32_t>>& paths, int s,
                    bool forward);

    std::vector<TColor> FPalette;
    int FCursor = -1;
};
