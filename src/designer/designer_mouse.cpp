// Mouse editing: adding, dragging, moving, inserting and deleting points, curve selection and
// the edit mode boxes.
#include "designer/designer.h"

#include <cmath>
#include <exception>
#include <optional>

#include "designer/designer_detail.h"
#include "platform/number_text.h"

namespace talven {

using namespace designer_detail;

// ---------------------------------------------------------------------------------------------
// Mouse editing.

void Designer::keyPress(char c) {
    // Pressing q quits at once with no confirmation (unlike exitCommand), first running the
    // beforeQuit hook if one is set.
    if (c == 'q') {
        if (beforeQuit) beforeQuit();
        ui_.quit();
    }
    if (c == kEscapeKey) ui_.requestStop();  // ends a run that can be stopped, if one goes on
}

void Designer::mouseMove(int button, float x, float y) {
    // Every move of one drag, from press to release, belongs to one step: only a move with the
    // left button held in Drag or Move mode takes or moves a point.
    std::optional<Step> step;
    // Bit 1 of button is the left button. The merge key changes only in mouseUp, which bumps
    // dragSession_, so all moves of one press share "drag N" and the next press starts a new step;
    // a plain hover leaves the optional empty and records nothing.
    if ((button & 1) != 0 && (chk_drag.checked() || Chk_move.checked()))
        step.emplace(*this, Chk_move.checked() ? "Move curve" : "Move point",
                     "drag " + std::to_string(dragSession_));
    // While this is set, cellChange ignores cell changes, so rows rewritten below are not read
    // back as typed edits; it is cleared after the try, so a caught fault cannot leave it set.
    doc_.tableUpdating = 1;
    // The grab distances hold on the screen: a magnified display passes them shrunk.
    const float dragDistance = kDragDistance / hitScale_;
    const float nearDistance = kNearDistance / hitScale_;
    try {
        const bool left = (button & 1) != 0;
        // Off the canvas only the pointer changes: the crosshair, the coordinate label and all
        // arming stay as they were.
        if (!doc_.onCanvas(x, y)) {
            ui_.setPointer(Pointer::Arrow);
        } else {
            ui_.setPointer(Pointer::Cross);
            // Crosshair: Line3 becomes a vertical line through x and Line2 a horizontal line
            // through y, each keeping its other ends.
            Line3.setLine(x, Line3.y1(), x, Line3.y2());
            Line2.setLine(Line2.x1(), y, Line2.x2(), y);
            Label_x.setCaption(formatPattern(view_.toWorldX(x), "###0.0##") + " , " +
                               formatPattern(view_.toWorldY(y), "###0.0##"));
            // Until a point is armed, armNearPoint searches for one; once dragArmed is set, the
            // held point (hitCurve, hitPoint) follows the pointer exactly, with no clamping beyond
            // the on-canvas test above.
            if (chk_drag.checked()) {
                if (doc_.dragArmed < 0) {
                    armNearPoint(x, y, dragDistance, Pointer::SizeAll, left);
                } else {
                    const int c = doc_.hitCurve, p = doc_.hitPoint;
                    doc_.ctrlX[p][c] = x;
                    doc_.ctrlY[p][c] = y;
                    writeRow(rowOf(c, p), x, y);
                    evaluateCurve(c);
                    redrawCanvas();
                }
            } else if (chk_remove.checked()) {
                doc_.removeArmed = -1;
                bool found = false;
                for (int i = 1; i <= 2 && !found; ++i) {
                    for (int j = 0; j < doc_.ctrlCount[i]; ++j) {
                        if (std::fabs(x - doc_.ctrlX[j][i]) < nearDistance &&
                            std::fabs(y - doc_.ctrlY[j][i]) < nearDistance) {
                            ui_.setPointer(Pointer::NoDrop);
                            doc_.removeArmed = 1;
                            doc_.hitCurve = static_cast<int16_t>(i);
                            doc_.hitPoint = static_cast<int16_t>(j);
                            found = true;
                            break;
                        }
                    }
                }
            }
            // This is a separate test, not part of the chain above. Each leg from point j-1 to j
            // has a bounding box; a nearly vertical or horizontal leg gets its box widened by
            // nearDistance. Example: with nearDistance 5, a leg (100,50)-(102,200) gives wx 5 and
            // wy 0, so it accepts x in 95..107 and y in 50..200.
            if (Chk_insert.checked()) {
                bool hit = false;
                for (int i = 1; i <= 2 && !hit; ++i) {
                    const int n = doc_.ctrlCount[i];
                    // Curves with fewer than 2 points have no leg, and full curves cannot take
                    // another point. mouseDown also requires at least 3 points.
                    if (n < 2 || n >= kEditLimit) continue;
                    for (int j = 1; j < n; ++j) {
                        const float xa = doc_.ctrlX[j - 1][i], ya = doc_.ctrlY[j - 1][i];
                        const float xb = doc_.ctrlX[j][i], yb = doc_.ctrlY[j][i];
                        const float wx = std::fabs(xa - xb) < nearDistance ? nearDistance : 0;
                        const float wy = std::fabs(ya - yb) < nearDistance ? nearDistance : 0;
                        if (std::fmin(xa, xb) - wx < x && x < std::fmax(xa, xb) + wx &&
                            std::fmin(ya, yb) - wy < y && y < std::fmax(ya, yb) + wy) {
                            ui_.setPointer(Pointer::Arrow);
                            doc_.insertArmed = 1;
                            doc_.hitCurve = static_cast<int16_t>(i);
                            // hitPoint names the leg's end point, which is the slot where
                            // mouseDown places the new point.
                            doc_.hitPoint = static_cast<int16_t>(j);
                            hit = true;
                            break;
                        }
                        // Each leg that misses disarms again and restores the cross, so only a hit
                        // found in the current scan stays armed.
                        doc_.insertArmed = -1;
                        ui_.setPointer(Pointer::Cross);
                    }
                }
            }
            // Move mode arms like Drag mode but with nearDistance. Once armed, every point of the
            // held curve moves by the pointer's offset from the held point, which is read before
            // the loop. Example: held point (100,100) and pointer (110,95) move every point by
            // (+10,-5). Each point is clamped to the view on its own, so points at an edge stop
            // while the rest move on.
            if (Chk_move.checked()) {
                if (doc_.dragArmed < 0) {
                    armNearPoint(x, y, nearDistance, Pointer::Arrow, left);
                } else {
                    const int c = doc_.hitCurve;
                    const float px = doc_.ctrlX[doc_.hitPoint][c];
                    const float py = doc_.ctrlY[doc_.hitPoint][c];
                    for (int k = 0; k < doc_.ctrlCount[c]; ++k) {
                        float nx = doc_.ctrlX[k][c] + (x - px);
                        float ny = doc_.ctrlY[k][c] + (y - py);
                        nx = clampTo(nx, doc_.viewLeft, doc_.viewRight);
                        ny = clampTo(ny, doc_.viewTop, doc_.viewBottom);
                        doc_.ctrlX[k][c] = nx;
                        doc_.ctrlY[k][c] = ny;
                        writeRow(rowOf(c, k), nx, ny);
                    }
                    evaluateCurve(c);
                    redrawCanvas();
                }
            }
        }
    } catch (const std::exception&) {
        // An evaluation fault ends the movement; the points moved so far stay.
    }
    doc_.tableUpdating = 0;
}

// Drag and Move: every point within `distance` of the pointer shows `shape`; with the left button
// down the first such point (curve 1 before curve 2) is held and its curve selected.
void Designer::armNearPoint(float x, float y, float distance, Pointer shape, bool left) {
    // Without the left button the loop runs to the end, possibly setting the shape several times,
    // and nothing is armed; dragArmed stays below 0, so the next move searches again.
    for (int i = 1; i <= 2; ++i) {
        for (int j = 0; j < doc_.ctrlCount[i]; ++j) {
            if (std::fabs(x - doc_.ctrlX[j][i]) < distance &&
                std::fabs(y - doc_.ctrlY[j][i]) < distance) {
                ui_.setPointer(shape);
                if (left) {
                    doc_.dragArmed = 1;
                    doc_.hitCurve = static_cast<int16_t>(i);
                    doc_.hitPoint = static_cast<int16_t>(j);
                    // pickPoint makes this the point nudgePoint moves, and selectCurve brings its
                    // table up.
                    pickPoint(i, j);
                    selectCurve(i);
                    return;
                }
            }
        }
    }
}

// Add and Delete presses get their own step labels; a press in any other mode is labelled "Insert
// point".
void Designer::mouseDown(int, float x, float y) {
    Step step(*this, chk_add.checked()      ? "Add point"
                     : chk_remove.checked() ? "Delete point"
                                            : "Insert point");
    doc_.tableUpdating = 1;
    try {
        if (doc_.onCanvas(x, y)) {
            // Add appends to the active curve at index ctrlCount. Save is enabled by any Add press
            // on the canvas, even when the curve is already full and the press adds nothing.
            if (chk_add.checked()) {
                frame_->mnu_save.setEnabled(true);
                const int a = doc_.activeCurve;
                const int i = doc_.ctrlCount[a];
                if (i < kEditLimit) {
                    doc_.ctrlX[i][a] = x;
                    doc_.ctrlY[i][a] = y;
                    const int r = rowOf(a, i);
                    pts[r].setVisible(true);
                    xct[r].setText(formatPattern(view_.toWorldX(x), "###0.0####"));
                    yct[r].setText(formatPattern(view_.toWorldY(y), "###0.0####"));
                    xct[r].setVisible(true);
                    yct[r].setVisible(true);
                    // The count is raised only after the new row is filled.
                    doc_.ctrlCount[a] = static_cast<int16_t>(i + 1);
                    pickPoint(a, i);
                    // Curves with 1 or 2 points are not evaluated; each curve with 3 or more is
                    // evaluated again and curvesDrawn is set.
                    for (int c = 1; c <= 2; ++c) {
                        if (doc_.ctrlCount[c] > 2) {
                            evaluateCurve(c);
                            doc_.curvesDrawn = 1;
                        }
                    }
                    redrawCanvas();
                    // The new point's marker is drawn after the redraw, so the clear inside
                    // redrawCanvas cannot remove it. The count label then shows the new count.
                    canvas_.circle(x, y, kMarkerRadius, 12);
                    Label7[a - 1].setCaption(plainText(static_cast<float>(doc_.ctrlCount[a])));
                }
            } else if (doc_.hitCurve >= 1) {
                const int h = doc_.hitCurve;
                if (chk_remove.checked() && doc_.removeArmed > 0) {
                    removePoint();
                    // After a delete, selecting the curve again rewrites its table rows; an
                    // emptied curve is handled inside removePoint.
                    if (doc_.ctrlCount[h] > 0) selectCurve(h);
                }
                // n is read after any removal. For an insert, points from the old last index (m-2)
                // down to hitPoint each move up one slot, and then the press position fills
                // hitPoint. Example: with n 4 and hitPoint 2, the count becomes 5, point 3 moves
                // to 4 and point 2 to 3, and the new point goes at 2.
                const int n = doc_.ctrlCount[h];
                if (Chk_insert.checked() && doc_.insertArmed > 0 && n >= 3 && n < kEditLimit) {
                    const int m = n + 1;
                    doc_.ctrlCount[h] = static_cast<int16_t>(m);
                    for (int k = m - 2; k >= doc_.hitPoint; --k) {
                        doc_.ctrlX[k + 1][h] = doc_.ctrlX[k][h];
                        doc_.ctrlY[k + 1][h] = doc_.ctrlY[k][h];
                    }
                    doc_.ctrlX[doc_.hitPoint][h] = x;
                    doc_.ctrlY[doc_.hitPoint][h] = y;
                    pickPoint(h, doc_.hitPoint);
                    insertRefresh();
                    selectCurve(h);
                }
            }
        }
    } catch (const std::exception&) {
        // An evaluation fault ends the press; what changed so far stays.
    }
    doc_.tableUpdating = 0;
}

// hitCurve and hitPoint are kept; only the three arming flags are reset, so the next move must arm
// again.
void Designer::mouseUp(int, float, float) {
    ++dragSession_;
    doc_.dragArmed = doc_.removeArmed = doc_.insertArmed = -1;
}

void Designer::removePoint() {
    try {
        const int a = doc_.hitCurve;
        doc_.activeCurve = static_cast<int16_t>(a);
        // o is the other curve: 3 - a maps 1 to 2 and 2 to 1.
        const int o = 3 - a;
        // A curve of 0 or 1 point is emptied outright: its count becomes 0, slot 0 is zeroed, row
        // 0 is hidden, and the other curve is selected if it has points.
        if (doc_.ctrlCount[a] < 2) {
            doc_.ctrlCount[a] = 0;
            doc_.ctrlX[0][a] = 0;
            doc_.ctrlY[0][a] = 0;
            showRow(rowOf(a, 0), false);
            // The emptied curve's count label would otherwise keep showing 1.
            Label7[a - 1].setCaption(plainText(0.0f));
            redrawCanvas();
            if (doc_.ctrlCount[o] > 0) selectCurve(o);
            return;
        }
        // Otherwise the count drops by one and each point after hitPoint moves down a slot.
        // Example: with 5 points and hitPoint 1, m is 4; points 2, 3 and 4 move to 1, 2 and 3, and
        // the row of index 4 is hidden.
        const int m = doc_.ctrlCount[a] - 1;
        doc_.ctrlCount[a] = static_cast<int16_t>(m);
        for (int i = doc_.hitPoint; i <= m - 1; ++i) {
            doc_.ctrlX[i][a] = doc_.ctrlX[i + 1][a];
            doc_.ctrlY[i][a] = doc_.ctrlY[i + 1][a];
            writeRow(rowOf(a, i), doc_.ctrlX[i][a], doc_.ctrlY[i][a]);
        }
        showRow(rowOf(a, m), false);
        evaluateCurve(a);
        redrawCanvas();
    } catch (const std::exception&) {
        showErrorMessage("remove");
    }
}

// mouseDown has already shifted the arrays and raised the count. Every row from hitPoint on holds
// a moved point, and row n-1 is the only one newly in use, so it alone is shown.
void Designer::insertRefresh() {
    try {
        const int a = doc_.hitCurve;
        doc_.activeCurve = static_cast<int16_t>(a);
        const int n = doc_.ctrlCount[a];
        for (int i = doc_.hitPoint; i < n; ++i)
            writeRow(rowOf(a, i), doc_.ctrlX[i][a], doc_.ctrlY[i][a]);
        showRow(rowOf(a, n - 1), true);
        evaluateCurve(a);
        canvas_.clear();
        redrawCanvas();
    } catch (const std::exception&) {
        showErrorMessage("insert");
    }
}

void Designer::selectCurve(int curve) {
    // Only curves 1 and 2 exist; any other value does nothing.
    if (curve != 1 && curve != 2) return;
    OptionButton& o = Option1[curve - 1];
    // When the button is already selected, selectCurveByIndex is called directly, so the table is
    // refreshed either way.
    if (!o.selected())
        o.setSelected(true);  // runs selectCurveByIndex through its click handler
    else
        selectCurveByIndex(curve - 1);
}

// Only the selected curve's button gets the highlight background; the numbers are colour indices
// passed as they stand.
void Designer::colourCurveButtons(int index) {
    if (index == 0) {
        Option1[0].setBackColor(15);
        Option1[1].setBackColor(7);
        Option1[1].setForeColor(0);
    } else {
        Option1[0].setBackColor(7);
        Option1[1].setBackColor(9);
        Option1[1].setForeColor(15);
    }
}

// index 0 or 1 stands for curve 1 or 2.
void Designer::selectCurveByIndex(int index) {
    doc_.tableUpdating = 1;
    if (frame_->mnu_col.checked()) colourCurveButtons(index);
    const int a = index + 1;
    doc_.activeCurve = static_cast<int16_t>(a);
    Label7[index].setCaption(plainText(static_cast<float>(doc_.ctrlCount[a])));
    // The rows are written while the tag is "0". The tag is left at "1", and cellChange redraws
    // only while it is "0".
    Shape1.setTag("0");
    for (int i = 0; i < doc_.ctrlCount[a]; ++i) {
        const int r = rowOf(a, i);
        showRow(r, true);
        writeRow(r, doc_.ctrlX[i][a], doc_.ctrlY[i][a]);
    }
    Shape1.setTag("1");
    SSTab1.setCurrent(index);
    // With control points hidden, the last point of each curve still gets a marker: the active
    // curve in colour 12, the other in colour 1.
    if (!frame_->mnu_vcp.checked()) {
        const int o = 3 - a;
        if (doc_.ctrlCount[a] > 0) {
            const int l = doc_.ctrlCount[a] - 1;
            canvas_.circle(doc_.ctrlX[l][a], doc_.ctrlY[l][a], kMarkerRadius, 12);
        }
        if (doc_.ctrlCount[o] > 0) {
            const int l = doc_.ctrlCount[o] - 1;
            canvas_.circle(doc_.ctrlX[l][o], doc_.ctrlY[l][o], kMarkerRadius, 1);
        }
    }
    doc_.tableUpdating = 0;
}

void Designer::modeClick(CheckBox& box) {
    // Unchecking a box does nothing, so turning one mode off can leave no mode checked; checking
    // one unchecks the other four.
    if (!box.checked()) return;
    for (int i = 0; i < 5; ++i)
        if (modeBox(i) != &box) modeBox(i)->setChecked(false);
    if (frame_->mnu_col.checked()) {
        for (int i = 0; i < 5; ++i)
            modeBox(i)->setBackColor(modeBox(i) == &box ? kModeColour[i] : 7);
    }
}

}  // namespace talven
