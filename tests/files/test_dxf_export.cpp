// "Save curves as DXF...": the drawing read back with dxflib's reader, entity by entity, and
// its SPLINE entities evaluated by de Boor's algorithm against the kernel's curves.
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files/dxf_export.h"
#include "files_fixture.h"

namespace talven::testing {
namespace {

// One entity as dxflib reports it. The declared counts come from the entity header, and the knots
// and points come from the calls that follow it, so a test can compare both.
struct ReadEntity {
    // True for SPLINE; polylines leave it false.
    bool spline = false;
    std::string layer;
    int degree = 0, flags = 0;
    unsigned declaredKnots = 0, declaredPoints = 0;
    std::vector<double> knots;
    std::vector<DxfPoint> points;
};

struct Drawing {
    std::vector<std::string> layers;
    std::vector<ReadEntity> entities;
};

// The adapter owns a raw pointer and must not be copied: it fills a Drawing.
class Reader : public DL_CreationAdapter {
  public:
    // The references bind to the Drawing's vectors, so the Drawing must outlive the reader.
    explicit Reader(Drawing& d) : layers(d.layers), entities(d.entities) {}
    std::vector<std::string>& layers;
    std::vector<ReadEntity>& entities;

    // Every layer of the table is collected, including layer "0".
    void addLayer(const DL_LayerData& d) override { layers.push_back(d.name); }
    // Starts a new entity. The knot and control point calls that follow append to entities.back(),
    // so they rely on dxflib reporting the spline header first.
    void addSpline(const DL_SplineData& d) override {
        ReadEntity e;
        e.spline = true;
        // The layer of the entity being read, taken from the attributes dxflib holds for it.
        e.layer = getAttributes().getLayer();
        e.degree = static_cast<int>(d.degree);
        e.flags = d.flags;
        e.declaredKnots = d.nKnots;
        e.declaredPoints = d.nControl;
        entities.push_back(e);
    }
    void addKnot(const DL_KnotData& d) override { entities.back().knots.push_back(d.k); }
    void addControlPoint(const DL_ControlPointData& d) override {
        entities.back().points.push_back({d.x, d.y});
    }
    // The LWPOLYLINE entities arrive here and through addVertex, with their flags and declared
    // vertex count.
    void addPolyline(const DL_PolylineData& d) override {
        ReadEntity e;
        e.layer = getAttributes().getLayer();
        e.flags = d.flags;
        e.declaredPoints = d.number;
        entities.push_back(e);
    }
    void addVertex(const DL_VertexData& d) override {
        entities.back().points.push_back({d.x, d.y});
    }
};

// A parse failure is recorded as a test failure, but whatever was read is still returned.
Drawing readBack(const std::string& path) {
    Drawing d;
    Reader r(d);
    DL_Dxf dxf;
    EXPECT_TRUE(dxf.in(path, &r)) << path;
    return d;
}

// The entity names of the ENTITIES section, from the raw group code / value pairs.
std::vector<std::string> entityTypes(const std::string& text) {
    // Lines are cut at LF and lose trailing CR and spaces as well as leading spaces, so a padded
    // group code such as "  0" compares as "0".
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        const size_t first = line.find_first_not_of(' ');
        lines.push_back(first == std::string::npos ? "" : line.substr(first));
        pos = end + 1;
    }
    std::vector<std::string> types;
    bool inEntities = false;
    // DXF text alternates a group code line and a value line, so pairs are read from even
    // positions. The pair of code 2 with ENTITIES opens the section, and every following code 0
    // pair names an entity until code 0 with ENDSEC. For example, "0 SECTION, 2 ENTITIES, 0
    // SPLINE, 0 ENDSEC" gives {"SPLINE"}; SECTION is not listed because the section opens only on
    // the next pair.
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i] == "2" && lines[i + 1] == "ENTITIES") inEntities = true;
        if (lines[i] != "0") continue;
        if (lines[i + 1] == "ENDSEC")
            inEntities = false;
        else if (inEntities)
            types.push_back(lines[i + 1]);
    }
    return types;
}

// de Boor's algorithm: the point at t of the spline of degree p over the knots U.
DxfPoint deBoor(int p, const std::vector<double>& U, const std::vector<DxfPoint>& ctrl, double t) {
    // n control points of degree p need n + p + 1 knots.
    const int n = static_cast<int>(ctrl.size());
    // The search starts at span p and stops at n - 1, so a t equal to the last knot falls in the
    // last span rather than beyond it.
    int k = p;
    while (k < n - 1 && !(t < U[k + 1])) ++k;  // U[k] <= t < U[k+1], the last span closed
    // The p + 1 control points that act on span k, copied so the rounds can overwrite them.
    std::vector<DxfPoint> d(ctrl.begin() + (k - p), ctrl.begin() + k + 1);
    // Each round r blends neighbours with the weight a, working downwards so d[j - 1] still holds
    // the previous round's value. For knots {0,0,0,0,1,1,1,1} and points (0,0), (1,2), (3,2),
    // (4,0), t = 0.5 gives (2, 1.5), the Bezier midpoint.
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            const double a = (t - U[j + k - p]) / (U[j + 1 + k - r] - U[j + k - p]);
            d[j] = {(1 - a) * d[j - 1].x + a * d[j].x, (1 - a) * d[j - 1].y + a * d[j].y};
        }
    }
    return d[p];
}

struct DxfBench : Bench {
    ScratchDir dir;

    // Makes Check1[k] the only checked box of the five by clicking, so each box's click handling
    // runs as it would for a user.
    void kind(int k) {
        if (!d.Check1[k].checked()) d.Check1[k].click();
        for (int i = 0; i < 5; ++i)
            if (i != k && d.Check1[i].checked()) d.Check1[i].click();
    }
    // Saves through the File menu into name (in the scratch folder).
    std::string save(const std::string& name = "out.dxf") {
        // The dialog answer must be queued before the menu click opens the dialog.
        choose(dir.file(name));
        frame.mnu_savdxf.click();
        return dir.file(name);
    }
    // Point j of curve c in world units, converted from the document's canvas coordinates with the
    // current view; the arrays are indexed point first.
    DxfPoint world(int c, int j) {
        return {view().toWorldX(doc().curveX[j][c]), view().toWorldY(doc().curveY[j][c])};
    }
};

void expectPoints(const std::vector<DxfPoint>& got,
                  std::initializer_list<std::pair<double, double>> want) {
    // ASSERT so the loop below never reads past got.
    ASSERT_EQ(got.size(), want.size());
    size_t i = 0;
    for (const auto& [x, y] : want) {
        EXPECT_DOUBLE_EQ(got[i].x, x) << i;
        EXPECT_DOUBLE_EQ(got[i].y, y) << i;
        ++i;
    }
}

// The vertices are the curve's 101 evaluated points in world units: the document's singles
// (dxflib writes 16 decimals, which give them back exactly for the magnitudes used here).
void expectEvaluatedPoints(const ReadEntity& e, DxfBench& b, int c) {
    EXPECT_FALSE(e.spline);
    ASSERT_EQ(e.points.size(), 101u);
    for (int j = 0; j <= 100; ++j) {
        const DxfPoint w = b.world(c, j);
        // Compared as singles, because the document holds singles and the read-back doubles
        // restore them.
        EXPECT_EQ(static_cast<float>(e.points[j].x), static_cast<float>(w.x)) << j;
        EXPECT_EQ(static_cast<float>(e.points[j].y), static_cast<float>(w.y)) << j;
    }
}

// A Bezier curve of n control points becomes a spline of degree n - 1 with clamped knots: n zeros
// followed by n ones. So 4 points give 8 knots and 3 points give 6. Each curve is followed by its
// open control polygon on layer CONTROL.
TEST(DxfExport, BezierCurvesAreExactSplinesWithTheirControlPolygons) {
    DxfBench b;
    b.setCurve(1, {{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    b.setCurve(2, {{-2, 1}, {0, 5}, {2.5, -1.5}});
    const std::string path = b.save();
    EXPECT_TRUE(b.ui.messages().empty());
    // The export redraws the canvas.
    EXPECT_GE(b.canvas.clears, 1);

    const Drawing r = readBack(path);
    for (const char* name : {"0", "CURVE1", "CURVE2", "CONTROL"})
        EXPECT_NE(std::find(r.layers.begin(), r.layers.end(), name), r.layers.end()) << name;
    EXPECT_EQ(entityTypes(readText(path)),
              (std::vector<std::string>{"SPLINE", "LWPOLYLINE", "SPLINE", "LWPOLYLINE"}));
    ASSERT_EQ(r.entities.size(), 4u);

    const ReadEntity& s1 = r.entities[0];
    EXPECT_TRUE(s1.spline);
    EXPECT_EQ(s1.layer, "CURVE1");
    EXPECT_EQ(s1.degree, 3);
    EXPECT_EQ(s1.declaredKnots, 8u);
    EXPECT_EQ(s1.declaredPoints, 4u);
    EXPECT_EQ(s1.knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    // The control points come back in world units exactly as set, since these values are exact in
    // binary.
    expectPoints(s1.points, {{0, 0}, {1, 2}, {3, 2}, {4, 0}});

    const ReadEntity& p1 = r.entities[1];
    EXPECT_FALSE(p1.spline);
    EXPECT_EQ(p1.layer, "CONTROL");
    EXPECT_EQ(p1.flags & 1, 0);  // open
    EXPECT_EQ(p1.declaredPoints, 4u);
    expectPoints(p1.points, {{0, 0}, {1, 2}, {3, 2}, {4, 0}});

    const ReadEntity& s2 = r.entities[2];
    EXPECT_EQ(s2.layer, "CURVE2");
    EXPECT_EQ(s2.degree, 2);
    EXPECT_EQ(s2.knots, (std::vector<double>{0, 0, 0, 1, 1, 1}));
    expectPoints(s2.points, {{-2, 1}, {0, 5}, {2.5, -1.5}});
    EXPECT_EQ(r.entities[3].layer, "CONTROL");
    expectPoints(r.entities[3].points, {{-2, 1}, {0, 5}, {2.5, -1.5}});

    // The spline as a CAD program evaluates it is the curve the designer draws.
    for (int e : {0, 2}) {
        const int c = e == 0 ? 1 : 2;
        for (int i = 0; i <= 100; ++i) {
            const DxfPoint p =
                deBoor(r.entities[e].degree, r.entities[e].knots, r.entities[e].points, i / 100.0);
            const DxfPoint k = b.world(c, i);
            EXPECT_NEAR(p.x, k.x, 2e-5) << c << " " << i;
            EXPECT_NEAR(p.y, k.y, 2e-5) << c << " " << i;
        }
    }
}

// The order text gives degree order - 1. The order is cut to the number of points and rounded half
// to even. An order below 2, or unreadable text (read as 1), gives a polyline through the 101
// evaluated points. The knots are clamped: degree + 1 zeros, then the integers, then degree + 1
// copies of n - p at the end. So 5 points of degree 2 give {0,0,0,1,2,3,3,3}.
TEST(DxfExport, BSplinesKeepTheDegreeAndKnotsOfTheirEvaluation) {
    const struct {
        const char* order;
        int points;
        int degree;  // 0: a polyline through the evaluated points
        std::vector<double> knots;
    } cases[] = {
        {"3", 5, 2, {0, 0, 0, 1, 2, 3, 3, 3}},
        {"2", 3, 1, {0, 0, 1, 2, 2}},
        {"9", 4, 3, {0, 0, 0, 0, 1, 1, 1, 1}},    // cut to the number of points
        {"2.5", 6, 1, {0, 0, 1, 2, 3, 4, 5, 5}},  // halves to even: order 2
        {"4", 7, 3, {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}},
        {"1", 5, 0, {}},
        {"abc", 5, 0, {}},  // read as order 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        DxfBench b;
        b.kind(2);
        b.d.Text1.setText(c.order);
        // Small integer world points, placed on the canvas through the view so they come back
        // exactly.
        const std::pair<float, float> all[] = {{0, 0}, {1, 3}, {2, -1}, {4, 2},
                                               {5, 5}, {7, 1}, {8, 0}};
        int i = 0;
        for (const auto& [x, y] : all) {
            if (i >= c.points) break;
            b.doc().ctrlX[i][1] = b.view().toCanvasX(x);
            b.doc().ctrlY[i][1] = b.view().toCanvasY(y);
            ++i;
        }
        // The count and drawn flag are set directly, and evaluateCurve(1) then computes the points
        // that the export and world() read.
        b.doc().ctrlCount[1] = static_cast<int16_t>(c.points);
        b.doc().curvesDrawn = 1;
        b.d.evaluateCurve(1);
        const Drawing r = readBack(b.save());
        ASSERT_EQ(r.entities.size(), 2u);
        const ReadEntity& e = r.entities[0];
        EXPECT_EQ(e.layer, "CURVE1");
        EXPECT_EQ(r.entities[1].layer, "CONTROL");
        // The control polygon keeps every point, whatever the degree.
        ASSERT_EQ(r.entities[1].points.size(), static_cast<size_t>(c.points));
        if (c.degree == 0) {
            EXPECT_FALSE(e.spline);
            ASSERT_EQ(e.points.size(), 101u);
            expectEvaluatedPoints(e, b, 1);
            continue;
        }
        ASSERT_TRUE(e.spline);
        EXPECT_EQ(e.degree, c.degree);
        EXPECT_EQ(e.knots, c.knots);
        EXPECT_EQ(e.declaredKnots, c.knots.size());
        ASSERT_EQ(e.points.size(), static_cast<size_t>(c.points));
        for (int j = 0; j < c.points; ++j) {
            EXPECT_DOUBLE_EQ(e.points[j].x, all[j].first);
            EXPECT_DOUBLE_EQ(e.points[j].y, all[j].second);
        }
        // At the evaluation's own parameters (i/100 of the range) de Boor gives its points.
        const double range = c.knots.back();
        for (int j = 0; j <= 100; ++j) {
            // Rounded through float, so de Boor runs at the single-precision parameter; j = 50
            // with range 3 gives 1.5.
            const double t = static_cast<float>(j / 100.0 * range);
            const DxfPoint p = deBoor(e.degree, e.knots, e.points, t);
            EXPECT_NEAR(p.x, b.world(1, j).x, 5e-5) << j;
            EXPECT_NEAR(p.y, b.world(1, j).y, 5e-5) << j;
        }
    }
}

// Kinds 1, 3 and 4 are written as LWPOLYLINEs through the 101 evaluated points, each followed by
// its control polygon, so curve c's entity sits at index 2 * (c - 1).
TEST(DxfExport, OtherKindsArePolylinesThroughTheEvaluatedPoints) {
    for (int kind : {1, 3, 4}) {
        SCOPED_TRACE(kind);
        DxfBench b;
        b.kind(kind);
        b.setCurve(1, {{0, 0}, {1, 3}, {2, -1}, {4, 2}, {6, 0}});
        b.setCurve(2, {{0, 1}, {3, 4}});  // two points: the Lagrange line for the splines too
        const std::string path = b.save();
        const Drawing r = readBack(path);
        EXPECT_EQ(entityTypes(readText(path)), std::vector<std::string>(4, "LWPOLYLINE"));
        ASSERT_EQ(r.entities.size(), 4u);
        for (int c : {1, 2}) {
            const ReadEntity& e = r.entities[2 * (c - 1)];
            EXPECT_EQ(e.layer, "CURVE" + std::to_string(c));
            EXPECT_EQ(e.declaredPoints, 101u);
            expectEvaluatedPoints(e, b, c);
        }
        // Curve 2's control polygon keeps its two points.
        expectPoints(r.entities[3].points, {{0, 1}, {3, 4}});
    }
}

// A one-point curve is skipped along with its control polygon, leaving only curve 2's two
// entities.
TEST(DxfExport, CurvesWithFewerThanTwoPointsAreLeftOut) {
    DxfBench one;
    one.setCurve(1, {{5, 5}});
    one.setCurve(2, {{0, 0}, {2, 0}});
    Drawing r = readBack(one.save());
    ASSERT_EQ(r.entities.size(), 2u);
    EXPECT_EQ(r.entities[0].layer, "CURVE2");
    EXPECT_EQ(r.entities[1].layer, "CONTROL");

    DxfBench none;  // nothing drawn: a valid drawing with its layers and no entities
    const std::string path = none.save("empty.dxf");
    r = readBack(path);
    EXPECT_TRUE(r.entities.empty());
    // The four layers 0, CURVE1, CURVE2 and CONTROL are written even when there is no entity.
    EXPECT_EQ(r.layers.size(), 4u);
    EXPECT_TRUE(entityTypes(readText(path)).empty());
    EXPECT_TRUE(none.ui.messages().empty());
}

TEST(DxfExport, DialogNameAndReplacement) {
    DxfBench b;
    b.setCurve(1, {{0, 0}, {1, 1}});
    // A non-DXF file under the chosen name is replaced by the drawing.
    writeText(b.dir.file("old.dxf"), "not a drawing");
    b.save("old.dxf");
    ASSERT_EQ(b.ui.fileRequests.size(), 1u);
    const FileDialogRequest& q = b.ui.fileRequests[0];
    EXPECT_TRUE(q.save);
    EXPECT_EQ(q.title, "Save curves as DXF");
    EXPECT_EQ(q.filter, "DXF drawing (*.dxf)|*.dxf|All file (*.*)|*.*|");
    EXPECT_EQ(q.defaultExt, "dxf");
    EXPECT_EQ(readBack(b.dir.file("old.dxf")).entities.size(), 2u);

    b.save("shape");  // no extension: .dxf is added
    EXPECT_FALSE(fs::exists(b.dir.file("shape")));
    EXPECT_EQ(readBack(b.dir.file("shape.dxf")).entities.size(), 2u);

    // No answer is queued, so the dialog is cancelled and nothing is reported.
    b.frame.mnu_savdxf.click();  // cancelled: nothing
    EXPECT_TRUE(b.ui.messages().empty());
    // No temporary file is left beside the drawings.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(b.dir.folder()))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"old.dxf", "shape.dxf"}));
}

TEST(DxfExport, AFailedWriteIsReportedAndLeavesNoFile) {
    DxfBench b;
    b.setCurve(1, {{0, 0}, {1, 1}});
    fs::create_directory(b.dir.file("folder.dxf"));
    // A folder under the target name and a missing parent folder each make the write fail.
    for (const std::string& name : {std::string("folder.dxf"), std::string("missing/x.dxf")}) {
        SCOPED_TRACE(name);
        b.ui.shown.clear();
        b.save(name);
        const auto boxes = b.ui.shown;
        ASSERT_EQ(b.ui.messages().size(), 1u);
        // rfind at position 0 checks that the message starts with this text followed by the path.
        EXPECT_EQ(b.ui.messages()[0].rfind("Cannot write the file " + b.dir.file(name), 0), 0u)
            << b.ui.messages()[0];
        const ShownBox& box = boxes.back();
        EXPECT_EQ(box.title, "File error");
        EXPECT_EQ(box.style, 48);
    }
    // The missing parent folder is not created, and the folder named like the drawing stays a
    // folder.
    EXPECT_FALSE(fs::exists(b.dir.file("missing")));
    EXPECT_TRUE(fs::is_directory(b.dir.file("folder.dxf")));

    // A point beyond single range in world units: nothing is written.
    b.setCurve(1, {{0, 0}, {1, 1}});
    b.doc().ctrlX[1][1] = 3e38f;  // twips; at this zoom beyond single range in world units
    // The canvas value 3e38, divided by the view's scale at zoom 1e-7, goes far past the single
    // maximum of about 3.4e38.
    b.view().setMappingZoom(1e-7f);
    b.ui.shown.clear();
    b.save("far.dxf");
    // The range check comes before any file is created.
    EXPECT_FALSE(fs::exists(b.dir.file("far.dxf")));
    ASSERT_EQ(b.ui.messages().size(), 1u);
    EXPECT_NE(b.ui.messages()[0].find("beyond the range"), std::string::npos);
}

TEST(DxfExport, WriterRefusesNothingItCannotWriteSilently) {
    ScratchDir dir;
    std::string error;
    // A folder that cannot be written in (the test may run as root, which writes anyway).
    fs::create_directory(dir.file("ro"));
    // Owner read and execute only, so writing is denied to an ordinary user; the checks below
    // apply only when the write fails.
    fs::permissions(dir.file("ro"), fs::perms::owner_read | fs::perms::owner_exec);
    const bool ok = writeDxf(dir.file("ro/x.dxf"), {}, &error);
    if (!ok) {
        EXPECT_EQ(error.rfind("Cannot write the file " + dir.file("ro/x.dxf") + ": ", 0), 0u);
        EXPECT_FALSE(fs::exists(dir.file("ro/x.dxf")));
    }
    // Write access is restored so the scratch folder can be removed.
    fs::permissions(dir.file("ro"), fs::perms::owner_all);
    // An empty path fails with its own message, which has nothing between "file " and the colon.
    EXPECT_FALSE(writeDxf("", {}, &error));
    EXPECT_EQ(error, "Cannot write the file : no file name");
}

}  // namespace
}  // namespace talven::testing
