// talven-cli props FILE.bez [--data D.dat] [--curve 1|2] [--kind K] [--order T] [--tension T]
// Opens the control point file and then the data file as the menus do, makes the chosen curve
// active, evaluates, and prints every box of the "Calculation" dialog that "Calculate" filled:
// its key, one blank, and its text exactly as the dialog shows it.
#include <iostream>
#include <string>

#include "cli/batch_common.h"
#include "cli/cli.h"
#include "files/control_point_file.h"
#include "files/data_file.h"

namespace {

using talven::cli::fail;

// The keys in print order with their boxes: Text1 (false) or Text2 (true) and the index.
struct Key {
    const char* name;
    bool text2;
    int index;
};
const Key kKeys[] = {
    {"area1", false, 0},        {"area2", false, 1},     {"area", false, 2},
    {"length1", false, 10},     {"length2", false, 9},   {"length", false, 8},
    {"ydim", false, 4},         {"xdim", false, 5},      {"xmax", true, 0},
    {"ymax", true, 1},          {"xmin", true, 2},       {"ymin", true, 3},
    {"xavg", true, 4},          {"yavg", true, 5},       {"data-area", false, 7},
    {"data-length", false, 11}, {"data-ydim", false, 6}, {"data-xdim", false, 3},
    {"data-xmax", true, 11},    {"data-ymax", true, 10}, {"data-xmin", true, 9},
    {"data-ymin", true, 8},     {"data-xavg", true, 7},  {"data-yavg", true, 6},
};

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
    d.selectCurve(curve);
    try {
        for (int c = 1; c <= talven::kCurveCount; ++c) d.evaluateCurve(c);
    } catch (const std::exception& e) {
        return fail(std::string("props: the curves cannot be evaluated: ") + e.what());
    }

    const talven::PropertyTexts t = session.wb.calculation.curveProperties();
    for (const Key& k : kKeys) {
        const auto& text = k.text2 ? t.text2[k.index] : t.text1[k.index];
        if (text) std::cout << k.name << ' ' << *text << '\n';
    }
    if (t.failed) return fail("props: a property is out of range; the boxes above were computed");
    return 0;
}

const talven::cli::Registration reg{
    {"props",
     "props FILE.bez [--data D.dat] [--curve 1|2] [--kind bezier|lagrange|bspline|nspline|tspline] "
     "[--order TEXT] [--tension TEXT]",
     runProps}};

}  // namespace
