// The viscous solver of `talven-cli flow --solver cfd`: its own options, read by the flow
// command's loop, and its run (OpenFOAM's simpleFoam through solveDiffuser).
#pragma once

#include <string>

#include "cli/batch_common.h"
#include "cli/cli.h"
#include "flow/cfd_diffuser.h"

namespace talven::cli {

// The settings of a cfd run as the options give them; the defaults are the command's.
struct CfdFlowOptions {
    CfdSettings settings = defaults();
    std::string first;  // the first cfd option given ("" for none), named when another solver
                        // refuses it

    static CfdSettings defaults() {
        CfdSettings s;
        s.reynolds = 200;
        s.cellsAlong = 200;
        s.cellsAcross = 40;
        s.tailpipe = 4;
        s.maxIterations = 3000;
        s.cores = 1;
        return s;
    }
};

// When args[i] is --re, --cells, --tailpipe, --max-iterations, --cores or --case, takes its
// value (advancing i) and returns true; a missing or malformed value fills error. False for other
// arguments. Ranges the diffuser itself limits (the cells, say) are left to checkDiffuser.
bool takeCfdOption(const Args& args, size_t& i, CfdFlowOptions& options, std::string& error);

// What the flow command hands on to a cfd run besides its settings.
struct CfdFlowRequest {
    std::string file;
    int curve = 1;
    CurveOptions curveOptions;
    bool controlPoints = false;
    std::string wallPath, svgPath;  // "" for none
};

// Opens the file, solves the diffuser under the chosen curve and prints value, cp, cp-ideal,
// loss, iterations and converged; writes the wall rows and the picture when asked. Returns the
// exit status: 0, 2 for a refusal or a failed solve, 130 when SIGINT stopped the solver.
int runCfdFlow(const CfdFlowRequest& request, const CfdFlowOptions& options);

}  // namespace talven::cli
