// The two Bezier fits of the "Curve Fit" dialog as plain functions over arrays: the quick fit
// (directions from the nearest data points) and the error-optimisation fit (a one-dimensional
// search per interior point on the local error of its stretch of curve). Everything is in canvas
// twips. The functions touch no window: what the dialog shows on the way (the start set, each
// pass, the progress) goes through FitHooks, and without hooks they run as a plain computation,
// as the least-squares fit and the batch tool use them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace talven {

// The data file's points (canvas twips) and the index of the last one.
struct FitData {
    const float* x = nullptr;
    const float* y = nullptr;
    int last = -1;  // L
};

// Where the fitted points may go and how the candidate curve is formed.
struct FitFrame {
    float left = 120, top = 108, right = 8412, bottom = 7680;  // the canvas rectangle
    float zoom = 1;
    int segments = 100;
    bool bezier = true;  // Bezier form; otherwise the chord-length Lagrange form
};

// The dialog's settings as a fit reads them.
struct FitSettings {
    int passes = 20;          // I: passes 0..I
    int n = 3;                // N: control points 0..N
    float allowance = 0.05f;  // world units
    float multiplier = 0.8f;  // m
    bool lockX = false, lockY = false, constrainSlope = true, display = true;
};

// What the fit starts from: a restart builds its own start set from the data; a continued fit
// takes the interior points 1..N-1 of ctrlX/ctrlY (entries 0..N; the ends are ignored).
struct FitStart {
    bool restart = true;
    std::vector<float> ctrlX, ctrlY;
};

// Called on the way; any of them may be empty. A hook may throw: the fit then fails at the stage
// it reached.
struct FitHooks {
    // The quick fit reads the lock and check boxes before every pass, the error fit the
    // "Display  progress" box; this lets them see the dialog's present values.
    std::function<void(FitSettings&)> refresh;
    // The start set p0..pN is in place (restart: to be copied into the curve and evaluated).
    std::function<void(const std::vector<float>& px, const std::vector<float>& py, bool restart)>
        started;
    // A pass ended with "Display  progress" checked: p0..pN to be shown.
    std::function<void(const std::vector<float>& px, const std::vector<float>& py)> display;
    // Pass i (0..I) ended.
    std::function<void(int pass)> progress;
};

struct FitOutcome {
    bool ok = false;             // false: the fit failed at `marker`
    bool errorMeasured = false;  // the final average error could be computed
    std::vector<float> px, py;   // the result p0..pN (error fit: the best set seen)
    float error = 0;             // average error of the result in twips (when errorMeasured)
    std::string marker;          // error fit: the last stage reached (" 01" .. " 05")
    std::string reason;          // what went wrong, for the batch tool
    int passesRun = 0;           // passes that moved points
};

// The extremes of the data and the shape's orientation.
struct DataLayout {
    float midX = 0, midY = 0;
    bool turnX = false, turnY = false;
    bool upright() const { return turnX && !turnY; }
};
DataLayout scanData(const FitData& data);

// A restart's start set p0..N: the ends on the first and last data points, the interior points
// spread along the chord's main direction (at most 61 data points) or on data points.
void startPoints(const FitData& data, int n, std::vector<float>& px, std::vector<float>& py);

// Fills dx, dy[1..N-1] with the weighted mean offset from the candidate curve to the data near
// the curve point nearest to each interior point.
void fitDirections(const float* px, const float* py, int n, const float* cx, const float* cy,
                   int segments, const FitData& data, float* dx, float* dy);

// The curve window k governs in the error fit: first..last of 0..segments.
void errorFitWindow(int k, int n, int segments, int& first, int& last);

FitOutcome quickFit(const FitData& data, const FitSettings& settings, const FitFrame& frame,
                    const FitStart& start, const FitHooks& hooks = {});
FitOutcome errorFit(const FitData& data, const FitSettings& settings, const FitFrame& frame,
                    const FitStart& start, const FitHooks& hooks = {});

// Largest distance from a data point to the polyline through (cx, cy)[0..count-1], all in the
// same units; double precision.
double maxDeviation(const float* dataX, const float* dataY, int dataCount, const float* cx,
                    const float* cy, int count);

}  // namespace talven
