/*
 * Builds player shapes from binary records through TShapeHeader::Read and
 * TMetaGraphicFactory::MakeShape on a memory stream, then checks their points, offsetting, cloning
 * and the pixels they draw on a TCanvas. Make also checks that each record is read exactly to its
 * end, and CountColor counts the pixels of one colour so that fills and outlines can be measured.
 * Record coordinates are hundredths of a pixel, which RawToPixel rounds half to even.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "MovieBytes.h"
#include "view/ImagePanel.h"
#include "view/PlayerRenderer.h"

using namespace view;
using MovieBytes::TBytes;

namespace {

// The header is read first and the factory reads the body from the same stream; a nonzero
// Remaining afterwards fails the calling test but still returns the shape.
std::unique_ptr<TMetaGraphic> Make(const std::vector<uint8_t>& record, TCanvas* canvas) {
    TMemoryStream s(record);
    const TShapeHeader h = TShapeHeader::Read(s);
    TReadContext ctx;
    auto shape = TMetaGraphicFactory().MakeShape(h, s, canvas, ctx);
    EXPECT_EQ(s.Remaining(), 0) << "record not read to its end";
    return shape;
}

// Only exact matches count, so blended pixels of a nearby colour are left out.
int CountColor(const QImage& img, QRgb c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == c;
    return n;
}

} // namespace

TEST(ShapeModel, HundredthPixelsRoundInExtendedPrecisionTiesToEven) {
    struct {
        int Raw, Pixel;
    } cases[] = {{150, 2}, {250, 2}, {149, 1}, {-150, -2}, {350, 4}, {0, 0}, {1049, 10}};
    for (auto c : cases)
        EXPECT_EQ(TMetaPoints::RawToPixel(c.Raw), c.Pixel) << c.Raw;
}

TEST(ShapeModel, StarTipsLieOnTheCircleTouchingTheTopEdge) {
    TPolyPoints o(nullptr);
    TMemoryStream s(MovieBytes::Outline(0, 0, 100, 40, 5, 50, 2));
    o.Read(s);
    ASSERT_EQ(o.Kind, 1);
    std::vector<QPoint> pts;
    o.GetCanvasPoints(pts);
    // Eleven points, the last repeating the first, so there are five distinct tips at the even
    // indices.
    ASSERT_EQ(pts.size(), 11u);
    EXPECT_EQ(pts[0], QPoint(50, 0));
    EXPECT_EQ(pts[10], QPoint(50, 0));
    // Tips lie 20 from the centre (50, 20), half the 40-pixel height, the smaller side; inner
    // points lie at half that radius, and 0.8 allows for rounding to whole pixels.
    for (size_t i = 0; i < pts.size(); i += 2)
        EXPECT_NEAR(std::hypot(pts[i].x() - 50, pts[i].y() - 20), 20.0, 0.8) << i;
    for (size_t i = 1; i < pts.size(); i += 2)
        EXPECT_NEAR(std::hypot(pts[i].x() - 50, pts[i].y() - 20), 10.0, 0.8) << i;
    // Offsetting moves the outline through its rectangle.
    o.Offset(7, 3);
    // If points were appended, pts[0] would still be (50, 0), so this expects the vector to be
    // refilled; the top tip moves from (50, 0) to (57, 3).
    o.GetCanvasPoints(pts);
    EXPECT_EQ(pts[0], QPoint(57, 3));
}

TEST(ShapeModel, PolygonUsesTheSmallerSideAndAppliesTheMatrixInPixels) {
    TBytes b;
    b.i32(0).i32(0).i32(100).i32(60).i32(0).i32(4).i32(50).i32(0).i32(0);
    // Six floats ending in the translation (5, -2) that the expected points show, then three
    // bytes.
    b.f32(1).f32(0).f32(0).f32(1).f32(5).f32(-2).u8(0).u8(0).u8(1);
    TPolyPoints o(nullptr);
    TMemoryStream s(b.B);
    o.Read(s);
    std::vector<QPoint> pts;
    o.GetCanvasPoints(pts);
    ASSERT_EQ(pts.size(), 5u);
    // Top point on the top edge at the centre, radius 30 about (50, 30), translated by (5, -2).
    EXPECT_EQ(pts[0], QPoint(55, -2));
    EXPECT_EQ(pts[1], QPoint(85, 28));
    EXPECT_EQ(pts[2], QPoint(55, 58));
    EXPECT_EQ(pts[3], QPoint(25, 28));
}

TEST(ShapeModel, PathReplayClosesATripleThatBeginsWithType5) {
    TCanvas canvas;
    canvas.SetSize(50, 50);
    canvas.PenPos = QPoint(10, 10);
    // QPainterPath stores a cubic as three elements, so 1 + 3 + 1 is a move to the pen position,
    // one curve and one line back to the start.
    const QPainterPath path = ReplayPointPath(canvas, {{20, 0}, {30, 20}, {40, 10}, {45, 45}}, {5, 4, 4, 7});
    // The curve from the pen position and a line back to it: the path ends where it began.
    EXPECT_EQ(path.currentPosition(), QPointF(10, 10));
    // Replay also leaves the canvas pen where the path ends.
    EXPECT_EQ(canvas.PenPos, QPoint(10, 10));
    EXPECT_EQ(path.elementCount(), 1 + 3 + 1);
    const QPainterPath lines = ReplayPointPath(canvas, {{0, 0}, {40, 0}, {40, 40}}, {6, 2, 3});
    EXPECT_EQ(lines.currentPosition(), QPointF(0, 0));
    // (30, 10) lies inside the triangle (0,0)-(40,0)-(40,40), so the path is treated as closed for
    // contains.
    EXPECT_TRUE(lines.contains(QPointF(30, 10)));
}

TEST(ShapeModel, UnknownTypeCodesMakeNoShapeAndReadNoBody) {
    for (uint8_t code : {11, 12, 14, 200}) {
        TBytes b;
        // A header with no body bytes after it, so any attempt to read a body would run past the
        // end of the stream.
        b.add(MovieBytes::Header(code, 0, 1, 0, 0, -1, -1));
        TMemoryStream s(b.B);
        const TShapeHeader h = TShapeHeader::Read(s);
        TReadContext ctx;
        EXPECT_EQ(TMetaGraphicFactory().MakeShape(h, s, nullptr, ctx), nullptr);
    }
}

TEST(ShapeModel, FilledRectangleFillsOnlyAfterAnOffset) {
    TCanvas canvas;
    canvas.SetSize(60, 60);
    TBytes b;
    b.add(MovieBytes::Header(2, 0xFF, 1, 0x00FF00, 1, -1, -1)).i32(5);
    for (auto [x, y] : {std::pair{10, 10}, {40, 10}, {40, 30}, {10, 30}, {10, 10}})
        b.i32(x * 100).i32(y * 100);
    auto shape = Make(b.B, &canvas);
    auto* rect = dynamic_cast<TRectangle*>(shape.get());
    ASSERT_NE(rect, nullptr);
    canvas.Fill(0);
    rect->DrawToDIB(canvas);
    // Before any Offset, the rectangle draws no fill colour.
    EXPECT_EQ(CountColor(canvas.Bitmap(), qRgb(0, 255, 0)), 0);
    rect->Offset(5, 5);
    canvas.Fill(0);
    rect->DrawToDIB(canvas);
    const QImage img = canvas.Bitmap();
    EXPECT_EQ(img.pixel(30, 25), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(12, 12), qRgb(0, 0, 0));
    // After the (5, 5) offset the fill is a 30-by-20 block: (30, 25) lies inside it, while (12,
    // 12) lies outside and stays black.
    EXPECT_EQ(CountColor(img, qRgb(0, 255, 0)), 30 * 20);
}

TEST(ShapeModel, FilledEllipseShowsNoPenColour) {
    TCanvas canvas;
    canvas.SetSize(60, 60);
    TBytes b;
    // Colours are stored blue-green-red: pen 0x0000FF draws as qRgb(255, 0, 0) below.
    b.add(MovieBytes::Header(3, 0x0000FF, 4, 0x00FF00, 1, -1, -1))
        .add(MovieBytes::Outline(10, 10, 40, 30, 5, 50, 4));
    // Thirteen points around the ellipse centred at (30, 25), closed by repeating (50, 25), each
    // with type 4.
    const int ex[13] = {50, 50, 41, 30, 19, 10, 10, 10, 19, 30, 41, 50, 50};
    const int ey[13] = {25, 33, 40, 40, 40, 33, 25, 17, 10, 10, 10, 17, 25};
    b.i32(13);
    for (int i = 0; i < 13; ++i)
        b.i32(ex[i]).i32(ey[i]);
    for (int i = 0; i < 13; ++i)
        b.u8(4);
    auto shape = Make(b.B, &canvas);
    canvas.Fill(0);
    shape->Draw();
    const QImage img = canvas.Bitmap();
    EXPECT_EQ(img.pixel(30, 25), qRgb(0, 255, 0));
    EXPECT_EQ(CountColor(img, qRgb(255, 0, 0)), 0);
    // Not filled: the outline in the pen colour, the inside untouched.
    shape->Filled = 0;
    canvas.Fill(0);
    shape->Draw();
    // More than 40 red pixels shows that the pen outline is drawn once the shape is no longer
    // filled.
    EXPECT_GT(CountColor(canvas.Bitmap(), qRgb(255, 0, 0)), 40);
    EXPECT_EQ(canvas.Bitmap().pixel(30, 25), qRgb(0, 0, 0));
}

TEST(ShapeModel, GroupCloneHoldsClonesAndOffsetsItsMembers) {
    TBytes b;
    b.add(MovieBytes::Header(9, 0, 1, 0, 0, -1, -1)).i32(2);
    b.add(MovieBytes::Header(1, 0xFF, 1, 0, 0, 1, 1)).i32(1).i32(2).i32(3).i32(4);
    b.add(MovieBytes::Header(1, 0xFF, 1, 0, 0, 2, 2)).i32(5).i32(6).i32(7).i32(8);
    auto shape = Make(b.B, nullptr);
    auto* group = dynamic_cast<TMetaGroup*>(shape.get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 2);
    auto clone = group->Clone();
    auto* g2 = dynamic_cast<TMetaGroup*>(clone.get());
    ASSERT_EQ(g2->GetCount(), 2);
    // Different pointers: the clone holds its own member shapes instead of sharing the original's.
    EXPECT_NE(g2->Get(0), group->Get(0));
    g2->Offset(10, 20);
    // The clone's second line moves from (7, 8) to (17, 28), and the original line keeps (7, 8).
    EXPECT_EQ(dynamic_cast<TLine*>(g2->Get(1))->EndPoint, QPoint(17, 28));
    EXPECT_EQ(dynamic_cast<TLine*>(group->Get(1))->EndPoint, QPoint(7, 8));
}

TEST(ShapeModel, TextRegionDataIsCheckedBeforeUse) {
    std::vector<QRect> rects;
    TBytes ok;
    // A 32-byte header announcing two rectangles, followed by rectangles given as left, top,
    // right, bottom; (5, 5, 6, 9) becomes QRect(5, 5, 1, 4).
    ok.i32(32).i32(1).i32(2).i32(32).zeros(16).i32(0).i32(0).i32(4).i32(2).i32(5).i32(5).i32(6).i32(9);
    EXPECT_TRUE(TFontGraphic::RegionFromData(ok.B, rects));
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[1], QRect(5, 5, 1, 4));
    TBytes lying;
    // The header claims 1000 rectangles while the data holds one, so the call is refused; three
    // bytes are too short for any header.
    lying.i32(32).i32(1).i32(1000).i32(32).zeros(16).i32(0).i32(0).i32(4).i32(2);
    EXPECT_FALSE(TFontGraphic::RegionFromData(lying.B, rects));
    EXPECT_FALSE(TFontGraphic::RegionFromData({1, 2, 3}, rects));
}

TEST(ShapeModel, LegacyPictureIsStretchedAndKeyedByItsTransparentColour) {
    TCanvas canvas;
    canvas.SetSize(40, 40);
    const std::vector<uint8_t> bmp = MovieBytes::TinyBmp(); // top: red, green; bottom: blue, white
    for (uint8_t transparent : {0, 1}) {
        SCOPED_TRACE(int(transparent));
        TBytes b;
        // The destination is at (10, 10) and 20 by 20, so each bitmap pixel covers one 10-by-10
        // quarter, sampled at its centre below; (9, 9) lies just outside.
        b.add(MovieBytes::Header(7, 0, 1, 0, 0, -1, -1)).i32(10).i32(10).i32(20).i32(20);
        // The bitmap's length and bytes, then the key colour (red in blue-green-red order) and the
        // transparent flag.
        b.i32(int32_t(bmp.size())).add(bmp).i32(0x0000FF).u8(transparent); // key: red
        auto shape = Make(b.B, &canvas);
        canvas.Fill(0x404040);
        shape->Draw();
        const QImage img = canvas.Bitmap();
        // Only with the flag set does the red quarter let the grey background show through; the
        // other three colours draw either way.
        EXPECT_EQ(img.pixel(15, 15), transparent ? qRgb(64, 64, 64) : qRgb(255, 0, 0));
        EXPECT_EQ(img.pixel(25, 15), qRgb(0, 255, 0));
        EXPECT_EQ(img.pixel(15, 25), qRgb(0, 0, 255));
        EXPECT_EQ(img.pixel(25, 25), qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(9, 9), qRgb(64, 64, 64));
    }
}
