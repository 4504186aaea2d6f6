// The orthogonal-distance fit of a Bezier curve: the control points, as an affine map of a few
// unknowns (BezierLayout), whose curve lies as close as it can to a set of points by the sum of
// the squared true distances (each point measured to its foot point on the curve, not to a
// polyline). Shared by the airfoil fit and, as a source of starts, the least-squares fit.
//
// How: Levenberg-Marquardt steps on the unknowns in which the foot-point parameters move with
// them (the parameters are eliminated through their Schur complement, so a small damping gives
// the Gauss-Newton step of the true distances), each step judged by the exact distances after
// projecting every point onto the new curve again. The measure has local minima: callers start
// from several places (least squares at fixed parameters, a fit with fewer points raised).
#pragma once

#include <cstddef>
#include <vector>

#include "analysis/bezier_layout.h"

namespace talven::ortho {

constexpr int kMaxPoints = 13;

// A Bezier curve in plain arrays, with its first and second differences and its coefficients
// in powers of t (for the many evaluations of the foot-point searches: at 13 points those reach
// some 10^4 times the coordinates, which leaves some 12 significant digits, far more than a
// distance needs).
struct Curve {
    int n = 0;  // control points, 1..kMaxPoints
    std::vector<double> x, y, dx, dy, ddx, ddy;
    std::vector<double> cx, cy;

    Curve(const std::vector<double>& px, const std::vector<double>& py);

    // Point, first and second derivative at t (Bernstein form).
    void eval(double t, double& px, double& py, double& d1x, double& d1y, double& d2x,
              double& d2y) const;
    // The same by Horner's scheme on the powers of t (inline: the foot-point searches spend
    // most of their time here).
    void fastEval(double t, double& px, double& py, double& d1x, double& d1y, double& d2x,
                  double& d2y) const {
        const int d = n - 1;
        px = cx[d], py = cy[d];
        d1x = d1y = d2x = d2y = 0;
        for (int k = d - 1; k >= 0; --k) {
            d2x = d2x * t + d1x, d2y = d2y * t + d1y;
            d1x = d1x * t + px, d1y = d1y * t + py;
            px = px * t + cx[k], py = py * t + cy[k];
        }
        d2x *= 2, d2y *= 2;
    }
    void fastPoint(double t, double& px, double& py) const {
        const int d = n - 1;
        px = cx[d], py = cy[d];
        for (int k = d - 1; k >= 0; --k) px = px * t + cx[k], py = py * t + cy[k];
    }
};

// Foot points on a curve: the best of 129 evenly spaced samples, then a Newton search on the
// derivative of the squared distance kept inside the samples' neighbours.
class FootPoints {
  public:
    explicit FootPoints(const Curve& curve) : c_(curve) {}

    // The squared distance of (px, py) from the curve; t receives the foot point's parameter.
    double project(double px, double py, double& t) const;
    // The same near a known foot point (the parameter of the same point on a curve that has
    // moved a little): a search within two sample spacings of it, or the full search when the
    // nearest point of that stretch is one of its ends.
    double projectNear(double px, double py, double near, double& t) const;

  private:
    double polish(double px, double py, double lo, double hi, double tt, double& t,
                  bool& inside) const;

    const Curve& c_;
    mutable std::vector<double> sx_, sy_;  // the samples, taken when a search first needs them
};

// The root mean square true distance of the points (x[j], y[j]), j < count, from the Bezier curve
// of the control points (ctrlX, ctrlY): each point measured to its foot point on the curve.
// 0 without points.
double rmsDistance(const std::vector<float>& ctrlX, const std::vector<float>& ctrlY, const float* x,
                   const float* y, size_t count);

// The points and the curve's constraints, in one frame. The damping and the tolerances assume
// an extent of about 1.
struct Problem {
    std::vector<double> px, py;
    BezierLayout layout;
};

// Least squares of the points against the curve at fixed parameters u (one per point): the
// unknowns, not finite where the points do not determine them.
std::vector<double> linearFit(const Problem& pr, const std::vector<double>& u);

// Levenberg-Marquardt from z, at most `iterations` steps, ending after three steps in a row
// that gain less than `quietGain` of the measure. Returns the sum of the squared distances
// reached (z moves there).
double localFit(const Problem& pr, std::vector<double>& z, int iterations, double quietGain);

// The parameters of the points along their polyline: the cumulative lengths of its segments
// raised to `power` (1 chord length, 0.5 centripetal), from 0 to 1; evenly spaced where the
// points all coincide.
std::vector<double> polylineParameters(const std::vector<double>& px, const std::vector<double>& py,
                                       double power);

}  // namespace talven::ortho
