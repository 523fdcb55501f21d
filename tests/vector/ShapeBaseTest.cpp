/*
 * Tests the shared behaviour of TGraphicBase through TBoxShape, a shape whose outline is its own
 * box and whose Draw only records the colour it was given. The transformation is checked step by
 * step (pivot, scale, skew, rotation, extra matrix, then view mapping), along with anchors,
 * minimum sizes, flips, resizing and baking. The grid tests build frame layers and watch which
 * colour the base class picks from a mapped cell. The record tests compare saved bytes with the
 * hand-built headers and common parts, and the list and factory tests close with ownership and
 * unknown type codes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ShapeTestUtil.h"
#include "platform/Errors.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/GraphicBaseFactory.h"
#include "studio/vector/GraphicBaseList.h"
#include "studio/vector/GraphicsExt.h"

using namespace shapetest;

namespace {

// A shape whose outline is its own box: enough to watch the base class at work.
class TBoxShape : public TGraphicBase {
public:
    // Type code 2 is what the version-six record test expects in the header.
    explicit TBoxShape(TLayerCollection* lc = nullptr) : TGraphicBase(lc) { SetTypeCode(2); }
    // Each Draw call appends its colour, so an empty list means the base class chose to draw
    // nothing.
    std::vector<uint32_t> Drawn;
    void Draw(TBitmap32*, uint32_t colour) override { Drawn.push_back(colour); }
    // The four box corners go through the freshly rebuilt matrix, and their bounds become the
    // shape's bounds.
    void GetBounds(TFixedRect& r) override {
        RebuildMatrix();
        TArrayOfFixedPoint pts = TransformFixedPoints(
            {{0, 0}, {Fixed(Width), 0}, {Fixed(Width), Fixed(Height)}, {0, Fixed(Height)}});
        PointsBounds(pts, r);
    }
    // Clones copy the base fields through Assign, and the list test relies on this to check
    // CopyFrom.
    std::unique_ptr<TGraphicBase> Clone() const override {
        auto c = std::make_unique<TBoxShape>();
        c->Assign(*this);
        return c;
    }
};

// Maps a point of the shape's own space through its current transformation.
TFloatPoint Map(const TGraphicBase& s, double x, double y) {
    return s.Transformation.Transform({x, y});
}

} // namespace

// A new shape starts selected and unmapped (row and column -1), with channel mode 7 and a
// one-pixel pen in 16.16 fixed point. Its base colours are red, green and blue packed with red in
// the low byte, and its state object points back to it.
TEST(ShapeBaseTest, NewShapeDefaults) {
    TBoxShape s;
    EXPECT_TRUE(s.GetSelected());
    EXPECT_EQ(s.GetGridRow(), -1);
    EXPECT_EQ(s.GetGridCol(), -1);
    EXPECT_EQ(s.GetChannelMode(), 7);
    EXPECT_EQ(s.GetPenWidth(), 65536);
    EXPECT_EQ(s.GetPenColor(), 255u);
    EXPECT_EQ(s.GetBrushColor(), 0u);
    EXPECT_FALSE(s.GetFilled());
    EXPECT_EQ(s.GetRedColor(), 255u);
    EXPECT_EQ(s.GetGreenColor(), 0x00FF00u);
    EXPECT_EQ(s.GetBlueColor(), 0xFF0000u);
    EXPECT_EQ(s.SpareByte1, 100);
    EXPECT_EQ(s.StateKind, 0);
    ASSERT_NE(s.State, nullptr);
    EXPECT_EQ(s.State->Shape, &s);
    EXPECT_TRUE(s.LiveDraw);
    EXPECT_TRUE(s.ViewMapped);
}

TEST(ShapeBaseTest, RebuildMatrixSteps) {
    TBoxShape s;
    s.SetPosition({30, 40});
    s.SetPivot({5, 5});
    // The matrix is stored row by row, with the translation in the third row.
    s.RebuildMatrix();
    // Plain placement: a pure translation by the position.
    EXPECT_EQ(s.Transformation.Matrix, (TFloatMatrix{1, 0, 0, 0, 1, 0, 30, 40, 1}));

    // Rotation by 90° about the pivot: (x, y) -> (y, -x) around it, counter-clockwise on screen.
    s.SetAngle(90);
    // Point (10, 5) is (5, 0) from the pivot (5, 5). Rotated it becomes (0, -5), which is (5, 0)
    // once the pivot is added back, and (35, 40) once placed.
    s.RebuildMatrix();
    auto p = Map(s, 10, 5); // 5 right of the pivot ends 5 above it
    EXPECT_NEAR(p.X, 35, 1e-4);
    EXPECT_NEAR(p.Y, 40, 1e-4);

    // Scale and skew before the rotation, the extra matrix after everything.
    s.SetAngle(0);
    s.SetScale({2, 3});
    s.SetSkew({0.5f, 0});
    s.SetMatrix({1, 0, 0, 0, 1, 0, 100, 0, 1});
    s.RebuildMatrix();
    // Then the pivot (5, 5) and the position (30, 40) are added back, and the extra matrix shifts
    // 100 to the right, giving (140, 51).
    p = Map(s, 6, 7); // (1, 2) from the pivot -> scaled (2, 6) -> skewed (5, 6)
    EXPECT_NEAR(p.X, 30 + 5 + 5 + 100, 1e-4);
    EXPECT_NEAR(p.Y, 40 + 5 + 6, 1e-4);

    // The view scale and shift come after the shape's own matrix, only when view-mapped.
    TLayerCollection view{2, 2, 7, 9};
    TBoxShape v(&view);
    v.SetPosition({10, 20});
    // UpdateTransformation applies the view step on top of the shape's own matrix.
    v.UpdateTransformation();
    p = Map(v, 1, 1);
    EXPECT_NEAR(p.X, 11 * 2 + 7, 1e-4);
    EXPECT_NEAR(p.Y, 21 * 2 + 9, 1e-4);
    // With view mapping off, the same point stays at 11.
    v.SetViewMapped(false);
    v.UpdateTransformation();
    EXPECT_NEAR(Map(v, 1, 1).X, 11, 1e-4);
}

// Anchors 0 to 8 pick a point of the 100 × 40 box. The anchor divided by 3 chooses x among 0, 50
// and 100, and the remainder chooses y among 0, 20 and 40, so anchor 5 gives (50, 40). Anchor 9
// also gives the centre.
TEST(ShapeBaseTest, RotateAboutAnchors) {
    struct Case {
        int anchor;
        float px, py;
    };
    for (const Case c :
         {Case{0, 0, 0}, Case{1, 0, 20}, Case{2, 0, 40}, Case{3, 50, 0}, Case{4, 50, 20}, Case{5, 50, 40},
          Case{6, 100, 0}, Case{7, 100, 20}, Case{8, 100, 40}, Case{9, 50, 20}}) {
        TBoxShape s;
        s.Width = 100;
        s.Height = 40;
        s.SetAngle(10);
        s.RotateAbout(c.anchor, 15);
        // The pivot moves to the anchor and the angle grows by the given step: 10 + 15 = 25.
        EXPECT_EQ(s.Pivot, (TSinglePoint{c.px, c.py})) << c.anchor;
        EXPECT_FLOAT_EQ(s.Angle, 25) << c.anchor;
    }
}

// EnsureMinSize and SizeOfFixedRect give the same sizes. Widths of 0 or below become 1 and heights
// below 1 become 1, while a 0.5 × 0.5 shape keeps its width of 0.5.
TEST(ShapeBaseTest, MinimumSizes) {
    struct Case {
        float w, h, ew, eh;
    };
    for (const Case c :
         {Case{0.5f, 0.5f, 0.5f, 1}, Case{0, 3, 1, 3}, Case{-2, 1, 1, 1}, Case{4, 0.99f, 4, 1}}) {
        TBoxShape s;
        s.Width = c.w;
        s.Height = c.h;
        s.EnsureMinSize();
        EXPECT_EQ(s.Width, c.ew);
        EXPECT_EQ(s.Height, c.eh);
        // The rectangle is built in fixed point, hence the tolerance.
        const TSinglePoint z = TGraphicBase::SizeOfFixedRect({0, 0, Fixed(c.w), Fixed(c.h)});
        EXPECT_NEAR(z.X, c.ew, 1e-4);
        EXPECT_NEAR(z.Y, c.eh, 1e-4);
    }
}

// FlipHorizontal negates the x scale, the x skew and the angle, and a second flip restores them.
// FlipVertical negates the y scale and again the x skew.
TEST(ShapeBaseTest, FlipsAndResize) {
    TBoxShape s;
    s.SetScale({2, 3});
    s.SetSkew({0.25f, 0.5f});
    s.SetAngle(30);
    s.FlipHorizontal();
    EXPECT_EQ(s.Scale, (TSinglePoint{-2, 3}));
    EXPECT_EQ(s.Skew, (TSinglePoint{-0.25f, 0.5f}));
    EXPECT_EQ(s.Angle, -30);
    s.FlipHorizontal();
    EXPECT_EQ(s.Scale, (TSinglePoint{2, 3}));
    EXPECT_EQ(s.Skew, (TSinglePoint{0.25f, 0.5f}));
    EXPECT_EQ(s.Angle, 30);
    s.FlipVertical();
    EXPECT_EQ(s.Scale, (TSinglePoint{2, -3}));
    EXPECT_EQ(s.Skew, (TSinglePoint{-0.25f, 0.5f}));

    // Growing with the pivot at the centre keeps the box's own top-left corner in place.
    TBoxShape r;
    r.Width = 40;
    r.Height = 20;
    r.SetPivot({20, 10});
    r.SetPosition({100, 50});
    r.SetAngle(35);
    r.RebuildMatrix();
    const TFloatPoint before = Map(r, 0, 0);
    // ResizeBy adds to the scale (1 + 0.5 and 1 + 1) and moves the shape so that the box's
    // top-left corner maps to the same screen point despite the 35° turn.
    r.ResizeBy(0.5f, 1.0f);
    r.RebuildMatrix();
    const TFloatPoint after = Map(r, 0, 0);
    EXPECT_NEAR(after.X, before.X, 1e-3);
    EXPECT_NEAR(after.Y, before.Y, 1e-3);
    EXPECT_EQ(r.Scale, (TSinglePoint{1.5f, 2.0f}));
}

// BakeTransform folds scale, skew, angle and the extra matrix into the shape's size and place.
// Afterwards they are neutral, the pivot sits at the new centre, and all four corners map where
// they did before.
TEST(ShapeBaseTest, BakeTransformKeepsThePlace) {
    TBoxShape s;
    s.Width = 40;
    s.Height = 20;
    s.SetPivot({20, 10});
    s.SetPosition({100, 50});
    s.SetScale({1.5f, 0.5f});
    s.SetSkew({0.2f, 0});
    s.SetAngle(30);
    s.RebuildMatrix();
    const TFloatPoint corners[] = {Map(s, 0, 0), Map(s, 40, 0), Map(s, 40, 20), Map(s, 0, 20)};
    s.BakeTransform();
    EXPECT_EQ(s.Scale, (TSinglePoint{1, 1}));
    EXPECT_EQ(s.Skew, (TSinglePoint{0, 0}));
    EXPECT_EQ(s.Angle, 0);
    EXPECT_EQ(s.Matrix, IdentityMatrix);
    EXPECT_EQ(s.Pivot, (TSinglePoint{s.Width / 2, s.Height / 2}));
    s.RebuildMatrix();
    const TFloatPoint again[] = {Map(s, 0, 0), Map(s, 40, 0), Map(s, 40, 20), Map(s, 0, 20)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(again[i].X, corners[i].X, 1e-3) << i;
        EXPECT_NEAR(again[i].Y, corners[i].Y, 1e-3) << i;
    }
}

// ChannelColour scales each byte of the colour by level / 254 and rounds. Level 254 leaves a
// colour as it is, and level 0 clears it.
TEST(ShapeBaseTest, ChannelColourRule) {
    EXPECT_EQ(TGraphicBase::ChannelColour(255, 254), 255u);
    EXPECT_EQ(TGraphicBase::ChannelColour(255, 128), 129u); // 128.504 rounds up
    EXPECT_EQ(TGraphicBase::ChannelColour(0x804020, 254), 0x804020u);
    EXPECT_EQ(TGraphicBase::ChannelColour(0xFFFFFF, 0), 0u);

    TBoxShape s;
    const TCellRGB cell{127, 64, 10};
    s.SetChannelMode(1);
    // CellColour doubles the cell's levels before scaling: red 127 gives level 254, so mode 1,
    // with the red base 255, stays at 255.
    EXPECT_EQ(s.CellColour(cell), 255u);
    s.SetChannelMode(2);
    // Green 64 doubles to 128, which scales the green base to 129.
    EXPECT_EQ(s.CellColour(cell), uint32_t(129) << 8);
    s.SetChannelMode(7);
    // Mode 7 adds all three channels: blue 10 doubles to 20, and 255 × 20 / 254 rounds to 20.
    EXPECT_EQ(s.CellColour(cell), 255u | (129u << 8) | (20u << 16));
    s.SetChannelMode(0);
    EXPECT_EQ(s.CellColour(cell), 0u);
    s.SetChannelMode(9); // the cell's own colour, levels doubled, whatever the base colours
    s.SetRedColor(0);
    EXPECT_EQ(s.CellColour(cell), 254u | (128u << 8) | (20u << 16));
}

// Deleting a grid layer below the shape's own shifts its index down from 2 to 1 and keeps the
// mapping. Deleting a later layer changes nothing. Deleting its own layer clears row and column to
// -1 while the index stays.
TEST(ShapeBaseTest, DataLayerDeleted) {
    TBoxShape s;
    s.SetDataLayer(2);
    s.SetGridRow(3);
    s.SetGridCol(4);
    s.DataLayerDeleted(0);
    EXPECT_EQ(s.GetDataLayer(), 1);
    EXPECT_EQ(s.GetGridRow(), 3);
    s.DataLayerDeleted(5);
    EXPECT_EQ(s.GetDataLayer(), 1);
    s.DataLayerDeleted(1);
    EXPECT_EQ(s.GetGridRow(), -1);
    EXPECT_EQ(s.GetGridCol(), -1);
    EXPECT_EQ(s.GetDataLayer(), 1);
}

namespace {

// Two grid layers of one 2 × 2 beat each; cell (1, 1) of layer 0 holds the given levels.
struct Grid {
    // Layer 1 and all other cells stay all zero.
    TFrameDataLayers layers;
    Grid(TCellRGB cell) {
        for (int i = 0; i < 2; ++i) {
            auto layer = std::make_unique<TFrameDataLayer>();
            layer->SetRows(2);
            layer->SetCols(2);
            auto section = std::make_unique<TSection>();
            auto frame = TFrameData::Create(2, 2);
            if (i == 0) frame->SetRaw(1, 1, cell);
            section->Add(std::move(frame));
            layer->AddSection(std::move(section));
            // The frame list is rebuilt so that beat 0 resolves to the section's only frame.
            layer->RebuildFrameList();
            layers.Add(std::move(layer));
        }
    }
};

} // namespace

// DrawFrame draws a mapped shape in the colour of its cell, and draws nothing when that colour is
// 0. It falls back to the pen colour when the shape is unmapped or when its layer, row or column
// lies outside the grid.
TEST(ShapeBaseTest, FrameColourRule) {
    struct Case {
        const char* what;
        int dataLayer, row, col;
        uint8_t mode;
        TCellRGB cell;
        std::vector<uint32_t> drawn;
    };
    const uint32_t own = 0x123456;
    // Lit cell: red 127 doubles to 254 and gives 255, while green and blue add 0.
    const Case cases[] = {
        {"mapped to a lit cell", 0, 1, 1, 7, {127, 0, 0}, {255}},
        {"mapped to a dark cell draws nothing", 0, 1, 1, 7, {0, 0, 0}, {}},
        {"mode 0 draws nothing", 0, 1, 1, 0, {127, 127, 127}, {}},
        {"unmapped: own colour", 0, -1, 1, 7, {127, 0, 0}, {own}},
        {"cell outside the grid: own colour", 0, 1, 2, 7, {127, 0, 0}, {own}},
        {"data layer beyond the layers: own colour", 3, 1, 1, 7, {127, 0, 0}, {own}},
        {"negative data layer: own colour", -1, 1, 1, 7, {127, 0, 0}, {own}},
        {"mode 9: the cell as read", 0, 1, 1, 9, {127, 64, 1}, {254u | (128u << 8) | (2u << 16)}},
    };
    for (const Case& c : cases) {
        Grid grid(c.cell);
        TBoxShape s;
        s.SetSelected(false);
        s.SetPenColor(own);
        s.SetDataLayer(c.dataLayer);
        s.SetGridRow(c.row);
        s.SetGridCol(c.col);
        s.SetChannelMode(c.mode);
        TBitmap32 bmp(4, 4);
        // Each case gets a fresh grid and shape so that the Drawn lists do not mix.
        s.DrawFrame(&grid.layers, 0, &bmp);
        EXPECT_EQ(s.Drawn, c.drawn) << c.what;
    }
    // No grid layers at all, and a beat the list does not hold: the shape's own colour.
    TBoxShape s;
    s.SetSelected(false);
    s.SetBrushColor(0x777777);
    s.SetFilled(true);
    TFrameDataLayers none;
    // With no grid layers, and unmapped by default, the shape draws in its own colour.
    s.DrawFrame(&none, 0, nullptr);
    Grid grid({1, 1, 1});
    s.SetGridRow(1);
    s.SetGridCol(1);
    // Beat 5 lies beyond the one-beat list, so even the mapped cell (1, 1) gives the shape's own
    // colour.
    s.DrawFrame(&grid.layers, 5, nullptr);
    EXPECT_EQ(s.Drawn, (std::vector<uint32_t>{0x777777, 0x777777}));
}

// The mask state suppresses drawing through both DrawFrame and DrawWithState. Setting the state
// kind replaces the state object with one that points back at the shape, and returning to skPlain
// draws again.
TEST(ShapeBaseTest, MaskStateDrawsNothing) {
    Grid grid({127, 127, 127});
    TBoxShape s;
    s.SetGridRow(1);
    s.SetGridCol(1);
    s.SetStateKind(skMask);
    EXPECT_NE(dynamic_cast<TMaskState*>(s.State.get()), nullptr);
    EXPECT_EQ(s.State->Shape, &s);
    s.DrawFrame(&grid.layers, 0, nullptr);
    s.DrawWithState(nullptr);
    EXPECT_TRUE(s.Drawn.empty());
    s.SetStateKind(skPlain);
    s.DrawWithState(nullptr);
    EXPECT_EQ(s.Drawn.size(), 1u);
}

// A selected shape draws itself and a hollow white 6 × 6 frame around each handle point, from 3
// before the point to 2 after it. The box from (10, 10) to (30, 20) therefore has its top-left
// handle frame from (7, 7) to (12, 12).
TEST(ShapeBaseTest, HandlesAreWhiteFrames) {
    TBoxShape s;
    s.Width = 20;
    s.Height = 10;
    s.SetPosition({10, 10});
    s.SetPivot({10, 5});
    TBitmap32 bmp(40, 30, clBlack32);
    s.DrawWithState(&bmp);
    // Corner (10, 10): frame from (7, 7) to (12, 12) inclusive, hollow inside.
    EXPECT_EQ(bmp.Pixel(7, 7), 0x00FFFFFFu);
    EXPECT_EQ(bmp.Pixel(12, 12), 0x00FFFFFFu);
    EXPECT_EQ(bmp.Pixel(12, 7), 0x00FFFFFFu);
    EXPECT_EQ(bmp.Pixel(10, 10), clBlack32);
    EXPECT_EQ(bmp.Pixel(13, 13), clBlack32);
    // Middle of the bottom edge (20, 20): frame rows 17 and 22.
    EXPECT_EQ(bmp.Pixel(17, 22), 0x00FFFFFFu);
    EXPECT_EQ(bmp.Pixel(17, 23), clBlack32);
    // The shape's own drawing still happens once, in the default pen colour 255.
    EXPECT_EQ(s.Drawn, (std::vector<uint32_t>{255}));

    // A shape reaching far past the bitmap (a damaged file's) draws the handles that show and
    // skips the ones beyond the range of whole pixels.
    TBoxShape far;
    // With height 1e12 placed at y -1e12, the box ends at row 0. The bottom handles' frames
    // therefore span rows -3 to 2, at columns 7..12 and 27..32.
    far.Width = 20;
    far.Height = 1e12f;
    far.SetPosition({10, -1e12f});
    TBitmap32 farBmp(40, 30, clBlack32);
    far.DrawWithState(&farBmp);
    // Only the bottom corners and the middle of the bottom edge, on row 0, show.
    EXPECT_EQ(farBmp.Pixel(7, 2), 0x00FFFFFFu);
    EXPECT_EQ(farBmp.Pixel(32, 2), 0x00FFFFFFu);
    EXPECT_EQ(farBmp.Pixel(20, 20), clBlack32);
}

// SaveToStream writes the 130-byte version-six record: the header, then the common part of
// position, pivot and size.
TEST(ShapeBaseTest, VersionSixCommonPartBytes) {
    TBoxShape s;
    s.SetPosition({12.5f, -3});
    s.SetPivot({4, 2});
    s.Width = 8;
    s.Height = 4;
    s.SetDataLayer(1);
    s.SetGridRow(2);
    s.SetGridCol(5);
    s.SetFilled(true);
    TMemoryStream out;
    s.SaveToStream(out);
    EXPECT_TRUE(s.GetSelected()) << "the record holds no selection; the shape keeps its mark";
    const Bytes expected = Header(2, 65536, 1, 1, 2, 5).add(CommonPart(12.5f, -3, 4, 2, 8, 4));
    ASSERT_EQ(out.Data().size(), 130u);
    EXPECT_EQ(out.Data(), expected.v);

    // Read back from the hand-made bytes: the header through the factory's path, then the body.
    TMemoryStream in = Stream(CommonPart(1, 2, 3, 4, 5, 6, 0, 2, 0.5f, 45));
    // LoadFromStream reads only the body, since the header is applied separately as the factory
    // does. Besides the six values, the hand-made part gives state kind 0, scale (2, 0.5) and
    // angle 45, and the record must be consumed to its end.
    TBoxShape r;
    r.LoadFromStream(in);
    EXPECT_EQ(r.Position, (TSinglePoint{1, 2}));
    EXPECT_EQ(r.Pivot, (TSinglePoint{3, 4}));
    EXPECT_EQ(r.Scale, (TSinglePoint{2, 0.5f}));
    EXPECT_EQ(r.Angle, 45);
    EXPECT_EQ(r.Width, 5);
    EXPECT_EQ(r.Height, 6);
    EXPECT_EQ(in.Remaining(), 0);

    // A state kind beyond 3 is a corrupt record; a short record raises the stream error.
    TMemoryStream bad = Stream(CommonPart(0, 0, 0, 0, 1, 1, 7));
    // State kind 7 is beyond 3, so the record is refused as a format error. Cut to 50 bytes, the
    // record runs out of data and raises the stream's read error instead.
    EXPECT_THROW(r.LoadFromStream(bad), EFormatError);
    Bytes shortRecord = CommonPart(0, 0, 0, 0, 1, 1);
    shortRecord.v.resize(50);
    TMemoryStream cut = Stream(shortRecord);
    EXPECT_THROW(r.LoadFromStream(cut), EReadError);
}

// ApplyHeader keeps pen widths as stored in 16.16 fixed point, except that 3 and 32768 are taken
// as whole pixels and multiplied by 65536, giving 196608 and 0x80000000. 65536, 131072 and -5 stay
// as they are. ApplyHeader also clears the selection.
TEST(ShapeBaseTest, ApplyHeaderPenWidths) {
    struct Case {
        int32_t stored;
        uint32_t held;
    };
    for (const Case c : {Case{65536, 65536}, Case{3, 196608}, Case{32768, 0x80000000u}, Case{131072, 131072},
                         Case{-5, uint32_t(-5)}}) {
        TMemoryStream in = Stream(Header(6, c.stored));
        TShapeHeader h;
        h.Read(in);
        TBoxShape s;
        s.ApplyHeader(h);
        EXPECT_EQ(uint32_t(s.GetPenWidth()), c.held) << c.stored;
        EXPECT_EQ(s.GetTypeCode(), 6); // the stored code, as it stands
        EXPECT_FALSE(s.GetSelected());
        // Saved and read again, the width stays: a negative one is no pixel count.
        h.PenWidth = s.GetPenWidth();
        // Applying the held value again changes nothing, since 196608 is at least 65536 and
        // 0x80000000 reads as negative.
        s.ApplyHeader(h);
        EXPECT_EQ(uint32_t(s.GetPenWidth()), c.held) << c.stored;
    }
}

// SaveOldRecord writes the legacy header. Codes 1, 2 and 10 keep their number, the other codes
// listed become 6, and the state kind does not affect the code. The pen width 3 × 65536 + 100 is
// written as the whole-pixel count 3.
TEST(ShapeBaseTest, LegacyHeaderBytes) {
    struct Case {
        uint8_t code;
        uint8_t kind;
        uint8_t written;
    };
    for (const Case c : {Case{0, 0, 6}, Case{1, 0, 1}, Case{2, 0, 2}, Case{3, 0, 6}, Case{4, 0, 6},
                         Case{5, 0, 6}, Case{11, 0, 6}, Case{10, 0, 10}, Case{2, 2, 2}}) {
        TBoxShape s;
        s.SetTypeCode(c.code);
        s.SetStateKind(c.kind);
        s.SetPenWidth(3 * 65536 + 100);
        s.SetDataLayer(4);
        s.SetGridRow(1);
        s.SetGridCol(2);
        TMemoryStream out;
        s.SaveOldRecord(out);
        EXPECT_EQ(out.Data(), Header(c.written, 3, 0, 0, 1, 2).v) << int(c.code);
        EXPECT_TRUE(s.GetSelected()); // the legacy writer leaves the flag alone
    }
}

// Delete ignores indices outside 0..Count-1, while GetItem throws EListError for them. Remove
// hands the shape back with its former index, and a second Remove finds nothing and reports -1.
TEST(ShapeListTest, OwnershipRules) {
    TGraphicBaseList list;
    auto* a = new TBoxShape;
    list.Add(std::unique_ptr<TGraphicBase>(a));
    list.Add(std::make_unique<TBoxShape>());
    list.Delete(-1);
    list.Delete(2);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_THROW(list.GetItem(2), EListError);
    int former = -2;
    std::unique_ptr<TGraphicBase> kept = list.Remove(a, &former);
    EXPECT_EQ(former, 0);
    EXPECT_EQ(kept.get(), a); // still alive, now the caller's
    EXPECT_EQ(list.IndexOf(a), -1);
    EXPECT_EQ(list.Remove(a, &former), nullptr);
    EXPECT_EQ(former, -1);
    list.Insert(0, std::move(kept));
    EXPECT_EQ(list.GetItem(0), a);

    // Copying from an empty list keeps the shapes; from a full one replaces them by clones.
    TGraphicBaseList empty;
    // Copying from an empty list or from null leaves the two shapes. Copying from a full list
    // replaces them with clones: new objects carrying the source's position and pen colour.
    list.CopyFrom(&empty);
    list.CopyFrom(nullptr);
    EXPECT_EQ(list.Count(), 2);
    TGraphicBaseList other;
    auto src = std::make_unique<TBoxShape>();
    src->SetPosition({7, 8});
    src->SetPenColor(0xABCDEF);
    TGraphicBase* srcRaw = src.get();
    other.Add(std::move(src));
    list.CopyFrom(&other);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_NE(list.GetItem(0), srcRaw);
    EXPECT_EQ(list.GetItem(0)->Position, (TSinglePoint{7, 8}));
    EXPECT_EQ(list.GetItem(0)->GetPenColor(), 0xABCDEFu);
}

// For type codes 13, 15, 17 and 255, in either record form, the factory makes no shape, adds
// nothing to the layer and reads nothing from the stream.
TEST(ShapeFactoryTest, CodesWithoutShape) {
    for (uint8_t code : {uint8_t(13), uint8_t(15), uint8_t(17), uint8_t(255)}) {
        for (bool newForm : {true, false}) {
            TMemoryStream in = Stream(Bytes().i32(0));
            TShapeHeader h;
            h.TypeCode = code;
            TGraphicBaseList layer;
            EXPECT_EQ(TGraphicBaseFactory::CreateGraphic(h, in, newForm, &layer, nullptr), nullptr);
            EXPECT_EQ(layer.Count(), 0);
            EXPECT_EQ(in.Position(), 0);
        }
    }
    // Code 8, with an empty stream and no layer, also yields no shape.
    TShapeHeader h;
    h.TypeCode = 8;
    TMemoryStream in;
    EXPECT_EQ(TGraphicBaseFactory::CreateGraphic(h, in, true, nullptr), nullptr);
}
