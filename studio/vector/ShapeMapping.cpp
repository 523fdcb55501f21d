/*
 * Checks and carries out the mapping of selected shapes onto cells of a grid selection. `Check`
 * tests that the selection lies inside the grid and that the shape count matches the repeat count
 * times the selected rows or columns. `CellRange` then gives each shape index its cells, and
 * `MapShape` writes those cells into the shape. With counts that `Check` accepted, `CellRange`
 * keeps every index inside the selection. `RunIndices` picks shape positions in evenly spaced
 * runs.
 */
#include "studio/vector/ShapeMapping.h"

#include <algorithm>

#include "studio/vector/CustomState.h"
#include "studio/vector/GraphicsExt.h"

namespace ShapeMapping {

TMapCheck Check(TMapMode mode, const TGridRect& selection, int rows, int cols, int shapes, int repeat,
                int& expected) {
    expected = 0;
    // The right and bottom edges are the last selected column and row, so they must lie below
    // the grid's column and row counts.
    if (selection.IsEmpty() || selection.Left < 0 || selection.Top < 0 || selection.Right >= cols ||
        selection.Bottom >= rows)
        return TMapCheck::OutsideGrid;
    // A repeat count below 1 counts as 1. Example: row mode, 3 selected rows and repeat 2 give
    // `expected` 6, so 6 shapes pass.
    const int k = std::max(1, repeat);
    switch (mode) {
    case mmRows:
        expected = k * selection.Height();
        return expected == shapes ? TMapCheck::Ok : TMapCheck::RowMismatch;
    case mmCols:
        expected = k * selection.Width();
        return expected == shapes ? TMapCheck::Ok : TMapCheck::ColMismatch;
    default:
        // In the single mode `expected` stays 0.
        return shapes == 1 ? TMapCheck::Ok : TMapCheck::NotSingle;
    }
}

TGridRect CellRange(TMapMode mode, const TGridRect& selection, int index, int repeat) {
    const int k = std::max(1, repeat);
    switch (mode) {
    case mmRows: {
        // Each `k` consecutive indices share a row. With k = 2, indices 0 and 1 take `Top`, and 2
        // and 3 take `Top + 1`.
        const int row = selection.Top + index / k;
        return TGridRect{selection.Left, row, selection.Right, row};
    }
    case mmCols: {
        const int col = selection.Left + index / k;
        return TGridRect{col, selection.Top, col, selection.Bottom};
    }
    default:
        // Only the first selected column, down all selected rows.
        return TGridRect{selection.Left, selection.Top, selection.Left, selection.Bottom};
    }
}

void MapShape(const TGridRect& range, TGraphicBase& shape, int dataLayer, int elementKind, bool forward) {
    shape.SetDataLayer(dataLayer);
    // A one-cell range, such as the single mode over one row, makes a plain shape with no range
    // state.
    if (range.Width() == 1 && range.Height() == 1) {
        shape.SetStateKind(skPlain);
        shape.SetGridRow(range.Top);
        shape.SetGridCol(range.Left);
        return;
    }
    shape.SetStateKind(skPolyLineGroup);
    auto* state = dynamic_cast<TPolyLineGroupState*>(shape.State.get());
    // When the state is not a polyline group, the shape keeps only its new kind and layer.
    if (!state) return;
    state->FirstCol = range.Left;
    state->FirstRow = range.Top;
    state->LastCol = range.Right;
    state->LastRow = range.Bottom;
    state->PartKind = elementKind;
    state->Forward = forward ? 1 : 0;
}

bool RunIndices(int count, int start, int run, int gap, std::vector<int>& indices) {
    indices.clear();
    // `start` is 1-based, so `start - 1 >= count` rejects a start past the last shape.
    if (start < 1 || run < 1 || gap < 0 || start - 1 >= count || count < run) return false;
    // Example: count 10, start 2, run 2, gap 3 give period 5 and indices 1, 2, 6, 7. The last run
    // is cut at `count`.
    const int64_t period = int64_t(run) + gap;
    for (int64_t first = start - 1; first < count; first += period)
        for (int64_t t = 0; t < run && first + t < count; ++t)
            indices.push_back(int(first + t));
    return true;
}

} // namespace ShapeMapping
