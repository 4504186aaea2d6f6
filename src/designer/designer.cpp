/*
 * Builds the designer's main window model. The constructor places every control at fixed twip
 * positions and registers it, attaches the click, change and tip handlers, resets the document to
 * an empty curve set whose view bounds come from the canvas frame Shape1, and then syncs the typed
 * values. The order matters: connect walks the registered controls to give Frame3's children their
 * tips, and initialise reads Shape1's geometry that layout set. A designer given no frame creates
 * and owns one.
 */
#include "designer/designer.h"

#include <cmath>
#include <exception>

#include "designer/designer_detail.h"
#include "platform/number_text.h"

namespace talven {

using namespace designer_detail;

Designer::Designer(Canvas& canvas, Ui& ui, MainFrame* frame)
    : WindowModel("Form1", "   Bezier Curve Designer"), canvas_(canvas), ui_(ui) {
    // Without a frame the designer owns one in ownFrame_; a given frame is only referenced, so it
    // must outlive the designer.
    if (!frame) {
        ownFrame_ = std::make_unique<MainFrame>();
        frame = ownFrame_.get();
    }
    frame_ = frame;
    layout();
    connect();
    initialise();
    syncTyped();
    // The history hook is set last, after the initial state has been built.
    history_.onChanged = [this] { historyChanged(); };
}

Designer::~Designer() = default;

// ---------------------------------------------------------------------------------------------
// Layout: every control at its place in twips, registered in creation order.

void Designer::layout() {
    backColor = 15;
    geometry = {0, 0, 12090, 7890};

    // Shape1's rectangle becomes the view bounds in initialise: left 120, right 8412, top 108,
    // bottom 7680, giving the home origin (4266, 3894), the x of Line3 and the y of Line2.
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
    // The five kind boxes stack 270 twips apart, tops 630 to 1710 within Frame2.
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
        // Both buttons share one group list.
        o.group = {&Option1[0], &Option1[1]};
        add(o);
    }
    chk_add.geometry = {8736, 2904, 855, 255};
    chk_drag.geometry = {8748, 3144, 855, 255};
    chk_remove.geometry = {8748, 3444, 855, 255};
    Chk_insert.geometry = {8736, 3732, 855, 255};
    Chk_move.geometry = {8736, 4008, 855, 255};
    // modeBox's order, add through move, is the order of the boxes added here.
    for (int i = 0; i < 5; ++i) {
        modeBox(i)->setBackColor(7);
        add(*modeBox(i));
    }

    SSTab1.geometry = {9768, 156, 2160, 4320};
    add(SSTab1);
    // Each tab page holds 13 table rows; row r = k + 13 * page puts rows 0 to 12 on page 0 and 13
    // to 25 on page 1, the 26 rows connect and initialise loop over.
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
            // Rows sit 240 twips apart, so the thirteenth row starts at 3480.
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
    // Each button gets its place, Frame3 as parent, a tip and an icon name; a non-empty tip with
    // Frame3 as parent is what connect needs to give the button a status-line tip.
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
        // kindClick runs before the new checked state is recorded in typedKinds_.
        Check1[i].onClick = [this, i] {
            kindClick(i);
            typedKinds_[i] = Check1[i].checked();
        };
        CheckBox* box = modeBox(i);
        box->onClick = [this, box] { modeClick(*box); };
    }
    // Typing the order or the tension is a step of its own; keystrokes in one box merge.
    Text1.onChange = [this] {
        // The step is opened and closed at once; the key passed with it is what lets successive
        // keystrokes in the same box merge.
        beginStep("Change order", "order");
        endStep();
        typedOrder_ = Text1.text();
    };
    Text2.onChange = [this] {
        beginStep("Change tension", "tension");
        endStep();
        typedTension_ = Text2.text();
    };
    Text1.onDoubleClick = [this] { applyOrderOrTension(); };
    Text2.onDoubleClick = [this] { applyOrderOrTension(); };
    // r covers both tab pages, so each handler records into the typed value of its own row.
    for (int r = 0; r < 26; ++r) {
        xct[r].onChange = [this, r] {
            cellChange(r, true);
            typedX_[r] = xct[r].text();
        };
        yct[r].onChange = [this, r] {
            cellChange(r, false);
            typedY_[r] = yct[r].text();
        };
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
    // Typing a multiplier resets that box's text colour.
    txt_xscale.onChange = [this] { txt_xscale.setForeColor(0); };
    txt_yscale.onChange = [this] { txt_yscale.setForeColor(0); };
}

void Designer::initialise() {
    // Resetting to a default CurveSet drops every earlier curve before the bounds are set.
    doc_ = CurveSet{};
    doc_.viewLeft = static_cast<float>(Shape1.geometry.left);
    doc_.viewRight = static_cast<float>(Shape1.geometry.left + Shape1.geometry.width);
    doc_.viewTop = static_cast<float>(Shape1.geometry.top);
    doc_.viewBottom = static_cast<float>(Shape1.geometry.top + Shape1.geometry.height);
    doc_.homeOriginX = (doc_.viewRight + doc_.viewLeft) / 2;
    doc_.homeOriginY = (doc_.viewBottom + doc_.viewTop) / 2;
    setAxes(doc_.homeOriginX, doc_.homeOriginY);
    for (int i = 0; i < 26; ++i) {
        // Both pages number their rows 1 to 13: row 13 gives 13 - 12 = 1. Every row starts hidden.
        pts[i].setCaption(plainText(static_cast<float>(i <= 12 ? i + 1 : i - 12)));
        showRow(i, false);
    }
}

void Designer::load() {
    // The zoom is set here rather than in initialise, which leaves the CurveSet default.
    doc_.zoom = 1;
    showAbout();
}

CheckBox* Designer::modeBox(int i) {
    // i is taken as 0 to 4, in the order add, drag, remove, insert, move.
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
    // The current view mapping converts the twips, so the text follows the present origin and
    // zoom.
    xct[row].setText(plainText(view_.toWorldX(cx)));
    yct[row].setText(plainText(view_.toWorldY(cy)));
}

}  // namespace talven
