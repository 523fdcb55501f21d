/*
 * Divides the outline of the Source shape by length and builds new shapes from it. It can make
 * filled dots or squares centred at points one step apart along the outline, or line and polyline
 * pieces about one step long each. DivideByCount turns a count into a step and hands over to
 * DivideByStep. DivideByStep reads the source's fixed points, refuses outlines that would give
 * more than MaxDivisions pieces, and uses EqualPoints for dots and squares or SplitPolyline for
 * segments. The Make functions build each piece, taking the source's layer collection, pen colour
 * and pen width when Source is set; Polygon keeps the contours of the last segment split.
 */
#include "studio/vector/FengeTool.h"

#include <cmath>

#include "studio/grid/Functs.h"
#include "studio/vector/GraphicBaseList.h"
#include "studio/vector/GraphicsExt.h"

using namespace Functs;

namespace {

// How far a piece reaches beyond its cut points at both ends, so that neighbouring pieces meet
// without a seam.
constexpr double SegmentOverlap = 0.2;

TDoublePoint ToDouble(TFixedPoint p) {
    return DoublePoint(FixedToFloat(p.X), FixedToFloat(p.Y));
}

TFixedPoint ToFixed(const TDoublePoint& p) {
    return FixedPoint(p.X, p.Y);
}

TDoublePoint Moved(TDoublePoint p, double distance, double angle) {
    MovePolar(p, distance, angle);
    return p;
}

// Adds the point unless it lies within 1/65536 pixel of the contour's last point on both axes.
void AddPoint(TArrayOfFixedPoint& contour, TFixedPoint p) {
    if (!contour.empty()) {
        const TFixedPoint& last = contour.back();
        // Widening to int64_t before subtracting keeps the difference from overflowing for
        // coordinates of opposite sign near the ends of their range.
        if (std::abs(int64_t(p.X) - last.X) <= 1 && std::abs(int64_t(p.Y) - last.Y) <= 1) return;
    }
    contour.push_back(p);
}

} // namespace

TFengeTool::~TFengeTool() {
    Polygon.clear();
}

// Sums the distances between consecutive points, so it is 0 for fewer than two points; a closed
// outline counts only as closed as its point list is.
double TFengeTool::OutlineLength(const TArrayOfFixedPoint& points) {
    double length = 0;
    for (size_t i = 1; i < points.size(); ++i)
        length += PointDistance(ToDouble(points[i - 1]), ToDouble(points[i]));
    return length;
}

// carried is the distance walked since the last emitted point. For (0,0)–(10,0) with step 3: first
// = 3, count = trunc(7/3) + 1 = 3, giving points at 3, 6 and 9, and carried becomes 1. The end
// point (10,0) is then always appended, so the last gap may be shorter than a step.
TArrayOfFixedPoint TFengeTool::EqualPoints(const TArrayOfFixedPoint& points, double step) {
    TArrayOfFixedPoint result;
    if (points.size() < 2 || !(step > 0)) return result;
    result.push_back(points.front());
    double carried = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        const TDoublePoint a = ToDouble(points[i - 1]), b = ToDouble(points[i]);
        const double c = PointDistance(a, b);
        if (carried + c <= step) {
            carried += c;
            continue;
        }
        const double angle = PointAngle(a, b);
        const double first = step - carried;
        const auto count = int64_t(std::trunc((c - first) / step)) + 1;
        for (int64_t j = 0; j < count; ++j)
            result.push_back(ToFixed(Moved(a, first + double(j) * step, angle)));
        carried = c - (first + double(count - 1) * step);
    }
    result.push_back(points.back());
    return result;
}

// q is the length already in the current contour. For (0,0)–(10,0) with step 3, the contours are
// [0,3], [3,6], [6,9] and a one-point [9]; q ends as 1.
void TFengeTool::SplitPolyline(const TArrayOfFixedPoint& points, TArrayOfArrayOfFixedPoint& polygon,
                               double step) {
    polygon.clear();
    if (points.empty() || !(step > 0)) return;
    polygon.emplace_back();
    double q = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const TDoublePoint a = ToDouble(points[i]), b = ToDouble(points[i + 1]);
        const double c = PointDistance(a, b);
        if (q + c <= step) {
            q += c;
            // Only the very first vertex is added here; later contours already begin at their cut
            // point.
            if (i == 0) AddPoint(polygon.back(), points[0]);
            AddPoint(polygon.back(), points[i + 1]);
            continue;
        }
        const double angle = PointAngle(a, b);
        // AddPoint skips this vertex when it is already the contour's last point.
        AddPoint(polygon.back(), points[i]);
        const TDoublePoint cut = Moved(a, step - q, angle);
        AddPoint(polygon.back(), ToFixed(cut));
        // k is the number of whole steps between the cut and the segment's end; each becomes a
        // two-point contour.
        const auto k = int64_t(std::trunc(PointDistance(cut, b) / step));
        for (int64_t j = 1; j <= k; ++j) {
            polygon.emplace_back();
            AddPoint(polygon.back(), ToFixed(Moved(cut, double(j - 1) * step, angle)));
            AddPoint(polygon.back(), ToFixed(Moved(cut, double(j) * step, angle)));
        }
        const TDoublePoint e = Moved(cut, double(k) * step, angle);
        polygon.emplace_back();
        AddPoint(polygon.back(), ToFixed(e));
        q = PointDistance(e, b);
    }
    // A tail on the last segment becomes a piece of its own; one that holds outline vertices is
    // already the current contour.
    if (q > 2 && !polygon.back().empty()) {
        const TFixedPoint from = polygon.back().back();
        polygon.emplace_back();
        AddPoint(polygon.back(), from);
        AddPoint(polygon.back(), points.back());
    }
}

std::unique_ptr<TGraphicBaseList> TFengeTool::DivideByCount(int mode, int count, uint32_t colour,
                                                            TFixed size) {
    if (!Source || count < 1) return std::make_unique<TGraphicBaseList>();
    TArrayOfFixedPoint outline;
    Source->GetFixedPoints(outline);
    const double length = OutlineLength(outline);
    // EqualPoints returns both ends of the outline, so count dots need count − 1 gaps. An outline
    // of 100 with count 5 gives a step of 25 and points at 0, 25, 50, 75 and 100. Segments use
    // count pieces, so a step of 20.
    const int n = (mode == dmDot || mode == dmSquare) && count > 1 ? count - 1 : count;
    auto list = DivideByStep(mode, size, colour, length / n);
    // Rounding can leave one point too many near the end, for instance count 1 gives front and
    // back; the last one is dropped.
    if (list->Count() > count) list->Delete(list->Count() - 1);
    return list;
}

std::unique_ptr<TGraphicBaseList> TFengeTool::DivideByStep(int mode, TFixed size, uint32_t colour,
                                                           double step) {
    auto list = std::make_unique<TGraphicBaseList>();
    Polygon.clear();
    if (!Source || !(step > 0)) return list;
    TArrayOfFixedPoint outline;
    Source->GetFixedPoints(outline);
    // An outline of zero length already returned above, since its step is 0. Here too many pieces
    // give an empty list.
    if (OutlineLength(outline) / step > MaxDivisions) return list;
    if (mode == dmDot || mode == dmSquare) {
        const TFixed half = size / 2;
        for (const TFixedPoint& p : EqualPoints(outline, step)) {
            const TFixedRect box{p.X - half, p.Y - half, p.X + half, p.Y + half};
            list->Add(mode == dmSquare ? MakeSquare(box, colour) : MakeDot(box, colour));
        }
    } else if (mode == dmSegment) {
        SplitPolyline(outline, Polygon, step);
        if (Polygon.size() < 2) return list;
        const uint8_t code = Source->GetTypeCode();
        // Only polyline pieces are flagged as curves; two-point pieces are TLine, which the
        // dynamic_cast skips.
        const bool curve = code == tcArc || code == tcEllipse || code == tcPolyBezier;
        for (const TArrayOfFixedPoint& contour : Polygon) {
            auto shape = MakeSegment(contour);
            if (!shape) continue;
            if (auto* poly = dynamic_cast<TPolyLine*>(shape.get()); poly && curve) poly->CurveFlag = 1;
            list->Add(std::move(shape));
        }
    }
    return list;
}

// Each end is pushed SegmentOverlap outward along its edge. For (0,0)–(10,0) the line runs from
// (−0.2,0) to (10.2,0); a polyline moves only its first and last points.
std::unique_ptr<TGraphicBase> TFengeTool::MakeSegment(const TArrayOfFixedPoint& points) {
    if (points.size() < 2) return nullptr;
    if (points.size() == 2) {
        const TDoublePoint a = ToDouble(points[0]), b = ToDouble(points[1]);
        const double angle = PointAngle(a, b);
        return MakeLine(ToFixed(Moved(a, -SegmentOverlap, angle)), ToFixed(Moved(b, SegmentOverlap, angle)));
    }
    TArrayOfFixedPoint pts = points;
    {
        const TDoublePoint a = ToDouble(pts[0]), b = ToDouble(pts[1]);
        pts.front() = ToFixed(Moved(a, -SegmentOverlap, PointAngle(a, b)));
    }
    {
        const size_t n = pts.size();
        const TDoublePoint a = ToDouble(pts[n - 2]), b = ToDouble(pts[n - 1]);
        pts.back() = ToFixed(Moved(b, SegmentOverlap, PointAngle(a, b)));
    }
    auto poly = std::make_unique<TPolyLine>(Source ? Source->LayerCollection : nullptr);
    // The bounds are taken from the stretched points; their top-left becomes Position, and the
    // points are shifted to be relative to it.
    TFixedRect box;
    PointsBounds(pts, box);
    const TSinglePoint size = TGraphicBase::SizeOfFixedRect(box);
    poly->Width = size.X;
    poly->Height = size.Y;
    poly->SetPosition({float(FixedToFloat(box.Left)), float(FixedToFloat(box.Top))});
    OffsetFixedPoints(pts, FixedNegated(box.Left), FixedNegated(box.Top));
    poly->EnsureMinSize();
    if (Source) {
        poly->SetPenColor(Source->GetPenColor());
        poly->SetPenWidth(Source->GetPenWidth());
    }
    poly->SetSelected(false);
    poly->SetPivot({poly->Width / 2, poly->Height / 2});
    poly->SetFixedPoints(pts);
    poly->UpdateTransformation();
    return poly;
}

std::unique_ptr<TLine> TFengeTool::MakeLine(TFixedPoint p1, TFixedPoint p2) {
    auto line = std::make_unique<TLine>(Source ? Source->LayerCollection : nullptr);
    if (Source) line->SetPenColor(Source->GetPenColor());
    line->SetEndPoints(p1, p2);
    if (Source) line->SetPenWidth(Source->GetPenWidth());
    line->SetSelected(false);
    return line;
}

std::unique_ptr<TGraphicBase> TFengeTool::MakeDot(const TFixedRect& box, uint32_t colour) {
    auto dot = std::make_unique<TEllipse>(Source ? Source->LayerCollection : nullptr);
    // The ellipse's points run from the origin to the box size, computed in 64 bits, and the box's
    // top-left is carried by the position.
    dot->Points.Points = TGR32Graphics::EllipsePoints(
        {0, 0}, {TFixed(int64_t(box.Right) - box.Left), TFixed(int64_t(box.Bottom) - box.Top)});
    dot->SetPosition({float(FixedToFloat(box.Left)), float(FixedToFloat(box.Top))});
    dot->SetScale({1, 1});
    const TSinglePoint size = TGraphicBase::SizeOfFixedRect(box);
    dot->Width = size.X;
    dot->Height = size.Y;
    dot->SetPivot({dot->Width / 2, dot->Height / 2});
    dot->SetBrushColor(colour);
    dot->SetFilled(true);
    return dot;
}

std::unique_ptr<TGraphicBase> TFengeTool::MakeSquare(const TFixedRect& box, uint32_t colour) {
    auto square = std::make_unique<TRectangle>(Source ? Source->LayerCollection : nullptr);
    const TSinglePoint size = TGraphicBase::SizeOfFixedRect(box);
    square->Width = size.X;
    square->Height = size.Y;
    square->SetPosition({float(FixedToFloat(box.Left)), float(FixedToFloat(box.Top))});
    // Called after Width and Height are set from the box.
    square->SetCornerPoints();
    square->SetPenColor(colour);
    square->SetBrushColor(colour);
    square->SetFilled(true);
    square->UpdateTransformation();
    return square;
}
