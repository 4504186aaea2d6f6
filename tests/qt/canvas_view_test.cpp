// The canvas fitted to its room: the display transform and its inverse, the wheel, panning and
// "Fit canvas", grab distances on a magnified display, the arrow keys, whole cell texts and
// pictures of the canvas, offscreen.
#include <gtest/gtest.h>
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QXmlStreamReader>
#include <cmath>
#include <string>

#include "app/gui.h"
#include "platform/headless/scripted_ui.h"
#include "platform/number_text.h"
#include "platform/qt/display_transform.h"
#include "qt/qt_test_support.h"

namespace talven::app {
namespace {

using namespace talven::qt::testing;
using qt::DisplayTransform;

// The designer's canvas frame: twips 120..8412 x 108..7680 (8292 x 7572).
const QRectF kFrame(QPointF(120, 108), QPointF(8412, 7680));

TEST(DisplayTransform, FitsTheCanvasCentredAndMapsBack) {
    struct Case {
        QSizeF widget;
        QPointF twips, pixel;  // worked out by hand
    };
    // 1000 x 600: the height decides, 600 / 7572 pixels a twip; the centre (4266, 3894) at
    // (500, 300); the left edge 4146 twips left of it at 500 - 4146 * 600 / 7572 = 171.4739.
    // 500 x 1000: the width decides, 500 / 8292; the centre at (250, 500); the top edge 3786
    // twips above it at 500 - 3786 * 500 / 8292 = 271.7077.
    const Case cases[] = {
        {{1000, 600}, {4266, 3894}, {500, 300}},         {{1000, 600}, {120, 108}, {171.4739, 0}},
        {{1000, 600}, {8412, 7680}, {828.5261, 600}},    {{500, 1000}, {120, 108}, {0, 271.7077}},
        {{500, 1000}, {4266 + 829.2, 3894}, {300, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.twips.x());
        DisplayTransform t;
        t.setWidgetSize(c.widget);
        t.setCanvas(kFrame);
        const QPointF p = t.toWidget(c.twips.x(), c.twips.y());
        EXPECT_NEAR(p.x(), c.pixel.x(), 1e-3);
        EXPECT_NEAR(p.y(), c.pixel.y(), 1e-3);
        const QPointF back = t.toTwips(p);
        EXPECT_NEAR(back.x(), c.twips.x(), 1e-6);
        EXPECT_NEAR(back.y(), c.twips.y(), 1e-6);
    }
    // Without a canvas rectangle: 15 twips a pixel from the corner.
    DisplayTransform plain;
    EXPECT_EQ(plain.toWidget(4500, 3000), QPointF(300, 200));
    EXPECT_EQ(plain.toTwips(QPointF(300, 200)), QPointF(4500, 3000));
}

TEST(DisplayTransform, ZoomKeepsThePointUnderThePointerAndStaysWithinOneTo64) {
    DisplayTransform t;
    t.setWidgetSize(QSizeF(1000, 600));
    t.setCanvas(kFrame);
    const double fit = t.scale();
    const QPointF pointer(250, 150);
    const QPointF under = t.toTwips(pointer);
    t.zoomAbout(pointer, 1.25);
    EXPECT_NEAR(t.magnification(), 1.25, 1e-12);
    EXPECT_NEAR(t.scale(), 1.25 * fit, 1e-12);
    EXPECT_NEAR(t.toWidget(under.x(), under.y()).x(), pointer.x(), 1e-9);
    EXPECT_NEAR(t.toWidget(under.x(), under.y()).y(), pointer.y(), 1e-9);
    for (int i = 0; i < 30; ++i) t.zoomAbout(pointer, 1.25);  // 1.25^31 is far beyond 64
    EXPECT_EQ(t.magnification(), 64.0);
    // Panning moves every point by the pointer's movement.
    const QPointF before = t.toWidget(4000, 4000);
    t.panBy(QPointF(12, -7));
    EXPECT_NEAR(t.toWidget(4000, 4000).x(), before.x() + 12, 1e-9);
    EXPECT_NEAR(t.toWidget(4000, 4000).y(), before.y() - 7, 1e-9);
    // Back out: the whole canvas again, centred.
    for (int i = 0; i < 40; ++i) t.zoomAbout(QPointF(900, 20), 0.8);
    EXPECT_EQ(t.magnification(), 1.0);
    EXPECT_EQ(t.toWidget(4266, 3894), QPointF(500, 300));
}

class CanvasView : public QtTest {
  protected:
    CanvasView() : gui(&ui) {
        gui.start();
        gui.window.showNormal();
        gui.window.resize(1200, 800);
        QCoreApplication::processEvents();
        d = &gui.wb.designer;
        c = gui.canvas;
    }
    QWidget* w(const Control& control) { return gui.binder.widgetFor(control); }
    void wheel(QPointF at, int delta) {
        QWheelEvent e(at, c->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(c, &e);
    }
    void key(QWidget* target, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, k, mods);
        QApplication::sendEvent(target, &up);
    }
    void clickAt(QPointF p) {
        press(c, p);
        release(c, p);
    }
    double cell(const TextBox& box) { return std::stod(box.text()); }

    ScriptedUi ui;
    Gui gui;
    Designer* d = nullptr;
    qt::QtCanvas* c = nullptr;
};

TEST_F(CanvasView, TheCanvasFillsTheRoomBesideThePanelAsTheFrameIsSized) {
    for (QSize size : {QSize(1024, 740), QSize(1900, 1040), QSize(800, 480)}) {
        SCOPED_TRACE(size.width());
        gui.window.resize(size);
        QCoreApplication::processEvents();
        const QSize room = gui.designerView->size();
        EXPECT_EQ(c->width() + gui.scroll->width(), room.width());
        EXPECT_EQ(c->height(), room.height());
        // The canvas frame touches two opposite edges of the canvas and is centred.
        const QRectF shown = c->transform().canvasInWidget();
        const bool wide = std::abs(shown.width() - c->width()) < 0.5;
        const bool high = std::abs(shown.height() - c->height()) < 0.5;
        EXPECT_TRUE(wide || high);
        EXPECT_NEAR(shown.center().x(), c->width() / 2.0, 0.5);
        EXPECT_NEAR(shown.center().y(), c->height() / 2.0, 0.5);
        // The panel keeps its layout: the toolbox stays whole inside it.
        EXPECT_EQ(gui.panel->width(), 806 - 568);  // twips 8520 .. 12090
        EXPECT_TRUE(gui.panel->rect().contains(
            w(d->Frame3)->geometry().translated(w(d->Frame3)->parentWidget()->pos())));
    }
}

TEST_F(CanvasView, AClickPlacesThePointTheReadOutShowedThereAtAnyMagnification) {
    const QPointF spots[] = {{300.4, 200.7}, {101, 455}, {640, 333}};
    int n = 0;
    for (int zoomNotches : {0, 3}) {
        for (QPointF p : spots) {
            SCOPED_TRACE(p.x() + 1000 * zoomNotches);
            hover(c, p);
            const std::string readOut = d->Label_x.caption();
            const size_t comma = readOut.find(" , ");
            ASSERT_NE(comma, std::string::npos) << readOut;
            const double rx = std::stod(readOut.substr(0, comma));
            const double ry = std::stod(readOut.substr(comma + 3));
            clickAt(p);
            ASSERT_EQ(d->doc().ctrlCount[1], n + 1);
            // The read-out has three decimals, the table more.
            EXPECT_NEAR(cell(d->xct[n]), rx, 0.0006);
            EXPECT_NEAR(cell(d->yct[n]), ry, 0.0006);
            const QPointF t = c->toTwips(p);
            EXPECT_FLOAT_EQ(d->doc().ctrlX[n][1], static_cast<float>(t.x()));
            EXPECT_FLOAT_EQ(d->doc().ctrlY[n][1], static_cast<float>(t.y()));
            ++n;
        }
        for (int i = 0; i < 3; ++i) wheel(QPointF(420, 260), 120);
    }
}

TEST_F(CanvasView, TheWheelMagnifiesAboutThePointerAndFitCanvasShowsTheWholeAgain) {
    const QPointF pointer(410.5, 270.25);
    const QPointF under = c->toTwips(pointer);
    wheel(pointer, 120);
    EXPECT_NEAR(c->transform().magnification(), 1.25, 1e-12);
    wheel(pointer, 240);  // two notches at once
    EXPECT_NEAR(c->transform().magnification(), 1.25 * 1.25 * 1.25, 1e-12);
    EXPECT_NEAR(c->toTwips(pointer).x(), under.x(), 1e-6);
    EXPECT_NEAR(c->toTwips(pointer).y(), under.y(), 1e-6);
    EXPECT_NEAR(d->hitScale(), 1.953125, 1e-6);
    // The zero axes follow the display: the vertical one over the origin's column.
    EXPECT_NEAR(w(d->line_x0)->geometry().center().x(), c->toWidget(d->line_x0.x1(), 0).x(), 1.0);

    QAction* fit = gui.fitCanvasAction;
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->shortcut(), QKeySequence(Qt::Key_Home));
    fit->trigger();
    EXPECT_EQ(c->transform().magnification(), 1.0);
    EXPECT_EQ(d->hitScale(), 1.0f);
    EXPECT_EQ(d->history().count(), 0);  // a view, not an undo step
}

TEST_F(CanvasView, TheMiddleButtonPansWithoutAddingAPoint) {
    wheel(QPointF(300, 300), 480);
    const QPointF before = c->toWidget(4266, 3894);
    press(c, QPointF(300, 300), Qt::MiddleButton);
    mouse(c, QEvent::MouseMove, QPointF(340, 290), Qt::NoButton, Qt::MiddleButton);
    release(c, QPointF(340, 290), Qt::MiddleButton);
    EXPECT_EQ(d->doc().ctrlCount[1], 0);
    EXPECT_NEAR(c->toWidget(4266, 3894).x(), before.x() + 40, 1e-6);
    EXPECT_NEAR(c->toWidget(4266, 3894).y(), before.y() - 10, 1e-6);
    // The left button still adds.
    clickAt(QPointF(300, 300));
    EXPECT_EQ(d->doc().ctrlCount[1], 1);
}

TEST_F(CanvasView, GrabDistancesShrinkOnAMagnifiedDisplay) {
    // A point at (4000, 4000); Drag mode takes it within 50 twips, at magnification m within
    // 50 / m twips, the same distance on the screen.
    clickAt(c->toWidget(4000, 4000));
    ASSERT_EQ(d->doc().ctrlCount[1], 1);
    const float px = d->doc().ctrlX[0][1], py = d->doc().ctrlY[0][1];
    click(w(d->chk_drag));
    struct Case {
        int notches;  // of the wheel, 1.25 each
        double off;   // twips right of the point
        bool caught;
    };
    // 1.25^6 = 3.8147: 50 / 3.8147 = 13.1 twips.
    const Case cases[] = {{0, 40, true}, {0, 60, false}, {6, 40, false}, {6, 10, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.notches * 1000 + k.off);
        gui.fitCanvasAction->trigger();
        if (k.notches) wheel(c->toWidget(px, py), 120 * k.notches);
        const QPointF at = c->toWidget(px + k.off, py);
        mouse(c, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(d->doc().dragArmed > 0, k.caught);
        release(c, at);
        d->doc().ctrlX[0][1] = px;  // a caught point followed the pointer
        d->doc().ctrlY[0][1] = py;
    }
}

TEST_F(CanvasView, ArrowKeysNudgeThePickedPointAsOneUndoStep) {
    clickAt(c->toWidget(4266 + 300, 3894 - 150));  // world (10, 5)
    c->setFocus();
    const double x0 = cell(d->xct[0]), y0 = cell(d->yct[0]);
    EXPECT_NEAR(x0, 10, 1e-4);
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        double dx, dy;
    };
    const Case cases[] = {{Qt::Key_Right, Qt::NoModifier, 0.1, 0},
                          {Qt::Key_Up, Qt::ShiftModifier, 0, 1},
                          {Qt::Key_Left, Qt::ControlModifier, -0.01, 0},
                          {Qt::Key_Down, Qt::NoModifier, 0, -0.1}};
    double x = x0, y = y0;
    for (const Case& k : cases) {
        key(c, k.key, k.mods);
        x += k.dx;
        y += k.dy;
        EXPECT_NEAR(cell(d->xct[0]), x, 2e-4);
        EXPECT_NEAR(cell(d->yct[0]), y, 2e-4);
        // The table widget and the pointer read-out show it too.
        EXPECT_EQ(static_cast<QLineEdit*>(w(d->xct[0]))->text().toStdString(), d->xct[0].text());
        EXPECT_NE(d->Label_x.caption().find(formatPattern(static_cast<float>(x), "###0.0##")),
                  std::string::npos)
            << d->Label_x.caption();
    }
    EXPECT_EQ(gui.wb.frame.mnu_undo.caption, "&Undo Nudge point");
    d->undo();
    EXPECT_NEAR(cell(d->xct[0]), x0, 1e-6);
    EXPECT_NEAR(cell(d->yct[0]), y0, 1e-6);
    EXPECT_EQ(gui.wb.frame.mnu_undo.caption, "&Undo Add point");

    // While a text cell has the focus, the arrows belong to it.
    auto* edit = static_cast<QLineEdit*>(w(d->xct[0]));
    edit->setFocus();
    edit->setCursorPosition(0);
    key(edit, Qt::Key_Right);
    EXPECT_EQ(edit->cursorPosition(), 1);
    EXPECT_NEAR(cell(d->xct[0]), x0, 1e-6);
}

TEST_F(CanvasView, ATableCellShowsItsWholeText) {
    clickAt(c->toWidget(120 + 30, 7680 - 30));  // near the bottom left corner
    d->xct[0].setText("-137.8667");
    d->yct[0].setText("-125.9333");
    QApplication::processEvents();
    for (const TextBox* box : {&d->xct[0], &d->yct[0]}) {
        auto* edit = static_cast<QLineEdit*>(w(*box));
        SCOPED_TRACE(box->text());
        EXPECT_EQ(edit->text().toStdString(), box->text());
        EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width() - 6);
        EXPECT_GE(edit->font().pixelSize(), 10) << "the panel's own face, not a smaller one";
    }
}

TEST_F(CanvasView, PicturesAreWrittenAsSvgAndPngAndCopied) {
    clickAt(c->toWidget(1500, 1500));
    clickAt(c->toWidget(4000, 6000));
    clickAt(c->toWidget(7000, 2000));
    QTemporaryDir dir;
    const std::string svg = (dir.path() + "/shape.svg").toStdString();
    const std::string png = (dir.path() + "/shape.png").toStdString();

    ui.files.push_back(ScriptedUi::answer(svg));
    gui.savePictureAction->trigger();
    QFile svgFile(QString::fromStdString(svg));
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svgFile);
    int lines = 0;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"line") ++lines;
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_GE(lines, 100);  // the curve's 100 segments at least

    ui.files.push_back(ScriptedUi::answer(png));
    ui.inputs.push_back("829");
    gui.savePictureAction->trigger();
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    // 829 pixels wide: 8292 x 7572 twips keep their shape, 829 * 7572 / 8292 = 757.0.
    EXPECT_EQ(image.size(), QSize(829, 757));
    // The curve (black) passes through its first point at (1500, 1500) twips, which is at
    // (829 / 8292) * (1500 - 120, 1500 - 108) = (138.0, 139.2) pixels.
    int black = 0;
    for (int y = 134; y <= 144; ++y)
        for (int x = 133; x <= 143; ++x) black += image.pixelColor(x, y) == QColor(0, 0, 0);
    EXPECT_GT(black, 0);
    // A width out of range is refused with a message, and nothing is written.
    ui.files.push_back(ScriptedUi::answer((dir.path() + "/wide.png").toStdString()));
    ui.inputs.push_back("70000");
    ui.shown.clear();
    EXPECT_FALSE(gui.savePicture());
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_FALSE(QFile::exists(dir.path() + "/wide.png"));

    QAction* copy = gui.copyPictureAction;
    EXPECT_EQ(copy->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    copy->trigger();
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_NEAR(copied.width() / copied.devicePixelRatio(), c->transform().canvasInWidget().width(),
                1.0);
}

}  // namespace
}  // namespace talven::app
