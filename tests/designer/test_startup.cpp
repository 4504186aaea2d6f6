// The start-up state: the frame's menu tree, the designer's layout and document, the about box.
#include <algorithm>
#include <cmath>

#include "designer_fixture.h"

namespace talven::test {
namespace {

TEST(Startup, AboutMessageOnceThenAnEmptyDocumentAtTheCentre) {
    RecordingCanvas canvas;
    ScriptedUi ui;
    Workbench wb(canvas, ui);
    EXPECT_TRUE(ui.shown.empty());  // constructing shows nothing
    wb.start();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find("TALVEN"), std::string::npos);
    EXPECT_NE(ui.shown[0].text.find("0.1.0"), std::string::npos);
    EXPECT_TRUE(wb.frame.visible());
    EXPECT_TRUE(wb.designer.visible());
    EXPECT_EQ(wb.frame.caption, "  TALVEN");
    EXPECT_EQ(wb.designer.caption, "   Bezier Curve Designer");

    Designer& d = wb.designer;
    const CurveSet& doc = d.doc();
    EXPECT_EQ(doc.ctrlCount[1], 0);
    EXPECT_EQ(doc.ctrlCount[2], 0);
    EXPECT_EQ(doc.activeCurve, 1);
    EXPECT_EQ(doc.zoom, 1.0f);
    // The canvas rectangle comes from Shape1 (120, 108, 8292, 7572); the axes cross at its centre.
    EXPECT_EQ(doc.viewRight, 8412.0f);
    // The canvas rectangle ends at 120 + 8292 = 8412 on the right and 108 + 7572 = 7680 at the
    // bottom; these are the same limits the mouse tests treat as outside the canvas.
    EXPECT_EQ(doc.viewBottom, 7680.0f);
    // The origin is the canvas centre: 120 + 8292 / 2 = 4266 and 108 + 7572 / 2 = 3894.
    EXPECT_EQ(d.view().originX, 4266.0f);
    EXPECT_EQ(d.view().originY, 3894.0f);
    // The vertical axis stands at the origin's x and runs from 180 to 7650, that is 72 twips below
    // the canvas top and 30 above its bottom.
    EXPECT_EQ(d.line_x0.x1(), 4266.0f);
    EXPECT_EQ(d.line_x0.x2(), 4266.0f);
    EXPECT_EQ(d.line_x0.y1(), 180.0f);
    EXPECT_EQ(d.line_x0.y2(), 7650.0f);
    EXPECT_EQ(d.line_y0.y1(), 3894.0f);
    // The horizontal axis starts at the canvas's left edge, 120, but stops at 8370, 42 twips short
    // of the right edge 8412.
    EXPECT_EQ(d.line_y0.x1(), 120.0f);
    EXPECT_EQ(d.line_y0.x2(), 8370.0f);
    // Shape1's tag starts as "0"; the random-event test requires it to stay "0" or "1" at every
    // step.
    EXPECT_EQ(d.Shape1.tag(), "0");
    EXPECT_FALSE(d.Shape2.visible());

    // There are 26 rows, 13 per curve; row r shows point number r % 13 + 1, so row 17 is " 5", the
    // fifth row of the second tab. All rows are hidden while neither curve has a point.
    for (int r = 0; r < 26; ++r) {
        SCOPED_TRACE(r);
        EXPECT_FALSE(d.pts[r].visible());
        EXPECT_FALSE(d.xct[r].visible());
        EXPECT_FALSE(d.yct[r].visible());
        EXPECT_EQ(d.pts[r].caption(), " " + std::to_string(r % 13 + 1));
    }
    // Rows 12 and 25, the thirteenth point of each curve, are checked for colour 12.
    EXPECT_EQ(d.pts[12].foreColor(), 12);
    EXPECT_EQ(d.pts[25].foreColor(), 12);
}

// Captions are compared exactly, so the trailing spaces that pad the top-level menu captions must
// be kept.
TEST_F(DesignerTest, MenuTreeCaptionsAndStates) {
    struct Row {
        MenuItem* item;
        const char* caption;
        bool enabled, checked;
    };
    const Row rows[] = {
        {&f.mnu_file, " &File       ", true, false},
        {&f.mnu_open, "&Open control points", true, false},
        {&f.mnu_opshape, "Open data file", true, false},
        {&f.mnu_opfoil, "Open airfoil coordinates...", true, false},
        {&f.sp1, "-", true, false},
        {&f.mnu_save, "&Save control points", false, false},
        {&f.mnu_savbez, "Save Bezier curves as data file", false, false},
        {&f.mnu_savdxf, "Save curves as DXF...", true, false},
        {&f.sp2, "-", true, false},
        {&f.cmd_cshape, "Close data file", true, false},
        {&f.mnu_recent, "Recent files", false, false},  // nothing opened yet
        {&f.mnu_exit, "E&xit", true, false},
        {&f.mnu_ed, "&Edit      ", true, false},
        {&f.mnu_undo, "&Undo", false, false},
        {&f.mnu_redo, "&Redo", false, false},
        {&f.sp_undo, "-", true, false},
        {&f.mnu_edbez, "Edit Bezier control points", false, false},
        {&f.mnu_edt, "Edit data file", false, false},
        {&f.mnu_view, "  &View       ", true, false},
        {&f.mnu_vbez, "Bezier curves", true, true},
        {&f.mnu_vcl, "Control lines", true, true},
        {&f.mnu_vcp, "Control points", true, true},
        {&f.mnu_vshape, "Data file plot", true, true},
        {&f.sp3, "-", true, false},
        {&f.mnu_axis, "Zero axes", true, true},
        {&f.mnu_xy, "X - Y coordinate", true, true},
        {&f.mnu_col, "Colored check", true, false},
        {&f.mnu_op, "&Option       ", true, false},
        {&f.mnu_tool, "&Tool          ", true, false},
        {&f.mnu_eps, "Find machine EPS", true, false},
        {&f.mnu_cal, "Calculation", true, false},
        {&f.mnu_fit, "Fit bezier curve to data file", false, false},
        {&f.mnu_fitfoil, "Fit airfoil...", false, false},
        {&f.mnu_app, "&Application           ", true, false},
        {&f.mnu_naca, "Draw  NACA airfoil section", true, false},
        {&f.mnu_sp2, "-", true, false},
        {&f.mnu_dem1, "Potential flow ", true, false},
        {&f.mnu_dem2, "Stress Analysis", true, false},
        {&f.mnu_hlp, "&Help", true, false},
        {&f.t0, "Please help yourself...", true, false},
        {&f.t1, "N-Spline=Natural Spline", true, false},
        {&f.t2, "T-Spline=Tension Spline", true, false},
    };
    // allItems walks the bar in order, so the table also fixes the order of menus and items.
    const auto all = f.allItems();
    // The size is asserted rather than expected, so the indexed loop below never reads past the
    // rows table when the two lists differ in length.
    ASSERT_EQ(all.size(), std::size(rows));
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(rows[i].caption);
        // Comparing the item pointers as well as the captions catches two items in swapped order.
        EXPECT_EQ(all[i], rows[i].item);
        EXPECT_EQ(all[i]->caption, rows[i].caption);
        EXPECT_EQ(all[i]->enabled(), rows[i].enabled);
        EXPECT_EQ(all[i]->checked(), rows[i].checked);
    }
    // The seven top-level menus are File, Edit, View, Option, Tool, Application and Help; Option
    // has no items.
    EXPECT_EQ(f.menuBar.size(), 7u);
    EXPECT_TRUE(f.mnu_op.items.empty());
}

TEST_F(DesignerTest, ControlsInTheirPlacesAndFrames) {
    // The helper always checks left and top; passing -1 for width or height skips that dimension,
    // for controls whose size is not fixed by this test.
    auto at = [](const Control& c, int l, int t, int w, int h) {
        SCOPED_TRACE(c.name());
        EXPECT_EQ(c.geometry.left, l);
        EXPECT_EQ(c.geometry.top, t);
        if (w >= 0) {
            EXPECT_EQ(c.geometry.width, w);
        }
        if (h >= 0) {
            EXPECT_EQ(c.geometry.height, h);
        }
    };
    at(d.Shape1, 120, 108, 8292, 7572);
    at(d.Frame2, 8619, 126, 1092, 4272);
    at(d.SSTab1, 9768, 156, 2160, 4320);
    at(d.Frame3, 8655, 4440, 3270, 2700);
    at(d.SSPanel1, 8655, 7230, 3252, 540);
    // The two curve option buttons share a left edge and are 216 twips apart.
    at(d.Option1[0], 8760, 288, -1, -1);
    at(d.Option1[1], 8760, 504, -1, -1);
    const CheckBox* modes[] = {&d.chk_add, &d.chk_drag, &d.chk_remove, &d.Chk_insert, &d.Chk_move};
    const int tops[] = {2904, 3144, 3444, 3732, 4008};
    const char* captions[] = {"Add", "Drag", "Delete", "Insert", "Move"};
    // Only Add starts checked, which is why the mouse tests can click to add points without
    // choosing a mode first.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(modes[i]->geometry.top, tops[i]);
        EXPECT_GE(modes[i]->geometry.left, 8736);
        EXPECT_LE(modes[i]->geometry.left, 8748);
        EXPECT_EQ(modes[i]->caption(), captions[i]);
        EXPECT_EQ(modes[i]->checked(), i == 0);
    }
    // The five curve kinds sit in Frame2 and only Bezier starts checked.
    const char* kinds[] = {"Bezier", "Lagrange", "B-spline", "N-spline", "T-spline"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d.Check1[i].caption(), kinds[i]);
        EXPECT_EQ(d.Check1[i].checked(), i == 0);
        EXPECT_EQ(d.Check1[i].parent, &d.Frame2);
    }
    EXPECT_EQ(d.Text1.text(), "3");
    EXPECT_EQ(d.Text2.text(), "10");

    // Row 17 is the fifth row of the second tab: top 600 + 4 * 240 inside Frame4(1).
    at(d.pts[17], 75, 1560, 375, -1);
    // Row 17's x cell is at 585 and its y cell at 1305, both 615 wide and on the label's top. They
    // belong to Frame4(1), which sits on page 1 of SSTab1.
    at(d.xct[17], 585, 1560, 615, 270);
    at(d.yct[17], 1305, 1560, 615, 270);
    EXPECT_EQ(d.xct[17].parent, &d.Frame4[1]);
    EXPECT_EQ(d.Frame4[1].parent, &d.SSTab1);
    EXPECT_EQ(d.Frame4[1].parentPage, 1);
    // A hidden cell holds "0" and the empty count label "0", without the leading space the label
    // shows once points exist.
    EXPECT_EQ(d.xct[17].text(), "0");
    EXPECT_EQ(d.SSTab1.pages, (std::vector<std::string>{"Curve 1", "Curve 2"}));
    EXPECT_EQ(d.Label15[0].caption(), "X               Y");
    EXPECT_EQ(d.Label1[1].caption(), "# of control points : ");
    EXPECT_EQ(d.Label7[1].caption(), "0");

    struct ButtonRow {
        Button* b;
        int l, t, w, h;
        const char* tip;
        bool enabled;
    };
    // The table is in layout order, not index order: SSCommand14[2] lies between [0] and [1], and
    // SSCommand1[3] comes before SSCommand1[2].
    const ButtonRow buttons[] = {
        {&d.SSCommand14[0], 180, 420, 420, 435, "Open control points", false},
        {&d.SSCommand14[2], 600, 420, 420, 435, "Save control points", false},
        {&d.SSCommand14[1], 1095, 420, 420, 435, "Open data file", false},
        {&d.SSCommand14[3], 1515, 420, 420, 435, "Save Bezier curve as data file", false},
        {&d.SSCommand1[0], 1995, 420, 420, 435, "Launch NOTEPAD", true},
        {&d.SSCommand1[1], 2415, 420, 420, 435, "Launch CALCULATOR", true},
        {&d.SSCommand4, 180, 1005, 420, 420, "Redraw", true},
        {&d.SSCommand5, 600, 1005, 840, 420, "Clear Bezier curves", true},
        {&d.SSCommand13, 1545, 1020, 435, 405, "Show/Hide Bezier curves", true},
        {&d.SSCommand11, 1980, 1020, 420, 405, "Show/Hide control points", true},
        {&d.SSCommand12, 2400, 1020, 420, 405, "Show/Hide data points", true},
        {&d.SSCommand2, 180, 1425, 420, 420, "Horizontal mirror Bezier curve", true},
        {&d.SSCommand3, 600, 1425, 420, 420, "Vertical mirror Bezier curve", true},
        {&d.SSCommand6, 1020, 1425, 420, 420, "Apply X Y-multiplier to Bezier curves", true},
        {&d.SSCommand10, 180, 1935, 435, 435, "Find machine EPS", true},
        {&d.SSCommand1[3], 615, 1935, 420, 435, "Calculate curve properties", false},
        {&d.SSCommand1[2], 1035, 1935, 420, 435, "Fit Bezier curve to data points", false},
        {&d.SSCommand7, 1545, 1935, 420, 435, "Draw NACA airfoil section", false},
        {&d.SSCommand8, 1965, 1935, 420, 435, "Test : Flow optimization", false},
        {&d.SSCommand9, 2385, 1935, 420, 435, "Test : Grid generation", false},
    };
    // Every button in the table is checked for its geometry, for having Frame3 as its parent and
    // for its tooltip.
    for (const auto& r : buttons) {
        at(*r.b, r.l, r.t, r.w, r.h);
        EXPECT_EQ(r.b->parent, &d.Frame3);
        EXPECT_EQ(r.b->tip, r.tip);
        // A button shows its caption or else a picture.
        EXPECT_NE(r.b->caption().empty(), r.b->icon.empty()) << r.tip;
        // Until their tools are wired in, the tools' buttons are disabled.
        if (!r.b->onClick) {
            // Only a button without a click handler must be disabled; one with a handler may be in
            // either state.
            EXPECT_FALSE(r.b->enabled()) << r.tip;
        }
    }
    // These are the only two buttons here whose caption text is checked; the rest are known only
    // to show a caption or a picture.
    EXPECT_EQ(d.SSCommand5.caption(), "CLEAR");
    EXPECT_EQ(d.SSCommand10.caption(), "eps");
    at(d.txt_xscale, 1545, 1470, 615, 330);
    at(d.txt_yscale, 2190, 1470, 630, 330);
    // Both multipliers start as "1.00"; this is also one of the texts the random-event test types
    // into them.
    EXPECT_EQ(d.txt_xscale.text(), "1.00");
    EXPECT_EQ(d.txt_yscale.text(), "1.00");
    EXPECT_EQ(d.Label_x.parent, &d.SSPanel1);
    EXPECT_EQ(d.Shape2.parent, &d.SSPanel1);

    // Every control is registered once, and each parent is registered before its children.
    const auto& all = d.controls();
    // Every pair of entries is compared, so a control registered twice fails here.
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i], all[j]);
        if (all[i]->parent) {
            // If a parent was never registered, std::find returns end(); its offset equals the
            // list size, which is never less than i, so the check fails.
            auto p = std::find(all.begin(), all.end(), all[i]->parent);
            EXPECT_LT(p - all.begin(), static_cast<long>(i)) << all[i]->name();
        }
    }
}

}  // namespace
}  // namespace talven::test
