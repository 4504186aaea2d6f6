// "Save curves as DXF...": both curves as a drawing for CAD programs, in world units, written
// with dxflib. Each curve with two or more points lies on its own layer, "CURVE1" or "CURVE2":
// a Bezier curve and a B-spline of order 2 or more as the exact SPLINE (the same control points,
// degree and clamped knots the evaluation uses), every other kind and an order-1 B-spline as an
// LWPOLYLINE through the evaluated points. Each such curve's control polygon is an LWPOLYLINE on
// layer "CONTROL".
#pragma once

#include <string>
#include <vector>

#include "host/designer_host.h"
#include "kernel/curve_document.h"

namespace talven {

struct DxfPoint {
    double x = 0, y = 0;
};

// One entity of the drawing: a SPLINE (degree, knots and control points) or an open LWPOLYLINE
// through the points.
struct DxfEntity {
    std::string layer;
    bool spline = false;
    int degree = 0;
    std::vector<double> knots;
    std::vector<DxfPoint> points;
};

// The drawing of the document as the view maps it now, with the kind boxes and order text of
// in: for curve 1, then curve 2, the curve and then its control polygon. False when a point
// lies beyond the range of world coordinates.
bool dxfEntities(const CurveSet& doc, ViewMapping& view, const EvalInputs& in,
                 std::vector<DxfEntity>& out);

// Writes the drawing (a DXF of AutoCAD 2000, layers "0", "CURVE1", "CURVE2", "CONTROL") to a
// temporary file beside path and renames it over path, so an existing file is replaced only by
// a complete one. False with *error ("Cannot write the file <path>: <reason>") on failure.
bool writeDxf(const std::string& path, const std::vector<DxfEntity>& entities, std::string* error);

// The chosen name with ".dxf" appended when it has no extension.
std::string dxfName(const std::string& name);

// The menu command: the save dialog, then the drawing; a failure is shown in a message box. The
// canvas is redrawn afterwards, as after the other save commands.
void saveCurvesAsDxf(DesignerHost& host);

}  // namespace talven
