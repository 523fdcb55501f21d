/*
 * Exercises the vector design commands against a real TDesign that draws through a fake view and
 * reports messages through a scripted host UI. Each test checks the resulting boxes, line ends,
 * layer order, selection and undo records. Each test builds its own Fixture and places shapes on
 * the current layer through its helpers. It then selects them in a chosen order and calls one free
 * command function with the design. Inputs are whole units turned into fixed point, while results
 * are read back in pixels through Box and Ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

#include "FakeDesignView.h"
#include "platform/ScriptedHostUi.h"
#include "studio/vector/Design.h"
#include "studio/vector/DesignCommands.h"
#include "studio/vector/GraphicGroup.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"
#include "studio/vector/RubberBand.h"

namespace {

// Builds a fixed-point point from whole units, such as P(10, 4) for the line end used by the
// mirror and offset tests.
TFixedPoint P(int x, int y) {
    return {FixedFromInt(x), FixedFromInt(y)};
}

// An engine with one drawing layer and helpers to place and select shapes.
struct Fixture {
    // Ui and View are declared before Design, so both exist when Design is built from &Ui and
    // given SetView(&View). Members are built in declaration order and destroyed in reverse, so
    // they also outlive the design.
    ScriptedHostUi Ui;
    TFakeDesignView View;
    TDesign Design{&Ui};
    // The view is attached after construction; copies made by commands draw through
    // View.Collection, as the move-copies test checks.
    Fixture() { Design.SetView(&View); }

    TLayer* Layer() { return Design.GetCurrentLayer(); }
    TControlLayer* Control() { return Design.GetControlLayer(); }

    // Clears the selected flag first, so a shape only counts as selected once Select or a command
    // sets it through the design. Ownership passes to the layer, and the returned pointer stays
    // valid only while the layer keeps the shape.
    TGraphicBase* Add(std::unique_ptr<TGraphicBase> shape, TLayer* layer = nullptr) {
        shape->SetSelected(false);
        TGraphicBase* raw = shape.get();
        (layer ? layer : Layer())->Add(std::move(shape));
        return raw;
    }
    // Takes left, top, right and bottom in whole units; Box then reports a width of r - l, so
    // Rect(10, 10, 30, 30) reads back as QRect(10, 10, 20, 20).
    TGraphicBase* Rect(int l, int t, int r, int b, TLayer* layer = nullptr) {
        auto s = std::make_unique<TRectangle>();
        s->SetBounds({FixedFromInt(l), FixedFromInt(t), FixedFromInt(r), FixedFromInt(b)});
        s->UpdateTransformation();
        return Add(std::move(s), layer);
    }
    TLine* Line(int x1, int y1, int x2, int y2) {
        auto s = std::make_unique<TLine>();
        s->SetEndPoints(P(x1, y1), P(x2, y2));
        // Add returns the base pointer; the cast holds because the shape was made as a TLine just
        // above.
        return static_cast<TLine*>(Add(std::move(s)));
    }
    // Clears first, then selects in the given order. Align, map to cells and region cut read that
    // order, so Select({b, a}) and Select({a, b}) differ.
    void Select(const std::vector<TGraphicBase*>& shapes) {
        Design.ClearSelection();
        for (TGraphicBase* s : shapes)
            Design.SetSelected(s, true);
    }
    // Lists only the current layer, in layer order, to compare arrange results and region-cut
    // survivors.
    std::vector<TGraphicBase*> Shapes() {
        std::vector<TGraphicBase*> out;
        for (int i = 0; i < Layer()->GetCount(); ++i)
            out.push_back(Layer()->GetItem(i));
        return out;
    }
    // Counts records on the design's undo stack; most tests use it to prove that a command pushed
    // one record or none.
    int UndoCount() { return Design.GetUndoStack().GetCount(); }
};

// The region box in pixels; for a shape built by Rect this is the bounds, with width r - l and
// height b - t.
QRect Box(TGraphicBase* s) {
    QRect r;
    s->GetRegionBox(r);
    return r;
}

// The first two screen points of a TLine are its ends in stored order, so a clipped or mirrored
// line also shows whether its direction was kept.
QList<QPoint> Ends(TLine* line) {
    TArrayOfPoint pts;
    line->GetScreenPoints(pts);
    return {pts[0], pts[1]};
}

} // namespace

// ---- Align, distribute, centre ----------------------------------------------------------------

TEST(DesignCommands, AlignMovesEveryShapeToTheFirstOnesEdgeOrCentre) {
    // Each case gives the second shape's box after aligning it to the first selected shape. Right
    // puts its right edge at 30, so the 10-wide box starts at 20. Bottom puts its bottom at 30, so
    // the 30-high box starts at 0. HorzCenter puts its centre at x 20, giving left 15.
    struct Case {
        TAlignKind Kind;
        QRect Expected; // of the second shape, 10 × 30, first at (10, 10)-(30, 30)
    } cases[] = {
        {TAlignKind::Left, QRect(10, 40, 10, 30)},       {TAlignKind::Right, QRect(20, 40, 10, 30)},
        {TAlignKind::Top, QRect(50, 10, 10, 30)},        {TAlignKind::Bottom, QRect(50, 0, 10, 30)},
        {TAlignKind::HorzCenter, QRect(15, 40, 10, 30)}, {TAlignKind::VertCenter, QRect(50, 5, 10, 30)},
    };
    for (const Case& c : cases) {
        Fixture f;
        TGraphicBase* a = f.Rect(10, 10, 30, 30);
        TGraphicBase* b = f.Rect(50, 40, 60, 70);
        f.Select({a, b});
        AlignSelection(f.Design, c.Kind);
        // The first selected shape is the reference and does not move.
        EXPECT_EQ(Box(a), QRect(10, 10, 20, 20)) << int(c.Kind);
        EXPECT_EQ(Box(b), c.Expected) << int(c.Kind);
        // One record covers the whole command, though only the second shape moves.
        EXPECT_EQ(f.UndoCount(), 1); // a move record
    }
}

TEST(DesignCommands, DistributeSpacesLeftEdgesAtIntegerSteps) {
    for (bool horizontal : {true, false}) {
        Fixture f;
        // Places a 5 × 5 square with its leading edge at v on the tested axis and at 100 on the
        // other.
        auto at = [&](int v) { return horizontal ? f.Rect(v, 100, v + 5, 105) : f.Rect(100, v, 105, v + 5); };
        auto edge = [&](TGraphicBase* s) { return horizontal ? Box(s).left() : Box(s).top(); };
        // Created out of order (31, 0, 10), so layer order differs from position order.
        TGraphicBase* last = at(31);
        TGraphicBase* first = at(0);
        TGraphicBase* middle = at(10);
        f.Select({first});
        // A single selected shape has nothing to distribute: it does not move and leaves no
        // record.
        DistributeSelection(f.Design, horizontal);
        EXPECT_EQ(edge(first), 0);
        f.Select({last, first, middle}); // selection order does not matter
        DistributeSelection(f.Design, horizontal);
        EXPECT_EQ(edge(first), 0);
        // The span 0..31 over two gaps gives an integer step of 31 / 2 = 15, so middle goes to 15
        // and last to 30 rather than 31.
        EXPECT_EQ(edge(middle), 15);
        EXPECT_EQ(edge(last), 30);
        EXPECT_EQ(f.UndoCount(), 1); // one move record: one shape alone does not move
    }
}

TEST(DesignCommands, CentreOnCanvasMovesTheSelectionAsOneAndAllLayersMoveEverything) {
    Fixture f;
    TGraphicBase* a = f.Rect(10, 10, 20, 20);
    TGraphicBase* b = f.Rect(25, 40, 30, 50);
    TGraphicBase* other = f.Rect(0, 0, 10, 10);
    f.Select({a, b});
    CenterSelectionOnCanvas(f.Design, QSize(100, 80), true); // union 10..30: by (100 + 10 - 30) / 2 - 10
    // The union 10..30 on width 100 gives (100 + 10 - 30) / 2 - 10 = 30. So a goes from 10 to 40
    // and b from 25 to 55, keeping their distance.
    EXPECT_EQ(Box(a).left(), 40);
    EXPECT_EQ(Box(b).left(), 55);
    CenterSelectionOnCanvas(f.Design, QSize(100, 81), false); // union 10..50: by (81 + 10 - 50) / 2 - 10
    // The union 10..50 on height 81 gives 41 / 2 = 20 with integer division, minus 10. So a's top
    // goes from 10 to 20 while the unselected shape stays put.
    EXPECT_EQ(Box(a).top(), 20);
    EXPECT_EQ(Box(other), QRect(0, 0, 10, 10));

    TLayer* second = f.Control()->NewLayer(QString());
    TGraphicBase* c = f.Rect(60, 0, 70, 10, second);
    CenterAllLayersOnCanvas(f.Design, QSize(200, 100), true); // all shapes 0..70: by 65
    // Shapes on every layer span 0..70 on width 200, giving (200 - 70) / 2 = 65. Every shape moves
    // by 65: a goes from 40 to 105 and c from 60 to 125.
    EXPECT_EQ(Box(other).left(), 65);
    EXPECT_EQ(Box(a).left(), 105);
    EXPECT_EQ(Box(c).left(), 125);
}

// ---- Arrange ------------------------------------------------------------------------------------

TEST(DesignCommands, ArrangeKeepsTheOrderOfTheSelectedBlock) {
    // Selected holds indices into the five shapes in selection order; Order lists the layer
    // afterwards by original index. BringToFront with {3, 1} gives 0, 2, 4, 1, 3: the block keeps
    // 1 below 3 whatever the selection order. BringForward with {0, 2} lifts the block past shape
    // 3, giving 1, 3, 0, 2, 4.
    struct Case {
        TArrangeKind Kind;
        std::vector<int> Selected;
        std::vector<int> Order;
    } cases[] = {
        {TArrangeKind::BringToFront, {3, 1}, {0, 2, 4, 1, 3}},
        {TArrangeKind::BringToFront, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {TArrangeKind::SendToBack, {1, 3}, {1, 3, 0, 2, 4}},
        {TArrangeKind::SendBackward, {2, 4}, {0, 2, 4, 1, 3}},
        {TArrangeKind::SendBackward, {0, 2}, {0, 1, 2, 3, 4}}, // the bottom shape is selected
        {TArrangeKind::BringForward, {0, 2}, {1, 3, 0, 2, 4}},
        {TArrangeKind::BringForward, {1}, {0, 2, 1, 3, 4}},
        {TArrangeKind::BringForward, {2, 4}, {0, 1, 2, 3, 4}}, // the top shape is selected
    };
    for (const Case& c : cases) {
        Fixture f;
        std::vector<TGraphicBase*> shapes;
        for (int i = 0; i < 5; ++i)
            shapes.push_back(f.Rect(i, 0, i + 5, 5));
        std::vector<TGraphicBase*> sel;
        for (int i : c.Selected)
            sel.push_back(shapes[size_t(i)]);
        f.Select(sel);
        ArrangeSelection(f.Design, c.Kind);
        std::vector<int> order;
        for (TGraphicBase* s : f.Shapes())
            order.push_back(int(std::find(shapes.begin(), shapes.end(), s) - shapes.begin()));
        EXPECT_EQ(order, c.Order) << int(c.Kind) << " selected " << c.Selected.size();
        // A change of order has a record of its own; an order that stays has none.
        std::vector<int> same(5);
        std::iota(same.begin(), same.end(), 0);
        EXPECT_EQ(f.UndoCount(), order == same ? 0 : 1);
    }
}

// ---- Undo records ---------------------------------------------------------------------------------

TEST(DesignCommands, UndoRecordsOfThePagesAndCommands) {
    // The record a command must leave: None means an empty stack, and the others name the single
    // record class expected.
    enum Kind { None, Move, Scale, Change };
    struct Case {
        const char* Name;
        std::function<void(TDesign&)> Run;
        Kind Record;
    } cases[] = {
        {"move", [](TDesign& d) { MoveSelection(d, 5, 6); }, Move},
        {"move copies", [](TDesign& d) { MoveSelectionCopies(d, 5, 6, 2); }, Change},
        {"concentric", [](TDesign& d) { ConcentricCopy(d, 5, true, 2); }, Change},
        // Several shapes turned at once: a scale record holds one shape, the layer is recorded.
        {"rotate", [](TDesign& d) { RotateSelection(d, "30.0", 4); }, Change},
        {"rotate bad angle", [](TDesign& d) { RotateSelection(d, "abc", 4); }, None},
        {"rotate copies", [](TDesign& d) { RotateSelectionCopies(d, "30", 4); }, Change},
        // Mirroring, aligning and centring have records too: older records give back exact copies
        // of their shapes, so a change left without one would be undone with an older step.
        {"mirror", [](TDesign& d) { MirrorSelection(d, true, true); }, Change},
        {"mirror copies", [](TDesign& d) { MirrorSelectionCopies(d, true, false); }, Change},
        {"align", [](TDesign& d) { AlignSelection(d, TAlignKind::Left); }, Move},
        {"distribute", [](TDesign& d) { DistributeSelection(d, true); }, Move},
        {"centre", [](TDesign& d) { CenterSelectionOnCanvas(d, QSize(800, 600), false); }, Move},
        // Both shapes selected: the order stays (a changed order's record is checked above).
        {"arrange", [](TDesign& d) { ArrangeSelection(d, TArrangeKind::SendToBack); }, None},
        // The arrow keys move under a record of their own; resizing several is a snapshot.
        {"keys", [](TDesign& d) { MoveSelectionByKeys(d, 1, 0); }, Move},
        {"size keys", [](TDesign& d) { ResizeSelectionByKeys(d, 1, 0); }, Change},
        {"size page", [](TDesign& d) { ResizeSelectionTo(d, 40, 30); }, Change},
    };
    for (const Case& c : cases) {
        Fixture f;
        TGraphicBase* a = f.Rect(0, 0, 10, 10);
        TGraphicBase* b = f.Rect(20, 0, 30, 10);
        // Selected as b, a, so commands that use the first selected shape take b as their
        // reference.
        f.Select({b, a});
        c.Run(f.Design);
        const auto& list = f.Design.GetUndoStack().List;
        // Commands that fail or change nothing, such as an unparsable angle or an arrange that
        // keeps the order, must leave the list empty.
        if (c.Record == None) {
            EXPECT_EQ(list.Count(), 0) << c.Name;
            continue;
        }
        ASSERT_EQ(list.Count(), 1) << c.Name;
        Design::TUndo* r = list.GetItem(0);
        // Exactly one of the three casts is expected to succeed and the other two to fail, so a
        // record of a related but different class is caught.
        EXPECT_EQ(c.Record == Move, dynamic_cast<Design::TUndoMove*>(r) != nullptr) << c.Name;
        EXPECT_EQ(c.Record == Scale, dynamic_cast<Design::TUndoScale*>(r) != nullptr) << c.Name;
        EXPECT_EQ(c.Record == Change, dynamic_cast<Design::TUndoChange*>(r) != nullptr) << c.Name;
    }
    // Without a selection no command records anything.
    for (const Case& c : cases) {
        Fixture f;
        // One unselected shape: no command may record anything or add copies, so the shape count
        // stays 1.
        f.Rect(0, 0, 10, 10);
        c.Run(f.Design);
        EXPECT_EQ(f.UndoCount(), 0) << c.Name;
        EXPECT_EQ(f.Layer()->GetCount(), 1) << c.Name;
    }
}

// ---- Transform pages ------------------------------------------------------------------------------

TEST(DesignCommands, MoveCopiesAddUpTheOffsetAndReplaceTheSelection) {
    Fixture f;
    TGraphicBase* a = f.Rect(10, 10, 20, 20);
    f.Select({a});
    MoveSelection(f.Design, 3, -2);
    EXPECT_EQ(Box(a), QRect(13, 8, 10, 10));
    // The offsets add up: copy n sits at n × (5, 1) from the moved original, so copy 3 is at (28,
    // 11).
    MoveSelectionCopies(f.Design, 5, 1, 3);
    ASSERT_EQ(f.Layer()->GetCount(), 4);
    EXPECT_EQ(Box(a), QRect(13, 8, 10, 10));
    // The original keeps its place but leaves the selection, which becomes the copies in creation
    // order.
    EXPECT_FALSE(a->GetSelected());
    const auto& sel = f.Design.GetSelectionList();
    ASSERT_EQ(sel.size(), 3u);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(Box(f.Layer()->GetItem(n)), QRect(13 + 5 * n, 8 + n, 10, 10));
        EXPECT_EQ(sel[size_t(n - 1)], f.Layer()->GetItem(n));
        // The copies draw through the view like the original.
        EXPECT_EQ(f.Layer()->GetItem(n)->LayerCollection, &f.View.Collection);
    }
    // Commands that change shapes also focus the view and report at least one change to it.
    EXPECT_TRUE(f.View.Focused);
    EXPECT_GT(f.View.ChangedCount, 0);
}

TEST(DesignCommands, OffsetCopyGrowsABoxOnEverySideAndMovesALine) {
    TRectangle square;
    square.SetBounds({FixedFromInt(0), FixedFromInt(0), FixedFromInt(20), FixedFromInt(20)});
    struct Case {
        float K;
        QRect Expected;
    } cases[] = {{5, QRect(-5, -5, 30, 30)}, {-5, QRect(5, 5, 10, 10)}, {0, QRect(0, 0, 20, 20)}};
    for (const Case& c : cases) {
        auto copy = OffsetCopy(square, c.K);
        EXPECT_EQ(Box(copy.get()), c.Expected) << c.K;
    }
    // OffsetCopy returns a new shape and leaves its source as it was.
    EXPECT_EQ(Box(&square), QRect(0, 0, 20, 20));

    TLine line;
    line.SetEndPoints(P(0, 0), P(10, 4));
    // A line is not grown but moved by K on both axes: (0, 0)-(10, 4) becomes (3, 3)-(13, 7).
    auto moved = OffsetCopy(line, 3);
    EXPECT_EQ(Ends(static_cast<TLine*>(moved.get())), (QList<QPoint>{{3, 3}, {13, 7}}));
}

TEST(DesignCommands, ConcentricCopiesGrowStepByStep) {
    Fixture f;
    TGraphicBase* a = f.Rect(0, 0, 20, 20);
    f.Select({a});
    // Each copy grows by 5 from the one before: the first spans -5..25 and the second -10..30
    // (width 40). The two copies become the selection.
    ConcentricCopy(f.Design, 5, true, 2);
    ASSERT_EQ(f.Layer()->GetCount(), 3);
    EXPECT_EQ(Box(f.Layer()->GetItem(1)), QRect(-5, -5, 30, 30));
    EXPECT_EQ(Box(f.Layer()->GetItem(2)), QRect(-10, -10, 40, 40));
    EXPECT_EQ(f.Design.GetSelectionList().size(), 2u);
    f.Select({a});
    // With false the step goes inward: 0..20 shrunk by 3 on each side is 3..17, width 14. The copy
    // is added after the three shapes already there.
    ConcentricCopy(f.Design, 3, false, 1);
    EXPECT_EQ(Box(f.Layer()->GetItem(3)), QRect(3, 3, 14, 14));
}

TEST(DesignCommands, AngleTextAndRotation) {
    struct Case {
        const char* Text;
        bool Ok;
        float Angle;
    } cases[] = {{"30.0", true, 30}, {" -12.5 ", true, -12.5f}, {"90", true, 90}, {"abc", false, 0},
                 {"", false, 0},     {"1e999", false, 0}};
    // Surrounding spaces are accepted; empty text, letters and a value too large for a float
    // ("1e999") are refused.
    for (const Case& c : cases) {
        float angle = 0;
        EXPECT_EQ(ParseAngleText(c.Text, angle), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_FLOAT_EQ(angle, c.Angle) << c.Text;
        }
    }
    Fixture f;
    TGraphicBase* a = f.Rect(0, 0, 40, 20);
    f.Select({a});
    // A refused angle returns false and changes nothing.
    EXPECT_FALSE(RotateSelection(f.Design, "x", 4));
    EXPECT_EQ(Box(a), QRect(0, 0, 40, 20));
    EXPECT_TRUE(RotateSelection(f.Design, "90", 4)); // about the centre (20, 10)
    // A 40 × 20 box turned 90 degrees about (20, 10) becomes 20 × 40 around the same centre, so
    // left 20 - 10 = 10 and top 10 - 20 = -10.
    EXPECT_EQ(Box(a), QRect(10, -10, 20, 40));
    // The copy turns 90 more from the already turned original, so its box is 40 × 20 at the origin
    // again. The original stays and only the copy is selected.
    EXPECT_TRUE(RotateSelectionCopies(f.Design, "90", 4));
    ASSERT_EQ(f.Layer()->GetCount(), 2);
    EXPECT_EQ(Box(f.Layer()->GetItem(1)), QRect(0, 0, 40, 20));
    EXPECT_EQ(f.Design.GetSelectionList(), std::vector<TGraphicBase*>{f.Layer()->GetItem(1)});
}

TEST(DesignCommands, MirrorFlipsInPlaceOrAsCopies) {
    Fixture f;
    TLine* line = f.Line(0, 0, 10, 4);
    f.Select({line});
    // A horizontal flip within the line's own box 0..10 maps x to 10 - x, so (0, 0)-(10, 4)
    // becomes (10, 0)-(0, 4) with the end order kept.
    MirrorSelection(f.Design, true, false);
    EXPECT_EQ(Ends(line), (QList<QPoint>{{10, 0}, {0, 4}}));
    // A vertical flip applies to the copy only (y becomes 4 - y), and the original leaves the
    // selection.
    MirrorSelectionCopies(f.Design, false, true);
    ASSERT_EQ(f.Layer()->GetCount(), 2);
    EXPECT_EQ(Ends(line), (QList<QPoint>{{10, 0}, {0, 4}}));
    EXPECT_EQ(Ends(static_cast<TLine*>(f.Layer()->GetItem(1))), (QList<QPoint>{{10, 4}, {0, 0}}));
    EXPECT_FALSE(line->GetSelected());
}

// ---- Layers page ----------------------------------------------------------------------------------

TEST(DesignCommands, DeletingLayers) {
    {
        Fixture f;
        TGraphicBase* a = f.Rect(0, 0, 5, 5);
        f.Select({a});
        // Deleting the only layer returns index 0 and leaves one empty layer with the default
        // first name. The selection is emptied because the selected shape went with the old layer.
        EXPECT_EQ(DeleteLayer(f.Design, {0}), 0);
        ASSERT_EQ(f.Control()->GetCount(), 1);
        EXPECT_EQ(f.Control()->GetLayer(0)->GetName(), QStringLiteral("第1层"));
        EXPECT_EQ(f.Control()->GetLayer(0)->GetCount(), 0);
        EXPECT_TRUE(f.Design.GetSelectionList().empty());
    }
    {
        Fixture f;
        TLayer* first = f.Layer();
        TLayer* second = f.Control()->NewLayer(QString());
        f.Control()->NewLayer(QString());
        // Set by hand so the test can check that the delete clears the flag here and hands it to
        // the last remaining layer.
        first->Current = true;
        // The highest selected item goes; the last layer is then the only current one.
        EXPECT_EQ(DeleteLayer(f.Design, {0, 2}), 1);
        ASSERT_EQ(f.Control()->GetCount(), 2);
        EXPECT_EQ(f.Control()->GetLayer(0), first);
        EXPECT_EQ(f.Control()->GetLayer(1), second);
        EXPECT_FALSE(first->Current);
        EXPECT_TRUE(second->Current);
        // No selected item names no layer.
        EXPECT_EQ(DeleteLayer(f.Design, {}), -1);
        EXPECT_EQ(f.Control()->GetCount(), 2);
        // A contour freed with its layer is forgotten.
        TGraphicBase* contour = f.Rect(0, 0, 10, 10, second);
        f.Select({contour});
        // The rectangle on the second layer becomes the design's contour; DeleteLayer must then
        // clear ContourShape so no freed pointer is kept.
        ASSERT_EQ(ChooseContourShape(f.Design, true), contour);
        DeleteLayer(f.Design, {1});
        EXPECT_EQ(f.Design.ContourShape, nullptr);
    }
}

// Each case runs after one concentric-copy record on the first layer. It checks whether the stack
// was emptied, and that Undo leaves the second layer's boxes as they were.
TEST(DesignCommands, LayerChangesThatRenumberLayersEmptyTheUndoStacks) {
    // An undo record of the first layer must never land in the second one after the first goes
    // or moves.
    struct Case {
        const char* Name;
        std::function<void(Fixture&)> Run;
        bool Clears;
    } cases[] = {
        {"delete", [](Fixture& f) { DeleteLayer(f.Design, {0}); }, true},
        {"raise", [](Fixture& f) { MoveCurrentLayer(f.Design, true); }, true},
        {"merge", [](Fixture& f) { MergeCurrentLayer(f.Design, false); }, true},
        {"new", [](Fixture& f) { AddNewLayer(f.Design); }, false},
        {"click", [](Fixture& f) { SelectLayers(f.Design, {1}); }, false},
    };
    // Takes a snapshot of a layer's boxes to compare before and after Undo.
    auto boxes = [](TLayer* layer) {
        std::vector<QRect> out;
        for (int i = 0; i < layer->GetCount(); ++i)
            out.push_back(Box(layer->GetItem(i)));
        return out;
    };
    for (const Case& c : cases) {
        Fixture f;
        TLayer* first = f.Layer();
        TLayer* second = f.Control()->NewLayer(QString());
        f.Rect(10, 10, 20, 20, second);
        // Makes the first layer current so the record pushed below belongs to it.
        SelectLayers(f.Design, {0});
        TGraphicBase* s = f.Rect(0, 0, 5, 5, first);
        f.Select({s});
        // One growing copy of s pushes a single record for the first layer.
        ConcentricCopy(f.Design, 2, true, 1);
        ASSERT_EQ(f.UndoCount(), 1);
        c.Run(f);
        EXPECT_EQ(f.UndoCount(), c.Clears ? 0 : 1) << c.Name;
        const std::vector<QRect> before = boxes(second);
        // Whether or not the stack was cleared, Undo must not touch the second layer's shapes.
        f.Design.Undo();
        EXPECT_EQ(boxes(second), before) << c.Name;
    }
}

TEST(DesignCommands, LayerListClicksChecksNewAndOrder) {
    Fixture f;
    TLayer* a = f.Layer();
    // The new layer goes after the existing one, becomes the only current layer and takes a name
    // built from its Number.
    AddNewLayer(f.Design);
    ASSERT_EQ(f.Control()->GetCount(), 2);
    TLayer* b = f.Control()->GetLayer(1);
    EXPECT_TRUE(b->Current);
    EXPECT_FALSE(a->Current);
    EXPECT_EQ(b->GetName(), QStringLiteral("第%1层").arg(b->Number));

    SelectLayers(f.Design, {0});
    EXPECT_TRUE(a->Current);
    EXPECT_FALSE(b->Current);
    // One visibility flag per layer, in layer order.
    SetLayersVisible(f.Design, {false, true});
    EXPECT_FALSE(a->Visible);
    EXPECT_TRUE(b->Visible);
    ShowAllLayers(f.Design, true);
    EXPECT_TRUE(a->Visible);

    MoveCurrentLayer(f.Design, false); // the first layer is current: nothing
    EXPECT_EQ(f.Control()->GetLayer(0), a);
    // true moves the current layer one place towards the end of the list.
    MoveCurrentLayer(f.Design, true);
    EXPECT_EQ(f.Control()->GetLayer(1), a);
    MoveCurrentLayer(f.Design, true); // now the last: nothing
    EXPECT_EQ(f.Control()->GetLayer(1), a);
    MoveCurrentLayer(f.Design, false);
    EXPECT_EQ(f.Control()->GetLayer(0), a);
}

TEST(DesignCommands, MergingLayers) {
    Fixture f;
    TLayer* a = f.Layer();
    // a holds one shape and b holds two; b1 is selected so the merge can be checked for clearing
    // the selection.
    f.Rect(0, 0, 5, 5, a);
    TLayer* b = f.Control()->NewLayer(QString());
    TGraphicBase* b1 = f.Rect(10, 0, 15, 5, b);
    TGraphicBase* b2 = f.Rect(20, 0, 25, 5, b);
    f.Select({b1});
    MergeCurrentLayer(f.Design, false); // the last layer has no layer after it
    EXPECT_EQ(f.Control()->GetCount(), 2);
    // true merges into the layer before. b's shapes arrive in a as one unselected group holding b1
    // and b2 in their order, and a becomes current.
    MergeCurrentLayer(f.Design, true);
    ASSERT_EQ(f.Control()->GetCount(), 1);
    EXPECT_EQ(f.Control()->GetLayer(0), a);
    EXPECT_TRUE(a->Current);
    ASSERT_EQ(a->GetCount(), 2);
    auto* group = dynamic_cast<TGroup*>(a->GetItem(1));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetChildCount(), 2);
    EXPECT_EQ(group->GetChild(0), b1);
    EXPECT_EQ(group->GetChild(1), b2);
    EXPECT_FALSE(group->GetSelected());
    EXPECT_TRUE(f.Design.GetSelectionList().empty());
    MergeCurrentLayer(f.Design, true); // one layer only
    EXPECT_EQ(f.Control()->GetCount(), 1);

    // A single shape moves as it is, here into the layer after; an empty layer merges nothing.
    TLayer* c = f.Control()->NewLayer(QString());
    // Swaps c to index 0 so that merging with false sends it into a, the layer after it.
    f.Control()->Exchange(0, 1);
    TGraphicBase* c1 = f.Rect(0, 0, 3, 3, c);
    // A lone shape moves as it is, without a group, and lands at the end of a, at index 2.
    MergeCurrentLayer(f.Design, false);
    ASSERT_EQ(f.Control()->GetCount(), 1);
    EXPECT_EQ(f.Control()->GetLayer(0), a);
    ASSERT_EQ(a->GetCount(), 3);
    EXPECT_EQ(a->GetItem(2), c1);
    // The new layer is empty, so merging it changes nothing and both layers remain.
    f.Control()->NewLayer(QString());
    MergeCurrentLayer(f.Design, true);
    EXPECT_EQ(f.Control()->GetCount(), 2);
}

// ---- Line cut -------------------------------------------------------------------------------------

TEST(DesignCommands, LineDirectionClassesAndClippedEnds) {
    struct Dir {
        QPoint P1, P2;
        int Class;
    } dirs[] = {{{0, 0}, {5, 5}, 0}, {{5, 0}, {0, 5}, 1}, {{0, 5}, {5, 0}, 2},
                {{5, 5}, {0, 0}, 3}, {{3, 5}, {3, 0}, 4}, {{5, 3}, {0, 3}, 5},
                {{3, 0}, {3, 5}, 0}, {{0, 3}, {5, 3}, 0}, {{2, 2}, {2, 2}, 0}};
    // Vertical down, horizontal right and a zero-length line all give class 0, as the table shows.
    for (const Dir& d : dirs)
        EXPECT_EQ(LineDirectionClass(d.P1, d.P2), d.Class) << d.P1.x() << "," << d.P1.y();

    // Box (10, 20)-(20, 25) as pixels: right and bottom exclusive edges 21 and 26.
    const QRect box(10, 20, 11, 6);
    // Ok tells whether the line was clipped; Q1 and Q2 are the clipped ends and keep the direction
    // from P1 to P2. QRect(10, 20, 11, 6) has right() 20 and bottom() 25, so the diagonal (0,
    // 0)-(30, 30) becomes (10, 20)-(20, 25).
    struct Clip {
        QRect Box;
        QPoint P1, P2;
        bool Ok;
        QPoint Q1, Q2;
    } clips[] = {
        {box, {0, 0}, {30, 30}, true, {10, 20}, {20, 25}},
        {box, {30, 0}, {0, 30}, true, {20, 20}, {10, 25}},
        {box, {0, 30}, {30, 0}, true, {10, 25}, {20, 20}},
        {box, {30, 30}, {0, 0}, true, {20, 25}, {10, 20}},
        {box, {15, 30}, {15, 0}, false, {}, {}}, // straight up over a wide box: unchanged
        {QRect(7, 2, 1, 9), {7, 0}, {7, 30}, true, {7, 2}, {7, 10}},
        {QRect(7, 2, 1, 9), {7, 30}, {7, 0}, true, {7, 10}, {7, 2}},
        {QRect(2, 7, 9, 1), {0, 7}, {30, 7}, true, {2, 7}, {10, 7}},
        {QRect(2, 7, 9, 1), {30, 7}, {0, 7}, true, {10, 7}, {2, 7}},
        {QRect(), {0, 0}, {5, 5}, false, {}, {}},
    };
    for (const Clip& c : clips) {
        QPoint q1, q2;
        // A one-pixel-wide box still clips a line along it, while a null QRect is refused, as the
        // last case shows.
        EXPECT_EQ(ClipLinePoints(c.Box, c.P1, c.P2, q1, q2), c.Ok);
        if (c.Ok) {
            EXPECT_EQ(q1, c.Q1);
            EXPECT_EQ(q2, c.Q2);
        }
    }
}

TEST(DesignCommands, LineCutClipsSelectedLinesToTheContour) {
    Fixture f;
    // The contour's box is QRect(0, 0, 50, 50), covering pixels 0..49.
    TGraphicBase* contour = f.Rect(0, 0, 50, 50);
    TLine* crossing = f.Line(-20, -20, 30, 30);
    TLine* backwards = f.Line(70, 20, 20, 20);
    TLine* inside = f.Line(10, 10, 40, 10);
    TLine* outside = f.Line(60, 60, 80, 90);
    TLine* unselected = f.Line(-20, 5, 20, 5);
    f.Select({contour});
    // With false, the contour is picked for line cutting; it is then selected again together with
    // the lines.
    EXPECT_EQ(ChooseContourShape(f.Design, false), contour);
    f.Select({contour, crossing, backwards, inside, outside});
    std::vector<int> gauge;
    // The progress callback receives percentages, first 0 and last 100.
    ASSERT_TRUE(CutLines(f.Design, &f.Ui, [&](int p) { gauge.push_back(p); }));
    // The part outside the box is cut off, so (-20, -20) moves to the corner (0, 0).
    EXPECT_EQ(Ends(crossing), (QList<QPoint>{{0, 0}, {30, 30}}));
    // The rectangle covers pixels 0..49.
    EXPECT_EQ(Ends(backwards), (QList<QPoint>{{49, 20}, {20, 20}}));
    // Lines wholly inside or wholly outside keep their ends, and the contour itself is not cut
    // though it is selected.
    EXPECT_EQ(Ends(inside), (QList<QPoint>{{10, 10}, {40, 10}}));
    EXPECT_EQ(Ends(outside), (QList<QPoint>{{60, 60}, {80, 90}}));
    EXPECT_EQ(Ends(unselected), (QList<QPoint>{{-20, 5}, {20, 5}}));
    EXPECT_EQ(Box(contour), QRect(0, 0, 50, 50));
    ASSERT_FALSE(gauge.empty());
    EXPECT_EQ(gauge.front(), 0);
    EXPECT_EQ(gauge.back(), 100);
    EXPECT_EQ(f.UndoCount(), 1);
    EXPECT_TRUE(f.Ui.Messages.empty());
}

TEST(DesignCommands, CutMessagesAndTheContourChoice) {
    Fixture f;
    TGraphicBase* rect = f.Rect(0, 0, 50, 50);
    TLine* line = f.Line(0, 0, 5, 5);
    // A group holding one empty rectangle, added through Add so it joins the layer unselected.
    auto group = std::make_unique<TGroup>();
    group->AddChild(std::make_unique<TRectangle>());
    TGraphicBase* grp = f.Add(std::move(group));

    // A line is never a contour; a group only for the region cut; two shapes are not one.
    struct Choice {
        std::vector<TGraphicBase*> Selected;
        bool Region;
        TGraphicBase* Contour;
    } choices[] = {{{line}, false, nullptr}, {{line}, true, nullptr}, {{grp}, false, nullptr},
                   {{grp}, true, grp},       {{rect}, false, rect},   {{rect, grp}, true, nullptr}};
    // ChooseContourShape stores its choice in ContourShape as well as returning it, and a refused
    // choice leaves nullptr there.
    for (const Choice& c : choices) {
        f.Select(c.Selected);
        EXPECT_EQ(ChooseContourShape(f.Design, c.Region), c.Contour);
        EXPECT_EQ(f.Design.ContourShape, c.Contour);
    }

    struct Msg {
        TGraphicBase* Contour;
        std::vector<TGraphicBase*> Selected;
        const char* Text;
    } msgs[] = {{nullptr, {line}, "请选择轮廓图形"},
                {rect, {}, "请选择被剪切的线段"},
                {rect, {rect}, "请选择被剪切的线段"}};
    // Both cuts make the same checks. With no contour they show the table's first text; with
    // nothing to cut besides the contour they show the second. Each failure shows exactly one
    // warning box and returns false.
    for (bool region : {false, true})
        for (const Msg& m : msgs) {
            f.Ui.Messages.clear();
            f.Select(m.Selected);
            f.Design.ContourShape = m.Contour;
            EXPECT_FALSE(region ? CutRegion(f.Design, true, &f.Ui) : CutLines(f.Design, &f.Ui));
            ASSERT_EQ(f.Ui.Messages.size(), 1u);
            EXPECT_EQ(f.Ui.Messages[0].Text, QString::fromUtf8(m.Text));
            EXPECT_EQ(f.Ui.Messages[0].Caption, QStringLiteral("警告"));
            EXPECT_EQ(f.Ui.Messages[0].Icon, TMsgIcon::Warning);
        }
    // None of the failed cuts pushed a record.
    EXPECT_EQ(f.UndoCount(), 0);

    // A contour that left the current layer is forgotten, not used, also when a shape made since
    // has taken its address (as a release build's allocator does at once).
    f.Select({rect});
    ChooseContourShape(f.Design, false);
    f.Design.ClearSelection();
    // The contour is freed directly through the layer, so the design is not told, and the next
    // Rect may reuse its address.
    f.Layer()->RemoveAndFree(rect);
    f.Rect(0, 0, 50, 50);
    // The stored pointer must be rejected even if the new rectangle sits at the same address, and
    // ContourShape is cleared as well.
    EXPECT_EQ(ValidContourShape(f.Design), nullptr);
    EXPECT_EQ(f.Design.ContourShape, nullptr);
    f.Ui.Messages.clear();
    f.Select({line});
    EXPECT_FALSE(CutLines(f.Design, &f.Ui));
    EXPECT_EQ(f.Ui.LastText(), QStringLiteral("请选择轮廓图形"));
}

TEST(DesignCommands, ASelectedShapeFreedBehindTheEnginesBackIsNotTakenForTheShapeAtItsAddress) {
    Fixture f;
    TGraphicBase* kept = f.Rect(100, 100, 120, 120);
    TGraphicBase* gone = f.Rect(0, 0, 50, 50);
    f.Select({kept, gone});
    // The selection frame is bound to gone, and gone is then freed without the design being told.
    f.Design.BindSelectionFrame(gone);
    ASSERT_TRUE(f.Design.GetRubberBand()->IsBound());
    f.Layer()->RemoveAndFree(gone);
    TGraphicBase* made = f.Rect(0, 0, 50, 50);
    // The frame lets go of the freed shape and the selection drops it: the new shape, wherever
    // it lies in memory, was never selected.
    f.Design.GetRubberBand()->MouseMove({}, 25, 25);
    EXPECT_FALSE(f.Design.GetRubberBand()->IsBound());
    EXPECT_EQ(f.Design.GetSelectionList(), std::vector<TGraphicBase*>{kept});
    EXPECT_FALSE(made->GetSelected());
}

// ---- Region cut -----------------------------------------------------------------------------------

TEST(DesignCommands, RegionCutKeepsOneSideAndLeavesUnselectedShapesAlone) {
    // false keeps the selected shapes inside the contour and removes those outside; true does the
    // opposite. touching overlaps the contour's edge and is treated like the inside shapes.
    for (bool deleteInside : {false, true}) {
        Fixture f;
        TGraphicBase* contour = f.Rect(0, 0, 50, 50);
        TGraphicBase* inside = f.Rect(10, 10, 20, 20);
        TGraphicBase* touching = f.Rect(45, 45, 60, 60);
        TGraphicBase* outside = f.Rect(100, 100, 120, 120);
        TGraphicBase* idleIn = f.Rect(5, 5, 8, 8);
        TGraphicBase* idleOut = f.Rect(200, 0, 210, 10);
        f.Select({contour});
        ChooseContourShape(f.Design, true);
        f.Select({inside, contour, touching, outside});
        std::vector<int> gauge;
        ASSERT_TRUE(CutRegion(f.Design, deleteInside, &f.Ui, [&](int p) { gauge.push_back(p); }));
        std::vector<TGraphicBase*> expected =
            deleteInside ? std::vector<TGraphicBase*>{contour, outside, idleIn, idleOut}
                         : std::vector<TGraphicBase*>{contour, inside, touching, idleIn, idleOut};
        // Unselected shapes stay on either side: idleIn lies inside yet survives when the inside
        // is deleted.
        EXPECT_EQ(f.Shapes(), expected) << deleteInside;
        const auto& sel = f.Design.GetSelectionList();
        // The contour ends the selection after the surviving selected shapes: 2 entries when the
        // inside is deleted (outside, contour) and 3 otherwise.
        EXPECT_EQ(sel.back(), contour);
        EXPECT_EQ(sel.size(), deleteInside ? 2u : 3u);
        // Each shape's own flag agrees with the selection list.
        for (TGraphicBase* s : f.Shapes())
            EXPECT_EQ(s->GetSelected(), std::find(sel.begin(), sel.end(), s) != sel.end());
        EXPECT_EQ(gauge.front(), 0);
        EXPECT_EQ(gauge.back(), 100);
        EXPECT_EQ(f.UndoCount(), 1);

        // Undo puts clones back in place of the shapes: the contour chosen before is not used again.
        f.Design.Undo();
        EXPECT_EQ(ValidContourShape(f.Design), nullptr);
        f.Ui.Messages.clear();
        f.Design.SelectAll();
        // With the stale contour forgotten, the cut is refused with the contour message and the
        // six restored shapes stay.
        EXPECT_FALSE(CutRegion(f.Design, deleteInside, &f.Ui));
        EXPECT_EQ(f.Ui.LastText(), QStringLiteral("请选择轮廓图形"));
        EXPECT_EQ(f.Layer()->GetCount(), 6);
    }
}

// ---- Mapping to cells -----------------------------------------------------------------------------

TEST(DesignCommands, MappingToSelectedCells) {
    Fixture f;
    std::vector<TGraphicBase*> shapes;
    for (int i = 0; i < 6; ++i)
        shapes.push_back(f.Rect(i * 10, 0, i * 10 + 5, 5));
    const QRect cells(QPoint(4, 2), QPoint(6, 3)); // columns 4..6, rows 2..3
    // Five shapes for six cells: refused with a mismatch warning, and no shape gets a cell.
    f.Select({shapes.begin(), shapes.begin() + 5});
    EXPECT_FALSE(MapSelectionToCells(f.Design, cells, 1, &f.Ui));
    ASSERT_EQ(f.Ui.Messages.size(), 1u);
    EXPECT_EQ(f.Ui.Messages[0].Text, QStringLiteral("网格不匹配"));
    EXPECT_EQ(f.Ui.Messages[0].Caption, QStringLiteral("警告"));
    EXPECT_EQ(f.Ui.Messages[0].Icon, TMsgIcon::Warning);
    EXPECT_EQ(shapes[0]->GetGridRow(), -1);

    // Selection order fills the cells row by row, left to right: shape 5, selected first, goes to
    // row 2 column 4, and shape 0, selected last, to row 3 column 6.
    f.Select({shapes[5], shapes[4], shapes[3], shapes[2], shapes[1], shapes[0]});
    // The last argument becomes each mapped shape's data layer.
    EXPECT_TRUE(MapSelectionToCells(f.Design, cells, 1, &f.Ui));
    const int expected[6][2] = {{3, 6}, {3, 5}, {3, 4}, {2, 6}, {2, 5}, {2, 4}}; // shape i: row, column
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(shapes[size_t(i)]->GetGridRow(), expected[i][0]) << i;
        EXPECT_EQ(shapes[size_t(i)]->GetGridCol(), expected[i][1]) << i;
        EXPECT_EQ(shapes[size_t(i)]->GetDataLayer(), 1) << i;
    }
}

// ---- Keys -----------------------------------------------------------------------------------------

TEST(DesignCommands, KeyMovesResizesAndNeighbours) {
    Fixture f;
    TGraphicBase* a = f.Rect(10, 10, 30, 20);
    TGraphicBase* b = f.Rect(50, 50, 60, 60);
    TGraphicBase* c = f.Rect(70, 70, 80, 80);
    f.Select({a});
    // Key moves add up: (10, 10) moved by (-10, 0) and then (0, 1) ends at (0, 11), keeping the 20
    // × 10 size.
    MoveSelectionByKeys(f.Design, -10, 0);
    MoveSelectionByKeys(f.Design, 0, 1);
    EXPECT_EQ(Box(a), QRect(0, 11, 20, 10));
    // Resize keys change width and height by the step while the top left stays: 20 becomes 21
    // wide, then 10 becomes 9 high.
    ResizeSelectionByKeys(f.Design, 1, 0);
    EXPECT_EQ(Box(a), QRect(0, 11, 21, 10));
    ResizeSelectionByKeys(f.Design, 0, -1);
    EXPECT_EQ(Box(a), QRect(0, 11, 21, 9));

    struct Step {
        bool Next;
        TGraphicBase* Then;
    } steps[] = {{false, c}, {false, b}, {true, c}, {true, a}};
    // From a two-shape selection, each step leaves exactly one shape selected; the steps go c, b,
    // then forward to c and round to a.
    f.Select({a, b});
    for (const Step& s : steps) {
        SelectNeighbourShape(f.Design, s.Next);
        EXPECT_EQ(f.Design.GetSelectionList(), std::vector<TGraphicBase*>{s.Then});
        for (TGraphicBase* shape : {a, b, c})
            EXPECT_EQ(shape->GetSelected(), shape == s.Then);
    }

    // In perspective mode the corners move instead of the shapes.
    f.Design.EditMode = emPerspective;
    // Four corners at (i, 10 i) are shifted by the key step (1, -10), and the shape's box must
    // stay as it was.
    for (int i = 0; i < 4; ++i)
        f.Design.PerspectiveCorners[i] = {double(i), double(10 * i)};
    MoveSelectionByKeys(f.Design, 1, -10);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(f.Design.PerspectiveCorners[i].X, i + 1);
        EXPECT_DOUBLE_EQ(f.Design.PerspectiveCorners[i].Y, 10 * i - 10);
    }
    EXPECT_EQ(Box(a), QRect(0, 11, 21, 9));
}

// ---- Zoom and scale box -----------------------------------------------------------------------------

TEST(DesignCommands, ZoomStepsAndTheScaleBox) {
    struct Zoom {
        double From;
        bool In;
        double To;
    } zooms[] = {{1.0, true, 1.1},  {7.5, true, 8.0},   {8.0, true, 8.0},
                 {1.1, false, 1.0}, {0.21, false, 0.2}, {0.2, false, 0.2}};
    // Zoom steps by a factor of 1.1 within 0.2..8.0: zooming in from 7.5 gives 8.0 rather than
    // 8.25, and zooming out from 0.21 gives 0.2.
    for (const Zoom& z : zooms)
        EXPECT_DOUBLE_EQ(z.In ? ZoomInScale(z.From) : ZoomOutScale(z.From), z.To) << z.From;
    // The box shows a whole percentage: 1.1 × 1.1 = 1.21 reads as 121%.
    EXPECT_EQ(ScaleBoxText(1.1 * 1.1), QStringLiteral("121%"));
    EXPECT_EQ(ScaleBoxText(0.2), QStringLiteral("20%"));

    // Inside this test the name Box means this struct and hides the Box helper above.
    struct Box {
        const char* Text;
        double Current;
        bool Applies;
        double Scale;
    } boxes[] = {{"0", 1.5, true, 1.5},        {"900", 1.5, true, 1.5}, {"0%", 1.5, true, 1.5},
                 {"900 %", 1.234, true, 1.23}, {"abc", 1.5, true, 1.5}, {"150%", 1.0, true, 1.5},
                 {" 50 % ", 1.0, true, 0.5},   {"800", 1.0, true, 8.0}, {"1", 1.0, true, 0.01},
                 {"", 1.0, false, 0},          {" % ", 1.0, false, 0},  {"12.5", 1.0, true, 1.0}};
    // A value of 1..800, with or without a sign and spaces, is applied as a percentage: "1" gives
    // 0.01 and "800" gives 8.0. Zero, values over 800, fractions and letters fall back to the
    // current scale rounded to two places (1.234 gives 1.23). Empty text or a lone sign applies
    // nothing.
    for (const Box& b : boxes) {
        double scale = -1;
        EXPECT_EQ(ScaleFromBoxText(QString::fromUtf8(b.Text), b.Current, scale), b.Applies) << b.Text;
        if (b.Applies) {
            EXPECT_DOUBLE_EQ(scale, b.Scale) << b.Text;
        }
    }
}

// ---- Colour -----------------------------------------------------------------------------------------

TEST(DesignCommands, ColourGridAndSolidReachEverySelectedShape) {
    Fixture f;
    TGraphicBase* a = f.Rect(0, 0, 5, 5);
    TGraphicBase* b = f.Rect(10, 0, 15, 5);
    TGraphicBase* idle = f.Rect(20, 0, 25, 5);
    const uint32_t before = idle->GetPenColor();
    f.Select({a, b});
    // true also fills: pen and brush take the colour and the filled flag is set.
    SetSelectionColour(f.Design, 0x00336699, true);
    for (TGraphicBase* s : {a, b}) {
        EXPECT_EQ(s->GetPenColor(), 0x00336699u);
        EXPECT_EQ(s->GetBrushColor(), 0x00336699u);
        EXPECT_TRUE(s->GetFilled());
    }
    // Turning fill off reaches both selected shapes, while the unselected one keeps its colour and
    // stays unfilled.
    SetSelectionFilled(f.Design, false);
    EXPECT_FALSE(a->GetFilled());
    EXPECT_FALSE(b->GetFilled());
    EXPECT_EQ(idle->GetPenColor(), before);
    EXPECT_FALSE(idle->GetFilled());
}
