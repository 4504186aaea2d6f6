// The whole program without its screen: the main frame with its menus, the designer window it
// holds, and the tool dialogs, wired together. The GUI binds views to these models; tests and
// talven-cli run them headless:
//     RecordingCanvas canvas; ScriptedUi ui; Workbench wb(canvas, ui); wb.start();
#pragma once

#include <functional>
#include <string>

#include "analysis/airfoil_fit_dialog.h"
#include "analysis/calculation_dialog.h"
#include "analysis/fit_dialog.h"
#include "designer/designer.h"
#include "designer/frame.h"
#include "grid/grid_dialog.h"
#include "naca/naca_dialog.h"
#include "optimize/history.h"
#include "optimize/optimization_dialog.h"
#include "optimize/wall_plot.h"
#include "platform/canvas.h"
#include "platform/controls.h"
#include "platform/ui.h"

namespace talven {

class Workbench {
  public:
    Workbench(Canvas& designerCanvas, Ui& ui);
    Workbench(const Workbench&) = delete;
    Workbench& operator=(const Workbench&) = delete;

    // Start-up: shows the frame and the designer, loads the designer (zoom 1, about message),
    // then offers to restore curves left unsaved by an earlier run.
    void start();

    // Recovery of unsaved curves. The folder is the GUI's application data folder; empty (tests,
    // talven-cli) means no recovery file is written or looked for.
    std::string recoveryFolder;
    std::string recoveryFile() const;
    // Run as the program ends ("q", "E&xit", the close box): with unsaved changes the document
    // goes to the recovery file, a control point file written atomically. A failure is ignored:
    // it must not keep the program from ending.
    void writeRecovery();
    // When a recovery file exists: "Restore the unsaved curves from <time>?" Yes reads it as an
    // unsaved document, No deletes it.
    void offerRecovery();
    // The GUI's timer, every minute: with unsaved changes that differ from what the recovery
    // file last received, the document goes to it (atomically). True when written.
    bool autosaveRecovery();
    // A recovery file is no longer needed (the document was saved or opened, or the program
    // ends with nothing unsaved): it is removed.
    void removeRecovery();
    Ui& ui() { return ui_; }

    MainFrame frame;
    Designer designer;
    // The best objective value against the evaluation count of the current (or last)
    // optimisation run; a run clears it, calls history.show() and records as it goes.
    History history;
    // The speed and pressure along the wall from the last display evaluation of a flow; a run
    // clears it and shows the "Wall pressure" window when the first one arrives.
    WallPressurePlot wallPressure;

    // Gives a menu item its command; its enabled state stays as the menus define it.
    static void wireCommand(MenuItem& item, std::function<void()> command);
    // Gives a toolbox button its command and enables it.
    static void wireButton(Button& button, std::function<void()> command);

    // ================= Tool dialogs =================
    // The files, NACA, grid and flow tools add their dialog members here and wire them in the
    // marked section of the constructor (wireCommand / wireButton).
    NacaDialog naca{designer};                  // Form6, registers its painter with the designer
    GridDialog gridDialog{designer};            // Form4 "Grid generation", toolbox SSCommand9
    CalculationDialog calculation{designer};    // Form2 "Calculation", toolbox SSCommand1(3)
    CurveFitDialog curveFit{designer};          // Form3 "Curve Fit", toolbox SSCommand1(2)
    OptimizationDialog optimization{designer};  // Form5, mnu_dem1 and toolbox SSCommand8
    AirfoilFitDialog airfoilFit{designer};      // "Fit airfoil", mnu_fitfoil
                                                // ================================================

    // "Open airfoil coordinates..." (mnu_opfoil): the file placed at the chord and leading edge
    // of the NACA dialog's boxes, loaded as the data file and handed to the airfoil fit.
    void openAirfoil();
    // "Fit airfoil..." is enabled while the data plot holds the airfoil last opened.
    void updateAirfoilMenu();

  private:
    Ui& ui_;
    std::string recoveryText_;  // what the recovery file last received
};

}  // namespace talven
