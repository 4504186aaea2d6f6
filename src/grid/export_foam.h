// The grid as an OpenFOAM case folder that runs as it is: the grid extruded one cell thick
// (z = 0 to the thickness) in constant/polyMesh, the fields of potential flow in 0/ and the
// controls in system/, so that `potentialFoam -writep` solves it without an edit.
//
// Mesh: points z = 0 first (the Plot3D block's order), then the same at z = thickness; one hex
// cell per grid cell, numbered b * nx + a; the internal faces in upper-triangular order (by
// owner, each owner's neighbours rising), then the patches inlet, outlet (patch), wall, bottom
// (wall) and frontAndBack (empty), each face's normal pointing out of its owner.
// Fields: U enters at inlet at (1 0 0), both walls slip; p = 0 at outlet; Phi (the velocity
// potential) fixed at 0 at outlet, zero gradient elsewhere.
#pragma once

#include <string>
#include <vector>

#include "grid/grid_export.h"

namespace talven {

// Patches of the case in their order, with their face counts.
struct FoamPatch {
    std::string name, type;
    int faces = 0, start = 0;
};
std::vector<FoamPatch> foamPatches(const ExportGrid& grid);

// One file of the case: its path inside the case folder and its text.
struct FoamFile {
    std::string path, text;
};
// Every file of the case, thickness > 0 in world units.
std::vector<FoamFile> foamCaseFiles(const ExportGrid& grid, double thickness);

// The "FoamFile" header of a case file; location may be "".
std::string foamHeader(const char* cls, const char* location, const char* object);

// The mesh alone: constant/polyMesh/points, faces, owner, neighbour and boundary.
std::vector<FoamFile> foamMeshFiles(const ExportGrid& grid, double thickness);

// The number of the internal face between cell (b, a) and cell (b, a + 1) in the mesh's face
// order (a + 1 < grid.nx); its normal points from cell (b, a) to cell (b, a + 1) in a grid that
// is not reversed.
int foamRightFaceIndex(const ExportGrid& grid, int b, int a);

// Writes the case into folder dir: the files go to a new temporary folder beside it, which is
// then renamed to dir. dir may be new, an empty folder, or an earlier case (a folder holding
// system/controlDict), which is replaced whole; any other existing folder is refused.
bool writeFoamCase(const ExportGrid& grid, double thickness, const std::string& dir,
                   std::string* error);

}  // namespace talven
