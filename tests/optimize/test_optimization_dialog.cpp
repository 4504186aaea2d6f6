// The settings dialog "Test optimization problems": defaults, the input rules of its boxes, the
// exclusive method and objective boxes, the grid cap written back, the toolbox preset, "OK"
// starting the chosen driver and refusing a fraction the design cannot take, "Cancel".
#include <string>

#include "optimize/optimize_fixture.h"

namespace talven::opttest {
namespace {

using DialogTest = OptimizeTest;

TEST_F(DialogTest, DefaultsReadAsTheDialogShowsThem) {
    EXPECT_EQ(dlg.caption, "Test optimization problems");
    EXPECT_FALSE(dlg.visible());
    OptSettings s;
    OptMethod method{};
    DriverOptions o;
    // readSettings fills the three outputs from the boxes and returns whether they were accepted,
    // so the untouched defaults must already pass its checks.
    ASSERT_TRUE(dlg.readSettings(s, method, o));
    EXPECT_EQ(method, OptMethod::DesignOfExperiments);
    EXPECT_EQ(o.setup.problem, ProblemKind::Test1);
    EXPECT_EQ(s.objectiveKind, 1);
    EXPECT_EQ(s.maxIterations, 10);
    EXPECT_EQ(s.gridNx, 10);
    EXPECT_EQ(s.gridNy, 10);
    EXPECT_FLOAT_EQ(s.tolerance, 0.00001f);
    EXPECT_FLOAT_EQ(s.relaxation, 1.2f);
    EXPECT_FLOAT_EQ(s.maxStep, 300);
    EXPECT_FLOAT_EQ(s.minStep, 30);
    EXPECT_FLOAT_EQ(s.outletV, 0);
    EXPECT_TRUE(o.lockX);
    EXPECT_FALSE(o.lockY);
    EXPECT_TRUE(o.setup.displayProcess);
    EXPECT_TRUE(o.setup.directionOnly);
    EXPECT_FALSE(o.printLog || o.freeEnd || o.useControlPoints || o.setup.printFlowTxt);
    // The diffuser may be chosen where OpenFOAM runs; "zero slope in/out" is shown only.
    EXPECT_EQ(dlg.Option1[4].enabled(), openFoamAvailable());
    // Check9 is disabled but checked: the user sees the option and cannot turn it off.
    EXPECT_FALSE(dlg.Check9.enabled());
    EXPECT_TRUE(dlg.Check9.checked());
    EXPECT_FALSE(dlg.Command3.visible());
    EXPECT_EQ(dlg.SSTab1.pages[1], "   Solvers   ");
}

TEST_F(DialogTest, BoxesRewriteWhatTheyCannotTake) {
    struct Case {
        TextBox* box;
        const char* typed;
        const char* shown;
    };
    // Each typed text is either kept or replaced as the box leaves it: Text1 caps the iteration
    // count at 50, Text2 falls back to 0.000001 for a value below it, empty text, letters or a
    // number out of range, and Text7 keeps 1 to 1.9 but turns 0.9 and 2 into 1.2.
    const Case cases[] = {
        {&dlg.Text1, "60", "50"},
        {&dlg.Text1, "50", "50"},
        {&dlg.Text1, "7", "7"},
        {&dlg.Text2, "0.0000001", "0.000001"},
        {&dlg.Text2, "", "0.000001"},
        {&dlg.Text2, "abc", "0.000001"},
        {&dlg.Text2, "1e400", "0.000001"},
        {&dlg.Text2, "0.001", "0.001"},
        {&dlg.Text7, "0.9", "1.2"},
        {&dlg.Text7, "2", "1.2"},
        {&dlg.Text7, "1", "1"},
        {&dlg.Text7, "1.9", "1.9"},
    };
    for (const Case& c : cases) {
        c.box->setText(c.typed);
        EXPECT_EQ(c.box->text(), c.shown) << c.box->name() << " typed " << c.typed;
    }
}

TEST_F(DialogTest, MethodAndObjectiveBoxesExcludeEachOtherAndMayAllBeClear) {
    dlg.Check5[0].click();
    EXPECT_TRUE(dlg.Check5[0].checked());
    EXPECT_FALSE(dlg.Check5[1].checked() || dlg.Check5[2].checked());
    // A second click clears the box, so the method group may end with none checked.
    dlg.Check5[0].click();  // unchecked: none is checked, steepest descent runs
    OptSettings s;
    OptMethod method{};
    DriverOptions o;
    dlg.Check7[1].click();  // nothing checked: Maximize
    ASSERT_TRUE(dlg.readSettings(s, method, o));
    EXPECT_EQ(method, OptMethod::SteepestDescent);
    EXPECT_EQ(s.objectiveKind, 0);
    // Checking box 3 and then box 2 leaves only box 2 checked, as the next line shows.
    dlg.Check7[3].click();
    dlg.Check7[2].click();
    EXPECT_FALSE(dlg.Check7[3].checked());
    // The target is typed before box 3 is chosen again; objectiveKind 3 then carries Text10 as
    // targetValue.
    dlg.Text10.setText("2.5");
    dlg.Check7[3].click();
    ASSERT_TRUE(dlg.readSettings(s, method, o));
    EXPECT_EQ(s.objectiveKind, 3);
    EXPECT_FLOAT_EQ(s.targetValue, 2.5f);
}

TEST_F(DialogTest, GridIsCappedAtEightHundredPointsAndWrittenBack) {
    struct Case {
        const char *nx, *ny, *shownX, *shownY;
    };
    // 50 x 50: f = sqrt(0.32), 28.28 -> 28. 3 x 300: f = sqrt(800/900), 2.83 -> 3, 282.8 -> 283.
    const Case cases[] = {
        {"50", "50", "28", "28"}, {"3", "300", "3", "283"}, {"20", "40", "20", "40"}};
    for (const Case& c : cases) {
        dlg.Text4.setText(c.nx);
        dlg.Text5.setText(c.ny);
        OptSettings s;
        OptMethod method{};
        DriverOptions o;
        ASSERT_TRUE(dlg.readSettings(s, method, o));
        // readSettings writes the capped sizes back into the boxes, so they show what the run will
        // use; 20 x 40 is exactly 800 points and stays as typed.
        EXPECT_EQ(dlg.Text4.text(), c.shownX);
        EXPECT_EQ(dlg.Text5.text(), c.shownY);
        EXPECT_EQ(std::to_string(s.gridNx), c.shownX);
    }
}

TEST_F(DialogTest, ToolboxButtonPresetsTheDesignSize) {
    struct Case {
        int points;
        const char *k, *p;
    };
    // In these cases k follows the points minus 2 and p follows k minus 6, never below 0: 8 points
    // give 6 and 0, 12 give 10 and 4, 9 give 7 and 1; with 2 points k stays blank.
    const Case cases[] = {{8, "6", "0"}, {12, "10", "4"}, {2, "", "0"}, {9, "7", "1"}};
    for (const Case& c : cases) {
        std::vector<std::pair<float, float>> pts;
        for (int i = 0; i < c.points; ++i) pts.push_back({float(2 * i), 5.0f});
        setCurve(1, pts);
        // Hiding first lets visible() after the click prove that the toolbox button opened the
        // dialog.
        dlg.hide();
        wb.designer.SSCommand8.click();
        EXPECT_TRUE(dlg.visible());
        EXPECT_EQ(dlg.Label9.caption(), c.k) << c.points;
        EXPECT_EQ(dlg.Text3.text(), c.p) << c.points;
    }
    EXPECT_TRUE(wb.designer.SSCommand8.enabled());
    dlg.hide();
    // The menu entry opens the same dialog, and Command2 hides it again without running anything.
    wb.frame.mnu_dem1.click();
    EXPECT_TRUE(dlg.visible());
    dlg.Command2.click();
    EXPECT_FALSE(dlg.visible());
}

TEST_F(DialogTest, OkRefusesAFractionTheDesignCannotTake) {
    setCurve(1, {{0, 5}, {5, 6}, {10, 7}, {15, 6}, {20, 5}});  // k = 3
    dlg.show();
    dlg.Text3.setText("2");  // 2 runs for 3 factors
    dlg.Command1.click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].title, "Test optimization problems");
    // The refusal names the range the fraction may take for this k, so the user can correct Text3.
    EXPECT_NE(ui.shown[0].text.find("from 0 to 1 for k = 3"), std::string::npos);
    EXPECT_TRUE(dlg.visible());  // nothing ran, the dialog stays for a correction
    EXPECT_FALSE(exists("optlog2.txt"));
    // With "Free end condition" k = 4 and p = 2 gives 4 runs: accepted.
    dlg.Check8.setChecked(true);
    // One iteration keeps the accepted run short; only the log's existence is checked.
    dlg.Text1.setText("1");
    ui.shown.clear();
    dlg.Command1.click();
    EXPECT_FALSE(dlg.visible());
    EXPECT_TRUE(exists("optlog2.txt"));
}

TEST_F(DialogTest, OkHidesTheDialogRunsTheDriverAndRetryReopensIt) {
    setCurve(1, {{0, 5}, {10, 9}, {20, 6}});
    dlg.show();
    dlg.Check5[0].click();  // sequential search
    dlg.Text1.setText("2");
    // The queued Retry answers the result box, which is why the dialog is visible again after the
    // run.
    ui.buttons.push_back(button::kRetry);
    dlg.Command1.click();
    EXPECT_TRUE(exists("opt.log"));
    // The sequential driver's log becomes the frame's data file, where the design-of-experiments
    // driver leaves optlog1.txt.
    EXPECT_EQ(wb.frame.dataFileName, "opt.log");
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().title, "Result");
    EXPECT_EQ(ui.shown.back().style, 69);
    EXPECT_TRUE(dlg.visible());
}

}  // namespace
}  // namespace talven::opttest
