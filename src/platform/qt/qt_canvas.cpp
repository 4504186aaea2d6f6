/*
 * Records canvas drawing calls and replays them through a display transform. line and circle
 * append Primitive records to items_ and schedule a repaint; paintEvent, image() and picture() all
 * replay the same list through paintItems, with the widget's own view, a plain 15-twips transform
 * rounded to whole pixels, or a transform fitted to a requested width. Mouse and wheel events
 * either change transform_ (pan, magnification) and then run viewChanged, or are converted to
 * twips and handed to the onMouse callbacks. The Space state that turns a left drag into a pan
 * comes from key events and is cleared on focus loss.
 */
#include "platform/qt/qt_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "platform/qt/twips.h"

namespace talven::qt {

namespace {

// Circles up to this radius are markers: the same size on the screen at any magnification.
constexpr float kMarkerRadiusLimit = 50;

QPointF whole(const QPointF& p) {
    return QPointF(std::round(p.x()), std::round(p.y()));
}

}  // namespace

// Mouse tracking lets moves without a button reach onMouseMove; click focus lets Space reach
// keyPressEvent after a click; the opaque flag holds because paintEvent fills every exposed pixel
// before drawing.
QtCanvas::QtCanvas(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    transform_.setWidgetSize(QSizeF(1, 1));
}

QtCanvas::~QtCanvas() = default;

void QtCanvas::setGround(int paletteIndex) {
    ground_ = paletteIndex;
    update();
}

// Only grows: reserving 800 x 600 and then 640 x 900 leaves 800 x 900.
void QtCanvas::reserve(const QSize& pixels) {
    reserved_ = reserved_.expandedTo(pixels);
}

// Reversed or zero-size bounds give the empty rectangle, which means no clipping.
void QtCanvas::setDrawingArea(float left, float top, float right, float bottom) {
    area_ = right > left && bottom > top ? QRectF(QPointF(left, top), QPointF(right, bottom))
                                         : QRectF();
    update();
}

void QtCanvas::setCanvasRect(const QRectF& twips) {
    transform_.setCanvas(twips);
    viewChanged();
}

void QtCanvas::clear() {
    items_.clear();
    update();
}

void QtCanvas::line(float x1, float y1, float x2, float y2, int color) {
    items_.push_back({Primitive::Line, x1, y1, x2, y2, color});
    update();
}

void QtCanvas::circle(float x, float y, float radius, int color) {
    items_.push_back({Primitive::Circle, x, y, radius, 0, color});
    update();
}

// A circle flushes the pending run and resets runColor, so the next line opens a new run. With
// wholePixels the pen is cosmetic (width 0), one device pixel whatever the painter's scale.
void QtCanvas::paintItems(QPainter& p, const DisplayTransform& t, bool wholePixels) const {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    // Lines of one colour in a row go to the painter together.
    std::vector<QLineF> run;
    int runColor = -1;
    auto flush = [&] {
        if (run.empty()) return;
        p.setPen(QPen(qColor(runColor), wholePixels ? 0.0 : 1.0));
        p.drawLines(run.data(), static_cast<int>(run.size()));
        run.clear();
    };
    const double s = t.scale();
    for (const Primitive& item : items_) {
        QPointF a = t.toWidget(item.x1, item.y1);
        if (wholePixels) a = whole(a);
        if (item.kind == Primitive::Line) {
            if (item.color != runColor) {
                flush();
                runColor = item.color;
            }
            QPointF b = t.toWidget(item.x2, item.y2);
            if (wholePixels) b = whole(b);
            run.emplace_back(a, b);
            continue;
        }
        flush();
        runColor = -1;
        p.setPen(QPen(qColor(item.color), wholePixels ? 0.0 : 1.0));
        // Radii up to the marker limit become a fixed screen size, otherwise they follow the view:
        // radius 30 twips gives 2 pixels at any magnification, radius 300 at scale 0.1 gives 30.
        double r = item.x2 <= kMarkerRadiusLimit ? item.x2 / kTwipsPerPixel : item.x2 * s;
        if (wholePixels) r = std::max(std::round(r), 0.0);
        p.drawEllipse(a, r, r);
    }
    flush();
}

// Reuses image_ and reallocates only when the size changes; the returned reference shows this
// call's picture until the next call repaints it.
const QImage& QtCanvas::image() {
    // At 15 twips a pixel, as large as the widget or the size reserved.
    const QSize size = reserved_.expandedTo(QWidget::size()).expandedTo(QSize(1, 1));
    if (image_.size() != size) image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(qColor(ground_));
    QPainter p(&image_);
    DisplayTransform plain;
    if (!area_.isEmpty()) {
        const QPoint tl(toPixels(area_.left()), toPixels(area_.top()));
        // QRect(tl, br) includes br, hence the minus one: with toPixels giving 100 for the right
        // edge, the clip runs from 0 to 99, 100 pixels wide.
        const QPoint br(toPixels(area_.right()) - 1, toPixels(area_.bottom()) - 1);
        p.setClipRect(QRect(tl, br));
    }
    paintItems(p, plain, true);
    return image_;
}

// The height keeps the rectangle's proportions: a canvas of 3000 x 1500 twips at width 400 gives
// height 200. The buffer is allocated in device pixels and tagged with the ratio, so painting
// happens in logical pixels; the fresh transform stays at magnification 1, showing the whole
// rectangle.
QImage QtCanvas::picture(int width, qreal devicePixelRatio) const {
    QRectF rect = transform_.fitted() ? transform_.canvas() : area_;
    if (rect.isEmpty()) rect = QRectF(QPointF(0, 0), QSizeF(size()) * kTwipsPerPixel);
    width = std::max(width, 1);
    const int height =
        std::max(1, static_cast<int>(std::lround(width * rect.height() / rect.width())));
    QImage out(QSize(width, height) * devicePixelRatio, QImage::Format_RGB32);
    out.setDevicePixelRatio(devicePixelRatio);
    out.fill(qColor(ground_));
    DisplayTransform t;
    t.setWidgetSize(QSizeF(width, height));
    t.setCanvas(rect);
    QPainter p(&out);
    paintItems(p, t, false);
    return out;
}

void QtCanvas::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect r = event->rect();
    if (!transform_.fitted()) {
        p.fillRect(r, qColor(ground_));
        if (!area_.isEmpty())
            p.setClipRect(QRectF(toWidget(area_.left(), area_.top()),
                                 toWidget(area_.right(), area_.bottom())));
    } else {
        // Around the canvas the window's own colour, so that its edges show.
        const QRectF shown = transform_.canvasInWidget();
        // Without a canvas rectangle the whole exposed area is ground; with one, only the part
        // inside the canvas, and drawing is clipped to canvas, drawing area and exposed rectangle
        // together.
        p.fillRect(r, palette().color(QPalette::Mid));
        p.fillRect(shown.intersected(QRectF(r)), qColor(ground_));
        QRectF clip = shown;
        if (!area_.isEmpty())
            clip = clip.intersected(QRectF(toWidget(area_.left(), area_.top()),
                                           toWidget(area_.right(), area_.bottom())));
        p.setClipRect(clip.intersected(QRectF(r)));
    }
    paintItems(p, transform_, false);
}

// Magnification and view centre are kept, so the scale follows the new size.
void QtCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    transform_.setWidgetSize(QSizeF(size()));
    viewChanged();
}

void QtCanvas::viewChanged() {
    update();
    if (onViewChanged) onViewChanged();
}

void QtCanvas::fitCanvas() {
    transform_.fit();
    viewChanged();
}

void QtCanvas::zoomAbout(const QPointF& pixel, double factor) {
    transform_.zoomAbout(pixel, factor);
    viewChanged();
}

void QtCanvas::panBy(const QPointF& pixels) {
    transform_.panBy(pixels);
    viewChanged();
}

// Bits add up: left and middle together give 5. Press and release pass the single button that
// changed, moves pass all held buttons.
int buttonState(Qt::MouseButtons buttons) {
    int state = 0;
    if (buttons & Qt::LeftButton) state |= 1;
    if (buttons & Qt::RightButton) state |= 2;
    if (buttons & Qt::MiddleButton) state |= 4;
    return state;
}

void QtCanvas::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // Panning needs a fitted canvas; without one every press goes to onMouseDown.
    const bool pan = transform_.fitted() && (event->button() == Qt::MiddleButton ||
                                             (event->button() == Qt::LeftButton && spaceHeld_));
    if (pan) {
        panning_ = true;
        panFrom_ = event->position();
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    const QPointF t = toTwips(event->position());
    if (onMouseDown)
        onMouseDown(buttonState(event->button()), static_cast<float>(t.x()),
                    static_cast<float>(t.y()));
}

void QtCanvas::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (panning_) {
        // The centre moves opposite the pointer by delta / scale twips, so the picture follows the
        // pointer: 10 pixels right at scale 0.5 moves the centre 20 twips left.
        panBy(event->position() - panFrom_);
        panFrom_ = event->position();
        return;
    }
    const QPointF t = toTwips(event->position());
    if (onMouseMove)
        onMouseMove(buttonState(event->buttons()), static_cast<float>(t.x()),
                    static_cast<float>(t.y()));
}

void QtCanvas::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // The pan ends only when neither the middle nor the left button is still held; a release
    // during a pan never reaches onMouseUp.
    if (panning_) {
        if (!(event->buttons() & (Qt::MiddleButton | Qt::LeftButton))) {
            panning_ = false;
            unsetCursor();
        }
        return;
    }
    const QPointF t = toTwips(event->position());
    if (onMouseUp)
        onMouseUp(buttonState(event->button()), static_cast<float>(t.x()),
                  static_cast<float>(t.y()));
}

void QtCanvas::wheelEvent(QWheelEvent* event) {
    // Without a canvas rectangle the wheel is passed to the base class and so to the parent.
    if (!transform_.fitted()) {
        QWidget::wheelEvent(event);
        return;
    }
    event->accept();
    // A notch is 120 eighths of a degree; finer wheels give fractions of a step.
    const double notches = event->angleDelta().y() / 120.0;
    // One notch up magnifies 1.25 times, one down 0.8 times, half a notch about 1.118 times.
    if (notches != 0) zoomAbout(event->position(), std::pow(1.25, notches));
}

void QtCanvas::keyPressEvent(QKeyEvent* event) {
    // Autorepeated Space presses go to the base class like any other key.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        spaceHeld_ = true;
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QtCanvas::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        spaceHeld_ = false;
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void QtCanvas::focusOutEvent(QFocusEvent* event) {
    // The Space release may go to another widget, so the state cannot outlive the focus.
    spaceHeld_ = false;
    QWidget::focusOutEvent(event);
}

}  // namespace talven::qt
