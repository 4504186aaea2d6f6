/*
 * Turns a shape given as canvas points into a world-unit upper wall and scores it with
 * solveDiffuser, either plainly or with the designer kept responsive. Both evaluations convert
 * through diffuserWall and turn a CfdResult into a float value or a failure text through
 * resultValue. The display path runs the solve on a worker thread via runWhilePolling, which
 * forwards stop requests through a local CfdStop, and then draws the resulting field. A result
 * passed in as `known` skips the solve entirely.
 */
#include "flow/cfd_objective.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <thread>

#include "flow/cfd_draw.h"
#include "kernel/curve_document.h"

namespace talven {

bool diffuserWall(ViewMapping view, const float* xs, const float* ys, int n, std::vector<double>& x,
                  std::vector<double>& y, std::string* error) {
    // Cleared first so that a reused pair of vectors holds only this shape's points.
    x.clear();
    y.clear();
    try {
        // The bound is inclusive, so xs and ys must hold n + 1 points, indices 0..n.
        for (int i = 0; i <= n; ++i) {
            x.push_back(view.toWorldX(xs[i]));
            y.push_back(view.toWorldY(ys[i]));
        }
    } catch (const std::exception&) {
        if (error) *error = "a point of the shape lies beyond single range";
        return false;
    }
    return true;
}

namespace {

// The objective value of a result, or the failure.
bool resultValue(const CfdResult& r, float& value, std::string& failure) {
    // An empty error text gets a generic reason, so the failure text is never empty on this path.
    if (!r.ok) {
        failure = r.error.empty() ? "the solver gave no result" : r.error;
        return false;
    }
    // Anything beyond 1e30 in magnitude counts as no number; this also keeps the float cast below
    // within float range.
    if (!std::isfinite(r.value) || std::fabs(r.value) > 1e30) {
        failure = "the solver returned no number";
        return false;
    }
    value = static_cast<float>(r.value);
    return true;
}

}  // namespace

void evaluateDiffuserPlain(const ObjectiveSetup& setup, ViewMapping view, const float* xs,
                           const float* ys, int n, float& value, std::string& failure,
                           std::shared_ptr<const CfdResult>* result) {
    std::vector<double> x, y;
    failure.clear();
    auto r = std::make_shared<CfdResult>();
    // When the conversion fails, the solver is not run and r carries the conversion's reason in
    // its error text.
    if (diffuserWall(view, xs, ys, n, x, y, &r->error))
        *r = solveDiffuser(x, y, setup.cfd, setup.cfdStop);
    if (!resultValue(*r, value, failure)) value = setup.failedValue;
    // The result is handed out whether or not it produced a value.
    if (result) *result = std::move(r);
}

void runWhilePolling(DesignerHost& host, const ObjectiveSetup& setup, CfdStop& stop,
                     const std::function<void()>& work, const std::function<void()>& progress) {
    std::atomic<bool> done{false};
    std::exception_ptr error;
    // Exceptions cannot cross the thread boundary, so the worker catches them and the calling
    // thread rethrows them after the join.
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    });
    while (!done.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The stop is only ever raised here; both the designer's stop button and an outer CfdStop
        // in setup are forwarded to the stop the work watches.
        if (!stop.load() && (host.ui().stopRequested() || (setup.cfdStop && setup.cfdStop->load())))
            stop = true;
        if (progress) progress();
        host.ui().flush();
    }
    // Joined before rethrowing, so the worker has finished with the captured locals before they go
    // out of scope.
    worker.join();
    if (error) std::rethrow_exception(error);
}

void evalDiffuserDisplay(DesignerHost& host, const ObjectiveSetup& setup, const float* xs,
                         const float* ys, int n, float& value,
                         std::shared_ptr<const CfdResult>* out,
                         std::shared_ptr<const CfdResult> known) {
    std::vector<double> x, y;
    std::string failure;
    std::shared_ptr<const CfdResult> shared = std::move(known);
    if (!shared) {
        auto fresh = std::make_shared<CfdResult>();
        if (diffuserWall(host.view(), xs, ys, n, x, y, &fresh->error)) {
            CfdStop stop{false};
            // The copy points cfdStop at this call's own stop, which the polling loop raises; the
            // original setup, with any outer stop, is still the one polled.
            ObjectiveSetup local = setup;
            local.cfdStop = &stop;
            runWhilePolling(host, setup, stop,
                            [&] { *fresh = solveDiffuser(x, y, local.cfd, local.cfdStop); });
        }
        shared = std::move(fresh);
    }
    // From here a computed and a known result are treated alike.
    const CfdResult& result = *shared;
    if (resultValue(result, value, failure)) {
        drawCfdFlow(host.canvas(), host.view(), result.field);
    } else {
        value = setup.failedValue;
        // A stop is the user's own doing; the driver ends the run without a message.
        if (failure != "stopped")
            host.ui().messageBox("The flow solver failed: " + failure, kDiffuserTitle, 48);
    }
    if (out) *out = std::move(shared);
}

}  // namespace talven
