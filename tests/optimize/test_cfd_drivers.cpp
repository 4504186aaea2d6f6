// The drivers on the diffuser problem, with OpenFOAM running for real on coarse meshes: both end
// points stay where the user put them, the result is no worse than the start, serial and
// parallel runs write the same logs, a broken case counts as the worst value, and a stop ends
// the solvers at once.
#include <chrono>
#include <filesystem>
#include <thread>

#include "flow/cfd_diffuser.h"
#include "optimize/drivers.h"
#include "optimize/optimize_fixture.h"

namespace talven::opttest {
namespace {

namespace fs = std::filesystem;

class CfdDriverTest : public OptimizeTest {
  protected:
    void SetUp() override {
        OptimizeTest::SetUp();
        std::string why;
        ASSERT_TRUE(openFoamAvailable(&why)) << why;
        // An area ratio of 1.6 over 10 inlet heights, its inner points low.
        setCurve(1, {{0, 1}, {3, 1.1}, {7, 1.3}, {10, 1.6}});
        options.setup.problem = ProblemKind::Diffuser;
        options.setup.cfd.cellsAlong = 20;
        options.setup.cfd.cellsAcross = 8;
        options.setup.cfd.tailpipe = 1;
        options.setup.cfd.maxIterations = 400;
        options.printLog = true;
        settings.maxIterations = 1;
        settings.maxStep = 30;  // 1 world unit
        settings.minStep = 6;
    }
    DriverOutcome run(int method) {
        switch (method) {
            case 0:
                return opt_form5(wb.designer, settings, options, hooks);
            case 1:
                return DOE(wb.designer, settings, options, hooks);
            default:
                return steepestDescent(wb.designer, settings, options, hooks);
        }
    }
    OptSettings settings;
    DriverOptions options;
    DriverHooks hooks;
};

TEST_F(CfdDriverTest, EndPointsStayAndTheResultIsNoWorseThanTheStart) {
    float start = 0;
    {
        CfdSettings s = options.setup.cfd;
        std::vector<double> x, y;
        const CurveSet& doc = wb.designer.doc();
        for (int i = 0; i <= doc.segments; ++i) {
            x.push_back(wb.designer.view().toWorldX(doc.curveX[i][1]));
            y.push_back(wb.designer.view().toWorldY(doc.curveY[i][1]));
        }
        const CfdResult r = solveDiffuser(x, y, s);
        ASSERT_TRUE(r.ok) << r.error;
        start = static_cast<float>(r.value);
    }
    int shown = 0;
    hooks.cfdDisplayed = [&](const CfdResult& r) {
        ++shown;
        EXPECT_FALSE(r.upper.empty());
        EXPECT_EQ(r.upper.size(), r.lower.size());
    };
    const DriverOutcome out = run(0);
    EXPECT_EQ(out.end, RunEnd::Completed);
    EXPECT_LE(out.value, start);
    EXPECT_GT(shown, 0);
    EXPECT_NEAR(worldX(1, 0), 0, 1e-5);
    EXPECT_NEAR(worldY(1, 0), 1, 1e-5);
    EXPECT_NEAR(worldX(1, 3), 10, 1e-5);
    EXPECT_NEAR(worldY(1, 3), 1.6, 1e-5);
    // The flow was drawn: arrows in the speed colours.
    int arrows = 0;
    for (const Primitive& p : canvas.items)
        if (p.kind == Primitive::Line && p.color == 12) ++arrows;
    EXPECT_GT(arrows, 0);
}

TEST_F(CfdDriverTest, SerialAndParallelRunsWriteTheSameLog) {
    options.jobs = 1;
    ASSERT_EQ(run(1).end, RunEnd::Completed);
    std::vector<std::string> serial;
    for (const char* name : {"optlog1.txt", "optlog2.txt", "optlog3.txt", "optlog4.txt"})
        serial.push_back(read(name));
    EXPECT_NE(serial[0].find("Flow solver : Diffuser / CFD (OpenFOAM)"), std::string::npos);
    setCurve(1, {{0, 1}, {3, 1.1}, {7, 1.3}, {10, 1.6}});
    options.jobs = 2;
    ASSERT_EQ(run(1).end, RunEnd::Completed);
    std::vector<std::string> parallel;
    for (const char* name : {"optlog1.txt", "optlog2.txt", "optlog3.txt", "optlog4.txt"})
        parallel.push_back(read(name));
    EXPECT_EQ(serial, parallel);
}

TEST_F(CfdDriverTest, ABrokenCaseCountsAsTheWorstValueForTheObjective) {
    options.setup.cfd.caseHook = [](const std::string& dir) {
        fs::remove(fs::path(dir) / "system" / "fvSchemes");
    };
    std::vector<std::string> failures;
    hooks.evaluationFailed = [&](const std::string& why) { failures.push_back(why); };
    options.setup.displayProcess = false;
    for (int kind : {1, 0}) {
        failures.clear();
        ui.shown.clear();
        settings.objectiveKind = static_cast<int16_t>(kind);
        setCurve(1, {{0, 1}, {3, 1.1}, {7, 1.3}, {10, 1.6}});
        const DriverOutcome out = run(0);
        EXPECT_EQ(out.end, RunEnd::Completed);
        ASSERT_FALSE(failures.empty());
        EXPECT_EQ(failures[0].rfind("simpleFoam", 0), 0u) << failures[0];
        // The worst value: the largest for a minimisation, the smallest for a maximisation.
        EXPECT_EQ(out.value, kind == 1 ? kCfdFailedValue : -kCfdFailedValue);
    }
}

TEST_F(CfdDriverTest, TheProgramShowsARunsFirstFailureInAMessageAndLaterOnesInTheStatus) {
    DriverHooks& h = dlg.hooks;
    h.runStarted();
    h.evaluationFailed("simpleFoam: no p");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text,
              "An evaluation of the diffuser failed and counts as the worst value: "
              "simpleFoam: no p");
    EXPECT_EQ(ui.shown[0].title, "Diffuser / CFD (OpenFOAM)");
    h.evaluationFailed("the solver ran past the time limit of 10 s");
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(wb.designer.Label_x.caption(), "failed: the solver ran past the time limit of 10 s");
    h.runStarted();  // a new run shows its first failure again
    h.evaluationFailed("x");
    EXPECT_EQ(ui.shown.size(), 2u);
}

TEST_F(CfdDriverTest, StopEndsTheSolversAtOnceAndLeavesNoCase) {
    options.setup.cfd.cellsAlong = 200;  // runs take many seconds
    options.setup.cfd.cellsAcross = 40;
    options.setup.cfd.maxIterations = 3000;
    std::vector<std::string> folders, failures;
    hooks.evaluationFailed = [&](const std::string& why) { failures.push_back(why); };
    options.setup.cfd.caseHook = [&](const std::string& dir) {
        folders.push_back(fs::path(dir).parent_path().string());
    };
    const auto begin = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point asked;
    ui.stopPoll = [&] {
        if (std::chrono::steady_clock::now() - begin < std::chrono::milliseconds(2000))
            return false;
        if (asked == std::chrono::steady_clock::time_point())
            asked = std::chrono::steady_clock::now();
        return true;
    };
    const DriverOutcome out = run(0);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    EXPECT_EQ(out.end, RunEnd::Stopped);
    // The solver ends within a second; the run then closes its logs without starting another.
    EXPECT_LT(took, 2.0);
    ASSERT_FALSE(folders.empty());
    for (const std::string& f : folders) EXPECT_FALSE(fs::exists(f)) << f;
    // Only the start shape's solver ran: after the stop none starts again, and the stop is
    // no failure to tell.
    EXPECT_EQ(folders.size(), 1u);
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(ui.shown.empty());
    // The shape is the one the run started from; its end points in place.
    EXPECT_NEAR(worldY(1, 3), 1.6, 1e-5);
}

}  // namespace
}  // namespace talven::opttest
