// The whole program's views over the workbench models, offscreen: the canvas widget's mouse
// reaches the designer in twips, keys are previewed, the menus follow the models.
#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/gui.h"
#include "platform/headless/scripted_ui.h"
#include "qt/qt_test_support.h"

namespace talven::app {
namespace {

using namespace talven::qt::testing;

class GuiTest : public QtTest {
  protected:
    GuiTest() : gui(&ui) {
        gui.start();
        d = &gui.wb.designer;
    }
    QWidget* w(const Control& c) { return gui.binder.widgetFor(c); }

    ScriptedUi ui;
    Gui gui;
    Designer* d = nullptr;
};

TEST_F(GuiTest, StartShowsTheFrameTheDesignerAndTheAboutMessage) {
    EXPECT_TRUE(gui.window.isVisible());
    EXPECT_EQ(gui.window.windowTitle(), "  TALVEN");
    EXPECT_TRUE(gui.canvas->isVisible());
    ASSERT_EQ(ui.shown.size(), 1u);  // the about message
    // The table rows start hidden; the canvas frame and the toolbox are there.
    EXPECT_FALSE(w(d->xct[0])->isVisible());
    EXPECT_TRUE(w(d->Shape1)->isVisible());
    EXPECT_TRUE(w(d->SSCommand5)->isVisible());
    EXPECT_EQ(static_cast<QPushButton*>(w(d->SSCommand5))->text(), "CLEAR");
}

TEST_F(GuiTest, APressOnTheCanvasAddsAPointThereInTwips) {
    // Where twips (4500, 3000) are shown, inside the canvas frame; Add is the start mode.
    const QPointF at = gui.canvas->toWidget(4500, 3000);
    press(gui.canvas, at);
    release(gui.canvas, at);
    ASSERT_EQ(d->doc().ctrlCount[1], 1);
    EXPECT_FLOAT_EQ(d->doc().ctrlX[0][1], 4500.0f);
    EXPECT_FLOAT_EQ(d->doc().ctrlY[0][1], 3000.0f);
    // The table row appears with the model's texts.
    auto* cell = qobject_cast<QLineEdit*>(w(d->xct[0]));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->isVisible());
    EXPECT_EQ(cell->text().toStdString(), d->xct[0].text());
    EXPECT_EQ(static_cast<QLabel*>(w(d->Label7[0]))->text(), " 1");  // plain conversion
    // The red marker of a new point is on the canvas image at that pixel's ring.
    EXPECT_EQ(gui.canvas->image().pixelColor(300, 200 - 2), QColor(255, 0, 0));
    // "&Save control points" was enabled by the Add click, in the menu too.
    EXPECT_TRUE(gui.binder.actionFor(gui.wb.frame.mnu_save)->isEnabled());
}

TEST_F(GuiTest, PointerMovementOverTheCanvasShowsWorldCoordinates) {
    // The origin sits at the canvas centre (4266, 3894): 30 twips a unit.
    hover(gui.canvas, QPoint(4566 / 15, 3894 / 15));
    auto* status = static_cast<QLabel*>(w(d->Label_x));
    EXPECT_EQ(status->text().toStdString(), d->Label_x.caption());
    EXPECT_NE(status->text().indexOf(QStringLiteral(" , ")), -1);
}

TEST_F(GuiTest, TypingQAnywhereInTheDesignerEndsTheProgram) {
    press(gui.canvas, QPoint(300, 200));
    release(gui.canvas, QPoint(300, 200));
    auto* cell = qobject_cast<QLineEdit*>(w(d->xct[0]));
    const QString before = cell->text();
    type(cell, QStringLiteral("q"));
    EXPECT_TRUE(ui.quitRequested);
    EXPECT_EQ(cell->text(), before);  // the key ended the program instead of being typed
}

TEST_F(GuiTest, OtherKeysStillReachTheCell) {
    press(gui.canvas, QPoint(300, 200));
    release(gui.canvas, QPoint(300, 200));
    auto* cell = qobject_cast<QLineEdit*>(w(d->xct[0]));
    cell->selectAll();
    type(cell, QStringLiteral("20"));
    EXPECT_FALSE(ui.quitRequested);
    EXPECT_EQ(d->xct[0].text(), "20");
    EXPECT_FLOAT_EQ(d->doc().ctrlX[0][1], 4266.0f + 20 * 30);
}

TEST_F(GuiTest, MenuAndToolboxStatesFollowTheModels) {
    QAction* curves = gui.binder.actionFor(gui.wb.frame.mnu_vbez);
    QAction* fit = gui.binder.actionFor(gui.wb.frame.mnu_fit);
    ASSERT_NE(curves, nullptr);
    EXPECT_TRUE(curves->isChecked());
    EXPECT_FALSE(fit->isEnabled());
    EXPECT_FALSE(gui.binder.actionFor(gui.wb.frame.mnu_save)->isEnabled());

    curves->trigger();  // "Bezier curves" off: unchecked, toolbox button captioned " x "
    EXPECT_FALSE(gui.wb.frame.mnu_vbez.checked());
    EXPECT_FALSE(curves->isChecked());
    EXPECT_EQ(d->SSCommand13.caption(), " x ");
    click(w(d->SSCommand13));  // and back through the toolbox button
    EXPECT_TRUE(curves->isChecked());

    // A mode box clicked on screen unchecks the others on screen.
    click(w(d->chk_drag));
    EXPECT_TRUE(static_cast<QCheckBox*>(w(d->chk_drag))->isChecked());
    EXPECT_FALSE(static_cast<QCheckBox*>(w(d->chk_add))->isChecked());
}

TEST_F(GuiTest, ToolDialogsAreSeparateWindowsThatCloseIntoHiding) {
    QWidget* naca = gui.binder.windowFor(gui.wb.naca);
    ASSERT_NE(naca, nullptr);
    EXPECT_TRUE(naca->isWindow());
    EXPECT_FALSE(naca->isVisible());
    click(w(d->SSCommand7));  // "Draw NACA airfoil section"
    EXPECT_TRUE(gui.wb.naca.visible());
    EXPECT_TRUE(naca->isVisible());
    EXPECT_EQ(gui.binder.widgetFor(gui.wb.naca.Picture)->window(), naca);
    naca->close();
    EXPECT_FALSE(gui.wb.naca.visible());
    EXPECT_FALSE(naca->isVisible());
    ASSERT_NE(gui.binder.windowFor(gui.wb.gridDialog), nullptr);
}

}  // namespace
}  // namespace talven::app
