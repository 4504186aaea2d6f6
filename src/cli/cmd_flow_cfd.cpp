// talven-cli flow FILE.bez --solver cfd [--curve 1|2] [--kind K] [--control-points] [--re R]
//                          [--cells NXxNY] [--tailpipe T] [--max-iterations N] [--cores N]
//                          [--case DIR] [--wall OUT.csv] [--svg OUT.svg]
// The diffuser's viscous flow under the chosen curve (its 101 evaluated points, or its control
// points, in world units), solved by OpenFOAM's simpleFoam. Prints value, cp, cp-ideal and loss,
// then the iterations run and whether the run converged. --wall writes the rows of both walls,
// --svg the canvas with the flow drawn, --case keeps the OpenFOAM case. Ctrl+C ends the solver
// (and its temporary folder) and exits with status 130.
#include "cli/cmd_flow_cfd.h"

#include <signal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "designer/batch_runs.h"
#include "files/control_point_file.h"
#include "flow/cfd_draw.h"
#include "platform/text_file.h"

namespace talven::cli {

namespace {

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// A whole argument as a finite number.
bool parseNumber(const std::string& text, double& value) {
    if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// Set by SIGINT while a run is in progress; the solver polls it and ends its processes.
CfdStop interrupted{false};

extern "C" void onInterrupt(int) {
    interrupted.store(true);
}

// SIGINT sets `interrupted` while the object lives; the previous handling comes back after.
class InterruptGuard {
  public:
    InterruptGuard() {
        interrupted.store(false);
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        installed_ = ::sigaction(SIGINT, &action, &previous_) == 0;
    }
    ~InterruptGuard() {
        if (installed_) ::sigaction(SIGINT, &previous_, nullptr);
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

  private:
    struct sigaction previous_ {};
    bool installed_ = false;
};

// The rows of both walls: the upper wall's (the curve) from the inlet, then the axis's.
std::string wallCsv(const CfdResult& r) {
    std::string out = "wall,s,x,y,cp,shear\n";
    for (const auto& [name, rows] :
         {std::pair<const char*, const std::vector<CfdWallPoint>*>{"upper", &r.upper},
          {"lower", &r.lower}})
        for (const CfdWallPoint& w : *rows)
            out += std::string(name) + "," + number(w.s) + "," + number(w.x) + "," + number(w.y) +
                   "," + number(w.cp) + "," + number(w.shear) + "\n";
    return out;
}

// Where the case is kept must be free for it: a new name, an empty folder or an earlier case
// (the solver replaces that one); the folder it goes into must exist.
std::string caseFolderProblem(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(dir);
    if (!target.has_filename()) target = target.parent_path();
    if (!parentFolderExists(target.string()))
        return "flow: --case: the folder of '" + dir + "' does not exist";
    if (!fs::exists(target, ec)) return {};
    if (!fs::is_directory(target, ec)) return "flow: --case: '" + dir + "' is a file";
    if (!fs::is_empty(target, ec) && !fs::is_regular_file(target / "system" / "controlDict", ec))
        return "flow: --case: '" + dir + "' holds other files and no OpenFOAM case";
    return {};
}

}  // namespace

bool takeCfdOption(const Args& args, size_t& i, CfdFlowOptions& options, std::string& error) {
    const std::string& a = args[i];
    if (a != "--re" && a != "--cells" && a != "--tailpipe" && a != "--max-iterations" &&
        a != "--cores" && a != "--case")
        return false;
    if (options.first.empty()) options.first = a;
    CfdSettings& s = options.settings;
    std::string v;
    if (!takeValue(args, i, v)) {
        error = "flow: " + a + " needs a value";
        return true;
    }
    if (a == "--re") {
        if (!parseNumber(v, s.reynolds) || !(s.reynolds > 0))
            error = "flow: --re: '" + v + "' is not a positive number";
    } else if (a == "--cells") {
        const size_t x = v.find('x');
        if (x == std::string::npos || !parseWhole(v.substr(0, x), 1, 999999, s.cellsAlong) ||
            !parseWhole(v.substr(x + 1), 1, 999999, s.cellsAcross))
            error = "flow: --cells: '" + v + "' is not NXxNY with whole numbers";
    } else if (a == "--tailpipe") {
        if (!parseNumber(v, s.tailpipe) || !(s.tailpipe > 0))
            error = "flow: --tailpipe: '" + v + "' is not a positive number of exit heights";
    } else if (a == "--max-iterations") {
        if (!parseWhole(v, 1, 999999, s.maxIterations))
            error = "flow: --max-iterations: '" + v + "' is not a whole number from 1 to 999999";
    } else if (a == "--cores") {
        if (!parseWhole(v, 1, 1024, s.cores))
            error = "flow: --cores: '" + v + "' is not a whole number from 1 to 1024";
    } else if (v.empty()) {
        error = "flow: --case needs a folder";
    } else {
        s.keepCase = v;
    }
    return true;
}

int runCfdFlow(const CfdFlowRequest& q, const CfdFlowOptions& options) {
    const CfdSettings& settings = options.settings;
    if (!q.svgPath.empty() && !parentFolderExists(q.svgPath))
        return fail("flow: --svg: the folder of '" + q.svgPath + "' does not exist");
    if (!q.wallPath.empty() && !parentFolderExists(q.wallPath))
        return fail("flow: --wall: the folder of '" + q.wallPath + "' does not exist");
    if (!settings.keepCase.empty()) {
        const std::string problem = caseFolderProblem(settings.keepCase);
        if (!problem.empty()) return fail(problem);
    }

    Session session;
    session.apply(q.curveOptions);
    Designer& d = session.designer;
    std::string error;
    if (!openControlPointFileForBatch(d, q.file, &error)) return fail("flow: " + error);
    if (d.doc().ctrlCount[q.curve] < 1)
        return fail("flow: curve " + std::to_string(q.curve) + " has no control points");

    // The wall as the other solvers take it, in world units.
    std::vector<float> xs, ys;
    try {
        if (q.controlPoints)
            worldControlPoints(d, q.curve, xs, ys);
        else
            worldCurvePoints(d, q.curve, xs, ys);
    } catch (const EvaluationError& e) {
        return fail(std::string("flow: the wall lies beyond world range: ") + e.what());
    }
    const std::vector<double> x(xs.begin(), xs.end()), y(ys.begin(), ys.end());
    error = checkDiffuser(x, y, settings);
    if (!error.empty()) return fail("flow: " + error);

    // From here Ctrl+C ends the run the way a stop does: the solver's processes and its folder
    // go, then the command ends with the status of an interrupted program.
    InterruptGuard guard;
    const auto stopped = [] {
        std::cerr << "talven-cli: flow: failed: stopped\n";
        return 130;
    };
    if (!openFoamAvailable(&error)) return fail("flow: " + error);
    if (interrupted.load()) return stopped();
    const CfdResult r = solveDiffuser(x, y, settings, &interrupted);
    if (interrupted.load()) return stopped();
    if (!r.ok) return fail("flow: failed: " + r.error);
    for (double v : {r.value, r.cp, r.cpIdeal, r.loss})
        if (!std::isfinite(v)) return fail("flow: failed: the solver returned no number");

    struct Output {
        std::string path, text;
    };
    std::vector<Output> outputs;
    if (!q.wallPath.empty()) outputs.push_back({q.wallPath, wallCsv(r)});
    if (!q.svgPath.empty()) {
        d.redrawCanvas();
        drawCfdFlow(session.canvas, d.view(), r.field);
        outputs.push_back({q.svgPath, canvasSvg(d, session.canvas)});
    }
    // All of them or none.
    for (size_t k = 0; k < outputs.size(); ++k)
        if (!saveFile(outputs[k].path, outputs[k].text, &error)) {
            std::error_code ec;
            for (size_t j = 0; j < k; ++j) std::filesystem::remove(outputs[j].path, ec);
            return fail("flow: " + error);
        }

    std::cout << "value " << number(r.value) << "\n"
              << "cp " << number(r.cp) << "\n"
              << "cp-ideal " << number(r.cpIdeal) << "\n"
              << "loss " << number(r.loss) << "\n"
              << "iterations " << r.iterations << "\n"
              << "converged " << (r.converged ? "yes" : "no") << "\n";
    return 0;
}

}  // namespace talven::cli
