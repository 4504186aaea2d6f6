// Plain evaluations of independent candidate shapes, run on all cores.
//
// A driver that needs several evaluations which do not depend on each other (the runs of one
// design-of-experiments loop, the gradient probes of steepest descent, the four trials of a
// sequential-search point) hands them over as one batch. The solves run in parallel; what they
// would have shown or drawn is then replayed on the calling thread in candidate order, so that
// the values, the message boxes (and the answers taken from host.ui()), the circles Test 2 draws
// on host.canvas() and rowSpacing are exactly those of calling
//
//     for (Candidate& c : candidates)
//         evalObjective(host, setup, settings, c.xs.data(), c.ys.data(), c.n, 0, c.value,
//                       pinCount, rowSpacing);
//
// Only plain evaluations (display flag 0) batch: a display evaluation draws the flow field and
// may write flow.txt, so the driver calls evalObjective for it as before.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "flow/flow_settings.h"
#include "host/designer_host.h"

namespace talven {

// One candidate shape: points 0..n in canvas twips (xs and ys hold at least n + 1 values).
struct Candidate {
    std::vector<float> xs, ys;
    int n = 0;
    // In: the value held before the call, which a solver error leaves in place (as
    // evalObjective leaves its value argument). Out: the objective value.
    float value = 0;
    // The diffuser problem: the folder its case is kept in ("" none), and, out, why its solve
    // failed ("" when it did not).
    std::string cfdCase;
    std::string failure;
    std::shared_ptr<const CfdResult> cfd;  // out: the diffuser's whole result
};

// Evaluates every candidate as a plain evaluation of setup.problem with the grid, outlet value
// and relaxation of settings. jobs is the number of threads: 1 runs the candidates one after
// the other on the calling thread without starting any thread; 0 or less means
// defaultEvaluationJobs(). rowSpacing is left as the serial sequence leaves it (the last
// finite-difference solve that reached its grid sets it).
//
// The candidates' shapes must already be evaluated points (or control points): the curve
// evaluation of the kernel shares a binomial row and stays on the calling thread. The host is
// used only on the calling thread, after the solves: host.view() is read before them (the zero
// axis, and the mapping for the boundary-element solver), messages go through host.ui(), Test 2's
// circles to host.canvas().
//
// An exception a solve lets through (none of the solvers does; they report their faults in
// their own message boxes) is raised on the calling thread when the replay reaches its
// candidate, after the earlier candidates' effects, as the serial loop would raise it.
void evaluateBatch(DesignerHost& host, const ObjectiveSetup& setup, const OptSettings& settings,
                   std::vector<Candidate>& candidates, int pinCount, float& rowSpacing, int jobs);

// The number of threads "all cores" means on this machine: the OpenMP default (the processor
// count, or OMP_NUM_THREADS when it is set), at least 1.
int defaultEvaluationJobs();

// The diffuser problem's batches: each candidate is one solver run, as many at once as jobs says
// (0 or less: the cores divided by the cores each run takes). They run on threads of their own
// while the calling thread polls for a stop request (host.ui().stopRequested()) and shows
// "Evaluation k of n" in the status line; a stop ends the running solvers within a second. The
// results are replayed in candidate order as for the other problems.
void evaluateDiffuserBatch(DesignerHost& host, const ObjectiveSetup& setup,
                           std::vector<Candidate>& candidates, int jobs);

}  // namespace talven
