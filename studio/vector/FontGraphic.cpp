#include "studio/vector/FontGraphic.h"

#include <algorithm>
#include <climits>

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRegion>

#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "studio/grid/FrameDataUnit.h"

namespace {

// Outlines far larger than any canvas (only a damaged file makes them) count as their bounding box.
constexpr int MaxRegionSide = 1 << 15;

bool Oversized(const QRect& box) {
    return int64_t(box.right()) - box.left() >= MaxRegionSide ||
           int64_t(box.bottom()) - box.top() >= MaxRegionSide;
}

QRegion PathRegion(const QPainterPath& path, Qt::FillRule rule) {
    const QPolygon polygon = path.toFillPolygon().toPolygon();
    const QRect box = polygon.boundingRect();
    if (Oversized(box)) return QRegion(box);
    return QRegion(polygon, rule);
}

// The pixels of an outline filled with the alternate rule, exactly as the platform's polygon
// region has them, without building the region (whose cost grows with the square of its
// rectangles, so that large or self-crossing outlines took seconds to minutes). Scan line y holds
// the edges whose upper end lies at or above it and whose lower end lies below it; an edge from
// (x0, top) to (x1, bottom) crosses it at x0 + ceil((x1 - x0) * (y - top) / (bottom - top)), the
// crossings sorted and taken in pairs make the spans [left, right) of the line.
class TAlternateFill {
public:
    explicit TAlternateFill(const QPolygon& polygon) {
        if (polygon.size() <= 2) return; // no area, as the region has none
        QPoint prev = polygon.last();
        for (const QPoint& p : polygon) {
            const bool down = prev.y() < p.y();
            const QPoint top = down ? prev : p, bottom = down ? p : prev;
            if (top.y() != bottom.y()) {
                Edges.push_back(
                    {top.x(), top.y(), int64_t(bottom.x()) - top.x(), int64_t(bottom.y()) - top.y()});
                Rows += int64_t(bottom.y()) - top.y();
            }
            prev = p;
        }
    }

    /// Scan lines crossed, counted once per edge: the work of `Box`.
    int64_t Rows = 0;

    /// The spans of scan line y among the edges, in `spans` as left, right pairs (right exclusive,
    /// never empty).
    template <class Edges_>
    static void Spans(const Edges_& edges, int64_t y, std::vector<int64_t>& crossings,
                      std::vector<int64_t>& spans) {
        crossings.clear();
        spans.clear();
        for (const TEdge& e : edges)
            if (y >= e.Top && y < e.Top + e.Dy) crossings.push_back(e.X0 + CeilDiv(e.Dx * (y - e.Top), e.Dy));
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            if (crossings[i] != crossings[i + 1]) {
                spans.push_back(crossings[i]);
                spans.push_back(crossings[i + 1]);
            }
    }

    bool Contains(const QPoint& p) const {
        std::vector<int64_t> crossings, spans;
        Spans(Edges, p.y(), crossings, spans);
        for (size_t i = 0; i < spans.size(); i += 2)
            if (p.x() >= spans[i] && p.x() < spans[i + 1]) return true;
        return false;
    }

    QRect Box() const {
        int64_t top = 0, bottom = 0, left = 0, right = 0, y = 0;
        bool any = false;
        // Scan lines top down, with the edges that cross them: each edge is looked at once per
        // line it crosses.
        std::vector<TEdge> waiting = Edges, active;
        std::sort(waiting.begin(), waiting.end(),
                  [](const TEdge& a, const TEdge& b) { return a.Top > b.Top; });
        std::vector<int64_t> crossings, spans;
        while (!waiting.empty() || !active.empty()) {
            if (active.empty()) y = waiting.back().Top;
            while (!waiting.empty() && waiting.back().Top == y) {
                active.push_back(waiting.back());
                waiting.pop_back();
            }
            Spans(active, y, crossings, spans);
            ++y;
            active.erase(std::remove_if(active.begin(), active.end(),
                                        [y](const TEdge& e) { return e.Top + e.Dy <= y; }),
                         active.end());
            if (spans.empty()) continue;
            const int64_t line = y - 1;
            if (!any) top = line, left = spans.front(), right = spans.back();
            any = true;
            bottom = line;
            left = std::min(left, spans.front());
            right = std::max(right, spans.back());
        }
        if (!any) return {};
        return QRect(QPoint(int(left), int(top)), QPoint(int(right - 1), int(bottom)));
    }

private:
    struct TEdge {
        int64_t X0, Top, Dx, Dy; // Dy > 0
    };
    std::vector<TEdge> Edges;

    static int64_t CeilDiv(int64_t a, int64_t b) { // b > 0
        return a >= 0 ? (a + b - 1) / b : -((-a) / b);
    }
};

// The budget of the file being read on this thread, if any, and the number of the last read begun.
thread_local TFontGraphic::TReadBudget* ReadBudget = nullptr;
thread_local uint64_t LastRead = 0;

// Points the flattening of one curve may make: Qt halves a curve at most nine times.
constexpr int64_t MaxCurvePoints = 512;

// What finding an outline's area costs at least, read from its path before anything is flattened:
// the scan lines its edges cross, a curve counted as the line between its ends (it crosses at
// least those), and the points flattening its curves may make.
struct TOutlineCost {
    int64_t Rows = 0;
    int64_t CurvePoints = 0;
};

TOutlineCost OutlineCost(const QPainterPath& path) {
    TOutlineCost cost;
    int64_t y = 0;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::CurveToElement) {
            if (i + 2 >= n) break;
            e = path.elementAt(i += 2);
            cost.CurvePoints += MaxCurvePoints;
        }
        const int64_t to = qRound64(e.y);
        if (e.type != QPainterPath::MoveToElement) cost.Rows += std::abs(to - y);
        y = to;
    }
    return cost;
}

// The box of an outline's curves: its polygon's box, found without flattening it (where a curve
// bends outwards the two may differ by a pixel).
QRect CurveBox(const QPainterPath& path) {
    const QRectF b = path.boundingRect();
    return QRect(QPoint(qRound(b.left()), qRound(b.top())), QPoint(qRound(b.right()), qRound(b.bottom())));
}

// The box of the pixels an outline fills (alternate rule); empty for no area. Outlines whose
// scan lines would cost more than one outline or the file being read may take (no text comes
// near either) count as their polygon's box. What an outline costs at least is weighed before it
// is flattened, so that an outline past either bound costs no more than reading its points.
QRect FilledBox(const QPainterPath& path) {
    const TOutlineCost least = OutlineCost(path);
    if (least.Rows > TFontGraphic::MaxFillRows) return CurveBox(path);
    if (ReadBudget) {
        if (least.Rows + least.CurvePoints > ReadBudget->Left) return CurveBox(path);
        ReadBudget->Left -= least.CurvePoints;
    }
    const QPolygon polygon = path.toFillPolygon().toPolygon();
    const QRect box = polygon.boundingRect();
    if (Oversized(box)) return box;
    const TAlternateFill fill(polygon);
    if (fill.Rows > TFontGraphic::MaxFillRows) return box;
    if (ReadBudget) {
        if (fill.Rows > ReadBudget->Left) return box;
        ReadBudget->Left -= fill.Rows;
    }
    return fill.Box();
}

// Whether the outline (alternate rule) fills the pixel.
bool FilledContains(const QPainterPath& path, const QPoint& p) {
    const QPolygon polygon = path.toFillPolygon().toPolygon();
    const QRect box = polygon.boundingRect();
    if (Oversized(box)) return box.contains(p);
    return TAlternateFill(polygon).Contains(p);
}

// A pixel box as the fixed rectangle `GetBounds` gives; empty for none.
TFixedRect FixedBox(const QRect& b) {
    if (b.isEmpty()) return {};
    return {FixedFromInt(b.left()), FixedFromInt(b.top()), FixedFromInt(b.left() + b.width()),
            FixedFromInt(b.top() + b.height())};
}

// int32 count, checked against what the stream still holds (each item `itemSize` bytes).
int32_t ReadCount(TStream& s, int itemSize, const char* what) {
    const int32_t n = s.ReadInt32LE();
    if (n < 0 || !StreamHolds(s, int64_t(n) * itemSize))
        throw EFormatError(std::string("文件已损坏或被截断：文字图形的") + what + "超出记录");
    return n;
}

std::vector<uint8_t> ReadTypes(TStream& s, int32_t m) {
    std::vector<uint8_t> types(static_cast<size_t>(m));
    if (m > 0) s.ReadBuffer(types.data(), m);
    return types;
}

void Skip(TStream& s, int64_t count) {
    uint8_t buffer[4096];
    while (count > 0) {
        const int64_t chunk = std::min<int64_t>(count, sizeof buffer);
        s.ReadBuffer(buffer, chunk);
        count -= chunk;
    }
}

} // namespace

std::vector<uint8_t> RegionData(const QRegion& region) {
    std::vector<QRect> rects(region.begin(), region.end());
    const QRect b = region.boundingRect();
    std::vector<uint8_t> data(32 + rects.size() * 16);
    auto put = [&data](size_t at, int32_t v) { ByteOrder::StoreLE32(&data[at], uint32_t(v)); };
    put(0, 32);
    put(4, 1);
    put(8, int32_t(rects.size()));
    put(12, int32_t(rects.size() * 16));
    if (!rects.empty()) {
        put(16, b.left());
        put(20, b.top());
        put(24, b.left() + b.width());
        put(28, b.top() + b.height());
    }
    size_t at = 32;
    for (const QRect& r : rects) {
        put(at, r.left());
        put(at + 4, r.top());
        put(at + 8, r.left() + r.width());
        put(at + 12, r.top() + r.height());
        at += 16;
    }
    return data;
}

TFontGraphic::TReadBudget::TReadBudget() : Read(++LastRead), Outer(ReadBudget) {
    ReadBudget = this;
}

TFontGraphic::TReadBudget::~TReadBudget() {
    ReadBudget = Outer;
}

uint64_t TFontGraphic::TReadBudget::CurrentRead() {
    return ReadBudget ? ReadBudget->Read : 0;
}

TFontGraphic::TFontGraphic(TLayerCollection* lc) : TGraphicBase(lc), Points(this) {
    SetTypeCode(tcFontGraphic);
}

TFontGraphic::~TFontGraphic() = default;

void TFontGraphic::Assign(const TGraphicBase& source) {
    if (&source == this) return;
    if (auto* text = dynamic_cast<const TFontGraphic*>(&source)) {
        TArrayOfPoint pts;
        text->Points.GetIntPoints(pts);
        SetIntPoints(pts);
        SetPointTypes(text->PointTypes);
    }
    TGraphicBase::Assign(source);
}

void TFontGraphic::TakeExactPoints(const TGraphicBase& source) {
    if (auto* text = dynamic_cast<const TFontGraphic*>(&source)) Points.Points = text->Points.Points;
}

std::unique_ptr<TGraphicBase> TFontGraphic::Clone() const {
    auto copy = std::make_unique<TFontGraphic>();
    copy->Assign(*this);
    return copy;
}

QRect TFontGraphic::PathRegionBox(const TArrayOfPoint& points, const std::vector<uint8_t>& types) {
    QPainterPath path;
    DrawTypedPath(path, points, types);
    return FilledBox(path);
}

bool TFontGraphic::PathRegionContains(const TArrayOfPoint& points, const std::vector<uint8_t>& types,
                                      QPoint p) {
    QPainterPath path;
    DrawTypedPath(path, points, types);
    return FilledContains(path, p);
}

bool TFontGraphic::HitTest(int x, int y) {
    if (Points.Points.empty()) return false;
    const TFloatPoint p = Transformation.ReverseTransform({double(x), double(y)});
    TArrayOfPoint own;
    Points.GetIntPoints(own);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    DrawTypedPath(path, own, PointTypes);
    return FilledContains(path, QPoint(RoundInt(p.X), RoundInt(p.Y)));
}

void TFontGraphic::DrawPath(QPainterPath& path) {
    TArrayOfPoint own;
    Points.GetIntPoints(own);
    DrawTypedPath(path, TransformIntPoints(own), PointTypes);
}

void TFontGraphic::Draw(TBitmap32* bitmap, uint32_t colour) {
    TGraphicBase::Draw(bitmap, colour);
    if (!Graphics->FromCache()) {
        if (ParentTransformation) {
            RebuildMatrix();
            TShapeTransformation view;
            ApplyViewMapping(view);
            ScreenPoints.clear();
            ScreenPoints.reserve(Points.Points.size());
            for (const TFixedPoint& q : Points.Points) {
                TFloatPoint p = Transformation.Transform({FixedToFloat(q.X), FixedToFloat(q.Y)});
                p = view.Transform(ParentTransformation->Transform(p));
                const TFixedPoint f = FixedPoint(p.X, p.Y);
                ScreenPoints.push_back(QPoint(FixedToIntRound(f.X), FixedToIntRound(f.Y)));
            }
        } else {
            UpdateTransformation();
            TArrayOfPoint own;
            Points.GetIntPoints(own);
            ScreenPoints = TransformIntPoints(own);
        }
    }
    PrepareContext(bitmap, colour);
    if (GetFilled())
        Graphics->PolyDrawFill(ScreenPoints, PointTypes);
    else
        Graphics->PolyDrawOutline(ScreenPoints, PointTypes);
}

void TFontGraphic::GetBounds(TFixedRect& rect) {
    TCanvasScope inCanvas(*this);
    if (Bounds.Valid && Bounds.Matrix == Transformation.Matrix && Bounds.Points == Points.Points &&
        Bounds.Types == PointTypes) {
        rect = Bounds.Rect;
        return;
    }
    QPainterPath path;
    DrawPath(path);
    rect = FixedBox(FilledBox(path));
    Bounds = {true, Transformation.Matrix, Points.Points, PointTypes, rect};
}

void TFontGraphic::AddToPolygon(TArrayOfArrayOfFixedPoint& polygon) {
    TArrayOfPoint own;
    Points.GetIntPoints(own);
    ScreenPoints = TransformIntPoints(own);
    QPainterPath path;
    DrawTypedPath(path, ScreenPoints, PointTypes);
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        TArrayOfFixedPoint contour;
        contour.reserve(size_t(poly.size()));
        for (const QPointF& p : poly)
            contour.push_back(FixedPoint(p.x(), p.y()));
        polygon.push_back(std::move(contour));
    }
}

void TFontGraphic::LoadFromStream(TStream& s) {
    TGraphicBase::LoadFromStream(s);
    Points.ReadPoints(s);
    const int32_t m = ReadCount(s, 1, "点类型");
    if (m > 0) PointTypes = ReadTypes(s, m);
}

void TFontGraphic::SaveToStream(TStream& s) {
    TGraphicBase::SaveToStream(s);
    Points.WritePoints(s);
    s.WriteInt32LE(int32_t(PointTypes.size()));
    if (!PointTypes.empty()) s.WriteBuffer(PointTypes.data(), int64_t(PointTypes.size()));
}

void TFontGraphic::SetCanvasPath(const TArrayOfFixedPoint& points, const std::vector<uint8_t>& types) {
    PointTypes = types;
    const TArrayOfPoint canvas = FixedToIntPoints(points);
    const QRect r = PathRegionBox(canvas, types);
    const int left = r.isEmpty() ? 0 : r.left(), top = r.isEmpty() ? 0 : r.top();
    Width = r.isEmpty() ? 0.0f : float(r.width());
    Height = r.isEmpty() ? 0.0f : float(r.height());
    EnsureMinSize();
    TArrayOfFixedPoint own = points;
    // Wrapping negation: a damaged outline may sit at the very edge of the fixed range.
    OffsetFixedPoints(own, TFixed(0u - uint32_t(FixedFromInt(left))),
                      TFixed(0u - uint32_t(FixedFromInt(top))));
    Points.SetFixedPoints(own);
    SetPosition({float(left), float(top)});
    SetPivot({Width / 2, Height / 2});
    // Where the shape now draws the same whole points, the box just found is its bounds: the
    // groups it is read into take it from here rather than scanning the outline again.
    RebuildMatrix();
    TArrayOfPoint placed;
    Points.GetIntPoints(placed);
    if (TransformIntPoints(placed) == canvas)
        Bounds = {true, Transformation.Matrix, Points.Points, PointTypes, FixedBox(r)};
    UpdateTransformation();
}

void TFontGraphic::LoadOldBody(TStream& s) {
    const int32_t n = ReadCount(s, 8, "点");
    TArrayOfPoint hundredths(static_cast<size_t>(n));
    for (QPoint& p : hundredths) {
        const int x = s.ReadInt32LE();
        p = QPoint(x, s.ReadInt32LE());
    }
    TArrayOfFixedPoint points;
    ScaleIntPointsToFixed(hundredths, points, 0.01f);
    const int32_t m = ReadCount(s, 1, "点类型");
    std::vector<uint8_t> types = ReadTypes(s, m);
    const int32_t k = ReadCount(s, 1, "区域数据");
    Skip(s, k);
    SetCanvasPath(points, types);
}

void TFontGraphic::ReadLegacyPath(TStream& s) {
    if (!StreamHolds(s, TLegacyOutline::Size)) throw EFormatError("文件已损坏或被截断：文字轮廓超出记录");
    Skip(s, TLegacyOutline::Size);
    const int32_t n = ReadCount(s, 9, "points");
    TArrayOfPoint ints(static_cast<size_t>(n));
    for (QPoint& p : ints) {
        const int x = s.ReadInt32LE();
        p = QPoint(x, s.ReadInt32LE());
    }
    std::vector<uint8_t> types = ReadTypes(s, n);
    SetCanvasPath(IntToFixedPoints(ints), types);
    SetTypeCode(tcFontGraphic);
}

void TFontGraphic::SaveOldRecord(TStream& s) {
    TGraphicBase::SaveOldRecord(s);
    if (StateKind == skPolyLineGroup) {
        State->SaveOldParts(s);
        return;
    }
    WriteLegacyPoints(*this, Points.Points, s);
    s.WriteInt32LE(int32_t(PointTypes.size()));
    if (!PointTypes.empty()) s.WriteBuffer(PointTypes.data(), int64_t(PointTypes.size()));
    // The outline drawn with a 2-pixel pen, as a region.
    TCanvasScope inCanvas(*this);
    QPainterPath path;
    DrawPath(path);
    QPainterPathStroker stroker;
    stroker.setWidth(2);
    const std::vector<uint8_t> data = RegionData(PathRegion(stroker.createStroke(path), Qt::WindingFill));
    s.WriteInt32LE(int32_t(data.size()));
    s.WriteBuffer(data.data(), int64_t(data.size()));
}

void TFontGraphic::TextOutline(const QString& text, const QFont& font, TArrayOfPoint& points,
                               std::vector<uint8_t>& types) {
    points.clear();
    types.clear();
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    // The last point of each figure carries the close flag.
    auto closeFigure = [&types] {
        if (!types.empty() && (types.back() == 2 || types.back() == 4))
            types.back() = uint8_t(types.back() + 1);
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPoint p(RoundInt(e.x), RoundInt(e.y));
        switch (e.type) {
        case QPainterPath::MoveToElement:
            closeFigure();
            types.push_back(6);
            break;
        case QPainterPath::LineToElement:
            types.push_back(2);
            break;
        case QPainterPath::CurveToElement:
        case QPainterPath::CurveToDataElement:
            types.push_back(4);
            break;
        }
        points.push_back(p);
    }
    closeFigure();
}
