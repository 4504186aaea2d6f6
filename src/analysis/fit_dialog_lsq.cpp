// The third method of the "Curve Fit" dialog: the least-squares fit. It takes the same inputs as
// the other two and reports the same measure. The error-optimisation fit and the quick fit run
// first on the same input, without display, and their results join the start sets, so the
// least-squares result is never worse than what those methods would have given.
#include <exception>

#include "analysis/fit_dialog.h"
#include "analysis/fit_measure.h"
#include "analysis/least_squares_fit.h"
#include "platform/number_text.h"

namespace talven {

void CurveFitDialog::runLeastSquares(int I, int N, float allowance, float m) {
    const FitStart start = beginRun(N);
    const FitData data = fitData();
    const FitFrame frame = fitFrame();
    FitSettings s;
    s.passes = I, s.n = N, s.allowance = allowance, s.multiplier = m;
    s.lockX = Check3[0].checked();
    s.lockY = Check3[1].checked() && !s.lockX;
    s.constrainSlope = Check2.checked();
    s.display = false;
    try {
        LeastSquaresRequest req;
        req.count = N + 1;
        req.lockX = s.lockX, req.lockY = s.lockY, req.constrainSlope = s.constrainSlope;
        req.bezier = frame.bezier;
        std::vector<float> px, py;
        if (start.restart) {
            startPoints(data, N, px, py);
            px.resize(N + 1), py.resize(N + 1);
            writePoints(px, py, 0, N);
            host_.evaluateCurve(host_.doc().activeCurve);
        } else {
            px = start.ctrlX, py = start.ctrlY;
        }
        host_.setDragMode(true);
        req.startX = px, req.startY = py;

        for (const FitOutcome& other :
             {errorFit(data, s, frame, start), quickFit(data, s, frame, start)}) {
            if (!other.ok) continue;
            req.extraX.emplace_back(other.px.begin(), other.px.begin() + N + 1);
            req.extraY.emplace_back(other.py.begin(), other.py.begin() + N + 1);
        }
        const LeastSquaresResult r =
            leastSquaresFit(host_.dataShape(), req, [this](int done, int total) {
                if (total <= 0) return;
                const double part = static_cast<double>(done) / total;
                barWidth_ = static_cast<int>(roundHalfEven(3000 * part));
                host_.setProgress(true, barWidth_);
                host_.setStatus("Please wait... " + formatPattern(part, "###0%"));
            });
        writePoints(r.ctrlX, r.ctrlY, 0, N);
        endRun();
        finish(r.error, allowance);
    } catch (const std::exception&) {
        endRun();
        fail("Error in sub : leastSquaresFit", "Error", msg::kExclamation);
    }
}

}  // namespace talven
