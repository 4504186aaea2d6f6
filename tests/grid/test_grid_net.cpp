// The control net of the orthogonalised patch and the patch itself, against nets worked out by
// hand for small curves chosen so that every step can be followed on paper.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "grid/grid.h"
#include "grid_fixture.h"

namespace talven {
namespace {

TEST(GridSweeps, MeetingColumn) {
    const struct { int16_t n, m; } cases[] = {{2, 1}, {3, 2}, {4, 2}, {5, 3}, {12, 6}};
    for (const auto& c : cases) EXPECT_EQ(meetingColumn(c.n), c.m) << "n = " << c.n;
}

TEST(GridSweeps, GuideSlopeTreatsVerticalSumAsNoDirection) {
    const struct {
        float gx, gy, z;
    } cases[] = {
        {0, 0, 0},          // |g| = 0
        {0, 1e-8f, 0},      // the opposite unit vectors of an end column, after rounding
        {0, -5.96e-8f, 0},  //
        {0, 2, 0},          // any vertical sum
        {1, 2, 2},          //
        {-2, 1, -0.5f},     //
        {0.5f, -0.25f, -0.5f},
    };
    for (const auto& c : cases) EXPECT_EQ(guideSlope(c.gx, c.gy), c.z) << c.gx << ", " << c.gy;
}

// Three collinear points, the middle one on the curve at t = 0.5: its direction is straight
// down. Sweep 1 hits the guide above the control point (first safeguard: halfway to the axis,
// 2250), sweep 2 hits the guide of the right end column at 2150; the column keeps the mean.
// The finishing then lowers both end columns' row 2 to that height.
TEST(GridNet, TwoSweepsMeetAtColumnOneForThreePoints) {
    const float X[] = {0, 1500, 3000}, Y[] = {1000, 1500, 2000};
    const ControlNet net = buildControlNet(X, Y, 2, 3000, true);
    const float expX[3][4] = {{0, 0, 0, 0}, {1500, 1500, 1500, 1500}, {3000, 3000, 3000, 3000}};
    const float expY[3][4] = {
        {3000, 2600, 2200, 1000}, {3000, 2600, 2200, 1500}, {3000, 2600, 2200, 2000}};
    for (int i = 0; i <= 2; ++i) {
        for (int j = 0; j <= 3; ++j) {
            EXPECT_FLOAT_EQ(net.x(i, j), expX[i][j]) << i << "," << j;
            EXPECT_FLOAT_EQ(net.y(i, j), expY[i][j]) << i << "," << j;
        }
    }
}

// Four points on the line y = 0 (canvas top), axis at 3000. Point 1 is off the sampled curve,
// whose nearest sample lies straight to its left: e = (-1, 0), no crossing, last safeguard
// (800, 1500). Point 2 lies on the curve at t = 0.5 (3 X1 + X3 = 5 X2): straight down. Sweep 1
// meets the tilted guide through (800, 1500) at y = 2L - 1500 with L = |(200, -1500)|; sweep 2
// meets the horizontal guide of the end column at 450; column 2 keeps the mean L - 525.
TEST(GridNet, ThreeSweepColumnsMeetAtColumnTwoForFourPoints) {
    const float X[] = {0, 1000, 1200, 3000}, Y[] = {0, 0, 0, 0};
    const ControlNet net = buildControlNet(X, Y, 3, 3000, true);
    const double L = std::sqrt(200.0 * 200.0 + 1500.0 * 1500.0);
    EXPECT_FLOAT_EQ(net.x(1, 2), 800);
    EXPECT_FLOAT_EQ(net.y(1, 2), 1500);
    EXPECT_FLOAT_EQ(net.x(2, 2), 1200);
    EXPECT_NEAR(net.y(2, 2), L - 525, 0.01);
    // Finishing: the end columns' row 2 drop to their neighbours' when those lie lower.
    EXPECT_NEAR(net.y(3, 2), L - 525, 0.01);
    EXPECT_FLOAT_EQ(net.y(0, 2), 1500);
    for (int i = 0; i <= 3; ++i) {
        EXPECT_FLOAT_EQ(net.x(i, 0), net.x(i, 2)) << i;  // axis point below the row-2 point
        EXPECT_FLOAT_EQ(net.x(i, 1), net.x(i, 2)) << i;
        EXPECT_FLOAT_EQ(net.y(i, 1), 2400) << i;  // 0.2 * 0 + 0.8 * 3000
        EXPECT_FLOAT_EQ(net.y(i, 0), 3000) << i;
    }
}

// Degenerate geometry inside the sweeps: each ends at the last safeguard's point
// ((2 X(i) + X(i-1) + X(i+1)) / 4, (Y(i) + axis) / 2), never at a NaN.
TEST(GridNet, DegenerateColumnsTakeTheLastSafeguardPoint) {
    {
        // e_y = 0: a flat curve whose nearest sample lies level with the control point.
        const float X[] = {0, 1000, 3000}, Y[] = {0, 0, 0};
        const ControlNet net = buildControlNet(X, Y, 2, 3000, true);
        EXPECT_FLOAT_EQ(net.x(1, 2), 1250);
        EXPECT_FLOAT_EQ(net.y(1, 2), 1500);
    }
    {
        // Zero-length edge: the first point on the axis puts the end column's row-2 point on its
        // axis point, so the guide of column 1 has no downward direction.
        const float X[] = {0, 1000, 2000, 3000}, Y[] = {3000, 0, 0, 1000};
        const ControlNet net = buildControlNet(X, Y, 3, 3000, true);
        EXPECT_FLOAT_EQ(net.x(1, 2), 1000);
        EXPECT_FLOAT_EQ(net.y(1, 2), 1500);
        for (float v : net.netX) EXPECT_TRUE(std::isfinite(v));
        for (float v : net.netY) EXPECT_TRUE(std::isfinite(v));
    }
    {
        // A point on the curve with a neighbour on top of it: no bisecting direction.
        const float X[] = {0, 0, 1000}, Y[] = {0, 0, 0};
        const ControlNet net = buildControlNet(X, Y, 2, 3000, true);
        for (float v : net.netX) EXPECT_TRUE(std::isfinite(v));
        for (float v : net.netY) EXPECT_TRUE(std::isfinite(v));
        EXPECT_FLOAT_EQ(net.x(1, 2), 250);
        EXPECT_FLOAT_EQ(net.y(1, 2), 1500);
    }
}

// One column placed on its guide: control points (0, 0), (1000, 0), (2000, 0), axis 3000.
TEST(GridNet, GuidedPointCrossingAndSafeguards) {
    const float X[] = {0, 1000, 2000}, Y[] = {0, 0, 0};
    const GuideColumn level{0, 2000, 0, 1000, 0, 3000};       // horizontal guide y = 2000
    const GuideColumn low{0, 3500, 0, 1000, 0, 4000};         // horizontal guide below the axis
    const GuideColumn falling{0, 2500, 100, 2500, 0, 2400};   // g = (1, -1): y = 2500 - x
    const GuideColumn fallingHigh{0, 500, 100, 500, 0, 400};  // y = 500 - x
    const GuideColumn rising{0, 500, 100, 500, 0, 600};       // g = (1, 1): y = 500 + x
    const GuideColumn flatEdge{0, 500, 0, 500, 0, 600};       // zero-length edge up
    const struct {
        const char* what;
        float ex, ey;
        GuideColumn prev;
        float x, y;
    } cases[] = {
        {"straight down onto the guide", 0, 1, level, 1000, 2000},
        {"left of the left neighbour", -0.6f, 0.8f, level, 1000.0f / 3, 2000},
        {"right of the right neighbour", 0.6f, 0.8f, level, 5000.0f / 3, 2000},
        {"below the axis: halfway down", 0, 1, low, 1000, 1500},
        {"tilted guide: (1000 - 2500) / -1.75", 0.6f, 0.8f, falling, 1000 + 0.75f * 857.142857f,
         857.142857f},
        {"nothing keeps it inside: last safeguard", 0.6f, 0.8f, fallingHigh, 1000, 1500},
        {"e_y = 0", 1, 0, level, 1000, 1500},
        {"1 - r z = 0", 0.70710677f, 0.70710677f, rising, 1000, 1500},
        {"zero-length edge", 0, 1, flatEdge, 1000, 1500},
    };
    for (const auto& c : cases) {
        float x = -1, y = -1;
        guidedPoint(X, Y, 1, 3000, c.ex, c.ey, c.prev, x, y);
        EXPECT_NEAR(x, c.x, 1e-3) << c.what;
        EXPECT_NEAR(y, c.y, 1e-3) << c.what;
    }
}

// A curve below the axis: the first safeguard always fires and every inner column ends at the
// last safeguard's point.
TEST(GridNet, CurveBelowTheAxis) {
    const float X[] = {0, 900, 2000, 3300, 4000}, Y[] = {4000, 5000, 5200, 5000, 4000};
    const ControlNet net = buildControlNet(X, Y, 4, 3000, true);
    const float expX[] = {950, 2050, 3150}, expY[] = {4000, 4100, 4000};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FLOAT_EQ(net.x(i, 2), expX[i - 1]) << i;
        EXPECT_FLOAT_EQ(net.y(i, 2), expY[i - 1]) << i;
    }
}

// At an end column the guide line is horizontal, so where nothing else moves the point the
// first inner column's row-2 point sits exactly at the height of the end column's, whatever
// rounding does to the two opposite unit vectors.
TEST(GridNet, EndColumnGuideIsHorizontal) {
    // End point heights and axis positions for which the two unit vectors, each rounded to
    // single, add up to (0, -2^-24) instead of zero; and two for which they cancel exactly.
    const struct {
        float y0, axis;
    } cases[] = {{1147.7417f, 3594.87109f},  {1136.07068f, 4244.40527f}, {1558.2373f, 4144.84961f},
                 {1029.72192f, 3976.68066f}, {1216.68469f, 3687.22632f}, {1500, 3894},
                 {1234.567f, 3894}};
    for (const auto& c : cases) {
        const float X[] = {0, 1000, 2000, 3000}, Y[] = {c.y0, 500, 500, c.y0};
        const ControlNet net = buildControlNet(X, Y, 3, c.axis, true);
        const float endRow2 = static_cast<float>((1 - 0.15) * c.y0 + 0.15 * c.axis);
        EXPECT_FLOAT_EQ(net.y(1, 2), endRow2) << c.y0 << " " << c.axis;
        EXPECT_GT(net.x(1, 2), 0);
        EXPECT_LT(net.x(1, 2), 2000);
    }
}

TEST(GridNet, LagrangeFormWithCoincidentPointsReportsAnError) {
    const float X[] = {0, 1000, 1000, 3000}, Y[] = {0, 500, 500, 0};
    EXPECT_THROW(buildControlNet(X, Y, 3, 3000, false), EvaluationError);
    EXPECT_NO_THROW(buildControlNet(X, Y, 3, 3000, true));
}

// The patch: row 0 on the axis, row ny the Bezier curve of the control points, the end columns
// vertical lines through the end points.
TEST(GridPatch, BoundariesOfTheDefaultGrid) {
    const std::vector<double> wx = {-60, -30, 0, 30, 60}, wy = {20, 45, 50, 35, 25};
    const float axis = 3894, originX = 4266;
    std::vector<float> X, Y;
    for (size_t i = 0; i < wx.size(); ++i) {
        X.push_back(static_cast<float>(originX + 30 * wx[i]));
        Y.push_back(static_cast<float>(axis - 30 * wy[i]));
    }
    const ControlNet net = buildControlNet(X.data(), Y.data(), 4, axis, true);
    const Grid g = evaluatePatch(net, 20, 10);
    ASSERT_EQ(g.nx, 20);
    ASSERT_EQ(g.ny, 10);
    EXPECT_TRUE(gridIsFinite(g));
    std::vector<double> cx(X.begin(), X.end()), cy(Y.begin(), Y.end());
    for (int a = 0; a <= 20; ++a) {
        EXPECT_NEAR(g.y(0, a), axis, 0.01) << a;
        double x = 0, y = 0;
        test::deCasteljau(cx, cy, a / 20.0, x, y);
        EXPECT_NEAR(g.x(10, a), x, 0.01) << a;
        EXPECT_NEAR(g.y(10, a), y, 0.01) << a;
        EXPECT_EQ(g.x(11, a), 0);  // the extra row stays 0
    }
    for (int b = 0; b <= 10; ++b) {
        EXPECT_NEAR(g.x(b, 0), X[0], 0.01) << b;
        EXPECT_NEAR(g.x(b, 20), X[4], 0.01) << b;
        EXPECT_EQ(g.x(b, 21), 0);
        // The lines from the axis to the curve climb steadily.
        if (b > 0) {
            EXPECT_LT(g.y(b, 10), g.y(b - 1, 10)) << b;
        }
    }
}

// A patch whose net is flat in y: v alone moves a point up, by the cubic Bezier of the rows.
TEST(GridPatch, InteriorPointOfAKnownNet) {
    ControlNet net(2);
    const float rowY[4] = {300, 200, 100, 0};
    for (int i = 0; i <= 2; ++i) {
        for (int j = 0; j <= 3; ++j) {
            net.x(i, j) = 100.0f * i;
            net.y(i, j) = rowY[j];
        }
    }
    const Grid g = evaluatePatch(net, 4, 3);
    // x = 200 u (a linear Bezier of equally spaced points), y = 300 (1 - v).
    for (int a = 0; a <= 4; ++a)
        for (int b = 0; b <= 3; ++b) {
            EXPECT_NEAR(g.x(b, a), 50.0 * a, 1e-3) << a << "," << b;
            EXPECT_NEAR(g.y(b, a), 300.0 - 100.0 * b, 1e-3) << a << "," << b;
        }
}

TEST(GridDrawing, GridAndNetSegments) {
    ControlNet net(3);
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 3; ++j) {
            net.x(i, j) = 100.0f * i;
            net.y(i, j) = 100.0f * (3 - j);
        }
    RecordingCanvas canvas;
    drawControlNet(canvas, net);
    // 4 columns of 3 upright segments, 4 rows of 3 segments along.
    EXPECT_EQ(canvas.count(Primitive::Line, kGridNetColor), 24u);
    EXPECT_EQ(canvas.items.size(), 24u);

    const Grid g = evaluatePatch(net, 3, 2);
    canvas.items.clear();
    drawGrid(canvas, g);
    // Every column from the axis to the curve (4 x 2), rows 0 and 1 along (2 x 3).
    EXPECT_EQ(canvas.count(Primitive::Line, kGridColor), 14u);
    EXPECT_EQ(canvas.items.size(), 14u);
    // The curve row ny gets no segment of its own.
    for (const auto& p : canvas.items) {
        const bool onCurveRow =
            std::abs(p.y1 - g.y(2, 0)) < 1e-3 && std::abs(p.y2 - g.y(2, 0)) < 1e-3;
        EXPECT_FALSE(onCurveRow);
    }
    // First the upright segment of column 0, then the row-0 segment to column 1.
    EXPECT_FLOAT_EQ(canvas.items[0].x1, g.x(0, 0));
    EXPECT_FLOAT_EQ(canvas.items[0].y2, g.y(1, 0));
    EXPECT_FLOAT_EQ(canvas.items[1].x2, g.x(0, 1));
    EXPECT_FLOAT_EQ(canvas.items[1].y2, g.y(0, 1));
}

TEST(GridQualityReport, RectangularSkewedAndFoldedCells) {
    // 2 x 1 cells of a rectangle 200 x 100 (canvas y down).
    Grid g(2, 1);
    for (int a = 0; a <= 2; ++a) {
        g.x(0, a) = 100.0f * a;
        g.y(0, a) = 100;
        g.x(1, a) = 100.0f * a;
        g.y(1, a) = 0;
    }
    GridQuality q = gridQuality(g);
    EXPECT_EQ(q.cells, 2);
    EXPECT_EQ(q.folded, 0);
    EXPECT_NEAR(q.minAngle, 90, 1e-9);
    EXPECT_NEAR(q.maxAngle, 90, 1e-9);
    EXPECT_NEAR(q.meanDeviation, 0, 1e-9);

    // Shear the top row by its height: parallelograms with 45 and 135 degree corners; the lines
    // leave the curve row at 45 degrees.
    for (int a = 0; a <= 2; ++a) g.x(1, a) = 100.0f * a + 100;
    q = gridQuality(g);
    EXPECT_EQ(q.folded, 0);
    EXPECT_NEAR(q.minAngle, 45, 1e-9);
    EXPECT_NEAR(q.maxAngle, 135, 1e-9);
    EXPECT_NEAR(q.meanDeviation, 45, 1e-9);

    // Pull the middle top point far right, past the right cell's top corner: that cell folds.
    for (int a = 0; a <= 2; ++a) g.x(1, a) = 100.0f * a;
    g.x(1, 1) = 400;
    q = gridQuality(g);
    EXPECT_EQ(q.folded, 1);
}

}  // namespace
}  // namespace talven
