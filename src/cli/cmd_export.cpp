// talven-cli export FILE.bez [--kind K] [--order TEXT] [--tension TEXT] [--scale S] --out OUT.dat
// Opens the control point file as the designer does (evaluating both curves with the chosen
// kind) and saves the evaluated curves as "Save Bezier curves as data file" saves them: curve 1
// forwards, curve 2 backwards, numbered, in world units times the scale.
#include <algorithm>
#include <iostream>
#include <string>

#include "cli/batch_common.h"
#include "files/control_point_file.h"
#include "files/curve_export.h"
#include "platform/text_file.h"

namespace {

using talven::cli::fail;

int runExport(const talven::cli::Args& args) {
    std::string file, out, scaleText = "1";
    talven::cli::CurveOptions curve;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string error;
        if (talven::cli::takeCurveOption(args, i, curve, error, "export")) {
            if (!error.empty()) return fail(error);
        } else if (a == "--scale") {
            if (!talven::cli::takeValue(args, i, scaleText))
                return fail("export: --scale needs a number");
        } else if (a == "--out") {
            if (!talven::cli::takeValue(args, i, out) || out.empty())
                return fail("export: --out needs a file name");
        } else if (!talven::cli::takeInputFile(a, file, error, "export")) {
            return fail(error);
        }
    }
    if (file.empty()) return fail("export: no control point file given");
    if (out.empty()) return fail("export: no output file given (--out OUT.dat)");
    const std::optional<float> scale = talven::parseScaleFactor(scaleText);
    if (!scale) return fail("export: --scale: '" + scaleText + "' is not a number");
    if (!talven::cli::parentFolderExists(out))
        return fail("export: --out: the folder of '" + out + "' does not exist");

    talven::cli::Session s;
    s.apply(curve);
    std::string error;
    if (!talven::openControlPointFileForBatch(s.designer, file, &error))
        return fail("export: " + error);
    std::string text;
    if (!talven::exportText(s.designer.doc(), s.designer.view(), *scale, text))
        return fail("export: a scaled coordinate is out of range");
    if (!talven::saveFile(out, text, &error)) return fail("export: " + error);
    const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    std::cout << out << ": " << lines << " points\n";
    return 0;
}

const talven::cli::Registration reg{
    {"export",
     "export FILE.bez [--kind bezier|lagrange|bspline|nspline|tspline] [--order TEXT] "
     "[--tension TEXT] [--scale S] --out OUT.dat",
     runExport}};

}  // namespace
