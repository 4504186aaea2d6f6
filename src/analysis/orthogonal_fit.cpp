#include "analysis/orthogonal_fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/bernstein.h"

namespace talven::ortho {

namespace {

using Vec = Eigen::VectorXd;
using Mat = Eigen::MatrixXd;

constexpr int kSamples = 128;  // curve samples that seed each foot-point search

std::vector<double> toStd(const Vec& v) {
    return std::vector<double>(v.data(), v.data() + v.size());
}
Vec toVec(const std::vector<double>& v) {
    return Eigen::Map<const Vec>(v.data(), static_cast<Eigen::Index>(v.size()));
}

Curve curveOf(const Problem& pr, const Vec& z) {
    std::vector<double> x, y;
    pr.layout.points(toStd(z), x, y);
    return Curve(x, y);
}

// Sum of squared distances and the foot parameters of every point; with `near`, each search
// starts from the point's parameter on a curve close to this one.
double objective(const Problem& pr, const Vec& z, std::vector<double>& t,
                 const std::vector<double>* near = nullptr) {
    const Curve c = curveOf(pr, z);
    const FootPoints feet(c);
    const size_t m = pr.px.size();
    t.resize(m);
    double s = 0;
    for (size_t j = 0; j < m; ++j)
        s += near ? feet.projectNear(pr.px[j], pr.py[j], (*near)[j], t[j])
                  : feet.project(pr.px[j], pr.py[j], t[j]);
    return s;
}

// The rows of point j at parameter t: dB/dz (x row ax, y row ay), the curve point and its
// tangent.
void jacobianRows(const Problem& pr, const Curve& c, double t, Vec& ax, Vec& ay, double& bx,
                  double& by, double& gx, double& gy) {
    double b[kMaxPoints + 1];
    bernsteinBases(c.n - 1, t, b);
    const auto& dofs = pr.layout.dofs;
    ax.setZero(static_cast<Eigen::Index>(dofs.size()));
    ay.setZero(static_cast<Eigen::Index>(dofs.size()));
    for (size_t k = 0; k < dofs.size(); ++k) {
        ax[k] = b[dofs[k].point] * dofs[k].dx;
        ay[k] = b[dofs[k].point] * dofs[k].dy;
    }
    double d2x, d2y;
    c.eval(t, bx, by, gx, gy, d2x, d2y);
}

}  // namespace

Curve::Curve(const std::vector<double>& px, const std::vector<double>& py)
    : n(static_cast<int>(px.size())), x(px), y(py) {
    for (int i = 0; i + 1 < n; ++i) dx.push_back(x[i + 1] - x[i]), dy.push_back(y[i + 1] - y[i]);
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

void Curve::eval(double t, double& px, double& py, double& d1x, double& d1y, double& d2x,
                 double& d2y) const {
    double b[kMaxPoints + 1], b1[kMaxPoints + 1], b2[kMaxPoints + 1];
    const int deg = n - 1;
    bernsteinBases(deg, t, b, b1, b2);
    px = py = d1x = d1y = d2x = d2y = 0;
    for (int i = 0; i <= deg; ++i) px += b[i] * x[i], py += b[i] * y[i];
    for (int i = 0; i + 1 <= deg; ++i) d1x += b1[i] * dx[i], d1y += b1[i] * dy[i];
    for (int i = 0; i + 2 <= deg; ++i) d2x += b2[i] * ddx[i], d2y += b2[i] * ddy[i];
    d1x *= deg, d1y *= deg;
    d2x *= deg * (deg - 1.0), d2y *= deg * (deg - 1.0);
}

double FootPoints::project(double px, double py, double& t) const {
    if (sx_.empty()) {
        sx_.resize(kSamples + 1), sy_.resize(kSamples + 1);
        for (int k = 0; k <= kSamples; ++k)
            c_.fastPoint(static_cast<double>(k) / kSamples, sx_[k], sy_[k]);
    }
    int best = 0;
    double bestD = std::numeric_limits<double>::infinity();
    for (int k = 0; k <= kSamples; ++k) {
        const double d = (sx_[k] - px) * (sx_[k] - px) + (sy_[k] - py) * (sy_[k] - py);
        if (d < bestD) bestD = d, best = k;
    }
    const double lo = static_cast<double>(std::max(best - 1, 0)) / kSamples;
    const double hi = static_cast<double>(std::min(best + 1, kSamples)) / kSamples;
    bool inside = true;
    return polish(px, py, lo, hi, static_cast<double>(best) / kSamples, t, inside);
}

double FootPoints::projectNear(double px, double py, double near, double& t) const {
    const double lo = std::max(0.0, near - 2.0 / kSamples);
    const double hi = std::min(1.0, near + 2.0 / kSamples);
    bool inside = true;
    const double d = polish(px, py, lo, hi, near, t, inside);
    return inside ? d : project(px, py, t);
}

// Safeguarded Newton steps on the derivative of the squared distance within [lo, hi], from tt.
// `inside` turns false when the best point is an end of [lo, hi] that is not an end of the
// curve.
double FootPoints::polish(double px, double py, double lo, double hi, double tt, double& t,
                          bool& inside) const {
    const double lo0 = lo, hi0 = hi;
    double bestD = std::numeric_limits<double>::infinity(), bestT = tt;
    for (int it = 0; it < 40; ++it) {
        double x, y, d1x, d1y, d2x, d2y;
        c_.fastEval(tt, x, y, d1x, d1y, d2x, d2y);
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
        c_.fastEval(e, x, y, d1x, d1y, d2x, d2y);
        const double d = (x - px) * (x - px) + (y - py) * (y - py);
        if (d < bestD) bestD = d, bestT = e;
    }
    inside = !((bestT == lo0 && lo0 > 0) || (bestT == hi0 && hi0 < 1));
    t = bestT;
    return bestD;
}

double rmsDistance(const std::vector<float>& ctrlX, const std::vector<float>& ctrlY, const float* x,
                   const float* y, size_t count) {
    const Curve curve(std::vector<double>(ctrlX.begin(), ctrlX.end()),
                      std::vector<double>(ctrlY.begin(), ctrlY.end()));
    const FootPoints feet(curve);
    double sum = 0, t = 0;
    for (size_t j = 0; j < count; ++j) sum += feet.project(x[j], y[j], t);
    return count == 0 ? 0 : std::sqrt(sum / static_cast<double>(count));
}

std::vector<double> linearFit(const Problem& pr, const std::vector<double>& u) {
    const auto p = static_cast<Eigen::Index>(pr.layout.dofs.size());
    Mat h = Mat::Zero(p, p);
    Vec r = Vec::Zero(p);
    const Curve base = curveOf(pr, Vec::Zero(p));
    Vec ax(p), ay(p);
    for (size_t j = 0; j < pr.px.size(); ++j) {
        double bx, by, gx, gy;
        jacobianRows(pr, base, u[j], ax, ay, bx, by, gx, gy);
        // With the unknowns at zero, the curve point holds only the fixed coordinates.
        h.noalias() += ax * ax.transpose() + ay * ay.transpose();
        r.noalias() += ax * (pr.px[j] - bx) + ay * (pr.py[j] - by);
    }
    if (p == 0) return {};
    h.diagonal().array() += 1e-12 * (1 + h.diagonal().maxCoeff());
    return toStd(h.ldlt().solve(r));
}

double localFit(const Problem& pr, std::vector<double>& zIn, int iterations, double quietGain) {
    Vec th = toVec(zIn);
    const auto p = th.size();
    const auto m = static_cast<Eigen::Index>(pr.px.size());
    std::vector<double> t, tNew;
    double f = objective(pr, th, t);
    double mu = 1e-3;
    int quiet = 0;
    Vec ax(p), ay(p);
    Mat jx(m, p), jy(m, p), v(m, p);
    Vec rx(m), ry(m), gg(m), gr(m), w(m);
    for (int it = 0; it < iterations && f > 0 && p > 0; ++it) {
        // Per point: the residual r = B(t) - P, A = dB/dz (rows of jx, jy), g = dB/dt. The
        // parameter's own equation is eliminated: it leaves -A'g g'A / (g'g (1 + mu)) in the
        // matrix, summed over the points as V' W V with the rows of V = A'g.
        const Curve c = curveOf(pr, th);
        for (Eigen::Index j = 0; j < m; ++j) {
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
            for (Eigen::Index j = 0; j < m; ++j)  // points at a curve end keep their parameter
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
    zIn = toStd(th);
    // The searches near the last foot points may have missed a nearer stretch of the curve.
    return objective(pr, th, t);
}

std::vector<double> polylineParameters(const std::vector<double>& px, const std::vector<double>& py,
                                       double power) {
    const size_t m = px.size();
    std::vector<double> u(m, 0);
    for (size_t j = 1; j < m; ++j)
        u[j] = u[j - 1] + std::pow(std::hypot(px[j] - px[j - 1], py[j] - py[j - 1]), power);
    const double total = m > 0 ? u.back() : 0;
    for (double& v : u) v = total > 0 ? v / total : 0;
    if (total <= 0)
        for (size_t j = 0; j < m; ++j) u[j] = m > 1 ? static_cast<double>(j) / (m - 1) : 0;
    return u;
}

}  // namespace talven::ortho
