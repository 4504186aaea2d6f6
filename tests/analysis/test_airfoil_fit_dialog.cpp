// "Open airfoil coordinates..." and "Fit airfoil..." through the workbench: the menu states,
// the placement from the NACA dialog's boxes, the curves written, the results and the plot,
// the undo step, the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "airfoil_shapes.h"
#include "analysis_fixture.h"
#include "files/airfoil_file.h"

namespace talven::test {
namespace {

namespace fs = std::filesystem;

class AirfoilFitDialogTest : public AnalysisTest {
  protected:
    fs::path dir;
    void SetUp() override {
        AnalysisTest::SetUp();
        dir = fs::temp_directory_path() /
              ("talven-airfoil-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // NACA 0012 at 41 stations a surface: the leading edge is outline point 40, at x = 0.
    std::string wing() {
        return write("wing.dat",
                     airfoilshapes::seligText(
                         airfoilshapes::section(airfoilshapes::Kind::Symmetric, 41), "NACA 0012"));
    }
    void open(const std::string& path) {
        ui.files.push_back(ScriptedUi::answer(path));
        wb.frame.mnu_opfoil.click();
    }
    float worldX(float cx) { return d.view().toWorldX(cx); }
    float worldY(float cy) { return d.view().toWorldY(cy); }
};

TEST_F(AirfoilFitDialogTest, OpensAtTheNacaDialogsChordAndLeadingEdgeAndFitsBothCurves) {
    wb.naca.Text2.setText("50");
    wb.naca.Text3[0].setText("-20");
    wb.naca.Text3[1].setText("7.5");
    EXPECT_FALSE(wb.frame.mnu_fitfoil.enabled());
    open(wing());
    ASSERT_TRUE(ui.messages().empty()) << ui.messages()[0];
    EXPECT_TRUE(wb.frame.mnu_fitfoil.enabled());
    EXPECT_TRUE(wb.frame.mnu_fit.enabled());  // the outline is a data file for every fit
    EXPECT_EQ(wb.frame.dataFileName, (dir / "wing.dat").string());
    // 81 outline points; the leading edge (index 40) at (-20, 7.5), chord 50.
    const DataShape& s = d.dataShape();
    ASSERT_EQ(s.shapeLast, 80);
    EXPECT_NEAR(worldX(s.shapeX[40]), -20, 1e-4);
    EXPECT_NEAR(worldY(s.shapeY[40]), 7.5, 1e-4);
    float xmax = -1e9;
    for (int i = 0; i <= 80; ++i) xmax = std::max(xmax, worldX(s.shapeX[i]));
    EXPECT_NEAR(xmax, 30, 1e-3);

    wb.frame.mnu_fitfoil.click();
    AirfoilFitDialog& dlg = wb.airfoilFit;
    EXPECT_TRUE(dlg.visible());
    EXPECT_EQ(dlg.caption, "Fit airfoil - NACA 0012");
    dlg.txt_points.setText("7");
    dlg.cmd_fit.click();
    ASSERT_TRUE(dlg.lastReport().ok) << dlg.lastReport().message;
    EXPECT_TRUE(ui.messages().empty());

    const CurveSet& doc = d.doc();
    for (int c = 1; c <= 2; ++c) {
        ASSERT_EQ(doc.ctrlCount[c], 7);
        EXPECT_NEAR(worldX(doc.ctrlX[0][c]), -20, 1e-4);
        EXPECT_NEAR(worldY(doc.ctrlY[0][c]), 7.5, 1e-4);
        EXPECT_EQ(doc.ctrlX[1][c], doc.ctrlX[0][c]);  // one vertical tangent at the nose
    }
    // Curve 1 ends at the first outline point, curve 2 at the last.
    EXPECT_EQ(doc.ctrlX[6][1], s.shapeX[0]);
    EXPECT_EQ(doc.ctrlY[6][1], s.shapeY[0]);
    EXPECT_EQ(doc.ctrlX[6][2], s.shapeX[80]);
    EXPECT_EQ(doc.ctrlY[6][2], s.shapeY[80]);
    EXPECT_TRUE(wb.frame.mnu_save.enabled());

    // The boxes show the report's figures as fractions of the chord; the chord is 50.
    const AirfoilFitReport& r = dlg.lastReport();
    EXPECT_NEAR(r.chord, 50, 1e-3);
    EXPECT_NEAR(std::stod(dlg.lbl_upperRms.caption()), r.upper.rms / 50, 1e-8);
    EXPECT_NEAR(std::stod(dlg.lbl_lowerMax.caption()), r.lower.maxDistance / 50, 1e-8);
    EXPECT_GT(r.upper.rms, 0);
    EXPECT_LT(r.upper.rms / 50, 1e-3);
    EXPECT_LE(r.lower.rms, r.lower.maxDistance);
    EXPECT_EQ(r.upper.distance.size(), 41u);

    // The plot: a segment between consecutive points of each surface, in its own colour,
    // inside the surface.
    int blue = 0, red = 0;
    for (const auto& p : dlg.pic_distance.recording().items) {
        if (p.kind != Primitive::Line) continue;
        blue += p.color == 9;
        red += p.color == 12;
        for (float v : {p.x1, p.x2}) EXPECT_TRUE(v >= 0 && v <= dlg.pic_distance.geometry.width);
        for (float v : {p.y1, p.y2}) EXPECT_TRUE(v >= 0 && v <= dlg.pic_distance.geometry.height);
    }
    EXPECT_EQ(blue, 40);
    EXPECT_EQ(red, 40);
    EXPECT_NE(dlg.lbl_scale.caption(), "");

    // One undo step takes both curves away, redo brings them back.
    d.undo();
    EXPECT_EQ(doc.ctrlCount[1], 0);
    EXPECT_EQ(doc.ctrlCount[2], 0);
    d.redo();
    EXPECT_EQ(doc.ctrlCount[1], 7);
    EXPECT_EQ(doc.ctrlCount[2], 7);
}

TEST_F(AirfoilFitDialogTest, FitAirfoilFollowsTheDataFile) {
    open(wing());
    EXPECT_TRUE(wb.frame.mnu_fitfoil.enabled());
    // Another data file replaces the outline: no airfoil any more.
    const std::string data = write("points.dat", "1 0 0\n2 30 5\n3 60 0\n");
    ui.files.push_back(ScriptedUi::answer(data));
    wb.frame.mnu_opshape.click();
    EXPECT_FALSE(wb.frame.mnu_fitfoil.enabled());
    wb.airfoilFit.cmd_fit.click();
    EXPECT_FALSE(wb.airfoilFit.lastReport().ok);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.shown.back().title, "Fit airfoil");
    EXPECT_EQ(d.doc().ctrlCount[1], 0);

    open(wing());
    EXPECT_TRUE(wb.frame.mnu_fitfoil.enabled());
    wb.frame.cmd_cshape.click();
    EXPECT_FALSE(wb.frame.mnu_fitfoil.enabled());
    open(wing());
    d.SSCommand14[1].click();  // the toolbox's "Open data file", cancelled: the airfoil stays
    EXPECT_TRUE(wb.frame.mnu_fitfoil.enabled());
    // A refused coordinate file keeps the airfoil loaded before it.
    open(write("bad.dat", "BAD\n1 0\nx y\n"));
    EXPECT_TRUE(wb.frame.mnu_fitfoil.enabled());
}

TEST_F(AirfoilFitDialogTest, RefusesCountsOutsideFourToThirteen) {
    open(wing());
    ui.shown.clear();
    AirfoilFitDialog& dlg = wb.airfoilFit;
    for (const char* typed : {"3", "14", "6.5", "", "abc", "99999999999"}) {
        dlg.txt_points.setText(typed);
        dlg.cmd_fit.click();
        EXPECT_FALSE(dlg.lastReport().ok) << typed;
        EXPECT_EQ(d.doc().ctrlCount[1], 0) << typed;
    }
    ASSERT_EQ(ui.messages().size(), 6u);
    EXPECT_EQ(ui.messages()[0],
              "The number of control points must be a whole number from 4 to 13.");
    EXPECT_FALSE(d.history().canUndo());
}

}  // namespace
}  // namespace talven::test
