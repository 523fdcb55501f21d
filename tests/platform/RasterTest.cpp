#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/Bitmap32.h"
#include "platform/Errors.h"
#include "platform/Polygons.h"
#include "platform/Resamplers.h"
#include "platform/Transformations.h"

namespace {

TColor32 Grey(uint8_t v) {
    return Color32(v, v, v);
}

/// A bitmap from rows of grey levels.
TBitmap32 GreyBitmap(std::initializer_list<std::initializer_list<int>> rows) {
    TBitmap32 b(int(rows.begin()->size()), int(rows.size()));
    int y = 0;
    for (const auto& row : rows) {
        int x = 0;
        for (int v : row)
            b.SetPixel(x++, y, Grey(uint8_t(v)));
        ++y;
    }
    return b;
}

std::vector<int> RedRow(const TBitmap32& b, int y) {
    std::vector<int> r;
    for (int x = 0; x < b.Width(); ++x)
        r.push_back(RedComponent(b.Pixel(x, y)));
    return r;
}

} // namespace

TEST(Bitmap32, PixelsLieInMemoryAsBlueGreenRedAlpha) {
    TBitmap32 b(1, 1);
    b.SetPixel(0, 0, Color32(0x11, 0x22, 0x33, 0x44));
    uint8_t bytes[4];
    std::memcpy(bytes, b.Bits(), 4);
    EXPECT_EQ(bytes[0], 0x33);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x11);
    EXPECT_EQ(bytes[3], 0x44);
    // Windows colour values keep red in the low byte; the conversion is opaque.
    EXPECT_EQ(Color32FromWinColor(0x00332211), Color32(0x11, 0x22, 0x33, 0xFF));
    EXPECT_EQ(WinColor(Color32(0x11, 0x22, 0x33, 0x44)), 0x00332211u);
    // Images for files and display share the pixel words.
    EXPECT_EQ(b.ToImage().pixel(0, 0), 0x44112233u);
    TBitmap32 back;
    back.FromImage(b.ToImage());
    EXPECT_EQ(back, b);
}

TEST(Bitmap32, SizesAndCheckedAccess) {
    TBitmap32 b;
    b.SetSize(-3, 2);
    EXPECT_EQ(b.Width(), 0);
    EXPECT_TRUE(b.Empty());
    EXPECT_THROW(b.SetSize(40000, 1), ERefused);
    b.SetSize(2, 2);
    b.Clear();
    EXPECT_EQ(b.Pixel(1, 1), clBlack32);
    b.OuterColor = Grey(9);
    EXPECT_EQ(b.PixelS(-1, 0), Grey(9));
    EXPECT_EQ(b.PixelS(2, 0), Grey(9));
    b.SetPixelS(5, 5, clWhite32); // ignored
    EXPECT_EQ(b.PixelX(0, 0, TEdgeMode::Clamp), clBlack32);
    EXPECT_EQ(TBitmap32().PixelX(0, 0, TEdgeMode::Wrap), 0u);
}

TEST(Bitmap32, WeightedBlendOfTwoPixels) {
    struct Case {
        TColor32 a, b;
        uint8_t weight;
        TColor32 result;
    } cases[] = {
        {Grey(200), Grey(10), 255, Grey(200)},
        {Grey(200), Grey(10), 0, Grey(10)},
        {Grey(255), Grey(0), 128, Grey(128)}, // 255 × 128 / 255
        {Grey(0), Grey(255), 128, Grey(127)}, // 255 × 127 / 255
        {Grey(77), Grey(77), 13, Grey(77)},   // equal pixels stay as they are
        {Color32(255, 0, 0, 0), Color32(0, 0, 255, 255), 51, Color32(51, 0, 204, 204)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CombinePixels(c.a, c.b, c.weight), c.result) << int(c.weight);
}

TEST(Bitmap32, BilinearSamplingWithClampAndWrap) {
    const TBitmap32 b = GreyBitmap({{0, 100, 200}, {40, 140, 240}});
    struct Case {
        double x, y;
        TEdgeMode edge;
        int level;
    } cases[] = {
        {1, 0, TEdgeMode::Clamp, 100},    // pixel centres are whole numbers
        {0.5, 0, TEdgeMode::Clamp, 50},   // halfway along a row
        {1, 0.5, TEdgeMode::Clamp, 120},  // halfway down a column
        {0.5, 0.5, TEdgeMode::Clamp, 70}, // the four around
        {0.25, 0, TEdgeMode::Clamp, 25},  // fractions use their top 8 bits: 64/256
        {-3, -3, TEdgeMode::Clamp, 0},    // beyond the corner: the corner
        {5, 1, TEdgeMode::Clamp, 240},    // beyond the right edge: the edge
        {2.5, 0, TEdgeMode::Clamp, 200},
        {2.5, 0, TEdgeMode::Wrap, 100},  // between the last column and the first
        {-1, 0, TEdgeMode::Wrap, 200},   // one left of the first column is the last
        {3, 2, TEdgeMode::Wrap, 0},      // a whole width and height further is the origin
        {1, -0.5, TEdgeMode::Wrap, 120}, // between the first row and the last
    };
    for (const Case& c : cases)
        EXPECT_EQ(RedComponent(b.PixelX(Fixed(c.x), Fixed(c.y), c.edge)), c.level) << c.x << "," << c.y;
    // Alpha is interpolated like the colours.
    TBitmap32 a(2, 1);
    a.SetPixel(0, 0, Color32(0, 0, 0, 0));
    a.SetPixel(1, 0, Color32(0, 0, 0, 255));
    EXPECT_EQ(AlphaComponent(a.PixelX(Fixed(0.5), 0, TEdgeMode::Clamp)), 128);
}

TEST(Bitmap32, FixedConversionsRoundAndClamp) {
    EXPECT_EQ(Fixed(1.5), 0x18000);
    EXPECT_EQ(Fixed(-0.5), -0x8000);
    EXPECT_EQ(Fixed(4.9999999999), 5 * FixedOne);
    EXPECT_EQ(Fixed(1e12), INT32_MAX);
    EXPECT_EQ(Fixed(-1e12), INT32_MIN);
    EXPECT_EQ(Fixed(std::nan("")), 0);
    EXPECT_EQ(FixedFloor(Fixed(-0.25)), -1);
    EXPECT_EQ(FixedFromInt(40000), 32767 * FixedOne);
}

TEST(Resamplers, ChosenByClassName) {
    TBitmap32 b;
    EXPECT_EQ(b.ResamplerClassName(), "TNearestResampler");
    EXPECT_TRUE(b.SetResamplerClassName("TLinearResampler"));
    EXPECT_EQ(b.Resampler, TResamplerKind::Linear);
    EXPECT_FALSE(b.SetResamplerClassName("TKernelResampler"));
    EXPECT_EQ(b.Resampler, TResamplerKind::Linear);
    EXPECT_TRUE(b.SetResamplerClassName("TNearestResampler"));
    EXPECT_EQ(b.Resampler, TResamplerKind::Nearest);
}

TEST(Resamplers, NearestTakesThePixelUnderEachCentre) {
    const TBitmap32 two = GreyBitmap({{10, 20}, {30, 40}});
    TBitmap32 four(4, 4);
    two.DrawTo(four, four.BoundsRect());
    EXPECT_EQ(four, GreyBitmap({{10, 10, 20, 20}, {10, 10, 20, 20}, {30, 30, 40, 40}, {30, 30, 40, 40}}));

    const TBitmap32 row = GreyBitmap({{1, 2, 3, 4, 5, 6}});
    TBitmap32 small(4, 1);
    row.DrawTo(small, small.BoundsRect());
    EXPECT_EQ(RedRow(small, 0), (std::vector<int>{1, 3, 4, 6})); // (2i + 1) × 6 div 8
    TBitmap32 three(3, 1);
    row.DrawTo(three, three.BoundsRect(), QRect(2, 0, 3, 1)); // a part of the source
    EXPECT_EQ(RedRow(three, 0), (std::vector<int>{3, 4, 5}));
}

TEST(Resamplers, LinearInterpolatesEnlargingAndAveragesShrinking) {
    TBitmap32 row = GreyBitmap({{0, 255}});
    row.SetResamplerClassName("TLinearResampler");
    TBitmap32 wide(4, 1);
    row.DrawTo(wide, wide.BoundsRect());
    // Centres at -0.25, 0.25, 0.75, 1.25 of the source: edges repeat, inside interpolates.
    EXPECT_EQ(RedRow(wide, 0), (std::vector<int>{0, 64, 191, 255}));

    TBitmap32 stripes = GreyBitmap({{0, 200, 0, 200, 0, 200, 0, 200}});
    stripes.SetResamplerClassName("TLinearResampler");
    TBitmap32 half(4, 1);
    stripes.DrawTo(half, half.BoundsRect());
    // Weights 1/8, 3/8, 3/8, 1/8 over four source pixels; the edges fold onto the edge pixel.
    EXPECT_EQ(RedRow(half, 0), (std::vector<int>{75, 100, 100, 125}));
}

TEST(Resamplers, LinearKeepsUniformPicturesAndCopiesUnscaled) {
    const TColor32 c = Color32(17, 99, 254, 200);
    for (auto [w, h, W, H] : {std::array{7, 5, 3, 2}, {3, 3, 11, 13}, {1, 1, 9, 4}, {13, 7, 13, 1}}) {
        TBitmap32 src(w, h, c), dst(W, H);
        src.SetResamplerClassName("TLinearResampler");
        src.DrawTo(dst, dst.BoundsRect());
        EXPECT_EQ(dst, TBitmap32(W, H, c)) << w << "x" << h << " to " << W << "x" << H;
    }
    TBitmap32 src = GreyBitmap({{1, 2, 3}, {4, 5, 6}}), dst(3, 2);
    src.SetResamplerClassName("TLinearResampler");
    src.DrawTo(dst, dst.BoundsRect());
    EXPECT_EQ(dst, src);
}

TEST(Resamplers, TargetRectanglesReachingOutsideAreClipped) {
    const TBitmap32 two = GreyBitmap({{10, 20}, {30, 40}});
    for (TResamplerKind kind : {TResamplerKind::Nearest, TResamplerKind::Linear}) {
        TBitmap32 dst(3, 3, clBlack32), whole(4, 4);
        StretchTransfer(dst, QRect(-2, -2, 4, 4), two, two.BoundsRect(), kind);
        StretchTransfer(whole, whole.BoundsRect(), two, two.BoundsRect(), kind);
        // The rectangle keeps its scale: only its lower-right quarter shows.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(dst.Pixel(x, y), x < 2 && y < 2 ? whole.Pixel(x + 2, y + 2) : clBlack32);
        EXPECT_EQ(dst.Pixel(1, 1), Grey(40));
        StretchTransfer(dst, QRect(-100000, 0, 200000, 20000), two, two.BoundsRect(), kind);
        StretchTransfer(dst, QRect(0, 0, 3, 3), two, QRect(5, 5, 2, 2), kind);  // nothing of the source
        StretchTransfer(dst, QRect(10, 10, 3, 3), two, two.BoundsRect(), kind); // nothing of the target
    }
}

TEST(Transformations, PolarFormulas) {
    // A 9 × 5 plane wrapped around the circle of a 11 × 11 square: centre (5, 5), rim radius 5,
    // a whole turn over 9 columns, the radius over 4 rows.
    TPolarTransformation t;
    t.SrcRect = {0, 0, 8, 4};
    t.DstRect = {0, 0, 10, 10};
    struct Case {
        double u, v, x, y;
    } cases[] = {
        {0, 0, 5, 5},                    // the first row is the centre
        {3, 0, 5, 5},     {0, 4, 10, 5}, // column 0 points right, the last row on the rim
        {2.25, 4, 5, 10},                // a quarter turn is clockwise on screen: down
        {4.5, 2, 2.5, 5},                // half a turn, half the radius: left
        {6.75, 4, 5, 0},                 // three quarters: up
    };
    for (const Case& c : cases) {
        const TFloatPoint p = t.Transform({c.u, c.v});
        EXPECT_NEAR(p.X, c.x, 1e-9) << c.u << "," << c.v;
        EXPECT_NEAR(p.Y, c.y, 1e-9) << c.u << "," << c.v;
        if (c.v == 0) continue; // the centre has no angle
        const TFloatPoint q = t.ReverseTransform({c.x, c.y});
        EXPECT_NEAR(q.X, c.u, 1e-9);
        EXPECT_NEAR(q.Y, c.v, 1e-9);
    }
    // Beyond the rim the reverse mapping continues past the last row.
    EXPECT_NEAR(t.ReverseTransform({5, 12}).Y, 5.6, 1e-9);
    // Fixed-point forms round the real results.
    EXPECT_EQ(t.TransformFixed(FixedPoint(0, 4)), FixedPoint(10, 5));
    // A degenerate rectangle maps everything to the centre or the first row, without dividing by 0.
    TPolarTransformation p;
    p.SrcRect = {0, 0, 0, 0};
    p.DstRect = {0, 0, 0, 0};
    EXPECT_NEAR(p.ReverseTransform({3, 3}).Y, 0, 1e-12);
    EXPECT_NEAR(p.Transform({0, 0}).X, 0, 1e-12);
}

TEST(Transformations, VectorMapStartsAtTheOriginAndSamplesBilinear) {
    const TBitmap32 src = GreyBitmap({{0, 100}, {200, 250}});
    TVectorMap map;
    map.SetSize(3, 1);
    map.SetFixedVector(1, 0, FixedPoint(0.5, 0));
    map.SetFixedVector(2, 0, FixedPoint(7, 7));
    TBitmap32 dst(3, 2, clWhite32);
    map.Apply(src, dst);
    EXPECT_EQ(RedRow(dst, 0), (std::vector<int>{0, 50, 250}));
    EXPECT_EQ(RedRow(dst, 1), (std::vector<int>{255, 255, 255})); // not covered by the map
    map.Clear();
    EXPECT_EQ(map.FixedVector(1, 0), TFixedPoint{});
    EXPECT_THROW(map.SetSize(1, 99999), ERefused);
}

TEST(RasterTest, TheClipRectangleLimitsEveryWrite) {
    TBitmap32 b(10, 10, 0);
    b.SetClipRect(QRect(2, 3, 4, 2)); // columns 2..5, rows 3..4
    EXPECT_TRUE(b.Clipping());
    FillRectS(b, b.BoundsRect(), 1);
    b.SetPixelS(0, 0, 2);
    b.SetPixelS(5, 4, 3);
    TCoverageRuns coverage;
    coverage.Add(0, 4, 10, 255);
    coverage.Add(0, 8, 10, 255);
    DrawCoverage(b, coverage, 4);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 4;
            const TColor32 expected = !inside ? 0 : y == 4 ? 4 : 1;
            EXPECT_EQ(b.Pixel(x, y), expected) << x << "," << y;
        }
    // The clip follows a size change and goes with a reset.
    b.SetSize(4, 4);
    EXPECT_EQ(b.ClipRect(), QRect(2, 3, 2, 1));
    b.ResetClipRect();
    EXPECT_EQ(b.ClipRect(), b.BoundsRect());
    EXPECT_FALSE(b.Clipping());
}
