// Finite-difference potential flow through the channel between the zero x-axis (lower wall) and
// a candidate shape (upper wall): the stream function on a uniform grid over the channel's
// bounding box, solved by successive over-relaxation (gauss1), the velocities at the nodes, the
// objective (mean deviation of the vertical velocity from the desired outlet value), and on a
// display evaluation the velocity arrows on the designer canvas and the file flow.txt.
//
// Everything is in canvas twips of the designer, y growing downwards; row 1 of the grid lies on
// the zero axis and row ny at the shape's highest point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flow/flow_settings.h"
#include "host/designer_host.h"
#include "platform/canvas.h"
#include "platform/ui.h"

namespace talven {

// The grid and its fields, indexed (row, column). Rows 0..ny + 1 and columns 0..nx + 1 (row 0,
// row ny + 1, column 0 and column nx + 1 are the ghost rows and columns); the flags have one more
// row, ny + 2, whose entry in column j is topRow(j), the highest fluid row of column j. Stored
// column by column so that a sweep up a column walks memory in order.
struct FdField {
    int nx = 0, ny = 0;
    float dx = 0, dy = 0;  // column and row spacing (dy is negative for a shape above the axis)
    float x0 = 0;          // canvas x of column 1 (the shape's first point)
    float yAxis = 0;       // canvas y of row 1 (the zero axis)
    std::vector<int16_t> cellFlag;  // 1 outside the channel and on rows 0, ny + 1; 0 fluid
    std::vector<float> psi, uVel, vVel;

    void resize(int columns, int rows);
    int stride() const { return ny + 3; }
    size_t at(int row, int col) const { return static_cast<size_t>(col) * (ny + 3) + row; }
    int16_t& flag(int row, int col) { return cellFlag[at(row, col)]; }
    int16_t flag(int row, int col) const { return cellFlag[at(row, col)]; }
    float& psiAt(int row, int col) { return psi[at(row, col)]; }
    float psiAt(int row, int col) const { return psi[at(row, col)]; }
    float& u(int row, int col) { return uVel[at(row, col)]; }
    float u(int row, int col) const { return uVel[at(row, col)]; }
    float& v(int row, int col) { return vVel[at(row, col)]; }
    float v(int row, int col) const { return vVel[at(row, col)]; }
    int topRow(int col) const { return cellFlag[at(ny + 2, col)]; }
    // Canvas position of node (row, col).
    float nodeX(int col) const;
    float nodeY(int row) const;
};

// Steps of solveFD, public for the tests and the benchmarks. Each throws SolverFault where the
// arithmetic has no result (a zero denominator, an overflow, a row or column outside the grid).

// The grid over the shape xs/ys[0..n]: spacings, node classification, topRow, boundary rows.
// nx and ny must be at least 2.
void buildFdGrid(const float* xs, const float* ys, int n, int nx, int ny, float yAxis, FdField& f);
// True when an interior column (2..nx - 1) has fewer than two fluid rows.
bool channelTooLow(const FdField& f);
// The inlet and outlet profiles and the initial field.
void initFdField(FdField& f);

struct Gauss1Result {
    int sweeps = 0;  // sweeps done (the last one possibly cut short by a fault)
    bool converged = false;
    bool failed = false;  // the error message was shown
};
// Successive over-relaxation of f.psi in place, sweeping columns left to right and each column
// bottom to top. On a zero spacing or an overflow it shows "Error on subroutine : gauss1" and
// returns with the values reached.
Gauss1Result gauss1(Ui& ui, FdField& f, float relaxation, float tolerance);

// uVel and vVel from the solved field; the end slopes come from the shape's points 0, 2 and
// n - 2, n (n must be at least 2).
void computeVelocities(const float* xs, const float* ys, int n, FdField& f);
// The velocity arrows, node circles and inflow arrows, drawn over what the canvas shows.
void drawFlowField(Canvas& canvas, const FdField& f, bool directionOnly);
// Mean of |vVel - outletV| over every fluid node but the top one of columns 1..nx - 1.
float fdObjective(const FdField& f, float outletV);
// The value formatted to five decimals and read back.
float roundTo5(float value);
// The text of flow.txt for the field and the objective value.
std::string flowTxtText(const FdField& f, float value);

// The whole evaluation. value keeps what it held when an error message is shown; it becomes
// 10000 for a channel too low for the grid. rowSpacing receives dy once it is known. When field
// is given it receives the grid and the fields as far as they were computed.
void solveFD(DesignerHost& host, const ObjectiveSetup& setup, const float* xs, const float* ys,
             int n, int displayFlag, float& value, int nx, int ny, float outletV, float relaxation,
             float& rowSpacing, FdField* field = nullptr);

// Which of its results an evaluation stored: an error message leaves the value as it was, and
// rowSpacing is stored only once the grid's spacing is known.
struct FdStored {
    bool value = false;
    bool rowSpacing = false;
};

// A plain evaluation (solveFD with displayFlag 0) that reads and changes nothing but its
// arguments: the zero axis lies at canvas y yAxis and the error messages go to ui. It draws
// nothing and writes no file, so evaluations of different shapes may run at the same time.
FdStored solveFDPlain(Ui& ui, float yAxis, const float* xs, const float* ys, int n, float& value,
                      int nx, int ny, float outletV, float relaxation, float& rowSpacing,
                      FdField* field = nullptr);

}  // namespace talven
