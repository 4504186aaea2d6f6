// talven-cli naca CODE [--chord C] [--le X,Y] [--out FILE] [--selig]
// Prints the three results of the airfoil dialog and writes the section file that its "Save"
// writes after "Draw" at the start-up view; --selig writes the chord-fraction coordinate list
// for airfoil analysis tools instead. The code is read as the dialog reads it, without the
// blanks around it; the default file name keeps them, as the dialog's "Save" does.
#include <iostream>
#include <string>

#include "cli/batch_common.h"
#include "cli/cli.h"
#include "naca/naca_batch.h"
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
    if (out.empty()) out = code + ".dat";  // the name keeps the blanks as typed

    talven::NacaRun run;
    std::string why;
    if (!talven::nacaForBatch(code, chord, leX, leY, !selig, run, &why))
        return fail("naca: " + why);
    const std::string contents = selig ? talven::seligText(run.code) : run.fileText;
    const talven::NacaMeasures& r = run.measures;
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
