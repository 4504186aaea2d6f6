// The dialog "Grid generation": its controls, the toolbox button that opens it, and what "OK"
// and "Cancel" do to the canvas, the files and the messages.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "designer/workbench.h"
#include "grid/grid_dialog.h"
#include "grid_fixture.h"

namespace talven {
namespace {

class GridDialogTest : public test::TempDirTest {
  protected:
    test::FakeHost host;
    GridDialog dlg{host};

    // An arch of five points above the axis, world x -60..60.
    void arch() { host.setCurve(1, {{-60, 20}, {-30, 45}, {0, 50}, {30, 35}, {60, 25}}); }
    size_t gridLines() const { return host.recording.count(Primitive::Line, kGridColor); }
    size_t netLines() const { return host.recording.count(Primitive::Line, kGridNetColor); }
};

TEST_F(GridDialogTest, ControlsAsTheWindowShowsThem) {
    EXPECT_EQ(dlg.name, "Form4");
    EXPECT_EQ(dlg.caption, "Grid generation");
    EXPECT_EQ(dlg.geometry.width, 2568);
    EXPECT_EQ(dlg.geometry.height, 3516);
    EXPECT_FALSE(dlg.visible());
    EXPECT_EQ(dlg.Frame1.caption, "Grid properties");
    const char* captions[] = {"Bezier patch", "Ortho.  Bezier patch", "Bilinear interpolation",
                              "Ortho-interpolation"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(dlg.Option1[k].caption(), captions[k]);
        EXPECT_EQ(dlg.Option1[k].enabled(), k == 1) << k;
        EXPECT_EQ(dlg.Option1[k].selected(), k == 1) << k;
        EXPECT_EQ(dlg.Option1[k].parent, &dlg.Frame1);
    }
    EXPECT_EQ(dlg.Option1[1].foreColor(), 1);
    EXPECT_EQ(dlg.Check1.caption(), "View control mesh");
    EXPECT_FALSE(dlg.Check1.checked());
    EXPECT_EQ(dlg.Text1.text(), "20");
    EXPECT_EQ(dlg.Label1.caption(), "x");
    EXPECT_EQ(dlg.Text2.text(), "10");
    EXPECT_EQ(dlg.Command1[0].caption(), "OK");
    EXPECT_EQ(dlg.Command1[1].caption(), "Cancel");
    EXPECT_EQ(dlg.Command1[0].parent, nullptr);
}

TEST_F(GridDialogTest, ToolboxNeedsThreePointsAndTakesACopy) {
    host.setCurve(1, {{0, 10}, {10, 20}});
    dlg.startFromToolbox();
    EXPECT_FALSE(dlg.visible());
    EXPECT_EQ(dlg.sourceN(), 0);

    host.setCurve(2, {{0, 10}, {10, 20}, {20, 10}});
    dlg.startFromToolbox();
    EXPECT_TRUE(dlg.visible());
    ASSERT_EQ(dlg.sourceN(), 2);
    EXPECT_EQ(dlg.sourceX()[2], host.document.ctrlX[2][2]);
    EXPECT_EQ(dlg.sourceY()[1], host.document.ctrlY[1][2]);
    EXPECT_TRUE(host.scripted.shown.empty());

    // Editing the curve afterwards leaves the copy alone; "OK" builds on the old points.
    const float oldY = host.document.ctrlY[1][2];
    host.document.ctrlY[1][2] -= 300;
    dlg.Command1[0].click();
    ASSERT_TRUE(dlg.lastOutcome().ok);
    EXPECT_EQ(dlg.lastOutcome().net.y(1, 3), oldY);
    // The toolbox button takes the new points.
    dlg.startFromToolbox();
    EXPECT_EQ(dlg.sourceY()[1], oldY - 300);
}

TEST_F(GridDialogTest, OkRedrawsThenDrawsAndWritesAndStaysOpen) {
    arch();
    dlg.startFromToolbox();
    host.recording.line(0, 0, 1, 1, 13);  // an earlier grid on the canvas
    dlg.Command1[0].click();
    EXPECT_EQ(host.redraws, 1);
    EXPECT_EQ(gridLines(), 2u * 20 * 10 + 10);  // only this grid: the old line is gone
    EXPECT_EQ(netLines(), 0u);
    EXPECT_TRUE(dlg.visible());
    EXPECT_EQ(lines(read(kGridDatName)).size(), 242u);
    EXPECT_EQ(lines(read(kGridGinName)).size(), 267u);
    EXPECT_TRUE(host.scripted.shown.empty());

    // With the control mesh: 4 rows of 5 points, all their segments, under the grid. A new
    // size rewrites both files.
    dlg.Check1.setChecked(true);
    dlg.Text1.setText("4");
    dlg.Text2.setText("3");
    dlg.Command1[0].click();
    EXPECT_EQ(netLines(), 3u * 5 + 4u * 4);
    EXPECT_EQ(gridLines(), 2u * 4 * 3 + 3);
    EXPECT_EQ(host.recording.items.front().color, kGridNetColor);
    EXPECT_EQ(host.recording.items.back().color, kGridColor);
    EXPECT_EQ(lines(read(kGridDatName)).size(), 4u * 6);
    EXPECT_EQ(lines(read(kGridGinName)).size(), 3u + 4 + 1 + 3 + 1 + 20 + 1);
}

TEST_F(GridDialogTest, CancelHidesAndKeepsTheSource) {
    arch();
    dlg.startFromToolbox();
    dlg.Command1[1].click();
    EXPECT_FALSE(dlg.visible());
    EXPECT_EQ(dlg.sourceN(), 4);
    EXPECT_FALSE(exists(kGridDatName));
}

TEST_F(GridDialogTest, SizesRoundHalvesToEven) {
    arch();
    dlg.startFromToolbox();
    const struct {
        const char* nx;
        const char* ny;
        int16_t gx, gy;
    } cases[] = {{"2.5", "3.5", 2, 4}, {"1.5", " 7abc", 2, 7}, {"1000", "1", 1000, 1}};
    for (const auto& c : cases) {
        dlg.Text1.setText(c.nx);
        dlg.Text2.setText(c.ny);
        dlg.Command1[0].click();
        ASSERT_TRUE(dlg.lastOutcome().ok) << c.nx << " x " << c.ny;
        EXPECT_EQ(dlg.lastOutcome().grid.nx, c.gx);
        EXPECT_EQ(dlg.lastOutcome().grid.ny, c.gy);
    }
}

TEST_F(GridDialogTest, BadSizesAreRefusedWithoutFiles) {
    arch();
    dlg.startFromToolbox();
    const struct {
        const char* nx;
        const char* ny;
    } cases[] = {{"0", "10"},   {"20", "abc"},  {"", "10"},    {"-3", "10"},
                 {"0.5", "10"}, {"1001", "10"}, {"20", "1e9"}, {"20", "40000"}};
    for (const auto& c : cases) {
        dlg.Text1.setText(c.nx);
        dlg.Text2.setText(c.ny);
        host.scripted.shown.clear();
        dlg.Command1[0].click();
        ASSERT_EQ(host.scripted.shown.size(), 1u) << c.nx << " x " << c.ny;
        EXPECT_EQ(host.scripted.shown[0].text,
                  "The grid size must be a whole number of intervals from 1 to 1000 in each "
                  "direction.");
        EXPECT_EQ(host.scripted.shown[0].title, "Grid generation");
        EXPECT_EQ(host.scripted.shown[0].style, msg::kExclamation);
    }
    EXPECT_EQ(host.redraws, 0);
    EXPECT_FALSE(exists(kGridDatName));
    EXPECT_FALSE(exists(kGridGinName));
}

TEST_F(GridDialogTest, EvaluationErrorIsReportedWithoutFiles) {
    host.setCurve(1, {{0, 10}, {10, 20}, {10, 20}, {30, 10}});
    host.bezier = false;  // the chord-length form divides by the zero chord
    dlg.startFromToolbox();
    dlg.Command1[0].click();
    ASSERT_EQ(host.scripted.shown.size(), 1u);
    EXPECT_EQ(host.scripted.shown[0].text, "Error in sub : makeGrid");
    EXPECT_EQ(host.scripted.shown[0].title, "Error");
    EXPECT_EQ(gridLines(), 0u);
    EXPECT_FALSE(exists(kGridDatName));
}

// Points the view cannot express in world units never reach a file.
TEST_F(GridDialogTest, WorldOverflowIsReportedWithoutFiles) {
    const float X[] = {0, 1.5e33f, 3e33f}, Y[] = {0, -1000, 0};
    dlg.setGridSource(X, Y, 2);
    host.mapping.setMappingZoom(1e-7f);
    dlg.Command1[0].click();
    ASSERT_EQ(host.scripted.shown.size(), 1u);
    EXPECT_EQ(host.scripted.shown[0].text, "Error in sub : makeGrid");
    EXPECT_EQ(gridLines(), 0u);
    EXPECT_FALSE(exists(kGridDatName));
    EXPECT_FALSE(exists(kGridGinName));
}

TEST_F(GridDialogTest, UnwritableFolderIsReportedAndStopsTheOutput) {
    arch();
    dlg.startFromToolbox();
    dlg.outputDir = "no/such/folder";
    dlg.Command1[0].click();
    ASSERT_EQ(host.scripted.shown.size(), 1u);
    EXPECT_EQ(host.scripted.shown[0].title, "File error");
    EXPECT_NE(host.scripted.shown[0].text.find(kGridDatName), std::string::npos);
    EXPECT_EQ(gridLines(), 0u);  // the grid is drawn only after "mingrd1.dat" is written
}

TEST_F(GridDialogTest, LagrangeKindBuildsTheNetFromTheInterpolatingCurve) {
    arch();
    host.bezier = false;
    dlg.startFromToolbox();
    dlg.Command1[0].click();
    ASSERT_TRUE(dlg.lastOutcome().ok);
    const Grid& g = dlg.lastOutcome().grid;
    // The patch itself stays a Bezier patch: its curve row ends on the end control points.
    EXPECT_NEAR(g.x(10, 0), host.document.ctrlX[0][1], 0.01);
    EXPECT_NEAR(g.y(10, 20), host.document.ctrlY[4][1], 0.01);
}

// Through the whole program: the toolbox button opens the dialog on the active curve.
TEST(GridWorkbench, ToolboxButtonOpensTheDialog) {
    RecordingCanvas canvas;
    ScriptedUi ui;
    Workbench wb(canvas, ui);
    wb.start();
    EXPECT_TRUE(wb.designer.SSCommand9.enabled());
    wb.designer.SSCommand9.click();
    EXPECT_FALSE(wb.gridDialog.visible());  // no points yet
    CurveSet& doc = wb.designer.doc();
    for (int i = 0; i < 3; ++i) {
        doc.ctrlX[i][1] = 3000.0f + 600 * i;
        doc.ctrlY[i][1] = 3000.0f - 300 * (i % 2);
    }
    doc.ctrlCount[1] = 3;
    wb.designer.SSCommand9.click();
    EXPECT_TRUE(wb.gridDialog.visible());
    EXPECT_EQ(wb.gridDialog.sourceN(), 2);
}

}  // namespace
}  // namespace talven
