#include <algorithm>
#include <climits>
#include <random>

#include <gtest/gtest.h>

#include "platform/Polygons.h"
#include "support/CoverageRows.h"

namespace {

TFixedPoint Px(double x, double y) {
    return FixedPoint(x, y);
}

TArrayOfFixedPoint Square(double l, double t, double r, double b) {
    return {Px(l, t), Px(r, t), Px(r, b), Px(l, b)};
}

// The coverage of a pixel sample by sample, straight from the rule: a sample counts when the edges
// crossing its line (upper end included, lower end not) at or left of its centre wind around it
// (Winding: their directions sum to non-zero; Alternate: their count is odd).
int ModelCoverage(const TArrayOfArrayOfFixedPoint& contours, TPolyFillMode mode, int px, int py) {
    int samples = 0;
    for (int j = 0; j < 8; ++j) {
        const int64_t sy = int64_t(py) * 65536 + j * 8192 + 4096;
        for (int i = 0; i < 8; ++i) {
            const int64_t sx = int64_t(px) * 65536 + i * 8192 + 4096;
            int winding = 0, count = 0;
            for (const auto& c : contours) {
                if (c.size() < 3) continue;
                for (size_t k = 0; k < c.size(); ++k) {
                    TFixedPoint a = c[k], b = c[(k + 1) % c.size()];
                    if (a.Y == b.Y) continue;
                    const int dir = a.Y < b.Y ? 1 : -1;
                    if (a.Y > b.Y) std::swap(a, b);
                    if (sy < a.Y || sy >= b.Y) continue;
                    const int64_t x =
                        a.X + int64_t(__int128(sy - a.Y) * (int64_t(b.X) - a.X) / (int64_t(b.Y) - a.Y));
                    if (x <= sx) {
                        winding += dir;
                        ++count;
                    }
                }
            }
            if (mode == TPolyFillMode::Winding ? winding != 0 : count % 2 != 0) ++samples;
        }
    }
    return (samples * 255 + 32) / 64;
}

} // namespace

// Seeded random contours (self-crossing stars, many edges crossing each row, sub-pixel and
// repeated points, horizontal edges, points far outside the clip) against the model, pixel by
// pixel over the clip and its surroundings, in both fill rules.
TEST(PolygonsTest, CoverageIsTheModelsForRandomContours) {
    std::mt19937 random(20261215);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        auto coordinate = [&](int span) {
            if (random() % 23 == 0) return TFixed(int32_t(random()));
            return TFixed(int64_t(random() % uint32_t(span * 65536)) - span * 65536 / 4);
        };
        TArrayOfArrayOfFixedPoint contours(1 + random() % 3);
        for (auto& c : contours) {
            const int span = round % 2 ? 24 : 6;
            const size_t n = 2 + random() % (round % 3 == 0 ? 40 : 8);
            for (size_t k = 0; k < n; ++k) {
                if (!c.empty() && random() % 7 == 0)
                    c.push_back(random() % 2 ? c.back() : TFixedPoint{coordinate(span), c.back().Y});
                else
                    c.push_back({coordinate(span), coordinate(span)});
            }
        }
        const QRect clip(int(random() % 6) - 3, int(random() % 6) - 3, 4 + int(random() % 20),
                         4 + int(random() % 20));
        // The box an outline past the budget is drawn as holds every pixel it covers.
        const QRect box = ContoursPixelBox(contours);
        for (const TPolyFillMode mode : {TPolyFillMode::Winding, TPolyFillMode::Alternate}) {
            TCoverageRuns runs;
            RasterizeCoverage(contours, mode, clip, runs);
            ASSERT_TRUE(WellFormedRuns(runs));
            const TRowsOfCoverage cov = CoverageRows(runs);
            std::vector<int> got(size_t(clip.width() * clip.height()), 0);
            for (size_t k = 0; k < cov.Rows.size(); ++k) {
                ASSERT_TRUE(clip.contains(cov.Rows[k]));
                for (size_t i = 0; i < cov.Coverage[k].size(); ++i) {
                    const QPoint p = cov.Rows[k] + QPoint(int(i), 0);
                    ASSERT_TRUE(clip.contains(p));
                    if (cov.Coverage[k][i] != 0) {
                        ASSERT_TRUE(box.contains(p)) << p.x() << "," << p.y();
                    }
                    got[size_t((p.y() - clip.top()) * clip.width() + p.x() - clip.left())] =
                        cov.Coverage[k][i];
                }
            }
            for (int y = clip.top(); y <= clip.bottom(); ++y)
                for (int x = clip.left(); x <= clip.right(); ++x)
                    ASSERT_EQ(got[size_t((y - clip.top()) * clip.width() + x - clip.left())],
                              ModelCoverage(contours, mode, x, y))
                        << int(mode) << " " << x << "," << y;
        }
    }
}

// A polygon whose 2000 edges all cross each other within two pixel rows: the swaps of edges
// changing places between sample lines are far more than the fill's foreseen work, and the
// rasteriser takes them as it goes, stopping past what it is given.
TEST(PolygonsTest, EdgesCrossingEachOtherTakeWorkAsTheFillGoes) {
    TArrayOfFixedPoint star;
    for (int i = 0; i < 1000; ++i) {
        star.push_back(Px(i * 0.25, 0));
        star.push_back(Px(250 - i * 0.25, 2));
    }
    const TArrayOfArrayOfFixedPoint contours = {star};
    const QRect clip(0, 0, 256, 4);
    auto same = [](const TCoverageRuns& a, const TCoverageRuns& b) {
        const TRowsOfCoverage x = CoverageRows(a), y = CoverageRows(b);
        return x.Rows == y.Rows && x.Coverage == y.Coverage;
    };
    TCoverageRuns whole;
    const int64_t swaps = RasterizeCoverage(contours, TPolyFillMode::Alternate, clip, whole);
    const int64_t work = CoverageWork(contours, clip);
    ASSERT_GT(swaps, 10 * work);
    TCoverageRuns enough;
    EXPECT_EQ(RasterizeCoverage(contours, TPolyFillMode::Alternate, clip, enough, swaps), swaps);
    EXPECT_TRUE(same(enough, whole));
    TCoverageRuns cut;
    EXPECT_EQ(RasterizeCoverage(contours, TPolyFillMode::Alternate, clip, cut, swaps - 1), -1);

    // Within a pass: the fill takes its work and its swaps, or, one short, everything left and
    // nothing made.
    for (const int64_t budget : {work + swaps, work + swaps - 1}) {
        TRasterBudget pass(budget);
        TCoverageRuns runs;
        const bool made = RasterizeWithinPass(contours, TPolyFillMode::Alternate, clip, runs);
        EXPECT_EQ(made, budget == work + swaps);
        EXPECT_EQ(TRasterBudget::Left(), 0);
        EXPECT_TRUE(made ? same(runs, whole) : runs.Empty());
    }
}

// What a fill costs before it is made (the sample lines of the clip's rows each edge reaches into),
// the box an outline past its budget shows and that box's frame.
TEST(PolygonsTest, WorkBoxAndFrameOfContours) {
    const struct {
        const char* Name;
        TArrayOfArrayOfFixedPoint Contours;
        QRect Clip;
        int64_t Work;
        QRect Box;
    } cases[] = {
        {"square of 2 x 2 pixels", {Square(1, 1, 3, 3)}, QRect(0, 0, 5, 5), 2 * 2 * 8, QRect(1, 1, 2, 2)},
        {"half-pixel square", {Square(0.5, 0.5, 2.5, 2.5)}, QRect(0, 0, 5, 5), 2 * 3 * 8, QRect(0, 0, 3, 3)},
        {"rows above and below the clip",
         {Square(0, -10, 4, 20)},
         QRect(0, 0, 5, 5),
         2 * 5 * 8,
         QRect(0, -10, 4, 30)},
        {"wholly beside the clip", {Square(10, 1, 12, 3)}, QRect(0, 0, 5, 5), 2 * 2 * 8, QRect(10, 1, 2, 2)},
        {"wholly below the clip", {Square(1, 9, 3, 12)}, QRect(0, 0, 5, 5), 0, QRect(1, 9, 2, 3)},
        {"two points only", {{Px(0, 0), Px(4, 4)}}, QRect(0, 0, 5, 5), 0, QRect()},
        {"a flat triangle", {{Px(0, 2), Px(3, 2), Px(1, 2)}}, QRect(0, 0, 5, 5), 0, QRect()},
        {"a slanted triangle and a square",
         {{Px(0, 0), Px(4, 1.5), Px(1, 3)}, Square(2, 2, 3, 4)},
         QRect(0, 0, 5, 5),
         (2 + 3 + 2) * 8 + 2 * 2 * 8,
         QRect(0, 0, 4, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CoverageWork(c.Contours, c.Clip), c.Work);
        EXPECT_EQ(ContoursPixelBox(c.Contours), c.Box);
    }

    const struct {
        QRect Box;
        std::vector<QRect> Frame;
    } frames[] = {
        {QRect(), {}},
        {QRect(2, 3, 1, 1), {QRect(2, 3, 1, 1)}},
        {QRect(2, 3, 4, 1), {QRect(2, 3, 4, 1)}},
        {QRect(2, 3, 1, 4), {QRect(2, 3, 1, 1), QRect(2, 6, 1, 1), QRect(2, 4, 1, 2)}},
        {QRect(2, 3, 4, 2), {QRect(2, 3, 4, 1), QRect(2, 4, 4, 1)}},
        {QRect(2, 3, 4, 5), {QRect(2, 3, 4, 1), QRect(2, 7, 4, 1), QRect(2, 4, 1, 3), QRect(5, 4, 1, 3)}},
    };
    for (const auto& f : frames) {
        std::vector<QRect> rects;
        PixelFrameRects(f.Box, rects);
        EXPECT_EQ(rects, f.Frame);
    }

    TCoverageRuns runs;
    BoxCoverage(QRect(-2, 1, 5, 2), QRect(0, 0, 4, 4), runs);
    const TRowsOfCoverage whole = CoverageRows(runs);
    EXPECT_EQ(whole.Rows, (std::vector<QPoint>{{0, 1}, {0, 2}}));
    EXPECT_EQ(whole.Coverage, (std::vector<std::vector<uint8_t>>(2, {255, 255, 255})));
}

// One pass's budget is shared by the fills made in it, passes begun inside it included; a fill
// that does not fit takes nothing, so a smaller one after it may still fit.
TEST(PolygonsTest, FillsOfOnePassShareItsBudget) {
    EXPECT_TRUE(TRasterBudget::Take(int64_t(1) << 40));
    EXPECT_EQ(TRasterBudget::Left(), -1);
    {
        TRasterBudget pass(100);
        EXPECT_TRUE(TRasterBudget::Take(60));
        {
            TRasterBudget inner(TRasterBudget::MaxPassWork);
            EXPECT_EQ(TRasterBudget::Left(), 40);
            EXPECT_FALSE(TRasterBudget::Take(41));
        }
        EXPECT_EQ(TRasterBudget::Left(), 40);
        EXPECT_TRUE(TRasterBudget::Take(40));
        EXPECT_FALSE(TRasterBudget::Take(1));
        EXPECT_TRUE(TRasterBudget::Take(0));
    }
    EXPECT_EQ(TRasterBudget::Left(), -1);
    // Pixels written take their share of the same budget; the frame a shape past it shows takes
    // its pixels too, and past the budget nothing is drawn.
    {
        // Each row of a rectangle counts 16 pixels more: the frame of 4 x 4 pixels costs 108.
        TRasterBudget pass(4);
        EXPECT_TRUE(TRasterBudget::TakePixels(TRasterBudget::PixelsPerWork + 1));
        EXPECT_EQ(TRasterBudget::Left(), 2);
        EXPECT_EQ(RectPixels(QRect(1, 1, 4, 1), QRect(0, 0, 6, 6)), 20);
        EXPECT_EQ(RectPixels(QRect(-2, 1, 4, 3), QRect(0, 0, 6, 6)), 3 * 18);
        TBitmap32 frame(6, 6, clBlack32);
        FillBoxFrame(frame, QRect(1, 1, 4, 4), clWhite32);
        EXPECT_EQ(frame.Pixel(1, 1), clWhite32);
        EXPECT_EQ(frame.Pixel(2, 2), clBlack32);
        EXPECT_EQ(TRasterBudget::Left(), 0);
        FillBoxFrame(frame, QRect(0, 0, 6, 6), clWhite32);
        EXPECT_EQ(frame.Pixel(0, 0), clBlack32);
    }
    TBitmap32 bitmap(30, 20);
    EXPECT_EQ(TRasterBudget::ForBitmap(bitmap), TRasterBudget::MaxPassWork + 600);
    EXPECT_EQ(TRasterBudget::MemoryForBitmap(bitmap), TRasterBudget::MaxPassMemory + 1200);
}

// What a pass keeps is counted apart from its work, shared with passes begun inside it as the work
// is; outside a pass nothing is counted.
TEST(PolygonsTest, WhatAPassKeepsSharesItsMemoryAllowance) {
    EXPECT_TRUE(TRasterBudget::Keep(int64_t(1) << 40));
    EXPECT_EQ(TRasterBudget::MemoryLeft(), -1);
    {
        TRasterBudget pass(10, 100);
        EXPECT_TRUE(TRasterBudget::Keep(70));
        {
            TRasterBudget inner(TBitmap32(8, 8));
            EXPECT_EQ(TRasterBudget::MemoryLeft(), 30);
            EXPECT_FALSE(TRasterBudget::Keep(31));
            EXPECT_EQ(TRasterBudget::Left(), 10);
        }
        EXPECT_TRUE(TRasterBudget::Keep(30));
        EXPECT_FALSE(TRasterBudget::Keep(1));
        EXPECT_TRUE(TRasterBudget::Take(10));
    }
    EXPECT_EQ(TRasterBudget::MemoryLeft(), -1);
}

TEST(PolygonsTest, CoverageOfWholeAndHalfPixelSquares) {
    TCoverageRuns runs;
    RasterizeCoverage({Square(1, 1, 3, 3)}, TPolyFillMode::Winding, QRect(0, 0, 5, 5), runs);
    TRowsOfCoverage cov = CoverageRows(runs);
    ASSERT_EQ(cov.Rows.size(), 2u);
    EXPECT_EQ(cov.Rows[0], QPoint(1, 1));
    EXPECT_EQ(cov.Rows[1], QPoint(1, 2));
    EXPECT_EQ(cov.Coverage[0], (std::vector<uint8_t>{255, 255}));

    // Half a pixel in from each side: 4 of 8 samples per axis at the edges.
    runs.Clear();
    RasterizeCoverage({Square(0.5, 0.5, 2.5, 2.5)}, TPolyFillMode::Winding, QRect(0, 0, 5, 5), runs);
    cov = CoverageRows(runs);
    ASSERT_EQ(cov.Rows.size(), 3u);
    EXPECT_EQ(cov.Rows[0], QPoint(0, 0));
    EXPECT_EQ(cov.Coverage[0], (std::vector<uint8_t>{64, 128, 64}));
    EXPECT_EQ(cov.Coverage[1], (std::vector<uint8_t>{128, 255, 128}));
    EXPECT_EQ(cov.Coverage[2], (std::vector<uint8_t>{64, 128, 64}));

    // A square over the largest canvas costs a run per row, whole or half a pixel off the grid:
    // what it keeps and the time it takes follow its rows, not its pixels.
    for (double at : {0.0, 0.5}) {
        runs.Clear();
        RasterizeCoverage({Square(at, at, 8000 + at, 8000 + at)}, TPolyFillMode::Winding,
                          QRect(0, 0, 8192, 8192), runs);
        EXPECT_TRUE(WellFormedRuns(runs));
        EXPECT_EQ(runs.Pixels(), at == 0 ? 8000 * 8000 : 8001 * 8001);
        EXPECT_LE(runs.Runs.size(), 3u * 8001u) << at;
        EXPECT_LE(runs.Bytes.size(), 2u * 8001u) << at;
    }
}

TEST(PolygonsTest, FillRulesAndClipping) {
    const TArrayOfArrayOfFixedPoint nested{Square(0, 0, 4, 4), Square(1, 1, 3, 3)};
    TCoverageRuns winding, alternate;
    RasterizeCoverage(nested, TPolyFillMode::Winding, QRect(0, 0, 6, 6), winding);
    RasterizeCoverage(nested, TPolyFillMode::Alternate, QRect(0, 0, 6, 6), alternate);
    EXPECT_EQ(CoverageRows(winding).Coverage[1], (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(CoverageRows(alternate).Coverage[1], (std::vector<uint8_t>{255, 0, 0, 255}));

    // Only the part inside the clip rectangle is kept; contours of two points are skipped.
    TCoverageRuns clippedRuns;
    RasterizeCoverage({Square(-5, -5, 2, 2), {Px(0, 0), Px(9, 9)}}, TPolyFillMode::Winding, QRect(0, 0, 3, 3),
                      clippedRuns);
    const TRowsOfCoverage clipped = CoverageRows(clippedRuns);
    ASSERT_EQ(clipped.Rows.size(), 2u);
    EXPECT_EQ(clipped.Rows[0], QPoint(0, 0));
    EXPECT_EQ(clipped.Coverage[0].size(), 2u);
}

TEST(PolygonsTest, EdgesAcrossTheWholeFixedRange) {
    // The half plane left of the diagonal, from corner to corner of the fixed range (a shape read
    // from a file may lie anywhere): each crossing's product passes 64 bits.
    const TArrayOfFixedPoint half{{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
    TCoverageRuns runs;
    RasterizeCoverage({half}, TPolyFillMode::Winding, QRect(0, 0, 4, 4), runs);
    const TRowsOfCoverage cov = CoverageRows(runs);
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
    TCoverageRuns cov;
    const uint8_t row[] = {255, 255, 128, 255, 255};
    cov.AddBytes(-1, 0, row, 5);
    cov.Add(0, 5, 1, 255);
    DrawCoverage(bitmap, cov, 0x80FF0000u);
    EXPECT_EQ(bitmap.Pixel(0, 0), 0x80FF0000u);
    EXPECT_EQ(bitmap.Pixel(1, 0), BlendColor(0x80FF0000u, clWhite32));
    EXPECT_EQ(bitmap.Pixel(2, 0), 0x80FF0000u);
}
