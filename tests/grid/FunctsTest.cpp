/*
 * Tests the Functs geometry helpers: angles, distances, rotations, polar moves and rounding to
 * integer points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "studio/grid/Functs.h"

using namespace Functs;

TEST(Functs, AnglesOfTheFourQuadrants) {
    constexpr double pi = std::numbers::pi;
    // Angles are given in the range 0 to 2π, so (0, -1) gives 3π/2 rather than -π/2, and the zero
    // vector gives 0.
    struct Case {
        double x, y, angle;
    } cases[] = {{1, 0, 0}, {0, 1, pi / 2}, {-1, 1, 3 * pi / 4}, {0, -1, 3 * pi / 2},
                 {0, 0, 0}, {-1, 0, pi},    {-1, -1, 5 * pi / 4}, {1, -1, 7 * pi / 4}};
    for (const Case& c : cases) EXPECT_NEAR(VectorAngle({c.x, c.y}), c.angle, 1e-12) << c.x << "," << c.y;
    // The angle is measured from the first point to the second, so the vector (0, -1) gives 3π/2;
    // the points (1, 1) and (4, 5) are a 3-4-5 triangle apart.
    EXPECT_NEAR(PointAngle({1, 1}, {1, 0}), 3 * pi / 2, 1e-12);
    EXPECT_DOUBLE_EQ(PointDistance({1, 1}, {4, 5}), 5.0);
}

TEST(Functs, RotationsAndPolarMoves) {
    TDoublePoint p{2, 1};
    // A quarter turn about (1, 1) moves (2, 1) to (1, 2).
    RotatePoint(p, {1, 1}, std::numbers::pi / 2);
    EXPECT_NEAR(p.X, 1, 1e-12);
    EXPECT_NEAR(p.Y, 2, 1e-12);
    TDoublePoint q{0, 0};
    MovePolar(q, 2, std::numbers::pi);
    EXPECT_NEAR(q.X, -2, 1e-12);
    EXPECT_NEAR(q.Y, 0, 1e-12);
}

TEST(Functs, RoundPointHalvesToEven) {
    // Halves round to the even neighbour: 2.5 to 2, 3.5 to 4, -0.5 to 0 and -1.5 to -2.
    EXPECT_EQ(RoundPoint({2.5, 3.5}), QPoint(2, 4));
    EXPECT_EQ(RoundPoint({-0.5, -1.5}), QPoint(0, -2));
}
