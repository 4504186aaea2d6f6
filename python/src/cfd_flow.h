// The diffuser's viscous flow for scripts: talven.flow(doc, solver="cfd", ...) solves it with
// OpenFOAM's simpleFoam through the library calls `talven-cli flow --solver cfd` makes.
#pragma once

#include "common.h"
#include "flow/cfd_diffuser.h"

namespace talven::py_module {

// The arguments of the viscous solver as flow() receives them.
struct CfdArgs {
    py::handle re, cells, tailpipe, maxIterations, cores, caseDir;
};

// The settings the arguments give; TypeError or ValueError for a bad one. With `used`, set to
// the name of the first argument that differs from its default ("" when none does), so that the
// other solvers can refuse it.
CfdSettings cfdSettings(const CfdArgs& args, std::string* used = nullptr);

// Solves the diffuser under curve `curve` of doc (its 101 evaluated points, or its control
// points) with the GIL released; Ctrl+C ends the solver and raises KeyboardInterrupt. Returns a
// talven.CfdFlow.
py::object cfdFlow(Document& doc, int curve, bool controlPoints, const CfdSettings& settings);

// Registers the result class, talven.CfdFlow.
void addCfdFlow(py::module_& m);

}  // namespace talven::py_module
