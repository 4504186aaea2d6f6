// The point table's re-entrant cell handlers, the count labels, the kind boxes, the order and
// tension boxes and "Redraw".
#include <cmath>

#include "designer_fixture.h"

namespace talven::test {
namespace {

TEST_F(DesignerTest, CellValuesAreClampedToTheWorldLimitsAndWrittenBack) {
    addPoints({{0, 0}, {10, 10}, {20, 0}});
    struct Case {
        int row;
        bool isX;
        const char* typed;
        const char* shown;
        float world;
    };
    const Case cases[] = {
        {0, true, "200", " 135", 135},
        {0, true, "-1e30", "-135", -135},
        {1, false, "126", " 125", 125},
        {1, false, "-300", "-125", -125},
        {2, true, "12.5", "12.5", 12.5f},
        {2, true, "-", "-", 0},
        {2, false, "abc", "abc", 0},
        {0, false, "7,5", "7,5", 7},
        {1, true, "  -3.25e1x", "  -3.25e1x", -32.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TextBox& cell = c.isX ? d.xct[c.row] : d.yct[c.row];
        cell.setText(c.typed);
        EXPECT_EQ(cell.text(), c.shown);
        EXPECT_FLOAT_EQ(c.isX ? worldX(1, c.row) : worldY(1, c.row), c.world);
    }
}

TEST_F(DesignerTest, TypingStoresEveryIntermediateText) {
    addPoints({{0, 0}, {10, 10}, {20, 0}});
    const char* steps[] = {"1", "12", "12.", "12.5"};
    const float stored[] = {1, 12, 12, 12.5f};
    for (int i = 0; i < 4; ++i) {
        const int clears = canvas.clears;
        d.xct[1].setText(steps[i]);
        EXPECT_FLOAT_EQ(worldX(1, 1), stored[i]);
        EXPECT_GT(canvas.clears, clears);  // the switch reads "0": every change redraws
    }
    // Quadratic midpoint x = (0 + 25 + 20) / 4.
    EXPECT_FLOAT_EQ(d.doc().curveX[50][1], cx(11.25f));
}

TEST_F(DesignerTest, AfterASelectionTypingStoresButRedrawsOnlyOnRedraw) {
    addPoints({{0, 0}, {10, 10}, {20, 0}});
    d.selectCurve(1);
    EXPECT_EQ(d.Shape1.tag(), "1");
    const int clears = canvas.clears;
    const float before = d.doc().curveY[50][1];
    d.yct[1].setText("30");
    EXPECT_FLOAT_EQ(worldY(1, 1), 30);
    EXPECT_EQ(canvas.clears, clears);
    EXPECT_EQ(d.doc().curveY[50][1], before);
    d.SSCommand4.click();
    EXPECT_GT(canvas.clears, clears);
    EXPECT_FLOAT_EQ(d.doc().curveY[50][1], cy(15));
}

TEST_F(DesignerTest, ACellOfACurveWithTwoPointsStoresWithoutRedrawing) {
    d.Option1[1].click();
    addPoints({{0, 0}, {10, 10}});
    d.Option1[0].click();
    d.Shape1.setTag("0");
    const int clears = canvas.clears;
    d.xct[14].setText("-40");
    EXPECT_FLOAT_EQ(worldX(2, 1), -40);
    EXPECT_EQ(d.doc().activeCurve, 2);  // editing a cell makes its curve active
    EXPECT_EQ(canvas.clears, clears);
}

TEST_F(DesignerTest, AnOverflowingCellTextChangesNothing) {
    addPoints({{0, 0}, {10, 10}, {20, 0}});
    for (const std::string& text :
         {std::string("1e999"), std::string("-4e400"), "1" + std::string(400, '0')}) {
        d.xct[1].setText(text);
        EXPECT_FLOAT_EQ(worldX(1, 1), 10) << text;
    }
}

TEST_F(DesignerTest, CountLabelProposesTheFitSizeOfAtLeastFour) {
    std::vector<std::string> proposed;
    d.onFitPointCount = [&](const std::string& s) { proposed.push_back(s); };
    for (int i = 0; i < 7; ++i) click(-60 + 20 * i, 0);
    const std::vector<std::string> expect = {"4", "4", "4", " 4", " 5", " 6", " 7"};
    EXPECT_EQ(proposed, expect);
}

TEST_F(DesignerTest, KindBoxesAreExclusiveAndReEvaluate) {
    addPoints({{0, 0}, {20, 40}, {40, 0}});
    d.Text1.setText("2");
    d.Check1[2].click();  // B-spline
    EXPECT_FALSE(d.Check1[0].checked());
    EXPECT_TRUE(d.Check1[2].checked());
    EXPECT_TRUE(f.mnu_savbez.enabled());
    // Order 2 over 3 points is the control polygon: t = 0.5 at i = 25 is the middle of leg 1.
    EXPECT_FLOAT_EQ(d.doc().curveX[25][1], cx(10));
    EXPECT_FLOAT_EQ(d.doc().curveY[25][1], cy(20));

    // Unchecking the only kind leaves the evaluated points as they were.
    const float held = d.doc().curveY[25][1];
    d.Check1[2].click();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(d.Check1[i].checked());
    EXPECT_EQ(d.doc().curveY[25][1], held);

    d.Check1[1].click();  // Lagrange through three points: the middle point at t = 0.5
    EXPECT_FLOAT_EQ(d.doc().curveY[50][1], cy(40));
}

TEST_F(DesignerTest, TooHighAnOrderIsCutToThePointCountAndWrittenBack) {
    addPoints({{0, 0}, {10, 30}, {30, 30}, {40, 0}});
    d.Text1.setText("9");
    d.Check1[2].setChecked(true);
    EXPECT_EQ(d.Text1.text(), "4");
    // Order 4 over 4 points is the cubic Bezier: (P0 + 3 P1 + 3 P2 + P3) / 8 at t = 0.5.
    EXPECT_FLOAT_EQ(d.doc().curveX[50][1], cx(20));
    EXPECT_FLOAT_EQ(d.doc().curveY[50][1], cy(22.5f));
}

TEST_F(DesignerTest, OrderBelowOneStillGivesAFiniteCurve) {
    addPoints({{0, 0}, {10, 30}, {30, 30}, {40, 0}});
    d.Check1[2].setChecked(true);
    for (const char* order : {"0", "", "abc", "-5", "1e999"}) {
        d.Text1.setText(order);
        d.Text1.doubleClick();
        for (int i = 0; i <= 100; ++i) {
            ASSERT_TRUE(std::isfinite(d.doc().curveX[i][1])) << order;
            ASSERT_TRUE(std::isfinite(d.doc().curveY[i][1])) << order;
        }
        EXPECT_EQ(d.doc().curveX[100][1], cx(40)) << order;
    }
}

TEST_F(DesignerTest, DoubleClickOnTensionEvaluatesCurvesOfThreeOrMorePoints) {
    d.Check1[4].setChecked(true);  // T-spline
    d.Option1[1].click();
    addPoints({{0, 0}, {20, 40}});  // two points: not evaluated by the double click
    d.Option1[0].click();
    addPoints({{0, -10}, {20, 30}, {40, -10}});
    d.doc().curvesDrawn = 0;
    d.doc().curveY[50][2] = 1234;
    d.Text2.doubleClick();
    EXPECT_EQ(d.doc().curvesDrawn, 1);
    // Three points make the T-spline the Lagrange curve, through the middle point at t = 0.5.
    EXPECT_FLOAT_EQ(d.doc().curveY[50][1], cy(30));
    EXPECT_EQ(d.doc().curveY[50][2], 1234);
}

}  // namespace
}  // namespace talven::test
