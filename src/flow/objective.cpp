/*
 * Evaluates a candidate shape for the optimisation drivers by the problem chosen in the setup. A
 * display evaluation calls the solvers directly on the designer. A plain evaluation is split in
 * two steps: evaluatePlain runs the problem against an EffectRecorder that stands in for both the
 * Ui and the Canvas, and so reads nothing but its arguments. replayPlain then shows the recorded
 * message boxes and circles on the host in their order and stores the value, the row spacing and
 * the zoom. The two geometric tests scale twips to world units by dividing by 30.
 */
#include "flow/objective.h"

#include <cmath>
#include <utility>

#include "flow/be_solver.h"
#include "flow/cfd_objective.h"
#include "flow/fd_solver.h"

namespace talven {

namespace {

constexpr int kTargetCircleColor = 12;

// Stands in for the designer's Ui and canvas during a plain evaluation: keeps what would have
// been shown and drawn. The solvers only show OK boxes and do not read the answer.
class EffectRecorder : public Ui, public Canvas {
  public:
    // Holds a reference to the caller's vector, so the recorder must not outlive it; evaluatePlain
    // keeps both in the same scope.
    explicit EffectRecorder(std::vector<EvalEffect>& effects) : effects_(effects) {}

    int messageBox(const std::string& text, const std::string& title, int style) override {
        EvalEffect e;
        e.kind = EvalEffect::Message;
        e.text = text;
        e.title = title;
        e.style = style;
        effects_.push_back(std::move(e));
        return button::kOk;
    }
    // Circles go into the same vector as message boxes, so replayPlain keeps their interleaving.
    void circle(float x, float y, float radius, int color) override {
        EvalEffect e;
        e.kind = EvalEffect::Circle;
        e.x = x;
        e.y = y;
        e.radius = radius;
        e.color = color;
        effects_.push_back(std::move(e));
    }
    // Nothing else is used by a plain evaluation.
    std::string inputBox(const std::string&, const std::string&, const std::string&) override {
        return "";
    }
    FileDialogResult fileDialog(const FileDialogRequest&) override { return {}; }
    bool openInTextEditor(const std::string&) override { return false; }
    bool startCalculator() override { return false; }
    double secondsSinceMidnight() override { return 0; }
    void setPointer(Pointer) override {}
    void flush() override {}
    void quit() override {}
    void clear() override {}
    void line(float, float, float, float, int) override {}

  private:
    std::vector<EvalEffect>& effects_;
};

}  // namespace

float test1Objective(const float* ys, int n) {
    // Without this, n == 1 would multiply the empty sum 0 by 1.0 / 0 and return NaN instead of 0.
    if (n < 2) return 0;  // the sum is empty
    float sum = 0;
    for (int i = 1; i <= n - 1; ++i)
        sum = static_cast<float>(sum + std::fabs(double(ys[i]) - ys[0]));
    // Example: ys = {0, 30, -60}, n = 3: sum = 30 + 60 = 90, and 1/30 * 1/2 * 90 = 1.5.
    return static_cast<float>(1.0 / 30 * (1.0 / (n - 1)) * sum);
}

float test2Objective(Canvas& canvas, const float* xs, const float* ys, int n) {
    // The x extent takes every point 0..n, although the sum below skips point n.
    float xmin = xs[0], xmax = xs[0];
    for (int i = 1; i <= n; ++i) {
        if (xs[i] < xmin) xmin = xs[i];
        if (xs[i] > xmax) xmax = xs[i];
    }
    const float xc = static_cast<float>((double(xmin) + xmax) / 2);
    const float y0 = ys[0];
    const float radius = static_cast<float>(std::fabs(double(xmax) - xmin) / 2);
    // The circle is drawn before the n check, so it appears even when the mean is 0; in a plain
    // evaluation the recorder keeps it for replay.
    canvas.circle(xc, y0, radius, kTargetCircleColor);
    if (n < 2) return 0;  // the sum is empty
    float sum = 0;
    for (int i = 1; i <= n - 1; ++i) {
        const double dx = double(xs[i]) - xc, dy = double(ys[i]) - y0;
        // Example: xmin 0, xmax 600 gives xc 300 and radius 300; a point at (300, y0 - 300) lies
        // 300 from the centre and adds 0.
        sum = static_cast<float>(sum + std::fabs(radius - std::sqrt(dx * dx + dy * dy)));
    }
    return static_cast<float>(1.0 / 30 * (1.0 / (n - 1)) * sum);
}

void evalObjective(DesignerHost& host, const ObjectiveSetup& setup, const float* xs,
                   const float* ys, int n, int displayFlag, float& value, int nx, int ny,
                   float outletV, int pinCount, float relaxation, float& rowSpacing) {
    // Every problem other than Diffuser and Test2 is solved here by solveFD with its display, and
    // displayFlag is passed as 1 whatever non-zero value came in.
    if (displayFlag != 0) {
        if (setup.problem == ProblemKind::Diffuser)
            evalDiffuserDisplay(host, setup, xs, ys, n, value, nullptr);
        else if (setup.problem == ProblemKind::Test2)
            value = test2Objective(host.canvas(), xs, ys, n);
        else
            solveFD(host, setup, xs, ys, n, 1, value, nx, ny, outletV, relaxation, rowSpacing);
        return;
    }
    // The plain path works on a copy of the view mapping, so its result is the same as for an
    // evaluation run away from the designer.
    const PlainEvaluation result =
        evaluatePlain(setup, host.view(), xs, ys, n, nx, ny, outletV, pinCount, relaxation);
    replayPlain(host, result, value, rowSpacing);
}

PlainEvaluation evaluatePlain(const ObjectiveSetup& setup, ViewMapping view, const float* xs,
                              const float* ys, int n, int nx, int ny, float outletV, int pinCount,
                              float relaxation) {
    PlainEvaluation result;
    EffectRecorder recorder(result.effects);
    float value = 0, rowSpacing = 0;
    // value counts as set unless a solver reports otherwise: the tests and the diffuser always
    // produce one. Only the finite-difference solver can set rowSpacing.
    bool valueSet = true, rowSpacingSet = false;
    switch (setup.problem) {
        case ProblemKind::FiniteDifference: {
            // The zero axis is placed at the view origin's canvas y.
            const FdStored stored = solveFDPlain(recorder, view.originY, xs, ys, n, value, nx, ny,
                                                 outletV, relaxation, rowSpacing);
            valueSet = stored.value;
            rowSpacingSet = stored.rowSpacing;
            break;
        }
        case ProblemKind::BoundaryElement:
            valueSet = solveBEPlain(recorder, view, xs, ys, n, value, nx, ny, pinCount);
            break;
        case ProblemKind::Test1:
            value = test1Objective(ys, n);
            break;
        case ProblemKind::Test2:
            value = test2Objective(recorder, xs, ys, n);
            break;
        case ProblemKind::Diffuser:
            evaluateDiffuserPlain(setup, view, xs, ys, n, value, result.failure, &result.cfd);
            break;
    }
    result.valueSet = valueSet;
    result.value = value;
    result.rowSpacingSet = rowSpacingSet;
    result.rowSpacing = rowSpacing;
    // The boundary-element solver may reset the copy's zoom, so the result carries it back for
    // replayPlain.
    result.mappingZoom = view.mappingZoom;
    return result;
}

void replayPlain(DesignerHost& host, const PlainEvaluation& result, float& value,
                 float& rowSpacing) {
    for (const EvalEffect& e : result.effects) {
        if (e.kind == EvalEffect::Circle)
            host.canvas().circle(e.x, e.y, e.radius, e.color);
        else
            host.ui().messageBox(e.text, e.title, e.style);
    }
    if (result.rowSpacingSet) rowSpacing = result.rowSpacing;
    // A solver error leaves the caller's value and row spacing untouched.
    if (result.valueSet) value = result.value;
    // The zoom is written back on every replay, even when the evaluation did not change it.
    host.view().mappingZoom = result.mappingZoom;
}

void evalObjective(DesignerHost& host, const ObjectiveSetup& setup, const OptSettings& settings,
                   const float* xs, const float* ys, int n, int displayFlag, float& value,
                   int pinCount, float& rowSpacing) {
    evalObjective(host, setup, xs, ys, n, displayFlag, value, settings.gridNx, settings.gridNy,
                  settings.outletV, pinCount, settings.relaxation, rowSpacing);
}

}  // namespace talven
