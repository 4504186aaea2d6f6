/*
 * Builds DXF entities from the document and writes them as a drawing with dxflib. buildEntities
 * chooses one form for both curves from the kind boxes in EvalInputs. For each curve with at least
 * two control points it emits the curve and then its control polygon, all mapped to world units.
 * writeDxf writes the sections into a temporary file beside the target, checks that the file ends
 * with its EOF record, syncs it and renames it over the target. saveCurvesAsDxf ties together the
 * dialog, the name, the build and the write, and reports each failure in a message box.
 */
#include "files/dxf_export.h"

#include <dl_dxf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "files/control_point_file.h"
#include "files/file_common.h"

namespace talven {

namespace {

const char* const kDxfFilter = "DXF drawing (*.dxf)|*.dxf|All file (*.*)|*.*|";
const char* const kControlLayer = "CONTROL";

// AutoCAD colour numbers of the layers: curve 1 black/white as on the canvas, curve 2 blue,
// the control polygons grey.
constexpr int kCurveColor[3] = {0, 7, 5};
constexpr int kControlColor = 8;

enum class Form { Bezier, BSpline, Polyline };

// Which of the evaluation's branches wrote the curve's points: the Bezier box before the
// Lagrange box before the group of the other three, in which the N-spline and T-spline run
// after the B-spline and so decide the points when checked with it.
Form curveForm(const KindBoxes& kinds) {
    if (kinds.bezier) return Form::Bezier;
    if (kinds.lagrange || kinds.nspline || kinds.tspline) return Form::Polyline;
    if (kinds.bspline) return Form::BSpline;
    return Form::Polyline;  // none checked: the points as the last evaluation left them
}

bool finitePoint(const DxfPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool buildEntities(const CurveSet& doc, ViewMapping& view, const EvalInputs& in,
                   std::vector<DxfEntity>& out) {
    out.clear();
    const Form form = curveForm(in.kinds);
    // The segment count is clamped to the bounds of the curve arrays; the control point count is
    // clamped the same way below.
    const int segments = std::clamp<int>(doc.segments, 0, kSegments);
    for (int c = 1; c <= kCurveCount; ++c) {
        const int count = std::min<int>(doc.ctrlCount[c], kMaxPoints);
        if (count < 2) continue;
        const int n = count - 1;
        std::vector<DxfPoint> control;
        for (int i = 0; i < count; ++i)
            control.push_back({view.toWorldX(doc.ctrlX[i][c]), view.toWorldY(doc.ctrlY[i][c])});

        DxfEntity curve;
        curve.layer = "CURVE" + std::to_string(c);
        // The order is asked for only for a B-spline; an order below 2 falls through to the
        // polyline branch.
        const int order = form == Form::BSpline ? bsplineOrder(in.orderText, n) : 0;
        if (form == Form::Bezier || order >= 2) {
            curve.spline = true;
            curve.points = control;
            if (form == Form::Bezier) {
                curve.degree = n;
                // count zeros followed by count ones is the clamped knot vector of one Bezier
                // span. For 4 points of degree 3 this gives 0 0 0 0 1 1 1 1, that is 2 * count =
                // count + degree + 1 knots.
                curve.knots.assign(count, 0.0);
                curve.knots.resize(2 * count, 1.0);
            } else {
                curve.degree = order - 1;
                float u[2 * kMaxPoints + 2];
                bsplineKnots(n, order, u);
                // A spline of degree order - 1 over count control points needs count + order = n +
                // order + 1 knots, so exactly that many are taken from u.
                curve.knots.assign(u, u + n + order + 1);
            }
        } else {
            // The polyline goes through the segments + 1 evaluated points of the curve.
            for (int j = 0; j <= segments; ++j)
                curve.points.push_back(
                    {view.toWorldX(doc.curveX[j][c]), view.toWorldY(doc.curveY[j][c])});
        }
        DxfEntity polygon;
        polygon.layer = kControlLayer;
        polygon.points = std::move(control);
        // Both entities are checked before either is stored, so a curve is never stored without
        // its polygon. On false, out still holds the entities of earlier curves.
        for (const DxfEntity* e : {&curve, &polygon})
            if (!std::all_of(e->points.begin(), e->points.end(), finitePoint)) return false;
        out.push_back(std::move(curve));
        out.push_back(std::move(polygon));
    }
    return true;
}

// The tables, blocks and objects that CAD programs expect around the entities of a 2000 file.
void writeTables(DL_Dxf& dxf, DL_WriterA& dw) {
    // The header section is closed before the tables. Each table's announced count (3 linetypes, 4
    // layers, 1 style, 1 appid) must match the entries written inside it.
    dxf.writeHeader(dw);
    dw.sectionEnd();
    dw.sectionTables();
    dxf.writeVPort(dw);
    dw.tableLinetypes(3);
    dxf.writeLinetype(dw, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
    dxf.writeLinetype(dw, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    dxf.writeLinetype(dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    dw.tableEnd();
    dw.tableLayers(4);
    auto layer = [&](const std::string& name, int color) {
        dxf.writeLayer(dw, DL_LayerData(name, 0), DL_Attributes("", color, -3, "CONTINUOUS", 1.0));
    };
    layer("0", 7);
    layer("CURVE1", kCurveColor[1]);
    layer("CURVE2", kCurveColor[2]);
    layer(kControlLayer, kControlColor);
    dw.tableEnd();
    dw.tableStyle(1);
    dxf.writeStyle(dw, DL_StyleData("Standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
    dw.tableEnd();
    dxf.writeView(dw);
    dxf.writeUcs(dw);
    dw.tableAppid(1);
    dxf.writeAppid(dw, "ACAD");
    dw.tableEnd();
    dxf.writeDimStyle(dw, 2.5, 0.625, 0.625, 0.625, 2.5);
    dxf.writeBlockRecord(dw);
    dw.tableEnd();
    dw.sectionEnd();
    dw.sectionBlocks();
    // Empty model space and paper space block definitions.
    dxf.writeBlock(dw, DL_BlockData("*Model_Space", 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(dw, "*Model_Space");
    dxf.writeBlock(dw, DL_BlockData("*Paper_Space", 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(dw, "*Paper_Space");
    dxf.writeBlock(dw, DL_BlockData("*Paper_Space0", 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(dw, "*Paper_Space0");
    dw.sectionEnd();
}

void writeEntity(DL_Dxf& dxf, DL_WriterA& dw, const DxfEntity& e) {
    const DL_Attributes attributes(e.layer, 256, -1, "BYLAYER", 1.0);  // colour by layer
    if (e.spline) {
        DL_SplineData data(e.degree, static_cast<int>(e.knots.size()),
                           static_cast<int>(e.points.size()), 0, 8);  // 8: planar
        data.tangentStartX = data.tangentStartY = data.tangentStartZ = 0;
        data.tangentEndX = data.tangentEndY = data.tangentEndZ = 0;
        dxf.writeSpline(dw, data, attributes);
        // The knots come first and then the control points, each with weight 1.0, so the spline is
        // not rational.
        for (double k : e.knots) dxf.writeKnot(dw, DL_KnotData(k));
        for (const DxfPoint& p : e.points)
            dxf.writeControlPoint(dw, DL_ControlPointData(p.x, p.y, 0.0, 1.0));
    } else {
        dxf.writePolyline(dw, DL_PolylineData(static_cast<int>(e.points.size()), 0, 0, 0),
                          attributes);
        for (const DxfPoint& p : e.points) dxf.writeVertex(dw, DL_VertexData(p.x, p.y, 0.0, 0.0));
        dxf.writePolylineEnd(dw);
    }
}

// dxflib's writer reports no failure after opening; a complete file ends with its EOF record.
bool endsComplete(const std::string& path) {
    // Only the last 4 bytes are read. A file shorter than 4 bytes, or one that cannot be opened,
    // counts as incomplete.
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    char tail[8] = {};
    const off_t size = ::lseek(fd, 0, SEEK_END);
    bool ok = size >= 4 && ::pread(fd, tail, 4, size - 4) == 4;
    ::close(fd);
    return ok && std::memcmp(tail, "EOF\n", 4) == 0;
}

bool syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    // EINVAL means the file does not support syncing, which is not treated as a failure.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    return ::close(fd) == 0 && ok;
}

}  // namespace

bool dxfEntities(const CurveSet& doc, ViewMapping& view, const EvalInputs& in,
                 std::vector<DxfEntity>& out) {
    try {
        return buildEntities(doc, view, in, out);
    } catch (const EvaluationError&) {
        return false;  // a point the mapping cannot express in world units
    }
}

bool writeDxf(const std::string& path, const std::vector<DxfEntity>& entities, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "Cannot write the file " + path + ": " + why;
        return false;
    };
    // Both checks run before any temporary file exists, so they leave nothing to remove.
    if (path.empty()) return fail("no file name");
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail("it is a folder");

    // A temporary file of its own beside the target, which the writer then opens by name.
    std::string name = path + ".XXXXXX";
    // mkstemp replaces the XXXXXX in name's buffer, so afterwards name holds the unique path it
    // created.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return fail(std::strerror(errno));
    // The process mask can only be read by setting it, so it is set to 0 and restored at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);  // the usual permissions, not mkstemp's 0600
    ::close(fd);
    const std::string tmp = name;
    auto failAndRemove = [&](const std::string& why) {
        ::unlink(tmp.c_str());
        return fail(why);
    };

    DL_Dxf dxf;
    std::unique_ptr<DL_WriterA> dw(dxf.out(tmp.c_str(), DL_VERSION_2000));
    if (!dw) return failAndRemove("it cannot be opened for writing");
    writeTables(dxf, *dw);
    dw->sectionEntities();
    for (const DxfEntity& e : entities) writeEntity(dxf, *dw, e);
    dw->sectionEnd();
    dxf.writeObjects(*dw);
    dxf.writeObjectsEnd(*dw);
    dw->dxfEOF();
    dw->close();
    // Destroying the writer before checking makes sure the file is closed before its tail is read.
    dw.reset();

    // Every failure from here on removes the temporary file, so no stray file is left beside the
    // target.
    if (!endsComplete(tmp)) return failAndRemove("the drawing could not be written completely");
    if (!syncFile(tmp)) return failAndRemove(std::strerror(errno));
    // The temporary file lies in the target's folder, so rename replaces the target in a single
    // step, and an existing file is never left half written.
    if (::rename(tmp.c_str(), path.c_str()) != 0) return failAndRemove(std::strerror(errno));
    return true;
}

std::string dxfName(const std::string& name) {
    std::string t = files_detail::trimmed(name);
    // "curve" becomes "curve.dxf", "curve.txt" is kept, and an empty name stays empty, which
    // writeDxf then refuses.
    if (!t.empty() && !files_detail::hasExtension(t)) t += ".dxf";
    return t;
}

void saveCurvesAsDxf(DesignerHost& host) {
    Ui& ui = host.ui();
    const std::string folder = host.fileDialogFolder();
    const FileDialogResult r = ui.fileDialog(
        files_detail::dialogRequest(true, "Save curves as DXF", kDxfFilter, "dxf", folder));
    if (!files_detail::noChoice(r, "*.dxf", folder)) {
        const std::string name = dxfName(r.fileName);
        std::vector<DxfEntity> entities;
        std::string error;
        // A failure is reported with the name already mapped by dxfName, the same name the file
        // would have had.
        if (!dxfEntities(host.doc(), host.view(), host.evalInputs(), entities)) {
            files_detail::showWriteError(
                ui, "Cannot write '" + name + "': a point lies beyond the range of world units.");
        } else if (!writeDxf(name, entities, &error)) {
            files_detail::showWriteError(ui, error);
        }
        rememberDialogFolder(host, r);
    }
    // The canvas is redrawn whether the save succeeded, failed or was cancelled.
    host.redrawCanvas();
}

}  // namespace talven
