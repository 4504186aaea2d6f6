// The designer's drawing surface: a widget that implements Canvas by painting into a persistent
// image (twips / 15 = pixels, one-pixel pen, palette colours) and repaints itself from that
// image, so the drawing survives being covered and uncovered. It is also the background of the
// designer window: the window's control widgets are its children. Mouse presses, moves and
// releases are passed on in twips with the button state 1 = left, 2 = right, 4 = middle.
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>

#include "platform/canvas.h"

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
    // Makes the image at least this many pixels large, so that drawing done before the widget
    // is first shown is kept.
    void reserve(const QSize& pixels);
    // Lines and circles show only inside this rectangle of canvas twips (the designer's canvas
    // frame); an empty rectangle lets them show anywhere on the widget.
    void setDrawingArea(float left, float top, float right, float bottom);
    // The drawing as it stands (finishes any painting in progress).
    const QImage& image();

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

  private:
    QPainter& painter(int color);
    void endPainting();
    void touched(const QRect& r);
    void ensureImageSize(const QSize& size);

    QImage image_;
    QPainter painter_;
    int penColor_ = -1;
    int ground_ = 15;
    QRect clip_;     // pixels a line or circle may touch; empty: the whole image
    QRect drawn_;    // what has been painted since the last clear
    QRect pending_;  // what changed since the last paint event
};

// Button state of a mouse event in the numbering the window models use (1 left, 2 right,
// 4 middle).
int buttonState(Qt::MouseButtons buttons);

}  // namespace talven::qt
