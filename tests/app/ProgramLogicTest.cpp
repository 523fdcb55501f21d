/*
 * Checks the window-free helpers the program window relies on: mapping bitmap points to cells,
 * parsing and limiting zoom values, stepping playback, and building status texts and normalised or
 * clipped grid rectangles. Each test feeds fixed inputs and compares exact results, so the tables
 * also serve as worked examples of the rules.
 */
#include <gtest/gtest.h>

#include "studio/app/ProgramLogic.h"

using namespace ProgramLogic;

TEST(ProgramLogic, CellAtBitmapPointCountsEdgesAndClamps) {
    // 3 rows x 4 columns of 10 x 20 pixel cells.
    struct Case {
        double x, y;
        bool clamp, found;
        int row, col;
    } cases[] = {
        {0, 0, false, true, 0, 0},      // the top-left pixel is a cell
        {9.9, 19.9, false, true, 0, 0}, //
        {10, 20, false, true, 1, 1},    //
        {39, 59, false, true, 2, 3},    // last cell
        {40, 59, false, false, -1, -1}, // right of the grid
        {40, 70, true, true, 2, 3},     // clamped to the last row and column
        {-1, 5, true, true, 0, -1},     // left of the grid stays -1 even when clamped
        {-1, 5, false, false, -1, -1},
    };
    for (const Case& c : cases) {
        // Rows come from y over the cell height and columns from x over the cell width, so (10,
        // 20) lands in row 1, column 1 and (39, 59) in row 2, column 3; clamping pulls in points
        // past the far edges but not the left one.
        const TCellHit h = CellAtBitmapPoint(c.x, c.y, 3, 4, 10, 20, c.clamp);
        EXPECT_EQ(h.Found, c.found) << c.x << "," << c.y;
        EXPECT_EQ(h.Row, c.row) << c.x << "," << c.y;
        EXPECT_EQ(h.Col, c.col) << c.x << "," << c.y;
    }
    // A zero cell width finds no cell, even with clamping.
    EXPECT_FALSE(CellAtBitmapPoint(5, 5, 3, 4, 0, 20, true).Found);
}

TEST(ProgramLogic, ZoomTextsAndWheelLimits) {
    // Spaces anywhere are ignored; no digits before the percent sign gives -2, and text that is no
    // zoom at all gives -1.
    EXPECT_EQ(ParseZoomText("  100%"), 100);
    EXPECT_EQ(ParseZoomText(" 2 5 %"), 25);
    EXPECT_EQ(ParseZoomText("  %"), -2);
    EXPECT_EQ(ParseZoomText("abc"), -1);
    // A zoom of 800 means scale 8; 2001 and 0 are out of range and leave the current scale 1.5.
    EXPECT_DOUBLE_EQ(ScaleFromZoom(800, 1.0), 8.0);
    EXPECT_DOUBLE_EQ(ScaleFromZoom(2001, 1.5), 1.5);
    EXPECT_DOUBLE_EQ(ScaleFromZoom(0, 1.5), 1.5);
    // The wheel multiplies or divides by 1.1: 7.5 x 1.1 = 8.25 is held at 8, and 0.21 / 1.1 is
    // held at 0.2.
    EXPECT_DOUBLE_EQ(WheelScale(7.5, true), 8.0);
    EXPECT_DOUBLE_EQ(WheelScale(0.21, false), 0.2);
    EXPECT_NEAR(WheelScale(1.0, true), 1.1, 1e-12);
    EXPECT_EQ(ZoomText(1.1), "110%");
}

TEST(ProgramLogic, PlaybackShowsEveryBeatOnEveryPass) {
    int pos = 0;
    std::vector<int> shown;
    for (int i = 0; i < 11; ++i) {
        // The second argument is the last position, not the count: with 4 the positions run 1 to
        // 4, then 0.
        pos = NextPlaybackPosition(pos, 4);
        shown.push_back(pos);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1}));
    EXPECT_EQ(NextPlaybackPosition(0, 0), 0);
}

TEST(ProgramLogic, StatusTextsAndNormalisedRects) {
    EXPECT_EQ(CellText(0, 4), "行:1,列:5");
    // Raw 16 shows level 0 and 17 level 1, so a level step lies between them; 127 shows 7.
    EXPECT_EQ(LevelText(TCellRGB{127, 16, 17}), "红为:7,绿为:0,蓝为:1");
    TGridRect r{5, 4, -2, 1};
    // Normalising puts the smaller corner first, and the negative coordinate ends at 0.
    NormaliseRect(r);
    EXPECT_EQ(r, (TGridRect{0, 1, 5, 4}));
    // Rectangles are left, top, right, bottom; a 4-row, 5-column grid clips right to 4 and bottom
    // to 3, and a rectangle starting at column 7 clips to empty.
    EXPECT_EQ(ClipToGrid(TGridRect{-3, 2, 9, 9}, 4, 5), (TGridRect{0, 2, 4, 3}));
    EXPECT_TRUE(ClipToGrid(TGridRect{7, 0, 9, 1}, 4, 5).IsEmpty());
}
