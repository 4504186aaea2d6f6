// talven-cli props FILE.bez [--data D.dat] [--curve 1|2] [--kind K] [--order T] [--tension T]
// Opens the control point file and then the data file as the menus do, makes the chosen curve
// active, evaluates, and prints every box of the "Calculation" dialog that "Calculate" filled:
// its key, one blank, and its text exactly as the dialog shows it.
#include <iostream>
#include <string>

#include "cli/batch_common.h"
#include "cli/cli.h"
#include "designer/batch_runs.h"
#include "files/control_point_file.h"
#include "files/data_file.h"

namespace {

using talven::cli::fail;

int runProps(const talven::cli::Args& args) {
    std::string file, data, error;
    talven::cli::CurveOptions curveOptions;
    int curve = 1;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (talven::cli::takeCurveNumber(args, i, curve, error, "props")) {
            if (!error.empty()) return fail(error);
        } else if (talven::cli::takeCurveOption(args, i, curveOptions, error, "props")) {
            if (!error.empty()) return fail(error);
        } else if (a == "--data") {
            if (!talven::cli::takeValue(args, i, data) || data.empty())
                return fail("props: --data needs a file name");
        } else if (!talven::cli::takeInputFile(a, file, error, "props")) {
            return fail(error);
        }
    }
    if (file.empty()) return fail("props: no control point file given");

    talven::cli::Session session;
    session.apply(curveOptions);
    talven::Designer& d = session.designer;
    if (!talven::openControlPointFileForBatch(d, file, &error)) return fail("props: " + error);
    if (!data.empty() && !talven::openDataFileForBatch(d, data, &error))
        return fail("props: " + error);
    const talven::PropertiesRun run = talven::computeProperties(session, curve);
    if (!run.error.empty()) return fail("props: " + run.error);
    for (const auto& [key, text] : run.boxes) std::cout << key << ' ' << text << '\n';
    if (run.failed) return fail("props: a property is out of range; the boxes above were computed");
    return 0;
}

const talven::cli::Registration reg{
    {"props",
     "props FILE.bez [--data D.dat] [--curve 1|2] [--kind bezier|lagrange|bspline|nspline|tspline] "
     "[--order TEXT] [--tension TEXT]",
     runProps}};

}  // namespace
