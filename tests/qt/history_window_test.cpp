// The "Optimisation history" window: a run opens it through the workbench's history, and the
// picture follows the points the run records.
#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>

#include "app/gui.h"
#include "platform/headless/scripted_ui.h"
#include "qt/qt_test_support.h"

namespace talven::app {
namespace {

using namespace talven::qt::testing;

// Pixels of the curve's colour (bright blue) in the window's picture.
int bluePixels(QWidget* w) {
    const QImage image = w->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(0, 0, 255)) ++count;
    return count;
}

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

class HistoryWindowTest : public QtTest {
  protected:
    HistoryWindowTest() : gui(&ui) { gui.start(); }
    ScriptedUi ui;
    Gui gui;
};

TEST_F(HistoryWindowTest, ARunOpensItAndTheCurveGrowsWithTheRecords) {
    HistoryWindow* w = gui.historyWindow.get();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    gui.wb.history.clear();
    gui.wb.history.show();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Optimisation history");
    EXPECT_TRUE(w->isWindow());  // a window of its own beside the frame

    EXPECT_EQ(bluePixels(w), 0);
    gui.wb.history.record(1, 4);
    gui.wb.history.record(5, 2);
    const int early = bluePixels(w);
    EXPECT_GT(early, 0);
    gui.wb.history.record(40, 1);
    EXPECT_GT(bluePixels(w), early);

    // On screen the window repaints by itself when a point is recorded (the run's flush
    // delivers the paint).
    PaintCounter counter;
    w->installEventFilter(&counter);
    QApplication::processEvents();
    counter.paints = 0;
    gui.wb.history.record(41, 0.5f);
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    w->removeEventFilter(&counter);
}

}  // namespace
}  // namespace talven::app
