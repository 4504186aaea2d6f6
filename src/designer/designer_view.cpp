// Drawing, evaluation, the menu commands that belong to the designer and the rest of
// DesignerHost.
#include "designer/designer.h"

#include <cmath>
#include <exception>

#include "designer/designer_detail.h"
#include "platform/number_text.h"

namespace talven {

using namespace designer_detail;

// ---------------------------------------------------------------------------------------------
// Drawing.

void Designer::redrawCanvas() {
    // Layers are painted in order: control polygons, the data plot, then curves, with the airfoil
    // painter last and so on top. Each layer can be switched off.
    try {
        canvas_.clear();
        drawControlPolygons();
        if (frame_->mnu_vshape.checked() && dataPlotPainter_) dataPlotPainter_();
        if (frame_->mnu_vbez.checked())
            for (int c = 1; c <= doc_.curveCount; ++c) drawCurve(c);
        if (airfoilPainter_) airfoilPainter_();
    } catch (const std::exception&) {
        // What was painted so far stays.
    }
}

void Designer::drawControlPolygons() {
    // legs follows the control-lines view item; control points must be on for either to show.
    if ((doc_.ctrlCount[1] == 0 && doc_.ctrlCount[2] == 0) || !frame_->mnu_vcp.checked()) return;
    const bool legs = frame_->mnu_vcl.checked();
    for (int c = 1; c <= doc_.curveCount; ++c) {
        const int n = doc_.ctrlCount[c];
        // A curve of 1 point draws nothing here.
        if (n < 2) continue;
        for (int j = 1; j < n; ++j) {
            canvas_.circle(doc_.ctrlX[j - 1][c], doc_.ctrlY[j - 1][c], kMarkerRadius, c);
            if (legs)
                canvas_.line(doc_.ctrlX[j - 1][c], doc_.ctrlY[j - 1][c], doc_.ctrlX[j][c],
                             doc_.ctrlY[j][c], 3 * c);
        }
        // The loop draws the marker of each leg's start point, so the last point's marker is added
        // after it. Markers use colour c and legs use 3*c.
        canvas_.circle(doc_.ctrlX[n - 1][c], doc_.ctrlY[n - 1][c], kMarkerRadius, c);
    }
}

void Designer::drawCurve(int c) {
    // segments lines join the segments+1 samples; the colour 9*c-9 gives 0 for curve 1 and 9 for
    // curve 2.
    for (int i = 1; i <= doc_.segments; ++i)
        canvas_.line(doc_.curveX[i - 1][c], doc_.curveY[i - 1][c], doc_.curveX[i][c],
                     doc_.curveY[i][c], 9 * c - 9);
}

// ---------------------------------------------------------------------------------------------
// Evaluation.

EvalInputs Designer::evalInputs() const {
    // The check boxes, order and tension text, and the drag/move state are gathered here and
    // handed to evaluation as they stand; order and tension are left as raw text.
    EvalInputs in;
    in.kinds.bezier = Check1[0].checked();
    in.kinds.lagrange = Check1[1].checked();
    in.kinds.bspline = Check1[2].checked();
    in.kinds.nspline = Check1[3].checked();
    in.kinds.tspline = Check1[4].checked();
    in.orderText = Text1.text();
    in.tensionText = Text2.text();
    in.dragOrMove = chk_drag.checked() || Chk_move.checked();
    return in;
}

void Designer::evaluateCurve(int curve) {
    // The evaluator may send back new order text and may enable Save curves; otherwise the
    // controls are untouched.
    EvalOutcome out = talven::evaluateCurve(doc_, curve, evalInputs());
    if (out.orderText) Text1.setText(*out.orderText);
    if (out.enableSaveCurves) frame_->mnu_savbez.setEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Menu commands that belong to the designer.

void Designer::exitCommand() {
    // Only a Yes answer runs the quit hook and quits.
    if (ui_.messageBox(" Really want to exit ?", "Exit", msg::kYesNo + msg::kQuestion) ==
        button::kYes) {
        if (beforeQuit) beforeQuit();
        ui_.quit();
    }
}

// Without a remembered file there is nothing to open: no editor is started.
void Designer::editBezFile() {
    if (!frame_->bezFileName.empty()) ui_.openInTextEditor(frame_->bezFileName);
}

void Designer::editDataFile() {
    if (!frame_->dataFileName.empty()) ui_.openInTextEditor(frame_->dataFileName);
}

void Designer::launchCalculator() {
    ui_.startCalculator();
}

MenuItem& Designer::viewItem(ViewSwitch which) const {
    switch (which) {
        case ViewSwitch::Curves:
            return frame_->mnu_vbez;
        case ViewSwitch::ControlLines:
            return frame_->mnu_vcl;
        case ViewSwitch::ControlPoints:
            return frame_->mnu_vcp;
        case ViewSwitch::DataPlot:
            return frame_->mnu_vshape;
        case ViewSwitch::Axes:
            // Axes, and any value not listed, map to the axis item.
            break;
    }
    return frame_->mnu_axis;
}

void Designer::toggleView(ViewSwitch which) {
    MenuItem& item = viewItem(which);
    const bool on = !item.checked();
    item.setChecked(on);
    // Axes only shows or hides the two axis lines, with no redraw.
    if (which == ViewSwitch::Axes) {
        line_x0.setVisible(on);
        line_y0.setVisible(on);
        return;
    }
    Button* b = which == ViewSwitch::Curves          ? &SSCommand13
                : which == ViewSwitch::ControlPoints ? &SSCommand11
                : which == ViewSwitch::DataPlot      ? &SSCommand12
                                                     : nullptr;
    // When the switch is on the button caption is empty, and when it is off the caption reads " x
    // ". ControlLines has no button.
    if (b) b->setCaption(on ? "" : " x ");
    redrawCanvas();
}

void Designer::coloredCheck() {
    MenuItem& col = frame_->mnu_col;
    // Turning colour off resets every mode box and both curve buttons to 7. Turning it on colours
    // only the checked mode boxes and the selected curve's button, as colourCurveButtons does.
    if (col.checked()) {
        col.setChecked(false);
        for (int i = 0; i < 5; ++i) modeBox(i)->setBackColor(7);
        Option1[0].setBackColor(7);
        Option1[1].setBackColor(7);
        Option1[1].setForeColor(0);
    } else {
        col.setChecked(true);
        for (int i = 0; i < 5; ++i)
            if (modeBox(i)->checked()) modeBox(i)->setBackColor(kModeColour[i]);
        if (Option1[0].selected()) {
            Option1[0].setBackColor(15);
        } else {
            Option1[1].setBackColor(9);
            Option1[1].setForeColor(15);
        }
    }
}

void Designer::findMachineEps() {
    const double e = machineEpsilon();
    // The base-10 exponent is rounded half to even. Example: e 2.22e-16 gives log10 -15.65, which
    // rounds to -16.
    const double k = roundHalfEven(std::log(e) / std::log(10.0));
    ui_.messageBox("Machine EPS = 10^(" + formatPattern(k, "####") + ")", "EPS", msg::kOkOnly);
}

void Designer::showErrorMessage(const std::string& name) {
    ui_.messageBox("Error in sub : " + name, "Error", msg::kExclamation);
}

void Designer::showFileError() {
    ui_.messageBox("Invalid file format or data out of range", "File error", msg::kExclamation);
}

void Designer::showAbout() {
    ui_.messageBox(aboutText, "About TALVEN", msg::kInformation);
}

// ---------------------------------------------------------------------------------------------
// The rest of DesignerHost.

void Designer::setAxes(float originX, float originY) {
    view_.originX = originX;
    view_.originY = originY;
    // Each axis line is moved through the new origin and keeps its length.
    line_x0.setLine(originX, line_x0.y1(), originX, line_x0.y2());
    line_y0.setLine(line_y0.x1(), originY, line_y0.x2(), originY);
}

void Designer::setZoom(float zoom) {
    doc_.zoom = zoom;
    view_.setMappingZoom(zoom);
}

void Designer::setStatus(const std::string& text) {
    Label_x.setCaption(text);
    ui_.flush();
}

void Designer::setProgress(bool visible, int widthTwips) {
    Shape2.setWidth(widthTwips);
    Shape2.setVisible(visible);
    ui_.flush();
}

void Designer::setStoppable(bool on) {
    cmd_stop.setVisible(on);
    ui_.setStoppable(on);
    ui_.flush();
}

void Designer::clickViewSwitch(ViewSwitch which, bool markFirst) {
    // The item is first set to markFirst and then toggled, so it ends at the opposite value with
    // toggleView's side effects. Example: markFirst true leaves the switch off.
    viewItem(which).setChecked(markFirst);
    toggleView(which);
}

void Designer::showTableTab(int curve) {
    SSTab1.setCurrent(curve - 1);
}

void Designer::setBusy(bool busy) {
    ui_.setPointer(busy ? Pointer::Hourglass : Pointer::Default);
    ui_.flush();
}

MenuItem& Designer::commandItem(Command command) const {
    switch (command) {
        case Command::SaveControlPoints:
            return frame_->mnu_save;
        case Command::SaveCurves:
            return frame_->mnu_savbez;
        case Command::EditControlPoints:
            return frame_->mnu_edbez;
        case Command::EditData:
            return frame_->mnu_edt;
        case Command::Fit:
            // Fit, and any value not listed, map to the fit item.
            break;
    }
    return frame_->mnu_fit;
}

void Designer::setCommandEnabled(Command command, bool enabled) {
    commandItem(command).setEnabled(enabled);
    // The fit button follows its menu item once the fit dialog is wired to it.
    if (command == Command::Fit && SSCommand1[2].onClick) SSCommand1[2].setEnabled(enabled);
}

bool Designer::commandEnabled(Command command) const {
    return commandItem(command).enabled();
}

bool Designer::viewSwitch(ViewSwitch which) const {
    return viewItem(which).checked();
}

void Designer::setDataPlotPainter(std::function<void()> painter) {
    dataPlotPainter_ = std::move(painter);
}

void Designer::setAirfoilPainter(std::function<void()> painter) {
    airfoilPainter_ = std::move(painter);
}

}  // namespace talven
