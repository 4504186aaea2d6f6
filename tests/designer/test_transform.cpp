// Mirrors, the X/Y multipliers with their refusal message, and "CLEAR".
#include <cmath>

#include "designer_fixture.h"

namespace talven::test {
namespace {

// Curve 1 is mirrored into curve 2. Curve 2 holds five points beforehand, so the test also checks
// that the target's count, rows and label shrink to the source's three.
TEST_F(DesignerTest, HorizontalMirrorReplacesTheOtherCurveClampedToTheLimits) {
    addPoints({{10, 126}, {20, 50}, {30, -10}});
    d.Option1[1].click();
    addPoints({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    d.Option1[0].click();
    d.chk_drag.setChecked(true);
    d.SSCommand2.click();

    ASSERT_EQ(d.doc().ctrlCount[2], 3);
    const float wx[] = {10, 20, 30};
    // Mirroring 126 gives -126, which lies below the table's lower limit of -125 and is written as
    // -125.
    const float wy[] = {-125, -50, 10};  // -126 is clamped as the table clamps it
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(worldX(2, i), wx[i]);
        EXPECT_FLOAT_EQ(worldY(2, i), wy[i]);
        // Curve 2's rows start at table index 13, so point i of curve 2 sits in row 13 + i.
        EXPECT_TRUE(d.xct[13 + i].visible());
    }
    EXPECT_EQ(d.yct[13].text(), "-125");
    // A whole-number cell text is padded with a leading space where a minus sign would go.
    EXPECT_EQ(d.xct[14].text(), " 20");
    // Rows 16 and 17 held points 4 and 5 of the old five-point curve 2.
    EXPECT_FALSE(d.xct[16].visible());  // the surplus rows of curve 2 are hidden
    EXPECT_FALSE(d.xct[17].visible());
    EXPECT_EQ(d.Label7[1].caption(), " 3");
    // Curve 1 stays active, Drag is off and the table redraws at once again.
    EXPECT_EQ(d.doc().activeCurve, 1);
    EXPECT_EQ(d.SSTab1.current(), 0);
    EXPECT_FALSE(d.chk_drag.checked());
    EXPECT_EQ(d.Shape1.tag(), "0");
    EXPECT_FLOAT_EQ(worldY(1, 0), 126);  // the source is untouched
    // Curve 2 was evaluated: its end is the mirrored last point.
    EXPECT_FLOAT_EQ(d.doc().curveY[100][2], cy(10));
}

// Curve 2 is active here, so the vertical mirror writes curve 1. Negating x maps 10, -40, 60 and 0
// to -10, 40, -60 and 0.
TEST_F(DesignerTest, VerticalMirrorNegatesXAndKeepsTheOrder) {
    d.Option1[1].click();
    addPoints({{10, 20}, {-40, 126}, {60, -5}, {0, 0}});
    d.SSCommand3.click();
    ASSERT_EQ(d.doc().ctrlCount[1], 4);
    const float wx[] = {-10, 40, -60, 0};
    // 126 lies above the upper limit of 125 and is clamped to it.
    const float wy[] = {20, 125, -5, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(worldX(1, i), wx[i]);
        EXPECT_FLOAT_EQ(worldY(1, i), wy[i]);
    }
    EXPECT_EQ(d.doc().activeCurve, 2);
    EXPECT_EQ(shownRows(1), 4);
    // Curve 1's row 1 is rewritten from the mirrored value 40, even though curve 2 stays active.
    EXPECT_EQ(d.xct[1].text(), " 40");
}

// A four-point curve 2 is overwritten by a two-point mirror. Its evaluated samples must come from
// the new points, not the old shape.
TEST_F(DesignerTest, MirrorOfAShortCurveDoesNotLeaveTheOldShapeDrawn) {
    d.Option1[1].click();
    addPoints({{0, 0}, {10, 10}, {20, 0}, {30, 10}});
    d.Option1[0].click();
    addPoints({{-10, -10}, {-20, -30}});
    d.SSCommand2.click();
    EXPECT_EQ(d.doc().ctrlCount[2], 2);
    // Point (-20, -30) mirrored horizontally becomes (-20, 30), so sample 100 lands on y = 30.
    EXPECT_FLOAT_EQ(d.doc().curveY[100][2], cy(30));  // the two-point curve's own segment
    d.clearCurves();
    d.SSCommand3.click();  // an empty curve mirrored empties the other one
    EXPECT_EQ(d.doc().ctrlCount[2], 0);
    EXPECT_EQ(d.doc().curveX[50][2], 0);
}

// Pressing the button twice with factors 2 and 2 scales by 4. So (10, 5) becomes (40, 20) and (5,
// -5) becomes (20, -20).
TEST_F(DesignerTest, MultipliersScaleAboutTheOriginAndAccumulate) {
    addPoints({{10, 5}, {-20, 10}});
    d.Option1[1].click();
    addPoints({{5, -5}});
    d.txt_xscale.setText("2");
    d.txt_yscale.setText("2");
    d.SSCommand6.click();
    d.SSCommand6.click();
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_FLOAT_EQ(worldX(1, 0), 40);
    EXPECT_FLOAT_EQ(worldY(1, 0), 20);
    EXPECT_FLOAT_EQ(worldX(1, 1), -80);
    EXPECT_FLOAT_EQ(worldX(2, 0), 20);
    EXPECT_FLOAT_EQ(worldY(2, 0), -20);
    // Only the active curve's rows are rewritten.
    EXPECT_EQ(d.xct[13].text(), " 20");
    EXPECT_EQ(d.yct[13].text(), "-20");
    // Curve 1's first row keeps the text its Add wrote, although its point was scaled.
    EXPECT_EQ(d.xct[0].text(), "10.0");
    // The re-entry guard around the table writes is back at 0 once the command ends.
    EXPECT_EQ(d.doc().tableUpdating, 0);
}

TEST_F(DesignerTest, MultipliersThatPushAPointOutAreRefused) {
    struct Case {
        const char* x;
        const char* y;
        const char* message;
        int xColour, yColour;
    };
    const Case cases[] = {
        {"2", "1", " Cannot resize the curve, X factor is too big", 12, 0},
        {"1", "-3", " Cannot resize the curve, Y factor is too big", 0, 12},
        {"2", "3", " Cannot resize the curve, X and Y factors are too big", 12, 12},
    };
    // With these points, x factor 2 sends 70 to 140, beyond the x limit of 135. Y factor 3 sends
    // 50 to 150, beyond 125.
    addPoints({{70, 50}, {-10, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ui.shown.clear();
        d.txt_xscale.setText(c.x);
        d.txt_yscale.setText(c.y);
        // Both boxes are reset to black before each case, so only this case's refusal can turn one
        // to colour 12.
        d.txt_xscale.setForeColor(0);
        d.txt_yscale.setForeColor(0);
        d.SSCommand6.click();
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, c.message);
        EXPECT_EQ(ui.shown[0].title, "Multiplication factors");
        EXPECT_EQ(ui.shown[0].style, 48);
        EXPECT_EQ(d.txt_xscale.foreColor(), c.xColour);
        EXPECT_EQ(d.txt_yscale.foreColor(), c.yColour);
        // A refused command leaves the points unscaled.
        EXPECT_FLOAT_EQ(worldX(1, 0), 70);
        EXPECT_FLOAT_EQ(worldY(1, 0), 50);
    }
    // Typing into a red box turns it black again.
    d.txt_xscale.setText("1.5");
    EXPECT_EQ(d.txt_xscale.foreColor(), 0);
}

TEST_F(DesignerTest, AFactorBeyondTheSingleRangeEndsTheCommandSilently) {
    addPoints({{0, 0}, {10, 10}});
    // None of these factors fits in a single-precision float, so the command stops without a
    // message or a change.
    for (const char* factor : {"1e300", "1e999", "-1e39"}) {
        d.txt_xscale.setText(factor);
        d.txt_yscale.setText("1");
        d.SSCommand6.click();
        EXPECT_TRUE(ui.shown.empty()) << factor;
        EXPECT_FLOAT_EQ(worldX(1, 1), 10) << factor;
        EXPECT_TRUE(std::isfinite(d.doc().scaleX)) << factor;
    }
    // A finite factor whose product leaves the single range fails the same way.
    d.txt_xscale.setText("3e38");
    d.SSCommand6.click();
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_FLOAT_EQ(worldX(1, 1), 10);
    EXPECT_EQ(d.doc().tableUpdating, 0);
}

TEST_F(DesignerTest, ClearEmptiesTheCurvesAndResetsTheView) {
    int airfoilCleared = 0;
    d.onClearAirfoil = [&] { ++airfoilCleared; };
    addPoints({{0, 0}, {10, 10}, {20, 0}});
    d.Option1[1].click();
    addPoints({{0, -10}, {10, -20}});
    d.Check1[2].setChecked(true);
    EXPECT_TRUE(f.mnu_savbez.enabled());
    d.txt_xscale.setText("2");
    d.setZoom(0.5f);
    d.setAxes(1000, 2000);
    d.chk_drag.setChecked(true);

    // Before the click, both curves have points, a kind is checked, the x multiplier is 2, the
    // zoom is 0.5, the axes are moved and Drag is on. Clear must reset all of these.
    d.SSCommand5.click();
    EXPECT_EQ(d.doc().ctrlCount[1], 0);
    EXPECT_EQ(d.doc().ctrlCount[2], 0);
    EXPECT_EQ(d.doc().curvesDrawn, 0);
    EXPECT_EQ(d.doc().activeCurve, 1);
    EXPECT_TRUE(d.Option1[0].selected());
    EXPECT_EQ(d.SSTab1.current(), 0);
    EXPECT_EQ(d.Label7[0].caption(), "0");
    EXPECT_EQ(d.Label7[1].caption(), "0");
    for (int r = 0; r < 26; ++r) EXPECT_FALSE(d.xct[r].visible()) << r;
    for (int i = 0; i <= 100; ++i) EXPECT_EQ(d.doc().curveX[i][1], 0) << i;
    EXPECT_FALSE(f.mnu_savbez.enabled());
    EXPECT_FALSE(f.mnu_save.enabled());
    EXPECT_EQ(d.txt_xscale.text(), "1");
    EXPECT_EQ(d.doc().scaleX, 1);
    EXPECT_EQ(d.doc().zoom, 1);
    EXPECT_EQ(d.view().mappingZoom, 1);
    EXPECT_EQ(d.view().originX, kOriginX);
    EXPECT_EQ(d.line_y0.y1(), kOriginY);
    EXPECT_EQ(airfoilCleared, 1);
    EXPECT_EQ(d.Shape1.tag(), "0");
    EXPECT_TRUE(d.chk_add.checked());
    EXPECT_FALSE(d.chk_drag.checked());
    EXPECT_TRUE(ui.shown.empty());
    // The stored coordinates stay; only the counts hide them.
    EXPECT_FLOAT_EQ(worldX(1, 1), 10);
}

// With a data file loaded, Clear keeps the zoom and the axis origin as set.
TEST_F(DesignerTest, ClearKeepsTheViewOfALoadedDataFile) {
    addPoints({{0, 0}});
    d.doc().dataLoaded = 1;
    d.setZoom(0.5f);
    d.setAxes(1000, 2000);
    d.clearCurves();
    EXPECT_EQ(d.doc().zoom, 0.5f);
    EXPECT_EQ(d.view().originX, 1000);
}

TEST_F(DesignerTest, ClearWithEmptyCurvesOnlyRedrawsInAddMode) {
    int airfoilCleared = 0;
    d.onClearAirfoil = [&] { ++airfoilCleared; };
    // Both curves are empty here. Clear still redraws, switches back to Add mode and unchecks
    // Move. It leaves the save menu as it was and does not call the airfoil-clearing callback.
    d.Chk_move.setChecked(true);
    f.mnu_save.setEnabled(true);
    const int clears = canvas.clears;
    d.clearCurves();
    EXPECT_GT(canvas.clears, clears);
    EXPECT_TRUE(d.chk_add.checked());
    EXPECT_FALSE(d.Chk_move.checked());
    EXPECT_TRUE(f.mnu_save.enabled());
    EXPECT_EQ(airfoilCleared, 0);
}

}  // namespace
}  // namespace talven::test
