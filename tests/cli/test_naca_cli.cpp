// talven-cli naca: results on stdout, the section file as "Save" writes it, the coordinate list,
// and the refusals (one line on stderr, status 2, no file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/cli_support.h"

namespace {

namespace fs = std::filesystem;

using talven::clitest::CliRun;
using talven::clitest::slurp;

// Fixture for the naca subcommand. The tests name their files without a folder and resolve them in
// the run's working folder, while files() looks into dir_ to see which files a run left behind.
class NacaCli : public talven::clitest::CliTest {
  protected:
    NacaCli() : CliTest("naca", true) {}

    // Runs talven-cli naca ARGS... directly (no shell) in the test's folder.
    CliRun naca(const std::vector<std::string>& args) { return cli("naca", args); }

    // Lists the name of each entry directly inside dir_, without recursion. The tests compare its
    // size to show that a run wrote exactly the expected files, or none at all.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        return names;
    }

    // Splits text at every occurrence of end and requires the last line to be terminated as well.
    // For example, "a\r\nb\r\n" split at "\r\n" gives {"a", "b"} and leaves pos at 6, which is the
    // size. Unterminated trailing text is dropped from the result and fails the check. Empty text
    // gives an empty vector.
    std::vector<std::string> lines(const std::string& text, const std::string& end) {
        std::vector<std::string> r;
        size_t pos = 0, e;
        while ((e = text.find(end, pos)) != std::string::npos) {
            r.push_back(text.substr(pos, e - pos));
            // Skips the whole terminator, so a two-character "\r\n" is never split in half.
            pos = e + end.size();
        }
        EXPECT_EQ(pos, text.size()) << "last line not ended";
        return r;
    }
};

TEST_F(NacaCli, DefaultsGiveTheDialogsResultsAndTheSectionFile) {
    const CliRun r = naca({"0015"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "thickness 15.0\nhighest 0.0\narea 1016.887\n");
    EXPECT_EQ(r.err, "");
    const auto l = lines(slurp("0015.dat"), "\r\n");
    // Two runs of 106 points each. The first counts down from index 105 to 0, which is why point
    // 34 sits at l[105 - 34]. The second counts back up from 0 to 105.
    ASSERT_EQ(l.size(), 212u);
    EXPECT_EQ(l[0], " 105          100.0         0.0");
    EXPECT_EQ(l[105 - 34], " 34           30.0          7.48798");  // 100 * yt(0.3)
    EXPECT_EQ(l[105], " 0            0.0           0.0");
    EXPECT_EQ(l[106], " 0            0.0           0.0");
    EXPECT_EQ(l[211], " 105          100.0         0.0");
}

TEST_F(NacaCli, ChordLeadingEdgeAndOutputFile) {
    // Stale contents are written first. The 212-line count below then shows that the run replaces
    // the file rather than appending to it.
    std::ofstream("wing.dat") << "old contents that must go\n";
    const CliRun r = naca({"2412", "--chord", "50", "--le", "10,-5", "--out", "wing.dat"});
    ASSERT_EQ(r.status, 0) << r.err;
    // 0.12 * 50, 0.4 * 50, and a quarter of the area at chord 100 (814.2222).
    EXPECT_EQ(r.out, "thickness 6.0\nhighest 20.0\narea 203.5556\n");
    const auto l = lines(slurp("wing.dat"), "\r\n");
    ASSERT_EQ(l.size(), 212u);
    EXPECT_EQ(l[0], " 105          60.0          -5.0");  // trailing edge at (10 + 50, -5)
    EXPECT_EQ(l[105], " 0            10.0          -5.0");
    EXPECT_FALSE(fs::exists("2412.dat"));
}

TEST_F(NacaCli, SeligListForAnalysisTools) {
    const CliRun r = naca({"2412", "--selig", "--chord", "50"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "thickness 6.0\nhighest 20.0\narea 203.5556\n");
    const std::string text = slurp("2412.dat");
    // The Selig list uses plain "\n" endings, unlike the section file's "\r\n".
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const auto l = lines(text, "\n");
    ASSERT_EQ(l.size(), 212u);
    EXPECT_EQ(l[0], "NACA 2412");
    // Chord fractions whatever the chord: trailing edge, x = 0.2 upper, leading edge, back.
    EXPECT_EQ(l[1], " 1.000000  0.000000");
    EXPECT_EQ(l[106 - 24], " 0.197137  0.072254");
    EXPECT_EQ(l[106], " 0.000000  0.000000");
    EXPECT_EQ(l[106 + 24], " 0.202863 -0.042254");
    EXPECT_EQ(l[211], " 1.000000  0.000000");
}

TEST_F(NacaCli, CodeIsReadWithoutTheBlanksAroundItAsTheDialogReadsIt) {
    const CliRun plain = naca({"4412", "--out", "plain.dat"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // 0.12 and 0.4 of the chord 100.
    EXPECT_EQ(plain.out.substr(0, 28), "thickness 12.0\nhighest 40.0\n");

    const CliRun padded = naca({" 4412 "});
    ASSERT_EQ(padded.status, 0) << padded.err;
    EXPECT_EQ(padded.out, plain.out);
    // The dialog's "Save" names the file after the code as typed.
    EXPECT_EQ(files().size(), 2u);
    EXPECT_EQ(slurp(" 4412 .dat"), slurp("plain.dat"));

    const CliRun selig = naca({"  23012", "--selig", "--out", "s.dat"});
    ASSERT_EQ(selig.status, 0) << selig.err;
    // The header carries the code without its leading blanks.
    EXPECT_EQ(slurp("s.dat").substr(0, 11), "NACA 23012\n");
}

TEST_F(NacaCli, BadArgumentsAreRefusedWithoutAFile) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"0x15"},
        {"015"},
        {"001500"},
        {" 015 "},
        {" 001500"},
        {"44 12"},
        {"   "},
        {"\t4412"},
        {"../0015"},
        {"0015", "2412"},
        {"0015", "--chord"},
        {"0015", "--chord", "abc"},
        {"0015", "--chord", "12abc"},
        {"0015", "--chord", "0"},
        {"0015", "--chord", "-1"},
        {"0015", "--chord", "1e39"},
        {"0015", "--chord", "1e30"},  // the area would overflow a single
        {"0015", "--le", "1"},
        {"0015", "--le", "a,b"},
        {"0015", "--le", "1e39,0"},
        {"0015", "--le", "3e38,0"},  // beyond canvas twips
        {"0015", "--out"},
        {"0015", "--out", ""},
        {"0015", "--out", "no_such_folder/x.dat"},
        {"0015", "--out", "."},
        {"0015", "--bogus"},
    };
    for (const auto& args : cases) {
        std::string shown;
        // Each argument is quoted so that blanks and empty strings show in failure messages.
        for (const auto& a : args) shown += "'" + a + "' ";
        const CliRun r = naca(args);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.err.rfind("talven-cli: ", 0), 0u) << shown << r.err;
        // Requires exactly one newline, as the last character. An empty err would also satisfy
        // this line, since 0 - 1 wraps to npos, so the prefix check above is what demands a
        // message.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << shown << r.err;
        EXPECT_EQ(r.out, "") << shown;
        // A refused run must leave the folder completely empty, with no partial output of any
        // kind.
        EXPECT_TRUE(files().empty()) << shown;
    }
}

}  // namespace
