#include "optimize/batch_evaluation.h"

#include <omp.h>

#include <algorithm>
#include <exception>

#include "flow/objective.h"

namespace talven {

namespace {

// What one candidate's solve left for the replay: its result, or the exception it raised.
struct Outcome {
    PlainEvaluation result;
    std::exception_ptr error;
};

void solveOne(const ObjectiveSetup& setup, const OptSettings& settings, const ViewMapping& view,
              const Candidate& c, int pinCount, Outcome& out) {
    try {
        out.result =
            evaluatePlain(setup, view, c.xs.data(), c.ys.data(), c.n, settings.gridNx,
                          settings.gridNy, settings.outletV, pinCount, settings.relaxation);
    } catch (...) {
        // An exception must not leave a parallel region; it is raised again in order below.
        out.error = std::current_exception();
    }
}

}  // namespace

void evaluateBatch(DesignerHost& host, const ObjectiveSetup& setup, const OptSettings& settings,
                   std::vector<Candidate>& candidates, int pinCount, float& rowSpacing, int jobs) {
    if (jobs < 1) jobs = defaultEvaluationJobs();
    const int count = static_cast<int>(candidates.size());
    if (jobs == 1 || count < 2) {
        for (Candidate& c : candidates)
            evalObjective(host, setup, settings, c.xs.data(), c.ys.data(), c.n, 0, c.value,
                          pinCount, rowSpacing);
        return;
    }

    // The solves see the designer's mapping as it stands now. Running one after the other they
    // would see the zoom the previous one left, but that differs only where a zoom below 1e-7
    // is reset to 1, which every conversion does before it reads the zoom anyway.
    const ViewMapping view = host.view();
    std::vector<Outcome> outcomes(candidates.size());
    const int threads = std::min(jobs, count);
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (int i = 0; i < count; ++i)
        solveOne(setup, settings, view, candidates[i], pinCount, outcomes[i]);

    for (int i = 0; i < count; ++i) {
        if (outcomes[i].error) std::rethrow_exception(outcomes[i].error);
        replayPlain(host, outcomes[i].result, candidates[i].value, rowSpacing);
    }
}

int defaultEvaluationJobs() {
    return std::max(1, omp_get_max_threads());
}

}  // namespace talven
