// The run's history model and its picture: the points a run records, and the SVG whose axes,
// labels and step curve sit at the pixels worked out by hand for a known series.
#include <gtest/gtest.h>

#include <regex.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "optimize/history.h"

namespace talven::testing {
namespace {

std::vector<std::pair<int, float>> pointsOf(const History& h) {
    std::vector<std::pair<int, float>> out;
    for (const HistoryPoint& p : h.points()) out.push_back({p.evaluations, p.best});
    return out;
}

TEST(History, RecordsInCountOrderAndTellsEveryChange) {
    History h;
    int changes = 0, shows = 0;
    h.onChange = [&] { ++changes; };
    h.record(1, 4);
    h.record(5, 2);
    h.record(5, 1.5f);  // the same count again: its value is replaced
    h.record(3, 0.5f);  // going back: not recorded
    h.record(7, std::numeric_limits<float>::quiet_NaN());
    h.record(8, std::numeric_limits<float>::infinity());
    h.record(9, 1);
    EXPECT_EQ(pointsOf(h), (std::vector<std::pair<int, float>>{{1, 4}, {5, 1.5f}, {9, 1}}));
    EXPECT_EQ(changes, 4);

    h.show();  // nobody shows it yet: nothing happens
    h.onShow = [&] { ++shows; };
    h.show();
    EXPECT_EQ(shows, 1);

    h.clear();
    EXPECT_TRUE(h.points().empty());
    EXPECT_EQ(changes, 5);
}

// The texts of the SVG with their anchor positions.
struct Label {
    double x, y;
    std::string text;
};
// Every match of the extended regular expression in text, each as its capture groups 1..groups
// (POSIX regex: GCC 12's std::regex draws false maybe-uninitialized warnings under the sanitizers).
std::vector<std::vector<std::string>> matches(const std::string& text, const char* pattern,
                                              int groups) {
    std::vector<std::vector<std::string>> out;
    regex_t re;
    if (regcomp(&re, pattern, REG_EXTENDED) != 0) {
        ADD_FAILURE() << "bad pattern " << pattern;
        return out;
    }
    std::vector<regmatch_t> m(groups + 1);
    const char* at = text.c_str();
    while (regexec(&re, at, m.size(), m.data(), 0) == 0) {
        std::vector<std::string> found;
        for (int g = 1; g <= groups; ++g)
            found.emplace_back(m[g].rm_so < 0 ? std::string()
                                              : std::string(at + m[g].rm_so, at + m[g].rm_eo));
        out.push_back(std::move(found));
        at += m[0].rm_eo > 0 ? m[0].rm_eo : 1;
    }
    regfree(&re);
    return out;
}

std::vector<Label> labels(const std::string& svg) {
    std::vector<Label> out;
    for (const auto& g :
         matches(svg, "<text x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"[^>]*>([^<]*)</text>", 3))
        out.push_back({std::stod(g[0]), std::stod(g[1]), g[2]});
    return out;
}

const Label* find(const std::vector<Label>& all, const std::string& text) {
    for (const Label& l : all)
        if (l.text == text) return &l;
    return nullptr;
}

std::string polylinePoints(const std::string& svg) {
    const auto found = matches(svg, "<polyline[^>]* points=\"([^\"]*)\"", 1);
    return found.empty() ? "" : found.front()[0];
}

// Every element closes, in order (a structural check that the document is well formed).
bool wellFormed(const std::string& svg) {
    std::vector<std::string> open;
    for (const auto& g : matches(svg, "<(/?)([a-zA-Z]+)([^>]*)>", 3)) {
        const std::string& name = g[1];
        if (g[0] == "/") {
            if (open.empty() || open.back() != name) return false;
            open.pop_back();
        } else if (g[2].empty() || g[2].back() != '/') {
            open.push_back(name);
        }
    }
    return open.empty();
}

bool hasNonNumber(const std::string& svg) {
    std::string lower = svg;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos;
}

TEST(HistorySvg, AKnownSeriesLandsOnTheHandComputedPixels) {
    // 640 x 400: the plot area is x 70..620, y 30..355. Counts 1, 5, 10 over 0..10 in steps of
    // 2 (x = 70 + 55 per evaluation); values 4, 2, 1 over 1..4 in steps of 0.5 (325 pixels for
    // 3 units: y = 355 - 108.33 per unit above 1).
    History h;
    h.record(1, 4);
    h.record(5, 2);
    h.record(10, 1);
    const std::string svg = historySvg(h, 640, 400);

    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"400\""),
              std::string::npos);
    EXPECT_TRUE(wellFormed(svg));
    EXPECT_FALSE(hasNonNumber(svg));

    // The best value holds until the next count, then drops.
    EXPECT_EQ(polylinePoints(svg),
              "125.00,30.00 345.00,30.00 345.00,246.67 620.00,246.67 620.00,355.00");

    const std::vector<Label> all = labels(svg);
    const struct {
        const char* text;
        double x, y;
    } expected[] = {
        // x ticks: under the axis (355 + 17)
        {"0", 70, 372},
        {"2", 180, 372},
        {"4", 290, 372},
        {"6", 400, 372},
        {"8", 510, 372},
        {"10", 620, 372},
        // y ticks: left of the axis (70 - 8), 4 pixels below the tick for the baseline
        {"1.0", 62, 359},
        {"1.5", 62, 304.83},
        {"2.0", 62, 250.67},
        {"2.5", 62, 196.5},
        {"3.0", 62, 142.33},
        {"3.5", 62, 88.17},
        {"4.0", 62, 34},
    };
    for (const auto& e : expected) {
        const Label* l = find(all, e.text);
        ASSERT_NE(l, nullptr) << e.text;
        EXPECT_NEAR(l->x, e.x, 0.01) << e.text;
        EXPECT_NEAR(l->y, e.y, 0.01) << e.text;
    }
    EXPECT_NE(find(all, "Optimisation history"), nullptr);
    EXPECT_NE(find(all, "Evaluations"), nullptr);
    EXPECT_NE(find(all, "Best objective value"), nullptr);
    EXPECT_EQ(find(all, "4.5"), nullptr);  // the axis ends at the largest value's tick
}

TEST(HistorySvg, DegenerateSeriesStayFiniteAndInsideThePlot) {
    const struct {
        const char* name;
        std::vector<std::pair<int, float>> points;
    } cases[] = {
        {"empty", {}},
        {"one point", {{3, 0.5f}}},
        {"constant", {{1, 2}, {4, 2}, {9, 2}}},
        {"constant zero", {{1, 0}, {2, 0}}},
        {"one point at count 0", {{0, -3}}},
        {"too low a channel first", {{1, 10000}, {2, 0.0123f}, {40, 0.0121f}}},
        {"tiny differences", {{1, 1.0f}, {2, 0.9999999f}}},
        {"huge values", {{1, 3e38f}, {2, -3e38f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        History h;
        for (auto [e, v] : c.points) h.record(e, v);
        const std::string svg = historySvg(h, 640, 400);
        EXPECT_TRUE(wellFormed(svg));
        EXPECT_FALSE(hasNonNumber(svg));
        const HistoryPlot p = layoutHistory(h, 640, 400);
        EXPECT_LT(p.xMin, p.xMax);
        EXPECT_LT(p.yMin, p.yMax);
        EXPECT_GE(p.xTicks.size(), 2u);
        EXPECT_GE(p.yTicks.size(), 2u);
        // Tick labels tell the ticks apart.
        for (size_t i = 1; i < p.yTicks.size(); ++i)
            EXPECT_NE(p.yTicks[i].label, p.yTicks[i - 1].label);
        for (auto [x, y] : p.curve) {
            EXPECT_GE(x, p.left - 1e-9);
            EXPECT_LE(x, p.right + 1e-9);
            EXPECT_GE(y, p.top - 1e-9);
            EXPECT_LE(y, p.bottom + 1e-9);
        }
        EXPECT_EQ(p.curve.size(), c.points.empty() ? 0 : 2 * c.points.size() - 1);
    }

    // One point: it sits at the right end of 0..3 and in the middle of its value's range.
    History one;
    one.record(3, 0.5f);
    const HistoryPlot p = layoutHistory(one, 640, 400);
    ASSERT_EQ(p.curve.size(), 1u);
    EXPECT_DOUBLE_EQ(p.curve[0].first, 620);
    EXPECT_NEAR(p.curve[0].second, 192.5, 1e-9);
    EXPECT_EQ(p.yTicks.front().label, "0.44");
    EXPECT_EQ(p.yTicks.back().label, "0.56");
}

TEST(HistorySvg, AWindowSmallerThanItsMarginsKeepsAPlotArea) {
    History h;
    h.record(1, 1);
    h.record(2, 0);
    const HistoryPlot p = layoutHistory(h, 10, 10);
    EXPECT_GT(p.right, p.left);
    EXPECT_GT(p.bottom, p.top);
    EXPECT_FALSE(hasNonNumber(historySvg(h, 10, 10)));
}

}  // namespace
}  // namespace talven::testing
