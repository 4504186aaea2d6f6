// talven-cli grid: the grid files exactly as the dialog's "OK" writes them, the output folder,
// the SVG and Plot3D outputs, the quality line, and the refusals (one line on stderr, status 2,
// no file).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "designer/workbench.h"
#include "files/control_point_file.h"
#include "grid/grid.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

namespace {

namespace fs = std::filesystem;
using talven::clitest::CliRun;
using talven::clitest::countOf;
using talven::clitest::slurp;

// Arch of five points on curve 1 (world x -60..60), a three-point curve 2.
const char* kArch =
    "Controlpoints\r\n 1 \r\n 1             5\r\n 0 -60  20\r\n 1 -30  45\r\n 2  0  50\r\n"
    " 3  30  35\r\n 4  60  25\r\n 2             3\r\n 0 -20  10\r\n 1  0  30\r\n 2  40  15\r\n";

class GridCli : public talven::clitest::CliTest {
  protected:
    GridCli() : CliTest("grid", true) {}

    void SetUp() override {
        CliTest::SetUp();
        if (HasFatalFailure()) return;
        std::ofstream(dir_ / "arch.bez", std::ios::binary) << kArch;
    }

    // Runs talven-cli grid ARGS... directly (no shell) in the test's folder.
    CliRun grid(const std::vector<std::string>& args) { return cli("grid", args); }

    // The two files as the dialog writes them in the program: open the file, select the
    // curve, press the toolbox button, set the size and press "OK".
    void dialogFiles(int curve, const std::string& nx, const std::string& ny, std::string& dat,
                     std::string& gin) {
        fs::create_directory(dir_ / "gui");
        talven::RecordingCanvas canvas;
        talven::ScriptedUi ui;
        talven::Workbench wb(canvas, ui);
        wb.start();
        std::string error;
        ASSERT_TRUE(talven::openControlPointFileForBatch(wb.designer, "arch.bez", &error)) << error;
        wb.designer.selectCurve(curve);
        wb.designer.SSCommand9.click();
        ASSERT_TRUE(wb.gridDialog.visible());
        wb.gridDialog.Text1.setText(nx);
        wb.gridDialog.Text2.setText(ny);
        wb.gridDialog.outputDir = (dir_ / "gui").string();
        wb.gridDialog.Command1[0].click();
        dat = slurp(dir_ / "gui" / "mingrd1.dat");
        gin = slurp(dir_ / "gui" / "talven.gin");
    }

    bool noGridFiles() const {
        return !fs::exists(dir_ / "mingrd1.dat") && !fs::exists(dir_ / "talven.gin");
    }
};

TEST_F(GridCli, DefaultGridAsTheDialogWritesIt) {
    const CliRun r = grid({"arch.bez"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(countOf(r.out, "\n"), 1u);
    EXPECT_EQ(r.out.rfind("cells 200, folded 0, cell angles ", 0), 0u) << r.out;
    std::string dat, gin;
    dialogFiles(1, "20", "10", dat, gin);
    EXPECT_EQ(slurp("mingrd1.dat"), dat);
    EXPECT_EQ(slurp("talven.gin"), gin);
    EXPECT_EQ(countOf(dat, "\r\n"), 242u);
    EXPECT_EQ(countOf(gin, "\r\n"), 267u);
}

TEST_F(GridCli, SecondCurveOtherSizeIntoAFolder) {
    fs::create_directory("out");
    const CliRun r =
        grid({"arch.bez", "--curve", "2", "--nx", "4", "--ny", "2", "--out-dir", "out"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("cells 8, folded 0,", 0), 0u) << r.out;
    EXPECT_TRUE(noGridFiles());
    std::string dat, gin;
    dialogFiles(2, "4", "2", dat, gin);
    EXPECT_EQ(slurp("out/mingrd1.dat"), dat);
    EXPECT_EQ(slurp("out/talven.gin"), gin);
    // Curve 2 starts at world x -20: the first point of the axis row.
    EXPECT_EQ(dat.substr(0, 19), "-20.0         .0\r\n-");
}

TEST_F(GridCli, SvgWithAndWithoutTheControlMesh) {
    ASSERT_EQ(grid({"arch.bez", "--svg", "plain.svg"}).status, 0);
    ASSERT_EQ(grid({"arch.bez", "--mesh", "--svg", "mesh.svg"}).status, 0);
    const std::string plain = slurp("plain.svg"), mesh = slurp("mesh.svg");
    ASSERT_EQ(plain.rfind("<svg", 0), 0u);
    // Magenta grid: 2 * 20 * 10 + 10 segments in both.
    EXPECT_EQ(countOf(plain, "stroke=\"#ff00ff\""), 410u);
    EXPECT_EQ(countOf(mesh, "stroke=\"#ff00ff\""), 410u);
    // The dark cyan net of 4 rows of 5 points adds 3 * 5 + 4 * 4 segments to the cyan legs of
    // curve 1's control polygon.
    EXPECT_EQ(countOf(mesh, "stroke=\"#008080\"") - countOf(plain, "stroke=\"#008080\""), 31u);
}

TEST_F(GridCli, Plot3dBlock) {
    ASSERT_EQ(grid({"arch.bez", "--nx", "4", "--ny", "2", "--plot3d", "g.p3d"}).status, 0);
    std::istringstream in(slurp("g.p3d"));
    int ni = 0, nj = 0;
    in >> ni >> nj;
    EXPECT_EQ(ni, 5);
    EXPECT_EQ(nj, 3);
    std::vector<double> v;
    for (double d; in >> d;) v.push_back(d);
    ASSERT_EQ(v.size(), 30u);
    // x of the axis row, i fastest: the end points at -60 and 60; y of the curve row ends at
    // the end control points' heights.
    EXPECT_DOUBLE_EQ(v[0], -60);
    EXPECT_DOUBLE_EQ(v[4], 60);
    EXPECT_DOUBLE_EQ(v[15 + 0], 0);
    EXPECT_NEAR(v[15 + 10], 20, 1e-4);
    EXPECT_NEAR(v[15 + 14], 25, 1e-4);
}

TEST_F(GridCli, RefusalsWriteNothing) {
    std::ofstream("two.bez", std::ios::binary)
        << "Controlpoints\r\n 1 \r\n 1             2\r\n 0  0  10\r\n 1  10  10\r\n"
           " 2             0\r\n";
    std::ofstream("twin.bez", std::ios::binary)
        << "Controlpoints\r\n 1 \r\n 1             4\r\n 0  0  10\r\n 1  10  20\r\n"
           " 2  10  20\r\n 3  30  10\r\n 2             0\r\n";
    std::ofstream("broken.bez", std::ios::binary) << "Controlpoints\r\n 1 \r\n 1  x\r\n";
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"missing.bez"},
        {"broken.bez"},
        {"arch.bez", "other.bez"},
        {"arch.bez", "--nx", "0"},
        {"arch.bez", "--nx", "1001"},
        {"arch.bez", "--ny", "2.5"},
        {"arch.bez", "--ny", "abc"},
        {"arch.bez", "--ny"},
        {"arch.bez", "--curve", "3"},
        {"arch.bez", "--kind", "spline"},
        {"arch.bez", "--mesh=1"},
        {"arch.bez", "--out-dir", "nowhere"},
        {"arch.bez", "--svg", "nowhere/a.svg"},
        {"two.bez"},
        {"twin.bez", "--kind", "lagrange", "--svg", "x.svg", "--plot3d", "x.p3d"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        const CliRun r = grid(args);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_EQ(r.err.rfind("talven-cli: ", 0), 0u) << shown << r.err;
        EXPECT_EQ(countOf(r.err, "\n"), 1u) << shown << r.err;
        EXPECT_TRUE(noGridFiles()) << shown;
        EXPECT_FALSE(fs::exists("x.svg")) << shown;
        EXPECT_FALSE(fs::exists("x.p3d")) << shown;
    }
    // Three distinct points: the chord-length form has no zero chord to divide by.
    EXPECT_EQ(grid({"arch.bez", "--curve", "2", "--kind", "lagrange"}).status, 0);
}

}  // namespace
