// The airfoil fit: one Bezier curve per airfoil surface, from the leading edge to the surface's
// trailing-edge point, that lies as close as it can to the surface's points.
//
// Constraints of a curve of N control points Q0..Q(N-1): Q0 is the leading-edge point (the
// surface's first point), Q1 lies on the vertical through it (so the upper and the lower curve
// leave the nose with one vertical tangent), Q(N-1) is the surface's last point; every other
// coordinate is free. The fit minimises the sum of the squared true distances of the points to
// the curve (each measured to its foot point on the curve, not to a polyline).
//
// How: the orthogonal-distance fit of orthogonal_fit.h (Levenberg-Marquardt steps in which the
// foot-point parameters move with the control points). The measure has local minima, so the
// search starts from several places: least-squares fits at chord-length and centripetal
// parameters, and the best curve with one control point fewer raised by degree elevation (which
// draws the same curve and keeps the constraints), from 4 control points up.
#pragma once

#include <vector>

#include "files/airfoil_file.h"

namespace talven {

constexpr int kAirfoilFitMinPoints = 4;
constexpr int kAirfoilFitMaxPoints = 13;
constexpr int kAirfoilFitDefaultPoints = 8;

// Which surface a curve fits; it decides which side of the curve is outside.
enum class AirfoilSide { Upper, Lower };

struct AirfoilSurfaceFit {
    std::vector<AirfoilPoint> control;  // the N control points, leading edge first
    // Per data point, in the surface's order: the signed distance to the curve (positive where
    // the point lies outside the curve, away from the airfoil: above the upper curve, below the
    // lower one) and the parameter of its foot point.
    std::vector<double> distance;
    std::vector<double> parameter;
    double rms = 0;          // root mean square of the distances over all points
    double maxDistance = 0;  // the largest distance
};

// The point of the Bezier curve of `control` at parameter t (0..1).
AirfoilPoint bezierPointAt(const std::vector<AirfoilPoint>& control, double t);

// The true distances of `points` to the Bezier curve of `control` (foot points on the curve,
// parameters 0..1), signed as in AirfoilSurfaceFit, with their RMS and maximum. False when a
// coordinate is not finite or there are fewer than 2 control points.
bool measureSurface(const std::vector<AirfoilPoint>& control,
                    const std::vector<AirfoilPoint>& points, AirfoilSide side,
                    AirfoilSurfaceFit& out);

// Fits a curve of `count` control points (kAirfoilFitMinPoints..kAirfoilFitMaxPoints) to a
// surface given from its leading edge to its trailing-edge point. False (out untouched) when
// the count is out of range, the surface has fewer than 2 points, a coordinate is not finite
// or the two ends coincide.
bool fitAirfoilSurface(const std::vector<AirfoilPoint>& surface, int count, AirfoilSide side,
                       AirfoilSurfaceFit& out);

// Both surfaces of an airfoil, each as fitAirfoilSurface fits it; the lower surface is fitted on
// a second thread at the same time. The results do not depend on the threads.
bool fitAirfoilSurfaces(const std::vector<AirfoilPoint>& upper,
                        const std::vector<AirfoilPoint>& lower, int count,
                        AirfoilSurfaceFit& upperFit, AirfoilSurfaceFit& lowerFit);

}  // namespace talven
