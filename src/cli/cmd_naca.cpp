// talven-cli naca CODE [--chord C] [--le X,Y] [--out FILE] [--selig]
// Prints the three results of the airfoil dialog and writes the section file that its "Save"
// writes after "Draw" at the start-up view; --selig writes the chord-fraction coordinate list
// for airfoil analysis tools instead. The code is read as the dialog reads it, without the
// blanks around it; the default file name keeps them, as the dialog's "Save" does.
#include <cmath>
#include <iostream>
#include <string>

#include "cli/batch_common.h"
#include "cli/cli.h"
#include "naca/naca_section.h"
#include "platform/text_file.h"

namespace {

using talven::cli::fail;
using talven::cli::parseSingle;
using talven::cli::takeValue;

int runNaca(const talven::cli::Args& args) {
    std::string code, out;
    bool haveCode = false, selig = false;
    float chord = 100, leX = 0, leY = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--chord") {
            if (!takeValue(args, i, v)) return fail("--chord needs a value");
            if (!parseSingle(v, chord) || !(chord > 0))
                return fail("--chord: '" + v + "' is not a positive number");
        } else if (a == "--le") {
            if (!takeValue(args, i, v)) return fail("--le needs a value X,Y");
            const size_t comma = v.find(',');
            if (comma == std::string::npos || !parseSingle(v.substr(0, comma), leX) ||
                !parseSingle(v.substr(comma + 1), leY))
                return fail("--le: '" + v + "' is not a pair of numbers X,Y");
        } else if (a == "--out") {
            if (!takeValue(args, i, out) || out.empty()) return fail("--out needs a file name");
        } else if (a == "--selig") {
            selig = true;
        } else if (!a.empty() && a[0] == '-') {
            return fail("naca: unknown option '" + a + "'");
        } else if (!haveCode) {
            code = a;
            haveCode = true;
        } else {
            return fail("naca: more than one code given ('" + code + "', '" + a + "')");
        }
    }
    if (!haveCode) return fail("naca: no code given");
    const std::string typed = code;
    code = std::string(talven::trimBlanks(typed));
    if (!talven::isNacaCode(code))
        return fail("naca: '" + typed + "' is not a NACA 4- or 5-digit code");
    if (out.empty()) out = typed + ".dat";

    // The results exactly as the dialog's preview computes them.
    talven::NacaSection preview;
    float t = 0, p = 0;
    talven::makeNaca(code, talven::kPreviewScale, talven::kPreviewX0, talven::kPreviewY0, preview,
                     t, p);
    const talven::NacaMeasures r = talven::nacaMeasures(preview, t, p, chord);
    if (!r.finite()) return fail("naca: the chord length is too large");

    std::string contents;
    if (selig) {
        contents = talven::seligText(code);
    } else {
        // "Draw" at the start-up view, then "Save".
        talven::ViewMapping view;
        talven::NacaSection section;
        float t2 = 0, p2 = 0;
        const float scale = static_cast<float>(static_cast<double>(chord) * 30 * view.mappingZoom);
        try {
            talven::makeNaca(code, scale, view.toCanvasX(leX), view.toCanvasY(leY), section, t2,
                             p2);
        } catch (const talven::EvaluationError&) {
            return fail("naca: the leading edge lies beyond the range of canvas coordinates");
        }
        std::string error;
        if (!std::isfinite(scale) || !talven::sectionFinite(section) ||
            !talven::sectionFileText(section, view, contents, &error))
            return fail("naca: the section lies beyond the range of canvas coordinates");
    }
    std::string error;
    if (!talven::saveFile(out, contents, &error)) return fail(error);

    std::cout << "thickness " << talven::measureText(r.thickness) << "\n"
              << "highest " << talven::measureText(r.highest) << "\n"
              << "area " << talven::measureText(r.area) << "\n";
    return 0;
}

const talven::cli::Registration reg{
    {"naca", "naca CODE [--chord C] [--le X,Y] [--out FILE] [--selig]", runNaca}};

}  // namespace
