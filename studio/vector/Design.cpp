/*
 * Implements the editing controller of a vector drawing: it binds to a view, owns the control
 * layer that holds the drawing's layers, and turns presses, moves and releases into new shapes,
 * selections, line edits and rubber-band frame operations according to EditMode and DrawKind.
 * Mouse events are dispatched by EditMode to the Draw, Select, Node or Perspective handlers, and
 * drag feedback is drawn by a draw, change, draw-again pattern on an XOR canvas. Selection is a
 * list of shape references kept in step with each shape's selected mark and with the shape the
 * rubber band frames. Most structural commands record an undo state first, and Undo and Redo pop a
 * record, then reattach, prune and resynchronise the selection and frame.
 */
#include "studio/vector/Design.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <unordered_set>

#include <QPainter>

#include "platform/Polygons.h"
#include "studio/vector/GraphicBitmap.h"
#include "studio/vector/GraphicGroup.h"
#include "studio/vector/GraphicsExt.h"
#include "studio/vector/RubberBand.h"

namespace {

// The feedback of an entered or dragged point reaches this far each way (view pixels).
constexpr int HitHalf = 3;

// Returns 1 for zero; in the constraint helpers a zero difference always comes with a zero step
// length, so that case never moves a point.
int Sign(int v) {
    return v < 0 ? -1 : 1;
}

// Selects a shape known not to be in the selection yet (the list was just emptied).
void SelectNew(std::vector<TShapeRef>& selection, TGraphicBase* shape) {
    // Pushes without a duplicate check and leaves the rubber band alone, unlike
    // TDesign::SetSelected; callers rebind the frame afterwards.
    selection.push_back(shape);
    shape->SetSelected(true);
}

// Gathers a layer's shapes into a set so membership tests over the selection are constant time; a
// null layer gives an empty set, so every reference then tests as absent.
std::unordered_set<const TGraphicBase*> ShapesOf(const TLayer* layer) {
    std::unordered_set<const TGraphicBase*> out;
    if (layer)
        for (const TGraphicBase* shape : layer->Shapes)
            out.insert(shape);
    return out;
}

// The shape referred to is in a layer of the drawing (a freed one never is, whatever took its address).
bool HasShape(TControlLayer* controlLayer, const TShapeRef& shape) {
    // Searches every layer, not only the current one; a null control layer or an empty reference
    // counts as absent.
    if (!controlLayer || !shape) return false;
    for (int i = 0; i < controlLayer->GetCount(); ++i)
        if (controlLayer->GetLayer(i)->IndexOf(shape) >= 0) return true;
    return false;
}

} // namespace

// Recurses into group children and perspective members, so nested shapes take their scale and
// shift from the same collection as their container; a null shape is ignored.
void AttachCollection(TGraphicBase* shape, TLayerCollection* collection) {
    if (!shape) return;
    shape->LayerCollection = collection;
    if (auto* group = dynamic_cast<TGroup*>(shape))
        for (TGraphicBase* child : group->Children)
            AttachCollection(child, collection);
    if (auto* wrap = dynamic_cast<TProjectiveGroup*>(shape))
        for (TGraphicBase* member : wrap->Members)
            AttachCollection(member, collection);
}

// ---- Construction ---------------------------------------------------------------------------------

TDesign::TDesign(HostUi* ui) : Ui(ui) {
    // The rubber band gets the selection list by address, so it reads the same list the design
    // edits.
    RubberBand = std::make_unique<TRubberBandHelper>(this, &Selection);
    UndoStack = std::make_unique<Design::TUndoHelper>(this);
    RedoStack = std::make_unique<Design::TUndoHelper>(this);
    // The two helpers are linked both ways; Undo pops from one and Redo from the other.
    UndoStack->Partner = RedoStack.get();
    RedoStack->Partner = UndoStack.get();
    PolygonCorners = 5;
    StarPoints = 5;
    // With sharpness 38 a star's inner radius is 62% of the outer one, as PolygonPreviewPoints
    // computes d * (100 - 38) / 100.
    StarSharpness = 38;
    EditMode = emPointer;
}

TDesign::~TDesign() {
    // Selection, contour and frame references are dropped first so nothing still points at shapes
    // freed with the layers.
    Selection.clear();
    ContourShape = nullptr;
    if (RubberBand) RubberBand->SetGraphic(nullptr);
    if (ControlLayer) {
        ControlLayer->Clear();
        // The control layer is taken off the view before it is freed, so the view keeps no pointer
        // to it.
        if (View) View->RemovePaintLayer(ControlLayer.get());
    }
    // The records hold clones only; free them before the layers they describe go.
    UndoStack.reset();
    RedoStack.reset();
    RubberBand.reset();
    ControlLayer.reset();
    // The clipboard owns clones of its own and is freed last.
    Clipboard.FreeAll();
}

// ---- Binding and layers ---------------------------------------------------------------------------

void TDesign::SetView(TDesignView* view) {
    // Rebinding the same view returns early, which also keeps the control layer from being added
    // to the view twice.
    if (view == View) return;
    if (View && ControlLayer) View->RemovePaintLayer(ControlLayer.get());
    View = view;
    if (View) {
        View->SetBackgroundPainter(&TDesign::PaintCheckerboard);
        if (ControlLayer) {
            // An existing control layer moves to the new view's collection, and every shape is
            // reattached so its transformation uses the new scale and shift.
            ControlLayer->LayerCollection = View->GetLayerCollection();
            View->AddPaintLayer(ControlLayer.get());
            AttachAllShapes();
        } else {
            // Without a control layer, one is made now and registered with the new view.
            GetControlLayer();
        }
    }
    // The rubber band is told of the change even when the new view is null.
    RubberBand->SetView(View);
}

TControlLayer* TDesign::GetControlLayer() {
    // Created on first use, with or without a view; when made before SetView its collection is
    // null until SetView assigns one.
    if (!ControlLayer) {
        ControlLayer = std::make_unique<TControlLayer>(View ? View->GetLayerCollection() : nullptr);
        ControlLayer->MaskBitmap = &OwnMaskBitmap;
        // After the layers paint, the control layer calls back so point-entry feedback lands on
        // top of the shapes.
        ControlLayer->OnPaintOver = [this](TBitmap32& bitmap) { PaintPointEntry(bitmap); };
        if (View) View->AddPaintLayer(ControlLayer.get());
    }
    return ControlLayer.get();
}

TLayer* TDesign::GetCurrentLayer() {
    return GetControlLayer()->GetCurrentLayer();
}

// Returns the index of the first layer flagged Current, or -1 when none is.
int TDesign::GetCurrentLayerIndex() {
    TControlLayer* controlLayer = GetControlLayer();
    for (int i = 0; i < controlLayer->GetCount(); ++i)
        if (controlLayer->GetLayer(i)->Current) return i;
    return -1;
}

void TDesign::NewDrawing() {
    TControlLayer* controlLayer = GetControlLayer();
    // Every reference into the old shapes is cleared before Clear frees them; the new drawing then
    // starts with one layer with an empty name.
    Selection.clear();
    RubberBand->SetGraphic(nullptr);
    ContourShape = nullptr;
    controlLayer->Clear();
    controlLayer->NewLayer(QString());
}

// Passes the index of a removed data layer to every shape of every layer so each can adjust what
// it refers to.
void TDesign::DataLayerDeleted(int index) {
    TControlLayer* controlLayer = GetControlLayer();
    for (int i = 0; i < controlLayer->GetCount(); ++i)
        for (TGraphicBase* shape : controlLayer->GetLayer(i)->Shapes)
            shape->DataLayerDeleted(index);
}

void TDesign::PaintCheckerboard(QImage& buffer) {
    if (buffer.isNull()) return;
    // Squares are 13 pixels; the square at (0,0) is dark since both parities are 0, and pixel
    // (20,5) is in column 1, row 0, so it is light.
    constexpr int side = 13;
    constexpr QRgb dark = 0xFFB0B0B0u, light = 0xFFFFFFFFu;
    if (buffer.depth() != 32) {
        // Other formats go through a painter; the squares cover the whole buffer.
        buffer.fill(QColor::fromRgba(0xFFBFBFBFu));
        QPainter painter(&buffer);
        // The loops run to size/side inclusive so the partial squares at the right and bottom
        // edges are painted; a width of 30 gives columns 0, 1 and 2.
        for (int row = 0; row <= buffer.height() / side; ++row)
            for (int col = 0; col <= buffer.width() / side; ++col)
                painter.fillRect(col * side, row * side, side, side,
                                 QColor::fromRgba((col % 2) == (row % 2) ? dark : light));
        return;
    }
    // Opaque colours are the same premultiplied or not, so the rows are written directly.
    for (int y = 0; y < buffer.height(); ++y) {
        // The depth check above guarantees 4-byte pixels, so each scan line is written as QRgb
        // values.
        auto* line = reinterpret_cast<QRgb*>(buffer.scanLine(y));
        const int rowParity = (y / side) % 2;
        for (int x = 0; x < buffer.width(); ++x)
            line[x] = ((x / side) % 2) == rowParity ? dark : light;
    }
}

// Gives every shape in every layer the current view's collection, or null without a view, and
// recomputes its transformation; called after binding a view and after an undo step restores
// clones.
void TDesign::AttachAllShapes() {
    if (!ControlLayer) return;
    TLayerCollection* collection = View ? View->GetLayerCollection() : nullptr;
    for (int i = 0; i < ControlLayer->GetCount(); ++i)
        for (TGraphicBase* shape : ControlLayer->GetLayer(i)->Shapes) {
            AttachCollection(shape, collection);
            shape->UpdateTransformation();
        }
}

// Sets each shape's mark to whether it is in Selection, across all layers; marks that already
// match are left untouched.
void TDesign::SyncSelectionMarks() {
    if (!ControlLayer) return;
    const std::unordered_set<const TGraphicBase*> selected(Selection.begin(), Selection.end());
    for (int i = 0; i < ControlLayer->GetCount(); ++i)
        for (TGraphicBase* shape : ControlLayer->GetLayer(i)->Shapes) {
            const bool on = selected.contains(shape);
            if (shape->GetSelected() != on) shape->SetSelected(on);
        }
}

TLayerCollection* TDesign::Collection() const {
    return View ? View->GetLayerCollection() : nullptr;
}

// Prunes references that no longer point into the drawing, in this order: the contour shape, the
// selection (limited to the current layer), then the frame, which falls back to the first selected
// shape when its shape is gone.
void TDesign::ForgetFreedShapes() {
    if (ContourShape && !HasShape(ControlLayer.get(), ContourShape)) ContourShape = nullptr;
    TLayer* layer = ControlLayer ? ControlLayer->GetCurrentLayer() : nullptr;
    // The selection refers to shapes of the current layer only (by address and serial; a freed
    // shape is never read).
    const std::unordered_set<const TGraphicBase*> present = ShapesOf(layer);
    std::erase_if(Selection, [&](const TShapeRef& s) { return !s.In(present); });
    const TShapeRef& bound = RubberBand->GetGraphic();
    if (bound && !bound.In(present)) BindFrameToSelection();
}

// ---- Mode and tool --------------------------------------------------------------------------------

void TDesign::SetEditMode(uint8_t mode) {
    // Point entry is ended even when the same draw mode is set again, so choosing a draw tool a
    // second time still closes a polyline or bezier in progress.
    if (EditMode == emDraw) EndPointEntry();
    if (mode == EditMode) return;
    EditMode = mode;
    // The point list is emptied on every real change of mode.
    PointList.Clear();
    NodeKind = 0;
    // Node points are loaded only when exactly one polyline or poly-bezier is selected; NodeKind
    // is 1 for a polyline, 2 for a poly-bezier, and 0 leaves the list empty.
    if (mode == emNodes && Selection.size() == 1) {
        TGraphicBase* shape = Selection.front();
        if (dynamic_cast<TPolyLine*>(shape))
            NodeKind = 1;
        else if (dynamic_cast<TPolyBezier*>(shape))
            NodeKind = 2;
        if (NodeKind != 0) {
            TArrayOfFixedPoint points;
            GetNodePoints(*shape, points);
            for (const TFixedPoint& p : points)
                PointList.Add(p);
        }
    }
    if (View) View->Changed();
}

// Ends entry under the old kind before switching; if draw mode is already on, SetEditMode only
// ends entry again and returns.
void TDesign::SetDrawKind(uint8_t kind) {
    EndPointEntry();
    DrawKind = kind;
    SetEditMode(emDraw);
}

// ---- Coordinates and feedback ---------------------------------------------------------------------

TFixedPoint TDesign::ViewToFixed(QPoint p) const {
    // Inverts view = model * scale + shift, with a zero scale treated as 1; with scale 2 and shift
    // 10, view x 30 gives model x 10. Without a collection, view and model coordinates are equal.
    const TLayerCollection* c = Collection();
    if (!c) return {FixedFromInt(p.x()), FixedFromInt(p.y())};
    const double sx = c->ScaleX != 0 ? c->ScaleX : 1, sy = c->ScaleY != 0 ? c->ScaleY : 1;
    return {Fixed((p.x() - double(c->ShiftX)) / sx), Fixed((p.y() - double(c->ShiftY)) / sy)};
}

// Rounds to the nearest view pixel: model x 10.4 at scale 2 and shift 10 gives 30.8, then 31.
QPoint TDesign::FixedToView(TFixedPoint p) const {
    const TLayerCollection* c = Collection();
    if (!c) return {RoundInt(FixedToFloat(p.X)), RoundInt(FixedToFloat(p.Y))};
    return {RoundInt(FixedToFloat(p.X) * c->ScaleX + c->ShiftX),
            RoundInt(FixedToFloat(p.Y) * c->ScaleY + c->ShiftY)};
}

// Without a view the point is returned as given.
QPoint TDesign::ViewToCanvas(QPoint p) const {
    return View ? View->ControlToBitmap(p) : p;
}

TXorCanvas TDesign::XorCanvas() const {
    return TXorCanvas(View ? View->GetCanvas() : nullptr);
}

// Snaps the end to a multiple of 45 degrees from the start: a ratio below 0.577 (tan 30) becomes
// horizontal, 1.732 (tan 60) or more vertical, and the rest a diagonal of the shorter leg. Start
// (0,0) and end (10,7) give r 0.7, m 7 and end (7,7).
void TDesign::ConstrainLine(QPoint start, QPoint& end) {
    const int dx = std::abs(end.x() - start.x()), dy = std::abs(end.y() - start.y());
    // A purely vertical drag is left as it is and never reaches the division.
    if (dx == 0) return;
    const double r = double(dy) / dx;
    if (r < 0.577) {
        end.setY(start.y());
    } else if (r >= 1.732) {
        end.setX(start.x());
    } else {
        const int m = std::min(dx, dy);
        end = {start.x() + Sign(end.x() - start.x()) * m, start.y() + Sign(end.y() - start.y()) * m};
    }
}

// Shrinks the longer side to the shorter one while keeping each direction, so boxes become
// squares; (0,0) to (10,-4) becomes (0,0) to (4,-4).
void TDesign::ConstrainBox(QPoint start, QPoint& end) {
    const int dx = std::abs(end.x() - start.x()), dy = std::abs(end.y() - start.y());
    const int m = std::min(dx, dy);
    end = {start.x() + Sign(end.x() - start.x()) * m, start.y() + Sign(end.y() - start.y()) * m};
}

// Places vertices on a circle of radius d, half the shorter box side, starting straight up from
// the centre and going clockwise on screen. A star alternates outer and inner radius; a 5-point
// star in a 100-by-100 box with sharpness 38 gives 10 points 36 degrees apart at radius 50 and 31.
std::vector<QPoint> TDesign::PolygonPreviewPoints(QPoint p1, QPoint p2, int corners, bool star,
                                                  int sharpness) {
    std::vector<QPoint> out;
    // A corner count below 1 is treated as 1, so the division by n is never by zero.
    const int n = std::max(corners, 1);
    const QRect box = QRect(p1, p2).normalized();
    const double left = box.left(), top = box.top();
    const double w = std::abs(p2.x() - p1.x()), h = std::abs(p2.y() - p1.y());
    const double d = std::min(w, h) / 2;
    // The centre's y is top + d, not top + h/2, so in a 40-by-100 box the centre is 20 below the
    // top edge.
    const double cx = left + w / 2, cy = top + d;
    const int count = star ? 2 * n : n;
    const double step = star ? std::numbers::pi / n : 2 * std::numbers::pi / n;
    for (int i = 0; i < count; ++i) {
        const double r = (star && (i % 2) == 1) ? d * (100 - sharpness) / 100.0 : d;
        const double a = step * i;
        out.push_back({RoundInt(cx + r * std::sin(a)), RoundInt(cy - r * std::cos(a))});
    }
    return out;
}

// The caller's draw, change, draw-again pattern relies on a second identical call taking the first
// preview off the canvas.
void TDesign::DrawPreview() {
    TXorCanvas canvas = XorCanvas();
    switch (PreviewKind) {
    case dkLine:
        canvas.Line(StartPoint, EndPoint);
        break;
    case dkRectangle:
        canvas.Rect(StartPoint, EndPoint);
        break;
    case dkEllipse:
        canvas.Ellipse(StartPoint, EndPoint);
        break;
    case dkPolygon:
        canvas.Polygon(PolygonPreviewPoints(StartPoint, EndPoint, PolygonCorners, false, 0));
        break;
    case dkStar:
        canvas.Polygon(PolygonPreviewPoints(StartPoint, EndPoint, StarPoints, true, StarSharpness));
        break;
    default:
        break;
    }
    // The canvas is flushed to the screen after each preview.
    if (View) View->FlushCanvas();
}

// ---- Mouse ----------------------------------------------------------------------------------------

void TDesign::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    // Any press first gives the view focus.
    if (View && !View->HasFocus()) View->SetFocus();
    TLayer* layer = GetCurrentLayer();
    if (!layer) return;
    // A hidden current layer refuses every edit with a warning box, and no handler runs.
    if (!layer->Visible) {
        if (Ui)
            Ui->MessageBox(QStringLiteral("当前被隐藏，无法进行操作"), QStringLiteral("警告"),
                           TMsgIcon::Warning);
        return;
    }
    switch (EditMode) {
    case emDraw:
        DrawPress(button, shift, x, y);
        break;
    case emPointer:
    // Pointer and rotate share one set of handlers; rotation is decided inside SelectPress by the
    // rubber band's own state.
    case emRotate:
        SelectPress(button, shift, x, y);
        break;
    case emNodes:
        NodePress(button, shift, x, y);
        break;
    case emPerspective:
        PerspectivePress(button, shift, x, y);
        break;
    default:
        break;
    }
}

// Unlike MouseDown there is no layer or visibility check here; each handler relies on the state
// its own press left.
void TDesign::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y) {
    switch (EditMode) {
    case emDraw:
        DrawMove(buttons, shift, x, y);
        break;
    case emPointer:
    case emRotate:
        SelectMove(buttons, shift, x, y);
        break;
    case emNodes:
        NodeMove(buttons, shift, x, y);
        break;
    case emPerspective:
        PerspectiveMove(buttons, shift, x, y);
        break;
    default:
        break;
    }
}

void TDesign::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    switch (EditMode) {
    case emDraw:
        DrawRelease(button, shift, x, y);
        break;
    case emPointer:
    case emRotate:
        SelectRelease(button, shift, x, y);
        break;
    case emNodes:
        NodeRelease(button, shift, x, y);
        break;
    case emPerspective:
        PerspectiveRelease(button, shift, x, y);
        break;
    default:
        break;
    }
}

// ---- Drawing gestures -----------------------------------------------------------------------------

void TDesign::DrawPress(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    // Every press in draw mode records an undo state and empties the selection first, including
    // presses that add points to an arc, bezier or polyline in progress.
    SaveUndo();
    ClearSelection();
    switch (DrawKind) {
    case dkArc:
        ArcPress(button, shift, x, y);
        return;
    case dkBezier:
        BezierPress(button, shift, x, y);
        return;
    case dkPolyLine:
        PolylinePress(button, shift, x, y);
        return;
    case dkLine:
    case dkRectangle:
    case dkEllipse:
    case dkPolygon:
    case dkStar:
        break;
    default:
        // Unknown kinds return before any drag state is set.
        return;
    }
    // Only the line and box-like kinds set Drawing; their move and release handlers do nothing
    // without it.
    Drawing = true;
    PreviewKind = DrawKind;
    StartPoint = EndPoint = {x, y};
    // The press point is the centre even when Alt is pressed only during the drag, so the shape
    // never grows from a centre left over from an earlier gesture.
    CenterPoint = {x, y};
}

// Shift constrains first, then Alt mirrors the start through the press point so the shape grows
// from its centre: press (50,50) and end (70,60) give start (30,40).
void TDesign::ApplyDragConstraints(Qt::KeyboardModifiers shift) {
    if (shift & Qt::ShiftModifier) {
        if (DrawKind == dkLine || DrawKind == dkPolyLine)
            ConstrainLine(StartPoint, EndPoint);
        else
            ConstrainBox(StartPoint, EndPoint);
    }
    if (shift & Qt::AltModifier) StartPoint = CenterPoint * 2 - EndPoint;
}

void TDesign::DrawMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y) {
    switch (DrawKind) {
    case dkArc:
        ArcMove(buttons, shift, x, y);
        return;
    case dkBezier:
        BezierMove(buttons, shift, x, y);
        return;
    case dkPolyLine:
        PolylineMove(buttons, shift, x, y);
        return;
    default:
        break;
    }
    // Erases the old preview, moves the end, applies the modifiers, then draws the new preview.
    if (!Drawing) return;
    DrawPreview();
    EndPoint = {x, y};
    ApplyDragConstraints(shift);
    DrawPreview();
}

void TDesign::DrawRelease(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    switch (DrawKind) {
    case dkArc:
        ArcRelease(button, shift, x, y);
        return;
    case dkBezier:
        BezierRelease(button, shift, x, y);
        return;
    case dkPolyLine:
        PolylineRelease(button, shift, x, y);
        return;
    default:
        break;
    }
    if (!Drawing) return;
    // The last preview is taken off the buffer; the view repaints with the new shape.
    DrawPreview();
    EndPoint = {x, y};
    ApplyDragConstraints(shift);
    Drawing = false;
    // A line is kept even when horizontal or vertical; other shapes need a non-zero width and
    // height, so a plain click adds nothing.
    if (DrawKind == dkLine || (StartPoint.x() != EndPoint.x() && StartPoint.y() != EndPoint.y()))
        FinishDrawnShape();
    if (View) View->Changed();
}

void TDesign::FinishLine(TFixedPoint p1, TFixedPoint p2) {
    // Ends within 2 fixed-point units on both axes count as one point and add no line.
    if (std::abs(int64_t(p1.X) - p2.X) <= 2 && std::abs(int64_t(p1.Y) - p2.Y) <= 2) return;
    auto line = std::make_unique<TLine>(Collection());
    TLine* raw = line.get();
    if (!GetCurrentLayer()) return;
    AddLineFixed(std::move(line), p1, p2);
    // AddLineFixed has already selected the line; the frame is put on it here.
    RubberBand->SetGraphic(raw);
}

void TDesign::FinishDrawnShape() {
    TLayer* layer = GetCurrentLayer();
    if (!layer) return;
    switch (DrawKind) {
    case dkLine:
        FinishLine(ViewToFixed(StartPoint), ViewToFixed(EndPoint));
        break;
    case dkRectangle: {
        TFixedPoint p1 = ViewToFixed(StartPoint), p2 = ViewToFixed(EndPoint);
        // Ordering makes the bounds run left to right and top to bottom whichever way the drag
        // went.
        OrderCorners(p1, p2);
        auto shape = std::make_unique<TRectangle>(Collection());
        shape->SetBounds({p1.X, p1.Y, p2.X, p2.Y});
        AppendAndSelectOnly(std::move(shape));
        break;
    }
    case dkEllipse: {
        // The ellipse is placed in canvas coordinates rather than model ones, and a box under 2
        // pixels in either direction adds nothing.
        QPoint c1 = ViewToCanvas(StartPoint), c2 = ViewToCanvas(EndPoint);
        OrderCorners(c1, c2);
        if (c2.x() - c1.x() < 2 || c2.y() - c1.y() < 2) break;
        auto shape = std::make_unique<TEllipse>(Collection());
        SetEllipseBounds(*shape, c1, c2);
        shape->UpdateTransformation();
        AppendAndSelectOnly(std::move(shape));
        break;
    }
    case dkPolygon:
    case dkStar: {
        TFixedPoint p1 = ViewToFixed(StartPoint), p2 = ViewToFixed(EndPoint);
        OrderCorners(p1, p2);
        // Fixed values are widened to 64 bits before subtracting and divided by 65536 to give
        // pixels.
        const double w = (int64_t(p2.X) - p1.X) / 65536.0, h = (int64_t(p2.Y) - p1.Y) / 65536.0;
        const double first = std::min(w, h);
        // first is the shorter side of the drag box; under 2 pixels nothing is added.
        if (first < 2) break;
        // Small outlines are built at 100 pixels and scaled down, so their points keep precision.
        const double b = first < 20 ? 100.0 : first;
        const double cx = (FixedToFloat(p1.X) + FixedToFloat(p2.X)) / 2;
        const double cy = (FixedToFloat(p1.Y) + FixedToFloat(p2.Y)) / 2;
        // Both outlines fill a b-by-b square centred on the drag box.
        auto outline = [&](auto& shape) {
            shape.Width = shape.Height = float(b);
            shape.Diameter = RoundInt(b);
            shape.SetPosition({float(cx - b / 2), float(cy - b / 2)});
            shape.UpdatePoints();
        };
        std::unique_ptr<TGraphicBase> shape;
        if (DrawKind == dkPolygon) {
            auto polygon = std::make_unique<TPolygon>(Collection());
            polygon->CornerCount = PolygonCorners;
            outline(*polygon);
            shape = std::move(polygon);
        } else {
            auto star = std::make_unique<TPolyStar>(Collection());
            star->PointCount = StarPoints;
            star->Sharpness = StarSharpness;
            outline(*star);
            shape = std::move(star);
        }
        shape->UpdateTransformation();
        // A small outline built at 100 is scaled by first / 100 afterwards; a 10-pixel drag gives
        // a factor of 0.1.
        if (b != first) {
            const float factor = float(first / 100.0);
            shape->SetScale({factor, factor});
            shape->UpdateTransformation();
        }
        AppendAndSelectOnly(std::move(shape));
        break;
    }
    default:
        break;
    }
}

// ---- Pointer and rotate gestures --------------------------------------------------------------------

TLine* TDesign::SingleSelectedLine() const {
    return Selection.size() == 1 ? dynamic_cast<TLine*>(Selection.front().get()) : nullptr;
}

// Maps the stored points through the line's transformation to canvas space, then to view; with one
// point both ends are that point, and with none both are (0,0).
void TDesign::LineEndsOnView(TLine* line, QPoint& start, QPoint& end) const {
    TCanvasScope inCanvas(*line);
    const TArrayOfFixedPoint canvas = line->TransformFixedPoints(line->Points.Points);
    start = canvas.size() > 0 ? FixedToView(canvas[0]) : QPoint();
    end = canvas.size() > 1 ? FixedToView(canvas[1]) : start;
}

void TDesign::SelectPress(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    TLayer* layer = GetCurrentLayer();
    if (!layer) return;
    // Stale references are pruned before any hit test, so nothing below touches a freed shape.
    ForgetFreedShapes();
    const QPoint p(x, y);
    // In rotate mode or with Ctrl, the press goes straight to the rubber band, which is sent a
    // move to the press point before the press itself.
    if (RubberBand->GetRotate() || (shift & Qt::ControlModifier)) {
        RubberBand->MouseMove(shift, x, y);
        RubberBand->MouseDown(x, y);
        return;
    }
    if (TLine* line = SingleSelectedLine()) {
        QPoint a, b;
        LineEndsOnView(line, a, b);
        auto near = [&](QPoint q) {
            // The hit square is 6 pixels wide, from q - 3 inclusive to q + 3 exclusive on each
            // axis.
            return x >= q.x() - HitHalf && x < q.x() + HitHalf && y >= q.y() - HitHalf && y < q.y() + HitHalf;
        };
        if (near(a) || near(b)) {
            LineEndDrag = true;
            LinePress = p;
            // When both ends are within reach, the start end is the one taken.
            LineEndIndex = near(a) ? 0 : 1;
            // The preview runs from the end that stays to the mouse.
            StartPoint = LineEndIndex == 0 ? b : a;
            EndPoint = p;
            PreviewKind = dkLine;
            DrawPreview();
            return;
        }
    }
    TGraphicBase* hit = nullptr;
    // A press on a resize handle of a single selection keeps the selection unchanged and leaves
    // the drag to the rubber band.
    const bool onHandle = Selection.size() == 1 && RubberBand->IsOnResizeHandle(x, y, shift);
    if (!onHandle) {
        hit = layer->HitTest(x, y);
        const bool withShift = shift & Qt::ShiftModifier;
        if (hit) {
            // Shift with the left button toggles the hit shape in or out of the selection.
            if (button == Qt::LeftButton && withShift) {
                SetSelected(hit, !hit->GetSelected());
            } else if (!withShift && !hit->GetSelected()) {
                ClearSelection();
                SetSelected(hit, true);
            }
        } else if (button == Qt::RightButton || (button == Qt::LeftButton && !withShift)) {
            ClearSelection();
        }
        // The frame follows the hit shape while it is selected; a shape just taken out of the
        // selection leaves the frame on the first shape still selected.
        if (hit && hit->GetSelected())
            RubberBand->SetGraphic(hit);
        else
            BindFrameToSelection();
    }
    // A press on a line that is the whole selection starts a whole-line move, previewed on the XOR
    // canvas instead of by the rubber band.
    if (hit && dynamic_cast<TLine*>(hit) && Selection.size() == 1 && Selection.front() == hit) {
        LineMove = true;
        LinePress = p;
        LineEndsOnView(static_cast<TLine*>(hit), StartPoint, EndPoint);
        LastMouse = p;
        PreviewKind = dkLine;
        DrawPreview();
        return;
    }
    RubberBand->MouseMove(shift, x, y);
    RubberBand->MouseDown(x, y);
    // A press on empty space with nothing selected starts a marquee, previewed as a rectangle; the
    // rubber band has also had the press.
    if (!hit && Selection.empty()) {
        Drawing = true;
        StartPoint = EndPoint = p;
        PreviewKind = dkRectangle;
        DrawPreview();
    }
}

void TDesign::SelectMove(Qt::MouseButtons, Qt::KeyboardModifiers shift, int x, int y) {
    const QPoint p(x, y);
    // Only one branch runs, so the rubber band sees moves only when no line drag or marquee is
    // active.
    if (LineEndDrag) {
        DrawPreview();
        EndPoint = p;
        DrawPreview();
    } else if (LineMove) {
        DrawPreview();
        // Both ends shift by the change since the last move: from (10,10) to (13,8) they move by
        // (3,-2).
        const QPoint d = p - LastMouse;
        StartPoint += d;
        EndPoint += d;
        LastMouse = p;
        DrawPreview();
    } else if (Drawing) {
        DrawPreview();
        EndPoint = p;
        DrawPreview();
    } else {
        RubberBand->MouseMove(shift, x, y);
    }
}

void TDesign::SelectRelease(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    const QPoint p(x, y);
    if (LineEndDrag || LineMove) {
        DrawPreview();
        const bool endDrag = LineEndDrag;
        LineEndDrag = LineMove = false;
        // References are pruned again before the line is read through the selection.
        ForgetFreedShapes();
        TLine* line = SingleSelectedLine();
        if (!line) return;
        // A click changes nothing; a drag reshapes the line under a record of its own.
        if (p == LinePress) return;
        // The line edit is recorded as a scale record before the line changes.
        UndoStack->PushScale();
        if (endDrag) {
            if (LineEndIndex == 0)
                line->MoveStartPoint(ViewToFixed(p));
            else
                line->MoveEndPoint(ViewToFixed(p));
        } else {
            line->SetEndPoints(ViewToFixed(StartPoint), ViewToFixed(EndPoint));
        }
        RubberBand->SetGraphic(line);
        if (View) View->Changed();
        return;
    }
    if (!Drawing) {
        RubberBand->MouseUp();
        return;
    }
    DrawPreview();
    EndPoint = p;
    QPoint c1 = ViewToCanvas(StartPoint), c2 = ViewToCanvas(EndPoint);
    OrderCorners(c1, c2);
    // The rectangle is built from a corner and a size so its width is c2 - c1; the two-point QRect
    // constructor would give c2 - c1 + 1.
    SelectInRect(QRect(c1, QSize(c2.x() - c1.x(), c2.y() - c1.y())));
    Drawing = false;
    if (View) View->Changed();
}

// ---- Selection ------------------------------------------------------------------------------------

void TDesign::BindSelectionFrame(TGraphicBase* shape) {
    RubberBand->SetGraphic(shape);
}

// Adds to the layer and to the selection without moving the frame; the layer takes ownership, and
// the raw pointer returned is the shape now in the layer.
TGraphicBase* TDesign::AddSelected(TLayer* layer, std::unique_ptr<TGraphicBase> shape) {
    TGraphicBase* raw = shape.get();
    layer->Add(std::move(shape));
    SetSelected(raw, true);
    return raw;
}

void TDesign::BindFrameToSelection() {
    RubberBand->SetGraphic(Selection.empty() ? nullptr : Selection.front());
}

// Keeps Selection free of duplicates; the shape's mark is set even when the list did not change.
void TDesign::SetSelected(TGraphicBase* shape, bool on) {
    if (!shape) return;
    const auto it = std::find(Selection.begin(), Selection.end(), shape);
    if (on && it == Selection.end()) Selection.push_back(shape);
    if (!on && it != Selection.end()) Selection.erase(it);
    shape->SetSelected(on);
    // The frame never stays on a shape that left the selection: its handles would change that
    // shape while the records name the selected ones.
    if (!on && RubberBand->GetGraphic() == shape) BindFrameToSelection();
}

void TDesign::SelectOnly(TGraphicBase* shape) {
    ClearSelection();
    SetSelected(shape, true);
    RubberBand->SetGraphic(shape);
}

void TDesign::ClearSelection() {
    // Every shape of the current layer loses its mark, even ones missing from Selection.
    TLayer* layer = GetCurrentLayer();
    if (layer)
        for (TGraphicBase* shape : layer->Shapes)
            shape->SetSelected(false);
    // Shapes of other layers (after a change of the current layer) lose their marks too.
    if (!Selection.empty()) {
        const std::unordered_set<const TGraphicBase*> current = ShapesOf(layer);
        for (const TShapeRef& shape : Selection)
            if (!shape.In(current) && HasShape(ControlLayer.get(), shape)) shape->SetSelected(false);
    }
    Selection.clear();
    RubberBand->SetGraphic(nullptr);
}

void TDesign::AfterSelectionCommand() {
    BindFrameToSelection();
    if (View) {
        if (!Selection.empty()) View->SetFocus();
        View->Invalidate();
    }
}

void TDesign::SelectAll() {
    TLayer* layer = GetCurrentLayer();
    if (!layer) return;
    // The list is rebuilt in layer order, so the frame binds to the layer's first shape.
    Selection.clear();
    for (TGraphicBase* shape : layer->Shapes)
        SelectNew(Selection, shape);
    AfterSelectionCommand();
}

void TDesign::InvertSelection() {
    TLayer* layer = GetCurrentLayer();
    if (!layer) return;
    Selection.clear();
    // Reads each shape's own mark rather than the old list to decide which shapes change state.
    for (TGraphicBase* shape : layer->Shapes) {
        if (shape->GetSelected())
            shape->SetSelected(false);
        else
            SelectNew(Selection, shape);
    }
    AfterSelectionCommand();
}

// The rectangle is in canvas coordinates, as SelectRelease passes it.
void TDesign::SelectInRect(const QRect& rect) {
    TLayer* layer = GetCurrentLayer();
    if (!layer) return;
    ClearSelection();
    for (TGraphicBase* shape : layer->Shapes)
        if (shape->IntersectsRect(rect)) SelectNew(Selection, shape);
    BindFrameToSelection();
}

// ---- Clipboard and deletion -----------------------------------------------------------------------

void TDesign::CopySelection() {
    // Previous clipboard contents are freed first; a shape whose Clone returns null is left out.
    Clipboard.FreeAll();
    for (TGraphicBase* shape : Selection)
        if (auto copy = shape->Clone()) Clipboard.Add(std::move(copy));
}

// In draw mode with point entry, Delete trims entered points instead of shapes, so a cut then
// copies without removing anything.
void TDesign::CutSelection() {
    CopySelection();
    Delete();
}

void TDesign::Paste() {
    TLayer* layer = GetCurrentLayer();
    if (!layer) return;
    ClearSelection();
    if (View) View->BeginUpdate();
    // The clipboard keeps its clones and each paste adds fresh clones of them, so pasting twice
    // gives two copies.
    for (TGraphicBase* source : Clipboard) {
        std::unique_ptr<TGraphicBase> copy = source->Clone();
        if (!copy) continue;
        // Clones are attached to the current collection, so a paste after a view change uses the
        // new scale and shift.
        AttachCollection(copy.get(), Collection());
        copy->UpdateTransformation();
        AddSelected(layer, std::move(copy));
    }
    if (View) View->EndUpdate();
    BindFrameToSelection();
    if (View) View->Changed();
}

// Converts integer points to fixed-point model coordinates directly, without the view's scale and
// shift.
void TDesign::AddLine(std::unique_ptr<TLine> line, QPoint p1, QPoint p2) {
    AddLineFixed(std::move(line), {FixedFromInt(p1.x()), FixedFromInt(p1.y())},
                 {FixedFromInt(p2.x()), FixedFromInt(p2.y())});
}

void TDesign::AddLineFixed(std::unique_ptr<TLine> line, TFixedPoint p1, TFixedPoint p2) {
    TLayer* layer = GetCurrentLayer();
    if (!layer || !line) return;
    if (!line->LayerCollection) line->LayerCollection = Collection();
    line->SetEndPoints(p1, p2);
    AddSelected(layer, std::move(line));
}

// Sizes and places the shape from rect, whose far corner is left + width and top + height:
// QRect(10,20,30,40) gives 10,20 to 40,60.
void TDesign::AddGraphicAt(std::unique_ptr<TGraphicBase> shape, const QRect& rect) {
    TLayer* layer = GetCurrentLayer();
    if (!layer || !shape) return;
    if (!shape->LayerCollection) AttachCollection(shape.get(), Collection());
    const TFixedRect r{FixedFromInt(rect.left()), FixedFromInt(rect.top()),
                       FixedFromInt(rect.left() + rect.width()), FixedFromInt(rect.top() + rect.height())};
    const TSinglePoint size = TGraphicBase::SizeOfFixedRect(r);
    shape->Width = size.X;
    shape->Height = size.Y;
    shape->SetPosition({float(FixedToFloat(r.Left)), float(FixedToFloat(r.Top))});
    shape->UpdateTransformation();
    AddSelected(layer, std::move(shape));
}

// Makes p1 the top-left and p2 the bottom-right of the box the two points span: (5,1) and (2,8)
// become (2,1) and (5,8).
void TDesign::OrderCorners(QPoint& p1, QPoint& p2) {
    const QPoint a(std::min(p1.x(), p2.x()), std::min(p1.y(), p2.y()));
    const QPoint b(std::max(p1.x(), p2.x()), std::max(p1.y(), p2.y()));
    p1 = a;
    p2 = b;
}

void TDesign::OrderCorners(TFixedPoint& p1, TFixedPoint& p2) {
    const TFixedPoint a{std::min(p1.X, p2.X), std::min(p1.Y, p2.Y)};
    const TFixedPoint b{std::max(p1.X, p2.X), std::max(p1.Y, p2.Y)};
    p1 = a;
    p2 = b;
}

// The caller owns the returned list of clones; shapes whose Clone returns null are left out.
std::unique_ptr<TGraphicBaseList> TDesign::CloneSelection() {
    auto list = std::make_unique<TGraphicBaseList>();
    for (TGraphicBase* shape : Selection)
        if (auto copy = shape->Clone()) list->Add(std::move(copy));
    return list;
}

void TDesign::DeleteSelection() {
    TLayer* layer = GetCurrentLayer();
    if (!layer || layer->GetCount() == 0) return;
    SaveUndo();
    // Walks backward so deleting index i does not shift the indices still to visit.
    for (int i = layer->GetCount() - 1; i >= 0; --i) {
        TGraphicBase* shape = layer->GetItem(i);
        // A shape goes if it is in Selection or carries a selected mark, so marks out of step with
        // the list are still honoured.
        if (std::find(Selection.begin(), Selection.end(), shape) != Selection.end() || shape->GetSelected()) {
            if (shape == ContourShape) ContourShape = nullptr;
            layer->Delete(i);
        }
    }
    Selection.clear();
    RubberBand->SetGraphic(nullptr);
}

void TDesign::Delete() {
    TLayer* layer = GetCurrentLayer();
    if (!layer) return;
    // Outside draw mode only a non-empty selection is deleted.
    if (EditMode != emDraw) {
        if (Selection.empty()) return;
        DeleteSelection();
    } else if (PointEntry) {
        const int count = PointList.GetCount();
        // During point entry Delete removes the last entered step: three points for a bezier,
        // clearing the list under six, so 9 points drop to 6; one point for a polyline, and a
        // polyline with under two points ends entry.
        if (DrawKind == dkBezier) {
            if (count < 6)
                PointList.Clear();
            else
                PointList.SetCount(count - 3);
        } else if (DrawKind == dkPolyLine) {
            if (count < 2) {
                PointEntry = false;
                PointList.Clear();
            } else {
                PointList.SetCount(count - 1);
            }
        }
    } else {
        // In draw mode without point entry the selection is deleted.
        DeleteSelection();
    }
    // A delete always leaves perspective mode for pointer mode.
    if (EditMode == emPerspective) SetEditMode(emPointer);
    if (View) View->Invalidate();
}

// ---- Structure ------------------------------------------------------------------------------------

std::unique_ptr<TGroup> TDesign::MakeGroup(std::vector<std::unique_ptr<TGraphicBase>> shapes) {
    // Null entries are dropped, and an empty result gives no group.
    std::erase_if(shapes, [](const std::unique_ptr<TGraphicBase>& s) { return !s; });
    if (shapes.empty()) return nullptr;
    std::vector<TGraphicBase*> raw;
    for (auto& shape : shapes) {
        shape->SetSelected(false);
        shape->UpdateTransformation();
        raw.push_back(shape.get());
    }
    const TFixedRect bounds = GetListBounds(raw);
    auto group = std::make_unique<TGroup>(Collection());
    const TSinglePoint size = TGraphicBase::SizeOfFixedRect(bounds);
    group->Width = size.X;
    group->Height = size.Y;
    const TSinglePoint origin{float(FixedToFloat(bounds.Left)), float(FixedToFloat(bounds.Top))};
    group->SetPosition(origin);
    for (auto& shape : shapes) {
        TGraphicBase* child = shape.get();
        group->AddChild(std::move(shape));
        // Children get positions relative to the group's top-left: a child at (120,80) in a group
        // at (100,50) moves to (20,30).
        child->SetPosition({child->Position.X - origin.X, child->Position.Y - origin.Y});
        child->UpdateTransformation();
    }
    // The pivot is the group's centre, in the group's own coordinates.
    group->SetPivot({group->Width / 2, group->Height / 2});
    group->UpdateTransformation();
    return group;
}

void TDesign::GroupSelection() {
    TLayer* layer = GetCurrentLayer();
    // Grouping needs at least two selected shapes.
    if (!layer || Selection.size() < 2) return;
    SaveUndo();
    std::vector<TGraphicBase*> chosen = ShapePointers(Selection);
    std::vector<std::unique_ptr<TGraphicBase>> shapes(chosen.size());
    // Each removed shape keeps its Selection position in shapes, so the group's children follow
    // selection order.
    for (size_t i = chosen.size(); i-- > 0;)
        shapes[i] = layer->Remove(chosen[i]);
    if (ContourShape && std::find(chosen.begin(), chosen.end(), ContourShape) != chosen.end())
        ContourShape = nullptr;
    Selection.clear();
    std::unique_ptr<TGroup> group = MakeGroup(std::move(shapes));
    if (!group) {
        RubberBand->SetGraphic(nullptr);
        return;
    }
    RubberBand->SetGraphic(AddSelected(layer, std::move(group)));
}

void TDesign::Ungroup() {
    TLayer* layer = GetCurrentLayer();
    if (!layer || Selection.empty()) return;
    SaveUndo();
    std::vector<std::unique_ptr<TGraphicBase>> children;
    std::vector<TGroup*> groups;
    for (TGraphicBase* shape : Selection) {
        // Shapes in the selection that are not groups are unmarked and end up unselected.
        auto* group = dynamic_cast<TGroup*>(shape);
        if (!group) {
            shape->SetSelected(false);
            continue;
        }
        // The group's transformation is updated before its children are released and baked.
        group->UpdateTransformation();
        for (auto& child : group->ReleaseChildren()) {
            child->BakeTransform();
            child->UpdateTransformation();
            children.push_back(std::move(child));
        }
        groups.push_back(group);
    }
    for (TGroup* group : groups) {
        if (group == ContourShape) ContourShape = nullptr;
        layer->RemoveAndFree(group);
    }
    Selection.clear();
    // Released children are appended at the end of the layer, not at the group's place, and become
    // the selection.
    for (auto& child : children)
        AddSelected(layer, std::move(child));
    BindFrameToSelection();
}

// Returns the union of the bounds of the non-null shapes; an empty or all-null list returns a
// default-constructed rect.
TFixedRect TDesign::GetListBounds(const std::vector<TGraphicBase*>& shapes) {
    TFixedRect out;
    bool first = true;
    for (TGraphicBase* shape : shapes) {
        if (!shape) continue;
        TFixedRect b;
        shape->GetBounds(b);
        if (first) {
            out = b;
            first = false;
            continue;
        }
        out.Left = std::min(out.Left, b.Left);
        out.Top = std::min(out.Top, b.Top);
        out.Right = std::max(out.Right, b.Right);
        out.Bottom = std::max(out.Bottom, b.Bottom);
    }
    return out;
}

void TDesign::MakeMask() {
    TLayer* layer = GetCurrentLayer();
    if (!layer || Selection.empty()) return;
    SaveUndo();
    // Only a single selected shape, on a layer not yet masked, becomes the mask.
    if (layer->Masked || Selection.size() != 1) return;
    TGraphicBase* shape = Selection.front();
    // A perspective in progress is stored as its members, so it cannot be the mask itself: the
    // saved movie would read back with no mask, and applying the perspective would lose it.
    if (dynamic_cast<TProjectiveGroup*>(shape)) return;
    shape->SetStateKind(skMask);
    layer->SetMasked(true);
    TControlLayer* controlLayer = GetControlLayer();
    if (!controlLayer->MaskBitmap) controlLayer->MaskBitmap = &OwnMaskBitmap;
    TBitmap32* bitmap = controlLayer->MaskBitmap;
    if (View) {
        const QSize size = View->GetBufferSize();
        // The mask bitmap is sized to the view buffer, negative sizes clamped to 0, and cleared to
        // zero.
        bitmap->SetSize(std::max(size.width(), 0), std::max(size.height(), 0));
    }
    bitmap->Clear(0);
    layer->SetMaskShape(shape);
    layer->LayerBitmap = bitmap;
}

void TDesign::RemoveMask() {
    TLayer* layer = GetCurrentLayer();
    if (!layer || !layer->Masked) return;
    SaveUndo();
    // The recorded mask shape and any shape still in the mask state anywhere in the layer go back
    // to plain.
    if (layer->MaskShape) layer->MaskShape->SetStateKind(skPlain);
    // The mask shape may sit inside a group or the perspective wrapper.
    for (TGraphicBase* shape : layer->Shapes)
        ForEachShape(shape, [](TGraphicBase* s) {
            if (s->StateKind == skMask) s->SetStateKind(skPlain);
        });
    layer->SetMasked(false);
    layer->MaskShape = nullptr;
}

void TDesign::SetLightStrip(bool on) {
    if (!GetCurrentLayer() || Selection.empty()) return;
    SaveUndo();
    // Only a single selected shape is changed.
    if (Selection.size() != 1) return;
    TGraphicBase* shape = Selection.front();
    // The layer's mask shape, or a group holding it, keeps its state: with a light strip of its
    // own the group hides its members from the layer, which (on reading the movie again or on an
    // undo) then finds no mask.
    TLayer* layer = GetCurrentLayer();
    if (on && layer->MaskShape && HoldsShape(shape, layer->MaskShape)) return;
    // Turning the strip off changes only a shape in the light-strip state, so a mask or other
    // state is kept.
    if (on)
        shape->SetStateKind(skDengDai);
    else if (shape->StateKind == skDengDai)
        shape->SetStateKind(skPlain);
}

void TDesign::SetAlphaPictures(bool on) {
    if (!GetCurrentLayer() || Selection.empty()) return;
    SaveUndo();
    for (TGraphicBase* shape : Selection)
        if (shape->GetTypeCode() == tcGraphicBitmap) shape->PictureAlphaMode = on ? 2 : 0;
}

void TDesign::MergePictures() {
    TLayer* layer = GetCurrentLayer();
    if (!layer || layer->GetCount() == 0) return;
    // Works only when the layer's first shape is a bitmap; every later shape is drawn into that
    // picture and stays in the layer.
    auto* picture = dynamic_cast<TGraphicBitmap*>(layer->GetItem(0));
    if (!picture || picture->GetTypeCode() != tcGraphicBitmap) return;
    picture->BakePicture();
    const float px = picture->Position.X, py = picture->Position.Y;
    TRasterBudget pass(TRasterBudget::ForBitmap(picture->Picture));
    for (int i = 1; i < layer->GetCount(); ++i) {
        TGraphicBase* shape = layer->GetItem(i);
        // The shape keeps its own selection mark; the others are drawing switches set back on.
        const bool selected = shape->GetSelected();
        // Each shape is moved into the picture's coordinates, drawn, then moved back: with the
        // picture at (100,50), a shape at (130,60) is drawn at (30,10).
        shape->MoveBy(-px, -py);
        shape->SetSelected(false);
        shape->SetViewMapped(false);
        shape->SetLiveDraw(false);
        shape->UpdateTransformation();
        shape->DrawWithState(&picture->Picture);
        shape->MoveBy(px, py);
        shape->SetSelected(selected);
        shape->SetViewMapped(true);
        shape->SetLiveDraw(true);
        shape->UpdateTransformation();
    }
    // The picture is told its pixels changed once, after all shapes are drawn.
    picture->PictureChanged();
    if (View) View->Changed();
}

// Unlike AddSelected, this leaves the new shape as the only selection and puts the frame on it.
TGraphicBase* TDesign::AppendAndSelectOnly(std::unique_ptr<TGraphicBase> shape) {
    TLayer* layer = GetCurrentLayer();
    if (!layer || !shape) return nullptr;
    if (!shape->LayerCollection) AttachCollection(shape.get(), Collection());
    TGraphicBase* raw = shape.get();
    layer->Add(std::move(shape));
    SelectOnly(raw);
    return raw;
}

// ---- Undo -----------------------------------------------------------------------------------------

void TDesign::SaveUndo() {
    UndoStack->PushChange();
}

// Shapes are reattached before pruning and syncing, so the steps below work with restored shapes
// that already have the view's scale and shift.
void TDesign::AfterUndoStep() {
    // Restored shapes are clones without the view's scale and shift.
    AttachAllShapes();
    ForgetFreedShapes();
    // Clones keep the marks their originals had, and a layer that is not the current one keeps
    // no selection: the marks follow the selection again, since later records read them.
    SyncSelectionMarks();
    // A record taken before a perspective began gives back the shapes without its group: the
    // perspective edit has nothing left to edit.
    if (EditMode == emPerspective &&
        !(Selection.size() == 1 && dynamic_cast<TProjectiveGroup*>(Selection.front().get())))
        SetEditMode(emPointer);
    // A move or scale record changed the bound shape: the frame takes its geometry again.
    RubberBand->SetGraphic(RubberBand->GetGraphic());
    // A perspective still in progress takes its corners from the group the record gave back.
    if (EditMode == emPerspective) SyncPerspectiveCorners(true);
    if (View) View->Changed();
}

void TDesign::Undo() {
    // Undo pops from the undo helper and Redo from its partner; both then run the same follow-up.
    UndoStack->Pop();
    AfterUndoStep();
}

void TDesign::Redo() {
    RedoStack->Pop();
    AfterUndoStep();
}

// Both stacks are emptied together, so no redo survives a cleared history.
void TDesign::ClearUndo() {
    UndoStack->Clear();
    RedoStack->Clear();
}
