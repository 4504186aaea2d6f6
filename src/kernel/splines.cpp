// Natural cubic spline, spline under tension and their tridiagonal solver.
#include <cmath>
#include <vector>

#include "kernel/curve_document.h"
#include "kernel/spline_parts.h"

namespace talven {

namespace {

// Elimination without pivoting for a_j u(j-1) + b_j u(j) + c_j u(j+1) = r_j, j = 1..k, with a
// work array g of k+1 entries. A zero pivot ends the solve at once.
template <typename T>
void solveTri(const T* a, const T* b, const T* c, const T* r, T* u, int k, T* g) {
    if (k < 1 || b[1] == 0) return;
    T beta = b[1];
    u[1] = r[1] / beta;
    for (int j = 2; j <= k; ++j) {
        g[j] = c[j - 1] / beta;
        beta = b[j] - a[j] * g[j];
        if (beta == 0) return;
        u[j] = (r[j] - a[j] * u[j - 1]) / beta;
    }
    for (int j = k - 1; j >= 1; --j) u[j] = u[j] - g[j + 1] * u[j + 1];
}

constexpr int kWork = kMaxPoints + 1;

// Fills points 0..segments with a constant point (a curve of a single control point), or with
// the origin for a curve without points.
void fillConstant(const float* xs, const float* ys, int n, int segments, float* outX, float* outY) {
    for (int i = 0; i <= segments; ++i) {
        outX[i] = n == 0 ? xs[0] : 0.0f;
        outY[i] = n == 0 ? ys[0] : 0.0f;
    }
}

}  // namespace

void solveTridiagonal(const float* a, const float* b, const float* c, const float* r, float* u,
                      int k) {
    if (k < 1) return;
    if (k < kWork) {
        float g[kWork] = {};
        solveTri(a, b, c, r, u, k, g);
    } else {
        std::vector<float> g(static_cast<size_t>(k) + 1);
        solveTri(a, b, c, r, u, k, g.data());
    }
}

int splineSegment(int n, float t) {
    double s = std::trunc(static_cast<double>(t) * n);
    if (s > n - 1) s = n - 1;
    if (s < 0) s = 0;
    return static_cast<int>(s);
}

void naturalSplineCoefficients(const float* P, int n, float (*C)[5]) {
    const float h = static_cast<float>(1.0 / n);
    std::vector<float> a(n + 1), b(n + 1), c(n + 1), r(n + 1), m(n + 1, 0.0f);
    for (int i = 1; i <= n - 1; ++i) {
        a[i] = 1;
        b[i] = 4;
        c[i] = 1;
        r[i] = static_cast<float>(6.0 * (static_cast<double>(P[i + 1]) - 2.0 * P[i] + P[i - 1]) /
                                  h / h);
    }
    solveTridiagonal(a.data(), b.data(), c.data(), r.data(), m.data(), n - 1);
    m[0] = 0;
    m[n] = 0;
    for (int i = 0; i <= n - 1; ++i) {
        C[i][4] = static_cast<float>((static_cast<double>(m[i + 1]) - m[i]) / 6.0 / h);
        C[i][3] = static_cast<float>(m[i] / 2.0);
        C[i][2] = static_cast<float>((static_cast<double>(P[i + 1]) - P[i]) / h -
                                     (2.0 * m[i] + m[i + 1]) * h / 6.0);
        C[i][1] = P[i];
    }
}

float splineSegmentValue(int n, float t, const float (*C)[5]) {
    const int s = splineSegment(n, t);
    const double e = static_cast<float>(t - static_cast<double>(s) / n);
    return static_cast<float>(((C[s][4] * e + C[s][3]) * e + C[s][2]) * e + C[s][1]);
}

void naturalSplineCurve(const float* xs, const float* ys, int n, int segments, float* outX,
                        float* outY) {
    if (segments < 0) return;
    if (n < 1) return fillConstant(xs, ys, n, segments, outX, outY);
    std::vector<float> C(static_cast<size_t>(n + 1) * 5);
    auto* table = reinterpret_cast<float(*)[5]>(C.data());
    for (int coord = 0; coord < 2; ++coord) {
        naturalSplineCoefficients(coord == 0 ? xs : ys, n, table);
        float* out = coord == 0 ? outX : outY;
        for (int i = 0; i <= segments; ++i) {
            const float t = segments == 0 ? 0.0f : static_cast<float>(double(i) / segments);
            out[i] = splineSegmentValue(n, t, table);
        }
    }
}

void tensionSplineMoments(const float* P, int n, double* z, double sigma) {
    const double h = 1.0 / n;
    const double S = std::sinh(sigma * h), Co = std::cosh(sigma * h);
    const double diag = 2.0 * sigma * Co / S - 2.0 / h;
    const double off = 1.0 / h - sigma / S;
    std::vector<double> a(n + 1, off), b(n + 1, diag), c(n + 1, off), r(n + 1), g(n + 1);
    for (int i = 1; i <= n - 1; ++i) {
        r[i] = (static_cast<double>(P[i + 1]) - 2.0 * P[i] + P[i - 1]) * (sigma * sigma / h);
    }
    for (int i = 0; i <= n; ++i) z[i] = 0;
    solveTri(a.data(), b.data(), c.data(), r.data(), z, n - 1, g.data());
    z[0] = 0;
    z[n] = 0;
}

namespace {

// The parts of the tension spline's segment formula that depend on t only: the segment, the
// distances A and B from t to its right and left knots, and sinh(sigma A)/S, sinh(sigma B)/S.
struct TensionWeights {
    int s;
    double A, B, sa, sb;
};

TensionWeights tensionWeights(int n, float t, double sigma) {
    TensionWeights w;
    w.s = splineSegment(n, t);
    const double S = std::sinh(sigma / n);
    w.A = (w.s + 1.0) / n - t;
    w.B = t - static_cast<double>(w.s) / n;
    w.sa = std::sinh(sigma * w.A) / S;
    w.sb = std::sinh(sigma * w.B) / S;
    return w;
}

double tensionValue(const float* P, int n, const double* z, double sigma, const TensionWeights& w) {
    const double q = 1.0 / sigma / sigma;
    const int s = w.s;
    return z[s] * q * w.sa + (P[s] - z[s] * q) * w.A * n + z[s + 1] * q * w.sb +
           (P[s + 1] - z[s + 1] * q) * w.B * n;
}

}  // namespace

double tensionSplineValue(const float* P, int n, float t, double sigma, const double* z) {
    return tensionValue(P, n, z, sigma, tensionWeights(n, t, sigma));
}

void tensionSplineCurve(const float* xs, const float* ys, int n, int segments, float sigma,
                        float* outX, float* outY) {
    if (segments < 0) return;
    if (n < 1) return fillConstant(xs, ys, n, segments, outX, outY);
    // The curve depends on the tension only through even functions; a tension of 0 (or none
    // that can be computed with) stands for 0.1, and the floors keep sinh within range and the
    // cancellation at small tension harmless.
    double sg = std::fabs(static_cast<double>(sigma));
    if (!(sg > 0)) sg = 0.1;
    if (sg < 1e-3) sg = 1e-3;
    if (sg > 100) sg = 100;
    std::vector<double> zx(n + 1), zy(n + 1);
    tensionSplineMoments(xs, n, zx.data(), sg);
    tensionSplineMoments(ys, n, zy.data(), sg);
    for (int i = 0; i <= segments; ++i) {
        const float t = segments == 0 ? 0.0f : static_cast<float>(double(i) / segments);
        const TensionWeights w = tensionWeights(n, t, sg);
        outX[i] = static_cast<float>(tensionValue(xs, n, zx.data(), sg, w));
        outY[i] = static_cast<float>(tensionValue(ys, n, zy.data(), sg, w));
    }
}

}  // namespace talven
