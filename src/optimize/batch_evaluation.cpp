/*
 * Evaluates a batch of candidate shapes and reports the results as a serial loop over
 * evalObjective would. Each solve writes only its own slot in a vector of outcomes indexed like
 * the candidates, so the threads share no mutable state besides that vector and, for the diffuser,
 * two atomic counters and a stop flag. The designer's mapping is copied before any solve starts.
 * Once every solve has finished, the calling thread replays the outcomes in candidate order, so
 * host effects happen only on that thread and only after the solves.
 */
#include "optimize/batch_evaluation.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "flow/cfd_objective.h"
#include "flow/objective.h"

namespace talven {

namespace {

// What one candidate's solve left for the replay: its result, or the exception it raised.
struct Outcome {
    PlainEvaluation result;
    std::exception_ptr error;
};

// Catches everything, so a failed solve leaves out.result as default-constructed and the exception
// in out.error.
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
    // The diffuser route ignores settings, pinCount and the caller's rowSpacing.
    if (setup.problem == ProblemKind::Diffuser) {
        evaluateDiffuserBatch(host, setup, candidates, jobs);
        return;
    }
    if (jobs < 1) jobs = defaultEvaluationJobs();
    const int count = static_cast<int>(candidates.size());
    // With one job or fewer than two candidates, no thread starts and no replay happens:
    // evalObjective runs directly, and an empty batch does nothing.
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
    // One slot per candidate, so each loop index writes only outcomes[i] and the parallel loop
    // needs no lock.
    std::vector<Outcome> outcomes(candidates.size());
    // For example, 8 jobs and 3 candidates give 3 threads.
    const int threads = std::min(jobs, count);
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (int i = 0; i < count; ++i)
        solveOne(setup, settings, view, candidates[i], pinCount, outcomes[i]);

    // The first candidate with an error rethrows after the earlier replays have taken effect;
    // later candidates keep their incoming values.
    for (int i = 0; i < count; ++i) {
        if (outcomes[i].error) std::rethrow_exception(outcomes[i].error);
        replayPlain(host, outcomes[i].result, candidates[i].value, rowSpacing);
    }
}

void evaluateDiffuserBatch(DesignerHost& host, const ObjectiveSetup& setup,
                           std::vector<Candidate>& candidates, int jobs) {
    const int count = static_cast<int>(candidates.size());
    if (count == 0) return;
    // For example, 16 OpenMP threads and 4 cores per run give 4 runs at once; a core count of 0
    // counts as 1, and the result is at least 1.
    if (jobs < 1) jobs = std::max(1, defaultEvaluationJobs() / std::max(1, setup.cfd.cores));
    const int threads = std::min(jobs, count);
    const ViewMapping view = host.view();
    std::vector<Outcome> outcomes(candidates.size());
    CfdStop stop{false};
    // next hands out candidate indices to the workers; finished counts completed runs for the
    // status line.
    std::atomic<int> next{0}, finished{0};
    auto work = [&] {
        std::vector<std::thread> pool;
        auto one = [&] {
            for (;;) {
                const int i = next++;
                if (i >= count) return;
                // A per-run copy, so cfdStop and keepCase can be set for this candidate without
                // touching the shared setup.
                ObjectiveSetup local = setup;
                local.cfdStop = &stop;
                local.cfd.keepCase = candidates[i].cfdCase;
                const Candidate& c = candidates[i];
                try {
                    outcomes[i].result =
                        evaluatePlain(local, view, c.xs.data(), c.ys.data(), c.n, 0, 0, 0, 0, 0);
                } catch (...) {
                    outcomes[i].error = std::current_exception();
                }
                ++finished;
            }
        };
        // threads - 1 extra threads are started; the thread running work takes candidates as well,
        // so threads 1 starts none.
        for (int t = 1; t < threads; ++t) pool.emplace_back(one);
        one();
        for (std::thread& t : pool) t.join();
    };
    // -1 matches no k, so the first call always writes the status.
    int shown = -1;
    auto progress = [&] {
        // k is the number of the run in progress: with 2 of 5 finished it shows "Evaluation 3 of
        // 5", capped at 5 once all are done.
        const int k = std::min(count, finished.load() + 1);
        if (k == shown) return;
        shown = k;
        host.setStatus("Evaluation " + std::to_string(k) + " of " + std::to_string(count));
    };
    runWhilePolling(host, setup, stop, work, progress);
    // A local spacing, so whatever the diffuser replays set is dropped.
    float rowSpacing = 0;
    for (int i = 0; i < count; ++i) {
        if (outcomes[i].error) std::rethrow_exception(outcomes[i].error);
        replayPlain(host, outcomes[i].result, candidates[i].value, rowSpacing);
        // Copied only for candidates the replay reaches; a rethrow leaves later candidates'
        // failure and cfd as they were.
        candidates[i].failure = outcomes[i].result.failure;
        candidates[i].cfd = outcomes[i].result.cfd;
    }
}

int defaultEvaluationJobs() {
    return std::max(1, omp_get_max_threads());
}

}  // namespace talven
