// talven-cli fit DATA.dat --points N [--method quick|error|lsq] [--iterations I] [--allowance A]
//                [--multiplier M] [--lock-x] [--lock-y] [--free-ends] [--curve 1|2]
//                [--start FILE.bez] --out FIT.bez
// A fresh document (or the --start file opened as "Open control points" does), the data file
// opened as "Open data file" does, the "Curve Fit" dialog filled in and its "OK" pressed, the
// result saved as "Save control points" saves it. Prints the average error the result message
// reports and the largest distance from a data point to the fitted curve's polyline.
#include <iostream>
#include <string>
#include <vector>

#include "cli/batch_common.h"
#include "cli/cli.h"
#include "designer/batch_runs.h"
#include "files/control_point_file.h"
#include "files/data_file.h"
#include "platform/number_text.h"
#include "platform/text_file.h"

namespace {

using talven::cli::fail;
using talven::cli::takeValue;

// Validates every option before touching a document, then runs the fit on a fresh session and
// writes the out file only when the fit succeeded. Returns 0 on success, 2 with one stderr line
// otherwise.
int runFit(const talven::cli::Args& args) {
    // The defaults and every accepted value are kept as text and handed on as text; the parsed
    // numbers serve only to check them.
    std::string file, out, start, method = "error", iterations = "20", allowance = "0.05",
                                  multiplier = "0.8", points, error;
    bool lockX = false, lockY = false, freeEnds = false;
    int curve = 1;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        // f and n are scratch results of the checks below and are not used after the loop.
        float f = 0;
        int n = 0;
        // Consumes --curve and its value; a true return with a non-empty error means the value was
        // refused.
        if (talven::cli::takeCurveNumber(args, i, curve, error, "fit")) {
            if (!error.empty()) return fail(error);
        } else if (a == "--points") {
            if (!takeValue(args, i, points)) return fail("fit: --points needs a number");
            // The wide 0 to 999999 range separates "not a whole number" from "too many points".
            // For example, "15" passes here and is refused below, while "x" is refused here. Zero
            // is not refused by this command.
            if (!talven::cli::parseWhole(points, 0, 999999, n))
                return fail("fit: --points: '" + points + "' is not a whole number");
            if (n > 12) return fail("fit: --points: a fitted curve has at most 12 control points");
        } else if (a == "--method") {
            if (!takeValue(args, i, method)) return fail("fit: --method needs quick, error or lsq");
            if (method != "quick" && method != "error" && method != "lsq")
                return fail("fit: --method: '" + method + "' is not quick, error or lsq");
        } else if (a == "--iterations") {
            // Accepts 0 to 32767; for example, "40000" is refused.
            if (!takeValue(args, i, iterations) ||
                !talven::cli::parseWhole(iterations, 0, 32767, n))
                return fail("fit: --iterations needs a whole number from 0 to 32767");
        } else if (a == "--allowance") {
            // Any finite single is accepted; this command sets no range for the allowance.
            if (!takeValue(args, i, allowance) || !talven::cli::parseSingle(allowance, f))
                return fail("fit: --allowance needs a number");
        } else if (a == "--multiplier") {
            if (!takeValue(args, i, multiplier) || !talven::cli::parseSingle(multiplier, f))
                return fail("fit: --multiplier needs a number");
            // Only the upper bound is checked: "1" passes, "1.5" is refused, and a negative value
            // is not refused here.
            if (f > 1) return fail("fit: --multiplier: the step size multiplier is at most 1");
        } else if (a == "--lock-x") {
            lockX = true;
        } else if (a == "--lock-y") {
            lockY = true;
        } else if (a == "--free-ends") {
            freeEnds = true;
        } else if (a == "--start") {
            if (!takeValue(args, i, start) || start.empty())
                return fail("fit: --start needs a control point file");
        } else if (a == "--out") {
            if (!takeValue(args, i, out) || out.empty())
                return fail("fit: --out needs a file name");
        } else if (!talven::cli::takeInputFile(a, file, error, "fit")) {
            return fail(error);
        }
    }
    // These checks run after the loop, so options may come in any order and still be checked
    // together.
    if (file.empty()) return fail("fit: no data file given");
    if (points.empty()) return fail("fit: --points is required");
    if (out.empty()) return fail("fit: --out is required");
    // The two locks cannot be combined; each one alone is allowed.
    if (lockX && lockY) return fail("fit: --lock-x and --lock-y exclude each other");
    if (!talven::cli::parentFolderExists(out))
        return fail("fit: --out: the folder of '" + out + "' does not exist");

    talven::cli::Session session;
    talven::Designer& d = session.designer;
    // The start file is opened before the data file, so the data is loaded into the document the
    // start file filled. Without --start, the session's fresh document is used.
    if (!start.empty() && !talven::openControlPointFileForBatch(d, start, &error))
        return fail("fit: " + error);
    if (!talven::openDataFileForBatch(d, file, &error)) return fail("fit: " + error);
    talven::FitRequest request;
    request.method = method;
    request.iterations = iterations;
    request.allowance = allowance;
    request.points = points;
    request.multiplier = multiplier;
    request.lockX = lockX;
    request.lockY = lockY;
    request.freeEnds = freeEnds;
    request.curve = curve;
    // The request carries the option texts unchanged. run.ok false ends the command before any
    // file is written.
    const talven::FitRun run = talven::runFit(session, request);
    if (!run.ok) return fail("fit: " + run.error);

    // The control point text is built from the designer's state after the fit, so the saved file
    // holds the fitted curves.
    if (!talven::saveFile(out, talven::bezFileText(d.doc(), d.view()), &error))
        return fail("fit: " + error);
    // Both figures are printed with the same number pattern, one per line.
    std::cout << "average error " << talven::formatPattern(run.averageError, "####0.0######")
              << "\nmax deviation " << talven::formatPattern(run.maxDeviation, "####0.0######")
              << '\n';
    return 0;
}

// As a namespace-scope static, it adds "fit" to the command list at start-up.
const talven::cli::Registration reg{
    {"fit",
     "fit DATA.dat --points N [--method quick|error|lsq] [--iterations I] [--allowance A] "
     "[--multiplier M] [--lock-x] [--lock-y] [--free-ends] [--curve 1|2] [--start FILE.bez] "
     "--out FIT.bez",
     runFit}};

}  // namespace
