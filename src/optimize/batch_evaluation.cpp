#include "optimize/batch_evaluation.h"

#include <thread>

#include "flow/objective.h"

namespace talven {

void evaluateBatch(DesignerHost& host, const ObjectiveSetup& setup, const OptSettings& settings,
                   std::vector<Candidate>& candidates, int pinCount, float& rowSpacing, int jobs) {
    (void)jobs;  // the candidates run one after the other for now
    for (Candidate& c : candidates)
        evalObjective(host, setup, settings, c.xs.data(), c.ys.data(), c.n, 0, c.value, pinCount,
                      rowSpacing);
}

int defaultEvaluationJobs() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

}  // namespace talven
