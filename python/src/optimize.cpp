// Shape optimisation runs, with a callback and Ctrl+C as their stop request.
#include <cfloat>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "common.h"
#include "designer/batch_runs.h"
#include "platform/text_file.h"

namespace talven::py_module {

namespace {

// Holds what optimize hands back to Python. evaluations and best are filled together from the
// run's history, one entry per history point, so they always have the same length. stopped is also
// set when the run itself ended as stopped.
struct OptimizeResult {
    float value = 0;
    py::object document;
    std::vector<int> evaluations;
    std::vector<float> best;
    py::dict logs;
    bool stopped = false;
    py::list failures;
};

// A folder of its own for the run's logs, removed afterwards.
struct LogFolder {
    // mkdtemp replaces the trailing XXXXXX of the pattern in place, so path is only set after the
    // call has filled in the folder's real name.
    std::filesystem::path path;
    LogFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "talven-optimize-XXXXXX").string();
        // On failure the errno-based OSError is set in Python first, so the thrown
        // error_already_set carries it to the caller.
        if (!mkdtemp(pattern.data())) {
            PyErr_SetFromErrno(PyExc_OSError);
            throw py::error_already_set();
        }
        path = pattern;
    }
    // The error code makes the recursive removal silent, so a destructor that runs during
    // exception unwinding never throws.
    ~LogFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// A number in lo..hi, passed on as the text a user would type; the limits as the dialog names
// them.
std::string numberText(const py::handle& value, const char* what, float lo, float hi,
                       const char* range) {
    // The range is checked on the parsed float, but the value passed on is boxText's text of the
    // argument. For example, re=200 passes the check and goes on as text.
    const float f = singleNumber(value, what);
    if (f < lo || f > hi)
        throw py::value_error(std::string(what) + ": " + py::repr(value).cast<std::string>() +
                              " is not a number " + range);
    return boxText(value, what);
}

// Checks and converts every argument before anything is created, so a bad argument raises
// ValueError or TypeError without making a folder or copying the session. It then runs the
// optimisation on a copy of the document's session with the GIL released, collects the history,
// logs and failure reasons, and optionally moves the evaluation cases to keep_cases.
OptimizeResult optimize(Document& doc, const std::string& method, const std::string& problem,
                        const py::handle& curve, const py::handle& iterations,
                        const py::handle& tolerance, const py::handle& gridArg,
                        const py::handle& outlet, const py::handle& relaxation,
                        const py::handle& maxStep, const py::handle& minStep,
                        const py::handle& objective, const py::handle& fraction,
                        const std::string& locks, bool freeEnd, bool controlPoints, bool log,
                        bool display, bool flowTxt, const py::object& jobs,
                        const py::object& callback, const py::handle& re, const py::handle& cells,
                        const py::handle& tailpipe, const py::handle& maxIterations,
                        const py::handle& cores, const py::object& keepCases) {
    OptimizeRequest q;
    q.curve = curveNumber(curve);
    if (method != "sd" && method != "seq" && method != "doe")
        throw py::value_error("method: '" + method + "' is not sd, seq or doe");
    // The three names map to seq 0, doe 1 and sd 2, in that order of tests.
    q.method = method == "seq" ? 0 : method == "doe" ? 1 : 2;
    if (problem == "test1")
        q.problem = ProblemKind::Test1;
    else if (problem == "test2")
        q.problem = ProblemKind::Test2;
    else if (problem == "fd")
        q.problem = ProblemKind::FiniteDifference;
    else if (problem == "be")
        q.problem = ProblemKind::BoundaryElement;
    else if (problem == "cfd")
        q.problem = ProblemKind::Diffuser;
    else
        throw py::value_error("problem: unknown problem '" + problem +
                              "' (test1, test2, fd, be or cfd)");
    // A lower limit of 1e-30 rejects zero and negative values while accepting any positive float.
    q.reynolds = numberText(re, "re", 1e-30f, FLT_MAX, "greater than 0");
    q.tailpipe = numberText(tailpipe, "tailpipe", 1e-30f, FLT_MAX, "greater than 0");
    if (!py::isinstance<py::sequence>(cells) || py::len(cells) != 2)
        throw py::value_error("cells: a pair (nx, ny) is needed");
    const py::sequence c = py::reinterpret_borrow<py::sequence>(cells);
    q.cellsAlong = std::to_string(wholeNumber(c[0], "cells nx", 10, 100000));
    q.cellsAcross = std::to_string(wholeNumber(c[1], "cells ny", 4, 10000));
    q.cfdIterations = std::to_string(wholeNumber(maxIterations, "max_iterations", 1, 999999));
    q.cores = std::to_string(wholeNumber(cores, "cores", 1, 1024));
    std::string keepFolder;
    // A path that does not exist yet, or an existing empty folder, is accepted. An empty string or
    // a folder that already has entries is refused before the run starts.
    if (!keepCases.is_none()) {
        keepFolder = py::str(keepCases).cast<std::string>();
        std::error_code ec;
        if (keepFolder.empty() ||
            (std::filesystem::exists(keepFolder, ec) && !std::filesystem::is_empty(keepFolder, ec)))
            throw py::value_error("keep_cases: '" + keepFolder +
                                  "' must name a new or empty folder");
        q.keepCases = true;
    }
    q.iterations = wholeNumber(iterations, "iterations", 0, 50);
    q.tolerance = numberText(tolerance, "tolerance", 0.000001f, FLT_MAX, "of at least 0.000001");
    if (!py::isinstance<py::sequence>(gridArg) || py::len(gridArg) != 2)
        throw py::value_error("grid: a pair (nx, ny) is needed");
    const py::sequence g = py::reinterpret_borrow<py::sequence>(gridArg);
    q.nx = wholeNumber(g[0], "grid nx", 2, 9999);
    q.ny = wholeNumber(g[1], "grid ny", 2, 9999);
    // This call is made only for its check; its result is discarded and the outlet goes on as
    // text.
    singleNumber(outlet, "outlet");
    q.outlet = boxText(outlet, "outlet");
    q.relaxation = numberText(relaxation, "relaxation", 1, 1.9f, "from 1 to 1.9");
    q.maxStep = numberText(maxStep, "max_step", 0, 1e6f, "from 0 to 1000000 (world units)");
    q.minStep = numberText(minStep, "min_step", 0, 1e6f, "from 0 to 1000000 (world units)");
    // A string chooses one of three fixed objectives: max 0, min 1, zero 2. Any other value must
    // pass as a number and becomes objective 3, with its text as the target.
    if (py::isinstance<py::str>(objective)) {
        const std::string o = objective.cast<std::string>();
        if (o == "max")
            q.objective = 0;
        else if (o == "min")
            q.objective = 1;
        else if (o == "zero")
            q.objective = 2;
        else
            throw py::value_error("objective: '" + o + "' is not min, max, zero or a number");
    } else {
        singleNumber(objective, "objective");
        q.objective = 3;
        q.target = boxText(objective, "objective");
    }
    q.fraction = wholeNumber(fraction, "fraction", 0, 30);
    // "xy" sets both locks and "none" sets neither.
    if (locks != "x" && locks != "y" && locks != "xy" && locks != "none")
        throw py::value_error("locks: '" + locks + "' is not x, y, xy or none");
    q.lockX = locks == "x" || locks == "xy";
    q.lockY = locks == "y" || locks == "xy";
    q.freeEnd = freeEnd;
    q.controlPoints = controlPoints;
    q.log = log;
    q.display = display;
    q.flowTxt = flowTxt;
    // None is passed on as 0; otherwise the value must be 1 to 1024.
    q.jobs = jobs.is_none() ? 0 : wholeNumber(jobs, "jobs", 1, 1024);
    if (!callback.is_none() && !PyCallable_Check(callback.ptr()))
        throw py::type_error("callback: a callable is expected");

    // The folder must outlive the run and the reading of its logs and cases below; its destructor
    // removes it when optimize returns or throws.
    LogFolder folder;
    q.outDir = folder.path.string();
    Document result;
    // The run works on this copy, so doc is left unchanged and the copy becomes the returned
    // Result.document.
    result.session = copySession(*doc.session);
    HeadlessSession& s = *result.session;

    // The callback after every record of the history and Ctrl+C at every poll stop the run as
    // the Stop button does; the exception (KeyboardInterrupt, or the callback's) is raised once
    // the run has ended.
    std::optional<py::error_already_set> pending;
    bool stoppedByCallback = false;
    int records = 0;
    // stopPoll is called while runOptimize runs with the GIL released, so it takes the GIL before
    // touching Python. Once an error is pending it keeps answering true. A default-constructed
    // error_already_set captures the KeyboardInterrupt that PyErr_CheckSignals has just set.
    s.ui.stopPoll = [&] {
        py::gil_scoped_acquire acquire;
        if (pending) return true;
        if (PyErr_CheckSignals() != 0) {
            pending.emplace();
            return true;
        }
        return false;
    };
    auto& hooks = s.wb.optimization.hooks;
    std::vector<std::string> failures;
    // The reasons are gathered as plain strings and turned into Python strings only after the run,
    // once the GIL is held again.
    hooks.evaluationFailed = [&](const std::string& why) { failures.push_back(why); };
    // The existing hook is kept so that it still fills the history first, and it is put back after
    // the run.
    const auto historyRecord = hooks.record;
    hooks.record = [&](long evaluations, float best) {
        if (historyRecord) historyRecord(evaluations, best);
        // With no callback, or after the callback has asked to stop, the hook returns without
        // taking the GIL.
        if (callback.is_none() || stoppedByCallback) return;
        py::gil_scoped_acquire acquire;
        if (pending) return;
        std::vector<float> x, y;
        worldControlPoints(s.designer, q.curve, x, y);
        try {
            // records is incremented before the call, so the first call gets iteration 1. A None
            // answer lets the run go on, and any false answer asks it to stop.
            const py::object answer = callback(++records, best, pointsArray(x, y));
            if (!answer.is_none() && !answer.cast<bool>()) {
                stoppedByCallback = true;
                s.ui.requestStop();
            }
        } catch (py::error_already_set& e) {
            // The callback's exception is stored rather than thrown through the run. It is raised
            // at the pending check after the run has ended.
            pending.emplace(std::move(e));
            s.ui.requestStop();
        }
    };

    OptimizeRun run;
    {
        // The GIL is released so that the hooks above can take it. It is held again when the block
        // ends, before any Python object is touched.
        py::gil_scoped_release release;
        run = runOptimize(s, q);
    }
    // Both hooks capture this function's locals by reference, while the session lives on inside
    // the returned document. So they are cleared or restored before those locals go out of scope.
    s.ui.stopPoll = nullptr;
    hooks.record = historyRecord;
    // A pending KeyboardInterrupt or callback exception takes precedence over the run's own error.
    if (pending) throw *pending;
    // A run that ended as Failed raises through raiseSolverError. Any other refusal becomes
    // ValueError with the run's message.
    if (!run.ok) {
        if (run.outcome.end == RunEnd::Failed) raiseSolverError(run.error);
        throw py::value_error(run.error);
    }

    OptimizeResult out;
    out.value = run.outcome.value;
    out.stopped = run.outcome.end == RunEnd::Stopped || stoppedByCallback;
    for (const std::string& why : failures) out.failures.append(py::str(why));
    // Nothing is kept, and no error is raised, when the run left no cases folder.
    if (!keepFolder.empty()) {
        // The kept cases leave the run's temporary folder for the one asked for.
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path from = folder.path / "cases";
        if (fs::is_directory(from, ec)) {
            // The empty target is removed so rename can take its name; the error is ignored when
            // the target does not exist.
            fs::remove(keepFolder, ec);  // an empty folder
            fs::rename(from, keepFolder, ec);
            // If the rename fails, for example across file systems, the folder is copied
            // recursively instead; the temporary originals then go with the LogFolder.
            if (ec) {
                ec.clear();
                fs::copy(from, keepFolder, fs::copy_options::recursive, ec);
            }
            if (ec) throw py::value_error("keep_cases: " + ec.message());
        }
    }
    for (const HistoryPoint& p : s.wb.history.points()) {
        out.evaluations.push_back(p.evaluations);
        out.best.push_back(p.best);
    }
    // Only regular files at the top of the folder are read, so the cases directory is skipped. A
    // file that loadFile cannot read is left out. Decoding with "replace" turns invalid UTF-8 into
    // replacement characters instead of raising.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
        std::string text;
        if (entry.is_regular_file() && loadFile(entry.path().string(), &text))
            out.logs[py::str(entry.path().filename().string())] =
                py::bytes(text).attr("decode")("utf-8", "replace");
    }
    // The session copy is moved into the Python Document that Result.document returns.
    out.document = py::cast(std::move(result));
    return out;
}

}  // namespace

// Registers the Result type and the optimize function with its keyword defaults on the module.
void addOptimize(py::module_& m) {
    py::class_<OptimizeResult>(m, "Result", "The result of talven.optimize.")
        .def_readonly("value", &OptimizeResult::value,
                      "The final value of sequential search and DOE, the best value of steepest "
                      "descent (what `talven-cli optimize` prints).")
        .def_readonly("document", &OptimizeResult::document,
                      "A new Document holding the shape the run left (the best one).")
        .def_property_readonly(
            "history",
            [](const OptimizeResult& r) {
                // Each access builds two new arrays. Both are sized from vectors filled together,
                // so indexing both by best's size stays in range.
                py::array_t<long> ev(static_cast<py::ssize_t>(r.evaluations.size()));
                py::array_t<double> best(static_cast<py::ssize_t>(r.best.size()));
                for (size_t i = 0; i < r.best.size(); ++i) {
                    ev.mutable_at(i) = r.evaluations[i];
                    best.mutable_at(i) = r.best[i];
                }
                return py::make_tuple(ev, best);
            },
            "(evaluations, best): the evaluation counts and the best objective value at each, "
            "as the optimisation history plots them.")
        .def_readonly("logs", &OptimizeResult::logs,
                      "The log files the run wrote, file name to text (opt.log, optlog1.txt .. "
                      "optlog4.txt as the settings ask).")
        .def_readonly("stopped", &OptimizeResult::stopped,
                      "True when the callback stopped the run.")
        .def_readonly("failures", &OptimizeResult::failures,
                      "Why evaluations of the diffuser problem failed, one reason each (a failed "
                      "evaluation counts as the worst value).");
    m.def("optimize", &optimize, py::arg("doc"), py::arg("method") = "doe",
          py::arg("problem") = "test1", py::arg("curve") = 1, py::arg("iterations") = 10,
          py::arg("tolerance") = 0.00001, py::arg("grid") = py::make_tuple(10, 10),
          py::arg("outlet") = 0, py::arg("relaxation") = 1.2, py::arg("max_step") = 10,
          py::arg("min_step") = 1, py::arg("objective") = "min", py::arg("fraction") = 0,
          py::arg("locks") = "x", py::arg("free_end") = false, py::arg("control_points") = false,
          py::arg("log") = false, py::arg("display") = true, py::arg("flow_txt") = false,
          py::arg("jobs") = py::none(), py::arg("callback") = py::none(), py::arg("re") = 200,
          py::arg("cells") = py::make_tuple(200, 40), py::arg("tailpipe") = 4,
          py::arg("max_iterations") = 3000, py::arg("cores") = 1,
          py::arg("keep_cases") = py::none(),
          "optimize(doc, method='doe', problem='test1', curve=1, iterations=10, "
          "tolerance=1e-05, grid=(10, 10), outlet=0, relaxation=1.2, max_step=10, min_step=1, "
          "objective='min', fraction=0, locks='x', free_end=False, control_points=False, "
          "log=False, display=True, flow_txt=False, jobs=None, callback=None, re=200, "
          "cells=(200, 40), tailpipe=4, max_iterations=3000, cores=1, keep_cases=None) -> "
          "Result\n\n"
          "Reshapes curve 1 or 2 of a copy of `doc` with the 'Test optimization problems' "
          "dialog filled in and 'OK' pressed; as `talven-cli optimize`. `method` is sd, seq or "
          "doe; `problem` test1, test2, fd, be or cfd; `objective` min, max, zero or a target "
          "value; "
          "`locks` x, y, xy or none; `jobs` the threads of the evaluation batches (None: all "
          "cores, 1: serial). `doc` is not changed.\n\n"
          "problem='cfd' is the diffuser: laminar viscous flow by OpenFOAM's simpleFoam through "
          "the channel under the curve, value = cp_ideal - cp; `re`, `cells` (along, across), "
          "`tailpipe` (exit heights), `max_iterations` and `cores` (per evaluation) set it, "
          "`keep_cases`, a new or empty folder, keeps every evaluation's case there "
          "(case-0001, ...). Its end points stay where they are.\n\n"
          "callback(iteration, value, points), when given, is called each time the run records "
          "its best value (iteration counts these calls from 1; points are the curve's control "
          "points then, (n, 2)); returning False stops the run as the Stop button does and the "
          "result is returned. Ctrl+C stops it the same way and then raises KeyboardInterrupt. "
          "A driver's run-time error raises talven.SolverError.");
}

}  // namespace talven::py_module
