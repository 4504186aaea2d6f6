// talven.Document: a document of the designer, with its boxes, data plot and undo history.
#include "common.h"
#include "designer/batch_runs.h"
#include "files/control_point_file.h"
#include "files/data_file.h"
#include "kernel/world_curve.h"
#include "platform/text_file.h"

namespace talven::py_module {

namespace {

// Binds a designer document to Python as talven.Document. Getters read the Designer held by the
// Document (its kind boxes, order and tension texts, control points and data plot) and turn
// single-precision world coordinates into new (n, 2) float64 arrays with pointsArray. Setters
// check every argument with the module's helpers first, then pass the change through doc.session,
// either as a CurveOptions for apply or through setWorldCurves. Curves are numbered 1 and 2 when
// the designer is asked and 0 and 1 only in local arrays. kKindNames is indexed the same way as
// the five Check1 kind boxes, so getKind can name the box it finds checked.
const char* const kKindNames[] = {"bezier", "lagrange", "bspline", "nspline", "tspline"};

Document openDocument(const py::object& pathArg) {
    // The path is converted before the Document is built, so a bad path argument raises before any
    // designer state exists.
    const std::string path = filePath(pathArg);
    Document doc;
    std::string error;
    if (!openControlPointFileForBatch(doc.designer(), path, &error))
        raiseFileError(bezReadName(path), error);
    return doc;
}

void saveDocument(Document& doc, const py::object& pathArg) {
    const std::string path = filePath(pathArg);
    Designer& d = doc.designer();
    std::string error;
    // bezFileText builds the whole file from the curve set and the view. Passing true makes
    // raiseFileError raise OSError with saveFile's own message.
    if (!saveFile(path, bezFileText(d.doc(), d.view()), &error)) raiseFileError(path, error, true);
    // Runs only after a successful write, because raiseFileError throws, so a failed save never
    // marks the document as saved.
    d.documentSaved(path);
}

py::tuple getCurves(Document& doc) {
    std::vector<float> x, y;
    py::list out;
    // Curve numbers start at 1 here, so the tuple's element 0 is curve 1. x and y are reused for
    // each curve, and pointsArray copies them each time.
    for (int c = 1; c <= kCurveCount; ++c) {
        worldControlPoints(doc.designer(), c, x, y);
        out.append(pointsArray(x, y));
    }
    return py::tuple(out);
}

void setCurves(Document& doc, const py::sequence& curves) {
    // Exactly kCurveCount arrays are accepted. Passing one curve, or three, raises before either
    // curve is read.
    if (py::len(curves) != kCurveCount)
        throw py::value_error("curves: two arrays of control points are needed, " +
                              std::to_string(py::len(curves)) + " given");
    std::vector<float> x[2], y[2];
    // Both arrays are checked before setWorldCurves runs, so a bad curves[1] leaves curve 1 as it
    // was too.
    for (int c = 0; c < kCurveCount; ++c) {
        const std::string what = "curves[" + std::to_string(c) + "]";
        // A minimum of 0 allows an empty array, which leaves that curve with no control points.
        takePoints(curves[c], what.c_str(), 0, kMaxPoints, x[c], y[c]);
    }
    std::string error;
    if (!setWorldCurves(*doc.session, x, y, &error)) throw py::value_error("curves: " + error);
}

std::string getKind(Document& doc) {
    // Returns the name of the first checked box in Check1 order. If no box is checked the result
    // is an empty string.
    for (int k = 0; k < 5; ++k)
        if (doc.designer().Check1[k].checked()) return kKindNames[k];
    return "";
}

void setKind(Document& doc, const std::string& name) {
    const int k = curveKindIndex(name);
    if (k < 0)
        throw py::value_error("kind: unknown kind '" + name +
                              "' (bezier, lagrange, bspline, nspline or tspline)");
    // Only kind is filled in, so apply receives no order or tension change with it.
    CurveOptions options;
    options.kind = k;
    doc.session->apply(options);
}

void setOrder(Document& doc, const py::handle& text) {
    CurveOptions options;
    options.hasOrder = true;
    // boxText keeps a str as it is and writes a number with repr: 3 becomes "3" and 2.5 becomes
    // "2.5".
    options.order = boxText(text, "order");
    doc.session->apply(options);
    // Applied after the text is stored, so the designer reads the new box text rather than the old
    // one.
    doc.designer().applyOrderOrTension();
}

void setTension(Document& doc, const py::handle& text) {
    CurveOptions options;
    options.hasTension = true;
    options.tension = boxText(text, "tension");
    doc.session->apply(options);
    doc.designer().applyOrderOrTension();
}

py::array_t<double> evaluated(Document& doc, const py::handle& curve) {
    std::vector<float> x, y;
    // curveNumber raises unless the curve is 1 or 2.
    worldCurvePoints(doc.designer(), curveNumber(curve), x, y);
    return pointsArray(x, y);
}

void openData(Document& doc, const py::object& pathArg) {
    const std::string path = filePath(pathArg);
    std::string error;
    if (!openDataFileForBatch(doc.designer(), path, &error)) raiseFileError(path, error);
}

py::object data(Document& doc) {
    // Only a dataLoaded value of exactly 1 counts as an open data file; any other value gives
    // None.
    if (doc.designer().doc().dataLoaded != 1) return py::none();
    std::vector<float> x, y;
    worldDataPoints(doc.designer(), x, y);
    return pointsArray(x, y);
}

}  // namespace

// Registers the Document class with the module; module.cpp calls this during module start-up.
void addDocument(py::module_& m) {
    py::class_<Document>(m, "Document",
                         "A document of the designer: two curves of control points, the curve "
                         "kind, order and tension boxes, a data file plot and the undo history, "
                         "in a program without a screen started as the program starts.")
        .def(py::init<>(), "Document()\n\nA fresh document at the start-up view.")
        .def_static("open", &openDocument, py::arg("path"),
                    "Document.open(path) -> Document\n\n"
                    "A new document that opened the control point file as 'Open control "
                    "points' does in a fresh session. OSError when the file cannot be read, "
                    "ValueError when it is not a control point file.")
        .def("save", &saveDocument, py::arg("path"),
             "save(path)\n\nWrites the control point file ('Save control points' contents) to "
             "`path`, replacing it whole or not at all.")
        .def_property("curves", &getCurves, &setCurves,
                      "The control points of curve 1 and curve 2 in world units: a tuple of two "
                      "(n, 2) arrays (fresh copies). Assigning two arrays (up to 13 points each) "
                      "replaces both curves as opening a control point file with them at the "
                      "present zoom would; one assignment is one undo step.")
        .def_property("kind", &getKind, &setKind,
                      "The checked curve kind: bezier, lagrange, bspline, nspline or tspline. "
                      "Setting it checks that kind box, as a click does.")
        .def_property(
            "order", [](Document& d) { return d.designer().Text1.text(); }, &setOrder,
            "The B-spline order box, the text a user types ('3'); setting it types the text and "
            "applies it (the double click on the box).")
        .def_property(
            "tension", [](Document& d) { return d.designer().Text2.text(); }, &setTension,
            "The tension box, the text a user types ('10'); setting it types the text and applies "
            "it (the double click on the box).")
        .def("evaluated", &evaluated, py::arg("curve") = 1,
             "evaluated(curve=1) -> ndarray (101, 2)\n\nThe evaluated points of curve 1 or 2 "
             "in world units.")
        .def("open_data", &openData, py::arg("path"),
             "open_data(path)\n\nOpens a data file as 'Open data file' does: the data plot, "
             "the view fitted to it.")
        .def_property_readonly("data", &data,
                               "The points of the open data file in world units as the view "
                               "holds them, (n, 2); None while no data file is open.")
        .def(
            "undo", [](Document& d) { d.designer().undo(); },
            "Undoes the last step, as Edit > Undo does (nothing when there is none).")
        .def(
            "redo", [](Document& d) { d.designer().redo(); },
            "Redoes the last undone step, as Edit > Redo does.")
        .def("__repr__", [](Document& d) {
            // ctrlCount is read at indices 1 and 2, the curve numbers. An example result is
            // "<talven.Document bezier, curves of 4 and 0 control points>".
            const CurveSet& doc = d.designer().doc();
            return "<talven.Document " + getKind(d) + ", curves of " +
                   std::to_string(doc.ctrlCount[1]) + " and " + std::to_string(doc.ctrlCount[2]) +
                   " control points>";
        });
}

}  // namespace talven::py_module
