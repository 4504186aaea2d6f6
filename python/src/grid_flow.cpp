// Grids and the flow solvers' objective.
#include <filesystem>

#include "cfd_flow.h"
#include "common.h"
#include "designer/batch_runs.h"
#include "grid/export_foam.h"
#include "grid/export_gmsh.h"
#include "grid/export_su2.h"
#include "grid/grid_export.h"
#include "platform/text_file.h"

namespace talven::py_module {

namespace {

// Makes grids and flow objectives for a Python document without changing it. grid and flow first
// check their arguments, then copy the document's session and run runGrid or runFlow on that copy
// with the GIL released. Python exceptions are raised only after the GIL is held again. GridResult
// keeps the whole grid run together with its world-unit nodes, and the Grid methods write it to
// files. The solver exports pass through exportGrid and writeExport, and the writer itself runs
// without the GIL. FlowResult keeps the objective, any finite-difference field and any wall rows.
// Its haveField and haveWall flags decide whether the Flow properties return arrays or None. For
// solver 'cfd', flow returns cfdFlow's result directly instead of a FlowResult.
struct GridResult {
    GridRun run;
    std::vector<float> x, y;  // world units, Plot3D order
};

struct FlowResult {
    // Copied from the run's value after a successful flow. It stays 0 only while the result is
    // being built.
    float value = 0;
    // Copied from the run. fieldArray returns None while this is false, even though nodes exists.
    bool haveField = false;
    FieldNodes nodes;
    std::vector<WallPoint> wall;
    // Set only when wall=True was passed. The wall property checks this flag, not whether the wall
    // list is empty.
    bool haveWall = false;
};

// The grid as the solver exports take it; ValueError when they would refuse it.
ExportGrid exportGrid(GridResult& g) {
    ExportGrid out;
    std::string error;
    if (!prepareGridExport(g.run.outcome.grid, g.run.view, out, &error))
        throw py::value_error(error);
    return out;
}

// Gets the export grid and the path before the GIL is released, because both steps touch Python
// objects. A grid that prepareGridExport refuses raises ValueError before the path is looked at.
template <class Write>
void writeExport(GridResult& g, const py::object& pathArg, Write write) {
    const ExportGrid grid = exportGrid(g);
    const std::string path = filePath(pathArg);
    std::string error;
    bool ok = false;
    {
        // The writer must not use the Python API while the GIL is released. It reports failure
        // only through its return value and error.
        py::gil_scoped_release release;
        ok = write(grid, path, &error);
    }
    // Runs after the GIL is held again, because raiseFileError sets a Python exception.
    if (!ok) raiseFileError(path, error, true);
}

void save(const std::string& path, const std::string& text) {
    std::string error;
    // Passing true reports any failure as OSError carrying saveFile's sentence.
    if (!saveFile(path, text, &error)) raiseFileError(path, error, true);
}

GridResult grid(Document& doc, const py::handle& curveArg, const py::handle& nxArg,
                const py::handle& nyArg) {
    const int curve = curveNumber(curveArg);
    // Both counts are checked as whole numbers in the range 1 to kMaxGridIntervals, inclusive,
    // before anything runs.
    const int nx = wholeNumber(nxArg, "nx", 1, kMaxGridIntervals);
    const int ny = wholeNumber(nyArg, "ny", 1, kMaxGridIntervals);
    // The grid is built on a copy of the session, so doc is never changed.
    auto session = copySession(*doc.session);
    GridResult out;
    {
        py::gil_scoped_release release;
        out.run =
            runGrid(*session, curve, static_cast<int16_t>(nx), static_cast<int16_t>(ny), false);
        // Converts the nodes to world units while the GIL is still released, and only when the run
        // succeeded.
        if (out.run.ok) gridWorldNodes(out.run.outcome.grid, out.run.view, out.x, out.y);
    }
    // The run's error is raised here, after the GIL is held again.
    if (!out.run.ok) throw py::value_error(out.run.error);
    return out;
}

ProblemKind solverKind(const std::string& name) {
    if (name == "fd") return ProblemKind::FiniteDifference;
    if (name == "be") return ProblemKind::BoundaryElement;
    if (name == "test1") return ProblemKind::Test1;
    if (name == "test2") return ProblemKind::Test2;
    // 'cfd' appears in the message even though it is not matched here, because flow handles it
    // before this function is called.
    throw py::value_error("solver: unknown solver '" + name + "' (fd, be, test1, test2 or cfd)");
}

// The potential-flow solvers' and the viscous solver's settings: each kind refuses the other
// kind's arguments set away from their defaults.
py::object flow(Document& doc, const py::handle& curveArg, const std::string& solver,
                const py::handle& gridArg, const py::handle& outlet, const py::handle& relaxation,
                const py::handle& pins, bool controlPoints, bool wall, const py::handle& re,
                const py::handle& cells, const py::handle& tailpipe,
                const py::handle& maxIterations, const py::handle& cores,
                const py::handle& caseDir) {
    // Starts from FlowRequest's defaults. For solver 'cfd', the problem field keeps its default
    // value.
    FlowRequest q;
    q.curve = curveNumber(curveArg);
    const bool cfd = solver == "cfd";
    if (!cfd) q.problem = solverKind(solver);
    // The grid argument must be a sequence of length 2. Each element must then be a whole number
    // from 2 to kFlowGridCap.
    if (!py::isinstance<py::sequence>(gridArg) || py::len(gridArg) != 2)
        throw py::value_error("grid: a pair (nx, ny) is needed");
    const py::sequence g = py::reinterpret_borrow<py::sequence>(gridArg);
    q.nx = wholeNumber(g[0], "grid nx", 2, kFlowGridCap);
    q.ny = wholeNumber(g[1], "grid ny", 2, kFlowGridCap);
    int dialogNx = 0, dialogNy = 0;
    // flowGridFits checks the grid's total node count. When the grid is refused, the message gives
    // the (nx, ny) that the function reported for the settings dialog.
    if (!flowGridFits(q.nx, q.ny, dialogNx, dialogNy))
        throw py::value_error("grid: (" + std::to_string(q.nx) + ", " + std::to_string(q.ny) +
                              ") has more than " + std::to_string(kFlowGridCap) +
                              " nodes; the settings dialog would make it (" +
                              std::to_string(dialogNx) + ", " + std::to_string(dialogNy) + ")");
    q.outlet = singleNumber(outlet, "outlet");
    q.relaxation = singleNumber(relaxation, "relaxation");
    // Accepts values from 1 to 1.9 inclusive, compared in single precision. For example, 1.9
    // becomes 1.9f and passes, while 1.95 is refused. NaN cannot reach this check, because
    // singleNumber already rejects it.
    if (q.relaxation < 1 || q.relaxation > 1.9f)
        throw py::value_error("relaxation: " + py::repr(relaxation).cast<std::string>() +
                              " is not a number from 1 to 1.9");
    q.pins = wholeNumber(pins, "pins", 0, kMaxPoints);
    q.controlPoints = controlPoints;
    std::string cfdUsed;
    // The six viscous-solver arguments are read whatever the solver. cfdUsed comes back non-empty
    // when one of them is set, and is then refused for the potential-flow solvers.
    const CfdSettings cfdSet =
        cfdSettings({re, cells, tailpipe, maxIterations, cores, caseDir}, &cfdUsed);
    if (cfd) {
        // A default FlowRequest gives the values to compare against. An argument counts as set
        // when it differs from this struct's default. Only the first difference is named, checked
        // in the order grid, outlet, relaxation, pins.
        const FlowRequest potential;
        const char* used = q.nx != potential.nx || q.ny != potential.ny ? "grid"
                           : q.outlet != potential.outlet               ? "outlet"
                           : q.relaxation != potential.relaxation       ? "relaxation"
                           : q.pins != potential.pins                   ? "pins"
                                                                        : nullptr;
        if (used)
            throw py::value_error(std::string(used) +
                                  ": belongs to the potential-flow solvers, not to solver 'cfd'");
        // Returns before any wall check or session copy; cfdFlow receives the document and the
        // settings.
        return cfdFlow(doc, q.curve, controlPoints, cfdSet);
    }
    if (!cfdUsed.empty())
        throw py::value_error(cfdUsed + ": needs the viscous solver (solver 'cfd')");
    // Only the fd and be solvers give wall rows. Asking for them with test1 or test2 is refused
    // here, before the solver runs.
    if (wall && q.problem != ProblemKind::FiniteDifference &&
        q.problem != ProblemKind::BoundaryElement)
        throw py::value_error("wall: the wall speed needs a flow solver (solver 'fd' or 'be')");
    q.wall = wall;

    // The solver runs on a copy of the session, so doc is never changed.
    auto session = copySession(*doc.session);
    FlowRun run;
    FlowResult out;
    {
        py::gil_scoped_release release;
        run = runFlow(*session, q);
        // The field is turned into world-unit nodes before the GIL is taken back, and only when
        // the run produced a field.
        if (run.ok && run.haveField) out.nodes = fieldNodes(run.field, session->designer.view());
    }
    if (!run.ok) {
        // A curve with no control points in the copy is an argument problem, so it raises
        // ValueError with the run's message. Every other failure raises talven.SolverError.
        if (session->designer.doc().ctrlCount[q.curve] < 1) throw py::value_error(run.error);
        raiseSolverError(run.error);
    }
    out.value = run.value;
    out.haveField = run.haveField;
    if (wall) {
        // The wall rows come from chosenWall, which picks them by the requested solver kind.
        out.wall = run.chosenWall(q.problem)->points;
        out.haveWall = true;
    }
    // Moved into a Python-owned Flow object. The function returns py::object because the cfd path
    // returns a different type.
    return py::cast(std::move(out));
}

py::object fieldArray(const FlowResult& f, const std::vector<float>& values) {
    if (!f.haveField) return py::none();
    // Shaped rows x columns from the field nodes, filled row by row from the flat vector.
    return gridArray(values, f.nodes.rows, f.nodes.columns);
}

}  // namespace

void addGridFlow(py::module_& m) {
    // CfdFlow is registered before Flow and the flow function.
    addCfdFlow(m);
    py::class_<GridResult>(m, "Grid",
                           "A grid between a curve and the zero axis: talven.grid's result.")
        .def_property_readonly(
            "x",
            [](const GridResult& g) {
                // The flat world-coordinate vector is read row by row. For example, nx=20 and
                // ny=10 give 11 rows of 21 values (231 in all), and row r, column c is element
                // r*21+c.
                return gridArray(g.x, g.run.outcome.grid.ny + 1, g.run.outcome.grid.nx + 1);
            },
            "x of every grid point in world units, shape (ny + 1, nx + 1): row 0 on the axis, "
            "column 0 at the curve's first point (the order of the Plot3D block).")
        .def_property_readonly(
            "y",
            [](const GridResult& g) {
                return gridArray(g.y, g.run.outcome.grid.ny + 1, g.run.outcome.grid.nx + 1);
            },
            "y of every grid point in world units, shape (ny + 1, nx + 1).")
        .def_property_readonly(
            "quality",
            [](const GridResult& g) {
                const GridQuality& q = g.run.quality;
                py::dict d;
                d["cells"] = q.cells;
                d["folded"] = q.folded;
                d["min_angle"] = q.minAngle;
                d["max_angle"] = q.maxAngle;
                d["mean_deviation"] = q.meanDeviation;
                return d;
            },
            "The quality report of `talven-cli grid`: cells, folded cells, the smallest and "
            "largest cell angle (degrees) and the mean deviation from 90 degrees where the grid "
            "lines leave the curve.")
        .def(
            "write",
            [](const GridResult& g, const py::object& dirArg) {
                const std::string dir = filePath(dirArg);
                // The dat file is written before the gin file. If the second save fails, the first
                // file stays written.
                save((std::filesystem::path(dir) / kGridDatName).string(), g.run.outcome.datText);
                save((std::filesystem::path(dir) / kGridGinName).string(), g.run.outcome.ginText);
            },
            py::arg("dir"),
            "write(dir)\n\nWrites the two grid files, mingrd1.dat and talven.gin, into the "
            "folder `dir`.")
        .def(
            "write_plot3d",
            [](GridResult& g, const py::object& path) {
                save(filePath(path), plot3dText(g.run.outcome.grid, g.run.view));
            },
            py::arg("path"),
            "write_plot3d(path)\n\nWrites the grid as a 2-D formatted Plot3D block.")
        .def(
            "write_foam",
            [](GridResult& g, const py::object& dir, const py::handle& thicknessArg) {
                // singleNumber already rejects non-finite values. The test below then rejects zero
                // and negative thicknesses.
                const float t = singleNumber(thicknessArg, "thickness");
                if (!(t > 0))
                    throw py::value_error(
                        "thickness: " + py::repr(thicknessArg).cast<std::string>() +
                        " is not a positive number");
                writeExport(
                    g, dir,
                    [t](const ExportGrid& grid, const std::string& path, std::string* error) {
                        return writeFoamCase(grid, t, path, error);
                    });
            },
            py::arg("dir"), py::arg("thickness") = kDefaultFoamThickness,
            "write_foam(dir, thickness=1.0)\n\nWrites an OpenFOAM case folder (the grid "
            "extruded `thickness` world units, sides inlet, outlet, wall, bottom), as "
            "`talven-cli grid --foam`. ValueError for a grid with folded or zero-area cells.")
        .def(
            "write_msh",
            [](GridResult& g, const py::object& path) { writeExport(g, path, writeGmshMesh); },
            py::arg("path"),
            "write_msh(path)\n\nWrites a Gmsh 2.2 mesh, as `talven-cli grid --msh`.")
        .def(
            "write_su2",
            [](GridResult& g, const py::object& path) { writeExport(g, path, writeSu2Mesh); },
            py::arg("path"), "write_su2(path)\n\nWrites an SU2 mesh, as `talven-cli grid --su2`.");
    // The defaults give a 20 x 10 interval grid on curve 1. A grid object is returned, and the
    // document is not changed.
    m.def("grid", &grid, py::arg("doc"), py::arg("curve") = 1, py::arg("nx") = 20,
          py::arg("ny") = 10,
          "grid(doc, curve=1, nx=20, ny=10) -> Grid\n\n"
          "The grid 'Grid generation' makes between curve 1 or 2 of `doc` (at least 3 control "
          "points) and the zero axis, nx x ny intervals; as `talven-cli grid`. `doc` is not "
          "changed.");

    py::class_<FlowResult>(m, "Flow", "The objective of a flow solver: talven.flow's result.")
        .def_readonly("value", &FlowResult::value, "The objective value.")
        .def_property_readonly(
            "x", [](const FlowResult& f) { return fieldArray(f, f.nodes.x); },
            "Finite-difference solver: x of every node in world units, shape (ny + 2, nx + 2), "
            "ghost rows and columns included, row 0 at the bottom; None for other solvers.")
        .def_property_readonly(
            "y", [](const FlowResult& f) { return fieldArray(f, f.nodes.y); },
            "Finite-difference solver: y of every node in world units; None otherwise.")
        .def_property_readonly(
            "u", [](const FlowResult& f) { return fieldArray(f, f.nodes.u); },
            "Finite-difference solver: horizontal velocity at every node; None otherwise.")
        .def_property_readonly(
            "v", [](const FlowResult& f) { return fieldArray(f, f.nodes.v); },
            "Finite-difference solver: vertical velocity at every node; None otherwise.")
        .def_property_readonly(
            "wall",
            [](const FlowResult& f) -> py::object {
                if (!f.haveWall) return py::none();
                // All five arrays have the wall's length and are filled in step. A wall with no
                // rows gives five empty arrays.
                const size_t n = f.wall.size();
                py::array_t<double> s(n), x(n), y(n), speed(n), cp(n);
                for (size_t i = 0; i < n; ++i) {
                    s.mutable_at(i) = f.wall[i].s;
                    x.mutable_at(i) = f.wall[i].x;
                    y.mutable_at(i) = f.wall[i].y;
                    speed.mutable_at(i) = f.wall[i].speed;
                    cp.mutable_at(i) = f.wall[i].cp;
                }
                py::dict d;
                d["s"] = s;
                d["x"] = x;
                d["y"] = y;
                d["speed"] = speed;
                d["cp"] = cp;
                return d;
            },
            "With wall=True: the flow along the upper wall (the curve) as the chosen solver "
            "gives it, from the curve's first point: a dict of arrays s (arc length), x, y "
            "(world units), speed (over the inlet speed) and cp (1 - speed^2), the rows of "
            "`talven-cli flow --wall`; None otherwise.");
    // Its defaults are the values the potential-flow and viscous checks in flow treat as unset.
    m.def("flow", &flow, py::arg("doc"), py::arg("curve") = 1, py::arg("solver") = "fd",
          py::arg("grid") = py::make_tuple(10, 10), py::arg("outlet") = 0.0,
          py::arg("relaxation") = 1.2, py::arg("pins") = 0, py::arg("control_points") = false,
          py::arg("wall") = false, py::arg("re") = 200, py::arg("cells") = py::make_tuple(200, 40),
          py::arg("tailpipe") = 4, py::arg("max_iterations") = 3000, py::arg("cores") = 1,
          py::arg("case") = py::none(),
          "flow(doc, curve=1, solver='fd', grid=(10, 10), outlet=0.0, relaxation=1.2, pins=0, "
          "control_points=False, wall=False, re=200, cells=(200, 40), tailpipe=4, "
          "max_iterations=3000, cores=1, case=None) -> Flow or CfdFlow\n\n"
          "A plain evaluation of the objective for curve 1 or 2 of `doc` (its 101 evaluated "
          "points, or its control points); as `talven-cli flow`. `solver` is fd, be, test1, "
          "test2 or cfd; `grid` the finite-difference grid (nx, ny) of at most 800 nodes; `pins` "
          "the pinned points of Test 2; `wall` also reads the speed along the upper wall (fd and "
          "be). A solver's error raises talven.SolverError. `doc` is not changed.\n\n"
          "solver='cfd' solves the diffuser under the curve (world units) for viscous, laminar "
          "flow with OpenFOAM's simpleFoam, as `talven-cli flow --solver cfd`, and returns a "
          "CfdFlow (value, cp, cp_ideal, loss, iterations, converged and the rows of both "
          "walls): `re` the Reynolds number on the inlet height, `cells` the mesh (nx along the "
          "diffuser, ny across), `tailpipe` the straight pipe after it in exit heights, "
          "`max_iterations` the solver's iteration limit, `cores` the processes per run "
          "(MPI above 1), `case` a folder to keep the OpenFOAM case in. A shape or settings the "
          "diffuser refuses raise ValueError, a missing OpenFOAM OSError, a failed run "
          "talven.SolverError (a RuntimeError). The GIL is released while it runs; Ctrl+C ends "
          "the solver, leaves nothing behind and raises KeyboardInterrupt. The arguments of one "
          "kind of solver set away from their defaults are refused (ValueError) with the "
          "other.");
}

}  // namespace talven::py_module
