// The diffuser problem solved by OpenFOAM for real: a straight channel against the exact pressure
// drop of fully developed flow, a mesh study on a diffuser, mass conservation, the kept case, a
// stop, a broken case, the refusals; and the pieces around the solver (clustering, inflow, the
// log reader and the convergence test) against values worked out by hand.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "flow/cfd_case.h"
#include "flow/cfd_diffuser.h"
#include "flow/cfd_foam.h"
#include "platform/process.h"

namespace talven {
namespace {

namespace fs = std::filesystem;

// The upper wall from (0, 1) to (length, hOut), a smooth step between them, 101 points.
void wall(double length, double hOut, std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    for (int i = 0; i <= 100; ++i) {
        const double t = i / 100.0;
        x.push_back(length * t);
        y.push_back(1 + (hOut - 1) * (3 * t * t - 2 * t * t * t));
    }
}

// Processes whose working folder lies under `folder` (the solver runs in its case folder).
int processesUnder(const std::string& folder) {
    int count = 0;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const fs::path cwd = fs::read_symlink(e.path() / "cwd", ec);
        if (!ec && cwd.string().rfind(folder, 0) == 0) ++count;
    }
    return count;
}

// The private folder of a run, seen through the case hook.
struct SeenCase {
    std::string caseDir;
    std::string folder() const { return fs::path(caseDir).parent_path().string(); }
};

TEST(CfdMesh, RowsClusterTowardBothWallsWithTheFirstCellWithinOnePercent) {
    for (int ny : {4, 10, 40, 99, 100, 160}) {
        const std::vector<double> eta = rowFractions(ny);
        ASSERT_EQ(eta.size(), size_t(ny) + 1);
        EXPECT_EQ(eta.front(), 0);
        EXPECT_EQ(eta.back(), 1);
        EXPECT_LE(eta[1], 0.01) << ny;
        for (int k = 0; k < ny; ++k) {
            EXPECT_GT(eta[k + 1], eta[k]) << ny;
            EXPECT_NEAR(eta[k + 1] - eta[k], eta[ny - k] - eta[ny - k - 1], 1e-12) << ny;
        }
    }
    // From 100 rows on, even rows already meet the bound.
    EXPECT_NEAR(rowFractions(160)[1], 1.0 / 160, 1e-15);
}

TEST(CfdMesh, InflowCarriesExactlyTheMeanSpeedTimesTheInletHeight) {
    std::vector<double> x, y;
    wall(10, 2, x, y);
    for (double& v : y) v *= 2.5;  // h_in 2.5
    CfdSettings s;
    s.cellsAlong = 50;
    s.cellsAcross = 12;
    const DiffuserMesh mesh = buildDiffuserMesh(x, y, s);
    const std::vector<double> u = inletProfile(mesh);
    double flux = 0, peak = 0;
    for (int b = 0; b < s.cellsAcross; ++b) {
        const double dy =
            mesh.y[size_t(mesh.grid.node(b + 1, 0))] - mesh.y[size_t(mesh.grid.node(b, 0))];
        flux += u[size_t(b)] * dy;
        peak = std::max(peak, u[size_t(b)]);
    }
    EXPECT_NEAR(flux, 2.5, 1e-12);
    EXPECT_LT(peak, 1.5);  // the face means stay below the profile's peak 1.5 U
    EXPECT_GT(peak, 1.4);
    // The tailpipe: 4 exit heights (20) at the diffuser's mean spacing (10 / 50) is 100 columns.
    EXPECT_EQ(mesh.nxDiffuser, 50);
    EXPECT_EQ(mesh.grid.nx, 150);
    EXPECT_DOUBLE_EQ(mesh.x[size_t(mesh.grid.node(0, 150))], 30);
    EXPECT_DOUBLE_EQ(mesh.y[size_t(mesh.grid.node(12, 150))], 5);
}

TEST(CfdRefusal, ShapesAndMeshesThatCannotRunAreRefusedBeforeAnythingStarts) {
    std::vector<double> x, y;
    wall(10, 2, x, y);
    struct Case {
        const char* what;
        std::vector<double> x, y;
        int nx, ny;
        const char* start;
    } cases[] = {
        {"touches the axis", {0, 5, 10}, {1, 0, 1}, 20, 8, "The diffuser's wall must lie above"},
        {"crosses it", {0, 5, 10}, {1, -0.5, 1}, 20, 8, "The diffuser's wall must lie above"},
        {"lies below", {0, 10}, {-1, -2}, 20, 8, "The diffuser's wall must lie above"},
        {"x turns back", {0, 6, 5, 10}, {1, 1.2, 1.3, 2}, 20, 8, "The diffuser's x must increase"},
        {"x stands still",
         {0, 5, 5, 10},
         {1, 1.2, 1.3, 2},
         20,
         8,
         "The diffuser's x must increase"},
        {"one point", {0}, {1}, 20, 8, "The diffuser needs at least 2 points."},
        {"9 cells along", x, y, 9, 8, "The diffuser needs at least 10 cells along."},
        {"3 cells across", x, y, 20, 3, "The diffuser needs at least 4 cells across."},
    };
    for (const Case& c : cases) {
        CfdSettings s;
        s.cellsAlong = c.nx;
        s.cellsAcross = c.ny;
        bool ran = false;
        s.caseHook = [&](const std::string&) { ran = true; };
        const CfdResult r = solveDiffuser(c.x, c.y, s);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.error.rfind(c.start, 0), 0u) << c.what << ": " << r.error;
        EXPECT_EQ(r.error, checkDiffuser(c.x, c.y, s)) << c.what;
        EXPECT_FALSE(ran) << c.what;
    }
    CfdSettings s;
    EXPECT_EQ(checkDiffuser(x, y, s), "");
}

// A log of iterations 1..n with cp = (pExit - pIn) / 0.5 given by cpOf and the residuals given.
std::vector<FoamIteration> history(int n, double (*cpOf)(int), double residual) {
    FoamLogReader reader;
    std::vector<FoamIteration> out;
    char line[128];
    for (int k = 1; k <= n + 1; ++k) {
        std::snprintf(line, sizeof line, "Time = %d", k);
        if (reader.take(line)) out.push_back(reader.last());
        if (k == n + 1) break;
        std::snprintf(line, sizeof line,
                      "smoothSolver:  Solving for Ux, Initial residual = %.3g, Final residual = "
                      "1e-9, No Iterations 2",
                      residual);
        reader.take(line);
        reader.take(
            "smoothSolver:  Solving for Uy, Initial residual = 1e-6, Final residual = 1e-9, "
            "No Iterations 2");
        std::snprintf(line, sizeof line,
                      "GAMG:  Solving for p, Initial residual = %.3g, Final residual = 1e-9, No "
                      "Iterations 3",
                      residual);
        reader.take(line);
        reader.take("    areaAverage(inlet) of p = 2");
        std::snprintf(line, sizeof line, "    areaAverage(exit) of pFace = %.15g", 2 + cpOf(k) / 2);
        reader.take(line);
        reader.take("    weightedAverage(inlet) of total(p) = 2.6");
        reader.take("    weightedAverage(exit) of totalFace = 2.1");
    }
    return out;
}

TEST(CfdConvergence, CpSteadyOverAHundredIterationsAndSmallResiduals) {
    // cp settles as 0.3 + 0.1 * 0.9^k: it changes by less than 1e-5 over the last 100 iterations
    // once 0.1 * 0.9^(k - 100) < 1e-5, from k = 188 on.
    auto settling = [](int k) { return 0.3 + 0.1 * std::pow(0.9, k); };
    const std::vector<FoamIteration> h = history(300, settling, 5e-5);
    ASSERT_EQ(h.size(), 300u);
    EXPECT_EQ(h[9].n, 10);
    EXPECT_NEAR(h[9].cp(), settling(10), 1e-12);
    EXPECT_NEAR((h[9].totalIn - h[9].totalExit) / 0.5, 1.0, 1e-12);
    std::vector<FoamIteration> upTo;
    int first = 0;
    for (const FoamIteration& it : h) {
        upTo.push_back(it);
        if (!first && foamConverged(upTo)) first = it.n;
    }
    EXPECT_GE(first, 187);
    EXPECT_LE(first, 189);
    // Residuals at the limit 1e-4, or cp still moving: not converged.
    EXPECT_FALSE(foamConverged(history(300, settling, 1e-4)));
    EXPECT_FALSE(foamConverged(history(
        300, [](int k) { return 0.3 + 2e-7 * k; }, 1e-6)));
    // Fewer iterations than the window: not converged.
    EXPECT_FALSE(foamConverged(history(
        100, [](int) { return 0.3; }, 1e-6)));
    EXPECT_TRUE(foamConverged(history(
        101, [](int) { return 0.3; }, 1e-6)));
}

TEST(CfdLog, AFatalErrorIsKeptAsTheReason) {
    FoamLogReader reader;
    for (const char* line :
         {"--> FOAM FATAL IO ERROR: ", "Cannot find patchField entry for inlet", "",
          "file: /tmp/x/0/p.boundaryField from line 20 to line 30.", "    From function f()"})
        reader.take(line);
    EXPECT_EQ(reader.fatal(),
              "Cannot find patchField entry for inlet file: /tmp/x/0/p.boundaryField from line "
              "20 to line 30.");
}

class CfdSolver : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(openFoamAvailable(&why)) << why;
    }
};

// Fully developed flow between plates: dp/dx = -12 nu U / h^2, so over the length L the
// recovery is cp = -24 (L / h) / Re and all of it is lost.
TEST_F(CfdSolver, StraightChannelGivesTheExactPressureDropOfDevelopedFlow) {
    for (double re : {50.0, 100.0}) {
        const std::vector<double> x = {0, 5, 10}, y = {1, 1, 1};
        CfdSettings s;
        s.reynolds = re;
        s.cellsAlong = 100;
        s.cellsAcross = 32;
        s.tailpipe = 2;
        SeenCase seen;
        s.caseHook = [&](const std::string& dir) { seen.caseDir = dir; };
        const CfdResult r = solveDiffuser(x, y, s);
        ASSERT_TRUE(r.ok) << r.error;
        const double exact = -24 * 10 / re;
        EXPECT_NEAR(r.cp, exact, 0.01 * std::fabs(exact)) << re;
        EXPECT_NEAR(r.loss, -exact, 0.01 * std::fabs(exact)) << re;
        EXPECT_EQ(r.cpIdeal, 0);
        EXPECT_DOUBLE_EQ(r.value, r.cpIdeal - r.cp);
        EXPECT_TRUE(r.converged);
        EXPECT_LT(r.iterations, s.maxIterations);
        EXPECT_EQ(r.iterations % kCheckInterval, 0);
        // Mass: what enters leaves, and the inflow is U h_in.
        EXPECT_NEAR(r.outletFlux, r.inletFlux, 1e-6 * r.inletFlux);
        EXPECT_NEAR(r.inletFlux, 1.0, 1e-3);
        // Both walls: attached flow, shear nu du/dn = 6 U nu / h = 6 / Re once developed.
        ASSERT_EQ(r.upper.size(), 120u);  // 100 along and 20 in the tailpipe of 2 heights
        ASSERT_EQ(r.lower.size(), 120u);
        for (const auto* rows : {&r.upper, &r.lower}) {
            EXPECT_NEAR((*rows)[60].shear, 6 / re, 0.02 * 6 / re) << re;
            for (const CfdWallPoint& w : *rows) EXPECT_GT(w.shear, 0);
            EXPECT_NEAR(rows->back().x, 12 - 0.05, 1e-9);
            EXPECT_NEAR(rows->back().s, 12 - 0.05, 1e-9);
        }
        EXPECT_NEAR(r.upper[0].y, 1, 1e-12);
        EXPECT_NEAR(r.lower[0].y, 0, 1e-12);
        // Nothing is left behind.
        EXPECT_FALSE(seen.caseDir.empty());
        EXPECT_FALSE(fs::exists(seen.folder()));
    }
}

// Three meshes, each twice as fine as the one before: the differences shrink at least at first
// order and the finest lies within 1 % of the value extrapolated from the three.
TEST_F(CfdSolver, MeshStudyOfADiffuserConverges) {
    std::vector<double> x, y;
    wall(10, 2, x, y);
    double cp[3], loss[3];
    for (int k = 0; k < 3; ++k) {
        CfdSettings s;
        s.reynolds = 100;
        s.tailpipe = 2;
        s.cellsAlong = 30 << k;
        s.cellsAcross = 10 << k;
        const CfdResult r = solveDiffuser(x, y, s);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.converged);
        EXPECT_NEAR(r.cpIdeal, 0.75, 1e-15);
        cp[k] = r.cp;
        loss[k] = r.loss;
    }
    for (const double* f : {cp, loss}) {
        const double d1 = f[1] - f[0], d2 = f[2] - f[1];
        const double order = std::log(std::fabs(d1 / d2)) / std::log(2.0);
        EXPECT_GE(order, 1.0);
        const double extrapolated = f[2] + d2 / (std::pow(2.0, order) - 1);
        EXPECT_LT(std::fabs(f[2] - extrapolated), 0.01 * std::fabs(extrapolated));
    }
}

TEST_F(CfdSolver, AKeptCaseRunsAgainAsItIsAndItsMeshIsOk) {
    const fs::path dir = fs::temp_directory_path() / ("talven-kept-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::vector<double> x, y;
    wall(5, 1.5, x, y);
    CfdSettings s;
    s.cellsAlong = 30;
    s.cellsAcross = 10;
    s.tailpipe = 1;
    s.maxIterations = 400;
    s.keepCase = dir.string();
    const CfdResult r = solveDiffuser(x, y, s);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(fs::is_regular_file(dir / "system" / "controlDict"));
    EXPECT_TRUE(fs::is_regular_file(dir / std::to_string(r.iterations) / "U"));
    const FoamEnvironment& foam = foamEnvironment();
    for (const char* tool : {"checkMesh", "simpleFoam"}) {
        ProcessLaunch launch;
        launch.program = findExecutable(tool, foam.env);
        launch.env = foam.env;
        launch.env.push_back("HOME=" + dir.string());
        launch.workDir = dir.string();
        ChildProcess child;
        std::string error, line, out;
        ASSERT_TRUE(child.start(launch, &error)) << error;
        while (child.readLine(line, 60000) == ChildProcess::Read::Line) out += line + "\n";
        EXPECT_EQ(child.wait(), 0) << tool << "\n"
                                   << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
        if (std::string(tool) == "checkMesh") {
            EXPECT_NE(out.find("\nMesh OK."), std::string::npos);
        }
    }
    EXPECT_TRUE(fs::is_directory(dir / "400"));
    fs::remove_all(dir);
}

TEST_F(CfdSolver, StopEndsTheSolverWithinASecondAndLeavesNothing) {
    std::vector<double> x, y;
    wall(10, 2, x, y);
    CfdSettings s;  // the default mesh runs for many seconds
    SeenCase seen;
    s.caseHook = [&](const std::string& dir) { seen.caseDir = dir; };
    CfdStop stop{false};
    CfdResult r;
    std::thread run([&] { r = solveDiffuser(x, y, s, &stop); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_FALSE(seen.caseDir.empty());
    EXPECT_GT(processesUnder(seen.folder()), 0);
    const auto asked = std::chrono::steady_clock::now();
    stop = true;
    run.join();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    EXPECT_LT(took, 1.0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "stopped");
    EXPECT_EQ(processesUnder(seen.folder()), 0);
    EXPECT_FALSE(fs::exists(seen.folder()));
}

TEST(CfdFolders, FoldersOfProcessesThatAreGoneAreRemovedAndNoOthers) {
    const fs::path dir = fs::temp_directory_path() / ("talven-sweep-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // A process that has ended and been reaped: its number names no process now.
    pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string mine = std::to_string(::getpid()), dead = std::to_string(gone);
    for (const std::string& name : std::vector<std::string>{
             "talven-cfd." + dead + ".abc123", "talven-cfd." + mine + ".def456", "talven-cfd.xyz",
             "other." + dead + ".abc"})
        fs::create_directories(dir / name / "case");
    removeOrphanedCfdFolders(dir.string());
    EXPECT_FALSE(fs::exists(dir / ("talven-cfd." + dead + ".abc123")));
    EXPECT_TRUE(fs::exists(dir / ("talven-cfd." + mine + ".def456")));
    EXPECT_TRUE(fs::exists(dir / "talven-cfd.xyz"));
    EXPECT_TRUE(fs::exists(dir / ("other." + dead + ".abc")));
    fs::remove_all(dir);
}

TEST_F(CfdSolver, ABrokenCaseIsReportedWithTheSolversReason) {
    std::vector<double> x, y;
    wall(5, 1.5, x, y);
    CfdSettings s;
    s.cellsAlong = 20;
    s.cellsAcross = 8;
    SeenCase seen;
    s.caseHook = [&](const std::string& dir) {
        seen.caseDir = dir;
        fs::remove(fs::path(dir) / "0" / "p");
    };
    const CfdResult r = solveDiffuser(x, y, s);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.rfind("simpleFoam", 0), 0u) << r.error;
    EXPECT_NE(r.error.find("p"), std::string::npos) << r.error;
    EXPECT_FALSE(fs::exists(seen.folder()));
}

TEST_F(CfdSolver, MpiRunOnTwoCoresAgreesWithOneCore) {
    std::vector<double> x, y;
    wall(5, 1.5, x, y);
    CfdSettings s;
    s.cellsAlong = 40;
    s.cellsAcross = 12;
    s.tailpipe = 1;
    const CfdResult one = solveDiffuser(x, y, s);
    s.cores = 2;
    SeenCase seen;
    s.caseHook = [&](const std::string& dir) { seen.caseDir = dir; };
    const CfdResult two = solveDiffuser(x, y, s);
    ASSERT_TRUE(one.ok) << one.error;
    ASSERT_TRUE(two.ok) << two.error;
    // The ranks, each in a process group of its own under mpirun, are ended with it: none goes
    // on writing into the removed case.
    EXPECT_EQ(processesUnder(seen.folder()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(fs::exists(seen.folder()));
    EXPECT_NEAR(two.cp, one.cp, 1e-4);
    EXPECT_NEAR(two.loss, one.loss, 1e-4);
    EXPECT_EQ(two.upper.size(), one.upper.size());
}

}  // namespace
}  // namespace talven
