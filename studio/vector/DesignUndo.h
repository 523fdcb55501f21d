#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "studio/grid/CustomObjectList.h"
#include "studio/vector/GraphicBaseList.h"
#include "studio/vector/ShapeTransform.h"

class TControlLayer;
class TLayer;
class TGraphicBase;

// The designer's undo and redo. The grid editor has a class of the same name (`TUndo`), so the
// designer's records live in a namespace of their own.
namespace Design {

/// What the undo stacks need from the designer's editing engine: the current drawing layer, the
/// control layer holding the drawing layers, the selection list and the selection frame.
class TUndoEngine {
public:
    virtual ~TUndoEngine() = default;
    /// Index of the current drawing layer in the control layer; -1 when there is none.
    virtual int GetCurrentLayerIndex() = 0;
    virtual TControlLayer* GetControlLayer() = 0;
    /// The selected shapes (not owned).
    virtual std::vector<TShapeRef>& GetSelectionList() = 0;
    /// Binds the selection frame to the shape; null unbinds it.
    virtual void BindSelectionFrame(TGraphicBase* shape) = 0;
};

class TUndoHelper;

/// One undo record: the drawing layer it belongs to and the indices, within that layer, of the
/// shapes that were selected when it was taken (layer order).
///
/// A record is taken from the engine's present state: the current layer and its selection. The
/// partner record of one being undone or redone is taken instead on that record's target (its
/// layer and, for moves and scales, its shapes), which may no longer be the current ones: undoing
/// a redo then gives back exactly what the redo changed.
class TUndo {
public:
    /// Taken on the current layer, or on the target record's layer when one is given.
    explicit TUndo(TUndoEngine* engine, const TUndo* target = nullptr);
    virtual ~TUndo() = default;
    TUndo(const TUndo&) = delete;
    TUndo& operator=(const TUndo&) = delete;

    TUndoEngine* Engine = nullptr;
    int32_t LayerIndex = -1;
    std::vector<int32_t> SelectedIndices;

    /// Records the present state of what this record changes, as a record of the same kind, on
    /// the partner stack.
    virtual void PushInverse(TUndoHelper* partner);
    /// Puts the recorded state back.
    virtual void Apply(TControlLayer* controlLayer);

protected:
    /// The recorded layer when it still exists, otherwise null.
    TLayer* RecordedLayer(TControlLayer* controlLayer) const;
};

/// The positions of the selected shapes (a frame drag inside the frame, the move panel, the arrow
/// keys). The record keeps an exact copy of every shape, which its undo puts back in place: the
/// values stored, never a move back by the offset (which floating point would not give back).
class TUndoMove : public TUndo {
public:
    /// With a target: the positions of the target's shapes.
    explicit TUndoMove(TUndoEngine* engine, const TUndo* target = nullptr);
    std::vector<TSinglePoint> Positions;
    /// One exact copy per selected index (null for an index the layer did not reach).
    std::vector<std::unique_ptr<TGraphicBase>> Copies;
    void PushInverse(TUndoHelper* partner) override;
    void Apply(TControlLayer* controlLayer) override;
};

/// The geometry of the single selected shape (handles, skew, rotation, the rotate panel, a line's
/// end points, the size keys); empty when not exactly one shape was selected
/// (`TUndoHelper::PushScale` then records a layer snapshot). The record keeps an exact copy of the
/// shape, which its undo puts back in place: every value the shape had, its points included.
class TUndoScale : public TUndo {
public:
    /// With a target: the geometry of the target's shape, empty when the target is.
    explicit TUndoScale(TUndoEngine* engine, const TUndo* target = nullptr);
    float Angle = 0;
    TSinglePoint Pivot;
    TSinglePoint Position;
    TSinglePoint Scale;
    TSinglePoint Skew;
    bool Empty = true;
    std::unique_ptr<TGraphicBase> Copy;
    void PushInverse(TUndoHelper* partner) override;
    void Apply(TControlLayer* controlLayer) override;
};

/// A snapshot of the whole current layer: clones of its shapes, its masked flag and mask shape.
class TUndoChange : public TUndo {
public:
    /// With a target: a snapshot of the target's layer.
    explicit TUndoChange(TUndoEngine* engine, const TUndo* target = nullptr);
    TGraphicBaseList Shapes;
    uint8_t Masked = 0;
    int32_t MaskIndex = -1;
    void PushInverse(TUndoHelper* partner) override;
    void Apply(TControlLayer* controlLayer) override;
};

/// The records of one stack, oldest first (owned).
class TUndoList : public TCustomObjectList<TUndo> {
public:
    int32_t Limit = 10;
    /// Beyond the limit the oldest record is freed first, so the list keeps at most limit + 1.
    void Add(std::unique_ptr<TUndo> record);
};

/// One stack (undo or redo) and its partner.
class TUndoHelper {
public:
    explicit TUndoHelper(TUndoEngine* engine);
    TUndoHelper(const TUndoHelper&) = delete;
    TUndoHelper& operator=(const TUndoHelper&) = delete;

    TUndoList List;
    TUndoEngine* Engine = nullptr;
    /// Called with true when the stack stops being empty and false when it becomes empty.
    std::function<void(bool)> OnStateChange;
    bool LastState = false;
    /// The other stack (not owned).
    TUndoHelper* Partner = nullptr;

    /// A record of the present state; with a target record, of that record's layer and shapes.
    /// A record without a target is a new edit: it empties the partner (redo) stack, whose
    /// records describe states the edit has left behind.
    void PushChange(const TUndo* target = nullptr);
    void PushMove(const TUndo* target = nullptr);
    /// Without a target and with several shapes selected, a change record (`TUndoChange`).
    void PushScale(const TUndo* target = nullptr);
    /// Adds a record made beforehand (a drag's record, taken at the press and kept only once the
    /// drag changes something) as a new edit.
    void PushMade(std::unique_ptr<TUndo> record);
    /// A record of the present state, made but not added: a move, or a scale record (a change
    /// record with several shapes selected).
    std::unique_ptr<TUndo> MakeMove();
    std::unique_ptr<TUndo> MakeScale();
    /// Records the present state on the partner, then applies and frees the newest record.
    void Pop();
    void Clear();
    int GetCount() const { return List.Count(); }

private:
    /// Adds a record; `fresh` (a new edit rather than the partner of a popped record) empties
    /// the partner stack first.
    void Push(std::unique_ptr<TUndo> record, bool fresh);
    void ReportState();
};

} // namespace Design
