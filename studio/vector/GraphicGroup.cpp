/*
 * Implements two group shapes and the free helpers that walk nested shapes. `TGroup` owns its
 * children and hands them its matrix. Most setters, drawing, caching and layer calls are passed on
 * to every child. While records are read, a thread-local depth count limits how deeply groups can
 * nest. A legacy group body places the group at its members' canvas box, and during a read pass it
 * remembers that box for enclosing groups. `TProjectiveGroup` parents its members to a four-corner
 * projective transformation, and it is saved as baked copies of its members instead of a record of
 * its own. `StoredRecordCount` keeps a group's stored count equal to the records actually written.
 */
#include "studio/vector/GraphicGroup.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include <QPainterPathStroker>

#include "platform/Errors.h"
#include "studio/vector/GraphicBaseFactory.h"
#include "studio/vector/FontGraphic.h"
#include "studio/vector/GraphicBitmap.h"
#include "studio/vector/LEDGraphic.h"

namespace {

// How deeply the group records being read right now are nested (reading is single-threaded per
// stream, but each thread keeps its own count).
thread_local int ReadingDepth = 0;

// Each `ReadMembers` call holds one guard. The constructor throws before incrementing, so when it
// throws no destructor runs and the count stays balanced.
class TNestingGuard {
public:
    TNestingGuard() {
        if (ReadingDepth >= MaxGroupNesting) throw EFormatError("文件已损坏：组合嵌套太深");
        ++ReadingDepth;
    }
    ~TNestingGuard() { --ReadingDepth; }
    TNestingGuard(const TNestingGuard&) = delete;
    TNestingGuard& operator=(const TNestingGuard&) = delete;
};

bool IsEmptyRect(const TFixedRect& r) {
    // A rectangle with zero width or height counts as empty.
    return r.Right <= r.Left || r.Bottom <= r.Top;
}

void UniteRect(TFixedRect& into, const TFixedRect& r) {
    // The rectangle is not checked for emptiness here; callers filter out empty bounds first.
    into.Left = std::min(into.Left, r.Left);
    into.Top = std::min(into.Top, r.Top);
    into.Right = std::max(into.Right, r.Right);
    into.Bottom = std::max(into.Bottom, r.Bottom);
}

// The first member's bounds extended by every later member's non-empty bounds; false without
// members.
bool MembersBounds(const TGraphicBaseList& members, TFixedRect& rect) {
    if (members.Count() == 0) return false;
    members.GetItem(0)->GetBounds(rect);
    for (int i = 1; i < members.Count(); ++i) {
        TFixedRect b;
        members.GetItem(i)->GetBounds(b);
        if (!IsEmptyRect(b)) UniteRect(rect, b);
    }
    return true;
}

// Whether the pixel rectangle and the fixed rectangle share some area.
bool Meets(const QRect& rect, const TFixedRect& b) {
    // Pixel coordinates become 16.16 fixed values in 64 bits. Rect (2, 3) of size 4 × 5 spans
    // 2<<16 to 6<<16 across and 3<<16 to 8<<16 down. The strict comparisons mean rectangles that
    // only touch at an edge do not meet.
    const int64_t l = int64_t(rect.left()) << 16, t = int64_t(rect.top()) << 16;
    const int64_t r = (int64_t(rect.left()) + rect.width()) << 16;
    const int64_t bt = (int64_t(rect.top()) + rect.height()) << 16;
    return std::max<int64_t>(l, b.Left) < std::min<int64_t>(r, b.Right) &&
           std::max<int64_t>(t, b.Top) < std::min<int64_t>(bt, b.Bottom);
}

std::vector<std::unique_ptr<TGraphicBase>> TakeAll(TGraphicBaseList& list) {
    std::vector<std::unique_ptr<TGraphicBase>> out;
    // Shapes are taken from the front, so the returned order matches the list order, and the
    // caller owns each one.
    while (list.Count() > 0)
        out.push_back(list.Remove(list.GetItem(0)));
    return out;
}

} // namespace

// ---- TGroup

TGroup::TGroup(TLayerCollection* layerCollection) : TGraphicBase(layerCollection) {
    SetTypeCode(tcGroup);
}

void TGroup::AddChild(std::unique_ptr<TGraphicBase> shape) {
    if (!shape) return;
    // A child always takes the group's layer collection, whatever it had before.
    shape->LayerCollection = LayerCollection;
    Children.Add(std::move(shape));
}

std::vector<std::unique_ptr<TGraphicBase>> TGroup::ReleaseChildren() {
    // The children are handed back in order and the group is left empty.
    return TakeAll(Children);
}

void TGroup::Assign(const TGraphicBase& source) {
    if (&source == this) return;
    // Only another group replaces the children. The layer collection is copied first, so
    // `AddChild` gives every clone the source's collection.
    if (const auto* group = dynamic_cast<const TGroup*>(&source)) {
        Children.FreeAll();
        LayerCollection = group->LayerCollection;
        for (TGraphicBase* member : group->Children)
            AddChild(member->Clone());
    }
    TGraphicBase::Assign(source);
}

std::unique_ptr<TGraphicBase> TGroup::Clone() const {
    auto copy = std::make_unique<TGroup>(nullptr);
    copy->Assign(*this);
    return copy;
}

void TGroup::TakeExactPoints(const TGraphicBase& source) {
    const auto* group = dynamic_cast<const TGroup*>(&source);
    // Members are matched by index. A different shape type or member count changes nothing.
    if (!group || group->Children.Count() != Children.Count()) return;
    for (int i = 0; i < Children.Count(); ++i)
        Children.GetItem(i)->TakeExactPoints(*group->Children.GetItem(i));
    UpdateTransformation();
}

// This and the setters below apply the value to the group and then to every child, so a group-wide
// change overrides each member's own value.
void TGroup::SetBlueColor(uint32_t colour) {
    TGraphicBase::SetBlueColor(colour);
    for (TGraphicBase* m : Children)
        m->SetBlueColor(colour);
}
void TGroup::SetGridCol(int32_t col) {
    TGraphicBase::SetGridCol(col);
    for (TGraphicBase* m : Children)
        m->SetGridCol(col);
}
void TGroup::SetGridRow(int32_t row) {
    TGraphicBase::SetGridRow(row);
    for (TGraphicBase* m : Children)
        m->SetGridRow(row);
}
void TGroup::SetBrushColor(uint32_t colour) {
    TGraphicBase::SetBrushColor(colour);
    for (TGraphicBase* m : Children)
        m->SetBrushColor(colour);
}
void TGroup::SetLiveDraw(bool on) {
    TGraphicBase::SetLiveDraw(on);
    for (TGraphicBase* m : Children)
        m->SetLiveDraw(on);
}
void TGroup::SetFilled(bool on) {
    TGraphicBase::SetFilled(on);
    for (TGraphicBase* m : Children)
        m->SetFilled(on);
}
void TGroup::SetGreenColor(uint32_t colour) {
    TGraphicBase::SetGreenColor(colour);
    for (TGraphicBase* m : Children)
        m->SetGreenColor(colour);
}
void TGroup::SetDataLayer(int32_t layer) {
    TGraphicBase::SetDataLayer(layer);
    for (TGraphicBase* m : Children)
        m->SetDataLayer(layer);
}
void TGroup::SetChannelMode(uint8_t mode) {
    TGraphicBase::SetChannelMode(mode);
    for (TGraphicBase* m : Children)
        m->SetChannelMode(mode);
}
void TGroup::SetPenColor(uint32_t colour) {
    TGraphicBase::SetPenColor(colour);
    for (TGraphicBase* m : Children)
        m->SetPenColor(colour);
}
void TGroup::SetPenWidth(TFixed width) {
    TGraphicBase::SetPenWidth(width);
    for (TGraphicBase* m : Children)
        m->SetPenWidth(width);
}
void TGroup::SetRedColor(uint32_t colour) {
    TGraphicBase::SetRedColor(colour);
    for (TGraphicBase* m : Children)
        m->SetRedColor(colour);
}
void TGroup::SetViewMapped(bool on) {
    TGraphicBase::SetViewMapped(on);
    for (TGraphicBase* m : Children)
        m->SetViewMapped(on);
}
void TGroup::SetParent(const TTransformation* parent) {
    TGraphicBase::SetParent(parent);
    for (TGraphicBase* m : Children)
        m->SetParent(parent);
}
void TGroup::SetContextBitmap(TBitmap32* bitmap) {
    TGraphicBase::SetContextBitmap(bitmap);
    for (TGraphicBase* m : Children)
        m->SetContextBitmap(bitmap);
}
void TGroup::PrepareContext(TBitmap32* bitmap, uint32_t colour) {
    TGraphicBase::PrepareContext(bitmap, colour);
    for (TGraphicBase* m : Children)
        m->PrepareContext(bitmap, colour);
}
void TGroup::SetMask(const TBitmap32* mask) {
    TGraphicBase::SetMask(mask);
    for (TGraphicBase* m : Children)
        m->SetMask(mask);
}

bool TGroup::HitTest(int x, int y) {
    // Members are tested in list order and the first hit ends the search. The group's own box is
    // never tested, so an empty group is never hit.
    for (TGraphicBase* m : Children)
        if (m->HitTest(x, y)) return true;
    return false;
}

// A group adds nothing of its own; `UpdateAndDrawPath` gathers the members' paths instead.
void TGroup::DrawPath(QPainterPath&) {}

void TGroup::UpdateAndDrawPath(QPainterPath& path) {
    TGraphicBase::UpdateAndDrawPath(path);
    // The matrix is refreshed before the members add their paths, so they use the group's current
    // placement.
    UpdateTransformation();
    for (TGraphicBase* m : Children)
        m->UpdateAndDrawPath(path);
}

void TGroup::Draw(TBitmap32* bitmap, uint32_t colour) {
    for (TGraphicBase* m : Children)
        m->Draw(bitmap, colour);
}

void TGroup::DrawWithState(TBitmap32* bitmap) {
    UpdateTransformation();
    for (TGraphicBase* m : Children)
        m->DrawWithState(bitmap);
    // Handles are drawn after all members, so they show on top.
    if (GetSelected()) DrawHandles(bitmap);
}

void TGroup::DrawFrame(const TFrameDataLayers* gridLayers, int beat, TBitmap32* bitmap) {
    for (TGraphicBase* m : Children)
        m->DrawFrame(gridLayers, beat, bitmap);
}

void TGroup::SetCached(bool on, TBitmap32* bitmap) {
    TGraphicBase::SetCached(on, bitmap);
    // Each child goes through `DrawAndSetCached`, so a child is drawn before its cache is made.
    for (TGraphicBase* m : Children)
        DrawAndSetCached(*m, on, bitmap);
}

void TGroup::GetBounds(TFixedRect& rect) {
    // During a read pass, the box `LoadOldBody` stored is reused only when it came from the same
    // pass and the matrix has not changed since. Otherwise the members are asked. With no members,
    // `rect` is left as it was.
    if (const uint64_t read = TFontGraphic::TReadBudget::CurrentRead(); read != 0 && ReadBox.Read == read) {
        TCanvasScope inCanvas(*this);
        if (ReadBox.Matrix == Transformation.Matrix) {
            rect = ReadBox.Rect;
            return;
        }
    }
    TFixedRect b;
    if (MembersBounds(Children, b)) rect = b;
}

void TGroup::GetRegionBox(QRect& rect) {
    // Without members, `rect` is left untouched.
    if (Children.Count() == 0) return;
    QRect box;
    Children.GetItem(0)->GetRegionBox(box);
    for (int i = 1; i < Children.Count(); ++i) {
        QRect r;
        Children.GetItem(i)->GetRegionBox(r);
        box = box.united(r);
    }
    rect = box;
}

QPainterPath TGroup::CreateRegion() {
    QPainterPath region;
    bool first = true;
    for (TGraphicBase* m : Children) {
        const QPainterPath r = m->CreateRegion();
        // The first member's region is taken as it is, rather than united with an empty path.
        region = first ? r : region.united(r);
        first = false;
    }
    return region;
}

bool TGroup::IntersectsRect(const QRect& rect) {
    if (rect.isEmpty()) return false;
    // The cheap bounds test finds the first member near the rectangle. Members before it are
    // skipped, and from there on each member is tested by its exact region.
    int start = -1;
    for (int i = 0; i < Children.Count() && start < 0; ++i) {
        TFixedRect b;
        Children.GetItem(i)->GetBounds(b);
        if (Meets(rect, b)) start = i;
    }
    if (start < 0) return false;
    const QRectF area(rect);
    for (int i = start; i < Children.Count(); ++i)
        if (Children.GetItem(i)->CreateRegion().intersects(area)) return true;
    return false;
}

void TGroup::AddToPolygon(TArrayOfArrayOfFixedPoint& polygon) {
    // The output is cleared first. The members' contours are then appended in member order.
    polygon.clear();
    for (TGraphicBase* m : Children) {
        TArrayOfArrayOfFixedPoint part;
        m->AddToPolygon(part);
        for (auto& contour : part)
            polygon.push_back(std::move(contour));
    }
}

void TGroup::DataLayerDeleted(int index) {
    for (TGraphicBase* m : Children)
        m->DataLayerDeleted(index);
}

void TGroup::AttachToLayer(TLayer* layer) {
    // A group whose `StateKind` is not 0 attaches itself as one shape. Otherwise each member
    // attaches itself.
    if (StateKind != 0) {
        TGraphicBase::AttachToLayer(layer);
        return;
    }
    for (TGraphicBase* m : Children)
        m->AttachToLayer(layer);
}

void TGroup::UpdateTransformation() {
    RebuildMatrix();
    for (TGraphicBase* m : Children) {
        // Children receive the matrix before the layer collection's scale and shift are added to
        // the group's own transformation.
        m->SetMatrix(Transformation.Matrix);
        m->UpdateTransformation();
    }
    if (LayerCollection) {
        Transformation.Scale(LayerCollection->ScaleX, LayerCollection->ScaleY);
        Transformation.Translate(LayerCollection->ShiftX, LayerCollection->ShiftY);
    }
}

void TGroup::Normalize() {
    TFixedRect b;
    // The bounds are taken before the members are normalised, while the group's matrix still
    // places them.
    GetBounds(b);
    for (TGraphicBase* m : Children) {
        m->Normalize();
        m->SetMatrix(IdentityMatrix);
    }
    const TSinglePoint size = SizeOfFixedRect(b);
    Width = size.X;
    Height = size.Y;
    // The group moves to the bounds' top-left corner, and members become relative to it. With
    // bounds at (100, 50), a member at (130, 70) moves to (30, 20).
    SetPosition({float(FixedToFloat(b.Left)), float(FixedToFloat(b.Top))});
    for (TGraphicBase* m : Children) {
        m->SetPosition({m->Position.X - Position.X, m->Position.Y - Position.Y});
        m->UpdateTransformation();
    }
    SetPivot({Width / 2, Height / 2});
    SetScale({1, 1});
    SetAngle(0);
    SetSkew({0, 0});
    // Scale, angle and skew now live in the members' points, so the group's own matrices return to
    // identity.
    BaseMatrix = IdentityMatrix;
    SetMatrix(IdentityMatrix);
}

void TGroup::ReadMembers(TStream& stream, bool newForm) {
    TNestingGuard guard;
    const int32_t n = stream.ReadInt32LE();
    // Every member record starts with a full header, so a count the rest of the stream cannot
    // hold is refused before anything is made.
    if (n < 0 || !StreamHolds(stream, int64_t(n) * TShapeHeader::Size))
        throw EFormatError("文件已损坏或被截断：组合的成员数超出记录");
    for (int32_t i = 0; i < n; ++i) {
        TShapeHeader header;
        header.Read(stream);
        // `newForm` is passed down, so nested groups read their members in the same form as this
        // one.
        auto member = TGraphicBaseFactory::CreateGraphic(header, stream, newForm, LayerCollection);
        // A record of no shape class has no known length: the members after it cannot be found.
        if (!member) throw EFormatError("文件已损坏：组合中有未知的图形种类");
        AddChild(std::move(member));
    }
}

void TGroup::LoadFromStream(TStream& stream) {
    TGraphicBase::LoadFromStream(stream);
    ReadMembers(stream, true);
    // Members are read with a plain matrix; hand them the group's at once so bounds and hit tests
    // see them where the group places them.
    UpdateTransformation();
}

void TGroup::SaveToStream(TStream& stream) {
    TGraphicBase::SaveToStream(stream);
    // The count is of stored records, not of children. A projective wrapper writes one record per
    // member and none of its own, so the count matches what follows.
    stream.WriteInt32LE(::StoredRecordCount(Children));
    for (TGraphicBase* m : Children)
        m->SaveToStream(stream);
}

void TGroup::LoadOldBody(TStream& stream) {
    // Legacy members come with canvas positions. The group takes their box, and the members become
    // relative to its top-left corner. With no members, nothing is placed.
    ReadMembers(stream, false);
    if (Children.Count() == 0) return;
    TFixedRect b;
    GetBounds(b);
    SetPosition({float(FixedToFloat(b.Left)), float(FixedToFloat(b.Top))});
    const TSinglePoint size = SizeOfFixedRect(b);
    Width = size.X;
    Height = size.Y;
    SetPivot({Width / 2, Height / 2});
    for (TGraphicBase* m : Children)
        m->SetPosition({m->Position.X - Position.X, m->Position.Y - Position.Y});
    UpdateTransformation();
    // The members kept their places on the canvas: the box holds where the group now is, and the
    // groups around it take it from here (a nest of groups asks each member once, not once for
    // every level above it).
    if (const uint64_t read = TFontGraphic::TReadBudget::CurrentRead()) {
        TCanvasScope inCanvas(*this);
        ReadBox = {read, Transformation.Matrix, b};
    }
}

void TGroup::SaveOldRecord(TStream& stream) {
    // Legacy records hold canvas positions: the members need the group's current matrix.
    UpdateTransformation();
    TGraphicBase::SaveOldRecord(stream);
    stream.WriteInt32LE(::StoredRecordCount(Children));
    for (TGraphicBase* m : Children)
        m->SaveOldRecord(stream);
}

// ---- TProjectiveTransformation

bool TProjectiveTransformation::ForwardMatrix(double m[9]) const {
    // Corner order is 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left, as `SetCorners` sets
    // them. A source rectangle with zero or negative width or height has no map.
    const double w = SrcRect.Right - SrcRect.Left, h = SrcRect.Bottom - SrcRect.Top;
    if (!(w > 0) || !(h > 0)) return false;
    // The unit square onto the four corners.
    const double x0 = X0, y0 = Y0, x1 = X1, y1 = Y1, x2 = X2, y2 = Y2, x3 = X3, y3 = Y3;
    const double dx3 = x0 - x1 + x2 - x3, dy3 = y0 - y1 + y2 - y3;
    double a, b, c = x0, d, e, f = y0, g = 0, hh = 0;
    // When the corners form a parallelogram, the map is affine (g = h = 0). The rectangle (0, 0),
    // (10, 0), (10, 5), (0, 5) gives dx3 = 0 − 10 + 10 − 0 = 0, with a = 10, b = 0, d = 0 and e =
    // 5.
    if (dx3 == 0 && dy3 == 0) {
        a = x1 - x0;
        b = x3 - x0;
        d = y1 - y0;
        e = y3 - y0;
    } else {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double det = dx1 * dy2 - dx2 * dy1;
        // A zero determinant means the corners are degenerate, for example three of them on one
        // line, and no map exists.
        if (det == 0) return false;
        g = (dx3 * dy2 - dx2 * dy3) / det;
        hh = (dx1 * dy3 - dx3 * dy1) / det;
        a = x1 - x0 + g * x1;
        b = x3 - x0 + hh * x3;
        d = y1 - y0 + g * y1;
        e = y3 - y0 + hh * y3;
    }
    // Then the source rectangle onto the unit square first: u = (x − L) / w, v = (y − T) / h.
    const double L = SrcRect.Left, T = SrcRect.Top;
    const double rows[3][3] = {{a, b, c}, {d, e, f}, {g, hh, 1}};
    for (int r = 0; r < 3; ++r) {
        m[r * 3 + 0] = rows[r][0] / w;
        m[r * 3 + 1] = rows[r][1] / h;
        // The third column takes up the shift of the source rectangle. For SrcRect (20, 0, 120,
        // 50), w = 100, so u = (x − 20) / 100.
        m[r * 3 + 2] = rows[r][2] - rows[r][0] * L / w - rows[r][1] * T / h;
    }
    // Huge or degenerate corners can overflow to infinities or NaN; such a matrix is refused.
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(m[i])) return false;
    return true;
}

TFloatPoint TProjectiveTransformation::Transform(TFloatPoint s) const {
    double m[9];
    // On any failure, the point maps to corner 0.
    if (!ForwardMatrix(m)) return {X0, Y0};
    const double z = m[6] * s.X + m[7] * s.Y + m[8];
    // A zero homogeneous divisor puts the point at infinity, which is treated as a failure.
    if (z == 0 || !std::isfinite(z)) return {X0, Y0};
    const double x = (m[0] * s.X + m[1] * s.Y + m[2]) / z, y = (m[3] * s.X + m[4] * s.Y + m[5]) / z;
    if (!std::isfinite(x) || !std::isfinite(y)) return {X0, Y0};
    return {x, y};
}

TFloatPoint TProjectiveTransformation::ReverseTransform(TFloatPoint p) const {
    const TFloatPoint none{SrcRect.Left, SrcRect.Top};
    double m[9];
    // On any failure here, the point maps back to the source rectangle's top-left corner.
    if (!ForwardMatrix(m)) return none;
    // The adjugate is the inverse up to a factor, which the division by z removes.
    const double i[9] = {m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                         m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                         m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
    const double z = i[6] * p.X + i[7] * p.Y + i[8];
    if (z == 0 || !std::isfinite(z)) return none;
    const double x = (i[0] * p.X + i[1] * p.Y + i[2]) / z, y = (i[3] * p.X + i[4] * p.Y + i[5]) / z;
    if (!std::isfinite(x) || !std::isfinite(y)) return none;
    return {x, y};
}

// ---- TProjectiveGroup

TProjectiveGroup::TProjectiveGroup(TLayerCollection* layerCollection)
    : TGraphicBase(layerCollection), Projection(std::make_unique<TProjectiveTransformation>()) {
    SetTypeCode(tcProjectiveGroup);
}

TProjectiveGroup::~TProjectiveGroup() {
    Members.FreeAll();
}

// Takes ownership and skips null entries. For members' bounds (100, 50)–(300, 150), the corners
// start on that rectangle, Origin is (100, 50) and SrcRect is (0, 0, 200, 100), so the projection
// at first places members where they were.
void TProjectiveGroup::Wrap(std::vector<std::unique_ptr<TGraphicBase>> shapes) {
    if (shapes.empty()) return;
    for (auto& shape : shapes)
        if (shape) Members.Add(std::move(shape));
    TFixedRect b;
    // If every entry was null, there are no members and the corners stay as they were.
    if (!MembersBounds(Members, b)) return;
    const TFloatRect r{FixedToFloat(b.Left), FixedToFloat(b.Top), FixedToFloat(b.Right),
                       FixedToFloat(b.Bottom)};
    SetCorners(r);
    Origin = {float(r.Left), float(r.Top)};
    for (TGraphicBase* m : Members) {
        m->SetPosition({m->Position.X - Origin.X, m->Position.Y - Origin.Y});
        m->SetSelected(false);
        m->SetParent(Projection.get());
        m->UpdateTransformation();
    }
    Projection->SrcRect = {r.Left - Origin.X, r.Top - Origin.Y, r.Right - Origin.X, r.Bottom - Origin.Y};
}

void TProjectiveGroup::SetCorners(const TFloatRect& r) {
    TProjectiveTransformation& p = *Projection;
    p.X0 = float(r.Left);
    p.Y0 = float(r.Top);
    p.X1 = float(r.Right);
    p.Y1 = float(r.Top);
    p.X2 = float(r.Right);
    p.Y2 = float(r.Bottom);
    p.X3 = float(r.Left);
    p.Y3 = float(r.Bottom);
}

// Members keep a pointer to `Projection`; this sets it on each of them.
void TProjectiveGroup::BindMembers() {
    for (TGraphicBase* m : Members)
        m->SetParent(Projection.get());
}

std::vector<std::unique_ptr<TGraphicBase>> TProjectiveGroup::ReleaseMembers() {
    // Members are handed back still parented to `Projection` and positioned relative to `Origin`.
    // `PlaceReleased` undoes both for one member.
    return TakeAll(Members);
}

bool TProjectiveGroup::HitTest(int, int) {
    // The wrapper is never hit itself, reports empty bounds and leaves the region box untouched.
    return false;
}

void TProjectiveGroup::GetBounds(TFixedRect& rect) {
    rect = TFixedRect{};
}

void TProjectiveGroup::GetRegionBox(QRect&) {}

void TProjectiveGroup::DrawWithState(TBitmap32* bitmap) {
    UpdateTransformation();
    for (TGraphicBase* m : Members)
        m->DrawWithState(bitmap);
    // Corner marks are drawn after the members, so they show on top.
    if (GetSelected()) DrawCorners(bitmap);
}

void TProjectiveGroup::DrawCorners(TBitmap32* bitmap) {
    UpdateTransformation();
    if (!bitmap) return;
    const TProjectiveTransformation& p = *Projection;
    const TFloatPoint corners[4] = {{p.X0, p.Y0}, {p.X1, p.Y1}, {p.X2, p.Y2}, {p.X3, p.Y3}};
    constexpr TColor32 white = 0xFFFFFFFF;
    for (const TFloatPoint& c : corners) {
        // Corners are placed through the wrapper's own transformation, on top of the projection.
        const TFloatPoint t = Transformation.Transform(c);
        // Far-off corners are clamped so the square's edges stay within the int range.
        const int x = RoundInt(std::clamp(t.X, -1e7, 1e7)), y = RoundInt(std::clamp(t.Y, -1e7, 1e7));
        // Each mark is a 6 × 6 square outline from −3 to +2. A corner at (10, 10) draws columns 7
        // to 12 on rows 7 and 12, and rows 7 to 12 on columns 7 and 12.
        for (int i = x - 3; i < x + 3; ++i) {
            bitmap->SetPixelS(i, y - 3, white);
            bitmap->SetPixelS(i, y + 2, white);
        }
        for (int j = y - 3; j < y + 3; ++j) {
            bitmap->SetPixelS(x - 3, j, white);
            bitmap->SetPixelS(x + 2, j, white);
        }
    }
}

void TProjectiveGroup::PlaceReleased(TGraphicBase& m, bool bake) const {
    // Pictures, LED and light shapes are never baked; they only move back by `Origin`. Other
    // shapes, when baked, are normalised while the projection is still their parent, so their
    // points take the projected places.
    const bool hasPoints =
        !dynamic_cast<TGraphicBitmap*>(&m) && !dynamic_cast<TLEDGraphic*>(&m) && !dynamic_cast<TLightGraphic*>(&m);
    if (bake && hasPoints)
        m.Normalize();
    else
        m.SetPosition({m.Position.X + Origin.X, m.Position.Y + Origin.Y});
    // The parent is cleared only after the shape has been placed, since `Normalize` still needs
    // the projection.
    m.SetParent(nullptr);
    m.UpdateTransformation();
}

void TProjectiveGroup::Assign(const TGraphicBase& source) {
    if (&source == this) return;
    TGraphicBase::Assign(source);
    const auto* wrap = dynamic_cast<const TProjectiveGroup*>(&source);
    if (!wrap) return;
    *Projection = *wrap->Projection;
    Origin = wrap->Origin;
    Members.FreeAll();
    for (TGraphicBase* m : wrap->Members) {
        std::unique_ptr<TGraphicBase> member = m->Duplicate();
        // A member that gives no duplicate is left out of the copy.
        if (!member) continue;
        member->SetParent(Projection.get());
        member->UpdateTransformation();
        Members.Add(std::move(member));
    }
}

std::unique_ptr<TGraphicBase> TProjectiveGroup::Clone() const {
    auto copy = std::make_unique<TProjectiveGroup>(nullptr);
    copy->Assign(*this);
    return copy;
}

void TProjectiveGroup::TakeExactPoints(const TGraphicBase& source) {
    const auto* wrap = dynamic_cast<const TProjectiveGroup*>(&source);
    if (!wrap || wrap->Members.Count() != Members.Count()) return;
    for (int i = 0; i < Members.Count(); ++i) {
        Members.GetItem(i)->TakeExactPoints(*wrap->Members.GetItem(i));
        // The member's matrix is refreshed right after its points change, so it shows through the
        // projection at once.
        Members.GetItem(i)->UpdateTransformation();
    }
}

std::unique_ptr<TGraphicBase> TProjectiveGroup::BakedCopy(const TGraphicBase& member) const {
    // The member itself is left untouched. Only the copy is parented, baked and returned.
    std::unique_ptr<TGraphicBase> copy = member.Duplicate();
    if (!copy) return nullptr;
    copy->SetParent(Projection.get());
    PlaceReleased(*copy, true);
    return copy;
}

void TProjectiveGroup::SaveToStream(TStream& stream) {
    // The wrapper writes no record of its own. Each member is stored as a baked standalone shape,
    // matching the count `StoredRecordCount` reports.
    for (TGraphicBase* m : Members)
        if (auto copy = BakedCopy(*m)) copy->SaveToStream(stream);
}

void TProjectiveGroup::SaveOldRecord(TStream& stream) {
    for (TGraphicBase* m : Members)
        if (auto copy = BakedCopy(*m)) copy->SaveOldRecord(stream);
}

int TProjectiveGroup::StoredRecordCount() const {
    // Nested wrappers are counted through their members too.
    return ::StoredRecordCount(Members);
}

void TProjectiveGroup::AttachToLayer(TLayer* layer) {
    // Each member attaches itself; the wrapper does not attach.
    for (TGraphicBase* m : Members)
        m->AttachToLayer(layer);
}

void TProjectiveGroup::DataLayerDeleted(int index) {
    for (TGraphicBase* m : Members)
        m->DataLayerDeleted(index);
}

int StoredRecordCount(const TGraphicBaseList& shapes) {
    int n = 0;
    // Each shape reports its own count, so a projective wrapper adds its members' counts rather
    // than one for itself.
    for (const TGraphicBase* shape : shapes)
        n += shape->StoredRecordCount();
    return n;
}

void DrawAndSetCached(TGraphicBase& shape, bool on, TBitmap32* bitmap) {
    // Only a cache being made needs the drawing; dropping one draws nothing.
    if (on && (shape.StateKind != skPlain || !dynamic_cast<TGroup*>(&shape))) shape.State->Draw(bitmap, 255);
    shape.State->SetCached(on, bitmap);
}

void ForEachShape(TGraphicBase* shape, const std::function<void(TGraphicBase*)>& visit) {
    if (!shape) return;
    // Visits in pre-order, depth first: a shape before its children or members, and those in list
    // order.
    visit(shape);
    if (auto* group = dynamic_cast<TGroup*>(shape))
        for (TGraphicBase* child : group->Children)
            ForEachShape(child, visit);
    else if (auto* wrap = dynamic_cast<TProjectiveGroup*>(shape))
        for (TGraphicBase* member : wrap->Members)
            ForEachShape(member, visit);
}

bool HoldsShape(const TGraphicBase* shape, const TGraphicBase* part) {
    // A null shape or part is never held. A shape holds itself, and the search goes down through
    // both group kinds.
    if (!shape || !part) return false;
    if (shape == part) return true;
    if (const auto* group = dynamic_cast<const TGroup*>(shape)) {
        for (const TGraphicBase* child : group->Children)
            if (HoldsShape(child, part)) return true;
    } else if (const auto* wrap = dynamic_cast<const TProjectiveGroup*>(shape)) {
        for (const TGraphicBase* member : wrap->Members)
            if (HoldsShape(member, part)) return true;
    }
    return false;
}
