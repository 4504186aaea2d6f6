// Airfoil coordinate files, the two layouts airfoil catalogues publish, told apart by content:
//
//   Selig                          Lednicer
//   NACA 2412                      NACA 2412
//   1.0000  0.0013                 61.  61.
//   0.9500  0.0114                 (blank)
//   ...     (upper, TE to LE)      0.0000  0.0000   (upper, LE to TE)
//   0.0000  0.0000                 ...
//   ...     (lower, LE to TE)      (blank)
//   1.0000 -0.0013                 0.0000  0.0000   (lower, LE to TE)
//                                  ...
//
// The first non-blank line is the name. A file is Lednicer when the pair after the name is two
// whole numbers above 1 (the point counts of the two surfaces) and exactly that many points
// follow; otherwise it is Selig. Lines end in CR LF, LF or CR; numbers are separated by blanks,
// tabs or commas; blank lines are skipped; numbers may be written "-.00467", "1.", "1e-3".
//
// The outline is the closed path the airfoil draws: Selig files in file order, Lednicer files
// as the upper surface reversed followed by the lower surface (its first point dropped when it
// is exactly the upper surface's first point). The leading edge is the outline point of smallest
// x (the first one on ties); the outline splits there into the upper surface (from the leading
// edge back to the first outline point) and the lower surface (from the leading edge on to the
// last outline point). Both surfaces start with the leading-edge point.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/designer_host.h"

namespace talven {

struct AirfoilPoint {
    double x = 0;
    double y = 0;
};

enum class AirfoilFormat { Selig, Lednicer };

struct AirfoilCoordinates {
    std::string name;  // the name line without surrounding blanks
    AirfoilFormat format = AirfoilFormat::Selig;
    std::vector<AirfoilPoint> outline;
    size_t leadingEdge = 0;           // index of the leading-edge point in outline
    std::vector<AirfoilPoint> upper;  // leading edge to the first outline point
    std::vector<AirfoilPoint> lower;  // leading edge to the last outline point
};

// Parses the text of a coordinate file. On a refusal `out` is left as it was, false is returned
// and *error (when given) holds one line saying why, naming the line of the file where there is
// one. Refused: no coordinates; a line after the name that is not a pair of numbers; Lednicer
// counts that do not match the points that follow; a number that is not finite; fewer than 4
// points on a surface (the leading edge counted); all points at one x; more points than a data
// file holds (32767).
bool parseAirfoilText(std::string_view text, AirfoilCoordinates& out, std::string* error);

// Reads and parses the file at `path`; a file that cannot be read is refused the same way.
bool readAirfoilFile(const std::string& path, AirfoilCoordinates& out, std::string* error);

// Where an airfoil goes in world units: its chord (largest x minus smallest x) becomes `chord`
// and its leading-edge point goes to (leadingEdgeX, leadingEdgeY); no rotation.
struct AirfoilPlacement {
    double chord = 100;
    double leadingEdgeX = 0;
    double leadingEdgeY = 0;
};

// The airfoil scaled and moved as `placement` says, every coordinate rounded to single precision
// as a data file holds it. False (and *error) when the chord is not a positive number, a
// leading-edge coordinate is not finite or a placed coordinate does not fit a single.
bool placeAirfoil(const AirfoilCoordinates& airfoil, const AirfoilPlacement& placement,
                  AirfoilCoordinates& placed, std::string* error);

// Reads the coordinate file, places it and loads its outline into the designer as "Open data
// file" loads a data file (the plot, the view fit, dataFileName and "Edit data file", the fit
// command). On failure nothing changes and *error says why. `placed` receives the placed airfoil.
bool loadAirfoilFile(DesignerHost& host, const std::string& path, const AirfoilPlacement& placement,
                     AirfoilCoordinates& placed, std::string* error);

// "Open airfoil coordinates..." of the File menu: the shared file dialog, then loadAirfoilFile.
// A refused file shows its reason in a "File error" box and changes nothing. True when an
// airfoil was loaded (into `placed`).
bool openAirfoilCoordinates(DesignerHost& host, const AirfoilPlacement& placement,
                            AirfoilCoordinates& placed);

}  // namespace talven
