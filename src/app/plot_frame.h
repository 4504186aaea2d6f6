// The frame the program's plot windows share: white ground, grid lines at the y ticks, the two
// axes with their ticks and labels, and the captions (the y caption turned upright).
#pragma once

#include <QColor>
#include <QPainter>
#include <vector>

#include "optimize/history.h"

namespace talven::app {

// A palette colour as Qt's colour.
QColor paletteQColor(int index);

struct PlotFrame {
    double height = 0;
    double left = 0, top = 0, right = 0, bottom = 0;  // the plot area in pixels
    const std::vector<HistoryTick>& xTicks;           // pixel: an x
    const std::vector<HistoryTick>& yTicks;           // pixel: a y
    const char* xCaption;
    const char* yCaption;
};

// Fills `area` white and paints the frame; leaves the painter without antialiasing.
void paintPlotFrame(QPainter& painter, const QRect& area, const PlotFrame& frame);

}  // namespace talven::app
