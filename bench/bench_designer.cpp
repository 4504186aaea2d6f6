// One drag step of the designer: a pointer move with a held point, which re-evaluates the
// curve and repaints the whole canvas. Two 13-point curves on the recording canvas.
#include <benchmark/benchmark.h>

#include "designer/workbench.h"
#include "platform/headless/recording_canvas.h"
#include "platform/headless/scripted_ui.h"

namespace {

using talven::Designer;

// Fills curve c with 13 points across the canvas; the document holds up to 13 a curve (a file
// can load that many, the mouse adds 12).
void fill(Designer& d, int c, float baseY) {
    auto& doc = d.doc();
    for (int i = 0; i < 13; ++i) {
        doc.ctrlX[i][c] = 600 + 560 * i;
        doc.ctrlY[i][c] = baseY + (i % 2 ? -600 : 600);
    }
    doc.ctrlCount[c] = 13;
    d.selectCurve(c);
    d.evaluateCurve(c);
}

void BM_DragStep(benchmark::State& state) {
    talven::RecordingCanvas canvas;
    talven::ScriptedUi ui;
    talven::Workbench wb(canvas, ui);
    wb.start();
    Designer& d = wb.designer;
    fill(d, 1, 2500);
    fill(d, 2, 5000);
    d.chk_drag.setChecked(true);
    // Grab point 6 of curve 1.
    const float x0 = d.doc().ctrlX[6][1], y0 = d.doc().ctrlY[6][1];
    d.mouseMove(1, x0, y0);
    if (d.doc().dragArmed != 1) state.SkipWithError("no point held");
    float step = 0;
    for (auto _ : state) {
        step = step > 400 ? 0 : step + 7;
        d.mouseMove(1, x0 + step, y0 - step);
        benchmark::DoNotOptimize(canvas.items.data());
    }
    state.counters["primitives"] = static_cast<double>(canvas.items.size());
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
