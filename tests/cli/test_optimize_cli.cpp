// talven-cli optimize: a run writes the document, the logs into --out-dir and prints the final
// value; serial and parallel runs agree; refusals give one line, status 2 and no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/cli_support.h"

namespace {

namespace fs = std::filesystem;
using talven::clitest::CliRun;
using talven::clitest::countOf;
using talven::clitest::slurp;

// Curve 1: (0, 5), (10, 8), (20, 5); curve 2: two points.
const char* kBump =
    "Controlpoints\r\n 1 \r\n 1             3\r\n 0  0  5\r\n 1  10  8\r\n 2  20  5\r\n"
    " 2             2\r\n 0  0  5\r\n 1  20  5\r\n";

// Fixture for optimize runs on a three-point bump curve with a two-point second curve.
class OptimizeCli : public talven::clitest::CliTest {
  protected:
    OptimizeCli() : CliTest("optimize", true) {}
    // Creates the logs folder, because the runs pass it as --out-dir.
    void SetUp() override {
        CliTest::SetUp();
        if (HasFatalFailure()) return;
        std::ofstream(dir_ / "bump.bez", std::ios::binary) << kBump;
        fs::create_directories(dir_ / "logs");
    }
    CliRun optimize(std::vector<std::string> args) { return cli("optimize", std::move(args)); }
};

TEST_F(OptimizeCli, DoeRunWritesTheDocumentLogsAndFinalValue) {
    // One loop on the control points, worked out by hand: the middle point ends at height 4.7
    // with Test 1 at 0.3 (see the driver tests).
    const CliRun r =
        optimize({"bump.bez", "--control-points", "--no-display", "--iterations", "1", "--log",
                  "--out-dir", "logs", "--history", "h.svg", "--out", "best.bez"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The printed value is the float nearest 0.3, shown with nine significant digits: 0.300000012.
    EXPECT_EQ(r.out, "value 0.300000012\n");
    const std::string bez = slurp(dir_ / "best.bez");
    EXPECT_NE(bez.find(" 1  10  4.7\r\n"), std::string::npos) << bez;
    EXPECT_NE(bez.find(" 2             2\r\n"), std::string::npos);  // curve 2 kept
    // The four optlog files must land in --out-dir and not in the working folder.
    for (const char* name : {"optlog1.txt", "optlog2.txt", "optlog3.txt", "optlog4.txt"})
        EXPECT_TRUE(fs::exists(dir_ / "logs" / name)) << name;
    EXPECT_FALSE(fs::exists(dir_ / "optlog2.txt"));
    const std::string svg = slurp(dir_ / "h.svg");
    // The assertion holds as soon as "<svg" appears anywhere in the history file.
    EXPECT_EQ(svg.rfind("<svg", 0) == 0 || svg.find("<svg") != std::string::npos, true);
    EXPECT_NE(svg.find("Evaluations"), std::string::npos);
}

// The two runs share every argument except --jobs and their output names, which are kept separate
// so neither overwrites the other.
TEST_F(OptimizeCli, SerialAndParallelRunsAgree) {
    const std::vector<std::string> common = {"bump.bez", "--problem",    "fd", "--method",
                                             "seq",      "--iterations", "2",  "--log"};
    std::vector<std::string> one = common, two = common;
    fs::create_directories(dir_ / "a");
    fs::create_directories(dir_ / "b");
    for (const char* a : {"--jobs", "1", "--out-dir", "a", "--out", "a.bez"}) one.push_back(a);
    for (const char* a : {"--jobs", "2", "--out-dir", "b", "--out", "b.bez"}) two.push_back(a);
    const CliRun r1 = optimize(one), r2 = optimize(two);
    ASSERT_EQ(r1.status, 0) << r1.err;
    ASSERT_EQ(r2.status, 0) << r2.err;
    // The printed output, messages, document and log must all match byte for byte.
    EXPECT_EQ(r1.out, r2.out);
    EXPECT_EQ(r1.err, r2.err);
    EXPECT_EQ(slurp(dir_ / "a.bez"), slurp(dir_ / "b.bez"));
    EXPECT_EQ(slurp(dir_ / "a" / "opt.log"), slurp(dir_ / "b" / "opt.log"));
}

TEST_F(OptimizeCli, RefusalsGiveOneLineAndNoFile) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each case pairs the arguments with a piece of text that the single-line refusal must
    // contain.
    const Case cases[] = {
        {{"bump.bez", "--iterations", "61", "--out", "x.bez"}, "from 0 to 50"},
        {{"bump.bez", "--relaxation", "2", "--out", "x.bez"}, "from 1 to 1.9"},
        {{"bump.bez", "--tolerance", "0", "--out", "x.bez"}, "at least 0.000001"},
        {{"bump.bez", "--curve", "2", "--method", "seq", "--out", "x.bez"}, "at least 3"},
        {{"bump.bez", "--curve", "2", "--out", "x.bez"}, "at least 3"},
        {{"bump.bez", "--fraction", "1", "--out", "x.bez"}, "from 0 to 0 for k = 1"},
        {{"bump.bez", "--method", "newton", "--out", "x.bez"}, "sd, seq or doe"},
        {{"bump.bez"}, "--out"},
        {{"missing.bez", "--out", "x.bez"}, "missing.bez"},
    };
    for (const Case& c : cases) {
        const CliRun r = optimize(c.args);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_EQ(countOf(r.err, "\n"), 1u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Every case asks for x.bez, so a refusal is also checked to write no document.
        EXPECT_FALSE(fs::exists(dir_ / "x.bez")) << c.says;
    }
    // Steepest descent runs on two points.
    EXPECT_EQ(optimize({"bump.bez", "--curve", "2", "--method", "sd", "--out", "x.bez"}).status, 0);
}

}  // namespace
