// Grid generation: the whole makeGrid (net, patch and the texts of both grid files, kept in
// memory, nothing drawn) and the net and patch alone, at the dialog's default 20 x 10 and at
// 200 x 100, for a five-point arch and a thirteen-point curve.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "grid/grid.h"
#include "platform/headless/recording_canvas.h"

namespace {

struct Curve {
    std::vector<float> x, y;
};

// n + 1 points from world x -60 to 60 on a bump above the axis, in canvas twips.
Curve bump(int n) {
    Curve c;
    for (int i = 0; i <= n; ++i) {
        const double wx = -60.0 + 120.0 * i / n;
        const double wy = 20.0 + 30.0 * std::exp(-wx * wx / 1800.0) + 3.0 * (i % 2);
        c.x.push_back(static_cast<float>(4266 + 30 * wx));
        c.y.push_back(static_cast<float>(3894 - 30 * wy));
    }
    return c;
}

void BM_MakeGrid(benchmark::State& state) {
    const Curve c = bump(static_cast<int>(state.range(0)));
    talven::GridSettings s;
    s.nx = static_cast<int16_t>(state.range(1));
    s.ny = static_cast<int16_t>(state.range(2));
    s.drawGrid = false;
    s.writeFiles = false;
    talven::RecordingCanvas canvas;
    talven::ViewMapping view;
    for (auto _ : state) {
        talven::GridOutcome out =
            talven::makeGrid(c.x.data(), c.y.data(), static_cast<int16_t>(c.x.size() - 1), s,
                             view.originY, true, canvas, view);
        benchmark::DoNotOptimize(out.ginText.data());
    }
}

void BM_NetAndPatch(benchmark::State& state) {
    const Curve c = bump(static_cast<int>(state.range(0)));
    const auto n = static_cast<int16_t>(c.x.size() - 1);
    for (auto _ : state) {
        const talven::ControlNet net =
            talven::buildControlNet(c.x.data(), c.y.data(), n, 3894, true);
        const talven::Grid g = talven::evaluatePatch(net, static_cast<int16_t>(state.range(1)),
                                                     static_cast<int16_t>(state.range(2)));
        benchmark::DoNotOptimize(g.gridX.data());
    }
}

}  // namespace

BENCHMARK(BM_MakeGrid)
    ->Args({4, 20, 10})
    ->Args({4, 200, 100})
    ->Args({12, 20, 10})
    ->Args({12, 200, 100})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NetAndPatch)
    ->Args({4, 20, 10})
    ->Args({4, 200, 100})
    ->Args({12, 20, 10})
    ->Args({12, 200, 100})
    ->Unit(benchmark::kMicrosecond);
