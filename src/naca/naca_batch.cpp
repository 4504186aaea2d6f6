/*
 * Runs the airfoil dialog's Preview and, when asked, its Draw without a window. The code is
 * trimmed and checked, and the preview section gives the measures. For a draw, the section is
 * built at the start-up view and turned into world points and file text. Each refusal writes one
 * line to *error when error is given and returns false.
 */
#include "naca/naca_batch.h"

#include <cmath>

namespace talven {

bool nacaForBatch(const std::string& typedCode, float chord, float leX, float leY, bool draw,
                  NacaRun& out, std::string* error) {
    auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    out = NacaRun{};
    out.code = std::string(trimBlanks(typedCode));
    if (!isNacaCode(out.code))
        return refuse("'" + typedCode + "' is not a NACA 4- or 5-digit code");

    // The results exactly as the dialog's preview computes them.
    NacaSection preview;
    float t = 0, p = 0;
    makeNaca(out.code, kPreviewScale, kPreviewX0, kPreviewY0, preview, t, p);
    out.measures = nacaMeasures(preview, t, p, chord);
    if (!out.measures.finite()) return refuse("the chord length is too large");
    if (!draw) return true;

    // "Draw" at the start-up view.
    ViewMapping view;
    NacaSection section;
    float t2 = 0, p2 = 0;
    // A default view maps world units to canvas twips at 30 times its zoom, so a chord of 100 at
    // zoom 1 becomes 3000 twips.
    const float scale = static_cast<float>(static_cast<double>(chord) * 30 * view.mappingZoom);
    try {
        makeNaca(out.code, scale, view.toCanvasX(leX), view.toCanvasY(leY), section, t2, p2);
    } catch (const EvaluationError&) {
        return refuse("the leading edge lies beyond the range of canvas coordinates");
    }
    if (!std::isfinite(scale) || !sectionFinite(section) ||
        !sectionFileText(section, view, out.fileText, nullptr) ||
        !sectionWorldPoints(section, view, out.x, out.y, nullptr))
        return refuse("the section lies beyond the range of canvas coordinates");
    return true;
}

}  // namespace talven
