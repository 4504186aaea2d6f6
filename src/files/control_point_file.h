// Control point files (".bez"): the two curves of the document in world units plus the view zoom
// at the time of saving. "&Open control points" and "&Save control points" of the File menu (and
// the toolbox buttons that call them) live here, together with the reader and writer that other
// tools use to open a control point file as the designer does.
//
// Layout of a file (lines end in CR LF):
//   Controlpoints                       header
//    1                                  zoom, plain number text and one blank
//    1             3                    curve number, count in the second 14-column zone
//    0  0  0                            index, x, y (plain number text, one blank between)
//   ...                                 then the block of curve 2 the same way
#pragma once

#include <cstdint>
#include <string>

#include "host/designer_host.h"
#include "kernel/curve_document.h"

namespace talven {

// What a control point file holds, in world units, before it touches the document.
struct BezFileData {
    float zoom = 1;                       // the zoom stored in the file
    int16_t count[kCurveCount + 1] = {};  // points per curve (index 0 unused)
    bool present[kCurveCount + 1] = {};   // the file had a block for this curve
    float x[kMaxPoints][kCurveCount + 1] = {};
    float y[kMaxPoints][kCurveCount + 1] = {};
    int16_t lastCurve = 1;  // curve number of the last block read
    // Smallest x and largest y of the first block; firstBlockEmpty when it has no points.
    float xmin = 9999999.0f, ymax = -9999999.0f;
    bool firstBlockEmpty = true;
};

// Parses the text of a control point file. False for anything the format does not allow: a
// missing or non-numeric field, a curve number outside 1..2 or given twice, a count outside
// 0..13, point indices that are not exactly 0..count-1 (in any order), coordinates that do not
// fit a single.
bool parseBezText(const std::string& text, BezFileData& out);

// The text writeBezFile writes for the document as the view maps it now.
std::string bezFileText(const CurveSet& doc, ViewMapping& view);

// Name adjustments. For reading: a name whose last three characters are "dat" (after a dot)
// reads its ".bez" twin. For writing: "dat", "cnc" or "prg" endings become "bez", a name
// without an extension gets ".bez". Letter case is ignored in these tests; surrounding blanks
// are removed.
std::string bezReadName(const std::string& name);
std::string bezWriteName(const std::string& name);

// Reads the control point file `name` into the document with all its effects: view adaptation
// to the stored zoom, conversion to canvas twips, evaluation of both curves, redraw, selection
// of curve 1, and the enabling of "&Save control points" and "Edit Bezier control points";
// bezFileName receives `name` as given. `name` is rewritten to the file actually read. On a bad
// or missing file it shows the "File error" message, leaves document and view untouched and
// returns false. A name without an extension that fails is tried once more with ".bez".
bool readBezFile(DesignerHost& host, std::string& name);

// Writes the document to the control point file `name` (rewritten to the name actually
// written). A failed write leaves any earlier file of that name untouched, shows a message
// naming the file and returns false.
bool writeBezFile(DesignerHost& host, std::string& name);

// Reads a control point file as readBezFile does, without any message box: on failure the
// document is untouched and *error (when given) holds a one-line reason.
bool openControlPointFileForBatch(DesignerHost& host, const std::string& path, std::string* error);

// Puts parsed control point data into the document as a successful read does (view adapted to
// the stored zoom, points converted, curves evaluated, table refreshed), keeping bezFileName.
// False with *error as the batch reader reports it.
bool applyControlPointData(DesignerHost& host, const BezFileData& data, std::string* error);

// The menu handlers "&Open control points" (mnu_open, toolbox SSCommand14(0)) and "&Save
// control points" (mnu_save, toolbox SSCommand14(2)).
void openControlPoints(DesignerHost& host);
void saveControlPoints(DesignerHost& host);

// Opens the control point file `name` as "&Open control points" does after its dialog (the
// "Recent files" places use it): bezFileName, read, redraw. False when the read failed.
bool openControlPointFile(DesignerHost& host, const std::string& name);

// The shared file dialog's starting folder after a dialog returned `result`: the returned
// name cut by the length of its file title (the folder keeps its trailing separator). A
// cancelled dialog leaves the folder as it was.
void rememberDialogFolder(DesignerHost& host, const FileDialogResult& result);

// Shows "Invalid file format or data out of range", title "File error", exclamation icon.
void showFileError(Ui& ui);

}  // namespace talven
