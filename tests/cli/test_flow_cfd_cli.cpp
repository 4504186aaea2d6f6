// talven-cli flow --solver cfd: the diffuser's viscous flow by OpenFOAM's simpleFoam, run for real
// on coarse meshes. The printed numbers against developed channel flow, the wall rows, the kept
// case, the picture, the refusals (one line on stderr, status 2, no file) and Ctrl+C.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_support.h"

namespace {

namespace fs = std::filesystem;
using talven::clitest::CliRun;
using talven::clitest::countOf;
using talven::clitest::slurp;
using Clock = std::chrono::steady_clock;

// Curve 1 widens from height 5 to 8 over x 0..20; curve 2 is the straight channel at height 5.
const char* kDiffuser =
    "Controlpoints\r\n 1 \r\n 1             3\r\n 0  0  5\r\n 1  10  6\r\n 2  20  8\r\n"
    " 2             3\r\n 0  0  5\r\n 1  10  5\r\n 2  20  5\r\n";
// Curve 1 dips below the axis; curve 2 turns back (x falls after t = 2/3).
const char* kBad =
    "Controlpoints\r\n 1 \r\n 1             3\r\n 0  0  5\r\n 1  10  -10\r\n 2  20  5\r\n"
    " 2             3\r\n 0  0  5\r\n 1  20  6\r\n 2  10  5\r\n";

// The straight channel on a coarse mesh: 40 columns along it, 16 across.
const std::vector<std::string> kStraight = {"diffuser.bez", "--curve", "2",     "--solver",
                                            "cfd",          "--cells", "40x16", "--max-iterations",
                                            "300"};

// Developed channel flow of height h = 5 at Re = U h / nu = 200: the pressure falls by
// 12 nu U / h^2 = 0.012 per unit length, cp by twice that; the wall shear is 6 nu U / h = 0.03.
constexpr double kCpPerLength = -0.024;
constexpr double kWallShear = 0.03;

std::vector<std::string> plus(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The simpleFoam processes running in a folder below `root`.
std::vector<pid_t> solversBelow(const fs::path& root) {
    std::vector<pid_t> found;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream comm(e.path() / "comm");
        std::string program;
        std::getline(comm, program);
        if (program != "simpleFoam") continue;
        const std::string cwd = fs::read_symlink(e.path() / "cwd", ec).string();
        if (!ec && cwd.rfind(root.string() + "/", 0) == 0) found.push_back(std::stoi(name));
    }
    return found;
}

class FlowCfdCli : public talven::clitest::CliTest {
  protected:
    FlowCfdCli() : CliTest("flowcfd", true) {}

    void SetUp() override {
        CliTest::SetUp();
        if (HasFatalFailure()) return;
        std::ofstream(dir_ / "diffuser.bez", std::ios::binary) << kDiffuser;
        std::ofstream(dir_ / "bad.bez", std::ios::binary) << kBad;
    }

    CliRun flow(const std::vector<std::string>& args) { return cli("flow", args); }
};

TEST_F(FlowCfdCli, PrintsTheNumbersOfDevelopedChannelFlow) {
    const CliRun r = flow(kStraight);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> printed = lines(r.out);
    const char* keys[] = {"value ", "cp ", "cp-ideal ", "loss ", "iterations ", "converged "};
    ASSERT_EQ(printed.size(), std::size(keys)) << r.out;
    double v[4] = {};
    for (size_t k = 0; k < printed.size(); ++k) {
        ASSERT_EQ(printed[k].rfind(keys[k], 0), 0u) << r.out;
        if (k < 4) v[k] = std::strtod(printed[k].c_str() + std::strlen(keys[k]), nullptr);
    }
    const double value = v[0], cp = v[1], cpIdeal = v[2], loss = v[3];
    // Over the 20 units of the channel; the inflow is developed already, so no entry length.
    EXPECT_NEAR(cp, 20 * kCpPerLength, 0.01);
    EXPECT_EQ(cpIdeal, 0);
    EXPECT_NEAR(value, cpIdeal - cp, 1e-8);
    // The profile does not change: the total pressure falls as the static pressure does.
    EXPECT_NEAR(loss, -cp, 0.02);
    const int iterations = std::atoi(printed[4].c_str() + 11);
    EXPECT_GT(iterations, 100);
    EXPECT_LE(iterations, 300);
    EXPECT_TRUE(printed[5] == "converged yes" || printed[5] == "converged no") << printed[5];
    // Stopped before the limit only by converging.
    if (iterations < 300) {
        EXPECT_EQ(printed[5], "converged yes");
    }
}

TEST_F(FlowCfdCli, WallRowsHoldBothWallsOfTheChannel) {
    const CliRun r = flow(plus(kStraight, {"--wall", "w.csv"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> rows = lines(slurp("w.csv"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "wall,s,x,y,cp,shear");
    // 40 columns along the channel and as many along the tailpipe (4 exit heights, 20 units, at
    // the same spacing), on each wall: the upper wall's rows first.
    ASSERT_EQ(rows.size(), 1u + 2 * 80);
    for (size_t k = 1; k < rows.size(); ++k) {
        const bool upper = k <= 80;
        std::istringstream row(rows[k]);
        std::string wall, field;
        std::getline(row, wall, ',');
        EXPECT_EQ(wall, upper ? "upper" : "lower") << k;
        double f[5];
        for (double& x : f) {
            std::getline(row, field, ',');
            x = std::strtod(field.c_str(), nullptr);
        }
        const double s = f[0], x = f[1], y = f[2], cp = f[3], shear = f[4];
        const int column = static_cast<int>((k - 1) % 80);
        // The curve's points are singles: its height is 5 to about 1e-6.
        EXPECT_NEAR(x, 0.25 + 0.5 * column, 1e-4) << rows[k];
        EXPECT_NEAR(s, x, 1e-4) << rows[k];
        EXPECT_NEAR(y, upper ? 5 : 0, 1e-4) << rows[k];
        // Attached all along, at the developed flow's shear; the pressure falls steadily.
        EXPECT_NEAR(shear, kWallShear, 0.05 * kWallShear) << rows[k];
        EXPECT_NEAR(cp, kCpPerLength * x, 0.02) << rows[k];
    }
}

TEST_F(FlowCfdCli, KeepsTheCaseWhenAsked) {
    const CliRun r = flow(plus(kStraight, {"--case", "kept"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string iterations = lines(r.out).at(4).substr(11);
    EXPECT_TRUE(fs::is_regular_file("kept/system/controlDict"));
    EXPECT_TRUE(fs::is_regular_file("kept/constant/polyMesh/points"));
    EXPECT_TRUE(fs::is_regular_file("kept/" + iterations + "/U")) << iterations;
    EXPECT_TRUE(fs::is_regular_file("kept/" + iterations + "/p")) << iterations;
    // Nothing but the case is left beside it.
    const auto entries = std::distance(fs::directory_iterator("."), fs::directory_iterator());
    EXPECT_EQ(entries, 3);  // diffuser.bez, bad.bez, kept
}

TEST_F(FlowCfdCli, SvgShowsTheCurveAndTheFlow) {
    const CliRun r = flow({"diffuser.bez", "--solver", "cfd", "--cells", "40x16",
                           "--max-iterations", "200", "--svg", "f.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = slurp("f.svg");
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    // The curve's 100 segments, the tailpipe's three strokes and the arrows (three strokes each).
    EXPECT_GT(countOf(svg, "<line"), 100u + 3 + 3 * 100);
}

TEST_F(FlowCfdCli, RefusesBadArgumentsAndShapes) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;  // a piece of the refusal
    };
    const Case cases[] = {
        {{"bad.bez", "--solver", "cfd"}, "must lie above the axis"},
        {{"bad.bez", "--curve", "2", "--solver", "cfd"}, "x must increase"},
        {plus(kStraight, {"--cells", "9x20"}), "at least 10 cells along"},
        {plus(kStraight, {"--cells", "20x3"}), "at least 4 cells across"},
        {plus(kStraight, {"--cells", "20"}), "--cells: '20' is not NXxNY"},
        {plus(kStraight, {"--re", "0"}), "--re: '0' is not a positive number"},
        {plus(kStraight, {"--re", "fast"}), "--re: 'fast'"},
        {plus(kStraight, {"--tailpipe", "-1"}), "--tailpipe: '-1'"},
        {plus(kStraight, {"--max-iterations", "0"}), "--max-iterations: '0'"},
        {plus(kStraight, {"--cores", "0"}), "--cores: '0'"},
        {plus(kStraight, {"--bogus"}), "unknown option '--bogus'"},
        {plus(kStraight, {"--grid", "8x8"}), "--grid belongs to the potential-flow solvers"},
        {plus(kStraight, {"--flow-txt"}), "--flow-txt belongs"},
        {plus(kStraight, {"--field", "f.csv"}), "--field belongs"},
        {plus(kStraight, {"--wall-svg", "f.svg"}), "--wall-svg belongs"},
        {plus(kStraight, {"--case", "diffuser.bez"}), "--case: 'diffuser.bez' is a file"},
        {plus(kStraight, {"--svg", "nofolder/f.svg"}), "--svg: the folder"},
        {{"diffuser.bez", "--curve", "2", "--re", "100"}, "--re needs the viscous solver"},
        {{"diffuser.bez", "--solver", "be", "--cells", "40x16"}, "--cells needs the viscous"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        const CliRun r = flow(plus({"--wall", "w.csv", "--svg", "f.svg"}, c.args));
        EXPECT_EQ(r.status, 2) << joined;
        EXPECT_EQ(r.out, "") << joined;
        EXPECT_EQ(countOf(r.err, "\n"), 1u) << joined << r.err;
        EXPECT_EQ(r.err.rfind("talven-cli: flow: ", 0), 0u) << joined << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << joined << r.err;
        for (const char* file : {"w.csv", "f.svg", "f.csv", "flow.txt"})
            EXPECT_FALSE(fs::exists(file)) << joined << file;
    }
}

// OpenFOAM's environment comes from the file TALVEN_FOAM_BASHRC names: a missing one is a
// refusal, and one whose simpleFoam fails makes a failed solve.
TEST_F(FlowCfdCli, RefusesWithoutOpenFoamAndReportsAFailedSolve) {
    ::setenv("TALVEN_FOAM_BASHRC", path("missing/bashrc").c_str(), 1);
    CliRun r = flow(plus(kStraight, {"--wall", "w.csv"}));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(countOf(r.err, "\n"), 1u) << r.err;
    EXPECT_NE(r.err.find("OpenFOAM is not installed"), std::string::npos) << r.err;

    fs::create_directory("bin");
    std::ofstream("bin/simpleFoam") << "#!/bin/sh\necho '--> FOAM FATAL ERROR:'\n"
                                       "echo 'the mesh is broken on purpose'\nexit 1\n";
    fs::permissions("bin/simpleFoam", fs::perms::owner_all);
    std::ofstream("bashrc") << "export PATH=" << path("bin") << ":$PATH\n";
    ::setenv("TALVEN_FOAM_BASHRC", path("bashrc").c_str(), 1);
    r = flow(plus(kStraight, {"--wall", "w.csv", "--case", "kept"}));
    ::unsetenv("TALVEN_FOAM_BASHRC");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "talven-cli: flow: failed: simpleFoam: the mesh is broken on purpose\n");
    EXPECT_FALSE(fs::exists("w.csv"));
    EXPECT_FALSE(fs::exists("kept"));
}

// Ctrl+C while simpleFoam runs: the solver ends, the temporary case goes, status 130.
TEST_F(FlowCfdCli, InterruptEndsTheSolverAndLeavesNothing) {
    const fs::path tmp = dir_ / "tmp";
    fs::create_directory(tmp);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("TMPDIR=", 0) != 0) env.emplace_back(*e);
    env.push_back("TMPDIR=" + tmp.string());
    std::vector<std::string> args = {cli_.string(), "flow",    "diffuser.bez", "--solver",
                                     "cfd",         "--cells", "200x40"};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, "err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&fa);

    // Two seconds in, once the solver is seen running in the temporary folder.
    const Clock::time_point start = Clock::now();
    std::vector<pid_t> solvers;
    while (Clock::now() - start < std::chrono::seconds(30)) {
        solvers = solversBelow(tmp);
        if (!solvers.empty() && Clock::now() - start > std::chrono::seconds(2)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(solvers.empty()) << "simpleFoam never ran";
    ::kill(pid, SIGINT);
    const Clock::time_point sent = Clock::now();
    int status = 0;
    bool ended = false;
    while (!(ended = ::waitpid(pid, &status, WNOHANG) == pid) &&
           Clock::now() - sent < std::chrono::seconds(2))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "talven-cli still ran 2 s after SIGINT";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(slurp("err.txt"), "talven-cli: flow: failed: stopped\n");
    EXPECT_EQ(slurp("out.txt"), "");
    EXPECT_TRUE(solversBelow(tmp).empty());
    for (pid_t p : solvers) EXPECT_NE(::kill(p, 0), 0) << "simpleFoam " << p << " remains";
    EXPECT_TRUE(fs::is_empty(tmp)) << fs::directory_iterator(tmp)->path();
}

}  // namespace
