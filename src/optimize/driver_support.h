// What the three optimisation drivers share: checked single arithmetic, the point sets handed
// to the objective, the log files, and the evaluator that counts evaluations, batches the
// independent ones, polls for a stop request and records the history.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "optimize/batch_evaluation.h"
#include "optimize/drivers.h"
#include "platform/text_file.h"

namespace talven {

// A run-time error of a driver (a division by zero, an overflow, a log that cannot be written):
// the driver ends with its error message.
class DriverFault : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Thrown between evaluations when the user asked the run to stop.
struct RunStopped {};

// v as a single; DriverFault when it is not finite or beyond single range.
float checkedSingle(double v);
// a / b as a single; DriverFault for b = 0 or a result beyond single range.
float checkedDivide(double a, double b);

// A log file of a driver, built in memory and written whole on close (replacing the file). open
// creates (or empties) the file at once, so a folder that cannot take it fails at the start.
class LogFile {
  public:
    void open(const std::string& path);
    bool isOpen() const { return open_; }
    TextWriter& out() { return writer_; }
    // Writes the text; DriverFault when that fails. Nothing happens when not open.
    void close();
    // The same without raising, for the error paths.
    void closeQuietly() noexcept;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    TextWriter writer_;
    bool open_ = false;
};

// dir / name, or name alone for an empty dir.
std::string joinLogPath(const std::string& dir, const std::string& name);

// The point set handed to the objective for the shape X, Y (0..n): the points themselves when
// useControlPoints, otherwise the curve at segments + 1 points (Bezier while bezier, else the
// chord-length Lagrange form; the binomial row of n must be built). Returns its last index.
int buildPointSet(const float* X, const float* Y, int n, bool useControlPoints, bool bezier,
                  int segments, std::vector<float>& xs, std::vector<float>& ys);

// The evaluations of one run.
class RunEvaluator {
  public:
    RunEvaluator(DesignerHost& host, const OptSettings& settings, const DriverOptions& options,
                 const DriverHooks& hooks, int pinCount);

    // Throws RunStopped when the user asked for it (not once the run is finishing).
    void checkStop();
    // After a stop or in the final steps: no more polling.
    void finishing() { finishing_ = true; }

    // A plain evaluation; value keeps what it held when the solver reports an error.
    void plain(const std::vector<float>& xs, const std::vector<float>& ys, int m, float& value);
    // A display evaluation (the flow field drawn, or Test 2's circle).
    void display(const std::vector<float>& xs, const std::vector<float>& ys, int m, float& value);
    // Plain evaluations of independent candidates, as one batch.
    void batch(std::vector<Candidate>& candidates);

    // rowSpacing as the last finite-difference solve left it.
    float rowSpacing() const { return rowSpacing_; }
    long count() const { return count_; }
    // Tells the history hook the count so far and the best value.
    void record(float best);
    // The value must be finite for the run to go on (a solver never returns otherwise, but no
    // NaN or infinity may reach the shapes and logs).
    static float checkedValue(float value);

    // The run's problem and options, with the value a failed evaluation counts as: the worst
    // for the run's objective kind.
    const ObjectiveSetup& setup() const { return setup_; }

  private:
    using ShapeKey = std::vector<float>;
    static ShapeKey keyOf(const std::vector<float>& xs, const std::vector<float>& ys, int m);
    // The diffuser problem: a shape solved before is not solved again (its value, and for the
    // last few shapes the whole result, are kept); failures are reported through the hooks.
    void diffuserBatch(std::vector<Candidate>& candidates);
    void diffuserDisplay(const std::vector<float>& xs, const std::vector<float>& ys, int m,
                         float& value);
    void remember(const ShapeKey& key, std::shared_ptr<const CfdResult> result);

    DesignerHost& host_;
    const OptSettings& settings_;
    const DriverOptions& options_;
    const DriverHooks& hooks_;
    ObjectiveSetup setup_;
    int pinCount_;
    float rowSpacing_ = 0;
    long count_ = 0;
    bool finishing_ = false;
    std::map<ShapeKey, float> values_;
    std::map<ShapeKey, std::shared_ptr<const CfdResult>> results_;
    std::deque<ShapeKey> recent_;
    int cases_ = 0;
};

// The common frame of a run's status panel: the progress bar at 2 twips, "Please wait...".
void beginProgress(DesignerHost& host);
// Width of the bar for a progress step times count, in whole twips.
int barWidth(double step, double count);

// The start of a run on the designer: the check mark of "Bezier curves" and its click (the curves
// hidden when control points are used), the tab of the active curve.
void prepareView(DesignerHost& host, bool useControlPoints);

// After a run-time error: pointer, progress bar, status and Stop button back, then the message
// "Error on subroutine : " + name + tag with the title "Error" and an OK button.
void reportRunError(DesignerHost& host, const std::string& name, const std::string& tag);

// "Optimization needs at least N control points": the run does not start; the bar hidden.
void refuseTooFewPoints(DesignerHost& host, int needed);

// The closing message of a run, " Average error = " + value + " ,Retry ?" (title "Result",
// Retry and Cancel with the information icon); Retry shows the settings dialog again.
void showClosingMessage(DesignerHost& host, float value, const DriverHooks& hooks);

}  // namespace talven
