// The settings dialog's diffuser problem: offered where OpenFOAM runs, its settings enabled with
// it, read by "OK" into the objective's setup (the kept cases' folder made on the way), and
// values a run cannot take refused with a message before anything runs.
#include <filesystem>
#include <string>

#include "optimize/optimize_fixture.h"

namespace talven::opttest {
namespace {

namespace fs = std::filesystem;

// Tests the diffuser's part of the settings dialog on top of the headless fixture; each test
// starts with the dialog in its freshly started state.
class DiffuserSettings : public OptimizeTest {
  protected:
    // The controls that follow the diffuser problem's selection.
    std::vector<Control*> settingControls() {
        // Thirteen controls: each label with its box, plus the keep-cases check box; all must be
        // enabled or disabled together.
        return {&dlg.lbl_reynolds,      &dlg.txt_reynolds, &dlg.lbl_cells,
                &dlg.txt_cellsAlong,    &dlg.lbl_cellsx,   &dlg.txt_cellsAcross,
                &dlg.lbl_tailpipe,      &dlg.txt_tailpipe, &dlg.lbl_cfdIterations,
                &dlg.txt_cfdIterations, &dlg.lbl_cores,    &dlg.txt_cores,
                &dlg.chk_keepCases};
    }
    void expectSettingsEnabled(bool on) {
        // The control's name in the failure message shows which one broke the rule.
        for (Control* c : settingControls()) EXPECT_EQ(c->enabled(), on) << c->name();
    }
    // readSettings with the diffuser chosen.
    bool read(DriverOptions& o) {
        // Only the driver options are inspected; the settings and method readSettings fills are
        // thrown away. A false return means the values were refused.
        OptSettings s;
        OptMethod method{};
        return dlg.readSettings(s, method, o);
    }
};

TEST_F(DiffuserSettings, OfferedWhereOpenFoamRunsWithItsSettingsEnabledWhileChosen) {
    EXPECT_EQ(dlg.Option1[4].caption(), "Diffuser / CFD (OpenFOAM)");
    EXPECT_EQ(dlg.fra_cfd.caption, "Diffuser / CFD");
    EXPECT_EQ(dlg.fra_cfd.parent, &dlg.SSTab1);
    EXPECT_EQ(dlg.fra_cfd.parentPage, 1);
    std::string why;
    // Without OpenFOAM the rest cannot run, so the test stops here with the reason reported.
    ASSERT_TRUE(openFoamAvailable(&why)) << "OpenFOAM belongs to this machine's setup: " << why;
    EXPECT_TRUE(dlg.diffuserAvailable());
    EXPECT_TRUE(dlg.Option1[4].enabled());
    EXPECT_FALSE(dlg.lbl_cfdMissing.visible());

    // Test 1 is the start problem: the settings wait for the diffuser.
    expectSettingsEnabled(false);
    dlg.Option1[4].click();
    expectSettingsEnabled(true);
    // Choosing another problem disables the settings again even though their boxes keep their
    // text.
    dlg.Option1[0].click();
    expectSettingsEnabled(false);

    // Where OpenFOAM cannot run, the problem and its settings stay disabled and the note says
    // why in its tip.
    dlg.Option1[4].click();
    // Turning availability off while the diffuser is still chosen must disable its settings as
    // well. The label's caption stays fixed, while the given reason only goes into its tip.
    dlg.setDiffuserAvailable(false, "OpenFOAM's simpleFoam was not found on its PATH");
    EXPECT_FALSE(dlg.Option1[4].enabled());
    expectSettingsEnabled(false);
    EXPECT_TRUE(dlg.lbl_cfdMissing.visible());
    EXPECT_EQ(dlg.lbl_cfdMissing.caption(), "OpenFOAM is not installed");
    EXPECT_EQ(dlg.lbl_cfdMissing.tip, "OpenFOAM's simpleFoam was not found on its PATH");
    // With no reason given, the note hides again; the diffuser is still the chosen problem, so its
    // settings come back on.
    dlg.setDiffuserAvailable(true);
    EXPECT_TRUE(dlg.Option1[4].enabled());
    expectSettingsEnabled(true);
    EXPECT_FALSE(dlg.lbl_cfdMissing.visible());
}

TEST_F(DiffuserSettings, OkReadsTheSettingsIntoTheSetup) {
    // The defaults as the boxes show them.
    EXPECT_EQ(dlg.txt_reynolds.text(), "200");
    EXPECT_EQ(dlg.txt_cellsAlong.text(), "200");
    EXPECT_EQ(dlg.txt_cellsAcross.text(), "40");
    EXPECT_EQ(dlg.txt_tailpipe.text(), "4");
    EXPECT_EQ(dlg.txt_cfdIterations.text(), "3000");
    EXPECT_EQ(dlg.txt_cores.text(), "1");
    EXPECT_FALSE(dlg.chk_keepCases.checked());

    // The diffuser has to be chosen first, otherwise readSettings does not read these boxes at
    // all.
    dlg.Option1[4].click();
    DriverOptions o;
    ASSERT_TRUE(read(o));
    EXPECT_EQ(o.setup.problem, ProblemKind::Diffuser);
    EXPECT_EQ(o.setup.cfd.reynolds, 200);
    EXPECT_EQ(o.setup.cfd.cellsAlong, 200);
    EXPECT_EQ(o.setup.cfd.cellsAcross, 40);
    EXPECT_EQ(o.setup.cfd.tailpipe, 4);
    EXPECT_EQ(o.setup.cfd.maxIterations, 3000);
    EXPECT_EQ(o.setup.cfd.cores, 1);
    // With keep-cases off, the folder name stays empty and no "cases" folder is made.
    EXPECT_EQ(o.setup.cfdCaseFolder, "");
    EXPECT_FALSE(exists("cases"));

    // Leading and trailing spaces are accepted, and the Reynolds number and tailpipe take
    // fractions; an accepted read shows no message.
    dlg.txt_reynolds.setText(" 350.5");
    dlg.txt_cellsAlong.setText("60");
    dlg.txt_cellsAcross.setText("16 ");
    dlg.txt_tailpipe.setText("2.5");
    dlg.txt_cfdIterations.setText("400");
    dlg.txt_cores.setText("2");
    ASSERT_TRUE(read(o));
    EXPECT_EQ(o.setup.cfd.reynolds, 350.5);
    EXPECT_EQ(o.setup.cfd.cellsAlong, 60);
    EXPECT_EQ(o.setup.cfd.cellsAcross, 16);
    EXPECT_EQ(o.setup.cfd.tailpipe, 2.5);
    EXPECT_EQ(o.setup.cfd.maxIterations, 400);
    EXPECT_EQ(o.setup.cfd.cores, 2);
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(DiffuserSettings, KeepCasesMakesTheFolderCasesWhereTheLogsGo) {
    dlg.Option1[4].click();
    dlg.chk_keepCases.setChecked(true);
    struct Case {
        const char* outputDir;
        fs::path expected;  // relative to the test's folder
    };
    // An empty output folder puts "cases" in the working folder; "runs/first" does not exist yet,
    // so the missing parents are made too. The stored name is absolute.
    for (const Case& c : {Case{"", "cases"}, Case{"runs/first", "runs/first/cases"}}) {
        dlg.outputDir = c.outputDir;
        DriverOptions o;
        ASSERT_TRUE(read(o)) << c.outputDir;
        EXPECT_EQ(fs::path(o.setup.cfdCaseFolder), fs::absolute(dir_ / c.expected));
        EXPECT_TRUE(fs::is_directory(dir_ / c.expected)) << c.outputDir;
    }
    // A file where the folder should be: refused.
    fs::create_directories("blocked");
    { std::ofstream("blocked/cases") << "x"; }
    dlg.outputDir = "blocked";
    DriverOptions o;
    EXPECT_FALSE(read(o));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].title, "Test optimization problems");
    EXPECT_NE(ui.shown[0].text.find("for the kept cases cannot be made"), std::string::npos);
}

TEST_F(DiffuserSettings, ValuesARunCannotTakeAreRefusedAndNothingRuns) {
    // A curve is in place so that only the bad value, and nothing else, can stop the run.
    setCurve(1, {{0, 5}, {10, 6}, {20, 8}, {30, 9}});
    struct Case {
        TextBox* box;
        const char* typed;
        const char* message;
    };
    const std::string reynolds = "\"Reynolds number\" must be a number greater than 0.";
    const std::string cells =
        "\"Cells along x across\" must be whole numbers, at least 10 along and 4 across.";
    const std::string tailpipe = "\"Tailpipe (exit heights)\" must be a number greater than 0.";
    const std::string iterations = "\"Iteration limit\" must be a whole number of at least 1.";
    const std::string cores = "\"Cores per evaluation\" must be a whole number of at least 1.";
    // Each case puts one bad value into one box: garbage after digits ("200x"), a double overflow
    // ("1e400"), a count too large for an int, and fractions where whole numbers are needed.
    const Case cases[] = {
        {&dlg.txt_reynolds, "abc", reynolds.c_str()},
        {&dlg.txt_reynolds, "", reynolds.c_str()},
        {&dlg.txt_reynolds, "0", reynolds.c_str()},
        {&dlg.txt_reynolds, "-5", reynolds.c_str()},
        {&dlg.txt_reynolds, "200x", reynolds.c_str()},
        {&dlg.txt_reynolds, "1e400", reynolds.c_str()},
        {&dlg.txt_cellsAlong, "9", cells.c_str()},
        {&dlg.txt_cellsAlong, "60.5", cells.c_str()},
        {&dlg.txt_cellsAlong, "many", cells.c_str()},
        {&dlg.txt_cellsAcross, "3", cells.c_str()},
        {&dlg.txt_cellsAcross, "99999999999", cells.c_str()},
        {&dlg.txt_tailpipe, "0", tailpipe.c_str()},
        {&dlg.txt_tailpipe, "-1", tailpipe.c_str()},
        {&dlg.txt_tailpipe, "four", tailpipe.c_str()},
        {&dlg.txt_cfdIterations, "0", iterations.c_str()},
        {&dlg.txt_cfdIterations, "1.5", iterations.c_str()},
        {&dlg.txt_cores, "0", cores.c_str()},
        {&dlg.txt_cores, "", cores.c_str()},
    };
    dlg.Option1[4].click();
    dlg.Check5[0].click();  // sequential search
    dlg.Check6.setChecked(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box->name() + " typed \"" + c.typed + "\"");
        // The box's previous text is restored at the end of the loop so that every case has
        // exactly one bad box.
        const std::string kept = c.box->text();
        c.box->setText(c.typed);
        ui.shown.clear();
        dlg.show();
        // Pressing the command button goes through the same path as a real click; a refusal must
        // leave the dialog open and must not write opt.log, which shows that no run started.
        dlg.Command1.click();
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, c.message);
        EXPECT_EQ(ui.shown[0].title, "Test optimization problems");
        EXPECT_EQ(ui.shown[0].style, msg::kExclamation);
        EXPECT_TRUE(dlg.visible());  // nothing ran, the dialog stays for a correction
        EXPECT_FALSE(exists("opt.log"));
        c.box->setText(kept);
    }
    // The other problems do not read the diffuser's boxes.
    dlg.txt_reynolds.setText("abc");
    // Option1[2] reads as Test1, so the diffuser's boxes are skipped and the bad Reynolds text
    // brings up no message.
    dlg.Option1[2].click();
    ui.shown.clear();
    DriverOptions o;
    ASSERT_TRUE(read(o));
    EXPECT_EQ(o.setup.problem, ProblemKind::Test1);
    EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
}  // namespace talven::opttest
