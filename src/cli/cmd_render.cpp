// talven-cli render FILE.bez [--data DATA.dat] [--kind K] [--order TEXT] [--tension TEXT]
//                            --out OUT.svg
// Opens the control point file (and then the data file) as the designer does and writes the
// canvas as the redraw paints it, as an SVG picture: canvas frame, zero axes, control polygons,
// data plot, curves, in the palette's colours.
#include <iostream>
#include <string>

#include "cli/batch_common.h"
#include "files/control_point_file.h"
#include "files/data_file.h"
#include "platform/text_file.h"

namespace {

using talven::cli::fail;

int runRender(const talven::cli::Args& args) {
    std::string file, data, out;
    talven::cli::CurveOptions curve;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string error;
        if (talven::cli::takeCurveOption(args, i, curve, error, "render")) {
            if (!error.empty()) return fail(error);
        } else if (a == "--data") {
            if (!talven::cli::takeValue(args, i, data) || data.empty())
                return fail("render: --data needs a file name");
        } else if (a == "--out") {
            if (!talven::cli::takeValue(args, i, out) || out.empty())
                return fail("render: --out needs a file name");
        } else if (!talven::cli::takeInputFile(a, file, error, "render")) {
            return fail(error);
        }
    }
    if (file.empty()) return fail("render: no control point file given");
    if (out.empty()) return fail("render: no output file given (--out OUT.svg)");
    if (!talven::cli::parentFolderExists(out))
        return fail("render: --out: the folder of '" + out + "' does not exist");

    talven::cli::Session s;
    s.apply(curve);
    std::string error;
    if (!talven::openControlPointFileForBatch(s.designer, file, &error))
        return fail("render: " + error);
    if (!data.empty() && !talven::openDataFileForBatch(s.designer, data, &error))
        return fail("render: " + error);
    s.designer.redrawCanvas();
    const std::string svg = talven::cli::canvasSvg(s.designer, s.canvas);
    if (!talven::saveFile(out, svg, &error)) return fail("render: " + error);
    return 0;
}

const talven::cli::Registration reg{
    {"render",
     "render FILE.bez [--data DATA.dat] [--kind bezier|lagrange|bspline|nspline|tspline] "
     "[--order TEXT] [--tension TEXT] --out OUT.svg",
     runRender}};

}  // namespace
