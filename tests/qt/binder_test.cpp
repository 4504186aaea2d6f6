// The generic binding of window models to Qt widgets, on a small window of every control kind.
#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <string>
#include <vector>

#include "platform/qt/binder.h"
#include "platform/qt/twips.h"
#include "qt/qt_test_support.h"

namespace talven::qt {
namespace {

using namespace talven::qt::testing;

// A window with one control of each kind. The number box keeps its value within 0..135 by
// rewriting its own text, as the designer's table does.
struct TestWindow : WindowModel {
    // The frame the number box and the push button lie in, so their twips count from its corner:
    // 150 twips right of it is 10 pixels into the frame.
    talven::Frame box{"box", "Numbers"};
    TextBox number{"number", "0"};
    CheckBox check{"check", "Check"};
    // The trailing true starts A as the selected button of its pair.
    OptionButton optA{"optA", "A", true};
    OptionButton optB{"optB", "B"};
    Button push{"push", "Push"};
    Label status{"status", ""};
    Tabs tabs{"tabs", {"One", "Two"}};
    Label onPageTwo{"onPageTwo", "page two"};
    // 12 is the palette colour that the paint test reads back as red at pixel row 200.
    LineShape line{"line", 12, false};
    RectShape rect{"rect", 0, 8};
    Surface surface{"surface"};

    std::vector<std::string> received;  // texts the number box's handler saw
    // Each counter is raised by exactly one handler, so the tests can tell how often that handler
    // ran.
    int checkClicks = 0, optClicksA = 0, optClicksB = 0, pushes = 0, doubleClicks = 0;
    int tabClicks = 0;

    TestWindow() : WindowModel("test", "Test window") {
        // At 15 twips a pixel, 6000 x 4500 twips is the 400 x 300 that the dialog binding test
        // expects.
        geometry = {0, 0, 6000, 4500};
        box.geometry = {150, 150, 2400, 1500};
        add(box);
        number.geometry = {150, 300, 600, 270};
        number.parent = &box;
        add(number);
        check.geometry = {3000, 150, 1200, 255};
        add(check);
        optA.geometry = {3000, 450, 900, 255};
        optB.geometry = {3000, 750, 900, 255};
        // Both buttons share one group list, so selecting either one deselects the other, in the
        // model and in the widgets.
        optA.group = optB.group = {&optA, &optB};
        add(optA);
        add(optB);
        push.geometry = {150, 600, 900, 375};
        push.parent = &box;
        push.tip = "Push it";
        add(push);
        status.geometry = {150, 1800, 3000, 255};
        add(status);
        tabs.geometry = {3000, 1200, 2400, 1800};
        add(tabs);
        onPageTwo.geometry = {150, 600, 1200, 255};
        onPageTwo.parent = &tabs;
        // Page 1 is the second tab, "Two"; the geometry counts from the tab control's corner, not
        // the window's.
        onPageTwo.parentPage = 1;
        add(onPageTwo);
        // The line is given by its end points rather than a box: (150, 3000) to (1650, 3000) is
        // pixel row 200 from x = 10 to x = 110.
        line.setLine(150, 3000, 1650, 3000);
        add(line);
        rect.geometry = {150, 3300, 1500, 300};
        add(rect);
        surface.geometry = {3000, 3150, 1500, 1200};
        add(surface);

        number.onChange = [this] {
            received.push_back(number.text());
            // The handler runs for each keystroke and also for the model's own setText, so the
            // clamp re-enters it once with " 135"; atof skips the leading space and reads 135,
            // which is not above 135, so the re-entry ends there.
            if (std::atof(number.text().c_str()) > 135) number.setText(" 135");
        };
        number.onDoubleClick = [this] { ++doubleClicks; };
        check.onClick = [this] { ++checkClicks; };
        optA.onClick = [this] { ++optClicksA; };
        optB.onClick = [this] { ++optClicksB; };
        push.onClick = [this] { ++pushes; };
        // The push button's tip reaches the status label only while the pointer is over the
        // button; the frame's handler below resets the label to a blank.
        push.onMouseMove = [this] { status.setCaption(push.tip); };
        box.onMouseMove = [this] { status.setCaption(" "); };
        tabs.onClick = [this] { ++tabClicks; };
    }
};

class BinderTest : public QtTest {
  protected:
    BinderTest() {
        app();
        container.resize(400, 300);
        // The controls are bound before the container is shown, so every widget exists by its
        // first appearance.
        binder.bindControls(model, &container);
        container.show();
    }
    template <class W>
    W* widget(const Control& c) {
        // A control bound to a widget of another class gives nullptr and a failure that names the
        // control.
        auto* w = qobject_cast<W*>(binder.widgetFor(c));
        EXPECT_NE(w, nullptr) << c.name();
        return w;
    }

    TestWindow model;
    QWidget container;
    Binder binder;
};

TEST_F(BinderTest, WidgetsSitAtTheirTwipsPlacesInsideTheirParents) {
    struct Case {
        const Control* control;
        QRect pixels;
        const Control* parent;  // nullptr: the window
    };
    // Each rectangle is the twips geometry divided by 15: the number box {150, 300, 600, 270}
    // becomes {10, 20, 40, 18}, counted within the frame.
    const Case cases[] = {
        {&model.box, {10, 10, 160, 100}, nullptr},
        {&model.number, {10, 20, 40, 18}, &model.box},
        {&model.push, {10, 40, 60, 25}, &model.box},
        {&model.tabs, {200, 80, 160, 120}, nullptr},
    };
    for (const Case& c : cases) {
        QWidget* w = binder.widgetFor(*c.control);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), c.pixels) << c.control->name();
        QWidget* expectedParent = c.parent ? binder.widgetFor(*c.parent) : &container;
        EXPECT_EQ(w->parentWidget(), expectedParent) << c.control->name();
    }
    // A control on the second tab page lies on that page, at its place within the tab control.
    QWidget* onTwo = binder.widgetFor(model.onPageTwo);
    // The label's parent is the widget of page two, whose parent is the tab control's widget.
    EXPECT_EQ(onTwo->parentWidget()->parentWidget(), binder.widgetFor(model.tabs));
    // {150, 600, 1200, 255} twips over 15 gives {10, 40, 80, 17}, counted within the tab control.
    EXPECT_EQ(onTwo->geometry(), QRect(10, 40, 80, 17));
    // The line shape covers its line's box; the canvas under it still gets the mouse.
    QWidget* line = binder.widgetFor(model.line);
    EXPECT_TRUE(line->geometry().contains(QPoint(10, 200)));
    EXPECT_TRUE(line->geometry().contains(QPoint(110, 200)));
    EXPECT_TRUE(line->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(BinderTest, TypingRunsTheChangeHandlerPerKeystrokeAndShowsItsRewrite) {
    auto* edit = widget<QLineEdit>(model.number);
    edit->clear();  // the user empties the box first (the handler sees "")
    model.received.clear();
    // Typing sends one key at a time, so the handler sees each intermediate text.
    type(edit, "12.5");
    EXPECT_EQ(model.received, (std::vector<std::string>{"1", "12", "12.", "12.5"}));
    EXPECT_EQ(model.number.text(), "12.5");

    edit->selectAll();
    // With everything selected, the first key replaces "12.5" outright.
    type(edit, "200");
    // "2", "20", "200" -> the handler clamps "200" to " 135"; the widget shows the clamp.
    EXPECT_EQ(model.number.text(), " 135");
    EXPECT_EQ(edit->text(), " 135");
    // The last text the handler saw is the clamp itself, from the re-entry that setText caused.
    EXPECT_EQ(model.received.back(), " 135");
}

TEST_F(BinderTest, ModelChangesReachWidgetsWithoutEchoingBack) {
    auto* edit = widget<QLineEdit>(model.number);
    model.received.clear();
    model.number.setText("42");
    EXPECT_EQ(edit->text(), "42");
    EXPECT_EQ(model.received.size(), 1u);  // the model's own setter only

    auto* check = widget<QCheckBox>(model.check);
    model.check.setChecked(true);
    EXPECT_TRUE(check->isChecked());
    // Setting the state from code runs the click handler once, the same as the text setter above.
    EXPECT_EQ(model.checkClicks, 1);

    model.optB.setSelected(true);
    EXPECT_TRUE(widget<QRadioButton>(model.optB)->isChecked());
    EXPECT_FALSE(widget<QRadioButton>(model.optA)->isChecked());
    EXPECT_EQ(model.optClicksB, 1);

    model.status.setCaption("Ready");
    EXPECT_EQ(widget<QLabel>(model.status)->text(), "Ready");
    model.push.setCaption("Go");
    EXPECT_EQ(widget<QPushButton>(model.push)->text(), "Go");

    model.tabs.setCurrent(1);
    // The tab bar is looked up inside the bound widget, since the binder returns the tab control
    // as a whole.
    EXPECT_EQ(binder.widgetFor(model.tabs)->findChild<QTabBar*>()->currentIndex(), 1);
    EXPECT_TRUE(binder.widgetFor(model.onPageTwo)->isVisible());
    EXPECT_EQ(model.tabClicks, 1);

    model.status.setForeColor(12);
    // Palette entry 12 is pure red, the same colour as the line shape.
    EXPECT_EQ(widget<QLabel>(model.status)->palette().color(QPalette::WindowText),
              QColor(255, 0, 0));
    model.rect.setWidth(3000);  // the progress bar grows
    // 3000 twips over 15 twips a pixel gives 200 pixels.
    EXPECT_EQ(binder.widgetFor(model.rect)->width(), 200);
    model.push.setEnabled(false);
    EXPECT_FALSE(widget<QPushButton>(model.push)->isEnabled());
    model.check.setVisible(false);
    EXPECT_FALSE(widget<QCheckBox>(model.check)->isVisible());
}

TEST_F(BinderTest, ClicksOnWidgetsReachTheModels) {
    click(widget<QCheckBox>(model.check));
    EXPECT_TRUE(model.check.checked());
    EXPECT_EQ(model.checkClicks, 1);
    // A second click unchecks the box and runs the handler again.
    click(widget<QCheckBox>(model.check));
    EXPECT_FALSE(model.check.checked());
    EXPECT_EQ(model.checkClicks, 2);

    click(widget<QRadioButton>(model.optB));
    EXPECT_TRUE(model.optB.selected());
    EXPECT_FALSE(model.optA.selected());
    EXPECT_FALSE(widget<QRadioButton>(model.optA)->isChecked());
    EXPECT_EQ(model.optClicksB, 1);
    // Clicking the selected button again runs its handler and leaves it selected.
    click(widget<QRadioButton>(model.optB));
    EXPECT_TRUE(widget<QRadioButton>(model.optB)->isChecked());
    EXPECT_EQ(model.optClicksB, 2);

    click(widget<QPushButton>(model.push));
    EXPECT_EQ(model.pushes, 1);

    // A double click on the line edit reaches the text box's double-click handler, not a click
    // handler.
    doubleClick(widget<QLineEdit>(model.number));
    EXPECT_EQ(model.doubleClicks, 1);

    QTabBar* bar = binder.widgetFor(model.tabs)->findChild<QTabBar*>();
    // The click goes to the centre of the second tab's rectangle, in the tab bar's own
    // coordinates.
    click(bar, bar->tabRect(1).center());
    EXPECT_EQ(model.tabs.current(), 1);
    EXPECT_FALSE(binder.widgetFor(model.onPageTwo)->isHidden());
}

TEST_F(BinderTest, PointerMovementGivesTheTipOfTheControlUnderIt) {
    QWidget* push = binder.widgetFor(model.push);
    QWidget* box = binder.widgetFor(model.box);
    // (5, 5) lies on the push button, which sits inside the frame; both of them handle mouse
    // movement.
    hover(push, QPoint(5, 5));
    EXPECT_EQ(model.status.caption(), "Push it");  // the frame under it did not overwrite it
    // The push button covers x 10..70 and y 40..65 of the frame, so (150, 90) lies on the frame
    // alone.
    hover(box, QPoint(150, 90));
    EXPECT_EQ(model.status.caption(), " ");
}

TEST_F(BinderTest, HiddenControlsStayHiddenWhenTheWindowAppears) {
    TestWindow other;
    // The control is hidden before binding; a plain show() of the window would otherwise show
    // every child.
    other.check.setVisible(false);
    QWidget window;
    Binder b;
    b.bindControls(other, &window);
    window.show();
    EXPECT_FALSE(b.widgetFor(other.check)->isVisible());
    EXPECT_TRUE(b.widgetFor(other.number)->isVisible());
    other.check.setVisible(true);
    EXPECT_TRUE(b.widgetFor(other.check)->isVisible());
}

TEST_F(BinderTest, ShapesAndSurfacesPaintInPaletteColours) {
    // grab() renders the container and all its children into a picture.
    QImage shot = container.grab().toImage();
    // The line (palette 12) from (10, 200) to (110, 200); the rectangle filled grey (8) with a
    // black border at (10, 220, 100, 20).
    EXPECT_EQ(shot.pixelColor(60, 200), QColor(255, 0, 0));
    // (60, 230) lies inside the rectangle at (10, 220, 100, 20), away from its border.
    EXPECT_EQ(shot.pixelColor(60, 230), QColor(128, 128, 128));
    // x = 10 is the rectangle's left edge, where its border is drawn.
    EXPECT_EQ(shot.pixelColor(10, 230), QColor(0, 0, 0));

    // The surface replays what is drawn on it, on its white ground.
    model.surface.line(0, 300, 1500, 300, 9);
    // The centre (750, 900) twips is (50, 60) pixels within the surface, and the radius is 10
    // pixels, so the top of the outline is at surface row 50.
    model.surface.circle(750, 900, 150, 2);
    shot = container.grab().toImage();
    EXPECT_EQ(shot.pixelColor(200 + 50, 210 + 20), QColor(0, 0, 255));
    EXPECT_EQ(shot.pixelColor(200 + 50, 210 + 60 - 10), QColor(0, 128, 0));  // top of circle
    EXPECT_EQ(shot.pixelColor(200 + 50, 210 + 60), QColor(255, 255, 255));   // its centre
    model.surface.clear();
    shot = container.grab().toImage();
    EXPECT_EQ(shot.pixelColor(200 + 50, 210 + 20), QColor(255, 255, 255));
}

TEST(DialogBinding, DialogFollowsTheModelAndClosingHidesIt) {
    app();
    TestWindow model;
    QWidget owner;
    Binder binder;
    // The owner is given before bindDialog, which creates the dialog's window.
    binder.setDialogOwner(&owner);
    QWidget* window = binder.bindDialog(model);
    EXPECT_TRUE(window->isWindow());
    EXPECT_FALSE(window->isVisible());
    // The size comes from the model's 6000 x 4500 twips.
    EXPECT_EQ(window->size(), QSize(400, 300));
    model.show();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Test window");
    // Closing the window from Qt also clears the model's visible flag.
    window->close();
    EXPECT_FALSE(model.visible());
    EXPECT_FALSE(window->isVisible());
    model.show();  // the same window, with the same widgets, comes back
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(binder.widgetFor(model.number)->window(), window);
}

TEST(MenuBinding, MenusFollowTheModelsEnabledAndCheckedStates) {
    app();
    MenuItem file{"file", " &File "};
    MenuItem open{"open", "&Open"};
    // A caption of "-" becomes a separator, as the File menu's second action shows.
    MenuItem sep{"sep", "-"};
    MenuItem save{"save", "&Save"};
    MenuItem view{"view", "&View"};
    MenuItem curves{"curves", "Curves"};
    MenuItem colored{"colored", "Colored"};
    file.items = {&open, &sep, &save};
    view.items = {&curves, &colored};
    save.setEnabled(false);
    curves.setChecked(true);
    int opens = 0;
    open.onClick = [&] { ++opens; };
    // This handler flips its item's own check mark; the action has to show the state the model
    // holds after the handler has run.
    curves.onClick = [&] { curves.setChecked(!curves.checked()); };
    colored.onClick = [] {};  // does not change its check mark

    QMenuBar bar;
    Binder binder;
    // The bar gets one action for each top-level item, each carrying a submenu of that item's
    // entries.
    binder.bindMenuBar(&bar, {&file, &view});
    ASSERT_EQ(bar.actions().size(), 2);
    EXPECT_EQ(bar.actions()[0]->text(), " &File ");
    QMenu* fileMenu = bar.actions()[0]->menu();
    ASSERT_EQ(fileMenu->actions().size(), 3);
    EXPECT_TRUE(fileMenu->actions()[1]->isSeparator());

    QAction* saveAction = binder.actionFor(save);
    EXPECT_FALSE(saveAction->isEnabled());
    save.setEnabled(true);
    EXPECT_TRUE(saveAction->isEnabled());

    binder.actionFor(open)->trigger();
    EXPECT_EQ(opens, 1);

    QAction* curvesAction = binder.actionFor(curves);
    EXPECT_TRUE(curvesAction->isChecked());
    curvesAction->trigger();  // the handler unchecks it
    EXPECT_FALSE(curves.checked());
    EXPECT_FALSE(curvesAction->isChecked());
    curvesAction->trigger();
    EXPECT_TRUE(curvesAction->isChecked());

    QAction* coloredAction = binder.actionFor(colored);
    coloredAction->trigger();  // Qt's own toggling must not outlive the handler
    EXPECT_FALSE(coloredAction->isChecked());
    colored.setChecked(true);
    EXPECT_TRUE(coloredAction->isChecked());
    coloredAction->trigger();
    // The handler leaves the mark alone and the model says checked, so the action stays checked.
    EXPECT_TRUE(coloredAction->isChecked());
}

TEST(BinderLifetime, AModelOutlivingItsBinderNoLongerTalksToIt) {
    app();
    TestWindow model;
    {
        QWidget window;
        Binder binder;
        binder.bindControls(model, &window);
    }
    model.number.setText("7");  // no widget, no binder: nothing to tell
    model.check.setChecked(true);
    // The model's setters still keep its own state up to date.
    EXPECT_EQ(model.number.text(), "7");
}

}  // namespace
}  // namespace talven::qt
