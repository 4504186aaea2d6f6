// The grid as a Gmsh mesh file, format 2.2 ASCII: "$PhysicalNames" (the curves inlet, outlet,
// wall, bottom with tags 1 to 4, the surface fluid with tag 5), "$Nodes" (z = 0, numbered from 1
// in the Plot3D block's order), "$Elements": first the boundary edges as 2-node lines (type 1)
// side by side in the order inlet, outlet, wall, bottom, each tagged with its physical curve and
// an elementary curve of the same number, then the cells as 4-node quadrangles (type 3)
// counter-clockwise, tagged fluid and elementary surface 1.
#pragma once

#include <string>

#include "grid/grid_export.h"

namespace talven {

inline constexpr int kGmshFluidTag = 5;

std::string gmshMeshText(const ExportGrid& grid);

// Writes gmshMeshText to path atomically.
bool writeGmshMesh(const ExportGrid& grid, const std::string& path, std::string* error);

}  // namespace talven
