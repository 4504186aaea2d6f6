// The point table and the curve options: typed cells, the count labels, the kind boxes, order
// and tension, "Redraw".
#include "designer/designer.h"

#include <cmath>
#include <exception>

#include "designer/designer_detail.h"
#include "platform/number_text.h"

namespace talven {

using namespace designer_detail;

// ---------------------------------------------------------------------------------------------
// Point table and curve options.

void Designer::cellChange(int row, bool isX) {
    // Changes made while the code fills the table itself are ignored. The merge key is per row and
    // axis, so switching cells starts a new step.
    if (doc_.tableUpdating) return;
    // Keystrokes in one cell merge into one step.
    Step step(*this, "Edit table cell", "cell " + std::to_string(row) + (isX ? " x" : " y"));
    try {
        TextBox& cell = isX ? xct[row] : yct[row];
        // An out-of-range entry is replaced in the cell by the limit and then read back. Example:
        // with worldXMax 10, typing 12 leaves "10" in the cell and stores 10.
        const double v = readNumber(cell.text());
        // Rows 0..12 belong to curve 1 and rows 13..25 to curve 2. Example: row 15 gives curve 2,
        // point 2.
        const int c = row <= 12 ? 1 : 2;
        doc_.activeCurve = static_cast<int16_t>(c);
        const float hi = isX ? doc_.worldXMax : doc_.worldYMax;
        const float lo = isX ? doc_.worldXMin : doc_.worldYMin;
        if (v > hi)
            cell.setText(plainText(hi));
        else if (v < lo)
            cell.setText(plainText(lo));
        const float w = readSingle(cell.text());
        const int i = row - 13 * (c - 1);
        pickPoint(c, i);
        if (isX)
            doc_.ctrlX[i][c] = view_.toCanvasX(w);
        else
            doc_.ctrlY[i][c] = view_.toCanvasY(w);
        // The point is always stored, but the canvas is redrawn only for curves of 3 or more
        // points, and only while Shape1's tag is "0".
        if (doc_.ctrlCount[c] < 3 || Shape1.tag() != "0") return;
        canvas_.clear();
        evaluateCurve(c);
        redrawCanvas();
    } catch (const std::exception&) {
    }
}

void Designer::countLabelChange() {
    const std::string& caption = Label7[doc_.activeCurve - 1].caption();
    // A caption whose leading number is above 3 is proposed as it stands; otherwise "4" is
    // proposed to the onFitPointCount hook.
    const std::string proposal = leadingNumber(caption) > 3 ? caption : std::string("4");
    if (onFitPointCount) onFitPointCount(proposal);
}

void Designer::kindClick(int index) {
    Step step(*this, "Change curve kind");
    try {
        // Checking a kind unchecks the other four; unchecking one can leave none checked.
        if (Check1[index].checked())
            for (int k = 0; k < 5; ++k)
                if (k != index) Check1[k].setChecked(false);
        for (int c = 1; c <= doc_.curveCount; ++c)
            if (doc_.ctrlCount[c] >= 1) evaluateCurve(c);
        redrawCanvas();
    } catch (const std::exception&) {
    }
}

void Designer::applyOrderOrTension() {
    Step step(*this, "Apply order and tension");
    try {
        for (int c = 1; c <= doc_.curveCount; ++c) {
            // Apply needs more than 2 points and marks curves drawn; Redraw below evaluates curves
            // from 2 points and leaves curvesDrawn alone.
            if (doc_.ctrlCount[c] > 2) {
                evaluateCurve(c);
                doc_.curvesDrawn = 1;
            }
        }
        redrawCanvas();
    } catch (const std::exception&) {
    }
}

void Designer::redrawCommand() {
    Step step(*this, "Redraw");
    try {
        canvas_.clear();
        for (int c = 1; c <= doc_.curveCount; ++c)
            if (doc_.ctrlCount[c] > 1) evaluateCurve(c);
        redrawCanvas();
    } catch (const std::exception&) {
    }
}

}  // namespace talven
