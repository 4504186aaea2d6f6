/*
 * Builds the Gmsh 2.2 ASCII text in one string and writes it unchanged. Boundary lines and cell
 * quadrangles share one element numbering, so the boundary edges take the first ids and the cells
 * follow.
 */
#include "grid/export_gmsh.h"

#include "platform/text_file.h"

namespace talven {

std::string gmshMeshText(const ExportGrid& g) {
    std::string out;
    out.reserve(static_cast<size_t>(g.nodes()) * 40 + static_cast<size_t>(g.cells()) * 48 + 256);
    // Five physical names: one curve per grid side plus the fluid surface.
    out += "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$PhysicalNames\n5\n";
    // A side's tag is its enum value plus one, so the sides take tags 1 to 4.
    for (GridSide side : kGridSides)
        out +=
            "1 " + std::to_string(static_cast<int>(side) + 1) + " \"" + gridSideName(side) + "\"\n";
    out += "2 " + std::to_string(kGmshFluidTag) + " \"fluid\"\n$EndPhysicalNames\n";

    out += "$Nodes\n" + std::to_string(g.nodes()) + "\n";
    for (int k = 0; k < g.nodes(); ++k) {
        // Gmsh numbers nodes from 1, so node k is written as k + 1.
        out += std::to_string(k + 1);
        out += ' ';
        appendCoordinate(out, g.x[k]);
        out += ' ';
        appendCoordinate(out, g.y[k]);
        out += " 0\n";
    }
    out += "$EndNodes\n$Elements\n";
    // The header count must equal the number of elements written below, taking 2 * (nx + ny)
    // boundary edges plus one per cell.
    out += std::to_string(2 * (g.nx + g.ny) + g.cells()) + "\n";
    int id = 0;
    for (GridSide side : kGridSides) {
        // Type 1 (line), two tags: the physical curve and an elementary curve, both set to the
        // side's tag.
        const std::string tags = " 1 2 " + std::to_string(static_cast<int>(side) + 1) + " " +
                                 std::to_string(static_cast<int>(side) + 1) + " ";
        for (const ExportGrid::Edge& e : g.sideEdges(side))
            out += std::to_string(++id) + tags + std::to_string(e.from + 1) + " " +
                   std::to_string(e.to + 1) + "\n";
    }
    // Type 3 (quadrangle), two tags: physical fluid and elementary surface 1.
    const std::string quadTags = " 3 2 " + std::to_string(kGmshFluidTag) + " 1";
    for (int b = 0; b < g.ny; ++b) {
        for (int a = 0; a < g.nx; ++a) {
            out += std::to_string(++id);
            out += quadTags;
            for (int p : g.corners(b, a)) {
                out += ' ';
                out += std::to_string(p + 1);
            }
            out += '\n';
        }
    }
    out += "$EndElements\n";
    return out;
}

bool writeGmshMesh(const ExportGrid& grid, const std::string& path, std::string* error) {
    return saveFile(path, gmshMeshText(grid), error);
}

}  // namespace talven
