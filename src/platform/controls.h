// Control models: plain structs with the properties the window models read and write, and their
// event callbacks. Setting a property from code runs the matching Change or Click handler before
// the setter returns, exactly as when the user changes it; the window models rely on that
// re-entrancy. A view (the Qt binder) registers one observer per control and is told after every
// property change, so widget and model never disagree.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/headless/recording_canvas.h"

namespace talven {

// Twips rectangle relative to the control's container.
struct Geometry {
    int left = 0, top = 0, width = 0, height = 0;
};

enum class ControlKind {
    Label,
    TextBox,
    CheckBox,
    OptionButton,
    Button,
    Frame,
    Panel,
    LineShape,
    RectShape,
    Tabs,
    Surface  // a drawing surface (Canvas) inside a window
};

class Control {
  public:
    Control(ControlKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind kind() const { return kind_; }
    const std::string& name() const { return name_; }

    // Layout and look. Colours are palette indices; -1 is the toolkit's default.
    Geometry geometry;
    Control* parent = nullptr;  // the frame, panel or tab page that holds it (nullptr: window)
    int parentPage = -1;        // tab page inside a Tabs parent
    std::string tip;            // text the status line shows when the pointer moves over it

    bool visible() const { return visible_; }
    void setVisible(bool v) {
        if (visible_ != v) {
            visible_ = v;
            changed();
        }
    }
    bool enabled() const { return enabled_; }
    void setEnabled(bool v) {
        if (enabled_ != v) {
            enabled_ = v;
            changed();
        }
    }
    int backColor() const { return backColor_; }
    void setBackColor(int c) {
        if (backColor_ != c) {
            backColor_ = c;
            changed();
        }
    }
    int foreColor() const { return foreColor_; }
    void setForeColor(int c) {
        if (foreColor_ != c) {
            foreColor_ = c;
            changed();
        }
    }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) {
        tag_ = std::move(t);
        changed();
    }

    // Pointer movement over the control (tips).
    std::function<void()> onMouseMove;
    void mouseMove() {
        if (onMouseMove) onMouseMove();
    }

    // The view's observer, told after any property change.
    std::function<void()> viewObserver;

  protected:
    void changed() {
        if (viewObserver) viewObserver();
    }

  private:
    ControlKind kind_;
    std::string name_;
    bool visible_ = true;
    bool enabled_ = true;
    int backColor_ = -1;
    int foreColor_ = -1;
    std::string tag_;
};

// Label: a caption; setting it runs onChange (a count label feeds another window).
class Label : public Control {
  public:
    explicit Label(std::string name, std::string caption = "")
        : Control(ControlKind::Label, std::move(name)), caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& c) {
        if (caption_ == c) return;
        caption_ = c;
        changed();
        if (onChange) onChange();
    }
    bool alignRight = false;
    std::function<void()> onChange;

  private:
    std::string caption_;
};

// Text box: any change of the text runs onChange; onDoubleClick for the double click.
class TextBox : public Control {
  public:
    explicit TextBox(std::string name, std::string text = "")
        : Control(ControlKind::TextBox, std::move(name)), text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    void setText(const std::string& t) {
        if (text_ == t) return;
        text_ = t;
        changed();
        if (onChange) onChange();
    }
    void doubleClick() {
        if (onDoubleClick) onDoubleClick();
    }
    std::function<void()> onChange;
    std::function<void()> onDoubleClick;

  private:
    std::string text_;
};

// Check box with the values 0 (unchecked) and 1 (checked); a change of value runs onClick.
class CheckBox : public Control {
  public:
    CheckBox(std::string name, std::string caption, bool checked = false)
        : Control(ControlKind::CheckBox, std::move(name)),
          caption_(std::move(caption)),
          checked_(checked) {}
    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& c) {
        caption_ = c;
        changed();
    }
    bool checked() const { return checked_; }
    void setChecked(bool v) {
        if (checked_ == v) return;
        checked_ = v;
        changed();
        if (onClick) onClick();
    }
    // A user's click toggles the box.
    void click() { setChecked(!checked_); }
    std::function<void()> onClick;

  private:
    std::string caption_;
    bool checked_;
};

// Option button: selecting it deselects the others of its group and runs onClick.
class OptionButton : public Control {
  public:
    OptionButton(std::string name, std::string caption, bool selected = false)
        : Control(ControlKind::OptionButton, std::move(name)),
          caption_(std::move(caption)),
          selected_(selected) {}
    const std::string& caption() const { return caption_; }
    bool selected() const { return selected_; }
    // Selecting runs onClick whenever the button becomes selected.
    void setSelected(bool v) {
        if (selected_ == v) return;
        selected_ = v;
        changed();
        if (v) {
            for (OptionButton* o : group)
                if (o != this) o->deselectQuietly();
            if (onClick) onClick();
        }
    }
    void click() {
        if (selected_) {
            if (onClick) onClick();
        } else
            setSelected(true);
    }
    std::vector<OptionButton*> group;  // the buttons that exclude each other, itself included
    std::function<void()> onClick;

  private:
    void deselectQuietly() {
        if (selected_) {
            selected_ = false;
            changed();
        }
    }
    std::string caption_;
    bool selected_;
};

// Push button (also the 3-D buttons): a caption or a small picture.
class Button : public Control {
  public:
    Button(std::string name, std::string caption = "")
        : Control(ControlKind::Button, std::move(name)), caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& c) {
        if (caption_ != c) {
            caption_ = c;
            changed();
        }
    }
    std::string icon;  // name of the picture drawn on a button without a caption
    void click() {
        if (onClick) onClick();
    }
    std::function<void()> onClick;

  private:
    std::string caption_;
};

// Frame or 3-D panel holding other controls; a caption for frames.
class Frame : public Control {
  public:
    Frame(std::string name, std::string caption, ControlKind kind = ControlKind::Frame)
        : Control(kind, std::move(name)), caption(std::move(caption)) {}
    std::string caption;
};

// Straight line shape in twips (absolute within the window); dotted or solid.
class LineShape : public Control {
  public:
    LineShape(std::string name, int color, bool dotted)
        : Control(ControlKind::LineShape, std::move(name)), color(color), dotted(dotted) {}
    float x1() const { return x1_; }
    float y1() const { return y1_; }
    float x2() const { return x2_; }
    float y2() const { return y2_; }
    void setLine(float x1, float y1, float x2, float y2) {
        x1_ = x1;
        y1_ = y1;
        x2_ = x2;
        y2_ = y2;
        changed();
    }
    int color;
    bool dotted;

  private:
    float x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

// Rectangle shape (the canvas frame, the progress bar); geometry is its place and size.
class RectShape : public Control {
  public:
    RectShape(std::string name, int borderColor, int fillColor = -1)
        : Control(ControlKind::RectShape, std::move(name)),
          borderColor(borderColor),
          fillColor(fillColor) {}
    void setWidth(int w) {
        if (geometry.width != w) {
            geometry.width = w;
            changed();
        }
    }
    int borderColor;
    int fillColor;
};

// Tab control with named pages; setting the current page runs onClick.
class Tabs : public Control {
  public:
    Tabs(std::string name, std::vector<std::string> pages)
        : Control(ControlKind::Tabs, std::move(name)), pages(std::move(pages)) {}
    int current() const { return current_; }
    void setCurrent(int page) {
        if (current_ == page) return;
        current_ = page;
        changed();
        if (onClick) onClick();
    }
    std::vector<std::string> pages;
    std::function<void()> onClick;

  private:
    int current_ = 0;
};

// A drawing surface inside a window (a dialog's own preview, for example). It records what is
// drawn on it; the view replays the recording whenever it changes.
class Surface : public Control, public Canvas {
  public:
    explicit Surface(std::string name) : Control(ControlKind::Surface, std::move(name)) {}
    int backgroundColor = 15;  // palette index of the ground
    const RecordingCanvas& recording() const { return recording_; }
    void clear() override {
        recording_.clear();
        changed();
    }
    void line(float x1, float y1, float x2, float y2, int color) override {
        recording_.line(x1, y1, x2, y2, color);
        changed();
    }
    void circle(float x, float y, float radius, int color) override {
        recording_.circle(x, y, radius, color);
        changed();
    }

  private:
    RecordingCanvas recording_;
};

// Menu item: caption, enabled and checked states; a click runs onClick.
class MenuItem {
  public:
    MenuItem(std::string name, std::string caption)
        : name(std::move(name)), caption(std::move(caption)) {}
    std::string name;
    std::string caption;  // "-" for a separator
    bool enabled() const { return enabled_; }
    void setEnabled(bool v) {
        if (enabled_ != v) {
            enabled_ = v;
            changed();
        }
    }
    bool checked() const { return checked_; }
    void setChecked(bool v) {
        if (checked_ != v) {
            checked_ = v;
            changed();
        }
    }
    // Hidden items take no room in their menu (the unused places of "Recent files").
    bool visible() const { return visible_; }
    void setVisible(bool v) {
        if (visible_ != v) {
            visible_ = v;
            changed();
        }
    }
    void setCaption(const std::string& c) {
        if (caption != c) {
            caption = c;
            changed();
        }
    }
    void click() {
        if (enabled_ && onClick) onClick();
    }
    std::function<void()> onClick;
    // Keyboard shortcuts in the toolkit's portable text ("Ctrl+Z"); the first is the one shown.
    std::vector<std::string> shortcuts;
    std::vector<MenuItem*> items;  // sub-items of a menu
    std::function<void()> viewObserver;

  private:
    void changed() {
        if (viewObserver) viewObserver();
    }
    bool enabled_ = true;
    bool checked_ = false;
    bool visible_ = true;
};

// A window model: caption, size, visibility, Tag, and the controls it owns in creation order.
class WindowModel {
  public:
    explicit WindowModel(std::string name, std::string caption)
        : name(std::move(name)), caption(std::move(caption)) {}
    virtual ~WindowModel() = default;
    std::string name;
    std::string caption;
    Geometry geometry;  // client size in width/height
    int backColor = -1;
    bool visible() const { return visible_; }
    void show() {
        if (!visible_) {
            visible_ = true;
            if (viewObserver) viewObserver();
        }
    }
    void hide() {
        if (visible_) {
            visible_ = false;
            if (viewObserver) viewObserver();
        }
    }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    void setCaption(const std::string& c) {
        if (caption != c) {
            caption = c;
            if (viewObserver) viewObserver();
        }
    }
    const std::vector<Control*>& controls() const { return controls_; }
    std::function<void()> viewObserver;

  protected:
    template <class C>
    C& add(C& control) {
        controls_.push_back(&control);
        return control;
    }

  private:
    std::vector<Control*> controls_;
    bool visible_ = false;
    std::string tag_;
};

}  // namespace talven
