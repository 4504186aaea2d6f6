#include <cmath>
#include <string>
#include <vector>

#include "flow/fd_solver.h"
#include "flow_fixture.h"

namespace talven::testing {
namespace {

using FdSolver = FlowTest;

const std::string kGauss1Error = "Error on subroutine : gauss1";
const std::string kSolveFDError = "Error on subroutine : solveFD";

// Every column of a straight channel is fluid up to row ny; the ghost rows act as walls, so
// away from the inlet the horizontal speed settles at (ny - 1) / (ny + 1) and the vertical one
// vanishes.
TEST_F(FdSolver, StraightChannelSettlesToUniformFlow) {
    setLine(0, 20, 5, 100);
    FdField f;
    float value = -1, rowSpacing = 0;
    solveFD(host(), setup, xs.data(), ys.data(), last(), 0, value, 10, 10, 0, 1.2f, rowSpacing, &f);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_FLOAT_EQ(rowSpacing, -150.0f / 9);  // 5 units = 150 twips over 9 rows, upwards
    for (int j = 1; j <= 10; ++j) {
        EXPECT_EQ(f.topRow(j), 10) << "column " << j;
        for (int l = 1; l <= 10; ++l) EXPECT_EQ(f.flag(l, j), 0);
    }
    for (int j = 4; j <= 10; ++j)
        for (int l = 2; l <= 9; ++l) {
            EXPECT_NEAR(f.u(l, j), 9.0 / 11, 0.001) << l << "," << j;
            EXPECT_NEAR(f.v(l, j), 0, 0.001) << l << "," << j;
        }
    EXPECT_GE(value, 0);
    EXPECT_LT(value, 0.01);
    EXPECT_TRUE(canvas.items.empty());  // a plain evaluation never draws
}

// Reference values from an independent step-by-step restatement of the solver (single
// precision stores, double expressions) for a curved channel on an 8 x 8 grid.
TEST_F(FdSolver, CurvedChannelMatchesReference) {
    setShape({{0, 5}, {4, 5.5f}, {8, 7}, {12, 7.5f}, {16, 6}, {20, 5}});
    FdField f;
    float value = -1, rowSpacing = 0;
    solveFD(host(), setup, xs.data(), ys.data(), last(), 0, value, 8, 8, 0, 1.2f, rowSpacing, &f);
    ASSERT_TRUE(ui.shown.empty());
    const int tops[] = {5, 6, 6, 7, 7, 7, 6, 5};
    for (int j = 1; j <= 8; ++j) EXPECT_EQ(f.topRow(j), tops[j - 1]) << "column " << j;
    EXPECT_NEAR(value, 0.0343519561, 2e-7);
    struct Node {
        int row, col;
        double psi, u, v;
    };
    const Node nodes[] = {{2, 3, 36.432991, 0.566378295, -0.0216481145},
                          {4, 5, 67.4195099, 0.506257415, 0.00423569977},
                          {5, 7, 93.5222549, 0.567241848, 0.110816643},
                          {3, 8, 61.0224495, 0.652874053, 0.0270815268},
                          {6, 2, 112.839928, 0.543234169, -0.0961038917}};
    for (const Node& n : nodes) {
        EXPECT_NEAR(f.psiAt(n.row, n.col), n.psi, 1e-4) << n.row << "," << n.col;
        EXPECT_NEAR(f.u(n.row, n.col), n.u, 1e-6) << n.row << "," << n.col;
        EXPECT_NEAR(f.v(n.row, n.col), n.v, 1e-6) << n.row << "," << n.col;
    }
    // Row 1 takes the lower wall's ghost row: no vertical flow there but at the outlet.
    for (int j = 1; j <= 7; ++j) EXPECT_EQ(f.v(1, j), 0.0f) << "column " << j;
}

// A ramp from height 3 to 9 over 12 units on a 4 x 4 grid: rows at heights 0, 3, 6, 9, columns
// at x 0, 4, 8, 12 with the wall at 3, 5, 7, 9. A node on the wall counts as fluid.
TEST_F(FdSolver, ClassifiesNodesAgainstTheWall) {
    setShape({{0, 3}, {6, 6}, {12, 9}});
    FdField f;
    buildFdGrid(xs.data(), ys.data(), last(), 4, 4, 3894, f);
    EXPECT_FLOAT_EQ(f.dx, 120);
    EXPECT_FLOAT_EQ(f.dy, -90);
    const int tops[] = {2, 2, 3, 4};
    for (int j = 1; j <= 4; ++j) {
        EXPECT_EQ(f.topRow(j), tops[j - 1]);
        for (int l = 1; l <= 4; ++l) EXPECT_EQ(f.flag(l, j), l > tops[j - 1] ? 1 : 0) << l << j;
    }
    // The inlet's outside flags reach the inlet ghost column, not the outlet's (none outside).
    EXPECT_EQ(f.flag(3, 0), 1);
    EXPECT_EQ(f.flag(4, 0), 1);
    EXPECT_EQ(f.flag(2, 0), 0);
    for (int l = 1; l <= 4; ++l) EXPECT_EQ(f.flag(l, 5), 0);
    for (int j = 1; j <= 5; ++j) {
        EXPECT_EQ(f.flag(0, j), 1);
        EXPECT_EQ(f.flag(5, j), 1);
    }
    EXPECT_EQ(f.flag(0, 0), 0);
    EXPECT_FALSE(channelTooLow(f));
}

// An interior column with fewer than two fluid rows: 10000, nothing solved, drawn or written.
TEST_F(FdSolver, ChannelTooLowGivesTenThousand) {
    ScratchCwd cwd;
    setup.printFlowTxt = true;
    const std::vector<std::vector<std::pair<float, float>>> shapes = {
        {{0, 5}, {10, 0}, {20, 5}},     // touches the axis in the middle
        {{0, 5}, {10, -2}, {20, 5}},    // dips below it
        {{0, 5}, {10, 0.2f}, {20, 5}},  // one fluid row only at the middle column
    };
    for (const auto& s : shapes) {
        setShape(s);
        float value = -1, rowSpacing = 0;
        solveFD(host(), setup, xs.data(), ys.data(), last(), 1, value, 9, 10, 0, 1.2f, rowSpacing);
        EXPECT_EQ(value, 10000);
    }
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_TRUE(canvas.items.empty());
    EXPECT_FALSE(fs::exists("flow.txt"));
    EXPECT_TRUE(host().dataFileName().empty());
}

// The sweep limit is round(2.5 nx ny) + 1 with halves to even; a negative tolerance never
// converges.
TEST_F(FdSolver, Gauss1StopsAtTheSweepLimit) {
    struct Case {
        int nx, ny, sweeps;
    };
    const Case cases[] = {{10, 10, 251}, {5, 5, 63}, {3, 3, 23}, {3, 5, 39}};
    for (const Case& c : cases) {
        setLine(0, 20, 5, 20);
        FdField f;
        buildFdGrid(xs.data(), ys.data(), last(), c.nx, c.ny, 3894, f);
        initFdField(f);
        const Gauss1Result r = gauss1(ui, f, 1.2f, -1);
        EXPECT_EQ(r.sweeps, c.sweeps) << c.nx << "x" << c.ny;
        EXPECT_FALSE(r.converged);
    }
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(FdSolver, Gauss1ConvergenceIsTestedEveryTenthSweep) {
    setLine(0, 20, 5, 20);
    FdField f;
    buildFdGrid(xs.data(), ys.data(), last(), 10, 10, 3894, f);
    initFdField(f);
    const Gauss1Result r = gauss1(ui, f, 1.2f, 1e6f);  // anything passes the first test
    EXPECT_TRUE(r.converged);
    EXPECT_EQ(r.sweeps, 10);
}

// A 2 x 2 grid with equal spacings (150 twips), worked by hand. With A = psi(1, 1),
// B = psi(2, 1), C = psi(1, 2), D = psi(2, 2), the inlet column 0 and 150, the lower ghost row
// 0, the upper ghost row at the wall value 150 (the inlet's top row 2) and the outlet ghost
// column copying column 2, the fixed point of the sweeps solves
//   4A = B + C,  4B = 300 + A + D,  3C = A + D,  3D = 150 + B + C,
// that is A = 750/19, B = 2100/19, C = 900/19, D = 1950/19; the 11 sweeps of a 2 x 2 grid come
// within a few hundredths of it.
TEST_F(FdSolver, Gauss1ReachesTheHandSolvedFixedPoint) {
    setShape({{0, 5}, {2.5f, 5}, {5, 5}});
    FdField f;
    buildFdGrid(xs.data(), ys.data(), last(), 2, 2, 3894, f);
    initFdField(f);
    ASSERT_FLOAT_EQ(f.dx, 150);
    ASSERT_FLOAT_EQ(f.dy, -150);
    const Gauss1Result r = gauss1(ui, f, 1.2f, -1);
    EXPECT_EQ(r.sweeps, 11);
    EXPECT_NEAR(f.psiAt(1, 1), 750.0 / 19, 0.05);
    EXPECT_NEAR(f.psiAt(2, 1), 2100.0 / 19, 0.05);
    EXPECT_NEAR(f.psiAt(1, 2), 900.0 / 19, 0.05);
    EXPECT_NEAR(f.psiAt(2, 2), 1950.0 / 19, 0.05);
    EXPECT_EQ(f.psiAt(1, 3), f.psiAt(1, 2));  // zero gradient at the outlet
    EXPECT_EQ(f.psiAt(3, 1), 150);            // the wall keeps its value
    EXPECT_EQ(f.psiAt(0, 2), 0);
}

TEST_F(FdSolver, DisplayDrawsArrowsCirclesAndInflowArrows) {
    setLine(0, 20, 5, 100);
    float value = -1, rowSpacing = 0;
    solveFD(host(), setup, xs.data(), ys.data(), last(), 1, value, 10, 10, 0, 1.2f, rowSpacing);
    ASSERT_TRUE(ui.shown.empty());
    // 100 fluid nodes and 10 inflow starts get a circle of radius 10 in colour 1.
    EXPECT_EQ(canvas.count(Primitive::Circle, 1), 110u);
    for (const auto& p : canvas.items)
        if (p.kind == Primitive::Circle) {
            EXPECT_EQ(p.x2, 10);
        }
    // The inflow arrows: horizontal, from one column left of the inlet, length
    // (|dy| + |dx|) / 4 with dx = 600 / 9 and |dy| = 150 / 9.
    const float dx = 600.0f / 9, lr = (150.0f / 9 + 600.0f / 9) / 4;
    int inflow = 0;
    for (const auto& p : canvas.items)
        if (p.kind == Primitive::Line && std::fabs(p.x1 - (4266 - dx)) < 0.01f) {
            ++inflow;
            EXPECT_EQ(p.y1, p.y2);
            EXPECT_NEAR(p.x2 - p.x1, lr, 0.01);
        }
    EXPECT_EQ(inflow, 10);
    // Direction only: every node arrow has length Lr, in one of the four speed colours.
    size_t lines = 0;
    for (const auto& p : canvas.items) {
        if (p.kind != Primitive::Line) continue;
        ++lines;
        EXPECT_NEAR(std::hypot(p.x2 - p.x1, p.y2 - p.y1), lr, 0.01);
        EXPECT_TRUE(p.color == 12 || p.color == 13 || p.color == 9 || p.color == 3) << p.color;
    }
    EXPECT_EQ(lines, 110u);
}

TEST_F(FdSolver, DisplayWithSpeedsScalesArrowsInOneColour) {
    setShape({{0, 5}, {4, 5.5f}, {8, 7}, {12, 7.5f}, {16, 6}, {20, 5}});
    setup.directionOnly = false;
    float value = -1, rowSpacing = 0;
    solveFD(host(), setup, xs.data(), ys.data(), last(), 1, value, 8, 8, 0, 1.2f, rowSpacing);
    const float dx = 600.0f / 7, ady = 225.0f / 7;
    const float lr = (2 * dx + ady) / 3 / 1.2f;
    float longest = 0, inflow = 0;
    for (const auto& p : canvas.items)
        if (p.kind == Primitive::Line) {
            EXPECT_EQ(p.color, 13);
            const float length = std::hypot(p.x2 - p.x1, p.y2 - p.y1);
            if (std::fabs(p.x1 - (4266 - dx)) < 0.01f)
                inflow = length;
            else
                longest = std::max(longest, length);
        }
    EXPECT_NEAR(longest, lr, 0.01);  // the fastest node's arrow
    // Speed 1 at the inlet is drawn on the same scale: Lr / Vmax.
    FdField f;
    solveFD(host(), setup, xs.data(), ys.data(), last(), 0, value, 8, 8, 0, 1.2f, rowSpacing, &f);
    double vmax = 0;
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c)
            vmax = std::max(vmax, std::hypot(double(f.u(r, c)), double(f.v(r, c))));
    EXPECT_NEAR(inflow, lr / vmax, 0.01);
}

TEST_F(FdSolver, PlainEvaluationOrDisplayProcessOffDrawsNothing) {
    ScratchCwd cwd;
    setLine(0, 20, 5, 100);
    setup.printFlowTxt = true;
    float value = -1, rowSpacing = 0;
    solveFD(host(), setup, xs.data(), ys.data(), last(), 0, value, 10, 10, 0, 1.2f, rowSpacing);
    EXPECT_TRUE(canvas.items.empty());
    EXPECT_FALSE(fs::exists("flow.txt"));
    setup.displayProcess = false;
    setup.printFlowTxt = false;
    solveFD(host(), setup, xs.data(), ys.data(), last(), 1, value, 10, 10, 0, 1.2f, rowSpacing);
    EXPECT_TRUE(canvas.items.empty());
    EXPECT_FALSE(fs::exists("flow.txt"));
}

// A field at rest has no direction: nodes keep their circles, no arrows; the inflow arrows
// still show at unit length unless the arrows are scaled by the (zero) largest speed.
TEST_F(FdSolver, FieldAtRestDrawsCirclesOnly) {
    setLine(0, 20, 5, 20);
    FdField f;
    buildFdGrid(xs.data(), ys.data(), last(), 3, 3, 3894, f);
    drawFlowField(canvas, f, false);
    EXPECT_EQ(canvas.count(Primitive::Circle, 1), 12u);
    EXPECT_EQ(canvas.items.size(), 12u);
    canvas.clear();
    drawFlowField(canvas, f, true);
    EXPECT_EQ(canvas.count(Primitive::Circle, 1), 12u);
    EXPECT_EQ(canvas.count(Primitive::Line, 12), 3u);  // speed 1 beats 3/4 of 0
    for (const auto& p : canvas.items)
        if (p.kind == Primitive::Line) {
            EXPECT_FALSE(std::isnan(p.x2));
        }
}

TEST_F(FdSolver, ErrorPathsShowTheirMessagesAndKeepTheValue) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> shape;
        int nx, ny;
        float relaxation;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"one column", {{0, 5}, {10, 5}, {20, 5}}, 1, 10, 1.2f, {kSolveFDError}},
        {"one row", {{0, 5}, {10, 5}, {20, 5}}, 10, 1, 1.2f, {kSolveFDError}},
        {"equal end x", {{0, 5}, {10, 6}, {0, 7}}, 10, 10, 1.2f, {kGauss1Error, kSolveFDError}},
        {"shape on the axis",
         {{0, 0}, {10, 0}, {20, 0}},
         10,
         10,
         1.2f,
         {kGauss1Error, kSolveFDError}},
        {"vertical start", {{0, 5}, {10, 5}, {0, 5}, {20, 5}}, 10, 10, 1.2f, {kSolveFDError}},
        {"vertical end", {{0, 5}, {20, 5}, {10, 5}, {20, 5}}, 10, 10, 1.2f, {kSolveFDError}},
        {"two points", {{0, 5}, {20, 5}}, 10, 10, 1.2f, {kSolveFDError}},
        {"inlet below the axis", {{0, -2}, {10, 5}, {20, 5}}, 3, 10, 1.2f, {kSolveFDError}},
    };
    for (const Case& c : cases) {
        ui.shown.clear();
        setShape(c.shape);
        float value = 42, rowSpacing = 7;
        solveFD(host(), setup, xs.data(), ys.data(), last(), 0, value, c.nx, c.ny, 0, c.relaxation,
                rowSpacing);
        EXPECT_EQ(value, 42) << c.what;
        ASSERT_EQ(ui.shown.size(), c.messages.size()) << c.what;
        for (size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(ui.shown[i].text, c.messages[i]) << c.what;
            EXPECT_EQ(ui.shown[i].title, "Error");
            EXPECT_EQ(ui.shown[i].style, 48);
        }
    }
}

// An over-relaxation far beyond 2 makes the iteration blow up: gauss1 reports the overflow and
// stops with the values reached; whatever solveFD does next, no infinity comes out.
TEST_F(FdSolver, Gauss1OverflowIsReported) {
    setLine(0, 20, 5, 100);
    float value = 42, rowSpacing = 0;
    FdField f;
    solveFD(host(), setup, xs.data(), ys.data(), last(), 0, value, 10, 10, 0, 50, rowSpacing, &f);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown[0].text, kGauss1Error);
    EXPECT_TRUE(std::isfinite(value));
    for (float p : f.psi) EXPECT_TRUE(std::isfinite(p));
}

TEST(RoundTo5, RoundsToFiveDecimals) {
    struct Case {
        float in, out;
    };
    const Case cases[] = {{0.123456f, 0.12346f},   {2.5f, 2.5f},           {-1.000004f, -1.0f},
                          {3e-6f, 0.0f},           {-3e-6f, 0.0f},         {7.000006f, 7.00001f},
                          {-0.818186f, -0.81819f}, {123456.7f, 123456.7f}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(roundTo5(c.in), c.out) << c.in;
        EXPECT_FALSE(std::signbit(roundTo5(c.in)) && roundTo5(c.in) == 0) << c.in;
    }
}

// A hand-made field whose numbers show where each item lands.
FdField layoutField(int nx, int ny) {
    FdField f;
    f.resize(nx, ny);
    for (int c = 0; c <= nx + 1; ++c) {
        f.flag(ny + 2, c) = static_cast<int16_t>(c == 0 ? 0 : ny);
        f.flag(0, c) = f.flag(ny + 1, c) = c == 0 ? 0 : 1;
        for (int r = 0; r <= ny + 1; ++r) {
            f.psiAt(r, c) = static_cast<float>(10 * r + c);
            f.u(r, c) = static_cast<float>(c) / 4;
            f.v(r, c) = -static_cast<float>(r) / 8;
        }
    }
    return f;
}

TEST(FlowTxt, EightColumnsShowEveryColumn) {
    const std::string text = flowTxtText(layoutField(8, 2), 0.1234567f);
    const auto lines = splitLines(text);
    // Geometry + 5 flag rows, Potential + 3, U-velocity + 2, V-velocity + 2, error, blank.
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0], "Geometry");
    EXPECT_EQ(lines[1], " 0  2  2  2  2  2  2  2  2 ");  // topRow record (row ny + 2)
    EXPECT_EQ(lines[2], " 0  1  1  1  1  1  1  1  1 ");  // row ny + 1
    EXPECT_EQ(lines[3], " 0  0  0  0  0  0  0  0  0 ");
    EXPECT_EQ(lines[5], " 0  1  1  1  1  1  1  1  1 ");  // row 0
    EXPECT_EQ(lines[6], "Potential");
    // Row 2: 21 .. 28 in 14-column zones, the last one ends the line.
    EXPECT_EQ(lines[7], std::string(" 21 ") + std::string(10, ' ') + " 22 " + std::string(10, ' ') +
                            " 23 " + std::string(10, ' ') + " 24 " + std::string(10, ' ') + " 25 " +
                            std::string(10, ' ') + " 26 " + std::string(10, ' ') + " 27 " +
                            std::string(10, ' ') + " 28 ");
    EXPECT_EQ(lines[9].substr(0, 16), " 1             2");  // row 0
    EXPECT_EQ(lines[10], "U-velocity");
    EXPECT_EQ(lines[11].substr(0, 32),
              " .25 " + std::string(9, ' ') + " .5 " + std::string(10, ' ') + " .75");
    EXPECT_EQ(lines[13], "V-velocity");
    EXPECT_EQ(lines[14].substr(0, 19), "-.25 " + std::string(9, ' ') + "-.25 ");   // row 2
    EXPECT_EQ(lines[15].substr(0, 19), "-.125 " + std::string(8, ' ') + "-.125");  // row 1
    EXPECT_EQ(lines[16], "Error =  .12346 ");
    EXPECT_EQ(lines[17], " ");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(FlowTxt, TenColumnsElideTheMiddle) {
    const auto lines = splitLines(flowTxtText(layoutField(10, 2), 2));
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[1], " 0  2  2  2  2 ... 2  2  2  2  2 ");
    EXPECT_EQ(lines[2], " 0  1  1  1  1 ... 1  1  1  1  1 ");
    // Potential, row 2: columns 1..4, "..." in the fifth zone, columns 7..10.
    const std::string pad(10, ' ');
    EXPECT_EQ(lines[7], " 21 " + pad + " 22 " + pad + " 23 " + pad + " 24 " + pad + "..." +
                            std::string(11, ' ') + " 27 " + pad + " 28 " + pad + " 29 " + pad +
                            " 30 ");
    // U-velocity: column 4 is a print item, so "..." follows it directly, then 7..10 in zones.
    EXPECT_EQ(lines[11], " .25 " + std::string(9, ' ') + " .5 " + pad + " .75 " +
                             std::string(9, ' ') + " 1 ..." + std::string(8, ' ') + " 1.75 " +
                             std::string(8, ' ') + " 2 " + std::string(11, ' ') + " 2.25 " +
                             std::string(8, ' ') + " 2.5 ");
    EXPECT_EQ(lines[16], "Error =  2 ");
}

// Below four columns the elided layout would address columns before the first; such grids
// show every column.
TEST(FlowTxt, SmallGridsShowEveryColumn) {
    const auto lines = splitLines(flowTxtText(layoutField(3, 2), 0));
    EXPECT_EQ(lines[1], " 0  2  2  2 ");
    EXPECT_EQ(lines[7], " 21 " + std::string(10, ' ') + " 22 " + std::string(10, ' ') + " 23 ");
}

TEST_F(FdSolver, DisplayEvaluationWritesFlowTxt) {
    ScratchCwd cwd;
    setup.printFlowTxt = true;
    setShape({{0, 5}, {4, 5.5f}, {8, 7}, {12, 7.5f}, {16, 6}, {20, 5}});
    float value = -1, rowSpacing = 0;
    FdField f;
    solveFD(host(), setup, xs.data(), ys.data(), last(), 1, value, 8, 8, 0, 1.2f, rowSpacing, &f);
    ASSERT_TRUE(ui.shown.empty());
    EXPECT_EQ(host().dataFileName(), "flow.txt");
    const auto lines = splitLines(readText("flow.txt"));
    ASSERT_EQ(lines.size(), 1u + 11 + 1 + 9 + 1 + 8 + 1 + 8 + 2);
    EXPECT_EQ(lines[1], " 0  5  6  6  7  7  7  6  5 ");
    EXPECT_EQ(lines[40], "Error =  .03435 ");
    EXPECT_EQ(readText("flow.txt"), flowTxtText(f, value));
}

// flow.txt cannot replace a folder of that name: the solveFD message, the value is already
// computed, dataFileName stays.
TEST_F(FdSolver, UnwritableFlowTxtIsReported) {
    ScratchCwd cwd;
    fs::create_directory("flow.txt");
    fs::create_directory("flow.txt/inside");
    setup.printFlowTxt = true;
    setLine(0, 20, 5, 100);
    float value = -1, rowSpacing = 0;
    solveFD(host(), setup, xs.data(), ys.data(), last(), 1, value, 10, 10, 0, 1.2f, rowSpacing);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0], kSolveFDError);
    EXPECT_LT(value, 0.01);
    EXPECT_GE(value, 0);
    EXPECT_TRUE(host().dataFileName().empty());
}

}  // namespace
}  // namespace talven::testing
