/*
 * Holds the helpers the optimisation drivers share: single-precision arithmetic checked for range
 * that throws DriverFault, a log kept in memory and saved whole on close, the point set handed to
 * the objective, and the host's status and message calls at the start, on error and at the end of
 * a run. RunEvaluator sends each evaluation through checkStop and then either to the objective
 * evaluators or, for the diffuser problem, through a cache of solved shapes keyed by their
 * coordinates. It counts solver calls in count_ and passes them to the history hook. Once
 * finishing() is called, stop requests no longer throw, and a diffuser shape not solved before
 * takes the failed value when a stop was requested.
 */
#include "optimize/driver_support.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "flow/cfd_objective.h"
#include "flow/objective.h"
#include "kernel/curve_document.h"
#include "platform/number_text.h"

namespace talven {

float checkedSingle(double v) {
    // The fabs test catches finite doubles beyond single range, which would otherwise turn into
    // infinity in the cast.
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) throw DriverFault("Overflow");
    return static_cast<float>(v);
}

float checkedDivide(double a, double b) {
    if (b == 0) throw DriverFault("Division by zero");
    return checkedSingle(a / b);
}

void LogFile::open(const std::string& path) {
    std::string error;
    // Writing an empty file at once makes a path that cannot be written fail before any evaluation
    // runs.
    if (!saveFile(path, "", &error)) throw DriverFault(error);
    path_ = path;
    // A fresh writer drops any text left from an earlier open.
    writer_ = TextWriter();
    open_ = true;
}

void LogFile::close() {
    if (!open_) return;
    // Cleared before saving, so after a save that throws, a later close or closeQuietly does
    // nothing.
    open_ = false;
    std::string error;
    if (!saveFile(path_, writer_.contents(), &error)) throw DriverFault(error);
}

void LogFile::closeQuietly() noexcept {
    if (!open_) return;
    open_ = false;
    std::string error;
    // Save errors land in error and are ignored; the try also swallows exceptions because the
    // function is noexcept.
    try {
        saveFile(path_, writer_.contents(), &error);
    } catch (...) {
    }
}

std::string joinLogPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return (std::filesystem::path(dir) / name).string();
}

int buildPointSet(const float* X, const float* Y, int n, bool useControlPoints, bool bezier,
                  int segments, std::vector<float>& xs, std::vector<float>& ys) {
    // Control points are copied as indices 0..n (n + 1 values) and the last index n is returned;
    // the curve path instead fills segments + 1 points and returns segments.
    if (useControlPoints) {
        xs.assign(X, X + n + 1);
        ys.assign(Y, Y + n + 1);
        return n;
    }
    curvePoints(X, Y, n, segments, bezier, xs, ys);
    // A curve that has gone non-finite ends the run as an overflow before the objective sees it.
    for (size_t i = 0; i < xs.size(); ++i)
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) throw DriverFault("Overflow");
    return segments;
}

RunEvaluator::RunEvaluator(DesignerHost& host, const OptSettings& settings,
                           const DriverOptions& options, const DriverHooks& hooks, int pinCount)
    : host_(host),
      settings_(settings),
      options_(options),
      hooks_(hooks),
      setup_(options.setup),
      pinCount_(pinCount) {
    // Sets the value a failed evaluation counts as: -kCfdFailedValue for kind 0, kCfdFailedValue
    // away from the target for kind 3, and kCfdFailedValue itself for every other kind.
    switch (settings.objectiveKind) {
        case 0:  // the larger value is the better
            setup_.failedValue = -kCfdFailedValue;
            break;
        case 3:  // the value nearer the target
            setup_.failedValue = static_cast<float>(double(settings.targetValue) + kCfdFailedValue);
            break;
        default:
            setup_.failedValue = kCfdFailedValue;
    }
}

void RunEvaluator::checkStop() {
    if (!finishing_ && host_.ui().stopRequested()) throw RunStopped{};
}

float RunEvaluator::checkedValue(float value) {
    if (!std::isfinite(value)) throw DriverFault("Overflow");
    return value;
}

void RunEvaluator::plain(const std::vector<float>& xs, const std::vector<float>& ys, int m,
                         float& value) {
    checkStop();
    // The diffuser problem goes through the shape cache as a batch of one; value seeds the
    // candidate, and counting and the value check happen inside diffuserBatch.
    if (setup_.problem == ProblemKind::Diffuser) {
        std::vector<Candidate> one(1);
        one[0].xs = xs;
        one[0].ys = ys;
        one[0].n = m;
        one[0].value = value;
        diffuserBatch(one);
        value = one[0].value;
        return;
    }
    evalObjective(host_, setup_, settings_, xs.data(), ys.data(), m, 0, value, pinCount_,
                  rowSpacing_);
    ++count_;
    checkedValue(value);
}

void RunEvaluator::display(const std::vector<float>& xs, const std::vector<float>& ys, int m,
                           float& value) {
    checkStop();
    if (setup_.problem == ProblemKind::Diffuser) {
        diffuserDisplay(xs, ys, m, value);
        return;
    }
    evalObjective(host_, setup_, settings_, xs.data(), ys.data(), m, 1, value, pinCount_,
                  rowSpacing_);
    ++count_;
    checkedValue(value);
    // The displayed hook runs only after the value passed the finiteness check.
    if (hooks_.displayed) hooks_.displayed(setup_, settings_, xs, ys, m, pinCount_);
}

void RunEvaluator::batch(std::vector<Candidate>& candidates) {
    // An empty batch returns before checkStop, so it neither polls nor throws.
    if (candidates.empty()) return;
    checkStop();
    if (setup_.problem == ProblemKind::Diffuser) {
        diffuserBatch(candidates);
        return;
    }
    evaluateBatch(host_, setup_, settings_, candidates, pinCount_, rowSpacing_, options_.jobs);
    // count_ grows by the whole batch before any value is checked; a single non-finite value then
    // throws DriverFault.
    count_ += static_cast<long>(candidates.size());
    for (const Candidate& c : candidates) checkedValue(c.value);
}

RunEvaluator::ShapeKey RunEvaluator::keyOf(const std::vector<float>& xs,
                                           const std::vector<float>& ys, int m) {
    // The key is x0..xm followed by y0..ym, so identical shapes with the same m share one key; xs
    // and ys must hold at least m + 1 values.
    ShapeKey key(xs.begin(), xs.begin() + m + 1);
    key.insert(key.end(), ys.begin(), ys.begin() + m + 1);
    return key;
}

void RunEvaluator::remember(const ShapeKey& key, std::shared_ptr<const CfdResult> result) {
    constexpr size_t kKeptResults = 64;
    // Only a newly inserted key enters recent_, so each key appears there once. Beyond 64 entries
    // the oldest inserted results are dropped, while values_ keeps every value.
    if (results_.emplace(key, std::move(result)).second) recent_.push_back(key);
    while (recent_.size() > kKeptResults) {
        results_.erase(recent_.front());
        recent_.pop_front();
    }
}

void RunEvaluator::diffuserBatch(std::vector<Candidate>& candidates) {
    // After a stop no solver starts again: shapes solved before keep their values, the others
    // count as failed.
    if (finishing_ && host_.ui().stopRequested()) {
        for (Candidate& c : candidates) {
            const auto v = values_.find(keyOf(c.xs, c.ys, c.n));
            c.value = v != values_.end() ? v->second : setup_.failedValue;
        }
        return;
    }
    // The shapes not solved before, each once.
    std::vector<Candidate> todo;
    std::vector<ShapeKey> keys;
    std::vector<int> slot(candidates.size(), -1);
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        const ShapeKey key = keyOf(c.xs, c.ys, c.n);
        if (values_.count(key)) continue;
        const auto same = std::find(keys.begin(), keys.end(), key);
        if (same != keys.end()) {
            slot[i] = static_cast<int>(same - keys.begin());
            continue;
        }
        slot[i] = static_cast<int>(todo.size());
        keys.push_back(key);
        todo.push_back(c);
        // Each new shape gets its own numbered case folder (case-0001, case-0002, ...), and the
        // numbering continues across the run's batches because cases_ persists.
        if (!setup_.cfdCaseFolder.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "case-%04d", ++cases_);
            todo.back().cfdCase = joinLogPath(setup_.cfdCaseFolder, name);
        }
    }
    if (!todo.empty()) evaluateDiffuserBatch(host_, setup_, todo, options_.jobs);
    // A stop during the batch ends the run before its values are used.
    checkStop();
    count_ += static_cast<long>(todo.size());
    // A failed shape is reported but not stored in values_, so it is solved again if it comes
    // back; candidates sharing its slot still receive its failed value.
    for (size_t k = 0; k < todo.size(); ++k) {
        checkedValue(todo[k].value);
        if (!todo[k].failure.empty()) {
            if (hooks_.evaluationFailed) hooks_.evaluationFailed(todo[k].failure);
            continue;
        }
        values_[keys[k]] = todo[k].value;
        if (todo[k].cfd) remember(keys[k], todo[k].cfd);
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        Candidate& c = candidates[i];
        if (slot[i] >= 0) {
            const Candidate& done = todo[static_cast<size_t>(slot[i])];
            c.value = done.value;
            c.failure = done.failure;
            c.cfd = done.cfd;
        } else {
            // Slot -1 means values_ held the key when the batch began, and nothing here erases
            // from values_, so operator[] finds the stored value.
            c.value = values_[keyOf(c.xs, c.ys, c.n)];
        }
    }
}

void RunEvaluator::diffuserDisplay(const std::vector<float>& xs, const std::vector<float>& ys,
                                   int m, float& value) {
    const ShapeKey key = keyOf(xs, ys, m);
    // A shape whose full result is kept is passed on as known and is not counted as a new solve.
    const auto known = results_.find(key);
    // After a stop no solver is started again: the final shape's value stands when it was
    // solved before, and counts as failed when it was not.
    if (known == results_.end() && finishing_ && host_.ui().stopRequested()) {
        const auto v = values_.find(key);
        value = v != values_.end() ? v->second : setup_.failedValue;
        return;
    }
    std::shared_ptr<const CfdResult> result;
    evalDiffuserDisplay(host_, setup_, xs.data(), ys.data(), m, value, &result,
                        known == results_.end() ? nullptr : known->second);
    if (known == results_.end()) ++count_;
    checkedValue(value);
    checkStop();
    // A failed result is neither cached nor displayed, and an error reading "stopped" is not
    // passed to evaluationFailed.
    if (!result->ok) {
        if (result->error != "stopped" && hooks_.evaluationFailed)
            hooks_.evaluationFailed(result->error);
        return;
    }
    values_[key] = value;
    remember(key, result);
    if (hooks_.cfdDisplayed) hooks_.cfdDisplayed(*result);
}

void RunEvaluator::record(float best) {
    if (hooks_.record) hooks_.record(count_, best);
}

void beginProgress(DesignerHost& host) {
    host.setProgress(true, 2);
    host.setStatus("Please wait...");
}

int barWidth(double step, double count) {
    // Rounds to the nearest whole twip; NaN, infinities and negatives give 0, and widths over a
    // million are capped. For example, step 2.5 and count 3 give 7.5, which rounds to 8 under the
    // default round-to-even mode.
    const double w = std::nearbyint(step * count);
    if (!std::isfinite(w) || w < 0) return 0;
    return w > 1e6 ? 1000000 : static_cast<int>(w);
}

void prepareView(DesignerHost& host, bool useControlPoints) {
    // With the mark set, the click removes it: only the control polygons are drawn.
    host.clickViewSwitch(ViewSwitch::Curves, useControlPoints);
}

void reportRunError(DesignerHost& host, const std::string& name, const std::string& tag) {
    // Stop button, busy state and progress bar are reset before the modal message box, so the
    // designer is idle while it shows.
    host.setStoppable(false);
    host.setBusy(false);
    host.setProgress(false, 0);
    host.setStatus("Ready");
    host.ui().messageBox("Error on subroutine : " + name + " " + tag, "Error", msg::kOkOnly);
}

void refuseTooFewPoints(DesignerHost& host, int needed) {
    host.setProgress(false, 0);
    host.setStatus("Optimization needs at least " + std::to_string(needed) + " control points");
}

void showClosingMessage(DesignerHost& host, float value, const DriverHooks& hooks) {
    const int answer = host.ui().messageBox(
        " Average error = " + formatPattern(value, "####0.0######") + " ,Retry ?", "Result",
        msg::kRetryCancel | msg::kInformation);
    // Retry reopens the dialog only when the hook is set; Cancel does nothing further.
    if (answer == button::kRetry && hooks.reopenDialog) hooks.reopenDialog();
}

}  // namespace talven
