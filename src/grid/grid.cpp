#include "grid/grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/number_text.h"
#include "platform/text_file.h"

namespace talven {

namespace {

// Singles are stored as singles; every expression is evaluated in double and rounded once where
// its value is stored.
float single(double v) {
    return static_cast<float>(v);
}

bool finite(double v) {
    return std::isfinite(v);
}

// Unit vector from (x0, y0) towards (x1, y1); false for a zero-length edge.
bool unitVector(float x0, float y0, float x1, float y1, float& ux, float& uy) {
    const double dx = double(x1) - x0;
    const double dy = double(y1) - y0;
    const float len = single(std::sqrt(dx * dx + dy * dy));
    if (!(len > 0) || !finite(len)) return false;
    ux = single(dx / len);
    uy = single(dy / len);
    return true;
}

// Distance from C to (px, py), rounded to single.
float distanceTo(float cx, float cy, float px, float py) {
    const double dx = double(px) - cx;
    const double dy = double(py) - cy;
    return single(std::sqrt(dx * dx + dy * dy));
}

// Direction e from control point i towards the nearest point of the curve: a coarse search over
// the inner samples, then a walk in parameter steps of 0.04 from just before the nearest sample
// (mostly beyond t = 1, where the curve's polynomial is evaluated all the same). When the point
// lies on the curve, the direction halves the angle to its two neighbours i - s and i + s, or
// runs straight down the canvas when they lie on one line with it. False when the direction is
// undefined (a neighbour on the point itself).
bool findDirection(const float* X, const float* Y, int16_t n, int i, int s, bool bezier,
                   const std::vector<float>& sx, const std::vector<float>& sy, float& ex,
                   float& ey) {
    const float cx = X[i], cy = Y[i];
    float dMin = 10000000.0f;
    int k0 = 0;
    ex = 0;
    ey = 0;
    bool onCurve = false;
    for (int k = 1; k <= 99 && !onCurve; ++k) {
        const float d = distanceTo(cx, cy, sx[k], sy[k]);
        if (d < dMin) {
            if (d <= 1e-7) {
                onCurve = true;
            } else {
                k0 = k;
                ex = single((double(sx[k]) - cx) / d);
                ey = single((double(sy[k]) - cy) / d);
                dMin = d;
            }
        }
    }
    for (int q = 1; q <= 50 && !onCurve; ++q) {
        const float t = single((k0 - 1) / 100.0 + q * (2.0 / 100.0) * 2.0);
        float tx = 0, ty = 0;
        curvePointAt(X, Y, n, t, bezier, tx, ty);
        const float d = distanceTo(cx, cy, tx, ty);
        if (d < dMin) {
            if (d <= 1e-7) {
                onCurve = true;
            } else {
                ex = single((double(tx) - cx) / d);
                ey = single((double(ty) - cy) / d);
                dMin = d;
            }
        }
    }
    if (!onCurve) return true;

    float ax = 0, ay = 0, bx = 0, by = 0;
    if (!unitVector(cx, cy, X[i - s], Y[i - s], ax, ay) ||
        !unitVector(cx, cy, X[i + s], Y[i + s], bx, by))
        return false;
    if (!unitVector(0, 0, single(double(ax) + bx), single(double(ay) + by), ex, ey)) {
        ex = 0;
        ey = 1;
    }
    return true;
}

double cornerAngle(double px, double py, double ax, double ay, double bx, double by) {
    const double ux = ax - px, uy = ay - py, vx = bx - px, vy = by - py;
    if ((ux == 0 && uy == 0) || (vx == 0 && vy == 0)) return 0;
    return std::atan2(std::abs(ux * vy - uy * vx), ux * vx + uy * vy) * 180.0 / std::numbers::pi;
}

std::string joinPath(const std::string& dir, const char* name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

void writePoint(TextWriter& out, const Grid& grid, ViewMapping& view, int b, int a) {
    out.text(formatPattern(view.toWorldX(grid.x(b, a)), "#####.0######"));
    out.zone();
    out.text(formatPattern(view.toWorldY(grid.y(b, a)), "####.0######"));
    out.endLine();
}

}  // namespace

int16_t meetingColumn(int16_t n) {
    return static_cast<int16_t>((n - 1) / 2 + 1);
}

float guideSlope(float gx, float gy) {
    if (gx == 0) return 0;
    return single(double(gy) / gx);
}

void lastSafeguardPoint(const float* X, const float* Y, int i, float yAxis, float& x, float& y) {
    x = single((2.0 * X[i] + X[i - 1] + X[i + 1]) / 4);
    y = single((double(Y[i]) + yAxis) / 2);
}

void guidedPoint(const float* X, const float* Y, int i, float yAxis, float ex, float ey,
                 const GuideColumn& prev, float& x, float& y) {
    const float cx = X[i], cy = Y[i];
    bool degenerate = false;

    // Guide line y = z x + w through the previous column's row-2 point B, along the sum of the
    // unit vectors from B up its column (row 3) and down to the axis (row 0).
    float z = 0, w = 0;
    float ux = 0, uy = 0, vx = 0, vy = 0;
    if (!unitVector(prev.bx, prev.by, prev.upX, prev.upY, ux, uy) ||
        !unitVector(prev.bx, prev.by, prev.downX, prev.downY, vx, vy)) {
        degenerate = true;
    } else {
        z = guideSlope(single(double(ux) + vx), single(double(uy) + vy));
        w = single(double(prev.by) - double(z) * prev.bx);
        if (!finite(z) || !finite(w)) degenerate = true;
    }

    // The line through C along e, x = r y + c0, and its crossing with the guide line.
    float r = 0, c0 = 0, ys = 0, xs = 0;
    if (!degenerate) {
        if (ey == 0 || !finite(ex) || !finite(ey)) {
            degenerate = true;
        } else {
            r = single(double(ex) / ey);
            c0 = single(double(cx) - double(r) * cy);
            const double den = 1.0 - double(r) * z;
            if (den == 0 || !finite(r) || !finite(c0)) {
                degenerate = true;
            } else {
                ys = single((double(z) * c0 + w) / den);
                xs = single(double(r) * ys + c0);
                if (!finite(ys) || !finite(xs)) degenerate = true;
            }
        }
    }

    if (!degenerate) {
        // Keep the point between the curve and the axis and between the neighbouring columns.
        if (ys < cy || ys > yAxis) {
            ys = single((double(cy) + yAxis) / 2);
            xs = single(double(r) * ys + c0);
        }
        if (xs < X[i - 1]) {
            xs = single((double(cx) + 2.0 * X[i - 1]) / 3);
            ys = single(double(z) * xs + w);
        }
        if (xs > X[i + 1]) {
            xs = single((double(cx) + 2.0 * X[i + 1]) / 3);
            ys = single(double(z) * xs + w);
        }
        if (ys < cy || ys > yAxis || xs < X[i - 1] || xs > X[i + 1] || !finite(xs) || !finite(ys))
            degenerate = true;
    }
    if (degenerate) lastSafeguardPoint(X, Y, i, yAxis, xs, ys);
    x = xs;
    y = ys;
}

ControlNet buildControlNet(const float* X, const float* Y, int16_t n, float yAxis, bool bezier) {
    ControlNet net(n);
    // The starting net: row 3 the control polygon, row 0 on the axis, the end columns straight
    // down from the curve's end points, row 2 of the end columns 15 % of the way down, row 1 one
    // horizontal line at 20 % of the first point's height.
    for (int i = 0; i <= n; ++i) {
        net.x(i, 3) = X[i];
        net.y(i, 3) = Y[i];
        net.y(i, 0) = yAxis;
    }
    net.x(0, 0) = X[0];
    net.x(n, 0) = X[n];
    net.x(0, 1) = net.x(0, 2) = X[0];
    net.x(n, 1) = net.x(n, 2) = X[n];
    net.y(0, 2) = single((1 - 0.15) * Y[0] + 0.15 * yAxis);
    net.y(n, 2) = single((1 - 0.15) * Y[n] + 0.15 * yAxis);
    net.y(0, 1) = single(0.2 * Y[0] + (1 - 0.2) * yAxis);
    for (int i = 1; i <= n; ++i) net.y(i, 1) = net.y(0, 1);

    // Two sweeps towards the meeting column m, which both place; it keeps the mean.
    const int m = meetingColumn(n);
    std::vector<float> sx, sy;
    for (int sweep = 1; sweep <= 2; ++sweep) {
        buildBinomialRow(n);
        curvePoints(X, Y, n, kSegments, bezier, sx, sy);
        const int s = sweep == 1 ? 1 : -1;
        const int first = sweep == 1 ? 1 : n - 1;
        for (int i = first; sweep == 1 ? i <= m : i >= m; i += s) {
            float xs = 0, ys = 0;
            float ex = 0, ey = 0;
            if (findDirection(X, Y, n, i, s, bezier, sx, sy, ex, ey)) {
                const int p = i - s;
                const GuideColumn prev{net.x(p, 2), net.y(p, 2), net.x(p, 3),
                                       net.y(p, 3), net.x(p, 0), net.y(p, 0)};
                guidedPoint(X, Y, i, yAxis, ex, ey, prev, xs, ys);
            } else {
                lastSafeguardPoint(X, Y, i, yAxis, xs, ys);
            }
            if (sweep == 2 && i == m) {
                net.x(m, 2) = single((double(net.x(m, 2)) + xs) / 2);
                net.y(m, 2) = single((double(net.y(m, 2)) + ys) / 2);
            } else {
                net.x(i, 2) = xs;
                net.y(i, 2) = ys;
            }
            net.x(i, 0) = net.x(i, 2);
        }
    }

    // Finishing: row 1 of the inner columns below row 2, and the end columns' row 2 no higher
    // than their neighbours' when those lie below the curve's end points.
    const float f = single(0.2 / (1 - 0.15));
    for (int i = 1; i <= n - 1; ++i)
        net.x(i, 1) = single(double(f) * net.x(i, 2) + (1.0 - f) * net.x(i, 0));
    if (net.y(n - 1, 2) > Y[n]) net.y(n, 2) = net.y(n - 1, 2);
    if (net.y(1, 2) > Y[0]) net.y(0, 2) = net.y(1, 2);
    return net;
}

Grid evaluatePatch(const ControlNet& net, int16_t nx, int16_t ny) {
    const int n = net.n;
    Grid grid(nx, ny);
    std::vector<float> cn(n + 1), c3(4);
    for (int i = 0; i <= n; ++i) cn[i] = binomial(static_cast<int16_t>(n), static_cast<int16_t>(i));
    for (int j = 0; j <= 3; ++j) c3[j] = binomial(3, static_cast<int16_t>(j));
    const float du = single(1.0 / nx);
    const float dv = single(1.0 / ny);

    // The Bernstein terms depend on a or b alone; take them once.
    std::vector<float> bu((nx + 1) * (n + 1)), bv((ny + 1) * 4);
    for (int a = 0; a <= nx; ++a) {
        const float u = single(double(a) * du);
        for (int i = 0; i <= n; ++i) bu[a * (n + 1) + i] = bernsteinTerm(cn[i], n, i, u);
    }
    for (int b = 0; b <= ny; ++b) {
        const float v = single(double(b) * dv);
        for (int j = 0; j <= 3; ++j) bv[b * 4 + j] = bernsteinTerm(c3[j], 3, j, v);
    }

    for (int a = 0; a <= nx; ++a) {
        const float* bua = &bu[a * (n + 1)];
        for (int b = 0; b <= ny; ++b) {
            const float* bvb = &bv[b * 4];
            float sx = 0, sy = 0;
            for (int j = 0; j <= 3; ++j) {
                for (int i = 0; i <= n; ++i) {
                    const double weight = double(bvb[j]) * bua[i];
                    sx = single(sx + weight * net.x(i, j));
                    sy = single(sy + weight * net.y(i, j));
                }
            }
            grid.x(b, a) = sx;
            grid.y(b, a) = sy;
        }
    }
    return grid;
}

bool gridIsFinite(const Grid& grid) {
    for (int b = 0; b <= grid.ny; ++b)
        for (int a = 0; a <= grid.nx; ++a)
            if (!finite(grid.x(b, a)) || !finite(grid.y(b, a))) return false;
    return true;
}

void drawControlNet(Canvas& canvas, const ControlNet& net) {
    for (int j = 0; j <= 3; ++j) {
        for (int i = 0; i <= net.n; ++i) {
            if (j > 0)
                canvas.line(net.x(i, j), net.y(i, j), net.x(i, j - 1), net.y(i, j - 1),
                            kGridNetColor);
            if (i > 0)
                canvas.line(net.x(i, j), net.y(i, j), net.x(i - 1, j), net.y(i - 1, j),
                            kGridNetColor);
        }
    }
}

void drawGrid(Canvas& canvas, const Grid& grid) {
    const int nx = grid.nx, ny = grid.ny;
    for (int a = 0; a <= nx - 1; ++a) {
        for (int b = 0; b <= ny - 1; ++b) {
            canvas.line(grid.x(b, a), grid.y(b, a), grid.x(b + 1, a), grid.y(b + 1, a), kGridColor);
            canvas.line(grid.x(b, a), grid.y(b, a), grid.x(b, a + 1), grid.y(b, a + 1), kGridColor);
        }
    }
    for (int b = 0; b <= ny - 1; ++b)
        canvas.line(grid.x(b, nx), grid.y(b, nx), grid.x(b + 1, nx), grid.y(b + 1, nx), kGridColor);
}

// A point line holds two coordinates of up to 14 characters each and the line end.
constexpr size_t kPointLineBytes = 32;

std::string gridDatText(const Grid& grid, ViewMapping& view) {
    TextWriter out;
    out.reserve(size_t(grid.nx + 2) * size_t(grid.ny + 1) * kPointLineBytes);
    for (int b = 0; b <= grid.ny; ++b) {
        for (int a = 0; a <= grid.nx; ++a) writePoint(out, grid, view, b, a);
        out.endLine();
    }
    return out.release();
}

std::string gridGinText(const Grid& grid, ViewMapping& view) {
    TextWriter out;
    out.reserve(size_t(grid.nx + 1) * size_t(grid.ny + 1) * kPointLineBytes +
                size_t(grid.nx + grid.ny + 8) * 32);
    out.text("T T F F F").endLine();
    out.number(float(grid.nx)).zone().number(float(grid.ny)).zone().text(" 2").endLine();
    out.text("South-North boundary types").endLine();
    for (int a = 1; a <= grid.nx; ++a) out.text("4 4").endLine();
    out.text("East-West boundary types").endLine();
    for (int b = 1; b <= grid.ny; ++b) out.text("1 2").endLine();
    out.text("x-y coordinate").endLine();
    for (int a = 0; a <= grid.nx; ++a)
        for (int b = 0; b <= grid.ny; ++b) writePoint(out, grid, view, b, a);
    out.text("1.0").endLine();
    return out.release();
}

bool writeGridDat(const Grid& grid, ViewMapping& view, const std::string& dir, std::string* error) {
    return saveFile(joinPath(dir, kGridDatName), gridDatText(grid, view), error);
}

bool writeGridGin(const Grid& grid, ViewMapping& view, const std::string& dir, std::string* error) {
    return saveFile(joinPath(dir, kGridGinName), gridGinText(grid, view), error);
}

bool readGridSize(const std::string& nxText, const std::string& nyText, int16_t& nx, int16_t& ny,
                  std::string* message) {
    const double a = roundHalfEven(leadingNumber(nxText));
    const double b = roundHalfEven(leadingNumber(nyText));
    if (!(a >= 1 && a <= kMaxGridIntervals && b >= 1 && b <= kMaxGridIntervals)) {
        if (message)
            *message = "The grid size must be a whole number of intervals from 1 to " +
                       std::to_string(kMaxGridIntervals) + " in each direction.";
        return false;
    }
    nx = static_cast<int16_t>(a);
    ny = static_cast<int16_t>(b);
    return true;
}

GridOutcome makeGrid(const float* X, const float* Y, int16_t n, const GridSettings& settings,
                     float yAxis, bool bezier, Canvas& canvas, ViewMapping& view) {
    GridOutcome out;
    if (n < 2 || settings.nx < 1 || settings.ny < 1 || settings.nx > kMaxGridIntervals ||
        settings.ny > kMaxGridIntervals) {
        out.error = "The grid needs three control points and 1 to " +
                    std::to_string(kMaxGridIntervals) + " intervals in each direction.";
        return out;
    }
    // Everything that can fail is done before anything is drawn or written: the net (the
    // chord-length form divides by a zero chord), the patch, and the world coordinates of the
    // files (a point too far out for the mapping).
    std::string datText, ginText;
    try {
        out.net = buildControlNet(X, Y, n, yAxis, bezier);
        out.grid = evaluatePatch(out.net, settings.nx, settings.ny);
        if (!gridIsFinite(out.grid)) {
            out.error = "The grid has points that are not finite numbers.";
            return out;
        }
        datText = gridDatText(out.grid, view);
        if (settings.writeGin) ginText = gridGinText(out.grid, view);
    } catch (const EvaluationError& e) {
        out.error = e.what();
        return out;
    }

    if (settings.mesh) drawControlNet(canvas, out.net);
    if (!settings.writeFiles) {
        out.datText = std::move(datText);
    } else if (!saveFile(joinPath(settings.dir, kGridDatName), datText, &out.error)) {
        out.fileError = true;
        return out;
    }
    if (settings.drawGrid) drawGrid(canvas, out.grid);
    if (settings.writeGin) {
        if (!settings.writeFiles) {
            out.ginText = std::move(ginText);
        } else if (!saveFile(joinPath(settings.dir, kGridGinName), ginText, &out.error)) {
            out.fileError = true;
            return out;
        }
    }
    out.ok = true;
    return out;
}

GridQuality gridQuality(const Grid& grid) {
    GridQuality q;
    const int nx = grid.nx, ny = grid.ny;
    // World orientation: y grows upwards, so the canvas y changes sign.
    auto px = [&](int b, int a) { return double(grid.x(b, a)); };
    auto py = [&](int b, int a) { return -double(grid.y(b, a)); };

    std::vector<double> areas;
    double total = 0;
    for (int b = 0; b < ny; ++b) {
        for (int a = 0; a < nx; ++a) {
            const int cb[4] = {b, b, b + 1, b + 1};
            const int ca[4] = {a, a + 1, a + 1, a};
            double area = 0;
            for (int k = 0; k < 4; ++k) {
                const int l = (k + 1) % 4;
                area += px(cb[k], ca[k]) * py(cb[l], ca[l]) - px(cb[l], ca[l]) * py(cb[k], ca[k]);
            }
            areas.push_back(area / 2);
            total += area / 2;
            for (int k = 0; k < 4; ++k) {
                const int prev = (k + 3) % 4, next = (k + 1) % 4;
                const double angle = cornerAngle(px(cb[k], ca[k]), py(cb[k], ca[k]),
                                                 px(cb[prev], ca[prev]), py(cb[prev], ca[prev]),
                                                 px(cb[next], ca[next]), py(cb[next], ca[next]));
                if (q.cells == 0 && k == 0) {
                    q.minAngle = q.maxAngle = angle;
                } else {
                    q.minAngle = std::min(q.minAngle, angle);
                    q.maxAngle = std::max(q.maxAngle, angle);
                }
            }
            ++q.cells;
        }
    }
    const double sign = total > 0 ? 1 : -1;
    for (double area : areas)
        if (total == 0 || area * sign <= 0) ++q.folded;

    // Where the grid lines leave the curve (row ny): the angle between the line down to row
    // ny - 1 and the curve row's direction (central differences, one-sided at the ends).
    if (ny >= 1 && nx >= 1) {
        double sum = 0;
        for (int a = 0; a <= nx; ++a) {
            const int lo = std::max(a - 1, 0), hi = std::min(a + 1, nx);
            const double angle = cornerAngle(px(ny, a), py(ny, a), px(ny - 1, a), py(ny - 1, a),
                                             px(ny, a) + px(ny, hi) - px(ny, lo),
                                             py(ny, a) + py(ny, hi) - py(ny, lo));
            sum += std::abs(90.0 - angle);
        }
        q.meanDeviation = sum / (nx + 1);
    }
    return q;
}

void gridWorldNodes(const Grid& grid, ViewMapping& view, std::vector<float>& xs,
                    std::vector<float>& ys) {
    xs.clear();
    ys.clear();
    for (int b = 0; b <= grid.ny; ++b) {
        for (int a = 0; a <= grid.nx; ++a) {
            xs.push_back(view.toWorldX(grid.x(b, a)));
            ys.push_back(view.toWorldY(grid.y(b, a)));
        }
    }
}

std::string plot3dText(const Grid& grid, ViewMapping& view) {
    std::string out = std::to_string(grid.nx + 1) + " " + std::to_string(grid.ny + 1) + "\n";
    auto put = [&](const std::vector<float>& values) {
        int onLine = 0;
        for (float v : values) {
            char buf[32];
            auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 9);
            if (onLine > 0) out += ' ';
            out.append(buf, static_cast<size_t>(res.ptr - buf));
            if (++onLine == 6) {
                out += '\n';
                onLine = 0;
            }
        }
        if (onLine > 0) out += '\n';
    };
    std::vector<float> xs, ys;
    gridWorldNodes(grid, view, xs, ys);
    put(xs);
    put(ys);
    return out;
}

}  // namespace talven
