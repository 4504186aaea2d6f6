// Curve properties, fits and NACA sections.
#include <cstdlib>

#include "common.h"
#include "designer/batch_runs.h"
#include "files/data_file.h"
#include "naca/naca_batch.h"

namespace talven::py_module {

namespace {

// The result fit returns to Python: the fitted control points as singles, plus the two error
// figures copied from the FitRun. The points reach Python only through the `points` property,
// which builds a fresh (n, 2) array on each access.
struct FitResult {
    std::vector<float> x, y;
    float averageError = 0;
    double maxDeviation = 0;
};

// Wraps the one NacaRun that naca fills. Every property of talven.Section reads from it: the
// points, the measures, the code for `selig` and the section file text.
struct Section {
    NacaRun run;
};

// A box's text as a number: its leading number (the boxes hold plain number text).
double boxNumber(const std::string& text) {
    // strtod reads the longest leading number, skips leading blanks and ignores the rest; a text
    // with no leading number gives 0.0. For "( 12.5, 3.0 )", substr(1) gives 12.5 and the text
    // after the comma gives 3.0.
    return std::strtod(text.c_str(), nullptr);
}

// Runs on a copy of the Document's session, so `doc` keeps its state. The GIL is released only
// around computeProperties, which touches no Python object.
py::dict properties(Document& doc, const py::handle& curveArg) {
    const int curve = curveNumber(curveArg);
    auto session = copySession(*doc.session);
    PropertiesRun run;
    {
        py::gil_scoped_release release;
        run = computeProperties(*session, curve);
    }
    // A refusal text becomes ValueError. A run that failed without one raises talven.SolverError
    // instead.
    if (!run.error.empty()) throw py::value_error(run.error);
    if (run.failed) raiseSolverError("a property is out of range");
    py::dict out;
    for (const auto& [key, text] : run.boxes) {
        // Extreme points show as "( x, y )".
        const size_t comma = text.find(',');
        // Only a text that starts with "(" and holds a comma becomes an (x, y) tuple; any other
        // box text becomes one float.
        if (text.rfind("(", 0) == 0 && comma != std::string::npos)
            out[py::str(key)] =
                py::make_tuple(boxNumber(text.substr(1)), boxNumber(text.substr(comma + 1)));
        else
            out[py::str(key)] = boxNumber(text);
    }
    return out;
}

// Every argument is checked and turned into the text a user would type in the 'Curve Fit' dialog
// before any work starts. Only then are the data loaded and the fit run, without the GIL, on a
// fresh session or a copy of `start`.
FitResult fit(const py::handle& data, const py::handle& points, const std::string& method,
              const py::handle& iterations, const py::handle& allowance,
              const py::handle& multiplier, bool lockX, bool lockY, bool freeEnds,
              const py::handle& curveArg, const py::object& start) {
    FitRequest request;
    request.curve = curveNumber(curveArg);
    request.points = std::to_string(wholeNumber(points, "points", 0, 12));
    if (method != "quick" && method != "error" && method != "lsq")
        throw py::value_error("method: '" + method + "' is not quick, error or lsq");
    request.method = method;
    request.iterations = std::to_string(wholeNumber(iterations, "iterations", 0, 32767));
    // The returned single is discarded. The call only refuses a value that is not a finite single,
    // before boxText keeps the value's own text.
    singleNumber(allowance, "allowance");
    request.allowance = boxText(allowance, "allowance");
    // The same check, plus a bound: a multiplier of 1.0 passes and 1.5 is refused.
    if (singleNumber(multiplier, "multiplier") > 1)
        throw py::value_error("multiplier: the step size multiplier is at most 1");
    request.multiplier = boxText(multiplier, "multiplier");
    if (lockX && lockY) throw py::value_error("lock_x and lock_y exclude each other");
    request.lockX = lockX;
    request.lockY = lockY;
    request.freeEnds = freeEnds;
    std::vector<float> xs, ys;
    takePoints(data, "data", 0, INT16_MAX, xs, ys);

    std::unique_ptr<HeadlessSession> session;
    // Without `start`, the fit uses a new document. Otherwise it uses a copy, so the Document
    // passed as `start` is left unchanged.
    if (start.is_none())
        session = std::make_unique<HeadlessSession>();
    else
        session = copySession(*start.cast<Document&>().session);
    FitRun run;
    std::vector<float> px, py_;
    {
        // Nothing in this block touches a Python object. A load error is stored in run.error and
        // only raised below, once the GIL is held again.
        py::gil_scoped_release release;
        std::string error;
        if (!loadDataPoints(session->designer, "data", xs, ys, &error)) {
            run.error = error;
        } else {
            run = runFit(*session, request);
            // Control points are read only from a successful run. On failure px and py_ stay empty
            // and the throw below is reached.
            if (run.ok) worldControlPoints(session->designer, request.curve, px, py_);
        }
    }
    // A data-load refusal and a refused or failed fit both end here as ValueError carrying the
    // message.
    if (!run.ok) throw py::value_error(run.error);
    return FitResult{px, py_, run.averageError, run.maxDeviation};
}

Section naca(const std::string& code, const py::handle& chordArg, const py::handle& le) {
    const float chord = singleNumber(chordArg, "chord");
    if (!(chord > 0))
        throw py::value_error("chord: " + py::repr(chordArg).cast<std::string>() +
                              " is not a positive number");
    // reinterpret_borrow does no checking of its own. The `||` short-circuit makes sure py::len
    // runs only on an object that really is a sequence.
    const py::sequence pair = py::reinterpret_borrow<py::sequence>(le);
    if (!py::isinstance<py::sequence>(le) || py::len(pair) != 2)
        throw py::value_error("le: a pair of numbers (x, y) is needed");
    // Both coordinates are named "le" in any error message.
    const float leX = singleNumber(pair[0], "le"), leY = singleNumber(pair[1], "le");
    Section s;
    std::string error;
    if (!nacaForBatch(code, chord, leX, leY, true, s.run, &error)) throw py::value_error(error);
    return s;
}

}  // namespace

void addAnalysis(py::module_& m) {
    m.def("properties", &properties, py::arg("doc"), py::arg("curve") = 1,
          "properties(doc, curve=1) -> dict\n\n"
          "What 'Calculate' of the 'Calculation' dialog shows for curve 1 or 2 of `doc` (and "
          "its data, when it has a data file), by the keys of `talven-cli props`: area1, area2, "
          "area, length1, length2, length, ydim, xdim, xmax, ymax, xmin, ymin, xavg, yavg and "
          "the data- keys, as the numbers of the texts the boxes show: floats, and (x, y) "
          "tuples for the extreme points (xmax .. ymin, which the boxes show as points). `doc` "
          "is not changed.");

    // Read-only: a FitResult is only made by fit, never changed from Python.
    py::class_<FitResult>(m, "FitResult", "The result of talven.fit.")
        .def_property_readonly(
            "points", [](const FitResult& r) { return pointsArray(r.x, r.y); },
            "The fitted control points in world units, (n, 2).")
        .def_readonly("average_error", &FitResult::averageError,
                      "The average error the result message reports, world units.")
        .def_readonly("max_deviation", &FitResult::maxDeviation,
                      "The largest distance from a data point to the fitted curve's polyline.");
    // allowance and multiplier default to floats, so boxText writes them as Python does ("0.05",
    // "0.8") into the request.
    m.def("fit", &fit, py::arg("data"), py::arg("points"), py::arg("method") = "error",
          py::arg("iterations") = 20, py::arg("allowance") = 0.05, py::arg("multiplier") = 0.8,
          py::arg("lock_x") = false, py::arg("lock_y") = false, py::arg("free_ends") = false,
          py::arg("curve") = 1, py::arg("start") = py::none(),
          "fit(data, points, method='error', iterations=20, allowance=0.05, multiplier=0.8, "
          "lock_x=False, lock_y=False, free_ends=False, curve=1, start=None) -> FitResult\n\n"
          "Fits `points` (3 to 12) control points of curve 1 or 2 to `data` ((n, 2), world "
          "units), opened as a data file is (the view fitted to it), in a fresh document or a "
          "copy of the Document `start`, with the 'Curve Fit' dialog filled in and 'OK' "
          "pressed; as `talven-cli fit`. `method` is quick, error or lsq. A refused or failed "
          "fit raises ValueError with the dialog's message.");

    py::class_<Section>(m, "Section", "A NACA section: talven.naca's result.")
        .def_property_readonly(
            "points", [](const Section& s) { return pointsArray(s.run.x, s.run.y); },
            "The 212 points of the section file in world units: the upper surface from the "
            "trailing edge to the leading edge, then the lower surface back.")
        .def_property_readonly(
            "thickness", [](const Section& s) { return s.run.measures.thickness; },
            "Maximum thickness, world units.")
        .def_property_readonly(
            "highest", [](const Section& s) { return s.run.measures.highest; },
            "Chordwise position of the maximum camber, world units.")
        .def_property_readonly(
            "area", [](const Section& s) { return s.run.measures.area; },
            "Area enclosed by the two surfaces, square world units.")
        .def(
            "selig", [](const Section& s) { return seligText(s.run.code); },
            "selig() -> str\n\nThe coordinate list in chord fractions that airfoil analysis "
            "tools read (what `talven-cli naca --selig` writes).")
        .def(
            "file_text", [](const Section& s) { return s.run.fileText; },
            "file_text() -> str\n\nThe section file 'Save' of the airfoil dialog writes.");
    // The default leading edge holds ints; singleNumber accepts an int as well as a float.
    m.def("naca", &naca, py::arg("code"), py::arg("chord") = 100,
          py::arg("le") = py::make_tuple(0, 0),
          "naca(code, chord=100, le=(0, 0)) -> Section\n\n"
          "The NACA 4- or 5-digit section `code` (blanks around it ignored) for a chord and a "
          "leading edge in world units, as the airfoil dialog draws it at the start-up view; as "
          "`talven-cli naca`.");
}

}  // namespace talven::py_module
