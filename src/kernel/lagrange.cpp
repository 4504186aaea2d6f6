// The Lagrange curve kind: the polynomial through all control points at uniform nodes.
#include "kernel/curve_document.h"

namespace talven {

void lagrangeCurve(const float* xs, const float* ys, int n, int segments, float* outX,
                   float* outY) {
    if (segments < 0) return;
    if (n < 1) {
        // One point has no node spacing: the curve stays on it (no point at all: the origin).
        for (int i = 0; i <= segments; ++i) {
            outX[i] = n == 0 ? xs[0] : 0.0f;
            outY[i] = n == 0 ? ys[0] : 0.0f;
        }
        return;
    }
    const int count = n + 1;
    // Nodes u_j = j/n as singles; inv[k][j] = 1 / (u_j - u_k) in double. A factor
    // (t - u_k) / (u_j - u_k) is formed as (t - u_k) * inv[k][j], which differs from the
    // quotient only in the last bits of the double and so rounds to the same single (but for
    // ties too rare to matter), at a fraction of the cost of a division.
    std::vector<float> u(count);
    std::vector<double> inv(static_cast<size_t>(count) * count);
    std::vector<float> L(count);
    for (int j = 0; j <= n; ++j) u[j] = static_cast<float>(static_cast<double>(j) / n);
    for (int k = 0; k <= n; ++k) {
        for (int j = 0; j <= n; ++j) {
            inv[k * count + j] = j == k ? 1.0 : 1.0 / (static_cast<double>(u[j]) - u[k]);
        }
    }
    for (int i = 0; i <= segments; ++i) {
        const float t =
            segments == 0 ? 0.0f : static_cast<float>(static_cast<double>(i) / segments);
        // Each basis value L_j is built factor by factor in k order and kept as a single after
        // each factor; the factors of one k are applied to all j together.
        for (int j = 0; j <= n; ++j) L[j] = 1;
        for (int k = 0; k <= n; ++k) {
            const double dk = static_cast<double>(t) - u[k];
            const double* row = &inv[k * count];
            for (int j = 0; j < k; ++j) {
                L[j] = static_cast<float>(static_cast<double>(L[j]) * (dk * row[j]));
            }
            for (int j = k + 1; j <= n; ++j) {
                L[j] = static_cast<float>(static_cast<double>(L[j]) * (dk * row[j]));
            }
        }
        float x = 0, y = 0;
        for (int j = 0; j <= n; ++j) {
            x = static_cast<float>(x + static_cast<double>(L[j]) * xs[j]);
            y = static_cast<float>(y + static_cast<double>(L[j]) * ys[j]);
        }
        outX[i] = x;
        outY[i] = y;
    }
}

}  // namespace talven
