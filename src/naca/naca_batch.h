// A NACA section as the airfoil dialog makes it for a chord and a leading edge: the three
// results of its preview and the section "Draw" puts on the designer's canvas at the start-up
// view, in world units. The batch tool's "naca" and the scripting module build sections here.
#pragma once

#include <string>
#include <vector>

#include "naca/naca_section.h"

namespace talven {

struct NacaRun {
    std::string code;       // the code as the dialog reads it: without the blanks around it
    NacaMeasures measures;  // thickness, highest point, area for the chord
    // The section file's points in world units (empty unless drawn) and the file's text.
    std::vector<float> x, y;
    std::string fileText;
};

// Reads the code as typed, computes the measures and, with draw, the section at the start-up
// view. False with a one-line *error for a code that is not 4 or 5 digits, a chord whose
// results overflow, or a section beyond the range of canvas or world coordinates.
bool nacaForBatch(const std::string& typedCode, float chord, float leX, float leY, bool draw,
                  NacaRun& out, std::string* error);

}  // namespace talven
