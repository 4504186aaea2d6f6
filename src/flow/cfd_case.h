// The diffuser's mesh and its OpenFOAM case: a structured mesh of quadrilaterals that follow the
// wall, NX columns along the diffuser and the tailpipe's columns at the same mean spacing, NY
// rows clustered toward both walls; and the case's files (the mesh from the grid exports'
// writer, the fields, the transport model, the controls and the function objects that report
// the section means every iteration).
#pragma once

#include <string>
#include <vector>

#include "flow/cfd_diffuser.h"
#include "grid/export_foam.h"
#include "grid/grid_export.h"

namespace talven {

struct DiffuserMesh {
    ExportGrid grid;     // sides: inlet, outlet (the tailpipe's end), wall (upper), bottom (axis)
    int nxDiffuser = 0;  // columns of the diffuser; the rest are the tailpipe's
    double hIn = 0, hOut = 0;
    std::vector<double> x, y;  // the nodes in double precision (the grid holds them as single)
};

// The row positions across, as fractions 0..1 of the local height: a tanh clustering, symmetric
// about the middle, whose first and last cells are at most 1 % of the height.
std::vector<double> rowFractions(int ny);

// The mesh for a shape that checkDiffuser accepted.
DiffuserMesh buildDiffuserMesh(const std::vector<double>& x, const std::vector<double>& y,
                               const CfdSettings& settings);

// The faces of the section between the diffuser and the tailpipe, rows 0..NY - 1.
std::vector<int> exitFaces(const DiffuserMesh& mesh);

// Every file of the case (paths inside the case folder).
std::vector<FoamFile> diffuserCaseFiles(const DiffuserMesh& mesh, const CfdSettings& settings);

// The inflow velocity of the inlet faces, rows 0..NY - 1: the mean of the developed profile over
// each face, so that the faces carry exactly U h_in.
std::vector<double> inletProfile(const DiffuserMesh& mesh);

}  // namespace talven
