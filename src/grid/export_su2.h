// The grid as an SU2 native mesh: "NDIME= 2", "NELEM=" with the cells as quadrilaterals (VTK
// type 9) counter-clockwise, "NPOIN=" with the points (numbered from 0 in the Plot3D block's
// order), then "NMARK= 4" and for each side - inlet, outlet, wall, bottom - its "MARKER_TAG=",
// "MARKER_ELEMS=" and its edges as lines (type 3). Each element and point line ends with its
// own index.
#pragma once

#include <string>

#include "grid/grid_export.h"

namespace talven {

std::string su2MeshText(const ExportGrid& grid);

// Writes su2MeshText to path atomically.
bool writeSu2Mesh(const ExportGrid& grid, const std::string& path, std::string* error);

}  // namespace talven
