// The least-squares fit on a table of data sets: never worse than its start sets, ends on the
// data's ends, locks and end tangents held, finite results; the airfoil figure it must reach;
// the classical cubic quarter circle as an independent quality bound; and the requests it
// refuses.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/fit_cases.h"
#include "analysis/fit_measure.h"
#include "analysis/least_squares_fit.h"

namespace talven {
namespace {

using fitcases::WorldPoints;

// The measure of a control point set, as the fits form it: the 101 points of the curve.
float measureOf(const std::vector<float>& x, const std::vector<float>& y, const DataShape& d,
                bool bezier = true) {
    const int n = static_cast<int>(x.size()) - 1;
    buildBinomialRow(static_cast<int16_t>(n));
    std::vector<float> cx, cy;
    curvePoints(x.data(), y.data(), n, kSegments, bezier, cx, cy);
    return averageFitError(cx.data(), cy.data(), kSegments, d.shapeX.data(), d.shapeY.data(),
                           d.shapeLast);
}

// A start set as the fits build one for a restart with many points: the ends and the data points
// at the nearest indices to k * L / N; with the slope box, the second and second-last points put
// on the end tangents the fits' way (x = a * y + b keeping y, or the end point's y when the
// tangent is horizontal).
void startSet(const DataShape& d, int count, bool slope, std::vector<float>& x,
              std::vector<float>& y) {
    const int N = count - 1, L = d.shapeLast;
    x.assign(count, 0);
    y.assign(count, 0);
    for (int k = 0; k <= N; ++k) {
        const int j = static_cast<int>(std::nearbyint(static_cast<double>(k) * L / N));
        x[k] = d.shapeX[j];
        y[k] = d.shapeY[j];
    }
    if (!slope) return;
    const auto place = [&](int k, int a, int b) {
        if (d.shapeY[a] != d.shapeY[b]) {
            const double s = (static_cast<double>(d.shapeX[b]) - d.shapeX[a]) /
                             (static_cast<double>(d.shapeY[b]) - d.shapeY[a]);
            x[k] = static_cast<float>(s * y[k] + d.shapeX[b] - s * d.shapeY[b]);
        } else {
            y[k] = d.shapeY[a];
        }
    };
    place(1, 0, 1);
    if (N - 1 != 1) place(N - 1, L - 1, L);
}

// Distance (twips) of point (x, y) from the line through data points a and b.
double offTangent(const DataShape& d, int a, int b, float x, float y) {
    const double ex = d.shapeX[b] - d.shapeX[a], ey = d.shapeY[b] - d.shapeY[a];
    return std::fabs((x - d.shapeX[a]) * ey - (y - d.shapeY[a]) * ex) / std::hypot(ex, ey);
}

struct FitCase {
    const char* name;
    WorldPoints data;
    int count;
    bool lockX, lockY, slope, bezier;
};

TEST(LeastSquaresFit, TableOfDataSetsKeepsItsPromises) {
    const double pi = fitcases::kPi;
    const FitCase cases[] = {
        {"airfoil upper, free ends", fitcases::naca2412Upper(), 6, false, false, false, true},
        {"airfoil lower, tangents", fitcases::nacaSurface(0.02, 0.4, 0.12, 121, false), 7, false,
         false, true, true},
        {"half sine", fitcases::halfSine(60), 5, false, false, true, true},
        {"half sine, x locked", fitcases::halfSine(60), 5, true, false, false, true},
        {"half sine, y locked", fitcases::halfSine(60), 6, false, true, false, true},
        {"half sine, both locks: x wins", fitcases::halfSine(60), 5, true, true, true, true},
        {"quarter circle", fitcases::arc(40, 0, pi / 2, 50), 4, false, false, true, true},
        {"noisy sine", fitcases::noisySine(150), 8, false, false, true, true},
        {"straight line", fitcases::straightLine(20), 4, false, false, true, true},
        {"sharp corner", fitcases::sharpCorner(41), 5, false, false, false, true},
        {"C shape", fitcases::arc(40, pi / 3, 5 * pi / 3, 80), 7, false, false, true, true},
        {"C shape, twelve points", fitcases::arc(40, pi / 3, 5 * pi / 3, 200), 12, false, false,
         false, true},
        {"half sine, Lagrange form", fitcases::halfSine(60), 5, false, false, false, false},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DataShape d = fitcases::toShape(c.data);
        const int L = d.shapeLast, N = c.count - 1;
        LeastSquaresRequest req;
        req.count = c.count;
        req.lockX = c.lockX;
        req.lockY = c.lockY;
        req.constrainSlope = c.slope;
        req.bezier = c.bezier;
        // The request gets the start set as it stands; the fit puts it on the tangents itself,
        // and must end no worse than the set placed there.
        std::vector<float> placedX, placedY;
        startSet(d, c.count, false, req.startX, req.startY);
        startSet(d, c.count, c.slope, placedX, placedY);
        const float startError = measureOf(placedX, placedY, d, c.bezier);

        int calls = 0, lastDone = -1, lastTotal = 0;
        bool monotone = true;
        const LeastSquaresResult r = leastSquaresFit(d, req, [&](int done, int total) {
            monotone = monotone && done >= lastDone && done <= total;
            lastDone = done;
            lastTotal = total;
            ++calls;
        });
        ASSERT_EQ(r.ctrlX.size(), size_t(c.count));
        ASSERT_EQ(r.ctrlY.size(), size_t(c.count));
        for (int i = 0; i <= N; ++i) {
            ASSERT_TRUE(std::isfinite(r.ctrlX[i]) && std::isfinite(r.ctrlY[i])) << i;
        }
        ASSERT_TRUE(std::isfinite(r.error));
        EXPECT_EQ(r.error, measureOf(r.ctrlX, r.ctrlY, d, c.bezier));
        EXPECT_LE(r.error, startError);
        EXPECT_TRUE(monotone);
        EXPECT_GT(calls, 0);
        EXPECT_EQ(lastDone, lastTotal);

        EXPECT_EQ(r.ctrlX[0], d.shapeX[0]);
        EXPECT_EQ(r.ctrlY[0], d.shapeY[0]);
        EXPECT_EQ(r.ctrlX[N], d.shapeX[L]);
        EXPECT_EQ(r.ctrlY[N], d.shapeY[L]);
        for (int i = 1; i < N; ++i) {
            if (c.slope && (i == 1 || i == N - 1)) continue;
            if (c.lockX) {
                EXPECT_EQ(r.ctrlX[i], req.startX[i]) << i;
            } else if (c.lockY) {
                EXPECT_EQ(r.ctrlY[i], req.startY[i]) << i;
            }
        }
        if (c.slope) {
            EXPECT_LT(offTangent(d, 0, 1, r.ctrlX[1], r.ctrlY[1]), 0.01);
            EXPECT_LT(offTangent(d, L - 1, L, r.ctrlX[N - 1], r.ctrlY[N - 1]), 0.01);
        }
    }
}

// NACA 2412 upper surface, 121 cosine-spaced stations, 6 control points, free ends: the best
// fit known has an average error of 0.00215 world units; 0.0027 is the mark to reach.
TEST(LeastSquaresFit, ReachesTheAirfoilMark) {
    const DataShape d = fitcases::toShape(fitcases::naca2412Upper());
    LeastSquaresRequest req;
    req.count = 6;
    req.constrainSlope = false;
    startSet(d, 6, false, req.startX, req.startY);
    const LeastSquaresResult r = leastSquaresFit(d, req, {});
    EXPECT_LE(r.error / fitcases::kTwips, 0.0027);
}

// Known good curves as yardsticks: the classical cubic quarter circle (inner points at
// 4/3 (sqrt 2 - 1) of the radius along the end tangents) and evenly spaced points on a straight
// line. The fits' measure takes the first curve point nearest the first data point by its height
// difference alone, so even these are not at 0; the fit must do at least as well as they do.
// Free ends: the classical curve's tangents are the circle's, not the chords of the data.
TEST(LeastSquaresFit, AtLeastAsGoodAsKnownCurves) {
    const double R = 40, k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0);
    const auto cx = [](double wx) { return static_cast<float>(fitcases::kOriginX + wx * 30); };
    const auto cy = [](double wy) { return static_cast<float>(fitcases::kOriginY - wy * 30); };
    const DataShape arc = fitcases::toShape(fitcases::arc(R, 0, fitcases::kPi / 2, 91));
    const std::vector<float> ax{cx(R), cx(R), cx(k * R), cx(0)}, ay{cy(0), cy(k * R), cy(R), cy(R)};
    LeastSquaresRequest req;
    req.count = 4;
    req.constrainSlope = false;
    const float classical = measureOf(ax, ay, arc);
    EXPECT_LE(leastSquaresFit(arc, req, {}).error, classical);
    EXPECT_LT(classical / fitcases::kTwips, 0.05);  // the yardstick itself is a close fit

    const DataShape line = fitcases::toShape(fitcases::straightLine(30));
    std::vector<float> lx, ly;
    for (int i = 0; i <= 4; ++i) {  // the data run from (-40, -10) to (40, 20)
        lx.push_back(cx(-40 + 20.0 * i));
        ly.push_back(cy(-10 + 7.5 * i));
    }
    req.count = 5;
    EXPECT_LE(leastSquaresFit(line, req, {}).error, measureOf(lx, ly, line));
}

// Three points with both tangents held leave the middle point one place: where the tangents
// cross. The legs of the corner meet at (0, 40), so both tangents cross there.
TEST(LeastSquaresFit, MiddlePointOnBothTangentsSitsWhereTheyCross) {
    const DataShape d = fitcases::toShape(fitcases::sharpCorner(41));
    LeastSquaresRequest req;
    req.count = 3;
    req.constrainSlope = true;
    const LeastSquaresResult r = leastSquaresFit(d, req, {});
    EXPECT_NEAR(r.ctrlX[1], fitcases::kOriginX + 0 * fitcases::kTwips, 0.01);
    EXPECT_NEAR(r.ctrlY[1], fitcases::kOriginY - 40 * fitcases::kTwips, 0.01);
}

// Another method's result handed in as a further start set: the fit never ends worse than it.
TEST(LeastSquaresFit, NeverWorseThanAGivenSet) {
    const DataShape sine = fitcases::toShape(fitcases::noisySine(120));
    LeastSquaresRequest req;
    req.count = 7;
    req.constrainSlope = false;
    const LeastSquaresResult first = leastSquaresFit(sine, req, {});
    req.extraX.push_back(first.ctrlX);
    req.extraY.push_back(first.ctrlY);
    EXPECT_LE(leastSquaresFit(sine, req, {}).error, first.error);
}

// Degenerate data still give finite control points with the ends on the data's ends: two equal
// first points or all points equal (a tangent through one point is taken as horizontal), and
// just two data points for twelve control points.
TEST(LeastSquaresFit, DegenerateDataStayFinite) {
    DataShape twice = fitcases::toShape(fitcases::halfSine(40));
    twice.shapeX[1] = twice.shapeX[0];
    twice.shapeY[1] = twice.shapeY[0];
    DataShape one;
    one.shapeX.assign(5, 1000.0f);
    one.shapeY.assign(5, 2000.0f);
    one.shapeLast = 4;
    const DataShape two = fitcases::toShape(fitcases::straightLine(2));
    const struct {
        const DataShape* d;
        int count;
        bool horizontalStart;
    } cases[] = {{&twice, 5, true}, {&one, 5, true}, {&two, 12, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d->shapeLast);
        LeastSquaresRequest req;
        req.count = c.count;
        const LeastSquaresResult r = leastSquaresFit(*c.d, req, {});
        ASSERT_EQ(r.ctrlX.size(), size_t(c.count));
        for (int i = 0; i < c.count; ++i) {
            EXPECT_TRUE(std::isfinite(r.ctrlX[i]) && std::isfinite(r.ctrlY[i])) << i;
        }
        EXPECT_TRUE(std::isfinite(r.error));
        EXPECT_EQ(r.ctrlX[0], c.d->shapeX[0]);
        EXPECT_EQ(r.ctrlY[c.count - 1], c.d->shapeY[c.d->shapeLast]);
        if (c.horizontalStart) {
            EXPECT_EQ(r.ctrlY[1], c.d->shapeY[0]);
        }
    }
}

TEST(LeastSquaresFit, RefusesWhatCannotBeFitted) {
    const DataShape d = fitcases::toShape(fitcases::halfSine(20));
    LeastSquaresRequest req;
    for (int count : {2, 14}) {
        req.count = count;
        EXPECT_THROW(leastSquaresFit(d, req, {}), FitFault) << count;
    }
    req.count = 4;
    req.startX.assign(3, 0);
    req.startY.assign(3, 0);
    EXPECT_THROW(leastSquaresFit(d, req, {}), FitFault);
    req.startX.clear();
    req.startY.clear();
    req.extraX.push_back(std::vector<float>(4, 0));
    EXPECT_THROW(leastSquaresFit(d, req, {}), FitFault);  // x without y
    req.extraX.clear();

    DataShape single = d;
    single.shapeLast = 0;
    EXPECT_THROW(leastSquaresFit(single, req, {}), FitFault);
    DataShape broken = d;
    broken.shapeY[7] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(leastSquaresFit(broken, req, {}), FitFault);
    DataShape shortArrays = d;
    shortArrays.shapeLast = static_cast<int16_t>(d.shapeX.size());
    EXPECT_THROW(leastSquaresFit(shortArrays, req, {}), FitFault);
}

}  // namespace
}  // namespace talven

namespace talven {
namespace {

// A curve with one point more can draw every curve of the fewer points (degree elevation), so
// the fit with more points must never end worse than the fit with fewer. The chain of counts is
// walked as a user would: 3, 4, 5, ... points on the same data.
TEST(LeastSquaresFit, NeverWorseWithMorePoints) {
    const struct {
        const char* name;
        WorldPoints data;
        int from, to;
        bool slope;
    } cases[] = {
        {"cosine bump, free ends", fitcases::cosineBump(60), 3, 7, false},
        {"airfoil lower surface, tangents", fitcases::nacaSurface(0.02, 0.4, 0.12, 81, false), 4, 7,
         true},
        {"corner, tangents", fitcases::sharpCorner(41), 4, 6, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DataShape d = fitcases::toShape(c.data);
        float previous = 0;
        for (int count = c.from; count <= c.to; ++count) {
            LeastSquaresRequest req;
            req.count = count;
            req.constrainSlope = c.slope;
            const float e = leastSquaresFit(d, req, {}).error;
            // The raised curve is the same curve, evaluated in single precision from other
            // control points. Its curve points differ in the last places, and where one of them
            // sits on the border between two pairs of data points the measure steps: equal to a
            // ten-thousandth, not bit for bit.
            if (count > c.from) {
                EXPECT_LE(e, previous * (1 + 1e-4f)) << count << " points";
            }
            previous = e;
        }
    }
}

// The measure takes each curve point's distance to the line through its nearest data points, a
// line without end: a curve that runs along the line through the last two data points, far past
// the data, scores as if it lay on them. On noisy data and a sharp corner the search used to
// return such curves, running hundreds of world units off the data. A fit must stay with the
// data: every point of its curve within a twentieth of the data's extent of some data point.
TEST(LeastSquaresFit, StaysWithTheData) {
    const struct {
        const char* name;
        WorldPoints data;
        int count;
        bool slope;
    } cases[] = {
        {"noisy sine, 11 points, free ends", fitcases::noisySine(60), 11, false},
        {"noisy sine, 8 points, tangents", fitcases::noisySine(60), 8, true},
        {"corner, 11 points, free ends", fitcases::sharpCorner(41), 11, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DataShape d = fitcases::toShape(c.data);
        LeastSquaresRequest req;
        req.count = c.count;
        req.constrainSlope = c.slope;
        const LeastSquaresResult r = leastSquaresFit(d, req, {});
        EXPECT_EQ(r.error, measureOf(r.ctrlX, r.ctrlY, d));
        const auto [x0, x1] = std::minmax_element(d.shapeX.begin(), d.shapeX.end());
        const auto [y0, y1] = std::minmax_element(d.shapeY.begin(), d.shapeY.end());
        const double limit = std::max(*x1 - *x0, *y1 - *y0) / 20.0;
        const double farthest = fitcases::farthestFromData(d, r.ctrlX, r.ctrlY);
        EXPECT_LE(farthest, limit) << "world units: " << farthest / fitcases::kTwips;
    }
}

// The deeper search the benchmarks ask for (warped starts after the usual search) only adds
// to what the usual search finds: never worse, with the measure reported exactly, and its
// curve kept with the data. On the cosine bump with 8 points and free ends it finds a deeper
// minimum than the usual search (0.00568 world units with 60 warps, against 0.00605).
TEST(LeastSquaresFit, DeeperSearchOnlyAdds) {
    const DataShape d = fitcases::toShape(fitcases::cosineBump(60));
    LeastSquaresRequest req;
    req.count = 8;
    req.constrainSlope = false;
    const LeastSquaresResult usual = leastSquaresFit(d, req, {});
    req.warps = 60;
    const LeastSquaresResult deeper = leastSquaresFit(d, req, {});
    EXPECT_EQ(deeper.error, measureOf(deeper.ctrlX, deeper.ctrlY, d));
    EXPECT_LT(deeper.error, usual.error)
        << usual.error / fitcases::kTwips << " " << deeper.error / fitcases::kTwips;
    const double farthest = fitcases::farthestFromData(d, deeper.ctrlX, deeper.ctrlY);
    EXPECT_LE(farthest, 100 * fitcases::kTwips / 20)
        << "world units: " << farthest / fitcases::kTwips;
}

// A fit asked to reproduce the data at least as closely as another (the benchmarks' yardstick)
// keeps to that: its curve's RMS true distance within the limit and no hook at either end, its
// error its measure; and a limit no curve of the count can meet is refused.
TEST(LeastSquaresFit, HeldToAnRmsLimit) {
    const DataShape d = fitcases::toShape(fitcases::sineWave(80));
    LeastSquaresRequest req;
    req.count = 9;
    const LeastSquaresResult usual = leastSquaresFit(d, req, {});
    req.rmsLimit = fitcases::rmsFromCurve(d, usual.ctrlX, usual.ctrlY);
    req.warps = 20;
    const LeastSquaresResult held = leastSquaresFit(d, req, {});
    EXPECT_LE(fitcases::rmsFromCurve(d, held.ctrlX, held.ctrlY), req.rmsLimit);
    EXPECT_EQ(held.error, measureOf(held.ctrlX, held.ctrlY, d));
    const size_t n = held.ctrlX.size() - 1, L = d.shapeLast;
    const auto ahead = [&](size_t a, size_t b, size_t j, size_t k) {
        return (held.ctrlX[b] - held.ctrlX[a]) * (d.shapeX[k] - d.shapeX[j]) +
                   (held.ctrlY[b] - held.ctrlY[a]) * (d.shapeY[k] - d.shapeY[j]) >=
               0;
    };
    EXPECT_TRUE(ahead(0, 1, 0, 1));
    EXPECT_TRUE(ahead(n - 1, n, L - 1, L));

    req.rmsLimit = 1e-6;
    EXPECT_THROW(leastSquaresFit(d, req, {}), FitFault);
}

// Three rows of the ratio table (bench_fit_ratio): the fit comes within 10 % of the best figure
// known (world units). The cosine bump's 0.00582 is the best fit known when its fault was found
// (the fit then stopped at 0.00733); the other two are the least figures the reference search of
// tests/analysis/fit_reference.h reached in runs of bench_fit_ratio (40 random starts of a
// (1+1) evolution strategy with covariance adaptation, 4,000 measures each, the best ten and the
// fit's result polished with 16,000 measures, 20 hops from the best). The airfoil's lower surface
// with 8 points is turned at the nose with two control points by its best fit known (0.000706,
// the deeper search's figure); fits that start only from fixed parameters stop at 0.00149 with
// one.
TEST(LeastSquaresFit, WithinATenthOfTheBestKnownFit) {
    const struct {
        const char* name;
        WorldPoints data;
        int count;
        bool slope;
        double best;
    } cases[] = {
        {"cosine bump, 8 points, free ends", fitcases::cosineBump(60), 8, false, 0.00582},
        {"airfoil upper surface, 6 points, free ends", fitcases::naca2412Upper(), 6, false,
         0.00205978},
        {"noisy sine, 8 points, tangents", fitcases::noisySine(150), 8, true, 0.10956},
        {"airfoil lower surface, 8 points, tangents",
         fitcases::nacaSurface(0.02, 0.4, 0.12, 121, false), 8, true, 0.000706112},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LeastSquaresRequest req;
        req.count = c.count;
        req.constrainSlope = c.slope;
        const LeastSquaresResult r = leastSquaresFit(fitcases::toShape(c.data), req, {});
        EXPECT_LE(r.error / fitcases::kTwips, 1.10 * c.best);
    }
}

}  // namespace
}  // namespace talven
