// "Save Bezier curves as data file": the evaluated points of both curves in world units, scaled,
// as one numbered point list (curve 1 forwards, then curve 2 backwards), in the data file format.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/designer_host.h"
#include "kernel/curve_document.h"

namespace talven {

// The scale factor typed into the input box: the whole text (surrounding blanks aside) must be a
// number that fits a single; nothing otherwise.
std::optional<float> parseScaleFactor(const std::string& text);

// A chosen name ending in "bez" (after a dot) is written ending in "dat"; others unchanged.
std::string exportName(const std::string& name);

// The file text for the document as the view maps it now, coordinates times scale. False when
// a scaled coordinate does not fit a single.
bool exportText(const CurveSet& doc, ViewMapping& view, float scale, std::string& out);

// One record of a data file: the point number, x and y, as this export writes them.
std::string dataRecord(int number, float x, float y);
// World points as a data file of this program: one record per point with the running number
// 0, 1, 2, ... and x and y written as "Save Bezier curves as data file" writes them. Points
// that are not finite are left out.
std::string pointListText(const std::vector<float>& xs, const std::vector<float>& ys);

// Asks for the scale factor and the file name and writes the file. False when nothing was
// written (cancelled, not a number, or a failed write, which is reported by a message box).
bool exportCurves(DesignerHost& host);

// The menu handler (mnu_savbez, toolbox SSCommand14(3)): exportCurves, then redraw.
void saveCurvesAsDataFile(DesignerHost& host);

}  // namespace talven
