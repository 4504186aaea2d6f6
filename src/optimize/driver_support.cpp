#include "optimize/driver_support.h"

#include <cfloat>
#include <cmath>
#include <filesystem>

#include "flow/objective.h"
#include "kernel/curve_document.h"
#include "platform/number_text.h"

namespace talven {

float checkedSingle(double v) {
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) throw DriverFault("Overflow");
    return static_cast<float>(v);
}

float checkedDivide(double a, double b) {
    if (b == 0) throw DriverFault("Division by zero");
    return checkedSingle(a / b);
}

void LogFile::open(const std::string& path) {
    std::string error;
    if (!saveFile(path, "", &error)) throw DriverFault(error);
    path_ = path;
    writer_ = TextWriter();
    open_ = true;
}

void LogFile::close() {
    if (!open_) return;
    open_ = false;
    std::string error;
    if (!saveFile(path_, writer_.contents(), &error)) throw DriverFault(error);
}

void LogFile::closeQuietly() noexcept {
    if (!open_) return;
    open_ = false;
    std::string error;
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
    if (useControlPoints) {
        xs.assign(X, X + n + 1);
        ys.assign(Y, Y + n + 1);
        return n;
    }
    curvePoints(X, Y, n, segments, bezier, xs, ys);
    for (size_t i = 0; i < xs.size(); ++i)
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) throw DriverFault("Overflow");
    return segments;
}

RunEvaluator::RunEvaluator(DesignerHost& host, const OptSettings& settings,
                           const DriverOptions& options, const DriverHooks& hooks, int pinCount)
    : host_(host), settings_(settings), options_(options), hooks_(hooks), pinCount_(pinCount) {}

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
    evalObjective(host_, options_.setup, settings_, xs.data(), ys.data(), m, 0, value, pinCount_,
                  rowSpacing_);
    ++count_;
    checkedValue(value);
}

void RunEvaluator::display(const std::vector<float>& xs, const std::vector<float>& ys, int m,
                           float& value) {
    checkStop();
    evalObjective(host_, options_.setup, settings_, xs.data(), ys.data(), m, 1, value, pinCount_,
                  rowSpacing_);
    ++count_;
    checkedValue(value);
    if (hooks_.displayed) hooks_.displayed(options_.setup, settings_, xs, ys, m, pinCount_);
}

void RunEvaluator::batch(std::vector<Candidate>& candidates) {
    if (candidates.empty()) return;
    checkStop();
    evaluateBatch(host_, options_.setup, settings_, candidates, pinCount_, rowSpacing_,
                  options_.jobs);
    count_ += static_cast<long>(candidates.size());
    for (const Candidate& c : candidates) checkedValue(c.value);
}

void RunEvaluator::record(float best) {
    if (hooks_.record) hooks_.record(count_, best);
}

void beginProgress(DesignerHost& host) {
    host.setProgress(true, 2);
    host.setStatus("Please wait...");
}

int barWidth(double step, double count) {
    const double w = std::nearbyint(step * count);
    if (!std::isfinite(w) || w < 0) return 0;
    return w > 1e6 ? 1000000 : static_cast<int>(w);
}

void prepareView(DesignerHost& host, bool useControlPoints) {
    // With the mark set, the click removes it: only the control polygons are drawn.
    host.clickViewSwitch(ViewSwitch::Curves, useControlPoints);
}

void reportRunError(DesignerHost& host, const std::string& name, const std::string& tag) {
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
    if (answer == button::kRetry && hooks.reopenDialog) hooks.reopenDialog();
}

}  // namespace talven
