// What the settings dialog of flow problems and optimisation ("Test optimization problems")
// hands on: the optimisation method, the problem evaluated for each candidate shape, the numeric
// settings of the drivers and of the finite-difference solver, and the display and print
// options that the objective reads.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "flow/cfd_diffuser.h"

namespace talven {

// Check5(0..2) of the dialog.
enum class OptMethod : int16_t {
    SequentialSearch = 0,     // "Sequential Search"
    DesignOfExperiments = 1,  // "Design of Experiment : "
    SteepestDescent = 2       // "Steepest descent"
};

// Option1(0..4) of the dialog: what evalObjective evaluates.
enum class ProblemKind : int16_t {
    FiniteDifference = 0,  // "Potential flow / FD"  -> solveFD
    BoundaryElement = 1,   // "Potential flow / BE"  -> solveBE
    Test1 = 2,             // "Test 1 : f(y) = sum{abs(y-y0)}"
    Test2 = 3,             // "Test 2 : f(y) = Half circle"
    Diffuser = 4           // "Diffuser / CFD (OpenFOAM)" -> solveDiffuser (viscous, OpenFOAM)
};

// The values handed to a driver, in the dialog's order. Steps are canvas twips (the dialog's
// world units times 30).
struct OptSettings {
    int16_t maxIterations = 10;
    float tolerance = 0.00001f;
    int16_t gridNx = 10;  // grid columns
    int16_t gridNy = 10;  // grid rows
    float outletV = 0;    // desired vertical velocity
    float relaxation = 1.2f;
    int16_t doeFraction = 0;  // design of experiments only: p of 2^(k - p)
    float maxStep = 300;
    float minStep = 30;
    int16_t objectiveKind = 1;  // 0 larger, 1 smaller, 2 nearer zero, 3 nearer targetValue
    float targetValue = 0;
};

// The dialog's choices that evalObjective and the finite-difference solver read.
struct ObjectiveSetup {
    ProblemKind problem = ProblemKind::Test1;
    bool displayProcess = true;  // Check1(2) "Display process"
    bool directionOnly = true;   // Check3 "Display flow direction only"
    bool printFlowTxt = false;   // Check2 "Print  flow.txt "
    // The diffuser problem: its settings, the flag that ends its solver runs early (set while a
    // run is stopped), and the value a failed run counts as (the worst for the run's objective).
    CfdSettings cfd;
    const CfdStop* cfdStop = nullptr;
    float failedValue = kCfdFailedValue;
    // "Keep cases": when not empty, every evaluation's case is kept in this folder as
    // case-0001, case-0002, ... in the order of the evaluations.
    std::string cfdCaseFolder;
};

// An arithmetic fault inside a solver (a division by zero, an overflow, the logarithm of zero,
// an index outside the arrays): the solver's own handler turns it into its error message.
class SolverFault : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace talven
