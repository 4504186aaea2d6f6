// The least-squares fit's own evaluation of the Bezier curve against the curve's evaluation it
// stands in for: every degree the fits allow, control points across the canvas's range and
// sums that overflow single precision.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/least_squares_steps.h"
#include "kernel/curve_document.h"

namespace talven {
namespace {

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Evaluates through curvePoints; false where it raises its overflow error.
bool viaKernel(const std::vector<float>& x, const std::vector<float>& y, int n,
               std::vector<float>& cx, std::vector<float>& cy) {
    try {
        curvePoints(x.data(), y.data(), n, kSegments, true, cx, cy);
        return true;
    } catch (const EvaluationError&) {
        return false;
    }
}

TEST(LeastSquaresSteps, BezierPointsAreTheCurvesOwnBitForBit) {
    uint32_t state = 77;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 16777216.0;  // 0 .. 1
    };
    // Control points of every magnitude the canvas sees, with fractions, negatives and zeros.
    const double scales[] = {1, 3000, 2.5e5, 1e7};
    for (int n = 1; n < kMaxPoints; ++n) {
        buildBinomialRow(static_cast<int16_t>(n));
        for (double scale : scales) {
            for (int trial = 0; trial < 20; ++trial) {
                std::vector<float> x(n + 1), y(n + 1);
                for (int i = 0; i <= n; ++i) {
                    x[i] = static_cast<float>(scale * (next() - 0.3));
                    y[i] = trial % 5 == 0 ? 0.0f : static_cast<float>(scale * (next() - 0.7));
                }
                std::vector<float> kx, ky, fx, fy;
                ASSERT_TRUE(viaKernel(x, y, n, kx, ky));
                ASSERT_TRUE(lsq::bezierCurvePoints(x.data(), y.data(), n, fx, fy));
                ASSERT_EQ(fx.size(), kx.size());
                for (size_t p = 0; p < kx.size(); ++p) {
                    ASSERT_TRUE(sameBits(fx[p], kx[p]) && sameBits(fy[p], ky[p]))
                        << "degree " << n << " scale " << scale << " point " << p;
                }
            }
        }
    }
}

// Control points at the top of single precision: a curve point is a weighted mean of them, but
// the weights' sum in double may pass 1 by a rounding, so a sum may overflow. Whatever the
// curve's evaluation makes of them (points or its overflow error), the fit's must agree.
TEST(LeastSquaresSteps, BezierPointsAgreeAtTheTopOfSingleRange) {
    const float top = std::numeric_limits<float>::max();
    int refused = 0;
    for (int n = 1; n < kMaxPoints; ++n) {
        buildBinomialRow(static_cast<int16_t>(n));
        for (int pattern = 0; pattern < 3; ++pattern) {
            std::vector<float> x(n + 1), y(n + 1);
            for (int i = 0; i <= n; ++i) {
                x[i] = pattern == 1 && i % 2 ? -top : top;  // all at the top, or alternating
                y[i] = pattern == 2 ? top * 0.999f : -top;  // just below the top, or at it
            }
            std::vector<float> kx, ky, fx, fy;
            const bool kernel = viaKernel(x, y, n, kx, ky);
            refused += kernel ? 0 : 1;
            ASSERT_EQ(lsq::bezierCurvePoints(x.data(), y.data(), n, fx, fy), kernel)
                << "degree " << n << " pattern " << pattern;
            for (size_t p = 0; kernel && p < kx.size(); ++p) {
                ASSERT_TRUE(sameBits(fx[p], kx[p]) && sameBits(fy[p], ky[p]))
                    << "degree " << n << " pattern " << pattern << " point " << p;
            }
        }
    }
    // Both ways are taken: most such curves overflow, a few (patterns of few points) do not.
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, 3 * (kMaxPoints - 1));
}

}  // namespace
}  // namespace talven
