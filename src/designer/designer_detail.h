// Constants and number readers shared by the designer's source files (construction, mouse,
// table, transformations, view and commands).
#pragma once

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/number_text.h"

namespace talven::designer_detail {

// Grab distances of the mouse editor, in twips.
inline constexpr float kDragDistance = 50;
inline constexpr float kNearDistance = 35;
inline constexpr float kMarkerRadius = 25;
// Add stops at this many points; Insert works from 3 points up to one below it.
inline constexpr int kEditLimit = 12;

// Background colour of each edit mode box (Add, Drag, Delete, Insert, Move) while checked and
// "Colored check" is on.
inline constexpr int kModeColour[5] = {10, 11, 13, 14, 11};

// The number at the start of a text. A number beyond the range of a double, or of a single when
// it is to be stored as one, is an overflow: the handler reading it stops there.
inline double readNumber(const std::string& text) {
    bool overflow = false;
    const double v = leadingNumber(text, &overflow);
    if (overflow || std::isnan(v)) throw std::overflow_error("Overflow");
    return v;
}

inline float readSingle(const std::string& text) {
    const double v = readNumber(text);
    if (std::fabs(v) > std::numeric_limits<float>::max()) throw std::overflow_error("Overflow");
    return static_cast<float>(v);
}

// A single product that leaves the single range is an overflow.
inline float checkedProduct(float a, float b) {
    const float p = a * b;
    if (!std::isfinite(p)) throw std::overflow_error("Overflow");
    return p;
}

inline float clampTo(float v, float lo, float hi) {
    if (v > hi) return hi;
    if (v < lo) return lo;
    return v;
}

}  // namespace talven::designer_detail
