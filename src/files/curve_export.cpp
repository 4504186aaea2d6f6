/*
 * Turns the document's evaluated curve points into numbered text records and saves them to a file
 * the user picks. exportCurves asks for a scale factor with parseScaleFactor, opens the save
 * dialog and maps the chosen name with exportName. It then builds the whole text with exportText
 * and only after that saves it, so a range failure never touches the file. exportText wraps
 * exportLines so that an EvaluationError thrown by the view mapping becomes a plain false.
 * pointListText uses the same dataRecord layout for other point lists.
 */
#include "files/curve_export.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "files/control_point_file.h"
#include "files/file_common.h"
#include "platform/number_text.h"
#include "platform/text_file.h"

namespace talven {

using files_detail::endsWithNoCase;
using files_detail::hasExtension;
using files_detail::trimmed;

namespace {

const char* const kDataFilter =
    "Data file (*.dat)|*.dat|Text file (*.txt)|*.txt|All file (*.*)|*.*|";
const char* const kCoordinatePattern = "######0.0######";

bool exportLines(const CurveSet& doc, ViewMapping& view, float scale, std::string& out);

}  // namespace

// Only the characters listed below may appear, and strtod must consume the whole trimmed text. For
// example "1e3" gives 1000, while "" and "1.5x" give nothing, and a value whose float comes out
// infinite is refused.
std::optional<float> parseScaleFactor(const std::string& text) {
    std::string t = trimmed(text);
    if (t.empty()) return std::nullopt;
    // Plain decimal and exponent forms only (no "inf", "nan" or hexadecimal).
    for (char ch : t) {
        if (!((ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.' || ch == 'e' ||
              ch == 'E'))
            return std::nullopt;
    }
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The character filter alone lets through text such as "1-2", where strtod stops after "1"; an
    // end pointer short of the text's end rejects it.
    if (end != t.c_str() + t.size()) return std::nullopt;
    const float f = static_cast<float>(v);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

std::string exportName(const std::string& name) {
    std::string t = trimmed(name);
    // The "bez" test ignores case and needs a dot in the last path component: "curve.BEZ" becomes
    // "curve.dat", while "curvebez" with no dot is kept as it is.
    if (hasExtension(t) && endsWithNoCase(t, "bez")) return t.substr(0, t.size() - 3) + "dat";
    return t;
}

std::string dataRecord(int number, float x, float y) {
    return plainText(static_cast<float>(number)) + " " + formatPattern(x, kCoordinatePattern) +
           " " + formatPattern(y, kCoordinatePattern);
}

std::string pointListText(const std::vector<float>& xs, const std::vector<float>& ys) {
    TextWriter w;
    int number = 0;
    // Runs to the shorter list. The number counts only written records, so skipping a non-finite
    // point leaves no gap: points 0, bad, 2 are written as 0 and 1.
    for (size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) continue;
        w.text(dataRecord(number, xs[i], ys[i]));
        w.endLine();
        ++number;
    }
    return w.release();
}

bool exportText(const CurveSet& doc, ViewMapping& view, float scale, std::string& out) {
    try {
        return exportLines(doc, view, scale, out);
    } catch (const EvaluationError&) {
        return false;  // a point the mapping cannot express in world units
    }
}

namespace {

bool exportLines(const CurveSet& doc, ViewMapping& view, float scale, std::string& out) {
    TextWriter w;
    // While curvesDrawn is not 1 nothing is written, and the result is an empty text with true.
    if (doc.curvesDrawn == 1) {
        int number = 0;
        const int segments = std::min<int>(doc.segments, kSegments);
        for (int c = 1; c <= kCurveCount; ++c) {
            if (doc.ctrlCount[c] <= 1) continue;
            for (int k = 0; k <= segments; ++k) {
                // Curve 1 is read forwards and curve 2 backwards; with 4 segments curve 2 is read
                // at j = 4, 3, 2, 1, 0.
                const int j = c == 1 ? k : segments - k;
                const float x = scale * view.toWorldX(doc.curveX[j][c]);
                const float y = scale * view.toWorldY(doc.curveY[j][c]);
                // One overflowing scaled value ends the whole export. out is assigned only at the
                // end, so it keeps its old contents on false.
                if (!std::isfinite(x) || !std::isfinite(y)) return false;
                w.text(dataRecord(number, x, y));
                w.endLine();
                ++number;
            }
        }
    }
    out = w.contents();
    return true;
}

}  // namespace

bool exportCurves(DesignerHost& host) {
    Ui& ui = host.ui();
    const std::optional<float> scale =
        parseScaleFactor(ui.inputBox("Please enter scale factor (1)", "Scale factor", ""));
    if (!scale) return false;
    const std::string folder = host.fileDialogFolder();
    FileDialogResult r = ui.fileDialog(
        files_detail::dialogRequest(true, "Save as data file", kDataFilter, "dat", folder));
    bool written = false;
    if (!files_detail::noChoice(r, "*.dat", folder)) {
        const std::string name = exportName(r.fileName);
        std::string text;
        std::string error;
        if (!exportText(host.doc(), host.view(), *scale, text)) {
            files_detail::showWriteError(
                ui, "Cannot write '" + name + "': a scaled coordinate is out of range.");
        } else if (!saveFile(name, text, &error)) {
            files_detail::showWriteError(ui, error);
        } else {
            written = true;
        }
        // The folder is remembered after every real choice, even when the write failed.
        rememberDialogFolder(host, r);
    }
    return written;
}

void saveCurvesAsDataFile(DesignerHost& host) {
    // The result is not needed here; the canvas is redrawn whether or not a file was written.
    exportCurves(host);
    host.redrawCanvas();
}

}  // namespace talven
