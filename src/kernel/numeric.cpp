// View mapping and the small numeric routines of the curve document.
#include <cmath>

#include "kernel/curve_document.h"

namespace talven {

namespace {

// Rounds a double result to single. A value beyond single range would be an overflow error;
// it is raised as such so that no infinity reaches the document.
float toSingle(double v, const char* what) {
    const float f = static_cast<float>(v);
    if (!std::isfinite(f)) throw EvaluationError(std::string("Overflow in ") + what);
    return f;
}

constexpr float kMinZoom = 1e-7f;

}  // namespace

float ViewMapping::toCanvasX(float wx) const {
    return toSingle(static_cast<double>(wx) * 3000.0 / 100.0 * mappingZoom + originX, "toCanvasX");
}

float ViewMapping::toCanvasY(float wy) const {
    return toSingle(originY - static_cast<double>(wy) * 3000.0 * mappingZoom / 100.0, "toCanvasY");
}

float ViewMapping::toWorldX(float cx) {
    // A zoom below 1e-7 (or no number at all) cannot be divided by: it falls back to 1.
    if (!(mappingZoom >= kMinZoom)) mappingZoom = 1;
    return toSingle((static_cast<double>(cx) - originX) / 3000.0 * 100.0 / mappingZoom, "toWorldX");
}

float ViewMapping::toWorldY(float cy) {
    if (!(mappingZoom >= kMinZoom)) mappingZoom = 1;
    return toSingle((static_cast<double>(originY) - cy) / 30.0 / mappingZoom, "toWorldY");
}

float machineEpsilon() {
    float x = 1e-6f;
    while (static_cast<float>(1.0 + static_cast<double>(x)) > 1.0f) x = x / 2;
    return x;
}

float maxOf(float a, float b) {
    return b > a ? b : a;
}

float minOf(float a, float b) {
    return a > b ? b : a;
}

float binomial(int16_t n, int16_t k) {
    if (n < 0.5 || k < 0.5) return 1;
    float p = 1;
    // prod over i = 1..n-k of (1 + k/i): C(k+i, i) after each factor, exact for small n.
    for (int i = 1; i <= n - k; ++i) {
        p = static_cast<float>(static_cast<double>(p) * (1.0 + static_cast<double>(k) / i));
    }
    if (!std::isfinite(p)) throw EvaluationError("Overflow in binomial");
    return p;
}

void buildBinomialTable(CurveSet& doc, int16_t n, int curve) {
    if (curve < 1 || curve > kCurveCount) return;
    const int last = n < kMaxPoints ? n : kMaxPoints - 1;
    for (int j = 0; j <= last; ++j) {
        doc.binomialTable[j][curve] = binomial(n, static_cast<int16_t>(j));
    }
}

}  // namespace talven
