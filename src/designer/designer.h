// The designer window "   Bezier Curve Designer" (Form1): the curve document and its view, the
// canvas frame with the zero axes, the draw mode and edit mode boxes, the two-page point table,
// the toolbox and the status panel, and every handler that edits the curves.
//
// Handlers run synchronously inside the setters of the control models, so writing a table cell
// from code runs the cell's change handler before the write returns; the document's
// tableUpdating guard and the canvas frame's Tag (the table redraw switch) decide what those
// nested handlers do.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "designer/frame.h"
#include "designer/undo_history.h"
#include "host/designer_host.h"
#include "kernel/curve_document.h"
#include "platform/canvas.h"
#include "platform/controls.h"
#include "platform/ui.h"

namespace talven {

namespace detail {
template <class C, std::size_t... I>
std::array<C, sizeof...(I)> makeControls(const std::string& base, std::index_sequence<I...>) {
    return {{C(base + "(" + std::to_string(I) + ")")...}};
}
}  // namespace detail

// N controls named base(0) .. base(N-1).
template <class C, std::size_t N>
std::array<C, N> controlArray(const std::string& base) {
    return detail::makeControls<C>(base, std::make_index_sequence<N>{});
}

class Designer : public WindowModel, public DesignerHost {
  public:
    // Runs the window's initialisation: empty document, axes at the centre of the canvas, the
    // 26 table rows numbered and hidden. Without a frame the designer keeps a menu tree of its
    // own (for tests that need no frame).
    Designer(Canvas& canvas, Ui& ui, MainFrame* frame = nullptr);
    ~Designer() override;

    // Loading the window: zoom 1, then the about message.
    void load();

    // ---- Controls, in twips of the window (children relative to their frame, tab or panel) ----
    RectShape Shape1{"Shape1", 0};          // the canvas frame; Tag = table redraw switch
    LineShape line_x0{"line_x0", 8, true};  // vertical zero axis
    LineShape line_y0{"line_y0", 8, true};  // horizontal zero axis
    LineShape Line2{"Line2", 12, false};    // pointer marker at the left of the canvas
    LineShape Line3{"Line3", 12, false};    // pointer marker below the canvas
    std::array<OptionButton, 2> Option1{
        {OptionButton("Option1(0)", "Curve 1", true), OptionButton("Option1(1)", "Curve 2")}};
    talven::Frame Frame2{"Frame2", "Draw mode"};
    std::array<CheckBox, 5> Check1{
        {CheckBox("Check1(0)", "Bezier", true), CheckBox("Check1(1)", "Lagrange"),
         CheckBox("Check1(2)", "B-spline"), CheckBox("Check1(3)", "N-spline"),
         CheckBox("Check1(4)", "T-spline")}};
    Label lbl_order{"lbl_order", "order:"};
    TextBox Text1{"Text1", "3"};  // B-spline order
    Label lbl_tension{"lbl_tension", "Tension"};
    TextBox Text2{"Text2", "10"};  // tension
    CheckBox chk_add{"chk_add", "Add", true};
    CheckBox chk_drag{"chk_drag", "Drag"};
    CheckBox chk_remove{"chk_remove", "Delete"};
    CheckBox Chk_insert{"Chk_insert", "Insert"};
    CheckBox Chk_move{"Chk_move", "Move"};

    // The point table: tab page c-1 holds Frame4(c-1) with the rows of curve c.
    Tabs SSTab1{"SSTab1", {"Curve 1", "Curve 2"}};
    std::array<talven::Frame, 2> Frame4{
        {talven::Frame("Frame4(0)", ""), talven::Frame("Frame4(1)", "")}};
    std::array<Label, 2> Label15{
        {Label("Label15(0)", "X               Y"), Label("Label15(1)", "X               Y")}};
    std::array<Label, 2> Label1{{Label("Label1(0)", "# of control points : "),
                                 Label("Label1(1)", "# of control points : ")}};
    std::array<Label, 2> Label7{{Label("Label7(0)", "0"), Label("Label7(1)", "0")}};
    std::array<Label, 26> pts = controlArray<Label, 26>("pts");
    std::array<TextBox, 26> xct = controlArray<TextBox, 26>("xct");
    std::array<TextBox, 26> yct = controlArray<TextBox, 26>("yct");

    // The toolbox.
    talven::Frame Frame3{"Frame3", "Toolbox"};
    std::array<Button, 4> SSCommand14 = controlArray<Button, 4>("SSCommand14");
    std::array<Button, 4> SSCommand1 = controlArray<Button, 4>("SSCommand1");
    Button SSCommand2{"SSCommand2"};
    Button SSCommand3{"SSCommand3"};
    Button SSCommand4{"SSCommand4"};
    Button SSCommand5{"SSCommand5", "CLEAR"};
    Button SSCommand6{"SSCommand6"};
    Button SSCommand7{"SSCommand7"};
    Button SSCommand8{"SSCommand8"};
    Button SSCommand9{"SSCommand9"};
    Button SSCommand10{"SSCommand10", "eps"};
    Button SSCommand11{"SSCommand11"};
    Button SSCommand12{"SSCommand12"};
    Button SSCommand13{"SSCommand13"};
    TextBox txt_xscale{"txt_xscale", "1.00"};
    TextBox txt_yscale{"txt_yscale", "1.00"};

    // The status panel: the status line and the progress bar.
    talven::Frame SSPanel1{"SSPanel1", "", ControlKind::Panel};
    Label Label_x{"Label_x", ""};
    RectShape Shape2{"Shape2", 8, 8};
    Button cmd_stop{"cmd_stop", "Stop"};  // ends an optimisation run (as Esc does)
    static constexpr char kEscapeKey = 27;

    // ---- Hooks set by the tools ----
    // Told the point count the fit dialog should propose whenever a count label changes: the
    // active curve's count when it is above 3, otherwise "4".
    std::function<void(const std::string&)> onFitPointCount;
    // Run by the clear command: the airfoil is no longer drawn (the NACA window's Tag to "0").
    std::function<void()> onClearAirfoil;

    // ---- View entry points (x, y in canvas twips; button 1 = left) ----
    void mouseDown(int button, float x, float y);
    void mouseMove(int button, float x, float y);
    void mouseUp(int button, float x, float y);
    void keyPress(char c);

    // ---- Small moves (the arrow keys of the Qt view) ----
    // The point the arrow keys move: the one last added, dragged or picked in the table.
    void pickPoint(int curve, int point);
    // Picks the point of a table row (a cell took the focus).
    void pickRow(int row) { pickPoint(row <= 12 ? 1 : 2, row <= 12 ? row : row - 13); }
    // Moves the picked point by (dx, dy) world units, as a drag would: the curve evaluated and
    // redrawn, its table row and the pointer read-out updated; presses in a row are one step
    // "Nudge point". False when no point is picked (or it no longer exists).
    bool nudgePoint(double dx, double dy);
    // The grab distances are divided by this (the display's magnification); 1 by default.
    void setHitScale(float scale) { hitScale_ = scale >= 1 ? scale : 1; }
    float hitScale() const { return hitScale_; }

    // ---- Drawing ----
    void redrawCanvas() override;
    void drawControlPolygons();
    void drawCurve(int c);

    // ---- Mouse editing ----
    // The option button handler: makes curve index + 1 active and refills its table rows.
    void selectCurveByIndex(int index);
    void removePoint();
    void insertRefresh();
    void modeClick(CheckBox& box);

    // ---- Table and curve options ----
    void cellChange(int row, bool isX);
    void countLabelChange();
    void kindClick(int index);
    void applyOrderOrTension();  // double click on the order or the tension box
    void redrawCommand();        // "Redraw"

    // ---- Transformations ----
    void mirrorToOtherCurve(bool horizontal);
    void multiplyCommand();  // reads the two factor boxes, then applyMultipliers
    void applyMultipliers();
    void clearCurves();  // "CLEAR"

    // ---- Commands of the frame's menus that belong to the designer ----
    void exitCommand();
    void editBezFile();
    void editDataFile();
    void launchCalculator();
    // The view switches of the View menu; Curves, ControlPoints and DataPlot also set the
    // caption of their toolbox button.
    void toggleView(ViewSwitch which);
    void coloredCheck();
    void findMachineEps();
    void showErrorMessage(const std::string& name);
    void showFileError();
    void showAbout();
    // The about text shown at start-up.
    std::string aboutText =
        "TALVEN 0.1.0\n\nA workbench for designing two-dimensional shapes from two plane "
        "curves: Bezier, Lagrange, B-spline, natural and tension spline curves, control point "
        "and data files, curve fits, grids, potential flow and NACA airfoil sections.";

    // ---- DesignerHost ----
    CurveSet& doc() override { return doc_; }
    ViewMapping& view() override { return view_; }
    DataShape& dataShape() override { return data_; }
    Canvas& canvas() override { return canvas_; }
    Ui& ui() override { return ui_; }
    EvalInputs evalInputs() const override;
    bool bezierChecked() const override { return Check1[0].checked(); }
    void evaluateCurve(int curve) override;
    void clearCanvas() override { canvas_.clear(); }
    void selectCurve(int curve) override;
    void setDragMode(bool on) override { chk_drag.setChecked(on); }
    void setAxes(float originX, float originY) override;
    void setZoom(float zoom) override;
    void setStatus(const std::string& text) override;
    void setProgress(bool visible, int widthTwips) override;
    void setBusy(bool busy) override;
    void setStoppable(bool on) override;
    void clickViewSwitch(ViewSwitch which, bool markFirst) override;
    void showTableTab(int curve) override;
    void setCommandEnabled(Command command, bool enabled) override;
    bool commandEnabled(Command command) const override;
    bool viewSwitch(ViewSwitch which) const override;
    std::string& bezFileName() override { return frame_->bezFileName; }
    std::string& dataFileName() override { return frame_->dataFileName; }
    std::string& fileDialogFolder() override { return frame_->fileDialogFolder; }
    void setDataPlotPainter(std::function<void()> painter) override;
    void setAirfoilPainter(std::function<void()> painter) override;

    // ---- Undo history ----
    // What a step may change, kept whole before and after each step.
    struct DocumentState {
        float ctrlX[kMaxPoints][kCurveCount + 1] = {};
        float ctrlY[kMaxPoints][kCurveCount + 1] = {};
        float curveX[kSegments + 1][kCurveCount + 1] = {};
        float curveY[kSegments + 1][kCurveCount + 1] = {};
        float binomialTable[kMaxPoints][kCurveCount + 1] = {};
        int16_t ctrlCount[kCurveCount + 1] = {};
        int16_t curvesDrawn = 0;
        int16_t activeCurve = 1;  // restored, but choosing a curve is no step of its own
        float zoom = 1, originX = 0, originY = 0, mappingZoom = 1;
        std::array<bool, 5> kinds{};
        std::string orderText, tensionText;
        std::array<std::string, 26> xText, yText;
        std::array<bool, 26> rowShown{};
        std::array<std::string, 2> countText;
        bool saveEnabled = false, saveCurvesEnabled = false;

        // Bit for bit the same document (the active curve aside).
        bool sameDocument(const DocumentState& other) const;
        bool sameView(const DocumentState& other) const;
    };
    // One undo step over a handler's run (beginStep .. endStep).
    class Step {
      public:
        Step(Designer& d, const std::string& name, const std::string& mergeKey = "") : d_(d) {
            d_.beginStep(name, mergeKey);
        }
        ~Step() { d_.endStep(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

      private:
        Designer& d_;
    };
    UndoHistory& history() { return history_; }
    const UndoHistory& history() const { return history_; }
    // "Undo"/"Redo" of the Edit menu (Ctrl+Z; Ctrl+Shift+Z and Ctrl+Y).
    void undo();
    void redo();
    void beginStep(const std::string& name) override;
    // A step that merges with the step before it when both have this name and key (the
    // keystrokes in one cell, the moves of one drag).
    void beginStep(const std::string& name, const std::string& mergeKey);
    void endStep() override;
    void documentSaved(const std::string& fileName) override;
    void refreshPointTable() override;
    // The document differs from the file last opened or saved (or, without one, from the empty
    // start document).
    bool documentModified() const;
    // The document now; with typedBefore, the text boxes and kind boxes as they were before the
    // input being handled (their handlers run after the new text or state is in place).
    DocumentState captureState(bool typedBefore = false) const;
    // Puts the document back to `state`; `other` is the state on the other side of the step.
    void restoreState(const DocumentState& state, const DocumentState& other);
    // Told the file name whenever a control point file was opened or saved.
    std::function<void(const std::string&)> onFileKept;
    // Run just before the program ends by "q" or "E&xit".
    std::function<void()> beforeQuit;
    // The frame's caption from the file name and the modified state.
    void updateCaption();

    MainFrame& frame() { return *frame_; }
    // The table row of point i of curve c.
    static int rowOf(int curve, int point) { return point + 13 * (curve - 1); }

  private:
    void layout();
    void connect();
    void initialise();
    void showRow(int row, bool visible);
    void writeRow(int row, float cx, float cy);
    void armNearPoint(float x, float y, float distance, Pointer shape, bool left);
    // "Curve 1"/"Curve 2" background colours while "Colored check" is on.
    void colourCurveButtons(int index);
    CheckBox* modeBox(int i);
    MenuItem& commandItem(Command command) const;
    MenuItem& viewItem(ViewSwitch which) const;
    void historyChanged();
    DocumentState captureViewOnly() const;

    Canvas& canvas_;
    Ui& ui_;
    std::unique_ptr<MainFrame> ownFrame_;
    MainFrame* frame_;
    CurveSet doc_;
    ViewMapping view_;
    DataShape data_;
    std::function<void()> dataPlotPainter_;
    std::function<void()> airfoilPainter_;

    UndoHistory history_{200};
    int stepDepth_ = 0;
    int restoring_ = 0;
    std::string stepName_, stepMergeKey_;
    DocumentState stepBefore_;
    int dragSession_ = 0;
    float hitScale_ = 1;
    int pickedCurve_ = 0, pickedPoint_ = -1;
    std::string documentFile_;  // the file last opened or saved, named in the caption
    // The typed controls as they were when their last change handler finished.
    void syncTyped();
    std::array<bool, 5> typedKinds_{};
    std::string typedOrder_, typedTension_;
    std::array<std::string, 26> typedX_,
        typedY_;  // moves of one drag, from press to release, merge into one step
};

}  // namespace talven
