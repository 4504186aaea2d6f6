#include "platform/qt/qt_canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <algorithm>

#include "platform/qt/twips.h"

namespace talven::qt {

QtCanvas::QtCanvas(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    ensureImageSize(QSize(1, 1));
}

QtCanvas::~QtCanvas() {
    endPainting();
}

void QtCanvas::setGround(int paletteIndex) {
    endPainting();
    ground_ = paletteIndex;
    image_.fill(qColor(ground_));
    drawn_ = QRect();
    update();
}

void QtCanvas::reserve(const QSize& pixels) {
    ensureImageSize(pixels);
}

void QtCanvas::ensureImageSize(const QSize& size) {
    QSize want = image_.size().expandedTo(size);
    if (want == image_.size()) return;
    endPainting();
    QImage grown(want, QImage::Format_RGB32);
    grown.fill(qColor(ground_));
    if (!image_.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, image_);
    }
    image_ = std::move(grown);
}

void QtCanvas::setDrawingArea(float left, float top, float right, float bottom) {
    endPainting();
    clip_ = right > left && bottom > top ? QRect(QPoint(toPixels(left), toPixels(top)),
                                                 QPoint(toPixels(right) - 1, toPixels(bottom) - 1))
                                         : QRect();
}

QPainter& QtCanvas::painter(int color) {
    if (!painter_.isActive()) {
        painter_.begin(&image_);
        if (!clip_.isEmpty()) painter_.setClipRect(clip_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setBrush(Qt::NoBrush);
        penColor_ = -1;
    }
    if (color != penColor_) {
        QPen pen(qColor(color), 0);  // cosmetic: one pixel wide
        painter_.setPen(pen);
        penColor_ = color;
    }
    return painter_;
}

void QtCanvas::endPainting() {
    if (painter_.isActive()) painter_.end();
}

void QtCanvas::touched(const QRect& r) {
    QRect visible = r.intersected(clip_.isEmpty() ? image_.rect() : clip_);
    if (visible.isEmpty()) return;
    drawn_ |= visible;
    pending_ |= visible;
    update(pending_);
}

void QtCanvas::clear() {
    // Outside what was drawn since the last clear the image is ground already.
    if (!drawn_.isEmpty()) {
        QPainter& p = painter(ground_);
        p.fillRect(drawn_, qColor(ground_));
        pending_ |= drawn_;
        update(pending_);
    }
    drawn_ = QRect();
}

void QtCanvas::line(float x1, float y1, float x2, float y2, int color) {
    QPoint a(toPixels(x1), toPixels(y1));
    QPoint b(toPixels(x2), toPixels(y2));
    painter(color).drawLine(a, b);
    touched(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())))
                .adjusted(-1, -1, 1, 1));
}

void QtCanvas::circle(float x, float y, float radius, int color) {
    QPoint c(toPixels(x), toPixels(y));
    int r = std::max(toPixels(radius), 0);
    painter(color).drawEllipse(c, r, r);
    touched(QRect(c.x() - r - 1, c.y() - r - 1, 2 * r + 3, 2 * r + 3));
}

const QImage& QtCanvas::image() {
    endPainting();
    return image_;
}

void QtCanvas::paintEvent(QPaintEvent* event) {
    endPainting();
    pending_ = QRect();
    QPainter p(this);
    const QRect r = event->rect();
    p.drawImage(r.topLeft(), image_, r);
    // Anything outside the image (the widget grew since) shows the ground.
    QRegion outside = QRegion(r) - QRegion(image_.rect());
    for (const QRect& o : outside) p.fillRect(o, qColor(ground_));
}

void QtCanvas::resizeEvent(QResizeEvent* event) {
    ensureImageSize(event->size());
    QWidget::resizeEvent(event);
}

int buttonState(Qt::MouseButtons buttons) {
    int state = 0;
    if (buttons & Qt::LeftButton) state |= 1;
    if (buttons & Qt::RightButton) state |= 2;
    if (buttons & Qt::MiddleButton) state |= 4;
    return state;
}

static float twipsOf(double pixels) {
    return static_cast<float>(pixels * kTwipsPerPixel);
}

void QtCanvas::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown)
        onMouseDown(buttonState(event->button()), twipsOf(event->position().x()),
                    twipsOf(event->position().y()));
    event->accept();
}

void QtCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (onMouseMove)
        onMouseMove(buttonState(event->buttons()), twipsOf(event->position().x()),
                    twipsOf(event->position().y()));
    event->accept();
}

void QtCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (onMouseUp)
        onMouseUp(buttonState(event->button()), twipsOf(event->position().x()),
                  twipsOf(event->position().y()));
    event->accept();
}

}  // namespace talven::qt
