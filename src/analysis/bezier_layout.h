// A Bezier curve's control points as an affine map of a few unknowns, for the fits that hold
// some points or coordinates fixed: P_i = base_i + sum over the unknowns k of z_k * dir_k, each
// unknown moving one point along a unit direction.
#pragma once

#include <cstddef>
#include <vector>

namespace talven {

struct LayoutDof {
    int point;
    double dx, dy;  // unit direction in which the unknown moves the point
};

struct BezierLayout {
    int n = 0;  // last index
    std::vector<double> baseX, baseY;
    std::vector<LayoutDof> dofs;

    void points(const std::vector<double>& z, std::vector<double>& x,
                std::vector<double>& y) const {
        x = baseX;
        y = baseY;
        for (std::size_t k = 0; k < dofs.size(); ++k) {
            x[dofs[k].point] += z[k] * dofs[k].dx;
            y[dofs[k].point] += z[k] * dofs[k].dy;
        }
    }
    // The z that puts each point nearest to (x, y) within its constraints.
    std::vector<double> project(const std::vector<double>& x, const std::vector<double>& y) const {
        std::vector<double> z(dofs.size());
        for (std::size_t k = 0; k < dofs.size(); ++k) {
            const int i = dofs[k].point;
            z[k] = (x[i] - baseX[i]) * dofs[k].dx + (y[i] - baseY[i]) * dofs[k].dy;
        }
        return z;
    }
};

// Degree elevation by one: the same Bezier curve with one control point more.
inline void elevateDegree(std::vector<double>& x, std::vector<double>& y) {
    const int n = static_cast<int>(x.size());  // new last index
    std::vector<double> ex(n + 1), ey(n + 1);
    ex[0] = x[0];
    ey[0] = y[0];
    ex[n] = x[n - 1];
    ey[n] = y[n - 1];
    for (int i = 1; i < n; ++i) {
        const double a = static_cast<double>(i) / n;
        ex[i] = a * x[i - 1] + (1 - a) * x[i];
        ey[i] = a * y[i - 1] + (1 - a) * y[i];
    }
    x.swap(ex);
    y.swap(ey);
}

}  // namespace talven
