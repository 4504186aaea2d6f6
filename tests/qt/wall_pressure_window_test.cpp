// The "Wall pressure" window: the model's show opens it beside the frame, and the picture draws
// one curve per solver (or per wall of the diffuser) in its colour.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "app/gui.h"
#include "app/plot_frame.h"
#include "platform/headless/scripted_ui.h"
#include "qt/qt_test_support.h"

namespace talven::app {
namespace {

using namespace talven::qt::testing;

// Counts only the pixels of a grab of the widget that equal the colour exactly, so blended edge
// pixels are not counted.
int pixelsOf(QWidget* w, const QColor& color) {
    const QImage image = w->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color) ++count;
    return count;
}

// Builds 21 points at x = 0 to 20 with cp a Gaussian dip centred at x = 10: there cp = -dip (say
// -0.4), while at x = 0 the exponent is -100/8 and cp is near zero; since cp never exceeds zero,
// sqrt(1 - cp) stays real.
WallSeries series(const char* solver, double dip) {
    WallSeries s{solver, {}};
    for (int k = 0; k <= 20; ++k) {
        const double x = k, cp = -dip * std::exp(-(x - 10) * (x - 10) / 8);
        s.points.push_back({x, x, 10, std::sqrt(1 - cp), cp});
    }
    return s;
}

class WallPressureWindowTest : public QtTest {
  protected:
    WallPressureWindowTest() : gui(&ui) { gui.start(); }
    // Declared before gui, so ui is constructed before Gui receives its address.
    ScriptedUi ui;
    Gui gui;
};

TEST_F(WallPressureWindowTest, ShownByTheModelWithOneCurvePerSolver) {
    WallPressureWindow* w = gui.wallPressureWindow.get();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    gui.wb.wallPressure.set({series("FD", 0.4)});
    gui.wb.wallPressure.show();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(w->windowTitle(), "Wall pressure");
    // The first series is expected in blue and a second one in red.
    const QColor blue(0, 0, 255), red(255, 0, 0);
    EXPECT_GT(pixelsOf(w, blue), 0);
    EXPECT_EQ(pixelsOf(w, red), 0);
    gui.wb.wallPressure.set({series("FD", 0.4), series("BE", 0.5)});
    EXPECT_GT(pixelsOf(w, red), 0);
    // Clearing the series must remove every curve pixel.
    gui.wb.wallPressure.clear();
    EXPECT_EQ(pixelsOf(w, blue), 0);
}

TEST_F(WallPressureWindowTest, TheDiffusersWallsInTheirOwnColours) {
    WallPressureWindow* w = gui.wallPressureWindow.get();
    // Wall series use palette colours rather than solver colours, so neither blue nor red may
    // appear.
    gui.wb.wallPressure.set({series(kWallUpper, 0.4), series(kWallLower, 0.2)});
    gui.wb.wallPressure.show();
    const QColor green = paletteQColor(kWallUpperColor), magenta = paletteQColor(kWallLowerColor);
    EXPECT_GT(pixelsOf(w, green), 0);
    EXPECT_GT(pixelsOf(w, magenta), 0);
    EXPECT_EQ(pixelsOf(w, QColor(0, 0, 255)), 0);
    EXPECT_EQ(pixelsOf(w, QColor(255, 0, 0)), 0);
}

}  // namespace
}  // namespace talven::app
