// Whole-curve transformations: the two mirrors, the X/Y multipliers and "CLEAR".
#include "designer/designer.h"

#include <cmath>
#include <exception>

#include "designer/designer_detail.h"
#include "platform/number_text.h"

namespace talven {

using namespace designer_detail;

// ---------------------------------------------------------------------------------------------
// Transformations.

void Designer::mirrorToOtherCurve(bool horizontal) {
    Step step(*this, horizontal ? "Horizontal mirror" : "Vertical mirror");
    // Tag "1" stops cell edits from redrawing while the copy is made; it returns to "0" at the end
    // and also in the catch.
    Shape1.setTag("1");
    try {
        const int a = doc_.activeCurve;
        const int b = 3 - a;
        // The target becomes active, so selectCurve(a) below switches back to the source. Its old
        // rows are hidden before its count is overwritten.
        doc_.activeCurve = static_cast<int16_t>(b);
        for (int i = 0; i < doc_.ctrlCount[b]; ++i) showRow(rowOf(b, i), false);
        const int n = doc_.ctrlCount[a];
        doc_.ctrlCount[b] = static_cast<int16_t>(n);
        // The mirrored point is stored from its exact coordinates, clamped to the world limits
        // as the table would clamp it; the cells show the stored values.
        for (int i = 0; i < n; ++i) {
            const float wx = view_.toWorldX(doc_.ctrlX[i][a]);
            const float wy = view_.toWorldY(doc_.ctrlY[i][a]);
            // A horizontal mirror negates y and a vertical one negates x, each clamped to the
            // world limits. Example: horizontal, (2, 3) becomes (2, -3), or (2, -2) if worldYMin
            // is -2.
            const float mx = clampTo(horizontal ? wx : -wx, doc_.worldXMin, doc_.worldXMax);
            const float my = clampTo(horizontal ? -wy : wy, doc_.worldYMin, doc_.worldYMax);
            // The coordinate the mirror keeps is copied as a canvas value, avoiding a
            // world-to-canvas round trip, unless clamping changed it.
            doc_.ctrlX[i][b] = (horizontal && mx == wx) ? doc_.ctrlX[i][a] : view_.toCanvasX(mx);
            doc_.ctrlY[i][b] = (!horizontal && my == wy) ? doc_.ctrlY[i][a] : view_.toCanvasY(my);
            const int r = rowOf(b, i);
            // The caller's tableUpdating value is restored after each row, so these text writes
            // never reach cellChange.
            const int16_t guard = doc_.tableUpdating;
            doc_.tableUpdating = 1;
            xct[r].setText(plainText(mx));
            yct[r].setText(plainText(my));
            doc_.tableUpdating = guard;
            showRow(r, true);
        }
        chk_drag.setChecked(false);
        for (int c = 1; c <= doc_.curveCount; ++c)
            if (doc_.ctrlCount[c] > 2) evaluateCurve(c);
        // A mirrored curve of fewer than 3 points must not keep showing its former shape.
        if (n == 0) {
            for (int i = 0; i <= doc_.segments; ++i) doc_.curveX[i][b] = doc_.curveY[i][b] = 0;
        } else if (n <= 2) {
            evaluateCurve(b);
        }
        redrawCanvas();
        // The count label is rewritten only for counts below 13.
        if (doc_.ctrlCount[b] < 13)
            Label7[b - 1].setCaption(plainText(static_cast<float>(doc_.ctrlCount[b])));
        selectCurve(a);
        Shape1.setTag("0");
    } catch (const std::exception&) {
        Shape1.setTag("0");
    }
}

void Designer::multiplyCommand() {
    try {
        doc_.scaleX = readSingle(txt_xscale.text());
        doc_.scaleY = readSingle(txt_yscale.text());
        applyMultipliers();
    } catch (const std::exception&) {
    }
}

// The first pass only checks: any scaled point outside the world limits resets that factor to 1
// and reddens its field. fx uses 1 and fy uses 10, so the sum names the failing axis: 1 for X, 10
// for Y, 11 for both. Nothing moves unless every point passes.
void Designer::applyMultipliers() {
    Step step(*this, "Apply multipliers");
    doc_.tableUpdating = 1;
    try {
        int fx = 0, fy = 0;
        for (int c = 1; c <= doc_.curveCount; ++c) {
            for (int i = 0; i < doc_.ctrlCount[c]; ++i) {
                const float wx = view_.toWorldX(doc_.ctrlX[i][c]);
                const float wy = view_.toWorldY(doc_.ctrlY[i][c]);
                const float sx = checkedProduct(wx, doc_.scaleX);
                const float sy = checkedProduct(wy, doc_.scaleY);
                if (sx > doc_.worldXMax || sx < doc_.worldXMin) {
                    doc_.scaleX = 1;
                    txt_xscale.setForeColor(12);
                    fx = 1;
                }
                if (sy > doc_.worldYMax || sy < doc_.worldYMin) {
                    doc_.scaleY = 1;
                    txt_yscale.setForeColor(12);
                    fy = 10;
                }
            }
        }
        if (fx + fy == 0) {
            for (int c = 1; c <= doc_.curveCount; ++c) {
                for (int i = 0; i < doc_.ctrlCount[c]; ++i) {
                    const float wx = checkedProduct(view_.toWorldX(doc_.ctrlX[i][c]), doc_.scaleX);
                    const float wy = checkedProduct(view_.toWorldY(doc_.ctrlY[i][c]), doc_.scaleY);
                    doc_.ctrlX[i][c] = view_.toCanvasX(wx);
                    doc_.ctrlY[i][c] = view_.toCanvasY(wy);
                    // Only the active curve's rows are rewritten, since only its table is shown.
                    if (c == doc_.activeCurve)
                        writeRow(rowOf(c, i), doc_.ctrlX[i][c], doc_.ctrlY[i][c]);
                }
            }
            // Every curve is evaluated here, whatever its count.
            for (int c = 1; c <= doc_.curveCount; ++c) evaluateCurve(c);
            redrawCanvas();
        } else {
            const char* what = fx + fy == 1    ? "X factor is too big"
                               : fx + fy == 10 ? "Y factor is too big"
                                               : "X and Y factors are too big";
            ui_.messageBox(std::string(" Cannot resize the curve, ") + what,
                           "Multiplication factors", msg::kExclamation);
        }
    } catch (const std::exception&) {
    }
    doc_.tableUpdating = 0;
}

void Designer::clearCurves() {
    Step step(*this, "Clear curves");
    try {
        // With both curves already empty the reset is skipped, but the clear, the switch to Add
        // mode and the redraw below still run.
        if (doc_.ctrlCount[1] > 0 || doc_.ctrlCount[2] > 0) {
            doc_.ctrlCount[1] = doc_.ctrlCount[2] = 0;
            doc_.curvesDrawn = 0;
            frame_->mnu_savbez.setEnabled(false);
            frame_->mnu_save.setEnabled(false);
            selectCurve(1);
            Label7[0].setCaption("0");
            Label7[1].setCaption("0");
            for (int r = 0; r < 26; ++r) showRow(r, false);
            for (int i = 0; i <= kSegments; ++i)
                for (int c = 1; c <= kCurveCount; ++c) doc_.curveX[i][c] = doc_.curveY[i][c] = 0;
            doc_.scaleX = doc_.scaleY = 1;
            txt_xscale.setText("1");
            txt_yscale.setText("1");
            // The home zoom and axes come back only when dataLoaded is not 1.
            if (doc_.dataLoaded != 1 && doc_.zoom != 1) {
                setZoom(1);
                setAxes(doc_.homeOriginX, doc_.homeOriginY);
            }
            if (onClearAirfoil) onClearAirfoil();
            Shape1.setTag("0");
            doc_.tableUpdating = 0;
        }
    } catch (const std::exception&) {
    }
    canvas_.clear();
    // Add mode is always left on. When it is already checked, modeClick is called directly to
    // uncheck the others and recolour.
    if (chk_add.checked())
        modeClick(chk_add);
    else
        chk_add.setChecked(true);
    redrawCanvas();
}

}  // namespace talven
