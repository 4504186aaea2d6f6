// Commands the Qt view adds to the designer: small moves of the picked point (the arrow keys),
// the recovery file written by the timer, and the caption after a file that failed to open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "designer_fixture.h"
#include "files/files_fixture.h"

namespace talven::test {
namespace {

using talven::testing::readText;
using talven::testing::ScratchDir;
using talven::testing::writeText;

using CanvasCommands = DesignerTest;

TEST_F(CanvasCommands, NudgeMovesThePointLastAddedDraggedOrPickedInWorldUnits) {
    EXPECT_FALSE(d.nudgePoint(0.1, 0));  // nothing picked yet
    addPoints({{1, 1}, {5, 5}, {9, 1}});
    // The point last added is point 2 of curve 1.
    ASSERT_TRUE(d.nudgePoint(0.1, 0));
    EXPECT_FLOAT_EQ(worldX(1, 2), 9.1f);
    EXPECT_FLOAT_EQ(worldY(1, 2), 1.0f);
    EXPECT_EQ(d.xct[2].text(), " 9.1");
    EXPECT_EQ(d.Label_x.caption(), "9.1 , 1.0");
    // Picked in the table: row 0.
    d.pickRow(0);
    ASSERT_TRUE(d.nudgePoint(-0.01, 1));
    EXPECT_NEAR(worldX(1, 0), 0.99f, 1e-5);
    EXPECT_NEAR(worldY(1, 0), 2.0f, 1e-5);
    EXPECT_EQ(d.yct[0].text(), " 2");
    // Taken by a drag: point 1.
    d.chk_drag.setChecked(true);
    drag({5, 5}, {5, 6});
    ASSERT_TRUE(d.nudgePoint(0, -0.1));
    EXPECT_NEAR(worldY(1, 1), 5.9f, 1e-5);
    // The curve was evaluated again: its end is the last point, its start the first.
    EXPECT_FLOAT_EQ(d.doc().curveX[0][1], d.doc().ctrlX[0][1]);
    EXPECT_FLOAT_EQ(d.doc().curveY[0][1], d.doc().ctrlY[0][1]);
    // A point that is gone cannot be moved.
    d.clearCurves();
    EXPECT_FALSE(d.nudgePoint(0.1, 0));
}

TEST_F(CanvasCommands, PressesInARowAreOneStepAndThePointStaysOnTheCanvas) {
    addPoints({{1, 1}, {2, 2}, {3, 1}});
    const int steps = d.history().count();
    for (int i = 0; i < 5; ++i) d.nudgePoint(1, 0);
    EXPECT_EQ(d.history().count(), steps + 1);
    EXPECT_EQ(f.mnu_undo.caption, "&Undo Nudge point");
    EXPECT_FLOAT_EQ(worldX(1, 2), 8.0f);
    d.undo();
    EXPECT_FLOAT_EQ(worldX(1, 2), 3.0f);
    EXPECT_EQ(d.xct[2].text(), "3.0");  // as the click wrote it
    // Far to the right: the canvas frame's right edge (8412 twips) is where it stops.
    d.redo();
    d.nudgePoint(1000, 0);
    EXPECT_FLOAT_EQ(d.doc().ctrlX[2][1], 8412.0f);
}

class Autosave : public DesignerTest {
  protected:
    Autosave() {
        wb.recoveryFolder = dir.file("recovery");
        std::filesystem::create_directories(wb.recoveryFolder);
    }
    bool exists() { return std::filesystem::exists(wb.recoveryFile()); }
    ScratchDir dir;
};

TEST_F(Autosave, WritesOnlyNewUnsavedChangesAndGoesWhenTheDocumentIsSaved) {
    EXPECT_FALSE(wb.autosaveRecovery());  // nothing unsaved
    EXPECT_FALSE(exists());
    addPoints({{1, 1}, {2, 2}});
    EXPECT_TRUE(wb.autosaveRecovery());
    ASSERT_TRUE(exists());
    const std::string first = readText(wb.recoveryFile());
    EXPECT_NE(first.find("Controlpoints"), std::string::npos);
    EXPECT_FALSE(wb.autosaveRecovery());  // no change since
    addPoints({{3, 1}});
    EXPECT_TRUE(wb.autosaveRecovery());
    EXPECT_NE(readText(wb.recoveryFile()), first);

    // Saving the document: the recovery file is not needed any more.
    ui.files.push_back(ScriptedUi::answer(dir.file("kept.bez")));
    f.mnu_save.click();
    EXPECT_FALSE(exists());
    EXPECT_FALSE(wb.autosaveRecovery());

    // Changes undone back to the saved state: removed as well.
    addPoints({{4, 4}});
    EXPECT_TRUE(wb.autosaveRecovery());
    d.undo();
    EXPECT_FALSE(wb.autosaveRecovery());
    EXPECT_FALSE(exists());
}

TEST_F(Autosave, AFileOfAnEarlierRunIsLeftForTheOfferAtStart) {
    // A recovery file this run did not write (a crash before it) is not removed by the timer.
    writeText(wb.recoveryFile(), "Controlpoints\r\n");
    EXPECT_FALSE(wb.autosaveRecovery());
    EXPECT_TRUE(exists());
}

TEST_F(CanvasCommands, AFileThatFailsToOpenIsNotNamedInTheCaption) {
    ScratchDir dir;
    const std::string good = dir.file("good.bez"), bad = dir.file("bad.bez");
    writeText(good,
              "Controlpoints\r\n 1 \r\n 1             3\r\n 0  0  0\r\n 1  1  1\r\n 2  2  0\r\n"
              " 2             0\r\n");
    writeText(bad, "not a control point file\r\n");
    ui.files.push_back(ScriptedUi::answer(good));
    f.mnu_open.click();
    EXPECT_EQ(f.caption, "  TALVEN - good.bez");
    ui.files.push_back(ScriptedUi::answer(bad));
    f.mnu_open.click();
    EXPECT_EQ(d.doc().ctrlCount[1], 3);  // the document is as it was
    EXPECT_EQ(f.caption, "  TALVEN - good.bez");
}

}  // namespace
}  // namespace talven::test
