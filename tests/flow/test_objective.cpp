#include <cmath>
#include <string>
#include <vector>

#include "flow/be_solver.h"
#include "flow/cfd_objective.h"
#include "flow/fd_solver.h"
#include "flow/objective.h"
#include "flow_fixture.h"

namespace talven::testing {
namespace {

using Objective = FlowTest;

TEST(Test1, MeanHeightDeviationInWorldUnits) {
    // Points 1 and 2 lie one unit (30 twips) above and below point 0; point 3 is not counted.
    const float ys[] = {3894, 3864, 3924, 0};
    EXPECT_FLOAT_EQ(test1Objective(ys, 3), 1.0f);
    const float flat[] = {100, 100, 100, 100, 5000};
    EXPECT_EQ(test1Objective(flat, 4), 0.0f);
    // Nothing to average with n below 2: 0, not 0/0.
    EXPECT_EQ(test1Objective(ys, 1), 0.0f);
    EXPECT_EQ(test1Objective(ys, 0), 0.0f);
}

TEST(Test2, DistanceFromTheHalfCircleAndItsDrawing) {
    RecordingCanvas canvas;
    // Over x 0..10 the circle has centre (5, 0) and radius 5; point 1 at the centre is 5 twips
    // off it, 1/6 of a world unit.
    const float xs[] = {0, 5, 10}, ys[] = {0, 0, 0};
    EXPECT_NEAR(test2Objective(canvas, xs, ys, 2), 1.0 / 6, 1e-7);
    ASSERT_EQ(canvas.items.size(), 1u);
    const Primitive& c = canvas.items[0];
    EXPECT_EQ(c.kind, Primitive::Circle);
    EXPECT_EQ(c.color, 12);
    EXPECT_EQ(c.x1, 5);
    EXPECT_EQ(c.y1, 0);
    EXPECT_EQ(c.x2, 5);

    // A half circle over its own end points gives (nearly) 0.
    std::vector<float> hx, hy;
    const double pi = 3.14159265358979;
    for (int i = 0; i <= 100; ++i) {
        hx.push_back(static_cast<float>(4266 - 300 * std::cos(pi * i / 100)));
        hy.push_back(static_cast<float>(3894 - 300 * std::sin(pi * i / 100)));
    }
    EXPECT_NEAR(test2Objective(canvas, hx.data(), hy.data(), 100), 0, 1e-5);

    // n = 1: the circle is drawn, the value is 0.
    canvas.clear();
    EXPECT_EQ(test2Objective(canvas, xs, ys, 1), 0.0f);
    EXPECT_EQ(canvas.items.size(), 1u);
}

// A display evaluation shows the finite-difference field whatever the problem, but Test 2 and
// the diffuser (which draws its own viscous flow); a plain evaluation runs the selected problem
// and never draws the flow field.
TEST_F(Objective, DispatchesByProblemAndDisplayFlag) {
    setShape({{0, 5}, {4, 5.5f}, {8, 7}, {12, 7.5f}, {16, 6}, {20, 5}});
    float fd = -1, be = -1, rs = 0;
    solveFD(host(), setup, xs.data(), ys.data(), last(), 0, fd, 8, 8, 0, 1.2f, rs);
    solveBE(host(), xs.data(), ys.data(), last(), be, 8, 8, 0);
    const float t1 = test1Objective(ys.data(), last());
    RecordingCanvas scratch;
    const float t2 = test2Objective(scratch, xs.data(), ys.data(), last());
    // The diffuser on a coarse mesh, solved directly through the same world points.
    setup.cfd.cellsAlong = 20;
    setup.cfd.cellsAcross = 8;
    setup.cfd.tailpipe = 1;
    std::vector<double> wx, wy;
    ASSERT_TRUE(diffuserWall(host().view(), xs.data(), ys.data(), last(), wx, wy, nullptr));
    const CfdResult diffuser = solveDiffuser(wx, wy, setup.cfd);
    ASSERT_TRUE(diffuser.ok) << diffuser.error;
    const float cfd = static_cast<float>(diffuser.value);
    ASSERT_TRUE(ui.shown.empty());
    ASSERT_NE(fd, be);
    ASSERT_NE(fd, t1);
    ASSERT_NE(fd, t2);

    struct Case {
        ProblemKind problem;
        int displayFlag;
        float expected;
        bool drawsField;
        bool drawsCircle;
    };
    const Case cases[] = {
        {ProblemKind::FiniteDifference, 0, fd, false, false},
        {ProblemKind::BoundaryElement, 0, be, false, false},
        {ProblemKind::Test1, 0, t1, false, false},
        {ProblemKind::Test2, 0, t2, false, true},
        {ProblemKind::Diffuser, 0, cfd, false, false},
        {ProblemKind::Diffuser, 1, cfd, false, false},  // its own flow drawn, by lines
        {ProblemKind::FiniteDifference, 1, fd, true, false},
        {ProblemKind::BoundaryElement, 1, fd, true, false},
        {ProblemKind::Test1, 1, fd, true, false},
        {ProblemKind::Test2, 1, t2, false, true},
    };
    for (const Case& c : cases) {
        canvas.clear();
        setup.problem = c.problem;
        float value = 42, rowSpacing = 0;
        evalObjective(host(), setup, xs.data(), ys.data(), last(), c.displayFlag, value, 8, 8, 0, 0,
                      1.2f, rowSpacing);
        const int problem = static_cast<int>(c.problem);
        EXPECT_EQ(value, c.expected) << problem << "/" << c.displayFlag;
        EXPECT_EQ(canvas.count(Primitive::Circle, 1) > 0, c.drawsField)
            << problem << "/" << c.displayFlag;
        EXPECT_EQ(canvas.count(Primitive::Circle, 12), c.drawsCircle ? 1u : 0u)
            << problem << "/" << c.displayFlag;
    }
    EXPECT_TRUE(ui.shown.empty());
}

// The drivers hand over their settings; the grid, outlet value and relaxation come from them.
TEST_F(Objective, TakesGridOutletAndRelaxationFromTheSettings) {
    setShape({{0, 5}, {4, 5.5f}, {8, 7}, {12, 7.5f}, {16, 6}, {20, 5}});
    setup.problem = ProblemKind::FiniteDifference;
    OptSettings settings;
    settings.gridNx = 8;
    settings.gridNy = 6;
    settings.outletV = 0.25f;
    settings.relaxation = 1.5f;
    float direct = -1, viaSettings = -1, rs1 = 0, rs2 = 0;
    solveFD(host(), setup, xs.data(), ys.data(), last(), 0, direct, 8, 6, 0.25f, 1.5f, rs1);
    evalObjective(host(), setup, settings, xs.data(), ys.data(), last(), 0, viaSettings, 0, rs2);
    EXPECT_EQ(viaSettings, direct);
    EXPECT_EQ(rs2, rs1);
    EXPECT_FLOAT_EQ(rs2, -225.0f / 5);
}

TEST(OptSettingsDefaults, MatchTheDialog) {
    const OptSettings s;
    EXPECT_EQ(s.maxIterations, 10);
    EXPECT_FLOAT_EQ(s.tolerance, 0.00001f);
    EXPECT_EQ(s.gridNx, 10);
    EXPECT_EQ(s.gridNy, 10);
    EXPECT_EQ(s.outletV, 0);
    EXPECT_FLOAT_EQ(s.relaxation, 1.2f);
    EXPECT_EQ(s.maxStep, 300);
    EXPECT_EQ(s.minStep, 30);
    EXPECT_EQ(s.objectiveKind, 1);
    const ObjectiveSetup o;
    EXPECT_EQ(o.problem, ProblemKind::Test1);
    EXPECT_TRUE(o.displayProcess);
    EXPECT_TRUE(o.directionOnly);
    EXPECT_FALSE(o.printFlowTxt);
}

}  // namespace
}  // namespace talven::testing
