// The evaluation behind `talven-cli eval` and `talven.evaluate`: 13 control points in world
// units to the 101 curve points, for each curve kind. bench/python_evaluate.py times the same
// call through the Python module; the difference is the module's call overhead.
#include <benchmark/benchmark.h>

#include "kernel/world_curve.h"

namespace {

void BM_EvaluateWorldCurve13(benchmark::State& state) {
    float x[13], y[13];
    for (int i = 0; i < 13; ++i) {
        x[i] = -30.0f + 5.0f * i;
        y[i] = (i % 3) * 4.5f - (i % 2) * 2.0f;
    }
    talven::EvalInputs in;
    in.kinds = talven::kindBoxesOf(static_cast<int>(state.range(0)));
    float cx[talven::kSegments + 1], cy[talven::kSegments + 1];
    for (auto _ : state) {
        talven::evaluateWorldCurve(x, y, 13, in, cx, cy);
        benchmark::DoNotOptimize(cx);
        benchmark::DoNotOptimize(cy);
    }
}
// 0 Bezier, 1 Lagrange, 2 B-spline, 3 N-spline, 4 T-spline.
BENCHMARK(BM_EvaluateWorldCurve13)->DenseRange(0, 4);

}  // namespace
