// The fit computations without a window: the curve windows of the error fit, the start sets, the
// direction rule on a hand-worked case, the step limits, the locks, the best pass kept, and the
// faults that must end a fit instead of passing a false figure on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/fit_core.h"
#include "analysis/fit_measure.h"
#include "kernel/curve_document.h"

namespace talven {
namespace {

struct Data {
    std::vector<float> x, y;
    FitData fit() const { return {x.data(), y.data(), static_cast<int>(x.size()) - 1}; }
};

// Half a sine arch over the canvas: n points, 3000 twips wide, 1500 high, y down.
Data arch(int n) {
    Data d;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        d.x.push_back(static_cast<float>(2000 + 3000 * t));
        d.y.push_back(static_cast<float>(5000 - 1500 * std::sin(M_PI * t)));
    }
    return d;
}

TEST(ErrorFitWindow, WindowsOfTheInteriorPoints) {
    // half = 100 / N / 2; first = round(k * 100 / N - half), last = round(first + 2 half).
    struct Case {
        int k, n, first, last;
    } cases[] = {
        {1, 3, 17, 50},  // 33.33 - 16.67 = 16.67; 16.67 + 33.33 = 50
        {2, 3, 50, 83},   {1, 2, 25, 75},
        {1, 11, 5, 14},    // 9.09 - 4.55 = 4.55 -> 5; 5 + 9.09 = 14.09 -> 14
        {10, 11, 86, 95},  // 90.91 - 4.55 = 86.36; 86 + 9.09 = 95.09
        {1, 4, 12, 37},    // 25 - 12.5 = 12.5 -> 12 (halves to even); 12 + 25 = 37
    };
    for (const Case& c : cases) {
        int first = -1, last = -1;
        errorFitWindow(c.k, c.n, 100, first, last);
        EXPECT_EQ(first, c.first) << c.k << "/" << c.n;
        EXPECT_EQ(last, c.last) << c.k << "/" << c.n;
    }
}

TEST(StartPoints, ManyDataPointsPutTheInteriorOnDataPoints) {
    const Data d = arch(100);  // L = 99: 99 / 3 = 33, 66
    std::vector<float> px, py;
    startPoints(d.fit(), 3, px, py);
    EXPECT_EQ(px[0], d.x[0]);
    EXPECT_EQ(py[3], d.y[99]);
    EXPECT_EQ(px[1], d.x[33]);
    EXPECT_EQ(py[1], d.y[33]);
    EXPECT_EQ(px[2], d.x[66]);
    EXPECT_EQ(py[2], d.y[66]);
}

TEST(StartPoints, FewDataPointsSpreadAlongTheMainDirection) {
    // 50 points, lying: interior x evenly spread from 2000 to 5000, y at the middle height
    // (5000 + 3500) / 2 = 4250 (the arch peaks at 3500 between its two ends at 5000).
    const Data d = arch(50);
    std::vector<float> px, py;
    startPoints(d.fit(), 3, px, py);
    EXPECT_FLOAT_EQ(px[1], 3000);
    EXPECT_FLOAT_EQ(px[2], 4000);
    EXPECT_NEAR(py[1], (5000 + d.y[24]) / 2, 1e-3);  // the arch's top lies between 24 and 25
    EXPECT_FLOAT_EQ(py[1], py[2]);

    // Upright: the x extreme at index 35 lies strictly between 20 and 80, the y extremes (at 0
    // and first at 20) do not. Interior y evenly spread, x at the middle of the x extent.
    Data u;
    for (int i = 0; i < 50; ++i) {
        u.y.push_back(static_cast<float>(6000 - 60 * std::min(i, 20)));
        u.x.push_back(static_cast<float>(3000 + 1000 * std::sin(M_PI * i / 70.0)));
    }
    startPoints(u.fit(), 4, px, py);
    const float midX = (3000 + 4000) / 2.0f;  // sin(pi/2) = 1 at index 35
    for (int j = 1; j < 4; ++j) {
        EXPECT_FLOAT_EQ(px[j], midX);
        EXPECT_FLOAT_EQ(py[j], 6000 - j * 1200 / 4.0f);
    }
    // The same with the y extreme at index 49: it lies between 20 and 80 too, so the shape
    // counts as lying, and the interior points spread along x.
    u.y.back() = 4000;
    startPoints(u.fit(), 4, px, py);
    EXPECT_FLOAT_EQ(px[1], 3000 + (u.x[49] - 3000) / 4);
}

TEST(FitDirections, WeightedOffsetsNearTheStart) {
    // Curve: the points (j, 0), j = 0..100. Data: (j, j). The interior point (2, -0.1) is
    // nearest to curve point f = 2, whose nearest data point is g = 1 (distance^2 2). Pairs:
    // (1, 2) w3: (-1, 1); (4, 5) w3: (-1, 4); f - 3 and f - 6 fail; (7, 8) w2: (-1, 7).
    // dx = -8 / 8 = -1, dy = (3 + 12 + 14) / 8 = 3.625.
    std::vector<float> cx, cy;
    Data d;
    for (int j = 0; j <= 100; ++j) {
        cx.push_back(static_cast<float>(j));
        cy.push_back(0);
        d.x.push_back(static_cast<float>(j));
        d.y.push_back(static_cast<float>(j));
    }
    const float px[3] = {0, 2, 100}, py[3] = {0, -0.1f, 0};
    float dx[3] = {}, dy[3] = {};
    fitDirections(px, py, 2, cx.data(), cy.data(), 100, d.fit(), dx, dy);
    EXPECT_FLOAT_EQ(dx[1], -1);
    EXPECT_FLOAT_EQ(dy[1], 3.625f);
}

// Runs a fit and records the control points after every pass.
struct Recorded {
    FitOutcome out;
    std::vector<std::vector<float>> xs, ys;
};

Recorded runRecorded(bool error, const Data& d, FitSettings s, FitFrame f = {},
                     FitStart start = {}) {
    Recorded r;
    FitHooks h;
    h.started = [&](const std::vector<float>& px, const std::vector<float>& py, bool) {
        r.xs.push_back(px);
        r.ys.push_back(py);
    };
    h.display = [&](const std::vector<float>& px, const std::vector<float>& py) {
        r.xs.push_back(px);
        r.ys.push_back(py);
    };
    r.out = error ? errorFit(d.fit(), s, f, start, h) : quickFit(d.fit(), s, f, start, h);
    return r;
}

TEST(ErrorFit, StepsStayWithinTheLimits) {
    // Few points start on a flat line through the arch: large local errors, so the 300 * zoom
    // limit is what holds the steps back.
    const Data d = arch(40);
    for (float zoom : {1.0f, 0.5f}) {
        FitSettings s;
        s.n = 4, s.passes = 10, s.allowance = 0, s.constrainSlope = false;
        FitFrame f;
        f.zoom = zoom;
        const Recorded r = runRecorded(true, d, s, f);
        ASSERT_TRUE(r.out.ok) << r.out.reason;
        double longest = 0;
        for (size_t p = 1; p < r.xs.size(); ++p)
            for (int k = 1; k < 4; ++k)
                longest = std::max(longest, std::hypot(double(r.xs[p][k]) - r.xs[p - 1][k],
                                                       double(r.ys[p][k]) - r.ys[p - 1][k]));
        EXPECT_LE(longest, 300 * zoom * 1.0001) << zoom;
        EXPECT_GT(longest, 100 * zoom) << zoom;  // the limit was reached, not avoided
    }
}

TEST(ErrorFit, ResultIsTheBestPassNotTheLast) {
    const Data d = arch(40);
    FitSettings s;
    s.n = 4, s.passes = 30, s.allowance = 0, s.constrainSlope = false;
    const Recorded r = runRecorded(true, d, s);
    ASSERT_TRUE(r.out.ok);
    EXPECT_EQ(r.out.marker, " 05");
    bool seen = false;
    for (size_t p = 0; p < r.xs.size(); ++p)
        if (r.xs[p] == r.out.px && r.ys[p] == r.out.py) seen = true;
    EXPECT_TRUE(seen) << "the result is one of the sets the passes produced";
    EXPECT_FALSE(r.xs.back() == r.out.px && r.ys.back() == r.out.py);
    // The reported error is the measure of the result itself.
    std::vector<float> cx, cy;
    buildBinomialRow(4);
    curvePoints(r.out.px.data(), r.out.py.data(), 4, 100, true, cx, cy);
    EXPECT_FLOAT_EQ(r.out.error, averageFitError(cx.data(), cy.data(), 100, d.x.data(), d.y.data(),
                                                 d.fit().last));
}

TEST(ErrorFit, LocksAndSlopeHoldTheirCoordinates) {
    const Data d = arch(40);
    FitSettings s;
    s.n = 5, s.passes = 8, s.allowance = 0, s.lockX = true, s.constrainSlope = false;
    Recorded r = runRecorded(true, d, s);
    ASSERT_TRUE(r.out.ok);
    for (size_t p = 1; p < r.xs.size(); ++p)
        for (int k = 1; k < 5; ++k) EXPECT_EQ(r.xs[p][k], r.xs[0][k]);

    s.lockX = false, s.lockY = true;
    r = runRecorded(true, d, s);
    for (size_t p = 1; p < r.xs.size(); ++p)
        for (int k = 1; k < 5; ++k) EXPECT_EQ(r.ys[p][k], r.ys[0][k]);

    // Slope box with the x lock: the inner points move only in y, the end neighbours only along
    // the first and last data segments.
    s.lockX = true, s.lockY = false, s.constrainSlope = true;
    r = runRecorded(true, d, s);
    ASSERT_GT(r.xs.size(), 2u);
    const std::vector<float>& first = r.xs[1];  // after pass 0
    const std::vector<float>& firstY = r.ys[1];
    const double t0x = d.x[1] - d.x[0], t0y = d.y[1] - d.y[0];
    for (size_t p = 2; p < r.xs.size(); ++p) {
        const double mx = r.xs[p][1] - first[1], my = r.ys[p][1] - firstY[1];
        EXPECT_NEAR(mx * t0y - my * t0x, 0, 1e-2 * std::hypot(t0x, t0y) * (1 + std::hypot(mx, my)));
        for (int k = 2; k < 4; ++k) EXPECT_EQ(r.xs[p][k], first[k]);
    }
}

TEST(ErrorFit, StartWithinTheAllowanceMovesNothing) {
    const Data d = arch(100);
    FitSettings s;
    s.n = 3, s.passes = 20, s.allowance = 1000, s.constrainSlope = false;  // far above the error
    const Recorded r = runRecorded(true, d, s);
    ASSERT_TRUE(r.out.ok);
    EXPECT_EQ(r.out.marker, " 04-0");
    EXPECT_EQ(r.out.passesRun, 0);
    EXPECT_EQ(r.xs.size(), 1u);  // no pass displayed
    std::vector<float> px, py;
    startPoints(d.fit(), 3, px, py);
    EXPECT_EQ(r.out.px, px);
    EXPECT_EQ(r.out.py, py);
}

TEST(ErrorFit, CoincidentNeighboursLeaveThePointForThatPass) {
    // Continued fit where p0 and p2 share x and p1 lies halfway in y: the normal of point 1 has
    // no length in the first pass, so point 1 stays there; the fit goes on.
    Data d;
    for (int i = 0; i < 30; ++i) {
        d.x.push_back(static_cast<float>(1000 + 100 * i));
        d.y.push_back(4000);
    }
    FitSettings s;
    s.n = 3, s.passes = 3, s.allowance = 0, s.constrainSlope = false;
    FitStart start;
    start.restart = false;
    start.ctrlX = {1000, 2000, 1000, 3900};
    start.ctrlY = {4000, 4300, 4600, 4000};
    const Recorded r = runRecorded(true, d, s, {}, start);
    ASSERT_TRUE(r.out.ok) << r.out.reason;
    EXPECT_EQ(r.xs[1][1], 2000);
    EXPECT_EQ(r.ys[1][1], 4300);
    EXPECT_NE(r.xs[1][2], 1000.0f);  // its neighbour did move
    for (const auto& set : r.xs)
        for (float v : set) EXPECT_TRUE(std::isfinite(v));
}

TEST(ErrorFit, ARepeatedFirstDataPointHoldsTheSlopePoint) {
    Data d = arch(40);
    d.x.insert(d.x.begin(), d.x[0]);
    d.y.insert(d.y.begin(), d.y[0]);
    FitSettings s;
    s.n = 4, s.passes = 5, s.allowance = 0, s.constrainSlope = true;
    const Recorded r = runRecorded(true, d, s);
    ASSERT_TRUE(r.out.ok) << r.out.reason;
    for (size_t p = 2; p < r.xs.size(); ++p) {
        EXPECT_EQ(r.xs[p][1], r.xs[1][1]);
        EXPECT_EQ(r.ys[p][1], r.ys[1][1]);
    }
    for (float v : r.out.px) EXPECT_TRUE(std::isfinite(v));
}

TEST(ErrorFit, FaultsEndTheFitAtTheirStage) {
    const Data d = arch(40);
    FitSettings s;
    s.n = 4, s.passes = 5, s.allowance = 0;
    // Two segments for four points: the first window is 0..0 and measures nothing.
    FitFrame f;
    f.segments = 2;
    FitOutcome out = errorFit(d.fit(), s, f, {});
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.marker, " 03");

    // Data whose first segment is almost upright in twips: the slope of the error measure
    // overflows single range.
    Data steep;
    steep.x = {0, 1e-38f};
    steep.y = {0, 3000};
    s.n = 3;
    out = errorFit(steep.fit(), s, FitFrame{}, {});
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.marker, " 03");
    out = quickFit(steep.fit(), s, FitFrame{}, {});
    EXPECT_TRUE(out.ok);
    EXPECT_FALSE(out.errorMeasured);
}

TEST(QuickFit, PassesAndEnds) {
    const Data d = arch(80);
    FitSettings s;
    s.n = 4, s.passes = 20, s.allowance = 0;
    const Recorded r = runRecorded(false, d, s);
    ASSERT_TRUE(r.out.ok);
    EXPECT_EQ(r.out.passesRun, 21);
    EXPECT_EQ(r.xs.size(), 22u);  // the start and 21 passes
    EXPECT_EQ(r.out.px[0], d.x[0]);
    EXPECT_EQ(r.out.py[4], d.y.back());
    ASSERT_TRUE(r.out.errorMeasured);
    // Better than the start set.
    std::vector<float> cx, cy;
    buildBinomialRow(4);
    curvePoints(r.xs[0].data(), r.ys[0].data(), 4, 100, true, cx, cy);
    EXPECT_LT(r.out.error, averageFitError(cx.data(), cy.data(), 100, d.x.data(), d.y.data(), 79));
}

TEST(MaxDeviation, DistanceToThePolyline) {
    const float cx[3] = {0, 10, 10}, cy[3] = {0, 0, 10};
    const float dx[4] = {5, 12, 10, -3}, dy[4] = {2, 5, 10, -4};
    // (5,2): 2 from the first leg; (12,5): 2 from the second; (10,10) on it; (-3,-4): 5 from
    // the start.
    EXPECT_DOUBLE_EQ(maxDeviation(dx, dy, 4, cx, cy, 3), 5.0);
    EXPECT_DOUBLE_EQ(maxDeviation(dx, dy, 3, cx, cy, 3), 2.0);
}

}  // namespace
}  // namespace talven
