/*
 * Mirrors model controls, windows and menu items into Qt widgets and actions, and passes the
 * user's input back to the models. Each bound object is a heap record owned by one of three lists,
 * and its model's viewObserver calls sync on that record, which copies model state into the widget
 * under a signal blocker so the copy does not come back as input. Input handlers call the model
 * first and then resync, so the widget ends up showing whatever the model decided. A placement
 * registered with placeOn before bindControls can put a control on another widget through a
 * twips-to-pixels map.
 */
#include "platform/qt/binder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QTabBar>
#include <algorithm>
#include <cmath>

#include "platform/qt/icons.h"
#include "platform/qt/twips.h"

namespace talven::qt {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// A widget that reports pointer movement over itself and keeps the movement from reaching its
// container, so a frame's tip runs only where no control of it lies.
template <class W>
class Tracked : public W {
  public:
    // Forwards any constructor arguments to the wrapped widget; mouse tracking makes move events
    // arrive with no button pressed, which onPointerMove depends on.
    template <class... A>
    explicit Tracked(A&&... args) : W(std::forward<A>(args)...) {
        this->setMouseTracking(true);
    }
    // Empty until connectInput sets it; called on every pointer move over this widget.
    std::function<void()> onPointerMove;

  protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        if (onPointerMove) onPointerMove();
        W::mouseMoveEvent(event);
        // Accepting after the base handler stops Qt passing the move on to the parent, so an
        // enclosing control's handler does not fire as well.
        event->accept();
    }
};

// A text box shows its whole text: a text wider than the box is shown in a smaller face (down to
// 6 pixels), and one still too wide shows its beginning, where the sign and first digits are.
void fitTextToBox(QLineEdit* edit) {
    // Starts from the parent's font rather than the box's own, so a box shrunk for a long text
    // grows back when its text gets shorter.
    const QFont base = edit->parentWidget() ? edit->parentWidget()->font() : QApplication::font();
    const int room = edit->width() - 6;  // frame and inner margins
    QFont f = base;
    // Pixel-sized fonts step down one pixel at a time, point-sized ones half a point; a 10-pixel
    // font tries 9, 8, 7 and 6, and the loop stops at 6 even if the text is still too wide.
    const bool pixels = base.pixelSize() > 0;
    double size = pixels ? base.pixelSize() : base.pointSizeF();
    while (QFontMetrics(f).horizontalAdvance(edit->text()) > room && size > 6) {
        size -= pixels ? 1 : 0.5;
        if (pixels)
            f.setPixelSize(static_cast<int>(size));
        else
            f.setPointSizeF(size);
    }
    // Setting the font only when it differs spares a relayout on every sync.
    if (edit->font() != f) edit->setFont(f);
}

class TextBoxWidget : public Tracked<QLineEdit> {
  public:
    using Tracked<QLineEdit>::Tracked;
    std::function<void()> onDoubleClick;
    // Set by the textEdited handler around its model update, so sync leaves the cursor where the
    // user is typing.
    bool typing = false;  // the text changes by the user's keystroke

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QLineEdit::mouseDoubleClickEvent(event);
        // The base handler runs first, so the box's own double-click handling is done before the
        // model hears of it.
        if (onDoubleClick) onDoubleClick();
    }
    // Undo and redo keys belong to the program's history (Edit menu), not to the box's own
    // text history, which would bypass the model: let them through to the menu's shortcuts.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
                // Ignoring the override and reporting the event handled keeps the line edit from
                // claiming the key, so Qt offers it to the application's shortcuts.
                event->ignore();
                return true;
            }
        }
        return QLineEdit::event(event);
    }
};

// A tab control: a tab bar over pages that each cover the whole control, so that controls on a
// page keep their twips places relative to the tab control itself.
class TabsWidget : public Tracked<QWidget> {
  public:
    explicit TabsWidget(QWidget* parent) : Tracked<QWidget>(parent) {
        bar = new QTabBar(this);
        bar->setDrawBase(false);
        // Tabs keep their natural width instead of stretching over the control.
        bar->setExpanding(false);
        bar->setMouseTracking(true);
    }
    QTabBar* bar;
    std::vector<QWidget*> pages;

    // Only ever adds pages; each new one is lowered beneath its siblings so it does not cover the
    // tab bar or earlier children.
    void setPageCount(int n) {
        while (static_cast<int>(pages.size()) < n) {
            auto* page = new Tracked<QWidget>(this);
            page->lower();
            pages.push_back(page);
        }
        layoutPages();
    }
    void showPage(int current) {
        for (size_t i = 0; i < pages.size(); ++i)
            pages[i]->setVisible(static_cast<int>(i) == current);
        // Pages cover the whole control, bar area included, so the bar must be raised again to
        // stay clickable.
        bar->raise();
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        layoutPages();
        QWidget::resizeEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionTabWidgetFrame frame;
        frame.initFrom(this);
        int top = bar->sizeHint().height();
        // The frame starts one pixel above the bar's bottom edge so its top line meets the tabs.
        frame.rect = QRect(0, top - 1, width(), height() - top + 1);
        frame.tabBarSize = bar->sizeHint();
        frame.shape = QTabBar::RoundedNorth;
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, this);
    }

  private:
    void layoutPages() {
        // The bar is as wide as its hint but never wider than the control.
        bar->setGeometry(0, 0, std::min(width(), bar->sizeHint().width()),
                         bar->sizeHint().height());
        for (QWidget* page : pages) page->setGeometry(rect());
    }
};

// A mapped point kept within a few pixels of its parent's area: a magnified display puts the
// ends of a line far outside it.
QPoint clampedPointIn(const QPointF& p, const QWidget* parent) {
    // Clamps to 4 pixels outside each edge: on a 200-pixel-wide parent, x = -900 becomes -4 and x
    // = 1000 becomes 204; with no parent both axes are held to -4..4.
    const QSize s = parent ? parent->size() : QSize(0, 0);
    return QPoint(static_cast<int>(std::lround(std::clamp(p.x(), -4.0, s.width() + 4.0))),
                  static_cast<int>(std::lround(std::clamp(p.y(), -4.0, s.height() + 4.0))));
}

// Straight line in window coordinates; the widget covers the line's bounding box and lets the
// mouse through to what lies beneath.
class LineWidget : public QWidget {
  public:
    LineWidget(LineShape& model, QWidget* parent) : QWidget(parent), model_(model) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    // Through `map` (window twips to pixels of the parent) when given.
    void place(const Binder::TwipsMap* map, bool clamp) {
        // Unmapped, the end points are the model's twips turned straight into pixels; a map
        // replaces both.
        QPoint a(toPixels(model_.x1()), toPixels(model_.y1()));
        QPoint b(toPixels(model_.x2()), toPixels(model_.y2()));
        clamp_ = clamp;
        if (map) {
            a = clampedPoint((*map)(model_.x1(), model_.y1()));
            b = clampedPoint((*map)(model_.x2(), model_.y2()));
        }
        // One pixel of margin on each side keeps the stroke at the ends inside the widget; from_
        // and to_ are then relative to the box, so a = (10,20), b = (50,20) gives a box from
        // (9,19) to (51,21), from_ (1,1) and to_ (41,1).
        QRect box = QRect(a, b).normalized().adjusted(-1, -1, 1, 1);
        from_ = a - box.topLeft();
        to_ = b - box.topLeft();
        setGeometry(box);
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Width 0 is Qt's cosmetic one-pixel pen; the dash pattern {1, 2} draws one unit on and
        // two off.
        QPen pen(qColor(model_.color), 0);
        if (model_.dotted) pen.setDashPattern({1.0, 2.0});
        p.setPen(pen);
        p.drawLine(from_, to_);
    }

  private:
    QPoint clampedPoint(const QPointF& p) const {
        // Clamping applies only when the control is placed on another widget through a map.
        return clamp_ ? clampedPointIn(p, parentWidget()) : p.toPoint();
    }
    bool clamp_ = false;
    LineShape& model_;
    QPoint from_, to_;
};

// Rectangle shape: a border and an optional fill; transparent to the mouse.
class RectWidget : public QWidget {
  public:
    RectWidget(RectShape& model, QWidget* parent) : QWidget(parent), model_(model) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // A negative colour number means none: no fill, or no border.
        if (model_.fillColor >= 0) p.fillRect(rect(), qColor(model_.fillColor));
        if (model_.borderColor >= 0) {
            p.setPen(QPen(qColor(model_.borderColor), 0));
            p.setBrush(Qt::NoBrush);
            // Shrinking by one pixel keeps the right and bottom border lines inside the widget.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

  private:
    RectShape& model_;
};

// Replays a Surface's recorded drawing in palette colours.
class SurfaceWidget : public Tracked<QWidget> {
  public:
    SurfaceWidget(Surface& model, QWidget* parent) : Tracked<QWidget>(parent), model_(model) {
        // Every paint fills the whole rectangle with the background first, so Qt need not clear it
        // beforehand.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), qColor(model_.backgroundColor));
        // Remembers the last pen colour so the pen is rebuilt only where consecutive items change
        // colour.
        int color = -1;
        for (const Primitive& item : model_.recording().items) {
            if (item.color != color) {
                color = item.color;
                p.setPen(QPen(qColor(color), 0));
            }
            if (item.kind == Primitive::Line) {
                p.drawLine(QPoint(toPixels(item.x1), toPixels(item.y1)),
                           QPoint(toPixels(item.x2), toPixels(item.y2)));
            } else {
                // Every item that is not a line is drawn as a circle centred on (x1, y1) with x2
                // as its radius; a negative radius draws as 0.
                int r = std::max(toPixels(item.x2), 0);
                p.drawEllipse(QPoint(toPixels(item.x1), toPixels(item.y1)), r, r);
            }
        }
        // A thin sunken border, as picture boxes have.
        p.setPen(QPen(palette().color(QPalette::Mid), 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

  private:
    Surface& model_;
};

// A dialog's top-level window: closing it hides the model instead of destroying anything.
class DialogWindow : public QWidget {
  public:
    DialogWindow(WindowModel& model, QWidget* owner)
        : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                             Qt::WindowSystemMenuHint),
          model_(model) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        // Ignoring the close keeps the window; the model decides, and the window hides only if the
        // model then reports itself invisible, so a model that stays visible keeps the dialog
        // open.
        event->ignore();
        model_.hide();
        if (!model_.visible()) hide();
    }

  private:
    WindowModel& model_;
};

void applyColors(QWidget* w, ControlKind kind, int back, int fore) {
    QPalette pal;  // only the roles set below override what the widget inherits
    // Text boxes colour their Base and Text roles, buttons Button and ButtonText, every other kind
    // Window and WindowText.
    QPalette::ColorRole backRole = QPalette::Window, foreRole = QPalette::WindowText;
    if (kind == ControlKind::TextBox) {
        backRole = QPalette::Base;
        foreRole = QPalette::Text;
    } else if (kind == ControlKind::Button) {
        backRole = QPalette::Button;
        foreRole = QPalette::ButtonText;
    }
    if (back >= 0) pal.setColor(backRole, qColor(back));
    if (fore >= 0) {
        pal.setColor(foreRole, qColor(fore));
        // Check boxes and option buttons also get ButtonText, so their caption takes the fore
        // colour whichever of the two roles the style paints it with.
        if (kind == ControlKind::CheckBox || kind == ControlKind::OptionButton)
            pal.setColor(QPalette::ButtonText, qColor(fore));
    }
    w->setPalette(pal);
}

// The kinds that get autoFillBackground, which is what makes a Window-role back colour show on
// them.
bool fillsBackground(ControlKind kind) {
    switch (kind) {
        case ControlKind::Label:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
        case ControlKind::Frame:
        case ControlKind::Panel:
            return true;
        default:
            return false;
    }
}

}  // namespace

// One bound control; the QPointers turn null when Qt deletes the widget, which each sync checks
// before use.
struct Binder::BoundControl {
    Control* control;
    QPointer<QWidget> widget;
    QPointer<QWidget> container;  // the window's client area
    // Starting at -1, as for "no colour", means a control with neither colour never gets a palette
    // of its own.
    int back = -1, fore = -1;     // colours last given to the widget
};

struct Binder::BoundMenu {
    MenuItem* item;
    QPointer<QAction> action;
    // Null for plain actions and separators.
    QPointer<QMenu> menu;  // for items with sub-items
};

struct Binder::BoundWindow {
    WindowModel* model;
    QPointer<QWidget> window;
    bool maximised = false;
    // Keeps a dialog from being centred again each time it is shown.
    bool placed = false;  // shown at least once
};

Binder::Binder() = default;

Binder::~Binder() {
    // The observers capture this and raw record pointers, so they are cleared before those die.
    for (auto& b : controls_) b->control->viewObserver = nullptr;
    for (auto& m : menus_) m->item->viewObserver = nullptr;
    for (auto& w : windows_) w->model->viewObserver = nullptr;
}

void Binder::bindControls(WindowModel& model, QWidget* container) {
    // Where this window's records begin, so several windows can be bound into the same lists.
    size_t first = controls_.size();
    // Create every widget first, then place each in its parent: a control may name a parent that
    // comes later in the window's list.
    for (Control* c : model.controls()) {
        auto b = std::make_unique<BoundControl>();
        b->control = c;
        b->container = container;
        // Filled before any widget exists, so the parent lookup below finds a parent listed after
        // its child.
        byControl_[c] = b.get();
        controls_.push_back(std::move(b));
    }
    for (size_t i = first; i < controls_.size(); ++i) createWidget(*controls_[i], container);
    for (size_t i = first; i < controls_.size(); ++i) {
        BoundControl& b = *controls_[i];
        Control* c = b.control;
        QWidget* parent = container;
        auto placed = placements_.find(c);
        // A placement with a live widget wins over the control's own parent.
        if (placed != placements_.end() && placed->second.widget) parent = placed->second.widget;
        // Line shapes are placed in window coordinates, whatever holds them.
        if (c->kind() != ControlKind::LineShape && c->parent &&
            (placed == placements_.end() || !placed->second.widget)) {
            auto it = byControl_.find(c->parent);
            if (it != byControl_.end() && it->second->widget) {
                parent = it->second->widget;
                if (auto* tabs = dynamic_cast<TabsWidget*>(parent)) {
                    // A child goes onto the page named by parentPage; a page number outside the
                    // list leaves it on the tab control itself, seen with every page.
                    if (c->parentPage >= 0 && c->parentPage < static_cast<int>(tabs->pages.size()))
                        parent = tabs->pages[c->parentPage];
                }
            }
        }
        // Qt leaves a reparented widget hidden; sync below sets its visibility from the model.
        b.widget->setParent(parent);
        connectInput(b);
        // The record's address stays fixed while controls_ grows, because the vector holds
        // unique_ptrs.
        c->viewObserver = [this, ptr = &b] { sync(*ptr); };
        sync(b);
    }
    for (size_t i = first; i < controls_.size(); ++i)
        if (auto* tabs = dynamic_cast<TabsWidget*>(controls_[i]->widget.data())) tabs->bar->raise();
}

// Every widget starts in the container; bindControls reparents it afterwards.
void Binder::createWidget(BoundControl& b, QWidget* container) {
    Control* c = b.control;
    QWidget* w = nullptr;
    switch (c->kind()) {
        case ControlKind::Label: {
            auto* label = new Tracked<QLabel>(container);
            label->setTextFormat(Qt::PlainText);
            w = label;
            break;
        }
        case ControlKind::TextBox:
            w = new TextBoxWidget(container);
            break;
        case ControlKind::CheckBox:
            w = new Tracked<QCheckBox>(container);
            break;
        case ControlKind::OptionButton: {
            auto* radio = new Tracked<QRadioButton>(container);
            radio->setAutoExclusive(false);  // the model keeps its group exclusive
            w = radio;
            break;
        }
        case ControlKind::Button: {
            auto* button = new Tracked<QPushButton>(container);
            button->setFocusPolicy(Qt::TabFocus);
            w = button;
            break;
        }
        case ControlKind::Frame:
            w = new Tracked<QGroupBox>(container);
            break;
        case ControlKind::Panel: {
            auto* panel = new Tracked<QFrame>(container);
            panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
            panel->setLineWidth(1);
            w = panel;
            break;
        }
        case ControlKind::LineShape:
            w = new LineWidget(static_cast<LineShape&>(*c), container);
            break;
        case ControlKind::RectShape:
            w = new RectWidget(static_cast<RectShape&>(*c), container);
            break;
        case ControlKind::Tabs: {
            auto* tabs = new TabsWidget(container);
            auto& model = static_cast<Tabs&>(*c);
            for (const std::string& page : model.pages) tabs->bar->addTab(qs(page));
            tabs->setPageCount(static_cast<int>(model.pages.size()));
            tabs->setAutoFillBackground(true);
            w = tabs;
            break;
        }
        case ControlKind::Surface:
            w = new SurfaceWidget(static_cast<Surface&>(*c), container);
            break;
    }
    // The object name is the control's name, so widgets can be looked up by name.
    w->setObjectName(qs(c->name()));
    if (fillsBackground(c->kind())) w->setAutoFillBackground(true);
    b.widget = w;
}

void Binder::connectInput(BoundControl& b) {
    Control* c = b.control;
    QWidget* w = b.widget;
    BoundControl* bp = &b;
    // After the model handles input, the widget is set back to the model's state, which may differ
    // from what the user did.
    auto resync = [this, bp] { sync(*bp); };

    // TextBoxWidget matches Tracked<QLineEdit>; surfaces, tab controls and their pages match
    // Tracked<QWidget>; lines and rectangles match none, being transparent to the mouse.
    auto pointer = [c] { c->mouseMove(); };
    if (auto* t = dynamic_cast<Tracked<QLabel>*>(w)) t->onPointerMove = pointer;
    if (auto* t = dynamic_cast<Tracked<QLineEdit>*>(w)) t->onPointerMove = pointer;
    if (auto* t = dynamic_cast<Tracked<QCheckBox>*>(w)) t->onPointerMove = pointer;
    if (auto* t = dynamic_cast<Tracked<QRadioButton>*>(w)) t->onPointerMove = pointer;
    if (auto* t = dynamic_cast<Tracked<QPushButton>*>(w)) t->onPointerMove = pointer;
    if (auto* t = dynamic_cast<Tracked<QGroupBox>*>(w)) t->onPointerMove = pointer;
    if (auto* t = dynamic_cast<Tracked<QFrame>*>(w)) t->onPointerMove = pointer;
    if (auto* t = dynamic_cast<Tracked<QWidget>*>(w)) t->onPointerMove = pointer;
    // Pages cover the whole tab control, so they need the handler as well.
    if (auto* tabs = dynamic_cast<TabsWidget*>(w))
        for (QWidget* page : tabs->pages)
            static_cast<Tracked<QWidget>*>(page)->onPointerMove = pointer;

    switch (c->kind()) {
        case ControlKind::TextBox: {
            auto* edit = static_cast<TextBoxWidget*>(w);
            auto* model = static_cast<TextBox*>(c);
            QObject::connect(edit, &QLineEdit::textEdited, edit,
                             [edit, model, resync](const QString& text) {
                                 // The flag is raised only for this update, so the cursor stays
                                 // put while the user types but jumps to the start for texts the
                                 // program writes.
                                 edit->typing = true;
                                 model->setText(text.toStdString());
                                 resync();
                                 edit->typing = false;
                             });
            edit->onDoubleClick = [model, resync] {
                model->doubleClick();
                resync();
            };
            break;
        }
        case ControlKind::CheckBox: {
            auto* model = static_cast<CheckBox*>(c);
            // clicked comes only from the user, not from setChecked in sync; the resync then shows
            // whatever check state the model chose.
            QObject::connect(static_cast<QCheckBox*>(w), &QCheckBox::clicked, w, [model, resync] {
                model->click();
                resync();
            });
            break;
        }
        case ControlKind::OptionButton: {
            auto* model = static_cast<OptionButton*>(c);
            QObject::connect(static_cast<QRadioButton*>(w), &QRadioButton::clicked, w,
                             [this, model, resync] {
                                 model->click();
                                 resync();
                                 // The model keeps the group exclusive, so each member is resynced
                                 // to show which one is now selected.
                                 for (OptionButton* o : model->group) {
                                     auto it = byControl_.find(o);
                                     if (it != byControl_.end()) sync(*it->second);
                                 }
                             });
            break;
        }
        case ControlKind::Button: {
            auto* model = static_cast<Button*>(c);
            QObject::connect(static_cast<QPushButton*>(w), &QPushButton::clicked, w,
                             [model, resync] {
                                 model->click();
                                 resync();
                             });
            break;
        }
        case ControlKind::Tabs: {
            auto* model = static_cast<Tabs*>(c);
            auto* tabs = static_cast<TabsWidget*>(w);
            QObject::connect(tabs->bar, &QTabBar::currentChanged, tabs, [model, resync](int index) {
                // The bar reports -1 when it has no current tab; the model is left unchanged then,
                // and the resync shows the model's page.
                if (index >= 0) model->setCurrent(index);
                resync();
            });
            break;
        }
        default:
            break;
    }
}

void Binder::sync(BoundControl& b) {
    QWidget* w = b.widget;
    if (!w) return;
    Control* c = b.control;
    // Blocks the widget's signals while its state is set, so setChecked or setText cannot come
    // back into the model.
    QSignalBlocker block(w);

    auto placed = placements_.find(c);
    const TwipsMap* map = placed != placements_.end() ? &placed->second.map : nullptr;
    // Clamping needs a live widget to clamp within; a map without one draws unclamped.
    const bool clamp = map && placed->second.widget;
    if (c->kind() == ControlKind::LineShape) {
        static_cast<LineWidget*>(w)->place(map, clamp);
    } else {
        QRect g = toPixels(c->geometry);
        if (map) {
            const Geometry& m = c->geometry;
            const QPointF a = (*map)(m.left, m.top);
            const QPointF b = (*map)(m.left + m.width, m.top + m.height);
            // QRect's bottom-right corner is inclusive, hence minus one: mapped corners (10,10)
            // and (110,40) give a 100 by 30 rectangle from (10,10) to (109,39).
            g = clamp ? QRect(clampedPointIn(a, w->parentWidget()),
                              clampedPointIn(b, w->parentWidget()) - QPoint(1, 1))
                      : QRect(a.toPoint(), b.toPoint() - QPoint(1, 1));
        }
        if (w->geometry() != g) w->setGeometry(g);
    }
    if (w->isEnabled() != c->enabled()) w->setEnabled(c->enabled());
    // Compared with the colours last applied, not with the widget's palette, which also holds
    // inherited roles.
    if (b.back != c->backColor() || b.fore != c->foreColor()) {
        b.back = c->backColor();
        b.fore = c->foreColor();
        applyColors(w, c->kind(), b.back, b.fore);
    }
    // A control's tip is also its hover tooltip (the status line shows it as well).
    QString tip = qs(c->tip);
    if (w->toolTip() != tip) w->setToolTip(tip);

    switch (c->kind()) {
        case ControlKind::Label: {
            auto* label = static_cast<QLabel*>(w);
            auto& m = static_cast<Label&>(*c);
            Qt::Alignment align = (m.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
            if (label->alignment() != align) label->setAlignment(align);
            QString text = qs(m.caption());
            if (label->text() != text) label->setText(text);
            break;
        }
        case ControlKind::TextBox: {
            auto* edit = static_cast<QLineEdit*>(w);
            QString text = qs(static_cast<TextBox&>(*c).text());
            if (edit->text() != text) {
                edit->setText(text);
                // A text written by the program shows its beginning, where the sign is.
                if (!static_cast<TextBoxWidget*>(edit)->typing) edit->setCursorPosition(0);
            }
            // Refitted on every sync, since the text or the box's width may have changed.
            fitTextToBox(edit);
            break;
        }
        case ControlKind::CheckBox: {
            auto* box = static_cast<QCheckBox*>(w);
            auto& m = static_cast<CheckBox&>(*c);
            QString text = qs(m.caption());
            if (box->text() != text) box->setText(text);
            if (box->isChecked() != m.checked()) box->setChecked(m.checked());
            break;
        }
        case ControlKind::OptionButton: {
            auto* radio = static_cast<QRadioButton*>(w);
            auto& m = static_cast<OptionButton&>(*c);
            QString text = qs(m.caption());
            if (radio->text() != text) radio->setText(text);
            if (radio->isChecked() != m.selected()) radio->setChecked(m.selected());
            break;
        }
        case ControlKind::Button: {
            auto* button = static_cast<QPushButton*>(w);
            auto& m = static_cast<Button&>(*c);
            QString text = qs(m.caption());
            // Buttons with a tool icon show no text; the caption goes to toolPixmap instead.
            QString shown = hasToolIcon(m.icon) ? QString() : text;
            if (button->text() != shown) button->setText(shown);
            if (hasToolIcon(m.icon)) {
                QString key = qs(m.icon) + QLatin1Char('|') + text;
                // The icon is rebuilt only when the icon name or the caption changes.
                if (button->property("talvenIcon").toString() != key) {
                    // Six pixels of margin, at least 8 and at most 24: a 30 by 20 button gets a
                    // 14-pixel icon.
                    QSize size(std::max(w->width() - 6, 8), std::max(w->height() - 6, 8));
                    int side = std::min({size.width(), size.height(), 24});
                    button->setIcon(QIcon(toolPixmap(m.icon, side, text)));
                    button->setIconSize(QSize(side, side));
                    button->setProperty("talvenIcon", key);
                }
            }
            break;
        }
        case ControlKind::Frame: {
            auto* box = static_cast<QGroupBox*>(w);
            QString text = qs(static_cast<Frame&>(*c).caption);
            if (box->title() != text) box->setTitle(text);
            break;
        }
        case ControlKind::Tabs: {
            auto* tabs = static_cast<TabsWidget*>(w);
            auto& m = static_cast<Tabs&>(*c);
            // Runs to the shorter of the model's page list and the bar's tab count.
            for (size_t i = 0; i < m.pages.size() && static_cast<int>(i) < tabs->bar->count(); ++i)
                if (tabs->bar->tabText(static_cast<int>(i)) != qs(m.pages[i]))
                    tabs->bar->setTabText(static_cast<int>(i), qs(m.pages[i]));
            // setCurrentIndex signals from the bar, which the blocker on the tab control does not
            // cover.
            QSignalBlocker blockBar(tabs->bar);
            if (tabs->bar->currentIndex() != m.current()) tabs->bar->setCurrentIndex(m.current());
            tabs->showPage(m.current());
            break;
        }
        case ControlKind::RectShape:
        case ControlKind::Surface:
            w->update();
            break;
        default:
            break;
    }
    // A child never shown or hidden explicitly would appear with its parent: always say it.
    if (!w->testAttribute(Qt::WA_WState_ExplicitShowHide) || w->isHidden() == c->visible())
        w->setVisible(c->visible());
}

void Binder::placeOn(const Control& control, QWidget* widget, TwipsMap map) {
    // Replaces any earlier placement of the same control; the parent takes effect at bindControls,
    // the map at each sync.
    placements_[&control] = Placement{widget, std::move(map)};
}

// Resyncs every placed control that has a bound widget, so its geometry follows its current map.
void Binder::replaceMapped() {
    for (auto& [control, placement] : placements_) {
        auto it = byControl_.find(control);
        if (it != byControl_.end()) sync(*it->second);
    }
}

void Binder::bindWindow(WindowModel& model, QWidget* window, bool maximised) {
    auto b = std::make_unique<BoundWindow>();
    b->model = &model;
    b->window = window;
    b->maximised = maximised;
    BoundWindow* bp = b.get();
    windows_.push_back(std::move(b));
    // The window's visibility and title then follow the model.
    model.viewObserver = [this, bp] { sync(*bp); };
    sync(*bp);
}

QWidget* Binder::bindDialog(WindowModel& model) {
    auto* window = new DialogWindow(model, dialogOwner_);
    window->setObjectName(qs(model.name));
    // Closing never destroys the window; DialogWindow's close handler only hides it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QSize size(toPixels(model.geometry.width), toPixels(model.geometry.height));
    if (size.isEmpty()) {
        // No size given: wide and high enough for the controls.
        for (const Control* c : model.controls()) {
            // Only controls directly on the window count; the size is 8 pixels beyond the lowest
            // right and bottom edges, so a control ending at pixel 199 across and 99 down gives
            // 208 by 108.
            if (c->parent) continue;
            QRect g = toPixels(c->geometry);
            size = size.expandedTo(QSize(g.right() + 8, g.bottom() + 8));
        }
    }
    // Never smaller than 40 by 20 pixels.
    window->setFixedSize(size.expandedTo(QSize(40, 20)));
    if (model.backColor >= 0) {
        QPalette pal;
        pal.setColor(QPalette::Window, qColor(model.backColor));
        window->setPalette(pal);
        window->setAutoFillBackground(true);
    }
    // With neither left nor top positive the position is left alone, and the first sync centres
    // the dialog over its owner.
    if (model.geometry.left > 0 || model.geometry.top > 0)
        window->move(toPixels(model.geometry.left), toPixels(model.geometry.top));
    // Controls are bound first, so the window's first sync shows them too.
    bindControls(model, window);
    bindWindow(model, window);
    return window;
}

void Binder::sync(BoundWindow& b) {
    QWidget* w = b.window;
    if (!w) return;
    QString title = qs(b.model->caption);
    // Only a top-level window shows a title.
    if (w->isWindow() && w->windowTitle() != title) w->setWindowTitle(title);
    if (b.model->visible()) {
        if (w->isHidden()) {
            // A dialog without a place of its own first appears over the middle of its owner.
            if (w->isWindow() && !b.placed && !b.maximised && b.model->geometry.left <= 0 &&
                b.model->geometry.top <= 0 && w->parentWidget()) {
                QWidget* owner = w->parentWidget()->window();
                QRect area = owner->frameGeometry();
                w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
            }
            b.placed = true;
            if (b.maximised) {
                // Without a window manager "maximised" means nothing: fill the screen then.
                if (QScreen* screen = w->screen()) w->setGeometry(screen->availableGeometry());
                w->showMaximized();
            } else
                w->show();
        }
        // Runs on every sync while the model is visible, not only when the window first appears.
        if (w->isWindow()) {
            w->raise();
            w->activateWindow();
        }
    } else if (!w->isHidden()) {
        w->hide();
    }
}

void Binder::bindMenuBar(QMenuBar* bar, const std::vector<MenuItem*>& menus) {
    for (MenuItem* item : menus) {
        QMenu* menu = bar->addMenu(qs(item->caption));
        menu->setObjectName(qs(item->name));
        BoundMenu& b = bindMenuItem(*item, menu->menuAction(), menu);
        // A top-level menu's own click runs as it opens.
        MenuItem* m = item;
        // aboutToShow fires each time the menu opens, so the model hears every opening.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [m] { m->click(); });
        addMenuItems(menu, item->items);
        sync(b);
    }
}

void Binder::addMenuItems(QMenu* menu, const std::vector<MenuItem*>& items) {
    for (MenuItem* item : items) {
        // A caption of "-" makes a separator, still bound so its visibility and enabled state
        // follow the model.
        if (item->caption == "-") {
            QAction* sep = menu->addSeparator();
            sep->setObjectName(qs(item->name));
            bindMenuItem(*item, sep, nullptr);
            continue;
        }
        // A sub-menu is bound with its own QMenu and gets no triggered handler; its items are
        // added recursively.
        if (!item->items.empty()) {
            QMenu* sub = menu->addMenu(qs(item->caption));
            sub->setObjectName(qs(item->name));
            BoundMenu& b = bindMenuItem(*item, sub->menuAction(), sub);
            addMenuItems(sub, item->items);
            sync(b);
            continue;
        }
        QAction* action = menu->addAction(qs(item->caption));
        action->setObjectName(qs(item->name));
        QList<QKeySequence> keys;
        // Each shortcut string is parsed by QKeySequence; the action gets shortcuts only if the
        // item lists any.
        for (const std::string& k : item->shortcuts) keys.append(QKeySequence(qs(k)));
        if (!keys.isEmpty()) action->setShortcuts(keys);
        BoundMenu& b = bindMenuItem(*item, action, nullptr);
        BoundMenu* bp = &b;
        MenuItem* m = item;
        QObject::connect(action, &QAction::triggered, action, [this, m, bp] {
            m->click();
            // Resyncing after the click restores the check mark from the model.
            sync(*bp);
        });
        sync(b);
    }
}

Binder::BoundMenu& Binder::bindMenuItem(MenuItem& item, QAction* action, QMenu* menu) {
    auto b = std::make_unique<BoundMenu>();
    b->item = &item;
    b->action = action;
    b->menu = menu;
    BoundMenu* bp = b.get();
    menus_.push_back(std::move(b));
    // Records are owned by menus_ through unique_ptr, so the address the observer captures stays
    // valid while the list grows.
    item.viewObserver = [this, bp] { sync(*bp); };
    return *bp;
}

void Binder::sync(BoundMenu& b) {
    QAction* a = b.action;
    if (!a) return;
    QSignalBlocker block(a);
    MenuItem& m = *b.item;
    // Separators only follow the model's enabled and visible states.
    if (!a->isSeparator()) {
        QString text = qs(m.caption);
        if (b.menu) {
            if (b.menu->title() != text) b.menu->setTitle(text);
        } else if (a->text() != text) {
            a->setText(text);
        }
        // Only a checked item shows a check mark; Qt toggles checkable actions by itself, so
        // the mark is set back from the model after every click.
        if (!b.menu) {
            // An action is checkable only while its item is checked, so unchecked items show no
            // empty check box.
            if (a->isCheckable() != m.checked()) a->setCheckable(m.checked());
            if (a->isChecked() != m.checked()) a->setChecked(m.checked());
        }
    }
    if (a->isEnabled() != m.enabled()) a->setEnabled(m.enabled());
    if (a->isVisible() != m.visible()) a->setVisible(m.visible());
}

QWidget* Binder::widgetFor(const Control& control) const {
    auto it = byControl_.find(&control);
    return it == byControl_.end() ? nullptr : it->second->widget.data();
}

QWidget* Binder::windowFor(const WindowModel& model) const {
    // Linear scan over every bound window; nullptr when the model was never bound.
    for (const auto& w : windows_)
        if (w->model == &model) return w->window;
    return nullptr;
}

QAction* Binder::actionFor(const MenuItem& item) const {
    // Linear scan over every bound menu item; nullptr when none matches.
    for (const auto& m : menus_)
        if (m->item == &item) return m->action;
    return nullptr;
}

void Binder::syncAll() {
    // Controls, then menus, then windows, so widgets are up to date before a window is shown.
    for (auto& b : controls_) sync(*b);
    for (auto& m : menus_) sync(*m);
    for (auto& w : windows_) sync(*w);
}

}  // namespace talven::qt
