// The progress of an optimisation run: the objective value of the best shape so far against the
// number of evaluations made, as a model that the run fills, and its picture - a step curve over
// axes with ticks and numeric labels - laid out once for the SVG file of the batch tool and the
// "Optimisation history" window of the program.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace talven {

struct HistoryPoint {
    int evaluations = 0;  // evaluations made when this best value was reached
    float best = 0;       // the objective value of the best shape at that count
};

class History {
  public:
    // Adds the best value after the given number of evaluations. A count equal to the last
    // one's replaces its value; a smaller count, or a value that is not a finite number, is not
    // recorded (the picture could not place it).
    void record(int evaluations, float best);
    // Forgets every point (a new run begins).
    void clear();
    const std::vector<HistoryPoint>& points() const { return points_; }

    // Called after every change of the points (the window repaints).
    std::function<void()> onChange;

    // Asks for the picture to be shown: a run calls it once at its start. The program sets
    // onShow to open its "Optimisation history" window; without a screen nothing happens.
    void show() const {
        if (onShow) onShow();
    }
    std::function<void()> onShow;

  private:
    std::vector<HistoryPoint> points_;
};

// One tick of an axis: its value, its position in pixels along the axis and its label.
struct HistoryTick {
    double value = 0;
    double pixel = 0;
    std::string label;
};

// The picture in pixels of a width x height area, y growing downwards. The plot area spans
// x from kHistoryMarginLeft to width - kHistoryMarginRight and y from kHistoryMarginTop to
// height - kHistoryMarginBottom; the axes run along its left and bottom edges. Each axis covers
// the data rounded outwards to whole tick steps of 1, 2 or 5 times a power of ten (the
// evaluation axis starts at 0 and steps by whole counts); a single value or a constant series
// gets a range around it. Without points the axes show 0..10 and 0..1 and there is no curve.
constexpr double kHistoryMarginLeft = 70, kHistoryMarginRight = 20;
constexpr double kHistoryMarginTop = 30, kHistoryMarginBottom = 45;

struct HistoryPlot {
    double width = 0, height = 0;
    double left = 0, top = 0, right = 0, bottom = 0;  // the plot area
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;    // the ranges the axes cover
    std::vector<HistoryTick> xTicks, yTicks;          // x ticks' pixel is an x, y ticks' pixel a y
    // Corners of the step curve: each best value holds until the next count, then the curve
    // drops (or rises) to the next value.
    std::vector<std::pair<double, double>> curve;
};

HistoryPlot layoutHistory(const History& history, double width, double height);

// The picture as a standalone SVG document, width x height pixels.
std::string historySvg(const History& history, int width = 640, int height = 400);

// Captions of the picture.
inline constexpr const char* kHistoryTitle = "Optimisation history";
inline constexpr const char* kHistoryXCaption = "Evaluations";
inline constexpr const char* kHistoryYCaption = "Best objective value";

}  // namespace talven
