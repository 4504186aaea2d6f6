#include "grid/export_foam.h"

#include <stdlib.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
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

// A text written straight into a string's buffer: each line first makes room for its longest
// form, then the numbers are converted in place, so a mesh of a million faces costs no more
// than its digits.
class TextCursor {
  public:
    // `room` is the most the caller will write: the buffer is sized for it once.
    TextCursor(std::string& out, size_t room) : out_(out), used_(out.size()) {
        out_.resize(used_ + room);
    }
    ~TextCursor() { out_.resize(used_); }
    // Room for `n` more characters (a line longer than the room foreseen grows the buffer).
    void room(size_t n) {
        if (used_ + n > out_.size()) out_.resize(std::max(out_.size() * 2, used_ + n));
    }
    void put(char c) { out_[used_++] = c; }
    void put(const char* text, size_t n) {
        std::memcpy(out_.data() + used_, text, n);
        used_ += n;
    }
    void label(int value) {
        char* const p = out_.data() + used_;
        used_ = static_cast<size_t>(std::to_chars(p, p + kLabelRoom, value).ptr - out_.data());
    }
    void coordinate(float value) {
        if (value == 0) value = 0;  // no "-0"
        char* const p = out_.data() + used_;
        used_ = static_cast<size_t>(std::to_chars(p, p + kNumberRoom, value).ptr - out_.data());
    }
    void number(double value) {
        if (value == 0) value = 0;
        char* const p = out_.data() + used_;
        used_ = static_cast<size_t>(std::to_chars(p, p + kNumberRoom, value).ptr - out_.data());
    }

    static constexpr size_t kLabelRoom = 12;   // "-2147483648"
    static constexpr size_t kNumberRoom = 32;  // the longest shortest form of a double is 24
    static constexpr size_t kFloatRoom = 16;   // of a float, 15: "-1.17549435e-38"

    // The characters of the largest label of a mesh with `points` points.
    static size_t labelDigits(int points) {
        size_t d = 1;
        for (int v = points; v >= 10; v /= 10) ++d;
        return d;
    }

  private:
    std::string& out_;
    size_t used_;
};

// Visits the mesh faces in their file order: fn(p0, p1, p2, p3, owner, neighbour), the
// neighbour -1 on the patches.
template <class Fn>
void forEachFace(const ExportGrid& g, Fn&& fn) {
    const int np = g.nodes();
    // The side face over the plane edge p -> q: its normal points to the right of p -> q, so an
    // edge with the owner on its left gives an outward normal.
    auto side = [&](int p, int q, int owner, int neighbour) {
        fn(p, q, q + np, p + np, owner, neighbour);
    };
    // Internal faces, owner by owner, neighbours rising: the right one (c + 1) before the upper
    // one (c + nx). The edge is taken from the owner's counter-clockwise loop.
    for (int b = 0; b < g.ny; ++b) {
        for (int a = 0; a < g.nx; ++a) {
            const int c = g.cell(b, a);
            if (a + 1 < g.nx) {
                int p = g.node(b, a + 1), q = g.node(b + 1, a + 1);
                if (g.reversed) std::swap(p, q);
                side(p, q, c, c + 1);
            }
            if (b + 1 < g.ny) {
                int p = g.node(b + 1, a + 1), q = g.node(b + 1, a);
                if (g.reversed) std::swap(p, q);
                side(p, q, c, c + g.nx);
            }
        }
    }
    for (GridSide s : kGridSides)
        for (const ExportGrid::Edge& e : g.sideEdges(s)) side(e.from, e.to, e.cell, -1);
    // frontAndBack: the back (z = 0) against the counter-clockwise loop, so that its normal
    // points to -z; the front (z = thickness) along it.
    for (int b = 0; b < g.ny; ++b)
        for (int a = 0; a < g.nx; ++a) {
            const std::array<int, 4> c = g.corners(b, a);
            fn(c[3], c[2], c[1], c[0], g.cell(b, a), -1);
        }
    for (int b = 0; b < g.ny; ++b)
        for (int a = 0; a < g.nx; ++a) {
            const std::array<int, 4> c = g.corners(b, a);
            fn(c[0] + np, c[1] + np, c[2] + np, c[3] + np, g.cell(b, a), -1);
        }
}

int internalFaceCount(const ExportGrid& g) {
    return (g.nx - 1) * g.ny + g.nx * (g.ny - 1);
}

int faceCount(const ExportGrid& g) {
    return internalFaceCount(g) + 2 * (g.nx + g.ny) + 2 * g.cells();
}

// The start of a list file: its header, the item count and the opening bracket.
std::string listStart(const char* cls, const char* object, int count) {
    std::string out = header(cls, "constant/polyMesh", object);
    out += std::to_string(count);
    out += "\n(\n";
    return out;
}

// owner (every face) or neighbour (the internal faces).
std::string labelList(const ExportGrid& g, bool neighbours) {
    const int count = neighbours ? internalFaceCount(g) : faceCount(g);
    std::string out = listStart("labelList", neighbours ? "neighbour" : "owner", count);
    {
        const size_t line = TextCursor::labelDigits(g.cells()) + 1;
        TextCursor t(out, static_cast<size_t>(count) * line + 2);
        forEachFace(g, [&](int, int, int, int, int owner, int neighbour) {
            if (neighbours && neighbour < 0) return;
            t.room(line);
            t.label(neighbours ? neighbour : owner);
            t.put('\n');
        });
    }
    out += ")\n";
    return out;
}

std::string pointsText(const ExportGrid& g, double thickness) {
    std::string out = listStart("vectorField", "points", 2 * g.nodes());
    {
        // Both coordinates and the thickness: (x y z) and the line's end.
        const size_t line = 2 * TextCursor::kFloatRoom + TextCursor::kNumberRoom + 5;
        TextCursor t(out, static_cast<size_t>(2 * g.nodes()) * line + 2);
        for (int layer = 0; layer < 2; ++layer) {
            for (int k = 0; k < g.nodes(); ++k) {
                t.room(line);
                t.put('(');
                t.coordinate(g.x[k]);
                t.put(' ');
                t.coordinate(g.y[k]);
                t.put(' ');
                if (layer == 0)
                    t.put('0');
                else
                    t.number(thickness);
                t.put(")\n", 2);
            }
        }
    }
    out += ")\n";
    return out;
}

std::string facesText(const ExportGrid& g) {
    std::string out = listStart("faceList", "faces", faceCount(g));
    {
        const size_t line = 4 * (TextCursor::labelDigits(2 * g.nodes()) + 1) + 3;
        TextCursor t(out, static_cast<size_t>(faceCount(g)) * line + 2);
        forEachFace(g, [&](int p0, int p1, int p2, int p3, int, int) {
            t.room(line);
            t.put("4(", 2);
            t.label(p0);
            t.put(' ');
            t.label(p1);
            t.put(' ');
            t.label(p2);
            t.put(' ');
            t.label(p3);
            t.put(")\n", 2);
        });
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
    const int internal = internalFaceCount(g);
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
    std::vector<FoamFile> files;
    files.reserve(11);
    files.push_back({"constant/polyMesh/points", pointsText(g, thickness)});
    files.push_back({"constant/polyMesh/faces", facesText(g)});
    files.push_back({"constant/polyMesh/owner", labelList(g, false)});
    files.push_back({"constant/polyMesh/neighbour", labelList(g, true)});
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
