#pragma once

#include <vector>

#include "studio/grid/FrameDataUnit.h"

class TGraphicBase;

/// Mapping of selected shapes onto rows or columns of a grid selection, and the run selection of
/// shapes by position.
namespace ShapeMapping {

/// "网格分割类型".
enum TMapMode {
    mmRows = 0,   ///< "行数为图元数": one grid row per shape (times the repeat count)
    mmCols = 1,   ///< "列数为图元数": one grid column per shape (times the repeat count)
    mmSingle = 2, ///< "所有图元对应同一个网格": one shape for the whole selection
};

/// Outcome of the checks before a mapping run.
enum class TMapCheck {
    Ok,
    OutsideGrid, ///< the selection does not lie inside the grid
    RowMismatch, ///< repeat × selected rows differs from the shape count
    ColMismatch, ///< repeat × selected columns differs from the shape count
    NotSingle,   ///< the single mode needs exactly one shape
};

/// Checks a mapping of `shapes` shapes onto the selection of a grid of rows × cols cells, with
/// the repeat count. `expected` receives repeat × selected rows (or columns) for a mismatch.
TMapCheck Check(TMapMode mode, const TGridRect& selection, int rows, int cols, int shapes, int repeat,
                int& expected);

/// The cells that shape `index` is mapped to: row `Top + index div repeat` across the selected
/// columns, column `Left + index div repeat` down the selected rows, or the whole selection's
/// first column in the single mode.
TGridRect CellRange(TMapMode mode, const TGridRect& selection, int index, int repeat);

/// Maps a shape to a range of cells of grid layer `dataLayer`: one cell makes it a plain shape of
/// that cell; a longer range gives it the cell-divided outline state over the range, with the
/// element kind (2 segments, 1 squares, 0 dots) and the direction.
void MapShape(const TGridRect& range, TGraphicBase& shape, int dataLayer, int elementKind, bool forward);

/// Indices of the shapes that the run selection picks among `count` shapes: runs of `run` shapes
/// from the 1-based `start`, `gap` shapes apart. False (and no indices) when the start lies beyond
/// the shapes or the run is longer than the shapes.
bool RunIndices(int count, int start, int run, int gap, std::vector<int>& indices);

} // namespace ShapeMapping
