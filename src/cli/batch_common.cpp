/*
 * Parses the arguments the batch commands share and builds their SVG picture. Each take function
 * reads args[i] and moves i past any value it uses. The option takers return true whenever they
 * recognise their option, even when its value is bad, and report the fault through error. A caller
 * must therefore check error as well as the result. canvasSvg frames the view rectangle, adds the
 * zero axes, then appends the recorded drawing.
 */
#include "cli/batch_common.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "kernel/world_curve.h"

namespace talven::cli {

int kindIndex(const std::string& name) {
    return curveKindIndex(name);
}

bool takeValue(const Args& args, size_t& i, std::string& value) {
    // The bound is checked before the increment, so an option at the end never reads past args. On
    // failure i is left unchanged.
    if (i + 1 >= args.size()) return false;
    value = args[++i];
    return true;
}

bool takeCurveNumber(const Args& args, size_t& i, int& curve, std::string& error,
                     const std::string& command) {
    // Past this point the result is always true. On a missing or wrong value, curve keeps its old
    // value and error carries the message.
    if (args[i] != "--curve") return false;
    std::string v;
    if (!takeValue(args, i, v))
        error = command + ": --curve needs 1 or 2";
    else if (v != "1" && v != "2")
        error = command + ": --curve: '" + v + "' is not 1 or 2";
    else
        curve = v[0] - '0';
    return true;
}

bool takeInputFile(const std::string& arg, std::string& file, std::string& error,
                   const std::string& command) {
    // A lone "-" is not caught here, so it is taken as a file name.
    if (arg.size() > 1 && arg[0] == '-') {
        error = command + ": unknown option '" + arg + "'";
        return false;
    }
    if (!file.empty()) {
        error = command + ": more than one file given ('" + file + "', '" + arg + "')";
        return false;
    }
    file = arg;
    return true;
}

bool parseSingle(const std::string& text, float& value) {
    // Blanks anywhere are refused because strtod would skip leading ones. end must then reach the
    // text's end, so "12abc" fails.
    if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    // A finite double can still overflow a float, as 1e39 does, so the narrowed value is checked
    // again.
    value = static_cast<float>(v);
    return std::isfinite(value);
}

bool parseWhole(const std::string& text, int lo, int hi, int& value) {
    // Six digits at most keep v below 1000000, so the sum cannot overflow an int. Signs and blanks
    // fail the digit test.
    if (text.empty() || text.size() > 6) return false;
    int v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        v = v * 10 + (ch - '0');
    }
    if (v < lo || v > hi) return false;
    value = v;
    return true;
}

bool takeCurveOption(const Args& args, size_t& i, CurveOptions& options, std::string& error,
                     const std::string& command) {
    const std::string& a = args[i];
    if (a != "--kind" && a != "--order" && a != "--tension") return false;
    std::string v;
    if (!takeValue(args, i, v)) {
        error = command + ": " + a + " needs a value";
        return true;
    }
    if (a == "--kind") {
        // An unrecognised name stores a negative kind and fills error; the option still counts as
        // taken.
        options.kind = kindIndex(v);
        if (options.kind < 0)
            error = command + ": unknown kind '" + v +
                    "' (bezier, lagrange, bspline, nspline or tspline)";
    } else if (a == "--order") {
        options.hasOrder = true;
        // Order and tension are kept as their raw text and are not checked here.
        options.order = v;
    } else {
        options.hasTension = true;
        options.tension = v;
    }
    return true;
}

std::string canvasSvg(Designer& designer, const RecordingCanvas& canvas) {
    const CurveSet& doc = designer.doc();
    const float l = doc.viewLeft, t = doc.viewTop, r = doc.viewRight, b = doc.viewBottom;
    // The four edges of the view rectangle use colour index 0. They come first, so the recorded
    // drawing lies over them.
    std::vector<Primitive> items = {
        {Primitive::Line, l, t, r, t, 0},
        {Primitive::Line, r, t, r, b, 0},
        {Primitive::Line, r, b, l, b, 0},
        {Primitive::Line, l, b, l, t, 0},
    };
    // Each zero axis is added only while visible, in colour index 8, before the recorded
    // primitives.
    if (designer.line_x0.visible())
        items.push_back({Primitive::Line, designer.line_x0.x1(), designer.line_x0.y1(),
                         designer.line_x0.x2(), designer.line_x0.y2(), 8});
    if (designer.line_y0.visible())
        items.push_back({Primitive::Line, designer.line_y0.x1(), designer.line_y0.y1(),
                         designer.line_y0.x2(), designer.line_y0.y2(), 8});
    items.insert(items.end(), canvas.items.begin(), canvas.items.end());
    return renderSvg(items, l, t, r, b);
}

bool parentFolderExists(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A bare name has an empty parent, which counts as the current folder. The error_code overload
    // makes a failing check return false rather than throw.
    return parent.empty() || std::filesystem::is_directory(parent, ec);
}

}  // namespace talven::cli
