// The three shape optimisation drivers that "OK" of the settings dialog starts: steepest
// descent, the sequential search opt_form5 (log "opt.log") and the design of experiments DOE
// (logs "optlog1.txt" .. "optlog4.txt"). Each reshapes the active curve of the designer through
// the objective and writes the best shape back.
//
// A run can be stopped between evaluations (Esc, the "Stop" button: Ui::stopRequested): the
// best shape so far is written back, the logs are closed with the exit condition "Stopped by
// the user" and no closing message is shown. Independent plain evaluations run as one batch
// (evaluateBatch), in parallel when jobs allows, with results identical to a serial run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "flow/flow_settings.h"
#include "host/designer_host.h"

namespace talven {

// What the drivers read from the settings dialog besides OptSettings.
struct DriverOptions {
    ObjectiveSetup setup;            // the problem, "Display process", flow display and flow.txt
    bool lockX = true;               // Check1(0) "Lock X-change"
    bool lockY = false;              // Check1(1) "Lock Y-change"
    bool useControlPoints = false;   // Check4 "Use control points instead of curve"
    bool printLog = false;           // Check6 "Print opt.log"
    bool freeEnd = false;            // Check8 "Free end condition"
    bool sequentialChecked = false;  // Check5(0), named in the header of "optlog1.txt"
    std::string outputDir;           // folder of the log files; "" the current folder
    int jobs = 0;                    // threads for the batches; 0 all cores, 1 serial
};

// Hooks of a run besides the designer.
struct DriverHooks {
    std::function<void()> reopenDialog;  // Retry in the closing message: show the dialog again
    std::function<void()> runStarted;    // an evaluating run begins (the history window opens)
    // After each evaluation group: the evaluations so far and the best objective value so far.
    std::function<void(long evaluations, float best)> record;
    // After each display evaluation (not of the diffuser problem, which has cfdDisplayed): the
    // shape evaluated (xs, ys[0..m], canvas twips) with the
    // run's problem, settings and pinned points (the "Wall pressure" window reads the wall).
    std::function<void(const ObjectiveSetup& setup, const OptSettings& settings,
                       const std::vector<float>& xs, const std::vector<float>& ys, int m,
                       int pinCount)>
        displayed;
    // After each display evaluation of the diffuser problem: its result (wall rows, the field).
    std::function<void(const CfdResult& result)> cfdDisplayed;
    // An evaluation of the diffuser problem failed (it counts as the worst value); the reason.
    std::function<void(const std::string& reason)> evaluationFailed;
};

enum class RunEnd {
    TooFewPoints,  // the curve has too few control points; the status line says so
    Completed,     // iterations done (or stopped early by the tolerance or the desired value)
    Stopped,       // stopped by the user
    Failed         // a run-time error; its message was shown
};

struct DriverOutcome {
    RunEnd end = RunEnd::Completed;
    // Sequential search and DOE: zf of the final evaluation; steepest descent: its best value.
    float value = 0;
    long evaluations = 0;
    bool closingMessage = false;  // " Average error = ..." was shown
};

// The routine names the error messages carry.
inline constexpr const char* kSequentialSearchName = "opt_form5";
inline constexpr const char* kDoeName = "DOE";
inline constexpr const char* kSteepestDescentName = "steepestDescent";

DriverOutcome steepestDescent(DesignerHost& host, OptSettings& settings,
                              const DriverOptions& options, const DriverHooks& hooks = {});
DriverOutcome opt_form5(DesignerHost& host, OptSettings& settings, const DriverOptions& options,
                        const DriverHooks& hooks = {});
DriverOutcome DOE(DesignerHost& host, OptSettings& settings, const DriverOptions& options,
                  const DriverHooks& hooks = {});

}  // namespace talven
