// talven-cli optimize FILE.bez [--method sd|seq|doe] [--problem test1|test2|fd|be|cfd] [--curve
// 1|2]
//     [--iterations I] [--tolerance T] [--grid NXxNY] [--outlet V] [--relaxation R]
//     [--max-step S] [--min-step S] [--objective min|max|zero|VALUE] [--fraction P]
//     [--locks x|y|xy|none] [--free-end] [--control-points] [--log] [--no-display] [--flow-txt]
//     [--jobs N] [--out-dir DIR] [--history OUT.svg]
//     [--re R] [--cells NXxNY] [--tailpipe T] [--max-iterations N] [--cores N] [--keep-cases]
//     --out BEST.bez
// Opens the control point file as the designer does, makes the curve active, fills the settings
// dialog as the options say (its defaults otherwise) and presses "OK": the driver runs on the
// headless workbench, writes its logs into DIR, and the whole document goes to BEST.bez. Prints
// "value V": the final value of sequential search and DOE, the best value of steepest descent.
// Messages a solver shows during the run are printed on stderr, one line each, and answered OK.
// The diffuser problem (cfd) takes the flow options of "flow --solver cfd" (--keep-cases keeps
// every evaluation's case in DIR/cases); an evaluation that fails prints "failed: REASON" on
// stderr and counts as the worst value. Ctrl+C stops the run as the Stop button does: the
// solvers end at once, the best shape so far is written, and the exit status is 130.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "cli/batch_common.h"
#include "cli/cli.h"
#include "designer/batch_runs.h"
#include "files/control_point_file.h"
#include "optimize/history.h"
#include "optimize/optimization_dialog.h"
#include "platform/text_file.h"

namespace {

using talven::cli::fail;
using talven::cli::parseSingle;
using talven::cli::parseWhole;
using talven::cli::takeValue;

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// The run's settings and the files around it.
struct Request : talven::OptimizeRequest {
    std::string file, out, history;
};

// A single argument written back as the text the dialog's box would hold.
bool singleText(const std::string& v, std::string& out) {
    float f = 0;
    if (!parseSingle(v, f)) return false;
    out = v;
    return true;
}

int parse(const talven::cli::Args& args, Request& q) {
    std::string error, cfdOption;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        float f = 0;
        if (talven::cli::takeCurveNumber(args, i, q.curve, error, "optimize")) {
            if (!error.empty()) return fail(error);
        } else if (a == "--method") {
            if (!takeValue(args, i, v) || (v != "sd" && v != "seq" && v != "doe"))
                return fail("optimize: --method needs sd, seq or doe");
            q.method = v == "seq" ? 0 : v == "doe" ? 1 : 2;
        } else if (a == "--problem") {
            if (!takeValue(args, i, v))
                return fail("optimize: --problem needs test1, test2, fd, be or cfd");
            if (v == "test1")
                q.problem = talven::ProblemKind::Test1;
            else if (v == "test2")
                q.problem = talven::ProblemKind::Test2;
            else if (v == "fd")
                q.problem = talven::ProblemKind::FiniteDifference;
            else if (v == "be")
                q.problem = talven::ProblemKind::BoundaryElement;
            else if (v == "cfd")
                q.problem = talven::ProblemKind::Diffuser;
            else
                return fail("optimize: unknown problem '" + v + "' (test1, test2, fd, be or cfd)");
        } else if (a == "--re" || a == "--tailpipe") {
            if (!takeValue(args, i, v) || !parseSingle(v, f) || !(f > 0))
                return fail("optimize: " + a + " needs a number greater than 0");
            (a == "--re" ? q.reynolds : q.tailpipe) = v;
            cfdOption = a;
        } else if (a == "--cells") {
            if (!takeValue(args, i, v)) return fail("optimize: --cells needs NXxNY");
            const size_t x = v.find('x');
            int nx = 0, ny = 0;
            if (x == std::string::npos || !parseWhole(v.substr(0, x), 10, 100000, nx) ||
                !parseWhole(v.substr(x + 1), 4, 10000, ny))
                return fail("optimize: --cells: '" + v +
                            "' is not NXxNY with at least 10 cells along and 4 across");
            q.cellsAlong = std::to_string(nx);
            q.cellsAcross = std::to_string(ny);
            cfdOption = a;
        } else if (a == "--max-iterations" || a == "--cores") {
            int n = 0;
            if (!takeValue(args, i, v) || !parseWhole(v, 1, 999999, n))
                return fail("optimize: " + a + " needs a whole number of at least 1");
            (a == "--cores" ? q.cores : q.cfdIterations) = std::to_string(n);
            cfdOption = a;
        } else if (a == "--keep-cases") {
            q.keepCases = true;
            cfdOption = a;
        } else if (a == "--iterations") {
            if (!takeValue(args, i, v) || !parseWhole(v, 0, 50, q.iterations))
                return fail("optimize: --iterations needs a whole number from 0 to 50");
        } else if (a == "--tolerance") {
            if (!takeValue(args, i, v) || !parseSingle(v, f) || f < 0.000001f)
                return fail("optimize: --tolerance needs a number of at least 0.000001");
            q.tolerance = v;
        } else if (a == "--grid") {
            if (!takeValue(args, i, v)) return fail("optimize: --grid needs NXxNY");
            const size_t x = v.find('x');
            if (x == std::string::npos || !parseWhole(v.substr(0, x), 2, 9999, q.nx) ||
                !parseWhole(v.substr(x + 1), 2, 9999, q.ny))
                return fail("optimize: --grid: '" + v +
                            "' is not NXxNY with whole numbers from 2 to 9999");
        } else if (a == "--outlet") {
            if (!takeValue(args, i, v) || !singleText(v, q.outlet))
                return fail("optimize: --outlet needs a number");
        } else if (a == "--relaxation") {
            if (!takeValue(args, i, v) || !parseSingle(v, f) || f < 1 || f > 1.9f)
                return fail("optimize: --relaxation needs a number from 1 to 1.9");
            q.relaxation = v;
        } else if (a == "--max-step" || a == "--min-step") {
            if (!takeValue(args, i, v) || !parseSingle(v, f) || f < 0 || f > 1e6f)
                return fail("optimize: " + a + " needs a number from 0 to 1000000 (world units)");
            (a == "--max-step" ? q.maxStep : q.minStep) = v;
        } else if (a == "--objective") {
            if (!takeValue(args, i, v))
                return fail("optimize: --objective needs min, max, zero or a number");
            if (v == "max")
                q.objective = 0;
            else if (v == "min")
                q.objective = 1;
            else if (v == "zero")
                q.objective = 2;
            else if (singleText(v, q.target))
                q.objective = 3;
            else
                return fail("optimize: --objective needs min, max, zero or a number");
        } else if (a == "--fraction") {
            if (!takeValue(args, i, v) || !parseWhole(v, 0, 30, q.fraction))
                return fail("optimize: --fraction needs a whole number from 0 to 30");
        } else if (a == "--locks") {
            if (!takeValue(args, i, v) || (v != "x" && v != "y" && v != "xy" && v != "none"))
                return fail("optimize: --locks needs x, y, xy or none");
            q.lockX = v == "x" || v == "xy";
            q.lockY = v == "y" || v == "xy";
        } else if (a == "--free-end") {
            q.freeEnd = true;
        } else if (a == "--control-points") {
            q.controlPoints = true;
        } else if (a == "--log") {
            q.log = true;
        } else if (a == "--no-display") {
            q.display = false;
        } else if (a == "--flow-txt") {
            q.flowTxt = true;
        } else if (a == "--jobs") {
            if (!takeValue(args, i, v) || !parseWhole(v, 1, 1024, q.jobs))
                return fail("optimize: --jobs needs a whole number from 1 to 1024");
        } else if (a == "--out-dir") {
            if (!takeValue(args, i, q.outDir) || q.outDir.empty())
                return fail("optimize: --out-dir needs a folder");
        } else if (a == "--history") {
            if (!takeValue(args, i, q.history) || q.history.empty())
                return fail("optimize: --history needs a file name");
        } else if (a == "--out") {
            if (!takeValue(args, i, q.out) || q.out.empty())
                return fail("optimize: --out needs a file name");
        } else if (!talven::cli::takeInputFile(a, q.file, error, "optimize")) {
            return fail(error);
        }
    }
    if (!cfdOption.empty() && q.problem != talven::ProblemKind::Diffuser)
        return fail("optimize: " + cfdOption + " is an option of --problem cfd");
    if (q.file.empty()) return fail("optimize: no control point file given");
    if (q.out.empty()) return fail("optimize: --out BEST.bez is needed");
    std::error_code ec;
    if (!q.outDir.empty() && !std::filesystem::is_directory(q.outDir, ec))
        return fail("optimize: --out-dir: '" + q.outDir + "' is not a folder");
    if (!talven::cli::parentFolderExists(q.out))
        return fail("optimize: --out: the folder of '" + q.out + "' does not exist");
    if (!q.history.empty() && !talven::cli::parentFolderExists(q.history))
        return fail("optimize: --history: the folder of '" + q.history + "' does not exist");
    return 0;
}

// Ctrl+C while a run goes: a stop request, polled between evaluations and by the solver runs.
std::atomic<bool> interrupted{false};
void onInterrupt(int) {
    interrupted = true;
}

int runOptimize(const talven::cli::Args& args) {
    Request q;
    if (const int status = parse(args, q)) return status;

    talven::cli::Session session;
    talven::Designer& d = session.designer;
    std::string error;
    if (!talven::openControlPointFileForBatch(d, q.file, &error)) return fail("optimize: " + error);
    session.wb.optimization.hooks.evaluationFailed = [](const std::string& why) {
        std::cerr << "talven-cli: optimize: failed: " << why << "\n";
    };
    struct sigaction action {
    }, previous{};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous);
    session.ui.stopPoll = [] { return interrupted.load(); };
    const talven::OptimizeRun run = talven::runOptimize(session, q);
    sigaction(SIGINT, &previous, nullptr);
    session.ui.stopPoll = nullptr;
    for (const std::string& message : run.messages)
        std::cerr << "talven-cli: optimize: " << message << "\n";
    if (!run.ok) return fail("optimize: " + run.error);

    if (!talven::saveFile(q.out, talven::bezFileText(d.doc(), d.view()), &error))
        return fail("optimize: " + error);
    if (!q.history.empty() &&
        !talven::saveFile(q.history, talven::historySvg(session.wb.history), &error))
        return fail("optimize: " + error);
    std::cout << "value " << number(run.outcome.value) << "\n";
    if (interrupted) {
        std::cerr << "talven-cli: optimize: stopped\n";
        return 130;
    }
    return 0;
}

const talven::cli::Registration reg{
    {"optimize",
     "optimize FILE.bez [--method sd|seq|doe] [--problem test1|test2|fd|be|cfd] [--curve 1|2] "
     "[--iterations I] [--tolerance T] [--grid NXxNY] [--outlet V] [--relaxation R] "
     "[--max-step S] [--min-step S] [--objective min|max|zero|VALUE] [--fraction P] "
     "[--locks x|y|xy|none] [--free-end] [--control-points] [--log] [--no-display] "
     "[--flow-txt] [--jobs N] [--out-dir DIR] [--history OUT.svg] [--re R] [--cells NXxNY] "
     "[--tailpipe T] [--max-iterations N] [--cores N] [--keep-cases] --out BEST.bez",
     runOptimize}};

}  // namespace
