// Desktop habits of the Qt program, offscreen: menu shortcuts, the Edit menu's Undo/Redo and the
// caption following the history, tooltips, the drawing kept inside the canvas frame, recent
// files and the frame's place kept in the (test mode) settings, the recovery file on closing.
#include <gtest/gtest.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardPaths>

#include <filesystem>

#include "app/gui.h"
#include "platform/headless/scripted_ui.h"
#include "qt/qt_test_support.h"

namespace talven::app {
namespace {

using namespace talven::qt::testing;

class DesktopTest : public QtTest {
  protected:
    DesktopTest() {
        // Every test starts from empty settings (Qt's test folders) and no recovery file.
        QSettings(QStringLiteral("TALVEN"), QStringLiteral("TALVEN")).clear();
        gui = std::make_unique<Gui>(&ui);
        std::filesystem::remove(gui->wb.recoveryFile());
        gui->start();
        d = &gui->wb.designer;
        f = &gui->wb.frame;
    }
    ~DesktopTest() override {
        gui.reset();
        QSettings(QStringLiteral("TALVEN"), QStringLiteral("TALVEN")).clear();
    }
    QAction* action(const MenuItem& item) { return gui->binder.actionFor(item); }
    void addPoint(QPoint pixel) {
        press(gui->canvas, pixel);
        release(gui->canvas, pixel);
    }

    ScriptedUi ui;
    std::unique_ptr<Gui> gui;
    Designer* d = nullptr;
    MainFrame* f = nullptr;
};

TEST_F(DesktopTest, SettingsAndRecoveryLiveInTheTestFoldersOnly) {
    EXPECT_NE(gui->settings().fileName().indexOf(QStringLiteral("qttest")), -1)
        << gui->settings().fileName().toStdString();
    EXPECT_NE(QString::fromStdString(gui->wb.recoveryFolder).indexOf(QStringLiteral("qttest")), -1)
        << gui->wb.recoveryFolder;
}

TEST_F(DesktopTest, MenuItemsCarryTheUsualShortcuts) {
    struct Row {
        const MenuItem& item;
        QList<QKeySequence> keys;
    };
    const Row rows[] = {
        {f->mnu_open, {QKeySequence(Qt::CTRL | Qt::Key_O)}},
        {f->mnu_save, {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {f->mnu_exit, {QKeySequence(Qt::CTRL | Qt::Key_Q)}},
        {f->mnu_undo, {QKeySequence(Qt::CTRL | Qt::Key_Z)}},
        {f->mnu_redo,
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item.name);
        ASSERT_NE(action(r.item), nullptr);
        EXPECT_EQ(action(r.item)->shortcuts(), r.keys);
    }
}

TEST_F(DesktopTest, UndoKeysInATableCellAreLeftToTheEditMenu) {
    addPoint(QPoint(300, 200));
    auto* cell = qobject_cast<QLineEdit*>(gui->binder.widgetFor(d->xct[0]));
    ASSERT_NE(cell, nullptr);
    for (auto keys :
         {QKeyCombination(Qt::CTRL, Qt::Key_Z), QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z)}) {
        QKeyEvent e(QEvent::ShortcutOverride, keys.key(), keys.keyboardModifiers());
        e.setAccepted(false);
        QApplication::sendEvent(cell, &e);
        EXPECT_FALSE(e.isAccepted());  // not taken by the box: the menu's shortcut runs
    }
    // Other editing keys stay the box's own.
    QKeyEvent copy(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier);
    copy.setAccepted(false);
    QApplication::sendEvent(cell, &copy);
    EXPECT_TRUE(copy.isAccepted());
}

TEST_F(DesktopTest, CtrlQIsNotTheQuitKey) {
    // Ctrl+Q arrives with the control character as its text: the designer does not quit at once
    // (the menu's shortcut asks first); a plain "q" still does.
    QKeyEvent ctrlQ(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("\x11"));
    QApplication::sendEvent(gui->canvas, &ctrlQ);
    EXPECT_FALSE(ui.quitRequested);
    type(gui->canvas, QStringLiteral("q"));
    EXPECT_TRUE(ui.quitRequested);
}

TEST_F(DesktopTest, EditMenuAndCaptionFollowTheHistory) {
    QAction* undo = action(f->mnu_undo);
    QAction* redo = action(f->mnu_redo);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(gui->window.windowTitle(), "  TALVEN");

    addPoint(QPoint(300, 200));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), "&Undo Add point");
    EXPECT_EQ(gui->window.windowTitle(), "  TALVEN *");

    undo->trigger();
    EXPECT_EQ(d->doc().ctrlCount[1], 0);
    EXPECT_FALSE(gui->binder.widgetFor(d->xct[0])->isVisible());
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_EQ(redo->text(), "&Redo Add point");
    EXPECT_EQ(gui->window.windowTitle(), "  TALVEN");

    redo->trigger();
    EXPECT_EQ(d->doc().ctrlCount[1], 1);
    EXPECT_TRUE(gui->binder.widgetFor(d->xct[0])->isVisible());
}

TEST_F(DesktopTest, ToolboxControlsShowTheirTipAsTooltipAndStillInTheStatusLine) {
    for (const Control* c : {static_cast<const Control*>(&d->SSCommand4),
                             static_cast<const Control*>(&d->SSCommand14[0]),
                             static_cast<const Control*>(&d->txt_xscale)}) {
        SCOPED_TRACE(c->name());
        EXPECT_EQ(gui->binder.widgetFor(*c)->toolTip().toStdString(), c->tip);
    }
    EXPECT_EQ(gui->binder.widgetFor(d->SSCommand4)->toolTip(), "Redraw");
    hover(gui->binder.widgetFor(d->SSCommand4), QPoint(5, 5));
    EXPECT_EQ(d->Label_x.caption(), "Redraw");
}

TEST_F(DesktopTest, TheDrawingStaysInsideTheCanvasFrame) {
    // The frame spans twips 120..8412 x 108..7680: pixels 8..560 x 7..511.
    const QColor white(255, 255, 255), black(0, 0, 0);
    gui->canvas->line(-3000, 3000, 15000, 3000, 0);  // pixel row 200, far beyond both sides
    gui->canvas->line(4500, -900, 4500, 9000, 0);    // pixel column 300, above and below
    const QImage& img = gui->canvas->image();
    EXPECT_EQ(img.pixelColor(100, 200), black);
    EXPECT_EQ(img.pixelColor(8, 200), black);
    EXPECT_EQ(img.pixelColor(560, 200), black);
    EXPECT_EQ(img.pixelColor(7, 200), white);
    EXPECT_EQ(img.pixelColor(561, 200), white);
    EXPECT_EQ(img.pixelColor(700, 200), white);  // right of the toolbox's left edge
    EXPECT_EQ(img.pixelColor(300, 7), black);
    EXPECT_EQ(img.pixelColor(300, 6), white);
    EXPECT_EQ(img.pixelColor(300, 511), black);
    EXPECT_EQ(img.pixelColor(300, 512), white);
}

TEST(FitInside, MovesAndShrinksAWindowOntoTheScreen) {
    const QRect screen(0, 0, 1600, 1000);
    struct Case {
        QRect in, out;
    };
    const Case cases[] = {
        {QRect(100, 50, 800, 600), QRect(100, 50, 800, 600)},       // inside: unchanged
        {QRect(1200, 700, 800, 600), QRect(800, 400, 800, 600)},    // hanging off right, bottom
        {QRect(-300, -40, 800, 600), QRect(0, 0, 800, 600)},        // off left and top
        {QRect(50, 50, 2000, 1200), QRect(0, 0, 1600, 1000)},       // larger than the screen
        {QRect(5000, 5000, 100, 100), QRect(1500, 900, 100, 100)},  // on a screen now gone
    };
    for (const Case& c : cases) EXPECT_EQ(fitInside(c.in, screen), c.out) << c.in.x();
    EXPECT_EQ(fitInside(QRect(1, 2, 3, 4), QRect()), QRect(1, 2, 3, 4));
}

TEST_F(DesktopTest, RecentFilesAndTheFramePlaceAreKeptBetweenRuns) {
    f->addRecentFile("/data/wing.bez");
    f->addRecentFile("/data/flap.bez");
    EXPECT_TRUE(action(f->mnu_recentFile[1])->isVisible());
    EXPECT_FALSE(action(f->mnu_recentFile[2])->isVisible());
    EXPECT_EQ(action(f->mnu_recentFile[0])->text(), "&1 /data/flap.bez");
    gui->window.showNormal();
    gui->window.setGeometry(QRect(40, 30, 700, 500));
    gui->saveSettings();

    // The next run.
    ScriptedUi ui2;
    Gui next(&ui2);
    next.start();
    EXPECT_EQ(next.wb.frame.recentFiles(),
              (std::vector<std::string>{"/data/flap.bez", "/data/wing.bez"}));
    EXPECT_TRUE(next.binder.actionFor(next.wb.frame.mnu_recentFile[1])->isVisible());
    EXPECT_FALSE(next.window.isMaximized());
    EXPECT_EQ(next.window.geometry().size(), QSize(700, 500));
}

TEST_F(DesktopTest, ClosingTheFrameWritesUnsavedCurvesToTheRecoveryFile) {
    const std::string recovery = gui->wb.recoveryFile();
    ASSERT_FALSE(recovery.empty());
    addPoint(QPoint(300, 200));
    gui->window.close();
    EXPECT_TRUE(std::filesystem::exists(recovery));

    // The next start offers it after the about message; No removes it.
    ScriptedUi ui2;
    ui2.buttons = {button::kOk, button::kNo};
    Gui next(&ui2);
    next.start();
    ASSERT_EQ(ui2.shown.size(), 2u);
    EXPECT_EQ(ui2.shown[1].text.rfind("Restore the unsaved curves from ", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(recovery));
}

}  // namespace
}  // namespace talven::app
