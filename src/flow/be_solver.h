// Boundary-element potential flow through the same channel as the finite-difference solver:
// the direct method with linear elements on the closed boundary lower wall - inlet - upper wall
// - outlet, the stream function prescribed everywhere on it, its normal derivative computed.
// The objective is the mean magnitude of that derivative on the inlet and outlet sides.
//
// Node coordinates are world units (through the designer's view mapping); the boundary runs
// clockwise: node 1 the corner (xe, 0), the lower wall to the left, the inlet upwards, the upper
// wall to the right, the outlet downwards.
#pragma once

#include <vector>

#include "flow/flow_settings.h"
#include "host/designer_host.h"
#include "platform/ui.h"

namespace talven {

// The boundary nodes, indexed 1..N (entry 0 unused).
struct BeNodes {
    int nx = 0, ny = 0;
    std::vector<float> nodeX, nodeY, nodePsi, nodeFlux;
    int count() const { return 2 * (nx + ny) - 4; }
};

// atan(-w / sqrt(1 - w^2)) + 2 atan(1) in single precision, for |w| < 1.
float arcCos(float w);

// The interior angle of the boundary at node i between its neighbours P (before) and Q (after):
// arcCos of the cosine rule, taken as 2 pi minus it where the boundary turns left, and
// 3.14159265 where it runs (nearly) straight on. Throws SolverFault on coincident nodes.
float boundaryAngle(float xP, float yP, float xi, float yi, float xQ, float yQ);

// Steps 1 to 3 of solveBE: the nodes of the four sides, the upper wall heights from the shape
// (canvas twips, converted through view) and the pinning of the first pinCount shape points.
// Throws SolverFault where the arithmetic has no result.
void buildBeNodes(ViewMapping& view, const float* xs, const float* ys, int n, int nx, int ny,
                  int pinCount, BeNodes& nodes);

// Solves the augmented system a (count rows of count + 1 entries: the coefficients, then the
// right-hand side, row by row) by Gauss-Jordan elimination into solution[0..count - 1]. A zero
// pivot shows "Error: sub eqsol no solution" and leaves the solution at zero. Throws SolverFault
// on an overflow.
void eqsol(Ui& ui, std::vector<float>& a, int count, std::vector<float>& solution);

// Fills nodes.nodeFlux from the nodes and their prescribed values. Throws SolverFault on
// coincident nodes (a zero element length, the logarithm of zero) or an overflow.
void bemCore(Ui& ui, BeNodes& nodes);

// The whole evaluation. value is left unchanged when an error message is shown.
void solveBE(DesignerHost& host, const float* xs, const float* ys, int n, float& value, int nx,
             int ny, int pinCount, BeNodes* nodesOut = nullptr);

// The same evaluation reading and changing nothing but its arguments: the shape is converted to
// world units through view (which, like the designer's mapping, resets a zoom below 1e-7 to 1),
// the error messages go to ui. Evaluations with their own view and ui may run at the same time.
// True when the value was stored (no error message).
bool solveBEPlain(Ui& ui, ViewMapping& view, const float* xs, const float* ys, int n, float& value,
                  int nx, int ny, int pinCount, BeNodes* nodesOut = nullptr);

}  // namespace talven
