// What redrawCanvas paints, in which order and colour, under the view switches.
#include "designer_fixture.h"

namespace talven::test {
namespace {

// Index of the first primitive of a kind and colour, or -1.
int firstOf(const RecordingCanvas& c, Primitive::Kind kind, int color) {
    // Scans the recorded primitives from the front and returns the position of the first match, or
    // -1 if there is none.
    for (size_t i = 0; i < c.items.size(); ++i)
        if (c.items[i].kind == kind && c.items[i].color == color) return static_cast<int>(i);
    return -1;
}
int lastOf(const RecordingCanvas& c, Primitive::Kind kind, int color) {
    // Scans from the back; `i-- > 0` visits size - 1 down to 0 without the unsigned index wrapping
    // around.
    for (size_t i = c.items.size(); i-- > 0;)
        if (c.items[i].kind == kind && c.items[i].color == color) return static_cast<int>(i);
    return -1;
}

// Curve 1 gets four points; selecting option 1 makes curve 2 active for its three points. The data
// and airfoil painters each draw one line, in colours 12 and 5, so the tests can find their place
// in the drawing order.
class DrawingTest : public DesignerTest {
  protected:
    void SetUp() override {
        addPoints({{0, 0}, {10, 10}, {20, 0}, {30, 10}});
        d.Option1[1].click();
        addPoints({{0, -20}, {15, -40}, {30, -20}});
        d.setDataPlotPainter([this] { canvas.line(1, 1, 2, 2, 12); });
        d.setAirfoilPainter([this] { canvas.line(3, 3, 4, 4, 5); });
    }
};

TEST_F(DrawingTest, PolygonsThenDataThenCurvesThenAirfoil) {
    // Each curve is drawn as 100 line pieces between its evaluated points, whatever its number of
    // control points.
    d.redrawCanvas();
    // Curve 1: 4 blue markers and 3 cyan legs; curve 2: 3 green markers, 2 dark yellow legs.
    EXPECT_EQ(canvas.count(Primitive::Circle, 1), 4u);
    EXPECT_EQ(canvas.count(Primitive::Line, 3), 3u);
    EXPECT_EQ(canvas.count(Primitive::Circle, 2), 3u);
    EXPECT_EQ(canvas.count(Primitive::Line, 6), 2u);
    EXPECT_EQ(canvas.count(Primitive::Line, 0), 100u);  // curve 1 black
    EXPECT_EQ(canvas.count(Primitive::Line, 9), 100u);  // curve 2 light blue
    // Every marker circle has an x2 of 25.
    for (const auto& p : canvas.items) {
        if (p.kind == Primitive::Circle) {
            EXPECT_EQ(p.x2, 25);
        }
    }

    // The data line comes after curve 2's last marker and before curve 1's first piece. Curve 1's
    // pieces all come before curve 2's, and the airfoil line is the last primitive.
    const int data = firstOf(canvas, Primitive::Line, 12);
    EXPECT_GT(data, lastOf(canvas, Primitive::Circle, 2));
    EXPECT_LT(data, firstOf(canvas, Primitive::Line, 0));
    EXPECT_LT(lastOf(canvas, Primitive::Line, 0), firstOf(canvas, Primitive::Line, 9));
    EXPECT_EQ(lastOf(canvas, Primitive::Line, 5), static_cast<int>(canvas.items.size()) - 1);

    // A marker, then the leg that leaves it.
    EXPECT_EQ(canvas.items[0].kind, Primitive::Circle);
    EXPECT_EQ(canvas.items[0].x1, cx(0));
    EXPECT_EQ(canvas.items[1].kind, Primitive::Line);
    EXPECT_EQ(canvas.items[1].x2, cx(10));
    // The curve's pieces join its evaluated points in order.
    const int first = firstOf(canvas, Primitive::Line, 9);
    EXPECT_EQ(canvas.items[first].x1, cx(0));
    EXPECT_EQ(canvas.items[first + 99].x2, cx(30));
}

TEST_F(DrawingTest, ViewSwitchesFilterTheLayers) {
    struct Case {
        bool points, lines, data, curves;
        size_t markers, legs, dataLines, curveLines;
    };
    // With both curves drawn, there are 7 = 4 + 3 markers, 5 = 3 + 2 legs and 200 = 2 × 100 curve
    // pieces.
    const Case cases[] = {
        {true, false, true, true, 7, 0, 1, 200},
        {false, true, true, true, 0, 0, 1, 200},  // no markers means no legs either
        {true, true, false, true, 7, 5, 0, 200},
        {true, true, true, false, 7, 5, 1, 0},
    };
    for (const Case& c : cases) {
        f.mnu_vcp.setChecked(c.points);
        f.mnu_vcl.setChecked(c.lines);
        f.mnu_vshape.setChecked(c.data);
        f.mnu_vbez.setChecked(c.curves);
        d.redrawCanvas();
        EXPECT_EQ(canvas.count(Primitive::Circle, 1) + canvas.count(Primitive::Circle, 2),
                  c.markers);
        EXPECT_EQ(canvas.count(Primitive::Line, 3) + canvas.count(Primitive::Line, 6), c.legs);
        EXPECT_EQ(canvas.count(Primitive::Line, 12), c.dataLines);
        EXPECT_EQ(canvas.count(Primitive::Line, 0) + canvas.count(Primitive::Line, 9),
                  c.curveLines);
        // However the switches are set, exactly one airfoil line is drawn.
        EXPECT_EQ(canvas.count(Primitive::Line, 5), 1u);  // the airfoil painter always runs
    }
}

// With a single point, curve 1 gets no marker, although one point normally gets one.
TEST_F(DesignerTest, ASinglePointGetsNoMarker) {
    addPoints({{10, 10}});
    d.redrawCanvas();
    EXPECT_EQ(canvas.count(Primitive::Circle, 1), 0u);
    // The curves are still drawn from whatever their evaluated points hold.
    EXPECT_EQ(canvas.count(Primitive::Line, 0), 100u);
}

// Each toolbox button shows " x " while its layer is hidden and an empty caption while it is
// shown, and it stays in step with its menu item.
TEST_F(DesignerTest, ViewSwitchesFromMenuAndToolbox) {
    addPoints({{0, 0}, {10, 10}, {20, 0}});
    f.mnu_vbez.click();
    EXPECT_FALSE(f.mnu_vbez.checked());
    EXPECT_EQ(d.SSCommand13.caption(), " x ");
    EXPECT_EQ(canvas.count(Primitive::Line, 0), 0u);
    EXPECT_EQ(canvas.count(Primitive::Circle, 1), 3u);
    d.SSCommand13.click();
    EXPECT_TRUE(f.mnu_vbez.checked());
    EXPECT_EQ(d.SSCommand13.caption(), "");
    EXPECT_EQ(canvas.count(Primitive::Line, 0), 100u);

    d.SSCommand11.click();
    EXPECT_FALSE(f.mnu_vcp.checked());
    EXPECT_EQ(d.SSCommand11.caption(), " x ");
    d.SSCommand12.click();
    EXPECT_FALSE(f.mnu_vshape.checked());
    EXPECT_EQ(d.SSCommand12.caption(), " x ");
    EXPECT_FALSE(d.viewSwitch(ViewSwitch::DataPlot));

    // Hiding the control lines clears the canvas, so the layers are redrawn.
    const int clears = canvas.clears;
    f.mnu_vcl.click();
    EXPECT_FALSE(f.mnu_vcl.checked());
    EXPECT_GT(canvas.clears, clears);

    // The zero axes hide and show without a redraw.
    const int before = canvas.clears;
    // The axes are line controls that are hidden directly, so the clear count does not change.
    f.mnu_axis.click();
    EXPECT_FALSE(d.line_x0.visible());
    EXPECT_FALSE(d.line_y0.visible());
    EXPECT_FALSE(d.viewSwitch(ViewSwitch::Axes));
    f.mnu_axis.click();
    EXPECT_TRUE(d.line_x0.visible());
    EXPECT_EQ(canvas.clears, before);
}

// With control points hidden, selecting a curve draws only two marks: one in colour 12 at curve
// 1's last point (10, 10) and one in colour 1 at curve 2's last point (-40, -5).
TEST_F(DesignerTest, SelectionMarksWhileControlPointsAreHidden) {
    addPoints({{0, 0}, {10, 10}});
    d.Option1[1].click();
    addPoints({{-5, -5}, {-20, -30}, {-40, -5}});
    f.mnu_vcp.click();
    canvas.items.clear();
    d.selectCurve(1);
    ASSERT_EQ(canvas.items.size(), 2u);
    EXPECT_EQ(canvas.items[0].color, 12);
    EXPECT_EQ(canvas.items[0].x1, cx(10));
    EXPECT_EQ(canvas.items[1].color, 1);
    EXPECT_EQ(canvas.items[1].x1, cx(-40));
    EXPECT_EQ(canvas.items[1].y1, cy(-5));
}

}  // namespace
}  // namespace talven::test
