// The least-squares Bezier fit: the control points of a given count whose curve follows the data
// file best by the fits' own error measure (averageFitError of the evaluated curve). The end
// points sit on the first and last data points. A plain function on the data and a settings
// struct; the dialog and the batch tool decide where its result goes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "kernel/curve_document.h"

namespace talven {

struct LeastSquaresRequest {
    int count = 4;  // number of control points, 3..13
    // Interior points keep the x (lockX) or the y (lockY) of the start set. Where both are set,
    // the x lock wins, as in the dialog.
    bool lockX = false, lockY = false;
    // The second and second-last points stay on the data's end tangents: the lines through the
    // first two and the last two data points (horizontal through the end point when those two
    // share one y). These two points ignore the locks.
    bool constrainSlope = true;
    // The start set in canvas twips, count points: the restart's start points or the present
    // curve. The locks hold their coordinates; the result is never worse than this set unless
    // its curve strays from the data (see leastSquaresFit).
    std::vector<float> startX, startY;
    // More start sets in twips (count points each), e.g. another method's result on the same
    // data; the result is never worse than any of them that stays with the data.
    std::vector<std::vector<float>> extraX, extraY;
    // The curve form of the measure: the Bezier curve (the "Bezier" box checked) or the
    // chord-length Lagrange curve through the points, as curvePoints evaluates it.
    bool bezier = true;
    // The seed of the search's fixed pseudo-random sequence (its hops and random search). The
    // program keeps the default; benchmarks vary it to see how much of a result rests on chance.
    uint32_t seed = 2024;
    // Polished warped starts of a deeper search after the usual one at the requested count
    // (Bezier form): 0 in the program; benchmarks ask for hundreds to find how low the measure
    // goes. The result is never worse than without them.
    int warps = 0;
    // Where positive (Bezier form), only curves that reproduce the data this closely compete at
    // the requested count: the root mean square true distance of the data points from the
    // curve (canvas twips, each point to its foot point on the curve) at most this, and no hook
    // (a curve that leaves its first or reaches its last point heading back against the data's
    // first or last step). 0 in the program; benchmarks ask how low the measure goes among the
    // curves that reproduce the data at least as closely as a given fit. Such a fit throws
    // FitFault when no curve of the count qualifies.
    double rmsLimit = 0;
};

struct LeastSquaresResult {
    std::vector<float> ctrlX, ctrlY;  // canvas twips, count points
    float error = 0;                  // averageFitError of the result's 101 points, twips
};

// Fits req.count control points to data (canvas twips, at least 2 points). A start set is
// measured as the fits would start from it: its ends on the data's ends and, with the slope box,
// its second and second-last points moved onto the end tangents the way the fits move them
// (keeping y, or taking the end point's y for a horizontal tangent). Without a start set the
// data points at the nearest indices to k * L / N serve as one.
// Without locks (Bezier form) the fits with 3 up to count - 1 points are made first, each raised
// by degree elevation as a start for the next, so a fit is never worse than the fit the same
// data give with fewer points. The search is deterministic.
// Only curves that stay with the data compete: the measure takes each curve point's distance to
// the line through its nearest data points, and a curve that runs along such a line far beyond
// the data would score as if it lay on them. A curve with a point whose distance to its nearest
// data point exceeds its error by more than a tenth of the data's extent (or the largest step
// between successive data points, where that is more) is taken only when no candidate stays
// with the data.
// progress(done, total) is called between stages (may be empty).
// Throws FitFault when the request cannot be fitted (fewer than 3 or more than 13 points, fewer
// than 2 data points, a start set of the wrong size, data that are not finite) or when no
// candidate, not even the start set, has a finite error. Rebuilds the shared binomial row for
// count - 1 (in the Bezier form).
LeastSquaresResult leastSquaresFit(const DataShape& data, const LeastSquaresRequest& req,
                                   const std::function<void(int done, int total)>& progress);

}  // namespace talven
