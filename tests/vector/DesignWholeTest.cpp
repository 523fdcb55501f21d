// The faults that broke a drawing under real use, each with the shortest steps that showed it.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include <QImage>
#include <QTemporaryDir>

#include "platform/ScriptedHostUi.h"
#include "platform/Stream.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/Design.h"
#include "studio/vector/DesignCommands.h"
#include "studio/vector/GraphicBitmap.h"
#include "studio/vector/GraphicGroup.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"
#include "studio/vector/LEDGraphic.h"
#include "studio/vector/MovieFile.h"
#include "studio/vector/RubberBand.h"
#include "tests/vector/FakeDesignView.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Doc {
    ScriptedHostUi Ui;
    TFakeDesignView View{{200, 150}, {200, 150}};
    TDesign D{&Ui};
    TFrameDataLayers Grid;
    Doc() {
        View.Collection = {1, 1, 0, 0};
        D.SetView(&View);
        D.NewDrawing();
        Grid.Reset();
    }
    TLayer* Layer() { return D.GetCurrentLayer(); }
    TRectangle* AddRect(double l, double t, double r, double b) {
        auto rect = std::make_unique<TRectangle>(&View.Collection);
        rect->SetBounds({Fixed(l), Fixed(t), Fixed(r), Fixed(b)});
        rect->SetFilled(true);
        rect->SetBrushColor(0x0000FF);
        rect->UpdateTransformation();
        return static_cast<TRectangle*>(D.AppendAndSelectOnly(std::move(rect)));
    }
    Bytes Body(TControlLayer* control) {
        TMovieFile movie;
        movie.ControlLayer = control;
        movie.GridLayers = &Grid;
        movie.Width = 200;
        movie.Height = 150;
        TMemoryStream out;
        movie.WriteBody(out);
        return out.Data();
    }
    Bytes Body() { return Body(D.GetControlLayer()); }
    // Reads a body into a fresh drawing; false when the reader refuses it.
    bool Reads(const Bytes& body, TControlLayer& into) {
        TFrameDataLayers grid;
        TBitmap32 canvas(200, 150);
        TMovieFile movie;
        movie.ControlLayer = &into;
        movie.GridLayers = &grid;
        movie.LayerCollection = &View.Collection;
        movie.CanvasBitmap = &canvas;
        TMemoryStream in(body);
        try {
            movie.ReadBodyV6(in, false);
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        D.MouseMove(Qt::NoButton, mods, from.x(), from.y());
        D.MouseDown(Qt::LeftButton, mods, from.x(), from.y());
        D.MouseMove(Qt::LeftButton, mods, to.x(), to.y());
        D.MouseUp(Qt::LeftButton, mods, to.x(), to.y());
    }
};

// Whether the layer paints anything other than the background at a canvas point.
bool Shows(TControlLayer& control, int x, int y) {
    TBitmap32 bitmap(200, 150, clBlack32);
    control.Paint(bitmap);
    return bitmap.Pixel(x, y) != clBlack32;
}

} // namespace

TEST(DesignWholeTest, UndoingTheDeleteOfAPerspectiveGivesItBackWhole) {
    Doc d;
    d.AddRect(10, 10, 50, 40);
    const Bytes before = d.Body();
    d.D.BeginPerspective();
    d.D.Delete();
    EXPECT_EQ(d.Layer()->GetCount(), 0);
    d.D.Undo();
    ASSERT_EQ(d.Layer()->GetCount(), 1);
    auto* wrap = dynamic_cast<TProjectiveGroup*>(d.Layer()->GetItem(0));
    ASSERT_NE(wrap, nullptr);
    EXPECT_EQ(wrap->GetMemberCount(), 1);
    EXPECT_EQ(d.Body(), before);
    EXPECT_TRUE(Shows(*d.D.GetControlLayer(), 30, 25));
}

// Beginning, applying and cancelling a perspective move the layer's shapes into and out of the
// group: each has a record, so that the records taken before still name their shapes. A corner
// drag has a record of its own.
TEST(DesignWholeTest, UndoAcrossAPerspectiveGivesEveryStepBack) {
    for (const int end : {0, 1, 2}) { // still editing, applied, cancelled
        SCOPED_TRACE(end);
        Doc d;
        d.AddRect(10, 10, 50, 40);
        TRectangle* top = d.AddRect(60, 10, 90, 40);
        d.D.SelectOnly(top);
        const Bytes drawn = d.Body();
        const QPoint handle = d.D.GetRubberBand()->HandlePoint(fzBottomRight);
        d.Drag(handle, handle + QPoint(8, 6));
        const Bytes resized = d.Body();
        ASSERT_NE(resized, drawn);
        d.D.SelectAll();
        d.D.BeginPerspective();
        const Bytes begun = d.Body();
        d.Drag(QPoint(90 + 8, 10), QPoint(80, 20));
        const Bytes cornerMoved = d.Body();
        ASSERT_NE(cornerMoved, begun);
        if (end > 0) {
            d.D.SetEditMode(emPointer);
            end == 1 ? d.D.ApplyPerspective() : d.D.CancelPerspective();
            d.D.Undo(); // the perspective again, its corner where it was dragged
        }
        EXPECT_TRUE(d.Body() == cornerMoved);
        d.D.Undo(); // the corner back where the perspective began
        EXPECT_TRUE(d.Body() == begun);
        d.D.Undo();
        EXPECT_EQ(d.Body(), resized);
        EXPECT_EQ(d.D.GetEditMode(), emPointer);
        d.D.Undo();
        EXPECT_EQ(d.Body(), drawn);
    }
}

TEST(DesignWholeTest, APerspectiveInProgressIsSavedAsItsMembersAppliedAndOpensAgain) {
    Doc d;
    d.AddRect(10, 10, 50, 40);
    d.AddRect(60, 10, 90, 40);
    d.D.SelectAll();
    d.D.BeginPerspective();
    // The top right corner pulled in: the members are drawn through the perspective.
    d.Drag(QPoint(90, 10), QPoint(80, 20));
    const Bytes saved = d.Body();
    TLayerCollection collection;
    TControlLayer reopened(&collection);
    ASSERT_TRUE(d.Reads(saved, reopened)) << "no type-17 record may reach the file";
    ASSERT_EQ(reopened.GetCount(), 1);
    EXPECT_EQ(reopened.GetLayer(0)->GetCount(), 2);
    EXPECT_EQ(d.Body(&reopened), saved);
    // What the file holds is what applying the perspective makes of the drawing.
    d.D.SetEditMode(emPointer);
    d.D.ApplyPerspective();
    EXPECT_EQ(d.Body(), saved);
}

TEST(DesignWholeTest, GroupingOrWrappingTheMaskShapeKeepsTheLayerMasked) {
    for (const bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "group");
        Doc d;
        d.AddRect(10, 10, 100, 100);
        TRectangle* mask = d.AddRect(0, 0, 40, 150);
        d.D.MakeMask();
        TControlLayer& control = *d.D.GetControlLayer();
        EXPECT_TRUE(Shows(control, 20, 50));
        EXPECT_FALSE(Shows(control, 70, 50));
        d.D.SelectAll();
        if (perspective)
            d.D.BeginPerspective();
        else
            d.D.GroupSelection();
        EXPECT_EQ(d.Layer()->MaskShape, mask) << "the mask shape inside stays the mask";
        EXPECT_TRUE(Shows(control, 20, 50));
        EXPECT_FALSE(Shows(control, 70, 50));
        if (perspective) {
            d.D.SetEditMode(emPointer);
            d.D.ApplyPerspective();
        } else {
            d.D.Ungroup();
        }
        ASSERT_NE(d.Layer()->MaskShape, nullptr);
        EXPECT_GE(d.Layer()->IndexOf(d.Layer()->MaskShape), 0);
        EXPECT_TRUE(Shows(control, 20, 50));
        EXPECT_FALSE(Shows(control, 70, 50));
        // Undo of the ungroup (or of the mask) brings back a layer that still shows.
        d.D.Undo();
        EXPECT_TRUE(Shows(control, 20, 50));
        // Deleting the group with the mask inside leaves no dangling mask shape.
        d.D.SelectAll();
        d.D.Delete();
        EXPECT_EQ(d.Layer()->MaskShape, nullptr);
    }
}

TEST(DesignWholeTest, AfterACopyCommandTheFrameDragsTheSelectedCopy) {
    struct Case {
        const char* name;
        std::function<void(TDesign&)> copy;
    };
    const Case cases[] = {
        {"move copies", [](TDesign& d) { MoveSelectionCopies(d, 30, 0, 1); }},
        {"rotate copies", [](TDesign& d) { RotateSelectionCopies(d, "10", 4); }},
        {"concentric copies", [](TDesign& d) { ConcentricCopy(d, 5, true, 1); }},
        {"mirror copies", [](TDesign& d) { MirrorSelectionCopies(d, true, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d;
        TRectangle* original = d.AddRect(20, 20, 60, 60);
        c.copy(d.D);
        ASSERT_EQ(d.D.GetSelectionList().size(), 1u);
        TGraphicBase* copy = d.D.GetSelectionList().front();
        ASSERT_NE(copy, original);
        EXPECT_EQ(d.D.GetRubberBand()->GetGraphic(), copy);
        const Bytes before = d.Body();
        const QPoint handle = d.D.GetRubberBand()->HandlePoint(fzBottomRight);
        d.Drag(handle, handle + QPoint(15, 12));
        d.D.Undo();
        EXPECT_EQ(d.Body(), before) << "undo gives the drawing back";
    }
}

TEST(DesignWholeTest, UndoOnAnotherLayerLeavesNoSelectedMarks) {
    Doc d;
    TRectangle* first = d.AddRect(10, 10, 40, 40);
    (void)first;
    d.D.SaveUndo(); // a change of layer 1 with its shape selected
    d.AddRect(50, 10, 80, 40);
    AddNewLayer(d.D);
    TRectangle* top = d.AddRect(100, 50, 140, 90);
    d.D.ClearSelection();
    d.D.Undo(); // restores layer 1, which is not the current one
    TLayer* layer1 = d.D.GetControlLayer()->GetLayer(0);
    for (TGraphicBase* shape : layer1->Shapes)
        EXPECT_FALSE(shape->GetSelected());
    // The frame drag on the current layer records the shape it moves.
    d.D.SelectOnly(top);
    const Bytes before = d.Body();
    d.Drag(QPoint(120, 70), QPoint(130, 75));
    EXPECT_NE(d.Body(), before);
    d.D.Undo();
    EXPECT_EQ(d.Body(), before);
}

TEST(DesignWholeTest, SavingLeavesTheSelectionMarks) {
    Doc d;
    TRectangle* shape = d.AddRect(10, 10, 40, 40);
    d.Body();
    EXPECT_TRUE(shape->GetSelected());
    // The next record still names the selected shape.
    MoveSelection(d.D, 5, 5);
    const Bytes moved = d.Body();
    d.D.Undo();
    EXPECT_NE(d.Body(), moved);
}

TEST(DesignWholeTest, ReadingBoundsLeavesTheViewMapping) {
    Doc d;
    d.View.Collection = {2, 2, 10, 20};
    TRectangle* shape = d.AddRect(10, 10, 40, 40);
    // Canvas (25, 25) is view (60, 70) at scale 2 and shift (10, 20).
    ASSERT_TRUE(shape->HitTest(60, 70));
    TFixedRect bounds;
    shape->GetBounds(bounds);
    QRect box;
    shape->GetRegionBox(box);
    shape->CreateRegion();
    shape->IntersectsRect(QRect(0, 0, 50, 50));
    EXPECT_TRUE(shape->HitTest(60, 70)) << "queries in canvas coordinates put the view mapping back";
    EXPECT_FALSE(shape->HitTest(25, 25));
    EXPECT_EQ(d.Layer()->HitTest(60, 70), shape);
}

// Every shape class answers its canvas queries (bounds, points, regions, records, outlines) and
// is left view-mapped: its transformation afterwards is the one drawing and hit tests use.
TEST(DesignWholeTest, EveryShapeClassKeepsItsViewMappingThroughCanvasQueries) {
    QTemporaryDir dir;
    const QString picture = dir.path() + "/pic.png";
    QImage(12, 8, QImage::Format_ARGB32).save(picture);
    struct TCase {
        const char* name;
        std::function<void(Doc&)> make;
    };
    auto drawn = [](uint8_t kind) {
        return [kind](Doc& d) {
            d.D.SetDrawKind(kind);
            d.Drag(QPoint(30, 30), QPoint(90, 70));
            d.D.SetEditMode(emPointer);
        };
    };
    auto clicked = [](uint8_t kind) {
        return [kind](Doc& d) {
            d.D.SetDrawKind(kind);
            for (QPoint p : {QPoint(30, 30), QPoint(80, 40), QPoint(60, 90), QPoint(40, 70)}) {
                d.D.MouseMove(Qt::NoButton, Qt::NoModifier, p.x(), p.y());
                d.D.MouseDown(Qt::LeftButton, Qt::NoModifier, p.x(), p.y());
                d.D.MouseUp(Qt::LeftButton, Qt::NoModifier, p.x(), p.y());
            }
            d.D.MouseDown(Qt::RightButton, Qt::NoModifier, 40, 70);
            d.D.MouseUp(Qt::RightButton, Qt::NoModifier, 40, 70);
            d.D.SetEditMode(emPointer);
        };
    };
    const TCase cases[] = {
        {"line", drawn(dkLine)},
        {"rectangle", drawn(dkRectangle)},
        {"ellipse", drawn(dkEllipse)},
        {"polygon", drawn(dkPolygon)},
        {"star", drawn(dkStar)},
        {"polyline", clicked(dkPolyLine)},
        {"bezier", clicked(dkBezier)},
        {"text", [](Doc& d) { d.D.AddText(20, QStringLiteral("Ab"), true, 0x00FF00); }},
        {"picture", [&picture](Doc& d) { d.D.ImportPicture(picture); }},
        {"LED panel",
         [](Doc& d) {
             auto led = std::make_unique<TLEDGraphic>(&d.View.Collection);
             led->SetPosition({40, 30});
             d.D.AppendAndSelectOnly(std::move(led));
         }},
        {"group",
         [](Doc& d) {
             d.AddRect(10, 10, 40, 40);
             d.AddRect(50, 20, 80, 60);
             d.D.SelectAll();
             d.D.GroupSelection();
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d;
        d.View.Collection = {2, 1.5f, 10, 20};
        c.make(d);
        d.D.SetEditMode(emPointer);
        ASSERT_GT(d.Layer()->GetCount(), 0);
        TGraphicBase* shape = d.Layer()->GetItem(d.Layer()->GetCount() - 1);
        shape->SetAngle(20); // rotated, so that canvas and view matrices differ in every entry
        shape->UpdateTransformation();
        const TFloatMatrix viewed = shape->Transformation.Matrix;
        const std::pair<const char*, std::function<void()>> queries[] = {
            {"GetBounds", [&] { TFixedRect r; shape->GetBounds(r); }},
            {"GetBoundsRect", [&] { QRect r; shape->GetBoundsRect(r); }},
            {"GetRegionBox", [&] { QRect r; shape->GetRegionBox(r); }},
            {"CreateRegion", [&] { shape->CreateRegion(); }},
            {"IntersectsRect", [&] { shape->IntersectsRect(QRect(0, 0, 60, 60)); }},
            {"GetFixedPoints", [&] { TArrayOfFixedPoint p; shape->GetFixedPoints(p); }},
            {"GetFlatPath", [&] { TArrayOfPoint p; shape->GetFlatPath(p); }},
            {"SaveToStream", [&] { TMemoryStream out; shape->SaveToStream(out); }},
            {"SaveOldRecord", [&] { TMemoryStream out; shape->SaveOldRecord(out); }},
            {"the drawing's bounds", [&] { QRect r; d.D.GetControlLayer()->GetBoundsRect(r); }},
            {"a written movie", [&] { d.Body(); }},
        };
        for (const auto& [name, query] : queries) {
            query();
            EXPECT_EQ(shape->Transformation.Matrix, viewed) << "after " << name;
        }
    }
}

// The arrange commands change the shapes' order with a record of their own: undo puts the order
// back, and the older records, which name shapes by index, still act on their own shapes.
TEST(DesignWholeTest, ArrangingKeepsTheOlderRecordsOnTheirShapes) {
    const TArrangeKind kinds[] = {TArrangeKind::BringToFront, TArrangeKind::SendToBack,
                                  TArrangeKind::BringForward, TArrangeKind::SendBackward};
    for (const TArrangeKind kind : kinds) {
        SCOPED_TRACE(int(kind));
        Doc d;
        d.AddRect(10, 10, 40, 40);
        d.AddRect(50, 10, 80, 40);
        d.AddRect(90, 10, 120, 40);
        // The middle shape moves, then changes place.
        d.D.SelectOnly(d.Layer()->GetItem(1));
        const Bytes drawn = d.Body();
        MoveSelection(d.D, 3, 4);
        const Bytes moved = d.Body();
        ArrangeSelection(d.D, kind);
        const Bytes arranged = d.Body();
        ASSERT_NE(arranged, moved);
        d.D.Undo();
        EXPECT_EQ(d.Body(), moved);
        d.D.Undo();
        EXPECT_EQ(d.Body(), drawn);
        d.D.Redo();
        EXPECT_EQ(d.Body(), moved);
        d.D.Redo();
        EXPECT_EQ(d.Body(), arranged);
    }
}

// Resizing or rotating several selected shapes at once is undone for every one of them.
TEST(DesignWholeTest, UndoGivesBackEveryShapeResizedOrRotatedTogether) {
    enum { RotatePage, HandleDrag, RotateDrag };
    for (const int how : {RotatePage, HandleDrag, RotateDrag}) {
        SCOPED_TRACE(how);
        Doc d;
        d.AddRect(10, 10, 40, 40);
        d.AddRect(50, 60, 90, 100);
        d.D.SelectAll();
        ASSERT_EQ(d.D.GetSelectionList().size(), 2u);
        const Bytes drawn = d.Body();
        const QPoint corner = d.D.GetRubberBand()->HandlePoint(fzBottomRight);
        if (how == RotatePage) {
            ASSERT_TRUE(RotateSelection(d.D, QStringLiteral("30"), 4));
        } else if (how == HandleDrag) {
            // With Ctrl the press goes to the frame whatever lies under it.
            d.Drag(corner, corner + QPoint(9, 7), Qt::ControlModifier);
        } else {
            d.D.GetRubberBand()->SetFlags(true); // the window's rotate button
            d.Drag(corner + QPoint(10, 10), corner + QPoint(-5, 25));
        }
        const Bytes changed = d.Body();
        ASSERT_NE(changed, drawn);
        d.D.Undo();
        EXPECT_EQ(d.Body(), drawn);
        d.D.Redo();
        EXPECT_EQ(d.Body(), changed);
    }
}

namespace {

// Draws with a tool from one view point to another and goes back to the pointer.
void DrawWith(Doc& d, uint8_t kind, QPoint from, QPoint to) {
    d.D.SetDrawKind(kind);
    d.Drag(from, to);
    d.D.SetEditMode(emPointer);
}

// A left click in pointer mode, with the modifiers given.
void ClickAt(Doc& d, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    d.D.MouseMove(Qt::NoButton, mods, p.x(), p.y());
    d.D.MouseDown(Qt::LeftButton, mods, p.x(), p.y());
    d.D.MouseUp(Qt::LeftButton, mods, p.x(), p.y());
}

} // namespace

// A turn by the rotate page, then by the frame's turning handle: the undo of the second turn
// gives the shape back exactly as the page left it, its turning centre included.
TEST(DesignWholeTest, UndoOfATurnAfterTheRotatePageGivesBackThePagesShape) {
    for (const int anchor : {4, 0, 8}) {
        SCOPED_TRACE(anchor);
        Doc d;
        DrawWith(d, dkRectangle, {10, 10}, {92, 66});
        DrawWith(d, dkEllipse, {120, 20}, {150, 50});
        d.D.Delete();
        const Bytes drawn = d.Body();
        d.Drag({40, 30}, {50, 40}); // the rectangle moves
        const Bytes moved = d.Body();
        ASSERT_TRUE(RotateSelection(d.D, QStringLiteral("30"), anchor));
        const Bytes turned = d.Body();
        TGraphicBase* rect = d.Layer()->GetItem(0);
        const TSinglePoint pivot = rect->Pivot, position = rect->Position;
        rect->UpdateTransformation();
        const TFloatPoint centre = rect->Transformation.Transform({pivot.X, pivot.Y});
        TRubberBandHelper* frame = d.D.GetRubberBand();
        const QPoint corner = frame->HandlePoint(fzBottomRight);
        const QPoint press = corner + QPoint(8, 8), release = corner + QPoint(-6, 20);
        frame->SetFlags(true);
        d.Drag(press, release);
        frame->SetFlags(false);
        const Bytes turnedAgain = d.Body();
        ASSERT_FALSE(turnedAgain == turned);
        // The handle turns on from where the page left the shape: same centre, same place, the
        // page's 30 degrees plus the angle the mouse went round.
        EXPECT_EQ(rect->Pivot, pivot);
        EXPECT_EQ(rect->Position, position);
        const double swept = (std::atan2(press.y() - centre.Y, press.x() - centre.X) -
                              std::atan2(release.y() - centre.Y, release.x() - centre.X)) * 180 / M_PI;
        EXPECT_NEAR(rect->Angle, 30 + swept, 1e-3);
        d.D.Undo();
        EXPECT_TRUE(d.Body() == turned);
        d.D.Undo();
        EXPECT_TRUE(d.Body() == moved);
        d.D.Undo();
        EXPECT_TRUE(d.Body() == drawn);
        for (const Bytes* redone : {&moved, &turned, &turnedAgain}) {
            d.D.Redo();
            EXPECT_TRUE(d.Body() == *redone);
        }
    }
}

// A group of a text and a rectangle dragged: the undo puts back the values the record holds, not
// a move back by the offset.
TEST(DesignWholeTest, UndoOfAGroupDragGivesBackTheStoredValues) {
    Doc d;
    d.D.AddText(20, QStringLiteral("Ab"), true, 0x0000FF);
    d.D.SetEditMode(emPointer);
    DrawWith(d, dkRectangle, {100, 20}, {140, 60});
    DrawWith(d, dkLine, {20, 120}, {90, 130});
    ResizeSelectionByKeys(d.D, 1, 0);
    d.D.SelectOnly(d.Layer()->GetItem(0));
    ClickAt(d, {120, 40}, Qt::ShiftModifier);
    ASSERT_EQ(d.D.GetSelectionList().size(), 2u);
    d.D.GroupSelection();
    const Bytes grouped = d.Body();
    TGraphicBase* group = d.Layer()->GetItem(d.Layer()->GetCount() - 1);
    ASSERT_NE(dynamic_cast<TGroup*>(group), nullptr);
    const TSinglePoint position = group->Position, pivot = group->Pivot, scale = group->Scale;
    d.Drag({120, 40}, {133, 47});
    const Bytes dragged = d.Body();
    ASSERT_FALSE(dragged == grouped);
    // A drag inside the frame moves the group and changes nothing else.
    EXPECT_EQ(group->Position, (TSinglePoint{position.X + 13, position.Y + 7}));
    EXPECT_EQ(group->Pivot, pivot);
    EXPECT_EQ(group->Scale, scale);
    d.D.Undo();
    EXPECT_EQ(d.Body(), grouped);
    d.D.Redo();
    EXPECT_EQ(d.Body(), dragged);
}

// A new record empties the redo stack: a perspective begun after an undo is not reshaped by the
// redo of the record it followed.
TEST(DesignWholeTest, ANewRecordEmptiesTheRedoStack) {
    Doc d;
    DrawWith(d, dkLine, {20, 20}, {90, 60});
    const Bytes drawn = d.Body();
    d.Drag({90, 60}, {110, 70}); // the line's end point
    const Bytes resized = d.Body();
    ASSERT_NE(resized, drawn);
    d.D.Undo();
    EXPECT_EQ(d.Body(), drawn);
    ASSERT_EQ(d.D.GetRedoStack().GetCount(), 1);
    d.D.BeginPerspective();
    const Bytes wrapped = d.Body();
    EXPECT_EQ(d.D.GetRedoStack().GetCount(), 0);
    d.D.Redo();
    EXPECT_EQ(d.Body(), wrapped);
}
