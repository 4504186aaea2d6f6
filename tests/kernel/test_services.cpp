// The Bezier evaluation services, the tridiagonal solver and the natural spline's table.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/curve_document.h"
#include "kernel/spline_parts.h"
#include "kernel_fixture.h"
#include "reference.h"

using namespace talven;
using namespace kfix;

namespace {
std::vector<float> floats(const Vec& v) {
    return std::vector<float>(v.begin(), v.end());
}
}  // namespace

TEST(BezierServices, CurvePointsMatchTheDesignersBezierCurve) {
    for (const Polygon& p : {arch4(), zigzag13()}) {
        const int n = static_cast<int>(p.x.size()) - 1;
        const auto xs = floats(p.x), ys = floats(p.y);
        buildBinomialRow(static_cast<int16_t>(n));
        ASSERT_EQ(binomialRow().size(), static_cast<size_t>(n + 1));
        std::vector<float> ox = {1, 2, 3}, oy;
        curvePoints(xs.data(), ys.data(), n, 100, true, ox, oy);
        ASSERT_EQ(ox.size(), 101u);
        CurveSet doc = docWith(p);
        evaluateCurve(doc, 1, kind('b'));
        for (int i = 0; i <= 100; ++i) {
            EXPECT_EQ(ox[i], doc.curveX[i][1]) << i;
            EXPECT_EQ(oy[i], doc.curveY[i][1]) << i;
            EXPECT_NEAR(oy[i], kref::deCasteljau(p.y, param(i)), 2e-6 * maxAbs(p.y));
        }
        float x, y;
        curvePointAt(xs.data(), ys.data(), n, 0.3f, true, x, y);
        EXPECT_NEAR(x, kref::deCasteljau(p.x, 0.3f), 2e-6 * maxAbs(p.x));
    }
}

TEST(BezierServices, EndsAreTheEndPointsInBothForms) {
    const Polygon p = loop7();
    const auto xs = floats(p.x), ys = floats(p.y);
    buildBinomialRow(6);
    for (bool bezier : {true, false}) {
        float x, y;
        curvePointAt(xs.data(), ys.data(), 6, 0, bezier, x, y);
        EXPECT_EQ(x, xs[0]);
        EXPECT_EQ(y, ys[0]);
        curvePointAt(xs.data(), ys.data(), 6, 1, bezier, x, y);
        EXPECT_EQ(x, xs[6]);
        EXPECT_EQ(y, ys[6]);
    }
}

TEST(BezierServices, ChordLengthLagrangeMatchesHandWorkedValues) {
    // (0,0), (3,4), (3,10): chord lengths 0, 5, 11. At tau = 5.5 the basis is -0.05, 121/120,
    // 1/24, giving (3.15, 4.45); at tau = 2.75 it is 0.3375, 0.75625, -0.09375, giving
    // (1.9875, 2.0875).
    const float xs[] = {0, 3, 3}, ys[] = {0, 4, 10};
    float x, y;
    curvePointAt(xs, ys, 2, 0.5f, false, x, y);
    EXPECT_NEAR(x, 3.15, 1e-6);
    EXPECT_NEAR(y, 4.45, 1e-6);
    curvePointAt(xs, ys, 2, 5.0f / 11, false, x, y);  // through the middle point at L_1
    EXPECT_NEAR(x, 3, 1e-6);
    EXPECT_NEAR(y, 4, 1e-6);
    std::vector<float> ox, oy;
    curvePoints(xs, ys, 2, 4, false, ox, oy);
    ASSERT_EQ(ox.size(), 5u);
    EXPECT_NEAR(ox[1], 1.9875, 1e-6);
    EXPECT_NEAR(oy[1], 2.0875, 1e-6);
    EXPECT_NEAR(ox[2], 3.15, 1e-6);
    EXPECT_NEAR(oy[2], 4.45, 1e-6);
    EXPECT_EQ(ox[4], 3);
    EXPECT_EQ(oy[4], 10);
}

TEST(BezierServices, CoincidingPointsAreADivisionByZeroForTheChordLengthForm) {
    const float xs[] = {0, 5, 5, 9}, ys[] = {0, 2, 2, 7};
    float x = -1, y = -1;
    EXPECT_THROW(curvePointAt(xs, ys, 3, 0.5f, false, x, y), EvaluationError);
    std::vector<float> ox = {7}, oy = {8};
    EXPECT_THROW(curvePoints(xs, ys, 3, 100, false, ox, oy), EvaluationError);
    EXPECT_EQ(ox, std::vector<float>{7});  // nothing half-written
    // A chord too short to change the running length in single is the same division.
    const float fx[] = {0, 1e6f, 1e6f + 0.01f}, fy[] = {0, 0, 0};
    EXPECT_THROW(curvePoints(fx, fy, 2, 10, false, ox, oy), EvaluationError);
    // The Bezier form has no such division.
    buildBinomialRow(3);
    curvePointAt(xs, ys, 3, 0.5f, true, x, y);
    EXPECT_NEAR(x, (0 + 3 * 5 + 3 * 5 + 9) / 8.0, 1e-5);
}

TEST(BezierServices, TheSharedRowIsUsedAsBuilt) {
    const float xs[] = {0, 0, 4, 4, 4, 4}, ys[] = {0, 0, 0, 0, 0, 0};
    buildBinomialRow(3);
    EXPECT_EQ(binomialRow(), (std::vector<float>{1, 3, 3, 1}));
    float x, y;
    // Row of degree 3 read for degree 2: C = 1, 3, 3 instead of 1, 2, 1 gives 3*(1/4)*4.
    curvePointAt(xs, ys, 2, 0.5f, true, x, y);
    EXPECT_FLOAT_EQ(x, 3);
    // A row too short for the curve would be read beyond its end: reported as an error.
    EXPECT_THROW(curvePointAt(xs, ys, 5, 0.5f, true, x, y), EvaluationError);
    // Beyond t = 1 the same formula extrapolates (the grid generator relies on it).
    buildBinomialRow(1);
    const float lx[] = {0, 10}, ly[] = {0, 0};
    curvePointAt(lx, ly, 1, 1.5f, true, x, y);
    EXPECT_FLOAT_EQ(x, 15);
}

TEST(BezierServices, DegenerateSizes) {
    std::vector<float> ox, oy;
    const float xs[] = {3}, ys[] = {4};
    buildBinomialRow(0);
    for (bool bezier : {true, false}) {
        curvePoints(xs, ys, 0, 10, bezier, ox, oy);
        ASSERT_EQ(ox.size(), 11u);
        EXPECT_EQ(ox[7], 3);
        EXPECT_EQ(oy[7], 4);
        curvePoints(xs, ys, -1, 10, bezier, ox, oy);  // no points: the origin
        EXPECT_EQ(ox[7], 0);
        EXPECT_EQ(oy[7], 0);
    }
    EXPECT_THROW(curvePoints(xs, ys, 0, 0, true, ox, oy), EvaluationError);  // t = i / 0
    curvePoints(xs, ys, 0, -1, true, ox, oy);
    EXPECT_TRUE(ox.empty());
    buildBinomialRow(-1);
    EXPECT_TRUE(binomialRow().empty());
}

TEST(BezierServices, BernsteinTermLeavesOutTheBinomialFactor) {
    struct Case {
        float c;
        int n, i;
        float t, expected;
    };
    const Case cases[] = {{1, 3, 1, 0.5f, 0.125f},   {2, 4, 0, 0, 2},  {1, 2, 2, 1, 1},
                          {3, 2, 1, 0.25f, 0.5625f}, {1, 2, 1, 2, -2}, {5, 0, 0, 0.7f, 5}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(bernsteinTerm(c.c, c.n, c.i, c.t), c.expected)
            << c.c << " " << c.n << " " << c.i << " " << c.t;
    }
    EXPECT_THROW(bernsteinTerm(1, 2, 3, 1), EvaluationError);  // 0 to a negative power
}

TEST(Tridiagonal, SolvesAndStopsAtAZeroPivot) {
    // u = (1, 2, 3, 4) in u(j-1) + 4 u(j) + u(j+1) = r(j).
    const float a[] = {0, 1, 1, 1, 1}, b[] = {0, 4, 4, 4, 4}, c[] = {0, 1, 1, 1, 1};
    const float r[] = {0, 6, 12, 18, 19};
    float u[5] = {-1, -1, -1, -1, -1};
    solveTridiagonal(a, b, c, r, u, 4);
    EXPECT_EQ(u[0], -1);
    for (int j = 1; j <= 4; ++j) EXPECT_NEAR(u[j], j, 1e-6);

    const float zb[] = {0, 0, 4};
    float v[3] = {9, 9, 9};
    solveTridiagonal(a, zb, c, r, v, 2);  // first pivot 0: nothing written
    EXPECT_EQ(v[1], 9);
    EXPECT_EQ(v[2], 9);
    const float ob[] = {0, 2, 0.5f};  // second pivot 0.5 - 1*(1/2) = 0
    solveTridiagonal(a, ob, c, r, v, 2);
    EXPECT_EQ(v[1], 3);  // r1 / b1, not back-substituted
    EXPECT_EQ(v[2], 9);

    // A long system (beyond the curves' sizes) with a known solution.
    const int k = 40;
    std::vector<float> la(k + 2, -1), lb(k + 2, 3), lc(k + 2, -1), lr(k + 2), lu(k + 2, 0);
    for (int j = 1; j <= k; ++j) {
        const double prev = j > 1 ? j - 1 : 0, next = j < k ? j + 1 : 0;
        lr[j] = static_cast<float>(-prev + 3.0 * j - next);
    }
    solveTridiagonal(la.data(), lb.data(), lc.data(), lr.data(), lu.data(), k);
    for (int j = 1; j <= k; ++j) EXPECT_NEAR(lu[j], j, 1e-4);
}

TEST(NaturalSplineParts, CoefficientsOfThreePointsByHand) {
    // P = 0, 1, 0 with h = 1/2: m1 = 6*(-2)/h^2/4 = -12; segment 0 is 3e - 4e^3, segment 1 is
    // 1 - 6e^2 + 4e^3.
    const float P[] = {0, 1, 0};
    float C[2][5] = {};
    naturalSplineCoefficients(P, 2, C);
    const float expected[2][5] = {{0, 0, 3, 0, -4}, {0, 1, 0, -6, 4}};
    for (int s = 0; s < 2; ++s)
        for (int q = 1; q <= 4; ++q) EXPECT_FLOAT_EQ(C[s][q], expected[s][q]) << s << q;
    EXPECT_FLOAT_EQ(splineSegmentValue(2, 0.25f, C), 0.6875f);
    EXPECT_FLOAT_EQ(splineSegmentValue(2, 0.5f, C), 1);
    EXPECT_NEAR(splineSegmentValue(2, 1, C), 0, 1e-6);  // t = 1 in the last segment
    EXPECT_EQ(splineSegment(2, 1), 1);
    EXPECT_EQ(splineSegment(4, 0.25f), 1);
}
