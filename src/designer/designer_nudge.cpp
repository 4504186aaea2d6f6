// Small moves: the arrow keys of the Qt view move one control point by a fixed number of world
// units, as a drag would move it.
#include <exception>
#include <string>

#include "designer/designer.h"
#include "designer/designer_detail.h"
#include "platform/number_text.h"

namespace talven {

using namespace designer_detail;

void Designer::pickPoint(int curve, int point) {
    pickedCurve_ = curve;
    pickedPoint_ = point;
}

bool Designer::nudgePoint(double dx, double dy) {
    const int c = pickedCurve_, i = pickedPoint_;
    if (c < 1 || c > kCurveCount || i < 0 || i >= doc_.ctrlCount[c]) return false;
    // Presses in a row on one point merge into one step.
    Step step(*this, "Nudge point", "nudge " + std::to_string(c) + " " + std::to_string(i));
    if (doc_.activeCurve != c) selectCurve(c);
    doc_.tableUpdating = 1;
    try {
        const double wx = double(view_.toWorldX(doc_.ctrlX[i][c])) + dx;
        const double wy = double(view_.toWorldY(doc_.ctrlY[i][c])) + dy;
        // The point stays on the canvas, where the mouse can still take it.
        const float x =
            clampTo(view_.toCanvasX(static_cast<float>(wx)), doc_.viewLeft, doc_.viewRight);
        const float y =
            clampTo(view_.toCanvasY(static_cast<float>(wy)), doc_.viewTop, doc_.viewBottom);
        doc_.ctrlX[i][c] = x;
        doc_.ctrlY[i][c] = y;
        writeRow(rowOf(c, i), x, y);
        Label_x.setCaption(formatPattern(view_.toWorldX(x), "###0.0##") + " , " +
                           formatPattern(view_.toWorldY(y), "###0.0##"));
        evaluateCurve(c);
        redrawCanvas();
    } catch (const std::exception&) {
        // An evaluation fault ends the move; the point keeps its new place, as in a drag.
    }
    doc_.tableUpdating = 0;
    return true;
}

}  // namespace talven
