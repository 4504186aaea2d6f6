// The capabilities of the batch tool as functions on a headless session: what each command does
// between reading its options and printing or writing its results. talven-cli and the scripting
// module both call these, so both compute the same numbers. Errors come back as one line without
// the command's name.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "designer/headless_session.h"
#include "flow/fd_solver.h"
#include "flow/flow_settings.h"
#include "flow/wall_pressure.h"
#include "grid/grid.h"
#include "optimize/drivers.h"

namespace talven {

// ---- Control points in world units ----
// The control points of curve c (1 or 2) as the control point file writes them (the view's
// mapping of the document's twips). Raises EvaluationError beyond single range.
void worldControlPoints(DesignerHost& host, int curve, std::vector<float>& x,
                        std::vector<float>& y);
// The evaluated points (101) of curve c in world units.
void worldCurvePoints(DesignerHost& host, int curve, std::vector<float>& x, std::vector<float>& y);
// The points of the data file plot in world units (none while no data file is open).
void worldDataPoints(DesignerHost& host, std::vector<float>& x, std::vector<float>& y);
// Replaces both curves by points in world units (x[c - 1], y[c - 1] for curve c, at most
// kMaxPoints each) as opening a control point file with them at the present zoom would, as one
// undo step "Set curves". False with *error when a point lies beyond the range of canvas
// coordinates or the curves cannot be evaluated (the points then stay, as after such a read).
bool setWorldCurves(HeadlessSession& session, const std::vector<float> (&x)[2],
                    const std::vector<float> (&y)[2], std::string* error);

// ---- "Calculation" ----
struct PropertiesRun {
    std::string error;  // the curves could not be evaluated: nothing computed
    // The boxes "Calculate" filled, by key ("area1", ..., "data-yavg"), in print order.
    std::vector<std::pair<std::string, std::string>> boxes;
    bool failed = false;  // a property was out of range; the boxes before it were computed
};
// Makes curve c active, evaluates both curves and computes the dialog's boxes.
PropertiesRun computeProperties(HeadlessSession& session, int curve);

// ---- "Curve Fit" ----
struct FitRequest {
    std::string method = "error";  // quick, error or lsq
    std::string iterations = "20", allowance = "0.05", points, multiplier = "0.8";
    bool lockX = false, lockY = false, freeEnds = false;
    int curve = 1;
};
struct FitRun {
    bool ok = false;
    std::string error;
    float averageError = 0;   // as the result message reports it
    double maxDeviation = 0;  // largest distance of a data point from the fitted polyline
};
// With the data opened: selects the curve, fills the dialog and presses "OK".
FitRun runFit(HeadlessSession& session, const FitRequest& request);

// ---- "Grid generation" ----
struct GridRun {
    bool ok = false;
    std::string error;
    GridOutcome outcome;  // the grid (canvas twips) and the texts of the two grid files
    ViewMapping view;     // the mapping the grid was made with
    GridQuality quality;
};
// Takes curve c (it needs 3 control points) as the toolbox button does and generates the grid
// as "OK" does, without writing files.
GridRun runGrid(HeadlessSession& session, int curve, int16_t nx, int16_t ny, bool mesh);

// ---- The objective of the flow solvers ----
struct FlowRequest {
    int curve = 1, nx = 10, ny = 10, pins = 0;
    float outlet = 0, relaxation = 1.2f;
    ProblemKind problem = ProblemKind::FiniteDifference;
    bool controlPoints = false;  // the control points instead of the 101 evaluated points
    bool display = false;        // a display evaluation first (the field drawn), as drivers do
    bool wall = false;  // the speed along the upper wall (fd or be): the chosen solver's series
};
// The settings dialog keeps a flow grid at about this many nodes: a grid of more is refused, and
// flowGridFits tells the size (nx x ny columns and rows) the dialog would make of it.
constexpr int kFlowGridCap = 800;
bool flowGridFits(int nx, int ny, int& dialogNx, int& dialogNy);

struct FlowRun {
    bool ok = false;
    std::string error;  // the solver's message, or a refusal
    float value = 0;
    FdField field;  // the finite-difference field (haveField)
    bool haveField = false;
    // With wall: the finite-difference series when that solver ran, and the boundary-element
    // series for that solver; the chosen solver's series is never empty.
    std::vector<WallSeries> wallSeries;
    const WallSeries* chosenWall(ProblemKind problem) const;
};
FlowRun runFlow(HeadlessSession& session, const FlowRequest& request);

// Every node of a finite-difference field, ghost rows and columns included, bottom row first,
// each row from column 0: (ny + 2) x (nx + 2) entries, positions in world units.
struct FieldNodes {
    int rows = 0, columns = 0;
    std::vector<float> x, y, psi, u, v;
    std::vector<int16_t> flag;
};
FieldNodes fieldNodes(const FdField& field, ViewMapping& view);

// ---- "Test optimization problems" ----
struct OptimizeRequest {
    int curve = 1, method = 1, iterations = 10, jobs = 0,
        fraction = 0;  // method 0 seq, 1 DOE, 2 SD
    ProblemKind problem = ProblemKind::Test1;
    std::string tolerance = "0.00001", outlet = "0", relaxation = "1.20", maxStep = "10",
                minStep = "1", target = "0.0";
    int nx = 10, ny = 10, objective = 1;  // objective 0 max, 1 min, 2 zero, 3 target
    bool lockX = true, lockY = false, freeEnd = false, controlPoints = false, log = false,
         display = true, flowTxt = false;
    std::string outDir;
    // The diffuser problem's boxes, as a user would type them.
    std::string reynolds = "200", cellsAlong = "200", cellsAcross = "40", tailpipe = "4",
                cfdIterations = "3000", cores = "1";
    bool keepCases = false;  // every evaluation's case kept in outDir/cases
};
struct OptimizeRun {
    bool ok = false;
    std::string error;
    DriverOutcome outcome;
    std::vector<std::string> messages;  // boxes a solver showed during the run, one line each
};
// Makes the curve active, fills the settings dialog and presses "OK"; the best shape is left in
// the session's document.
OptimizeRun runOptimize(HeadlessSession& session, const OptimizeRequest& request);

}  // namespace talven
