// A slow reference search for the best Bezier fit of an airfoil surface, independent of the
// program's airfoil fit: its own curve evaluation (Bernstein sums), its own foot points (2,000
// samples and a golden-section polish), MINPACK's Levenberg-Marquardt (Eigen's unsupported
// port) with a forward-difference Jacobian on the signed distances, from many starts: least
// squares at three parameterisations, random disturbances of those at several sizes, and the
// best curve of a lower count raised by degree elevation. Used by the benchmark that prints how
// close the program's fit comes; far too slow for the program itself.
#pragma once

#include <Eigen/Dense>
#include <cmath>
#include <random>
#include <unsupported/Eigen/NonLinearOptimization>
#include <unsupported/Eigen/NumericalDiff>
#include <vector>

#include "files/airfoil_file.h"

namespace talven::reference {

inline double binomial(int n, int k) {
    double r = 1;
    for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
    return r;
}

// de Casteljau's construction.
inline AirfoilPoint point(const std::vector<AirfoilPoint>& q, double t) {
    AirfoilPoint w[16];
    const size_t n = q.size();
    for (size_t i = 0; i < n; ++i) w[i] = q[i];
    for (size_t r = 1; r < n; ++r)
        for (size_t i = 0; i + r < n; ++i)
            w[i] = {(1 - t) * w[i].x + t * w[i + 1].x, (1 - t) * w[i].y + t * w[i + 1].y};
    return w[0];
}

// Distance of p to the curve (positive on the left of the direction of travel) by dense
// sampling and a golden-section search around the best sample.
inline double signedDistance(const std::vector<AirfoilPoint>& q,
                             const std::vector<AirfoilPoint>& dense, const AirfoilPoint& p) {
    const int k = static_cast<int>(dense.size()) - 1;
    int best = 0;
    double bd = 1e300;
    for (int i = 0; i <= k; ++i) {
        const double d = std::hypot(dense[i].x - p.x, dense[i].y - p.y);
        if (d < bd) bd = d, best = i;
    }
    double a = static_cast<double>(std::max(best - 1, 0)) / k;
    double b = static_cast<double>(std::min(best + 1, k)) / k;
    const double g = (std::sqrt(5.0) - 1) / 2;
    auto dist = [&](double t) {
        const AirfoilPoint c = point(q, t);
        return std::hypot(c.x - p.x, c.y - p.y);
    };
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = dist(c), fd = dist(d);
    for (int it = 0; it < 45; ++it) {
        if (fc < fd)
            b = d, d = c, fd = fc, c = b - g * (b - a), fc = dist(c);
        else
            a = c, c = d, fc = fd, d = a + g * (b - a), fd = dist(d);
    }
    double t = (a + b) / 2, dd = dist(t);
    for (double e : {0.0, 1.0, static_cast<double>(best) / k})
        if (dist(e) < dd) t = e, dd = dist(e);
    const AirfoilPoint c0 = point(q, std::max(0.0, t - 1e-7)),
                       c1 = point(q, std::min(1.0, t + 1e-7));
    const AirfoilPoint f = point(q, t);
    const double cross = (c1.x - c0.x) * (p.y - f.y) - (c1.y - c0.y) * (p.x - f.x);
    return cross < 0 ? -dd : dd;
}

inline std::vector<AirfoilPoint> densePoints(const std::vector<AirfoilPoint>& q,
                                             int samples = 2000) {
    std::vector<AirfoilPoint> d;
    for (int i = 0; i <= samples; ++i) d.push_back(point(q, static_cast<double>(i) / samples));
    return d;
}

// RMS of the true distances of the points to the curve of q.
inline double rms(const std::vector<AirfoilPoint>& q, const std::vector<AirfoilPoint>& pts) {
    const std::vector<AirfoilPoint> dense = densePoints(q);
    double s = 0;
    for (const AirfoilPoint& p : pts) {
        const double d = signedDistance(q, dense, p);
        s += d * d;
    }
    return std::sqrt(s / pts.size());
}

// The constrained curve from its free coordinates: Q0 = first point, Q1 = (x0, free),
// Q(n-1) = last point.
struct Layout {
    int n;
    AirfoilPoint first, last;
    std::vector<AirfoilPoint> control(const Eigen::VectorXd& v) const {
        std::vector<AirfoilPoint> q(n);
        q[0] = first;
        q[1] = {first.x, v[0]};
        for (int i = 2; i < n - 1; ++i) q[i] = {v[2 * i - 3], v[2 * i - 2]};
        q[n - 1] = last;
        return q;
    }
    Eigen::VectorXd free(const std::vector<AirfoilPoint>& q) const {
        Eigen::VectorXd v(1 + 2 * (n - 3));
        v[0] = q[1].y;
        for (int i = 2; i < n - 1; ++i) v[2 * i - 3] = q[i].x, v[2 * i - 2] = q[i].y;
        return v;
    }
};

struct DistanceFunctor {
    using Scalar = double;
    using InputType = Eigen::VectorXd;
    using ValueType = Eigen::VectorXd;
    using JacobianType = Eigen::MatrixXd;
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };
    const Layout* layout;
    const std::vector<AirfoilPoint>* pts;
    int m, p;
    int inputs() const { return p; }
    int values() const { return m; }
    int operator()(const Eigen::VectorXd& v, Eigen::VectorXd& f) const {
        const std::vector<AirfoilPoint> q = layout->control(v);
        const std::vector<AirfoilPoint> dense = densePoints(q, 200);
        for (int j = 0; j < m; ++j) f[j] = signedDistance(q, dense, (*pts)[j]);
        return 0;
    }
};

inline std::vector<AirfoilPoint> leastSquares(const Layout& l, const std::vector<AirfoilPoint>& pts,
                                              double power) {
    const int m = static_cast<int>(pts.size()), p = 1 + 2 * (l.n - 3), d = l.n - 1;
    std::vector<double> u(m, 0);
    for (int j = 1; j < m; ++j)
        u[j] = u[j - 1] +
               std::pow(std::hypot(pts[j].x - pts[j - 1].x, pts[j].y - pts[j - 1].y), power);
    Eigen::MatrixXd a = Eigen::MatrixXd::Zero(2 * m, p);
    Eigen::VectorXd r(2 * m);
    for (int j = 0; j < m; ++j) {
        const double t = u[j] / u.back();
        std::vector<double> b(l.n);
        for (int i = 0; i <= d; ++i)
            b[i] = binomial(d, i) * std::pow(t, i) * std::pow(1 - t, d - i);
        a(2 * j + 1, 0) = b[1];
        for (int i = 2; i < l.n - 1; ++i)
            a(2 * j, 2 * i - 3) = b[i], a(2 * j + 1, 2 * i - 2) = b[i];
        r[2 * j] = pts[j].x - (b[0] + b[1]) * l.first.x - b[d] * l.last.x;
        r[2 * j + 1] = pts[j].y - b[0] * l.first.y - b[d] * l.last.y;
    }
    return l.control(a.colPivHouseholderQr().solve(r));
}

inline std::vector<AirfoilPoint> elevated(const std::vector<AirfoilPoint>& q) {
    const int d = static_cast<int>(q.size());
    std::vector<AirfoilPoint> e(d + 1);
    e[0] = q[0];
    e[d] = q[d - 1];
    for (int i = 1; i < d; ++i) {
        const double a = static_cast<double>(i) / d;
        e[i] = {a * q[i - 1].x + (1 - a) * q[i].x, a * q[i - 1].y + (1 - a) * q[i].y};
    }
    return e;
}

// The best curve of n control points found from the starts above plus `seeds`; `randomStarts`
// disturbed copies of the least-squares starts.
inline std::vector<AirfoilPoint> bestFit(const std::vector<AirfoilPoint>& pts, int n,
                                         const std::vector<std::vector<AirfoilPoint>>& seeds,
                                         int randomStarts, double& bestRms) {
    Layout l{n, pts.front(), pts.back()};
    double extent = 0;
    for (const AirfoilPoint& p : pts)
        extent = std::max({extent, std::fabs(p.x - pts[0].x), std::fabs(p.y - pts[0].y)});
    std::vector<std::vector<AirfoilPoint>> starts = seeds;
    for (double power : {1.0, 0.5, 0.0}) starts.push_back(leastSquares(l, pts, power));
    std::mt19937 rng(12345 + n);
    std::normal_distribution<double> gauss(0, 1);
    const size_t plain = starts.size();
    for (int k = 0; k < randomStarts; ++k) {
        std::vector<AirfoilPoint> q = starts[k % plain];
        const double size = extent * (k % 3 == 0 ? 0.003 : k % 3 == 1 ? 0.02 : 0.08);
        for (int i = 1; i < n - 1; ++i) {
            if (i > 1) q[i].x += size * gauss(rng);
            q[i].y += size * gauss(rng);
        }
        starts.push_back(q);
    }
    std::vector<AirfoilPoint> best;
    bestRms = 1e300;
    for (const auto& s : starts) {
        DistanceFunctor f{&l, &pts, static_cast<int>(pts.size()), 1 + 2 * (n - 3)};
        Eigen::NumericalDiff<DistanceFunctor> nd(f);
        Eigen::LevenbergMarquardt<Eigen::NumericalDiff<DistanceFunctor>> lm(nd);
        lm.parameters.maxfev = 1500;
        lm.parameters.ftol = 1e-14;
        lm.parameters.xtol = 1e-14;
        Eigen::VectorXd v = l.free(s);
        lm.minimize(v);
        const std::vector<AirfoilPoint> q = l.control(v);
        const double r = rms(q, pts);
        if (r < bestRms) bestRms = r, best = q;
    }
    return best;
}

}  // namespace talven::reference
