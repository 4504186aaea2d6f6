// The settings dialog "Test optimization problems" in Qt: the diffuser problem and its settings
// are widgets on the "   Solvers   " page, each inside its frame and wide enough for its caption,
// and clicks and typing on them reach the dialog's model.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>

#include "app/gui.h"
#include "platform/headless/scripted_ui.h"
#include "qt/qt_test_support.h"

namespace talven::app {
namespace {

using namespace talven::qt::testing;

class OptimizationDialogGui : public QtTest {
  protected:
    OptimizationDialogGui() : gui(&ui) {
        gui.start();
        dlg.show();
        dlg.SSTab1.setCurrent(1);
    }
    QWidget* w(const Control& c) { return gui.binder.widgetFor(c); }

    ScriptedUi ui;
    Gui gui;
    OptimizationDialog& dlg = gui.wb.optimization;
};

TEST_F(OptimizationDialogGui, DiffuserSettingsAreShownInTheirFrameOnTheSolversPage) {
    auto* option = qobject_cast<QRadioButton*>(w(dlg.Option1[4]));
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->text(), "Diffuser / CFD (OpenFOAM)");
    EXPECT_EQ(option->isEnabled(), openFoamAvailable());
    EXPECT_TRUE(option->isVisible());
    auto* frame = qobject_cast<QGroupBox*>(w(dlg.fra_cfd));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), "Diffuser / CFD");
    EXPECT_TRUE(frame->isVisible());

    // The frame lies on the page below the problems' frame, within the dialog; each control
    // lies inside the frame and shows its whole caption.
    QWidget* window = gui.binder.windowFor(dlg);
    const QRect frameInWindow(frame->mapTo(window, QPoint(0, 0)), frame->size());
    EXPECT_TRUE(window->rect().contains(frameInWindow));
    const QRect problems(w(dlg.Frame5)->mapTo(window, QPoint(0, 0)), w(dlg.Frame5)->size());
    EXPECT_FALSE(frameInWindow.intersects(problems));
    EXPECT_TRUE(QRect(w(dlg.SSTab1)->mapTo(window, QPoint(0, 0)), w(dlg.SSTab1)->size())
                    .contains(frameInWindow));
    const Control* controls[] = {&dlg.lbl_reynolds,      &dlg.txt_reynolds,  &dlg.lbl_cells,
                                 &dlg.txt_cellsAlong,    &dlg.lbl_cellsx,    &dlg.txt_cellsAcross,
                                 &dlg.lbl_tailpipe,      &dlg.txt_tailpipe,  &dlg.lbl_cfdIterations,
                                 &dlg.txt_cfdIterations, &dlg.lbl_cores,     &dlg.txt_cores,
                                 &dlg.chk_keepCases,     &dlg.lbl_cfdMissing};
    for (const Control* c : controls) {
        QWidget* cw = w(*c);
        ASSERT_NE(cw, nullptr) << c->name();
        EXPECT_EQ(cw->parentWidget(), frame) << c->name();
        EXPECT_TRUE(frame->rect().contains(cw->geometry())) << c->name();
        if (auto* label = qobject_cast<QLabel*>(cw)) {
            EXPECT_LE(label->sizeHint().width(), label->width()) << c->name();
        }
        if (auto* box = qobject_cast<QCheckBox*>(cw)) {
            EXPECT_LE(box->sizeHint().width(), box->width()) << c->name();
        }
    }
    EXPECT_EQ(qobject_cast<QLineEdit*>(w(dlg.txt_reynolds))->text(), "200");
    EXPECT_EQ(qobject_cast<QLabel*>(w(dlg.lbl_cells))->text(), "Cells along x across");
    // OpenFOAM runs here: no note.
    EXPECT_EQ(w(dlg.lbl_cfdMissing)->isVisible(), !openFoamAvailable());
    // Where OpenFOAM cannot run, the note shows in the frame and the problem is greyed.
    dlg.setDiffuserAvailable(false, "OpenFOAM's simpleFoam was not found on its PATH");
    EXPECT_FALSE(option->isEnabled());
    EXPECT_TRUE(w(dlg.lbl_cfdMissing)->isVisible());
    EXPECT_EQ(qobject_cast<QLabel*>(w(dlg.lbl_cfdMissing))->text(), "OpenFOAM is not installed");
    EXPECT_EQ(w(dlg.lbl_cfdMissing)->toolTip(), "OpenFOAM's simpleFoam was not found on its PATH");
    // The OK button stays below the tab control.
    EXPECT_GE(w(dlg.Command1)->geometry().top(), w(dlg.SSTab1)->geometry().bottom());
    EXPECT_LE(w(dlg.Command1)->geometry().bottom(), window->height());
}

TEST_F(OptimizationDialogGui, ChoosingTheProblemAndTypingReachTheModel) {
    ASSERT_TRUE(openFoamAvailable());
    auto* diffuser = qobject_cast<QRadioButton*>(w(dlg.Option1[4]));
    auto* test1 = qobject_cast<QRadioButton*>(w(dlg.Option1[2]));
    auto* along = qobject_cast<QLineEdit*>(w(dlg.txt_cellsAlong));
    auto* keep = qobject_cast<QCheckBox*>(w(dlg.chk_keepCases));
    EXPECT_FALSE(along->isEnabled());
    EXPECT_FALSE(keep->isEnabled());

    click(diffuser);
    EXPECT_TRUE(dlg.Option1[4].selected());
    EXPECT_FALSE(test1->isChecked());
    EXPECT_TRUE(along->isEnabled());
    EXPECT_TRUE(keep->isEnabled());
    along->selectAll();
    type(along, QStringLiteral("60"));
    EXPECT_EQ(dlg.txt_cellsAlong.text(), "60");
    click(keep, QPoint(8, keep->height() / 2));  // on the box itself
    EXPECT_TRUE(dlg.chk_keepCases.checked());

    click(test1);
    EXPECT_TRUE(dlg.Option1[2].selected());
    EXPECT_FALSE(diffuser->isChecked());
    EXPECT_FALSE(along->isEnabled());
    EXPECT_FALSE(keep->isEnabled());
}

}  // namespace
}  // namespace talven::app
