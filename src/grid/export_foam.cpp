#include "grid/export_foam.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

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

// A text produced through one fixed buffer: each line first makes room for its longest form,
// then the numbers are converted in place; a full buffer is handed to the drain (a file or a
// string) and used again, so a mesh of a million faces costs no more than its digits and never
// holds a whole file in memory.
class TextCursor {
  public:
    // The drain takes each filled part of the text in order; false stops the text (the rest is
    // converted but dropped, and finish() reports the failure).
    using Drain = std::function<bool(std::string_view)>;
    TextCursor(std::vector<char>& buffer, Drain drain)
        : buf_(buffer.data()), size_(buffer.size()), drain_(std::move(drain)) {}
    // Room for `n` more characters; n is at most the buffer's size.
    void room(size_t n) {
        if (used_ + n > size_) flush();
    }
    void put(char c) { buf_[used_++] = c; }
    void put(const char* text, size_t n) {
        std::memcpy(buf_ + used_, text, n);
        used_ += n;
    }
    // Text of any length.
    void text(std::string_view s) {
        while (!s.empty()) {
            if (used_ == size_) flush();
            const size_t n = std::min(s.size(), size_ - used_);
            put(s.data(), n);
            s.remove_prefix(n);
        }
    }
    void label(int value) {
        used_ = static_cast<size_t>(std::to_chars(buf_ + used_, buf_ + size_, value).ptr - buf_);
    }
    void coordinate(float value) {
        if (value == 0) value = 0;  // no "-0"
        used_ = static_cast<size_t>(std::to_chars(buf_ + used_, buf_ + size_, value).ptr - buf_);
    }
    void number(double value) {
        if (value == 0) value = 0;
        used_ = static_cast<size_t>(std::to_chars(buf_ + used_, buf_ + size_, value).ptr - buf_);
    }
    // Hands over what is left; true when the drain took the whole text.
    bool finish() {
        flush();
        return ok_;
    }

    static constexpr size_t kLabelRoom = 12;   // "-2147483648"
    static constexpr size_t kNumberRoom = 32;  // the longest shortest form of a double is 24
    static constexpr size_t kFloatRoom = 16;   // of a float, 15: "-1.17549435e-38"

  private:
    void flush() {
        if (ok_ && used_ > 0) ok_ = drain_(std::string_view(buf_, used_));
        used_ = 0;
    }

    char* buf_;
    size_t size_;
    size_t used_ = 0;
    Drain drain_;
    bool ok_ = true;
};

// The buffer every case file goes through: large enough for few system calls, small enough to
// stay in the cache.
constexpr size_t kBufferSize = 256 * 1024;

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
void listStart(TextCursor& t, const char* cls, const char* object, int count) {
    t.text(header(cls, "constant/polyMesh", object));
    t.text(std::to_string(count));
    t.text("\n(\n");
}

// owner (every face) or neighbour (the internal faces).
void labelList(TextCursor& t, const ExportGrid& g, bool neighbours) {
    const int count = neighbours ? internalFaceCount(g) : faceCount(g);
    listStart(t, "labelList", neighbours ? "neighbour" : "owner", count);
    forEachFace(g, [&](int, int, int, int, int owner, int neighbour) {
        if (neighbours && neighbour < 0) return;
        t.room(TextCursor::kLabelRoom + 1);
        t.label(neighbours ? neighbour : owner);
        t.put('\n');
    });
    t.text(")\n");
}

void pointsText(TextCursor& t, const ExportGrid& g, double thickness) {
    listStart(t, "vectorField", "points", 2 * g.nodes());
    // Both coordinates and the thickness: (x y z) and the line's end.
    const size_t line = 2 * TextCursor::kFloatRoom + TextCursor::kNumberRoom + 5;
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
    t.text(")\n");
}

void facesText(TextCursor& t, const ExportGrid& g) {
    listStart(t, "faceList", "faces", faceCount(g));
    const size_t line = 4 * (TextCursor::kLabelRoom + 1) + 3;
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
    t.text(")\n");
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

// The potential is solved to 1e-9 of the equation's scale, which leaves the flux through the
// outlet within some 1e-7 of the flux through the inlet; on a grid of a million cells the
// rounding of the sums keeps GAMG's residual near 1e-9, so the first solve stops after 200
// cycles (close enough for a start) and the non-orthogonal corrections, for the curved cells
// near the wall, converge from there.
const char* kFvSolution =
    "solvers\n{\n"
    "    Phi\n    {\n        solver          GAMG;\n        smoother        DIC;\n"
    "        tolerance       1e-9;\n        relTol          0;\n        maxIter         200;\n"
    "    }\n\n"
    "    p\n    {\n        $Phi;\n    }\n}\n\n"
    "potentialFlow\n{\n    nNonOrthogonalCorrectors 2;\n}\n";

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

namespace {

// One file of the case: its path inside the case folder and what writes its text.
struct CaseFile {
    const char* path;
    std::function<void(TextCursor&)> write;
};

std::vector<CaseFile> caseFiles(const ExportGrid& g, double thickness) {
    auto text = [](std::string s) { return [s = std::move(s)](TextCursor& t) { t.text(s); }; };
    const std::string slip = "        type            slip;\n";
    const std::string zeroGradient = "        type            zeroGradient;\n";
    const std::string empty = "        type            empty;\n";
    const std::string fixedZero =
        "        type            fixedValue;\n        value           uniform 0;\n";
    return {
        {"constant/polyMesh/points",
         [&g, thickness](TextCursor& t) { pointsText(t, g, thickness); }},
        {"constant/polyMesh/faces", [&g](TextCursor& t) { facesText(t, g); }},
        {"constant/polyMesh/owner", [&g](TextCursor& t) { labelList(t, g, false); }},
        {"constant/polyMesh/neighbour", [&g](TextCursor& t) { labelList(t, g, true); }},
        {"constant/polyMesh/boundary", text(boundaryText(foamPatches(g)))},
        {"0/U", text(fieldText("volVectorField", "U", "[0 1 -1 0 0 0 0]", "uniform (0 0 0)",
                               {"        type            fixedValue;\n"
                                "        value           uniform (1 0 0);\n",
                                zeroGradient, slip, slip, empty}))},
        {"0/p", text(fieldText("volScalarField", "p", "[0 2 -2 0 0 0 0]", "uniform 0",
                               {zeroGradient, fixedZero, zeroGradient, zeroGradient, empty}))},
        {"0/Phi", text(fieldText("volScalarField", "Phi", "[0 2 -1 0 0 0 0]", "uniform 0",
                                 {zeroGradient, fixedZero, zeroGradient, zeroGradient, empty}))},
        {"system/controlDict", text(header("dictionary", "system", "controlDict") + kControlDict)},
        {"system/fvSchemes", text(header("dictionary", "system", "fvSchemes") + kFvSchemes)},
        {"system/fvSolution", text(header("dictionary", "system", "fvSolution") + kFvSolution)},
    };
}

// Writes one file of the case into the case's own new folder: created (never an existing file
// followed), written through the buffer, synced and closed. False with errno set on a failure.
bool writeCaseFile(const fs::path& path, const CaseFile& file, std::vector<char>& buffer) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    int error = 0;
    TextCursor t(buffer, [&](std::string_view part) {
        while (!part.empty()) {
            const ssize_t n = ::write(fd, part.data(), part.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                error = errno;
                return false;
            }
            part.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    });
    file.write(t);
    if (t.finish() && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    errno = error;
    return error == 0;
}

}  // namespace

std::vector<FoamFile> foamCaseFiles(const ExportGrid& g, double thickness) {
    std::vector<FoamFile> files;
    std::vector<char> buffer(kBufferSize);
    for (const CaseFile& f : caseFiles(g, thickness)) {
        std::string text;
        TextCursor t(buffer, [&](std::string_view part) {
            text.append(part);
            return true;
        });
        f.write(t);
        t.finish();
        files.push_back({f.path, std::move(text)});
    }
    return files;
}

std::string foamHeader(const char* cls, const char* location, const char* object) {
    return header(cls, location, object);
}

std::vector<FoamFile> foamMeshFiles(const ExportGrid& g, double thickness) {
    std::vector<FoamFile> files = foamCaseFiles(g, thickness);
    std::erase_if(files,
                  [](const FoamFile& f) { return f.path.rfind("constant/polyMesh/", 0) != 0; });
    return files;
}

int foamRightFaceIndex(const ExportGrid& g, int b, int a) {
    // Each cell owns its right face (but in the last column) and its upper face (but in the
    // last row), in that order.
    const int rowsBefore = b * ((g.nx - 1) + g.nx);
    return rowsBefore + a * (1 + (b + 1 < g.ny ? 1 : 0));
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

    std::vector<char> buffer(kBufferSize);
    for (const CaseFile& f : caseFiles(grid, thickness)) {
        const fs::path p = tmp / f.path;
        fs::create_directories(p.parent_path(), ec);
        if (ec) {
            cleanup();
            return fail(ec.message());
        }
        if (!writeCaseFile(p, f, buffer)) {
            const std::string why = std::error_code(errno, std::generic_category()).message();
            cleanup();
            if (error) *error = "Cannot write the file " + p.string() + ": " + why;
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
