// The "Wall pressure" window's model: the pressure coefficient along the channel's upper wall
// (the curve) against x, for the finite-difference solver and, when it ran too, the
// boundary-element solver, as the display evaluation of a flow leaves it - or, for the
// diffuser, along both walls of OpenFOAM's channel and tailpipe; and its picture -
// the Cp axis drawn upside down, negative values up, as aerodynamicists draw it - laid out once
// for the SVG file of the batch tool and the window of the program.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "flow/flow_settings.h"
#include "flow/wall_pressure.h"
#include "kernel/curve_document.h"
#include "optimize/history.h"

namespace talven {

class WallPressurePlot {
  public:
    // Replaces the series shown (those without points are left out); onChange follows.
    void set(std::vector<WallSeries> series);
    void clear();
    const std::vector<WallSeries>& series() const { return series_; }

    std::function<void()> onChange;
    // Asks for the window to be shown; the program sets onShow.
    void show() const {
        if (onShow) onShow();
    }
    std::function<void()> onShow;

  private:
    std::vector<WallSeries> series_;
};

// The wall series of a display evaluation of the shape xs/ys[0..n] (canvas twips): the
// finite-difference solver's (which every display evaluation runs, Test 2 aside) and, when the
// problem is the boundary-element one, that solver's too. Plain solves with the same inputs as
// the evaluation, so they give its numbers; a solve that fails gives no series.
std::vector<WallSeries> displayWallSeries(ProblemKind problem, ViewMapping view, const float* xs,
                                          const float* ys, int n, int nx, int ny, float relaxation,
                                          int pinCount);

// The two walls of a diffuser result (CfdResult::upper, lower: the diffuser and its tailpipe),
// named kWallUpper and kWallLower, each face's Cp at its centre's x; the speed there is 0 (the
// walls are no-slip). A failed result gives no series.
std::vector<WallSeries> diffuserWallSeries(const CfdResult& result);

inline constexpr const char* kWallUpper = "upper wall";
inline constexpr const char* kWallLower = "lower wall";

// Palette colours of the series, by name.
constexpr int kWallFdColor = 9;     // bright blue
constexpr int kWallBeColor = 12;    // bright red
constexpr int kWallUpperColor = 2;  // green
constexpr int kWallLowerColor = 5;  // magenta
int wallSeriesColor(const std::string& name);

struct WallPlotCurve {
    std::string solver;
    int color = 0;
    std::vector<std::pair<double, double>> pixels;
};

// The picture in pixels of a width x height area, y growing downwards, with the margins of the
// history plot. x covers the wall points' x, Cp their values, both rounded outwards to whole
// ticks; the Cp ticks run from the smallest value at the top to the largest at the bottom.
// Without points the axes show 0..1 and -1..1.
struct WallPlotLayout {
    double width = 0, height = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    double xMin = 0, xMax = 0, cpMin = 0, cpMax = 0;
    std::vector<HistoryTick> xTicks, cpTicks;
    std::vector<WallPlotCurve> curves;
};
WallPlotLayout layoutWallPressure(const std::vector<WallSeries>& series, double width,
                                  double height);

// The picture as a standalone SVG document.
std::string wallPressureSvg(const std::vector<WallSeries>& series, int width = 640,
                            int height = 400);

inline constexpr const char* kWallPressureTitle = "Wall pressure";
inline constexpr const char* kWallPressureXCaption = "x";
inline constexpr const char* kWallPressureYCaption = "Cp";

}  // namespace talven
