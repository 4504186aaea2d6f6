// Steepest descent: central-difference gradient of the objective over the heights of the inner
// control points, a trial step of 1.1 g against the normalised gradient, and a step length
// adapted from the history of best values. No log, no closing message.
#include <cmath>
#include <vector>

#include "kernel/curve_document.h"
#include "optimize/driver_support.h"
#include "platform/number_text.h"

namespace talven {

namespace {

// One run that moves only the heights of the inner control points; X_ and the end points stay
// fixed. Each iteration probes every inner height up and down by g_, tries a step against the
// normalised gradient, and takes the next g_ from nextStep().
class SteepestDescentRun {
  public:
    SteepestDescentRun(DesignerHost& host, OptSettings& settings, const DriverOptions& options,
                       const DriverHooks& hooks)
        : host_(host),
          s_(settings),
          options_(options),
          hooks_(hooks),
          eval_(host, settings, options, hooks, 1) {}

    // Two control points (n_ = 1) pass this check but leave no inner height to move.
    DriverOutcome run() {
        CurveSet& doc = host_.doc();
        c_ = doc.activeCurve;
        n_ = doc.ctrlCount[c_] - 1;
        if (n_ < 1) {
            refuseTooFewPoints(host_, 2);
            out_.end = RunEnd::TooFewPoints;
            return out_;
        }
        host_.setStoppable(true);
        try {
            start();
            iterate();
            host_.setProgress(false, bar_);
        } catch (const RunStopped&) {
            eval_.finishing();
            if (improved_) copyInner(bestY_, Y_);
            writeBack();
            host_.setProgress(false, bar_);
            host_.setStatus("Stopped by the user");
            out_.end = RunEnd::Stopped;
        } catch (const std::exception&) {
            out_.end = RunEnd::Failed;
            out_.value = best_;
            out_.evaluations = eval_.count();
            reportRunError(host_, kSteepestDescentName, "");
            return out_;
        }
        host_.setStoppable(false);
        out_.value = best_;
        out_.evaluations = eval_.count();
        return out_;
    }

  private:
    // best_ starts as the plain value of the starting shape and g_ as maxStep. trialY_ and bestY_
    // take their end points from this copy.
    void start() {
        CurveSet& doc = host_.doc();
        // A diffuser's outlet height is its area ratio: both its end points stay.
        if (s_.maxIterations != 0 && options_.setup.problem != ProblemKind::Diffuser)
            doc.ctrlY[n_][c_] = doc.ctrlY[0][c_];
        X_.resize(n_ + 1);
        Y_.resize(n_ + 1);
        for (int i = 0; i <= n_; ++i) {
            X_[i] = doc.ctrlX[i][c_];
            Y_[i] = doc.ctrlY[i][c_];
        }
        trialY_ = bestY_ = Y_;
        grad_.assign(n_ + 1, 0.0f);
        beginProgress(host_);
        if (hooks_.runStarted) hooks_.runStarted();
        buildBinomialRow(static_cast<int16_t>(n_));
        g_ = s_.maxStep;
        const int m = points(Y_);
        eval_.plain(xs_, ys_, m, best_);
        eval_.record(best_);
    }

    void iterate() {
        if (s_.maxIterations <= 0) return;
        const float progressStep = static_cast<float>(3000.0 / s_.maxIterations);
        const bool fdProblem = options_.setup.problem == ProblemKind::FiniteDifference;
        for (int i = 1; i <= s_.maxIterations; ++i) {
            bar_ = barWidth(progressStep, i);
            host_.setProgress(true, bar_);
            float sum = 0;
            // The 2 (n - 1) probes do not depend on each other: one batch.
            std::vector<Candidate> probes;
            // Probes are stored in (j, +g), (j, -g) pairs, so j's pair sits at 2(j-1) and
            // 2(j-1)+1; for j = 3 that is 4 and 5. Each value starts as the last fPlus_/fMinus_.
            for (int j = 1; j <= n_ - 1; ++j) {
                for (int side = 0; side < 2; ++side) {
                    std::vector<float> y = Y_;
                    y[j] = checkedSingle(side == 0 ? double(Y_[j]) + g_ : double(Y_[j]) - g_);
                    Candidate cand;
                    cand.n = buildPointSet(X_.data(), y.data(), n_, false, host_.bezierChecked(),
                                           host_.doc().segments, cand.xs, cand.ys);
                    cand.value = side == 0 ? fPlus_ : fMinus_;
                    probes.push_back(std::move(cand));
                }
            }
            eval_.batch(probes);
            // Probes are compared in order against a best_ that each success lowers. On success,
            // bestY_ becomes Y_ with only that one height moved.
            for (int j = 1; j <= n_ - 1; ++j) {
                const float h = Y_[j];
                fPlus_ = probes[2 * (j - 1)].value;
                if (best_ > fPlus_) {
                    best_ = fPlus_;
                    copyInner(Y_, bestY_);
                    bestY_[j] = checkedSingle(double(h) + g_);
                    improved_ = true;
                }
                fMinus_ = probes[2 * (j - 1) + 1].value;
                if (best_ > fMinus_) {
                    best_ = fMinus_;
                    copyInner(Y_, bestY_);
                    bestY_[j] = checkedSingle(double(h) - g_);
                    improved_ = true;
                }
                // The component is half the difference, not divided by g_, because normalising
                // below removes the scale. For example, fPlus 0.8 and fMinus 0.6 give 0.1.
                grad_[j] = checkedSingle((double(fPlus_) - fMinus_) / 2);
                sum = checkedSingle(double(sum) + double(grad_[j]) * grad_[j]);
            }
            eval_.record(best_);

            // Equal probe pairs everywhere give no direction: no move, no improvement.
            const bool noDirection = n_ >= 2 && sum == 0;
            if (noDirection) {
                improved_ = false;
            } else {
                // For example, components 0.3 and 0.4 give length 0.5 and unit components 0.6 and
                // 0.8. With g_ = 10 the heights then move by -6.6 and -8.8.
                const double length = std::sqrt(double(sum));
                for (int j = 1; j <= n_ - 1; ++j) grad_[j] = checkedDivide(grad_[j], length);
                for (int j = 1; j <= n_ - 1; ++j)
                    trialY_[j] = checkedSingle(double(Y_[j]) - double(g_) * 1.1 * grad_[j]);
                int m = points(trialY_);
                // fTrial_ comes from the display evaluation, replaced by a plain one unless finite
                // differences are used.
                eval_.display(xs_, ys_, m, fTrial_);
                if (!fdProblem) {
                    m = points(trialY_);
                    eval_.plain(xs_, ys_, m, fTrial_);
                }
                // A better trial becomes both Y_ and bestY_. Otherwise Y_ jumps to the best probe
                // shape if a probe improved, and stays put if none did.
                if (best_ > fTrial_) {
                    best_ = fTrial_;
                    copyInner(trialY_, Y_);
                    copyInner(trialY_, bestY_);
                    improved_ = true;
                } else if (improved_) {
                    copyInner(bestY_, Y_);
                }
                eval_.record(best_);
            }
            nextStep(i);
            writeBack();
            host_.setStatus(formatPattern(double(i) / s_.maxIterations, "###%") + " : " +
                            formatPattern(best_, "###.######"));
            // improved_ is cleared only after nextStep() has read it.
            if (s_.tolerance > best_) break;
            improved_ = false;
        }
    }

    // The step for the next iteration from the history of best values.
    void nextStep(int i) {
        // gCur_ is the step used in this iteration and gPrev_ the one before it. f1_ and f2_ are
        // the best values at the end of the last two iterations.
        gPrev_ = gCur_;
        gCur_ = g_;
        if (i == 1) {
            g_ = s_.maxStep;
        } else if (!improved_) {
            // For example, 30 becomes 20.
            g_ = static_cast<float>(g_ / 1.5);
        } else {
            // A zero step in the history or 2 t2 - t1 = 0 gives no step rule: shrink as for no
            // improvement.
            bool rule = gPrev_ != 0 && gCur_ != 0;
            float t1 = 0, t2 = 0, den = 0;
            if (rule) {
                // t1 and t2 are the slopes of the best value over the last two steps. With f2_
                // 1.0, f1_ 0.6, best 0.5 and both steps 10: t1 = -0.04, t2 = -0.01 and den = 0.02.
                // A tolerance of 0.1 then gives q = 20, which is kept within minStep..maxStep.
                t1 = checkedDivide(double(f1_) - f2_, gPrev_);
                t2 = checkedDivide(double(best_) - f1_, gCur_);
                den = checkedSingle(2.0 * t2 - t1);
                rule = den != 0;
            }
            if (rule) {
                const float q = checkedDivide(double(best_) - s_.tolerance, den);
                g_ = maxOf(minOf(s_.maxStep, q), s_.minStep);
            } else {
                g_ = static_cast<float>(g_ / 1.5);
            }
        }
        f2_ = f1_;
        f1_ = best_;
    }

    int points(const std::vector<float>& y) {
        return buildPointSet(X_.data(), y.data(), n_, false, host_.bezierChecked(),
                             host_.doc().segments, xs_, ys_);
    }

    // End points are never copied.
    void copyInner(const std::vector<float>& from, std::vector<float>& to) const {
        for (int j = 1; j <= n_ - 1; ++j) to[j] = from[j];
    }

    // Only the inner heights go back to the document; the curve is then re-evaluated and redrawn.
    void writeBack() {
        CurveSet& doc = host_.doc();
        for (int j = 1; j <= n_ - 1; ++j) doc.ctrlY[j][c_] = Y_[j];
        host_.clearCanvas();
        host_.evaluateCurve(c_);
        host_.redrawCanvas();
    }

    DesignerHost& host_;
    OptSettings& s_;
    const DriverOptions& options_;
    const DriverHooks& hooks_;
    RunEvaluator eval_;
    DriverOutcome out_;
    int c_ = 1, n_ = 0, bar_ = 2;
    std::vector<float> X_, Y_, trialY_, bestY_, grad_, xs_, ys_;
    float best_ = 0, g_ = 0, f1_ = 0, f2_ = 0, gCur_ = 0, gPrev_ = 0;
    float fPlus_ = 0, fMinus_ = 0, fTrial_ = 0;
    bool improved_ = false;
};

}  // namespace

DriverOutcome steepestDescent(DesignerHost& host, OptSettings& settings,
                              const DriverOptions& options, const DriverHooks& hooks) {
    return SteepestDescentRun(host, settings, options, hooks).run();
}

}  // namespace talven
