/*
 * Reads point files into the data shape drawn on the canvas and fits the view to them. readData
 * loads the text and parseDataText splits it into x and y lists. loadDataPoints then checks the
 * count and asks fitDataView for a zoom, an origin and canvas points. Only when all of this
 * succeeds does it replace the shape and change the host's view and the document's world limits,
 * so a failure at any earlier step leaves everything as it was. readDataFile and
 * openDataFileForBatch differ only in how a failure is reported. closeDataFile clears the loaded
 * flag, and drawshape draws only while that flag is 1.
 */
#include "files/data_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "files/control_point_file.h"
#include "files/file_common.h"
#include "platform/text_file.h"

namespace talven {

namespace {

const char* const kDataFilter =
    "Data file (*.dat)|*.dat|Text file (*.txt)|*.txt|All file (*.*)|*.*|";

// shapeLast is a 16-bit index.
constexpr size_t kMaxDataPoints = INT16_MAX;

// A fitted zoom below this is refused rather than letting the view collapse to almost nothing.
constexpr float kMinZoom = 1e-7f;

bool finite(float v) {
    return std::isfinite(v);
}

bool convertPoints(const CurveSet& doc, const std::vector<float>& xs, const std::vector<float>& ys,
                   size_t n, DataView& out);

// error may be null; readDataFile passes null and shows one generic message instead.
bool readData(DesignerHost& host, const std::string& name, std::string* error) {
    std::string text;
    if (!loadFile(name, &text)) {
        if (error) *error = "cannot read '" + name + "'";
        return false;
    }
    std::vector<float> xs, ys;
    if (!parseDataText(text, xs, ys)) {
        if (error) *error = "'" + name + "' is not a valid data file";
        return false;
    }
    return loadDataPoints(host, name, xs, ys, error);
}

}  // namespace

bool loadDataPoints(DesignerHost& host, const std::string& name, const std::vector<float>& xs,
                    const std::vector<float>& ys, std::string* error) {
    // Lists of unequal length or beyond the cap are refused before anything is changed.
    if (xs.size() != ys.size() || xs.size() > kMaxDataPoints) {
        if (error) *error = "'" + name + "' holds more points than a data file can";
        return false;
    }
    CurveSet& doc = host.doc();
    DataView v;
    // The fit runs into a local DataView first, so a refused fit leaves the shape, the view and
    // the document untouched.
    if (!fitDataView(doc, xs, ys, v)) {
        if (error) *error = "'" + name + "': the points cannot be fitted into the view";
        return false;
    }

    // The read succeeds: replace the plot and the view.
    DataShape& shape = host.dataShape();
    const size_t n = v.canvasX.size();
    shape.shapeX = std::move(v.canvasX);
    shape.shapeY = std::move(v.canvasY);
    // The arrays stay two entries longer than the number of points.
    shape.shapeX.resize(n + 2, 0.0f);
    shape.shapeY.resize(n + 2, 0.0f);
    // shapeLast is the index of the last point, so drawshape draws shapeLast segments; n is at
    // least 1 here because fitDataView refuses an empty set.
    shape.shapeLast = static_cast<int16_t>(n - 1);
    doc.dataLoaded = 1;
    host.dataFileName() = name;
    host.setCommandEnabled(Command::EditData, true);
    host.setAxes(v.originX, v.originY);
    host.setZoom(v.zoom);
    // Curve 1 is selected only when the fitted zoom was applied, not when the view was merely
    // centred.
    if (v.zoomed) host.selectCurve(1);
    doc.worldXMin = v.worldXMin;
    doc.worldXMax = v.worldXMax;
    doc.worldYMax = v.worldYMax;
    doc.worldYMin = v.worldYMin;
    host.redrawCanvas();
    host.setCommandEnabled(Command::Fit, true);
    return true;
}

bool parseDataText(const std::string& text, std::vector<float>& xs, std::vector<float>& ys) {
    xs.clear();
    ys.clear();
    try {
        FieldReader r(text);
        // Each record is three fields. A record cut short throws FieldError, and the whole parse
        // fails with the lists partly filled.
        while (!r.atEnd()) {
            // The check comes before reading, so the 32768th record makes the parse fail.
            if (xs.size() >= kMaxDataPoints) return false;
            r.readNumber();  // the point number, not used
            const float x = r.readSingle();
            const float y = r.readSingle();
            xs.push_back(x);
            ys.push_back(y);
        }
    } catch (const FieldError&) {
        return false;
    }
    return true;
}

bool fitDataView(const CurveSet& doc, const std::vector<float>& xs, const std::vector<float>& ys,
                 DataView& out) {
    out = DataView{};
    const size_t n = std::min(xs.size(), ys.size());
    if (n == 0) return false;  // nothing to fit the view to
    float xmax = -9999999.0f, ymax = -9999999.0f, xmin = 9999999.0f, ymin = 9999999.0f;
    for (size_t i = 0; i < n; ++i) {
        if (xs[i] > xmax) xmax = xs[i];
        if (ys[i] > ymax) ymax = ys[i];
        if (xs[i] < xmin) xmin = xs[i];
        if (ys[i] < ymin) ymin = ys[i];
    }
    const float dx = xmax - xmin;
    const float dy = ymax - ymin;
    // The sum is taken in double, so two large floats cannot overflow before halving.
    const float cx = static_cast<float>((static_cast<double>(xmax) + xmin) / 2);
    const float cy = static_cast<float>((static_cast<double>(ymax) + ymin) / 2);
    // An extent can overflow even when every point is finite, for example xmax near the float
    // maximum with xmin near its negative.
    if (!finite(dx) || !finite(dy)) return false;

    const float width = doc.viewRight - doc.viewLeft;
    const float height = doc.viewBottom - doc.viewTop;
    const float centreX = doc.viewLeft + width / 2;
    const float centreY = doc.viewTop + height / 2;

    float z = 1;
    // Small sets are enlarged and large ones shrunk. For dx = 10 and dy = 20, z = min(20, 10) =
    // 10. Extents between 50 and 200 keep z = 1, and dx = 400 gives z = 0.5.
    if (dx < 50 && dy < 50) {
        // A single point or a flat small set has no extent to enlarge.
        if (dx == 0 || dy == 0) return false;
        z = std::min(static_cast<float>(200.0 / dx), static_cast<float>(200.0 / dy));
    }
    if (dx > 200) z = std::min(z, static_cast<float>(200.0 / dx));
    if (dy > 200) z = std::min(z, static_cast<float>(200.0 / dy));
    if (!finite(z) || z < kMinZoom) return false;

    // Zooms between 0.9 and 4 are treated as 1 with the origin at the view centre. For example dx
    // = dy = 60 keeps z = 1.
    out.zoomed = z < 0.9f || z > 4.0f;
    if (out.zoomed) {
        out.zoom = z;
        // Computed in double; the finiteness test below refuses an origin that does not fit a
        // float.
        out.originX = static_cast<float>(centreX - 30.0 * z * cx);
        out.originY = static_cast<float>(centreY + 30.0 * z * cy);
    } else {
        out.zoom = 1;
        out.originX = centreX;
        out.originY = centreY;
    }
    if (!finite(out.originX) || !finite(out.originY)) return false;

    try {
        return convertPoints(doc, xs, ys, n, out);
    } catch (const EvaluationError&) {
        return false;  // a point or a limit beyond what a single holds
    }
}

namespace {

bool convertPoints(const CurveSet& doc, const std::vector<float>& xs, const std::vector<float>& ys,
                   size_t n, DataView& out) {
    ViewMapping m;
    m.originX = out.originX;
    m.originY = out.originY;
    // The mapping is built from the fitted values, not the host's current view, so nothing on the
    // host changes yet.
    m.setMappingZoom(out.zoom);
    out.canvasX.resize(n);
    out.canvasY.resize(n);
    for (size_t i = 0; i < n; ++i) {
        out.canvasX[i] = m.toCanvasX(xs[i]);
        out.canvasY[i] = m.toCanvasY(ys[i]);
        if (!finite(out.canvasX[i]) || !finite(out.canvasY[i])) return false;
    }
    // The world limits are those of the canvas edges under the new mapping.
    out.worldXMin = m.toWorldX(doc.viewLeft);
    out.worldXMax = m.toWorldX(doc.viewRight);
    out.worldYMax = m.toWorldY(doc.viewTop);
    out.worldYMin = m.toWorldY(doc.viewBottom);
    return finite(out.worldXMin) && finite(out.worldXMax) && finite(out.worldYMax) &&
           finite(out.worldYMin);
}

}  // namespace

bool readDataFile(DesignerHost& host, const std::string& name) {
    if (readData(host, name, nullptr)) return true;
    showFileError(host.ui());
    return false;
}

bool openDataFileForBatch(DesignerHost& host, const std::string& path, std::string* error) {
    return readData(host, path, error);
}

void openDataFile(DesignerHost& host) {
    const std::string folder = host.fileDialogFolder();
    FileDialogResult r = host.ui().fileDialog(
        files_detail::dialogRequest(false, "Open data file", kDataFilter, "dat", folder));
    // dataFileName is set before the read, so it holds the chosen name even when the read fails.
    if (!files_detail::noChoice(r, "*.dat", folder)) {
        host.dataFileName() = r.fileName;
        readDataFile(host, r.fileName);
    }
    host.redrawCanvas();
    // The folder is remembered only for a real choice, and only after the redraw.
    if (!files_detail::noChoice(r, "*.dat", folder)) rememberDialogFolder(host, r);
}

void closeDataFile(DesignerHost& host) {
    CurveSet& doc = host.doc();
    doc.dataLoaded = 0;
    host.setCommandEnabled(Command::Fit, false);
    // While curves are drawn the view is kept, so they stay where they are; otherwise it returns
    // to zoom 1 and the home origin.
    if (doc.curvesDrawn != 1) {
        host.setZoom(1);
        host.setAxes(doc.homeOriginX, doc.homeOriginY);
    }
    host.redrawCanvas();
}

void closeDataFileCommand(DesignerHost& host) {
    closeDataFile(host);
    // closeDataFile alone leaves "Edit data file" enabled; only the command disables it.
    host.setCommandEnabled(Command::EditData, false);
}

void drawshape(DesignerHost& host) {
    if (host.doc().dataLoaded != 1) return;
    const DataShape& s = host.dataShape();
    Canvas& canvas = host.canvas();
    const size_t have = std::min(s.shapeX.size(), s.shapeY.size());
    // Segment i joins points i and i + 1; the size check keeps index i + 1 inside both arrays
    // before either is read.
    for (int i = 0; i < s.shapeLast; ++i) {
        if (static_cast<size_t>(i) + 1 >= have) {
            host.ui().messageBox("Error in sub : drawshape", "Error", msg::kExclamation);
            return;
        }
        canvas.line(s.shapeX[i], s.shapeY[i], s.shapeX[i + 1], s.shapeY[i + 1], 12);
    }
}

}  // namespace talven
