// OpenFOAM as the workbench starts it: its environment (read once from its etc/bashrc by bash,
// with the file's path as an argument), its programs run in a case folder, the log of simpleFoam
// read line by line while it runs, and the fields it writes.
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "flow/cfd_diffuser.h"
#include "platform/process.h"

namespace talven {

struct FoamEnvironment {
    bool ok = false;
    std::string why;               // why OpenFOAM cannot run here
    std::vector<std::string> env;  // "NAME=value", HOME left for each run to set
};

// The environment, found once per process: the bashrc of Debian's package
// (/usr/share/openfoam/etc/bashrc) unless TALVEN_FOAM_BASHRC names another.
const FoamEnvironment& foamEnvironment();

// One iteration of simpleFoam as its log reports it.
struct FoamIteration {
    int n = 0;
    double residualUx = -1, residualUy = -1, residualP = -1;  // initial residuals; -1 unseen
    double pIn = NAN, pExit = NAN, totalIn = NAN, totalExit = NAN;
    double cp() const { return (pExit - pIn) / 0.5; }
};

// Reads the lines of a simpleFoam log; complete() hands back each iteration once its report is
// whole (at the next "Time = " line or at "End").
class FoamLogReader {
  public:
    // Takes one line; true when an iteration became complete (then `last()` is it).
    bool take(const std::string& line);
    // Ends the log: the iteration in progress is complete when it has its numbers.
    bool finish();
    const FoamIteration& last() const { return done_; }
    // The lines of a fatal error, when the solver printed one.
    const std::string& fatal() const { return fatal_; }

  private:
    FoamIteration current_, done_;
    bool inIteration_ = false;
    int fatalLines_ = 0;
    std::string fatal_;
};

// The convergence test over the iterations so far (in order, one per iteration): cp changed less
// than kCpTolerance over the last kCpWindow iterations and the initial residuals of p and U are
// below kResidualTolerance at the last one.
bool foamConverged(const std::vector<FoamIteration>& history);

// An OpenFOAM field file (ASCII): the internal values and each patch's written values, as rows
// of one (scalar) or three (vector) numbers. A uniform value gives one row.
struct FoamField {
    int width = 1;
    std::vector<double> internal;
    std::map<std::string, std::vector<double>> patches;
    bool read(const std::string& path, std::string* error);
};

}  // namespace talven
