// The "Calculation" dialog: signed trapezoid areas, lengths, sizes and statistics worked out by
// hand for straight curves and a small data polyline, which boxes a run writes, the frames, and
// the faults that must leave a box as it was.
#include <cmath>
#include <string>

#include "analysis/analysis_fixture.h"
#include "analysis/curve_properties.h"
#include "platform/number_text.h"

namespace talven::test {
namespace {

class Properties : public AnalysisTest {
  protected:
    double value(const TextBox& box) { return leadingNumber(box.text()); }
    CalculationDialog& dlg = wb.calculation;
};

TEST_F(Properties, StraightCurvesHaveTheirSignedAreaAndLength) {
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
        double area, length;
    } cases[] = {
        {"on the axis", 0, 0, 10, 0, 0, 10},       {"one above", 0, 1, 10, 1, 10, 10},
        {"drawn backwards", 10, 1, 0, 1, -10, 10}, {"below the axis", -5, -2, 5, -2, -20, 10},
        {"slanted", 0, 0, 6, 8, 24, 10},  // triangle 6 x 8 / 2, hypotenuse 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCurve(1, {c.x0, c.x1}, {c.y0, c.y1});
        dlg.cmd_cal.click();
        EXPECT_NEAR(value(dlg.Text1[0]), c.area, 1e-4);
        EXPECT_NEAR(value(dlg.Text1[2]), c.area, 1e-4);  // total = curve 1 alone
        EXPECT_NEAR(value(dlg.Text1[10]), c.length, 1e-4);
        EXPECT_NEAR(value(dlg.Text1[8]), c.length, 1e-4);
        EXPECT_NEAR(value(dlg.Text1[4]), std::fabs(c.y1 - c.y0), 1e-4);  // Y-dim
        EXPECT_NEAR(value(dlg.Text1[5]), std::fabs(c.x1 - c.x0), 1e-4);  // X-dim
        EXPECT_TRUE(dlg.Frame7[0].visible());
    }
}

TEST_F(Properties, ExtremesAndMeansOfOneCurve) {
    // Curve from (0, 1) to (10, 3): x runs 0..10, y 1..3; means over the 100 intervals of the
    // 101 points: sum(0.1 j) / 100 = 5.05, sum(1 + 0.02 j) / 100 = (101 + 101) / 100 = 2.02.
    setCurve(1, {0, 10}, {1, 3});
    dlg.open();
    EXPECT_TRUE(dlg.visible());
    EXPECT_EQ(dlg.Text2[0].text(), "( 10.0, 3.0 )");  // X max
    EXPECT_EQ(dlg.Text2[1].text(), "( 10.0, 3.0 )");  // Y max
    EXPECT_EQ(dlg.Text2[2].text(), "( 0.0, 1.0 )");   // X min
    EXPECT_EQ(dlg.Text2[3].text(), "( 0.0, 1.0 )");   // Y min
    EXPECT_NEAR(value(dlg.Text2[4]), 5.05, 1e-4);
    EXPECT_NEAR(value(dlg.Text2[5]), 2.02, 1e-4);
}

TEST_F(Properties, PointTextsRoundToThreeDecimals) {
    EXPECT_EQ(pointText(12.3456f, 12), "( 12.346, 12.0 )");
    EXPECT_EQ(pointText(-0.5f, 1234.5f), "( -0.5, 1234.5 )");
}

TEST_F(Properties, OnlyTheActiveCurvesAreMeasured) {
    setCurve(1, {0, 10}, {2, 2});  // area 20, length 10
    setCurve(2, {0, 4}, {1, 1});   // area 4, length 4
    dlg.Text1[1].setText("untouched");
    dlg.Text1[9].setText("untouched");
    dlg.cmd_cal.click();
    EXPECT_EQ(dlg.Text1[1].text(), "untouched");
    EXPECT_EQ(dlg.Text1[9].text(), "untouched");
    EXPECT_NEAR(value(dlg.Text1[2]), 20, 1e-4);

    d.Option1[1].click();  // curve 2 active
    dlg.cmd_cal.click();
    EXPECT_NEAR(value(dlg.Text1[1]), 4, 1e-4);
    EXPECT_NEAR(value(dlg.Text1[9]), 4, 1e-4);
    EXPECT_NEAR(value(dlg.Text1[2]), 16, 1e-4);  // area 1 minus area 2
    EXPECT_NEAR(value(dlg.Text1[8]), 14, 1e-4);  // both lengths
    // Size and extremes over both curves.
    EXPECT_NEAR(value(dlg.Text1[4]), 1, 1e-4);
    EXPECT_EQ(dlg.Text2[3].text(), "( 0.0, 1.0 )");
}

TEST_F(Properties, DataPolylineShowsExtremeValueFirst) {
    // (0,0) (1,2) (3,2) (4,0): trapezoids 1 + 4 + 1 = 6; length 2 sqrt(5) + 2; means over the 3
    // intervals: 8/3 and 4/3. The y maximum is first reached at (1, 2).
    setData({0, 1, 3, 4}, {0, 2, 2, 0});
    dlg.open();
    EXPECT_NEAR(value(dlg.Text1[7]), 6, 1e-4);
    EXPECT_NEAR(value(dlg.Text1[11]), 2 * std::sqrt(5.0) + 2, 1e-4);
    EXPECT_NEAR(value(dlg.Text1[6]), 2, 1e-5);
    EXPECT_NEAR(value(dlg.Text1[3]), 4, 1e-5);
    EXPECT_EQ(dlg.Text2[11].text(), "( 4.0, 0.0 )");  // X max: ( x, y )
    EXPECT_EQ(dlg.Text2[10].text(), "( 2.0, 1.0 )");  // Y max: ( y, x )
    EXPECT_EQ(dlg.Text2[9].text(), "( 0.0, 0.0 )");
    EXPECT_EQ(dlg.Text2[8].text(), "( 0.0, 0.0 )");
    EXPECT_NEAR(value(dlg.Text2[7]), 8.0 / 3, 1e-5);
    EXPECT_NEAR(value(dlg.Text2[6]), 4.0 / 3, 1e-5);
    EXPECT_TRUE(dlg.Frame7[1].visible());
    // No curve drawn: the curve tab's frame is hidden and its boxes keep "0".
    EXPECT_FALSE(dlg.Frame7[0].visible());
    EXPECT_EQ(dlg.Text1[0].text(), "0");
}

TEST_F(Properties, FramesFollowWhatThereIsToMeasure) {
    dlg.open();
    EXPECT_FALSE(dlg.Frame7[0].visible());
    EXPECT_FALSE(dlg.Frame7[1].visible());
    setCurve(1, {0, 1}, {0, 1});
    dlg.cmd_cal.click();
    EXPECT_TRUE(dlg.Frame7[0].visible());
    EXPECT_FALSE(dlg.Frame7[1].visible());
}

TEST_F(Properties, MenuAndToolboxOpenItCloseRedraws) {
    EXPECT_TRUE(d.SSCommand1[3].enabled());
    wb.frame.mnu_cal.click();
    EXPECT_TRUE(dlg.visible());
    const int clears = canvas.clears;
    dlg.Command1.click();
    EXPECT_FALSE(dlg.visible());
    EXPECT_GT(canvas.clears, clears);
    d.SSCommand1[3].click();
    EXPECT_TRUE(dlg.visible());
}

TEST_F(Properties, ATinyZoomIsSetToOne) {
    d.doc().zoom = 1e-8f;
    dlg.cmd_cal.click();
    EXPECT_EQ(d.doc().zoom, 1.0f);
}

TEST_F(Properties, FaultsLeaveTheBoxesAsTheyWere) {
    // Two data points whose trapezoid overflows single range: the length is finite, the area
    // is not. Every data box keeps its text; the curve boxes computed before stand.
    setCurve(1, {0, 10}, {0, 0});
    d.dataShape().shapeX = {-3e38f, 3e38f};
    d.dataShape().shapeY = {-3e38f, -3e38f};
    d.dataShape().shapeLast = 1;
    d.doc().dataLoaded = 1;
    for (auto& t : dlg.Text1) t.setText("old");
    for (auto& t : dlg.Text2) t.setText("old");
    const PropertyTexts out = dlg.curveProperties();
    EXPECT_TRUE(out.failed);
    EXPECT_NEAR(value(dlg.Text1[10]), 10, 1e-4);
    for (int i : {3, 6, 7, 11}) EXPECT_EQ(dlg.Text1[i].text(), "old") << i;
    for (int i = 6; i < 12; ++i) EXPECT_EQ(dlg.Text2[i].text(), "old") << i;

    // One data point: the means would divide by zero intervals.
    d.dataShape().shapeX = {4266};
    d.dataShape().shapeY = {3894};
    d.dataShape().shapeLast = 0;
    EXPECT_TRUE(dlg.curveProperties().failed);
    EXPECT_EQ(dlg.Text2[7].text(), "old");
    for (auto& t : dlg.Text1) EXPECT_EQ(t.text().find("inf"), std::string::npos);
}

}  // namespace
}  // namespace talven::test
