// Test support for the analysis dialogs: the headless workbench after start-up, with helpers
// that put curves and data straight into the document in world units, and observers that record
// what the status panel showed during a run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/workbench.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

namespace talven::test {

class AnalysisTest : public ::testing::Test {
  protected:
    RecordingCanvas canvas;
    ScriptedUi ui;
    Workbench wb{canvas, ui};
    Designer& d = wb.designer;
    std::vector<std::string> statuses;  // every caption the status line took
    std::vector<int> barWidths;         // the progress bar's width whenever it changed
    std::vector<bool> barShown;

    void SetUp() override {
        wb.start();
        ui.shown.clear();
        d.Label_x.viewObserver = [this] { statuses.push_back(d.Label_x.caption()); };
        d.Shape2.viewObserver = [this] {
            barWidths.push_back(d.Shape2.geometry.width);
            barShown.push_back(d.Shape2.visible());
        };
    }

    // Curve c gets the world points (xs, ys), is evaluated and counts as drawn.
    void setCurve(int c, const std::vector<float>& xs, const std::vector<float>& ys) {
        CurveSet& doc = d.doc();
        doc.ctrlCount[c] = static_cast<int16_t>(xs.size());
        for (size_t i = 0; i < xs.size(); ++i) {
            doc.ctrlX[i][c] = d.view().toCanvasX(xs[i]);
            doc.ctrlY[i][c] = d.view().toCanvasY(ys[i]);
        }
        d.evaluateCurve(c);
        doc.curvesDrawn = 1;
    }

    // The data file plot holds the world points (xs, ys) at the present view; the fit command
    // is enabled as reading a file enables it.
    void setData(const std::vector<float>& xs, const std::vector<float>& ys) {
        DataShape& s = d.dataShape();
        s.shapeX.clear();
        s.shapeY.clear();
        for (size_t i = 0; i < xs.size(); ++i) {
            s.shapeX.push_back(d.view().toCanvasX(xs[i]));
            s.shapeY.push_back(d.view().toCanvasY(ys[i]));
        }
        s.shapeLast = static_cast<int16_t>(xs.size() - 1);
        d.doc().dataLoaded = 1;
        d.setCommandEnabled(Command::Fit, true);
    }

    // Control point i of the active curve in world units.
    float worldX(int i) { return d.view().toWorldX(d.doc().ctrlX[i][d.doc().activeCurve]); }
    float worldY(int i) { return d.view().toWorldY(d.doc().ctrlY[i][d.doc().activeCurve]); }
};

}  // namespace talven::test
