// The "Curve Fit" dialog through the headless workbench: opening it, the input rules, the
// refusals, the progress display, the start sets, the continued fit, the result message with its
// Retry, Drag mode afterwards, the failures and what they leave behind, and the third method.
#include <cmath>
#include <string>
#include <vector>

#include "analysis/analysis_fixture.h"
#include "analysis/fit_measure.h"
#include "platform/number_text.h"

namespace talven::test {
namespace {

class FitDialog : public AnalysisTest {
  protected:
    CurveFitDialog& dlg = wb.curveFit;

    // n world points along half a sine arch 20 wide and 8 high.
    void archData(int n) {
        std::vector<float> xs, ys;
        for (int i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / (n - 1);
            xs.push_back(static_cast<float>(-10 + 20 * t));
            ys.push_back(static_cast<float>(8 * std::sin(M_PI * t)));
        }
        setData(xs, ys);
    }
    void ok() { dlg.Command1.click(); }
    int active() { return d.doc().activeCurve; }
};

TEST_F(FitDialog, OpensOnlyWhileTheFitCommandIsEnabled) {
    EXPECT_FALSE(wb.frame.mnu_fit.enabled());
    EXPECT_FALSE(d.SSCommand1[2].enabled());
    d.SSCommand1[2].click();
    EXPECT_FALSE(dlg.visible());
    archData(10);
    EXPECT_TRUE(d.SSCommand1[2].enabled());
    d.SSCommand1[2].click();
    EXPECT_TRUE(dlg.visible());
    dlg.Command2.click();
    EXPECT_FALSE(dlg.visible());
    wb.frame.mnu_fit.click();
    EXPECT_TRUE(dlg.visible());
    d.setCommandEnabled(Command::Fit, false);
    EXPECT_FALSE(d.SSCommand1[2].enabled());
}

TEST_F(FitDialog, InputRules) {
    dlg.Text3.setText("15");
    EXPECT_EQ(dlg.Text3.text(), "12");
    dlg.Text3.setText("12");
    EXPECT_EQ(dlg.Text3.text(), "12");
    dlg.Text4.setText("2");
    EXPECT_EQ(dlg.Text4.text(), "1.00");
    dlg.Text4.setText("-2");  // only the upper bound is checked
    EXPECT_EQ(dlg.Text4.text(), "-2");

    dlg.Check3[0].setChecked(true);
    dlg.Check3[1].setChecked(true);
    EXPECT_TRUE(dlg.Check3[0].checked());
    EXPECT_FALSE(dlg.Check3[1].checked());
    dlg.Check3[0].setChecked(false);
    dlg.Check3[1].setChecked(true);
    dlg.Check3[0].setChecked(true);
    EXPECT_FALSE(dlg.Check3[1].checked());
}

TEST_F(FitDialog, PointCountFollowsTheActiveCurve) {
    setCurve(1, {0, 1, 2, 3, 4, 5}, {0, 1, 0, 1, 0, 1});
    d.selectCurve(1);
    EXPECT_EQ(dlg.Text3.text(), " 6");  // the count label's caption as it reads
    setCurve(2, {0, 1}, {0, 1});
    d.selectCurve(2);
    EXPECT_EQ(dlg.Text3.text(), "4");
}

// An allowance written as a number but beyond the single range is out of range, not "not a
// number"; texts that are no decimal number still are not numbers.
TEST_F(FitDialog, AnAllowanceBeyondTheSingleRangeIsOutOfRange) {
    archData(10);
    struct Case {
        std::string allowance, message;
    } cases[] = {
        {"1e40", "The average error allowance is out of range."},
        {"-3.5e38", "The average error allowance is out of range."},
        {"1e400", "The average error allowance is out of range."},
        {"inf", "The average error allowance is not a number."},
        {"0x10", "The average error allowance is not a number."},
        {"1e4o", "The average error allowance is not a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowance);
        ui.shown.clear();
        dlg.show();
        dlg.Text2.setText(c.allowance);
        dlg.Text3.setText("4");
        ok();
        ASSERT_EQ(ui.messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(dlg.lastReport().refused);
        EXPECT_EQ(d.doc().ctrlCount[1], 0);
    }
}

TEST_F(FitDialog, RefusalsKeepTheDialogAndTheDocument) {
    archData(10);
    struct Case {
        const char* name;
        std::string allowance, count;
    } cases[] = {
        {"allowance not a number", "abc", "4"},         {"allowance empty", "", "4"},
        {"allowance with trailing text", "0.05x", "4"}, {"two control points", "0.05", "2"},
        {"no control points", "0.05", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.shown.clear();
        dlg.show();
        dlg.Text2.setText(c.allowance);
        dlg.Text3.setText(c.count);
        ok();
        EXPECT_TRUE(dlg.visible());
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].title, "Curve Fit");
        EXPECT_TRUE(dlg.lastReport().refused);
        EXPECT_EQ(d.doc().ctrlCount[1], 0);
        EXPECT_EQ(d.Label_x.caption(), "");
    }
    dlg.Text2.setText("0.05");
    dlg.Text3.setText("4");
    setData({1}, {1});  // one data point
    ui.shown.clear();
    ok();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find("2 points"), std::string::npos);
    EXPECT_TRUE(dlg.visible());
}

TEST_F(FitDialog, QuickFitProgressAndDragMode) {
    archData(100);
    dlg.Option1.click();
    dlg.Text2.setText("1000");  // no message
    ok();
    EXPECT_FALSE(dlg.visible());
    ASSERT_TRUE(dlg.lastReport().ok);
    for (auto& b : ui.shown) ADD_FAILURE() << b.text;
    // 21 passes: "Please wait..." then 0% .. 100% in steps of 5%, then "Ready".
    std::vector<std::string> expected{"Please wait..."};
    for (int j = 0; j <= 20; ++j)
        expected.push_back("Please wait... " + std::to_string(5 * j) + "%");
    expected.push_back("Ready");
    EXPECT_EQ(statuses, expected);
    // The bar: 2 twips, then 150 a pass up to 3000, then hidden.
    ASSERT_GE(barWidths.size(), 22u);
    EXPECT_EQ(barWidths.front(), 2);
    EXPECT_EQ(barWidths[barWidths.size() - 2], 3000);
    EXPECT_FALSE(barShown.back());
    EXPECT_TRUE(d.chk_drag.checked());
    EXPECT_EQ(ui.pointer, Pointer::Default);
    EXPECT_EQ(d.doc().ctrlCount[1], 4);
    // The ends sit on the first and last data points.
    EXPECT_EQ(d.doc().ctrlX[0][1], d.dataShape().shapeX[0]);
    EXPECT_EQ(d.doc().ctrlY[3][1], d.dataShape().shapeY[99]);
    EXPECT_GE(ui.flushes, 21);
}

TEST_F(FitDialog, RestartStartsOnDataPointsWithoutPasses) {
    archData(100);  // L = 99, N = 3: data points 33 and 66
    dlg.Option1.click();
    dlg.Text1.setText("-1");  // no pass at all
    dlg.Text2.setText("1000");
    ok();
    for (int j : {1, 2}) {
        EXPECT_EQ(d.doc().ctrlX[j][1], d.dataShape().shapeX[33 * j]);
        EXPECT_EQ(d.doc().ctrlY[j][1], d.dataShape().shapeY[33 * j]);
    }
}

TEST_F(FitDialog, ContinuedFitFirstPassMovesByTheStepFactors) {
    archData(100);
    setCurve(1, {-10, -4, 0, 4, 10}, {0, 6, 9, 6, 0});
    const float x2 = d.doc().ctrlX[2][1], y2 = d.doc().ctrlY[2][1];
    dlg.Option1.click();
    dlg.Text1.setText("0");  // one pass
    dlg.Text2.setText("1000");
    dlg.Text3.setText("5");  // the count the curve has: continue
    dlg.Check2.setChecked(false);
    ok();
    ASSERT_TRUE(dlg.lastReport().ok);
    // A lying arch: fx = 0.05, fy = m = 0.8, directions 1.
    EXPECT_EQ(d.doc().ctrlX[2][1], x2 + 0.05f);
    EXPECT_EQ(d.doc().ctrlY[2][1], y2 + 0.8f);
}

TEST_F(FitDialog, ErrorFitResultMessageAndRetry) {
    archData(60);
    dlg.Text2.setText("0");
    ui.buttons = {button::kRetry};
    ok();
    ASSERT_EQ(ui.shown.size(), 1u);
    const FitReport& r = dlg.lastReport();
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(ui.shown[0].title, "Fitting result");
    EXPECT_EQ(ui.shown[0].style, 69);
    EXPECT_EQ(ui.shown[0].text,
              " Average error = " + formatPattern(r.errorWorld, "####0.0######") + " ,Retry ?");
    // The figure is the measure of the curve the document now holds.
    std::vector<float> px, py, cx, cy;
    for (int j = 0; j < 4; ++j)
        px.push_back(d.doc().ctrlX[j][1]), py.push_back(d.doc().ctrlY[j][1]);
    buildBinomialRow(3);
    curvePoints(px.data(), py.data(), 3, 100, true, cx, cy);
    const DataShape& s = d.dataShape();
    EXPECT_FLOAT_EQ(r.errorWorld, averageFitError(cx.data(), cy.data(), 100, s.shapeX.data(),
                                                  s.shapeY.data(), s.shapeLast) /
                                      30 / d.doc().zoom);
    // Retry: Drag off, the dialog back.
    EXPECT_TRUE(dlg.visible());
    EXPECT_FALSE(d.chk_drag.checked());

    // Cancel: Drag stays on.
    dlg.Text2.setText("0");
    ok();
    EXPECT_FALSE(dlg.visible());
    EXPECT_TRUE(d.chk_drag.checked());
    EXPECT_EQ(d.Label_x.caption(), "Ready");
}

TEST_F(FitDialog, DisplayProgressRedrawsEveryPass) {
    archData(60);
    dlg.Text2.setText("0");  // every pass runs
    dlg.Text1.setText("10");
    int before = canvas.clears;
    ok();
    EXPECT_GE(canvas.clears - before, 11);  // 11 passes, each redrawn

    dlg.Check1.setChecked(false);
    d.doc().ctrlCount[1] = 0;
    before = canvas.clears;
    ok();
    EXPECT_LE(canvas.clears - before, 2);  // the final redraw only
}

TEST_F(FitDialog, ErrorFitWithinAllowanceEndsSilently) {
    archData(100);
    dlg.Text2.setText("1000");
    ok();
    EXPECT_TRUE(dlg.lastReport().ok);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(statuses.back(), "Ready");
}

TEST_F(FitDialog, FailuresRestoreTheStatusPanel) {
    // The first data segment almost upright in twips: the error measure overflows.
    d.dataShape().shapeX = {0, 1e-38f};
    d.dataShape().shapeY = {3000, 6000};
    d.dataShape().shapeLast = 1;
    d.doc().dataLoaded = 1;
    ok();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Error  03");
    EXPECT_EQ(ui.shown[0].title, "Error");
    EXPECT_EQ(ui.shown[0].style, 0);
    EXPECT_FALSE(dlg.lastReport().ok);
    EXPECT_EQ(d.Label_x.caption(), "Ready");
    EXPECT_FALSE(d.Shape2.visible());
    EXPECT_EQ(ui.pointer, Pointer::Default);

    // The quick fit gets through its passes; its error then cannot be measured, which is
    // reported instead of passing for success.
    ui.shown.clear();
    dlg.Option1.click();
    dlg.Text3.setText("5");
    ok();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Error in sub : averageFitError");
    EXPECT_EQ(d.Label_x.caption(), "Ready");
    for (int j = 0; j < 5; ++j) EXPECT_TRUE(std::isfinite(d.doc().ctrlY[j][1]));
}

TEST_F(FitDialog, LagrangeFormWithCoincidentPointsFailsQuietlyInTheQuickFit) {
    archData(30);
    setCurve(1, {-10, 0, 0, 10}, {0, 5, 5, 0});  // points 1 and 2 coincide
    d.Check1[1].setChecked(true);                // Lagrange: the Bezier box goes off
    ASSERT_FALSE(d.bezierChecked());
    dlg.Check2.setChecked(false);  // the slope box would move the two points apart
    dlg.Option1.click();
    ok();
    for (auto& b : ui.shown) ADD_FAILURE() << b.text;
    EXPECT_FALSE(dlg.lastReport().ok);
    EXPECT_EQ(d.Label_x.caption(), "Ready");
    EXPECT_FALSE(d.Shape2.visible());

    dlg.Option2.click();
    ok();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Error  03");
}

TEST_F(FitDialog, LeastSquaresIsNoWorseThanTheErrorFit) {
    archData(40);
    dlg.Text2.setText("0");
    dlg.Text3.setText("5");
    ok();
    const float errorFitResult = dlg.lastReport().errorWorld;
    d.doc().ctrlCount[1] = 0;  // restart again
    dlg.Option3.click();
    dlg.Text3.setText("5");
    ok();
    ASSERT_TRUE(dlg.lastReport().ok) << dlg.lastReport().message;
    EXPECT_LE(dlg.lastReport().errorWorld, errorFitResult);
    EXPECT_EQ(ui.shown.back().title, "Fitting result");
    EXPECT_EQ(d.doc().ctrlCount[1], 5);
    EXPECT_EQ(d.doc().ctrlX[0][1], d.dataShape().shapeX[0]);
    EXPECT_EQ(d.doc().ctrlY[4][1], d.dataShape().shapeY[39]);
    EXPECT_TRUE(d.chk_drag.checked());
    EXPECT_EQ(d.Label_x.caption(), "Ready");
}

}  // namespace
}  // namespace talven::test

namespace talven::test {
namespace {

// A fit that restarts with fewer points than the curve had hides the rows of the points it
// removed, and the whole run is one undo step that gives back the curve it replaced.
TEST_F(FitDialog, RestartHidesRemovedRowsAndUndoesAsOneStep) {
    setCurve(1, {-9, -6, -3, 0, 3, 6, 9, 10}, {1, 2, 3, 4, 4, 3, 2, 1});
    d.selectCurve(1);
    archData(30);
    CurveSet& doc = d.doc();
    const CurveSet before = doc;
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(d.xct[Designer::rowOf(1, i)].visible());

    dlg.Text3.setText("4");
    dlg.Text2.setText("1000");  // within the allowance: no result message
    ok();
    ASSERT_EQ(doc.ctrlCount[1], 4);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(d.xct[Designer::rowOf(1, i)].visible(), i < 4) << "row " << i;
    EXPECT_EQ(d.Label7[0].caption(), " 4");
    EXPECT_EQ(wb.frame.mnu_undo.caption, "&Undo Fit curve");

    wb.frame.mnu_undo.click();
    ASSERT_EQ(doc.ctrlCount[1], 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(doc.ctrlX[i][1], before.ctrlX[i][1]);
        EXPECT_EQ(doc.ctrlY[i][1], before.ctrlY[i][1]);
        EXPECT_TRUE(d.xct[Designer::rowOf(1, i)].visible());
    }
    EXPECT_FALSE(wb.frame.mnu_undo.enabled());
}

}  // namespace
}  // namespace talven::test

namespace talven::test {
namespace {

// A continued error fit pins the curve's ends on the data's ends. The reported error is that of
// the curve with its ends there, so the document's curve must have them there too: also when no
// pass runs (the allowance met at once) and when "Display progress" is off, where no display
// writes the points on the way.
TEST_F(FitDialog, ContinuedErrorFitLeavesItsPinnedEndsInTheDocument) {
    const struct {
        const char* name;
        const char* passes;
        const char* allowance;
        bool display;
    } cases[] = {
        {"passes shown", "5", "0", true},
        {"passes not shown", "5", "0", false},
        {"no pass: allowance met", "5", "1000", true},
        {"no pass: allowance met, not shown", "5", "1000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        archData(60);  // from (-10, 0) to (10, 0)
        // Ends well off the data's ends.
        setCurve(1, {-13, -5, 0, 5, 12}, {3, 7, 9, 7, -2});
        dlg.Option2.click();
        dlg.Text1.setText(c.passes);
        dlg.Text2.setText(c.allowance);
        dlg.Text3.setText("5");  // the count the curve has: continue
        dlg.Check1.setChecked(c.display);
        ok();
        const FitReport& r = dlg.lastReport();
        ASSERT_TRUE(r.ok) << r.message;
        const DataShape& s = d.dataShape();
        const CurveSet& doc = d.doc();
        EXPECT_EQ(doc.ctrlX[0][1], s.shapeX[0]);
        EXPECT_EQ(doc.ctrlY[0][1], s.shapeY[0]);
        EXPECT_EQ(doc.ctrlX[4][1], s.shapeX[s.shapeLast]);
        EXPECT_EQ(doc.ctrlY[4][1], s.shapeY[s.shapeLast]);
        // The evaluated curve the document shows starts and ends there as well.
        EXPECT_EQ(doc.curveX[0][1], s.shapeX[0]);
        EXPECT_EQ(doc.curveX[100][1], s.shapeX[s.shapeLast]);
        // The reported figure is the measure of the document's curve.
        std::vector<float> px, py, cx, cy;
        for (int j = 0; j < 5; ++j) px.push_back(doc.ctrlX[j][1]), py.push_back(doc.ctrlY[j][1]);
        buildBinomialRow(4);
        curvePoints(px.data(), py.data(), 4, 100, true, cx, cy);
        EXPECT_FLOAT_EQ(r.errorWorld, averageFitError(cx.data(), cy.data(), 100, s.shapeX.data(),
                                                      s.shapeY.data(), s.shapeLast) /
                                          30 / doc.zoom);
    }
}

}  // namespace
}  // namespace talven::test

namespace talven::test {
namespace {

// The third method is never worse than the other two on the same input: free ends or tangents,
// a lock, few and many points.
TEST_F(FitDialog, LeastSquaresIsNoWorseThanEitherOtherMethod) {
    const struct {
        const char* name;
        const char* points;
        bool slope, lockX;
    } cases[] = {
        {"4 points, tangents", "4", true, false},
        {"6 points, free ends", "6", false, false},
        {"5 points, x locked", "5", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        archData(50);
        float others[2] = {0, 0};
        OptionButton* methods[] = {&dlg.Option1, &dlg.Option2, &dlg.Option3};
        for (int m = 0; m < 3; ++m) {
            d.doc().ctrlCount[1] = 0;  // every method restarts from the same start set
            methods[m]->click();
            dlg.Text1.setText("20");
            dlg.Text2.setText("0");
            dlg.Text3.setText(c.points);
            dlg.Check2.setChecked(c.slope);
            dlg.Check3[0].setChecked(c.lockX);
            ok();
            const FitReport& r = dlg.lastReport();
            ASSERT_TRUE(r.ok) << r.message;
            if (m < 2) {
                others[m] = r.errorWorld;
            } else {
                EXPECT_LE(r.errorWorld, others[0]) << "quick fit";
                EXPECT_LE(r.errorWorld, others[1]) << "error fit";
            }
        }
    }
}

}  // namespace
}  // namespace talven::test
