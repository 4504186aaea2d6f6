// The solver exports of a grid: cell orientation and side naming for grids of both turning
// senses, the refusal of folded and zero-area cells, the Gmsh and SU2 texts of a 1 x 1 grid
// written out by hand, the OpenFOAM mesh checked as geometry (closed cells of the right volume,
// normals out of the owner), and the case folder written whole or not at all.
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "grid/export_foam.h"
#include "grid/export_gmsh.h"
#include "grid/export_su2.h"
#include "grid/grid_export.h"
#include "grid_fixture.h"

namespace talven {
namespace {

namespace fs = std::filesystem;

using Place = std::function<std::pair<float, float>(int b, int a)>;

// A grid whose node (b, a) lies at the given world point.
Grid worldGrid(ViewMapping& view, int nx, int ny, const Place& place) {
    Grid g(static_cast<int16_t>(nx), static_cast<int16_t>(ny));
    for (int b = 0; b <= ny; ++b)
        for (int a = 0; a <= nx; ++a) {
            const auto [x, y] = place(b, a);
            g.x(b, a) = view.toCanvasX(x);
            g.y(b, a) = view.toCanvasY(y);
        }
    return g;
}

double signedArea(const ExportGrid& g, const std::array<int, 4>& c) {
    double sum = 0;
    for (int k = 0; k < 4; ++k) {
        const int p = c[k], q = c[(k + 1) % 4];
        sum += double(g.x[p]) * g.y[q] - double(g.x[q]) * g.y[p];
    }
    return sum / 2;
}

TEST(GridExport, CellsCounterClockwiseAndSidesNamedForBothTurningSenses) {
    struct Case {
        const char* name;
        Place place;
        bool reversed;
    };
    const std::vector<Case> cases = {
        {"curve above the axis, left to right",
         [](int b, int a) { return std::pair<float, float>(2.0f * a + 0.5f * b, 1.5f * b); },
         false},
        {"curve drawn from right to left",
         [](int b, int a) { return std::pair<float, float>(-2.0f * a, 1.5f * b + 0.25f * a); },
         true},
        {"curve below the axis",
         [](int b, int a) { return std::pair<float, float>(2.0f * a, -1.5f * b); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewMapping view;
        const int nx = 3, ny = 2;
        ExportGrid g;
        std::string message;
        ASSERT_TRUE(prepareGridExport(worldGrid(view, nx, ny, c.place), view, g, &message))
            << message;
        EXPECT_EQ(g.reversed, c.reversed);
        for (int b = 0; b < ny; ++b)
            for (int a = 0; a < nx; ++a) EXPECT_GT(signedArea(g, g.corners(b, a)), 0);

        // Node numbers of each side by hand: inlet column 0, outlet column 3, wall row 2,
        // bottom row 0 (node (b, a) = 4 b + a).
        const std::map<GridSide, std::set<std::set<int>>> expected = {
            {GridSide::Inlet, {{0, 4}, {4, 8}}},
            {GridSide::Outlet, {{3, 7}, {7, 11}}},
            {GridSide::Wall, {{8, 9}, {9, 10}, {10, 11}}},
            {GridSide::Bottom, {{0, 1}, {1, 2}, {2, 3}}}};
        for (GridSide side : kGridSides) {
            std::set<std::set<int>> found;
            for (const ExportGrid::Edge& e : g.sideEdges(side)) {
                found.insert({e.from, e.to});
                // The edge's own cell lies on its left.
                const std::array<int, 4> cell = g.corners(e.cell / nx, e.cell % nx);
                double cx = 0, cy = 0;
                for (int p : cell) {
                    cx += g.x[p] / 4.0;
                    cy += g.y[p] / 4.0;
                }
                const double ex = g.x[e.to] - g.x[e.from], ey = g.y[e.to] - g.y[e.from];
                EXPECT_GT(ex * (cy - g.y[e.from]) - ey * (cx - g.x[e.from]), 0)
                    << gridSideName(side);
                EXPECT_TRUE(std::set<int>(cell.begin(), cell.end()).count(e.from));
            }
            EXPECT_EQ(found, expected.at(side)) << gridSideName(side);
        }
    }
    EXPECT_STREQ(gridSideName(GridSide::Inlet), "inlet");
    EXPECT_STREQ(gridSideName(GridSide::Outlet), "outlet");
    EXPECT_STREQ(gridSideName(GridSide::Wall), "wall");
    EXPECT_STREQ(gridSideName(GridSide::Bottom), "bottom");
}

TEST(GridExport, FoldedZeroAreaAndNonFiniteGridsAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Place place;
        int bad;  // -1: refused for a point that is not finite
    };
    // A 2 x 1 grid of unit cells, one node moved.
    auto unit = [](int b, int a) { return std::pair<float, float>(float(a), float(b)); };
    const std::vector<Case> cases = {
        {"sound", unit, 0},
        // Top middle node pushed past the top right one: the right cell turns over (area
        // -1/2 against the left cell's 5/2, worked out by the shoelace formula).
        {"folded",
         [&](int b, int a) {
             return b == 1 && a == 1 ? std::pair<float, float>(4, 1) : unit(b, a);
         },
         1},
        // Top middle node pushed to x = 3: the right cell's area is exactly 0.
        {"zero area",
         [&](int b, int a) {
             return b == 1 && a == 1 ? std::pair<float, float>(3, 1) : unit(b, a);
         },
         1},
        // The curve touches the axis at the inlet: the left cell has a side of length 0.
        {"touching the axis",
         [&](int b, int a) {
             return b == 1 && a == 0 ? std::pair<float, float>(0, 0) : unit(b, a);
         },
         1},
        // Every cell flat.
        {"flat", [](int, int a) { return std::pair<float, float>(float(a), 0); }, 2},
        {"not finite", unit, -1},  // node (1, 2) made NaN on the canvas below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewMapping view;
        Grid grid = worldGrid(view, 2, 1, c.place);
        if (c.bad < 0) grid.x(1, 2) = nan;
        ExportGrid g;
        std::string message;
        const bool ok = prepareGridExport(grid, view, g, &message);
        EXPECT_EQ(ok, c.bad == 0);
        if (c.bad > 0) {
            EXPECT_EQ(message, "The grid has " + std::to_string(c.bad) +
                                   " folded or zero-area cell" + (c.bad == 1 ? "" : "s") +
                                   "; solvers would reject it, so it is not exported.");
        }
        if (c.bad < 0) {
            EXPECT_EQ(message, "The grid has points that are not finite numbers.");
        }
    }
}

// World corners (-10, 0), (12.5, 0) on the axis, (-10, 20), (12.5, 10.5) on the curve.
Grid cornerGrid(ViewMapping& view) {
    return worldGrid(view, 1, 1, [](int b, int a) {
        static const float xs[2] = {-10, 12.5f}, ys[2][2] = {{0, 0}, {20, 10.5f}};
        return std::pair<float, float>(xs[a], ys[b][a]);
    });
}

TEST(GridExport, GmshAndSu2TextsOfOneCellWrittenByHand) {
    ViewMapping view;
    ExportGrid g;
    ASSERT_TRUE(prepareGridExport(cornerGrid(view), view, g, nullptr));
    EXPECT_EQ(gmshMeshText(g),
              "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n"
              "$PhysicalNames\n5\n1 1 \"inlet\"\n1 2 \"outlet\"\n1 3 \"wall\"\n1 4 \"bottom\"\n"
              "2 5 \"fluid\"\n$EndPhysicalNames\n"
              "$Nodes\n4\n1 -10 0 0\n2 12.5 0 0\n3 -10 20 0\n4 12.5 10.5 0\n$EndNodes\n"
              "$Elements\n5\n"
              "1 1 2 1 1 3 1\n"      // inlet, down the first column
              "2 1 2 2 2 2 4\n"      // outlet, up the last
              "3 1 2 3 3 4 3\n"      // wall, from the last point back to the first
              "4 1 2 4 4 1 2\n"      // bottom, along the axis
              "5 3 2 5 1 1 2 4 3\n"  // the cell, counter-clockwise
              "$EndElements\n");
    EXPECT_EQ(su2MeshText(g),
              "NDIME= 2\nNELEM= 1\n9 0 1 3 2 0\n"
              "NPOIN= 4\n-10 0 0\n12.5 0 1\n-10 20 2\n12.5 10.5 3\n"
              "NMARK= 4\n"
              "MARKER_TAG= inlet\nMARKER_ELEMS= 1\n3 2 0\n"
              "MARKER_TAG= outlet\nMARKER_ELEMS= 1\n3 1 3\n"
              "MARKER_TAG= wall\nMARKER_ELEMS= 1\n3 3 2\n"
              "MARKER_TAG= bottom\nMARKER_ELEMS= 1\n3 0 1\n");
}

TEST(GridExport, CoordinatesReadBackAsTheSameSingles) {
    const std::vector<std::pair<float, std::string>> cases = {{0.0f, "0"},
                                                              {-0.0f, "0"},
                                                              {1.5f, "1.5"},
                                                              {-10.0f, "-10"},
                                                              {0.1f, "0.1"},
                                                              {8.138021e-06f, "8.138021e-06"},
                                                              {16777216.0f, "16777216"},
                                                              {1e20f, "1e+20"}};
    for (const auto& [value, text] : cases) {
        std::string out;
        appendCoordinate(out, value);
        EXPECT_EQ(out, text);
        EXPECT_EQ(std::stof(out), value);
    }
}

// The case's text files parsed back: the list that follows the header.
std::vector<std::string> listItems(const std::string& text) {
    const size_t open = text.find("\n(\n");
    const size_t close = text.rfind("\n)");
    std::vector<std::string> items;
    std::istringstream in(text.substr(open + 3, close - open - 3));
    std::string line;
    while (std::getline(in, line)) items.push_back(line);
    return items;
}

struct Vec {
    double x = 0, y = 0, z = 0;
};

TEST(GridExport, FoamMeshIsClosedOrderedAndFacesPointOutOfTheirOwners) {
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "right to left" : "left to right");
        ViewMapping view;
        const int nx = 3, ny = 2;
        const double thickness = 0.5;
        // A sheared, unevenly spaced grid.
        const Grid grid = worldGrid(view, nx, ny, [&](int b, int a) {
            const float x = float(a * a) + 2.0f * a + 0.5f * b;
            return std::pair<float, float>(reversed ? -x : x, 1.5f * b + 0.25f * a);
        });
        ExportGrid g;
        ASSERT_TRUE(prepareGridExport(grid, view, g, nullptr));
        std::map<std::string, std::string> files;
        for (const FoamFile& f : foamCaseFiles(g, thickness)) files[f.path] = f.text;
        for (const char* name :
             {"constant/polyMesh/points", "constant/polyMesh/faces", "constant/polyMesh/owner",
              "constant/polyMesh/neighbour", "constant/polyMesh/boundary", "0/U", "0/p", "0/Phi",
              "system/controlDict", "system/fvSchemes", "system/fvSolution"})
            EXPECT_EQ(files.count(name), 1u) << name;

        std::vector<Vec> points;
        for (const std::string& line : listItems(files["constant/polyMesh/points"])) {
            Vec p;
            ASSERT_EQ(std::sscanf(line.c_str(), "(%lf %lf %lf)", &p.x, &p.y, &p.z), 3) << line;
            points.push_back(p);
        }
        ASSERT_EQ(points.size(), 24u);
        std::vector<std::array<int, 4>> faces;
        for (const std::string& line : listItems(files["constant/polyMesh/faces"])) {
            std::array<int, 4> f{};
            ASSERT_EQ(std::sscanf(line.c_str(), "4(%d %d %d %d)", &f[0], &f[1], &f[2], &f[3]), 4);
            faces.push_back(f);
        }
        std::vector<int> owner, neighbour;
        for (const std::string& s : listItems(files["constant/polyMesh/owner"]))
            owner.push_back(std::stoi(s));
        for (const std::string& s : listItems(files["constant/polyMesh/neighbour"]))
            neighbour.push_back(std::stoi(s));

        // Counts by hand: 2 x 2 + 3 x 1 = 7 internal faces, then inlet 2, outlet 2, wall 3,
        // bottom 3 and 2 x 6 front and back faces.
        ASSERT_EQ(faces.size(), 29u);
        ASSERT_EQ(owner.size(), 29u);
        ASSERT_EQ(neighbour.size(), 7u);
        const std::vector<FoamPatch> patches = foamPatches(g);
        const std::vector<std::tuple<std::string, std::string, int, int>> expected = {
            {"inlet", "patch", 2, 7},
            {"outlet", "patch", 2, 9},
            {"wall", "wall", 3, 11},
            {"bottom", "wall", 3, 14},
            {"frontAndBack", "empty", 12, 17}};
        ASSERT_EQ(patches.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(patches[k].name, std::get<0>(expected[k]));
            EXPECT_EQ(patches[k].type, std::get<1>(expected[k]));
            EXPECT_EQ(patches[k].faces, std::get<2>(expected[k]));
            EXPECT_EQ(patches[k].start, std::get<3>(expected[k]));
            EXPECT_NE(files["constant/polyMesh/boundary"].find("    " + patches[k].name +
                                                               "\n    {\n        type            " +
                                                               patches[k].type + ";"),
                      std::string::npos);
        }

        // Upper-triangular order: owners rising, and each owner's neighbours rising.
        for (size_t f = 0; f < neighbour.size(); ++f) {
            EXPECT_LT(owner[f], neighbour[f]);
            if (f > 0) {
                EXPECT_LE(owner[f - 1], owner[f]);
                if (owner[f - 1] == owner[f]) {
                    EXPECT_LT(neighbour[f - 1], neighbour[f]);
                }
            }
        }

        // Geometry: the area vector of each face (a planar quad: half the cross product of its
        // diagonals) and its centre; each cell closed, its volume (divergence theorem) its
        // plane area times the thickness, every face pointing from its owner outwards.
        auto sub = [](Vec a, Vec b) { return Vec{a.x - b.x, a.y - b.y, a.z - b.z}; };
        std::vector<Vec> closure(6), centre(6);
        std::vector<double> volume(6, 0);
        std::vector<std::vector<int>> cellPoints(6);
        for (size_t f = 0; f < faces.size(); ++f)
            for (int p : faces[f]) cellPoints[owner[f]].push_back(p);
        for (int c = 0; c < 6; ++c) {
            std::set<int> unique(cellPoints[c].begin(), cellPoints[c].end());
            for (int p : unique) {
                centre[c].x += points[p].x / unique.size();
                centre[c].y += points[p].y / unique.size();
                centre[c].z += points[p].z / unique.size();
            }
        }
        for (size_t f = 0; f < faces.size(); ++f) {
            const auto& q = faces[f];
            const Vec d1 = sub(points[q[2]], points[q[0]]), d2 = sub(points[q[3]], points[q[1]]);
            const Vec s{(d1.y * d2.z - d1.z * d2.y) / 2, (d1.z * d2.x - d1.x * d2.z) / 2,
                        (d1.x * d2.y - d1.y * d2.x) / 2};
            Vec m;
            for (int p : q) {
                m.x += points[p].x / 4;
                m.y += points[p].y / 4;
                m.z += points[p].z / 4;
            }
            const Vec out = sub(m, centre[owner[f]]);
            EXPECT_GT(out.x * s.x + out.y * s.y + out.z * s.z, 0) << "face " << f;
            for (int side = 0; side < (f < neighbour.size() ? 2 : 1); ++side) {
                const int c = side == 0 ? owner[f] : neighbour[f];
                const double sign = side == 0 ? 1 : -1;
                closure[c].x += sign * s.x;
                closure[c].y += sign * s.y;
                closure[c].z += sign * s.z;
                volume[c] += sign * (m.x * s.x + m.y * s.y + m.z * s.z) / 3;
            }
        }
        for (int b = 0; b < ny; ++b)
            for (int a = 0; a < nx; ++a) {
                const int c = b * nx + a;
                EXPECT_NEAR(closure[c].x, 0, 1e-9);
                EXPECT_NEAR(closure[c].y, 0, 1e-9);
                EXPECT_NEAR(closure[c].z, 0, 1e-9);
                // Plane area of the cell's four grid nodes by the shoelace formula.
                const int n0 = b * (nx + 1) + a;
                const int quad[4] = {n0, n0 + 1, n0 + nx + 2, n0 + nx + 1};
                double area = 0;
                for (int k = 0; k < 4; ++k) {
                    const Vec p = points[quad[k]], r = points[quad[(k + 1) % 4]];
                    area += p.x * r.y - r.x * p.y;
                }
                EXPECT_NEAR(volume[c], std::fabs(area) / 2 * thickness, 1e-9) << "cell " << c;
            }
    }
}

class FoamCaseFolder : public test::TempDirTest {
  protected:
    ViewMapping view;
    ExportGrid grid;
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_TRUE(prepareGridExport(cornerGrid(view), view, grid, nullptr));
    }
    // Everything in the test folder, folders with a trailing slash.
    static std::set<std::string> entries() {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator("."))
            out.insert(e.path().lexically_relative(".").string() + (e.is_directory() ? "/" : ""));
        return out;
    }
    static std::set<std::string> caseEntries(const std::string& dir) {
        std::set<std::string> out = {dir + "/"};
        for (const char* p :
             {"0/", "0/U", "0/p", "0/Phi", "constant/", "constant/polyMesh/",
              "constant/polyMesh/points", "constant/polyMesh/faces", "constant/polyMesh/owner",
              "constant/polyMesh/neighbour", "constant/polyMesh/boundary", "system/",
              "system/controlDict", "system/fvSchemes", "system/fvSolution"})
            out.insert(dir + "/" + p);
        return out;
    }
};

TEST_F(FoamCaseFolder, WrittenWholeIntoANewEmptyOrEarlierCaseFolder) {
    std::string error;
    // A new folder.
    ASSERT_TRUE(writeFoamCase(grid, 1.0, "new", &error)) << error;
    EXPECT_EQ(entries(), caseEntries("new"));
    // An empty folder, as the save dialog may create it.
    fs::remove_all("new");
    fs::create_directory("empty");
    ASSERT_TRUE(writeFoamCase(grid, 1.0, "empty/", &error)) << error;
    EXPECT_EQ(entries(), caseEntries("empty"));
    // An earlier case, solved since (a result file in it): replaced whole.
    std::ofstream("empty/0/phi") << "old";
    ASSERT_TRUE(writeFoamCase(grid, 2.0, "empty", &error)) << error;
    EXPECT_EQ(entries(), caseEntries("empty"));
    EXPECT_NE(read("empty/constant/polyMesh/points").find("(12.5 10.5 2)"), std::string::npos);
}

TEST_F(FoamCaseFolder, RefusalsLeaveEverythingAsItWas) {
    fs::create_directory("notes");
    std::ofstream("notes/todo.txt") << "keep";
    std::ofstream("plain") << "a file";
    const std::set<std::string> before = entries();
    const std::vector<std::tuple<std::string, double, std::string>> cases = {
        {"notes", 1.0, "the folder holds other files and no OpenFOAM case"},
        {"plain", 1.0, "a file of that name exists"},
        {"fresh", 0.0, "the thickness must be a positive number"},
        {"fresh", -1.0, "the thickness must be a positive number"},
        {"fresh", std::numeric_limits<double>::infinity(),
         "the thickness must be a positive number"},
        {"missing/fresh", 1.0, ""},  // the parent folder does not exist
    };
    for (const auto& [dir, thickness, why] : cases) {
        std::string error;
        EXPECT_FALSE(writeFoamCase(grid, thickness, dir, &error)) << dir;
        if (!why.empty()) {
            EXPECT_EQ(error, "Cannot write the OpenFOAM case " + dir + ": " + why);
        }
        EXPECT_EQ(entries(), before) << dir;
    }
    EXPECT_EQ(read("notes/todo.txt"), "keep");
}

TEST_F(FoamCaseFolder, BadGridExportsNoFileInAnyFormat) {
    const Grid flat =
        worldGrid(view, 2, 1, [](int, int a) { return std::pair<float, float>(float(a), 0); });
    const std::set<std::string> before = entries();
    for (auto [format, name] : {std::pair{GridExportFormat::Foam, "case"},
                                {GridExportFormat::Gmsh, "g.msh"},
                                {GridExportFormat::Su2, "g.su2"}}) {
        std::string error;
        EXPECT_FALSE(exportGrid(flat, view, format, name, 1.0, &error));
        EXPECT_NE(error.find("2 folded or zero-area cells"), std::string::npos) << error;
        EXPECT_EQ(entries(), before);
        ASSERT_TRUE(exportGrid(cornerGrid(view), view, format, name, 1.0, &error)) << error;
        EXPECT_TRUE(exists(name));
        fs::remove_all(name);
    }
}

}  // namespace
}  // namespace talven
