#include "analysis/airfoil_fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>
#include <thread>

#include "analysis/bernstein.h"

namespace talven {

namespace {

using Vec = Eigen::VectorXd;
using Mat = Eigen::MatrixXd;

constexpr int kSamples = 128;  // curve samples that seed each foot-point search
// Levenberg-Marquardt steps of one local fit. It also ends after three steps in a row that
// gain less than a small part of the measure: the measure's valleys are long and flat (the
// control points slide along them while the curve barely changes), and walking them to the end
// buys nothing a user could see.
constexpr int kIterations = 100;
constexpr double kQuietGain = 1e-6;
// The best curve of the asked count is then polished longer: where a section is close to a
// curve of that count, the last steps creep down a flat valley to the rounding of the file's
// numbers, which can take several hundred steps.
constexpr int kPolishIterations = 1000;
constexpr double kPolishQuietGain = 1e-13;

// A Bezier curve in plain arrays, with its first and second differences.
struct Curve {
    int n = 0;  // control points
    std::vector<double> x, y, dx, dy, ddx, ddy;
    // The same curve in powers of t, for the many evaluations of the foot-point searches. At
    // 13 points the coefficients reach some 10^4 times the coordinates, which leaves some
    // 12 significant digits: far more than a distance needs.
    std::vector<double> cx, cy;

    explicit Curve(const std::vector<AirfoilPoint>& q) : n(static_cast<int>(q.size())) {
        for (const AirfoilPoint& p : q) x.push_back(p.x), y.push_back(p.y);
        for (int i = 0; i + 1 < n; ++i)
            dx.push_back(x[i + 1] - x[i]), dy.push_back(y[i + 1] - y[i]);
        for (int i = 0; i + 2 < n; ++i)
            ddx.push_back(dx[i + 1] - dx[i]), ddy.push_back(dy[i + 1] - dy[i]);
        // a_k = C(d, k) * sum over i <= k of (-1)^(k - i) C(k, i) Q_i, with d = n - 1.
        const int d = n - 1;
        std::vector<double> row(n, 0);  // C(k, i) for the current k
        double cdk = 1;                 // C(d, k)
        for (int k = 0; k <= d; ++k) {
            for (int i = k; i > 0; --i) row[i] += row[i - 1];
            row[0] = 1;
            double sx = 0, sy = 0;
            for (int i = 0; i <= k; ++i) {
                const double sign = (k - i) % 2 ? -1 : 1;
                sx += sign * row[i] * x[i];
                sy += sign * row[i] * y[i];
            }
            cx.push_back(cdk * sx);
            cy.push_back(cdk * sy);
            cdk = cdk * (d - k) / (k + 1);
        }
    }

    // Point, first and second derivative at t by Horner's scheme on the powers.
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

    // Point, first and second derivative at t.
    void eval(double t, double& px, double& py, double& d1x, double& d1y, double& d2x,
              double& d2y) const {
        double b[kAirfoilFitMaxPoints + 1], b1[kAirfoilFitMaxPoints + 1],
            b2[kAirfoilFitMaxPoints + 1];
        const int deg = n - 1;
        bernsteinBases(deg, t, b, b1, b2);
        px = py = d1x = d1y = d2x = d2y = 0;
        for (int i = 0; i <= deg; ++i) px += b[i] * x[i], py += b[i] * y[i];
        for (int i = 0; i + 1 <= deg; ++i) d1x += b1[i] * dx[i], d1y += b1[i] * dy[i];
        for (int i = 0; i + 2 <= deg; ++i) d2x += b2[i] * ddx[i], d2y += b2[i] * ddy[i];
        d1x *= deg, d1y *= deg;
        d2x *= deg * (deg - 1.0), d2y *= deg * (deg - 1.0);
    }
};

// The foot point of (px, py) on the curve: the best of kSamples + 1 samples, then a Newton
// search on the derivative of the squared distance, kept inside the samples' neighbours.
struct Projector {
    const Curve& c;
    mutable std::vector<double> sx, sy;  // taken when a search first needs them

    explicit Projector(const Curve& curve) : c(curve) {}

    // Returns the squared distance; t receives the foot point's parameter.
    double project(double px, double py, double& t) const {
        if (sx.empty()) {
            sx.resize(kSamples + 1), sy.resize(kSamples + 1);
            for (int k = 0; k <= kSamples; ++k)
                c.fastPoint(static_cast<double>(k) / kSamples, sx[k], sy[k]);
        }
        int best = 0;
        double bestD = std::numeric_limits<double>::infinity();
        for (int k = 0; k <= kSamples; ++k) {
            const double d = (sx[k] - px) * (sx[k] - px) + (sy[k] - py) * (sy[k] - py);
            if (d < bestD) bestD = d, best = k;
        }
        const double lo = static_cast<double>(std::max(best - 1, 0)) / kSamples;
        const double hi = static_cast<double>(std::min(best + 1, kSamples)) / kSamples;
        bool inside = true;
        return polish(px, py, lo, hi, static_cast<double>(best) / kSamples, t, inside);
    }

    // The foot point near a known one (the parameter of the same point on a curve that has
    // moved a little): a search within two sample spacings of it, or the full search when the
    // nearest point of that stretch is one of its ends.
    double projectNear(double px, double py, double near, double& t) const {
        const double lo = std::max(0.0, near - 2.0 / kSamples);
        const double hi = std::min(1.0, near + 2.0 / kSamples);
        bool inside = true;
        const double d = polish(px, py, lo, hi, near, t, inside);
        return inside ? d : project(px, py, t);
    }

  private:
    // Safeguarded Newton steps on the derivative of the squared distance within [lo, hi],
    // from tt. `inside` turns false when the best point is an end of [lo, hi] that is not an
    // end of the curve.
    double polish(double px, double py, double lo, double hi, double tt, double& t,
                  bool& inside) const {
        const double lo0 = lo, hi0 = hi;
        double bestD = std::numeric_limits<double>::infinity(), bestT = tt;
        for (int it = 0; it < 40; ++it) {
            double x, y, d1x, d1y, d2x, d2y;
            c.fastEval(tt, x, y, d1x, d1y, d2x, d2y);
            const double ex = x - px, ey = y - py;
            const double d = ex * ex + ey * ey;
            if (d < bestD) bestD = d, bestT = tt;
            const double g = ex * d1x + ey * d1y;
            const double h = d1x * d1x + d1y * d1y + ex * d2x + ey * d2y;
            if (g > 0)
                hi = tt;
            else
                lo = tt;
            double next = h > 0 ? tt - g / h : (g > 0 ? lo : hi);
            if (!(next > lo && next < hi)) next = (lo + hi) / 2;
            if (std::fabs(next - tt) < 1e-12 || hi - lo < 1e-12) break;
            tt = next;
        }
        // The search may end at a bracket end it never evaluated.
        for (double e : {lo, hi}) {
            double x, y, d1x, d1y, d2x, d2y;
            c.fastEval(e, x, y, d1x, d1y, d2x, d2y);
            const double d = (x - px) * (x - px) + (y - py) * (y - py);
            if (d < bestD) bestD = d, bestT = e;
        }
        inside = !((bestT == lo0 && lo0 > 0) || (bestT == hi0 && hi0 < 1));
        t = bestT;
        return bestD;
    }
};

// The surface in the fit's own frame: the leading edge at the origin, the extent about 1.
struct Problem {
    std::vector<double> px, py;
    int m = 0;
    int n = 0;  // control points
    int p = 0;  // free coordinates: Q1.y, then Q2..Q(n-2) as x, y pairs
    double tex = 0, tey = 0;

    // Control points from the free coordinates.
    std::vector<AirfoilPoint> control(const Vec& th) const {
        std::vector<AirfoilPoint> q(n);
        q[0] = {0, 0};
        q[1] = {0, th[0]};
        for (int i = 2; i <= n - 2; ++i) q[i] = {th[2 * i - 3], th[2 * i - 2]};
        q[n - 1] = {tex, tey};
        return q;
    }
    Vec free(const std::vector<AirfoilPoint>& q) const {
        Vec th(p);
        th[0] = q[1].y;
        for (int i = 2; i <= n - 2; ++i) th[2 * i - 3] = q[i].x, th[2 * i - 2] = q[i].y;
        return th;
    }
};

// Sum of squared distances and the foot parameters of every point; with `near`, each search
// starts from the point's parameter on a curve close to this one.
double objective(const Problem& pr, const Vec& th, std::vector<double>& t,
                 const std::vector<double>* near = nullptr) {
    const Curve c(pr.control(th));
    const Projector proj(c);
    t.resize(pr.m);
    double s = 0;
    for (int j = 0; j < pr.m; ++j)
        s += near ? proj.projectNear(pr.px[j], pr.py[j], (*near)[j], t[j])
                  : proj.project(pr.px[j], pr.py[j], t[j]);
    return s;
}

// Adds the row pair of point j at parameter t: dB/dtheta (x row ax, y row ay), the curve point
// and its tangent.
void jacobianRows(const Problem& pr, const Curve& c, double t, Vec& ax, Vec& ay, double& bx,
                  double& by, double& gx, double& gy) {
    double b[kAirfoilFitMaxPoints + 1];
    bernsteinBases(pr.n - 1, t, b);
    ax.setZero(pr.p);
    ay.setZero(pr.p);
    ay[0] = b[1];
    for (int i = 2; i <= pr.n - 2; ++i) ax[2 * i - 3] = b[i], ay[2 * i - 2] = b[i];
    double d2x, d2y;
    c.eval(t, bx, by, gx, gy, d2x, d2y);
}

// Least squares of the points at fixed parameters u: the start of a local fit.
Vec linearFit(const Problem& pr, const std::vector<double>& u) {
    Mat h = Mat::Zero(pr.p, pr.p);
    Vec r = Vec::Zero(pr.p);
    Vec zero = Vec::Zero(pr.p);
    const Curve base(pr.control(zero));
    Vec ax(pr.p), ay(pr.p);
    for (int j = 0; j < pr.m; ++j) {
        double bx, by, gx, gy;
        jacobianRows(pr, base, u[j], ax, ay, bx, by, gx, gy);
        // With the free coordinates at zero, the curve point holds only the fixed ones.
        h.noalias() += ax * ax.transpose() + ay * ay.transpose();
        r.noalias() += ax * (pr.px[j] - bx) + ay * (pr.py[j] - by);
    }
    h.diagonal().array() += 1e-12 * (1 + h.diagonal().maxCoeff());
    return h.ldlt().solve(r);
}

// Levenberg-Marquardt on the free coordinates from th, at most `iterations` steps, ending
// after three steps in a row that gain less than `quietGain` of the measure. Returns the
// measure reached.
double localFit(const Problem& pr, Vec& th, int iterations, double quietGain) {
    std::vector<double> t, tNew;
    double f = objective(pr, th, t);
    double mu = 1e-3;
    int quiet = 0;
    Vec ax(pr.p), ay(pr.p);
    Mat jx(pr.m, pr.p), jy(pr.m, pr.p), v(pr.m, pr.p);
    Vec rx(pr.m), ry(pr.m), gg(pr.m), gr(pr.m), w(pr.m);
    for (int it = 0; it < iterations && f > 0; ++it) {
        // Per point: the residual r = B(t) - P, A = dB/dtheta (rows of jx, jy), g = dB/dt. The
        // parameter's own equation is eliminated: it leaves -A'g g'A / (g'g (1 + mu)) in the
        // matrix, summed over the points as V' W V with the rows of V = A'g.
        const Curve c(pr.control(th));
        for (int j = 0; j < pr.m; ++j) {
            double bx, by, gx, gy;
            jacobianRows(pr, c, t[j], ax, ay, bx, by, gx, gy);
            jx.row(j) = ax.transpose();
            jy.row(j) = ay.transpose();
            rx[j] = bx - pr.px[j], ry[j] = by - pr.py[j];
            v.row(j) = (ax * gx + ay * gy).transpose();
            gg[j] = gx * gx + gy * gy;
            gr[j] = gx * rx[j] + gy * ry[j];
        }
        const Mat jtj = jx.transpose() * jx + jy.transpose() * jy;
        const Vec jtr = jx.transpose() * rx + jy.transpose() * ry;
        bool accepted = false;
        for (int tries = 0; tries < 12 && !accepted; ++tries) {
            Mat h = jtj;
            h.diagonal() *= 1 + mu;
            h.diagonal().array() += 1e-14;
            for (int j = 0; j < pr.m; ++j)  // points at a curve end keep their parameter
                w[j] = gg[j] <= 0 || t[j] <= 0 || t[j] >= 1 ? 0 : 1 / (gg[j] * (1 + mu));
            const Mat vw = w.array().sqrt().matrix().asDiagonal() * v;
            h.noalias() -= vw.transpose() * vw;
            const Vec rhs = -jtr + v.transpose() * (w.array() * gr.array()).matrix();
            const Vec step = h.ldlt().solve(rhs);
            if (!step.allFinite()) {
                mu *= 10;
                continue;
            }
            const Vec trial = th + step;
            const double fNew = objective(pr, trial, tNew, &t);
            if (fNew < f) {
                const double gain = (f - fNew) / f;
                th = trial;
                f = fNew;
                t.swap(tNew);
                mu = std::max(mu / 5, 1e-12);
                accepted = true;
                quiet = gain < quietGain ? quiet + 1 : 0;
            } else {
                mu *= 6;
            }
        }
        if (!accepted || quiet >= 3 || mu > 1e12) break;
    }
    // The searches near the last foot points may have missed a nearer stretch of the curve.
    return objective(pr, th, t);
}

std::vector<double> parameters(const Problem& pr, double power) {
    std::vector<double> u(pr.m, 0);
    for (int j = 1; j < pr.m; ++j)
        u[j] = u[j - 1] +
               std::pow(std::hypot(pr.px[j] - pr.px[j - 1], pr.py[j] - pr.py[j - 1]), power);
    const double total = u.back();
    for (double& v : u) v = total > 0 ? v / total : 0;
    if (total <= 0)
        for (int j = 0; j < pr.m; ++j) u[j] = pr.m > 1 ? static_cast<double>(j) / (pr.m - 1) : 0;
    return u;
}

// The same curve with one control point more.
std::vector<AirfoilPoint> elevate(const std::vector<AirfoilPoint>& q) {
    const int d = static_cast<int>(q.size());  // new degree
    std::vector<AirfoilPoint> e(q.size() + 1);
    e[0] = q[0];
    e[d] = q[d - 1];
    for (int i = 1; i < d; ++i) {
        const double a = static_cast<double>(i) / d;
        e[i] = {a * q[i - 1].x + (1 - a) * q[i].x, a * q[i - 1].y + (1 - a) * q[i].y};
    }
    return e;
}

bool finitePoints(const std::vector<AirfoilPoint>& v) {
    for (const AirfoilPoint& p : v)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

}  // namespace

AirfoilPoint bezierPointAt(const std::vector<AirfoilPoint>& control, double t) {
    if (control.empty()) return {};
    const Curve c(control);
    double x, y, d1x, d1y, d2x, d2y;
    c.eval(t, x, y, d1x, d1y, d2x, d2y);
    return {x, y};
}

bool measureSurface(const std::vector<AirfoilPoint>& control,
                    const std::vector<AirfoilPoint>& points, AirfoilSide side,
                    AirfoilSurfaceFit& out) {
    if (control.size() < 2 || control.size() > static_cast<size_t>(kAirfoilFitMaxPoints) ||
        !finitePoints(control) || !finitePoints(points))
        return false;
    const Curve c(control);
    const Projector proj(c);
    AirfoilSurfaceFit r;
    r.control = control;
    double sum = 0;
    for (const AirfoilPoint& p : points) {
        double t = 0;
        const double d = std::sqrt(proj.project(p.x, p.y, t));
        double x, y, d1x, d1y, d2x, d2y;
        c.eval(t, x, y, d1x, d1y, d2x, d2y);
        // Outside is left of the direction of travel on the upper curve, right on the lower.
        double cross = d1x * (p.y - y) - d1y * (p.x - x);
        if (d1x == 0 && d1y == 0) cross = p.y - y;
        if (side == AirfoilSide::Lower) cross = -cross;
        r.distance.push_back(cross < 0 ? -d : d);
        r.parameter.push_back(t);
        sum += d * d;
        r.maxDistance = std::max(r.maxDistance, d);
    }
    r.rms = points.empty() ? 0 : std::sqrt(sum / static_cast<double>(points.size()));
    if (!std::isfinite(r.rms) || !std::isfinite(r.maxDistance)) return false;
    out = std::move(r);
    return true;
}

bool fitAirfoilSurface(const std::vector<AirfoilPoint>& surface, int count, AirfoilSide side,
                       AirfoilSurfaceFit& out) {
    if (count < kAirfoilFitMinPoints || count > kAirfoilFitMaxPoints || surface.size() < 2 ||
        !finitePoints(surface))
        return false;
    const AirfoilPoint o = surface.front();
    double scale = 0;
    for (const AirfoilPoint& p : surface)
        scale = std::max({scale, std::fabs(p.x - o.x), std::fabs(p.y - o.y)});
    const AirfoilPoint te = surface.back();
    if (!(scale > 0) || !std::isfinite(scale) || (te.x == o.x && te.y == o.y)) return false;

    Problem pr;
    for (const AirfoilPoint& p : surface) {
        pr.px.push_back((p.x - o.x) / scale);
        pr.py.push_back((p.y - o.y) / scale);
    }
    pr.m = static_cast<int>(surface.size());
    pr.tex = pr.px.back();
    pr.tey = pr.py.back();
    const std::vector<double> starts[] = {parameters(pr, 1), parameters(pr, 0.5)};

    // From 4 control points up: each count starts from the best curve of the count below,
    // raised, and from the least-squares fit at chord-length parameters; the asked count also
    // from the fit at centripetal parameters.
    std::vector<AirfoilPoint> best;
    for (int n = kAirfoilFitMinPoints; n <= count; ++n) {
        pr.n = n;
        pr.p = 1 + 2 * (n - 3);
        const bool last = n == count;
        double bestF = std::numeric_limits<double>::infinity();
        std::vector<Vec> candidates;
        if (!best.empty()) candidates.push_back(pr.free(elevate(best)));
        for (size_t k = 0; k < (last ? 2u : 1u); ++k)
            candidates.push_back(linearFit(pr, starts[k]));
        for (Vec& th : candidates) {
            if (!th.allFinite()) continue;
            const double f = localFit(pr, th, kIterations, kQuietGain);
            if (f < bestF && th.allFinite()) {
                bestF = f;
                best = pr.control(th);
            }
        }
        if (best.size() != static_cast<size_t>(n)) return false;
        if (last) {
            // The winner walks its valley further than the candidates did.
            Vec th = pr.free(best);
            const double f = localFit(pr, th, kPolishIterations, kPolishQuietGain);
            if (f < bestF && th.allFinite()) best = pr.control(th);
        }
    }

    std::vector<AirfoilPoint> control;
    for (const AirfoilPoint& q : best) control.push_back({o.x + q.x * scale, o.y + q.y * scale});
    // The constrained coordinates exactly as given, without the round trip's rounding.
    control.front() = o;
    control[1].x = o.x;
    control.back() = te;
    return measureSurface(control, surface, side, out);
}

bool fitAirfoilSurfaces(const std::vector<AirfoilPoint>& upper,
                        const std::vector<AirfoilPoint>& lower, int count,
                        AirfoilSurfaceFit& upperFit, AirfoilSurfaceFit& lowerFit) {
    AirfoilSurfaceFit u, l;
    bool upperOk = false, lowerOk = false;
    try {
        std::thread second(
            [&] { lowerOk = fitAirfoilSurface(lower, count, AirfoilSide::Lower, l); });
        upperOk = fitAirfoilSurface(upper, count, AirfoilSide::Upper, u);
        second.join();
    } catch (const std::system_error&) {
        // No second thread to be had: one after the other.
        upperOk = fitAirfoilSurface(upper, count, AirfoilSide::Upper, u);
        lowerOk = fitAirfoilSurface(lower, count, AirfoilSide::Lower, l);
    }
    if (!upperOk || !lowerOk) return false;
    upperFit = std::move(u);
    lowerFit = std::move(l);
    return true;
}

}  // namespace talven
