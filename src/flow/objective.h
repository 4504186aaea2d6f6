// The objective: the one routine through which the optimisation drivers evaluate a candidate
// shape. It dispatches to the selected problem - the finite-difference or the boundary-element
// potential-flow solver, or one of the two geometric test problems - and returns one number.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "flow/flow_settings.h"
#include "host/designer_host.h"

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

// What a plain evaluation shows or draws on the designer, in the order it happens: a message
// box of a solver (all are OK boxes whose answer the solvers do not read) or Test 2's circle.
struct EvalEffect {
    enum Kind { Message, Circle } kind = Message;
    std::string text, title;  // a message box
    int style = 0;
    float x = 0, y = 0, radius = 0;  // a circle
    int color = 0;
};

// The outcome of a plain evaluation computed away from the designer.
struct PlainEvaluation {
    bool valueSet = false;  // false: a solver error left the value as it was
    float value = 0;
    bool rowSpacingSet = false;  // the finite-difference solver reached its grid
    float rowSpacing = 0;
    // The view mapping's zoom after the evaluation: the boundary-element solver's world
    // conversion resets a zoom below 1e-7 to 1, as it does on the designer's mapping.
    float mappingZoom = 1;
    std::vector<EvalEffect> effects;
    // The diffuser problem: why its solve failed ("" when it did not); the value is then the
    // setup's failedValue.
    std::string failure;
    std::shared_ptr<const CfdResult> cfd;  // its whole result
};

// A plain evaluation (displayFlag 0) of setup.problem as a function of its arguments alone: it
// reads the view mapping from the copy it is given and touches no designer, canvas, dialog or
// file, so evaluations of different shapes may run on several threads at once. The value,
// rowSpacing and what the designer would have seen come back in the result.
PlainEvaluation evaluatePlain(const ObjectiveSetup& setup, ViewMapping view, const float* xs,
                              const float* ys, int n, int nx, int ny, float outletV, int pinCount,
                              float relaxation);

// Applies a plain evaluation's result on the designer as the evaluation itself would have:
// the circles on host.canvas() and the message boxes through host.ui() in their order, then
// value, rowSpacing and the view mapping's zoom.
void replayPlain(DesignerHost& host, const PlainEvaluation& result, float& value,
                 float& rowSpacing);

// The same with the grid, outlet value and relaxation taken from a driver's settings.
void evalObjective(DesignerHost& host, const ObjectiveSetup& setup, const OptSettings& settings,
                   const float* xs, const float* ys, int n, int displayFlag, float& value,
                   int pinCount, float& rowSpacing);

}  // namespace talven
