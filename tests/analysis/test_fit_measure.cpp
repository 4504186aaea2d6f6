// The fit error measures on small data sets whose errors are worked out by hand: which data
// points span the reference line, the carry-over of that pair between curve points, the mean
// height when the pair shares one x, and the faults that must not pass as a figure.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/fit_measure.h"

namespace talven {
namespace {

struct Points {
    std::vector<float> x, y;
    int last() const { return static_cast<int>(x.size()) - 1; }
};

// Data (0,0), (10,0), (20,10): a flat stretch and a 45-degree one.
const Points kBend{{0, 10, 20}, {0, 0, 10}};

TEST(PointDistance, IsTheEuclideanDistance) {
    EXPECT_FLOAT_EQ(pointDistance(1, 2, 4, 6), 5.0f);
    EXPECT_FLOAT_EQ(pointDistance(-3, 0, 0, -4), 5.0f);
    EXPECT_FLOAT_EQ(pointDistance(7, 7, 7, 7), 0.0f);
}

struct MeasureCase {
    const char* name;
    Points data;
    Points curve;  // index 0 is skipped by averageFitError
    double expected;
};

// Hand-worked scans (running minimum from 9999999, strictly nearer replaces):
//  - (5,3): data 0 at 5.83 takes b; data 1 at the same distance does not replace it, so b = c = 0,
//    one x: |0 - 3| = 3. (15,4): b = 1, c = 0, line y = 0: 4. Mean 3.5.
//  - (19,10): b = 2, c = 1, line y = x - 10: 1/sqrt(2). (1,1): data 0 is nearest, so c keeps the
//    b of the previous curve point (2), line y = x/2: 0.5/sqrt(1.25). Mean of the two.
//  - data (0,0), (0,6), (5,0) and (1,4): b = 1, c = 0 share x = 0: |(6 + 0)/2 - 4| = 1.
//  - data (0,0), (10,10): (10,0) and (0,10) are 10 from both, so the tie leaves b = c = 0 and
//    each error is the height difference from data 0: 0 and 10. Mean 5.
TEST(AverageFitError, HandWorkedCases) {
    const MeasureCase cases[] = {
        {"flat then corner", kBend, {{0, 5, 15}, {0, 3, 4}}, 3.5},
        {"pair carried over",
         kBend,
         {{0, 19, 1}, {0, 10, 1}},
         (1 / std::sqrt(2.0) + 0.5 / std::sqrt(1.25)) / 2},
        {"shared x uses mean height", {{0, 0, 5}, {0, 6, 0}}, {{0, 1}, {0, 4}}, 1.0},
        {"ties keep the first", {{0, 10}, {0, 10}}, {{0, 10, 0}, {0, 0, 10}}, 5.0},
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = static_cast<int>(c.curve.x.size()) - 1;
        const float e = averageFitError(c.curve.x.data(), c.curve.y.data(), count, c.data.x.data(),
                                        c.data.y.data(), c.data.last());
        EXPECT_NEAR(e, c.expected, 1e-5 * (1 + c.expected));
    }
}

TEST(AverageFitError, MeasuresAgainstTheScannedPairNotTheNearestSegment) {
    // (4,0): b = c = 0, error 0. (9,0): b = 1, c = 0, on y = 0. (19,9): b = 2, c = 1, on
    // y = x - 10. (13,3) lies on the segment from data 1 to data 2, but the scan makes b = 1 and
    // c = 0, so it is measured against y = 0: 3. Mean 3/4.
    const std::vector<float> cx{0, 4, 9, 13, 19}, cy{0, 0, 0, 3, 9};
    EXPECT_NEAR(averageFitError(cx.data(), cy.data(), 4, kBend.x.data(), kBend.y.data(), 2), 0.75,
                1e-6);
}

TEST(PartialFitError, SumsTheWindowAndDividesByItsWidth) {
    const std::vector<float> cx{0, 5, 15}, cy{0, 3, 4};
    // Points 1 and 2 err by 3 and 4 (see above); the width of 1..2 is 1.
    EXPECT_NEAR(partialFitError(cx.data(), cy.data(), 1, 2, kBend.x.data(), kBend.y.data(), 2), 7.0,
                1e-5);
    // Point 0 sits on data 0 and adds nothing; the width of 0..2 is 2.
    EXPECT_NEAR(partialFitError(cx.data(), cy.data(), 0, 2, kBend.x.data(), kBend.y.data(), 2), 3.5,
                1e-5);
    // The pair starts afresh at 0 in each call: alone in the window 2..3, (1,1) has b = c = 0
    // and errs by |0 - 1| = 1; point 3 sits on data 0. Width 1.
    const std::vector<float> hx{0, 19, 1, 0}, hy{0, 10, 1, 0};
    EXPECT_NEAR(partialFitError(hx.data(), hy.data(), 2, 3, kBend.x.data(), kBend.y.data(), 2), 1.0,
                1e-5);
    // In the window 1..2 the pair carries over from (19,10) to (1,1), as in the whole curve.
    EXPECT_NEAR(partialFitError(hx.data(), hy.data(), 1, 2, kBend.x.data(), kBend.y.data(), 2),
                1 / std::sqrt(2.0) + 0.5 / std::sqrt(1.25), 1e-5);
    // A reversed window runs no point and returns 0.
    EXPECT_EQ(partialFitError(hx.data(), hy.data(), 2, 1, kBend.x.data(), kBend.y.data(), 2), 0.0f);
}

// The scan passes over points by their squared distance; it must pick exactly the points the
// plain scan on single-precision distances picks, ties included. Data on an integer lattice
// (many equal distances) and curve points on and between lattice points.
TEST(NearestPair, MatchesThePlainScanOnSingleDistances) {
    std::vector<float> dx, dy;
    for (int j = 0; j < 60; ++j) {
        dx.push_back(static_cast<float>(4000 + 7 * (j % 8)));
        dy.push_back(static_cast<float>(3000 + 5 * (j / 8) + (j % 3)));
    }
    const int last = static_cast<int>(dx.size()) - 1;
    int b = 0, c = 0, rb = 0, rc = 0;
    uint32_t state = 99;
    for (int i = 0; i < 3000; ++i) {
        state = state * 1664525u + 1013904223u;
        const float x = 3990 + static_cast<float>((state >> 8) % 80) * (i % 2 ? 1.0f : 0.5f);
        state = state * 1664525u + 1013904223u;
        const float y = 2990 + static_cast<float>((state >> 8) % 60) * (i % 3 ? 1.0f : 0.5f);
        nearestPair(x, y, dx.data(), dy.data(), last, b, c);
        float best = 9999999.0f;
        for (int j = 0; j <= last; ++j) {
            const float d = static_cast<float>(
                std::sqrt(std::pow(double(x) - dx[j], 2) + std::pow(double(y) - dy[j], 2)));
            if (d < best) {
                best = d;
                rc = rb;
                rb = j;
            }
        }
        ASSERT_EQ(b, rb) << i;
        ASSERT_EQ(c, rc) << i;
    }
}

TEST(FitMeasures, FaultsAreReportedNotReturnedAsFigures) {
    const std::vector<float> cx{0, 5, 15}, cy{0, 3, 4};
    // A window of one point divides by its zero width.
    EXPECT_THROW(partialFitError(cx.data(), cy.data(), 1, 1, kBend.x.data(), kBend.y.data(), 2),
                 FitFault);
    // No data points at all.
    EXPECT_THROW(averageFitError(cx.data(), cy.data(), 2, kBend.x.data(), kBend.y.data(), -1),
                 FitFault);
    EXPECT_THROW(partialFitError(cx.data(), cy.data(), 0, 2, kBend.x.data(), kBend.y.data(), -1),
                 FitFault);
    // Two data points 1e-36 apart in x and 1000 in y: the slope 1e39 is beyond single range.
    const std::vector<float> dx{0, 1e-36f}, dy{0, 1000};
    const std::vector<float> px{0, 0}, py{0, 900};
    EXPECT_THROW(averageFitError(px.data(), py.data(), 1, dx.data(), dy.data(), 1), FitFault);
    EXPECT_THROW(partialFitError(px.data(), py.data(), 0, 1, dx.data(), dy.data(), 1), FitFault);
    // A candidate point that is not a number (its scan would find no nearest point).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> qx{0, nan, 15}, qy{0, 3, 4};
    EXPECT_THROW(averageFitError(qx.data(), qy.data(), 2, kBend.x.data(), kBend.y.data(), 2),
                 FitFault);
}

}  // namespace
}  // namespace talven
