// The least-squares Bezier fit.
//
// The interior control points are the unknowns z of an affine map: a free point has its x and y,
// a locked point the coordinate that is not locked, a point held on an end tangent its distance
// along the tangent. The best set the program's own measure has seen is kept throughout:
//  1. starts: the given start sets, and linear least squares of the data points against the
//     curve at their parameters, the parameters moved onto the curve by Newton steps between
//     solves (chord-length parameters at first; also the fit with one point fewer, raised by
//     degree elevation);
//  2. the measure itself, linearised: for fixed pairs of data points each curve point's error
//     is the absolute value of a linear function of z, so a reweighted least-squares solve
//     minimises their sum; the pairs are then scanned afresh and the step repeated;
//  3. hops out of local minima: the best set disturbed by fixed pseudo-random amounts and
//     polished again;
//  4. a compass search on the exact single-precision measure with shrinking steps.
// All work is in double precision on twips relative to the data's centre; only the measure runs
// on the floats the fits use. The Lagrange form is not linear in z: it has the start sets and
// the compass search only.
#include "analysis/least_squares_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "analysis/fit_measure.h"

namespace talven {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Dof {
    int point;
    double dx, dy;  // unit direction in which z moves the point
};

// Control points as an affine function of z: P_i = base_i + sum over dofs of z_k * dir_k.
struct Layout {
    int n = 0;  // last index
    std::vector<double> baseX, baseY;
    std::vector<Dof> dofs;

    void points(const std::vector<double>& z, std::vector<double>& x,
                std::vector<double>& y) const {
        x = baseX;
        y = baseY;
        for (size_t k = 0; k < dofs.size(); ++k) {
            x[dofs[k].point] += z[k] * dofs[k].dx;
            y[dofs[k].point] += z[k] * dofs[k].dy;
        }
    }
    // The z that puts each point nearest to (x, y) within its constraints.
    std::vector<double> project(const std::vector<double>& x, const std::vector<double>& y) const {
        std::vector<double> z(dofs.size());
        for (size_t k = 0; k < dofs.size(); ++k) {
            const int i = dofs[k].point;
            z[k] = (x[i] - baseX[i]) * dofs[k].dx + (y[i] - baseY[i]) * dofs[k].dy;
        }
        return z;
    }
};

void unitOr(double dx, double dy, double& ux, double& uy) {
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

// Bernstein basis of degree n at t into b[0..n].
void bernstein(int n, double t, std::vector<double>& b) {
    b.assign(n + 1, 0.0);
    b[0] = 1;
    const double s = 1 - t;
    for (int j = 1; j <= n; ++j) {
        double saved = 0;
        for (int i = 0; i < j; ++i) {
            const double tmp = b[i];
            b[i] = saved + s * tmp;
            saved = t * tmp;
        }
        b[j] = saved;
    }
}

// Solves the symmetric system A x = r (A n-by-n, row-major) by Gaussian elimination with partial
// pivoting after a small ridge on the diagonal. False when it is singular.
bool solveSymmetric(std::vector<double> A, std::vector<double> r, int n, std::vector<double>& x) {
    double trace = 0;
    for (int i = 0; i < n; ++i) trace += A[i * n + i];
    const double ridge = 1e-13 * (trace > 0 ? trace / n : 1);
    for (int i = 0; i < n; ++i) A[i * n + i] += ridge;
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int i = c + 1; i < n; ++i) {
            if (std::fabs(A[i * n + c]) > std::fabs(A[p * n + c])) p = i;
        }
        if (A[p * n + c] == 0) return false;
        if (p != c) {
            for (int j = 0; j < n; ++j) std::swap(A[c * n + j], A[p * n + j]);
            std::swap(r[c], r[p]);
        }
        for (int i = c + 1; i < n; ++i) {
            const double f = A[i * n + c] / A[c * n + c];
            if (f == 0) continue;
            for (int j = c; j < n; ++j) A[i * n + j] -= f * A[c * n + j];
            r[i] -= f * r[c];
        }
    }
    x.assign(n, 0.0);
    for (int i = n - 1; i >= 0; --i) {
        double s = r[i];
        for (int j = i + 1; j < n; ++j) s -= A[i * n + j] * x[j];
        x[i] = s / A[i * n + i];
    }
    for (double v : x) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// Accumulates weighted rows a.z = rhs into normal equations (the upper triangle while adding;
// full() mirrors it before a solve).
struct Normal {
    int m;
    std::vector<double> A, r;
    explicit Normal(int dim) : m(dim), A(dim * dim, 0.0), r(dim, 0.0) {}
    void add(const double* a, double rhs, double w) {
        for (int i = 0; i < m; ++i) {
            if (a[i] == 0) continue;
            const double wa = w * a[i];
            double* row = &A[i * m];
            for (int j = i; j < m; ++j) row[j] += wa * a[j];
            r[i] += wa * rhs;
        }
    }
    void full() {
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < i; ++j) A[i * m + j] = A[j * m + i];
        }
    }
};

// Keeps the best control point set the exact measure has seen.
class Tracker {
  public:
    Tracker(const Problem& pb, int n) : pb_(pb), n_(n) {}

    // The single-precision measure of the control points (relative twips), +inf where it
    // cannot be formed. Every finite figure competes for the best.
    double measure(const std::vector<double>& x, const std::vector<double>& y) {
        std::vector<float> px(n_ + 1), py(n_ + 1);
        for (int i = 0; i <= n_; ++i) {
            px[i] = static_cast<float>(x[i] + pb_.cx0);
            py[i] = static_cast<float>(y[i] + pb_.cy0);
            if (!std::isfinite(px[i]) || !std::isfinite(py[i])) return kInf;
        }
        double e;
        try {
            curvePoints(px.data(), py.data(), n_, kSegments, pb_.bezier, cx_, cy_);
            e = averageFitError(cx_.data(), cy_.data(), kSegments, pb_.fx.data(), pb_.fy.data(),
                                static_cast<int>(pb_.fx.size()) - 1);
        } catch (const FitFault&) {
            return kInf;
        } catch (const EvaluationError&) {
            return kInf;
        }
        ++evaluations;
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

    double bestError = kInf;
    std::vector<float> bestX, bestY;
    long evaluations = 0;

  private:
    const Problem& pb_;
    int n_;
    std::vector<float> cx_, cy_;
};

// Stage 1: least squares of the data against the curve at parameters t, with Newton steps of
// the parameters onto the curve between solves. Returns z; t is updated.
std::vector<double> parametricFit(const Problem& pb, const Layout& lay, std::vector<double>& t,
                                  std::vector<double> z, int rounds) {
    const int n = lay.n, L = static_cast<int>(pb.qx.size()) - 1;
    const int m = static_cast<int>(lay.dofs.size());
    std::vector<double> b, a(m), x, y, dx(n), dy(n), ddx, ddy;
    for (int round = 0; round < rounds; ++round) {
        if (m > 0) {
            Normal ne(m);
            for (int j = 0; j <= L; ++j) {
                bernstein(n, t[j], b);
                double fx = pb.qx[j], fy = pb.qy[j];  // data minus the fixed part
                for (int i = 0; i <= n; ++i) {
                    fx -= b[i] * lay.baseX[i];
                    fy -= b[i] * lay.baseY[i];
                }
                for (int k = 0; k < m; ++k) a[k] = b[lay.dofs[k].point] * lay.dofs[k].dx;
                ne.add(a.data(), fx, 1);
                for (int k = 0; k < m; ++k) a[k] = b[lay.dofs[k].point] * lay.dofs[k].dy;
                ne.add(a.data(), fy, 1);
            }
            ne.full();
            std::vector<double> zn;
            if (solveSymmetric(ne.A, ne.r, m, zn)) z = zn;
        }
        lay.points(z, x, y);
        // Derivative polygons for the Newton steps on each interior parameter.
        for (int i = 0; i < n; ++i) {
            dx[i] = n * (x[i + 1] - x[i]);
            dy[i] = n * (y[i + 1] - y[i]);
        }
        ddx.assign(std::max(n - 1, 0), 0.0);
        ddy.assign(std::max(n - 1, 0), 0.0);
        for (int i = 0; i + 1 < n; ++i) {
            ddx[i] = (n - 1) * (dx[i + 1] - dx[i]);
            ddy[i] = (n - 1) * (dy[i + 1] - dy[i]);
        }
        for (int j = 1; j < L; ++j) {
            for (int step = 0; step < 2; ++step) {
                double px = 0, py = 0, d1x = 0, d1y = 0, d2x = 0, d2y = 0;
                bernstein(n, t[j], b);
                for (int i = 0; i <= n; ++i) px += b[i] * x[i], py += b[i] * y[i];
                bernstein(n - 1, t[j], b);
                for (int i = 0; i < n; ++i) d1x += b[i] * dx[i], d1y += b[i] * dy[i];
                if (n >= 2) {
                    bernstein(n - 2, t[j], b);
                    for (int i = 0; i + 1 < n; ++i) d2x += b[i] * ddx[i], d2y += b[i] * ddy[i];
                }
                const double ex = px - pb.qx[j], ey = py - pb.qy[j];
                const double num = ex * d1x + ey * d1y;
                const double den = d1x * d1x + d1y * d1y + ex * d2x + ey * d2y;
                if (!(den > 0)) break;
                t[j] = std::clamp(t[j] - num / den, 0.0, 1.0);
            }
        }
    }
    return z;
}

// Stage 2: for the pairs scanned at z, each curve point's error is |g . z - h|; minimise their
// sum by reweighted least squares, then scan again. Only the Bezier form is linear in z.
std::vector<double> linearisedPolish(const Problem& pb, const Layout& lay, std::vector<double> z,
                                     Tracker& tr, int rounds) {
    const int n = lay.n, m = static_cast<int>(lay.dofs.size());
    if (m == 0) return z;
    std::vector<std::vector<double>> basis(kSegments + 1);
    for (int i = 0; i <= kSegments; ++i) {
        bernstein(n, static_cast<float>(static_cast<double>(i) / kSegments), basis[i]);
    }
    double current = tr.measure(lay, z);
    if (!(current < kInf)) return z;  // nothing sound to linearise about
    std::vector<double> x, y, rows, rhs, zn;
    for (int round = 0; round < rounds; ++round) {
        lay.points(z, x, y);
        rows.assign(static_cast<size_t>(kSegments) * m, 0.0);
        rhs.assign(kSegments, 0.0);
        int b = 0, c = 0;
        for (int i = 1; i <= kSegments; ++i) {
            const std::vector<double>& B = basis[i];
            double px = 0, py = 0;
            for (int k = 0; k <= n; ++k) px += B[k] * x[k], py += B[k] * y[k];
            nearestPair(static_cast<float>(px + pb.cx0), static_cast<float>(py + pb.cy0),
                        pb.fx.data(), pb.fy.data(), static_cast<int>(pb.fx.size()) - 1, b, c);
            double nx, ny, ox, oy;  // unit normal of the reference line and a point on it
            if (pb.fx[b] != pb.fx[c]) {
                const double s = (pb.qy[b] - pb.qy[c]) / (pb.qx[b] - pb.qx[c]);
                const double r = std::sqrt(s * s + 1);
                nx = -s / r;
                ny = 1 / r;
                ox = pb.qx[b];
                oy = pb.qy[b];
            } else {
                nx = 0;
                ny = 1;
                ox = pb.qx[b];
                oy = (pb.qy[b] + pb.qy[c]) / 2;
            }
            double fixed = nx * -ox + ny * -oy;
            for (int k = 0; k <= n; ++k) fixed += B[k] * (nx * lay.baseX[k] + ny * lay.baseY[k]);
            for (int k = 0; k < m; ++k) {
                const Dof& d = lay.dofs[k];
                rows[(i - 1) * m + k] = B[d.point] * (nx * d.dx + ny * d.dy);
            }
            rhs[i - 1] = -fixed;
        }
        // Reweighted least squares for the least sum of absolute values.
        std::vector<double> w(kSegments, 1.0), zi = z;
        for (int it = 0; it < 15; ++it) {
            Normal ne(m);
            for (int i = 0; i < kSegments; ++i) ne.add(&rows[i * m], rhs[i], w[i]);
            ne.full();
            if (!solveSymmetric(ne.A, ne.r, m, zn)) break;
            zi = zn;
            for (int i = 0; i < kSegments; ++i) {
                double res = -rhs[i];
                for (int k = 0; k < m; ++k) res += rows[i * m + k] * zi[k];
                w[i] = 1 / std::max(std::fabs(res), 1e-4);
            }
        }
        // Accept the new set, or the best of a few points on the way to it.
        double moved = kInf;
        std::vector<double> zt(m);
        for (double f = 1; f > 0.05; f *= 0.5) {
            for (int k = 0; k < m; ++k) zt[k] = z[k] + f * (zi[k] - z[k]);
            moved = tr.measure(lay, zt);
            if (moved < current) break;
        }
        if (!(moved < current)) break;
        current = moved;
        z = zt;
    }
    return z;
}

// Stage 3: compass search on the exact measure, each unknown in turn, steps halving from
// `step` to `minStep` (relative twips).
std::vector<double> compassSearch(const Layout& lay, std::vector<double> z, Tracker& tr,
                                  double step, double minStep, long budget) {
    const int m = static_cast<int>(lay.dofs.size());
    double current = tr.measure(lay, z);
    const long stop = tr.evaluations + budget;
    while (step >= minStep && tr.evaluations < stop) {
        bool improved = false;
        for (int k = 0; k < m && tr.evaluations < stop; ++k) {
            for (double sgn : {1.0, -1.0}) {
                const double old = z[k];
                z[k] = old + sgn * step;
                const double e = tr.measure(lay, z);
                if (e < current) {
                    current = e;
                    improved = true;
                    break;
                }
                z[k] = old;
            }
        }
        if (!improved) step *= 0.5;
    }
    return z;
}

// Degree elevation by one: the same curve with one control point more.
void elevate(std::vector<double>& x, std::vector<double>& y) {
    const int n = static_cast<int>(x.size());  // new last index
    std::vector<double> ex(n + 1), ey(n + 1);
    ex[0] = x[0];
    ey[0] = y[0];
    ex[n] = x[n - 1];
    ey[n] = y[n - 1];
    for (int i = 1; i < n; ++i) {
        const double a = static_cast<double>(i) / n;
        ex[i] = a * x[i - 1] + (1 - a) * x[i];
        ey[i] = a * y[i - 1] + (1 - a) * y[i];
    }
    x.swap(ex);
    y.swap(ey);
}

std::vector<double> chordParameters(const Problem& pb) {
    const int L = static_cast<int>(pb.qx.size()) - 1;
    std::vector<double> t(L + 1, 0.0);
    for (int j = 1; j <= L; ++j) {
        t[j] = t[j - 1] + std::hypot(pb.qx[j] - pb.qx[j - 1], pb.qy[j] - pb.qy[j - 1]);
    }
    for (int j = 1; j <= L; ++j) t[j] = t[L] > 0 ? t[j] / t[L] : static_cast<double>(j) / L;
    return t;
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
    const auto report = [&](int done) {
        if (progress) progress(done, 10);
    };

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
    const double extent = std::max({maxX - minX, maxY - minY, 1.0});
    pb.qx.resize(L + 1);
    pb.qy.resize(L + 1);
    for (int j = 0; j <= L; ++j) {
        pb.qx[j] = pb.fx[j] - pb.cx0;
        pb.qy[j] = pb.fy[j] - pb.cy0;
    }
    unitOr(pb.qx[1] - pb.qx[0], pb.qy[1] - pb.qy[0], pb.t0x, pb.t0y);
    unitOr(pb.qx[L] - pb.qx[L - 1], pb.qy[L] - pb.qy[L - 1], pb.t1x, pb.t1y);

    // The start set (relative twips); without one, data points spread by index.
    std::vector<double> sx(N + 1), sy(N + 1);
    for (int i = 0; i <= N; ++i) {
        if (!req.startX.empty()) {
            sx[i] = req.startX[i] - pb.cx0;
            sy[i] = req.startY[i] - pb.cy0;
        } else {
            const int j = static_cast<int>(std::nearbyint(static_cast<double>(i) * L / N));
            sx[i] = pb.qx[j];
            sy[i] = pb.qy[j];
        }
    }
    if (req.constrainSlope) pb.placeOnTangents(sx, sy);
    const bool lockX = req.lockX, lockY = req.lockY && !req.lockX;
    const Layout lay = pb.layout(N, lockX, lockY, req.constrainSlope, sx, sy);

    if (req.bezier) buildBinomialRow(static_cast<int16_t>(N));
    Tracker tr(pb, N);
    std::vector<std::vector<double>> starts;  // candidate z to polish
    starts.push_back(lay.project(sx, sy));
    for (size_t s = 0; s < req.extraX.size(); ++s) {
        std::vector<double> ex(N + 1), ey(N + 1);
        for (int i = 0; i <= N; ++i) {
            ex[i] = req.extraX[s][i] - pb.cx0;
            ey[i] = req.extraY[s][i] - pb.cy0;
        }
        if (req.constrainSlope) pb.placeOnTangents(ex, ey);
        starts.push_back(lay.project(ex, ey));
    }
    std::vector<double> startErr;
    for (const auto& z : starts) startErr.push_back(tr.measure(lay, z));
    report(1);

    if (req.bezier) {
        // Chord-length parameters, corrected.
        std::vector<double> t = chordParameters(pb);
        starts.push_back(parametricFit(pb, lay, t, starts[0], 40));
        startErr.push_back(tr.measure(lay, starts.back()));
        report(2);
        // The fit with one point fewer, polished on the measure and raised by degree elevation
        // (not under locks, whose start values belong to the points of this count). The
        // elevated set draws the same curve, so it starts at the smaller fit's error.
        if (N >= 3 && !lockX && !lockY) {
            std::vector<double> t2 = chordParameters(pb);
            const Layout low = pb.layout(N - 1, false, false, req.constrainSlope, sx, sy);
            std::vector<double> zl(low.dofs.size(), 0.0);
            zl = parametricFit(pb, low, t2, zl, 40);
            buildBinomialRow(static_cast<int16_t>(N - 1));
            Tracker lowTracker(pb, N - 1);
            zl = linearisedPolish(pb, low, zl, lowTracker, 12);
            buildBinomialRow(static_cast<int16_t>(N));
            std::vector<double> x, y;
            low.points(zl, x, y);
            elevate(x, y);
            starts.push_back(lay.project(x, y));
            startErr.push_back(tr.measure(lay, starts.back()));
        }
        report(3);
        // The measure linearised from every start.
        for (size_t s = 0; s < starts.size(); ++s) {
            starts[s] = linearisedPolish(pb, lay, starts[s], tr, 12);
            startErr[s] = tr.measure(lay, starts[s]);
        }
    }
    report(4);
    if (tr.bestX.empty()) throw FitFault("No candidate of the fit has a finite error");

    // The measure has many local minima (which curve points fall near which data points), so
    // hop: disturb the best set by a fixed pseudo-random amount, polish, keep what is better.
    // Three disturbance sizes in turn, from a tenth of the data's extent down.
    const auto bestZ = [&] {
        std::vector<double> bx(N + 1), by(N + 1);
        for (int i = 0; i <= N; ++i) {
            bx[i] = tr.bestX[i] - pb.cx0;
            by[i] = tr.bestY[i] - pb.cy0;
        }
        return lay.project(bx, by);
    };
    const double fine = 1e-4 * extent;
    uint32_t state = 2024;
    const double scales[] = {0.1, 0.03, 0.01};
    // Each measure scans every data point, so for data files far beyond a few hundred points
    // the number of tries shrinks with their size (to a tenth at most) to keep the fit quick.
    const double share = std::clamp(400.0 / (L + 1), 0.1, 1.0);
    const int hops = static_cast<int>(30 * share);
    for (int h = 0; h < hops && !lay.dofs.empty(); ++h) {
        std::vector<double> z = bestZ();
        for (double& v : z) {
            state = state * 1664525u + 1013904223u;
            v += scales[h % 3] * extent * (static_cast<double>(state >> 8) / 16777216.0 - 0.5);
        }
        if (req.bezier) {
            linearisedPolish(pb, lay, z, tr, 12);
        } else {
            compassSearch(lay, z, tr, fine * 100, fine, 60);
        }
        if (h % 3 == 2) report(4 + 5 * (h + 1) / hops);
    }
    // Last, a compass search on the exact measure down to steps far below a twip.
    std::vector<double> z = bestZ();
    if (req.bezier) z = linearisedPolish(pb, lay, z, tr, 6);
    compassSearch(lay, z, tr, fine * 20, fine * 0.05, static_cast<long>(1500 * share));
    report(10);
    return {tr.bestX, tr.bestY, static_cast<float>(tr.bestError)};
}

}  // namespace talven
