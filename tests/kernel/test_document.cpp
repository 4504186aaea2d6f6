// The curve document's start-up values, the view mapping and the small numeric routines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/curve_document.h"

using namespace talven;

TEST(CurveSet, StartsEmptyWithTheCanvasCentredOnTheAxes) {
    CurveSet doc;
    EXPECT_EQ(doc.ctrlCount[1], 0);
    EXPECT_EQ(doc.ctrlCount[2], 0);
    EXPECT_EQ(doc.segments, 100);
    EXPECT_EQ(doc.activeCurve, 1);
    EXPECT_EQ(doc.dragArmed, -1);
    // The home origin is the centre of the canvas rectangle 120..8412 x 108..7680.
    EXPECT_EQ(doc.homeOriginX, (doc.viewLeft + doc.viewRight) / 2);
    EXPECT_EQ(doc.homeOriginY, (doc.viewTop + doc.viewBottom) / 2);
    EXPECT_EQ(doc.bezHeader, "Controlpoints");
    EXPECT_TRUE(doc.onCanvas(121, 109));
    EXPECT_FALSE(doc.onCanvas(120, 500));  // the border itself is outside
}

TEST(ViewMapping, ConvertsBetweenTwipsAndWorldUnits) {
    struct Case {
        float zoom, world, canvasX, canvasY;
    };
    // 30 twips a world unit times the zoom, y growing upwards from the origin (4266, 3894).
    const Case cases[] = {
        {1, 0, 4266, 3894},     {1, 10, 4566, 3594},   {1, -125, 516, 7644},
        {0.5f, 10, 4416, 3744}, {2, 2.5f, 4416, 3744}, {1, 0.1f, 4269, 3891},
    };
    for (const Case& c : cases) {
        ViewMapping v;
        v.setMappingZoom(c.zoom);
        EXPECT_FLOAT_EQ(v.toCanvasX(c.world), c.canvasX) << c.zoom << " " << c.world;
        EXPECT_FLOAT_EQ(v.toCanvasY(c.world), c.canvasY) << c.zoom << " " << c.world;
        EXPECT_FLOAT_EQ(v.toWorldX(c.canvasX), c.world);
        EXPECT_FLOAT_EQ(v.toWorldY(c.canvasY), c.world);
    }
    ViewMapping moved;
    moved.originX = 1000;
    moved.originY = 2000;
    EXPECT_FLOAT_EQ(moved.toWorldX(1300), 10);  // the same twips read differently
    EXPECT_FLOAT_EQ(moved.toWorldY(1700), 10);
}

TEST(ViewMapping, AZoomTooSmallToDivideByFallsBackToOneOnTheWayToWorld) {
    for (float bad : {1e-8f, 0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        ViewMapping v;
        v.setMappingZoom(bad);
        if (bad == 1e-8f) {
            EXPECT_FLOAT_EQ(v.toCanvasX(1e6f), 4266 + 0.3f);  // still as stored
        }
        EXPECT_FLOAT_EQ(v.toWorldX(4566), 10);
        EXPECT_EQ(v.mappingZoom, 1.0f);
        v.setMappingZoom(bad);
        EXPECT_FLOAT_EQ(v.toWorldY(3594), 10);
        EXPECT_EQ(v.mappingZoom, 1.0f);
    }
    ViewMapping atLimit;
    atLimit.setMappingZoom(1e-7f);                // the limit itself is kept
    EXPECT_NEAR(atLimit.toWorldX(4269), 1e6, 1);  // 3 twips / 30 / 1e-7
    EXPECT_EQ(atLimit.mappingZoom, 1e-7f);
}

TEST(ViewMapping, ResultsBeyondSingleRangeAreOverflowErrors) {
    ViewMapping v;
    v.setMappingZoom(1e30f);
    EXPECT_THROW(v.toCanvasX(1e10f), EvaluationError);
    EXPECT_THROW(v.toCanvasY(-1e10f), EvaluationError);
    v.setMappingZoom(1e-7f);
    EXPECT_THROW(v.toWorldX(3e38f), EvaluationError);
}

TEST(Numeric, MachineEpsilonIsTheFirstHalvingLostAgainstOne) {
    EXPECT_EQ(machineEpsilon(), 1e-6f / 32);
}

TEST(Numeric, MaxAndMinReturnTheFirstArgumentOnATie) {
    EXPECT_EQ(maxOf(1, 2), 2);
    EXPECT_EQ(maxOf(2, 1), 2);
    EXPECT_EQ(minOf(1, 2), 1);
    EXPECT_EQ(minOf(2, 1), 1);
    // On a tie the first argument comes back: visible with signed zeros.
    EXPECT_TRUE(std::signbit(maxOf(-0.0f, 0.0f)));
    EXPECT_FALSE(std::signbit(minOf(0.0f, -0.0f)));
}

TEST(Numeric, BinomialMatchesPascalsTriangle) {
    // Pascal's triangle built by additions, independent of the product form.
    double pascal[13][13] = {};
    for (int n = 0; n <= 12; ++n) {
        pascal[n][0] = pascal[n][n] = 1;
        for (int k = 1; k < n; ++k) pascal[n][k] = pascal[n - 1][k - 1] + pascal[n - 1][k];
    }
    for (int16_t n = 1; n <= 12; ++n) {
        for (int16_t k = 1; k <= n; ++k) EXPECT_EQ(binomial(n, k), pascal[n][k]) << n << "," << k;
    }
    EXPECT_EQ(binomial(0, 0), 1);
    EXPECT_EQ(binomial(5, 0), 1);
    EXPECT_EQ(binomial(-3, 2), 1);  // n or k not positive: 1
    EXPECT_EQ(binomial(4, -1), 1);
    EXPECT_EQ(binomial(3, 7), 1);  // k beyond n: the empty product
    EXPECT_EQ(binomial(30, 15), 155117520.0f);
    EXPECT_THROW(binomial(32000, 16000), EvaluationError);  // beyond single range
}

TEST(Numeric, BinomialTableRowHoldsTheCurvesDegree) {
    CurveSet doc;
    doc.binomialTable[5][2] = 77;
    buildBinomialTable(doc, 4, 2);
    const float expected[] = {1, 4, 6, 4, 1};
    for (int j = 0; j <= 4; ++j) EXPECT_EQ(doc.binomialTable[j][2], expected[j]);
    EXPECT_EQ(doc.binomialTable[5][2], 77);  // entries beyond n keep their value
    EXPECT_EQ(doc.binomialTable[1][1], 0);   // the other curve's row is untouched
    buildBinomialTable(doc, -1, 1);          // an empty curve writes nothing
    EXPECT_EQ(doc.binomialTable[0][1], 0);
}
