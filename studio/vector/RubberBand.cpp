/*
 * Drives the designer's selection frame by copying the bound shape's geometry and building a
 * transformation from frame coordinates to view coordinates, through which mouse points are mapped
 * back to find the zone under them. Without a drag, MouseMove hit-tests and sets the cursor.
 * MouseDown saves the geometry and the press point and prepares an undo record. During a drag,
 * MouseMove turns the mouse offset into a new position, scale, skew or angle, writes it to the
 * shape (or moves every selected shape) and redraws the outlines. MouseUp ends the drag and drops
 * an unused record. MouseDown and MouseMove both start with CheckGraphic, so shapes gone from the
 * current layer are dropped before anything is read.
 */
#include "studio/vector/RubberBand.h"

#include <cmath>
#include <numbers>
#include <unordered_set>

#include <QPainterPath>

#include "studio/vector/Design.h"
#include "studio/vector/GraphicsExt.h"

namespace {

constexpr double DegPerRad = 180.0 / std::numbers::pi;
// Smallest magnitude of a scale component: a shape dragged through zero keeps a tiny size.
constexpr float MinScale = 0.0001f;
// Tolerance used by Near when MouseMove decides whether a drag step changed anything.
constexpr float Epsilon = 0.0001f;

constexpr int CursorMove = 313;
constexpr int CursorSkewX = 386;
constexpr int CursorSkewY = 385;
// Indexed by direction code minus one; entries repeat every four, so opposite directions (1 and 5,
// 2 and 6, …) share a resize cursor.
constexpr int ResizeCursors[8] = {381, 384, 382, 383, 381, 384, 382, 383};
// One rotate cursor per direction code 1 … 8.
constexpr int RotateCursors[8] = {397, 398, 391, 392, 393, 394, 395, 396};

bool Near(float a, float b) {
    return std::fabs(a - b) < Epsilon;
}

bool Near(TSinglePoint a, TSinglePoint b) {
    return Near(a.X, b.X) && Near(a.Y, b.Y);
}

// Values strictly between -MinScale and MinScale become +MinScale: -0.00005 gives 0.0001.
float ClampScale(float s) {
    return (s > -MinScale && s < MinScale) ? MinScale : s;
}

// Handle positions in frame coordinates for zones 3 … 10.
TFloatPoint HandleOf(int zone, double w, double h) {
    switch (zone) {
    case fzTop:
        return {w / 2, 0};
    case fzTopRight:
        return {w, 0};
    case fzRight:
        return {w, h / 2};
    case fzBottomRight:
        return {w, h};
    case fzBottom:
        return {w / 2, h};
    case fzBottomLeft:
        return {0, h};
    case fzLeft:
        return {0, h / 2};
    // fzTopLeft lands here too, because the top-left corner is the frame origin.
    default:
        return {0, 0};
    }
}

} // namespace

TRubberBandHelper::TRubberBandHelper(TDesign* engine, std::vector<TShapeRef>* selection)
    : Engine(engine), Selection(selection) {
    // Built at once so the transformation matches the default geometry before any shape is bound.
    RebuildTransformation();
}

void TRubberBandHelper::SetView(TDesignView* view) {
    View = view;
    // The view supplies the layer zoom and shift that end the transformation, so it is rebuilt.
    RebuildTransformation();
}

void TRubberBandHelper::SetFlags(bool rotate) {
    Rotate = rotate;
}

void TRubberBandHelper::TakeShapeGeometry() {
    if (!Graphic) return;
    Width = Graphic->Width;
    Height = Graphic->Height;
    Angle = Graphic->Angle;
    Position = Graphic->Position;
    Pivot = Graphic->Pivot;
    Scale = Graphic->Scale;
    Skew = Graphic->Skew;
}

void TRubberBandHelper::SetGraphic(TGraphicBase* shape) {
    Graphic = shape;
    if (shape) {
        TakeShapeGeometry();
        Bound = true;
    } else {
        Width = 1;
        Height = 1;
        Angle = 0;
        Pivot = {0, 0};
        Position = {0, 0};
        Scale = {1, 1};
        Skew = {0, 0};
        Bound = false;
        // Clearing the zone makes a following MouseDown do nothing.
        Zone = fzNone;
    }
    RebuildTransformation();
    RecordPositions();
}

// StartPositions is parallel to Selection by index, and MouseMove pairs them by index, stopping at
// the shorter list.
void TRubberBandHelper::RecordPositions() {
    StartPositions.clear();
    if (!Selection) return;
    for (TGraphicBase* shape : *Selection)
        StartPositions.push_back(shape->Position);
}

bool TRubberBandHelper::HasViewScale() const {
    return Bound && View && View->GetLayerCollection();
}

// The order is pivot to origin, scale, skew, rotate, then back by pivot plus Position, then view
// zoom and shift. With pivot (10,5), scale (2,1) and nothing else, (10,5) stays (10,5) and (20,5)
// goes to (30,5): the pivot is the fixed point.
void TRubberBandHelper::RebuildTransformation() {
    Transformation.Clear();
    Transformation.Translate(-double(Pivot.X), -double(Pivot.Y));
    Transformation.Scale(Scale.X, Scale.Y);
    Transformation.Append(SkewMatrix(Skew.X, Skew.Y));
    Transformation.Append(RotateMatrix(Angle));
    Transformation.Translate(double(Position.X) + Pivot.X, double(Position.Y) + Pivot.Y);
    if (HasViewScale()) {
        const TLayerCollection* c = View->GetLayerCollection();
        Transformation.Scale(c->ScaleX, c->ScaleY);
        Transformation.Translate(c->ShiftX, c->ShiftY);
    }
}

void TRubberBandHelper::CheckGraphic(bool wholeSelection) {
    if (!Engine) return;
    TLayer* layer = Engine->GetCurrentLayer();
    // Shapes are compared by address and serial: a shape freed behind the engine's back is never
    // read, nor taken for a new shape that has its address.
    std::unordered_set<const TGraphicBase*> present;
    // The set holds only the current layer's shapes; anything else counts as gone.
    if (layer)
        for (const TGraphicBase* shape : layer->Shapes)
            present.insert(shape);
    if (wholeSelection && Selection)
        std::erase_if(*Selection, [&](const TShapeRef& s) { return !s.In(present); });
    if (Graphic && !Graphic.In(present)) {
        if (Selection) std::erase_if(*Selection, [&](const TShapeRef& s) { return !s.In(present); });
        SetGraphic(nullptr);
    }
}

QPoint TRubberBandHelper::HandlePoint(int zone) const {
    // With an identity transformation, width 100 and height 40, zone fzRight gives (100,20).
    const TFloatPoint p = Transformation.Transform(HandleOf(zone, Width, Height));
    return {RoundInt(p.X), RoundInt(p.Y)};
}

uint8_t TRubberBandHelper::HitTest(int x, int y, Qt::KeyboardModifiers shift) {
    // A single selected line gets no frame zones at all.
    if (Selection && Selection->size() == 1 && dynamic_cast<TLine*>(Selection->front().get())) return fzNone;
    // An unbound frame has nothing to move, resize or rotate.
    if (!Bound) return fzNone;
    const TFloatPoint local = Transformation.ReverseTransform({double(x), double(y)});
    // In double: a zero scale gives an infinite tolerance, whose rounding is clamped to the int range.
    double tx = std::fabs(double(RoundInt(3.0 / Scale.X))), ty = std::fabs(double(RoundInt(3.0 / Scale.Y)));
    if (HasViewScale()) {
        const TLayerCollection* c = View->GetLayerCollection();
        if (c->ScaleX != 0) tx = RoundInt(tx / c->ScaleX);
        if (c->ScaleY != 0) ty = RoundInt(ty / c->ScaleY);
    }
    if (local.X >= -tx && local.X <= Width + tx && local.Y >= -ty && local.Y <= Height + ty) {
        uint8_t zone = fzMove;
        // Handles are tried in zone order, in view pixels, as half-open squares of side
        // 2·HandleSize; the first hit wins. Inside the widened box but off every handle is a move.
        for (int z = fzTop; z <= fzTopLeft; ++z) {
            const QPoint h = HandlePoint(z);
            if (x >= h.x() - HandleSize && x < h.x() + HandleSize && y >= h.y() - HandleSize &&
                y < h.y() + HandleSize) {
                zone = uint8_t(z);
                break;
            }
        }
        // Ctrl turns only the side handles into skew zones, while the corners stay resize handles.
        if (shift & Qt::ControlModifier) {
            switch (zone) {
            case fzTop:
                zone = fzSkewTop;
                break;
            case fzRight:
                zone = fzSkewRight;
                break;
            case fzBottom:
                zone = fzSkewBottom;
                break;
            case fzLeft:
                zone = fzSkewLeft;
                break;
            default:
                break;
            }
        }
        return zone;
    }
    // Outside the frame, only the rotate tool gives a zone.
    return Rotate ? fzRotate : fzNone;
}

bool TRubberBandHelper::IsOnResizeHandle(int x, int y, Qt::KeyboardModifiers shift) {
    if (!Selection || Selection->size() != 1) return false;
    const uint8_t zone = HitTest(x, y, shift);
    return zone >= fzTop && zone <= fzTopLeft;
}

int TRubberBandHelper::ResizeDirection(int zone, float angle) {
    // % keeps the sign, so v lies in -179 … 179, and a half turn looks alike: 200° gives 20°.
    const int v = RoundInt(angle) % 180;
    int k = 0;
    if (v >= -15 && v <= 15)
        k = 0;
    else if (v > 15 && v <= 75)
        k = -1;
    else if (v > 75 && v <= 105)
        k = -2;
    else if (v > 105 && v <= 165)
        k = -3;
    else if (v > 165)
        k = 0;
    else if (v >= -75 && v < -15)
        k = 1;
    else if (v >= -105 && v < -75)
        k = 2;
    else if (v >= -165 && v < -105)
        k = 3;
    else
        k = 0;
    // k shifts the code by 45° steps. Zone fzTop at 0° gives (3+5+0)%8+1 = 1; at 30°, k = -1 gives
    // (3+5-1)%8+1 = 8.
    return ((zone + 5 + k) % 8 + 8) % 8 + 1;
}

int TRubberBandHelper::RotateDirection(int dx, int dy) {
    // With y pointing down, an offset straight up is direction 1.
    if (dx == 0) return dy < 0 ? 1 : 5;
    if (dy == 0) return dx > 0 ? 3 : 7;
    // Degrees in -180 … 180. dx 10, dy -10 gives -45, which is direction 2.
    const int a = RoundInt(std::atan2(double(dy), double(dx)) * DegPerRad);
    if (a >= -105 && a < -75) return 1;
    if (a >= -75 && a < -15) return 2;
    if (a >= -15 && a < 15) return 3;
    if (a >= 15 && a < 75) return 4;
    if (a >= 75 && a < 105) return 5;
    if (a >= 105 && a < 165) return 6;
    if (a >= 165 || a < -165) return 7;
    return 8;
}

int TRubberBandHelper::ResizeCursor(int direction) {
    // Codes outside 1 … 8 give cursor 0.
    return direction >= 1 && direction <= 8 ? ResizeCursors[direction - 1] : 0;
}

int TRubberBandHelper::RotateCursor(int direction) {
    return direction >= 1 && direction <= 8 ? RotateCursors[direction - 1] : 0;
}

int TRubberBandHelper::CursorOfZone(uint8_t zone, int x, int y) const {
    switch (zone) {
    case fzMove:
        return CursorMove;
    case fzSkewTop:
    case fzSkewBottom:
        return CursorSkewX;
    case fzSkewRight:
    case fzSkewLeft:
        return CursorSkewY;
    case fzRotate: {
        const TFloatPoint c = Transformation.Transform({Pivot.X, Pivot.Y});
        // The rotate cursor follows the mouse's offset from the pivot as it appears in the view.
        return RotateCursor(RotateDirection(RoundInt(x - c.X), RoundInt(y - c.Y)));
    }
    default:
        if (zone >= fzTop && zone <= fzTopLeft) return ResizeCursor(ResizeDirection(zone, Angle));
        return 0;
    }
}

void TRubberBandHelper::DrawOutline(TGraphicBase* shape) {
    if (!shape || !View) return;
    QPainterPath path;
    shape->UpdateAndDrawPath(path);
    // Drawn on an XOR canvas, so drawing the same path again erases it; MouseMove draws before and
    // after each change for that reason.
    TXorCanvas(View->GetCanvas()).Path(path);
}

void TRubberBandHelper::DrawOutlines() {
    if (!Selection) return;
    for (TGraphicBase* shape : *Selection)
        DrawOutline(shape);
    if (View) View->FlushCanvas();
}

void TRubberBandHelper::MouseDown(int x, int y) {
    CheckGraphic(true);
    // The zone comes from the last hover in MouseMove; none means there is no drag.
    if (Zone == fzNone) return;
    if (Bound) {
        TakeShapeGeometry();
        RebuildTransformation();
    }
    Dragging = true;
    SavedAngle = Angle;
    SavedPivot = Pivot;
    SavedPosition = Position;
    SavedScale = Scale;
    SavedSkew = Skew;
    PressPoint = {x, y};
    // The positions the selected shapes move from are those at the press.
    RecordPositions();
    DrawOutlines();
    PendingRecord.reset();
    // A move record is made for the move zone. Every other zone (resize, skew, rotate) gets a
    // scale record, but only while bound.
    if (Engine) {
        if (Zone == fzMove)
            PendingRecord = Engine->GetUndoStack().MakeMove();
        else if (Bound)
            PendingRecord = Engine->GetUndoStack().MakeScale();
    }
    Changed = false;
}

void TRubberBandHelper::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    if (!Dragging) {
        CheckGraphic();
        if (!Bound) {
            Zone = fzNone;
            return;
        }
        TakeShapeGeometry();
        RebuildTransformation();
        Zone = HitTest(x, y, shift);
        if (View) View->SetCursor(CursorOfZone(Zone, x, y));
        return;
    }
    // An unbound frame still lets the selection be moved.
    CheckGraphic(true);
    if (!Bound && Zone != fzMove) return;

    double dx = x - PressPoint.x(), dy = y - PressPoint.y();
    // Turns the mouse offset into design units by undoing the view zoom.
    if (HasViewScale()) {
        const TLayerCollection* c = View->GetLayerCollection();
        if (c->ScaleX != 0) dx /= c->ScaleX;
        if (c->ScaleY != 0) dy /= c->ScaleY;
    }
    const double theta = -double(Angle) / DegPerRad;
    const double cs = std::cos(theta), sn = std::sin(theta);
    // Rotating the offset through -Angle gives its components along the frame width (m) and height
    // (o); at angle 0, m = dx and o = dy.
    double m = cs * dx + sn * dy;
    double o = -sn * dx + cs * dy;
    // A zero size is replaced by 1 to keep the divisions below finite.
    const double w = Width != 0 ? Width : 1, h = Height != 0 ? Height : 1;
    // u and v are the pivot's fractions of width and height.
    double u = SavedPivot.X / w, v = SavedPivot.Y / h;
    const bool alt = shift & Qt::AltModifier;

    const TSinglePoint oldPosition = Position, oldScale = Scale, oldSkew = Skew;
    const float oldAngle = Angle;
    // With Alt the position stays at its saved value, so the shape changes about its pivot.
    if (alt) Position = SavedPosition;

    double sx = 1, sy = 1;
    switch (Zone) {
    case fzMove:
        Position = {float(SavedPosition.X + dx), float(SavedPosition.Y + dy)};
        break;
    // Top and left handles mirror the pivot fraction and flip the sign, so dragging outward grows
    // the shape: fzLeft with m = -10 and w = 100 adds 0.1 to Scale.X.
    case fzTop:
        m = 0;
        v = 1 - v;
        sy = -1;
        break;
    case fzTopRight:
        v = 1 - v;
        sy = -1;
        break;
    case fzRight:
        o = 0;
        break;
    case fzBottomRight:
        break;
    case fzBottom:
        m = 0;
        break;
    case fzBottomLeft:
        u = 1 - u;
        sx = -1;
        break;
    case fzLeft:
        o = 0;
        u = 1 - u;
        sx = -1;
        break;
    case fzTopLeft:
        u = 1 - u;
        v = 1 - v;
        sx = sy = -1;
        break;
    case fzSkewTop:
    case fzSkewBottom: {
        const double s = Zone == fzSkewTop ? -1 : 1;
        Skew.X = float(s * m / w + SavedSkew.X);
        if (!alt) Position = {float(SavedPosition.X + u * m * cs), float(SavedPosition.Y + u * m * sn)};
        break;
    }
    case fzSkewRight:
    case fzSkewLeft: {
        const double s = Zone == fzSkewLeft ? -1 : 1;
        Skew.Y = float(s * o / h + SavedSkew.Y);
        if (!alt) Position = {float(SavedPosition.X - sn * o * v), float(SavedPosition.Y + cs * o * v)};
        break;
    }
    case fzRotate: {
        if (View) View->SetCursor(CursorOfZone(fzRotate, x, y));
        const TFloatPoint c = Transformation.Transform({Pivot.X, Pivot.Y});
        const double a0 = std::atan2(PressPoint.y() - c.Y, PressPoint.x() - c.X);
        const double a1 = std::atan2(y - c.Y, x - c.X);
        // Saved 10° plus a 37° swing gives 47°; Shift snaps it to 45°. The result is then wrapped
        // into (-180, 180).
        double angle = SavedAngle + (a0 - a1) * DegPerRad;
        if (shift & Qt::ShiftModifier) angle = std::round(angle / 15.0) * 15.0;
        if (angle <= -180) angle += 360;
        if (angle >= 180) angle -= 360;
        Angle = float(angle);
        break;
    }
    default:
        // Zones without a drag action change nothing, and Changed is left as it was.
        return;
    }

    if (Zone >= fzTop && Zone <= fzTopLeft) {
        const bool corner =
            Zone == fzTopRight || Zone == fzBottomRight || Zone == fzBottomLeft || Zone == fzTopLeft;
        if ((shift & Qt::ShiftModifier) && corner) {
            // Shift on a corner projects the offset onto the diagonal. With w 100, h 50, m 30, o
            // 0: g = 3000/12500 = 0.24, m = 24 and o = 12, so both scales grow by 0.24.
            const double g = (sx * m * w + sy * o * h) / (w * w + h * h);
            m = sx * g * w;
            o = sy * g * h;
        }
        if (alt) {
            // Divided by the fraction beyond the pivot: with u 0.5, m 10 and w 100, Scale.X grows
            // by 0.2, not 0.1. A fraction of 1 or more leaves that component alone.
            if (u < 1) Scale.X = float(sx * m / w / (1 - u) + SavedScale.X);
            if (v < 1) Scale.Y = float(sy * o / h / (1 - v) + SavedScale.Y);
        } else {
            // Position shifts by the pivot's fraction of the offset, turned back from frame axes
            // into design axes.
            Position = {float(SavedPosition.X + u * m * cs + v * o * -sn),
                        float(SavedPosition.Y - u * m * -sn + v * o * cs)};
            Scale.X = float(sx * m / w + SavedScale.X);
            Scale.Y = float(sy * o / h + SavedScale.Y);
        }
    }
    Scale = {ClampScale(Scale.X), ClampScale(Scale.Y)};

    // Each component is compared on its own: a diagonal move whose offsets cancel out still moves,
    // and a skew alone still skews.
    if (Near(Position, oldPosition) && Near(Angle, oldAngle) && Near(Scale, oldScale) && Near(Skew, oldSkew))
        return;
    // The first real change pushes the record; it is moved out, so later steps push nothing.
    if (PendingRecord && Engine) Engine->GetUndoStack().PushMade(std::move(PendingRecord));

    // Several shapes are moved each from its own press position, with the outlines erased and
    // redrawn around the change.
    if (Zone == fzMove && Selection && Selection->size() > 1) {
        DrawOutlines();
        for (size_t i = 0; i < Selection->size() && i < StartPositions.size(); ++i) {
            TGraphicBase* shape = (*Selection)[i];
            shape->SetPosition({float(StartPositions[i].X + dx), float(StartPositions[i].Y + dy)});
            shape->UpdateTransformation();
        }
        DrawOutlines();
    } else if (Graphic) {
        DrawOutline(Graphic);
        // Only properties that differ are set on the shape.
        if (Graphic->Angle != Angle) Graphic->SetAngle(Angle);
        if (!(Graphic->Skew == Skew)) Graphic->SetSkew(Skew);
        if (!(Graphic->Position == Position)) Graphic->SetPosition(Position);
        if (!(Graphic->Scale == Scale)) Graphic->SetScale(Scale);
        if (!(Graphic->Pivot == Pivot)) Graphic->SetPivot(Pivot);
        Graphic->UpdateTransformation();
        DrawOutline(Graphic);
        if (View) View->FlushCanvas();
    }
    // Rebuilt so the next hit test and rotate centre match the new geometry.
    RebuildTransformation();
    Changed = true;
}

void TRubberBandHelper::MouseUp() {
    Dragging = false;
    // A record still pending belongs to a drag that changed nothing, so it is discarded.
    PendingRecord.reset();
    // Repaints the view over the XOR outlines.
    if (View) View->Invalidate();
}
