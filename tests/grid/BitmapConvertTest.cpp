#include <gtest/gtest.h>

#include "studio/grid/BitmapConvert.h"

namespace {

TColor32 Grey(int v) {
    return Color32(uint8_t(v), uint8_t(v), uint8_t(v));
}

/// A picture whose every pixel differs: red from the column, green from the row.
TBitmap32 Pattern(int w, int h) {
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, Color32(uint8_t(20 + 9 * x), uint8_t(30 + 7 * y), 99));
    return b;
}

TFixedPoint At(double x, double y) {
    return FixedPoint(x, y);
}

} // namespace

TEST(BitmapConvert, EveryKindOnTinyGridsKeepsTheBeatSize) {
    const QSize sizes[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 1}, {1, 5}, {3, 3}, {4, 4}, {5, 3}, {2, 7}};
    for (int kind = 2; kind <= 8; ++kind) {
        std::unique_ptr<IBitmapConvert> convert = CreateBitmapConvert(kind);
        ASSERT_TRUE(convert) << kind;
        for (const QSize& s : sizes) {
            const TBitmap32 source = Pattern(s.width(), s.height());
            TBitmap32 target(s.width(), s.height());
            convert->Convert(source, target); // also rebuilds its tables for each new size
            EXPECT_EQ(target.Width(), s.width()) << kind;
            EXPECT_EQ(target.Height(), s.height()) << kind;
            if (kind <= 4 && s == QSize(1, 1)) {
                EXPECT_EQ(target.Pixel(0, 0), source.Pixel(0, 0)) << kind;
            }
        }
        TBitmap32 empty;
        convert->Convert(TBitmap32(), empty);
        EXPECT_TRUE(empty.Empty());
    }
    EXPECT_FALSE(CreateBitmapConvert(1));
    EXPECT_FALSE(CreateBitmapConvert(9));
}

TEST(BitmapConvert, SquareRingsOfFiveAndFourCells) {
    // 5 x 5: rings 1 and 2 around (2, 2), three row steps: ring d reads row 4 / 3 × d and
    // spreads columns 0..4 in steps of 4 / (8d).
    TRectBitmapConvert five;
    TBitmap32 target(5, 5);
    five.Convert(Pattern(5, 5), target);
    const TVectorMap& m5 = five.Map();
    EXPECT_EQ(m5.FixedVector(2, 2), At(0, 0));       // the centre shows the origin
    EXPECT_EQ(m5.FixedVector(1, 1), At(0, 4.0 / 3)); // ring 1 starts top-left
    EXPECT_EQ(m5.FixedVector(3, 1), At(1.0, 4.0 / 3));
    EXPECT_EQ(m5.FixedVector(3, 3), At(2.0, 4.0 / 3)); // clockwise: right side, then bottom
    EXPECT_EQ(m5.FixedVector(1, 2), At(3.5, 4.0 / 3)); // last cell of ring 1
    EXPECT_EQ(m5.FixedVector(0, 0), At(0, 8.0 / 3));
    EXPECT_EQ(m5.FixedVector(4, 0), At(1.0, 8.0 / 3));
    EXPECT_EQ(m5.FixedVector(0, 1), At(3.75, 8.0 / 3));

    // 4 x 4: the centre moves to (2, 2); ring 2 reaches column and row 4, which are skipped.
    TRectBitmapConvert four;
    TBitmap32 t4(4, 4);
    four.Convert(Pattern(4, 4), t4);
    const TVectorMap& m4 = four.Map();
    EXPECT_EQ(m4.FixedVector(2, 2), At(0, 0));
    EXPECT_EQ(m4.FixedVector(1, 1), At(0, 1));
    EXPECT_EQ(m4.FixedVector(3, 0), At(3 * 3.0 / 16, 2));  // top side of ring 2, 4th cell
    EXPECT_EQ(m4.FixedVector(0, 3), At(13 * 3.0 / 16, 2)); // left side, after 9 skipped cells
    EXPECT_EQ(m4.FixedVector(0, 1), At(15 * 3.0 / 16, 2));
    // Each target pixel takes the source at its entry (bilinear).
    const TBitmap32 src = Pattern(4, 4);
    EXPECT_EQ(t4.Pixel(2, 2), src.Pixel(0, 0));
    EXPECT_EQ(t4.Pixel(1, 1), src.Pixel(0, 1));
}

TEST(BitmapConvert, RingListsWalkClockwise) {
    const QPoint c(5, 5);
    const std::vector<QPoint> diamond = BitmapRings::Diamond(c, 2);
    EXPECT_EQ(diamond, (std::vector<QPoint>{{3, 5}, {4, 4}, {5, 3}, {6, 4}, {7, 5}, {6, 6}, {5, 7}, {4, 6}}));
    const std::vector<QPoint> triangle = BitmapRings::Triangle(c, 1);
    EXPECT_EQ(triangle,
              (std::vector<QPoint>{{5, 4}, {6, 5}, {7, 6}, {6, 6}, {5, 6}, {4, 6}, {3, 6}, {4, 5}}));
    EXPECT_EQ(BitmapRings::Square(c, 1),
              (std::vector<QPoint>{{4, 4}, {5, 4}, {6, 4}, {6, 5}, {6, 6}, {5, 6}, {4, 6}, {4, 5}}));
    EXPECT_EQ(BitmapRings::Square(c, 3).size(), 24u);
}

TEST(BitmapConvert, CircleWorksOnASquareAWiderThanTheBeat) {
    TPolarBitmapConvert circle;
    TBitmap32 target(10, 4);
    circle.Convert(Pattern(10, 4), target);
    EXPECT_EQ(circle.WorkSize(), 14); // 10 × 1.43 = 14.3
    EXPECT_EQ(circle.Window(), QRect(2, 5, 10, 4));
}

TEST(BitmapConvert, UniformPicturesStayUniform) {
    const TColor32 c = Color32(80, 126, 14);
    for (int kind : {2, 3, 4, 5, 6, 7})
        for (QSize s : {QSize(7, 5), QSize(6, 6), QSize(3, 8)}) {
            TBitmap32 target(s.width(), s.height());
            CreateBitmapConvert(kind)->Convert(TBitmap32(s.width(), s.height(), c), target);
            EXPECT_EQ(target, TBitmap32(s.width(), s.height(), c))
                << kind << " " << s.width() << "x" << s.height();
        }
}

TEST(BitmapConvert, CircleRowsRunAlongTheRadius) {
    // Kind 5: the first row gathers at the centre, the last rows reach the corners.
    TBitmap32 source(5, 5, Grey(200));
    for (int x = 0; x < 5; ++x)
        source.SetPixel(x, 0, Grey(10));
    TBitmap32 target(5, 5);
    TPolarBitmapConvert().Convert(source, target);
    EXPECT_EQ(target.Pixel(2, 2), Grey(10));
    EXPECT_EQ(target.Pixel(0, 0), Grey(200));
    EXPECT_EQ(target.Pixel(4, 4), Grey(200));

    // Kind 6: target row 0 is the centre; the last row runs around the rim from 3 o'clock.
    TBitmap32 circle(9, 9, Grey(50));
    circle.SetPixel(4, 4, Grey(1));
    circle.SetPixel(8, 4, Grey(2));
    TBitmap32 plane(9, 9);
    TPolarToPingMianBitmapConvert().Convert(circle, plane);
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(plane.Pixel(x, 0), Grey(1)) << x;
    EXPECT_EQ(plane.Pixel(0, 8), Grey(2));
}

TEST(BitmapConvert, InverseSquaresReadEachRingIntoALine) {
    // 4 x 4: one ring, the 8 cells around (2, 2), read at x × 7 / 4 along the ring.
    TBitmap32 source(4, 4, Grey(0));
    const std::vector<QPoint> ring = BitmapRings::Square({2, 2}, 1);
    for (size_t k = 0; k < ring.size(); ++k)
        source.SetPixel(ring[k].x(), ring[k].y(), Grey(10 * int(k + 1)));
    TInvertRectBitmapConvert convert;
    TBitmap32 target(4, 4);
    convert.Convert(source, target);
    ASSERT_EQ(convert.Rings().size(), 1u);
    // 1.75: cells 1 and 2 with weights 64 and 191; 3.5: cells 3 and 4, 127 and 128;
    // 5.25: cells 5 and 6, 191 and 64.
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(target.Pixel(0, y), Grey(10));
        EXPECT_EQ(target.Pixel(1, y), Grey(27));
        EXPECT_EQ(target.Pixel(2, y), Grey(45));
        EXPECT_EQ(target.Pixel(3, y), Grey(63));
    }
}

TEST(BitmapConvert, InverseKindsWithoutRingsLeaveBlack) {
    for (int kind : {7, 8})
        for (QSize s : {QSize(1, 1), QSize(3, 3), QSize(1, 3)}) {
            auto convert = CreateBitmapConvert(kind);
            TBitmap32 target(s.width(), s.height(), clWhite32);
            convert->Convert(TBitmap32(s.width(), s.height(), clWhite32), target);
            const bool ringless = kind == 7 || s == QSize(1, 1);
            if (ringless) {
                EXPECT_EQ(target, TBitmap32(s.width(), s.height(), clBlack32)) << kind;
            }
        }
    // Triangles: M - 1 rings on a square of side M × 2.5 around M × 1.25, both rounded.
    TInvertSanJiaogBitmapConvert triangles;
    TBitmap32 target(6, 3);
    triangles.Convert(Pattern(6, 3), target);
    EXPECT_EQ(triangles.WorkSize(), 15);
    ASSERT_EQ(triangles.Rings().size(), 5u);
    EXPECT_EQ(triangles.Rings()[0][0], QPoint(8, 7)); // apex of ring 1 above (8, 8): 7.5 rounds to 8
}
