// The evaluations of one optimisation step on the finite-difference problem at the default
// 10 x 10 grid, for a channel wall of six control points handed over as the 101 evaluated points
// of its Bezier curve: the 16 runs of one design-of-experiments loop (2^4, the four inner points
// each moved up or down) and the 2(n - 1) = 10 probes of one steepest-descent iteration (each
// of five points moved up and down), each batch on one thread and on all cores.
//
// Args: the number of threads (1, or 0 for all cores). The counter evaluations_per_s compares
// the two; on two free cores the parallel batch should come close to twice the serial rate.
#include <benchmark/benchmark.h>

#include <vector>

#include "designer/workbench.h"
#include "flow/flow_settings.h"
#include "kernel/curve_document.h"
#include "optimize/batch_evaluation.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

namespace {

constexpr int kControlPoints = 6;
// The control polygon (world units): inlet at height 6, outlet at the same height.
constexpr float kWorldX[kControlPoints] = {-20, -12, -4, 4, 12, 20};
constexpr float kWorldY[kControlPoints] = {6, 7, 9, 8, 7, 6};
constexpr float kStep = 30;  // one world unit in twips

// A candidate: the control polygon with the heights moved by dy (twips, canvas y down),
// evaluated into its 101 Bezier points.
talven::Candidate candidate(const float* dy) {
    std::vector<float> cx(kControlPoints), cy(kControlPoints);
    for (int i = 0; i < kControlPoints; ++i) {
        cx[i] = 4266 + 30 * kWorldX[i];
        cy[i] = 3894 - 30 * kWorldY[i] + dy[i];
    }
    talven::Candidate c;
    talven::curvePoints(cx.data(), cy.data(), kControlPoints - 1, 100, true, c.xs, c.ys);
    c.n = 100;
    return c;
}

std::vector<talven::Candidate> doeRuns() {
    std::vector<talven::Candidate> runs;
    for (int run = 0; run < 16; ++run) {
        float dy[kControlPoints] = {};
        for (int k = 0; k < 4; ++k) dy[k + 1] = (run >> k & 1) ? kStep : -kStep;
        runs.push_back(candidate(dy));
    }
    return runs;
}

std::vector<talven::Candidate> gradientProbes() {
    std::vector<talven::Candidate> probes;
    for (int i = 1; i < kControlPoints; ++i)
        for (float sign : {1.0f, -1.0f}) {
            float dy[kControlPoints] = {};
            dy[i] = sign * kStep;
            probes.push_back(candidate(dy));
        }
    return probes;
}

void runBatch(benchmark::State& state, const std::vector<talven::Candidate>& start) {
    const int jobs = static_cast<int>(state.range(0));
    talven::RecordingCanvas canvas;
    talven::ScriptedUi ui;
    talven::Workbench wb(canvas, ui);
    wb.start();
    talven::ObjectiveSetup setup;
    setup.problem = talven::ProblemKind::FiniteDifference;
    const talven::OptSettings settings;  // the dialog's defaults: 10 x 10, relaxation 1.2
    std::vector<talven::Candidate> batch = start;
    float rowSpacing = 0;
    for (auto _ : state) {
        talven::evaluateBatch(wb.designer, setup, settings, batch, 0, rowSpacing, jobs);
        benchmark::DoNotOptimize(batch.data());
    }
    state.counters["threads"] = jobs > 0 ? jobs : talven::defaultEvaluationJobs();
    state.counters["evaluations_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * start.size(), benchmark::Counter::kIsRate);
}

void BM_DoeLoopFD(benchmark::State& state) {
    talven::buildBinomialRow(kControlPoints - 1);
    runBatch(state, doeRuns());
}
BENCHMARK(BM_DoeLoopFD)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SteepestDescentProbesFD(benchmark::State& state) {
    talven::buildBinomialRow(kControlPoints - 1);
    runBatch(state, gradientProbes());
}
BENCHMARK(BM_SteepestDescentProbesFD)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
