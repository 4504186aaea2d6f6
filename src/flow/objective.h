// The objective: the one routine through which the optimisation drivers evaluate a candidate
// shape. It dispatches to the selected problem - the finite-difference or the boundary-element
// potential-flow solver, or one of the two geometric test problems - and returns one number.
#pragma once

#include "host/designer_host.h"
#include "flow/flow_settings.h"

namespace talven {

// Test 1, "f(y) = sum{abs(y-y0)}": the mean distance in world units (at zoom 1) of the heights of
// points 1..n - 1 from the height of point 0. 0 for n below 2 (nothing to average).
float test1Objective(const float* ys, int n);

// Test 2, "f(y) = Half circle": the mean distance of points 1..n - 1 from the circle over the
// shape's x extent centred at the height of point 0. Draws that circle on the canvas in bright
// red first. 0 for n below 2.
float test2Objective(Canvas& canvas, const float* xs, const float* ys, int n);

// Evaluates the shape xs/ys[0..n] (canvas twips). A display evaluation (displayFlag non-zero)
// runs Test 2 when that problem is selected and otherwise the finite-difference solver with its
// display, whatever the problem; a plain evaluation runs the selected problem. value keeps what
// it held when the solver reports an error; rowSpacing is set by the finite-difference solver.
void evalObjective(DesignerHost& host, const ObjectiveSetup& setup, const float* xs,
                   const float* ys, int n, int displayFlag, float& value, int nx, int ny,
                   float outletV, int pinCount, float relaxation, float& rowSpacing);

// The same with the grid, outlet value and relaxation taken from a driver's settings.
void evalObjective(DesignerHost& host, const ObjectiveSetup& setup, const OptSettings& settings,
                   const float* xs, const float* ys, int n, int displayFlag, float& value,
                   int pinCount, float& rowSpacing);

}  // namespace talven
