// The steps of the least-squares Bezier fit. All work is in double precision on twips relative
// to the data's centre; only the measure runs on the floats the fits use.
#include "analysis/least_squares_steps.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "analysis/bernstein.h"
#include "analysis/orthogonal_fit.h"

namespace talven::lsq {

namespace {

// Bernstein basis of degree n at t into b[0..n].
void bernstein(int n, double t, std::vector<double>& b) {
    b.resize(n + 1);
    bernsteinBases(n, t, b.data());
}

// The Bernstein bases of degrees n - 2, n - 1 and n at t (n >= 2), from one run of the
// recurrence.
void bernsteinUpTo(int n, double t, std::vector<double>& b2, std::vector<double>& b1,
                   std::vector<double>& b) {
    b.resize(n + 1);
    b1.resize(n);
    b2.resize(n - 1);
    bernsteinBases(n, t, b.data(), b1.data(), b2.data());
}

// row[0..count) += s * a[0..count), two elements per instruction (each rounded as alone, so the
// sums are those of the plain loop; with -s it subtracts exactly as row -= s * a would).
using Pair = double __attribute__((vector_size(16)));

void addScaled(double* __restrict row, const double* __restrict a, double s, int count) {
    const Pair ss = {s, s};
    int j = 0;
    for (; j + 2 <= count; j += 2) {
        Pair u, v;
        std::memcpy(&u, row + j, sizeof u);
        std::memcpy(&v, a + j, sizeof v);
        u += ss * v;
        std::memcpy(row + j, &u, sizeof u);
    }
    if (j < count) row[j] += s * a[j];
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
            addScaled(&A[i * n + c], &A[c * n + c], -f, n - c);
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
    std::vector<int> nz;  // the nonzero elements of the row being added
    explicit Normal(int dim) : m(dim), A(dim * dim, 0.0), r(dim, 0.0) {}
    void add(const double* __restrict a, double rhs, double w) {
        for (int i = 0; i < m; ++i) {
            if (a[i] == 0) continue;
            const double wa = w * a[i];
            addScaled(&A[i * m + i], a + i, wa, m - i);
            r[i] += wa * rhs;
        }
    }
    // As add for the four rows a, a + m, a + 2m, a + 3m in turn: each element of A takes their
    // terms in the same order, but is loaded and stored once for the four.
    void addFour(const double* a, const double* rhs, const double* w) {
        const double* const b[4] = {a, a + m, a + 2 * m, a + 3 * m};
        for (int i = 0; i < m; ++i) {
            if (b[0][i] == 0 || b[1][i] == 0 || b[2][i] == 0 || b[3][i] == 0) {
                for (int k = 0; k < 4; ++k) {  // as add: rows without this unknown skipped
                    if (b[k][i] == 0) continue;
                    const double wa = w[k] * b[k][i];
                    addScaled(&A[i * m + i], b[k] + i, wa, m - i);
                    r[i] += wa * rhs[k];
                }
                continue;
            }
            double sk[4];
            for (int k = 0; k < 4; ++k) sk[k] = w[k] * b[k][i];
            double* const row = &A[i * m + i];
            const int count = m - i;
            const Pair s0 = {sk[0], sk[0]}, s1 = {sk[1], sk[1]}, s2 = {sk[2], sk[2]},
                       s3 = {sk[3], sk[3]};
            int j = 0;
            for (; j + 2 <= count; j += 2) {
                Pair u, v0, v1, v2, v3;
                std::memcpy(&u, row + j, sizeof u);
                std::memcpy(&v0, b[0] + i + j, sizeof v0);
                std::memcpy(&v1, b[1] + i + j, sizeof v1);
                std::memcpy(&v2, b[2] + i + j, sizeof v2);
                std::memcpy(&v3, b[3] + i + j, sizeof v3);
                u += s0 * v0;
                u += s1 * v1;
                u += s2 * v2;
                u += s3 * v3;
                std::memcpy(row + j, &u, sizeof u);
            }
            for (; j < count; ++j) {
                for (int k = 0; k < 4; ++k) row[j] += sk[k] * b[k][i + j];
            }
            for (int k = 0; k < 4; ++k) r[i] += sk[k] * rhs[k];
        }
    }
    // As add, for a row with many zeros (the x or y half of a point's equations): only its
    // nonzero elements are visited, which leaves every sum as add would leave it.
    void addSparse(const double* a, double rhs, double w) {
        nz.clear();
        for (int i = 0; i < m; ++i) {
            if (a[i] != 0) nz.push_back(i);
        }
        const size_t count = nz.size();
        for (size_t p = 0; p < count; ++p) {
            const int i = nz[p];
            const double wa = w * a[i];
            double* row = &A[i * m];
            for (size_t q = p; q < count; ++q) row[nz[q]] += wa * a[nz[q]];
            r[i] += wa * rhs;
        }
    }
    void full() {
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < i; ++j) A[i * m + j] = A[j * m + i];
        }
    }
};

// The Bernstein basis of degree n at the curve's parameters i / 100 (as singles, as the curve
// is evaluated), kept per degree.
const std::vector<std::vector<double>>& curveBasis(int n) {
    thread_local std::vector<std::vector<std::vector<double>>> cache(kMaxPoints);
    std::vector<std::vector<double>>& basis = cache.at(static_cast<size_t>(n));
    if (basis.empty()) {
        basis.resize(kSegments + 1);
        for (int i = 0; i <= kSegments; ++i) {
            bernstein(n, static_cast<float>(static_cast<double>(i) / kSegments), basis[i]);
        }
    }
    return basis;
}

}  // namespace

bool bezierCurvePoints(const float* xs, const float* ys, int n, std::vector<float>& cx,
                       std::vector<float>& cy) {
    const std::vector<float>& row = binomialRow();
    if (n < 0 || n >= kMaxPoints || row.size() != static_cast<size_t>(n) + 1) {
        curvePoints(xs, ys, n, kSegments, true, cx, cy);
        return true;
    }
    // weights[i * (kSegments + 1) + p]: the weight of control point i in curve point p, as the
    // curve's own evaluation forms it, kept with the binomial row it was formed from.
    struct Weights {
        std::vector<float> row;
        std::vector<double> w;
    };
    thread_local std::vector<Weights> cache(kMaxPoints);
    Weights& k = cache[static_cast<size_t>(n)];
    constexpr int P = kSegments + 1;
    if (k.row != row) {
        k.row = row;
        k.w.assign(static_cast<size_t>(n + 1) * P, 0.0);
        std::vector<double> pa(n + 1), pb(n + 1);
        for (int p = 0; p < P; ++p) {
            const float t = static_cast<float>(static_cast<double>(p) / kSegments);
            pa[0] = pb[0] = 1;
            for (int e = 1; e <= n; ++e) {
                pa[e] = pa[e - 1] * (1.0 - t);
                pb[e] = pb[e - 1] * t;
            }
            for (int i = 0; i <= n; ++i) k.w[i * P + p] = row[i] * pa[n - i] * pb[i];
        }
    }
    cx.assign(P, 0.0f);
    cy.assign(P, 0.0f);
    float* const ox = cx.data();
    float* const oy = cy.data();
    for (int i = 0; i <= n; ++i) {
        const double* w = &k.w[static_cast<size_t>(i) * P];
        const double x = xs[i], y = ys[i];
        for (int p = 0; p < P; ++p) {
            ox[p] = static_cast<float>(ox[p] + w[p] * x);
            oy[p] = static_cast<float>(oy[p] + w[p] * y);
        }
    }
    // A sum that overflowed stays infinite or not a number to the end.
    for (int p = 0; p < P; ++p) {
        if (!std::isfinite(ox[p]) || !std::isfinite(oy[p])) return false;
    }
    return true;
}

std::vector<double> parametricFit(const Problem& pb, const Layout& lay, std::vector<double>& t,
                                  std::vector<double> z, int rounds) {
    const int n = lay.n, L = static_cast<int>(pb.qx.size()) - 1;
    const int m = static_cast<int>(lay.dofs.size());
    std::vector<double> b, b1, b2, a(m), x, y, dx(n), dy(n), ddx, ddy;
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
                ne.addSparse(a.data(), fx, 1);
                for (int k = 0; k < m; ++k) a[k] = b[lay.dofs[k].point] * lay.dofs[k].dy;
                ne.addSparse(a.data(), fy, 1);
            }
            ne.full();
            std::vector<double> zn;
            if (solveSymmetric(std::move(ne.A), std::move(ne.r), m, zn)) z = zn;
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
                if (n >= 2) {
                    bernsteinUpTo(n, t[j], b2, b1, b);
                } else {
                    bernstein(n, t[j], b);
                    bernstein(n - 1, t[j], b1);
                }
                for (int i = 0; i <= n; ++i) px += b[i] * x[i], py += b[i] * y[i];
                for (int i = 0; i < n; ++i) d1x += b1[i] * dx[i], d1y += b1[i] * dy[i];
                if (n >= 2) {
                    for (int i = 0; i + 1 < n; ++i) d2x += b2[i] * ddx[i], d2y += b2[i] * ddy[i];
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

std::vector<double> linearisedPolish(const Problem& pb, const Layout& lay, std::vector<double> z,
                                     Tracker& tr, int rounds, double* reached) {
    const int n = lay.n, m = static_cast<int>(lay.dofs.size());
    double current = tr.measure(lay, z);
    if (reached) *reached = current;
    if (m == 0) return z;
    const std::vector<std::vector<double>>& basis = curveBasis(n);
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
            pb.scan->pair(static_cast<float>(px + pb.cx0), static_cast<float>(py + pb.cy0), b, c);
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
                const LayoutDof& d = lay.dofs[k];
                rows[(i - 1) * m + k] = B[d.point] * (nx * d.dx + ny * d.dy);
            }
            rhs[i - 1] = -fixed;
        }
        // Reweighted least squares for the least sum of absolute values, held near z by a
        // ridge of `damping` times the mean diagonal (0: the plain minimum).
        // The weights carry over from one solve to the next of the round.
        std::vector<double> w(kSegments, 1.0);
        const auto solveL1 = [&](double damping, std::vector<double>& zi) {
            zi = z;
            for (int it = 0; it < 8; ++it) {
                Normal ne(m);
                int i = 0;
                for (; i + 4 <= kSegments; i += 4) ne.addFour(&rows[i * m], &rhs[i], &w[i]);
                for (; i < kSegments; ++i) ne.add(&rows[i * m], rhs[i], w[i]);
                ne.full();
                if (damping > 0) {
                    double trace = 0;
                    for (int k = 0; k < m; ++k) trace += ne.A[k * m + k];
                    const double mu = damping * trace / m;
                    for (int k = 0; k < m; ++k) {
                        ne.A[k * m + k] += mu;
                        ne.r[k] += mu * z[k];
                    }
                }
                if (!solveSymmetric(std::move(ne.A), std::move(ne.r), m, zn)) return false;
                double change = 0;
                for (int k = 0; k < m; ++k) change = std::max(change, std::fabs(zn[k] - zi[k]));
                zi = zn;
                if (it > 0 && change < 1e-2) break;  // settled to a hundredth of a twip
                // The residuals of two rows at a time, each summed in the order of one alone.
                static_assert(kSegments % 2 == 0);
                for (int i = 0; i < kSegments; i += 2) {
                    const double* const a0 = &rows[i * m];
                    const double* const a1 = a0 + m;
                    Pair res = {-rhs[i], -rhs[i + 1]};
                    for (int k = 0; k < m; ++k) {
                        const Pair a = {a0[k], a1[k]}, v = {zi[k], zi[k]};
                        res += a * v;
                    }
                    w[i] = 1 / std::max(std::fabs(res[0]), 1e-4);
                    w[i + 1] = 1 / std::max(std::fabs(res[1]), 1e-4);
                }
            }
            return true;
        };
        // Accept the new set, or the best of a few points on the way to it. Where none is
        // better (the pairs changed on the way), shorter steps held near z by the ridge, a
        // trust region for the linearised measure.
        double moved = kInf;
        std::vector<double> zi, zt(m);
        if (solveL1(0, zi)) {
            for (double f = 1; f > 0.05; f *= 0.5) {
                for (int k = 0; k < m; ++k) zt[k] = z[k] + f * (zi[k] - z[k]);
                moved = tr.measure(lay, zt);
                if (moved < current) break;
            }
        }
        for (double damping = 0.01; !(moved < current) && damping < 20; damping *= 8) {
            if (!solveL1(damping, zt)) break;
            moved = tr.measure(lay, zt);
        }
        if (!(moved < current)) break;
        current = moved;
        if (reached) *reached = current;
        z = zt;
    }
    return z;
}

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

double normalDeviate(uint32_t& state, double scale) {
    const auto uniform = [&state] {  // 0 .. 1 - 2^-24
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 16777216.0;
    };
    const double u1 = uniform() + 0.5 / 16777216.0, u2 = uniform();
    return scale * std::sqrt(-2 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

std::vector<double> randomSearch(const Layout& lay, std::vector<double> z, Tracker& tr, double step,
                                 double minStep, long budget, uint32_t& state) {
    const double grow = 1.5, shrink = std::pow(grow, -0.25);
    double sigma = step;
    double current = tr.measure(lay, z);
    std::vector<double> zt;
    for (long k = 0; k < budget; ++k) {
        if (sigma < minStep) sigma = step;
        zt = z;
        for (double& v : zt) v += normalDeviate(state, sigma);
        const double e = tr.measure(lay, zt);
        if (e < current) {
            current = e;
            z.swap(zt);
            sigma *= grow;
        } else {
            sigma *= shrink;
        }
    }
    return z;
}

std::vector<double> bendParameters(const Problem& pb, double share) {
    const int L = static_cast<int>(pb.qx.size()) - 1;
    std::vector<double> len(L + 1, 0.0), turn(L + 1, 0.0);
    double totalLen = 0, totalTurn = 0;
    for (int j = 1; j <= L; ++j) {
        len[j] = std::hypot(pb.qx[j] - pb.qx[j - 1], pb.qy[j] - pb.qy[j - 1]);
        totalLen += len[j];
    }
    for (int j = 1; j < L; ++j) {  // the turn at data point j
        const double ax = pb.qx[j] - pb.qx[j - 1], ay = pb.qy[j] - pb.qy[j - 1];
        const double bx = pb.qx[j + 1] - pb.qx[j], by = pb.qy[j + 1] - pb.qy[j];
        turn[j] = std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
        totalTurn += turn[j];
    }
    const double mean = totalLen > 0 ? totalTurn / totalLen : 0;
    std::vector<double> t(L + 1, 0.0);
    for (int j = 1; j <= L; ++j) {
        // Segment j bends by half the turns at its two ends.
        const double bend = len[j] > 0 ? (turn[j - 1] + (j < L ? turn[j] : 0)) / 2 / len[j] : 0;
        const double w = len[j] / (bend + share * mean + 1e-12);
        t[j] = t[j - 1] + (std::isfinite(w) ? w : 0);
    }
    for (int j = 1; j <= L; ++j) t[j] = t[L] > 0 ? t[j] / t[L] : static_cast<double>(j) / L;
    return t;
}

std::vector<double> warpParameters(const std::vector<double>& u, const std::vector<double>& a) {
    // The time the curve spends per unit of u, integrated on a fine grid and normalised.
    constexpr int kGrid = 256;
    std::vector<double> cum(kGrid + 1, 0.0);
    for (int g = 1; g <= kGrid; ++g) {
        const double v = (g - 0.5) / kGrid;
        double e = 0;
        for (size_t k = 0; k < a.size(); ++k) e += a[k] * std::cos((k + 1) * 3.141592653589793 * v);
        cum[g] = cum[g - 1] + std::exp(std::clamp(e, -30.0, 30.0));
    }
    std::vector<double> t(u.size());
    for (size_t j = 0; j < u.size(); ++j) {
        const double p = std::clamp(u[j], 0.0, 1.0) * kGrid;
        const int g = std::min(static_cast<int>(p), kGrid - 1);
        t[j] = (cum[g] + (p - g) * (cum[g + 1] - cum[g])) / cum[kGrid];
    }
    return t;
}

std::vector<double> dataParameters(const Problem& pb, double power) {
    return ortho::polylineParameters(pb.qx, pb.qy, power);
}

}  // namespace talven::lsq
