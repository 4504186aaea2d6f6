// Binds window models to Qt widgets. One widget per control, placed at the control's twips
// geometry (15 twips a pixel) inside its frame, panel or tab page. Model changes reach the
// widgets through each control's viewObserver, with the widget's signals blocked; user input
// becomes model calls (typing sets the text box's text per keystroke, clicks click, a tab change
// sets the current page, pointer movement calls mouseMove for the tips). After every user input
// the widget is read back from its model, so a handler that rewrites what it just received is
// shown as the model holds it.
//
// The models must outlive the binder; the binder may outlive its widgets (Qt deletes them with
// their parents).
#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/controls.h"

class QAction;
class QMenu;
class QMenuBar;

namespace talven::qt {

class Binder {
  public:
    Binder();
    ~Binder();
    Binder(const Binder&) = delete;
    Binder& operator=(const Binder&) = delete;

    // Builds the widgets of the model's controls on container (the window's client area). The
    // container stays the caller's; its visibility is not touched.
    void bindControls(WindowModel& model, QWidget* container);

    // A top-level control placed on another widget than its window's client area, through a
    // mapping from window twips to that widget's pixels (a display transform); its ends are
    // kept within a few pixels of that widget. With widget null the control stays in its
    // parent and the mapping takes its twips there to the parent's pixels (a wider table cell).
    // Call before bindControls; replaceMapped() places such controls again.
    using TwipsMap = std::function<QPointF(double x, double y)>;
    void placeOn(const Control& control, QWidget* widget, TwipsMap map);
    void replaceMapped();

    // Lets the widget follow the model's visibility (shown maximised when asked) and caption.
    void bindWindow(WindowModel& model, QWidget* window, bool maximised = false);

    // A dialog model as a separate top-level window of the model's client size, owned by the
    // owner set below, with its controls bound; shown and hidden as the model says, never
    // destroyed by closing it (closing hides the model). Returns the window.
    QWidget* bindDialog(WindowModel& model);
    void setDialogOwner(QWidget* owner) { dialogOwner_ = owner; }

    // Builds the menus of a menu bar from MenuItem trees: captions with & accelerators, "-" for
    // separators, enabled and checked states kept in sync, a triggered item clicks its model.
    void bindMenuBar(QMenuBar* bar, const std::vector<MenuItem*>& menus);

    QWidget* widgetFor(const Control& control) const;
    QWidget* windowFor(const WindowModel& model) const;
    QAction* actionFor(const MenuItem& item) const;

    // Reads every bound control, menu item and window back from its model.
    void syncAll();

  private:
    struct BoundControl;
    struct BoundMenu;
    struct BoundWindow;

    void createWidget(BoundControl& b, QWidget* container);
    void connectInput(BoundControl& b);
    void sync(BoundControl& b);
    void sync(BoundMenu& b);
    void sync(BoundWindow& b);
    void addMenuItems(QMenu* menu, const std::vector<MenuItem*>& items);
    BoundMenu& bindMenuItem(MenuItem& item, QAction* action, QMenu* menu);

    std::vector<std::unique_ptr<BoundControl>> controls_;
    std::unordered_map<const Control*, BoundControl*> byControl_;
    struct Placement {
        QPointer<QWidget> widget;
        TwipsMap map;
    };
    std::unordered_map<const Control*, Placement> placements_;
    std::vector<std::unique_ptr<BoundMenu>> menus_;
    std::vector<std::unique_ptr<BoundWindow>> windows_;
    QPointer<QWidget> dialogOwner_;
};

}  // namespace talven::qt
