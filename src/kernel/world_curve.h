// A curve given by control points in world units, evaluated as the designer evaluates curve 1 of
// a fresh document at the start-up view: the points go to canvas twips through the start-up
// mapping, the curve is evaluated there and its 101 points come back in world units. The batch
// tool's "eval" and the scripting module compute their curves here.
#pragma once

#include <string>

#include "kernel/curve_document.h"

namespace talven {

// "bezier", "lagrange", "bspline", "nspline", "tspline" to 0..4; -1 for anything else.
int curveKindIndex(const std::string& name);
// The kind boxes with only box `index` (0 Bezier .. 4 T-spline) checked.
KindBoxes kindBoxesOf(int index);

// Evaluates the control points x/y[0..count-1] (1..kMaxPoints of them, world units) into
// outX/outY[0..kSegments]. A negative zero comes back as 0. Raises EvaluationError as
// evaluateCurve does (or where a point lies beyond the range of canvas coordinates).
EvalOutcome evaluateWorldCurve(const float* x, const float* y, int count, const EvalInputs& in,
                               float* outX, float* outY);

}  // namespace talven
