// Curve evaluation speed: evaluateCurve for each kind at 4 and 13 points (a drag evaluates on
// every mouse move), and the Bezier services the fits and optimisers call in their loops.
#include <benchmark/benchmark.h>

#include <vector>

#include "kernel/curve_document.h"

namespace {

using namespace talven;

// Only curve slot 1 is filled, which is the slot every benchmark here evaluates or copies from.
CurveSet docWith(int points) {
    CurveSet doc;
    for (int i = 0; i < points; ++i) {
        // Divides by points - 1, so points must be at least 2. x runs evenly from 600 to 7600.
        doc.ctrlX[i][1] = 600.0f + 7000.0f * i / (points - 1);
        // (i * 37) % 11 - 5 lies in -5..5, giving uneven heights. For example, i = 1 gives 4 - 5 =
        // -1, so y = 3894 - 400 = 3494.
        doc.ctrlY[i][1] = 3894.0f + ((i * 37) % 11 - 5) * 400.0f;
    }
    doc.ctrlCount[1] = static_cast<int16_t>(points);
    return doc;
}

void BM_Evaluate(benchmark::State& state) {
    const int kindIndex = static_cast<int>(state.range(0));
    const int points = static_cast<int>(state.range(1));
    CurveSet doc = docWith(points);
    EvalInputs in;
    // Exactly one kind box is true, in the same order as the names used for the label.
    in.kinds =
        KindBoxes{kindIndex == 0, kindIndex == 1, kindIndex == 2, kindIndex == 3, kindIndex == 4};
    in.orderText = "4";
    static const char* names[] = {"bezier", "lagrange", "bspline", "nspline", "tspline"};
    state.SetLabel(names[kindIndex]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluateCurve(doc, 1, in));
        // ClobberMemory makes any writes from the evaluation count as observed, so they are not
        // dropped between iterations.
        benchmark::ClobberMemory();
    }
}
// The product gives ten runs: five kinds, each at 4 and 13 points.
BENCHMARK(BM_Evaluate)->ArgsProduct({{0, 1, 2, 3, 4}, {4, 13}});

void BM_EvaluateBSplineFullOrder(benchmark::State& state) {
    CurveSet doc = docWith(13);
    EvalInputs in;
    in.kinds = KindBoxes{false, false, true, false, false};
    // Here the order equals the point count, 13, for comparison with the order-4 B-spline run
    // above.
    in.orderText = "13";
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluateCurve(doc, 1, in));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EvaluateBSplineFullOrder);

void BM_CurvePoints(benchmark::State& state) {
    const bool bezier = state.range(0) != 0;
    const int points = static_cast<int>(state.range(1));
    const CurveSet doc = docWith(points);
    std::vector<float> xs(points), ys(points), ox, oy;
    for (int i = 0; i < points; ++i) {
        xs[i] = doc.ctrlX[i][1];
        ys[i] = doc.ctrlY[i][1];
    }
    // The binomial row for degree points - 1 is built once, before the timed loop calls
    // curvePoints.
    buildBinomialRow(static_cast<int16_t>(points - 1));
    state.SetLabel(bezier ? "bezier" : "chord-length lagrange");
    for (auto _ : state) {
        curvePoints(xs.data(), ys.data(), points - 1, 100, bezier, ox, oy);
        benchmark::DoNotOptimize(ox.data());
    }
}
BENCHMARK(BM_CurvePoints)->ArgsProduct({{1, 0}, {4, 13}});

void BM_CurvePointAt(benchmark::State& state) {
    const bool bezier = state.range(0) != 0;
    const CurveSet doc = docWith(13);
    std::vector<float> xs(13), ys(13);
    for (int i = 0; i < 13; ++i) {
        xs[i] = doc.ctrlX[i][1];
        ys[i] = doc.ctrlY[i][1];
    }
    buildBinomialRow(12);
    float t = 0, x, y;
    for (auto _ : state) {
        curvePointAt(xs.data(), ys.data(), 12, t, bezier, x, y);
        benchmark::DoNotOptimize(x);
        // t steps by 0.01 and resets to 0 only after it exceeds 1, so parameters sweep from 0 to
        // just over 1.
        t = t > 1 ? 0 : t + 0.01f;
    }
}
BENCHMARK(BM_CurvePointAt)->Arg(1)->Arg(0);

void BM_BernsteinTerm(benchmark::State& state) {
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bernsteinTerm(3, 12, 5, t));
        t = t > 1 ? 0 : t + 0.01f;
    }
}
BENCHMARK(BM_BernsteinTerm);

}  // namespace
