/*
 * A dialog fits one Bezier curve to each surface of the loaded airfoil and writes the control
 * points into curves 1 and 2 as one undo step. It then shows each surface's fit error as a
 * fraction of the chord, along with a plot of the signed distance of every point. setAirfoil
 * records a copy of the outline and where the leading edge is. fit() refuses when the document's
 * data shape no longer matches that copy exactly. report_ keeps the last outcome, which
 * showResults and plot read.
 */
#include "analysis/airfoil_fit_dialog.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/number_text.h"

namespace talven {

namespace {

const char* const kTitle = "Fit airfoil";
// Formats fractions of the chord with eight decimals, for example 0.00100000.
const char* const kFractionPattern = "0.00000000";
constexpr int kUpperColor = 9;   // blue
constexpr int kLowerColor = 12;  // light red
constexpr int kAxisColor = 8;    // grey
constexpr int kFrameColor = 0;   // black

void place(Control& c, Control* parent, int left, int top, int width, int height) {
    c.parent = parent;
    c.geometry = {left, top, width, height};
}

}  // namespace

// Lays out the controls, colours the value labels like their surface's trace in the plot, and
// wires Fit to fit() and Close to hide(). Hiding keeps report_.
AirfoilFitDialog::AirfoilFitDialog(DesignerHost& host)
    : WindowModel("FormAirfoil", kTitle), host_(host) {
    geometry = {0, 0, 6600, 5760};
    place(lbl_points, nullptr, 120, 180, 3300, 285);
    place(txt_points, nullptr, 3480, 120, 720, 315);
    place(cmd_fit, nullptr, 4380, 90, 1020, 375);
    place(cmd_close, nullptr, 5460, 90, 1020, 375);
    place(fra_upper, nullptr, 120, 600, 3120, 1020);
    place(lbl_upperRmsCaption, &fra_upper, 120, 300, 1560, 285);
    place(lbl_upperRms, &fra_upper, 1740, 300, 1260, 285);
    place(lbl_upperMaxCaption, &fra_upper, 120, 630, 1560, 285);
    place(lbl_upperMax, &fra_upper, 1740, 630, 1260, 285);
    place(fra_lower, nullptr, 3360, 600, 3120, 1020);
    place(lbl_lowerRmsCaption, &fra_lower, 120, 300, 1560, 285);
    place(lbl_lowerRms, &fra_lower, 1740, 300, 1260, 285);
    place(lbl_lowerMaxCaption, &fra_lower, 120, 630, 1560, 285);
    place(lbl_lowerMax, &fra_lower, 1740, 630, 1260, 285);
    place(lbl_plot, nullptr, 120, 1740, 6360, 285);
    place(pic_distance, nullptr, 120, 2040, 6360, 3240);
    place(lbl_scale, nullptr, 120, 5340, 6360, 285);
    for (Label* l : {&lbl_upperRms, &lbl_upperMax}) l->setForeColor(kUpperColor);
    for (Label* l : {&lbl_lowerRms, &lbl_lowerMax}) l->setForeColor(kLowerColor);
    for (Control* c : std::initializer_list<Control*>{
             &lbl_points, &txt_points, &cmd_fit, &cmd_close, &fra_upper, &lbl_upperRmsCaption,
             &lbl_upperRms, &lbl_upperMaxCaption, &lbl_upperMax, &fra_lower, &lbl_lowerRmsCaption,
             &lbl_lowerRms, &lbl_lowerMaxCaption, &lbl_lowerMax, &lbl_plot, &pic_distance,
             &lbl_scale})
        add(*c);
    cmd_fit.onClick = [this] { fit(); };
    cmd_close.onClick = [this] { hide(); };
}

// Copies the first shapeLast + 1 points of the data shape, clamped to zero and to the vectors'
// sizes. If the copy's length differs from the placed outline's, or the leading edge lies outside
// it, the copy is cleared, and airfoilLoaded is false until the next call.
void AirfoilFitDialog::setAirfoil(const AirfoilCoordinates& placed) {
    const DataShape& shape = host_.dataShape();
    const size_t n = static_cast<size_t>(std::max<int>(shape.shapeLast + 1, 0));
    outlineX_.assign(shape.shapeX.begin(), shape.shapeX.begin() + std::min(n, shape.shapeX.size()));
    outlineY_.assign(shape.shapeY.begin(), shape.shapeY.begin() + std::min(n, shape.shapeY.size()));
    leadingEdge_ = placed.leadingEdge;
    name_ = placed.name;
    setCaption(std::string(kTitle) + (name_.empty() ? "" : " - " + name_));
    if (outlineX_.size() != placed.outline.size() || leadingEdge_ >= outlineX_.size())
        outlineX_.clear(), outlineY_.clear();
}

bool AirfoilFitDialog::airfoilLoaded() const {
    const DataShape& shape = host_.dataShape();
    // Any edit or new load of the data shape after setAirfoil makes the comparison below fail, so
    // fit refuses rather than fit a different shape.
    if (outlineX_.empty() || host_.doc().dataLoaded != 1) return false;
    if (shape.shapeLast + 1 != static_cast<int>(outlineX_.size())) return false;
    if (shape.shapeX.size() < outlineX_.size() || shape.shapeY.size() < outlineY_.size())
        return false;
    return std::equal(outlineX_.begin(), outlineX_.end(), shape.shapeX.begin()) &&
           std::equal(outlineY_.begin(), outlineY_.end(), shape.shapeY.begin());
}

bool AirfoilFitDialog::surfaces(std::vector<AirfoilPoint>& upper,
                                std::vector<AirfoilPoint>& lower) const {
    if (!airfoilLoaded()) return false;
    ViewMapping& view = host_.view();
    upper.clear();
    lower.clear();
    try {
        auto world = [&](size_t i) {
            return AirfoilPoint{view.toWorldX(outlineX_[i]), view.toWorldY(outlineY_[i])};
        };
        // Both surfaces start at the leading edge, as fitAirfoilSurface expects. The upper surface
        // walks back to index 0 and the lower one forward to the end. With leadingEdge_ = 2 and 5
        // points, upper is 2,1,0 and lower is 2,3,4.
        for (size_t i = leadingEdge_ + 1; i-- > 0;) upper.push_back(world(i));
        for (size_t i = leadingEdge_; i < outlineX_.size(); ++i) lower.push_back(world(i));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Records the failure in report_ and tells the user; the false result lets callers end with it.
bool AirfoilFitDialog::refuse(const std::string& text) {
    report_.ok = false;
    report_.message = text;
    host_.ui().messageBox(text, kTitle, msg::kExclamation);
    return false;
}

void AirfoilFitDialog::fit() {
    // Resetting first leaves ok false after any refusal below.
    report_ = AirfoilFitReport{};
    bool overflow = false;
    const double typed = leadingNumber(txt_points.text(), &overflow);
    // Fractional or overflowing input is refused, as is input outside 4..13; the message's limits
    // match kAirfoilFitMinPoints and kAirfoilFitMaxPoints.
    if (overflow || typed != std::floor(typed) || typed < kAirfoilFitMinPoints ||
        typed > kAirfoilFitMaxPoints) {
        refuse("The number of control points must be a whole number from 4 to 13.");
        return;
    }
    const int n = static_cast<int>(typed);
    std::vector<AirfoilPoint> upper, lower;
    if (!surfaces(upper, lower)) {
        refuse("No airfoil is loaded: open one with \"Open airfoil coordinates...\".");
        return;
    }

    host_.setBusy(true);
    host_.setStatus("Please wait...");
    AirfoilSurfaceFit fu, fl;
    // Blocks on this thread until both surfaces are fitted; busy and the status text cover that
    // time.
    const bool fitted = fitAirfoilSurfaces(upper, lower, n, fu, fl);
    host_.setBusy(false);
    host_.setStatus("Ready");
    if (!fitted) {
        refuse("The airfoil's surfaces cannot be fitted.");
        return;
    }

    // The control points in canvas twips, as the document stores them; the distances shown are
    // those of the curves the document then holds.
    CurveSet& doc = host_.doc();
    ViewMapping& view = host_.view();
    float cx[2][kMaxPoints], cy[2][kMaxPoints];
    std::vector<AirfoilPoint> stored[2];
    try {
        const AirfoilSurfaceFit* fits[2] = {&fu, &fl};
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i) {
                // Control points are rounded to the float canvas coordinates the document stores,
                // then mapped back. The reported distances are then those of the curves actually
                // held, not of the fit's doubles.
                cx[c][i] = view.toCanvasX(static_cast<float>(fits[c]->control[i].x));
                cy[c][i] = view.toCanvasY(static_cast<float>(fits[c]->control[i].y));
                // A coordinate the canvas cannot hold stops the conversion before the document is
                // changed.
                if (!std::isfinite(cx[c][i]) || !std::isfinite(cy[c][i]))
                    throw EvaluationError("overflow");
                stored[c].push_back({view.toWorldX(cx[c][i]), view.toWorldY(cy[c][i])});
            }
    } catch (const std::exception&) {
        refuse("The fitted curves lie beyond what the view can hold.");
        return;
    }
    if (!measureSurface(stored[0], upper, AirfoilSide::Upper, report_.upper) ||
        !measureSurface(stored[1], lower, AirfoilSide::Lower, report_.lower)) {
        refuse("The airfoil's surfaces cannot be fitted.");
        return;
    }
    // The chord is the x extent over both surfaces; points from x 0 to 1 give a chord of 1.
    double xmin = upper[0].x, xmax = xmin;
    for (const auto* s : {&upper, &lower})
        for (const AirfoilPoint& p : *s) xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    report_.chord = xmax - xmin;

    {
        // All the writes below happen while step exists, so the change to both curves is taken as
        // one undo step.
        UndoStep step(host_, "Fit airfoil");
        for (int c = 1; c <= 2; ++c) {
            for (int i = 0; i < n; ++i) {
                // The upper fit goes to curve 1 and the lower fit to curve 2, with the point index
                // first.
                doc.ctrlX[i][c] = cx[c - 1][i];
                doc.ctrlY[i][c] = cy[c - 1][i];
            }
            doc.ctrlCount[c] = static_cast<int16_t>(n);
        }
        doc.curvesDrawn = 1;
        host_.refreshPointTable();
        host_.selectCurve(doc.activeCurve);
        host_.evaluateCurve(1);
        host_.evaluateCurve(2);
        host_.setCommandEnabled(Command::SaveControlPoints, true);
        host_.redrawCanvas();
    }
    report_.ok = true;
    showResults();
}

void AirfoilFitDialog::showResults() {
    // A zero chord divides by 1 instead. For example, an RMS of 0.002 with a chord of 2 shows
    // 0.00100000.
    const double c = report_.chord > 0 ? report_.chord : 1;
    lbl_upperRms.setCaption(formatPattern(report_.upper.rms / c, kFractionPattern));
    lbl_upperMax.setCaption(formatPattern(report_.upper.maxDistance / c, kFractionPattern));
    lbl_lowerRms.setCaption(formatPattern(report_.lower.rms / c, kFractionPattern));
    lbl_lowerMax.setCaption(formatPattern(report_.lower.maxDistance / c, kFractionPattern));
    plot();
}

// The signed distance of every point (positive outside the airfoil) over x / c from 0 to 1,
// both surfaces on one scale: the largest distance reaches near the top or bottom edge.
void AirfoilFitDialog::plot() {
    Surface& s = pic_distance;
    s.clear();
    const double w = s.geometry.width, h = s.geometry.height, margin = 120;
    const double left = margin, right = w - margin, top = margin, bottom = h - margin;
    const double mid = (top + bottom) / 2;
    s.line(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
           static_cast<float>(top), kFrameColor);
    s.line(static_cast<float>(right), static_cast<float>(top), static_cast<float>(right),
           static_cast<float>(bottom), kFrameColor);
    s.line(static_cast<float>(right), static_cast<float>(bottom), static_cast<float>(left),
           static_cast<float>(bottom), kFrameColor);
    s.line(static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(left),
           static_cast<float>(top), kFrameColor);
    s.line(static_cast<float>(left), static_cast<float>(mid), static_cast<float>(right),
           static_cast<float>(mid), kAxisColor);
    // Marks the quarters along the bottom edge and across the middle axis.
    for (int k = 1; k < 4; ++k) {  // x / c = 0.25, 0.5, 0.75
        const float x = static_cast<float>(left + (right - left) * k / 4);
        s.line(x, static_cast<float>(bottom), x, static_cast<float>(bottom - 90), kFrameColor);
        s.line(x, static_cast<float>(mid - 45), x, static_cast<float>(mid + 45), kAxisColor);
    }

    std::vector<AirfoilPoint> upper, lower;
    const double c = report_.chord;
    // The frame and axis stay drawn, with no points and an empty scale label, when there is no
    // successful fit or the airfoil no longer matches.
    if (!report_.ok || !(c > 0) || !surfaces(upper, lower)) {
        lbl_scale.setCaption("");
        return;
    }
    const double x0 = upper[0].x;
    // A zero distance would divide by zero below, so it is replaced by a tiny scale. The factor
    // 1.1 leaves headroom: with a largest distance of 0.011 chords, the edges stand for 0.0121 and
    // that point sits at about 0.91 of the half height.
    double scale = std::max(report_.upper.maxDistance, report_.lower.maxDistance) / c;
    if (!(scale > 0)) scale = 1e-9;
    lbl_scale.setCaption("Top and bottom edge: +/- " +
                         formatPattern(scale * 1.1, kFractionPattern) +
                         " of the chord; x / c from 0 to 1, ticks every 0.25");
    const double half = (bottom - top) / 2;
    auto draw = [&](const std::vector<AirfoilPoint>& pts, const std::vector<double>& d, int color) {
        float px = 0, py = 0;
        for (size_t i = 0; i < pts.size() && i < d.size(); ++i) {
            // x is taken from the leading edge, upper[0].x, so x / c runs from 0 at the nose.
            // Points outside 0..1 are pinned to the frame.
            const double u = std::clamp((pts[i].x - x0) / c, 0.0, 1.0);
            const double v = std::clamp(d[i] / c / (scale * 1.1), -1.0, 1.0);
            const float x = static_cast<float>(left + (right - left) * u);
            // Positive distances, outside the airfoil, are drawn above the middle axis, because y
            // grows downward from top.
            const float y = static_cast<float>(mid - half * v);
            if (i > 0) s.line(px, py, x, y, color);
            s.circle(x, y, 20, color);
            px = x, py = y;
        }
    };
    draw(upper, report_.upper.distance, kUpperColor);
    draw(lower, report_.lower.distance, kLowerColor);
}

}  // namespace talven
