/*
 * Turns a diffuser wall polyline into a structured mesh and the text of an OpenFOAM case.
 * buildDiffuserMesh places columns along the diffuser by interpolating the wall with heightAt,
 * adds tailpipe columns of constant exit height, and spaces each column's rows by rowFractions.
 * diffuserCaseFiles joins the grid's mesh files with the exit face zone (from exitFaces), the
 * transport model, the U and p fields (the inlet values from inletProfile) and the control, scheme
 * and solution dictionaries. Every file is returned as a path inside the case folder plus its
 * text.
 */
#include "flow/cfd_case.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace talven {

namespace {

std::string num(double v) {
    char text[40];
    // %.17g gives enough digits for the double to read back unchanged, and the v == 0 test turns a
    // negative zero into 0 so that no -0 is written.
    std::snprintf(text, sizeof text, "%.17g", v == 0 ? 0.0 : v);
    return text;
}

// The wall's height at x on the polyline through the points (x rising).
double heightAt(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
    // Outside the points the end heights hold. upper_bound finds the first point right of x, so k
    // - 1 and k bracket it, and x rising strictly keeps the divisor nonzero. Example: xs 0, 2, 4,
    // ys 1, 1.5, 3 and x = 3 give k = 2, t = 0.5 and height 2.25.
    if (x <= xs.front()) return ys.front();
    if (x >= xs.back()) return ys.back();
    const size_t k = static_cast<size_t>(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin());
    const double t = (x - xs[k - 1]) / (xs[k] - xs[k - 1]);
    return ys[k - 1] + t * (ys[k] - ys[k - 1]);
}

// The first cell of the clustering with strength d, as a fraction of the height.
double firstFraction(double d, int ny) {
    // A vanishing strength means uniform spacing. Otherwise this is eta[1] of rowFractions'
    // formula: k = 1 gives s = 2 / ny - 1, and tanh being odd turns that into the expression here.
    if (d < 1e-9) return 1.0 / ny;
    return 0.5 * (1 - std::tanh(d * (1 - 2.0 / ny)) / std::tanh(d));
}

// A margin below the 1 % bound, so that rounding of the single-precision mesh stays inside it.
constexpr double kFirstCell = 0.0099;

}  // namespace

std::vector<double> rowFractions(int ny) {
    double d = 0;
    // Uniform rows already meet the bound from ny = 102 on (1 / 102 < 0.0099) and need no
    // clustering; ny = 101 does not. Otherwise the bisection runs on 0..20: the first fraction
    // falls as d grows, lo stays where it is too large and hi where it fits. d then takes hi, the
    // side that fits.
    if (firstFraction(0, ny) > kFirstCell) {
        double lo = 0, hi = 20;
        for (int k = 0; k < 200; ++k) {
            const double mid = 0.5 * (lo + hi);
            (firstFraction(mid, ny) > kFirstCell ? lo : hi) = mid;
        }
        d = hi;
    }
    std::vector<double> eta(static_cast<size_t>(ny) + 1);
    for (int k = 0; k <= ny; ++k) {
        // s runs from -1 to 1 across the rows. tanh bunches the rows toward both ends,
        // symmetrically because tanh is odd.
        const double s = 2.0 * k / ny - 1;
        eta[static_cast<size_t>(k)] =
            d < 1e-9 ? 0.5 * (1 + s) : 0.5 * (1 + std::tanh(d * s) / std::tanh(d));
    }
    // The end rows are set exactly, so the wall and axis nodes lie on them despite rounding in
    // tanh.
    eta.front() = 0;
    eta.back() = 1;
    return eta;
}

DiffuserMesh buildDiffuserMesh(const std::vector<double>& x, const std::vector<double>& y,
                               const CfdSettings& settings) {
    DiffuserMesh m;
    const int nxd = settings.cellsAlong, ny = settings.cellsAcross;
    const double x0 = x.front(), x1 = x.back();
    m.hIn = y.front();
    m.hOut = y.back();
    const double length = x1 - x0;
    const double tail = settings.tailpipe * m.hOut;
    // The tailpipe gets columns at the diffuser's mean spacing, at least one. Example: 100 columns
    // over length 10 with a tailpipe of 5 exit heights of 2 give tail = 10 and nxt = 100.
    const int nxt = std::max(1, static_cast<int>(std::lround(nxd * tail / length)));
    const int nx = nxd + nxt;
    m.nxDiffuser = nxd;
    m.grid.nx = nx;
    m.grid.ny = ny;
    const std::vector<double> eta = rowFractions(ny);
    const size_t nodes = static_cast<size_t>(nx + 1) * static_cast<size_t>(ny + 1);
    m.x.resize(nodes);
    m.y.resize(nodes);
    m.grid.x.resize(nodes);
    m.grid.y.resize(nodes);
    for (int a = 0; a <= nx; ++a) {
        double xa, h;
        // The diffuser's last column sits at x1 itself rather than at the result of the division.
        // Its end columns take the first and last heights directly, so the mesh meets the shape's
        // ends exactly; tailpipe columns keep the exit height.
        if (a <= nxd) {
            xa = a == nxd ? x1 : x0 + length * a / nxd;
            h = a == 0 ? m.hIn : a == nxd ? m.hOut : heightAt(x, y, xa);
        } else {
            xa = a == nx ? x1 + tail : x1 + tail * (a - nxd) / nxt;
            h = m.hOut;
        }
        for (int b = 0; b <= ny; ++b) {
            const size_t k = static_cast<size_t>(m.grid.node(b, a));
            m.x[k] = xa;
            m.y[k] = h * eta[static_cast<size_t>(b)];
            m.grid.x[k] = static_cast<float>(m.x[k]);
            m.grid.y[k] = static_cast<float>(m.y[k]);
        }
    }
    return m;
}

std::vector<int> exitFaces(const DiffuserMesh& mesh) {
    std::vector<int> faces;
    for (int b = 0; b < mesh.grid.ny; ++b)
        faces.push_back(foamRightFaceIndex(mesh.grid, b, mesh.nxDiffuser - 1));
    return faces;
}

std::vector<double> inletProfile(const DiffuserMesh& mesh) {
    std::vector<double> u;
    const double h = mesh.hIn;
    // The integral of 6 (s)(1 - s) ds is 3 s^2 - 2 s^3.
    auto integral = [](double s) { return 3 * s * s - 2 * s * s * s; };
    for (int b = 0; b < mesh.grid.ny; ++b) {
        const double y0 = mesh.y[static_cast<size_t>(mesh.grid.node(b, 0))] / h;
        const double y1 = mesh.y[static_cast<size_t>(mesh.grid.node(b + 1, 0))] / h;
        u.push_back((integral(y1) - integral(y0)) / (y1 - y0));
    }
    return u;
}

namespace {

std::string faceZones(const std::vector<int>& faces) {
    // One zone named exit, which the pExit and totalExit function objects average over; flipMap is
    // all false.
    std::string out = foamHeader("regIOobject", "constant/polyMesh", "faceZones");
    out += "1\n(\nexit\n{\n    type faceZone;\n    faceLabels List<label> " +
           std::to_string(faces.size()) + "\n(\n";
    for (int f : faces) out += std::to_string(f) + "\n";
    out += ")\n;\n    flipMap List<bool> " + std::to_string(faces.size()) + "{0};\n}\n)\n";
    return out;
}

std::string boundaryField(const std::vector<std::pair<const char*, std::string>>& patches) {
    std::string out = "boundaryField\n{\n";
    for (const auto& [name, body] : patches)
        out += std::string("    ") + name + "\n    {\n" + body + "    }\n";
    return out + "}\n";
}

std::string velocityFile(const DiffuserMesh& mesh) {
    std::string inlet =
        "        type            fixedValue;\n        value           nonuniform "
        "List<vector> " +
        std::to_string(mesh.grid.ny) + "\n(\n";
    // One vector per inlet face, in the row order 0..NY - 1 that inletProfile returns.
    for (double u : inletProfile(mesh)) inlet += "(" + num(u) + " 0 0)\n";
    inlet += ")\n;\n";
    std::string out = foamHeader("volVectorField", "0", "U");
    out += "dimensions      [0 1 -1 0 0 0 0];\n\ninternalField   uniform (0 0 0);\n\n";
    // At the outlet, inletOutlet holds zero gradient where flow leaves and a fixed zero velocity
    // where it would come back in. Both wall and bottom are no-slip, and frontAndBack is empty,
    // which makes the case two-dimensional.
    out += boundaryField({{"inlet", inlet},
                          {"outlet",
                           "        type            inletOutlet;\n"
                           "        inletValue      uniform (0 0 0);\n"
                           "        value           uniform (0 0 0);\n"},
                          {"wall", "        type            noSlip;\n"},
                          {"bottom", "        type            noSlip;\n"},
                          {"frontAndBack", "        type            empty;\n"}});
    return out;
}

std::string pressureFile() {
    std::string out = foamHeader("volScalarField", "0", "p");
    out += "dimensions      [0 2 -2 0 0 0 0];\n\ninternalField   uniform 0;\n\n";
    const std::string zeroGradient = "        type            zeroGradient;\n";
    // The pressure is fixed to 0 only at the outlet and floats everywhere else, so every reported
    // pressure is relative to the outlet's.
    out += boundaryField(
        {{"inlet", zeroGradient},
         {"outlet", "        type            fixedValue;\n        value           uniform 0;\n"},
         {"wall", zeroGradient},
         {"bottom", zeroGradient},
         {"frontAndBack", "        type            empty;\n"}});
    return out;
}

// The section means that the run is judged by, reported every iteration: p over the inlet's
// faces and over the exit section (p interpolated to its faces), and the total pressure
// weighted by the face flux over both. The wall shear stress is written with the fields.
const char* kFunctions =
    "functions\n{\n"
    "    pIn\n    {\n        type surfaceFieldValue;\n        libs "
    "(\"libfieldFunctionObjects.so\");\n"
    "        regionType patch;\n        name inlet;\n        operation areaAverage;\n"
    "        fields (p);\n        writeFields false;\n        log true;\n    }\n"
    "    totalPressure\n    {\n        type pressure;\n        libs "
    "(\"libfieldFunctionObjects.so\");\n"
    "        mode total;\n        rho rhoInf;\n        rhoInf 1;\n        pRef 0;\n"
    "        writeControl none;\n    }\n"
    "    faceValues\n    {\n        type surfaceInterpolate;\n"
    "        libs (\"libfieldFunctionObjects.so\");\n"
    "        fields ((p pFace) (total(p) totalFace));\n        writeControl none;\n    }\n"
    "    pExit\n    {\n        type surfaceFieldValue;\n        libs "
    "(\"libfieldFunctionObjects.so\");\n"
    "        regionType faceZone;\n        name exit;\n        operation areaAverage;\n"
    "        fields (pFace);\n        writeFields false;\n        log true;\n    }\n"
    "    totalIn\n    {\n        type surfaceFieldValue;\n        libs "
    "(\"libfieldFunctionObjects.so\");\n"
    "        regionType patch;\n        name inlet;\n        operation weightedAverage;\n"
    "        weightField phi;\n        fields (total(p));\n        writeFields false;\n"
    "        log true;\n    }\n"
    "    totalExit\n    {\n        type surfaceFieldValue;\n        libs "
    "(\"libfieldFunctionObjects.so\");\n"
    "        regionType faceZone;\n        name exit;\n        operation weightedAverage;\n"
    "        weightField phi;\n        fields (totalFace);\n        writeFields false;\n"
    "        log true;\n    }\n"
    "    wallShear\n    {\n        type wallShearStress;\n        libs "
    "(\"libfieldFunctionObjects.so\");\n"
    "        patches (wall bottom);\n        executeControl timeStep;\n"
    "        writeControl writeTime;\n        log false;\n    }\n"
    // The iteration limit need not be a write time: the fields are written once more at the end.
    "    finalFields\n    {\n        type writeObjects;\n"
    "        libs (\"libutilityFunctionObjects.so\");\n"
    "        objects (U p phi wallShearStress);\n        writeControl onEnd;\n    }\n"
    "}\n";

std::string controlDict(const CfdSettings& s) {
    std::string out = foamHeader("dictionary", "system", "controlDict");
    // With deltaT 1 a time is an iteration count, and endTime is the iteration limit. Fields are
    // written every kCheckInterval iterations, the same rhythm at which runSolver judges
    // convergence. purgeWrite 0 keeps every write, and runSolver removes the outdated ones itself.
    out +=
        "application     simpleFoam;\n"
        "startFrom       latestTime;\n"
        "startTime       0;\n"
        "stopAt          endTime;\n"
        "endTime         " +
        std::to_string(s.maxIterations) +
        ";\n"
        "deltaT          1;\n"
        "writeControl    timeStep;\n"
        "writeInterval   " +
        std::to_string(kCheckInterval) +
        ";\n"
        "purgeWrite      0;\n"
        "writeFormat     ascii;\n"
        "writePrecision  15;\n"
        "writeCompression off;\n"
        "timeFormat      general;\n"
        "timePrecision   8;\n"
        "runTimeModifiable false;\n\n"
        "InfoSwitches\n{\n    writePrecision  15;\n}\n\n";
    out += kFunctions;
    return out;
}

const char* kFvSchemes =
    "ddtSchemes\n{\n    default         steadyState;\n}\n\n"
    "gradSchemes\n{\n    default         Gauss linear;\n}\n\n"
    "divSchemes\n{\n    default         none;\n"
    "    div(phi,U)      bounded Gauss linearUpwind grad(U);\n"
    "    div((nuEff*dev2(T(grad(U))))) Gauss linear;\n}\n\n"
    "laplacianSchemes\n{\n    default         Gauss linear corrected;\n}\n\n"
    "interpolationSchemes\n{\n    default         linear;\n}\n\n"
    "snGradSchemes\n{\n    default         corrected;\n}\n";

// SIMPLEC: pressure unrelaxed, the momentum equation relaxed to 0.9.
const char* kFvSolution =
    "solvers\n{\n"
    "    p\n    {\n        solver          GAMG;\n        smoother        GaussSeidel;\n"
    "        tolerance       1e-12;\n        relTol          0.01;\n    }\n\n"
    "    U\n    {\n        solver          smoothSolver;\n        smoother        symGaussSeidel;\n"
    "        tolerance       1e-12;\n        relTol          0.05;\n    }\n}\n\n"
    "SIMPLE\n{\n    nNonOrthogonalCorrectors 0;\n    consistent      yes;\n}\n\n"
    "relaxationFactors\n{\n    equations\n    {\n        U               0.9;\n    }\n}\n";

}  // namespace

std::vector<FoamFile> diffuserCaseFiles(const DiffuserMesh& mesh, const CfdSettings& s) {
    std::vector<FoamFile> files = foamMeshFiles(mesh.grid, 1.0);
    files.push_back({"constant/polyMesh/faceZones", faceZones(exitFaces(mesh))});
    // nu = h_in / Re makes the Reynolds number U h_in / nu with the mean inlet velocity of 1 that
    // inletProfile gives.
    files.push_back({"constant/transportProperties",
                     foamHeader("dictionary", "constant", "transportProperties") +
                         "transportModel  Newtonian;\n\nnu              " +
                         num(mesh.hIn / s.reynolds) + ";\n"});
    files.push_back({"constant/turbulenceProperties",
                     foamHeader("dictionary", "constant", "turbulenceProperties") +
                         "simulationType  laminar;\n"});
    files.push_back({"0/U", velocityFile(mesh)});
    files.push_back({"0/p", pressureFile()});
    files.push_back({"system/controlDict", controlDict(s)});
    files.push_back(
        {"system/fvSchemes", foamHeader("dictionary", "system", "fvSchemes") + kFvSchemes});
    files.push_back(
        {"system/fvSolution", foamHeader("dictionary", "system", "fvSolution") + kFvSolution});
    // n (cores 1 1) cuts the mesh into cores slices along x and none across.
    if (s.cores > 1) {
        // Slices along the channel: the simple method needs no graph partitioner.
        files.push_back({"system/decomposeParDict",
                         foamHeader("dictionary", "system", "decomposeParDict") +
                             "numberOfSubdomains " + std::to_string(s.cores) +
                             ";\n\nmethod          simple;\n\ncoeffs\n{\n    n               (" +
                             std::to_string(s.cores) + " 1 1);\n    delta           0.001;\n}\n"});
    }
    return files;
}

}  // namespace talven
