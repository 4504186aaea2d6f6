// talven-cli grid --foam/--msh/--su2/--thickness and flow --wall/--wall-svg: the exports hold
// the Plot3D block's points, the refusals (bad options, a folded grid) write no file at all, and
// the wall of a straight channel reads speed 1 and Cp 0 from both solvers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_support.h"

namespace {

namespace fs = std::filesystem;
using talven::clitest::CliRun;
using talven::clitest::slurp;

// Builds the text of a control point file in CRLF lines: the header, a zoom line of 1, curve 1 as
// a count and then one "index x y" line per given point, and a fixed curve 2. For example,
// bez({{0, 10}, {20, 10}}) writes " 1             2", then " 0 0 10" and " 1 20 10".
std::string bez(const std::vector<std::pair<int, int>>& points) {
    std::string s =
        "Controlpoints\r\n 1 \r\n 1             " + std::to_string(points.size()) + "\r\n";
    for (size_t i = 0; i < points.size(); ++i)
        s += " " + std::to_string(i) + " " + std::to_string(points[i].first) + " " +
             std::to_string(points[i].second) + "\r\n";
    // Curve 2 always has the same three points, (0, 1), (1, 1) and (2, 1), so each input file
    // holds two curves.
    return s + " 2             3\r\n 0 0 1\r\n 1 1 1\r\n 2 2 1\r\n";
}

// Each test starts with three inputs: an arch of five points, a straight wall at y = 10 from x = 0
// to 40, and a curve whose middle point dips below its ends, which the refusal test expects to
// fold the grid.
class SolverExportsCli : public talven::clitest::CliTest {
  protected:
    SolverExportsCli() : CliTest("exports", true) {}
    void SetUp() override {
        CliTest::SetUp();
        // If the base setup has already failed fatally, no input files are written.
        if (HasFatalFailure()) return;
        // Binary mode keeps the "\r\n" endings byte for byte; a text stream could translate the
        // "\n" on some platforms and write "\r\r\n".
        std::ofstream("arch.bez", std::ios::binary)
            << bez({{-60, 20}, {-30, 45}, {0, 50}, {30, 35}, {60, 25}});
        std::ofstream("straight.bez", std::ios::binary) << bez({{0, 10}, {20, 10}, {40, 10}});
        std::ofstream("crossing.bez", std::ios::binary) << bez({{-60, 20}, {0, -20}, {60, 20}});
    }
    // Splits the text on whitespace and converts each word with strtof, so headers such as "7 4"
    // become numbers too. A word that is not a number becomes 0 rather than being skipped.
    static std::vector<float> numbers(const std::string& text) {
        std::istringstream in(text);
        std::vector<float> v;
        for (std::string w; in >> w;) v.push_back(std::strtof(w.c_str(), nullptr));
        return v;
    }
};

// One grid run writes every format, so each export can be compared node by node against the Plot3D
// block of 7 × 4 = 28 nodes.
TEST_F(SolverExportsCli, ExportsHoldThePlot3dPoints) {
    const CliRun r =
        cli("grid", {"arch.bez", "--nx", "6", "--ny", "3", "--plot3d", "g.p3d", "--foam", "case",
                     "--msh", "g.msh", "--su2", "g.su2", "--thickness", "0.25"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Plot3D: "7 4", then 28 x, then 28 y.
    const std::vector<float> p3d = numbers(slurp("g.p3d"));
    ASSERT_EQ(p3d.size(), 2u + 56u);
    // All comparisons below use exact equality, so each export must write digits that parse to the
    // same float as the Plot3D text.
    std::vector<float> x(p3d.begin() + 2, p3d.begin() + 30), y(p3d.begin() + 30, p3d.end());

    // SU2 point lines "x y index" after "NPOIN= 28".
    const std::string su2 = slurp("g.su2");
    // "NPOIN= 28\n" is 10 characters long, so at + 10 is the start of the first point line.
    const size_t at = su2.find("NPOIN= 28\n");
    ASSERT_NE(at, std::string::npos);
    std::istringstream in(su2.substr(at + 10));
    for (int k = 0; k < 28; ++k) {
        float px = 0, py = 0;
        int index = -1;
        in >> px >> py >> index;
        EXPECT_EQ(index, k);
        EXPECT_EQ(px, x[k]) << k;
        EXPECT_EQ(py, y[k]) << k;
    }
    // Gmsh node lines "n x y 0".
    const std::string msh = slurp("g.msh");
    // "$Nodes\n28\n" is also 10 characters long, so reading starts at the first node line; Gmsh
    // node ids count from 1.
    std::istringstream nodes(msh.substr(msh.find("$Nodes\n28\n") + 10));
    for (int k = 0; k < 28; ++k) {
        int id = 0;
        // pz starts at 1, so a node line with no z value fails the check that z is 0.
        float px = 0, py = 0, pz = 1;
        nodes >> id >> px >> py >> pz;
        EXPECT_EQ(id, k + 1);
        EXPECT_EQ(px, x[k]) << k;
        EXPECT_EQ(py, y[k]) << k;
        EXPECT_EQ(pz, 0);
    }
    // The case: the last point is the last grid node at z = 0.25.
    const std::string points = slurp("case/constant/polyMesh/points");
    // The last point of the points file is followed by the closing lines, so its z has to be the
    // --thickness value.
    EXPECT_NE(points.find(" 0.25)\n)\n"), std::string::npos);
    EXPECT_TRUE(fs::exists("case/system/fvSolution"));
    EXPECT_TRUE(fs::exists("mingrd1.dat"));
}

// Each case must end with status 2 and one error line starting "talven-cli: grid: ", and leave no
// file but the .bez inputs. The cases cover a missing or empty path, a thickness of zero, below
// zero or not a number, a path into a missing folder, and the crossing curve, which must refuse
// all three exports together.
TEST_F(SolverExportsCli, RefusalsWriteNoFile) {
    const std::vector<std::vector<std::string>> cases = {
        {"arch.bez", "--foam"},
        {"arch.bez", "--msh", ""},
        {"arch.bez", "--su2"},
        {"arch.bez", "--msh", "x.msh", "--thickness", "0"},
        {"arch.bez", "--foam", "x", "--thickness", "-1"},
        {"arch.bez", "--foam", "x", "--thickness", "thin"},
        {"arch.bez", "--msh", "nowhere/x.msh"},
        {"arch.bez", "--foam", "nowhere/x"},
        {"crossing.bez", "--msh", "x.msh", "--su2", "x.su2", "--foam", "x"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        const CliRun r = cli("grid", args);
        EXPECT_EQ(r.status, 2) << shown;
        // rfind with a start position of 0 can only match at the front, so this checks that the
        // text starts with the prefix.
        EXPECT_EQ(r.err.rfind("talven-cli: grid: ", 0), 0u) << shown << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << r.err;
        std::vector<std::string> left;
        // The folder is scanned after every case, so a file left over by one case also fails the
        // cases after it.
        for (const auto& e : fs::directory_iterator("."))
            if (e.path().extension() != ".bez") left.push_back(e.path().string());
        // The message, and front() with it, is evaluated only when the expectation fails, so
        // front() is reached only when the list is not empty.
        EXPECT_TRUE(left.empty()) << shown << left.front();
    }
    // The crossing curve's refusal has to say why the grid was rejected.
    const CliRun r = cli("grid", {"crossing.bez", "--msh", "x.msh"});
    EXPECT_NE(r.err.find("folded or zero-area cells; solvers would reject it"), std::string::npos)
        << r.err;
}

// Both solvers run on the straight channel; the wall CSV must have the header and then rows of s,
// x, y, speed and cp, with s strictly increasing along the wall.
TEST_F(SolverExportsCli, StraightChannelWallReadsSpeedOneFromBothSolvers) {
    for (const char* solver : {"fd", "be"}) {
        SCOPED_TRACE(solver);
        const CliRun r = cli("flow", {"straight.bez", "--solver", solver, "--grid", "20x10",
                                      "--wall", "wall.csv", "--wall-svg", "wall.svg"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream in(slurp("wall.csv"));
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "s,x,y,speed,cp");
        std::vector<double> speed, cp;
        // lastS starts at -1, so a first row with s = 0 passes the increasing check.
        double lastS = -1;
        while (std::getline(in, line)) {
            double s = 0, x = 0, y = 0, v = 0, c = 0;
            ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf,%lf", &s, &x, &y, &v, &c), 5)
                << line;
            EXPECT_GT(s, lastS);
            EXPECT_NEAR(s, x, 1e-3);  // the wall starts at x = 0 and runs straight
            EXPECT_NEAR(y, 10, 1e-3);
            lastS = s;
            speed.push_back(v);
            cp.push_back(c);
        }
        // The CSV needs at least eight rows so that the medians below rest on more than a handful
        // of values.
        ASSERT_GE(speed.size(), 8u);
        std::sort(speed.begin(), speed.end());
        std::sort(cp.begin(), cp.end());
        // The medians are taken after sorting, so a few outlying rows, for example at the ends of
        // the wall, cannot move the result. With 20 rows the value checked is element 10.
        EXPECT_NEAR(speed[speed.size() / 2], 1, 5e-3);
        EXPECT_NEAR(cp[cp.size() / 2], 0, 5e-3);
        const std::string svg = slurp("wall.svg");
        EXPECT_NE(svg.find(">Wall pressure</text>"), std::string::npos);
        // The polyline's class names the solver that drew it: "FD" for fd and "BE" for be, chosen
        // by the first letter of the solver name.
        EXPECT_NE(svg.find("<polyline class=\"" + std::string(solver[0] == 'f' ? "FD" : "BE")),
                  std::string::npos);
    }
    // Only the flow solvers have a wall speed; nothing is written otherwise.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"straight.bez", "--solver", "test1", "--wall", "w.csv"},
          std::vector<std::string>{"straight.bez", "--wall"},
          std::vector<std::string>{"straight.bez", "--wall-svg", "nowhere/w.svg"}}) {
        // The three cases are a solver without a wall speed, --wall with no path, and an SVG path
        // into a missing folder; each must end with status 2.
        const CliRun r = cli("flow", args);
        EXPECT_EQ(r.status, 2);
        EXPECT_FALSE(fs::exists("w.csv"));
    }
}

}  // namespace
