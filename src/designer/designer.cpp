#include "designer/designer.h"

#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>

#include "platform/number_text.h"

namespace talven {

namespace {

// Grab distances of the mouse editor, in twips.
constexpr float kDragDistance = 50;
constexpr float kNearDistance = 35;
constexpr float kMarkerRadius = 25;
// Add stops at this many points; Insert works from 3 points up to one below it.
constexpr int kEditLimit = 12;

// Background colour of each edit mode box (Add, Drag, Delete, Insert, Move) while checked and
// "Colored check" is on.
constexpr int kModeColour[5] = {10, 11, 13, 14, 11};

// The number at the start of a text. A number beyond the range of a double, or of a single when
// it is to be stored as one, is an overflow: the handler reading it stops there.
double readNumber(const std::string& text) {
    bool overflow = false;
    const double v = leadingNumber(text, &overflow);
    if (overflow || std::isnan(v)) throw std::overflow_error("Overflow");
    return v;
}

float readSingle(const std::string& text) {
    const double v = readNumber(text);
    if (std::fabs(v) > std::numeric_limits<float>::max()) throw std::overflow_error("Overflow");
    return static_cast<float>(v);
}

// A single product that leaves the single range is an overflow.
float checkedProduct(float a, float b) {
    const float p = a * b;
    if (!std::isfinite(p)) throw std::overflow_error("Overflow");
    return p;
}

float clampTo(float v, float lo, float hi) {
    if (v > hi) return hi;
    if (v < lo) return lo;
    return v;
}

}  // namespace

Designer::Designer(Canvas& canvas, Ui& ui, MainFrame* frame)
    : WindowModel("Form1", "   Bezier Curve Designer"), canvas_(canvas), ui_(ui) {
    if (!frame) {
        ownFrame_ = std::make_unique<MainFrame>();
        frame = ownFrame_.get();
    }
    frame_ = frame;
    layout();
    connect();
    initialise();
}

Designer::~Designer() = default;

// ---------------------------------------------------------------------------------------------
// Layout: every control at its place in twips, registered in creation order.

void Designer::layout() {
    backColor = 15;
    geometry = {0, 0, 12090, 7890};

    Shape1.geometry = {120, 108, 8292, 7572};
    Shape1.setTag("0");
    add(Shape1);
    line_x0.setLine(4245, 180, 4245, 7650);
    line_y0.setLine(120, 3930, 8370, 3930);
    add(line_x0);
    add(line_y0);
    Line2.setLine(135, 3894, 345, 3894);
    Line3.setLine(4266, 7410, 4266, 7665);
    add(Line2);
    add(Line3);

    Frame2.geometry = {8619, 126, 1092, 4272};
    add(Frame2);
    for (int i = 0; i < 5; ++i) {
        Check1[i].geometry = {120, 630 + 270 * i, 900, 255};
        Check1[i].parent = &Frame2;
        add(Check1[i]);
    }
    lbl_order.geometry = {120, 2040, 540, 255};
    lbl_order.parent = &Frame2;
    add(lbl_order);
    Text1.geometry = {660, 2000, 360, 285};
    Text1.parent = &Frame2;
    add(Text1);
    lbl_tension.geometry = {120, 2370, 540, 255};
    lbl_tension.parent = &Frame2;
    add(lbl_tension);
    Text2.geometry = {660, 2330, 360, 285};
    Text2.parent = &Frame2;
    add(Text2);

    // The curve buttons and the edit modes sit over the draw mode frame, placed in the window.
    Option1[0].geometry = {8760, 288, 900, 210};
    Option1[1].geometry = {8760, 504, 900, 210};
    // The option buttons and the mode boxes have the button face's light grey.
    for (auto& o : Option1) {
        o.setBackColor(7);
        o.group = {&Option1[0], &Option1[1]};
        add(o);
    }
    chk_add.geometry = {8736, 2904, 855, 255};
    chk_drag.geometry = {8748, 3144, 855, 255};
    chk_remove.geometry = {8748, 3444, 855, 255};
    Chk_insert.geometry = {8736, 3732, 855, 255};
    Chk_move.geometry = {8736, 4008, 855, 255};
    for (int i = 0; i < 5; ++i) {
        modeBox(i)->setBackColor(7);
        add(*modeBox(i));
    }

    SSTab1.geometry = {9768, 156, 2160, 4320};
    add(SSTab1);
    for (int page = 0; page < 2; ++page) {
        talven::Frame& f = Frame4[page];
        f.geometry = {45, 360, 2070, 3900};
        f.parent = &SSTab1;
        f.parentPage = page;
        add(f);
        Label1[page].geometry = {75, 150, 1560, 240};
        Label1[page].parent = &f;
        add(Label1[page]);
        Label7[page].geometry = {1635, 150, 375, 240};
        Label7[page].parent = &f;
        add(Label7[page]);
        Label15[page].geometry = {840, 390, 1140, 210};
        Label15[page].parent = &f;
        add(Label15[page]);
        for (int k = 0; k < 13; ++k) {
            int r = k + 13 * page;
            int top = 600 + 240 * k;
            pts[r].geometry = {75, top, 375, 270};
            pts[r].alignRight = true;
            pts[r].parent = &f;
            if (k == 12) pts[r].setForeColor(12);
            xct[r].geometry = {585, top, 615, 270};
            xct[r].parent = &f;
            xct[r].setText("0");
            yct[r].geometry = {1305, top, 615, 270};
            yct[r].parent = &f;
            yct[r].setText("0");
            add(pts[r]);
            add(xct[r]);
            add(yct[r]);
        }
    }

    Frame3.geometry = {8655, 4440, 3270, 2700};
    add(Frame3);
    struct Place {
        Button* b;
        Geometry g;
        const char* tip;
        const char* icon;
    };
    const Place places[] = {
        {&SSCommand14[0], {180, 420, 420, 435}, "Open control points", "open"},
        {&SSCommand14[2], {600, 420, 420, 435}, "Save control points", "save"},
        {&SSCommand14[1], {1095, 420, 420, 435}, "Open data file", "opendata"},
        {&SSCommand14[3], {1515, 420, 420, 435}, "Save Bezier curve as data file", "savedata"},
        {&SSCommand1[0], {1995, 420, 420, 435}, "Launch NOTEPAD", "notepad"},
        {&SSCommand1[1], {2415, 420, 420, 435}, "Launch CALCULATOR", "calculator"},
        {&SSCommand4, {180, 1005, 420, 420}, "Redraw", "redraw"},
        {&SSCommand5, {600, 1005, 840, 420}, "Clear Bezier curves", ""},
        {&SSCommand13, {1545, 1020, 435, 405}, "Show/Hide Bezier curves", "showcurves"},
        {&SSCommand11, {1980, 1020, 420, 405}, "Show/Hide control points", "showpoints"},
        {&SSCommand12, {2400, 1020, 420, 405}, "Show/Hide data points", "showdata"},
        {&SSCommand2, {180, 1425, 420, 420}, "Horizontal mirror Bezier curve", "hmirror"},
        {&SSCommand3, {600, 1425, 420, 420}, "Vertical mirror Bezier curve", "vmirror"},
        {&SSCommand6, {1020, 1425, 420, 420}, "Apply X Y-multiplier to Bezier curves", "multiply"},
        {&SSCommand10, {180, 1935, 435, 435}, "Find machine EPS", ""},
        {&SSCommand1[3], {615, 1935, 420, 435}, "Calculate curve properties", "properties"},
        {&SSCommand1[2], {1035, 1935, 420, 435}, "Fit Bezier curve to data points", "fit"},
        {&SSCommand7, {1545, 1935, 420, 435}, "Draw NACA airfoil section", "naca"},
        {&SSCommand8, {1965, 1935, 420, 435}, "Test : Flow optimization", "flow"},
        {&SSCommand9, {2385, 1935, 420, 435}, "Test : Grid generation", "grid"},
    };
    for (const Place& p : places) {
        p.b->geometry = p.g;
        p.b->parent = &Frame3;
        p.b->tip = p.tip;
        p.b->icon = p.icon;
        add(*p.b);
    }
    txt_xscale.geometry = {1545, 1470, 615, 330};
    txt_xscale.tip = "X-multiplier";
    txt_xscale.parent = &Frame3;
    add(txt_xscale);
    txt_yscale.geometry = {2190, 1470, 630, 330};
    txt_yscale.tip = "Y-multiplier";
    txt_yscale.parent = &Frame3;
    add(txt_yscale);
    // The commands of the tools that plug in later stay disabled until they are wired.
    for (Button* b : {&SSCommand14[0], &SSCommand14[1], &SSCommand14[2], &SSCommand14[3],
                      &SSCommand1[2], &SSCommand1[3], &SSCommand7, &SSCommand8, &SSCommand9})
        b->setEnabled(false);

    SSPanel1.geometry = {8655, 7230, 3252, 540};
    add(SSPanel1);
    Label_x.geometry = {90, 45, 3075, 255};
    Label_x.parent = &SSPanel1;
    add(Label_x);
    Shape2.geometry = {90, 330, 2, 150};
    Shape2.parent = &SSPanel1;
    Shape2.setVisible(false);
    add(Shape2);
    // Shown only while a run that can be stopped goes on.
    cmd_stop.geometry = {2490, 30, 690, 270};
    cmd_stop.parent = &SSPanel1;
    cmd_stop.setVisible(false);
    add(cmd_stop);
}

// ---------------------------------------------------------------------------------------------
// Handlers of the controls.

void Designer::connect() {
    for (int i = 0; i < 2; ++i) Option1[i].onClick = [this, i] { selectCurveByIndex(i); };
    for (int i = 0; i < 5; ++i) {
        Check1[i].onClick = [this, i] { kindClick(i); };
        CheckBox* box = modeBox(i);
        box->onClick = [this, box] { modeClick(*box); };
    }
    Text1.onDoubleClick = [this] { applyOrderOrTension(); };
    Text2.onDoubleClick = [this] { applyOrderOrTension(); };
    for (int r = 0; r < 26; ++r) {
        xct[r].onChange = [this, r] { cellChange(r, true); };
        yct[r].onChange = [this, r] { cellChange(r, false); };
    }
    for (auto& l : Label7) l.onChange = [this] { countLabelChange(); };

    // Tips: the status line tells what the control under the pointer does.
    for (Control* c : controls()) {
        if (c->parent == &Frame3 && !c->tip.empty()) {
            std::string tip = c->tip;
            c->onMouseMove = [this, tip] { Label_x.setCaption(tip); };
        }
    }
    Frame3.onMouseMove = [this] { Label_x.setCaption(" "); };

    SSCommand1[0].onClick = [this] { editDataFile(); };
    SSCommand1[1].onClick = [this] { launchCalculator(); };
    SSCommand4.onClick = [this] { redrawCommand(); };
    SSCommand5.onClick = [this] { clearCurves(); };
    SSCommand13.onClick = [this] { toggleView(ViewSwitch::Curves); };
    SSCommand11.onClick = [this] { toggleView(ViewSwitch::ControlPoints); };
    SSCommand12.onClick = [this] { toggleView(ViewSwitch::DataPlot); };
    SSCommand2.onClick = [this] { mirrorToOtherCurve(true); };
    SSCommand3.onClick = [this] { mirrorToOtherCurve(false); };
    SSCommand6.onClick = [this] { multiplyCommand(); };
    SSCommand10.onClick = [this] { findMachineEps(); };
    cmd_stop.onClick = [this] { ui_.requestStop(); };
    txt_xscale.onChange = [this] { txt_xscale.setForeColor(0); };
    txt_yscale.onChange = [this] { txt_yscale.setForeColor(0); };
}

void Designer::initialise() {
    doc_ = CurveSet{};
    doc_.viewLeft = static_cast<float>(Shape1.geometry.left);
    doc_.viewRight = static_cast<float>(Shape1.geometry.left + Shape1.geometry.width);
    doc_.viewTop = static_cast<float>(Shape1.geometry.top);
    doc_.viewBottom = static_cast<float>(Shape1.geometry.top + Shape1.geometry.height);
    doc_.homeOriginX = (doc_.viewRight + doc_.viewLeft) / 2;
    doc_.homeOriginY = (doc_.viewBottom + doc_.viewTop) / 2;
    setAxes(doc_.homeOriginX, doc_.homeOriginY);
    for (int i = 0; i < 26; ++i) {
        pts[i].setCaption(plainText(static_cast<float>(i <= 12 ? i + 1 : i - 12)));
        showRow(i, false);
    }
}

void Designer::load() {
    doc_.zoom = 1;
    showAbout();
}

CheckBox* Designer::modeBox(int i) {
    CheckBox* boxes[5] = {&chk_add, &chk_drag, &chk_remove, &Chk_insert, &Chk_move};
    return boxes[i];
}

void Designer::showRow(int row, bool visible) {
    pts[row].setVisible(visible);
    xct[row].setVisible(visible);
    yct[row].setVisible(visible);
}

// Writes the world coordinates of canvas point (cx, cy) into a table row.
void Designer::writeRow(int row, float cx, float cy) {
    xct[row].setText(plainText(view_.toWorldX(cx)));
    yct[row].setText(plainText(view_.toWorldY(cy)));
}

// ---------------------------------------------------------------------------------------------
// Drawing.

void Designer::redrawCanvas() {
    try {
        canvas_.clear();
        drawControlPolygons();
        if (frame_->mnu_vshape.checked() && dataPlotPainter_) dataPlotPainter_();
        if (frame_->mnu_vbez.checked())
            for (int c = 1; c <= doc_.curveCount; ++c) drawCurve(c);
        if (airfoilPainter_) airfoilPainter_();
    } catch (const std::exception&) {
        // What was painted so far stays.
    }
}

void Designer::drawControlPolygons() {
    if ((doc_.ctrlCount[1] == 0 && doc_.ctrlCount[2] == 0) || !frame_->mnu_vcp.checked()) return;
    const bool legs = frame_->mnu_vcl.checked();
    for (int c = 1; c <= doc_.curveCount; ++c) {
        const int n = doc_.ctrlCount[c];
        if (n < 2) continue;
        for (int j = 1; j < n; ++j) {
            canvas_.circle(doc_.ctrlX[j - 1][c], doc_.ctrlY[j - 1][c], kMarkerRadius, c);
            if (legs)
                canvas_.line(doc_.ctrlX[j - 1][c], doc_.ctrlY[j - 1][c], doc_.ctrlX[j][c],
                             doc_.ctrlY[j][c], 3 * c);
        }
        canvas_.circle(doc_.ctrlX[n - 1][c], doc_.ctrlY[n - 1][c], kMarkerRadius, c);
    }
}

void Designer::drawCurve(int c) {
    for (int i = 1; i <= doc_.segments; ++i)
        canvas_.line(doc_.curveX[i - 1][c], doc_.curveY[i - 1][c], doc_.curveX[i][c],
                     doc_.curveY[i][c], 9 * c - 9);
}

// ---------------------------------------------------------------------------------------------
// Evaluation.

EvalInputs Designer::evalInputs() const {
    EvalInputs in;
    in.kinds.bezier = Check1[0].checked();
    in.kinds.lagrange = Check1[1].checked();
    in.kinds.bspline = Check1[2].checked();
    in.kinds.nspline = Check1[3].checked();
    in.kinds.tspline = Check1[4].checked();
    in.orderText = Text1.text();
    in.tensionText = Text2.text();
    in.dragOrMove = chk_drag.checked() || Chk_move.checked();
    return in;
}

void Designer::evaluateCurve(int curve) {
    EvalOutcome out = talven::evaluateCurve(doc_, curve, evalInputs());
    if (out.orderText) Text1.setText(*out.orderText);
    if (out.enableSaveCurves) frame_->mnu_savbez.setEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Mouse editing.

void Designer::keyPress(char c) {
    if (c == 'q') ui_.quit();
    if (c == kEscapeKey) ui_.requestStop();  // ends a run that can be stopped, if one goes on
}

void Designer::mouseMove(int button, float x, float y) {
    doc_.tableUpdating = 1;
    try {
        const bool left = (button & 1) != 0;
        if (!doc_.onCanvas(x, y)) {
            ui_.setPointer(Pointer::Arrow);
        } else {
            ui_.setPointer(Pointer::Cross);
            Line3.setLine(x, Line3.y1(), x, Line3.y2());
            Line2.setLine(Line2.x1(), y, Line2.x2(), y);
            Label_x.setCaption(formatPattern(view_.toWorldX(x), "###0.0##") + " , " +
                               formatPattern(view_.toWorldY(y), "###0.0##"));
            if (chk_drag.checked()) {
                if (doc_.dragArmed < 0) {
                    armNearPoint(x, y, kDragDistance, Pointer::SizeAll, left);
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
                        if (std::fabs(x - doc_.ctrlX[j][i]) < kNearDistance &&
                            std::fabs(y - doc_.ctrlY[j][i]) < kNearDistance) {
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
            if (Chk_insert.checked()) {
                bool hit = false;
                for (int i = 1; i <= 2 && !hit; ++i) {
                    const int n = doc_.ctrlCount[i];
                    if (n < 2 || n >= kEditLimit) continue;
                    for (int j = 1; j < n; ++j) {
                        const float xa = doc_.ctrlX[j - 1][i], ya = doc_.ctrlY[j - 1][i];
                        const float xb = doc_.ctrlX[j][i], yb = doc_.ctrlY[j][i];
                        const float wx = std::fabs(xa - xb) < kNearDistance ? kNearDistance : 0;
                        const float wy = std::fabs(ya - yb) < kNearDistance ? kNearDistance : 0;
                        if (std::fmin(xa, xb) - wx < x && x < std::fmax(xa, xb) + wx &&
                            std::fmin(ya, yb) - wy < y && y < std::fmax(ya, yb) + wy) {
                            ui_.setPointer(Pointer::Arrow);
                            doc_.insertArmed = 1;
                            doc_.hitCurve = static_cast<int16_t>(i);
                            doc_.hitPoint = static_cast<int16_t>(j);
                            hit = true;
                            break;
                        }
                        doc_.insertArmed = -1;
                        ui_.setPointer(Pointer::Cross);
                    }
                }
            }
            if (Chk_move.checked()) {
                if (doc_.dragArmed < 0) {
                    armNearPoint(x, y, kNearDistance, Pointer::Arrow, left);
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
    for (int i = 1; i <= 2; ++i) {
        for (int j = 0; j < doc_.ctrlCount[i]; ++j) {
            if (std::fabs(x - doc_.ctrlX[j][i]) < distance &&
                std::fabs(y - doc_.ctrlY[j][i]) < distance) {
                ui_.setPointer(shape);
                if (left) {
                    doc_.dragArmed = 1;
                    doc_.hitCurve = static_cast<int16_t>(i);
                    doc_.hitPoint = static_cast<int16_t>(j);
                    selectCurve(i);
                    return;
                }
            }
        }
    }
}

void Designer::mouseDown(int, float x, float y) {
    doc_.tableUpdating = 1;
    try {
        if (doc_.onCanvas(x, y)) {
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
                    doc_.ctrlCount[a] = static_cast<int16_t>(i + 1);
                    for (int c = 1; c <= 2; ++c) {
                        if (doc_.ctrlCount[c] > 2) {
                            evaluateCurve(c);
                            doc_.curvesDrawn = 1;
                        }
                    }
                    redrawCanvas();
                    canvas_.circle(x, y, kMarkerRadius, 12);
                    Label7[a - 1].setCaption(plainText(static_cast<float>(doc_.ctrlCount[a])));
                }
            } else if (doc_.hitCurve >= 1) {
                const int h = doc_.hitCurve;
                if (chk_remove.checked() && doc_.removeArmed > 0) {
                    removePoint();
                    if (doc_.ctrlCount[h] > 0) selectCurve(h);
                }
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

void Designer::mouseUp(int, float, float) {
    doc_.dragArmed = doc_.removeArmed = doc_.insertArmed = -1;
}

void Designer::removePoint() {
    try {
        const int a = doc_.hitCurve;
        doc_.activeCurve = static_cast<int16_t>(a);
        const int o = 3 - a;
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
    if (curve != 1 && curve != 2) return;
    OptionButton& o = Option1[curve - 1];
    if (!o.selected())
        o.setSelected(true);  // runs selectCurveByIndex through its click handler
    else
        selectCurveByIndex(curve - 1);
}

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

void Designer::selectCurveByIndex(int index) {
    doc_.tableUpdating = 1;
    if (frame_->mnu_col.checked()) colourCurveButtons(index);
    const int a = index + 1;
    doc_.activeCurve = static_cast<int16_t>(a);
    Label7[index].setCaption(plainText(static_cast<float>(doc_.ctrlCount[a])));
    Shape1.setTag("0");
    for (int i = 0; i < doc_.ctrlCount[a]; ++i) {
        const int r = rowOf(a, i);
        showRow(r, true);
        writeRow(r, doc_.ctrlX[i][a], doc_.ctrlY[i][a]);
    }
    Shape1.setTag("1");
    SSTab1.setCurrent(index);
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
    if (!box.checked()) return;
    for (int i = 0; i < 5; ++i)
        if (modeBox(i) != &box) modeBox(i)->setChecked(false);
    if (frame_->mnu_col.checked()) {
        for (int i = 0; i < 5; ++i)
            modeBox(i)->setBackColor(modeBox(i) == &box ? kModeColour[i] : 7);
    }
}

// ---------------------------------------------------------------------------------------------
// Point table and curve options.

void Designer::cellChange(int row, bool isX) {
    if (doc_.tableUpdating) return;
    try {
        TextBox& cell = isX ? xct[row] : yct[row];
        const double v = readNumber(cell.text());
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
        if (isX)
            doc_.ctrlX[i][c] = view_.toCanvasX(w);
        else
            doc_.ctrlY[i][c] = view_.toCanvasY(w);
        if (doc_.ctrlCount[c] < 3 || Shape1.tag() != "0") return;
        canvas_.clear();
        evaluateCurve(c);
        redrawCanvas();
    } catch (const std::exception&) {
    }
}

void Designer::countLabelChange() {
    const std::string& caption = Label7[doc_.activeCurve - 1].caption();
    const std::string proposal = leadingNumber(caption) > 3 ? caption : std::string("4");
    if (onFitPointCount) onFitPointCount(proposal);
}

void Designer::kindClick(int index) {
    try {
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
    try {
        for (int c = 1; c <= doc_.curveCount; ++c) {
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
    try {
        canvas_.clear();
        for (int c = 1; c <= doc_.curveCount; ++c)
            if (doc_.ctrlCount[c] > 1) evaluateCurve(c);
        redrawCanvas();
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------------------------------------
// Transformations.

void Designer::mirrorToOtherCurve(bool horizontal) {
    Shape1.setTag("1");
    try {
        const int a = doc_.activeCurve;
        const int b = 3 - a;
        doc_.activeCurve = static_cast<int16_t>(b);
        for (int i = 0; i < doc_.ctrlCount[b]; ++i) showRow(rowOf(b, i), false);
        const int n = doc_.ctrlCount[a];
        doc_.ctrlCount[b] = static_cast<int16_t>(n);
        // The mirrored point is stored from its exact coordinates, clamped to the world limits
        // as the table would clamp it; the cells show the stored values.
        for (int i = 0; i < n; ++i) {
            const float wx = view_.toWorldX(doc_.ctrlX[i][a]);
            const float wy = view_.toWorldY(doc_.ctrlY[i][a]);
            const float mx = clampTo(horizontal ? wx : -wx, doc_.worldXMin, doc_.worldXMax);
            const float my = clampTo(horizontal ? -wy : wy, doc_.worldYMin, doc_.worldYMax);
            doc_.ctrlX[i][b] = (horizontal && mx == wx) ? doc_.ctrlX[i][a] : view_.toCanvasX(mx);
            doc_.ctrlY[i][b] = (!horizontal && my == wy) ? doc_.ctrlY[i][a] : view_.toCanvasY(my);
            const int r = rowOf(b, i);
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

void Designer::applyMultipliers() {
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
                    if (c == doc_.activeCurve)
                        writeRow(rowOf(c, i), doc_.ctrlX[i][c], doc_.ctrlY[i][c]);
                }
            }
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
    try {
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
    if (chk_add.checked())
        modeClick(chk_add);
    else
        chk_add.setChecked(true);
    redrawCanvas();
}

// ---------------------------------------------------------------------------------------------
// Menu commands that belong to the designer.

void Designer::exitCommand() {
    if (ui_.messageBox(" Really want to exit ?", "Exit", msg::kYesNo + msg::kQuestion) ==
        button::kYes)
        ui_.quit();
}

// Without a remembered file there is nothing to open: no editor is started.
void Designer::editBezFile() {
    if (!frame_->bezFileName.empty()) ui_.openInTextEditor(frame_->bezFileName);
}

void Designer::editDataFile() {
    if (!frame_->dataFileName.empty()) ui_.openInTextEditor(frame_->dataFileName);
}

void Designer::launchCalculator() {
    ui_.startCalculator();
}

MenuItem& Designer::viewItem(ViewSwitch which) const {
    switch (which) {
        case ViewSwitch::Curves:
            return frame_->mnu_vbez;
        case ViewSwitch::ControlLines:
            return frame_->mnu_vcl;
        case ViewSwitch::ControlPoints:
            return frame_->mnu_vcp;
        case ViewSwitch::DataPlot:
            return frame_->mnu_vshape;
        case ViewSwitch::Axes:
            break;
    }
    return frame_->mnu_axis;
}

void Designer::toggleView(ViewSwitch which) {
    MenuItem& item = viewItem(which);
    const bool on = !item.checked();
    item.setChecked(on);
    if (which == ViewSwitch::Axes) {
        line_x0.setVisible(on);
        line_y0.setVisible(on);
        return;
    }
    Button* b = which == ViewSwitch::Curves          ? &SSCommand13
                : which == ViewSwitch::ControlPoints ? &SSCommand11
                : which == ViewSwitch::DataPlot      ? &SSCommand12
                                                     : nullptr;
    if (b) b->setCaption(on ? "" : " x ");
    redrawCanvas();
}

void Designer::coloredCheck() {
    MenuItem& col = frame_->mnu_col;
    if (col.checked()) {
        col.setChecked(false);
        for (int i = 0; i < 5; ++i) modeBox(i)->setBackColor(7);
        Option1[0].setBackColor(7);
        Option1[1].setBackColor(7);
        Option1[1].setForeColor(0);
    } else {
        col.setChecked(true);
        for (int i = 0; i < 5; ++i)
            if (modeBox(i)->checked()) modeBox(i)->setBackColor(kModeColour[i]);
        if (Option1[0].selected()) {
            Option1[0].setBackColor(15);
        } else {
            Option1[1].setBackColor(9);
            Option1[1].setForeColor(15);
        }
    }
}

void Designer::findMachineEps() {
    const double e = machineEpsilon();
    const double k = roundHalfEven(std::log(e) / std::log(10.0));
    ui_.messageBox("Machine EPS = 10^(" + formatPattern(k, "####") + ")", "EPS", msg::kOkOnly);
}

void Designer::showErrorMessage(const std::string& name) {
    ui_.messageBox("Error in sub : " + name, "Error", msg::kExclamation);
}

void Designer::showFileError() {
    ui_.messageBox("Invalid file format or data out of range", "File error", msg::kExclamation);
}

void Designer::showAbout() {
    ui_.messageBox(aboutText, "About TALVEN", msg::kInformation);
}

// ---------------------------------------------------------------------------------------------
// The rest of DesignerHost.

void Designer::setAxes(float originX, float originY) {
    view_.originX = originX;
    view_.originY = originY;
    line_x0.setLine(originX, line_x0.y1(), originX, line_x0.y2());
    line_y0.setLine(line_y0.x1(), originY, line_y0.x2(), originY);
}

void Designer::setZoom(float zoom) {
    doc_.zoom = zoom;
    view_.setMappingZoom(zoom);
}

void Designer::setStatus(const std::string& text) {
    Label_x.setCaption(text);
    ui_.flush();
}

void Designer::setProgress(bool visible, int widthTwips) {
    Shape2.setWidth(widthTwips);
    Shape2.setVisible(visible);
    ui_.flush();
}

void Designer::setStoppable(bool on) {
    cmd_stop.setVisible(on);
    ui_.setStoppable(on);
    ui_.flush();
}

void Designer::clickViewSwitch(ViewSwitch which, bool markFirst) {
    viewItem(which).setChecked(markFirst);
    toggleView(which);
}

void Designer::showTableTab(int curve) {
    SSTab1.setCurrent(curve - 1);
}

void Designer::setBusy(bool busy) {
    ui_.setPointer(busy ? Pointer::Hourglass : Pointer::Default);
    ui_.flush();
}

MenuItem& Designer::commandItem(Command command) const {
    switch (command) {
        case Command::SaveControlPoints:
            return frame_->mnu_save;
        case Command::SaveCurves:
            return frame_->mnu_savbez;
        case Command::EditControlPoints:
            return frame_->mnu_edbez;
        case Command::EditData:
            return frame_->mnu_edt;
        case Command::Fit:
            break;
    }
    return frame_->mnu_fit;
}

void Designer::setCommandEnabled(Command command, bool enabled) {
    commandItem(command).setEnabled(enabled);
    // The fit button follows its menu item once the fit dialog is wired to it.
    if (command == Command::Fit && SSCommand1[2].onClick) SSCommand1[2].setEnabled(enabled);
}

bool Designer::commandEnabled(Command command) const {
    return commandItem(command).enabled();
}

bool Designer::viewSwitch(ViewSwitch which) const {
    return viewItem(which).checked();
}

void Designer::setDataPlotPainter(std::function<void()> painter) {
    dataPlotPainter_ = std::move(painter);
}

void Designer::setAirfoilPainter(std::function<void()> painter) {
    airfoilPainter_ = std::move(painter);
}

}  // namespace talven
