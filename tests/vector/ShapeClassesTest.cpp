#include <gtest/gtest.h>

#include "ShapeTestUtil.h"
#include "platform/Errors.h"
#include "studio/vector/GraphicBaseFactory.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/GraphicBaseList.h"
#include "studio/vector/GraphicsExt.h"

using namespace shapetest;

namespace {

TFixedPoint P(double x, double y) {
    return FixedPoint(x, y);
}

// Reads one shape record (header, then the body in the given form) through the factory.
std::unique_ptr<TGraphicBase> ReadRecord(const Bytes& record, bool newForm, int64_t* left = nullptr) {
    TMemoryStream in = Stream(record);
    TShapeHeader h;
    h.Read(in);
    auto shape = TGraphicBaseFactory::CreateGraphic(h, in, newForm, nullptr);
    if (left) *left = in.Remaining();
    return shape;
}

std::vector<uint8_t> Saved(TGraphicBase& s, bool legacy = false) {
    TMemoryStream out;
    if (legacy)
        s.SaveOldRecord(out);
    else
        s.SaveToStream(out);
    return out.Data();
}

} // namespace

TEST(ShapeLineTest, EndPointsMakeTheBox) {
    TLine line;
    line.SetEndPoints(P(10, 40), P(30, 20));
    EXPECT_EQ(line.Points.Points[0], P(0, 20));
    EXPECT_EQ(line.Points.Points[1], P(20, 0));
    EXPECT_EQ(line.Position, (TSinglePoint{10, 20}));
    EXPECT_EQ(line.Width, 20);
    EXPECT_EQ(line.Height, 20);
    EXPECT_EQ(line.Pivot, (TSinglePoint{10, 10}));

    // A horizontal line is one pixel high by the minimum rule, and so are its bounds.
    TLine flat;
    flat.SetEndPoints(P(5, 7), P(25, 7));
    EXPECT_EQ(flat.Height, 1);
    TFixedRect b;
    flat.GetBounds(b);
    EXPECT_EQ(b, (TFixedRect{P(5, 7).X, P(5, 7).Y, P(25, 7).X, P(5, 8).Y}));
    QRect r;
    flat.GetBoundsRect(r);
    EXPECT_EQ(r, QRect(5, 7, 20, 1));

    // Dragging one end keeps the other in place on the canvas.
    line.MoveEndPoint(P(50, 60));
    TArrayOfPoint ends;
    line.GetScreenPoints(ends);
    EXPECT_EQ(ends, (TArrayOfPoint{QPoint(10, 40), QPoint(50, 60)}));
    line.MoveStartPoint(P(0, 0));
    line.GetScreenPoints(ends);
    EXPECT_EQ(ends, (TArrayOfPoint{QPoint(0, 0), QPoint(50, 60)}));
}

TEST(ShapeLineTest, HitToleranceFollowsThePen) {
    struct Case {
        TFixed pen;
        int beside;
        bool hit;
    };
    // Pen 1.0: a widening pen of 5 pixels; pen 3.5: 3 + 4 = 7 pixels.
    for (const Case c : {Case{FixedOne, 2, true}, Case{FixedOne, 3, false},
                         Case{3 * FixedOne + FixedHalf, 3, true}, Case{3 * FixedOne + FixedHalf, 4, false}}) {
        TLine line;
        line.SetEndPoints(P(10, 20), P(60, 20));
        line.SetPenWidth(c.pen);
        EXPECT_EQ(line.HitTest(30, 20 + c.beside), c.hit) << c.pen << " " << c.beside;
        EXPECT_EQ(line.HitTest(30, 20 - c.beside), c.hit) << c.pen << " " << c.beside;
    }
    // The view scale and shift apply: hit tests work in view coordinates.
    TLayerCollection view{2, 2, 100, 0};
    TLine line(&view);
    line.SetEndPoints(P(10, 20), P(60, 20));
    EXPECT_TRUE(line.HitTest(100 + 60, 40));
    EXPECT_FALSE(line.HitTest(60, 40));
}

TEST(ShapeLineTest, SelectedLineShowsEndSquares) {
    TLine line;
    line.SetEndPoints(P(10, 10), P(30, 10));
    TBitmap32 bmp(40, 40, clBlack32);
    line.DrawWithState(&bmp);
    EXPECT_EQ(bmp.Pixel(7, 7), 0xFFFFFFFFu);
    EXPECT_EQ(bmp.Pixel(12, 12), 0xFFFFFFFFu);
    EXPECT_EQ(bmp.Pixel(13, 12), clBlack32);
    EXPECT_EQ(bmp.Pixel(27, 12), 0xFFFFFFFFu);
    EXPECT_GT(RedComponent(bmp.Pixel(20, 10)), 100); // the segment in the red pen
    EXPECT_EQ(GreenComponent(bmp.Pixel(20, 10)), 0);
    EXPECT_EQ(bmp.Pixel(20, 7), clBlack32); // no box handle at the middle of the top edge
    EXPECT_TRUE(line.ScreenPoints.empty());

    // A filled line still draws in its pen colour.
    line.SetSelected(false);
    line.SetFilled(true);
    line.SetBrushColor(0x00FF00);
    bmp.Clear(clBlack32);
    line.DrawWithState(&bmp);
    EXPECT_GT(RedComponent(bmp.Pixel(20, 10)), 100);
    EXPECT_EQ(GreenComponent(bmp.Pixel(20, 10)), 0);
}

TEST(ShapeLineTest, PlaybackFromTheCacheKeepsThinLines) {
    TLine line;
    line.SetSelected(false);
    line.SetEndPoints(P(2, 5.5), P(20, 5.5));
    TBitmap32 bmp(30, 10, clBlack32);
    line.SetLiveDraw(false);
    line.Draw(&bmp, 0x0000FF);
    line.SetCached(true, &bmp);
    bmp.Clear(clBlack32);
    line.Draw(&bmp, 0x00FF00);
    EXPECT_EQ(bmp.Pixel(10, 5), 0xFF00FF00u);
}

TEST(ShapeLineTest, ClonesRoundLinesButNotRectangles) {
    TLine line;
    line.Points.Points = {P(1.4, 2.6), P(10.6, 3.5)};
    line.SetPenColor(0x112233);
    auto copy = line.Clone();
    auto* l = dynamic_cast<TLine*>(copy.get());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Points.Points[0], P(1, 3));
    EXPECT_EQ(l->Points.Points[1], P(11, 3)); // halves round down
    EXPECT_EQ(l->GetPenColor(), 0x112233u);
    EXPECT_EQ(l->LayerCollection, nullptr);
    // The undo records' copy keeps the points as they are.
    auto exact = line.Duplicate();
    EXPECT_EQ(dynamic_cast<TLine*>(exact.get())->Points.Points, line.Points.Points);

    TRectangle rect;
    rect.Points.Points = {P(0.25, 0), P(10.5, 0), P(10.5, 5.75), P(0.25, 5.75), P(0.25, 0)};
    auto rc = rect.Clone();
    EXPECT_EQ(dynamic_cast<TRectangle*>(rc.get())->Points.Points, rect.Points.Points);

    TEllipse e;
    e.Points.Points = {P(0.6, 0.5)};
    auto ec = e.Clone();
    EXPECT_EQ(dynamic_cast<TEllipse*>(ec.get())->Points.Points, (TArrayOfFixedPoint{P(1, 0)}));
}

TEST(ShapeLineTest, BakeTransformMakesCanvasPoints) {
    TLine line;
    line.SetEndPoints(P(10, 10), P(30, 10));
    line.SetAngle(-90); // clockwise on the screen about the centre (20, 10)
    line.UpdateTransformation();
    TArrayOfPoint before;
    line.GetScreenPoints(before);
    line.BakeTransform();
    EXPECT_EQ(line.Angle, 0);
    EXPECT_EQ(line.BaseMatrix, IdentityMatrix);
    TArrayOfPoint after;
    line.GetScreenPoints(after);
    EXPECT_EQ(after, before);
    // The line is one pixel high by the minimum rule, so its pivot lies half a pixel down.
    EXPECT_EQ(before, (TArrayOfPoint{QPoint(20, 0), QPoint(20, 20)}));
    EXPECT_EQ(line.Position, (TSinglePoint{20.5f, 0.5f}));
    EXPECT_EQ(line.Points.Points, (TArrayOfFixedPoint{P(0, 0), P(0, 20)}));
}

TEST(ShapeStreamTest, LineRecords) {
    // Version 6: header, common part, count 2, then the two fixed points.
    const Bytes record = Header(1, 2 * FixedOne)
                             .add(CommonPart(10, 20, 10, 10, 20, 20))
                             .i32(2)
                             .i32(0)
                             .i32(0x140000)
                             .i32(0x140000)
                             .i32(0);
    int64_t left = -1;
    auto shape = ReadRecord(record, true, &left);
    auto* line = dynamic_cast<TLine*>(shape.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(line->Points.Points[1], P(20, 0));
    EXPECT_EQ(line->GetPenWidth(), 2 * FixedOne);
    EXPECT_EQ(Saved(*line), record.v);

    // A count other than 2: the ends that exist are kept, a missing one stays at the origin.
    auto one = ReadRecord(Header(1).add(CommonPart(0, 0, 0, 0, 1, 1)).i32(1).i32(0x50000).i32(0x60000), true);
    EXPECT_EQ(dynamic_cast<TLine*>(one.get())->Points.Points, (TArrayOfFixedPoint{P(5, 6), P(0, 0)}));
    EXPECT_THROW(ReadRecord(Header(1).add(CommonPart(0, 0, 0, 0, 1, 1)).i32(5).i32(1), true), EFormatError);

    // Legacy: two points in whole pixels, no count; the box follows them.
    auto old = ReadRecord(Header(1, 3, 0, 0).i32(30).i32(40).i32(10).i32(20), false, &left);
    line = dynamic_cast<TLine*>(old.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(line->GetPenWidth(), 3 * FixedOne);
    EXPECT_EQ(line->Position, (TSinglePoint{10, 20}));
    EXPECT_EQ(line->Points.Points[0], P(20, 20));
    EXPECT_EQ(line->GetDataLayer(), 0);
    line->SetDataLayer(2);
    line->Points.Points = {P(20.5, 20.4), P(0, 0)};
    EXPECT_EQ(Saved(*line, true), Header(1, 3, 0, 0).i32(30).i32(40).i32(10).i32(20).v); // 30.5 rounds down
}

TEST(ShapeStreamTest, RectangleRecords) {
    Bytes record = Header(2, FixedOne, 1, 3).add(CommonPart(5, 6, 2, 1, 4, 2)).i32(5);
    for (auto [x, y] : {std::pair{0, 0}, {4, 0}, {4, 2}, {0, 2}, {0, 0}})
        record.i32(x << 16).i32(y << 16);
    auto shape = ReadRecord(record, true);
    auto* rect = dynamic_cast<TRectangle*>(shape.get());
    ASSERT_NE(rect, nullptr);
    EXPECT_TRUE(rect->GetFilled());
    EXPECT_EQ(rect->GetDataLayer(), 3);
    ASSERT_EQ(rect->Points.Points.size(), 5u);
    EXPECT_EQ(Saved(*rect), record.v);

    // Legacy points in 1/100 pixel: 150 loads as 1 (just below 1.5), 250 as 2, 1050 as 10, -150 as -1.
    auto old = ReadRecord(Header(2).i32(3).i32(150).i32(250).i32(1050).i32(250).i32(-150).i32(1000), false);
    rect = dynamic_cast<TRectangle*>(old.get());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->Position, (TSinglePoint{-1, 2}));
    EXPECT_EQ(rect->Points.Points, (TArrayOfFixedPoint{P(2, 0), P(11, 0), P(0, 8)}));
    EXPECT_EQ(rect->Width, 11);
    EXPECT_EQ(rect->Pivot, (TSinglePoint{5.5f, 4}));

    // Written back: canvas points ÷ 655, truncated towards zero.
    rect->Points.Points = {P(1.5, -1.5), P(-3, 0)};
    rect->SetPosition({0, 0});
    EXPECT_EQ(Saved(*rect, true), Header(2, 1).i32(2).i32(150).i32(-150).i32(-300).i32(0).v);

    // A legacy count of 0 or less reads nothing more; a count beyond the record is refused.
    int64_t left = -1;
    auto none = ReadRecord(Header(2).i32(-4).i32(99), false, &left);
    EXPECT_TRUE(dynamic_cast<TRectangle*>(none.get())->Points.Points.empty());
    EXPECT_EQ(left, 4);
    EXPECT_THROW(ReadRecord(Header(2).i32(1000000).i32(1), false), EFormatError);
}

TEST(ShapeStreamTest, LegacyPointsAtTheFixedPointEdgeMoveToTheirBox) {
    // A point at -32768 pixels lies at the smallest fixed value: moving the points to
    // their box's corner negates it, which wraps like every other offset of the points.
    auto old = ReadRecord(Header(2).i32(2).i32(-3276800).i32(0).i32(100).i32(100), false);
    auto* rect = dynamic_cast<TRectangle*>(old.get());
    ASSERT_NE(rect, nullptr);
    ASSERT_EQ(rect->Points.Points.size(), 2u);
    EXPECT_EQ(rect->Points.Points[0], (TFixedPoint{0, 0}));
    EXPECT_EQ(rect->Position.X, -32768.0f);
}

TEST(ShapeStreamTest, EllipseRecords) {
    // Legacy ellipse: the outline record, then a stored path of m points that is skipped.
    Bytes old = Header(3);
    old.i32(10).i32(20).i32(100).i32(50).i32(0).i32(0).i32(0).i32(0).i32(0);
    old.f32(1).f32(0).f32(0).f32(1).f32(0).f32(0).u8(0).u8(0).u8(3);
    old.i32(2);
    for (int i = 0; i < 18; ++i)
        old.u8(uint8_t(i));
    int64_t left = -1;
    auto shape = ReadRecord(old, false, &left);
    auto* e = dynamic_cast<TEllipse*>(shape.get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(e->GetTypeCode(), 6); // saved again as a Bezier curve
    EXPECT_EQ(e->Points.Points.size(), 13u);
    EXPECT_EQ(e->Position, (TSinglePoint{10, 20}));

    // Version 6 keeps the class's points; the header carries the code it had.
    const std::vector<uint8_t> v6 = Saved(*e);
    ASSERT_EQ(v6.size(), 40u + 90u + 4u + 13u * 8u);
    EXPECT_EQ(v6[36], 6);
    const Bytes expectedPoints = Bytes().i32(13);
    EXPECT_EQ(std::vector<uint8_t>(v6.begin() + 130, v6.begin() + 134), expectedPoints.v);

    // A version-6 ellipse with a point count of 0 keeps the points it has (none for a new one).
    auto empty = ReadRecord(Header(3).add(CommonPart(0, 0, 0, 0, 1, 1)).i32(0), true, &left);
    EXPECT_TRUE(dynamic_cast<TEllipse*>(empty.get())->Points.Points.empty());
    EXPECT_EQ(left, 0);

    // A stored path longer than the record is refused.
    Bytes cut = old;
    cut.v.resize(old.v.size() - 1);
    EXPECT_THROW(ReadRecord(cut, false), EFormatError);
}

TEST(ShapeEllipseTest, BoundsAndHits) {
    TEllipse e;
    SetEllipseBounds(e, QPoint(10, 20), QPoint(110, 70));
    e.UpdateTransformation();
    EXPECT_EQ(e.Position, (TSinglePoint{10, 20}));
    EXPECT_EQ(e.Pivot, (TSinglePoint{50, 25}));
    QRect box;
    e.GetBoundsRect(box);
    EXPECT_EQ(box, QRect(10, 20, 100, 50));
    EXPECT_TRUE(e.HitTest(60, 45));
    EXPECT_FALSE(e.HitTest(12, 22));                       // the box's corner lies outside the ellipse
    EXPECT_TRUE(e.IntersectsRect(QRect(5, 40, 10, 10)));   // across the left end
    EXPECT_FALSE(e.IntersectsRect(QRect(50, 40, 10, 10))); // inside, away from the outline
    EXPECT_FALSE(e.IntersectsRect(QRect(200, 40, 10, 10)));

    TEllipse thin;
    SetEllipseBounds(thin, QPoint(0, 0), QPoint(50, 0));
    EXPECT_EQ(thin.Height, 1);

    TRectangle rect;
    rect.SetBounds({P(10, 10).X, P(10, 10).Y, P(30, 20).X, P(30, 20).Y});
    EXPECT_EQ(rect.Points.Points.size(), 5u);
    EXPECT_TRUE(rect.HitTest(20, 15));
    EXPECT_FALSE(rect.HitTest(31, 15));
    rect.GetBoundsRect(box);
    EXPECT_EQ(box, QRect(10, 10, 20, 10));
}

TEST(ShapePlaybackTest, MappedRectangleTakesItsCellColour) {
    TFrameDataLayers grid;
    auto layer = std::make_unique<TFrameDataLayer>();
    layer->SetRows(1);
    layer->SetCols(1);
    auto section = std::make_unique<TSection>();
    section->Add(TFrameData::Create(1, 1));
    section->Add(TFrameData::Create(1, 1));
    section->GetFrame(0)->SetRaw(0, 0, TCellRGB{127, 0, 64});
    layer->AddSection(std::move(section));
    layer->RebuildFrameList();
    grid.Add(std::move(layer));

    TRectangle rect;
    rect.SetSelected(false);
    rect.SetFilled(true);
    rect.SetBounds({P(2, 2).X, P(2, 2).Y, P(8, 8).X, P(8, 8).Y});
    rect.SetGridRow(0);
    rect.SetGridCol(0);
    TBitmap32 bmp(10, 10, clBlack32);
    // Playback set-up: draw once, then recolour the cached coverage each beat.
    rect.SetLiveDraw(false);
    rect.State->Draw(&bmp, 255);
    rect.State->SetCached(true, &bmp);
    bmp.Clear(clBlack32);
    rect.DrawFrame(&grid, 0, &bmp);
    EXPECT_EQ(bmp.Pixel(5, 5), Color32(255, 0, 129)); // red 254 -> 255, blue 128 of 0xFF0000 -> 129
    bmp.Clear(clBlack32);
    rect.DrawFrame(&grid, 1, &bmp); // a dark cell: nothing drawn
    EXPECT_EQ(bmp.Pixel(5, 5), clBlack32);
}

TEST(ShapeBaseTest, TypedPathsAndPolygons) {
    QPainterPath path;
    TGraphicBase::DrawTypedPath(
        path, {QPoint(0, 0), QPoint(10, 0), QPoint(10, 10), QPoint(20, 20), QPoint(1, 1), QPoint(25, 20)},
        {6, 2, 3, 6, 9, 2});
    // Move, line, line and back to the figure start; then a new figure; type 9 is skipped.
    const QList<QPolygonF> polys = path.toSubpathPolygons();
    ASSERT_EQ(polys.size(), 2);
    EXPECT_EQ(polys[0], QPolygonF({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 0)}));
    EXPECT_EQ(polys[1], QPolygonF({QPointF(20, 20), QPointF(25, 20)}));

    TEllipse e;
    SetEllipseBounds(e, QPoint(0, 0), QPoint(40, 20));
    e.UpdateTransformation();
    TArrayOfArrayOfFixedPoint polygon;
    e.AddToPolygon(polygon);
    ASSERT_EQ(polygon.size(), 1u);
    EXPECT_GT(polygon[0].size(), 4u); // flattened
    TArrayOfFixedPoint flat;
    e.GetFixedPoints(flat);
    EXPECT_EQ(flat, polygon[0]);
    QRect box;
    e.GetRegionBox(box);
    EXPECT_EQ(box, QRect(0, 0, 40, 20));
}
