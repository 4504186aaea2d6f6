// talven-cli airfoil: the four result lines, the control point file and the placed outline it
// writes, and the refusals (one line on stderr, status 2, no file).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/airfoil_fit.h"
#include "analysis/airfoil_shapes.h"
#include "cli/cli_support.h"
#include "files/airfoil_file.h"
#include "files/control_point_file.h"
#include "files/data_file.h"

namespace {

namespace fs = std::filesystem;

using talven::AirfoilPoint;
using talven::clitest::CliRun;
using talven::clitest::slurp;

// The fixture enters its own fresh folder, so relative names such as "wing.dat" and the files the
// program writes all land in dir_.
class AirfoilCli : public talven::clitest::CliTest {
  protected:
    AirfoilCli() : CliTest("airfoil", true) {}

    void SetUp() override {
        CliTest::SetUp();
        // Builds a 61-point cambered section and writes it as Selig text named WING. An ASSERT
        // failure here stops the test before it runs.
        const auto s = talven::airfoilshapes::section(talven::airfoilshapes::Kind::Cambered, 61);
        std::FILE* f = std::fopen("wing.dat", "wb");
        ASSERT_TRUE(f);
        const std::string text = talven::airfoilshapes::seligText(s, "WING");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    // Lists only the names in the test folder. runProgram removes its ".out" and ".err" captures
    // after each run, so only the files the program wrote or the test created appear.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        return names;
    }

    // The four numbers of the output, checked for their names and their 9-digit form.
    std::vector<double> results(const CliRun& r) {
        // Each name ends with a space, so a line must start with the exact label followed by the
        // number. The number must come back unchanged when reprinted with %.9g: "1.5" passes,
        // while "1.50" or "1.5e+00" fail.
        const char* const names[] = {"upper rms ", "upper max ", "lower rms ", "lower max "};
        std::vector<double> v;
        size_t pos = 0;
        for (const char* name : names) {
            const size_t end = r.out.find('\n', pos);
            if (end == std::string::npos) break;
            const std::string line = r.out.substr(pos, end - pos);
            EXPECT_EQ(line.rfind(name, 0), 0u) << line;
            const std::string number = line.substr(std::string(name).size());
            const double x = std::strtod(number.c_str(), nullptr);
            char again[40];
            std::snprintf(again, sizeof again, "%.9g", x);
            EXPECT_EQ(number, again);
            v.push_back(x);
            pos = end + 1;
        }
        // The loop reads at most four newline-ended lines. Requiring pos to reach the output's end
        // means there is no fifth line, no text after the last newline, and the last figure does
        // end in a newline.
        EXPECT_EQ(pos, r.out.size()) << r.out;
        return v;
    }
};

TEST_F(AirfoilCli, PrintsTheDistancesOfThePlacedPointsToTheWrittenCurves) {
    // Asks for 7 points per surface, chord 50 and leading edge (10, -5). This is why the outline
    // below spans x from 10 to 60.
    const CliRun r = cli("airfoil", {"wing.dat", "--points", "7", "--chord", "50", "--le", "10,-5",
                                     "--out", "fit.bez", "--data", "outline.dat"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<double> v = results(r);
    ASSERT_EQ(v.size(), 4u);

    // The curves as the file holds them: 7 points each, from the placed leading edge.
    talven::BezFileData bez;
    ASSERT_TRUE(talven::parseBezText(slurp(dir_ / "fit.bez"), bez));
    // count is indexed by curve number and x[i][c] is point i of curve c. Curve 1 is the upper
    // surface and curve 2 the lower. Both start at the placed leading edge, their second point
    // shares its x, and their last point lies at x = 10 + 50.
    EXPECT_EQ(bez.count[1], 7);
    EXPECT_EQ(bez.count[2], 7);
    for (int c = 1; c <= 2; ++c) {
        EXPECT_FLOAT_EQ(bez.x[0][c], 10);
        EXPECT_FLOAT_EQ(bez.y[0][c], -5);
        EXPECT_FLOAT_EQ(bez.x[1][c], 10);
        EXPECT_NEAR(bez.x[6][c], 60, 1e-4);
    }

    // The outline file is a data file of the placed points (chord 50 from x = 10).
    std::vector<float> xs, ys;
    ASSERT_TRUE(talven::parseDataText(slurp(dir_ / "outline.dat"), xs, ys));
    // The 121 points are the two 61-point surfaces sharing the leading edge. Index 0 is the
    // trailing edge at x = 60, index 60 is the leading edge at (10, -5), and index 120 is the
    // trailing edge again.
    ASSERT_EQ(xs.size(), 121u);
    EXPECT_NEAR(xs[60], 10, 1e-5);
    EXPECT_NEAR(ys[60], -5, 1e-5);
    EXPECT_NEAR(xs[0], 60, 1e-4);

    // Measured again from the two files: the printed figures are the distances of those points
    // to those curves, as fractions of the chord.
    std::vector<AirfoilPoint> upper, lower;
    // Both surfaces are rebuilt to run from the leading edge toward the trailing edge, the same
    // direction as the fitted curves. The upper one is read backwards from index 60 down to 0.
    for (int i = 60; i >= 0; --i) upper.push_back({xs[i], ys[i]});
    for (int i = 60; i < 121; ++i) lower.push_back({xs[i], ys[i]});
    for (int c = 1; c <= 2; ++c) {
        std::vector<AirfoilPoint> q;
        for (int i = 0; i < 7; ++i) q.push_back({bez.x[i][c], bez.y[i][c]});
        talven::AirfoilSurfaceFit m;
        ASSERT_TRUE(talven::measureSurface(
            q, c == 1 ? upper : lower,
            c == 1 ? talven::AirfoilSide::Upper : talven::AirfoilSide::Lower, m));
        // Distances are divided by the chord of 50 to match the printed fractions. The tolerance
        // is 1e-7 absolute plus 1e-6 relative, which leaves room for the 9-digit printing and
        // float file values.
        EXPECT_NEAR(v[2 * (c - 1)], m.rms / 50, 1e-7 + 1e-6 * v[2 * (c - 1)]);
        EXPECT_NEAR(v[2 * (c - 1) + 1], m.maxDistance / 50, 1e-7 + 1e-6 * v[2 * (c - 1) + 1]);
        EXPECT_LT(v[2 * (c - 1)], 1e-3);  // a 7-point curve follows a NACA surface closely
        EXPECT_LE(v[2 * (c - 1)], v[2 * (c - 1) + 1]);
    }
}

TEST_F(AirfoilCli, DefaultsWriteNoFile) {
    const CliRun r = cli("airfoil", {"wing.dat"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(results(r).size(), 4u);
    EXPECT_EQ(files(), std::vector<std::string>{"wing.dat"});
    // The same file read as a Lednicer file gives the same figures.
    const auto s = talven::airfoilshapes::section(talven::airfoilshapes::Kind::Cambered, 61);
    // Lednicer layout: the name, a line of the two surface counts, a blank line, then each
    // surface's points at 7 decimals with a blank line after each. Identical stdout shows that
    // both readers yield the same points.
    std::string text = "WING\n61. 61.\n\n";
    char line[80];
    for (const auto* surface : {&s.upper, &s.lower}) {
        for (const AirfoilPoint& p : *surface) {
            std::snprintf(line, sizeof line, "%.7f %.7f\n", p.x, p.y);
            text += line;
        }
        text += "\n";
    }
    std::FILE* f = std::fopen("wing_lednicer.dat", "wb");
    ASSERT_TRUE(f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    const CliRun l = cli("airfoil", {"wing_lednicer.dat"});
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(l.out, r.out);
}

TEST_F(AirfoilCli, RefusalsSayOneLineAndWriteNothing) {
    std::FILE* f = std::fopen("bad.dat", "wb");
    ASSERT_TRUE(f);
    std::fputs("BAD\n1 0\n0.5 0.1\nnot a point\n0 0\n0.5 -0.1\n1 0\n", f);
    std::fclose(f);
    const std::vector<std::vector<std::string>> cases = {
        {"wing.dat", "--points", "3"},
        {"wing.dat", "--points", "14"},
        {"wing.dat", "--points", "6.5"},
        {"wing.dat", "--points"},
        {"wing.dat", "--chord", "0"},
        {"wing.dat", "--chord", "-100"},
        {"wing.dat", "--chord", "abc"},
        {"wing.dat", "--chord", "nan"},
        {"wing.dat", "--le", "5"},
        {"wing.dat", "--le", "x,1"},
        {"missing.dat"},
        {"bad.dat"},
        {},
        {"wing.dat", "other.dat"},
        {"wing.dat", "--frobnicate"},
        {"wing.dat", "--out", "no/such/folder/fit.bez"},
    };
    for (const auto& args : cases) {
        // Each case runs twice, bare and with --out and --data put in front. A refusal must write
        // neither file even when both outputs were asked for.
        std::vector<std::string> full = {"--out", "fit.bez", "--data", "outline.dat"};
        full.insert(full.end(), args.begin(), args.end());
        for (const auto& a : {args, full}) {
            const CliRun r = cli("airfoil", a);
            std::string shown;
            for (const auto& s : a) shown += s + " ";
            EXPECT_EQ(r.status, 2) << shown;
            EXPECT_EQ(r.out, "") << shown;
            // Exactly one newline means exactly one line on stderr, and it must start with the
            // command's prefix.
            EXPECT_EQ(talven::clitest::countOf(r.err, "\n"), 1u) << shown << r.err;
            EXPECT_EQ(r.err.rfind("talven-cli: airfoil", 0), 0u) << shown << r.err;
            EXPECT_FALSE(fs::exists(dir_ / "fit.bez")) << shown;
            EXPECT_FALSE(fs::exists(dir_ / "outline.dat")) << shown;
        }
    }
    // The malformed "not a point" is the fourth line of bad.dat, and the message must point at it.
    EXPECT_NE(cli("airfoil", {"bad.dat"}).err.find("line 4"), std::string::npos);
}

TEST_F(AirfoilCli, HelpListsTheCommand) {
    // The usage line must appear on stdout with status 0 for both the option form and the word
    // form of help.
    for (const char* help : {"--help", "help"}) {
        const CliRun r = cli({help});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("talven-cli airfoil FILE [--points N] [--chord C] [--le X,Y] [--out "
                             "FIT.bez] [--data OUT.dat]"),
                  std::string::npos);
    }
}

}  // namespace
