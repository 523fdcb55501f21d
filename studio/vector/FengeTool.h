#pragma once

#include <cstdint>
#include <memory>

#include "platform/FixedPoint.h"
#include "platform/Polygons.h"

class TGraphicBase;
class TGraphicBaseList;
class TLine;

/// Divides the outline of one shape into equal lengths and makes a new shape for every division: a
/// round or square dot at each division point, or a line or polyline per piece of outline. Lengths
/// are in pixels along the canvas outline of the source. The caller takes over the returned list.
class TFengeTool {
public:
    /// Division modes.
    enum { dmDot = 0, dmSquare = 1, dmSegment = 2 };

    TFengeTool() = default;
    ~TFengeTool();
    TFengeTool(const TFengeTool&) = delete;
    TFengeTool& operator=(const TFengeTool&) = delete;

    /// The most divisions an outline is cut into; a step that would give more gives an empty list.
    static constexpr double MaxDivisions = 1 << 20;

    /// The shape whose outline is divided (not owned).
    TGraphicBase* Source = nullptr;
    /// The contours of the pieces in segment mode.
    TArrayOfArrayOfFixedPoint Polygon;

    /// `count` divisions (dots at both ends of each division for dot modes, so count − 1 steps);
    /// surplus shapes at the end are dropped. A count below 1 or an outline without length gives
    /// an empty list.
    std::unique_ptr<TGraphicBaseList> DivideByCount(int mode, int count, uint32_t colour, TFixed size);
    /// Divisions `step` pixels apart; dots are `size` (fixed) wide. A step of 0 or less, one that
    /// would give more than `MaxDivisions` divisions, an unknown mode or no source gives an empty
    /// list.
    std::unique_ptr<TGraphicBaseList> DivideByStep(int mode, TFixed size, uint32_t colour, double step);

    /// Sum of the distances between consecutive points, in pixels.
    static double OutlineLength(const TArrayOfFixedPoint& points);
    /// The first point, the points every `step` pixels along the outline, and the last point.
    static TArrayOfFixedPoint EqualPoints(const TArrayOfFixedPoint& points, double step);
    /// Cuts the outline into pieces `step` pixels long, each a contour of the polygon; a tail of
    /// more than 2 pixels becomes a last piece.
    static void SplitPolyline(const TArrayOfFixedPoint& points, TArrayOfArrayOfFixedPoint& polygon,
                              double step);

    /// A filled ellipse in the box, in the colour.
    std::unique_ptr<TGraphicBase> MakeDot(const TFixedRect& box, uint32_t colour);
    /// A filled rectangle of the box, pen and brush in the colour.
    std::unique_ptr<TGraphicBase> MakeSquare(const TFixedRect& box, uint32_t colour);
    /// A line (two points) or polyline along the piece, 0.2 pixel longer at both ends, in the
    /// source's pen; null for fewer than two points.
    std::unique_ptr<TGraphicBase> MakeSegment(const TArrayOfFixedPoint& points);
    /// A line from p1 to p2 (canvas points) in the source's pen.
    std::unique_ptr<TLine> MakeLine(TFixedPoint p1, TFixedPoint p2);
};
