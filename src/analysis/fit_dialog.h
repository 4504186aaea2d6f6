// The "Curve Fit" dialog (Form3): fits a Bezier curve with a chosen number of control points to
// the data file, as the active curve, by the quick fit, the error-optimisation fit or the
// least-squares fit. The dialog checks its inputs at "OK", hides itself and runs the fit with the
// progress bar and status line of the designer; the result message offers a Retry that shows the
// dialog again. Fitting the same number of points again continues from the present curve.
#pragma once

#include <array>
#include <string>

#include "analysis/fit_core.h"
#include "host/designer_host.h"
#include "platform/controls.h"

namespace talven {

// What the last "OK" did, for the caller that wants to know (the batch tool, tests).
struct FitReport {
    bool refused = false;  // the inputs were refused; nothing changed
    bool ran = false;      // a fit ran
    bool ok = false;       // it ended with a result (otherwise it failed)
    float errorWorld = 0;  // the average error of the result in world units (when ok)
    std::string message;   // the refusal or failure message shown
};

class CurveFitDialog : public WindowModel {
  public:
    explicit CurveFitDialog(DesignerHost& host);

    talven::Frame Frame1{"Frame1", "Fitting methods"};
    OptionButton Option1{"Option1", "Quick fit ( Suitable for simple shape)"};
    OptionButton Option2{"Option2", "Error optimization (take time)", true};
    OptionButton Option3{"Option3", "Least squares (best fit)"};
    talven::Frame Frame2{"Frame2", "Parameters and Options"};
    Label Label1{"Label1", "Maximum number of iterations :"};
    TextBox Text1{"Text1", "20"};
    Label Label2{"Label2", "Average error allowance  :"};
    TextBox Text2{"Text2", "0.05"};
    Label Label3{"Label3", "No. of bezier control points :"};
    TextBox Text3{"Text3", "4"};
    Label Label4{"Label4", "Step size multiplier :"};
    TextBox Text4{"Text4", "0.8"};
    std::array<CheckBox, 2> Check3{{CheckBox("Check3(0)", "Lock  X-coordinates  "),
                                    CheckBox("Check3(1)", "Lock  Y-coordinates")}};
    CheckBox Check2{"Check2", "Constrain slope of both ends", true};
    CheckBox Check1{"Check1", "Display  progress", true};
    Button Command1{"Command1", "OK"};
    Button Command2{"Command2", "Cancel"};

    // "OK": checks the inputs, hides the dialog and runs the selected fit.
    void Command1_Click();
    // "Cancel": hides the dialog.
    void Command2_Click() { hide(); }

    const FitReport& lastReport() const { return report_; }

  private:
    void text3Change();
    void text4Change();
    void check3Click();

    // The three fits with their display in the designer; I passes, N + 1 points.
    void runQuickFit(int I, int N, float allowance, float m);
    void runErrorFit(int I, int N, float allowance, float m);
    void runLeastSquares(int I, int N, float allowance, float m);

    // Shared pieces of the three runs.
    FitData fitData() const;
    FitFrame fitFrame() const;
    FitHooks displayHooks(int I, bool readLocks);
    // Starts the progress display and decides between a restart and a continued fit.
    FitStart beginRun(int N);
    // Cursor, progress bar and status line back to rest.
    void endRun();
    void writePoints(const std::vector<float>& px, const std::vector<float>& py, int from, int to);
    // Shows the curve, then the result message unless the allowance exceeds the error.
    void finish(float errorTwips, float allowance);
    void fail(const std::string& text, const std::string& title, int style);
    bool refuse(const std::string& text);

    DesignerHost& host_;
    FitReport report_;
    int barWidth_ = 2;  // the progress bar's width as the run left it
};

// The allowance text as a single; false when it is not a number as a whole.
bool readAllowance(const std::string& text, float& value);

}  // namespace talven
