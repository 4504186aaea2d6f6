// The whole program without a screen, started as the program starts: the recording canvas, the
// scripted Ui and the workbench. The batch tool runs every command in one, the scripting module
// keeps one per document; both fill the curve boxes the same way.
#pragma once

#include <memory>
#include <string>

#include "designer/workbench.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

namespace talven {

// The curve kind boxes, the B-spline order box and the tension box as a caller sets them.
struct CurveOptions {
    int kind = -1;  // index of the kind box to check (0 Bezier .. 4 T-spline); -1 keeps Bezier
    bool hasOrder = false, hasTension = false;
    std::string order, tension;  // typed into the boxes as given
};

struct HeadlessSession {
    RecordingCanvas canvas;
    ScriptedUi ui;
    Workbench wb{canvas, ui};
    Designer& designer = wb.designer;

    HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;
    // Types the order and tension texts, then checks the kind box (each runs its handler).
    void apply(const CurveOptions& options);
};

// A fresh session holding the same document as `source`: points, evaluated curves, kinds,
// order and tension texts, view, table, the data plot and the active curve, bit for bit. The
// copy has no undo history; `source` is not changed.
std::unique_ptr<HeadlessSession> copySession(HeadlessSession& source);

}  // namespace talven
