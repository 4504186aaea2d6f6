// talven-cli airfoil FILE [--points N] [--chord C] [--le X,Y] [--out FIT.bez] [--data OUT.dat]
// Reads an airfoil coordinate file (Selig or Lednicer), places it at chord C with its leading
// edge at (X, Y) and loads it as "Open airfoil coordinates..." does, fits both surfaces as
// "Fit airfoil..." does, and prints the RMS and the largest distance of each surface's placed
// points to the curves as the control point file holds them, as fractions of the chord:
//   upper rms R / upper max D / lower rms R / lower max D
// --out writes the curves as "Save control points" does; --data the placed outline as a data
// file (running point number, x, y in world units).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/airfoil_fit.h"
#include "cli/batch_common.h"
#include "cli/cli.h"
#include "files/airfoil_file.h"
#include "files/control_point_file.h"
#include "files/curve_export.h"
#include "platform/text_file.h"

namespace {

using talven::cli::fail;
using talven::cli::takeValue;

bool parseNumber(const std::string& text, double& value) {
    float f = 0;
    if (!talven::cli::parseSingle(text, f)) return false;
    value = f;
    return true;
}

std::string numberText(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", v + 0.0);
    return text;
}

int runAirfoil(const talven::cli::Args& args) {
    std::string file, out, data, error, v;
    int points = talven::kAirfoilFitDefaultPoints;
    talven::AirfoilPlacement placement;  // chord 100, leading edge (0, 0)
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--points") {
            if (!takeValue(args, i, v) ||
                !talven::cli::parseWhole(v, talven::kAirfoilFitMinPoints,
                                         talven::kAirfoilFitMaxPoints, points))
                return fail("airfoil: --points needs a whole number from 4 to 13");
        } else if (a == "--chord") {
            if (!takeValue(args, i, v) || !parseNumber(v, placement.chord) ||
                !(placement.chord > 0))
                return fail("airfoil: --chord needs a positive number");
        } else if (a == "--le") {
            const size_t comma = takeValue(args, i, v) ? v.find(',') : std::string::npos;
            if (comma == std::string::npos ||
                !parseNumber(v.substr(0, comma), placement.leadingEdgeX) ||
                !parseNumber(v.substr(comma + 1), placement.leadingEdgeY))
                return fail("airfoil: --le needs the leading edge as X,Y");
        } else if (a == "--out") {
            if (!takeValue(args, i, out) || out.empty())
                return fail("airfoil: --out needs a file name");
        } else if (a == "--data") {
            if (!takeValue(args, i, data) || data.empty())
                return fail("airfoil: --data needs a file name");
        } else if (!talven::cli::takeInputFile(a, file, error, "airfoil")) {
            return fail(error);
        }
    }
    if (file.empty()) return fail("airfoil: no coordinate file given");
    for (const std::string* name : {&out, &data})
        if (!name->empty() && !talven::cli::parentFolderExists(*name))
            return fail("airfoil: the folder of '" + *name + "' does not exist");
    if (!out.empty() && out == data) return fail("airfoil: --out and --data name the same file");

    talven::cli::Session session;
    talven::Designer& d = session.designer;
    talven::AirfoilCoordinates placed;
    if (!talven::loadAirfoilFile(d, file, placement, placed, &error))
        return fail("airfoil: " + error);
    talven::AirfoilFitDialog& dlg = session.wb.airfoilFit;
    dlg.setAirfoil(placed);
    dlg.txt_points.setText(std::to_string(points));
    dlg.cmd_fit.click();
    if (!dlg.lastReport().ok) return fail("airfoil: " + dlg.lastReport().message);

    // The curves as the control point file holds them, read back from its text.
    const std::string bezText = talven::bezFileText(d.doc(), d.view());
    talven::BezFileData written;
    if (!talven::parseBezText(bezText, written))
        return fail("airfoil: the fitted curves cannot be written");
    talven::AirfoilSurfaceFit measured[2];
    const std::vector<talven::AirfoilPoint>* surfaces[2] = {&placed.upper, &placed.lower};
    for (int c = 1; c <= 2; ++c) {
        std::vector<talven::AirfoilPoint> control;
        for (int i = 0; i < written.count[c]; ++i)
            control.push_back({written.x[i][c], written.y[i][c]});
        if (!talven::measureSurface(
                control, *surfaces[c - 1],
                c == 1 ? talven::AirfoilSide::Upper : talven::AirfoilSide::Lower, measured[c - 1]))
            return fail("airfoil: the fitted curves cannot be measured");
    }

    std::vector<float> xs, ys;
    for (const talven::AirfoilPoint& p : placed.outline) {
        xs.push_back(static_cast<float>(p.x));
        ys.push_back(static_cast<float>(p.y));
    }
    const std::string dataText = talven::pointListText(xs, ys);
    if (!data.empty() && !talven::saveFile(data, dataText, &error))
        return fail("airfoil: " + error);
    if (!out.empty() && !talven::saveFile(out, bezText, &error)) {
        if (!data.empty()) std::filesystem::remove(data);  // no partial output
        return fail("airfoil: " + error);
    }
    const double chord = placement.chord;
    std::cout << "upper rms " << numberText(measured[0].rms / chord) << "\nupper max "
              << numberText(measured[0].maxDistance / chord) << "\nlower rms "
              << numberText(measured[1].rms / chord) << "\nlower max "
              << numberText(measured[1].maxDistance / chord) << '\n';
    return 0;
}

const talven::cli::Registration reg{
    {"airfoil", "airfoil FILE [--points N] [--chord C] [--le X,Y] [--out FIT.bez] [--data OUT.dat]",
     runAirfoil}};

}  // namespace
