// Bezier evaluation services for tools that work on copies of a curve's control points: the
// Bezier form with the shared binomial row, or the Lagrange form with chord-length nodes.
#include <cmath>

#include "kernel/curve_document.h"

namespace talven {

namespace {

// The row is shared by every evaluation on one thread: each run builds it on the thread that
// then evaluates with it, so runs on different threads (documents of a script) never see each
// other's row.
std::vector<float>& sharedRow() {
    thread_local std::vector<float> row;
    return row;
}

float toSingle(double v, const char* what) {
    const float f = static_cast<float>(v);
    if (!std::isfinite(f)) throw EvaluationError(std::string("Overflow in ") + what);
    return f;
}

// Powers base^e for e = 0..n in double (0^0 = 1).
void powers(double base, int n, std::vector<double>& out) {
    out.resize(static_cast<size_t>(n) + 1);
    out[0] = 1;
    for (int e = 1; e <= n; ++e) out[e] = out[e - 1] * base;
}

void bezierPoint(const float* xs, const float* ys, int n, float t, float& x, float& y) {
    const std::vector<float>& row = sharedRow();
    if (n >= static_cast<int>(row.size())) {
        throw EvaluationError("Subscript out of range: binomial row built for fewer points");
    }
    thread_local std::vector<double> pa, pb;
    float sx = 0, sy = 0;
    if (n >= 0) {
        powers(1.0 - t, n, pa);
        powers(t, n, pb);
    }
    for (int i = 0; i <= n; ++i) {
        const double w = row[i] * pa[n - i] * pb[i];
        sx = toSingle(sx + w * xs[i], "curvePointAt");
        sy = toSingle(sy + w * ys[i], "curvePointAt");
    }
    x = sx;
    y = sy;
}

// Cumulative chord lengths L[0..n]; two equal consecutive values would divide by zero in the
// basis, so they are reported as the division-by-zero error they are.
void chordLengths(const float* xs, const float* ys, int n, std::vector<float>& L) {
    L.assign(static_cast<size_t>(n < 0 ? 0 : n + 1), 0.0f);
    for (int i = 1; i <= n; ++i) {
        const double dx = static_cast<double>(xs[i]) - xs[i - 1];
        const double dy = static_cast<double>(ys[i]) - ys[i - 1];
        const float chord = toSingle(std::sqrt(dx * dx + dy * dy), "chord length");
        L[i] = toSingle(static_cast<double>(L[i - 1]) + chord, "chord length");
        if (L[i] == L[i - 1]) {
            throw EvaluationError("Division by zero: control points " + std::to_string(i - 1) +
                                  " and " + std::to_string(i) + " coincide");
        }
    }
}

void chordPoint(const float* xs, const float* ys, int n, const std::vector<float>& L, float tau,
                float& x, float& y) {
    float sx = 0, sy = 0;
    for (int j = 0; j <= n; ++j) {
        float b = 1;
        for (int k = 0; k <= n; ++k) {
            if (k == j) continue;
            b = toSingle(static_cast<double>(b) * ((static_cast<double>(tau) - L[k]) /
                                                   (static_cast<double>(L[j]) - L[k])),
                         "curvePoints");
        }
        sx = toSingle(sx + static_cast<double>(b) * xs[j], "curvePoints");
        sy = toSingle(sy + static_cast<double>(b) * ys[j], "curvePoints");
    }
    x = sx;
    y = sy;
}

}  // namespace

void buildBinomialRow(int16_t n) {
    std::vector<float>& row = sharedRow();
    row.resize(n < 0 ? 0 : static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) row[i] = binomial(n, static_cast<int16_t>(i));
}

const std::vector<float>& binomialRow() {
    return sharedRow();
}

void curvePointAt(const float* xs, const float* ys, int n, float t, bool bezier, float& x,
                  float& y) {
    if (bezier) return bezierPoint(xs, ys, n, t, x, y);
    std::vector<float> L;
    chordLengths(xs, ys, n, L);
    const float T = n >= 0 ? L[n] : 0.0f;
    chordPoint(xs, ys, n, L, toSingle(static_cast<double>(t) * T, "curvePointAt"), x, y);
}

void curvePoints(const float* xs, const float* ys, int n, int m, bool bezier,
                 std::vector<float>& outX, std::vector<float>& outY) {
    if (m < 0) {
        outX.clear();
        outY.clear();
        return;
    }
    if (m == 0) throw EvaluationError("Division by zero: no intervals");
    std::vector<float> nx(static_cast<size_t>(m) + 1), ny(static_cast<size_t>(m) + 1);
    if (bezier) {
        for (int i = 0; i <= m; ++i) {
            bezierPoint(xs, ys, n, static_cast<float>(static_cast<double>(i) / m), nx[i], ny[i]);
        }
    } else {
        std::vector<float> L;
        chordLengths(xs, ys, n, L);
        const float T = n >= 0 ? L[n] : 0.0f;
        const float step = static_cast<float>(static_cast<double>(T) / m);
        for (int i = 0; i <= m; ++i) {
            chordPoint(xs, ys, n, L, static_cast<float>(static_cast<double>(i) * step), nx[i],
                       ny[i]);
        }
    }
    outX.swap(nx);
    outY.swap(ny);
}

float bernsteinTerm(float c, int n, int i, float t) {
    const double v = c * std::pow(1.0 - t, n - i) * std::pow(static_cast<double>(t), i);
    if (std::isnan(v)) throw EvaluationError("Division by zero in bernsteinTerm");
    return toSingle(v, "bernsteinTerm");
}

}  // namespace talven
