// The parallel part of the optimisation drivers on the finite-difference problem at the default
// 10 x 10 grid, a curve of 6 control points: one design-of-experiments loop (2^4 = 16 runs) and
// the 2 (n - 1) = 8 gradient probes of one steepest-descent iteration, each as one batch, on one
// thread and on all cores.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "designer/workbench.h"
#include "kernel/curve_document.h"
#include "optimize/batch_evaluation.h"
#include "optimize/doe_design.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

namespace {

struct Fixture {
    talven::RecordingCanvas canvas;
    talven::ScriptedUi ui;
    talven::Workbench wb{canvas, ui};
    talven::ObjectiveSetup setup;
    talven::OptSettings settings;
    std::vector<float> X, Y;

    Fixture() {
        setup.problem = talven::ProblemKind::FiniteDifference;
        const float wx[] = {0, 8, 16, 24, 32, 40}, wy[] = {6, 8, 9, 7, 8, 6};
        for (int i = 0; i < 6; ++i) {
            X.push_back(wb.designer.view().toCanvasX(wx[i]));
            Y.push_back(wb.designer.view().toCanvasY(wy[i]));
        }
        talven::buildBinomialRow(5);
    }
    talven::Candidate candidate(const std::vector<float>& y) {
        talven::Candidate c;
        talven::curvePoints(X.data(), y.data(), 5, 100, true, c.xs, c.ys);
        c.n = 100;
        return c;
    }
};

void BM_DoeLoop(benchmark::State& state) {
    Fixture f;
    std::vector<talven::Candidate> runs;
    for (int run = 1; run <= 16; ++run) {
        std::vector<float> y = f.Y;
        for (int k = 1; k <= 4; ++k) y[k] += talven::designColumn(run, k, 4, 4) * 30.0f;
        runs.push_back(f.candidate(y));
    }
    const int jobs = static_cast<int>(state.range(0));
    float rowSpacing = 0;
    for (auto _ : state) {
        std::vector<talven::Candidate> batch = runs;
        talven::evaluateBatch(f.wb.designer, f.setup, f.settings, batch, 0, rowSpacing, jobs);
        benchmark::DoNotOptimize(batch.front().value);
    }
    state.counters["jobs"] = jobs > 0 ? jobs : talven::defaultEvaluationJobs();
}
BENCHMARK(BM_DoeLoop)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SteepestDescentProbes(benchmark::State& state) {
    Fixture f;
    std::vector<talven::Candidate> probes;
    for (int j = 1; j <= 4; ++j)
        for (float step : {300.0f, -300.0f}) {
            std::vector<float> y = f.Y;
            y[j] += step;
            probes.push_back(f.candidate(y));
        }
    const int jobs = static_cast<int>(state.range(0));
    float rowSpacing = 0;
    for (auto _ : state) {
        std::vector<talven::Candidate> batch = probes;
        talven::evaluateBatch(f.wb.designer, f.setup, f.settings, batch, 1, rowSpacing, jobs);
        benchmark::DoNotOptimize(batch.front().value);
    }
    state.counters["jobs"] = jobs > 0 ? jobs : talven::defaultEvaluationJobs();
}
BENCHMARK(BM_SteepestDescentProbes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
