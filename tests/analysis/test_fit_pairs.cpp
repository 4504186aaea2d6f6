// The quick form of the fits' measure against the scan it replaces: the same pairs, step by
// step with the carry-over, and the same average bit for bit, on data sets made to trip it:
// many equal distances, repeated points, points on one x, a single point, queries from far away
// (beyond the scan's start value) and jumps between distant curve points.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/fit_measure.h"
#include "analysis/fit_pairs.h"

namespace talven {
namespace {

struct Data {
    const char* name;
    std::vector<float> x, y;
};

std::vector<Data> dataSets() {
    std::vector<Data> sets;
    Data grid{"grid of equal spacings", {}, {}};
    for (int j = 0; j < 60; ++j) {
        grid.x.push_back(static_cast<float>(4000 + 7 * (j % 8)));
        grid.y.push_back(static_cast<float>(3000 + 5 * (j / 8) + (j % 3)));
    }
    sets.push_back(grid);
    Data arch{"arch with repeated points", {}, {}};
    for (int j = 0; j < 120; ++j) {
        const double u = (j / 2) / 59.0;  // every point twice
        arch.x.push_back(static_cast<float>(2000 + 3000 * u));
        arch.y.push_back(static_cast<float>(4000 - 1500 * std::sin(3.14159265 * u)));
    }
    sets.push_back(arch);
    Data loop{"closed loop (C shape and back)", {}, {}};
    for (int j = 0; j < 200; ++j) {
        const double a = 6.2831853 * j / 199;
        loop.x.push_back(static_cast<float>(4000 + 1200 * std::cos(a)));
        loop.y.push_back(static_cast<float>(3500 + 900 * std::sin(a)));
    }
    sets.push_back(loop);
    Data upright{"all on one x", {}, {}};
    for (int j = 0; j < 40; ++j) {
        upright.x.push_back(3000);
        upright.y.push_back(static_cast<float>(1000 + 37 * j - (j % 4) * 11));
    }
    sets.push_back(upright);
    sets.push_back({"one point", {3000}, {2000}});
    return sets;
}

// Query points: near the data, on data points, on the midpoints between them, and now and then
// far off (also beyond 9999999, where the scan finds nothing nearer than its start value).
std::vector<float> queries(const Data& d, uint32_t seed, std::vector<float>& qy) {
    std::vector<float> qx;
    qy.clear();
    uint32_t state = seed;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 16777216.0;
    };
    const int L = static_cast<int>(d.x.size()) - 1;
    for (int i = 0; i < 2000; ++i) {
        const int j = static_cast<int>(next() * (L + 1)) % (L + 1);
        const int k = (j + 1) % (L + 1);
        const double r = next();
        if (i % 97 == 13) {
            qx.push_back(static_cast<float>(2e7 * (next() - 0.5)));
            qy.push_back(static_cast<float>(2e7 * (next() - 0.5)));
        } else if (r < 0.2) {
            qx.push_back(d.x[j]);
            qy.push_back(d.y[j]);
        } else if (r < 0.4) {
            qx.push_back((d.x[j] + d.x[k]) / 2);
            qy.push_back((d.y[j] + d.y[k]) / 2);
        } else {
            qx.push_back(static_cast<float>(d.x[j] + 200 * (next() - 0.5) * (i % 2 ? 1 : 0.01)));
            qy.push_back(static_cast<float>(d.y[j] + 200 * (next() - 0.5)));
        }
    }
    return qx;
}

TEST(PairScan, FindsThePairsOfTheScan) {
    for (const Data& d : dataSets()) {
        SCOPED_TRACE(d.name);
        const int last = static_cast<int>(d.x.size()) - 1;
        const PairScan scan(d.x.data(), d.y.data(), last);
        std::vector<float> qy;
        const std::vector<float> qx = queries(d, 7, qy);
        int b = 0, c = 0, sb = 0, sc = 0;
        for (size_t i = 0; i < qx.size(); ++i) {
            nearestPair(qx[i], qy[i], d.x.data(), d.y.data(), last, b, c);
            scan.pair(qx[i], qy[i], sb, sc);
            ASSERT_EQ(sb, b) << i;
            ASSERT_EQ(sc, c) << i;
        }
    }
}

TEST(PairScan, AveragesAsTheMeasureDoes) {
    for (const Data& d : dataSets()) {
        SCOPED_TRACE(d.name);
        const int last = static_cast<int>(d.x.size()) - 1;
        const PairScan scan(d.x.data(), d.y.data(), last);
        std::vector<float> qy;
        const std::vector<float> qx = queries(d, 11, qy);
        // Stretches of 101 query points as curves: index 0 is skipped by both.
        for (size_t start = 0; start + 101 <= qx.size(); start += 101) {
            float expected = 0;
            bool faulted = false;
            try {
                expected =
                    averageFitError(&qx[start], &qy[start], 100, d.x.data(), d.y.data(), last);
            } catch (const FitFault&) {
                faulted = true;
            }
            if (faulted) {
                EXPECT_THROW(scan.average(&qx[start], &qy[start], 100), FitFault);
            } else {
                EXPECT_EQ(scan.average(&qx[start], &qy[start], 100), expected) << start;
            }
        }
    }
}

TEST(PairScan, RefusesWhatTheMeasureRefuses) {
    const std::vector<float> x{0, 10, 20}, y{0, 0, 10};
    const PairScan scan(x.data(), y.data(), 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int b = 0, c = 0;
    EXPECT_THROW(scan.pair(nan, 1, b, c), FitFault);
    EXPECT_THROW(scan.pair(1, std::numeric_limits<float>::infinity(), b, c), FitFault);
    const std::vector<float> cx{0, 5, nan}, cy{0, 3, 4};
    EXPECT_THROW(scan.average(cx.data(), cy.data(), 2), FitFault);
    const PairScan empty(x.data(), y.data(), -1);
    EXPECT_THROW(empty.average(cx.data(), cy.data(), 1), FitFault);
}

}  // namespace
}  // namespace talven
