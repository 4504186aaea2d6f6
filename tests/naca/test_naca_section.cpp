// Section geometry, results and file layouts against values worked out by hand from the NACA
// thickness and mean-line formulas:
//   yt = t/0.2 (0.2969 sqrt(x) - 0.126 x - 0.3537 x^2 + 0.2843 x^3 - 0.1015 x^4)
//   yc = m/p^2 (2px - x^2) ahead of p, m/(1-p)^2 (1 - x^2 - 2p(1-x)) behind it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "naca/naca_section.h"

namespace talven {
namespace {

std::vector<std::string> splitLines(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t e = text.find(end, pos);
        if (e == std::string::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, e - pos));
        pos = e + end.size();
    }
    return lines;
}

TEST(NacaSection, StationsFollowTheChordTable) {
    const struct {
        int i;
        double x;
    } cases[] = {{0, 0},    {1, 0.001}, {2, 0.0025}, {3, 0.005},   {4, 0.0075},
                 {5, 0.01}, {34, 0.30}, {103, 0.99}, {104, 0.995}, {105, 1}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(nacaStation(c.i), c.x) << "station " << c.i;
}

TEST(NacaSection, CodesGiveCamberPositionAndThickness) {
    const struct {
        const char* code;
        bool digits;  // a proper NACA code
        bool known;   // one of the two readable forms
        float m, p, t;
    } cases[] = {
        {"0015", true, true, 0, 0, 0.15f},
        {"2412", true, true, 0.02f, 0.4f, 0.12f},
        {"23012", true, true, 0.02f, 0.15f, 0.12f},  // p = 30 / 200
        {"9999", true, true, 0.09f, 0.9f, 0.99f},
        // Five characters: each piece by its leading number, 0 when it has none.
        {"2a012", false, true, 0.02f, 0, 0.12f},
        {"2 3 9", false, true, 0.02f, 0.015f, 0.09f},
        // Four characters with a non-digit, and other lengths: a flat line.
        {"0x15", false, false, 0, 0, 0},
        {"015", false, false, 0, 0, 0},
        {"001500", false, false, 0, 0, 0},
        {"", false, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        bool known = !c.known;
        const NacaParams r = nacaParams(c.code, &known);
        EXPECT_EQ(isNacaCode(c.code), c.digits) << c.code;
        EXPECT_EQ(known, c.known) << c.code;
        EXPECT_FLOAT_EQ(r.m, c.m) << c.code;
        EXPECT_FLOAT_EQ(r.p, c.p) << c.code;
        EXPECT_FLOAT_EQ(r.t, c.t) << c.code;
    }
}

TEST(NacaSection, TrimRemovesBlanksOnly) {
    EXPECT_EQ(trimBlanks("  0015 "), "0015");
    EXPECT_EQ(trimBlanks("   "), "");
    EXPECT_EQ(trimBlanks("\t0015"), "\t0015");
}

TEST(NacaSection, SymmetricSectionAtThirtyPercent) {
    // yt(0.3) = 0.75 (0.2969 * 0.5477226 - 0.0378 - 0.031833 + 0.0076761 - 0.00082215)
    //         = 0.75 * 0.0998398 = 0.0748798
    const NacaChordPoint c = nacaChordPoint(nacaParams("0015"), 0.3);
    EXPECT_NEAR(c.yu, 0.0748798, 1e-7);
    EXPECT_NEAR(c.yl, -0.0748798, 1e-7);
    EXPECT_DOUBLE_EQ(c.xu, 0.3);  // flat mean line: no tilt of the thickness
    EXPECT_DOUBLE_EQ(c.xl, 0.3);
    EXPECT_DOUBLE_EQ(c.yc, 0);
}

TEST(NacaSection, CamberedSectionAheadOfAndBehindTheHighestPoint) {
    const NacaParams p2412 = nacaParams("2412");
    // x = 0.2: yc = 0.02/0.16 (0.16 - 0.04) = 0.015, slope 2*0.02/0.16 (0.4 - 0.2) = 0.05,
    // yt = 0.6 (0.132777 - 0.0252 - 0.014148 + 0.0022744 - 0.0001624) = 0.057325,
    // w = sqrt(1.0025): upper (0.2 - yt*0.05/w, 0.015 + yt/w) = (0.1971373, 0.0722535).
    const NacaChordPoint a = nacaChordPoint(p2412, 0.2);
    EXPECT_NEAR(a.yc, 0.015, 1e-8);
    EXPECT_NEAR(a.xu, 0.1971373, 1e-7);
    EXPECT_NEAR(a.yu, 0.0722535, 1e-7);
    EXPECT_NEAR(a.xl, 0.2028627, 1e-7);
    EXPECT_NEAR(a.yl, -0.0422535, 1e-7);
    // x = 0.7: yc = 0.02/0.36 (1 - 0.49 - 0.8*0.3) = 0.015; the slope -1/30 tilts the thickness
    // backwards on the upper surface.
    const NacaChordPoint b = nacaChordPoint(p2412, 0.7);
    EXPECT_NEAR(b.yc, 0.015, 1e-8);
    EXPECT_GT(b.xu, 0.7);
    EXPECT_LT(b.xl, 0.7);
    // The highest point of the mean line: m at x = p.
    EXPECT_NEAR(nacaChordPoint(p2412, 0.4).yc, 0.02, 1e-8);
}

TEST(NacaSection, SurfacesMeetAtBothEnds) {
    for (const char* code : {"0015", "2412", "23012", "6409"}) {
        const NacaParams p = nacaParams(code);
        const NacaChordPoint le = nacaChordPoint(p, 0);
        EXPECT_DOUBLE_EQ(le.xu, 0) << code;
        EXPECT_DOUBLE_EQ(le.yu, 0) << code;
        EXPECT_DOUBLE_EQ(le.yl, 0) << code;
        const NacaChordPoint te = nacaChordPoint(p, 1);
        EXPECT_NEAR(te.yu, te.yc, 1e-12) << code;  // coefficients sum to zero: closed edge
        EXPECT_NEAR(te.yl, te.yc, 1e-12) << code;
        EXPECT_NEAR(te.xu, 1, 1e-12) << code;
    }
}

TEST(NacaSection, MakeNacaMapsOntoTheSurfaceWithYDown) {
    NacaSection s;
    float t = 0, p = 0;
    makeNaca("0015", 3000, 440, 1150, s, t, p);
    ASSERT_EQ(s.xu.size(), 106u);
    ASSERT_EQ(s.yc.size(), 106u);
    EXPECT_FLOAT_EQ(t, 0.15f);
    EXPECT_FLOAT_EQ(p, 0);
    // Station 34 (x = 0.3): 440 + 900 across, 1150 -/+ 3000 * 0.0748798 = 224.639 up and down.
    EXPECT_FLOAT_EQ(s.xu[34], 1340);
    EXPECT_NEAR(s.yu[34], 925.3605, 1e-3);
    EXPECT_NEAR(s.yl[34], 1374.6395, 1e-3);
    EXPECT_FLOAT_EQ(s.yc[34], 1150);
    EXPECT_FLOAT_EQ(s.xu[0], 440);
    EXPECT_FLOAT_EQ(s.yu[0], 1150);
    EXPECT_FLOAT_EQ(s.xu[105], 3440);
    // A symmetric section mirrors about the chord line at every station.
    for (int i = 0; i < kNacaPoints; ++i) EXPECT_NEAR(s.yu[i] - 1150, 1150 - s.yl[i], 1e-3) << i;
}

TEST(NacaSection, MakeNacaLeavesTAndPForUnreadableCodes) {
    for (const char* code : {"015", "0x15", "123456"}) {
        NacaSection s;
        float t = 7, p = 7;
        makeNaca(code, 100, 10, 20, s, t, p);
        EXPECT_EQ(t, 7) << code;
        EXPECT_EQ(p, 7) << code;
        // A flat line of chord length from the leading edge.
        ASSERT_EQ(s.yu.size(), 106u);
        for (int i = 0; i < kNacaPoints; ++i) {
            EXPECT_FLOAT_EQ(s.yu[i], 20) << code;
            EXPECT_FLOAT_EQ(s.yl[i], 20) << code;
        }
        EXPECT_FLOAT_EQ(s.xu[105], 110) << code;
    }
}

// Areas: the trapezoidal sums over the preview points (3000 twips of chord) kept as singles,
// worked independently of this code; 0015 at chord 100 is the dialog's default 1016.887.
TEST(NacaSection, MeasuresAndTheirLabelTexts) {
    const struct {
        const char* code;
        float chord;
        const char *thickness, *highest, *area;
    } cases[] = {
        {"0015", 100, "15.0", "0.0", "1016.887"},   {"2412", 100, "12.0", "40.0", "814.2222"},
        {"2412", 2.5f, "0.3", "1.0", "0.50889"},  // at most five decimals
        {"23012", 100, "12.0", "15.0", "814.6561"}, {"0x15", 100, "0.0", "0.0", "0.0"},
        {"0015", 0, "0.0", "0.0", "0.0"},
    };
    for (const auto& c : cases) {
        NacaSection s;
        float t = 0, p = 0;
        makeNaca(c.code, kPreviewScale, kPreviewX0, kPreviewY0, s, t, p);
        const NacaMeasures r = nacaMeasures(s, t, p, c.chord);
        EXPECT_TRUE(r.finite());
        EXPECT_EQ(measureText(r.thickness), c.thickness) << c.code;
        EXPECT_EQ(measureText(r.highest), c.highest) << c.code;
        EXPECT_EQ(measureText(r.area), c.area) << c.code;
    }
}

TEST(NacaSection, MeasuresBeyondSingleRangeAreFlagged) {
    NacaSection s;
    float t = 0, p = 0;
    makeNaca("0015", kPreviewScale, kPreviewX0, kPreviewY0, s, t, p);
    EXPECT_FALSE(nacaMeasures(s, t, p, 1e30f).finite());  // the area overflows a single
    EXPECT_TRUE(nacaMeasures(s, t, p, 1e15f).finite());
}

TEST(NacaSection, SectionFileLayout) {
    // "Draw" of 0015 at chord 100 with the leading edge at the origin of the start-up view.
    ViewMapping view;
    NacaSection s;
    float t = 0, p = 0;
    makeNaca("0015", 3000, view.toCanvasX(0), view.toCanvasY(0), s, t, p);
    std::string text, error;
    ASSERT_TRUE(sectionFileText(s, view, text, &error)) << error;
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    const auto lines = splitLines(text, "\r\n");
    ASSERT_EQ(lines.size(), 212u);
    // Index, x and y in 14-column print zones; upper surface from the trailing edge first.
    EXPECT_EQ(lines[0], " 105          100.0         0.0");
    EXPECT_EQ(lines[1].substr(0, 5), " 104 ");
    EXPECT_EQ(lines[1].substr(14, 4), "99.5");
    // Station 34 (x = 0.3): y = 100 * 0.0748798, through single canvas twips.
    EXPECT_EQ(lines[105 - 34], " 34           30.0          7.48798");
    // The leading edge twice, then the lower surface to the trailing edge.
    EXPECT_EQ(lines[105], " 0            0.0           0.0");
    EXPECT_EQ(lines[106], " 0            0.0           0.0");
    // The lower point lies at 4118.6396 canvas twips as a single: (3894 - that) / 30.
    EXPECT_EQ(lines[106 + 34], " 34           30.0          -7.487988");
    EXPECT_EQ(lines[211], " 105          100.0         0.0");
}

TEST(NacaSection, SectionFileUsesTheViewAtSaveTime) {
    ViewMapping view;
    NacaSection s;
    float t = 0, p = 0;
    makeNaca("0015", 3000, 4266, 3894, s, t, p);
    view.originX = 4266 - 300;  // axes moved 10 units left at zoom 2: x = (cx - ox) / 60
    view.setMappingZoom(2);
    std::string text;
    ASSERT_TRUE(sectionFileText(s, view, text, nullptr));
    const auto lines = splitLines(text, "\r\n");
    EXPECT_EQ(lines[0], " 105          55.0          0.0");
}

TEST(NacaSection, SectionFileRefusesWhatWorldUnitsCannotHold) {
    ViewMapping view;
    view.setMappingZoom(1e-6f);
    NacaSection s;
    float t = 0, p = 0;
    makeNaca("0015", 3e38f, 4266, 3894, s, t, p);  // finite twips, infinite world units
    ASSERT_TRUE(sectionFinite(s));
    std::string text = "untouched", error;
    EXPECT_FALSE(sectionFileText(s, view, text, &error));
    EXPECT_EQ(text, "untouched");
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(sectionFileText(NacaSection{}, view, text, &error));  // nothing drawn yet
}

TEST(NacaSection, SeligListRunsOverTheUpperSurfaceAndBack) {
    const auto lines = splitLines(seligText("2412"), "\n");
    ASSERT_EQ(lines.size(), 212u);  // name + 106 upper + 105 lower
    EXPECT_EQ(lines[0], "NACA 2412");
    EXPECT_EQ(lines[1], " 1.000000  0.000000");
    EXPECT_EQ(lines[106], " 0.000000  0.000000");       // leading edge once
    EXPECT_EQ(lines[107].substr(0, 10), " 0.001552 ");  // 0.001 + 0.0055577 * 0.099259
    EXPECT_EQ(lines[211], " 1.000000  0.000000");
    // x = 0.2 (station 24), from the hand-worked points above.
    EXPECT_EQ(lines[106 - 24], " 0.197137  0.072254");
    EXPECT_EQ(lines[106 + 24], " 0.202863 -0.042254");
    int leadingEdges = 0;
    for (const auto& l : lines)
        if (l == " 0.000000  0.000000") ++leadingEdges;
    EXPECT_EQ(leadingEdges, 1);
}

TEST(NacaSection, SectionFileNamesStayInTheCurrentFolder) {
    for (const char* ok : {"0015", " 0015 ", "23012", "a b", ""})
        EXPECT_TRUE(safeSectionFileName(ok)) << ok;
    for (const char* bad : {"../x", "/tmp/y", "a\\b", "a\tb", "0015\n"})
        EXPECT_FALSE(safeSectionFileName(bad)) << bad;
}

}  // namespace
}  // namespace talven
