// The diffuser problem as an objective: the shape handed to the objective (canvas twips) turned
// into the upper wall in world units, a plain evaluation that needs nothing of the designer, and
// a display evaluation that draws the flow and keeps the designer responsive while the solver
// runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/objective.h"

namespace talven {

// The points xs/ys[0..n] (canvas twips) in world units through the mapping; false with a reason
// when one lies beyond single range.
bool diffuserWall(ViewMapping view, const float* xs, const float* ys, int n, std::vector<double>& x,
                  std::vector<double>& y, std::string* error);

// A plain evaluation: value = cpIdeal - cp, or setup.failedValue with the reason in failure;
// the whole result to *result when given.
void evaluateDiffuserPlain(const ObjectiveSetup& setup, ViewMapping view, const float* xs,
                           const float* ys, int n, float& value, std::string& failure,
                           std::shared_ptr<const CfdResult>* result = nullptr);

// Runs `work` on a thread of its own while the calling thread polls for a stop request every
// 50 ms (host.ui().stopRequested(), and setup.cfdStop) and repaints the status; a request sets
// `stop`, which the work passes on to its solver runs.
void runWhilePolling(DesignerHost& host, const ObjectiveSetup& setup, CfdStop& stop,
                     const std::function<void()>& work, const std::function<void()>& progress = {});

// A display evaluation: the solve (polling for a stop meanwhile; none when `known` holds the
// result of this shape already), the flow drawn on the designer's canvas, value set. A failure
// shows its reason in a message box (not a stop) and sets value to setup.failedValue. The whole
// result goes to *out when given.
void evalDiffuserDisplay(DesignerHost& host, const ObjectiveSetup& setup, const float* xs,
                         const float* ys, int n, float& value,
                         std::shared_ptr<const CfdResult>* out,
                         std::shared_ptr<const CfdResult> known = nullptr);

// The title of the diffuser's messages.
inline constexpr const char* kDiffuserTitle = "Diffuser / CFD (OpenFOAM)";

}  // namespace talven
