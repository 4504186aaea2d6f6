#include "flow/objective.h"

#include <cmath>

#include "flow/be_solver.h"
#include "flow/fd_solver.h"

namespace talven {

namespace {
constexpr int kTargetCircleColor = 12;
}

float test1Objective(const float* ys, int n) {
    if (n < 2) return 0;  // the sum is empty
    float sum = 0;
    for (int i = 1; i <= n - 1; ++i)
        sum = static_cast<float>(sum + std::fabs(double(ys[i]) - ys[0]));
    return static_cast<float>(1.0 / 30 * (1.0 / (n - 1)) * sum);
}

float test2Objective(Canvas& canvas, const float* xs, const float* ys, int n) {
    float xmin = xs[0], xmax = xs[0];
    for (int i = 1; i <= n; ++i) {
        if (xs[i] < xmin) xmin = xs[i];
        if (xs[i] > xmax) xmax = xs[i];
    }
    const float xc = static_cast<float>((double(xmin) + xmax) / 2);
    const float y0 = ys[0];
    const float radius = static_cast<float>(std::fabs(double(xmax) - xmin) / 2);
    canvas.circle(xc, y0, radius, kTargetCircleColor);
    if (n < 2) return 0;  // the sum is empty
    float sum = 0;
    for (int i = 1; i <= n - 1; ++i) {
        const double dx = double(xs[i]) - xc, dy = double(ys[i]) - y0;
        sum = static_cast<float>(sum + std::fabs(radius - std::sqrt(dx * dx + dy * dy)));
    }
    return static_cast<float>(1.0 / 30 * (1.0 / (n - 1)) * sum);
}

void evalObjective(DesignerHost& host, const ObjectiveSetup& setup, const float* xs,
                   const float* ys, int n, int displayFlag, float& value, int nx, int ny,
                   float outletV, int pinCount, float relaxation, float& rowSpacing) {
    if (displayFlag != 0) {
        if (setup.problem == ProblemKind::Test2)
            value = test2Objective(host.canvas(), xs, ys, n);
        else
            solveFD(host, setup, xs, ys, n, 1, value, nx, ny, outletV, relaxation, rowSpacing);
        return;
    }
    switch (setup.problem) {
        case ProblemKind::FiniteDifference:
            solveFD(host, setup, xs, ys, n, 0, value, nx, ny, outletV, relaxation, rowSpacing);
            break;
        case ProblemKind::BoundaryElement:
            solveBE(host, xs, ys, n, value, nx, ny, pinCount);
            break;
        case ProblemKind::Test1:
            value = test1Objective(ys, n);
            break;
        case ProblemKind::Test2:
            value = test2Objective(host.canvas(), xs, ys, n);
            break;
        case ProblemKind::Diffuser:
            break;  // cannot be chosen; nothing to evaluate
    }
}

void evalObjective(DesignerHost& host, const ObjectiveSetup& setup, const OptSettings& settings,
                   const float* xs, const float* ys, int n, int displayFlag, float& value,
                   int pinCount, float& rowSpacing) {
    evalObjective(host, setup, xs, ys, n, displayFlag, value, settings.gridNx, settings.gridNy,
                  settings.outletV, pinCount, settings.relaxation, rowSpacing);
}

}  // namespace talven
