#include <gtest/gtest.h>

#include <cmath>

#include "studio/vector/FengeTool.h"
#include "studio/vector/GraphicBaseList.h"
#include "studio/vector/GraphicsExt.h"

namespace {

TFixedPoint P(double x, double y) {
    return FixedPoint(x, y);
}

// Within two fixed units (rounding of the polar moves) of the expected pixel point.
void ExpectNear(TFixedPoint got, double x, double y) {
    EXPECT_NEAR(got.X, x * 65536.0, 2.0) << "x of (" << x << ", " << y << ")";
    EXPECT_NEAR(got.Y, y * 65536.0, 2.0) << "y of (" << x << ", " << y << ")";
}

std::unique_ptr<TPolyLine> Polyline(std::initializer_list<TFixedPoint> pts) {
    auto p = std::make_unique<TPolyLine>();
    p->SetCanvasPoints(TArrayOfFixedPoint(pts));
    p->SetPenColor(0x123456);
    p->SetPenWidth(3 * FixedOne);
    return p;
}

// The canvas end points of a line part.
std::pair<TFixedPoint, TFixedPoint> Ends(TGraphicBase* shape) {
    auto* line = dynamic_cast<TLine*>(shape);
    EXPECT_NE(line, nullptr);
    TArrayOfFixedPoint pts;
    line->GetFixedPoints(pts);
    return {pts[0], pts[1]};
}

} // namespace

TEST(ShapeDividerTest, EqualPointsWalkAcrossVertices) {
    // 4-pixel steps over a 10 + 10 pixel corner: the carried 2 pixels start the second segment,
    // and the end point is added again although the last step lands on it.
    const TArrayOfFixedPoint outline{P(0, 0), P(10, 0), P(10, 10)};
    const TArrayOfFixedPoint got = TFengeTool::EqualPoints(outline, 4);
    const double want[][2] = {{0, 0}, {4, 0}, {8, 0}, {10, 2}, {10, 6}, {10, 10}, {10, 10}};
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i)
        ExpectNear(got[i], want[i][0], want[i][1]);

    EXPECT_TRUE(TFengeTool::EqualPoints({P(1, 1)}, 4).empty());
    EXPECT_DOUBLE_EQ(TFengeTool::OutlineLength(outline), 20.0);
    EXPECT_DOUBLE_EQ(TFengeTool::OutlineLength({P(0, 0), P(3, 4)}), 5.0);
}

TEST(ShapeDividerTest, DotsAndSquaresAlongALine) {
    TLine line;
    line.SetEndPoints(P(10, 20), P(110, 20));
    TFengeTool tool;
    tool.Source = &line;

    // Three dots on 100 pixels: at 0, 50 and 100; the repeated end point's dot is dropped.
    auto dots = tool.DivideByCount(TFengeTool::dmDot, 3, 0x00FF00, 4 * FixedOne);
    ASSERT_EQ(dots->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* dot = dynamic_cast<TEllipse*>(dots->GetItem(i));
        ASSERT_NE(dot, nullptr);
        EXPECT_FLOAT_EQ(dot->Position.X, 8.0f + 50.0f * float(i));
        EXPECT_FLOAT_EQ(dot->Position.Y, 18.0f);
        EXPECT_FLOAT_EQ(dot->Width, 4.0f);
        EXPECT_FLOAT_EQ(dot->Height, 4.0f);
        EXPECT_EQ(dot->Pivot, (TSinglePoint{2, 2}));
        EXPECT_EQ(dot->Points.Points.size(), 13u);
        EXPECT_TRUE(dot->GetFilled());
        EXPECT_EQ(dot->GetBrushColor(), 0x00FF00u);
    }

    // A count of 1 leaves the dot at the start only.
    auto one = tool.DivideByCount(TFengeTool::dmDot, 1, 0xFF, 2 * FixedOne);
    ASSERT_EQ(one->Count(), 1);
    EXPECT_FLOAT_EQ(one->GetItem(0)->Position.X, 9.0f);

    auto squares = tool.DivideByCount(TFengeTool::dmSquare, 5, 0x0000FF, 2 * FixedOne);
    ASSERT_EQ(squares->Count(), 5);
    auto* sq = dynamic_cast<TRectangle*>(squares->GetItem(4));
    ASSERT_NE(sq, nullptr);
    EXPECT_FLOAT_EQ(sq->Position.X, 109.0f);
    EXPECT_TRUE(sq->GetFilled());
    EXPECT_EQ(sq->GetPenColor(), 0x0000FFu);
    EXPECT_EQ(sq->GetBrushColor(), 0x0000FFu);
    TFixedRect b;
    sq->GetBounds(b);
    EXPECT_EQ(b, (TFixedRect{P(109, 19).X, P(109, 19).Y, P(111, 21).X, P(111, 21).Y}));
}

TEST(ShapeDividerTest, SegmentsOverlapByAFifthOfAPixel) {
    TLine line;
    line.SetEndPoints(P(10, 20), P(110, 20));
    line.SetPenColor(0x445566);
    line.SetPenWidth(2 * FixedOne);
    TFengeTool tool;
    tool.Source = &line;
    auto parts = tool.DivideByCount(TFengeTool::dmSegment, 4, 0, 0);
    ASSERT_EQ(parts->Count(), 4);
    for (int i = 0; i < 4; ++i) {
        const auto [a, e] = Ends(parts->GetItem(i));
        ExpectNear(a, 10 + 25 * i - 0.2, 20);
        ExpectNear(e, 35 + 25 * i + 0.2, 20);
        EXPECT_EQ(parts->GetItem(i)->GetPenColor(), 0x445566u);
        EXPECT_EQ(parts->GetItem(i)->GetPenWidth(), 2 * FixedOne);
        EXPECT_FALSE(parts->GetItem(i)->GetSelected());
    }
}

TEST(ShapeDividerTest, SegmentTails) {
    struct Case {
        const char* name;
        std::initializer_list<TFixedPoint> outline;
        double step;
        std::vector<std::array<double, 4>> pieces; // first and last point of each piece
    };
    const Case cases[] = {
        // A 10-pixel tail on the last segment becomes a piece of its own.
        {"tail kept",
         {P(0, 0), P(100, 0)},
         30,
         {{0, 0, 30, 0}, {30, 0, 60, 0}, {60, 0, 90, 0}, {90, 0, 100, 0}}},
        // A tail of 2 pixels is dropped: the last piece ends at the last full step.
        {"tail dropped", {P(0, 0), P(100, 0)}, 49, {{0, 0, 49, 0}, {49, 0, 98, 0}}},
        // A 1-pixel tail that holds an outline vertex stays.
        {"vertex tail", {P(0, 0), P(50, 0), P(50, 1)}, 25, {{0, 0, 25, 0}, {25, 0, 50, 0}, {50, 0, 50, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto src = Polyline(c.outline);
        TFengeTool tool;
        tool.Source = src.get();
        auto parts = tool.DivideByStep(TFengeTool::dmSegment, 0, 0, c.step);
        ASSERT_EQ(parts->Count(), int(c.pieces.size()));
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const auto [a, e] = Ends(parts->GetItem(int(i)));
            const auto& w = c.pieces[i];
            const double dx = w[2] - w[0], dy = w[3] - w[1], len = std::hypot(dx, dy);
            ExpectNear(a, w[0] - 0.2 * dx / len, w[1] - 0.2 * dy / len);
            ExpectNear(e, w[2] + 0.2 * dx / len, w[3] + 0.2 * dy / len);
        }
    }
}

TEST(ShapeDividerTest, PiecesAcrossCornersArePolylines) {
    // 15-pixel pieces over a 10 × 10 corner: the first piece turns the corner.
    auto src = Polyline({P(0, 0), P(10, 0), P(10, 10)});
    TFengeTool tool;
    tool.Source = src.get();
    auto parts = tool.DivideByStep(TFengeTool::dmSegment, 0, 0, 15);
    ASSERT_EQ(parts->Count(), 2);
    auto* first = dynamic_cast<TPolyLine*>(parts->GetItem(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->CurveFlag, 0);
    EXPECT_EQ(first->GetPenColor(), 0x123456u);
    EXPECT_EQ(first->GetPenWidth(), 3 * FixedOne);
    TArrayOfFixedPoint pts;
    first->GetFixedPoints(pts);
    ASSERT_EQ(pts.size(), 3u);
    ExpectNear(pts[0], -0.2, 0);
    ExpectNear(pts[1], 10, 0);
    ExpectNear(pts[2], 10, 5.2);
    EXPECT_NEAR(first->Position.X, -0.2, 1e-4);
    EXPECT_EQ(first->Points.Points[0], (TFixedPoint{0, 0}));
    const auto [a, e] = Ends(parts->GetItem(1));
    ExpectNear(a, 10, 4.8);
    ExpectNear(e, 10, 10.2);

    // A curve's pieces keep the mark that they come from a curve.
    TEllipse ellipse;
    SetEllipseBounds(ellipse, QPoint(0, 0), QPoint(100, 60));
    tool.Source = &ellipse;
    auto arcs = tool.DivideByCount(TFengeTool::dmSegment, 6, 0, 0);
    ASSERT_EQ(arcs->Count(), 6);
    for (int i = 0; i < arcs->Count(); ++i) {
        auto* poly = dynamic_cast<TPolyLine*>(arcs->GetItem(i));
        ASSERT_NE(poly, nullptr);
        EXPECT_EQ(poly->CurveFlag, 1);
    }
}

TEST(ShapeDividerTest, NoUsableDivision) {
    TLine line;
    line.SetEndPoints(P(0, 0), P(100, 0));
    TFengeTool tool;
    EXPECT_EQ(tool.DivideByCount(TFengeTool::dmDot, 3, 0, FixedOne)->Count(), 0); // no source
    tool.Source = &line;
    EXPECT_EQ(tool.DivideByCount(TFengeTool::dmDot, 0, 0, FixedOne)->Count(), 0);
    EXPECT_EQ(tool.DivideByCount(TFengeTool::dmSegment, -2, 0, FixedOne)->Count(), 0);
    EXPECT_EQ(tool.DivideByStep(TFengeTool::dmDot, FixedOne, 0, 0)->Count(), 0);
    EXPECT_EQ(tool.DivideByStep(TFengeTool::dmSegment, FixedOne, 0, -5)->Count(), 0);
    EXPECT_EQ(tool.DivideByStep(7, FixedOne, 0, 10)->Count(), 0);
    // A step so small that the divisions would not fit in memory.
    EXPECT_EQ(tool.DivideByStep(TFengeTool::dmDot, FixedOne, 0, 1e-6)->Count(), 0);
    EXPECT_EQ(tool.DivideByStep(TFengeTool::dmSegment, FixedOne, 0, 1e-6)->Count(), 0);
    // A step longer than the outline leaves it whole as one piece.
    EXPECT_EQ(tool.DivideByStep(TFengeTool::dmSegment, FixedOne, 0, 200)->Count(), 1);
    // A zero-length outline gives no division either.
    TLine dot;
    dot.SetEndPoints(P(5, 5), P(5, 5));
    tool.Source = &dot;
    EXPECT_EQ(tool.DivideByCount(TFengeTool::dmSquare, 4, 0, FixedOne)->Count(), 0);
}
