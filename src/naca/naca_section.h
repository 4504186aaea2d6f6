// NACA 4- and 5-digit airfoil sections: parsing the code, the section points at the 106 chord
// stations, the three measures the dialog shows, and the two file layouts (the program's own
// section file and the plain coordinate list that airfoil analysis tools read).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kernel/curve_document.h"

namespace talven {

constexpr int kNacaPoints = 106;  // stations 0 (leading edge) .. 105 (trailing edge)

// Upper surface, lower surface and mean line in the coordinates of the surface the section is
// drawn on (twips, y down). Empty until the first makeNaca.
struct NacaSection {
    std::vector<float> xu, yu, xl, yl, xc, yc;
    bool empty() const { return xu.empty(); }
};

// Maximum camber m, its chordwise position p and the thickness t, fractions of the chord.
struct NacaParams {
    float m = 0, p = 0, t = 0;
};

// A section point in chord fractions, y up.
struct NacaChordPoint {
    double xu, yu, xl, yl, xc, yc;
};

// Trims blanks from both ends (tabs and other characters stay).
std::string_view trimBlanks(std::string_view text);

// True for a (trimmed) code of exactly 4 or 5 decimal digits.
bool isNacaCode(std::string_view code);

// Parameters of a trimmed code. Five characters: m from character 1, p from characters 2-3 / 200,
// t from characters 4-5, each piece read by its leading number (0 when it has none). Four digits:
// m, p / 10, t. Anything else, including four characters with a non-digit: all zero.
// known tells whether the code had one of these two forms (4 digits or 5 characters).
NacaParams nacaParams(std::string_view code, bool* known = nullptr);

// Chord station i (0..105): 0, 0.001, 0.0025 .. 0.0075, 0.01 .. 0.99, 0.995, 1.
double nacaStation(int i);

// The upper, lower and mean-line points at station x.
NacaChordPoint nacaChordPoint(const NacaParams& params, double x);

// Builds section from the trimmed code: every chord-fraction point (X, Y) becomes
// (X * scale + x0, -Y * scale + y0). Writes t and p for a 4- or 5-character code and leaves them
// as they were otherwise.
void makeNaca(std::string_view code, float scale, float x0, float y0, NacaSection& section,
              float& t, float& p);

// True when every coordinate of the section is a finite number.
bool sectionFinite(const NacaSection& section);

// The preview the dialog draws: scale 3000 twips, leading edge at (440, 1150).
constexpr float kPreviewScale = 3000;
constexpr float kPreviewX0 = 440;
constexpr float kPreviewY0 = 1150;

// The three results for a chord length: t * chord, p * chord, and the area enclosed by the two
// surfaces of the preview section (trapezoidal rule, single-precision sums) scaled to the chord.
struct NacaMeasures {
    float thickness = 0, highest = 0, area = 0;
    bool finite() const;
};
NacaMeasures nacaMeasures(const NacaSection& preview, float t, float p, float chord);

// Label text of a result: "####0.0####" of the single's 7 significant digits.
std::string measureText(float value);
// Number text of the section file: "#######0.0#######" of the single's 7 significant digits.
std::string sectionFileNumber(float value);

// The points of the section file in world units, in its order (upper surface from the trailing
// edge to the leading edge, then the lower surface back): 212 of them. False (with *error set)
// when no section is drawn or a coordinate is not a finite number in world units.
bool sectionWorldPoints(const NacaSection& canvasSection, ViewMapping& view, std::vector<float>& x,
                        std::vector<float>& y, std::string* error);

// The section file: 212 lines, upper surface from the trailing edge (index 105) to the leading
// edge, then the lower surface from the leading edge to the trailing edge; each line the index,
// the world x and the world y in print zones. False (with *error set) when a coordinate is not a
// finite number in world units.
bool sectionFileText(const NacaSection& canvasSection, ViewMapping& view, std::string& contents,
                     std::string* error);

// The coordinate list in chord fractions for analysis tools: "NACA " + code, then x y from the
// trailing edge over the upper surface to the leading edge and back along the lower surface,
// the leading edge once (211 points), six decimals, lines ended by LF.
std::string seligText(std::string_view code);

// True when "<code>.dat" is a plain file name in the current folder: no folder separator and no
// control character, so the name can never point anywhere else.
bool safeSectionFileName(std::string_view code);

}  // namespace talven
