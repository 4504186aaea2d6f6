// Conversions shared by the Qt views: 15 twips to a logical pixel, palette indices to QColor.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRect>

#include "platform/controls.h"
#include "platform/palette.h"

namespace talven::qt {

constexpr double kTwipsPerPixel = 15.0;

// Nearest whole pixel of a twips length or position.
inline int toPixels(double twips) {
    double p = twips / kTwipsPerPixel;
    return static_cast<int>(p < 0 ? p - 0.5 : p + 0.5);
}

inline QRect toPixels(const Geometry& g) {
    return QRect(toPixels(g.left), toPixels(g.top), toPixels(g.width), toPixels(g.height));
}

inline QPointF toPixelPoint(float x, float y) {
    return QPointF(x / kTwipsPerPixel, y / kTwipsPerPixel);
}

inline QColor qColor(int paletteIndex) {
    Rgb c = paletteColor(paletteIndex);
    return QColor(c.r, c.g, c.b);
}

}  // namespace talven::qt
