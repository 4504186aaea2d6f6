// The three drivers through the dialog on the headless workbench: runs worked out by hand on
// Test 1 with the control points (value = |y1 - y0| in world units for three points), the log
// lines, the edge cases (no iterations, too few points, equal probes), the stop request, the
// run-time error, and serial against parallel evaluation.
#include <cmath>
#include <string>
#include <vector>

#include "optimize/optimize_fixture.h"
#include "platform/number_text.h"

namespace talven::opttest {
namespace {

class DriverTest : public OptimizeTest {
  protected:
    // Test 1 on the control points, no display, the given method (0 seq, 1 DOE, 2 SD).
    void configure(int method, const char* iterations) {
        dlg.Check5[method].setChecked(true);
        dlg.Check4.setChecked(true);
        dlg.Check1[2].setChecked(false);
        dlg.Text1.setText(iterations);
    }
    const DriverOutcome& ok() {
        dlg.Command1.click();
        return dlg.lastOutcome();
    }
};

TEST_F(DriverTest, SequentialSearchTwoIterationsByHand) {
    // Point 1 at height 8 over ends at 5: v = 3. Trials of 300 and 150 twips (10 and 5 world);
    // the best, 150 twips down, is applied times 1.05 (5.25 world): height 2.75, w = 2.25.
    // Iteration 2: v = 2.25 (kept as best); the best trial (5 up, 2.75) is worse than v, so a
    // fifth of it is applied (1 world up): w = 1.25, but the last iteration takes the best shape.
    setCurve(1, {{0, 5}, {10, 8}, {20, 5}});
    configure(0, "2");
    const DriverOutcome& out = ok();
    EXPECT_EQ(out.end, RunEnd::Completed);
    EXPECT_FLOAT_EQ(out.value, 2.25f);
    EXPECT_NEAR(worldY(1, 1), 2.75, 1e-5);
    EXPECT_NEAR(worldY(1, 2), 5, 1e-5);
    const std::vector<std::string> expected = {"Potential flow optimization log file",
                                               "Solve by Boundary Element Method",
                                               "No.            Vavg (in-out) ",
                                               " 1             2.25 ",
                                               " 2             1.25 ",
                                               " F             2.25 "};
    EXPECT_EQ(lines("opt.log"), expected);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text, " Average error = 2.25 ,Retry ?");
    EXPECT_EQ(wb.designer.Label_x.caption(), "Ready");
    EXPECT_FALSE(wb.designer.Shape2.visible());
    EXPECT_TRUE(wb.designer.chk_drag.checked());
    // The control points were used: the curves are not drawn.
    EXPECT_FALSE(wb.frame.mnu_vbez.checked());
}

TEST_F(DriverTest, DesignOfExperimentsOneLoopByHand) {
    // k = 1, two runs of 1 world unit: heights 9 (value 4) and 7 (value 2). coef0 = 3,
    // coef1 = (-4 + 2) / 2 = -1; the centre walks down 1.1 a step: 6.9, 5.8, 4.7 improve
    // (1.9, .8, .3), 3.6 (1.4) does not.
    setCurve(1, {{0, 5}, {10, 8}, {20, 5}});
    configure(1, "1");
    dlg.Check6.setChecked(true);
    const DriverOutcome& out = ok();
    EXPECT_EQ(out.end, RunEnd::Completed);
    EXPECT_NEAR(worldY(1, 1), 4.7, 1e-4);
    EXPECT_NEAR(out.value, 0.3, 1e-5);
    EXPECT_EQ(out.evaluations, 1 + 2 + 4 + 2);  // start, runs, walk, final display and plain
    // The history the run filled: counts rising, ending at the best value.
    const std::vector<HistoryPoint>& h = wb.history.points();
    ASSERT_GE(h.size(), 2u);
    EXPECT_EQ(h.front().evaluations, 1);
    EXPECT_FLOAT_EQ(h.front().best, 3);
    EXPECT_EQ(h.back().evaluations, 9);
    EXPECT_NEAR(h.back().best, 0.3, 1e-5);

    const std::vector<std::string> log4 = lines("optlog4.txt");
    ASSERT_EQ(log4.size(), 6u);
    EXPECT_EQ(log4[0], "#optlog4.txt : Data obtained");
    EXPECT_EQ(log4[2], "#  0.0  10.0  20.0");
    EXPECT_EQ(log4[4], "  5.0  9.0  5.0  4.0");
    EXPECT_EQ(log4[5], "  5.0  7.0  5.0  2.0");

    const std::vector<std::string> log2 = lines("optlog2.txt");
    ASSERT_EQ(log2.size(), 6u);
    EXPECT_EQ(log2[2], " 0   0   3   3   0 ");
    EXPECT_EQ(log2[3], " 1   1   1.4   .3   0 ");
    EXPECT_EQ(log2[4], "# Exit condition : Reach maximum number of iteration");
    EXPECT_EQ(log2[5], "total time :   0 ");

    const std::vector<std::string> log1 = lines("optlog1.txt");
    ASSERT_GE(log1.size(), 9u);
    EXPECT_EQ(log1[3], "Test 1 : fit to straight line");
    EXPECT_EQ(log1[5], "Loop  1       stepsize =  1  ");
    // Run 2 is the best run: its row carries the mark.
    EXPECT_EQ(log1[7].substr(log1[7].size() - 4), " <<<");
    EXPECT_EQ(log1[8].substr(0, 15), " Steepest direc");
    EXPECT_NE(log1[8].find("  1.0  1.0  1.0  1.0"), std::string::npos);

    // Without "Display process" optlog3 holds its header only.
    EXPECT_EQ(lines("optlog3.txt").size(), 5u);
    EXPECT_EQ(wb.frame.dataFileName, "optlog1.txt");
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().title, "Result");
}

TEST_F(DriverTest, MaximizeOnTestOneEndsAtTheWorldLimits) {
    // Every move away from the line is better, so the walk would never end; it stops where a
    // height would leave the world. The experiment's runs still reach one step (10 world units
    // from loop 2 on) beyond the centre each loop. The step starts at 1, then 10 world units.
    setCurve(1, {{0, 5}, {10, 8}, {15, 7}, {20, 5}});
    configure(1, "3");
    dlg.Check7[0].setChecked(true);
    const DriverOutcome& out = ok();
    EXPECT_EQ(out.end, RunEnd::Completed);
    const CurveSet& doc = wb.designer.doc();
    for (int i = 0; i <= 3; ++i) {
        EXPECT_GE(worldY(1, i), doc.worldYMin - 1e-3);
        EXPECT_LE(worldY(1, i), doc.worldYMax + 3 * 10 + 1e-3);
    }
    expectFinite();
    const std::vector<std::string> log2 = lines("optlog2.txt");
    ASSERT_GE(log2.size(), 5u);
    EXPECT_EQ(log2[3].substr(0, 8), " 1   1  ");
    EXPECT_EQ(log2[4].substr(0, 9), " 2   10  ");
}

TEST_F(DriverTest, NoIterationsLeaveTheShapeAsItIs) {
    for (int method : {0, 1, 2}) {
        setCurve(1, {{0, 5}, {10, 8}, {20, 6}});
        ui.shown.clear();
        configure(method, "0");
        const DriverOutcome& out = ok();
        EXPECT_EQ(out.end, RunEnd::Completed) << method;
        EXPECT_NEAR(worldY(1, 1), 8, 1e-5) << method;
        EXPECT_NEAR(worldY(1, 2), 6, 1e-5) << method;  // the last point keeps its height
        EXPECT_TRUE(ui.shown.empty()) << method;       // no closing message
        EXPECT_FALSE(wb.designer.Shape2.visible()) << method;
    }
    // Steepest descent: one evaluation, the label untouched.
    EXPECT_EQ(dlg.lastOutcome().evaluations, 1);
    EXPECT_EQ(wb.designer.Label_x.caption(), "Please wait...");
    const std::vector<std::string> seqLog = lines("opt.log");
    ASSERT_EQ(seqLog.size(), 4u);
    EXPECT_EQ(seqLog[3].substr(0, 2), " F");
}

TEST_F(DriverTest, TooFewControlPointsStopWithTheReasonAndNoBar) {
    for (int method : {0, 1}) {
        setCurve(1, {{0, 5}, {20, 9}});
        configure(method, "3");
        EXPECT_EQ(ok().end, RunEnd::TooFewPoints);
        EXPECT_EQ(wb.designer.Label_x.caption(), "Optimization needs at least 3 control points");
        EXPECT_FALSE(wb.designer.Shape2.visible());
    }
    EXPECT_FALSE(exists("opt.log"));
    EXPECT_FALSE(exists("optlog2.txt"));
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(DriverTest, SteepestDescentWithTwoPointsOnlyTriesTheUnchangedShape) {
    // No inner point: each iteration one display and one plain evaluation of the same shape.
    // The ends are made level, so Test 1 gives 0, below the tolerance: one iteration.
    setCurve(1, {{0, 5}, {20, 9}});
    configure(2, "5");
    const DriverOutcome& out = ok();
    EXPECT_EQ(out.end, RunEnd::Completed);
    EXPECT_EQ(out.evaluations, 3);
    EXPECT_EQ(wb.designer.Label_x.caption().substr(0, 6), "20% : ");
    EXPECT_NEAR(worldY(1, 1), 5, 1e-5);
}

TEST_F(DriverTest, SteepestDescentWithEqualProbePairsDoesNotMove) {
    // A level curve: each probe up and down gives the same value, the gradient is zero.
    setCurve(1, {{0, 5}, {10, 5}, {20, 5}});
    dlg.Text2.setText("0.000001");
    configure(2, "2");
    dlg.Text8.setText("1");
    const DriverOutcome& out = ok();
    EXPECT_EQ(out.end, RunEnd::Completed);
    EXPECT_NEAR(worldY(1, 1), 5, 1e-5);
    expectFinite();
}

TEST_F(DriverTest, SteepestDescentLowersTestOne) {
    setCurve(1, {{0, 5}, {7, 9}, {14, 2}, {20, 5}});
    configure(2, "10");
    const DriverOutcome& out = ok();
    EXPECT_EQ(out.end, RunEnd::Completed);
    // Start: the curve of the points is far from level (about 1.6); the run brings it close.
    EXPECT_LT(out.value, 0.5);
    EXPECT_TRUE(ui.shown.empty());
    expectFinite();
}

TEST_F(DriverTest, StopEndsTheRunWithTheBestShapeAndClosedLogs) {
    setCurve(1, {{0, 5}, {10, 8}, {20, 5}});
    configure(1, "10");
    dlg.Check6.setChecked(true);
    ui.stopAtPoll = 3;  // the start value, the first experiment, then stop
    const DriverOutcome& out = ok();
    EXPECT_EQ(out.end, RunEnd::Stopped);
    EXPECT_TRUE(ui.shown.empty());  // no closing message
    const std::vector<std::string> log2 = lines("optlog2.txt");
    ASSERT_GE(log2.size(), 2u);
    EXPECT_EQ(log2[log2.size() - 2], "# Exit condition : Stopped by the user");
    const std::vector<std::string> log1 = lines("optlog1.txt");
    ASSERT_GE(log1.size(), 2u);
    EXPECT_EQ(log1[log1.size() - 2], " Exit condition : Stopped by the user");
    // The best of the runs so far (height 7, value 2) is the shape written back.
    EXPECT_NEAR(worldY(1, 1), 7, 1e-4);
    EXPECT_FALSE(wb.designer.cmd_stop.visible());
    EXPECT_FALSE(ui.stoppable());

    // Sequential search: the log gets the exit condition before its final line.
    ui.stopPolls = 0;
    ui.stopAtPoll = 2;
    configure(0, "10");
    EXPECT_EQ(ok().end, RunEnd::Stopped);
    const std::vector<std::string> log = lines("opt.log");
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], " Exit condition : Stopped by the user");
}

TEST_F(DriverTest, EscAndTheStopButtonOnlyActWhileARunGoes) {
    Designer& d = wb.designer;
    EXPECT_FALSE(d.cmd_stop.visible());
    d.keyPress(Designer::kEscapeKey);
    d.cmd_stop.click();
    EXPECT_FALSE(ui.stopRequested());
    d.setStoppable(true);
    EXPECT_TRUE(d.cmd_stop.visible());
    d.keyPress(Designer::kEscapeKey);
    EXPECT_TRUE(ui.stopRequested());
    d.setStoppable(false);
    d.setStoppable(true);  // a new run forgets the old request
    EXPECT_FALSE(ui.stopRequested());
    d.cmd_stop.click();
    EXPECT_TRUE(ui.stopRequested());
    d.setStoppable(false);
}

TEST_F(DriverTest, RunTimeErrorRestoresThePanelThenReports) {
    setCurve(1, {{0, 5}, {10, 8}, {20, 5}});
    dlg.outputDir = (dir_ / "missing").string();  // the logs cannot be written
    for (int method : {0, 1}) {
        ui.shown.clear();
        configure(method, "3");
        EXPECT_EQ(ok().end, RunEnd::Failed);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text,
                  method == 0 ? "Error on subroutine : opt_form5 " : "Error on subroutine : DOE ");
        EXPECT_EQ(ui.shown[0].title, "Error");
        EXPECT_EQ(ui.shown[0].style, msg::kOkOnly);
        EXPECT_EQ(ui.pointer, Pointer::Default);
        EXPECT_FALSE(wb.designer.Shape2.visible());
        EXPECT_EQ(wb.designer.Label_x.caption(), "Ready");
        EXPECT_FALSE(wb.designer.cmd_stop.visible());
        expectFinite();
    }
}

// Runs the dialog's driver on the finite-difference problem and returns the control points and
// the logs.
struct RunRecord {
    std::vector<float> ys;
    std::vector<std::string> logs;
};

class SerialParallelTest : public DriverTest {
  protected:
    RunRecord runWith(int method, int jobs) {
        setCurve(1, {{0, 5}, {5, 7}, {10, 8}, {15, 6}, {20, 5}});
        dlg.Check5[method].setChecked(true);
        dlg.Option1[0].setSelected(true);  // "Potential flow / FD"
        dlg.Check6.setChecked(true);
        dlg.Text1.setText("2");
        dlg.jobs = jobs;
        ui.shown.clear();
        dlg.Command1.click();
        RunRecord r;
        for (int i = 0; i < 5; ++i) r.ys.push_back(wb.designer.doc().ctrlY[i][1]);
        for (const char* name :
             {"opt.log", "optlog1.txt", "optlog2.txt", "optlog3.txt", "optlog4.txt"})
            r.logs.push_back(exists(name) ? read(name) : "");
        for (const ShownBox& b : ui.shown) r.logs.push_back(b.text);
        return r;
    }
};

TEST_F(SerialParallelTest, SameShapesAndLogsOnOneThreadAndOnTwo) {
    for (int method : {0, 1, 2}) {
        const RunRecord serial = runWith(method, 1);
        const RunRecord parallel = runWith(method, 2);
        EXPECT_EQ(serial.ys, parallel.ys) << method;
        EXPECT_EQ(serial.logs, parallel.logs) << method;
        if (method != 2) {
            EXPECT_NE(serial.ys[2], wb.designer.view().toCanvasY(8)) << method;  // it moved
        }
    }
}

}  // namespace
}  // namespace talven::opttest

namespace talven::opttest {
namespace {

// A whole optimisation run is one undo step: undo gives back the shape it started from.
TEST_F(DriverTest, ARunIsOneUndoStep) {
    setCurve(1, {{0, 5}, {10, 8}, {20, 5}});
    const CurveSet before = wb.designer.doc();
    configure(0, "2");
    ok();
    ASSERT_NE(worldY(1, 1), 8);
    ui.shown.clear();
    EXPECT_EQ(wb.frame.mnu_undo.caption, "&Undo Optimize curve");
    wb.frame.mnu_undo.click();
    const CurveSet& doc = wb.designer.doc();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(doc.ctrlX[i][1], before.ctrlX[i][1]);
        EXPECT_EQ(doc.ctrlY[i][1], before.ctrlY[i][1]);
    }
    EXPECT_FALSE(wb.frame.mnu_undo.enabled());
    wb.frame.mnu_redo.click();
    EXPECT_NEAR(worldY(1, 1), 2.75, 1e-5);
}

// After a run of any driver the point table shows the document's points, as the canvas and a
// saved file have them (steepest descent once left the table with the heights before the run).
TEST_F(DriverTest, TheTableShowsTheShapeEveryDriverLeaves) {
    for (int method : {0, 1, 2}) {
        SCOPED_TRACE(method);
        setCurve(1, {{0, 5}, {7, 9}, {14, 2}, {20, 5}});
        const std::string before = wb.designer.yct[1].text();
        configure(method, "10");
        ok();
        ASSERT_NE(worldY(1, 1), 9.0f) << "the run did not move the point";
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(wb.designer.xct[i].text(), plainText(worldX(1, i))) << i;
            EXPECT_EQ(wb.designer.yct[i].text(), plainText(worldY(1, i))) << i;
        }
        EXPECT_NE(wb.designer.yct[1].text(), before);
    }
}

}  // namespace
}  // namespace talven::opttest
