// The designer's drawing surface: a widget that implements Canvas by keeping every primitive
// drawn since the last clear and painting them through its display transform, at the screen's
// device pixel ratio (lines one logical pixel wide, small marker circles a constant size). With
// a canvas rectangle set, that rectangle fills the widget, scaled uniformly and centred; the
// mouse wheel magnifies it about the pointer (1.25 times a notch, up to 64 times), the middle
// button or the left button with Space held pans it, and fitCanvas() shows it whole again.
// Mouse presses, moves and releases are passed on in canvas twips with the button state
// 1 = left, 2 = right, 4 = middle (presses and moves that pan are not passed on).
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/canvas.h"
#include "platform/headless/recording_canvas.h"
#include "platform/qt/display_transform.h"

class QPainter;

namespace talven::qt {

class QtCanvas : public QWidget, public Canvas {
  public:
    explicit QtCanvas(QWidget* parent = nullptr);
    ~QtCanvas() override;

    void clear() override;
    void line(float x1, float y1, float x2, float y2, int color) override;
    void circle(float x, float y, float radius, int color) override;

    // Palette index of the ground that clear() paints (white by default).
    void setGround(int paletteIndex);
    // The picture image() gives is at least this many pixels large.
    void reserve(const QSize& pixels);
    // Lines and circles show only inside this rectangle of canvas twips (the designer's canvas
    // frame); an empty rectangle lets them show anywhere on the widget.
    void setDrawingArea(float left, float top, float right, float bottom);
    // Fits this rectangle of canvas twips to the widget (see above); empty: 15 twips a pixel.
    void setCanvasRect(const QRectF& twips);

    // The drawing at 15 twips a pixel from the top-left corner, on the ground.
    const QImage& image();
    // The canvas rectangle (or, without one, the drawing area) drawn `width` pixels wide.
    QImage picture(int width, qreal devicePixelRatio = 1.0) const;
    const std::vector<Primitive>& items() const { return items_; }

    // ---- The view ----
    const DisplayTransform& transform() const { return transform_; }
    QPointF toWidget(double x, double y) const { return transform_.toWidget(x, y); }
    QPointF toTwips(const QPointF& p) const { return transform_.toTwips(p); }
    void fitCanvas();
    void zoomAbout(const QPointF& pixel, double factor);
    void panBy(const QPointF& pixels);
    // Run after every change of the transform (magnification, pan, size).
    std::function<void()> onViewChanged;

    // Mouse handlers: button state and position in canvas twips.
    std::function<void(int button, float x, float y)> onMouseDown;
    std::function<void(int button, float x, float y)> onMouseMove;
    std::function<void(int button, float x, float y)> onMouseUp;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // Paints the primitives through `t`; `whole` rounds every point to a whole pixel.
    void paintItems(QPainter& p, const DisplayTransform& t, bool whole) const;
    void viewChanged();

    std::vector<Primitive> items_;
    DisplayTransform transform_;
    QRectF area_;  // drawing area in twips; empty: anywhere
    int ground_ = 15;
    QSize reserved_;
    QImage image_;
    bool spaceHeld_ = false;
    bool panning_ = false;
    QPointF panFrom_;
};

// Button state of a mouse event in the numbering the window models use (1 left, 2 right,
// 4 middle).
int buttonState(Qt::MouseButtons buttons);

}  // namespace talven::qt
