// The factorial designs: levels in standard order, interaction columns in their order, their
// names in the log, the fractional design's generated factors, and the comparison by kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "optimize/doe_design.h"

namespace talven {
namespace {

TEST(DoeDesign, BaseFactorsFollowStandardOrder) {
    // Factor f changes sign every 2^(f - 1) runs, starting at -1.
    const std::vector<int> f1 = {-1, 1, -1, 1, -1, 1, -1, 1};
    const std::vector<int> f2 = {-1, -1, 1, 1, -1, -1, 1, 1};
    const std::vector<int> f3 = {-1, -1, -1, -1, 1, 1, 1, 1};
    for (int run = 1; run <= 8; ++run) {
        EXPECT_EQ(designSign(run, 1), f1[run - 1]) << run;
        EXPECT_EQ(designSign(run, 2), f2[run - 1]) << run;
        EXPECT_EQ(designSign(run, 3), f3[run - 1]) << run;
        EXPECT_EQ(designColumn(run, 0, 3, 3), 1);
    }
}

TEST(DoeDesign, FullTwoCubedInteractionColumns) {
    // k = 3, p = 0: columns 4..7 are 1:2, 1:3, 2:3, 1:2:3, each the product of its factors.
    struct Case {
        int column;
        std::vector<int> factors;
        const char* label;
    };
    const Case cases[] = {
        {4, {1, 2}, "1:2"}, {5, {1, 3}, "1:3"}, {6, {2, 3}, "2:3"}, {7, {1, 2, 3}, "1:2:3"}};
    for (const Case& c : cases) {
        EXPECT_EQ(columnLabel(c.column, 3, 3), c.label);
        for (int run = 1; run <= 8; ++run) {
            int product = 1;
            for (int f : c.factors) product *= designSign(run, f);
            EXPECT_EQ(designColumn(run, c.column, 3, 3), product) << c.label << " run " << run;
        }
    }
    EXPECT_EQ(columnLabel(0, 3, 3), "0");
    EXPECT_EQ(columnLabel(2, 3, 3), "2");
}

TEST(DoeDesign, FourFactorsHalfFractionTakeFactorFourFromOneTimesTwo) {
    // k = 4, p = 1: 8 runs, r = 3; factor 4 is the first interaction, 1:2.
    EXPECT_EQ(designRuns(4, 1), 8);
    const std::vector<int> factor4 = {1, -1, -1, 1, 1, -1, -1, 1};
    for (int run = 1; run <= 8; ++run) EXPECT_EQ(designColumn(run, 4, 4, 3), factor4[run - 1]);
    // Coefficient names above r count the interactions of all four factors in order.
    EXPECT_EQ(columnLabel(4, 4, 3), "1:2");
    EXPECT_EQ(columnLabel(6, 4, 3), "1:4");
    EXPECT_EQ(columnLabel(7, 4, 3), "2:3");
    // Pairs of five factors run 1:2 .. 4:5, then the triples start at 1:2:3.
    EXPECT_EQ(columnLabel(5 + 10, 5, 5), "4:5");
    EXPECT_EQ(columnLabel(5 + 11, 5, 5), "1:2:3");
}

TEST(DoeDesign, ColumnsBeyondTheInteractionsAreOne) {
    // k = 1 has no interaction: the log's columns 2 and 3 read 1.
    EXPECT_EQ(designColumn(1, 2, 1, 1), 1);
    EXPECT_EQ(designColumn(2, 3, 1, 1), 1);
}

TEST(DoeDesign, RunsOfAFractionAndItsRange) {
    EXPECT_EQ(designRuns(1, 0), 2);
    EXPECT_EQ(designRuns(3, 0), 8);
    EXPECT_EQ(designRuns(2, 1), 2);  // runs = k: allowed, factor 2 takes no part
    EXPECT_EQ(designRuns(3, 2), 0);  // 2 runs for 3 factors
    EXPECT_EQ(designRuns(3, 3), 0);  // p beyond k - 1
    EXPECT_EQ(designRuns(3, -1), 0);
    EXPECT_EQ(largestFraction(2), 1);
    EXPECT_EQ(largestFraction(3), 1);
    EXPECT_EQ(largestFraction(4), 2);
    EXPECT_EQ(largestFraction(11), 7);  // 2^4 = 16 runs for 11 factors
}

TEST(DoeDesign, AtLeastAsGoodByKind) {
    struct Case {
        float a, b;
        int kind;
        float target;
        bool expected;
    };
    const Case cases[] = {
        {2, 1, 0, 0, true},  {1, 2, 0, 0, false},  {1, 1, 0, 0, true},   // larger
        {1, 2, 1, 0, true},  {2, 1, 1, 0, false},  {1, 1, 1, 0, true},   // smaller
        {-1, 2, 2, 0, true}, {3, -2, 2, 0, false}, {-2, 2, 2, 0, true},  // nearer zero
        {4, 1, 3, 5, true},  {1, 4, 3, 5, false},  {6, 4, 3, 5, true},   // nearer 5
        {1, 2, 4, 0, false}, {1, 1, -1, 0, false},                       // no such kind
    };
    for (const Case& c : cases)
        EXPECT_EQ(atLeastAsGood(c.a, c.b, c.kind, c.target), c.expected)
            << c.a << " vs " << c.b << " kind " << c.kind;
}

}  // namespace
}  // namespace talven
