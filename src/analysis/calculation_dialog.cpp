/*
 * Builds the two-tab Calculation window and fills its boxes from curveProperties. The constructor
 * sets up a tab control with one Frame7 frame per page, and buildTab places group frames, caption
 * labels and the Text1/Text2 boxes on each page. group and label keep the controls they create in
 * groups_ and labels_, so those controls last as long as the dialog. "Calculate" and open both run
 * curveProperties, which writes only the texts that were computed, so a box it does not reach
 * keeps its previous text.
 */
#include "analysis/calculation_dialog.h"

namespace talven {

namespace {

// Rows of a group: label left, box right, 360 twips apart.
constexpr int kRowTop = 300;
constexpr int kRowStep = 360;

}  // namespace

CalculationDialog::CalculationDialog(DesignerHost& host)
    : WindowModel("Form2", "Calculation"), host_(host) {
    geometry = {0, 0, 5580, 5040};
    SSTab1.geometry = {120, 120, 5340, 4290};
    add(SSTab1);
    // Every box starts at "0", so a box the computation never reaches shows a number rather than
    // nothing.
    for (auto& t : Text1) t.setText("0");
    for (auto& t : Text2) t.setText("0");
    buildTab(0);
    buildTab(1);

    cmd_cal.geometry = {1560, 4530, 1095, 375};
    Command1.geometry = {2925, 4530, 1095, 375};
    // The PropertyTexts that curveProperties returns is discarded on a click.
    cmd_cal.onClick = [this] { curveProperties(); };
    Command1.onClick = [this] { close(); };
    add(cmd_cal);
    add(Command1);
}

talven::Frame& CalculationDialog::group(talven::Frame& parent, const std::string& caption,
                                        Geometry g) {
    // Each frame is on the heap and owned by groups_, so the returned reference stays valid when
    // groups_ grows and reallocates.
    groups_.push_back(std::make_unique<talven::Frame>("Frame_" + caption, caption));
    talven::Frame& f = *groups_.back();
    f.parent = &parent;
    f.geometry = g;
    add(f);
    return f;
}

void CalculationDialog::label(talven::Frame& parent, const std::string& caption, Geometry g) {
    labels_.push_back(std::make_unique<Label>("Label_" + caption, caption));
    Label& l = *labels_.back();
    l.parent = &parent;
    l.geometry = g;
    add(l);
}

void CalculationDialog::box(TextBox& b, talven::Frame& parent, Geometry g) {
    b.parent = &parent;
    b.geometry = g;
    add(b);
}

void CalculationDialog::buildTab(int page) {
    talven::Frame& f = Frame7[page];
    f.parent = &SSTab1;
    f.parentPage = page;
    f.geometry = {60, 360, 5220, 3870};
    add(f);

    // Row r starts kRowStep below row 0: row 2 has top 300 + 720 = 1020. Its label sits 30 twips
    // lower (1050) to line up with the 300-high box, and the box begins 30 twips past the label's
    // right end (120 + labelWidth).
    auto row = [&](talven::Frame& g, int r, const std::string& caption, TextBox& b, int labelWidth,
                   int boxWidth) {
        const int top = kRowTop + kRowStep * r;
        // An empty caption, as on the data tab's Length row, places the box with no label.
        if (!caption.empty()) label(g, caption, {120, top + 30, labelWidth, 255});
        box(b, g, {150 + labelWidth, top, boxWidth, 300});
    };
    const bool curves = page == 0;

    if (curves) {
        talven::Frame& area = group(f, "Area", {120, 180, 2340, 1380});
        row(area, 0, "Curve 1", Text1[0], 750, 1290);
        row(area, 1, "Curve 2", Text1[1], 750, 1290);
        row(area, 2, "Total", Text1[2], 750, 1290);
        talven::Frame& length = group(f, "Length", {120, 1680, 2340, 1380});
        // Lengths use Text1(10) for curve 1 and Text1(9) for curve 2, the indices curveProperties
        // fills as 11 - c.
        row(length, 0, "Curve 1", Text1[10], 750, 1290);
        row(length, 1, "Curve 2", Text1[9], 750, 1290);
        row(length, 2, "Total", Text1[8], 750, 1290);
        talven::Frame& size = group(f, "Size", {2580, 180, 2520, 1020});
        row(size, 0, "Y-dim", Text1[4], 600, 1620);
        row(size, 1, "X-dim", Text1[5], 600, 1620);
    } else {
        // The note on the method needs the whole width.
        talven::Frame& area = group(f, "Area", {120, 180, 4980, 1020});
        label(area, "Area is calculated by trapezoidal rule", {120, 300, 4740, 255});
        // Row 0 is left to the method note above.
        row(area, 1, "Total", Text1[7], 750, 1290);
        talven::Frame& length = group(f, "Length", {120, 1320, 2340, 720});
        row(length, 0, "", Text1[11], 750, 1290);
        talven::Frame& size = group(f, "Size", {120, 2160, 2340, 1020});
        row(size, 0, "Y-dim", Text1[6], 750, 1290);
        row(size, 1, "X-dim", Text1[3], 750, 1290);
    }

    talven::Frame& stat = group(f, "Statistic", {2580, 1320, 2520, 2400});
    const char* captions[6] = {"X max ", "Y max ", "X min ", "Y min", "X avg", "Y avg"};
    // The curve tab gives Text2(0..5) top to bottom. The data tab reverses them, from Text2(11) in
    // the "X max" row down to Text2(6) in "Y avg", which are the indices curveProperties fills for
    // the data file.
    for (int r = 0; r < 6; ++r) row(stat, r, captions[r], Text2[curves ? r : 11 - r], 600, 1620);
}

void CalculationDialog::open() {
    // Computing before show makes the window open with current values, not those from when it was
    // last shown.
    curveProperties();
    show();
}

PropertyTexts CalculationDialog::curveProperties() {
    const PropertyTexts t = talven::curveProperties(host_.doc(), host_.dataShape(), host_.view());
    // Only boxes with a text are overwritten. After a fault, the boxes past it keep their old
    // text.
    for (int i = 0; i < 12; ++i) {
        if (t.text1[i]) Text1[i].setText(*t.text1[i]);
        if (t.text2[i]) Text2[i].setText(*t.text2[i]);
    }
    // Visibility changes only when a value came back, so a fault before the decision leaves the
    // frame as it was.
    if (t.curveFrame) Frame7[0].setVisible(*t.curveFrame);
    if (t.dataFrame) Frame7[1].setVisible(*t.dataFrame);
    return t;
}

void CalculationDialog::close() {
    hide();
    host_.redrawCanvas();
}

}  // namespace talven
