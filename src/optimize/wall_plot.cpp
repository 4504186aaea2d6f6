/*
 * Collects wall-pressure series and turns them into a picture. displayWallSeries solves a shape
 * again, without shown messages, with the finite-difference solver and, for that problem, the
 * boundary-element one; diffuserWallSeries copies a CFD result's two walls. WallPressurePlot holds
 * the series and calls onChange on each set or clear. layoutWallPressure maps every series into
 * one pixel frame, which wallPressureSvg writes out as SVG text.
 */
#include "optimize/wall_plot.h"

#include <algorithm>
#include <cmath>

#include "optimize/plot_axes.h"
#include "platform/headless/scripted_ui.h"

namespace talven {

// Empty series are dropped, and onChange runs even when nothing changed.
void WallPressurePlot::set(std::vector<WallSeries> series) {
    series_.clear();
    for (WallSeries& s : series)
        if (!s.points.empty()) series_.push_back(std::move(s));
    if (onChange) onChange();
}

void WallPressurePlot::clear() {
    series_.clear();
    if (onChange) onChange();
}

std::vector<WallSeries> displayWallSeries(ProblemKind problem, ViewMapping view, const float* xs,
                                          const float* ys, int n, int nx, int ny, float relaxation,
                                          int pinCount) {
    std::vector<WallSeries> out;
    // The diffuser's walls come from its own solver (diffuserWallSeries).
    if (problem == ProblemKind::Test2 || problem == ProblemKind::Diffuser || n < 2) return out;
    try {
        ScriptedUi quiet;  // the evaluation itself has shown its messages
        FdField field;
        float value = 0, rowSpacing = 0;
        const FdStored stored = solveFDPlain(quiet, view.originY, xs, ys, n, value, nx, ny, 0,
                                             relaxation, rowSpacing, &field);
        // The FD series needs a stored value, no shown message and a channel that is not too low.
        if (stored.value && quiet.shown.empty() && !channelTooLow(field))
            out.push_back({"FD", wallPressureFD(field, xs, ys, n, view)});
        if (problem == ProblemKind::BoundaryElement) {
            ScriptedUi quietBe;
            BeNodes nodes;
            // The BE solve gets its own copy of the view, and that copy maps its wall pressure.
            ViewMapping beView = view;
            if (solveBEPlain(quietBe, beView, xs, ys, n, value, nx, ny, pinCount, &nodes) &&
                quietBe.shown.empty())
                out.push_back({"BE", wallPressureBE(nodes, xs, ys, n, beView)});
        }
    } catch (const EvaluationError&) {
        // A wall point beyond world range: nothing to show.
    }
    // out is declared outside the try, so an error in the BE solve still returns any FD series
    // already added.
    return out;
}

std::vector<WallSeries> diffuserWallSeries(const CfdResult& result) {
    std::vector<WallSeries> out;
    if (!result.ok) return out;
    // The upper wall comes first, then the lower one, each with its points in the result's order
    // and the speed field set to 0.
    for (const auto& [name, rows] :
         {std::pair{kWallUpper, &result.upper}, std::pair{kWallLower, &result.lower}}) {
        WallSeries s{name, {}};
        for (const CfdWallPoint& w : *rows) s.points.push_back({w.s, w.x, w.y, 0.0, w.cp});
        out.push_back(std::move(s));
    }
    return out;
}

// Any other name, "FD" included, gets the FD colour.
int wallSeriesColor(const std::string& name) {
    if (name == "BE") return kWallBeColor;
    if (name == kWallUpper) return kWallUpperColor;
    if (name == kWallLower) return kWallLowerColor;
    return kWallFdColor;
}

WallPlotLayout layoutWallPressure(const std::vector<WallSeries>& series, double width,
                                  double height) {
    WallPlotLayout plot;
    plot.width = width;
    plot.height = height;
    plot.left = kHistoryMarginLeft;
    plot.top = kHistoryMarginTop;
    // The plot area keeps at least one pixel in each direction when the margins exceed the size.
    plot.right = std::max(plot.left + 1, width - kHistoryMarginRight);
    plot.bottom = std::max(plot.top + 1, height - kHistoryMarginBottom);

    bool any = false;
    double xLo = 0, xHi = 1, cLo = -1, cHi = 1;
    for (const WallSeries& s : series)
        for (const WallPoint& p : s.points) {
            // The first point sets both ends of both ranges.
            if (!any) {
                xLo = xHi = p.x;
                cLo = cHi = p.cp;
                any = true;
            }
            xLo = std::min(xLo, p.x);
            xHi = std::max(xHi, p.x);
            cLo = std::min(cLo, p.cp);
            cHi = std::max(cHi, p.cp);
        }
    // A single x or a constant Cp gets a range around it.
    auto widen = [](double& lo, double& hi) {
        // A range is widened when its span is at most 1e-5 of the larger magnitude. A constant Cp
        // of 0.5 becomes 0.45..0.55, and all zeros become -0.1..0.1.
        if (hi - lo <= std::max(std::fabs(lo), std::fabs(hi)) * 1e-5) {
            const double pad = hi != 0 ? std::fabs(hi) * 0.1 : 0.1;
            lo -= pad;
            hi += pad;
        }
    };
    widen(xLo, xHi);
    widen(cLo, cHi);
    const AxisRange xr = niceRange(xLo, xHi, false);
    const AxisRange cr = niceRange(cLo, cHi, false);
    plot.xMin = xr.lo;
    plot.xMax = xr.hi;
    plot.cpMin = cr.lo;
    plot.cpMax = cr.hi;
    plot.xTicks = axisTicks(xr, plot.left, plot.right);
    plot.cpTicks = axisTicks(cr, plot.top, plot.bottom);  // negative Cp up

    for (const WallSeries& s : series) {
        WallPlotCurve c;
        c.solver = s.solver;
        c.color = wallSeriesColor(s.solver);
        // Both maps are linear. With an x range of 0..2, left 60 and right 600, x = 1 lands at
        // 330; Cp equal to cr.lo lands on the top edge.
        for (const WallPoint& p : s.points)
            c.pixels.push_back(
                {plot.left + (p.x - xr.lo) / (xr.hi - xr.lo) * (plot.right - plot.left),
                 plot.top + (p.cp - cr.lo) / (cr.hi - cr.lo) * (plot.bottom - plot.top)});
        plot.curves.push_back(std::move(c));
    }
    return plot;
}

std::string wallPressureSvg(const std::vector<WallSeries>& series, int width, int height) {
    using namespace plot_svg;
    const WallPlotLayout p = layoutWallPressure(series, width, height);
    std::string out =
        frameStart({width, height, kWallPressureTitle, p.left, p.top, p.right, p.bottom, p.xTicks,
                    p.cpTicks, kWallPressureXCaption, kWallPressureYCaption});
    // The legend's names end inside the plot area: about 6 pixels a letter at this size.
    double legendX = p.right - 36;
    for (const WallPlotCurve& c : p.curves)
        legendX = std::min(legendX, p.right - 4 - 6.0 * static_cast<double>(c.solver.size()));
    double legendY = p.top + 12;
    for (const WallPlotCurve& c : p.curves) {
        std::string cls = c.solver;  // one class name: "upper wall" -> "upper-wall"
        std::replace(cls.begin(), cls.end(), ' ', '-');
        out += "<polyline class=\"" + cls + "\" fill=\"none\" stroke=\"" + colorText(c.color) +
               "\" stroke-width=\"1.5\" points=\"";
        for (size_t i = 0; i < c.pixels.size(); ++i) {
            if (i > 0) out += ' ';
            out += num(c.pixels[i].first) + "," + num(c.pixels[i].second);
        }
        out += "\"/>\n";
        // Each legend entry is a 20-pixel sample line ending 4 pixels before its name, and entries
        // are 14 pixels apart.
        out += line(legendX - 24, legendY - 4, legendX - 4, legendY - 4, c.color);
        out += text(legendX, legendY, "start", c.solver);
        legendY += 14;
    }
    out += "</svg>\n";
    return out;
}

}  // namespace talven
