/*
 * Converts world-unit control points for the curve evaluator, which works in canvas twips. A fresh
 * document and a view set to that document's home origin and zoom map the points in, evaluateCurve
 * fills curve 1, and the same view maps the result back. Two small lookups turn a kind name into
 * an index and an index into kind boxes.
 */
#include "kernel/world_curve.h"

namespace talven {

int curveKindIndex(const std::string& name) {
    const char* const names[] = {"bezier", "lagrange", "bspline", "nspline", "tspline"};
    // The match is exact and case-sensitive, so "Bezier" or " bspline" gives -1.
    for (int k = 0; k < 5; ++k)
        if (name == names[k]) return k;
    return -1;
}

KindBoxes kindBoxesOf(int index) {
    KindBoxes k{false, false, false, false, false};
    bool* const boxes[] = {&k.bezier, &k.lagrange, &k.bspline, &k.nspline, &k.tspline};
    if (index >= 0 && index < 5) *boxes[index] = true;
    return k;
}

EvalOutcome evaluateWorldCurve(const float* x, const float* y, int count, const EvalInputs& in,
                               float* outX, float* outY) {
    CurveSet doc;
    ViewMapping view;
    view.originX = doc.homeOriginX;
    view.originY = doc.homeOriginY;
    view.setMappingZoom(doc.zoom);
    for (int i = 0; i < count && i < kMaxPoints; ++i) {
        doc.ctrlX[i][1] = view.toCanvasX(x[i]);
        doc.ctrlY[i][1] = view.toCanvasY(y[i]);
    }
    doc.ctrlCount[1] = static_cast<int16_t>(count < kMaxPoints ? count : kMaxPoints);
    const EvalOutcome outcome = evaluateCurve(doc, 1, in);
    // The loop runs to doc.segments inclusive, so outX and outY need doc.segments + 1 entries.
    for (int i = 0; i <= doc.segments; ++i) {
        // + 0.0f turns a negative zero into 0.
        outX[i] = view.toWorldX(doc.curveX[i][1]) + 0.0f;
        outY[i] = view.toWorldY(doc.curveY[i][1]) + 0.0f;
    }
    return outcome;
}

}  // namespace talven
