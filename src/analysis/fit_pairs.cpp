// The fits' measure through the data sorted by x.
//
// A data point whose x lies farther than r from the curve point's x is farther than r from the
// point. So once some data point is known to lie at single-precision distance D, only those
// within D by x (and a margin for the rounding of the distance) can be as near or nearer; among
// them the first of the least distance is the one the scan ends on. The point before it in the
// scan, c, is the first of the least distance among the indices below b, found the same way
// starting from b - 1.
#include "analysis/fit_pairs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "analysis/fit_measure.h"

namespace talven {

namespace {

constexpr float kFar = 9999999.0f;  // the scan's start value

// A distance rounded to single rounds up by at most half a unit in the last place (2^-24); the
// margin is far above that and far below any spacing that matters.
double reachOf(float d) {
    return static_cast<double>(d) * (1 + 1e-6) + 1e-9;
}

constexpr double kInfSquare = std::numeric_limits<double>::infinity();

}  // namespace

PairScan::PairScan(const float* shapeX, const float* shapeY, int last)
    : x_(shapeX), y_(shapeY), last_(last) {
    if (last < 0) return;
    std::vector<int> order(static_cast<size_t>(last) + 1);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return x_[a] < x_[b]; });
    sortedX_.reserve(order.size());
    sorted_.reserve(order.size());
    position_.resize(order.size());
    for (int j : order) {
        position_[static_cast<size_t>(j)] = sorted_.size();
        sortedX_.push_back(x_[j]);
        sorted_.push_back({x_[j], y_[j], j});
    }
}

int PairScan::nearest(double x, double y, int end, double reach, int anchor, float& dist) const {
    // The points with x in [x - reach, x + reach]: found by walking out from the anchor, a point
    // known to lie among them (it is as near as reach), else by bisection.
    const size_t count = sortedX_.size();
    size_t lo = position_[static_cast<size_t>(anchor)], hi = lo + 1;
    if (sortedX_[lo] >= x - reach && sortedX_[lo] <= x + reach) {
        while (lo > 0 && sortedX_[lo - 1] >= x - reach) --lo;
        while (hi < count && sortedX_[hi] <= x + reach) ++hi;
    } else {
        lo = std::lower_bound(sortedX_.begin(), sortedX_.end(), x - reach) - sortedX_.begin();
        hi = std::upper_bound(sortedX_.begin() + lo, sortedX_.end(), x + reach) - sortedX_.begin();
    }
    const Sorted* p = sorted_.data() + lo;
    const Sorted* const stop = sorted_.data() + hi;
    int best = -1;
    float bestD = 0;
    // A point whose squared distance exceeds `bound` is farther than bestD even after its
    // distance is rounded to single (by at most 2^-24 relative), so it needs no square root.
    double bound = kInfSquare;
    for (; p != stop; ++p) {
        const int j = p->index;
        if (j >= end) continue;
        const double dx = x - p->x, dy = y - p->y;
        const double square = dx * dx + dy * dy;
        if (square > bound) continue;
        const float d = static_cast<float>(std::sqrt(square));
        if (best < 0 || d < bestD || (d == bestD && j < best)) {
            best = j;
            bestD = d;
            const double r = static_cast<double>(d) * (1 + 1e-6);
            bound = r * r;
        }
    }
    dist = bestD;
    return best;
}

void PairScan::pair(float x, float y, int& b, int& c) const {
    if (!std::isfinite(x) || !std::isfinite(y)) throw FitFault("Curve point out of range");
    if (last_ < 0) return;
    const double px = x, py = y;
    const auto distanceTo = [&](int j) {
        const double dx = px - x_[j], dy = py - y_[j];
        return static_cast<float>(std::sqrt(dx * dx + dy * dy));
    };
    // Start from the pair the last point ended on: the next curve point is usually near it.
    const int hint = b >= 0 && b <= last_ ? b : 0;
    const float dh = distanceTo(hint);
    if (!(dh < kFar)) {
        nearestPair(x, y, x_, y_, last_, b, c);  // far from everything: scan as the measure does
        return;
    }
    float db = 0;
    const int nb = nearest(px, py, last_ + 1, reachOf(dh), hint, db);
    if (nb == 0) {
        c = b;
        b = 0;
        return;
    }
    const float dc0 = distanceTo(nb - 1);
    if (!(dc0 < kFar)) {
        nearestPair(x, y, x_, y_, last_, b, c);
        return;
    }
    float dc = 0;
    c = nearest(px, py, nb, reachOf(dc0), nb - 1, dc);
    b = nb;
}

float PairScan::average(const float* cx, const float* cy, int count, double* stray) const {
    if (last_ < 0) throw FitFault("No data points in averageFitError");
    float E = 0;
    int b = 0, c = 0;
    if (stray) *stray = 0;
    for (int i = 1; i <= count; ++i) {
        pair(cx[i], cy[i], b, c);
        const float e = pairError(cx[i], cy[i], x_, y_, b, c);
        if (stray) {
            const double dx = static_cast<double>(cx[i]) - x_[b],
                         dy = static_cast<double>(cy[i]) - y_[b];
            *stray = std::max(*stray, std::sqrt(dx * dx + dy * dy) - e);
        }
        E = static_cast<float>(E + static_cast<double>(e) / count);
        if (!std::isfinite(E)) throw FitFault("Overflow in averageFitError");
    }
    return E;
}

}  // namespace talven
