// The airfoil fit's numerical core: true distances to a Bezier curve, the constraints of the
// fitted curves, exact recovery of a curve the points were taken from, and the quality against
// the best RMS an independent search found (bench/bench_airfoil_fit.cpp prints that table).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "airfoil_shapes.h"
#include "analysis/airfoil_fit.h"

namespace talven::testing {
namespace {

using airfoilshapes::Kind;

TEST(AirfoilMeasure, DistancesToALineAreThePerpendicularsWithTheirSide) {
    // The curve is the segment (0,0)-(10,0) drawn with three collinear control points. Hand
    // values: (2,1) lies 1 above it, (5,-3) 3 below, (12,0) 2 beyond its end (foot at t = 1),
    // (-3,4) 5 from its start (foot at t = 0, above).
    const std::vector<AirfoilPoint> line = {{0, 0}, {5, 0}, {10, 0}};
    const std::vector<AirfoilPoint> pts = {{2, 1}, {5, -3}, {13, -4}, {-3, 4}};
    AirfoilSurfaceFit upper, lower;
    ASSERT_TRUE(measureSurface(line, pts, AirfoilSide::Upper, upper));
    ASSERT_TRUE(measureSurface(line, pts, AirfoilSide::Lower, lower));
    const double want[] = {1, -3, -5, 5};
    const double wantT[] = {0.2, 0.5, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(upper.distance[i], want[i], 1e-12) << i;
        EXPECT_NEAR(upper.parameter[i], wantT[i], 1e-12) << i;
        EXPECT_EQ(lower.distance[i], -upper.distance[i]) << i;
    }
    EXPECT_NEAR(upper.maxDistance, 5, 1e-12);
    EXPECT_NEAR(upper.rms, std::sqrt((1 + 9 + 25 + 25) / 4.0), 1e-12);
}

TEST(AirfoilMeasure, DistanceAlongTheNormalOfACurvedArc) {
    // The quadratic Bezier (1,0),(1,1),(0,1) passes (0.75, 0.75) at t = 1/2 with the tangent
    // (-1, 1): its normal there is the diagonal. A point 0.5 out along it, on the convex side,
    // lies 0.5 from the curve with its foot at t = 1/2.
    const std::vector<AirfoilPoint> q = {{1, 0}, {1, 1}, {0, 1}};
    const double s = 0.5 / std::sqrt(2.0);
    AirfoilSurfaceFit r;
    ASSERT_TRUE(measureSurface(q, {{0.75 + s, 0.75 + s}}, AirfoilSide::Upper, r));
    EXPECT_NEAR(std::fabs(r.distance[0]), 0.5, 1e-12);
    EXPECT_NEAR(r.parameter[0], 0.5, 1e-12);
}

// Points taken from a curve that meets the constraints are fitted (all but) exactly, whatever
// their spacing along it. The control points themselves are not pinned down as closely: the
// measure has long flat valleys in which they slide while the curve barely moves.
TEST(AirfoilFit, ReproducesTheCurveThePointsCameFrom) {
    const std::vector<AirfoilPoint> truth = {{10, 5},  {10, 9}, {18, 12},
                                             {40, 11}, {70, 7}, {110, 5}};
    std::vector<AirfoilPoint> pts;
    for (int k = 0; k <= 60; ++k) {
        const double t = std::pow(k / 60.0, 1.6);  // uneven along the curve
        pts.push_back(bezierPointAt(truth, t));
    }
    AirfoilSurfaceFit fit;
    ASSERT_TRUE(fitAirfoilSurface(pts, 6, AirfoilSide::Upper, fit));
    EXPECT_LT(fit.rms, 1e-6 * 100);
    // Every point of the fitted curve lies on the original one, too.
    std::vector<AirfoilPoint> dense;
    for (int k = 0; k <= 200; ++k) dense.push_back(bezierPointAt(fit.control, k / 200.0));
    AirfoilSurfaceFit back;
    ASSERT_TRUE(measureSurface(truth, dense, AirfoilSide::Upper, back));
    EXPECT_LT(back.maxDistance, 1e-4 * 100);
}

TEST(AirfoilFit, KeepsTheConstraintsAtEveryCount) {
    const AirfoilCoordinates s = airfoilshapes::coordinates(Kind::HighLift, 41);
    for (const auto& [surface, side] :
         {std::pair{&s.upper, AirfoilSide::Upper}, std::pair{&s.lower, AirfoilSide::Lower}}) {
        double previous = INFINITY;
        for (int n = kAirfoilFitMinPoints; n <= kAirfoilFitMaxPoints; ++n) {
            AirfoilSurfaceFit fit;
            ASSERT_TRUE(fitAirfoilSurface(*surface, n, side, fit)) << n;
            ASSERT_EQ(fit.control.size(), static_cast<size_t>(n));
            EXPECT_EQ(fit.control.front().x, surface->front().x);
            EXPECT_EQ(fit.control.front().y, surface->front().y);
            EXPECT_EQ(fit.control[1].x, surface->front().x);
            EXPECT_EQ(fit.control.back().x, surface->back().x);
            EXPECT_EQ(fit.control.back().y, surface->back().y);
            // Each count starts from the best curve of the count below, raised, so more points
            // do not fit worse, but for the longer polish the asked count alone gets.
            EXPECT_LE(fit.rms, previous * 1.10) << n;
            ASSERT_EQ(fit.distance.size(), surface->size());
            previous = fit.rms;
        }
    }
}

// The best RMS an independent search found (bench/airfoil_reference.h: MINPACK's
// Levenberg-Marquardt on the signed distances with a finite-difference Jacobian, from
// least-squares, disturbed and degree-raised starts; bench_airfoil_fit prints the whole table)
// for sections at chord 1 with 101 points a surface. The fit comes within 1.10 times of it.
TEST(AirfoilFit, ComesWithinTenPercentOfTheBestKnownRms) {
    struct Case {
        Kind kind;
        AirfoilSide side;
        int count;
        double best;
    };
    const Case cases[] = {
        {Kind::Cambered, AirfoilSide::Upper, 10, 2.240636e-06},
        {Kind::Cambered, AirfoilSide::Lower, 10, 2.842025e-06},
        {Kind::HighLift, AirfoilSide::Upper, 10, 6.409796e-06},
        {Kind::HighLift, AirfoilSide::Lower, 8, 1.053323e-05},
        // Close to the rounding of the section's 7-decimal coordinates: reached only by
        // walking the last flat valley to its end.
        {Kind::Supercritical, AirfoilSide::Lower, 8, 2.823e-08},
    };
    for (const Case& c : cases) {
        const AirfoilCoordinates a = airfoilshapes::coordinates(c.kind, 101);
        AirfoilSurfaceFit fit;
        ASSERT_TRUE(fitAirfoilSurface(c.side == AirfoilSide::Upper ? a.upper : a.lower, c.count,
                                      c.side, fit));
        EXPECT_LE(fit.rms, 1.10 * c.best) << airfoilshapes::kindName(c.kind) << " " << c.count;
    }
}

TEST(AirfoilFit, RefusesWhatItCannotFit) {
    const std::vector<AirfoilPoint> ok = {{0, 0}, {0.1, 0.05}, {0.5, 0.06}, {1, 0}};
    AirfoilSurfaceFit fit;
    fit.rms = 42;
    EXPECT_FALSE(fitAirfoilSurface(ok, 3, AirfoilSide::Upper, fit));
    EXPECT_FALSE(fitAirfoilSurface(ok, 14, AirfoilSide::Upper, fit));
    EXPECT_FALSE(fitAirfoilSurface({{0, 0}}, 6, AirfoilSide::Upper, fit));
    EXPECT_FALSE(fitAirfoilSurface({{0, 0}, {0.5, 0.1}, {0, 0}}, 6, AirfoilSide::Upper, fit));
    EXPECT_FALSE(fitAirfoilSurface({{0, 0}, {NAN, 0.1}, {1, 0}}, 6, AirfoilSide::Upper, fit));
    EXPECT_FALSE(
        fitAirfoilSurface({{0, 0}, {1e308, 0.1}, {-1e308, 0}}, 6, AirfoilSide::Upper, fit));
    EXPECT_EQ(fit.rms, 42);
    // Fewer points than control points still gives a sound curve through them.
    ASSERT_TRUE(fitAirfoilSurface(ok, 13, AirfoilSide::Upper, fit));
    EXPECT_LT(fit.rms, 1e-6);
    for (const AirfoilPoint& q : fit.control) EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
}

}  // namespace
}  // namespace talven::testing
