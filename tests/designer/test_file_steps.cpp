// Control point files as undo steps, the table after opening a file, "Recent files", and the
// recovery file written on quit and offered at the next start.
#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include "designer_fixture.h"
#include "files/files_fixture.h"

namespace talven::test {
namespace {

using talven::testing::readText;
using talven::testing::ScratchDir;
using talven::testing::writeText;

// Curve 1 with six points, curve 2 empty, saved at zoom 1.
const char* const kSixPoints =
    "Controlpoints\r\n 1 \r\n 1             6\r\n 0  0  0\r\n 1  1  1\r\n 2  2  0\r\n"
    " 3  3  1\r\n 4  4  0\r\n 5  5  1\r\n 2             0\r\n";

// Counts the visible table rows of one curve for a Designer the fixture does not own, such as one
// in Restart. Curve c uses rows 13(c - 1) to 13(c - 1) + 12.
int shownRowsOf(const Designer& d, int curve) {
    int n = 0;
    for (int k = 0; k < 13; ++k) n += d.xct[k + 13 * (curve - 1)].visible() ? 1 : 0;
    return n;
}

// open and save queue the path as the next answer of the scripted file dialog and then click the
// menu item that asks for it.
class FileSteps : public DesignerTest {
  protected:
    void open(const std::string& path) {
        ui.files.push_back(ScriptedUi::answer(path));
        f.mnu_open.click();
    }
    void save(const std::string& path) {
        ui.files.push_back(ScriptedUi::answer(path));
        f.mnu_save.click();
    }
    ScratchDir dir;
};

// Curve 1 gets eleven points and curve 2 four, so opening the smaller file has to hide the rows
// and labels left over from before.
TEST_F(FileSteps, AfterOpeningTheTableShowsExactlyTheFilesPoints) {
    std::vector<WorldPoint> many;
    for (int i = 0; i < 11; ++i) many.push_back({static_cast<float>(i), static_cast<float>(i % 3)});
    addPoints(many);
    d.Option1[1].click();
    addPoints({{1, -1}, {2, -2}, {3, -1}, {4, -3}});
    const auto before = d.captureState();

    const std::string path = dir.file("six.bez");
    writeText(path, kSixPoints);
    open(path);
    ASSERT_EQ(d.doc().ctrlCount[1], 6);
    ASSERT_EQ(d.doc().ctrlCount[2], 0);
    EXPECT_EQ(shownRows(1), 6);
    EXPECT_EQ(shownRows(2), 0);
    // The 26 rows cover both curves; only the file's six rows of curve 1 may stay visible.
    for (int r = 0; r < 26; ++r) {
        const bool exists = r < 6;
        EXPECT_EQ(d.pts[r].visible(), exists) << r;
        EXPECT_EQ(d.yct[r].visible(), exists) << r;
    }
    EXPECT_EQ(d.Label7[0].caption(), " 6");
    EXPECT_EQ(d.Label7[1].caption(), " 0");
    EXPECT_EQ(d.xct[5].text(), " 5");
    EXPECT_EQ(d.yct[5].text(), " 1");
    EXPECT_EQ(f.caption, "  TALVEN - six.bez");
    EXPECT_EQ(f.mnu_undo.caption, "&Undo Open control points");

    // Undoing the opening brings the eleven and four points back, rows and labels included.
    d.undo();
    EXPECT_TRUE(d.captureState().sameDocument(before));
    EXPECT_EQ(shownRows(1), 11);
    EXPECT_EQ(shownRows(2), 4);
    EXPECT_EQ(d.Label7[0].caption(), before.countText[0]);
    // After the undo the document no longer matches the file, so the caption gets the " *" mark.
    EXPECT_EQ(f.caption, "  TALVEN - six.bez *");
    d.redo();
    EXPECT_EQ(shownRows(1), 6);
    EXPECT_EQ(f.caption, "  TALVEN - six.bez");  // the file's state again
}

TEST_F(FileSteps, UndoingAnOpeningThatMovedTheViewMovesItBack) {
    addPoints({{1, 1}, {2, 2}});
    const std::string path = dir.file("half.bez");
    // Saved at zoom 0.5; opened at zoom 1 the view takes zoom 0.5 and moves its origin so that
    // x = -20 lands 3000 twips left of and y = 30 3000 twips above the old one:
    // 4266 - 3000 + 300 = 1566, 3894 - 3000 + 450 = 1344.
    writeText(path,
              "Controlpoints\r\n .5 \r\n 1             2\r\n 0 -20  10\r\n 1  0  30\r\n"
              " 2             0\r\n");
    open(path);
    // The view takes the file's zoom, and undo must restore the old zoom, origin and axis lines
    // together with the points.
    ASSERT_EQ(d.doc().zoom, 0.5f);
    EXPECT_EQ(d.view().originX, 1566.0f);
    EXPECT_EQ(d.view().originY, 1344.0f);
    d.undo();
    EXPECT_EQ(d.doc().zoom, 1.0f);
    EXPECT_EQ(d.view().mappingZoom, 1.0f);
    EXPECT_EQ(d.view().originX, kOriginX);
    EXPECT_EQ(d.view().originY, kOriginY);
    EXPECT_EQ(d.line_x0.x1(), kOriginX);
    EXPECT_EQ(d.line_y0.y1(), kOriginY);
    EXPECT_EQ(d.xct[1].text(), "2.0");  // the cells as the Add wrote them
    d.redo();
    EXPECT_EQ(d.doc().zoom, 0.5f);
    EXPECT_EQ(d.view().originX, 1566.0f);
    EXPECT_EQ(d.line_y0.y1(), 1344.0f);
}

// The file ends after its first point, so opening must show one message, leave the document
// unchanged and add no undo step; the undo caption still names the last Add.
TEST_F(FileSteps, AFailedOpenIsNoStepAndChangesNothing) {
    addPoints({{1, 1}, {2, 2}, {3, 1}});
    const auto before = d.captureState();
    const std::string path = dir.file("bad.bez");
    writeText(path, "Controlpoints\r\n 1 \r\n 1  3\r\n 0  0  0\r\n");  // ends too early
    open(path);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Invalid file format or data out of range"});
    EXPECT_TRUE(d.captureState().sameDocument(before));
    EXPECT_EQ(f.mnu_undo.caption, "&Undo Add point");
}

// Points are saved as "index x y" with two spaces between fields. The saved file becomes the first
// and only recent file, and only its menu entry is visible.
TEST_F(FileSteps, SavingMakesTheDocumentCleanAndTheFileRecent) {
    addPoints({{1, 2}, {3, 4}});
    const std::string a = dir.file("a.bez");
    save(a);
    EXPECT_EQ(readText(a),
              "Controlpoints\r\n 1 \r\n 1             2\r\n 0  1  2\r\n 1  3  4\r\n"
              " 2             0\r\n");
    EXPECT_EQ(f.caption, "  TALVEN - a.bez");
    EXPECT_EQ(f.recentFiles(), std::vector<std::string>{a});
    EXPECT_TRUE(f.mnu_recent.enabled());
    EXPECT_EQ(f.mnu_recentFile[0].caption, "&1 " + a);
    EXPECT_TRUE(f.mnu_recentFile[0].visible());
    EXPECT_FALSE(f.mnu_recentFile[1].visible());

    // Most recent first, each name once, eight at most.
    std::vector<std::string> names;
    // Ten files have been saved in all (a, then f0 to f8), so a and f0 drop off the list of eight.
    // Opening f3 moves it to the front and removes it from its old place, giving f3, f8, f7, f6,
    // f5, f4, f2, f1.
    for (int i = 0; i < 9; ++i) {
        names.push_back(dir.file("f" + std::to_string(i) + ".bez"));
        save(names.back());
    }
    open(names[3]);
    const std::vector<std::string> want = {names[3], names[8], names[7], names[6],
                                           names[5], names[4], names[2], names[1]};
    EXPECT_EQ(f.recentFiles(), want);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(f.mnu_recentFile[i].visible());
}

TEST_F(FileSteps, ARecentFileOpensAndAMissingOneIsRemovedWithAMessage) {
    const std::string six = dir.file("six.bez");
    const std::string gone = dir.file("gone.bez");
    writeText(six, kSixPoints);
    writeText(gone, kSixPoints);
    // The recent list becomes six, then gone. CLEAR empties the document so the later point counts
    // show what each click loaded.
    open(gone);
    open(six);
    d.SSCommand5.click();  // CLEAR
    std::filesystem::remove(gone);
    ASSERT_EQ(f.recentFiles(), (std::vector<std::string>{six, gone}));
    ui.shown.clear();

    // Clicking the missing file shows one message and drops the name from the list, and the
    // document stays empty.
    f.mnu_recentFile[1].click();
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"The file " + gone + " no longer exists."});
    EXPECT_EQ(f.recentFiles(), std::vector<std::string>{six});
    EXPECT_FALSE(f.mnu_recentFile[1].visible());
    EXPECT_EQ(d.doc().ctrlCount[1], 0);

    f.mnu_recentFile[0].click();
    EXPECT_EQ(d.doc().ctrlCount[1], 6);
    EXPECT_EQ(shownRows(1), 6);
    EXPECT_EQ(f.bezFileName, six);
    EXPECT_EQ(f.caption, "  TALVEN - six.bez");
}

TEST_F(FileSteps, RecentFilesKeepAnAmpersandOfTheNameAsItIs) {
    // Empty names and repeated names are dropped, and the first occurrence is kept. In the caption
    // the name's "&" is doubled, so the menu shows it literally instead of making it an
    // accelerator.
    f.setRecentFiles({"/tmp/R&D.bez", "", "/tmp/R&D.bez", "/tmp/b.bez"});
    EXPECT_EQ(f.recentFiles(), (std::vector<std::string>{"/tmp/R&D.bez", "/tmp/b.bez"}));
    EXPECT_EQ(f.mnu_recentFile[0].caption, "&1 /tmp/R&&D.bez");
    EXPECT_EQ(f.mnu_recentFile[1].caption, "&2 /tmp/b.bez");
}

// ---- Recovery -------------------------------------------------------------------------------

TEST_F(FileSteps, QuitWritesUnsavedCurvesToTheRecoveryFileOnly) {
    // The folder is set before any quit, and recoveryFile() is built from it.
    wb.recoveryFolder = dir.file("app");
    const std::string recovery = wb.recoveryFile();
    // 'q' quits from the keyboard; with nothing changed, no recovery file appears.
    d.keyPress('q');  // nothing changed: nothing written
    EXPECT_FALSE(std::filesystem::exists(recovery));

    addPoints({{1, 2}, {3, 4}});
    d.keyPress('q');
    EXPECT_TRUE(ui.quitRequested);
    EXPECT_EQ(readText(recovery),
              "Controlpoints\r\n 1 \r\n 1             2\r\n 0  1  2\r\n 1  3  4\r\n"
              " 2             0\r\n");

    // Saved: the next quit leaves the recovery file alone (the next start removes it).
    std::filesystem::remove(recovery);
    // After the save the document is clean, so exiting with Yes writes nothing.
    save(dir.file("kept.bez"));
    ui.buttons.push_back(button::kYes);
    f.mnu_exit.click();
    EXPECT_FALSE(std::filesystem::exists(recovery));

    // "E&xit" with a Yes writes it too.
    addPoints({{5, 5}});
    ui.buttons.push_back(button::kYes);
    f.mnu_exit.click();
    EXPECT_TRUE(std::filesystem::exists(recovery));
}

// A regular file stands where the folder should be, so the recovery write fails; the quit must
// still be requested and no message shown.
TEST_F(FileSteps, AFailingRecoveryWriteDoesNotStopTheQuit) {
    const std::string blocker = dir.file("plain-file");
    writeText(blocker, "x");
    wb.recoveryFolder = blocker;  // a file where the folder should be
    addPoints({{1, 2}});
    ui.shown.clear();
    d.keyPress('q');
    EXPECT_TRUE(ui.quitRequested);
    EXPECT_TRUE(ui.shown.empty());
}

// A second workbench started on its own canvas and Ui. The queued buttons are used in order: the
// first answers the about box, the second the restore question.
struct Restart {
    RecordingCanvas canvas;
    ScriptedUi ui;
    Workbench wb{canvas, ui};
    explicit Restart(const std::string& folder, int answer) {
        wb.recoveryFolder = folder;
        ui.buttons.push_back(button::kOk);  // the about message
        ui.buttons.push_back(answer);
        wb.start();
    }
};

// Each Restart runs in its own scope, so one workbench is destroyed before the next starts on the
// same folder.
TEST_F(FileSteps, TheNextStartOffersTheRecoveryFileAfterTheAboutMessage) {
    const std::string folder = dir.file("app");
    std::filesystem::create_directories(folder);
    const std::string recovery = (std::filesystem::path(folder) / "recovery.bez").string();

    writeText(recovery, kSixPoints);
    {
        // With Yes, the six points come back as an unsaved document with no file name. Restoring
        // is one undo step, and the recovery file is removed.
        Restart yes(folder, button::kYes);
        const auto& shown = yes.ui.shown;
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].title, "About TALVEN");
        EXPECT_THAT(shown[1].text,
                    ::testing::MatchesRegex("Restore the unsaved curves from [0-9]{4}-[0-9]{2}-"
                                            "[0-9]{2} [0-9]{2}:[0-9]{2}[?]"));
        EXPECT_EQ(shown[1].style, msg::kYesNo + msg::kQuestion);
        Designer& d2 = yes.wb.designer;
        EXPECT_EQ(d2.doc().ctrlCount[1], 6);
        EXPECT_EQ(shownRowsOf(d2, 1), 6);
        // An unsaved document of no file: the name and "Edit Bezier control points" as before.
        EXPECT_EQ(yes.wb.frame.caption, "  TALVEN *");
        EXPECT_EQ(yes.wb.frame.bezFileName, "");
        EXPECT_FALSE(yes.wb.frame.mnu_edbez.enabled());
        EXPECT_EQ(yes.wb.frame.mnu_undo.caption, "&Undo Restore unsaved curves");
        EXPECT_FALSE(std::filesystem::exists(recovery));
        d2.undo();
        EXPECT_EQ(d2.doc().ctrlCount[1], 0);
    }

    writeText(recovery, kSixPoints);
    {
        // With No, the document stays empty and clean, and the recovery file is still removed, so
        // it is offered only once.
        Restart no(folder, button::kNo);
        EXPECT_EQ(no.ui.shown.size(), 2u);
        EXPECT_EQ(no.wb.designer.doc().ctrlCount[1], 0);
        EXPECT_EQ(no.wb.frame.caption, "  TALVEN");
        EXPECT_FALSE(std::filesystem::exists(recovery));
    }

    {
        // With no recovery file, only the about box is shown, and the queued Yes is never used.
        Restart none(folder, button::kYes);  // no file: nothing is asked
        EXPECT_EQ(none.ui.shown.size(), 1u);
    }
}

}  // namespace
}  // namespace talven::test
