#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <tuple>

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRegion>

#include "platform/Polygons.h"
#include "studio/vector/G32_Interface.h"
#include "support/CoverageRows.h"

namespace {

constexpr TColor32 Red = 0xFFFF0000u;
constexpr TColor32 Green = 0xFF00FF00u;

TFixedPoint Px(double x, double y) {
    return FixedPoint(x, y);
}

TArrayOfFixedPoint Square(double l, double t, double r, double b) {
    return {Px(l, t), Px(r, t), Px(r, b), Px(l, b)};
}

// The rows of what the context keeps (its fill, or its one outline); none when it keeps nothing.
TRowsOfCoverage CachedRows(const TGR32Graphics& g) {
    return g.Cache ? CoverageRows(g.Cache->Fill.Runs) : TRowsOfCoverage{};
}

struct Context {
    TBitmap32 bitmap;
    TGR32Graphics g;
    explicit Context(int w = 10, int h = 10) : bitmap(w, h, clBlack32) {
        g.Bitmap = &bitmap;
        g.Antialiased = true;
        g.PenColor = Red;
        g.BrushColor = Red;
    }
};

} // namespace

TEST(G32InterfaceTest, LinePenRules) {
    { // Width exactly 1.0: a thin antialiased line along row 2.
        Context c;
        c.g.PenWidth = FixedOne;
        c.g.Line(Px(1, 2.5), Px(5, 2.5));
        EXPECT_EQ(c.bitmap.Pixel(1, 2), Red);
        EXPECT_EQ(c.bitmap.Pixel(4, 2), Red);
        EXPECT_EQ(c.bitmap.Pixel(5, 2), clBlack32);
        EXPECT_EQ(c.bitmap.Pixel(2, 1), clBlack32);
        EXPECT_EQ(c.bitmap.Pixel(2, 3), clBlack32);
        EXPECT_TRUE(CachedRows(c.g).Empty());
    }
    { // Width 1.5: the outline reaches 0.75 each way, so rows 1 and 2 hold 6 of 8 sub-rows
        // (coverage 191); brush then pen are both drawn, so the edge pixels are blended twice.
        Context c;
        c.g.PenWidth = FixedOne + FixedHalf;
        c.g.Line(Px(1, 2), Px(5, 2));
        EXPECT_EQ(c.bitmap.Pixel(2, 1), Color32(239, 0, 0));
        EXPECT_EQ(c.bitmap.Pixel(2, 2), Color32(239, 0, 0));
        EXPECT_EQ(c.bitmap.Pixel(2, 0), clBlack32);
        EXPECT_EQ(c.bitmap.Pixel(0, 2), clBlack32);
        EXPECT_EQ(c.bitmap.Pixel(5, 2), clBlack32);

        // The cached coverage is recoloured without rasterising again, blended twice as a fresh
        // drawing is: a playback shows the line as the editor does.
        c.bitmap.Clear();
        c.g.UseCache = true;
        c.g.PenColor = c.g.BrushColor = Green;
        c.g.Line(Px(7, 7), Px(9, 9)); // ignored: the cached outline is drawn
        EXPECT_EQ(c.bitmap.Pixel(2, 1), Color32(0, 239, 0));
        EXPECT_EQ(c.bitmap.Pixel(8, 8), clBlack32);
    }
    { // Whole width 3: a horizontal line is a plain rectangle 3 pixels high from the start point.
        Context c;
        c.g.PenWidth = 3 * FixedOne;
        c.g.Line(Px(1, 2), Px(5, 2));
        for (auto [x, y, set] : {std::tuple{1, 2, true},
                                 {7, 4, true},
                                 {8, 2, false},
                                 {4, 5, false},
                                 {4, 1, false},
                                 {0, 3, false}})
            EXPECT_EQ(c.bitmap.Pixel(x, y), set ? Red : clBlack32) << x << "," << y;
    }
}

TEST(G32InterfaceTest, WideDiagonalLineKeepsItsRegion) {
    Context c(12, 12);
    c.g.PenWidth = 3 * FixedOne;
    c.g.Line(Px(2, 2), Px(9, 9));
    EXPECT_EQ(c.bitmap.Pixel(5, 5), Red);
    EXPECT_EQ(c.bitmap.Pixel(9, 2), clBlack32);
    ASSERT_NE(c.g.Cache, nullptr);
    EXPECT_FALSE(c.g.Cache->Rects.empty());
    EXPECT_FALSE(c.g.Cache->RectsOutline.empty());
    EXPECT_EQ(c.g.Cache->RectsOutline.front(), c.g.Cache->RectsOutline.back());
    EXPECT_TRUE(CachedRows(c.g).Empty());

    // Redrawn from the kept region in another colour.
    c.bitmap.Clear();
    c.g.UseCache = true;
    c.g.PenColor = Green;
    c.g.Line(Px(0, 0), Px(0, 1)); // vertical: always a plain rectangle
    c.g.Line(Px(8, 2), Px(2, 8));
    EXPECT_EQ(c.bitmap.Pixel(5, 5), Green);
    EXPECT_EQ(c.bitmap.Pixel(8, 2), clBlack32);
}

// A wide line reaching far past the bitmap shows the same pixels as on a bitmap large enough to
// hold it; a stroke, a turned rectangle and a path region as large as the coordinates allow fill
// a small bitmap quickly.
TEST(G32InterfaceTest, OutlinesFarPastTheBitmapKeepWhatShows) {
    Context small(40, 40), large(400, 400);
    small.g.PenWidth = large.g.PenWidth = 9 * FixedOne;
    small.g.Line(Px(-150, -100), Px(60, 50));
    large.g.Line(Px(30, 80), Px(240, 230)); // the same line, 180 pixels right and down
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(small.bitmap.Pixel(x, y), large.bitmap.Pixel(x + 180, y + 180)) << x << "," << y;

    Context huge(40, 40);
    huge.g.PenWidth = 32000 * FixedOne;
    huge.g.Line(Px(-30000, -20000), Px(30000, 20000));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(huge.bitmap.Pixel(x, y), Red) << x << "," << y;

    // A turned rectangle as large as the coordinates allow, and the same as a path region.
    const TArrayOfFixedPoint diamond{Px(20, -30000), Px(30000, 20), Px(20, 30000), Px(-30000, 20),
                                     Px(20, -30000)};
    Context rect(40, 40), path(40, 40);
    rect.g.Rectangle(diamond);
    path.g.FillPathRegion(diamond);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(rect.bitmap.Pixel(x, y), Red) << x << "," << y;
            ASSERT_EQ(path.bitmap.Pixel(x, y), Red) << x << "," << y;
        }
}

// The scan-line fill gives, inside the clip, exactly the pixels of the platform's region of the
// same polygon: seeded random polygons (self-crossing, with horizontal and repeated points and
// halves to round), turned rectangles and wide-line outlines, under both rules, against clips
// inside, across and beside them.
TEST(G32InterfaceTest, PolygonRegionRectsMatchTheRegion) {
    std::mt19937 random(20261215);
    auto uniform = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 3000; ++round) {
        QPolygonF polygon;
        switch (round % 3) {
        case 0: { // any points, on a half-pixel grid so that rounding halves is tried
            const int n = uniform(3, 12);
            for (int i = 0; i < n; ++i)
                polygon << QPointF(uniform(-60, 60) / 2.0, uniform(-60, 60) / 2.0);
            break;
        }
        case 1: { // a turned rectangle, closed
            const QPointF c(uniform(-10, 40), uniform(-10, 40));
            const QPointF u(uniform(-30, 30), uniform(-30, 30)), v(-u.y() / 2, u.x() / 2);
            polygon << c << c + u << c + u + v << c + v << c;
            break;
        }
        default: { // a wide line's outline as the shapes make it
            QPainterPath path;
            path.moveTo(uniform(-40, 80), uniform(-40, 80));
            path.lineTo(uniform(-40, 80), uniform(-40, 80));
            QPainterPathStroker stroker;
            stroker.setWidth(uniform(2, 40));
            stroker.setCapStyle(Qt::FlatCap);
            stroker.setJoinStyle(Qt::MiterJoin);
            polygon = stroker.createStroke(path).toFillPolygon();
            break;
        }
        }
        const Qt::FillRule rule = round % 2 ? Qt::WindingFill : Qt::OddEvenFill;
        const QRect clip(uniform(-20, 30), uniform(-20, 30), uniform(1, 40), uniform(1, 40));
        const QRegion region = QRegion(polygon.toPolygon(), rule).intersected(clip);
        std::vector<QRect> rects;
        PolygonRegionRects(polygon, rule, clip, rects);
        // Every pixel of the clip is covered once by the rectangles if it is in the region, else
        // not at all.
        int covered = 0;
        for (const QRect& r : rects) {
            ASSERT_TRUE(clip.contains(r)) << round;
            covered += r.width() * r.height();
        }
        int inRegion = 0;
        for (int y = clip.top(); y <= clip.bottom(); ++y)
            for (int x = clip.left(); x <= clip.right(); ++x) {
                const bool expected = region.contains(QPoint(x, y));
                inRegion += expected;
                int count = 0;
                for (const QRect& r : rects)
                    count += r.contains(x, y);
                ASSERT_EQ(count, expected ? 1 : 0) << "round " << round << " pixel " << x << "," << y;
            }
        ASSERT_EQ(covered, inRegion) << round;
    }
    std::vector<QRect> rects{QRect(1, 1, 1, 1)};
    PolygonRegionRects(QPolygonF{QPointF(0, 0), QPointF(9, 9)}, Qt::WindingFill, QRect(0, 0, 9, 9), rects);
    EXPECT_TRUE(rects.empty());
}

// Outlines the size of the coordinates' range, or with many edges across every line, fill only
// the bitmap's lines. Each took seconds to minutes when the whole outline was made a region.
TEST(G32InterfaceTest, HugeAndSelfCrossingOutlinesFillTheBitmapLines) {
    // A damaged movie's line: 6144 pixels wide, from near the corner to the coordinates' end.
    Context c(640, 480);
    c.g.PenWidth = 6144 * FixedOne;
    c.g.Line(Px(10, 20), Px(32767, 29490));
    // Pixels more than two pixels inside the band and past the flat start are drawn, pixels more
    // than two pixels outside are not (the top left corner lies before the start).
    const double len = std::hypot(32757.0, 29470.0), ux = 32757.0 / len, uy = 29470.0 / len;
    int inside = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const double along = (x - 10) * ux + (y - 20) * uy,
                         across = std::abs((x - 10) * uy - (y - 20) * ux);
            const double depth = std::min(along, 3072 - across);
            if (std::abs(depth) <= 2) continue;
            ASSERT_EQ(c.bitmap.Pixel(x, y), depth > 0 ? Red : clBlack32) << x << "," << y;
            ++(depth > 0 ? inside : outside);
        }
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);
    for (const QRect& r : c.g.Cache->Rects)
        EXPECT_TRUE(c.bitmap.BoundsRect().contains(r));

    // A sawtooth of 61 thin teeth 6000 lines high and leaning 45 degrees, so that every line holds
    // other spans: on line y tooth j fills the single pixel x = y + 2j, a checkerboard.
    Context saw(40, 40);
    TArrayOfFixedPoint teeth;
    for (int j = -30; j <= 30; ++j) {
        teeth.push_back(Px(2 * j - 3000, -3000));
        teeth.push_back(Px(2 * j + 3000, 3000));
    }
    teeth.push_back(Px(2 * 30 - 3000 + 2, -3000));
    saw.g.FillPathRegion(teeth);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(saw.bitmap.Pixel(x, y), (x - y) % 2 ? clBlack32 : Red) << x << "," << y;
}

TEST(G32InterfaceTest, FillPolygonWritesCoveredPixelsUnblended) {
    Context c;
    c.bitmap.Clear(clWhite32);
    c.g.BrushColor = 0x80FF0000u;
    c.g.FillPolygon(Square(1, 1, 3, 3));
    EXPECT_EQ(c.bitmap.Pixel(1, 1), 0x80FF0000u);
    EXPECT_EQ(c.bitmap.Pixel(2, 2), 0x80FF0000u);
    EXPECT_EQ(c.bitmap.Pixel(3, 3), clWhite32);
    ASSERT_EQ(CachedRows(c.g).Rows.size(), 2u);

    // Drawing onto a smaller bitmap never writes beyond it.
    TBitmap32 small(2, 2, clBlack32);
    c.g.Bitmap = &small;
    c.g.UseCache = true;
    c.g.FillPolygon({});
    EXPECT_EQ(small.Pixel(1, 1), 0x80FF0000u);
    EXPECT_EQ(small.Pixel(0, 0), clBlack32);
}

TEST(G32InterfaceTest, ApplyMaskScalesTrimsAndDrops) {
    Context c;
    c.g.FillPolygon(Square(1, 1, 4, 3));
    TBitmap32 mask(10, 10, 0xFF000000u);
    for (int y = 0; y < 10; ++y) {
        mask.SetPixel(1, y, 0);
        mask.SetPixel(3, y, 0x80000000u);
    }
    mask.SetPixel(2, 2, 0);
    mask.SetPixel(3, 2, 0);
    c.g.ApplyMask(mask);
    // Row 1: column 1 goes, the row starts at 2; row 2: all zero, dropped.
    ASSERT_EQ(CachedRows(c.g).Rows.size(), 1u);
    EXPECT_EQ(CachedRows(c.g).Rows[0], QPoint(2, 1));
    EXPECT_EQ(CachedRows(c.g).Coverage[0], (std::vector<uint8_t>{255, 128}));

    TBitmap32 clear(10, 10, 0);
    c.g.ApplyMask(clear);
    EXPECT_TRUE(CachedRows(c.g).Empty());
}

TEST(G32InterfaceTest, FillBezierNeedsAChainInsideTheBitmap) {
    const TArrayOfFixedPoint curve{Px(1, 1), Px(8, 1), Px(8, 8), Px(1, 8)};
    Context c;
    TArrayOfFixedPoint five = curve;
    five.push_back(Px(1, 1));
    c.g.FillBezier(five);
    EXPECT_TRUE(CachedRows(c.g).Empty());
    c.g.FillBezier({Px(-9, 1), Px(-8, 1), Px(-8, 8), Px(-1, 8)});
    EXPECT_TRUE(CachedRows(c.g).Empty());
    c.g.FillBezier(curve);
    EXPECT_FALSE(CachedRows(c.g).Empty());
    EXPECT_EQ(c.bitmap.Pixel(4, 4), Red);
    EXPECT_EQ(c.bitmap.Pixel(9, 9), clBlack32);
}

TEST(G32InterfaceTest, FlattenBezierSplitsWhileLongerThanEightPixels) {
    TGR32Graphics g;
    TArrayOfFixedPoint flat;
    struct Case {
        TArrayOfFixedPoint points;
        size_t count;
    };
    for (const Case& k : {
             Case{{Px(0, 0), Px(1, 0), Px(2, 0), Px(3, 0)}, 3},    // always split once
             Case{{Px(0, 0), Px(4, 0), Px(8, 0), Px(12, 0)}, 3},   // halves of 6 pixels
             Case{{Px(0, 0), Px(20, 0), Px(40, 0), Px(60, 0)}, 9}, // down to eighths of 7.5 pixels
             Case{{Px(0, 0), Px(0, 0), Px(5, 5), Px(5, 5)}, 2},    // coinciding pairs: kept whole
             Case{{Px(0, 0), Px(1, 1), Px(2, 2)}, 3},              // not a chain: copied
         }) {
        g.FlattenBezier(k.points, flat);
        EXPECT_EQ(flat.size(), k.count);
        EXPECT_EQ(flat.front(), k.points.front());
        EXPECT_EQ(flat.back(), k.points.back());
    }
    g.FlattenBezier({Px(0, 0), Px(4, 0), Px(8, 0), Px(12, 0)}, flat);
    EXPECT_EQ(flat[1], Px(6, 0));

    // A segment beyond the bitmap's left edge is not split.
    TBitmap32 bitmap(4, 4);
    g.Bitmap = &bitmap;
    g.FlattenBezier({Px(-1, 0), Px(-20, 0), Px(-40, 0), Px(-60, 0)}, flat);
    EXPECT_EQ(flat.size(), 2u);
}

TEST(G32InterfaceTest, EllipseAndArcPoints) {
    const auto e = TGR32Graphics::EllipsePoints(Px(0, 0), Px(100, 50));
    ASSERT_EQ(e.size(), 13u);
    EXPECT_EQ(e[0], Px(0, 25));
    EXPECT_EQ(e[1], (TFixedPoint{0, FixedFromInt(25) - 869061}));
    EXPECT_EQ(e[2], (TFixedPoint{FixedFromInt(50) - 1738122, 0}));
    EXPECT_EQ(e[6], Px(100, 25));
    EXPECT_EQ(e[9], Px(50, 50));

    // Start equal to end: the whole ellipse, from angle 0 counter-clockwise, four quarter segments.
    TArrayOfFixedPoint arc;
    TGR32Graphics::ArcPoints(Px(0, 0), Px(200, 100), 0, 0, arc);
    ASSERT_EQ(arc.size(), 13u);
    EXPECT_EQ(arc[0], Px(200, 50));
    EXPECT_EQ(arc[1], (TFixedPoint{FixedFromInt(200), 1467073}));
    EXPECT_EQ(arc[3], Px(100, 0));
    EXPECT_EQ(arc[6], Px(0, 50));
    EXPECT_EQ(arc[9], Px(100, 100));
    EXPECT_EQ(arc[12], Px(200, 50));

    // End before start: round through angle 0 (here from the bottom, through the right, to the top).
    arc.clear();
    TGR32Graphics::ArcPoints(Px(0, 0), Px(200, 100), 1.5 * std::numbers::pi, 0.5 * std::numbers::pi, arc);
    ASSERT_EQ(arc.size(), 7u);
    EXPECT_EQ(arc[0], Px(100, 100));
    EXPECT_EQ(arc[3], Px(200, 50));
    EXPECT_EQ(arc[6], Px(100, 0));

    // A piece too short to matter is dropped; a quarter is one segment.
    arc.clear();
    TGR32Graphics::ArcPoints(Px(0, 0), Px(2, 2), 0, 0.0001, arc);
    EXPECT_TRUE(arc.empty());
    TGR32Graphics::ArcPoints(Px(0, 0), Px(200, 100), 0, std::numbers::pi / 2, arc);
    ASSERT_EQ(arc.size(), 4u);
    EXPECT_EQ(arc[3], Px(100, 0));
}

TEST(G32InterfaceTest, Bounds) {
    TFixedRect r{1, 2, 3, 4};
    PointsBounds({}, r);
    EXPECT_EQ(r, TFixedRect{});
    PointsBounds({Px(3, 1), Px(-2, 5), Px(0, 0)}, r);
    EXPECT_EQ(r, (TFixedRect{FixedFromInt(-2), 0, FixedFromInt(3), FixedFromInt(5)}));
    // The curve's bounds come from its flattened points, not its control points.
    TGR32Graphics g;
    g.BezierBounds({Px(0, 0), Px(0, 40), Px(40, 40), Px(40, 0)}, r);
    EXPECT_EQ(r.Bottom, FixedFromInt(30));
}

TEST(G32InterfaceTest, RectangleFillsInsideAndSmoothsEdges) {
    Context c;
    c.g.Rectangle({Px(1.5, 1.5), Px(4.5, 1.5), Px(4.5, 3.5), Px(1.5, 3.5), Px(1.5, 1.5)});
    EXPECT_EQ(c.bitmap.Pixel(2, 2), Red);
    EXPECT_EQ(c.bitmap.Pixel(3, 2), Red);
    EXPECT_EQ(c.bitmap.Pixel(2, 1), Red); // the top edge's line
    EXPECT_EQ(c.bitmap.Pixel(4, 2), Red); // the right edge's line
    EXPECT_EQ(c.bitmap.Pixel(5, 2), clBlack32);
    EXPECT_EQ(c.bitmap.Pixel(2, 4), clBlack32);
    c.g.Rectangle({Px(1, 1)}); // too few points: nothing

    // Not axis-aligned: the polygon's region of whole pixels, edges smoothed.
    c.bitmap.Clear();
    c.g.Rectangle({Px(5, 1), Px(9, 5), Px(5, 9), Px(1, 5), Px(5, 1)});
    EXPECT_EQ(c.bitmap.Pixel(5, 5), Red);
    EXPECT_EQ(c.bitmap.Pixel(3, 5), Red);
    EXPECT_EQ(c.bitmap.Pixel(1, 1), clBlack32);
    EXPECT_EQ(c.bitmap.Pixel(8, 8), clBlack32);
}

TEST(G32InterfaceTest, FillPathRegion) {
    Context c;
    c.g.FillPathRegion({Px(1, 1), Px(8, 1), Px(8, 8), Px(1, 8)});
    EXPECT_EQ(c.bitmap.Pixel(4, 3), Red);
    EXPECT_EQ(c.bitmap.Pixel(9, 9), clBlack32);
    c.g.FillPathRegion({});
}

TEST(G32InterfaceTest, TypedPaths) {
    Context c;
    c.g.PolyDrawFill({{1, 1}, {3, 1}, {3, 3}, {1, 3}}, {6, 2, 2, 3});
    EXPECT_EQ(c.bitmap.Pixel(1, 1), Red);
    EXPECT_EQ(c.bitmap.Pixel(2, 2), Red);
    EXPECT_EQ(c.bitmap.Pixel(3, 3), clBlack32);

    // Two contours; the second a Bezier triple that closes (flattened to (5,5), (7.25,6.5), (5,8)).
    c.bitmap.Clear();
    c.g.PolyDrawFill({{1, 1}, {3, 1}, {3, 3}, {5, 5}, {8, 5}, {8, 8}, {5, 8}}, {6, 2, 3, 6, 4, 4, 5});
    EXPECT_EQ(c.bitmap.Pixel(2, 1), Red);
    EXPECT_EQ(c.bitmap.Pixel(5, 6), Red);

    // An incomplete triple, mismatched lists and unknown types do no harm.
    c.g.PolyDrawFill({{1, 1}, {3, 1}}, {6, 4});
    c.g.PolyDrawOutline({{1, 1}, {3, 1}, {3, 3}}, {6, 9});
    EXPECT_TRUE(CachedRows(c.g).Empty());

    c.bitmap.Clear();
    c.g.PenWidth = 2 * FixedOne;
    c.g.PolyDrawOutline({{2, 2}, {7, 2}, {7, 7}, {2, 7}}, {6, 2, 2, 3});
    EXPECT_EQ(c.bitmap.Pixel(2, 4), Red); // on the left edge, one pixel each way
    EXPECT_EQ(c.bitmap.Pixel(4, 4), clBlack32);
}

TEST(G32InterfaceTest, PolylineOutlineAndPolyBezier) {
    Context c;
    c.g.PenWidth = 2 * FixedOne;
    c.g.Polyline({Px(1, 3), Px(8, 3), Px(8, 8)});
    EXPECT_EQ(c.bitmap.Pixel(4, 2), Red);
    EXPECT_EQ(c.bitmap.Pixel(8, 6), Red);
    EXPECT_EQ(c.bitmap.Pixel(4, 4), clBlack32);
    EXPECT_FALSE(CachedRows(c.g).Empty());

    c.bitmap.Clear();
    c.g.PolyBezier({{1, 5}, {3, 5}, {6, 5}, {8, 5}});
    EXPECT_EQ(c.bitmap.Pixel(4, 4), Red);
    EXPECT_EQ(c.bitmap.Pixel(4, 2), clBlack32);
    c.g.PolyBezier({{1, 5}, {3, 5}});
    EXPECT_TRUE(CachedRows(c.g).Empty());

    // Without antialiasing: a plain curve through the pixel centres, one pixel high.
    c.bitmap.Clear();
    c.g.Antialiased = false;
    c.g.PolyBezier({{1, 5}, {3, 5}, {6, 5}, {8, 5}});
    EXPECT_EQ(c.bitmap.Pixel(1, 5), Red);
    EXPECT_EQ(c.bitmap.Pixel(8, 5), Red);
    EXPECT_EQ(c.bitmap.Pixel(4, 4), clBlack32);
    EXPECT_EQ(c.bitmap.Pixel(4, 6), clBlack32);
}

TEST(G32InterfaceTest, PointSymbols) {
    TBitmap32 b(8, 8, clBlack32);
    DrawPointSymbol(b, Px(2, 2), 1, FixedOne, Red, 4); // plain filled square from 1 to 3
    EXPECT_EQ(b.Pixel(1, 1), Red);
    EXPECT_EQ(b.Pixel(2, 2), Red);
    EXPECT_EQ(b.Pixel(3, 3), clBlack32);

    b.Clear();
    DrawPointSymbol(b, Px(3, 3), 3, 2 * FixedOne, Red, 0); // plus through 2.5
    EXPECT_EQ(b.Pixel(1, 2), Red);
    EXPECT_EQ(b.Pixel(2, 4), Red);
    EXPECT_EQ(b.Pixel(1, 1), clBlack32);

    b.Clear();
    DrawPointSymbol(b, Px(4, 4), 0, 3 * FixedOne, Red, 7); // antialiased filled circle
    EXPECT_EQ(b.Pixel(4, 4), Red);
    EXPECT_EQ(b.Pixel(0, 0), clBlack32);
}
