// Shared pieces of the talven module: points between numpy and single-precision arrays, the
// texts of the curve boxes, file errors and the session a Document keeps.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <vector>

#include "designer/headless_session.h"

namespace talven::py_module {

namespace py = pybind11;

// The points of a numpy array (or nested sequence) of shape (n, 2) as singles, as the batch
// tool reads its numbers: each value rounded from double to single. ValueError for another
// shape, fewer than minCount or more than maxCount points, or a value that is not a finite
// single; `what` names the argument in the message.
void takePoints(const py::handle& points, const char* what, size_t minCount, size_t maxCount,
                std::vector<float>& x, std::vector<float>& y);

// An (n, 2) float64 array holding the singles exactly (a fresh copy).
py::array_t<double> pointsArray(const std::vector<float>& x, const std::vector<float>& y);
// A (rows, columns) float64 array of singles given row by row.
py::array_t<double> gridArray(const std::vector<float>& values, int rows, int columns);

// A box's text as a user types it: a str as it is, an int or a float as Python writes it.
std::string boxText(const py::handle& value, const char* what);

// A whole number in lo..hi; ValueError naming the argument and the range otherwise.
int wholeNumber(const py::handle& value, const char* what, int lo, int hi);
// A number that fits a finite single; ValueError otherwise.
float singleNumber(const py::handle& value, const char* what);

// A file name from a str, bytes or os.PathLike.
std::string filePath(const py::handle& path);

// Curve 1 or 2; ValueError otherwise.
int curveNumber(const py::handle& value);

// Raises for a file the library could not read: OSError (with errno) when `path` cannot be
// opened, ValueError with `message` when it can (a file of the wrong format). With writing, an
// OSError with `message` (the writer's sentence naming the file).
[[noreturn]] void raiseFileError(const std::string& path, const std::string& message,
                                 bool writing = false);

// Raises talven.SolverError with the message.
[[noreturn]] void raiseSolverError(const std::string& message);

// The document of a script: a whole headless program.
struct Document {
    std::unique_ptr<HeadlessSession> session = std::make_unique<HeadlessSession>();
    Designer& designer() { return session->designer; }
};

// The pieces of the module, each adding its functions and classes.
void addDocument(py::module_& m);
void addAnalysis(py::module_& m);
void addGridFlow(py::module_& m);
void addOptimize(py::module_& m);

}  // namespace talven::py_module
