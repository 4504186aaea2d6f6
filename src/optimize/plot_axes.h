// Axes of the program's small plots ("Optimisation history", "Wall pressure"): ranges rounded
// outwards to whole ticks and the ticks' labels.
#pragma once

#include <string>
#include <vector>

#include "optimize/history.h"

namespace talven {

// An axis: the range rounded outwards to whole steps and the step.
struct AxisRange {
    double lo, hi, step;
};

// About five steps of 1, 2 or 5 times a power of ten over lo..hi (lo < hi); with whole true
// the step is at least 1.
AxisRange niceRange(double lo, double hi, bool whole);

// The label of a tick value: as many decimals as the step needs; where that fixed form would be
// unreadable (tiny steps, huge values), exponent notation with enough digits to tell the ticks
// of the axis apart (largest is the largest magnitude on it).
std::string tickLabel(double value, double step, double largest);

// The ticks of the range, placed from pixelLo (at r.lo) to pixelHi (at r.hi).
std::vector<HistoryTick> axisTicks(const AxisRange& r, double pixelLo, double pixelHi);

// Pieces of the plots' SVG pictures.
namespace plot_svg {
std::string num(double v);         // two decimals
std::string colorText(int color);  // a palette colour as #rrggbb
std::string line(double x1, double y1, double x2, double y2, int color);
std::string text(double x, double y, const char* anchor, const std::string& s,
                 const std::string& extra = "");

// A plot's picture up to its curves: the svg element, the white ground, the title, grid lines at
// the y ticks, and both axes with their ticks, labels and captions. The caller adds the curves
// and closes the document.
struct Frame {
    int width = 0, height = 0;
    const char* title;
    double left = 0, top = 0, right = 0, bottom = 0;  // the plot area
    const std::vector<HistoryTick>& xTicks;
    const std::vector<HistoryTick>& yTicks;
    const char* xCaption;
    const char* yCaption;
};
std::string frameStart(const Frame& frame);
}  // namespace plot_svg

}  // namespace talven
