/*
 * Exercises the LED panel shape and the light shape. Records are built byte by byte with the
 * shared Header and CommonPart helpers, read back through the graphic factory, checked field by
 * field and written out again to compare bytes. Panel drawing is checked through LedBitmap, the
 * panel's own rasterised dots, which exist only once the panel is drawn. Beat drawing takes its
 * dot colours from the one-layer grid that Grid builds. Malformed, cut and oversized records must
 * throw rather than read in part, and raster budgets limit how much memory a draw may keep.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ShapeTestUtil.h"
#include "platform/Errors.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/GraphicBaseFactory.h"
#include "studio/vector/LEDGraphic.h"

using namespace shapetest;

namespace {

// Reads one record through the factory. When left is given it receives the bytes the read did not
// consume, so a test can tell a full read (0) from one that stops early.
std::unique_ptr<TGraphicBase> ReadRecord(const Bytes& record, bool newForm, int64_t* left = nullptr) {
    TMemoryStream in = Stream(record);
    TShapeHeader h;
    h.Read(in);
    auto shape = TGraphicBaseFactory::CreateGraphic(h, in, newForm, nullptr);
    if (left) *left = in.Remaining();
    return shape;
}

// The 65 bytes of panel fields.
Bytes PanelFields(int32_t c0, int32_t r0, int32_t c1, int32_t r1, int32_t cw, int32_t ch, int32_t gx,
                  int32_t gy) {
    // Eight 32-bit fields (32 bytes), one byte of 7, then 32 bytes counting 0 to 31: 65 in all.
    // The round-trip test finds the 7 in SpareByte and the 31 in SpareBlock's last entry.
    Bytes b;
    b.i32(c0).i32(r0).i32(c1).i32(r1).i32(cw).i32(ch).i32(gx).i32(gy).u8(7);
    for (int i = 0; i < 32; ++i)
        b.u8(uint8_t(i));
    return b;
}

Bytes PanelRecord(const Bytes& fields, uint8_t channelMode = 7, int16_t dataLayer = 0) {
    // The round-trip test reads type code 12 back as tcLEDGraphic. Byte 37 of the header is
    // overwritten with the channel mode, which the beat test varies. The common part gives a 17 ×
    // 12 box with its pivot at the centre, the PanelSize the default fields produce.
    Bytes b = Header(12, 65536, 0, dataLayer);
    b.v[37] = channelMode;
    b.add(CommonPart(0, 0, 8.5f, 6, 17, 12)).add(fields);
    return b;
}

// One grid layer of 2 rows × 3 columns and one beat; the cell (0, 1) is red at level 254 and
// green at 100.
std::unique_ptr<TFrameDataLayers> Grid() {
    auto grid = std::make_unique<TFrameDataLayers>();
    // The raw values are half the levels named above: 127 gives 254 and 50 gives 100, the green
    // seen in mode 3's expected Color32(255, 100, 0).
    auto layer = std::make_unique<TFrameDataLayer>();
    layer->SetRows(2);
    layer->SetCols(3);
    auto section = std::make_unique<TSection>();
    section->Add(TFrameData::Create(2, 3));
    section->GetFrame(0)->SetRaw(0, 1, TCellRGB{127, 50, 0});
    layer->AddSection(std::move(section));
    layer->RebuildFrameList();
    grid->Add(std::move(layer));
    return grid;
}

Bytes LightRecord(int32_t w, int32_t h, std::initializer_list<uint8_t> pixels) {
    // Type 14 is the light. After the common part come width, height, the raw pixel bytes (four
    // per pixel, so w × h × 4 are expected), then start angle, end angle, step count, speed and
    // rotation point, in the order the round-trip test checks them.
    Bytes b = Header(14);
    b.add(CommonPart(0, 0, 1, 0.5f, 2, 1)).i32(w).i32(h).raw(pixels);
    b.f32(-10).f32(30).i32(40).i32(2).i32(6);
    return b;
}

// Three columns and two rows of cells of 4 x 4 pixels, one pixel apart: a panel of 17 x 12.
void SetThreeByTwo(TLEDGraphic& led) {
    // LastCol and LastRow are inclusive, so 2 and 1 give three columns and two rows. SizePanel
    // then sets PanelSize from these fields.
    led.LastCol = 2;
    led.LastRow = 1;
    led.CellWidth = 4;
    led.CellHeight = 4;
    led.GapX = 1;
    led.GapY = 1;
    led.SizePanel();
}

} // namespace

TEST(ShapeLedTest, PanelGeometry) {
    TLEDGraphic led;
    SetThreeByTwo(led);
    EXPECT_EQ(led.PanelSize, QSize(17, 12));
    // Column 1 starts at x 6 = 1 + (4 + 1): one gap in, then one cell and one gap for column 0.
    EXPECT_EQ(led.DotRect(1, 0), QRect(6, 1, 4, 4));
    // Nothing is made until the panel is drawn: then the dot panel is red, its margin transparent.
    EXPECT_TRUE(led.LedBitmap.Empty());
    led.SetViewMapped(false);
    TBitmap32 canvas(40, 40, clWhite32);
    led.Draw(&canvas, 0);
    EXPECT_EQ(led.LedBitmap.Width(), 17);
    // Pixel (8, 8) lies inside the dot of column 1, row 1 (x and y 6 to 9). Pixel (0, 0) is
    // margin, and canvas x 17 is one past the panel's last column, 16.
    EXPECT_EQ(led.LedBitmap.Pixel(8, 8), 0xFFFF0000u);
    EXPECT_EQ(AlphaComponent(led.LedBitmap.Pixel(0, 0)), 0);
    EXPECT_EQ(canvas.Pixel(8, 8), 0xFFFF0000u);
    EXPECT_EQ(canvas.Pixel(17, 8), clWhite32);
    // The box comes from the cells whether or not the dot panel is made.
    TFixedRect bounds;
    // Clearing the bitmap first shows that GetBounds works from the cell fields alone.
    led.LedBitmap.SetSize(0, 0);
    led.GetBounds(bounds);
    EXPECT_EQ(bounds, (TFixedRect{0, 0, FixedFromInt(17), FixedFromInt(12)}));
    EXPECT_TRUE(led.HitTest(16, 11));
    EXPECT_FALSE(led.HitTest(18, 5));
}

TEST(ShapeLedTest, PanelPastThePassAllowanceShowsItsFrameAndKeepsNothing) {
    const auto grid = Grid();
    TLEDGraphic led;
    SetThreeByTwo(led);
    led.SetViewMapped(false);
    // The dot panel is 17 × 12 × 4 bytes: an allowance of less keeps none, in the editor and in
    // a beat, and the frame of the box shows in the pen colour.
    for (const bool beat : {false, true}) {
        SCOPED_TRACE(beat);
        TBitmap32 canvas(40, 40, clWhite32);
        {
            // 17 × 12 × 4 = 816 bytes, and this allows 815. The inner scope ends this budget
            // before the next one is set up.
            TRasterBudget pass(TRasterBudget::MaxPassWork, 17 * 12 * 4 - 1);
            if (beat)
                led.DrawFrame(grid.get(), 0, &canvas);
            else
                led.Draw(&canvas, 0);
        }
        // In the beat round LedBitmap still holds the panel kept at the end of the first round, so
        // this also shows that a refused draw drops an existing panel.
        EXPECT_TRUE(led.LedBitmap.Empty());
        // The pen-coloured frame reaches both corners, (0, 0) and (16, 11), while the inside at
        // (8, 8) stays white.
        EXPECT_EQ(canvas.Pixel(0, 0), Color32FromWinColor(led.GetPenColor()));
        EXPECT_EQ(canvas.Pixel(16, 11), Color32FromWinColor(led.GetPenColor()));
        EXPECT_EQ(canvas.Pixel(8, 8), clWhite32);
        // With the allowance it keeps, the panel is made and kept.
        TRasterBudget pass(TRasterBudget::MaxPassWork, 17 * 12 * 4);
        led.Draw(&canvas, 0);
        EXPECT_EQ(led.LedBitmap.Width(), 17);
        // Keeping the panel used the whole allowance of 816 bytes.
        EXPECT_EQ(TRasterBudget::MemoryLeft(), 0);
    }
}

TEST(ShapeLedTest, Version6RecordRoundTrips) {
    const Bytes record = PanelRecord(PanelFields(0, 0, 2, 1, 4, 4, 1, 1));
    int64_t left = -1;
    auto shape = ReadRecord(record, true, &left);
    ASSERT_TRUE(shape);
    EXPECT_EQ(left, 0);
    auto& led = dynamic_cast<TLEDGraphic&>(*shape);
    EXPECT_EQ(led.GetTypeCode(), tcLEDGraphic);
    // Reading sizes the panel and makes none of its dots.
    EXPECT_EQ(led.PanelSize, QSize(17, 12));
    EXPECT_TRUE(led.LedBitmap.Empty());
    // The spare fields are kept unchanged, which the byte-for-byte comparison below depends on.
    EXPECT_EQ(led.SpareByte, 7);
    EXPECT_EQ(led.SpareBlock[31], 31);
    EXPECT_EQ(led.LedBitmap.Resampler, TResamplerKind::Linear);
    EXPECT_EQ(led.LedBitmap.DrawMode, dmBlend);
    TMemoryStream out;
    led.SaveToStream(out);
    EXPECT_EQ(out.Data(), record.v);

    auto copy = led.Clone();
    auto& c = dynamic_cast<TLEDGraphic&>(*copy);
    EXPECT_EQ(c.LastCol, 2);
    EXPECT_EQ(c.GapY, 1);
    EXPECT_EQ(c.SpareBlock, led.SpareBlock);
    EXPECT_EQ(c.PanelSize, led.PanelSize);
}

TEST(ShapeLedTest, BadPanelRecordsAreRefused) {
    Bytes truncated = PanelRecord(PanelFields(0, 0, 2, 1, 4, 4, 1, 1));
    // The last 10 bytes lie in the spare block, the end of the panel fields.
    truncated.v.erase(truncated.v.end() - 10, truncated.v.end());
    // The first case starts at column 5, after the last column 2. The overflowing one spans
    // 0x7FFFFFFF − (−0x7FFFFFFF) = 0xFFFFFFFE columns, more than a signed 32-bit count holds.
    const Bytes cases[] = {
        PanelRecord(PanelFields(5, 0, 2, 1, 4, 4, 1, 1)),                    // no columns
        PanelRecord(PanelFields(0, 0, 2, 1, 0, 4, 1, 1)),                    // no cell width
        PanelRecord(PanelFields(0, 0, 2, 1, 4, 4, -3, 1)),                   // negative gap
        PanelRecord(PanelFields(0, 0, 0x7FFFFFF0, 1, 4, 4, 1, 1)),           // absurd block
        PanelRecord(PanelFields(0, 0, 4000, 4000, 4, 4, 1, 1)),              // absurd area
        PanelRecord(PanelFields(-0x7FFFFFFF, 0, 0x7FFFFFFF, 1, 1, 1, 0, 0)), // overflowing block
        truncated,
    };
    for (const Bytes& b : cases)
        EXPECT_THROW(ReadRecord(b, true), EVexoError);
}

TEST(ShapeLedTest, BeatPaintsTheDotsByChannelMode) {
    const auto grid = Grid();
    struct Case {
        uint8_t mode;
        TColor32 dot;
    };
    // Mode 0: black; mode 1: the red colour (Windows 0x0000FF); mode 3 adds green level 100 of 0x00FF00.
    for (const Case c : {Case{0, 0xFF000000u}, Case{1, 0xFFFF0000u}, Case{3, Color32(255, 100, 0)}}) {
        SCOPED_TRACE(int(c.mode));
        auto shape = ReadRecord(PanelRecord(PanelFields(0, 0, 2, 1, 4, 4, 1, 1), c.mode), true);
        auto& led = dynamic_cast<TLEDGraphic&>(*shape);
        led.SetViewMapped(false);
        TBitmap32 canvas(40, 40, clWhite32);
        led.DrawFrame(grid.get(), 0, &canvas);
        // Pixel (7, 2) lies in the dot of cell (0, 1), at x 6 to 9 and y 1 to 4. Pixel (2, 2) is
        // in cell (0, 0), which the grid leaves unlit.
        EXPECT_EQ(led.LedBitmap.Pixel(7, 2), c.dot);
        // Unlit dots are black, not transparent; the margin is transparent.
        EXPECT_EQ(led.LedBitmap.Pixel(2, 2), 0xFF000000u);
        EXPECT_EQ(AlphaComponent(led.LedBitmap.Pixel(0, 0)), 0);
        EXPECT_EQ(canvas.Pixel(7, 2), c.dot);
        // Canvas (2, 7) is in the unlit dot of row 1, column 0, and (30, 30) is outside the 17 ×
        // 12 panel.
        EXPECT_EQ(canvas.Pixel(2, 7), 0xFF000000u);
        EXPECT_EQ(canvas.Pixel(30, 30), clWhite32);
    }
}

TEST(ShapeLedTest, PanelOnAMissingGridLayerDrawsItsOwnBitmap) {
    const auto grid = Grid();
    // Data layer 5 names no layer of the one-layer grid, and the panel shows its own all-red dots,
    // as in PanelGeometry.
    auto shape = ReadRecord(PanelRecord(PanelFields(0, 0, 2, 1, 4, 4, 1, 1), 7, 5), true);
    auto& led = dynamic_cast<TLEDGraphic&>(*shape);
    led.SetViewMapped(false);
    TBitmap32 canvas(40, 40, clWhite32);
    led.DrawFrame(grid.get(), 0, &canvas);
    EXPECT_EQ(led.LedBitmap.Pixel(7, 2), 0xFFFF0000u);
    EXPECT_EQ(canvas.Pixel(7, 2), 0xFFFF0000u);
    // No grid layers at all, or a beat the layer lacks: the same.
    TBitmap32 again(40, 40, clWhite32);
    led.DrawFrame(nullptr, 0, &again);
    EXPECT_EQ(again, canvas);
}

TEST(ShapeLedTest, MirroredPanelDrawsTheSameTwice) {
    const auto grid = Grid();
    auto shape = ReadRecord(PanelRecord(PanelFields(0, 0, 2, 1, 4, 4, 1, 1), 1), true);
    auto& led = dynamic_cast<TLEDGraphic&>(*shape);
    led.SetViewMapped(false);
    // No canvas is given here, and only the panel's state after this beat matters for the draws
    // below.
    led.DrawFrame(grid.get(), 0, nullptr);
    led.FlipHorizontal();
    const TSinglePoint scale = led.Scale;
    const TBitmap32 panel = led.LedBitmap;
    TBitmap32 first(40, 40, clWhite32), second(40, 40, clWhite32);
    led.Draw(&first, 0);
    led.Draw(&second, 0);
    EXPECT_EQ(first, second);
    // Drawing twice gives the same pixels and leaves Scale and LedBitmap as they were, so the
    // mirror does not accumulate across draws.
    EXPECT_EQ(led.Scale, scale);
    EXPECT_EQ(led.LedBitmap, panel);
    // The lit dot (column 1 of 3) sits mirrored: 17 − 1 − 7 = 9.
    EXPECT_EQ(first.Pixel(9, 2), 0xFFFF0000u);
    // x 2, five pixels left of the unmirrored lit dot, now shows an unlit black dot.
    EXPECT_EQ(first.Pixel(7 - 5, 2), 0xFF000000u);
}

TEST(ShapeLedTest, MaskLimitsWhereThePanelShows) {
    const auto grid = Grid();
    auto shape = ReadRecord(PanelRecord(PanelFields(0, 0, 2, 1, 4, 4, 1, 1), 1), true);
    auto& led = dynamic_cast<TLEDGraphic&>(*shape);
    led.SetViewMapped(false);
    // The mask is opaque only at x 0 to 7, so the dot spanning x 6 to 9 is cut off at x 8.
    TBitmap32 mask(40, 40, 0x00000000u);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 8; ++x)
            mask.SetPixel(x, y, 0xFF000000u);
    led.SetMask(&mask);
    ASSERT_TRUE(led.MaskMap);
    TBitmap32 canvas(40, 40, clWhite32);
    led.DrawFrame(grid.get(), 0, &canvas);
    EXPECT_EQ(canvas.Pixel(7, 2), 0xFFFF0000u); // inside the mask
    EXPECT_EQ(canvas.Pixel(8, 2), clWhite32);   // outside: nothing drawn
    // SetMask(nullptr) leaves the existing MaskMap in place, and only SetCached(false, …) releases
    // it.
    led.SetMask(nullptr);                       // nothing for no mask
    EXPECT_TRUE(led.MaskMap);
    led.SetCached(false, &canvas);
    EXPECT_FALSE(led.MaskMap);
}

TEST(ShapeLedTest, LegacyRecordsAreTheHeaderAlone) {
    for (uint8_t code : {uint8_t(12), uint8_t(14)}) {
        SCOPED_TRACE(int(code));
        int64_t left = -1;
        // The 32-bit value after the header is not part of the record. A left of 4 shows that the
        // legacy read consumed the header alone.
        auto shape = ReadRecord(Header(code).i32(12345), false, &left);
        ASSERT_TRUE(shape);
        EXPECT_EQ(left, 4); // the next record's bytes are left alone
        EXPECT_EQ(shape->GetTypeCode(), code);
        TMemoryStream out;
        shape->SaveOldRecord(out);
        EXPECT_EQ(out.Data().size(), 40u);
        TBitmap32 canvas(10, 10, clWhite32);
        shape->Draw(&canvas, 0);
        EXPECT_EQ(canvas, TBitmap32(10, 10, clWhite32));
    }
}

TEST(ShapeLightTest, Version6RecordRoundTrips) {
    const Bytes record = LightRecord(2, 1, {0x10, 0x20, 0x30, 0x40, 0x01, 0x02, 0x03, 0xFF});
    int64_t left = -1;
    auto shape = ReadRecord(record, true, &left);
    ASSERT_TRUE(shape);
    EXPECT_EQ(left, 0);
    auto& light = dynamic_cast<TLightGraphic&>(*shape);
    // Bytes 10 20 30 40 become 0x40302010, so the first byte is the lowest of the pixel word.
    EXPECT_EQ(light.Picture.Pixel(0, 0), 0x40302010u);
    EXPECT_EQ(light.StartAngle, -10);
    EXPECT_EQ(light.EndAngle, 30);
    EXPECT_EQ(light.StepCount, 40);
    EXPECT_EQ(light.Speed, 2);
    EXPECT_EQ(light.RotationPoint, 6);
    // The pivot comes from the common part, not from the rotation point.
    EXPECT_EQ(light.Pivot, (TSinglePoint{1, 0.5f}));
    TMemoryStream out;
    light.SaveToStream(out);
    EXPECT_EQ(out.Data(), record.v);

    // 30000 × 30000 is too large, −2 is a negative width, and 2 × 2 needs 16 pixel bytes where 3
    // are given.
    for (const Bytes& bad :
         {LightRecord(30000, 30000, {}), LightRecord(-2, 1, {}), LightRecord(2, 2, {1, 2, 3})})
        EXPECT_THROW(ReadRecord(bad, true), EVexoError);
}

TEST(ShapeLightTest, SwingRunsBeyondBothEndsByOneStep) {
    TLightGraphic light;
    std::vector<float> offsets;
    for (int i = 0; i < 1000; ++i) {
        light.DrawFrame(nullptr, 0, nullptr);
        offsets.push_back(light.SwingOffset());
    }
    // Over the first frames the values come in pairs, so the offset moves once every second frame,
    // by 0.9, and goes below 0 first.
    EXPECT_FLOAT_EQ(offsets[0], 0);
    EXPECT_FLOAT_EQ(offsets[1], 0);
    EXPECT_NEAR(offsets[2], -0.9, 1e-4);
    EXPECT_NEAR(offsets[3], -0.9, 1e-4);
    EXPECT_NEAR(offsets[4], 0, 1e-4);
    const auto [lo, hi] = std::minmax_element(offsets.begin(), offsets.end());
    // The extremes lie one 0.9 step past 0 and past 180.
    EXPECT_NEAR(*lo, -0.9, 1e-3);
    EXPECT_NEAR(*hi, 180.9, 1e-3);
    // At the top it turns back.
    const size_t top = size_t(hi - offsets.begin());
    EXPECT_LT(offsets[top + 2], offsets[top]);

    // No steps: the light stands at its start angle instead of turning by an infinite step.
    TLightGraphic still;
    // With zero steps the step size would divide by zero. The offset instead stays at StartAngle
    // on every frame.
    still.StepCount = 0;
    still.StartAngle = 15;
    for (int i = 0; i < 10; ++i) {
        still.DrawFrame(nullptr, 0, nullptr);
        EXPECT_FLOAT_EQ(still.SwingOffset(), 15);
    }
}

TEST(ShapeLightTest, RotationPointBoundsAndDrawing) {
    TLightGraphic light;
    light.Width = 100;
    light.Height = 40;
    // Rotation point 1 puts the pivot at the middle of the left edge, 8 at the bottom-right
    // corner, and 42 at the centre (50, 20).
    light.SetRotationPoint(1);
    EXPECT_EQ(light.Pivot, (TSinglePoint{0, 20}));
    light.SetRotationPoint(8);
    EXPECT_EQ(light.Pivot, (TSinglePoint{100, 40}));
    light.SetRotationPoint(42);
    EXPECT_EQ(light.Pivot, (TSinglePoint{50, 20}));

    TLightGraphic moved;
    moved.SetViewMapped(false);
    moved.Picture.SetSize(100, 40);
    moved.Picture.Clear(0xFF00FF00u);
    moved.Width = 100;
    moved.Height = 40;
    moved.SetPivot({50, 20});
    // With the pivot at the centre, MoveBy(300, 200) puts the box at x 300 to 400 and y 200 to
    // 240, so x 299 is one pixel left of it.
    moved.MoveBy(300, 200);
    TFixedRect b;
    moved.GetBounds(b);
    EXPECT_EQ(b.Left, FixedFromInt(300));
    EXPECT_EQ(b.Top, FixedFromInt(200));
    EXPECT_EQ(b.Right, FixedFromInt(400));
    EXPECT_TRUE(moved.HitTest(350, 220));
    EXPECT_FALSE(moved.HitTest(299, 220));

    // Drawn, the inside shows the picture; the imported picture keeps its border pixels.
    TBitmap32 canvas(500, 300, clBlack32);
    moved.Draw(&canvas, 0);
    EXPECT_EQ(canvas.Pixel(350, 220), 0xFF00FF00u);
    EXPECT_EQ(canvas.Pixel(299, 220), clBlack32);
    EXPECT_EQ(moved.Picture.Pixel(0, 0), 0xFF00FF00u);
}

TEST(ShapeLedTest, EveryCutRecordIsRefused) {
    const Bytes panel = PanelRecord(PanelFields(0, 0, 2, 1, 4, 4, 1, 1));
    const Bytes light = LightRecord(2, 1, {0x10, 0x20, 0x30, 0x40, 0x01, 0x02, 0x03, 0xFF});
    for (const Bytes& record : {panel, light}) {
        // Every length from the bare header to one byte short of the full record must throw, for
        // both the panel and the light.
        for (size_t cut = TShapeHeader::Size; cut < record.v.size(); ++cut) {
            SCOPED_TRACE(cut);
            Bytes part;
            part.v.assign(record.v.begin(), record.v.begin() + std::ptrdiff_t(cut));
            EXPECT_THROW(ReadRecord(part, true), EVexoError);
        }
    }
}
