// Design of experiments DOE: in every loop a two-level factorial experiment (2^(k - p) runs)
// around the centre shape, the effects of the heights estimated from the runs, a walk of the
// centre along the direction of steepest improvement, and the step size adapted by the Case
// rules. Logs "optlog1.txt" (with "Print opt.log") to "optlog4.txt".
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "kernel/curve_document.h"
#include "optimize/doe_design.h"
#include "optimize/driver_support.h"
#include "platform/number_text.h"

namespace talven {

namespace {

// One DOE run over the active curve. run() calls start, loops and finish in that order, all
// sharing the member state, so each object is meant for a single run.
class DoeRun {
  public:
    DoeRun(DesignerHost& host, OptSettings& settings, const DriverOptions& options,
           const DriverHooks& hooks)
        : host_(host), s_(settings), o_(options), hooks_(hooks) {}

    DriverOutcome run() {
        CurveSet& doc = host_.doc();
        c_ = doc.activeCurve;
        // n_ is the index of the last control point; heights are indexed 0..n_.
        n_ = doc.ctrlCount[c_] - 1;
        // t0_ is the clock read as seconds since midnight; clockSinceStart subtracts it for the
        // logged times.
        t0_ = static_cast<float>(host_.ui().secondsSinceMidnight());
        beginProgress(host_);
        logAll_ = o_.printLog;
        fd_ = o_.setup.problem == ProblemKind::FiniteDifference;
        prepareView(host_, o_.useControlPoints);
        // The grid minimum of 8 per direction is written back into the caller's settings.
        if (s_.gridNx < 8) s_.gridNx = 8;
        if (s_.gridNy < 8) s_.gridNy = 8;
        host_.showTableTab(c_);
        // The factors are heights 1..n_-1, plus height n_ when the end is free and the problem is
        // not the diffuser; for example, 5 control points give n_ 4 and k_ 3 or 4.
        k_ = n_ - 1 + (o_.freeEnd && o_.setup.problem != ProblemKind::Diffuser ? 1 : 0);
        // The check comes before the evaluator exists, so a refusal makes no evaluations and opens
        // no logs.
        if (n_ + 1 < 3) {
            refuseTooFewPoints(host_, 3);
            out_.end = RunEnd::TooFewPoints;
            return out_;
        }
        eval_.emplace(host_, s_, o_, hooks_, o_.useControlPoints ? k_ : 0);
        host_.setStoppable(true);
        try {
            start();
            loops();
            finish(false);
        } catch (const RunStopped&) {
            try {
                exitText_ = "Stopped by the user";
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
    // The logs close quietly because a failure may come before any of them was opened; without an
    // evaluator, the count is 0.
    DriverOutcome failed() {
        for (LogFile* log : {&log1_, &log2_, &log3_, &log4_}) log->closeQuietly();
        out_.end = RunEnd::Failed;
        out_.evaluations = eval_ ? eval_->count() : 0;
        reportRunError(host_, kDoeName, tag_);
        return out_;
    }

    float worldX(float x) { return host_.view().toWorldX(x); }
    float worldY(float y) { return host_.view().toWorldY(y); }

    // Two blanks and each world coordinate of 0..n formatted by pattern.
    std::string coordinates(const std::vector<float>& v, bool x, const char* pattern) {
        std::string text;
        for (int i = 0; i <= n_; ++i)
            text += "  " + formatPattern(x ? worldX(v[i]) : worldY(v[i]), pattern);
        return text;
    }

    // K_ is the value that ends the loops early once best_ reaches it; kinds 0 and 1 use plus and
    // minus 1e8. sign_ makes kind 0 move the centre along the estimated effects and every other
    // kind against them.
    void start() {
        CurveSet& doc = host_.doc();
        host_.setBusy(true);
        kind_ = s_.objectiveKind;
        switch (kind_) {
            case 0:
                K_ = 100000000.0f;
                break;
            case 1:
                K_ = -100000000.0f;
                break;
            case 2:
                K_ = 0;
                break;
            case 3:
                K_ = s_.targetValue;
                break;
            default:
                K_ = 0;
                break;
        }
        sign_ = kind_ == 0 ? 1 : -1;
        // The target also replaces the caller's tolerance setting.
        s_.tolerance = K_;
        // A diffuser's outlet height is its area ratio: both its end points stay.
        if (s_.maxIterations >= 1 && o_.setup.problem != ProblemKind::Diffuser)
            doc.ctrlY[n_][c_] = doc.ctrlY[0][c_];
        X_.resize(n_ + 1);
        centreY_.resize(n_ + 1);
        for (int i = 0; i <= n_; ++i) {
            X_[i] = doc.ctrlX[i][c_];
            centreY_[i] = doc.ctrlY[i][c_];
        }
        // trialY_ supplies the heights that are not factors (index 0, and n_ when the end is
        // fixed) for every trial shape.
        bestY_ = trialY_ = centreY_;
        host_.setDragMode(true);
        // The curve services need the binomial row of n in either form; the Lagrange form does
        // not read it.
        buildBinomialRow(static_cast<int16_t>(n_));

        log2_.open(joinLogPath(o_.outputDir, "optlog2.txt"));
        log3_.open(joinLogPath(o_.outputDir, "optlog3.txt"));
        log4_.open(joinLogPath(o_.outputDir, "optlog4.txt"));
        // The data file name names optlog1.txt only when the full log is kept, and optlog2.txt
        // otherwise.
        if (logAll_) {
            log1_.open(joinLogPath(o_.outputDir, "optlog1.txt"));
            host_.dataFileName() = log1_.path();
        } else {
            host_.dataFileName() = log2_.path();
        }
        writeHeaders();
        if (hooks_.runStarted) hooks_.runStarted();

        // The centre's value becomes run 0 and the first best; best_ is still 0 here, which is
        // what a solver error would leave.
        best_ = evaluate(centreY_, best_);
        eval_->record(best_);
        log2_.out().number(float(0)).text(" ").number(0.0f).text(" ").number(best_).text(" ");
        log2_.out().number(best_).text(" ").number(t0_).endLine();
    }

    void writeHeaders() {
        if (logAll_) {
            TextWriter& w = log1_.out();
            w.text("optlog1.txt : Design of Experiments history").endLine();
            w.text("Note: <<< marks the lowest obj function").endLine();
            w.text(o_.sequentialChecked ? "Optimization method : Sequential Search"
                                        : "Optimization method : Design of Experiment")
                .endLine();
            const char* solver = "";
            switch (o_.setup.problem) {
                case ProblemKind::FiniteDifference:
                    solver = "Flow solver : Finite Difference Method";
                    break;
                case ProblemKind::BoundaryElement:
                    solver = "Flow Solver : Boundary Element Method";
                    break;
                case ProblemKind::Test1:
                    solver = "Test 1 : fit to straight line";
                    break;
                case ProblemKind::Test2:
                    solver = "Test 2 : fit to half circle";
                    break;
                case ProblemKind::Diffuser:
                    solver = "Flow solver : Diffuser / CFD (OpenFOAM)";
                    break;
            }
            w.text(solver).endLine();
            w.text("Run -- y1 y2 ... yn -- Obj.fnc. -- Coeff.# -- value  -- %").endLine();
        }
        log2_.out().text("#optlog2.txt : Convergence history").endLine();
        log2_.out().text("#Run -- stepsize -- error -- errorlog ").endLine();
        const std::string xsText = coordinates(X_, true, "###0.0#");
        TextWriter& w3 = log3_.out();
        w3.text("#optlog3.txt : Changes of control points").endLine();
        w3.text("#x0 x1 x2 x3 ...").endLine();
        w3.text("#").text(xsText).endLine();
        w3.text("#Run y0 y1 y2 y3 ...").endLine();
        w3.number(float(0)).text("").text(coordinates(centreY_, false, "###0.0#")).endLine();
        TextWriter& w4 = log4_.out();
        w4.text("#optlog4.txt : Data obtained").endLine();
        w4.text("#x0 x1 x2 x3 ...").endLine();
        w4.text("#").text(xsText).endLine();
        w4.text("#y0 y1 y2 y3 ... yn  error").endLine();
    }

    // A plain evaluation of (X, y); held is what the value held before.
    float evaluate(const std::vector<float>& y, float held) {
        const int m = buildPointSet(X_.data(), y.data(), n_, o_.useControlPoints,
                                    host_.bezierChecked(), host_.doc().segments, xs_, ys_);
        float value = held;
        eval_->plain(xs_, ys_, m, value);
        return value;
    }

    // Without iterations, no experiment runs; finish then shows the centre as evaluated in start.
    void loops() {
        if (s_.maxIterations <= 0) {
            tag_ = " 05";
            return;
        }
        exitText_ = "Reach maximum number of iteration";
        float O = s_.minStep;
        // r is the number of base columns of the fractional design; designRuns reports a fraction
        // it cannot build as 0 runs.
        const int r = k_ - s_.doeFraction;
        const int runs = designRuns(k_, s_.doeFraction);
        if (runs == 0) throw DriverFault("Fraction out of range");
        // Each run advances the bar by 3000 / maxIterations / runs; for example, 10 loops of 8
        // runs give 37.5 per run, and P reaches 80 after the last one.
        const float progressStep =
            static_cast<float>(double(static_cast<float>(3000.0 / s_.maxIterations)) / runs);
        runValue_.assign(runs + 1, 0.0f);
        // Sized so that coef_[f] exists for every factor even when runs <= k_; entries past runs -
        // 1 are never computed and stay 0.
        coef_.assign(std::max(runs, k_) + 1, 0.0f);
        runValue_[0] = best_;
        // runBest and runBestIndex are never reset between loops, so "<<<" marks a run only when
        // it is at least as good as every earlier run.
        float runBest = best_;
        int runBestIndex = 0;
        // R is best_ as it stood when the previous loop ended; nextStep reads R == best_ as a loop
        // that found nothing better.
        float R = best_;
        long P = 1;
        float moveValue = 0, prevMoveValue = 0;
        // d records what improved best_ in this loop: 0 nothing, 1 an experiment run, 2 the walk,
        // which overrides 1.
        int d = 0, increaseCount = 0;
        std::string caseText;
        for (int j = 1; j <= s_.maxIterations; ++j) {
            if (logAll_)
                log1_.out()
                    .text("Loop ")
                    .number(float(j))
                    .zone()
                    .text("stepsize = ")
                    .number(checkedSingle(O / 30.0))
                    .text(" ")
                    .text(caseText)
                    .endLine();

            // The runs of the experiment do not depend on each other: one batch.
            std::vector<Candidate> batch(runs);
            // The heights are kept beside the candidates because the candidates hold only point
            // sets, and the heights are needed again for trialY_ and bestY_.
            std::vector<std::vector<float>> trials(runs);
            for (int run = 1; run <= runs; ++run) {
                std::vector<float>& t = trials[run - 1];
                // Only the factor heights change: each becomes the centre height plus the design
                // column's level times the step O.
                t = trialY_;
                for (int f = 1; f <= k_; ++f)
                    t[f] = checkedSingle(centreY_[f] + double(designColumn(run, f, k_, r)) * O);
                Candidate& cand = batch[run - 1];
                cand.n =
                    buildPointSet(X_.data(), t.data(), n_, o_.useControlPoints,
                                  host_.bezierChecked(), host_.doc().segments, cand.xs, cand.ys);
                // Seeding with the previous loop's value of this run keeps that value when the
                // solver fails.
                cand.value = runValue_[run];
            }
            eval_->batch(batch);
            for (int run = 1; run <= runs; ++run) {
                // trialY_ ends the loop holding the last run's heights; only its factor entries
                // are rewritten next loop.
                trialY_ = trials[run - 1];
                runValue_[run] = batch[run - 1].value;
                if (logAll_) {
                    std::string line = coordinates(trialY_, false, "#####0.0#####");
                    line += "  " + formatPattern(runValue_[run], "#####0.0#######");
                    log4_.out().text(line).endLine();
                }
                if (atLeastAsGood(runValue_[run], runBest, kind_, s_.targetValue)) {
                    runBest = runValue_[run];
                    runBestIndex = run;
                }
                if (atLeastAsGood(runValue_[run], best_, kind_, s_.targetValue)) {
                    best_ = runValue_[run];
                    // Index 0 is never copied, since it is never a factor.
                    for (int i = 1; i <= n_; ++i) bestY_[i] = trialY_[i];
                    d = 1;
                }
                host_.setProgress(true, barWidth(progressStep, double(P)));
                host_.setStatus("Please wait... " +
                                formatPattern(double(P) / s_.maxIterations / runs, "###0%") + " " +
                                formatPattern(runBest, "###.#######"));
                ++P;
            }
            eval_->record(best_);

            // The coefficients of the columns, then the length of the factors' part.
            for (int c = 0; c <= runs - 1; ++c) {
                float sum = 0;
                for (int run = 1; run <= runs; ++run)
                    sum = checkedSingle(sum + double(runValue_[run]) * designColumn(run, c, k_, r));
                coef_[c] = checkedSingle(double(sum) / runs);
            }
            float sq = 0;
            for (int f = 1; f <= k_; ++f) sq = checkedSingle(sq + double(coef_[f]) * coef_[f]);
            const float norm = checkedSingle(std::sqrt(double(sq)));

            // coef_[0] divides the logged percentages, hence the threshold; only design columns 1
            // to 3 are printed, whatever k_ is.
            if (logAll_ && std::fabs(coef_[0]) > 1e-8f) {
                for (int a = 1; a <= runs; ++a) {
                    TextWriter& w = log1_.out();
                    w.number(float(a)).zone();
                    w.number(float(designColumn(a, 1, k_, r))).zone();
                    w.number(float(designColumn(a, 2, k_, r))).zone();
                    w.number(float(designColumn(a, 3, k_, r))).zone();
                    w.number(runValue_[a]).zone();
                    w.text(columnLabel(a - 1, k_, r)).text(" ").number(coef_[a - 1]).text(" ");
                    w.number(checkedSingle(double(checkedDivide(coef_[a - 1], coef_[0])) * 100));
                    w.text(a == runBestIndex ? " <<<" : "").endLine();
                }
            }

            // Walk the centre along the steepest direction while that is at least as good.
            const float stepLength = static_cast<float>(std::sqrt(double(k_)) * 1.1);
            std::string directionText;
            // When norm is 0, the centre stays put, is evaluated once, and the walk then ends on
            // either branch.
            for (;;) {
                bool moved = false;
                if (norm != 0) {
                    std::vector<float> next = centreY_;
                    std::string text;
                    bool inside = true;
                    for (int f = 1; f <= k_; ++f) {
                        const float w = checkedSingle(sign_ * double(coef_[f]) / norm);
                        next[f] = checkedSingle(centreY_[f] + double(w) * stepLength * O);
                        // In single precision, a very small O can leave every height unchanged,
                        // and that pass ends the walk after one evaluation.
                        if (next[f] != centreY_[f]) moved = true;
                        const float wy = worldY(next[f]);
                        if (wy < host_.doc().worldYMin || wy > host_.doc().worldYMax)
                            inside = false;
                        text += "  " + formatPattern(w, "###0.0###");
                    }
                    // A move that would take a height beyond the world limits is not taken:
                    // the walk ends (it would otherwise go on for ever where every move
                    // improves).
                    if (!inside) break;
                    centreY_ = next;
                    directionText += text;
                }
                // A walk cut short by the world limits skips the evaluation, so moveValue keeps
                // the last evaluated value.
                prevMoveValue = moveValue;
                moveValue = evaluate(centreY_, moveValue);
                if (!atLeastAsGood(moveValue, best_, kind_, s_.targetValue)) {
                    eval_->record(best_);
                    break;
                }
                best_ = moveValue;
                eval_->record(best_);
                for (int i = 1; i <= n_; ++i) bestY_[i] = centreY_[i];
                d = 2;
                if (!moved) break;  // a pass that moves nothing ends the walk
            }
            // The centre goes back to the best shape known: the last good walk point, or an
            // experiment run that beat the walk.
            for (int i = 1; i <= n_; ++i) centreY_[i] = bestY_[i];

            log2_.out().number(float(j)).text(" ").number(checkedSingle(O / 30.0)).text(" ");
            log2_.out().number(moveValue).text(" ").number(best_).text(" ");
            log2_.out().number(clockSinceStart()).endLine();

            if (atLeastAsGood(best_, K_, kind_, s_.targetValue)) {
                exitText_ = "Reach desired value of " + formatPattern(K_, "#0.##########");
                return;  // the error tag stays empty: the loops did not run to their count
            }
            // nextStep runs before R takes the new best_, so it can tell whether this loop
            // improved anything.
            O = nextStep(j, O, moveValue, prevMoveValue, R, d, increaseCount, caseText);
            R = best_;
            d = 0;
            // The shown shape gets a display evaluation into displayValue_, which never enters
            // best_.
            if (o_.setup.displayProcess) {
                CurveSet& doc = host_.doc();
                for (int i = 0; i <= n_; ++i) {
                    doc.ctrlX[i][c_] = X_[i];
                    doc.ctrlY[i][c_] = centreY_[i];
                }
                log3_.out()
                    .number(float(j))
                    .text(coordinates(centreY_, false, "###0.0#"))
                    .endLine();
                host_.evaluateCurve(c_);
                host_.redrawCanvas();
                const int m = buildPointSet(X_.data(), centreY_.data(), n_, o_.useControlPoints,
                                            host_.bezierChecked(), host_.doc().segments, xs_, ys_);
                eval_->display(xs_, ys_, m, displayValue_);
            }
            if (logAll_) {
                log1_.out().text(" Steepest direction =").zone().text(directionText).endLine();
                log1_.out().text(" Vout avg =").zone().number(best_).endLine();
                log1_.out().text(" ").endLine();
            }
        }
        tag_ = " 05";
    }

    // The step of the next loop by the Case rules.
    float nextStep(int j, float O, float moveValue, float prevMoveValue, float R, int d,
                   int& increaseCount, std::string& caseText) {
        if (j == 1) return s_.maxStep;
        // Two equal move values (or no step) give rate 0: Cases 3 and 4 then keep the step.
        const float rate = O == 0 ? 0.0f : checkedDivide(double(moveValue) - prevMoveValue, O);
        const float minStep = s_.minStep, maxStep = s_.maxStep;
        const bool moveAsGood = atLeastAsGood(moveValue, prevMoveValue, kind_, s_.targetValue);
        // For kind 0, a move at least as good as the previous one keeps the step; otherwise the
        // step shrinks here and may shrink again in Case 1.
        if (kind_ == 0) {
            if (moveAsGood) return O;
            O = maxOf(minStep, static_cast<float>(O / 1.5));
        }
        if (!moveAsGood && R != best_) {
            caseText = "Case 1: error increase";
            O = static_cast<float>(O / 1.5);
            return O < minStep ? minStep : O;
        }
        // For example, with minStep 1, maxStep 10 and O 4: count 2 gives 2, count 3 gives min(1,
        // 1) = 1, counts 5 to 8 halve it (then floored at 1), and count 9 halves it to 0.5 and
        // then averages: (10 + 1 + 0.5) / 3 = 3.83.
        if (R == best_) {
            ++increaseCount;
            caseText = "Case 2 :error increase for " + plainText(float(increaseCount)) + " loops";
            if (increaseCount == 2) O = O / 2;
            if (increaseCount == 3) O = minOf(minStep, O / 2);
            if (increaseCount > 4) O = O / 2;
            if (increaseCount == 9) O = checkedSingle((double(maxStep) + minStep + O) / 3);
            if (increaseCount == 10) increaseCount = 1;
            return O < minStep ? minStep : O;
        }
        // Case 3 applies when an experiment run improved best_; Case 4 applies to kinds 2 and 3
        // when only the walk improved; kind 1 with only a walk improvement keeps the step.
        if (d == 1)
            caseText = "Case 3 : error decreased during search";
        else if (kind_ == 2 || kind_ == 3)
            caseText = "Case 4 : error decreased by cp adjustment";
        else
            return O;
        increaseCount = 0;
        if (rate == 0) return O;
        // For example, K_ 0, moveValue 2 and rate 0.5 give |-4| / 2 = 2, which is then clamped to
        // [minStep, maxStep].
        O = static_cast<float>(std::fabs(double(checkedDivide(double(K_) - moveValue, rate))) / 2);
        if (O > maxStep) O = maxStep;
        if (O < minStep) O = minStep;
        return O;
    }

    float clockSinceStart() {
        return checkedSingle(double(static_cast<float>(host_.ui().secondsSinceMidnight())) - t0_);
    }

    // The best heights go back into the document. A finite-difference problem reports its display
    // evaluation; every other problem then overwrites zf_ with a plain evaluation of the same
    // shape.
    void finish(bool stopped) {
        eval_->finishing();
        CurveSet& doc = host_.doc();
        for (int i = 0; i <= n_; ++i) {
            doc.ctrlX[i][c_] = X_[i];
            doc.ctrlY[i][c_] = bestY_[i];
        }
        host_.setBusy(false);
        host_.setProgress(false, 0);
        host_.setStatus("Ready");
        host_.selectCurve(c_);
        host_.evaluateCurve(c_);
        host_.redrawCanvas();
        const int m = buildPointSet(X_.data(), bestY_.data(), n_, o_.useControlPoints,
                                    host_.bezierChecked(), host_.doc().segments, xs_, ys_);
        eval_->display(xs_, ys_, m, zf_);
        if (!fd_) eval_->plain(xs_, ys_, m, zf_);
        eval_->record(best_);
        if (logAll_) {
            log1_.out().text(" Exit condition : ").text(exitText_).endLine();
            log1_.out().text(" Final result: ").zone().number(zf_).endLine();
            log1_.close();
        }
        log2_.out().text("# Exit condition : ").text(exitText_).endLine();
        log2_.out().text("total time : ").zone().number(clockSinceStart()).endLine();
        log2_.close();
        log3_.close();
        log4_.close();
        out_.value = zf_;
        out_.evaluations = eval_->count();
        out_.end = stopped ? RunEnd::Stopped : RunEnd::Completed;
        host_.setStoppable(false);
        // K_ above zf_ skips the message, so kind 0 (K_ 1e8) shows it only for a value of at least
        // 1e8.
        if (stopped || K_ > zf_ || s_.maxIterations == 0) return;
        out_.closingMessage = true;
        showClosingMessage(host_, zf_, hooks_);
    }

    DesignerHost& host_;
    OptSettings& s_;
    const DriverOptions& o_;
    const DriverHooks& hooks_;
    std::optional<RunEvaluator> eval_;
    DriverOutcome out_;
    LogFile log1_, log2_, log3_, log4_;
    std::string tag_, exitText_;
    int c_ = 1, n_ = 0, k_ = 0, kind_ = 1, sign_ = -1;
    bool logAll_ = false, fd_ = false;
    float t0_ = 0, K_ = 0, best_ = 0, zf_ = 0, displayValue_ = 0;
    // X_ holds the fixed x of the control points; centreY_, trialY_ and bestY_ hold heights 0..n_;
    // runValue_ is indexed by run, 0 being the centre; xs_ and ys_ are the scratch point set.
    std::vector<float> X_, centreY_, trialY_, bestY_, runValue_, coef_, xs_, ys_;
};

}  // namespace

// A fresh DoeRun for each call, so no state carries over between runs.
DriverOutcome DOE(DesignerHost& host, OptSettings& settings, const DriverOptions& options,
                  const DriverHooks& hooks) {
    return DoeRun(host, settings, options, hooks).run();
}

}  // namespace talven
