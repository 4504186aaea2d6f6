/*
 * Draws a CfdField onto a canvas through the view mapping, in three passes: a vertical stroke
 * through every cell whose x velocity is negative, then straight lines for the tailpipe's upper
 * wall, the y = 0 axis and the outlet, and last an arrow grid sampled from the cells. Nodes and
 * cells are indexed by the row-major layouts the field declares, and a cell's centre is the mean
 * of its four corner nodes. An arrow's length scales with its speed over the fastest cell's speed,
 * and its colour comes from the quarter of that maximum it falls in.
 */
#include "flow/cfd_draw.h"

#include <algorithm>
#include <cmath>

namespace talven {

void drawCfdFlow(Canvas& canvas, const ViewMapping& view, const CfdField& f, int columns,
                 int rows) {
    // Only the size of u is checked, so x, y and v must already match the node and cell layouts.
    if (f.nx < 1 || f.ny < 1 || f.u.size() != size_t(f.nx) * size_t(f.ny)) return;
    auto node = [&](int b, int a) { return size_t(b) * size_t(f.nx + 1) + size_t(a); };
    auto cell = [&](int b, int a) { return size_t(b) * size_t(f.nx) + size_t(a); };
    auto cx = [&](double x) { return view.toCanvasX(static_cast<float>(x)); };
    auto cy = [&](double y) { return view.toCanvasY(static_cast<float>(y)); };
    auto centre = [&](int b, int a, double& x, double& y) {
        x = (f.x[node(b, a)] + f.x[node(b, a + 1)] + f.x[node(b + 1, a)] +
             f.x[node(b + 1, a + 1)]) /
            4;
        y = (f.y[node(b, a)] + f.y[node(b, a + 1)] + f.y[node(b + 1, a)] +
             f.y[node(b + 1, a + 1)]) /
            4;
    };

    // Reversed flow: each column's cells with u < 0 as a vertical stroke through them.
    for (int a = 0; a < f.nx; ++a)
        for (int b = 0; b < f.ny; ++b) {
            // Written as a negated test so that NaN velocities are skipped as well.
            if (!(f.u[cell(b, a)] < 0)) continue;
            // The stroke stands at the x of the cell's lower edge midpoint and runs from the lower
            // edge's midpoint to the upper edge's.
            const double x = (f.x[node(b, a)] + f.x[node(b, a + 1)]) / 2;
            const double y0 = (f.y[node(b, a)] + f.y[node(b, a + 1)]) / 2;
            const double y1 = (f.y[node(b + 1, a)] + f.y[node(b + 1, a + 1)]) / 2;
            canvas.line(cx(x), cy(y0), cx(x), cy(y1), kCfdReversedColor);
        }

    // The tailpipe's walls and the outlet; the diffuser's own wall is the curve.
    const int d = std::clamp(f.nxDiffuser, 0, f.nx);
    // The clamp on d keeps this index inside row ny even when nxDiffuser is out of range; the wall
    // runs from the diffuser's end column to the last column.
    canvas.line(cx(f.x[node(f.ny, d)]), cy(f.y[node(f.ny, d)]), cx(f.x[node(f.ny, f.nx)]),
                cy(f.y[node(f.ny, f.nx)]), kCfdWallColor);
    canvas.line(cx(f.x[node(0, 0)]), cy(0), cx(f.x[node(0, f.nx)]), cy(0), kCfdWallColor);
    canvas.line(cx(f.x[node(0, f.nx)]), cy(0), cx(f.x[node(f.ny, f.nx)]), cy(f.y[node(f.ny, f.nx)]),
                kCfdWallColor);

    // std::max keeps its first argument when the other is NaN, so NaN speeds never become vmax; an
    // infinite vmax ends the drawing at the next check.
    double vmax = 0;
    for (size_t k = 0; k < f.u.size(); ++k) vmax = std::max(vmax, std::hypot(f.u[k], f.v[k]));
    if (!(vmax > 0) || !std::isfinite(vmax)) return;
    // Columns 40 and nx 200 give 40 arrow columns; a request of 0 still gives one.
    const int along = std::max(1, std::min(columns, f.nx));
    const int across = std::max(1, std::min(rows, f.ny));
    // Ninety percent of the arrow spacing, measured along the axis row, so the fastest arrow never
    // reaches the next column.
    const double length = (f.x[node(0, f.nx)] - f.x[node(0, 0)]) / along * 0.9;
    for (int i = 0; i < along; ++i) {
        // Each arrow column takes the cell at the middle of its share: for i = 0, nx = 200 and
        // along = 40, (0.5 * 200 / 40) = 2.5 gives column 2.
        const int a = std::min(f.nx - 1, static_cast<int>((i + 0.5) * f.nx / along));
        for (int j = 0; j < across; ++j) {
            // Rows evenly across the local height, whatever the clustering of the cells.
            const double eta = (j + 0.5) / across;
            int b = 0;
            // Both sides are sums of two nodes, which is twice the edge midpoint, so no division
            // is needed; heights count from y = 0. The loop stops at the first cell whose upper
            // edge reaches the fraction eta of the column's top.
            while (b + 1 < f.ny && (f.y[node(b + 1, a)] + f.y[node(b + 1, a + 1)]) <
                                       eta * (f.y[node(f.ny, a)] + f.y[node(f.ny, a + 1)]))
                ++b;
            double x, y;
            centre(b, a, x, y);
            const double u = f.u[cell(b, a)], v = f.v[cell(b, a)];
            const double speed = std::hypot(u, v);
            if (!(speed > 0)) continue;
            // For example, a speed of 0.6 vmax fails the 0.75 test and passes the 0.5 test, so it
            // lands in band 1.
            const int band = speed > 0.75 * vmax   ? 0
                             : speed > 0.5 * vmax  ? 1
                             : speed > 0.25 * vmax ? 2
                                                   : 3;
            const double l = length * speed / vmax;
            const double ex = x + u / speed * l, ey = y + v / speed * l;
            const int color = kCfdSpeedColors[band];
            canvas.line(cx(x), cy(y), cx(ex), cy(ey), color);
            // The head: two short strokes back from the tip.
            const double hx = -u / speed * l * 0.3, hy = -v / speed * l * 0.3;
            // The offset (hx, hy) turned by +30 and -30 degrees (cos 0.87, sin 0.5) gives two
            // barbs, each 0.3 of the shaft's length.
            canvas.line(cx(ex), cy(ey), cx(ex + hx * 0.87 - hy * 0.5),
                        cy(ey + hy * 0.87 + hx * 0.5), color);
            canvas.line(cx(ex), cy(ey), cx(ex + hx * 0.87 + hy * 0.5),
                        cy(ey + hy * 0.87 - hx * 0.5), color);
        }
    }
}

}  // namespace talven
