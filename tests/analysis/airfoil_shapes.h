// Airfoil sections for the airfoil fit's tests and benchmarks, from the NACA four-digit formulas
// (thickness applied perpendicular to the mean line, closed trailing edge) and two shapes of our
// own: a high-lift section whose lower surface is concave, and a supercritical-like section
// (blunt nose, flat top, aft-loaded mean line with a cusped lower surface). Stations are
// cosine-spaced, so points crowd at the nose and the tail as in published coordinate files.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "files/airfoil_file.h"

namespace talven::airfoilshapes {

enum class Kind { Cambered, HighLift, Symmetric, Supercritical };

inline const char* kindName(Kind k) {
    switch (k) {
        case Kind::Cambered:
            return "cambered NACA 2412";
        case Kind::HighLift:
            return "high-lift (concave lower)";
        case Kind::Symmetric:
            return "symmetric NACA 0012";
        default:
            return "supercritical-like";
    }
}

struct Section {
    std::vector<AirfoilPoint> upper, lower;  // leading edge to trailing edge, chord 0..1
};

// `perSurface` points on each surface, the leading edge included.
inline Section section(Kind kind, int perSurface) {
    const double pi = 3.14159265358979323846;
    double m = 0, p = 0.4, t = 0.12, nose = 0.2969, tail = -0.1036;
    switch (kind) {
        case Kind::Cambered:
            m = 0.02, p = 0.4, t = 0.12;
            break;
        case Kind::HighLift:
            m = 0.08, p = 0.45, t = 0.11;
            break;
        case Kind::Symmetric:
            m = 0, t = 0.12;
            break;
        case Kind::Supercritical:
            t = 0.11, nose = 0.36, tail = -0.1036 - (0.36 - 0.2969);
            break;
    }
    Section s;
    for (int k = 0; k < perSurface; ++k) {
        const double x = (1 - std::cos(pi * k / (perSurface - 1))) / 2;
        const double yt = t / 0.2 *
                          (nose * std::sqrt(x) - 0.126 * x - 0.3516 * x * x + 0.2843 * x * x * x +
                           tail * x * x * x * x);
        double yc = 0, dyc = 0;
        if (kind == Kind::Supercritical) {
            // Aft loading: 0.09 x^2 (1 - x), largest at two thirds of the chord.
            yc = 0.09 * x * x * (1 - x);
            dyc = 0.09 * (2 * x - 3 * x * x);
        } else if (m > 0) {
            if (x < p) {
                yc = m / (p * p) * (2 * p * x - x * x);
                dyc = 2 * m / (p * p) * (p - x);
            } else {
                yc = m / ((1 - p) * (1 - p)) * (1 - 2 * p + 2 * p * x - x * x);
                dyc = 2 * m / ((1 - p) * (1 - p)) * (p - x);
            }
        }
        const double th = std::atan(dyc);
        s.upper.push_back({x - yt * std::sin(th), yc + yt * std::cos(th)});
        s.lower.push_back({x + yt * std::sin(th), yc - yt * std::cos(th)});
    }
    return s;
}

// The section as a Selig file: upper surface from the trailing edge to the leading edge, then
// the lower surface on to its trailing edge (2 perSurface - 1 points).
inline std::string seligText(const Section& s, const std::string& name) {
    std::string text = name + "\n";
    char line[80];
    for (size_t i = s.upper.size(); i-- > 0;) {
        std::snprintf(line, sizeof line, "%.7f %.7f\n", s.upper[i].x, s.upper[i].y);
        text += line;
    }
    for (size_t i = 1; i < s.lower.size(); ++i) {
        std::snprintf(line, sizeof line, "%.7f %.7f\n", s.lower[i].x, s.lower[i].y);
        text += line;
    }
    return text;
}

// The section written as a Selig file and read back: surfaces split at the point of smallest x,
// as the program splits a coordinate file.
inline AirfoilCoordinates coordinates(Kind kind, int perSurface) {
    AirfoilCoordinates a;
    parseAirfoilText(seligText(section(kind, perSurface), kindName(kind)), a, nullptr);
    return a;
}

}  // namespace talven::airfoilshapes
