/*
 * Keeps the optimisation history as a stepped series of best values against evaluation counts,
 * lays it out on an axis grid sized to the window, and writes it as SVG. record and clear call
 * onChange after each change. layoutHistory picks rounded axis ranges with niceRange, places ticks
 * with axisTicks and maps the points to pixels. historySvg then draws the frame through plot_svg,
 * followed by the curve and a dot on its last point.
 */
#include "optimize/history.h"

#include "optimize/plot_axes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/palette.h"

namespace talven {

void History::record(int evaluations, float best) {
    // Non-finite values and counts below the last one are dropped without notice, so evaluations
    // never decrease along points_; a repeated count replaces its best value in place.
    if (!std::isfinite(best)) return;
    if (!points_.empty()) {
        HistoryPoint& last = points_.back();
        if (evaluations < last.evaluations) return;
        if (evaluations == last.evaluations) {
            last.best = best;
            if (onChange) onChange();
            return;
        }
    }
    points_.push_back({evaluations, best});
    if (onChange) onChange();
}

void History::clear() {
    points_.clear();
    if (onChange) onChange();
}

// About five steps of 1, 2 or 5 times a power of ten over lo..hi (lo < hi); with whole true
// the step is at least 1.
AxisRange niceRange(double lo, double hi, bool whole) {
    // For example, lo 0 and hi 37 give raw 7.4, magnitude 1 and norm 7.4, which becomes a step of
    // 10 and a range of 0..40.
    const double raw = (hi - lo) / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    double step = (norm < 1.5 ? 1 : norm < 3 ? 2 : norm < 7 ? 5 : 10) * magnitude;
    // With whole, a small step such as 0.5 or 0.2 becomes 1, so whole evaluation counts get whole
    // ticks.
    if (whole) step = std::max(1.0, std::round(step));
    // A little slack so that a value a rounding error past a tick does not add a step.
    const double slack = step * 1e-9;
    return {std::floor((lo + slack) / step) * step, std::ceil((hi - slack) / step) * step, step};
}

// The label of a tick value: as many decimals as the step needs; where that fixed form would be
// unreadable (tiny steps, huge values), exponent notation with enough digits to tell the ticks
// of the axis apart (largest is the largest magnitude on it).
std::string tickLabel(double value, double step, double largest) {
    if (std::fabs(value) < step * 1e-6) value = 0;  // no "-0" from a rounding error
    // decimals counts the places the step needs: step 0.05 has floor(log10) = -2 and so gets 2
    // decimals, while steps of 1 or more get 0. The 1e-9 keeps an exact power such as 0.001 from
    // gaining a decimal through rounding in log10.
    const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
    char buf[48];
    if (decimals > 6 || largest >= 1e9) {
        // The number of digits grows with the ratio of the largest magnitude to the step, so ticks
        // 1e9 apart near 5e9 get 2 significant digits; the clamp keeps it within 1..9.
        const int digits = std::clamp(
            static_cast<int>(std::ceil(std::log10(std::max(largest, step) / step))) + 1, 1, 9);
        std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    } else {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    }
    return buf;
}

std::vector<HistoryTick> axisTicks(const AxisRange& r, double pixelLo, double pixelHi) {
    std::vector<HistoryTick> out;
    // count is the number of steps, at least 1. Ticks are spread evenly from pixelLo to pixelHi;
    // the y axis is passed bottom to top, so larger values sit higher.
    const long count = std::max(1L, std::lround((r.hi - r.lo) / r.step));
    const double largest = std::max(std::fabs(r.lo), std::fabs(r.hi));
    for (long i = 0; i <= count; ++i) {
        const double v = r.lo + static_cast<double>(i) * r.step;
        const double p = pixelLo + (pixelHi - pixelLo) * static_cast<double>(i) / count;
        out.push_back({v, p, tickLabel(v, r.step, largest)});
    }
    return out;
}

HistoryPlot layoutHistory(const History& history, double width, double height) {
    HistoryPlot plot;
    plot.width = width;
    plot.height = height;
    plot.left = kHistoryMarginLeft;
    plot.top = kHistoryMarginTop;
    // A window shrunk below its margins keeps a plot area of one pixel.
    plot.right = std::max(plot.left + 1, width - kHistoryMarginRight);
    plot.bottom = std::max(plot.top + 1, height - kHistoryMarginBottom);

    const std::vector<HistoryPoint>& pts = history.points();
    double xHi = 10, yLo = 0, yHi = 1;
    if (!pts.empty()) {
        // x runs to the last count (at least 1), since points_ is ordered by evaluations; with no
        // points the axes default to 0..10 and 0..1.
        xHi = std::max(1, pts.back().evaluations);
        yLo = yHi = pts.front().best;
        for (const HistoryPoint& p : pts) {
            yLo = std::min(yLo, double(p.best));
            yHi = std::max(yHi, double(p.best));
        }
        // A constant series (or one point) gets a range around its value.
        if (yHi - yLo <= std::max(std::fabs(yLo), std::fabs(yHi)) * 1e-5) {
            // For example, a constant series at 50 is padded by 5 to give 45..55.
            const double pad = yHi != 0 ? std::fabs(yHi) * 0.1 : 1;  // 0 itself: -1..1
            yLo -= pad;
            yHi += pad;
        }
    }
    // xLo is 0 unless the first count is negative.
    const double xLo = std::min(0, pts.empty() ? 0 : pts.front().evaluations);
    const AxisRange xr = niceRange(xLo, xHi, true);
    const AxisRange yr = niceRange(yLo, yHi, false);
    plot.xMin = xr.lo;
    plot.xMax = xr.hi;
    plot.yMin = yr.lo;
    plot.yMax = yr.hi;
    plot.xTicks = axisTicks(xr, plot.left, plot.right);
    plot.yTicks = axisTicks(yr, plot.bottom, plot.top);

    auto px = [&](double x) {
        return plot.left + (x - xr.lo) / (xr.hi - xr.lo) * (plot.right - plot.left);
    };
    auto py = [&](double y) {
        return plot.bottom - (y - yr.lo) / (yr.hi - yr.lo) * (plot.bottom - plot.top);
    };
    // Each point after the first adds a corner at its count with the previous best, so the curve
    // steps across and then up or down wherever the best value changes.
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i > 0) plot.curve.push_back({px(pts[i].evaluations), py(pts[i - 1].best)});
        plot.curve.push_back({px(pts[i].evaluations), py(pts[i].best)});
    }
    return plot;
}

namespace plot_svg {

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string colorText(int color) {
    const Rgb c = paletteColor(color);
    char buf[16];
    // paletteColor maps the colour number to its Rgb, which is written as #rrggbb.
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

std::string line(double x1, double y1, double x2, double y2, int color) {
    return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" +
           num(y2) + "\" stroke=\"" + colorText(color) + "\" stroke-width=\"1\"/>\n";
}

std::string text(double x, double y, const char* anchor, const std::string& s,
                 const std::string& extra) {
    // extra is appended directly after the anchor attribute, so it must begin with a space, as in
    // " font-size=\"13\"".
    return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" text-anchor=\"" + anchor + "\"" +
           extra + ">" + s + "</text>\n";
}

std::string frameStart(const Frame& f) {
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(f.width) +
           "\" height=\"" + std::to_string(f.height) + "\" viewBox=\"0 0 " +
           std::to_string(f.width) + " " + std::to_string(f.height) +
           "\" font-family=\"sans-serif\" font-size=\"11\">\n";
    out += "<rect x=\"0\" y=\"0\" width=\"" + std::to_string(f.width) + "\" height=\"" +
           std::to_string(f.height) + "\" fill=\"#ffffff\"/>\n";
    out += text(f.width / 2.0, 18, "middle", f.title, " font-size=\"13\"");

    out += "<g class=\"grid\">\n";
    // The grid is written before the axes and the curve, so those elements are drawn over it.
    for (const HistoryTick& t : f.yTicks) out += line(f.left, t.pixel, f.right, t.pixel, 7);
    out += "</g>\n";
    out += "<g class=\"x-axis\">\n";
    out += line(f.left, f.bottom, f.right, f.bottom, 0);
    for (const HistoryTick& t : f.xTicks) {
        out += line(t.pixel, f.bottom, t.pixel, f.bottom + 5, 0);
        out += text(t.pixel, f.bottom + 17, "middle", t.label);
    }
    out += text((f.left + f.right) / 2, f.height - 8, "middle", f.xCaption);
    out += "</g>\n";
    out += "<g class=\"y-axis\">\n";
    out += line(f.left, f.top, f.left, f.bottom, 0);
    for (const HistoryTick& t : f.yTicks) {
        out += line(f.left - 5, t.pixel, f.left, t.pixel, 0);
        out += text(f.left - 8, t.pixel + 4, "end", t.label);
    }
    // The y caption sits 14 px from the left edge, centred on the plot height, and is rotated -90
    // degrees about that point so it reads from bottom to top.
    const double cx = 14, cy = (f.top + f.bottom) / 2;
    out += text(cx, cy, "middle", f.yCaption,
                " transform=\"rotate(-90 " + num(cx) + " " + num(cy) + ")\"");
    out += "</g>\n";
    return out;
}

}  // namespace plot_svg

std::string historySvg(const History& history, int width, int height) {
    using namespace plot_svg;
    const HistoryPlot p = layoutHistory(history, width, height);
    std::string out = frameStart({width, height, kHistoryTitle, p.left, p.top, p.right, p.bottom,
                                  p.xTicks, p.yTicks, kHistoryXCaption, kHistoryYCaption});

    // An empty history gets the frame alone, drawn with its default axes.
    if (!p.curve.empty()) {
        out += "<polyline class=\"best\" fill=\"none\" stroke=\"" + colorText(9) +
               "\" stroke-width=\"1.5\" points=\"";
        for (size_t i = 0; i < p.curve.size(); ++i) {
            if (i > 0) out += ' ';
            out += num(p.curve[i].first) + "," + num(p.curve[i].second);
        }
        out += "\"/>\n";
        // The best value now: a dot at the end of the curve.
        out += "<circle class=\"last\" cx=\"" + num(p.curve.back().first) + "\" cy=\"" +
               num(p.curve.back().second) + "\" r=\"3\" fill=\"" + colorText(12) + "\"/>\n";
    }
    out += "</svg>\n";
    return out;
}

}  // namespace talven
