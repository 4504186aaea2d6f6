/*
 * Builds the SU2 native mesh text in one string and writes it unchanged. Cells, points and markers
 * are numbered from 0, so grid indices go out as they are.
 */
#include "grid/export_su2.h"

#include "platform/text_file.h"

namespace talven {

std::string su2MeshText(const ExportGrid& g) {
    std::string out;
    out.reserve(static_cast<size_t>(g.nodes()) * 40 + static_cast<size_t>(g.cells()) * 40 + 256);
    out += "NDIME= 2\nNELEM= " + std::to_string(g.cells()) + "\n";
    for (int b = 0; b < g.ny; ++b) {
        for (int a = 0; a < g.nx; ++a) {
            // VTK type 9 is the quadrilateral.
            out += "9";
            for (int p : g.corners(b, a)) {
                out += ' ';
                out += std::to_string(p);
            }
            out += ' ';
            // The element's own index ends the line.
            out += std::to_string(g.cell(b, a));
            out += '\n';
        }
    }
    out += "NPOIN= " + std::to_string(g.nodes()) + "\n";
    for (int k = 0; k < g.nodes(); ++k) {
        appendCoordinate(out, g.x[k]);
        out += ' ';
        appendCoordinate(out, g.y[k]);
        out += ' ';
        out += std::to_string(k);
        out += '\n';
    }
    // The marker count must match the number of sides written by the loop below.
    out += "NMARK= 4\n";
    for (GridSide side : kGridSides) {
        const std::vector<ExportGrid::Edge> edges = g.sideEdges(side);
        out += std::string("MARKER_TAG= ") + gridSideName(side) +
               "\nMARKER_ELEMS= " + std::to_string(edges.size()) + "\n";
        for (const ExportGrid::Edge& e : edges)
            out += "3 " + std::to_string(e.from) + " " + std::to_string(e.to) + "\n";
    }
    return out;
}

bool writeSu2Mesh(const ExportGrid& grid, const std::string& path, std::string* error) {
    return saveFile(path, su2MeshText(grid), error);
}

}  // namespace talven
