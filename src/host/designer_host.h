// What the tools (files, fits, grid, flow, optimisation, NACA) may ask of the designer window.
// The designer model implements it; tools receive a DesignerHost& and use nothing else of it.
#pragma once

#include <functional>
#include <string>

#include "kernel/curve_document.h"
#include "platform/canvas.h"
#include "platform/ui.h"

namespace talven {

// Menu commands whose enabled state the tools change.
enum class Command {
    SaveControlPoints,  // mnu_save "&Save control points"
    SaveCurves,         // mnu_savbez "Save Bezier curves as data file"
    EditControlPoints,  // mnu_edbez "Edit Bezier control points"
    EditData,           // mnu_edt "Edit data file"
    Fit                 // mnu_fit "Fit bezier curve to data file" and its toolbox button
};

// The view switches of the View menu.
enum class ViewSwitch { Curves, ControlLines, ControlPoints, DataPlot, Axes };

class DesignerHost {
  public:
    virtual ~DesignerHost() = default;

    // The document, the view mapping (axis crossing and zoom) and the data file plot.
    virtual CurveSet& doc() = 0;
    virtual ViewMapping& view() = 0;
    virtual DataShape& dataShape() = 0;
    virtual Canvas& canvas() = 0;
    virtual Ui& ui() = 0;

    // The kind boxes, order and tension texts and Drag/Move state as an evaluation reads them.
    virtual EvalInputs evalInputs() const = 0;
    // True while the "Bezier" kind box is checked (the Bezier services' form).
    virtual bool bezierChecked() const = 0;

    // evaluateCurve for curve c (1 or 2), with the order box write-back and the enabling of
    // "Save Bezier curves as data file" that it implies.
    virtual void evaluateCurve(int curve) = 0;
    virtual void redrawCanvas() = 0;
    virtual void clearCanvas() = 0;
    // Makes curve c (1 or 2) active: selects its option button, refills its table rows and
    // count label, shows its tab.
    virtual void selectCurve(int curve) = 0;
    // Checks (or unchecks) the "Drag" edit mode box, running its click handler.
    virtual void setDragMode(bool on) = 0;

    // Moves the zero axes (the world origin) to canvas (x, y); sets zoom and the mapping zoom.
    virtual void setAxes(float originX, float originY) = 0;
    virtual void setZoom(float zoom) = 0;

    // The status line Label_x, the progress bar Shape2 (made visible at widthTwips; hidden
    // with visible false) and the hourglass pointer. Each repaints at once (Ui::flush).
    virtual void setStatus(const std::string& text) = 0;
    virtual void setProgress(bool visible, int widthTwips) = 0;
    virtual void setBusy(bool busy) = 0;
    // A run that can be stopped: shows (or hides) the "Stop" button of the status panel and
    // tells the Ui service (Ui::setStoppable), which then reports Esc and Stop.
    virtual void setStoppable(bool on) { ui().setStoppable(on); }

    // Sets the check mark of a view switch to markFirst, then runs its click handler (which
    // flips the mark and redraws), as a tool that drives the View menu does.
    virtual void clickViewSwitch(ViewSwitch which, bool markFirst) {
        (void)which;
        (void)markFirst;
    }
    // Shows the point table's tab of curve c (1 or 2) without selecting the curve.
    virtual void showTableTab(int curve) { (void)curve; }

    virtual void setCommandEnabled(Command command, bool enabled) = 0;
    virtual bool commandEnabled(Command command) const = 0;
    virtual bool viewSwitch(ViewSwitch which) const = 0;

    // The frame's two remembered file names for its "Edit" commands.
    virtual std::string& bezFileName() = 0;
    virtual std::string& dataFileName() = 0;
    // The starting folder of the frame's one shared file dialog, remembered between uses.
    virtual std::string& fileDialogFolder() = 0;

    // Painters that redrawCanvas calls: the data file plot (while "Data file plot" is checked)
    // after the control polygons, and the airfoil last (its painter decides whether to draw).
    virtual void setDataPlotPainter(std::function<void()> painter) = 0;
    virtual void setAirfoilPainter(std::function<void()> painter) = 0;

    // ---- Undo steps ----
    // Everything a tool changes in the document (points, counts, kinds, order and tension texts,
    // the table, the view it moved) between beginStep and the matching endStep becomes one undo
    // step, offered in the Edit menu by its name ("Undo Fit curve"). Pairs nest and only the
    // outermost one counts; a step that changed nothing is not recorded. Prefer the UndoStep
    // guard below, which ends the step also when the run ends by an exception:
    //     void fitCommand(DesignerHost& host) {
    //         UndoStep step(host, "Fit curve");
    //         ... write ctrlX/ctrlY/ctrlCount, selectCurve, evaluateCurve, redrawCanvas ...
    //     }
    virtual void beginStep(const std::string& name) { (void)name; }
    virtual void endStep() {}
    // The document now matches the control point file `fileName`, just opened or saved: the
    // caption loses its "*" and the file heads "Recent files".
    virtual void documentSaved(const std::string& fileName) { (void)fileName; }
    // Shows exactly the existing points of both curves in the point table, with both count
    // labels; for tools that replace whole curves.
    virtual void refreshPointTable() {}
};

// Groups a tool's whole run into one undo step named `name` (see DesignerHost::beginStep).
class UndoStep {
  public:
    UndoStep(DesignerHost& host, const std::string& name) : host_(host) { host_.beginStep(name); }
    ~UndoStep() { host_.endStep(); }
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

  private:
    DesignerHost& host_;
};

}  // namespace talven
