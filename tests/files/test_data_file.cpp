// "Open data file", "Close data file" and the data plot, through the workbench. The canvas
// rectangle is 120..8412 by 108..7680, so its centre is (4266, 3894).
#include <gtest/gtest.h>

#include "files/data_file.h"
#include "files_fixture.h"

namespace talven::testing {
namespace {

// Each case loads one file into a view zoomed to 2 and checks the fitted view. The fit is z =
// min(200 / width, 200 / height) of the data extent. When z is below 0.9 or above 4, that z is
// used with the extent's centre on the canvas centre. Otherwise the view is set to zoom 1 with
// world (0, 0) at the canvas centre. At zoom z one world unit is 30z canvas units, and canvas y
// grows downwards.
TEST(DataFileOpen, FitsTheViewToTheDataExtent) {
    const struct {
        const char* what;
        std::string text;
        bool zoomed;
        // originX and originY are the canvas position of world (0, 0).
        float zoom, originX, originY;
        float lastX, lastY;  // canvas position of the last point
    } cases[] = {
        // 10 by 5: z = min(200/10, 200/5) = 20, centre (5, 2.5) on the canvas centre.
        {"10x5", "0 0 0\r\n1 10 5\r\n", true, 20, 4266 - 600 * 5, 3894 + 600 * 2.5f, 7266, 2394},
        // 400 by 100: z = 200/400, centre (100, 50).
        {"400x100", "0 -100 0\r\n1 300 100\r\n", true, 0.5f, 4266 - 1500, 3894 + 750, 7266, 3144},
        // 150 by 100: medium, zoom 1 and the origin at the canvas centre.
        {"150x100", "0 0 0\r\n1 150 100\r\n", false, 1, 4266, 3894, 4266 + 4500, 3894 - 3000},
        // 210 by 100: z = 0.952..., not below 0.9.
        {"210x100", "0 0 0\r\n1 210 100\r\n", false, 1, 4266, 3894, 4266 + 6300, 894},
        // 49 by 49: z = 4.08..., above 4; centre (24.5, 24.5).
        {"49x49", "0 0 0\r\n1 49 49\r\n", true, 200.0f / 49, 1266, 6894, 7266, 894},
        // Fields by commas, records not one a line, a trailing blank line.
        {"layout", "0,-100,0, 1\r\n300 100\r\n\r\n", true, 0.5f, 2766, 4644, 7266, 3144},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        writeText(dir.file("d.dat"), c.text);
        Bench b;
        b.d.setZoom(2);  // a zoomed view is replaced by the fitted one
        b.d.setAxes(100, 200);
        b.d.Option1[1].setSelected(true);
        b.choose(dir.file("d.dat"));
        b.frame.mnu_opshape.click();
        EXPECT_TRUE(b.ui.messages().empty()) << c.what;
        // In the 10x5 case, 30 * 20 = 600 canvas units per world unit. The origin x is 4266 - 600
        // * 5 = 1266, and (10, 5) lands at 1266 + 6000 = 7266 and 5394 - 3000 = 2394.
        EXPECT_NEAR(b.doc().zoom, c.zoom, 1e-6) << c.what;
        EXPECT_NEAR(b.view().mappingZoom, c.zoom, 1e-6) << c.what;
        EXPECT_NEAR(b.view().originX, c.originX, 1e-3) << c.what;
        EXPECT_NEAR(b.view().originY, c.originY, 1e-3) << c.what;
        // The axis lines are moved to the new origin together with the mapping.
        EXPECT_NEAR(b.d.line_x0.x1(), c.originX, 1e-3) << c.what;
        EXPECT_NEAR(b.d.line_y0.y1(), c.originY, 1e-3) << c.what;
        const DataShape& s = b.d.dataShape();
        ASSERT_EQ(s.shapeLast, 1) << c.what;
        // The storage may hold more entries than points; only indices up to shapeLast count.
        EXPECT_GE(s.shapeX.size(), 4u);
        EXPECT_NEAR(s.shapeX[1], c.lastX, 1e-2) << c.what;
        EXPECT_NEAR(s.shapeY[1], c.lastY, 1e-2) << c.what;
        // Curve 1 is selected only when the view zooms.
        EXPECT_EQ(b.doc().activeCurve, c.zoomed ? 1 : 2) << c.what;
        // Loading sets the loaded flag, enables the edit and fit items, and records the file's
        // path.
        EXPECT_EQ(b.doc().dataLoaded, 1);
        EXPECT_TRUE(b.frame.mnu_edt.enabled());
        EXPECT_TRUE(b.frame.mnu_fit.enabled());
        EXPECT_EQ(b.frame.dataFileName, dir.file("d.dat"));
    }
}

TEST(DataFileOpen, WorldLimitsBecomeTheVisibleCanvas) {
    ScratchDir dir;
    Bench b;
    // LF-only line ends are read as well as CR LF.
    writeText(dir.file("a.dat"), "0 0 0\n1 150 100\n");
    b.choose(dir.file("a.dat"));
    // The same open command, reached through a button instead of the menu; both opens appear as
    // file requests below.
    b.d.SSCommand14[1].click();
    // Zoom 1, origin at the centre: (120 - 4266)/30 = -138.2, (3894 - 108)/30 = 126.2.
    EXPECT_FLOAT_EQ(b.doc().worldXMin, -138.2f);
    EXPECT_FLOAT_EQ(b.doc().worldXMax, 138.2f);
    EXPECT_FLOAT_EQ(b.doc().worldYMax, 126.2f);
    EXPECT_FLOAT_EQ(b.doc().worldYMin, -126.2f);

    writeText(dir.file("b.dat"), "0 0 0\n1 10 5\n");
    b.choose(dir.file("b.dat"));
    b.frame.mnu_opshape.click();
    // Zoom 20, origin (1266, 5394): (120 - 1266)/600 = -1.91, (5394 - 108)/600 = 8.81.
    EXPECT_FLOAT_EQ(b.doc().worldXMin, -1.91f);
    // On the far sides, (8412 - 1266)/600 = 11.91 and (5394 - 7680)/600 = -3.81.
    EXPECT_FLOAT_EQ(b.doc().worldXMax, 11.91f);
    EXPECT_FLOAT_EQ(b.doc().worldYMax, 8.81f);
    EXPECT_FLOAT_EQ(b.doc().worldYMin, -3.81f);

    ASSERT_EQ(b.ui.fileRequests.size(), 2u);
    const FileDialogRequest& rq = b.ui.fileRequests[0];
    EXPECT_FALSE(rq.save);
    EXPECT_EQ(rq.title, "Open data file");
    EXPECT_EQ(rq.filter, "Data file (*.dat)|*.dat|Text file (*.txt)|*.txt|All file (*.*)|*.*|");
    EXPECT_EQ(rq.defaultExt, "dat");
    // The second dialog opens in the folder of the file opened first.
    EXPECT_EQ(b.ui.fileRequests[1].initialDir, dir.folder());
}

TEST(DataFileOpen, CurvesKeepTheirCanvasPositions) {
    ScratchDir dir;
    Bench b;
    b.setCurve(1, {{1, 2}, {3, 4}});
    // Control point 0 of curve 1, in canvas units, taken before the view changes.
    const float x0 = b.doc().ctrlX[0][1], y0 = b.doc().ctrlY[0][1];
    writeText(dir.file("d.dat"), "0 0 0\n1 10 5\n");
    b.choose(dir.file("d.dat"));
    b.frame.mnu_opshape.click();
    // Exact equality shows that the view change moves no control point on the canvas, so their
    // world coordinates change instead.
    EXPECT_EQ(b.doc().ctrlX[0][1], x0);
    EXPECT_EQ(b.doc().ctrlY[0][1], y0);
    // The table shows the new world coordinates: (4296 - 1266)/600 = 5.05.
    EXPECT_EQ(b.d.xct[0].text(), " 5.05");
}

// Each bad file must leave everything the Snapshot holds as it was after the good file, and must
// raise exactly one file error. The rejected files have fewer than two points, an unreadable or
// cut field, a value or extent beyond single range, or a flat set whose other extent is small.
TEST(DataFileOpen, BadFilesShowTheFileErrorAndKeepThePreviousPlotAndView) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"blank lines only", "\r\n  \r\n"},
        {"single point", "0 3 4\r\n"},
        {"one x, small", "0 5 1\r\n1 5 20\r\n"},
        {"one y, small", "0 1 5\r\n1 20 5\r\n"},
        {"not a number", "0 1 1\r\n1 x 2\r\n"},
        {"cut record", "0 1 1\r\n1 2"},
        {"too big for a single", "0 1 1\r\n1 1E39 2\r\n"},
        {"extent overflows", "0 -3E38 0\r\n1 3E38 0\r\n"},
        {"binary junk", std::string("\x01\x02\x00\xfe 7", 7)},
    };
    // The junk case passes its length explicitly, so the zero byte inside stays part of the text.
    ScratchDir dir;
    writeText(dir.file("good.dat"), "0 0 0\n1 10 5\n2 4 1\n");
    for (const auto& c : cases) {
        writeText(dir.file("bad.dat"), c.text);
        Bench b;
        b.setCurve(1, {{1, 1}, {2, 3}});
        b.choose(dir.file("good.dat"));
        b.frame.mnu_opshape.click();
        ASSERT_TRUE(b.ui.messages().empty());
        // Taken after the good load, so the comparison covers the plot, view and curve of that
        // state.
        const Snapshot before(b);
        b.choose(dir.file("bad.dat"));
        b.frame.mnu_opshape.click();
        EXPECT_EQ(b.fileErrors(), 1) << c.what;
        EXPECT_EQ(b.ui.messages().size(), 1u) << c.what;
        before.expectSame(b);
        // The handler records the name chosen and still redraws the old plot.
        EXPECT_EQ(b.frame.dataFileName, dir.file("bad.dat"));
        // The good file's three points give the two old segments in colour 12.
        EXPECT_EQ(b.canvas.count(Primitive::Line, 12), 2u) << c.what;
    }
}

// A flat set is accepted when its other extent is large. Here x is always 5 but y spans 100, so z
// = 200/100 = 2 falls in the zoom-1 band, and its single segment is drawn.
TEST(DataFileOpen, FlatSetWithALargeExtentIsPlotted) {
    ScratchDir dir;
    writeText(dir.file("v.dat"), "0 5 0\n1 5 100\n");
    Bench b;
    b.choose(dir.file("v.dat"));
    b.frame.mnu_opshape.click();
    EXPECT_TRUE(b.ui.messages().empty());
    EXPECT_EQ(b.doc().zoom, 1);
    EXPECT_EQ(b.canvas.count(Primitive::Line, 12), 1u);
}

// Drawing order is checked by item index. Every polygon item (a circle or colour 3) must come
// before the data segments in colour 12, and those must come before the curve segments in colour
// 0.
TEST(DataFilePlot, PaintedAfterThePolygonsAndBeforeTheCurves) {
    ScratchDir dir;
    writeText(dir.file("p.dat"), "0 0 0\n1 150 100\n2 150 0\n");
    Bench b;
    b.setCurve(1, {{-50, -50}, {50, 50}});
    b.choose(dir.file("p.dat"));
    b.frame.mnu_opshape.click();
    const auto& items = b.canvas.items;
    size_t lastPolygon = 0, firstData = items.size(), lastData = 0, firstCurve = items.size();
    for (size_t k = 0; k < items.size(); ++k) {
        const Primitive& p = items[k];
        if (p.kind == Primitive::Circle || p.color == 3) lastPolygon = k;
        if (p.kind == Primitive::Line && p.color == 12) {
            firstData = std::min(firstData, k);
            lastData = k;
        }
        if (p.kind == Primitive::Line && p.color == 0) firstCurve = std::min(firstCurve, k);
    }
    EXPECT_EQ(b.canvas.count(Primitive::Line, 12), 2u);
    EXPECT_LT(lastPolygon, firstData);
    EXPECT_LT(lastData, firstCurve);
    // Second leg of the plot: (150, 100) to (150, 0) at zoom 1 around the canvas centre.
    const Primitive& leg = items[firstData + 1];
    EXPECT_FLOAT_EQ(leg.x1, 8766);
    EXPECT_FLOAT_EQ(leg.y1, 894);
    EXPECT_FLOAT_EQ(leg.x2, 8766);
    EXPECT_FLOAT_EQ(leg.y2, 3894);

    b.frame.mnu_vshape.click();  // "Data file plot" off
    EXPECT_EQ(b.canvas.count(Primitive::Line, 12), 0u);
    // Hiding the plot keeps the data loaded.
    EXPECT_EQ(b.doc().dataLoaded, 1);
}

// shapeLast claims six points but only three exist. The two available segments are drawn, then one
// box titled "Error" with style 48 names the failing routine.
TEST(DataFilePlot, ShapeShorterThanItsLastIndexReportsDrawshape) {
    Bench b;
    // Setting the flag and arrays directly bypasses file reading.
    b.doc().dataLoaded = 1;
    b.d.dataShape().shapeX = {100, 200, 300};
    b.d.dataShape().shapeY = {100, 200, 300};
    b.d.dataShape().shapeLast = 5;
    b.d.redrawCanvas();
    EXPECT_EQ(b.canvas.count(Primitive::Line, 12), 2u);
    ASSERT_EQ(b.ui.messages().size(), 1u);
    EXPECT_EQ(b.ui.messages()[0], "Error in sub : drawshape");
    EXPECT_EQ(b.ui.shown[0].title, "Error");
    EXPECT_EQ(b.ui.shown[0].style, 48);
}

// Closing unloads the data, disables the fit and edit items and removes the plot, but keeps the
// file name. The view returns to zoom 1 around the canvas centre only when no curve is drawn; with
// a curve, zoom 20 and origin 1266 stay.
TEST(DataFileClose, ResetsTheViewOnlyWithoutCurves) {
    ScratchDir dir;
    writeText(dir.file("s.dat"), "0 0 0\n1 10 5\n");
    for (bool curves : {false, true}) {
        Bench b;
        if (curves) b.setCurve(2, {{1, 1}, {2, 2}});
        b.choose(dir.file("s.dat"));
        b.frame.mnu_opshape.click();
        // The extent of 10 by 5 fits at zoom 20.
        ASSERT_EQ(b.doc().zoom, 20);
        b.frame.cmd_cshape.click();
        EXPECT_EQ(b.doc().dataLoaded, 0);
        EXPECT_FALSE(b.frame.mnu_fit.enabled());
        EXPECT_FALSE(b.frame.mnu_edt.enabled());
        EXPECT_EQ(b.frame.dataFileName, dir.file("s.dat"));
        EXPECT_EQ(b.canvas.count(Primitive::Line, 12), 0u);
        b.d.SSCommand1[0].click();  // "Launch NOTEPAD" still opens the last data file
        EXPECT_EQ(b.ui.editorFiles, std::vector<std::string>{dir.file("s.dat")});
        if (curves) {
            EXPECT_EQ(b.doc().zoom, 20);
            EXPECT_FLOAT_EQ(b.view().originX, 1266);
        } else {
            EXPECT_EQ(b.doc().zoom, 1);
            EXPECT_EQ(b.view().mappingZoom, 1);
            EXPECT_FLOAT_EQ(b.view().originX, 4266);
            EXPECT_FLOAT_EQ(b.view().originY, 3894);
            EXPECT_FLOAT_EQ(b.d.line_x0.x1(), 4266);
        }
    }
}

// The batch entry point reports a one-point file through its return value and its error text,
// which names the file. It shows no box and loads nothing.
TEST(DataFileBatch, ReportsFailureAsText) {
    ScratchDir dir;
    writeText(dir.file("one.dat"), "0 1 1\n");
    Bench b;
    std::string error;
    EXPECT_FALSE(openDataFileForBatch(b.d, dir.file("one.dat"), &error));
    EXPECT_NE(error.find("one.dat"), std::string::npos);
    EXPECT_TRUE(b.ui.shown.empty());
    EXPECT_EQ(b.doc().dataLoaded, 0);
}

}  // namespace
}  // namespace talven::testing
