// The least-squares fit on the NACA 2412 upper surface (121 points, 6 control points, free
// ends), on 200-point data sets with 12 control points (the largest fit the dialog allows), and
// the fits' measure of 101 curve points against 121 and 2,000 data points. The fit benchmarks
// report the average error they reach in world units (counter error_world).
#include <benchmark/benchmark.h>

#include <vector>

#include "../tests/analysis/fit_cases.h"
#include "analysis/fit_measure.h"
#include "analysis/least_squares_fit.h"

namespace {

using namespace talven;

void runFit(benchmark::State& state, const DataShape& d, int count, bool slope) {
    LeastSquaresRequest req;
    req.count = count;
    req.constrainSlope = slope;
    float error = 0;
    for (auto _ : state) {
        const LeastSquaresResult r = leastSquaresFit(d, req, {});
        error = r.error;
        benchmark::DoNotOptimize(r.ctrlX.data());
    }
    state.counters["error_world"] = error / fitcases::kTwips;
}

void BM_LeastSquaresNaca2412Upper6(benchmark::State& state) {
    runFit(state, fitcases::toShape(fitcases::naca2412Upper()), 6, false);
}
BENCHMARK(BM_LeastSquaresNaca2412Upper6)->Unit(benchmark::kMillisecond);

void BM_LeastSquares12Points200Data(benchmark::State& state) {
    const double pi = fitcases::kPi;
    const fitcases::WorldPoints sets[] = {
        fitcases::nacaSurface(0.02, 0.4, 0.12, 200, true),
        fitcases::arc(40, pi / 3, 5 * pi / 3, 200),
        fitcases::noisySine(200),
    };
    runFit(state, fitcases::toShape(sets[state.range(0)]), 12, state.range(1) != 0);
}
// Data: 0 airfoil upper surface, 1 C shape, 2 noisy sine; then free ends (0) or tangents (1).
BENCHMARK(BM_LeastSquares12Points200Data)
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond);

// A large data file: the fit spends fewer tries on it (the measure scans every point).
void BM_LeastSquares12Points2000Data(benchmark::State& state) {
    runFit(state, fitcases::toShape(fitcases::nacaSurface(0.02, 0.4, 0.12, 2000, true)), 12, false);
}
BENCHMARK(BM_LeastSquares12Points2000Data)->Unit(benchmark::kMillisecond);

void BM_AverageFitError(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const DataShape d = fitcases::toShape(fitcases::nacaSurface(0.02, 0.4, 0.12, n, true));
    const DataShape c = fitcases::toShape(fitcases::nacaSurface(0.02, 0.4, 0.121, 101, true));
    for (auto _ : state) {
        benchmark::DoNotOptimize(averageFitError(c.shapeX.data(), c.shapeY.data(), kSegments,
                                                 d.shapeX.data(), d.shapeY.data(), d.shapeLast));
    }
}
BENCHMARK(BM_AverageFitError)->Arg(121)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
