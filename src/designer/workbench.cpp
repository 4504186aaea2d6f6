/*
 * Wires the frame's menu items and the designer's toolbox buttons to designer commands and tool
 * dialogs, connects the optimisation hooks to the history and wall pressure plots, and keeps a
 * recovery file of unsaved curves. The constructor installs every handler; start then shows the
 * windows, loads the designer and offers recovery. Writing, autosave and removal share
 * recoveryText_, which holds what this run last wrote to the recovery file and is empty while this
 * run has written none.
 */
#include "designer/workbench.h"

#include <chrono>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "files/airfoil_file.h"
#include "files/control_point_file.h"
#include "files/curve_export.h"
#include "files/data_file.h"
#include "files/dxf_export.h"
#include "flow/cfd_objective.h"
#include "platform/number_text.h"
#include "platform/text_file.h"

namespace talven {

// The handlers capture d and this, so they point into this Workbench, whose copy operations are
// deleted.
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
    wireCommand(frame.mnu_undo, [&d] { d.undo(); });
    wireCommand(frame.mnu_redo, [&d] { d.redo(); });
    // Each reported name goes to the front of the recent list, and the recovery file this run
    // wrote is deleted.
    d.onFileKept = [this](const std::string& name) {
        frame.addRecentFile(name);
        removeRecovery();
    };
    d.beforeQuit = [this] { writeRecovery(); };
    frame.onOpenRecent = [this, &d](const std::string& name) {
        std::error_code ec;
        // The check uses bezReadName(name), not the listed name; with an error code a failing
        // check does not throw and counts as missing.
        if (!std::filesystem::exists(bezReadName(name), ec)) {
            ui_.messageBox("The file " + name + " no longer exists.", "Recent files",
                           msg::kExclamation);
            // Removing the name also runs onRecentFilesChanged, so whoever keeps the list loses it
            // too.
            frame.removeRecentFile(name);
            return;
        }
        openControlPointFile(d, name);
    };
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
    wireCommand(frame.mnu_cal, [this] { calculation.open(); });
    wireButton(d.SSCommand1[3], [this] { calculation.open(); });
    wireCommand(frame.mnu_fit, [this] { curveFit.show(); });
    wireButton(d.SSCommand1[2], [this] {
        if (frame.mnu_fit.enabled()) curveFit.show();
    });
    // wireButton has just enabled the fit button, so its state is copied back from mnu_fit; the
    // click handler checks the menu again in case they drift apart.
    d.SSCommand1[2].setEnabled(frame.mnu_fit.enabled());
    d.onFitPointCount = [this](const std::string& count) { curveFit.Text3.setText(count); };
    // NACA: mnu_naca, SSCommand7; designer.onClearAirfoil, designer.setAirfoilPainter.
    wireCommand(frame.mnu_naca, [this] { naca.show(); });
    wireButton(d.SSCommand7, [this] { naca.show(); });
    d.onClearAirfoil = [this] { naca.setTag("0"); };
    // Flow: mnu_dem1, SSCommand8.
    wireCommand(frame.mnu_dem1, [this] { optimization.show(); });
    wireButton(d.SSCommand8, [this] { optimization.startFromToolbox(); });
    // A diffuser evaluation that fails counts as the worst value and the run goes on: the
    // first failure of a run is shown in a message, later ones in the status line.
    auto failures = std::make_shared<int>(0);
    // The failure count is shared by pointer between both hooks and reset as each run starts, so
    // each run shows at most one message box.
    optimization.hooks.runStarted = [this, failures] {
        history.clear();
        history.show();
        wallPressure.clear();
        *failures = 0;
    };
    optimization.hooks.evaluationFailed = [this, failures](const std::string& why) {
        // The post-increment compares the old count: the first failure sees 0 and shows a box, the
        // second sees 1 and goes to the status line.
        if ((*failures)++ == 0)
            ui_.messageBox(
                "An evaluation of the diffuser failed and counts as the worst value: " + why,
                kDiffuserTitle, msg::kExclamation);
        else
            designer.setStatus("failed: " + why);
    };
    optimization.hooks.displayed = [this](const ObjectiveSetup& setup, const OptSettings& s,
                                          const std::vector<float>& xs,
                                          const std::vector<float>& ys, int m, int pins) {
        if (setup.problem == ProblemKind::Diffuser) return;  // its walls come with cfdDisplayed
        // first is read before set, so the window is shown only when the plot goes from empty to
        // holding series, not at every display.
        const bool first = wallPressure.series().empty();
        wallPressure.set(displayWallSeries(setup.problem, designer.view(), xs.data(), ys.data(), m,
                                           s.gridNx, s.gridNy, s.relaxation, pins));
        if (first && !wallPressure.series().empty()) wallPressure.show();
    };
    optimization.hooks.cfdDisplayed = [this](const CfdResult& result) {
        const bool first = wallPressure.series().empty();
        wallPressure.set(diffuserWallSeries(result));
        if (first && !wallPressure.series().empty()) wallPressure.show();
    };
    optimization.hooks.record = [this](long evaluations, float best) {
        history.record(static_cast<int>(evaluations), best);
    };
    wireButton(d.SSCommand9, [this] { gridDialog.startFromToolbox(); });
    // Airfoils: mnu_opfoil, mnu_fitfoil. Every command that replaces or closes the data file
    // also settles whether "Fit airfoil..." stays enabled.
    wireCommand(frame.mnu_opfoil, [this] { openAirfoil(); });
    wireCommand(frame.mnu_fitfoil, [this] { airfoilFit.show(); });
    // Each handler wired above is moved into inner and called first, so this loop must run after
    // those wirings; the airfoil menu is settled after every one.
    for (std::function<void()>* handler :
         {&frame.mnu_opshape.onClick, &frame.cmd_cshape.onClick, &d.SSCommand14[1].onClick}) {
        *handler = [this, inner = std::move(*handler)] {
            inner();
            updateAirfoilMenu();
        };
    }
    // ================================================
}

void Workbench::openAirfoil() {
    AirfoilPlacement placement;
    // The placement takes whatever the NACA dialog's chord and leading edge boxes hold at this
    // moment.
    placement.chord = leadingNumber(naca.Text2.text());
    placement.leadingEdgeX = leadingNumber(naca.Text3[0].text());
    placement.leadingEdgeY = leadingNumber(naca.Text3[1].text());
    AirfoilCoordinates placed;
    // The fit dialog gets the airfoil only when opening succeeds, while the menu is updated either
    // way.
    if (openAirfoilCoordinates(designer, placement, placed)) airfoilFit.setAirfoil(placed);
    updateAirfoilMenu();
}

void Workbench::updateAirfoilMenu() {
    frame.mnu_fitfoil.setEnabled(airfoilFit.airfoilLoaded());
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
    offerRecovery();
}

std::string Workbench::recoveryFile() const {
    // An empty path makes offerRecovery return at once and the other recovery calls never reach
    // it.
    if (recoveryFolder.empty()) return std::string();
    return (std::filesystem::path(recoveryFolder) / "recovery.bez").string();
}

void Workbench::writeRecovery() {
    if (recoveryFolder.empty()) return;
    if (!designer.documentModified()) {
        removeRecovery();  // one the timer wrote before the changes were saved or undone
        return;
    }
    try {
        std::error_code ec;
        std::filesystem::create_directories(recoveryFolder, ec);
        const std::string text = bezFileText(designer.doc(), designer.view());
        // recoveryText_ changes only on success, so removeRecovery later knows there is a file to
        // delete.
        if (saveFile(recoveryFile(), text, nullptr)) recoveryText_ = text;
    } catch (const std::exception&) {
        // A document the file cannot express, a full disk: the program ends all the same.
    }
}

bool Workbench::autosaveRecovery() {
    if (recoveryFolder.empty()) return false;
    if (!designer.documentModified()) {
        removeRecovery();
        return false;
    }
    try {
        const std::string text = bezFileText(designer.doc(), designer.view());
        // Text equal to what was last written skips the disk, so the minute timer writes only
        // after new edits.
        if (text == recoveryText_) return false;
        std::error_code ec;
        std::filesystem::create_directories(recoveryFolder, ec);
        if (!saveFile(recoveryFile(), text, nullptr)) return false;  // tried again next time
        recoveryText_ = text;
        return true;
    } catch (const std::exception&) {
        return false;  // tried again at the next tick
    }
}

void Workbench::removeRecovery() {
    // An empty recoveryText_ means this run wrote nothing, so nothing is deleted; a file left by
    // an earlier run is handled by offerRecovery.
    if (recoveryFolder.empty() || recoveryText_.empty()) return;
    std::error_code ec;
    std::filesystem::remove(recoveryFile(), ec);
    recoveryText_.clear();
}

namespace {

// The local time of a file's last change, "2026-12-13 20:15".
std::string modificationTime(const std::string& path) {
    std::error_code ec;
    const auto ft = std::filesystem::last_write_time(path, ec);
    // Each failure returns "an earlier run", which still reads as a sentence in the question
    // "Restore the unsaved curves from ...?".
    if (ec) return "an earlier run";
    // The file_clock time goes to system_clock first, since only system_clock offers to_time_t.
    const auto st = std::chrono::file_clock::to_sys(ft);
    const std::time_t t = std::chrono::system_clock::to_time_t(st);
    std::tm local{};
    if (!localtime_r(&t, &local)) return "an earlier run";
    char text[32];
    // strftime returns 0 when the text does not fit; "YYYY-MM-DD HH:MM" needs 17 of the 32 bytes
    // with its terminator.
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0) return "an earlier run";
    return text;
}

}  // namespace

void Workbench::offerRecovery() {
    const std::string path = recoveryFile();
    std::error_code ec;
    // Nothing is asked when recovery is off or no regular file is there; an error from the check
    // counts as absent.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;
    const int answer =
        ui_.messageBox("Restore the unsaved curves from " + modificationTime(path) + "?",
                       "Recovery", msg::kYesNo + msg::kQuestion);
    if (answer == button::kYes) {
        // The curves come back as an unsaved document: the frame keeps its file name and
        // "Edit Bezier control points" its state.
        const std::string keptName = frame.bezFileName;
        const bool editable = frame.mnu_edbez.enabled();
        {
            // The braces end the UndoStep before the name and menu state are put back.
            UndoStep step(designer, "Restore unsaved curves");
            std::string name = path;
            readBezFile(designer, name);
        }
        frame.bezFileName = keptName;
        frame.mnu_edbez.setEnabled(editable);
        designer.updateCaption();
    }
    // The file is removed after either answer; with yes its curves now live in the unsaved
    // document.
    std::filesystem::remove(path, ec);
}

}  // namespace talven
