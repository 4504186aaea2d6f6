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
    float nodeBuf[kMaxPoints + 1];
    double invBuf[kMaxPoints * kMaxPoints];
    std::vector<float> nodeVec;
    std::vector<double> invVec;
    float* u = nodeBuf;
    double* inv = invBuf;  // inv[j*count+k] = 1 / (u_j - u_k)
    if (count > kMaxPoints) {
        nodeVec.resize(count + 1);
        invVec.resize(static_cast<size_t>(count) * count);
        u = nodeVec.data();
        inv = invVec.data();
    }
    for (int j = 0; j <= n; ++j) u[j] = static_cast<float>(static_cast<double>(j) / n);
    for (int j = 0; j <= n; ++j) {
        for (int k = 0; k <= n; ++k) {
            if (k != j) inv[j * count + k] = 1.0 / (static_cast<double>(u[j]) - u[k]);
        }
    }
    for (int i = 0; i <= segments; ++i) {
        const float t =
            segments == 0 ? 0.0f : static_cast<float>(static_cast<double>(i) / segments);
        float x = 0, y = 0;
        for (int j = 0; j <= n; ++j) {
            // The basis value is built factor by factor and kept as a single after each one.
            float L = 1;
            const double* row = inv + j * count;
            for (int k = 0; k <= n; ++k) {
                if (k == j) continue;
                L = static_cast<float>(static_cast<double>(L) *
                                       ((static_cast<double>(t) - u[k]) * row[k]));
            }
            x = static_cast<float>(x + static_cast<double>(L) * xs[j]);
            y = static_cast<float>(y + static_cast<double>(L) * ys[j]);
        }
        outX[i] = x;
        outY[i] = y;
    }
}

}  // namespace talven
