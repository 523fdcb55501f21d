/*
 * Mouse gestures of the designer's point tools on TDesign: the two-phase arc tool, Bezier and
 * polyline entry, node editing of a selected polyline or Bezier, and the perspective frame. Each
 * tool is driven by its own Press, Move and Release methods, which share PointList (canvas points
 * in fixed point), the view-space rubber points and flags such as Drawing, PointEntry and the edit
 * flags. Feedback is drawn on the XOR canvas, so each rubber is drawn once to show it and again at
 * the same place to erase it, and every move erases before it changes the points. A finished entry
 * becomes a new shape through AppendAndSelectOnly. Node editing writes the list back into the
 * selected shape, and the perspective tool wraps the selection in a TProjectiveGroup whose corners
 * are mirrored in PerspectiveCorners until release writes them back.
 */
#include "studio/vector/DesignGestures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <QPolygonF>

#include "studio/vector/Design.h"
#include "studio/vector/GraphicGroup.h"

namespace {

// Program cursors of the point tools.
constexpr int crBezierFirst = 248;
constexpr int crBezierAnchor = 249;
constexpr int crBezierHandle = 342;
constexpr int crPolyPoint = 285;
constexpr int crPolyFirst = 287;
constexpr int crCorner = 288;
constexpr int crMove = 313;

// Points and handles are hit within 3 screen pixels each way.
constexpr int HitReach = 3;

// These helpers do nothing while no view is bound, so the gestures can run without one;
// CollectionOf then gives null to the new shape's constructor.
TLayerCollection* CollectionOf(const TDesign& d) {
    return d.GetView() ? d.GetView()->GetLayerCollection() : nullptr;
}

void Flush(const TDesign& d) {
    if (d.GetView()) d.GetView()->FlushCanvas();
}

void MarkChanged(const TDesign& d) {
    if (d.GetView()) d.GetView()->Changed();
}

void ShowCursor(const TDesign& d, int id) {
    if (d.GetView()) d.GetView()->SetCursor(id);
}

// A square test, not a round one: b is hit anywhere in the 7 × 7 box around a, e.g. (10,10) hits
// (13,7) but not (14,10).
bool Near(QPoint a, QPoint b) {
    return std::abs(a.x() - b.x()) <= HitReach && std::abs(a.y() - b.y()) <= HitReach;
}

bool NearPoint(const TDesign& d, QPoint view, TFixedPoint canvas) {
    return Near(view, d.FixedToView(canvas));
}

// The index of the first entered point under a view point, or -1.
int HitListPoint(const TDesign& d, QPoint p) {
    // The first hit wins, so where points lie close together the earlier index is taken.
    for (int i = 0; i < d.PointList.GetCount(); ++i)
        if (NearPoint(d, p, d.PointList.Get(i))) return i;
    return -1;
}

// Bezier points: the anchors (every third point) are tried before the handles.
int HitBezierPoint(const TDesign& d, QPoint p) {
    const int n = d.PointList.GetCount();
    // In the Bezier list, index 0 is the first anchor and each later segment adds in-handle,
    // anchor, out-handle, so anchors sit at multiples of 3. Testing them first means an anchor
    // wins over a handle dragged onto it.
    for (int i = 0; i < n; i += 3)
        if (NearPoint(d, p, d.PointList.Get(i))) return i;
    for (int i = 0; i < n; ++i)
        if (i % 3 != 0 && NearPoint(d, p, d.PointList.Get(i))) return i;
    return -1;
}

TFixedPoint Mirror(TFixedPoint p, TFixedPoint about) {
    // Reflects p through about, i.e. 2·about − p, computed in 64 bits before narrowing; e.g. p =
    // (12, 7) about (10, 10) gives (8, 13).
    return {TFixed(2 * int64_t(about.X) - p.X), TFixed(2 * int64_t(about.Y) - p.Y)};
}

QPoint MirrorView(QPoint p, QPoint about) {
    return 2 * about - p;
}

double Distance(TFixedPoint a, TFixedPoint b) {
    return std::hypot(FixedToFloat(a.X) - FixedToFloat(b.X), FixedToFloat(a.Y) - FixedToFloat(b.Y));
}

std::vector<QPoint> ToView(const TDesign& d, const TFixedPointList& list, int count) {
    std::vector<QPoint> out;
    // A negative count yields an empty list rather than a bad reserve size.
    out.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        out.push_back(d.FixedToView(list.Get(i)));
    return out;
}

// The rubber of the Bezier entry as the moves draw it: the first anchor's out-handle line, or the
// pending segment with the line to its out-handle and both pending handles marked. Drawing it
// twice erases it.
void XorBezierRubber(const TDesign& d) {
    TXorCanvas c = d.XorCanvas();
    // With an empty list only the first anchor and its out-handle exist; afterwards the pending
    // segment runs from the last committed anchor and out-handle to the pending in-handle and
    // anchor.
    if (d.PointList.GetCount() == 0) {
        c.Line(d.BezierAnchor, d.BezierOut);
        c.Square(d.BezierOut);
    } else {
        c.Bezier({d.BezierAnchor, d.BezierOut, d.PendingIn, d.PendingAnchor});
        c.Line(d.PendingAnchor, d.PendingOut);
        c.Square(d.PendingIn);
        c.Square(d.PendingOut);
    }
    Flush(d);
}

void XorPolylineRubber(const TDesign& d) {
    d.XorCanvas().Line(d.StartPoint, d.EndPoint);
    Flush(d);
}

QPoint EllipseCentre(QPoint p1, QPoint p2) {
    // Integer division truncates, so corners (0,0) and (5,5) give the centre (2,2).
    return {(std::min(p1.x(), p2.x()) + std::max(p1.x(), p2.x())) / 2,
            (std::min(p1.y(), p2.y()) + std::max(p1.y(), p2.y())) / 2};
}

// Phase 0 of the arc tool: the circle being dragged, as a full ellipse.
void XorArcCircle(const TDesign& d) {
    d.XorCanvas().Arc(d.ArcCorner1, d.ArcCorner2, d.ArcStart, d.ArcStart);
    Flush(d);
}

// Phase 1: the radius line from the centre to the end point and the arc.
void XorArcSweep(const TDesign& d) {
    TXorCanvas c = d.XorCanvas();
    c.Line(EllipseCentre(d.ArcCorner1, d.ArcCorner2), d.ArcEnd);
    c.Arc(d.ArcCorner1, d.ArcCorner2, d.ArcStart, d.ArcEnd);
    Flush(d);
}

// The single selected shape of the kind node editing works on, or null.
TGraphicBase* NodeShape(TDesign& d) {
    // Only a single selected shape of the kind recorded in NodeKind (1 polyline, 2 Bezier) is
    // edited; a shape of the other kind gives null through the failed cast.
    std::vector<TShapeRef>& sel = d.GetSelectionList();
    if (sel.size() != 1) return nullptr;
    if (d.NodeKind == 1) return dynamic_cast<TPolyLine*>(sel.front().get());
    if (d.NodeKind == 2) return dynamic_cast<TPolyBezier*>(sel.front().get());
    return nullptr;
}

// The edited canvas points become the shape's outline. The canvas points already carry the old
// placement, so the scale, skew and rotation start again from plain.
void ReplaceNodePoints(TGraphicBase* shape, const TFixedPointList& list) {
    // Resetting the matrix, scale, skew and angle before the points go in keeps the old placement
    // from being applied twice, once through the points and once through the transform.
    shape->BaseMatrix = IdentityMatrix;
    shape->SetScale({1, 1});
    shape->SetSkew({0, 0});
    shape->SetAngle(0);
    if (auto* poly = dynamic_cast<TPolyLine*>(shape))
        poly->SetCanvasPoints(list.ToArray());
    else if (auto* bez = dynamic_cast<TPolyBezier*>(shape))
        bez->SetCanvasPoints(list.ToArray());
    shape->UpdateTransformation();
}

// Node editing took the shape's last points: the shape leaves the layer and is freed, and nothing
// refers to it any more.
void RemoveNodeShape(TDesign& d, TGraphicBase* shape) {
    // The selection and frame are emptied before the shape is freed, so neither keeps a pointer to
    // it.
    d.ClearSelection();
    d.BindSelectionFrame(nullptr);
    if (d.ContourShape == shape) d.ContourShape = nullptr;
    if (TLayer* layer = d.GetCurrentLayer()) layer->RemoveAndFree(shape);
    d.PointList.Clear();
    d.PointIndex = 0;
    d.NodeKind = 0;
}

// Starts editing the point at index i of the Bezier list: an anchor is dragged, a handle edited.
void BeginBezierEdit(TDesign& d, int i, QPoint p) {
    const int n = d.PointList.GetCount();
    d.LastMouse = p;
    // i % 3 == 0 is an anchor; i % 3 == 1 is the out-handle after anchor i − 1, and i % 3 == 2 is
    // the in-handle before anchor i + 1. PointIndex is always set to the anchor.
    if (i % 3 == 0) {
        d.AnchorDrag = true;
        d.PointIndex = i;
        return;
    }
    d.HandleEdit = true;
    d.HandleIsOut = i % 3 == 1;
    const int anchor = d.HandleIsOut ? i - 1 : i + 1;
    d.PointIndex = anchor;
    // KeptHandleLength is the current length of the handle on the other side of the anchor; it is
    // 0 when the anchor has none (the first anchor has no in-handle), so a Ctrl drag would then
    // pull that side onto the anchor.
    const int opposite = d.HandleIsOut ? anchor - 1 : anchor + 1;
    d.KeptHandleLength =
        opposite >= 0 && opposite < n ? Distance(d.PointList.Get(anchor), d.PointList.Get(opposite)) : 0.0;
}

// A move while a Bezier handle or anchor is being edited: Ctrl keeps the handles in line (or moves
// the anchor with its handles), Alt moves one handle (or sets both handles mirrored about the
// anchor); without either nothing changes.
void MoveBezierEdit(TDesign& d, Qt::KeyboardModifiers shift, QPoint p) {
    TFixedPointList& list = d.PointList;
    const int n = list.GetCount();
    const int a = d.PointIndex;
    const bool ctrl = shift & Qt::ControlModifier, alt = shift & Qt::AltModifier;
    // A move without Ctrl or Alt only tracks the mouse, so the next Ctrl move of an anchor
    // measures its step from here and does not jump.
    if (a < 0 || a >= n || (!ctrl && !alt)) {
        d.LastMouse = p;
        return;
    }
    const TFixedPoint mouse = d.ViewToFixed(p);
    const TFixedPoint anchor = list.Get(a);
    if (d.HandleEdit) {
        const int dragged = d.HandleIsOut ? a + 1 : a - 1;
        const int opposite = d.HandleIsOut ? a - 1 : a + 1;
        if (dragged < 0 || dragged >= n) return;
        list.Set(dragged, mouse);
        // Ctrl keeps the opposite handle on the line through the anchor, pointing away from the
        // mouse, at its kept length. E.g. anchor (0,0), mouse (3,4), length 5, kept 10: k = 2 and
        // the opposite handle goes to (−6, −8). At zero length the direction is undefined and the
        // opposite handle stays.
        if (ctrl && opposite >= 0 && opposite < n) {
            const double len = Distance(anchor, mouse);
            if (len > 0) {
                const double k = d.KeptHandleLength / len;
                list.Set(opposite,
                         FixedPoint(
                             FixedToFloat(anchor.X) + (FixedToFloat(anchor.X) - FixedToFloat(mouse.X)) * k,
                             FixedToFloat(anchor.Y) + (FixedToFloat(anchor.Y) - FixedToFloat(mouse.Y)) * k));
            }
        }
    } else if (d.AnchorDrag) {
        // Ctrl moves the anchor and whichever of its neighbours exist by the mouse step since
        // LastMouse, so the handles keep their shape around the anchor.
        if (ctrl) {
            const TFixedPoint last = d.ViewToFixed(d.LastMouse);
            const TFixed dx = mouse.X - last.X, dy = mouse.Y - last.Y;
            for (int i = std::max(a - 1, 0); i <= std::min(a + 1, n - 1); ++i) {
                const TFixedPoint q = list.Get(i);
                list.Set(i, {q.X + dx, q.Y + dy});
            }
        } else {
            // Alt leaves the anchor where it is: the out-handle goes to the mouse and the
            // in-handle to its mirror image, giving a smooth point.
            if (a + 1 < n) list.Set(a + 1, mouse);
            if (a > 0) list.Set(a - 1, Mirror(mouse, anchor));
        }
    }
    d.LastMouse = p;
}

void ShowBezierCursor(TDesign& d, QPoint p) {
    const int i = HitBezierPoint(d, p);
    // Cursor 0 when nothing is hit; the first anchor has a cursor of its own, which marks where a
    // click closes the curve.
    ShowCursor(d, i < 0 ? 0 : i == 0 ? crBezierFirst : i % 3 == 0 ? crBezierAnchor : crBezierHandle);
}

void ShowPolylineCursor(TDesign& d, QPoint p) {
    const int i = HitListPoint(d, p);
    ShowCursor(d, i < 0 ? 0 : i == 0 ? crPolyFirst : crPolyPoint);
}

// The perspective group being edited: the single selected projective group, or null.
TProjectiveGroup* PerspectiveGroup(TDesign& d) {
    std::vector<TShapeRef>& sel = d.GetSelectionList();
    return sel.size() == 1 ? dynamic_cast<TProjectiveGroup*>(sel.front().get()) : nullptr;
}

QPointF CanvasPointF(const TDesign& d, QPoint view) {
    const TFixedPoint f = d.ViewToFixed(view);
    return {FixedToFloat(f.X), FixedToFloat(f.Y)};
}

// Corner i when the canvas point lies within 3 units of it, 4 inside the quadrilateral of the
// rounded corners, otherwise -1.
int HitCorner(const TDesign& d, QPointF p) {
    // The tolerance is compared in canvas units, unlike the view-pixel test of Near, so the reach
    // on screen changes with the zoom.
    for (int i = 0; i < 4; ++i)
        if (std::abs(p.x() - d.PerspectiveCorners[i].X) < HitReach &&
            std::abs(p.y() - d.PerspectiveCorners[i].Y) < HitReach)
            return i;
    // Inside the quadrilateral (even-odd rule on the rounded corners) gives 4, which the move uses
    // to shift all four corners together.
    QPolygonF quad;
    for (const TFloatPoint& c : d.PerspectiveCorners)
        quad << QPointF(RoundInt(c.X), RoundInt(c.Y));
    return quad.containsPoint(p, Qt::OddEvenFill) ? 4 : -1;
}

void XorQuad(const TDesign& d) {
    std::vector<QPoint> pts;
    for (const TFloatPoint& c : d.PerspectiveCorners)
        pts.push_back(d.FixedToView(FixedPoint(c.X, c.Y)));
    TXorCanvas canvas = d.XorCanvas();
    canvas.Polygon(pts);
    for (QPoint q : pts)
        canvas.Square(q);
    Flush(d);
}

// Takes the members out of a perspective group and puts them back into the layer: baked into
// their own points, or (cancel, and shapes that have no points to bake) moved back where they were.
void ReleasePerspective(TDesign& d, bool bake) {
    TProjectiveGroup* group = PerspectiveGroup(d);
    TLayer* layer = d.GetCurrentLayer();
    // The group must still belong to the current layer; otherwise nothing is released.
    if (!group || !layer || layer->IndexOf(group) < 0) return;
    // The members go back in place of the group, at other indices than the records taken while
    // it stood name: the change gets a record of its own, so that those records stay in step.
    d.SaveUndo();
    group->SetSelected(false);
    d.GetSelectionList().clear();
    d.BindSelectionFrame(nullptr);
    // Each member is placed before it is added, either baked into its points or moved back, and it
    // lands at the layer's end rather than at the group's old index.
    for (std::unique_ptr<TGraphicBase>& m : group->ReleaseMembers()) {
        group->PlaceReleased(*m, bake);
        layer->Add(std::move(m));
    }
    if (d.ContourShape == group) d.ContourShape = nullptr;
    // The contour reference is dropped before the group is freed, so it never points at a freed
    // shape.
    layer->RemoveAndFree(group);
    d.PerspectiveCorner = -1;
    MarkChanged(d);
}

} // namespace

// ---- Ellipse geometry of the arc tool

float ArcAngleOf(QPoint p1, QPoint p2, QPoint q) {
    // Returns the angle of q seen from the centre of the box p1–p2, in degrees counter-clockwise
    // from the positive x axis with view y pointing down, range 0 to under 360.
    const int minX = std::min(p1.x(), p2.x()), maxX = std::max(p1.x(), p2.x());
    const int minY = std::min(p1.y(), p2.y()), maxY = std::max(p1.y(), p2.y());
    const QPoint c = EllipseCentre(p1, p2);
    const double a = q.x() - c.x(), b = q.y() - c.y();
    // k = height / width rescales the ellipse to a circle before atan. Example: box
    // (0,0)–(100,50), q = (100,0): a = 50, b = −25, k = 0.5, atan(−25 / 25) gives r = 45 and the
    // first quadrant branch gives 45.
    float k = maxX > minX ? float(maxY - minY) / float(maxX - minX) : 1.0f;
    if (!(k > 0)) k = 1.0f;
    // A point straight above or below the centre gives r = 90 without dividing by zero; with a = 0
    // and b ≤ 0 the final branch gives 90, with b > 0 the third gives 270.
    const double r =
        std::abs(a) <= 1e-12 ? 90.0 : std::abs(std::atan(b / (k * a))) * 180.0 / std::numbers::pi;
    double angle;
    if (a > 0 && b <= 0)
        angle = r;
    else if (a < 0 && b <= 0)
        angle = 180.0 - r;
    else if (a <= 0 && b > 0)
        angle = 180.0 + r;
    else if (a > 0 && b > 0)
        angle = 360.0 - r;
    else
        angle = 90.0;
    const float result = float(angle);
    // An angle that rounds to 360 in float is folded back to 0 so the range stays half-open.
    return result >= 360.0f ? 0.0f : result;
}

// Projects q onto the ellipse in the box along the angle ArcAngleOf gives. Example: box
// (0,0)–(100,50), angle 45: half height 25, k 0.5, half width 50, point (50 + 35.36, 25 − 17.68),
// rounded (85, 7).
QPoint ArcPointTowards(QPoint p1, QPoint p2, QPoint q) {
    const int minX = std::min(p1.x(), p2.x()), maxX = std::max(p1.x(), p2.x());
    const int minY = std::min(p1.y(), p2.y()), maxY = std::max(p1.y(), p2.y());
    const QPoint c = EllipseCentre(p1, p2);
    double r = ArcAngleOf(p1, p2, q);
    if (r > 180.0) r -= 360.0;
    r = r * std::numbers::pi / 180.0;
    const int halfHeight = (maxY - minY) / 2;
    // A box with no width or no height gives k = 0, and the half width is then taken straight from
    // the box width.
    const float k = maxX > minX && maxY > minY ? float(maxY - minY) / float(maxX - minX) : 0.0f;
    const double halfWidth = k > 0 ? halfHeight / double(k) : (maxX - minX) / 2;
    return {RoundInt(c.x() + halfWidth * std::cos(r)), RoundInt(c.y() - halfHeight * std::sin(r))};
}

// ---- Arc tool

void TDesign::ArcPress(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    const QPoint p(x, y);
    // Phase 0 drags the circle; phase 1 sweeps the end point, with any button pressed, moving the
    // end of the arc.
    if (ArcPhase == 0) {
        if (button != Qt::LeftButton) return;
        // All four points start at the press point, so the circle's centre stays at the press
        // point while the drag sets its radius.
        ArcCorner1 = ArcCorner2 = ArcStart = ArcEnd = p;
        Drawing = true;
        XorArcCircle(*this);
        return;
    }
    XorArcSweep(*this);
    ArcEnd = ArcPointTowards(ArcCorner1, ArcCorner2, p);
    XorArcSweep(*this);
}

void TDesign::ArcMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y) {
    const QPoint p(x, y);
    LastMouse = p;
    if (ArcPhase == 0) {
        if (!Drawing || !(buttons & Qt::LeftButton)) return;
        XorArcCircle(*this);
        const QPoint c = EllipseCentre(ArcCorner1, ArcCorner2);
        // The radius is the distance from the centre to the mouse, and the corners are set
        // symmetrically about the centre. E.g. centre (100,100), mouse (103,104): r = 5, corners
        // (95,95) and (105,105).
        const int r = RoundInt(std::hypot(double(x - c.x()), double(y - c.y())));
        ArcCorner1 = {c.x() - r, c.y() - r};
        ArcCorner2 = {c.x() + r, c.y() + r};
        XorArcCircle(*this);
        return;
    }
    XorArcSweep(*this);
    ArcEnd = ArcPointTowards(ArcCorner1, ArcCorner2, p);
    XorArcSweep(*this);
}

void TDesign::ArcRelease(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    const QPoint p(x, y);
    if (ArcPhase == 0) {
        if (!Drawing) return;
        XorArcCircle(*this);
        Drawing = false;
        ArcStart = ArcEnd = p;
        // A box under 10 pixels in either direction (a click without a drag) grows by 10 each way
        // from the second corner, so the arc never has a tiny or empty box.
        if (std::abs(ArcCorner2.x() - ArcCorner1.x()) < 10 || std::abs(ArcCorner2.y() - ArcCorner1.y()) < 10)
            ArcCorner2 += QPoint(10, 10);
        ArcStartAngle = ArcAngleOf(ArcCorner1, ArcCorner2, p);
        XorArcSweep(*this);
        ArcPhase = 1;
        return;
    }
    // The release point is projected onto the ellipse for ArcEnd, while the end angle is taken
    // straight from the point; both describe the same direction.
    ArcEnd = ArcPointTowards(ArcCorner1, ArcCorner2, p);
    ArcEndAngle = ArcAngleOf(ArcCorner1, ArcCorner2, p);
    FinishArc();
    ArcPhase = 0;
    MarkChanged(*this);
}

void TDesign::FinishArc() {
    // The view corners become canvas points, and OrderCorners makes a the top-left and b the
    // bottom-right before the size is taken.
    QPoint a = ViewToCanvas(ArcCorner1), b = ViewToCanvas(ArcCorner2);
    OrderCorners(a, b);
    auto arc = std::make_unique<TArc>(CollectionOf(*this));
    arc->ArcWidth = b.x() - a.x();
    arc->ArcHeight = b.y() - a.y();
    arc->StartAngle = ArcStartAngle;
    arc->EndAngle = ArcEndAngle;
    arc->UpdatePoints();
    // Width and Height follow the arc box, EnsureMinSize may enlarge them, and the pivot is set
    // afterwards so it lies at the centre of the final size.
    arc->Width = float(arc->ArcWidth);
    arc->Height = float(arc->ArcHeight);
    arc->EnsureMinSize();
    arc->SetPosition({float(a.x()), float(a.y())});
    arc->SetPivot({arc->Width / 2, arc->Height / 2});
    arc->UpdateTransformation();
    AppendAndSelectOnly(std::move(arc));
}

// ---- Bezier entry
//
// `PointEntry` holds from the first press until the curve is finished; `Drawing` only while a
// pending segment follows the mouse (from a press to its release).

void TDesign::BezierPress(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    const QPoint p(x, y);
    LastMouse = p;
    const int n = PointList.GetCount();
    // The right button ends the entry. The last out-handle leads nowhere, so it is dropped before
    // the curve is built; with 4 points or fewer no curve is made and the points are discarded.
    if (button == Qt::RightButton) {
        if (!PointEntry && n == 0) return;
        PointEntry = false;
        Drawing = false;
        if (PointList.GetCount() > 4) {
            PointList.Delete(PointList.GetCount() - 1);
            FinishBezier();
        }
        PointList.Clear();
        PointIndex = 0;
        MarkChanged(*this);
        return;
    }
    const bool ctrl = shift & Qt::ControlModifier, alt = shift & Qt::AltModifier;
    // Alt on the last anchor (index n − 2) collapses its out-handle onto it, and HandleRedrag lets
    // the following moves pull it out again.
    if (alt && n >= 2 && NearPoint(*this, p, PointList.Get(n - 2))) {
        // The last anchor's out-handle starts again from the anchor.
        PointList.Set(n - 1, PointList.Get(n - 2));
        HandleRedrag = true;
        Drawing = false;
        MarkChanged(*this);
        return;
    }
    if (ctrl || alt) {
        const int i = HitBezierPoint(*this, p);
        if (i >= 0) {
            BeginBezierEdit(*this, i, p);
            Drawing = false;
            return;
        }
    }
    // Adding a point.
    if (n == 0) {
        PointEntry = true;
        Drawing = true;
        BezierAnchor = BezierOut = p;
        XorBezierRubber(*this);
        return;
    }
    // A plain press on the last anchor redrags its out-handle without collapsing it first.
    if (n > 2 && NearPoint(*this, p, PointList.Get(n - 2))) {
        HandleRedrag = true;
        Drawing = false;
        return;
    }
    const int hit = HitBezierPoint(*this, p);
    // The first and last anchors are excluded; removing an interior anchor also takes its in- and
    // out-handles, three points in all. SkipRelease stops the coming release from appending a
    // segment.
    if (hit >= 0 && hit % 3 == 0 && hit > 0 && hit < n - 2) {
        // An interior anchor goes with its two handles.
        PointList.Delete(hit + 1);
        PointList.Delete(hit);
        PointList.Delete(hit - 1);
        PointIndex = std::max(PointIndex - 3, 0);
        SkipRelease = true;
        Drawing = false;
        MarkChanged(*this);
        return;
    }
    // The pending segment starts from the last committed anchor and its out-handle, with all three
    // pending points at the press until the mouse moves.
    BezierAnchor = FixedToView(PointList.Get(n - 2));
    BezierOut = FixedToView(PointList.Last());
    PendingIn = PendingAnchor = PendingOut = p;
    Drawing = true;
    PointEntry = true;
    XorBezierRubber(*this);
}

void TDesign::BezierMove(Qt::MouseButtons, Qt::KeyboardModifiers shift, int x, int y) {
    const QPoint p(x, y);
    ShowBezierCursor(*this, p);
    const int n = PointList.GetCount();
    if (HandleRedrag) {
        // The last out-handle follows the mouse; from 5 points on, the in-handle before the last
        // anchor (index n − 3) is mirrored about that anchor to keep the point smooth. E.g. 5
        // points: handle 4 at the mouse, handle 2 mirrored about anchor 3.
        if (n >= 2) {
            PointList.Set(n - 1, ViewToFixed(p));
            if (n >= 5) PointList.Set(n - 3, Mirror(PointList.Last(), PointList.Get(n - 2)));
            BezierOut = p;
            MarkChanged(*this);
        }
        LastMouse = p;
        return;
    }
    if (HandleEdit || AnchorDrag) {
        MoveBezierEdit(*this, shift, p);
        MarkChanged(*this);
        return;
    }
    LastMouse = p;
    if (!Drawing) return;
    XorBezierRubber(*this);
    if (n == 0) {
        BezierOut = p;
    } else {
        PendingOut = p;
        // The pending in-handle is the mirror of the mouse about the pending anchor, so dragging
        // away from the anchor sets both handles at once.
        PendingIn = MirrorView(p, PendingAnchor);
    }
    XorBezierRubber(*this);
}

void TDesign::BezierRelease(Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
    // The release that follows an anchor deletion is swallowed once.
    if (SkipRelease) {
        SkipRelease = false;
        return;
    }
    if (HandleRedrag || HandleEdit || AnchorDrag) {
        HandleRedrag = HandleEdit = AnchorDrag = false;
        MarkChanged(*this);
        return;
    }
    if (button == Qt::RightButton || !Drawing) return;
    // The entry pauses until the next press.
    Drawing = false;
    // The first release commits the first anchor and its out-handle (2 points); each later one
    // commits in-handle, anchor and out-handle, so the count stays 2 + 3k.
    if (PointList.GetCount() == 0) {
        PointList.Add(ViewToFixed(BezierAnchor));
        PointList.Add(ViewToFixed(BezierOut));
        PointIndex = 0;
    } else {
        PointList.Add(ViewToFixed(PendingIn));
        const int anchor = PointList.Add(ViewToFixed(PendingAnchor));
        PointList.Add(ViewToFixed(PendingOut));
        BezierAnchor = PendingAnchor;
        BezierOut = PendingOut;
        PointIndex = anchor;
        // Closing needs at least one committed segment and a pending anchor released on the first
        // anchor (the view point is tested against the first canvas point).
        if (PointList.GetCount() > 4 && NearPoint(*this, PendingAnchor, PointList.First())) {
            // Closed on the first anchor: the trailing out-handle goes and the curve ends exactly
            // where it began.
            PointList.Delete(PointList.GetCount() - 1);
            PointList.Set(PointList.GetCount() - 1, PointList.First());
            FinishBezier();
            PointList.Clear();
            PointIndex = 0;
            PointEntry = false;
        }
    }
    MarkChanged(*this);
}

void TDesign::FinishBezier() {
    // When TGR32Graphics::IsBezierChain rejects the point count, no shape is made.
    if (!TGR32Graphics::IsBezierChain(size_t(PointList.GetCount()))) return;
    auto curve = std::make_unique<TPolyBezier>(CollectionOf(*this));
    curve->SetCanvasPoints(PointList.ToArray());
    curve->UpdateTransformation();
    AppendAndSelectOnly(std::move(curve));
}

// ---- Polyline entry

void TDesign::PolylinePress(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    QPoint p(x, y);
    LastMouse = p;
    if (button == Qt::RightButton) {
        PointEntry = false;
        Drawing = false;
        const int n = PointList.GetCount();
        // Two points make a plain line; three or more that share every X or every Y are also
        // collinear on an axis and become one line from the first to the last point. Fewer than
        // two points give nothing.
        if (n == 2) {
            FinishLine(PointList.First(), PointList.Last());
        } else if (n >= 3) {
            bool sameX = true, sameY = true;
            for (int i = 1; i < n; ++i) {
                sameX = sameX && PointList.Get(i).X == PointList.First().X;
                sameY = sameY && PointList.Get(i).Y == PointList.First().Y;
            }
            if (sameX || sameY)
                FinishLine(PointList.First(), PointList.Last());
            else
                FinishPolyline();
        }
        PointList.Clear();
        PointIndex = 0;
        MarkChanged(*this);
        return;
    }
    // The first point is taken on any button but the right one; later points need the left button.
    if (PointList.GetCount() == 0) {
        PointEntry = true;
        Drawing = true;
        PointList.Add(ViewToFixed(p));
        StartPoint = EndPoint = p;
        XorPolylineRubber(*this);
        MarkChanged(*this);
        return;
    }
    if (button != Qt::LeftButton) return;
    const int hit = HitListPoint(*this, p);
    // Ctrl on an existing point starts dragging it instead of adding or removing a point.
    if ((shift & Qt::ControlModifier) && hit >= 0) {
        PointDrag = true;
        PointIndex = hit;
        return;
    }
    // A press on the first point with more than two points closes the outline by repeating the
    // first point, then finishes it.
    if (PointList.GetCount() > 2 && NearPoint(*this, p, PointList.First())) {
        PointList.Add(PointList.First());
        PointEntry = false;
        Drawing = false;
        FinishPolyline();
        PointList.Clear();
        PointIndex = 0;
        MarkChanged(*this);
        return;
    }
    XorPolylineRubber(*this);
    // A plain click on an entered point removes it; otherwise the point is added, after
    // ConstrainLine is applied to it against the last point when Shift is held.
    if (hit >= 0) {
        PointList.Delete(hit);
    } else {
        if (shift & Qt::ShiftModifier) ConstrainLine(FixedToView(PointList.Last()), p);
        PointList.Add(ViewToFixed(p));
    }
    PointEntry = true;
    StartPoint = PointList.GetCount() > 0 ? FixedToView(PointList.Last()) : p;
    EndPoint = StartPoint;
    // The rubber starts from the last point; an emptied list has none.
    if (PointList.GetCount() > 0) XorPolylineRubber(*this);
    MarkChanged(*this);
}

void TDesign::PolylineMove(Qt::MouseButtons, Qt::KeyboardModifiers shift, int x, int y) {
    QPoint p(x, y);
    LastMouse = p;
    ShowPolylineCursor(*this, p);
    if (PointDrag) {
        if (shift & Qt::ControlModifier) {
            PointList.Set(PointIndex, ViewToFixed(p));
            MarkChanged(*this);
        }
        return;
    }
    // While a point is dragged the rubber is not drawn; it only follows the mouse during entry and
    // with at least one point.
    if (!PointEntry || PointList.GetCount() == 0) return;
    XorPolylineRubber(*this);
    StartPoint = FixedToView(PointList.Last());
    if (shift & Qt::ShiftModifier) ConstrainLine(StartPoint, p);
    EndPoint = p;
    XorPolylineRubber(*this);
}

void TDesign::PolylineRelease(Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
    if (button == Qt::RightButton) PointEntry = false;
    if (PointDrag) {
        PointDrag = false;
        MarkChanged(*this);
    }
}

void TDesign::FinishPolyline() {
    // A single point is discarded without a shape.
    if (PointList.GetCount() < 2) return;
    auto poly = std::make_unique<TPolyLine>(CollectionOf(*this));
    poly->SetCanvasPoints(PointList.ToArray());
    poly->UpdateTransformation();
    AppendAndSelectOnly(std::move(poly));
}

void TDesign::EndPointEntry() {
    // Only the draw mode's list holds entered points; in node editing it holds a shape's own
    // points, which must not become a second shape.
    if (EditMode == emDraw) {
        // An unfinished Bezier keeps its trailing out-handle only in the list, so it is dropped
        // here too; a Bezier of 4 points or fewer and a polyline of one point are discarded.
        if (DrawKind == dkBezier && PointList.GetCount() > 4) {
            PointList.Delete(PointList.GetCount() - 1);
            FinishBezier();
        } else if (DrawKind == dkPolyLine && PointList.GetCount() > 1) {
            FinishPolyline();
        }
    }
    Drawing = false;
    PointEntry = false;
    // Every gesture flag and the arc phase are reset, so the next press starts a fresh entry
    // whatever tool follows.
    HandleRedrag = HandleEdit = AnchorDrag = PointDrag = SkipRelease = false;
    PointList.Clear();
    PointIndex = 0;
    ArcPhase = 0;
    MarkChanged(*this);
}

// ---- Node editing

void TDesign::NodePress(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    const QPoint p(x, y);
    LastMouse = p;
    TGraphicBase* shape = NodeShape(*this);
    if (!shape || button != Qt::LeftButton) return;
    const bool ctrl = shift & Qt::ControlModifier, alt = shift & Qt::AltModifier;
    // Polyline nodes: Ctrl drags a point; a plain click deletes it, and with fewer than two points
    // left the shape itself is removed.
    if (NodeKind == 1) {
        const int i = HitListPoint(*this, p);
        if (i < 0) return;
        if (ctrl) {
            PointDrag = true;
            PointIndex = i;
            return;
        }
        PointList.Delete(i);
        if (PointList.GetCount() < 2)
            RemoveNodeShape(*this, shape);
        else
            ReplaceNodePoints(shape, PointList);
        MarkChanged(*this);
        return;
    }
    const int i = HitBezierPoint(*this, p);
    if (i < 0) return;
    if (ctrl || alt) {
        BeginBezierEdit(*this, i, p);
        return;
    }
    const int n = PointList.GetCount();
    // A plain click deletes only an interior anchor, together with its two handles; with fewer
    // than 4 points left no segment remains and the shape is removed.
    if (i % 3 != 0 || i == 0 || i >= n - 1) return;
    PointList.Delete(i + 1);
    PointList.Delete(i);
    PointList.Delete(i - 1);
    PointIndex = std::max(PointIndex - 3, 0);
    if (PointList.GetCount() < 4)
        RemoveNodeShape(*this, shape);
    else
        ReplaceNodePoints(shape, PointList);
    MarkChanged(*this);
}

void TDesign::NodeMove(Qt::MouseButtons, Qt::KeyboardModifiers shift, int x, int y) {
    const QPoint p(x, y);
    if (NodeKind == 1) {
        ShowPolylineCursor(*this, p);
        if (PointDrag && (shift & Qt::ControlModifier)) {
            PointList.Set(PointIndex, ViewToFixed(p));
            MarkChanged(*this);
        }
    } else if (NodeKind == 2) {
        ShowBezierCursor(*this, p);
        if (HandleEdit || AnchorDrag) {
            MoveBezierEdit(*this, shift, p);
            MarkChanged(*this);
        }
    }
    LastMouse = p;
}

void TDesign::NodeRelease(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    // The shape is rewritten only when a drag or handle edit actually took place, so a bare click
    // leaves its transform alone.
    const bool edited = PointDrag || HandleEdit || AnchorDrag;
    PointDrag = HandleEdit = AnchorDrag = false;
    if (!edited) return;
    if (TGraphicBase* shape = NodeShape(*this)) ReplaceNodePoints(shape, PointList);
    MarkChanged(*this);
}

// ---- Point-entry painter

void TDesign::PaintPointEntry(TBitmap32& bitmap) {
    if (bitmap.Empty()) return;
    // The bitmap's pixel words are those of an ARGB32 image, so the feedback painter draws on it
    // in place.
    QImage image(reinterpret_cast<uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                 qsizetype(bitmap.Width()) * 4, QImage::Format_ARGB32);
    TXorCanvas c(&image);
    const int n = PointList.GetCount();
    auto bezier = [&](int count) {
        // With one or two points there is only the first anchor and its out-handle: a line between
        // them with both ends marked.
        if (n <= 2) {
            if (n == 0) return;
            const QPoint a = FixedToView(PointList.First()), b = FixedToView(PointList.Last());
            c.Line(a, b);
            c.Square(a);
            c.Square(b);
            return;
        }
        // The handles of the point in use.
        const QPoint anchor = FixedToView(PointList.Get(PointIndex));
        for (int h : {PointIndex - 1, PointIndex + 1}) {
            // Handles that coincide with their anchor, or do not exist, are not drawn.
            if (PointIndex < 0 || PointIndex >= n || h < 0 || h >= n) continue;
            const QPoint q = FixedToView(PointList.Get(h));
            if (q == anchor) continue;
            c.Line(anchor, q);
            c.Square(q);
        }
        const std::vector<QPoint> pts = ToView(*this, PointList, count);
        c.Bezier(pts);
        // The anchors of the drawn points are marked with squares, every third point from the
        // first.
        for (size_t i = 0; i < pts.size(); i += 3)
            c.Square(pts[i]);
    };
    auto polyline = [&](bool rubber) {
        if (n >= 2) {
            const std::vector<QPoint> pts = ToView(*this, PointList, n);
            c.Polyline(pts);
            for (QPoint q : pts)
                c.Square(q);
        }
        if (rubber && n >= 1) c.Line(StartPoint, EndPoint);
    };
    // While drawing a Bezier the trailing out-handle is left out of the curve, and the polyline
    // rubber shows only while points are being entered and none is dragged.
    if (EditMode == emDraw && DrawKind == dkBezier)
        bezier(n - 1);
    else if (EditMode == emDraw && DrawKind == dkPolyLine)
        polyline(PointEntry && !PointDrag);
    else if (EditMode == emNodes && NodeKind == 1)
        polyline(false);
    else if (EditMode == emNodes && NodeKind == 2)
        bezier(n);
}

// ---- Perspective

void TDesign::BeginPerspective() {
    TLayer* layer = GetCurrentLayer();
    // Without a layer or a selection, or when a perspective group is already among the selected
    // shapes, nothing is wrapped.
    if (!layer || Selection.empty()) return;
    for (TGraphicBase* s : Selection)
        if (dynamic_cast<TProjectiveGroup*>(s)) return;
    // The layer's shapes move into the group: the records taken before name them by indices that
    // now point elsewhere, so the wrapping gets a record of its own (an undo takes it back).
    SaveUndo();
    // The selected shapes leave the layer (from the last) and keep their stacking order in the group.
    std::vector<std::unique_ptr<TGraphicBase>> shapes;
    // Walking from the last index keeps the indices of the shapes not yet visited valid while
    // selected ones are removed; the reverse afterwards restores bottom-to-top order.
    for (int i = layer->GetCount() - 1; i >= 0; --i) {
        TGraphicBase* s = layer->GetItem(i);
        if (std::find(Selection.begin(), Selection.end(), s) != Selection.end())
            shapes.push_back(layer->Remove(s));
    }
    std::reverse(shapes.begin(), shapes.end());
    Selection.clear();
    auto group = std::make_unique<TProjectiveGroup>(CollectionOf(*this));
    group->Wrap(std::move(shapes));
    group->SetSelected(true);
    // The raw pointer is taken before ownership passes to the layer, so the selection can refer to
    // the group.
    TGraphicBase* raw = group.get();
    Selection.push_back(raw);
    BindSelectionFrame(nullptr);
    layer->Add(std::move(group));
    SetEditMode(emPerspective);
    PerspectiveCorner = -1;
    SyncPerspectiveCorners(true);
}

void TDesign::SyncPerspectiveCorners(bool fromGroup) {
    TProjectiveGroup* group = PerspectiveGroup(*this);
    if (!group) return;
    TProjectiveTransformation& t = *group->Projection;
    // The corners are kept as pointers to the transformation's fields, so one loop serves both
    // directions of the copy.
    float* xs[4] = {&t.X0, &t.X1, &t.X2, &t.X3};
    float* ys[4] = {&t.Y0, &t.Y1, &t.Y2, &t.Y3};
    for (int i = 0; i < 4; ++i) {
        if (fromGroup) {
            PerspectiveCorners[i] = {*xs[i], *ys[i]};
        } else {
            *xs[i] = float(PerspectiveCorners[i].X);
            *ys[i] = float(PerspectiveCorners[i].Y);
        }
    }
}

void TDesign::PerspectivePress(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    const QPoint p(x, y);
    if (!PerspectiveGroup(*this)) return;
    // The corner (or 4 for the whole quad) is fixed at the press and kept until release; a press
    // outside leaves −1, so the moves change nothing.
    PerspectiveCorner = HitCorner(*this, CanvasPointF(*this, p));
    if (PerspectiveCorner < 0) return;
    LastMouse = p;
    XorQuad(*this);
    ShowCursor(*this, crCorner);
}

void TDesign::PerspectiveMove(Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
    const QPoint p(x, y);
    if (!PerspectiveGroup(*this)) return;
    const int hover = HitCorner(*this, CanvasPointF(*this, p));
    ShowCursor(*this, hover == 4 ? crMove : hover >= 0 ? crCorner : 0);
    // The cursor follows the hover in every case, but the corners move only while a press is
    // active.
    if (PerspectiveCorner < 0 || PerspectiveCorner > 4) return;
    XorQuad(*this);
    const QPointF from = CanvasPointF(*this, LastMouse), to = CanvasPointF(*this, p);
    // The step is measured in canvas units between the previous and the current mouse position,
    // and LastMouse is advanced so the steps add up.
    const double dx = to.x() - from.x(), dy = to.y() - from.y();
    for (int i = 0; i < 4; ++i)
        if (PerspectiveCorner == 4 || PerspectiveCorner == i) {
            PerspectiveCorners[i].X += dx;
            PerspectiveCorners[i].Y += dy;
        }
    LastMouse = p;
    XorQuad(*this);
}

void TDesign::PerspectiveRelease(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    TProjectiveGroup* group = PerspectiveGroup(*this);
    if (!group) return;
    // Corners that moved reshape the group under a record of its own (the one selected shape).
    const TProjectiveTransformation& t = *group->Projection;
    const float xs[4] = {t.X0, t.X1, t.X2, t.X3}, ys[4] = {t.Y0, t.Y1, t.Y2, t.Y3};
    // The record is pushed only when a corner differs from the transformation, before the new
    // corners are written, so an undo restores the old shape; a release without a drag leaves no
    // record.
    for (int i = 0; i < 4; ++i)
        if (float(PerspectiveCorners[i].X) != xs[i] || float(PerspectiveCorners[i].Y) != ys[i]) {
            UndoStack->PushScale();
            break;
        }
    SyncPerspectiveCorners(false);
    // After the corners are written the members are bound again and their transformations
    // recomputed so they follow the new frame.
    group->BindMembers();
    for (TGraphicBase* m : group->Members)
        m->UpdateTransformation();
    PerspectiveCorner = -1;
    ShowCursor(*this, 0);
    MarkChanged(*this);
}

void TDesign::ApplyPerspective() {
    ReleasePerspective(*this, true);
}

void TDesign::CancelPerspective() {
    ReleasePerspective(*this, false);
}
