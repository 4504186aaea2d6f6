// talven-cli eval [--kind K] [--order TEXT] [--tension TEXT] X,Y X,Y ...
// Places the points (world units) as curve 1 of a fresh document at the start-up view,
// evaluates it as the designer does and prints the 101 evaluated points in world units.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "cli/cli.h"
#include "kernel/curve_document.h"
#include "kernel/world_curve.h"

namespace {

using talven::cli::fail;

// A whole text as a finite single; false for anything else ("12abc", "", "1e39").
bool parseSingle(const std::string& text, float& value) {
    if (text.empty() || text.find_first_of(" \t\n\r") != std::string::npos) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    value = static_cast<float>(v);
    return std::isfinite(value);
}

bool parsePoint(const std::string& text, float& x, float& y) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    return parseSingle(text.substr(0, comma), x) && parseSingle(text.substr(comma + 1), y);
}

int runEval(const talven::cli::Args& args) {
    talven::EvalInputs in;  // the start-up boxes: Bezier, order "3", tension "10"
    float xs[talven::kMaxPoints], ys[talven::kMaxPoints];
    int count = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--kind" || a == "--order" || a == "--tension") {
            if (i + 1 >= args.size()) return fail("eval: " + a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--kind") {
                const int kind = talven::curveKindIndex(v);
                if (kind < 0)
                    return fail("eval: unknown kind '" + v +
                                "' (bezier, lagrange, bspline, nspline or tspline)");
                in.kinds = talven::kindBoxesOf(kind);
            } else if (a == "--order") {
                in.orderText = v;
            } else {
                in.tensionText = v;
            }
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            return fail("eval: unknown option '" + a + "'");
        } else {
            float x, y;
            if (!parsePoint(a, x, y)) return fail("eval: '" + a + "' is not a point X,Y");
            if (count >= talven::kMaxPoints)
                return fail("eval: more than " + std::to_string(talven::kMaxPoints) + " points");
            xs[count] = x;
            ys[count] = y;
            ++count;
        }
    }
    if (count == 0) return fail("eval: no points given");

    float cx[talven::kSegments + 1], cy[talven::kSegments + 1];
    const talven::EvalOutcome outcome = talven::evaluateWorldCurve(xs, ys, count, in, cx, cy);
    if (outcome.orderText) std::cerr << "order: " << *outcome.orderText << "\n";
    std::string text;
    char line[64];
    for (int i = 0; i <= talven::kSegments; ++i) {
        std::snprintf(line, sizeof line, "%.9g %.9g\n", cx[i], cy[i]);
        text += line;
    }
    std::cout << text;
    return 0;
}

const talven::cli::Registration reg{
    {"eval",
     "eval [--kind bezier|lagrange|bspline|nspline|tspline] [--order TEXT] "
     "[--tension TEXT] X,Y X,Y ...",
     runEval}};

}  // namespace
