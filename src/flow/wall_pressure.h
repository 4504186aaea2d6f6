// The flow along the upper wall of the channel (the curve): at each wall point the speed
// relative to the inlet speed and the pressure coefficient Cp = 1 - (speed / inlet speed)^2,
// with the point's arc length from the curve's first point and its world position. Read from
// the results the two solvers already return (the finite-difference field, the boundary-element
// normal derivatives); nothing here solves anything.
#pragma once

#include <string>
#include <vector>

#include "flow/be_solver.h"
#include "flow/fd_solver.h"
#include "kernel/curve_document.h"

namespace talven {

// One point of the wall, world units. speed is divided by the inlet speed; cp = 1 - speed^2.
struct WallPoint {
    double s = 0;  // arc length along the shape's polyline from its first point
    double x = 0, y = 0;
    double speed = 0;
    double cp = 0;
};

// The wall points of one solver's result, from the curve's first point to its last.
struct WallSeries {
    std::string solver;  // "FD" or "BE"
    std::vector<WallPoint> points;
};

// Arc length along the polyline (px, py)[0..count - 1] (world units) from its first point to
// the point of the polyline at abscissa x: the first segment whose x range holds x, or the
// nearer end of the polyline when none does. Also returns that point's height in *y.
double arcLengthAtX(const std::vector<double>& px, const std::vector<double>& py, double x,
                    double* y);

// The finite-difference wall: one point per grid column 1..nx, at the column's x on the shape
// polyline xs/ys[0..n] (the canvas twips the solver was given), with the speed of the column's
// top fluid node (topRow). The inlet speed is that of the uniform flow the discrete field
// carries in the first column: the wall's stream function value (topRow(1) - 1) |dy| over the
// height between the rows that hold the two walls' values there, ghost row 0 and row
// topRow(1) + 1; a straight channel thus reads speed 1 and Cp 0 all along. The field must come
// from a solve that reached the velocities (solveFD / solveFDPlain with a field argument and no
// error message). Columns without fluid, and speeds that are not finite numbers, give no point;
// a field with no fluid in its first column gives none at all. Throws EvaluationError where a
// coordinate leaves single range through view.
std::vector<WallPoint> wallPressureFD(const FdField& field, const float* xs, const float* ys, int n,
                                      ViewMapping& view);

// The boundary-element wall: one point per inner upper-wall node (stations 1..nx - 2; the two
// corners, where the normal derivative mixes two sides, are left out). On the wall the stream
// function is constant, so the magnitude of its normal derivative is the speed; the inlet speed
// is 1 / d, d the inlet height (the prescribed stream function runs from 0 to 1 over it). The
// arc length is measured along the shape polyline xs/ys[0..n] (canvas twips, converted through
// view). nodes must come from solveBE / solveBEPlain with a nodes argument and no error message.
std::vector<WallPoint> wallPressureBE(const BeNodes& nodes, const float* xs, const float* ys, int n,
                                      ViewMapping& view);

// The CSV text: the line "s,x,y,speed,cp", then one line per point, numbers with nine
// significant digits.
std::string wallCsvText(const std::vector<WallPoint>& points);

}  // namespace talven
