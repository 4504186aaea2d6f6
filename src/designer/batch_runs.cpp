/*
 * Implements the batch commands as operations on a headless session: each selects a curve, drives
 * the same dialogs and buttons the interactive designer uses by filling their text boxes and
 * clicking them, and then reads back the dialog's results, mapping canvas twips to world units
 * through the view. Results and errors come back in run structs; exceptions from evaluation or
 * world conversion are caught and turned into error text. The flow and optimisation runs judge
 * success by the message boxes the scripted UI recorded in session.ui.shown, so that list is
 * cleared before the step whose messages count.
 */
#include "designer/batch_runs.h"

#include <algorithm>
#include <cmath>

#include "analysis/fit_core.h"
#include "files/control_point_file.h"
#include "flow/be_solver.h"
#include "flow/objective.h"

namespace talven {

namespace {

// Every line break becomes one blank, so "a\r\nb" gives "a  b" with two blanks.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// The keys of the "Calculation" boxes in print order: Text1 (false) or Text2 (true), index.
struct PropertyKey {
    const char* name;
    bool text2;
    int index;
};
const PropertyKey kPropertyKeys[] = {
    {"area1", false, 0},        {"area2", false, 1},     {"area", false, 2},
    {"length1", false, 10},     {"length2", false, 9},   {"length", false, 8},
    {"ydim", false, 4},         {"xdim", false, 5},      {"xmax", true, 0},
    {"ymax", true, 1},          {"xmin", true, 2},       {"ymin", true, 3},
    {"xavg", true, 4},          {"yavg", true, 5},       {"data-area", false, 7},
    {"data-length", false, 11}, {"data-ydim", false, 6}, {"data-xdim", false, 3},
    {"data-xmax", true, 11},    {"data-ymax", true, 10}, {"data-xmin", true, 9},
    {"data-ymin", true, 8},     {"data-xavg", true, 7},  {"data-yavg", true, 6},
};

}  // namespace

void worldControlPoints(DesignerHost& host, int curve, std::vector<float>& x,
                        std::vector<float>& y) {
    const CurveSet& doc = host.doc();
    x.clear();
    y.clear();
    // The document's arrays are indexed [point][curve], so only the first ctrlCount[curve] rows of
    // that curve's column are read.
    for (int i = 0; i < doc.ctrlCount[curve]; ++i) {
        x.push_back(host.view().toWorldX(doc.ctrlX[i][curve]));
        y.push_back(host.view().toWorldY(doc.ctrlY[i][curve]));
    }
}

void worldCurvePoints(DesignerHost& host, int curve, std::vector<float>& x, std::vector<float>& y) {
    const CurveSet& doc = host.doc();
    x.clear();
    y.clear();
    // The loop includes doc.segments, so 100 segments give 101 points.
    for (int j = 0; j <= doc.segments; ++j) {
        x.push_back(host.view().toWorldX(doc.curveX[j][curve]));
        y.push_back(host.view().toWorldY(doc.curveY[j][curve]));
    }
}

void worldDataPoints(DesignerHost& host, std::vector<float>& x, std::vector<float>& y) {
    const DataShape& shape = host.dataShape();
    x.clear();
    y.clear();
    // Any value of dataLoaded other than 1 leaves both vectors empty; shapeLast is the index of
    // the last point, hence the inclusive loop.
    if (host.doc().dataLoaded != 1) return;
    for (int i = 0; i <= shape.shapeLast; ++i) {
        x.push_back(host.view().toWorldX(shape.shapeX[i]));
        y.push_back(host.view().toWorldY(shape.shapeY[i]));
    }
}

// Files curve c under index c of the file record but reads it from x[c - 1], y[c - 1]. Each curve
// keeps only as many points as its shorter vector and kMaxPoints allow, so 5 x values and 4 y
// values give 4 points. Both curves are marked present even when empty, and the current zoom is
// carried over so the points are placed as at the present zoom.
bool setWorldCurves(HeadlessSession& session, const std::vector<float> (&x)[2],
                    const std::vector<float> (&y)[2], std::string* error) {
    Designer& d = session.designer;
    BezFileData data;
    data.zoom = d.doc().zoom;
    data.firstBlockEmpty = false;
    for (int c = 1; c <= kCurveCount; ++c) {
        const size_t n = std::min({x[c - 1].size(), y[c - 1].size(), size_t(kMaxPoints)});
        data.count[c] = static_cast<int16_t>(n);
        data.present[c] = true;
        for (size_t i = 0; i < n; ++i) {
            data.x[i][c] = x[c - 1][i];
            data.y[i][c] = y[c - 1][i];
        }
    }
    data.lastCurve = kCurveCount;
    // The step object lives until the function returns, so the whole replacement by
    // applyControlPointData falls into this one undo step.
    UndoStep step(d, "Set curves");
    return applyControlPointData(d, data, error);
}

PropertiesRun computeProperties(HeadlessSession& session, int curve) {
    PropertiesRun run;
    Designer& d = session.designer;
    d.selectCurve(curve);
    try {
        // Both curves are evaluated because the keys cover both curves ("area1", "area2"); on an
        // exception no box is filled.
        for (int c = 1; c <= kCurveCount; ++c) d.evaluateCurve(c);
    } catch (const std::exception& e) {
        run.error = std::string("the curves cannot be evaluated: ") + e.what();
        return run;
    }
    const PropertyTexts t = session.wb.calculation.curveProperties();
    // A box the dialog left without text is skipped, so fewer than all the keys may be printed.
    for (const PropertyKey& k : kPropertyKeys) {
        const auto& text = k.text2 ? t.text2[k.index] : t.text1[k.index];
        if (text) run.boxes.emplace_back(k.name, *text);
    }
    // Copied after the boxes so the caller can print what was computed and still report the
    // failure.
    run.failed = t.failed;
    return run;
}

FitRun runFit(HeadlessSession& session, const FitRequest& request) {
    FitRun run;
    Designer& d = session.designer;
    const int curve = request.curve;
    d.selectCurve(curve);

    CurveFitDialog& dlg = session.wb.curveFit;
    // A method other than these three leaves the option buttons as they were.
    if (request.method == "quick") dlg.Option1.click();
    if (request.method == "error") dlg.Option2.click();
    if (request.method == "lsq") dlg.Option3.click();
    dlg.Text1.setText(request.iterations);
    dlg.Text2.setText(request.allowance);
    dlg.Text3.setText(request.points);
    dlg.Text4.setText(request.multiplier);
    dlg.Check3[0].setChecked(request.lockX);
    dlg.Check3[1].setChecked(request.lockY);
    // The dialog's box is inverted: it is checked when the ends are not free.
    dlg.Check2.setChecked(!request.freeEnds);
    dlg.Command1.click();
    const FitReport& report = dlg.lastReport();
    // A refusal passes the dialog's message through unchanged; a failure gets a prefix and, if
    // there is a message, the message after a colon.
    if (report.refused) {
        run.error = report.message;
        return run;
    }
    if (!report.ok) {
        run.error =
            "the fit failed" + (report.message.empty() ? std::string() : ": " + report.message);
        return run;
    }

    // The data and the fitted curve's 101 points in world units.
    std::vector<float> dx, dy, cx, cy;
    try {
        worldDataPoints(d, dx, dy);
        worldCurvePoints(d, curve, cx, cy);
    } catch (const std::exception& e) {
        run.error = std::string("the result is out of range: ") + e.what();
        return run;
    }
    // The deviation is measured against the 101-point polyline in world units, while the average
    // error is taken from the dialog's report rather than recomputed.
    run.maxDeviation = maxDeviation(dx.data(), dy.data(), static_cast<int>(dx.size()), cx.data(),
                                    cy.data(), static_cast<int>(cx.size()));
    run.averageError = report.errorWorld;
    run.ok = true;
    return run;
}

GridRun runGrid(HeadlessSession& session, int curve, int16_t nx, int16_t ny, bool mesh) {
    GridRun run;
    Designer& d = session.designer;
    d.selectCurve(curve);
    // The count is read after selecting, from the document's control point count of that curve.
    const int count = d.doc().ctrlCount[curve];
    if (count < 3) {
        run.error = "curve " + std::to_string(curve) + " has " + std::to_string(count) +
                    " control points; a grid needs at least 3";
        return run;
    }
    // The toolbox button takes the copy, "OK" redraws the canvas and generates the grid.
    d.SSCommand9.click();
    GridDialog& dlg = session.wb.gridDialog;
    GridSettings settings;
    settings.nx = nx;
    settings.ny = ny;
    settings.mesh = mesh;
    settings.writeFiles = false;  // the caller writes them
    // The canvas is redrawn before makeGrid, as "OK" does, and the grid is built from the copy the
    // toolbox button gave the dialog.
    d.redrawCanvas();
    run.outcome = makeGrid(dlg.sourceX().data(), dlg.sourceY().data(), dlg.sourceN(), settings,
                           d.view().originY, d.bezierChecked(), d.canvas(), d.view());
    if (!run.outcome.ok) {
        run.error = "the grid cannot be built: " + run.outcome.error;
        return run;
    }
    // The view is copied after the grid is made, so the caller maps the grid's twips with the
    // mapping that produced them.
    run.view = d.view();
    run.quality = gridQuality(run.outcome.grid);
    run.ok = true;
    return run;
}

// Within the cap both outputs equal the inputs and the result is true. Above it both sides shrink
// by the same factor so the product comes near the cap: nx = ny = 40 gives 1600 nodes, f =
// sqrt(800 / 1600) = 0.7071, and both round to 28, a 28 x 28 grid of 784 nodes, with false
// returned.
bool flowGridFits(int nx, int ny, int& dialogNx, int& dialogNy) {
    dialogNx = nx;
    dialogNy = ny;
    if (nx * ny <= kFlowGridCap) return true;
    const float f = static_cast<float>(std::sqrt(double(kFlowGridCap) / nx / ny));
    dialogNx = static_cast<int>(std::nearbyint(nx * double(f)));
    dialogNy = static_cast<int>(std::nearbyint(ny * double(f)));
    return false;
}

FlowRun runFlow(HeadlessSession& session, const FlowRequest& q) {
    FlowRun run;
    Designer& d = session.designer;
    // Cleared first so any box recorded below comes from this evaluation.
    session.ui.shown.clear();
    const CurveSet& doc = d.doc();
    const int count = doc.ctrlCount[q.curve];
    if (count < 1) {
        run.error = "curve " + std::to_string(q.curve) + " has no control points";
        return run;
    }
    std::vector<float> xs, ys;
    // The points stay in canvas twips here, not world units; n is the last index, so 5 control
    // points give n = 4 and 100 segments give n = 100.
    if (q.controlPoints) {
        for (int i = 0; i < count; ++i) {
            xs.push_back(doc.ctrlX[i][q.curve]);
            ys.push_back(doc.ctrlY[i][q.curve]);
        }
    } else {
        for (int i = 0; i <= doc.segments; ++i) {
            xs.push_back(doc.curveX[i][q.curve]);
            ys.push_back(doc.curveY[i][q.curve]);
        }
    }
    const int n = static_cast<int>(xs.size()) - 1;

    ObjectiveSetup setup;
    setup.problem = q.problem;
    setup.printFlowTxt = false;  // the caller writes flow.txt, only when the evaluation succeeded
    float rowSpacing = 0;
    // The display pass runs with flag 1 and the plain pass with 0. For Test2 the display pass goes
    // through evalObjective; for every other problem solveFD is called directly so its field is
    // kept.
    if (q.display) {
        // What evalObjective does for a display evaluation, keeping the field for flow.txt.
        if (q.problem == ProblemKind::Test2) {
            evalObjective(d, setup, xs.data(), ys.data(), n, 1, run.value, q.nx, q.ny, q.outlet,
                          q.pins, q.relaxation, rowSpacing);
        } else {
            solveFD(d, setup, xs.data(), ys.data(), n, 1, run.value, q.nx, q.ny, q.outlet,
                    q.relaxation, rowSpacing, &run.field);
            run.haveField = true;
        }
    }
    // Finite difference and Test2 with display need no second pass; boundary element and Test1 run
    // a plain pass after the display one, and that pass overwrites run.value.
    const bool plainNeeded =
        !q.display || q.problem == ProblemKind::BoundaryElement || q.problem == ProblemKind::Test1;
    if (plainNeeded) {
        if (q.problem == ProblemKind::FiniteDifference) {
            solveFD(d, setup, xs.data(), ys.data(), n, 0, run.value, q.nx, q.ny, q.outlet,
                    q.relaxation, rowSpacing, &run.field);
            run.haveField = true;
        } else {
            evalObjective(d, setup, xs.data(), ys.data(), n, 0, run.value, q.nx, q.ny, q.outlet,
                          q.pins, q.relaxation, rowSpacing);
        }
    }
    // Any box a solver showed counts as a failure, and the first one is reported.
    if (!session.ui.shown.empty()) {
        run.error = session.ui.shown.front().text;
        return run;
    }

    // The wall: the chosen solver's series; the finite-difference series also when a display
    // evaluation ran that solver.
    if (q.wall) {
        try {
            // The finite-difference series is added only when a field exists and channelTooLow
            // does not hold for it.
            if (run.haveField && !channelTooLow(run.field))
                run.wallSeries.push_back(
                    {"FD", wallPressureFD(run.field, xs.data(), ys.data(), n, d.view())});
            if (q.problem == ProblemKind::BoundaryElement) {
                // A separate quiet UI keeps the boundary-element solver's boxes out of
                // session.ui.shown, and a copy of the view is used.
                ScriptedUi quiet;
                BeNodes nodes;
                ViewMapping view = d.view();
                float beValue = 0;
                if (solveBEPlain(quiet, view, xs.data(), ys.data(), n, beValue, q.nx, q.ny, q.pins,
                                 &nodes))
                    run.wallSeries.push_back(
                        {"BE", wallPressureBE(nodes, xs.data(), ys.data(), n, view)});
            }
        } catch (const EvaluationError& e) {
            run.error = std::string("the wall lies beyond world range: ") + e.what();
            return run;
        }
        // Test1 and Test2 need the "FD" series here, since chosenWall looks for "BE" only for the
        // boundary-element problem.
        if (!run.chosenWall(q.problem)) {
            run.error =
                "the solver gives no wall speeds for this shape (the channel is too low for the "
                "grid)";
            return run;
        }
    }
    run.ok = true;
    return run;
}

const WallSeries* FlowRun::chosenWall(ProblemKind problem) const {
    // Returns the first series with that name and at least one point, or null.
    const std::string chosen = problem == ProblemKind::BoundaryElement ? "BE" : "FD";
    for (const WallSeries& s : wallSeries)
        if (s.solver == chosen && !s.points.empty()) return &s;
    return nullptr;
}

FieldNodes fieldNodes(const FdField& f, ViewMapping& view) {
    FieldNodes out;
    // Rows and columns include the ghost nodes on each side, so nx = ny = 10 gives 12 x 12 = 144
    // entries in every vector, row 0 first.
    out.rows = f.ny + 2;
    out.columns = f.nx + 2;
    for (int row = 0; row <= f.ny + 1; ++row)
        for (int col = 0; col <= f.nx + 1; ++col) {
            out.x.push_back(view.toWorldX(f.nodeX(col)));
            out.y.push_back(view.toWorldY(f.nodeY(row)));
            out.flag.push_back(f.flag(row, col));
            out.psi.push_back(f.psiAt(row, col));
            out.u.push_back(f.u(row, col));
            out.v.push_back(f.v(row, col));
        }
    return out;
}

OptimizeRun runOptimize(HeadlessSession& session, const OptimizeRequest& q) {
    OptimizeRun run;
    Designer& d = session.designer;
    d.selectCurve(q.curve);
    const int count = d.doc().ctrlCount[q.curve];
    // Method 2 needs 2 control points; every other method needs 3.
    const int needed = q.method == 2 ? 2 : 3;
    if (count < needed) {
        run.error = "curve " + std::to_string(q.curve) + " has " + std::to_string(count) +
                    " control points; this method needs at least " + std::to_string(needed);
        return run;
    }

    // The dialog's boxes as the request says.
    OptimizationDialog& dlg = session.wb.optimization;
    // q.method, q.problem and q.objective index the dialog's check and option arrays directly, so
    // they must lie within those arrays.
    dlg.Check5[q.method].setChecked(true);
    dlg.Option1[static_cast<int>(q.problem)].setSelected(true);
    dlg.Check7[q.objective].setChecked(true);
    dlg.Text10.setText(q.target);
    dlg.Text1.setText(std::to_string(q.iterations));
    dlg.Text2.setText(q.tolerance);
    dlg.Text4.setText(std::to_string(q.nx));
    dlg.Text5.setText(std::to_string(q.ny));
    dlg.Text6.setText(q.outlet);
    dlg.Text7.setText(q.relaxation);
    dlg.Text8.setText(q.maxStep);
    dlg.Text9.setText(q.minStep);
    dlg.Text3.setText(std::to_string(q.fraction));
    dlg.Check1[0].setChecked(q.lockX);
    dlg.Check1[1].setChecked(q.lockY);
    dlg.Check1[2].setChecked(q.display);
    dlg.Check4.setChecked(q.controlPoints);
    dlg.Check2.setChecked(q.flowTxt);
    dlg.Check6.setChecked(q.log);
    dlg.Check8.setChecked(q.freeEnd);
    dlg.txt_reynolds.setText(q.reynolds);
    dlg.txt_cellsAlong.setText(q.cellsAlong);
    dlg.txt_cellsAcross.setText(q.cellsAcross);
    dlg.txt_tailpipe.setText(q.tailpipe);
    dlg.txt_cfdIterations.setText(q.cfdIterations);
    dlg.txt_cores.setText(q.cores);
    dlg.chk_keepCases.setChecked(q.keepCases);
    dlg.outputDir = q.outDir;
    dlg.jobs = q.jobs;

    session.ui.shown.clear();
    dlg.Command1.click();
    // A first box carrying the dialog's own title means the dialog refused the settings before any
    // run.
    if (!session.ui.shown.empty() && session.ui.shown.front().title == dlg.kTitle) {
        run.error = oneLine(session.ui.shown.front().text);
        return run;
    }
    run.outcome = dlg.lastOutcome();
    // Messages shown during the run; the driver's own error message comes last.
    const size_t shown = session.ui.shown.size();
    // "Result" boxes are skipped. When the run failed, the last box is the error and the boxes
    // before it stay unread in messages.
    for (size_t i = 0; i < shown; ++i) {
        const ShownBox& box = session.ui.shown[i];
        if (box.title == "Result") continue;
        if (run.outcome.end == RunEnd::Failed && i + 1 == shown) {
            run.error = oneLine(box.text);
            return run;
        }
        run.messages.push_back(oneLine(box.text));
    }
    // For too few points the error text is whatever the status line shows.
    if (run.outcome.end == RunEnd::TooFewPoints) {
        run.error = d.Label_x.caption();
        return run;
    }
    run.ok = true;
    return run;
}

}  // namespace talven
