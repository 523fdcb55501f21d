/*
 * Drives a TDesign engine through a fake view and a scripted host UI. The tests check drawing
 * tools, selection, the clipboard, grouping, deletion, masks, undo and picture merging by their
 * effects on the current layer, the selection list, the rubber band and the undo stack. The Engine
 * helper fixes one view mapping, so every expected canvas number can be traced from the view
 * pixels the tests press. Drag replays a hover, a press, two moves and a release in the order a
 * real mouse reaches MouseMove, MouseDown and MouseUp. AddRect appends each shape and selects it
 * alone, so the tests start from a known selection.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/ScriptedHostUi.h"
#include "studio/vector/Design.h"
#include "studio/vector/GraphicBitmap.h"
#include "studio/vector/GraphicGroup.h"
#include "studio/vector/GraphicsExt.h"
#include "studio/vector/RubberBand.h"
#include "tests/vector/FakeDesignView.h"

namespace {

constexpr Qt::KeyboardModifiers None = Qt::NoModifier;

// An engine on a fake view at scale 2 with shift (10, 20): view (x, y) is canvas ((x − 10) / 2,
// (y − 20) / 2).
struct Engine {
    // Ui and View are declared before D, so both exist when D is built with &Ui and when the
    // constructor binds View. Both also outlive D, which is destroyed first.
    ScriptedHostUi Ui;
    TFakeDesignView View;
    TDesign D{&Ui};
    Engine(float scale = 2, float shiftX = 10, float shiftY = 20) {
        // Shapes built with &View.Collection share this mapping with the engine, so their hit
        // tests and bounds follow the same scale and shift.
        View.Collection = {scale, scale, shiftX, shiftY};
        // SetView puts the control layer into this view's paint list and gives it the view's
        // collection. The first test checks this binding.
        D.SetView(&View);
    }
    TLayer* Layer() { return D.GetCurrentLayer(); }
    int Count() { return Layer()->GetCount(); }
    // The first move has no button, so the engine sees a hover before the press. The midpoint move
    // adds a step between the two ends, using integer halves: 110 and 111 give 110.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        D.MouseMove(Qt::NoButton, mods, from.x(), from.y());
        D.MouseDown(Qt::LeftButton, mods, from.x(), from.y());
        D.MouseMove(Qt::LeftButton, mods, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
        D.MouseMove(Qt::LeftButton, mods, to.x(), to.y());
        D.MouseUp(Qt::LeftButton, mods, to.x(), to.y());
    }
    // A rectangle of the canvas box, appended and selected alone.
    TRectangle* AddRect(double l, double t, double r, double b) {
        auto rect = std::make_unique<TRectangle>(&View.Collection);
        rect->SetBounds({Fixed(l), Fixed(t), Fixed(r), Fixed(b)});
        // AppendAndSelectOnly returns a base pointer to the stored shape. The cast holds because a
        // TRectangle was just passed in.
        return static_cast<TRectangle*>(D.AppendAndSelectOnly(std::move(rect)));
    }
};

// Canvas end points of a line.
std::pair<TFloatPoint, TFloatPoint> Ends(TLine* line) {
    // The matrix is rebuilt first, so the transformed ends reflect any geometry changed since the
    // last update.
    line->RebuildMatrix();
    // The line's own two points go through its transform into canvas fixed values, which are read
    // back as floats.
    const auto pts = line->TransformFixedPoints(line->Points.Points);
    return {{FixedToFloat(pts[0].X), FixedToFloat(pts[0].Y)},
            {FixedToFloat(pts[1].X), FixedToFloat(pts[1].Y)}};
}

TFixedRect Bounds(TGraphicBase* s) {
    TFixedRect r;
    s->GetBounds(r);
    return r;
}

double F(TFixed v) {
    return FixedToFloat(v);
}

} // namespace

TEST(DesignEngineTest, CreationBindingAndCheckerboard) {
    Engine e;
    // A fresh engine starts in pointer mode, with five-corner polygons and five-point stars at
    // sharpness 38.
    EXPECT_EQ(e.D.GetEditMode(), emPointer);
    EXPECT_EQ(e.D.PolygonCorners, 5);
    EXPECT_EQ(e.D.StarPoints, 5);
    EXPECT_EQ(e.D.StarSharpness, 38);
    ASSERT_EQ(e.View.PaintLayers.size(), 1u);
    EXPECT_EQ(e.View.PaintLayers[0], e.D.GetControlLayer());
    EXPECT_EQ(e.D.GetControlLayer()->LayerCollection, &e.View.Collection);
    // Each stack names the other as its partner.
    EXPECT_EQ(e.D.GetUndoStack().Partner, &e.D.GetRedoStack());
    EXPECT_EQ(e.D.GetRedoStack().Partner, &e.D.GetUndoStack());

    ASSERT_TRUE(e.View.Background);
    // The background callback paints 13-pixel squares. Square (0, 0) covers pixels 0 to 12 and is
    // grey, (1, 0) and (0, 1) are white, and (1, 1) is grey again. In the 30 by 27 buffer, pixel
    // (29, 26) lies in square (2, 2), which is grey, and (26, 13) lies in (2, 1), which is white.
    QImage buffer(30, 27, QImage::Format_ARGB32);
    e.View.Background(buffer);
    struct Case {
        int x, y;
        QRgb colour;
    };
    for (const Case& c : {Case{0, 0, 0xFFB0B0B0u}, Case{12, 12, 0xFFB0B0B0u}, Case{13, 0, 0xFFFFFFFFu},
                          Case{0, 13, 0xFFFFFFFFu}, Case{13, 13, 0xFFB0B0B0u}, Case{29, 26, 0xFFB0B0B0u},
                          Case{26, 13, 0xFFFFFFFFu}})
        EXPECT_EQ(buffer.pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
    // A 16-bit buffer gets the same squares in its own colours.
    QImage rgb16(30, 27, QImage::Format_RGB16);
    e.View.Background(rgb16);
    // In RGB16 the grey is compared between squares rather than to a fixed value, while white
    // still reads back as 0xFFFFFFFF.
    EXPECT_EQ(rgb16.pixel(0, 0), rgb16.pixel(13, 13));
    EXPECT_EQ(rgb16.pixel(29, 26), rgb16.pixel(0, 0));
    EXPECT_EQ(rgb16.pixel(13, 0), 0xFFFFFFFFu);
    EXPECT_NE(rgb16.pixel(0, 0), rgb16.pixel(13, 0));

    // Binding another view moves the control layer over.
    TFakeDesignView other;
    // Rebinding empties the old view's paint list and hands the control layer the new collection.
    // Binding back to e.View empties other's list in turn.
    e.D.SetView(&other);
    EXPECT_TRUE(e.View.PaintLayers.empty());
    EXPECT_EQ(other.PaintLayers.size(), 1u);
    EXPECT_EQ(e.D.GetControlLayer()->LayerCollection, &other.Collection);
    e.D.SetView(&e.View);
    EXPECT_TRUE(other.PaintLayers.empty());
}

TEST(DesignEngineTest, AnyOperationFirstMakesALayerAndNewDrawingStartsOver) {
    // This engine has no view and no host. SelectAll still creates the first layer, so the control
    // layer holds one layer, at index 0.
    TDesign d;
    d.SelectAll();
    ASSERT_EQ(d.GetControlLayer()->GetCount(), 1);
    EXPECT_EQ(d.GetCurrentLayerIndex(), 0);

    Engine e;
    e.AddRect(0, 0, 10, 10);
    e.D.GetControlLayer()->NewLayer(QString());
    e.AddRect(0, 0, 10, 10);
    // ContourShape is set by hand to show that NewDrawing clears it. NewDrawing also drops the
    // second layer, leaves one empty layer, and clears the selection and the band binding.
    e.D.ContourShape = e.Layer()->GetItem(0);
    e.D.NewDrawing();
    EXPECT_EQ(e.D.GetControlLayer()->GetCount(), 1);
    EXPECT_EQ(e.Count(), 0);
    EXPECT_TRUE(e.D.GetSelectionList().empty());
    EXPECT_FALSE(e.D.GetRubberBand()->IsBound());
    EXPECT_EQ(e.D.ContourShape, nullptr);
}

TEST(DesignEngineTest, CoordinatesGoThroughTheViewScaleAndShift) {
    Engine e;
    // View (111, 121) minus the shift (10, 20) is (101, 101), halved to (50.5, 50.5). FixedToView
    // reverses this exactly.
    EXPECT_EQ(e.D.ViewToFixed({111, 121}), (TFixedPoint{Fixed(50.5), Fixed(50.5)}));
    EXPECT_EQ(e.D.FixedToView({Fixed(50.5), Fixed(50.5)}), QPoint(111, 121));
    // ViewToCanvas gives whole pixels, and 50.5 comes back as 50, not 51.
    EXPECT_EQ(e.D.ViewToCanvas({111, 121}), QPoint(50, 50));
}

TEST(DesignEngineTest, LineToolMakesALineOnlyWhenTheMouseMoved) {
    Engine e;
    e.D.SetDrawKind(dkLine);
    // Choosing a draw kind switches the edit mode to emDraw.
    EXPECT_EQ(e.D.GetEditMode(), emDraw);
    // A press and release on one spot makes no line. One view pixel of motion is half a canvas
    // pixel, enough for a line from x 50 to x 50.5.
    e.Drag({110, 120}, {110, 120});
    EXPECT_EQ(e.Count(), 0);
    e.Drag({110, 120}, {111, 120});
    ASSERT_EQ(e.Count(), 1);
    auto* line = dynamic_cast<TLine*>(e.Layer()->GetItem(0));
    ASSERT_NE(line, nullptr);
    const auto [a, b] = Ends(line);
    EXPECT_DOUBLE_EQ(a.X, 50);
    EXPECT_DOUBLE_EQ(b.X, 50.5);
    // The new line is selected and uses the view's collection.
    EXPECT_TRUE(line->GetSelected());
    EXPECT_EQ(e.D.GetSelectionList().size(), 1u);
    EXPECT_EQ(line->LayerCollection, &e.View.Collection);
}

TEST(DesignEngineTest, ShiftTurnsLinesHorizontalDiagonalOrVertical) {
    struct Case {
        QPoint end;
        TFloatPoint expected; // canvas
    };
    // From view (110, 120) = canvas (50, 50): 20° goes flat, 45° stays diagonal, 70° stands up.
    for (const Case& c : {Case{{210, 84}, {100, 50}}, Case{{210, 20}, {100, 0}}, Case{{146, 20}, {50, 0}},
                          Case{{10, 220}, {0, 100}}}) {
        Engine e;
        e.D.SetDrawKind(dkLine);
        // For (210, 84) the canvas end is (100, 32): dx 50, dy −18, about 20°, so y snaps to 50.
        // (146, 20) gives (68, 0): dx 18, dy −50, about 70°, so x snaps to 50. (10, 220) is a 45°
        // drag down and to the left and stays diagonal.
        e.Drag({110, 120}, c.end, Qt::ShiftModifier);
        ASSERT_EQ(e.Count(), 1);
        const auto [a, b] = Ends(static_cast<TLine*>(e.Layer()->GetItem(0)));
        EXPECT_DOUBLE_EQ(a.X, 50);
        EXPECT_DOUBLE_EQ(a.Y, 50);
        EXPECT_NEAR(b.X, c.expected.X, 1e-3) << c.end.x() << "," << c.end.y();
        EXPECT_NEAR(b.Y, c.expected.Y, 1e-3) << c.end.x() << "," << c.end.y();
    }
    QPoint end(140, 95);
    // ConstrainBox squares the box on the smaller extent and keeps each sign. dx 40 and dy −5
    // become 5 and −5, so the end is (105, 95).
    TDesign::ConstrainBox({100, 100}, end);
    EXPECT_EQ(end, QPoint(105, 95));
}

TEST(DesignEngineTest, BoxToolsNeedAnAreaAndEveryPressPushesAnUndoRecord) {
    Engine e;
    e.D.SetDrawKind(dkRectangle);
    // Both drags have zero canvas width or zero canvas height and make nothing. Each press still
    // pushes an undo record, hence the count of 2.
    e.Drag({110, 120}, {110, 220});
    e.Drag({110, 120}, {210, 120});
    EXPECT_EQ(e.Count(), 0);
    EXPECT_EQ(e.D.GetUndoStack().GetCount(), 2);

    // A drag up and to the left, from canvas (100, 100) to (50, 50), is normalised to position
    // (50, 50) and size 50 by 50.
    e.Drag({210, 220}, {110, 120});
    ASSERT_EQ(e.Count(), 1);
    TGraphicBase* rect = e.Layer()->GetItem(0);
    EXPECT_EQ(rect->GetTypeCode(), tcRectangle);
    EXPECT_EQ(rect->Position, (TSinglePoint{50, 50}));
    EXPECT_EQ(rect->Width, 50);
    EXPECT_EQ(rect->Height, 50);
    EXPECT_EQ(e.D.GetSelectionList(), std::vector<TGraphicBase*>{rect});
    EXPECT_EQ(e.D.GetRubberBand()->GetGraphic(), rect);
    EXPECT_EQ(e.D.GetUndoStack().GetCount(), 3);

    // An ellipse narrower than 2 canvas pixels is not made; a wide one is.
    e.D.SetDrawKind(dkEllipse);
    // A view width of 2 is a canvas width of 1, which is too narrow. (130, 160) maps to canvas
    // (60, 70), giving bounds 50, 50, 60, 70.
    e.Drag({110, 120}, {112, 220});
    EXPECT_EQ(e.Count(), 1);
    e.Drag({110, 120}, {130, 160});
    ASSERT_EQ(e.Count(), 2);
    EXPECT_EQ(e.Layer()->GetItem(1)->GetTypeCode(), tcEllipse);
    EXPECT_EQ(Bounds(e.Layer()->GetItem(1)), (TFixedRect{Fixed(50), Fixed(50), Fixed(60), Fixed(70)}));
}

TEST(DesignEngineTest, SmallPolygonsAreBuiltAtOneHundredAndScaledDown) {
    struct Case {
        uint8_t kind;
        int side; // view pixels (canvas side × 2)
        bool made;
        int diameter;
        float scale;
    };
    // Canvas width is side / 2. A side of 20 gives 10, built at diameter 100 and scaled by 0.1. A
    // side of 3 gives 1.5 and no shape. A side of 60 gives 30, built at that size with scale 1.
    // The star case follows the same rule as the polygon.
    for (const Case& c : {Case{dkPolygon, 20, true, 100, 0.1f}, Case{dkPolygon, 3, false, 0, 0},
                          Case{dkPolygon, 60, true, 30, 1}, Case{dkStar, 20, true, 100, 0.1f}}) {
        Engine e;
        e.D.SetDrawKind(c.kind);
        e.Drag({110, 120}, {110 + c.side, 120 + c.side + 10}); // taller than wide: the width decides
        ASSERT_EQ(e.Count(), c.made ? 1 : 0) << c.side;
        if (!c.made) continue;
        TGraphicBase* s = e.Layer()->GetItem(0);
        const int diameter =
            c.kind == dkPolygon ? static_cast<TPolygon*>(s)->Diameter : static_cast<TPolyStar*>(s)->Diameter;
        EXPECT_EQ(diameter, c.diameter);
        EXPECT_FLOAT_EQ(s->Scale.X, c.scale);
        EXPECT_FLOAT_EQ(s->Scale.Y, c.scale);
        // Centred in the box: the first corner at the middle of the top edge.
        const double b = c.side / 2.0, cx = 50 + b / 2, cy = 50 + (b + 5) / 2;
        const TFixedRect r = Bounds(s);
        EXPECT_NEAR(F(r.Top), cy - b / 2, 1e-3);
        EXPECT_NEAR((F(r.Left) + F(r.Right)) / 2, cx, 1e-3);
        EXPECT_LE(F(r.Bottom), cy + b / 2 + 1e-3);
        EXPECT_EQ(e.D.GetSelectionList().size(), 1u);
    }
}

TEST(DesignEngineTest, PolygonPreviewStartsAtTheTopMiddle) {
    // Corners run clockwise from the top middle of the box (0, 0)–(100, 100), which has centre
    // (50, 50) and radius 50.
    const auto square = TDesign::PolygonPreviewPoints({0, 0}, {100, 100}, 4, false, 0);
    ASSERT_EQ(square.size(), 4u);
    EXPECT_EQ(square[0], QPoint(50, 0));
    EXPECT_EQ(square[1], QPoint(100, 50));
    EXPECT_EQ(square[2], QPoint(50, 100));
    EXPECT_EQ(square[3], QPoint(0, 50));
    // With sharpness 50 the inner radius is 25. star[1] at 45° is (50 + 17.68, 50 − 17.68),
    // rounded to (68, 32).
    const auto star = TDesign::PolygonPreviewPoints({0, 0}, {100, 100}, 4, true, 50);
    ASSERT_EQ(star.size(), 8u);
    EXPECT_EQ(star[2], QPoint(100, 50));
    EXPECT_EQ(star[4], QPoint(50, 100));
    EXPECT_EQ(star[1], QPoint(68, 32)); // inner points at half the radius, half a step on
    // A preview drawn twice leaves the buffer as it was.
    Engine e;
    const QImage before = e.View.Buffer;
    e.D.SetDrawKind(dkStar);
    // No hover precedes this press; the press and the move alone draw the preview onto the view
    // buffer.
    e.D.MouseDown(Qt::LeftButton, None, 100, 100);
    e.D.MouseMove(Qt::LeftButton, None, 160, 170);
    EXPECT_NE(e.View.Buffer, before);
    e.D.MouseUp(Qt::LeftButton, None, 160, 170);
    // Release removes the last preview, bringing the buffer back to its state before the press.
    EXPECT_EQ(e.View.Buffer, before);
}

TEST(DesignEngineTest, AltDrawsFromTheCentre) {
    Engine e;
    e.D.SetDrawKind(dkRectangle);
    // Alt makes the press the centre. Canvas (50, 50) to (60, 60) is a half-size of 10, so the box
    // runs from 40 to 60.
    e.Drag({110, 120}, {130, 140}, Qt::AltModifier);
    ASSERT_EQ(e.Count(), 1);
    EXPECT_EQ(Bounds(e.Layer()->GetItem(0)), (TFixedRect{Fixed(40), Fixed(40), Fixed(60), Fixed(60)}));
    // Alt pressed during the drag grows the shape from this press, not from an earlier centre.
    e.D.MouseDown(Qt::LeftButton, None, 210, 220);
    e.D.MouseMove(Qt::LeftButton, Qt::AltModifier, 230, 240);
    e.D.MouseUp(Qt::LeftButton, Qt::AltModifier, 230, 240);
    ASSERT_EQ(e.Count(), 2);
    EXPECT_EQ(Bounds(e.Layer()->GetItem(1)), (TFixedRect{Fixed(90), Fixed(90), Fixed(110), Fixed(110)}));
}

TEST(DesignEngineTest, PasteTwiceMakesTwoCopiesAndIsNotUndone) {
    Engine e;
    TRectangle* rect = e.AddRect(10, 10, 30, 20);
    e.D.CopySelection();
    // Each paste appends a copy from the clipboard and selects it alone. After two pastes only the
    // second copy is selected, and the original is not.
    e.D.Paste();
    e.D.Paste();
    ASSERT_EQ(e.Count(), 3);
    EXPECT_EQ(e.D.GetClipboard().Count(), 1);
    EXPECT_EQ(e.D.GetUndoStack().GetCount(), 0);
    EXPECT_FALSE(rect->GetSelected());
    for (int i = 1; i < 3; ++i) {
        TGraphicBase* copy = e.Layer()->GetItem(i);
        EXPECT_EQ(Bounds(copy), Bounds(rect));
        EXPECT_EQ(copy->LayerCollection, &e.View.Collection);
    }
    EXPECT_EQ(e.D.GetSelectionList(), std::vector<TGraphicBase*>{e.Layer()->GetItem(2)});
    EXPECT_EQ(e.D.GetRubberBand()->GetGraphic(), e.Layer()->GetItem(2));
    // Every update bracket opened while pasting has been closed again.
    EXPECT_EQ(e.View.UpdateDepth, 0);

    // Cut takes the selection into the clipboard and out of the layer.
    e.D.CutSelection();
    EXPECT_EQ(e.Count(), 2);
    EXPECT_EQ(e.D.GetClipboard().Count(), 1);
    EXPECT_FALSE(e.D.GetRubberBand()->IsBound());
}

TEST(DesignEngineTest, SelectAllInvertAndSelectInRect) {
    Engine e;
    TRectangle* a = e.AddRect(0, 0, 10, 10);
    TRectangle* b = e.AddRect(50, 50, 60, 60);
    // SelectAll keeps layer order, focuses the view and binds the rubber band to the first shape.
    e.D.SelectAll();
    EXPECT_EQ(e.D.GetSelectionList(), (std::vector<TGraphicBase*>{a, b}));
    EXPECT_TRUE(e.View.Focused);
    EXPECT_EQ(e.D.GetRubberBand()->GetGraphic(), a);
    // With every shape selected, inverting empties the selection and unbinds the band.
    e.D.InvertSelection();
    EXPECT_TRUE(e.D.GetSelectionList().empty());
    EXPECT_FALSE(a->GetSelected() || b->GetSelected());
    EXPECT_FALSE(e.D.GetRubberBand()->IsBound());
    // The mark and the list are set by hand, in step with each other, to test inversion from a
    // partial selection.
    a->SetSelected(true);
    e.D.GetSelectionList() = {a};
    e.D.InvertSelection();
    EXPECT_EQ(e.D.GetSelectionList(), std::vector<TGraphicBase*>{b});
    EXPECT_FALSE(a->GetSelected());

    // A rectangle over the first shape only: the second one loses its mark too.
    e.D.SelectInRect(QRect(5, 5, 10, 10));
    EXPECT_EQ(e.D.GetSelectionList(), std::vector<TGraphicBase*>{a});
    EXPECT_FALSE(b->GetSelected());
    // A rectangle over no shape empties the selection and unbinds the band.
    e.D.SelectInRect(QRect(200, 200, 10, 10));
    EXPECT_TRUE(e.D.GetSelectionList().empty());
    EXPECT_FALSE(e.D.GetRubberBand()->IsBound());
}

TEST(DesignEngineTest, PointerDragOnEmptyCanvasSelectsByRectangle) {
    // Scale 1 with no shift makes view pixels and canvas pixels equal.
    Engine e(1, 0, 0);
    TRectangle* a = e.AddRect(10, 10, 20, 20);
    TRectangle* b = e.AddRect(100, 100, 120, 120);
    e.D.ClearSelection();
    e.D.SetEditMode(emPointer);
    // The drag runs right to left, from (200, 5) to (5, 50). The rectangle is normalised and
    // covers a (10 … 20) but not b, which starts at y 100.
    e.Drag({200, 5}, {5, 50});
    EXPECT_EQ(e.D.GetSelectionList(), std::vector<TGraphicBase*>{a});
    EXPECT_FALSE(e.D.Drawing);
    EXPECT_EQ(e.D.GetDrawKind(), dkLine); // the rectangle preview leaves the drawing tool alone

    // A click on a shape selects it alone; Shift adds and takes away.
    e.D.MouseDown(Qt::LeftButton, None, 110, 110);
    e.D.MouseUp(Qt::LeftButton, None, 110, 110);
    EXPECT_EQ(e.D.GetSelectionList(), std::vector<TGraphicBase*>{b});
    e.D.MouseDown(Qt::LeftButton, Qt::ShiftModifier, 15, 15);
    e.D.MouseUp(Qt::LeftButton, Qt::ShiftModifier, 15, 15);
    // A Shift-click appends, so the order is b then a. A second Shift-click on b removes it.
    EXPECT_EQ(e.D.GetSelectionList(), (std::vector<TGraphicBase*>{b, a}));
    e.D.MouseDown(Qt::LeftButton, Qt::ShiftModifier, 110, 110);
    e.D.MouseUp(Qt::LeftButton, Qt::ShiftModifier, 110, 110);
    EXPECT_EQ(e.D.GetSelectionList(), std::vector<TGraphicBase*>{a});
    EXPECT_FALSE(b->GetSelected());
    EXPECT_EQ(e.D.GetRubberBand()->GetGraphic(), a); // not the shape just taken out
    // A click on nothing empties the selection.
    e.D.MouseDown(Qt::LeftButton, None, 300, 300);
    e.D.MouseUp(Qt::LeftButton, None, 300, 300);
    EXPECT_TRUE(e.D.GetSelectionList().empty());
}

TEST(DesignEngineTest, PointerToolDragsLineEndsAndWholeLines) {
    Engine e(1, 0, 0);
    e.D.AddLine(std::make_unique<TLine>(&e.View.Collection), {10, 10}, {100, 10});
    auto* line = static_cast<TLine*>(e.Layer()->GetItem(0));
    e.D.SelectOnly(line);
    e.D.SetEditMode(emPointer);
    // The band reports no zone on a lone line, yet the drags below still move the line. The
    // pointer tool therefore handles lines apart from the band's zones.
    EXPECT_EQ(e.D.GetRubberBand()->HitTest(50, 10, None), fzNone);
    // The press at (101, 11) is near the end (100, 10). The end follows the mouse to (100, 60);
    // adding the drag offset (−1, 49) would instead give (99, 59).
    e.Drag({101, 11}, {100, 60});
    auto [a, b] = Ends(line);
    EXPECT_DOUBLE_EQ(a.X, 10);
    EXPECT_DOUBLE_EQ(a.Y, 10);
    EXPECT_DOUBLE_EQ(b.X, 100);
    EXPECT_DOUBLE_EQ(b.Y, 60);
    EXPECT_EQ(e.D.GetDrawKind(), dkLine);

    // (55, 35) is the middle of the line (10, 10)–(100, 60), so the whole line moves by (10, 10).
    e.Drag({55, 35}, {65, 45});
    std::tie(a, b) = Ends(line);
    EXPECT_DOUBLE_EQ(a.X, 20);
    EXPECT_DOUBLE_EQ(a.Y, 20);
    EXPECT_DOUBLE_EQ(b.X, 110);
    EXPECT_DOUBLE_EQ(b.Y, 70);
    // Both line-drag flags are cleared on release.
    EXPECT_FALSE(e.D.LineMove || e.D.LineEndDrag);
}

TEST(DesignEngineTest, GroupAndUngroup) {
    Engine e;
    TRectangle* a = e.AddRect(10, 10, 30, 20);
    // Grouping a single shape does nothing and pushes no record.
    e.D.GroupSelection();
    EXPECT_EQ(e.Count(), 1);
    EXPECT_EQ(e.D.GetUndoStack().GetCount(), 0);

    TRectangle* b = e.AddRect(50, 40, 70, 80);
    // Rotating b means the group must take the bounds of a transformed member.
    b->SetAngle(30);
    b->UpdateTransformation();
    const TFixedRect boundsA = Bounds(a), boundsB = Bounds(b);
    e.D.SelectAll();
    e.D.GroupSelection();
    ASSERT_EQ(e.Count(), 1);
    auto* group = dynamic_cast<TGroup*>(e.Layer()->GetItem(0));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetChildCount(), 2);
    // The group sits at the top-left of the union of member bounds and pivots about its own
    // centre. Its members lose their selection mark.
    EXPECT_EQ(group->Position, (TSinglePoint{float(F(boundsA.Left)), float(F(boundsA.Top))}));
    EXPECT_EQ(group->Pivot, (TSinglePoint{group->Width / 2, group->Height / 2}));
    EXPECT_FALSE(group->GetChild(0)->GetSelected());
    EXPECT_EQ(e.D.GetSelectionList(), std::vector<TGraphicBase*>{group});
    EXPECT_EQ(e.D.GetRubberBand()->GetGraphic(), group);
    const TFixedRect g = Bounds(group);
    EXPECT_EQ(g.Left, boundsA.Left);
    EXPECT_EQ(g.Top, boundsA.Top);
    EXPECT_NEAR(F(g.Right), F(boundsB.Right), 1e-3);
    EXPECT_NEAR(F(g.Bottom), F(boundsB.Bottom), 1e-3);
    EXPECT_EQ(e.D.GetUndoStack().GetCount(), 1);

    // Moving and scaling the group, then ungrouping, keeps the members where they are shown.
    group->SetPosition({group->Position.X + 5, group->Position.Y});
    group->SetScale({2, 1});
    group->UpdateTransformation();
    // shownA is a's canvas bounds as placed by the moved and widened group. After ungrouping, the
    // freed shape must keep the same left and right.
    const TFixedRect shownA = Bounds(group->GetChild(0));
    e.D.Ungroup();
    ASSERT_EQ(e.Count(), 2);
    TGraphicBase* first = e.Layer()->GetItem(0);
    EXPECT_NEAR(F(Bounds(first).Left), F(shownA.Left), 1e-3);
    EXPECT_NEAR(F(Bounds(first).Right), F(shownA.Right), 1e-3);
    EXPECT_EQ(e.D.GetSelectionList().size(), 2u);
    EXPECT_EQ(e.D.GetRubberBand()->GetGraphic(), first);

    // Ungrouping shapes that are no groups only deselects them.
    e.D.Ungroup();
    EXPECT_EQ(e.Count(), 2);
    EXPECT_TRUE(e.D.GetSelectionList().empty());
    EXPECT_FALSE(e.Layer()->GetItem(0)->GetSelected() || e.Layer()->GetItem(1)->GetSelected());

    // An empty list has empty bounds and makes no group.
    EXPECT_EQ(TDesign::GetListBounds({}), TFixedRect{});
    EXPECT_EQ(e.D.MakeGroup({}), nullptr);
}

TEST(DesignEngineTest, DeleteByModeAndPointEntry) {
    Engine e;
    e.AddRect(0, 0, 10, 10);
    e.D.ClearSelection();
    e.D.SetEditMode(emPointer);
    // In pointer mode with nothing selected, Delete removes nothing and pushes no record.
    e.D.Delete();
    EXPECT_EQ(e.Count(), 1);
    EXPECT_EQ(e.D.GetUndoStack().GetCount(), 0);

    TRectangle* r = e.AddRect(0, 0, 10, 10);
    e.D.ContourShape = r;
    // Deleting the selected rectangle also clears ContourShape, which points at it. It unbinds the
    // band, pushes one record and invalidates the view.
    e.D.Delete();
    EXPECT_EQ(e.Count(), 1);
    EXPECT_EQ(e.D.ContourShape, nullptr);
    EXPECT_FALSE(e.D.GetRubberBand()->IsBound());
    EXPECT_EQ(e.D.GetUndoStack().GetCount(), 1);
    EXPECT_GT(e.View.InvalidateCount, 0);

    // Point entry: the Bezier tool drops its last segment, the polyline its last point.
    struct Case {
        uint8_t kind;
        int points;
        int left;
        bool entry;
    };
    // Bezier: 7 points keep 4, and 5 points keep none while entry stays on. Polyline: 3 points
    // keep 2, and removing the only point also ends entry.
    for (const Case& c : {Case{dkBezier, 7, 4, true}, Case{dkBezier, 5, 0, true},
                          Case{dkPolyLine, 3, 2, true}, Case{dkPolyLine, 1, 0, false}}) {
        e.D.SetDrawKind(c.kind);
        e.D.PointEntry = true;
        for (int i = 0; i < c.points; ++i)
            e.D.PointList.Add({Fixed(i), 0});
        e.D.Delete();
        EXPECT_EQ(e.D.PointList.GetCount(), c.left) << int(c.kind) << " " << c.points;
        EXPECT_EQ(e.D.PointEntry, c.entry);
        e.D.PointEntry = false;
        e.D.PointList.Clear();
    }
    // Point-entry deletes leave the layer's shapes untouched.
    EXPECT_EQ(e.Count(), 1);

    e.AddRect(0, 0, 10, 10);
    // EditMode is written directly to reach perspective mode. Delete then falls back to pointer
    // mode.
    e.D.EditMode = emPerspective;
    e.D.Delete();
    EXPECT_EQ(e.D.GetEditMode(), emPointer);
}

TEST(DesignEngineTest, HiddenLayerRefusesPresses) {
    Engine e;
    e.Layer()->Visible = false;
    e.D.SetDrawKind(dkRectangle);
    // On a hidden layer MouseDown refuses the press. No shape is made and no record is pushed, one
    // warning goes through the host UI, and focus returns to the view.
    e.Drag({110, 120}, {210, 220});
    EXPECT_EQ(e.Count(), 0);
    EXPECT_EQ(e.D.GetUndoStack().GetCount(), 0);
    ASSERT_FALSE(e.Ui.Messages.empty());
    EXPECT_EQ(e.Ui.Messages[0].Text, QStringLiteral("当前被隐藏，无法进行操作"));
    EXPECT_EQ(e.Ui.Messages[0].Caption, QStringLiteral("警告"));
    EXPECT_EQ(e.Ui.Messages[0].Icon, TMsgIcon::Warning);
    EXPECT_TRUE(e.View.Focused);
    // Without a host to ask, the press is refused silently.
    TFakeDesignView view;
    // quiet has no host UI, so no message can be shown.
    TDesign quiet;
    quiet.SetView(&view);
    quiet.GetCurrentLayer()->Visible = false;
    quiet.MouseDown(Qt::LeftButton, None, 1, 1);
    EXPECT_EQ(quiet.GetUndoStack().GetCount(), 0);
}

TEST(DesignEngineTest, MaskLightStripAndAlphaNeedTheirSelection) {
    Engine e;
    TRectangle* a = e.AddRect(0, 0, 10, 10);
    TRectangle* b = e.AddRect(20, 0, 30, 10);
    // With two shapes selected, neither MakeMask nor SetLightStrip changes anything, though each
    // still pushes its record.
    e.D.SelectAll();
    e.D.MakeMask();
    e.D.SetLightStrip(true);
    EXPECT_FALSE(e.Layer()->Masked);
    EXPECT_EQ(b->StateKind, skPlain);
    EXPECT_EQ(e.D.GetUndoStack().GetCount(), 2); // pushed before the count test

    e.D.SelectOnly(a);
    e.D.MakeMask();
    EXPECT_TRUE(e.Layer()->Masked);
    EXPECT_EQ(e.Layer()->MaskShape, a);
    EXPECT_EQ(a->StateKind, skMask);
    ASSERT_NE(e.Layer()->LayerBitmap, nullptr);
    EXPECT_EQ(e.Layer()->LayerBitmap->Width(), 900);
    EXPECT_EQ(e.Layer()->LayerBitmap->Height(), 700);
    const int pushed = e.D.GetUndoStack().GetCount();
    e.D.SelectOnly(b);
    e.D.MakeMask(); // already masked: only the record
    EXPECT_EQ(e.Layer()->MaskShape, a);
    EXPECT_EQ(e.D.GetUndoStack().GetCount(), pushed + 1);
    // RemoveMask clears the layer flag, the mask shape and the shape's mask state.
    e.D.RemoveMask();
    EXPECT_FALSE(e.Layer()->Masked);
    EXPECT_EQ(e.Layer()->MaskShape, nullptr);
    EXPECT_EQ(a->StateKind, skPlain);

    // The light strip switches b's StateKind between skDengDai and skPlain.
    e.D.SetLightStrip(true);
    EXPECT_EQ(b->StateKind, skDengDai);
    e.D.SetLightStrip(false);
    EXPECT_EQ(b->StateKind, skPlain);

    e.D.SetAlphaPictures(true); // no picture selected: nothing changes
    EXPECT_EQ(b->PictureAlphaMode, 0);
}

TEST(DesignEngineTest, UndoRestoresDrawnShapesWithTheViewMapping) {
    Engine e;
    e.D.SetDrawKind(dkRectangle);
    // Canvas (50, 50)–(100, 100).
    e.Drag({110, 120}, {210, 220});
    ASSERT_EQ(e.Count(), 1);
    e.D.Undo();
    EXPECT_EQ(e.Count(), 0);
    EXPECT_TRUE(e.D.GetSelectionList().empty());
    // After redo the shape is fetched from the layer again, and its collection is checked against
    // the view's.
    e.D.Redo();
    ASSERT_EQ(e.Count(), 1);
    TGraphicBase* rect = e.Layer()->GetItem(0);
    EXPECT_EQ(rect->LayerCollection, &e.View.Collection);
    // The redone shape is hit where it is shown on the view.
    EXPECT_TRUE(rect->HitTest(160, 170));
    e.D.ClearUndo();
    EXPECT_EQ(e.D.GetUndoStack().GetCount() + e.D.GetRedoStack().GetCount(), 0);
}

TEST(DesignEngineTest, NodeModeLoadsThePointsOfOnePolyline) {
    Engine e;
    auto poly = std::make_unique<TPolyLine>(&e.View.Collection);
    poly->SetCanvasPoints({{Fixed(10), Fixed(10)}, {Fixed(40), Fixed(10)}, {Fixed(40), Fixed(30)}});
    poly->UpdateTransformation();
    e.D.AppendAndSelectOnly(std::move(poly));
    // Node mode with one polyline selected loads its canvas points into PointList and sets
    // NodeKind to 1. Pointer mode clears both again.
    e.D.SetEditMode(emNodes);
    EXPECT_EQ(e.D.NodeKind, 1);
    ASSERT_EQ(e.D.PointList.GetCount(), 3);
    EXPECT_EQ(e.D.PointList.Get(1), (TFixedPoint{Fixed(40), Fixed(10)}));
    e.D.SetEditMode(emPointer);
    EXPECT_EQ(e.D.NodeKind, 0);
    EXPECT_EQ(e.D.PointList.GetCount(), 0);
}

TEST(DesignEngineTest, MergePicturesDrawsTheOtherShapesIntoTheFirstPicture) {
    // Scale 2 with no shift. The picture is 40 by 40, black, at canvas (10, 10).
    Engine e(2, 0, 0);
    auto picture = std::make_unique<TGraphicBitmap>(&e.View.Collection);
    picture->SetPicture(TPictureBitmap(40, 40, 0xFF000000u));
    picture->Width = 40;
    picture->Height = 40;
    picture->SetPosition({10, 10});
    picture->SetPivot({20, 20});
    picture->UpdateTransformation();
    auto* pic = static_cast<TGraphicBitmap*>(e.D.AppendAndSelectOnly(std::move(picture)));
    TRectangle* rect = e.AddRect(20, 20, 30, 30);
    rect->SetFilled(true);
    rect->SetBrushColor(0x00FF00);
    TRectangle* marked = e.AddRect(40, 40, 45, 45);
    // Only marked is selected here; MergePictures takes the first shape of the layer as the
    // picture.
    e.D.MergePictures();
    // The rectangle lands at its place inside the picture (canvas 20 … 30 is picture 10 … 20).
    EXPECT_NE(pic->Picture.Pixel(15, 15), 0xFF000000u);
    // Picture (5, 5) is canvas 15, and picture x 25 is canvas 35. Both lie outside the rectangle,
    // so they stay black.
    EXPECT_EQ(pic->Picture.Pixel(5, 5), 0xFF000000u);
    EXPECT_EQ(pic->Picture.Pixel(25, 15), 0xFF000000u);
    // After drawing into the picture, the other shapes are mapped to the view again and drawn
    // live. They keep their place, and the selection from before the merge is restored.
    for (TRectangle* r : {rect, marked}) {
        EXPECT_TRUE(r->ViewMapped);
        EXPECT_TRUE(r->LiveDraw);
    }
    EXPECT_EQ(rect->Position, (TSinglePoint{20, 20}));
    EXPECT_FALSE(rect->GetSelected());
    EXPECT_TRUE(marked->GetSelected());
    EXPECT_EQ(e.D.GetSelectionList(), std::vector<TGraphicBase*>{marked});
    EXPECT_TRUE(rect->HitTest(50, 50)); // shown at view scale again

    e.D.SelectAll();
    // Alpha mode 2 goes to pictures only, and rectangles keep 0. Passing false sets the pictures
    // back to 0.
    e.D.SetAlphaPictures(true);
    EXPECT_EQ(pic->PictureAlphaMode, 2);
    EXPECT_EQ(rect->PictureAlphaMode, 0);
    e.D.SetAlphaPictures(false);
    EXPECT_EQ(pic->PictureAlphaMode, 0);

    // Nothing happens when the first shape is no picture.
    Engine plain;
    plain.AddRect(0, 0, 10, 10);
    plain.AddRect(5, 5, 10, 10);
    plain.D.MergePictures();
    EXPECT_EQ(plain.Count(), 2);
}

TEST(DesignEngineTest, DeletedGridLayersReachEveryShape) {
    Engine e;
    TRectangle* a = e.AddRect(0, 0, 10, 10);
    a->SetDataLayer(3);
    // The second layer shows that DataLayerDeleted walks every layer, not only the current one.
    e.D.GetControlLayer()->NewLayer(QString());
    TRectangle* b = e.AddRect(0, 0, 10, 10);
    b->SetDataLayer(2);
    // Deleting grid layer 1 shifts each higher index down by one: 3 becomes 2 and 2 becomes 1.
    e.D.DataLayerDeleted(1);
    EXPECT_EQ(a->GetDataLayer(), 2);
    EXPECT_EQ(b->GetDataLayer(), 1);
}
