// The evaluation dispatcher with the Bezier and the clamped uniform B-spline kinds.
#include <cmath>

#include "kernel/curve_document.h"
#include "platform/number_text.h"

namespace talven {

namespace {

using Column = float[kSegments + 1];

// (1 - t)^e and t^e for e = 0..n in double; a power with exponent 0 is 1, also 0^0.
void powers(double base, int n, double* out) {
    out[0] = 1;
    for (int e = 1; e <= n; ++e) out[e] = out[e - 1] * base;
}

void bezierCurve(const CurveSet& doc, int curve, const float* xs, const float* ys, int n, int M,
                 float* outX, float* outY) {
    double pa[kMaxPoints], pb[kMaxPoints];
    for (int i = 0; i <= M; ++i) {
        const float t = static_cast<float>(static_cast<double>(i) / M);
        float x = 0, y = 0;
        if (n >= 0) {
            powers(1.0 - t, n, pa);
            powers(t, n, pb);
        }
        for (int j = 0; j <= n; ++j) {
            const double w = doc.binomialTable[j][curve] * pa[n - j] * pb[j];
            x = static_cast<float>(x + w * xs[j]);
            y = static_cast<float>(y + w * ys[j]);
        }
        outX[i] = x;
        outY[i] = y;
    }
}

// Clamped uniform B-spline of order k (1 <= k <= n + 1) over the parameter range [0, n-k+2].
void bsplineCurve(const float* xs, const float* ys, int n, int k, int M, float* outX, float* outY) {
    const int range = n - k + 2;
    float u[2 * kMaxPoints + 2];
    bsplineKnots(n, k, u);
    // Cox-de Boor: B_j of order m is A + C from the order m-1 functions j and j+1. At a given
    // t only the functions j = s-m+1..s of the span s with u[s] <= t < u[s+1] can be non-zero;
    // all others are zeros, built from zeros, and add nothing to the sums, so only that
    // support is computed. B holds the current order over it, with a zero on either side.
    //
    // The knot differences are whole numbers 0..n+1: dividing the single product by d is done
    // as a multiplication by 1/d in double, which rounds to the same single as the single
    // division (a quotient by a small whole number never lies closer to a rounding tie than
    // the double's error). 1/0 is entered as 0, the "else 0" of a zero knot difference.
    int ui[2 * kMaxPoints + 2];
    for (int j = 0; j <= n + k; ++j) ui[j] = static_cast<int>(u[j]);
    double inv[kMaxPoints + 2] = {0};
    for (int d = 1; d <= range; ++d) inv[d] = 1.0 / d;
    outX[0] = xs[0];
    outY[0] = ys[0];
    float B[kMaxPoints + 2];
    for (int i = 1; i <= M; ++i) {
        const float t = static_cast<float>(static_cast<double>(i) / M * range);
        if (std::fabs(static_cast<double>(t) - range) <= static_cast<double>(1e-7f)) {
            outX[i] = xs[n];
            outY[i] = ys[n];
            continue;
        }
        int s = 0;
        while (s < n && !(u[s] <= t && t < u[s + 1])) ++s;
        B[s] = 1;  // order 1: the indicator of the span
        B[s + 1] = 0;
        int lo = s;
        for (int m = 2; m <= k; ++m) {
            if (lo > 0) B[--lo] = 0;  // the support grows by one to the left
            for (int j = lo; j <= s; ++j) {
                const float A = static_cast<float>(static_cast<double>((t - u[j]) * B[j]) *
                                                   inv[ui[j + m - 1] - ui[j]]);
                const float C = static_cast<float>(static_cast<double>((u[j + m] - t) * B[j + 1]) *
                                                   inv[ui[j + m] - ui[j + 1]]);
                B[j] = A + C;  // B[j + 1] of the lower order is read before it is replaced
            }
        }
        float x = 0, y = 0;
        for (int j = lo; j <= s; ++j) {
            x = x + B[j] * xs[j];
            y = y + B[j] * ys[j];
        }
        outX[i] = x;
        outY[i] = y;
    }
}

// True when the curve's binomial row holds C(n, j) for j = 0..n.
bool rowFitsDegree(const CurveSet& doc, int n, int curve) {
    for (int j = 0; j <= n; ++j) {
        if (doc.binomialTable[j][curve] !=
            binomial(static_cast<int16_t>(n), static_cast<int16_t>(j)))
            return false;
    }
    return true;
}

// A number beyond the double range in a text: its sign, since only the direction matters.
bool startsNegative(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    return first != std::string_view::npos && text[first] == '-';
}

// The order box read as a whole number; a number too large for any type reads as +-infinity,
// which the order limits then cut back.
double orderFromText(const std::string& text) {
    bool overflow = false;
    const double v = leadingNumber(text, &overflow);
    if (overflow) return startsNegative(text) ? -HUGE_VAL : HUGE_VAL;
    return roundHalfEven(v);
}

// The tension box as a single. The curve depends on the tension only through even functions,
// so a magnitude beyond single range stands for the upper limit whatever its sign.
float tensionFromText(const std::string& text) {
    bool overflow = false;
    const double v = leadingNumber(text, &overflow);
    if (overflow || std::fabs(v) > 100) return 100;
    return static_cast<float>(v);
}

}  // namespace

int bsplineOrder(const std::string& orderText, int n, bool* clamped) {
    const double ordered = orderFromText(orderText);
    if (clamped) *clamped = ordered > n + 1;
    if (ordered > n + 1) return n + 1;
    if (!(ordered >= 1)) return 1;
    return static_cast<int>(ordered);
}

void bsplineKnots(int n, int k, float* u) {
    const int range = n - k + 2;
    for (int j = 0; j <= n + k; ++j)
        u[j] = j < k ? 0.0f : (j <= n ? static_cast<float>(j - k + 1) : static_cast<float>(range));
}

EvalOutcome evaluateCurve(CurveSet& doc, int curve, const EvalInputs& in) {
    if (curve < 1 || curve > kCurveCount) throw EvaluationError("Subscript out of range");
    EvalOutcome outcome;
    int n = doc.ctrlCount[curve] - 1;
    if (n < -1) n = -1;
    if (n > kMaxPoints - 1) n = kMaxPoints - 1;
    int M = doc.segments;
    if (M < 1) M = 1;
    if (M > kSegments) M = kSegments;

    float xs[kMaxPoints], ys[kMaxPoints];
    for (int j = 0; j <= n; ++j) {
        xs[j] = doc.ctrlX[j][curve];
        ys[j] = doc.ctrlY[j][curve];
    }

    // Outside Drag and Move the row is rebuilt for the curve's degree; during a drag or a move
    // the previous row is kept, unless the number of points changed meanwhile.
    if (!in.dragOrMove || !rowFitsDegree(doc, n, curve)) {
        buildBinomialTable(doc, static_cast<int16_t>(n), curve);
    }

    Column outX = {}, outY = {};
    bool written = false;
    const KindBoxes& kind = in.kinds;
    if (kind.bezier) {
        bezierCurve(doc, curve, xs, ys, n, M, outX, outY);
        written = true;
    } else if (kind.lagrange) {
        lagrangeCurve(xs, ys, n, M, outX, outY);
        written = true;
    } else {
        if (kind.bspline) {
            if (n >= 0) {
                // The order box: leading number, halves to even; too high is cut to n + 1 and
                // written back, below 1 (empty or not a number too) is read as 1.
                bool clamped = false;
                const int k = bsplineOrder(in.orderText, n, &clamped);
                if (clamped) outcome.orderText = formatPattern(k, "###");
                bsplineCurve(xs, ys, n, k, M, outX, outY);
            }
            written = true;
        }
        if (kind.nspline) {
            if (n > 2) {
                naturalSplineCurve(xs, ys, n, M, outX, outY);
            } else {
                lagrangeCurve(xs, ys, n, M, outX, outY);
            }
            written = true;
        }
        if (kind.tspline) {
            if (n > 2) {
                tensionSplineCurve(xs, ys, n, M, tensionFromText(in.tensionText), outX, outY);
            } else {
                lagrangeCurve(xs, ys, n, M, outX, outY);
            }
            written = true;
        }
        outcome.enableSaveCurves = true;
    }

    if (written) {
        for (int i = 0; i <= M; ++i) {
            if (!std::isfinite(outX[i]) || !std::isfinite(outY[i])) {
                throw EvaluationError("Overflow in evaluateCurve");
            }
        }
        for (int i = 0; i <= M; ++i) {
            doc.curveX[i][curve] = outX[i];
            doc.curveY[i][curve] = outY[i];
        }
    }
    return outcome;
}

}  // namespace talven
