// What the three solver exports of a grid share: the grid in world units with its cells turned
// counter-clockwise, its four sides named alike in every format, the refusal of a grid that a
// solver would reject, and the number text of the files.
//
// Sides: `inlet` is the grid column through the curve's first control point (column 0),
// `outlet` the column through its last (column nx), `wall` the curve (row ny) and `bottom` the
// zero axis (row 0). Node (b, a) is number b * (nx + 1) + a, the order of the Plot3D block.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "kernel/curve_document.h"

namespace talven {

enum class GridSide { Inlet = 0, Outlet = 1, Wall = 2, Bottom = 3 };
inline constexpr std::array<GridSide, 4> kGridSides = {GridSide::Inlet, GridSide::Outlet,
                                                       GridSide::Wall, GridSide::Bottom};
// "inlet", "outlet", "wall", "bottom".
const char* gridSideName(GridSide side);

// The grid as the exports write it: node coordinates in world units (the same single values as
// the Plot3D block), cells as node quadruples counter-clockwise in the x-y plane.
struct ExportGrid {
    int nx = 0, ny = 0;
    std::vector<float> x, y;  // (nx + 1) * (ny + 1) nodes, row b after row b - 1
    // True when the grid's own order (a along the curve, b away from the axis) runs clockwise
    // in the world, as for a curve drawn from right to left or below the axis; the exports then
    // take each cell's corners in the other order.
    bool reversed = false;

    int nodes() const { return (nx + 1) * (ny + 1); }
    int cells() const { return nx * ny; }
    int node(int b, int a) const { return b * (nx + 1) + a; }
    int cell(int b, int a) const { return b * nx + a; }
    // The corners of cell (b, a), counter-clockwise.
    std::array<int, 4> corners(int b, int a) const;
    // The boundary edges of one side, each as (from, to) with the grid on its left, so that the
    // edges of the four sides together run counter-clockwise around the grid; with the cell
    // each edge belongs to. Inlet and outlet go by rows b = 0..ny - 1, wall and bottom by
    // columns a = 0..nx - 1.
    struct Edge {
        int from, to, cell;
    };
    std::vector<Edge> sideEdges(GridSide side) const;
};

// The grid in world units through the view mapping. Returns false with a message when it cannot
// be exported: a point that is not a finite number in world units, or bad cells - folded ones
// (the quality report's count: a signed area of zero or of the other sign than the grid's) and
// cells with a side of zero length (where the curve touches the axis) - which solvers reject:
// "The grid has N folded or zero-area cells; solvers would reject it, so it is not exported."
bool prepareGridExport(const Grid& grid, ViewMapping& view, ExportGrid& out, std::string* message);

// Cells that make the grid unfit for a solver (see prepareGridExport).
int badCellCount(const ExportGrid& grid);

// A coordinate as the exports write it: the shortest text that reads back as the same single
// value (so every format holds the Plot3D block's numbers), never "-0".
void appendCoordinate(std::string& out, float value);

// The three formats and one call that prepares the grid and writes it as any of them (the dialog
// and the batch tool use it). Each export is a plain function from the grid to its file(s) in
// its own file (export_foam.h, export_gmsh.h, export_su2.h), written atomically: a temporary name
// renamed at the end, a temporary folder for the OpenFOAM case. On failure - the grid refused, a
// file that cannot be written - it returns false with a sentence in *error and leaves nothing
// behind.
enum class GridExportFormat { Foam = 0, Gmsh = 1, Su2 = 2 };

// Default extrusion depth of the OpenFOAM case, world units.
inline constexpr double kDefaultFoamThickness = 1.0;

bool exportGrid(const Grid& grid, ViewMapping& view, GridExportFormat format,
                const std::string& path, double thickness, std::string* error);

}  // namespace talven
