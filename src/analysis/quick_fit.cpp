// The quick fit, the start set and orientation both fits share, and the deviation measure of the
// batch tool.
#include <algorithm>
#include <cmath>
#include <exception>

#include "analysis/fit_core.h"
#include "analysis/fit_measure.h"
#include "kernel/curve_document.h"
#include "platform/number_text.h"

namespace talven {

namespace {

// A single limited to `limit` in size, its sign kept.
float limitTo(float v, float limit) {
    // Caps the size, not the value: limitTo(-500, 300) gives -300, and any v within ±limit comes
    // back unchanged.
    if (std::fabs(v) > limit) return v < 0 ? -limit : limit;
    return v;
}

// Zero maps to 0, so the end-point nudges in quickFit leave an axis alone when the direction has
// no component along it.
float sign(float v) {
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

// The end tangents of the data as lines x = a * y + b; horizontal when the two points share y.
struct Tangent {
    // The defaults describe the horizontal case: when the two points share y, a and b stay 0 and
    // only `horizontal` is used.
    bool horizontal = true;
    float a = 0, b = 0;
};

Tangent tangentThrough(float x0, float y0, float x1, float y1) {
    Tangent t;
    // The slope and intercept are worked in double before narrowing. For example, (0,0) and (2,1)
    // give a = 2 and b = 2 - 2*1 = 0, so x = 2y.
    if (y1 != y0) {
        t.horizontal = false;
        t.a = static_cast<float>((static_cast<double>(x1) - x0) / (static_cast<double>(y1) - y0));
        t.b = static_cast<float>(x1 - static_cast<double>(t.a) * y1);
    }
    return t;
}

}  // namespace

DataLayout scanData(const FitData& data) {
    float xmax = -9999999.0f, xmin = 999999.0f, ymax = -999999.0f, ymin = 9999999.0f;
    int ixmax = 0, ixmin = 0, iymax = 0, iymin = 0;
    // The scan covers indices 0 through data.last inclusive, so x and y need last + 1 entries.
    for (int i = 0; i <= data.last; ++i) {
        const float x = data.x[i], y = data.y[i];
        if (x > xmax) xmax = x, ixmax = i;
        if (x < xmin) xmin = x, ixmin = i;
        if (y > ymax) ymax = y, iymax = i;
        if (y < ymin) ymin = y, iymin = i;
    }
    DataLayout out;
    out.midX = static_cast<float>((static_cast<double>(xmax) + xmin) / 2);
    out.midY = static_cast<float>((static_cast<double>(ymax) + ymin) / 2);
    // The index window is fixed and not scaled by data.last. With last = 100, an x minimum at
    // index 50 sets turnX, while one at index 10 or 90 does not.
    auto inside = [](int i) { return i > 20 && i < 80; };
    out.turnX = inside(ixmin) || inside(ixmax);
    out.turnY = inside(iymin) || inside(iymax);
    return out;
}

// Both vectors get n + 2 entries. Index 0 and index n are pinned to the first and last data
// points, and index n + 1 stays 0.
void startPoints(const FitData& data, int n, std::vector<float>& px, std::vector<float>& py) {
    const int L = data.last;
    px.assign(static_cast<size_t>(n) + 2, 0.0f);
    py.assign(static_cast<size_t>(n) + 2, 0.0f);
    px[0] = data.x[0];
    py[0] = data.y[0];
    px[n] = data.x[L];
    py[n] = data.y[L];
    // Short data (last below 61) spaces the interior points evenly between the ends along one axis
    // and holds them at the data's midpoint on the other. For example, n = 4 with y from 0 to 8
    // gives y = 2, 4, 6 at midX when upright.
    if (L < 61) {
        const DataLayout layout = scanData(data);
        for (int j = 1; j < n; ++j) {
            if (layout.upright()) {
                px[j] = layout.midX;
                py[j] = static_cast<float>(data.y[0] +
                                           j * (static_cast<double>(data.y[L]) - data.y[0]) / n);
            } else {
                py[j] = layout.midY;
                px[j] = static_cast<float>(data.x[0] +
                                           j * (static_cast<double>(data.x[L]) - data.x[0]) / n);
            }
        }
    } else {
        for (int j = 1; j < n; ++j) {
            // Longer data takes the interior points from data at evenly spaced indices, rounding
            // halves to even. With last = 70 and n = 4, j = 1 gives 17.5, which becomes 18, and j
            // = 3 gives 52.5, which becomes 52.
            const int g = static_cast<int>(roundHalfEven(static_cast<double>(j) * L / n));
            px[j] = data.x[g];
            py[j] = data.y[g];
        }
    }
}

// For each interior control point, the code finds its nearest curve sample f, then the data point
// g nearest that sample. The direction is a weighted mean of data-minus-curve offsets at f and g
// and at matching shifts of ±3 (weight 3) and ±6 (weight 2). The centre pair always contributes,
// so sw is at least 3. The result is an offset, not a unit vector.
void fitDirections(const float* px, const float* py, int n, const float* cx, const float* cy,
                   int segments, const FitData& data, float* dx, float* dy) {
    const int L = data.last;
    for (int i = 1; i < n; ++i) {
        int f = 0;
        float best = 999999.0f;
        for (int j = 0; j <= segments; ++j) {
            const float d = pointDistance(px[i], py[i], cx[j], cy[j]);
            if (d < best) best = d, f = j;
        }
        int g = 0;
        best = 999999.0f;
        for (int j = 0; j <= L; ++j) {
            const float d = pointDistance(cx[f], cy[f], data.x[j], data.y[j]);
            if (d < best) best = d, g = j;
        }
        double sx = 0, sy = 0, sw = 0;
        auto pair = [&](int gd, int fc, double w) {
            sx += w * (static_cast<double>(data.x[gd]) - cx[fc]);
            sy += w * (static_cast<double>(data.y[gd]) - cy[fc]);
            sw += w;
        };
        pair(g, f, 3);
        if (g + 3 < L && f + 3 < segments) pair(g + 3, f + 3, 3);
        if (f >= 4 && g >= 4) pair(g - 3, f - 3, 3);
        if (f > 6 && g > 6) pair(g - 6, f - 6, 2);
        if (g + 6 < L && f + 6 < segments) pair(g + 6, f + 6, 2);
        dx[i] = static_cast<float>(sx / sw);
        dy[i] = static_cast<float>(sy / sw);
    }
}

FitOutcome quickFit(const FitData& data, const FitSettings& settings, const FitFrame& frame,
                    const FitStart& start, const FitHooks& hooks) {
    FitOutcome out;
    FitSettings s = settings;
    const int N = s.n;
    const int L = data.last;
    std::vector<float>& px = out.px;
    std::vector<float>& py = out.py;
    try {
        // Both tangents read data[1] and data[L-1], so at least two data points are needed. A
        // FitFault thrown here ends up in out.reason with ok left false.
        if (N < 2 || L < 1) throw FitFault("Nothing to fit: too few control points or data points");
        std::vector<float> dx(static_cast<size_t>(N) + 2, 0.0f), dy(dx);
        std::vector<float> cx, cy;
        const DataLayout layout = scanData(data);
        // A restart leaves dx and dy at 0, so the first pass moves nothing until fitDirections has
        // run. Existing control points get unit directions, so they move by fx and fy straight
        // away.
        if (start.restart) {
            startPoints(data, N, px, py);
        } else {
            px.assign(static_cast<size_t>(N) + 2, 0.0f);
            py.assign(px.size(), 0.0f);
            px[0] = data.x[0], py[0] = data.y[0], px[N] = data.x[L], py[N] = data.y[L];
            for (int j = 1; j < N; ++j) {
                px[j] = start.ctrlX[j];
                py[j] = start.ctrlY[j];
                dx[j] = dy[j] = 1;
            }
        }
        if (hooks.started) hooks.started(px, py, start.restart);
        buildBinomialRow(static_cast<int16_t>(N));

        const Tangent t0 = tangentThrough(data.x[0], data.y[0], data.x[1], data.y[1]);
        const Tangent t1 = tangentThrough(data.x[L - 1], data.y[L - 1], data.x[L], data.y[L]);

        // The axis along the data gets a small gain of 0.05 and the cross axis gets the
        // multiplier. Data that turns in both x and y splits the multiplier evenly between the
        // two.
        float fx = 0.05f, fy = s.multiplier;
        if (layout.upright()) fx = s.multiplier, fy = 0.05f;
        if (layout.turnX && layout.turnY) fx = fy = s.multiplier / 2;

        const float limit = 300 * frame.zoom;
        float sx = 0, sy = 0;
        // The loop runs passes + 1 times, because j counts from 0 through s.passes.
        for (int j = 0; j <= s.passes; ++j) {
            if (hooks.refresh) hooks.refresh(s);
            for (int k = 1; k < N; ++k) {
                if (!s.lockX) {
                    sx = limitTo(fx * dx[k], limit);
                    px[k] += sx;
                }
                if (!s.lockY) {
                    sy = limitTo(fy * dy[k], limit);
                    py[k] += sy;
                }
                // A move that carries a point past a frame edge is taken back by the same step.
                if (px[k] > frame.right) px[k] -= sx;
                if (px[k] < frame.left) px[k] -= sx;
                if (py[k] > frame.bottom) py[k] -= sy;
                if (py[k] < frame.top) py[k] -= sy;
            }
            // Keeps the first and last interior control points on the data's end tangents.
            // Horizontal tangents copy the end point's y. Otherwise x follows x = a*y + b, or,
            // when upright, y is solved from it unless a is 0.
            if (s.constrainSlope) {
                auto hold = [&](int k, const Tangent& t, int end) {
                    if (!t.horizontal) {
                        if (!layout.upright())
                            px[k] = static_cast<float>(static_cast<double>(t.a) * py[k] + t.b);
                        else if (t.a != 0)
                            py[k] = static_cast<float>((static_cast<double>(px[k]) - t.b) / t.a);
                    } else {
                        py[k] = py[end];
                    }
                };
                hold(1, t0, 0);
                hold(N - 1, t1, N);
            }
            // A control point closer than 100 to its end point is pushed 100 along the sign of its
            // direction on each axis.
            if (pointDistance(px[1], py[1], px[0], py[0]) < 100) {
                px[1] += 100 * sign(dx[1]);
                py[1] += 100 * sign(dy[1]);
            }
            if (pointDistance(px[N - 1], py[N - 1], px[N], py[N]) < 100) {
                px[N - 1] += 100 * sign(dx[N - 1]);
                py[N - 1] += 100 * sign(dy[N - 1]);
            }
            // Whatever the earlier steps left outside the frame is set 10 units inside the edge it
            // crossed.
            for (int k = 1; k < N; ++k) {
                if (px[k] > frame.right) px[k] = frame.right - 10;
                if (px[k] < frame.left) px[k] = frame.left + 10;
                if (py[k] > frame.bottom) py[k] = frame.bottom - 10;
                if (py[k] < frame.top) py[k] = frame.top + 10;
            }
            // The sampled curve feeds both the display and the directions for the next pass.
            curvePoints(px.data(), py.data(), N, frame.segments, frame.bezier, cx, cy);
            if (s.display && hooks.display) hooks.display(px, py);
            fitDirections(px.data(), py.data(), N, cx.data(), cy.data(), frame.segments, data,
                          dx.data(), dy.data());
            out.passesRun = j + 1;
            if (hooks.progress) hooks.progress(j);
        }
        out.ok = true;
        // cx is empty only when no pass ran, which happens when s.passes is negative.
        if (cx.empty()) curvePoints(px.data(), py.data(), N, frame.segments, frame.bezier, cx, cy);
        out.error = averageFitError(cx.data(), cy.data(), frame.segments, data.x, data.y, L);
        out.errorMeasured = true;
    } catch (const std::exception& e) {
        out.reason = e.what();
    }
    return out;
}

// This returns the largest, over the data points, of each point's distance to the polyline through
// the count curve points. It returns 0 when either count is 0.
double maxDeviation(const float* dataX, const float* dataY, int dataCount, const float* cx,
                    const float* cy, int count) {
    double worst = 0;
    for (int i = 0; i < dataCount; ++i) {
        const double px = dataX[i], py = dataY[i];
        double best = HUGE_VAL;
        for (int j = 0; j < count; ++j) {
            const double ax = cx[j], ay = cy[j];
            double d;
            // A lone last point, or the single point when count is 1, is measured as a point.
            // Every other j measures to segment j..j+1.
            if (j + 1 < count) {
                const double bx = cx[j + 1], by = cy[j + 1];
                const double vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy;
                // A zero-length segment gives t = 0, which reduces to the distance to its start.
                // For example, a = (0,0), b = (2,0) and p = (3,1) give t = 1.5, clamped to 1, so d
                // = hypot(1,1) ≈ 1.414.
                double t = len2 > 0 ? ((px - ax) * vx + (py - ay) * vy) / len2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                d = std::hypot(px - (ax + t * vx), py - (ay + t * vy));
            } else {
                d = std::hypot(px - ax, py - ay);
            }
            best = std::min(best, d);
        }
        if (count > 0) worst = std::max(worst, best);
    }
    return worst;
}

}  // namespace talven
