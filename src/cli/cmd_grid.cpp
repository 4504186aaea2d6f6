// talven-cli grid FILE.bez [--curve 1|2] [--kind K] [--nx N] [--ny N] [--mesh] [--out-dir DIR]
//                          [--svg OUT.svg] [--plot3d OUT.p3d] [--foam DIR] [--msh FILE.msh]
//                          [--su2 FILE.su2] [--thickness T]
// Opens the control point file as the designer does, takes the chosen curve as the grid source
// as the toolbox button "Test : Grid generation" does, and generates the grid as the dialog's
// "OK" does: "mingrd1.dat" and "talven.gin" in DIR, optionally the canvas as SVG and the grid
// as a 2-D formatted Plot3D block, and the grid for solvers: an OpenFOAM case folder (extruded
// T world units thick, default 1), a Gmsh 2.2 mesh and an SU2 mesh. A grid with folded or
// zero-area cells is refused before any file is written. Prints a one-line quality report.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/batch_common.h"
#include "cli/cli.h"
#include "designer/batch_runs.h"
#include "designer/workbench.h"
#include "files/control_point_file.h"
#include "grid/export_foam.h"
#include "grid/export_gmsh.h"
#include "grid/export_su2.h"
#include "grid/grid.h"
#include "grid/grid_export.h"
#include "platform/text_file.h"

namespace {

using talven::cli::fail;
using talven::cli::takeValue;

// A whole argument as a number of grid intervals, 1..kMaxGridIntervals.
bool parseIntervals(const std::string& text, int16_t& value) {
    int v = 0;
    if (text.size() > 5 || !talven::cli::parseWhole(text, 1, talven::kMaxGridIntervals, v))
        return false;
    value = static_cast<int16_t>(v);
    return true;
}

std::string joinPath(const std::string& dir, const char* name) {
    if (dir.empty()) return name;
    return (std::filesystem::path(dir) / name).string();
}

int runGrid(const talven::cli::Args& args) {
    std::string file, outDir, svg, plot3d, foamDir, mshPath, su2Path, error;
    double thickness = talven::kDefaultFoamThickness;
    talven::cli::CurveOptions curveOptions;
    int curve = 1;
    int16_t nx = 20, ny = 10;
    bool mesh = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (talven::cli::takeCurveNumber(args, i, curve, error, "grid")) {
            if (!error.empty()) return fail(error);
        } else if (talven::cli::takeCurveOption(args, i, curveOptions, error, "grid")) {
            if (!error.empty()) return fail(error);
        } else if (a == "--nx" || a == "--ny") {
            if (!takeValue(args, i, v)) return fail("grid: " + a + " needs a value");
            if (!parseIntervals(v, a == "--nx" ? nx : ny))
                return fail("grid: " + a + ": '" + v + "' is not a whole number from 1 to " +
                            std::to_string(talven::kMaxGridIntervals));
        } else if (a == "--mesh") {
            mesh = true;
        } else if (a == "--out-dir") {
            if (!takeValue(args, i, outDir) || outDir.empty())
                return fail("grid: --out-dir needs a folder");
        } else if (a == "--svg") {
            if (!takeValue(args, i, svg) || svg.empty())
                return fail("grid: --svg needs a file name");
        } else if (a == "--plot3d") {
            if (!takeValue(args, i, plot3d) || plot3d.empty())
                return fail("grid: --plot3d needs a file name");
        } else if (a == "--foam") {
            if (!takeValue(args, i, foamDir) || foamDir.empty())
                return fail("grid: --foam needs a folder");
        } else if (a == "--msh") {
            if (!takeValue(args, i, mshPath) || mshPath.empty())
                return fail("grid: --msh needs a file name");
        } else if (a == "--su2") {
            if (!takeValue(args, i, su2Path) || su2Path.empty())
                return fail("grid: --su2 needs a file name");
        } else if (a == "--thickness") {
            float t = 0;
            if (!takeValue(args, i, v) || !talven::cli::parseSingle(v, t) || !(t > 0))
                return fail("grid: --thickness needs a positive number");
            thickness = t;
        } else if (!talven::cli::takeInputFile(a, file, error, "grid")) {
            return fail(error);
        }
    }
    if (file.empty()) return fail("grid: no control point file given");
    std::error_code ec;
    if (!outDir.empty() && !std::filesystem::is_directory(outDir, ec))
        return fail("grid: --out-dir: '" + outDir + "' is not a folder");
    if (!svg.empty() && !talven::cli::parentFolderExists(svg))
        return fail("grid: --svg: the folder of '" + svg + "' does not exist");
    if (!plot3d.empty() && !talven::cli::parentFolderExists(plot3d))
        return fail("grid: --plot3d: the folder of '" + plot3d + "' does not exist");
    for (const auto& [option, path] :
         {std::pair<const char*, const std::string&>{"--foam", foamDir},
          {"--msh", mshPath},
          {"--su2", su2Path}})
        if (!path.empty() && !talven::cli::parentFolderExists(path))
            return fail(std::string("grid: ") + option + ": the folder of '" + path +
                        "' does not exist");

    talven::cli::Session session;
    session.apply(curveOptions);
    talven::Designer& d = session.designer;

    if (!talven::openControlPointFileForBatch(d, file, &error)) return fail("grid: " + error);
    const talven::GridRun run = talven::runGrid(session, curve, nx, ny, mesh);
    if (!run.ok) return fail("grid: " + run.error);
    const talven::GridOutcome& out = run.outcome;

    // The solver exports refuse a grid with bad cells before anything is written.
    talven::ExportGrid exportGrid;
    const bool exporting = !foamDir.empty() || !mshPath.empty() || !su2Path.empty();
    if (exporting && !talven::prepareGridExport(out.grid, d.view(), exportGrid, &error))
        return fail("grid: " + error);

    struct Output {
        std::string path, text;
    };
    std::vector<Output> outputs = {{joinPath(outDir, talven::kGridDatName), out.datText},
                                   {joinPath(outDir, talven::kGridGinName), out.ginText}};
    if (!svg.empty()) outputs.push_back({svg, talven::cli::canvasSvg(d, session.canvas)});
    if (!plot3d.empty()) outputs.push_back({plot3d, talven::plot3dText(out.grid, d.view())});
    for (const Output& o : outputs)
        if (!talven::saveFile(o.path, o.text, &error)) return fail("grid: " + error);
    if (!mshPath.empty() && !talven::writeGmshMesh(exportGrid, mshPath, &error))
        return fail("grid: " + error);
    if (!su2Path.empty() && !talven::writeSu2Mesh(exportGrid, su2Path, &error))
        return fail("grid: " + error);
    if (!foamDir.empty() && !talven::writeFoamCase(exportGrid, thickness, foamDir, &error))
        return fail("grid: " + error);

    const talven::GridQuality& q = run.quality;
    char line[256];
    std::snprintf(line, sizeof line,
                  "cells %d, folded %d, cell angles %.2f to %.2f deg, mean deviation from "
                  "90 deg where the lines leave the curve %.2f deg\n",
                  q.cells, q.folded, q.minAngle, q.maxAngle, q.meanDeviation);
    std::cout << line;
    return 0;
}

const talven::cli::Registration reg{
    {"grid",
     "grid FILE.bez [--curve 1|2] [--kind bezier|lagrange|bspline|nspline|tspline] "
     "[--order TEXT] [--tension TEXT] [--nx N] [--ny N] [--mesh] [--out-dir DIR] "
     "[--svg OUT.svg] [--plot3d OUT.p3d] [--foam DIR] [--msh FILE.msh] [--su2 FILE.su2] "
     "[--thickness T]",
     runGrid}};

}  // namespace
