// talven-cli flow: the value of each problem for a curve of a control point file, the outputs
// of a display evaluation (flow.txt as the solver writes it, the field CSV, the SVG), and the
// refusals (one line on stderr, status 2, no file).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "designer/workbench.h"
#include "files/control_point_file.h"
#include "flow/fd_solver.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

namespace {

namespace fs = std::filesystem;
using talven::clitest::CliRun;
using talven::clitest::countOf;
using talven::clitest::slurp;

// Curve 1: a bump (0, 5), (10, 8), (20, 5); curve 2: the straight line at height 5.
const char* kChannel =
    "Controlpoints\r\n 1 \r\n 1             3\r\n 0  0  5\r\n 1  10  8\r\n 2  20  5\r\n"
    " 2             3\r\n 0  0  5\r\n 1  10  5\r\n 2  20  5\r\n";
// Curve 1 dips to the axis in the middle; curve 2 has two points only.
const char* kLow =
    "Controlpoints\r\n 1 \r\n 1             3\r\n 0  0  5\r\n 1  10  -5\r\n 2  20  5\r\n"
    " 2             2\r\n 0  0  5\r\n 1  20  5\r\n";
// Only curve 1.
const char* kOneCurve =
    "Controlpoints\r\n 1 \r\n 1             3\r\n 0  0  5\r\n 1  10  8\r\n"
    " 2  20  5\r\n";

class FlowCli : public talven::clitest::CliTest {
  protected:
    FlowCli() : CliTest("flow", true) {}

    void SetUp() override {
        CliTest::SetUp();
        if (HasFatalFailure()) return;
        std::ofstream(dir_ / "channel.bez", std::ios::binary) << kChannel;
        std::ofstream(dir_ / "low.bez", std::ios::binary) << kLow;
        std::ofstream(dir_ / "one.bez", std::ios::binary) << kOneCurve;
    }

    // Runs talven-cli flow ARGS... directly (no shell) in the test's folder.
    CliRun flow(const std::vector<std::string>& args) { return cli("flow", args); }

    static double valueOf(const CliRun& r) {
        EXPECT_EQ(r.out.rfind("value ", 0), 0u) << r.out;
        EXPECT_EQ(countOf(r.out, "\n"), 1u) << r.out;
        return std::strtod(r.out.c_str() + 6, nullptr);
    }
};

TEST_F(FlowCli, ValuesOfTheFourProblems) {
    // Test 1 on the control points: point 1 is 3 units above point 0 -> 3.
    EXPECT_EQ(flow({"channel.bez", "--solver", "test1", "--control-points"}).out, "value 3\n");
    // On the quadratic Bezier curve the height above point 0 is 6 t (1 - t); its mean over
    // t = 0.01 .. 0.99 is 6 (49.5 - 32.835) / 99 = 1.01.
    EXPECT_NEAR(valueOf(flow({"channel.bez", "--solver", "test1"})), 1.01, 2e-6);
    // The Lagrange curve through the three points rises 12 t (1 - t): twice as high.
    EXPECT_NEAR(valueOf(flow({"channel.bez", "--solver", "test1", "--kind", "lagrange"})), 2.02,
                4e-6);
    // Test 2 on the three control points: the circle over x 0..20 has its centre at (10, 5);
    // point 1 at (10, 8) is 3 units from the centre, 7 from the circle.
    EXPECT_NEAR(valueOf(flow({"channel.bez", "--solver", "test2", "--control-points"})), 7, 1e-5);
    // The straight channel: the value an independent restatement of the solver gives.
    EXPECT_NEAR(valueOf(flow({"channel.bez", "--curve", "2", "--control-points"})), 0.00525062904,
                2e-9);
    const double be = valueOf(flow({"channel.bez", "--curve", "2", "--solver", "be"}));
    EXPECT_GT(be, 0);
    EXPECT_LT(be, 0.015);
}

// The batch value is the designer's: the same document, the same solver call.
TEST_F(FlowCli, MatchesTheSolverOnTheOpenedDocument) {
    talven::RecordingCanvas canvas;
    talven::ScriptedUi ui;
    talven::Workbench wb(canvas, ui);
    wb.start();
    std::string error;
    ASSERT_TRUE(talven::openControlPointFileForBatch(wb.designer, "channel.bez", &error));
    const talven::CurveSet& doc = wb.designer.doc();
    std::vector<float> xs, ys;
    for (int i = 0; i <= 100; ++i) {
        xs.push_back(doc.curveX[i][1]);
        ys.push_back(doc.curveY[i][1]);
    }
    talven::ObjectiveSetup setup;
    float value = -1, rowSpacing = 0;
    talven::solveFD(wb.designer, setup, xs.data(), ys.data(), 100, 0, value, 12, 9, 0.1f, 1.5f,
                    rowSpacing);
    char expected[40];
    std::snprintf(expected, sizeof expected, "value %.9g\n", value);
    EXPECT_EQ(flow({"channel.bez", "--grid", "12x9", "--outlet", "0.1", "--relaxation", "1.5"}).out,
              expected);

    // flow.txt exactly as a display evaluation with "Print  flow.txt " writes it.
    fs::create_directory("gui");
    fs::current_path("gui");
    setup.printFlowTxt = true;
    talven::solveFD(wb.designer, setup, xs.data(), ys.data(), 100, 1, value, 8, 8, 0, 1.2f,
                    rowSpacing);
    fs::current_path("..");
    const CliRun r = flow({"channel.bez", "--grid", "8x8", "--flow-txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(slurp("flow.txt"), slurp("gui/flow.txt"));
    EXPECT_EQ(countOf(slurp("flow.txt"), "\r\n"), 42u);
}

TEST_F(FlowCli, FieldCsvHoldsEveryNode) {
    const CliRun r = flow(
        {"channel.bez", "--curve", "2", "--control-points", "--grid", "4x3", "--field", "f.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string csv = slurp("f.csv");
    EXPECT_EQ(csv.rfind("row,column,x,y,flag,psi,u,v\n", 0), 0u);
    EXPECT_EQ(countOf(csv, "\n"), 1u + 5 * 6);  // rows 0..4, columns 0..5
    // Node (1, 1) is the inlet's foot at world (0, 0); the corner (0, 0) is not flagged, the
    // lower ghost row is; the columns lie 20/3 apart, the rows 2.5. Far from the inlet the
    // straight channel carries u = (ny - 1) / (ny + 1) = 1/2 at row 1.
    EXPECT_NE(csv.find("\n1,1,0,0,0,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n0,1,0,-2.5,1,0,0,0\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n3,4,20,5,0,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n2,0,-6.66666"), std::string::npos) << csv;
    const size_t at = csv.find("\n1,3,13.333333,0,0,");
    ASSERT_NE(at, std::string::npos) << csv;
    const std::string line = csv.substr(at + 1, csv.find('\n', at + 1) - at - 1);
    EXPECT_EQ(line.substr(line.size() - 6), ",0.5,0") << line;
}

TEST_F(FlowCli, SvgShowsTheFlowField) {
    const CliRun r = flow({"channel.bez", "--grid", "8x8", "--svg", "f.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = slurp("f.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_GT(countOf(svg, "<circle"), 50u);  // the node circles besides the control points
    EXPECT_FALSE(fs::exists("flow.txt"));
}

// A channel too low for the grid is a result, not an error; the solver writes no flow.txt then.
TEST_F(FlowCli, TooLowChannelGivesTenThousand) {
    const CliRun r = flow({"low.bez", "--flow-txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "value 10000\n");
    EXPECT_EQ(countOf(r.err, "\n"), 1u);
    EXPECT_FALSE(fs::exists("flow.txt"));
}

TEST_F(FlowCli, RefusesBadArgumentsAndFailedEvaluations) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"channel.bez", "--bogus"},
        {"channel.bez", "other.bez"},
        {"missing.bez", "--flow-txt"},
        {"channel.bez", "--curve", "3"},
        {"channel.bez", "--solver", "lbm"},
        {"channel.bez", "--grid", "10"},
        {"channel.bez", "--grid", "1x10"},
        {"channel.bez", "--grid", "50x50"},
        {"channel.bez", "--grid", "10x"},
        {"channel.bez", "--outlet", "fast"},
        {"channel.bez", "--relaxation", "2"},
        {"channel.bez", "--pins", "-1"},
        {"channel.bez", "--solver", "be", "--field", "f.csv"},
        {"channel.bez", "--field", "nofolder/f.csv"},
        {"one.bez", "--curve", "2", "--flow-txt"},  // no points
        // Two points have no end slopes: the solver's error message, no files.
        {"low.bez", "--curve", "2", "--control-points", "--flow-txt", "--field", "f.csv", "--svg",
         "f.svg"},
        // Pinning moves the upper wall onto the outlet corner: the solver's error message.
        {"channel.bez", "--curve", "2", "--solver", "be", "--pins", "2", "--control-points",
         "--grid", "4x4"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        const CliRun r = flow(args);
        EXPECT_EQ(r.status, 2) << joined;
        EXPECT_EQ(r.out, "") << joined;
        EXPECT_EQ(countOf(r.err, "\n"), 1u) << joined << r.err;
        EXPECT_EQ(r.err.rfind("talven-cli: flow: ", 0), 0u) << joined << r.err;
        EXPECT_FALSE(fs::exists("flow.txt")) << joined;
        EXPECT_FALSE(fs::exists("f.csv")) << joined;
        EXPECT_FALSE(fs::exists("f.svg")) << joined;
    }
    EXPECT_NE(flow({"low.bez", "--curve", "2", "--control-points"})
                  .err.find("Error on subroutine : solveFD"),
              std::string::npos);
}

}  // namespace
