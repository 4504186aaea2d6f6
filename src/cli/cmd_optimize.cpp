// talven-cli optimize FILE.bez [--method sd|seq|doe] [--problem test1|test2|fd|be] [--curve 1|2]
//     [--iterations I] [--tolerance T] [--grid NXxNY] [--outlet V] [--relaxation R]
//     [--max-step S] [--min-step S] [--objective min|max|zero|VALUE] [--fraction P]
//     [--locks x|y|xy|none] [--free-end] [--control-points] [--log] [--no-display] [--flow-txt]
//     [--jobs N] [--out-dir DIR] [--history OUT.svg] --out BEST.bez
// Opens the control point file as the designer does, makes the curve active, fills the settings
// dialog as the options say (its defaults otherwise) and presses "OK": the driver runs on the
// headless workbench, writes its logs into DIR, and the whole document goes to BEST.bez. Prints
// "value V": the final value of sequential search and DOE, the best value of steepest descent.
// Messages a solver shows during the run are printed on stderr, one line each, and answered OK.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "cli/batch_common.h"
#include "cli/cli.h"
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

std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

struct Request {
    std::string file, out, outDir, history;
    int curve = 1, method = 1, iterations = 10, jobs = 0, fraction = 0;
    talven::ProblemKind problem = talven::ProblemKind::Test1;
    std::string tolerance = "0.00001", outlet = "0", relaxation = "1.20", maxStep = "10",
                minStep = "1", target = "0.0";
    int nx = 10, ny = 10, objective = 1;
    bool lockX = true, lockY = false, freeEnd = false, controlPoints = false, log = false,
         display = true, flowTxt = false;
};

// A single argument written back as the text the dialog's box would hold.
bool singleText(const std::string& v, std::string& out) {
    float f = 0;
    if (!parseSingle(v, f)) return false;
    out = v;
    return true;
}

int parse(const talven::cli::Args& args, Request& q) {
    std::string error;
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
                return fail("optimize: --problem needs test1, test2, fd or be");
            if (v == "test1")
                q.problem = talven::ProblemKind::Test1;
            else if (v == "test2")
                q.problem = talven::ProblemKind::Test2;
            else if (v == "fd")
                q.problem = talven::ProblemKind::FiniteDifference;
            else if (v == "be")
                q.problem = talven::ProblemKind::BoundaryElement;
            else
                return fail("optimize: unknown problem '" + v + "' (test1, test2, fd or be)");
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

// The dialog's boxes as the request says.
void fill(talven::OptimizationDialog& dlg, const Request& q) {
    dlg.Check5[q.method].setChecked(true);
    dlg.Option1[static_cast<int>(q.problem)].setSelected(true);
    dlg.Check7[q.objective].setChecked(true);
    dlg.Text10.setText(q.target);
    dlg.Text1.setText(std::to_string(q.iterations));
    dlg.Text2.setText(q.tolerance);
    dlg.Text4.setText(std::to_string(q.nx));
    dlg.Text5.setText(std::to_string(q.ny));
    dlg.Text6.setText(q.outlet);
    dlg.Text7.setText(q.relaxation);
    dlg.Text8.setText(q.maxStep);
    dlg.Text9.setText(q.minStep);
    dlg.Text3.setText(std::to_string(q.fraction));
    dlg.Check1[0].setChecked(q.lockX);
    dlg.Check1[1].setChecked(q.lockY);
    dlg.Check1[2].setChecked(q.display);
    dlg.Check4.setChecked(q.controlPoints);
    dlg.Check2.setChecked(q.flowTxt);
    dlg.Check6.setChecked(q.log);
    dlg.Check8.setChecked(q.freeEnd);
    dlg.outputDir = q.outDir;
    dlg.jobs = q.jobs;
}

int runOptimize(const talven::cli::Args& args) {
    Request q;
    if (const int status = parse(args, q)) return status;

    talven::cli::Session session;
    talven::Designer& d = session.designer;
    std::string error;
    if (!talven::openControlPointFileForBatch(d, q.file, &error)) return fail("optimize: " + error);
    d.selectCurve(q.curve);
    const int count = d.doc().ctrlCount[q.curve];
    const int needed = q.method == 2 ? 2 : 3;
    if (count < needed)
        return fail("optimize: curve " + std::to_string(q.curve) + " has " + std::to_string(count) +
                    " control points; this method needs at least " + std::to_string(needed));

    talven::OptimizationDialog& dlg = session.wb.optimization;
    fill(dlg, q);
    session.ui.shown.clear();
    dlg.Command1.click();
    if (!session.ui.shown.empty() && session.ui.shown.front().title == dlg.kTitle)
        return fail("optimize: " + oneLine(session.ui.shown.front().text));
    const talven::DriverOutcome& outcome = dlg.lastOutcome();
    // Messages shown during the run; the driver's own error message comes last.
    const size_t shown = session.ui.shown.size();
    for (size_t i = 0; i < shown; ++i) {
        const talven::ShownBox& box = session.ui.shown[i];
        if (box.title == "Result") continue;
        if (outcome.end == talven::RunEnd::Failed && i + 1 == shown)
            return fail("optimize: " + oneLine(box.text));
        std::cerr << "talven-cli: optimize: " << oneLine(box.text) << "\n";
    }
    if (outcome.end == talven::RunEnd::TooFewPoints)
        return fail("optimize: " + d.Label_x.caption());

    if (!talven::saveFile(q.out, talven::bezFileText(d.doc(), d.view()), &error))
        return fail("optimize: " + error);
    if (!q.history.empty() &&
        !talven::saveFile(q.history, talven::historySvg(session.wb.history), &error))
        return fail("optimize: " + error);
    std::cout << "value " << number(outcome.value) << "\n";
    return 0;
}

const talven::cli::Registration reg{
    {"optimize",
     "optimize FILE.bez [--method sd|seq|doe] [--problem test1|test2|fd|be] [--curve 1|2] "
     "[--iterations I] [--tolerance T] [--grid NXxNY] [--outlet V] [--relaxation R] "
     "[--max-step S] [--min-step S] [--objective min|max|zero|VALUE] [--fraction P] "
     "[--locks x|y|xy|none] [--free-end] [--control-points] [--log] [--no-display] "
     "[--flow-txt] [--jobs N] [--out-dir DIR] [--history OUT.svg] --out BEST.bez",
     runOptimize}};

}  // namespace
