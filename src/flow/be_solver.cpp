/*
 * Computes a channel's boundary-element objective from a designer shape. buildBeNodes lays out the
 * closed boundary's nodes and their prescribed stream function in a BeNodes. bemCore then
 * integrates every element against every node into the G and H matrices and hands -G q = -H psi to
 * eqsol. solveBEPlain averages the resulting flux magnitudes on the inlet and outlet. The node
 * arrays run 1..N with entry 0 unused, so buildBeNodes must fill them before bemCore reads nodePsi
 * and writes nodeFlux; any SolverFault is caught only in solveBEPlain.
 */
#include "flow/be_solver.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "flow/solver_arith.h"

namespace talven {

namespace {

using solver_arith::quotient;
using solver_arith::single;

// Zero, negative and NaN arguments all fail !(v > 0), so the caller gets a SolverFault rather than
// a negative infinity or a NaN.
float ln(float v) {
    if (!(v > 0)) throw SolverFault("logarithm of zero");
    return single(std::log(double(v)));
}

// A double stored as a single in a loop the compiler may vectorise: out-of-range results become
// infinities (well defined), which the caller detects afterwards.
inline float narrow(double v) {
    return static_cast<float>(std::fabs(v) <= FLT_MAX ? v : std::copysign(HUGE_VAL, v));
}

// Matrices beyond this many nodes would exhaust the memory long before they were solved; the
// settings dialog keeps N near 2 (nx + ny) - 4 = 108.
constexpr int kMaxNodes = 4000;

}  // namespace

// |w| >= 1 and NaN are rejected before the division. Example: w = 0.5 gives atan(-0.5 / 0.866) =
// -pi/6, plus pi/2, which is pi/3, the angle whose cosine is 0.5.
float arcCos(float w) {
    const double q = 1 - double(w) * w;
    if (!(q > 0)) throw SolverFault("division by zero");
    return single(std::atan(-double(w) / std::sqrt(q)) + 2 * std::atan(1.0));
}

void buildBeNodes(ViewMapping& view, const float* xs, const float* ys, int n, int nx, int ny,
                  int pinCount, BeNodes& nodes) {
    if (n < 0) throw SolverFault("no shape points");
    std::vector<float> wx(n + 1), wy(n + 1);
    for (int k = 0; k <= n; ++k) {
        wx[k] = view.toWorldX(xs[k]);
        wy[k] = view.toWorldY(ys[k]);
    }
    // The first and last shape points fix the channel's ends: x0 is the inlet, xe the outlet, and
    // the first point's height d sets both the inlet and the outlet height.
    const float x0 = wx[0], xe = wx[n], d = wy[0];
    const float m = single(quotient(double(xe) - x0, nx - 1));
    const float t = single(quotient(d, ny - 1));
    if (nx < 2 || ny < 2) throw SolverFault("subscript out of range");
    // Example: nx = 30, ny = 26 give 2 (30 + 26) - 4 = 108 nodes.
    if (2L * (nx + ny) - 4 > kMaxNodes) throw SolverFault("out of memory");

    nodes.nx = nx;
    nodes.ny = ny;
    const int N = nodes.count();
    nodes.nodeX.assign(N + 1, 0);
    nodes.nodeY.assign(N + 1, 0);
    nodes.nodePsi.assign(N + 1, 0);
    nodes.nodeFlux.assign(N + 1, 0);
    auto set = [&nodes](int k, float x, float y, float psi) {
        nodes.nodeX[k] = x;
        nodes.nodeY[k] = y;
        nodes.nodePsi[k] = psi;
    };

    // Lower wall, psi 0. Node 1 is the corner (xe, 0) and node nx reaches x0, stepping left by m.
    // Example: nx = 3 puts nodes 1, 2, 3 at xe, the middle and x0.
    for (int i = 1; i <= nx; ++i) set(i, single(xe - double(i - 1) * m), 0, 0);
    for (int i = 1; i <= ny - 1; ++i) {
        const float y = single(double(t) * i);
        set(nx + i, x0, y, single(quotient(y, d)));
    }
    // Outlet, nodes 2 nx + ny - 2 .. N, descending from (xe, d) to (xe, t) with psi = y / d. The
    // corner (xe, 0) below them is node 1, which closes the loop.
    for (int i = 1; i <= ny - 1; ++i) {
        const float y = single(d - double(t) * (i - 1));
        set(2 * nx + ny - 3 + i, xe, y, single(quotient(y, d)));
    }

    // Upper wall: the shape's height at each station, from its nearest point and a neighbour.
    for (int i = 1; i <= nx - 2; ++i) {
        // Stations x0 + i m for i = 1 .. nx - 2 form the interior of the upper wall; its ends x0
        // and xe are carried by the top inlet and top outlet nodes.
        const float X = single(x0 + double(i) * m);
        int v = 0;
        double best = std::fabs(double(wx[0]) - X);
        for (int k = 1; k <= n; ++k) {
            const double dist = std::fabs(double(wx[k]) - X);
            if (dist < best) {
                best = dist;
                v = k;
            }
        }
        float height;
        if (std::fabs(double(X) - wx[v]) < 0.001) {
            height = wy[v];
        } else {
            int D = v - 1;
            // The neighbour is v + 1 when X lies between points v and v + 1 (the offsets' product
            // is not positive), otherwise v - 1. Example: wx = 0, 1, 2 and X = 1.4 pick v = 1 and
            // D = 2, giving the height wy1 + 0.4 (wy2 - wy1).
            if (v + 1 <= n && (double(X) - wx[v + 1]) * (double(X) - wx[v]) <= 0) D = v + 1;
            if (D < 0) throw SolverFault("subscript out of range");
            height = single(wy[v] + quotient((double(wy[D]) - wy[v]) * (double(X) - wx[v]),
                                             double(wx[D]) - wx[v]));
        }
        set(nx + ny - 1 + i, X, height, 1);
    }

    // Pinning: the upper-wall node nearest to each of the first pinCount shape points is moved
    // onto it. Without inner upper-wall nodes (nx = 2) there is nothing to move.
    const int firstUpper = nx + ny, lastUpper = 2 * nx + ny - 3;
    // Shape points 1 .. pinCount are pinned, and point 0 never is. When two points share a nearest
    // node, the later one moves it again.
    for (int i = 1; i <= pinCount; ++i) {
        if (i > n) throw SolverFault("subscript out of range");
        if (firstUpper > lastUpper) break;
        int nearest = firstUpper;
        double best = HUGE_VAL;
        for (int k = firstUpper; k <= lastUpper; ++k) {
            const double ddx = double(nodes.nodeX[k]) - wx[i], ddy = double(nodes.nodeY[k]) - wy[i];
            const double dist = std::sqrt(ddx * ddx + ddy * ddy);
            if (dist < best) {
                best = dist;
                nearest = k;
            }
        }
        nodes.nodeX[nearest] = wx[i];
        nodes.nodeY[nearest] = wy[i];
    }
}

// Each row picks its largest coefficient in magnitude as pivot, so its column p, not i, is the
// unknown that row solves; pivotOf keeps that pairing for the read-out at the end. The row is
// divided by its pivot, and column p is then cleared from every other row, right-hand side
// included.
void eqsol(Ui& ui, std::vector<float>& a, int count, std::vector<float>& solution) {
    const int N = count, width = count + 1;
    solution.assign(N, 0.0f);
    std::vector<int> pivotOf(N, 0);
    for (int i = 0; i < N; ++i) {
        float* row = &a[static_cast<size_t>(i) * width];
        int p = 0;
        float pivot = row[0];
        for (int k = 1; k < N; ++k)
            if (std::fabs(row[k]) > std::fabs(pivot)) {
                pivot = row[k];
                p = k;
            }
        // A zero largest entry means the row has no coefficient left. The early return leaves the
        // solution all zero without throwing, so the caller carries on with those zeros.
        if (pivot == 0) {
            ui.messageBox("Error: sub eqsol no solution", "Error", msg::kOkOnly);
            return;
        }
        pivotOf[i] = p;
        const double dp = pivot;
        for (int k = 0; k < width; ++k) row[k] = narrow(row[k] / dp);
        for (int e = 0; e < N; ++e) {
            if (e == i) continue;
            float* other = &a[static_cast<size_t>(e) * width];
            const double factor = other[p];
            if (factor == 0) continue;  // subtracting zero times the row changes nothing
            for (int k = 0; k < width; ++k) other[k] = narrow(other[k] - factor * row[k]);
            // Set exactly rather than left to rounding, so a used column holds zeros in every
            // other row and is never taken as a nonzero pivot again.
            other[p] = 0;
        }
    }
    for (float x : a)
        if (!std::isfinite(x)) throw SolverFault("overflow");
    for (int i = 0; i < N; ++i) solution[pivotOf[i]] = a[static_cast<size_t>(i) * width + N];
}

namespace {

// True when the boundary turns left at Pi, coming from P and going on to Q.
bool turnsLeft(double xP, double yP, double xi, double yi, double xQ, double yQ) {
    // xl is the height at xQ of the line through P and Pi. Whether Q lying above or below that
    // line means a left turn depends on the direction of travel, hence the four cases. Example: P
    // (0, 0), Pi (1, 0), Q (2, 1) give xl = 0 < 1, a left turn.
    if (std::fabs(xi - xP) > 0.00001) {
        const float xl = single(yP + (yi - yP) / (xi - xP) * (xQ - xP));
        if (yi >= yP && xi >= xP) return xl < yQ;
        if (yi >= yP && xi < xP) return xl > yQ;
        if (yi < yP && xi <= xP) return xl > yQ;
        return xl < yQ;  // yi < yP and xi > xP
    }
    return (yi >= yP && xQ < xi) || (yi < yP && xQ > xi);
}

}  // namespace

float boundaryAngle(float xP, float yP, float xi, float yi, float xQ, float yQ) {
    const double dxP = double(xi) - xP, dyP = double(yi) - yP;
    const double dxQ = double(xi) - xQ, dyQ = double(yi) - yQ;
    const double dxC = double(xQ) - xP, dyC = double(yQ) - yP;
    const float A2 = single(dxP * dxP + dyP * dyP);
    const float B2 = single(dxQ * dxQ + dyQ * dyQ);
    const float C2 = single(dxC * dxC + dyC * dyC);
    const float w =
        single(quotient((double(A2) + B2 - C2) / 2, std::sqrt(double(A2) * double(B2))));
    if (!(std::fabs(w) < 0.9999)) return 3.14159265f;
    const float th = arcCos(w);
    // The boundary runs clockwise, so the interior lies on its right and a left turn makes the
    // interior angle reflex. Example: P (0, 0), Pi (1, 0), Q (1, 1) give w = 0 and th = pi/2; this
    // is a left turn, so the result is 3 pi / 2.
    return turnsLeft(xP, yP, xi, yi, xQ, yQ) ? single(6.28318531 - th) : th;
}

void bemCore(Ui& ui, BeNodes& nodes) {
    const int N = nodes.count();
    const std::vector<float>& X = nodes.nodeX;
    const std::vector<float>& Y = nodes.nodeY;
    std::vector<float> G(static_cast<size_t>(N) * N, 0.0f), H(static_cast<size_t>(N) * N, 0.0f);
    auto at = [N](int i, int k) { return static_cast<size_t>(i - 1) * N + (k - 1); };

    for (int i = 1; i <= N; ++i) {
        const double xi = X[i], yi = Y[i];
        for (int e = 1; e <= N; ++e) {
            const int a = e, b = e == N ? 1 : e + 1;
            const double xa = X[a], ya = Y[a], xb = X[b], yb = Y[b];
            const float L = single(std::sqrt((xb - xa) * (xb - xa) + (yb - ya) * (yb - ya)));
            const float c = single(quotient(xb - xa, L));
            const float s = single(quotient(yb - ya, L));
            // These describe the element's local frame as seen from node i. h is node i's distance
            // from the element's line, and s1 and s2 are the signed positions of the ends along
            // it. th1 and th2 are the ends' angles, r1sq and r2sq their squared distances, and l1
            // and l2 the logarithms of those.
            float h, s1, s2, th1 = 0, th2 = 0, r1sq, r2sq, l1, l2;
            if (i == a) {
                // The element's own start node: the limits, without the logarithm of zero.
                s1 = 0;
                s2 = L;
                h = 0;
                r1sq = 0;
                l1 = 0;
                r2sq = single(double(L) * L);
                l2 = ln(r2sq);
            } else if (i == b) {
                s1 = -L;
                s2 = 0;
                h = 0;
                r1sq = single(double(L) * L);
                l1 = ln(r1sq);
                r2sq = 0;
                l2 = 0;
            } else {
                h = single(std::fabs((yi - ya) * c - (xi - xa) * s));
                s1 = single((ya - yi) * s + (xa - xi) * c);
                s2 = single((yb - yi) * s + (xb - xi) * c);
                if (!(double(h) < 0.00001)) {
                    th1 = single(std::atan(double(s1) / h));
                    th2 = single(std::atan(double(s2) / h));
                }
                r1sq = single(double(s1) * s1 + double(h) * h);
                r2sq = single(double(s2) * s2 + double(h) * h);
                l1 = ln(r1sq);  // a node on another element's end: coincident nodes
                l2 = ln(r2sq);
            }
            const double orient = (xb - xa) * (ya - yi) - (xa - xi) * (yb - ya);
            // sigma is the side of the element that node i lies on, from the sign of the cross
            // product. It alone gives Ha and Hb their sign, since their magnitudes pass through
            // fabs.
            const double sigma = orient > 0 ? 1 : (orient < 0 ? -1 : 0);
            const double ds = double(s2) - s1, dth = double(th2) - th1, dl = double(l2) - l1;
            const float Z =
                single(double(s2) * l2 - double(s1) * l1 - 2 * ds + 2 * double(h) * dth);
            const float B = single(double(r2sq) * (l2 - 1.0) - double(r1sq) * (l1 - 1.0));
            const float A = single(std::fabs(ds));
            if (A == 0) throw SolverFault("division by zero");
            const float Ga = single(double(Z) * s2 / (2.0 * A) - double(B) / (4.0 * A));
            const float Gb = single(double(B) / (4.0 * A) - double(Z) * s1 / (2.0 * A));
            const float Ha = single(sigma * std::fabs((s2 * dth - h / 2.0 * dl) / ds));
            const float Hb = single(sigma * std::fabs((h / 2.0 * dl - s1 * dth) / ds));
            G[at(i, a)] = single(double(G[at(i, a)]) + Ga);
            G[at(i, b)] = single(double(G[at(i, b)]) + Gb);
            H[at(i, a)] = single(double(H[at(i, a)]) + Ha);
            H[at(i, b)] = single(double(H[at(i, b)]) + Hb);
        }

        // The free term: the interior angle of the boundary at node i.
        const int P = i == 1 ? N : i - 1, Q = i == N ? 1 : i + 1;
        const float th = boundaryAngle(X[P], Y[P], X[i], Y[i], X[Q], Y[Q]);
        // For the two elements touching node i, h = 0 and th1 = th2 = 0 make Ha and Hb zero, so
        // the diagonal held nothing before this assignment.
        H[at(i, i)] = -th;
    }

    // -G q = -H psi, solved for the normal derivatives q.
    std::vector<float> system(static_cast<size_t>(N) * (N + 1));
    for (int i = 1; i <= N; ++i) {
        float* row = &system[static_cast<size_t>(i - 1) * (N + 1)];
        float rhs = 0;
        for (int k = 1; k <= N; ++k) {
            row[k - 1] = -G[at(i, k)];
            rhs = single(rhs - double(H[at(i, k)]) * nodes.nodePsi[k]);
        }
        row[N] = rhs;
    }
    std::vector<float> q;
    eqsol(ui, system, N, q);
    for (int k = 1; k <= N; ++k) nodes.nodeFlux[k] = q[k - 1];
}

void solveBE(DesignerHost& host, const float* xs, const float* ys, int n, float& value, int nx,
             int ny, int pinCount, BeNodes* nodesOut) {
    solveBEPlain(host.ui(), host.view(), xs, ys, n, value, nx, ny, pinCount, nodesOut);
}

bool solveBEPlain(Ui& ui, ViewMapping& view, const float* xs, const float* ys, int n, float& value,
                  int nx, int ny, int pinCount, BeNodes* nodesOut) {
    BeNodes local;
    BeNodes& nodes = nodesOut ? *nodesOut : local;
    try {
        buildBeNodes(view, xs, ys, n, nx, ny, pinCount, nodes);
        bemCore(ui, nodes);
        const int N = nodes.count();
        float sum = 0;
        // The mean runs over 2 ny - 3 nodes: the inlet's nodes without its top corner (ny - 2),
        // the outlet's without its top corner (ny - 2), and node 1. Example: ny = 3 sums nodes nx
        // + 1, 2 nx + 2 and 1, then divides by 3.
        for (int k = nx + 1; k <= nx + ny - 2; ++k)
            sum = single(sum + std::fabs(nodes.nodeFlux[k]));
        for (int k = 2 * nx + ny - 1; k <= N; ++k) sum = single(sum + std::fabs(nodes.nodeFlux[k]));
        sum = single(sum + std::fabs(nodes.nodeFlux[1]));
        value = single(double(sum) / (2 * ny - 3));
        return true;
    } catch (const SolverFault&) {
        ui.messageBox("Error on subroutine : solveBE", "Error", msg::kExclamation | msg::kOkOnly);
    } catch (const EvaluationError&) {
        // A shape point whose world coordinate lies beyond single range (a tiny zoom).
        ui.messageBox("Error on subroutine : solveBE", "Error", msg::kExclamation | msg::kOkOnly);
    } catch (const std::bad_alloc&) {
        ui.messageBox("Error on subroutine : solveBE", "Error", msg::kExclamation | msg::kOkOnly);
    }
    return false;
}

}  // namespace talven
