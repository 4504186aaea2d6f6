// Data files: records of point number, x and y in world units, plotted in light red beside the
// curves. "Open data file", "Close data file" and the plot painter drawshape live here.
#pragma once

#include <string>
#include <vector>

#include "host/designer_host.h"
#include "kernel/curve_document.h"

namespace talven {

// Parses the records of a data file (point number ignored, then x and y). False when a field
// is not a number, a record is cut off, a value does not fit a single or there are more points
// than a 16-bit index can count. An empty file parses to no points.
bool parseDataText(const std::string& text, std::vector<float>& xs, std::vector<float>& ys);

// The view a data set of world points is shown in: zoom, origin, points in canvas twips and
// the world limits of the visible canvas. False where the fit has no answer (no points, a
// division by zero for a single point or a flat set, an extent that overflows, a zoom that
// would collapse the view).
struct DataView {
    float zoom = 1;
    bool zoomed = false;  // the fitted zoom was applied (below 0.9 or above 4)
    float originX = 0, originY = 0;
    std::vector<float> canvasX, canvasY;
    float worldXMin = 0, worldXMax = 0, worldYMin = 0, worldYMax = 0;
};
bool fitDataView(const CurveSet& doc, const std::vector<float>& xs, const std::vector<float>& ys,
                 DataView& out);

// Reads the data file `name` into the data shape and fits the view to it, with every effect of
// the designer's reader (dataFileName, "Edit data file", the fit command, curve 1 selected when
// the view zooms, redraw). A bad file shows the "File error" message and changes nothing.
bool readDataFile(DesignerHost& host, const std::string& name);

// Loads world points as the data file `name` would load them (the plot, the view fit and every
// other effect of readDataFile) without reading a file; for readers of other point formats.
// False when the view cannot be fitted to the points: nothing changes and *error says why.
bool loadDataPoints(DesignerHost& host, const std::string& name, const std::vector<float>& xs,
                    const std::vector<float>& ys, std::string* error);

// As readDataFile without message boxes: failure leaves everything untouched and fills *error.
bool openDataFileForBatch(DesignerHost& host, const std::string& path, std::string* error);

// "Open data file" (mnu_opshape, toolbox SSCommand14(1)).
void openDataFile(DesignerHost& host);
// closeDataFile drops the plot (and resets the view while no curve is drawn); "Close data
// file" (cmd_cshape) is closeDataFile followed by disabling "Edit data file".
void closeDataFile(DesignerHost& host);
void closeDataFileCommand(DesignerHost& host);

// The data file plot: a light red polyline through the loaded points, nothing while no data
// file is loaded. Registered with the designer as its data plot painter.
void drawshape(DesignerHost& host);

}  // namespace talven
