// The diffuser's viscous flow: its arguments, the solve in a worker thread with Ctrl+C as its stop
// request, and the result class.
#include "cfd_flow.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <optional>

#include "designer/batch_runs.h"

namespace talven::py_module {

namespace {

// Holds the CfdResult by value, so each talven.CfdFlow object owns its result. The worker's copy
// is gone by the time Python reads it.
struct CfdFlowResult {
    CfdResult result;
};

// A finite, positive number (an int or a float); TypeError or ValueError otherwise.
double positiveNumber(const py::handle& value, const char* what) {
    // Python's bool is a subclass of int, so True would otherwise pass as 1. It is refused by name
    // first.
    if (py::isinstance<py::bool_>(value) ||
        !(py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value)))
        throw py::type_error(std::string(what) + ": a number is expected");
    const double v = value.cast<double>();
    // 0, -1, inf and nan are all refused here with the value's repr in the message.
    if (!std::isfinite(v) || !(v > 0))
        throw py::value_error(std::string(what) + ": " + py::repr(value).cast<std::string>() +
                              " is not a positive number");
    return v;
}

// Where a case is kept must be free for it: a new name, an empty folder or an earlier case
// (the solver replaces that one) in a folder that exists.
void checkCaseFolder(const std::string& dir) {
    namespace fs = std::filesystem;
    // The error_code overloads keep filesystem failures from throwing. A query that fails reads as
    // false.
    std::error_code ec;
    fs::path target(dir);
    // For "runs/case/" the filename is empty. parent_path gives "runs/case", so the checks below
    // look at the case folder itself.
    if (!target.has_filename()) target = target.parent_path();
    const fs::path parent = target.parent_path();
    // An empty parent means a bare name in the current folder, which needs no check.
    if (!parent.empty() && !fs::is_directory(parent, ec))
        throw py::value_error("case: the folder of '" + dir + "' does not exist");
    // A target that does not exist yet passes; it is left for the solver to create.
    if (!fs::exists(target, ec)) return;
    if (!fs::is_directory(target, ec)) throw py::value_error("case: '" + dir + "' is a file");
    // A non-empty folder is accepted only when it holds system/controlDict, the file every
    // OpenFOAM case has.
    if (!fs::is_empty(target, ec) && !fs::is_regular_file(target / "system" / "controlDict", ec))
        throw py::value_error("case: '" + dir + "' holds other files and no OpenFOAM case");
}

// The rows of one wall as an (n, 5) array: s, x, y, cp, shear.
py::array_t<double> wallArray(const std::vector<CfdWallPoint>& rows) {
    // The shape (n, 5) is set just above, so the unchecked accessor's missing bounds checks stay
    // within the array.
    py::array_t<double> out(std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows.size()), 5});
    auto a = out.mutable_unchecked<2>();
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto k = static_cast<py::ssize_t>(i);
        a(k, 0) = rows[i].s;
        a(k, 1) = rows[i].x;
        a(k, 2) = rows[i].y;
        a(k, 3) = rows[i].cp;
        a(k, 4) = rows[i].shear;
    }
    return out;
}

// Rows by columns of (first, second) pairs: the mesh nodes or the cells' velocities.
py::array_t<double> gridArray(const std::vector<double>& first, const std::vector<double>& second,
                              int rows, int columns) {
    // `first` and `second` are read row by row, with k = r * columns + c. With 3 columns, row 1
    // and column 2 read k = 5. Each vector must hold rows * columns values.
    py::array_t<double> out(std::vector<py::ssize_t>{rows, columns, 2});
    auto a = out.mutable_unchecked<3>();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const size_t k = static_cast<size_t>(r) * static_cast<size_t>(columns) + c;
            a(r, c, 0) = first[k];
            a(r, c, 1) = second[k];
        }
    return out;
}

}  // namespace

CfdSettings cfdSettings(const CfdArgs& args, std::string* used) {
    CfdSettings s;
    s.reynolds = positiveNumber(args.re, "re");
    // A str is refused even though it is a sequence; otherwise "ab" would pass as a pair of length
    // 2.
    if (!py::isinstance<py::sequence>(args.cells) || py::isinstance<py::str>(args.cells) ||
        py::len(args.cells) != 2)
        throw py::value_error("cells: a pair (nx, ny) is needed");
    const py::sequence cells = py::reinterpret_borrow<py::sequence>(args.cells);
    // The diffuser's own limits are checkDiffuser's, with its sentences.
    s.cellsAlong = wholeNumber(cells[0], "cells nx", 1, 999999);
    s.cellsAcross = wholeNumber(cells[1], "cells ny", 1, 999999);
    s.tailpipe = positiveNumber(args.tailpipe, "tailpipe");
    s.maxIterations = wholeNumber(args.maxIterations, "max_iterations", 1, 999999);
    s.cores = wholeNumber(args.cores, "cores", 1, 1024);
    if (!args.caseDir.is_none()) {
        s.keepCase = filePath(args.caseDir);
        if (s.keepCase.empty()) throw py::value_error("case: a folder name is needed");
    }
    // The defaults are re 200, cells (200, 40), tailpipe 4, max_iterations 3000, cores 1 and no
    // case. The first difference, in that order, is named: re=200 with cores=4 gives "cores".
    if (used) {
        used->clear();
        if (s.reynolds != 200)
            *used = "re";
        else if (s.cellsAlong != 200 || s.cellsAcross != 40)
            *used = "cells";
        else if (s.tailpipe != 4)
            *used = "tailpipe";
        else if (s.maxIterations != 3000)
            *used = "max_iterations";
        else if (s.cores != 1)
            *used = "cores";
        else if (!s.keepCase.empty())
            *used = "case";
    }
    return s;
}

// Works on a copy of the session, so evaluating the wall leaves `doc` unchanged.
py::object cfdFlow(Document& doc, int curve, bool controlPoints, const CfdSettings& settings) {
    auto session = copySession(*doc.session);
    Designer& d = session->designer;
    if (d.doc().ctrlCount[curve] < 1)
        throw py::value_error("curve " + std::to_string(curve) + " has no control points");
    // The wall as the other solvers take it, in world units (EvaluationError: ValueError).
    std::vector<float> xs, ys;
    if (controlPoints)
        worldControlPoints(d, curve, xs, ys);
    else
        worldCurvePoints(d, curve, xs, ys);
    // The wall is widened to doubles once, for both checkDiffuser and the solver.
    const std::vector<double> x(xs.begin(), xs.end()), y(ys.begin(), ys.end());
    const std::string refusal = checkDiffuser(x, y, settings);
    if (!refusal.empty()) throw py::value_error(refusal);
    // Geometry and settings refusals come first; the case folder is only checked for a diffuser
    // that would be solved.
    if (!settings.keepCase.empty()) checkCaseFolder(settings.keepCase);

    std::string why;
    bool available = false;
    {
        py::gil_scoped_release release;
        available = openFoamAvailable(&why);
    }
    if (!available) {
        // The OSError is set in Python's error indicator. error_already_set then carries that
        // error out as the raised exception.
        PyErr_SetString(PyExc_OSError, why.c_str());
        throw py::error_already_set();
    }

    // The solve runs in a worker; this thread takes the GIL every 50 ms to let Python look at
    // its signals. Ctrl+C stops the solver (its processes and folder go within a second) and
    // KeyboardInterrupt is raised once the worker has ended.
    CfdStop stop{false};
    // Holds the interrupt raised by PyErr_CheckSignals. emplace() default-constructs an
    // error_already_set, which takes the current Python error.
    std::optional<py::error_already_set> pending;
    CfdFlowResult out;
    {
        py::gil_scoped_release release;
        // The lambda captures x, y, settings and stop by reference. That is valid because this
        // scope only ends after the loop has waited for the future to be ready. Exceptions are
        // turned into a failed CfdResult, so get() hands back a result, never a throw.
        std::future<CfdResult> solving = std::async(std::launch::async, [&] {
            try {
                return solveDiffuser(x, y, settings, &stop);
            } catch (const std::exception& e) {
                CfdResult failed;
                failed.error = e.what();
                return failed;
            }
        });
        while (solving.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            py::gil_scoped_acquire acquire;
            // Only the first signal is recorded and sets the stop flag. The loop keeps waiting
            // until the worker ends, so it is never left running.
            if (!pending && PyErr_CheckSignals() != 0) {
                pending.emplace();
                stop.store(true);
            }
        }
        out.result = solving.get();
    }
    // An interrupt wins over any result. It is raised with the GIL held again.
    if (pending) throw *pending;
    const CfdResult& r = out.result;
    if (!r.ok) raiseSolverError(r.error);
    // Even a run marked ok is refused as a SolverError when any of the four figures is not finite.
    for (double v : {r.value, r.cp, r.cpIdeal, r.loss})
        if (!std::isfinite(v)) raiseSolverError("the solver returned no number");
    // Moves the result into a new talven.CfdFlow. The class must already be registered by
    // addCfdFlow.
    return py::cast(std::move(out));
}

void addCfdFlow(py::module_& m) {
    // No constructor is bound, so Python can get a CfdFlow only from cfdFlow.
    py::class_<CfdFlowResult>(m, "CfdFlow",
                              "The diffuser's viscous flow: talven.flow's result with "
                              "solver='cfd'.")
        .def_property_readonly(
            "value", [](const CfdFlowResult& f) { return f.result.value; },
            "cp_ideal - cp: the pressure recovery lost (what the optimisation drivers minimise).")
        .def_property_readonly(
            "cp", [](const CfdFlowResult& f) { return f.result.cp; },
            "The pressure recovery (p_exit - p_in) / (U^2 / 2), each p the mean over its section.")
        .def_property_readonly(
            "cp_ideal", [](const CfdFlowResult& f) { return f.result.cpIdeal; },
            "1 - (h_in / h_out)^2, the recovery of inviscid flow.")
        .def_property_readonly(
            "loss", [](const CfdFlowResult& f) { return f.result.loss; },
            "The total-pressure loss (P_in - P_exit) / (U^2 / 2), flux-weighted.")
        .def_property_readonly(
            "iterations", [](const CfdFlowResult& f) { return f.result.iterations; },
            "The iterations simpleFoam ran.")
        .def_property_readonly(
            "converged", [](const CfdFlowResult& f) { return f.result.converged; },
            "True when the run met the convergence test before the iteration limit.")
        .def_property_readonly(
            "inlet_flux", [](const CfdFlowResult& f) { return f.result.inletFlux; },
            "The volume flux in through the inlet (U h_in).")
        .def_property_readonly(
            "outlet_flux", [](const CfdFlowResult& f) { return f.result.outletFlux; },
            "The volume flux out through the outlet.")
        .def_property_readonly(
            "wall_upper", [](const CfdFlowResult& f) { return wallArray(f.result.upper); },
            "The upper wall (the curve and the tailpipe's wall) face by face from the inlet, "
            "shape (n, 5): s (length along the wall), x, y (face centre, world units), cp "
            "((p - p_in) / (U^2 / 2)) and shear (the wall shear stress along +x, positive where "
            "the flow is attached); the rows of `talven-cli flow --solver cfd --wall`.")
        .def_property_readonly(
            "wall_lower", [](const CfdFlowResult& f) { return wallArray(f.result.lower); },
            "The lower wall (the axis) in the same form.")
        .def_property_readonly(
            "nodes",
            [](const CfdFlowResult& f) {
                const CfdField& m = f.result.field;
                // Nodes are one more than cells in each direction. nx 200 and ny 40 give nodes
                // (41, 201, 2) here and a velocity array of (40, 200, 2).
                return gridArray(m.x, m.y, m.ny + 1, m.nx + 1);
            },
            "The mesh's nodes, shape (ny + 1, nx + 1, 2): row 0 on the axis, row ny on the upper "
            "wall, column 0 at the inlet; x and y in world units.")
        .def_property_readonly(
            "velocity",
            [](const CfdFlowResult& f) {
                const CfdField& m = f.result.field;
                return gridArray(m.u, m.v, m.ny, m.nx);
            },
            "The velocity (u, v) of each cell, shape (ny, nx, 2), in units of the mean inflow "
            "speed; u < 0 where the flow runs back (separated).")
        .def_property_readonly(
            "diffuser_columns", [](const CfdFlowResult& f) { return f.result.field.nxDiffuser; },
            "The cell columns of the diffuser; the rest are the tailpipe's.");
}

}  // namespace talven::py_module
