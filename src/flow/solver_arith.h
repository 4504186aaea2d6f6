// Checked arithmetic the flow solvers share: a fault where the original run time stopped.
#pragma once

#include <cfloat>
#include <cmath>

#include "flow/flow_settings.h"

namespace talven::solver_arith {

// A double result stored as a single; an overflow (or a value that is not a number) is a fault,
// as it was for the original run time.
inline float single(double v) {
    if (!(std::fabs(v) <= FLT_MAX)) throw SolverFault("overflow");
    return static_cast<float>(v);
}

inline double quotient(double num, double den) {
    if (den == 0) throw SolverFault("division by zero");
    return num / den;
}

}  // namespace talven::solver_arith
