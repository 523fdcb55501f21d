#include <gtest/gtest.h>

#include <cmath>

#include "ShapeTestUtil.h"
#include "platform/Errors.h"
#include "studio/vector/GraphicsExt.h"

using namespace shapetest;

namespace {

// Owners that hand their drawing to one kind of point storage.
template <class TStorage> class TStoreShape : public TGraphicBase {
public:
    TStoreShape() : Store(this) { SetSelected(false); }
    TStorage Store;
    void Draw(TBitmap32* bitmap, uint32_t colour) override { Store.Draw(bitmap, colour); }
    void GetBounds(TFixedRect& r) override { Store.GetBounds(r); }
};
using TPolygonShape = TStoreShape<TMetaPolygon>;
using TBezierShape = TStoreShape<TMetaPoly>;

TFixedPoint P(double x, double y) {
    return FixedPoint(x, y);
}

Bytes LegacyRecord(int32_t left, int32_t top, int32_t w, int32_t h, int32_t count, int32_t sharp,
                   int32_t start, int32_t end, uint8_t kind) {
    Bytes b;
    b.i32(left).i32(top).i32(w).i32(h).i32(0).i32(count).i32(sharp).i32(start).i32(end);
    b.f32(1).f32(0).f32(0).f32(1).f32(0).f32(0);
    b.u8(0).u8(0).u8(kind);
    return b;
}

} // namespace

TEST(ShapePointsTest, PolygonHitTest) {
    TPolygonShape s;
    s.Store.Points = {P(0, 0), P(100, 0), P(100, 50), P(0, 50), P(0, 0)};
    s.SetPosition({10, 10});
    s.UpdateTransformation();
    EXPECT_TRUE(s.Store.HitTest(60, 35));   // the centre, though the shape is not filled
    EXPECT_FALSE(s.Store.HitTest(111, 35)); // one pixel beyond the right edge
    EXPECT_FALSE(s.Store.HitTest(60, 9));   // one pixel above
    TPolygonShape empty;
    EXPECT_FALSE(empty.Store.HitTest(0, 0));
}

TEST(ShapePointsTest, FlatBezierIsHitAlongItsOutline) {
    TBezierShape s;
    s.Store.Points = TGR32Graphics::EllipsePoints(P(0, 0), P(100, 0));
    s.SetPosition({0, 20});
    s.UpdateTransformation();
    EXPECT_TRUE(s.Store.HitTest(50, 20));
    EXPECT_TRUE(s.Store.HitTest(5, 20));
    EXPECT_FALSE(s.Store.HitTest(50, 22));
    EXPECT_FALSE(s.Store.HitTest(50, 18));
    // A round ellipse is hit anywhere inside; a list that is not a chain never.
    s.Store.Points = TGR32Graphics::EllipsePoints(P(0, 0), P(100, 60));
    EXPECT_TRUE(s.Store.HitTest(50, 50));
    EXPECT_FALSE(s.Store.HitTest(2, 22)); // beyond the curve, inside its box
    s.Store.Points.pop_back();
    EXPECT_FALSE(s.Store.HitTest(50, 50));
}

TEST(ShapePointsTest, ReadAndWritePoints) {
    TPolygonShape owner;
    TInterPoints plain(&owner);
    TMetaPoly bez(&owner);
    plain.Points = {P(1, 1)};
    bez.Points = {P(1, 1)};
    TMemoryStream zero1 = Stream(Bytes().i32(0)), zero2 = Stream(Bytes().i32(0)),
                  neg = Stream(Bytes().i32(-3));
    plain.ReadPoints(zero1);
    bez.ReadPoints(zero2);
    EXPECT_TRUE(plain.Points.empty());
    EXPECT_EQ(bez.Points.size(), 1u); // a Bezier list keeps its points for a count of 0 or less
    bez.ReadPoints(neg);
    EXPECT_EQ(bez.Points.size(), 1u);

    // A count the stream cannot hold is refused before anything is allocated.
    TMemoryStream huge = Stream(Bytes().i32(0x10000000).i32(1).i32(2));
    EXPECT_THROW(plain.ReadPoints(huge), EFormatError);
    TMemoryStream negative = Stream(Bytes().i32(-1));
    EXPECT_THROW(plain.ReadPoints(negative), EFormatError);

    plain.Points = {P(1.5, -2), P(0, 3)};
    TMemoryStream out;
    plain.WritePoints(out);
    EXPECT_EQ(out.Data(), Bytes().i32(2).i32(0x18000).i32(-0x20000).i32(0).i32(0x30000).v);
    out.SetPosition(0);
    bez.ReadPoints(out);
    EXPECT_EQ(bez.Points, plain.Points);
}

TEST(ShapePointsTest, LegacyEllipseRecord) {
    TBezierShape s;
    s.SetDataLayer(3);
    s.SetTypeCode(3);
    Bytes body = LegacyRecord(10, 20, 100, 50, 0, 0, 0, 0, 3);
    TMemoryStream in = Stream(body);
    s.Store.ReadLegacyOutline(in, 3);
    EXPECT_EQ(in.Remaining(), 0);
    ASSERT_EQ(s.Store.Points.size(), 13u);
    EXPECT_EQ(s.Width, 100);
    EXPECT_EQ(s.Height, 50);
    EXPECT_EQ(s.Position, (TSinglePoint{10, 20}));
    EXPECT_EQ(s.Pivot, (TSinglePoint{50, 25}));
    EXPECT_EQ(s.GetTypeCode(), 6);
    EXPECT_EQ(s.GetDataLayer(), 0);
    EXPECT_EQ(s.Store.Points[0], P(0, 25));
    EXPECT_EQ(s.Store.Points[3], P(50, 0));
    EXPECT_EQ(s.Store.Points[6], P(100, 25));
}

TEST(ShapePointsTest, LegacyArcRecordExchangesAngles) {
    TBezierShape s;
    TMemoryStream in = Stream(LegacyRecord(0, 0, 100, 100, 0, 0, 270, 90, 4));
    s.Store.ReadLegacyOutline(in, 0);
    // From 90° (the top) through 180° to 270° (the bottom): the left half of the circle.
    ASSERT_GE(s.Store.Points.size(), 4u);
    EXPECT_NEAR(s.Width, 50, 1);
    EXPECT_NEAR(s.Height, 100, 1);
    EXPECT_NEAR(s.Position.X, 0, 1);
    const TFixedPoint first = s.Store.Points.front(), last = s.Store.Points.back();
    EXPECT_NEAR(FixedToFloat(first.X), 50, 1); // the top
    EXPECT_NEAR(FixedToFloat(first.Y), 0, 1);
    EXPECT_NEAR(FixedToFloat(last.X), 50, 1); // the bottom
    EXPECT_NEAR(FixedToFloat(last.Y), 100, 1);
    EXPECT_EQ(s.GetTypeCode(), 6);

    // Angles no outline can have are a corrupt record.
    TMemoryStream bad = Stream(LegacyRecord(0, 0, 100, 100, 0, 0, 0, 2000000000, 4));
    EXPECT_THROW(s.Store.ReadLegacyOutline(bad, 0), EFormatError);
    TMemoryStream cut = Stream(Bytes().i32(1).i32(2));
    EXPECT_THROW(s.Store.ReadLegacyOutline(cut, 0), EReadError);
}

TEST(ShapePointsTest, LegacyPolygonAndStarRecords) {
    TPolygonShape s;
    TMemoryStream in = Stream(LegacyRecord(10, 20, 100, 60, 4, 0, 0, 0, 1));
    s.Store.ReadLegacyOutline(in, 4);
    // A polygon of diameter 100 about the rectangle's centre (60, 50); the height enters only there.
    ASSERT_EQ(s.Store.Points.size(), 5u);
    EXPECT_EQ(s.Width, 100);
    EXPECT_EQ(s.Height, 100);
    EXPECT_EQ(s.Position, (TSinglePoint{10, 0}));
    EXPECT_EQ(s.GetTypeCode(), 11);
    EXPECT_NEAR(FixedToFloat(s.Store.Points[0].X), 50, 1e-4);
    EXPECT_NEAR(FixedToFloat(s.Store.Points[0].Y), 0, 1e-4);
    EXPECT_NEAR(FixedToFloat(s.Store.Points[1].X), 100, 1e-4);
    EXPECT_NEAR(FixedToFloat(s.Store.Points[1].Y), 50, 1e-4);

    TPolygonShape star;
    TMemoryStream st = Stream(LegacyRecord(0, 0, 100, 100, 5, 38, 0, 0, 2));
    star.Store.ReadLegacyOutline(st, 5);
    ASSERT_EQ(star.Store.Points.size(), 11u);
    EXPECT_EQ(star.Store.Points.front(), star.Store.Points.back());
    EXPECT_EQ(star.GetTypeCode(), 11);

    TMemoryStream absurd = Stream(LegacyRecord(0, 0, 100, 100, 0x7FFFFFFF, 38, 0, 0, 2));
    EXPECT_THROW(star.Store.ReadLegacyOutline(absurd, 5), EFormatError);
}

TEST(ShapePointsTest, NormalizeBakesTheParent) {
    TPolygonShape s;
    s.Store.Points = {P(0, 0), P(10, 0), P(10, 10), P(0, 0)};
    s.SetPosition({5, 5});
    s.SetScale({2, 2});
    s.SetPivot({5, 5});
    const auto before = s.Store.Points;
    s.Store.Normalize();
    EXPECT_EQ(s.Store.Points, before); // no parent: nothing changes
    EXPECT_EQ(s.Scale, (TSinglePoint{2, 2}));

    TShapeTransformation parent;
    parent.Translate(100, 0);
    s.SetParent(&parent);
    s.Store.Normalize();
    // Canvas corners (0, 0)-(20, 20) moved by the parent to (100, 0)-(120, 20).
    EXPECT_EQ(s.Scale, (TSinglePoint{1, 1}));
    EXPECT_EQ(s.Angle, 0);
    EXPECT_EQ(s.Position, (TSinglePoint{100, 0}));
    EXPECT_EQ(s.Width, 20);
    EXPECT_EQ(s.Pivot, (TSinglePoint{10, 10}));
    EXPECT_EQ(s.Store.Points[2], P(20, 20));
    EXPECT_EQ(s.ParentTransformation, &parent); // the group clears it
}

TEST(ShapePointsTest, PlaybackRecoloursFillAndOutline) {
    TPolygonShape s;
    s.Store.Points = {P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)};
    s.SetPosition({5, 5});
    s.SetFilled(true);
    s.SetPenWidth(3 * FixedOne);
    TBitmap32 bmp(30, 30, clBlack32);
    s.Draw(&bmp, 0x0000FF);                    // red
    EXPECT_EQ(bmp.Pixel(10, 10), 0xFFFF0000u); // inside
    EXPECT_EQ(bmp.Pixel(4, 10), 0xFFFF0000u);  // the pen's half beyond the edge
    s.SetLiveDraw(false);
    s.SetCached(true, &bmp);
    s.Store.Points.clear(); // playback does not look at the points
    bmp.Clear(clBlack32);
    s.Draw(&bmp, 0x00FF00); // green
    EXPECT_EQ(bmp.Pixel(10, 10), 0xFF00FF00u);
    EXPECT_EQ(bmp.Pixel(4, 10), 0xFF00FF00u);
    EXPECT_EQ(bmp.Pixel(25, 25), clBlack32);
}
