/*
 * Tests the tile layouts that place shapes on an 800 × 600 canvas for a grid selection, each piece
 * carrying the grid row and column it stands for. Horizontal and Vertical centre a block of shapes
 * and repeat rows or columns by Count. LedPanel gives one covering rectangle, and Cross, Fan and
 * Triangle lay diagonal strips, shapes about the centre and parallel chords. Each call fills the
 * output and returns a fit result, and every refusal shown here leaves the output vector empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "studio/vector/TileLayout.h"

using namespace TileLayout;

namespace {

// Layouts centre on this canvas, so (400, 300) is the origin of the fan and the triangle.
const QSize kCanvas(800, 600);
// Three rows (1 … 3) by four columns (2 … 5).
const TGridRect kSel{2, 1, 5, 3};

// Starts from a null QRect, which united() treats as empty, so the result is the box of the pieces
// alone.
QRect Bounds(const std::vector<TTilePiece>& pieces) {
    QRect all;
    for (const TTilePiece& p : pieces)
        all = all.united(p.Rect);
    return all;
}

// Expected grid cell of one piece, row then column.
struct TCell {
    int Row, Col;
};

} // namespace

// With 5 × 50 shapes and gaps of 1, four columns span 4 × 5 + 3 = 23 and three rows span 3 × 50 +
// 2 = 152. Centring gives x = (800 − 23) / 2 = 388 and y = (600 − 152) / 2 = 224. Pieces come row
// by row, so piece j × 4 + i sits 6 across and 51 down per step and maps to row 1 + j, column 2 +
// i.
TEST(TileLayoutTest, HorizontalBlockIsCentredAndMappedRowByRow) {
    TBlockParams p; // 5 × 50, gaps 1, doubling rows × 1
    std::vector<TTilePiece> out;
    ASSERT_EQ(Horizontal(p, kSel, kCanvas, out), TFit::Fits);
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(Bounds(out), QRect(388, 224, 23, 152));
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) {
            const TTilePiece& t = out[size_t(j * 4 + i)];
            EXPECT_EQ(t.Kind, TTilePiece::tkRectangle);
            EXPECT_EQ(t.Rect, QRect(388 + 6 * i, 224 + 51 * j, 5, 50));
            EXPECT_EQ(t.Row, 1 + j);
            EXPECT_EQ(t.Col, 2 + i);
        }
}

// Count repeats each canvas row when DoubleRows is set, and each canvas column otherwise, which
// doubles the pieces from 12 to 24. In the vertical layout, canvas rows walk the grid's columns
// and canvas columns walk its rows. Reverse runs the grid columns from 5 back to 2. Across is the
// stride from the first piece of one canvas row to the next.
TEST(TileLayoutTest, DoublingAndReverseMapTheRightCells) {
    struct TCase {
        const char* Name;
        bool Vertical;
        bool DoubleRows;
        int Count;
        bool Reverse;
        size_t Pieces;
        int Across;                     // shapes per canvas row
        std::vector<TCell> FirstRow;    // mapping of the first canvas row, left to right
        std::vector<TCell> FirstColumn; // mapping of the first canvas column, top to bottom
    };
    const std::vector<TCase> cases = {
        {"horizontal, columns doubled",
         false,
         false,
         2,
         false,
         24,
         8,
         {{1, 2}, {1, 2}, {1, 3}, {1, 3}, {1, 4}, {1, 4}, {1, 5}, {1, 5}},
         {{1, 2}, {2, 2}, {3, 2}}},
        {"horizontal, rows doubled",
         false,
         true,
         2,
         false,
         24,
         4,
         {{1, 2}, {1, 3}, {1, 4}, {1, 5}},
         {{1, 2}, {1, 2}, {2, 2}, {2, 2}, {3, 2}, {3, 2}}},
        {"horizontal, reversed",
         false,
         true,
         1,
         true,
         12,
         4,
         {{1, 5}, {1, 4}, {1, 3}, {1, 2}},
         {{1, 5}, {2, 5}, {3, 5}}},
        {"vertical, rows doubled",
         true,
         true,
         2,
         false,
         24,
         3,
         {{1, 2}, {2, 2}, {3, 2}},
         {{1, 2}, {1, 2}, {1, 3}, {1, 3}, {1, 4}, {1, 4}, {1, 5}, {1, 5}}},
        {"vertical, columns doubled",
         true,
         false,
         2,
         false,
         24,
         6,
         {{1, 2}, {1, 2}, {2, 2}, {2, 2}, {3, 2}, {3, 2}},
         {{1, 2}, {1, 3}, {1, 4}, {1, 5}}},
        {"vertical, reversed",
         true,
         true,
         1,
         true,
         12,
         3,
         {{1, 5}, {2, 5}, {3, 5}},
         {{1, 5}, {1, 4}, {1, 3}, {1, 2}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBlockParams p;
        // The spacing checks below use these sizes, so vertical cases step 51 across and 6 down
        // while horizontal ones step 6 and 51.
        if (c.Vertical) p.Width = 50, p.Height = 5;
        p.DoubleRows = c.DoubleRows;
        p.Count = c.Count;
        p.Reverse = c.Reverse;
        std::vector<TTilePiece> out;
        ASSERT_EQ((c.Vertical ? Vertical : Horizontal)(p, kSel, kCanvas, out), TFit::Fits);
        ASSERT_EQ(out.size(), c.Pieces);
        for (size_t i = 0; i < c.FirstRow.size(); ++i) {
            EXPECT_EQ(out[i].Row, c.FirstRow[i].Row) << i;
            EXPECT_EQ(out[i].Col, c.FirstRow[i].Col) << i;
        }
        for (size_t j = 0; j < c.FirstColumn.size(); ++j) {
            // The first piece of canvas row j sits j × Across into the row-by-row output.
            const TTilePiece& t = out[j * size_t(c.Across)];
            EXPECT_EQ(t.Row, c.FirstColumn[j].Row) << j;
            EXPECT_EQ(t.Col, c.FirstColumn[j].Col) << j;
        }
        // Neighbours stand one shape and one gap apart.
        EXPECT_EQ(out[1].Rect.x() - out[0].Rect.x(), p.Width + p.HGap);
        EXPECT_EQ(out[size_t(c.Across)].Rect.y() - out[0].Rect.y(), p.Height + p.VGap);
    }
}

// A single-cell selection yields one piece at (10, 10) in the shape's own 5 × 50 size rather than
// a centred block. Circle turns that piece into an ellipse.
TEST(TileLayoutTest, SingleCellAndOverflow) {
    std::vector<TTilePiece> out;
    TBlockParams p;
    p.Circle = true;
    ASSERT_EQ(Vertical(p, TGridRect{7, 4, 7, 4}, kCanvas, out), TFit::Fits);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Kind, TTilePiece::tkEllipse);
    EXPECT_EQ(out[0].Rect, QRect(10, 10, 5, 50));
    EXPECT_EQ(out[0].Row, 4);
    EXPECT_EQ(out[0].Col, 7);

    p.Width = 200; // 4 × 200 + 3 gaps = 803 ≥ 800
    // The refused layout also clears the piece the previous call left in out.
    EXPECT_EQ(Horizontal(p, kSel, kCanvas, out), TFit::HorizontalOverflow);
    EXPECT_TRUE(out.empty());
    p.Width = 5;
    p.Height = 200; // 3 × 200 + 2 = 602
    EXPECT_EQ(Horizontal(p, kSel, kCanvas, out), TFit::VerticalOverflow);
    EXPECT_TRUE(out.empty());
    p.Height = 199; // 599 < 600 just fits
    EXPECT_EQ(Horizontal(p, kSel, kCanvas, out), TFit::Fits);

    // A block of one-pixel shapes over a large selection fits the canvas but holds too many.
    TBlockParams tiny;
    // The 300 × 300 selection holds 90 000 cells, and Count 10 makes 900 000 pieces, above
    // MaxPieces even though 300 one-pixel columns fit in 4000. With Count 1, 256 × 256 cells give
    // 65 536 pieces, exactly MaxPieces, and still fit, so the limit is inclusive.
    tiny.Width = tiny.Height = 1;
    tiny.HGap = tiny.VGap = 0;
    tiny.Count = 10;
    EXPECT_EQ(Vertical(tiny, TGridRect{0, 0, 299, 299}, QSize(4000, 4000), out), TFit::TooMany);
    EXPECT_TRUE(out.empty());
    tiny.Count = 1;
    EXPECT_EQ(Vertical(tiny, TGridRect{0, 0, 255, 255}, QSize(4000, 4000), out), TFit::Fits);
    EXPECT_EQ(out.size(), size_t(MaxPieces));
}

// Row and Col of the panel name the selection's top-left cell. A width no canvas can take reports
// a horizontal overflow instead of a panel.
TEST(TileLayoutTest, LedPanelCoversTheSelectionWithAMargin) {
    TBlockParams p;
    p.Width = p.Height = 5;
    TTilePiece panel;
    ASSERT_EQ(LedPanel(p, kSel, kCanvas, panel), TFit::Fits);
    EXPECT_EQ(panel.Kind, TTilePiece::tkLedPanel);
    EXPECT_EQ(panel.Rect, QRect(387, 290, 26, 20)); // 4 × 6 + 2 by 3 × 6 + 2, centred
    EXPECT_EQ(panel.Row, 1);
    EXPECT_EQ(panel.Col, 2);
    p.Width = 20000; // larger than any picture
    EXPECT_EQ(LedPanel(p, kSel, kCanvas, panel), TFit::HorizontalOverflow);
}

TEST(TileLayoutTest, CrossTilingLaysSpacedStrips) {
    // 280 × 150 at (260, 225); four columns: spacing 85, the rectangle trimmed to 340 × 85.
    std::vector<TTilePiece> out;
    ASSERT_EQ(Cross(280, 150, TGridRect{3, 0, 6, 1}, 1, kCanvas, out), TCross::Done);
    struct TSeg {
        int X1, Y1, X2, Y2, Row, Col;
    };
    // Row 0 lays its four segments left to right for columns 3 to 6. Row 1 crosses them in the
    // same cells but walks from the right, so row 1 column 3 is the segment from x 515 to 600 and
    // column 6 the one from 260 to 345.
    const std::vector<TSeg> expected = {
        {345, 225, 260, 310, 0, 3}, {345, 310, 430, 225, 0, 4}, {430, 310, 515, 225, 0, 5},
        {600, 225, 515, 310, 0, 6}, {515, 225, 600, 310, 1, 3}, {515, 310, 430, 225, 1, 4},
        {430, 310, 345, 225, 1, 5}, {260, 225, 345, 310, 1, 6},
    };
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].Kind, TTilePiece::tkLine);
        EXPECT_EQ(out[i].P1, QPoint(expected[i].X1, expected[i].Y1));
        EXPECT_EQ(out[i].P2, QPoint(expected[i].X2, expected[i].Y2));
        EXPECT_EQ(out[i].Row, expected[i].Row);
        EXPECT_EQ(out[i].Col, expected[i].Col);
    }

    // One row only: the "/" set; doubling 2 maps two neighbouring segments to one column.
    ASSERT_EQ(Cross(280, 150, TGridRect{0, 0, 1, 0}, 2, kCanvas, out), TCross::Done);
    // Two columns with doubling 2 give 2 × 2 = 4 segments, starting from the same corner point
    // (345, 225) as the first layout.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].P1, QPoint(345, 225));
    const int cols[] = {0, 0, 1, 1};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(out[i].Col, cols[i]);

    // Three rows are more than the cross tiling takes, so it returns TooManyRows and empties out.
    EXPECT_EQ(Cross(280, 150, TGridRect{0, 0, 3, 2}, 1, kCanvas, out), TCross::TooManyRows);
    EXPECT_TRUE(out.empty());
    // 41 segments in a 10 × 10 square leave no spacing.
    EXPECT_EQ(Cross(10, 10, TGridRect{0, 0, 40, 0}, 1, kCanvas, out), TCross::NoSpacing);
    EXPECT_TRUE(out.empty());
}

// Segments stand at the start angle, the end angle and evenly between, which is 0°, 45° and 90°
// for three. Each reaches from 50 to 100 from the canvas centre (400, 300). 0° points left and 90°
// straight up, so at 45° each end is offset by distance / √2 on both axes. Fan pieces carry
// floating points F1 and F2 and keep row and column 0.
TEST(TileLayoutTest, FanTurnsAboutTheCanvasCentre) {
    std::vector<TTilePiece> out;
    Fan(0, 90, 50, 50, 3, fkSegment, kCanvas, out);
    ASSERT_EQ(out.size(), 3u);
    const double r = 50 / std::sqrt(2.0);
    const TFloatPoint inner[] = {{350, 300}, {400 - r, 300 - r}, {400, 250}};
    const TFloatPoint outer[] = {{300, 300}, {400 - 2 * r, 300 - 2 * r}, {400, 200}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].Kind, TTilePiece::tkLineFixed);
        EXPECT_NEAR(out[i].F1.X, inner[i].X, 1e-9);
        EXPECT_NEAR(out[i].F1.Y, inner[i].Y, 1e-9);
        EXPECT_NEAR(out[i].F2.X, outer[i].X, 1e-9);
        EXPECT_NEAR(out[i].F2.Y, outer[i].Y, 1e-9);
        EXPECT_EQ(out[i].Row, 0);
        EXPECT_EQ(out[i].Col, 0);
    }

    // A single shape stands at the start angle; squares of side 2·size about the rounded point.
    Fan(90, 180, 10, 4, 1, fkSquare, kCanvas, out);
    // At 90° the shape's point lies 10 above the centre at (400, 290). A square of side 2 × 4 = 8
    // centred there starts at (396, 286).
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Kind, TTilePiece::tkRectangle);
    EXPECT_EQ(out[0].Rect, QRect(396, 286, 8, 8));
    // A zero span puts both shapes at 0°, 10 left of the centre at (390, 300), so the second
    // ellipse's box starts at (386, 296).
    Fan(0, 0, 10, 4, 2, fkCircle, kCanvas, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].Kind, TTilePiece::tkEllipse);
    EXPECT_EQ(out[1].Rect, QRect(386, 296, 8, 8));
}

// Chord i starts 9 × (i + 1) right of the centre and ends the same distance out along the
// direction turned 60° upward on screen, so the three chords are parallel.
TEST(TileLayoutTest, TriangleChordsStandTheSpacingApart) {
    std::vector<TTilePiece> out;
    Triangle(0, 60, 8, 3, kCanvas, out);
    ASSERT_EQ(out.size(), 3u);
    // Step round(8 / cos 30°) = 9 along the start direction; the chord's far end turned by -60°.
    for (int i = 0; i < 3; ++i) {
        const double d = 9.0 * (i + 1);
        EXPECT_NEAR(out[size_t(i)].F1.X, 400 + d, 1e-9);
        EXPECT_NEAR(out[size_t(i)].F1.Y, 300, 1e-9);
        EXPECT_NEAR(out[size_t(i)].F2.X, 400 + d * 0.5, 1e-9);
        EXPECT_NEAR(out[size_t(i)].F2.Y, 300 - d * std::sqrt(3.0) / 2, 1e-9);
    }
    EXPECT_TRUE(FitsDrawing(out));
    // An opening of 180° would put the chords out of any drawing's reach.
    Triangle(0, 180, 8, 3, kCanvas, out);
    EXPECT_FALSE(FitsDrawing(out));
    // A fan whose shapes stand 40000 from the centre is likewise out of any drawing's reach.
    Fan(0, 90, 40000, 50, 2, fkCircle, kCanvas, out);
    EXPECT_FALSE(FitsDrawing(out));
}
