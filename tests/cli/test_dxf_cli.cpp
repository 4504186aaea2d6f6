// talven-cli dxf: the drawing equals, byte for byte, what the designer's "Save curves as DXF..."
// writes after opening the same control point file with the same kind and order; refusals give
// one line on stderr, status 2 and no file.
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

// Four points on curve 1, five on curve 2.
const char* kWing =
    "Controlpoints\r\n 1 \r\n 1             4\r\n 0  0  0\r\n 1  1  2\r\n 2  3  2\r\n"
    " 3  4  0\r\n 2             5\r\n 0  0  1\r\n 1  1  3\r\n 2  2 -1\r\n 3  4  2\r\n"
    " 4  5  5\r\n";

class DxfCli : public talven::clitest::CliTest {
  protected:
    DxfCli() : CliTest("dxf", false) {}

    void SetUp() override {
        CliTest::SetUp();
        if (HasFatalFailure()) return;
        // Binary mode keeps the file's \r\n line ends exactly as the constant spells them.
        std::ofstream(dir_ / "wing.bez", std::ios::binary) << kWing;
    }

    // What the designer saves with "Save curves as DXF..." after opening bez with the kind box
    // checked and the order and tension texts typed.
    std::string designerDrawing(int kind, const std::string& order, const std::string& tension) {
        talven::RecordingCanvas canvas;
        talven::ScriptedUi ui;
        talven::Workbench wb(canvas, ui);
        wb.start();
        // An empty order or tension text and a kind of -1 leave the boxes as start() set them,
        // which matches a CLI run without --order, --tension or --kind.
        if (!order.empty()) wb.designer.Text1.setText(order);
        if (!tension.empty()) wb.designer.Text2.setText(tension);
        // Check1 is indexed by kind as the cases pair them: 1 with lagrange, 2 with bspline and 4
        // with tspline.
        if (kind >= 0) wb.designer.Check1[kind].setChecked(true);
        // Each file answer is queued before the click whose dialog asks for a file: first the
        // control point file to open, then the drawing to save.
        ui.files.push_back(talven::ScriptedUi::answer(path("wing.bez")));
        wb.designer.SSCommand14[0].click();
        ui.files.push_back(talven::ScriptedUi::answer(path("designer.dxf")));
        wb.frame.mnu_savdxf.click();
        return slurp(path("designer.dxf"));
    }
};

TEST_F(DxfCli, WritesTheDrawingTheDesignerSaves) {
    // kind is the Check1 index that matches the CLI's --kind option, or -1 for none; splines is
    // how many SPLINE entities the drawing should hold.
    const struct {
        std::vector<std::string> options;
        int kind;
        const char *order, *tension;
        const char* summary;
        size_t splines;
    } cases[] = {
        {{}, -1, "", "", "2 splines, 2 polylines", 2},
        {{"--kind", "bspline", "--order", "3"}, 2, "3", "", "2 splines, 2 polylines", 2},
        {{"--kind", "bspline", "--order", "1"}, 2, "1", "", "0 splines, 4 polylines", 0},
        {{"--kind", "lagrange"}, 1, "", "", "0 splines, 4 polylines", 0},
        {{"--kind", "tspline", "--tension", "5"}, 4, "", "5", "0 splines, 4 polylines", 0},
    };
    for (const auto& c : cases) {
        // Several cases share a summary, so the order text is added to tell them apart in a
        // failure message.
        SCOPED_TRACE(c.summary + std::string(" ") + c.order);
        std::vector<std::string> args = {"dxf", path("wing.bez"), "--out", path("cli.dxf")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun r = cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, path("cli.dxf") + ": " + c.summary + "\n");
        EXPECT_EQ(r.err, "");
        const std::string drawing = slurp(path("cli.dxf"));
        // The designer writes its own file, so the CLI's drawing read just before is not
        // overwritten.
        EXPECT_EQ(drawing, designerDrawing(c.kind, c.order, c.tension));
        EXPECT_EQ(countOf(drawing, "\nSPLINE\n"), c.splines);
        // In every case the drawing holds four curve entities, so whatever is not a SPLINE must be
        // an LWPOLYLINE; for example, order 1 gives 0 and 4.
        EXPECT_EQ(countOf(drawing, "\nLWPOLYLINE\n"), 4 - c.splines);
    }
}

TEST_F(DxfCli, RefusalsGiveOneLineStatusTwoAndNoFile) {
    std::ofstream(dir_ / "bad.bez", std::ios::binary)
        << "Controlpoints\r\n 1 \r\n 1 1\r\n 13 0 0\r\n";
    const std::string out = path("out.dxf");
    // The cases cover no input, a missing or empty --out, an unknown kind, an option without its
    // value, an unknown option, two inputs, a missing or refused input file, an output in an
    // absent folder, and an output path that is the test folder itself.
    const std::vector<std::vector<std::string>> cases = {
        {"dxf"},
        {"dxf", path("wing.bez")},
        {"dxf", path("wing.bez"), "--out"},
        {"dxf", path("wing.bez"), "--out", ""},
        {"dxf", path("wing.bez"), "--out", out, "--kind", "spiral"},
        {"dxf", path("wing.bez"), "--out", out, "--order"},
        {"dxf", path("wing.bez"), "--out", out, "--bogus"},
        {"dxf", path("wing.bez"), path("wing.bez"), "--out", out},
        {"dxf", path("missing.bez"), "--out", out},
        {"dxf", path("bad.bez"), "--out", out},
        {"dxf", path("wing.bez"), "--out", path("no-folder/x.dxf")},
        {"dxf", path("wing.bez"), "--out", dir_.string()},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        const CliRun r = cli(args);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(countOf(r.err, "\n"), 1u) << shown << r.err;
        EXPECT_EQ(r.err.rfind("talven-cli: ", 0), 0u) << shown << r.err;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_FALSE(fs::exists(out)) << shown;
        // A refusal must not create the missing folder while trying to write x.dxf into it.
        EXPECT_FALSE(fs::exists(path("no-folder"))) << shown;
    }
    // Nothing but the inputs is left in the folder (no temporary drawing either).
    size_t files = 0;
    // Names starting with '.' are skipped; the two files left are wing.bez from SetUp and bad.bez
    // from this test.
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename().string()[0] != '.') ++files;
    EXPECT_EQ(files, 2u);
}

}  // namespace
