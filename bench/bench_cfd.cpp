// The diffuser problem on its default mesh (200 x 40 cells along and across, the tailpipe of 4
// exit heights at the same spacing), Re 200, an area ratio of 2 over 10 inlet heights:
//
//   BM_DiffuserOneCore      one evaluation on one core: solver_s (the solver processes' wall
//                           time), own_s (the rest: mesh, case files, process start, reading the
//                           fields back) and own_percent; iterations to the objective's stop.
//   BM_ResidualStop         the same run stopped on residuals alone (initial residuals of p and
//                           U below 1e-6, the usual steady-state stop): its iterations and time,
//                           and how far its cp lies from the objective stop's.
//   BM_DriverStep/jobs      one driver step: four shapes (the inner control points moved up and
//                           down) evaluated as one batch with 1 job and with all cores;
//                           evaluations_per_s compares them.
//
// Each runs once (a solve takes seconds): build/bench_cfd.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "designer/workbench.h"
#include "flow/cfd_diffuser.h"
#include "kernel/curve_document.h"
#include "optimize/batch_evaluation.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

namespace {

// The wall: a cubic Bezier from (0, 1) to (10, 2) with level ends, 101 points.
void wall(double lift, std::vector<double>& x, std::vector<double>& y) {
    const double px[4] = {0, 10.0 / 3, 20.0 / 3, 10}, py[4] = {1, 1 + lift, 2 - lift, 2};
    x.clear();
    y.clear();
    for (int i = 0; i <= 100; ++i) {
        const double t = i / 100.0, s = 1 - t;
        const double b[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
        double wx = 0, wy = 0;
        for (int k = 0; k < 4; ++k) {
            wx += b[k] * px[k];
            wy += b[k] * py[k];
        }
        x.push_back(wx);
        y.push_back(wy);
    }
}

double objectiveStopCp = NAN;

void BM_DiffuserOneCore(benchmark::State& state) {
    std::vector<double> x, y;
    wall(0, x, y);
    talven::CfdResult r;
    for (auto _ : state) r = talven::solveDiffuser(x, y, talven::CfdSettings{});
    if (!r.ok) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    objectiveStopCp = r.cp;
    state.counters["solver_s"] = r.solverSeconds;
    state.counters["own_s"] = r.ownSeconds;
    state.counters["own_percent"] = 100 * r.ownSeconds / r.solverSeconds;
    state.counters["iterations"] = r.iterations;
    state.counters["cp"] = r.cp;
    state.counters["value"] = r.value;
}
BENCHMARK(BM_DiffuserOneCore)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ResidualStop(benchmark::State& state) {
    std::vector<double> x, y;
    wall(0, x, y);
    talven::CfdSettings s;
    s.residualStop = 1e-6;
    s.maxIterations = 20000;
    talven::CfdResult r;
    for (auto _ : state) r = talven::solveDiffuser(x, y, s);
    if (!r.ok) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    state.counters["iterations"] = r.iterations;
    state.counters["solver_s"] = r.solverSeconds;
    state.counters["cp"] = r.cp;
    if (std::isfinite(objectiveStopCp))
        state.counters["cp_difference"] = std::fabs(r.cp - objectiveStopCp);
}
BENCHMARK(BM_ResidualStop)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_DriverStep(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    talven::RecordingCanvas canvas;
    talven::ScriptedUi ui;
    talven::Workbench wb(canvas, ui);
    wb.start();
    talven::DesignerHost& host = wb.designer;
    talven::ObjectiveSetup setup;
    setup.problem = talven::ProblemKind::Diffuser;
    // Four shapes: the wall's inner control points lifted and lowered by 0.1.
    std::vector<talven::Candidate> shapes;
    for (double lift : {-0.2, -0.1, 0.1, 0.2}) {
        std::vector<double> x, y;
        wall(lift, x, y);
        talven::Candidate c;
        for (size_t i = 0; i < x.size(); ++i) {
            c.xs.push_back(host.view().toCanvasX(static_cast<float>(x[i])));
            c.ys.push_back(host.view().toCanvasY(static_cast<float>(y[i])));
        }
        c.n = 100;
        shapes.push_back(c);
    }
    for (auto _ : state) {
        std::vector<talven::Candidate> batch = shapes;
        talven::evaluateDiffuserBatch(host, setup, batch, jobs);
        for (const talven::Candidate& c : batch)
            if (!c.failure.empty()) state.SkipWithError(c.failure.c_str());
    }
    state.counters["evaluations_per_s"] = benchmark::Counter(
        static_cast<double>(shapes.size()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DriverStep)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
