/*
 * Reads and draws the shapes of a stored picture on a TCanvas. The factory takes a TShapeHeader,
 * builds the class for its type code, copies the header in, sets the outline kind and lets
 * LoadFromStream read the shape's own record. Counts are checked against the bytes left, and
 * pictures against a pixel budget and group depth held in TReadContext. Draw uses the canvas's
 * shared, lazily made QPainter, and several shapes carry the canvas's PenPos on to the next.
 * Coordinates are summed in 64 bits and clamped to int32; TLayer and TMetaGroup own their shapes
 * through raw pointers that they delete.
 */
#include "view/ImagePanel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <QPainterPath>
#include <QPolygon>

#include "platform/BitmapFile.h"
#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "studio/grid/Functs.h"

namespace view {

namespace {

/// A 64-bit intermediate brought back into the int32 range (files may hold any value).
int32_t Clamp32(int64_t v) {
    // Saturates instead of wrapping, e.g. INT32_MAX + 1 stays INT32_MAX.
    return int32_t(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

/// Rounds to the nearest integer, halves to even, kept inside the int32 range (NaN gives 0).
int32_t RoundClamp(long double v) {
    // nearbyint follows the current rounding mode: to nearest, halves to even, by default, so 2.5
    // gives 2 and 3.5 gives 4. The range tests happen in long double, before the conversion, so
    // the cast never overflows.
    if (std::isnan(v)) return 0;
    v = std::nearbyint(v);
    if (v <= static_cast<long double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (v >= static_cast<long double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

// Moving a shape by a large offset pins it at the int32 edge instead of wrapping it around.
QPoint AddOffset(const QPoint& p, int dx, int dy) {
    return QPoint(Clamp32(int64_t(p.x()) + dx), Clamp32(int64_t(p.y()) + dy));
}

/// A stored element count, checked against the bytes left before anything is allocated.
int32_t ReadCount(TStream& stream, int64_t bytesPerItem) {
    // Example: 1000 points of 8 bytes need 8000 bytes left. A negative count or a larger one
    // raises before any vector is sized.
    const int32_t n = stream.ReadInt32LE();
    if (n < 0 || int64_t(n) * bytesPerItem > stream.Remaining())
        throw EFormatError("文件已损坏或被截断：图形记录超出文件");
    return n;
}

std::vector<QPoint> ReadIntPoints(TStream& stream, int32_t n) {
    // `n` must already be checked, by ReadCount or as TLine's fixed 2. Each point is 8 bytes: x
    // and then y, both signed little-endian.
    std::vector<uint8_t> raw(size_t(n) * 8);
    stream.ReadBuffer(raw.data(), int64_t(raw.size()));
    std::vector<QPoint> pts(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        pts[size_t(i)] = QPoint(int32_t(ByteOrder::LoadLE32(&raw[size_t(i) * 8])),
                                int32_t(ByteOrder::LoadLE32(&raw[size_t(i) * 8 + 4])));
    return pts;
}

std::vector<uint8_t> ReadBytes(TStream& stream, int32_t n) {
    // A count of 0 gives an empty vector and reads nothing.
    std::vector<uint8_t> b(static_cast<size_t>(n));
    if (n > 0) stream.ReadBuffer(b.data(), n);
    return b;
}

/// A GDI-like pen: width 0 or 1 is the one-pixel pen, wider pens have round ends and joins.
QPen MakePen(uint32_t color, int32_t width) {
    // Widths are clamped to 0…1000. Width 0 is Qt's cosmetic pen, which is one pixel wide at any
    // scale.
    const int w = std::clamp(width, 0, 1000);
    if (w <= 1) return QPen(WinColor(color), 0);
    return QPen(WinColor(color), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Only the first `maxCount` points are copied; TRectangle relies on this.
QPolygon ToPolygon(const std::vector<QPoint>& pts, size_t maxCount = std::numeric_limits<size_t>::max()) {
    QPolygon poly;
    const size_t n = std::min(pts.size(), maxCount);
    poly.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i)
        poly.append(pts[i]);
    return poly;
}

/// The box of the points (the first `maxCount`), grown by half a pen and a pixel each way; the
/// coordinates are kept far inside the int range.
QRect PenBox(const std::vector<QPoint>& pts, int32_t penWidth,
             size_t maxCount = std::numeric_limits<size_t>::max()) {
    // Example: (10, 20) and (30, 5) with a pen of 5 grow by 5 / 2 + 1 = 3, giving corners (7, 2)
    // and (33, 23), both inclusive. No points give a null rectangle.
    const size_t n = std::min(pts.size(), maxCount);
    if (n == 0) return {};
    int64_t l = pts[0].x(), t = pts[0].y(), r = l, b = t;
    for (size_t i = 1; i < n; ++i) {
        l = std::min<int64_t>(l, pts[i].x()), r = std::max<int64_t>(r, pts[i].x());
        t = std::min<int64_t>(t, pts[i].y()), b = std::max<int64_t>(b, pts[i].y());
    }
    // The sides are held within ±2^30, so the width and height of the QRect cannot overflow an
    // int.
    const int64_t grow = std::clamp(penWidth, 0, 1000) / 2 + 1, limit = int64_t(1) << 30;
    auto clampSide = [limit](int64_t v) { return int(std::clamp(v, -limit, limit)); };
    return QRect(QPoint(clampSide(l - grow), clampSide(t - grow)),
                 QPoint(clampSide(r + grow), clampSide(b + grow)));
}

// Null boxes add nothing, and an empty list gives a null rectangle.
QRect UnitedBoxes(const std::vector<QRect>& rects) {
    QRect box;
    for (const QRect& r : rects)
        box |= r;
    return box;
}

// The copy is made on the same canvas and filled through the virtual Assign, so the fields of the
// derived type are copied too.
template <class T> std::unique_ptr<TMetaGraphic> CloneOf(const T& self) {
    auto c = std::make_unique<T>(self.Canvas);
    c->Assign(self);
    return c;
}

} // namespace

// ---------------------------------------------------------------- TCanvas

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() {
    // The painter has to end before Image is destroyed.
    EndPaint();
}

void TCanvas::SetSize(int width, int height) {
    // The painter is ended before Image is replaced, because it draws on the old bitmap.
    EndPaint();
    if (width < 1 || height < 1)
        Image = QImage();
    else if (Image.width() != width || Image.height() != height) {
        // A bitmap of the same size is kept as it is, with its pixels.
        Image = QImage(width, height, QImage::Format_RGB32);
        // A new bitmap is black until a frame is drawn: no uninitialised pixel may be shown.
        Image.fill(Qt::black);
    }
}

QPainter* TCanvas::Painter() {
    if (Image.isNull()) return nullptr;
    // One painter is made on first use and reused until EndPaint, so pen and brush settings carry
    // over from shape to shape. That is why the shapes reset the brush after they draw.
    if (!ActivePainter) ActivePainter = std::make_unique<QPainter>(&Image);
    return ActivePainter.get();
}

void TCanvas::EndPaint() {
    ActivePainter.reset();
}

const QImage& TCanvas::Bitmap() {
    // Ending the painter first makes sure that everything drawn is in the image that is returned.
    EndPaint();
    return Image;
}

void TCanvas::Fill(uint32_t color) {
    if (QPainter* p = Painter()) p->fillRect(Image.rect(), WinColor(color));
}

// ---------------------------------------------------------------- header and base

TShapeHeader TShapeHeader::Read(TStream& stream) {
    uint8_t b[Size];
    // Fixed layout of Size bytes, read whole. Bytes 26–27 are not read; TypeCode, at byte 36,
    // picks the class in MakeShape.
    stream.ReadBuffer(b, Size);
    TShapeHeader h;
    h.PenColor = ByteOrder::LoadLE32(b);
    h.PenWidth = int32_t(ByteOrder::LoadLE32(b + 4));
    h.BrushColor = ByteOrder::LoadLE32(b + 8);
    h.RedColor = ByteOrder::LoadLE32(b + 12);
    h.GreenColor = ByteOrder::LoadLE32(b + 16);
    h.BlueColor = ByteOrder::LoadLE32(b + 20);
    h.Selected = b[24];
    h.Filled = b[25];
    h.GridRow = int32_t(ByteOrder::LoadLE32(b + 28));
    h.GridCol = int32_t(ByteOrder::LoadLE32(b + 32));
    h.TypeCode = b[36];
    h.ChannelMode = b[37];
    h.DataLayer = int16_t(ByteOrder::LoadLE16(b + 38));
    return h;
}

TMetaGraphic::TMetaGraphic(TCanvas* canvas) : Canvas(canvas) {}

// Canvas is left alone here, so a shape read from a header keeps the canvas it was made for.
void TMetaGraphic::ApplyHeader(const TShapeHeader& h) {
    PenColor = h.PenColor;
    PenWidth = h.PenWidth;
    BrushColor = h.BrushColor;
    RedColor = h.RedColor;
    GreenColor = h.GreenColor;
    BlueColor = h.BlueColor;
    Selected = h.Selected;
    Filled = h.Filled;
    GridRow = h.GridRow;
    GridCol = h.GridCol;
    DataLayer = h.DataLayer;
    TypeCode = h.TypeCode;
    ChannelMode = h.ChannelMode;
}

void TMetaGraphic::Assign(const TMetaGraphic& s) {
    // Unlike ApplyHeader, Assign also takes the source's canvas.
    Canvas = s.Canvas;
    PenColor = s.PenColor;
    PenWidth = s.PenWidth;
    BrushColor = s.BrushColor;
    RedColor = s.RedColor;
    GreenColor = s.GreenColor;
    BlueColor = s.BlueColor;
    Selected = s.Selected;
    Filled = s.Filled;
    GridRow = s.GridRow;
    GridCol = s.GridCol;
    TypeCode = s.TypeCode;
    ChannelMode = s.ChannelMode;
    DataLayer = s.DataLayer;
}

void TMetaGraphic::SolidPen(QPainter& p) const {
    p.setPen(MakePen(PenColor, PenWidth));
}

// ---------------------------------------------------------------- point storage

int TMetaPoints::RawToPixel(int32_t raw) {
    // Extended precision, so that a stored 150 lands on 1.5 and rounds to the even pixel 2.
    return RoundClamp(static_cast<long double>(raw) * 0.01L);
}

void TMetaPoints::Read(TStream& stream) {
    // Coordinates are stored in hundredths of a pixel, and Pixels is derived from them. Example: a
    // raw 1234 gives 12.34, rounded to 12.
    const int32_t n = ReadCount(stream, 8);
    Raw = ReadIntPoints(stream, n);
    Pixels.resize(Raw.size());
    for (size_t i = 0; i < Raw.size(); ++i)
        Pixels[i] = QPoint(RawToPixel(Raw[i].x()), RawToPixel(Raw[i].y()));
}

void TMetaPoints::Offset(int dx, int dy) {
    for (size_t i = 0; i < Raw.size(); ++i) {
        // One pixel is 100 raw units. Raw and Pixels are updated together, so they stay paired
        // index by index.
        Raw[i] = QPoint(Clamp32(int64_t(Raw[i].x()) + 100 * int64_t(dx)),
                        Clamp32(int64_t(Raw[i].y()) + 100 * int64_t(dy)));
        Pixels[i] = QPoint(RawToPixel(Raw[i].x()), RawToPixel(Raw[i].y()));
    }
}

void TMetaPoints::Assign(const TMetaPoints& s) {
    Raw = s.Raw;
    Pixels = s.Pixels;
}

void TPolyPoints::Read(TStream& stream) {
    // Fixed record of RecordSize bytes.
    uint8_t b[RecordSize];
    stream.ReadBuffer(b, RecordSize);
    auto i32 = [&](int off) { return int32_t(ByteOrder::LoadLE32(b + off)); };
    auto f32 = [&](int off) {
        float f;
        const uint32_t u = ByteOrder::LoadLE32(b + off);
        std::memcpy(&f, &u, 4);
        return f;
    };
    Left = i32(0);
    Top = i32(4);
    Width = i32(8);
    Height = i32(12);
    Reserved = i32(16);
    Count = i32(20);
    Sharpness = i32(24);
    StartAngle = i32(28);
    EndAngle = i32(32);
    A = f32(36), B = f32(40), C = f32(44), D = f32(48), E = f32(52), F = f32(56);
    Spare1 = b[60];
    Spare2 = b[61];
    // Record kinds 1…4 become Kind 0…3. Any other byte leaves the Kind set by the constructor or
    // the factory.
    switch (b[62]) {
    case 1:
        Kind = 0;
        break;
    case 2:
        Kind = 1;
        break;
    case 3:
        Kind = 2;
        break;
    case 4:
        Kind = 3;
        break;
    default:
        break;
    }
    // The count is checked only for the kinds that BuildPath turns into points.
    if ((Kind == 0 || Kind == 1) && Count > MaxCount) throw EFormatError("文件已损坏：轮廓记录数超出范围");
    BuildPath();
}

void TPolyPoints::BuildPath() {
    // Only kinds 0 and 1 build points; any other kind leaves Points as it was.
    if (Kind != 0 && Kind != 1) return;
    Points.clear();
    // An out-of-range count leaves Points empty, so the shape draws nothing.
    if (Count < 0 || Count > MaxCount) return;
    const int64_t left = Left, top = Top, w = Width, h = Height;
    // The first vertex is the top centre of the box. Rotation is about (Left + w / 2, Top + m),
    // with m half the smaller side, so the vertices lie on a circle of radius m.
    const double p0x = double(left + w / 2), p0y = double(top);
    const int64_t m = std::min(w, h) / 2;
    const double pi = std::numbers::pi;
    std::vector<TDoublePoint> pts;
    if (Kind == 0) {
        const TDoublePoint centre{p0x, double(top + m)};
        // Count + 1 points: the start, Count − 1 rotated copies at steps of 2π / Count, and the
        // start again to close the outline. Count 0 leaves just the start point twice.
        pts.resize(size_t(Count) + 1);
        pts[0] = {p0x, p0y};
        for (int i = 1; i < Count; ++i) {
            TDoublePoint p{p0x, p0y};
            Functs::RotatePoint(p, centre, 2 * pi * i / Count);
            pts[size_t(i)] = p;
        }
        pts[size_t(Count)] = {p0x, p0y};
    } else {
        const TDoublePoint centre{p0x, double(top + m)};
        // Inner points lie m × Sharpness / 100 from the centre. Example: m = 50 with Sharpness 50
        // gives innerY = top + 25, a radius of 25; Sharpness 0 puts them at the centre, and
        // Sharpness 100 on the outer circle.
        const double innerY = double(top + m * (100 - int64_t(Sharpness)) / 100);
        pts.resize(size_t(2 * Count) + 1);
        pts[0] = {p0x, p0y};
        // Even steps are outer points and odd steps inner points, each at half the polygon's angle
        // step, with 2 × Count + 1 points in all.
        for (int i = 1; i < 2 * Count; ++i) {
            TDoublePoint p{p0x, (i % 2 == 0) ? p0y : innerY};
            Functs::RotatePoint(p, centre, pi * i / Count);
            pts[size_t(i)] = p;
        }
        pts[size_t(2 * Count)] = {p0x, p0y};
    }
    // Points are kept relative to the box centre, e.g. Left 0 and Width 100 give cx = 50. Moving
    // the box therefore changes only cx and cy, not Points.
    const int64_t cx = (2 * left + w) / 2, cy = (2 * top + h) / 2;
    Points.resize(pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        Points[i] =
            QPoint(Clamp32(int64_t(RoundClamp(pts[i].X)) - cx), Clamp32(int64_t(RoundClamp(pts[i].Y)) - cy));
}

void TPolyPoints::GetCanvasPoints(std::vector<QPoint>& points) const {
    // The affine map x' = A·x + B·y + E, y' = C·x + D·y + F is applied to the centred points, and
    // the centre is then added back. With A = D = 1 and the rest 0 this gives BuildPath's
    // coordinates.
    const int64_t cx = (2 * int64_t(Left) + Width) / 2, cy = (2 * int64_t(Top) + Height) / 2;
    points.resize(Points.size());
    for (size_t i = 0; i < Points.size(); ++i) {
        const double x = Points[i].x(), y = Points[i].y();
        points[i] = QPoint(Clamp32(int64_t(RoundClamp(double(A) * x + double(B) * y + double(E))) + cx),
                           Clamp32(int64_t(RoundClamp(double(C) * x + double(D) * y + double(F))) + cy));
    }
}

void TPolyPoints::Offset(int dx, int dy) {
    // Goes through the setters, which rebuild the path. Because the points are centred, the move
    // shows up only through cx and cy in GetCanvasPoints.
    SetLeft(Clamp32(int64_t(Left) + dx));
    SetTop(Clamp32(int64_t(Top) + dy));
}

void TPolyPoints::Assign(const TPolyPoints& s) {
    // Every field is copied, including Kind and Points, except the canvas, which stays this
    // object's.
    TCanvas* keep = Canvas;
    *this = s;
    Canvas = keep;
}

// An unchanged value skips the rebuild; any change rebuilds the points from all the fields.
#define VIEW_POLY_SETTER(Name, Field)                                                                        \
    void TPolyPoints::Name(int32_t v) {                                                                      \
        if (Field == v) return;                                                                              \
        Field = v;                                                                                           \
        BuildPath();                                                                                         \
    }
VIEW_POLY_SETTER(SetLeft, Left)
VIEW_POLY_SETTER(SetTop, Top)
VIEW_POLY_SETTER(SetReserved, Reserved)
VIEW_POLY_SETTER(SetCount, Count)
VIEW_POLY_SETTER(SetSharpness, Sharpness)
VIEW_POLY_SETTER(SetStartAngle, StartAngle)
VIEW_POLY_SETTER(SetEndAngle, EndAngle)
#undef VIEW_POLY_SETTER

// ---------------------------------------------------------------- paths

QPainterPath BezierPath(const std::vector<QPoint>& pts) {
    QPainterPath path;
    // Needs 1 + 3k points with k ≥ 1, otherwise the path is empty. Example: 7 points give two
    // cubic segments.
    if (pts.size() < 4 || (pts.size() - 1) % 3 != 0) return path;
    path.moveTo(pts[0]);
    for (size_t i = 1; i + 2 < pts.size(); i += 3)
        path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    return path;
}

// Replays typed points: 6 starts a figure, 2 draws a line, 3 draws a line and returns to the
// figure's start, 4 and 5 use three points for a cubic curve, and 5 also closes the figure.
// Unknown types are skipped. The path begins at the canvas's PenPos and leaves its last point
// there, so one shape continues where the one before it ended.
QPainterPath ReplayPointPath(TCanvas& canvas, const std::vector<QPoint>& points,
                             const std::vector<uint8_t>& types) {
    QPainterPath path;
    const size_t n = std::min(points.size(), types.size());
    QPoint figureStart = canvas.PenPos;
    QPoint current = canvas.PenPos;
    path.moveTo(current);
    size_t i = 0;
    while (i < n) {
        const uint8_t t = types[i];
        const QPoint& p = points[i];
        switch (t) {
        case 6:
            path.moveTo(p);
            current = figureStart = p;
            ++i;
            break;
        case 2:
            path.lineTo(p);
            current = p;
            ++i;
            break;
        case 3:
            path.lineTo(p);
            path.lineTo(figureStart);
            current = figureStart;
            ++i;
            break;
        case 4:
        case 5: {
            // A curve with fewer than three points left ends the replay; those points are dropped.
            if (i + 2 >= n) {
                i = n;
                break;
            }
            // When the first point of a curve has type 5, the figure start becomes the point the
            // curve leaves from.
            if (t == 5) figureStart = current;
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            current = points[i + 2];
            // The curve closes when either its first or its third point has type 5.
            if (t == 5 || types[i + 2] == 5) {
                path.lineTo(figureStart);
                current = figureStart;
            }
            i += 3;
            break;
        }
        default:
            ++i;
            break;
        }
    }
    canvas.PenPos = current;
    return path;
}

// ---------------------------------------------------------------- TArc, TEllipse

TArc::TArc(TCanvas* canvas) : TMetaGraphic(canvas), Outline(canvas) {
    // TEllipse overrides this kind, and MakeShape then sets kind 3 for both before reading,
    // because TEllipse derives from TArc.
    TypeCode = 0;
    Outline.Kind = 3;
}

void TArc::LoadFromStream(TStream& stream, TReadContext&) {
    Outline.Read(stream);
    // Each path item is 8 bytes of point plus 1 type byte, hence the 9 in the count check.
    const int32_t n = ReadCount(stream, 9);
    PathPoints = ReadIntPoints(stream, n);
    PathTypes = ReadBytes(stream, n);
}

QRect TArc::PixelBox() const {
    return PenBox(PathPoints, PenWidth);
}

void TArc::Draw() {
    QPainter* p = Canvas ? Canvas->Painter() : nullptr;
    if (!p) return;
    const QPainterPath path = BezierPath(PathPoints);
    // PenPos takes the last stored point even when the count does not fit BezierPath and nothing
    // is drawn.
    if (!PathPoints.empty()) Canvas->PenPos = PathPoints.back();
    if (!Filled) {
        SolidPen(*p);
        p->setBrush(Qt::NoBrush);
        p->drawPath(path);
        return;
    }
    QPainterPath closed = path;
    // closeSubpath joins the last point back to the first, so a filled arc is the area between the
    // curve and that straight line.
    closed.closeSubpath();
    // A filled ellipse is outlined with a one-pixel pen of its brush colour, so no pen colour shows.
    if (dynamic_cast<const TEllipse*>(this))
        p->setPen(MakePen(BrushColor, 1));
    else
        SolidPen(*p);
    // The brush is reset after drawing, but the pen chosen above stays on the painter.
    p->setBrush(WinColor(BrushColor));
    p->drawPath(closed);
    p->setBrush(Qt::NoBrush);
}

void TArc::Offset(int dx, int dy) {
    // Only the path points move; Outline keeps its own position.
    for (QPoint& pt : PathPoints)
        pt = AddOffset(pt, dx, dy);
}

void TArc::Assign(const TMetaGraphic& source) {
    TMetaGraphic::Assign(source);
    // The arc's own fields are copied only from another TArc, which includes a TEllipse.
    if (auto* s = dynamic_cast<const TArc*>(&source)) {
        Outline.Assign(s->Outline);
        PathPoints = s->PathPoints;
        PathTypes = s->PathTypes;
    }
}

std::unique_ptr<TMetaGraphic> TArc::Clone() const {
    return CloneOf(*this);
}

TEllipse::TEllipse(TCanvas* canvas) : TArc(canvas) {
    // This kind is overwritten by MakeShape and then by the record's own kind byte.
    TypeCode = 3;
    Outline.Kind = 4;
}

void TEllipse::Draw() {
    TArc::Draw();
}

std::unique_ptr<TMetaGraphic> TEllipse::Clone() const {
    return CloneOf(*this);
}

// ---------------------------------------------------------------- TLine

TLine::TLine(TCanvas* canvas) : TMetaGraphic(canvas) {
    TypeCode = 1;
}

void TLine::LoadFromStream(TStream& stream, TReadContext&) {
    // Always 16 bytes: the start point and then the end point, with no count.
    const std::vector<QPoint> pts = ReadIntPoints(stream, 2);
    StartPoint = pts[0];
    EndPoint = pts[1];
}

QRect TLine::PixelBox() const {
    return PenBox({StartPoint, EndPoint}, PenWidth);
}

void TLine::Draw() {
    QPainter* p = Canvas ? Canvas->Painter() : nullptr;
    if (!p) return;
    SolidPen(*p);
    p->drawLine(StartPoint, EndPoint);
    // The next shape that replays a path starts from the end of this line.
    Canvas->PenPos = EndPoint;
}

void TLine::Offset(int dx, int dy) {
    StartPoint = AddOffset(StartPoint, dx, dy);
    EndPoint = AddOffset(EndPoint, dx, dy);
}

void TLine::Assign(const TMetaGraphic& source) {
    TMetaGraphic::Assign(source);
    if (auto* s = dynamic_cast<const TLine*>(&source)) {
        StartPoint = s->StartPoint;
        EndPoint = s->EndPoint;
    }
}

std::unique_ptr<TMetaGraphic> TLine::Clone() const {
    return CloneOf(*this);
}

// ---------------------------------------------------------------- TRectangle

TRectangle::TRectangle(TCanvas* canvas) : TMetaGraphic(canvas) {
    TypeCode = 2;
}

void TRectangle::LoadFromStream(TStream& stream, TReadContext&) {
    Points.Read(stream);
}

QRect TRectangle::PixelBox() const {
    // A filled rectangle reports the union of FillRects, so those must be up to date; an outlined
    // one reports the first five points grown by the pen.
    return Filled ? UnitedBoxes(FillRects) : PenBox(Points.Pixels, PenWidth, 5);
}

void TRectangle::Draw() {
    QPainter* p = Canvas ? Canvas->Painter() : nullptr;
    if (!p) return;
    // Only the first five points take part in the outline.
    const QPolygon poly = ToPolygon(Points.Pixels, 5);
    if (Filled) {
        p->setPen(Qt::NoPen);
        p->setBrush(WinColor(BrushColor));
    } else {
        SolidPen(*p);
        p->setBrush(Qt::NoBrush);
    }
    p->drawPolygon(poly);
    p->setBrush(Qt::NoBrush);
    // The brush is reset and the outline pen put back, leaving the shared painter in a known
    // state.
    SolidPen(*p);
}

void TRectangle::DrawToDIB(TCanvas& frame) {
    // Filled rectangles paint their precomputed FillRects onto `frame`, so the frame gets exactly
    // the pixels that PixelBox reports.
    if (Filled) {
        QPainter* p = frame.Painter();
        if (!p) return;
        const QColor c = WinColor(BrushColor);
        for (const QRect& r : FillRects)
            p->fillRect(r, c);
        return;
    }
    QPainter* p = Canvas ? Canvas->Painter() : nullptr;
    if (!p) return;
    SolidPen(*p);
    p->setBrush(Qt::NoBrush);
    p->drawPolygon(ToPolygon(Points.Pixels, 5));
}

namespace {

/// The pixels of a polygon filled with the alternate (even-odd) rule, as rectangles: one span per
/// crossing pair on each pixel row, sampled at pixel centres; rows with the same spans as the row
/// above extend its rectangles. Only what can reach a frame bitmap is kept, so a rectangle far out
/// or huge stays cheap.
void PolygonFillRects(const QPolygon& poly, std::vector<QRect>& out) {
    // Rows and spans are clamped to −2…16386, so a shape that is far away or huge costs at most
    // that many rows.
    constexpr int lo = -2, hi = 16386;
    double ymin = poly[0].y(), ymax = poly[0].y();
    for (const QPoint& p : poly)
        ymin = std::min<double>(ymin, p.y()), ymax = std::max<double>(ymax, p.y());
    const int y0 = int(std::max<double>(lo, std::floor(ymin))),
              y1 = int(std::min<double>(hi, std::ceil(ymax)));
    std::vector<double> xs;
    std::vector<std::pair<int, int>> spans, previous;
    size_t firstOfPrevious = 0;
    for (int y = y0; y < y1; ++y) {
        // Each row is sampled at its pixel centre. An edge counts only when exactly one of its
        // ends is at or above that centre line, so a vertex on the line is counted once and
        // horizontal edges never.
        const double sy = y + 0.5;
        xs.clear();
        for (qsizetype i = 0; i < poly.size(); ++i) {
            const QPoint& a = poly[i];
            const QPoint& b = poly[(i + 1) % poly.size()];
            if ((a.y() <= sy) == (b.y() <= sy)) continue;
            // The crossing's x is found by linear interpolation along the edge.
            xs.push_back(a.x() + (sy - a.y()) * (double(b.x()) - a.x()) / (double(b.y()) - a.y()));
        }
        std::sort(xs.begin(), xs.end());
        spans.clear();
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Each span [l, r) holds the pixels whose centres x + 0.5 lie between the two
            // crossings. Example: crossings at 2.3 and 7.6 give l = ceil(1.8) = 2 and r =
            // ceil(7.1) = 8, which is pixels 2…7.
            const int l = int(std::clamp<double>(std::ceil(xs[i] - 0.5), lo, hi));
            const int r = int(std::clamp<double>(std::ceil(xs[i + 1] - 0.5), lo, hi));
            if (r > l) spans.push_back({l, r});
        }
        // A row with the same spans as the row before it only lowers the bottom of that row's
        // rectangles. An axis-aligned box therefore becomes one QRect per span, not one per row.
        // Empty rows never extend anything.
        if (!spans.empty() && spans == previous) {
            for (size_t k = firstOfPrevious; k < out.size(); ++k)
                out[k].setBottom(y);
            continue;
        }
        // The rectangles of this row start here, so a following identical row extends exactly
        // them.
        firstOfPrevious = out.size();
        for (auto [l, r] : spans)
            out.push_back(QRect(l, y, r - l, 1));
        previous = spans;
    }
}

} // namespace

void TRectangle::UpdateFillRects() {
    FillRects.clear();
    // No points leave FillRects empty, so a filled rectangle then reports a null box.
    if (Points.Pixels.empty()) return;
    const QPolygon poly = ToPolygon(Points.Pixels, 5);
    if (poly.size() < 3) {
        // One or two points become a 2 × 2 block at the first point.
        FillRects.push_back(QRect(poly[0], QSize(2, 2)));
        return;
    }
    PolygonFillRects(poly, FillRects);
}

void TRectangle::Offset(int dx, int dy) {
    Points.Offset(dx, dy);
    // FillRects is rebuilt here, after the points have moved.
    UpdateFillRects();
}

void TRectangle::Assign(const TMetaGraphic& source) {
    TMetaGraphic::Assign(source);
    if (auto* s = dynamic_cast<const TRectangle*>(&source)) {
        Points.Assign(s->Points);
        FillRects = s->FillRects;
    }
}

std::unique_ptr<TMetaGraphic> TRectangle::Clone() const {
    return CloneOf(*this);
}

// ---------------------------------------------------------------- TPolygon, TPolyStar

TPolygon::TPolygon(TCanvas* canvas) : TMetaGraphic(canvas), Outline(canvas) {
    TypeCode = 4;
    Outline.Kind = 0;
}

void TPolygon::LoadFromStream(TStream& stream, TReadContext&) {
    Outline.Read(stream);
}

QRect TPolygon::PixelBox() const {
    std::vector<QPoint> pts;
    // The box uses the transformed outline, the same points that Draw uses.
    Outline.GetCanvasPoints(pts);
    return PenBox(pts, PenWidth);
}

void TPolygon::Draw() {
    QPainter* p = Canvas ? Canvas->Painter() : nullptr;
    if (!p) return;
    std::vector<QPoint> pts;
    Outline.GetCanvasPoints(pts);
    SolidPen(*p);
    if (Filled) {
        p->setBrush(WinColor(BrushColor));
        // The pen was set first so that it is restored afterwards; a filled polygon is drawn
        // without an outline.
        p->setPen(Qt::NoPen);
    } else {
        p->setBrush(Qt::NoBrush);
    }
    p->drawPolygon(ToPolygon(pts));
    SolidPen(*p);
    p->setBrush(Qt::NoBrush);
}

void TPolygon::Offset(int dx, int dy) {
    Outline.Offset(dx, dy);
}

void TPolygon::Assign(const TMetaGraphic& source) {
    TMetaGraphic::Assign(source);
    if (auto* s = dynamic_cast<const TPolygon*>(&source)) Outline.Assign(s->Outline);
}

std::unique_ptr<TMetaGraphic> TPolygon::Clone() const {
    return CloneOf(*this);
}

TPolyStar::TPolyStar(TCanvas* canvas) : TPolygon(canvas) {
    TypeCode = 5;
    Outline.Kind = 1;
}

void TPolyStar::Draw() {
    QPainter* p = Canvas ? Canvas->Painter() : nullptr;
    if (!p) return;
    std::vector<QPoint> pts;
    Outline.GetCanvasPoints(pts);
    const QPolygon poly = ToPolygon(pts);
    if (Filled) {
        p->setBrush(WinColor(BrushColor));
        p->setPen(Qt::NoPen);
        // A filled star is drawn as one closed path with no outline; an outlined star is drawn as
        // a polygon with the solid pen.
        QPainterPath path;
        path.addPolygon(poly);
        path.closeSubpath();
        p->drawPath(path);
        SolidPen(*p);
    } else {
        p->setBrush(Qt::NoBrush);
        SolidPen(*p);
        p->drawPolygon(poly);
    }
    p->setBrush(Qt::NoBrush);
}

std::unique_ptr<TMetaGraphic> TPolyStar::Clone() const {
    return CloneOf(*this);
}

// ---------------------------------------------------------------- TPolyBezier

TPolyBezier::TPolyBezier(TCanvas* canvas) : TMetaGraphic(canvas) {
    TypeCode = 6;
}

void TPolyBezier::LoadFromStream(TStream& stream, TReadContext&) {
    Points.Read(stream);
}

QRect TPolyBezier::PixelBox() const {
    return PenBox(Points.Pixels, PenWidth);
}

void TPolyBezier::Draw() {
    QPainter* p = Canvas ? Canvas->Painter() : nullptr;
    if (!p) return;
    SolidPen(*p);
    QPainterPath path = BezierPath(Points.Pixels);
    // The next replayed path starts from the last control point, even when BezierPath rejects the
    // count.
    if (!Points.Pixels.empty()) Canvas->PenPos = Points.Pixels.back();
    if (Filled) {
        // Filling joins the end back to the first point.
        path.closeSubpath();
        p->setBrush(WinColor(BrushColor));
    } else {
        p->setBrush(Qt::NoBrush);
    }
    p->drawPath(path);
    p->setBrush(Qt::NoBrush);
}

void TPolyBezier::Offset(int dx, int dy) {
    Points.Offset(dx, dy);
}

void TPolyBezier::Assign(const TMetaGraphic& source) {
    TMetaGraphic::Assign(source);
    if (auto* s = dynamic_cast<const TPolyBezier*>(&source)) Points.Assign(s->Points);
}

std::unique_ptr<TMetaGraphic> TPolyBezier::Clone() const {
    return CloneOf(*this);
}

// ---------------------------------------------------------------- TMetaBitmap

TMetaBitmap::TMetaBitmap(TCanvas* canvas) : TMetaGraphic(canvas) {
    TypeCode = 7;
}

void TMetaBitmap::LoadFromStream(TStream& stream, TReadContext& context) {
    Left = stream.ReadInt32LE();
    Top = stream.ReadInt32LE();
    Width = stream.ReadInt32LE();
    Height = stream.ReadInt32LE();
    // The declared size is checked against MaxSide and the remaining pixel budget before anything
    // is decoded, and is then charged to the budget.
    if (Width < 0 || Height < 0 || Width > MaxSide || Height > MaxSide ||
        int64_t(Width) * Height > context.PicturePixelsLeft)
        throw EFormatError("文件已损坏：图片太大");
    context.PicturePixelsLeft -= int64_t(Width) * Height;
    // The picture data is one byte per item, so its length cannot exceed the bytes left.
    const int32_t size = ReadCount(stream, 1);
    const std::vector<uint8_t> data = ReadBytes(stream, size);
    TransparentColor = stream.ReadUInt32LE();
    Transparent = stream.ReadByte() != 0;
    QImage loaded;
    if (!data.empty()) {
        // The data is checked against the same limits before Qt decodes it, and the decoded area
        // is charged to the budget as well. Example: a budget of 10,000,000 with a declared 2000 ×
        // 1000 leaves 8,000,000, and a decoded 500 × 400 leaves 7,800,000.
        CheckBitmapFile(data, MaxSide, context.PicturePixelsLeft);
        if (!loaded.loadFromData(data.data(), int(data.size()), "BMP"))
            throw EFormatError("文件已损坏：图片无法读取");
        context.PicturePixelsLeft -= int64_t(loaded.width()) * loaded.height();
    }
    // No data still builds a picture, filled with the transparent colour, whenever the declared
    // size is positive.
    BuildPicture(loaded);
}

QRect TMetaBitmap::PixelBox() const {
    // The box is the declared placement, whatever size the stored image had, because BuildPicture
    // scales it to Width × Height.
    return Picture.isNull() ? QRect() : QRect(Left, Top, Width, Height);
}

void TMetaBitmap::BuildPicture(const QImage& source) {
    if (Width <= 0 || Height <= 0) {
        Picture = QImage();
        return;
    }
    QImage pic(Width, Height, QImage::Format_ARGB32);
    // Areas that the source does not cover keep the key colour, so they also turn transparent
    // below when Transparent is set.
    pic.fill(WinColor(TransparentColor));
    if (!source.isNull()) {
        QPainter p(&pic);
        p.drawImage(QRect(0, 0, Width, Height), source);
    }
    if (Transparent) {
        const QRgb key = WinColor(TransparentColor).rgb();
        for (int y = 0; y < pic.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(pic.scanLine(y));
            for (int x = 0; x < pic.width(); ++x)
                if ((line[x] | 0xFF000000u) == key) line[x] = 0;
        }
    }
    // Converted in place: a picture may be as large as the read allows, and a second copy of it
    // would double what reading it holds at once.
    pic.convertTo(QImage::Format_ARGB32_Premultiplied);
    Picture = std::move(pic);
}

void TMetaBitmap::Draw() {
    DrawPicture();
}

void TMetaBitmap::DrawPicture() {
    if (Picture.isNull()) return;
    QPainter* p = Canvas ? Canvas->Painter() : nullptr;
    if (!p) return;
    // The picture already has the target size, so drawing it into this rectangle does not scale
    // it.
    p->drawImage(QRect(Left, Top, Width, Height), Picture);
}

void TMetaBitmap::PreparePicture() {
    // QImage shares its pixels on copy, so this costs no second picture until either image is
    // changed.
    Metafile = Picture;
}

void TMetaBitmap::Offset(int dx, int dy) {
    Left = Clamp32(int64_t(Left) + dx);
    Top = Clamp32(int64_t(Top) + dy);
}

void TMetaBitmap::Assign(const TMetaGraphic& source) {
    TMetaGraphic::Assign(source);
    if (auto* s = dynamic_cast<const TMetaBitmap*>(&source)) {
        Metafile = s->Metafile;
        Picture = s->Picture;
        Left = s->Left, Top = s->Top, Width = s->Width, Height = s->Height;
        TransparentColor = s->TransparentColor;
        Transparent = s->Transparent;
    }
}

std::unique_ptr<TMetaGraphic> TMetaBitmap::Clone() const {
    return CloneOf(*this);
}

std::unique_ptr<TMetaGraphic> TMetaBitmap::CloneForDisplay() const {
    // The picture is already built at Width × Height with its transparent pixels keyed, so the
    // display clone shares it.
    return Clone();
}

// ---------------------------------------------------------------- TRoundRect

TRoundRect::TRoundRect(TCanvas* canvas) : TMetaGraphic(canvas), Outline(canvas) {
    // The outline kind is set to 2 by MakeShape before reading.
    TypeCode = 8;
}

void TRoundRect::LoadFromStream(TStream& stream, TReadContext&) {
    Outline.Read(stream);
    // Same record layout as TArc: an outline, then n points of 8 bytes and n type bytes.
    const int32_t n = ReadCount(stream, 9);
    PathPoints = ReadIntPoints(stream, n);
    PathTypes = ReadBytes(stream, n);
}

QRect TRoundRect::PixelBox() const {
    return PenBox(PathPoints, PenWidth);
}

void TRoundRect::Draw() {
    QPainter* p = Canvas ? Canvas->Painter() : nullptr;
    if (!p) return;
    SolidPen(*p);
    // The replay starts at the canvas's PenPos and leaves its final point there for the next
    // shape.
    QPainterPath path = ReplayPointPath(*Canvas, PathPoints, PathTypes);
    p->setBrush(Filled ? QBrush(WinColor(BrushColor)) : QBrush(Qt::NoBrush));
    p->drawPath(path);
    p->setBrush(Qt::NoBrush);
}

void TRoundRect::Offset(int dx, int dy) {
    // Only the path points move; Outline is left as it was.
    for (QPoint& pt : PathPoints)
        pt = AddOffset(pt, dx, dy);
}

void TRoundRect::Assign(const TMetaGraphic& source) {
    TMetaGraphic::Assign(source);
    if (auto* s = dynamic_cast<const TRoundRect*>(&source)) {
        PathPoints = s->PathPoints;
        PathTypes = s->PathTypes;
        Outline.Assign(s->Outline);
    }
}

std::unique_ptr<TMetaGraphic> TRoundRect::Clone() const {
    return CloneOf(*this);
}

// ---------------------------------------------------------------- TMetaGroup

TMetaGroup::TMetaGroup(TCanvas* canvas) : TMetaGraphic(canvas) {
    TypeCode = 9;
}

TMetaGroup::~TMetaGroup() {
    FreeMembers();
}

void TMetaGroup::FreeMembers() {
    // Members holds owning raw pointers; each one is deleted before the list is emptied.
    for (int i = 0; i < Members.Count(); ++i)
        delete Members.Get(i);
    Members.Clear();
}

void TMetaGroup::AddMember(std::unique_ptr<TMetaGraphic> shape) {
    // A null shape, which is what MakeShape returns for an unknown type code, is left out.
    if (shape) Members.Add(shape.release());
}

void TMetaGroup::LoadFromStream(TStream& stream, TReadContext& context) {
    // Each member needs at least one header, which bounds the count before the loop runs.
    const int32_t n = ReadCount(stream, TShapeHeader::Size);
    // Depth counts the groups open during this read, and is decremented again after all members
    // have been read.
    if (++context.Depth > TReadContext::MaxDepth) throw EFormatError("文件已损坏：组合嵌套太深");
    TMetaGraphicFactory factory;
    for (int32_t i = 0; i < n; ++i) {
        const TShapeHeader h = TShapeHeader::Read(stream);
        AddMember(factory.MakeShape(h, stream, Canvas, context));
    }
    --context.Depth;
}

QRect TMetaGroup::PixelBox() const {
    QRect box;
    for (int i = 0; i < Members.Count(); ++i)
        box |= Members.Get(i)->PixelBox();
    return box;
}

void TMetaGroup::Draw() {
    for (int i = 0; i < Members.Count(); ++i)
        Members.Get(i)->Draw();
}

void TMetaGroup::Offset(int dx, int dy) {
    for (int i = 0; i < Members.Count(); ++i)
        Members.Get(i)->Offset(dx, dy);
}

void TMetaGroup::Assign(const TMetaGraphic& source) {
    TMetaGraphic::Assign(source);
    if (auto* s = dynamic_cast<const TMetaGroup*>(&source)) {
        // Without this check FreeMembers would delete the members that are about to be copied.
        if (s == this) return;
        FreeMembers();
        // The members are deep-copied through Clone, so the two groups never share shapes.
        for (int i = 0; i < s->GetCount(); ++i)
            AddMember(s->Get(i)->Clone());
    }
}

std::unique_ptr<TMetaGraphic> TMetaGroup::Clone() const {
    return CloneOf(*this);
}

// ---------------------------------------------------------------- TFontGraphic

TFontGraphic::TFontGraphic(TCanvas* canvas) : TMetaGraphic(canvas) {
    TypeCode = 10;
}

void TFontGraphic::LoadFromStream(TStream& stream, TReadContext&) {
    Points.Read(stream);
    // The record is points, then a counted block of path types, then a counted block of region
    // data.
    PathTypes = ReadBytes(stream, ReadCount(stream, 1));
    RegionData = ReadBytes(stream, ReadCount(stream, 1));
}

QRect TFontGraphic::PixelBox() const {
    // A filled text reports the union of its region, and no box until the region has been parsed.
    if (Filled) return HasRegion ? UnitedBoxes(Region) : QRect();
    return PenBox(Points.Pixels, PenWidth);
}

bool TFontGraphic::RegionFromData(const std::vector<uint8_t>& data, std::vector<QRect>& rects) {
    rects.clear();
    // At least 32 bytes of header are needed. The header size is read at offset 0 and the
    // rectangle count at offset 8.
    if (data.size() < 32) return false;
    const uint32_t headerSize = ByteOrder::LoadLE32(&data[0]);
    const uint32_t count = ByteOrder::LoadLE32(&data[8]);
    if (headerSize < 32 || headerSize > data.size()) return false;
    // The rectangles must fit after the header before any memory is reserved; the product is taken
    // in 64 bits, so a huge count cannot wrap.
    if (uint64_t(count) * 16 > data.size() - headerSize) return false;
    rects.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = &data[headerSize + size_t(i) * 16];
        const int64_t l = int32_t(ByteOrder::LoadLE32(p)), t = int32_t(ByteOrder::LoadLE32(p + 4));
        const int64_t r = int32_t(ByteOrder::LoadLE32(p + 8)), b = int32_t(ByteOrder::LoadLE32(p + 12));
        // Each rectangle is left, top, right, bottom with right and bottom exclusive; empty or
        // inverted ones are skipped. Example: (10, 20, 15, 22) gives corners (10, 20) and (14,
        // 21), 5 × 2 pixels.
        if (r <= l || b <= t) continue;
        rects.push_back(QRect(QPoint(Clamp32(l), Clamp32(t)), QPoint(Clamp32(r - 1), Clamp32(b - 1))));
    }
    return true;
}

void TFontGraphic::Draw() {
    QPainter* p = Canvas ? Canvas->Painter() : nullptr;
    if (!p) return;
    SolidPen(*p);
    if (!Filled) {
        p->setBrush(Qt::NoBrush);
        p->drawPath(ReplayPointPath(*Canvas, Points.Pixels, PathTypes));
        return;
    }
    // Region is filled here only by Offset, or copied by Assign, so a filled text that has not
    // been moved draws nothing.
    if (!HasRegion) return;
    const QColor c = WinColor(BrushColor);
    for (const QRect& r : Region)
        p->fillRect(r, c);
}

void TFontGraphic::Offset(int dx, int dy) {
    Points.Offset(dx, dy);
    if (!Filled) return;
    // The region is parsed on the first move of a filled text, and then shifted with the points.
    if (!HasRegion) HasRegion = RegionFromData(RegionData, Region);
    for (QRect& r : Region)
        r = QRect(AddOffset(r.topLeft(), dx, dy), r.size());
}

void TFontGraphic::Assign(const TMetaGraphic& source) {
    TMetaGraphic::Assign(source);
    if (auto* s = dynamic_cast<const TFontGraphic*>(&source)) {
        Points.Assign(s->Points);
        RegionData = s->RegionData;
        HasRegion = s->HasRegion;
        Region = s->Region;
        PathTypes = s->PathTypes;
    }
}

std::unique_ptr<TMetaGraphic> TFontGraphic::Clone() const {
    return CloneOf(*this);
}

// ---------------------------------------------------------------- TLayer and factory

TLayer::~TLayer() {
    Clear();
}

void TLayer::Add(std::unique_ptr<TMetaGraphic> shape) {
    // The layer takes ownership; a null shape is ignored.
    if (shape) Shapes.Add(shape.release());
}

void TLayer::Delete(int index) {
    // The shape is freed before its entry is removed, since the list does not delete anything
    // itself.
    delete Shapes.Get(index);
    Shapes.Delete(index);
}

void TLayer::Clear() {
    for (int i = 0; i < Shapes.Count(); ++i)
        delete Shapes.Get(i);
    Shapes.Clear();
}

std::unique_ptr<TMetaGraphic> TMetaGraphicFactory::MakeShape(const TShapeHeader& header, TStream& stream,
                                                             TCanvas* canvas, TReadContext& context) const {
    std::unique_ptr<TMetaGraphic> shape;
    // An unknown type code returns null without reading the record's body from the stream.
    switch (header.TypeCode) {
    case 0:
        shape = std::make_unique<TArc>(canvas);
        break;
    case 1:
        shape = std::make_unique<TLine>(canvas);
        break;
    case 2:
        shape = std::make_unique<TRectangle>(canvas);
        break;
    case 3:
        shape = std::make_unique<TEllipse>(canvas);
        break;
    case 4:
        shape = std::make_unique<TPolygon>(canvas);
        break;
    case 5:
        shape = std::make_unique<TPolyStar>(canvas);
        break;
    case 6:
        shape = std::make_unique<TPolyBezier>(canvas);
        break;
    case 7:
        shape = std::make_unique<TMetaBitmap>(canvas);
        break;
    case 8:
        shape = std::make_unique<TRoundRect>(canvas);
        break;
    case 9:
        shape = std::make_unique<TMetaGroup>(canvas);
        break;
    case 10:
        shape = std::make_unique<TFontGraphic>(canvas);
        break;
    default:
        return nullptr;
    }
    // The header goes in before the outline kind and the body, so LoadFromStream sees the shape's
    // settings.
    shape->ApplyHeader(header);
    // This cast also matches TEllipse, and the TPolygon cast also matches TPolyStar.
    // TPolyPoints::Read can then replace each kind with the one in the record.
    if (auto* a = dynamic_cast<TArc*>(shape.get())) a->Outline.Kind = 3;
    if (auto* pg = dynamic_cast<TPolygon*>(shape.get())) pg->Outline.Kind = header.TypeCode == 5 ? 1 : 0;
    if (auto* rr = dynamic_cast<TRoundRect*>(shape.get())) rr->Outline.Kind = 2;
    shape->LoadFromStream(stream, context);
    return shape;
}

TMetaGraphic* TMetaGraphicFactory::CreateShapeFromStream(const TShapeHeader& header, TStream& stream,
                                                         TLayer& layer, TCanvas* canvas,
                                                         TReadContext& context) const {
    // The layer owns the shape, and the raw pointer returned does not. Null is returned, and
    // nothing added, for an unknown type.
    std::unique_ptr<TMetaGraphic> shape = MakeShape(header, stream, canvas, context);
    TMetaGraphic* raw = shape.get();
    layer.Add(std::move(shape));
    return raw;
}

} // namespace view
