// The diffuser problem: laminar, incompressible, steady flow through the channel between the zero
// axis and the active curve, solved by OpenFOAM's simpleFoam, which the workbench starts, feeds
// and reads as an external program.
//
// The channel runs between the verticals through the curve's first and last points (heights
// h_in and h_out) and goes on as a straight tailpipe of `tailpipe` exit heights at h_out, which
// ends in the outlet (pressure 0, no backflow). The inflow is fully developed,
// u = 6 U (y / h_in)(1 - y / h_in) with U = 1; both walls are no-slip; Re = U h_in / nu.
//
// Numbers, all from the solver's own fields, at the iteration where the run stopped:
//   cp       (p_exit - p_in) / (U^2 / 2), each p the length-weighted mean of the kinematic
//            pressure over a vertical section: the inlet's boundary faces, and the faces between
//            the diffuser and the tailpipe;
//   cpIdeal  1 - (h_in / h_out)^2;
//   value    cpIdeal - cp, the recovery lost (what the drivers minimise);
//   loss     (P_in - P_exit) / (U^2 / 2), P = p + |u|^2 / 2 weighted by the signed face flux.
// A run has converged when cp changed less than 1e-5 over the last 100 iterations and the
// initial residuals of p and U are below 1e-4; it is judged at every write of the fields
// (kCheckInterval iterations), so where it stops does not depend on timing.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace talven {

struct CfdSettings {
    double reynolds = 200;  // U h_in / nu
    int cellsAlong = 200;   // NX, along the diffuser
    int cellsAcross = 40;   // NY
    double tailpipe = 4;    // tailpipe length in exit heights
    int maxIterations = 3000;
    int cores = 1;            // per evaluation: > 1 runs decomposePar and mpirun
    std::string keepCase;     // "" removes the case; otherwise the folder it is kept in
    double timeLimit = 1800;  // seconds of wall time before the solver counts as hung
    // Called with the case folder once its files are written, before any program runs: for
    // checks and experiments on the case (a test breaks it on purpose).
    std::function<void(const std::string& caseDir)> caseHook;
    // For comparisons: when above 0, a run stops on its residuals alone, once the initial
    // residuals of p and U are below this (the usual stop of steady solvers).
    double residualStop = 0;
};

// Iterations between two writes of the fields, where convergence is judged.
inline constexpr int kCheckInterval = 20;
// The window and the tolerances of the convergence test.
inline constexpr int kCpWindow = 100;
inline constexpr double kCpTolerance = 1e-5;
inline constexpr double kResidualTolerance = 1e-4;

// One wall face: the length s along that wall from the inlet section to the face centre, the
// face centre, the pressure coefficient (p - p_in) / (U^2 / 2) and the kinematic wall shear
// stress's component along +x (positive where the flow is attached and runs downstream).
struct CfdWallPoint {
    double s = 0, x = 0, y = 0, cp = 0, shear = 0;
};

// The flow field for pictures: the mesh nodes (columns 0..nx, rows 0..ny, node (b, a) at
// b * (nx + 1) + a) and each cell's velocity (cell (b, a) at b * nx + a).
struct CfdField {
    int nx = 0, ny = 0, nxDiffuser = 0;
    std::vector<double> x, y;
    std::vector<double> u, v;
};

struct CfdResult {
    bool ok = false;
    std::string error;  // why there is no result (the logs print "failed: " + error)
    double value = 0, cp = 0, cpIdeal = 0, loss = 0;
    int iterations = 0;
    bool converged = false;
    double inletFlux = 0, outletFlux = 0;  // through the inlet (positive in) and the outlet (out)
    double solverSeconds = 0;              // wall time of the solver processes
    double ownSeconds = 0;                 // the rest: mesh, case, start, reading
    std::vector<CfdWallPoint> upper, lower;
    CfdField field;
};

// Set from another thread to end a run: the solver is ended within a second and the result
// says "stopped".
using CfdStop = std::atomic<bool>;

// Checks the shape and the settings; "" when a run may start, otherwise the sentence that
// refuses it. x, y: the upper wall's points in world units, in their order.
std::string checkDiffuser(const std::vector<double>& x, const std::vector<double>& y,
                          const CfdSettings& settings);

// Solves the diffuser. Nothing is left behind but the kept case; every failure (a refused shape,
// a solver that fails, hangs past the time limit or prints no number, a stop) comes back as
// ok = false with its reason.
CfdResult solveDiffuser(const std::vector<double>& x, const std::vector<double>& y,
                        const CfdSettings& settings, const CfdStop* stop = nullptr);

// Removes, in dir, the private folders (talven-cfd.PID.XXXXXX) of processes that are gone: a
// workbench killed while its solver ran cannot clean up (the solver itself ends on its next
// write to the closed pipe). solveDiffuser does it once per process in the temporary folder.
void removeOrphanedCfdFolders(const std::string& dir);

// Whether OpenFOAM can be started here; false with the reason otherwise.
bool openFoamAvailable(std::string* why = nullptr);

// The objective value a failed evaluation counts as: worse than any real diffuser.
inline constexpr float kCfdFailedValue = 1e6f;

}  // namespace talven
