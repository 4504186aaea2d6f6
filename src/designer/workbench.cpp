#include "designer/workbench.h"

#include <utility>

#include "files/control_point_file.h"
#include "files/curve_export.h"
#include "files/data_file.h"
#include "files/dxf_export.h"

namespace talven {

Workbench::Workbench(Canvas& designerCanvas, Ui& ui)
    : designer(designerCanvas, ui, &frame), ui_(ui) {
    Designer& d = designer;

    // The commands of the frame that belong to the designer itself.
    wireCommand(frame.mnu_exit, [&d] { d.exitCommand(); });
    wireCommand(frame.mnu_edbez, [&d] { d.editBezFile(); });
    wireCommand(frame.mnu_edt, [&d] { d.editDataFile(); });
    wireCommand(frame.mnu_vbez, [&d] { d.toggleView(ViewSwitch::Curves); });
    wireCommand(frame.mnu_vcl, [&d] { d.toggleView(ViewSwitch::ControlLines); });
    wireCommand(frame.mnu_vcp, [&d] { d.toggleView(ViewSwitch::ControlPoints); });
    wireCommand(frame.mnu_vshape, [&d] { d.toggleView(ViewSwitch::DataPlot); });
    wireCommand(frame.mnu_axis, [&d] { d.toggleView(ViewSwitch::Axes); });
    wireCommand(frame.mnu_col, [&d] { d.coloredCheck(); });
    wireCommand(frame.mnu_eps, [&d] { d.findMachineEps(); });
    // "X - Y coordinate", "Stress Analysis" and the Help items do nothing.

    // ================= Tool dialogs =================
    // Files: mnu_open, mnu_opshape, mnu_save, mnu_savbez, mnu_savdxf, cmd_cshape;
    //   SSCommand14[0..3].
    wireCommand(frame.mnu_open, [&d] { openControlPoints(d); });
    wireCommand(frame.mnu_save, [&d] { saveControlPoints(d); });
    wireCommand(frame.mnu_opshape, [&d] { openDataFile(d); });
    wireCommand(frame.cmd_cshape, [&d] { closeDataFileCommand(d); });
    wireCommand(frame.mnu_savbez, [&d] { saveCurvesAsDataFile(d); });
    wireCommand(frame.mnu_savdxf, [&d] { saveCurvesAsDxf(d); });
    wireButton(d.SSCommand14[0], [&d] { openControlPoints(d); });
    wireButton(d.SSCommand14[1], [&d] { openDataFile(d); });
    wireButton(d.SSCommand14[2], [&d] { saveControlPoints(d); });
    wireButton(d.SSCommand14[3], [&d] { saveCurvesAsDataFile(d); });
    d.setDataPlotPainter([&d] { drawshape(d); });
    // Analysis: mnu_cal, mnu_fit; SSCommand1[3] (properties), SSCommand1[2] (fit: enabled
    //   together with mnu_fit, see Designer::setCommandEnabled; hook designer.onFitPointCount).
    // NACA: mnu_naca, SSCommand7; designer.onClearAirfoil, designer.setAirfoilPainter.
    wireCommand(frame.mnu_naca, [this] { naca.show(); });
    wireButton(d.SSCommand7, [this] { naca.show(); });
    d.onClearAirfoil = [this] { naca.setTag("0"); };
    // Flow: mnu_dem1, SSCommand8.
    wireButton(d.SSCommand9, [this] { gridDialog.startFromToolbox(); });
    // ================================================
}

void Workbench::wireCommand(MenuItem& item, std::function<void()> command) {
    item.onClick = std::move(command);
}

void Workbench::wireButton(Button& button, std::function<void()> command) {
    button.onClick = std::move(command);
    button.setEnabled(true);
}

void Workbench::start() {
    frame.show();
    designer.show();
    designer.load();
}

}  // namespace talven
