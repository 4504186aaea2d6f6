// The error-optimisation fit: each interior point is searched along one direction on the local
// error of the curve window it governs; the best set of points over all passes is the result.
#include <cmath>
#include <exception>

#include "analysis/fit_core.h"
#include "analysis/fit_measure.h"
#include "kernel/curve_document.h"
#include "platform/number_text.h"

namespace talven {

namespace {

// Clamps v to the range -limit to limit, keeping its sign.
float limitTo(float v, float limit) {
    if (std::fabs(v) > limit) return v < 0 ? -limit : limit;
    return v;
}

// A unit vector along (x1 - x0, y1 - y0); false when the two points coincide.
bool unitAlong(float x0, float y0, float x1, float y1, float& ux, float& uy) {
    // The difference and squares are taken in double before rounding the length to float.
    const double vx = static_cast<double>(x1) - x0, vy = static_cast<double>(y1) - y0;
    const float len = static_cast<float>(std::sqrt(vx * vx + vy * vy));
    // The negated test also turns away a NaN length.
    if (!(len > 0) || !std::isfinite(len)) return false;
    ux = static_cast<float>(vx / len);
    uy = static_cast<float>(vy / len);
    return true;
}

}  // namespace

// Gives the segments around control point k: centred on k * segments / n and segments / n wide,
// rounding half to even. With segments 100, n 10 and k 3, half = 5, first = 25 and last = 35. The
// result is clamped to 0..segments.
void errorFitWindow(int k, int n, int segments, int& first, int& last) {
    const float half = static_cast<float>(static_cast<double>(segments) / n * 0.5);
    first = static_cast<int>(roundHalfEven(static_cast<double>(k) * segments / n - half));
    last = static_cast<int>(roundHalfEven(first + 2.0 * half));
    if (first < 0) first = 0;
    if (last > segments) last = segments;
}

FitOutcome errorFit(const FitData& data, const FitSettings& settings, const FitFrame& frame,
                    const FitStart& start, const FitHooks& hooks) {
    FitOutcome out;
    // s is a local copy because hooks.refresh receives it before each pass.
    FitSettings s = settings;
    const int N = s.n;
    const int L = data.last;
    const int M = frame.segments;
    std::vector<float> px, py, cx, cy;
    auto curve = [&](const std::vector<float>& xs, const std::vector<float>& ys) {
        curvePoints(xs.data(), ys.data(), N, M, frame.bezier, cx, cy);
    };
    auto windowError = [&](int k) {
        int first = 0, last = 0;
        errorFitWindow(k, N, M, first, last);
        return partialFitError(cx.data(), cy.data(), first, last, data.x, data.y, L);
    };
    try {
        // The marker records the stage reached, so after a fault it shows where the fit stopped.
        out.marker = " 01";
        if (N < 2 || L < 1) throw FitFault("Nothing to fit: too few control points or data points");
        // The stopping allowance is in canvas units. Passes end once the average error E is at or
        // below A.
        const float A = s.allowance * 30 * frame.zoom;
        out.marker = " 02";
        if (start.restart) {
            startPoints(data, N, px, py);
        } else {
            px.assign(static_cast<size_t>(N) + 2, 0.0f);
            py.assign(px.size(), 0.0f);
            // Without a restart, the end points are pinned to the first and last data points and
            // the interior points come from start.
            px[0] = data.x[0], py[0] = data.y[0], px[N] = data.x[L], py[N] = data.y[L];
            for (int j = 1; j < N; ++j) px[j] = start.ctrlX[j], py[j] = start.ctrlY[j];
        }
        if (hooks.started) hooks.started(px, py, start.restart);
        buildBinomialRow(static_cast<int16_t>(N));

        // The second and second-last points on the data's end tangents, once.
        if (s.constrainSlope) {
            // Puts point k on the line through data points i0 and i1, written as x = a*y + b,
            // keeping its y. Data (0,0),(1,2) give a = 0.5 and b = 0, so a point at y 4 gets x 2.
            // A horizontal segment instead gives the point the end point's y.
            auto hold = [&](int k, int i0, int i1, int end) {
                if (data.y[i1] != data.y[i0]) {
                    const double a = (static_cast<double>(data.x[i1]) - data.x[i0]) /
                                     (static_cast<double>(data.y[i1]) - data.y[i0]);
                    const float af = static_cast<float>(a);
                    const float bf =
                        static_cast<float>(data.x[i1] - static_cast<double>(af) * data.y[i1]);
                    px[k] = static_cast<float>(static_cast<double>(af) * py[k] + bf);
                } else {
                    py[k] = py[end];
                }
            };
            hold(1, 0, 1, 0);
            hold(N - 1, L - 1, L, N);
        }
        // Directions along the first and last data segment; none where the segment has no
        // length (that point then stays where it is).
        float s0x = 0, s0y = 0, s1x = 0, s1y = 0;
        const bool s0ok = unitAlong(data.x[0], data.y[0], data.x[1], data.y[1], s0x, s0y);
        const bool s1ok = unitAlong(data.x[L - 1], data.y[L - 1], data.x[L], data.y[L], s1x, s1y);
        // K scales every step: multiplier 1 with N 5 gives 0.25.
        const float K = static_cast<float>(static_cast<double>(s.multiplier) / (N - 1));
        // limit is the largest step, 300 * zoom. It is also the margin by which a point that
        // leaves the frame is set back inside.
        const float limit = 300 * frame.zoom;

        out.marker = " 03";
        curve(px, py);
        // E is refreshed only every fifth pass, so passes can go on up to four past reaching A.
        float E = averageFitError(cx.data(), cy.data(), M, data.x, data.y, L);
        double initial = 0;
        for (int k = 1; k < N; ++k) initial += windowError(k);
        // The starting points are the first best. A pass replaces them only if its averaged window
        // error is lower.
        float bestTotal = static_cast<float>(initial / (N - 1));
        std::vector<float> bx = px, by = py;

        // Runs at most passes + 1 times, for i from 0 to passes.
        for (int i = 0; i <= s.passes; ++i) {
            out.marker = " 04-" + formatPattern(i, "####0");
            if (A >= E) break;
            if (hooks.refresh) hooks.refresh(s);
            double total = 0;
            for (int k = 1; k < N; ++k) {
                float tx = 0, ty = 0;
                bool movable = true;
                if (s.constrainSlope && k == 1) {
                    tx = s0x, ty = s0y, movable = s0ok;
                } else if (s.constrainSlope && k == N - 1) {
                    tx = s1x, ty = s1y, movable = s1ok;
                } else if (s.lockX) {
                    tx = 0, ty = 1;
                } else if (s.lockY) {
                    tx = 1, ty = 0;
                } else {
                    // The direction is perpendicular-like to the neighbours: (-ddy, dxk)
                    // normalised. Neighbours (0,0) and (2,0) around (1,1) give dxk 2, ddy -2, and
                    // direction (0.707, 0.707).
                    const double dxk = static_cast<double>(px[k + 1]) - px[k - 1];
                    const double ddy = static_cast<double>(py[k + 1]) + py[k - 1] - 2.0 * py[k];
                    const float r = static_cast<float>(std::sqrt(dxk * dxk + ddy * ddy));
                    // Neighbours that coincide on a straight stretch give no normal.
                    if (r > 0 && std::isfinite(r)) {
                        tx = static_cast<float>(-ddy / r);
                        ty = static_cast<float>(dxk / r);
                    } else {
                        movable = false;
                    }
                }
                // The curve is evaluated again because earlier points in this pass have moved.
                // total averages each window's error before its point moves.
                curve(px, py);
                const float e0 = windowError(k);
                total += e0 / static_cast<double>(N - 1);
                if (!movable) continue;

                const float ox = px[k], oy = py[k];
                // Probes both sides at a distance equal to the local error e0 along the direction.
                px[k] = static_cast<float>(ox + static_cast<double>(e0) * tx);
                py[k] = static_cast<float>(oy + static_cast<double>(e0) * ty);
                curve(px, py);
                const float ePlus = windowError(k);
                px[k] = static_cast<float>(ox - static_cast<double>(e0) * tx);
                py[k] = static_cast<float>(oy - static_cast<double>(e0) * ty);
                curve(px, py);
                const float eMinus = windowError(k);

                float h;
                // When both probes are worse, the step is K * e0 / 5, its sign chosen by the
                // smaller probe.
                if (eMinus > e0 && ePlus > e0) {
                    h = static_cast<float>(static_cast<double>(e0) * K / 5);
                    if (eMinus < ePlus) h = -h;
                } else {
                    float sgn = 1, e1 = ePlus;
                    if (eMinus < ePlus) sgn = -1, e1 = eMinus;
                    if (e0 == 0)
                        throw FitFault("Division by zero: no local error to scale the step");
                    // W is the better probe's relative change, signed. With e0 2, ePlus 1, eMinus
                    // 3 and K 0.25: W = -0.5 and h = -1, so the point moves 1 toward the plus
                    // side.
                    const float W = static_cast<float>((static_cast<double>(e1) - e0) / e0 * sgn);
                    // A tie (W 0) takes a full e0 step to the chosen probe's side.
                    h = W != 0 ? static_cast<float>(static_cast<double>(K) * e0 / W) : -e0 * sgn;
                    if (!std::isfinite(h)) throw FitFault("Overflow in the step of errorFit");
                }
                h = limitTo(h, limit);
                // The step is also capped at ten times the local error.
                h = limitTo(h, 10 * e0);
                px[k] = static_cast<float>(ox - static_cast<double>(h) * tx);
                py[k] = static_cast<float>(oy - static_cast<double>(h) * ty);
                // A point beyond an edge of the frame is put back limit inside that edge.
                if (py[k] > frame.bottom) py[k] = frame.bottom - limit;
                if (py[k] < frame.top) py[k] = frame.top + limit;
                if (px[k] > frame.right) px[k] = frame.right - limit;
                if (px[k] < frame.left) px[k] = frame.left + limit;
            }
            const float totalF = static_cast<float>(total);
            if (totalF < bestTotal) {
                bestTotal = totalF;
                for (int k = 1; k < N; ++k) bx[k] = px[k], by[k] = py[k];
            }
            out.passesRun = i + 1;
            if (s.display && hooks.display) hooks.display(px, py);
            // The whole-curve error is measured again every fifth pass, for the check against A.
            if (i % 5 == 4) {
                curve(px, py);
                E = averageFitError(cx.data(), cy.data(), M, data.x, data.y, L);
            }
            if (hooks.progress) hooks.progress(i);
            if (i == s.passes) out.marker = " 05";
        }
        // With negative passes the loop never runs, and the starting points are the result.
        if (s.passes < 0) out.marker = " 05";
        out.px = bx;
        out.py = by;
        // The reported error is for the best points, not the last pass.
        curve(bx, by);
        out.error = averageFitError(cx.data(), cy.data(), M, data.x, data.y, L);
        out.errorMeasured = true;
        out.ok = true;
    } catch (const std::exception& e) {
        out.reason = e.what();
        // On a fault the working points are returned as they stood when it was thrown, which may
        // include a point left at a probe position.
        if (out.px.empty()) out.px = px, out.py = py;
    }
    return out;
}

}  // namespace talven
