/*
 * Turns a canvas grid into the world-unit ExportGrid that the format writers share, and dispatches
 * to them. prepareGridExport maps every node through the view and refuses non-finite points and
 * bad cells. It then sets reversed from the sign of the total area. corners and sideEdges both
 * read reversed, so every writer gets counter-clockwise cells and boundary edges with the grid on
 * their left. exportGrid runs the preparation first, so a refused grid never reaches a writer.
 */
#include "grid/grid_export.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "grid/export_foam.h"
#include "grid/export_gmsh.h"
#include "grid/export_su2.h"

namespace talven {

const char* gridSideName(GridSide side) {
    switch (side) {
        case GridSide::Inlet:
            return "inlet";
        case GridSide::Outlet:
            return "outlet";
        case GridSide::Wall:
            return "wall";
        case GridSide::Bottom:
            return "bottom";
    }
    return "";
}

// Both orders start at (b, a); the reversed order walks the same four corners the other way round.
std::array<int, 4> ExportGrid::corners(int b, int a) const {
    if (reversed) return {node(b, a), node(b + 1, a), node(b + 1, a + 1), node(b, a + 1)};
    return {node(b, a), node(b, a + 1), node(b + 1, a + 1), node(b + 1, a)};
}

std::vector<ExportGrid::Edge> ExportGrid::sideEdges(GridSide side) const {
    std::vector<Edge> edges;
    switch (side) {
        case GridSide::Inlet:
            // Bottom runs right along row 0, outlet up column nx, wall left along row ny, and
            // inlet down column 0, so together they close one loop in the grid's own order;
            // reversed swaps each edge to keep the loop counter-clockwise.
            for (int b = 0; b < ny; ++b) edges.push_back({node(b + 1, 0), node(b, 0), cell(b, 0)});
            break;
        case GridSide::Outlet:
            for (int b = 0; b < ny; ++b)
                edges.push_back({node(b, nx), node(b + 1, nx), cell(b, nx - 1)});
            break;
        case GridSide::Wall:
            for (int a = 0; a < nx; ++a)
                edges.push_back({node(ny, a + 1), node(ny, a), cell(ny - 1, a)});
            break;
        case GridSide::Bottom:
            for (int a = 0; a < nx; ++a) edges.push_back({node(0, a), node(0, a + 1), cell(0, a)});
            break;
    }
    if (reversed)
        for (Edge& e : edges) std::swap(e.from, e.to);
    return edges;
}

namespace {

// Twice the signed area of cell (b, a) with its corners in the grid's own order.
double doubleArea(const ExportGrid& g, int b, int a) {
    // Shoelace sum, with the products taken in double. Example: corners (0,0), (1,0), (1,1), (0,1)
    // give 0 + 1 + 1 + 0 = 2.
    const int c[4] = {g.node(b, a), g.node(b, a + 1), g.node(b + 1, a + 1), g.node(b + 1, a)};
    double sum = 0;
    for (int k = 0; k < 4; ++k) {
        const int p = c[k], q = c[(k + 1) % 4];
        sum += double(g.x[p]) * g.y[q] - double(g.x[q]) * g.y[p];
    }
    return sum;
}

double totalDoubleArea(const ExportGrid& g) {
    double total = 0;
    for (int b = 0; b < g.ny; ++b)
        for (int a = 0; a < g.nx; ++a) total += doubleArea(g, b, a);
    return total;
}

}  // namespace

int badCellCount(const ExportGrid& g) {
    // The sign of the total sets the orientation every cell must share; a zero total marks every
    // cell bad.
    const double total = totalDoubleArea(g);
    int bad = 0;
    for (int b = 0; b < g.ny; ++b) {
        for (int a = 0; a < g.nx; ++a) {
            const double area = doubleArea(g, b, a);
            bool isBad = total == 0 || area == 0 || (area > 0) != (total > 0);
            const int c[4] = {g.node(b, a), g.node(b, a + 1), g.node(b + 1, a + 1),
                              g.node(b + 1, a)};
            // The collapsed-side test runs only on cells not yet marked, and it needs both
            // coordinates to be exactly equal.
            for (int k = 0; k < 4 && !isBad; ++k) {
                const int p = c[k], q = c[(k + 1) % 4];
                if (g.x[p] == g.x[q] && g.y[p] == g.y[q]) isBad = true;  // a collapsed side
            }
            if (isBad) ++bad;
        }
    }
    return bad;
}

bool prepareGridExport(const Grid& grid, ViewMapping& view, ExportGrid& out, std::string* message) {
    auto fail = [&](const std::string& text) {
        if (message) *message = text;
        return false;
    };
    if (grid.nx < 1 || grid.ny < 1) return fail("There is no grid to export.");
    // This checks canvas values; the world mapping can still produce non-finite values, which are
    // checked again below.
    if (!gridIsFinite(grid)) return fail("The grid has points that are not finite numbers.");
    // Resetting out clears any earlier nodes and sets reversed back to false.
    out = ExportGrid();
    out.nx = grid.nx;
    out.ny = grid.ny;
    out.x.reserve(out.nodes());
    out.y.reserve(out.nodes());
    // A mapping that throws EvaluationError is reported as coordinates out of range.
    try {
        for (int b = 0; b <= grid.ny; ++b) {
            for (int a = 0; a <= grid.nx; ++a) {
                const float x = view.toWorldX(grid.x(b, a)), y = view.toWorldY(grid.y(b, a));
                if (!std::isfinite(x) || !std::isfinite(y))
                    return fail("The grid has points that are not finite numbers.");
                out.x.push_back(x);
                out.y.push_back(y);
            }
        }
    } catch (const EvaluationError&) {
        return fail("The grid has points beyond the range of world coordinates.");
    }
    const int bad = badCellCount(out);
    if (bad > 0)
        return fail("The grid has " + std::to_string(bad) + " folded or zero-area cell" +
                    (bad == 1 ? "" : "s") + "; solvers would reject it, so it is not exported.");
    // After the bad-cell check every cell has the total's sign, so a negative total means the
    // whole grid runs clockwise in the world.
    out.reversed = totalDoubleArea(out) < 0;
    return true;
}

void appendCoordinate(std::string& out, float value) {
    // -0 compares equal to 0, so this assignment turns it into +0.
    if (value == 0) value = 0;  // no "-0"
    char buf[32];
    // to_chars with no format gives the shortest text that reads back to the same float; 32
    // characters hold any such text.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, static_cast<size_t>(res.ptr - buf));
}

bool exportGrid(const Grid& grid, ViewMapping& view, GridExportFormat format,
                const std::string& path, double thickness, std::string* error) {
    ExportGrid g;
    if (!prepareGridExport(grid, view, g, error)) return false;
    switch (format) {
        case GridExportFormat::Foam:
            return writeFoamCase(g, thickness, path, error);
        case GridExportFormat::Gmsh:
            return writeGmshMesh(g, path, error);
        case GridExportFormat::Su2:
            return writeSu2Mesh(g, path, error);
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

}  // namespace talven
