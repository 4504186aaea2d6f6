/*
 * Settings dialog window model. The constructor lays out the controls on three tabs, wires each
 * control's event to its handler, and asks openFoamAvailable whether the diffuser problem can be
 * enabled. The change handlers clamp a few boxes as they are typed, and the click handlers keep at
 * most one method box and one objective box checked. "OK" runs readSettings, which reads every box
 * and stops at the first refusal, plus readDiffuserSettings for the diffuser. Only then does it
 * hide the dialog and run the chosen driver as one undo step, guarded by running_.
 */
#include "optimize/optimization_dialog.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "optimize/doe_design.h"
#include "platform/number_text.h"

namespace talven {

namespace {
// Colour numbers passed to setForeColor: blue for the headings, red for the OpenFOAM note.
constexpr int kBlue = 9;
// Largest grid Text4 x Text5 may give; readSettings scales a larger grid down to about this many
// points.
constexpr int kGridCap = 800;
constexpr int kRed = 12;

// The whole text, blanks around it aside, as a finite number; false for anything else.
bool wholeTextNumber(const std::string& text, double& value) {
    const size_t a = text.find_first_not_of(" \t");
    // Empty or all-blank text is refused, and value is left untouched on every refusal.
    if (a == std::string::npos) return false;
    const size_t b = text.find_last_not_of(" \t") + 1;
    // std::from_chars takes no leading '+', so one is skipped: "  +2.5 " is parsed from '2' up to
    // just past '5'.
    const char* first = text.data() + a + (text[a] == '+' ? 1 : 0);
    const char* last = text.data() + b;
    double v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    // end != last refuses trailing text such as "3abc"; isfinite refuses "inf" and "nan", which
    // from_chars accepts.
    if (ec != std::errc() || end != last || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// The same for a whole number from lo up to INT_MAX.
bool wholeTextInteger(const std::string& text, int lo, int& value) {
    double v = 0;
    // "12.0" and "1e3" pass as 12 and 1000; "2.5", a value below lo, or one above INT_MAX is
    // refused before the cast.
    if (!wholeTextNumber(text, v) || v != std::floor(v) || v < lo || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}
}  // namespace

OptimizationDialog::OptimizationDialog(DesignerHost& host)
    : WindowModel("Form5", "Test optimization problems"), host_(host) {
    // The controls are placed and added before their handlers are set.
    layout();
    Text1.onChange = [this] { Text1_Change(); };
    Text2.onChange = [this] { Text2_Change(); };
    Text7.onChange = [this] { Text7_Change(); };
    for (int i = 0; i < 3; ++i) Check5[i].onClick = [this, i] { Check5_Click(i); };
    for (int i = 0; i < 4; ++i) Check7[i].onClick = [this, i] { Check7_Click(i); };
    for (int i = 0; i < 5; ++i) Option1[i].onClick = [this, i] { Option1_Click(i); };
    Command1.onClick = [this] { Command1_Click(); };
    Command2.onClick = [this] { Command2_Click(); };
    // The default retry just shows the dialog; Command1_Click gives each run its own version
    // instead.
    hooks.reopenDialog = [this] { show(); };
    std::string why;
    const bool available = openFoamAvailable(&why);
    // Comes last so updateDiffuserControls sees the availability; with the Test 1 problem
    // preselected, the diffuser boxes start disabled.
    setDiffuserAvailable(available, why);
}

void OptimizationDialog::layout() {
    // The window measures 3768 x 9000 twips with its border and title bar.
    geometry = {0, 0, 3768, 9000};
    SSTab1.geometry = {60, 60, 3525, 7860};
    add(SSTab1);

    // Puts a control on one page of SSTab1; inFrame below parents it to a frame instead. All
    // geometry is in twips.
    auto onPage = [this](Control& c, int page, Geometry g) {
        c.parent = &SSTab1;
        c.parentPage = page;
        c.geometry = g;
        add(c);
    };
    auto inFrame = [this](Control& c, talven::Frame& f, Geometry g) {
        c.parent = &f;
        c.geometry = g;
        add(c);
    };

    // Tab 0.
    onPage(Frame3, 0, {120, 480, 3285, 3060});
    Control* options[] = {&Check1[2], &Check1[0], &Check1[1], &Check4,
                          &Check3,    &Check2,    &Check6,    &Check8};
    // Rows 345 twips apart in the listed order, so the first row, Check1[2] ("Display process"),
    // is at y 240 and Check8 is at 240 + 7 * 345 = 2655.
    for (int i = 0; i < 8; ++i) inFrame(*options[i], Frame3, {180, 240 + 345 * i, 3000, 270});

    // Tab 1.
    onPage(Frame5, 1, {120, 480, 3285, 4260});
    inFrame(Label1, Frame5, {180, 180, 2900, 255});
    Label1.setForeColor(kBlue);
    // The methods show as Sequential, Steepest descent, then Design of Experiment, which sits just
    // above its 2^(k - p) row.
    inFrame(Check5[0], Frame5, {300, 480, 2800, 270});
    inFrame(Check5[2], Frame5, {300, 795, 2800, 270});
    inFrame(Check5[1], Frame5, {300, 1110, 2800, 270});
    // 2^(k - p) factorial: the base, k raised, the minus sign, p, the word.
    inFrame(Label11, Frame5, {600, 1470, 180, 300});
    Label11.setForeColor(kBlue);
    inFrame(Label9, Frame5, {780, 1410, 300, 225});
    Label9.setForeColor(kBlue);
    inFrame(Label12, Frame5, {1080, 1410, 150, 225});
    inFrame(Text3, Frame5, {1230, 1395, 450, 285});
    inFrame(Label10, Frame5, {1800, 1470, 1000, 255});
    inFrame(Label8, Frame5, {180, 1920, 2900, 255});
    Label8.setForeColor(kBlue);
    // On screen the two tests come first: Option1[2], [3], [0], [1], [4], at y 2220, 2535, ...
    // 3480.
    const int problemOrder[] = {2, 3, 0, 1, 4};
    std::vector<OptionButton*> group;
    for (int i = 0; i < 5; ++i) {
        OptionButton& o = Option1[problemOrder[i]];
        inFrame(o, Frame5, {300, 2220 + 315 * i, 2900, 270});
    }
    for (auto& o : Option1) group.push_back(&o);
    // Each button gets the same list of all five buttons.
    for (auto& o : Option1) o.group = group;
    inFrame(Check9, Frame5, {300, 3870, 2800, 270});
    // The zero slope box is shown but always disabled.
    Check9.setEnabled(false);
    // The diffuser's settings, in rows of a label and its box, below the problems.
    onPage(fra_cfd, 1, {120, 4800, 3285, 2970});
    struct CfdRow {
        Label* label;
        TextBox* box;
    };
    // The cells row has no single box; its two boxes sit in row 1 at y = 270 + 390 = 660, placed
    // by the lines after the loop.
    const CfdRow cfdRows[] = {{&lbl_reynolds, &txt_reynolds},
                              {&lbl_cells, nullptr},
                              {&lbl_tailpipe, &txt_tailpipe},
                              {&lbl_cfdIterations, &txt_cfdIterations},
                              {&lbl_cores, &txt_cores}};
    for (int i = 0; i < 5; ++i) {
        const int y = 270 + 390 * i;
        inFrame(*cfdRows[i].label, fra_cfd, {180, y + 45, 1950, 255});
        if (cfdRows[i].box) inFrame(*cfdRows[i].box, fra_cfd, {2160, y, 960, 315});
    }
    inFrame(txt_cellsAlong, fra_cfd, {2160, 660, 405, 315});
    inFrame(lbl_cellsx, fra_cfd, {2610, 705, 120, 255});
    inFrame(txt_cellsAcross, fra_cfd, {2745, 660, 375, 315});
    inFrame(chk_keepCases, fra_cfd, {180, 2235, 2940, 270});
    chk_keepCases.tip = "Keeps the OpenFOAM case of every evaluation in the folder \"cases\"";
    inFrame(lbl_cfdMissing, fra_cfd, {180, 2580, 2940, 255});
    lbl_cfdMissing.setForeColor(kRed);

    // Tab 2.
    onPage(Frame4, 2, {120, 480, 3285, 3270});
    struct Row {
        Label* label;
        TextBox* box;
    };
    // The grid row, like the cells row, is row 1 at y = 240 + 420 = 660, where Text4 and Text5 are
    // placed.
    const Row rows[] = {{&lbl_outlet, &Text6},     {&lbl_grid, nullptr},   {&lbl_tolerance, &Text2},
                        {&lbl_iterations, &Text1}, {&lbl_maxstep, &Text8}, {&lbl_minstep, &Text9},
                        {&lbl_relaxation, &Text7}};
    for (int i = 0; i < 7; ++i) {
        const int y = 240 + 420 * i;
        inFrame(*rows[i].label, Frame4, {180, y + 45, 1950, 255});
        if (rows[i].box) inFrame(*rows[i].box, Frame4, {2160, y, 960, 315});
    }
    inFrame(Text4, Frame4, {2160, 660, 405, 315});
    inFrame(lbl_gridx, Frame4, {2610, 705, 120, 255});
    inFrame(Text5, Frame4, {2745, 660, 375, 315});
    onPage(Frame1, 2, {120, 3870, 3285, 1740});
    for (int i = 0; i < 4; ++i)
        inFrame(Check7[i], Frame1, {180, 300 + 330 * i, i == 3 ? 1560 : 2800, 270});
    inFrame(Text10, Frame1, {1800, 1275, 960, 315});

    Command1.geometry = {60, 8055, 1095, 375};
    Command2.geometry = {1275, 8055, 1095, 375};
    Command3.geometry = {2490, 8055, 1095, 375};
    Command3.setEnabled(false);
    Command3.setVisible(false);
    add(Command1);
    add(Command2);
    add(Command3);
}

void OptimizationDialog::Text1_Change() {
    // Anything read above 50 is reset to 50; smaller values are left as typed.
    if (leadingNumber(Text1.text()) > 50) Text1.setText("50");
}

void OptimizationDialog::Text2_Change() {
    bool overflow = false;
    const double v = leadingNumber(Text2.text(), &overflow);
    // Values below 1e-6, including zero and negatives, and overflowing text are all reset to the
    // smallest tolerance.
    if (overflow || v < 0.000001) Text2.setText("0.000001");
}

void OptimizationDialog::Text7_Change() {
    const double v = leadingNumber(Text7.text());
    // Outside 1..1.9 the factor is reset to 1.2, written with the pattern "###.###".
    if (v < 1 || v > 1.9) Text7.setText(formatPattern(1.2, "###.###"));
}

void OptimizationDialog::Check5_Click(int index) {
    // Unchecking returns at once, so every box may end up unchecked; checking one unchecks the
    // other two.
    if (!Check5[index].checked()) return;
    for (int i = 0; i < 3; ++i)
        if (i != index) Check5[i].setChecked(false);
}

void OptimizationDialog::Check7_Click(int index) {
    if (!Check7[index].checked()) return;
    for (int i = 0; i < 4; ++i)
        if (i != index) Check7[i].setChecked(false);
}

// The index is unused; any selection change re-evaluates the diffuser controls.
void OptimizationDialog::Option1_Click(int) {
    updateDiffuserControls();
}

void OptimizationDialog::setDiffuserAvailable(bool available, const std::string& why) {
    diffuserAvailable_ = available;
    Option1[4].setEnabled(available);
    // The tip carries the reason only while the diffuser is unavailable, and the red note shares
    // it.
    Option1[4].tip = available ? "" : why;
    lbl_cfdMissing.tip = Option1[4].tip;
    lbl_cfdMissing.setVisible(!available);
    updateDiffuserControls();
}

void OptimizationDialog::updateDiffuserControls() {
    // Enabled only when OpenFOAM can run and the diffuser is the selected problem.
    const bool on = diffuserAvailable_ && Option1[4].selected();
    Control* controls[] = {&lbl_reynolds,      &txt_reynolds,      &lbl_cells,    &txt_cellsAlong,
                           &lbl_cellsx,        &txt_cellsAcross,   &lbl_tailpipe, &txt_tailpipe,
                           &lbl_cfdIterations, &txt_cfdIterations, &lbl_cores,    &txt_cores,
                           &chk_keepCases};
    for (Control* c : controls) c->setEnabled(on);
}

void OptimizationDialog::startFromToolbox() {
    const CurveSet& doc = host_.doc();
    // k is the active curve's control-point count minus 2. The proposed fraction is 0 below k = 7,
    // else k - 6: 10 points give k = 8 and p = 2.
    const int k = doc.ctrlCount[doc.activeCurve] - 2;
    Label9.setCaption(formatPattern(k, "##"));
    Text3.setText(k < 7 ? "0" : formatPattern(k - 6, "##"));
    show();
}

bool OptimizationDialog::readSingle(const TextBox& box, const std::string& caption, float& value) {
    bool overflow = false;
    const double v = leadingNumber(box.text(), &overflow);
    // Checked against float range before the cast; fabs also catches values below -FLT_MAX.
    if (overflow || std::fabs(v) > FLT_MAX) {
        host_.ui().messageBox("\"" + caption + "\" is too large a number.", kTitle,
                              msg::kExclamation);
        return false;
    }
    value = static_cast<float>(v);
    return true;
}

bool OptimizationDialog::readWhole(const TextBox& box, const std::string& caption, int16_t& value) {
    bool overflow = false;
    const double v = leadingNumber(box.text(), &overflow);
    // toInt16 raises overflow for out-of-range values; value has already been written when the
    // refusal is shown.
    value = toInt16(v, &overflow);
    if (overflow) {
        host_.ui().messageBox("\"" + caption + "\" must be a whole number from -32768 to 32767.",
                              kTitle, msg::kExclamation);
        return false;
    }
    return true;
}

bool OptimizationDialog::readSettings(OptSettings& s, OptMethod& method, DriverOptions& options) {
    float maxStep = 0, minStep = 0;
    // Short-circuit order: the first unreadable box gives the only message, and fields read before
    // it stay written to s.
    if (!readWhole(Text1, lbl_iterations.caption(), s.maxIterations) ||
        !readSingle(Text2, lbl_tolerance.caption(), s.tolerance) ||
        !readWhole(Text4, lbl_grid.caption(), s.gridNx) ||
        !readWhole(Text5, lbl_grid.caption(), s.gridNy) ||
        !readSingle(Text6, lbl_outlet.caption(), s.outletV) ||
        !readSingle(Text7, lbl_relaxation.caption(), s.relaxation) ||
        !readSingle(Text8, lbl_maxstep.caption(), maxStep) ||
        !readSingle(Text9, lbl_minstep.caption(), minStep))
        return false;
    // The boxes hold steps that are 30 times smaller than the driver's. The product is checked in
    // double so the float cast cannot overflow: 10 in Text8 gives maxStep 300.
    if (std::fabs(double(maxStep) * 30) > FLT_MAX || std::fabs(double(minStep) * 30) > FLT_MAX) {
        host_.ui().messageBox("The step sizes are too large.", kTitle, msg::kExclamation);
        return false;
    }
    s.maxStep = static_cast<float>(double(maxStep) * 30);
    s.minStep = static_cast<float>(double(minStep) * 30);

    // The grid is kept at about 800 points.
    if (long(s.gridNx) * s.gridNy > kGridCap) {
        const float f = static_cast<float>(std::sqrt(double(kGridCap) / s.gridNx / s.gridNy));
        s.gridNx = toInt16(s.gridNx * double(f));
        s.gridNy = toInt16(s.gridNy * double(f));
        Text4.setText(formatPattern(s.gridNx, "####"));
        Text5.setText(formatPattern(s.gridNy, "####"));
    }

    // Steepest descent when no method is checked. The cast relies on OptMethod's values matching
    // the Check5 indices.
    method = OptMethod::SteepestDescent;
    for (int i = 0; i < 3; ++i)
        if (Check5[i].checked()) method = static_cast<OptMethod>(i);
    // Objective 0 when nothing is checked; only index 3 ("Specific value") reads Text10.
    s.objectiveKind = 0;
    for (int i = 0; i < 4; ++i)
        if (Check7[i].checked()) s.objectiveKind = static_cast<int16_t>(i);
    s.targetValue = 0;
    if (s.objectiveKind == 3 && !readSingle(Text10, "Specific value", s.targetValue)) return false;
    s.doeFraction = 0;
    if (method == OptMethod::DesignOfExperiments) {
        if (!readWhole(Text3, "p", s.doeFraction)) return false;
        const CurveSet& doc = host_.doc();
        // The free end condition adds one more factor to k. designRuns returning 0 marks a
        // fraction the design cannot take; largestFraction gives the limit for the message.
        const int k = doc.ctrlCount[doc.activeCurve] - 2 + (Check8.checked() ? 1 : 0);
        // A curve with fewer than three points is left to the driver, which says so.
        if (doc.ctrlCount[doc.activeCurve] >= 3 && designRuns(k, s.doeFraction) == 0) {
            host_.ui().messageBox("The fraction p of 2^(k-p) must be a whole number from 0 to " +
                                      std::to_string(largestFraction(k)) +
                                      " for k = " + std::to_string(k) + ".",
                                  kTitle, msg::kExclamation);
            return false;
        }
    }

    // The diffuser is the fallback when no problem is selected, which also makes its OpenFOAM
    // settings be read.
    options.setup.problem = ProblemKind::Diffuser;
    for (int i = 0; i < 5; ++i)
        if (Option1[i].selected()) options.setup.problem = static_cast<ProblemKind>(i);
    options.setup.displayProcess = Check1[2].checked();
    options.setup.directionOnly = Check3.checked();
    options.setup.printFlowTxt = Check2.checked();
    options.lockX = Check1[0].checked();
    options.lockY = Check1[1].checked();
    options.useControlPoints = Check4.checked();
    options.printLog = Check6.checked();
    options.freeEnd = Check8.checked();
    options.sequentialChecked = Check5[0].checked();
    options.outputDir = outputDir;
    options.jobs = jobs;
    // Only the diffuser problem reads and checks the CFD boxes.
    return options.setup.problem != ProblemKind::Diffuser || readDiffuserSettings(options.setup);
}

bool OptimizationDialog::readDiffuserSettings(ObjectiveSetup& setup) {
    auto refuse = [this](const Label& label, const std::string& rule) {
        host_.ui().messageBox("\"" + label.caption() + "\" " + rule, kTitle, msg::kExclamation);
        return false;
    };
    // Works on a copy, so setup.cfd changes only once every box has passed.
    CfdSettings cfd = setup.cfd;
    if (!wholeTextNumber(txt_reynolds.text(), cfd.reynolds) || cfd.reynolds <= 0)
        return refuse(lbl_reynolds, "must be a number greater than 0.");
    if (!wholeTextInteger(txt_cellsAlong.text(), 10, cfd.cellsAlong) ||
        !wholeTextInteger(txt_cellsAcross.text(), 4, cfd.cellsAcross))
        return refuse(lbl_cells, "must be whole numbers, at least 10 along and 4 across.");
    if (!wholeTextNumber(txt_tailpipe.text(), cfd.tailpipe) || cfd.tailpipe <= 0)
        return refuse(lbl_tailpipe, "must be a number greater than 0.");
    if (!wholeTextInteger(txt_cfdIterations.text(), 1, cfd.maxIterations))
        return refuse(lbl_cfdIterations, "must be a whole number of at least 1.");
    if (!wholeTextInteger(txt_cores.text(), 1, cfd.cores))
        return refuse(lbl_cores, "must be a whole number of at least 1.");

    std::string caseFolder;
    if (chk_keepCases.checked()) {
        namespace fs = std::filesystem;
        std::error_code ec;
        // An empty outputDir means the current folder; the path is made absolute and normalised so
        // the message names it in full.
        const fs::path folder =
            fs::absolute(fs::path(outputDir.empty() ? "." : outputDir) / "cases", ec)
                .lexically_normal();
        // Creating a folder that already exists is not an error; the is_directory check refuses a
        // path that is taken by a file.
        if (!ec) fs::create_directories(folder, ec);
        if (ec || !fs::is_directory(folder, ec)) {
            host_.ui().messageBox("The folder " + folder.string() +
                                      " for the kept cases cannot be made" +
                                      (ec ? ": " + ec.message() : std::string()) + ".",
                                  kTitle, msg::kExclamation);
            return false;
        }
        caseFolder = folder.string();
    }
    setup.cfd = cfd;
    // Stays empty when cases are not kept.
    setup.cfdCaseFolder = caseFolder;
    return true;
}

void OptimizationDialog::Command1_Click() {
    // A second "OK" while a driver runs returns without reading anything.
    if (running_) return;
    OptSettings settings;
    OptMethod method = OptMethod::SteepestDescent;
    DriverOptions options;
    if (!readSettings(settings, method, options)) return;
    hide();
    running_ = true;
    // A copy, so the member hook keeps showing the dialog; this run's hook only records the
    // request until the run is over.
    DriverHooks runHooks = hooks;
    // Retry shows the dialog again once the run is over.
    bool reopen = false;
    runHooks.reopenDialog = [&reopen] { reopen = true; };
    {
        // The whole run, whatever it writes back, is one undo step.
        UndoStep step(host_, "Optimize curve");
        runDriver(method, settings, options, runHooks);
        // Whatever the driver wrote back, the point table shows the document's points.
        host_.refreshPointTable();
    }
    // Holds settings as the driver left them, since runDriver takes them by non-const reference.
    lastSettings_ = settings;
    running_ = false;
    // running_ is already cleared here, so "OK" works again in the reopened dialog.
    if (reopen) show();
}

void OptimizationDialog::runDriver(OptMethod method, OptSettings& settings,
                                   const DriverOptions& options, const DriverHooks& runHooks) {
    // Handles each of the three methods; the outcome of the one that ran replaces lastOutcome_.
    switch (method) {
        case OptMethod::SequentialSearch:
            lastOutcome_ = opt_form5(host_, settings, options, runHooks);
            break;
        case OptMethod::DesignOfExperiments:
            lastOutcome_ = DOE(host_, settings, options, runHooks);
            break;
        case OptMethod::SteepestDescent:
            lastOutcome_ = steepestDescent(host_, settings, options, runHooks);
            break;
    }
}

}  // namespace talven
