// The frame's commands that belong to the designer, the tips, the status panel and the
// DesignerHost services the tools rely on.
#include "designer_fixture.h"

namespace talven::test {
namespace {

// With no button queued, the scripted box answers No, so the first click must not quit. Queuing
// Yes makes the second click request the quit.
TEST_F(DesignerTest, ExitAsksAndEndsOnlyOnYes) {
    f.mnu_exit.click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, " Really want to exit ?");
    EXPECT_EQ(ui.shown[0].title, "Exit");
    EXPECT_EQ(ui.shown[0].style, 36);
    EXPECT_FALSE(ui.quitRequested);  // the scripted answer is No
    ui.buttons.push_back(button::kYes);
    f.mnu_exit.click();
    EXPECT_TRUE(ui.quitRequested);
}

// The menu item and the toolbox button show the same box, one each, so two boxes are recorded.
TEST_F(DesignerTest, MachineEpsFromMenuAndToolbox) {
    f.mnu_eps.click();
    d.SSCommand10.click();
    ASSERT_EQ(ui.shown.size(), 2u);
    for (const auto& box : ui.shown) {
        EXPECT_EQ(box.text, "Machine EPS = 10^(-8)");
        EXPECT_EQ(box.title, "EPS");
        EXPECT_EQ(box.style, 0);
    }
}

// No editor starts while no file names are remembered. Once names are set, every route must pass
// them to the Ui unchanged, spaces and shell characters included.
TEST_F(DesignerTest, EditorsOpenTheRememberedFilesOnly) {
    // Nothing remembered: no editor is started.
    d.SSCommand1[0].click();
    f.mnu_edt.setEnabled(true);
    f.mnu_edt.click();
    EXPECT_TRUE(ui.editorFiles.empty());

    // dataFileName() and bezFileName() return references, so these lines set the remembered names
    // directly.
    d.dataFileName() = "my data; rm -rf ~.dat";
    d.bezFileName() = "/tmp/shape one.bez";
    f.mnu_edbez.click();  // still disabled
    EXPECT_TRUE(ui.editorFiles.empty());
    f.mnu_edbez.setEnabled(true);
    f.mnu_edbez.click();
    f.mnu_edt.click();
    d.SSCommand1[0].click();  // "Launch NOTEPAD" works while the menu item is disabled too
    f.mnu_edt.setEnabled(false);
    d.SSCommand1[0].click();
    // The order follows the clicks: the control point file from its menu item, then the data file
    // from the menu item and twice from the toolbox button.
    const std::vector<std::string> expect = {"/tmp/shape one.bez", "my data; rm -rf ~.dat",
                                             "my data; rm -rf ~.dat", "my data; rm -rf ~.dat"};
    EXPECT_EQ(ui.editorFiles, expect);
}

TEST_F(DesignerTest, CalculatorButton) {
    d.SSCommand1[1].click();
    EXPECT_EQ(ui.calculatorStarts, 1);
    ui.calculatorAvailable = false;
    // After a failed start, the count stays at 1.
    d.SSCommand1[1].click();  // the Ui tells the user; the designer goes on
    EXPECT_EQ(ui.calculatorStarts, 1);
}

// Curve 2 is selected and colours are switched on: the selected curve's option and the current
// mode (Add) get colours, while the rest keep 7.
TEST_F(DesignerTest, ColoredCheckFollowsModesAndCurves) {
    d.Option1[1].click();
    f.mnu_col.click();
    EXPECT_TRUE(f.mnu_col.checked());
    EXPECT_EQ(d.Option1[1].backColor(), 9);
    EXPECT_EQ(d.Option1[1].foreColor(), 15);
    EXPECT_EQ(d.Option1[0].backColor(), 7);
    EXPECT_EQ(d.chk_add.backColor(), 10);
    EXPECT_EQ(d.chk_drag.backColor(), 7);

    const struct {
        CheckBox* box;
        int colour;
    } modes[] = {{&d.chk_drag, 11},
                 {&d.chk_remove, 13},
                 {&d.Chk_insert, 14},
                 {&d.Chk_move, 11},
                 {&d.chk_add, 10}};
    // Checking each mode in turn must give it its own colour and put every other mode box back to
    // 7, so only one mode is coloured at a time.
    for (const auto& m : modes) {
        m.box->setChecked(true);
        EXPECT_EQ(m.box->backColor(), m.colour) << m.box->caption();
        for (const auto& other : modes) {
            if (other.box != m.box) {
                EXPECT_EQ(other.box->backColor(), 7);
            }
        }
    }
    // Selecting curve 1 moves the colour to its option and gives curve 2's option its plain
    // colours back.
    d.Option1[0].click();
    EXPECT_EQ(d.Option1[0].backColor(), 15);
    EXPECT_EQ(d.Option1[1].backColor(), 7);
    EXPECT_EQ(d.Option1[1].foreColor(), 0);

    // With colours off, every box reads 7, including a mode checked afterwards.
    f.mnu_col.click();
    EXPECT_FALSE(f.mnu_col.checked());
    EXPECT_EQ(d.chk_add.backColor(), 7);
    EXPECT_EQ(d.Option1[0].backColor(), 7);
    d.chk_drag.setChecked(true);
    EXPECT_EQ(d.chk_drag.backColor(), 7);  // no colours while it is off
}

// Moving the mouse over a control writes its tip into the status label; a disabled button still
// gives its tip, and the frame clears the label to a blank.
TEST_F(DesignerTest, TipsInTheStatusLine) {
    d.SSCommand6.mouseMove();
    EXPECT_EQ(d.Label_x.caption(), "Apply X Y-multiplier to Bezier curves");
    d.txt_yscale.mouseMove();
    EXPECT_EQ(d.Label_x.caption(), "Y-multiplier");
    d.SSCommand9.mouseMove();  // disabled until the grid is wired, still explains itself
    EXPECT_EQ(d.Label_x.caption(), "Test : Grid generation");
    d.Frame3.mouseMove();
    EXPECT_EQ(d.Label_x.caption(), " ");
}

// Each of the five status calls must repaint at once, so flushes grows by exactly 5. The bar's
// width is the progress value, here 2.
TEST_F(DesignerTest, StatusPanelRepaintsAtOnce) {
    const int flushes = ui.flushes;
    d.setStatus("Please wait...");
    d.setProgress(true, 2);
    d.setBusy(true);
    EXPECT_EQ(d.Label_x.caption(), "Please wait...");
    EXPECT_TRUE(d.Shape2.visible());
    EXPECT_EQ(d.Shape2.geometry.width, 2);
    EXPECT_EQ(ui.pointer, Pointer::Hourglass);
    d.setProgress(false, 3000);
    d.setBusy(false);
    EXPECT_FALSE(d.Shape2.visible());
    EXPECT_NE(ui.pointer, Pointer::Hourglass);
    EXPECT_EQ(ui.flushes, flushes + 5);
}

// Each host command drives the enabled state of its menu item, and commandEnabled reads that state
// back.
TEST_F(DesignerTest, HostCommandsAndFitButton) {
    struct Row {
        Command command;
        MenuItem* item;
    };
    const Row rows[] = {{Command::SaveControlPoints, &f.mnu_save},
                        {Command::SaveCurves, &f.mnu_savbez},
                        {Command::EditControlPoints, &f.mnu_edbez},
                        {Command::EditData, &f.mnu_edt},
                        {Command::Fit, &f.mnu_fit}};
    for (const Row& r : rows) {
        d.setCommandEnabled(r.command, true);
        EXPECT_TRUE(r.item->enabled());
        EXPECT_TRUE(d.commandEnabled(r.command));
        d.setCommandEnabled(r.command, false);
        EXPECT_FALSE(r.item->enabled());
    }
    // The fit button follows its menu item once the fit dialog is wired to it.
    int fits = 0;
    // Once wired, the fit button follows the Fit command's enabled state, and a click runs the
    // wired function once.
    Workbench::wireButton(d.SSCommand1[2], [&] { ++fits; });
    d.setCommandEnabled(Command::Fit, false);
    EXPECT_FALSE(d.SSCommand1[2].enabled());
    d.setCommandEnabled(Command::Fit, true);
    EXPECT_TRUE(d.SSCommand1[2].enabled());
    d.SSCommand1[2].click();
    EXPECT_EQ(fits, 1);
}

// The axes move by 300 twips, which is 10 world units at 30 twips per unit, while the points keep
// their canvas positions. So point (10, 10), at canvas (4566, 3594), sits on the new origin, and
// after the table is refreshed by selecting the curve it reads 0, 0.
TEST_F(DesignerTest, MovingTheAxesChangesTheWorldValuesButNotThePoints) {
    addPoints({{10, 10}, {20, 0}});
    const float x = d.doc().ctrlX[0][1];
    d.setAxes(kOriginX + 300, kOriginY - 300);
    EXPECT_EQ(d.line_x0.x1(), kOriginX + 300);
    EXPECT_EQ(d.line_x0.x2(), kOriginX + 300);
    EXPECT_EQ(d.line_y0.y2(), kOriginY - 300);
    EXPECT_EQ(d.doc().ctrlX[0][1], x);
    d.selectCurve(1);
    EXPECT_EQ(d.xct[0].text(), " 0");
    EXPECT_EQ(d.yct[0].text(), " 0");
    d.setZoom(2);
    d.selectCurve(1);
    EXPECT_EQ(d.xct[1].text(), " 5");  // (20 - 10) world units at twice the scale
    EXPECT_EQ(d.doc().zoom, 2);
}

}  // namespace
}  // namespace talven::test
