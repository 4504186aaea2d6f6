// Curve fitting: the quick fit and the error-optimisation fit (20 passes, no display) on the
// upper surface of NACA 2412 (121 cosine-spaced points, 6 control points, free ends), and the
// error measure averageFitError for the 101 points of a curve against 121 and 2,000 data points.
#include <benchmark/benchmark.h>

#include <vector>

#include "../tests/analysis/fit_cases.h"
#include "analysis/fit_core.h"
#include "analysis/fit_measure.h"

namespace {

using talven::fitcases::naca2412Upper;
using talven::fitcases::nacaSurface;
using talven::fitcases::toShape;

talven::FitSettings nacaSettings() {
    talven::FitSettings s;
    s.n = 5;  // 6 control points
    s.passes = 20;
    s.allowance = 0;  // run every pass
    s.constrainSlope = false;
    s.display = false;
    return s;
}

void runFit(benchmark::State& state, bool error) {
    const talven::DataShape shape = toShape(naca2412Upper());
    const talven::FitData data{shape.shapeX.data(), shape.shapeY.data(), shape.shapeLast};
    const talven::FitSettings s = nacaSettings();
    for (auto _ : state) {
        const talven::FitOutcome out =
            error ? talven::errorFit(data, s, {}, {}) : talven::quickFit(data, s, {}, {});
        if (!out.ok) state.SkipWithError("the fit failed");
        benchmark::DoNotOptimize(out.error);
    }
}

void BM_QuickFitNaca(benchmark::State& state) {
    runFit(state, false);
}
BENCHMARK(BM_QuickFitNaca)->Unit(benchmark::kMillisecond);

void BM_ErrorFitNaca(benchmark::State& state) {
    runFit(state, true);
}
BENCHMARK(BM_ErrorFitNaca)->Unit(benchmark::kMillisecond);

// averageFitError of a 101-point curve (the data's own surface at 101 stations) against
// state.range(0) data points.
void BM_AverageFitError(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const talven::DataShape data = toShape(nacaSurface(0.02, 0.4, 0.12, n, true));
    const talven::DataShape curve = toShape(nacaSurface(0.02, 0.4, 0.12, 101, true));
    for (auto _ : state) {
        float e = talven::averageFitError(curve.shapeX.data(), curve.shapeY.data(), 100,
                                          data.shapeX.data(), data.shapeY.data(), data.shapeLast);
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_AverageFitError)->Arg(121)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
