/*
 * Implements the designer's editing commands on a TDesign: aligning, spacing and centring the
 * selection, changing stacking order, moving, copying, rotating, resizing and mirroring, managing
 * layers, cutting against a contour shape, mapping shapes to grid cells, key nudges, zoom text,
 * colour and splitting outlines into light strips. Most commands take a copy of the selection as
 * raw pointers, push an undo record (PushMove or PushScale for in-place edits, a SaveUndo snapshot
 * when shapes are added, removed or reordered), change the shapes and end with MarkChanged. The
 * copy commands share MakeCopies, so their copies become the new selection with the frame bound to
 * the first. The cuts depend on design.ContourShape, chosen by ChooseContourShape and checked
 * again by ValidContourShape before each cut.
 */
#include "studio/vector/DesignCommands.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainterPath>

#include "platform/HostUi.h"
#include "studio/vector/Design.h"
#include "studio/vector/FengeTool.h"
#include "studio/vector/GraphicGroup.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"

namespace {

// Upper bound for the repeat count of the move and concentric copies; requests outside 1..200 are
// clamped, so 500 gives 200 rounds.
constexpr int MaxRepeat = 200;
// Upper bound for the concentric spacing; values are clamped to 0..200 before the sign for
// enlarging or shrinking is applied.
constexpr int MaxSpacing = 200;

// Returned by value, so callers keep a snapshot that stays intact when they later clear or rebuild
// the design's selection list.
std::vector<TGraphicBase*> SelectedShapes(TDesign& design) {
    return ShapePointers(design.GetSelectionList());
}

// A design without a view skips the notification; the shapes are still changed.
void MarkChanged(TDesign& design) {
    if (TDesignView* view = design.GetView()) view->Changed();
}

void FocusView(TDesign& design) {
    if (TDesignView* view = design.GetView()) view->SetFocus();
}

// Null when there is no view; the null collection is then passed on to AttachCollection.
TLayerCollection* ViewCollection(TDesign& design) {
    TDesignView* view = design.GetView();
    return view ? view->GetLayerCollection() : nullptr;
}

// A shape's outline box in canvas pixels as (left, top, right, bottom), right and bottom
// exclusive.
struct TBox {
    // Built from a QRect's x, y, width and height, so a box at x = 10 with width 5 gives Left 10
    // and Right 15.
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Filled through GetRegionBox, so the box is the shape's region box rather than its bounds rect.
TBox RegionBox(TGraphicBase* shape) {
    QRect r;
    shape->GetRegionBox(r);
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// Appends a copy of the shape to the layer and adds it to the selection.
void AppendSelected(TDesign& design, TLayer* layer, std::unique_ptr<TGraphicBase> shape) {
    // OffsetCopy and Clone can yield null; such a copy is skipped and nothing is selected for it.
    if (!shape) return;
    AttachCollection(shape.get(), ViewCollection(design));
    shape->UpdateTransformation();
    // The raw pointer is taken before the move, because the unique_ptr is empty once the layer
    // owns the shape.
    TGraphicBase* placed = shape.get();
    layer->Add(std::move(shape));
    design.SetSelected(placed, true);
}

// Working clones of the selection, in selection order; shapes that cannot be cloned are left out.
std::vector<std::unique_ptr<TGraphicBase>> CloneShapes(const std::vector<TGraphicBase*>& shapes) {
    // The result can be shorter than the selection, so callers must not pair clones with selection
    // indices.
    std::vector<std::unique_ptr<TGraphicBase>> out;
    for (TGraphicBase* shape : shapes)
        if (auto c = shape->Clone()) out.push_back(std::move(c));
    return out;
}

// The copy commands' common frame: an undo snapshot (when asked), working clones of the selection,
// the selection emptied; `make` then places the copies. False without a selection or layer.
template <class F> bool MakeCopies(TDesign& design, bool saveUndo, F make) {
    // The snapshot copy is taken before ClearSelection, which would otherwise empty the list the
    // clones come from.
    const std::vector<TGraphicBase*> selection = SelectedShapes(design);
    if (selection.empty()) return false;
    TLayer* layer = design.GetCurrentLayer();
    if (!layer) return false;
    // The undo snapshot is taken before any copy exists, so undoing removes every copy placed by
    // the callback.
    if (saveUndo) design.SaveUndo();
    // The clones belong to no layer: the callback either moves them into the layer or appends
    // clones of them, and any left in the vector are freed when MakeCopies returns.
    std::vector<std::unique_ptr<TGraphicBase>> clones = CloneShapes(selection);
    design.ClearSelection();
    make(layer, clones);
    // The copies are the selection now: the frame goes with them, so that its handles and the
    // records it takes name the shapes that are selected.
    const std::vector<TShapeRef>& copies = design.GetSelectionList();
    // The frame is unbound when the callback placed nothing; the command still returns true in
    // that case.
    design.BindSelectionFrame(copies.empty() ? nullptr : copies.front());
    MarkChanged(design);
    return true;
}

// Assumes lo <= hi; for example Clamp(0, 1, 200) is 1 and Clamp(350, 1, 200) is 200.
int Clamp(int v, int lo, int hi) {
    return std::min(std::max(v, lo), hi);
}

// Called before a layer is freed so that ContourShape is not left naming one of its shapes;
// IndexOf >= 0 means the shape is in that layer.
void ForgetContourIfIn(TDesign& design, TLayer* layer) {
    if (design.ContourShape && layer && layer->IndexOf(design.ContourShape) >= 0)
        design.ContourShape = nullptr;
}

// Several layers can carry the Current flag at once (SelectLayers sets one per chosen item); this
// takes the lowest index, or -1 when none is current.
int FirstCurrentLayerIndex(TControlLayer* control) {
    for (int i = 0; i < control->GetCount(); ++i)
        if (control->GetLayer(i)->Current) return i;
    return -1;
}

// Undo records name their drawing layer by its index: once layers are freed or reordered, a
// record would put its shapes back into another layer, so both stacks are emptied.
void LayersRenumbered(TDesign& design) {
    design.ClearUndo();
}

// An out-of-range index, such as -1, leaves no layer current.
void MakeOnlyCurrent(TControlLayer* control, int index) {
    for (int i = 0; i < control->GetCount(); ++i)
        control->GetLayer(i)->Current = (i == index);
}

// The whole pixels a region covers, sampled at integer points: left and top rounded up, right and
// bottom (exclusive) the first integer at or past the edge.
QRect PixelBox(const QPainterPath& region) {
    // Empty paths and zero-extent bounds give an empty QRect, which ClipLinePoints rejects.
    // Example: bounds from x 2.3 to 7.0 give l = 3 and r = 7, a box 4 pixels wide.
    if (region.isEmpty()) return {};
    const QRectF b = region.boundingRect();
    if (b.width() <= 0 || b.height() <= 0) return {};
    const int l = int(std::ceil(b.left())), t = int(std::ceil(b.top()));
    const int r = int(std::ceil(b.right())), bo = int(std::ceil(b.bottom()));
    if (r <= l || bo <= t) return {};
    return QRect(l, t, r - l, bo - t);
}

} // namespace

// ---- Align, distribute, centre ----------------------------------------------------------------

void AlignSelection(TDesign& design, TAlignKind kind) {
    // The first selected shape is the reference; each shape's box is read before that shape moves,
    // and the reference itself moves by 0 for the edge cases.
    const std::vector<TGraphicBase*> selection = SelectedShapes(design);
    if (selection.empty()) return;
    // The move record is pushed before any shape changes, so it can hold the old positions.
    design.GetUndoStack().PushMove();
    const TBox ref = RegionBox(selection.front());
    for (TGraphicBase* shape : selection) {
        const TBox box = RegionBox(shape);
        switch (kind) {
        case TAlignKind::Left:
            shape->MoveBy(float(ref.Left - box.Left), 0);
            break;
        case TAlignKind::Right:
            shape->MoveBy(float(ref.Right - box.Right), 0);
            break;
        case TAlignKind::Top:
            shape->MoveBy(0, float(ref.Top - box.Top));
            break;
        case TAlignKind::Bottom:
            shape->MoveBy(0, float(ref.Bottom - box.Bottom));
            break;
        case TAlignKind::HorzCenter:
            // Centres use integer division: a reference from 0 to 10 has centre 5, a box from 20
            // to 24 has centre 22, so that shape moves by -17.
            if (shape != selection.front())
                shape->MoveBy(float((ref.Left + ref.Right) / 2 - (box.Left + box.Right) / 2), 0);
            break;
        case TAlignKind::VertCenter:
            if (shape != selection.front())
                shape->MoveBy(0, float((ref.Top + ref.Bottom) / 2 - (box.Top + box.Bottom) / 2));
            break;
        }
    }
    MarkChanged(design);
}

void DistributeSelection(TDesign& design, bool horizontal) {
    // Spaces the leading edges (left or top) evenly between the lowest and highest; sizes are not
    // considered, so the gaps between shapes differ when their sizes differ.
    const std::vector<TGraphicBase*> selection = SelectedShapes(design);
    const int count = int(selection.size());
    if (count < 2) return;
    design.GetUndoStack().PushMove();
    struct TItem {
        TGraphicBase* Shape;
        int Edge;
    };
    std::vector<TItem> items;
    for (TGraphicBase* shape : selection) {
        const TBox box = RegionBox(shape);
        items.push_back({shape, horizontal ? box.Left : box.Top});
    }
    // The stable sort keeps selection order among shapes with equal edges.
    std::stable_sort(items.begin(), items.end(),
                     [](const TItem& a, const TItem& b) { return a.Edge < b.Edge; });
    const int first = items.front().Edge;
    // Integer step: edges 0, 7 and 25 with three shapes give step 12, so the middle shape moves to
    // 12 and the last by -1 to 24; the first never moves.
    const int step = (items.back().Edge - first) / (count - 1);
    for (int i = 1; i < count; ++i) {
        const float d = float(first + i * step - items[i].Edge);
        if (horizontal)
            items[i].Shape->MoveBy(d, 0);
        else
            items[i].Shape->MoveBy(0, d);
    }
    MarkChanged(design);
}

void CenterSelectionOnCanvas(TDesign& design, QSize canvas, bool horizontal) {
    const std::vector<TGraphicBase*> selection = SelectedShapes(design);
    if (selection.empty()) return;
    // The union box of all selected shapes is centred as one block, so their relative positions
    // are kept.
    TBox u = RegionBox(selection.front());
    for (TGraphicBase* shape : selection) {
        const TBox b = RegionBox(shape);
        u = {std::min(u.Left, b.Left), std::min(u.Top, b.Top), std::max(u.Right, b.Right),
             std::max(u.Bottom, b.Bottom)};
    }
    // Example: canvas width 100, union from 10 to 30: (100 + 10 - 30) / 2 - 10 = 30, so the union
    // moves to 40..60.
    const int d = horizontal ? (canvas.width() + u.Left - u.Right) / 2 - u.Left
                             : (canvas.height() + u.Top - u.Bottom) / 2 - u.Top;
    design.GetUndoStack().PushMove();
    for (TGraphicBase* shape : selection)
        shape->MoveBy(horizontal ? float(d) : 0.f, horizontal ? 0.f : float(d));
    MarkChanged(design);
}

void CenterAllLayersOnCanvas(TDesign& design, QSize canvas, bool horizontal) {
    // Uses the bounds of all layers and shifts them together through MoveAll, with the same
    // centring formula as the selection version.
    TControlLayer* control = design.GetControlLayer();
    if (!control || control->GetCount() == 0) return;
    QRect r;
    control->GetBoundsRect(r);
    const int left = r.x(), right = r.x() + r.width(), top = r.y(), bottom = r.y() + r.height();
    if (horizontal)
        control->MoveAll(float((canvas.width() + left - right) / 2 - left), 0);
    else
        control->MoveAll(0, float((canvas.height() + top - bottom) / 2 - top));
    MarkChanged(design);
}

// ---- Arrange ------------------------------------------------------------------------------------

void ArrangeSelection(TDesign& design, TArrangeKind kind) {
    // The list is compared against the layer's items, so selected shapes from other layers are
    // ignored.
    const std::vector<TShapeRef>& selection = design.GetSelectionList();
    if (selection.empty()) return;
    TLayer* layer = design.GetCurrentLayer();
    if (!layer) return;
    // The selected shapes of the layer in layer order.
    std::vector<int> indices;
    for (int i = 0; i < layer->GetCount(); ++i)
        if (std::find(selection.begin(), selection.end(), layer->GetItem(i)) != selection.end())
            indices.push_back(i);
    if (indices.empty()) return;
    const int count = layer->GetCount();
    // A block already at the end it goes to stays where it is (and leaves no record).
    const int selected = int(indices.size());
    // These checks detect a block already at its target end: for SendToBack with two selected
    // shapes at indices 0 and 1, the last index equals selected - 1, so nothing changes.
    if (kind == TArrangeKind::SendBackward && indices.front() == 0) return;
    if (kind == TArrangeKind::BringForward && indices.back() == count - 1) return;
    if (kind == TArrangeKind::SendToBack && indices.back() == selected - 1) return;
    if (kind == TArrangeKind::BringToFront && indices.front() == count - selected) return;
    // The shapes change places: the older records name shapes by index, so the new order gets a
    // record of its own (its undo puts the old order back and those records name the right shapes).
    design.SaveUndo();

    // Take the shapes out in layer order; `lastAt` is where the last one was taken from.
    std::vector<std::unique_ptr<TGraphicBase>> block;
    int lastAt = 0;
    for (size_t k = 0; k < indices.size(); ++k) {
        // Each removal shifts later shapes down by one, so the k-th selected shape now sits at
        // indices[k] - k; for indices 2 and 5 the removals happen at 2 and then 4.
        lastAt = indices[k] - int(k);
        block.push_back(layer->Remove(layer->GetItem(lastAt)));
    }
    int at = 0;
    switch (kind) {
    case TArrangeKind::BringToFront:
        at = layer->GetCount();
        break;
    case TArrangeKind::SendToBack:
        at = 0;
        break;
    case TArrangeKind::SendBackward:
        // The shape just before the first selected one keeps its index after removal, so inserting
        // at that index puts the block in front of it.
        at = indices.front() - 1;
        break;
    case TArrangeKind::BringForward:
        // After removal the shape that followed the last selected one sits at lastAt; inserting at
        // lastAt + 1 puts the block just after it, and this never exceeds the remaining count.
        at = lastAt + 1;
        break;
    }
    // The block is reinserted contiguously and in its original relative order.
    for (auto& shape : block)
        layer->Insert(at++, std::move(shape));
    MarkChanged(design);
}

// ---- Move page ----------------------------------------------------------------------------------

void MoveSelection(TDesign& design, int h, int v) {
    // Moves in place by whole pixels; the view then takes the focus back so keys reach it.
    const std::vector<TGraphicBase*> selection = SelectedShapes(design);
    if (selection.empty()) return;
    design.GetUndoStack().PushMove();
    for (TGraphicBase* shape : selection)
        shape->MoveBy(float(h), float(v));
    FocusView(design);
    MarkChanged(design);
}

void MoveSelectionCopies(TDesign& design, int h, int v, int repeat) {
    // Each round moves the working clone again and appends a clone of it, so with h = 10 and
    // repeat 3 copies land at +10, +20 and +30; the originals stay.
    repeat = Clamp(repeat, 1, MaxRepeat);
    const bool done = MakeCopies(design, true, [&](TLayer* layer, auto& clones) {
        for (int n = 0; n < repeat; ++n)
            for (auto& clone : clones) {
                clone->MoveBy(float(h), float(v));
                AppendSelected(design, layer, clone->Clone());
            }
    });
    // The focus goes to the view only when copies were made.
    if (done) FocusView(design);
}

std::unique_ptr<TGraphicBase> OffsetCopy(const TGraphicBase& shape, float k) {
    std::unique_ptr<TGraphicBase> copy = shape.Clone();
    if (!copy) return nullptr;
    // Lines are shifted diagonally by k rather than scaled.
    if (dynamic_cast<TLine*>(copy.get())) {
        copy->MoveBy(k, k);
        return copy;
    }
    const double w = copy->Width, h = copy->Height;
    const double norm = w * w + h * h;
    // A shape without extent has no size to grow; its scale is left alone rather than divided by 0.
    if (norm <= 0) return copy;
    // The angle is negated and converted from degrees to radians for the projection below.
    const double theta = -double(copy->Angle) * std::numbers::pi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    // At angle 0 this is k(w + h)/(w² + h²): a 50 × 50 shape with k = 10 gives g = 10·100/5000 =
    // 0.2, so each scale factor grows by 0.4.
    const double g = (k * (c + s) * w + k * (c - s) * h) / norm;
    copy->SetScale({float(copy->Scale.X + 2 * g), float(copy->Scale.Y + 2 * g)});
    return copy;
}

void ConcentricCopy(TDesign& design, int spacing, bool enlarge, int repeat) {
    repeat = Clamp(repeat, 1, MaxRepeat);
    spacing = Clamp(spacing, 0, MaxSpacing);
    // A negative k shrinks the copies; spacing 0 gives copies of the same size.
    const int k = enlarge ? spacing : -spacing;
    MakeCopies(design, true, [&](TLayer* layer, auto& clones) {
        // Every round starts from the same working clone with offset k·i, so the copies step
        // outwards by spacing, 2·spacing and so on.
        for (int i = 1; i <= repeat; ++i)
            for (auto& clone : clones)
                AppendSelected(design, layer, OffsetCopy(*clone, float(k * i)));
    });
}

// ---- Rotate page --------------------------------------------------------------------------------

bool ParseAngleText(const QString& text, float& angle) {
    // Surrounding whitespace is allowed; text that is not a number, as well as infinity or NaN, is
    // rejected and leaves angle unchanged.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    angle = float(v);
    return true;
}

bool RotateSelection(TDesign& design, const QString& angleText, int anchor) {
    float angle = 0;
    // False on bad text or an empty selection lets the caller report the failure; the anchor is
    // passed on to RotateAbout as given.
    if (!ParseAngleText(angleText, angle)) return false;
    const std::vector<TGraphicBase*> selection = SelectedShapes(design);
    if (selection.empty()) return false;
    design.GetUndoStack().PushScale();
    for (TGraphicBase* shape : selection)
        shape->RotateAbout(anchor, angle);
    MarkChanged(design);
    return true;
}

bool RotateSelectionCopies(TDesign& design, const QString& angleText, int anchor) {
    float angle = 0;
    if (!ParseAngleText(angleText, angle)) return false;
    // The clones are rotated and then moved into the layer, so the originals stay and the rotated
    // copies become the selection.
    return MakeCopies(design, true, [&](TLayer* layer, auto& clones) {
        for (auto& clone : clones) {
            clone->RotateAbout(anchor, angle);
            AppendSelected(design, layer, std::move(clone));
        }
    });
}

// ---- Size page of the property sheet -----------------------------------------------------------

void ResizeShapesTo(const std::vector<TGraphicBase*>& shapes, int w, int h) {
    for (TGraphicBase* shape : shapes) {
        // The transformation is refreshed first so the bounds reflect the current scale and angle,
        // then refreshed again after the resize.
        shape->UpdateTransformation();
        QRect bounds;
        shape->GetBoundsRect(bounds);
        // A shape without a box of its own cannot be scaled along that side.
        const float dsx = shape->Width > 0 ? float(w - bounds.width()) / shape->Width : 0.0f;
        const float dsy = shape->Height > 0 ? float(h - bounds.height()) / shape->Height : 0.0f;
        shape->ResizeBy(dsx, dsy);
        shape->UpdateTransformation();
    }
}

void ResizeSelectionTo(TDesign& design, int w, int h) {
    const std::vector<TGraphicBase*> selection = SelectedShapes(design);
    if (selection.empty()) return;
    design.GetUndoStack().PushScale();
    ResizeShapesTo(selection, w, h);
    // The frame is rebound to the first shape so its handles follow the new size.
    design.BindSelectionFrame(selection.front());
    MarkChanged(design);
}

// ---- Mirror page --------------------------------------------------------------------------------

namespace {
void Flip(TGraphicBase* shape, bool horizontal, bool vertical) {
    // With both flags the horizontal flip comes first, then the vertical one.
    if (horizontal) shape->FlipHorizontal();
    if (vertical) shape->FlipVertical();
}
} // namespace

void MirrorSelection(TDesign& design, bool horizontal, bool vertical) {
    const std::vector<TGraphicBase*> selection = SelectedShapes(design);
    if (selection.empty()) return;
    design.GetUndoStack().PushScale();
    for (TGraphicBase* shape : selection)
        Flip(shape, horizontal, vertical);
    MarkChanged(design);
}

void MirrorSelectionCopies(TDesign& design, bool horizontal, bool vertical) {
    MakeCopies(design, true, [&](TLayer* layer, auto& clones) {
        for (auto& clone : clones) {
            Flip(clone.get(), horizontal, vertical);
            AppendSelected(design, layer, std::move(clone));
        }
    });
}

// ---- Layers page --------------------------------------------------------------------------------

void SelectLayers(TDesign& design, const std::vector<int>& selectedItems) {
    // The shape selection is emptied before the current layers change; indices outside the layer
    // range are ignored.
    TControlLayer* control = design.GetControlLayer();
    if (!control) return;
    design.ClearSelection();
    for (int i = 0; i < control->GetCount(); ++i)
        control->GetLayer(i)->Current = false;
    for (int item : selectedItems)
        if (item >= 0 && item < control->GetCount()) control->GetLayer(item)->Current = true;
    MarkChanged(design);
}

void SetLayersVisible(TDesign& design, const std::vector<bool>& checks) {
    TControlLayer* control = design.GetControlLayer();
    if (!control) return;
    // A shorter checks vector leaves the remaining layers unchanged; extra entries are ignored.
    for (int i = 0; i < control->GetCount() && i < int(checks.size()); ++i)
        control->GetLayer(i)->Visible = checks[size_t(i)];
    MarkChanged(design);
}

void AddNewLayer(TDesign& design) {
    TControlLayer* control = design.GetControlLayer();
    if (!control) return;
    design.ClearSelection();
    // The layer is created with an empty name; NewLayer decides what to do with it.
    control->NewLayer(QString());
    MarkChanged(design);
}

int DeleteLayer(TDesign& design, const std::vector<int>& selectedItems) {
    TControlLayer* control = design.GetControlLayer();
    if (!control || control->GetCount() == 0) return -1;
    design.ClearSelection();
    design.BindSelectionFrame(nullptr);
    // The only layer is never removed: its shapes are cleared, a fresh first layer is created and
    // 0 is returned.
    if (control->GetCount() == 1) {
        design.ContourShape = nullptr;
        control->Clear();
        control->NewLayer(QStringLiteral("第1层"));
        LayersRenumbered(design);
        MarkChanged(design);
        return 0;
    }
    int victim = -1;
    // Only the highest valid selected index is deleted, so a single call frees at most one layer.
    for (int item : selectedItems)
        if (item >= 0 && item < control->GetCount()) victim = std::max(victim, item);
    // No selected item: no layer is named, so none is freed.
    if (victim < 0) return -1;
    ForgetContourIfIn(design, control->GetLayer(victim));
    control->Delete(victim);
    LayersRenumbered(design);
    // After the deletion the last layer becomes the only current one and its index is returned.
    MakeOnlyCurrent(control, control->GetCount() - 1);
    MarkChanged(design);
    return control->GetCount() - 1;
}

void MoveCurrentLayer(TDesign& design, bool up) {
    TControlLayer* control = design.GetControlLayer();
    if (!control || control->GetCount() < 2) return;
    const int count = control->GetCount();
    // Up means towards a higher index; nothing moves when the end layer in that direction is
    // current, even if a lower current layer could still move.
    if (up ? control->GetLayer(count - 1)->Current : control->GetLayer(0)->Current) return;
    const int cur = FirstCurrentLayerIndex(control);
    if (cur < 0) return;
    // The first current layer swaps places with its neighbour; the Current flag travels with the
    // layer object.
    control->Exchange(cur, up ? cur + 1 : cur - 1);
    LayersRenumbered(design);
    MarkChanged(design);
}

void MergeCurrentLayer(TDesign& design, bool intoPrevious) {
    TControlLayer* control = design.GetControlLayer();
    if (!control || control->GetCount() < 2) return;
    const int cur = FirstCurrentLayerIndex(control);
    if (cur < 0) return;
    TLayer* layer = control->GetLayer(cur);
    // An empty current layer is not merged and stays.
    if (layer->GetCount() == 0) return;
    const int target = intoPrevious ? cur - 1 : cur + 1;
    if (target < 0 || target >= control->GetCount()) return;
    // The merged shapes leave the layer (inside a group when there are several): nothing of the
    // selection may keep pointing at them.
    design.ClearSelection();
    design.BindSelectionFrame(nullptr);
    // Several shapes are grouped so they enter the target as one item; a single shape is moved in
    // as it is.
    std::vector<std::unique_ptr<TGraphicBase>> shapes = layer->Clear();
    std::unique_ptr<TGraphicBase> merged;
    if (shapes.size() == 1) {
        merged = std::move(shapes.front());
    } else {
        merged = design.MakeGroup(std::move(shapes));
        if (merged) merged->SetSelected(false);
    }
    TLayer* into = control->GetLayer(target);
    if (merged) into->Add(std::move(merged));
    // The target is made current before the old layer is deleted: when merging into the next
    // layer, its index drops by one after Delete, but the flag stays with the layer.
    MakeOnlyCurrent(control, target);
    control->Delete(cur);
    LayersRenumbered(design);
    MarkChanged(design);
}

void ShowAllLayers(TDesign& design, bool visible) {
    TControlLayer* control = design.GetControlLayer();
    if (!control) return;
    for (int i = 0; i < control->GetCount(); ++i)
        control->GetLayer(i)->Visible = visible;
    MarkChanged(design);
}

// ---- Line and region cuts -----------------------------------------------------------------------

TGraphicBase* ChooseContourShape(TDesign& design, bool forRegionCut) {
    // The contour is forgotten first, so a rejected choice leaves none set.
    design.ContourShape = nullptr;
    const std::vector<TShapeRef>& selection = design.GetSelectionList();
    if (selection.size() != 1) return nullptr;
    TGraphicBase* shape = selection.front();
    const uint8_t code = shape->GetTypeCode();
    // Exactly one shape must be selected; lines never qualify and groups only for the region cut.
    if (code == tcLine || (!forRegionCut && code == tcGroup)) return nullptr;
    design.ContourShape = shape;
    return shape;
}

TGraphicBase* ValidContourShape(TDesign& design) {
    const TShapeRef contour = design.ContourShape;
    if (!contour) return nullptr;
    TControlLayer* control = design.GetControlLayer();
    const int cur = control ? FirstCurrentLayerIndex(control) : -1;
    // The contour must still belong to the first current layer; otherwise it is forgotten, which
    // covers deleted shapes and layer changes.
    if (cur < 0 || control->GetLayer(cur)->IndexOf(contour) < 0) {
        design.ContourShape = nullptr;
        return nullptr;
    }
    return contour;
}

namespace {
// The two messages of the cuts; the contour when the cut may run.
TGraphicBase* CheckCut(TDesign& design, HostUi* ui) {
    // A null ui makes the checks silent; the contour itself need not be selected, but at least one
    // other selected shape is required.
    TGraphicBase* contour = ValidContourShape(design);
    if (!contour) {
        if (ui) ui->Warning(QStringLiteral("请选择轮廓图形"));
        return nullptr;
    }
    const std::vector<TShapeRef>& selection = design.GetSelectionList();
    const bool others =
        std::any_of(selection.begin(), selection.end(), [&](TGraphicBase* s) { return s != contour; });
    if (!others) {
        if (ui) ui->Warning(QStringLiteral("请选择被剪切的线段"));
        return nullptr;
    }
    return contour;
}

void Report(const TGaugeCallback& gauge, int percent) {
    if (gauge) gauge(percent);
}
} // namespace

// The snapshot is taken once both checks pass, and the contour's region is built once for all
// lines.
bool CutLines(TDesign& design, HostUi* ui, const TGaugeCallback& gauge) {
    TGraphicBase* contour = CheckCut(design, ui);
    if (!contour) return false;
    design.SaveUndo();
    const QPainterPath region = contour->CreateRegion();
    Report(gauge, 0);
    const std::vector<TGraphicBase*> selection = ShapePointers(design.GetSelectionList());
    const int count = int(selection.size());
    for (int i = 0; i < count; ++i) {
        // Only TLine shapes other than the contour are clipped; other selected shapes are passed
        // over but still count for progress.
        if (selection[size_t(i)] != contour)
            if (auto* line = dynamic_cast<TLine*>(selection[size_t(i)])) design.ClipLine(region, line);
        Report(gauge, i * 100 / count);
    }
    Report(gauge, 100);
    MarkChanged(design);
    return true;
}

bool CutRegion(TDesign& design, bool deleteInside, HostUi* ui, const TGaugeCallback& gauge) {
    TGraphicBase* contour = CheckCut(design, ui);
    if (!contour) return false;
    TLayer* layer = design.GetCurrentLayer();
    if (!layer || layer->GetCount() == 0) return false;
    design.SaveUndo();
    const QPainterPath region = contour->CreateRegion();
    Report(gauge, 0);
    // The frame lets go before any shape it may be bound to is freed.
    design.BindSelectionFrame(nullptr);
    // The list is emptied directly while the shapes keep their selected flags, which the loop
    // below reads through GetSelected.
    design.GetSelectionList().clear();
    const int count = layer->GetCount();
    // Walking backwards lets Delete(i) remove an item without shifting any not yet visited.
    for (int i = count - 1; i >= 0; --i) {
        TGraphicBase* shape = layer->GetItem(i);
        if (shape != contour && shape->GetSelected()) {
            QRect box;
            shape->GetBoundsRect(box);
            // An empty bounds box is widened to one pixel so a point-like shape can still meet the
            // region.
            if (box.isEmpty()) box = QRect(box.topLeft(), QSize(1, 1));
            // Intersecting counts as inside, so a shape that crosses the contour edge is treated
            // the same as one wholly inside.
            const bool inside = region.intersects(QRectF(box));
            if (inside == deleteInside)
                layer->Delete(i);
            else
                design.SetSelected(shape, true);
        }
        Report(gauge, i * 100 / count);
    }
    // Survivors were reselected in the loop; the contour is added last so it stays available for
    // another cut.
    design.SetSelected(contour, true);
    Report(gauge, 100);
    MarkChanged(design);
    return true;
}

// Screen coordinates with y down: 0 right-down, 1 left-down, 2 right-up, 3 left-up, 4 straight up,
// 5 straight left. Straight down, straight right and equal points fall through to 0.
int LineDirectionClass(QPoint p1, QPoint p2) {
    if (p2.x() > p1.x() && p2.y() > p1.y()) return 0;
    if (p2.x() < p1.x() && p2.y() > p1.y()) return 1;
    if (p2.x() > p1.x() && p2.y() < p1.y()) return 2;
    if (p2.x() < p1.x() && p2.y() < p1.y()) return 3;
    if (p2.x() == p1.x() && p2.y() < p1.y()) return 4;
    if (p2.y() == p1.y() && p2.x() < p1.x()) return 5;
    return 0;
}

bool ClipLinePoints(const QRect& box, QPoint p1, QPoint p2, QPoint& q1, QPoint& q2) {
    // Picks corners of the clipped box so the new segment keeps the original direction; an empty
    // box means no overlap and leaves the line alone.
    if (box.isEmpty()) return false;
    const int cls = LineDirectionClass(p1, p2);
    const int l = box.x(), t = box.y();
    // The last pixel column and row inside the box.
    const int r = box.x() + box.width() - 1, b = box.y() + box.height() - 1;
    // A one-pixel-wide box is a vertical run: bottom to top for class 4, top to bottom otherwise.
    if (box.width() == 1) {
        q1 = cls == 4 ? QPoint(l, b) : QPoint(l, t);
        q2 = cls == 4 ? QPoint(l, t) : QPoint(l, b);
        return true;
    }
    if (box.height() == 1) {
        q1 = cls == 5 ? QPoint(r, t) : QPoint(l, t);
        q2 = cls == 5 ? QPoint(l, t) : QPoint(r, t);
        return true;
    }
    // Example: (0,0) to (10,5) is class 0; a box at x 2, y 1, 4 × 3 gives q1 (2,1) and q2 (5,3).
    switch (cls) {
    case 0:
        q1 = {l, t}, q2 = {r, b};
        return true;
    case 1:
        q1 = {r, t}, q2 = {l, b};
        return true;
    case 2:
        q1 = {l, b}, q2 = {r, t};
        return true;
    case 3:
        q1 = {r, b}, q2 = {l, t};
        return true;
    default:
        // Classes 4 and 5 with a box wider and taller than one pixel have no matching corner pair,
        // so the line is kept unchanged.
        return false;
    }
}

void TDesign::ClipLine(const QPainterPath& region, TLine* line) {
    if (!line) return;
    // The line's own region intersected with the contour region, turned into whole pixels, is the
    // part that survives.
    const QRect box = PixelBox(line->CreateRegion().intersected(region));
    TArrayOfPoint pts;
    line->GetScreenPoints(pts);
    // Only the first two screen points are used as the segment's ends.
    if (pts.size() < 2) return;
    QPoint q1, q2;
    if (!ClipLinePoints(box, pts[0], pts[1], q1, q2)) return;
    line->SetEndPoints({FixedFromInt(q1.x()), FixedFromInt(q1.y())},
                       {FixedFromInt(q2.x()), FixedFromInt(q2.y())});
}

// ---- Mapping to grid cells ----------------------------------------------------------------------

bool MapSelectionToCells(TDesign& design, const QRect& cells, int gridLayer, HostUi* ui) {
    const std::vector<TGraphicBase*> selection = SelectedShapes(design);
    // QRect's bottom and right are inclusive, hence the + 1; 64-bit math keeps rows × cols from
    // overflowing.
    const int64_t rows = int64_t(cells.bottom()) - cells.top() + 1;
    const int64_t cols = int64_t(cells.right()) - cells.left() + 1;
    // An empty selection matches only an empty rect, in which case nothing is assigned and true is
    // returned.
    if (rows < 0 || cols < 0 || rows * cols != int64_t(selection.size())) {
        if (ui) ui->Warning(QStringLiteral("网格不匹配"));
        return false;
    }
    // Cells are filled row by row in selection order: with 3 columns, shape k = 4 gets row top + 1
    // and column left + 1.
    for (size_t k = 0; k < selection.size(); ++k) {
        TGraphicBase* shape = selection[k];
        shape->SetGridRow(cells.top() + int(int64_t(k) / cols));
        shape->SetGridCol(cells.left() + int(int64_t(k) % cols));
        shape->SetDataLayer(gridLayer);
    }
    MarkChanged(design);
    return true;
}

// ---- Keys ---------------------------------------------------------------------------------------

void MoveSelectionByKeys(TDesign& design, int dx, int dy) {
    // In perspective mode the corner points move instead of the shapes, and the scale record is
    // pushed only when exactly one shape is selected.
    if (design.EditMode == emPerspective) {
        // The perspective group is the one selected shape: its record keeps the corners.
        if (design.GetSelectionList().size() == 1) design.GetUndoStack().PushScale();
        for (TFloatPoint& p : design.PerspectiveCorners) {
            p.X += dx;
            p.Y += dy;
        }
        design.SyncPerspectiveCorners(false);
        MarkChanged(design);
        return;
    }
    const std::vector<TGraphicBase*> selection = SelectedShapes(design);
    if (selection.empty()) return;
    // Each key press pushes its own move record before the shapes move.
    design.GetUndoStack().PushMove();
    for (TGraphicBase* shape : selection)
        shape->MoveBy(float(dx), float(dy));
    design.BindSelectionFrame(selection.front());
    MarkChanged(design);
}

void ResizeSelectionByKeys(TDesign& design, int dx, int dy) {
    const std::vector<TGraphicBase*> selection = SelectedShapes(design);
    if (selection.empty()) return;
    design.GetUndoStack().PushScale();
    for (TGraphicBase* shape : selection) {
        // One pixel of the shape's own size; a side without extent is not resized (no division by 0).
        const float sx = shape->Width > 0 ? float(dx) / shape->Width : 0.f;
        const float sy = shape->Height > 0 ? float(dy) / shape->Height : 0.f;
        shape->ResizeBy(sx, sy);
    }
    design.BindSelectionFrame(selection.front());
    MarkChanged(design);
}

void SelectNeighbourShape(TDesign& design, bool next) {
    const std::vector<TShapeRef>& selection = design.GetSelectionList();
    if (selection.empty()) return;
    TLayer* layer = design.GetCurrentLayer();
    if (!layer || layer->GetCount() == 0) return;
    // The neighbour is found from the first selected shape; if it is not in the current layer
    // nothing changes.
    int a = layer->IndexOf(selection.front());
    if (a < 0) return;
    const int last = layer->GetCount() - 1;
    // The index wraps: past the last shape comes the first, before the first comes the last.
    a = next ? (a >= last ? 0 : a + 1) : (a <= 0 ? last : a - 1);
    // Every shape loses its selected flag, not only the first, so that none stays flagged outside
    // the selection list.
    design.ClearSelection();
    TGraphicBase* shape = layer->GetItem(a);
    design.SetSelected(shape, true);
    design.BindSelectionFrame(shape);
    MarkChanged(design);
}

// ---- Zoom and the scale box ---------------------------------------------------------------------

double ZoomInScale(double scale) {
    // Each step multiplies or divides by 1.1, clamped to the view's limits.
    return std::min(scale * 1.1, MaxViewScale);
}

double ZoomOutScale(double scale) {
    return std::max(scale / 1.1, MinViewScale);
}

QString ScaleBoxText(double scale) {
    // Rounded to a whole percent: 1.254 gives "125%".
    return QString::number(std::lround(scale * 100)) + QLatin1Char('%');
}

bool ScaleFromBoxText(const QString& text, double current, double& scale) {
    QString t = text;
    // Percent signs and spaces are stripped, so "150 %" reads as 150 and gives 1.5.
    t.remove(QLatin1Char('%')).remove(QLatin1Char(' '));
    if (t.isEmpty()) return false;
    bool ok = false;
    long value = t.toInt(&ok);
    if (!ok) value = -1;
    // Unparsable text or values outside 1..800 fall back to the current scale rounded to a
    // percent, so true is returned for any non-empty text.
    if (value < 1 || value > 800) value = std::lround(current * 100);
    scale = double(value) / 100.0;
    return true;
}

// ---- Colour -------------------------------------------------------------------------------------

void SetSelectionColour(TDesign& design, uint32_t colour, bool filled) {
    // Pen and brush get the same colour, and the filled flag is set with them.
    const std::vector<TGraphicBase*> selection = SelectedShapes(design);
    if (selection.empty()) return;
    for (TGraphicBase* shape : selection) {
        shape->SetPenColor(colour);
        shape->SetBrushColor(colour);
        shape->SetFilled(filled);
    }
    MarkChanged(design);
}

void SetSelectionFilled(TDesign& design, bool filled) {
    const std::vector<TGraphicBase*> selection = SelectedShapes(design);
    if (selection.empty()) return;
    for (TGraphicBase* shape : selection)
        shape->SetFilled(filled);
    MarkChanged(design);
}

// ---- Light strips

void TDengDaiHelper::SplitSelected(double amount, int size, bool bySpacing, int kind, uint32_t colour) {
    // Works on the current layer only; shapes are chosen by their selected flags rather than the
    // selection list.
    TLayer* layer = Engine->GetCurrentLayer();
    if (!layer) return;
    // Pictures, text, groups and LED panels have no outline to divide.
    auto divisible = [](const TGraphicBase* s) {
        const uint8_t code = s->GetTypeCode();
        return s->GetSelected() && !(code >= 7 && code <= 10) && code != 12 && code != 13;
    };
    // The groups take other indices than the outlines they replace, which the records taken
    // before name: the split gets a record of its own (taken while the outlines are selected).
    for (int i = 0; i < layer->GetCount(); ++i)
        if (divisible(layer->GetItem(i))) {
            Engine->SaveUndo();
            break;
        }
    Engine->BindSelectionFrame(nullptr);
    Engine->GetSelectionList().clear();
    std::vector<std::unique_ptr<TGraphicBase>> sources;
    // Removing from the end keeps the indices of shapes not yet visited valid.
    for (int i = layer->GetCount() - 1; i >= 0; --i) {
        TGraphicBase* s = layer->GetItem(i);
        if (!divisible(s)) continue;
        sources.push_back(layer->Remove(s));
    }
    Engine->ClearSelection();
    TFengeTool divider;
    // Walking the sources backwards restores their original layer order as the results are
    // appended to the end of the layer.
    for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
        std::unique_ptr<TGraphicBase>& source = *it;
        divider.Source = source.get();
        // By spacing, amount is the step and size a fixed-point value; by count, amount is rounded
        // to the number of pieces.
        std::unique_ptr<TGraphicBaseList> pieces =
            bySpacing ? divider.DivideByStep(kind, FixedFromInt(size), colour, amount)
                      : divider.DivideByCount(kind, RoundInt(amount), colour, FixedFromInt(size));
        std::vector<std::unique_ptr<TGraphicBase>> shapes = pieces->Clear();
        for (auto& piece : shapes) {
            // Each piece inherits its source's grid cell so the group keeps its place in a grid
            // mapping.
            piece->SetGridRow(source->GetGridRow());
            piece->SetGridCol(source->GetGridCol());
        }
        std::unique_ptr<TGroup> group = Engine->MakeGroup(std::move(shapes));
        if (!group) {
            // Nothing came of the outline: the shape stays rather than vanish.
            TGraphicBase* raw = source.get();
            layer->Add(std::move(source));
            Engine->SetSelected(raw, true);
            continue;
        }
        group->SetSelected(true);
        TGraphicBase* raw = group.get();
        layer->Add(std::move(group));
        Engine->SetSelected(raw, true);
    }
    divider.Source = nullptr;
    // Sources put back were moved out and are null here; only consumed outlines, freed by the
    // clear below, are compared with the contour.
    for (auto& source : sources)
        if (source && Engine->ContourShape == source.get()) Engine->ContourShape = nullptr;
    sources.clear();
}
