// "Save Bezier curves as data file" through the workbench.
#include <gtest/gtest.h>

#include <vector>

#include "files/curve_export.h"
#include "files_fixture.h"

namespace talven::testing {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Curve 1 from (0, 0) to (10, 0), curve 2 from (0, 2) to (10, 2): straight Bezier curves.
void twoLines(Bench& b) {
    b.setCurve(1, {{0, 0}, {10, 0}});
    b.setCurve(2, {{0, 2}, {10, 2}});
}

TEST(CurveExport, WritesCurveOneForwardsThenCurveTwoBackwardsScaled) {
    const struct {
        const char* scale;
        // The field names count lines from 1, so line101 is checked against lines[100].
        const char *first, *line101, *line102, *last;
    } cases[] = {
        {"1", " 0 0.0 0.0", " 100 10.0 0.0", " 101 10.0 2.0", " 201 0.0 2.0"},
        {" 2 ", " 0 0.0 0.0", " 100 20.0 0.0", " 101 20.0 4.0", " 201 0.0 4.0"},
        {".5", " 0 0.0 0.0", " 100 5.0 0.0", " 101 5.0 1.0", " 201 0.0 1.0"},
        {"-1.5e0", " 0 0.0 0.0", " 100 -15.0 0.0", " 101 -15.0 -3.0", " 201 0.0 -3.0"},
    };
    // The Bench is rebuilt for each case, but all cases share the folder and overwrite the same
    // out.dat.
    ScratchDir dir;
    for (const auto& c : cases) {
        Bench b;
        twoLines(b);
        b.ui.inputs.push_back(c.scale);
        // Queues the answer for the save dialog; the scale answer is queued first because the
        // export asks for it before the file.
        b.choose(dir.file("out.dat"));
        // Zeroing the counter lets the check below prove that the export itself clears the canvas.
        b.canvas.clears = 0;
        b.d.SSCommand14[3].click();  // the menu item stays disabled for Bezier curves
        const auto lines = linesOf(readText(dir.file("out.dat")));
        // ASSERT rather than EXPECT, because the indexed reads below would run past a shorter
        // vector.
        ASSERT_EQ(lines.size(), 202u) << c.scale;
        EXPECT_EQ(lines[0], c.first) << c.scale;
        EXPECT_EQ(lines[100], c.line101) << c.scale;
        EXPECT_EQ(lines[101], c.line102) << c.scale;
        EXPECT_EQ(lines[201], c.last) << c.scale;
        EXPECT_GE(b.canvas.clears, 1);
        EXPECT_TRUE(b.ui.messages().empty());
    }
}

// Exactly two boxes are recorded, and the first is the scale prompt, whose text shows the default
// of 1.
TEST(CurveExport, AsksForTheScaleThenTheFile) {
    ScratchDir dir;
    Bench b;
    twoLines(b);
    // Presetting the frame's folder lets the request be checked to open there.
    b.frame.fileDialogFolder = dir.folder();
    b.ui.inputs.push_back("1");
    b.choose(dir.file("x.dat"));
    b.d.SSCommand14[3].click();
    ASSERT_EQ(b.ui.shown.size(), 2u);
    EXPECT_EQ(b.ui.shown[0].kind, ShownBox::Input);
    EXPECT_EQ(b.ui.shown[0].text, "Please enter scale factor (1)");
    EXPECT_EQ(b.ui.shown[0].title, "Scale factor");
    const FileDialogRequest& rq = b.ui.fileRequests.at(0);
    EXPECT_TRUE(rq.save);
    EXPECT_EQ(rq.title, "Save as data file");
    EXPECT_EQ(rq.filter, "Data file (*.dat)|*.dat|Text file (*.txt)|*.txt|All file (*.*)|*.*|");
    EXPECT_EQ(rq.defaultExt, "dat");
    EXPECT_EQ(rq.initialDir, dir.folder());
}

TEST(CurveExport, ScaleThatIsNotANumberEndsBeforeTheDialog) {
    ScratchDir dir;
    // Each of these must end the command with no dialog, no message and no file: empty text,
    // letters, trailing junk, inf, nan, hexadecimal, and 1e39, which is beyond single range.
    for (const char* typed : {"", "abc", "1x", "inf", "nan", "1e39", "0x10"}) {
        Bench b;
        twoLines(b);
        b.ui.inputs.push_back(typed);
        b.choose(dir.file("never.dat"));
        b.d.SSCommand14[3].click();
        EXPECT_TRUE(b.ui.fileRequests.empty()) << typed;
        EXPECT_TRUE(b.ui.messages().empty()) << typed;
        EXPECT_FALSE(std::filesystem::exists(dir.file("never.dat"))) << typed;
    }
}

// A chosen ".bez" name is written as ".dat", while a name without an extension and a ".txt" name
// are written unchanged.
TEST(CurveExport, NameAdjustment) {
    ScratchDir dir;
    const struct {
        const char *chosen, *written;
    } cases[] = {{"shape.bez", "shape.dat"}, {"shape", "shape"}, {"shape.txt", "shape.txt"}};
    for (const auto& c : cases) {
        Bench b;
        twoLines(b);
        b.ui.inputs.push_back("1");
        b.choose(dir.file(c.chosen));
        b.d.SSCommand14[3].click();
        EXPECT_TRUE(std::filesystem::exists(dir.file(c.written))) << c.chosen;
        // The chosen name must stay absent only where the name was changed.
        if (std::string(c.chosen) != c.written) {
            EXPECT_FALSE(std::filesystem::exists(dir.file(c.chosen))) << c.chosen;
        }
    }
}

TEST(CurveExport, CurvesWithFewerThanTwoPointsAreLeftOut) {
    ScratchDir dir;
    Bench b;
    b.setCurve(1, {{0, 0}, {10, 0}});
    // One point is too few for a curve, so curve 2 is skipped and only curve 1's 101 lines remain,
    // the last being its end at (10, 0).
    b.setCurve(2, {{4, 4}});
    b.ui.inputs.push_back("1");
    b.choose(dir.file("one.dat"));
    b.d.SSCommand14[3].click();
    const auto lines = linesOf(readText(dir.file("one.dat")));
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines[100], " 100 10.0 0.0");
}

TEST(CurveExport, MenuItemRunsTheSameExportOnceEnabled) {
    ScratchDir dir;
    Bench b;
    b.d.Check1[3].setChecked(true);  // N-spline: the evaluation enables the menu item
    twoLines(b);
    ASSERT_TRUE(b.frame.mnu_savbez.enabled());
    b.ui.inputs.push_back("1");
    b.choose(dir.file("menu.dat"));
    b.frame.mnu_savbez.click();
    // Through the menu, the file holds the same 202 lines as through the button.
    EXPECT_EQ(linesOf(readText(dir.file("menu.dat"))).size(), 202u);
}

TEST(CurveExport, NothingDrawnWritesAnEmptyFile) {
    ScratchDir dir;
    Bench b;
    b.ui.inputs.push_back("1");
    b.choose(dir.file("empty.dat"));
    b.d.SSCommand14[3].click();
    ASSERT_TRUE(std::filesystem::exists(dir.file("empty.dat")));
    // With no curve the file is still created, and it has zero bytes.
    EXPECT_EQ(readText(dir.file("empty.dat")), "");
}

TEST(CurveExport, ScaledValueBeyondASingleIsReportedAndWritesNothing) {
    ScratchDir dir;
    writeText(dir.file("old.dat"), "keep me");
    Bench b;
    twoLines(b);
    // 1e38 is accepted as a scale, but multiplied by 10 it exceeds single range, so the export
    // reports an error instead of writing.
    b.ui.inputs.push_back("1e38");
    b.choose(dir.file("old.dat"));
    b.d.SSCommand14[3].click();
    ASSERT_EQ(b.ui.messages().size(), 1u);
    EXPECT_NE(b.ui.messages()[0].find("old.dat"), std::string::npos);
    // The old content survives, so the range check runs before the file is replaced.
    EXPECT_EQ(readText(dir.file("old.dat")), "keep me");
}

TEST(CurveExport, FailedWriteIsReported) {
    ScratchDir dir;
    // A folder under the chosen name makes the write fail; the report names the file, and its box
    // is titled "File error".
    std::filesystem::create_directory(dir.file("folder.dat"));
    Bench b;
    twoLines(b);
    b.ui.inputs.push_back("1");
    b.choose(dir.file("folder.dat"));
    b.d.SSCommand14[3].click();
    ASSERT_EQ(b.ui.messages().size(), 1u);
    EXPECT_NE(b.ui.messages()[0].find("folder.dat"), std::string::npos);
    EXPECT_EQ(b.ui.shown.back().title, "File error");
}

TEST(CurveExport, ExportedFileReopensAsADataFileWithTheSameOutline) {
    ScratchDir dir;
    Bench b;
    // Extent 120 by about 70 world units: the data view stays at zoom 1 around the centre.
    b.setCurve(1, {{-60, -20}, {0, -40}, {60, -20}});
    b.setCurve(2, {{-60, 30}, {0, 50}, {60, 30}});
    b.ui.inputs.push_back("1");
    b.choose(dir.file("outline.dat"));
    b.d.SSCommand14[3].click();
    // The same file is then chosen for "Open data file".
    b.choose(dir.file("outline.dat"));
    b.frame.mnu_opshape.click();
    ASSERT_TRUE(b.ui.messages().empty());
    // At zoom 1 around the centre, the data points land on the canvas positions of the curve
    // points, which is what lets the loop compare them directly.
    ASSERT_EQ(b.doc().zoom, 1);
    const DataShape& s = b.d.dataShape();
    ASSERT_EQ(s.shapeLast, 201);
    // Data point k is curve 1's point k, and data point 101 + k is curve 2's point 100 - k,
    // matching the reversal done by the export.
    for (int k = 0; k <= 100; ++k) {
        EXPECT_NEAR(s.shapeX[k], b.doc().curveX[k][1], 0.01);
        EXPECT_NEAR(s.shapeY[k], b.doc().curveY[k][1], 0.01);
        EXPECT_NEAR(s.shapeX[101 + k], b.doc().curveX[100 - k][2], 0.01);
        EXPECT_NEAR(s.shapeY[101 + k], b.doc().curveY[100 - k][2], 0.01);
    }
    // 202 points joined in order give 201 segments in colour 12.
    EXPECT_EQ(b.canvas.count(Primitive::Line, 12), 201u);
}

// Surrounding spaces, a leading dot, an upper-case exponent and zero are all accepted. Two
// numbers, a bare exponent letter and a doubled sign give an empty result.
TEST(CurveExportText, ScaleFactorParsing) {
    EXPECT_EQ(parseScaleFactor(" 2 "), 2.0f);
    EXPECT_EQ(parseScaleFactor("-.25"), -0.25f);
    EXPECT_EQ(parseScaleFactor("1E2"), 100.0f);
    EXPECT_EQ(parseScaleFactor("0"), 0.0f);
    EXPECT_FALSE(parseScaleFactor("2 3"));
    EXPECT_FALSE(parseScaleFactor("e"));
    EXPECT_FALSE(parseScaleFactor("--1"));
}

}  // namespace
}  // namespace talven::testing
