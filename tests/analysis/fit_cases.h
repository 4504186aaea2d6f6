// Data sets for the fit tests and benchmarks, built in world units from closed formulas and
// placed on the canvas as a data file is (30 twips per unit, y down, the start-up origin).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/fit_measure.h"
#include "analysis/orthogonal_fit.h"
#include "kernel/curve_document.h"

namespace talven::fitcases {

constexpr double kPi = 3.14159265358979323846;
constexpr double kOriginX = 4266, kOriginY = 3894, kTwips = 30;

struct WorldPoints {
    std::vector<double> x, y;
    void add(double px, double py) {
        x.push_back(px);
        y.push_back(py);
    }
};

inline DataShape toShape(const WorldPoints& w) {
    DataShape s;
    for (size_t j = 0; j < w.x.size(); ++j) {
        s.shapeX.push_back(static_cast<float>(kOriginX + w.x[j] * kTwips));
        s.shapeY.push_back(static_cast<float>(kOriginY - w.y[j] * kTwips));
    }
    s.shapeLast = static_cast<int16_t>(w.x.size() - 1);
    return s;
}

// The kSegments + 1 points of the Bezier curve of the control points, as the program evaluates
// them. Rebuilds the shared binomial row for the points' count.
inline void bezierPoints(const std::vector<float>& ctrlX, const std::vector<float>& ctrlY,
                         std::vector<float>& cx, std::vector<float>& cy) {
    const int n = static_cast<int>(ctrlX.size()) - 1;
    buildBinomialRow(static_cast<int16_t>(n));
    curvePoints(ctrlX.data(), ctrlY.data(), n, kSegments, true, cx, cy);
}

// The largest distance (twips) of a point of the Bezier curve of the control points from its
// nearest data point: about half a step between data points for a curve that follows the data.
// Rebuilds the shared binomial row for the points' count.
inline double farthestFromData(const DataShape& d, const std::vector<float>& ctrlX,
                               const std::vector<float>& ctrlY) {
    std::vector<float> cx, cy;
    bezierPoints(ctrlX, ctrlY, cx, cy);
    double far = 0;
    for (int i = 0; i <= kSegments; ++i) {
        double nearest = INFINITY;
        for (int j = 0; j <= d.shapeLast; ++j) {
            nearest = std::fmin(
                nearest, std::hypot(double(cx[i]) - d.shapeX[j], double(cy[i]) - d.shapeY[j]));
        }
        far = std::fmax(far, nearest);
    }
    return far;
}

// The root mean square true distance (twips) of the data points from the Bezier curve of the
// control points, each point measured to its foot point on the curve: how closely the curve
// reproduces the data, the way a user would judge it.
inline double rmsFromCurve(const DataShape& d, const std::vector<float>& ctrlX,
                           const std::vector<float>& ctrlY) {
    return ortho::rmsDistance(ctrlX, ctrlY, d.shapeX.data(), d.shapeY.data(),
                              static_cast<size_t>(d.shapeLast) + 1);
}

// The largest share of the Bezier curve's points 1..kSegments whose nearest data points lie
// within `window` of each other along the data polyline (as a fraction of its length): about
// `window` for a curve that runs evenly along the data, near 1 for one that parks most of its
// points on one spot. Rebuilds the shared binomial row for the points' count.
inline double crowdedShare(const DataShape& d, const std::vector<float>& ctrlX,
                           const std::vector<float>& ctrlY, double window) {
    const int L = d.shapeLast;
    std::vector<float> cx, cy;
    bezierPoints(ctrlX, ctrlY, cx, cy);
    std::vector<double> along(L + 1, 0.0);
    for (int j = 1; j <= L; ++j) {
        along[j] = along[j - 1] + std::hypot(double(d.shapeX[j]) - d.shapeX[j - 1],
                                             double(d.shapeY[j]) - d.shapeY[j - 1]);
    }
    std::vector<double> at;
    for (int i = 1; i <= kSegments; ++i) {
        int b = 0, c = 0;
        nearestPair(cx[i], cy[i], d.shapeX.data(), d.shapeY.data(), L, b, c);
        at.push_back(along[L] > 0 ? along[b] / along[L] : 0);
    }
    std::sort(at.begin(), at.end());
    size_t first = 0, most = 0;
    for (size_t last = 0; last < at.size(); ++last) {
        while (at[last] - at[first] > window) ++first;
        most = std::max(most, last - first + 1);
    }
    return static_cast<double>(most) / kSegments;
}

// NACA four-digit section (Report 824 formulas, open trailing edge), chord 100 with the leading
// edge at (-50, 0): the upper or lower surface at `stations` cosine-spaced chord stations from
// the trailing edge to the leading edge.
inline WorldPoints nacaSurface(double m, double p, double t, int stations, bool upper) {
    WorldPoints w;
    for (int i = 0; i < stations; ++i) {
        const double x = 0.5 * (1 + std::cos(kPi * i / (stations - 1)));
        const double yt = 5 * t *
                          (0.2969 * std::sqrt(x) - 0.1260 * x - 0.3516 * x * x +
                           0.2843 * x * x * x - 0.1015 * x * x * x * x);
        double yc, dyc;
        if (x < p) {
            yc = m / (p * p) * (2 * p * x - x * x);
            dyc = 2 * m / (p * p) * (p - x);
        } else {
            yc = m / ((1 - p) * (1 - p)) * ((1 - 2 * p) + 2 * p * x - x * x);
            dyc = 2 * m / ((1 - p) * (1 - p)) * (p - x);
        }
        const double th = std::atan(dyc), sg = upper ? 1 : -1;
        w.add(-50 + 100 * (x - sg * yt * std::sin(th)), 100 * (yc + sg * yt * std::cos(th)));
    }
    return w;
}

inline WorldPoints naca2412Upper() {
    return nacaSurface(0.02, 0.4, 0.12, 121, true);
}

inline WorldPoints halfSine(int n) {
    WorldPoints w;
    for (int j = 0; j < n; ++j) {
        const double u = static_cast<double>(j) / (n - 1);
        w.add(-60 + 120 * u, 40 * std::sin(kPi * u));
    }
    return w;
}

// Arc of radius r about the origin from angle a0 to a1 (radians).
inline WorldPoints arc(double r, double a0, double a1, int n) {
    WorldPoints w;
    for (int j = 0; j < n; ++j) {
        const double a = a0 + (a1 - a0) * j / (n - 1);
        w.add(r * std::cos(a), r * std::sin(a));
    }
    return w;
}

inline WorldPoints straightLine(int n) {
    WorldPoints w;
    for (int j = 0; j < n; ++j) w.add(-40 + 80.0 * j / (n - 1), -10 + 30.0 * j / (n - 1));
    return w;
}

// Two straight legs meeting at (0, 40).
inline WorldPoints sharpCorner(int n) {
    WorldPoints w;
    for (int j = 0; j < n; ++j) {
        const double u = -1 + 2.0 * j / (n - 1);
        w.add(50 * u, 40 * (1 - std::fabs(u)));
    }
    return w;
}

// A half sine with a fixed pseudo-random wobble of up to +-0.5 units (a 32-bit linear
// congruential sequence, the same on every platform).
inline WorldPoints noisySine(int n) {
    WorldPoints w = halfSine(n);
    uint32_t state = 12345;
    for (size_t j = 1; j + 1 < w.y.size(); ++j) {
        state = state * 1664525u + 1013904223u;
        w.y[j] += (static_cast<double>(state >> 8) / 16777216.0 - 0.5);
    }
    return w;
}

// y = 9 (1 - cos(2 pi (x + 50) / 100)) - 9 at n points evenly spaced in x from -50 to 50: a
// smooth bump from -9 up to 9 and back.
inline WorldPoints cosineBump(int n) {
    WorldPoints w;
    for (int j = 0; j < n; ++j) {
        const double x = -50 + 100.0 * j / (n - 1);
        w.add(x, 9 * (1 - std::cos(2 * kPi * (x + 50) / 100)) - 9);
    }
    return w;
}

// A bell curve y = 20 exp(-(x / 20)^2) over -50..50.
inline WorldPoints gaussBump(int n) {
    WorldPoints w;
    for (int j = 0; j < n; ++j) {
        const double x = -50 + 100.0 * j / (n - 1);
        w.add(x, 20 * std::exp(-(x / 20) * (x / 20)));
    }
    return w;
}

// An S-curve: one full sine wave 100 long and 15 high, or the step y = 20 tanh(x / 15).
inline WorldPoints sineWave(int n) {
    WorldPoints w;
    for (int j = 0; j < n; ++j) {
        const double u = static_cast<double>(j) / (n - 1);
        w.add(-50 + 100 * u, 15 * std::sin(2 * kPi * u));
    }
    return w;
}
inline WorldPoints tanhStep(int n) {
    WorldPoints w;
    for (int j = 0; j < n; ++j) {
        const double x = -50 + 100.0 * j / (n - 1);
        w.add(x, 20 * std::tanh(x / 15));
    }
    return w;
}

}  // namespace talven::fitcases
