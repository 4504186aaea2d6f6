// A fresh workbench at the start-up view, on a recording canvas with a scripted Ui, and helpers
// that speak world units: at zoom 1 world (wx, wy) is canvas (4266 + 30 wx, 3894 - 30 wy).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/workbench.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

namespace talven::test {

constexpr float kOriginX = 4266, kOriginY = 3894;
inline float cx(float wx) {
    return kOriginX + 30 * wx;
}
inline float cy(float wy) {
    return kOriginY - 30 * wy;
}

struct WorldPoint {
    float x, y;
};

class DesignerTest : public ::testing::Test {
  protected:
    DesignerTest() : wb(canvas, ui) {
        wb.start();
        ui.shown.clear();
    }

    // A left click in the current mode at world (wx, wy).
    void click(float wx, float wy) {
        d.mouseMove(0, cx(wx), cy(wy));
        d.mouseDown(1, cx(wx), cy(wy));
        d.mouseUp(1, cx(wx), cy(wy));
    }
    // Adds the points to the active curve in Add mode.
    void addPoints(const std::vector<WorldPoint>& pts) {
        d.chk_add.setChecked(true);
        for (const auto& p : pts) click(p.x, p.y);
    }
    // Press at `from`, drag to `to`, release (Drag or Move mode).
    void drag(WorldPoint from, WorldPoint to) {
        d.mouseMove(1, cx(from.x), cy(from.y));
        d.mouseMove(1, cx(to.x), cy(to.y));
        d.mouseUp(1, cx(to.x), cy(to.y));
    }
    float worldX(int curve, int i) { return (d.doc().ctrlX[i][curve] - kOriginX) / 30; }
    float worldY(int curve, int i) { return (kOriginY - d.doc().ctrlY[i][curve]) / 30; }
    int shownRows(int curve) {
        int n = 0;
        for (int k = 0; k < 13; ++k) n += d.xct[k + 13 * (curve - 1)].visible() ? 1 : 0;
        return n;
    }

    RecordingCanvas canvas;
    ScriptedUi ui;
    Workbench wb;
    Designer& d = wb.designer;
    MainFrame& f = wb.frame;
};

}  // namespace talven::test
