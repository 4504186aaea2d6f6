// The talven module: the capabilities of the batch tool as functions on numpy arrays, computed by
// the same library functions, so a script gets exactly the numbers talven-cli prints.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common.h"
#include "files/airfoil_file.h"
#include "files/curve_export.h"
#include "files/data_file.h"
#include "flow/flow_settings.h"
#include "kernel/world_curve.h"
#include "optimize/driver_support.h"
#include "platform/text_file.h"

namespace talven::py_module {

namespace {

// Holds the helpers the binding files share and the top-level functions of the talven module. The
// helpers convert Python arguments into checked single-precision values and convert results into
// new float64 arrays. raiseFileError and raiseSolverError turn a failure into the matching Python
// exception. Module start-up creates talven.SolverError in solverErrorType, registers a translator
// for the library's exceptions, defines evaluate, read_data, write_data and read_airfoil, and then
// calls each add* function. solverErrorType is filled in only at start-up, so raiseSolverError and
// the translator rely on the module having been initialised.
py::object solverErrorType;

}  // namespace

void takePoints(const py::handle& points, const char* what, size_t minCount, size_t maxCount,
                std::vector<float>& x, std::vector<float>& y) {
    // forcecast lets lists and integer arrays through as C-ordered float64. When conversion fails,
    // ensure returns an empty handle with a Python error set, and that error is cleared so the
    // ValueError below is the one reported.
    auto array = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(points);
    if (!array) {
        PyErr_Clear();
        throw py::value_error(std::string(what) + ": not an array of numbers of shape (n, 2)");
    }
    if (array.ndim() != 2 || array.shape(1) != 2)
        throw py::value_error(std::string(what) + ": the shape is not (n, 2)");
    // The count limits are inclusive. x and y are resized only after the shape and count checks
    // pass.
    const size_t n = static_cast<size_t>(array.shape(0));
    if (n < minCount)
        throw py::value_error(std::string(what) + ": at least " + std::to_string(minCount) +
                              " points are needed, " + std::to_string(n) + " given");
    if (n > maxCount)
        throw py::value_error(std::string(what) + ": at most " + std::to_string(maxCount) +
                              " points, " + std::to_string(n) + " given");
    x.resize(n);
    y.resize(n);
    auto a = array.unchecked<2>();
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 2; ++k) {
            const double v = a(i, k);
            const float f = static_cast<float>(v);
            // Each value is checked both as a double and after rounding to float. For example,
            // 1e39 is a finite double, but as a float it becomes infinity and is refused. If this
            // throws partway, x and y are left partly filled.
            if (!std::isfinite(v) || !std::isfinite(f))
                throw py::value_error(std::string(what) + ": point " + std::to_string(i) + " has " +
                                      py::repr(py::float_(v)).cast<std::string>() +
                                      ", not a finite single-precision number");
            (k == 0 ? x : y)[i] = f;
        }
}

py::array_t<double> pointsArray(const std::vector<float>& x, const std::vector<float>& y) {
    py::array_t<double> out({static_cast<py::ssize_t>(x.size()), py::ssize_t{2}});
    auto o = out.mutable_unchecked<2>();
    // Each float widens to double exactly. The loop runs over x's length, so y must be at least as
    // long as x.
    for (size_t i = 0; i < x.size(); ++i) {
        o(i, 0) = x[i];
        o(i, 1) = y[i];
    }
    return out;
}

py::array_t<double> gridArray(const std::vector<float>& values, int rows, int columns) {
    py::array_t<double> out({py::ssize_t{rows}, py::ssize_t{columns}});
    auto o = out.mutable_unchecked<2>();
    size_t k = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) o(r, c) = values[k++];
    return out;
}

std::string boxText(const py::handle& value, const char* what) {
    // A str is kept exactly as typed and is not checked here.
    if (py::isinstance<py::str>(value)) return value.cast<std::string>();
    // bool is refused even though Python's bool is a subclass of int. A number becomes its repr,
    // so 10.0 becomes "10.0", not "10".
    if (py::isinstance<py::bool_>(value) ||
        !(py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value)))
        throw py::type_error(std::string(what) + ": a str, int or float is expected");
    return py::repr(value).cast<std::string>();
}

int wholeNumber(const py::handle& value, const char* what, int lo, int hi) {
    // bool is refused here for the same reason: True would otherwise count as 1.
    if (py::isinstance<py::bool_>(value) || !py::isinstance<py::int_>(value))
        throw py::type_error(std::string(what) + ": an int is expected");
    const long long v = value.cast<py::int_>().cast<long long>();
    // Both limits are inclusive. For example, wholeNumber(x, "curve", 1, 2) accepts only 1 and 2.
    if (v < lo || v > hi)
        throw py::value_error(std::string(what) + ": " + std::to_string(v) +
                              " is not a whole number from " + std::to_string(lo) + " to " +
                              std::to_string(hi));
    return static_cast<int>(v);
}

float singleNumber(const py::handle& value, const char* what) {
    if (py::isinstance<py::bool_>(value) ||
        !(py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value)))
        throw py::type_error(std::string(what) + ": a number is expected");
    const double v = value.cast<double>();
    // The value is rounded to single precision here. For example, 0.1 becomes the nearest float,
    // and 1e39 becomes infinity and is refused below.
    const float f = static_cast<float>(v);
    if (!std::isfinite(v) || !std::isfinite(f))
        throw py::value_error(std::string(what) + ": " + py::repr(value).cast<std::string>() +
                              " is not a finite single-precision number");
    return f;
}

std::string filePath(const py::handle& path) {
    // PyOS_FSPath accepts str, bytes and os.PathLike and returns a new reference, hence
    // reinterpret_steal. A null result means Python has already set the error.
    const py::object name = py::reinterpret_steal<py::object>(PyOS_FSPath(path.ptr()));
    if (!name) throw py::error_already_set();
    // bytes paths are returned as their raw bytes; str paths are converted to UTF-8.
    if (py::isinstance<py::bytes>(name)) return name.cast<std::string>();
    return name.cast<std::string>();
}

int curveNumber(const py::handle& value) {
    return wholeNumber(value, "curve", 1, 2);
}

void raiseFileError(const std::string& path, const std::string& message, bool writing) {
    if (writing) {  // saveFile's sentence names the file and the reason
        PyErr_SetString(PyExc_OSError, message.c_str());
        throw py::error_already_set();
    }
    // When reading fails, the file is opened again: if it cannot be opened the cause is the file
    // itself, and if it can the cause is its content, so the error is ValueError.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        // errno is saved right after fopen, before any other call can change it.
        const int error = errno;
        // The tuple (errno, strerror, path) fills in the errno, strerror and filename attributes
        // of the OSError.
        PyErr_SetObject(PyExc_OSError, py::make_tuple(error, std::strerror(error), path).ptr());
        throw py::error_already_set();
    }
    std::fclose(f);
    throw py::value_error(message);
}

void raiseSolverError(const std::string& message) {
    // solverErrorType must already have been set by module start-up.
    PyErr_SetString(solverErrorType.ptr(), message.c_str());
    throw py::error_already_set();
}

namespace {

py::array_t<double> evaluate(const py::handle& points, const std::string& kind,
                             const py::handle& order, const py::handle& tension) {
    std::vector<float> x, y;
    // Accepts 1 to kMaxPoints points.
    takePoints(points, "points", 1, kMaxPoints, x, y);
    EvalInputs in;  // the start-up boxes: Bezier, order "3", tension "10"
    const int k = curveKindIndex(kind);
    if (k < 0)
        throw py::value_error("kind: unknown kind '" + kind +
                              "' (bezier, lagrange, bspline, nspline or tspline)");
    // The kind is checked before the order and tension texts, so an unknown kind is reported
    // first.
    in.kinds = kindBoxesOf(k);
    in.orderText = boxText(order, "order");
    in.tensionText = boxText(tension, "tension");
    // The output buffers are sized to kSegments + 1 points before evaluateWorldCurve writes into
    // them.
    std::vector<float> cx(kSegments + 1), cy(kSegments + 1);
    evaluateWorldCurve(x.data(), y.data(), static_cast<int>(x.size()), in, cx.data(), cy.data());
    return pointsArray(cx, cy);
}

py::array_t<double> readData(const py::object& pathArg) {
    const std::string path = filePath(pathArg);
    std::string text;
    // raiseFileError tries the path again, so a file that cannot be opened raises OSError.
    if (!loadFile(path, &text)) raiseFileError(path, "cannot read '" + path + "'");
    std::vector<float> xs, ys;
    if (!parseDataText(text, xs, ys))
        throw py::value_error("'" + path + "' is not a valid data file");
    return pointsArray(xs, ys);
}

void writeData(const py::object& pathArg, const py::handle& points) {
    const std::string path = filePath(pathArg);
    std::vector<float> x, y;
    // Zero points are allowed, and the count is capped at INT16_MAX.
    takePoints(points, "points", 0, INT16_MAX, x, y);
    std::string error;  // takePoints refused every coordinate that is not finite
    if (!saveFile(path, pointListText(x, y), &error)) raiseFileError(path, error, true);
}

py::tuple readAirfoil(const py::object& pathArg, const py::object& chordArg, const py::handle& le) {
    const std::string path = filePath(pathArg);
    AirfoilCoordinates airfoil;
    std::string error;
    if (!readAirfoilFile(path, airfoil, &error)) raiseFileError(path, error);
    // With chord=None the coordinates are returned as read and le is ignored.
    if (!chordArg.is_none()) {
        AirfoilPlacement placement;
        placement.chord = singleNumber(chordArg, "chord");
        // le must be a sequence of exactly two numbers. Both numbers report errors under the name
        // "le".
        if (!py::isinstance<py::sequence>(le) || py::len(le) != 2)
            throw py::value_error("le: a pair of numbers (x, y) is needed");
        const py::sequence pair = py::reinterpret_borrow<py::sequence>(le);
        placement.leadingEdgeX = singleNumber(pair[0], "le");
        placement.leadingEdgeY = singleNumber(pair[1], "le");
        AirfoilCoordinates placed;
        // Placement goes into a separate object, so airfoil is replaced only when placeAirfoil
        // succeeds.
        if (!placeAirfoil(airfoil, placement, placed, &error)) throw py::value_error(error);
        airfoil = std::move(placed);
    }
    // Builds a new (n, 2) array from one surface's points.
    auto surface = [](const std::vector<AirfoilPoint>& points) {
        py::array_t<double> out({static_cast<py::ssize_t>(points.size()), py::ssize_t{2}});
        auto o = out.mutable_unchecked<2>();
        for (size_t i = 0; i < points.size(); ++i) {
            o(i, 0) = points[i].x;
            o(i, 1) = points[i].y;
        }
        return out;
    };
    return py::make_tuple(airfoil.name, surface(airfoil.upper), surface(airfoil.lower));
}

}  // namespace

}  // namespace talven::py_module

PYBIND11_MODULE(talven, m) {
    using namespace talven::py_module;
    m.doc() =
        "TALVEN from Python: plane curves from control points (Bezier, Lagrange, B-spline, "
        "natural and tension splines), control point and data files, curve properties and fits, "
        "NACA sections, grids, potential flow and shape optimisation.\n\n"
        "Every function computes what the program and talven-cli compute, with the same "
        "library: coordinates are world units held in single precision, points are numpy arrays "
        "of shape (n, 2) (float64 arrays holding the single-precision values exactly; every "
        "array returned is a fresh copy). Bad arguments raise ValueError, files that cannot be "
        "read or written OSError, a solver's or driver's error talven.SolverError. Long "
        "computations release the GIL.";

    // Creates SolverError as a subclass of RuntimeError. It must exist before any binding can call
    // raiseSolverError.
    solverErrorType = py::exception<std::runtime_error>(m, "SolverError", PyExc_RuntimeError);
    m.attr("SolverError").attr("__doc__") =
        "A solver or an optimisation driver ended on its error path; the message is the one the "
        "program shows.";
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            // An exception of any other type is not caught here, so it leaves the translator and
            // pybind11 passes it to its other translators.
            if (p) std::rethrow_exception(p);
        } catch (const talven::EvaluationError& e) {
            // Evaluation failures are treated as bad arguments, so they become ValueError with a
            // prefix that names the curve.
            PyErr_SetString(PyExc_ValueError,
                            (std::string("the curve cannot be evaluated: ") + e.what()).c_str());
        } catch (const talven::SolverFault& e) {
            // SolverFault and DriverFault both become talven.SolverError carrying the library's
            // message.
            PyErr_SetString(solverErrorType.ptr(), e.what());
        } catch (const talven::DriverFault& e) {
            PyErr_SetString(solverErrorType.ptr(), e.what());
        }
    });

    m.def("evaluate", &evaluate, py::arg("points"), py::arg("kind") = "bezier",
          py::arg("order") = "3", py::arg("tension") = "10",
          "evaluate(points, kind='bezier', order='3', tension='10') -> ndarray (101, 2)\n\n"
          "The 101 points of the curve through (or controlled by) `points` (1 to 13 rows of x, y "
          "in world units), placed as curve 1 of a fresh document at the start-up view and "
          "evaluated as the designer does; as `talven-cli eval`. `kind` is bezier, lagrange, "
          "bspline, nspline or tspline; `order` (B-spline) and `tension` (T-spline) are the texts "
          "a user types into their boxes.");
    m.def("read_data", &readData, py::arg("path"),
          "read_data(path) -> ndarray (n, 2)\n\n"
          "The points of a data file (records of point number, x and y). OSError when the file "
          "cannot be read, ValueError when it is not a data file.");
    m.def("write_data", &writeData, py::arg("path"), py::arg("points"),
          "write_data(path, points)\n\n"
          "Writes `points` (n, 2) as a data file, numbered from 0, in the records 'Save Bezier "
          "curves as data file' writes. The file is replaced whole or not at all.");

    m.def("read_airfoil", &readAirfoil, py::arg("path"), py::arg("chord") = py::none(),
          py::arg("le") = py::make_tuple(0, 0),
          "read_airfoil(path, chord=None, le=(0, 0)) -> (name, upper, lower)\n\n"
          "An airfoil coordinate file (Selig or Lednicer, told apart by content): its name and "
          "its two surfaces as (n, 2) arrays, each from the leading edge (the point of smallest "
          "x) to the trailing edge. With a chord, the airfoil is placed as 'Open airfoil "
          "coordinates...' places it (scaled to that chord, the leading edge moved to `le`, "
          "coordinates rounded to single precision). OSError when the file cannot be read, "
          "ValueError when it is refused (the reason names the line).");

    // The other binding files add their classes and functions after SolverError and the translator
    // are in place.
    addDocument(m);
    addAnalysis(m);
    addGridFlow(m);
    addOptimize(m);
}
