// talven-cli props and fit: the boxes exactly as the "Calculation" dialog shows them, the fitted
// control point file exactly as the "Curve Fit" dialog's "OK" and "Save control points" leave
// it, the two printed figures checked against an independent evaluation, the least-squares
// target on the NACA 2412 upper surface, and the refusals (one line on stderr, status 2, no file).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/fit_cases.h"
#include "cli/cli_support.h"
#include "designer/workbench.h"
#include "files/control_point_file.h"
#include "files/data_file.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"
#include "platform/number_text.h"

namespace {

namespace fs = std::filesystem;
using talven::clitest::CliRun;
using talven::clitest::countOf;
using talven::clitest::slurp;

// Curve 1 from (0, 1) to (10, 1): area 10, length 10. Curve 2 from (0, 0) to (4, 3): area 6,
// length 5.
const char* kLines =
    "Controlpoints\r\n 1 \r\n 1             2\r\n 0  0  1\r\n 1  10  1\r\n"
    " 2             2\r\n 0  0  0\r\n 1  4  3\r\n";

// The value after "key " on its line of the output.
double valueOf(const std::string& out, const std::string& key) {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + " ", 0) == 0) return talven::leadingNumber(line.substr(key.size()));
    ADD_FAILURE() << "no line " << key << " in\n" << out;
    return NAN;
}

std::vector<std::string> keysOf(const std::string& out) {
    std::vector<std::string> keys;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) keys.push_back(line.substr(0, line.find(' ')));
    return keys;
}

class AnalysisCli : public talven::clitest::CliTest {
  protected:
    AnalysisCli() : CliTest("analysis", true) {}

    void SetUp() override {
        CliTest::SetUp();
        if (HasFatalFailure()) return;
        std::ofstream("lines.bez", std::ios::binary) << kLines;
        writeData("naca.dat", talven::fitcases::naca2412Upper());
        writeData("few.dat", {{0, 1, 3, 4}, {0, 2, 2, 0}});
    }

    static void writeData(const std::string& name, const talven::fitcases::WorldPoints& w) {
        std::ofstream f(name, std::ios::binary);
        char line[96];
        for (size_t i = 0; i < w.x.size(); ++i) {
            std::snprintf(line, sizeof line, "%zu %.7f %.7f\r\n", i, w.x[i], w.y[i]);
            f << line;
        }
    }

    // The dialog's boxes in the program after the same steps.
    struct Workbench {
        talven::RecordingCanvas canvas;
        talven::ScriptedUi ui;
        talven::Workbench wb{canvas, ui};
        Workbench() { wb.start(); }
    };
};

TEST_F(AnalysisCli, PropsPrintsTheComputedBoxesInOrder) {
    CliRun r = cli("props", {"lines.bez"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(keysOf(r.out),
              (std::vector<std::string>{"area1", "area", "length1", "length", "ydim", "xdim",
                                        "xmax", "ymax", "xmin", "ymin", "xavg", "yavg"}));
    EXPECT_NEAR(valueOf(r.out, "area1"), 10, 1e-4);
    EXPECT_NEAR(valueOf(r.out, "length1"), 10, 1e-4);
    EXPECT_NE(r.out.find("\nxmax ( 10.0, 1.0 )\n"), std::string::npos) << r.out;

    r = cli("props", {"lines.bez", "--curve", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(valueOf(r.out, "area2"), 6, 1e-4);
    EXPECT_NEAR(valueOf(r.out, "area"), 4, 1e-4);
    EXPECT_NEAR(valueOf(r.out, "length"), 15, 1e-4);

    // The data file's view fit comes second: the curves keep their canvas places, so their world
    // figures change with the view; the data's are its own.
    r = cli("props", {"lines.bez", "--curve", "2", "--data", "few.dat"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(keysOf(r.out),
              (std::vector<std::string>{
                  "area1",     "area2",     "area",      "length1",     "length2",   "length",
                  "ydim",      "xdim",      "xmax",      "ymax",        "xmin",      "ymin",
                  "xavg",      "yavg",      "data-area", "data-length", "data-ydim", "data-xdim",
                  "data-xmax", "data-ymax", "data-xmin", "data-ymin",   "data-xavg", "data-yavg"}));
    EXPECT_NEAR(valueOf(r.out, "data-area"), 6, 1e-3);
    EXPECT_NE(r.out.find("\ndata-ymax ( 2.0, 1.0 )\n"), std::string::npos) << r.out;

    // The texts are the dialog's, after the same steps in the program.
    Workbench w;
    talven::Designer& d = w.wb.designer;
    std::string error;
    ASSERT_TRUE(talven::openControlPointFileForBatch(d, "lines.bez", &error)) << error;
    ASSERT_TRUE(talven::openDataFileForBatch(d, "few.dat", &error)) << error;
    d.Option1[1].click();
    w.wb.frame.mnu_cal.click();
    const talven::CalculationDialog& dlg = w.wb.calculation;
    EXPECT_NE(r.out.find("area2 " + dlg.Text1[1].text() + "\n"), std::string::npos);
    EXPECT_NE(r.out.find("data-xavg " + dlg.Text2[7].text() + "\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nxmin " + dlg.Text2[2].text() + "\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nlength " + dlg.Text1[8].text() + "\n"), std::string::npos);
}

TEST_F(AnalysisCli, PropsRefusals) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"missing.bez"},
        {"lines.bez", "--curve", "3"},
        {"lines.bez", "--data"},
        {"lines.bez", "--data", "missing.dat"},
        {"lines.bez", "--bogus"},
    };
    for (const auto& args : bad) {
        const CliRun r = cli("props", args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(countOf(r.err, "\n"), 1u) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(AnalysisCli, FitWritesWhatTheDialogLeaves) {
    const CliRun r = cli("fit", {"naca.dat", "--points", "5", "--out", "fit.bez"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(countOf(r.out, "\n"), 2u) << r.out;

    // The same in the program: open the data file, OK with 5 points, save.
    Workbench w;
    talven::Designer& d = w.wb.designer;
    std::string error;
    ASSERT_TRUE(talven::openDataFileForBatch(d, "naca.dat", &error)) << error;
    d.SSCommand1[2].click();
    w.wb.curveFit.Text3.setText("5");
    w.wb.curveFit.Command1.click();
    ASSERT_TRUE(w.wb.curveFit.lastReport().ok);
    EXPECT_EQ(slurp("fit.bez"), talven::bezFileText(d.doc(), d.view()));
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "average error " +
                  talven::formatPattern(w.wb.curveFit.lastReport().errorWorld, "####0.0######"));
}

// Bezier point at t by de Casteljau in double.
void bezierAt(std::vector<double> x, std::vector<double> y, double t, double& px, double& py) {
    for (size_t n = x.size(); n > 1; --n)
        for (size_t i = 0; i + 1 < n; ++i) {
            x[i] = (1 - t) * x[i] + t * x[i + 1];
            y[i] = (1 - t) * y[i] + t * y[i + 1];
        }
    px = x[0], py = y[0];
}

TEST_F(AnalysisCli, LeastSquaresMeetsTheNacaTarget) {
    const CliRun r = cli(
        "fit", {"naca.dat", "--points", "6", "--method", "lsq", "--free-ends", "--out", "lsq.bez"});
    ASSERT_EQ(r.status, 0) << r.err;
    const double average = valueOf(r.out, "average error");
    EXPECT_LE(average, 0.0027);
    EXPECT_GT(average, 0);

    // The file holds 6 points on curve 1 from the first to the last data point.
    talven::BezFileData file;
    ASSERT_TRUE(talven::parseBezText(slurp("lsq.bez"), file));
    ASSERT_EQ(file.count[1], 6);
    const talven::fitcases::WorldPoints data = talven::fitcases::naca2412Upper();
    EXPECT_NEAR(file.x[0][1], data.x.front(), 1e-3);
    EXPECT_NEAR(file.y[5][1], data.y.back(), 1e-3);

    // The largest deviation from an independent evaluation of the saved curve: 101 points by
    // de Casteljau, distances to their polyline.
    std::vector<double> cx(6), cy(6);
    for (int i = 0; i < 6; ++i) cx[i] = file.x[i][1], cy[i] = file.y[i][1];
    std::vector<double> px(101), py(101);
    for (int j = 0; j <= 100; ++j) bezierAt(cx, cy, j / 100.0, px[j], py[j]);
    double worst = 0;
    for (size_t i = 0; i < data.x.size(); ++i) {
        double best = 1e300;
        for (int j = 0; j < 100; ++j) {
            const double vx = px[j + 1] - px[j], vy = py[j + 1] - py[j];
            double t = ((data.x[i] - px[j]) * vx + (data.y[i] - py[j]) * vy) / (vx * vx + vy * vy);
            t = std::fmin(1, std::fmax(0, t));
            best =
                std::fmin(best, std::hypot(data.x[i] - px[j] - t * vx, data.y[i] - py[j] - t * vy));
        }
        worst = std::fmax(worst, best);
    }
    EXPECT_NEAR(valueOf(r.out, "max deviation"), worst, 2e-3);
}

TEST_F(AnalysisCli, FitAboveTheAllowanceAndFromAStartFile) {
    // The start file has 4 points on curve 1: a fit with 4 points continues from them.
    std::ofstream("start.bez", std::ios::binary)
        << "Controlpoints\r\n 1 \r\n 1             4\r\n 0  50  0\r\n 1  20  8\r\n"
           " 2 -30  8\r\n 3 -50  0\r\n 2             0\r\n";
    CliRun r =
        cli("fit", {"naca.dat", "--points", "4", "--method", "quick", "--allowance", "0", "--start",
                    "start.bez", "--lock-y", "--iterations", "3", "--out", "q.bez"});
    ASSERT_EQ(r.status, 0) << r.err;
    talven::BezFileData file;
    ASSERT_TRUE(talven::parseBezText(slurp("q.bez"), file));
    ASSERT_EQ(file.count[1], 4);
    // The y lock holds the interior heights of the start file.
    EXPECT_NEAR(file.y[1][1], 8, 1e-3);
    EXPECT_NEAR(file.y[2][1], 8, 1e-3);
}

TEST_F(AnalysisCli, FitRefusalsWriteNothing) {
    const std::vector<std::vector<std::string>> bad = {
        {"naca.dat", "--points", "13", "--out", "o.bez"},
        {"naca.dat", "--points", "2", "--out", "o.bez"},
        {"naca.dat", "--points", "4", "--multiplier", "1.5", "--out", "o.bez"},
        {"naca.dat", "--points", "4", "--allowance", "abc", "--out", "o.bez"},
        {"naca.dat", "--points", "4", "--lock-x", "--lock-y", "--out", "o.bez"},
        {"naca.dat", "--points", "4", "--method", "best", "--out", "o.bez"},
        {"naca.dat", "--points", "4"},
        {"naca.dat", "--out", "o.bez"},
        {"missing.dat", "--points", "4", "--out", "o.bez"},
        {"naca.dat", "--points", "4", "--out", "nofolder/o.bez"},
    };
    for (const auto& args : bad) {
        const CliRun r = cli("fit", args);
        EXPECT_EQ(r.status, 2) << args[1];
        EXPECT_EQ(countOf(r.err, "\n"), 1u) << r.err;
        EXPECT_FALSE(fs::exists("o.bez"));
    }
}

}  // namespace
