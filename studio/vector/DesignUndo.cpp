#include "studio/vector/DesignUndo.h"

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
    for (int32_t index : SelectedIndices)
        Positions.push_back(index >= 0 && index < layer->GetCount() ? layer->GetItem(index)->Position
                                                                    : TSinglePoint{});
}

void TUndoMove::PushInverse(TUndoHelper* partner) {
    if (partner) partner->PushMove(this);
}

void TUndoMove::Apply(TControlLayer* controlLayer) {
    TLayer* layer = RecordedLayer(controlLayer);
    if (!layer) return;
    for (size_t i = 0; i < SelectedIndices.size() && i < Positions.size(); ++i) {
        const int32_t index = SelectedIndices[i];
        if (index >= 0 && index < layer->GetCount()) layer->GetItem(index)->SetPosition(Positions[i]);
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
    std::vector<TGraphicBase*>& selection = Engine->GetSelectionList();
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
    Push(std::make_unique<TUndoChange>(Engine, target));
}

void TUndoHelper::PushMove(const TUndo* target) {
    Push(std::make_unique<TUndoMove>(Engine, target));
}

void TUndoHelper::PushScale(const TUndo* target) {
    auto record = std::make_unique<TUndoScale>(Engine, target);
    // A scale record holds the geometry of one shape. A change of several selected shapes at once
    // (a handle or rotation drag, the rotate page) gets a snapshot of the layer instead, so that
    // its undo gives every shape back.
    if (!target && record->Empty && !Engine->GetSelectionList().empty()) {
        PushChange();
        return;
    }
    Push(std::move(record));
}

void TUndoHelper::Push(std::unique_ptr<TUndo> record) {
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
