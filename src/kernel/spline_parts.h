// The pieces of the natural and tension spline curves, one coordinate at a time. Knots are
// t_j = j/n, j = 0..n, with zero second derivatives at both ends. Public for tests only.
#pragma once

namespace talven {

// Coefficients of the natural spline through P[0..n] (n >= 1): row i of C holds segment i's
// constant, linear, quadratic and cubic coefficient in columns 1..4 (column 0 unused).
void naturalSplineCoefficients(const float* P, int n, float (*C)[5]);

// The natural spline at t from the coefficient table.
float splineSegmentValue(int n, float t, const float (*C)[5]);

// Second derivatives z[0..n] of the tension spline through P[0..n] (n >= 1) with tension
// sigma (non-zero). Computed in double: the system cancels badly in single at small tension.
void tensionSplineMoments(const float* P, int n, double* z, double sigma);

// The tension spline at t from its second derivatives.
double tensionSplineValue(const float* P, int n, float t, double sigma, const double* z);

// The segment 0..n-1 that holds t: the integer part of t*n, the last segment for t = 1.
int splineSegment(int n, float t);

}  // namespace talven
