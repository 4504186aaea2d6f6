// Mouse editing in the five modes, the pointer read-out and the key that ends the program.
#include <cmath>

#include "designer_fixture.h"

namespace talven::test {
namespace {

TEST_F(DesignerTest, AddShowsRowsAndEvaluatesFromTheThirdPoint) {
    click(10, 10);
    EXPECT_EQ(d.doc().ctrlCount[1], 1);
    EXPECT_TRUE(d.pts[0].visible());
    EXPECT_TRUE(d.xct[0].visible());
    EXPECT_EQ(d.xct[0].text(), "10.0");
    EXPECT_EQ(d.yct[0].text(), "10.0");
    EXPECT_EQ(d.Label7[0].caption(), " 1");
    EXPECT_TRUE(f.mnu_save.enabled());
    // The new point's red mark is painted over the redraw.
    ASSERT_FALSE(canvas.items.empty());
    const Primitive& mark = canvas.items.back();
    EXPECT_EQ(mark.kind, Primitive::Circle);
    EXPECT_EQ(mark.color, 12);
    EXPECT_EQ(mark.x1, cx(10));
    EXPECT_EQ(mark.y1, cy(10));
    EXPECT_EQ(mark.x2, 25);

    click(20, -5);
    EXPECT_EQ(d.yct[1].text(), "-5.0");
    EXPECT_EQ(d.doc().curvesDrawn, 0);
    EXPECT_EQ(d.doc().curveX[50][1], 0);  // not evaluated with two points

    click(30, 0);
    EXPECT_EQ(d.doc().curvesDrawn, 1);
    EXPECT_EQ(d.Label7[0].caption(), " 3");
    // Quadratic Bezier at t = 0.5: P0/4 + P1/2 + P2/4 = world (20, 0).
    EXPECT_FLOAT_EQ(d.doc().curveX[50][1], cx(20));
    EXPECT_FLOAT_EQ(d.doc().curveY[50][1], cy(0));
    EXPECT_EQ(d.doc().curveX[100][1], cx(30));
    EXPECT_FALSE(f.mnu_savbez.enabled());  // Bezier never enables it

    // Points go to the active curve, rows of the second tab.
    d.Option1[1].click();
    click(-10, -10);
    EXPECT_EQ(d.doc().ctrlCount[2], 1);
    EXPECT_TRUE(d.xct[13].visible());
    EXPECT_EQ(d.xct[13].text(), "-10.0");
    EXPECT_EQ(d.Label7[1].caption(), " 1");
}

TEST_F(DesignerTest, AddStopsAtTwelvePointsButStillEnablesSave) {
    for (int i = 0; i < 12; ++i) click(-100 + 10 * i, i % 2 ? 20 : -20);
    EXPECT_EQ(d.doc().ctrlCount[1], 12);
    d.setCommandEnabled(Command::SaveControlPoints, false);
    click(50, 50);
    EXPECT_EQ(d.doc().ctrlCount[1], 12);
    EXPECT_FALSE(d.xct[12].visible());
    EXPECT_TRUE(f.mnu_save.enabled());
}

TEST_F(DesignerTest, PressOutsideTheCanvasDoesNothing) {
    // The canvas is strictly inside 120 < x < 8412, 108 < y < 7680.
    const float outside[][2] = {{120, 3000}, {8412, 3000}, {3000, 108}, {3000, 7680}, {9000, 500}};
    for (auto& p : outside) {
        d.mouseDown(1, p[0], p[1]);
        d.mouseMove(0, p[0], p[1]);
        EXPECT_EQ(ui.pointer, Pointer::Arrow);
    }
    EXPECT_EQ(d.doc().ctrlCount[1], 0);
    EXPECT_FALSE(f.mnu_save.enabled());
    d.mouseDown(1, 121, 109);
    EXPECT_EQ(d.doc().ctrlCount[1], 1);
}

TEST_F(DesignerTest, PointerReadOutAndMarkers) {
    d.chk_add.setChecked(false);  // no mode: only the read-out and the markers
    d.mouseMove(0, cx(10.5f), cy(-2.25f));
    EXPECT_EQ(d.Label_x.caption(), "10.5 , -2.25");
    EXPECT_EQ(d.Line3.x1(), cx(10.5f));
    EXPECT_EQ(d.Line3.x2(), cx(10.5f));
    EXPECT_EQ(d.Line2.y1(), cy(-2.25f));
    EXPECT_EQ(d.Line2.y2(), cy(-2.25f));
    EXPECT_EQ(ui.pointer, Pointer::Cross);
    EXPECT_EQ(d.doc().tableUpdating, 0);
    d.mouseMove(0, 50, 50);
    EXPECT_EQ(d.Label_x.caption(), "10.5 , -2.25");
    EXPECT_EQ(ui.pointer, Pointer::Arrow);
    d.mouseDown(1, cx(1), cy(1));
    EXPECT_EQ(d.doc().ctrlCount[1], 0);
}

TEST_F(DesignerTest, DragGrabsWithinFiftyTwipsOnlyWithTheLeftButton) {
    addPoints({{0, 0}, {20, 20}, {40, 0}});
    d.chk_drag.setChecked(true);
    EXPECT_FALSE(d.chk_add.checked());

    struct Case {
        float dx, dy;
        bool grabs;
    };
    const Case cases[] = {{49, 0, true},  {0, -49, true}, {49, 49, true},
                          {50, 0, false}, {0, 50, false}, {-50, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        d.mouseMove(0, cx(20) + c.dx, cy(20) + c.dy);  // hovering shows the size pointer only
        EXPECT_EQ(d.doc().dragArmed, -1);
        EXPECT_EQ(ui.pointer, c.grabs ? Pointer::SizeAll : Pointer::Cross);
        d.mouseMove(1, cx(20) + c.dx, cy(20) + c.dy);
        EXPECT_EQ(d.doc().dragArmed, c.grabs ? 1 : -1);
        d.mouseUp(1, 0, 0);
    }
    d.mouseMove(1, cx(20) + 10, cy(20));
    EXPECT_EQ(d.doc().hitCurve, 1);
    EXPECT_EQ(d.doc().hitPoint, 1);
    d.mouseMove(1, cx(25), cy(30));
    EXPECT_EQ(d.doc().ctrlX[1][1], cx(25));  // the held point lands on the pointer
    EXPECT_EQ(d.doc().ctrlY[1][1], cy(30));
    EXPECT_EQ(d.xct[1].text(), " 25");
    EXPECT_EQ(d.yct[1].text(), " 30");
    // The curve follows: quadratic Bezier midpoint (0 + 50 + 40) / 4 = 22.5, (0 + 60 + 0) / 4.
    EXPECT_FLOAT_EQ(d.doc().curveX[50][1], cx(22.5f));
    EXPECT_FLOAT_EQ(d.doc().curveY[50][1], cy(15));
    // Outside the canvas nothing changes; the point stays held until the release.
    d.mouseMove(1, 9000, 500);
    EXPECT_EQ(d.doc().ctrlX[1][1], cx(25));
    d.mouseUp(1, 9000, 500);
    EXPECT_EQ(d.doc().dragArmed, -1);
    d.mouseMove(1, cx(60), cy(60));
    EXPECT_EQ(d.doc().ctrlX[1][1], cx(25));
}

TEST_F(DesignerTest, DraggingAPointOfTheOtherCurveSelectsIt) {
    addPoints({{0, 0}, {20, 20}});
    d.Option1[1].click();
    addPoints({{0, -50}, {30, -60}, {60, -50}});
    d.Option1[0].click();
    d.chk_drag.setChecked(true);
    drag({30, -60}, {30, -70});
    EXPECT_EQ(d.doc().activeCurve, 2);
    EXPECT_TRUE(d.Option1[1].selected());
    EXPECT_EQ(d.SSTab1.current(), 1);
    EXPECT_EQ(d.doc().ctrlY[1][2], cy(-70));
    EXPECT_EQ(d.yct[14].text(), "-70");
}

TEST_F(DesignerTest, DeleteRemovesTheArmedPointAndShiftsTheRows) {
    addPoints({{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}});
    d.chk_remove.setChecked(true);
    d.mouseMove(0, cx(20) + 34, cy(0) - 34);
    EXPECT_EQ(d.doc().removeArmed, 1);
    EXPECT_EQ(ui.pointer, Pointer::NoDrop);
    d.mouseDown(1, cx(20) + 34, cy(0) - 34);
    d.mouseUp(1, 0, 0);
    ASSERT_EQ(d.doc().ctrlCount[1], 4);
    EXPECT_EQ(shownRows(1), 4);
    const char* xs[] = {" 0", " 10", " 30", " 40"};
    const char* ys[] = {" 0", " 10", " 10", " 0"};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(d.xct[r].text(), xs[r]);
        EXPECT_EQ(d.yct[r].text(), ys[r]);
    }
    EXPECT_EQ(d.Label7[0].caption(), " 4");
    EXPECT_EQ(d.doc().curveX[100][1], cx(40));

    // 35 twips away is not near: nothing is armed and a press deletes nothing.
    d.mouseMove(0, cx(10) + 35, cy(10));
    EXPECT_EQ(d.doc().removeArmed, -1);
    d.mouseDown(1, cx(10) + 35, cy(10));
    EXPECT_EQ(d.doc().ctrlCount[1], 4);
}

TEST_F(DesignerTest, DeletingTheOnlyPointEmptiesTheCurveAndSelectsTheOther) {
    addPoints({{5, 5}});
    d.Option1[1].click();
    addPoints({{-5, -5}, {-10, -5}});
    d.Option1[0].click();
    d.chk_remove.setChecked(true);
    click(5, 5);
    EXPECT_EQ(d.doc().ctrlCount[1], 0);
    EXPECT_FALSE(d.xct[0].visible());
    EXPECT_EQ(d.Label7[0].caption(), " 0");
    EXPECT_EQ(d.doc().activeCurve, 2);
    EXPECT_TRUE(d.Option1[1].selected());
    EXPECT_EQ(d.SSTab1.current(), 1);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(DesignerTest, InsertPutsThePointIntoTheArmedLeg) {
    addPoints({{0, 0}, {20, 0}, {40, 0}});
    d.Chk_insert.setChecked(true);
    // A horizontal leg is widened by 35 twips up and down: 30 twips above it arms.
    d.mouseMove(0, cx(10), cy(0) - 30);
    EXPECT_EQ(d.doc().insertArmed, 1);
    EXPECT_EQ(d.doc().hitPoint, 1);
    EXPECT_EQ(ui.pointer, Pointer::Arrow);
    d.mouseDown(1, cx(10), cy(1));
    d.mouseUp(1, 0, 0);
    ASSERT_EQ(d.doc().ctrlCount[1], 4);
    const float wx[] = {0, 10, 20, 40};
    const float wy[] = {0, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(worldX(1, i), wx[i]);
        EXPECT_FLOAT_EQ(worldY(1, i), wy[i]);
    }
    EXPECT_EQ(shownRows(1), 4);
    EXPECT_EQ(d.xct[1].text(), " 10");
    EXPECT_EQ(d.yct[1].text(), " 1");
    EXPECT_EQ(d.xct[3].text(), " 40");
    EXPECT_EQ(d.Label7[0].caption(), " 4");
    EXPECT_EQ(d.doc().curveX[100][1], cx(40));

    // 36 twips off the leg is outside its widened box.
    d.mouseMove(0, cx(30), cy(0) - 36);
    EXPECT_EQ(d.doc().insertArmed, -1);
    EXPECT_EQ(ui.pointer, Pointer::Cross);
}

TEST_F(DesignerTest, InsertArmsOnTheBoundingBoxOfADiagonalLeg) {
    addPoints({{0, 0}, {50, 50}, {100, 0}});
    d.Chk_insert.setChecked(true);
    // (45, 5) is inside the box of the first leg, far from the leg itself.
    d.mouseMove(0, cx(45), cy(5));
    EXPECT_EQ(d.doc().insertArmed, 1);
    EXPECT_EQ(d.doc().hitCurve, 1);
    EXPECT_EQ(d.doc().hitPoint, 1);
}

TEST_F(DesignerTest, InsertNeedsThreeToElevenPoints) {
    struct Case {
        int points;
        int after;
    };
    const Case cases[] = {{2, 2}, {11, 12}, {12, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        d.clearCurves();
        for (int i = 0; i < c.points; ++i) click(-110 + 20 * i, 0);
        d.Chk_insert.setChecked(true);
        d.mouseMove(0, cx(-100), cy(0) - 10);
        EXPECT_EQ(d.doc().insertArmed, c.points < 12 ? 1 : -1);
        d.mouseDown(1, cx(-100), cy(0) - 10);
        d.mouseUp(1, 0, 0);
        EXPECT_EQ(d.doc().ctrlCount[1], c.after);
        EXPECT_EQ(shownRows(1), c.after);
    }
}

TEST_F(DesignerTest, MoveShiftsTheWholeCurveAndFlattensItAtTheBorder) {
    addPoints({{100, 0}, {120, 10}, {130, -10}});
    d.Option1[1].click();
    addPoints({{0, 0}, {10, 10}, {20, 0}});
    d.Chk_move.setChecked(true);
    // Grabbing needs the left button and 35 twips.
    d.mouseMove(0, cx(100) + 10, cy(0));
    EXPECT_EQ(d.doc().dragArmed, -1);
    d.mouseMove(1, cx(100) + 35, cy(0));
    EXPECT_EQ(d.doc().dragArmed, -1);
    d.mouseMove(1, cx(100) + 10, cy(0));
    EXPECT_EQ(d.doc().dragArmed, 1);
    EXPECT_EQ(d.doc().activeCurve, 1);
    d.mouseMove(1, cx(110), cy(5));
    d.mouseUp(1, 0, 0);
    EXPECT_FLOAT_EQ(worldX(1, 0), 110);
    EXPECT_FLOAT_EQ(worldY(1, 0), 5);
    EXPECT_FLOAT_EQ(worldX(1, 1), 130);
    EXPECT_FLOAT_EQ(worldY(1, 1), 15);
    // 130 + 10 would lie beyond the right border (8412 twips): the point stays on it.
    EXPECT_EQ(d.doc().ctrlX[2][1], 8412.0f);
    EXPECT_FLOAT_EQ(worldY(1, 2), -5);
    EXPECT_EQ(d.xct[2].text(), " 138.2");
    // The other curve did not move.
    EXPECT_FLOAT_EQ(worldX(2, 0), 0);
}

TEST_F(DesignerTest, TheLetterQEndsTheProgramWithoutAsking) {
    d.keyPress('Q');
    d.keyPress('x');
    EXPECT_FALSE(ui.quitRequested);
    d.keyPress('q');
    EXPECT_TRUE(ui.quitRequested);
    EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
}  // namespace talven::test

namespace talven::test {
namespace {

// A fault inside the evaluation (here an overflow from points a tool put far off the canvas)
// is reported by the delete and insert commands, naming them; the points changed stay changed.
TEST_F(DesignerTest, EvaluationFaultsAreReportedByDeleteAndInsert) {
    addPoints({{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}});
    // Lagrange weights exceed 1 between the nodes: the sum overflows the single range.
    d.Check1[1].setChecked(true);
    d.doc().ctrlX[0][1] = 3e38f;
    d.doc().ctrlX[1][1] = 3e38f;

    d.chk_remove.setChecked(true);
    click(40, 0);
    EXPECT_EQ(d.doc().ctrlCount[1], 4);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Error in sub : remove");
    EXPECT_EQ(ui.shown[0].title, "Error");
    EXPECT_EQ(ui.shown[0].style, 48);

    d.Chk_insert.setChecked(true);
    click(25, 5);  // inside the box of a leg
    EXPECT_EQ(d.doc().ctrlCount[1], 5);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text, "Error in sub : insert");
    EXPECT_EQ(ui.shown[1].style, 48);
    for (int i = 0; i <= 100; ++i) ASSERT_TRUE(std::isfinite(d.doc().curveX[i][1]));
    EXPECT_EQ(d.doc().tableUpdating, 0);
}

}  // namespace
}  // namespace talven::test
