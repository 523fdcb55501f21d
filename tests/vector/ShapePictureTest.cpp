/*
 * Exercises picture shapes end to end: raw version-6 and legacy records are built byte by byte,
 * read through the shape header and the graphic factory, and checked field by field before being
 * saved back and compared with the expected bytes. Malformed, oversized and cut records must raise
 * errors. The remaining tests place pictures by position, pivot, angle and scale, then check hit
 * testing, bounds, drawing onto a canvas, mirroring, caching with recolouring and masking, and
 * baking a rotation into the pixels. TMemMap is checked directly for its draw modes, its offset
 * placement, its clipping and its size limit.
 */
#include <gtest/gtest.h>

#include "ShapeTestUtil.h"
#include "platform/Errors.h"
#include "platform/Polygons.h"
#include "studio/vector/GRIntegerMap.h"
#include "studio/vector/GraphicBaseFactory.h"
#include "studio/vector/GraphicBitmap.h"

using namespace shapetest;

namespace {

// Reads the header first, then hands the same stream to the factory for the body. The number of
// bytes left after the body lets tests check that the parser consumed exactly one record, so 0
// means nothing was over- or under-read. The tests pass newForm as true for PictureRecord bytes
// and false for legacy bodies.
std::unique_ptr<TGraphicBase> ReadRecord(const Bytes& record, bool newForm, int64_t* left = nullptr) {
    TMemoryStream in = Stream(record);
    TShapeHeader h;
    h.Read(in);
    auto shape = TGraphicBaseFactory::CreateGraphic(h, in, newForm, nullptr);
    if (left) *left = in.Remaining();
    return shape;
}

// A version-6 picture record: w × h pixels given as (b, g, r, a) bytes, outer colour, flag, mode.
Bytes PictureRecord(int32_t w, int32_t h, std::initializer_list<uint8_t> pixels, uint32_t outer, uint8_t flag,
                    uint8_t mode) {
    Bytes b = Header(7);
    // The first two arguments become the shape's Position, which the first test expects to be (10,
    // 20).
    b.add(CommonPart(10, 20, 1, 0.5f, 2, 1));
    // The body is laid out as width, height, then w × h × 4 pixel bytes, the outer colour, the
    // flag and the draw mode.
    b.i32(w).i32(h).raw(pixels).i32(int32_t(outer)).u8(flag).u8(mode);
    return b;
}

// A 2 × 1 24-bit bitmap file: pixel 0 pure red, pixel 1 pure blue; rows padded to 4 bytes.
Bytes TwoPixelBmp() {
    Bytes b;
    // These are the standard BMP file header fields: the signature, a file size of 62 (54 header
    // bytes plus 8 pixel bytes), a reserved field and the pixel-data offset 54, which is 14 + 40.
    b.raw({'B', 'M'}).i32(62).i32(0).i32(54);
    // The 40-byte info header: width 2, height 1, 1 plane, 24 bits per pixel, no compression and
    // an 8-byte image size.
    b.i32(40).i32(2).i32(1).i16(1).i16(24).i32(0).i32(8).i32(0).i32(0).i32(0).i32(0);
    // Pixels are stored in blue, green, red order: 00 00 FF is red and FF 00 00 is blue. The two
    // zero bytes pad the 6-byte row to 8.
    b.raw({0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00});
    return b;
}

TGraphicBitmap& AsPicture(const std::unique_ptr<TGraphicBase>& s) {
    // A reference dynamic_cast throws std::bad_cast on a wrong type, so a record of the wrong kind
    // fails the test instead of yielding a null.
    return dynamic_cast<TGraphicBitmap&>(*s);
}

// A w × h picture of one colour.
TPictureBitmap Plain(int w, int h, TColor32 c, uint8_t mode = dmOpaque) {
    TPictureBitmap p(w, h, c);
    p.DrawMode = mode;
    return p;
}

// Drops the alpha byte, for comparing pixels whose alpha the resampled edge ring has faded.
TColor32 Rgb(TColor32 c) {
    return c & 0x00FFFFFFu;
}

} // namespace

TEST(ShapePictureTest, BlendRecordKeepsAlphaAndSavesTheSameBytes) {
    // The pixel bytes (10, 20, 30, 80) read as 0x80302010. The outer colour is 0x00112233 and mode
    // 1 is expected to come back as dmBlend.
    const Bytes record =
        PictureRecord(2, 1, {0x10, 0x20, 0x30, 0x80, 0x01, 0x02, 0x03, 0xFF}, 0x00112233, 0, 1);
    int64_t left = -1;
    auto shape = ReadRecord(record, true, &left);
    ASSERT_TRUE(shape);
    EXPECT_EQ(left, 0);
    TGraphicBitmap& pic = AsPicture(shape);
    EXPECT_EQ(pic.GetTypeCode(), tcGraphicBitmap);
    EXPECT_EQ(pic.Picture.DrawMode, dmBlend);
    EXPECT_EQ(pic.Picture.OuterColor, 0u);
    EXPECT_EQ(pic.Picture.Pixel(0, 0), 0x80302010u);
    EXPECT_EQ(pic.Picture.Pixel(1, 0), 0xFF030201u);
    EXPECT_EQ(pic.Position, (TSinglePoint{10, 20}));

    // The outer colour went to 0 in blend mode, so the saved record differs only there.
    TMemoryStream out;
    pic.SaveToStream(out);
    const Bytes expected = PictureRecord(2, 1, {0x10, 0x20, 0x30, 0x80, 0x01, 0x02, 0x03, 0xFF}, 0, 0, 1);
    EXPECT_EQ(out.Data(), expected.v);
}

TEST(ShapePictureTest, ColourKeyRecordLosesAlphaButTheKeys) {
    // Key colour red (Windows value 0x0000FF): pixel 1 is red and becomes transparent.
    const Bytes record =
        PictureRecord(2, 1, {0x10, 0x20, 0x30, 0x80, 0x00, 0x00, 0xFF, 0xFF}, 0x0000FF, 1, 3);
    auto shape = ReadRecord(record, true);
    TGraphicBitmap& pic = AsPicture(shape);
    EXPECT_EQ(pic.Picture.DrawMode, dmTransparent);
    EXPECT_EQ(pic.Picture.OuterColor, 0x00FF0000u);
    EXPECT_EQ(pic.Picture.Pixel(0, 0), 0xFF302010u);
    EXPECT_EQ(pic.Picture.Pixel(1, 0), 0x00FF0000u);

    TMemoryStream out;
    pic.SaveToStream(out);
    // Saved again, pixel 0's alpha 0x80 has turned into 0xFF and the keyed pixel's alpha into
    // 0x00.
    const Bytes expected =
        PictureRecord(2, 1, {0x10, 0x20, 0x30, 0xFF, 0x00, 0x00, 0xFF, 0x00}, 0x0000FF, 1, 3);
    EXPECT_EQ(out.Data(), expected.v);

    // Drawn, the keyed pixel leaves the canvas as it was.
    TBitmap32 canvas(40, 40, clWhite32);
    pic.SetViewMapped(false);
    pic.Draw(&canvas, 255);
    EXPECT_EQ(canvas.Pixel(11, 20), clWhite32);
}

TEST(ShapePictureTest, BadVersion6RecordsAreRefused) {
    struct Case {
        const char* what;
        Bytes record;
    };
    Bytes truncated = PictureRecord(2, 2, {1, 2, 3, 4, 5, 6, 7, 8}, 0, 0, 0);
    // Removing 6 bytes drops the outer colour (4), the flag (1) and the mode (1), so the record
    // ends right after the pixels.
    truncated.v.resize(truncated.v.size() - 6);
    // A 2 × 2 picture needs 16 pixel bytes but gets 4. 30000 × 30000 is nine hundred million
    // pixels, and 40000 exceeds the per-side limit even with height 1.
    const Case cases[] = {
        {"pixels beyond the record", PictureRecord(2, 2, {1, 2, 3, 4}, 0, 0, 0)},
        {"negative width", PictureRecord(-1, 2, {}, 0, 0, 0)},
        {"absurd size", PictureRecord(30000, 30000, {}, 0, 0, 0)},
        {"side above the limit", PictureRecord(40000, 1, {}, 0, 0, 0)},
        {"unknown draw mode", PictureRecord(1, 1, {1, 2, 3, 4}, 0, 0, 9)},
        {"truncated", truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(ReadRecord(c.record, true), EVexoError);
    }
}

TEST(ShapePictureTest, LegacyBodyLoadsTheBitmapFile) {
    const Bytes bmp = TwoPixelBmp();
    Bytes record = Header(7, 1, 0, 3);
    // The legacy body is laid out as x, y, width, height, the bitmap's byte length, the bitmap
    // file, the key colour and the flag. Here the key is 0xFF0000, which is blue in Windows order.
    record.i32(5).i32(6).i32(2).i32(1).i32(int32_t(bmp.v.size())).add(bmp).i32(0xFF0000).u8(1);
    int64_t left = -1;
    auto shape = ReadRecord(record, false, &left);
    ASSERT_TRUE(shape);
    EXPECT_EQ(left, 0);
    TGraphicBitmap& pic = AsPicture(shape);
    EXPECT_EQ(pic.Position, (TSinglePoint{5, 6}));
    EXPECT_EQ(pic.Width, 2);
    EXPECT_EQ(pic.Height, 1);
    // The pivot is expected at the centre of the 2 × 1 size.
    EXPECT_EQ(pic.Pivot, (TSinglePoint{1, 0.5f}));
    EXPECT_EQ(pic.GetDataLayer(), 0);
    EXPECT_EQ(pic.Picture.DrawMode, dmTransparent);
    // Key blue (Windows 0xFF0000): the blue pixel is keyed out, the red one stays opaque.
    EXPECT_EQ(pic.Picture.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(pic.Picture.Pixel(1, 0), 0x000000FFu);

    // Saved in the legacy form and read again, the picture comes back.
    TMemoryStream out;
    pic.SaveOldRecord(out);
    // The saved bytes are read back in legacy form, so both pixels and position have to survive
    // the legacy writer.
    auto again = ReadRecord(Bytes{out.Data()}, false);
    ASSERT_TRUE(again);
    EXPECT_EQ(AsPicture(again).Picture, pic.Picture);
    EXPECT_EQ(again->Position, (TSinglePoint{5, 6}));
}

TEST(ShapePictureTest, BadLegacyBodiesAreRefused) {
    Bytes huge = TwoPixelBmp();
    // Offset 18 is the width field: 14 file-header bytes plus the 4-byte header size. The bytes A0
    // 86 01 read little-endian as 0x0186A0.
    huge.v[18] = 0xA0, huge.v[19] = 0x86, huge.v[20] = 0x01; // width 100000
    Bytes notBmp = TwoPixelBmp();
    notBmp.v[0] = 'X';
    Bytes damaged = TwoPixelBmp();
    // 30 bytes ends inside the 40-byte info header, which runs to offset 54.
    damaged.v.resize(30);
    for (const Bytes& bmp : {huge, notBmp, damaged}) {
        Bytes record = Header(7);
        record.i32(0).i32(0).i32(2).i32(1).i32(int32_t(bmp.v.size())).add(bmp).i32(0).u8(0);
        EXPECT_THROW(ReadRecord(record, false), EFormatError);
    }
    Bytes beyond = Header(7);
    // The declared length is far larger than the bytes that follow.
    beyond.i32(0).i32(0).i32(2).i32(1).i32(0x7FFFFFF0).i32(0).u8(0);
    EXPECT_THROW(ReadRecord(beyond, false), EFormatError);
    Bytes negative = Header(7);
    negative.i32(0).i32(0).i32(2).i32(1).i32(-5).i32(0).u8(0);
    EXPECT_THROW(ReadRecord(negative, false), EFormatError);
}

TEST(ShapePictureTest, PlacementHitAndBounds) {
    TGraphicBitmap pic;
    pic.SetViewMapped(false);
    pic.SetPicture(Plain(20, 10, clWhite32));
    pic.Width = 20, pic.Height = 10;
    pic.SetPivot({10, 5});
    pic.SetPosition({100, 50});
    // Position is the top-left corner: the hits below show the 20 × 10 box covering x 100..119 and
    // y 50..59, and SrcRect.Right 19 is inclusive.
    pic.UpdateTransformation();
    EXPECT_FALSE(pic.IsRotated());
    EXPECT_EQ(pic.Transformation.SrcRect.Right, 19);
    EXPECT_TRUE(pic.HitTest(100, 50));
    EXPECT_TRUE(pic.HitTest(119, 59));
    EXPECT_FALSE(pic.HitTest(120, 55));
    EXPECT_FALSE(pic.HitTest(99, 55));

    // Rotating by 90° about the pivot's world point (110, 55) turns the box into 10 wide by 20
    // tall, giving 105..115 by 45..65.
    pic.SetAngle(90);
    pic.UpdateTransformation();
    EXPECT_TRUE(pic.IsRotated());
    TFixedRect b;
    pic.GetBounds(b);
    EXPECT_NEAR(FixedToFloat(b.Left), 105, 1e-3);
    EXPECT_NEAR(FixedToFloat(b.Top), 45, 1e-3);
    EXPECT_NEAR(FixedToFloat(b.Right), 115, 1e-3);
    EXPECT_NEAR(FixedToFloat(b.Bottom), 65, 1e-3);
    EXPECT_TRUE(pic.HitTest(110, 46));
    EXPECT_FALSE(pic.HitTest(101, 55));
}

TEST(ShapePictureTest, UnrotatedDrawCopiesAndMirroringFlipsThePicture) {
    TGraphicBitmap pic;
    pic.SetViewMapped(false);
    TPictureBitmap p(4, 3, 0xFF000000u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            p.SetPixel(x, y, 0xFF000000u | uint32_t(x * 16 + y));
    pic.SetPicture(p);
    pic.Width = 4, pic.Height = 3;
    pic.SetPivot({2, 1.5f});
    pic.SetPosition({5, 5});
    TBitmap32 canvas(20, 20, clWhite32);
    // At position (5, 5), source pixel (x, y) lands at (5 + x, 5 + y). Columns 4 and 9 lie just
    // outside the 4-wide picture.
    pic.Draw(&canvas, 255);
    // The outermost ring of pixels is drawn with alpha 0 (resampling fades at the edges).
    EXPECT_EQ(Rgb(canvas.Pixel(5, 5)), Rgb(p.Pixel(0, 0)));
    EXPECT_EQ(canvas.Pixel(6, 6), p.Pixel(1, 1));
    EXPECT_EQ(Rgb(canvas.Pixel(8, 7)), Rgb(p.Pixel(3, 2)));
    EXPECT_EQ(canvas.Pixel(9, 7), clWhite32);
    EXPECT_EQ(canvas.Pixel(4, 5), clWhite32);

    // The mirroring is moved into the pixel data: Picture.Pixel(0, 0) becomes the old (3, 0) while
    // Scale.X stays positive.
    pic.FlipHorizontal();
    TBitmap32 mirrored(20, 20, clWhite32);
    pic.Draw(&mirrored, 255);
    EXPECT_GT(pic.Scale.X, 0);
    EXPECT_EQ(pic.Picture.Pixel(0, 0), p.Pixel(3, 0));
    EXPECT_EQ(Rgb(mirrored.Pixel(5, 5)), Rgb(p.Pixel(3, 0)));
    EXPECT_EQ(mirrored.Pixel(6, 6), p.Pixel(2, 1));
    EXPECT_EQ(Rgb(mirrored.Pixel(8, 6)), Rgb(p.Pixel(0, 1)));
    // Drawn again, the mirrored picture stays where and as it was.
    TBitmap32 again(20, 20, clWhite32);
    // A second draw must match the first, so drawing does not flip the picture again.
    pic.Draw(&again, 255);
    EXPECT_EQ(again, mirrored);

    // An off-centre pivot: the mirrored box still covers the same pixels.
    TGraphicBitmap off;
    off.SetViewMapped(false);
    off.SetPicture(p);
    off.Width = 4, off.Height = 3;
    off.SetPivot({0, 0});
    off.SetPosition({10, 10});
    // A scale of -1 with the pivot at (0, 0) mirrors the box about x = 10, so it covers x 6..9.
    // The left column (6) therefore shows the old rightmost pixel.
    off.SetScale({-1, 1});
    TFixedRect before;
    off.GetBounds(before);
    TBitmap32 c2(20, 20, clWhite32);
    off.Draw(&c2, 255);
    TFixedRect after;
    off.GetBounds(after);
    EXPECT_EQ(before, after);
    EXPECT_EQ(Rgb(c2.Pixel(6, 10)), Rgb(p.Pixel(3, 0)));
}

TEST(ShapePictureTest, CacheOutsideTheCanvasDrawsNothing) {
    TGraphicBitmap pic;
    pic.SetPicture(Plain(4, 4, 0xFF00FF00u));
    pic.Width = 4, pic.Height = 4;
    pic.SetPivot({2, 2});
    pic.SetPosition({500, 500});
    TBitmap32 canvas(50, 50, clBlack32);
    const TBitmap32 before = canvas;
    // The shape lies wholly off the 50 × 50 canvas, so no cache is built and the draw changes
    // nothing.
    pic.SetCached(true, &canvas);
    EXPECT_FALSE(pic.Cache);
    pic.Draw(&canvas, 255);
    EXPECT_EQ(canvas, before);
}

TEST(ShapePictureTest, SilhouetteModeRecoloursTheCacheKeepingAlpha) {
    TGraphicBitmap pic;
    TPictureBitmap p = Plain(3, 1, 0xFFFFFFFFu, dmBlend);
    p.SetPixel(0, 0, 0x80123456u);
    pic.SetPicture(p);
    pic.Width = 3, pic.Height = 1;
    pic.SetPivot({1.5f, 0.5f});
    pic.SetPosition({2, 2});
    // The test expects this mode to recolour the cache to the drawing colour while each pixel
    // keeps its own alpha, 0x80 and 0xFF here.
    pic.PictureAlphaMode = 2;
    TBitmap32 canvas(10, 10, 0x00000000u);
    pic.SetCached(true, &canvas);
    ASSERT_TRUE(pic.Cache);
    // The pivot (1.5, 0.5) and position (2, 2) put the cache's top-left at canvas (2, 2).
    EXPECT_EQ(pic.CacheX, 2);
    EXPECT_EQ(pic.CacheY, 2);
    ASSERT_EQ(pic.Cache->Width(), 3);
    pic.Draw(&canvas, 0x00FF00); // pure green as a Windows colour value
    EXPECT_EQ(pic.Cache->Pixels[0], 0x8000FF00u);
    EXPECT_EQ(pic.Cache->Pixels[1], 0xFF00FF00u);
    EXPECT_EQ(canvas.Pixel(3, 2), 0xFF00FF00u);
    EXPECT_EQ(GreenComponent(canvas.Pixel(2, 2)), 0x80); // blended at half alpha over transparent black
    EXPECT_EQ(RedComponent(canvas.Pixel(2, 2)), 0);

    // A mask halves the cached alpha where its own alpha is half.
    TBitmap32 mask(10, 10, 0x80000000u);
    // A mask of alpha 0x80 scales the opaque cached pixel's 0xFF down to 0x80.
    pic.SetMask(&mask);
    EXPECT_EQ(AlphaComponent(pic.Cache->Pixels[1]), 0x80);
    pic.SetCached(false, &canvas);
    EXPECT_FALSE(pic.Cache);
}

TEST(ShapePictureTest, MemMapDrawModes) {
    TMemMap map;
    map.SetSize(2, 2);
    // The four pixels are opaque blue, fully transparent, half-alpha red and opaque green, at
    // (0,0), (1,0), (0,1) and (1,1).
    map.Pixels = {0xFF0000FFu, 0x00000000u, 0x80FF0000u, 0xFF00FF00u};
    struct Case {
        uint8_t mode;
        TColor32 expect[4];
    };
    const TColor32 bg = 0xFFFFFFFFu;
    // Opaque copies even alpha-0 pixels. Transparent skips only alpha 0 and copies half alpha
    // unblended. Custom draws nothing here, and Blend mixes by alpha.
    const Case cases[] = {
        {dmOpaque, {0xFF0000FFu, 0x00000000u, 0x80FF0000u, 0xFF00FF00u}},
        {dmTransparent, {0xFF0000FFu, bg, 0x80FF0000u, 0xFF00FF00u}},
        {dmCustom, {bg, bg, bg, bg}},
        {dmBlend, {0xFF0000FFu, bg, BlendColor(0x80FF0000u, bg), 0xFF00FF00u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        map.DrawMode = c.mode;
        TBitmap32 target(4, 4, bg);
        // Map pixel (i, j) goes to target (1 + i, 1 + j), so (0, 0) must stay background.
        map.DrawTo(target, 1, 1);
        EXPECT_EQ(target.Pixel(1, 1), c.expect[0]);
        EXPECT_EQ(target.Pixel(2, 1), c.expect[1]);
        EXPECT_EQ(target.Pixel(1, 2), c.expect[2]);
        EXPECT_EQ(target.Pixel(2, 2), c.expect[3]);
        EXPECT_EQ(target.Pixel(0, 0), bg);
    }
    // Placed partly above and left of the bitmap, the map shows its own lower-right pixel there.
    map.DrawMode = dmOpaque;
    TBitmap32 target(4, 4, bg);
    // With an offset of (-1, -1), only map pixel (1, 1) falls inside, at (0, 0).
    map.DrawTo(target, -1, -1);
    EXPECT_EQ(target.Pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(target.Pixel(1, 0), bg);
    // The target's clipping rectangle limits the transfer: only its part of the map is drawn.
    TBitmap32 clipped(4, 4, bg);
    // The clip covers x 2..3 and y 1..3 (x, y, width, height), so only map pixels placed at x ≥ 2
    // are drawn.
    clipped.SetClipRect(QRect(2, 1, 2, 3));
    map.DrawTo(clipped, 1, 1);
    EXPECT_EQ(clipped.Pixel(1, 1), bg);
    EXPECT_EQ(clipped.Pixel(1, 2), bg);
    EXPECT_EQ(clipped.Pixel(2, 2), 0xFF00FF00u);
    // The same 40000-per-side limit as in records applies, refused with ERefused.
    EXPECT_THROW(map.SetSize(40000, 1), ERefused);
}

TEST(ShapePictureTest, EveryCutRecordIsRefused) {
    const Bytes bmp = TwoPixelBmp();
    Bytes legacy = Header(7);
    legacy.i32(5).i32(6).i32(2).i32(1).i32(int32_t(bmp.v.size())).add(bmp).i32(0xFF0000).u8(1);
    const Bytes v6 = PictureRecord(2, 1, {0x10, 0x20, 0x30, 0x80, 0x01, 0x02, 0x03, 0xFF}, 0, 0, 1);
    for (const auto& [record, newForm] : {std::pair{v6, true}, std::pair{legacy, false}}) {
        // Cuts start at the header size, so the header always reads fully and every proper prefix
        // of the body must be refused.
        for (size_t cut = TShapeHeader::Size; cut < record.v.size(); ++cut) {
            SCOPED_TRACE(cut);
            Bytes part;
            part.v.assign(record.v.begin(), record.v.begin() + std::ptrdiff_t(cut));
            EXPECT_THROW(ReadRecord(part, newForm), EVexoError);
        }
    }
}

TEST(ShapePictureTest, BakingARotatedPictureKeepsItsPlace) {
    TGraphicBitmap pic;
    pic.SetPicture(Plain(4, 2, 0xFF0000FFu));
    pic.Width = 4, pic.Height = 2;
    pic.SetPivot({2, 1});
    pic.SetPosition({10, 10});
    pic.SetAngle(90);
    TFixedRect before;
    pic.GetBounds(before);
    // Before baking, the pivot sits at world (12, 11). The 2 × 4 result stays centred there, so
    // its top-left moves to (11, 9) and the bounds are unchanged.
    pic.BakePicture();
    EXPECT_EQ(pic.Angle, 0);
    EXPECT_EQ(pic.Scale, (TSinglePoint{1, 1}));
    EXPECT_EQ(pic.Picture.Width(), 2);
    EXPECT_EQ(pic.Picture.Height(), 4);
    EXPECT_EQ(pic.Width, 2);
    EXPECT_EQ(pic.Height, 4);
    EXPECT_EQ(pic.Position, (TSinglePoint{11, 9}));
    EXPECT_TRUE(pic.ViewMapped);
    TFixedRect after;
    pic.GetBounds(after);
    EXPECT_EQ(after, before);
    // Inside pixels keep the colour; the faded border ring keeps it too, at alpha 0.
    EXPECT_EQ(pic.Picture.Pixel(0, 1) & 0x00FFFFFFu, 0x000000FFu);
}
