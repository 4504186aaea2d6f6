// A slow, independent search for the best Bezier fit by the fits' own measure, as a yardstick
// for the least-squares fit: many random starts, each run by a (1+1) evolution strategy with
// covariance adaptation on the exact single-precision measure (no linearisation, no pairing of
// curve points with data, nothing of the fit's own machinery), the best few polished long, then
// hops from the best. Seconds per data set: for benchmarks and for computing the constants the
// tests keep, never inside a quick test.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "analysis/fit_measure.h"
#include "analysis/fit_pairs.h"
#include "kernel/curve_document.h"

namespace talven::fitreference {

// The unknowns: interior points free in x and y, or, with the slope box, the second and
// second-last points by their distance along the data's end tangents. Ends on the data's ends.
class Shape {
  public:
    Shape(const DataShape& d, int count, bool slope)
        : d_(d),
          n_(count - 1),
          slope_(slope),
          scan_(d.shapeX.data(), d.shapeY.data(), d.shapeLast) {
        const int L = d.shapeLast;
        const auto unit = [](double dx, double dy, double& ux, double& uy) {
            const double r = std::hypot(dx, dy);
            if (r > 0 && dy != 0) {
                ux = dx / r, uy = dy / r;
            } else {
                ux = 1, uy = 0;
            }
        };
        unit(d.shapeX[1] - d.shapeX[0], d.shapeY[1] - d.shapeY[0], t0x_, t0y_);
        unit(d.shapeX[L] - d.shapeX[L - 1], d.shapeY[L] - d.shapeY[L - 1], t1x_, t1y_);
        double lo = 1e300, hi = -1e300;
        for (int j = 0; j <= L; ++j) {
            lo = std::min({lo, double(d.shapeX[j]), double(d.shapeY[j])});
            hi = std::max({hi, double(d.shapeX[j]), double(d.shapeY[j])});
        }
        extent = std::max(hi - lo, 1.0);
        // Only curves that stay with the data count as fits: no curve point may be farther from
        // its nearest data point than from its pair's line by more than a tenth of the larger
        // side of the data's box, or the largest step between data points where that is more.
        for (int j = 1; j <= L; ++j) {
            reach_ = std::max(reach_, std::hypot(double(d.shapeX[j]) - d.shapeX[j - 1],
                                                 double(d.shapeY[j]) - d.shapeY[j - 1]));
        }
        const auto [x0, x1] = std::minmax_element(d.shapeX.begin(), d.shapeX.end());
        const auto [y0, y1] = std::minmax_element(d.shapeY.begin(), d.shapeY.end());
        reach_ = std::max({reach_, (*x1 - *x0) / 10.0, (*y1 - *y0) / 10.0, 0.1});
    }

    int dims() const { return slope_ ? 2 * (n_ - 1) - 2 : 2 * (n_ - 1); }

    void points(const std::vector<double>& z, std::vector<float>& x, std::vector<float>& y) const {
        const int L = d_.shapeLast;
        x.assign(n_ + 1, 0);
        y.assign(n_ + 1, 0);
        x[0] = d_.shapeX[0], y[0] = d_.shapeY[0];
        x[n_] = d_.shapeX[L], y[n_] = d_.shapeY[L];
        size_t k = 0;
        for (int i = 1; i < n_; ++i) {
            if (slope_ && i == 1) {
                x[i] = static_cast<float>(x[0] + z[k] * t0x_);
                y[i] = static_cast<float>(y[0] + z[k++] * t0y_);
            } else if (slope_ && i == n_ - 1) {
                x[i] = static_cast<float>(x[n_] + z[k] * t1x_);
                y[i] = static_cast<float>(y[n_] + z[k++] * t1y_);
            } else {
                x[i] = static_cast<float>(z[k++]);
                y[i] = static_cast<float>(z[k++]);
            }
        }
    }

    // The z nearest to the points (x, y).
    std::vector<double> unknowns(const std::vector<float>& x, const std::vector<float>& y) const {
        std::vector<double> z;
        for (int i = 1; i < n_; ++i) {
            if (slope_ && i == 1) {
                z.push_back((x[i] - x[0]) * t0x_ + (y[i] - y[0]) * t0y_);
            } else if (slope_ && i == n_ - 1) {
                z.push_back((x[i] - x[n_]) * t1x_ + (y[i] - y[n_]) * t1y_);
            } else {
                z.push_back(x[i]);
                z.push_back(y[i]);
            }
        }
        return z;
    }

    double measure(const std::vector<double>& z) {
        points(z, px_, py_);
        try {
            buildBinomialRow(static_cast<int16_t>(n_));
            curvePoints(px_.data(), py_.data(), n_, kSegments, true, cx_, cy_);
            double stray = 0;
            const double e = scan_.average(cx_.data(), cy_.data(), kSegments, &stray);
            return stray > reach_ ? std::numeric_limits<double>::infinity() : e;
        } catch (const std::exception&) {
            return std::numeric_limits<double>::infinity();
        }
    }

    double extent = 1;

  private:
    const DataShape& d_;
    int n_;
    bool slope_;
    double t0x_ = 1, t0y_ = 0, t1x_ = 1, t1y_ = 0;
    double reach_ = 0;
    PairScan scan_;  // the measure, bit for bit, without scanning every data point
    std::vector<float> px_, py_, cx_, cy_;
};

// (1+1)-CMA-ES (Igel, Suttorp and Hansen, 2006) from z with step sigma for `budget` measures.
inline double evolve(Shape& shape, std::vector<double>& z, double sigma, long budget,
                     std::mt19937_64& rng) {
    const int d = static_cast<int>(z.size());
    if (d == 0) return shape.measure(z);
    const double target = 2.0 / 11.0, cp = target / (2 + target), damp = 1 + d / 2.0;
    const double cc = 2.0 / (d + 2), ccov = 2.0 / (d * d + 6), thresh = 0.44;
    std::vector<double> C(d * d, 0.0), A(d * d, 0.0), pc(d, 0.0), g(d), step(d), y(d);
    for (int i = 0; i < d; ++i) C[i * d + i] = A[i * d + i] = 1;
    double f = shape.measure(z), psucc = target;
    std::normal_distribution<double> normal;
    const auto cholesky = [&] {
        std::vector<double> L(d * d, 0.0);
        for (int i = 0; i < d; ++i) {
            for (int j = 0; j <= i; ++j) {
                double s = C[i * d + j];
                for (int k = 0; k < j; ++k) s -= L[i * d + k] * L[j * d + k];
                if (i == j) {
                    if (!(s > 0)) return;  // keep the last good factor
                    L[i * d + i] = std::sqrt(s);
                } else {
                    L[i * d + j] = s / L[j * d + j];
                }
            }
        }
        A = L;
    };
    for (long e = 0; e < budget && sigma > 1e-9 * shape.extent; ++e) {
        for (int i = 0; i < d; ++i) g[i] = normal(rng);
        for (int i = 0; i < d; ++i) {
            double s = 0;
            for (int k = 0; k <= i; ++k) s += A[i * d + k] * g[k];
            step[i] = s;
            y[i] = z[i] + sigma * s;
        }
        const double fy = shape.measure(y);
        const bool success = fy <= f;
        psucc = (1 - cp) * psucc + cp * (success ? 1 : 0);
        sigma *= std::exp((psucc - target) / (damp * (1 - target)));
        if (!success) continue;
        z = y;
        f = fy;
        if (psucc < thresh) {
            for (int i = 0; i < d; ++i)
                pc[i] = (1 - cc) * pc[i] + std::sqrt(cc * (2 - cc)) * step[i];
            for (int i = 0; i < d * d; ++i) C[i] = (1 - ccov) * C[i] + ccov * pc[i / d] * pc[i % d];
        } else {
            for (int i = 0; i < d; ++i) pc[i] = (1 - cc) * pc[i];
            for (int i = 0; i < d * d; ++i) {
                C[i] = (1 - ccov) * C[i] + ccov * (pc[i / d] * pc[i % d] + cc * (2 - cc) * C[i]);
            }
        }
        cholesky();
    }
    return f;
}

struct Found {
    double error = std::numeric_limits<double>::infinity();  // twips
    std::vector<float> x, y;
};

// The best fit found: `starts` random starts (interior points near data points at random sorted
// indices), the best quarter polished long, then hops from the best. `seeds` (control point
// sets of `count` points) join the polish, to find out whether a given result still lies short
// of its own basin's floor.
inline Found search(
    const DataShape& d, int count, bool slope, int starts = 40, long budget = 4000,
    const std::vector<std::pair<std::vector<float>, std::vector<float>>>& seeds = {},
    uint64_t seed = 1) {
    Shape shape(d, count, slope);
    std::mt19937_64 rng(seed);
    const int L = d.shapeLast, n = count - 1;
    struct Run {
        double f;
        std::vector<double> z;
    };
    std::vector<Run> runs;
    std::normal_distribution<double> normal;
    for (int s = 0; s < starts; ++s) {
        std::vector<int> idx;
        std::uniform_int_distribution<int> pick(1, std::max(L - 1, 1));
        for (int i = 1; i < n; ++i) idx.push_back(pick(rng));
        std::sort(idx.begin(), idx.end());
        std::vector<float> x(n + 1), y(n + 1);
        x[0] = d.shapeX[0], y[0] = d.shapeY[0], x[n] = d.shapeX[L], y[n] = d.shapeY[L];
        for (int i = 1; i < n; ++i) {
            x[i] = static_cast<float>(d.shapeX[idx[i - 1]] + 0.05 * shape.extent * normal(rng));
            y[i] = static_cast<float>(d.shapeY[idx[i - 1]] + 0.05 * shape.extent * normal(rng));
        }
        std::vector<double> z = shape.unknowns(x, y);
        const double f = evolve(shape, z, 0.02 * shape.extent, budget, rng);
        runs.push_back({f, z});
    }
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.f < b.f; });
    runs.resize(std::max<size_t>(1, runs.size() / 4));
    for (const auto& sd : seeds)
        runs.push_back({shape.measure(shape.unknowns(sd.first, sd.second)),
                        shape.unknowns(sd.first, sd.second)});
    Run best{std::numeric_limits<double>::infinity(), {}};
    for (Run& r : runs) {
        r.f = evolve(shape, r.z, 0.002 * shape.extent, budget * 4, rng);
        if (r.f < best.f) best = r;
    }
    for (int h = 0; h < starts / 2; ++h) {
        std::vector<double> z = best.z;
        for (double& v : z) v += 0.01 * shape.extent * normal(rng);
        const double f = evolve(shape, z, 0.003 * shape.extent, budget, rng);
        if (f < best.f) best = {f, z};
    }
    best.f = evolve(shape, best.z, 0.0005 * shape.extent, budget * 4, rng);
    Found out;
    out.error = shape.measure(best.z);
    shape.points(best.z, out.x, out.y);
    return out;
}

}  // namespace talven::fitreference
