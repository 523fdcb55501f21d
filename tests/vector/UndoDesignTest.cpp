#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Stream.h"
#include "studio/vector/DesignUndo.h"
#include "studio/vector/FixedPointList.h"
#include "studio/vector/GraphicGroup.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"

using namespace Design;

namespace {

// A stand-in for the editing engine: a control layer, a current layer index, a selection list and
// the shape the selection frame is bound to.
class TFakeEngine : public TUndoEngine {
public:
    TFakeEngine() : Undo(this), Redo(this) {
        Undo.Partner = &Redo;
        Redo.Partner = &Undo;
    }
    TControlLayer Control;
    int Current = 0;
    std::vector<TShapeRef> Selection;
    TGraphicBase* Framed = nullptr;
    int FrameBinds = 0;
    TUndoHelper Undo;
    TUndoHelper Redo;

    int GetCurrentLayerIndex() override { return Current < Control.GetCount() ? Current : -1; }
    TControlLayer* GetControlLayer() override { return &Control; }
    std::vector<TShapeRef>& GetSelectionList() override { return Selection; }
    void BindSelectionFrame(TGraphicBase* shape) override {
        Framed = shape;
        ++FrameBinds;
    }

    TLayer* Layer(int i) { return Control.GetLayer(i); }
    // Adds a rectangle at (x, y), not selected.
    TGraphicBase* AddShape(int layer, float x, float y) {
        auto shape = std::make_unique<TRectangle>();
        shape->SetSelected(false);
        shape->SetPosition({x, y});
        TGraphicBase* raw = shape.get();
        Layer(layer)->Add(std::move(shape));
        return raw;
    }
    // Selects the shapes in the given order (the selection list keeps that order).
    void Select(std::vector<TGraphicBase*> shapes) {
        for (int l = 0; l < Control.GetCount(); ++l)
            for (TGraphicBase* s : Layer(l)->Shapes)
                s->SetSelected(false);
        Selection.assign(shapes.begin(), shapes.end());
        for (TGraphicBase* s : shapes)
            s->SetSelected(true);
    }
};

TSinglePoint Pos(const TGraphicBase* s) {
    return s->Position;
}

} // namespace

TEST(DesignUndo, TwelveChangesLeaveElevenUndos) {
    TFakeEngine e;
    e.Control.NewLayer("");
    for (int i = 0; i < 12; ++i) {
        e.Undo.PushChange();
        e.AddShape(0, float(i), 0);
    }
    EXPECT_EQ(e.Undo.GetCount(), 11);
    for (int i = 0; i < 11; ++i)
        e.Undo.Pop();
    EXPECT_EQ(e.Undo.GetCount(), 0);
    // The snapshot taken before the first change is gone: one shape stays.
    ASSERT_EQ(e.Layer(0)->GetCount(), 1);
    EXPECT_EQ(Pos(e.Layer(0)->GetItem(0)).X, 0.0f);
    e.Undo.Pop();
    EXPECT_EQ(e.Layer(0)->GetCount(), 1);
    EXPECT_EQ(e.Redo.GetCount(), 11);
    // Redo walks forward again to all twelve shapes.
    for (int i = 0; i < 11; ++i)
        e.Redo.Pop();
    EXPECT_EQ(e.Layer(0)->GetCount(), 12);
    EXPECT_EQ(e.Undo.GetCount(), 11);
}

TEST(DesignUndo, MoveOfShapesSelectedOutOfOrderPutsEachBack) {
    TFakeEngine e;
    e.Control.NewLayer("");
    TGraphicBase* a = e.AddShape(0, 1, 1);
    TGraphicBase* b = e.AddShape(0, 2, 2);
    TGraphicBase* c = e.AddShape(0, 3, 3);
    e.AddShape(0, 9, 9);
    e.Select({c, a, b});
    e.Undo.PushMove();
    for (TGraphicBase* s : e.Selection)
        s->SetPosition({s->Position.X + 10, s->Position.Y + 20});
    e.Undo.Pop();
    EXPECT_EQ(Pos(a), (TSinglePoint{1, 1}));
    EXPECT_EQ(Pos(b), (TSinglePoint{2, 2}));
    EXPECT_EQ(Pos(c), (TSinglePoint{3, 3}));
    EXPECT_EQ(Pos(e.Layer(0)->GetItem(3)), (TSinglePoint{9, 9}));
    ASSERT_EQ(e.Redo.GetCount(), 1);
    e.Redo.Pop();
    EXPECT_EQ(Pos(a), (TSinglePoint{11, 21}));
    EXPECT_EQ(Pos(c), (TSinglePoint{13, 23}));
}

TEST(DesignUndo, ScaleRecordRestoresTheSingleShapeAndSeveralGetALayerSnapshot) {
    TFakeEngine e;
    e.Control.NewLayer("");
    TGraphicBase* a = e.AddShape(0, 1, 1);
    TGraphicBase* b = e.AddShape(0, 2, 2);
    a->SetPivot({5, 6});
    a->SetAngle(30);
    a->SetScale({2, 3});
    a->SetSkew({0.5f, 0.25f});
    e.Select({a});
    e.Undo.PushScale();
    a->SetPosition({7, 7});
    a->SetPivot({0, 0});
    a->SetAngle(90);
    a->SetScale({1, 1});
    a->SetSkew({0, 0});
    e.Undo.Pop();
    EXPECT_EQ(Pos(a), (TSinglePoint{1, 1}));
    EXPECT_EQ(a->Pivot, (TSinglePoint{5, 6}));
    EXPECT_EQ(a->Angle, 30.0f);
    EXPECT_EQ(a->Scale, (TSinglePoint{2, 3}));
    EXPECT_EQ(a->Skew, (TSinglePoint{0.5f, 0.25f}));
    e.Redo.Pop();
    EXPECT_EQ(a->Angle, 90.0f);
    EXPECT_EQ(Pos(a), (TSinglePoint{7, 7}));

    // Several shapes rotated through the panel: the record is a snapshot of the layer, whose undo
    // and redo give every shape back (as clones, so the shapes are looked up again).
    e.Redo.Clear();
    e.Undo.Clear();
    b->SetAngle(10);
    e.Select({a, b});
    e.Undo.PushScale();
    ASSERT_NE(dynamic_cast<Design::TUndoChange*>(e.Undo.List.GetItem(0)), nullptr);
    a->SetAngle(45);
    b->SetAngle(45);
    e.Undo.Pop();
    EXPECT_EQ(e.Layer(0)->GetItem(0)->Angle, 90.0f);
    EXPECT_EQ(e.Layer(0)->GetItem(1)->Angle, 10.0f);
    ASSERT_EQ(e.Redo.GetCount(), 1);
    e.Redo.Pop();
    EXPECT_EQ(e.Layer(0)->GetItem(0)->Angle, 45.0f);
    EXPECT_EQ(e.Layer(0)->GetItem(1)->Angle, 45.0f);
}

TEST(DesignUndo, RecordOfADeletedLayerAppliesNothingButMovesOver) {
    TFakeEngine e;
    e.Control.NewLayer("");
    e.Control.NewLayer("");
    e.Current = 1;
    TGraphicBase* s = e.AddShape(1, 4, 4);
    e.Select({s});
    e.Undo.PushChange();
    e.Undo.PushMove();
    e.Undo.PushScale();
    e.Control.Delete(1);
    e.Current = 0;
    e.Selection.clear();
    e.AddShape(0, 1, 1);
    for (int i = 0; i < 3; ++i)
        e.Undo.Pop();
    EXPECT_EQ(e.Undo.GetCount(), 0);
    EXPECT_EQ(e.Redo.GetCount(), 3);
    ASSERT_EQ(e.Control.GetCount(), 1);
    ASSERT_EQ(e.Layer(0)->GetCount(), 1);
    EXPECT_EQ(Pos(e.Layer(0)->GetItem(0)), (TSinglePoint{1, 1}));
}

// A new edit's record empties the redo stack (its records describe states the edit left behind);
// the records an undo or redo leaves on the other stack do not.
TEST(DesignUndo, ANewEditEmptiesTheRedoStack) {
    TFakeEngine e;
    e.Control.NewLayer("");
    TGraphicBase* a = e.AddShape(0, 1, 1);
    e.Select({a});
    e.Undo.PushMove();
    a->SetPosition({5, 5});
    e.Undo.PushScale();
    a->SetAngle(20);
    e.Undo.Pop();
    e.Undo.Pop(); // back at (1, 1), redo holds two records
    EXPECT_EQ(e.Redo.GetCount(), 2);
    e.Redo.Pop();
    EXPECT_EQ(e.Redo.GetCount(), 1);
    EXPECT_EQ(e.Undo.GetCount(), 1);
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        e.Undo.Pop();
        e.Redo.Clear();
        e.Undo.PushChange(); // something on the redo stack first
        e.Undo.Pop();
        ASSERT_EQ(e.Redo.GetCount(), 1);
        kind == 0 ? e.Undo.PushMove() : kind == 1 ? e.Undo.PushScale() : e.Undo.PushChange();
        EXPECT_EQ(e.Redo.GetCount(), 0);
        e.Redo.Pop(); // nothing happens
        EXPECT_EQ(e.Undo.GetCount(), 1);
    }
}

// Move and scale records give back the very values they hold: a group's members, a line's points
// and every placement value, in the shape itself (its address stays), keeping its selected mark and
// a mask shape among the members.
TEST(DesignUndo, MoveAndScaleRecordsGiveBackTheExactShape) {
    for (const bool move : {true, false}) {
        SCOPED_TRACE(move);
        TFakeEngine e;
        e.Control.NewLayer("");
        auto group = std::make_unique<TGroup>();
        auto rect = std::make_unique<TRectangle>();
        rect->SetBounds({Fixed(0.5), Fixed(1.25), Fixed(30.75), Fixed(20)});
        rect->SetStateKind(skMask);
        TGraphicBase* mask = rect.get();
        auto line = std::make_unique<TLine>();
        line->SetEndPoints({Fixed(3.3), Fixed(4.1)}, {Fixed(40.7), Fixed(9.9)});
        group->AddChild(std::move(rect));
        group->AddChild(std::move(line));
        group->SetPosition({0.1f, 0.2f});
        group->SetPivot({15.3f, 7.7f});
        TGroup* g = group.get();
        e.Layer(0)->Add(std::move(group));
        e.Layer(0)->SetMaskShape(mask);
        e.Select({g});
        TMemoryStream before;
        g->SaveToStream(before);
        move ? e.Undo.PushMove() : e.Undo.PushScale();
        // A move by an offset and back is not exact in floating point; a turn changes more.
        g->MoveBy(0.3f, -7.123f);
        g->RotateBy(33.3f);
        g->GetChild(1)->SetPosition({9.9f, 9.9f});
        g->UpdateTransformation();
        e.Undo.Pop();
        ASSERT_EQ(e.Layer(0)->GetItem(0), g);
        EXPECT_TRUE(g->GetSelected());
        TMemoryStream after;
        g->SaveToStream(after);
        EXPECT_EQ(after.Data(), before.Data());
        // The mask is the member at the mask's place in the group given back.
        EXPECT_EQ(e.Layer(0)->MaskShape, g->GetChild(0));
        EXPECT_TRUE(e.Layer(0)->Masked);
    }
}

TEST(DesignUndo, ChangeRestoresShapesMaskAndSelection) {
    TFakeEngine e;
    e.Control.NewLayer("");
    TGraphicBase* a = e.AddShape(0, 1, 1);
    e.AddShape(0, 2, 2);
    TGraphicBase* c = e.AddShape(0, 3, 3);
    e.Layer(0)->SetMaskShape(c);
    e.Select({c, a});
    e.Undo.PushChange();
    // The edit deletes the mask shape and unmasks the layer.
    e.Selection.clear();
    e.Layer(0)->SetMasked(false);
    e.Layer(0)->Delete(2);
    e.Undo.Pop();
    TLayer* layer = e.Layer(0);
    ASSERT_EQ(layer->GetCount(), 3);
    EXPECT_TRUE(layer->Masked);
    EXPECT_EQ(layer->MaskShape, layer->GetItem(2));
    EXPECT_EQ(Pos(layer->GetItem(2)), (TSinglePoint{3, 3}));
    // The selection is rebuilt in layer order and the frame bound to its first shape.
    ASSERT_EQ(e.Selection.size(), 2u);
    EXPECT_EQ(e.Selection[0], layer->GetItem(0));
    EXPECT_EQ(e.Selection[1], layer->GetItem(2));
    EXPECT_EQ(e.Framed, layer->GetItem(0));
    // The redo record holds the edited layer: two shapes, unmasked, nothing selected.
    e.Redo.Pop();
    EXPECT_EQ(e.Layer(0)->GetCount(), 2);
    EXPECT_FALSE(e.Layer(0)->Masked);
    EXPECT_EQ(e.Layer(0)->MaskShape, nullptr);
    EXPECT_TRUE(e.Selection.empty());
    EXPECT_EQ(e.Framed, nullptr);
}

// The partner record of an undone or redone record is taken on that record's layer and shapes,
// not on what is current or selected now, so that undo and redo give each other back exactly.
TEST(DesignUndo, PartnerRecordTakesTheRecordsLayerAndShapes) {
    TFakeEngine e;
    e.Control.NewLayer("");
    e.Control.NewLayer("");
    e.Current = 0;
    TGraphicBase* a = e.AddShape(0, 1, 1);
    TGraphicBase* b = e.AddShape(0, 2, 2);
    TGraphicBase* other = e.AddShape(1, 5, 5);

    // A move of a, undone while b is selected: the redo moves a again.
    e.Select({a});
    e.Undo.PushMove();
    a->SetPosition({11, 11});
    e.Select({b});
    e.Undo.Pop();
    EXPECT_EQ(Pos(a), (TSinglePoint{1, 1}));
    e.Redo.Pop();
    EXPECT_EQ(Pos(a), (TSinglePoint{11, 11}));
    EXPECT_EQ(Pos(b), (TSinglePoint{2, 2}));

    // A rotation of a, undone and redone while b is selected.
    e.Undo.Clear();
    e.Redo.Clear();
    e.Select({a});
    e.Undo.PushScale();
    a->SetAngle(40);
    e.Select({b});
    e.Undo.Pop();
    EXPECT_EQ(a->Angle, 0.0f);
    e.Redo.Pop();
    EXPECT_EQ(a->Angle, 40.0f);
    EXPECT_EQ(b->Angle, 0.0f);

    // A change of layer 0 redone while layer 1 is current: the undo takes it away again and
    // leaves layer 1 alone.
    e.Undo.Clear();
    e.Redo.Clear();
    e.Select({});
    e.Undo.PushChange();
    e.AddShape(0, 3, 3);
    e.Undo.Pop();
    ASSERT_EQ(e.Layer(0)->GetCount(), 2);
    e.Current = 1;
    e.Redo.Pop();
    ASSERT_EQ(e.Layer(0)->GetCount(), 3);
    e.Undo.Pop();
    EXPECT_EQ(e.Layer(0)->GetCount(), 2);
    ASSERT_EQ(e.Layer(1)->GetCount(), 1);
    EXPECT_EQ(e.Layer(1)->GetItem(0), other);
}

TEST(DesignUndo, SelectionFlagsAndListDisagreeingRecordOnlyFlaggedShapes) {
    TFakeEngine e;
    e.Control.NewLayer("");
    TGraphicBase* a = e.AddShape(0, 1, 1);
    TGraphicBase* b = e.AddShape(0, 2, 2);
    e.Select({b});
    e.Selection.push_back(a); // listed, but its flag is off
    e.Undo.PushMove();
    a->SetPosition({6, 6});
    b->SetPosition({7, 7});
    e.Undo.Pop();
    EXPECT_EQ(Pos(a), (TSinglePoint{6, 6}));
    EXPECT_EQ(Pos(b), (TSinglePoint{2, 2}));
}

TEST(DesignUndo, StateEventsReportOnlyChanges) {
    TFakeEngine e;
    e.Control.NewLayer("");
    std::vector<bool> undoStates, redoStates;
    e.Undo.OnStateChange = [&](bool s) { undoStates.push_back(s); };
    e.Redo.OnStateChange = [&](bool s) { redoStates.push_back(s); };
    e.Undo.PushChange();
    e.Undo.PushChange();
    e.Undo.Pop();
    e.Undo.Pop();
    e.Undo.Pop(); // empty: nothing happens
    e.Redo.Clear();
    EXPECT_EQ(undoStates, (std::vector<bool>{true, false}));
    EXPECT_EQ(redoStates, (std::vector<bool>{true, false}));
}

TEST(DesignUndo, NoLayerAtAllIsHarmless) {
    TFakeEngine e;
    e.Undo.PushChange();
    e.Undo.PushMove();
    e.Undo.PushScale();
    for (int i = 0; i < 3; ++i)
        e.Undo.Pop();
    EXPECT_EQ(e.Redo.GetCount(), 3);
    EXPECT_EQ(e.Control.GetCount(), 0);
}

TEST(FixedPointList, CapacityGrowsInSteps) {
    TFixedPointList list;
    // Capacity after each growth: +8 below 9, +32 from 9 to 128, a quarter above 128.
    const std::vector<int> steps = {8, 16, 48, 80, 112, 144, 180, 225};
    std::vector<int> seen;
    for (int i = 0; i < 212; ++i) {
        EXPECT_EQ(list.Add({i, -i}), i);
        if (seen.empty() || seen.back() != list.GetCapacity()) seen.push_back(list.GetCapacity());
    }
    EXPECT_EQ(seen, steps);
    EXPECT_EQ(list.Last(), (TFixedPoint{211, -211}));
}

TEST(FixedPointList, AccessOutsideTheListIsSafe) {
    TFixedPointList list;
    EXPECT_EQ(list.First(), TFixedPoint{});
    EXPECT_EQ(list.Last(), TFixedPoint{});
    for (int i = 0; i < 4; ++i)
        list.Add({i + 1, 0});
    list.Set(4, {9, 9});
    list.Set(-1, {9, 9});
    EXPECT_EQ(list.Get(4), TFixedPoint{});
    EXPECT_EQ(list.Get(-1), TFixedPoint{});
    list.Delete(1);
    list.Delete(7);
    EXPECT_EQ(list.ToArray(), (std::vector<TFixedPoint>{{1, 0}, {3, 0}, {4, 0}}));
    list.SetCount(2);
    list.SetCount(4);
    EXPECT_EQ(list.ToArray(), (std::vector<TFixedPoint>{{1, 0}, {3, 0}, {0, 0}, {0, 0}}));
    list.SetCount(-3);
    EXPECT_EQ(list.GetCount(), 0);
    list.SetCount(300);
    EXPECT_EQ(list.Get(299), TFixedPoint{});
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCapacity(), 0);
    EXPECT_TRUE(list.ToArray().empty());
}
