#include "grid/export_foam.h"

#include <stdlib.h>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/text_file.h"

namespace talven {

namespace fs = std::filesystem;

namespace {

std::string header(const char* cls, const char* location, const char* object) {
    std::string out = "FoamFile\n{\n    version     2.0;\n    format      ascii;\n    class       ";
    out += cls;
    out += ";\n";
    if (location[0] != '\0') out += std::string("    location    \"") + location + "\";\n";
    out += std::string("    object      ") + object + ";\n}\n\n";
    return out;
}

void appendNumber(std::string& out, double value) {
    if (value == 0) value = 0;
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, static_cast<size_t>(res.ptr - buf));
}

void appendLabel(std::string& out, int value) {
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, static_cast<size_t>(res.ptr - buf));
}

// Mesh faces in their file order, each with its owner and (internal faces) neighbour.
struct Faces {
    std::vector<std::array<int, 4>> points;
    std::vector<int> owner, neighbour;
};

Faces buildFaces(const ExportGrid& g) {
    const int np = g.nodes();
    Faces f;
    const size_t total = static_cast<size_t>((g.nx - 1) * g.ny + g.nx * (g.ny - 1) +
                                             2 * (g.nx + g.ny) + 2 * g.cells());
    f.points.reserve(total);
    f.owner.reserve(total);
    f.neighbour.reserve(static_cast<size_t>((g.nx - 1) * g.ny + g.nx * (g.ny - 1)));
    // The side face over the plane edge p -> q: its normal points to the right of p -> q, so an
    // edge with the owner on its left gives an outward normal.
    auto side = [&](int p, int q, int owner) {
        f.points.push_back({p, q, q + np, p + np});
        f.owner.push_back(owner);
    };
    // Internal faces, owner by owner, neighbours rising: the right one (c + 1) before the upper
    // one (c + nx). The edge is taken from the owner's counter-clockwise loop.
    for (int b = 0; b < g.ny; ++b) {
        for (int a = 0; a < g.nx; ++a) {
            const int c = g.cell(b, a);
            if (a + 1 < g.nx) {
                int p = g.node(b, a + 1), q = g.node(b + 1, a + 1);
                if (g.reversed) std::swap(p, q);
                side(p, q, c);
                f.neighbour.push_back(c + 1);
            }
            if (b + 1 < g.ny) {
                int p = g.node(b + 1, a + 1), q = g.node(b + 1, a);
                if (g.reversed) std::swap(p, q);
                side(p, q, c);
                f.neighbour.push_back(c + g.nx);
            }
        }
    }
    for (GridSide s : kGridSides)
        for (const ExportGrid::Edge& e : g.sideEdges(s)) side(e.from, e.to, e.cell);
    // frontAndBack: the back (z = 0) against the counter-clockwise loop, so that its normal
    // points to -z; the front (z = thickness) along it.
    for (int b = 0; b < g.ny; ++b)
        for (int a = 0; a < g.nx; ++a) {
            const std::array<int, 4> c = g.corners(b, a);
            f.points.push_back({c[3], c[2], c[1], c[0]});
            f.owner.push_back(g.cell(b, a));
        }
    for (int b = 0; b < g.ny; ++b)
        for (int a = 0; a < g.nx; ++a) {
            const std::array<int, 4> c = g.corners(b, a);
            f.points.push_back({c[0] + np, c[1] + np, c[2] + np, c[3] + np});
            f.owner.push_back(g.cell(b, a));
        }
    return f;
}

std::string labelList(const char* object, const std::vector<int>& values) {
    std::string out = header("labelList", "constant/polyMesh", object);
    out.reserve(out.size() + values.size() * 8 + 32);
    out += std::to_string(values.size()) + "\n(\n";
    for (int v : values) {
        appendLabel(out, v);
        out += '\n';
    }
    out += ")\n";
    return out;
}

std::string pointsText(const ExportGrid& g, double thickness) {
    std::string out = header("vectorField", "constant/polyMesh", "points");
    out.reserve(out.size() + static_cast<size_t>(g.nodes()) * 2 * 32 + 32);
    out += std::to_string(2 * g.nodes()) + "\n(\n";
    for (int layer = 0; layer < 2; ++layer) {
        for (int k = 0; k < g.nodes(); ++k) {
            out += '(';
            appendCoordinate(out, g.x[k]);
            out += ' ';
            appendCoordinate(out, g.y[k]);
            out += ' ';
            if (layer == 0)
                out += '0';
            else
                appendNumber(out, thickness);
            out += ")\n";
        }
    }
    out += ")\n";
    return out;
}

std::string facesText(const Faces& f) {
    std::string out = header("faceList", "constant/polyMesh", "faces");
    out.reserve(out.size() + f.points.size() * 32 + 32);
    out += std::to_string(f.points.size()) + "\n(\n";
    for (const auto& q : f.points) {
        out += "4(";
        for (int k = 0; k < 4; ++k) {
            if (k > 0) out += ' ';
            appendLabel(out, q[k]);
        }
        out += ")\n";
    }
    out += ")\n";
    return out;
}

std::string boundaryText(const std::vector<FoamPatch>& patches) {
    std::string out = header("polyBoundaryMesh", "constant/polyMesh", "boundary");
    out += std::to_string(patches.size()) + "\n(\n";
    for (const FoamPatch& p : patches) {
        out += "    " + p.name + "\n    {\n        type            " + p.type + ";\n";
        if (p.type != "patch") out += "        inGroups        List<word> 1(" + p.type + ");\n";
        out += "        nFaces          " + std::to_string(p.faces) + ";\n";
        out += "        startFace       " + std::to_string(p.start) + ";\n    }\n";
    }
    out += ")\n";
    return out;
}

// A field file: its boundary conditions per patch, in the patches' order.
std::string fieldText(const char* cls, const char* object, const char* dimensions,
                      const char* internal, const std::vector<std::string>& conditions) {
    static const char* names[] = {"inlet", "outlet", "wall", "bottom", "frontAndBack"};
    std::string out = header(cls, "0", object);
    out += std::string("dimensions      ") + dimensions + ";\n\n";
    out += std::string("internalField   ") + internal + ";\n\nboundaryField\n{\n";
    for (size_t k = 0; k < conditions.size(); ++k)
        out += std::string("    ") + names[k] + "\n    {\n" + conditions[k] + "    }\n";
    out += "}\n";
    return out;
}

const char* kControlDict =
    "application     potentialFoam;\n"
    "startFrom       startTime;\n"
    "startTime       0;\n"
    "stopAt          endTime;\n"
    "endTime         1;\n"
    "deltaT          1;\n"
    "writeControl    timeStep;\n"
    "writeInterval   1;\n"
    "purgeWrite      0;\n"
    "writeFormat     ascii;\n"
    "writePrecision  12;\n"
    "writeCompression off;\n"
    "timeFormat      general;\n"
    "timePrecision   6;\n"
    "runTimeModifiable false;\n";

const char* kFvSchemes =
    "ddtSchemes\n{\n    default         steadyState;\n}\n\n"
    "gradSchemes\n{\n    default         Gauss linear;\n}\n\n"
    "divSchemes\n{\n    default         none;\n    div(phi,U)      Gauss linear;\n"
    "    div(div(phi,U)) Gauss linear;\n}\n\n"
    "laplacianSchemes\n{\n    default         Gauss linear corrected;\n}\n\n"
    "interpolationSchemes\n{\n    default         linear;\n}\n\n"
    "snGradSchemes\n{\n    default         corrected;\n}\n\n"
    "fluxRequired\n{\n    default         no;\n    Phi;\n    p;\n}\n";

// Tolerances far below what the flux balance between inlet and outlet must reach (1e-6 of the
// flux), with enough non-orthogonal correctors for the curved cells near the wall.
const char* kFvSolution =
    "solvers\n{\n"
    "    Phi\n    {\n        solver          GAMG;\n        smoother        DIC;\n"
    "        tolerance       1e-12;\n        relTol          0;\n    }\n\n"
    "    p\n    {\n        $Phi;\n    }\n}\n\n"
    "potentialFlow\n{\n    nNonOrthogonalCorrectors 3;\n}\n";

}  // namespace

std::vector<FoamPatch> foamPatches(const ExportGrid& g) {
    const int internal = (g.nx - 1) * g.ny + g.nx * (g.ny - 1);
    std::vector<FoamPatch> patches = {{"inlet", "patch", g.ny, 0},
                                      {"outlet", "patch", g.ny, 0},
                                      {"wall", "wall", g.nx, 0},
                                      {"bottom", "wall", g.nx, 0},
                                      {"frontAndBack", "empty", 2 * g.cells(), 0}};
    int start = internal;
    for (FoamPatch& p : patches) {
        p.start = start;
        start += p.faces;
    }
    return patches;
}

std::vector<FoamFile> foamCaseFiles(const ExportGrid& g, double thickness) {
    const Faces faces = buildFaces(g);
    std::vector<FoamFile> files;
    files.push_back({"constant/polyMesh/points", pointsText(g, thickness)});
    files.push_back({"constant/polyMesh/faces", facesText(faces)});
    files.push_back({"constant/polyMesh/owner", labelList("owner", faces.owner)});
    files.push_back({"constant/polyMesh/neighbour", labelList("neighbour", faces.neighbour)});
    files.push_back({"constant/polyMesh/boundary", boundaryText(foamPatches(g))});

    const std::string slip = "        type            slip;\n";
    const std::string zeroGradient = "        type            zeroGradient;\n";
    const std::string empty = "        type            empty;\n";
    files.push_back({"0/U", fieldText("volVectorField", "U", "[0 1 -1 0 0 0 0]", "uniform (0 0 0)",
                                      {"        type            fixedValue;\n"
                                       "        value           uniform (1 0 0);\n",
                                       zeroGradient, slip, slip, empty})});
    const std::string fixedZero =
        "        type            fixedValue;\n        value           uniform 0;\n";
    files.push_back(
        {"0/p", fieldText("volScalarField", "p", "[0 2 -2 0 0 0 0]", "uniform 0",
                          {zeroGradient, fixedZero, zeroGradient, zeroGradient, empty})});
    files.push_back(
        {"0/Phi", fieldText("volScalarField", "Phi", "[0 2 -1 0 0 0 0]", "uniform 0",
                            {zeroGradient, fixedZero, zeroGradient, zeroGradient, empty})});
    files.push_back(
        {"system/controlDict", header("dictionary", "system", "controlDict") + kControlDict});
    files.push_back({"system/fvSchemes", header("dictionary", "system", "fvSchemes") + kFvSchemes});
    files.push_back(
        {"system/fvSolution", header("dictionary", "system", "fvSolution") + kFvSolution});
    return files;
}

bool writeFoamCase(const ExportGrid& grid, double thickness, const std::string& dir,
                   std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "Cannot write the OpenFOAM case " + dir + ": " + why;
        return false;
    };
    if (dir.empty()) return fail("no folder name");
    if (!(thickness > 0) || !std::isfinite(thickness))
        return fail("the thickness must be a positive number");
    std::error_code ec;
    fs::path target = fs::path(dir);
    if (!target.has_filename()) target = target.parent_path();  // "case/" names "case"
    const fs::file_status st = fs::status(target, ec);
    bool replace = false;
    if (fs::exists(st)) {
        if (!fs::is_directory(st)) return fail("a file of that name exists");
        if (!fs::is_empty(target, ec)) {
            if (!fs::is_regular_file(target / "system" / "controlDict", ec))
                return fail("the folder holds other files and no OpenFOAM case");
            replace = true;
        }
    }
    fs::path parent = target.parent_path();
    if (parent.empty()) parent = ".";

    std::string tmpl = (parent / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr)
        return fail(std::error_code(errno, std::generic_category()).message());
    const fs::path tmp(name.data());
    auto cleanup = [&] { fs::remove_all(tmp, ec); };
    fs::permissions(tmp,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    ec);

    std::string why;
    for (const FoamFile& f : foamCaseFiles(grid, thickness)) {
        const fs::path p = tmp / f.path;
        fs::create_directories(p.parent_path(), ec);
        if (ec) {
            cleanup();
            return fail(ec.message());
        }
        if (!saveFile(p.string(), f.text, &why)) {
            cleanup();
            if (error) *error = why;
            return false;
        }
    }
    // The old case goes aside first, so that a failed rename leaves it in place.
    fs::path old;
    if (replace) {
        old = parent / ("." + target.filename().string() + ".old");
        fs::remove_all(old, ec);
        fs::rename(target, old, ec);
        if (ec) {
            cleanup();
            return fail(ec.message());
        }
    } else if (fs::exists(target, ec)) {
        fs::remove(target, ec);  // the empty folder the dialog may have created
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        const std::string message = ec.message();
        if (replace) fs::rename(old, target, ec);
        cleanup();
        return fail(message);
    }
    if (replace) fs::remove_all(old, ec);
    return true;
}

}  // namespace talven
