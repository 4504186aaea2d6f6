/*
 * A finite-difference potential-flow solver for a channel whose upper wall is the shape. buildGrid
 * lays an nx by ny node grid inside a ring of border cells, flags nodes above the wall as outside
 * and records a per-column top row in flag row ny + 2; initFdField sets stream-function boundary
 * values; gauss1 relaxes psi by over-relaxed Gauss-Seidel sweeps; computeVelocities differentiates
 * psi into u and v; fdObjective averages how far v departs from a target. runFD runs these in that
 * order and turns any SolverFault into a message, while drawFlowField and flowTxtText render the
 * result on the canvas and as text.
 */
#include "flow/fd_solver.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "flow/solver_arith.h"
#include "platform/number_text.h"
#include "platform/text_file.h"

namespace talven {

namespace {

using solver_arith::quotient;
using solver_arith::single;

// Larger grids would only exhaust the memory and the patience; the settings dialog keeps the
// grid near 800 nodes.
constexpr long kMaxGridNodes = 1000000;

constexpr int kMaxSpeedColor = 12, kHighSpeedColor = 13, kMidSpeedColor = 9, kLowSpeedColor = 3;
constexpr int kNodeColor = 1;
constexpr float kNodeRadius = 10;

}  // namespace

// Storage covers rows 0..ny+2 and columns 0..nx+2, ghost columns and the top-row record included;
// nx = 8, ny = 10 gives 11 * 13 = 143 cells, all zeroed.
void FdField::resize(int columns, int rows) {
    nx = columns;
    ny = rows;
    const size_t size = static_cast<size_t>(nx + 3) * (ny + 3);
    cellFlag.assign(size, 0);
    psi.assign(size, 0);
    uVel.assign(size, 0);
    vVel.assign(size, 0);
}

// Column 1 sits at x0, so column 0 is the inlet ghost one dx before it.
float FdField::nodeX(int col) const {
    return single(double(x0) + double(col - 1) * dx);
}
float FdField::nodeY(int row) const {
    return single(double(yAxis) + double(row - 1) * dy);
}

namespace {

// rowSpacing and rowSpacingSet are written before the size check, so a caller sees dy even when
// the grid is then rejected.
void buildGrid(const float* xs, const float* ys, int n, int nx, int ny, float yAxis, FdField& f,
               float* rowSpacing, bool* rowSpacingSet = nullptr) {
    if (n < 0) throw SolverFault("no shape points");
    // The lowest wall point sets the grid height: row ny lands exactly on it, since dy = (ymin -
    // yAxis) / (ny - 1).
    float ymin = ys[0];
    for (int k = 1; k <= n; ++k)
        if (ys[k] < ymin) ymin = ys[k];
    if (nx < 2) throw SolverFault("division by zero");  // dx = .../(nx - 1)
    // Worked number: xs[0] = 0, xs[n] = 700, nx = 8 gives dx = 100.
    const float dx = single(quotient(double(xs[n]) - xs[0], nx - 1));
    if (ny < 2) throw SolverFault("division by zero");  // dy = .../(ny - 1)
    const float dy = single(quotient(double(ymin) - yAxis, ny - 1));
    if (rowSpacing) *rowSpacing = dy;
    if (rowSpacingSet) *rowSpacingSet = true;
    // The product is taken in long; nx = ny = 998 gives 1001 * 1001 = 1002001 cells, which is
    // rejected.
    if (static_cast<long>(nx + 3) * (ny + 3) > kMaxGridNodes) throw SolverFault("out of memory");

    f.resize(nx, ny);
    f.dx = dx;
    f.dy = dy;
    f.x0 = xs[0];
    f.yAxis = yAxis;

    int previousNeighbour = 0;
    for (int j = 1; j <= nx; ++j) {
        const float x = f.nodeX(j);
        // Nearest shape point to the column; on a tie the lower index stays.
        int o = 0;
        double best = std::fabs(double(x) - xs[0]);
        for (int k = 1; k <= n; ++k) {
            const double d = std::fabs(double(x) - xs[k]);
            if (d < best) {
                best = d;
                o = k;
            }
        }
        int t;
        // The neighbour lies on the side of x: the next point when x is at or past xs[o],
        // otherwise the previous one.
        if (x >= xs[o] && o + 1 <= n)
            t = o + 1;
        else if (xs[o] >= x && o > 0)
            t = o - 1;
        else
            t = previousNeighbour;
        // The previous column's neighbour can be the nearest point itself (x a little beyond
        // the last point by rounding); the other neighbour then takes its place.
        if (t == o) t = o > 0 ? o - 1 : (o + 1 <= n ? o + 1 : o);
        previousNeighbour = t;

        // Wall height at the column by linear interpolation between points o and t.
        const float yw = single(ys[o] + quotient(double(ys[t]) - ys[o], double(xs[t]) - xs[o]) *
                                            (double(x) - xs[o]));
        for (int l = 1; l <= ny; ++l) {
            if (yw > f.nodeY(l)) {  // the wall passes below the node: outside
                f.flag(l, j) = 1;
                f.psiAt(l, j) = 0;
                // The ghost columns copy the outside flags of the first and last columns.
                if (j == 1) f.flag(l, 0) = 1;
                if (j == nx) f.flag(l, nx + 1) = 1;
            } else {
                // Rows are scanned upward, so the last inside row stays recorded; a column with no
                // inside node keeps 0 there.
                f.flag(ny + 2, j) = static_cast<int16_t>(l);
            }
        }
    }
    // Rows 0 and ny + 1 are border rows, outside in every column from 1 to nx + 1.
    for (int j = 1; j <= nx + 1; ++j) {
        f.flag(0, j) = 1;
        f.flag(ny + 1, j) = 1;
    }
}

}  // namespace

void buildFdGrid(const float* xs, const float* ys, int n, int nx, int ny, float yAxis, FdField& f) {
    buildGrid(xs, ys, n, nx, ny, yAxis, f, nullptr);
}

bool channelTooLow(const FdField& f) {
    // Only inner columns are checked; a top row below 2 there leaves too few rows to solve, and
    // runFD then scores the shape as 10000.
    for (int j = 2; j <= f.nx - 1; ++j)
        if (f.topRow(j) < 2) return true;
    return false;
}

// Ghost columns get psi = (l - 1) * |dy|, a linear profile of unit speed; with |dy| = 0.5, row 3
// gets 1.0.
void initFdField(FdField& f) {
    const double ady = std::fabs(f.dy);
    for (int l = 1; l <= f.ny; ++l) {
        const float p = single((l - 1) * ady);
        f.psiAt(l, 0) = p;
        f.psiAt(l, f.nx + 1) = p;
    }
    const float top = single((f.ny - 1) * ady);
    for (int j = 1; j <= f.nx; ++j) {
        // A column without fluid rows would start below row 0.
        if (f.topRow(j) < 1) throw SolverFault("subscript out of range");
        // Everything from one row below the top row upward takes the total flux (ny - 1) * |dy|.
        for (int m = f.topRow(j) - 1; m <= f.ny + 1; ++m) f.psiAt(m, j) = top;
        // Written after the upper loop, so the lower-wall value 0 wins where the two ranges
        // overlap in a short column.
        f.psiAt(1, j) = 0;
        f.psiAt(0, j) = 0;
    }
}

// Relaxes psi with r = p + relaxation * b * (-a p + (E + W) / dx^2 + (N + S) / dy^2), where a = 2
// / dx^2 + 2 / dy^2 and b = 1 / a; previous mirrors psi for the convergence measure.
Gauss1Result gauss1(Ui& ui, FdField& f, float relaxation, float tolerance) {
    Gauss1Result result;
    try {
        const int nx = f.nx, ny = f.ny;
        const float dx2 = single(double(f.dx) * f.dx);
        const float dy2 = single(double(f.dy) * f.dy);
        const float a = single(quotient(2, dx2) + quotient(2, dy2));
        const float b = single(quotient(1, a));

        // Upper wall value: the inflow carried by the inlet column's fluid rows.
        const int T = f.topRow(1);
        // The inlet ghost value at the first column's top row becomes the upper-wall value in
        // every column, replacing what initFdField wrote there.
        const float wall = f.psiAt(T, 0);
        std::vector<float> previous(f.psi.size(), 0.0f);
        for (int i = 1; i <= nx; ++i) {
            for (int r = T; r <= ny + 1; ++r) {
                f.psiAt(r, i) = wall;
                previous[f.at(r, i)] = wall;
            }
            f.psiAt(0, i) = 0;
            previous[f.at(0, i)] = 0;
        }

        // Sweep cap: nx = 8, ny = 10 gives 200 + 1 = 201 sweeps.
        const int maxSweeps = static_cast<int>(roundHalfEven(nx * ny * 2.5)) + 1;
        const double rb = double(relaxation) * double(b);
        const double minusA = -double(a);
        const double ddx2 = dx2, ddy2 = dy2;
        const int stride = f.stride();
        float* psi = f.psi.data();

        // One column, bottom to top. The value just written below is carried in a register: it
        // is the next update's lower neighbour, the chain that bounds the speed of a sweep.
        auto sweepColumn = [&](float* c, const float* w, float* e, int top, bool copyToOutlet) {
            float below = c[0];
            for (int l = 1; l <= top; ++l) {
                const double p = c[l];
                // West and below are already updated in this sweep, east and above still hold the
                // previous sweep's values.
                const double r = p + rb * ((minusA * p + (double(e[l]) + double(w[l])) / ddx2) +
                                           (double(c[l + 1]) + double(below)) / ddy2);
                // Written as a negated test so that a NaN also counts as overflow.
                if (!(std::fabs(r) <= FLT_MAX)) throw SolverFault("overflow");
                below = static_cast<float>(r);
                c[l] = below;
                if (copyToOutlet) e[l] = below;
            }
        };
        for (int sweep = 1; sweep <= maxSweeps; ++sweep) {
            result.sweeps = sweep;
            for (int k = 1; k <= nx; ++k) {
                float* c = psi + static_cast<size_t>(k) * stride;
                // From sweep 5 on, the outlet ghost column copies the last column, a zero-gradient
                // outlet; the first four sweeps keep its initial linear profile.
                if (k == nx && sweep >= 5)
                    sweepColumn(c, c - stride, c + stride, f.topRow(k), true);
                else
                    sweepColumn(c, c - stride, c + stride, f.topRow(k), false);
            }
            // Every tenth sweep, the absolute change since the previous check over the inner
            // nodes, averaged over (nx - 1)(ny - 1); with the fixed 1e-5, nx = 8 and ny = 10, the
            // sum must fall to 6.3e-4.
            if (sweep % 10 == 0) {
                float s = 0;
                for (int k = 2; k <= nx - 1; ++k) {
                    for (int l = 2; l <= f.topRow(k) - 1; ++l) {
                        const size_t i = f.at(l, k);
                        s = single(s + std::fabs(double(previous[i]) - psi[i]));
                        previous[i] = psi[i];
                    }
                }
                if (double(tolerance) >= double(s) / (nx - 1) / (ny - 1)) {
                    result.converged = true;
                    break;
                }
            }
        }
    } catch (const SolverFault&) {
        // sweeps keeps the sweep reached; runFD goes on with the field as it stands after a
        // failure.
        result.failed = true;
        ui.messageBox("Error on subroutine : gauss1", "Error", msg::kExclamation | msg::kOkOnly);
    }
    return result;
}

void computeVelocities(const float* xs, const float* ys, int n, FdField& f) {
    // sIn and sOut are wall slopes over two segments at each end, points 0 to 2 and n - 2 to n.
    if (n < 2) throw SolverFault("subscript out of range");  // the end slopes need points 0..2
    const float sIn = single(quotient(double(ys[2]) - ys[0], double(xs[2]) - xs[0]));
    const float sOut = single(quotient(double(ys[n - 2]) - ys[n], double(xs[n - 2]) - xs[n]));
    const double adx = std::fabs(f.dx), ady = std::fabs(f.dy);
    if (adx == 0 || ady == 0) throw SolverFault("division by zero");
    const int nx = f.nx;
    auto outside = [&f](int row, int col) { return f.flag(row, col) != 0; };
    auto psi = [&f](int row, int col) { return double(f.psiAt(row, col)); };

    for (int l = 1; l <= nx; ++l) {
        const int C = f.topRow(l);
        if (C < 1) throw SolverFault("subscript out of range");
        for (int m = 1; m <= C; ++m) {
            // Central differences: u from the rows above and below, v from the columns either
            // side.
            float u = single((psi(m + 1, l) - psi(m - 1, l)) / (2 * ady));
            float v = single((psi(m, l + 1) - psi(m, l - 1)) / (2 * adx));
            const bool above = outside(m + 1, l), below = outside(m - 1, l);
            const bool right = outside(m, l + 1), left = outside(m, l - 1);
            // Next to an outside node the difference turns one-sided, toward the fluid side.
            if (above && !below) u = single((psi(m, l) - psi(m - 1, l)) / ady);
            if (!above && below) u = single((psi(m + 1, l) - psi(m, l)) / ady);
            if (right && !left) v = single((psi(m, l) - psi(m, l - 1)) / adx);
            // Rows run upward, so the row below already holds this column's value.
            if (!right && left) v = f.v(m - 1, l);
            // At the outlet, v is the mean of wall slope times u and the v below; sOut = 0.2, u =
            // 1 and 0.1 below give 0.15.
            if (l == nx && left) v = single((double(sOut) * u + f.v(m - 1, l)) / 2);
            if (l == 1 && right) v = single((double(sIn) * u + f.v(m - 1, l)) / 2);
            f.u(m, l) = u;
            f.v(m, l) = v;
        }
        // The top row's u is taken one-sided downward and the bottom row's u centrally through row
        // 0, overriding the loop.
        f.u(C, l) = single((psi(C, l) - psi(C - 1, l)) / ady);
        f.u(1, l) = single((psi(2, l) - psi(0, l)) / (2 * ady));
        if (l == nx) {
            f.v(C, nx) = single((double(sOut) * f.u(C, nx) + f.v(C - 1, nx)) / 2);
        } else {
            if (outside(C, l - 1) || outside(C, l + 1))
                f.v(C, l) = f.v(C - 1, l);
            else
                f.v(C, l) = single((psi(C, l + 1) - psi(C, l - 1)) / (2 * adx));
            // Not applied in the outlet column, where the branch above already set the top row.
            f.v(1, l) = 0;  // no flow through the lower wall
        }
    }
}

void drawFlowField(Canvas& canvas, const FdField& f, bool directionOnly) {
    // Squared speeds are never negative, so largest ends at 0 or more for any non-empty grid.
    double largest = -0.1;
    for (int row = 1; row <= f.ny; ++row)
        for (int col = 1; col <= f.nx; ++col) {
            const double w =
                double(f.u(row, col)) * f.u(row, col) + double(f.v(row, col)) * f.v(row, col);
            if (w > largest) largest = w;
        }
    const float vmax = static_cast<float>(std::sqrt(largest));
    const double adx = std::fabs(f.dx), ady = std::fabs(f.dy);
    float lr, scale;
    // Direction only: fixed-length arrows coloured by speed quarter; otherwise length scales with
    // speed / vmax in a single colour. With |dx| = 100 and |dy| = 50, lr is 37.5 or about 69.4.
    if (directionOnly) {
        lr = single((ady + adx) / 4);
        scale = 1;
    } else {
        lr = single((2 * adx + ady) / 3 / 1.2);
        scale = vmax;
    }
    auto colorOf = [&](double speed) {
        if (!directionOnly) return kHighSpeedColor;
        if (speed > 3.0 / 4.0 * vmax) return kMaxSpeedColor;
        if (speed > vmax / 2.0) return kHighSpeedColor;
        if (speed > vmax / 4.0) return kMidSpeedColor;
        return kLowSpeedColor;
    };

    for (int m = 1; m <= f.nx; ++m) {
        const float x = f.nodeX(m);
        for (int h = 1; h <= f.topRow(m); ++h) {
            const float y = f.nodeY(h);
            const double u = f.u(h, m), v = f.v(h, m);
            const float speed = static_cast<float>(std::sqrt(u * u + v * v));
            // A node at rest has no direction: it keeps its circle and gets no arrow.
            if (speed > 0) {
                const double length = directionOnly ? double(lr) : speed / double(scale) * lr;
                canvas.line(x, y, static_cast<float>(x + u / speed * length),
                            static_cast<float>(y + v / speed * length), colorOf(speed));
            }
            canvas.circle(x, y, kNodeRadius, kNodeColor);
            if (m == 1) {
                // The inflow arrow at the inlet ghost column: speed 1, horizontal. With a field
                // at rest everywhere its scaled length is undefined and only the circle shows.
                const float xg = single(double(f.x0) - f.dx);
                // In direction-only mode scale is 1, so the inflow arrow has the full length lr.
                if (scale > 0)
                    canvas.line(xg, y, single(double(xg) + double(lr) / scale), y, colorOf(1.0));
                canvas.circle(xg, y, kNodeRadius, kNodeColor);
            }
        }
    }
}

// Mean of |v - outletV| over columns 1..nx-1 below each top row, outlet column and top rows left
// out; v of 0.1 and 0.3 with outletV 0.2 give 0.1.
float fdObjective(const FdField& f, float outletV) {
    float sum = 0;
    long count = 0;
    for (int l = 1; l <= f.nx - 1; ++l)
        for (int m = 1; m <= f.topRow(l) - 1; ++m) {
            sum = single(sum + std::fabs(double(f.v(m, l)) - outletV));
            ++count;
        }
    return single(quotient(sum, static_cast<double>(count)));
}

float roundTo5(float value) {
    // The pattern " #00000.00000 " without its literal blanks: they do not change the number,
    // and a sign written before a literal blank would not read back.
    const float r = static_cast<float>(leadingNumber(formatPattern(value, "#00000.00000")));
    return r == 0 ? 0.0f : r;  // no negative zero
}

namespace {

// One line of flow.txt: numbers and texts, each followed by a zone move or not; the last item
// ends the line.
struct LineItem {
    bool isText;
    float number;
    const char* text;
    bool zone;
};

void writeLine(TextWriter& w, const std::vector<LineItem>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        const LineItem& it = items[i];
        if (it.isText)
            w.text(it.text);
        else
            w.number(it.number);
        // The last item never gets a zone move, whatever its flag says.
        if (it.zone && i + 1 < items.size()) w.zone();
    }
    w.endLine();
}

}  // namespace

// Writes the Geometry flags (rows ny + 2 down to 0), the Potential (rows ny down to 0), the U and
// V velocities (rows ny down to 1) and the objective; nx = 20 shows flag columns 0 to 4 and 16 to
// 20, and the other sections show columns 1 to 4 and 17 to 20.
std::string flowTxtText(const FdField& f, float value) {
    const int nx = f.nx, ny = f.ny;
    // nx = 8 shows every column. Other grids show the first and the last columns around "...";
    // below four columns that would address columns before the first, so such small grids show
    // every column like nx = 8.
    const bool all = nx == 8 || nx < 4;
    TextWriter w;
    std::vector<LineItem> items;
    auto num = [](float v, bool zone) { return LineItem{false, v, nullptr, zone}; };
    const LineItem dots{true, 0, "...", false}, dotsZone{true, 0, "...", true};

    w.text("Geometry").endLine();
    for (int row = ny + 2; row >= 0; --row) {
        items.clear();
        if (all) {
            // Flags are written without zone moves, unlike the number sections.
            for (int c = 0; c <= nx; ++c) items.push_back(num(f.flag(row, c), false));
        } else {
            for (int c = 0; c <= 4; ++c) items.push_back(num(f.flag(row, c), false));
            items.push_back(dots);
            for (int c = nx - 4; c <= nx; ++c) items.push_back(num(f.flag(row, c), false));
        }
        writeLine(w, items);
    }

    w.text("Potential").endLine();
    for (int row = ny; row >= 0; --row) {
        items.clear();
        if (all) {
            for (int c = 1; c <= nx; ++c) items.push_back(num(roundTo5(f.psiAt(row, c)), true));
        } else {
            for (int c = 1; c <= 4; ++c) items.push_back(num(roundTo5(f.psiAt(row, c)), true));
            items.push_back(dotsZone);
            for (int c = nx - 3; c <= nx; ++c)
                items.push_back(num(roundTo5(f.psiAt(row, c)), true));
        }
        writeLine(w, items);
    }

    auto velocities = [&](const char* title, const std::vector<float>& field) {
        w.text(title).endLine();
        auto at = [&](int row, int col) { return roundTo5(field[f.at(row, col)]); };
        for (int row = ny; row >= 1; --row) {
            items.clear();
            if (all) {
                for (int c = 1; c <= nx; ++c) items.push_back(num(at(row, c), true));
            } else {
                for (int c = 1; c <= 3; ++c) items.push_back(num(at(row, c), true));
                items.push_back(num(at(row, 4), false));  // "..." follows it directly
                items.push_back(dotsZone);
                for (int c = nx - 3; c <= nx; ++c) items.push_back(num(at(row, c), true));
            }
            writeLine(w, items);
        }
    };
    velocities("U-velocity", f.uVel);
    velocities("V-velocity", f.vVel);

    // The objective value is written under the label "Error".
    w.text("Error = ").number(roundTo5(value)).endLine();
    w.text(" ").endLine();
    return w.contents();
}

namespace {

// The common course of both evaluations. display is the host to draw on and to register
// flow.txt with on a display evaluation, null for a plain one.
FdStored runFD(Ui& ui, float yAxis, DesignerHost* display, const ObjectiveSetup* setup,
               const float* xs, const float* ys, int n, int displayFlag, float& value, int nx,
               int ny, float outletV, float relaxation, float& rowSpacing, FdField* field) {
    FdStored stored;
    // Without a caller's field, a local one holds the grid for this call only.
    FdField local;
    FdField& f = field ? *field : local;
    try {
        buildGrid(xs, ys, n, nx, ny, yAxis, f, &rowSpacing, &stored.rowSpacing);
        if (channelTooLow(f)) {
            // A channel too low to solve gets the penalty value 10000 without running the solver.
            value = 10000;
            stored.value = true;
            return stored;
        }
        initFdField(f);
        // The solver's tolerance is fixed; the dialog's "Tolerance" is for the drivers.
        gauss1(ui, f, relaxation, 0.00001f);
        computeVelocities(xs, ys, n, f);
        // The flow is drawn only for displayFlag 1, while flow.txt is written for any nonzero
        // flag.
        if (display && displayFlag == 1 && setup->displayProcess)
            drawFlowField(display->canvas(), f, setup->directionOnly);
        value = fdObjective(f, outletV);
        stored.value = true;
        if (display && displayFlag != 0 && setup->printFlowTxt) {
            std::string error;
            if (!saveFile("flow.txt", flowTxtText(f, value), &error)) throw SolverFault(error);
            display->dataFileName() = "flow.txt";
        }
    } catch (const SolverFault&) {
        ui.messageBox("Error on subroutine : solveFD", "Error", msg::kExclamation | msg::kOkOnly);
    } catch (const std::bad_alloc&) {
        ui.messageBox("Error on subroutine : solveFD", "Error", msg::kExclamation | msg::kOkOnly);
    }
    return stored;
}

}  // namespace

void solveFD(DesignerHost& host, const ObjectiveSetup& setup, const float* xs, const float* ys,
             int n, int displayFlag, float& value, int nx, int ny, float outletV, float relaxation,
             float& rowSpacing, FdField* field) {
    // The host is passed on only for display flags, and the grid's axis is the view's origin.
    runFD(host.ui(), host.view().originY, displayFlag != 0 ? &host : nullptr, &setup, xs, ys, n,
          displayFlag, value, nx, ny, outletV, relaxation, rowSpacing, field);
}

FdStored solveFDPlain(Ui& ui, float yAxis, const float* xs, const float* ys, int n, float& value,
                      int nx, int ny, float outletV, float relaxation, float& rowSpacing,
                      FdField* field) {
    // With displayFlag 0 and no host, runFD never reads the null setup.
    return runFD(ui, yAxis, nullptr, nullptr, xs, ys, n, 0, value, nx, ny, outletV, relaxation,
                 rowSpacing, field);
}

}  // namespace talven
