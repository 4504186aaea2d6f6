// Airfoil coordinate files: the two layouts, the oddities of real files, the refusals, the
// placement and the loading as a data file. Every expected outline is written out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files/airfoil_file.h"
#include "files/data_file.h"
#include "files_fixture.h"

namespace talven::testing {
namespace {

using Points = std::vector<AirfoilPoint>;

// The seven-point section most cases below are written around: trailing edge (1, 0.01) over
// the upper surface to the leading edge (0, 0) and back along the lower surface to (1, -0.01).
const Points kUpper = {{0, 0}, {0.1, 0.04}, {0.5, 0.06}, {1, 0.01}};
// Both surfaces run from the leading edge (0, 0) to the trailing edge, so the shared point is in
// each list. A seven-point Selig file therefore gives 4 upper plus 4 lower points.
const Points kLower = {{0, 0}, {0.1, -0.03}, {0.5, -0.04}, {1, -0.01}};

// Read coordinates are the numbers of the file; placed ones carry the rounding of a single.
void expectPoints(const Points& got, const Points& want, const std::string& what,
                  double tolerance = 0) {
    // An ASSERT in a void helper only returns from the helper; the calling test goes on. Stopping
    // here keeps the loop below from indexing past the end of got.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        // A zero tolerance selects the exact comparison used for read coordinates;
        // EXPECT_DOUBLE_EQ still allows four units in the last place. Placed coordinates pass a
        // tolerance such as 1e-5 instead.
        if (tolerance == 0) {
            EXPECT_DOUBLE_EQ(got[i].x, want[i].x) << what << " point " << i;
            EXPECT_DOUBLE_EQ(got[i].y, want[i].y) << what << " point " << i;
        } else {
            EXPECT_NEAR(got[i].x, want[i].x, tolerance) << what << " point " << i;
            EXPECT_NEAR(got[i].y, want[i].y, tolerance) << what << " point " << i;
        }
    }
}

// One file text and everything parsing it must produce. outlineSize is the number of outline
// points: 7 for the plain body, 8 when a point is repeated or a surface is longer.
struct ReadCase {
    const char* oddity;
    std::string text;
    AirfoilFormat format;
    std::string name;
    Points upper, lower;
    size_t outlineSize;
};

// The shared body is the Selig order of kUpper and kLower: trailing edge, upper surface back to
// (0, 0), then the lower surface out again.
TEST(AirfoilFileRead, ReadsEveryOddityOfRealFiles) {
    const std::string body =
        "1.0 0.01\n0.5 0.06\n0.1 0.04\n0.0 0.0\n0.1 -0.03\n0.5 -0.04\n1.0 -0.01\n";
    // In the repeated leading-edge case, upper takes the first (0, 0) and lower starts with both
    // copies, so 4 + 5 surface points come from 8 file points. In the ties case, the first of the
    // two x = 0 points joins both surfaces. The WIDE and BIG cases begin with a pair that could
    // pass for Lednicer counts, yet both are expected to read as Selig.
    const ReadCase cases[] = {
        {"Selig, LF", "TEST 7\n" + body, AirfoilFormat::Selig, "TEST 7", kUpper, kLower, 7},
        {"CR LF line ends",
         "TEST 7\r\n1.0 0.01\r\n0.5 0.06\r\n0.1 0.04\r\n0.0 0.0\r\n0.1 -0.03\r\n0.5 -0.04\r\n"
         "1.0 -0.01\r\n",
         AirfoilFormat::Selig, "TEST 7", kUpper, kLower, 7},
        {"no line end after the last point",
         "TEST 7\n1.0 0.01\n0.5 0.06\n0.1 0.04\n0.0 0.0\n0.1 -0.03\n0.5 -0.04\n1.0 -0.01",
         AirfoilFormat::Selig, "TEST 7", kUpper, kLower, 7},
        {"blank lines before the name, among the points and at the end",
         "\n   \nTEST 7\n\n1.0 0.01\n0.5 0.06\n\n  \t \n0.1 0.04\n0.0 0.0\n0.1 -0.03\n0.5 "
         "-0.04\n1.0 -0.01\n\n\n",
         AirfoilFormat::Selig, "TEST 7", kUpper, kLower, 7},
        {"tabs and commas between the numbers",
         "TEST 7\n1.0\t0.01\n0.5,0.06\n 0.1 , 0.04\n\t0.0\t\t0.0\n0.1,\t-0.03\n0.5  -0.04\n"
         "1.0,-0.01\n",
         AirfoilFormat::Selig, "TEST 7", kUpper, kLower, 7},
        {"numbers without leading zero, with exponent, with a bare point",
         "TEST 7\n1. .01\n+.5 6e-2\n.1 4.0E-02\n0 -0.\n1e-1 -.03\n5E-1 -.04\n1 -1e-2\n",
         AirfoilFormat::Selig, "TEST 7", kUpper, kLower, 7},
        {"a header with leading and trailing blanks", "    NACA 2412 (approx.)  \t\n" + body,
         AirfoilFormat::Selig, "NACA 2412 (approx.)", kUpper, kLower, 7},
        {"the leading-edge point given twice",
         "TEST 8\n1.0 0.01\n0.5 0.06\n0.1 0.04\n0.0 0.0\n0.0 0.0\n0.1 -0.03\n0.5 -0.04\n1.0 "
         "-0.01\n",
         AirfoilFormat::Selig,
         "TEST 8",
         kUpper,
         {{0, 0}, {0, 0}, {0.1, -0.03}, {0.5, -0.04}, {1, -0.01}},
         8},
        {"a closed trailing edge (first and last points equal)",
         "CLOSED\n1.0 0.0\n0.5 0.06\n0.1 0.04\n0.0 0.0\n0.1 -0.03\n0.5 -0.04\n1.0 0.0\n",
         AirfoilFormat::Selig,
         "CLOSED",
         {{0, 0}, {0.1, 0.04}, {0.5, 0.06}, {1, 0}},
         {{0, 0}, {0.1, -0.03}, {0.5, -0.04}, {1, 0}},
         7},
        {"surfaces of different lengths",
         "UNEVEN\n1.0 0.01\n0.7 0.05\n0.5 0.06\n0.1 0.04\n0.0 0.0\n0.1 -0.03\n0.5 -0.04\n1.0 "
         "-0.01\n",
         AirfoilFormat::Selig,
         "UNEVEN",
         {{0, 0}, {0.1, 0.04}, {0.5, 0.06}, {0.7, 0.05}, {1, 0.01}},
         kLower,
         8},
        {"a chord of 200 starting at x = -100",
         "BIG\n100 2\n0 12\n-80 8\n-100 0\n-80 -6\n0 -8\n100 -2\n",
         AirfoilFormat::Selig,
         "BIG",
         {{-100, 0}, {-80, 8}, {0, 12}, {100, 2}},
         {{-100, 0}, {-80, -6}, {0, -8}, {100, -2}},
         7},
        {"two points at the smallest x: the first one is the leading edge",
         "TIES\n1.0 0.01\n0.8 0.05\n0.5 0.06\n0.0 0.02\n0.0 -0.02\n0.5 -0.04\n0.8 -0.03\n1.0 "
         "-0.01\n",
         AirfoilFormat::Selig,
         "TIES",
         {{0, 0.02}, {0.5, 0.06}, {0.8, 0.05}, {1, 0.01}},
         {{0, 0.02}, {0, -0.02}, {0.5, -0.04}, {0.8, -0.03}, {1, -0.01}},
         8},
        {"Lednicer, the leading edge on both surfaces",
         "TEST L\n4. 4.\n\n0.0 0.0\n0.1 0.04\n0.5 0.06\n1.0 0.01\n\n0.0 0.0\n0.1 -0.03\n0.5 "
         "-0.04\n1.0 -0.01\n",
         AirfoilFormat::Lednicer, "TEST L", kUpper, kLower, 7},
        {"Lednicer, CR LF, counts without point, different lengths",
         "  TEST L2\r\n5 4\r\n\r\n0 0\r\n0.1 0.04\r\n0.5 0.06\r\n0.7 0.05\r\n1 0.01\r\n\r\n0 "
         "0\r\n0.1 -0.03\r\n0.5 -0.04\r\n1 -0.01",
         AirfoilFormat::Lednicer,
         "TEST L2",
         {{0, 0}, {0.1, 0.04}, {0.5, 0.06}, {0.7, 0.05}, {1, 0.01}},
         kLower,
         8},
        {"Lednicer, lower surface starting at another point than the upper",
         "TEST L3\n4. 4.\n0.0 0.0\n0.1 0.04\n0.5 0.06\n1.0 0.01\n0.001 -0.005\n0.1 -0.03\n0.5 "
         "-0.04\n1.0 -0.01\n",
         AirfoilFormat::Lednicer,
         "TEST L3",
         kUpper,
         {{0, 0}, {0.001, -0.005}, {0.1, -0.03}, {0.5, -0.04}, {1, -0.01}},
         8},
        {"a Selig file at chord 100 whose trailing edge reads like counts",
         "WIDE\n100 2\n50 6\n10 4\n0 0\n10 -3\n50 -4\n100 -1\n",
         AirfoilFormat::Selig,
         "WIDE",
         {{0, 0}, {10, 4}, {50, 6}, {100, 2}},
         {{0, 0}, {10, -3}, {50, -4}, {100, -1}},
         7},
    };
    // ASSERT_TRUE inside the loop ends the whole test at the first case that is refused, so the
    // oddity string is what names the case that failed.
    for (const ReadCase& c : cases) {
        AirfoilCoordinates a;
        std::string error;
        ASSERT_TRUE(parseAirfoilText(c.text, a, &error)) << c.oddity << ": " << error;
        EXPECT_EQ(a.format, c.format) << c.oddity;
        EXPECT_EQ(a.name, c.name) << c.oddity;
        // In every case here, upper plus lower is one more than the outline because the leading
        // edge is counted in both surfaces: 4 + 4 = 7 + 1, and 5 + 4 = 8 + 1.
        EXPECT_EQ(a.outline.size(), c.outlineSize) << c.oddity;
        expectPoints(a.upper, c.upper, std::string(c.oddity) + ", upper");
        expectPoints(a.lower, c.lower, std::string(c.oddity) + ", lower");
        // leadingEdge is an index into the outline. It is checked before the next line uses it, so
        // a bad index fails the test instead of reading out of range.
        ASSERT_LT(a.leadingEdge, a.outline.size());
        // The point at leadingEdge must be where the upper surface starts, for example x = -100 in
        // the BIG case.
        EXPECT_DOUBLE_EQ(a.outline[a.leadingEdge].x, c.upper[0].x) << c.oddity;
    }
}

// A Lednicer file lists the upper surface from the leading edge outward. The outline reverses it
// to get the Selig order, and the duplicate (0, 0) that opens the lower list appears only once. So
// 4 + 4 file points become 7, with the leading edge at index 3.
TEST(AirfoilFileRead, LednicerOutlineIsTheUpperSurfaceReversedThenTheLower) {
    AirfoilCoordinates a;
    // A null error pointer is accepted when the message is not wanted.
    ASSERT_TRUE(parseAirfoilText(
        "L\n4. 4.\n0 0\n0.1 0.04\n0.5 0.06\n1 0.01\n0 0\n0.1 -0.03\n0.5 -0.04\n1 -0.01\n", a,
        nullptr));
    expectPoints(
        a.outline,
        {{1, 0.01}, {0.5, 0.06}, {0.1, 0.04}, {0, 0}, {0.1, -0.03}, {0.5, -0.04}, {1, -0.01}},
        "outline");
    EXPECT_EQ(a.leadingEdge, 3u);
}

// says only has to occur somewhere in the message, so a case can pin a whole sentence or just a
// key word.
struct RefusalCase {
    const char* what;
    std::string text;
    std::string says;  // part of the message
};

TEST(AirfoilFileRead, RefusesWithAClearMessageAndLeavesTheResultAlone) {
    const std::string body =
        "1.0 0.01\n0.5 0.06\n0.1 0.04\n0.0 0.0\n0.1 -0.03\n0.5 -0.04\n1.0 -0.01\n";
    const RefusalCase cases[] = {
        {"an empty file", "", "empty"},
        {"only blank lines", "\r\n  \n\t\n", "empty"},
        {"a name and no coordinates", "NACA 0012\n\n", "no coordinates"},
        {"a text line among the coordinates", "T\n1.0 0.01\n0.5 0.06\nupper ends here\n0 0\n",
         "line 4 is not a pair of coordinates: upper ends here"},
        {"a single number on a line", "T\n1.0 0.01\n0.5\n", "line 3 is not a pair"},
        {"three numbers on a line", "T\n1.0 0.01 7\n" + body, "line 2 is not a pair"},
        {"a hexadecimal number", "T\n0x1 0\n" + body, "line 2 is not a pair"},
        {"a number with a unit", "T\n1.0mm 0\n" + body, "line 2 is not a pair"},
        {"Lednicer counts above the points",
         "L\n4. 5.\n0 0\n0.1 0.04\n0.5 0.06\n1 0.01\n0 0\n"
         "0.1 -0.03\n0.5 -0.04\n1 -0.01\n",
         "the point counts 4 and 5 do not match the 8 points that follow"},
        {"Lednicer counts below the points",
         "L\n3. 3.\n0 0\n0.1 0.04\n0.5 0.06\n1 0.01\n0 0\n"
         "0.1 -0.03\n0.5 -0.04\n1 -0.01\n",
         "do not match"},
        {"not a number", "T\n1.0 nan\n" + body, "line 2 holds a number that is not finite"},
        {"infinity", "T\n" + body + "-inf 0\n", "line 9 holds a number that is not finite"},
        {"beyond the double range", "T\n1e400 0\n" + body, "not finite"},
        {"three points on the upper surface",
         "T\n0.5 0.06\n0.1 0.04\n0.0 0.0\n0.1 -0.03\n0.5 -0.04\n1.0 -0.01\n",
         "the upper surface has 3 points"},
        {"the leading edge last", "T\n1 0\n0.5 0.1\n0.2 0.1\n0 0\n",
         "the lower surface has 1 point with the leading edge"},
        {"all points at one x", "T\n0.5 0.1\n0.5 0.05\n0.5 0\n0.5 -0.05\n0.5 -0.1\n", "one x"},
    };
    for (const RefusalCase& c : cases) {
        AirfoilCoordinates a;
        // The name is a marker: a refusal must leave the whole result as it was, and the empty
        // outline check below covers the points.
        a.name = "kept";
        std::string error;
        EXPECT_FALSE(parseAirfoilText(c.text, a, &error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        // Messages are single lines, so they fit one message box line and one batch error string.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
        EXPECT_EQ(a.name, "kept") << c.what;
        EXPECT_TRUE(a.outline.empty()) << c.what;
    }
}

TEST(AirfoilFileRead, MissingFileIsRefused) {
    ScratchDir dir;
    AirfoilCoordinates a;
    std::string error;
    // The fresh scratch folder never holds none.dat, so the read fails before any parsing.
    EXPECT_FALSE(readAirfoilFile(dir.file("none.dat"), a, &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(AirfoilPlacement, ScalesTheChordAndMovesTheLeadingEdge) {
    // Chord 2 from x = -1 to 1, leading edge (-1, 0.5); placed at chord 100 with the leading
    // edge at (10, -5): scale 50, so (1, 0.52) goes to (10 + 2 * 50, -5 + 0.02 * 50).
    AirfoilCoordinates a;
    ASSERT_TRUE(parseAirfoilText("T\n1 0.52\n0 0.6\n-0.8 0.58\n-1 0.5\n-0.8 0.44\n0 0.42\n1 0.48\n",
                                 a, nullptr));
    AirfoilCoordinates p;
    // The placement lists the chord, then the leading-edge x and y. Tracing (-0.8, 0.58): x = 10 +
    // 0.2 * 50 = 20 and y = -5 + 0.08 * 50 = -1, matching the second expected upper point.
    ASSERT_TRUE(placeAirfoil(a, {100, 10, -5}, p, nullptr));
    expectPoints(p.upper, {{10, -5}, {20, -1}, {60, 0}, {110, -4}}, "upper", 1e-5);
    expectPoints(p.lower, {{10, -5}, {20, -8}, {60, -9}, {110, -6}}, "lower", 1e-5);
    EXPECT_EQ(p.outline.size(), 7u);
    EXPECT_EQ(p.leadingEdge, 3u);

    // Placed coordinates are what a single holds: 1/3 of the chord is not a double third.
    AirfoilCoordinates third;
    // Chord 2/3 over a source chord of 2 gives scale 1/3, so the trailing edge lands at x = 2/3.
    // That value cannot be held exactly, and it must survive a round trip through float unchanged.
    ASSERT_TRUE(placeAirfoil(a, {1.0 / 3.0 * 2, 0, 0}, third, nullptr));
    EXPECT_EQ(third.upper[3].x, static_cast<double>(static_cast<float>(third.upper[3].x)));

    // These placements are refused: a zero, negative or NaN chord, an infinite leading edge, and a
    // chord of 1e39, which is past the largest single (about 3.4e38).
    for (const AirfoilPlacement bad :
         {AirfoilPlacement{0, 0, 0}, AirfoilPlacement{-5, 0, 0}, AirfoilPlacement{NAN, 0, 0},
          AirfoilPlacement{1, INFINITY, 0}, AirfoilPlacement{1e39, 0, 0}}) {
        AirfoilCoordinates kept;
        std::string error;
        EXPECT_FALSE(placeAirfoil(a, bad, kept, &error)) << bad.chord;
        EXPECT_FALSE(error.empty());
        // A refused placement leaves the output untouched as well as reporting why.
        EXPECT_TRUE(kept.outline.empty());
    }
}

TEST(AirfoilOpen, LoadsTheOutlineAsADataFile) {
    ScratchDir dir;
    Bench b;
    const std::string path = dir.file("wing.dat");
    // The file has chord 1 with its leading edge at the origin, so chord 100 scales each
    // coordinate by 100.
    writeText(path, "WING\n1 0.01\n0.5 0.06\n0.1 0.04\n0 0\n0.1 -0.03\n0.5 -0.04\n1 -0.01\n");
    b.choose(path);
    AirfoilCoordinates placed;
    ASSERT_TRUE(openAirfoilCoordinates(b.d, {100, 0, 0}, placed));
    EXPECT_TRUE(b.ui.messages().empty());
    ASSERT_EQ(b.ui.fileRequests.size(), 1u);
    EXPECT_EQ(b.ui.fileRequests[0].title, "Open airfoil coordinates");

    // Loaded as the data file at the same world points would be: chord 100 at zoom 1, the
    // outline in file order, "Edit data file" on the file itself, the fit enabled.
    EXPECT_EQ(b.doc().dataLoaded, 1);
    // shapeLast is the index of the last plot point, so seven outline points give 6.
    ASSERT_EQ(b.d.dataShape().shapeLast, 6);
    // These are the file's points in file order, times 100. The plot is held in canvas units and
    // converted back to world units for the comparison.
    const float wantX[] = {100, 50, 10, 0, 10, 50, 100};
    const float wantY[] = {1, 6, 4, 0, -3, -4, -1};
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(b.view().toWorldX(b.d.dataShape().shapeX[i]), wantX[i], 1e-4) << i;
        EXPECT_NEAR(b.view().toWorldY(b.d.dataShape().shapeY[i]), wantY[i], 1e-4) << i;
    }
    EXPECT_EQ(b.frame.dataFileName, path);
    EXPECT_TRUE(b.frame.mnu_edt.enabled());
    EXPECT_TRUE(b.frame.mnu_fit.enabled());
    // placed keeps its upper surface running from the leading edge, unlike the plot, which follows
    // the outline order.
    expectPoints(placed.upper, {{0, 0}, {10, 4}, {50, 6}, {100, 1}}, "placed upper", 1e-5);
    EXPECT_EQ(placed.name, "WING");
}

TEST(AirfoilOpen, RefusedFileShowsItsReasonAndChangesNothing) {
    ScratchDir dir;
    Bench b;
    // A curve and a data file are loaded first, so there is real state that the refused open has
    // to preserve.
    b.setCurve(1, {{0, 0}, {10, 10}, {20, 0}});
    const std::string good = dir.file("good.dat");
    writeText(good, "1 0 0\n2 30 5\n3 60 0\n");
    ASSERT_TRUE(readDataFile(b.d, good));
    const std::string bad = dir.file("bad.dat");
    // The fourth line, "0.1 x", is the one the message must quote.
    writeText(bad, "T\n1 0.01\n0.5 0.06\n0.1 x\n0 0\n");
    const Snapshot before(b);
    // Boxes shown while loading the good file are cleared, so the count below sees only this open.
    b.ui.shown.clear();
    b.choose(bad);
    AirfoilCoordinates placed;
    placed.name = "kept";
    EXPECT_FALSE(openAirfoilCoordinates(b.d, {100, 0, 0}, placed));
    before.expectSame(b);
    // Snapshot records dataFileName but does not compare it, so it is checked here by hand.
    EXPECT_EQ(b.frame.dataFileName, good);
    EXPECT_EQ(placed.name, "kept");
    ASSERT_EQ(b.ui.messages().size(), 1u);
    ASSERT_EQ(b.ui.shown.back().kind, ShownBox::Message);
    EXPECT_EQ(b.ui.shown.back().title, "File error");
    // 48 is the same style value that Bench::fileErrors looks for.
    EXPECT_EQ(b.ui.shown.back().style, 48);
    EXPECT_NE(b.ui.messages()[0].find("line 4 is not a pair of coordinates: 0.1 x"),
              std::string::npos)
        << b.ui.messages()[0];

    // A cancelled dialog reads nothing and says nothing.
    b.ui.shown.clear();
    // The queued answer was used up by the open above. With the queue empty, the dialog counts as
    // cancelled.
    EXPECT_FALSE(openAirfoilCoordinates(b.d, {100, 0, 0}, placed));
    EXPECT_TRUE(b.ui.messages().empty());
    before.expectSame(b);
}

}  // namespace
}  // namespace talven::testing
