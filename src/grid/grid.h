// Grid generation: the orthogonalised Bezier patch between a curve and the zero x-axis, its
// drawing and its two grid files ("mingrd1.dat", "talven.gin").
//
// The patch is a tensor-product Bezier patch: degree n along the curve (one net column per
// control point) and cubic from the axis (net row 0) up to the curve (net row 3). Two sweeps
// place the inner columns of net row 2 so that the grid lines leave the curve roughly normal to
// it. Everything here works in canvas twips (y grows downwards); only the file writers convert
// to world units through the view mapping.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/curve_document.h"
#include "platform/canvas.h"

namespace talven {

// Largest number of grid intervals accepted in either direction: 1001 x 1001 points is already
// far more than the canvas can show and than the files' readers expect.
constexpr int kMaxGridIntervals = 1000;

// Palette colours of the drawing: the control net dark cyan, the grid light magenta.
constexpr int kGridNetColor = 3;
constexpr int kGridColor = 13;

// File names, created in the output folder.
constexpr const char* kGridDatName = "mingrd1.dat";
constexpr const char* kGridGinName = "talven.gin";

// The control net: columns i = 0..n (one per control point), rows j = 0..3 (0 on the axis, 3 the
// curve's control polygon).
struct ControlNet {
    int16_t n = 0;
    std::vector<float> netX, netY;  // (n + 1) * 4 entries, [i][j]

    explicit ControlNet(int16_t degree = 0)
        : n(degree), netX((degree + 1) * 4, 0.0f), netY((degree + 1) * 4, 0.0f) {}
    float& x(int i, int j) { return netX[i * 4 + j]; }
    float& y(int i, int j) { return netY[i * 4 + j]; }
    float x(int i, int j) const { return netX[i * 4 + j]; }
    float y(int i, int j) const { return netY[i * 4 + j]; }
};

// The grid points, indexed [row b = 0..ny][column a = 0..nx]; the arrays keep one extra row and
// column (ny + 1, nx + 1) that stay 0.
struct Grid {
    int16_t nx = 0, ny = 0;
    std::vector<float> gridX, gridY;

    Grid() = default;
    Grid(int16_t nx_, int16_t ny_)
        : nx(nx_),
          ny(ny_),
          gridX((ny_ + 2) * (nx_ + 2), 0.0f),
          gridY((ny_ + 2) * (nx_ + 2), 0.0f) {}
    int stride() const { return nx + 2; }
    float& x(int b, int a) { return gridX[b * stride() + a]; }
    float& y(int b, int a) { return gridY[b * stride() + a]; }
    float x(int b, int a) const { return gridX[b * stride() + a]; }
    float y(int b, int a) const { return gridY[b * stride() + a]; }
};

// The meeting column of the two sweeps: Fix((n - 1) / 2) + 1.
int16_t meetingColumn(int16_t n);

// Slope z = gy / gx of the guide line along g. A zero vector, and a vector with no x component
// (the two opposite vertical unit vectors of an end column, whose sum rounding can leave a tiny
// vertical remainder), give no direction: slope 0, a horizontal guide line.
float guideSlope(float gx, float gy);

// Where one inner column's row-2 point goes when the geometry leaves it undefined (a direction
// parallel to the axis, parallel lines, a zero-length edge) and when the safeguards cannot keep
// it between the curve, the axis and the neighbouring columns.
void lastSafeguardPoint(const float* X, const float* Y, int i, float yAxis, float& x, float& y);

// The column handled just before an inner column: its row-2 point B, and its row-3 (up) and
// row-0 (down) points, which set the direction of the guide line through B.
struct GuideColumn {
    float bx, by, upX, upY, downX, downY;
};

// Row-2 point of inner column i: where the line through control point i along direction
// (ex, ey) crosses the guide line of the previous column, moved by the safeguards so that it
// stays between the curve and the axis and between the neighbouring control points. Geometry
// that leaves the crossing undefined (ey = 0, parallel lines, a zero-length edge at B) and any
// point that the safeguards cannot keep inside give the last safeguard's point.
void guidedPoint(const float* X, const float* Y, int i, float yAxis, float ex, float ey,
                 const GuideColumn& prev, float& x, float& y);

// Steps 1 to 3 of the generator: the starting net, the two orthogonalisation sweeps and the
// finishing of the net. X, Y hold control points 0..n (twips, n >= 2); yAxis is the canvas y of
// the zero axis; bezier selects the Bezier form of the curve services, otherwise the
// chord-length Lagrange form (which throws EvaluationError for two equal consecutive points).
ControlNet buildControlNet(const float* X, const float* Y, int16_t n, float yAxis, bool bezier);

// Step 4: the patch at u = a / nx, v = b / ny (nx, ny >= 1).
Grid evaluatePatch(const ControlNet& net, int16_t nx, int16_t ny);

// True when every point of the grid is a finite number.
bool gridIsFinite(const Grid& grid);

// Painters on the designer canvas.
void drawControlNet(Canvas& canvas, const ControlNet& net);
void drawGrid(Canvas& canvas, const Grid& grid);

// The texts of the two grid files (CR LF lines), points in world units through the mapping.
std::string gridDatText(const Grid& grid, ViewMapping& view);
std::string gridGinText(const Grid& grid, ViewMapping& view);

// Writes one grid file into folder dir ("" is the current folder), replacing it whole.
bool writeGridDat(const Grid& grid, ViewMapping& view, const std::string& dir, std::string* error);
bool writeGridGin(const Grid& grid, ViewMapping& view, const std::string& dir, std::string* error);

// nx and ny as the dialog reads them: the leading number of each text rounded halves to even.
// Returns false (and the message to show) unless both lie in 1..kMaxGridIntervals.
bool readGridSize(const std::string& nxText, const std::string& nyText, int16_t& nx, int16_t& ny,
                  std::string* message);

// What makeGrid is asked to do.
struct GridSettings {
    int16_t nx = 20, ny = 10;
    bool mesh = false;     // draw the control net
    bool drawGrid = true;  // draw the grid
    bool writeGin = true;  // write "talven.gin" ("mingrd1.dat" is always written)
    std::string dir;       // output folder, "" for the current one
    // False: the file texts are kept in the outcome instead of written, for a caller that
    // writes them together with files of its own.
    bool writeFiles = true;
};

struct GridOutcome {
    bool ok = false;
    bool fileError = false;  // a file could not be written (message in error)
    std::string error;
    ControlNet net;
    Grid grid;
    std::string datText, ginText;  // only when the settings asked not to write the files
};

// The whole generator: net, patch, then in order the net drawing (mesh), "mingrd1.dat", the grid
// drawing and "talven.gin". Nothing is drawn or written when the net or the grid cannot be built
// (an evaluation error or a point that is not finite); a failed file write stops the output there.
GridOutcome makeGrid(const float* X, const float* Y, int16_t n, const GridSettings& settings,
                     float yAxis, bool bezier, Canvas& canvas, ViewMapping& view);

// Quality figures of a grid, in world orientation.
struct GridQuality {
    int cells = 0;
    int folded = 0;       // cells whose signed area is zero or of the other sign than the grid's
    double minAngle = 0;  // smallest and largest inner corner angle of the cells, degrees
    double maxAngle = 0;
    double meanDeviation = 0;  // mean |90 - angle| between the grid lines and the curve row
};
GridQuality gridQuality(const Grid& grid);

// The grid points in world units, row b = 0 (on the axis) to ny, each row from column a = 0 (the
// curve's first point) to nx: the order of a Plot3D block.
void gridWorldNodes(const Grid& grid, ViewMapping& view, std::vector<float>& xs,
                    std::vector<float>& ys);

// The grid in the 2-D single-block formatted Plot3D layout: "ni nj", then all x, then all y,
// i (along the curve) fastest, world units.
std::string plot3dText(const Grid& grid, ViewMapping& view);

}  // namespace talven
