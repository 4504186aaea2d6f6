// Independent reference evaluations for the kernel tests, all in double or long double and
// written from the textbook definitions rather than from the kernel's formulas: de Casteljau
// for Bezier curves, de Boor's algorithm for B-splines, Neville's scheme for the Lagrange
// polynomial, and a dense solve of the piecewise interpolation conditions for the natural and
// the tension spline.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace kref {

using Vec = std::vector<double>;

inline double deCasteljau(Vec p, double t) {
    for (size_t r = 1; r < p.size(); ++r) {
        for (size_t j = 0; j + r < p.size(); ++j) p[j] = (1 - t) * p[j] + t * p[j + 1];
    }
    return p.empty() ? 0.0 : p[0];
}

// Clamped uniform knots of order k for n + 1 points: k zeros, 1..n-k+1, k copies of n-k+2.
inline Vec clampedKnots(int n, int k) {
    Vec u;
    for (int j = 0; j < k; ++j) u.push_back(0);
    for (int j = 1; j <= n - k + 1; ++j) u.push_back(j);
    for (int j = 0; j < k; ++j) u.push_back(n - k + 2);
    return u;
}

// de Boor's algorithm for order k at t inside [0, n-k+2).
inline double deBoor(const Vec& p, int k, double t) {
    const int n = static_cast<int>(p.size()) - 1;
    const Vec u = clampedKnots(n, k);
    int s = k - 1;
    while (s < n && !(u[s] <= t && t < u[s + 1])) ++s;
    Vec d(p.begin() + (s - k + 1), p.begin() + s + 1);  // d[0..k-1] = p[s-k+1..s]
    for (int r = 1; r <= k - 1; ++r) {
        for (int j = k - 1; j >= r; --j) {
            const int i = s - k + 1 + j;
            const double a = (t - u[i]) / (u[i + k - r] - u[i]);
            d[j] = (1 - a) * d[j - 1] + a * d[j];
        }
    }
    return d[k - 1];
}

// Neville's scheme for the polynomial through (nodes[j], p[j]).
inline double neville(const Vec& nodes, Vec p, double t) {
    const size_t m = p.size();
    for (size_t r = 1; r < m; ++r) {
        for (size_t j = 0; j + r < m; ++j) {
            p[j] =
                ((t - nodes[j + r]) * p[j] + (nodes[j] - t) * p[j + 1]) / (nodes[j] - nodes[j + r]);
        }
    }
    return p[0];
}

// Dense Gaussian elimination with partial pivoting.
inline std::vector<long double> denseSolve(std::vector<std::vector<long double>> A,
                                           std::vector<long double> b) {
    const size_t m = b.size();
    for (size_t c = 0; c < m; ++c) {
        size_t piv = c;
        for (size_t r = c + 1; r < m; ++r)
            if (std::fabs(A[r][c]) > std::fabs(A[piv][c])) piv = r;
        std::swap(A[c], A[piv]);
        std::swap(b[c], b[piv]);
        for (size_t r = c + 1; r < m; ++r) {
            const long double f = A[r][c] / A[c][c];
            for (size_t cc = c; cc < m; ++cc) A[r][cc] -= f * A[c][cc];
            b[r] -= f * b[c];
        }
    }
    std::vector<long double> x(m);
    for (size_t r = m; r-- > 0;) {
        long double s = b[r];
        for (size_t c = r + 1; c < m; ++c) s -= A[r][c] * x[c];
        x[r] = s / A[r][r];
    }
    return x;
}

// A piecewise interpolant at knots j/n from four basis functions of x - x_j per segment, each
// given with its value, first and second derivative; the coefficients come from the conditions
// "passes through both ends of each segment, first and second derivatives continuous at inner
// knots, second derivative 0 at both ends".
struct Basis {
    std::function<long double(long double, int)> f[4];  // f[b](x, derivative order)
};

class PiecewiseSpline {
  public:
    PiecewiseSpline(const Vec& p, Basis basis) : n_(static_cast<int>(p.size()) - 1), b_(basis) {
        const int m = 4 * n_;
        const long double h = 1.0L / n_;
        std::vector<std::vector<long double>> A(m, std::vector<long double>(m, 0));
        std::vector<long double> rhs(m, 0);
        int row = 0;
        auto put = [&](int seg, long double x, int der, long double sign) {
            for (int q = 0; q < 4; ++q) A[row][4 * seg + q] += sign * b_.f[q](x, der);
        };
        for (int s = 0; s < n_; ++s) {
            put(s, 0, 0, 1);
            rhs[row++] = p[s];
            put(s, h, 0, 1);
            rhs[row++] = p[s + 1];
        }
        for (int s = 0; s + 1 < n_; ++s) {
            for (int der = 1; der <= 2; ++der) {
                put(s, h, der, 1);
                put(s + 1, 0, der, -1);
                ++row;
            }
        }
        put(0, 0, 2, 1);
        ++row;
        put(n_ - 1, h, 2, 1);
        ++row;
        coef_ = denseSolve(A, rhs);
    }

    double operator()(double t) const {
        int s = std::min(static_cast<int>(std::floor(t * n_)), n_ - 1);
        const long double x = static_cast<long double>(t) - static_cast<long double>(s) / n_;
        long double v = 0;
        for (int q = 0; q < 4; ++q) v += coef_[4 * s + q] * b_.f[q](x, 0);
        return static_cast<double>(v);
    }

  private:
    int n_;
    Basis b_;
    std::vector<long double> coef_;
};

inline Basis cubicBasis() {
    Basis b;
    b.f[0] = [](long double, int d) { return d == 0 ? 1.0L : 0.0L; };
    b.f[1] = [](long double x, int d) { return d == 0 ? x : (d == 1 ? 1.0L : 0.0L); };
    b.f[2] = [](long double x, int d) { return d == 0 ? x * x : (d == 1 ? 2 * x : 2.0L); };
    b.f[3] = [](long double x, int d) { return d == 0 ? x * x * x : (d == 1 ? 3 * x * x : 6 * x); };
    return b;
}

// 1, x, (cosh(sx) - 1)/s^2 and (sinh(sx) - sx)/s^3: the tension spline's span, scaled so that it
// stays well conditioned as s goes to 0 (where it becomes 1, x, x^2/2, x^3/6).
inline Basis tensionBasis(double sigma) {
    const long double s = sigma;
    Basis b;
    b.f[0] = [](long double, int d) { return d == 0 ? 1.0L : 0.0L; };
    b.f[1] = [](long double x, int d) { return d == 0 ? x : (d == 1 ? 1.0L : 0.0L); };
    b.f[2] = [s](long double x, int d) {
        const long double u = s * x;
        if (d == 0) return 2 * std::sinh(u / 2) * std::sinh(u / 2) / (s * s);
        if (d == 1) return std::sinh(u) / s;
        return std::cosh(u);
    };
    b.f[3] = [s](long double x, int d) {
        const long double u = s * x;
        if (d == 0) {
            long double v;
            if (std::fabs(u) < 0.5L) {  // series: u^3/6 + u^5/120 + ...
                long double term = u * u * u / 6, sum = 0;
                for (int k = 3; k < 40; k += 2) {
                    sum += term;
                    term *= u * u / ((k + 1) * (k + 2));
                }
                v = sum;
            } else {
                v = std::sinh(u) - u;
            }
            return v / (s * s * s);
        }
        if (d == 1) return 2 * std::sinh(u / 2) * std::sinh(u / 2) / (s * s);
        return std::sinh(u) / s;
    };
    return b;
}

}  // namespace kref
