/*
 * Tests the rubber-band frame that TDesign binds to the selection in pointer mode. They check
 * which zone a view point falls in and which cursor each zone and angle chooses. They also check
 * how drags on those zones resize, move, rotate and skew the selected rectangle. Frame builds a
 * design with one rectangle selected alone, by default canvas (50, 50)–(150, 100) with its pivot
 * at (100, 75). Each drag is checked against the shape's geometry, the band's own copy of it, and
 * one undo record that Undo reverses.
 */
#include <gtest/gtest.h>

#include <memory>

#include "studio/vector/Design.h"
#include "studio/vector/GraphicsExt.h"
#include "studio/vector/RubberBand.h"
#include "tests/vector/FakeDesignView.h"

namespace {

constexpr Qt::KeyboardModifiers None = Qt::NoModifier;

// An engine in pointer mode with one rectangle selected; the view at the given scale, no shift.
struct Frame {
    TFakeDesignView View;
    TDesign D;
    TRectangle* Rect = nullptr;
    // The default bounds give a rectangle 100 wide and 50 tall. At scale 2 every canvas number is
    // doubled in the view.
    explicit Frame(float scale = 1, double l = 50, double t = 50, double r = 150, double b = 100) {
        View.Collection = {scale, scale, 0, 0};
        D.SetView(&View);
        Rect = AddRect(l, t, r, b);
        D.SetEditMode(emPointer);
    }
    TRectangle* AddRect(double l, double t, double r, double b) {
        auto rect = std::make_unique<TRectangle>(&View.Collection);
        rect->SetBounds({Fixed(l), Fixed(t), Fixed(r), Fixed(b)});
        return static_cast<TRectangle*>(D.AppendAndSelectOnly(std::move(rect)));
    }
    TRubberBandHelper& Band() { return *D.GetRubberBand(); }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        D.MouseMove(Qt::NoButton, mods, from.x(), from.y());
        D.MouseDown(Qt::LeftButton, mods, from.x(), from.y());
        D.MouseMove(Qt::LeftButton, mods, to.x(), to.y());
        D.MouseUp(Qt::LeftButton, mods, to.x(), to.y());
    }
};

// Bounds are returned as floats so cases can compare them with a tolerance.
TFloatRect Bounds(TGraphicBase* s) {
    TFixedRect r;
    s->GetBounds(r);
    return {FixedToFloat(r.Left), FixedToFloat(r.Top), FixedToFloat(r.Right), FixedToFloat(r.Bottom)};
}

} // namespace

TEST(DesignFrameTest, ZonesOfAFrame) {
    Frame f;
    struct Case {
        int x, y;
        Qt::KeyboardModifiers mods;
        uint8_t zone;
    };
    // Handles are squares at the corners and the side middles. Near (50, 50), 47 and 52 still hit
    // the corner and 53 falls inside, so a square reaches 3 pixels out but only 2 in. Ctrl turns
    // the four side handles into skew zones and leaves the corners alone.
    const Case cases[] = {
        {100, 75, None, fzMove},
        {100, 50, None, fzTop},
        {150, 50, None, fzTopRight},
        {150, 75, None, fzRight},
        {150, 100, None, fzBottomRight},
        {100, 100, None, fzBottom},
        {50, 100, None, fzBottomLeft},
        {50, 75, None, fzLeft},
        {50, 50, None, fzTopLeft},
        {47, 47, None, fzTopLeft},
        {53, 53, None, fzMove}, // the square stops short of +3
        {52, 52, None, fzTopLeft},
        {46, 75, None, fzNone},
        {47, 75, None, fzLeft},
        {100, 50, Qt::ControlModifier, fzSkewTop},
        {150, 75, Qt::ControlModifier, fzSkewRight},
        {100, 100, Qt::ControlModifier, fzSkewBottom},
        {50, 75, Qt::ControlModifier, fzSkewLeft},
        {150, 50, Qt::ControlModifier, fzTopRight},
        {300, 300, None, fzNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.Band().HitTest(c.x, c.y, c.mods), c.zone) << c.x << "," << c.y;
    // With the flag set, points outside the frame become the rotate zone, while the inside stays
    // the move zone.
    f.Band().SetFlags(true);
    EXPECT_EQ(f.Band().HitTest(300, 300, None), fzRotate);
    EXPECT_EQ(f.Band().HitTest(100, 75, None), fzMove);
    EXPECT_TRUE(f.Band().IsOnResizeHandle(150, 100, None));
    // Under Ctrl the right handle is a skew zone, so it no longer counts as a resize handle.
    EXPECT_FALSE(f.Band().IsOnResizeHandle(150, 75, Qt::ControlModifier));

    // At view scale 2 the frame and its handles follow the view.
    Frame big(2);
    // At scale 2 the frame covers view (100, 100)–(300, 200).
    EXPECT_EQ(big.Band().HitTest(300, 200, None), fzBottomRight);
    EXPECT_EQ(big.Band().HitTest(200, 150, None), fzMove);
    // The tolerance is 3 canvas pixels divided by the view scale and rounded: 2.
    EXPECT_EQ(big.Band().HitTest(95, 130, None), fzNone);
    EXPECT_EQ(big.Band().HitTest(97, 130, None), fzMove);
}

TEST(DesignFrameTest, AnUnboundFrameOrASingleLineHasNoZone) {
    Frame f;
    // An unbound band keeps width 1 and scale (1, 1) and reports no zone, even with the rotate
    // flag.
    f.D.ClearSelection();
    f.Band().SetGraphic(nullptr);
    f.Band().SetFlags(true);
    EXPECT_EQ(f.Band().HitTest(0, 0, None), fzNone);
    EXPECT_EQ(f.Band().Width, 1);
    EXPECT_EQ(f.Band().Scale, (TSinglePoint{1, 1}));

    // A shape of zero scale (as a stored record may hold) is tested without overflow.
    f.Rect->SetScale({-0.0f, 0.0f});
    f.Rect->UpdateTransformation();
    f.D.SelectOnly(f.Rect);
    f.Band().SetFlags(false);
    // Only the range of the result is checked.
    EXPECT_LE(f.Band().HitTest(100, 75, None), fzTopLeft);
    f.D.AddLine(std::make_unique<TLine>(&f.View.Collection), {10, 10}, {100, 100});
    TGraphicBase* line = f.D.GetCurrentLayer()->GetItem(1);
    f.D.SelectOnly(line);
    // With a lone line selected, no zone is found at its ends, at its middle or far away.
    for (QPoint p : {QPoint(10, 10), QPoint(55, 55), QPoint(100, 100), QPoint(400, 10)})
        EXPECT_EQ(f.Band().HitTest(p.x(), p.y(), None), fzNone);
}

TEST(DesignFrameTest, CursorsFollowZoneAngleAndMouse) {
    // Handles 3 … 10 at angle 0 point N, NE, E, SE, S, SW, W, NW.
    const int upright[] = {381, 384, 382, 383, 381, 384, 382, 383};
    for (int z = fzTop; z <= fzTopLeft; ++z)
        EXPECT_EQ(TRubberBandHelper::ResizeCursor(TRubberBandHelper::ResizeDirection(z, 0)),
                  upright[z - fzTop]);
    struct Turn {
        float angle;
        int direction; // of the top-middle handle
    };
    // Angles turn the top handle's direction: 15° still gives 1, while 16°, 45° and 225° give 8.
    for (const Turn& t :
         {Turn{15, 1}, Turn{16, 8}, Turn{45, 8}, Turn{90, 7}, Turn{120, 6}, Turn{170, 1}, Turn{180, 1},
          Turn{-45, 2}, Turn{-90, 3}, Turn{-120, 4}, Turn{-170, 1}, Turn{225, 8}})
        EXPECT_EQ(TRubberBandHelper::ResizeDirection(fzTop, t.angle), t.direction) << t.angle;
    struct Dir {
        int dx, dy, direction;
    };
    // Screen y grows downward, so (0, −5) is direction 1 and (0, 5) is 5. A zero offset also gives
    // 5, and (10, −2) and (−100, ±1) stay on the nearer axis.
    for (const Dir& d : {Dir{0, -5, 1}, Dir{0, 5, 5}, Dir{0, 0, 5}, Dir{5, 0, 3}, Dir{-5, 0, 7},
                         Dir{10, -10, 2}, Dir{10, 10, 4}, Dir{-10, 10, 6}, Dir{-10, -10, 8}, Dir{10, -2, 3},
                         Dir{-100, 1, 7}, Dir{-100, -1, 7}, Dir{1, -10, 1}})
        EXPECT_EQ(TRubberBandHelper::RotateDirection(d.dx, d.dy), d.direction) << d.dx << "," << d.dy;

    // Hovering: move cursor inside, a 45° frame's top-middle handle shows the north-west cursor.
    Frame f;
    f.Rect->SetAngle(45);
    f.Rect->UpdateTransformation();
    f.D.SelectOnly(f.Rect);
    f.D.MouseMove(Qt::NoButton, None, 100, 75);
    EXPECT_EQ(f.View.CursorId, 313);
    const QPoint top = f.Band().HandlePoint(fzTop);
    // The top handle of a frame turned 45° lies in direction 8, the same as the upright top-left
    // handle, hence cursor 383.
    f.D.MouseMove(Qt::NoButton, None, top.x(), top.y());
    EXPECT_EQ(f.Band().GetZone(), fzTop);
    EXPECT_EQ(f.View.CursorId, 383);
    f.D.MouseMove(Qt::NoButton, Qt::ControlModifier, top.x(), top.y());
    EXPECT_EQ(f.View.CursorId, 386);
    f.D.MouseMove(Qt::NoButton, None, 400, 400);
    EXPECT_EQ(f.View.CursorId, 0);
    f.Band().SetFlags(true);
    // East of the pivot is direction 3 for RotateDirection.
    f.D.MouseMove(Qt::NoButton, None, 400, 75); // east of the pivot (100, 75)
    EXPECT_EQ(f.View.CursorId, 391);
}

TEST(DesignFrameTest, ResizingByHandlesKeepsTheOppositeSide) {
    struct Case {
        QPoint from, to;
        Qt::KeyboardModifiers mods;
        TFloatRect bounds;
    };
    // Shift keeps the 2 : 1 aspect. The offset (100, 25) projected on the diagonal (100, 50) is
    // 0.9 of it, (90, 45), so the box becomes 190 by 95. With Alt the opposite edge moves by the
    // same 50 the other way.
    const Case cases[] = {
        {{150, 75}, {200, 75}, None, {50, 50, 200, 100}},                // right edge out
        {{50, 75}, {0, 90}, None, {0, 50, 150, 100}},                    // left edge out, y ignored
        {{100, 50}, {100, 25}, None, {50, 25, 150, 100}},                // top edge up
        {{100, 100}, {100, 150}, None, {50, 50, 150, 150}},              // bottom edge down
        {{150, 100}, {250, 125}, Qt::ShiftModifier, {50, 50, 240, 145}}, // corner along the diagonal
        {{150, 75}, {200, 75}, Qt::AltModifier, {0, 50, 200, 100}},      // about the pivot
    };
    for (const Case& c : cases) {
        Frame f(2);
        // Frame(2) doubles canvas into view, so each case point is doubled before the drag.
        const QPoint from = c.from * 2, to = c.to * 2;
        f.Drag(from, to, c.mods);
        const TFloatRect b = Bounds(f.Rect);
        EXPECT_NEAR(b.Left, c.bounds.Left, 0.01) << from.x() << "," << from.y();
        EXPECT_NEAR(b.Top, c.bounds.Top, 0.01) << from.x() << "," << from.y();
        EXPECT_NEAR(b.Right, c.bounds.Right, 0.01) << from.x() << "," << from.y();
        EXPECT_NEAR(b.Bottom, c.bounds.Bottom, 0.01) << from.x() << "," << from.y();
        EXPECT_EQ(f.D.GetUndoStack().GetCount(), 1);
        EXPECT_FALSE(f.Band().IsDragging());
        // The frame takes the new geometry too.
        EXPECT_EQ(f.Band().Scale, f.Rect->Scale);
        // Undo puts the old geometry back.
        f.D.Undo();
        EXPECT_EQ(f.Rect->Scale, (TSinglePoint{1, 1}));
        EXPECT_EQ(f.Rect->Position, (TSinglePoint{50, 50}));
        EXPECT_EQ(f.Band().Scale, (TSinglePoint{1, 1}));
    }
}

TEST(DesignFrameTest, ResizingThroughZeroKeepsATinyScale) {
    Frame f;
    // Dragging the right edge onto the left one would give width 0, so the scale stays at 0.0001.
    // Going 50 past it to 0 mirrors the shape: scale −0.5 and bounds 0 … 50.
    f.Drag({150, 75}, {50, 75});
    EXPECT_FLOAT_EQ(f.Rect->Scale.X, 0.0001f);
    EXPECT_FLOAT_EQ(f.Rect->Scale.Y, 1);
    Frame g;
    g.Drag({150, 75}, {0, 75});
    EXPECT_FLOAT_EQ(g.Rect->Scale.X, -0.5f); // mirrored
    EXPECT_NEAR(Bounds(g.Rect).Left, 0, 0.01);
    EXPECT_NEAR(Bounds(g.Rect).Right, 50, 0.01);
}

TEST(DesignFrameTest, MovingTheSelection) {
    // A diagonal drag whose offsets cancel out still moves the shape.
    Frame f(2);
    // The view offset (10, −10) is canvas (5, −5). dx + dy is zero, yet the position becomes (55,
    // 45).
    f.Drag({200, 150}, {210, 140});
    EXPECT_EQ(f.Rect->Position, (TSinglePoint{55, 45}));
    EXPECT_EQ(f.D.GetUndoStack().GetCount(), 1);
    f.D.Undo();
    EXPECT_EQ(f.Rect->Position, (TSinglePoint{50, 50}));
    f.D.Redo();
    EXPECT_EQ(f.Rect->Position, (TSinglePoint{55, 45}));

    // Two selected shapes move together; Ctrl drags without a hit test.
    Frame two;
    TRectangle* other = two.AddRect(200, 200, 220, 230);
    two.D.SelectAll();
    // Ctrl drags the selection from (100, 75) by (20, 20). Both shapes move, and a single undo
    // restores both.
    two.Drag({100, 75}, {120, 95}, Qt::ControlModifier);
    EXPECT_EQ(two.Rect->Position, (TSinglePoint{70, 70}));
    EXPECT_EQ(other->Position, (TSinglePoint{220, 220}));
    two.D.Undo();
    EXPECT_EQ(two.Rect->Position, (TSinglePoint{50, 50}));
    EXPECT_EQ(other->Position, (TSinglePoint{200, 200}));

    // A press outside the frame on nothing does nothing in the frame.
    Frame none;
    // The press misses both the frame and the shape. Nothing moves, no record is pushed, and the
    // selection is cleared.
    none.Drag({300, 300}, {320, 320});
    EXPECT_EQ(none.Rect->Position, (TSinglePoint{50, 50}));
    EXPECT_EQ(none.D.GetUndoStack().GetCount(), 0);
    EXPECT_TRUE(none.D.GetSelectionList().empty());
}

TEST(DesignFrameTest, AnUnselectedShapeIsDraggedAtOnce) {
    Frame f;
    TRectangle* other = f.AddRect(200, 200, 220, 230);
    f.D.SelectOnly(f.Rect);
    // The hover is far from both shapes. The press on other selects it alone and moves it by (5,
    // 10) in the same drag.
    f.D.MouseMove(Qt::NoButton, None, 500, 500);
    f.Drag({210, 210}, {215, 220});
    EXPECT_EQ(f.D.GetSelectionList(), std::vector<TGraphicBase*>{other});
    EXPECT_EQ(other->Position, (TSinglePoint{205, 210}));
    EXPECT_EQ(f.Rect->Position, (TSinglePoint{50, 50}));
}

TEST(DesignFrameTest, RotationSnapsWithShiftAndWrapsToMinus180) {
    struct Case {
        QPoint to;
        Qt::KeyboardModifiers mods;
        float angle;
    };
    // Pivot at (100, 75); the press lies 100 pixels east of it.
    for (const Case& c :
         {Case{{200, 38}, Qt::ShiftModifier, 15}, Case{{200, 75}, None, 0}, Case{{100, -25}, None, 90},
          Case{{0, 75}, None, -180}, Case{{0, 75}, Qt::ShiftModifier, -180}, Case{{100, 175}, None, -90}}) {
        Frame f;
        f.D.SetEditMode(emRotate);
        f.Band().SetFlags(true);
        f.Drag({200, 75}, c.to, c.mods);
        EXPECT_NEAR(f.Rect->Angle, c.angle, 1e-3) << c.to.x() << "," << c.to.y();
        EXPECT_EQ(f.Rect->Position, (TSinglePoint{50, 50}));
    }
    Frame f;
    f.Band().SetFlags(true);
    // Without emRotate the press at (200, 75) lies outside the frame, in the rotate zone.
    // Unsnapped, atan(37 / 100) ≈ 20.3°.
    f.Drag({200, 75}, {200, 38});
    EXPECT_NEAR(f.Rect->Angle, 20.3, 0.1);
    EXPECT_GE(f.View.CursorId, 391);
    EXPECT_LE(f.View.CursorId, 398);
}

TEST(DesignFrameTest, SkewingBySideHandles) {
    Frame f;
    // Ctrl on the bottom handle, dragged 50 to the right: skew.x = 50 / width.
    f.Drag({100, 100}, {150, 100}, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(f.Rect->Skew.X, 0.5f);
    // Without Alt the top edge stays put, so position x moves by half the drag, 25, to 75.
    EXPECT_FLOAT_EQ(f.Rect->Position.X, 75);
    EXPECT_EQ(f.D.GetUndoStack().GetCount(), 1);
    // With Alt only the skew changes, about the pivot.
    Frame g;
    // With Ctrl and Alt the right handle is dragged 25 down, giving skew.y = 25 / height 50.
    g.Drag({150, 75}, {150, 100}, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FLOAT_EQ(g.Rect->Skew.Y, 0.5f);
    EXPECT_EQ(g.Rect->Position, (TSinglePoint{50, 50}));
}

TEST(DesignFrameTest, FreedShapesAreForgotten) {
    Frame f;
    f.D.ContourShape = f.Rect;
    // The layer frees the shape behind the engine's back (another command).
    f.D.GetCurrentLayer()->Delete(0);
    // The next mouse event notices the freed shape, so the band is unbound and the later press
    // leaves ContourShape cleared.
    f.D.MouseMove(Qt::NoButton, None, 100, 75);
    EXPECT_FALSE(f.Band().IsBound());
    f.D.MouseDown(Qt::LeftButton, None, 100, 75);
    f.D.MouseMove(Qt::LeftButton, None, 110, 80);
    f.D.MouseUp(Qt::LeftButton, None, 110, 80);
    EXPECT_TRUE(f.D.GetSelectionList().empty());
    EXPECT_EQ(f.D.ContourShape, nullptr);

    // A shape freed in the middle of a drag of two is dropped; the other one still moves.
    Frame two;
    two.AddRect(200, 200, 220, 230);
    two.D.SelectAll();
    two.D.MouseMove(Qt::NoButton, Qt::ControlModifier, 100, 75);
    two.D.MouseDown(Qt::LeftButton, Qt::ControlModifier, 100, 75);
    // Item 1 is freed between the press and the move. The move carries on with the remaining
    // shape, from (50, 50) to (60, 60).
    two.D.GetCurrentLayer()->Delete(1);
    two.D.MouseMove(Qt::LeftButton, Qt::ControlModifier, 110, 85);
    two.D.MouseUp(Qt::LeftButton, Qt::ControlModifier, 110, 85);
    EXPECT_EQ(two.D.GetSelectionList(), std::vector<TGraphicBase*>{two.Rect});
    EXPECT_EQ(two.Rect->Position, (TSinglePoint{60, 60}));

    // Undo of a change record rebinds the frame to a shape that exists.
    Frame g;
    // SaveUndo pushes a change record. Undoing it recreates the layer's shape, and the band is
    // bound to the new item, which the following drag by 10 then moves.
    g.D.SaveUndo();
    g.D.Undo();
    ASSERT_EQ(g.D.GetCurrentLayer()->GetCount(), 1);
    EXPECT_EQ(g.Band().GetGraphic(), g.D.GetCurrentLayer()->GetItem(0));
    g.Drag({100, 75}, {110, 75});
    EXPECT_EQ(g.D.GetCurrentLayer()->GetItem(0)->Position, (TSinglePoint{60, 50}));
}

TEST(DesignFrameTest, DragFeedbackIsErasedOnRelease) {
    Frame f;
    const QImage before = f.View.Buffer;
    f.D.MouseMove(Qt::NoButton, None, 100, 75);
    f.D.MouseDown(Qt::LeftButton, None, 100, 75);
    EXPECT_NE(f.View.Buffer, before); // the outline at the press
    f.D.MouseMove(Qt::LeftButton, None, 130, 90);
    f.D.MouseUp(Qt::LeftButton, None, 130, 90);
    // Release invalidates the view and marks the band as changed.
    EXPECT_GT(f.View.InvalidateCount, 0);
    EXPECT_TRUE(f.Band().HasChanged());
}
