/*
 * Tests the polygon, star, arc, polyline and Bezier shapes in three areas: the outline points each
 * shape derives from its parameters, hit testing and open versus closed drawing, and reading and
 * writing records in both the version-6 form and the legacy form. Records are built with the
 * shapetest byte builders. ReadRecord reads the shape header first and hands the rest of the
 * stream to TGraphicBaseFactory. Saved writes the shape back, so a round trip can be checked byte
 * for byte against the input. Truncated copies of each record are also fed to the reader to check
 * that they are refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ShapeTestUtil.h"
#include "platform/Errors.h"
#include "studio/vector/GraphicBaseFactory.h"
#include "studio/vector/GraphicsExt.h"

using namespace shapetest;

namespace {

// Takes pixel coordinates as doubles and returns a fixed-point point for comparing against shape
// points.
TFixedPoint P(double x, double y) {
    return FixedPoint(x, y);
}

// The header must be consumed before CreateGraphic sees the stream. newForm selects version-6
// parsing when true. The optional left receives the unread byte count, so a test can check that a
// record was read exactly to its end (0) or stopped early (for example, 4).
std::unique_ptr<TGraphicBase> ReadRecord(const Bytes& record, bool newForm, int64_t* left = nullptr) {
    TMemoryStream in = Stream(record);
    TShapeHeader h;
    h.Read(in);
    auto shape = TGraphicBaseFactory::CreateGraphic(h, in, newForm, nullptr);
    if (left) *left = in.Remaining();
    return shape;
}

// legacy chooses SaveOldRecord over SaveToStream. The bytes written are returned for exact
// comparison.
std::vector<uint8_t> Saved(TGraphicBase& s, bool legacy = false) {
    TMemoryStream out;
    if (legacy)
        s.SaveOldRecord(out);
    else
        s.SaveToStream(out);
    return out.Data();
}

// The default tolerance is one fixed-point unit (1/65536), so values that fall on the pixel grid
// pass despite rounding.
void ExpectNear(TFixedPoint p, double x, double y, double tol = 1.0 / 65536) {
    EXPECT_NEAR(FixedToFloat(p.X), x, tol);
    EXPECT_NEAR(FixedToFloat(p.Y), y, tol);
}

double Dist(TFixedPoint p, double cx, double cy) {
    return std::hypot(FixedToFloat(p.X) - cx, FixedToFloat(p.Y) - cy);
}

// Writes a point count followed by x and y pairs shifted into 16.16 fixed point, so 5 is written
// as 327680.
Bytes Points(std::initializer_list<std::pair<int, int>> pts) {
    Bytes b;
    b.i32(int32_t(pts.size()));
    for (auto [x, y] : pts)
        b.i32(x << 16).i32(y << 16);
    return b;
}

// Builds a legacy outline body: box, a zero, count, sharpness, start and end angles, six floats
// and three bytes. The last byte is the kind, which the tests set to 1 for a polygon, 2 for a
// star, 3 for an ellipse and 4 for an arc.
Bytes Outline(int32_t left, int32_t top, int32_t w, int32_t h, int32_t count, int32_t sharp, int32_t start,
              int32_t end, uint8_t kind) {
    Bytes b;
    b.i32(left).i32(top).i32(w).i32(h).i32(0).i32(count).i32(sharp).i32(start).i32(end);
    b.f32(1).f32(0).f32(0).f32(1).f32(0).f32(0).u8(0).u8(0).u8(kind);
    return b;
}

} // namespace

// The four corners start at the top and run clockwise on screen: (50,0), (100,50), (50,100),
// (0,50). The first corner is repeated to close the outline, giving 5 points, and the pivot is the
// centre of the 100 × 100 box.
TEST(ShapePolyTest, RegularPolygonPoints) {
    TPolygon p;
    p.CornerCount = 4;
    p.Diameter = 100;
    p.Width = p.Height = 100;
    p.UpdatePoints();
    ASSERT_EQ(p.Points.Points.size(), 5u);
    ExpectNear(p.Points.Points[0], 50, 0);
    ExpectNear(p.Points.Points[1], 100, 50);
    ExpectNear(p.Points.Points[2], 50, 100);
    ExpectNear(p.Points.Points[3], 0, 50);
    EXPECT_EQ(p.Points.Points[4], p.Points.Points[0]);
    EXPECT_EQ(p.Pivot, (TSinglePoint{50, 50}));
}

TEST(ShapePolyTest, StarPoints) {
    struct Case {
        int sharpness;
        double inner;
    };
    // The inner radius is the sharpness percentage of the outer radius 50, so 38 gives 19, 100
    // gives 50 and 0 collapses the inner points to the centre.
    for (const Case c : {Case{38, 19}, Case{100, 50}, Case{0, 0}}) {
        TPolyStar s;
        s.PointCount = 5;
        s.Diameter = 100;
        s.Sharpness = c.sharpness;
        s.UpdatePoints();
        const auto& pts = s.Points.Points;
        // Five tips and five inner points, plus the repeated first point, make 11 points. The odd
        // indices are the inner points.
        ASSERT_EQ(pts.size(), 11u);
        EXPECT_EQ(pts.front(), pts.back());
        for (size_t i = 0; i < pts.size(); ++i)
            EXPECT_NEAR(Dist(pts[i], 50, 50), i % 2 ? c.inner : 50, 1e-3) << c.sharpness << " " << i;
        if (c.sharpness == 38) {
            // Point 1 lies 36° clockwise from the top.
            const double a =
                std::atan2(FixedToFloat(pts[1].X) - 50, 50 - FixedToFloat(pts[1].Y)) * 180 / std::numbers::pi;
            EXPECT_NEAR(a, 36, 1e-3);
        }
    }
}

TEST(ShapePolyTest, ArcPoints) {
    TArc a;
    a.ArcWidth = a.ArcHeight = 100;
    a.StartAngle = 0;
    a.EndAngle = 90;
    a.UpdatePoints();
    // Angle 0 is at the right edge (100,50) and 90 is at the top (50,0), so angles run
    // counterclockwise on screen. A quarter turn takes one cubic segment, which is 4 points.
    ASSERT_EQ(a.Points.Points.size(), 4u); // one cubic segment
    ExpectNear(a.Points.Points.front(), 100, 50, 1e-4);
    ExpectNear(a.Points.Points.back(), 50, 0, 1e-4);

    // From 90° past 360° to 0°: three quarters through 180° (left) and 270° (bottom).
    a.StartAngle = 90;
    a.EndAngle = 0;
    a.UpdatePoints();
    const auto& pts = a.Points.Points;
    // Any number of cubic segments has 3n + 1 points. A sweep of 270 degrees needs more than one
    // segment.
    ASSERT_EQ((pts.size() - 1) % 3, 0u);
    ExpectNear(pts.front(), 50, 0, 1e-4);
    ExpectNear(pts.back(), 100, 50, 1e-4);
    TGR32Graphics g;
    TArrayOfFixedPoint flat;
    // Flattening the Bezier lets the test check which parts of the circle the path actually
    // visits, not just its control points.
    g.FlattenBezier(pts, flat);
    double left = 1e9, bottom = 1e9;
    bool topRight = false;
    for (const auto& q : flat) {
        left = std::min(left, Dist(q, 0, 50));
        bottom = std::min(bottom, Dist(q, 50, 100));
        topRight |= FixedToFloat(q.X) > 60 && FixedToFloat(q.Y) < 40;
    }
    EXPECT_LT(left, 5); // within the flattening's spacing
    EXPECT_LT(bottom, 5);
    EXPECT_FALSE(topRight); // the quarter from 0° to 90° is left out

    // Angles no property sheet gives make no outline instead of endless pieces.
    a.EndAngle = 1e30f;
    a.UpdatePoints();
    EXPECT_TRUE(a.Points.Points.empty());
}

TEST(ShapePolyTest, OpenPolylineHits) {
    TPolyLine l;
    l.SetCanvasPoints({P(10, 10), P(110, 10), P(110, 60)});
    // Position is the top-left corner of the points' bounding box. The pivot is half the box's
    // size: 100 × 50 gives (50, 25).
    EXPECT_EQ(l.Position, (TSinglePoint{10, 10}));
    EXPECT_EQ(l.Pivot, (TSinglePoint{50, 25}));
    l.UpdateTransformation();
    EXPECT_TRUE(l.HitTest(100, 20));  // inside the area the points enclose, far from the open side
    // x = 112 is 2 pixels from the segment at x = 110, which is inside the band. In the next
    // check, x = 115 is 5 pixels away, which is outside it.
    EXPECT_TRUE(l.HitTest(112, 40));  // beside the last segment, within (1 + 4) / 2 pixels
    EXPECT_FALSE(l.HitTest(115, 40)); // beyond the band
    EXPECT_FALSE(l.HitTest(20, 50));  // below the chord, away from every segment

    TArrayOfFixedPoint nodes;
    GetNodePoints(l, nodes);
    EXPECT_EQ(nodes, (TArrayOfFixedPoint{P(10, 10), P(110, 10), P(110, 60)}));
    TPolygon polygon;
    // GetNodePoints replaces the list rather than appending to it, since the three polyline nodes
    // are gone afterwards.
    GetNodePoints(polygon, nodes);
    EXPECT_TRUE(nodes.empty());
}

TEST(ShapePolyTest, DrawnOpenOrClosed) {
    // A polyline is drawn open, a polygon closed: the closing side shows only for the polygon.
    TPolyLine l;
    l.SetSelected(false);
    // The square's sides land at x = 5.5 and x = 25.5 after the position shift. Pixel 25 lies on
    // the right side and pixel 5 on the left, closing side.
    l.Points.Points = {P(0, 0), P(20, 0), P(20, 20), P(0, 20)};
    l.SetPosition({5.5f, 5.5f});
    TBitmap32 bmp(40, 40, clBlack32);
    l.Draw(&bmp, 0x0000FF);
    EXPECT_NE(bmp.Pixel(25, 15), clBlack32);
    EXPECT_EQ(bmp.Pixel(5, 15), clBlack32);
    TPolygon g;
    g.SetSelected(false);
    g.Points.Points = {P(0, 0), P(20, 0), P(20, 20), P(0, 20), P(0, 0)};
    g.SetPosition({5.5f, 5.5f});
    bmp.Clear(clBlack32);
    g.Draw(&bmp, 0x0000FF);
    EXPECT_NE(bmp.Pixel(5, 15), clBlack32);
    // The polygon is drawn only as an outline, so its interior stays black.
    EXPECT_EQ(bmp.Pixel(15, 15), clBlack32);
}

TEST(ShapePolyStreamTest, VersionSixRecords) {
    struct Case {
        const char* what;
        Bytes record;
    };
    const Bytes common = CommonPart(3, 4, 5, 5, 10, 10);
    const Case cases[] = {
        {"polygon",
         Header(4).add(common).add(Points({{5, 0}, {10, 5}, {5, 10}, {0, 5}, {5, 0}})).i32(4).i32(10)},
        {"star", Header(5).add(common).add(Points({{5, 0}, {6, 4}, {5, 0}})).i32(5).i32(38).i32(10)},
        {"polyline", Header(11).add(common).add(Points({{0, 0}, {10, 10}})).u8(1)},
        {"bezier", Header(6).add(common).add(Points({{0, 0}, {3, 0}, {7, 10}, {10, 10}}))},
        {"arc", Header(0)
                    .add(common)
                    .add(Points({{10, 5}, {10, 8}, {8, 10}, {5, 10}}))
                    .i32(10)
                    .i32(10)
                    .f32(0)
                    .f32(90)},
    };
    for (const Case& c : cases) {
        int64_t left = -1;
        auto shape = ReadRecord(c.record, true, &left);
        ASSERT_NE(shape, nullptr) << c.what;
        EXPECT_EQ(left, 0) << c.what;
        // The byte at offset 36 of each record is taken as its type code, which is where Header
        // places it.
        EXPECT_EQ(shape->GetTypeCode(), c.record.v[36]) << c.what;
        EXPECT_EQ(shape->Position, (TSinglePoint{3, 4})) << c.what;
        // Saving the read shape, and saving a clone of it, must both reproduce the input exactly.
        // This covers every trailing field of each shape.
        EXPECT_EQ(Saved(*shape), c.record.v) << c.what;
        auto copy = shape->Clone();
        EXPECT_EQ(Saved(*copy), c.record.v) << c.what;
    }
    auto star = ReadRecord(cases[1].record, true);
    EXPECT_EQ(dynamic_cast<TPolyStar*>(star.get())->Sharpness, 38);
    EXPECT_EQ(dynamic_cast<TPolyStar*>(star.get())->Diameter, 10);
    auto arc = ReadRecord(cases[4].record, true);
    EXPECT_EQ(dynamic_cast<TArc*>(arc.get())->EndAngle, 90);
    auto line = ReadRecord(cases[2].record, true);
    EXPECT_EQ(dynamic_cast<TPolyLine*>(line.get())->CurveFlag, 1);

    // Counts: a Bezier count of 0 keeps no points for a new shape; a polygon count beyond the record
    // is refused; a cut record raises the stream error.
    int64_t left = -1;
    auto empty = ReadRecord(Header(6).add(common).i32(0), true, &left);
    EXPECT_TRUE(dynamic_cast<TPolyBezier*>(empty.get())->Points.Points.empty());
    // A count of 99 with only one integer after it is refused as a format error before reading
    // begins. A record merely cut short, as below, raises the read error instead.
    EXPECT_THROW(ReadRecord(Header(4).add(common).i32(99).i32(0), true), EFormatError);
    Bytes cut = cases[0].record;
    cut.v.pop_back();
    EXPECT_THROW(ReadRecord(cut, true), EReadError);
}

TEST(ShapePolyStreamTest, LegacyRecordsBecomeCurvesAndPolylines) {
    int64_t left = -1;
    // Legacy star: a polyline of the star's outline, type code 11.
    auto star = ReadRecord(Header(5).add(Outline(0, 0, 100, 100, 5, 38, 0, 0, 2)), false, &left);
    auto* pl = dynamic_cast<TPolyLine*>(star.get());
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(pl->GetTypeCode(), 11);
    EXPECT_EQ(pl->Points.Points.size(), 11u);

    // Legacy polygon: a polyline too.
    auto polygon = ReadRecord(Header(4).add(Outline(0, 0, 50, 50, 6, 0, 0, 0, 1)), false);
    ASSERT_NE(dynamic_cast<TPolyLine*>(polygon.get()), nullptr);
    EXPECT_EQ(polygon->GetTypeCode(), 11);
    EXPECT_EQ(dynamic_cast<TPolyLine*>(polygon.get())->Points.Points.size(), 7u);

    // Legacy arc: a Bezier curve, its stored path skipped.
    Bytes arcRecord =
        Header(0).add(Outline(0, 0, 100, 100, 0, 0, 0, 90, 4)).i32(1).raw({1, 2, 3, 4, 5, 6, 7, 8, 9});
    auto arc = ReadRecord(arcRecord, false, &left);
    ASSERT_NE(dynamic_cast<TPolyBezier*>(arc.get()), nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(arc->GetTypeCode(), 6);
    EXPECT_EQ(dynamic_cast<TPolyBezier*>(arc.get())->Points.Points.size(), 4u);
    // The arc from 0 to 90 degrees in a 100-pixel box spans (50,0) to (100,50), so its box starts
    // at (50,0).
    EXPECT_EQ(arc->Position, (TSinglePoint{50, 0}));

    // Legacy polyline: the header alone.
    auto bare = ReadRecord(Header(11).i32(12345), false, &left);
    ASSERT_NE(dynamic_cast<TPolyLine*>(bare.get()), nullptr);
    EXPECT_EQ(left, 4);

    // Legacy Bezier body: points in 1/100 pixel, the box follows the curve.
    auto bez = ReadRecord(
        Header(6).i32(4).i32(1000).i32(2000).i32(1000).i32(3000).i32(3000).i32(3000).i32(3000).i32(2000),
        false, &left);
    auto* pb = dynamic_cast<TPolyBezier*>(bez.get());
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(pb->Position.X, 10);
    EXPECT_EQ(pb->Points.Points[0], P(0, 0));
    EXPECT_EQ(pb->Points.Points[3], P(20, 0));
    EXPECT_EQ(pb->GetDataLayer(), 0);
    auto none = ReadRecord(Header(6).i32(0), false);
    EXPECT_TRUE(dynamic_cast<TPolyBezier*>(none.get())->Points.Points.empty());
}

TEST(ShapePolyStreamTest, LegacyEllipseComesBackAsBezier) {
    // An outline of kind 3 has a box at (10,20) of 100 × 50, followed by a zero count.
    Bytes old = Header(3).add(Outline(10, 20, 100, 50, 0, 0, 0, 0, 3)).i32(0);
    auto ellipse = ReadRecord(old, false);
    ASSERT_NE(dynamic_cast<TEllipse*>(ellipse.get()), nullptr);
    const std::vector<uint8_t> v6 = Saved(*ellipse);
    // The ellipse is written in version-6 form and read back as a Bezier curve with the same
    // points and position.
    auto again = ReadRecord(Bytes{v6}, true);
    auto* bez = dynamic_cast<TPolyBezier*>(again.get());
    ASSERT_NE(bez, nullptr);
    EXPECT_EQ(bez->Points.Points, dynamic_cast<TEllipse*>(ellipse.get())->Points.Points);
    EXPECT_EQ(bez->Position, (TSinglePoint{10, 20}));
}

TEST(ShapePolyStreamTest, LegacyBezierBodies) {
    // Four polyline vertices are written as 10 Bezier points with every control point on a vertex.
    TPolyLine l;
    l.Points.Points = {P(0, 0), P(1, 0), P(1, 1), P(0, 1)};
    l.SetPenWidth(2 * FixedOne);
    Bytes expected = Header(6, 2).i32(10);
    // Each segment writes its first control point on its start vertex, then its second control
    // point and end point both on the end vertex. Three segments and the start point give 1 + 3 ×
    // 3 = 10 points.
    for (auto [x, y] : {std::pair{0, 0},
                        {0, 0},
                        {100, 0},
                        {100, 0},
                        {100, 0},
                        {100, 100},
                        {100, 100},
                        {100, 100},
                        {0, 100},
                        {0, 100}})
        expected.i32(x).i32(y); // 65536 ÷ 655 = 100
    EXPECT_EQ(Saved(l, true), expected.v);

    TPolygon empty;
    // An empty shape writes only a zero count. A single point is written without added control
    // points.
    EXPECT_EQ(Saved(empty, true), Header(6, 1).i32(0).v);
    TPolyStar single;
    single.Points.Points = {P(2, 0)};
    EXPECT_EQ(Saved(single, true), Header(6, 1).i32(1).i32(200).i32(0).v);

    // Bezier curves and arcs write their points as they are, through the transformation.
    TArc arc;
    arc.Points.Points = {P(0, 0), P(1, 0), P(1, 1), P(-1, 1)};
    arc.SetPosition({1, 0});
    // With the position at (1,0), each point shifts one pixel right before scaling: (-1,1) becomes
    // (0,100).
    EXPECT_EQ(Saved(arc, true),
              Header(6, 1).i32(4).i32(100).i32(0).i32(200).i32(0).i32(200).i32(100).i32(0).i32(100).v);
}

TEST(ShapePolyStreamTest, EveryCutRecordIsRefused) {
    const Bytes common = CommonPart(3, 4, 5, 5, 10, 10);
    const std::pair<Bytes, bool> records[] = {
        {Header(1).add(common).add(Points({{0, 0}, {1, 1}})), true},
        {Header(2).add(common).add(Points({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}})), true},
        {Header(3).add(common).add(Points({{0, 0}, {1, 0}, {1, 1}, {0, 1}})), true},
        {Header(4).add(common).add(Points({{5, 0}, {0, 5}})).i32(4).i32(10), true},
        {Header(5).add(common).add(Points({{5, 0}, {0, 5}})).i32(5).i32(38).i32(10), true},
        {Header(11).add(common).add(Points({{0, 0}, {10, 10}})).u8(1), true},
        {Header(0)
             .add(common)
             .add(Points({{10, 5}, {10, 8}, {8, 10}, {5, 10}}))
             .i32(10)
             .i32(10)
             .f32(0)
             .f32(90),
         true},
        {Header(1).i32(1).i32(2).i32(3).i32(4), false},
        {Header(2).i32(1).i32(150).i32(250), false},
        {Header(3).add(Outline(0, 0, 10, 10, 0, 0, 0, 0, 3)).i32(1).raw({1, 2, 3, 4, 5, 6, 7, 8, 9}), false},
        {Header(5).add(Outline(0, 0, 10, 10, 5, 38, 0, 0, 2)), false},
        {Header(6).i32(1).i32(150).i32(250), false},
    };
    for (const auto& [record, newForm] : records) {
        ASSERT_NE(ReadRecord(record, newForm), nullptr) << int(record.v[36]);
        // Every prefix of 40 bytes or more, up to one byte short of the whole record, must throw.
        // This applies to both version-6 and legacy records, and the whole record is first checked
        // to read successfully.
        for (size_t cut = 40; cut < record.v.size(); ++cut) {
            Bytes part;
            part.v.assign(record.v.begin(), record.v.begin() + std::ptrdiff_t(cut));
            EXPECT_THROW(ReadRecord(part, newForm), EVexoError) << int(record.v[36]) << " cut at " << cut;
        }
    }
}
