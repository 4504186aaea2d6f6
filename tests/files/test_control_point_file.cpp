// "&Open control points" / "&Save control points" through the workbench, against files written by
// hand. Canvas positions: the origin starts at (4266, 3894) and one world unit is 30 twips.
#include <gtest/gtest.h>

#include "files/control_point_file.h"
#include "files_fixture.h"

namespace talven::testing {
namespace {

// The file starts with a header and a zoom line. Then each curve has a line with its number and
// point count, followed by index, x and y in world units. Lines end in CR LF; non-negative numbers
// get a leading blank, as in " 2.5", while negatives show their sign, as in "-1".
const std::string kExample =
    "Controlpoints\r\n"
    " 1 \r\n"
    " 1             3\r\n"
    " 0  0  0\r\n"
    " 1  2.5  1\r\n"
    " 2  5 -1\r\n"
    " 2             2\r\n"
    " 0  0  2\r\n"
    " 1  5  2\r\n";

TEST(ControlPointFileSave, WritesTheDocumentedLayoutByteForByte) {
    ScratchDir dir;
    Bench b;
    b.setCurve(1, {{0, 0}, {2.5f, 1}, {5, -1}});
    b.setCurve(2, {{0, 2}, {5, 2}});
    // Curve 2 is made active, yet the expected file still starts with curve 1, so blocks are
    // written in curve order.
    b.doc().activeCurve = 2;
    // The folder set here should come back as the dialog's initialDir.
    b.frame.fileDialogFolder = dir.folder();
    b.choose(dir.file("example.bez"));
    b.d.SSCommand14[2].click();  // the toolbox button works while the menu item is disabled

    EXPECT_EQ(readText(dir.file("example.bez")), kExample);
    EXPECT_EQ(b.frame.bezFileName, dir.file("example.bez"));
    ASSERT_EQ(b.ui.fileRequests.size(), 1u);
    const FileDialogRequest& rq = b.ui.fileRequests[0];
    EXPECT_TRUE(rq.save);
    EXPECT_EQ(rq.title, "Save control points");
    EXPECT_EQ(rq.filter, "Bezier points (*.bez)|*.bez|All file (*.*)|*.*|");
    EXPECT_EQ(rq.filterIndex, 1);
    EXPECT_EQ(rq.defaultExt, "bez");
    EXPECT_EQ(rq.initialDir, dir.folder());
    EXPECT_TRUE(b.ui.messages().empty());
    // Saving does not enable "Edit Bezier control points".
    EXPECT_FALSE(b.frame.mnu_edbez.enabled());
}

TEST(ControlPointFileSave, EmptyCurveIsABlockWithCountZeroAndZoomIsWritten) {
    ScratchDir dir;
    Bench b;
    // The zoom is set before setCurve, so the canvas positions are worked out at 0.5. Saving
    // converts them back to (-4, 10).
    b.d.setZoom(0.5f);
    b.setCurve(2, {{-4, 10}});
    b.choose(dir.file("one.bez"));
    b.d.SSCommand14[2].click();
    // The empty curve 1 still gets its block with count 0, and zoom 0.5 is written as " .5".
    EXPECT_EQ(readText(dir.file("one.bez")),
              "Controlpoints\r\n .5 \r\n 1             0\r\n 2             1\r\n 0 -4  10\r\n");
}

TEST(ControlPointFileSave, NameAdjustments) {
    ScratchDir dir;
    // The dot in the folder name dir.v must not be taken for an extension of the typed name.
    std::filesystem::create_directory(dir.file("dir.v"));
    const struct {
        const char* typed;
        // A missing extension gains .bez, and .dat, .cnc and .PRG are replaced by it, whatever
        // their case. .txt and a name already ending in .bez stay as typed.
        const char* written;
    } cases[] = {{"shape", "shape.bez"},          {"shape.dat", "shape.bez"},
                 {"shape.cnc", "shape.bez"},      {"shape.PRG", "shape.bez"},
                 {"shape.txt", "shape.txt"},      {"dir.v/shape", "dir.v/shape.bez"},
                 {"my.shape.bez", "my.shape.bez"}};
    for (const auto& c : cases) {
        Bench b;
        b.setCurve(1, {{1, 1}, {2, 2}});
        b.choose(dir.file(c.typed));
        // The Save menu item starts disabled, so it is enabled by hand before the click.
        b.frame.mnu_save.setEnabled(true);
        b.frame.mnu_save.click();
        EXPECT_TRUE(std::filesystem::exists(dir.file(c.written))) << c.typed;
        EXPECT_EQ(b.frame.bezFileName, dir.file(c.written)) << c.typed;
        // Removing the file keeps the next case's exists check from seeing one left over.
        std::filesystem::remove(dir.file(c.written));
    }
}

TEST(ControlPointFileSave, CancelledDialogWritesNothingAndKeepsTheFolder) {
    ScratchDir dir;
    Bench b;
    b.setCurve(1, {{1, 1}, {2, 2}});
    b.frame.fileDialogFolder = dir.folder();
    b.frame.bezFileName = "before.bez";
    // Three saves: one with no answer, one with a bare wildcard and one with a folder plus
    // wildcard. None of them may write a file, change the name or move the folder.
    b.d.SSCommand14[2].click();  // no answer queued: cancelled
    b.ui.files.push_back(ScriptedUi::answer("*.bez"));
    b.d.SSCommand14[2].click();
    b.ui.files.push_back(ScriptedUi::answer(dir.folder() + "*.bez"));
    b.d.SSCommand14[2].click();
    EXPECT_EQ(b.frame.bezFileName, "before.bez");
    EXPECT_TRUE(std::filesystem::is_empty(dir.folder()));
    EXPECT_EQ(b.frame.fileDialogFolder, dir.folder());
}

TEST(ControlPointFileSave, FailedWriteIsReportedNamingTheFile) {
    ScratchDir dir;
    Bench b;
    b.setCurve(1, {{1, 1}, {2, 2}});
    // A folder in the way and a missing parent folder both make the write fail.
    std::filesystem::create_directory(dir.file("taken.bez"));  // a folder of that name
    b.choose(dir.file("taken.bez"));
    b.d.SSCommand14[2].click();
    b.choose(dir.file("no-such-folder/x.bez"));
    b.d.SSCommand14[2].click();
    auto messages = b.ui.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("taken.bez"), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("x.bez"), std::string::npos) << messages[1];
    // shown[1] is the box for the second failure.
    EXPECT_EQ(b.ui.shown[1].title, "File error");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken.bez")));
}

// Canvas positions are the origin plus 30 twips per world unit, with y growing downward. So (2.5,
// 1) becomes (4266 + 75, 3894 - 30) = (4341, 3864).
TEST(ControlPointFileOpen, ReadsFieldsInAnyLayoutAndOrderWithAllEffects) {
    ScratchDir dir;
    // Commas for blanks, point lines out of order, record structure ignored.
    writeText(dir.file("hand.bez"),
              "Controlpoints\r\n 1 \r\n 1, 3\r\n 2, 5, -1\r\n 0 0 0 1,2.5,1\r\n"
              " 2  2\n 1 5 2\n 0 0 2\n");
    Bench b;
    // Curve 2 is selected first, to show that opening switches back to curve 1.
    b.d.Option1[1].setSelected(true);  // curve 2 active before
    b.frame.fileDialogFolder = dir.folder();
    b.choose(dir.file("hand.bez"));
    // Clears are reset so the check below counts only the redraw done by the open.
    b.canvas.clears = 0;
    b.frame.mnu_open.click();

    const CurveSet& doc = b.doc();
    EXPECT_TRUE(b.ui.messages().empty());
    ASSERT_EQ(doc.ctrlCount[1], 3);
    ASSERT_EQ(doc.ctrlCount[2], 2);
    const float x1[] = {4266, 4341, 4416}, y1[] = {3894, 3864, 3924};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(doc.ctrlX[i][1], x1[i]);
        EXPECT_FLOAT_EQ(doc.ctrlY[i][1], y1[i]);
    }
    // Curve 2's second point (5, 2) lies at 4266 + 150 = 4416 and 3894 - 60 = 3834.
    EXPECT_FLOAT_EQ(doc.ctrlX[1][2], 4416);
    EXPECT_FLOAT_EQ(doc.ctrlY[1][2], 3834);
    // Both curves evaluated with the checked kind (Bezier): end points and a straight curve 2.
    EXPECT_FLOAT_EQ(doc.curveX[0][1], 4266);
    EXPECT_FLOAT_EQ(doc.curveX[100][1], 4416);
    EXPECT_FLOAT_EQ(doc.curveY[100][1], 3924);
    // Both curve 2 points have y = 2, so the middle sample sits at y 3834 and halfway in x: (4266
    // + 4416) / 2 = 4341.
    EXPECT_FLOAT_EQ(doc.curveY[50][2], 3834);
    EXPECT_FLOAT_EQ(doc.curveX[50][2], 4341);
    EXPECT_TRUE(b.d.Check1[0].checked());

    EXPECT_EQ(doc.curvesDrawn, 1);
    EXPECT_EQ(doc.activeCurve, 1);
    EXPECT_TRUE(b.d.Option1[0].selected());
    // xct[1] shows the x of point 1 of curve 1, formatted like the file with a leading blank.
    EXPECT_EQ(b.d.xct[1].text(), " 2.5");  // the table shows curve 1 again
    EXPECT_TRUE(b.frame.mnu_save.enabled());
    EXPECT_TRUE(b.frame.mnu_edbez.enabled());
    EXPECT_EQ(b.frame.bezFileName, dir.file("hand.bez"));
    EXPECT_EQ(b.frame.fileDialogFolder, dir.folder());
    EXPECT_GE(b.canvas.clears, 1);
    EXPECT_EQ(b.canvas.count(Primitive::Circle, 1), 3u);  // curve 1 markers
    EXPECT_EQ(b.canvas.count(Primitive::Circle, 2), 2u);  // curve 2 markers

    ASSERT_EQ(b.ui.fileRequests.size(), 1u);
    EXPECT_FALSE(b.ui.fileRequests[0].save);
    EXPECT_EQ(b.ui.fileRequests[0].title, "Open control points");
    EXPECT_EQ(b.ui.fileRequests[0].defaultExt, "bez");
}

TEST(ControlPointFileOpen, KeepsKindOrderAndTension) {
    ScratchDir dir;
    writeText(dir.file("k.bez"), kExample);
    Bench b;
    // Opening must not reset these choices or the text in Text1.
    b.d.Check1[2].setChecked(true);
    b.d.Check1[0].setChecked(false);
    b.d.Text1.setText("2");
    b.choose(dir.file("k.bez"));
    b.d.SSCommand14[0].click();
    EXPECT_TRUE(b.d.Check1[2].checked());
    EXPECT_FALSE(b.d.Check1[0].checked());
    EXPECT_EQ(b.d.Text1.text(), "2");
    // An order-2 B-spline of curve 1 is its control polygon: it passes through point 1.
    bool through = false;
    // A quadratic Bezier through these three points reaches x = 2.5 only at y = 0.25 (canvas
    // 3886.5). So a sample at (4341, 3864) shows the B-spline kind and its order were used.
    for (int j = 0; j <= 100; ++j)
        through |= std::abs(b.doc().curveX[j][1] - 4341) < 0.01f &&
                   std::abs(b.doc().curveY[j][1] - 3864) < 0.01f;
    EXPECT_TRUE(through);
}

// A file saved at zoom 0.5 whose first block spans x from -10 and y up to 20.
const std::string kHalfZoom =
    "Controlpoints\r\n .5 \r\n 1             2\r\n 0 -10  5\r\n 1  4  20\r\n"
    " 2             1\r\n 0  50 -50\r\n";

TEST(ControlPointFileOpen, StoredZoomBelowPointNineRefitsAViewAtZoomOne) {
    ScratchDir dir;
    writeText(dir.file("half.bez"), kHalfZoom);
    Bench b;
    b.choose(dir.file("half.bez"));
    // The bench starts at zoom 1 and the file holds 0.5, which is below 0.9. So the view takes the
    // stored zoom and is moved to fit the first block.
    b.frame.mnu_open.click();
    // Origin: 4266 - 3000 - 30*0.5*(-10) = 1416; 3894 - 3000 + 30*0.5*20 = 1194.
    EXPECT_FLOAT_EQ(b.doc().zoom, 0.5f);
    EXPECT_FLOAT_EQ(b.view().mappingZoom, 0.5f);
    EXPECT_FLOAT_EQ(b.view().originX, 1416);
    EXPECT_FLOAT_EQ(b.view().originY, 1194);
    EXPECT_FLOAT_EQ(b.d.line_x0.x1(), 1416);
    EXPECT_FLOAT_EQ(b.d.line_y0.y1(), 1194);
    // Leftmost point 3000 twips left of the old origin, highest 3000 above it.
    EXPECT_FLOAT_EQ(b.doc().ctrlX[0][1], 1266);
    EXPECT_FLOAT_EQ(b.doc().ctrlY[1][1], 894);
    EXPECT_FLOAT_EQ(b.doc().ctrlX[0][2], 50 * 15 + 1416);
}

TEST(ControlPointFileOpen, StoredZoomIsIgnoredOtherwise) {
    ScratchDir dir;
    writeText(dir.file("half.bez"), kHalfZoom);
    std::string z09 = kHalfZoom, z2 = kHalfZoom;
    // " .9 " has the same length as " .5 ", and " 2 " is one shorter; only the zoom line changes.
    z09.replace(z09.find(" .5 "), 4, " .9 ");
    z2.replace(z2.find(" .5 "), 4, " 2 ");
    writeText(dir.file("z09.bez"), z09);
    writeText(dir.file("z2.bez"), z2);
    // Stored zoom first block empty: nothing to place, the view stays.
    writeText(dir.file("empty1.bez"), "Controlpoints\r\n .5 \r\n 1 0\r\n 2 1\r\n 0 10 10\r\n");
    const struct {
        const char* file;
        float zoomBefore;
        float x0;  // canvas x of the first point read
    } cases[] = {
        {"half.bez", 2, 4266 - 10 * 60},
        {"z09.bez", 1, 4266 - 10 * 30},
        {"z2.bez", 1, 4266 - 10 * 30},
        {"empty1.bez", 1, 4266 + 10 * 30},
    };
    for (const auto& c : cases) {
        Bench b;
        b.d.setZoom(c.zoomBefore);
        b.choose(dir.file(c.file));
        b.frame.mnu_open.click();
        EXPECT_TRUE(b.ui.messages().empty()) << c.file;
        EXPECT_FLOAT_EQ(b.doc().zoom, c.zoomBefore) << c.file;
        EXPECT_FLOAT_EQ(b.view().originX, 4266) << c.file;
        EXPECT_FLOAT_EQ(b.view().originY, 3894) << c.file;
        // When curve 1's block is empty, the first point read belongs to curve 2.
        const int curve = b.doc().ctrlCount[1] > 0 ? 1 : 2;
        EXPECT_FLOAT_EQ(b.doc().ctrlX[0][curve], c.x0) << c.file;
    }
}

// Each case is refused with exactly one file error box and no change to the document. The handler
// still redraws and still records the chosen folder.
TEST(ControlPointFileOpen, BadFilesShowTheFileErrorAndChangeNothing) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"header only", "Controlpoints\r\n"},
        {"index 13", "Controlpoints\r\n 1 \r\n 1 1\r\n 13 0 0\r\n 2 0\r\n"},
        {"index -1", "Controlpoints\r\n 1 \r\n 1 1\r\n -1 0 0\r\n 2 0\r\n"},
        {"count 14", "Controlpoints\r\n 1 \r\n 1 14\r\n 0 0 0\r\n"},
        {"count -1", "Controlpoints\r\n 1 \r\n 1 -1\r\n 2 0\r\n"},
        {"curve 3", "Controlpoints\r\n 1 \r\n 3 0\r\n 2 0\r\n"},
        {"curve 0", "Controlpoints\r\n 1 \r\n 0 0\r\n 2 0\r\n"},
        {"curve twice", "Controlpoints\r\n 1 \r\n 1 0\r\n 1 0\r\n"},
        {"index twice", "Controlpoints\r\n 1 \r\n 1 2\r\n 0 1 1\r\n 0 2 2\r\n 2 0\r\n"},
        {"not a number", "Controlpoints\r\n 1 \r\n 1 1\r\n 0 abc 0\r\n 2 0\r\n"},
        {"zoom not a number", "Controlpoints\r\n x \r\n 1 0\r\n 2 0\r\n"},
        {"second block missing", "Controlpoints\r\n 1 \r\n 1 1\r\n 0 1 1\r\n"},
        {"cut inside a point", "Controlpoints\r\n 1 \r\n 1 0\r\n 2 1\r\n 0 1"},
        {"too big for a single", "Controlpoints\r\n 1 \r\n 1 1\r\n 0 1E39 0\r\n 2 0\r\n"},
        {"off the canvas scale", "Controlpoints\r\n 1 \r\n 1 1\r\n 0 2E37 0\r\n 2 0\r\n"},
        {"zoom zero applied", "Controlpoints\r\n 0 \r\n 1 1\r\n 0 1 1\r\n 2 0\r\n"},
        {"binary junk", std::string("\x7f\x00\xff\x01,,\r\r\n\x80", 10)},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        writeText(dir.file("bad.bez"), c.text);
        Bench b;
        b.setCurve(1, {{1, 1}, {5, 3}, {9, -2}});
        b.setCurve(2, {{0, 4}});
        const Snapshot before(b);
        b.choose(dir.file("bad.bez"));
        // Reset so the redraw check below counts only this open.
        b.canvas.clears = 0;
        b.frame.mnu_open.click();
        EXPECT_EQ(b.fileErrors(), 1) << c.what;
        EXPECT_EQ(b.ui.messages().size(), 1u) << c.what;
        before.expectSame(b);
        EXPECT_GE(b.canvas.clears, 1) << c.what;  // the handler still redraws
        EXPECT_EQ(b.frame.fileDialogFolder, dir.folder()) << c.what;
    }
}

TEST(ControlPointFileOpen, MissingFile) {
    ScratchDir dir;
    Bench b;
    b.choose(dir.file("absent.bez"));
    b.frame.mnu_open.click();
    EXPECT_EQ(b.fileErrors(), 1);
    // A failed open leaves Save and the editor item disabled, as they were at start-up.
    EXPECT_FALSE(b.frame.mnu_save.enabled());
    EXPECT_FALSE(b.frame.mnu_edbez.enabled());
}

TEST(ControlPointFileOpen, DataNameReadsItsControlPointTwin) {
    ScratchDir dir;
    writeText(dir.file("twin.bez"), kExample);
    Bench b;
    // Only twin.bez exists, yet the .dat name is the one recorded and later handed to the editor.
    b.choose(dir.file("twin.dat"));
    b.frame.mnu_open.click();
    EXPECT_TRUE(b.ui.messages().empty());
    EXPECT_EQ(b.doc().ctrlCount[1], 3);
    EXPECT_EQ(b.frame.bezFileName, dir.file("twin.dat"));
    // "Edit Bezier control points" opens the name chosen.
    b.frame.mnu_edbez.click();
    ASSERT_EQ(b.ui.editorFiles.size(), 1u);
    EXPECT_EQ(b.ui.editorFiles[0], dir.file("twin.dat"));
}

TEST(ControlPointFileOpen, NameWithoutDotIsRetriedOnceWithBez) {
    ScratchDir dir;
    writeText(dir.file("plain.bez"), kExample);
    {
        Bench b;
        b.choose(dir.file("plain"));
        b.frame.mnu_open.click();
        EXPECT_TRUE(b.ui.messages().empty());
        EXPECT_EQ(b.doc().ctrlCount[2], 2);
        EXPECT_EQ(b.frame.bezFileName, dir.file("plain"));
    }
    {
        Bench b;
        // Neither "missing" nor "missing.bez" exists, so the single retry gives one error, not
        // two.
        b.choose(dir.file("missing"));
        b.frame.mnu_open.click();
        EXPECT_EQ(b.fileErrors(), 1);
        EXPECT_EQ(b.ui.messages().size(), 1u);
    }
}

TEST(ControlPointFileOpen, CancelledOrWildcardReadsNothing) {
    Bench b;
    // The first click has no answer queued and the second answers with a wildcard. Each still
    // opens a dialog, and nothing is read.
    b.frame.mnu_open.click();
    b.ui.files.push_back(ScriptedUi::answer("*.bez"));
    b.frame.mnu_open.click();
    EXPECT_TRUE(b.ui.messages().empty());
    EXPECT_EQ(b.doc().curvesDrawn, 0);
    EXPECT_EQ(b.ui.fileRequests.size(), 2u);
}

TEST(ControlPointFileRoundTrip, SavedFileReopensToTheSameCanvasPositions) {
    ScratchDir dir;
    const struct {
        float zoom, originX, originY;
    } views[] = {{1, 4266, 3894}, {0.5f, 1000, 2000}, {3, 5000.5f, 700}};
    for (const auto& v : views) {
        Bench b;
        // The reopening bench is set to the same zoom, so a stored 0.5 does not cause the refit,
        // which needs zoom 1.
        b.d.setZoom(v.zoom);
        b.d.setAxes(v.originX, v.originY);
        const float px[] = {1234, 5000, 7777.5f, 333};
        const float py[] = {2345, 700, 7000, 4100.25f};
        for (int i = 0; i < 4; ++i) {
            b.doc().ctrlX[i][1] = px[i];
            b.doc().ctrlY[i][1] = py[i];
            b.doc().ctrlX[i][2] = py[i];
            // Curve 2 uses swapped and halved values, so the two blocks cannot be confused.
            b.doc().ctrlY[i][2] = px[i] / 2;
        }
        b.doc().ctrlCount[1] = 4;
        b.doc().ctrlCount[2] = 3;
        b.doc().curvesDrawn = 1;
        b.choose(dir.file("round.bez"));
        b.d.SSCommand14[2].click();

        Bench c;
        c.d.setZoom(v.zoom);
        c.d.setAxes(v.originX, v.originY);
        c.choose(dir.file("round.bez"));
        c.frame.mnu_open.click();
        ASSERT_TRUE(c.ui.messages().empty());
        ASSERT_EQ(c.doc().ctrlCount[1], 4);
        ASSERT_EQ(c.doc().ctrlCount[2], 3);
        for (int cv = 1; cv <= 2; ++cv)
            for (int i = 0; i < c.doc().ctrlCount[cv]; ++i) {
                // 0.01 twips allows for rounding when converting canvas to world and back through
                // the text file.
                EXPECT_NEAR(c.doc().ctrlX[i][cv], b.doc().ctrlX[i][cv], 0.01) << v.zoom;
                EXPECT_NEAR(c.doc().ctrlY[i][cv], b.doc().ctrlY[i][cv], 0.01) << v.zoom;
            }
        EXPECT_EQ(c.doc().zoom, v.zoom);
    }
}

TEST(ControlPointFileBatch, ReportsFailureAsTextWithoutMessageBoxes) {
    ScratchDir dir;
    // Curve number 5 makes the file invalid.
    writeText(dir.file("bad.bez"), "Controlpoints\r\n 1 \r\n 5 0\r\n");
    writeText(dir.file("good.bez"), kExample);
    Bench b;
    std::string error;
    EXPECT_FALSE(openControlPointFileForBatch(b.d, dir.file("bad.bez"), &error));
    // The batch error names the file it failed on.
    EXPECT_NE(error.find("bad.bez"), std::string::npos);
    EXPECT_FALSE(openControlPointFileForBatch(b.d, dir.file("none.bez"), &error));
    // Neither failure shows a message box; the reasons come back only in the error text.
    EXPECT_TRUE(b.ui.shown.empty());
    // A good file still loads after earlier failures in the same session.
    EXPECT_TRUE(openControlPointFileForBatch(b.d, dir.file("good.bez"), &error));
    EXPECT_EQ(b.doc().ctrlCount[1], 3);
}

}  // namespace
}  // namespace talven::testing
