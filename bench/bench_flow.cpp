// The potential-flow solvers on a curved channel: gauss1 (node updates per second) and the
// whole finite-difference evaluation at the default 10 x 10 grid and at 28 x 28, the largest
// the settings dialog allows; the boundary-element evaluation at N = 36 and N = 108 nodes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "designer/workbench.h"
#include "flow/be_solver.h"
#include "flow/fd_solver.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

namespace {

// A bump over 40 world units, 101 points, at the start-up view (canvas twips).
void curvedChannel(std::vector<float>& xs, std::vector<float>& ys) {
    // Clearing first lets a caller pass vectors that already hold data. The loop always leaves 101
    // points (i = 0..100), so the solvers are handed 100 as the point count argument.
    xs.clear();
    ys.clear();
    for (int i = 0; i <= 100; ++i) {
        const double t = i / 100.0;
        // World x from -20 to 20 maps to canvas twips at 30 per unit around 4266. So t = 0 gives
        // 4266 - 600 = 3666 and t = 1 gives 4866.
        xs.push_back(static_cast<float>(4266 + 30 * (-20 + 40 * t)));
        // Canvas y grows downward, so height is subtracted from 3894. The ends sit at height 6
        // (3894 - 180 = 3714) and the crest at t = 0.5 at height 9 (3894 - 270 = 3624).
        ys.push_back(static_cast<float>(3894 - 30 * (6 + 3 * std::sin(3.14159265 * t))));
    }
}

void BM_Gauss1(benchmark::State& state) {
    const int nx = static_cast<int>(state.range(0)), ny = static_cast<int>(state.range(1));
    std::vector<float> xs, ys;
    curvedChannel(xs, ys);
    talven::ScriptedUi ui;
    talven::FdField start;
    // The grid and its initial field are built once, outside the timed loop. The 3894 matches the
    // baseline curvedChannel subtracts heights from.
    talven::buildFdGrid(xs.data(), ys.data(), 100, nx, ny, 3894, start);
    talven::initFdField(start);
    long perSweep = 0;
    // Summing topRow over columns 1..nx gives the count charged per sweep, so the reported rate is
    // sweeps times this count over time.
    for (int k = 1; k <= nx; ++k) perSweep += start.topRow(k);
    talven::FdField f = start;
    long updates = 0;
    for (auto _ : state) {
        // Restoring psi from the untouched start field makes every iteration solve from the same
        // state. Without it, later runs would begin already converged and take far fewer sweeps.
        f.psi = start.psi;
        const talven::Gauss1Result r = talven::gauss1(ui, f, 1.2f, 0.00001f);
        updates += r.sweeps * perSweep;
        benchmark::DoNotOptimize(f.psi.data());
    }
    // With kIsRate, the total of updates is divided by the elapsed seconds when reported.
    state.counters["node_updates_per_s"] =
        benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Gauss1)->Args({10, 10})->Args({28, 28});

void BM_SolveFD(benchmark::State& state) {
    const int nx = static_cast<int>(state.range(0)), ny = static_cast<int>(state.range(1));
    std::vector<float> xs, ys;
    curvedChannel(xs, ys);
    talven::RecordingCanvas canvas;
    talven::ScriptedUi ui;
    talven::Workbench wb(canvas, ui);
    wb.start();
    talven::ObjectiveSetup setup;
    float value = 0, rowSpacing = 0;
    for (auto _ : state) {
        // Each iteration runs the complete evaluation with the same curve and arguments.
        // DoNotOptimize keeps the returned value live so the call is not discarded.
        talven::solveFD(wb.designer, setup, xs.data(), ys.data(), 100, 0, value, nx, ny, 0, 1.2f,
                        rowSpacing);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_SolveFD)->Args({10, 10})->Args({28, 28})->Unit(benchmark::kMicrosecond);

void BM_SolveBE(benchmark::State& state) {
    const int nx = static_cast<int>(state.range(0)), ny = static_cast<int>(state.range(1));
    std::vector<float> xs, ys;
    curvedChannel(xs, ys);
    talven::RecordingCanvas canvas;
    talven::ScriptedUi ui;
    talven::Workbench wb(canvas, ui);
    wb.start();
    float value = 0;
    for (auto _ : state) {
        talven::solveBE(wb.designer, xs.data(), ys.data(), 100, value, nx, ny, 0);
        benchmark::DoNotOptimize(value);
    }
    // This counts the boundary nodes of an nx x ny grid: 10 x 10 gives 2 * 20 - 4 = 36, and 28 x
    // 28 gives 108.
    state.counters["N"] = 2 * (nx + ny) - 4;
}
BENCHMARK(BM_SolveBE)->Args({10, 10})->Args({28, 28})->Unit(benchmark::kMicrosecond);

}  // namespace
