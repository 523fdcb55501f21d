/*
 * Implements the vector shapes: a base shape that keeps a header record, a placement (pivot,
 * scale, skew, angle, position) and two extra matrices, and the point-holding shapes built on it
 * (line, rectangle, ellipse, polygon, star, polyline, Bezier curve, arc). Points are stored in the
 * shape's own box with its corner at (0, 0). RebuildMatrix and ApplyViewMapping turn them into
 * canvas or view pixels for drawing, bounds and hit tests, and Normalize, BakeTransform and the
 * legacy readers fold transforms back into the points. Drawing goes from DrawWithState through the
 * shape's state to Draw, which fills the shared graphics context; DrawLive keeps each drawn
 * coverage in that context's cache together with a memo, so an unchanged repaint needs no new
 * rasterising. Current records are header, common part and state, while legacy records are read
 * and written through the older point formats.
 */
#include "studio/vector/GraphicsExt.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <QPainterPathStroker>

#include "platform/Errors.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/Functs.h"
#include "studio/vector/GraphicLayers.h"

namespace {

constexpr double Pi = std::numbers::pi;

// Converts a 16.16 fixed point to real coordinates; ToFixed converts back, and the pair brackets
// every trip through a float transformation.
TFloatPoint ToFloat(TFixedPoint p) {
    return {FixedToFloat(p.X), FixedToFloat(p.Y)};
}

TFixedPoint ToFixed(TFloatPoint p) {
    return FixedPoint(p.X, p.Y);
}

// A raw 32-bit value rounded from a real number, halves to even, clamped to the int32 range.
int32_t RoundRaw(double v) {
    return int32_t(RoundInt(v));
}

// Writes each matrix element as a little-endian float in the matrix's own order; ReadMatrix reads
// them in the same order, so the two must change together.
void WriteMatrix(TStream& s, const TFloatMatrix& m) {
    for (float v : m)
        s.WriteFloatLE(v);
}

void ReadMatrix(TStream& s, TFloatMatrix& m) {
    for (float& v : m)
        v = s.ReadFloatLE();
}

// Writes X then Y as floats; ReadPoint reads them back in that order.
void WritePoint(TStream& s, TSinglePoint p) {
    s.WriteFloatLE(p.X);
    s.WriteFloatLE(p.Y);
}

TSinglePoint ReadPoint(TStream& s) {
    TSinglePoint p;
    p.X = s.ReadFloatLE();
    p.Y = s.ReadFloatLE();
    return p;
}

} // namespace

// Reads the whole header in one block and decodes the little-endian fields at fixed byte offsets
// whatever the host's byte order: six 32-bit values at 0–23, four single bytes at 24–27, the grid
// row and column at 28–35, two bytes at 36–37 and a 16-bit data layer at 38–39.
void TShapeHeader::Read(TStream& s) {
    uint8_t b[Size];
    s.ReadBuffer(b, Size);
    auto u32 = [&b](int o) {
        return uint32_t(b[o]) | (uint32_t(b[o + 1]) << 8) | (uint32_t(b[o + 2]) << 16) |
               (uint32_t(b[o + 3]) << 24);
    };
    PenColor = u32(0);
    PenWidth = int32_t(u32(4));
    BrushColor = u32(8);
    RedColor = u32(12);
    GreenColor = u32(16);
    BlueColor = u32(20);
    Selected = b[24];
    Filled = b[25];
    Reserved[0] = b[26];
    Reserved[1] = b[27];
    GridRow = int32_t(u32(28));
    GridCol = int32_t(u32(32));
    TypeCode = b[36];
    ChannelMode = b[37];
    // The two bytes are joined unsigned and then read as signed, so the bytes FF FF give a data
    // layer of -1.
    DataLayer = int16_t(uint16_t(b[38] | (b[39] << 8)));
}

// Mirrors Read byte for byte and stores every field, so a header that is read and written again
// gives the same bytes.
void TShapeHeader::Write(TStream& s) const {
    uint8_t b[Size];
    auto put = [&b](int o, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[o + i] = uint8_t(v >> (8 * i));
    };
    put(0, PenColor);
    // The cast keeps the bit pattern, so a negative pen width is written unchanged and reads back
    // the same.
    put(4, uint32_t(PenWidth));
    put(8, BrushColor);
    put(12, RedColor);
    put(16, GreenColor);
    put(20, BlueColor);
    b[24] = Selected;
    b[25] = Filled;
    b[26] = Reserved[0];
    b[27] = Reserved[1];
    put(28, uint32_t(GridRow));
    put(32, uint32_t(GridCol));
    b[36] = TypeCode;
    b[37] = ChannelMode;
    // Low byte first, then the high byte, to match the offsets that Read decodes.
    b[38] = uint8_t(uint16_t(DataLayer));
    b[39] = uint8_t(uint16_t(DataLayer) >> 8);
    s.WriteBuffer(b, Size);
}

// Converts each reference to its raw pointer, keeping the order; an empty list gives an empty
// vector.
std::vector<TGraphicBase*> ShapePointers(const std::vector<TShapeRef>& shapes) {
    return {shapes.begin(), shapes.end()};
}

// Equal only when both lists name the same shapes in the same order and have the same length.
bool operator==(const std::vector<TShapeRef>& refs, const std::vector<TGraphicBase*>& shapes) {
    return ShapePointers(refs) == shapes;
}

// ---- TGraphicBase

TGraphicBase::TGraphicBase(TLayerCollection* layerCollection) : LayerCollection(layerCollection) {
    // Every field starts from a known state: a zeroed header, scale 1, identity matrices, a plain
    // state and a graphics context of its own. Graphics is created before the state, and the state
    // receives this shape when it is made.
    Header = TShapeHeader{};
    ScreenPoints.clear();
    SetScale({1, 1});
    BaseMatrix = IdentityMatrix;
    StateKind = skPlain;
    SetMatrix(IdentityMatrix);
    Graphics = std::make_unique<TGR32Graphics>();
    State = NewState(skPlain, this);
    ViewMapped = true;
    LiveDraw = true;
    SpareByte1 = 100;
    SpareInt = 0;
}

TGraphicBase::~TGraphicBase() {
    ScreenPoints.clear();
}

void TGraphicBase::SetAngle(float angle) {
    Angle = angle;
}
void TGraphicBase::SetBlueColor(uint32_t colour) {
    Header.BlueColor = colour;
}
void TGraphicBase::SetGridCol(int32_t col) {
    Header.GridCol = col;
}
void TGraphicBase::SetGridRow(int32_t row) {
    Header.GridRow = row;
}
void TGraphicBase::SetBrushColor(uint32_t colour) {
    Header.BrushColor = colour;
}
void TGraphicBase::SetLiveDraw(bool on) {
    LiveDraw = on;
}
void TGraphicBase::SetFilled(bool on) {
    Header.Filled = on ? 1 : 0;
}
void TGraphicBase::SetGreenColor(uint32_t colour) {
    Header.GreenColor = colour;
}
void TGraphicBase::SetMatrix(const TFloatMatrix& m) {
    Matrix = m;
}
// The data layer is stored as int16, so a larger value wraps: 40000 becomes -25536.
void TGraphicBase::SetDataLayer(int32_t layer) {
    Header.DataLayer = int16_t(layer);
}
void TGraphicBase::SetChannelMode(uint8_t mode) {
    Header.ChannelMode = mode;
}
void TGraphicBase::SetPenColor(uint32_t colour) {
    Header.PenColor = colour;
}
// The width is 16.16 fixed; a 2-pixel pen is 131072.
void TGraphicBase::SetPenWidth(TFixed width) {
    Header.PenWidth = width;
}
void TGraphicBase::SetPivot(TSinglePoint p) {
    Pivot = p;
}
void TGraphicBase::SetPosition(TSinglePoint p) {
    Position = p;
}
void TGraphicBase::SetRedColor(uint32_t colour) {
    Header.RedColor = colour;
}
void TGraphicBase::SetViewMapped(bool on) {
    ViewMapped = on;
}
void TGraphicBase::SetScale(TSinglePoint s) {
    Scale = s;
}
void TGraphicBase::SetSkew(TSinglePoint s) {
    Skew = s;
}
void TGraphicBase::SetParent(const TTransformation* parent) {
    ParentTransformation = parent;
}
// A shape class that has no hit test of its own is never hit.
bool TGraphicBase::HitTest(int, int) {
    return false;
}
void TGraphicBase::SetSelected(bool on) {
    Header.Selected = on ? 1 : 0;
}

// The base only switches the context's cache flag and ignores the bitmap.
void TGraphicBase::SetCached(bool on, TBitmap32*) {
    Graphics->UseCache = on;
}

// Pen and brush both take the one colour passed in, converted by Color32FromWinColor, so the
// caller's choice between pen and brush colour decides how the whole shape draws.
void TGraphicBase::PrepareContext(TBitmap32* bitmap, uint32_t colour) {
    Graphics->Bitmap = bitmap;
    Graphics->PenColor = Color32FromWinColor(colour);
    Graphics->BrushColor = Color32FromWinColor(colour);
    Graphics->PenWidth = GetPenWidth();
    Graphics->Antialiased = true;
}

// The base cannot copy itself and returns null, so Duplicate also gives null for it.
std::unique_ptr<TGraphicBase> TGraphicBase::Clone() const {
    return nullptr;
}

// Clone copies through Assign, and some Assign overrides pass the points through rounded pixels;
// TakeExactPoints then restores the stored fixed points, so a duplicate matches its source
// exactly.
std::unique_ptr<TGraphicBase> TGraphicBase::Duplicate() const {
    std::unique_ptr<TGraphicBase> copy = Clone();
    if (copy) copy->TakeExactPoints(*this);
    return copy;
}

void TGraphicBase::TakeExactPoints(const TGraphicBase&) {}

void TGraphicBase::DrawPath(QPainterPath&) {}

// DrawPath reads Transformation, so the transformation is rebuilt first; without that the path
// would follow the last placement used.
void TGraphicBase::UpdateAndDrawPath(QPainterPath& path) {
    UpdateTransformation();
    DrawPath(path);
}

void TGraphicBase::Draw(TBitmap32*, uint32_t) {}

void TGraphicBase::SetMask(const TBitmap32* mask) {
    State->SetMask(mask);
}

void TGraphicBase::GetFixedPoints(TArrayOfFixedPoint& points) {
    points.clear();
}

// Qt flattens the path into polygons, and each point is rounded to a pixel. All subpaths are
// joined into one list with no break between them.
void TGraphicBase::GetFlatPath(TArrayOfPoint& points) {
    points.clear();
    QPainterPath path;
    UpdateAndDrawPath(path);
    for (const QPolygonF& poly : path.toSubpathPolygons())
        for (const QPointF& p : poly)
            points.push_back(QPoint(RoundInt(p.x()), RoundInt(p.y())));
}

void TGraphicBase::GetBounds(TFixedRect& rect) {
    rect = TFixedRect{};
}

// An empty region gives a null rectangle. Otherwise the box is widened outward to whole pixels, so
// a region spanning 1.2 to 3.7 covers pixels 1 to 3.
void TGraphicBase::GetRegionBox(QRect& rect) {
    const QPainterPath region = CreateRegion();
    rect = region.isEmpty() ? QRect() : region.boundingRect().toAlignedRect();
}

// Builds the path while a TCanvasScope for the shape is held. The odd-even rule means that an area
// covered twice by overlapping subpaths counts as outside.
QPainterPath TGraphicBase::CreateRegion() {
    TCanvasScope inCanvas(*this);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    DrawPath(path);
    return path;
}

// Keeps data-layer indices aligned after a layer is removed. A shape on the removed layer loses
// its grid cell (a group clears its cell rectangle through its state instead), and a shape above
// it moves down by one. For example, removing layer 2 moves a shape on 5 to 4 and leaves a shape
// on 1 alone.
void TGraphicBase::DataLayerDeleted(int index) {
    if (index == GetDataLayer()) {
        if (StateKind == skPolyLineGroup) {
            State->ClearCellRect();
        } else {
            SetGridCol(-1);
            SetGridRow(-1);
        }
    } else if (index < GetDataLayer()) {
        SetDataLayer(GetDataLayer() - 1);
    }
}

// A filled shape draws in its brush colour and an outline in its pen colour. With the cache off,
// the screen points are dropped after drawing, so no stale points outlive the frame.
void TGraphicBase::DrawWithState(TBitmap32* bitmap) {
    const uint32_t colour = GetFilled() ? GetBrushColor() : GetPenColor();
    State->Draw(bitmap, colour);
    if (GetSelected()) DrawHandles(bitmap);
    if (!Graphics->UseCache) ScreenPoints.clear();
}

// An empty rectangle never intersects. The boxes are compared first in 64-bit 16.16 units, because
// shifting a pixel coordinate such as 40000 left by 16 bits overflows int32. The exact test
// follows only when the boxes overlap.
bool TGraphicBase::IntersectsRect(const QRect& rect) {
    if (rect.isEmpty()) return false;
    TCanvasScope inCanvas(*this);
    TFixedRect b;
    GetBounds(b);
    const int64_t l = int64_t(rect.left()) << 16, t = int64_t(rect.top()) << 16;
    const int64_t r = (int64_t(rect.left()) + rect.width()) << 16, bt = (int64_t(rect.top()) + rect.height())
                                                                        << 16;
    // Boxes that only touch at an edge count as apart, because the comparison is >=.
    if (std::max<int64_t>(l, b.Left) >= std::min<int64_t>(r, b.Right) ||
        std::max<int64_t>(t, b.Top) >= std::min<int64_t>(bt, b.Bottom))
        return false;
    QPainterPath path;
    DrawPath(path);
    QPainterPathStroker stroker;
    stroker.setWidth(2);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The path is widened by a 2-pixel round pen, so only a band about one pixel to each side of
    // the outline counts. A rectangle lying wholly inside a filled shape, away from its outline,
    // gives false.
    return stroker.createStroke(path).intersects(QRectF(rect));
}

// Mirrors the shape about its vertical axis by negating the x scale, the x skew and the angle,
// then rebuilds the transformation.
void TGraphicBase::FlipHorizontal() {
    SetScale({-Scale.X, Scale.Y});
    SetSkew({-Skew.X, Skew.Y});
    SetAngle(-Angle);
    UpdateTransformation();
}

// Negates the y scale, the x skew and the angle, then rebuilds the transformation.
void TGraphicBase::FlipVertical() {
    SetScale({Scale.X, -Scale.Y});
    SetSkew({-Skew.X, Skew.Y});
    SetAngle(-Angle);
    UpdateTransformation();
}

// The field order here is the record format, and LoadFromStream reads the same order. The state
// kind comes last, so the reader can make the right state before reading that state's own data.
void TGraphicBase::WriteCommonPart(TStream& s) const {
    s.WriteByte(SpareByte2);
    WriteMatrix(s, BaseMatrix);
    WritePoint(s, Position);
    WritePoint(s, Pivot);
    WritePoint(s, Scale);
    WritePoint(s, Skew);
    s.WriteFloatLE(Angle);
    s.WriteFloatLE(Width);
    s.WriteFloatLE(Height);
    s.WriteByte(SpareByte1);
    s.WriteByte(PictureAlphaMode);
    s.WriteInt16LE(int16_t(SpareWord));
    s.WriteInt32LE(SpareInt);
    s.WriteByte(StateKind);
}

// Reads the common part that WriteCommonPart wrote, then the state record. The shape's header is
// read separately, before this.
void TGraphicBase::LoadFromStream(TStream& s) {
    SpareByte2 = s.ReadByte();
    ReadMatrix(s, BaseMatrix);
    SetPosition(ReadPoint(s));
    SetPivot(ReadPoint(s));
    SetScale(ReadPoint(s));
    SetSkew(ReadPoint(s));
    SetAngle(s.ReadFloatLE());
    Width = s.ReadFloatLE();
    Height = s.ReadFloatLE();
    SpareByte1 = s.ReadByte();
    PictureAlphaMode = s.ReadByte();
    SpareWord = uint16_t(s.ReadInt16LE());
    SpareInt = s.ReadInt32LE();
    // The state object has to be of the recorded kind before it reads its data, so the kind is set
    // first.
    SetStateKind(s.ReadByte());
    State->LoadFromStream(s);
}

void TGraphicBase::SaveToStream(TStream& s) {
    // Writing must not change the document: the designer's undo records read the marks.
    TShapeHeader stored = Header;
    stored.Selected = 0;
    stored.Write(s);
    WriteCommonPart(s);
    State->SaveToStream(s);
}

void TGraphicBase::AddToPolygon(TArrayOfArrayOfFixedPoint&) {}

// Moves only the position; the points and matrices stay as they are.
void TGraphicBase::MoveBy(float dx, float dy) {
    SetPosition({Position.X + dx, Position.Y + dy});
}

void TGraphicBase::LoadOldBody(TStream&) {}

// Writes the header in the older layout, which keeps the pen width in whole pixels: shifting right
// by 16 bits truncates, so 1.5 pixels (98304) becomes 1. The selection, reserved bytes and data
// layer are written as zero. A group is marked as a group, and arcs, ellipses, polygons, stars and
// polylines are marked as Bezier curves, because their older bodies carry Bezier points.
void TGraphicBase::SaveOldRecord(TStream& s) {
    TShapeHeader h = Header;
    h.PenWidth = h.PenWidth >> 16;
    h.Selected = 0;
    h.Reserved[0] = h.Reserved[1] = 0;
    h.DataLayer = 0;
    if (StateKind == skPolyLineGroup)
        h.TypeCode = tcGroup;
    else if (h.TypeCode == tcArc || h.TypeCode == tcEllipse || h.TypeCode == tcPolygon ||
             h.TypeCode == tcPolyStar || h.TypeCode == tcPolyLine)
        h.TypeCode = tcPolyBezier;
    h.Write(s);
}

// Drawing for a beat of the grid program is left to the state.
void TGraphicBase::DrawFrame(const TFrameDataLayers* gridLayers, int beat, TBitmap32* bitmap) {
    State->DrawFrame(gridLayers, beat, bitmap);
}

// The order is: move the pivot to the origin, scale, skew, rotate (the angle in degrees), then
// move to Position + Pivot. With pivot (5, 5), position (10, 0) and no scaling or turning, the
// local origin goes to (-5, -5) and then to (10, 0), which is the position.
TFloatMatrix TGraphicBase::PlacementMatrix() const {
    TFloatMatrix m = TranslateMatrix(-double(Pivot.X), -double(Pivot.Y));
    m = MatrixThen(m, ScaleMatrix(Scale.X, Scale.Y));
    m = MatrixThen(m, SkewMatrix(Skew.X, Skew.Y));
    m = MatrixThen(m, RotateMatrix(Angle));
    m = MatrixThen(m, TranslateMatrix(double(Position.X) + Pivot.X, double(Position.Y) + Pivot.Y));
    return m;
}

// Folds every transform into BaseMatrix while keeping the look. The bounds are taken before the
// placement is reset, because GetBounds uses the current transformation. The placement then
// becomes neutral around a new box at the bounds' corner.
void TGraphicBase::BakeTransform() {
    TFixedRect b;
    GetBounds(b);
    // Same order as RebuildMatrix: base matrix, placement, then the extra Matrix, which is folded
    // in here and reset below.
    TFloatMatrix m = MatrixThen(BaseMatrix, PlacementMatrix());
    m = MatrixThen(m, Matrix);
    SetScale({1, 1});
    SetSkew({0, 0});
    SetAngle(0);
    SetMatrix(IdentityMatrix);
    const TSinglePoint size = SizeOfFixedRect(b);
    Width = size.X;
    Height = size.Y;
    SetPivot({Width / 2, Height / 2});
    SetPosition({float(FixedToFloat(b.Left)), float(FixedToFloat(b.Top))});
    // With scale 1, no skew and angle 0, the placement reduces to a move by Position, so m
    // followed by a move of -Position and then +Position is m again, and the shape draws where it
    // did.
    BaseMatrix = MatrixThen(m, TranslateMatrix(-double(Position.X), -double(Position.Y)));
}

void TGraphicBase::Normalize() {}

// Angles are in degrees, as ResizeBy's conversion shows.
void TGraphicBase::RotateBy(float delta) {
    SetAngle(Angle + delta);
}

void TGraphicBase::SetContextBitmap(TBitmap32* bitmap) {
    Graphics->Bitmap = bitmap;
}

// Scales about the pivot and shifts the position by half the growth, turned by the angle, so the
// growth falls on one side. With width 100, dsx 0.2 and angle 0, the position moves 10 right and
// the right edge moves 20, so the left edge stays put.
void TGraphicBase::ResizeBy(float dsx, float dsy) {
    SetScale({Scale.X + dsx, Scale.Y + dsy});
    const double a = double(Width) * dsx / 2, b = double(Height) * dsy / 2;
    const double rad = double(Angle) * Pi / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    SetPosition({float(Position.X + (a * c + b * s)), float(Position.Y + (-a * s + b * c))});
}

void TGraphicBase::AttachToLayer(TLayer* layer) {
    // Only a mask shape hands itself to its drawing layer; it comes back with a fresh mask state.
    if (StateKind != skMask || !layer) return;
    SetStateKind(skPlain);
    layer->SetMaskShape(this);
    // SetStateKind builds a new state only when the kind changes, so passing through plain is what
    // gives the shape a fresh mask state.
    SetStateKind(skMask);
}

// Builds the shape's matrix without the view mapping, in the same order as BakeTransform: base
// matrix, placement, then Matrix. Steps that would change nothing (scale 1, no skew, angle 0,
// identity Matrix) are skipped.
void TGraphicBase::RebuildMatrix() {
    TFloatMatrix m = MatrixThen(BaseMatrix, TranslateMatrix(-double(Pivot.X), -double(Pivot.Y)));
    if (!(Scale == TSinglePoint{1, 1})) m = MatrixThen(m, ScaleMatrix(Scale.X, Scale.Y));
    if (!(Skew == TSinglePoint{0, 0})) m = MatrixThen(m, SkewMatrix(Skew.X, Skew.Y));
    if (Angle != 0) m = MatrixThen(m, RotateMatrix(Angle));
    m = MatrixThen(m, TranslateMatrix(double(Position.X) + Pivot.X, double(Position.Y) + Pivot.Y));
    if (Matrix != IdentityMatrix) m = MatrixThen(m, Matrix);
    Transformation.Matrix = m;
}

// The view's scale and then its shift come after the shape's own matrix. Without view mapping or a
// layer collection, the transformation stays in canvas coordinates.
void TGraphicBase::ApplyViewMapping(TShapeTransformation& t) const {
    if (!ViewMapped || !LayerCollection) return;
    t.Scale(LayerCollection->ScaleX, LayerCollection->ScaleY);
    t.Translate(LayerCollection->ShiftX, LayerCollection->ShiftY);
}

// The full transformation into view pixels; RebuildMatrix alone stops at canvas coordinates.
void TGraphicBase::UpdateTransformation() {
    RebuildMatrix();
    ApplyViewMapping(Transformation);
}

// Self-assignment returns at once. The shape keeps its own graphics context, parent, view-mapped
// flag and screen points; everything else is copied.
void TGraphicBase::Assign(const TGraphicBase& source) {
    if (&source == this) return;
    Header = source.Header;
    SetPosition(source.Position);
    SetPivot(source.Pivot);
    SetScale(source.Scale);
    SetSkew(source.Skew);
    SetAngle(source.Angle);
    Width = source.Width;
    Height = source.Height;
    LiveDraw = source.LiveDraw;
    LayerCollection = source.LayerCollection;
    BaseMatrix = source.BaseMatrix;
    SetMatrix(source.Matrix);
    SpareByte1 = source.SpareByte1;
    PictureAlphaMode = source.PictureAlphaMode;
    SpareWord = source.SpareWord;
    SpareInt = source.SpareInt;
    UpdateTransformation();
    // The state kind is matched before the state's contents are copied, so State->Assign always
    // receives a state of the same kind.
    SetStateKind(source.StateKind);
    State->Assign(*source.State);
}

void TGraphicBase::ApplyHeader(const TShapeHeader& header) {
    Header = header;
    // Older records keep the pen width in whole pixels. A negative width is no pixel count (a
    // width of 32768 pixels or more becomes one here): it is kept, so that a shape saved and read
    // again keeps its width.
    if (Header.PenWidth >= 0 && Header.PenWidth < FixedOne)
        Header.PenWidth = int32_t(uint32_t(Header.PenWidth) << 16);
}

// The state is kept, with its data, when the kind is unchanged; otherwise a new one replaces it.
// Either way, the state's shape pointer is set to this shape.
void TGraphicBase::SetStateKind(int kind) {
    if (kind != StateKind || !State) {
        State = NewState(kind, this);
        StateKind = uint8_t(kind);
    }
    State->Shape = this;
}

// Edges are rounded, and right and bottom become inclusive. Left 10.4 and right 20.6 round to 10
// and 21, giving pixels 10 to 20, a width of 11.
void TGraphicBase::GetBoundsRect(QRect& rect) {
    TFixedRect b;
    GetBounds(b);
    rect = QRect(QPoint(FixedToIntRound(b.Left), FixedToIntRound(b.Top)),
                 QPoint(FixedToIntRound(b.Right) - 1, FixedToIntRound(b.Bottom) - 1));
}

// Anchors form a 3×3 grid over the box numbered down its columns: 0, 1 and 2 on the left edge from
// top to bottom, 3 and 5 at the top and bottom centre, and 6, 7 and 8 on the right. Four and any
// other value give the centre.
TSinglePoint TGraphicBase::AnchorPoint(int anchor) const {
    switch (anchor) {
    case 0:
        return {0, 0};
    case 1:
        return {0, Height / 2};
    case 2:
        return {0, Height};
    case 3:
        return {Width / 2, 0};
    case 5:
        return {Width / 2, Height};
    case 6:
        return {Width, 0};
    case 7:
        return {Width, Height / 2};
    case 8:
        return {Width, Height};
    default:
        return {Width / 2, Height / 2};
    }
}

// Because Position + Pivot is where the pivot lands, moving the pivot also shifts a shape that is
// already rotated, scaled or skewed, before the rotation about the anchor is added.
void TGraphicBase::RotateAbout(int anchor, float angle) {
    SetPivot(AnchorPoint(anchor));
    RotateBy(angle);
}

// A width of 0 or less and a height under 1 both become 1.
void TGraphicBase::EnsureMinSize() {
    if (Width <= 0) Width = 1.0f;
    if (Height < 1.0f) Height = 1.0f;
}

// The differences are taken in 64 bits, so edges near the int32 limits cannot overflow. A box from
// 0 to 163840 raw is 2.5 wide.
TSinglePoint TGraphicBase::SizeOfFixedRect(const TFixedRect& r) {
    TSinglePoint s{float((int64_t(r.Right) - r.Left) / 65536.0),
                   float((int64_t(r.Bottom) - r.Top) / 65536.0)};
    if (s.X <= 0) s.X = 1.0f;
    if (s.Y < 1.0f) s.Y = 1.0f;
    return s;
}

// Handles sit at the four corners and four edge midpoints of the Width × Height box. They are
// mapped by the placement and the view mapping only, not by BaseMatrix or Matrix. Each is the
// outline of a 6 × 6 square around the point.
void TGraphicBase::DrawHandles(TBitmap32* bitmap) {
    if (!bitmap) return;
    TShapeTransformation t;
    t.Matrix = PlacementMatrix();
    if (LayerCollection) {
        t.Scale(LayerCollection->ScaleX, LayerCollection->ScaleY);
        t.Translate(LayerCollection->ShiftX, LayerCollection->ShiftY);
    }
    const double w = Width, h = Height;
    const TFloatPoint corners[8] = {{0, 0},     {w, 0},     {w, h},     {0, h},
                                    {w / 2, 0}, {w, h / 2}, {w / 2, h}, {0, h / 2}};
    constexpr TColor32 handle = 0x00FFFFFF;
    for (const TFloatPoint& c : corners) {
        const TFloatPoint p = t.Transform(c);
        // A handle off the bitmap draws nothing (a shape's corner may lie millions of pixels away).
        if (!(p.X > -4 && p.Y > -4 && p.X < bitmap->Width() + 4 && p.Y < bitmap->Height() + 4)) continue;
        // A point at x 10.2 gives l = 7 and r = 13, so the square covers columns 7 to 12.
        const int l = RoundInt(p.X - 3), tp = RoundInt(p.Y - 3), r = RoundInt(p.X + 3), b = RoundInt(p.Y + 3);
        for (int x = l; x < r; ++x) {
            bitmap->SetPixelS(x, tp, handle);
            bitmap->SetPixelS(x, b - 1, handle);
        }
        for (int y = tp; y < b; ++y) {
            bitmap->SetPixelS(l, y, handle);
            bitmap->SetPixelS(r - 1, y, handle);
        }
    }
}

// Builds a path from points paired with type bytes, ignoring anything beyond the shorter list.
// Type 6 starts a figure and remembers its start. Types 2 and 3 draw a line, and 3 then closes
// back to the start. Types 4 and 5 take three points as a cubic, and a 5 at either end of it
// closes back. Other types, and a curve without two more points, skip one entry.
void TGraphicBase::DrawTypedPath(QPainterPath& path, const TArrayOfPoint& points,
                                 const std::vector<uint8_t>& types) {
    const size_t n = std::min(points.size(), types.size());
    // Room for every point and a closing line for each: the path does not grow element by element.
    path.reserve(path.elementCount() + int(std::min<size_t>(2 * n, INT_MAX / 2)));
    // Starts from the path's current position, so a closing type met before any move returns
    // there.
    QPointF start = path.currentPosition();
    for (size_t i = 0; i < n;) {
        const uint8_t t = types[i];
        const QPointF p = points[i];
        if (t == 6) {
            path.moveTo(p);
            start = p;
            ++i;
        } else if (t == 2 || t == 3) {
            path.lineTo(p);
            if (t == 3) path.lineTo(start);
            ++i;
        } else if ((t == 4 || t == 5) && i + 2 < n) {
            // A curve typed 5 closes to where it began, not to the figure's start.
            if (t == 5) start = path.currentPosition();
            path.cubicTo(p, points[i + 1], points[i + 2]);
            if (t == 5 || types[i + 2] == 5) path.lineTo(start);
            i += 3;
        } else {
            ++i;
        }
    }
}

// Each coordinate is rounded to a whole pixel.
TArrayOfPoint TGraphicBase::FixedToIntPoints(const TArrayOfFixedPoint& points) {
    TArrayOfPoint out;
    out.reserve(points.size());
    for (const auto& p : points)
        out.push_back(QPoint(FixedToIntRound(p.X), FixedToIntRound(p.Y)));
    return out;
}

TArrayOfFixedPoint TGraphicBase::IntToFixedPoints(const TArrayOfPoint& points) {
    TArrayOfFixedPoint out;
    out.reserve(points.size());
    for (const auto& p : points)
        out.push_back({FixedFromInt(p.x()), FixedFromInt(p.y())});
    return out;
}

// Uses Transformation as it stands, so callers rebuild it first: with UpdateTransformation for
// view pixels, or RebuildMatrix for canvas coordinates.
TArrayOfFixedPoint TGraphicBase::TransformFixedPoints(const TArrayOfFixedPoint& points) const {
    TArrayOfFixedPoint out;
    out.reserve(points.size());
    for (const auto& p : points)
        out.push_back(ToFixed(Transformation.Transform(ToFloat(p))));
    return out;
}

TArrayOfPoint TGraphicBase::TransformToIntPoints(const TArrayOfFixedPoint& points) const {
    return FixedToIntPoints(TransformFixedPoints(points));
}

// Rounds the result to whole pixels; TransformFloatPoints keeps the fraction as fixed point.
TArrayOfPoint TGraphicBase::TransformIntPoints(const TArrayOfPoint& points) const {
    TArrayOfPoint out;
    out.reserve(points.size());
    for (const auto& p : points) {
        const TFloatPoint q = Transformation.Transform({double(p.x()), double(p.y())});
        out.push_back(QPoint(RoundInt(q.X), RoundInt(q.Y)));
    }
    return out;
}

TArrayOfFixedPoint TGraphicBase::TransformFloatPoints(const TArrayOfPoint& points) const {
    TArrayOfFixedPoint out;
    out.reserve(points.size());
    for (const auto& p : points)
        out.push_back(ToFixed(Transformation.Transform({double(p.x()), double(p.y())})));
    return out;
}

// Scales each 8-bit component of the base colour by level / 254 and caps it at 255. A component of
// 200 at level 254 stays 200, and at level 127 becomes 100.
uint32_t TGraphicBase::ChannelColour(uint32_t base, int level) {
    const double v = level;
    const uint32_t r = uint32_t(RoundInt(v * (base & 0xFF) / 254.0));
    const uint32_t g = uint32_t(RoundInt(v * ((base >> 8) & 0xFF) / 254.0));
    const uint32_t b = uint32_t(RoundInt(v * ((base >> 16) & 0xFF) / 254.0));
    return std::min(r, 255u) | (std::min(g, 255u) << 8) | (std::min(b, 255u) << 16);
}

// Modes above 7 decode the cell directly. Otherwise bits 0, 1 and 2 each add the red, green or
// blue colour scaled by that cell channel times two. The parts are joined by bitwise OR, not
// added, so overlapping components mix bits.
uint32_t TGraphicBase::CellColour(const TCellRGB& cell) const {
    const uint8_t mode = GetChannelMode();
    if (mode > 7) return DecodeCell(cell);
    uint32_t c = 0;
    if (mode & 1) c |= ChannelColour(GetRedColor(), cell.R * 2);
    if (mode & 2) c |= ChannelColour(GetGreenColor(), cell.G * 2);
    if (mode & 4) c |= ChannelColour(GetBlueColor(), cell.B * 2);
    return c;
}

// ---- point-array helpers

void OffsetFixedPoints(TArrayOfFixedPoint& points, TFixed dx, TFixed dy) {
    for (auto& p : points) {
        p.X = TFixed(uint32_t(p.X) + uint32_t(dx));
        p.Y = TFixed(uint32_t(p.Y) + uint32_t(dy));
    }
}

// Applies x' = a·x + b·y + e and y' = c·x + d·y + f to the raw 16.16 values, so e and f are in raw
// units. Results are rounded and clamped to int32.
void TransformFixedPointsXform(TArrayOfFixedPoint& points, float a, float b, float c, float d, float e,
                               float f) {
    for (auto& p : points) {
        const double x = p.X, y = p.Y;
        p = {RoundRaw(double(a) * x + double(b) * y + double(e)),
             RoundRaw(double(c) * x + double(d) * y + double(f))};
    }
}

// Each coordinate is scaled and rounded to a whole pixel before it becomes fixed, so the fraction
// is lost. Halves go to even: 150 hundredths gives 2 and 250 gives 2.
void ScaleIntPointsToFixed(const TArrayOfPoint& intPoints, TArrayOfFixedPoint& fixedPoints, float factor) {
    fixedPoints.clear();
    fixedPoints.reserve(intPoints.size());
    // The product is taken in double precision: 150 × 0.01 (as a single) lies just below 1.5.
    for (const auto& p : intPoints)
        fixedPoints.push_back(
            {FixedFromInt(RoundInt(p.x() * double(factor))), FixedFromInt(RoundInt(p.y() * double(factor)))});
}

// Places n corners on the circle that fills the size × size box, starting at the top centre (r,
// 0). Each corner is that point turned by 2πi/n about the centre, and the first point is repeated
// at the end, giving n + 1 points. A count of 0 or less gives no points.
void RegularPolygonPoints(int n, TArrayOfFixedPoint& points, int size) {
    points.clear();
    if (n <= 0) return;
    const double r = size / 2.0;
    const TDoublePoint centre{r, r};
    points.reserve(size_t(n) + 1);
    points.push_back(FixedPoint(r, 0));
    for (int i = 1; i < n; ++i) {
        TDoublePoint p{r, 0};
        Functs::RotatePoint(p, centre, 2 * Pi * i / n);
        points.push_back(FixedPoint(p.X, p.Y));
    }
    points.push_back(points.front());
}

// Alternates 2n outer and inner points, each step turning by π/n. The inner radius is sharpness
// percent of r: size 100 and sharpness 40 put inner points 20 from the centre. The first point
// closes the star, giving 2n + 1 points.
void StarPoints(int n, int size, int sharpness, TArrayOfFixedPoint& points) {
    points.clear();
    if (n <= 0) return;
    const double r = size / 2.0;
    const TDoublePoint centre{r, r};
    const double inner = (100.0 - sharpness) * r / 100.0;
    points.reserve(2 * size_t(n) + 1);
    points.push_back(FixedPoint(r, 0));
    for (int i = 1; i < 2 * n; ++i) {
        TDoublePoint p{r, (i % 2) ? inner : 0.0};
        Functs::RotatePoint(p, centre, Pi * i / n);
        points.push_back(FixedPoint(p.X, p.Y));
    }
    points.push_back(points.front());
}

// ---- point storage

namespace {

// The largest count of corners or star points a legacy record may ask for, and the largest angle
// magnitude in degrees: beyond them a record is corrupt, not an outline.
constexpr int32_t MaxLegacyCount = 65536;
constexpr int32_t MaxLegacyAngle = 36000;

// Each point is two int32 values, 8 bytes. A negative count, or one larger than the stream holds,
// throws before anything is allocated. Reading goes into a temporary, so a failure part way leaves
// the points unchanged.
void ReadFixedPoints(TStream& s, int32_t n, TArrayOfFixedPoint& points) {
    if (n < 0 || !StreamHolds(s, int64_t(n) * 8))
        throw EFormatError("文件已损坏或被截断：图形的点数超出记录");
    TArrayOfFixedPoint read(static_cast<size_t>(n));
    for (auto& p : read) {
        p.X = s.ReadInt32LE();
        p.Y = s.ReadInt32LE();
    }
    points = std::move(read);
}

// The pixel rectangle of a fixed rectangle, each edge rounded, right and bottom exclusive.
QRect RoundedRect(const TFixedRect& b) {
    const int l = FixedToIntRound(b.Left), t = FixedToIntRound(b.Top);
    return QRect(QPoint(l, t), QPoint(FixedToIntRound(b.Right) - 1, FixedToIntRound(b.Bottom) - 1));
}

// Converts integer points to a Qt float polygon in the same order.
QPolygonF ToPolygonF(const TArrayOfPoint& pts) {
    QPolygonF poly;
    poly.reserve(qsizetype(pts.size()));
    for (const QPoint& p : pts)
        poly << QPointF(p);
    return poly;
}

// An empty or inverted width or height becomes one pixel from the left or top. The difference is
// taken in 64 bits.
void EnsureMinBounds(TFixedRect& r) {
    if (int64_t(r.Right) - r.Left <= 0) r.Right = TFixed(int64_t(r.Left) + FixedOne);
    if (int64_t(r.Bottom) - r.Top <= 0) r.Bottom = TFixed(int64_t(r.Top) + FixedOne);
}

// Maps a view pixel back into the shape's own coordinates and rounds it, to compare against the
// shape's integer points.
QPointF InverseIntPoint(const TGraphicBase& owner, int x, int y) {
    const TFloatPoint p = owner.Transformation.ReverseTransform({double(x), double(y)});
    return QPointF(RoundInt(p.X), RoundInt(p.Y));
}

// The shape classes whose live drawing the context's memo keeps.
enum TLiveDrawKind { ldPolygon = 1, ldBezier = 2 };

// Whether the context's memo was made by a live drawing of the same kind from the same points,
// pen, bitmap size and clip, and the cache still holds what that drawing left there.
bool MemoMatches(const TGR32Graphics& g, int kind, bool filled, const TArrayOfFixedPoint& points) {
    // The memo holds the coverage weakly; it counts only while that coverage is still the
    // context's current cache.
    const TLiveDrawMemo& m = g.LiveMemo;
    return m.Valid && g.Cache && m.Coverage.lock() == g.Cache && m.Kind == kind && m.Filled == filled &&
           m.PenWidth == g.PenWidth && m.BitmapSize == QSize(g.Bitmap->Width(), g.Bitmap->Height()) &&
           m.Clip == g.Bitmap->ClipRect() && m.Points == points;
}

// Turns a context's composing on for a scope.
class TComposing {
public:
    // The destructor clears both flags on every exit, including a throw from a drawing callback.
    TComposing(TGR32Graphics& g, bool quietly) : G(g) {
        G.Composing = true;
        G.ComposingQuietly = quietly;
    }
    ~TComposing() { G.Composing = G.ComposingQuietly = false; }
    TComposing(const TComposing&) = delete;
    TComposing& operator=(const TComposing&) = delete;

private:
    TGR32Graphics& G;
};

// The fill (when the shape is filled) and then the outline of a shape, drawn live: both kept in
// the context's cache as one coverage, so that playback recolours the whole shape, and the memo
// noting what drew them, so that the next repaint of the shape, unchanged in an unchanged view,
// draws them again from the cache without building the outline and rasterising (the same
// coverage drawn in the same order gives the same pixels). With the cache on, what is cached is
// drawn once; a playback whose set-up could not keep the coverage makes it again each time and
// draws it as the cache would be drawn, keeping nothing. The outline draws in `outlineColour`,
// the fill in the brush colour.
template <class Fill, class Outline>
void DrawLive(TGR32Graphics& g, int kind, bool filled, const TArrayOfFixedPoint& points,
              TColor32 outlineColour, Fill fill, Outline outline) {
    // When the cache supplies the drawing, only one callback runs: the fill for a filled shape,
    // the outline otherwise.
    if (g.FromCache()) {
        if (filled)
            fill();
        else
            outline();
        return;
    }
    // Drawings that do not go through the cache (no bitmap, plain thin lines) are not kept.
    const bool keep = g.Bitmap && g.Antialiased && g.PenWidth > 0;
    TLiveDrawMemo& m = g.LiveMemo;
    // What is drawn again from the memo is kept by this pass too, or not at all.
    if (keep && MemoMatches(g, kind, filled, points) && TRasterBudget::Keep(g.Cache->MemoryBytes())) {
        g.DrawLiveParts(filled, outlineColour);
        return;
    }
    // The memo is dropped before the cache is cleared and redrawn, so it never names coverage it
    // did not make.
    m.Valid = false;
    g.ClearCache();
    auto drawing = std::make_shared<TShapeCoverage>();
    const bool uncachedPlayback = g.UseCache;
    {
        TComposing composing(g, uncachedPlayback);
        if (filled) {
            fill();
            // While composing, each callback leaves its coverage to be taken. The fill is taken
            // first, then the outline.
            if (auto made = g.TakeComposed()) drawing->Fill = std::move(made->Fill);
        }
        outline();
        // An unfilled shape's outline goes in the Fill slot, so the coverage always has one part
        // that is recoloured as a whole.
        if (auto made = g.TakeComposed()) (filled ? drawing->Outline : drawing->Fill) = std::move(made->Fill);
    }
    if (uncachedPlayback) {
        // The coverage is drawn in the brush colour when filled and in the outline colour
        // otherwise, and then discarded.
        g.DrawCoverageIn(*drawing, filled ? g.BrushColor : outlineColour);
        return;
    }
    // The coverage stays in the cache even when no memo is recorded below.
    g.Keep(std::move(drawing));
    if (!keep || !g.Cache) return;
    m.Kind = kind;
    m.Filled = filled;
    m.Points = points;
    m.PenWidth = g.PenWidth;
    m.BitmapSize = QSize(g.Bitmap->Width(), g.Bitmap->Height());
    m.Clip = g.Bitmap->ClipRect();
    m.Coverage = g.Cache;
    m.Valid = true;
}

} // namespace

// Reads nine int32 fields, six floats and three bytes in a fixed order, and checks the ranges
// after the whole record is read. A count above 65536, or an angle magnitude above 36000, throws.
// The absolute values are taken in 64 bits, so INT32_MIN cannot overflow.
void TLegacyOutline::Read(TStream& s) {
    Left = s.ReadInt32LE();
    Top = s.ReadInt32LE();
    Width = s.ReadInt32LE();
    Height = s.ReadInt32LE();
    Reserved = s.ReadInt32LE();
    Count = s.ReadInt32LE();
    Sharpness = s.ReadInt32LE();
    StartAngle = s.ReadInt32LE();
    EndAngle = s.ReadInt32LE();
    A = s.ReadFloatLE();
    B = s.ReadFloatLE();
    C = s.ReadFloatLE();
    D = s.ReadFloatLE();
    E = s.ReadFloatLE();
    F = s.ReadFloatLE();
    Spare[0] = s.ReadByte();
    Spare[1] = s.ReadByte();
    Kind = s.ReadByte();
    if (Count > MaxLegacyCount || std::abs(int64_t(StartAngle)) > MaxLegacyAngle ||
        std::abs(int64_t(EndAngle)) > MaxLegacyAngle)
        throw EFormatError("文件已损坏：轮廓记录超出范围");
}

// Writes the same order that Read expects.
void TLegacyOutline::Write(TStream& s) const {
    for (int32_t v : {Left, Top, Width, Height, Reserved, Count, Sharpness, StartAngle, EndAngle})
        s.WriteInt32LE(v);
    for (float v : {A, B, C, D, E, F})
        s.WriteFloatLE(v);
    s.WriteByte(Spare[0]);
    s.WriteByte(Spare[1]);
    s.WriteByte(Kind);
}

// The count comes first; ReadFixedPoints rejects a negative count or one larger than the stream
// holds.
void TInterPoints::ReadPoints(TStream& s) {
    ReadFixedPoints(s, s.ReadInt32LE(), Points);
}

// The count is written as int32, followed by the raw X and Y of each point.
void TInterPoints::WritePoints(TStream& s) const {
    s.WriteInt32LE(int32_t(Points.size()));
    for (const auto& p : Points) {
        s.WriteInt32LE(p.X);
        s.WriteInt32LE(p.Y);
    }
}

// Only for a shape inside a parent: its own matrix and the parent's transform are baked into the
// points. The points are re-boxed with the corner at (0, 0) and the placement is reset to neutral.
// Without a parent nothing changes.
void TInterPoints::Normalize() {
    TGraphicBase& o = *Owner;
    if (!o.ParentTransformation) return;
    // RebuildMatrix, not UpdateTransformation, so no view mapping gets into the stored points.
    o.RebuildMatrix();
    TArrayOfFixedPoint pts = o.TransformFixedPoints(Points);
    for (auto& p : pts)
        p = ToFixed(o.ParentTransformation->Transform(ToFloat(p)));
    TFixedRect b;
    PointsBounds(pts, b);
    OffsetFixedPoints(pts, FixedNegated(b.Left), FixedNegated(b.Top));
    Points = std::move(pts);
    const TSinglePoint size = TGraphicBase::SizeOfFixedRect(b);
    o.Width = size.X;
    o.Height = size.Y;
    o.SetPivot({o.Width / 2, o.Height / 2});
    o.SetPosition({float(FixedToFloat(b.Left)), float(FixedToFloat(b.Top))});
    o.BaseMatrix = IdentityMatrix;
    o.SetMatrix(IdentityMatrix);
    o.SetScale({1, 1});
    o.SetSkew({0, 0});
    o.SetAngle(0);
}

// Points in view pixels for live drawing. A child shape applies its own matrix, then its parent's
// transform, then the view mapping alone. Afterwards the shape's Transformation holds only the
// view mapping until it is rebuilt.
TArrayOfFixedPoint TInterPoints::LivePoints() {
    TGraphicBase& o = *Owner;
    if (!o.ParentTransformation) {
        o.UpdateTransformation();
        return o.TransformFixedPoints(Points);
    }
    o.RebuildMatrix();
    TArrayOfFixedPoint pts = o.TransformFixedPoints(Points);
    for (auto& p : pts)
        p = ToFixed(o.ParentTransformation->Transform(ToFloat(p)));
    o.Transformation.Clear();
    o.ApplyViewMapping(o.Transformation);
    return o.TransformFixedPoints(pts);
}

// A count of 0 or less leaves the points as they were, with no error. A positive count is checked
// and read as usual.
void TMetaPoly::ReadPoints(TStream& s) {
    const int32_t n = s.ReadInt32LE();
    if (n > 0) ReadFixedPoints(s, n, Points);
}

// Only point counts that IsBezierChain accepts can be hit. The view point is mapped back into the
// shape's own space and tested with the odd-even rule.
bool TMetaPoly::HitTest(int x, int y) {
    if (!TGR32Graphics::IsBezierChain(Points.size())) return false;
    const QPointF p = InverseIntPoint(*Owner, x, y);
    TArrayOfPoint pts;
    GetIntPoints(pts);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.moveTo(pts[0]);
    // One curve per three points after the first; with 7 or 8 points that makes two curves, and a
    // trailing one or two points are ignored.
    for (size_t i = 1; i + 2 < pts.size(); i += 3)
        path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    const QRectF box = path.boundingRect();
    // A curve whose box is flat in either direction has no inside.
    if (box.width() > 0 && box.height() > 0) return path.contains(p);
    // A flat curve encloses nothing: its outline widened by a one-pixel pen is hit instead.
    QPainterPathStroker stroker;
    stroker.setWidth(1);
    return stroker.createStroke(path).contains(p);
}

void TMetaPoly::DrawPath(QPainterPath& path) {
    if (!TGR32Graphics::IsBezierChain(Points.size())) return;
    const TArrayOfPoint pts = Owner->TransformToIntPoints(Points);
    path.moveTo(pts[0]);
    for (size_t i = 1; i + 2 < pts.size(); i += 3)
        path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
}

// A live shape takes its points from LivePoints, in view pixels. Otherwise, when the cache cannot
// supply the drawing, the points are taken in canvas coordinates (RebuildMatrix only). When it
// can, they stay empty, since DrawLive's cache branch does not use them.
void TMetaPoly::Draw(TBitmap32* bitmap, uint32_t colour) {
    TGraphicBase& o = *Owner;
    TGR32Graphics& g = *o.Graphics;
    TArrayOfFixedPoint pts;
    if (o.LiveDraw) {
        pts = LivePoints();
        o.ScreenPoints = TGraphicBase::FixedToIntPoints(pts);
    } else if (!g.FromCache()) {
        o.RebuildMatrix();
        pts = o.TransformFixedPoints(Points);
        o.ScreenPoints = TGraphicBase::FixedToIntPoints(pts);
    }
    o.PrepareContext(bitmap, colour);
    // The curve's outline draws in the brush colour.
    DrawLive(
        g, ldBezier, o.GetFilled(), pts, g.BrushColor, [&] { g.FillBezier(pts); },
        [&] { g.PolyBezier(o.ScreenPoints); });
}

// Gives the flattened curve in canvas coordinates. No points, or a set that BeyondOneEdge reports,
// gives an empty list.
void TMetaPoly::GetFixedPoints(TArrayOfFixedPoint& points) {
    points.clear();
    TCanvasScope inCanvas(*Owner);
    const TArrayOfFixedPoint canvas = Owner->TransformFixedPoints(Points);
    if (canvas.empty() || Owner->Graphics->BeyondOneEdge(canvas)) return;
    Owner->Graphics->FlattenBezier(canvas, points);
}

// Includes the parent's transform and is at least one pixel in each direction.
void TMetaPoly::GetBounds(TFixedRect& rect) {
    TGraphicBase& o = *Owner;
    TCanvasScope inCanvas(o);
    TArrayOfFixedPoint pts = o.TransformFixedPoints(Points);
    if (o.ParentTransformation)
        for (auto& p : pts)
            p = ToFixed(o.ParentTransformation->Transform(ToFloat(p)));
    o.Graphics->BezierBounds(pts, rect);
    EnsureMinBounds(rect);
}

// Uses neither the parent's transform nor the one-pixel minimum, unlike GetBounds.
void TMetaPoly::GetRegionBox(QRect& rect) {
    TCanvasScope inCanvas(*Owner);
    TFixedRect b;
    Owner->Graphics->BezierBounds(Owner->TransformFixedPoints(Points), b);
    rect = RoundedRect(b);
}

// Adds the flattened curve as one contour, using Transformation as it stands; an empty point set
// or one that BeyondOneEdge reports adds nothing.
void TMetaPoly::AddToPolygon(TArrayOfArrayOfFixedPoint& polygon) {
    const TArrayOfFixedPoint pts = Owner->TransformFixedPoints(Points);
    if (pts.empty() || Owner->Graphics->BeyondOneEdge(pts)) return;
    TArrayOfFixedPoint flat;
    Owner->Graphics->FlattenBezier(pts, flat);
    polygon.push_back(std::move(flat));
}

// Mode 0 builds an arc and mode 3 an ellipse in the Width × Height box; other modes give no
// points. The angles become radians and are swapped so that start ≤ end. The outline is centred on
// the origin, put through the record's affine matrix and moved to the box's centre, then re-boxed.
void TMetaPoly::ReadLegacyOutline(TStream& s, int mode) {
    TLegacyOutline r;
    r.Read(s);
    double start = r.StartAngle * Pi / 180, end = r.EndAngle * Pi / 180;
    if (start > end) std::swap(start, end);
    const TFixedPoint p1{0, 0}, p2{FixedFromInt(r.Width), FixedFromInt(r.Height)};
    TArrayOfFixedPoint pts;
    if (mode == 0)
        TGR32Graphics::ArcPoints(p1, p2, start, end, pts);
    else if (mode == 3)
        pts = TGR32Graphics::EllipsePoints(p1, p2);
    OffsetFixedPoints(pts, FixedNegated(FixedFromInt(r.Width / 2)), FixedNegated(FixedFromInt(r.Height / 2)));
    TransformFixedPointsXform(pts, r.A, r.B, r.C, r.D, r.E, r.F);
    // The centre is found in 64 bits and rounded toward zero: Left 10 and Width 5 give (20 + 5) /
    // 2 = 12.
    OffsetFixedPoints(pts, FixedFromInt(int((2 * int64_t(r.Left) + r.Width) / 2)),
                      FixedFromInt(int((2 * int64_t(r.Top) + r.Height) / 2)));
    TFixedRect b;
    Owner->Graphics->BezierBounds(pts, b);
    OffsetFixedPoints(pts, FixedNegated(b.Left), FixedNegated(b.Top));
    Points = std::move(pts);
    TGraphicBase& o = *Owner;
    const TSinglePoint size = TGraphicBase::SizeOfFixedRect(b);
    o.Width = size.X;
    o.Height = size.Y;
    // From here the placement is neutral, with the box corner at Position, and the record becomes
    // a Bezier curve on data layer 0.
    o.SetPosition({float(FixedToFloat(b.Left)), float(FixedToFloat(b.Top))});
    o.SetPivot({o.Width / 2, o.Height / 2});
    o.BaseMatrix = IdentityMatrix;
    o.SetMatrix(IdentityMatrix);
    o.SetScale({1, 1});
    o.SetSkew({0, 0});
    o.SetAngle(0);
    o.SetTypeCode(tcPolyBezier);
    o.UpdateTransformation();
    o.SetDataLayer(0);
}

// Winding fill, so an area that a self-crossing outline passes round twice still counts as inside.
bool TMetaPolygon::HitTest(int x, int y) {
    if (Points.empty()) return false;
    const QPointF p = InverseIntPoint(*Owner, x, y);
    TArrayOfPoint pts;
    GetIntPoints(pts);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addPolygon(ToPolygonF(pts));
    return path.contains(p);
}

void TMetaPolygon::DrawPath(QPainterPath& path) {
    if (Points.empty()) return;
    const TArrayOfPoint pts = Owner->TransformToIntPoints(Points);
    path.addPolygon(ToPolygonF(pts));
    path.closeSubpath();
}

// A live shape takes its points from LivePoints. Otherwise the full transformation into view
// pixels is rebuilt and both the fixed points and the rounded screen points are taken.
void TMetaPolygon::Draw(TBitmap32* bitmap, uint32_t colour) {
    TGraphicBase& o = *Owner;
    TGR32Graphics& g = *o.Graphics;
    TArrayOfFixedPoint pts;
    if (o.LiveDraw) {
        pts = LivePoints();
    } else if (!g.FromCache() || o.GetPenWidth() <= 0) {
        // A pen of no width draws a thin line that the cache does not hold, so it needs the points.
        o.UpdateTransformation();
        pts = o.TransformFixedPoints(Points);
        TArrayOfPoint own;
        GetIntPoints(own);
        o.ScreenPoints = o.TransformIntPoints(own);
    }
    o.PrepareContext(bitmap, colour);
    // The polygon's outline draws in the pen colour, while the curve's uses the brush colour.
    DrawLive(
        g, ldPolygon, o.GetFilled(), pts, g.PenColor, [&] { g.FillPolygon(pts); },
        [&] { g.PolylineOutline(pts); });
}

// Gives the corner points in canvas coordinates, without flattening or closing them.
void TMetaPolygon::GetFixedPoints(TArrayOfFixedPoint& points) {
    TCanvasScope inCanvas(*Owner);
    points = Owner->TransformFixedPoints(Points);
}

// Includes the parent's transform and is at least one pixel in each direction.
void TMetaPolygon::GetBounds(TFixedRect& rect) {
    TGraphicBase& o = *Owner;
    TCanvasScope inCanvas(o);
    TArrayOfFixedPoint pts = o.TransformFixedPoints(Points);
    if (o.ParentTransformation)
        for (auto& p : pts)
            p = ToFixed(o.ParentTransformation->Transform(ToFloat(p)));
    PointsBounds(pts, rect);
    EnsureMinBounds(rect);
}

void TMetaPolygon::GetRegionBox(QRect& rect) {
    TCanvasScope inCanvas(*Owner);
    TFixedRect b;
    PointsBounds(Owner->TransformFixedPoints(Points), b);
    rect = RoundedRect(b);
}

// Adds the points as one contour through Transformation as it stands.
void TMetaPolygon::AddToPolygon(TArrayOfArrayOfFixedPoint& polygon) {
    polygon.push_back(Owner->TransformFixedPoints(Points));
}

// Mode 4 builds a regular polygon and mode 5 a star, each with the record's width as diameter;
// other modes keep the current points. Here the half-width keeps its fraction (width 5 gives 2.5),
// unlike the curve reader's whole-pixel halving. The result becomes a polyline on data layer 0.
void TMetaPolygon::ReadLegacyOutline(TStream& s, int mode) {
    TLegacyOutline r;
    r.Read(s);
    TArrayOfFixedPoint pts = Points;
    if (mode == 4)
        RegularPolygonPoints(r.Count, pts, r.Width);
    else if (mode == 5)
        StarPoints(r.Count, r.Width, r.Sharpness, pts);
    const TFixed half = Fixed(r.Width / 2.0);
    OffsetFixedPoints(pts, FixedNegated(half), FixedNegated(half));
    TransformFixedPointsXform(pts, r.A, r.B, r.C, r.D, r.E, r.F);
    OffsetFixedPoints(pts, FixedFromInt(int((2 * int64_t(r.Left) + r.Width) / 2)),
                      FixedFromInt(int((2 * int64_t(r.Top) + r.Height) / 2)));
    TFixedRect b;
    PointsBounds(pts, b);
    OffsetFixedPoints(pts, FixedNegated(b.Left), FixedNegated(b.Top));
    Points = std::move(pts);
    TGraphicBase& o = *Owner;
    const TSinglePoint size = TGraphicBase::SizeOfFixedRect(b);
    o.Width = size.X;
    o.Height = size.Y;
    o.SetPosition({float(FixedToFloat(b.Left)), float(FixedToFloat(b.Top))});
    o.BaseMatrix = IdentityMatrix;
    o.SetMatrix(IdentityMatrix);
    o.SetPivot({o.Width / 2, o.Height / 2});
    o.SetScale({1, 1});
    o.SetSkew({0, 0});
    o.SetAngle(0);
    o.UpdateTransformation();
    o.SetTypeCode(tcPolyLine);
    o.SetDataLayer(0);
}

// ---- line, rectangle, ellipse

namespace {

// The legacy and version-6 stores of a shape's box after its points were set in canvas
// coordinates: the points move to the box's corner at (0, 0) and the box goes to `Position`.
void TakeBox(TGraphicBase& o, const TFixedRect& b, TArrayOfFixedPoint& points) {
    const TSinglePoint size = TGraphicBase::SizeOfFixedRect(b);
    o.Width = size.X;
    o.Height = size.Y;
    OffsetFixedPoints(points, FixedNegated(b.Left), FixedNegated(b.Top));
    o.SetPosition({float(FixedToFloat(b.Left)), float(FixedToFloat(b.Top))});
    o.SetPivot({o.Width / 2, o.Height / 2});
}

// Legacy points in 1/100 pixel: int32 n, then n integer points made whole pixels.
bool ReadLegacyHundredths(TStream& s, TArrayOfFixedPoint& points) {
    const int32_t n = s.ReadInt32LE();
    // A count of 0 or less returns false and leaves the points untouched.
    if (n <= 0) return false;
    // The size is checked before allocating, so a huge count cannot reserve memory the stream does
    // not hold.
    if (!StreamHolds(s, int64_t(n) * 8)) throw EFormatError("文件已损坏或被截断：图形的点数超出记录");
    TArrayOfPoint ints(static_cast<size_t>(n));
    for (auto& p : ints) {
        const int x = s.ReadInt32LE();
        p = QPoint(x, s.ReadInt32LE());
    }
    ScaleIntPointsToFixed(ints, points, 0.01f);
    return true;
}

// The area a round-capped, round-joined pen of the given width covers along the path; hit tests
// use it to give lines a thickness.
QPainterPath Widened(const QPainterPath& path, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

} // namespace

// Writes the count and then each point in canvas coordinates. Dividing the raw value by 655
// truncates toward zero: 1.5 pixels (98304) is written as 150, which ReadLegacyHundredths reads
// back as 1.5 before rounding.
void WriteLegacyPoints(TGraphicBase& shape, const TArrayOfFixedPoint& points, TStream& s) {
    TCanvasScope inCanvas(shape);
    const TArrayOfFixedPoint canvas = shape.TransformFixedPoints(points);
    s.WriteInt32LE(int32_t(canvas.size()));
    for (const auto& p : canvas) {
        s.WriteInt32LE(p.X / 655);
        s.WriteInt32LE(p.Y / 655);
    }
}

// Each entry is 9 bytes. A negative count, or one larger than the stream holds, throws. The rest
// is skipped in 4096-byte chunks, so no buffer grows with the count.
void SkipLegacyPath(TStream& s) {
    const int32_t m = s.ReadInt32LE();
    if (m < 0 || !StreamHolds(s, int64_t(m) * 9)) throw EFormatError("文件已损坏或被截断：路径长度超出记录");
    uint8_t buffer[4096];
    for (int64_t left = int64_t(m) * 9; left > 0;) {
        const int64_t chunk = std::min<int64_t>(left, sizeof buffer);
        s.ReadBuffer(buffer, chunk);
        left -= chunk;
    }
}

// Both ends start at the origin, so the two points read by GetStartPoint and GetEndPoint always
// exist.
TLine::TLine(TLayerCollection* lc) : TGraphicBase(lc), Points(this) {
    Points.Points.assign(2, TFixedPoint{0, 0});
    SetTypeCode(tcLine);
}

TLine::~TLine() {
    ScreenPoints.clear();
}

// The ends are copied through rounded pixels; Duplicate then restores the exact values through
// TakeExactPoints.
void TLine::Assign(const TGraphicBase& source) {
    if (const auto* line = dynamic_cast<const TLine*>(&source)) {
        SetStartPoint(line->GetStartPoint());
        SetEndPoint(line->GetEndPoint());
    }
    TGraphicBase::Assign(source);
}

std::unique_ptr<TGraphicBase> TLine::Clone() const {
    auto c = std::make_unique<TLine>();
    c->Assign(*this);
    return c;
}

void TLine::TakeExactPoints(const TGraphicBase& source) {
    if (const auto* line = dynamic_cast<const TLine*>(&source)) Points.Points = line->Points.Points;
}

QPoint TLine::GetStartPoint() const {
    return QPoint(FixedToIntRound(Points.Points[0].X), FixedToIntRound(Points.Points[0].Y));
}

QPoint TLine::GetEndPoint() const {
    return QPoint(FixedToIntRound(Points.Points[1].X), FixedToIntRound(Points.Points[1].Y));
}

// Tested in view pixels against a band as wide as the pen plus 4. A 2-pixel pen gives a 6-pixel
// band, hitting within 3 pixels of the line, and a pen of 0 gives 4.
bool TLine::HitTest(int x, int y) {
    UpdateTransformation();
    QPainterPath path;
    DrawPath(path);
    return Widened(path, std::max((GetPenWidth() >> 16) + 4, 1)).contains(QPointF(x, y));
}

// Uses the rounded ends through the current transformation.
void TLine::DrawPath(QPainterPath& path) {
    const TArrayOfPoint pts = TransformIntPoints({GetStartPoint(), GetEndPoint()});
    path.moveTo(pts[0]);
    path.lineTo(pts[1]);
}

// Not live: the points are rebuilt only when the cache cannot supply the drawing, and otherwise
// kept from the last draw. Live inside a parent: LivePoints. Live alone: view pixels, with screen
// points kept only for a selected line.
void TLine::Draw(TBitmap32* bitmap, uint32_t colour) {
    if (!LiveDraw) {
        if (!Graphics->FromCache()) {
            UpdateTransformation();
            DrawnPoints = TransformFixedPoints(Points.Points);
        }
    } else if (ParentTransformation) {
        DrawnPoints = Points.LivePoints();
    } else {
        UpdateTransformation();
        if (GetSelected()) ScreenPoints = TransformToIntPoints(Points.Points);
        DrawnPoints = TransformFixedPoints(Points.Points);
    }
    PrepareContext(bitmap, colour);
    // With fewer than two drawn points nothing is drawn.
    if (DrawnPoints.size() == 2) Graphics->Line(DrawnPoints[0], DrawnPoints[1]);
}

// A line always uses its pen colour. A selected line shows filled 6 × 6 squares at its two ends
// instead of the box handles.
void TLine::DrawWithState(TBitmap32* bitmap) {
    State->Draw(bitmap, GetPenColor());
    if (GetSelected()) {
        UpdateTransformation();
        ScreenPoints = TransformToIntPoints(Points.Points);
        if (bitmap)
            for (const QPoint& p : ScreenPoints)
                FillRectS(*bitmap, QRect(p.x() - 3, p.y() - 3, 6, 6), 0xFFFFFFFFu);
    }
    if (!Graphics->UseCache) ScreenPoints.clear();
}

void TLine::GetFixedPoints(TArrayOfFixedPoint& points) {
    TCanvasScope inCanvas(*this);
    points = TransformFixedPoints(Points.Points);
}

// A vertical or horizontal line gets one pixel of extent: a vertical line at x 10 gives a right
// edge of 11.
void TLine::GetBounds(TFixedRect& r) {
    TCanvasScope inCanvas(*this);
    const TArrayOfFixedPoint pts = TransformFixedPoints(Points.Points);
    PointsBounds(pts, r);
    if (int64_t(r.Right) - r.Left < 1) r.Right = TFixed(int64_t(r.Left) + FixedOne);
    if (int64_t(r.Bottom) - r.Top < 1) r.Bottom = TFixed(int64_t(r.Top) + FixedOne);
}

// At least one pixel wide and high, so a level line still has a box.
void TLine::GetRegionBox(QRect& rect) {
    TCanvasScope inCanvas(*this);
    const TArrayOfPoint pts = TransformIntPoints({GetStartPoint(), GetEndPoint()});
    const int l = std::min(pts[0].x(), pts[1].x()), t = std::min(pts[0].y(), pts[1].y());
    const int r = std::max(pts[0].x(), pts[1].x()), b = std::max(pts[0].y(), pts[1].y());
    rect = QRect(l, t, std::max(r - l, 1), std::max(b - t, 1));
}

// A line encloses nothing, so its region is a one-pixel-wide band along it.
QPainterPath TLine::CreateRegion() {
    TCanvasScope inCanvas(*this);
    const TArrayOfPoint pts = TransformToIntPoints(Points.Points);
    QPainterPath path;
    path.moveTo(pts[0]);
    path.lineTo(pts[1]);
    return Widened(path, 1);
}

void TLine::LoadFromStream(TStream& s) {
    TGraphicBase::LoadFromStream(s);
    Points.ReadPoints(s);
    // A line always has its two ends: missing ones stay at the origin, further ones are dropped.
    Points.Points.resize(2);
}

void TLine::SaveToStream(TStream& s) {
    TGraphicBase::SaveToStream(s);
    Points.WritePoints(s);
}

// Two ends as int32 pixel pairs; UpdateBounds then re-boxes them with a neutral placement.
void TLine::LoadOldBody(TStream& s) {
    const int x0 = s.ReadInt32LE(), y0 = s.ReadInt32LE();
    const int x1 = s.ReadInt32LE(), y1 = s.ReadInt32LE();
    SetStartPoint(QPoint(x0, y0));
    SetEndPoint(QPoint(x1, y1));
    UpdateBounds();
    SetDataLayer(0);
}

// A group writes its parts. Otherwise the two ends are written in rounded canvas pixels.
void TLine::SaveOldRecord(TStream& s) {
    TGraphicBase::SaveOldRecord(s);
    if (StateKind == skPolyLineGroup) {
        State->SaveOldParts(s);
        return;
    }
    TCanvasScope inCanvas(*this);
    for (const QPoint& p : TransformToIntPoints(Points.Points)) {
        s.WriteInt32LE(p.x());
        s.WriteInt32LE(p.y());
    }
}

// After the base bakes everything into BaseMatrix, the points are moved through it into canvas
// coordinates and re-boxed. BaseMatrix is then reset, because the points now carry it.
void TLine::BakeTransform() {
    TGraphicBase::BakeTransform();
    RebuildMatrix();
    Points.Points = TransformFixedPoints(Points.Points);
    UpdateBounds();
    BaseMatrix = IdentityMatrix;
}

void TLine::Normalize() {
    Points.Normalize();
}

// The ends are given in canvas coordinates and become the new box.
void TLine::SetEndPoints(TFixedPoint a, TFixedPoint b) {
    Points.Points = {a, b};
    UpdateBounds();
    UpdateTransformation();
}

// The fixed end is taken into canvas coordinates before re-boxing, so only the moved end changes:
// a line from (0, 0) to (10, 0) at position (5, 5), with its start moved to (0, 0), runs from (0,
// 0) to (15, 5).
void TLine::MoveStartPoint(TFixedPoint p) {
    RebuildMatrix();
    const TFixedPoint end = TransformFixedPoints({Points.Points[1]})[0];
    Points.Points = {p, end};
    UpdateBounds();
    UpdateTransformation();
}

void TLine::MoveEndPoint(TFixedPoint p) {
    RebuildMatrix();
    const TFixedPoint start = TransformFixedPoints({Points.Points[0]})[0];
    Points.Points = {start, p};
    UpdateBounds();
    UpdateTransformation();
}

// Moves the points so their box starts at (0, 0) and puts Position at the box corner, with scale,
// skew and angle reset.
void TLine::UpdateBounds() {
    TFixedRect b;
    PointsBounds(Points.Points, b);
    TakeBox(*this, b, Points.Points);
    SetScale({1, 1});
    SetSkew({0, 0});
    SetAngle(0);
}

// The ends in rounded canvas pixels.
void TLine::GetScreenPoints(TArrayOfPoint& points) {
    TCanvasScope inCanvas(*this);
    points = TransformToIntPoints(Points.Points);
}

TRectangle::TRectangle(TLayerCollection* lc) : TPointShape(lc) {
    SetTypeCode(tcRectangle);
    SetFilled(false);
}

void TRectangle::Assign(const TGraphicBase& source) {
    if (const auto* r = dynamic_cast<const TRectangle*>(&source)) Points.SetFixedPoints(r->Points.Points);
    TGraphicBase::Assign(source); // not the point shapes' copy, which rounds the points
}

std::unique_ptr<TGraphicBase> TRectangle::Clone() const {
    auto c = std::make_unique<TRectangle>();
    c->Assign(*this);
    return c;
}

// The data layer becomes 0 even when the record has no points.
void TRectangle::LoadOldBody(TStream& s) {
    SetDataLayer(0);
    TArrayOfFixedPoint pts;
    if (!ReadLegacyHundredths(s, pts)) return;
    TFixedRect b;
    PointsBounds(pts, b);
    TakeBox(*this, b, pts);
    Points.Points = std::move(pts);
}

// Width and height are at least 1. The corners are rebuilt from that size, with the top-left
// corner at the rectangle's left and top.
void TRectangle::SetBounds(const TFixedRect& r) {
    const TSinglePoint size = SizeOfFixedRect(r);
    Width = size.X;
    Height = size.Y;
    SetPosition({float(FixedToFloat(r.Left)), float(FixedToFloat(r.Top))});
    SetCornerPoints();
    UpdateTransformation();
}

// Five points with the first repeated, so the outline closes.
void TRectangle::SetCornerPoints() {
    const TFixed w = Fixed(Width), h = Fixed(Height);
    Points.Points = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
    SetPivot({Width / 2, Height / 2});
}

TEllipse::TEllipse(TLayerCollection* lc) : TPointShape(lc) {
    SetTypeCode(tcEllipse);
}

std::unique_ptr<TGraphicBase> TEllipse::Clone() const {
    auto c = std::make_unique<TEllipse>();
    c->Assign(*this);
    return c;
}

// Reads the ellipse's outline record, then skips the path stored after it.
void TEllipse::LoadOldBody(TStream& s) {
    Points.ReadLegacyOutline(s, 3);
    SkipLegacyPath(s);
}

// Builds the ellipse in a box from (0, 0) to b − a and moves it to a with scale 1. Width and
// height come from that difference and are raised to at least 1.
void SetEllipseBounds(TEllipse& shape, QPoint a, QPoint b) {
    const QPoint d = b - a;
    shape.Points.Points = TGR32Graphics::EllipsePoints({0, 0}, {FixedFromInt(d.x()), FixedFromInt(d.y())});
    shape.SetPosition({float(a.x()), float(a.y())});
    shape.SetScale({1, 1});
    shape.Width = float(d.x());
    shape.Height = float(d.y());
    shape.EnsureMinSize();
    shape.SetPivot({shape.Width / 2, shape.Height / 2});
}

// ---- polygon, star, polyline, Bezier and arc

namespace {

// Angles beyond this many degrees make no outline (they would split into countless pieces).
constexpr float MaxArcAngle = 36000;

// Vertices P0 … Pn−1 as a Bezier chain whose control points lie on the vertices, so that each
// segment draws the same straight line: P0, P0, then P1 three times … Pn−2 three times, Pn−1, Pn−1.
TArrayOfFixedPoint VerticesAsBezier(const TArrayOfFixedPoint& v) {
    // Fewer than two vertices are returned as they are.
    if (v.size() < 2) return v;
    TArrayOfFixedPoint out;
    // Three vertices give 3·3 − 2 = 7 points: P0, P0, P1, P1, P1, P2, P2, which is two straight
    // segments.
    out.reserve(3 * v.size() - 2);
    out.push_back(v[0]);
    out.push_back(v[0]);
    for (size_t i = 1; i + 1 < v.size(); ++i)
        out.insert(out.end(), 3, v[i]);
    out.push_back(v.back());
    out.push_back(v.back());
    return out;
}

bool IsVertexShape(const TGraphicBase& s) {
    return dynamic_cast<const TPolygon*>(&s) || dynamic_cast<const TPolyStar*>(&s) ||
           dynamic_cast<const TPolyLine*>(&s);
}

} // namespace

// The base header marks polygons, stars and polylines as Bezier curves, so their vertices are
// written as a straight-segment Bezier chain.
template <class TStorage> void TPointShape<TStorage>::SaveOldRecord(TStream& s) {
    TGraphicBase::SaveOldRecord(s);
    if (StateKind == skPolyLineGroup) {
        State->SaveOldParts(s);
        return;
    }
    WriteLegacyPoints(*this, IsVertexShape(*this) ? VerticesAsBezier(Points.Points) : Points.Points, s);
}

// The template's members are defined only here, so only these two storage classes have them.
template class TPointShape<TMetaPolygon>;
template class TPointShape<TMetaPoly>;

TPolygon::TPolygon(TLayerCollection* lc) : TPointShape(lc) {
    SetTypeCode(tcPolygon);
}

std::unique_ptr<TGraphicBase> TPolygon::Clone() const {
    auto c = std::make_unique<TPolygon>();
    c->Assign(*this);
    return c;
}

// Rebuilds the corners from the count and diameter. The pivot is taken from the current Width and
// Height, which this does not change.
void TPolygon::UpdatePoints() {
    RegularPolygonPoints(CornerCount, Points.Points, Diameter);
    SetPivot({Width / 2, Height / 2});
}

// Read in the order WriteFields writes.
void TPolygon::ReadFields(TStream& s) {
    CornerCount = s.ReadInt32LE();
    Diameter = s.ReadInt32LE();
}

void TPolygon::WriteFields(TStream& s) const {
    s.WriteInt32LE(CornerCount);
    s.WriteInt32LE(Diameter);
}

// The source must be a TPolygon; the cast does not check.
void TPolygon::AssignFields(const TGraphicBase& source) {
    const auto& p = static_cast<const TPolygon&>(source);
    CornerCount = p.CornerCount;
    Diameter = p.Diameter;
}

TPolyStar::TPolyStar(TLayerCollection* lc) : TPointShape(lc) {
    SetTypeCode(tcPolyStar);
}

std::unique_ptr<TGraphicBase> TPolyStar::Clone() const {
    auto c = std::make_unique<TPolyStar>();
    c->Assign(*this);
    return c;
}

// Rebuilds the star from its count, diameter and sharpness; the pivot uses the current Width and
// Height.
void TPolyStar::UpdatePoints() {
    StarPoints(PointCount, Diameter, Sharpness, Points.Points);
    SetPivot({Width / 2, Height / 2});
}

// Count, sharpness, then diameter, matching WriteFields.
void TPolyStar::ReadFields(TStream& s) {
    PointCount = s.ReadInt32LE();
    Sharpness = s.ReadInt32LE();
    Diameter = s.ReadInt32LE();
}

void TPolyStar::WriteFields(TStream& s) const {
    s.WriteInt32LE(PointCount);
    s.WriteInt32LE(Sharpness);
    s.WriteInt32LE(Diameter);
}

// The source must be a TPolyStar; the cast does not check.
void TPolyStar::AssignFields(const TGraphicBase& source) {
    const auto& p = static_cast<const TPolyStar&>(source);
    PointCount = p.PointCount;
    Sharpness = p.Sharpness;
    Diameter = p.Diameter;
}

TPolyLine::TPolyLine(TLayerCollection* lc) : TPointShape(lc) {
    SetTypeCode(tcPolyLine);
}

std::unique_ptr<TGraphicBase> TPolyLine::Clone() const {
    auto c = std::make_unique<TPolyLine>();
    c->Assign(*this);
    return c;
}

// A point inside the polygon that the stored points form hits. Otherwise the point is mapped into
// the shape's own space and tested against a band of pen plus 4, so the band scales with the
// shape.
bool TPolyLine::HitTest(int x, int y) {
    if (Points.HitTest(x, y)) return true;
    if (Points.Points.empty()) return false;
    const QPointF p = InverseIntPoint(*this, x, y);
    TArrayOfPoint pts;
    Points.GetIntPoints(pts);
    QPainterPath path;
    path.addPolygon(ToPolygonF(pts));
    return Widened(path, std::max(GetPenWidth() / 65536 + 4, 1)).contains(p);
}

// Open: unlike the polygon storage, the path is not closed.
void TPolyLine::DrawPath(QPainterPath& path) {
    if (Points.Points.empty()) return;
    path.addPolygon(ToPolygonF(TransformToIntPoints(Points.Points)));
}

// Takes canvas points, re-boxes them with the corner at (0, 0) and puts Position at that corner.
void TPolyLine::SetCanvasPoints(const TArrayOfFixedPoint& points) {
    TArrayOfFixedPoint pts = points;
    TFixedRect b;
    PointsBounds(pts, b);
    TakeBox(*this, b, pts);
    Points.Points = std::move(pts);
}

void TPolyLine::ReadFields(TStream& s) {
    CurveFlag = s.ReadByte();
}

void TPolyLine::WriteFields(TStream& s) const {
    s.WriteByte(CurveFlag);
}

// The source must be a TPolyLine; the cast does not check.
void TPolyLine::AssignFields(const TGraphicBase& source) {
    CurveFlag = static_cast<const TPolyLine&>(source).CurveFlag;
}

TPolyBezier::TPolyBezier(TLayerCollection* lc) : TPointShape(lc) {
    SetTypeCode(tcPolyBezier);
}

std::unique_ptr<TGraphicBase> TPolyBezier::Clone() const {
    auto c = std::make_unique<TPolyBezier>();
    c->Assign(*this);
    return c;
}

// Points in hundredths of a pixel, re-boxed by their curve bounds; the data layer becomes 0.
void TPolyBezier::LoadOldBody(TStream& s) {
    TArrayOfFixedPoint pts;
    ReadLegacyHundredths(s, pts);
    TFixedRect b;
    Graphics->BezierBounds(pts, b);
    TakeBox(*this, b, pts);
    Points.Points = std::move(pts);
    SetDataLayer(0);
}

// Reads the arc's outline record in mode 0, then skips the path stored after it.
void TPolyBezier::ReadLegacyArc(TStream& s) {
    Points.ReadLegacyOutline(s, 0);
    SkipLegacyPath(s);
}

// Like the polyline's version, but the box comes from the curve bounds.
void TPolyBezier::SetCanvasPoints(const TArrayOfFixedPoint& points) {
    TArrayOfFixedPoint pts = points;
    TFixedRect b;
    Graphics->BezierBounds(pts, b);
    TakeBox(*this, b, pts);
    Points.Points = std::move(pts);
}

TArc::TArc(TLayerCollection* lc) : TPointShape(lc) {
    SetTypeCode(tcArc);
}

std::unique_ptr<TGraphicBase> TArc::Clone() const {
    auto c = std::make_unique<TArc>();
    c->Assign(*this);
    return c;
}

// Angles are in degrees. A magnitude above 36000, or a NaN (for which the comparison fails),
// leaves the arc with no points. The arc is built in an ArcWidth × ArcHeight box.
void TArc::UpdatePoints() {
    Points.Points.clear();
    if (!(std::abs(StartAngle) <= MaxArcAngle && std::abs(EndAngle) <= MaxArcAngle)) return;
    const float start = float(StartAngle * Pi / 180), end = float(EndAngle * Pi / 180);
    TGR32Graphics::ArcPoints({0, 0}, {FixedFromInt(ArcWidth), FixedFromInt(ArcHeight)}, start, end,
                             Points.Points);
}

// Read in the order WriteFields writes.
void TArc::ReadFields(TStream& s) {
    ArcWidth = s.ReadInt32LE();
    ArcHeight = s.ReadInt32LE();
    StartAngle = s.ReadFloatLE();
    EndAngle = s.ReadFloatLE();
}

void TArc::WriteFields(TStream& s) const {
    s.WriteInt32LE(ArcWidth);
    s.WriteInt32LE(ArcHeight);
    s.WriteFloatLE(StartAngle);
    s.WriteFloatLE(EndAngle);
}

// The source must be a TArc; the cast does not check.
void TArc::AssignFields(const TGraphicBase& source) {
    const auto& a = static_cast<const TArc&>(source);
    ArcWidth = a.ArcWidth;
    ArcHeight = a.ArcHeight;
    StartAngle = a.StartAngle;
    EndAngle = a.EndAngle;
}

// Only polylines and Bezier curves have nodes, given in canvas coordinates; any other shape gives
// an empty list.
void GetNodePoints(TGraphicBase& shape, TArrayOfFixedPoint& points) {
    points.clear();
    const TArrayOfFixedPoint* own = nullptr;
    if (auto* l = dynamic_cast<TPolyLine*>(&shape))
        own = &l->Points.Points;
    else if (auto* b = dynamic_cast<TPolyBezier*>(&shape))
        own = &b->Points.Points;
    if (!own) return;
    TCanvasScope inCanvas(shape);
    points = shape.TransformFixedPoints(*own);
}
