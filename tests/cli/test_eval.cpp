// talven-cli eval: the 101 evaluated points in world units, the order note, and the refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_support.h"

namespace {

namespace fs = std::filesystem;

using talven::clitest::CliRun;

struct Point {
    double x, y;
};

// Runs talven-cli eval ARGS... directly (no shell), output captured in temporary files.
CliRun eval(const std::vector<std::string>& args) {
    const fs::path cli = talven::clitest::cliProgram();
    EXPECT_TRUE(fs::exists(cli)) << cli;
    const fs::path dir =
        fs::temp_directory_path() / ("talven_eval_cli_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::string> all{"eval"};
    all.insert(all.end(), args.begin(), args.end());
    const CliRun r = talven::clitest::runProgram(cli, all, dir / "out", dir / "err");
    fs::remove_all(dir);
    return r;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> r;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
}

std::vector<Point> points(const CliRun& r) {
    std::vector<Point> p;
    for (const std::string& l : lines(r.out)) {
        std::istringstream in(l);
        Point q{NAN, NAN};
        in >> q.x >> q.y;
        EXPECT_TRUE(in && in.eof()) << "not an \"x y\" line: " << l;
        p.push_back(q);
    }
    return p;
}

}  // namespace

TEST(EvalCli, DefaultsToTheBezierCurveInWorldUnits) {
    const CliRun r = eval({"0,0", "10,20", "20,0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto l = lines(r.out);
    ASSERT_EQ(l.size(), 101u);
    EXPECT_EQ(l[0], "0 0");
    EXPECT_EQ(l[50], "10 10");  // (1/4)(0,0) + (1/2)(10,20) + (1/4)(20,0)
    EXPECT_EQ(l[100], "20 0");
    const auto p = points(r);
    for (int i = 0; i <= 100; ++i) {
        const double t = i / 100.0;
        EXPECT_NEAR(p[i].x, 20 * t, 1e-4) << i;
        EXPECT_NEAR(p[i].y, 40 * t * (1 - t), 1e-4) << i;
    }
    // Nine significant digits: a value that is not short in single shows all of them.
    EXPECT_EQ(l[1].substr(0, 12), "0.200000003 ");
}

TEST(EvalCli, KindsOrderAndTension) {
    // Lagrange through (0,0), (1,1), (2,0): the parabola y = x(2 - x).
    const auto lag = points(eval({"--kind", "lagrange", "0,0", "1,1", "2,0"}));
    ASSERT_EQ(lag.size(), 101u);
    EXPECT_NEAR(lag[25].x, 0.5, 1e-5);
    EXPECT_NEAR(lag[25].y, 0.75, 1e-5);

    // An order above the number of points is cut to it and reported; the curve is then the
    // Bezier curve of the points.
    const std::vector<std::string> pts = {"-40,-30", "-10,60", "30,-50", "60,20"};
    std::vector<std::string> args = {"--kind", "bspline", "--order", "9"};
    args.insert(args.end(), pts.begin(), pts.end());
    const CliRun bs = eval(args);
    ASSERT_EQ(bs.status, 0) << bs.err;
    EXPECT_EQ(bs.err, "order: 4\n");
    const auto bez = points(eval(pts));
    const auto bsp = points(bs);
    ASSERT_EQ(bsp.size(), 101u);
    for (int i = 0; i <= 100; ++i) {
        EXPECT_NEAR(bsp[i].x, bez[i].x, 1e-3);
        EXPECT_NEAR(bsp[i].y, bez[i].y, 1e-3);
    }
    EXPECT_EQ(eval({"--kind", "bspline", "--order", "3", "0,0", "1,1", "2,0", "3,1"}).err, "");

    // Tension "0" reads as 0.1: nearly the natural spline, also with the full 13 points.
    std::vector<std::string> thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen.push_back(std::to_string(-120 + 20 * i) + "," +
                           std::to_string((i * 37) % 90 - 45));
    std::vector<std::string> ta = {"--kind", "tspline", "--tension", "0"},
                             na = {"--kind", "nspline"};
    ta.insert(ta.end(), thirteen.begin(), thirteen.end());
    na.insert(na.end(), thirteen.begin(), thirteen.end());
    const auto tens = points(eval(ta)), nat = points(eval(na));
    ASSERT_EQ(tens.size(), 101u);
    ASSERT_EQ(nat.size(), 101u);
    for (int i = 0; i <= 100; ++i) {
        EXPECT_NEAR(tens[i].x, nat[i].x, 0.02) << i;
        EXPECT_NEAR(tens[i].y, nat[i].y, 0.02) << i;
    }
    EXPECT_NEAR(nat[50].x, 0, 1e-4);  // point 50 is control point 6, (0, 42 - 45)
    EXPECT_NEAR(nat[50].y, (6 * 37) % 90 - 45, 1e-4);
}

TEST(EvalCli, RefusesBadInputWithOneLineAndStatusTwo) {
    std::vector<std::string> fourteen;
    for (int i = 0; i < 14; ++i) fourteen.push_back(std::to_string(i) + ",0");
    const std::vector<std::vector<std::string>> bad = {
        fourteen,   {"1,2", "3"}, {"1,2,3"},
        {"a,b"},    {"1;2"},      {",5"},
        {"1e39,0"}, {"nan,0"},    {"--kind", "spline", "0,0"},
        {"--kind"}, {"--order"},  {"--colour", "red", "0,0"},
        {},
    };
    for (const auto& args : bad) {
        std::string shown;
        for (const auto& a : args) shown += "'" + a + "' ";
        const CliRun r = eval(args);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_EQ(lines(r.err).size(), 1u) << shown << r.err;
        EXPECT_EQ(r.err.rfind("talven-cli: ", 0), 0u) << shown << r.err;
    }
    // Thirteen points are allowed, and order or tension texts are read as the boxes read them.
    std::vector<std::string> thirteen(fourteen.begin(), fourteen.end() - 1);
    thirteen.insert(thirteen.begin(), {"--kind", "tspline", "--tension", "abc"});
    EXPECT_EQ(eval(thirteen).status, 0);
}
