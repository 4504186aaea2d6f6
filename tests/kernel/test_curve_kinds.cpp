// evaluateCurve: each curve kind against an independent reference, the order and tension
// rules, the degenerate curves and the dispatcher's flags.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/curve_document.h"
#include "kernel_fixture.h"
#include "reference.h"

using namespace talven;
using namespace kfix;

namespace {

Vec column(const CurveSet& doc, bool yCoord, int curve = 1) {
    Vec v;
    for (int i = 0; i <= kSegments; ++i)
        v.push_back(yCoord ? doc.curveY[i][curve] : doc.curveX[i][curve]);
    return v;
}

// Compares all 101 evaluated points with a reference function of (coordinate, point index).
template <typename Ref>
void expectCurve(const CurveSet& doc, Ref ref, double tol, const std::string& what) {
    for (int c = 0; c < 2; ++c) {
        const Vec got = column(doc, c == 1);
        for (int i = 0; i <= kSegments; ++i) {
            ASSERT_NEAR(got[i], ref(c, i), tol) << what << (c ? " y" : " x") << " at point " << i;
        }
    }
}

bool allFinite(const CurveSet& doc) {
    for (int i = 0; i <= kSegments; ++i)
        for (int c = 1; c <= 2; ++c)
            if (!std::isfinite(doc.curveX[i][c]) || !std::isfinite(doc.curveY[i][c])) return false;
    return true;
}

}  // namespace

TEST(Bezier, AgreesWithDeCasteljau) {
    const Polygon cases[] = {
        {{4000}, {2000}}, {{1000, 7000}, {7000, 500}}, arch4(), wave5(), loop7(), zigzag13()};
    for (const Polygon& p : cases) {
        CurveSet doc = docWith(p);
        const EvalOutcome out = evaluateCurve(doc, 1, kind('b'));
        EXPECT_FALSE(out.enableSaveCurves);
        EXPECT_FALSE(out.orderText);
        const double tol = 2e-6 * std::max(maxAbs(p.x), maxAbs(p.y));
        expectCurve(
            doc, [&](int c, int i) { return kref::deCasteljau(c ? p.y : p.x, param(i)); }, tol,
            std::to_string(p.x.size()) + " points");
        // Both ends are the end points exactly.
        EXPECT_EQ(doc.curveX[0][1], static_cast<float>(p.x.front()));
        EXPECT_EQ(doc.curveY[100][1], static_cast<float>(p.y.back()));
    }
}

TEST(Bezier, TwoPointsAreEvenlySpacedOnTheSegment) {
    CurveSet doc = docWith({{1000, 3000}, {500, 4500}});
    evaluateCurve(doc, 1, kind('b'));
    for (int i = 0; i <= 100; ++i) {
        EXPECT_NEAR(doc.curveX[i][1], 1000 + 20 * i, 1e-3);
        EXPECT_NEAR(doc.curveY[i][1], 500 + 40 * i, 1e-3);
    }
}

TEST(BSpline, AgreesWithDeBoorOverOrders) {
    struct Case {
        Polygon p;
        const char* order;
        int k;                // the order used
        const char* written;  // the order box text written back, or nullptr
    };
    const Case cases[] = {
        {wave5(), "3", 3, nullptr},
        {wave5(), "2", 2, nullptr},
        {wave5(), "2.5", 2, nullptr},
        {wave5(), "3.5", 4, nullptr},  // halves to even
        {wave5(), "5", 5, nullptr},
        {wave5(), "6", 5, "5"},
        {arch4(), "9", 4, "4"},
        {zigzag13(), "4", 4, nullptr},
        {zigzag13(), "13", 13, nullptr},
        {zigzag13(), "  7abc", 7, nullptr},
        {loop7(), "1", 1, nullptr},
        {loop7(), "1e400", 7, "7"},
        // Below 1 (also empty or no number) the order is read as 1 and the box left alone.
        {loop7(), "", 1, nullptr},
        {loop7(), "-3", 1, nullptr},
        {loop7(), "0.4", 1, nullptr},
        {loop7(), "x", 1, nullptr},
    };
    for (const Case& cs : cases) {
        const Polygon& p = cs.p;
        const int n = static_cast<int>(p.x.size()) - 1;
        CurveSet doc = docWith(p);
        const EvalOutcome out = evaluateCurve(doc, 1, kind('s', cs.order));
        const std::string what = std::to_string(n + 1) + " points, order \"" + cs.order + "\"";
        EXPECT_TRUE(out.enableSaveCurves);
        if (cs.written) {
            ASSERT_TRUE(out.orderText) << what;
            EXPECT_EQ(*out.orderText, cs.written) << what;
        } else {
            EXPECT_FALSE(out.orderText) << what;
        }
        const int range = n - cs.k + 2;
        const double tol = 2e-6 * std::max(maxAbs(p.x), maxAbs(p.y));
        expectCurve(
            doc,
            [&](int c, int i) {
                const Vec& v = c ? p.y : p.x;
                if (i == 0) return v.front();
                if (i == 100) return v.back();
                return kref::deBoor(v, cs.k, static_cast<float>(i / 100.0 * range));
            },
            tol, what);
        EXPECT_EQ(doc.curveX[100][1], static_cast<float>(p.x.back())) << what;
        EXPECT_EQ(doc.curveY[100][1], static_cast<float>(p.y.back())) << what;
    }
}

TEST(BSpline, FullOrderIsTheBezierCurve) {
    const Polygon p = arch4();
    CurveSet bez = docWith(p), bsp = docWith(p);
    evaluateCurve(bez, 1, kind('b'));
    evaluateCurve(bsp, 1, kind('s', "9"));
    for (int i = 0; i <= 100; ++i) {
        EXPECT_NEAR(bsp.curveX[i][1], bez.curveX[i][1], 0.01);
        EXPECT_NEAR(bsp.curveY[i][1], bez.curveY[i][1], 0.01);
    }
}

TEST(BSpline, OrderOneIsAStaircaseThroughThePoints) {
    const Polygon p = loop7();  // n = 6: parameter range [0, 7)
    CurveSet doc = docWith(p);
    evaluateCurve(doc, 1, kind('s', "1"));
    for (int i = 0; i < 100; ++i) {
        const int step = static_cast<int>(std::floor(static_cast<float>(i / 100.0 * 7)));
        EXPECT_EQ(doc.curveX[i][1], static_cast<float>(p.x[step])) << i;
        EXPECT_EQ(doc.curveY[i][1], static_cast<float>(p.y[step])) << i;
    }
    EXPECT_EQ(doc.curveX[100][1], static_cast<float>(p.x[6]));
}

TEST(Lagrange, AgreesWithNevilleAtUniformNodes) {
    const Polygon cases[] = {{{1000, 7000}, {7000, 500}}, arch4(), wave5(), loop7(), zigzag13()};
    for (const Polygon& p : cases) {
        const int n = static_cast<int>(p.x.size()) - 1;
        Vec nodes;
        for (int j = 0; j <= n; ++j) nodes.push_back(static_cast<float>(double(j) / n));
        CurveSet doc = docWith(p);
        evaluateCurve(doc, 1, kind('l'));
        // 13 equispaced nodes amplify rounding by the size of the basis (the curve swings far
        // outside the polygon): the tolerance follows the sum of |L_j P_j|.
        expectCurve(
            doc, [&](int c, int i) { return kref::neville(nodes, c ? p.y : p.x, param(i)); },
            (n > 6 ? 5e-5 : 2e-6) * std::max(maxAbs(p.x), maxAbs(p.y)),
            std::to_string(n + 1) + " points");
        EXPECT_EQ(doc.curveX[0][1], static_cast<float>(p.x.front()));
        EXPECT_EQ(doc.curveY[100][1], static_cast<float>(p.y.back()));
    }
}

TEST(Lagrange, ThreePointsMakeAParabolaThroughTheMiddlePoint) {
    ViewMapping v;  // (0,0), (1,1), (2,0) in world units
    CurveSet doc = docWith({{v.toCanvasX(0), v.toCanvasX(1), v.toCanvasX(2)},
                            {v.toCanvasY(0), v.toCanvasY(1), v.toCanvasY(0)}});
    evaluateCurve(doc, 1, kind('l'));
    EXPECT_EQ(doc.curveX[50][1], v.toCanvasX(1));
    EXPECT_EQ(doc.curveY[50][1], v.toCanvasY(1));
    // y = 1 - (x - 1)^2 at x = 0.5: 0.75 world units
    EXPECT_NEAR(v.toWorldX(doc.curveX[25][1]), 0.5, 1e-4);
    EXPECT_NEAR(v.toWorldY(doc.curveY[25][1]), 0.75, 1e-4);
}

TEST(NaturalSpline, AgreesWithADenseSolveOfTheInterpolationConditions) {
    const Polygon cases[] = {arch4(), wave5(), loop7(), zigzag13()};
    for (const Polygon& p : cases) {
        CurveSet doc = docWith(p);
        const EvalOutcome out = evaluateCurve(doc, 1, kind('n'));
        EXPECT_TRUE(out.enableSaveCurves);
        kref::PiecewiseSpline sx(p.x, kref::cubicBasis()), sy(p.y, kref::cubicBasis());
        expectCurve(
            doc, [&](int c, int i) { return c ? sy(param(i)) : sx(param(i)); },
            4e-6 * std::max(maxAbs(p.x), maxAbs(p.y)), std::to_string(p.x.size()) + " points");
    }
}

TEST(TensionSpline, AgreesWithADenseSolveForEveryTension) {
    struct Case {
        const char* text;
        double sigma;
    };
    // "0" reads as 0.1, above 100 as 100, a negative tension as its magnitude, a tiny one as
    // 1e-3 (below which even double precision cancels away the curve's digits).
    const Case cases[] = {{"0", 0.1},     {"", 0.1},       {"0.5", 0.5},   {"3", 3},
                          {"10", 10},     {"-10", 10},     {"100", 100},   {"250", 100},
                          {"-1e30", 100}, {"0.001", 1e-3}, {"1e-9", 1e-3}, {"-0.02", 0.02}};
    for (const Polygon& p : {wave5(), zigzag13(), loop7()}) {
        for (const Case& cs : cases) {
            CurveSet doc = docWith(p);
            const EvalOutcome out = evaluateCurve(doc, 1, kind('t', "3", cs.text));
            EXPECT_TRUE(out.enableSaveCurves);
            kref::PiecewiseSpline sx(p.x, kref::tensionBasis(cs.sigma));
            kref::PiecewiseSpline sy(p.y, kref::tensionBasis(cs.sigma));
            expectCurve(
                doc, [&](int c, int i) { return c ? sy(param(i)) : sx(param(i)); },
                1e-6 * std::max(maxAbs(p.x), maxAbs(p.y)),
                std::to_string(p.x.size()) + " points, tension \"" + cs.text + "\"");
        }
    }
}

TEST(TensionSpline, MatchesHandWorkedValues) {
    // Points (0, 0), (1, 1), (2, 0), (3, 0) scaled by 300 twips in x and 900 in y, tension 3,
    // so sigma*h = 1. By hand: S = sinh 1, b = 2*3*cosh(1)/S - 6 = 1.878212, d = 3 - 3/S =
    // 0.447246, r = (-54, 27); z1 = -34.107867, z2 = 22.497248; the value at t then follows
    // from the segment formula with q = 1/9: 0.5730057 at t = .5, 0.9405333 at .25, 0.4549185
    // at .1 (per unit of the y scale). x is linear in t and stays so.
    CurveSet doc = docWith({{0, 300, 600, 900}, {0, 900, 0, 0}});
    evaluateCurve(doc, 1, kind('t', "3", "3"));
    EXPECT_NEAR(doc.curveY[50][1], 900 * 0.5730057146, 2e-3);
    EXPECT_NEAR(doc.curveY[25][1], 900 * 0.9405333124, 2e-3);
    EXPECT_NEAR(doc.curveY[10][1], 900 * 0.4549185455, 2e-3);
    for (int i = 0; i <= 100; ++i) EXPECT_NEAR(doc.curveX[i][1], 9 * i, 2e-3) << i;
}

TEST(TensionSpline, SmallTensionIsNearlyTheNaturalSplineAndLargeNearlyThePolygon) {
    const Polygon p = zigzag13();
    CurveSet tens = docWith(p), nat = docWith(p), stiff = docWith(p);
    evaluateCurve(tens, 1, kind('t', "3", "0"));
    evaluateCurve(nat, 1, kind('n'));
    evaluateCurve(stiff, 1, kind('t', "3", "100"));
    double worst = 0;
    for (int i = 0; i <= 100; ++i) {
        worst = std::max<double>(worst, std::fabs(tens.curveY[i][1] - nat.curveY[i][1]));
        worst = std::max<double>(worst, std::fabs(tens.curveX[i][1] - nat.curveX[i][1]));
    }
    EXPECT_LT(worst, 0.5);  // twips, on a curve spanning some 4000
    // At tension 100 the curve hugs the control polygon (its straight legs between the knots
    // j/12): on the whole far closer to it than the natural spline.
    double stiffOff = 0, naturalOff = 0;
    for (int i = 0; i <= 100; ++i) {
        const double t = param(i) * 12;
        const int s = std::min(static_cast<int>(t), 11);
        const double leg = p.y[s] + (t - s) * (p.y[s + 1] - p.y[s]);
        stiffOff += std::fabs(stiff.curveY[i][1] - leg);
        naturalOff += std::fabs(nat.curveY[i][1] - leg);
    }
    EXPECT_LT(stiffOff, naturalOff / 2);
}

TEST(Splines, ReproduceCollinearPointsAndPassThroughTheKnots) {
    CurveSet line = docWith({{1000, 2000, 3000, 4000}, {1000, 1500, 2000, 2500}});
    for (char k : {'n', 't'}) {
        evaluateCurve(line, 1, kind(k));
        for (int i = 0; i <= 100; ++i) {
            EXPECT_NEAR(line.curveX[i][1], 1000 + 3000 * param(i), 1e-3);
            EXPECT_NEAR(line.curveY[i][1], 1000 + 1500 * param(i), 1e-3);
        }
    }
    const Polygon p = wave5();  // knots at points 25, 50, 75
    for (char k : {'n', 't'}) {
        CurveSet doc = docWith(p);
        evaluateCurve(doc, 1, kind(k));
        for (int j = 0; j <= 4; ++j) {
            EXPECT_NEAR(doc.curveX[25 * j][1], p.x[j], 1e-3) << k << j;
            EXPECT_NEAR(doc.curveY[25 * j][1], p.y[j], 1e-3) << k << j;
        }
    }
}

TEST(Splines, ThreePointsOrFewerFallBackToLagrange) {
    const Polygon p = {{1000, 4000, 5000}, {3000, 1000, 6000}};
    CurveSet lag = docWith(p);
    evaluateCurve(lag, 1, kind('l'));
    for (char k : {'n', 't'}) {
        CurveSet doc = docWith(p);
        evaluateCurve(doc, 1, kind(k));
        for (int i = 0; i <= 100; ++i) {
            EXPECT_EQ(doc.curveX[i][1], lag.curveX[i][1]);
            EXPECT_EQ(doc.curveY[i][1], lag.curveY[i][1]);
        }
    }
}

TEST(Degenerate, EmptyAndSinglePointCurvesGiveFinitePointsForEveryKind) {
    for (char k : {'b', 'l', 's', 'n', 't'}) {
        CurveSet empty;
        empty.curveX[40][1] = 123;  // a stale point from before the curve was emptied
        empty.ctrlX[0][1] = 999;    // stale control points beyond the count are not read
        const EvalOutcome out = evaluateCurve(empty, 1, kind(k));
        EXPECT_FALSE(out.orderText) << k;
        EXPECT_TRUE(allFinite(empty));
        for (int i = 0; i <= 100; ++i) {
            EXPECT_EQ(empty.curveX[i][1], 0) << k;
            EXPECT_EQ(empty.curveY[i][1], 0) << k;
        }
        CurveSet one = docWith({{2500}, {1700}});
        const EvalOutcome o1 = evaluateCurve(one, 1, kind(k));
        if (k == 's') {
            ASSERT_TRUE(o1.orderText);
            EXPECT_EQ(*o1.orderText, "1");
        }
        for (int i = 0; i <= 100; ++i) {
            EXPECT_EQ(one.curveX[i][1], 2500) << k << i;
            EXPECT_EQ(one.curveY[i][1], 1700) << k << i;
        }
    }
}

TEST(Dispatcher, KindPrecedenceAndTheSaveCommand) {
    const Polygon p = wave5();
    auto run = [&](KindBoxes boxes) {
        CurveSet doc = docWith(p);
        EvalInputs in;
        in.kinds = boxes;
        in.orderText = "9";
        const EvalOutcome out = evaluateCurve(doc, 1, in);
        return std::make_pair(doc, out);
    };
    CurveSet bez = docWith(p), lag = docWith(p), nat = docWith(p);
    evaluateCurve(bez, 1, kind('b'));
    evaluateCurve(lag, 1, kind('l'));
    evaluateCurve(nat, 1, kind('n'));
    auto [a, oa] = run({true, true, true, true, true});  // Bezier wins
    EXPECT_EQ(a.curveY[37][1], bez.curveY[37][1]);
    EXPECT_FALSE(oa.enableSaveCurves);
    EXPECT_FALSE(oa.orderText);
    auto [b, ob] = run({false, true, false, false, true});  // then Lagrange
    EXPECT_EQ(b.curveY[37][1], lag.curveY[37][1]);
    EXPECT_FALSE(ob.enableSaveCurves);
    auto [c, oc] = run({false, false, true, true, false});  // B-spline, then N-spline over it
    EXPECT_EQ(c.curveY[37][1], nat.curveY[37][1]);
    EXPECT_TRUE(oc.enableSaveCurves);
    ASSERT_TRUE(oc.orderText);  // the B-spline still ran and cut the order
    EXPECT_EQ(*oc.orderText, "5");
    auto [d, od] = run({false, false, false, false, false});  // nothing checked
    EXPECT_TRUE(od.enableSaveCurves);
    EXPECT_EQ(d.curveY[37][1], 0);  // the curve is left as it was
}

TEST(Dispatcher, BinomialRowDuringDragAndForEachCurve) {
    CurveSet doc = docWith(arch4(), 2);
    evaluateCurve(doc, 2, kind('b'));
    EXPECT_EQ(doc.binomialTable[1][2], 3);
    EXPECT_EQ(doc.binomialTable[1][1], 0);
    // Dragging a point keeps the row; the curve still follows the moved point.
    EvalInputs drag = kind('b');
    drag.dragOrMove = true;
    doc.ctrlY[1][2] = 500;
    evaluateCurve(doc, 2, drag);
    Polygon moved = arch4();
    moved.y[1] = 500;
    EXPECT_NEAR(doc.curveY[50][2], kref::deCasteljau(moved.y, 0.5), 1e-3);
    // A point added by another way while Drag is checked: the row of the old degree would give
    // a wrong curve, so it is rebuilt for the new one.
    doc.ctrlX[4][2] = 8000;
    doc.ctrlY[4][2] = 7000;
    doc.ctrlCount[2] = 5;
    moved.x.push_back(8000);
    moved.y.push_back(7000);
    evaluateCurve(doc, 2, drag);
    EXPECT_EQ(doc.binomialTable[2][2], 6);
    EXPECT_NEAR(doc.curveX[30][2], kref::deCasteljau(moved.x, param(30)), 1e-2);
    EXPECT_NEAR(doc.curveY[30][2], kref::deCasteljau(moved.y, param(30)), 1e-2);
    EXPECT_THROW(evaluateCurve(doc, 3, drag), EvaluationError);
}

TEST(BSpline, SinglePrecisionResultsAreThoseOfTheFullRecursion) {
    // The whole single-precision Cox-de Boor table, every function at every order with single
    // divisions, as a plain reading of the recursion; the kernel's points must agree to the
    // bit, zero knot spans and all.
    auto full = [](const Vec& p, int k, int i) {
        const int n = static_cast<int>(p.size()) - 1;
        const float range = static_cast<float>(n - k + 2);
        const float t = static_cast<float>(i / 100.0 * range);
        std::vector<float> u(n + k + 1);
        for (int j = 0; j <= n + k; ++j) u[j] = j < k ? 0.0f : (j <= n ? j - k + 1.0f : range);
        std::vector<std::vector<float>> B(n + 2, std::vector<float>(k + 1, 0.0f));
        for (int j = 0; j <= n; ++j) B[j][1] = (u[j] <= t && t < u[j + 1]) ? 1.0f : 0.0f;
        for (int m = 2; m <= k; ++m) {
            for (int j = 0; j <= n; ++j) {
                const float d1 = u[j + m - 1] - u[j], d2 = u[j + m] - u[j + 1];
                const float A = d1 != 0 ? (t - u[j]) * B[j][m - 1] / d1 : 0.0f;
                const float C = d2 != 0 ? (u[j + m] - t) * B[j + 1][m - 1] / d2 : 0.0f;
                B[j][m] = A + C;
            }
        }
        float x = 0;
        for (int j = 0; j <= n; ++j) x = x + B[j][k] * static_cast<float>(p[j]);
        return x;
    };
    for (const Polygon& p : {wave5(), loop7(), zigzag13()}) {
        const int n = static_cast<int>(p.x.size()) - 1;
        for (int k = 1; k <= n + 1; ++k) {
            CurveSet doc = docWith(p);
            evaluateCurve(doc, 1, kind('s', std::to_string(k).c_str()));
            for (int i = 1; i < 100; ++i) {
                ASSERT_EQ(doc.curveX[i][1], full(p.x, k, i)) << n << " " << k << " " << i;
                ASSERT_EQ(doc.curveY[i][1], full(p.y, k, i)) << n << " " << k << " " << i;
            }
        }
    }
}
