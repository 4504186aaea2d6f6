// Curve properties: area by the trapezoidal rule, length, size and statistics of the evaluated
// curves and of the data file plot, in world units, as the texts of the "Calculation" dialog's
// boxes. A plain function over the document, so the dialog and the batch tool share it.
#pragma once

#include <optional>
#include <string>

#include "kernel/curve_document.h"

namespace talven {

// The boxes Text1(0..11) and Text2(0..11) of the dialog: a text for every box that was
// computed, nothing for the others (they keep what they show). The frames Frame7(0) (curves)
// and Frame7(1) (data) are shown or hidden where a value is given.
struct PropertyTexts {
    std::optional<std::string> text1[12], text2[12];
    std::optional<bool> curveFrame, dataFrame;
    bool failed = false;  // the computation stopped at a fault (what came before stands)
};

// Computes the properties as the dialog shows them. A zoom below 1e-7 is set to 1 first; nothing
// else in the document changes. A fault (an overflow, a division by zero, a value that is not
// finite) ends the computation: the boxes reached before it keep their new texts, the rest get
// none.
PropertyTexts curveProperties(CurveSet& doc, const DataShape& data, ViewMapping& view);

// "( a, b )" with both values formatted "###0.0##".
std::string pointText(float a, float b);

}  // namespace talven
