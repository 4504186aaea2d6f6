/*
 * Reads and writes control point files and ties them to the document, the view and the File menu.
 * A read runs in stages: parseBezText turns the text into BezFileData in world units, applyBezData
 * converts that data to canvas coordinates through a copy of the view and then commits it, and
 * tryReadBez and readBez add file loading, the name adjustments and a second try with ".bez". A
 * write first converts every point through a copy of the view, then bezFileText builds the text
 * and saveFile stores it. The menu, recent-file and batch entry points differ in their dialogs,
 * their messages and when they set bezFileName.
 */
#include "files/control_point_file.h"

#include <cmath>
#include <exception>

#include "files/file_common.h"
#include "platform/number_text.h"
#include "platform/text_file.h"

namespace talven {

using files_detail::endsWithNoCase;
using files_detail::hasExtension;
using files_detail::trimmed;

namespace {

const char* const kBezFilter = "Bezier points (*.bez)|*.bez|All file (*.*)|*.*|";

// The smallest zoom the view mapping works with; a stored zoom below it would collapse every
// point onto the origin.
constexpr float kMinZoom = 1e-7f;

bool finite(float v) {
    return std::isfinite(v);
}

// Puts parsed file contents into the document and the view, with every effect of a successful
// read. Works out everything that can fail first, so that a refusal changes nothing.
bool applyBezData(DesignerHost& host, const BezFileData& data, const std::string& chosenName,
                  std::string* error) {
    CurveSet& doc = host.doc();
    // The view the points will be converted with: the current zoom, possibly adapted to the
    // stored one.
    ViewMapping mapping = host.view();
    mapping.setMappingZoom(doc.zoom);
    // The view is adapted only when the document is at zoom 1 exactly, the file was saved below
    // 0.9 and its first block had points, because the origin shift is built from that block's xmin
    // and ymax.
    const bool adapt = doc.zoom == 1.0f && data.zoom < 0.9f && !data.firstBlockEmpty;
    if (adapt) {
        // The negated test also refuses a NaN zoom.
        if (!(data.zoom >= kMinZoom)) {
            if (error) *error = "the stored zoom is out of range";
            return false;
        }
        const double z = data.zoom;
        // Example: stored zoom 0.5, first-block xmin 10 and ymax 4, with both origins at 5000,
        // give originX 5000 - 3000 - 150 = 1850 and originY 5000 - 3000 + 60 = 2060.
        const float ox = static_cast<float>(mapping.originX - 3000.0 - 30.0 * z * data.xmin);
        const float oy = static_cast<float>(mapping.originY - 3000.0 + 30.0 * z * data.ymax);
        if (!finite(ox) || !finite(oy)) {
            if (error) *error = "a control point is out of range";
            return false;
        }
        mapping.originX = ox;
        mapping.originY = oy;
        mapping.setMappingZoom(data.zoom);
    }
    // Converted points are staged here so that a failure partway leaves the document as it was.
    // Column 0 is unused, matching curve numbers 1..kCurveCount.
    float cx[kMaxPoints][kCurveCount + 1] = {};
    float cy[kMaxPoints][kCurveCount + 1] = {};
    try {
        for (int c = 1; c <= kCurveCount; ++c) {
            for (int i = 0; i < data.count[c]; ++i) {
                cx[i][c] = mapping.toCanvasX(data.x[i][c]);
                cy[i][c] = mapping.toCanvasY(data.y[i][c]);
                // A non-finite result goes to the same handler as any EvaluationError raised by
                // the conversion itself.
                if (!finite(cx[i][c]) || !finite(cy[i][c])) throw EvaluationError("overflow");
            }
        }
    } catch (const EvaluationError&) {
        if (error) *error = "a control point is out of range";
        return false;
    }

    // From here on the read succeeds.
    for (int c = 1; c <= kCurveCount; ++c) {
        doc.ctrlCount[c] = data.count[c];
        for (int i = 0; i < data.count[c]; ++i) {
            doc.ctrlX[i][c] = cx[i][c];
            doc.ctrlY[i][c] = cy[i][c];
        }
    }
    doc.activeCurve = data.lastCurve;
    doc.curvesDrawn = 1;
    // When adapted, the host takes the shifted origin and the stored zoom. Otherwise the live
    // view's zoom is only set back to the document's zoom, the one the points were converted with.
    if (adapt) {
        host.setAxes(mapping.originX, mapping.originY);
        host.setZoom(data.zoom);
    } else {
        host.view().setMappingZoom(doc.zoom);
    }
    host.setCommandEnabled(Command::EditControlPoints, true);
    host.bezFileName() = chosenName;
    // Evaluation runs after the points are committed, so a failure here does not undo them: the
    // table and the canvas are refreshed to show the new points, and false is returned.
    try {
        for (int c = 1; c <= kCurveCount; ++c) host.evaluateCurve(c);
    } catch (const std::exception&) {
        // The points are in place; a curve kind that cannot be evaluated for them (coinciding
        // points, say) ends the read as the other read errors do.
        if (error) *error = "the curves cannot be evaluated with the current curve kind";
        host.refreshPointTable();
        host.redrawCanvas();
        return false;
    }
    host.redrawCanvas();
    // The table shows exactly the points read: rows of points the file does not have go.
    host.refreshPointTable();
    host.selectCurve(1);
    host.setCommandEnabled(Command::SaveControlPoints, true);
    return true;
}

// One attempt at reading `name`.
bool tryReadBez(DesignerHost& host, const std::string& name, const std::string& chosenName,
                std::string* error) {
    // Each stage gives its own reason naming the file tried, so a batch caller can tell a missing
    // file, a malformed one and one out of range apart.
    std::string text;
    if (!loadFile(name, &text)) {
        if (error) *error = "cannot read '" + name + "'";
        return false;
    }
    BezFileData data;
    if (!parseBezText(text, data)) {
        if (error) *error = "'" + name + "' is not a valid control point file";
        return false;
    }
    std::string why;
    if (!applyBezData(host, data, chosenName, &why)) {
        if (error) *error = "'" + name + "': " + why;
        return false;
    }
    return true;
}

// readBezFile without the message: the name adjustments and the second try with ".bez".
bool readBez(DesignerHost& host, std::string& name, std::string* error) {
    // chosen keeps the name as given, for bezFileName, while name is rewritten to each file tried
    // and keeps the last one on failure. Examples: "wing.dat" is read as "wing.bez"; "wing" is
    // tried as is, then as "wing.bez".
    const std::string chosen = name;
    name = bezReadName(name);
    if (tryReadBez(host, name, chosen, error)) return true;
    if (!hasExtension(trimmed(chosen))) {
        name = trimmed(chosen) + ".bez";
        if (tryReadBez(host, name, chosen, error)) return true;
    }
    return false;
}

}  // namespace

bool parseBezText(const std::string& text, BezFileData& out) {
    // out is reset before parsing, so after a refusal it holds the defaults plus whatever was read
    // before the fault.
    out = BezFileData{};
    try {
        FieldReader r(text);
        r.readText();  // the header
        out.zoom = r.readSingle();
        // Exactly kCurveCount blocks are read, in any curve order; present refuses a curve given
        // twice.
        for (int block = 0; block < kCurveCount; ++block) {
            const int16_t c = r.readInt16();
            const int16_t n = r.readInt16();
            if (c < 1 || c > kCurveCount || out.present[c]) return false;
            if (n < 0 || n > kMaxPoints) return false;
            out.present[c] = true;
            out.count[c] = n;
            out.lastCurve = c;
            // Points are stored at their own index, so they may arrive in any order. With seen, n
            // distinct indices below n fill every slot exactly once.
            bool seen[kMaxPoints] = {};
            for (int k = 0; k < n; ++k) {
                const int16_t i = r.readInt16();
                // Every point 0..n-1 exactly once: a repeated index would leave a slot unset.
                if (i < 0 || i >= n || seen[i]) return false;
                seen[i] = true;
                const float x = r.readSingle();
                const float y = r.readSingle();
                out.x[i][c] = x;
                out.y[i][c] = y;
                // xmin and ymax come from the first block in the file, whichever curve it names;
                // applyBezData builds its origin shift from them.
                if (block == 0) {
                    if (x < out.xmin) out.xmin = x;
                    if (y > out.ymax) out.ymax = y;
                    out.firstBlockEmpty = false;
                }
            }
        }
    } catch (const FieldError&) {
        return false;
    }
    return true;
}

// Counts are clamped to 0..kMaxPoints so the loop stays inside the arrays. Curve numbers, counts
// and indices are written through plainText as floats, like the coordinates.
std::string bezFileText(const CurveSet& doc, ViewMapping& view) {
    TextWriter w;
    w.text(doc.bezHeader).endLine();
    w.number(doc.zoom).endLine();
    for (int c = 1; c <= kCurveCount; ++c) {
        int n = doc.ctrlCount[c];
        if (n < 0) n = 0;
        if (n > kMaxPoints) n = kMaxPoints;
        w.text(plainText(static_cast<float>(c))).zone();
        w.text(plainText(static_cast<float>(n))).endLine();
        for (int i = 0; i < n; ++i) {
            const float x = view.toWorldX(doc.ctrlX[i][c]);
            const float y = view.toWorldY(doc.ctrlY[i][c]);
            w.text(plainText(static_cast<float>(i)) + " " + plainText(x) + " " + plainText(y));
            w.endLine();
        }
    }
    return w.contents();
}

// The test uses the trimmed name, but the name is returned untouched unless its ending is swapped:
// " a.DAT " reads "a.bez", while " a.txt " comes back with its blanks.
std::string bezReadName(const std::string& name) {
    std::string t = trimmed(name);
    if (hasExtension(t) && endsWithNoCase(t, "dat")) return t.substr(0, t.size() - 3) + "bez";
    return name;
}

// The result is always trimmed: "wing" becomes "wing.bez", "wing.CNC" becomes "wing.bez" and
// "wing.txt" stays as it is.
std::string bezWriteName(const std::string& name) {
    std::string t = trimmed(name);
    if (!hasExtension(t)) return t + ".bez";
    if (endsWithNoCase(t, "dat") || endsWithNoCase(t, "cnc") || endsWithNoCase(t, "prg"))
        return t.substr(0, t.size() - 3) + "bez";
    return t;
}

bool readBezFile(DesignerHost& host, std::string& name) {
    // The undo step spans both the read and the error box. No reason string is collected, because
    // the box shown is the generic one.
    UndoStep step(host, "Open control points");
    if (readBez(host, name, nullptr)) return true;
    showFileError(host.ui());
    return false;
}

bool applyControlPointData(DesignerHost& host, const BezFileData& data, std::string* error) {
    // The current name is passed on so that applyBezData writes it back unchanged.
    const std::string name = host.bezFileName();
    return applyBezData(host, data, name, error);
}

bool openControlPointFileForBatch(DesignerHost& host, const std::string& path, std::string* error) {
    // A copy is made because readBez rewrites the name it is given.
    std::string name = path;
    return readBez(host, name, error);
}

bool writeBezFile(DesignerHost& host, std::string& name) {
    name = bezWriteName(name);
    const CurveSet& doc = host.doc();
    // Every coordinate must have a number text; a point the mapping cannot express is refused
    // rather than written as a token no reader understands.
    std::string text;
    // The probe is a copy, so the test conversion cannot change the live view. bezFileText sits
    // inside the try, so an EvaluationError it raises takes the same path.
    try {
        ViewMapping probe = host.view();
        for (int c = 1; c <= kCurveCount; ++c) {
            for (int i = 0; i < doc.ctrlCount[c] && i < kMaxPoints; ++i) {
                if (!finite(probe.toWorldX(doc.ctrlX[i][c])) ||
                    !finite(probe.toWorldY(doc.ctrlY[i][c])))
                    throw EvaluationError("overflow");
            }
        }
        text = bezFileText(doc, host.view());
    } catch (const EvaluationError&) {
        files_detail::showWriteError(
            host.ui(), "Cannot write '" + name + "': a control point is out of range.");
        return false;
    }
    std::string error;
    // saveFile fills in its own reason, which is shown as it is.
    if (!saveFile(name, text, &error)) {
        files_detail::showWriteError(host.ui(), error);
        return false;
    }
    return true;
}

void openControlPoints(DesignerHost& host) {
    const std::string folder = host.fileDialogFolder();
    FileDialogResult r = host.ui().fileDialog(
        files_detail::dialogRequest(false, "Open control points", kBezFilter, "bez", folder));
    if (!files_detail::noChoice(r, "*.bez", folder)) {
        host.bezFileName() = r.fileName;
        // The name passed is bezFileName itself. readBez rewrites it to each name tried, and a
        // successful apply sets it back to the chosen name, so after a failure it holds the last
        // name tried.
        if (readBezFile(host, host.bezFileName())) host.documentSaved(host.bezFileName());
    }
    // The canvas is redrawn after a cancelled dialog too; the folder is remembered only for a
    // chosen file, after the redraw.
    host.redrawCanvas();
    if (!files_detail::noChoice(r, "*.bez", folder)) rememberDialogFolder(host, r);
}

bool openControlPointFile(DesignerHost& host, const std::string& name) {
    host.bezFileName() = name;
    // As in openControlPoints, bezFileName ends as the given name on success and as the last name
    // tried on failure.
    const bool ok = readBezFile(host, host.bezFileName());
    if (ok) host.documentSaved(host.bezFileName());
    host.redrawCanvas();
    return ok;
}

void saveControlPoints(DesignerHost& host) {
    const std::string folder = host.fileDialogFolder();
    FileDialogResult r = host.ui().fileDialog(
        files_detail::dialogRequest(true, "Save control points", kBezFilter, "bez", folder));
    // Unlike opening, a cancelled save neither redraws nor remembers the folder.
    if (!files_detail::noChoice(r, "*.bez", folder)) {
        host.bezFileName() = r.fileName;
        if (writeBezFile(host, host.bezFileName())) host.documentSaved(host.bezFileName());
        host.redrawCanvas();
        rememberDialogFolder(host, r);
    }
}

}  // namespace talven
