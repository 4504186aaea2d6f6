// Sequential search opt_form5: each inner control point in turn tries four displacements along
// one direction and keeps a scaled version of the best; one pass over the inner points is an
// iteration, logged to "opt.log".
#include <cmath>
#include <optional>
#include <vector>

#include "kernel/curve_document.h"
#include "optimize/driver_support.h"
#include "platform/number_text.h"

namespace talven {

namespace {

constexpr const char* kLogName = "opt.log";

// One run over the active curve: run() calls start(), then iterate(), which calls point() for each
// inner control point, then finish(). The working shape curX_/curY_, the best shape bestX_/bestY_
// and the last moves moveX_/moveY_ carry over between these calls.
class SequentialSearchRun {
  public:
    SequentialSearchRun(DesignerHost& host, OptSettings& settings, const DriverOptions& options,
                        const DriverHooks& hooks)
        : host_(host), s_(settings), o_(options), hooks_(hooks) {}

    // A RunStopped from any stage still ends in finish(true), so the best shape is written back.
    // Any other exception goes to failed(), including one thrown by that finish.
    DriverOutcome run() {
        CurveSet& doc = host_.doc();
        c_ = doc.activeCurve;
        n_ = doc.ctrlCount[c_] - 1;
        beginProgress(host_);
        // For example, 100 iterations give 30 per iteration; with no iterations the step stays at
        // 3000.
        progressStep_ = s_.maxIterations > 0 ? static_cast<float>(3000.0 / s_.maxIterations) : 3000;
        fd_ = o_.setup.problem == ProblemKind::FiniteDifference;
        prepareView(host_, o_.useControlPoints);
        // s_ is a reference, so raising the grid to at least 8 by 8 also changes the caller's
        // settings.
        if (s_.gridNx < 8) s_.gridNx = 8;
        if (s_.gridNy < 8) s_.gridNy = 8;
        host_.showTableTab(c_);
        // Three control points leave at least one inner point (indices 1..n_-1), and the search
        // moves only inner points.
        if (n_ + 1 < 3) {
            refuseTooFewPoints(host_, 3);
            out_.end = RunEnd::TooFewPoints;
            return out_;
        }
        // The evaluator is built only after the count check, which is why failed() tests eval_
        // before asking for its count.
        eval_.emplace(host_, s_, o_, hooks_, o_.useControlPoints ? n_ - 1 : 0);
        host_.setStoppable(true);
        try {
            start();
            if (!iterate()) tag_ = " 05";  // after the last iteration; not on convergence
            finish(false);
        } catch (const RunStopped&) {
            try {
                finish(true);
            } catch (const std::exception&) {
                return failed();
            }
        } catch (const std::exception&) {
            return failed();
        }
        host_.setStoppable(false);
        return out_;
    }

  private:
    // tag_ names the stage reached: empty before iterating, " 04-i" while iteration i runs, and "
    // 05" after the last one.
    DriverOutcome failed() {
        log_.closeQuietly();
        out_.end = RunEnd::Failed;
        out_.evaluations = eval_ ? eval_->count() : 0;
        reportRunError(host_, kSequentialSearchName, tag_);
        return out_;
    }

    // bestValue_ starts at 100000, so the first value measured in point() becomes the best.
    // Current and best start as the same copy of the curve, and every move starts at zero.
    void start() {
        CurveSet& doc = host_.doc();
        host_.setBusy(true);
        bestValue_ = 100000;
        tol_ = std::fabs(s_.tolerance);
        // A diffuser's outlet height is its area ratio: both its end points stay.
        if (s_.maxIterations > 0 && o_.setup.problem != ProblemKind::Diffuser)
            doc.ctrlY[n_][c_] = doc.ctrlY[0][c_];
        curX_.resize(n_ + 1);
        curY_.resize(n_ + 1);
        for (int i = 0; i <= n_; ++i) {
            curX_[i] = doc.ctrlX[i][c_];
            curY_[i] = doc.ctrlY[i][c_];
        }
        bestX_ = curX_;
        bestY_ = curY_;
        moveX_.assign(n_ + 1, 0.0f);
        moveY_.assign(n_ + 1, 0.0f);
        host_.setDragMode(true);
        buildBinomialRow(static_cast<int16_t>(n_));
        const std::string path = joinLogPath(o_.outputDir, kLogName);
        log_.open(path);
        host_.dataFileName() = path;
        log_.out().text("Potential flow optimization log file").endLine();
        log_.out()
            .text(o_.setup.problem == ProblemKind::Diffuser ? "Solve by Diffuser / CFD (OpenFOAM)"
                  : fd_                                     ? "Solve by Finite Difference Method"
                                                            : "Solve by Boundary Element Method")
            .endLine();
        // Each iteration adds its number and its logged value under this header.
        log_.out().text("No.").zone().text(" Vavg (in-out) ").endLine();
        if (hooks_.runStarted) hooks_.runStarted();
    }

    // Fills xs_/ys_ from the given control points and returns the count m that the evaluator takes
    // along with them.
    int points(const std::vector<float>& X, const std::vector<float>& Y) {
        return buildPointSet(X.data(), Y.data(), n_, o_.useControlPoints, host_.bezierChecked(),
                             host_.doc().segments, xs_, ys_);
    }

    // True when the run converged (a value below the tolerance).
    bool iterate() {
        const float zoom = host_.doc().zoom;
        // limit caps each move and is also the margin used to pull a point back inside the canvas.
        const float limit = checkedSingle(double(s_.maxStep) * zoom);
        for (int i = 1; i <= s_.maxIterations; ++i) {
            tag_ = " 04-" + std::to_string(i);
            // Points are visited from n_-1 down to 1, so each point sees its right neighbour
            // already moved in this pass and its left one not yet moved.
            for (int p = n_ - 1; p >= 1; --p) {
                if (point(i, p, limit)) return true;
            }
            int m = points(curX_, curY_);
            eval_->plain(xs_, ys_, m, w_);
            // v_ still holds the value measured before point 1, the last one visited, moved. If
            // the finished pass is no better than that, every inner point steps back half its last
            // move; points that had no direction have a zero move.
            if (w_ >= v_) {
                for (int p = 1; p <= n_ - 1; ++p) {
                    curX_[p] = checkedSingle(curX_[p] - double(moveX_[p]) / 2);
                    curY_[p] = checkedSingle(curY_[p] - double(moveY_[p]) / 2);
                }
            }
            // If the pass is no better than the best seen, each inner point goes two thirds of the
            // way to the best shape: current 30 and best 60 give (30 + 2*60)/3 = 50.
            if (w_ >= bestValue_) {
                for (int p = 1; p <= n_ - 1; ++p) {
                    curX_[p] = checkedSingle((double(curX_[p]) + 2.0 * bestX_[p]) / 3);
                    curY_[p] = checkedSingle((double(curY_[p]) + 2.0 * bestY_[p]) / 3);
                }
            } else if (i == s_.maxIterations) {
                for (int p = 1; p <= n_ - 1; ++p) {
                    curX_[p] = bestX_[p];
                    curY_[p] = bestY_[p];
                }
            }
            // The logged value is w_, or, with displayProcess, the display evaluation's value,
            // which solvers other than finite difference replace with a plain one.
            float z = w_;
            if (o_.setup.displayProcess) {
                m = points(curX_, curY_);
                CurveSet& doc = host_.doc();
                for (int k = 0; k <= n_; ++k) {
                    doc.ctrlX[k][c_] = curX_[k];
                    doc.ctrlY[k][c_] = curY_[k];
                }
                if (!o_.useControlPoints) host_.evaluateCurve(c_);
                host_.redrawCanvas();
                eval_->display(xs_, ys_, m, z_);
                if (!fd_) eval_->plain(xs_, ys_, m, z_);
                z = z_;
            }
            eval_->record(bestValue_);
            log_.out().number(float(i)).zone().number(z).endLine();
            host_.setProgress(true, barWidth(progressStep_, i));
            if (s_.maxIterations > 0)
                host_.setStatus("Please wait... " +
                                formatPattern(double(i) / s_.maxIterations, "###0%"));
        }
        return false;
    }

    // The four trials of inner point p in iteration i; true when the run has converged.
    bool point(int i, int p, float limit) {
        int m = points(curX_, curY_);
        // The direction: vertical with "Lock X-change", horizontal with "Lock Y-change",
        // otherwise across the chord of the neighbours, bent towards their mean.
        float dx = 0, dy = 1;
        bool still = false;
        if (o_.lockX) {
            dx = 0, dy = 1;
        } else if (o_.lockY) {
            dx = 1, dy = 0;
        } else {
            // The direction (-b, a)/r is perpendicular to (a, b). For neighbours (0, 0) and (10,
            // 0) with the point at (5, 2): a = 10, b = -4, r ≈ 10.77, so dx ≈ 0.371 and dy ≈
            // 0.928.
            const float a = checkedSingle(double(curX_[p + 1]) - curX_[p - 1]);
            const float b = checkedSingle(double(curY_[p + 1]) + curY_[p - 1] - 2.0 * curY_[p]);
            const float r = checkedSingle(std::sqrt(double(a) * a + double(b) * b));
            if (r == 0) {
                still = true;  // no direction: the point stays where it is this iteration
            } else {
                dx = checkedDivide(-b, r);
                dy = checkedDivide(a, r);
            }
        }
        // v_ is the value of the shape before this point moves; the step sizes, the best shape and
        // the convergence test all use it.
        eval_->plain(xs_, ys_, m, v_);
        const float h = std::fabs(eval_->rowSpacing());
        float f = 0, M = 0;
        if (!fd_) {
            // Without finite differences, f is ten times v_/tol_, kept within minStep..maxStep.
            // For example, v_ 0.5 and tol_ 0.01 give 500, which a maxStep of 200 cuts to 200; M
            // keeps the uncut 500.
            M = checkedSingle(double(checkedDivide(v_, tol_)) * 10);
            f = M;
            if (f > s_.maxStep) f = s_.maxStep;
            if (f < s_.minStep) f = s_.minStep;
        } else {
            // With finite differences, f is half of v_/tol_ row spacings, at most 1.5 spacings. In
            // the first iteration it is half the grid height, h*gridNy/2. M stays 0 in this
            // branch.
            f = checkedSingle(double(checkedSingle(double(checkedDivide(v_, tol_)) * h)) / 2);
            if (f > 1.5f * h) f = checkedSingle(1.5 * h);
            if (i == 1) f = checkedSingle(double(checkedSingle(double(h) * s_.gridNy)) / 2);
        }
        // Only inner points are copied, so the best shape keeps the end points that start() set.
        if (bestValue_ > v_) {
            bestValue_ = v_;
            for (int k = 1; k <= n_ - 1; ++k) {
                bestX_[k] = curX_[k];
                bestY_[k] = curY_[k];
            }
        }
        const float cx = curX_[p], cy = curY_[p];
        // Convergence is tested before the point moves, so the converged shape is the one just
        // measured.
        if (tol_ > std::fabs(v_)) return true;
        // prevValue_ is the previous point's v_. A ratio within 0.1% of 1 counts as a stall and
        // drops f to minStep; a ratio within about 1e-7 of 1 drops it to minStep/1.1.
        const float q = checkedDivide(v_, prevValue_);
        if (0.999f < q && q < 1.001f && f > s_.minStep) {
            f = s_.minStep;
            if (0.999999f < q && q < 1.0000001f) f = static_cast<float>(s_.minStep / 1.1);
        }
        if (still) {
            // A zero move keeps this point out of iterate()'s half step back.
            moveX_[p] = moveY_[p] = 0;
            prevValue_ = v_;
            eval_->record(bestValue_);
            return false;
        }
        float g;
        // The second step g is 3f when M is below minStep + 1 (with finite differences M is 0),
        // f/2 when f is within 5 of maxStep, and maxStep otherwise. For example, f = 200 with
        // maxStep 200 gives g = 100.
        if (M < s_.minStep + 1)
            g = checkedSingle(3.0 * f);
        else if (f > s_.maxStep - 5)
            g = f / 2;
        else
            g = s_.maxStep;
        const float steps[4] = {-f, f, -g, g};
        // The four trials do not depend on each other: one batch.
        std::vector<Candidate> trials(4);
        // Each trial moves point p from (cx, cy) along the direction and copies the whole point
        // set; its value starts as that slot's previous result.
        for (int j = 0; j < 4; ++j) {
            curX_[p] = checkedSingle(cx + double(steps[j]) * dx);
            curY_[p] = checkedSingle(cy + double(steps[j]) * dy);
            trials[j].n = buildPointSet(curX_.data(), curY_.data(), n_, o_.useControlPoints,
                                        host_.bezierChecked(), host_.doc().segments, trials[j].xs,
                                        trials[j].ys);
            trials[j].value = t_[j];
        }
        eval_->batch(trials);
        for (int j = 0; j < 4; ++j) t_[j] = trials[j].value;
        int pick = 0;
        // Ties go to the earlier trial, so -f wins over an equal f.
        for (int j = 1; j < 4; ++j)
            if (t_[j] < t_[pick]) pick = j;
        const float T = t_[pick], S = steps[pick];
        // If the best trial is worse than v_, the point takes a fifth of that trial's step;
        // otherwise it takes 5% more. For S = -200 this gives a = -40 or -210, which is then cut
        // to ±limit.
        float a = T > v_ ? S / 5 : checkedSingle(double(S) * 1.05);
        if (std::fabs(a) > limit) a = a < 0 ? -limit : limit;
        // The move is stored before the canvas clamp below, so a later half step back uses the
        // unclamped move.
        moveX_[p] = checkedSingle(double(a) * dx);
        moveY_[p] = checkedSingle(double(a) * dy);
        curX_[p] = checkedSingle(cx + double(a) * dx);
        curY_[p] = checkedSingle(cy + double(a) * dy);
        // Keep the point on the canvas.
        const CurveSet& doc = host_.doc();
        const float axisY = host_.view().originY;
        // A point past a boundary is placed limit inside it, not on it.
        if (curY_[p] > axisY) curY_[p] = checkedSingle(double(axisY) - limit);
        if (curY_[p] < doc.viewTop) curY_[p] = checkedSingle(double(doc.viewTop) + limit);
        if (curX_[p] > doc.viewRight) curX_[p] = checkedSingle(double(doc.viewRight) - limit);
        if (curX_[p] < doc.viewLeft) curX_[p] = checkedSingle(double(doc.viewLeft) + limit);
        prevValue_ = v_;
        eval_->record(bestValue_);
        return false;
    }

    // The best shape back into the curve, the final display evaluation, the log closed and,
    // unless stopped or good enough, the closing message.
    void finish(bool stopped) {
        eval_->finishing();
        CurveSet& doc = host_.doc();
        // The whole best shape goes back to the document, end points included, as start() copied
        // them.
        for (int k = 0; k <= n_; ++k) {
            doc.ctrlX[k][c_] = bestX_[k];
            doc.ctrlY[k][c_] = bestY_[k];
        }
        host_.setBusy(false);
        host_.setProgress(false, 0);
        host_.setStatus("Ready");
        host_.selectCurve(c_);
        host_.evaluateCurve(c_);
        host_.redrawCanvas();
        const int m = points(bestX_, bestY_);
        // zf_ is the display evaluation of the best shape, replaced by a plain one unless finite
        // differences are used. It is both the logged value and the returned value.
        eval_->display(xs_, ys_, m, zf_);
        if (!fd_) eval_->plain(xs_, ys_, m, zf_);
        eval_->record(bestValue_);
        if (stopped) log_.out().text(" Exit condition : Stopped by the user").endLine();
        log_.out().text(" F").zone().number(zf_).endLine();
        log_.close();
        out_.value = zf_;
        out_.evaluations = eval_->count();
        out_.end = stopped ? RunEnd::Stopped : RunEnd::Completed;
        host_.setStoppable(false);
        if (stopped || tol_ > zf_ || s_.maxIterations == 0) return;
        out_.closingMessage = true;
        showClosingMessage(host_, zf_, hooks_);
    }

    DesignerHost& host_;
    OptSettings& s_;
    const DriverOptions& o_;
    const DriverHooks& hooks_;
    std::optional<RunEvaluator> eval_;
    DriverOutcome out_;
    LogFile log_;
    std::string tag_;
    int c_ = 1, n_ = 0;
    bool fd_ = false;
    // prevValue_ starts at 1, so the first stall ratio is v_ itself.
    float progressStep_ = 3000, bestValue_ = 100000, prevValue_ = 1, tol_ = 0;
    // v_ is the value before a point's move, w_ the value after a full pass, z_ a pass's display
    // value, and zf_ the final value.
    float v_ = 0, w_ = 0, z_ = 0, zf_ = 0;
    float t_[4] = {0, 0, 0, 0};
    std::vector<float> curX_, curY_, bestX_, bestY_, moveX_, moveY_, xs_, ys_;
};

}  // namespace

DriverOutcome opt_form5(DesignerHost& host, OptSettings& settings, const DriverOptions& options,
                        const DriverHooks& hooks) {
    return SequentialSearchRun(host, settings, options, hooks).run();
}

}  // namespace talven
