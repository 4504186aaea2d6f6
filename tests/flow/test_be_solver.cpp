#include <cmath>
#include <string>
#include <vector>

#include "flow/be_solver.h"
#include "flow_fixture.h"

namespace talven::testing {
namespace {

using BeSolver = FlowTest;

const std::string kSolveBEError = "Error on subroutine : solveBE";

// nx = ny = 10: 36 nodes, 10 on the lower wall from right to left, 9 up the inlet, 8 along the
// upper wall, 9 down the outlet.
TEST_F(BeSolver, NodesRunClockwiseAroundTheChannel) {
    setShape({{2, 6}, {12, 9}, {22, 4}});
    BeNodes b;
    buildBeNodes(host().view(), xs.data(), ys.data(), last(), 10, 10, 0, b);
    ASSERT_EQ(b.count(), 36);
    const float m = 20.0f / 9, t = 6.0f / 9;
    for (int i = 1; i <= 10; ++i) {
        EXPECT_NEAR(b.nodeX[i], 22 - (i - 1) * m, 1e-5) << i;
        EXPECT_EQ(b.nodeY[i], 0);
        EXPECT_EQ(b.nodePsi[i], 0);
    }
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(b.nodeX[10 + i], 2);
        EXPECT_NEAR(b.nodeY[10 + i], t * i, 1e-5);
        EXPECT_NEAR(b.nodePsi[10 + i], t * i / 6, 1e-6);
        // The outlet takes the inlet's heights, from the top down.
        EXPECT_EQ(b.nodeX[27 + i], 22);
        EXPECT_NEAR(b.nodeY[27 + i], 6 - t * (i - 1), 1e-5);
        EXPECT_NEAR(b.nodePsi[27 + i], (6 - t * (i - 1)) / 6, 1e-6);
    }
    for (int i = 1; i <= 8; ++i) {
        const double x = 2 + i * m;
        // The wall between the shape's points: up from 6 to 9 over 2..12, down to 4 over 12..22.
        const double y = x <= 12 ? 6 + 0.3 * (x - 2) : 9 - 0.5 * (x - 12);
        EXPECT_NEAR(b.nodeX[19 + i], x, 1e-5);
        EXPECT_NEAR(b.nodeY[19 + i], y, 1e-5) << i;
        EXPECT_EQ(b.nodePsi[19 + i], 1);
    }
    EXPECT_EQ(b.nodeY[19], 6);  // the shape's first point tops the inlet
}

// A station within 0.001 of a shape point takes its height exactly; a little further away the
// height is interpolated towards the partner point.
TEST_F(BeSolver, UpperWallStationsNearAPointTakeItsHeight) {
    struct Case {
        float pointX;
        double height;
    };
    // Station 1 of nx = 3 lies at x = 10; the middle point is at height 8, the ends at 5.
    const Case cases[] = {{10.0f, 8.0}, {10.0005f, 8.0}, {10.01f, 8 - 3 * 0.01 / 10.01}};
    for (const Case& c : cases) {
        setShape({{0, 5}, {c.pointX, 8}, {20, 5}});
        BeNodes b;
        buildBeNodes(host().view(), xs.data(), ys.data(), last(), 3, 4, 0, b);
        if (c.height == 8.0)
            EXPECT_EQ(b.nodeY[7], 8.0f) << c.pointX;
        else
            EXPECT_NEAR(b.nodeY[7], c.height, 2e-5) << c.pointX;
    }
}

TEST_F(BeSolver, PinningMovesTheNearestUpperWallNodeOntoTheShapePoint) {
    setShape({{0, 5}, {7, 6.5f}, {13, 6}, {20, 5}});
    BeNodes b;
    buildBeNodes(host().view(), xs.data(), ys.data(), last(), 4, 4, 2, b);
    // Upper wall nodes 8 and 9 at stations x = 20/3 and 40/3; point 1 pins node 8, point 2 node 9.
    EXPECT_FLOAT_EQ(b.nodeX[8], 7);
    EXPECT_FLOAT_EQ(b.nodeY[8], 6.5f);
    EXPECT_FLOAT_EQ(b.nodeX[9], 13);
    EXPECT_FLOAT_EQ(b.nodeY[9], 6);
}

TEST(ArcCos, MatchesTheInverseCosine) {
    const float ws[] = {0.0f, 0.5f, -0.5f, 0.9f, -0.9998f, 0.3f};
    for (float w : ws) EXPECT_NEAR(arcCos(w), std::acos(double(w)), 2e-7) << w;
    EXPECT_THROW(arcCos(1.0f), SolverFault);
}

// The interior angle of a clockwise boundary: pi on a straight run, pi/2 at a convex corner
// (a right turn), 3 pi/2 at a concave one (a left turn), in all four orientations.
TEST(BoundaryAngle, StraightConvexAndConcave) {
    struct Case {
        float xP, yP, xi, yi, xQ, yQ;
        double th;
    };
    const double pi = 3.14159265358979;
    const Case cases[] = {
        {0, 0, 1, 0, 2, 0, pi},           // straight on
        {0, 0, 1, 1, 2, 2, pi},           // straight, diagonal
        {0, 0, 0, 1, 0, 2, pi},           // straight, vertical
        {0, 0, 0, 1, 1, 1, pi / 2},       // up, then right: right turn
        {0, 1, 1, 1, 1, 0, pi / 2},       // right, then down
        {1, 1, 1, 0, 0, 0, pi / 2},       // down, then left
        {1, 0, 0, 0, 0, 1, pi / 2},       // left, then up
        {0, 0, 0, 1, -1, 1, 3 * pi / 2},  // up, then left: left turn
        {0, 1, 1, 1, 1, 2, 3 * pi / 2},   // right, then up
        {1, 1, 1, 0, 2, 0, 3 * pi / 2},   // down, then right
        {1, 0, 0, 0, 0, -1, 3 * pi / 2},  // left, then down
        {0, 0, 1, 1, 2, 0, pi / 2},       // up-right then down-right: right turn
        {0, 0, 1, -1, 2, 0, 3 * pi / 2},  // down-right then up-right: left turn
    };
    for (const Case& c : cases)
        EXPECT_NEAR(boundaryAngle(c.xP, c.yP, c.xi, c.yi, c.xQ, c.yQ), c.th, 1e-6)
            << c.xP << "," << c.yP << " " << c.xi << "," << c.yi << " " << c.xQ << "," << c.yQ;
    EXPECT_EQ(boundaryAngle(0, 0, 1, 0, 2, 0), 3.14159265f);
    EXPECT_THROW(boundaryAngle(0, 0, 0, 0, 2, 0), SolverFault);
}

TEST(Eqsol, SolvesByGaussJordanWithTheLargestPivot) {
    ScriptedUi ui;
    // 2x + y - z = 8, -3x - y + 2z = -11, -2x + y + 2z = -3: x = 2, y = 3, z = -1.
    std::vector<float> a = {2, 1, -1, 8, -3, -1, 2, -11, -2, 1, 2, -3};
    std::vector<float> x;
    eqsol(ui, a, 3, x);
    ASSERT_EQ(x.size(), 3u);
    EXPECT_NEAR(x[0], 2, 1e-5);
    EXPECT_NEAR(x[1], 3, 1e-5);
    EXPECT_NEAR(x[2], -1, 1e-5);
    EXPECT_TRUE(ui.shown.empty());
    // A zero on the diagonal does not matter: the pivot is the largest coefficient of the row.
    std::vector<float> b = {0, 2, 4, 1, 0, 3};  // 2y = 4, x = 3
    eqsol(ui, b, 2, x);
    EXPECT_FLOAT_EQ(x[0], 3);
    EXPECT_FLOAT_EQ(x[1], 2);
}

TEST(Eqsol, SingularSystemHasNoSolution) {
    ScriptedUi ui;
    std::vector<float> a = {1, 2, 3, 2, 4, 6};  // the second row is twice the first
    std::vector<float> x = {9, 9};
    eqsol(ui, a, 2, x);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Error: sub eqsol no solution");
    EXPECT_EQ(ui.shown[0].title, "Error");
    EXPECT_EQ(ui.shown[0].style, 0);
    EXPECT_EQ(x, (std::vector<float>{0, 0}));
}

// Uniform flow psi = y / d: no normal derivative on the inlet and outlet, 1/d through the walls
// (within a few percent next to the corners, where linear elements meet a kink). The value is
// close to 0; the lower outlet corner, node 1, adds most of what there is.
TEST_F(BeSolver, StraightChannelGivesUniformFlow) {
    setLine(0, 20, 5, 100);
    BeNodes b;
    float value = -1;
    solveBE(host(), xs.data(), ys.data(), last(), value, 10, 10, 0, &b);
    ASSERT_TRUE(ui.shown.empty());
    for (int k = 11; k <= 18; ++k) EXPECT_NEAR(b.nodeFlux[k], 0, 0.01) << k;
    for (int k = 29; k <= 36; ++k) EXPECT_NEAR(b.nodeFlux[k], 0, 0.01) << k;
    for (int k : {3, 4, 5, 6, 7, 8, 21, 22, 23, 24, 25, 26})
        EXPECT_NEAR(std::fabs(b.nodeFlux[k]), 0.2, 0.005) << k;
    for (int k : {2, 9, 20, 27}) EXPECT_NEAR(std::fabs(b.nodeFlux[k]), 0.2, 0.02) << k;
    // The mean over inlet nodes 11..18, outlet nodes 29..36 and node 1: the top corners and the
    // lower inlet corner stay out.
    double sum = std::fabs(b.nodeFlux[1]);
    for (int k = 11; k <= 18; ++k) sum += std::fabs(b.nodeFlux[k]);
    for (int k = 29; k <= 36; ++k) sum += std::fabs(b.nodeFlux[k]);
    EXPECT_NEAR(value, sum / 17, 1e-6);
    EXPECT_LT(value, 0.015);
    EXPECT_TRUE(canvas.items.empty());
}

TEST_F(BeSolver, ErrorPathsKeepTheValue) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> shape;
        int nx, ny, pins;
    };
    const std::vector<Case> cases = {
        {"one column", {{0, 5}, {10, 5}, {20, 5}}, 1, 10, 0},
        {"one row", {{0, 5}, {10, 5}, {20, 5}}, 10, 1, 0},
        {"inlet on the axis", {{0, 0}, {10, 5}, {20, 5}}, 10, 10, 0},
        {"equal end x", {{0, 5}, {10, 5}, {0, 5}}, 10, 10, 0},
        // The upper wall node at x = 10 lands on the lower wall node there: ln 0.
        {"wall on the axis", {{0, 5}, {10, 0}, {20, 5}}, 3, 4, 0},
        // Pinning moves the last upper wall node onto the outlet's top corner.
        {"pinned onto a corner", {{0, 5}, {20, 5}, {20, 5}}, 4, 4, 1},
        {"more pins than points", {{0, 5}, {10, 6}, {20, 5}}, 4, 4, 3},
    };
    for (const Case& c : cases) {
        ui.shown.clear();
        setShape(c.shape);
        float value = 42;
        solveBE(host(), xs.data(), ys.data(), last(), value, c.nx, c.ny, c.pins);
        EXPECT_EQ(value, 42) << c.what;
        ASSERT_EQ(ui.shown.size(), 1u) << c.what;
        EXPECT_EQ(ui.shown[0].text, kSolveBEError) << c.what;
        EXPECT_EQ(ui.shown[0].title, "Error");
        EXPECT_EQ(ui.shown[0].style, 48);
    }
}

}  // namespace
}  // namespace talven::testing

namespace talven::testing {
namespace {

// A channel symmetric about its middle: the flux through the inlet at each height equals the
// flux through the outlet at the same height, and the net flux around the boundary vanishes
// (psi is harmonic), up to the discretisation.
TEST_F(BeSolver, SymmetricBumpGivesMirroredFluxesAndNoNetFlux) {
    std::vector<std::pair<float, float>> bump;
    for (int i = 0; i <= 40; ++i)
        bump.push_back(
            {0.5f * i, 5 + 3 * std::sin(3.14159265f * i / 40) * std::sin(3.14159265f * i / 40)});
    setShape(bump);
    BeNodes b;
    float value = -1;
    solveBE(host(), xs.data(), ys.data(), last(), value, 10, 10, 0, &b);
    ASSERT_TRUE(ui.shown.empty());
    EXPECT_GT(value, 0.01);  // the bump turns the flow
    // Inlet node 10 + i at height t i; outlet node 27 + j at height 5 - t (j - 1): j = 10 - i.
    for (int i = 1; i <= 8; ++i) EXPECT_NEAR(b.nodeFlux[10 + i], b.nodeFlux[37 - i], 2e-3) << i;
    double net = 0, total = 0;
    const int N = b.count();
    for (int e = 1; e <= N; ++e) {
        const int a = e, c = e == N ? 1 : e + 1;
        const double L = std::hypot(b.nodeX[c] - b.nodeX[a], b.nodeY[c] - b.nodeY[a]);
        net += L * (b.nodeFlux[a] + b.nodeFlux[c]) / 2;
        total += L * (std::fabs(b.nodeFlux[a]) + std::fabs(b.nodeFlux[c])) / 2;
    }
    EXPECT_LT(std::fabs(net), 0.02 * total) << net << " of " << total;
}

}  // namespace
}  // namespace talven::testing
