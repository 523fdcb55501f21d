/*
 * Drives TDesign through a fake view with mouse presses, moves and releases to test its tools:
 * arcs in two phases, Bézier and polyline point entry with handle edits, node editing, the
 * perspective group, text, picture import and the light-strip split. DesignToolsTest binds the
 * design to the view and adds Click, Drag and Add helpers that work on the current layer. Derived
 * fixtures set up a Bézier entry, a perspective group or a temporary directory. Screen feedback is
 * checked by XOR-drawing the expected figures onto a copy of the buffer. PNG and bitmap files are
 * built byte by byte to check transparency and the refusal of oversized headers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <zlib.h>

#include "FakeDesignView.h"
#include "platform/Errors.h"
#include "studio/grid/FontPicture.h"
#include "studio/vector/Design.h"
#include "studio/vector/DesignGestures.h"
#include "studio/vector/DesignImport.h"
#include "studio/vector/FengeTool.h"
#include "studio/vector/FontGraphic.h"
#include "studio/vector/GraphicBitmap.h"
#include "studio/vector/GraphicGroup.h"
#include "studio/vector/LEDGraphic.h"
#include "support/AllocationPeak.h"
#include "support/TestFiles.h"

namespace {

// Short name for no modifier keys, used in the many mouse calls.
constexpr Qt::KeyboardModifiers None = Qt::NoModifier;

// Converts whole canvas pixels to fixed point by scaling both coordinates by FixedOne, so Px(1, 0)
// is {FixedOne, 0}.
TFixedPoint Px(int x, int y) {
    return {x * FixedOne, y * FixedOne};
}

// Returns a shape's node points in canvas coordinates, as GetNodePoints reports them, copied into
// a vector for comparison.
std::vector<TFixedPoint> NodePoints(TGraphicBase* shape) {
    TArrayOfFixedPoint pts;
    GetNodePoints(*shape, pts);
    return pts;
}

// Returns the design's pending point-entry list as a vector.
std::vector<TFixedPoint> ListPoints(const TDesign& d) {
    return d.PointList.ToArray();
}

// Canvas points equal to within a thousandth of a pixel (the box round trip of a shape's own points
// goes through singles).
void ExpectNear(const std::vector<TFixedPoint>& got, const std::vector<TFixedPoint>& want) {
    // The size check is an assertion, so a short result stops before the loop indexes past it.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(FixedToFloat(got[i].X), FixedToFloat(want[i].X), 1e-3) << "point " << i;
        EXPECT_NEAR(FixedToFloat(got[i].Y), FixedToFloat(want[i].Y), 1e-3) << "point " << i;
    }
}

// Each test gets a fresh design bound to a fake view. The view's Collection holds the scale and
// shift between canvas and screen. Its Buffer, CursorId and InvalidateCount show the design's
// feedback.
class DesignToolsTest : public ::testing::Test {
protected:
    // The view is attached before anything else. Every helper dereferences the current layer, so a
    // missing layer fails here instead of later.
    void SetUp() override {
        Design.SetView(&View);
        ASSERT_NE(Design.GetCurrentLayer(), nullptr);
    }

    TLayer* Layer() { return Design.GetCurrentLayer(); }
    // An empty layer and selection for the next case of a table.
    void Reset() {
        // The selection is cleared first so that it holds no pointers to the shapes FreeAll
        // releases.
        Design.GetSelectionList().clear();
        Layer()->FreeAll();
    }

    // Press and release at one point, with no move in between.
    void Click(int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
        Design.MouseDown(b, m, x, y);
        Design.MouseUp(b, m, x, y);
    }
    // Press at one point, drag to another with the button held, release there.
    void Drag(int x1, int y1, int x2, int y2, Qt::KeyboardModifiers m = Qt::NoModifier) {
        Design.MouseDown(Qt::LeftButton, m, x1, y1);
        Design.MouseMove(Qt::LeftButton, m, x2, y2);
        Design.MouseUp(Qt::LeftButton, m, x2, y2);
    }

    // A shape added to the current layer, selected or not.
    template <class T> T* Add(std::unique_ptr<T> shape, bool selected) {
        // The raw pointer is taken before the layer takes ownership, because the moved-from
        // unique_ptr is empty afterwards.
        T* raw = shape.get();
        Layer()->Add(std::move(shape));
        Design.SetSelected(raw, selected);
        // Unselected shapes also get their own flag cleared, since tests such as the split read
        // GetSelected on the shapes directly.
        if (!selected) raw->SetSelected(false);
        return raw;
    }

    // The transformation is updated from the canvas points before the shape goes on the layer, so
    // its node points match the given points.
    TPolyLine* AddPolyline(const std::vector<TFixedPoint>& canvas) {
        auto poly = std::make_unique<TPolyLine>(&View.Collection);
        poly->SetCanvasPoints(canvas);
        poly->UpdateTransformation();
        return Add(std::move(poly), true);
    }

    TRectangle* AddRectangle(int left, int top, int right, int bottom, bool selected = true) {
        auto rect = std::make_unique<TRectangle>(&View.Collection);
        rect->SetBounds({left * FixedOne, top * FixedOne, right * FixedOne, bottom * FixedOne});
        rect->UpdateTransformation();
        return Add(std::move(rect), selected);
    }

    // View is declared before Design, so it is built first and destroyed last, outliving the
    // design that points at it.
    TFakeDesignView View;
    TDesign Design;
};

// ---- Arc tool

TEST(ArcGeometryTest, AngleAndPointOnTheEllipse) {
    // Box 20 × 10 at the origin: centre (10, 5), ratio k = 0.5; angles count counter-clockwise with y up.
    const QPoint p1(0, 0), p2(20, 10);
    // Angles are measured after dividing the vertical offset by the ratio k. (20, 0) is 10 right
    // and 5 up, and 5 / 0.5 = 10 gives 45°; its point on the ellipse, (10 + 10 cos 45°, 5 − 5 sin
    // 45°), comes to (17, 1). (15, 10) gives atan2(−10, 5) = 296.565°. The centre itself has no
    // direction and yields 90° and the top point (10, 0).
    struct Case {
        QPoint q;
        float angle;
        QPoint onEllipse;
    } cases[] = {
        {{20, 5}, 0.0f, {20, 5}},        {{10, 0}, 90.0f, {10, 0}}, {{0, 5}, 180.0f, {0, 5}},
        {{10, 10}, 270.0f, {10, 10}},    {{20, 0}, 45.0f, {17, 1}}, {{0, 10}, 225.0f, {3, 9}},
        {{15, 10}, 296.56505f, {14, 9}}, {{10, 5}, 90.0f, {10, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ArcAngleOf(p1, p2, c.q), c.angle, 1e-4) << c.q.x() << "," << c.q.y();
        EXPECT_EQ(ArcPointTowards(p1, p2, c.q), c.onEllipse) << c.q.x() << "," << c.q.y();
    }
}

// A drag of only 2 pixels is enlarged to a 14-pixel circle, so the first phase ends with corners
// 14 apart and no shape yet. The finished arc's size and position are in canvas units. At scale 1
// the side is 14 and the left edge 98; at scale 2 with shift 10 they become 14 / 2 = 7 and (98 −
// 10) / 2 = 44.
TEST_F(DesignToolsTest, ArcCircleOfFourPixelsGrowsToFourteenAndFinishesOnCanvas) {
    struct Case {
        float scale;
        float shift;
        int canvasSide;
        float position;
    } cases[] = {{1, 0, 14, 98}, {2, 10, 7, 44}};
    for (const Case& c : cases) {
        Reset();
        // Each case sets the same scale on both axes and the same shift.
        View.Collection = {c.scale, c.scale, c.shift, c.shift};
        Design.SetDrawKind(dkArc);
        Design.MouseDown(Qt::LeftButton, None, 100, 100);
        Design.MouseMove(Qt::LeftButton, None, 102, 100);
        Design.MouseUp(Qt::LeftButton, None, 102, 100);
        EXPECT_EQ(Design.ArcPhase, 1);
        EXPECT_EQ(Design.ArcCorner2 - Design.ArcCorner1, QPoint(14, 14));
        // (102, 100) from the centre (105, 105): up and to the left.
        EXPECT_NEAR(Design.ArcStartAngle, 180.0 - std::atan(5.0 / 3.0) * 180.0 / M_PI, 1e-3);
        EXPECT_EQ(Layer()->GetCount(), 0);

        // In the second phase a hover projects the mouse onto the circle. (130, 105) lies right of
        // the centre (105, 105), so the end snaps to the point at radius 7, which is (112, 105).
        Design.MouseMove(Qt::NoButton, None, 130, 105);
        EXPECT_EQ(Design.ArcEnd, QPoint(112, 105));
        // A click in the second phase makes the arc ending at 0°, selects it alone and returns to
        // phase 0.
        Click(112, 105);
        EXPECT_EQ(Design.ArcPhase, 0);
        ASSERT_EQ(Layer()->GetCount(), 1);
        auto* arc = dynamic_cast<TArc*>(Layer()->GetItem(0));
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->ArcWidth, c.canvasSide);
        EXPECT_EQ(arc->ArcHeight, c.canvasSide);
        EXPECT_FLOAT_EQ(arc->EndAngle, 0.0f);
        EXPECT_FLOAT_EQ(arc->StartAngle, Design.ArcStartAngle);
        EXPECT_FLOAT_EQ(arc->Position.X, c.position);
        EXPECT_FLOAT_EQ(arc->Pivot.X, c.canvasSide / 2.0f);
        EXPECT_FALSE(arc->Points.Points.empty());
        EXPECT_EQ(Design.GetSelectionList(), std::vector<TGraphicBase*>{arc});
    }
}

TEST_F(DesignToolsTest, ArcFeedbackLeavesOnlyTheLastSweepOnTheBuffer) {
    const QImage before = View.Buffer;
    Design.SetDrawKind(dkArc);
    Design.MouseDown(Qt::LeftButton, None, 100, 100);
    Design.MouseMove(Qt::LeftButton, None, 130, 100);
    EXPECT_NE(View.Buffer, before);
    Design.MouseMove(Qt::LeftButton, None, 120, 100);
    Design.MouseUp(Qt::LeftButton, None, 120, 100);
    Design.MouseMove(Qt::NoButton, None, 50, 50);
    Design.MouseMove(Qt::NoButton, None, 150, 80);
    // Every circle and every earlier sweep was drawn twice; the last sweep once.
    ASSERT_EQ(Design.ArcCorner1, QPoint(80, 80));
    // The expected buffer keeps only the final feedback: the line from the press point to the end
    // and the arc from start to end, each XOR-drawn once onto the untouched copy.
    QImage expected = before;
    TXorCanvas canvas(&expected);
    canvas.Line(QPoint(100, 100), Design.ArcEnd);
    canvas.Arc(Design.ArcCorner1, Design.ArcCorner2, Design.ArcStart, Design.ArcEnd);
    EXPECT_EQ(View.Buffer, expected);
}

// ---- Bezier entry

// Two segments entered by dragging out each anchor's handle: A (100, 100) out (120, 100); B (200, 100)
// in (200, 60) out (200, 140); C (150, 200) in (200, 200) out (100, 200).
class BezierTest : public DesignToolsTest {
protected:
    // Each Drag presses an anchor and releases on its out-handle. The entry stays open, so later
    // tests act on an eight-point list with anchor C last.
    void SetUp() override {
        DesignToolsTest::SetUp();
        Design.SetDrawKind(dkBezier);
        Drag(100, 100, 120, 100);
        Drag(200, 100, 200, 140);
        Drag(150, 200, 100, 200);
    }
};

// The list runs anchor A and its out-handle, then for B and C an in-handle, the anchor and an
// out-handle. Each in-handle mirrors the dragged out-handle about its anchor, so B's (200, 140)
// gives (200, 60). PointIndex 6 is anchor C, and the trailing out-handle at index 7 stays in the
// list.
TEST_F(BezierTest, EntryKeepsTheTrailingOutHandle) {
    const std::vector<TFixedPoint> want = {Px(100, 100), Px(120, 100), Px(200, 60),  Px(200, 100),
                                           Px(200, 140), Px(200, 200), Px(150, 200), Px(100, 200)};
    EXPECT_EQ(ListPoints(Design), want);
    EXPECT_EQ(Design.PointIndex, 6);
    EXPECT_EQ(Layer()->GetCount(), 0);
}

TEST_F(BezierTest, ReleaseOnTheFirstAnchorClosesTheCurveExactly) {
    // A release within a few pixels of A ends the entry. The closing segment's anchor is A itself,
    // while the release point (101, 102) becomes its last control, making 3 × 3 + 1 = 10 points.
    Click(101, 102);
    ASSERT_EQ(Layer()->GetCount(), 1);
    auto* curve = dynamic_cast<TPolyBezier*>(Layer()->GetItem(0));
    ASSERT_NE(curve, nullptr);
    const std::vector<TFixedPoint> pts = NodePoints(curve);
    ASSERT_EQ(pts.size(), 10u); // 3 segments: 3n + 1
    EXPECT_EQ(curve->Points.Points.back(), curve->Points.Points.front());
    ExpectNear(pts, {Px(100, 100), Px(120, 100), Px(200, 60), Px(200, 100), Px(200, 140), Px(200, 200),
                     Px(150, 200), Px(100, 200), Px(101, 102), Px(100, 100)});
    EXPECT_EQ(Design.PointList.GetCount(), 0);
    EXPECT_EQ(Design.GetSelectionList(), std::vector<TGraphicBase*>{curve});
}

// Delete during entry drops C with both its handles, leaving A, A's out-handle and B's three
// points. Dragging C again restores all eight.
TEST_F(BezierTest, DeleteTakesTheLastSegmentBetweenClicks) {
    EXPECT_TRUE(Design.PointEntry);
    Design.Delete();
    EXPECT_EQ(Design.PointList.GetCount(), 5);
    Drag(150, 200, 100, 200);
    EXPECT_EQ(Design.PointList.GetCount(), 8);
}

// The right button finishes without the trailing out-handle, so the curve ends on C with two
// segments and 2 × 3 + 1 = 7 points. The click point itself adds nothing.
TEST_F(BezierTest, RightButtonDropsTheTrailingHandleAndFinishes) {
    Click(300, 300, None, Qt::RightButton);
    ASSERT_EQ(Layer()->GetCount(), 1);
    ExpectNear(NodePoints(Layer()->GetItem(0)), {Px(100, 100), Px(120, 100), Px(200, 60), Px(200, 100),
                                                 Px(200, 140), Px(200, 200), Px(150, 200)});
    EXPECT_EQ(Design.PointList.GetCount(), 0);
}

// Switching tools finishes the open entry the way the right button does. An entry with one anchor
// and its handle cannot form a segment and is discarded.
TEST_F(BezierTest, ToolChangeFinishesTheEntryButASingleAnchorMakesNothing) {
    Design.SetDrawKind(dkLine);
    EXPECT_EQ(Layer()->GetCount(), 1);
    EXPECT_EQ(NodePoints(Layer()->GetItem(0)).size(), 7u);

    Reset();
    Design.SetDrawKind(dkBezier);
    Drag(10, 10, 20, 10);
    Design.SetDrawKind(dkLine);
    EXPECT_EQ(Layer()->GetCount(), 0);
}

// Pressing on interior anchor B removes it with both handles at once. SkipRelease keeps the
// following release from adding a point, and the release clears the flag. PointIndex moves back to
// C, now at index 3.
TEST_F(BezierTest, PressOnAnInteriorAnchorRemovesItAndSkipsTheRelease) {
    Design.MouseDown(Qt::LeftButton, None, 201, 99);
    EXPECT_TRUE(Design.SkipRelease);
    Design.MouseUp(Qt::LeftButton, None, 201, 99);
    EXPECT_FALSE(Design.SkipRelease);
    const std::vector<TFixedPoint> want = {Px(100, 100), Px(120, 100), Px(200, 200), Px(150, 200),
                                           Px(100, 200)};
    EXPECT_EQ(ListPoints(Design), want);
    EXPECT_EQ(Design.PointIndex, 3);
}

// Ctrl on a handle moves it to the mouse and turns the opposite handle to point the other way at
// its own length: moving the out-handle to (230, 100) puts the 40-long in-handle at (160, 100).
// Ctrl on the anchor moves all three points by the drag (10, −5). Alt on the anchor keeps it
// fixed, sets the out-handle to the mouse and mirrors the in-handle, so (220, 110) gives (180,
// 90).
TEST_F(BezierTest, HandleAndAnchorEdits) {
    // Anchor B at (200, 100), in-handle (200, 60), out-handle (200, 140).
    struct Case {
        const char* name;
        Qt::KeyboardModifiers mods;
        QPoint press, to;
        TFixedPoint in, anchor, out;
    } cases[] = {
        {"ctrl on the out-handle keeps the in-handle opposite at its length",
         Qt::ControlModifier,
         {200, 140},
         {230, 100},
         Px(160, 100),
         Px(200, 100),
         Px(230, 100)},
        {"ctrl on the in-handle",
         Qt::ControlModifier,
         {200, 60},
         {200, 80},
         Px(200, 80),
         Px(200, 100),
         Px(200, 60 + 80)},
        {"alt on a handle moves only that handle",
         Qt::AltModifier,
         {200, 140},
         {250, 150},
         Px(200, 60),
         Px(200, 100),
         Px(250, 150)},
        {"ctrl on the anchor moves it with its handles",
         Qt::ControlModifier,
         {200, 100},
         {210, 95},
         Px(210, 55),
         Px(210, 95),
         Px(210, 135)},
        {"alt on the anchor mirrors the handles about it",
         Qt::AltModifier,
         {200, 100},
         {220, 110},
         Px(180, 90),
         Px(200, 100),
         Px(220, 110)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // B and its handles are restored before each case, so no case builds on the one before.
        Design.PointList.Set(2, Px(200, 60));
        Design.PointList.Set(3, Px(200, 100));
        Design.PointList.Set(4, Px(200, 140));
        Design.MouseDown(Qt::LeftButton, c.mods, c.press.x(), c.press.y());
        Design.MouseMove(Qt::LeftButton, c.mods, c.to.x(), c.to.y());
        Design.MouseUp(Qt::LeftButton, c.mods, c.to.x(), c.to.y());
        EXPECT_EQ(Design.PointList.Get(2), c.in);
        EXPECT_EQ(Design.PointList.Get(3), c.anchor);
        EXPECT_EQ(Design.PointList.Get(4), c.out);
        EXPECT_EQ(Design.PointList.GetCount(), 8);
        // The release ends either edit, and no case adds or removes a point.
        EXPECT_FALSE(Design.HandleEdit || Design.AnchorDrag);
    }
    // A move without Ctrl or Alt held changes nothing.
    Design.PointList.Set(4, Px(200, 140));
    // Alt held at the press alone is not enough; the move itself must carry Ctrl or Alt.
    Design.MouseDown(Qt::LeftButton, Qt::AltModifier, 200, 140);
    Design.MouseMove(Qt::LeftButton, None, 260, 160);
    Design.MouseUp(Qt::LeftButton, None, 260, 160);
    EXPECT_EQ(Design.PointList.Get(4), Px(200, 140));
}

// Alt on the last anchor collapses its out-handle onto the anchor. The drag then pulls it out
// again with the in-handle mirrored, so (150, 250) about (150, 200) gives (150, 150).
TEST_F(BezierTest, AltOnTheLastAnchorStartsItsOutHandleAgain) {
    Design.MouseDown(Qt::LeftButton, Qt::AltModifier, 151, 199);
    EXPECT_EQ(Design.PointList.Last(), Px(150, 200));
    Design.MouseMove(Qt::LeftButton, Qt::AltModifier, 150, 250);
    Design.MouseUp(Qt::LeftButton, Qt::AltModifier, 150, 250);
    EXPECT_EQ(Design.PointList.Last(), Px(150, 250));
    EXPECT_EQ(Design.PointList.Get(5), Px(150, 150));
}

TEST_F(BezierTest, RedragOfTheLastHandleMirrorsTheInHandle) {
    // A plain press on the last anchor also re-drags its out-handle. Mirroring (170, 230) about
    // (150, 200) puts the in-handle at (130, 170), and the count staying at 8 shows no anchor was
    // added.
    Design.MouseDown(Qt::LeftButton, None, 150, 201);
    Design.MouseMove(Qt::LeftButton, None, 170, 230);
    Design.MouseUp(Qt::LeftButton, None, 170, 230);
    EXPECT_EQ(Design.PointList.Last(), Px(170, 230));
    EXPECT_EQ(Design.PointList.Get(5), Px(130, 170));
    EXPECT_EQ(Design.PointList.GetCount(), 8);
}

// Each move during a press XOR-draws the segment being dragged out, the handle line and the
// squares; the next move draws them again to erase them. The preview mirrors the mouse about the
// pressed anchor, so (230, 120) about (200, 100) gives the in-handle (170, 80).
TEST_F(DesignToolsTest, BezierRubberIsErasedByTheNextMove) {
    Design.SetDrawKind(dkBezier);
    Drag(100, 100, 120, 100);
    const QImage before = View.Buffer;
    Design.MouseDown(Qt::LeftButton, None, 200, 100);
    Design.MouseMove(Qt::LeftButton, None, 210, 130);
    Design.MouseMove(Qt::LeftButton, None, 230, 120);
    QImage expected = before;
    TXorCanvas canvas(&expected);
    canvas.Bezier({{100, 100}, {120, 100}, {170, 80}, {200, 100}});
    canvas.Line({200, 100}, {230, 120});
    canvas.Square({170, 80});
    canvas.Square({230, 120});
    EXPECT_EQ(View.Buffer, expected);
}

// Hovering over the first anchor, an interior anchor or a handle sets different cursor ids on the
// view. Away from every point the id falls back to 0.
TEST_F(BezierTest, CursorsOverPoints) {
    struct Case {
        QPoint at;
        int cursor;
    } cases[] = {{{101, 99}, 248}, {{200, 102}, 249}, {{200, 62}, 342}, {{120, 100}, 342}, {{400, 400}, 0}};
    for (const Case& c : cases) {
        Design.MouseMove(Qt::NoButton, None, c.at.x(), c.at.y());
        EXPECT_EQ(View.CursorId, c.cursor) << c.at.x() << "," << c.at.y();
    }
}

// Only C, the point in use, shows its handle lines and squares; the other anchors get squares
// without handles. The curve is drawn through seven points, leaving out the trailing handle.
TEST_F(BezierTest, PainterDrawsTheCurveAndTheHandlesOfThePointInUse) {
    TBitmap32 bitmap(400, 300, clBlack32);
    Design.PaintPointEntry(bitmap);
    QImage expected(400, 300, QImage::Format_ARGB32);
    expected.fill(0xFF000000);
    TXorCanvas canvas(&expected);
    // Point in use: anchor C (150, 200) with its in-handle (200, 200) and out-handle (100, 200).
    canvas.Line({150, 200}, {200, 200});
    canvas.Square({200, 200});
    canvas.Line({150, 200}, {100, 200});
    canvas.Square({100, 200});
    canvas.Bezier({{100, 100}, {120, 100}, {200, 60}, {200, 100}, {200, 140}, {200, 200}, {150, 200}});
    for (QPoint a : {QPoint(100, 100), QPoint(200, 100), QPoint(150, 200)})
        canvas.Square(a);
    EXPECT_EQ(bitmap.ToImage(), expected);
}

// ---- Polyline entry

TEST_F(DesignToolsTest, PolylineEndedByTheRightButton) {
    // A right click ends the entry without adding its own point. A single point is discarded. Two
    // points, or three on one horizontal or vertical, become a TLine from the first click to the
    // last whatever lies between, so (10, 20), (60, 20), (30, 20) gives 10 to 30. The tool stays
    // on polylines for the next shape.
    struct Case {
        const char* name;
        std::vector<QPoint> clicks;
        bool line;
        std::vector<TFixedPoint> points; // a line's two ends, or the polyline's points
    } cases[] = {
        {"one point makes nothing", {{10, 10}}, false, {}},
        {"two points make a line", {{10, 10}, {50, 30}}, true, {Px(10, 10), Px(50, 30)}},
        {"three on a horizontal make one line",
         {{10, 20}, {60, 20}, {30, 20}},
         true,
         {Px(10, 20), Px(30, 20)}},
        {"three on a vertical make one line", {{40, 5}, {40, 50}, {40, 90}}, true, {Px(40, 5), Px(40, 90)}},
        {"three elsewhere make a polyline",
         {{10, 10}, {60, 20}, {30, 80}},
         false,
         {Px(10, 10), Px(60, 20), Px(30, 80)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Design.SetDrawKind(dkPolyLine);
        for (QPoint p : c.clicks)
            Click(p.x(), p.y());
        Click(200, 200, None, Qt::RightButton);
        EXPECT_EQ(Design.PointList.GetCount(), 0);
        EXPECT_EQ(Design.GetDrawKind(), dkPolyLine);
        if (c.points.empty()) {
            EXPECT_EQ(Layer()->GetCount(), 0);
            continue;
        }
        ASSERT_EQ(Layer()->GetCount(), 1);
        TGraphicBase* shape = Layer()->GetItem(0);
        if (c.line) {
            auto* line = dynamic_cast<TLine*>(shape);
            ASSERT_NE(line, nullptr);
            TArrayOfFixedPoint ends;
            line->GetFixedPoints(ends);
            ExpectNear(ends, c.points);
        } else {
            ASSERT_NE(dynamic_cast<TPolyLine*>(shape), nullptr);
            ExpectNear(NodePoints(shape), c.points);
        }
    }
}

// A click near the first point closes the polyline exactly on that point: (12, 8) is stored as
// (10, 10), and the entry ends with an empty list.
TEST_F(DesignToolsTest, PolylineClosesOnItsFirstPoint) {
    Design.SetDrawKind(dkPolyLine);
    for (QPoint p : {QPoint(10, 10), QPoint(60, 20), QPoint(30, 80), QPoint(12, 8)})
        Click(p.x(), p.y());
    ASSERT_EQ(Layer()->GetCount(), 1);
    ExpectNear(NodePoints(Layer()->GetItem(0)), {Px(10, 10), Px(60, 20), Px(30, 80), Px(10, 10)});
    EXPECT_EQ(Design.PointList.GetCount(), 0);
    EXPECT_FALSE(Design.PointEntry);
}

TEST_F(DesignToolsTest, PolylinePointIsRemovedByAClickAndDraggedWithCtrl) {
    Design.SetDrawKind(dkPolyLine);
    for (QPoint p : {QPoint(10, 10), QPoint(60, 20), QPoint(30, 80)})
        Click(p.x(), p.y());
    // Ctrl: the point follows the mouse while Ctrl is held.
    Design.MouseDown(Qt::LeftButton, Qt::ControlModifier, 61, 21);
    Design.MouseMove(Qt::LeftButton, Qt::ControlModifier, 70, 40);
    Design.MouseUp(Qt::LeftButton, Qt::ControlModifier, 70, 40);
    EXPECT_EQ(ListPoints(Design), (std::vector<TFixedPoint>{Px(10, 10), Px(70, 40), Px(30, 80)}));
    EXPECT_FALSE(Design.PointDrag);
    // A plain click removes it.
    Click(69, 41);
    EXPECT_EQ(ListPoints(Design), (std::vector<TFixedPoint>{Px(10, 10), Px(30, 80)}));
}

// Shift constrains a click to a horizontal or vertical line through the previous point. (200, 110)
// is 100 across and 10 down from (100, 100) and becomes (200, 100). (150, 300) lies mostly below
// (200, 100) and becomes (200, 300).
TEST_F(DesignToolsTest, PolylineShiftConstrainsAgainstTheLastPoint) {
    Design.SetDrawKind(dkPolyLine);
    Click(100, 100);
    Click(200, 110, Qt::ShiftModifier);
    Click(150, 300, Qt::ShiftModifier);
    EXPECT_EQ(ListPoints(Design), (std::vector<TFixedPoint>{Px(100, 100), Px(200, 100), Px(200, 300)}));
}

// Hovering over the last point and over the first point sets two different cursor ids. The painter
// then shows the polyline so far, a square on each point, and one rubber line from the last point
// to the mouse at (90, 70); earlier rubber lines leave no trace.
TEST_F(DesignToolsTest, PolylinePainterShowsTheRubberTheMovesErase) {
    Design.SetDrawKind(dkPolyLine);
    Click(10, 10);
    Click(60, 20);
    Design.MouseMove(Qt::NoButton, None, 61, 21);
    EXPECT_EQ(View.CursorId, 285);
    Design.MouseMove(Qt::NoButton, None, 11, 9);
    EXPECT_EQ(View.CursorId, 287);
    Design.MouseMove(Qt::NoButton, None, 90, 70);
    TBitmap32 bitmap(200, 100, clBlack32);
    Design.PaintPointEntry(bitmap);
    QImage expected(200, 100, QImage::Format_ARGB32);
    expected.fill(0xFF000000);
    TXorCanvas canvas(&expected);
    canvas.Polyline({{10, 10}, {60, 20}});
    canvas.Square({10, 10});
    canvas.Square({60, 20});
    canvas.Line({60, 20}, {90, 70});
    EXPECT_EQ(bitmap.ToImage(), expected);
}

// ---- Node editing

TEST_F(DesignToolsTest, NodeEditingAPolylineDownToOnePointDeletesIt) {
    // Points are hit on the screen, through the view's scale and shift.
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        Reset();
        // Clicks are given in view pixels through the view lambda, which applies the scale and the
        // shift of 10 that Collection sets; a polyline gives NodeKind 1. Removing points down to
        // one deletes the shape, empties the selection and clears ContourShape.
        Design.SetEditMode(emPointer);
        View.Collection = {scale, scale, 10, 10};
        auto view = [&](int x, int y) { return QPoint(int(x * scale + 10), int(y * scale + 10)); };
        TPolyLine* poly = AddPolyline({Px(10, 10), Px(60, 20), Px(30, 80)});
        Design.ContourShape = poly;
        Design.SetEditMode(emNodes);
        ASSERT_EQ(Design.NodeKind, 1);
        Click(view(60, 20).x(), view(60, 20).y());
        ASSERT_EQ(Layer()->GetCount(), 1);
        ExpectNear(NodePoints(poly), {Px(10, 10), Px(30, 80)});
        // The second click lands 2 pixels off the point and still hits it.
        Click(view(30, 80).x() + 2, view(30, 80).y() - 2);
        EXPECT_EQ(Layer()->GetCount(), 0);
        EXPECT_TRUE(Design.GetSelectionList().empty());
        EXPECT_EQ(Design.ContourShape, nullptr);
        // Nothing is left to edit; further presses find nothing.
        Click(view(10, 10).x(), view(10, 10).y());
        EXPECT_EQ(Layer()->GetCount(), 0);
    }
}

// With the polyline tool chosen, entering node mode loads the shape's three points into the point
// list. Choosing the tool again returns to drawing and clears that list without turning it into a
// new shape.
TEST_F(DesignToolsTest, ChoosingAToolDuringNodeEditingMakesNoSecondShape) {
    AddPolyline({Px(10, 10), Px(60, 20), Px(30, 80)});
    Design.SetDrawKind(dkPolyLine);
    Design.SetEditMode(emNodes);
    ASSERT_EQ(Design.PointList.GetCount(), 3);
    Design.SetDrawKind(dkPolyLine);
    EXPECT_EQ(Layer()->GetCount(), 1);
    EXPECT_EQ(Design.GetEditMode(), emDraw);
    EXPECT_EQ(Design.PointList.GetCount(), 0);
}

// The node points are canvas positions after a 30° rotation and a 1.5 × 0.5 scale, and clicks
// reach them through FixedToView. Removing one point, or Ctrl-dragging another, leaves the rest
// where they were on the canvas, within the tolerance of ExpectNear.
TEST_F(DesignToolsTest, NodeEditKeepsTheCanvasPlaceOfARotatedPolyline) {
    TPolyLine* poly = AddPolyline({Px(100, 100), Px(200, 120), Px(150, 200), Px(120, 180)});
    poly->SetAngle(30);
    poly->SetScale({1.5f, 0.5f});
    poly->UpdateTransformation();
    const std::vector<TFixedPoint> before = NodePoints(poly);
    Design.SetEditMode(emNodes);
    const QPoint third = Design.FixedToView(before[2]);
    Click(third.x(), third.y());
    ExpectNear(NodePoints(poly), {before[0], before[1], before[3]});
    // A Ctrl drag moves one point and leaves the others where they were.
    const QPoint first = Design.FixedToView(before[0]);
    Design.MouseDown(Qt::LeftButton, Qt::ControlModifier, first.x(), first.y());
    Design.MouseMove(Qt::LeftButton, Qt::ControlModifier, 50, 60);
    Design.MouseUp(Qt::LeftButton, Qt::ControlModifier, 50, 60);
    ExpectNear(NodePoints(poly), {Px(50, 60), before[1], before[3]});
}

// A curve of two Bézier segments gives NodeKind 2. Clicks on the first anchor or on a handle
// remove nothing. The interior anchor (50, 10) goes together with its handles (40, 0) and (60,
// 20), joining A's out-handle to the last segment's in-handle.
TEST_F(DesignToolsTest, NodeEditingABezierRemovesInteriorAnchorsOnly) {
    auto curve = std::make_unique<TPolyBezier>(&View.Collection);
    curve->SetCanvasPoints(
        {Px(10, 10), Px(20, 0), Px(40, 0), Px(50, 10), Px(60, 20), Px(80, 20), Px(90, 10)});
    curve->UpdateTransformation();
    TPolyBezier* raw = Add(std::move(curve), true);
    Design.SetEditMode(emNodes);
    ASSERT_EQ(Design.NodeKind, 2);
    Click(10, 10); // the first anchor stays
    Click(40, 0);  // a handle stays
    EXPECT_EQ(NodePoints(raw).size(), 7u);
    Click(50, 10);
    ExpectNear(NodePoints(raw), {Px(10, 10), Px(20, 0), Px(80, 20), Px(90, 10)});
    // Alt on the last anchor: its in-handle mirrors the mouse.
    Design.MouseDown(Qt::LeftButton, Qt::AltModifier, 90, 10);
    Design.MouseMove(Qt::LeftButton, Qt::AltModifier, 100, 30);
    Design.MouseUp(Qt::LeftButton, Qt::AltModifier, 100, 30);
    ExpectNear(NodePoints(raw), {Px(10, 10), Px(20, 0), Px(80, -10), Px(90, 10)});
}

// ---- Perspective

class PerspectiveTest : public DesignToolsTest {
protected:
    // A and B are selected and Other is not. Their bounds are kept before BeginPerspective wraps
    // the two into a projective group.
    void SetUp() override {
        DesignToolsTest::SetUp();
        A = AddRectangle(100, 100, 200, 150);
        B = AddRectangle(150, 120, 300, 200);
        Other = AddRectangle(0, 0, 10, 10, false);
        BoundsA = Bounds(A);
        BoundsB = Bounds(B);
        Design.BeginPerspective();
    }
    static TFixedRect Bounds(TGraphicBase* s) {
        TFixedRect r;
        s->GetBounds(r);
        return r;
    }
    // Looks for the group as the layer's last item, and returns null on an empty layer.
    TProjectiveGroup* Group() {
        return Layer()->GetCount()
                   ? dynamic_cast<TProjectiveGroup*>(Layer()->GetItem(Layer()->GetCount() - 1))
                   : nullptr;
    }
    TRectangle *A = nullptr, *B = nullptr, *Other = nullptr;
    TFixedRect BoundsA, BoundsB;
};

// The selected shapes leave the layer, and the group is added after the unselected Other, with A
// as its first member. The corners start as the union of both boxes, (100, 100) to (300, 200),
// clockwise from the top-left. No corner is picked yet.
TEST_F(PerspectiveTest, BeginWrapsTheSelectionAndCopiesTheCorners) {
    ASSERT_NE(Group(), nullptr);
    EXPECT_EQ(Layer()->GetCount(), 2);
    EXPECT_EQ(Layer()->GetItem(0), Other);
    EXPECT_EQ(Group()->GetMemberCount(), 2);
    EXPECT_EQ(Group()->GetMember(0), A);
    EXPECT_EQ(Design.GetEditMode(), emPerspective);
    EXPECT_EQ(Design.PerspectiveCorner, -1);
    const double want[4][2] = {{100, 100}, {300, 100}, {300, 200}, {100, 200}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(Design.PerspectiveCorners[i].X, want[i][0]);
        EXPECT_DOUBLE_EQ(Design.PerspectiveCorners[i].Y, want[i][1]);
    }
}

// The cursor id differs over a corner, inside the quad and outside it. Dragging near corner 2
// (300, 200) by (20, 10) moves only that corner. Dragging inside moves all four by (10, −10), and
// a press outside changes nothing.
TEST_F(PerspectiveTest, CornerAndWholeDragsMoveTheProjection) {
    for (auto [at, cursor] :
         {std::pair{QPoint(102, 98), 288}, {QPoint(200, 150), 313}, {QPoint(50, 50), 0}}) {
        Design.MouseMove(Qt::NoButton, None, at.x(), at.y());
        EXPECT_EQ(View.CursorId, cursor);
    }
    Drag(302, 201, 322, 211); // corner 2
    EXPECT_EQ(Design.PerspectiveCorner, -1);
    EXPECT_FLOAT_EQ(Group()->Projection->X2, 320);
    EXPECT_FLOAT_EQ(Group()->Projection->Y2, 210);
    EXPECT_FLOAT_EQ(Group()->Projection->X0, 100);
    Drag(200, 150, 210, 140); // inside: all four
    EXPECT_FLOAT_EQ(Group()->Projection->X0, 110);
    EXPECT_FLOAT_EQ(Group()->Projection->Y0, 90);
    EXPECT_FLOAT_EQ(Group()->Projection->X2, 330);
    Drag(500, 500, 520, 520); // outside: nothing
    EXPECT_FLOAT_EQ(Group()->Projection->X0, 110);
}

// Cancel puts the members back on the layer in place of the group, with A at index 1 after Other,
// no parent transformation and their original bounds, and selects nothing. Apply instead bakes the
// projection into the shapes: B's right and bottom move with corner 2 to 320 and 210, while A's
// left edge stays.
TEST_F(PerspectiveTest, ApplyBakesAndCancelRestores) {
    Drag(302, 201, 322, 211);
    Design.SetEditMode(emPointer);
    Design.CancelPerspective();
    ASSERT_EQ(Layer()->GetCount(), 3);
    EXPECT_EQ(Layer()->GetItem(1), A);
    EXPECT_EQ(A->ParentTransformation, nullptr);
    EXPECT_EQ(Bounds(A), BoundsA);
    EXPECT_EQ(Bounds(B), BoundsB);
    EXPECT_TRUE(Design.GetSelectionList().empty());

    Design.SelectOnly(A);
    Design.SetSelected(B, true);
    Design.BeginPerspective();
    Drag(302, 201, 322, 211);
    Design.SetEditMode(emPointer);
    Design.ApplyPerspective();
    ASSERT_EQ(Layer()->GetCount(), 3);
    EXPECT_EQ(B->ParentTransformation, nullptr);
    EXPECT_EQ(Bounds(A).Left, BoundsA.Left);
    EXPECT_NEAR(FixedToFloat(Bounds(B).Right), 320, 0.01);
    EXPECT_NEAR(FixedToFloat(Bounds(B).Bottom), 210, 0.01);
}

// Both cancel and apply return a picture to its position (300, 200) without a parent
// transformation, and the layer ends with the same two items.
TEST_F(DesignToolsTest, PerspectiveCancelAndApplyPutAPictureBackInPlace) {
    auto pic = std::make_unique<TGraphicBitmap>(&View.Collection);
    pic->Picture.SetSize(20, 10);
    pic->PictureChanged();
    pic->Width = 20;
    pic->Height = 10;
    pic->SetPosition({300, 200});
    TGraphicBitmap* raw = Add(std::move(pic), true);
    TRectangle* rect = AddRectangle(100, 100, 150, 150);
    for (bool apply : {false, true}) {
        Design.SetSelected(raw, true);
        Design.SetSelected(rect, true);
        Design.BeginPerspective();
        Design.SetEditMode(emPointer);
        apply ? Design.ApplyPerspective() : Design.CancelPerspective();
        EXPECT_FLOAT_EQ(raw->Position.X, 300);
        EXPECT_FLOAT_EQ(raw->Position.Y, 200);
        EXPECT_EQ(raw->ParentTransformation, nullptr);
        EXPECT_EQ(Layer()->GetCount(), 2);
    }
}

// ---- Text

TEST_F(DesignToolsTest, TextFontBelow38PointsIsMadeAt72) {
    // Fonts of 20 and 37 points are raised to 72 and give scale 1; 100 points stays as it is and
    // scales the outline by 100 / 72. AddText at x 40 makes a filled outline with pen and brush in
    // the given colour and one point type per point. The outline sits at or right of x 40 and at
    // or below y 50, its points start at (0, 0), and the pivot is at half the width.
    struct Case {
        int pointSize;
        int madeAt;
        float scale;
    } cases[] = {{20, 72, 1.0f}, {37, 72, 1.0f}, {100, 100, 100.0f / 72}};
    for (const Case& c : cases) {
        Reset();
        Design.TextFont = QFont(QStringLiteral("DejaVu Sans"));
        Design.TextFont.setPointSize(c.pointSize);
        Design.AddText(40, QStringLiteral("Hi"), true, 0x0000FF);
        EXPECT_EQ(Design.TextFont.pointSize(), c.madeAt);
        ASSERT_EQ(Layer()->GetCount(), 1) << c.pointSize;
        auto* text = dynamic_cast<TFontGraphic*>(Layer()->GetItem(0));
        ASSERT_NE(text, nullptr);
        EXPECT_FLOAT_EQ(text->Scale.X, c.scale);
        EXPECT_FLOAT_EQ(text->Scale.Y, c.scale);
        EXPECT_EQ(text->GetPenColor(), 0x0000FFu);
        EXPECT_EQ(text->GetBrushColor(), 0x0000FFu);
        EXPECT_TRUE(text->GetFilled());
        EXPECT_EQ(text->Points.Points.size(), text->PointTypes.size());
        // The outline lies right of x and below y = 50, its box starting at (0, 0) in its own points.
        EXPECT_GE(text->Position.X, 40);
        EXPECT_GE(text->Position.Y, 50);
        EXPECT_EQ(
            TFontGraphic::PathRegionBox(TGraphicBase::FixedToIntPoints(text->Points.Points), text->PointTypes)
                .topLeft(),
            QPoint(0, 0));
        EXPECT_FLOAT_EQ(text->Pivot.X, text->Width / 2);
        EXPECT_EQ(Design.GetSelectionList(), std::vector<TGraphicBase*>{text});
    }
}

// Text of blanks, or no text, has no outline, so no shape is added.
TEST_F(DesignToolsTest, TextWithoutOutlineMakesNothing) {
    Design.AddText(40, QStringLiteral("   "), false, 0);
    Design.AddText(40, QString(), false, 0);
    EXPECT_EQ(Layer()->GetCount(), 0);
}

// ---- Pictures

TEST(PictureSizeTest, LargePicturesShrinkToFit) {
    // Sizes are fitted into 800 × 640 keeping the ratio. 1000 × 900 is limited by height, giving
    // 640 × 1000 / 900 = 711 wide, and 801 × 640 loses a row to 639. A zero or negative side
    // yields the full 800 × 640, two zeros stay zero, and 20000 × 1 keeps its single row.
    struct Case {
        int w, h, fw, fh;
    } cases[] = {
        {1600, 600, 800, 300},  {600, 1600, 240, 640}, {800, 640, 800, 640},  {300, 200, 300, 200},
        {1000, 1000, 640, 640}, {801, 640, 800, 639},  {1000, 700, 800, 560}, {1000, 900, 711, 640},
        {900, 0, 800, 640},     {-5, 700, 800, 640},   {0, 0, 0, 0},          {20000, 1, 800, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDesign::FitPictureSize(c.w, c.h), QSize(c.fw, c.fh)) << c.w << " x " << c.h;
}

// PNG files written out chunk by chunk.
std::vector<uint8_t> Be32(uint32_t v) {
    // Writes four bytes big-endian, the order PNG uses for lengths and checksums.
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// Each chunk is the data length, then the type and the data, then a CRC-32 over the type and data
// only.
void AppendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    const std::vector<uint8_t> len = Be32(uint32_t(data.size()));
    png.insert(png.end(), len.begin(), len.end());
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    const std::vector<uint8_t> crc = Be32(uint32_t(crc32(0, body.data(), uInt(body.size()))));
    png.insert(png.end(), crc.begin(), crc.end());
}

// A PNG of width × height: colour type 2 (RGB) or 6 (RGBA), 8 bits, rows given without filter
// bytes, and an optional tRNS chunk.
std::vector<uint8_t> MakePng(uint32_t width, uint32_t height, uint8_t colourType,
                             const std::vector<uint8_t>& rows, const std::vector<uint8_t>& trns = {}) {
    // Each row gets filter byte 0 ahead of its pixels, and the whole is then deflated with zlib
    // into one IDAT chunk.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr = Be32(width);
    const std::vector<uint8_t> h = Be32(height);
    ihdr.insert(ihdr.end(), h.begin(), h.end());
    ihdr.insert(ihdr.end(), {8, colourType, 0, 0, 0});
    AppendChunk(png, "IHDR", ihdr);
    if (!trns.empty()) AppendChunk(png, "tRNS", trns);
    const size_t rowBytes = width * (colourType == 6 ? 4 : 3);
    std::vector<uint8_t> raw;
    for (size_t y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rows.begin() + std::ptrdiff_t(y * rowBytes),
                   rows.begin() + std::ptrdiff_t((y + 1) * rowBytes));
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(size);
    compress(z.data(), &size, raw.data(), uLong(raw.size()));
    z.resize(size);
    AppendChunk(png, "IDAT", z);
    AppendChunk(png, "IEND", {});
    return png;
}

// Files are written into a temporary directory that lives as long as the fixture.
class PictureTest : public DesignToolsTest {
protected:
    QString Write(const QString& name, const std::vector<uint8_t>& bytes) {
        const QString path = Dir.filePath(name);
        TestFiles::WriteAll(path, bytes);
        return path;
    }
    QTemporaryDir Dir;
};

TEST_F(PictureTest, PngTransparencyBecomesAlpha) {
    // For each file, LoadPictureInto and LoadFittedPicture must agree on the first pixel. A colour
    // matching the tRNS key comes back with alpha 0 while the others stay opaque, and RGBA keeps
    // each pixel's alpha in the top byte. The fitted picture blends when the file has transparency
    // and is opaque otherwise.
    struct Case {
        const char* name;
        std::vector<uint8_t> png;
        TColor32 first, second;
        bool blends; // draw mode of `LoadPicture`'s picture
    } cases[] = {
        {"RGB with a transparent colour",
         MakePng(3, 1, 2, {255, 0, 0, 0, 0, 255, 255, 0, 0}, {0, 255, 0, 0, 0, 0}), 0x00FF0000u, 0xFF0000FFu,
         true},
        {"RGBA", MakePng(2, 1, 6, {10, 20, 30, 128, 40, 50, 60, 0}), 0x800A141Eu, 0x0028323Cu, true},
        {"RGB without transparency", MakePng(3, 1, 2, {255, 0, 0, 0, 0, 255, 255, 0, 0}), 0xFFFF0000u,
         0xFF0000FFu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = Write(QStringLiteral("p.PNG"), c.png);
        TBitmap32 bitmap;
        Design.LoadPictureInto(file, bitmap);
        EXPECT_EQ(bitmap.Pixel(0, 0), c.first);
        EXPECT_EQ(bitmap.Pixel(1, 0), c.second);
        EXPECT_EQ(bitmap.OuterColor, 0u);
        TPictureBitmap fitted;
        LoadFittedPicture(file, fitted);
        EXPECT_EQ(fitted.Pixel(0, 0), c.first);
        EXPECT_EQ(fitted.DrawMode, c.blends ? dmBlend : dmOpaque);
    }
}

// Importing adds one undo step and centres the 3 × 1 picture at ((800 − 3) / 2, (600 − 1) / 2),
// which integer division makes 398 and 299, with the pivot at half its width. The keyed
// transparency is kept, so the picture blends.
TEST_F(PictureTest, ImportPictureCentresABlendingPictureAndPushesUndo) {
    const QString file = Write(QStringLiteral("key.png"),
                               MakePng(3, 1, 2, {255, 0, 0, 0, 0, 255, 255, 0, 0}, {0, 255, 0, 0, 0, 0}));
    const int undo = Design.GetUndoStack().GetCount();
    Design.ImportPicture(file);
    EXPECT_EQ(Design.GetUndoStack().GetCount(), undo + 1);
    ASSERT_EQ(Layer()->GetCount(), 1);
    auto* pic = dynamic_cast<TGraphicBitmap*>(Layer()->GetItem(0));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->Picture.Width(), 3);
    EXPECT_EQ(pic->Picture.Pixel(0, 0), 0x00FF0000u);
    EXPECT_EQ(pic->Picture.Pixel(2, 0), 0x00FF0000u);
    EXPECT_EQ(pic->Picture.DrawMode, dmBlend);
    EXPECT_FLOAT_EQ(pic->Position.X, (800 - 3) / 2);
    EXPECT_FLOAT_EQ(pic->Position.Y, (600 - 1) / 2);
    EXPECT_FLOAT_EQ(pic->Pivot.X, 1.5f);
    EXPECT_EQ(Design.GetSelectionList(), std::vector<TGraphicBase*>{pic});
    EXPECT_GT(View.InvalidateCount, 0);
}

// A 1600 × 600 picture shrinks by half to 800 × 300, from PNG and bitmap alike, keeping its colour
// to the last pixel.
TEST_F(PictureTest, LargePicturesShrinkOnImport) {
    QImage big(1600, 600, QImage::Format_RGB32);
    big.fill(QColor(10, 20, 30));
    const QString png = Dir.filePath(QStringLiteral("big.png")),
                  bmp = Dir.filePath(QStringLiteral("big.bmp"));
    ASSERT_TRUE(big.save(png));
    ASSERT_TRUE(big.save(bmp));
    for (const QString& file : {png, bmp}) {
        TBitmap32 bitmap;
        Design.LoadPictureInto(file, bitmap);
        EXPECT_EQ(bitmap.Width(), 800);
        EXPECT_EQ(bitmap.Height(), 300);
        EXPECT_EQ(bitmap.Pixel(799, 299), 0xFF0A141Eu);
    }
    // A PNG keeps its alpha when it shrinks.
    QImage clear(1000, 100, QImage::Format_ARGB32);
    // At 1000 × 100 the factor 0.8 gives 800 × 80, and the alpha of 100 survives the shrink.
    clear.fill(QColor(10, 20, 30, 100));
    const QString alpha = Dir.filePath(QStringLiteral("alpha.png"));
    ASSERT_TRUE(clear.save(alpha));
    TBitmap32 bitmap;
    Design.LoadPictureInto(alpha, bitmap);
    EXPECT_EQ(bitmap.Width(), 800);
    EXPECT_EQ(bitmap.Height(), 80);
    EXPECT_EQ(bitmap.Pixel(400, 40), 0x640A141Eu);
    // The picture loader's own form: other pictures with alpha 0 everywhere.
    std::unique_ptr<TBitmap32> loaded = Design.LoadPicture(bmp);
    // The bitmap file shrinks to 800 wide through LoadPicture as well.
    EXPECT_EQ(loaded->Width(), 800);
    EXPECT_EQ(loaded->Pixel(5, 5), 0x000A141Eu);
}

// The sky rose comes in without an undo step as a TLightGraphic with linear resampling. It turns
// about its left middle: the pivot is (0, 10) of the 40 × 20 picture, and it is centred at ((800 −
// 40) / 2, (600 − 20) / 2) = (380, 290).
TEST_F(PictureTest, SkyRoseIsALightTurningAboutItsLeftMiddle) {
    QImage small(40, 20, QImage::Format_RGB32);
    small.fill(QColor(200, 100, 50));
    const QString file = Dir.filePath(QStringLiteral("rose.bmp"));
    ASSERT_TRUE(small.save(file));
    const int undo = Design.GetUndoStack().GetCount();
    Design.ImportSkyRose(file);
    EXPECT_EQ(Design.GetUndoStack().GetCount(), undo);
    ASSERT_EQ(Layer()->GetCount(), 1);
    auto* light = dynamic_cast<TLightGraphic*>(Layer()->GetItem(0));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->Picture.Width(), 40);
    // Shown opaque: the light always blends its picture.
    EXPECT_EQ(light->Picture.Pixel(0, 0), 0xFFC86432u);
    EXPECT_EQ(light->Picture.Resampler, TResamplerKind::Linear);
    EXPECT_EQ(light->RotationPoint, 1);
    EXPECT_FLOAT_EQ(light->Pivot.X, 0);
    EXPECT_FLOAT_EQ(light->Pivot.Y, 10);
    EXPECT_FLOAT_EQ(light->Position.X, 380);
    EXPECT_FLOAT_EQ(light->Position.Y, 290);
    EXPECT_EQ(Design.GetSelectionList(), std::vector<TGraphicBase*>{light});
}

// A missing file makes ImportPicture raise EFOpenError; every other case raises EFormatError.
// ImportSkyRose raises EVexoError in all four cases, and nothing lands on the layer.
TEST_F(PictureTest, UnreadableOrHugePicturesRaiseAndAddNothing) {
    // A valid header promising 100000 × 100000 pixels, with no pixel data behind it.
    std::vector<uint8_t> huge = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr = Be32(100000);
    const std::vector<uint8_t> h = Be32(100000);
    ihdr.insert(ihdr.end(), h.begin(), h.end());
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    AppendChunk(huge, "IHDR", ihdr);
    AppendChunk(huge, "IEND", {});
    const std::vector<uint8_t> valid = MakePng(2, 2, 2, std::vector<uint8_t>(12, 7));
    struct Case {
        const char* name;
        QString file;
        bool openError;
    } cases[] = {
        {"missing", Dir.filePath(QStringLiteral("none.png")), true},
        {"garbage", Write(QStringLiteral("junk.png"), {1, 2, 3, 4, 5}), false},
        {"truncated",
         Write(QStringLiteral("cut.png"), std::vector<uint8_t>(valid.begin(), valid.begin() + 40)), false},
        {"huge", Write(QStringLiteral("huge.png"), huge), false},
    };
    // An undo and a redo step to keep: a refused picture adds no step and drops none.
    Design.SaveUndo();
    // Two saves and one undo leave one step on each stack, so a refusal that touched either stack
    // would change a count.
    Design.SaveUndo();
    Design.Undo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.openError)
            EXPECT_THROW(Design.ImportPicture(c.file), EFOpenError);
        else
            EXPECT_THROW(Design.ImportPicture(c.file), EFormatError);
        EXPECT_THROW(Design.ImportSkyRose(c.file), EVexoError);
        EXPECT_EQ(Layer()->GetCount(), 0);
        EXPECT_EQ(Design.GetUndoStack().GetCount(), 1);
        EXPECT_EQ(Design.GetRedoStack().GetCount(), 1);
    }
}

// A bitmap file of w x h (a negative height stores the rows top down) at the given bits per
// pixel, its pixel rows given (none for a header alone): file header, 40-byte header, and a
// palette of black and white below 24 bits.
std::vector<uint8_t> MakeBmp(int32_t w, int32_t h, uint16_t bits, const std::vector<uint8_t>& rows = {}) {
    // For depths below 24 the palette holds two entries, black and white, and the header offsets
    // count it in.
    const uint32_t palette = bits < 24 ? 8 : 0;
    std::vector<uint8_t> b = {'B', 'M'};
    auto le = [&b](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    le(uint32_t(54 + palette + rows.size()), 4);
    le(0, 4);
    le(54 + palette, 4);
    le(40, 4);
    le(uint32_t(w), 4);
    le(uint32_t(h), 4);
    le(1, 2);
    le(bits, 2);
    le(0, 4);
    le(uint32_t(rows.size()), 4);
    le(2835, 4);
    le(2835, 4);
    le(0, 4);
    le(0, 4);
    if (palette) b.insert(b.end(), {0, 0, 0, 0, 255, 255, 255, 0});
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// Picture files of a few bytes announcing more than the text-to-beats window (64 M pixels) and
// the designer (48 M pixels, 16384 a side) take. Each is refused before it is decoded, by the
// text window first (which once raised the image readers' allocation limit for the whole
// program and left it raised) and then by the designer, neither holding more than a few MB; the
// allocation limit is what it was. A small bitmap stored top down still reads the right way up.
TEST_F(PictureTest, PicturesAnnouncingTooManyPixelsAreRefusedBeforeDecoding) {
    std::vector<uint8_t> os2 = {'B', 'M', 26, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0, 0, 0};
    os2.insert(os2.end(), {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 24, 0}); // 65535 x 65535, 24 bits
    const struct {
        const char* Name;
        std::vector<uint8_t> File;
    } cases[] = {
        {"2 x -44302334, 1 bit, 62 bytes", MakeBmp(2, -44302334, 1)},
        {"16384 x -4097, 24 bits", MakeBmp(16384, -4097, 24)},
        {"2 x 44302334 stored bottom up", MakeBmp(2, 44302334, 1)},
        {"-3 x -33554432, 32 bits", MakeBmp(-3, -33554432, 32)},
        {"the 12-byte header's 65535 x 65535", os2},
    };
    // The image readers' allocation limit is recorded so that each refusal can be seen to leave it
    // unchanged.
    const int limit = QImageReader::allocationLimit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = Write(QStringLiteral("hostile.bmp"), c.File);
        {
            // The allocation peak is measured only within this scope, so the text window's load
            // and the designer's load are each held to 16 MB. Where measuring is not possible, the
            // size check is skipped.
            const TAllocationPeak peak;
            QString error;
            // The text window returns a null image and reports its fixed refusal message.
            EXPECT_TRUE(TFontPicture::LoadPicture(file, &error).isNull());
            EXPECT_EQ(error, QStringLiteral("图片太大"));
            EXPECT_EQ(QImageReader::allocationLimit(), limit);
            if (TAllocationPeak::Measured()) {
                EXPECT_LT(peak.Bytes(), int64_t(16) << 20);
            }
        }
        const TAllocationPeak peak;
        TBitmap32 bitmap;
        // LoadPictureInto must throw EFormatError with the size text in its message; returning
        // normally counts as a failure.
        try {
            Design.LoadPictureInto(file, bitmap);
            ADD_FAILURE() << "decoded";
        } catch (const EFormatError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("太大"))) << e.Message().toStdString();
        }
        if (TAllocationPeak::Measured()) {
            EXPECT_LT(peak.Bytes(), int64_t(16) << 20);
        }
    }

    // 2 x 2 at 24 bits, top down: red, green over blue, white.
    const QString small = Write(QStringLiteral("small.bmp"), MakeBmp(2, -2, 24,
                                                                     {0, 0, 255, 0, 255, 0, 0, 0, //
                                                                      255, 0, 0, 255, 255, 255, 0, 0}));
    // Each 6-byte row of the 2 × 2 bitmap is padded with two zero bytes to a multiple of 4. The
    // negative height keeps the first row on top for both loaders.
    const QImage forText = TFontPicture::LoadPicture(small);
    ASSERT_EQ(forText.size(), QSize(2, 2));
    EXPECT_EQ(forText.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(forText.pixel(1, 1), qRgb(255, 255, 255));
    TBitmap32 bitmap;
    Design.LoadPictureInto(small, bitmap);
    ASSERT_EQ(bitmap.Width(), 2);
    // Only the colour is compared, with the alpha byte masked off.
    EXPECT_EQ(bitmap.Pixel(1, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(bitmap.Pixel(0, 1) & 0xFFFFFF, 0x0000FFu);
}

// ---- Light strips

TEST_F(DesignToolsTest, SplitSelectedReplacesOutlinesByGroups) {
    // The rectangle carries grid row 3 and column 4, which every piece of its split inherits.
    TRectangle* rect = AddRectangle(0, 0, 100, 100);
    rect->SetGridRow(3);
    rect->SetGridCol(4);
    auto pic = std::make_unique<TGraphicBitmap>(&View.Collection);
    TGraphicBase* picture = Add(std::move(pic), true);
    auto led = std::make_unique<TLEDGraphic>(&View.Collection);
    TGraphicBase* panel = Add(std::move(led), true);
    auto text = std::make_unique<TFontGraphic>(&View.Collection);
    TGraphicBase* font = Add(std::move(text), true);
    TRectangle* untouched = AddRectangle(200, 200, 300, 300, false);

    TDengDaiHelper helper(&Design);
    // Only the selected outline is split. The picture, LED panel and text keep their places
    // although selected, and the unselected rectangle is untouched. The new group of four pieces
    // in the given brush colour ends up last, as the only selection with its own flag set, while
    // the picture's flag is cleared.
    helper.SplitSelected(4, 6, false, TFengeTool::dmDot, 0x00FF00);
    ASSERT_EQ(Layer()->GetCount(), 5);
    EXPECT_EQ(Layer()->GetItem(0), picture);
    EXPECT_EQ(Layer()->GetItem(1), panel);
    EXPECT_EQ(Layer()->GetItem(2), font);
    EXPECT_EQ(Layer()->GetItem(3), untouched);
    auto* group = dynamic_cast<TGroup*>(Layer()->GetItem(4));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetChildCount(), 4);
    for (int i = 0; i < group->GetChildCount(); ++i) {
        EXPECT_EQ(group->GetChild(i)->GetGridRow(), 3);
        EXPECT_EQ(group->GetChild(i)->GetGridCol(), 4);
        EXPECT_EQ(group->GetChild(i)->GetBrushColor(), 0x00FF00u);
    }
    EXPECT_EQ(Design.GetSelectionList(), std::vector<TGraphicBase*>{group});
    EXPECT_TRUE(group->GetSelected());
    EXPECT_FALSE(picture->GetSelected());
}

// The split replaces shapes by groups at other indices: it is one undo step of its own, and the
// undo gives back the outline in its place, selected.
TEST_F(DesignToolsTest, SplitIsUndoneAndRedoneAsOneStep) {
    AddRectangle(0, 0, 100, 100);
    AddRectangle(200, 200, 300, 300, false);
    TDengDaiHelper helper(&Design);
    // Undo brings the rectangle back at index 0, ahead of the unselected one, and selected alone.
    // Redo puts the four-piece group back at the end.
    helper.SplitSelected(4, 6, false, TFengeTool::dmDot, 0x00FF00);
    ASSERT_EQ(Layer()->GetCount(), 2);
    ASSERT_NE(dynamic_cast<TGroup*>(Layer()->GetItem(1)), nullptr);

    Design.Undo();
    ASSERT_EQ(Layer()->GetCount(), 2);
    auto* back = dynamic_cast<TRectangle*>(Layer()->GetItem(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Position.X, 0);
    EXPECT_EQ(back->Width, 100);
    EXPECT_EQ(Design.GetSelectionList(), std::vector<TGraphicBase*>{back});
    EXPECT_FALSE(Layer()->GetItem(1)->GetSelected());

    Design.Redo();
    ASSERT_EQ(Layer()->GetCount(), 2);
    auto* group = dynamic_cast<TGroup*>(Layer()->GetItem(1));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetChildCount(), 4);
}

TEST_F(DesignToolsTest, SplitThatYieldsNothingKeepsTheShape) {
    TRectangle* rect = AddRectangle(0, 0, 100, 100);
    auto light = std::make_unique<TLightGraphic>(&View.Collection);
    TGraphicBase* rose = Add(std::move(light), true);
    Design.ContourShape = rect;
    TDengDaiHelper helper(&Design);
    // A first argument of 0 yields no pieces, so the rectangle, the light shape and ContourShape
    // stay as they were.
    helper.SplitSelected(0, 6, true, TFengeTool::dmSquare, 0x00FF00);
    ASSERT_EQ(Layer()->GetCount(), 2);
    EXPECT_EQ(Layer()->GetItem(0), rect);
    EXPECT_EQ(Layer()->GetItem(1), rose);
    EXPECT_EQ(Design.ContourShape, rect);

    // With 30 the rectangle becomes a group at index 0, ahead of the light shape. ContourShape,
    // which pointed at the rectangle, is cleared.
    helper.SplitSelected(30, 6, true, TFengeTool::dmSegment, 0x00FF00);
    ASSERT_EQ(Layer()->GetCount(), 2);
    EXPECT_NE(dynamic_cast<TGroup*>(Layer()->GetItem(0)), nullptr);
    EXPECT_EQ(Layer()->GetItem(1), rose);
    EXPECT_EQ(Design.ContourShape, nullptr);
}

} // namespace
