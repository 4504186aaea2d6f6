// The least-squares Bezier fit.
//
// The interior control points are the unknowns z of an affine map: a free point has its x and y,
// a locked point the coordinate that is not locked, a point held on an end tangent its distance
// along the tangent. The measure has many local minima (which curve points fall near which data
// points), so the fit searches from many starts and keeps the best set the program's own measure
// has seen:
//  - starts: the given start sets; the data points spread by index; linear least squares of the
//    data against the curve at chord-length, centripetal and uniform parameters, the parameters
//    moved onto the curve by Newton steps between solves; the same at parameters that linger
//    where the data bend little (the measure averages over evenly spaced curve parameters, so a
//    curve gains by spending its points where it follows the data closest), held as given;
//    the orthogonal-distance fit (least squares of the data's true distances to the curve,
//    orthogonal_fit.h) from the chord-length start, which finds the shape of a curve that
//    follows the data closely everywhere (a round end turned with two control points, say)
//    where the fits at fixed parameters stop short of it; and the best fit with one point fewer
//    raised by degree elevation (which draws the same curve). The fits with fewer points are
//    made the same way, from 3 points up, so a fit is never worse than the fit with fewer points;
//  - each start polished on the measure itself, linearised: for fixed pairs of data points each
//    curve point's error is the absolute value of a linear function of z, whose sum is minimised
//    before the pairs are scanned afresh;
//  - the best set mirrored (the curve run backwards, reflected across the perpendicular bisector
//    of the data's end chord) or turned (run backwards and turned half a turn about the middle
//    of the end chord), and its mean with the best set, for data that are nearly symmetric;
//  - hops out of local minima: the best set disturbed by fixed pseudo-random amounts and
//    polished again; last, a compass search on the exact single-precision measure and, where
//    the unknowns are few, a random search on it (an evolution strategy).
// Only curves that stay with the data compete for the best (see Tracker).
// Everything is deterministic: the same request gives the same result. The Lagrange form is not
// linear in z: it has the start sets, hops and the compass and random searches only.
#include "analysis/least_squares_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "analysis/fit_measure.h"
#include "analysis/least_squares_steps.h"
#include "analysis/orthogonal_fit.h"

namespace talven {

namespace {

using lsq::kInf;
using lsq::Layout;
using lsq::Problem;
using lsq::Tracker;

// The data points at the nearest indices to k * L / n as control points (relative twips).
void spreadSet(const Problem& pb, int n, std::vector<double>& x, std::vector<double>& y) {
    const int L = static_cast<int>(pb.qx.size()) - 1;
    x.resize(n + 1);
    y.resize(n + 1);
    for (int i = 0; i <= n; ++i) {
        const int j = static_cast<int>(std::nearbyint(static_cast<double>(i) * L / n));
        x[i] = pb.qx[j];
        y[i] = pb.qy[j];
    }
}

// The set run backwards and turned half a turn about the middle of the end chord (for data
// such as an S-curve, symmetric about that point), so that its ends stay on the data's ends.
void turn(const Problem& pb, std::vector<double>& x, std::vector<double>& y) {
    const int L = static_cast<int>(pb.qx.size()) - 1, n = static_cast<int>(x.size()) - 1;
    const double mx = pb.qx[0] + pb.qx[L], my = pb.qy[0] + pb.qy[L];
    std::vector<double> tx(n + 1), ty(n + 1);
    for (int i = 0; i <= n; ++i) {
        tx[i] = mx - x[n - i];
        ty[i] = my - y[n - i];
    }
    x.swap(tx);
    y.swap(ty);
}

// The set run backwards and reflected across the perpendicular bisector of the end chord, so
// that its ends stay on the data's ends.
void mirror(const Problem& pb, std::vector<double>& x, std::vector<double>& y) {
    const int L = static_cast<int>(pb.qx.size()) - 1, n = static_cast<int>(x.size()) - 1;
    const double ax = pb.qx[0], ay = pb.qy[0], ex = pb.qx[L] - ax, ey = pb.qy[L] - ay;
    const double len2 = ex * ex + ey * ey;
    std::vector<double> mx(n + 1), my(n + 1);
    for (int i = 0; i <= n; ++i) {
        const double px = x[n - i], py = y[n - i];
        // Along the chord s runs 0..1 from the first to the last data point; the mirror takes s
        // to 1 - s and keeps the offset across the chord.
        const double s = len2 > 0 ? ((px - ax) * ex + (py - ay) * ey) / len2 : 0;
        const double d = 1 - 2 * s;
        mx[i] = px + d * ex;
        my[i] = py + d * ey;
    }
    x.swap(mx);
    y.swap(my);
}

struct Effort {
    uint32_t seed = 2024;  // of the hops and the random search
    int hops = 30;
    long compass = 1500;
    long random = 0;  // measures of the closing random search
};

// The best set the tracker holds, relative to the data's centre.
void bestSet(const Problem& pb, const Tracker& tr, std::vector<double>& x, std::vector<double>& y) {
    const size_t count = tr.bestX.size();
    x.resize(count);
    y.resize(count);
    for (size_t i = 0; i < count; ++i) {
        x[i] = tr.bestX[i] - pb.cx0;
        y[i] = tr.bestY[i] - pb.cy0;
    }
}

// The orthogonal-distance fit from z (relative twips), as a start for the measure: empty where
// it fails. `op` holds the data scaled to an extent of about 1 and receives the layout so
// scaled. Sixty Levenberg-Marquardt steps at most: the fit's valleys are long and flat, and the
// polish on the measure that follows does the rest.
std::vector<double> orthogonalStart(ortho::Problem& op, const Layout& lay, double extent,
                                    std::vector<double> z) {
    op.layout = lay;
    for (double& v : op.layout.baseX) v /= extent;
    for (double& v : op.layout.baseY) v /= extent;
    for (double& v : z) v /= extent;
    const double f = ortho::localFit(op, z, 60, 1e-6);
    for (double& v : z) v *= extent;
    const bool finite = std::all_of(z.begin(), z.end(), [](double v) { return std::isfinite(v); });
    return std::isfinite(f) && finite ? z : std::vector<double>{};
}

// The deeper search a request may ask for (LeastSquaresRequest::warps), after the count's own
// search: starts fitted at chord-length parameters moved by smooth warps (warpParameters), each
// polished, the warps led by a (1+1) evolution strategy on the polished measure (started again
// from no warp once its steps have shrunk), and last the best set polished again and searched
// by compass. A warp moves whole stretches of the curve's parameter at once, which hops of
// single control points rarely do, and so reaches basins the usual search misses: curves that
// spend their points where they lie closest to the data, or that turn a round end with two
// control points where the usual fit has one. Only adds to what the tracker has seen.
void warpSearch(const Problem& pb, const Layout& lay, Tracker& tr, const std::vector<double>& z0,
                int warps, uint32_t seed, double extent) {
    constexpr int kTerms = 4;
    uint32_t state = seed ^ 0x9e3779b9u;
    const std::vector<double> u = lsq::dataParameters(pb, 1.0);
    std::vector<double> lead(kTerms, 0.0), trial(kTerms);
    double leadValue = kInf, sigma = 0.7;
    const double grow = 1.5, shrink = std::pow(grow, -0.25);
    for (int w = 0; w < warps; ++w) {
        for (int k = 0; k < kTerms; ++k) {
            trial[k] = w == 0 ? 0.0 : lead[k] + lsq::normalDeviate(state, sigma);
        }
        std::vector<double> t = lsq::warpParameters(u, trial);
        const std::vector<double> z = lsq::parametricFit(pb, lay, t, z0, 1);
        double value = kInf;
        lsq::linearisedPolish(pb, lay, z, tr, 12, &value);
        if (value < leadValue) {
            leadValue = value;
            lead = trial;
            if (w > 0) sigma *= grow;
        } else {
            sigma *= shrink;
        }
        if (sigma < 0.02) {  // settled: start again from the chord-length parameters
            std::fill(lead.begin(), lead.end(), 0.0);
            leadValue = kInf;
            sigma = 0.7;
        }
    }
    if (tr.bestX.empty()) return;
    std::vector<double> x, y;
    bestSet(pb, tr, x, y);
    std::vector<double> z = lsq::linearisedPolish(pb, lay, lay.project(x, y), tr, 12);
    lsq::compassSearch(lay, z, tr, extent * 2e-3, extent * 5e-6, 500);
}

// The search at one count from the given starts; the best set ends in tr.
void searchCount(const Problem& pb, const Layout& lay, Tracker& tr,
                 std::vector<std::vector<double>> starts, const Effort& effort, double extent) {
    const int n = lay.n;
    const bool linear = pb.bezier;
    for (auto& z : starts) {
        tr.measure(lay, z);
        if (linear) lsq::linearisedPolish(pb, lay, z, tr, 12);
    }
    if (tr.bestX.empty() || lay.dofs.empty()) return;
    const auto polish = [&](const std::vector<double>& z) {
        if (linear) {
            lsq::linearisedPolish(pb, lay, z, tr, 12);
        } else {
            lsq::compassSearch(lay, z, tr, extent * 1e-2, extent * 1e-4, 60);
        }
    };
    // Mirrored and turned: the best set so far so changed, and its mean with the best set.
    for (const auto& change : {mirror, turn}) {
        std::vector<double> x, y, mx, my;
        bestSet(pb, tr, x, y);
        mx = x, my = y;
        change(pb, mx, my);
        const std::vector<double> zm = lay.project(mx, my);
        for (int i = 0; i <= n; ++i) mx[i] = (mx[i] + x[i]) / 2, my[i] = (my[i] + y[i]) / 2;
        const std::vector<double> zs = lay.project(mx, my);
        polish(zm);
        polish(zs);
    }
    // Hops: four disturbance sizes in turn, from a tenth of the data's extent down.
    uint32_t state = effort.seed;
    const double scales[] = {0.1, 0.03, 0.01, 0.003};
    std::vector<double> x, y;
    for (int h = 0; h < effort.hops; ++h) {
        bestSet(pb, tr, x, y);
        std::vector<double> z = lay.project(x, y);
        for (double& v : z) {
            state = state * 1664525u + 1013904223u;
            v += scales[h % 4] * extent * (static_cast<double>(state >> 8) / 16777216.0 - 0.5);
        }
        polish(z);
    }
    bestSet(pb, tr, x, y);
    std::vector<double> z = lay.project(x, y);
    if (linear) z = lsq::linearisedPolish(pb, lay, z, tr, 6);
    z = lsq::compassSearch(lay, z, tr, extent * 2e-3, extent * 5e-6, effort.compass);
    if (effort.random > 0) {
        lsq::randomSearch(lay, z, tr, extent * 1e-3, extent * 1e-5, effort.random, state);
    }
}

}  // namespace

LeastSquaresResult leastSquaresFit(const DataShape& data, const LeastSquaresRequest& req,
                                   const std::function<void(int, int)>& progress) {
    const int N = req.count - 1;
    const int L = data.shapeLast;
    if (req.count < 3 || req.count > kMaxPoints) {
        throw FitFault("The fit needs 3 to " + std::to_string(kMaxPoints) + " control points");
    }
    if (L < 1 || data.shapeX.size() < static_cast<size_t>(L) + 1 ||
        data.shapeY.size() < static_cast<size_t>(L) + 1) {
        throw FitFault("The fit needs at least 2 data points");
    }
    auto sized = [&](const std::vector<float>& v) { return v.size() == size_t(req.count); };
    if (!req.startX.empty() && !(sized(req.startX) && sized(req.startY))) {
        throw FitFault("Start set of the wrong size");
    }
    if (req.extraX.size() != req.extraY.size()) throw FitFault("Start set of the wrong size");
    for (size_t s = 0; s < req.extraX.size(); ++s) {
        if (!sized(req.extraX[s]) || !sized(req.extraY[s])) {
            throw FitFault("Start set of the wrong size");
        }
    }

    Problem pb;
    pb.bezier = req.bezier;
    pb.fx.assign(data.shapeX.begin(), data.shapeX.begin() + L + 1);
    pb.fy.assign(data.shapeY.begin(), data.shapeY.begin() + L + 1);
    double minX = kInf, maxX = -kInf, minY = kInf, maxY = -kInf;
    for (int j = 0; j <= L; ++j) {
        if (!std::isfinite(pb.fx[j]) || !std::isfinite(pb.fy[j])) {
            throw FitFault("Data point out of range");
        }
        minX = std::min(minX, double(pb.fx[j]));
        maxX = std::max(maxX, double(pb.fx[j]));
        minY = std::min(minY, double(pb.fy[j]));
        maxY = std::max(maxY, double(pb.fy[j]));
    }
    pb.cx0 = (minX + maxX) / 2;
    pb.cy0 = (minY + maxY) / 2;
    pb.scan.emplace(pb.fx.data(), pb.fy.data(), L);
    pb.rmsLimit = req.rmsLimit;
    const double extent = std::max({maxX - minX, maxY - minY, 1.0});
    // A curve on the data, or near them where it fits them poorly, is about as far from its
    // nearest data points as from their lines; one that runs along a line beyond the data
    // strays by many steps between data points (see Tracker). A tenth of the data's extent, or
    // the largest step where that is more, tells the two apart.
    pb.reach = extent / 10;
    for (int j = 1; j <= L; ++j) {
        pb.reach = std::max(
            pb.reach, std::hypot(double(pb.fx[j]) - pb.fx[j - 1], double(pb.fy[j]) - pb.fy[j - 1]));
    }
    pb.qx.resize(L + 1);
    pb.qy.resize(L + 1);
    for (int j = 0; j <= L; ++j) {
        pb.qx[j] = pb.fx[j] - pb.cx0;
        pb.qy[j] = pb.fy[j] - pb.cy0;
    }
    lsq::unitOr(pb.qx[1] - pb.qx[0], pb.qy[1] - pb.qy[0], pb.t0x, pb.t0y);
    lsq::unitOr(pb.qx[L] - pb.qx[L - 1], pb.qy[L] - pb.qy[L - 1], pb.t1x, pb.t1y);
    const bool lockX = req.lockX, lockY = req.lockY && !req.lockX;

    // Each measure scans every data point, so for data files far beyond a few hundred points
    // the number of tries shrinks with their size (to a tenth at most) to keep the fit quick.
    const double share = std::clamp(400.0 / (L + 1), 0.1, 1.0);
    // The fits with fewer points, from 3 up, feed the next count by degree elevation (not under
    // locks, whose start values belong to the points of the requested count). Each count's
    // search is the same whether it is the last or not, so the fit with n points is exactly what
    // a request for n points gives.
    const int first = req.bezier && !lockX && !lockY ? 2 : N;
    std::vector<double> lowX, lowY;  // the best set of the previous count
    // The data as the orthogonal-distance fit takes them (Bezier form).
    ortho::Problem op;
    for (int j = 0; req.bezier && j <= L; ++j) {
        op.px.push_back(pb.qx[j] / extent);
        op.py.push_back(pb.qy[j] / extent);
    }
    LeastSquaresResult result;
    for (int n = first; n <= N; ++n) {
        const bool last = n == N;
        std::vector<double> sx, sy;
        spreadSet(pb, n, sx, sy);
        if (last && !req.startX.empty()) {
            for (int i = 0; i <= N; ++i) {
                sx[i] = req.startX[i] - pb.cx0;
                sy[i] = req.startY[i] - pb.cy0;
            }
        }
        if (req.constrainSlope) pb.placeOnTangents(sx, sy);
        const lsq::Layout lay =
            pb.layout(n, last && lockX, last && lockY, req.constrainSlope, sx, sy);
        if (req.bezier) buildBinomialRow(static_cast<int16_t>(n));
        Tracker tr(pb, n, last && req.bezier);
        std::vector<std::vector<double>> starts;
        size_t chord = 0;  // the start fitted at chord-length parameters
        starts.push_back(lay.project(sx, sy));
        if (last) {
            for (size_t s = 0; s < req.extraX.size(); ++s) {
                std::vector<double> ex(N + 1), ey(N + 1);
                for (int i = 0; i <= N; ++i) {
                    ex[i] = req.extraX[s][i] - pb.cx0;
                    ey[i] = req.extraY[s][i] - pb.cy0;
                }
                if (req.constrainSlope) pb.placeOnTangents(ex, ey);
                starts.push_back(lay.project(ex, ey));
            }
            if (!req.startX.empty()) {  // the spread set as well
                spreadSet(pb, n, sx, sy);
                if (req.constrainSlope) pb.placeOnTangents(sx, sy);
                starts.push_back(lay.project(sx, sy));
            }
        }
        if (req.bezier) {
            chord = starts.size();
            for (double power : {1.0, 0.5, 0.0}) {
                std::vector<double> t = lsq::dataParameters(pb, power);
                starts.push_back(lsq::parametricFit(pb, lay, t, starts[0], 10));
            }
            for (double share : {0.3, 1.0}) {  // one solve: the parameters stay as given
                std::vector<double> t = lsq::bendParameters(pb, share);
                starts.push_back(lsq::parametricFit(pb, lay, t, starts[0], 1));
            }
            if (!lay.dofs.empty()) {  // from the fit at chord-length parameters
                std::vector<double> z = orthogonalStart(op, lay, extent, starts[chord]);
                if (!z.empty()) starts.push_back(std::move(z));
            }
        }
        if (!lowX.empty()) {
            elevateDegree(lowX, lowY);
            starts.push_back(lay.project(lowX, lowY));
        }
        // A damped step costs about the square of the unknowns: many hops for few unknowns,
        // fewer for many, so that a fit of 12 points stays quick. With few unknowns the
        // measure's own small-scale roughness (curve points changing their pairs) is what is
        // left once the hops are done; a random search over it is cheap there.
        Effort effort;
        effort.seed = req.seed;
        const double m = std::max<double>(1, static_cast<double>(lay.dofs.size()));
        effort.hops = static_cast<int>(std::ceil(std::clamp(3000 / (m * m), 16.0, 30.0) * share));
        effort.compass = static_cast<long>(500 * share);
        effort.random = m <= 8 ? static_cast<long>(1500 * share) : 0;
        searchCount(pb, lay, tr, starts, effort, extent);
        if (last && req.warps > 0 && req.bezier && !lay.dofs.empty()) {
            warpSearch(pb, lay, tr, starts[0], req.warps, req.seed, extent);
        }
        tr.settle();
        if (progress) progress(n - first + 1, N - first + 1);
        if (tr.bestX.empty()) {
            if (last) throw FitFault("No candidate of the fit has a finite error");
            lowX.clear();
            lowY.clear();
            continue;
        }
        lowX.assign(n + 1, 0.0);
        lowY.assign(n + 1, 0.0);
        for (int i = 0; i <= n; ++i) {
            lowX[i] = tr.bestX[i] - pb.cx0;
            lowY[i] = tr.bestY[i] - pb.cy0;
        }
        if (last) {
            // The figure reported is the measure's own (the search's is the same, bit for bit).
            std::vector<float> cx, cy;
            curvePoints(tr.bestX.data(), tr.bestY.data(), n, kSegments, req.bezier, cx, cy);
            result = {
                tr.bestX, tr.bestY,
                averageFitError(cx.data(), cy.data(), kSegments, pb.fx.data(), pb.fy.data(), L)};
        }
    }
    return result;
}

}  // namespace talven
