/*
 * Builds the Curve Fit dialog's layout and handlers, checks the typed inputs when OK is pressed,
 * and runs the chosen fit against the designer's active curve. beginRun sets the active curve's
 * point count and the start set, displayHooks feeds each pass back to the canvas and progress bar,
 * and the result is written into the document before finish or fail reports it. report_ is reset
 * on each OK and records what that click did. barWidth_ carries the bar's width from the progress
 * hook to endRun, so every run calls endRun before finish or fail.
 */
#include "analysis/fit_dialog.h"

#include <cmath>
#include <cstdlib>
#include <exception>

#include "analysis/fit_measure.h"
#include "platform/number_text.h"

namespace talven {

namespace {

// Three outcomes, so that an unreadable allowance and an overflowing one get different messages.
enum class AllowanceText { Number, NotANumber, OutOfRange };

// The allowance box as a single: a number written in decimal, within the single range.
AllowanceText classifyAllowance(const std::string& text, float& value) {
    // Only spaces and tabs are trimmed, so "  0.05 " is read as "0.05"; blank or empty text counts
    // as not a number.
    const size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return AllowanceText::NotANumber;
    const size_t b = text.find_last_not_of(" \t");
    const std::string t = text.substr(a, b - a + 1);
    // Hexadecimal, "inf" and "nan" are not numbers a user types here.
    if (t.find_first_of("xXnNiI") != std::string::npos) return AllowanceText::NotANumber;
    // strtod must consume the whole trimmed text: "0.05abc" stops at 'a' and is refused rather
    // than read as 0.05.
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size()) return AllowanceText::NotANumber;
    // A number written out whole but beyond the single range (1e40, or 1e400 beyond even the
    // double's) is a number all the same.
    const float f = static_cast<float>(v);
    // value is written only on success, so a refused text leaves the caller's variable as it was.
    if (!std::isfinite(v) || !std::isfinite(f)) return AllowanceText::OutOfRange;
    value = f;
    return AllowanceText::Number;
}

}  // namespace

// Only a whole finite decimal counts; both kinds of refusal give false.
bool readAllowance(const std::string& text, float& value) {
    return classifyAllowance(text, value) == AllowanceText::Number;
}

// All geometry is in twips relative to the parent; giving each option the same group makes the
// three mutually exclusive.
CurveFitDialog::CurveFitDialog(DesignerHost& host)
    : WindowModel("Form3", "Curve Fit"), host_(host) {
    geometry = {0, 0, 5100, 5160};

    Frame1.geometry = {120, 120, 4860, 1230};
    add(Frame1);
    // The options sit 300 apart: tops 300, 600, 900 inside Frame1.
    int top = 300;
    for (OptionButton* o : {&Option1, &Option2, &Option3}) {
        o->parent = &Frame1;
        o->geometry = {180, top, 4560, 255};
        o->group = {&Option1, &Option2, &Option3};
        add(*o);
        top += 300;
    }

    Frame2.geometry = {120, 1470, 4860, 3030};
    add(Frame2);
    top = 300;
    // Rows step by 390 (box tops 300, 690, 1080, 1470), and each label sits 30 lower than its box.
    const std::pair<Label*, TextBox*> rows[] = {
        {&Label1, &Text1}, {&Label2, &Text2}, {&Label3, &Text3}, {&Label4, &Text4}};
    for (auto [label, box] : rows) {
        label->parent = &Frame2;
        label->geometry = {180, top + 30, 2820, 255};
        add(*label);
        box->parent = &Frame2;
        box->geometry = {3060, top, 1620, 300};
        add(*box);
        top += 390;
    }
    // The check boxes take fixed positions under the last row, the two lock boxes side by side.
    Check3[0].geometry = {180, 1920, 2340, 255};
    Check3[1].geometry = {2580, 1920, 2160, 255};
    Check2.geometry = {180, 2250, 4560, 255};
    Check1.geometry = {180, 2580, 4560, 255};
    for (CheckBox* c : {&Check3[0], &Check3[1], &Check2, &Check1}) {
        c->parent = &Frame2;
        add(*c);
    }

    Command1.geometry = {1260, 4620, 1095, 375};
    Command2.geometry = {2745, 4620, 1095, 375};
    add(Command1);
    add(Command2);

    Text3.onChange = [this] { text3Change(); };
    Text4.onChange = [this] { text4Change(); };
    for (auto& c : Check3) c.onClick = [this] { check3Click(); };
    Command1.onClick = [this] { Command1_Click(); };
    Command2.onClick = [this] { Command2_Click(); };
}

void CurveFitDialog::text3Change() {
    // Typing more than 12 control points resets the box to 12 as the user types.
    if (leadingNumber(Text3.text()) > 12) Text3.setText("12");
}

void CurveFitDialog::text4Change() {
    // A multiplier above 1 is reset to "1.00"; a negative one is left here and made positive by
    // fabs at OK.
    if (leadingNumber(Text4.text()) > 1) Text4.setText("1.00");
}

void CurveFitDialog::check3Click() {
    // The x lock wins.
    if (Check3[0].checked() && Check3[1].checked()) Check3[1].setChecked(false);
}

// Records the refusal before showing it, so lastReport says nothing ran; the return value is not
// used by Command1_Click.
bool CurveFitDialog::refuse(const std::string& text) {
    report_.refused = true;
    report_.message = text;
    host_.ui().messageBox(text, "Curve Fit", msg::kExclamation);
    return false;
}

void CurveFitDialog::Command1_Click() {
    // Reset per click, so lastReport describes only this OK.
    report_ = FitReport{};
    bool overflow = false;
    // Only the leading number of the text is read; a count beyond the 16-bit range is refused.
    const int16_t I = toInt16(leadingNumber(Text1.text()), &overflow);
    if (overflow) {
        refuse("The maximum number of iterations is out of range.");
        return;
    }
    float allowance = 0;
    switch (classifyAllowance(Text2.text(), allowance)) {
        case AllowanceText::Number:
            break;
        case AllowanceText::NotANumber:
            refuse("The average error allowance is not a number.");
            return;
        case AllowanceText::OutOfRange:
            refuse("The average error allowance is out of range.");
            return;
    }
    // N is the index of the last point: "4" gives N = 3, and anything under 3 points gives N < 2.
    const int16_t N = toInt16(leadingNumber(Text3.text()) - 1, &overflow);
    if (overflow || N < 2) {
        refuse("A fitted curve needs at least 3 control points.");
        return;
    }
    // fabs makes "-0.8" act as 0.8.
    const float m = static_cast<float>(std::fabs(leadingNumber(Text4.text())));
    if (!std::isfinite(m)) {
        refuse("The step size multiplier is out of range.");
        return;
    }
    // At least two data points: shapeLast is the index of the last, so 1 means two.
    if (host_.doc().dataLoaded != 1 || host_.dataShape().shapeLast < 1) {
        refuse("The data file needs at least 2 points to fit a curve to.");
        return;
    }
    // Hidden before the run; finish shows it again on a Retry answer.
    hide();
    report_.ran = true;
    // The whole run, with whatever a Retry answer leads to, is one undo step.
    UndoStep step(host_, "Fit curve");
    // Option2, the default, and the case where no option is selected both run the error fit.
    if (Option1.selected())
        runQuickFit(I, N, allowance, m);
    else if (Option3.selected())
        runLeastSquares(I, N, allowance, m);
    else
        runErrorFit(I, N, allowance, m);
}

// The arrays point into the host's data shape; they stay valid only while that shape is not
// changed during the run.
FitData CurveFitDialog::fitData() const {
    const DataShape& d = host_.dataShape();
    return {d.shapeX.data(), d.shapeY.data(), d.shapeLast};
}

FitFrame CurveFitDialog::fitFrame() const {
    const CurveSet& doc = host_.doc();
    FitFrame f;
    f.left = doc.viewLeft, f.top = doc.viewTop, f.right = doc.viewRight, f.bottom = doc.viewBottom;
    f.zoom = doc.zoom;
    f.segments = doc.segments;
    f.bezier = host_.bezierChecked();
    return f;
}

// The active curve's count is changed before the fit, so displayHooks and writePoints see N + 1
// points.
FitStart CurveFitDialog::beginRun(int N) {
    barWidth_ = 2;
    host_.setProgress(true, barWidth_);
    host_.setStatus("Please wait...");
    host_.setDragMode(false);
    CurveSet& doc = host_.doc();
    const int c = doc.activeCurve;
    FitStart start;
    // With N = 3, a curve of 4 points continues from its present points; one of 5 points restarts
    // from the data.
    start.restart = doc.ctrlCount[c] != N + 1;
    if (start.restart) {
        doc.ctrlCount[c] = static_cast<int16_t>(N + 1);
    } else {
        for (int j = 0; j <= N; ++j) {
            start.ctrlX.push_back(doc.ctrlX[j][c]);
            start.ctrlY.push_back(doc.ctrlY[j][c]);
        }
    }
    host_.setBusy(true);
    return start;
}

void CurveFitDialog::writePoints(const std::vector<float>& px, const std::vector<float>& py,
                                 int from, int to) {
    CurveSet& doc = host_.doc();
    const int c = doc.activeCurve;
    for (int j = from; j <= to; ++j) {
        doc.ctrlX[j][c] = px[j];
        doc.ctrlY[j][c] = py[j];
    }
}

// Must be called after beginRun: N is taken from the point count beginRun set.
FitHooks CurveFitDialog::displayHooks(int I, bool readLocks) {
    FitHooks h;
    const int N = host_.doc().ctrlCount[host_.doc().activeCurve] - 1;
    // Only the quick fit asks for the locks; the error fit reads them once before starting and
    // here refreshes just the display box.
    h.refresh = [this, readLocks](FitSettings& s) {
        if (readLocks) {
            s.lockX = Check3[0].checked();
            s.lockY = Check3[1].checked();
            s.constrainSlope = Check2.checked();
        }
        s.display = Check1.checked();
    };
    h.started = [this, N](const std::vector<float>& px, const std::vector<float>& py,
                          bool restart) {
        if (restart) {
            writePoints(px, py, 0, N);
            host_.evaluateCurve(host_.doc().activeCurve);
        }
        host_.setDragMode(true);
    };
    h.display = [this, N](const std::vector<float>& px, const std::vector<float>& py) {
        writePoints(px, py, 0, N);
        host_.evaluateCurve(host_.doc().activeCurve);
        host_.redrawCanvas();
        host_.ui().flush();
    };
    // u is the bar width per pass out of 3000: I = 20 gives 150, so pass 10 draws 1500 and "50%".
    // I = 0 puts the whole width on pass 0 and shows no percentage.
    const float u = I < 1 ? 3000.0f : static_cast<float>(3000.0 / I);
    h.progress = [this, I, u](int pass) {
        barWidth_ = static_cast<int>(roundHalfEven(static_cast<double>(u) * pass));
        host_.setProgress(true, barWidth_);
        if (I > 0)
            host_.setStatus("Please wait... " +
                            formatPattern(static_cast<double>(pass) / I, "###0%"));
    };
    return h;
}

void CurveFitDialog::endRun() {
    host_.setBusy(false);
    host_.setProgress(false, barWidth_);
    host_.setStatus("Ready");
}

// An empty text shows no box but still marks the report as failed.
void CurveFitDialog::fail(const std::string& text, const std::string& title, int style) {
    // A restart may have left the curve with fewer points than the table shows.
    host_.refreshPointTable();
    report_.ok = false;
    report_.message = text;
    if (!text.empty()) host_.ui().messageBox(text, title, style);
}

void CurveFitDialog::finish(float errorTwips, float allowance) {
    const int c = host_.doc().activeCurve;
    host_.refreshPointTable();  // rows of points a restart removed are hidden
    host_.selectCurve(c);
    host_.evaluateCurve(c);
    host_.redrawCanvas();
    // Twips to world units: 1.5 twips at zoom 1 is 0.05. A zoom of 0 gives a non-finite value, and
    // the FitFault lands in the caller's catch.
    const float world = static_cast<float>(static_cast<double>(errorTwips) / 30 / host_.doc().zoom);
    if (!std::isfinite(world)) throw FitFault("Overflow in the average error");
    report_.ok = true;
    report_.errorWorld = world;
    // Only an allowance strictly greater than the error skips the message; an equal error still
    // offers Retry.
    if (allowance > world) return;
    const std::string text =
        " Average error = " + formatPattern(world, "####0.0######") + " ,Retry ?";
    if (host_.ui().messageBox(text, "Fitting result", msg::kRetryCancel + msg::kInformation) ==
        button::kRetry) {
        host_.setDragMode(false);
        show();
    }
}

void CurveFitDialog::runQuickFit(int I, int N, float allowance, float m) {
    const FitStart start = beginRun(N);
    FitSettings s;
    s.passes = I, s.n = N, s.allowance = allowance, s.multiplier = m;
    const FitOutcome out = quickFit(fitData(), s, fitFrame(), start, displayHooks(I, true));
    if (!out.ok) {
        // A failure inside the quick fit ends it without a message.
        endRun();
        fail("", "", 0);
        return;
    }
    try {
        writePoints(out.px, out.py, 0, N);
        endRun();
        // Without a measured error the curve is still written and shown, then reported as a
        // failure.
        if (!out.errorMeasured) {
            const int c = host_.doc().activeCurve;
            host_.selectCurve(c);
            host_.evaluateCurve(c);
            host_.redrawCanvas();
            fail("Error in sub : averageFitError", "Error", msg::kExclamation);
            return;
        }
        finish(out.error, allowance);
    } catch (const std::exception&) {
        endRun();
        fail("", "", 0);
    }
}

// The lock and slope boxes are read once here; during the run the hooks refresh only the display
// box.
void CurveFitDialog::runErrorFit(int I, int N, float allowance, float m) {
    const FitStart start = beginRun(N);
    FitSettings s;
    s.passes = I, s.n = N, s.allowance = allowance, s.multiplier = m;
    s.lockX = Check3[0].checked();
    s.lockY = Check3[1].checked();
    s.constrainSlope = Check2.checked();
    s.display = Check1.checked();
    const FitOutcome out = errorFit(fitData(), s, fitFrame(), start, displayHooks(I, false));
    if (!out.ok) {
        endRun();
        // The marker names the last stage the error fit reached.
        fail("Error " + out.marker, "Error", msg::kOkOnly);
        return;
    }
    try {
        // The ends too: a continued fit pins them on the data's ends, and out.error is the
        // error of the curve with them there. Written only by the progress display, they would
        // stay where they were whenever no pass ran or the display was off.
        writePoints(out.px, out.py, 0, N);
        endRun();
        finish(out.error, allowance);
    } catch (const std::exception&) {
        endRun();
        fail("Error " + out.marker, "Error", msg::kOkOnly);
    }
}

}  // namespace talven
