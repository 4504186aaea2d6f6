// The pieces of the least-squares Bezier fit: the unknowns as an affine map of the control
// points, the data relative to their centre, the keeper of the best set the exact measure has
// seen, and the steps the fit combines (parametric least squares, the measure linearised for
// fixed pairs, the compass search). Internal to the fit.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "analysis/bezier_layout.h"
#include "analysis/fit_measure.h"
#include "analysis/fit_pairs.h"
#include "analysis/orthogonal_fit.h"
#include "kernel/curve_document.h"

namespace talven::lsq {

constexpr double kInf = std::numeric_limits<double>::infinity();

using Layout = BezierLayout;

inline void unitOr(double dx, double dy, double& ux, double& uy) {
    const double r = std::hypot(dx, dy);
    if (r > 0 && dy != 0) {
        ux = dx / r;
        uy = dy / r;
    } else {
        ux = 1;  // the fits take a tangent through two points of one y as horizontal
        uy = 0;
    }
}

struct Problem {
    std::vector<double> qx, qy;  // data, twips relative to the centre (cx0, cy0)
    std::vector<float> fx, fy;   // data as the measure reads it (canvas twips)
    double cx0 = 0, cy0 = 0;
    double t0x = 1, t0y = 0, t1x = 1, t1y = 0;  // end tangent directions
    bool bezier = true;
    // How far a curve point may stray from the data (twips): see Tracker.
    double reach = kInf;
    // Where positive, the largest root mean square true distance (twips) of the data points
    // from a curve that competes at the requested count (LeastSquaresRequest::rmsLimit).
    double rmsLimit = 0;
    std::optional<PairScan> scan;  // the measure's pairs over fx, fy (set once they are in place)

    // Puts the second and second-last points of a start set on the end tangents as the fits
    // place them: on the line x = a * y + b through the two end data points, keeping y, or at
    // the end point's height when the two share one y.
    void placeOnTangents(std::vector<double>& x, std::vector<double>& y) const {
        const int n = static_cast<int>(x.size()) - 1, L = static_cast<int>(qx.size()) - 1;
        const auto place = [&](int k, int a, int b) {
            if (qy[b] != qy[a]) {
                const double s = (qx[b] - qx[a]) / (qy[b] - qy[a]);
                x[k] = qx[b] + s * (y[k] - qy[b]);
            } else {
                y[k] = qy[a];
            }
        };
        place(1, 0, 1);
        if (n - 1 > 1) place(n - 1, L - 1, L);
    }

    // Layout for last index n: ends pinned; lock coordinates from (sx, sy) (relative twips).
    Layout layout(int n, bool lockX, bool lockY, bool slope, const std::vector<double>& sx,
                  const std::vector<double>& sy) const {
        Layout lay;
        lay.n = n;
        lay.baseX.assign(n + 1, 0.0);
        lay.baseY.assign(n + 1, 0.0);
        const int L = static_cast<int>(qx.size()) - 1;
        lay.baseX[0] = qx[0];
        lay.baseY[0] = qy[0];
        lay.baseX[n] = qx[L];
        lay.baseY[n] = qy[L];
        for (int i = 1; i < n; ++i) {
            const bool first = slope && i == 1, last = slope && i == n - 1;
            if (first && last) {
                // One interior point on both tangents: their crossing, or the start tangent
                // alone when they are (nearly) parallel.
                const double cross = t0x * t1y - t0y * t1x;
                if (std::fabs(cross) > 1e-6) {
                    const double a = ((qx[L] - qx[0]) * t1y - (qy[L] - qy[0]) * t1x) / cross;
                    lay.baseX[i] = qx[0] + a * t0x;
                    lay.baseY[i] = qy[0] + a * t0y;
                    continue;
                }
            }
            if (first || last) {
                lay.baseX[i] = first ? qx[0] : qx[L];
                lay.baseY[i] = first ? qy[0] : qy[L];
                lay.dofs.push_back({i, first ? t0x : t1x, first ? t0y : t1y});
            } else if (lockX) {
                lay.baseX[i] = sx[i];
                lay.dofs.push_back({i, 0, 1});
            } else if (lockY) {
                lay.baseY[i] = sy[i];
                lay.dofs.push_back({i, 1, 0});
            } else {
                lay.dofs.push_back({i, 1, 0});
                lay.dofs.push_back({i, 0, 1});
            }
        }
        return lay;
    }
};

// The curve points 0..kSegments of the Bezier form exactly as curvePoints makes them with the
// binomial row built for n (the same single-precision sums in the same order), the weights of
// each point kept per degree and the points summed side by side. False where a sum is not
// finite, where curvePoints raises its overflow error.
bool bezierCurvePoints(const float* xs, const float* ys, int n, std::vector<float>& cx,
                       std::vector<float>& cy);

// Keeps the best control point set the exact measure has seen among the curves that stay with
// the data. The measure takes each curve point's distance to the line through its two nearest
// data points, and that line runs on without end: a curve that runs along it far beyond the
// data (past an end, or along a steep line of noisy data) scores as if it lay on the data. A
// curve with a point whose distance to its nearest data point exceeds its error by more than
// Problem::reach is no fit of the data; it counts as +inf and is kept only as a last resort,
// for when no curve stays with the data.
class Tracker {
  public:
    // `limited`: only curves within Problem::rmsLimit of the data and without a hook compete.
    // A curve beyond the limit measures its error plus twice its excess, so that the searches
    // find their way back within it, and is never kept; a hooked curve counts as +inf.
    Tracker(const Problem& pb, int n, bool limited = false)
        : pb_(pb), n_(n), limited_(limited && pb.rmsLimit > 0) {}

    // The single-precision measure of the control points (relative twips), +inf where it
    // cannot be formed. Every finite figure competes for the best.
    double measure(const std::vector<double>& x, const std::vector<double>& y) {
        std::vector<float> px(n_ + 1), py(n_ + 1);
        for (int i = 0; i <= n_; ++i) {
            px[i] = static_cast<float>(x[i] + pb_.cx0);
            py[i] = static_cast<float>(y[i] + pb_.cy0);
            if (!std::isfinite(px[i]) || !std::isfinite(py[i])) return kInf;
        }
        double e, stray = 0;
        try {
            if (!pb_.bezier) {
                curvePoints(px.data(), py.data(), n_, kSegments, false, cx_, cy_);
            } else if (!bezierCurvePoints(px.data(), py.data(), n_, cx_, cy_)) {
                return kInf;
            }
            e = pb_.scan->average(cx_.data(), cy_.data(), kSegments, &stray);
        } catch (const FitFault&) {
            return kInf;
        } catch (const EvaluationError&) {
            return kInf;
        }
        ++evaluations;
        if (limited_) {
            if (hooked(px, py)) return kInf;
            // Beyond the limit, the excess leads the search back within it.
            const double rms =
                ortho::rmsDistance(px, py, pb_.fx.data(), pb_.fy.data(), pb_.fx.size());
            if (!std::isfinite(rms)) return kInf;
            if (rms > pb_.rmsLimit) return e + 2 * (rms - pb_.rmsLimit);
        }
        if (stray > pb_.reach) {
            if (e < strayError) {
                strayError = e;
                strayX = px;
                strayY = py;
            }
            return kInf;
        }
        if (e < bestError) {
            bestError = e;
            bestX = px;
            bestY = py;
        }
        return e;
    }
    double measure(const Layout& lay, const std::vector<double>& z) {
        std::vector<double> x, y;
        lay.points(z, x, y);
        return measure(x, y);
    }

    // Takes the best stray curve as the best where no curve stayed with the data.
    void settle() {
        if (bestX.empty() && !strayX.empty()) {
            bestError = strayError;
            bestX = strayX;
            bestY = strayY;
        }
    }

    double bestError = kInf;
    std::vector<float> bestX, bestY;
    long evaluations = 0;

  private:
    // Whether the curve leaves its first or reaches its last point heading away from the data
    // (its end leg pointing back against the data's first or last step): a hook past the end.
    bool hooked(const std::vector<float>& px, const std::vector<float>& py) const {
        const size_t L = pb_.fx.size() - 1;
        const auto against = [&](size_t a, size_t b, size_t j, size_t k) {
            return (double(px[b]) - px[a]) * (double(pb_.fx[k]) - pb_.fx[j]) +
                       (double(py[b]) - py[a]) * (double(pb_.fy[k]) - pb_.fy[j]) <
                   0;
        };
        return against(0, 1, 0, 1) || against(n_ - 1, n_, L - 1, L);
    }

    const Problem& pb_;
    int n_;
    bool limited_;
    double strayError = kInf;
    std::vector<float> strayX, strayY;
    std::vector<float> cx_, cy_;
};

// Parameters of the data points along the data polyline for a start: the cumulative lengths of
// the data segments raised to `power` (1 chord length, 0.5 centripetal, 0 uniform), from 0 to 1.
std::vector<double> dataParameters(const Problem& pb, double power);

// Parameters that run slowly where the data bend little and fast where they bend much: each
// data segment weighs its length divided by its bending (turn per length) plus `share` times
// the mean bending. The measure averages over evenly spaced curve parameters, and the curve
// follows the data closest where they bend least, so such a curve spends its points there.
std::vector<double> bendParameters(const Problem& pb, double share);

// Parameters u (ascending, 0 to 1) moved by a smooth warp: the curve runs through them with a
// speed proportional to exp(-sum over k of a[k] cos((k + 1) pi u)), so that a positive density
// term makes it linger there. a all zero leaves u as it is.
std::vector<double> warpParameters(const std::vector<double>& u, const std::vector<double>& a);

// Least squares of the data against the curve at parameters t, with Newton steps of the
// parameters onto the curve between solves. Returns z; t is updated.
std::vector<double> parametricFit(const Problem& pb, const Layout& lay, std::vector<double>& t,
                                  std::vector<double> z, int rounds);

// For the pairs scanned at z, each curve point's error is |g . z - h|; minimises their sum, scans
// again, and repeats while the exact measure improves. Only the Bezier form is linear in z.
// `reached`, where given, receives the measure of the set returned.
std::vector<double> linearisedPolish(const Problem& pb, const Layout& lay, std::vector<double> z,
                                     Tracker& tr, int rounds, double* reached = nullptr);

// Compass search on the exact measure, each unknown in turn, steps halving from `step` to
// `minStep` (relative twips), at most `budget` measures.
std::vector<double> compassSearch(const Layout& lay, std::vector<double> z, Tracker& tr,
                                  double step, double minStep, long budget);

// A normally distributed deviate of standard deviation `scale` from the fixed pseudo-random
// sequence driven by `state` (a 32-bit linear congruential sequence; Box-Muller from two of its
// uniform numbers).
double normalDeviate(uint32_t& state, double scale = 1);

// A (1+1) evolution strategy on the exact measure: z moved by normally distributed steps of
// size sigma in every unknown at once, a step kept when it improves the measure; sigma grows by
// half after a success and shrinks so that one success in five holds it steady, and starts
// again at `step` when it falls below `minStep` (relative twips). `budget` measures; `state`
// drives the fixed pseudo-random sequence. Returns the best z.
std::vector<double> randomSearch(const Layout& lay, std::vector<double> z, Tracker& tr, double step,
                                 double minStep, long budget, uint32_t& state);

}  // namespace talven::lsq
