// Error measures of the curve fits, in single precision over canvas twips.
#include "analysis/fit_measure.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace talven {

namespace {

float finiteOrFault(double v, const char* routine) {
    const float f = static_cast<float>(v);
    if (!std::isfinite(f)) throw FitFault(std::string("Overflow in ") + routine);
    return f;
}

}  // namespace

void nearestPair(float x, float y, const float* shapeX, const float* shapeY, int last, int& b,
                 int& c) {
    // A point that is not a number is nearer to nothing and would be measured against the pair
    // left over from the previous point: a broken candidate must not score as a good one.
    if (!std::isfinite(x) || !std::isfinite(y)) throw FitFault("Curve point out of range");
    float best = 9999999.0f;
    // best * best is exact in double (two 24-bit mantissas), and rounding is monotonic, so a
    // squared distance of at least that gives a single distance of at least best: such points
    // are passed over without the square root.
    double bestSquared = static_cast<double>(best) * best;
    for (int j = 0; j <= last; ++j) {
        const double dx = static_cast<double>(x) - shapeX[j];
        const double dy = static_cast<double>(y) - shapeY[j];
        const double squared = dx * dx + dy * dy;
        if (squared >= bestSquared) continue;
        const float d = static_cast<float>(std::sqrt(squared));
        if (d < best) {
            bestSquared = static_cast<double>(d) * d;
            best = d;
            c = b;
            b = j;
        }
    }
}

namespace {

// Distance of (x, y) from the line through data points b and c, or from their mean height when
// they share one x.
float pointError(float x, float y, const float* shapeX, const float* shapeY, int b, int c,
                 const char* routine) {
    const float xb = shapeX[b], yb = shapeY[b], xc = shapeX[c], yc = shapeY[c];
    if (xb != xc) {
        const float s =
            finiteOrFault((static_cast<double>(yb) - yc) / (static_cast<double>(xb) - xc), routine);
        const double sd = s;
        const double e = std::fabs(y - (sd * x + yb - sd * xb)) / std::sqrt(sd * sd + 1.0);
        return finiteOrFault(e, routine);
    }
    return finiteOrFault(std::fabs((static_cast<double>(yb) + yc) / 2.0 - y), routine);
}

}  // namespace

float pointDistance(float x1, float y1, float x2, float y2) {
    const double dx = static_cast<double>(x1) - x2;
    const double dy = static_cast<double>(y1) - y2;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float pairError(float x, float y, const float* shapeX, const float* shapeY, int b, int c) {
    return pointError(x, y, shapeX, shapeY, b, c, "averageFitError");
}

float averageFitError(const float* cx, const float* cy, int count, const float* shapeX,
                      const float* shapeY, int last) {
    if (last < 0) throw FitFault("No data points in averageFitError");
    float E = 0;
    int b = 0, c = 0;
    for (int i = 1; i <= count; ++i) {
        nearestPair(cx[i], cy[i], shapeX, shapeY, last, b, c);
        const float e = pointError(cx[i], cy[i], shapeX, shapeY, b, c, "averageFitError");
        E = finiteOrFault(E + static_cast<double>(e) / count, "averageFitError");
    }
    return E;
}

float partialFitError(const float* cx, const float* cy, int first, int last, const float* shapeX,
                      const float* shapeY, int dataLast) {
    if (dataLast < 0) throw FitFault("No data points in partialFitError");
    const int width = std::abs(last - first);
    if (first == last) throw FitFault("Division by zero in partialFitError");
    float E = 0;
    int b = 0, c = 0;
    for (int i = first; i <= last; ++i) {
        nearestPair(cx[i], cy[i], shapeX, shapeY, dataLast, b, c);
        const float e = pointError(cx[i], cy[i], shapeX, shapeY, b, c, "partialFitError");
        E = finiteOrFault(E + static_cast<double>(e) / width, "partialFitError");
    }
    return E;
}

}  // namespace talven
