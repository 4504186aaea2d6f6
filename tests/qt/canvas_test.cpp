// The designer's Qt canvas: drawing in twips lands on the right pixels of a persistent image, and
// mouse input comes back in twips; the key preview of the designer window.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <string>
#include <vector>

#include "platform/qt/key_preview.h"
#include "platform/qt/qt_canvas.h"
#include "qt/qt_test_support.h"

namespace talven::qt {
namespace {

using namespace talven::qt::testing;

const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 128);

class CanvasTest : public QtTest {
  protected:
    CanvasTest() {
        app();
        canvas.resize(200, 150);
        canvas.show();
    }
    QtCanvas canvas;
};

TEST_F(CanvasTest, DrawsTwipsAsPixelsInPaletteColours) {
    // 15 twips a pixel: (150, 300) - (1500, 300) is the row y = 20 from x = 10 to x = 100.
    canvas.line(150, 300, 1500, 300, 12);
    // Radius 150 twips = 10 pixels around (50, 80).
    canvas.circle(750, 1200, 150, 1);
    const QImage& img = canvas.image();
    EXPECT_EQ(img.pixelColor(10, 20), kRed);
    EXPECT_EQ(img.pixelColor(55, 20), kRed);
    EXPECT_EQ(img.pixelColor(100, 20), kRed);
    EXPECT_EQ(img.pixelColor(55, 21), kWhite);  // one pixel wide
    EXPECT_EQ(img.pixelColor(101, 20), kWhite);
    EXPECT_EQ(img.pixelColor(50, 70), kBlue);   // top of the outline
    EXPECT_EQ(img.pixelColor(60, 80), kBlue);   // right of it
    EXPECT_EQ(img.pixelColor(50, 80), kWhite);  // outline only
}

TEST_F(CanvasTest, KeepsItsDrawingWhenRepaintedAndClearRemovesIt) {
    canvas.line(0, 750, 2985, 750, 2);
    // A repaint (the window uncovered) shows the kept image, not an empty ground.
    QImage shown = canvas.grab().toImage();
    EXPECT_EQ(shown.pixelColor(70, 50), QColor(0, 128, 0));
    canvas.hide();
    canvas.show();
    shown = canvas.grab().toImage();
    EXPECT_EQ(shown.pixelColor(70, 50), QColor(0, 128, 0));

    canvas.clear();
    EXPECT_EQ(canvas.image().pixelColor(70, 50), kWhite);
    EXPECT_EQ(canvas.grab().toImage().pixelColor(70, 50), kWhite);
}

TEST_F(CanvasTest, DrawingBeforeTheWidgetIsShownIsKept) {
    QtCanvas early;
    early.reserve(QSize(300, 200));
    early.line(3000, 1500, 3000, 2250, 12);  // x = 200, y 100..150
    early.resize(300, 200);
    early.show();
    EXPECT_EQ(early.grab().toImage().pixelColor(200, 120), kRed);
}

TEST_F(CanvasTest, MouseEventsArriveInTwipsWithTheButtonState) {
    struct Call {
        char what;
        int button;
        float x, y;
    };
    std::vector<Call> calls;
    canvas.onMouseDown = [&](int b, float x, float y) { calls.push_back({'d', b, x, y}); };
    canvas.onMouseMove = [&](int b, float x, float y) { calls.push_back({'m', b, x, y}); };
    canvas.onMouseUp = [&](int b, float x, float y) { calls.push_back({'u', b, x, y}); };

    press(&canvas, QPoint(30, 40));
    hover(&canvas, QPoint(31, 42), Qt::LeftButton);
    release(&canvas, QPoint(31, 42));
    hover(&canvas, QPoint(7, 9));
    press(&canvas, QPoint(7, 9), Qt::RightButton);

    ASSERT_EQ(calls.size(), 5u);
    const Call expected[] = {{'d', 1, 450, 600},
                             {'m', 1, 465, 630},
                             {'u', 1, 465, 630},
                             {'m', 0, 105, 135},
                             {'d', 2, 105, 135}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(calls[i].what, expected[i].what) << i;
        EXPECT_EQ(calls[i].button, expected[i].button) << i;
        EXPECT_FLOAT_EQ(calls[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(calls[i].y, expected[i].y) << i;
    }
}

TEST(KeyPreview, EveryKeyInTheWindowIsSeenOnceAndFirst) {
    app();
    QWidget window;
    auto* root = new QWidget(&window);
    auto* child = new QWidget(root);  // ignores keys: they travel up to root and window
    auto* edit = new QLineEdit(root);
    QWidget outside;
    std::string seen;
    KeyPreview preview(root, [&](char c) {
        seen += c;
        return c == 'q';
    });
    type(child, QStringLiteral("ab"));
    type(edit, QStringLiteral("cq"));
    type(&outside, QStringLiteral("x"));
    EXPECT_EQ(seen, "abcq");
    EXPECT_EQ(edit->text(), "c");  // the swallowed "q" never reached the box
}

}  // namespace
}  // namespace talven::qt
