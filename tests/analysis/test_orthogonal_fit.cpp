// The orthogonal-distance fit under a general layout: points taken from a known Bezier curve
// are fitted back exactly from a rough start, with the constraints held.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/orthogonal_fit.h"

namespace talven {
namespace {

// A cubic whose second point lies on a given line through the first (the layout moves it along
// that line only) and whose third point is free; 40 points at uneven parameters on it.
TEST(OrthogonalFit, RecoversACurveFromItsPointsUnderConstraints) {
    const std::vector<double> qx = {0.0, 0.3, 0.8, 1.0}, qy = {0.0, 0.4, 0.5, -0.1};
    const ortho::Curve truth(qx, qy);
    ortho::Problem pr;
    for (int j = 0; j < 40; ++j) {
        const double u = std::pow(j / 39.0, 1.3);
        double x, y;
        truth.fastPoint(u, x, y);
        pr.px.push_back(x);
        pr.py.push_back(y);
    }
    // Direction of the first leg, (0.3, 0.4) / 0.5.
    BezierLayout& lay = pr.layout;
    lay.n = 3;
    lay.baseX = {0.0, 0.0, 0.0, 1.0};
    lay.baseY = {0.0, 0.0, 0.0, -0.1};
    lay.dofs = {{1, 0.6, 0.8}, {2, 1, 0}, {2, 0, 1}};

    std::vector<double> z = ortho::linearFit(pr, ortho::polylineParameters(pr.px, pr.py, 1));
    ASSERT_EQ(z.size(), 3u);
    const double rough = ortho::localFit(pr, z, 0, 0);  // no step: the start's own measure
    EXPECT_GT(rough, 1e-6);
    const double f = ortho::localFit(pr, z, 200, 1e-15);
    EXPECT_LT(f, 1e-20);
    EXPECT_NEAR(z[0], 0.5, 1e-8);  // the second point's distance along its line
    EXPECT_NEAR(z[1], 0.8, 1e-8);
    EXPECT_NEAR(z[2], 0.5, 1e-8);
}

}  // namespace
}  // namespace talven
