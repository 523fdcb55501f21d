/*
 * Table-driven tests of how shapes map onto a grid of 10 rows by 8 columns. Check validates a
 * selection and a shape count for a map mode and reports the count it wanted. CellRange gives the
 * cells the i-th shape covers, and MapShape writes a range into a line, switching it between a
 * poly-line group state and a plain shape. RunIndices picks shape indices in runs parted by gaps.
 * Selections are written as first column, first row, last column, last row.
 */
#include <gtest/gtest.h>

#include <vector>

#include "studio/vector/CustomState.h"
#include "studio/vector/GraphicsExt.h"
#include "studio/vector/ShapeMapping.h"

using namespace ShapeMapping;

// In rows mode the selection's rows times Repeat must equal the shape count. Rows 2 to 4 give 3 ×
// 2 = 6, so 5 shapes is a row mismatch that still reports 6. Columns mode counts columns 1 to 4,
// so Repeat 3 wants 12. Column 7 and row 9 are the last inside the grid; column 8, row 10 or a
// negative column fall outside.
TEST(ShapeMappingTest, ChecksTheSelectionAndTheShapeCount) {
    struct TCase {
        const char* Name;
        TMapMode Mode;
        TGridRect Sel;
        int Shapes;
        int Repeat;
        TMapCheck Result;
        int Expected;
    };
    // A grid of 10 rows by 8 columns.
    const std::vector<TCase> cases = {
        {"rows match", mmRows, {1, 2, 4, 4}, 6, 2, TMapCheck::Ok, 6},
        {"rows differ", mmRows, {1, 2, 4, 4}, 5, 2, TMapCheck::RowMismatch, 6},
        {"columns match", mmCols, {1, 2, 4, 4}, 4, 1, TMapCheck::Ok, 4},
        {"columns differ", mmCols, {1, 2, 4, 4}, 3, 3, TMapCheck::ColMismatch, 12},
        {"single shape", mmSingle, {1, 2, 1, 9}, 1, 1, TMapCheck::Ok, 0},
        {"single needs one shape", mmSingle, {1, 2, 1, 9}, 2, 1, TMapCheck::NotSingle, 0},
        {"left of the grid", mmRows, {-1, 0, 3, 0}, 1, 1, TMapCheck::OutsideGrid, 0},
        {"last column is the grid's", mmRows, {0, 0, 7, 0}, 1, 1, TMapCheck::Ok, 1},
        {"one column past the grid", mmRows, {0, 0, 8, 0}, 1, 1, TMapCheck::OutsideGrid, 0},
        {"one row past the grid", mmCols, {0, 5, 0, 10}, 1, 1, TMapCheck::OutsideGrid, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts at -1 so a call that never writes the wanted count would show. The count is
        // compared only for in-grid cases outside the single mode, whose rows carry 0 there.
        int expected = -1;
        EXPECT_EQ(Check(c.Mode, c.Sel, 10, 8, c.Shapes, c.Repeat, expected), c.Result);
        if (c.Result != TMapCheck::OutsideGrid && c.Mode != mmSingle) {
            EXPECT_EQ(expected, c.Expected);
        }
    }
}

// With Repeat 2 each grid row takes two consecutive shapes, so shape i lands on row 2 + i / 2
// across columns 1 to 4. In columns mode with Repeat 1, shape 3 takes column 1 + 3 = 4 across rows
// 2 to 4.
TEST(ShapeMappingTest, RepeatedShapesShareARow) {
    const TGridRect sel{1, 2, 4, 4};
    const int rows[] = {2, 2, 3, 3, 4, 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(CellRange(mmRows, sel, i, 2), (TGridRect{1, rows[i], 4, rows[i]})) << i;
    EXPECT_EQ(CellRange(mmCols, sel, 3, 1), (TGridRect{4, 2, 4, 4}));
    // The single shape spans the selection's first column.
    EXPECT_EQ(CellRange(mmSingle, sel, 0, 1), (TGridRect{1, 2, 1, 4}));
}

TEST(ShapeMappingTest, OneCellMakesAPlainShapeALongerRangeADividedOutline) {
    TLine line;
    // A range wider than one cell gives the line a TPolyLineGroupState holding the corners. The
    // third argument shows up as the data layer, the fourth as PartKind, and a false fifth as
    // Forward 0.
    MapShape(TGridRect{1, 2, 4, 2}, line, 3, 1, false);
    ASSERT_EQ(line.StateKind, skPolyLineGroup);
    auto* state = dynamic_cast<TPolyLineGroupState*>(line.State.get());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(line.GetDataLayer(), 3);
    EXPECT_EQ(state->FirstCol, 1);
    EXPECT_EQ(state->FirstRow, 2);
    EXPECT_EQ(state->LastCol, 4);
    EXPECT_EQ(state->LastRow, 2);
    EXPECT_EQ(state->PartKind, 1);
    EXPECT_EQ(state->Forward, 0);

    // Mapping the same shape to a single cell turns it back into a plain shape of that cell.
    MapShape(TGridRect{5, 6, 5, 6}, line, 2, 2, true);
    // The group state is dropped, and the single cell goes to the line's own grid row and column.
    EXPECT_EQ(line.StateKind, skPlain);
    EXPECT_EQ(dynamic_cast<TPolyLineGroupState*>(line.State.get()), nullptr);
    EXPECT_EQ(line.GetGridRow(), 6);
    EXPECT_EQ(line.GetGridCol(), 5);
    EXPECT_EQ(line.GetDataLayer(), 2);
}

// Start counts from 1, so start 3 begins at index 2. Run indices are then taken and Gap skipped
// until the end: count 10, start 3, run 2, gap 2 gives 2, 3, 6, 7, and the next run would begin at
// 10. A start past the count, a run longer than the count, or no shapes return false.
TEST(ShapeMappingTest, RunSelectionPicksRunsByPosition) {
    struct TCase {
        int Count, Start, Run, Gap;
        bool Ok;
        std::vector<int> Indices;
    };
    const std::vector<TCase> cases = {
        {9, 1, 1, 1, true, {0, 2, 4, 6, 8}},
        {10, 3, 2, 2, true, {2, 3, 6, 7}},
        {5, 2, 2, 0, true, {1, 2, 3, 4}},
        {7, 5, 2, 5, true, {4, 5}},
        {7, 7, 3, 0, true, {6}},  // the last run is cut at the end of the layer
        {9, 10, 1, 1, false, {}}, // start beyond the shapes
        {3, 1, 4, 0, false, {}},  // run longer than the shapes
        {0, 1, 1, 0, false, {}},
    };
    for (const TCase& c : cases) {
        // Seeded with a stray 99 so that every case, failing ones included, shows the output is
        // replaced rather than appended to.
        std::vector<int> indices{99};
        EXPECT_EQ(RunIndices(c.Count, c.Start, c.Run, c.Gap, indices), c.Ok) << c.Count << " " << c.Start;
        EXPECT_EQ(indices, c.Indices) << c.Count << " " << c.Start;
    }
}
