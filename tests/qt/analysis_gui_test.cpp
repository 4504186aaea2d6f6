// The "Calculation" and "Curve Fit" dialogs on screen, offscreen: opened from the toolbox as
// their own windows, every caption wide enough for its text, the fit button following the fit
// command, and a fit run from the dialog's "OK" ending with the status line at "Ready".
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "app/gui.h"
#include "platform/headless/scripted_ui.h"
#include "qt/qt_test_support.h"

namespace talven::app {
namespace {

using namespace talven::qt::testing;

class AnalysisGui : public QtTest {
  protected:
    AnalysisGui() : gui(&ui) {
        gui.start();
        d = &gui.wb.designer;
    }
    QWidget* w(const Control& c) { return gui.binder.widgetFor(c); }

    // Every label, check box and option button of the window shows its whole caption. (Push
    // buttons ask for a minimum width of their own, whatever their caption.)
    void expectCaptionsFit(const WindowModel& model) {
        for (const Control* c : model.controls()) {
            QWidget* widget = w(*c);
            const bool captioned = qobject_cast<QLabel*>(widget) ||
                                   qobject_cast<QCheckBox*>(widget) ||
                                   qobject_cast<QRadioButton*>(widget);
            if (captioned) {
                EXPECT_LE(widget->sizeHint().width(), widget->width() + 1) << c->name();
            }
        }
    }

    ScriptedUi ui;
    Gui gui;
    Designer* d = nullptr;
};

TEST_F(AnalysisGui, CalculationOpensFromTheToolbox) {
    QWidget* win = gui.binder.windowFor(gui.wb.calculation);
    ASSERT_NE(win, nullptr);
    EXPECT_FALSE(win->isVisible());
    click(w(d->SSCommand1[3]));
    EXPECT_TRUE(win->isVisible());
    expectCaptionsFit(gui.wb.calculation);
    click(w(gui.wb.calculation.Command1));
    EXPECT_FALSE(win->isVisible());
}

TEST_F(AnalysisGui, CurveFitFollowsTheFitCommandAndRuns) {
    QWidget* button = w(d->SSCommand1[2]);
    EXPECT_FALSE(button->isEnabled());
    DataShape& s = d->dataShape();
    for (int i = 0; i < 40; ++i) {
        s.shapeX.push_back(static_cast<float>(3000 + 60 * i));
        s.shapeY.push_back(static_cast<float>(3000 + (i - 20) * (i - 20)));
    }
    s.shapeLast = 39;
    d->doc().dataLoaded = 1;
    d->setCommandEnabled(Command::Fit, true);
    EXPECT_TRUE(button->isEnabled());
    click(button);
    QWidget* win = gui.binder.windowFor(gui.wb.curveFit);
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isVisible());
    expectCaptionsFit(gui.wb.curveFit);

    click(w(gui.wb.curveFit.Command1));  // OK: the error fit with the defaults
    EXPECT_FALSE(win->isVisible());
    EXPECT_EQ(static_cast<QLabel*>(w(d->Label_x))->text(), QStringLiteral("Ready"));
    EXPECT_EQ(d->doc().ctrlCount[1], 4);
}

}  // namespace
}  // namespace talven::app
