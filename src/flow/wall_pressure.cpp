/*
 * Reads the speed and pressure coefficient along the upper wall from a solver result that already
 * exists. worldPolyline turns the shape into world units. makePoint then places each wall point on
 * that polyline by its x, through arcLengthAtX, and derives Cp from the speed. wallPressureFD
 * takes speeds from the top fluid node of each grid column. wallPressureBE takes them from the
 * normal derivatives of the inner wall nodes. wallCsvText turns the points into CSV text.
 */
#include "flow/wall_pressure.h"

#include <cmath>
#include <cstdio>

namespace talven {

namespace {

// The shape polyline in world units.
void worldPolyline(const float* xs, const float* ys, int n, ViewMapping& view,
                   std::vector<double>& px, std::vector<double>& py) {
    px.clear();
    py.clear();
    for (int k = 0; k <= n; ++k) {
        px.push_back(view.toWorldX(xs[k]));
        py.push_back(view.toWorldY(ys[k]));
    }
}

// A wall point from its position and relative speed; false when a value is not finite.
bool makePoint(const std::vector<double>& px, const std::vector<double>& py, double x, double speed,
               WallPoint& p) {
    double y = 0;
    // The height comes from the polyline at x, not from the solver node, so every point lies on
    // the drawn shape.
    p.s = arcLengthAtX(px, py, x, &y);
    p.x = x;
    p.y = y;
    p.speed = speed;
    // Example: speed 1 gives Cp 0; speed 2 gives 1 - 4 = -3.
    p.cp = 1 - speed * speed;
    return std::isfinite(p.s) && std::isfinite(p.y) && std::isfinite(p.speed) &&
           std::isfinite(p.cp);
}

std::string number(double v) {
    // -0 compares equal to 0, and the assignment replaces it with +0.
    if (v == 0) v = 0;  // no "-0"
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

}  // namespace

double arcLengthAtX(const std::vector<double>& px, const std::vector<double>& py, double x,
                    double* y) {
    const size_t count = px.size();
    if (count == 0) {
        if (y) *y = 0;
        return 0;
    }
    double s = 0;
    for (size_t k = 0; k + 1 < count; ++k) {
        const double x0 = px[k], x1 = px[k + 1];
        const double len = std::hypot(x1 - x0, py[k + 1] - py[k]);
        // The product is at most zero when x lies between the segment's ends in either direction,
        // so leftward segments match too. Where the polyline folds back over x, the first matching
        // segment wins.
        if ((x - x0) * (x - x1) <= 0) {
            // A vertical segment gives t = 0, the start of that segment.
            const double t = x1 != x0 ? (x - x0) / (x1 - x0) : 0;
            if (y) *y = py[k] + t * (py[k + 1] - py[k]);
            // Example: one segment (0, 0) to (3, 4), length 5; x = 1.5 gives t = 0.5, y = 2 and s
            // = 2.5.
            return s + t * len;
        }
        s += len;
    }
    // Beyond the polyline's ends: the nearer end.
    if (std::fabs(x - px.front()) <= std::fabs(x - px.back())) {
        if (y) *y = py.front();
        return 0;
    }
    if (y) *y = py.back();
    return s;
}

std::vector<WallPoint> wallPressureFD(const FdField& f, const float* xs, const float* ys, int n,
                                      ViewMapping& view) {
    std::vector<WallPoint> out;
    if (f.nx < 1 || f.ny < 1 || n < 1) return out;
    const int t = f.topRow(1);
    if (t < 1) return out;
    // psi runs from 0 on ghost row 0 to (t - 1) |dy| on row t + 1 in the first column.
    const double inlet = double(t - 1) / double(t + 1);
    // topRow(1) == 1 makes inlet 0; this check keeps the division below from dividing by zero.
    if (!(inlet > 0)) return out;

    std::vector<double> px, py;
    worldPolyline(xs, ys, n, view, px, py);
    for (int j = 1; j <= f.nx; ++j) {
        const int c = f.topRow(j);
        if (c < 1) continue;
        const double u = f.u(c, j), v = f.v(c, j);
        const double speed = std::sqrt(u * u + v * v) / inlet;
        WallPoint p;
        if (makePoint(px, py, view.toWorldX(f.nodeX(j)), speed, p)) out.push_back(p);
    }
    return out;
}

std::vector<WallPoint> wallPressureBE(const BeNodes& nodes, const float* xs, const float* ys, int n,
                                      ViewMapping& view) {
    std::vector<WallPoint> out;
    const int nx = nodes.nx, ny = nodes.ny;
    if (nx < 3 || ny < 2 || n < 1) return out;
    const size_t first = static_cast<size_t>(nx + ny - 1);  // the shape's first point, (x0, d)
    // The sizes must reach first + nx - 2, the last index the loop reads.
    if (nodes.nodeX.size() <= first + static_cast<size_t>(nx - 2) ||
        nodes.nodeFlux.size() <= first + static_cast<size_t>(nx - 2))
        return out;
    const double d = std::fabs(double(nodes.nodeY[first]));
    if (!(d > 0) || !std::isfinite(d)) return out;

    std::vector<double> px, py;
    worldPolyline(xs, ys, n, view, px, py);
    for (int i = 1; i <= nx - 2; ++i) {
        const size_t k = first + static_cast<size_t>(i);
        // Multiplying by d divides by the inlet speed 1 / d.
        const double speed = std::fabs(double(nodes.nodeFlux[k])) * d;
        WallPoint p;
        if (makePoint(px, py, nodes.nodeX[k], speed, p)) out.push_back(p);
    }
    return out;
}

std::string wallCsvText(const std::vector<WallPoint>& points) {
    std::string out = "s,x,y,speed,cp\n";
    for (const WallPoint& p : points)
        out += number(p.s) + "," + number(p.x) + "," + number(p.y) + "," + number(p.speed) + "," +
               number(p.cp) + "\n";
    return out;
}

}  // namespace talven
