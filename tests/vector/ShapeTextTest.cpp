#include <gtest/gtest.h>

#include <random>

#include <QFontDatabase>
#include <QPainterPath>
#include <QRegion>

#include "ShapeTestUtil.h"
#include "platform/Errors.h"
#include "studio/vector/FontGraphic.h"
#include "studio/vector/GraphicBaseFactory.h"

using namespace shapetest;

namespace {

std::unique_ptr<TGraphicBase> ReadRecord(const Bytes& record, bool newForm, int64_t* left = nullptr) {
    TMemoryStream in = Stream(record);
    TShapeHeader h;
    h.Read(in);
    auto shape = TGraphicBaseFactory::CreateGraphic(h, in, newForm, nullptr);
    if (left) *left = in.Remaining();
    return shape;
}

TFontGraphic& AsText(const std::unique_ptr<TGraphicBase>& s) {
    return dynamic_cast<TFontGraphic&>(*s);
}

// A square letter "O": an outer square of 20 and a hole of 10 turning the other way, as glyph
// outlines do, at (x, y) on the canvas.
void SquareO(TFontGraphic& t, int x, int y) {
    const TArrayOfPoint pts = {{x, y},         {x + 20, y},     {x + 20, y + 20}, {x, y + 20},
                               {x + 5, y + 5}, {x + 5, y + 15}, {x + 15, y + 15}, {x + 15, y + 5}};
    t.SetCanvasPath(TGraphicBase::IntToFixedPoints(pts), {6, 2, 2, 3, 6, 2, 2, 3});
}

// Four own points in fixed form and four types.
Bytes TextBody() {
    Bytes b;
    b.i32(4);
    for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {10, 5}, {0, 5}})
        b.i32(x * 65536).i32(y * 65536);
    b.i32(4).raw({6, 2, 2, 3});
    return b;
}

} // namespace

TEST(ShapeTextTest, HoleOfTheOIsNotHit) {
    TFontGraphic t;
    t.SetViewMapped(false);
    SquareO(t, 100, 50);
    EXPECT_EQ(t.Position, (TSinglePoint{100, 50}));
    EXPECT_EQ(t.Width, 20);
    EXPECT_EQ(t.Height, 20);
    EXPECT_EQ(t.Pivot, (TSinglePoint{10, 10}));
    EXPECT_EQ(t.Points.Points[0], (TFixedPoint{0, 0}));
    t.UpdateTransformation();
    EXPECT_TRUE(t.HitTest(102, 60));
    EXPECT_TRUE(t.HitTest(117, 52));
    EXPECT_FALSE(t.HitTest(110, 60));
    EXPECT_FALSE(t.HitTest(125, 60));
}

TEST(ShapeTextTest, FilledOrOutlined) {
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled);
        TFontGraphic t;
        t.SetViewMapped(false);
        SquareO(t, 10, 10);
        t.SetFilled(filled);
        TBitmap32 canvas(50, 50, clBlack32);
        t.Draw(&canvas, 0x00FF00); // green
        // Inside the ring, away from every edge: only the filled text covers it.
        EXPECT_EQ(canvas.Pixel(12, 20), filled ? 0xFF00FF00u : clBlack32);
        // The hole stays empty either way; the outer edge is drawn either way.
        EXPECT_EQ(canvas.Pixel(20, 20), clBlack32);
        EXPECT_EQ(GreenComponent(canvas.Pixel(10, 20)) > 0, true);
        EXPECT_EQ(canvas.Pixel(40, 40), clBlack32);
    }
}

TEST(ShapeTextTest, Version6RecordRoundTripsAndEmptyTypesKeepTheOld) {
    Bytes record = Header(10);
    record.add(CommonPart(30, 40, 5, 2.5f, 10, 5)).add(TextBody());
    int64_t left = -1;
    auto shape = ReadRecord(record, true, &left);
    ASSERT_TRUE(shape);
    EXPECT_EQ(left, 0);
    TFontGraphic& t = AsText(shape);
    EXPECT_EQ(t.GetTypeCode(), tcFontGraphic);
    EXPECT_EQ(t.PointTypes, (std::vector<uint8_t>{6, 2, 2, 3}));
    EXPECT_EQ(t.Points.Points[2], (TFixedPoint{10 * 65536, 5 * 65536}));
    TMemoryStream out;
    t.SaveToStream(out);
    EXPECT_EQ(out.Data(), record.v);

    // A record with no types replaces the points and keeps the types the shape had.
    Bytes noTypes = CommonPart(0, 0, 1, 1, 2, 2);
    noTypes.i32(2).i32(0).i32(0).i32(2 * 65536).i32(2 * 65536).i32(0);
    TMemoryStream in = Stream(noTypes);
    t.LoadFromStream(in);
    EXPECT_EQ(t.Points.Points.size(), 2u);
    EXPECT_EQ(t.PointTypes, (std::vector<uint8_t>{6, 2, 2, 3}));
}

TEST(ShapeTextTest, LegacyTextBodyInHundredths) {
    Bytes record = Header(10, 1, 1, 2);
    // (10.00, 20.00), (30.50 -> 30), (31.50 -> 31: the single-precision 0.01 lies below 0.01),
    // (10.00, 40.00); the region data is skipped.
    record.i32(4).i32(1000).i32(2000).i32(3050).i32(2000).i32(3150).i32(4000).i32(1000).i32(4000);
    record.i32(4).raw({6, 2, 2, 3}).i32(5).raw({9, 9, 9, 9, 9});
    int64_t left = -1;
    auto shape = ReadRecord(record, false, &left);
    ASSERT_TRUE(shape);
    EXPECT_EQ(left, 0);
    TFontGraphic& t = AsText(shape);
    EXPECT_EQ(t.GetDataLayer(), 2);
    EXPECT_EQ(t.Position, (TSinglePoint{10, 20}));
    EXPECT_EQ(t.Width, 21);
    EXPECT_EQ(t.Height, 20);
    EXPECT_EQ(t.Points.Points[1], (TFixedPoint{20 * 65536, 0}));
    EXPECT_EQ(t.Points.Points[2], (TFixedPoint{21 * 65536, 20 * 65536}));
}

TEST(ShapeTextTest, LegacyTypedPathBecomesText) {
    Bytes record = Header(8);
    for (int i = 0; i < 63; ++i)
        record.u8(0);
    record.i32(4).i32(10).i32(20).i32(30).i32(20).i32(30).i32(25).i32(10).i32(25).raw({6, 2, 2, 3});
    int64_t left = -1;
    auto shape = ReadRecord(record, false, &left);
    ASSERT_TRUE(shape);
    EXPECT_EQ(left, 0);
    TFontGraphic& t = AsText(shape);
    EXPECT_EQ(t.GetTypeCode(), tcFontGraphic);
    EXPECT_EQ(t.Position, (TSinglePoint{10, 20}));
    EXPECT_EQ(t.Width, 20);
    EXPECT_EQ(t.Height, 5);

    // Saved in the legacy form it is a text record: type code 10, points in 1/100 pixel (the
    // fixed value divided by 655), the types, then region data.
    TMemoryStream out;
    t.SaveOldRecord(out);
    const std::vector<uint8_t>& d = out.Data();
    ASSERT_GT(d.size(), 40u + 4 + 32 + 4 + 4 + 4);
    EXPECT_EQ(d[36], tcFontGraphic);
    Bytes body;
    body.i32(4).i32(10 * 65536 / 655).i32(20 * 65536 / 655).i32(30 * 65536 / 655).i32(20 * 65536 / 655);
    EXPECT_TRUE(std::equal(body.v.begin(), body.v.end(), d.begin() + 40));
    EXPECT_EQ(d[40 + 36], 4);
    EXPECT_EQ(d[40 + 40], 6);
    EXPECT_EQ(d[40 + 43], 3);
    // The region data announces its own header size and type.
    EXPECT_EQ(d[40 + 48], 32);
    EXPECT_EQ(d[40 + 52], 1);

    // Read back, it is the same outline at the same place.
    auto again = ReadRecord(Bytes{d}, false, &left);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(again->Position, (TSinglePoint{10, 20}));
    EXPECT_EQ(AsText(again).Points.Points, t.Points.Points);
}

TEST(ShapeTextTest, LegacyTypedPathFarBeyondAnyCanvasIsBoundedByItsBox) {
    // A damaged record with an outline two billion pixels high: its box is taken as it stands
    // rather than building a region scan line by scan line.
    Bytes record = Header(8);
    for (int i = 0; i < 63; ++i)
        record.u8(0);
    record.i32(4).i32(-1000000000).i32(-1000000000).i32(1000000000).i32(-1000000000);
    record.i32(1000000000).i32(1000000000).i32(-1000000000).i32(1000000000).raw({6, 2, 2, 3});
    int64_t left = -1;
    auto shape = ReadRecord(record, false, &left);
    ASSERT_TRUE(shape);
    EXPECT_EQ(left, 0);
    // Ten million pixels lie beyond the fixed-point range: the outline stops at its edge.
    EXPECT_EQ(shape->Position, (TSinglePoint{-32768, -32768}));
}

TEST(ShapeTextTest, BadRecordsAreRefused) {
    std::vector<Bytes> records;
    records.push_back(Header(10).i32(-1));
    records.push_back(Header(10).i32(0x10000000));
    records.push_back(Header(10).i32(1).i32(0).i32(0).i32(100).raw({6}));
    records.push_back(Header(10).i32(1).i32(0).i32(0).i32(1).raw({6}).i32(1000));
    records.push_back(Header(10).i32(1).i32(0).i32(0).i32(-3));
    Bytes typed = Header(8);
    for (int i = 0; i < 63; ++i)
        typed.u8(0);
    records.push_back(Bytes(typed).i32(2).i32(1).i32(1).i32(2).i32(2).raw({6})); // one type short
    records.push_back(Bytes(typed).i32(0x7FFFFFFF));
    records.push_back(Header(8).raw({0, 0, 0}));
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_THROW(ReadRecord(records[i], false), EVexoError);
    }
    Bytes v6 = Header(10);
    v6.add(CommonPart(0, 0, 0, 0, 1, 1)).i32(0).i32(0x40000000);
    EXPECT_THROW(ReadRecord(v6, true), EFormatError);
}

TEST(ShapeTextTest, RotatedBoundsFollowTheOutline) {
    TFontGraphic t;
    t.SetViewMapped(false);
    const TArrayOfPoint pts = {{0, 0}, {40, 0}, {40, 10}, {0, 10}};
    t.SetCanvasPath(TGraphicBase::IntToFixedPoints(pts), {6, 2, 2, 3});
    t.SetPosition({100, 100});
    t.SetAngle(90);
    TFixedRect b;
    t.GetBounds(b);
    EXPECT_NEAR(FixedToFloat(b.Left), 115, 1);
    EXPECT_NEAR(FixedToFloat(b.Right), 125, 1);
    EXPECT_NEAR(FixedToFloat(b.Top), 85, 1);
    EXPECT_NEAR(FixedToFloat(b.Bottom), 125, 1);
    // A copy holds the same outline and types.
    auto copy = t.Clone();
    EXPECT_EQ(AsText(copy).PointTypes, t.PointTypes);
    EXPECT_EQ(AsText(copy).Points.Points, t.Points.Points);
}

TEST(ShapeTextTest, TextOutlineGivesClosedFigures) {
    if (QFontDatabase::families().isEmpty()) GTEST_SKIP() << "no fonts installed";
    QFont font;
    font.setPixelSize(40);
    TArrayOfPoint pts;
    std::vector<uint8_t> types;
    TFontGraphic::TextOutline(QStringLiteral("O"), font, pts, types);
    ASSERT_FALSE(pts.empty());
    ASSERT_EQ(pts.size(), types.size());
    EXPECT_EQ(types.front(), 6);
    EXPECT_TRUE(types.back() == 3 || types.back() == 5);
    TFontGraphic t;
    t.SetViewMapped(false);
    t.SetCanvasPath(TGraphicBase::IntToFixedPoints(pts), types);
    t.UpdateTransformation();
    // The centre of an "O" is its hole.
    const int cx = RoundInt(t.Position.X + t.Width / 2), cy = RoundInt(t.Position.Y + t.Height / 2);
    EXPECT_FALSE(t.HitTest(cx, cy));
}

TEST(ShapeTextTest, EveryCutRecordIsRefused) {
    Bytes v6 = Header(10);
    v6.add(CommonPart(30, 40, 5, 2.5f, 10, 5)).add(TextBody());
    Bytes legacy = Header(10);
    legacy.i32(2).i32(1000).i32(2000).i32(3000).i32(2000).i32(2).raw({6, 2}).i32(3).raw({1, 2, 3});
    Bytes typed = Header(8);
    for (int i = 0; i < 63; ++i)
        typed.u8(0);
    typed.i32(2).i32(10).i32(20).i32(30).i32(20).raw({6, 2});
    for (const auto& [record, newForm] :
         {std::pair{v6, true}, std::pair{legacy, false}, std::pair{typed, false}}) {
        for (size_t cut = TShapeHeader::Size; cut < record.v.size(); ++cut) {
            SCOPED_TRACE(cut);
            Bytes part;
            part.v.assign(record.v.begin(), record.v.begin() + std::ptrdiff_t(cut));
            EXPECT_THROW(ReadRecord(part, newForm), EVexoError);
        }
    }
}

// The box and the hit pixels of a text's area are the platform's polygon region's, exactly: a
// seeded table of random outlines (lines and curves, crossing themselves, with holes, in negative
// coordinates, some glyph-sized and some thin) is compared pixel by pixel with the region.
TEST(ShapeTextTest, AreaIsThePolygonRegionsPixelForPixel) {
    std::mt19937 random(20261215);
    for (int round = 0; round < 150; ++round) {
        const int span = round % 3 == 0 ? 12 : round % 3 == 1 ? 30 : 80;
        const int shift = int(random() % 400) - 200;
        TArrayOfPoint points;
        std::vector<uint8_t> types;
        const int figures = 1 + int(random() % 3);
        for (int f = 0; f < figures; ++f) {
            auto point = [&] { return QPoint(shift + int(random() % span), shift / 2 + int(random() % span)); };
            points.push_back(point());
            types.push_back(6);
            const int parts = 2 + int(random() % 5);
            for (int k = 0; k < parts; ++k) {
                if (random() % 2) {
                    for (int j = 0; j < 3; ++j) {
                        points.push_back(point());
                        types.push_back(4);
                    }
                } else {
                    points.push_back(point());
                    types.push_back(2);
                }
            }
            types.back() = uint8_t(types.back() + 1); // the figure closes
        }
        QPainterPath path;
        TGraphicBase::DrawTypedPath(path, points, types);
        const QRegion region(path.toFillPolygon().toPolygon(), Qt::OddEvenFill);
        SCOPED_TRACE(round);
        ASSERT_EQ(TFontGraphic::PathRegionBox(points, types), region.boundingRect());
        const QRect probe = region.boundingRect().adjusted(-2, -2, 2, 2);
        for (int y = probe.top(); y <= probe.bottom(); y += 1 + span / 12)
            for (int x = probe.left(); x <= probe.right(); ++x)
                ASSERT_EQ(TFontGraphic::PathRegionContains(points, types, QPoint(x, y)), region.contains(QPoint(x, y)))
                    << x << "," << y;
    }
}

// Self-crossing curves just under the size at which an outline counts as its box: the area is
// found scan line by scan line, in a moment rather than the region's minutes.
TEST(ShapeTextTest, LargeSelfCrossingOutlineIsMeasuredByScanLines) {
    const int w = 32700;
    TArrayOfPoint points = {{0, 0}};
    std::vector<uint8_t> types = {6};
    for (int i = 0; i < 3; ++i) {
        for (QPoint p : {QPoint(w, (i * 7919) % w), QPoint(0, (i * 104729) % w), QPoint(w * (i % 2), w - (i * 31) % w)})
            points.push_back(p);
        types.insert(types.end(), {4, 4, 4});
    }
    types.back() = 5;
    const QRect box = TFontGraphic::PathRegionBox(points, types);
    EXPECT_FALSE(box.isEmpty());
    EXPECT_TRUE(QRect(0, 0, w + 1, w + 1).contains(box));
}

// One legacy file's outlines share a budget for finding their areas. An outline beyond it counts
// as its polygon's box, which only places the shape's frame: filled or outlined, it draws the same
// pixels as the outline measured line by line. The outlines: the square "O", a triangle whose apex
// row holds no pixel, self-crossing curves, and an outline partly in negative coordinates.
TEST(ShapeTextTest, OutlinesBeyondTheFileBudgetDrawTheSamePixels) {
    const struct {
        const char* Name;
        std::vector<std::pair<int, int>> Points;
        std::vector<uint8_t> Types;
    } outlines[] = {
        {"square O",
         {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {15, 15}, {15, 25}, {25, 25}, {25, 15}},
         {6, 2, 2, 3, 6, 2, 2, 3}},
        {"triangle", {{20, 3}, {41, 40}, {2, 33}}, {6, 2, 3}},
        {"crossing curves",
         {{5, 5}, {60, 50}, {0, 60}, {55, 8}, {30, 58}, {9, 2}, {50, 40}},
         {6, 4, 4, 4, 4, 4, 5}},
        {"partly off the canvas", {{-20, -7}, {40, 12}, {18, 44}, {-3, 30}}, {6, 2, 2, 3}},
    };
    for (const auto& o : outlines) {
        SCOPED_TRACE(o.Name);
        Bytes record = Header(10, 65536, 1);
        record.i32(int32_t(o.Points.size()));
        for (auto [x, y] : o.Points)
            record.i32(x * 100).i32(y * 100);
        record.i32(int32_t(o.Types.size()));
        for (uint8_t t : o.Types)
            record.u8(t);
        record.i32(0);
        TArrayOfPoint canvasPoints;
        for (auto [x, y] : o.Points)
            canvasPoints.push_back(QPoint(x, y));
        QPainterPath path;
        TGraphicBase::DrawTypedPath(path, canvasPoints, o.Types);
        const QPolygon polygon = path.toFillPolygon().toPolygon();

        auto measured = ReadRecord(record, false);
        std::unique_ptr<TGraphicBase> boxed;
        {
            TFontGraphic::TReadBudget budget;
            budget.Left = 0;
            boxed = ReadRecord(record, false);
        }
        const QRect exact = QRegion(polygon, Qt::OddEvenFill).boundingRect();
        EXPECT_EQ(measured->Position, (TSinglePoint{float(exact.left()), float(exact.top())}));
        EXPECT_EQ(measured->Width, float(exact.width()));
        EXPECT_EQ(boxed->Position,
                  (TSinglePoint{float(polygon.boundingRect().left()), float(polygon.boundingRect().top())}));
        for (const bool filled : {true, false}) {
            TBitmap32 a(64, 64, clBlack32), b(64, 64, clBlack32);
            for (auto [shape, canvas] : {std::pair{measured.get(), &a}, {boxed.get(), &b}}) {
                shape->SetViewMapped(false);
                shape->SetFilled(filled);
                shape->Draw(canvas, 0x00FF00);
            }
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << filled << " " << x << "," << y;
        }
    }

    // The budget is one file's: the triangle (edges of 37, 7 and 30 lines) takes its share, the
    // next does not fit what is left and counts as its polygon's box.
    Bytes triangle = Header(10, 65536, 1);
    triangle.i32(3).i32(2000).i32(300).i32(4100).i32(4000).i32(200).i32(3300).i32(3).raw({6, 2, 3}).i32(0);
    const QRect exact =
        QRegion(QPolygon({QPoint(20, 3), QPoint(41, 40), QPoint(2, 33)}), Qt::OddEvenFill).boundingRect();
    ASSERT_NE(exact.top(), 3);
    TFontGraphic::TReadBudget budget;
    budget.Left = 80;
    EXPECT_EQ(ReadRecord(triangle, false)->Position.Y, float(exact.top()));
    EXPECT_EQ(budget.Left, 80 - 74);
    EXPECT_EQ(ReadRecord(triangle, false)->Position.Y, 3.0f);
    EXPECT_EQ(budget.Left, 80 - 74);
}
