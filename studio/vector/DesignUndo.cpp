#include "studio/vector/DesignUndo.h"

#include <typeinfo>

#include "studio/vector/GraphicGroup.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"

namespace Design {

namespace {

// The current layer of the engine when it exists.
TLayer* CurrentLayer(TUndoEngine* engine, int index) {
    TControlLayer* controlLayer = engine->GetControlLayer();
    if (!controlLayer || index < 0 || index >= controlLayer->GetCount()) return nullptr;
    return controlLayer->GetLayer(index);
}

// The shape and, depth first, the members of its groups and perspective wrapper.
std::vector<TGraphicBase*> TreeOf(TGraphicBase* shape) {
    std::vector<TGraphicBase*> tree;
    ForEachShape(shape, [&](TGraphicBase* s) { tree.push_back(s); });
    return tree;
}

// An exact copy of the layer's shape at an index; null outside the layer.
std::unique_ptr<TGraphicBase> CopyAt(TLayer* layer, int32_t index) {
    if (!layer || index < 0 || index >= layer->GetCount()) return nullptr;
    return layer->GetItem(index)->Duplicate();
}

// Puts an exact copy back into the shape at an index of the layer. The shape itself stays (the
// selection, the frame and the window hold its address), with its selected mark and the view's
// scale and shift; everything the copy holds comes back, points and members included. A mask
// shape among a group's members keeps its place in the group. A shape of another class than the
// copy's (which no record leaves behind) only takes the copy's placement.
void RestoreShape(TLayer* layer, int32_t index, const TGraphicBase& copy) {
    if (!layer || index < 0 || index >= layer->GetCount()) return;
    TGraphicBase* shape = layer->GetItem(index);
    if (typeid(*shape) != typeid(copy)) {
        shape->SetPosition(copy.Position);
        shape->SetPivot(copy.Pivot);
        shape->SetAngle(copy.Angle);
        shape->SetScale(copy.Scale);
        shape->SetSkew(copy.Skew);
        return;
    }
    int maskAt = -1;
    if (layer->MaskShape && layer->MaskShape != shape && HoldsShape(shape, layer->MaskShape)) {
        const std::vector<TGraphicBase*> tree = TreeOf(shape);
        for (size_t i = 0; i < tree.size(); ++i)
            if (tree[i] == layer->MaskShape) maskAt = int(i);
    }
    const bool selected = shape->GetSelected();
    TLayerCollection* collection = shape->LayerCollection;
    shape->Assign(copy);
    shape->TakeExactPoints(copy);
    shape->SetSelected(selected);
    ForEachShape(shape, [&](TGraphicBase* s) { s->LayerCollection = collection; });
    shape->UpdateTransformation();
    if (maskAt >= 0) {
        // The members were copied: the mask is the member at the mask's old place.
        const std::vector<TGraphicBase*> tree = TreeOf(shape);
        layer->MaskShape = nullptr;
        if (size_t(maskAt) < tree.size())
            layer->SetMaskShape(tree[size_t(maskAt)]);
        else
            layer->FindMaskShape();
    }
}

} // namespace

TUndo::TUndo(TUndoEngine* engine, const TUndo* target) : Engine(engine) {
    LayerIndex = target ? target->LayerIndex : engine->GetCurrentLayerIndex();
    TLayer* layer = CurrentLayer(engine, LayerIndex);
    if (!layer) return;
    // One index per selected shape, in layer order. The flags and the selection list normally
    // agree; when they do not, only shapes that really carry the flag are recorded, and never more
    // than the selection holds. A layer that is not the current one carries no flags.
    const size_t wanted = engine->GetSelectionList().size();
    for (int i = 0; i < layer->GetCount() && SelectedIndices.size() < wanted; ++i)
        if (layer->GetItem(i)->GetSelected()) SelectedIndices.push_back(i);
}

void TUndo::PushInverse(TUndoHelper*) {}

void TUndo::Apply(TControlLayer*) {}

TLayer* TUndo::RecordedLayer(TControlLayer* controlLayer) const {
    if (!controlLayer || LayerIndex < 0 || LayerIndex >= controlLayer->GetCount()) return nullptr;
    return controlLayer->GetLayer(LayerIndex);
}

TUndoMove::TUndoMove(TUndoEngine* engine, const TUndo* target) : TUndo(engine, target) {
    TLayer* layer = CurrentLayer(engine, LayerIndex);
    if (target) SelectedIndices = target->SelectedIndices;
    if (!layer) return;
    Positions.reserve(SelectedIndices.size());
    // The target's shapes are those its own record will move; an index the layer no longer
    // reaches keeps a place so that the positions stay paired with their indices.
    for (int32_t index : SelectedIndices) {
        Positions.push_back(index >= 0 && index < layer->GetCount() ? layer->GetItem(index)->Position
                                                                    : TSinglePoint{});
        Copies.push_back(CopyAt(layer, index));
    }
}

void TUndoMove::PushInverse(TUndoHelper* partner) {
    if (partner) partner->PushMove(this);
}

void TUndoMove::Apply(TControlLayer* controlLayer) {
    TLayer* layer = RecordedLayer(controlLayer);
    if (!layer) return;
    for (size_t i = 0; i < SelectedIndices.size() && i < Positions.size(); ++i) {
        const int32_t index = SelectedIndices[i];
        if (index < 0 || index >= layer->GetCount()) continue;
        if (i < Copies.size() && Copies[i])
            RestoreShape(layer, index, *Copies[i]);
        else
            layer->GetItem(index)->SetPosition(Positions[i]);
    }
}

TUndoScale::TUndoScale(TUndoEngine* engine, const TUndo* target) : TUndo(engine, target) {
    TLayer* layer = CurrentLayer(engine, LayerIndex);
    if (target) {
        // The target's one shape, whatever is selected now; an empty target stays empty.
        const auto* scale = dynamic_cast<const TUndoScale*>(target);
        SelectedIndices = target->SelectedIndices;
        if (!scale || scale->Empty || SelectedIndices.size() != 1) return;
    } else if (SelectedIndices.size() != 1 || engine->GetSelectionList().size() != 1) {
        return;
    }
    if (!layer || SelectedIndices[0] < 0 || SelectedIndices[0] >= layer->GetCount()) return;
    const TGraphicBase* shape = layer->GetItem(SelectedIndices[0]);
    Angle = shape->Angle;
    Pivot = shape->Pivot;
    Position = shape->Position;
    Scale = shape->Scale;
    Skew = shape->Skew;
    Copy = shape->Duplicate();
    Empty = false;
}

void TUndoScale::PushInverse(TUndoHelper* partner) {
    if (partner) partner->PushScale(this);
}

void TUndoScale::Apply(TControlLayer* controlLayer) {
    TLayer* layer = RecordedLayer(controlLayer);
    if (!layer || Empty || SelectedIndices.empty()) return;
    const int32_t index = SelectedIndices[0];
    if (index < 0 || index >= layer->GetCount()) return;
    if (Copy) {
        RestoreShape(layer, index, *Copy);
        return;
    }
    TGraphicBase* shape = layer->GetItem(index);
    shape->SetPosition(Position);
    shape->SetPivot(Pivot);
    shape->SetAngle(Angle);
    shape->SetScale(Scale);
    shape->SetSkew(Skew);
}

TUndoChange::TUndoChange(TUndoEngine* engine, const TUndo* target) : TUndo(engine, target) {
    TLayer* layer = CurrentLayer(engine, LayerIndex);
    if (!layer) return;
    for (TGraphicBase* shape : layer->Shapes)
        if (auto copy = shape->Duplicate()) Shapes.Add(std::move(copy));
    Masked = layer->Masked ? 1 : 0;
    if (layer->Masked) MaskIndex = layer->IndexOf(layer->MaskShape);
}

void TUndoChange::PushInverse(TUndoHelper* partner) {
    if (partner) partner->PushChange(this);
}

void TUndoChange::Apply(TControlLayer* controlLayer) {
    TLayer* layer = RecordedLayer(controlLayer);
    if (!layer) return;
    // The selection refers to shapes about to be freed: drop it before freeing them.
    std::vector<TShapeRef>& selection = Engine->GetSelectionList();
    selection.clear();
    Engine->BindSelectionFrame(nullptr);
    layer->FreeAll();
    layer->SetMasked(false);
    for (auto& shape : Shapes.Clear())
        layer->Add(std::move(shape));
    layer->SetMasked(Masked != 0);
    if (Masked != 0 && MaskIndex >= 0 && MaskIndex < layer->GetCount())
        layer->SetMaskShape(layer->GetItem(MaskIndex));
    else
        layer->FindMaskShape(); // a mask shape inside a group or perspective has no index of its own
    for (int32_t index : SelectedIndices)
        if (index >= 0 && index < layer->GetCount()) selection.push_back(layer->GetItem(index));
    Engine->BindSelectionFrame(selection.empty() ? nullptr : selection.front());
}

void TUndoList::Add(std::unique_ptr<TUndo> record) {
    if (Count() > Limit) Delete(0);
    TCustomObjectList::Add(std::move(record));
}

TUndoHelper::TUndoHelper(TUndoEngine* engine) : Engine(engine) {}

void TUndoHelper::PushChange(const TUndo* target) {
    Push(std::make_unique<TUndoChange>(Engine, target), target == nullptr);
}

void TUndoHelper::PushMove(const TUndo* target) {
    Push(std::make_unique<TUndoMove>(Engine, target), target == nullptr);
}

void TUndoHelper::PushScale(const TUndo* target) {
    if (!target) {
        Push(MakeScale(), true);
        return;
    }
    Push(std::make_unique<TUndoScale>(Engine, target), false);
}

void TUndoHelper::PushMade(std::unique_ptr<TUndo> record) {
    if (record) Push(std::move(record), true);
}

std::unique_ptr<TUndo> TUndoHelper::MakeMove() {
    return std::make_unique<TUndoMove>(Engine);
}

std::unique_ptr<TUndo> TUndoHelper::MakeScale() {
    auto record = std::make_unique<TUndoScale>(Engine);
    // A scale record holds the geometry of one shape. A change of several selected shapes at once
    // (a handle or rotation drag, the rotate page) gets a snapshot of the layer instead, so that
    // its undo gives every shape back.
    if (record->Empty && !Engine->GetSelectionList().empty()) return std::make_unique<TUndoChange>(Engine);
    return record;
}

void TUndoHelper::Push(std::unique_ptr<TUndo> record, bool fresh) {
    if (fresh && Partner) Partner->Clear();
    List.Add(std::move(record));
    ReportState();
}

void TUndoHelper::Pop() {
    if (List.Count() == 0) return;
    std::unique_ptr<TUndo> record = List.Remove(List.GetItem(List.Count() - 1));
    record->PushInverse(Partner);
    record->Apply(Engine->GetControlLayer());
    record.reset();
    ReportState();
}

void TUndoHelper::Clear() {
    List.FreeAll();
    ReportState();
}

void TUndoHelper::ReportState() {
    if (!OnStateChange) return;
    const bool state = List.Count() > 0;
    if (state == LastState) return;
    LastState = state;
    OnStateChange(state);
}

} // namespace Design
