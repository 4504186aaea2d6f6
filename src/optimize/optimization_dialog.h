// The settings dialog "Test optimization problems" (Form5): the optimisation method, the problem
// evaluated for each candidate shape, the objective, the numeric settings of the drivers and of
// the finite-difference solver and of the diffuser's OpenFOAM runs, and the display and print
// options. "OK" reads them into OptSettings and runs the chosen driver; "Cancel" hides the
// dialog. Opened modeless from the menu ("Potential flow ") and the toolbox ("Test : Flow
// optimization").
#pragma once

#include <array>
#include <string>

#include "flow/flow_settings.h"
#include "host/designer_host.h"
#include "optimize/drivers.h"
#include "platform/controls.h"

namespace talven {

class OptimizationDialog : public WindowModel {
  public:
    explicit OptimizationDialog(DesignerHost& host);

    Tabs SSTab1{"SSTab1", {"  General  ", "   Solvers   ", "Configuration"}};

    // Tab 0: the options.
    talven::Frame Frame3{"Frame3", ""};
    std::array<CheckBox, 3> Check1{{CheckBox("Check1(0)", "Lock X-change", true),
                                    CheckBox("Check1(1)", "Lock Y-change"),
                                    CheckBox("Check1(2)", "Display process", true)}};
    CheckBox Check4{"Check4", "Use control points instead of curve"};
    CheckBox Check3{"Check3", "Display flow direction only", true};
    CheckBox Check2{"Check2", "Print  flow.txt "};
    CheckBox Check6{"Check6", "Print opt.log"};
    CheckBox Check8{"Check8", "Free end condition"};

    // Tab 1: methods and problems.
    talven::Frame Frame5{"Frame5", ""};
    Label Label1{"Label1", "Optimization methods :"};
    std::array<CheckBox, 3> Check5{{CheckBox("Check5(0)", "Sequential Search"),
                                    CheckBox("Check5(1)", "Design of Experiment : ", true),
                                    CheckBox("Check5(2)", "Steepest descent")}};
    Label Label11{"Label11", "2"};
    Label Label9{"Label9", "k"};
    Label Label12{"Label12", "-"};
    TextBox Text3{"Text3", "0"};
    Label Label10{"Label10", "factorial"};
    Label Label8{"Label8", "Ploblem / Solver"};
    std::array<OptionButton, 5> Option1{
        {OptionButton("Option1(0)", "Potential flow / FD"),
         OptionButton("Option1(1)", "Potential flow / BE"),
         OptionButton("Option1(2)", "Test 1 : f(y) = sum{abs(y-y0)}", true),
         OptionButton("Option1(3)", "Test 2 : f(y) = Half circle"),
         OptionButton("Option1(4)", "Diffuser / CFD (OpenFOAM)")}};
    CheckBox Check9{"Check9", "zero slope in/out", true};

    // Tab 1, below the problems: the diffuser's OpenFOAM runs. Enabled while the diffuser
    // problem is selected; where OpenFOAM cannot run, the problem and these stay disabled and
    // lbl_cfdMissing says so.
    talven::Frame fra_cfd{"fra_cfd", "Diffuser / CFD"};
    Label lbl_reynolds{"lbl_reynolds", "Reynolds number"};
    TextBox txt_reynolds{"txt_reynolds", "200"};
    Label lbl_cells{"lbl_cells", "Cells along x across"};
    TextBox txt_cellsAlong{"txt_cellsAlong", "200"};
    Label lbl_cellsx{"lbl_cellsx", "x"};
    TextBox txt_cellsAcross{"txt_cellsAcross", "40"};
    Label lbl_tailpipe{"lbl_tailpipe", "Tailpipe (exit heights)"};
    TextBox txt_tailpipe{"txt_tailpipe", "4"};
    Label lbl_cfdIterations{"lbl_cfdIterations", "Iteration limit"};
    TextBox txt_cfdIterations{"txt_cfdIterations", "3000"};
    Label lbl_cores{"lbl_cores", "Cores per evaluation"};
    TextBox txt_cores{"txt_cores", "1"};
    CheckBox chk_keepCases{"chk_keepCases", "Keep cases"};
    Label lbl_cfdMissing{"lbl_cfdMissing", "OpenFOAM is not installed"};

    // Tab 2: the numbers and the objective.
    talven::Frame Frame4{"Frame4", ""};
    Label lbl_outlet{"lbl_outlet", "Desired  V at outlet"};
    TextBox Text6{"Text6", "0"};
    Label lbl_grid{"lbl_grid", "No. of grid points"};
    TextBox Text4{"Text4", "10"};
    Label lbl_gridx{"lbl_gridx", "x"};
    TextBox Text5{"Text5", "10"};
    Label lbl_tolerance{"lbl_tolerance", "Tolerance"};
    TextBox Text2{"Text2", "0.00001"};
    Label lbl_iterations{"lbl_iterations", "Max. no. of  itreations"};
    TextBox Text1{"Text1", "10"};
    Label lbl_maxstep{"lbl_maxstep", "Maximum step size"};
    TextBox Text8{"Text8", "10"};
    Label lbl_minstep{"lbl_minstep", "Minimum step size"};
    TextBox Text9{"Text9", "1"};
    Label lbl_relaxation{"lbl_relaxation", "Relaxation factor"};
    TextBox Text7{"Text7", "1.20"};
    talven::Frame Frame1{"Frame1", "Objective"};
    std::array<CheckBox, 4> Check7{
        {CheckBox("Check7(0)", "Maximize"), CheckBox("Check7(1)", "Minimize", true),
         CheckBox("Check7(2)", "Zero"), CheckBox("Check7(3)", "Specific value : ")}};
    TextBox Text10{"Text10", "0.0"};

    Button Command1{"Command1", "OK"};
    Button Command2{"Command2", "Cancel"};
    Button Command3{"Command3", "Test"};  // never shown nor enabled

    // Input checks, run on every change of their box.
    void Text1_Change();
    void Text2_Change();
    void Text7_Change();
    // Checking a method (objective) box unchecks the others; none may be checked.
    void Check5_Click(int index);
    void Check7_Click(int index);
    // Selecting a problem enables the diffuser's settings for the diffuser alone.
    void Option1_Click(int index);

    // "OK": reads the settings, caps the grid at 800 points, hides the dialog and runs the
    // chosen driver. A value that cannot be read, or a fraction the design cannot take, is
    // refused with a message and nothing runs.
    void Command1_Click();
    // "Cancel": hides the dialog.
    void Command2_Click() { hide(); }

    // Whether the diffuser problem can run here (the constructor asks openFoamAvailable); when
    // not, the problem and its settings are disabled and the note shows, with why as its tip.
    void setDiffuserAvailable(bool available, const std::string& why = "");
    bool diffuserAvailable() const { return diffuserAvailable_; }

    // The toolbox button "Test : Flow optimization": shows k and the proposed fraction for the
    // active curve, then the dialog.
    void startFromToolbox();

    // The settings and options as "OK" reads them (steps before the driver runs); false after a
    // refusal message. For the diffuser problem also its OpenFOAM settings and, with "Keep
    // cases", the folder "cases" in outputDir (made here when missing).
    bool readSettings(OptSettings& settings, OptMethod& method, DriverOptions& options);

    // Where the logs go ("" the current folder) and how many threads evaluate (0 all cores).
    std::string outputDir;
    int jobs = 0;
    // Hooks a run gets besides the designer (the history window); reopenDialog is set here.
    DriverHooks hooks;
    // What the last run ended with, and the settings it had.
    const DriverOutcome& lastOutcome() const { return lastOutcome_; }
    const OptSettings& lastSettings() const { return lastSettings_; }
    // True while a driver runs (a second "OK" meanwhile does nothing).
    bool running() const { return running_; }

    static constexpr const char* kTitle = "Test optimization problems";

  private:
    void layout();
    void runDriver(OptMethod method, OptSettings& settings, const DriverOptions& options,
                   const DriverHooks& runHooks);
    bool readSingle(const TextBox& box, const std::string& caption, float& value);
    bool readWhole(const TextBox& box, const std::string& caption, int16_t& value);
    bool readDiffuserSettings(ObjectiveSetup& setup);
    void updateDiffuserControls();

    DesignerHost& host_;
    DriverOutcome lastOutcome_;
    OptSettings lastSettings_;
    bool running_ = false;
    bool diffuserAvailable_ = false;
};

}  // namespace talven
