#include "analysis/airfoil_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>
#include <thread>

#include "analysis/bezier_layout.h"
#include "analysis/orthogonal_fit.h"

namespace talven {

namespace {

// Levenberg-Marquardt steps of one local fit. It also ends after three steps in a row that
// gain less than a small part of the measure: the measure's valleys are long and flat (the
// control points slide along them while the curve barely changes), and walking them to the end
// buys nothing a user could see.
constexpr int kIterations = 100;
constexpr double kQuietGain = 1e-6;
// The best curve of the asked count is then polished longer: where a section is close to a
// curve of that count, the last steps creep down a flat valley to the rounding of the file's
// numbers, which can take several hundred steps.
constexpr int kPolishIterations = 1000;
constexpr double kPolishQuietGain = 1e-13;

// The constraints of a surface's curve of n control points in the fit's own frame (the leading
// edge at the origin): Q0 there, Q1 on the vertical through it, Q(n-1) the trailing-edge point
// (tex, tey); the unknowns are Q1.y, then Q2..Q(n-2) as x, y pairs.
BezierLayout surfaceLayout(int n, double tex, double tey) {
    BezierLayout lay;
    lay.n = n - 1;
    lay.baseX.assign(n, 0.0);
    lay.baseY.assign(n, 0.0);
    lay.baseX[n - 1] = tex;
    lay.baseY[n - 1] = tey;
    lay.dofs.push_back({1, 0, 1});
    for (int i = 2; i <= n - 2; ++i) {
        lay.dofs.push_back({i, 1, 0});
        lay.dofs.push_back({i, 0, 1});
    }
    return lay;
}

bool allFinite(const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
}

ortho::Curve curveOf(const std::vector<AirfoilPoint>& control) {
    std::vector<double> x, y;
    for (const AirfoilPoint& p : control) x.push_back(p.x), y.push_back(p.y);
    return ortho::Curve(x, y);
}

bool finitePoints(const std::vector<AirfoilPoint>& v) {
    for (const AirfoilPoint& p : v)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

}  // namespace

AirfoilPoint bezierPointAt(const std::vector<AirfoilPoint>& control, double t) {
    if (control.empty()) return {};
    const ortho::Curve c = curveOf(control);
    double x, y, d1x, d1y, d2x, d2y;
    c.eval(t, x, y, d1x, d1y, d2x, d2y);
    return {x, y};
}

bool measureSurface(const std::vector<AirfoilPoint>& control,
                    const std::vector<AirfoilPoint>& points, AirfoilSide side,
                    AirfoilSurfaceFit& out) {
    if (control.size() < 2 || control.size() > static_cast<size_t>(kAirfoilFitMaxPoints) ||
        !finitePoints(control) || !finitePoints(points))
        return false;
    const ortho::Curve c = curveOf(control);
    const ortho::FootPoints proj(c);
    AirfoilSurfaceFit r;
    r.control = control;
    double sum = 0;
    for (const AirfoilPoint& p : points) {
        double t = 0;
        const double d = std::sqrt(proj.project(p.x, p.y, t));
        double x, y, d1x, d1y, d2x, d2y;
        c.eval(t, x, y, d1x, d1y, d2x, d2y);
        // Outside is left of the direction of travel on the upper curve, right on the lower.
        double cross = d1x * (p.y - y) - d1y * (p.x - x);
        if (d1x == 0 && d1y == 0) cross = p.y - y;
        if (side == AirfoilSide::Lower) cross = -cross;
        r.distance.push_back(cross < 0 ? -d : d);
        r.parameter.push_back(t);
        sum += d * d;
        r.maxDistance = std::max(r.maxDistance, d);
    }
    r.rms = points.empty() ? 0 : std::sqrt(sum / static_cast<double>(points.size()));
    if (!std::isfinite(r.rms) || !std::isfinite(r.maxDistance)) return false;
    out = std::move(r);
    return true;
}

bool fitAirfoilSurface(const std::vector<AirfoilPoint>& surface, int count, AirfoilSide side,
                       AirfoilSurfaceFit& out) {
    if (count < kAirfoilFitMinPoints || count > kAirfoilFitMaxPoints || surface.size() < 2 ||
        !finitePoints(surface))
        return false;
    const AirfoilPoint o = surface.front();
    double scale = 0;
    for (const AirfoilPoint& p : surface)
        scale = std::max({scale, std::fabs(p.x - o.x), std::fabs(p.y - o.y)});
    const AirfoilPoint te = surface.back();
    if (!(scale > 0) || !std::isfinite(scale) || (te.x == o.x && te.y == o.y)) return false;

    ortho::Problem pr;
    for (const AirfoilPoint& p : surface) {
        pr.px.push_back((p.x - o.x) / scale);
        pr.py.push_back((p.y - o.y) / scale);
    }
    const double tex = pr.px.back(), tey = pr.py.back();
    const std::vector<double> starts[] = {ortho::polylineParameters(pr.px, pr.py, 1),
                                          ortho::polylineParameters(pr.px, pr.py, 0.5)};

    // From 4 control points up: each count starts from the best curve of the count below,
    // raised, and from the least-squares fit at chord-length parameters; the asked count also
    // from the fit at centripetal parameters.
    std::vector<double> bestX, bestY;
    for (int n = kAirfoilFitMinPoints; n <= count; ++n) {
        pr.layout = surfaceLayout(n, tex, tey);
        const bool last = n == count;
        double bestF = std::numeric_limits<double>::infinity();
        std::vector<std::vector<double>> candidates;
        if (!bestX.empty()) {
            elevateDegree(bestX, bestY);
            candidates.push_back(pr.layout.project(bestX, bestY));
        }
        bestX.clear();
        for (size_t k = 0; k < (last ? 2u : 1u); ++k)
            candidates.push_back(ortho::linearFit(pr, starts[k]));
        for (std::vector<double>& z : candidates) {
            if (!allFinite(z)) continue;
            const double f = ortho::localFit(pr, z, kIterations, kQuietGain);
            if (f < bestF && allFinite(z)) {
                bestF = f;
                pr.layout.points(z, bestX, bestY);
            }
        }
        if (bestX.size() != static_cast<size_t>(n)) return false;
        if (last) {
            // The winner walks its valley further than the candidates did.
            std::vector<double> z = pr.layout.project(bestX, bestY);
            const double f = ortho::localFit(pr, z, kPolishIterations, kPolishQuietGain);
            if (f < bestF && allFinite(z)) pr.layout.points(z, bestX, bestY);
        }
    }

    std::vector<AirfoilPoint> control;
    for (size_t i = 0; i < bestX.size(); ++i)
        control.push_back({o.x + bestX[i] * scale, o.y + bestY[i] * scale});
    // The constrained coordinates exactly as given, without the round trip's rounding.
    control.front() = o;
    control[1].x = o.x;
    control.back() = te;
    return measureSurface(control, surface, side, out);
}

bool fitAirfoilSurfaces(const std::vector<AirfoilPoint>& upper,
                        const std::vector<AirfoilPoint>& lower, int count,
                        AirfoilSurfaceFit& upperFit, AirfoilSurfaceFit& lowerFit) {
    AirfoilSurfaceFit u, l;
    bool upperOk = false, lowerOk = false;
    try {
        std::thread second(
            [&] { lowerOk = fitAirfoilSurface(lower, count, AirfoilSide::Lower, l); });
        upperOk = fitAirfoilSurface(upper, count, AirfoilSide::Upper, u);
        second.join();
    } catch (const std::system_error&) {
        // No second thread to be had: one after the other.
        upperOk = fitAirfoilSurface(upper, count, AirfoilSide::Upper, u);
        lowerOk = fitAirfoilSurface(lower, count, AirfoilSide::Lower, l);
    }
    if (!upperOk || !lowerOk) return false;
    upperFit = std::move(u);
    lowerFit = std::move(l);
    return true;
}

}  // namespace talven
