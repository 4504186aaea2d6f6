// talven-cli flow FILE.bez [--curve 1|2] [--kind K] [--solver fd|be|test1|test2|cfd]
//                          [--grid NXxNY] [--outlet V] [--relaxation R] [--pins K]
//                          [--control-points] [--flow-txt] [--field OUT.csv] [--svg OUT.svg]
//                          [--wall OUT.csv] [--wall-svg OUT.svg]
//                          [cfd: --re R --cells NXxNY --tailpipe T --max-iterations N
//                           --cores N --case DIR]
// Opens the control point file as the designer does and evaluates the objective for the chosen
// curve (its 101 evaluated points, or its control points) as a plain evaluation, printing
// "value V". --flow-txt and --svg make it a display evaluation first (the flow field drawn,
// flow.txt written in the current folder), as the optimisation drivers run one; for the
// boundary-element solver and Test 1 the value then comes from the plain evaluation that
// follows, as in the drivers. --field writes every node of the finite-difference grid as CSV.
// --wall writes the speed and pressure coefficient along the upper wall (the curve) as the
// chosen solver (fd or be) gives them, one row per wall point from the curve's first point;
// --wall-svg draws Cp against x as the "Wall pressure" window does (both solvers when both ran).
// The viscous solver (--solver cfd) runs in cmd_flow_cfd.cpp; the options of the potential-flow
// solvers are refused with it, and its own options with them.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/batch_common.h"
#include "cli/cli.h"
#include "cli/cmd_flow_cfd.h"
#include "designer/batch_runs.h"
#include "designer/workbench.h"
#include "files/control_point_file.h"
#include "flow/fd_solver.h"
#include "flow/objective.h"
#include "flow/wall_pressure.h"
#include "optimize/wall_plot.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"
#include "platform/text_file.h"

namespace {

using talven::cli::fail;
using talven::cli::parseSingle;
using talven::cli::parseWhole;
using talven::cli::takeValue;

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// The canvas as the designer shows it: its frame, the zero axes, then everything drawn.
std::string canvasSvg(const talven::RecordingCanvas& canvas, const talven::CurveSet& doc,
                      const talven::ViewMapping& view) {
    const float l = doc.viewLeft, t = doc.viewTop, r = doc.viewRight, b = doc.viewBottom;
    std::vector<talven::Primitive> items = {
        {talven::Primitive::Line, l, t, r, t, 0},
        {talven::Primitive::Line, r, t, r, b, 0},
        {talven::Primitive::Line, r, b, l, b, 0},
        {talven::Primitive::Line, l, b, l, t, 0},
        {talven::Primitive::Line, view.originX, t, view.originX, b, 8},
        {talven::Primitive::Line, l, view.originY, r, view.originY, 8},
    };
    items.insert(items.end(), canvas.items.begin(), canvas.items.end());
    return talven::renderSvg(items, l, t, r, b);
}

// Every node of the grid, ghost rows and columns included, bottom row first.
std::string fieldCsv(const talven::FdField& f, talven::ViewMapping& view) {
    const talven::FieldNodes nodes = talven::fieldNodes(f, view);
    std::string out = "row,column,x,y,flag,psi,u,v\n";
    size_t k = 0;
    for (int row = 0; row < nodes.rows; ++row)
        for (int col = 0; col < nodes.columns; ++col, ++k) {
            out += std::to_string(row) + "," + std::to_string(col) + "," + number(nodes.x[k]) +
                   "," + number(nodes.y[k]) + "," + std::to_string(nodes.flag[k]) + "," +
                   number(nodes.psi[k]) + "," + number(nodes.u[k]) + "," + number(nodes.v[k]) +
                   "\n";
        }
    return out;
}

int runFlow(const talven::cli::Args& args) {
    std::string file, fieldPath, svgPath, wallPath, wallSvgPath, error;
    int curve = 1, nx = 10, ny = 10, pins = 0;
    float outlet = 0, relaxation = 1.2f;
    bool controlPoints = false, flowTxt = false, cfd = false;
    talven::ProblemKind problem = talven::ProblemKind::FiniteDifference;
    talven::cli::CurveOptions curveOptions;
    talven::cli::CfdFlowOptions cfdOptions;
    std::string potentialOnly;  // the first option of the potential-flow solvers given
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--grid" || a == "--outlet" || a == "--relaxation" || a == "--pins" ||
            a == "--flow-txt" || a == "--field" || a == "--wall-svg")
            if (potentialOnly.empty()) potentialOnly = a;
        if (talven::cli::takeCurveNumber(args, i, curve, error, "flow")) {
            if (!error.empty()) return fail(error);
        } else if (talven::cli::takeCurveOption(args, i, curveOptions, error, "flow")) {
            if (!error.empty()) return fail(error);
        } else if (talven::cli::takeCfdOption(args, i, cfdOptions, error)) {
            if (!error.empty()) return fail(error);
        } else if (a == "--solver") {
            if (!takeValue(args, i, v))
                return fail("flow: --solver needs fd, be, test1, test2 or cfd");
            cfd = v == "cfd";
            if (v == "fd")
                problem = talven::ProblemKind::FiniteDifference;
            else if (v == "be")
                problem = talven::ProblemKind::BoundaryElement;
            else if (v == "test1")
                problem = talven::ProblemKind::Test1;
            else if (v == "test2")
                problem = talven::ProblemKind::Test2;
            else if (!cfd)
                return fail("flow: unknown solver '" + v + "' (fd, be, test1, test2 or cfd)");
        } else if (a == "--grid") {
            if (!takeValue(args, i, v)) return fail("flow: --grid needs NXxNY");
            const size_t x = v.find('x');
            if (x == std::string::npos ||
                !parseWhole(v.substr(0, x), 2, talven::kFlowGridCap, nx) ||
                !parseWhole(v.substr(x + 1), 2, talven::kFlowGridCap, ny))
                return fail("flow: --grid: '" + v +
                            "' is not NXxNY with whole numbers of at least 2");
            int dialogNx = 0, dialogNy = 0;
            if (!talven::flowGridFits(nx, ny, dialogNx, dialogNy))
                return fail("flow: --grid: " + v + " has more than " +
                            std::to_string(talven::kFlowGridCap) +
                            " nodes; the settings dialog would make it " + number(dialogNx) + "x" +
                            number(dialogNy));
        } else if (a == "--outlet") {
            if (!takeValue(args, i, v) || !parseSingle(v, outlet))
                return fail("flow: --outlet needs a number");
        } else if (a == "--relaxation") {
            if (!takeValue(args, i, v) || !parseSingle(v, relaxation) || relaxation < 1 ||
                relaxation > 1.9f)
                return fail("flow: --relaxation needs a number from 1 to 1.9");
        } else if (a == "--pins") {
            if (!takeValue(args, i, v) || !parseWhole(v, 0, talven::kMaxPoints, pins))
                return fail("flow: --pins needs a whole number from 0 to " +
                            std::to_string(talven::kMaxPoints));
        } else if (a == "--control-points") {
            controlPoints = true;
        } else if (a == "--flow-txt") {
            flowTxt = true;
        } else if (a == "--field") {
            if (!takeValue(args, i, fieldPath) || fieldPath.empty())
                return fail("flow: --field needs a file name");
        } else if (a == "--svg") {
            if (!takeValue(args, i, svgPath) || svgPath.empty())
                return fail("flow: --svg needs a file name");
        } else if (a == "--wall") {
            if (!takeValue(args, i, wallPath) || wallPath.empty())
                return fail("flow: --wall needs a file name");
        } else if (a == "--wall-svg") {
            if (!takeValue(args, i, wallSvgPath) || wallSvgPath.empty())
                return fail("flow: --wall-svg needs a file name");
        } else if (!talven::cli::takeInputFile(a, file, error, "flow")) {
            return fail(error);
        }
    }
    if (file.empty()) return fail("flow: no control point file given");
    if (cfd) {
        if (!potentialOnly.empty())
            return fail("flow: " + potentialOnly +
                        " belongs to the potential-flow solvers, not to --solver cfd");
        talven::cli::CfdFlowRequest request;
        request.file = file;
        request.curve = curve;
        request.curveOptions = curveOptions;
        request.controlPoints = controlPoints;
        request.wallPath = wallPath;
        request.svgPath = svgPath;
        return talven::cli::runCfdFlow(request, cfdOptions);
    }
    if (!cfdOptions.first.empty())
        return fail("flow: " + cfdOptions.first + " needs the viscous solver (--solver cfd)");
    if (!fieldPath.empty() && problem != talven::ProblemKind::FiniteDifference)
        return fail("flow: --field needs the finite-difference solver (--solver fd)");
    if (!fieldPath.empty() && !talven::cli::parentFolderExists(fieldPath))
        return fail("flow: --field: the folder of '" + fieldPath + "' does not exist");
    if (!svgPath.empty() && !talven::cli::parentFolderExists(svgPath))
        return fail("flow: --svg: the folder of '" + svgPath + "' does not exist");
    const bool wall = !wallPath.empty() || !wallSvgPath.empty();
    if (wall && problem != talven::ProblemKind::FiniteDifference &&
        problem != talven::ProblemKind::BoundaryElement)
        return fail("flow: --wall and --wall-svg need a flow solver (--solver fd or be)");
    if (!wallPath.empty() && !talven::cli::parentFolderExists(wallPath))
        return fail("flow: --wall: the folder of '" + wallPath + "' does not exist");
    if (!wallSvgPath.empty() && !talven::cli::parentFolderExists(wallSvgPath))
        return fail("flow: --wall-svg: the folder of '" + wallSvgPath + "' does not exist");

    talven::cli::Session session;
    session.apply(curveOptions);
    talven::Designer& d = session.designer;
    if (!talven::openControlPointFileForBatch(d, file, &error)) return fail("flow: " + error);
    talven::FlowRequest request;
    request.curve = curve;
    request.nx = nx;
    request.ny = ny;
    request.pins = pins;
    request.outlet = outlet;
    request.relaxation = relaxation;
    request.problem = problem;
    request.controlPoints = controlPoints;
    request.display = flowTxt || !svgPath.empty();
    request.wall = wall;
    talven::FlowRun run = talven::runFlow(session, request);
    if (!run.ok) return fail("flow: " + run.error);
    const talven::FdField& field = run.field;
    const bool haveField = run.haveField;
    const float value = run.value;
    const talven::CurveSet& doc = d.doc();

    struct Output {
        std::string path, text;
    };
    std::vector<Output> outputs;
    if (flowTxt && problem == talven::ProblemKind::Test2) {
        std::cerr << "talven-cli: flow: flow.txt not written: Test 2 shows its circle only\n";
    } else if (flowTxt) {
        if (haveField && !talven::channelTooLow(field))
            outputs.push_back({"flow.txt", talven::flowTxtText(field, value)});
        else
            std::cerr << "talven-cli: flow: flow.txt not written: the channel is too low for the "
                         "grid\n";
    }
    if (!fieldPath.empty()) outputs.push_back({fieldPath, fieldCsv(field, d.view())});
    if (!svgPath.empty()) outputs.push_back({svgPath, canvasSvg(session.canvas, doc, d.view())});
    if (!wallPath.empty())
        outputs.push_back({wallPath, talven::wallCsvText(run.chosenWall(problem)->points)});
    if (!wallSvgPath.empty())
        outputs.push_back({wallSvgPath, talven::wallPressureSvg(run.wallSeries)});
    for (const Output& o : outputs)
        if (!talven::saveFile(o.path, o.text, &error)) return fail("flow: " + error);

    std::cout << "value " << number(value) << "\n";
    return 0;
}

const talven::cli::Registration reg{
    {"flow",
     "flow FILE.bez [--curve 1|2] [--kind K] [--solver fd|be|test1|test2|cfd] [--grid NXxNY] "
     "[--outlet V] [--relaxation R] [--pins K] [--control-points] [--flow-txt] "
     "[--field OUT.csv] [--svg OUT.svg] [--wall OUT.csv] [--wall-svg OUT.svg] [--re R] "
     "[--cells NXxNY] [--tailpipe T] [--max-iterations N] [--cores N] [--case DIR]",
     runFlow}};

}  // namespace
