// How the designer's canvas appears in its widget: canvas twips to widget pixels (logical, the
// device pixel ratio is the painter's business) by one uniform scale and an offset. The canvas
// rectangle is fitted to the widget and centred; the user's magnification (1 to 64 times) and
// pan move a view centre over it. Without a canvas rectangle the widget shows twips at 15 a
// pixel from its top-left corner.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <algorithm>

namespace talven::qt {

class DisplayTransform {
  public:
    static constexpr double kTwipsPerPixel = 15.0;
    static constexpr double kMaxMagnification = 64.0;

    // The canvas rectangle in twips; an empty one means the plain 15 twips a pixel.
    void setCanvas(const QRectF& twips) {
        canvas_ = twips;
        fit();
    }
    const QRectF& canvas() const { return canvas_; }
    bool fitted() const { return !canvas_.isEmpty(); }
    void setWidgetSize(const QSizeF& pixels) { size_ = pixels; }
    const QSizeF& widgetSize() const { return size_; }

    // Pixels per twip: fitted to the widget, times the magnification.
    double scale() const {
        if (!fitted()) return 1.0 / kTwipsPerPixel;
        const double fitScale =
            std::min(size_.width() / canvas_.width(), size_.height() / canvas_.height());
        return std::max(fitScale, 1e-6) * magnification_;
    }
    double magnification() const { return magnification_; }
    QPointF centre() const { return centre_; }

    QPointF toWidget(double x, double y) const {
        if (!fitted()) return QPointF(x / kTwipsPerPixel, y / kTwipsPerPixel);
        const double s = scale();
        return QPointF(size_.width() / 2 + s * (x - centre_.x()),
                       size_.height() / 2 + s * (y - centre_.y()));
    }
    QPointF toTwips(const QPointF& p) const {
        if (!fitted()) return p * kTwipsPerPixel;
        const double s = scale();
        return QPointF(centre_.x() + (p.x() - size_.width() / 2) / s,
                       centre_.y() + (p.y() - size_.height() / 2) / s);
    }
    // The canvas rectangle in widget pixels.
    QRectF canvasInWidget() const {
        if (!fitted()) return QRectF();
        return QRectF(toWidget(canvas_.left(), canvas_.top()),
                      toWidget(canvas_.right(), canvas_.bottom()));
    }

    // Magnifies by `factor` keeping the canvas point under widget pixel `about` in place; the
    // magnification stays within 1 .. 64 and at 1 the whole canvas is shown again.
    void zoomAbout(const QPointF& about, double factor) {
        if (!fitted()) return;
        const QPointF fixed = toTwips(about);
        magnification_ = std::clamp(magnification_ * factor, 1.0, kMaxMagnification);
        // Rounding from repeated steps must not leave "almost the whole canvas".
        if (magnification_ < 1.0 + 1e-9) {
            fit();
            return;
        }
        const double s = scale();
        centre_ = QPointF(fixed.x() - (about.x() - size_.width() / 2) / s,
                          fixed.y() - (about.y() - size_.height() / 2) / s);
        keepCentreOnCanvas();
    }
    // Moves the picture by a pointer movement of `pixels`.
    void panBy(const QPointF& pixels) {
        if (!fitted()) return;
        const double s = scale();
        centre_ -= QPointF(pixels.x() / s, pixels.y() / s);
        keepCentreOnCanvas();
    }
    // The whole canvas, centred.
    void fit() {
        magnification_ = 1.0;
        centre_ = canvas_.center();
    }

  private:
    void keepCentreOnCanvas() {
        centre_.setX(std::clamp(centre_.x(), canvas_.left(), canvas_.right()));
        centre_.setY(std::clamp(centre_.y(), canvas_.top(), canvas_.bottom()));
    }

    QRectF canvas_;
    QSizeF size_{1, 1};
    double magnification_ = 1.0;
    QPointF centre_;
};

}  // namespace talven::qt
