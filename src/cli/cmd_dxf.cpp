// talven-cli dxf FILE.bez [--kind K] [--order TEXT] [--tension TEXT] --out OUT.dxf
// Opens the control point file as the designer does (evaluating both curves with the chosen
// kind) and saves the drawing that "Save curves as DXF..." saves: each curve with two or more
// points on its layer, as an exact SPLINE or a polyline through its evaluated points, and its
// control polygon on layer "CONTROL".
#include <iostream>
#include <string>
#include <vector>

#include "cli/batch_common.h"
#include "files/control_point_file.h"
#include "files/dxf_export.h"

namespace {

using talven::cli::fail;

int runDxf(const talven::cli::Args& args) {
    std::string file, out;
    talven::cli::CurveOptions curve;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string error;
        if (talven::cli::takeCurveOption(args, i, curve, error, "dxf")) {
            if (!error.empty()) return fail(error);
        } else if (a == "--out") {
            if (!talven::cli::takeValue(args, i, out) || out.empty())
                return fail("dxf: --out needs a file name");
        } else if (!talven::cli::takeInputFile(a, file, error, "dxf")) {
            return fail(error);
        }
    }
    if (file.empty()) return fail("dxf: no control point file given");
    if (out.empty()) return fail("dxf: no output file given (--out OUT.dxf)");
    if (!talven::cli::parentFolderExists(out))
        return fail("dxf: --out: the folder of '" + out + "' does not exist");

    talven::cli::Session s;
    s.apply(curve);
    std::string error;
    if (!talven::openControlPointFileForBatch(s.designer, file, &error))
        return fail("dxf: " + error);
    std::vector<talven::DxfEntity> entities;
    if (!talven::dxfEntities(s.designer.doc(), s.designer.view(), s.designer.evalInputs(),
                             entities))
        return fail("dxf: a point lies beyond the range of world units");
    if (!talven::writeDxf(out, entities, &error)) return fail("dxf: " + error);
    int splines = 0, polylines = 0;
    for (const talven::DxfEntity& e : entities) (e.spline ? splines : polylines) += 1;
    std::cout << out << ": " << splines << " splines, " << polylines << " polylines\n";
    return 0;
}

const talven::cli::Registration reg{
    {"dxf",
     "dxf FILE.bez [--kind bezier|lagrange|bspline|nspline|tspline] [--order TEXT] "
     "[--tension TEXT] --out OUT.dxf",
     runDxf}};

}  // namespace
