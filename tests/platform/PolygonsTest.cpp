#include <climits>

#include <gtest/gtest.h>

#include "platform/Polygons.h"

namespace {

TFixedPoint Px(double x, double y) {
    return FixedPoint(x, y);
}

TArrayOfFixedPoint Square(double l, double t, double r, double b) {
    return {Px(l, t), Px(r, t), Px(r, b), Px(l, b)};
}

} // namespace

TEST(PolygonsTest, CoverageOfWholeAndHalfPixelSquares) {
    TCoverageRows cov;
    RasterizeCoverage({Square(1, 1, 3, 3)}, TPolyFillMode::Winding, QRect(0, 0, 5, 5), cov);
    ASSERT_EQ(cov.Rows.size(), 2u);
    EXPECT_EQ(cov.Rows[0], QPoint(1, 1));
    EXPECT_EQ(cov.Rows[1], QPoint(1, 2));
    EXPECT_EQ(cov.Coverage[0], (std::vector<uint8_t>{255, 255}));

    // Half a pixel in from each side: 4 of 8 samples per axis at the edges.
    cov.Clear();
    RasterizeCoverage({Square(0.5, 0.5, 2.5, 2.5)}, TPolyFillMode::Winding, QRect(0, 0, 5, 5), cov);
    ASSERT_EQ(cov.Rows.size(), 3u);
    EXPECT_EQ(cov.Rows[0], QPoint(0, 0));
    EXPECT_EQ(cov.Coverage[0], (std::vector<uint8_t>{64, 128, 64}));
    EXPECT_EQ(cov.Coverage[1], (std::vector<uint8_t>{128, 255, 128}));
    EXPECT_EQ(cov.Coverage[2], (std::vector<uint8_t>{64, 128, 64}));
}

TEST(PolygonsTest, FillRulesAndClipping) {
    const TArrayOfArrayOfFixedPoint nested{Square(0, 0, 4, 4), Square(1, 1, 3, 3)};
    TCoverageRows winding, alternate;
    RasterizeCoverage(nested, TPolyFillMode::Winding, QRect(0, 0, 6, 6), winding);
    RasterizeCoverage(nested, TPolyFillMode::Alternate, QRect(0, 0, 6, 6), alternate);
    EXPECT_EQ(winding.Coverage[1], (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(alternate.Coverage[1], (std::vector<uint8_t>{255, 0, 0, 255}));

    // Only the part inside the clip rectangle is kept; contours of two points are skipped.
    TCoverageRows clipped;
    RasterizeCoverage({Square(-5, -5, 2, 2), {Px(0, 0), Px(9, 9)}}, TPolyFillMode::Winding, QRect(0, 0, 3, 3),
                      clipped);
    ASSERT_EQ(clipped.Rows.size(), 2u);
    EXPECT_EQ(clipped.Rows[0], QPoint(0, 0));
    EXPECT_EQ(clipped.Coverage[0].size(), 2u);
}

TEST(PolygonsTest, EdgesAcrossTheWholeFixedRange) {
    // The half plane left of the diagonal, from corner to corner of the fixed range (a shape read
    // from a file may lie anywhere): each crossing's product passes 64 bits.
    const TArrayOfFixedPoint half{{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
    TCoverageRows cov;
    RasterizeCoverage({half}, TPolyFillMode::Winding, QRect(0, 0, 4, 4), cov);
    auto at = [&](int x, int y) {
        for (size_t k = 0; k < cov.Rows.size(); ++k) {
            const int first = cov.Rows[k].x();
            if (cov.Rows[k].y() == y && x >= first && x - first < int(cov.Coverage[k].size()))
                return int(cov.Coverage[k][size_t(x - first)]);
        }
        return 0;
    };
    EXPECT_EQ(at(0, 3), 255);
    EXPECT_EQ(at(3, 0), 0);
    EXPECT_GT(at(2, 2), 0);
    EXPECT_LT(at(2, 2), 255);
}

TEST(PolygonsTest, BlendAndDrawCoverage) {
    EXPECT_EQ(BlendColor(0x80FF0000u, clBlack32), 0xFF800000u);
    EXPECT_EQ(BlendColor(0x00FF0000u, 0x12345678u), 0x12345678u);
    EXPECT_EQ(BlendColor(0x80FFFFFFu, 0x00000000u), 0x80808080u);

    // Full coverage writes the colour as it is, even with alpha below 255; pixels outside are skipped.
    TBitmap32 bitmap(3, 1, clWhite32);
    TCoverageRows cov;
    cov.Rows = {QPoint(-1, 0), QPoint(0, 5)};
    cov.Coverage = {{255, 255, 128, 255, 255}, {255}};
    DrawCoverage(bitmap, cov, 0x80FF0000u);
    EXPECT_EQ(bitmap.Pixel(0, 0), 0x80FF0000u);
    EXPECT_EQ(bitmap.Pixel(1, 0), BlendColor(0x80FF0000u, clWhite32));
    EXPECT_EQ(bitmap.Pixel(2, 0), 0x80FF0000u);
}
