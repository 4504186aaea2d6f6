// talven-cli export and render: the data file equals what the designer's "Save Bezier curves as
// data file" writes after opening the same control point file; the SVG holds the canvas as the
// redraw paints it; bad arguments or input give one line on stderr, status 2 and no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "designer/workbench.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

namespace {

namespace fs = std::filesystem;
using talven::clitest::CliRun;
using talven::clitest::countOf;
using talven::clitest::slurp;

// Curve 1 a straight line from (0, 0) to (10, 0), curve 2 from (0, 2) to (10, 2).
const char* kLines =
    "Controlpoints\r\n 1 \r\n 1             2\r\n 0  0  0\r\n 1  10  0\r\n"
    " 2             2\r\n 0  0  2\r\n 1  10  2\r\n";
// Three points on curve 1, two on curve 2.
const char* kExample =
    "Controlpoints\r\n 1 \r\n 1             3\r\n 0  0  0\r\n 1  2.5  1\r\n 2  5 -1\r\n"
    " 2             2\r\n 0  0  2\r\n 1  5  2\r\n";

class ExportRenderCli : public talven::clitest::CliTest {
  protected:
    ExportRenderCli() : CliTest("export", false) {}

    void SetUp() override {
        CliTest::SetUp();
        if (HasFatalFailure()) return;
        std::ofstream(dir_ / "lines.bez", std::ios::binary) << kLines;
        std::ofstream(dir_ / "example.bez", std::ios::binary) << kExample;
    }

    // What the designer writes with "Save Bezier curves as data file" after opening bez with
    // the given kind box checked and order text typed.
    std::string designerExport(const std::string& bez, int kind, const std::string& order,
                               const std::string& scale) {
        talven::RecordingCanvas canvas;
        talven::ScriptedUi ui;
        talven::Workbench wb(canvas, ui);
        wb.start();
        if (!order.empty()) wb.designer.Text1.setText(order);
        if (kind >= 0) wb.designer.Check1[kind].setChecked(true);
        ui.files.push_back(talven::ScriptedUi::answer(bez));
        wb.designer.SSCommand14[0].click();
        ui.inputs.push_back(scale);
        ui.files.push_back(talven::ScriptedUi::answer(path("designer.dat")));
        wb.designer.SSCommand14[3].click();
        return slurp(path("designer.dat"));
    }
};

TEST_F(ExportRenderCli, ExportWritesTheCurvesAsTheDesignerDoes) {
    const struct {
        const char* bez;
        std::vector<std::string> options;
        int kind;
        const char* order;
        const char* scale;
    } cases[] = {
        {"lines.bez", {}, -1, "", "1"},
        {"example.bez", {"--scale", "2"}, -1, "", "2"},
        {"example.bez", {"--kind", "nspline", "--scale", "-0.5"}, 3, "", "-0.5"},
        {"example.bez", {"--kind", "bspline", "--order", "2"}, 2, "2", "1"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"export", path(c.bez), "--out", path("cli.dat")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const std::string expected = designerExport(path(c.bez), c.kind, c.order, c.scale);
        const CliRun r = cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(slurp(path("cli.dat")), expected) << c.bez;
        EXPECT_EQ(countOf(expected, "\r\n"), 202u);
    }
}

TEST_F(ExportRenderCli, ExportOfStraightLinesByHand) {
    const CliRun r = cli({"export", path("lines.bez"), "--scale", "2", "--out", path("l.dat")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = slurp(path("l.dat"));
    EXPECT_EQ(text.substr(0, 12), " 0 0.0 0.0\r\n");
    EXPECT_NE(text.find("\r\n 100 20.0 0.0\r\n 101 20.0 4.0\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 16), "\r\n 201 0.0 4.0\r\n");
    EXPECT_NE(r.out.find("202 points"), std::string::npos);
}

TEST_F(ExportRenderCli, RenderPaintsFrameAxesPolygonsDataAndCurvesInOrder) {
    std::ofstream(dir_ / "d.dat", std::ios::binary) << "0 0 0\n1 150 100\n2 150 0\n";
    const CliRun r =
        cli({"render", path("example.bez"), "--data", path("d.dat"), "--out", path("pic.svg")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = slurp(path("pic.svg"));
    ASSERT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    // 552.8 by 504.8 pixels: the canvas rectangle 8292 by 7572 twips at 15 twips a pixel.
    EXPECT_NE(svg.find("width=\"552.80\" height=\"504.80\""), std::string::npos);
    // Frame (4 black lines) and curve 1 (100 black pieces); curve 2 light blue.
    EXPECT_EQ(countOf(svg, "stroke=\"#000000\""), 104u);
    EXPECT_EQ(countOf(svg, "stroke=\"#0000ff\""), 100u);
    EXPECT_EQ(countOf(svg, "stroke=\"#808080\""), 2u);  // the zero axes
    EXPECT_EQ(countOf(svg, "<circle"), 5u);             // control point markers
    EXPECT_EQ(countOf(svg, "stroke=\"#008080\""), 2u);  // legs of curve 1
    EXPECT_EQ(countOf(svg, "stroke=\"#808000\""), 1u);  // leg of curve 2
    EXPECT_EQ(countOf(svg, "stroke=\"#ff0000\""), 2u);  // the data plot
    // Painting order: axes, polygons, data plot, curves.
    const size_t axis = svg.find("#808080"), leg = svg.find("#008080"), data = svg.find("#ff0000"),
                 curve2 = svg.find("#0000ff");
    EXPECT_LT(axis, leg);
    EXPECT_LT(leg, data);
    EXPECT_LT(data, curve2);
    // The data plot's second leg at zoom 1: (150, 100) to (150, 0) is x 8766 twips, beyond the
    // right edge (8412): (8766 - 120)/15 = 576.40 pixels.
    EXPECT_NE(svg.find("x1=\"576.40\" y1=\"52.40\" x2=\"576.40\" y2=\"252.40\""),
              std::string::npos);
}

TEST_F(ExportRenderCli, RefusalsGiveOneLineStatusTwoAndNoFile) {
    std::ofstream(dir_ / "bad.bez", std::ios::binary)
        << "Controlpoints\r\n 1 \r\n 1 1\r\n 13 0 0\r\n";
    std::ofstream(dir_ / "one.dat", std::ios::binary) << "0 1 1\r\n";
    const std::string out = path("out.file");
    const std::vector<std::vector<std::string>> cases = {
        {"export"},
        {"export", path("lines.bez")},
        {"export", path("lines.bez"), "--out"},
        {"export", path("lines.bez"), "--out", out, "--kind", "spiral"},
        {"export", path("lines.bez"), "--out", out, "--kind"},
        {"export", path("lines.bez"), "--out", out, "--scale", "two"},
        {"export", path("lines.bez"), "--out", out, "--scale", "1e39"},
        {"export", path("lines.bez"), "--out", out, "--scale", "1e38"},
        {"export", path("lines.bez"), "--out", out, "--bogus"},
        {"export", path("lines.bez"), path("example.bez"), "--out", out},
        {"export", path("missing.bez"), "--out", out},
        {"export", path("bad.bez"), "--out", out},
        {"export", path("lines.bez"), "--out", path("no-folder/x.dat")},
        {"render", path("lines.bez")},
        {"render", path("bad.bez"), "--out", out},
        {"render", path("lines.bez"), "--data", path("one.dat"), "--out", out},
        {"render", path("lines.bez"), "--data", path("none.dat"), "--out", out},
        {"render", path("lines.bez"), "--data", "--out", out},
        {"render", path("lines.bez"), "--out", out, "--tension"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        const CliRun r = cli(args);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(countOf(r.err, "\n"), 1u) << shown << r.err;
        EXPECT_EQ(r.err.rfind("talven-cli: ", 0), 0u) << shown << r.err;
        EXPECT_FALSE(fs::exists(out)) << shown;
        EXPECT_FALSE(fs::exists(path("no-folder"))) << shown;
    }
}

TEST_F(ExportRenderCli, ExportedFileIsADataFileTheRendererReads) {
    ASSERT_EQ(cli({"export", path("example.bez"), "--out", path("shape.dat")}).status, 0);
    const CliRun r = cli(
        {"render", path("example.bez"), "--data", path("shape.dat"), "--out", path("both.svg")});
    ASSERT_EQ(r.status, 0) << r.err;
    // 202 points give 201 plot legs.
    EXPECT_EQ(countOf(slurp(path("both.svg")), "stroke=\"#ff0000\""), 201u);
}

}  // namespace
