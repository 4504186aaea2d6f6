// The speed and pressure coefficient along the channel's upper wall, read from both solvers'
// results: the straight channel, whose exact answer is speed 1 and Cp 0 everywhere; a bump,
// where the flow speeds up over the crest; arc lengths along a polyline worked out by hand; the
// CSV text; and results that carry no finite speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "flow/be_solver.h"
#include "flow/fd_solver.h"
#include "flow/wall_pressure.h"
#include "platform/headless/scripted_ui.h"

namespace talven {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Shape {
    std::vector<float> xs, ys;  // canvas twips
    int n() const { return static_cast<int>(xs.size()) - 1; }
};

// The wall y(x) from x0 to x1 as a polyline of count points, in canvas twips.
template <class F>
Shape shape(ViewMapping& view, double x0, double x1, int count, F y) {
    Shape s;
    for (int k = 0; k < count; ++k) {
        const double x = x0 + (x1 - x0) * k / (count - 1);
        s.xs.push_back(view.toCanvasX(static_cast<float>(x)));
        s.ys.push_back(view.toCanvasY(static_cast<float>(y(x))));
    }
    return s;
}

double bumpHeight(double x) {
    if (x < 15 || x > 25) return 10;
    const double s = std::sin(kPi * (x - 15) / 10);
    return 10 - 3 * s * s;  // a bump down into the channel: the channel narrows to 7 at x = 20
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

std::vector<WallPoint> fdWall(ViewMapping& view, const Shape& s, int nx, int ny) {
    ScriptedUi ui;
    FdField field;
    float value = 0, rowSpacing = 0;
    const FdStored stored = solveFDPlain(ui, view.originY, s.xs.data(), s.ys.data(), s.n(), value,
                                         nx, ny, 0, 1.2f, rowSpacing, &field);
    EXPECT_TRUE(stored.value);
    EXPECT_TRUE(ui.shown.empty());
    return wallPressureFD(field, s.xs.data(), s.ys.data(), s.n(), view);
}

std::vector<WallPoint> beWall(ViewMapping& view, const Shape& s, int nx, int ny) {
    ScriptedUi ui;
    BeNodes nodes;
    float value = 0;
    EXPECT_TRUE(solveBEPlain(ui, view, s.xs.data(), s.ys.data(), s.n(), value, nx, ny, 0, &nodes));
    return wallPressureBE(nodes, s.xs.data(), s.ys.data(), s.n(), view);
}

TEST(WallPressure, StraightChannelReadsSpeedOneAndCpZeroFromBothSolvers) {
    ViewMapping view;
    const Shape straight = shape(view, 0, 40, 41, [](double) { return 10.0; });
    struct Case {
        const char* solver;
        int nx, ny;
        size_t points;  // FD: one per column; BE: the inner upper-wall nodes
    };
    for (const Case& c : {Case{"FD", 10, 10, 10}, Case{"FD", 20, 10, 20}, Case{"FD", 40, 20, 40},
                          Case{"BE", 10, 10, 8}, Case{"BE", 20, 10, 18}}) {
        SCOPED_TRACE(std::string(c.solver) + " " + std::to_string(c.nx) + "x" +
                     std::to_string(c.ny));
        const std::vector<WallPoint> wall = std::string(c.solver) == "FD"
                                                ? fdWall(view, straight, c.nx, c.ny)
                                                : beWall(view, straight, c.nx, c.ny);
        ASSERT_EQ(wall.size(), c.points);
        std::vector<double> speed, cp;
        for (size_t k = 0; k < wall.size(); ++k) {
            speed.push_back(wall[k].speed);
            cp.push_back(wall[k].cp);
            EXPECT_NEAR(wall[k].y, 10, 1e-4);
            EXPECT_NEAR(wall[k].s, wall[k].x, 1e-4);  // the wall starts at x = 0, straight
            if (k > 0) {
                EXPECT_GT(wall[k].x, wall[k - 1].x);
            }
        }
        EXPECT_NEAR(median(speed), 1, 5e-3);
        EXPECT_NEAR(median(cp), 0, 5e-3);
    }
}

TEST(WallPressure, FlowSpeedsUpOverABumpInBothSolvers) {
    // Where the channel narrows from 10 to 7, one-dimensional continuity puts the mean speed at
    // 10 / 7 = 1.43; the wall bulging into the flow (crest radius 1.7) raises it above that on
    // the crest itself.
    ViewMapping view;
    const Shape bump = shape(view, 0, 40, 81, bumpHeight);
    for (const bool fd : {true, false}) {
        SCOPED_TRACE(fd ? "FD" : "BE");
        const std::vector<WallPoint> wall =
            fd ? fdWall(view, bump, 40, 20) : beWall(view, bump, 40, 20);
        ASSERT_FALSE(wall.empty());
        const auto fastest = std::max_element(
            wall.begin(), wall.end(),
            [](const WallPoint& a, const WallPoint& b) { return a.speed < b.speed; });
        EXPECT_NEAR(fastest->x, 20, 2.5);
        EXPECT_GT(fastest->speed, 10.0 / 7 - (fd ? 0.25 : 0));  // FD: its staircase wall
        EXPECT_LT(fastest->speed, 3.0);
        EXPECT_NEAR(fastest->cp, 1 - fastest->speed * fastest->speed, 1e-12);
        // Far upstream the flow is still undisturbed.
        EXPECT_NEAR(wall[wall.size() / 10].speed, 1, 0.1);
        // Arc length grows along the wall by at least the x distance.
        for (size_t k = 1; k < wall.size(); ++k)
            EXPECT_GE(wall[k].s - wall[k - 1].s, wall[k].x - wall[k - 1].x - 1e-9);
    }
}

TEST(WallPressure, ArcLengthAlongAPolylineByHand) {
    // (0, 0) -> (3, 4) is 5 long, (3, 4) -> (6, 4) is 3 long.
    const std::vector<double> px = {0, 3, 6}, py = {0, 4, 4};
    struct Case {
        double x, s, y;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1.5, 2.5, 2}, Case{3, 5, 4}, Case{4.5, 6.5, 4},
                          Case{6, 8, 4}, Case{-1, 0, 0}, Case{7, 8, 4}}) {
        double y = -1;
        EXPECT_NEAR(arcLengthAtX(px, py, c.x, &y), c.s, 1e-12) << c.x;
        EXPECT_NEAR(y, c.y, 1e-12) << c.x;
    }
    // Drawn from right to left: s runs from the first point, at x = 6.
    const std::vector<double> rx = {6, 3, 0}, ry = {4, 4, 0};
    double y = 0;
    EXPECT_NEAR(arcLengthAtX(rx, ry, 4.5, &y), 1.5, 1e-12);
    EXPECT_NEAR(arcLengthAtX(rx, ry, 1.5, &y), 5.5, 1e-12);
    EXPECT_NEAR(y, 2, 1e-12);
}

TEST(WallPressure, CsvTextAndNoPointWithoutAFiniteSpeed) {
    EXPECT_EQ(wallCsvText({{0, -0.0, 10, 1, 0}, {2.5, 2, 10.5, 1.25, -0.5625}}),
              "s,x,y,speed,cp\n0,0,10,1,0\n2.5,2,10.5,1.25,-0.5625\n");

    // A hand-made field: 3 columns, 4 rows, all fluid up to row 3 (the wall's value on row 4:
    // inlet speed (3 - 1) / (3 + 1) = 1/2 in the field's own units).
    ViewMapping view;
    const Shape flat = shape(view, 0, 2, 3, [](double) { return 3.0; });
    FdField f;
    f.resize(3, 4);
    f.dx = 30;
    f.dy = -30;
    f.x0 = flat.xs[0];
    f.yAxis = view.originY;
    for (int col = 0; col <= 4; ++col) f.cellFlag[f.at(f.ny + 2, col)] = 3;
    f.u(3, 1) = 0.5f;                                     // speed 1
    f.u(3, 2) = std::numeric_limits<float>::quiet_NaN();  // no point
    f.u(3, 3) = 0.3f;
    f.v(3, 3) = -0.4f;  // speed 1/2 over 1/2: 1
    const std::vector<WallPoint> wall = wallPressureFD(f, flat.xs.data(), flat.ys.data(), 2, view);
    ASSERT_EQ(wall.size(), 2u);
    EXPECT_DOUBLE_EQ(wall[0].x, 0);
    EXPECT_NEAR(wall[0].speed, 1, 1e-7);
    EXPECT_DOUBLE_EQ(wall[1].x, 2);
    EXPECT_NEAR(wall[1].speed, 1, 1e-7);
    EXPECT_NEAR(wall[1].cp, 0, 2e-7);

    // No fluid in the first column, no velocities: nothing to divide by.
    for (int col = 0; col <= 4; ++col) f.cellFlag[f.at(f.ny + 2, col)] = 0;
    EXPECT_TRUE(wallPressureFD(f, flat.xs.data(), flat.ys.data(), 2, view).empty());
    EXPECT_TRUE(wallPressureFD(FdField(), flat.xs.data(), flat.ys.data(), 2, view).empty());
    EXPECT_TRUE(wallPressureBE(BeNodes(), flat.xs.data(), flat.ys.data(), 2, view).empty());
}

}  // namespace
}  // namespace talven
