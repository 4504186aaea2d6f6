// talven-cli optimize --problem cfd with OpenFOAM running for real on a coarse mesh: the run keeps
// the diffuser's end points, logs its solver, keeps its cases when asked; the flow options are
// refused without the problem; Ctrl+C ends the solvers at once and leaves nothing behind.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "cli/cli_support.h"

namespace {

using talven::clitest::CliRun;
using talven::clitest::slurp;
namespace fs = std::filesystem;

// An area ratio of 1.6 over 10 inlet heights.
const char* kDiffuser =
    "Controlpoints\r\n 1 \r\n 1             4\r\n 0  0  1\r\n 1  3  1.1\r\n 2  7  1.3\r\n"
    " 3  10  1.6\r\n 2             2\r\n 0  0  5\r\n 1  20  5\r\n";

// Fixture for optimize runs that start OpenFOAM on the diffuser document.
class OptimizeCfdCli : public talven::clitest::CliTest {
  protected:
    OptimizeCfdCli() : CliTest("optimize_cfd", true) {}
    // Writes the document in binary mode so its "\r\n" endings stay intact, and creates the logs
    // folder that the first test passes as --out-dir.
    void SetUp() override {
        CliTest::SetUp();
        if (HasFatalFailure()) return;
        std::ofstream(dir_ / "diffuser.bez", std::ios::binary) << kDiffuser;
        fs::create_directories(dir_ / "logs");
    }
    CliRun optimize(std::vector<std::string> args) { return cli("optimize", std::move(args)); }
};

// One seq iteration on a coarse 20x8 mesh with at most 400 solver iterations. --keep-cases keeps
// each case folder under the log folder.
TEST_F(OptimizeCfdCli, ARunKeepsTheEndPointsLogsItsSolverAndKeepsItsCases) {
    const CliRun r = optimize({"diffuser.bez", "--problem",    "cfd",       "--method",
                               "seq",          "--iterations", "1",         "--max-step",
                               "0.5",          "--min-step",   "0.1",       "--cells",
                               "20x8",         "--tailpipe",   "1",         "--max-iterations",
                               "400",          "--keep-cases", "--out-dir", "logs",
                               "--out",        "best.bez"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("value ", 0), 0u) << r.out;
    const std::string bez = slurp(dir_ / "best.bez");
    // The first and last control points must come out exactly as they are in kDiffuser.
    EXPECT_NE(bez.find(" 0  0  1\r\n"), std::string::npos) << bez;
    EXPECT_NE(bez.find(" 3  10  1.6\r\n"), std::string::npos) << bez;
    const std::string log = slurp(dir_ / "logs" / "opt.log");
    EXPECT_NE(log.find("Solve by Diffuser / CFD (OpenFOAM)\r\n"), std::string::npos) << log;
    EXPECT_TRUE(
        fs::is_regular_file(dir_ / "logs" / "cases" / "case-0001" / "system" / "controlDict"));
}

TEST_F(OptimizeCfdCli, FlowOptionsNeedTheProblemAndSaneValues) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--problem", "fd", "--re", "100"}, "--re is an option of --problem cfd"},
        {{"--problem", "fd", "--keep-cases"}, "--keep-cases is an option of --problem cfd"},
        {{"--problem", "cfd", "--cells", "9x8"}, "at least 10 cells along and 4 across"},
        {{"--problem", "cfd", "--cells", "20x3"}, "at least 10 cells along and 4 across"},
        {{"--problem", "cfd", "--re", "0"}, "--re needs a number greater than 0"},
        {{"--problem", "cfd", "--cores", "0"}, "--cores needs a whole number of at least 1"},
    };
    for (const Case& c : cases) {
        // Every case also asks for x.bez, so a run that is wrongly accepted would leave a file
        // that the loop detects.
        std::vector<std::string> args = {"diffuser.bez", "--out", "x.bez"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun r = optimize(args);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(talven::clitest::countOf(r.err, "\n"), 1u) << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "x.bez"));
    }
}

// The child is spawned directly rather than through cli(), so the test holds its pid and can
// signal it mid-run.
TEST_F(OptimizeCfdCli, CtrlCEndsTheSolversAtOnceAndLeavesNothingBehind) {
    const fs::path tmp = dir_ / "tmp";
    fs::create_directories(tmp);
    std::vector<std::string> all = {cli_.string(), "optimize", "diffuser.bez", "--problem", "cfd",
                                    "--method",    "seq",      "--out",        "best.bez"};
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // TMPDIR points into tmp, so the solver's private folders appear there. That makes an empty
    // tmp the proof that they were cleaned up.
    std::vector<std::string> env = {"TMPDIR=" + tmp.string(), "PATH=/usr/local/bin:/usr/bin:/bin",
                                    "HOME=" + dir_.string()};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Standard output and standard error go to .o and .e, and .e is printed if the exit status is
    // wrong.
    posix_spawn_file_actions_addopen(&fa, 1, (dir_ / ".o").c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, (dir_ / ".e").c_str(), O_WRONLY | O_CREAT, 0644);
    pid_t pid = 0;
    // posix_spawn takes argv[0] as a path and does no PATH search, so the CLI's full path is
    // passed.
    ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    // Wait until a solver runs: its private folder appears.
    const auto begin = std::chrono::steady_clock::now();
    // Polls every 50 ms, giving up after 20 s.
    while (fs::is_empty(tmp) && std::chrono::steady_clock::now() - begin < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(fs::is_empty(tmp));
    // Waits one more second so the interrupt lands while the solver is computing, not while it is
    // starting.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const auto asked = std::chrono::steady_clock::now();
    ::kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    // The final evaluation of the best shape is not started again after a stop.
    EXPECT_LT(took, 1.5);
    ASSERT_TRUE(WIFEXITED(status));
    // 130 is 128 plus SIGINT's number 2, the usual status for an interrupted program.
    EXPECT_EQ(WEXITSTATUS(status), 130) << slurp(dir_ / ".e");
    EXPECT_TRUE(fs::is_empty(tmp));
    // The document is still written after the stop.
    EXPECT_TRUE(fs::exists(dir_ / "best.bez"));
}

}  // namespace
