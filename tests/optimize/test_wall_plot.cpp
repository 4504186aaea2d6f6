// The "Wall pressure" model and its picture: a run's display evaluations fill it with the
// finite-difference wall and, for the boundary-element problem, that solver's wall too; the
// Cp axis runs upside down; the SVG holds both curves and only finite numbers.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "optimize/optimize_fixture.h"
#include "optimize/wall_plot.h"

namespace talven::opttest {
namespace {

class WallPlotRun : public OptimizeTest {};

TEST_F(WallPlotRun, DisplayEvaluationsOfARunFillItAndShowItOnce) {
    struct Case {
        int problem;  // Option1 index
        std::vector<std::string> solvers;
    };
    // Sequential search, one iteration, the curve's evaluated points, "Display process".
    for (const Case& c : {Case{0, {"FD"}}, Case{1, {"FD", "BE"}}, Case{3, {}}}) {
        SCOPED_TRACE(c.problem);
        setCurve(1, {{0, 10}, {10, 10}, {20, 10}, {30, 10}});
        int shows = 0;
        wb.wallPressure.onShow = [&] { ++shows; };
        dlg.Option1[c.problem].setSelected(true);
        dlg.Check5[0].setChecked(true);
        dlg.Check4.setChecked(false);
        dlg.Check1[2].setChecked(true);
        dlg.Text1.setText("1");
        dlg.Command1.click();

        const std::vector<WallSeries>& series = wb.wallPressure.series();
        std::vector<std::string> solvers;
        for (const WallSeries& s : series) solvers.push_back(s.solver);
        EXPECT_EQ(solvers, c.solvers);
        EXPECT_EQ(shows, c.solvers.empty() ? 0 : 1);
        // The sequential search lowers the inner points at most a little in one iteration:
        // the channel stays close to straight, and the wall reads close to the inlet speed.
        for (const WallSeries& s : series) {
            ASSERT_FALSE(s.points.empty());
            std::vector<double> speed;
            for (const WallPoint& p : s.points) speed.push_back(p.speed);
            std::sort(speed.begin(), speed.end());
            EXPECT_NEAR(speed[speed.size() / 2], 1, 0.25) << s.solver;
            EXPECT_GE(s.points.front().x, -1e-3);
            EXPECT_LE(s.points.back().x, 30 + 1e-3);
        }
    }
}

TEST_F(WallPlotRun, DiffuserDisplayEvaluationsShowBothWallsOverChannelAndTailpipe) {
    // A diffuser from x = 0 to 30 with a tailpipe to 50: three faces on each wall.
    CfdResult r;
    r.ok = true;
    r.upper = {{5, 5, 5.5, -0.1, 0.2}, {26, 25, 9, 0.3, 0.1}, {46, 45, 10, 0.4, 0.05}};
    r.lower = {{5, 5, 0, -0.05, 0.3}, {25, 25, 0, 0.35, 0.2}, {45, 45, 0, 0.42, 0.1}};
    int shows = 0;
    wb.wallPressure.onShow = [&] { ++shows; };
    wb.optimization.hooks.runStarted();
    ASSERT_TRUE(wb.optimization.hooks.cfdDisplayed);
    wb.optimization.hooks.cfdDisplayed(r);
    const std::vector<WallSeries>& series = wb.wallPressure.series();
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0].solver, "upper wall");
    EXPECT_EQ(series[1].solver, "lower wall");
    for (size_t w = 0; w < 2; ++w) {
        const std::vector<CfdWallPoint>& rows = w == 0 ? r.upper : r.lower;
        ASSERT_EQ(series[w].points.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(series[w].points[i].x, rows[i].x);
            EXPECT_EQ(series[w].points[i].cp, rows[i].cp);
            EXPECT_EQ(series[w].points[i].s, rows[i].s);
        }
    }
    EXPECT_EQ(shows, 1);
    // The shape's display evaluation of the diffuser leaves the walls as they are.
    ObjectiveSetup setup;
    setup.problem = ProblemKind::Diffuser;
    const std::vector<float> xs = {0, 300, 600}, ys = {3000, 2900, 2800};
    wb.optimization.hooks.displayed(setup, OptSettings{}, xs, ys, 2, 0);
    EXPECT_EQ(wb.wallPressure.series().size(), 2u);
    // The next evaluation replaces them without showing the window again; a failed one shows
    // none.
    r.upper[1].cp = 0.25;
    wb.optimization.hooks.cfdDisplayed(r);
    EXPECT_EQ(wb.wallPressure.series()[0].points[1].cp, 0.25);
    r.ok = false;
    wb.optimization.hooks.cfdDisplayed(r);
    EXPECT_TRUE(wb.wallPressure.series().empty());
    EXPECT_EQ(shows, 1);
}

WallSeries series(const char* solver, std::vector<std::pair<double, double>> xcp) {
    WallSeries s{solver, {}};
    for (auto [x, cp] : xcp) s.points.push_back({x, x, 1, std::sqrt(1 - cp), cp});
    return s;
}

TEST(WallPlot, CpAxisRunsUpsideDownAndBothCurvesAreDrawn) {
    const std::vector<WallSeries> both = {series("FD", {{0, 0}, {10, -0.5}, {20, 0.2}}),
                                          series("BE", {{1, -0.1}, {19, 0.1}})};
    const WallPlotLayout p = layoutWallPressure(both, 640, 400);
    ASSERT_EQ(p.curves.size(), 2u);
    EXPECT_EQ(p.curves[0].color, kWallFdColor);
    EXPECT_EQ(p.curves[1].color, kWallBeColor);
    // Axes cover the data: x 0..20, Cp -0.5..0.2 rounded outwards.
    EXPECT_LE(p.xMin, 0);
    EXPECT_GE(p.xMax, 20);
    EXPECT_LE(p.cpMin, -0.5);
    EXPECT_GE(p.cpMax, 0.2);
    // Negative Cp up: the suction peak (-0.5 at x = 10) is the highest point of the picture.
    const auto& fd = p.curves[0].pixels;
    EXPECT_LT(fd[1].second, fd[0].second);
    EXPECT_LT(fd[0].second, fd[2].second);
    EXPECT_LT(fd[0].first, fd[1].first);
    ASSERT_GE(p.cpTicks.size(), 2u);
    EXPECT_LT(p.cpTicks.front().value, p.cpTicks.back().value);
    EXPECT_NEAR(p.cpTicks.front().pixel, p.top, 1e-9);
    EXPECT_NEAR(p.cpTicks.back().pixel, p.bottom, 1e-9);

    const std::string svg = wallPressureSvg(both);
    EXPECT_NE(svg.find(">Wall pressure</text>"), std::string::npos);
    EXPECT_NE(svg.find("<polyline class=\"FD\""), std::string::npos);
    EXPECT_NE(svg.find("<polyline class=\"BE\""), std::string::npos);
    for (const char* bad : {"nan", "inf"}) EXPECT_EQ(svg.find(bad), std::string::npos);

    // The diffuser's walls in colours of their own, named in the legend.
    const std::vector<WallSeries> walls = {series("upper wall", {{0, 0}, {40, 0.4}}),
                                           series("lower wall", {{0, 0.1}, {40, 0.45}})};
    const WallPlotLayout w = layoutWallPressure(walls, 640, 400);
    ASSERT_EQ(w.curves.size(), 2u);
    EXPECT_EQ(w.curves[0].color, kWallUpperColor);
    EXPECT_EQ(w.curves[1].color, kWallLowerColor);
    for (int c : {kWallUpperColor, kWallLowerColor}) {
        EXPECT_NE(c, kWallFdColor);
        EXPECT_NE(c, kWallBeColor);
    }
    EXPECT_NE(kWallUpperColor, kWallLowerColor);
    const std::string wallSvg = wallPressureSvg(walls);
    EXPECT_NE(wallSvg.find("<polyline class=\"upper-wall\""), std::string::npos);
    EXPECT_NE(wallSvg.find("<polyline class=\"lower-wall\""), std::string::npos);
    EXPECT_NE(wallSvg.find(">upper wall</text>"), std::string::npos);
    EXPECT_NE(wallSvg.find(">lower wall</text>"), std::string::npos);

    // Nothing, or one point: axes of their own, no division by a zero range.
    for (const auto& s :
         {std::vector<WallSeries>{}, std::vector<WallSeries>{series("FD", {{5, 0}})}}) {
        const std::string text = wallPressureSvg(s);
        EXPECT_EQ(text.find("nan"), std::string::npos);
        EXPECT_EQ(text.find("inf"), std::string::npos);
    }
    // The model keeps only series with points.
    WallPressurePlot model;
    int changes = 0;
    model.onChange = [&] { ++changes; };
    model.set({series("FD", {{0, 0}}), WallSeries{"BE", {}}});
    EXPECT_EQ(model.series().size(), 1u);
    model.clear();
    EXPECT_TRUE(model.series().empty());
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace talven::opttest
